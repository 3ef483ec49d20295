// The card information view over the slot "slot" of uitestdev (the mounted
// card "a" with its BIOS sets and nested slot, the card "b" it does not hold
// with nothing to list) and of uitestcards (a card with processors, screens,
// sound, a switch, inputs and a slot), the running configuration left as it
// was.
#include "menu_steps.h"

#include "ui/devopt.h"
#include "language.h"

#include "device/dislot.h"
#include "device/mconfig.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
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

// what the card "full" of uitestcards brings, between its header and its
// slot: U+00D7 between count and name, U+00A0 before each unit
const std::string full_card_items =
	"* CPU:\n  2\u00d7Toy CPU 8\u00a0MHz\n  Toy CPU 33.8688\u00a0MHz\n"
	"* Video:\n  Screen ':full:lcd': 320 \u00d7 240 (H) 60\u00a0Hz\n  Screen ':full:side': 320 \u00d7 240 (V) 60\u00a0Hz\n"
	"* Sound:\n  OKI MSM6295 ADPCM 32.768\u00a0kHz\n"
	"* DIP switch settings:\n  Odd\n"
	"* Input device(s):\n  User inputs    [2 inputs]\n";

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

TEST(DeviceConfigMenu, cards_show_their_header_and_what_they_bring)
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
		{ "uitestcards", "full",
			"[This option is NOT currently mounted in the running system]\n\nOption: full\nDevice: UI Full Card\n\n"
			"If you select this option, the following items will be enabled:\n" + full_card_items +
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

// One msgid and msgstr pair of a .po file, newlines and quotes escaped.
std::string po_entry(const std::string &id, const std::string &text)
{
	const auto quoted = [] (const std::string &raw) {
		std::string out = "\"";
		for (const char ch : raw)
		{
			if (ch == '\n')
				out += "\\n";
			else if (ch == '"')
				out += "\\\"";
			else
				out += ch;
		}
		return out + "\"";
	};
	return "msgid " + quoted(id) + "\nmsgstr " + quoted(text) + "\n\n";
}

// With a catalogue loaded, the texts come from its formats, parsed as they
// are: those translated to themselves give the untranslated view's text, a
// reordered one puts its arguments where it says.
TEST(DeviceConfigMenu, a_catalogue_gives_the_formats)
{
	const char *const unmounted = "[This option is NOT currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\n"
			"If you select this option, the following items will be enabled:\n";
	const std::vector<std::pair<std::string, std::string>> catalogue_texts = {
		{ unmounted, "[This option is NOT currently mounted in the running system]\n\nDevice: %2$s\nOption: %1$s\n\n"
			"If you select this option, the following items will be enabled:\n" },
		{ "  %1$s    [default: %2$s]\n", "  %1$s    [Vorgabe: %2$s]\n" },
		{ "* CPU:\n", "* CPU:\n" }, { "* Video:\n", "* Video:\n" }, { "* Sound:\n", "* Sound:\n" },
		{ "  Screen '%1$s': %2$d \u00d7 %3$d (H) %4$s\u00a0Hz\n", "  Screen '%1$s': %2$d \u00d7 %3$d (H) %4$s\u00a0Hz\n" },
		{ "  Screen '%1$s': %2$d \u00d7 %3$d (V) %4$s\u00a0Hz\n", "  Screen '%1$s': %2$d \u00d7 %3$d (V) %4$s\u00a0Hz\n" },
		{ "* DIP switch settings:\n", "* DIP switch settings:\n" }, { "  %1$s\n", "  %1$s\n" },
		{ "* Input device(s):\n", "* Input device(s):\n" }, { "  User inputs    [%1$d inputs]\n", "  User inputs    [%1$d inputs]\n" },
		{ "* Slot Options:\n", "* Slot Options:\n" }, { "MHz", "MHz" }, { "kHz", "kHz" } };
	std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
	for (const auto &[id, text] : catalogue_texts)
		po += po_entry(id, text);
	vexo_test::temp_dir folder("uidevoptmo");
	folder.write("de.po", po);
	ASSERT_EQ(0, std::system(("msgfmt -o " + folder / "de.mo" + " " + folder / "de.po").c_str()));
	const std::string catalogue = vexo_test::run_command("cat " + vexo_test::quote(folder / "de.mo"));
	// the tests after this one see no catalogue, whatever fails here
	struct catalogue_unloader
	{
		~catalogue_unloader()
		{
			osd_output_capture quiet;
			lang_detail::load_catalogue(nullptr, 0, "none");
		}
	} unloader;
	lang_detail::load_catalogue(catalogue.data(), catalogue.size(), "de");
	ASSERT_STRNE(unmounted, lang_translate(unmounted));

	const card_view view = view_card("uitestcards", "full");
	ASSERT_EQ(2U, view.rows.size());
	EXPECT_EQ("[This option is NOT currently mounted in the running system]\n\nDevice: UI Full Card\nOption: full\n\n"
			"If you select this option, the following items will be enabled:\n" + full_card_items +
			"* Slot Options:\n  :full:sub    [Vorgabe: ----]\n", view.rows[0].text);
}

} // anonymous namespace
