// The log window.
#include "logwindow.h"

#include "debuggerview.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

// Builds a window whose whole content is one log view; the view is created for the machine, put in
// a thin-margined frame and kept in m_logView for the accessor.
LogWindow::LogWindow(running_machine *machine, QWidget *parent) :
	WindowQt(machine, nullptr)
{
	setWindowTitle("Debug: Machine Log");
	placeBeside(parent, 800, 400);
	QFrame *const mainWindowFrame = new QFrame(this);
	m_logView = new DebuggerView(VIEW_TYPE_LOG, m_machine, this);
	QVBoxLayout *const layout = new QVBoxLayout(mainWindowFrame);
	layout->setSpacing(3);
	layout->setContentsMargins(2, 2, 2, 2);
	layout->addWidget(m_logView);
	setCentralWidget(mainWindowFrame);
}
