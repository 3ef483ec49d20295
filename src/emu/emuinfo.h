// What the core asks of the program around it: the program's name and the
// frontend's hooks. The frontend defines these.
#ifndef VEXO_EMU_EMUINFO_H
#define VEXO_EMU_EMUINFO_H

class running_machine;

class emulator_info
{
public:
	emulator_info() = delete;

	// the program's name in capitals
	static const char *get_appname();

	// shows the system selection over the running machine's UI
	static void display_ui_chooser(running_machine &machine);

	// after every sound update; no script listens for it yet
	static void sound_hook() { }
};

#endif // VEXO_EMU_EMUINFO_H
