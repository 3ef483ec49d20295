// The disassembly window.
#include "dasmwindow.h"

#include "debuggerview.h"

#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/dvdisasm.h"
#include "machine/machine.h"
#include "xmlfile.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Ties an expression line, a CPU box and breakpoint actions to one disassembly view. Input from
// the line and the box goes straight to the debug view, and the view's updated signal comes back
// to dasmViewUpdated, which renames and enables the actions for the cursor's line. The breakpoint
// and run actions get their address and CPU through cursorTarget. The right column is chosen by
// action text through two functions that work on any window with a "rightbargroup", and the config
// class saves the CPU and the column as positions. The cast in disasmOf is unchecked, so it must
// be given a widget that holds a disassembly view.
debug_view_disasm &disasmOf(DebuggerView *view)
{
	return static_cast<debug_view_disasm &>(*view->view());
}

// These texts are the keys that link an action to its column. They must match the action texts in
// the DasmWindow constructor letter for letter and keep the same order, because the position is
// what gets saved.
constexpr const char *RIGHT_BAR_TEXTS[] = { "Raw Opcodes", "Encrypted Opcodes", "Comments" };

} // anonymous namespace

// An action whose text is not in the table leaves the column as it is; the repaint is asked for
// either way.
void setRightColumnFrom(DebuggerView &view, const QAction &action)
{
	constexpr disasm_right_column columns[] = { DASM_RIGHTCOL_RAW, DASM_RIGHTCOL_ENCRYPTED, DASM_RIGHTCOL_COMMENTS };
	for (int i = 0; i < 3; ++i)
		if (action.text() == RIGHT_BAR_TEXTS[i])
			disasmOf(&view).set_right_column(columns[i]);
	view.viewport()->update();
}

// Gives the position of the checked action, so "Comments" gives 2. With no group, nothing checked
// or an unknown text, the caller's value comes back, and a record keeps what it had.
int checkedRightBar(const QWidget &window, int current)
{
	const QActionGroup *const rightBar = window.findChild<QActionGroup *>("rightbargroup");
	if (!rightBar || !rightBar->checkedAction())
		return current;
	for (int i = 0; i < 3; ++i)
		if (rightBar->checkedAction()->text() == RIGHT_BAR_TEXTS[i])
			return i;
	return current;
}

DasmWindow::DasmWindow(running_machine *machine, QWidget *parent) :
	WindowQt(machine, nullptr)
{
	setWindowTitle("Debug: Disassembly View");
	placeBeside(parent, 800, 400);

	QFrame *const mainWindowFrame = new QFrame(this);
	QFrame *const topSubFrame = new QFrame(mainWindowFrame);

	m_inputEdit = new QLineEdit(topSubFrame);
	connect(m_inputEdit, &QLineEdit::returnPressed, this, &DasmWindow::expressionSubmitted);

	m_cpuComboBox = new QComboBox(topSubFrame);
	m_cpuComboBox->setObjectName("cpu");
	m_cpuComboBox->setMinimumWidth(300);
	connect(m_cpuComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &DasmWindow::cpuChanged);

	// The view has to exist before the box is filled below: a change of the box's index runs
	// cpuChanged, which dereferences m_dasmView.
	m_dasmView = new DebuggerView(VIEW_TYPE_DISASSEMBLY, m_machine, this);
	connect(m_dasmView, &DebuggerView::updated, this, &DasmWindow::dasmViewUpdated);
	disasmOf(m_dasmView).set_expression("curpc");

	populateComboBox();
	setToCurrentCpu();

	QHBoxLayout *const subLayout = new QHBoxLayout(topSubFrame);
	subLayout->addWidget(m_inputEdit);
	subLayout->addWidget(m_cpuComboBox);
	subLayout->setSpacing(3);
	subLayout->setContentsMargins(2, 2, 2, 2);

	QVBoxLayout *const vLayout = new QVBoxLayout(mainWindowFrame);
	vLayout->setSpacing(3);
	vLayout->setContentsMargins(2, 2, 2, 2);
	vLayout->addWidget(topSubFrame);
	vLayout->addWidget(m_dasmView);
	setCentralWidget(mainWindowFrame);

	m_breakpointToggleAct = new QAction("Toggle Breakpoint at Cursor", this);
	m_breakpointEnableAct = new QAction("Disable Breakpoint at Cursor", this);
	m_runToCursorAct = new QAction("Run to Cursor", this);
	m_breakpointToggleAct->setShortcut(Qt::Key_F9);
	// The int casts let values of two different Qt enums be joined into one key code.
	m_breakpointEnableAct->setShortcut(QKeySequence(int(Qt::SHIFT) | int(Qt::Key_F9)));
	m_runToCursorAct->setShortcut(Qt::Key_F4);
	connect(m_breakpointToggleAct, &QAction::triggered, this, &DasmWindow::toggleBreakpointAtCursor);
	connect(m_breakpointEnableAct, &QAction::triggered, this, &DasmWindow::enableBreakpointAtCursor);
	connect(m_runToCursorAct, &QAction::triggered, this, &DasmWindow::runToCursor);

	// An action group is exclusive by default, so at most one column is checked, as
	// checkedRightBar expects.
	QActionGroup *const rightBarGroup = new QActionGroup(this);
	rightBarGroup->setObjectName("rightbargroup");
	const struct { const char *text; const char *shortcut; } columns[] = {
		{ "Raw Opcodes", "Ctrl+R" }, { "Encrypted Opcodes", "Ctrl+E" }, { "Comments", "Ctrl+N" } };
	for (const auto &column : columns)
	{
		QAction *const action = new QAction(column.text, this);
		action->setCheckable(true);
		action->setActionGroup(rightBarGroup);
		action->setShortcut(QKeySequence(column.shortcut));
	}
	// The first action is position 0, which is also the default of m_rightBar.
	rightBarGroup->actions().front()->setChecked(true);
	connect(rightBarGroup, &QActionGroup::triggered, this, &DasmWindow::rightBarChanged);

	QMenu *const optionsMenu = menuBar()->addMenu("&Options");
	optionsMenu->addAction(m_breakpointToggleAct);
	optionsMenu->addAction(m_breakpointEnableAct);
	optionsMenu->addAction(m_runToCursorAct);
	optionsMenu->addSeparator();
	optionsMenu->addActions(rightBarGroup->actions());
}

// Returns false when the cursor is hidden or the source has no device or no debug interface. The
// outputs may be left unset, or set with a null debug, in that case, so callers read them after a
// true result.
bool DasmWindow::cursorTarget(u32 &address, device_debug *&debug)
{
	debug_view_disasm &dasm = disasmOf(m_dasmView);
	// flushes the view's pending updates
	dasm.begin_update();
	dasm.end_update();
	if (!dasm.cursor_visible() || !dasm.source() || !dasm.source()->device())
		return false;
	address = dasm.selected_address();
	debug = dasm.source()->device()->debug();
	return debug != nullptr;
}

// The bool is the checked state that QAction::triggered sends; it has no use here.
void DasmWindow::toggleBreakpointAtCursor(bool)
{
	u32 address;
	device_debug *debug;
	if (cursorTarget(address, debug))
	{
		debugger_console &console = m_machine->debugger()->console();
		if (const device_debug::breakpoint *const bp = debug->breakpoint_find(address))
		{
			// The index is copied first, so that the message does not read bp after the breakpoint
			// is cleared.
			const int index = bp->index();
			debug->breakpoint_clear(index);
			console.printf("Breakpoint %X cleared\n", unsigned(index));
		}
		else
		{
			const int index = debug->breakpoint_set(address, nullptr, nullptr);
			// Indexes are printed in hexadecimal: number 10 shows as "Breakpoint A set".
			console.printf("Breakpoint %X set\n", unsigned(index));
		}
		m_machine->debug_view()->update_all();
		m_machine->debugger()->refresh_display();
	}
	// The Qt module's wait_for_debugger sees this flag on its next pass, updates the widgets and
	// clears it.
	s_refreshAll = true;
}

// Flips the state of the breakpoint at the cursor. A line without one changes nothing and prints
// nothing.
void DasmWindow::enableBreakpointAtCursor(bool)
{
	u32 address;
	device_debug *debug;
	if (cursorTarget(address, debug))
	{
		if (const device_debug::breakpoint *const bp = debug->breakpoint_find(address))
		{
			const int index = bp->index();
			const bool enable = !bp->enabled();
			debug->breakpoint_enable(index, enable);
			m_machine->debugger()->console().printf("Breakpoint %X %s\n", unsigned(index), enable ? "enabled" : "disabled");
			m_machine->debug_view()->update_all();
			m_machine->debugger()->refresh_display();
		}
	}
	s_refreshAll = true;
}

void DasmWindow::runToCursor(bool)
{
	u32 address;
	device_debug *debug;
	if (cursorTarget(address, debug))
		debug->go(address);
}

// Repeats the tests of cursorTarget but leaves out its flush, as this slot already runs from the
// view's update callback.
void DasmWindow::dasmViewUpdated()
{
	debug_view_disasm &dasm = disasmOf(m_dasmView);
	const bool haveCursor = dasm.cursor_visible() && dasm.source() && dasm.source()->device() && dasm.source()->device()->debug();
	const device_debug::breakpoint *bp = nullptr;
	if (haveCursor)
		bp = dasm.source()->device()->debug()->breakpoint_find(dasm.selected_address());
	if (!haveCursor)
		m_breakpointToggleAct->setText("Toggle Breakpoint at Cursor");
	else
		m_breakpointToggleAct->setText(bp ? "Clear Breakpoint at Cursor" : "Set Breakpoint at Cursor");
	// With no breakpoint on the line the text falls back to "Disable", and the action is greyed
	// out below.
	m_breakpointEnableAct->setText((bp && !bp->enabled()) ? "Enable Breakpoint at Cursor" : "Disable Breakpoint at Cursor");
	m_breakpointToggleAct->setEnabled(haveCursor);
	m_breakpointEnableAct->setEnabled(haveCursor && bp);
	m_runToCursorAct->setEnabled(haveCursor);
}

void DasmWindow::rightBarChanged(QAction *changedTo)
{
	setRightColumnFrom(*m_dasmView, *changedTo);
}

void DasmWindow::expressionSubmitted()
{
	disasmOf(m_dasmView).set_expression(m_inputEdit->text().toLocal8Bit().toStdString());
	m_dasmView->viewport()->update();
}

void DasmWindow::cpuChanged(int index)
{
	debug_view &view = *m_dasmView->view();
	// A combo box reports -1 when nothing is selected. Testing the sign first keeps the cast from
	// turning -1 into a huge index. Box positions are used directly as source indexes.
	if (index >= 0 && std::size_t(index) < view.source_count())
		view.set_source(*view.source(index));
	m_dasmView->viewport()->update();
}

void DasmWindow::populateComboBox()
{
	if (m_dasmView)
		fillSourceBox(*m_cpuComboBox, *m_dasmView->view());
}

// Acts through the box, whose index change then runs cpuChanged.
void DasmWindow::setToCurrentCpu()
{
	selectVisibleCpuSource(*m_cpuComboBox, *m_dasmView->view());
}

void DasmWindowQtConfig::buildFromQWidget(QWidget *widget)
{
	WindowQtConfig::buildFromQWidget(widget);
	auto *const window = qobject_cast<DasmWindow *>(widget);
	if (QComboBox *const cpu = window->findChild<QComboBox *>("cpu"))
		m_cpu = cpu->currentIndex();
	m_rightBar = checkedRightBar(*window, m_rightBar);
}

void DasmWindowQtConfig::applyToQWidget(QWidget *widget)
{
	WindowQtConfig::applyToQWidget(widget);
	auto *const window = qobject_cast<DasmWindow *>(widget);
	// A saved index may come from a layout with more CPUs: with two entries, a saved 2 is ignored
	// and the box keeps its selection.
	if (QComboBox *const cpu = window->findChild<QComboBox *>("cpu"); cpu && m_cpu >= 0 && m_cpu < cpu->count())
		cpu->setCurrentIndex(m_cpu);
	triggerInGroup(*window, "rightbargroup", m_rightBar);
}

void DasmWindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	WindowQtConfig::addToXmlDataNode(node);
	node.set_attribute_int("cpu", m_cpu);
	node.set_attribute_int("rightbar", m_rightBar);
}

void DasmWindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	WindowQtConfig::recoverFromXmlNode(node);
	// The current values serve as defaults, so a missing attribute changes nothing.
	m_cpu = node.get_attribute_int("cpu", m_cpu);
	m_rightBar = node.get_attribute_int("rightbar", m_rightBar);
}
