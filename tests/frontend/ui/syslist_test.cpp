// The system list cache over the test program's driver list: its stages in
// order and waited for from two threads, the display order and BIOS count
// against what a script makes of -listxml, the available-systems file's
// reader, and the ROM-folder scan with the fixtures of syslist_fixture.cpp.
#include "test_systems.h"

#include "ui/moptions.h"
#include "ui/syslist.h"
#include "ui/utils.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "osdoptions.h"

#include "osd_output_capture.h"
#include "unicode.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using cache = ui::menu_select_game::persistent_data;

struct persistent_data_test
{
	static std::unique_ptr<cache> make() { return std::unique_ptr<cache>(new cache()); }
};

namespace {

// the stages in the order they complete
constexpr unsigned STAGE_ORDER[] = {
	cache::BIOS_COUNT_READY, cache::SORTED_LIST_READY, cache::FILTER_DATA_READY,
	cache::SHORT_NAMES_READY, cache::DESCRIPTIONS_READY, cache::MANUFACTURER_DESCRIPTIONS_READY };

// Latest stage first: one that completes between two of the readings is
// then seen with every stage before it, never without them.
unsigned ready_now(const cache &data)
{
	unsigned result = 0;
	for (auto stage = std::rbegin(STAGE_ORDER); stage != std::rend(STAGE_ORDER); ++stage)
		if (data.stages_ready(*stage))
			result |= *stage;
	return result;
}

// The stage sets seen, each checked as it is seen: the BIOS count and the
// order final, and the search keys of a finished stage all filled.
struct stage_watch
{
	std::vector<unsigned> seen;
	std::vector<std::string> faults;
	int bios_at_first = -1;

	void check(cache &data, unsigned now)
	{
		if ((now & cache::BIOS_COUNT_READY) && (bios_at_first < 0))
			bios_at_first = data.bios_system_count();
		if (!(now & cache::SORTED_LIST_READY))
			return;
		std::vector<ui_system_info> &systems = data.systems();
		if (!std::is_sorted(systems.begin(), systems.end(), [] (const ui_system_info &a, const ui_system_info &b) { return ui::sorted_game_list(a.driver, b.driver); }))
			faults.push_back("list not sorted at " + std::to_string(now));
		const std::pair<unsigned, std::u32string ui_system_info::*> keys[] = {
			{ cache::SHORT_NAMES_READY, &ui_system_info::search_short_name },
			{ cache::DESCRIPTIONS_READY, &ui_system_info::search_description },
			{ cache::MANUFACTURER_DESCRIPTIONS_READY, &ui_system_info::search_manufacturer_description } };
		for (const auto &[stage, key] : keys)
			if ((now & stage) && std::any_of(systems.begin(), systems.end(), [member = key] (const ui_system_info &info) { return (info.*member).empty(); }))
				faults.push_back("a key missing at " + std::to_string(now));
	}
};

TEST(SystemListCache, StagesCompleteInOrderWhileTwoThreadsWait)
{
	// an instance of its own: the program's may have been built by an earlier test
	const std::unique_ptr<cache> instance = persistent_data_test::make();
	cache &data = *instance;
	ASSERT_EQ(0U, ready_now(data));

	// the two waiters start the work themselves; the watcher only looks
	std::atomic<bool> go = false;
	stage_watch watch;
	std::thread watcher([&] {
		unsigned last = 0;
		watch.seen.push_back(0);
		go = true;
		while (last != cache::ALL_STAGES)
		{
			const unsigned now = ready_now(data);
			if (now != last)
			{
				watch.seen.push_back(now);
				watch.check(data, now);
				last = now;
			}
		}
	});
	while (!go)
		std::this_thread::yield();
	int bios_seen = -1;
	std::thread early([&] { data.wait_available(cache::BIOS_COUNT_READY); bios_seen = data.bios_system_count(); });
	std::thread late([&] { data.wait_available(cache::MANUFACTURER_DESCRIPTIONS_READY | cache::FILTER_DATA_READY); });
	early.join();
	late.join();
	watcher.join();

	EXPECT_TRUE(data.stages_ready(cache::ALL_STAGES));
	EXPECT_TRUE(watch.faults.empty()) << watch.faults.front();
	// every set seen is a run of stages from the first, in order
	std::set<unsigned> prefixes = { 0 };
	unsigned prefix = 0;
	for (unsigned stage : STAGE_ORDER)
		prefixes.insert(prefix |= stage);
	for (unsigned now : watch.seen)
		EXPECT_TRUE(prefixes.count(now)) << "stages " << now;
	EXPECT_EQ(data.bios_system_count(), bios_seen);
	EXPECT_EQ(data.bios_system_count(), watch.bios_at_first);
	EXPECT_EQ(driver_list::total() - 1, data.systems().size());
}

TEST(SystemListCache, OrderAndBiosCountOfZnAsTheListingGives)
{
	vexo_test::temp_dir folder("uisyslist");
	const std::string xml = folder / "list.xml";
	ASSERT_EQ(0, std::system((std::string(VEXO_PROGRAM) + " -listxml > " + xml).c_str()));
	std::istringstream lines(vexo_test::run_command("python3 " VEXO_UI_TEST_DIR "/system_order.py " + xml));
	std::string word;
	int listed_bios = -1;
	lines >> word >> listed_bios;
	ASSERT_EQ("bios", word);
	std::vector<std::string> listed;
	while (lines >> word)
		listed.push_back(word);
	ASSERT_EQ(108U, listed.size());

	// the cache's ZN systems, and the BIOS systems of the fixtures beside them
	cache &data = cache::instance();
	const std::set<std::string> zn(listed.begin(), listed.end());
	std::vector<std::string> ordered;
	int fixture_bios = 0;
	for (const ui_system_info &info : data.systems())
	{
		if (zn.count(info.driver->name))
			ordered.push_back(info.driver->name);
		else if (info.driver->flags & machine_flags::IS_BIOS_ROOT)
			++fixture_bios;
	}
	EXPECT_EQ(listed, ordered);
	EXPECT_GT(listed_bios, 0);
	EXPECT_EQ(listed_bios + fixture_bios, data.bios_system_count());

	// a clone right after its parent though its own name sorts elsewhere
	const std::vector<ui_system_info> &systems = data.systems();
	const auto at = [&systems] (const char *name) {
		return std::find_if(systems.begin(), systems.end(), [name] (const ui_system_info &info) { return !std::strcmp(info.driver->name, name); }) - systems.begin();
	};
	EXPECT_EQ(at("uisyspar") + 1, at("uisysclo"));
	EXPECT_EQ(at("uisyspar") + 2, at("uisysbad"));
	// the keys are case-folded, once they are all built
	data.wait_available(cache::ALL_STAGES);
	EXPECT_EQ(U"ui scan parent", systems[at("uisyspar")].search_description);
	EXPECT_EQ(U"fixture ui scan parent", systems[at("uisyspar")].search_manufacturer_description);
	// every key, plain ASCII or not, is what the Unicode library's
	// decomposition with case folding gives
	const auto key = [] (const std::string &text) { return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true)); };
	for (const ui_system_info &info : systems)
	{
		EXPECT_EQ(key(info.driver->name), info.search_short_name) << info.driver->name;
		EXPECT_EQ(key(info.driver->type.fullname()), info.search_description) << info.driver->name;
		EXPECT_EQ(key(std::string(info.driver->manufacturer) + ' ' + info.driver->type.fullname()), info.search_manufacturer_description) << info.driver->name;
	}
}

// the systems marked available, among those named
std::set<std::string> marked(const std::set<std::string> &among)
{
	std::set<std::string> result;
	for (const ui_system_info &info : cache::instance().systems())
		if (info.available && among.count(info.driver->name))
			result.insert(info.driver->name);
	return result;
}

void mark_all(bool available)
{
	for (ui_system_info &info : cache::instance().systems())
		info.available = available;
}

TEST(AvailableFile, ReaderRules)
{
	const std::string long_name(255, 'x');
	const struct { const char *what; std::string text; bool usable; std::set<std::string> available; } cases[] = {
		{ "as the audit writes it", "#\n# UI INFO 0.221\n#\n\ndoapp\nts2\n", true, { "doapp", "ts2" } },
		{ "CRLF line ends", "#\r\n# UI INFO 0.221\r\n#\r\n\r\ndoapp\r\nts2\r\n", true, { "doapp", "ts2" } },
		{ "any first line; blanks trimmed; capitals, comments, unknown names", "anything\n# UI INFO 0.221\n \tdoapp  \nTS2\nnosuch\n# bam2\n\nuitest", true, { "doapp", "uitest" } },
		{ "a section line ends the list", "#\n# UI INFO 0.221\ndoapp\n[ROOT_FOLDER]\nts2\n", true, { "doapp" } },
		{ "a name line of 254 characters", "#\n# UI INFO 0.221\n" + std::string(254, 'x') + "\nts2\n", true, { "ts2" } },
		{ "no names", "#\n# UI INFO 0.221\n", true, { } },
		{ "an older version", "#\n# UI INFO 0.220\ndoapp\n", false, { } },
		{ "a blank after the version", "#\n# UI INFO 0.221 \ndoapp\n", false, { } },
		{ "no version line", "#\n", false, { } },
		{ "empty", "", false, { } },
		{ "a line of 255 characters", "#\n# UI INFO 0.221\ndoapp\n" + long_name + "\nts2\n", false, { } },
	};
	const std::set<std::string> names = { "doapp", "ts2", "bam2", "uitest" };
	vexo_test::temp_dir folder("uiavail");
	ui_options options;
	options.set_value("ui_path", folder.path(), OPTION_PRIORITY_CMDLINE);
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("vexo_avail.ini", c.text);
		mark_all(true);
		osd_output_capture warnings(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(c.usable, ui::menu_select_game::load_available_machines(options));
		// a file that is not used changes nothing
		EXPECT_EQ(c.usable ? c.available : names, marked(names));
		// only the damaged file says so
		EXPECT_EQ((c.text.find(long_name) != std::string::npos) ? 1 : 0, warnings.count(OSD_OUTPUT_CHANNEL_WARNING)) << warnings.text(OSD_OUTPUT_CHANNEL_WARNING);
	}
	std::filesystem::remove(folder / "vexo_avail.ini");
	EXPECT_FALSE(ui::menu_select_game::load_available_machines(options));
}

TEST(AvailableList, ScanOfTheRomFolders)
{
	vexo_test::temp_dir folder("uiscan");
	std::filesystem::create_directories(folder / "one");
	std::filesystem::create_directories(folder / "two/bam2");
	std::filesystem::create_directories(folder / "two/uisyspar");
	std::filesystem::create_directories(folder / "empty");
	folder.write("one/DOAPP.zip", "");
	folder.write("one/.ts2", "");
	folder.write("one/nosuch.7z", "");

	const std::set<std::string> names = { "doapp", "ts2", "bam2", "uitest", "uisyspar", "uisysclo", "uisysbad", "uisysopt" };
	const struct { const char *what; const char *rompath; bool hide_romless; std::set<std::string> available; } cases[] = {
		{ "sets and what needs no files", "one;two", false, { "doapp", "bam2", "uitest", "uisyspar", "uisysclo", "uisysopt" } },
		{ "sets alone", "one;two", true, { "doapp", "bam2", "uisyspar" } },
		{ "no sets, the parent missing", "empty", false, { "uitest", "uisysopt" } },
		{ "no sets, nothing needing none", "empty", true, { } },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		emu_options options;
		std::string rompath;
		for (const std::string &name : tokenize(c.rompath, ';'))
			rompath += (rompath.empty() ? "" : ";") + (folder / name);
		options.set_value(OPTION_MEDIAPATH, rompath, OPTION_PRIORITY_CMDLINE);
		ui_options uioptions;
		uioptions.set_value("hide_romless", c.hide_romless ? "1" : "0", OPTION_PRIORITY_CMDLINE);
		mark_all(!c.hide_romless);
		ui::menu_select_game::build_available_list(options, uioptions);
		EXPECT_EQ(c.available, marked(names));
		// every ZN file is required, so no ZN system is available without a set
		std::size_t zn = 0;
		for (const ui_system_info &info : cache::instance().systems())
			zn += (info.available && std::strstr(info.driver->type.source(), "drivers/zn")) ? 1 : 0;
		EXPECT_EQ(std::strcmp(c.rompath, "empty") ? 2U : 0U, zn);
		if (c.hide_romless)
		{
			// with sets alone, nothing else is available
			std::size_t count = 0;
			for (const ui_system_info &info : cache::instance().systems())
				count += info.available ? 1 : 0;
			EXPECT_EQ(c.available.size(), count);
		}
	}
}

} // anonymous namespace
