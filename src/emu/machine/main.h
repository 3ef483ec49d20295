// The machine manager: the long-lived owner above the running machines. It
// holds the options, the OS layer and the HTTP server, points at the machine
// that runs, and offers the hooks through which a machine calls the frontend.
#ifndef VEXO_EMU_MAIN_H
#define VEXO_EMU_MAIN_H

#include <memory>

class emu_options;
class http_manager;
class osd_interface;
class running_machine;
class ui_manager;

class machine_manager
{
public:
	machine_manager(emu_options &options, osd_interface &osd);
	machine_manager(const machine_manager &) = delete;
	machine_manager &operator=(const machine_manager &) = delete;
	virtual ~machine_manager();

	osd_interface &osd() const { return m_osd; }
	emu_options &options() const { return m_options; }

	// set by the frontend right after it builds a machine, cleared before it destroys it
	running_machine *machine() const { return m_machine; }
	void set_machine(running_machine *machine) { m_machine = machine; }

	// null before start_http_server
	http_manager *http() const { return m_http.get(); }
	// Replaces any earlier server with one built from "http", "http_port" and
	// "http_root"; a port outside 1-65535 leaves the new server inactive.
	void start_http_server();

	// false for a machine that a hard reset of the one before made
	virtual bool first_run() const { return true; }

	// the frontend's hooks, in the order a machine calls them
	virtual ui_manager *create_ui(running_machine &machine);
	virtual void create_custom(running_machine &machine);
	virtual void load_cheatfiles(running_machine &machine);
	virtual void ui_initialize(running_machine &machine);
	virtual void before_load_settings(running_machine &machine);
	virtual void update_machine();

private:
	osd_interface &m_osd;
	emu_options &m_options;
	running_machine *m_machine = nullptr;
	std::unique_ptr<http_manager> m_http;
};

#endif // VEXO_EMU_MAIN_H
