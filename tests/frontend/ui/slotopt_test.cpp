// The slot devices menu over uitestdev: the rows of fixed, bare and
// internal slots, the card cycle of a slot taking "b" and "a", a nested slot
// coming with its card, a nested choice coming back with its card, the card
// name below the menu, and "Reset" starting the machine with the new card.
#include "menu_steps.h"

#include "ui/devopt.h"
#include "ui/slotopt.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui_test::menu_step;
using ui_test::row_index;
using ui_test::run_menu_steps;
using ui_test::ui_run;

// each row as "text=subtext", and "!" before a disabled one
std::vector<std::string> described_rows(const ui::menu &m)
{
	std::vector<std::string> rows;
	for (const ui::menu_item &item : m.items())
	{
		if (item.type == ui::menu_item_type::SEPARATOR)
			rows.push_back("---");
		else
			rows.push_back(((item.flags & ui::menu::FLAG_DISABLED) ? "!" : "") + item.text + "=" + item.subtext);
	}
	return rows;
}

// whether a line of the drawn text reads exactly this
bool drawn(ui::menu &top, const std::string &line)
{
	const std::vector<std::string> rows = ui_test::text_rows(top.container(), *top.ui().get_font());
	return std::find(rows.begin(), rows.end(), line) != rows.end();
}

class SlotDevicesMenu : public ::testing::Test
{
protected:
	menu_step press(const char *row, ioport_type key)
	{
		return [this, row, key] (ui::menu &top) {
			const int index = row_index(top, row);
			ASSERT_GE(index, 0) << row;
			top.set_selected_index(index);
			m_run.tap(key);
		};
	}
	menu_step look()
	{
		return [this] (ui::menu &top) { m_seen.push_back(described_rows(top)); };
	}

	ui_run m_run { "uitestdev" };
	std::vector<std::vector<std::string> > m_seen;
};

TEST_F(SlotDevicesMenu, cards_b_and_a_cycle_through_the_empty_slot_with_the_nested_slot_following)
{
	std::vector<bool> names_drawn;
	EXPECT_TRUE(run_menu_steps<ui::menu_slot_devices>(m_run, {
		look(),
		press("slot", IPT_UI_RIGHT), look(),
		[&] (ui::menu &top) { names_drawn.push_back(drawn(top, "UI Test Card B")); },
		press("slot", IPT_UI_RIGHT), look(),
		[&] (ui::menu &top) { names_drawn.push_back(drawn(top, "[empty slot]")); },
		press("slot", IPT_UI_RIGHT), look(),
		[&] (ui::menu &top) { names_drawn.push_back(drawn(top, "UI Test Card A")); },
		// left from the empty slot is the last card in byte order
		press("slot", IPT_UI_RIGHT), press("slot", IPT_UI_RIGHT), press("slot", IPT_UI_LEFT), look(),
		[&] (ui::menu &top) {
			m_seen.push_back({ top.machine().options().slot_option("slot").value() });
			// nothing changes in the running machine before a reset
			m_seen.push_back({ top.machine().root_device().subdevice("slot:a") ? "a plugged" : "a gone" });
		},
	}));
	const std::vector<std::string> fixed = { "!fixed=b [internal]", "!bare=------", "!internal=b [internal]", "---", "Reset=", "Return to Previous Menu=" };
	auto with = [&] (std::vector<std::string> slots) {
		slots.insert(slots.end(), fixed.begin(), fixed.end());
		return slots;
	};
	const std::vector<std::vector<std::string> > expected = {
		with({ "slot=a", "slot:a:sub=y" }),
		with({ "slot=b" }),
		with({ "slot=------" }),
		with({ "slot=a", "slot:a:sub=y" }),
		with({ "slot=b" }),
		{ "b" },
		{ "a plugged" },
	};
	EXPECT_EQ(expected, m_seen);
	EXPECT_EQ((std::vector<bool>{ true, true, true }), names_drawn);
}

TEST_F(SlotDevicesMenu, a_nested_choice_comes_back_with_its_card)
{
	EXPECT_TRUE(run_menu_steps<ui::menu_slot_devices>(m_run, {
		press("slot:a:sub", IPT_UI_LEFT), look(),
		press("slot", IPT_UI_RIGHT), look(),
		press("slot", IPT_UI_LEFT), look(),
	}));
	ASSERT_EQ(3U, m_seen.size());
	EXPECT_EQ("slot:a:sub=x", m_seen[0][1]);
	EXPECT_EQ("slot=b", m_seen[1][0]);
	EXPECT_EQ("!fixed=b [internal]", m_seen[1][1]);
	EXPECT_EQ("slot=a", m_seen[2][0]);
	EXPECT_EQ("slot:a:sub=x", m_seen[2][1]);
}

TEST_F(SlotDevicesMenu, reset_starts_the_machine_with_the_chosen_card_and_select_on_a_slot_changes_nothing)
{
	std::vector<std::string> after;
	bool reset_pending = true;
	std::string card_view;
	EXPECT_TRUE(run_menu_steps<ui::menu_slot_devices>(m_run, {
		press("slot", IPT_UI_RIGHT),
		press("slot", IPT_UI_SELECT),
		// select opens what the chosen card brings, not yet in the running system
		[&] (ui::menu &top) {
			if (dynamic_cast<ui::menu_device_config *>(&top) && !top.items().empty())
				card_view = top.items()[0].text;
			m_run.tap(IPT_UI_CANCEL);
		},
		[&] (ui::menu &top) {
			reset_pending = top.machine().hard_reset_pending();
			m_seen.push_back(described_rows(top));
		},
		press("Reset", IPT_UI_SELECT),
		// the steps go on over the new machine, with the menu opened again
		[&] (ui::menu &top) {
			device_t &root = top.machine().root_device();
			after = { root.subdevice("slot:b") ? "b plugged" : "b missing", root.subdevice("slot:a") ? "a plugged" : "a gone" };
		},
	}, 800));
	EXPECT_FALSE(reset_pending);
	ASSERT_EQ(1U, m_seen.size());
	EXPECT_EQ("slot=b", m_seen[0][0]);
	EXPECT_EQ(0U, card_view.rfind("[This option is NOT currently mounted in the running system]\n\nOption: b\n", 0)) << card_view;
	EXPECT_EQ((std::vector<std::string>{ "b plugged", "a gone" }), after);
}

} // anonymous namespace
