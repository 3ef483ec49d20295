// The debug view widget.
#include "debuggerview.h"

#include "machine/emuopts.h"
#include "machine/machine.h"

#include "options.h"

#include <QtCore/QString>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

// Shows a debug view's character grid in a scrolling widget and passes input back to it. When the
// view changes, its manager calls debuggerViewUpdate, which moves the scroll bars to the view's
// position and asks for a repaint. paintEvent then tells the view how many cells fit and draws the
// cells it returns. Scroll bars, clicks and keys go the other way, into the view. Painting,
// scrolling and hit-testing share metrics_of, so they agree on the cell size. m_view is null
// without a machine or after detachView, so its users test it first.
constexpr int DEFAULT_FONT_POINTS = 11;
// The share of a cell's height above the text baseline: in a cell 20 pixels high, text sits 16
// below the top.
constexpr double BASELINE_FRACTION = 0.8;

struct cell_metrics
{
	double width;
	int height;
};

cell_metrics metrics_of(const QFont &font)
{
	const QFontMetrics fm(font);
	// The advance is a whole number of pixels, so measuring 100 characters keeps two decimals: 843
	// pixels give a width of 8.43. A single character would lose the fraction, and the error would
	// grow along the row.
	const double width = fm.horizontalAdvance(QString(100, QLatin1Char('_'))) / 100.0;
	// At least 1, because callers divide by the height.
	return { width, std::max(fm.lineSpacing(), 1) };
}

} // anonymous namespace

DebuggerViewColours debuggerViewColours(u8 attrib)
{
	QColor fg(0, 0, 0);
	QColor bg(255, 255, 255);
	// The order of the tests is the priority, as a later background replaces an earlier one.
	if (attrib & 0x80)
		bg.setRgb(198, 226, 255);
	if (attrib & 0x10)
		bg.setRgb(224, 224, 224);
	if (attrib & 0x02)
		bg.setRgb(255, 128, 128);
	if (attrib & 0x20)
		bg.setRgb(255, 255, 0);
	// Both bits together get a colour of their own, so this must follow the two single tests.
	if ((attrib & 0x22) == 0x22)
		bg.setRgb(255, 192, 128);
	if (attrib & 0x01)
		fg.setRgb(255, 0, 0);
	if (attrib & 0x04)
		fg.setRgb(0, 0, 255);
	// Moves the text halfway to the background, so both must be settled by now. For 0x0A, black on
	// (255, 128, 128) becomes (127, 64, 64).
	if (attrib & 0x08)
		fg.setRgb((fg.red() + bg.red()) >> 1, (fg.green() + bg.green()) >> 1, (fg.blue() + bg.blue()) >> 1);
	// Comes after the blend, so this green is not dimmed by 0x08.
	if (attrib & 0x40)
		fg.setRgb(0, 128, 0);
	return { fg, bg };
}

QFont debuggerViewFont(const core_options &options)
{
	const char *const family = options.value("debugger_font");
	QString name = QStringLiteral("Courier New");
	// A missing or empty name and "auto" all keep the default family.
	if (family && *family && std::strcmp(family, "auto") != 0)
		name = QString::fromLocal8Bit(family);
	const float size = options.value("debugger_font_size") ? options.float_value("debugger_font_size") : 0.0f;
	QFont font(name);
	font.setFixedPitch(true);
	font.setStyleHint(QFont::TypeWriter);
	// Zero, a negative size or no value gives the default; a fraction is cut, so 12.7 becomes 12.
	font.setPointSize((size <= 0.0f) ? DEFAULT_FONT_POINTS : int(size));
	return font;
}

DebuggerView::DebuggerView(const debug_view_type &type, running_machine *machine, QWidget *parent) :
	QAbstractScrollArea(parent),
	m_machine(machine)
{
	if (m_machine)
		setFont(debuggerViewFont(m_machine->options()));
	// The widget itself is the callback's private pointer, which debuggerViewUpdate casts back.
	if (m_machine && m_machine->debug_view())
		m_view = m_machine->debug_view()->alloc_view(type, DebuggerView::debuggerViewUpdate, this);
	connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DebuggerView::verticalScrollSlot);
	connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DebuggerView::horizontalScrollSlot);
}

// After detachView both pointers are null and nothing is freed here, so a window can outlive its
// machine.
DebuggerView::~DebuggerView()
{
	if (m_machine && m_view && m_machine->debug_view())
		m_machine->debug_view()->free_view(*m_view);
}

void DebuggerView::debuggerViewUpdate(debug_view &debugView, void *osdPrivate)
{
	auto *const widget = static_cast<DebuggerView *>(osdPrivate);
	widget->updateScrollRanges();
	// A copy taken before the bars move. Setting the vertical bar can run verticalScrollSlot,
	// which sends the view the horizontal bar's old value; setting the horizontal bar next puts x
	// right.
	const debug_view_xy topleft = debugView.visible_position();
	widget->verticalScrollBar()->setValue(topleft.y);
	widget->horizontalScrollBar()->setValue(topleft.x);
	widget->viewport()->update();
	widget->update();
	emit widget->updated();
}

void DebuggerView::verticalScrollSlot(int value)
{
	if (m_view)
		m_view->set_visible_position(debug_view_xy(horizontalScrollBar()->value(), value));
}

void DebuggerView::horizontalScrollSlot(int value)
{
	if (m_view)
		m_view->set_visible_position(debug_view_xy(value, verticalScrollBar()->value()));
}

void DebuggerView::mousePressEvent(QMouseEvent *event)
{
	if (!m_view || event->button() != Qt::LeftButton)
		return;
	const cell_metrics cell = metrics_of(font());
	const int x = qRound(event->localPos().x());
	const int y = qRound(event->localPos().y());
	const debug_view_xy topleft = m_view->visible_position();
	// Pixels become cells, offset by the scroll position. With cells of 8.5 by 16 and a top left
	// of (3, 10), a click at (100, 40) gives column 14 and row 12.
	const debug_view_xy pos(int(double(x) / cell.width + topleft.x), topleft.y + y / cell.height);
	m_view->process_click(1, pos);
	viewport()->update();
	update();
}

void DebuggerView::keyPressEvent(QKeyEvent *event)
{
	if (!m_view)
	{
		QWidget::keyPressEvent(event);
		return;
	}
	const bool control = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
	int code = -1;
	const int key = event->key();
	if (key >= Qt::Key_0 && key <= Qt::Key_9)
		code = '0' + (key - Qt::Key_0);
	else if (key >= Qt::Key_A && key <= Qt::Key_F)
		code = 'a' + (key - Qt::Key_A);
	else switch (key)
	{
	case Qt::Key_Up: code = VIEW_KEY_UP; break;
	case Qt::Key_Down: code = VIEW_KEY_DOWN; break;
	case Qt::Key_Left: code = control ? VIEW_KEY_CTRL_LEFT : VIEW_KEY_LEFT; break;
	case Qt::Key_Right: code = control ? VIEW_KEY_CTRL_RIGHT : VIEW_KEY_RIGHT; break;
	case Qt::Key_PageUp: code = VIEW_KEY_PAGE_UP; break;
	case Qt::Key_PageDown: code = VIEW_KEY_PAGE_DOWN; break;
	case Qt::Key_Home: code = control ? VIEW_KEY_CTRL_HOME : VIEW_KEY_HOME; break;
	case Qt::Key_End: code = control ? VIEW_KEY_CTRL_END : VIEW_KEY_END; break;
	default: break;
	}
	if (code < 0)
	{
		// Keys without a code skip the scroll area's own handling and can go on to the parent
		// widget.
		QWidget::keyPressEvent(event);
		return;
	}
	m_view->set_cursor_visible(true);
	m_view->process_char(code);
	updateScrollRanges();
	verticalScrollBar()->setValue(m_view->visible_position().y);
	viewport()->update();
	update();
}

void DebuggerView::updateScrollRanges()
{
	if (!m_view)
		return;
	const cell_metrics cell = metrics_of(font());
	const int visibleWidth = int(width() / cell.width);
	const int visibleHeight = height() / cell.height;
	const debug_view_xy total = m_view->total_size();
	const int horizontalMax = std::max(total.x - visibleWidth, 0);
	horizontalScrollBar()->setRange(0, horizontalMax);
	const int rowsOver = total.y - visibleHeight;
	// height() includes the strip a horizontal bar covers, so one more row is allowed when there
	// is such a bar. With 100 rows in total, 30 visible and columns to scroll, the maximum is 71
	// instead of 70.
	const int verticalMax = (rowsOver < 0) ? 0 : rowsOver + ((horizontalMax > 0) ? 1 : 0);
	verticalScrollBar()->setRange(0, verticalMax);
}

void DebuggerView::paintEvent(QPaintEvent *)
{
	const cell_metrics cell = metrics_of(font());
	const int visibleWidth = int(width() / cell.width);
	const int visibleHeight = height() / cell.height;
	// Must come before the cells are read, as the view lays them out for this size.
	if (m_view)
		m_view->set_visible_size(debug_view_xy(visibleWidth, visibleHeight));

	if (m_view)
	{
		QScrollBar *const vertical = verticalScrollBar();
		// Read before the ranges change: if the bar stands at 70 of 70 and five rows arrive, the
		// maximum becomes 75 and the bar would no longer seem to be at the end.
		const bool atEnd = vertical->value() == vertical->maximum();
		updateScrollRanges();
		if (atEnd && m_followEnd)
			vertical->setValue(vertical->maximum());
	}

	QPainter painter(viewport());
	painter.fillRect(0, 0, width(), height(), QBrush(Qt::white));
	painter.setBackgroundMode(Qt::OpaqueMode);
	painter.setBackground(QBrush(Qt::white));
	painter.setPen(Qt::black);
	if (!m_view)
		return;

	// the cells as the view laid them out at the size just set
	const debug_view_xy visible = m_view->visible_size();
	const debug_view_char *const cells = m_view->viewdata();
	const std::size_t cellCount = m_view->viewdata_size();
	if (!cells || visible.x <= 0)
		return;
	QString run;
	run.reserve(visible.x);
	for (int row = 0; row < visible.y; ++row)
	{
		const std::size_t rowStart = std::size_t(row) * visible.x;
		// Stops at a row the array does not hold in full: at 80 columns, row 2 needs 240 cells.
		if (rowStart + visible.x > cellCount)
			break;
		const debug_view_char *const line = cells + rowStart;
		const int top = row * cell.height;
		for (int col = 0; col < visible.x; )
		{
			const u8 attrib = line[col].attrib;
			int end = col + 1;
			// Neighbours with equal attributes are drawn as one run: attributes 0, 0, 0, 2, 2 make
			// two runs, starting at columns 0 and 3.
			while (end < visible.x && line[end].attrib == attrib)
				++end;
			const DebuggerViewColours colours = debuggerViewColours(attrib);
			painter.setBackground(QBrush(colours.background));
			painter.setPen(colours.foreground);
			run.resize(end - col);
			QChar *const text = run.data();
			for (int i = col; i < end; ++i)
				text[i - col] = QChar(line[i].byte);
			// Computed from the column and not added up from run to run, so rounding does not
			// build up: column 10 at 8.43 starts at pixel 84.
			const int left = int(col * cell.width);
			painter.fillRect(left, top, int((end - col) * cell.width), cell.height, colours.background);
			painter.drawText(QPoint(left, int(top + BASELINE_FRACTION * cell.height)), run);
			col = end;
		}
	}
}
