// What the core asks of the program around it: the program's name and the
// frontend's hooks. The frontend defines these.
#ifndef VEXO_EMU_EMUINFO_H
#define VEXO_EMU_EMUINFO_H

#include <string>
#include <vector>

class emu_options;
class osd_interface;
class running_machine;
namespace util::xml { class data_node; }

class emulator_info
{
public:
	emulator_info() = delete;

	// the program's name in capitals, and its full build version
	static const char *get_appname();
	static const char *get_build_version();
	// the program's name in lower case
	static const char *get_appname_lower();
	// the base name of the main INI file
	static const char *get_configname();
	// the version number alone
	static const char *get_bare_build_version();
	// the three-line notice, and its first two lines as one line
	static const char *get_copyright();
	static const char *get_copyright_info();

	// runs the frontend over the command line; its result is the exit status
	static int start_frontend(emu_options &options, osd_interface &osd, std::vector<std::string> &args);
	static int start_frontend(emu_options &options, osd_interface &osd, int argc, char *argv[]);

	// shows the system selection over the running machine's UI
	static void display_ui_chooser(running_machine &machine);

	// once per frame: the UI draws, the scripts' periodic callbacks run, and
	// their drawing hook tells whether it drew anything
	static void draw_user_interface(running_machine &machine);
	static void periodic_check();
	static bool frame_hook();
	// false for a frontend that prints the average speed at exit
	static bool standalone();
	// after every sound update
	static void sound_hook();
	// each artwork layout file once parsed, as its document node
	static void layout_file_cb(const util::xml::data_node &layout);
};

#endif // VEXO_EMU_EMUINFO_H
