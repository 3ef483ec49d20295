// The state view: its generic rows by screen count, its columns, the
// dividers, change marks across a step, and values cut or padded to width.
#include "debug/dvstate.h"

#include "dbg_view_machine.h"

#include "video/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;

// registers whose texts differ from their widths: one shorter, one longer
class state_rows_device : public device_t, public device_state_interface
{
public:
	state_rows_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	// SHORT and LONG get rows, entry 1 shows as a divider and HIDDEN gets none, so with cycles,
	// flags and their own divider the view has six rows.
	void device_start() override
	{
		state_add(0, "SHORT", m_short).formatstr("%8X");
		state_add(std::make_unique<device_state_entry>(1, this));
		state_add(2, "LONG", m_long).formatstr("%6s");
		state_add(3, "HIDDEN", m_long).set_hidden();
	}
	// Eleven characters for an entry that asks for a string. LONG is formatted as %6s, so its row
	// shows TOOLON, while SHORT keeps its number.
	void state_string_export(const device_state_entry &, std::string &str) const override { str = "TOOLONGTEXT"; }

private:
	u32 m_short = 0x12;
	u32 m_long = 0;
};

emu::detail::device_type_impl_base STATE_ROWS_record{
		emu::detail::device_tag_struct<state_rows_device>{}, "state_rows", "State Rows Device", __FILE__ };

state_rows_device::state_rows_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, STATE_ROWS_record, tag, owner, clock)
	, device_state_interface(mconfig, *this)
{
}

// the symbol of each row, without its leading blanks
std::vector<std::string> state_symbols(debug_view &view)
{
	draw(view);
	std::vector<std::string> result;
	for (int row = 0; row < view.total_size().y; ++row)
	{
		std::string const text = row_text(view, row);
		std::size_t const start = text.find_first_not_of(' ');
		// Takes the first word: in "     PC  00000000 " start is 5 and the next blank is at 7,
		// which gives PC. A divider gives its 18 dashes, as blanks follow them in the 40 columns.
		// An entirely blank row would make substr throw, since start is then npos.
		result.push_back(text.substr(start, text.find(' ', start) - start));
	}
	return result;
}

std::vector<std::string> with_registers(std::vector<std::string> generic)
{
	for (const char *reg : { "flags", "------------------", "PC", "R0", "R1", "R2", "R3" })
		generic.emplace_back(reg);
	return generic;
}

} // anonymous namespace


TEST(StateViewRows, GenericRowsFollowTheScreenCount)
{
	struct machine { int screens; std::vector<std::string> rows; };
	for (const machine &c : std::initializer_list<machine>{
			{ 0, with_registers({ "cycles" }) },
			{ 1, with_registers({ "cycles", "beamx", "beamy", "frame" }) },
			{ 2, with_registers({ "cycles", "beamx0", "beamy0", "frame0", "beamx1", "beamy1", "frame1" }) } })
	{
		view_machine m{ [&c] (machine_config &config, device_t &)
		{
			for (int n = 0; n < c.screens; ++n)
				config.device_add(util::string_format("screen%d", n).c_str(), SCREEN, 0);
		} };
		auto &state = m.alloc<debug_view_state>(VIEW_TYPE_STATE);
		state.set_visible_size(debug_view_xy(40, 20));
		EXPECT_EQ(c.rows, state_symbols(state)) << c.screens << " screens";
		// 18 is a leading blank, 6 columns of symbol, 2 blanks, 8 columns of value and a closing
		// blank.
		EXPECT_EQ(18, state.total_size().x) << "symbols of 6, values of 8";
		EXPECT_EQ(int(c.rows.size()), state.total_size().y);
	}
}

TEST(StateViewRows, ColumnsDividersAndWidths)
{
	view_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add<state_rows_device>("rows", STATE_ROWS_record, 0);
	} };
	auto &state = m.alloc<debug_view_state>(VIEW_TYPE_STATE);
	state.set_visible_size(debug_view_xy(24, 8));
	draw(state);
	// Without screens the rows are cycles, flags, a divider and then PC, so PC is row 3.
	std::string const pc = row_text(state, 3);
	EXPECT_EQ("     PC  00000000 ", pc.substr(0, 18));
	EXPECT_EQ(std::string(6, ' '), pc.substr(18));
	EXPECT_EQ(" cycles  ", row_text(state, 0).substr(0, 9)) << "the symbol ends in column 6";
	EXPECT_EQ(std::string(18, '-') + std::string(6, ' '), row_text(state, 2)) << "dashes, then the blanks of an empty value";
	// Columns 0 to 7 are the leading blank, the symbol and one blank after it. The changed bit is
	// masked out, as it is no part of this check.
	for (int col = 0; col < 24; ++col)
		EXPECT_EQ((col <= 7) ? VIEW_ATTR_ANCILLARY : VIEW_ATTR_PLAIN, attrib_at(state, col, 3) & ~VIEW_ATTR_CHANGED) << col;

	// another device: its own rows, cut or padded to their widths
	state.set_source(*state.source_for_device(&m.device("rows")));
	draw(state);
	EXPECT_EQ(6, state.total_size().y) << "cycles, flags, a divider, SHORT, a divider, LONG";
	EXPECT_EQ("  SHORT  12       ", row_text(state, 3).substr(0, 18));
	EXPECT_EQ("   LONG  TOOLON   ", row_text(state, 5).substr(0, 18));
	EXPECT_EQ(" cycles  0        ", row_text(state, 0).substr(0, 18)) << "a device that does not execute";
	EXPECT_EQ("  flags  ???      ", row_text(state, 1).substr(0, 18));
}

TEST(StateViewRows, AStepMarksTheRegistersItChanged)
{
	view_machine m;
	// The load copies the word at 0x100 into R1, so one step changes PC and R1 and leaves the
	// other registers alone.
	m.cpu().place(0, { op(OP_LOAD, 1, 0x100), op(OP_NOP) });
	m.cpu().place(0x100, { 0x1234 });
	auto &state = m.alloc<debug_view_state>(VIEW_TYPE_STATE);
	state.set_visible_size(debug_view_xy(20, 10));

	// at each stop, the marked rows' symbols, twice over
	std::vector<std::vector<std::string>> marked;
	auto const marks = [&state] ()
	{
		draw(state);
		std::vector<std::string> result;
		for (int row = 0; row < state.total_size().y; ++row)
		{
			// Column 10 lies inside the value, which takes columns 9 to 16, so the mark tested is
			// that of the value.
			if (attrib_at(state, 10, row) & VIEW_ATTR_CHANGED)
				result.push_back(row_text(state, row).substr(0, 8));
		}
		return result;
	};
	m.osd.lines = { "step" };
	// Runs at each stop: the first pair of entries comes from the initial stop, the second from
	// the stop after the step. Nothing runs between the two draws of a pair, so the marks must
	// survive the forced update.
	m.osd.on_stop = [&] (device_t &)
	{
		marked.push_back(marks());
		m.views().update_all(VIEW_TYPE_STATE);
		marked.push_back(marks());
	};
	// The bound of 100 ends the loop if a stop fails to come; the size check below then reports
	// it.
	for (int i = 0; (i < 100) && (m.osd.stops.size() < 2); ++i)
		m.run(1);
	// The handler refers to locals that are destroyed before m, so it is removed while they still
	// exist.
	m.osd.on_stop = nullptr;
	ASSERT_EQ(4U, marked.size());
	EXPECT_EQ((std::vector<std::string>{ "     PC ", "     R1 " }), marked[2]);
	EXPECT_EQ(marked[2], marked[3]) << "a redraw without running keeps the marks";
	EXPECT_NE(std::string::npos, row_text(state, 5).find("00001234"));
}
