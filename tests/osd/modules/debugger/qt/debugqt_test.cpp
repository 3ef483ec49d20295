// The Qt module's window layout: stop passes that build, show and hide the
// windows, and the "debugger" configuration node they are kept in.
#include "qt_test_support.h"

#include "breakpointswindow.h"
#include "debuggerview.h"
#include "debugqt.h"
#include "logwindow.h"
#include "mainwindow.h"
#include "memorywindow.h"

#include "corefile.h"
#include "machine/config.h"
#include "xmlfile.h"

#include "machine_access.h"
#include "test_command.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <fstream>
#include <sstream>

// fontconfig keeps what Qt's font database asks of it for the whole process
extern "C" const char *__lsan_default_suppressions()
{
	// LeakSanitizer finds this hook by its plain C name. Leaks with a matching library, function
	// or file in their stack are left out of its report; others still fail the run.
	return "leak:libfontconfig\n";
}

namespace {

using qt_test::QtDebuggerTest;

// The text has to match exactly, with the ampersand that marks the shortcut letter, as in "New
// &Log Window". Gives a null pointer when nothing matches, and the callers use the result straight
// away, so a renamed entry ends in a crash and not in a failed check.
QAction *debugAction(QMainWindow &window, const QString &text)
{
	for (QAction *menu : window.menuBar()->actions())
		if (menu->text() == "&Debug")
			for (QAction *action : menu->menu()->actions())
				if (action->text() == text)
					return action;
	return nullptr;
}

// Leaves out windows that exist but are hidden. Qt promises no order for its list, so callers
// compare counts or sort first.
std::vector<WindowQt *> visibleWindows()
{
	std::vector<WindowQt *> windows;
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *const window = qobject_cast<WindowQt *>(widget); window && window->isVisible())
			windows.push_back(window);
	return windows;
}

// Finds a window of the type whether it is visible or not, so a null result means that none exists
// any more. With several of them, which one comes back is open.
template <typename Window>
Window *firstWindow()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *const window = qobject_cast<Window *>(widget))
			return window;
	return nullptr;
}

// the layout loaded from this "debugger" element's text
void loadLayout(debug_qt &module, running_machine &machine, const std::string &text)
{
	const util::xml::file::ptr root = util::xml::file::string_read(text.c_str(), nullptr);
	// A failed assertion leaves only this helper, not the test that called it; the test would go
	// on with no layout loaded.
	ASSERT_TRUE(root);
	module.xml_configuration_load(machine, config_type::SYSTEM, root->get_child("system")->get_child("debugger"));
}

// the saved layout as a configuration file in the folder, and its path
std::string saveLayout(debug_qt &module, running_machine &machine, const std::string &folder)
{
	const util::xml::file::ptr root = util::xml::file::create();
	util::xml::data_node *const config = root->add_child("mameconfig", nullptr);
	util::xml::data_node *const system = config->add_child("system", nullptr);
	system->set_attribute("name", "testsys");
	util::xml::data_node *const debugger = system->add_child("debugger", nullptr);
	module.xml_configuration_save(machine, config_type::SYSTEM, debugger);
	const std::string path = folder + "/testsys.cfg";
	util::core_file::ptr file;
	// An expectation is used here because an assertion's bare return does not compile in a
	// function that gives back a value.
	EXPECT_EQ(util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
	root->write(*file);
	// Closes the file, so that all of it is on disk before another program or stream opens the
	// path.
	file.reset();
	return path;
}

TEST_F(QtDebuggerTest, TheFirstStopOpensTheMainWindowAlone)
{
	debug_qt module;
	module.init_debugger(machine());
	// An element without windows stands for a first run, so the main window takes its default
	// place and size, checked below.
	loadLayout(module, machine(), "<system><debugger/></system>");
	module.wait_for_debugger(system().maincpu(), true);
	const std::vector<WindowQt *> windows = visibleWindows();
	ASSERT_EQ(windows.size(), 1u);
	auto *const main = qobject_cast<MainWindow *>(windows.front());
	ASSERT_NE(main, nullptr);
	EXPECT_EQ(main->geometry(), QRect(300, 300, 1000, 600));
	EXPECT_EQ(main->windowTitle().toStdString().rfind("Debug: ", 0), 0u);

	// "Run And Hide Debugger": hidden after this pass, shown at the next
	system().cpu().stop_execution();
	debugAction(*main, "Run And Hide Debugger")->trigger();
	// A pass that is not the first of its stop: it carries out the hiding that the action asked
	// for, then clears the flag, so that the next stop can show the windows again.
	module.wait_for_debugger(system().maincpu(), false);
	EXPECT_TRUE(visibleWindows().empty());
	EXPECT_FALSE(WindowQt::s_hideAll);
	module.wait_for_debugger(system().maincpu(), true);
	EXPECT_EQ(visibleWindows().size(), 1u);
}

TEST_F(QtDebuggerTest, LoadingSkipsElementsThatNameNoWindow)
{
	debug_qt module;
	module.init_debugger(machine());
	loadLayout(module, machine(),
			"<system><debugger>"
			"<window type=\"9\"/><window/><window type=\"0\"/>"
			"<window type=\"1\" position_x=\"40\" position_y=\"50\" size_x=\"900\" size_y=\"500\" rightbar=\"2\"/>"
			"<window type=\"1\" position_x=\"1\" position_y=\"2\" size_x=\"300\" size_y=\"200\"/>"
			"<window type=\"4\" position_x=\"70\" position_y=\"80\" size_x=\"600\" size_y=\"300\"/>"
			"<window type=\"4\"/>"
			"</debugger></system>");
	// Seven elements go in. Type 9, the one without a type and type 0 are dropped, which leaves
	// two main entries and two logs.
	EXPECT_EQ(debug_qt::layout_size(), 4u);
	module.wait_for_debugger(system().maincpu(), true);
	// the first main entry is used and removed; the second is skipped and kept
	EXPECT_EQ(debug_qt::layout_size(), 3u);
	MainWindow *const main = firstWindow<MainWindow>();
	ASSERT_NE(main, nullptr);
	// no wider than the screen it opens on, its frame included
	const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
	const QSize frame = main->frameGeometry().size() - main->geometry().size();
	// The stored width of 900 is cut to what fits beside the window's frame: with 800 pixels of
	// screen and a frame of 10, it would be 790. The second main entry's 300 by 200 must not show
	// up anywhere.
	EXPECT_EQ(main->geometry(), QRect(40, 50, std::min(900, room.width() - frame.width()), 500));
	EXPECT_EQ(main->findChild<QActionGroup *>("rightbargroup")->checkedAction()->text().toStdString(), "Comments");
	std::vector<QRect> logs;
	for (WindowQt *window : visibleWindows())
		if (qobject_cast<LogWindow *>(window))
			logs.push_back(window->geometry());
	// Qt lists its windows in no set order
	std::sort(logs.begin(), logs.end(), [] (const QRect &a, const QRect &b) { return a.x() < b.x(); });
	// The second log had no attributes besides its type, so it opens at the default 120, 120 with
	// 800 by 600, cut to the screen in the same way.
	EXPECT_EQ(logs, (std::vector<QRect>{ QRect(70, 80, 600, 300), QRect(120, 120, std::min(800, room.width() - frame.width()), std::min(600, room.height() - frame.height())) }));
}

// A saved layout of windows far larger than the screen, or at the limits of
// int, opens every window on the screen and no larger than it; one whose
// corner was off the screen lies wholly on it, title bar and all.
TEST_F(QtDebuggerTest, AHugeLayoutIsClampedToTheScreen)
{
	debug_qt module;
	module.init_debugger(machine());
	// The limits of int matter because a right or bottom edge is a position plus a size, and
	// 2147483647 + 2147483647 no longer fits an int. Zero and negative sizes are in the records as
	// well.
	loadLayout(module, machine(),
			"<system><debugger>"
			"<window type=\"1\" position_x=\"-2147483648\" position_y=\"-2147483648\" size_x=\"100000\" size_y=\"100000\"/>"
			"<window type=\"2\" position_x=\"2147483647\" position_y=\"2147483647\" size_x=\"2147483647\" size_y=\"2147483647\"/>"
			"<window type=\"3\" position_x=\"100\" position_y=\"100\" size_x=\"-2147483648\" size_y=\"0\"/>"
			"<window type=\"4\" position_x=\"5\" position_y=\"5\" size_x=\"1000000\" size_y=\"1000000\"/>"
			"<window type=\"5\" position_x=\"-2147483648\" position_y=\"2147483647\" size_x=\"-1\" size_y=\"2147483647\"/>"
			"</debugger></system>");
	module.wait_for_debugger(system().maincpu(), true);
	const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
	const std::vector<WindowQt *> windows = visibleWindows();
	EXPECT_EQ(windows.size(), 5u);
	for (WindowQt *window : windows)
	{
		const QRect geometry = window->geometry();
		EXPECT_LE(geometry.width(), room.width()) << window->windowTitle().toStdString();
		EXPECT_LE(geometry.height(), room.height()) << window->windowTitle().toStdString();
		// This much is asked of every window. Those whose stored corner was on the screen may
		// still reach past its right or bottom edge, so they only have to overlap it.
		EXPECT_TRUE(geometry.intersects(room)) << window->windowTitle().toStdString();
		EXPECT_GE(geometry.top(), room.top()) << window->windowTitle().toStdString();
		// These three had a stored corner off the screen and are held to the stricter rule: the
		// whole window, frame included, has to lie inside.
		if (qobject_cast<MainWindow *>(window) || qobject_cast<MemoryWindow *>(window) || qobject_cast<BreakpointsWindow *>(window))
		{
			EXPECT_TRUE(room.contains(window->frameGeometry())) << window->windowTitle().toStdString() << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y();
		}
	}
	// drawn at that size, and shut as a run ends
	for (WindowQt *window : windows)
		window->repaint();
	// Lets the pending events run while the windows still exist, so that trouble with their final
	// size shows up inside this test.
	QApplication::processEvents();
}

TEST_F(QtDebuggerTest, QuittingCapturesTheVisibleWindowsForTheNextRun)
{
	if (!vexo_test::have_command("xmllint") || !vexo_test::have_command("python3"))
		GTEST_SKIP() << "xmllint and python3 are needed";
	// These live outside the block because they are compared after the first module is gone.
	QByteArray state;
	std::string path;
	// the windows' types and attribute names, in the order Qt lists the windows
	std::string types_expected, names_expected;
	{
		debug_qt module;
		module.init_debugger(machine());
		loadLayout(module, machine(), "<system><debugger/></system>");
		module.wait_for_debugger(system().maincpu(), true);
		MainWindow *const main = firstWindow<MainWindow>();
		main->setGeometry(10, 20, 700, 500);
		debugAction(*main, "New &Log Window")->trigger();
		debugAction(*main, "New &Log Window")->trigger();
		// Picks the second entry of the column group, which is expected as rightbar 1 in the file
		// and as "Encrypted Opcodes" after loading.
		main->findChild<QActionGroup *>("rightbargroup")->actions()[1]->trigger();
		// a hidden window is not recorded
		std::vector<LogWindow *> logs;
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (auto *const log = qobject_cast<LogWindow *>(widget))
				logs.push_back(log);
		ASSERT_EQ(logs.size(), 2u);
		// Of the two logs, only this one stays visible, so its place is the one that has to come
		// back in the next run.
		logs[0]->setGeometry(200, 210, 640, 320);
		// hidden while the pass processes events, after it showed every window
		debugAction(*main, "&Quit")->trigger();
		// The call is queued and runs once events are processed, which the pass below does. A
		// direct hide would be undone when the pass shows the windows.
		QMetaObject::invokeMethod(logs[1], "hide", Qt::QueuedConnection);
		module.wait_for_debugger(system().maincpu(), false);
		EXPECT_FALSE(logs[1]->isVisible());
		for (WindowQt *window : visibleWindows())
		{
			// The expected text is put together in the order in which Qt lists the windows now, as
			// the saved elements are expected to follow it. A main window has type 1 and two more
			// attributes than a log.
			const bool isMain = qobject_cast<MainWindow *>(window);
			types_expected += isMain ? " type=\"1\"\n" : " type=\"4\"\n";
			names_expected += std::string("type position_x position_y size_x size_y") + (isMain ? " rightbar qtwindowstate\n" : "\n");
		}
		// Taken after the pass, while the window still exists, to be compared with the saved bytes
		// and with the state of the window built later.
		state = main->saveState(0);
		// Three windows exist, but the hidden log is not captured, which leaves the main window
		// and one log.
		ASSERT_EQ(debug_qt::layout_size(), 2u);
		path = saveLayout(module, machine(), system().dir().path());
	}

	// Other programs read the file here, so the check does not lean on the same XML code that
	// wrote it. xmllint prints each attribute with a leading space on a line of its own, which is
	// the form built above.
	const vexo_test::command_result types = vexo_test::run("xmllint --xpath '//system/debugger/window/@type' " + vexo_test::quote(path));
	ASSERT_TRUE(types.ok()) << types.output;
	EXPECT_EQ(types.output, types_expected);
	const vexo_test::command_result names = vexo_test::run(
			"python3 -c 'import sys, xml.dom.minidom as m; [print(\" \".join(w.attributes.item(i).name for i in range(w.attributes.length))) for w in m.parse(sys.argv[1]).getElementsByTagName(\"window\")]' " + vexo_test::quote(path));
	ASSERT_TRUE(names.ok());
	EXPECT_EQ(names.output, names_expected);
	const vexo_test::command_result geometry = vexo_test::run("xmllint --xpath 'string(//window[@type=\"4\"]/@position_x)' " + vexo_test::quote(path));
	EXPECT_EQ(geometry.output, "200\n");
	const vexo_test::command_result rightbar = vexo_test::run("xmllint --xpath 'string(//window[@type=\"1\"]/@rightbar)' " + vexo_test::quote(path));
	EXPECT_EQ(rightbar.output, "1\n");
	// The window state is binary and is kept in the attribute in percent encoding. Python turns it
	// back into bytes and prints them in hexadecimal, so that the comparison works on plain text.
	const vexo_test::command_result decoded = vexo_test::run(
			"python3 -c 'import sys, urllib.parse, xml.dom.minidom as m; "
			"w = [w for w in m.parse(sys.argv[1]).getElementsByTagName(\"window\") if w.getAttribute(\"type\") == \"1\"][0]; "
			"sys.stdout.write(urllib.parse.unquote_to_bytes(w.getAttribute(\"qtwindowstate\")).hex())' " + vexo_test::quote(path));
	ASSERT_TRUE(decoded.ok());
	EXPECT_EQ(decoded.output, state.toHex().toStdString());

	// the next run reads the file back
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	debug_qt module;
	module.init_debugger(machine());
	// Starting the module has to remove the windows of the earlier run; otherwise the checks below
	// could find the old main window and pass without a rebuild.
	EXPECT_EQ(firstWindow<MainWindow>(), nullptr);
	const util::xml::file::ptr root = util::xml::file::string_read(text.str().c_str(), nullptr);
	ASSERT_TRUE(root);
	// The saved file has the mameconfig element around the system, which loadLayout does not
	// expect, so the path to the node is walked here.
	module.xml_configuration_load(machine(), config_type::SYSTEM, root->get_child("mameconfig")->get_child("system")->get_child("debugger"));
	module.wait_for_debugger(system().maincpu(), true);
	MainWindow *const main = firstWindow<MainWindow>();
	ASSERT_NE(main, nullptr);
	EXPECT_EQ(main->geometry(), QRect(10, 20, 700, 500));
	// The state matches byte for byte, so a window that is saved, loaded and saved again does not
	// drift.
	EXPECT_EQ(main->saveState(0), state);
	EXPECT_EQ(main->findChild<QActionGroup *>("rightbargroup")->checkedAction()->text().toStdString(), "Encrypted Opcodes");
	LogWindow *const log = firstWindow<LogWindow>();
	ASSERT_NE(log, nullptr);
	EXPECT_EQ(log->geometry(), QRect(200, 210, 640, 320));
}

TEST_F(QtDebuggerTest, OnlyTheSystemPhaseIsLoadedAndSaved)
{
	debug_qt module;
	module.init_debugger(machine());
	loadLayout(module, machine(), "<system><debugger><window type=\"4\"/></debugger></system>");
	// One entry is the starting point. Had the default phase been read as well, its two windows
	// would have changed this count.
	ASSERT_EQ(debug_qt::layout_size(), 1u);
	const util::xml::file::ptr other = util::xml::file::string_read("<debugger><window type=\"4\"/><window type=\"4\"/></debugger>", nullptr);
	ASSERT_TRUE(other);
	module.xml_configuration_load(machine(), config_type::DEFAULT, other->get_child("debugger"));
	// A null node is what a configuration without this element gives. It has to leave the layout
	// as it is and not clear it.
	module.xml_configuration_load(machine(), config_type::SYSTEM, nullptr);
	EXPECT_EQ(debug_qt::layout_size(), 1u);
	const util::xml::file::ptr root = util::xml::file::create();
	util::xml::data_node *const node = root->add_child("debugger", nullptr);
	// Both saves use the same node, so it has to be still empty after this one; the window found
	// at the end then comes from the system phase alone.
	module.xml_configuration_save(machine(), config_type::DEFAULT, node);
	EXPECT_EQ(node->get_child("window"), nullptr);
	module.xml_configuration_save(machine(), config_type::SYSTEM, node);
	EXPECT_NE(node->get_child("window"), nullptr);
}

} // anonymous namespace

namespace {

TEST_F(QtDebuggerTest, AHardResetRebuildsTheWindowsFromTheCapturedLayout)
{
	debug_qt module;
	module.init_debugger(machine());
	loadLayout(module, machine(), "<system><debugger/></system>");
	module.wait_for_debugger(system().maincpu(), true);
	MainWindow *main = firstWindow<MainWindow>();
	debugAction(*main, "New &Log Window")->trigger();
	LogWindow *log = firstWindow<LogWindow>();
	ASSERT_NE(log, nullptr);
	log->setGeometry(150, 160, 500, 300);
	debugAction(*main, "Hard Reset")->trigger();
	// The action only asks for the reset. The machine is still there, so the next pass can capture
	// the windows.
	EXPECT_TRUE(machine().hard_reset_pending());
	// This pass records both windows, the log at its new place, before the reset takes them away.
	module.wait_for_debugger(system().maincpu(), false);
	ASSERT_EQ(debug_qt::layout_size(), 2u);

	// the next machine's start deletes the windows; its first stop builds them again
	module.init_debugger(machine());
	// From here on the two pointers refer to deleted windows, so they are fetched again after the
	// next stop before anything uses them.
	EXPECT_EQ(firstWindow<MainWindow>(), nullptr);
	EXPECT_EQ(firstWindow<LogWindow>(), nullptr);
	module.wait_for_debugger(system().maincpu(), true);
	main = firstWindow<MainWindow>();
	log = firstWindow<LogWindow>();
	ASSERT_TRUE(main && log);
	EXPECT_TRUE(log->isVisible());
	// The place was never written to a file; it comes back from the layout that the module kept in
	// memory.
	EXPECT_EQ(log->geometry(), QRect(150, 160, 500, 300));
}

} // anonymous namespace

namespace {

// the windows outlive their machine until the next start deletes them; their
// views went with the machine's view manager
TEST_F(QtDebuggerTest, WindowsOfAnEndedMachineAreDeletedAtTheNextStart)
{
	// Declared outside the block, so the module and its windows outlive the earlier machine.
	debug_qt module;
	{
		emu_test::dbg::z80_test_system earlier;
		// the debugger starts while its machine initialises
		emu_test::machine_access::set_phase(earlier.machine(), machine_phase::INIT);
		module.init_debugger(earlier.machine());
		// Back to the running phase before the stop, since a stop belongs to a machine that has
		// finished its start.
		emu_test::machine_access::set_phase(earlier.machine(), machine_phase::RUNNING);
		loadLayout(module, earlier.machine(), "<system><debugger/></system>");
		module.wait_for_debugger(earlier.maincpu(), true);
		debugAction(*firstWindow<MainWindow>(), "New &Log Window")->trigger();
		ASSERT_EQ(visibleWindows().size(), 2u);
		// the end of a run, as the machine's own exit makes it
		earlier.machine().call_notifiers(MACHINE_NOTIFY_EXIT);
	}
	// Goes through all widgets and not just the top level ones, because the views are children of
	// their windows.
	for (QWidget *widget : QApplication::allWidgets())
	{
		if (auto *const view = qobject_cast<DebuggerView *>(widget))
		{
			// The view belonged to the machine that is now gone. The widget must hold a null
			// pointer here, as a late paint or key would otherwise reach freed memory.
			EXPECT_EQ(view->view(), nullptr);
		}
	}
	module.init_debugger(machine());
	EXPECT_TRUE(visibleWindows().empty());
	module.wait_for_debugger(system().maincpu(), true);
	// Only the new main window is there: the log opened for the earlier machine was not captured,
	// so it does not come back.
	EXPECT_EQ(visibleWindows().size(), 1u);
}

} // anonymous namespace
