// The window base's Debug menu and the main window: geometry, title, the
// command line and its history, breakpoints at the cursor, images and close.
#include "qt_test_support.h"

#include "logwindow.h"
#include "mainwindow.h"

#include "debug/dvdisasm.h"
#include "device/gamedrv.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <fstream>

namespace {

using qt_test::QtDebuggerTest;

// Finds a menu by its exact title, mnemonic ampersand included, and gives null when the bar has
// none.
QMenu *menuNamed(QMainWindow &window, const QString &title)
{
	for (QAction *action : window.menuBar()->actions())
		if (action->text() == title)
			return action->menu();
	return nullptr;
}

// Matches the full text with its ampersand, so "Quit" would not find "&Quit". Gives null when
// nothing matches; the callers here use the result unchecked, so a renamed entry crashes the test
// rather than failing it.
QAction *actionNamed(QMenu &menu, const QString &text)
{
	for (QAction *action : menu.actions())
		if (action->text() == text)
			return action;
	return nullptr;
}

// Joins the console lines added since the mark, each closed by a newline. An empty result
// therefore means that nothing was printed, and an exact comparison also proves that no further
// line came.
std::string consoleText(emu_test::dbg::z80_test_system &system, u32 mark)
{
	std::string text;
	for (const std::string &line : system.console_lines(mark))
		text += line + "\n";
	return text;
}

TEST_F(QtDebuggerTest, TheDebugMenuHoldsItsActionsInOrder)
{
	LogWindow window(&machine());
	QMenu *const debug = menuNamed(window, "&Debug");
	ASSERT_NE(debug, nullptr);
	EXPECT_EQ(window.menuBar()->actions().front()->menu(), debug);
	// A null text stands for a separator, which has no shortcut to compare.
	struct row { const char *text; QKeySequence shortcut; };
	const row rows[] = {
		{ "New &Memory Window", QKeySequence("Ctrl+M") }, { "New &Dasm Window", QKeySequence("Ctrl+D") },
		{ "New &Log Window", QKeySequence("Ctrl+L") }, { "New &Break|Watchpoints Window", QKeySequence("Ctrl+B") },
		{ "New D&evices Window", QKeySequence("Shift+Ctrl+D") }, { nullptr, QKeySequence() },
		{ "Run", QKeySequence(Qt::Key_F5) }, { "Run And Hide Debugger", QKeySequence(Qt::Key_F12) },
		{ "Run to Next CPU", QKeySequence(Qt::Key_F6) }, { "Run to Next Interrupt on This CPU", QKeySequence(Qt::Key_F7) },
		{ "Run to Next VBlank", QKeySequence(Qt::Key_F8) }, { nullptr, QKeySequence() },
		{ "Step Into", QKeySequence(Qt::Key_F11) }, { "Step Over", QKeySequence(Qt::Key_F10) },
		{ "Step Out", QKeySequence("Shift+F11") }, { nullptr, QKeySequence() },
		{ "Soft Reset", QKeySequence(Qt::Key_F3) }, { "Hard Reset", QKeySequence("Shift+F3") }, { nullptr, QKeySequence() },
		{ "Close &Window", QKeySequence(QKeySequence::Close) }, { "&Quit", QKeySequence(QKeySequence::Quit) },
	};
	const QList<QAction *> actions = debug->actions();
	// Asserted, not just expected, because the loop below indexes the table by the menu's size.
	ASSERT_EQ(actions.size(), int(std::size(rows)));
	for (int i = 0; i < actions.size(); ++i)
	{
		if (!rows[i].text)
		{
			EXPECT_TRUE(actions[i]->isSeparator()) << "entry " << i;
			continue;
		}
		EXPECT_EQ(actions[i]->text().toStdString(), rows[i].text);
		EXPECT_EQ(actions[i]->shortcut(), rows[i].shortcut) << rows[i].text;
	}
}

TEST_F(QtDebuggerTest, RunAndStepActionsLeaveTheStop)
{
	debugger_cpu &cpu = system().cpu();
	// Each action gets its own window and a fresh stop, since the action before it has already let
	// the machine go.
	for (const char *text : { "Run", "Run And Hide Debugger", "Step Into", "Step Over", "Soft Reset" })
	{
		auto *const window = new LogWindow(&machine());
		cpu.stop_execution();
		// The flag is static and shared by the windows, so it is cleared before each action;
		// otherwise the value set by "Run And Hide Debugger" would still be there for "Step Into".
		WindowQt::s_hideAll = false;
		ASSERT_TRUE(cpu.execution_stopped());
		QAction *const action = actionNamed(*menuNamed(*window, "&Debug"), text);
		action->trigger();
		EXPECT_FALSE(cpu.execution_stopped()) << text;
		// The right side is true for one entry only: "Run" must leave the flag false, "Run And
		// Hide Debugger" must set it.
		EXPECT_EQ(WindowQt::s_hideAll, std::string(text) == "Run And Hide Debugger") << text;
		delete window;
	}
	// Cleared once more so the static flag does not carry over into later tests.
	WindowQt::s_hideAll = false;
	auto *const window = new LogWindow(&machine());
	actionNamed(*menuNamed(*window, "&Debug"), "&Quit")->trigger();
	EXPECT_TRUE(machine().exit_pending());
	delete window;
}

TEST_F(QtDebuggerTest, CloseWindowDeletesAToolWindowButNotTheMainWindow)
{
	auto *const main = new MainWindow(&machine());
	auto *const log = new LogWindow(&machine(), main);
	main->show();
	log->show();
	// A QPointer turns null when its object is destroyed, so it can be asked about a window that
	// may be gone, where a plain pointer could not.
	QPointer<LogWindow> logAlive(log);
	actionNamed(*menuNamed(*log, "&Debug"), "Close &Window")->trigger();
	// A deferred deletion happens only when its event is delivered. No event loop runs here, so
	// the event is sent by hand.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(logAlive.isNull());
	// the main window asks for the exit and stays, from the menu and the close button
	QPointer<MainWindow> mainAlive(main);
	// Closing the log window must not have asked for the exit already, or the check after
	// main->close() would prove nothing.
	EXPECT_FALSE(machine().exit_pending());
	main->close();
	// Delivered again so that a living pointer shows that no deletion was queued, not merely that
	// it had yet to run.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_FALSE(mainAlive.isNull());
	EXPECT_TRUE(main->isVisible());
	EXPECT_TRUE(machine().exit_pending());
}

TEST_F(QtDebuggerTest, TheLayoutRecordDefaults)
{
	WindowQtConfig config(WindowQtConfig::WIN_TYPE_MEMORY);
	// The number is part of the stored layout: it is the type="2" of the memory window's record.
	EXPECT_EQ(config.m_type, 2);
	EXPECT_EQ(config.m_size[0], 800);
	EXPECT_EQ(config.m_size[1], 600);
	EXPECT_EQ(config.m_position[0], 120);
	EXPECT_EQ(config.m_position[1], 120);
}

TEST_F(QtDebuggerTest, TheMainWindowsPlaceTitleAndMenus)
{
	MainWindow window(&machine());
	EXPECT_EQ(window.geometry(), QRect(300, 300, 1000, 600));
	// The second CPU is chosen so the title can only be right if it follows setProcessor().
	window.setProcessor(&system().subcpu());
	// The title is built from the system's name, the device's name and the device's full tag in
	// quotes.
	const QString expected = QString::asprintf("Debug: %s - %s '%s'", machine().system().name, system().subcpu().name(), ":subcpu");
	EXPECT_EQ(window.windowTitle().toStdString(), expected.toStdString());
	QStringList titles;
	for (QAction *action : window.menuBar()->actions())
		titles << action->text();
	EXPECT_EQ(titles.join(",").toStdString(), "&Debug,&Options,&Images,Doc&ks");
	EXPECT_EQ(window.findChild<QDockWidget *>("cpudock")->windowTitle().toStdString(), "processor");
	EXPECT_EQ(window.findChild<QDockWidget *>("dasmdock")->windowTitle().toStdString(), "dasm");
	// The group is found by object name, so renaming it in the window breaks this lookup.
	QActionGroup *const rightBar = window.findChild<QActionGroup *>("rightbargroup");
	ASSERT_NE(rightBar, nullptr);
	ASSERT_EQ(rightBar->actions().size(), 3);
	EXPECT_EQ(rightBar->checkedAction()->text().toStdString(), "Raw Opcodes");
}

TEST_F(QtDebuggerTest, TheCommandLineKeepsItsHistory)
{
	MainWindow window(&machine());
	window.setProcessor(&system().maincpu());
	QLineEdit &line = *window.commandLine();
	// Replaces the whole line and then presses the key, so text left from an earlier step never
	// mixes in. Without further arguments the key is a plain Return.
	const auto type = [&line] (const char *text, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers mods = Qt::NoModifier)
	{
		line.setText(text);
		QTest::keyClick(&line, key, mods);
	};

	// Return on an empty line steps and adds nothing
	system().cpu().stop_execution();
	type("");
	// Leaving the stop is the visible sign that the empty line was taken as a step.
	EXPECT_FALSE(system().cpu().execution_stopped());
	EXPECT_TRUE(window.history().isEmpty());
	EXPECT_TRUE(line.text().isEmpty());
	// Stopped again because the empty line has just let the machine run.
	system().cpu().stop_execution();

	// up with no history shows an empty line
	QTest::keyClick(&line, Qt::Key_Up);
	EXPECT_TRUE(line.text().isEmpty());

	// Taken before the command so that earlier console output cannot satisfy the search.
	const u32 mark = system().console_mark();
	type("print 1");
	EXPECT_NE(consoleText(system(), mark).find("print 1"), std::string::npos);
	EXPECT_TRUE(line.text().isEmpty());
	ASSERT_EQ(window.history().size(), 1);
	QTest::keyClick(&line, Qt::Key_Up);
	EXPECT_EQ(line.text().toStdString(), "print 1");
	// A second Up at the oldest entry stays there; it neither wraps round nor clears the line.
	QTest::keyClick(&line, Qt::Key_Up);
	EXPECT_EQ(line.text().toStdString(), "print 1");
	// Down past the newest entry leads back to an empty line.
	QTest::keyClick(&line, Qt::Key_Down);
	EXPECT_TRUE(line.text().isEmpty());

	// the same line twice is one entry; A, B, A is three
	type("print 1");
	// The repeat directly follows its twin, so the size stays 1.
	EXPECT_EQ(window.history().size(), 1);
	type("print 2");
	type("print 1");
	// Only the latest entry counts for the duplicate check: "print 2" lies between, so the second
	// "print 1" is stored again and the history goes from 1 entry to 3.
	EXPECT_EQ(window.history().join("|").toStdString(), "print 1|print 2|print 1");

	// keypad Enter runs the line and keeps it
	const u32 before = system().console_mark();
	// Qt reports the keypad's Enter as a key of its own with the keypad modifier. Unlike Return,
	// it must leave the text in place.
	type("print 3", Qt::Key_Enter, Qt::KeypadModifier);
	EXPECT_EQ(line.text().toStdString(), "print 3");
	EXPECT_NE(consoleText(system(), before).find("3"), std::string::npos);
	// The three entries from before plus "print 3".
	EXPECT_EQ(window.history().size(), 4);
}

TEST_F(QtDebuggerTest, BreakpointsAtTheDisassemblyCursor)
{
	MainWindow window(&machine());
	window.setProcessor(&system().maincpu());
	QMenu &options = *menuNamed(window, "&Options");
	// Both actions are taken by position because their texts change with the breakpoint's state; a
	// new entry ahead of them in the Options menu would break this.
	QAction *const toggle = options.actions().front();
	QAction *const enable = options.actions()[1];
	auto &dasm = static_cast<debug_view_disasm &>(*window.dasmView()->view());

	// the cursor hidden: the actions are off and a direct call only refreshes
	window.dasmViewUpdated();
	EXPECT_EQ(toggle->text().toStdString(), "Toggle Breakpoint at Cursor");
	EXPECT_FALSE(toggle->isEnabled());
	// Cleared first, so the check below shows that the call itself asked for the refresh.
	WindowQt::s_refreshAll = false;
	u32 mark = system().console_mark();
	window.toggleBreakpointAtCursor(false);
	EXPECT_TRUE(WindowQt::s_refreshAll);
	EXPECT_TRUE(consoleText(system(), mark).empty());

	// This changes the view directly, so dasmViewUpdated() has to run before the actions show the
	// new state.
	dasm.set_cursor_visible(true);
	window.dasmViewUpdated();
	// Kept for the whole test, as the command text and both breakpoint lookups must refer to the
	// same address.
	const offs_t address = dasm.selected_address();
	EXPECT_EQ(toggle->text().toStdString(), "Set Breakpoint at Cursor");
	EXPECT_TRUE(toggle->isEnabled());
	// Without a breakpoint at the cursor there is nothing to enable or disable.
	EXPECT_FALSE(enable->isEnabled());
	mark = system().console_mark();
	toggle->trigger();
	// The command is expected in the console with the address in upper-case hex, so the action
	// works through the same command a user could type.
	EXPECT_NE(consoleText(system(), mark).find(QString::asprintf("bpset 0x%X", address).toStdString()), std::string::npos);
	const device_debug::breakpoint *const bp = system().maincpu().debug()->breakpoint_find(address);
	ASSERT_NE(bp, nullptr);
	// The texts follow the breakpoint only after an update of the view, hence the call after each
	// change.
	window.dasmViewUpdated();
	EXPECT_EQ(toggle->text().toStdString(), "Clear Breakpoint at Cursor");
	EXPECT_EQ(enable->text().toStdString(), "Disable Breakpoint at Cursor");
	EXPECT_TRUE(enable->isEnabled());
	mark = system().console_mark();
	enable->trigger();
	// Disabling and clearing name the breakpoint by its index, also in hex, while setting names
	// the address.
	EXPECT_NE(consoleText(system(), mark).find(QString::asprintf("bpdisable 0x%X", bp->index()).toStdString()), std::string::npos);
	window.dasmViewUpdated();
	EXPECT_EQ(enable->text().toStdString(), "Enable Breakpoint at Cursor");
	// Copied before the breakpoint is cleared, because bp must not be read once the breakpoint is
	// gone.
	const int index = bp->index();
	mark = system().console_mark();
	toggle->trigger();
	EXPECT_NE(consoleText(system(), mark).find(QString::asprintf("bpclear 0x%X", index).toStdString()), std::string::npos);
	EXPECT_EQ(system().maincpu().debug()->breakpoint_find(address), nullptr);
}

TEST_F(QtDebuggerTest, TheImagesMenuMountsAndUnmounts)
{
	// A static local can be used in the lambda without a capture, and each new value is what the
	// replaced file dialog returns at the next mount.
	static QString answer;
	MainWindow::s_getOpenFileName = [] (QWidget *, const QString &, const QString &, const QString &) { return answer; };
	MainWindow window(&machine());
	QMenu &images = *menuNamed(window, "&Images");
	QMenu *floppy = nullptr;
	for (QAction *action : images.actions())
		if (action->menu() && action->menu()->objectName() == QString(system().floppy().name()))
			floppy = action->menu();
	ASSERT_NE(floppy, nullptr);
	EXPECT_EQ(floppy->title().toStdString(), std::string(system().floppy().name()) + " : [empty slot]");
	QAction *const mount = floppy->findChild<QAction *>("mount");
	QAction *const unmount = floppy->findChild<QAction *>("unmount");
	EXPECT_EQ(mount->text().toStdString(), "Mount...");
	EXPECT_FALSE(unmount->isEnabled());

	// a cancelled dialog
	answer = QString();
	u32 mark = system().console_mark();
	mount->trigger();
	EXPECT_EQ(consoleText(system(), mark), "Image could not be mounted.\n");

	const std::string path = system().dir().path() + "/disk.dsk";
	// The temporary stream is closed at the end of the statement, so the file is complete before
	// the mount opens it.
	std::ofstream(path) << "disk";
	answer = QString::fromStdString(path);
	mark = system().console_mark();
	mount->trigger();
	// Compared in full, so the mount may print this one line and nothing else.
	EXPECT_EQ(consoleText(system(), mark), "Image " + path + " mounted successfully.\n");
	EXPECT_TRUE(unmount->isEnabled());
	EXPECT_EQ(floppy->title().toStdString(), std::string(system().floppy().name()) + " : " + system().floppy().filename());

	mark = system().console_mark();
	unmount->trigger();
	EXPECT_EQ(consoleText(system(), mark), "Image successfully unmounted.\n");
	EXPECT_FALSE(unmount->isEnabled());
	// The title must return to its first form, not keep the name of the image just removed.
	EXPECT_EQ(floppy->title().toStdString(), std::string(system().floppy().name()) + " : [empty slot]");
}

} // anonymous namespace

#include "breakpointswindow.h"
#include "dasmwindow.h"
#include "deviceinformationwindow.h"
#include "deviceswindow.h"
#include "memorywindow.h"

#include "test_command.h"

#include <QtGui/QPixmap>

namespace {

// a picture of each window kind as grab() gives it, written to the system's
// scratch folder
// and checked by pngfix
TEST_F(QtDebuggerTest, EveryWindowKindGrabsToAPngThatPngfixAccepts)
{
	// Without the outside tool the pictures cannot be checked, so the test is skipped, not failed.
	if (!vexo_test::have_command("pngfix"))
		GTEST_SKIP() << "pngfix is needed";
	auto *const main = new MainWindow(&machine());
	main->setProcessor(&system().maincpu());
	// The first member names the picture's file and marks the window in failure messages. The tool
	// windows get the main window as parent, so it has to exist before this list is built.
	const std::vector<std::pair<const char *, QWidget *> > windows = {
		{ "main", main },
		{ "memory", new MemoryWindow(&machine(), main) },
		{ "dasm", new DasmWindow(&machine(), main) },
		{ "log", new LogWindow(&machine(), main) },
		{ "points", new BreakpointsWindow(&machine(), main) },
		{ "devices", new DevicesWindow(&machine(), main) },
		{ "device", new DeviceInformationWindow(&machine(), &system().maincpu(), main) },
	};
	for (const auto &[name, window] : windows)
	{
		window->show();
		const std::string path = system().dir().path() + "/" + name + ".png";
		ASSERT_TRUE(window->grab().save(QString::fromStdString(path), "PNG")) << name;
		// The error stream is merged into the output so that a failure message shows what pngfix
		// complained about.
		const vexo_test::command_result check = vexo_test::run("pngfix " + vexo_test::quote(path) + " 2>&1");
		EXPECT_TRUE(check.ok()) << name << ": " << check.output;
		const QImage image(QString::fromStdString(path));
		// The picture is read back from disk and must be as large as the window. This holds at a
		// device pixel ratio of 1, since grab() gives physical pixels while size() counts logical
		// ones.
		EXPECT_EQ(image.size(), window->size()) << name;
	}
}

} // anonymous namespace
