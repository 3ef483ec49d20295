// The RAM device: sizes parsed from short texts, the machine option that
// overrides the size of a machine-level RAM, and the array in save states.
#include "ram.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/validity.h"

#include <cstring>
#include <map>

DEFINE_DEVICE_TYPE(RAM, ram_device, "ram", "RAM")

ram_device::ram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, RAM, tag, owner, clock)
	, m_size(0)
	, m_allocated_size(0)
	, m_default_size_text(nullptr)
	, m_fill_value(0xcd)
	, m_extra_options_text(nullptr)
{
}

ram_device::~ram_device() = default;

// Parses the text on each call; with no text set the result is 0, as parse_string returns 0 for
// null.
u32 ram_device::default_size() const
{
	return parse_string(m_default_size_text);
}

ram_device::extra_option_vector ram_device::calculate_extra_options(const char *extra_options_string, std::optional<std::string> *bad_option)
{
	extra_option_vector result;
	const char *s = extra_options_string;
	// A null text gives an empty list. "8M, 16M" takes two rounds and yields 8388608 and 16777216;
	// after the last piece s becomes null and ends the loop.
	while (s)
	{
		while ((*s == ' ') || (*s == '\t'))
			++s;
		const char *const comma = std::strchr(s, ',');
		std::string text = comma ? std::string(s, comma) : std::string(s);
		u32 const size = parse_string(text.c_str());
		// An empty piece also parses to 0, so "4M,,8M" keeps just 4M and reports an empty text as
		// the bad option.
		if (!size)
		{
			if (bad_option)
				*bad_option = std::move(text);
			break;
		}
		result.emplace_back(std::move(text), size);
		s = comma ? comma + 1 : nullptr;
	}
	return result;
}

const ram_device::extra_option_vector &ram_device::extra_options() const
{
	// The list is parsed on first use and then kept. An empty list counts as not parsed yet, and
	// set_extra_options empties it so that a new text is picked up.
	if (m_extra_options_text && m_parsed_extra_options.empty())
		m_parsed_extra_options = calculate_extra_options(m_extra_options_text, nullptr);
	return m_parsed_extra_options;
}

bool ram_device::is_valid_size(u32 size) const
{
	// Sizes are compared in bytes, not as texts: 4096k matches a default of 4M, both being
	// 4194304.
	if (size == default_size())
		return true;
	for (const extra_option &option : extra_options())
	{
		if (option.second == size)
			return true;
	}
	return false;
}

void ram_device::device_start()
{
	u32 const default_bytes = default_size();
	m_size = 0;

	// The machine option applies to the RAM with this exact tag; a RAM with another tag takes its
	// default size.
	if (!std::strcmp(tag(), ":ram"))
	{
		const char *const option = machine().options().value(OPTION_RAMSIZE);
		if (option && *option)
		{
			m_size = parse_string(option);
			if (!is_valid_size(m_size))
			{
				const char *const default_text = m_default_size_text ? m_default_size_text : "";
				std::string message = util::string_format("Cannot recognize the RAM option %s (valid options are ", option);
				if (m_extra_options_text)
				{
					// The default text goes in front of the extra options unless one of them has
					// the same size: default 4M with "8M,16M" prints 4M,8M,16M, while "4M,8M" is
					// printed alone.
					bool default_listed = false;
					for (const extra_option &extra : extra_options())
						default_listed = default_listed || (extra.second == default_bytes);
					if (default_listed)
						message += util::string_format("%s).\n", m_extra_options_text);
					else
						message += util::string_format("%s,%s).\n", default_text, m_extra_options_text);
				}
				else
				{
					message += util::string_format("%s).\n", default_text);
				}
				osd_printf_error("%s", message);
				osd_printf_warning("Setting value to default %s\n", default_text);
				// Zero selects the default size below, the same path as when no option was given.
				m_size = 0;
			}
		}
	}

	if (!m_size)
		m_size = default_bytes;

	// m_size has to be final here, since the array, m_allocated_size and the saved block all take
	// their length from it.
	m_pointer = std::make_unique<u8[]>(m_size);
	std::memset(m_pointer.get(), m_fill_value, m_size);
	m_allocated_size = m_size;

	// the array cannot change size: a state made for another size is refused
	save_item(m_size, "m_size").range(m_size, m_size);
	save_pointer(m_pointer, "m_pointer", m_size);
}

void ram_device::device_post_load()
{
	// size() hands out m_size, so a differing loaded value would give callers a wrong bound for
	// the array.
	if (m_size == m_allocated_size)
		return;
	logerror("saved RAM size %u does not match the array's %u; keeping the array's\n", m_size, m_allocated_size);
	m_size = m_allocated_size;
}

void ram_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
	if (!default_size())
		osd_printf_error("Invalid default RAM option: %s\n", m_default_size_text ? m_default_size_text : "(none)");

	if (!m_extra_options_text)
		return;

	// The returned list alone can't show that parsing stopped early, so the offending text is
	// asked for as well.
	std::optional<std::string> bad_option;
	extra_option_vector const options = calculate_extra_options(m_extra_options_text, &bad_option);
	if (bad_option)
		osd_printf_error("Invalid RAM option: %s\n", *bad_option);

	// Keyed by byte size, so the first option of a size stays and later ones are reported against
	// it: "4M,4096k" gives 4M == 4096k (4194304).
	std::map<u32, const extra_option *> seen;
	for (const extra_option &option : options)
	{
		auto const [found, inserted] = seen.emplace(option.second, &option);
		if (!inserted)
			osd_printf_error("Duplicate RAM options: %s == %s (%u)\n", found->second->first, option.first, option.second);
	}
}
