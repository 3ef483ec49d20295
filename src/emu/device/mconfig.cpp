// Building a system's device tree.
#include "mconfig.h"

#include "diexec.h"
#include "dislot.h"
#include "emucore.h"
#include "gamedrv.h"
#include "machine/emuopts.h"

#include "osdcore.h"

#include <algorithm>
#include <string_view>
#include <vector>


//**************************************************************************
//  TOKENS
//**************************************************************************

machine_config::token::token(machine_config &host, device_t &device) noexcept
	: m_host(&host)
	, m_device(&device)
{
	// The previous current device is not kept here, and the destructor sets null rather than
	// putting it back. Code that configures one device inside another has to save and restore the
	// pointer itself, as add_device() and replace_device() do.
	m_host->m_current_device = m_device;
}

machine_config::token::token(token &&that) noexcept
	: m_host(that.m_host)
	, m_device(that.m_device)
{
	// An emptied token has no host, so its destructor leaves the current device alone. Without
	// this, the end of the moved-from token would clear the device while the new token still
	// stands for it.
	that.m_host = nullptr;
	that.m_device = nullptr;
}

machine_config::token::~token()
{
	if (m_host)
		m_host->m_current_device = nullptr;
}


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

machine_config::machine_config(const game_driver &gamedrv, emu_options &options)
	: m_gamedrv(gamedrv)
	, m_options(options)
	, m_perfect_quantum_device(nullptr, std::string())
{
	// With no root and no current device yet, resolve_owner() returns a null owner, and
	// add_device() then stores the device as the root. The system's whole configuration function
	// runs inside this call.
	device_add("root", gamedrv.type, 0);
	// Cards go in before the walk below, so that they and the devices they bring are completed in
	// the same pass.
	add_slot_cards();
	for (device_t &device : device_iterator(*m_root_device))
	{
		if (!device.configured())
			device.config_complete();
	}
}

machine_config::~machine_config() = default;

// A card lands below its slot, so the walk goes on into the card and plugs
// the slots the card brought with it too.
void machine_config::add_slot_cards()
{
	for (device_t &device : device_iterator(*m_root_device))
	{
		device_slot_interface *slot;
		if (device.interface(slot))
			add_slot_card(*slot);
	}
}

void machine_config::add_slot_card(device_slot_interface &slot)
{
	// The option name is the slot's full tag without its first character: a slot tagged
	// ":bus:slot1" is looked up as "bus:slot1".
	device_t &slotdev = slot.device();
	std::string const slotname(slotdev.tag() + 1);

	// a choice the user made must name a card the user may choose
	const ::slot_option *const chosen = m_options.find_slot_option(slotname);
	// An option entry supplies the value even when the user did not specify it; the slot's own
	// default counts only when there is no entry. A null default becomes an empty string, and an
	// empty choice leaves the slot without a card.
	std::string const choice = chosen ? chosen->value() : std::string(slot.default_option() ? slot.default_option() : "");
	bool const is_default = !chosen || !chosen->specified();
	if (choice.empty())
		return;

	const device_slot_interface::slot_option *const option = slot.option(choice.c_str());
	// An option that is not selectable is still accepted as a default, which lets a slot hold a
	// fixed card that users cannot ask for by name.
	if (!option || (!is_default && !option->selectable()))
		throw emu_fatalerror("Unknown slot option '%s' in slot '%s'", choice, slotname);

	// Making the slot current has device_add() resolve the card's name relative to it, so the card
	// becomes a child of the slot. The token lasts to the end of the function and clears the
	// current device on an exception too.
	token const tok(begin_configuration(slotdev));
	device_t &card = device_add(option->name(), option->devtype(), option->clock());
	// Recorded before the option's additions run, so the slot already knows its card by then.
	slot.m_card_device = &card;
	if (option->default_bios())
		card.set_default_bios_tag(option->default_bios());
	if (option->machine_config())
	{
		// the additions configure the card, relative to it
		m_current_device = &card;
		option->machine_config()(&card);
		// The slot is current again for the rest of the function, until the token clears it.
		m_current_device = &slotdev;
	}
	if (option->input_device_defaults())
		card.set_input_defaults(option->input_device_defaults());
}


//**************************************************************************
//  SCHEDULING AND LAYOUTS
//**************************************************************************

attotime machine_config::maximum_quantum(const attotime &default_quantum) const
{
	// With no bounds set, the default comes back unchanged; a bound larger than the default has no
	// effect.
	attotime result = default_quantum;
	for (const auto &bound : m_maximum_quantums)
		result = std::min(result, bound.second);
	return result;
}

void machine_config::set_maximum_quantum(const attotime &quantum)
{
	if (!m_current_device)
		throw emu_fatalerror("Maximum quantum can only be set during configuration\n");
	// A second call by the same device overwrites its first bound. The map's key is the tag
	// pointer itself, not a copy of the text, so the entry has to go before the device does;
	// remove_references() sees to that.
	m_maximum_quantums.insert_or_assign(m_current_device->tag(), quantum);
}

void machine_config::set_default_layout(const internal_layout &layout)
{
	if (!m_current_device)
		throw emu_fatalerror("Default layout can only be set during configuration\n");
	m_default_layouts.insert_or_assign(m_current_device->tag(), &layout);
}

void machine_config::set_perfect_quantum(device_t &device, std::string tag)
{
	if (!m_current_device)
		throw emu_fatalerror("Perfect quantum device can only be set during configuration (set to %s relative to %s)\n", tag, device.tag());
	if (m_current_device != m_root_device.get())
		throw emu_fatalerror("Perfect quantum device can only be set by the root device (set to %s relative to %s while configuring %s device %s)\n",
				tag, device.tag(), m_current_device->shortname(), m_current_device->tag());
	// The tag is stored unresolved, so the target may be added later in the configuration. A later
	// call replaces the earlier one.
	m_perfect_quantum_device = std::make_pair(&device, std::move(tag));
}

device_execute_interface *machine_config::perfect_quantum_device() const
{
	device_t *const base = m_perfect_quantum_device.first;
	if (!base)
		return nullptr;
	const std::string &tag = m_perfect_quantum_device.second;
	// The lookup happens on each call, against the tree as it stands then. A null result above
	// means that no perfect quantum was asked for, while a target that is missing or cannot
	// execute is an error.
	device_t *const found = base->subdevice(tag.c_str());
	if (!found)
		throw emu_fatalerror("Device %s relative to %s specified for perfect interleave is not present!\n", tag, base->tag());
	device_execute_interface *const exec = found->interfaces().execute();
	if (!exec)
		throw emu_fatalerror("Device %s (%s) specified for perfect interleave does not implement device_execute_interface!\n", found->tag(), found->shortname());
	return exec;
}


//**************************************************************************
//  ADDING, REPLACING AND REMOVING DEVICES
//**************************************************************************

u32 machine_config::checked_clock(const char *tag, const XTAL &clock)
{
	// the message's text is made only for a crystal that fails
	if (!XTAL::validate(clock.base()))
		XTAL::fail(clock.base(), std::string("Instantiating device ") + (tag ? tag : ""));
	return clock.value();
}

device_t &machine_config::device_add(const char *tag, device_type type, u32 clock)
{
	auto const [basetag, owner] = resolve_owner(tag);
	// A null owner means that the root is being added, and there are no siblings to clash with.
	// The check comes before the device is created, so a duplicate tag leaves the tree untouched.
	if (owner && owner->subdevices().find(basetag))
		throw emu_fatalerror("Can't add device '%s': the tag is already in use\n", owner->subtag(basetag));
	return add_device(type.create(*this, basetag, owner, clock), owner);
}

device_t &machine_config::device_add(const char *tag, device_type type, const XTAL &clock)
{
	return device_add(tag, type, checked_clock(tag, clock));
}

device_t &machine_config::device_replace(const char *tag, device_type type, u32 clock)
{
	// The old device is still in the tree while the new one is constructed; replace_device() makes
	// the exchange.
	auto const [basetag, owner, existing] = prepare_replace(tag);
	return replace_device(type.create(*this, basetag, owner, clock), *owner, existing);
}

device_t &machine_config::device_replace(const char *tag, device_type type, const XTAL &clock)
{
	return device_replace(tag, type, checked_clock(tag, clock));
}

void machine_config::complete_subtree(device_t &device)
{
	for (device_t &each : device_iterator(device))
	{
		if (!each.configured())
			each.config_complete();
	}
}

bool machine_config::device_remove(const char *tag)
{
	// Outside configuration the tag is relative to the root, as in resolve_owner().
	device_t &base = m_current_device ? *m_current_device : *m_root_device;
	device_t *const device = base.subdevice(tag);
	if (!device)
	{
		osd_printf_warning("Warning: attempting to remove non-existent device '%s'\n", tag ? tag : "");
		return false;
	}
	device_t *const owner = device->owner();
	if (!owner)
		throw emu_fatalerror("Can't remove the root device '%s'\n", tag ? tag : "");

	// This must come before the detach: it can refuse by throwing, and the tree is then still
	// whole. It also drops the map entries whose keys point at the tags of the devices about to be
	// destroyed.
	remove_references(*device);
	owner->m_subdevices.detach(*device).reset();
	return true;
}

// The base is the current device (the root outside configuration), or the
// root for an absolute tag; "^" means nothing here. The final component is
// returned as it is.
std::pair<const char *, device_t *> machine_config::resolve_owner(const char *tag) const
{
	if (!tag)
		throw emu_fatalerror("A device needs a tag\n");

	const char *rest = tag;
	device_t *owner = m_current_device ? m_current_device : m_root_device.get();
	if (*rest == ':')
	{
		owner = m_root_device.get();
		++rest;
	}

	// Each turn consumes one component and steps down one device. From ":bus:slot1:card" the
	// leading colon selects the root, "bus" and "slot1" are looked up in turn, and "card" is
	// returned with slot1 as owner, whether or not such a device exists.
	for (const char *colon = std::strchr(rest, ':'); colon; colon = std::strchr(rest, ':'))
	{
		std::string_view const component(rest, std::size_t(colon - rest));
		device_t *const next = owner ? owner->subdevices().find(component) : nullptr;
		if (!next)
			throw emu_fatalerror("Could not find %s when looking up path for device %s\n", std::string(component), tag);
		owner = next;
		rest = colon + 1;
	}

	if (!*rest)
		throw emu_fatalerror("Device tag '%s' ends without a name\n", tag);
	// The name points into the caller's tag, so it is valid only as long as that string.
	return std::make_pair(rest, owner);
}

std::tuple<const char *, device_t *, device_t *> machine_config::prepare_replace(const char *tag)
{
	auto const [basetag, owner] = resolve_owner(tag);
	if (!owner)
		throw emu_fatalerror("Can't replace device '%s': the root device is not built yet\n", tag);

	device_t *const existing = owner->subdevices().find(basetag);
	if (existing)
		remove_references(*existing);
	else
		osd_printf_warning("Warning: attempting to replace non-existent device '%s'\n", tag);
	return std::make_tuple(basetag, owner, existing);
}

device_t &machine_config::add_device(std::unique_ptr<device_t> &&device, device_t *owner)
{
	// the device's own configuration runs with it as current device; the
	// device configuring it gets its place back afterwards
	device_t *const saved = m_current_device;
	m_current_device = nullptr;
	try
	{
		// The configuration function runs after the device is linked in, so the tags it adds can
		// be resolved through the tree.
		device_t *added;
		if (owner)
		{
			added = &owner->m_subdevices.append(std::move(device));
		}
		else
		{
			m_root_device = std::move(device);
			added = m_root_device.get();
		}
		added->add_machine_configuration(*this);
		m_current_device = saved;
		return *added;
	}
	catch (...)
	{
		m_current_device = saved;
		throw;
	}
}

device_t &machine_config::replace_device(std::unique_ptr<device_t> &&device, device_t &owner, device_t *existing)
{
	device_t *const saved = m_current_device;
	m_current_device = nullptr;
	try
	{
		device_t *added;
		auto &list = owner.m_subdevices;
		if (existing && (existing->owner() == &owner))
		{
			// take the old device's place: unhook it and the devices after
			// it, then hook the new one and the followers back on
			std::vector<std::unique_ptr<device_t> > followers;
			// Room for the whole list is taken first, so collecting the followers needs no
			// allocation while devices are unhooked.
			followers.reserve(std::size_t(list.count()));
			std::unique_ptr<device_t> old;
			for (device_t *current = existing; current; )
			{
				// Read before the detach, which takes the device out of the list it is linked in.
				device_t *const next = current->next();
				std::unique_ptr<device_t> detached = list.detach(*current);
				if (current == existing)
					old = std::move(detached);
				else
					followers.push_back(std::move(detached));
				current = next;
			}
			// The list is only appended to, so order comes from the sequence: replacing B in A B C
			// D leaves A, then X, C and D are added, giving A X C D.
			added = &list.append(std::move(device));
			for (std::unique_ptr<device_t> &follower : followers)
				list.append(std::move(follower));
			// The old device and its subtree are destroyed before the new device's configuration
			// runs.
			old.reset();
		}
		else
		{
			added = &list.append(std::move(device));
		}
		added->add_machine_configuration(*this);
		m_current_device = saved;
		return *added;
	}
	catch (...)
	{
		m_current_device = saved;
		throw;
	}
}

// Called before a device is removed or replaced. Both checks that can throw come before anything
// is changed. Of the perfect quantum only the base is checked, not the device its tag names; a
// target removed this way is reported by perfect_quantum_device().
void machine_config::remove_references(device_t &device)
{
	// the perfect quantum's base goes with the device when it lies in its subtree
	for (device_t *base = m_perfect_quantum_device.first; base; base = base->owner())
	{
		if (base == &device)
			throw emu_fatalerror("Removing %s device %s would make the perfect quantum device target invalid\n", device.shortname(), device.tag());
	}

	// so does the device whose configuration is running
	for (device_t *current = m_current_device; current; current = current->owner())
	{
		if (current == &device)
			throw emu_fatalerror("Can't remove %s device %s while it is being configured\n", device.shortname(), device.tag());
	}

	// the entries of the device and of its subdevices
	std::string_view const tag(device.tag());
	auto const erase_subtree = [&tag] (auto &map)
	{
		// Keys that begin with the tag lie next to each other in strcmp order, starting at the
		// lower bound, so the first key without that prefix ends the search.
		for (auto it = map.lower_bound(tag.data()); it != map.end(); )
		{
			std::string_view const key(it->first);
			if (!key.starts_with(tag))
				break;
			// A shared prefix is not enough: for ":cpu", the keys ":cpu" and ":cpu:rom" go but
			// ":cpu2" stays. It sorts between those two, so it is stepped over rather than ending
			// the loop.
			if ((key.size() == tag.size()) || (key[tag.size()] == ':'))
				it = map.erase(it);
			else
				++it;
		}
	};
	erase_subtree(m_default_layouts);
	erase_subtree(m_maximum_quantums);

	// any device may have cached a lookup that lands on the device
	for (device_t &cached : device_iterator(*m_root_device))
		cached.m_tag_cache.clear();
}
