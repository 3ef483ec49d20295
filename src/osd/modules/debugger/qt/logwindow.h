// The window that shows the machine's error log.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_LOGWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_LOGWINDOW_H

#include "windowqt.h"

class DebuggerView;

class LogWindow : public WindowQt
{
	Q_OBJECT

public:
	LogWindow(running_machine *machine, QWidget *parent = nullptr);
	~LogWindow() override = default;

	DebuggerView *logView() { return m_logView; }

private:
	DebuggerView *m_logView;
};

// a log window keeps its type and geometry alone
class LogWindowQtConfig : public WindowQtConfig
{
public:
	LogWindowQtConfig() : WindowQtConfig(WIN_TYPE_LOG) { }
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_LOGWINDOW_H
