// The Z80 interrupt daisy chain.
#include "cpu/z80/z80daisy.h"

#include "emucore.h"
#include "osdcore.h"

device_z80daisy_interface::device_z80daisy_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "z80daisy")
	, m_next_in_chain(nullptr)
	, m_last_opcode(0)
{
	(void)mconfig;
}

// The destructor is defaulted here and does not unlink the device, so a chain keeps plain pointers
// to its members and does not own them.
device_z80daisy_interface::~device_z80daisy_interface() = default;

void device_z80daisy_interface::interface_post_start()
{
	// Saved because a state may be taken between a prefix byte and the byte that completes it.
	device().save_item(m_last_opcode, "m_last_opcode");
}

void device_z80daisy_interface::interface_post_reset()
{
	m_last_opcode = 0;
}

// A two-byte state machine: m_last_opcode holds the previous byte while it may still be a prefix,
// and 0 after a pair is complete. Feeding 0xed then 0x4d calls z80daisy_on_reti(), while 0xcb then
// 0x4d does not, since that 0x4d belongs to a CB instruction.
void device_z80daisy_interface::z80daisy_decode(u8 opcode)
{
	switch (m_last_opcode)
	{
	case 0xed:
		if (opcode == 0x4d)
			z80daisy_on_reti();
		m_last_opcode = 0;
		break;

	case 0xcb:
	case 0xdd:
	case 0xfd:
		// the second byte of a prefixed instruction
		m_last_opcode = 0;
		break;

	// Ordinary opcodes are stored too; they match no case above, so the next byte is again judged
	// as a first byte.
	default:
		m_last_opcode = opcode;
		break;
	}
}


z80_daisy_chain_interface::z80_daisy_chain_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "z80daisychain")
	, m_config_list(nullptr)
	, m_first(nullptr)
{
	(void)mconfig;
}

z80_daisy_chain_interface::~z80_daisy_chain_interface() = default;

void z80_daisy_chain_interface::interface_post_start()
{
	// Without a list m_first stays null, and the walks below then find no device.
	if (m_config_list)
		daisy_init(m_config_list);
}

// resetting the processor resets every peripheral of its chain, in chain order
void z80_daisy_chain_interface::interface_post_reset()
{
	for (device_z80daisy_interface *intf = m_first; intf; intf = intf->m_next_in_chain)
		reset_device(intf->device());
}

// Resolves a tag from the CPU's owner, so a list can name the CPU's siblings. A leading '^' is
// dropped because the search already starts one level up: "^ctc" looks up "ctc" in the owner. With
// no owner, a tag must start with ':'.
device_t *z80_daisy_chain_interface::owner_relative(const char *tag) const
{
	device_t *const owner = device().owner();
	if (!owner)
		return (tag[0] == ':') ? device().subdevice(tag) : nullptr;
	return owner->subdevice((tag[0] == '^') ? (tag + 1) : tag);
}

void z80_daisy_chain_interface::daisy_init(const z80_daisy_config *daisy)
{
	// tailptr addresses the link to fill next, so list order becomes chain order and the first
	// entry has the highest priority.
	device_z80daisy_interface **tailptr = &m_first;
	for ( ; daisy->devname; daisy++)
	{
		// A child of the CPU wins over a sibling with the same tag.
		device_t *target = device().subdevice(daisy->devname);
		if (!target)
			target = owner_relative(daisy->devname);
		if (!target)
			throw emu_fatalerror("Unable to locate device '%s'\n", daisy->devname);

		device_z80daisy_interface *intf;
		if (!target->interface(intf))
			throw emu_fatalerror("Device '%s' does not implement the z80daisy interface!\n", daisy->devname);

		// a device listed twice moves to the later place
		for (device_z80daisy_interface **link = tailptr; *link; link = &(*link)->m_next_in_chain)
		{
			if (*link == intf)
			{
				*link = intf->m_next_in_chain;
				break;
			}
		}
		intf->m_next_in_chain = *tailptr;
		*tailptr = intf;
		tailptr = &intf->m_next_in_chain;
	}

	osd_printf_verbose("Daisy chain = %s\n", daisy_show_chain());
}

// The nearest device with either bit set decides. Requesting is tested first, so a device with
// both bits set still yields 1, while one that is merely blocking hides requests further down.
int z80_daisy_chain_interface::daisy_update_irq_state()
{
	for (device_z80daisy_interface *intf = m_first; intf; intf = intf->m_next_in_chain)
	{
		int const state = intf->z80daisy_status();
		if (state & device_z80daisy_interface::daisy_requesting)
			return 1;
		if (state & device_z80daisy_interface::daisy_blocking)
			return 0;
	}
	return 0;
}

// Returns the first requester, or null when there is none. Blocking devices are stepped over here,
// unlike in daisy_update_irq_state().
device_z80daisy_interface *z80_daisy_chain_interface::daisy_get_irq_device()
{
	for (device_z80daisy_interface *intf = m_first; intf; intf = intf->m_next_in_chain)
	{
		if (intf->z80daisy_status() & device_z80daisy_interface::daisy_requesting)
			return intf;
	}
	return nullptr;
}

// Delivers the end of an interrupt to the first blocking device alone, so nested services finish
// from the highest priority down.
void z80_daisy_chain_interface::daisy_call_reti_device()
{
	for (device_z80daisy_interface *intf = m_first; intf; intf = intf->m_next_in_chain)
	{
		if (intf->z80daisy_status() & device_z80daisy_interface::daisy_blocking)
		{
			// The two RETI bytes go through the decoder, which calls z80daisy_on_reti() and leaves
			// m_last_opcode at 0 when it started from 0.
			intf->z80daisy_decode(0xed);
			intf->z80daisy_decode(0x4d);
			return;
		}
	}
}

std::string z80_daisy_chain_interface::daisy_show_chain() const
{
	std::string result;
	for (const device_z80daisy_interface *intf = m_first; intf; intf = intf->m_next_in_chain)
	{
		if (!result.empty())
			result.append(" -> ");
		result.append(intf->device().tag());
	}
	return result;
}
