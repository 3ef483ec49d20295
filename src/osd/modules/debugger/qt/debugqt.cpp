// The Qt debugger module: the application object, the event loop turned from
// the debugger's calls, and the window layout kept in the system's
// configuration under "debugger".
#include "debugmodules.h"
#include "debugqt.h"

#include "breakpointswindow.h"
#include "dasmwindow.h"
#include "deviceinformationwindow.h"
#include "deviceswindow.h"
#include "logwindow.h"
#include "debuggerview.h"
#include "mainwindow.h"
#include "memorywindow.h"

#include "display_probe.h"
#include "osdplaceholders.h"

#include "debug/debugcpu.h"
#include "emucore.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "osdcore.h"
#include "strformat.h"
#include "xmlfile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QPluginLoader>
#include <QtCore/QStringList>
#include <QtCore/QMessageLogContext>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int qtArgc = 1;
char qtProgramName[] = "vexo";
char *qtArgv[] = { qtProgramName, nullptr };
bool oneShot = true;
std::vector<std::unique_ptr<WindowQtConfig> > xmlConfigurations;
MainWindow *mainQtWindow = nullptr;

bool isPlainWindow(const QWidget *widget)
{
	return widget->isWindow() && widget->windowType() == Qt::Window;
}

std::unique_ptr<WindowQtConfig> configForType(int type)
{
	switch (type)
	{
	case WindowQtConfig::WIN_TYPE_MAIN: return std::make_unique<MainWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_MEMORY: return std::make_unique<MemoryWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_DASM: return std::make_unique<DasmWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_LOG: return std::make_unique<LogWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_BREAK_POINTS: return std::make_unique<BreakpointsWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_DEVICES: return std::make_unique<DevicesWindowQtConfig>();
	case WindowQtConfig::WIN_TYPE_DEVICE_INFORMATION: return std::make_unique<DeviceInformationWindowQtConfig>();
	default: return nullptr;
	}
}

// a fresh window of the type, placed by its record, or null for none
WindowQt *windowForType(int type, running_machine *machine)
{
	switch (type)
	{
	case WindowQtConfig::WIN_TYPE_MEMORY: return new MemoryWindow(machine, nullptr);
	case WindowQtConfig::WIN_TYPE_DASM: return new DasmWindow(machine, nullptr);
	case WindowQtConfig::WIN_TYPE_LOG: return new LogWindow(machine, nullptr);
	case WindowQtConfig::WIN_TYPE_BREAK_POINTS: return new BreakpointsWindow(machine, nullptr);
	case WindowQtConfig::WIN_TYPE_DEVICES: return new DevicesWindow(machine, nullptr);
	case WindowQtConfig::WIN_TYPE_DEVICE_INFORMATION: return new DeviceInformationWindow(machine, nullptr, nullptr);
	default: return nullptr;
	}
}

void captureLayout()
{
	xmlConfigurations.clear();
	for (QWidget *widget : QApplication::topLevelWidgets())
	{
		if (!widget->isVisible() || !isPlainWindow(widget))
			continue;
		std::unique_ptr<WindowQtConfig> config;
		if (qobject_cast<MainWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_MAIN);
		else if (qobject_cast<MemoryWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_MEMORY);
		else if (qobject_cast<DasmWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_DASM);
		else if (qobject_cast<LogWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_LOG);
		else if (qobject_cast<BreakpointsWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_BREAK_POINTS);
		else if (qobject_cast<DevicesWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_DEVICES);
		else if (qobject_cast<DeviceInformationWindow *>(widget))
			config = configForType(WindowQtConfig::WIN_TYPE_DEVICE_INFORMATION);
		if (!config)
			continue;
		config->buildFromQWidget(widget);
		xmlConfigurations.push_back(std::move(config));
	}
}

// What the toolkit says of its own (a missing XDG_RUNTIME_DIR, a platform
// plugin's notes) is host noise, shown with -verbose as the other host
// libraries' lines are; only a fatal message, after which the toolkit ends
// the program, always shows.
void routeQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
	QByteArray const text = message.toLocal8Bit();
	if (type == QtFatalMsg)
		osd_printf_error("Qt: %s\n", text.constData());
	else
		osd_printf_verbose("Qt: %s\n", text.constData());
}

// The platform plugins Qt can find, by the keys they answer to.
QStringList platform_plugins()
{
	QStringList known;
	QStringList folders;
	if (const char *const own = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); own && *own)
		folders << QString::fromLocal8Bit(own);
	// the program's own folder joins the library paths once the application exists
	QStringList libraries = QCoreApplication::libraryPaths();
	libraries << QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath();
	for (const QString &folder : libraries)
		folders << (folder + "/platforms");
	for (const QString &folder : folders)
	{
		const QDir platforms(folder);
		for (const QString &file : platforms.entryList(QDir::Files))
		{
			const QJsonArray keys = QPluginLoader(platforms.filePath(file)).metaData().value("MetaData").toObject().value("Keys").toArray();
			for (const QJsonValue &key : keys)
				if (!known.contains(key.toString(), Qt::CaseInsensitive))
					known << key.toString();
		}
	}
	known.sort();
	return known;
}

// The platforms Qt would start on, each tried in turn, and, for one that
// opens a display, that display first: Qt ends the program when none of them
// starts. Empty when one may; otherwise what was tried and why it failed.
std::string platform_fault()
{
	const char *const asked = std::getenv("QT_QPA_PLATFORM");
	const bool named = asked && *asked;
	const char *const x = std::getenv("DISPLAY");
	const char *const wayland = std::getenv("WAYLAND_DISPLAY");
	if (!named && !(x && *x) && !(wayland && *wayland))
		return "none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set";
	// a list of platforms, each with its options after a colon; by default X,
	// after Wayland in a Wayland session
	QStringList platforms;
	if (named)
	{
		for (const QString &entry : QString::fromLocal8Bit(asked).split(';', Qt::SkipEmptyParts))
			platforms << entry.section(':', 0, 0);
	}
	else
	{
		const char *const session = std::getenv("XDG_SESSION_TYPE");
		if (session && !std::strcmp(session, "wayland"))
			platforms << "wayland";
		platforms << "xcb";
	}
	const QStringList known = platform_plugins();
	std::string faults;
	for (const QString &platform : platforms)
	{
		std::string fault;
		if (!known.contains(platform, Qt::CaseInsensitive))
			fault = util::string_format("the platform '%s'%s is none of Qt's (%s)", platform.toLocal8Bit().constData(),
					named ? " named by QT_QPA_PLATFORM" : "", known.isEmpty() ? "it finds none" : known.join(", ").toLocal8Bit().constData());
		else if (!platform.compare("xcb", Qt::CaseInsensitive))
			fault = display_probe::x_display_fault(x);
		else if (platform.startsWith("wayland", Qt::CaseInsensitive))
			fault = display_probe::wayland_display_fault(wayland);
		if (fault.empty())
			return fault;
		faults += (faults.empty() ? "" : ", and ") + fault;
	}
	return faults.empty() ? std::string("QT_QPA_PLATFORM names no platform") : faults;
}

} // anonymous namespace

debug_qt::debug_qt() : osd_module("debugger", "qt")
{
}

void debug_qt::init_debugger(running_machine &machine)
{
	if (qApp)
	{
		// a window may own another's widgets: each is deleted once
		QList<QPointer<QWidget> > windows;
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (isPlainWindow(widget))
				windows << widget;
		for (QPointer<QWidget> &window : windows)
			delete window.data();
		mainQtWindow = nullptr;
		oneShot = true;
	}
	else
	{
		// with no display to open, the toolkit would abort the program from
		// inside its constructor
		if (const std::string fault = platform_fault(); !fault.empty())
			throw emu_fatalerror("The Qt debugger needs a display, and %s: "
					"-debugger gdbstub (a GDB client over TCP), -debugger imgui (with -video bgfx) or -debugger none needs none\n", fault);
		qInstallMessageHandler(routeQtMessage);
		new QApplication(qtArgc, qtArgv);
	}
	m_machine = &machine;
	// the debugger starts while the machine initialises; a machine started
	// otherwise (by a host of its own) has no notifiers to take
	if (machine.phase() == machine_phase::INIT)
		machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&debug_qt::machine_exit, this));
	machine.configuration().config_register("debugger",
			configuration_manager::load_delegate(&debug_qt::configuration_load, "debug_qt::configuration_load", this),
			configuration_manager::save_delegate(&debug_qt::configuration_save, "debug_qt::configuration_save", this));
}

void debug_qt::machine_exit()
{
	// the windows live on until the next machine's start deletes them
	for (QWidget *widget : QApplication::allWidgets())
		if (auto *const view = qobject_cast<DebuggerView *>(widget))
			view->detachView();
}

void debug_qt::configuration_load(config_type type, const util::xml::data_node *node)
{
	xml_configuration_load(*m_machine, type, node);
}

void debug_qt::configuration_save(config_type type, util::xml::data_node *node)
{
	xml_configuration_save(*m_machine, type, node);
}

void debug_qt::xml_configuration_load(running_machine &, config_type type, const util::xml::data_node *node)
{
	if (!node || type != config_type::SYSTEM)
		return;
	xmlConfigurations.clear();
	for (const util::xml::data_node *wnode = node->get_child("window"); wnode; wnode = wnode->get_next_sibling("window"))
	{
		std::unique_ptr<WindowQtConfig> config = configForType(wnode->get_attribute_int("type", WindowQtConfig::WIN_TYPE_UNKNOWN));
		if (!config)
			continue;
		config->recoverFromXmlNode(*wnode);
		xmlConfigurations.push_back(std::move(config));
	}
}

void debug_qt::xml_configuration_save(running_machine &, config_type type, util::xml::data_node *node)
{
	if (type != config_type::SYSTEM)
		return;
	for (const std::unique_ptr<WindowQtConfig> &config : xmlConfigurations)
	{
		util::xml::data_node *const wnode = node->add_child("window", nullptr);
		if (wnode)
			config->addToXmlDataNode(*wnode);
	}
}

void debug_qt::wait_for_debugger(device_t &device, bool firststop)
{
	sdl_entered_debugger = 1;

	if (oneShot)
	{
		mainQtWindow = new MainWindow(m_machine, nullptr);
		for (auto it = xmlConfigurations.begin(); it != xmlConfigurations.end(); ++it)
		{
			if ((*it)->m_type != WindowQtConfig::WIN_TYPE_MAIN)
				continue;
			(*it)->applyToQWidget(mainQtWindow);
			xmlConfigurations.erase(it);
			break;
		}
		for (const std::unique_ptr<WindowQtConfig> &config : xmlConfigurations)
		{
			WindowQt *const window = windowForType(config->m_type, m_machine);
			if (!window)
				continue;
			config->applyToQWidget(window);
			window->show();
		}
		mainQtWindow->show();
		oneShot = false;
	}

	for (QWidget *widget : QApplication::topLevelWidgets())
		if (isPlainWindow(widget))
			widget->show();

	if (firststop)
	{
		for (QWidget *widget : QApplication::topLevelWidgets())
		{
			if (qobject_cast<MainWindow *>(widget))
			{
				widget->activateWindow();
				widget->raise();
			}
		}
	}

	mainQtWindow->setProcessor(&device);

	osd_sleep(osd_ticks_per_second() / 1000 * 50);
	QCoreApplication::processEvents(QEventLoop::AllEvents, 1);

	if (WindowQt::s_refreshAll)
	{
		for (QWidget *widget : QApplication::allWidgets())
			widget->update();
		WindowQt::s_refreshAll = false;
	}

	if (WindowQt::s_hideAll)
	{
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (isPlainWindow(widget))
				widget->hide();
		WindowQt::s_hideAll = false;
	}

	if (m_machine->hard_reset_pending() || m_machine->exit_pending())
		captureLayout();
}

void debug_qt::debugger_update()
{
	QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

std::size_t debug_qt::layout_size()
{
	return xmlConfigurations.size();
}

const osd_module_creator DEBUG_QT = &module_creator<debug_qt>;
