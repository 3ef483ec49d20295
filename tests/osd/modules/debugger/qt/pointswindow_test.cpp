// The breakpoints window's two lists and the log window.
#include "qt_test_support.h"

#include "breakpointswindow.h"
#include "debuggerview.h"
#include "logwindow.h"

#include "xmlfile.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

using qt_test::QtDebuggerTest;

// the view's cells as text, one line per visible row
std::string viewText(DebuggerView &widget)
{
	// Grabbing renders the widget at once, without an event loop. The pixmap is dropped: the call
	// is made for the painting, and the cells are read only afterwards.
	widget.grab();
	const debug_view &view = *widget.view();
	const debug_view_xy size = view.visible_size();
	std::string text;
	for (int row = 0; row < size.y; ++row)
	{
		// Cells are stored row by row, so with 80 visible columns row 2, column 5 is cell 2 * 80 +
		// 5 = 165. Only the character is taken, not its attribute.
		for (int col = 0; col < size.x; ++col)
			text += char(view.viewdata()[row * size.x + col].byte);
		text += '\n';
	}
	return text;
}

TEST_F(QtDebuggerTest, PointsWindowSwitchesBetweenItsLists)
{
	BreakpointsWindow window(&machine());
	window.resize(800, 400);
	EXPECT_EQ(window.windowTitle().toStdString(), "Debug: All Breakpoints");
	EXPECT_EQ(window.listView()->view()->type(), VIEW_TYPE_BREAKPOINTS);
	// The actions are found by object name, and a missing one gives null, so the assertion stops
	// the test before either is used.
	QAction *const typeBreak = window.findChild<QAction *>("typebreak");
	QAction *const typeWatch = window.findChild<QAction *>("typewatch");
	ASSERT_TRUE(typeBreak && typeWatch);
	EXPECT_EQ(typeBreak->shortcut(), QKeySequence("Ctrl+1"));
	EXPECT_EQ(typeWatch->shortcut(), QKeySequence("Ctrl+2"));
	EXPECT_TRUE(typeBreak->isChecked());

	struct row { QAction *action; debug_view_type type; const char *title; };
	// The last row triggers the action that is already checked: the view is expected to be rebuilt
	// even when the list stays the same.
	const row rows[] = {
		{ typeWatch, VIEW_TYPE_WATCHPOINTS, "Debug: All Watchpoints" },
		{ typeBreak, VIEW_TYPE_BREAKPOINTS, "Debug: All Breakpoints" },
		{ typeBreak, VIEW_TYPE_BREAKPOINTS, "Debug: All Breakpoints" },
	};
	for (const row &r : rows)
	{
		// A QPointer turns null when its object is destroyed. Comparing plain addresses would
		// prove less, since a new view may be allocated where the old one was.
		QPointer<DebuggerView> before(window.listView());
		r.action->trigger();
		EXPECT_TRUE(before.isNull()) << r.title;
		ASSERT_NE(window.listView(), nullptr);
		EXPECT_EQ(window.listView()->view()->type(), r.type);
		EXPECT_EQ(window.windowTitle().toStdString(), r.title);
		EXPECT_TRUE(r.action->isChecked());
	}
}

TEST_F(QtDebuggerTest, PointsLayoutRecordRestoresTheList)
{
	struct row { const char *xml; int type; debug_view_type view; };
	// The value 4 names no list: the record keeps it as read, the window shows breakpoints, and
	// saving that window again gives 0.
	const row rows[] = {
		{ "<window type=\"5\" bwtype=\"1\"/>", 1, VIEW_TYPE_WATCHPOINTS },
		{ "<window type=\"5\" bwtype=\"0\"/>", 0, VIEW_TYPE_BREAKPOINTS },
		{ "<window type=\"5\" bwtype=\"4\"/>", 4, VIEW_TYPE_BREAKPOINTS },
	};
	for (const row &r : rows)
	{
		const util::xml::file::ptr root = util::xml::file::string_read(r.xml, nullptr);
		ASSERT_TRUE(root);
		BreakpointsWindowQtConfig config;
		config.recoverFromXmlNode(*root->get_child("window"));
		EXPECT_EQ(config.m_bwType, r.type);
		// A new window for each row keeps one row's list from passing for the result of the next.
		BreakpointsWindow window(&machine());
		config.applyToQWidget(&window);
		EXPECT_EQ(window.listView()->view()->type(), r.view) << r.xml;
		BreakpointsWindowQtConfig back;
		back.buildFromQWidget(&window);
		EXPECT_EQ(back.m_bwType, r.view == VIEW_TYPE_WATCHPOINTS ? 1 : 0);
	}
}

TEST_F(QtDebuggerTest, TheLogWindowFollowsTheErrorLog)
{
	// Made on the heap and not deleted here, because the fixture's TearDown deletes top-level
	// widgets that have no parent.
	auto *const main = new LogWindow(&machine());
	main->move(40, 60);
	LogWindow window(&machine(), main);
	EXPECT_EQ(window.windowTitle().toStdString(), "Debug: Machine Log");
	// The second window opens 100 pixels right of and below the main one: 40 + 100 = 140 and 60 +
	// 100 = 160.
	EXPECT_EQ(window.geometry(), QRect(140, 160, 800, 400));
	machine().logerror("first line of the log\n");
	EXPECT_NE(viewText(*window.logView()).find("first line of the log"), std::string::npos);
	machine().logerror("and a second\n");
	const std::string text = viewText(*window.logView());
	EXPECT_NE(text.find("and a second"), std::string::npos);
	// This relies on the check above: a missing second line would give npos, which is greater than
	// any position found.
	EXPECT_LT(text.find("first line"), text.find("and a second"));
}

} // anonymous namespace
