// The debugger's main window: the console and its command line, the
// registers and the disassembly of the current CPU in docks, and the
// breakpoint, right-column, image and dock menus.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_MAINWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_MAINWINDOW_H

#include "windowqt.h"

#include "debuggerview.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

// Extends the common debugger window with a console view, a command line with its history, and two
// dock contents. Each dock content is a plain widget around one debugger view, which it hands out
// through view(). User actions arrive as slot calls, and the breakpoint and run-to-cursor actions
// are kept as members. A separate record adds the right-bar choice and a window state to the base
// record and overrides the same four steps: read from the widget, write to XML, read back, apply.
class QAction;
class QActionGroup;
class QLineEdit;
class device_image_interface;
class ProcessorDockWidget;
class DasmDockWidget;

class MainWindow : public WindowQt
{
	Q_OBJECT

public:
	MainWindow(running_machine *machine, QWidget *parent = nullptr);
	// Frees none of the raw pointers below, so those objects need another owner, such as a Qt
	// parent.
	~MainWindow() override = default;

	void setProcessor(device_t *processor);

	// asks for the file to mount; the file dialog, which tests replace
	using OpenFileFunction = QString (*)(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
	// Shared by all main windows, so replacing it affects each of them. It is a plain function
	// pointer and cannot hold a lambda with captures.
	static OpenFileFunction s_getOpenFileName;

	QLineEdit *commandLine() { return m_commandLine; }
	DebuggerView *consoleView() { return m_consoleView; }
	// Defined out of line, like dasmView(), because the dock classes are only forward-declared at
	// this point and their view() cannot be called yet.
	DebuggerView *processorView();
	DebuggerView *dasmView();
	const QStringList &history() const { return m_history; }

protected:
	bool eventFilter(QObject *obj, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

public slots:
	void toggleBreakpointAtCursor(bool changedTo);
	void enableBreakpointAtCursor(bool changedTo);
	void runToCursor(bool changedTo);
	void rightBarChanged(QAction *changedTo);
	void executeCommandSlot();
	void mountImage(bool changedTo);
	void unmountImage(bool changedTo);
	void dasmViewUpdated();
	// Also reached from the common Debug menu: its Close entry is connected to the virtual base
	// slot, so the call lands here.
	void debugActClose() override;

private:
	void executeCommand(bool withClear);
	void addToHistory(const QString &command);
	void createImagesMenu();
	// the dasm dock's cursor is shown on the visible CPU
	bool cursorCondition();
	QMenu *imageSubmenu(QAction *action);
	// the image device of a slot's action; none prints the menu's fault
	device_image_interface *senderImage(QAction *action);

	QLineEdit *m_commandLine;
	DebuggerView *m_consoleView;
	ProcessorDockWidget *m_processorDock;
	DasmDockWidget *m_dasmDock;
	QAction *m_toggleBreakpointAction;
	QAction *m_enableBreakpointAction;
	QAction *m_runToCursorAction;
	int m_historyPosition = 0;
	QStringList m_history;
};

class ProcessorDockWidget : public QWidget
{
	Q_OBJECT

public:
	ProcessorDockWidget(running_machine *machine, QWidget *parent = nullptr);
	~ProcessorDockWidget() override = default;

	// The preferred and minimum heights are both 300, so by these hints the dock can narrow from
	// 200 to 150 but not get shorter.
	QSize sizeHint() const override { return QSize(200, 300); }
	QSize minimumSizeHint() const override { return QSize(150, 300); }

	DebuggerView *view() { return m_processorView; }

private:
	running_machine *m_machine;
	DebuggerView *m_processorView;
};

class DasmDockWidget : public QWidget
{
	Q_OBJECT

public:
	DasmDockWidget(running_machine *machine, QWidget *parent = nullptr);
	~DasmDockWidget() override = default;

	// The reverse of the registers dock: the width hint stays at 150 while the height may shrink
	// from 200 to 150.
	QSize sizeHint() const override { return QSize(150, 200); }
	QSize minimumSizeHint() const override { return QSize(150, 150); }

	DebuggerView *view() { return m_dasmView; }

private:
	running_machine *m_machine;
	DebuggerView *m_dasmView;
};

class MainWindowQtConfig : public WindowQtConfig
{
public:
	MainWindowQtConfig() : WindowQtConfig(WIN_TYPE_MAIN) { }
	~MainWindowQtConfig() override = default;

	void buildFromQWidget(QWidget *widget) override;
	void applyToQWidget(QWidget *widget) override;
	void addToXmlDataNode(util::xml::data_node &node) const override;
	void recoverFromXmlNode(const util::xml::data_node &node) override;

	int m_rightBar = 0;
	QByteArray m_windowState;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_MAINWINDOW_H
