// The card information view over the slot "slot" of uitestdev (the mounted
// card "a" with its BIOS sets and nested slot, the card "b" it does not hold
// with nothing to list) and of uitestcards (a card with processors, screens,
// sound, a switch, inputs and a slot), the running configuration left as it
// was.
#include "menu_steps.h"

#include "ui/devopt.h"

#include "dislot.h"
#include "mconfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

struct card_view
{
	std::vector<ui::menu_item> rows;
	std::vector<std::string> tags_before, tags_after;
};

std::vector<std::string> config_tags(running_machine &machine)
{
	std::vector<std::string> tags;
	for (device_t &device : device_iterator(machine.config().root_device()))
		tags.push_back(device.tag());
	return tags;
}

// the view of one option of ":slot", pushed over the main menu
card_view view_card(const char *system, const char *option)
{
	ui_run run(system);
	card_view view;
	int due = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			ui_test::assign_menu_keys(run);
			view.tags_before = config_tags(machine);
			device_slot_interface *slot = nullptr;
			machine.root_device().subdevice("slot")->interface(slot);
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_device_config>(run.ui(), machine.render().ui_container(), slot, slot->option(option));
			return;
		}
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if ((due < 0) && top && !top->items().empty())
			due = frame + 2;
		if ((due >= 0) && (frame >= due))
		{
			view.rows = top->items();
			view.tags_after = config_tags(machine);
			machine.schedule_exit();
		}
		if (frame > 400)
			machine.schedule_exit();
	});
	return view;
}

TEST(device_config_menu, cards_show_their_header_and_what_they_bring)
{
	struct card_case { const char *system; const char *option; std::string text; };
	const card_case cases[] = {
		{ "uitestdev", "a",
			"[This option is currently mounted in the running system]\n\nOption: a\nDevice: UI Test Card A\n\n"
			"The selected option enables the following items:\n"
			"* BIOS settings:\n  2 options    [default: ]\n"
			"* Slot Options:\n  :a:sub    [default: y]\n" },
		{ "uitestdev", "b",
			"[This option is NOT currently mounted in the running system]\n\nOption: b\nDevice: UI Test Card B\n\n"
			"If you select this option, the following items will be enabled:\n"
			"[None]\n" },
		// U+00D7 between count and name, U+00A0 before each unit
		{ "uitestcards", "full",
			"[This option is NOT currently mounted in the running system]\n\nOption: full\nDevice: UI Full Card\n\n"
			"If you select this option, the following items will be enabled:\n"
			"* CPU:\n  2\u00d7Toy CPU 8\u00a0MHz\n  Toy CPU 33.8688\u00a0MHz\n"
			"* Video:\n  Screen ':full:lcd': 320 \u00d7 240 (H) 60\u00a0Hz\n  Screen ':full:side': 320 \u00d7 240 (V) 60\u00a0Hz\n"
			"* Sound:\n  OKI MSM6295 ADPCM 32.768\u00a0kHz\n"
			"* DIP switch settings:\n  Odd\n"
			"* Input device(s):\n  User inputs    [2 inputs]\n"
			"* Slot Options:\n  :full:sub    [default: ----]\n" },
	};
	for (const card_case &c : cases)
	{
		const card_view view = view_card(c.system, c.option);
		ASSERT_EQ(2U, view.rows.size()) << c.option;
		EXPECT_EQ(c.text, view.rows[0].text) << c.option;
		EXPECT_EQ(ui::menu::FLAG_MULTILINE, view.rows[0].flags) << c.option;
		EXPECT_EQ("Return to Previous Menu", view.rows[1].text) << c.option;
		// the card is in the running configuration only while the text is made
		EXPECT_FALSE(view.tags_before.empty());
		EXPECT_EQ(view.tags_before, view.tags_after) << c.option;
	}
}

} // anonymous namespace
