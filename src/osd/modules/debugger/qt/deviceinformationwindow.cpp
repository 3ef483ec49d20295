// The device information window.
#include "deviceinformationwindow.h"

#include "device/device.h"
#include "device/dimemory.h"
#include "machine/machine.h"
#include "memory/emumem.h"
#include "xmlfile.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// Builds a page of labels for one device and saves which device that was. The page is filled by
// the constructor when it is given a device, or later by set_device, which the config class calls
// with a saved tag. Between sessions the device travels as its tag text: device_tag supplies it,
// the XML attribute holds it, and set_device looks it up again.
DeviceInformationWindow::DeviceInformationWindow(running_machine *machine, device_t *device, QWidget *parent) :
	WindowQt(machine, nullptr),
	m_device(device)
{
	placeBeside(parent, 600, 400);
	// Without a device the page stays unbuilt until set_device runs, because filling it
	// dereferences m_device.
	if (m_device)
		fill_device_information();
}

void DeviceInformationWindow::set_device(const char *tag)
{
	// The root is the fallback: a null or empty tag, or one that names no subdevice, leaves it
	// selected, so m_device is not null when the page is filled.
	m_device = &m_machine->root_device();
	if (tag && *tag)
	{
		if (device_t *const found = m_machine->root_device().subdevice(tag))
			m_device = found;
	}
	fill_device_information();
}

const char *DeviceInformationWindow::device_tag() const
{
	// The same ":" is the default that recoverFromXmlNode uses for a missing attribute.
	return m_device ? m_device->tag() : ":";
}

void DeviceInformationWindow::fill_device_information()
{
	setWindowTitle(QString::asprintf("Debug: Device %s", m_device->tag()));

	QFrame *const mainWindowFrame = new QFrame(this);
	QVBoxLayout *const vLayout = new QVBoxLayout(mainWindowFrame);
	vLayout->setObjectName("vlayout");
	vLayout->setSpacing(3);
	vLayout->setContentsMargins(2, 2, 2, 2);

	QFrame *const primaryFrame = new QFrame(mainWindowFrame);
	primaryFrame->setFrameStyle(int(QFrame::StyledPanel) | int(QFrame::Sunken));
	QGridLayout *const gl1 = new QGridLayout(primaryFrame);
	gl1->addWidget(new QLabel("Tag", primaryFrame), 0, 0);
	gl1->addWidget(new QLabel(m_device->tag(), primaryFrame), 0, 1);
	gl1->addWidget(new QLabel("Name", primaryFrame), 1, 0);
	gl1->addWidget(new QLabel(m_device->name(), primaryFrame), 1, 1);
	gl1->addWidget(new QLabel("Shortname", primaryFrame), 2, 0);
	gl1->addWidget(new QLabel(m_device->shortname(), primaryFrame), 2, 1);
	int row = 3;
	for (device_interface *intf = m_device->interfaces().first(); intf; intf = intf->interface_next())
	{
		// The caption goes beside the first interface only: with two interfaces, rows 3 and 4 are
		// filled and row 3 alone has the caption.
		if (row == 3)
			gl1->addWidget(new QLabel("Interfaces", primaryFrame), row, 0);
		gl1->addWidget(new QLabel(intf->interface_type(), primaryFrame), row, 1);
		++row;
	}
	vLayout->addWidget(primaryFrame);

	device_memory_interface *memory = nullptr;
	if (m_device->interface(memory))
	{
		QFrame *const memoryFrame = new QFrame(mainWindowFrame);
		memoryFrame->setFrameStyle(int(QFrame::StyledPanel) | int(QFrame::Sunken));
		QVBoxLayout *const vb = new QVBoxLayout(memoryFrame);
		bool first = true;
		for (int i = 0; i < memory->max_space_count(); ++i)
		{
			// Space numbers may have gaps. If only 0 and 3 exist, two lines are added and "Memory
			// maps" stands on the line for 0.
			if (!memory->has_space(i))
				continue;
			QFrame *const spaceFrame = new QFrame(memoryFrame);
			QHBoxLayout *const hb = new QHBoxLayout(spaceFrame);
			if (first)
			{
				hb->addWidget(new QLabel("Memory maps", spaceFrame));
				first = false;
			}
			hb->addStretch();
			hb->addWidget(new QLabel(memory->space_config(i)->name(), spaceFrame));
			vb->addWidget(spaceFrame);
		}
		vLayout->addWidget(memoryFrame);
	}

	vLayout->addStretch();
	// QMainWindow deletes its previous central widget here, so a second fill replaces the old page
	// instead of adding to it.
	setCentralWidget(mainWindowFrame);
}

void DeviceInformationWindowQtConfig::buildFromQWidget(QWidget *widget)
{
	WindowQtConfig::buildFromQWidget(widget);
	// The cast gives null for another kind of widget, so the caller must pass a
	// DeviceInformationWindow.
	m_device_tag = qobject_cast<DeviceInformationWindow *>(widget)->device_tag();
}

void DeviceInformationWindowQtConfig::applyToQWidget(QWidget *widget)
{
	WindowQtConfig::applyToQWidget(widget);
	qobject_cast<DeviceInformationWindow *>(widget)->set_device(m_device_tag.c_str());
}

void DeviceInformationWindowQtConfig::addToXmlDataNode(util::xml::data_node &node) const
{
	WindowQtConfig::addToXmlDataNode(node);
	node.set_attribute("device-tag", m_device_tag.c_str());
}

void DeviceInformationWindowQtConfig::recoverFromXmlNode(const util::xml::data_node &node)
{
	WindowQtConfig::recoverFromXmlNode(node);
	m_device_tag = node.get_attribute_string("device-tag", ":");
}
