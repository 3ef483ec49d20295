/*
 * Shows and changes settings of the live machine. Each adjustable menu reads the current value in
 * populate, and its handle steps that value on left or right, writes it to the machine's object
 * and asks for a reset so the row is rebuilt. Network and BIOS rows carry a pointer to their
 * interface or device as the reference, which handle casts back. The BIOS menu also writes the
 * options, and the bookkeeping menu only reads, rebuilding its text when emulated time moves.
 */
#include "ui/machinfo.h"

#include "ui/menurows.h"
#include "ui/ui.h"

#include "language.h"
#include "vexoopts.h"

#include "device/dinetwork.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/natkeyboard.h"
#include "machine/bookkeeping.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/osdnet.h"
#include "media/romentry.h"

#include "strformat.h"

#include <string>

namespace ui {

namespace {

// the system-BIOS entries of a ROM definition, and the description of the
// one numbered bios (the last of that number wins), or null
int bios_count(const tiny_rom_entry *rom)
{
	// The walk has no null test, so callers check has_rom_definition first or use a device that
	// already passed it.
	int count = 0;
	for (const tiny_rom_entry *entry = rom; entry->type() != ROMENTRYTYPE_END; ++entry)
		if (entry->type() == ROMENTRYTYPE_SYSTEM_BIOS)
			++count;
	return count;
}

const char *bios_description(const tiny_rom_entry *rom, u8 bios)
{
	const char *found = nullptr;
	for (const tiny_rom_entry *entry = rom; entry->type() != ROMENTRYTYPE_END; ++entry)
		if ((entry->type() == ROMENTRYTYPE_SYSTEM_BIOS) && (rom_entry_bios(entry->flags) == bios))
			found = entry->hashdata;
	return found;
}

bool has_rom_definition(const device_t &device)
{
	const tiny_rom_entry *const rom = device.rom_region();
	return rom && (rom->type() != ROMENTRYTYPE_END);
}

} // anonymous namespace


menu_keyboard_mode::menu_keyboard_mode(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_keyboard_mode::populate(float &, float &)
{
	const bool natural = machine().ioport().natkeyboard().in_use();
	item_append(TR("Keyboard Mode:"), natural ? TR("Natural") : TR("Emulated"), natural ? FLAG_LEFT_ARROW : FLAG_RIGHT_ARROW, nullptr);
}

void menu_keyboard_mode::handle()
{
	natural_keyboard &natkeyboard = machine().ioport().natkeyboard();
	const bool natural = natkeyboard.in_use();
	const event *const ev = process(0);
	if (ev && ((ev->iptkey == IPT_UI_LEFT) || (ev->iptkey == IPT_UI_RIGHT)))
	{
		natkeyboard.set_in_use(!natural);
		reset(reset_options::REMEMBER_REF);
	}
}


menu_network_devices::menu_network_devices(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_network_devices::populate(float &, float &)
{
	for (device_network_interface &network : device_interface_iterator<device_network_interface>(machine().root_device()))
	{
		const int current = network.get_interface();
		std::string adapter = "------";
		for (const auto &entry : get_netdev_list())
			if (entry->id == current)
			{
				adapter = entry->description;
				break;
			}
		item_append(network.device().tag(), std::move(adapter), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, &network);
	}
}

void menu_network_devices::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || ((ev->iptkey != IPT_UI_LEFT) && (ev->iptkey != IPT_UI_RIGHT)))
		return;
	device_network_interface &network = *static_cast<device_network_interface *>(ev->itemref);
	// Stepping left goes from 0 to -1 and from -1 round to the last adapter: with 3 adapters, -1
	// gives -2, which becomes 2.
	int index = network.get_interface() + ((ev->iptkey == IPT_UI_LEFT) ? -1 : 1);
	if (index == -2)
		index = netdev_count() - 1;
	network.set_interface(index);
	reset(reset_options::REMEMBER_REF);
}


menu_bookkeeping::menu_bookkeeping(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
	, m_prevtime(attotime::zero)
{
}

void menu_bookkeeping::populate(float &, float &)
{
	// Taken from the time handle last stored, so the text matches the second it compares against:
	// 125 reads 2:05 and 3725 reads 1:02:05.
	const seconds_t s = m_prevtime.seconds();
	const bookkeeping_manager &bookkeeping = machine().bookkeeping();
	std::string text;
	if (s < 3600)
		text = util::string_format(TR("Uptime: %1$d:%2$02d\n\n"), int(s / 60), int(s % 60));
	else
		text = util::string_format(TR("Uptime: %1$d:%2$02d:%3$02d\n\n"), int(s / 3600), int((s / 60) % 60), int(s % 60));

	const int tickets = bookkeeping.get_dispensed_tickets();
	if (tickets > 0)
		text += util::string_format(TR("Tickets dispensed: %1$d\n\n"), tickets);

	for (int counter = 0; counter < bookkeeping_manager::COIN_COUNTERS; ++counter)
	{
		const int count = bookkeeping.coin_counter_get_count(counter);
		const std::string locked = bookkeeping.coin_lockout_get_state(counter) ? std::string(TR(" (locked)")) : std::string();
		// Counter 0 with 5 coins, locked out, reads Coin A: 5 (locked); a count of 0 reads NA.
		text += util::string_format(count ? TR("Coin %1$c: %2$d%3$s\n") : TR("Coin %1$c: NA%3$s\n"), char('A' + counter), count, locked);
	}
	item_append(std::move(text), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_bookkeeping::handle()
{
	const attotime now = machine().time();
	// Tested for a difference, not an increase, so the text also follows time that moves back.
	if (now.seconds() != m_prevtime.seconds())
	{
		m_prevtime = now;
		repopulate(reset_options::SELECT_FIRST);
	}
	process(0);
}


menu_bios_selection::menu_bios_selection(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_bios_selection::populate(float &, float &)
{
	for (device_t &device : device_iterator(machine().root_device()))
	{
		if (!has_rom_definition(device))
			continue;
		const tiny_rom_entry *const rom = device.rom_region();
		// Null when no entry has the device's number; the row then says default.
		const char *const description = bios_description(rom, device.system_bios());
		// without a choice to make the row has nothing to step through
		const u32 flags = bios_count(rom) ? (FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW) : 0;
		item_append(device.owner() ? std::string(device.tag() + 1) : std::string("driver"), description ? description : "default", flags, &device);
	}
	append_reset_row(*this);
}

void menu_bios_selection::handle()
{
	const event *const ev = process(0);
	// The reset row is dealt with before the cast below, which holds only for device rows.
	if (!ev || !ev->itemref || handle_reset_row(machine(), *ev))
		return;
	if ((ev->iptkey != IPT_UI_LEFT) && (ev->iptkey != IPT_UI_RIGHT))
		return;

	device_t &device = *static_cast<device_t *>(ev->itemref);
	const int count = bios_count(device.rom_region());
	// Without entries a left step would end at 0 and store -1 in the option.
	if (!count)
		return;
	const int current = device.system_bios();
	int bios;
	if (ev->iptkey == IPT_UI_LEFT)
	{
		// Numbers run from 1 to count and wrap: with 3 entries, left from 1 gives 0 and so 3, and
		// right from 3 gives 4 and so 1. A number still above the range after the step becomes 1.
		bios = current - 1;
		if (bios <= 0)
			bios = count;
		else if (bios > count)
			bios = 1;
	}
	else
	{
		bios = current + 1;
		if (bios > count)
			bios = 1;
	}
	device.set_system_bios(u8(bios));

	emu_options &options = machine().options();
	// Devices count BIOSes from 1, options from 0, so 2 is stored as 1. The root device uses the
	// system's option; another uses the slot option found by its owner's tag, and if there is none
	// only the device gets the choice.
	if (!device.owner())
		options.set_value(OPTION_BIOS, bios - 1, vexo_options::PRIORITY_CMDLINE);
	else if (::slot_option *const slot = options.find_slot_option(device.owner()->tag() + 1))
		slot->set_bios(std::to_string(bios - 1));
	reset(reset_options::REMEMBER_REF);
}


menu_quit_game::menu_quit_game(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

// No rows, since handle ends the run without processing input.
void menu_quit_game::populate(float &, float &)
{
}

void menu_quit_game::handle()
{
	machine().schedule_exit();
	state()->stack_reset();
}

} // namespace ui
