// The selector menu over uitest: the initial choice, typing, backspace and
// cancel, the callback's index in the opener's list, the header and footer;
// the ranking compared with a model written from the ranking's description
// (selector_model.py: Python's NFD and case folding, Jaro-Winkler).
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/selector.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace selector_checks {

using ui::menu_selector;
using ui_test::row_texts;
using ui_test::run_steps;
using ui_test::stack_top;
using ui_test::ui_run;

menu_selector &push_selector(ui_run &run, running_machine &machine, std::vector<std::string> entries, int initial, std::vector<int> &chosen)
{
	run.ui().show_menu();
	auto made = std::make_unique<menu_selector>(run.ui(), machine.render().ui_container(), std::move(entries), initial,
			[&chosen] (int index) { chosen.push_back(index); });
	menu_selector &result = *made;
	ui::menu::stack_push(std::move(made));
	return result;
}

void type(running_machine &machine, ui_run &run, char32_t ch) { machine.ui_input().push_char_event(run.host().window(), ch); }

std::string json_string(const std::string &text)
{
	std::string out = "\"";
	for (char c : text)
	{
		if ((c == '"') || (c == '\\'))
			out += '\\';
		out += c;
	}
	return out + "\"";
}

std::string json_list(const std::vector<std::string> &texts)
{
	std::string out = "[";
	for (const std::string &text : texts)
	{
		if (out.size() > 1)
			out += ',';
		out += json_string(text);
	}
	return out + "]";
}

// the model's output for a JSON document, one vector of numbers per line
std::vector<std::vector<long> > model(const std::string &json, const char *mode = "")
{
	const vexo_test::temp_dir folder("selector");
	const std::string input = folder.write("cases.json", json);
	const std::string out = vexo_test::run_command("python3 " + vexo_test::quote(VEXO_UI_TEST_DIR "/selector_model.py") + " " + mode
			+ " < " + vexo_test::quote(input));
	std::vector<std::vector<long> > lines;
	std::istringstream stream(out);
	for (std::string line; std::getline(stream, line); )
	{
		std::istringstream numbers(line);
		lines.emplace_back();
		for (long n; numbers >> n; )
			lines.back().push_back(n);
	}
	return lines;
}

TEST(SelectorMenu, initial_choice_backspace_and_two_cancels)
{
	ui_run run("uitest");
	const std::vector<std::string> entries = { "zero", "one", "two", "three", "four", "five", "six", "seven" };
	menu_selector *sel = nullptr;
	std::vector<int> chosen;
	struct seen { std::string search; int selected; std::vector<std::string> rows; bool on_top; };
	std::vector<seen> log;
	const auto note = [&] (running_machine &machine) {
		const bool on_top = stack_top(machine) == sel;
		log.push_back({ on_top ? sel->search() : "", on_top ? sel->selected_index() : -1, on_top ? row_texts(*sel) : std::vector<std::string>(), on_top });
	};
	run_steps(run, {
		[&] (running_machine &machine) { sel = &push_selector(run, machine, entries, 5, chosen); },
		[&] (running_machine &machine) { note(machine); type(machine, run, 8); },
		[&] (running_machine &machine) { note(machine); type(machine, run, U'f'); },
		[&] (running_machine &machine) { note(machine); type(machine, run, 127); },
		[&] (running_machine &machine) { note(machine); type(machine, run, U's'); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) { note(machine); },
	});
	ASSERT_EQ(7u, log.size());
	// the sixth entry, then backspace on an empty search keeps it
	EXPECT_EQ(5, log[0].selected);
	EXPECT_EQ(entries.size() + 1, log[0].rows.size());
	EXPECT_EQ("", log[1].search);
	EXPECT_EQ(5, log[1].selected);
	// a search lists its matches with the first selected; deleting its one
	// character gives the whole list back with the first entry selected
	EXPECT_EQ("f", log[2].search);
	EXPECT_EQ(0, log[2].selected);
	EXPECT_EQ((std::vector<std::string>{ "four", "five", "Return to Machine" }), log[2].rows);
	EXPECT_EQ("", log[3].search);
	EXPECT_EQ(0, log[3].selected);
	EXPECT_EQ(entries.size() + 1, log[3].rows.size());
	// cancel clears the search and stays; a second cancel closes
	EXPECT_EQ("s", log[4].search);
	EXPECT_TRUE(log[5].on_top);
	EXPECT_EQ("", log[5].search);
	EXPECT_EQ(entries.size() + 1, log[5].rows.size());
	EXPECT_FALSE(log[6].on_top);
	EXPECT_TRUE(chosen.empty());
}

TEST(SelectorMenu, typing_lists_matches_and_the_callback_gets_the_openers_index)
{
	ui_run run("uitest");
	menu_selector *sel = nullptr;
	std::vector<int> chosen;
	std::vector<std::string> rows, after_ignored, drawn;
	std::string search_after_ignored, footer;
	bool closed = false;
	run_steps(run, {
		[&] (running_machine &machine) { sel = &push_selector(run, machine, { "Abc", "xyz", "cab", "cabd", "zabc" }, -1, chosen); },
		[&] (running_machine &machine) { type(machine, run, U'a'); },
		[&] (running_machine &machine) { type(machine, run, U'b'); },
		[&] (running_machine &machine) {
			rows = row_texts(*sel);
			drawn = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
			footer = "Double click or press " + machine.input().seq_name(machine.ioport().type_seq(IPT_UI_SELECT, 0)) + " to select";
			// a control character, a C1 control and a non-character
			type(machine, run, 1);
		},
		[&] (running_machine &machine) { type(machine, run, 0x85); },
		[&] (running_machine &machine) { type(machine, run, 0xfffe); },
		[&] (running_machine &) {
			search_after_ignored = sel->search();
			after_ignored = row_texts(*sel);
			run.tap(IPT_UI_DOWN);
		},
		[&] (running_machine &) { run.tap(IPT_UI_SELECT); },
		[&] (running_machine &machine) { closed = stack_top(machine) != sel; },
	});
	// "cab" shares no character with "ab" within the distance's match
	// window; "cabd" and "zabc" are equally far, in list order
	EXPECT_EQ((std::vector<std::string>{ "Abc", "cabd", "zabc", "Return to Machine" }), rows);
	EXPECT_EQ("ab", search_after_ignored);
	EXPECT_EQ(rows, after_ignored);
	// the second row is entry 3 of the opener's list
	EXPECT_EQ((std::vector<int>{ 3 }), chosen);
	EXPECT_TRUE(closed);
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "Selection List - Search: ab_"));
	EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), footer)) << footer;
}

// A search that matches nothing leaves only the closing row, which has no
// entry: Backspace, Cancel and further characters still reach the search,
// and a burst of more characters than the UI's ring held before, taken one
// a frame, arrives whole
TEST(SelectorMenu, every_character_reaches_the_search_whatever_row_is_selected)
{
	ui_run run("uitest");
	menu_selector *sel = nullptr;
	std::vector<int> chosen;
	std::vector<std::string> searches;
	std::vector<std::string> unmatched_rows;
	const std::string burst = [] { std::string text; for (int i = 0; i < 70; ++i) text += "ab"; return text; }();
	const auto note = [&] (running_machine &) { searches.push_back(sel->search()); };
	std::vector<ui_test::run_step> steps = {
		[&] (running_machine &machine) { sel = &push_selector(run, machine, { "abc", "abd" }, -1, chosen); },
		[&] (running_machine &machine) { type(machine, run, U'q'); },
		[&] (running_machine &machine) { unmatched_rows = row_texts(*sel); note(machine); type(machine, run, 8); },
		[&] (running_machine &machine) { note(machine); type(machine, run, U'q'); },
		[&] (running_machine &machine) { note(machine); run.tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) {
			note(machine);
			for (const char c : burst)
				type(machine, run, char32_t(c));
		},
	};
	steps.insert(steps.end(), burst.size() / 2 + 2, [] (running_machine &) { });
	steps.push_back(note);
	run_steps(run, steps);
	EXPECT_EQ((std::vector<std::string>{ "Return to Machine" }), unmatched_rows);
	EXPECT_EQ((std::vector<std::string>{ "q", "", "q", "", burst }), searches);
	EXPECT_TRUE(chosen.empty());
}

// random texts over a few letters, accented ones among them, so that many
// entries match and many distances are equal
std::vector<std::string> random_entries(std::mt19937 &random, int count)
{
	static const char *const letters[] = { "a", "b", "c", "x", "A", "\xc3\xa9", "e\xcc\x81", "\xc3\x89" };
	std::vector<std::string> entries;
	for (int i = 0; i < count; ++i)
	{
		std::string text;
		for (int n = 1 + int(random() % 6); n > 0; --n)
			text += letters[random() % std::size(letters)];
		entries.push_back(std::move(text));
	}
	return entries;
}

TEST(SelectorRanking, matches_equal_the_model)
{
	struct ranking_case { std::string key; std::vector<std::string> entries; };
	std::vector<ranking_case> cases = {
		{ "ab", { "Abc", "xyz", "cab", "cabd", "zabc" } },
		// composed, decomposed, either case
		{ "\xc3\x89", { "\xc3\xa9", "e\xcc\x81", "E", "x", "\xc3\x89" "mile", "\xc3\x89" "COLE", "" } },
		{ "zz", { "a", "b", "c" } },
		{ "", { "a", "b" } },
	};
	std::mt19937 random(98);
	for (const char *key : { "ab", "a", "\xc3\xa9" "a", "xcb" })
		cases.push_back({ key, random_entries(random, 400) });

	std::string json = "[";
	for (const ranking_case &c : cases)
	{
		if (json.size() > 1)
			json += ',';
		json += "{\"key\":";
		json += json_string(c.key);
		json += ",\"entries\":";
		json += json_list(c.entries);
		json += '}';
	}
	const std::vector<std::vector<long> > expected = model(json + "]");
	ASSERT_EQ(cases.size(), expected.size());
	const std::vector<std::vector<long> > forms = model(json_list(cases[1].entries), "forms");

	std::vector<std::vector<long> > listed;
	std::vector<std::vector<long> > made_forms;
	std::size_t most = 0;
	ui_run run("uitest");
	run.run([&] (running_machine &machine, int) {
		for (const ranking_case &c : cases)
		{
			menu_selector sel(run.ui(), machine.render().ui_container(), std::vector<std::string>(c.entries), -1, [] (int) { });
			sel.find_matches(c.key.c_str());
			listed.emplace_back();
			for (const std::string *const *match = sel.matches(); *match; ++match)
				listed.back().push_back(long(*match - sel.entries().data()));
			most = std::max(most, listed.back().size());
			if (&c == &cases[1])
				for (const std::u32string &form : sel.entry_forms())
					made_forms.emplace_back(form.begin(), form.end());
		}
		machine.schedule_exit();
	});
	ASSERT_EQ(cases.size(), listed.size());
	for (std::size_t i = 0; i < cases.size(); ++i)
		EXPECT_EQ(expected[i], listed[i]) << "case " << i << ", key " << cases[i].key;
	EXPECT_EQ(std::size_t(menu_selector::MAX_MATCHES), most);
	EXPECT_EQ(forms, made_forms);
	// "É" finds é composed and decomposed first, then E, then the longer names
	EXPECT_EQ((std::vector<long>{ 0, 1, 2, 4, 5 }), listed[1]);
}

} // namespace selector_checks
} // anonymous namespace
