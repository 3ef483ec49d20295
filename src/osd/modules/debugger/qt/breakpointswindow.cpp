// The breakpoints and watchpoints window.
#include "breakpointswindow.h"

#include "debuggerview.h"

#include "xmlfile.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

// Lists breakpoints or watchpoints in one window and remembers which list was chosen. The window
// opens on breakpoints; a choice in the action group runs typeChanged, which swaps the view widget
// for one of the other type. The config class finds the group by its object name, turns the
// checked action's text into a number, and hands that number back to the group when a layout is
// restored.
BreakpointsWindow::BreakpointsWindow(running_machine *machine, QWidget *parent) :
	WindowQt(machine, nullptr)
{
	setWindowTitle("Debug: All Breakpoints");
	placeBeside(parent, 800, 400);

	QFrame *const mainWindowFrame = new QFrame(this);
	m_breakpointsView = new DebuggerView(VIEW_TYPE_BREAKPOINTS, m_machine, this);
	QVBoxLayout *const layout = new QVBoxLayout(mainWindowFrame);
	// typeChanged looks the layout up by this name.
	layout->setObjectName("vlayout");
	layout->setSpacing(3);
	layout->setContentsMargins(2, 2, 2, 2);
	layout->addWidget(m_breakpointsView);
	setCentralWidget(mainWindowFrame);

	QActionGroup *const typeGroup = new QActionGroup(this);
	typeGroup->setObjectName("typegroup");
	QAction *const typeBreak = new QAction("Breakpoints", this);
	typeBreak->setObjectName("typebreak");
	QAction *const typeWatch = new QAction("Watchpoints", this);
	typeWatch->setObjectName("typewatch");
	typeBreak->setCheckable(true);
	typeWatch->setCheckable(true);
	typeBreak->setActionGroup(typeGroup);
	typeWatch->setActionGroup(typeGroup);
	typeBreak->setShortcut(QKeySequence("Ctrl+1"));
	typeWatch->setShortcut(QKeySequence("Ctrl+2"));
	// setChecked does not emit triggered, so typeChanged does not run here; the view made above
	// already lists breakpoints.
	typeBreak->setChecked(true);
	connect(typeGroup, &QActionGroup::triggered, this, &BreakpointsWindow::typeChanged);

	QMenu *const optionsMenu = menuBar()->addMenu("&Options");
	optionsMenu->addActions(typeGroup->actions());
}

void BreakpointsWindow::typeChanged(QAction *changedTo)
{
	// Deleting the widget takes it out of the layout and lets its destructor give the debug view
	// back to the view manager.
	delete m_breakpointsView;
	// Stays null if the text matches neither name, and the layout step below is then skipped.
	m_breakpointsView = nullptr;
	const QString text = changedTo->text();
	if (text == "Breakpoints")
	{
		m_breakpointsView = new DebuggerView(VIEW_TYPE_BREAKPOINTS, m_machine, this);
		setWindowTitle("Debug: All Breakpoints");
	}
	else if (text == "Watchpoints")
	{
		m_breakpointsView = new DebuggerView(VIEW_TYPE_WATCHPOINTS, m_machine, this);
		setWindowTitle("Debug: All Watchpoints");
	}
	QVBoxLayout *const layout = findChild<QVBoxLayout *>("vlayout");
	if (layout && m_breakpointsView)
		layout->addWidget(m_breakpointsView);
}

void BreakpointsWindowQtConfig::buildFromQWidget(QWidget *widget)
{
	WindowQtConfig::buildFromQWidget(widget);
	auto *const window = qobject_cast<BreakpointsWindow *>(widget);
	QActionGroup *const typeGroup = window->findChild<QActionGroup *>("typegroup");
	if (!typeGroup || !typeGroup->checkedAction())
		return;
	// The numbers follow the order in which the actions joined the group, since applyToQWidget
	// passes m_bwType on as a position: "Watchpoints" is 1.
	const QString text = typeGroup->checkedAction()->text();
	if (text == "Breakpoints")
		m_bwType = 0;
	else if (text == "Watchpoints")
		m_bwType = 1;
}

void BreakpointsWindowQtConfig::applyToQWidget(QWidget *widget)
{
	WindowQtConfig::applyToQWidget(widget);
	auto *const window = qobject_cast<BreakpointsWindow *>(widget);
	triggerInGroup(*window, "typegroup", m_bwType);
}

void BreakpointsWindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	WindowQtConfig::addToXmlDataNode(node);
	node.set_attribute_int("bwtype", m_bwType);
}

void BreakpointsWindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	WindowQtConfig::recoverFromXmlNode(node);
	// A node without the attribute leaves the value as it was, 0 in a new record.
	m_bwType = node.get_attribute_int("bwtype", m_bwType);
}
