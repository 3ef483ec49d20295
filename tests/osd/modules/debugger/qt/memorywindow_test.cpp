// The memory window: the data-format menu against the region's own choice,
// bytes per line, the expression, the writer of a value and its layout record.
#include "qt_test_support.h"

#include "memorywindow.h"

#include "debug/dvmemory.h"
#include "xmlfile.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace {

using qt_test::QtDebuggerTest;

// The cast is unchecked and relies on the window's view being a memory view. The reference is
// valid only as long as the window lives.
debug_view_memory &memoryOf(MemoryWindow &window)
{
	return static_cast<debug_view_memory &>(*window.memoryView()->view());
}

// Gives the index of the first entry containing the text, or -1. The callers assert on the result
// before they use it as an index.
int sourceNamed(QComboBox &box, const char *part)
{
	for (int i = 0; i < box.count(); ++i)
		if (box.itemText(i).contains(part))
			return i;
	return -1;
}

TEST_F(QtDebuggerTest, MemoryFormatsFollowTheRegionAndTheMenu)
{
	MemoryWindow window(&machine());
	debug_view_memory &memory = memoryOf(window);
	QActionGroup &formats = *window.findChild<QActionGroup *>("dataformat");
	EXPECT_EQ(formats.checkedAction()->objectName().toStdString(), "formatActOne");
	// The signal comes from a user's choice or trigger(), not from setChecked(), so the spy tells
	// a menu that was merely brought up to date from one that was operated.
	QSignalSpy triggered(&formats, &QActionGroup::triggered);

	// the array of two 16-bit values asks for 2-byte chunks: checked, not triggered
	QComboBox &box = *window.findChild<QComboBox *>("memoryregion");
	const int pair = sourceNamed(box, "pair");
	ASSERT_GE(pair, 0) << box.itemText(0).toStdString();
	// Choosing the region must set the view's format and move the check mark with it.
	box.setCurrentIndex(pair);
	EXPECT_EQ(memory.get_data_format(), 2);
	EXPECT_EQ(formats.checkedAction()->objectName().toStdString(), "formatActTwo");
	// A triggered action would count as the user's own choice of format; here the region made it.
	EXPECT_EQ(triggered.count(), 0);

	// An empty shortcut means the action must have none.
	struct row { const char *name; const char *shortcut; int format; };
	const row rows[] = {
		{ "formatActFour", "Ctrl+4", 4 }, { "formatAct32bitFloat", "Ctrl+9", 9 },
		{ "formatAct64bitFloat", "", 10 }, { "formatAct80bitFloat", "", 11 }, { "formatActOne", "Ctrl+1", 1 },
	};
	for (const row &r : rows)
	{
		QAction *const action = window.dataFormatMenuItem(r.name);
		ASSERT_NE(action, nullptr) << r.name;
		EXPECT_EQ(action->shortcut(), QKeySequence(r.shortcut)) << r.name;
		action->trigger();
		EXPECT_EQ(memory.get_data_format(), r.format) << r.name;
	}
	// The lookup goes by object name and finds the reverse action as well as the formats; an
	// unknown name gives null.
	EXPECT_EQ(window.dataFormatMenuItem("reverse"), window.findChild<QAction *>("reverse"));
	EXPECT_EQ(window.dataFormatMenuItem("nothing"), nullptr);
}

TEST_F(QtDebuggerTest, MemoryBytesPerLineHaveAFloorOfOne)
{
	MemoryWindow window(&machine());
	debug_view_memory &memory = memoryOf(window);
	// From 2 the calls lead to 3, then back through 2 to 1, and the last decrease must leave 1 as
	// it is.
	memory.set_chunks_per_row(2);
	window.increaseBytesPerLine(false);
	EXPECT_EQ(memory.chunks_per_row(), 3u);
	window.decreaseBytesPerLine(false);
	window.decreaseBytesPerLine(false);
	EXPECT_EQ(memory.chunks_per_row(), 1u);
	window.decreaseBytesPerLine(false);
	EXPECT_EQ(memory.chunks_per_row(), 1u);
}

// Grown with Ctrl+O to one byte a row and sent to its end, the window shows
// the last row with the cursor on the last address, and End keeps it there.
TEST_F(QtDebuggerTest, MemoryGrownToItsEndShowsTheLastRow)
{
	MemoryWindow window(&machine());
	window.resize(800, 400);
	window.show();
	DebuggerMemView &view = *window.memoryView();
	// Renders the view at once, without waiting for the event loop, before sizes and positions are
	// read.
	view.grab();
	debug_view_memory &memory = memoryOf(window);
	QAction *decrease = nullptr;
	// The action is found by its shortcut, so a changed key fails the assertion below.
	for (QAction *action : window.findChildren<QAction *>())
		if (action->shortcut() == QKeySequence("Ctrl+O"))
			decrease = action;
	ASSERT_NE(decrease, nullptr);
	// The presses after one byte a row is reached change nothing; the check that follows makes
	// sure that 20 were enough.
	for (int i = 0; i < 20; ++i)
		decrease->trigger();
	EXPECT_EQ(memory.chunks_per_row(), 1u);
	// Ctrl+End goes to the end of the space. With one byte a row, a row starts and ends at the
	// same address, so End, Home and End again must all stay on 0xffff.
	for (const auto &[key, modifiers] : { std::pair(Qt::Key_End, Qt::ControlModifier), std::pair(Qt::Key_End, Qt::NoModifier),
			std::pair(Qt::Key_Home, Qt::NoModifier), std::pair(Qt::Key_End, Qt::NoModifier) })
	{
		QTest::keyClick(&view, key, modifiers);
		view.grab();
		const debug_view_xy cursor = memory.cursor_position();
		EXPECT_EQ(memory.get_cursor_pos(cursor).m_address, 0xffffu) << key;
		EXPECT_EQ(cursor.y, memory.total_size().y - 1) << key;
		// The cursor's row has to lie from the first visible row up to, but not including, the row
		// after the last visible one.
		EXPECT_GE(cursor.y, memory.visible_position().y) << key;
		EXPECT_LT(cursor.y, memory.visible_position().y + memory.visible_size().y) << key;
		EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum()) << key;
	}
}

TEST_F(QtDebuggerTest, MemoryExpressionScrollsItsRowToTheTop)
{
	MemoryWindow window(&machine());
	window.resize(800, 400);
	window.show();
	window.memoryView()->grab();
	debug_view_memory &memory = memoryOf(window);
	window.expressionLine()->setText("0x8000");
	window.expressionSubmitted();
	window.memoryView()->grab();
	EXPECT_TRUE(memory.cursor_visible());
	EXPECT_EQ(window.expressionLine()->text().toStdString(), "0x8000");
	// Being visible is not enough: the row of 0x8000 must be the topmost one.
	EXPECT_EQ(memory.visible_position().y, memory.cursor_position().y);
	EXPECT_EQ(memory.get_cursor_pos(memory.cursor_position()).m_address, 0x8000u);
}

// the window shown, its cursor on the program's counter
void showCounter(MemoryWindow &window)
{
	// The fixed size and the grab() at the end give a laid-out, painted view, which
	// rightClickTheCursor() needs to turn a cell into a pixel.
	window.resize(800, 400);
	window.show();
	window.expressionLine()->setText("0x8000");
	window.expressionSubmitted();
	window.memoryView()->grab();
}

// right-clicks the cursor's cell of the memory view
void rightClickTheCursor(MemoryWindow &window)
{
	DebuggerMemView &view = *window.memoryView();
	const debug_view &memory = *view.view();
	const QFontMetrics fm(view.font());
	// The width is averaged over 100 characters because horizontalAdvance() gives whole pixels:
	// 783 pixels for the string make 7.83 a character, where a single one would be rounded and the
	// error would grow with the column.
	const double width = fm.horizontalAdvance(QString(100, QLatin1Char('_'))) / 100.0;
	const int height = std::max(fm.lineSpacing(), 1);
	const debug_view_xy cursor = memory.cursor_position();
	const debug_view_xy top = memory.visible_position();
	// Aims at the middle of the cell, counted from the visible corner. With a width of 7.83 and a
	// height of 16, a cursor 12 columns right and 2 rows down gives (97, 40).
	const QPoint at(int((cursor.x - top.x + 0.5) * width), (cursor.y - top.y) * height + height / 2);
	// The position is relative to the viewport, the part of a scroll area that receives the mouse.
	QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
}

TEST_F(QtDebuggerTest, MemoryRightClickTellsTheWriter)
{
	// A known text, so that the first half can prove the clipboard was left alone when no writer
	// is known.
	QGuiApplication::clipboard()->setText("untouched");
	{
		MemoryWindow window(&machine());
		showCounter(window);
		const debug_view_xy before = window.memoryView()->view()->cursor_position();
		rightClickTheCursor(window);
		EXPECT_EQ(QToolTip::text().toStdString(), "UNKNOWN PC");
		EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "untouched");
		// The right click asks about the cell without moving the cursor.
		EXPECT_EQ(window.memoryView()->view()->cursor_position(), before);
	}

	// ld (8000h),a at 5 writes the counter
	system().command("trackmem");
	// The machine has to run with tracking on before a write can be recorded, so it goes on to its
	// stop and then for another millisecond.
	ASSERT_TRUE(system().run_until_stop());
	system().run(attotime::from_msec(1));
	MemoryWindow window(&machine());
	showCounter(window);
	rightClickTheCursor(window);
	EXPECT_EQ(QToolTip::text().toStdString(), "Address 8000 written at PC= 5");
	// Only the counter is copied, with the same padding blank that stands before the 5 in the tip.
	EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), " 5");
}

TEST_F(QtDebuggerTest, MemoryLayoutRecordAppliesTheStoredFormatLast)
{
	MemoryWindow probe(&machine());
	// The region's place in the list is looked up, not assumed, since the record stores it as an
	// index.
	const int pair = sourceNamed(*probe.findChild<QComboBox *>("memoryregion"), "pair");
	ASSERT_GE(pair, 0);
	// The region asks for 2-byte chunks while the record stores another format, so the two
	// compete.
	const std::string xml = "<window type=\"2\" memoryregion=\"" + std::to_string(pair) + "\" reverse=\"1\" addressmode=\"1\" dataformat=\"4\"/>";
	const util::xml::file::ptr root = util::xml::file::string_read(xml.c_str(), nullptr);
	ASSERT_TRUE(root);
	MemoryWindowQtConfig config;
	config.recoverFromXmlNode(*root->get_child("window"));
	MemoryWindow window(&machine());
	config.applyToQWidget(&window);
	debug_view_memory &memory = memoryOf(window);
	// The stored number is not the view's own: 4 in the record becomes 9, the format of
	// formatAct32bitFloat. Had the region been applied after it, the view would show 2.
	EXPECT_EQ(memory.get_data_format(), 9);
	EXPECT_TRUE(memory.reverse());
	EXPECT_TRUE(memory.physical());
	EXPECT_TRUE(window.findChild<QAction *>("reverse")->isChecked());
	EXPECT_EQ(window.findChild<QActionGroup *>("addressgroup")->checkedAction()->text().toStdString(), "Physical Addresses");

	MemoryWindowQtConfig back;
	back.buildFromQWidget(&window);
	const util::xml::file::ptr out = util::xml::file::create();
	util::xml::data_node &node = *out->add_child("window", nullptr);
	back.addToXmlDataNode(node);
	// The default of -1 makes a missing attribute fail. The format must come back as the stored 4,
	// not as the view's 9.
	EXPECT_EQ(node.get_attribute_int("memoryregion", -1), pair);
	EXPECT_EQ(node.get_attribute_int("reverse", -1), 1);
	EXPECT_EQ(node.get_attribute_int("addressmode", -1), 1);
	EXPECT_EQ(node.get_attribute_int("dataformat", -1), 4);
}

} // anonymous namespace
