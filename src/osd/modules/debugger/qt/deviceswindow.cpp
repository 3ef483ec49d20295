// The device tree window.
#include "deviceswindow.h"

#include "deviceinformationwindow.h"

#include "device/device.h"
#include "machine/machine.h"

#include <QtWidgets/QTreeView>

namespace {

// Presents the machine's device tree to a Qt tree view and opens an information window for an
// activated entry. Nothing is cached: each model index carries its device_t pointer, put there by
// index() or parent() and read back through deviceOf, and rows are counted by walking the sibling
// lists. The numbering in rowOf, index() and rowCount has to agree, or the view would lose track
// of its entries.
device_t *deviceOf(const QModelIndex &index)
{
	return static_cast<device_t *>(index.internalPointer());
}

// the device's position among its owner's subdevices
int rowOf(const device_t &device)
{
	// The root has no owner and is the sole top-level entry, so its row is 0.
	if (!device.owner())
		return 0;
	int row = 0;
	for (device_t *sibling = device.owner()->subdevices().first(); sibling && sibling != &device; sibling = sibling->next())
		++row;
	return row;
}

} // anonymous namespace

DevicesWindowModel::DevicesWindowModel(running_machine *machine, QObject *parent) :
	QAbstractItemModel(parent),
	m_machine(machine)
{
}

QModelIndex DevicesWindowModel::index(int row, int column, const QModelIndex &parent) const
{
	// hasIndex checks the row and column against rowCount and columnCount, which turns away
	// negative and too large values before the walk below.
	if (!hasIndex(row, column, parent))
		return QModelIndex();
	if (!parent.isValid())
		return (row == 0) ? createIndex(0, column, &m_machine->root_device()) : QModelIndex();
	device_t *child = deviceOf(parent)->subdevices().first();
	for (int i = 0; child && i < row; ++i)
		child = child->next();
	return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex DevicesWindowModel::parent(const QModelIndex &child) const
{
	if (!child.isValid())
		return QModelIndex();
	device_t *const owner = deviceOf(child)->owner();
	if (!owner)
		return QModelIndex();
	// The row is the owner's place among its own siblings, not the child's. Column 0 is used
	// because children hang off that column, whichever column the child index is in.
	return createIndex(rowOf(*owner), 0, owner);
}

int DevicesWindowModel::rowCount(const QModelIndex &parent) const
{
	// An invalid parent stands for the invisible level above the tree, which holds just the root
	// device.
	if (!parent.isValid())
		return 1;
	// children hang off the first column only, as Qt's views and model checks expect
	if (parent.column() > 0)
		return 0;
	int count = 0;
	for (device_t *child = deviceOf(parent)->subdevices().first(); child; child = child->next())
		++count;
	return count;
}

int DevicesWindowModel::columnCount(const QModelIndex &) const
{
	return 2;
}

QVariant DevicesWindowModel::data(const QModelIndex &index, int role) const
{
	if (!index.isValid() || role != Qt::DisplayRole)
		return QVariant();
	const device_t &device = *deviceOf(index);
	if (index.column() == 0)
		return device.owner() ? QString(device.basetag()) : QString("<root>");
	return QString(device.name());
}

QVariant DevicesWindowModel::headerData(int section, Qt::Orientation, int role) const
{
	if (role != Qt::DisplayRole)
		return QVariant();
	if (section == 0)
		return QString("Tag");
	if (section == 1)
		return QString("Name");
	return QVariant();
}

Qt::ItemFlags DevicesWindowModel::flags(const QModelIndex &index) const
{
	if (!index.isValid())
		return Qt::NoItemFlags;
	return QAbstractItemModel::flags(index);
}

DevicesWindow::DevicesWindow(running_machine *machine, QWidget *parent) :
	WindowQt(machine, nullptr),
	m_devices_model(machine)
{
	setWindowTitle("Debug: All Devices");
	placeBeside(parent, 600, 400);
	m_devices_view = new QTreeView(this);
	m_devices_view->setModel(&m_devices_model);
	// Expanding needs the model in place, and comes before the resize so that the tags of nested
	// devices count towards the column width.
	m_devices_view->expandAll();
	m_devices_view->resizeColumnToContents(0);
	connect(m_devices_view, &QTreeView::activated, this, &DevicesWindow::activated);
	setCentralWidget(m_devices_view);
}

DevicesWindow::~DevicesWindow()
{
	// the view goes before the model it shows
	delete m_devices_view;
}

void DevicesWindow::activated(const QModelIndex &index)
{
	(new DeviceInformationWindow(m_machine, deviceOf(index), this))->show();
}
