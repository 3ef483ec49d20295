// The base of every Qt debugger window, with the common Debug menu, and the
// base of the records that keep one window in the saved window layout.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_WINDOWQT_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_WINDOWQT_H

#include <QtWidgets/QMainWindow>

class running_machine;
class debug_view;
class QComboBox;
class device_t;
class device_debug;
namespace util::xml { class data_node; }

class WindowQt : public QMainWindow
{
	Q_OBJECT

public:
	WindowQt(running_machine *machine, QWidget *parent = nullptr);
	~WindowQt() override = default;

	// some action may have changed what any window shows
	static bool s_refreshAll;
	// "Run And Hide Debugger" was chosen
	static bool s_hideAll;

protected slots:
	void debugActOpenMemory();
	void debugActOpenDasm();
	void debugActOpenLog();
	void debugActOpenPoints();
	void debugActOpenDevices();
	void debugActRun();
	void debugActRunAndHide();
	void debugActRunToNextCpu();
	void debugActRunNextInt();
	void debugActRunNextVBlank();
	void debugActStepInto();
	void debugActStepOver();
	void debugActStepOut();
	void debugActSoftReset();
	void debugActHardReset();
	virtual void debugActClose();
	void debugActQuit();

protected:
	// the device whose state the debugger shows
	device_t *visibleCpu() const;
	// 100 pixels right of and below the opening window, when one is given
	void placeBeside(const QWidget *parent, int width, int height);
	// a box of the view's sources in their order, and the choice in it of the
	// visible CPU's source
	static void fillSourceBox(QComboBox &box, const debug_view &view);
	void selectVisibleCpuSource(QComboBox &box, const debug_view &view) const;

	running_machine *m_machine;
};

// one window of the layout: its type, place and size
class WindowQtConfig
{
public:
	enum WindowType
	{
		WIN_TYPE_UNKNOWN = 0,
		WIN_TYPE_MAIN = 1,
		WIN_TYPE_MEMORY = 2,
		WIN_TYPE_DASM = 3,
		WIN_TYPE_LOG = 4,
		WIN_TYPE_BREAK_POINTS = 5,
		WIN_TYPE_DEVICES = 6,
		WIN_TYPE_DEVICE_INFORMATION = 7
	};

	explicit WindowQtConfig(int type) : m_type(type) { }
	virtual ~WindowQtConfig() = default;

	virtual void buildFromQWidget(QWidget *widget);
	virtual void applyToQWidget(QWidget *widget);
	virtual void addToXmlDataNode(util::xml::data_node &node) const;
	virtual void recoverFromXmlNode(const util::xml::data_node &node);

	int m_type;
	int m_size[2] = { 800, 600 };
	int m_position[2] = { 120, 120 };
};

// triggers the action at the position in the window's group of that name;
// a position outside the group changes nothing
void triggerInGroup(QWidget &window, const char *groupName, int position);

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_WINDOWQT_H
