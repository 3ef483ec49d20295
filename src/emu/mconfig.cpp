// Building a system's device tree.
#include "mconfig.h"

#include "dislot.h"
#include "emuopts.h"
#include "gamedrv.h"

// Builds the device tree in three steps: the root's configuration adds the machine's devices, the
// slot walk plugs cards below their slots, and only then is each device, cards included, told that
// its configuration is complete. Tags are resolved against m_current_device, or against the root
// while that is null, so code that moves it puts the old value back on return and on an exception.
machine_config::machine_config(const game_driver &gamedrv, emu_options &options)
	: m_gamedrv(gamedrv)
	, m_options(options)
{
	m_root_device = gamedrv.type.create(*this, "root", nullptr, 0);
	m_root_device->add_machine_configuration(*this);
	add_slot_cards();
	for (device_t &device : device_iterator(*m_root_device))
		device.config_complete();
}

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
	device_t &slotdev = slot.device();
	// Full tags start with a colon, which the option names lack: ":bus:slot1" is looked up as
	// "bus:slot1".
	std::string const slotname(slotdev.tag() + 1);
	const std::string *const chosen = m_options.slot_option(slotname);
	// A choice that is present but empty beats the default, so the slot stays empty.
	const char *const name = chosen ? chosen->c_str() : slot.default_option();
	if (!name || !*name)
		return;

	// the user may not name a card the machine plugs in itself
	const device_slot_interface::slot_option *const option = slot.option(name);
	if (!option || (chosen && !option->selectable()))
		throw emu_fatalerror("Unknown slot option '%s' in slot '%s'", name, slotname);

	device_t *const previous = m_current_device;
	try
	{
		m_current_device = &slotdev;
		device_t &card = device_add(option->name(), option->devtype(), option->clock());
		slot.m_card_device = &card;
		if (option->default_bios())
			card.set_default_bios_tag(option->default_bios());
		if (option->machine_config())
		{
			// device_add has made the slot current again; tags in the option's own configuration
			// must resolve below the card instead.
			m_current_device = &card;
			option->machine_config()(&card);
		}
		if (option->input_device_defaults())
			card.set_input_defaults(option->input_device_defaults());
	}
	catch (...)
	{
		m_current_device = previous;
		throw;
	}
	m_current_device = previous;
}

machine_config::~machine_config() = default;

device_t &machine_config::device_add(const char *tag, device_type type, u32 clock)
{
	device_t &base = m_current_device ? *m_current_device : *m_root_device;
	std::string const full = base.subtag(tag ? tag : "");
	// ":a:b" splits at 2 into owner ":a" and tag "b"; ":a" splits at 0, where one character is
	// kept so that the owner is the root ":".
	std::string::size_type const split = full.rfind(':');
	std::string const ownertag = full.substr(0, (split == 0) ? 1 : split);
	std::string const basetag = full.substr(split + 1);
	device_t *const owner = m_root_device->subdevice(ownertag.c_str());
	if (basetag.empty() || !owner)
		throw emu_fatalerror("Can't add device '%s': no owner '%s' in the configuration\n", full, ownertag);
	if (owner->subdevices().find(basetag))
		throw emu_fatalerror("Can't add device '%s': the tag is already in use\n", full);

	// a device added from another's configuration hands the current device back
	device_t *const previous = m_current_device;
	device_t &device = owner->add_subdevice(type, basetag, clock);
	try
	{
		device.add_machine_configuration(*this);
	}
	catch (...)
	{
		m_current_device = previous;
		throw;
	}
	m_current_device = previous;
	return device;
}

bool machine_config::device_remove(const char *tag)
{
	device_t &base = m_current_device ? *m_current_device : *m_root_device;
	device_t *const device = base.subdevice(tag);
	if (!device || !device->owner())
		return false;
	// The owner is taken while the device still exists, and cached lookups are dropped before the
	// reset destroys it, or they could keep pointing into the removed subtree.
	device_t &owner = *device->owner();
	owner.clear_owner_tag_caches();
	base.clear_owner_tag_caches();
	owner.m_subdevices.detach(*device).reset();
	return true;
}
