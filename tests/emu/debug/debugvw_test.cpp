/*
 * Checks when debug views redraw, notify and call back the front end, using a subclass that counts
 * these events instead of showing real content. The tests change a view through its setters or a
 * begin_update and end_update bracket, then compare the counters; front-end callbacks are counted
 * after flush_osd_updates. A manager subclass puts such views in its list, so updates by type and
 * removal can be checked the same way. The last test covers the expression helper, which keeps its
 * last good result when a new text fails.
 */
#include "debug/debugvw.h"

#include "../emu_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A view that counts its redraws, notifications and front-end callbacks;
// each redraw writes its number into every cell.
class counting_view : public debug_view
{
public:
	// The base gets this object's own address as the private pointer, which is what lets
	// osd_update cast it back to counting_view.
	counting_view(running_machine &machine, debug_view_type type)
		: debug_view(machine, type, &counting_view::osd_update, this)
	{
	}

	void add_source(const char *name, device_t *device)
	{
		// Appending keeps the first source added at the front, where source_for_device falls back
		// to it.
		m_source_list.push_back(std::make_unique<debug_view_source>(name, device));
	}
	// Writes the fields directly instead of through the setters, so only the two scroll
	// adjustments act and no notification is recorded.
	void move_cursor(debug_view_xy visible, debug_view_xy topleft, debug_view_xy cursor)
	{
		m_visible = visible;
		m_topleft = topleft;
		m_cursor = cursor;
		adjust_visible_x_for_cursor();
		adjust_visible_y_for_cursor();
	}

	int updates = 0;
	int callbacks = 0;
	// How many further redraws view_update still asks for; it counts down to zero, so the repeated
	// drawing ends.
	int extra_redraws = 0;
	std::vector<int> notifications;

protected:
	virtual void view_update() override
	{
		++updates;
		// The count is cut to a byte, so a test comparing a cell with a large count has to cast it
		// the same way.
		for (std::size_t cell = 0; cell < m_viewdata.size(); ++cell)
			m_viewdata[cell].byte = u8(updates);
		if (extra_redraws > 0)
		{
			--extra_redraws;
			// Set during the redraw itself, this makes the closing bracket draw once more before
			// it finishes.
			m_update_pending = true;
		}
	}
	virtual void view_notify(debug_view_notification type) override { notifications.push_back(type); }

private:
	static void osd_update(debug_view &view, void *osdprivate)
	{
		EXPECT_EQ(&view, osdprivate);
		++static_cast<counting_view *>(osdprivate)->callbacks;
	}
};

// the manager with views of the test's own in its list
class counting_view_manager : public debug_view_manager
{
public:
	using debug_view_manager::debug_view_manager;

	counting_view &add(running_machine &machine, debug_view_type type)
	{
		// The downcast holds because the view was created as a counting_view just here; the list
		// owns it, so the reference is good only until free_view.
		return static_cast<counting_view &>(*append_view(std::make_unique<counting_view>(machine, type)));
	}
};

class DebugViewTest : public testing::Test
{
protected:
	running_machine &machine() { return m_mini.machine(); }

	emu_test::mini_machine m_mini{ [] (machine_config &, device_t &) { } };
};

// An empty bracket changes nothing itself, so it draws only if a redraw was already pending.
void draw_now(debug_view &view)
{
	view.begin_update();
	view.end_update();
}

} // anonymous namespace


TEST_F(DebugViewTest, ANewViewDrawsOnceAndReportsOnce)
{
	counting_view view(machine(), VIEW_TYPE_CONSOLE);
	EXPECT_EQ(debug_view_xy(80, 10), view.visible_size());
	EXPECT_EQ(debug_view_xy(80, 10), view.total_size());
	EXPECT_EQ(debug_view_xy(0, 0), view.visible_position());
	EXPECT_FALSE(view.cursor_visible());
	EXPECT_FALSE(view.cursor_supported());
	// 80 columns by 10 rows give 800 cells, so index 799 below is the last one and shows that the
	// redraw reached the end.
	ASSERT_EQ(800U, view.viewdata_size());
	for (std::size_t cell = 0; cell < view.viewdata_size(); ++cell)
		ASSERT_EQ(0, view.viewdata()[cell].byte | view.viewdata()[cell].attrib);

	draw_now(view);
	EXPECT_EQ(1, view.updates);
	EXPECT_EQ(1, view.viewdata()[799].byte);
	draw_now(view);
	EXPECT_EQ(1, view.updates);
	view.flush_osd_updates();
	EXPECT_EQ(1, view.callbacks);
	view.flush_osd_updates();
	EXPECT_EQ(1, view.callbacks);
	EXPECT_TRUE(view.notifications.empty());
}

TEST_F(DebugViewTest, SettersNotifyAndRedrawOnlyOnChange)
{
	counting_view view(machine(), VIEW_TYPE_MEMORY);
	view.add_source("one", nullptr);
	view.add_source("two", nullptr);
	// Uses up the new view's pending first redraw, so the counts that follow come from the setters
	// alone.
	draw_now(view);

	struct row { const char *what; std::function<void ()> set; int notification; };
	const row rows[] = {
		{ "visible size", [&view] { view.set_visible_size(debug_view_xy(40, 5)); }, VIEW_NOTIFY_VISIBLE },
		{ "visible position", [&view] { view.set_visible_position(debug_view_xy(3, 4)); }, VIEW_NOTIFY_VISIBLE },
		{ "cursor position", [&view] { view.set_cursor_position(debug_view_xy(1, 2)); }, VIEW_NOTIFY_CURSOR },
		{ "cursor visible", [&view] { view.set_cursor_visible(true); }, VIEW_NOTIFY_CURSOR },
		{ "source", [&view] { view.set_source(*view.source(1)); }, VIEW_NOTIFY_SOURCE },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		const int updates = view.updates;
		view.notifications.clear();
		r.set();
		EXPECT_EQ(std::vector<int>{ r.notification }, view.notifications);
		EXPECT_EQ(updates + 1, view.updates);
		// The second call passes the value already set, so neither counter may move.
		r.set();
		EXPECT_EQ(1U, view.notifications.size());
		EXPECT_EQ(updates + 1, view.updates);
	}
	// The 40 by 5 size from the first row is still in force: 200 cells.
	EXPECT_EQ(200U, view.viewdata_size());
	EXPECT_EQ(view.source(1), view.source());

	// inside an outer bracket: notified at once, drawn at the outer close
	view.notifications.clear();
	const int updates = view.updates;
	view.begin_update();
	view.set_visible_size(debug_view_xy(20, 2));
	view.set_cursor_position(debug_view_xy(5, 1));
	EXPECT_EQ((std::vector<int>{ VIEW_NOTIFY_VISIBLE, VIEW_NOTIFY_CURSOR }), view.notifications);
	EXPECT_EQ(updates, view.updates);
	view.end_update();
	EXPECT_EQ(updates + 1, view.updates);
	EXPECT_EQ(40U, view.viewdata_size());

	// a redraw that asks for another runs again before the bracket closes
	view.extra_redraws = 2;
	view.set_visible_size(debug_view_xy(20, 3));
	// One redraw for the new size plus the two extra ones, on top of the one already counted since
	// updates was read: 1 + 3 = 4.
	EXPECT_EQ(updates + 4, view.updates);
	EXPECT_EQ(u8(updates + 4), view.viewdata()[59].byte);
}

TEST_F(DebugViewTest, CursorScrollsToTheSecondToLastRowOrColumn)
{
	struct row { int top; int cursor; int expected; };
	// With 10 visible rows the cursor may sit at most 8 below the top: cursor 9 moves the top to 9
	// - 8 = 1, and 30 moves it to 22. A cursor above the top becomes the top, as 0 does from 5; 7
	// is already in view from 5 and moves nothing.
	const row rows[] = { { 0, 9, 1 }, { 0, 8, 0 }, { 5, 0, 0 }, { 5, 7, 5 }, { 5, 14, 6 }, { 0, 30, 22 } };
	counting_view view(machine(), VIEW_TYPE_STATE);
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.cursor);
		view.move_cursor(debug_view_xy(10, 10), debug_view_xy(r.top, r.top), debug_view_xy(r.cursor, r.cursor));
		EXPECT_EQ(debug_view_xy(r.expected, r.expected), view.visible_position());
	}
	EXPECT_TRUE(view.notifications.empty());
}

TEST_F(DebugViewTest, SourceForDeviceFallsBackToTheFirst)
{
	counting_view view(machine(), VIEW_TYPE_DISASSEMBLY);
	device_t &root = m_mini.root();
	// With no sources at all there is nothing to fall back to, so the result is null.
	EXPECT_EQ(nullptr, view.source_for_device(&root));
	view.add_source("region", nullptr);
	EXPECT_STREQ("region", view.source_for_device(&root)->name());
	view.add_source("root", &root);
	EXPECT_STREQ("root", view.source_for_device(&root)->name());
	EXPECT_EQ(&root, view.source_for_device(&root)->device());
	EXPECT_EQ(2U, view.source_count());
	EXPECT_STREQ("region", view.first_source()->name());
	EXPECT_EQ(nullptr, view.source(2));
}

TEST_F(DebugViewTest, ManagerMakesKnownTypesAndUpdatesBySelection)
{
	counting_view_manager manager(machine());
	// Each of these types must throw; reaching ADD_FAILURE means a view was made.
	for (const int type : { 8, 0, -1 })
	{
		try
		{
			manager.alloc_view(debug_view_type(type), nullptr, nullptr);
			ADD_FAILURE() << type;
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ(util::string_format("Attempt to create invalid debug view type %d\n", type), error.what());
		}
	}
	EXPECT_EQ(nullptr, manager.first_view());

	counting_view &console = manager.add(machine(), VIEW_TYPE_CONSOLE);
	counting_view &memory = manager.add(machine(), VIEW_TYPE_MEMORY);
	counting_view &log = manager.add(machine(), VIEW_TYPE_LOG);
	counting_view *const views[] = { &console, &memory, &log };
	EXPECT_EQ(&console, manager.first_view());
	EXPECT_EQ(&memory, console.next());
	EXPECT_EQ(&log, memory.next());

	struct row { const char *what; std::function<void ()> update; std::vector<int> counts; };
	// The counts are running totals, so each row builds on the ones before it and their order
	// matters.
	const row rows[] = {
		{ "all", [&manager] { manager.update_all(VIEW_TYPE_NONE); }, { 1, 1, 1 } },
		{ "consoles", [&manager] { manager.update_all(VIEW_TYPE_CONSOLE); }, { 2, 1, 1 } },
		{ "all but consoles", [&manager] { manager.update_all_except(VIEW_TYPE_CONSOLE); }, { 2, 2, 2 } },
		{ "all but none", [&manager] { manager.update_all_except(VIEW_TYPE_NONE); }, { 3, 3, 3 } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		r.update();
		for (int i = 0; i < 3; ++i)
			EXPECT_EQ(r.counts[i], views[i]->updates) << i;
	}

	// a view inside its own bracket is only marked
	memory.begin_update();
	// The open bracket holds the redraw back, so the count stays at 3 until end_update raises it
	// to 4.
	manager.update_all(VIEW_TYPE_MEMORY);
	EXPECT_EQ(3, memory.updates);
	memory.end_update();
	EXPECT_EQ(4, memory.updates);

	manager.flush_osd_updates();
	manager.flush_osd_updates();
	// Several redraws before the first flush merge into one callback per view, and the second
	// flush adds none.
	for (counting_view *view : views)
		EXPECT_EQ(1, view->callbacks);

	// This view lives on the stack and was never appended, so free_view must leave both it and the
	// list alone.
	counting_view stranger(machine(), VIEW_TYPE_LOG);
	manager.free_view(stranger);
	// Unlinks from the middle, then from the head below; the references to freed views must not be
	// used afterwards.
	manager.free_view(memory);
	EXPECT_EQ(&log, console.next());
	manager.free_view(console);
	EXPECT_EQ(&log, manager.first_view());
}

TEST_F(DebugViewTest, ExpressionKeepsItsResultThroughBadTexts)
{
	symbol_table table;
	u64 x = 4;
	// The symbol is registered by address, so assigning to x later changes what the expression
	// reads.
	table.add("x", symbol_table::RW_READ_ONLY, &x);
	debug_view_expression expression(machine());
	expression.set_context(&table);
	EXPECT_EQ(&table, expression.context());
	EXPECT_TRUE(expression.dirty());
	EXPECT_STREQ("0", expression.string());
	EXPECT_EQ(0U, expression.value());
	// The first recompute reports a change even though the value stays 0, because the expression
	// started dirty.
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(0U, expression.value());
	EXPECT_FALSE(expression.dirty());
	EXPECT_FALSE(expression.recompute());

	expression.set_string("x+1");
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(5U, expression.value());
	EXPECT_FALSE(expression.recompute());
	x = 9;
	// The text is unchanged, but x + 1 is now 10, so the new value alone counts as a change.
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(0xaU, expression.value());

	// a text that does not parse: the previous one goes on computing
	expression.set_string("(x");
	// Reports a change for the new text although the value stays; string() then returns the
	// rejected text, not the one computing.
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(0xaU, expression.value());
	EXPECT_STREQ("(x", expression.string());
	x = 0x10;
	EXPECT_TRUE(expression.recompute());
	// 0x10 + 1 shows that "x+1" is still the expression being evaluated.
	EXPECT_EQ(0x11U, expression.value());

	// an evaluation fault keeps the result
	expression.set_string("1/(x-x)");
	// This text parses but divides by zero when evaluated, a different failure from the one above.
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(0x11U, expression.value());

	// under a context where neither text parses, the result stays
	symbol_table other;
	expression.set_string("x+1");
	EXPECT_TRUE(expression.recompute());
	// The new table has no x, so the earlier "x+1" cannot be parsed again as a fallback.
	expression.set_context(&other);
	expression.set_string("y+(");
	EXPECT_TRUE(expression.recompute());
	EXPECT_EQ(0x11U, expression.value());
	EXPECT_FALSE(expression.recompute());
	EXPECT_EQ(0x11U, expression.value());
}
