// The device tree window and its item model.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_DEVICESWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_DEVICESWINDOW_H

#include "windowqt.h"

#include <QtCore/QAbstractItemModel>

class QTreeView;

// the machine's device tree read live: the root alone at the top level, each
// owner above its subdevices, the tag in column 0 and the name in column 1
class DevicesWindowModel : public QAbstractItemModel
{
	Q_OBJECT

public:
	explicit DevicesWindowModel(running_machine *machine, QObject *parent = nullptr);
	~DevicesWindowModel() override = default;

	QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
	QModelIndex parent(const QModelIndex &child) const override;
	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
	running_machine *m_machine;
};

class DevicesWindow : public WindowQt
{
	Q_OBJECT

public:
	DevicesWindow(running_machine *machine, QWidget *parent = nullptr);
	~DevicesWindow() override;

	DevicesWindowModel &model() { return m_devices_model; }
	QTreeView *treeView() { return m_devices_view; }

public slots:
	void activated(const QModelIndex &index);

private:
	QTreeView *m_devices_view;
	DevicesWindowModel m_devices_model;
};

class DevicesWindowQtConfig : public WindowQtConfig
{
public:
	DevicesWindowQtConfig() : WindowQtConfig(WIN_TYPE_DEVICES) { }
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_DEVICESWINDOW_H
