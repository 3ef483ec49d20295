// The disassembly window: one CPU's disassembly around a typed address, with
// breakpoint and run-to-cursor actions and the choice of the right column.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_DASMWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_DASMWINDOW_H

#include "windowqt.h"

#include "coretypes.h"

class DebuggerView;
class QAction;
class QComboBox;
class QLineEdit;

class DasmWindow : public WindowQt
{
	Q_OBJECT

public:
	DasmWindow(running_machine *machine, QWidget *parent = nullptr);
	~DasmWindow() override = default;

	DebuggerView *dasmView() { return m_dasmView; }
	QLineEdit *expressionLine() { return m_inputEdit; }
	QComboBox *cpuComboBox() { return m_cpuComboBox; }

public slots:
	void expressionSubmitted();
	void cpuChanged(int index);
	void dasmViewUpdated();
	void toggleBreakpointAtCursor(bool changedTo);
	void enableBreakpointAtCursor(bool changedTo);
	void runToCursor(bool changedTo);
	void rightBarChanged(QAction *changedTo);

private:
	void populateComboBox();
	void setToCurrentCpu();
	// the cursor line's address and its CPU's debug, with the cursor shown
	bool cursorTarget(u32 &address, device_debug *&debug);

	QLineEdit *m_inputEdit;
	QComboBox *m_cpuComboBox;
	DebuggerView *m_dasmView;
	QAction *m_breakpointToggleAct;
	QAction *m_breakpointEnableAct;
	QAction *m_runToCursorAct;
};

// the right column a "rightbargroup" action names, and the position of the
// checked one (current when none reads a column's name)
void setRightColumnFrom(DebuggerView &view, const QAction &action);
int checkedRightBar(const QWidget &window, int current);

class DasmWindowQtConfig : public WindowQtConfig
{
public:
	DasmWindowQtConfig() : WindowQtConfig(WIN_TYPE_DASM) { }
	~DasmWindowQtConfig() override = default;

	void buildFromQWidget(QWidget *widget) override;
	void applyToQWidget(QWidget *widget) override;
	void addToXmlDataNode(util::xml::data_node &node) const override;
	void recoverFromXmlNode(const util::xml::data_node &node) override;

	int m_cpu = 0;
	int m_rightBar = 0;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_DASMWINDOW_H
