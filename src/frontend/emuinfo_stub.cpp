/*
 * Answers the core's frontend hooks with fixed texts, zero or false, and keeps a record of two of
 * them. Chooser requests and layout documents go into function-local statics, created on first
 * use, which a test reads through the same accessors the hooks write through. Nothing here empties
 * these records, so a test that counts has to clear them or compare with an earlier value.
 */
#include "emuinfo_stub.h"

#include "emuinfo.h"

#include "xmlfile.h"

namespace emuinfo_stub {

std::vector<running_machine *> &ui_chooser_requests()
{
	static std::vector<running_machine *> s_requests;
	return s_requests;
}

layout_hook_record &layout_hook()
{
	static layout_hook_record s_record;
	return s_record;
}

} // namespace emuinfo_stub

const char *emulator_info::get_appname()
{
	return "VEXO";
}

const char *emulator_info::get_appname_lower()
{
	return "vexo";
}

const char *emulator_info::get_build_version()
{
	return "0.0 (no frontend)";
}

const char *emulator_info::get_configname()
{
	return "vexo";
}

const char *emulator_info::get_bare_build_version()
{
	return "0.0";
}

const char *emulator_info::get_copyright()
{
	return "";
}

const char *emulator_info::get_copyright_info()
{
	return "";
}

int emulator_info::start_frontend(emu_options &, osd_interface &, std::vector<std::string> &)
{
	return 0;
}

int emulator_info::start_frontend(emu_options &, osd_interface &, int, char *[])
{
	return 0;
}

void emulator_info::display_ui_chooser(running_machine &machine)
{
	emuinfo_stub::ui_chooser_requests().push_back(&machine);
}

void emulator_info::draw_user_interface(running_machine &)
{
}

void emulator_info::periodic_check()
{
}

bool emulator_info::frame_hook()
{
	return false;
}

bool emulator_info::standalone()
{
	return false;
}

void emulator_info::sound_hook()
{
}

void emulator_info::layout_file_cb(const util::xml::data_node &layout)
{
	// The call is counted before the script is looked for, so a document without one still counts
	// and sets last_script back to empty.
	emuinfo_stub::layout_hook_record &record = emuinfo_stub::layout_hook();
	++record.calls;
	const util::xml::data_node *const root = layout.get_child("vexolayout");
	const util::xml::data_node *const script = root ? root->get_child("script") : nullptr;
	record.last_script = script ? script->get_value() : "";
}
