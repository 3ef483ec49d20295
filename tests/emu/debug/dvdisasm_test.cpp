// The disassembly view: its columns, where it lists from, how it follows
// the PC, its marks and its keys.
#include "debug/debugcmd.h"
#include "debug/dvdisasm.h"

#include "dbg_view_machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace emu_test::dbg;

class DisasmViewTest : public testing::Test
{
protected:
	DisasmViewTest()
	{
		// a recognisable word at each address: its own address below a nop
		for (offs_t address = 0; address < 0x10000; address += 4)
			m.cpu().space(AS_PROGRAM).write_dword(address, address);
	}

	view_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add<wide_cpu_device<32>>("cpu32", WIDE32_CPU_record, 1'000'000);
	} };

	debug_view_disasm &view(const char *expression = "curpc")
	{
		auto &result = m.alloc<debug_view_disasm>(VIEW_TYPE_DISASSEMBLY);
		result.set_expression(expression);
		return result;
	}
	void set_pc(offs_t pc) { m.cpu().set_state_int(STATE_GENERIC_PCBASE, pc); }

	// the address a visible row lists, read back from its address column
	static offs_t row_address(const debug_view &view, int row)
	{
		return offs_t(std::stoul(row_text(view, row).substr(1, 4), nullptr, 16));
	}
	static int pc_row(const debug_view &view)
	{
		for (int row = 0; row < view.visible_size().y; ++row)
		{
			if (attrib_at(view, 1, row) & VIEW_ATTR_CURRENT)
				return row;
		}
		return -1;
	}
};

} // anonymous namespace


TEST_F(DisasmViewTest, ColumnsFollowTheAddressWidth)
{
	auto &dasm = view("0");
	dasm.set_source(*dasm.source_for_device(&m.device("cpu32")));
	dasm.set_visible_size(debug_view_xy(120, 4));
	draw(dasm);
	EXPECT_EQ(113, dasm.total_size().x) << "8 digits: dividers 10 and 62";
	EXPECT_EQ(1000, dasm.total_size().y);
	std::string const row = row_text(dasm, 1);
	EXPECT_EQ(" 00000004 ", row.substr(0, 10));
	EXPECT_EQ(" op 0", row.substr(10, 5));
	EXPECT_EQ(std::string(62 - 15, ' '), row.substr(15, 62 - 15));
	EXPECT_EQ(" 00000000", row.substr(62, 9)) << "the opcode column: bus words";
	for (int col : { 0, 9 })
		EXPECT_EQ(VIEW_ATTR_ANCILLARY, attrib_at(dasm, col, 1)) << col;
	for (int col : { 10, 61 })
		EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(dasm, col, 1)) << col;
	EXPECT_EQ(VIEW_ATTR_ANCILLARY, attrib_at(dasm, 62, 1));

	// the test processor: four digits, and no separate parameters
	auto &small = view("0");
	small.set_right_column(DASM_RIGHTCOL_ENCRYPTED);
	draw(small);
	EXPECT_EQ(4 + 50 + 55, small.total_size().x);
	EXPECT_EQ(" 0004  op 0", row_text(small, 1).substr(0, 11));
	EXPECT_EQ(std::string(80 - 58, ' '), row_text(small, 1).substr(58));
	small.set_right_column(DASM_RIGHTCOL_COMMENTS);
	draw(small);
	EXPECT_EQ(VIEW_ATTR_COMMENT | VIEW_ATTR_ANCILLARY, attrib_at(small, 70, 1));
}

TEST_F(DisasmViewTest, OnlyExactlyCurpcFollowsThePc)
{
	set_pc(0x400);
	EXPECT_EQ(0U, [this] { auto &fresh = m.alloc<debug_view_disasm>(VIEW_TYPE_DISASSEMBLY); draw(fresh); return row_address(fresh, 0); }())
			<< "a new view lists from 0";
	struct row { const char *expression; int pc_row; offs_t first; };
	for (const row &r : std::initializer_list<row>{
			{ "curpc", 3, 0x3f4 },
			{ "CURPC", 0, 0x400 },
			{ "curpc+0", 0, 0x400 },
			{ "400", 0, 0x400 } })
	{
		auto &dasm = view(r.expression);
		draw(dasm);
		EXPECT_EQ(r.first, row_address(dasm, 0)) << r.expression;
		EXPECT_EQ(r.pc_row, pc_row(dasm)) << r.expression;
	}
}

TEST_F(DisasmViewTest, ContextAboveThePcWhenTheWalkLandsOnIt)
{
	struct row { offs_t pc; int pc_row; offs_t first; };
	for (const row &r : std::initializer_list<row>{
			{ 0x1000, 3, 0xff4 },
			{ 0x10, 3, 0x4 },      // near 0 the walk starts at 0
			{ 0x8, 2, 0x0 },       // and yields fewer lines
			{ 0x42, 0, 0x42 } })   // from 0 it steps over the PC: none
	{
		set_pc(r.pc);
		auto &dasm = view();
		draw(dasm);
		EXPECT_EQ(r.first, row_address(dasm, 0)) << r.pc;
		EXPECT_EQ(r.pc_row, pc_row(dasm)) << r.pc;
	}
}

TEST_F(DisasmViewTest, ScrollsOnlyForAPcThatMovedOutOfComfort)
{
	set_pc(0x10);
	auto &dasm = view();
	draw(dasm);
	ASSERT_EQ(3, pc_row(dasm));

	struct step { offs_t pc; s32 top; };
	for (const step &s : std::initializer_list<step>{
			{ 0x20, 0 },     // row 7 of 10: still comfortable
			{ 0x24, 5 },     // row 8, one of the last two: three rows of context above it
			{ 0x24, 5 },
			{ 0x8, 0 } })    // above the top: the top clamps at 0
	{
		set_pc(s.pc);
		m.views().update_all(VIEW_TYPE_DISASSEMBLY);
		EXPECT_EQ(s.top, dasm.visible_position().y) << s.pc;
		EXPECT_EQ(offs_t(s.top * 4 + 4), row_address(dasm, 0)) << s.pc;
	}

	// scrolled away by hand, an unmoved PC leaves the window where it is
	dasm.set_visible_position(debug_view_xy(0, 50));
	m.views().update_all(VIEW_TYPE_DISASSEMBLY);
	EXPECT_EQ(50, dasm.visible_position().y);
	EXPECT_EQ(-1, pc_row(dasm));
}

TEST_F(DisasmViewTest, ThePcLineOutranksABreakpointLine)
{
	set_pc(0x1000);
	device_debug &debug = *m.cpu().debug();
	debug.breakpoint_set(0x1000);
	debug.breakpoint_set(0x1004);
	debug.breakpoint_enable(2, false);
	auto &dasm = view();
	draw(dasm);
	EXPECT_EQ(VIEW_ATTR_CURRENT, attrib_at(dasm, 20, 3));
	EXPECT_EQ(VIEW_ATTR_CHANGED, attrib_at(dasm, 20, 4)) << "disabled breakpoints mark too";
	EXPECT_EQ(VIEW_ATTR_CHANGED | VIEW_ATTR_ANCILLARY, attrib_at(dasm, 2, 4));
	EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(dasm, 20, 5));
}

namespace {

int s_disasm_view_callbacks = 0;
void count_disasm_view_callback(debug_view &, void *) { ++s_disasm_view_callbacks; }

} // anonymous namespace

TEST_F(DisasmViewTest, KeysAndClicksMoveTheCursorRow)
{
	set_pc(0x10);
	auto &dasm = static_cast<debug_view_disasm &>(*m.views().alloc_view(VIEW_TYPE_DISASSEMBLY, &count_disasm_view_callback, nullptr));
	dasm.set_expression("0");
	draw(dasm);
	dasm.process_click(0, debug_view_xy(5, 2));
	EXPECT_TRUE(dasm.cursor_visible());
	EXPECT_EQ(debug_view_xy(5, 2), dasm.cursor_position());
	EXPECT_EQ(VIEW_ATTR_SELECTED, attrib_at(dasm, 20, 2));

	struct key { int code; s32 row; };
	for (const key &k : std::initializer_list<key>{
			{ VIEW_KEY_PAGE_UP, 0 },
			{ VIEW_KEY_UP, 0 },
			{ VIEW_KEY_DOWN, 1 },
			{ VIEW_KEY_HOME, 4 },          // the PC's row
			{ VIEW_KEY_CTRL_END, 999 },
			{ VIEW_KEY_DOWN, 999 },
			{ VIEW_KEY_PAGE_UP, 992 },
			{ VIEW_KEY_PAGE_DOWN, 999 },
			{ VIEW_KEY_CTRL_HOME, 0 },
			{ VIEW_KEY_RIGHT, 0 },
			{ 'a', 0 } })
	{
		dasm.process_char(k.code);
		EXPECT_EQ(k.row, dasm.cursor_position().y) << k.code;
	}
	dasm.set_cursor_position(debug_view_xy(5, 995));
	dasm.process_char(VIEW_KEY_PAGE_DOWN);
	EXPECT_EQ(999, dasm.cursor_position().y);

	// home with the PC not listed: no move and nothing for the front-end
	set_pc(0x8000);
	dasm.set_cursor_position(debug_view_xy(5, 7));
	dasm.flush_osd_updates();
	int const before = s_disasm_view_callbacks;
	dasm.process_char(VIEW_KEY_HOME);
	dasm.flush_osd_updates();
	EXPECT_EQ(7, dasm.cursor_position().y);
	EXPECT_EQ(before, s_disasm_view_callbacks);

	// a second click on the row hides the cursor, a third shows it
	dasm.process_click(0, debug_view_xy(9, 7));
	EXPECT_FALSE(dasm.cursor_visible());
	dasm.process_click(0, debug_view_xy(9, 7));
	EXPECT_TRUE(dasm.cursor_visible());
	EXPECT_EQ(0x1cU, dasm.selected_address());
	dasm.set_selected_address(0x10028);
	EXPECT_EQ(10, dasm.cursor_position().y) << "masked to the space";
}

TEST_F(DisasmViewTest, SelectedAddressAfterASourceChange)
{
	auto &dasm = view("100");
	draw(dasm);
	dasm.set_cursor_position(debug_view_xy(0, 2));
	EXPECT_EQ(0x108U, dasm.selected_address());

	// the new source's lines, listed before the answer
	dasm.set_source(*dasm.source_for_device(&m.device("cpu32")));
	EXPECT_EQ(0x108U, dasm.selected_address());
	dasm.set_expression("2000");
	EXPECT_EQ(0x2008U, dasm.selected_address());

	// a row without a line answers the first line
	dasm.set_cursor_position(debug_view_xy(0, 5000));
	EXPECT_EQ(0x2000U, dasm.selected_address());
	EXPECT_EQ(-1, dasm.address_position(0x1ffc));
	EXPECT_EQ(1, dasm.address_position(0x2004));
}

TEST_F(DisasmViewTest, VisitedCodeAndCommentsShowUntilTheCodeChanges)
{
	device_debug &debug = *m.cpu().debug();
	debug.set_track_pc_visited(0x8);
	debug.comment_add(0xc, "the fourth word", rgb_t(0xff, 0xff, 0x00));
	auto &dasm = view("0");
	for (disasm_right_column kind : { DASM_RIGHTCOL_COMMENTS, DASM_RIGHTCOL_NONE })
	{
		dasm.set_right_column(kind);
		draw(dasm);
		EXPECT_EQ(VIEW_ATTR_VISITED, attrib_at(dasm, 20, 2)) << kind;
		EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(dasm, 20, 3)) << kind;
		EXPECT_EQ(" // the fourth word", row_text(dasm, 3).substr(58, 19)) << kind;
		EXPECT_EQ(VIEW_ATTR_COMMENT | VIEW_ATTR_ANCILLARY, attrib_at(dasm, 60, 3)) << kind;
		EXPECT_EQ(std::string(80 - 58, ' '), row_text(dasm, 2).substr(58)) << kind;
	}

	// other code at the addresses: neither mark applies to it
	m.cpu().space(AS_PROGRAM).write_dword(0x8, op(OP_RET));
	m.cpu().space(AS_PROGRAM).write_dword(0xc, op(OP_RET));
	m.views().update_all(VIEW_TYPE_DISASSEMBLY);
	EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(dasm, 20, 2));
	EXPECT_EQ(std::string(80 - 58, ' '), row_text(dasm, 3).substr(58));
}
