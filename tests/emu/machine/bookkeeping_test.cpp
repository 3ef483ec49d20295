// Coin counters, lockouts and tickets: edges, the counters outside 0-7, the
// saved items and the "counters" section, read back by xmllint.
#include "emu_test_support.h"

#include "machine/bookkeeping.h"
#include "machine/config.h"

#include "corefile.h"
#include "xmlfile.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using emu_test::mini_machine;

namespace {

// Drives a machine's bookkeeping_manager through its public calls and reads the results back from
// its getters, the list of saved items and XML. The fixture starts a new machine for each test, so
// no counts carry over between them. Saving goes from config_save into a "counters" node and on to
// a disk file that xmllint queries; loading hands config_load a node parsed from a string. The
// last test makes its own machines and carries the counts from one to the next through the
// configuration manager's files.
class BookkeepingTest : public testing::Test
{
protected:
	BookkeepingTest() : m_machine([] (machine_config &, device_t &) { }) { m_machine.start(); }

	bookkeeping_manager &books() { return m_machine.machine().bookkeeping(); }

	// the section as the system's file would carry it
	util::xml::file::ptr saved(config_type phase)
	{
		// The "counters" node belongs to the tree under root, so it is the root that is returned,
		// to keep the node alive for the caller.
		util::xml::file::ptr root = util::xml::file::create();
		util::xml::data_node *const counters = root->add_child("counters", nullptr);
		books().config_save(phase, counters);
		return root;
	}

	mini_machine m_machine;
};

TEST_F(BookkeepingTest, CountersCountRisingEdges)
{
	// The line rises at the first 1 and again after the 0; the repeated 1 adds nothing, so four
	// writes make a count of 2.
	for (int const value : { 1, 1, 0, 1 })
		books().coin_counter_w(2, value);
	EXPECT_EQ(books().coin_counter_get_count(2), 2);

	books().coin_counter_w(3, 5);
	books().coin_counter_w(3, 7);
	EXPECT_EQ(books().coin_counter_get_count(3), 1) << "a change between two non-zero values is no edge";

	// These are the numbers just outside the range at either end. Writing them must do nothing,
	// and reading them gives 0.
	for (int const num : { -1, 8 })
	{
		books().coin_counter_w(num, 1);
		books().coin_lockout_w(num, 1);
		EXPECT_EQ(books().coin_counter_get_count(num), 0);
		EXPECT_EQ(books().coin_lockout_get_state(num), 0);
	}
	// Looks for stray writes: counters 2 and 3 keep their 2 and 1 from above, and the others are
	// still 0 after the writes to -1 and 8.
	for (int i = 0; i < bookkeeping_manager::COIN_COUNTERS; ++i)
		EXPECT_EQ(books().coin_counter_get_count(i), i == 2 ? 2 : i == 3 ? 1 : 0) << "counter " << i;
}

TEST_F(BookkeepingTest, LockoutsAndTickets)
{
	books().coin_lockout_w(1, 1);
	EXPECT_EQ(books().coin_lockout_get_state(1), 1);
	EXPECT_EQ(books().coin_lockout_get_state(0), 0);
	books().coin_lockout_global_w(1);
	for (int i = 0; i < bookkeeping_manager::COIN_COUNTERS; ++i)
		EXPECT_EQ(books().coin_lockout_get_state(i), 1);
	// The global write overrides single lockouts: lockout 1, first set by itself, is cleared too.
	books().coin_lockout_global_w(0);
	EXPECT_EQ(books().coin_lockout_get_state(1), 0);

	// Tickets add up over calls, 3 + 9 = 12.
	books().increment_dispensed_tickets(3);
	books().increment_dispensed_tickets(9);
	EXPECT_EQ(books().get_dispensed_tickets(), 12);
}

TEST_F(BookkeepingTest, SavedAsGlobalItems)
{
	struct item { const char *name; u32 count; };
	// The names are part of what is checked, so renaming one of these members in a save state
	// fails here. The count is in elements: 8 for the per-counter arrays, 1 for the ticket total.
	item const items[] = { { "m_coin_count", 8 }, { "m_coinlockedout", 8 }, { "m_lastcoin", 8 }, { "m_dispensed_tickets", 1 } };
	auto const saved = emu_test::saved_items(m_machine.machine().save());
	for (item const &expected : items)
	{
		auto const found = std::find_if(saved.begin(), saved.end(), [&expected] (const emu_test::saved_item &s) { return s.name == std::string("global/0/") + expected.name; });
		ASSERT_NE(found, saved.end()) << expected.name;
		EXPECT_EQ(found->size, 4u);
		EXPECT_EQ(found->count, expected.count);
	}
}

TEST_F(BookkeepingTest, SystemFileKeepsCountsAndTickets)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is not installed";
	// Counter 0 is raised once and left high, for a count of 1. Counter 3 has to drop between its
	// writes, or the loop would make one edge instead of three.
	books().coin_counter_w(0, 1);
	for (int i = 0; i < 3; ++i)
	{
		books().coin_counter_w(3, 1);
		books().coin_counter_w(3, 0);
	}
	books().increment_dispensed_tickets(12);

	vexo_test::temp_dir dir("bookkeeping");
	util::xml::file::ptr const root = saved(config_type::SYSTEM);
	util::core_file::ptr file;
	std::string const path = dir.file("testsys.cfg");
	ASSERT_EQ(util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
	root->write(*file);
	// The file is let go before xmllint opens it by its path, so that the whole text is there to
	// read.
	file.reset();

	auto const xpath = [&path] (const char *query)
	{
		std::string out = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(query) + " " + vexo_test::quote(path));
		while (!out.empty() && out.back() == '\n')
			out.pop_back();
		return out;
	};
	// Counters at zero get no element: of the eight, 0 and 3 are written, lowest index first.
	EXPECT_EQ(xpath("count(//coins)"), "2");
	EXPECT_EQ(xpath("count(//tickets)"), "1");
	EXPECT_EQ(xpath("string(//coins[@index='3']/@number)"), "3");
	EXPECT_EQ(xpath("string(//coins[1]/@index)"), "0");
	EXPECT_EQ(xpath("string(//tickets/@number)"), "12");

	// In the other phases the section is left without children. The tree that saved() returns
	// lives until the end of the full expression, so the pointer into it is still good when
	// compared.
	for (config_type const phase : { config_type::DEFAULT, config_type::CONTROLLER, config_type::INIT, config_type::FINAL })
		EXPECT_EQ(saved(phase)->get_child("counters")->get_first_child(), nullptr) << "phase " << int(phase);
}

TEST_F(BookkeepingTest, LoadingTheSection)
{
	books().coin_counter_w(5, 1);
	books().coin_lockout_w(5, 1);
	books().increment_dispensed_tickets(4);
	// INIT comes with no node and resets the counts and the tickets made above, while the lockout
	// on 5 stays.
	books().config_load(config_type::INIT, nullptr);
	EXPECT_EQ(books().coin_counter_get_count(5), 0);
	EXPECT_EQ(books().get_dispensed_tickets(), 0);
	EXPECT_EQ(books().coin_lockout_get_state(5), 1) << "lockouts are no part of the file";

	// Besides two good entries there is an index past the last counter, an entry with no index and
	// one with no number. The entry without an index must not fall to counter 0, which stays at 0.
	util::xml::file::ptr const root = util::xml::file::string_read(
			"<counters><coins index=\"1\" number=\"7\"/><coins index=\"9\" number=\"3\"/><coins number=\"4\"/>"
			"<coins index=\"2\"/><coins index=\"6\" number=\"11\"/><tickets number=\"5\"/></counters>", nullptr);
	ASSERT_TRUE(root);
	const util::xml::data_node *const counters = root->get_child("counters");
	// Gives counter 2 a count of 1, so that the 0 expected below shows the SYSTEM load replaced
	// it.
	books().coin_counter_w(2, 1);
	books().config_load(config_type::DEFAULT, counters);
	EXPECT_EQ(books().coin_counter_get_count(1), 0) << "only the system's file sets counts";
	books().config_load(config_type::SYSTEM, counters);
	int const expected[bookkeeping_manager::COIN_COUNTERS] = { 0, 7, 0, 0, 0, 0, 11, 0 };
	for (int i = 0; i < bookkeeping_manager::COIN_COUNTERS; ++i)
		EXPECT_EQ(books().coin_counter_get_count(i), expected[i]) << "counter " << i;
	EXPECT_EQ(books().get_dispensed_tickets(), 5);
}

// through the configuration manager: the files it writes and reads back
TEST(BookkeepingFiles, CountersLiveInTheSystemsFileOnly)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is not installed";
	vexo_test::temp_dir dir("counters");
	{
		mini_machine m([] (machine_config &, device_t &) { });
		// The folder is set before start() so that both machines work on the same files.
		m.options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
		m.start();
		bookkeeping_manager &books = m.machine().bookkeeping();
		books.coin_counter_w(0, 1);
		books.coin_counter_w(3, 1);
		books.increment_dispensed_tickets(12);
		m.machine().configuration().save_settings();
	}
	auto const xpath = [] (const std::string &file, const char *query)
	{
		std::string out = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(query) + " " + vexo_test::quote(file) + " 2>/dev/null");
		while (!out.empty() && out.back() == '\n')
			out.pop_back();
		return out;
	};
	EXPECT_EQ(xpath(dir / "testsys.cfg", "count(//system[@name='testsys']/counters/coins)"), "2");
	EXPECT_EQ(xpath(dir / "testsys.cfg", "count(//counters/tickets)"), "1");
	// The answer "0" takes a default.cfg that can be parsed, so this also shows that the file was
	// written.
	EXPECT_EQ(xpath(dir / "default.cfg", "count(//counters)"), "0");

	// A second machine has counted nothing itself, so its 1 and 12 can come from the files alone.
	mini_machine again([] (machine_config &, device_t &) { });
	again.options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
	again.start();
	again.machine().configuration().load_settings();
	EXPECT_EQ(again.machine().bookkeeping().coin_counter_get_count(3), 1);
	EXPECT_EQ(again.machine().bookkeeping().get_dispensed_tickets(), 12);
}

} // anonymous namespace
