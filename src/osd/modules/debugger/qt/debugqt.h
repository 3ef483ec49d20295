// The Qt debugger module.
#ifndef VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGQT_H
#define VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGQT_H

#include "osdmodule.h"

#include "osdmodkinds.h"

#include <cstddef>

// Declares the Qt debugger as one class that serves as both an OSD module and a debug module. Its
// init and exit do no work, so the machine arrives through init_debugger and the XML calls rather
// than at module start.
enum class config_type : int;
namespace util::xml { class data_node; }

class debug_qt : public osd_module, public debug_module
{
public:
	debug_qt();
	~debug_qt() override = default;

	int init(const osd_options &) override { return 0; }
	void exit() override { }

	void init_debugger(running_machine &machine) override;
	void wait_for_debugger(device_t &device, bool firststop) override;
	void debugger_update() override;

	void xml_configuration_load(running_machine &machine, config_type type, const util::xml::data_node *node);
	void xml_configuration_save(running_machine &machine, config_type type, util::xml::data_node *node);

	// the entries of the window layout
	static std::size_t layout_size();

private:
	void machine_exit();
	void configuration_load(config_type type, const util::xml::data_node *node);
	void configuration_save(config_type type, util::xml::data_node *node);

	// Null until a machine is stored here, so code that reads it has to allow for that.
	running_machine *m_machine = nullptr;
};

#endif // VEXO_OSD_MODULES_DEBUGGER_QT_DEBUGQT_H
