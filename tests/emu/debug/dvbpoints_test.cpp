// The breakpoint and watchpoint lists: their columns, sorting by a click on
// a title, toggling by a click on a row, scrolling.
#include "debug/dvbpoints.h"
#include "debug/dvwpoints.h"

#include "dbg_view_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace emu_test::dbg;

// a tag long enough to push the row's next column on
constexpr const char *LIST_VIEW_LONG_TAG = "a_processor_with_a_long_tag";

// Each test builds its own machine, so breakpoint and watchpoint numbers start at 1 again. The
// processors differ in address width, which sets the digits shown under Address, and the source
// count of four tested below depends on the three added here.
class ListViewTest : public testing::Test
{
protected:
	view_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add<wide_cpu_device<24>>("cpu24", WIDE24_CPU_record, 1'000'000);
		config.device_add<wide_cpu_device<32>>("cpu32", WIDE32_CPU_record, 1'000'000);
		config.device_add<wide_cpu_device<32>>(LIST_VIEW_LONG_TAG, WIDE32_CPU_record, 1'000'000);
	} };
	device_debug &debug(const char *tag = "cpu") { return *m.device(tag).debug(); }

	// the list's rows from the first entry on, cut to the columns given,
	// without their trailing blanks
	static std::vector<std::string> entries(debug_view &view, std::size_t width)
	{
		// Drawing here lets a caller change a breakpoint and read the rows straight away.
		draw(view);
		std::vector<std::string> result;
		for (int row = 1; row < view.visible_size().y; ++row)
		{
			std::string const text = row_text(view, row).substr(0, width);
			std::size_t const end = text.find_last_not_of(' ');
			// Blank rows are dropped, so comparing the result with an expected vector also checks
			// the number of entries.
			if (end != std::string::npos)
				result.push_back(text.substr(0, end + 1));
		}
		return result;
	}
};

// each title at its column, the last one padded to the end
void expect_titles(const debug_view &view, std::initializer_list<std::pair<const char *, std::size_t>> titles, std::size_t width)
{
	std::string const header = row_text(view, 0);
	EXPECT_EQ(width, header.size());
	// The search for a title starts where the one before it ended, so titles must be given from
	// left to right: after "ID\" at column 0 the search for "En" starts at 3 and must hit column
	// 5.
	std::size_t end = 0;
	for (const auto &[title, column] : titles)
	{
		EXPECT_EQ(column, header.find(title, end)) << title;
		end = column + std::strlen(title);
		// A blank, or the end of the header, must follow each title. This catches a sort mark on a
		// column that should have none, such as "En\" where "En" is given.
		EXPECT_EQ(std::string::npos, header.substr(end, 1).find_first_not_of(' ')) << title;
	}
	EXPECT_EQ(std::string::npos, header.find_first_not_of(' ', end));
}

} // anonymous namespace


TEST_F(ListViewTest, EmptyListsShowTheHeaderOverTenRows)
{
	auto &bp = m.alloc<debug_view_breakpoints>(VIEW_TYPE_BREAKPOINTS);
	bp.set_visible_size(debug_view_xy(80, 10));
	draw(bp);
	// The backslash marks an ascending sort; a new list starts out sorted by ID.
	expect_titles(bp, { { "ID\\", 0 }, { "En", 5 }, { "CPU", 9 }, { "Address", 31 }, { "Condition", 45 }, { "Action", 63 } }, 80);
	EXPECT_EQ(debug_view_xy(80, 10), bp.total_size());
	for (int col = 0; col < 80; ++col)
		ASSERT_EQ(VIEW_ATTR_ANCILLARY, attrib_at(bp, col, 0)) << col;
	EXPECT_EQ(std::string(80, ' '), row_text(bp, 1));
	ASSERT_EQ(4U, bp.source_count()) << "every device with a disassembler";
	EXPECT_EQ("Debugger Test CPU ':cpu'", std::string(bp.first_source()->name()));

	auto &wp = m.alloc<debug_view_watchpoints>(VIEW_TYPE_WATCHPOINTS);
	wp.set_visible_size(debug_view_xy(100, 10));
	draw(wp);
	expect_titles(wp, { { "ID\\", 0 }, { "En", 5 }, { "CPU", 9 }, { "Space", 31 }, { "Addresses", 42 }, { "Type", 60 },
			{ "Condition", 67 }, { "Action", 86 } }, 100);
	EXPECT_EQ(debug_view_xy(100, 10), wp.total_size());
}

TEST_F(ListViewTest, RowsShowEachColumn)
{
	debug().breakpoint_set(0x10);
	debug("cpu24").breakpoint_set(0x123456, "pc==2", "print 1");
	// With its colon this tag takes 28 characters, six more than the 22 between the CPU title at 9
	// and the Address title at 31, so the address of this row starts at column 37.
	debug(LIST_VIEW_LONG_TAG).breakpoint_set(0x20);
	auto &bp = m.alloc<debug_view_breakpoints>(VIEW_TYPE_BREAKPOINTS);
	EXPECT_EQ((std::vector<std::string>{
			" 1   X   :cpu                  0010",
			" 2   X   :cpu24                123456        pc==2             print 1",
			" 3   X   :a_processor_with_a_long_tag00000020" }),
			entries(bp, 80)) << "an empty Condition for \"1\"; digits after the program space; a long tag pushes";

	address_space &space = m.device<device_memory_interface>("cpu32").space(AS_PROGRAM);
	// The end address shown is inclusive: 4 bytes from 0x1000 end at 0x1003, and a length of 1
	// gives the same address twice. Watchpoints count from 1 although three breakpoints exist
	// already.
	debug("cpu32").watchpoint_set(space, read_or_write::READWRITE, 0x1000, 4, nullptr, "go");
	debug("cpu32").watchpoint_set(space, read_or_write::WRITE, 0x20, 1, "wpdata==1");
	auto &wp = m.alloc<debug_view_watchpoints>(VIEW_TYPE_WATCHPOINTS);
	wp.set_visible_size(debug_view_xy(100, 10));
	EXPECT_EQ((std::vector<std::string>{
			" 1   X   :cpu32                program    00001000-00001003 r/w                       go",
			" 2   X   :cpu32                program    00000020-00000020 write  wpdata==1" }),
			entries(wp, 100));
}

TEST_F(ListViewTest, TitleClicksSortAndReverse)
{
	// The addresses are out of order and only number 2 is disabled, so sorting by En or by Address
	// has to move entries away from the ID order.
	debug().breakpoint_set(0x30);
	debug().breakpoint_set(0x10);
	debug().breakpoint_set(0x20);
	debug().breakpoint_enable(2, false);
	auto &bp = m.alloc<debug_view_breakpoints>(VIEW_TYPE_BREAKPOINTS);
	struct click { int x; const char *title; std::vector<std::string> ids; };
	// The clicks build on each other: one on the column already sorted by reverses it, one on
	// another column sorts that ascending. A column reaches to just before the next title, so 4
	// still belongs to ID and 44 to Address. Reversing En swaps the groups but keeps 3 before 1.
	for (const click &c : std::initializer_list<click>{
			{ 80, "ID\\", { " 1", " 2", " 3" } },     // past the last column: the order stays
			{ 0, "ID/", { " 3", " 2", " 1" } },
			{ 4, "ID\\", { " 1", " 2", " 3" } },
			{ 6, "En\\", { " 2", " 3", " 1" } },     // disabled first, else as gathered: newest first
			{ 8, "En/", { " 3", " 1", " 2" } },
			{ 44, "Address\\", { " 2", " 3", " 1" } },
			{ 31, "Address/", { " 1", " 3", " 2" } } })
	{
		bp.process_click(0, debug_view_xy(c.x, 0));
		std::vector<std::string> const rows = entries(bp, 2);
		EXPECT_EQ(c.ids, rows) << c.x;
		EXPECT_NE(std::string::npos, row_text(bp, 0).find(c.title)) << c.x;
	}
}

TEST_F(ListViewTest, RowClicksToggleTheWholeEntry)
{
	debug().breakpoint_set(0x10);
	debug().breakpoint_enable(1, false);
	debug().breakpoint_set(0x14);
	debug().breakpoint_enable(2, false);
	// With both breakpoints disabled the flag is clear, so finding it set later shows that the
	// click did it.
	EXPECT_FALSE(debug().flags() & device_debug::DFLAG_LIVE_BP);
	auto &bp = m.alloc<debug_view_breakpoints>(VIEW_TYPE_BREAKPOINTS);
	draw(bp);
	for (int col = 0; col < 12; ++col)
		EXPECT_EQ(((col >= 5) && (col <= 8)) ? VIEW_ATTR_CHANGED : VIEW_ATTR_PLAIN, attrib_at(bp, col, 1)) << col;

	// any column of the row; the hook tests the breakpoint at once
	bp.process_click(0, debug_view_xy(40, 2));
	EXPECT_TRUE(debug().breakpoint_find(0x14)->enabled());
	EXPECT_FALSE(debug().breakpoint_find(0x10)->enabled());
	EXPECT_TRUE(debug().flags() & device_debug::DFLAG_LIVE_BP);
	EXPECT_EQ(" 2   X", row_text(bp, 2).substr(0, 6));
	EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(bp, 6, 2));

	// a row past the last entry does nothing
	bp.process_click(0, debug_view_xy(6, 5));
	EXPECT_FALSE(debug().breakpoint_find(0x10)->enabled());

	address_space &space = m.cpu().space(AS_PROGRAM);
	debug().watchpoint_set(space, read_or_write::READ, 0x100, 4);
	auto &wp = m.alloc<debug_view_watchpoints>(VIEW_TYPE_WATCHPOINTS);
	wp.process_click(0, debug_view_xy(50, 1));
	EXPECT_FALSE(debug().watchpoint_vector(AS_PROGRAM).front()->enabled());
	draw(wp);
	// O stands for a disabled entry, X for an enabled one.
	EXPECT_EQ(" 1   O", row_text(wp, 1).substr(0, 6));
}

TEST_F(ListViewTest, ScrolledListsKeepTheHeaderOnTop)
{
	// Sixteen breakpoints numbered from 1, so number n sits at 4 * (n - 1); with the header they
	// make 17 rows.
	for (offs_t address = 0; address < 0x40; address += 4)
		debug().breakpoint_set(address);
	auto &bp = m.alloc<debug_view_breakpoints>(VIEW_TYPE_BREAKPOINTS);
	bp.set_visible_size(debug_view_xy(80, 5));
	bp.set_visible_position(debug_view_xy(0, 3));
	draw(bp);
	EXPECT_EQ(17, bp.total_size().y);
	EXPECT_EQ("ID\\", row_text(bp, 0).substr(0, 3));
	EXPECT_EQ(" 4", row_text(bp, 1).substr(0, 2)) << "entry 3 on the first row under the header";

	// Clicks are given in rows of the whole list, not of the window: with the top at 3, row 4 is
	// the first one under the header, which is breakpoint 4 at 0x0c.
	bp.process_click(0, debug_view_xy(20, 4));
	EXPECT_FALSE(debug().breakpoint_find(0x0c)->enabled());
	// a click on the top row is one on the header, wherever it is
	bp.process_click(0, debug_view_xy(0, 3));
	draw(bp);
	EXPECT_EQ("ID/", row_text(bp, 0).substr(0, 3));
}
