// The machine manager's HTTP server and default hooks.
#include "main.h"

#include "emuopts.h"
#include "http/http.h"

#include "osdcore.h"

machine_manager::machine_manager(emu_options &options, osd_interface &osd)
	: m_osd(osd)
	, m_options(options)
{
}

// Defaulted here, where http_manager is a complete type: main.h only declares it, and unique_ptr
// needs the full class to delete the server.
machine_manager::~machine_manager() = default;

void machine_manager::start_http_server()
{
	int const port = m_options.http_port();
	bool active = m_options.http();
	if (active && ((port < 1) || (port > 65535)))
	{
		osd_printf_error("HTTP port %d is outside 1-65535; the HTTP server stays inactive\n", port);
		active = false;
	}
	// Out of range becomes 0 before the narrowing: 70000 cast straight to u16 would wrap to 4464.
	u16 const valid_port = ((port >= 1) && (port <= 65535)) ? u16(port) : 0;
	// The earlier server is destroyed before its successor is constructed, so the two never exist
	// side by side.
	m_http.reset();
	m_http = std::make_unique<http_manager>(active, valid_port, m_options.http_root());
}

ui_manager *machine_manager::create_ui(running_machine &machine)
{
	(void)machine;
	return nullptr;
}

void machine_manager::create_custom(running_machine &machine)
{
	(void)machine;
}

void machine_manager::load_cheatfiles(running_machine &machine)
{
	(void)machine;
}

void machine_manager::ui_initialize(running_machine &machine)
{
	(void)machine;
}

void machine_manager::before_load_settings(running_machine &machine)
{
	(void)machine;
}

void machine_manager::update_machine()
{
}
