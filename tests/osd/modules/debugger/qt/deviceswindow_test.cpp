// The device tree window's model and the device information window.
#include "qt_test_support.h"

#include "deviceinformationwindow.h"
#include "deviceswindow.h"

#include "device/dimemory.h"
#include "memory/emumem.h"
#include "xmlfile.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeView>

namespace {

using qt_test::QtDebuggerTest;

// Gathers the texts of all labels below the window at any depth, in the order findChildren walks
// the object tree. DeviceInformationShowsInterfacesAndSpaces compares the joined list, so a change
// in that order fails it.
QStringList labelsOf(QWidget &window)
{
	QStringList texts;
	for (QLabel *label : window.findChildren<QLabel *>())
		texts << label->text();
	return texts;
}

TEST_F(QtDebuggerTest, TheDeviceModelPassesQtsModelTester)
{
	DevicesWindow window(&machine());
	DevicesWindowModel &model = window.model();
	// Static because a message handler is a plain function pointer and its lambda cannot capture.
	// It is zeroed separately since a static keeps its value when the test is repeated in one
	// process.
	static int complaints;
	complaints = 0;
	const QtMessageHandler previous = qInstallMessageHandler([] (QtMsgType, const QMessageLogContext &context, const QString &)
	{
		// The category pointer may be null, so it is tested before the string is built. Messages
		// of other categories are dropped while this handler is installed and do not count.
		if (context.category && std::string(context.category) == "qt.modeltest")
			++complaints;
	});
	{
		// The tester runs its checks as it is constructed, and Warning mode reports failures as
		// log messages, which the handler counts. The inner scope destroys it before the previous
		// handler comes back.
		QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
	}
	qInstallMessageHandler(previous);
	EXPECT_EQ(complaints, 0);
	EXPECT_EQ(window.windowTitle().toStdString(), "Debug: All Devices");
	ASSERT_EQ(model.rowCount(), 1);
	const QModelIndex root = model.index(0, 0);
	EXPECT_EQ(model.data(root, Qt::DisplayRole).toString().toStdString(), "<root>");
	EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString().toStdString(), machine().root_device().name());
	EXPECT_FALSE(model.index(1, 0).isValid());
	EXPECT_FALSE(model.parent(root).isValid());
	EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Tag");
	// Asked with the vertical orientation, the header must still answer by the column number.
	EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString().toStdString(), "Name");
	EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
	EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
	EXPECT_TRUE(window.treeView()->isExpanded(root));

	// the subdevices in tree order, with their base tags; a CPU has none below it
	int rows = 0;
	for (device_t *child = machine().root_device().subdevices().first(); child; child = child->next())
	{
		// The count of rows seen so far doubles as the row number, so the children must appear in
		// the model in the order of the subdevice list.
		const QModelIndex index = model.index(rows, 0, root);
		ASSERT_TRUE(index.isValid());
		EXPECT_EQ(model.data(index, Qt::DisplayRole).toString().toStdString(), child->basetag());
		EXPECT_EQ(model.parent(index), root);
		++rows;
	}
	EXPECT_EQ(model.rowCount(root), rows);
	// Children hang below column 0 only; the name column of the same row reports none.
	EXPECT_EQ(model.rowCount(model.index(0, 1)), 0);
	int cpuRow = 0;
	// Counts the siblings ahead of the main CPU to get its row. The loop ends only on finding it,
	// so the CPU must be a direct child of the root device.
	for (device_t *child = machine().root_device().subdevices().first(); child != &system().maincpu(); child = child->next())
		++cpuRow;
	EXPECT_EQ(model.rowCount(model.index(cpuRow, 0, root)), 0);
	EXPECT_EQ(model.rowCount(model.index(cpuRow, 1, root)), 0);
}

TEST_F(QtDebuggerTest, ActivatingARowOpensAnInformationWindowEachTime)
{
	DevicesWindow window(&machine());
	const QModelIndex root = window.model().index(0, 0);
	window.activated(root);
	window.activated(root);
	int windows = 0;
	// This looks at the whole application, so an information window left open by anything else
	// would be counted too.
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (qobject_cast<DeviceInformationWindow *>(widget))
			++windows;
	EXPECT_EQ(windows, 2);
}

TEST_F(QtDebuggerTest, DeviceInformationShowsInterfacesAndSpaces)
{
	z80_device &cpu = system().maincpu();
	DeviceInformationWindow window(&machine(), &cpu);
	EXPECT_EQ(window.windowTitle().toStdString(), "Debug: Device :maincpu");
	QStringList expected{ "Tag", ":maincpu", "Name", cpu.name(), "Shortname", cpu.shortname() };
	bool first = true;
	for (device_interface *intf = cpu.interfaces().first(); intf; intf = intf->interface_next())
	{
		// The heading is expected once, ahead of the first interface, and not at all for a device
		// without interfaces.
		if (first)
			expected << "Interfaces";
		first = false;
		expected << intf->interface_type();
	}
	device_memory_interface *memory = nullptr;
	ASSERT_TRUE(cpu.interface(memory));
	int spaces = 0;
	for (int i = 0; i < memory->max_space_count(); ++i)
	{
		// max_space_count() is an upper bound, so numbers without a space are passed over.
		if (!memory->has_space(i))
			continue;
		// The post-increment counts the space and adds the heading only while the count was still
		// 0.
		if (!spaces++)
			expected << "Memory maps";
		expected << memory->space_config(i)->name();
	}
	// With a single space, the check for one "Memory maps" heading would prove nothing.
	ASSERT_GE(spaces, 2);
	EXPECT_EQ(labelsOf(window).join("|").toStdString(), expected.join("|").toStdString());
	// QLabel is itself a QFrame, so the search stays with direct children to leave out labels
	// nested inside the frames.
	for (QFrame *frame : window.centralWidget()->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
		EXPECT_EQ(frame->frameStyle(), 54);
	EXPECT_EQ(labelsOf(window).count("Memory maps"), 1);
}

TEST_F(QtDebuggerTest, DeviceInformationLayoutFallsBackToTheRoot)
{
	struct row { const char *xml; const char *title; };
	const row rows[] = {
		{ "<window type=\"7\" device-tag=\":subcpu\"/>", "Debug: Device :subcpu" },
		{ "<window type=\"7\"/>", "Debug: Device :" },
		{ "<window type=\"7\" device-tag=\":nothing\"/>", "Debug: Device :" },
	};
	for (const row &r : rows)
	{
		const util::xml::file::ptr root = util::xml::file::string_read(r.xml, nullptr);
		ASSERT_TRUE(root);
		DeviceInformationWindowQtConfig config;
		config.recoverFromXmlNode(*root->get_child("window"));
		DeviceInformationWindow window(&machine());
		// Built without a device, the window has no content until the record is applied.
		EXPECT_EQ(window.centralWidget(), nullptr);
		config.applyToQWidget(&window);
		EXPECT_EQ(window.windowTitle().toStdString(), r.title) << r.xml;
		DeviceInformationWindowQtConfig back;
		back.buildFromQWidget(&window);
		const util::xml::file::ptr out = util::xml::file::create();
		util::xml::data_node &node = *out->add_child("window", nullptr);
		back.addToXmlDataNode(node);
		// "Debug: Device " is 14 characters long, so "Debug: Device :subcpu" leaves ":subcpu". For
		// ":nothing" the title leaves ":", which means the unknown tag is replaced by the root's
		// when the record is written back.
		EXPECT_EQ(std::string(node.get_attribute_string("device-tag", "")), std::string(r.title).substr(14)) << r.xml;
	}
}

} // anonymous namespace
