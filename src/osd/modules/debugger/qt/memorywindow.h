// The memory window: a dump of one memory source from a typed address, its
// data format, address mode, order and width, and who wrote a value.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_MEMORYWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_MEMORYWINDOW_H

#include "windowqt.h"

#include "debuggerview.h"

class QAction;
class QComboBox;
class QLineEdit;

// the memory dump, whose right click looks up the writer of a value
class DebuggerMemView : public DebuggerView
{
	Q_OBJECT

public:
	DebuggerMemView(const debug_view_type &type, running_machine *machine, QWidget *parent = nullptr) :
		DebuggerView(type, machine, parent)
	{
	}
	~DebuggerMemView() override = default;

protected:
	void mousePressEvent(QMouseEvent *event) override;
};

class MemoryWindow : public WindowQt
{
	Q_OBJECT

public:
	MemoryWindow(running_machine *machine, QWidget *parent = nullptr);
	~MemoryWindow() override = default;

	DebuggerMemView *memoryView() { return m_memTable; }
	QLineEdit *expressionLine() { return m_inputEdit; }
	QAction *dataFormatMenuItem(const QString &objectName);

public slots:
	void expressionSubmitted();
	void memoryRegionChanged(int index);
	void formatChanged(QAction *changedTo);
	void addressChanged(QAction *changedTo);
	void reverseChanged(bool changedTo);
	void increaseBytesPerLine(bool changedTo);
	void decreaseBytesPerLine(bool changedTo);

private:
	void populateComboBox();
	void setToCurrentCpu();

	QLineEdit *m_inputEdit;
	QComboBox *m_memoryComboBox;
	DebuggerMemView *m_memTable;
};

class MemoryWindowQtConfig : public WindowQtConfig
{
public:
	MemoryWindowQtConfig() : WindowQtConfig(WIN_TYPE_MEMORY) { }
	~MemoryWindowQtConfig() override = default;

	void buildFromQWidget(QWidget *widget) override;
	void applyToQWidget(QWidget *widget) override;
	void addToXmlDataNode(util::xml::data_node &node) const override;
	void recoverFromXmlNode(const util::xml::data_node &node) override;

	int m_reverse = 0;
	int m_addressMode = 0;
	int m_dataFormat = 0;
	int m_memoryRegion = 0;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_MEMORYWINDOW_H
