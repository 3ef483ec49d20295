// The debug view widget: colours, cell geometry, scroll ranges, clicks, keys
// and the font options.
#include "qt_test_support.h"

#include "debuggerview.h"

#include "debug/dvdisasm.h"
#include "debug/dvmemory.h"
#include "osdoptions.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <tuple>

namespace {

using qt_test::QtDebuggerTest;

// Checks the debug view widget through what it paints and how it answers input. Each widget test
// makes a view of its own, sizes it in character cells and grabs an image of it, which forces a
// paint, before it reads colours, scroll ranges or the cursor. The expected cell size is worked
// out here from the widget's own font, so the tests hold for whatever font the host provides.
// Colours and fonts are also tested as plain functions, without a view.
struct cell_size
{
	double width;
	int height;
};

cell_size cell_of(const QWidget &widget)
{
	const QFontMetrics fm(widget.font());
	// The width is the average over 100 characters and keeps its fraction: 801 pixels give 8.01,
	// where measuring a single character would give a whole 8 and drift by a pixel every hundred
	// columns.
	return { fm.horizontalAdvance(QString(100, QLatin1Char('_'))) / 100.0, std::max(fm.lineSpacing(), 1) };
}

TEST(DebuggerViewColours, FollowTheAttributeRulesInOrder)
{
	struct row { u8 attrib; QColor fg; QColor bg; };
	// The rows show which bits win. 0x90 looks like 0x10, so the grey beats the 0x80 background;
	// 0x22 has a colour of its own, not one of its two parts; 0x05 is blue although 0x01 alone is
	// red; and 0x49 is green in spite of 0x01 and 0x08. Bit 0x08 halves the way to the background:
	// red on white gives (0 + 255) / 2 = 127 for green and blue, and black on yellow gives 127,
	// 127, 0.
	const row rows[] = {
		{ 0x00, QColor(0, 0, 0), QColor(255, 255, 255) },
		{ 0x80, QColor(0, 0, 0), QColor(198, 226, 255) },
		{ 0x10, QColor(0, 0, 0), QColor(224, 224, 224) },
		{ 0x90, QColor(0, 0, 0), QColor(224, 224, 224) },
		{ 0x02, QColor(0, 0, 0), QColor(255, 128, 128) },
		{ 0x20, QColor(0, 0, 0), QColor(255, 255, 0) },
		{ 0x22, QColor(0, 0, 0), QColor(255, 192, 128) },
		{ 0x01, QColor(255, 0, 0), QColor(255, 255, 255) },
		{ 0x05, QColor(0, 0, 255), QColor(255, 255, 255) },
		{ 0x28, QColor(127, 127, 0), QColor(255, 255, 0) },
		{ 0x09, QColor(255, 127, 127), QColor(255, 255, 255) },
		{ 0x40, QColor(0, 128, 0), QColor(255, 255, 255) },
		{ 0x49, QColor(0, 128, 0), QColor(255, 255, 255) },
	};
	for (const row &r : rows)
	{
		const DebuggerViewColours colours = debuggerViewColours(r.attrib);
		EXPECT_EQ(colours.foreground.rgba(), r.fg.rgba()) << "attrib " << int(r.attrib);
		EXPECT_EQ(colours.background.rgba(), r.bg.rgba()) << "attrib " << int(r.attrib);
	}
}

TEST(DebuggerViewFont, ComesFromTheOptions)
{
	struct row { const char *family; const char *size; const char *expected; int points; };
	// Both "auto" and an empty name lead to Courier New, and a size of zero or below leads to 11
	// points. A fraction is cut off, not rounded: 12.7 gives 12.
	const row rows[] = {
		{ "auto", "0", "Courier New", 11 },
		{ "", "-1", "Courier New", 11 },
		{ "DejaVu Sans Mono", "12.7", "DejaVu Sans Mono", 12 },
		{ "auto", "9", "Courier New", 9 },
	};
	for (const row &r : rows)
	{
		osd_options options;
		options.set_value("debugger_font", r.family, 151);
		options.set_value("debugger_font_size", r.size, 151);
		const QFont font = debuggerViewFont(options);
		// Qt returns the family that was asked for, not the one it found, so this holds on a host
		// without these fonts.
		EXPECT_EQ(font.family().toStdString(), r.expected) << r.family;
		EXPECT_EQ(font.pointSize(), r.points) << r.size;
		EXPECT_TRUE(font.fixedPitch());
		EXPECT_EQ(font.styleHint(), QFont::TypeWriter);
	}
}

// the pixel at the middle of a cell's left half, clear of the glyph's strokes
QColor pixel_of_cell(const QImage &image, const cell_size &cell, int col, int row)
{
	// Takes the pixel one in from the cell's top left corner. The column is multiplied by the
	// fractional width before it is cut to a whole number: column 20 at 8.01 starts at 160, so the
	// pixel read is 161.
	return image.pixelColor(int(col * cell.width) + 1, row * cell.height + 1);
}

TEST_F(QtDebuggerTest, DisassemblyLinesShowTheirColoursOnScreen)
{
	DebuggerView view(VIEW_TYPE_DISASSEMBLY, &machine(), nullptr);
	auto &dasm = static_cast<debug_view_disasm &>(*view.view());
	dasm.set_expression("curpc");
	view.resize(600, 300);
	const cell_size cell = cell_of(view);
	// An image is a copy of one paint, so a new one is grabbed below once the cursor is visible.
	QImage image = view.grab().toImage();
	// the current PC's line is the first: yellow, after its grey address column
	const int pc_row = dasm.cursor_position().y;
	EXPECT_EQ(pixel_of_cell(image, cell, 20, pc_row), QColor(255, 255, 0));
	EXPECT_EQ(pixel_of_cell(image, cell, 20, pc_row + 1), QColor(255, 255, 255));
	// the cursor on the PC's line: selected and current
	dasm.set_cursor_visible(true);
	image = view.grab().toImage();
	EXPECT_EQ(pixel_of_cell(image, cell, 20, pc_row), QColor(255, 192, 128));
	// the address column is ancillary
	EXPECT_EQ(pixel_of_cell(image, cell, 0, pc_row + 2), QColor(224, 224, 224));
}

TEST_F(QtDebuggerTest, ScrollRangesFollowTheTotalSize)
{
	DebuggerView view(VIEW_TYPE_DISASSEMBLY, &machine(), nullptr);
	static_cast<debug_view_disasm &>(*view.view()).set_expression("curpc");
	const cell_size cell = cell_of(view);
	const int rows = 4;
	// Exactly four rows high, so the vertical range can be predicted from the total alone.
	const int height = rows * cell.height;
	// wider than the view: no horizontal range, no extra row
	view.resize(int(std::ceil(400 * cell.width)), height);
	// The paint has to happen before the ranges are read, here and after the second resize.
	view.grab();
	const debug_view_xy total = view.view()->total_size();
	ASSERT_LT(total.x, 400);
	ASSERT_GT(total.y, rows);
	EXPECT_EQ(view.horizontalScrollBar()->minimum(), 0);
	EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
	// The maximum is the top row at which the last row is still in sight: 100 rows in a view of 4
	// would give 96.
	EXPECT_EQ(view.verticalScrollBar()->maximum(), total.y - rows);
	// one column too many: the horizontal range is 0 to 1 and one more row
	view.resize(int(std::ceil((total.x - 1) * cell.width)), height);
	// The width was rounded up for a reason: 99 columns of 8.01 need 792.99 pixels, and cutting
	// that to 792 would leave room for only 98 whole columns. The check below makes sure that
	// exactly one column is out of sight.
	view.grab();
	ASSERT_EQ(view.view()->visible_size().x, total.x - 1);
	ASSERT_EQ(view.view()->total_size().x, total.x);
	EXPECT_EQ(view.horizontalScrollBar()->maximum(), 1);
	EXPECT_EQ(view.verticalScrollBar()->maximum(), view.view()->total_size().y - rows + 1);
}

TEST_F(QtDebuggerTest, FollowEndHoldsOnlyAtTheEnd)
{
	// The same output is printed twice, once with the bar at the end and once scrolled to the top.
	// Only the first may move along with the new lines.
	for (const bool scrolled : { false, true })
	{
		DebuggerView view(VIEW_TYPE_CONSOLE, &machine(), nullptr);
		view.setFollowEnd(true);
		const cell_size cell = cell_of(view);
		view.resize(int(40 * cell.width), 3 * cell.height);
		// Six lines in a view of three rows give the bar a range; without one, the top and the end
		// would be the same place.
		for (int i = 0; i < 6; ++i)
			system().console().printf("line %d\n", i);
		view.grab();
		QScrollBar *const bar = view.verticalScrollBar();
		ASSERT_GT(bar->maximum(), 0);
		bar->setValue(scrolled ? 0 : bar->maximum());
		const int before = bar->maximum();
		for (int i = 0; i < 4; ++i)
			system().console().printf("more %d\n", i);
		view.grab();
		// Without this growth the next check would prove nothing, since a bar that never moved
		// would still stand at the end.
		ASSERT_GT(bar->maximum(), before);
		EXPECT_EQ(bar->value(), scrolled ? 0 : bar->maximum()) << "scrolled " << scrolled;
	}
}

TEST_F(QtDebuggerTest, ALeftClickPutsTheCursorOnTheCell)
{
	DebuggerView view(VIEW_TYPE_DISASSEMBLY, &machine(), nullptr);
	auto &dasm = static_cast<debug_view_disasm &>(*view.view());
	dasm.set_expression("curpc");
	view.resize(600, 300);
	view.show();
	view.grab();
	const cell_size cell = cell_of(view);
	// The point lies in the middle of column 12, row 3, so rounding cannot push it into a
	// neighbouring cell.
	const QPoint at(int(12.5 * cell.width), int(3.5 * cell.height));
	// The other buttons go first, while the cursor is still hidden; after a left click their lack
	// of effect would not show.
	for (const Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton })
	{
		QTest::mousePress(view.viewport(), button, Qt::NoModifier, at);
		QTest::mouseRelease(view.viewport(), button, Qt::NoModifier, at);
		EXPECT_FALSE(dasm.cursor_visible()) << "button " << button;
	}
	QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
	EXPECT_TRUE(dasm.cursor_visible());
	EXPECT_EQ(dasm.cursor_position().y, 3);
}

// sends a key as the keyboard would and tells whether the widget took it
bool press(QWidget &widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
	// The event carries no text, only the key and its modifiers, so the widget has to work from
	// the key code. sendEvent returns after delivery, which makes the accepted flag final when it
	// is read.
	QKeyEvent event(QEvent::KeyPress, key, modifiers);
	QCoreApplication::sendEvent(&widget, &event);
	return event.isAccepted();
}

TEST_F(QtDebuggerTest, HexKeysWriteMemoryInLowerCase)
{
	DebuggerView view(VIEW_TYPE_MEMORY, &machine(), nullptr);
	view.resize(800, 300);
	view.grab();
	debug_view &memory = *view.view();
	const debug_view_xy start = memory.cursor_position();
	struct row { Qt::Key key; u8 high_nibble; };
	const row rows[] = {
		{ Qt::Key_0, 0x0 }, { Qt::Key_7, 0x7 }, { Qt::Key_9, 0x9 },
		{ Qt::Key_A, 0xa }, { Qt::Key_C, 0xc }, { Qt::Key_F, 0xf },
	};
	for (const row &r : rows)
	{
		// Each round clears the byte and puts the cursor back on its first digit, so one key fills
		// the high nibble alone: key 7 turns 0x00 into 0x70.
		system().main_ram()[0] = 0x00;
		memory.set_cursor_position(start);
		EXPECT_TRUE(press(view, r.key));
		EXPECT_EQ(system().main_ram()[0], r.high_nibble << 4) << "key " << r.key;
		EXPECT_TRUE(memory.cursor_visible());
	}
	// Shift makes no difference: A and a send "a"
	system().main_ram()[0] = 0x00;
	memory.set_cursor_position(start);
	EXPECT_TRUE(press(view, Qt::Key_B, Qt::ShiftModifier));
	EXPECT_EQ(system().main_ram()[0], 0xb0);
	// G and Enter are left to the window
	for (const Qt::Key key : { Qt::Key_G, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab })
	{
		system().main_ram()[0] = 0x00;
		memory.set_cursor_position(start);
		// A refused key must change neither the byte nor the cursor; otherwise it would act twice,
		// here and in the window.
		EXPECT_FALSE(press(view, key)) << "key " << key;
		EXPECT_EQ(system().main_ram()[0], 0x00);
		EXPECT_EQ(memory.cursor_position(), start);
	}
}

TEST_F(QtDebuggerTest, MotionKeysMoveTheCursor)
{
	DebuggerView view(VIEW_TYPE_MEMORY, &machine(), nullptr);
	view.resize(800, 300);
	view.grab();
	debug_view &memory = *view.view();
	memory.set_cursor_visible(true);
	const debug_view_xy start = memory.cursor_position();
	// from the cursor one row down and two digits right, where every key moves it
	press(view, Qt::Key_Down);
	press(view, Qt::Key_Right);
	press(view, Qt::Key_Right);
	const debug_view_xy middle = memory.cursor_position();
	ASSERT_EQ(middle.y, start.y + 1);
	// A step may skip the gap between two groups of digits, so only its direction is relied on
	// here and below.
	ASSERT_GT(middle.x, start.x);
	struct row { Qt::Key key; int dx; int dy; };
	const row rows[] = {
		{ Qt::Key_Up, 0, -1 }, { Qt::Key_Down, 0, 1 }, { Qt::Key_Left, -1, 0 }, { Qt::Key_Right, 1, 0 },
	};
	for (const row &r : rows)
	{
		memory.set_cursor_position(middle);
		EXPECT_TRUE(press(view, r.key));
		const debug_view_xy now = memory.cursor_position();
		EXPECT_EQ(now.y - middle.y, r.dy) << "key " << r.key;
		// Reduces the step to its sign: from column 12 to 14 gives 1 - 0 = 1, to column 10 gives 0
		// - 1 = -1, and no change gives 0.
		EXPECT_EQ((now.x > middle.x) - (now.x < middle.x), r.dx) << "key " << r.key;
	}
	for (const Qt::Key key : { Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown })
	{
		// For these keys only the acceptance is checked, not where the cursor lands.
		memory.set_cursor_position(middle);
		EXPECT_TRUE(press(view, key)) << "key " << key;
	}
}

} // anonymous namespace

namespace {

// Control comes from the application's keyboard state, which QTest's key
// clicks set as a keyboard would
TEST_F(QtDebuggerTest, ControlTurnsHomeAndEndIntoTheirWholeViewCodes)
{
	DebuggerView view(VIEW_TYPE_MEMORY, &machine(), nullptr);
	view.resize(800, 300);
	view.show();
	view.grab();
	debug_view &memory = *view.view();
	memory.set_cursor_visible(true);
	// Three rows down and four digits right leave room to the left and above, so that each key has
	// somewhere to go.
	for (int i = 0; i < 3; ++i)
		QTest::keyClick(&view, Qt::Key_Down);
	for (int i = 0; i < 4; ++i)
		QTest::keyClick(&view, Qt::Key_Right);
	const debug_view_xy middle = memory.cursor_position();
	ASSERT_GT(middle.y, 0);
	struct row { Qt::Key key; Qt::KeyboardModifiers mods; bool same_row; bool moved_left; };
	const row rows[] = {
		{ Qt::Key_Home, Qt::NoModifier, true, true },
		{ Qt::Key_Home, Qt::ControlModifier, false, true },
		{ Qt::Key_End, Qt::NoModifier, true, false },
		{ Qt::Key_End, Qt::ControlModifier, false, false },
		{ Qt::Key_Left, Qt::ControlModifier, true, true },
		{ Qt::Key_Right, Qt::ControlModifier, true, false },
	};
	for (const row &r : rows)
	{
		memory.set_cursor_position(middle);
		QTest::keyClick(&view, r.key, r.mods);
		const debug_view_xy now = memory.cursor_position();
		EXPECT_EQ(now.y == middle.y, r.same_row) << "key " << r.key << " mods " << int(r.mods);
		// Moving to an earlier row counts as moving left, whatever the column. Control with Home
		// leaves the row upwards and gives true; Control with End goes down to a later row and
		// gives false, provided it does not land further left.
		EXPECT_EQ(now.x < middle.x || now.y < middle.y, r.moved_left) << "key " << r.key << " mods " << int(r.mods);
	}
}

} // anonymous namespace
