// The slot interface and the default-card hook.
#include "dislot.h"

#include "emucore.h"
#include "zippath.h"

#include "osdcore.h"

#include <utility>

// Holds what a slot goes by when it picks a card: here the opened software image with its file
// type and hash information, and below it the slot's table of named options. The hook opens its
// image once in the constructor and asks for the hash information lazily. The slot's two public
// add calls share add_option, which differs only in whether the user may select the option.
// Options are owned by the map, so references to them end with option_reset.
get_default_card_software_hook::get_default_card_software_hook(const std::string &path, get_hashfile_extrainfo_func &&get_hashfile_extrainfo)
	: m_get_hashfile_extrainfo(std::move(get_hashfile_extrainfo))
{
	if (path.empty())
		return;
	std::string revised_path;
	if (util::zippath_fopen(path, OPEN_FLAG_READ, m_image_file, revised_path) != osd_file::error::NONE)
	{
		m_image_file.reset();
		return;
	}
	// The type comes from the path that zippath_fopen reports back, not from the one passed in.
	m_file_type = core_filename_extract_extension(revised_path, true);
}

bool get_default_card_software_hook::hashfile_extrainfo(std::string &extrainfo)
{
	// The flag is set even when nothing could be asked, so a negative answer is kept as well:
	// later calls return the same false and the same string.
	if (!m_called_get_hashfile_extrainfo)
	{
		// without an image there is nothing to hash
		if (m_get_hashfile_extrainfo && m_image_file)
			m_has_hash_extrainfo = m_get_hashfile_extrainfo(*m_image_file, m_hash_extrainfo);
		m_called_get_hashfile_extrainfo = true;
	}
	extrainfo = m_hash_extrainfo;
	return m_has_hash_extrainfo;
}


device_slot_interface::slot_option::slot_option(const char *name, device_type devtype, bool selectable)
	: m_name(name)
	, m_devtype(devtype)
	, m_selectable(selectable)
{
}


device_slot_interface::device_slot_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "slot")
	, m_default_clock(DERIVED_CLOCK(1, 1))
{
	(void)mconfig;
}

device_slot_interface::~device_slot_interface() = default;

device_slot_interface::slot_option &device_slot_interface::option_add(const char *name, device_type devtype)
{
	return add_option(name, devtype, true);
}

device_slot_interface::slot_option &device_slot_interface::option_add_internal(const char *name, device_type devtype)
{
	return add_option(name, devtype, false);
}

device_slot_interface::slot_option &device_slot_interface::add_option(const char *name, device_type devtype, bool selectable)
{
	if (!name || !*name)
		throw emu_fatalerror("slot '%s' attempt to add option without name\n", device().tag());
	// Checked before the emplace, which would otherwise return the existing entry and have its
	// option replaced below, breaking references already handed out.
	if (m_options.find(name) != m_options.end())
		throw emu_fatalerror("slot '%s' duplicate option '%s'\n", device().tag(), name);

	// the option names itself by the map's copy, which lives as long as it does
	auto const inserted = m_options.emplace(name, nullptr).first;
	inserted->second = std::make_unique<slot_option>(inserted->first.c_str(), devtype, selectable);
	// The default clock is copied now, so set_default_clock affects only options added after it.
	// The caller can still override it through the returned reference.
	inserted->second->clock(m_default_clock);
	return *inserted->second;
}

// Unlike option(), which returns null, this throws for a null or unknown name, so the reference is
// always to a real option.
device_slot_interface::slot_option &device_slot_interface::config_option(const char *name)
{
	auto const found = name ? m_options.find(name) : m_options.end();
	if (found == m_options.end())
		throw emu_fatalerror("slot '%s' has no option '%s'\n", device().tag(), name ? name : "");
	return *found->second;
}

const device_slot_interface::slot_option *device_slot_interface::option(const char *name) const
{
	if (!name)
		return nullptr;
	auto const found = m_options.find(name);
	return (found != m_options.end()) ? found->second.get() : nullptr;
}

bool device_slot_interface::has_selectable_options() const
{
	// A fixed slot offers no choice, whatever its options. Otherwise one option added by
	// option_add is enough; internal ones do not count.
	if (m_fixed)
		return false;
	for (auto const &entry : m_options)
	{
		if (entry.second->selectable())
			return true;
	}
	return false;
}

std::string device_slot_interface::get_default_card_software(get_default_card_software_hook &hook) const
{
	(void)hook;
	return std::string();
}

void device_slot_interface::interface_validity_check(validity_checker &valid) const
{
	(void)valid;
	// No default at all is valid. An internal option may be the default, since the lookup ignores
	// whether it is selectable.
	if (m_default_option && !option(m_default_option))
		osd_printf_error("Default option '%s' does not correspond to any configured option\n", m_default_option);
}
