/*
 * Turns a device's internal values into numbers and text that can be looked up by index. Entries
 * stay in one list in registration order, and non-divider entries with indices from -4 to 256 also
 * go into a direct table, which is the only place lookups in that range search. Each entry holds a
 * mask, which bounds what is read and written, and a format string. A single interpreter combines
 * that format with the current value, both to show the text and to measure its widest form.
 * Registration must come before the post-start hook, which refuses an empty list.
 */
#include "distate.h"

#include "emucore.h"

#include "strformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>


namespace {

constexpr char s_decimal_digits[] = "0123456789";
constexpr char s_octal_digits[] = "01234567";
constexpr char s_hex_digits[] = "0123456789ABCDEF";

// Far beyond any register display, and small enough that accumulating the
// digits of a width cannot overflow.
constexpr int MAX_FORMAT_WIDTH = 1024;

} // anonymous namespace


//**************************************************************************
//  STATE ENTRIES
//**************************************************************************

const u64 device_state_entry::k_decimal_divisor[20] =
{
	1U,
	10U,
	100U,
	1000U,
	10000U,
	100000U,
	1000000U,
	10000000U,
	100000000U,
	1000000000U,
	10000000000U,
	100000000000U,
	1000000000000U,
	10000000000000U,
	100000000000000U,
	1000000000000000U,
	10000000000000000U,
	100000000000000000U,
	1000000000000000000U,
	10000000000000000000U
};

device_state_entry::device_state_entry(int index, const char *symbol, u8 size, u64 sizemask, u8 flags, device_state_interface *dev)
	: m_device_state(dev)
	, m_index(index)
	, m_datamask(sizemask)
	, m_datasize(size)
	, m_flags(flags)
	, m_symbol()
	, m_format()
	, m_default_format(true)
	, m_sizemask(sizemask)
{
	if (!symbol)
		throw std::invalid_argument("device_state_entry: null symbol");
	// Assigned only after the null check, because building a std::string from a null pointer is
	// undefined. It also has to precede the format derivation, whose error message prints the
	// symbol.
	m_symbol = symbol;

	format_from_mask();

	// These three generic indices override the caller's symbol; STATE_GENERIC_PC keeps the one it
	// was given.
	if (m_index == STATE_GENERIC_PCBASE)
		m_symbol = "CURPC";
	else if (m_index == STATE_GENERIC_SP)
		m_symbol = "CURSP";
	else if (m_index == STATE_GENERIC_FLAGS)
		m_symbol = "CURFLAGS";
}

// Does not derive a format, since the zero mask would make that throw. The format stays empty, so
// a divider renders as empty text.
device_state_entry::device_state_entry(int index, device_state_interface *dev)
	: m_device_state(dev)
	, m_index(index)
	, m_datamask(0)
	, m_datasize(0)
	, m_flags(STATE_FLAG_DIVIDER | DIVIDER_EXTRA)
	, m_symbol()
	, m_format()
	, m_default_format(true)
	, m_sizemask(0)
{
}

device_state_entry::~device_state_entry() = default;

// From here on set_mask changes the mask but leaves this format alone. The trial run reads the
// entry's value, so an entry over a getter calls it here and the getter must already work.
device_state_entry &device_state_entry::formatstr(const char *format)
{
	if (!format)
		throw std::invalid_argument("device_state_entry::formatstr: null format");
	m_format = format;
	// Cleared first so that replacing an 's' format with a numeric one stops state_string from
	// asking the device for text.
	m_flags &= ~STATE_FLAG_CUSTOM_STRING;
	m_default_format = false;

	// a trial run raises the errors of a malformed format now, and finds out
	// whether the text comes from the device
	bool needs_string = false;
	render(nullptr, false, &needs_string);
	if (needs_string)
		m_flags |= STATE_FLAG_CUSTOM_STRING;
	return *this;
}

void device_state_entry::format_from_mask()
{
	if (!m_default_format)
		return;

	if (m_flags & STATE_FLAG_FLOAT)
	{
		// Matches the 12 columns that state_string produces for a float entry.
		m_format = "%12s";
		return;
	}

	if (!m_datamask)
		throw emu_fatalerror("%s state entry requires a nonzero mask\n", m_symbol.c_str());

	// Counts the hex digits of the mask: 0x1ff shifts to 0x1f and then 0x1, giving width 3 and the
	// format "%03X".
	int width = 1;
	for (u64 mask = m_datamask; mask > 0xf; mask >>= 4)
		++width;
	m_format = util::string_format("%%0%dX", width);
}

void device_state_entry::set_value(u64 value) const
{
	// The top bit of the mask acts as the sign. With mask 0xff, 0x80 exceeds 0x7f and is stored as
	// 0xffffffffffffff80, while 0x7f is stored unchanged. This test assumes a mask of contiguous
	// bits starting at bit 0.
	u64 const masked = value & m_datamask;
	if ((m_flags & STATE_FLAG_IMPORT_SEXT) && (masked > (m_datamask >> 1)))
		value |= ~m_datamask;
	else
		value = masked;
	entry_set_value(value);
}

std::string device_state_entry::format(const char *string, bool maxout) const
{
	bool needs_string = false;
	return render(string, maxout, &needs_string);
}

std::string device_state_entry::render(const char *string, bool maxout, bool *needs_string) const
{
	std::string dest;
	u64 const entry_result = value();

	u64 result = entry_result;
	bool leadzero = false;
	bool percent = false;
	bool explicitsign = false;
	bool hitnonzero = false;
	bool reset = true;
	int width = 0;

	// appends the digits of result, most significant position first
	auto const append_digits = [&] (int positions, auto &&digit_at, const char *digits)
	{
		// Columns beyond the widest possible number become blanks, so "%020X" gives four spaces
		// and then 16 digits.
		while (leadzero && (width > positions))
		{
			dest.push_back(' ');
			--width;
		}
		for (int position = positions - 1; position >= 0; --position)
		{
			unsigned const digit = digit_at(position);
			if (digit)
			{
				dest.push_back(digits[digit]);
				// Once a digit has been written, later zeros are significant. With 0x2A, "%04X"
				// gives "002A" and "%4X" gives just "2A"; a value wider than the width is never
				// cut.
				hitnonzero = true;
			}
			else if (hitnonzero || (leadzero && (position < width)) || !position)
			{
				dest.push_back('0');
			}
		}
	};

	auto const append_decimal = [&] ()
	{
		if (!width)
			throw emu_fatalerror("Width required for %%u formats\n");
		// A u64 has at most 20 decimal digits. The value is captured when this runs, so the
		// negation done by 'd' is seen here.
		append_digits(20, [result] (int position) -> unsigned
		{
			u64 const divisor = k_decimal_divisor[position];
			return (divisor > result) ? 0U : unsigned((result / divisor) % 10U);
		}, s_decimal_digits);
	};

	for (const char *fptr = m_format.c_str(); *fptr; ++fptr)
	{
		// each conversion starts afresh, from the entry's own value
		if (reset)
		{
			// Starting with leadzero set is how maxout makes numeric fields fill their width even
			// without a '0' in the format.
			leadzero = maxout;
			percent = explicitsign = hitnonzero = reset = false;
			width = 0;
			result = entry_result;
		}

		if (!percent && (*fptr != '%'))
		{
			dest.push_back(*fptr);
			continue;
		}

		switch (*fptr)
		{
		case '%':
			if (!percent)
			{
				percent = true;
			}
			else
			{
				dest.push_back('%');
				percent = false;
			}
			break;

		case '0':
			// A zero is the padding flag only before any other digit; in "%10X" it is the second
			// digit of the width.
			if (!width)
				leadzero = true;
			else
				width = std::min(width * 10, MAX_FORMAT_WIDTH);
			break;

		case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
			width = std::min(width * 10 + (*fptr - '0'), MAX_FORMAT_WIDTH);
			break;

		case '+':
			explicitsign = true;
			break;

		case 'X':
			if (!width)
				throw emu_fatalerror("Width required for %%X formats\n");
			append_digits(16, [result] (int position) { return unsigned(result >> (4 * position)) & 0x0fU; }, s_hex_digits);
			reset = true;
			break;

		case 'O':
			if (!width)
				throw emu_fatalerror("Width required for %%O formats\n");
			// 22 octal digits cover 64 bits; the topmost holds the single bit 63.
			append_digits(22, [result] (int position) { return unsigned(result >> (3 * position)) & 0x07U; }, s_octal_digits);
			reset = true;
			break;

		case 'd':
			if (!width)
				throw emu_fatalerror("Width required for %%d formats\n");
			// Values above half the mask are negative: with mask 0xff, 0xfe prints as minus 2. The
			// sign uses one column, so "%04d" gives "-002".
			if (result > (m_datamask >> 1))
			{
				result = (0U - result) & m_datamask;
				dest.push_back('-');
				--width;
			}
			else if (explicitsign)
			{
				dest.push_back('+');
				--width;
			}
			append_decimal();
			reset = true;
			break;

		case 'u':
			append_decimal();
			reset = true;
			break;

		case 's':
			if (!width)
				throw emu_fatalerror("Width required for %%s formats\n");
			// Only a null pointer stops the rendering here; an empty string is padded with blanks
			// to the full width.
			if (!string)
			{
				*needs_string = true;
				return dest;
			}
			{
				std::size_t const length = std::strlen(string);
				if (length >= std::size_t(width))
				{
					dest.append(string, std::size_t(width));
				}
				else
				{
					dest.append(string, length);
					dest.append(std::size_t(width) - length, ' ');
				}
			}
			reset = true;
			break;

		default:
			throw emu_fatalerror("Unknown format character '%c'\n", *fptr);
		}
	}
	return dest;
}

void *device_state_entry::entry_baseptr() const
{
	return nullptr;
}

u64 device_state_entry::entry_value() const
{
	return 0;
}

void device_state_entry::entry_set_value(u64 value) const
{
	(void)value;
}

// Float entries must override this, because state_string takes their text from it.
double device_state_entry::entry_dvalue() const
{
	return 0.0;
}

void device_state_entry::entry_set_dvalue(double value) const
{
	// negative values go through s64 so -1.0 reads as all ones; whatever
	// lies outside the 64-bit ranges saturates rather than being undefined
	u64 converted;
	if (std::isnan(value))
		converted = 0;
	else if (value < -0x1p63)
		converted = u64(std::numeric_limits<s64>::min());
	else if (value < 0.0)
		converted = u64(s64(value));
	else if (value >= 0x1p64)
		converted = std::numeric_limits<u64>::max();
	else
		converted = u64(value);
	// The mask still applies after the conversion: with mask 0xff, 300.0 stores 44 and -1.0 stores
	// 0xff.
	set_value(converted);
}


//**************************************************************************
//  STATE INTERFACE
//**************************************************************************

device_state_interface::device_state_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "state")
	, m_state_list()
	, m_fast_state()
{
	(void)mconfig;
	device.m_interfaces.m_state = this;
}

device_state_interface::~device_state_interface() = default;

device_state_entry &device_state_interface::state_add(std::unique_ptr<device_state_entry> &&entry)
{
	if (!entry)
		throw std::invalid_argument("device_state_interface::state_add: null entry");

	// Taken before the move empties the pointer. The entry itself stays put on the heap when the
	// list grows, so this reference and the table's pointers remain valid.
	device_state_entry &result = *entry;
	m_state_list.push_back(std::move(entry));
	if ((result.index() >= FAST_STATE_MIN) && (result.index() <= FAST_STATE_MAX) && !result.divider())
	{
		if (!m_fast_state)
			m_fast_state = std::make_unique<device_state_entry *[]>(FAST_STATE_MAX - FAST_STATE_MIN + 1);
		// A repeated index replaces the earlier entry in the table, whereas find_in_list returns
		// the first one registered.
		m_fast_state[result.index() - FAST_STATE_MIN] = &result;
	}
	return result;
}

const device_state_entry *device_state_interface::find_in_list(int index) const noexcept
{
	for (const auto &entry : m_state_list)
	{
		if (entry->index() == index)
			return entry.get();
	}
	return nullptr;
}

void device_state_interface::set_state_int(int index, u64 value)
{
	const device_state_entry *const entry = state_find_entry(index);
	if (!entry)
		return;
	entry->set_value(value);
	// The hook runs after the store, so it can read the new value back through the entry. An
	// unknown index changes nothing.
	if (entry->m_flags & STATE_FLAG_IMPORT)
		state_import(*entry);
}

std::string device_state_interface::state_string(int index) const
{
	const device_state_entry *const entry = state_find_entry(index);
	if (!entry)
		return "???";

	std::string custom;
	// The device's own text takes precedence over the float rendering when both flags are set.
	if (entry->m_flags & STATE_FLAG_CUSTOM_STRING)
		state_string_export(*entry, custom);
	else if (entry->m_flags & STATE_FLAG_FLOAT)
		custom = util::string_format("%-12G", entry->entry_dvalue());
	return entry->format(custom.c_str(), false);
}

int device_state_interface::state_string_max_length(int index) const
{
	const device_state_entry *const entry = state_find_entry(index);
	if (!entry)
		return 3;
	return int(entry->format("", true).length());
}

void device_state_interface::state_import(const device_state_entry &entry)
{
	(void)entry;
}

void device_state_interface::state_export(const device_state_entry &entry)
{
	(void)entry;
}

void device_state_interface::state_string_import(const device_state_entry &entry, std::string &str)
{
	(void)entry;
	(void)str;
}

void device_state_interface::state_string_export(const device_state_entry &entry, std::string &str) const
{
	(void)entry;
	(void)str;
}

void device_state_interface::interface_post_start()
{
	// A divider alone is enough to satisfy this check.
	if (m_state_list.empty())
		throw emu_fatalerror("No state registered for device '%s' that supports it!", device().tag());
}
