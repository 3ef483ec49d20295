// The main debugger window.
#include "mainwindow.h"

#include "dasmwindow.h"

#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/dvdisasm.h"
#include "device/diimage.h"
#include "device/gamedrv.h"
#include "machine/machine.h"
#include "xmlfile.h"

#include <QtCore/QDir>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <string>

namespace {

// Builds the main debugger window, with a console and command line in the centre and docks for
// processor state and disassembly, and turns user actions into console commands. Breakpoint and
// run actions first pass cursorCondition, then form a command from the address at the disassembly
// cursor, while dasmViewUpdated keeps their captions and enabled states in step with the view.
// Image menu entries carry an index that imageAt resolves by repeating the walk that numbered
// them. Several handlers set the shared s_refreshAll flag. The config class at the end stores the
// dock layout and right column choice.
QString openFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
	return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

// the machine's image devices in tree order
template <typename Visit>
void forEachImage(running_machine *machine, Visit &&visit)
{
	// The index counts image devices alone, from 0, and a visitor ends the walk by returning
	// false.
	int index = 0;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine->root_device(), 255))
		if (!visit(image, index++))
			return;
}

// Returns null when the index is negative or past the last image device, since no visit then
// matches.
device_image_interface *imageAt(running_machine *machine, int wanted)
{
	device_image_interface *found = nullptr;
	forEachImage(machine, [&found, wanted] (device_image_interface &image, int index)
	{
		if (index != wanted)
			return true;
		found = &image;
		return false;
	});
	return found;
}

// Cuts a submenu title back to the device part, so "cart : game.bin" gives "cart". Without a
// separator lastIndexOf gives -1, and left(-1) returns the whole title.
QString titleStem(const QString &title)
{
	return title.left(title.lastIndexOf(" : "));
}

} // anonymous namespace

// mountImage asks for a file through this pointer, so another function with the same signature can
// stand in for the dialog without a change there.
MainWindow::OpenFileFunction MainWindow::s_getOpenFileName = &openFileDialog;

MainWindow::MainWindow(running_machine *machine, QWidget *) :
	WindowQt(machine, nullptr)
{
	setGeometry(300, 300, 1000, 600);

	QFrame *const mainWindowFrame = new QFrame(this);
	m_commandLine = new QLineEdit(mainWindowFrame);
	connect(m_commandLine, &QLineEdit::returnPressed, this, &MainWindow::executeCommandSlot);
	// The filter lets eventFilter see the history keys and the keypad Enter before the line edit
	// handles them.
	m_commandLine->installEventFilter(this);

	m_consoleView = new DebuggerView(VIEW_TYPE_CONSOLE, m_machine, mainWindowFrame);
	// The console view takes no keyboard focus, so a click on it does not pull typing away from
	// the command line.
	m_consoleView->setFocusPolicy(Qt::NoFocus);
	m_consoleView->setFollowEnd(true);

	QVBoxLayout *const vLayout = new QVBoxLayout(mainWindowFrame);
	vLayout->addWidget(m_consoleView);
	vLayout->addWidget(m_commandLine);
	vLayout->setSpacing(3);
	vLayout->setContentsMargins(4, 0, 4, 2);
	setCentralWidget(mainWindowFrame);

	m_toggleBreakpointAction = new QAction("Toggle Breakpoint at Cursor", this);
	m_enableBreakpointAction = new QAction("Disable Breakpoint at Cursor", this);
	m_runToCursorAction = new QAction("Run to Cursor", this);
	m_toggleBreakpointAction->setShortcut(Qt::Key_F9);
	m_enableBreakpointAction->setShortcut(QKeySequence(int(Qt::SHIFT) | int(Qt::Key_F9)));
	m_runToCursorAction->setShortcut(Qt::Key_F4);
	connect(m_toggleBreakpointAction, &QAction::triggered, this, &MainWindow::toggleBreakpointAtCursor);
	connect(m_enableBreakpointAction, &QAction::triggered, this, &MainWindow::enableBreakpointAtCursor);
	connect(m_runToCursorAction, &QAction::triggered, this, &MainWindow::runToCursor);

	QActionGroup *const rightBarGroup = new QActionGroup(this);
	// MainWindowQtConfig finds the group by this name when it restores the right column, so the
	// two strings must match.
	rightBarGroup->setObjectName("rightbargroup");
	QAction *const rightActRaw = new QAction("Raw Opcodes", this);
	QAction *const rightActEncrypted = new QAction("Encrypted Opcodes", this);
	QAction *const rightActComments = new QAction("Comments", this);
	rightActRaw->setCheckable(true);
	rightActEncrypted->setCheckable(true);
	rightActComments->setCheckable(true);
	// An action group is exclusive by default, so checking one of these three unchecks the others.
	// The order they join in is the order they appear in the menu.
	rightActRaw->setActionGroup(rightBarGroup);
	rightActEncrypted->setActionGroup(rightBarGroup);
	rightActComments->setActionGroup(rightBarGroup);
	rightActRaw->setShortcut(QKeySequence("Ctrl+R"));
	rightActEncrypted->setShortcut(QKeySequence("Ctrl+E"));
	rightActComments->setShortcut(QKeySequence("Ctrl+N"));
	rightActRaw->setChecked(true);
	connect(rightBarGroup, &QActionGroup::triggered, this, &MainWindow::rightBarChanged);

	QMenu *const optionsMenu = menuBar()->addMenu("&Options");
	optionsMenu->addAction(m_toggleBreakpointAction);
	optionsMenu->addAction(m_enableBreakpointAction);
	optionsMenu->addAction(m_runToCursorAction);
	optionsMenu->addSeparator();
	optionsMenu->addActions(rightBarGroup->actions());

	bool hasImages = false;
	// The visitor stops at the first image device, as one is enough to call for the menu.
	forEachImage(m_machine, [&hasImages] (device_image_interface &, int) { hasImages = true; return false; });
	if (hasImages)
		createImagesMenu();

	QMenu *const dockMenu = menuBar()->addMenu("Doc&ks");

	// The top left corner goes to the left area, so the processor dock runs the full height and
	// the disassembly dock starts to its right.
	setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
	setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);

	QDockWidget *const cpuDock = new QDockWidget("processor", this);
	// saveState and restoreState identify docks by object name, so changing this name or
	// "dasmdock" would stop saved layouts from matching.
	cpuDock->setObjectName("cpudock");
	cpuDock->setAllowedAreas(Qt::LeftDockWidgetArea);
	m_processorDock = new ProcessorDockWidget(m_machine, cpuDock);
	cpuDock->setWidget(m_processorDock);
	addDockWidget(Qt::LeftDockWidgetArea, cpuDock);
	dockMenu->addAction(cpuDock->toggleViewAction());

	QDockWidget *const dasmDock = new QDockWidget("dasm", this);
	dasmDock->setObjectName("dasmdock");
	dasmDock->setAllowedAreas(Qt::TopDockWidgetArea);
	m_dasmDock = new DasmDockWidget(m_machine, dasmDock);
	dasmDock->setWidget(m_dasmDock);
	connect(m_dasmDock->view(), &DebuggerView::updated, this, &MainWindow::dasmViewUpdated);
	addDockWidget(Qt::TopDockWidgetArea, dasmDock);
	dockMenu->addAction(dasmDock->toggleViewAction());

	// Sets the first captions and enabled states without waiting for an update signal. It has to
	// follow the creation of both the actions and the disassembly dock, which it reads.
	dasmViewUpdated();
}

DebuggerView *MainWindow::processorView() { return m_processorDock->view(); }

DebuggerView *MainWindow::dasmView() { return m_dasmDock->view(); }

// Points both docked views at one processor, which must not be null because the title uses its
// name and tag.
void MainWindow::setProcessor(device_t *processor)
{
	for (DebuggerView *view : { processorView(), dasmView() })
	{
		debug_view &debugView = *view->view();
		// A view with no source for this device keeps the source it had.
		if (const debug_view_source *const source = debugView.source_for_device(processor))
			debugView.set_source(*source);
	}
	// The new source can have a different visible position, so the scroll bar is moved to match
	// it.
	dasmView()->verticalScrollBar()->setValue(dasmView()->view()->visible_position().y);
	setWindowTitle(QString::asprintf("Debug: %s - %s '%s'",
			m_machine->system().name, processor->name(), processor->tag()));
}

// Tells whether the cursor address can be used for the visible CPU. The source check matters
// because the disassembly may show another device, whose addresses would mean nothing to this
// CPU's breakpoints.
bool MainWindow::cursorCondition()
{
	debug_view &dasm = *dasmView()->view();
	const device_t *const cpu = visibleCpu();
	return dasm.cursor_visible() && cpu && dasm.source() && dasm.source()->device() == cpu;
}

// Runs on each update of the disassembly view and looks up the breakpoint at the cursor. With no
// usable cursor, bp stays null and all three actions are disabled; with a cursor but no
// breakpoint, only the enable action is.
void MainWindow::dasmViewUpdated()
{
	const bool haveCursor = cursorCondition();
	const device_debug::breakpoint *bp = nullptr;
	if (haveCursor)
	{
		auto &dasm = static_cast<debug_view_disasm &>(*dasmView()->view());
		bp = visibleCpu()->debug()->breakpoint_find(dasm.selected_address());
	}
	if (!haveCursor)
		m_toggleBreakpointAction->setText("Toggle Breakpoint at Cursor");
	else
		m_toggleBreakpointAction->setText(bp ? "Clear Breakpoint at Cursor" : "Set Breakpoint at Cursor");
	// The caption names what a trigger would do: "Enable" for a disabled breakpoint, otherwise
	// "Disable", which is also the neutral text when there is none.
	m_enableBreakpointAction->setText((bp && !bp->enabled()) ? "Enable Breakpoint at Cursor" : "Disable Breakpoint at Cursor");
	m_toggleBreakpointAction->setEnabled(haveCursor);
	m_enableBreakpointAction->setEnabled(haveCursor && bp);
	m_runToCursorAction->setEnabled(haveCursor);
}

void MainWindow::toggleBreakpointAtCursor(bool)
{
	if (cursorCondition())
	{
		auto &dasm = static_cast<debug_view_disasm &>(*dasmView()->view());
		const offs_t address = dasm.selected_address();
		const device_debug::breakpoint *const bp = visibleCpu()->debug()->breakpoint_find(address);
		// Clearing goes by breakpoint index and setting by address, both in hex: breakpoint 10
		// gives "bpclear 0xA", and address 4096 gives "bpset 0x1000".
		const std::string command = bp
				? QString::asprintf("bpclear 0x%X", unsigned(bp->index())).toStdString()
				: QString::asprintf("bpset 0x%X", unsigned(address)).toStdString();
		m_machine->debugger()->console().execute_command(command, true);
	}
	s_refreshAll = true;
}

void MainWindow::enableBreakpointAtCursor(bool)
{
	if (cursorCondition())
	{
		auto &dasm = static_cast<debug_view_disasm &>(*dasmView()->view());
		const device_debug::breakpoint *const bp = visibleCpu()->debug()->breakpoint_find(dasm.selected_address());
		// The lookup is repeated at the time of the trigger, and if there is no breakpoint at the
		// cursor no command is sent.
		if (bp)
		{
			const std::string command = QString::asprintf(bp->enabled() ? "bpdisable 0x%X" : "bpenable 0x%X", unsigned(bp->index())).toStdString();
			m_machine->debugger()->console().execute_command(command, true);
		}
	}
	s_refreshAll = true;
}

void MainWindow::runToCursor(bool)
{
	// The shortcut acts on the same condition as the menu entry, so no "go" is sent without a
	// usable cursor address.
	if (!cursorCondition())
		return;
	auto &dasm = static_cast<debug_view_disasm &>(*dasmView()->view());
	const std::string command = QString::asprintf("go 0x%X", unsigned(dasm.selected_address())).toStdString();
	m_machine->debugger()->console().execute_command(command, true);
}

void MainWindow::rightBarChanged(QAction *changedTo)
{
	setRightColumnFrom(*dasmView(), *changedTo);
}

void MainWindow::executeCommandSlot()
{
	executeCommand(true);
}

// Runs the text of the command line. withClear is true for Return and false for the keypad Enter,
// which leaves the text in place so that it can be run again.
void MainWindow::executeCommand(bool withClear)
{
	const QString command = m_commandLine->text();
	// An empty line steps the visible CPU by one instruction and adds nothing to the history;
	// without a visible CPU it does nothing.
	if (command.isEmpty())
	{
		if (device_t *const cpu = visibleCpu())
			cpu->debug()->single_step(1);
		return;
	}
	m_machine->debugger()->console().execute_command(command.toLocal8Bit().toStdString(), true);
	// This must come before the clear, because addToHistory stores the text it reads from the
	// command line.
	addToHistory(command);
	if (withClear)
	{
		m_commandLine->clear();
		// One past the newest entry, so the next Up key recalls the command just run.
		m_historyPosition = m_history.size();
	}
	m_consoleView->viewport()->update();
	s_refreshAll = true;
}

void MainWindow::addToHistory(const QString &command)
{
	if (command.isEmpty())
		return;
	const QString text = m_commandLine->text();
	// Only a repeat of the latest entry is dropped: running a, a, b, a stores a, b, a.
	if (m_history.isEmpty() || m_history.last() != text)
		m_history.append(text);
}

bool MainWindow::eventFilter(QObject *obj, QEvent *event)
{
	// Other events go on to the default filter, which lets them through.
	if (event->type() != QEvent::KeyPress)
		return QObject::eventFilter(obj, event);
	const auto *const keyEvent = static_cast<QKeyEvent *>(event);
	switch (keyEvent->key())
	{
	case Qt::Key_Up:
	case Qt::Key_Down:
		// The position runs from 0 to the history size, and the size itself means a blank line.
		// With three entries and position 3, Up moves to 2 and shows the newest; Down returns to 3
		// and blanks the line. At either end the position stays put.
		if (keyEvent->key() == Qt::Key_Up && m_historyPosition > 0)
			--m_historyPosition;
		else if (keyEvent->key() == Qt::Key_Down && m_historyPosition < m_history.size())
			++m_historyPosition;
		m_commandLine->setText((m_historyPosition < m_history.size()) ? m_history[m_historyPosition] : QString());
		// Returning true consumes the key, so the line edit does not act on it as well.
		return true;
	case Qt::Key_Enter:
		executeCommand(false);
		return true;
	default:
		return false;
	}
}

void MainWindow::createImagesMenu()
{
	QMenu *const imagesMenu = menuBar()->addMenu("&Images");
	// Each submenu's two actions store the image's index from this walk, and senderImage later
	// hands it to imageAt, which counts in the same order.
	forEachImage(m_machine, [this, imagesMenu] (device_image_interface &image, int index)
	{
		const QString name = QString::fromStdString(image.device().name());
		const QString file = image.exists() ? QString::fromStdString(image.filename()) : QString("[empty slot]");
		// The " : " between device and file is what titleStem looks for when mounting or
		// unmounting rewrites the title.
		QMenu *const submenu = imagesMenu->addMenu(name + " : " + file);
		submenu->setObjectName(name);
		QAction *const mountAct = new QAction("Mount...", submenu);
		QAction *const unmountAct = new QAction("Unmount", submenu);
		mountAct->setObjectName("mount");
		// mountImage finds this action by name to enable it again after a successful load.
		unmountAct->setObjectName("unmount");
		mountAct->setData(index);
		unmountAct->setData(index);
		connect(mountAct, &QAction::triggered, this, &MainWindow::mountImage);
		connect(unmountAct, &QAction::triggered, this, &MainWindow::unmountImage);
		if (!image.exists())
			unmountAct->setEnabled(false);
		submenu->addAction(mountAct);
		submenu->addAction(unmountAct);
		return true;
	});
}

// The actions were created with their submenu as parent, so the parent leads back to it; any other
// parent type gives null.
QMenu *MainWindow::imageSubmenu(QAction *action)
{
	return qobject_cast<QMenu *>(action->parent());
}

// Turns a triggered action into its image device. A null action or an index that matches no image
// prints a console message and returns null, on which both callers stop.
device_image_interface *MainWindow::senderImage(QAction *action)
{
	device_image_interface *const image = action ? imageAt(m_machine, action->data().toInt()) : nullptr;
	if (!image)
	{
		m_machine->debugger()->console().printf("Something is wrong with the mount menu.\n");
		s_refreshAll = true;
	}
	return image;
}

void MainWindow::mountImage(bool)
{
	// sender() is meaningful only inside a slot run by a signal, so this must be reached through
	// the action's triggered signal.
	QAction *const action = qobject_cast<QAction *>(sender());
	device_image_interface *const image = senderImage(action);
	if (!image)
		return;
	debugger_console &console = m_machine->debugger()->console();
	const QString filename = s_getOpenFileName(this, "Select an image file", QDir::currentPath(), tr("All files (*)"));
	// A failed load is reported and leaves the submenu's title and actions as they were.
	if (image->load(filename.toUtf8().toStdString()) != image_init_result::PASS)
	{
		console.printf("Image could not be mounted.\n");
		s_refreshAll = true;
		return;
	}
	QMenu *const submenu = imageSubmenu(action);
	if (QAction *const unmountAct = submenu->findChild<QAction *>("unmount"))
		unmountAct->setEnabled(true);
	// The title takes its file name from the image after the load, not from the dialog's path.
	submenu->setTitle(titleStem(submenu->title()) + " : " + QString::fromStdString(image->filename()));
	console.printf("Image %s mounted successfully.\n", filename.toUtf8().toStdString());
	s_refreshAll = true;
}

void MainWindow::unmountImage(bool)
{
	QAction *const action = qobject_cast<QAction *>(sender());
	device_image_interface *const image = senderImage(action);
	if (!image)
		return;
	debugger_console &console = m_machine->debugger()->console();
	image->unload();
	// The sender is the unmount action itself, which stays disabled until a later mount enables
	// it.
	action->setEnabled(false);
	QMenu *const submenu = imageSubmenu(action);
	submenu->setTitle(titleStem(submenu->title()) + " : " + "[empty slot]");
	console.printf("Image successfully unmounted.\n");
	s_refreshAll = true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
	debugActQuit();
	// Ignoring the event keeps Qt from closing the window itself; what follows is left to
	// debugActQuit.
	event->ignore();
}

// Closing from the main window asks the whole machine to exit instead of dismissing one window.
void MainWindow::debugActClose()
{
	m_machine->schedule_exit();
}

ProcessorDockWidget::ProcessorDockWidget(running_machine *machine, QWidget *parent) :
	QWidget(parent),
	m_machine(machine)
{
	m_processorView = new DebuggerView(VIEW_TYPE_STATE, m_machine, this);
	m_processorView->setFocusPolicy(Qt::NoFocus);
	QVBoxLayout *const layout = new QVBoxLayout(this);
	layout->addWidget(m_processorView);
	layout->setContentsMargins(4, 0, 4, 2);
}

DasmDockWidget::DasmDockWidget(running_machine *machine, QWidget *parent) :
	QWidget(parent),
	m_machine(machine)
{
	m_dasmView = new DebuggerView(VIEW_TYPE_DISASSEMBLY, m_machine, this);
	// The cast relies on the view having been created as VIEW_TYPE_DISASSEMBLY. The "curpc"
	// expression ties the view's address to the current program counter.
	static_cast<debug_view_disasm &>(*m_dasmView->view()).set_expression("curpc");
	QVBoxLayout *const layout = new QVBoxLayout(this);
	layout->addWidget(m_dasmView);
	layout->setContentsMargins(4, 0, 4, 0);
}

void MainWindowQtConfig::buildFromQWidget(QWidget *widget)
{
	WindowQtConfig::buildFromQWidget(widget);
	auto *const window = qobject_cast<MainWindow *>(widget);
	// The 0 is a layout version and must equal the one given to restoreState, which rejects a
	// state saved under another number.
	m_windowState = window->saveState(0);
	m_rightBar = checkedRightBar(*window, m_rightBar);
}

void MainWindowQtConfig::applyToQWidget(QWidget *widget)
{
	WindowQtConfig::applyToQWidget(widget);
	auto *const window = qobject_cast<MainWindow *>(widget);
	window->restoreState(m_windowState, 0);
	// Triggering the action, rather than only checking it, also runs rightBarChanged, so the view
	// changes along with the menu.
	triggerInGroup(*window, "rightbargroup", m_rightBar);
}

void MainWindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	WindowQtConfig::addToXmlDataNode(node);
	node.set_attribute_int("rightbar", m_rightBar);
	// The saved state is binary, so it is percent-encoded to fit in a text attribute;
	// recoverFromXmlNode decodes it.
	node.set_attribute("qtwindowstate", m_windowState.toPercentEncoding().data());
}

void MainWindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	WindowQtConfig::recoverFromXmlNode(node);
	const char *const state = node.get_attribute_string("qtwindowstate", "");
	m_windowState = QByteArray::fromPercentEncoding(state);
	// A missing attribute keeps the value already held.
	m_rightBar = node.get_attribute_int("rightbar", m_rightBar);
}
