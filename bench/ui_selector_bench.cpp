// The selector's ranking over 10,000 entries: a search after each typed
// character, on the normalised forms the first search cached, beside the
// fuzzy distance alone over the same forms; and the first search apart,
// which normalises every entry.
#include "ui_fixture.h"

#include "ui/selector.h"
#include "ui/ui.h"

#include "machine/machine.h"
#include "render/render.h"

#include "corestr.h"
#include "unicode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int ENTRY_COUNT = 10000;

// the text typed, one character at a time
const char *const TYPED[] = { "s", "st", "str", "stre", "stree", "street" };

// names of two or three words over a few syllables, some accented
const std::vector<std::string> &entries()
{
	static const std::vector<std::string> list = [] {
		static const char *const syllables[] = { "ra", "street", "fi", "ght", "er", "ma", "jo", "ng", "\xc3\xa9", "lo", "sta", "r",
			"Po", "we", "X", "t", "ri", "ke", "Da", "nce" };
		std::mt19937 random(10000);
		std::vector<std::string> names;
		for (int i = 0; i < ENTRY_COUNT; ++i)
		{
			std::string name;
			for (int word = 2 + int(random() % 2); word > 0; --word)
			{
				for (int n = 2 + int(random() % 3); n > 0; --n)
					name += syllables[random() % std::size(syllables)];
				if (word > 1)
					name += ' ';
			}
			names.push_back(std::move(name));
		}
		return names;
	}();
	return list;
}

// runs body on the UI of uitest, once it runs
template <typename Body>
void on_running_ui(Body &&body)
{
	ui_test::ui_run run("uitest");
	run.run([&] (running_machine &machine, int) {
		body(run.ui(), machine.render().ui_container());
		machine.schedule_exit();
	});
}

void BM_SelectorTypedCharacter(benchmark::State &state)
{
	on_running_ui([&] (vexo_ui_manager &mui, render_container &container) {
		ui::menu_selector sel(mui, container, std::vector<std::string>(entries()), -1, [] (int) { });
		sel.find_matches(TYPED[0]);
		std::size_t typed = 0;
		for (auto _ : state)
		{
			sel.find_matches(TYPED[typed++ % std::size(TYPED)]);
			benchmark::DoNotOptimize(sel.matches()[0]);
		}
		state.SetItemsProcessed(state.iterations());
	});
}
BENCHMARK(BM_SelectorTypedCharacter)->Unit(benchmark::kMicrosecond);

// what a search must do at least: the key normalised and its distance to every cached form
void BM_SelectorDistanceAlone(benchmark::State &state)
{
	on_running_ui([&] (vexo_ui_manager &mui, render_container &container) {
		ui::menu_selector sel(mui, container, std::vector<std::string>(entries()), -1, [] (int) { });
		sel.find_matches(TYPED[0]);
		const std::vector<std::u32string> &forms = sel.entry_forms();
		std::size_t typed = 0;
		for (auto _ : state)
		{
			const std::u32string key = ustr_from_utf8(normalize_unicode(TYPED[typed++ % std::size(TYPED)], unicode_normalization_form::D, true));
			double sum = 0.0;
			for (const std::u32string &form : forms)
				sum += util::edit_distance(key, form);
			benchmark::DoNotOptimize(sum);
		}
		state.SetItemsProcessed(state.iterations());
	});
}
BENCHMARK(BM_SelectorDistanceAlone)->Unit(benchmark::kMicrosecond);

// a new selector's first search, normalising every entry as it goes
void BM_SelectorFirstSearch(benchmark::State &state)
{
	on_running_ui([&] (vexo_ui_manager &mui, render_container &container) {
		for (auto _ : state)
		{
			state.PauseTiming();
			auto sel = std::make_unique<ui::menu_selector>(mui, container, std::vector<std::string>(entries()), -1, [] (int) { });
			state.ResumeTiming();
			sel->find_matches(TYPED[0]);
			benchmark::DoNotOptimize(sel->matches()[0]);
			state.PauseTiming();
			sel.reset();
			state.ResumeTiming();
		}
	});
}
BENCHMARK(BM_SelectorFirstSearch)->Unit(benchmark::kMillisecond);

} // anonymous namespace
