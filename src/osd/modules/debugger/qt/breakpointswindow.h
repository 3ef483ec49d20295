// The window that lists every device's breakpoints or watchpoints.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_BREAKPOINTSWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_BREAKPOINTSWINDOW_H

#include "windowqt.h"

// Declares a window whose single view is replaced when the list type changes, and the record that
// carries this choice between the window and the XML layout.
class DebuggerView;
class QAction;

class BreakpointsWindow : public WindowQt
{
	Q_OBJECT

public:
	BreakpointsWindow(running_machine *machine, QWidget *parent = nullptr);
	~BreakpointsWindow() override = default;

	// The pointer holds until the next typeChanged, which deletes the widget; ask again rather
	// than keep it.
	DebuggerView *listView() { return m_breakpointsView; }

public slots:
	void typeChanged(QAction *changedTo);

private:
	DebuggerView *m_breakpointsView;
};

class BreakpointsWindowQtConfig : public WindowQtConfig
{
public:
	BreakpointsWindowQtConfig() : WindowQtConfig(WIN_TYPE_BREAK_POINTS) { }
	~BreakpointsWindowQtConfig() override = default;

	void buildFromQWidget(QWidget *widget) override;
	void applyToQWidget(QWidget *widget) override;
	void addToXmlDataNode(util::xml::data_node &node) const override;
	void recoverFromXmlNode(const util::xml::data_node &node) override;

	// 0 for breakpoints, 1 for watchpoints.
	int m_bwType = 0;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_BREAKPOINTSWINDOW_H
