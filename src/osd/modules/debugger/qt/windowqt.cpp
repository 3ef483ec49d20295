// The Qt debugger windows' common base and its Debug menu.
#include "windowqt.h"

#include "breakpointswindow.h"
#include "dasmwindow.h"
#include "deviceswindow.h"
#include "logwindow.h"
#include "memorywindow.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/debugvw.h"
#include "machine/machine.h"
#include "xmlfile.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>

// Builds the common Debug menu and carries out its actions. Run and step actions go to the CPU the
// debugger shows and do nothing when visibleCpu() finds none, while resets and quitting are
// scheduled on the machine. Helpers place a new window and tie a combo box to a view's sources by
// index. The configuration record carries a window's geometry: buildFromQWidget() then
// addToXmlDataNode() to save, recoverFromXmlNode() then applyToQWidget() to restore.
bool WindowQt::s_refreshAll = false;
bool WindowQt::s_hideAll = false;

WindowQt::WindowQt(running_machine *machine, QWidget *parent) :
	QMainWindow(parent),
	m_machine(machine)
{
	// Closing the window deletes it, so it has to be created with new, and no pointer to it may be
	// used after the close. The slots that open windows keep no pointer for this reason.
	setAttribute(Qt::WA_DeleteOnClose, true);

	QMenu *const debugMenu = menuBar()->addMenu("&Debug");
	// Each entry is connected through a pointer to a member of WindowQt; for a virtual slot such
	// as debugActClose() the call still reaches the derived window's override.
	const auto add = [this, debugMenu] (const char *text, const QKeySequence &shortcut, void (WindowQt::*slot)())
	{
		QAction *const action = new QAction(text, this);
		action->setShortcut(shortcut);
		connect(action, &QAction::triggered, this, slot);
		debugMenu->addAction(action);
	};
	add("New &Memory Window", QKeySequence("Ctrl+M"), &WindowQt::debugActOpenMemory);
	add("New &Dasm Window", QKeySequence("Ctrl+D"), &WindowQt::debugActOpenDasm);
	add("New &Log Window", QKeySequence("Ctrl+L"), &WindowQt::debugActOpenLog);
	add("New &Break|Watchpoints Window", QKeySequence("Ctrl+B"), &WindowQt::debugActOpenPoints);
	add("New D&evices Window", QKeySequence("Shift+Ctrl+D"), &WindowQt::debugActOpenDevices);
	debugMenu->addSeparator();
	add("Run", QKeySequence(Qt::Key_F5), &WindowQt::debugActRun);
	add("Run And Hide Debugger", QKeySequence(Qt::Key_F12), &WindowQt::debugActRunAndHide);
	add("Run to Next CPU", QKeySequence(Qt::Key_F6), &WindowQt::debugActRunToNextCpu);
	add("Run to Next Interrupt on This CPU", QKeySequence(Qt::Key_F7), &WindowQt::debugActRunNextInt);
	add("Run to Next VBlank", QKeySequence(Qt::Key_F8), &WindowQt::debugActRunNextVBlank);
	debugMenu->addSeparator();
	add("Step Into", QKeySequence(Qt::Key_F11), &WindowQt::debugActStepInto);
	add("Step Over", QKeySequence(Qt::Key_F10), &WindowQt::debugActStepOver);
	add("Step Out", QKeySequence("Shift+F11"), &WindowQt::debugActStepOut);
	debugMenu->addSeparator();
	add("Soft Reset", QKeySequence(Qt::Key_F3), &WindowQt::debugActSoftReset);
	add("Hard Reset", QKeySequence("Shift+F3"), &WindowQt::debugActHardReset);
	debugMenu->addSeparator();
	add("Close &Window", QKeySequence(QKeySequence::Close), &WindowQt::debugActClose);
	add("&Quit", QKeySequence(QKeySequence::Quit), &WindowQt::debugActQuit);
}

// Returns a CPU only if it also has a debug object, so callers may use debug() on the result
// without another check. Null covers a missing machine, debugger, CPU or debug object.
device_t *WindowQt::visibleCpu() const
{
	if (!m_machine || !m_machine->debugger())
		return nullptr;
	device_t *const cpu = m_machine->debugger()->cpu().visible_cpu();
	return (cpu && cpu->debug()) ? cpu : nullptr;
}

void WindowQt::placeBeside(const QWidget *parent, int width, int height)
{
	if (!parent)
		return;
	const QPoint parentPos = parent->pos();
	// A parent at (50, 80) puts the window at (150, 180). Without a parent the width and height
	// are not applied either.
	setGeometry(parentPos.x() + 100, parentPos.y() + 100, width, height);
}

// Keeps box index and source index equal, which the selection code relies on. Adding the first
// item to the emptied box selects it, so a slot connected to the box's index change runs during
// the fill.
void WindowQt::fillSourceBox(QComboBox &box, const debug_view &view)
{
	box.clear();
	for (std::size_t i = 0; i < view.source_count(); ++i)
		box.addItem(view.source(i)->name());
}

// Needs a machine with a debugger. The selection stays as it was when there is no visible CPU or
// the view has no source for it.
void WindowQt::selectVisibleCpuSource(QComboBox &box, const debug_view &view) const
{
	device_t *const cpu = m_machine->debugger()->cpu().visible_cpu();
	const debug_view_source *const source = cpu ? view.source_for_device(cpu) : nullptr;
	if (!source)
		return;
	int index = -1;
	for (std::size_t i = 0; i < view.source_count(); ++i)
		if (view.source(i) == source)
			index = int(i);
	box.setCurrentIndex(index);
}

void triggerInGroup(QWidget &window, const char *groupName, int position)
{
	QActionGroup *const group = window.findChild<QActionGroup *>(groupName);
	if (group && position >= 0 && position < group->actions().size())
		group->actions()[position]->activate(QAction::Trigger);
}

void WindowQt::debugActOpenMemory()
{
	(new MemoryWindow(m_machine, this))->show();
}

void WindowQt::debugActOpenDasm()
{
	(new DasmWindow(m_machine, this))->show();
}

void WindowQt::debugActOpenLog()
{
	(new LogWindow(m_machine, this))->show();
}

void WindowQt::debugActOpenPoints()
{
	(new BreakpointsWindow(m_machine, this))->show();
}

void WindowQt::debugActOpenDevices()
{
	(new DevicesWindow(m_machine, this))->show();
}

void WindowQt::debugActRun()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->go();
}

void WindowQt::debugActRunAndHide()
{
	debugActRun();
	// Set even when there was no visible CPU to run. The flag is static and so shared by all
	// windows.
	s_hideAll = true;
}

void WindowQt::debugActRunToNextCpu()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->go_next_device();
}

void WindowQt::debugActRunNextInt()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->go_interrupt(-1);
}

void WindowQt::debugActRunNextVBlank()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->go_vblank();
}

void WindowQt::debugActStepInto()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->single_step(1);
}

void WindowQt::debugActStepOver()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->single_step_over(1);
}

void WindowQt::debugActStepOut()
{
	if (device_t *const cpu = visibleCpu())
		cpu->debug()->single_step_out();
}

void WindowQt::debugActSoftReset()
{
	m_machine->schedule_soft_reset();
	// The reset is only scheduled above; the step comes after it and is skipped without a visible
	// CPU, while the reset stays scheduled.
	debugActStepInto();
}

void WindowQt::debugActHardReset()
{
	m_machine->schedule_hard_reset();
}

void WindowQt::debugActClose()
{
	close();
}

void WindowQt::debugActQuit()
{
	m_machine->schedule_exit();
}

void WindowQtConfig::buildFromQWidget(QWidget *widget)
{
	// The geometry leaves out the window frame, which is why applyToQWidget() works out the frame
	// separately.
	const QRect geometry = widget->geometry();
	m_position[0] = geometry.x();
	m_position[1] = geometry.y();
	m_size[0] = geometry.width();
	m_size[1] = geometry.height();
}

// A saved layout is clamped to the screen the window opens on: no larger
// than it (a window of 100,000 pixels a side made a backing store of
// gigabytes). A window whose corner is not on the screen with some of its
// title bar to take hold of is put wholly on it, its frame included, nearest
// to where it was: at the limits of int one pixel of it showed, and the
// geometry's arithmetic overflowed.
void WindowQtConfig::applyToQWidget(QWidget *widget)
{
	// Null when the saved corner lies on no screen, for example after a monitor was removed. The
	// widget's own screen is then used, or else the primary one; with no screen at all the widget
	// is left unchanged.
	QScreen *screen = QGuiApplication::screenAt(QPoint(m_position[0], m_position[1]));
	if (!screen)
		screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
	if (!screen)
		return;
	const QRect room = screen->availableGeometry();
	// std::clamp needs low <= high, so a range turned inside out, as when the frame leaves no
	// room, collapses to low. The long long parameters keep sums near the limits of int from
	// overflowing.
	const auto clamp = [] (long long value, long long low, long long high) { return int(std::clamp(value, low, std::max(low, high))); };
	// the frame around a window is known once it has its native window
	widget->winId();
	const QSize frame = widget->frameGeometry().size() - widget->geometry().size();
	// On a room 1920 wide with a frame of 2, a saved width of 100000 becomes 1918, and one of 0 or
	// less becomes 1.
	const int width = clamp(m_size[0], 1, (long long)room.width() - frame.width());
	const int height = clamp(m_size[1], 1, (long long)room.height() - frame.height());
	const long long hold = 100;
	const long long x = m_position[0], y = m_position[1];
	// Up to 100 pixels each way have to be on the screen, or the whole window if it is smaller. In
	// a room from 0 to 1919, a window 800 wide may stay at x 1820 (1919 - 100 + 1), but at 1821 it
	// is moved.
	if ((x >= room.left()) && (y >= room.top()) && (x <= (long long)room.right() - std::min<long long>(width, hold) + 1)
			&& (y <= (long long)room.bottom() - std::min<long long>(height, hold) + 1))
	{
		widget->setGeometry(int(x), int(y), width, height);
		return;
	}
	widget->resize(width, height);
	// move() places the frame's corner while setGeometry() places the inside, so the frame is
	// subtracted here. With that window and a frame of 2, the largest x is 1919 - 800 - 2 + 1 =
	// 1118.
	widget->move(clamp(x, room.left(), (long long)room.right() - width - frame.width() + 1),
			clamp(y, room.top(), (long long)room.bottom() - height - frame.height() + 1));
}

void WindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	node.set_attribute_int("type", m_type);
	node.set_attribute_int("position_x", m_position[0]);
	node.set_attribute_int("position_y", m_position[1]);
	node.set_attribute_int("size_x", m_size[0]);
	node.set_attribute_int("size_y", m_size[1]);
}

void WindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	m_size[0] = node.get_attribute_int("size_x", m_size[0]);
	m_size[1] = node.get_attribute_int("size_y", m_size[1]);
	m_position[0] = node.get_attribute_int("position_x", m_position[0]);
	m_position[1] = node.get_attribute_int("position_y", m_position[1]);
	// The type read from the node replaces the one set by the constructor; without the attribute
	// the constructor's stays.
	m_type = node.get_attribute_int("type", m_type);
}
