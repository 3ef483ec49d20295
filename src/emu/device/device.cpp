// Device type registration, the device tree, and the device life cycle.
#include "device.h"

#include "debug/debugcpu.h"
#include "devcb.h"
#include "devfind.h"
#include "driver.h"
#include "gamedrv.h"
#include "input/ioport.h"
#include "machine/machine.h"
#include "machine/parameters.h"
#include "machine/save.h"
#include "machine/schedule.h"
#include "mconfig.h"
#include "memory/emumem.h"

#include "osdcore.h"
#include "vecstream.h"

#include <cmath>
#include <stdexcept>


// Speakers are exempt from registering state. The type comes with the sound
// system; until a program links it, the weak reference is null and matches
// no device.
extern emu::detail::device_type_impl_base SPEAKER_device_type_record __attribute__((weak));


//**************************************************************************
//  REGISTRAR
//**************************************************************************

namespace emu::detail {

namespace {

// The links are in the records themselves, so registering allocates nothing. Knowing the last
// record makes an append constant in time and keeps the list in registration order.
struct registered_types
{
	device_type_impl_base *first = nullptr;
	device_type_impl_base *last = nullptr;
};

// a function-local static, so registering from any static initialiser is safe
registered_types &type_list()
{
	static registered_types s_list;
	return s_list;
}

} // anonymous namespace

device_registrar::const_iterator device_registrar::cbegin() const noexcept
{
	return const_iterator(type_list().first);
}

// Returns null on both paths, so the result does not tell whether the record was added or was
// there already.
device_type_impl_base *device_registrar::register_device(device_type_impl_base &type)
{
	registered_types &list = type_list();

	// a record is in the list when it links onward or is the last one; a
	// second registration would make the list a loop
	if (type.m_next || (list.last == &type))
		return nullptr;
	// In an empty list both pointers are null, and the record becomes first and last at once.
	if (!list.first)
		list.first = &type;
	if (list.last)
		list.last->m_next = &type;
	list.last = &type;
	return nullptr;
}

} // namespace emu::detail


//**************************************************************************
//  INTERFACES
//**************************************************************************

device_interface::device_interface(device_t &device, const char *type)
	: m_next_interface(nullptr)
	, m_device(device)
	, m_interface_type(type)
{
	// Follows the addresses of the links, so an empty list needs no special case. Appending at the
	// end means that the hooks later run in the order in which the interfaces were constructed.
	device_interface **tail = &device.m_interfaces.m_head;
	while (*tail)
		tail = &(*tail)->m_next_interface;
	*tail = this;
}

// Does not unlink the interface, so the device's interface list must not be walked once one of its
// interfaces is gone.
device_interface::~device_interface() = default;

// The hooks do nothing by default. device_t calls them through its interface list, around or just
// before its own virtual of the same stage; for example interface_pre_start() runs before
// device_start() and interface_post_start() after it.
void device_interface::interface_config_complete() { }
void device_interface::interface_validity_check(validity_checker &) const { }
void device_interface::interface_pre_start() { }
void device_interface::interface_post_start() { }
void device_interface::interface_pre_reset() { }
void device_interface::interface_post_reset() { }
void device_interface::interface_pre_stop() { }
void device_interface::interface_post_stop() { }
void device_interface::interface_pre_save() { }
void device_interface::interface_post_load() { }
void device_interface::interface_clock_changed() { }
void device_interface::interface_debug_setup() { }

// Runs the target's complete reset, with its interfaces and children, not just its device_reset().
void device_interface::reset_device(device_t &target)
{
	target.reset();
}

int device_t::interface_list::count() const noexcept
{
	int result = 0;
	for (device_interface *intf = m_head; intf; intf = intf->interface_next())
		++result;
	return result;
}


//**************************************************************************
//  SUBDEVICE LIST
//**************************************************************************

device_t *device_t::subdevice_list::find(std::string_view basetag) const noexcept
{
	// Searches direct children only, by a single tag component. If two children share a base tag,
	// the one added first is found.
	for (device_t *device = m_first; device; device = device->m_next)
	{
		if (device->m_base_tag == basetag)
			return device;
	}
	return nullptr;
}

// Takes ownership: the list keeps raw pointers until clear() deletes the devices or detach() hands
// one back. The argument must not be null, and a base tag already in the list is not noticed.
device_t &device_t::subdevice_list::append(std::unique_ptr<device_t> &&device) noexcept
{
	device_t *const added = device.release();
	added->m_next = nullptr;
	if (m_last)
		m_last->m_next = added;
	else
		m_first = added;
	m_last = added;
	++m_count;
	return *added;
}

// Hands ownership back to the caller, or returns null if the device is not in this list. Tag
// caches are not touched; clear_owner_tag_caches() empties those of a device and its owners.
std::unique_ptr<device_t> device_t::subdevice_list::detach(device_t &device) noexcept
{
	device_t *previous = nullptr;
	for (device_t *current = m_first; current; previous = current, current = current->m_next)
	{
		if (current != &device)
			continue;
		(previous ? previous->m_next : m_first) = current->m_next;
		// Removing the last child moves the tail back. For an only child previous is null, so both
		// ends become null.
		if (m_last == current)
			m_last = previous;
		current->m_next = nullptr;
		--m_count;
		return std::unique_ptr<device_t>(current);
	}
	return nullptr;
}

void device_t::subdevice_list::clear() noexcept
{
	// A child leaves the list before it is deleted, so code run by its destructor sees only the
	// children still alive. Its own children go with it, through its destructor's call to clear().
	while (m_first)
	{
		device_t *const victim = m_first;
		m_first = victim->m_next;
		if (!m_first)
			m_last = nullptr;
		--m_count;
		delete victim;
	}
}


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

device_t::device_t(const machine_config &config, device_type type, const char *tag, device_t *owner, u32 clock)
	: m_type(type)
	, m_owner(owner)
	, m_config_clock(clock)
	, m_unscaled_clock(clock)
	, m_clock(clock)
	, m_clock_period(clock ? (ATTOSECONDS_PER_SECOND / clock) : 0)
	, m_config(config)
{
	// Has to come before the assignment, because a std::string cannot be made from a null pointer.
	if (!tag)
		throw std::logic_error("device_t: a device needs a tag");
	m_base_tag = tag;

	// The root's full tag is ":" whatever tag it was given; that one survives only as m_base_tag.
	if (!owner)
		m_tag.assign(1, ':');
	else
	{
		// The root's ":" is left out as a prefix, or its children would start with two colons. A
		// child cpu of the root becomes ":cpu", and a child pia of that one ":cpu:pia".
		if (owner->owner())
			m_tag = owner->tag();
		m_tag += ':';
		m_tag += tag;
	}

	// Up to this point the clock members hold the code itself as if it were a frequency. The owner
	// has been constructed already, so its m_clock can be used to replace them.
	if (is_derived_clock(clock))
	{
		if (!owner)
			throw emu_fatalerror("Device '%s' has the derived clock 0x%08X but no owner to derive it from\n", m_tag, clock);
		set_unscaled_clock(derived_clock(clock, owner->m_clock));
	}
}

device_t::~device_t()
{
	// The debug state goes first because it was built on this device, and the cached pointers go
	// before the children they point to.
	m_debug_state.reset();
	m_tag_cache.clear();
	m_subdevices.clear();
}


//**************************************************************************
//  TAGS AND LOOKUPS
//**************************************************************************

std::string device_t::subtag(std::string tag) const
{
	// Seen from ":a:b", the tag "c" gives ":a:b:c", "^c" gives ":a:c", "^^c" gives ":c" and ":c"
	// stays ":c". An empty tag gives the device's own full tag. The result starts with a colon,
	// and the look-ups rely on that when they cut off its first character.
	std::string result;
	std::string::size_type pos = 0;
	if (!tag.empty() && (tag[0] == ':'))
	{
		result.assign(1, ':');
		pos = 1;
	}
	else
	{
		result = m_tag;
		if (result != ":")
			result += ':';
	}

	// each "^" climbs one level: drop the trailing colons, then the last component
	for (std::string::size_type caret = tag.find('^', pos); caret != std::string::npos; caret = tag.find('^', pos))
	{
		// Text before a caret is added first and then climbed out of again, so "x^y" leads to the
		// same place as "y".
		result.append(tag, pos, caret - pos);
		pos = caret + 1;
		while (!result.empty() && (result.back() == ':'))
			result.pop_back();
		// climbing above the root stays at the root: an empty result would
		// make the rest of the tag an unrooted path
		if (result.empty())
			result.assign(1, ':');
		else
		{
			// Cuts behind the colon, which stays as the separator for what follows: ":a:b" becomes
			// ":a:".
			std::string::size_type const last = result.rfind(':');
			if (last != std::string::npos)
				result.erase(last + 1);
		}
	}

	result.append(tag, pos, std::string::npos);
	// Trailing colons are dropped, except a single one on its own, which is the root's tag.
	while ((result.size() > 1) && (result.back() == ':'))
		result.pop_back();
	return result;
}

std::string device_t::siblingtag(std::string tag) const
{
	// For the root the tag comes back unchanged, without being made a full tag.
	return m_owner ? m_owner->subtag(std::move(tag)) : tag;
}

device_t *device_t::subdevice(const char *tag) const
{
	// A null or empty tag names the device itself.
	if (!tag || !*tag)
		return const_cast<device_t *>(this);
	// Only successful look-ups get into the cache, through subdevice_slow(), so a device added
	// after a failed look-up is still found.
	auto const found = m_tag_cache.find(std::string_view(tag));
	if (found != m_tag_cache.end())
		return found->second;
	return subdevice_slow(tag);
}

namespace {

// Down one component at a time from the device, as a full tag names them.
inline device_t *walk_down(device_t *current, std::string_view path) noexcept
{
	// The path "a:b" is split into a and b, and each is searched among the children of the device
	// reached before. A missing component makes current null and ends the walk; an empty path
	// returns the starting device.
	std::string_view::size_type start = 0;
	while (current && (start < path.size()))
	{
		std::string_view::size_type end = path.find(':', start);
		if (end == std::string_view::npos)
			end = path.size();
		current = current->subdevices().find(path.substr(start, end - start));
		// After the last component this is one past the end of the path, which ends the loop.
		start = end + 1;
	}
	return current;
}

} // anonymous namespace

device_t *device_t::subdevice_slow(const char *tag) const
{
	// The walk starts at the root in both branches: this device is reached through its full tag,
	// not through the this pointer.
	device_t *current = &m_config.root_device();

	// a plain relative tag is this device's own tag and the tag itself
	std::string_view relative(tag ? tag : "");
	// Plain tags are walked as views, without building the full text. A leading colon, a caret, an
	// empty tag or a device tag that itself ends in a colon needs subtag() to bring it into normal
	// form; the root's ":" is exempt from the last condition by its length.
	if (!relative.empty() && (relative.front() != ':') && (relative.find('^') == std::string_view::npos) &&
			((m_tag.size() == 1) || (m_tag.back() != ':')))
	{
		// Cannot run the view empty, since its first character is known not to be a colon.
		while (relative.back() == ':')
			relative.remove_suffix(1);
		// Without its leading colon the root's tag is empty, and the walk stays at the root.
		current = walk_down(current, std::string_view(m_tag).substr(1));
		// the root's own children are one pass over its list away: a node in
		// the cache costs more than that pass, and most are asked for once
		if ((m_tag.size() == 1) && (relative.find(':') == std::string_view::npos))
			return current ? current->m_subdevices.find(relative) : nullptr;
		current = walk_down(current, relative);
	}
	else
	{
		std::string const full = subtag(tag ? tag : "");
		current = walk_down(current, std::string_view(full).substr(1));
	}
	// an entry already there is kept: one lookup, and no node unless one is added
	if (current && tag)
		m_tag_cache.try_emplace(std::string(tag), current);
	return current;
}

device_t *uncached_subdevice(const device_t &base, const char *tag)
{
	if (!tag || !*tag)
		return const_cast<device_t *>(&base);

	// a plain relative tag goes down from the base, which its own tag names
	std::string_view relative(tag);
	std::string_view const own(base.tag());
	if ((relative.front() != ':') && (relative.find('^') == std::string_view::npos) && ((own.size() == 1) || (own.back() != ':')))
	{
		while (relative.back() == ':')
			relative.remove_suffix(1);
		return walk_down(const_cast<device_t *>(&base), relative);
	}
	std::string const full = base.subtag(tag);
	return walk_down(&base.mconfig().root_device(), std::string_view(full).substr(1));
}

device_t *device_t::siblingdevice(const char *tag) const
{
	// The root has no siblings, so it searches its own children. For other devices a null or empty
	// tag returns the owner, because subdevice() then returns the device it is called on.
	if (!m_owner)
		return subdevice(tag);
	return m_owner->subdevice(tag);
}

memory_region *device_t::memregion(std::string tag) const
{
	// Regions belong to the machine, as do shares, banks and ports: this look-up and the three
	// after it return null before set_machine() and again after stop().
	return m_machine ? m_machine->memory().region_find(subtag(std::move(tag))) : nullptr;
}

memory_share *device_t::memshare(std::string tag) const
{
	return m_machine ? m_machine->memory().share_find(subtag(std::move(tag))) : nullptr;
}

memory_bank *device_t::membank(std::string tag) const
{
	return m_machine ? m_machine->memory().bank_find(subtag(std::move(tag))) : nullptr;
}

ioport_port *device_t::ioport(std::string tag) const
{
	return m_machine ? m_machine->ioport().port(subtag(std::move(tag))) : nullptr;
}

std::string device_t::parameter(const char *tag) const
{
	// A null tag counts as empty and so asks for the parameter under the device's own tag.
	return m_machine ? m_machine->parameters().lookup(subtag(tag ? tag : "")) : std::string();
}

void device_t::clear_owner_tag_caches() const noexcept
{
	// Call this when the tree below changes. An owner may have cached a tag that leads through
	// this device, such as "a:b", so the clearing goes all the way up to the root.
	for (const device_t *device = this; device; device = device->m_owner)
		device->m_tag_cache.clear();
}

std::vector<std::string> device_t::searchpath() const
{
	// The nearest driver_device above supplies the path, and this device's short name is put in
	// front of it. Devices in between add nothing. If the driver's path is game, parent, a device
	// foo gets foo, game, parent.
	for (device_t *owner = m_owner; owner; owner = owner->m_owner)
	{
		if (dynamic_cast<driver_device *>(owner))
		{
			std::vector<std::string> result = owner->searchpath();
			result.insert(result.begin(), shortname());
			return result;
		}
	}
	return { shortname() };
}

const std::vector<rom_entry> &device_t::rom_region_vector() const
{
	// Built at the first request and kept. An empty list looks the same as one not yet built, so
	// an empty result is built again at the next call.
	if (m_rom_list.empty())
		m_rom_list = rom_build_entries(device_rom_region());
	return m_rom_list;
}


//**************************************************************************
//  CONFIGURATION
//**************************************************************************

device_t &device_t::add_subdevice(device_type type, const std::string &tag, u32 clock)
{
	// The constructor runs before the device is in the list, so it can use its owner but cannot
	// yet be found by tag. A derived clock is worked out there too, from the owner's clock at that
	// moment. No cache needs clearing, as failed look-ups are not cached.
	return m_subdevices.append(type.create(m_config, tag.c_str(), this, clock));
}

void device_t::add_machine_configuration(machine_config &config)
{
	// The pointer is meant only for the duration of device_add_mconfig(). It goes back to null on
	// both ways out, so a configuration that throws leaves no reference to this device behind.
	config.m_current_device = this;
	try
	{
		device_add_mconfig(config);
		// Targets the finders were given during configuration are cleared here, which leaves
		// findit() to supply them.
		for (finder_base *finder = m_finders; finder; finder = finder->next())
			finder->end_configuration();
	}
	catch (...)
	{
		config.m_current_device = nullptr;
		throw;
	}
	config.m_current_device = nullptr;
}

void device_t::config_complete()
{
	// The BIOS is chosen before the hooks run, so they can depend on it. The check is needed
	// because select_bios() reads the entries without testing for null.
	if (device_rom_region())
		select_bios();
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_config_complete();
	device_config_complete();
	m_configured = true;
}

void device_t::select_bios()
{
	const tiny_rom_entry *const entries = device_rom_region();
	// A tag set by the configuration wins over the default named in the ROM list, which is taken
	// only while this text is empty.
	std::string tag = m_bios_default_tag;

	// A default number that is already set ends the search; 0 means that none is set.
	if (m_bios_default)
	{
		m_bios_selected = m_bios_default;
		return;
	}

	bool have_bios = false;
	bool bios_before_tag = false;
	u8 first_bios = 0;
	// One pass is enough when the default's name comes before the BIOS entries. Take BIOS 1 "old",
	// BIOS 2 "new", then the default "new": both BIOS entries go by while the tag is still empty,
	// bios_before_tag is set and the second loop finds 2. With the default listed first, this loop
	// itself returns with 2.
	for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
	{
		if (entry->type() == ROMENTRYTYPE_DEFAULT_BIOS)
		{
			if (tag.empty() && entry->name)
				tag = entry->name;
		}
		else if (entry->type() == ROMENTRYTYPE_SYSTEM_BIOS)
		{
			u8 const bios = rom_entry_bios(entry->flags);
			// Remembered as the fallback for a tag that is missing or matches nothing.
			if (!have_bios)
				first_bios = bios;
			have_bios = true;
			if (!tag.empty())
			{
				if (entry->name && (tag == entry->name))
				{
					// A matching entry numbered 0 does not end the search, since 0 is also the
					// value for no BIOS.
					m_bios_default = bios;
					if (bios)
					{
						m_bios_selected = bios;
						return;
					}
				}
			}
			else
			{
				bios_before_tag = true;
			}
		}
	}

	if (!have_bios)
	{
		m_bios_selected = 0;
		return;
	}

	// Only entries passed before the tag was known need a second look; if the tag was there from
	// the start, the first loop compared them.
	if (!tag.empty() && bios_before_tag)
	{
		for (const tiny_rom_entry *entry = entries; entry->type() != ROMENTRYTYPE_END; ++entry)
		{
			if ((entry->type() != ROMENTRYTYPE_SYSTEM_BIOS) || !entry->name || (tag != entry->name))
				continue;
			u8 const bios = rom_entry_bios(entry->flags);
			m_bios_default = bios;
			if (bios)
			{
				m_bios_selected = bios;
				return;
			}
		}
	}

	// Nothing usable matched, so the first BIOS in the list becomes both default and selection.
	m_bios_default = first_bios;
	m_bios_selected = first_bios;
}

void device_t::validity_check(validity_checker &valid) const
{
	for (devcb_base *callback : m_callbacks)
		callback->validity_check(valid);
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_validity_check(valid);
	device_validity_check(valid);
}

bool device_t::findit(bool isvalidation) const
{
	bool allfound = true;
	for (finder_base *finder = m_finders; finder; finder = finder->next())
	{
		// Validation reports a null or malformed tag here and skips that finder's own check, so
		// the findit() versions can count on a usable text.
		if (isvalidation)
		{
			const char *const tag = finder->finder_tag();
			if (!tag)
			{
				osd_printf_error("Finder tag is null!\n");
				allfound = false;
				continue;
			}
			// A tag such as "^:c" would put an empty component into the path: from ":a:b",
			// subtag() makes ":a::c" of it. Reading the second character is fine because the first
			// is not the terminator.
			if ((tag[0] == '^') && (tag[1] == ':'))
			{
				osd_printf_error("Malformed finder tag: %s\n", tag);
				allfound = false;
				continue;
			}
		}
		// There is no early exit: the remaining finders run after a failure as well, so one pass
		// can report several missing objects.
		allfound &= finder->findit(isvalidation);
	}
	return allfound;
}

finder_base *device_t::register_auto_finder(finder_base &finder) noexcept
{
	// The former head is returned for the new finder to use as its next link; this function does
	// not set that link itself. The list therefore runs from the newest finder to the oldest.
	finder_base *const previous = m_finders;
	m_finders = &finder;
	return previous;
}

void device_t::register_callback(devcb_base &callback)
{
	// one allocation for the few callbacks a device has, not one per doubling
	if (m_callbacks.empty())
		m_callbacks.reserve(8);
	// Only the address is kept, so the callback must stay where it is for as long as the device
	// uses it.
	m_callbacks.push_back(&callback);
}


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

void device_t::set_machine(running_machine &machine)
{
	// Must come before any state is registered: save_block() and save_attotime() use
	// m_save_manager without a check.
	m_machine = &machine;
	m_save_manager = &machine.save();
}

bool device_t::logging_allowed() const noexcept
{
	return m_machine && m_machine->allow_logging();
}

// A stream costs a locale set-up: it is made when logging first needs it,
// never for a device that is only configured.
util::ovectorstream &device_t::log_buffer() const
{
	if (!m_log_buffer)
		m_log_buffer = std::make_unique<util::ovectorstream>();
	return *m_log_buffer;
}

void device_t::reserve_log_buffer() const
{
	// With logging off the buffer is not even created, which keeps the cost of the stream away
	// from silent runs.
	if (logging_allowed())
		log_buffer().reserve(1024);
}

void device_t::resolve_pre_map()
{
	reserve_log_buffer();
}

void device_t::resolve_post_map()
{
	// The finders are resolved before device_resolve_objects(), so an override can already use
	// their targets.
	if (!findit(false))
		throw emu_fatalerror("Missing some required objects, unable to proceed");
	device_resolve_objects();
}

void device_t::start()
{
	reserve_log_buffer();

	// The order matters from here on: interfaces, device_start(), interfaces again, one clock
	// notification, the debugger and finally m_started. Until that flag is set
	// apply_unscaled_clock() notifies nobody, so clock changes made during the start are announced
	// together.
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_pre_start();

	// The difference of the two readings counts only what device_start() registers. Items from
	// interface_pre_start() are in both readings, and the clock items below come later; if they
	// counted, a device that saves nothing of its own would go unnoticed.
	int const state_registrations = m_save_manager ? m_save_manager->registration_count() : 0;
	device_start();
	int const registered = m_save_manager ? (m_save_manager->registration_count() - state_registrations) : 0;

	if (!registered && (&m_type != &SPEAKER_device_type_record))
	{
		// State is demanded only from devices with an m_execute interface or an interface of the
		// type "sound".
		bool has_state_mixin = m_interfaces.m_execute != nullptr;
		for (device_interface *intf = m_interfaces.first(); intf && !has_state_mixin; intf = intf->interface_next())
			has_state_mixin = !std::strcmp(intf->interface_type(), "sound");
		if (has_state_mixin)
		{
			if (logging_allowed())
			{
				util::ovectorstream &buffer = log_buffer();
				// Rewinding leaves the bytes of a longer earlier message behind the new text. The
				// terminator written below ends the string before them, as strlog() gets a plain
				// character pointer.
				buffer.seekp(0);
				util::stream_format(buffer, "[%s] Device did not register any state to save!\n", tag());
				buffer.put('\0');
				m_machine->strlog(buffer.vec().data());
			}
			// Registering nothing stops the start only when the system declares support for saved
			// states; otherwise it is at most logged.
			if (m_machine && (m_machine->system().flags & machine_flags::SUPPORTS_SAVE))
				throw emu_fatalerror("Device '%s' did not register any state to save!\n", tag());
		}
	}

	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_post_start();

	// Tells interfaces and device the clock they start with, including changes made before
	// m_started is set.
	notify_clock_changed();

	if (m_machine && (m_machine->debug_flags & DEBUG_FLAG_ENABLED))
	{
		// Created before debug_setup(), so the hooks it calls find the debug state in place.
		m_debug_state = std::make_unique<device_debug>(*this);
		debug_setup();
	}

	save_item(m_clock, "m_clock");
	save_item(m_unscaled_clock, "m_unscaled_clock");
	save_item(m_clock_scale, "m_clock_scale");

	m_started = true;
}

void device_t::stop()
{
	// The machine pointer stays set until the hooks have run, so they can still use the machine.
	// Afterwards the look-ups by tag return null or an empty text, and logging is off.
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_pre_stop();
	device_stop();
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_post_stop();
	m_debug_state.reset();
	m_started = false;
	m_machine = nullptr;
}

void device_t::reset()
{
	// A child's whole reset, including its interface hooks, happens between device_reset() and
	// device_reset_after_children(). Work that depends on children already being reset belongs in
	// the second of these.
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_pre_reset();
	device_reset();
	for (device_t &child : m_subdevices)
		child.reset();
	device_reset_after_children();
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_post_reset();
}

void device_t::pre_save()
{
	// Covers this device only; unlike reset(), it does not go down to the children.
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_pre_save();
	device_pre_save();
}

void device_t::post_load()
{
	// The interfaces go first, so device_post_load() can build on what they have restored.
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_post_load();
	device_post_load();
}

void device_t::debug_setup()
{
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_debug_setup();
	device_debug_setup();
}

void device_t::notify_clock_changed()
{
	for (device_interface *intf = m_interfaces.first(); intf; intf = intf->interface_next())
		intf->interface_clock_changed();
	device_clock_changed();
}

void device_t::vlogerror(const util::detail::format_argument_pack<std::ostream> &args) const
{
	// The machine is used without a check further down, so callers need one to be set;
	// logging_allowed() returning true implies that.
	util::ovectorstream &buffer = log_buffer();
	// A stream in a failed state ignores seeks and writes, so an error left by an earlier message
	// has to be cleared first.
	buffer.clear();
	buffer.seekp(0);
	util::stream_format(buffer, "[%s] ", tag());
	util::detail::stream_format<std::ostream>(buffer, args);
	buffer.put('\0');
	m_machine->strlog(buffer.vec().data());
}


//**************************************************************************
//  CLOCK
//**************************************************************************

// The owner's clock x m / d, in 64 bits: a clock that does not fit, a divisor
// of 0 or a code without an owner is a configuration error, not a wrong clock.
u32 device_t::derived_clock(u32 code, u32 owner_clock) const
{
	// Bits 12 to 23 hold the multiplier and bits 0 to 11 the divisor. A code whose low 24 bits are
	// 0x001002 means 1 / 2, which turns an owner's 4000000 Hz into 2000000 Hz.
	u32 const multiplier = (code >> 12) & 0xfff;
	u32 const divisor = code & 0xfff;
	if (!divisor)
		throw emu_fatalerror("Device '%s' has the derived clock 0x%08X with a divisor of 0\n", tag(), code);
	// Multiplying first loses less to rounding: 5 x 3 / 2 gives 7, while dividing first would give
	// 6. The product of 32 and 12 bits fits easily in 64.
	u64 const result = u64(owner_clock) * multiplier / divisor;
	if (result > 0xffffffffU)
		throw emu_fatalerror("Device '%s' derives a clock of %u x %u / %u Hz, which does not fit in 32 bits\n", tag(), owner_clock, multiplier, divisor);
	return u32(result);
}

// clock x scale truncated toward zero, keeping the low 32 bits
static u32 scale_clock(u32 clock, double scale) noexcept
{
	// An infinite product or one that is not a number gives a clock of 0, which the rest of the
	// class treats as stopped.
	double const product = std::trunc(double(clock) * scale);
	if (!std::isfinite(product))
		return 0;
	// Converting a double outside the range of u32 is undefined in C++, so the value is wrapped by
	// hand. 4000000000 x 2 is 8000000000 and becomes 3705032704. fmod() keeps the sign, hence the
	// correction for negative products: -1 becomes 4294967295.
	double wrapped = std::fmod(product, 4294967296.0);
	if (wrapped < 0.0)
		wrapped += 4294967296.0;
	return u32(wrapped);
}

void device_t::apply_unscaled_clock(u32 clock)
{
	// The scaled clock has to be in place before the loop, because the children derive theirs from
	// it. The period is in attoseconds, 1000000000000 for 1 MHz, and 0 for a stopped clock to
	// avoid dividing by zero.
	m_unscaled_clock = clock;
	m_clock = scale_clock(clock, m_clock_scale);
	m_clock_period = m_clock ? (ATTOSECONDS_PER_SECOND / m_clock) : 0;

	// Changes travel down the tree here: a child with a derived clock repeats this for its own
	// children, and a started child sends its notification before this device does. Children with
	// a plain clock are left alone.
	for (device_t &child : m_subdevices)
	{
		if (is_derived_clock(child.m_config_clock))
			child.set_unscaled_clock(child.derived_clock(child.m_config_clock, m_clock));
	}

	if (m_started)
		notify_clock_changed();
}

void device_t::set_unscaled_clock(u32 clock)
{
	// Besides saving a notification, this ends the descent through the tree at a child whose clock
	// comes out the same.
	if (clock == m_unscaled_clock)
		return;
	apply_unscaled_clock(clock);
}

void device_t::set_clock(u32 clock)
{
	// Keeps the code, not its result, so the device follows later changes of its owner's clock.
	// Setting a plain frequency ends that link.
	m_config_clock = clock;
	if (!is_derived_clock(clock))
	{
		set_unscaled_clock(clock);
		return;
	}
	if (!m_owner)
		throw emu_fatalerror("Device '%s' has the derived clock 0x%08X but no owner to derive it from\n", tag(), clock);
	set_unscaled_clock(derived_clock(clock, m_owner->m_clock));
}

void device_t::set_clock_scale(double scale)
{
	if (scale == m_clock_scale)
		return;
	// Goes to apply_unscaled_clock() directly: the unscaled clock has not changed, so
	// set_unscaled_clock() would return without applying the new scale.
	m_clock_scale = scale;
	apply_unscaled_clock(m_unscaled_clock);
}

void device_t::calculate_derived_clock()
{
	// A plain clock does not depend on the owner and needs no recalculation.
	if (!is_derived_clock(m_config_clock))
		return;
	if (!m_owner)
		throw emu_fatalerror("Device '%s' has the derived clock 0x%08X but no owner to derive it from\n", tag(), m_config_clock);
	set_unscaled_clock(derived_clock(m_config_clock, m_owner->m_clock));
}

attotime device_t::clocks_to_attotime(u64 clocks) const noexcept
{
	// A stopped clock does not reach the requested count.
	if (!m_clock)
		return attotime::never;
	// Below one second the product stays under 10^18 attoseconds, which fits in a signed 64-bit
	// value.
	if (clocks < m_clock)
		return attotime(0, attoseconds_t(clocks) * m_clock_period);
	u64 const seconds = clocks / m_clock;
	if (seconds >= u64(ATTOTIME_MAX_SECONDS))
		return attotime::never;
	// Whole seconds are split off so that only the rest is multiplied, which avoids overflow and
	// keeps the rounding of the period from building up. At 1 MHz, 1500000 clocks are 1 second and
	// 500000 x 10^12 attoseconds.
	return attotime(seconds_t(seconds), attoseconds_t(clocks % m_clock) * m_clock_period);
}

u64 device_t::attotime_to_clocks(const attotime &duration) const noexcept
{
	if (!m_clock)
		return 0;
	// A clock that has only partly elapsed is dropped. The period cannot be 0 here, as a nonzero
	// 32-bit clock is far below 10^18. At 1 MHz, one and a half seconds give 500000 + 1000000
	// clocks.
	return u64(duration.attoseconds()) / u64(m_clock_period) + u64(s64(duration.seconds())) * m_clock;
}


//**************************************************************************
//  TIMERS AND STATE
//**************************************************************************

emu_timer *device_t::timer_alloc(u32 id, void *ptr)
{
	return machine().scheduler().timer_alloc(*this, id, ptr);
}

void device_t::timer_set(const attotime &duration, u32 id, int param, void *ptr)
{
	machine().scheduler().timer_set(duration, *this, id, param, ptr);
}

// Entries are named by the type's short name, which never changes with a
// device's description: the names are the layout of every state.
save_entry_ref device_t::save_block(const char *valname, int index, void *base, u32 size, u32 count, u32 blockcount, u32 stride, save_kind kind)
{
	// The kind affects only how the values are described to the save manager; address, size,
	// counts and stride are the same in each case.
	switch (kind)
	{
	// A bool with a representation other than false or true is not valid in C++, so the entry is
	// given the range 0 to 1.
	case save_kind::BOOL:
		return m_save_manager->save_memory(this, shortname(), tag(), u32(index), valname, base, size, count, blockcount, stride).range(0, 1);
	case save_kind::SIGNED:
		return m_save_manager->save_memory(this, shortname(), tag(), u32(index), valname, base, size, count, blockcount, stride, save_value_kind::SIGNED);
	case save_kind::FLOAT:
		return m_save_manager->save_memory(this, shortname(), tag(), u32(index), valname, base, size, count, blockcount, stride, save_value_kind::FLOAT);
	case save_kind::UNSIGNED:
		break;
	}
	return m_save_manager->save_memory(this, shortname(), tag(), u32(index), valname, base, size, count, blockcount, stride);
}

void device_t::save_attotime(attotime *values, u32 count, const char *valname, int index)
{
	// A single time is registered as an item of its own, while other counts go through
	// save_times() as an array.
	if (count == 1)
		m_save_manager->save_item(this, shortname(), tag(), index, values[0], valname);
	else
		m_save_manager->save_times(this, shortname(), tag(), index, values, count, valname);
}


//**************************************************************************
//  DEFAULT DEVICE OPERATIONS
//**************************************************************************

const tiny_rom_entry *device_t::device_rom_region() const { return nullptr; }
// Empty defaults let a device override just the stages it needs. The null ROM list above makes
// config_complete() skip the BIOS selection.
void device_t::device_add_mconfig(machine_config &) { }
ioport_constructor device_t::device_input_ports() const { return nullptr; }
void device_t::device_config_complete() { }
void device_t::device_validity_check(validity_checker &) const { }
void device_t::device_resolve_objects() { }
void device_t::device_stop() { }
void device_t::device_reset() { }
void device_t::device_reset_after_children() { }
void device_t::device_pre_save() { }
void device_t::device_post_load() { }
void device_t::device_clock_changed() { }
void device_t::device_debug_setup() { }
void device_t::device_timer(emu_timer &, u32, int, void *) { }
