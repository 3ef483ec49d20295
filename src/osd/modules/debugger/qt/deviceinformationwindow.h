// The window that describes one device: tag, names, interfaces and spaces.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_DEVICEINFORMATIONWINDOW_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_DEVICEINFORMATIONWINDOW_H

#include "windowqt.h"

#include <string>

// Pairs a window that shows one device with the config object that remembers it. The config reads
// the tag from a window or from XML, and applying it makes the window look the device up and
// refill itself.
class DeviceInformationWindow : public WindowQt
{
	Q_OBJECT

public:
	DeviceInformationWindow(running_machine *machine, device_t *device = nullptr, QWidget *parent = nullptr);
	~DeviceInformationWindow() override = default;

	void set_device(const char *tag);
	const char *device_tag() const;
	void fill_device_information();

private:
	// Null if the window was made without a device; set_device then gives it one.
	device_t *m_device;
};

class DeviceInformationWindowQtConfig : public WindowQtConfig
{
public:
	DeviceInformationWindowQtConfig() : WindowQtConfig(WIN_TYPE_DEVICE_INFORMATION) { }
	~DeviceInformationWindowQtConfig() override = default;

	void buildFromQWidget(QWidget *widget) override;
	void applyToQWidget(QWidget *widget) override;
	void addToXmlDataNode(util::xml::data_node &node) const override;
	void recoverFromXmlNode(const util::xml::data_node &node) override;

	// Held as text, not as a device pointer, so it can be stored in XML and resolved against
	// another machine.
	std::string m_device_tag;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_DEVICEINFORMATIONWINDOW_H
