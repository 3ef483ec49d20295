// The widget that shows one debug view: the view's character grid sized to
// the widget, painted in a fixed-pitch font, with scroll bars over its visible
// position and clicks and a few keys handed to the view.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGGERVIEW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGGERVIEW_H

#include "debug/debugvw.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractScrollArea>

class core_options;
class running_machine;

// the colours of a cell with these attribute bits
struct DebuggerViewColours
{
	QColor foreground;
	QColor background;
};
DebuggerViewColours debuggerViewColours(u8 attrib);

// the views' font as the options "debugger_font" and "debugger_font_size" ask
QFont debuggerViewFont(const core_options &options);

class DebuggerView : public QAbstractScrollArea
{
	Q_OBJECT

public:
	DebuggerView(const debug_view_type &type, running_machine *machine, QWidget *parent = nullptr);
	~DebuggerView() override;

	// the update callback handed to the view manager; osdprivate is the widget
	static void debuggerViewUpdate(debug_view &debugView, void *osdPrivate);

	debug_view *view() { return m_view; }
	// the machine is going: its view manager frees the view with it
	void detachView() { m_view = nullptr; m_machine = nullptr; }
	void setFollowEnd(bool follow) { m_followEnd = follow; }

signals:
	void updated();

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private slots:
	void verticalScrollSlot(int value);
	void horizontalScrollSlot(int value);

private:
	// The scroll bars' ranges from the view's size and the widget's; set
	// before a value, which a stale range would clamp, and the clamped value
	// would scroll the view back from its cursor.
	void updateScrollRanges();

	bool m_followEnd = false;
	debug_view *m_view = nullptr;
	running_machine *m_machine;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGGERVIEW_H
