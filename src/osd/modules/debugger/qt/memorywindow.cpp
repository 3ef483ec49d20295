// The memory window.
#include "memorywindow.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/dvmemory.h"
#include "machine/machine.h"
#include "memory/emumem.h"
#include "xmlfile.h"

#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// the data-format actions: label, object name, shortcut, view format
struct data_format_entry
{
	const char *text;
	const char *name;
	// Null when the format has no shortcut; the constructor then sets none.
	const char *shortcut;
	// The number exchanged with the view through set_data_format() and get_data_format(). It is
	// not the entry's position in the table.
	int format;
};

// The order matters: the saved layout stores an entry's position, and triggerInGroup() uses it as
// an index into the action group filled in this order. The 32 bit floating point entry is saved as
// 4 although its view format is 9. Moving an entry changes what existing layouts select.
constexpr data_format_entry DATA_FORMATS[] = {
	{ "1-byte chunks", "formatActOne", "Ctrl+1", 1 },
	{ "2-byte chunks", "formatActTwo", "Ctrl+2", 2 },
	{ "4-byte chunks", "formatActFour", "Ctrl+4", 4 },
	{ "8-byte chunks", "formatActEight", "Ctrl+8", 8 },
	{ "32 bit floating point", "formatAct32bitFloat", "Ctrl+9", 9 },
	{ "64 bit floating point", "formatAct64bitFloat", nullptr, 10 },
	{ "80 bit floating point", "formatAct80bitFloat", nullptr, 11 },
};

// The cast is unchecked, so the view has to exist and to have been created as VIEW_TYPE_MEMORY.
debug_view_memory &memoryOf(DebuggerView *view)
{
	return static_cast<debug_view_memory &>(*view->view());
}

// Runs an empty update on the view. Callers do this before they read back a position, the data
// format or the row width, so that the values they use follow an update.
void flush(debug_view &view)
{
	view.begin_update();
	view.end_update();
}

} // anonymous namespace

// Turns the click's pixel position into a character cell of the dump. A left click is passed to
// the view as a click on that cell; a right click looks up which PC wrote the value there, shows
// it in a tooltip and copies it to the clipboard. Other buttons are ignored.
void DebuggerMemView::mousePressEvent(QMouseEvent *event)
{
	if (!view() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
		return;
	debug_view_memory &memory = memoryOf(this);
	flush(memory);
	const QFontMetrics fm(font());
	// Averaging over 100 characters keeps the fraction of the width; a rounded width would drift
	// further off the farther right the click is.
	const double charWidth = fm.horizontalAdvance(QString(100, QLatin1Char('_'))) / 100.0;
	// At least 1, because the row is found by dividing by it.
	const int lineHeight = std::max(fm.lineSpacing(), 1);
	const int x = qRound(event->localPos().x());
	const int y = qRound(event->localPos().y());
	const debug_view_xy topleft = memory.visible_position();
	const debug_view_xy clickPos(int(double(x) / charWidth + topleft.x), topleft.y + y / lineHeight);

	if (event->button() == Qt::LeftButton)
	{
		memory.process_click(1, clickPos);
	}
	else
	{
		const debug_view_memory::cursor_pos pos = memory.get_cursor_pos(clickPos);
		const auto *const source = static_cast<const debug_view_memory_source *>(memory.source());
		address_space *const space = source ? source->space() : nullptr;
		// All bits set stands for "no writer found" and stays so when the lookup below is skipped.
		offs_t pc = ~offs_t(0);
		// a region or a block of memory has no space and no writer to look up
		if (space && source->device() && source->device()->debug())
		{
			running_machine &machine = memory.machine();
			// The lookup goes by address and value together, so the current value is read first,
			// as wide as the space's data bus: 4 bytes for a 32-bit space.
			const u64 value = machine.debugger()->cpu().read_memory(*space, space->addr2byte(pos.m_address), space->data_width() / 8, true);
			pc = source->device()->debug()->track_mem_pc_from_space_address_data(space->spacenum(), pos.m_address, value);
		}
		if (pc == ~offs_t(0))
		{
			QToolTip::showText(QCursor::pos(), "UNKNOWN PC", nullptr);
		}
		else
		{
			// Hexadecimal without a prefix, padded with a space to two characters: address 5 shows
			// as " 5".
			const QString addressText = QString("Address %1 written at PC=%2").arg(pos.m_address, 2, 16, QChar(' ')).arg(pc, 2, 16, QChar(' '));
			QToolTip::showText(QCursor::pos(), addressText, nullptr);
			// The clipboard gets the PC alone, and keeps its former content when no writer is
			// found.
			QGuiApplication::clipboard()->setText(QString("%1").arg(pc, 2, 16, QChar(' ')), QClipboard::Clipboard);
		}
	}
	viewport()->update();
	update();
}

// The base gets no parent, so this window is not a child of the one that opened it; the parent
// given here only decides the position. Filling the source box comes last because it already calls
// memoryRegionChanged(), which needs the view and the Options menu.
MemoryWindow::MemoryWindow(running_machine *machine, QWidget *parent) :
	WindowQt(machine, nullptr)
{
	setWindowTitle("Debug: Memory View");
	placeBeside(parent, 800, 400);

	QFrame *const mainWindowFrame = new QFrame(this);
	QFrame *const topSubFrame = new QFrame(mainWindowFrame);

	m_inputEdit = new QLineEdit(topSubFrame);
	connect(m_inputEdit, &QLineEdit::returnPressed, this, &MemoryWindow::expressionSubmitted);
	m_memoryComboBox = new QComboBox(topSubFrame);
	m_memoryComboBox->setObjectName("memoryregion");
	m_memoryComboBox->setMinimumWidth(300);
	// The box is still empty here, so the slot cannot run before m_memTable is created below.
	connect(m_memoryComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &MemoryWindow::memoryRegionChanged);

	m_memTable = new DebuggerMemView(VIEW_TYPE_MEMORY, m_machine, this);

	QHBoxLayout *const subLayout = new QHBoxLayout(topSubFrame);
	subLayout->addWidget(m_inputEdit);
	subLayout->addWidget(m_memoryComboBox);
	subLayout->setSpacing(3);
	subLayout->setContentsMargins(2, 2, 2, 2);
	QVBoxLayout *const vLayout = new QVBoxLayout(mainWindowFrame);
	vLayout->setSpacing(3);
	vLayout->setContentsMargins(2, 2, 2, 2);
	vLayout->addWidget(topSubFrame);
	vLayout->addWidget(m_memTable);
	setCentralWidget(mainWindowFrame);

	QActionGroup *const dataFormat = new QActionGroup(this);
	dataFormat->setObjectName("dataformat");
	for (const data_format_entry &entry : DATA_FORMATS)
	{
		QAction *const action = new QAction(entry.text, this);
		action->setObjectName(entry.name);
		action->setCheckable(true);
		action->setActionGroup(dataFormat);
		if (entry.shortcut)
			action->setShortcut(QKeySequence(entry.shortcut));
	}
	// setChecked() does not emit triggered, so the view's format is left alone. Once the source
	// box is filled, memoryRegionChanged() moves the mark to the format the view really uses.
	dataFormat->actions().front()->setChecked(true);
	connect(dataFormat, &QActionGroup::triggered, this, &MemoryWindow::formatChanged);

	QActionGroup *const addressGroup = new QActionGroup(this);
	addressGroup->setObjectName("addressgroup");
	// These two labels are compared as text in addressChanged() and in
	// MemoryWindowQtConfig::buildFromQWidget(), so a changed label has to be changed there too.
	// Their order in the group gives the saved address mode: 0 logical, 1 physical.
	QAction *const addressLogical = new QAction("Logical Addresses", this);
	QAction *const addressPhysical = new QAction("Physical Addresses", this);
	addressLogical->setCheckable(true);
	addressPhysical->setCheckable(true);
	addressLogical->setActionGroup(addressGroup);
	addressPhysical->setActionGroup(addressGroup);
	addressLogical->setShortcut(QKeySequence("Ctrl+G"));
	addressPhysical->setShortcut(QKeySequence("Ctrl+Y"));
	addressLogical->setChecked(true);
	connect(addressGroup, &QActionGroup::triggered, this, &MemoryWindow::addressChanged);

	QAction *const reverseAct = new QAction("Reverse View", this);
	reverseAct->setObjectName("reverse");
	reverseAct->setCheckable(true);
	reverseAct->setShortcut(QKeySequence("Ctrl+R"));
	connect(reverseAct, &QAction::toggled, this, &MemoryWindow::reverseChanged);

	QAction *const increaseBplAct = new QAction("Increase Bytes Per Line", this);
	increaseBplAct->setShortcut(QKeySequence("Ctrl+P"));
	connect(increaseBplAct, &QAction::triggered, this, &MemoryWindow::increaseBytesPerLine);
	QAction *const decreaseBplAct = new QAction("Decrease Bytes Per Line", this);
	decreaseBplAct->setShortcut(QKeySequence("Ctrl+O"));
	connect(decreaseBplAct, &QAction::triggered, this, &MemoryWindow::decreaseBytesPerLine);

	QMenu *const optionsMenu = menuBar()->addMenu("&Options");
	optionsMenu->addActions(dataFormat->actions());
	optionsMenu->addSeparator();
	optionsMenu->addActions(addressGroup->actions());
	optionsMenu->addSeparator();
	optionsMenu->addAction(reverseAct);
	optionsMenu->addSeparator();
	optionsMenu->addAction(increaseBplAct);
	optionsMenu->addAction(decreaseBplAct);

	populateComboBox();
	setToCurrentCpu();
}

// Finds an action of the Options menu by object name. The menu is recognised by its exact title,
// ampersand included; null is returned when the menu or the name is not found.
QAction *MemoryWindow::dataFormatMenuItem(const QString &objectName)
{
	for (QMenu *menu : menuBar()->findChildren<QMenu *>())
	{
		if (menu->title() != "&Options")
			continue;
		for (QAction *action : menu->actions())
			if (action->objectName() == objectName)
				return action;
		return nullptr;
	}
	return nullptr;
}

void MemoryWindow::expressionSubmitted()
{
	debug_view_memory &memory = memoryOf(m_memTable);
	memory.set_expression(m_inputEdit->text().toLocal8Bit().toStdString());
	memory.set_cursor_visible(true);
	flush(memory);
	// The row is read after the expression has been set and the view updated, so the scroll bar
	// goes to the cursor's new row and not its former one.
	m_memTable->verticalScrollBar()->setValue(memory.cursor_position().y);
	m_memTable->update();
	m_memTable->viewport()->update();
}

// Switches the view to the chosen source, then checks the menu entry for the format the view now
// reports. The box index is used directly as the source index, which holds because fillSourceBox()
// adds the sources in order.
void MemoryWindow::memoryRegionChanged(int index)
{
	debug_view_memory &memory = memoryOf(m_memTable);
	// An emptied box reports index -1; the source then stays as it is.
	if (index >= 0 && std::size_t(index) < memory.source_count())
		memory.set_source(*memory.source(index));
	m_memTable->viewport()->update();
	flush(memory);
	const int format = memory.get_data_format();
	for (const data_format_entry &entry : DATA_FORMATS)
	{
		if (entry.format != format)
			continue;
		if (QAction *const action = dataFormatMenuItem(entry.name))
			action->setChecked(true);
		break;
	}
}

void MemoryWindow::formatChanged(QAction *changedTo)
{
	const QString text = changedTo->text();
	for (const data_format_entry &entry : DATA_FORMATS)
	{
		if (text == entry.text)
		{
			memoryOf(m_memTable).set_data_format(entry.format);
			break;
		}
	}
	m_memTable->viewport()->update();
}

void MemoryWindow::addressChanged(QAction *changedTo)
{
	const QString text = changedTo->text();
	if (text == "Logical Addresses")
		memoryOf(m_memTable).set_physical(false);
	else if (text == "Physical Addresses")
		memoryOf(m_memTable).set_physical(true);
	m_memTable->viewport()->update();
}

void MemoryWindow::reverseChanged(bool changedTo)
{
	memoryOf(m_memTable).set_reverse(changedTo);
	m_memTable->viewport()->update();
}

void MemoryWindow::increaseBytesPerLine(bool)
{
	debug_view_memory &memory = memoryOf(m_memTable);
	flush(memory);
	// The step is one chunk, not one byte: with 4-byte chunks a line grows by 4 bytes.
	memory.set_chunks_per_row(memory.chunks_per_row() + 1);
	m_memTable->viewport()->update();
}

void MemoryWindow::decreaseBytesPerLine(bool)
{
	debug_view_memory &memory = memoryOf(m_memTable);
	flush(memory);
	memory.set_chunks_per_row(memory.chunks_per_row() - 1);
	m_memTable->viewport()->update();
}

void MemoryWindow::populateComboBox()
{
	if (m_memTable)
		fillSourceBox(*m_memoryComboBox, *m_memTable->view());
}

void MemoryWindow::setToCurrentCpu()
{
	// Runs after the box is filled. If the visible CPU's source is already the selected one, the
	// index does not change and no second signal follows.
	selectVisibleCpuSource(*m_memoryComboBox, *m_memTable->view());
}

// Reads the state back from the window's child objects by object name, so those names have to
// match the ones set in the constructor. A value whose object is not found keeps what it had. The
// widget has to be a MemoryWindow.
void MemoryWindowQtConfig::buildFromQWidget(QWidget *widget)
{
	WindowQtConfig::buildFromQWidget(widget);
	auto *const window = qobject_cast<MemoryWindow *>(widget);
	if (QComboBox *const region = window->findChild<QComboBox *>("memoryregion"))
		m_memoryRegion = region->currentIndex();
	if (QAction *const reverse = window->findChild<QAction *>("reverse"))
		m_reverse = reverse->isChecked() ? 1 : 0;
	if (QActionGroup *const address = window->findChild<QActionGroup *>("addressgroup"); address && address->checkedAction())
	{
		const QString text = address->checkedAction()->text();
		if (text == "Logical Addresses")
			m_addressMode = 0;
		else if (text == "Physical Addresses")
			m_addressMode = 1;
	}
	if (QActionGroup *const format = window->findChild<QActionGroup *>("dataformat"); format && format->checkedAction())
	{
		const QString text = format->checkedAction()->text();
		for (int i = 0; i < int(std::size(DATA_FORMATS)); ++i)
			if (text == DATA_FORMATS[i].text)
				m_dataFormat = i;
	}
}

// The region has to come before the format: choosing a region makes memoryRegionChanged() check
// the format the view reports, which would replace the mark of a format restored earlier.
void MemoryWindowQtConfig::applyToQWidget(QWidget *widget)
{
	WindowQtConfig::applyToQWidget(widget);
	auto *const window = qobject_cast<MemoryWindow *>(widget);
	if (QComboBox *const region = window->findChild<QComboBox *>("memoryregion"); region && m_memoryRegion >= 0 && m_memoryRegion < region->count())
		region->setCurrentIndex(m_memoryRegion);
	// Triggering flips the action, so this expects a window whose view is not reversed yet, as
	// after construction. A saved 0 leaves it untouched.
	if (QAction *const reverse = window->findChild<QAction *>("reverse"); reverse && m_reverse)
		reverse->activate(QAction::Trigger);
	triggerInGroup(*window, "addressgroup", m_addressMode);
	triggerInGroup(*window, "dataformat", m_dataFormat);
}

void MemoryWindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	WindowQtConfig::addToXmlDataNode(node);
	node.set_attribute_int("memoryregion", m_memoryRegion);
	node.set_attribute_int("reverse", m_reverse);
	node.set_attribute_int("addressmode", m_addressMode);
	node.set_attribute_int("dataformat", m_dataFormat);
}

// Each current value serves as the default, so a missing attribute changes nothing. Values are not
// checked here; applyToQWidget() and triggerInGroup() skip positions out of range.
void MemoryWindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	WindowQtConfig::recoverFromXmlNode(node);
	m_memoryRegion = node.get_attribute_int("memoryregion", m_memoryRegion);
	m_reverse = node.get_attribute_int("reverse", m_reverse);
	m_addressMode = node.get_attribute_int("addressmode", m_addressMode);
	m_dataFormat = node.get_attribute_int("dataformat", m_dataFormat);
}
