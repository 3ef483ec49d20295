// The disassembly window: breakpoints at its cursor on the CPU it shows, the
// CPU box, the right column and its layout record.
#include "qt_test_support.h"

#include "dasmwindow.h"
#include "debuggerview.h"

#include "debug/dvdisasm.h"
#include "xmlfile.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

using qt_test::QtDebuggerTest;

// Drives a disassembly window without a user: menu actions are triggered directly, and the outcome
// is read from the debugger's console, the CPUs' breakpoint lists and the view itself. The helpers
// find the Options menu's actions, the console text since a mark, and a CPU's entry in the box.
// The tests rely on the order of the actions in the menu and in the right column group. Enabled
// states and labels are read after dasmViewUpdated has run. The last test takes window records
// from XML through a config object to a window and back again.
QList<QAction *> optionsOf(QMainWindow &window)
{
	for (QAction *menu : window.menuBar()->actions())
		if (menu->text() == "&Options")
			return menu->menu()->actions();
	return {};
}

// Joins the lines printed after the mark, each ended by a newline. The mark has to be taken just
// before the action under test; an empty result means that nothing was printed.
std::string consoleSince(emu_test::dbg::z80_test_system &system, u32 mark)
{
	std::string text;
	for (const std::string &line : system.console_lines(mark))
		text += line + "\n";
	return text;
}

// Matches part of the entry's text, so the name may stand inside a longer description. Gives -1
// when no entry matches, which the caller has to check before using it as an index.
int indexOfSource(QComboBox &box, const char *name)
{
	for (int i = 0; i < box.count(); ++i)
		if (box.itemText(i).contains(name))
			return i;
	return -1;
}

TEST_F(QtDebuggerTest, DasmBreakpointsActOnTheCpuInTheBox)
{
	// The window opens on the visible CPU, so this is set before the window is made. The switch to
	// the other CPU below is then a real change of the box.
	system().cpu().set_visible_cpu(&system().maincpu());
	DasmWindow window(&machine());
	QComboBox &box = *window.findChild<QComboBox *>("cpu");
	EXPECT_EQ(window.windowTitle().toStdString(), "Debug: Disassembly View");
	const int sub = indexOfSource(box, ":subcpu");
	ASSERT_GE(sub, 0);
	EXPECT_EQ(window.dasmView()->view()->source()->device(), &system().maincpu());
	box.setCurrentIndex(sub);
	auto &dasm = static_cast<debug_view_disasm &>(*window.dasmView()->view());
	ASSERT_EQ(dasm.source()->device(), &system().subcpu());
	// The first three entries are taken by position: toggle, enable and run. The shortcut checks
	// below fail if that order changes.
	const QList<QAction *> options = optionsOf(window);
	QAction *const toggle = options[0];
	QAction *const enable = options[1];
	QAction *const run = options[2];
	EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::Key_F9));
	EXPECT_EQ(enable->shortcut(), QKeySequence(int(Qt::SHIFT) | int(Qt::Key_F9)));
	EXPECT_EQ(run->shortcut(), QKeySequence(Qt::Key_F4));

	// a hidden cursor: nothing printed, only the refresh flag
	WindowQt::s_refreshAll = false;
	u32 mark = system().console_mark();
	toggle->trigger();
	enable->trigger();
	EXPECT_TRUE(WindowQt::s_refreshAll);
	EXPECT_EQ(consoleSince(system(), mark), "");
	// Brings the actions in line with the cursor and the breakpoint under it. The test calls it by
	// hand after each change, before it reads labels or enabled states.
	window.dasmViewUpdated();
	for (QAction *action : { toggle, enable, run })
		EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
	EXPECT_EQ(toggle->text().toStdString(), "Toggle Breakpoint at Cursor");
	EXPECT_EQ(enable->text().toStdString(), "Disable Breakpoint at Cursor");

	dasm.set_cursor_visible(true);
	const offs_t address = dasm.selected_address();
	mark = system().console_mark();
	toggle->trigger();
	const device_debug::breakpoint *const bp = system().subcpu().debug()->breakpoint_find(address);
	ASSERT_NE(bp, nullptr);
	EXPECT_EQ(system().maincpu().debug()->breakpoint_find(address), nullptr);
	// The index is copied now because clearing the breakpoint further down removes it, and the
	// pointer must not be used after that. The console prints the index in hexadecimal, so index
	// 10 would read as A.
	const int index = bp->index();
	EXPECT_EQ(consoleSince(system(), mark), QString::asprintf("Breakpoint %X set\n", index).toStdString());
	window.dasmViewUpdated();
	EXPECT_EQ(toggle->text().toStdString(), "Clear Breakpoint at Cursor");
	EXPECT_TRUE(enable->isEnabled());

	mark = system().console_mark();
	enable->trigger();
	EXPECT_EQ(consoleSince(system(), mark), QString::asprintf("Breakpoint %X disabled\n", index).toStdString());
	window.dasmViewUpdated();
	EXPECT_EQ(enable->text().toStdString(), "Enable Breakpoint at Cursor");

	mark = system().console_mark();
	toggle->trigger();
	EXPECT_EQ(consoleSince(system(), mark), QString::asprintf("Breakpoint %X cleared\n", index).toStdString());
	EXPECT_EQ(system().subcpu().debug()->breakpoint_find(address), nullptr);

	// run to the cursor resumes the CPU of the box
	system().cpu().stop_execution();
	run->trigger();
	EXPECT_FALSE(system().cpu().execution_stopped());
}

TEST_F(QtDebuggerTest, DasmExpressionAndRightColumn)
{
	DasmWindow window(&machine());
	auto &dasm = static_cast<debug_view_disasm &>(*window.dasmView()->view());
	window.expressionLine()->setText("0x0d");
	// Setting the text alone does not move the view; expressionSubmitted passes it on, as the
	// Enter key would.
	window.expressionSubmitted();
	EXPECT_EQ(window.expressionLine()->text().toStdString(), "0x0d");
	EXPECT_STREQ(dasm.expression(), "0x0d");
	QActionGroup &group = *window.findChild<QActionGroup *>("rightbargroup");
	EXPECT_EQ(group.checkedAction()->text().toStdString(), "Raw Opcodes");
	// The group's order is raw, encrypted, comments. Raw is checked at the start, so both triggers
	// here are real changes.
	group.actions()[2]->trigger();
	EXPECT_EQ(dasm.right_column(), DASM_RIGHTCOL_COMMENTS);
	group.actions()[1]->trigger();
	EXPECT_EQ(dasm.right_column(), DASM_RIGHTCOL_ENCRYPTED);
}

TEST_F(QtDebuggerTest, DasmLayoutRecordRoundTrips)
{
	struct row { const char *xml; int cpu; bool subcpu; const char *checked; };
	// The middle record names a CPU and a column that do not exist. The config keeps the 7 as
	// read, but applying it leaves the window on the main CPU with raw opcodes, so saving that
	// window gives 0 for both.
	const row rows[] = {
		{ "<window type=\"3\" cpu=\"1\" rightbar=\"2\"/>", 1, true, "Comments" },
		{ "<window type=\"3\" cpu=\"7\" rightbar=\"9\"/>", 7, false, "Raw Opcodes" },
		{ "<window type=\"3\"/>", 0, false, "Raw Opcodes" },
	};
	system().cpu().set_visible_cpu(&system().maincpu());
	for (const row &r : rows)
	{
		const util::xml::file::ptr root = util::xml::file::string_read(r.xml, nullptr);
		ASSERT_TRUE(root);
		DasmWindowQtConfig config;
		config.recoverFromXmlNode(*root->get_child("window"));
		EXPECT_EQ(config.m_cpu, r.cpu) << r.xml;
		DasmWindow window(&machine());
		config.applyToQWidget(&window);
		const debug_view_source *const source = window.dasmView()->view()->source();
		EXPECT_EQ(source->device(), r.subcpu ? &system().subcpu() : &system().maincpu()) << r.xml;
		EXPECT_EQ(window.findChild<QActionGroup *>("rightbargroup")->checkedAction()->text().toStdString(), r.checked) << r.xml;

		DasmWindowQtConfig back;
		back.buildFromQWidget(&window);
		EXPECT_EQ(back.m_cpu, r.subcpu ? 1 : 0);
		const util::xml::file::ptr out = util::xml::file::create();
		util::xml::data_node &node = *out->add_child("window", nullptr);
		back.addToXmlDataNode(node);
		EXPECT_EQ(node.get_attribute_int("type", 0), 3);
		// The default of -1 tells a missing attribute from a saved 0.
		EXPECT_EQ(node.get_attribute_int("rightbar", -1), std::string(r.checked) == "Comments" ? 2 : 0);
	}
}

} // anonymous namespace
