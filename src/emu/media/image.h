// The machine's media images: mounted from the image options at start-up,
// finished once the devices have started, written back into the options at
// exit, and each device's folder kept in the system's configuration.
#ifndef VEXO_EMU_IMAGE_H
#define VEXO_EMU_IMAGE_H

#include "machine/config.h"

class emu_options;
class running_machine;
struct game_driver;

namespace util::xml { class data_node; }

class image_manager
{
public:
	// Opens what the options name; a medium that can be neither mounted
	// nor created ends the start with exit code 4.
	explicit image_manager(running_machine &machine);

	running_machine &machine() const { return m_machine; }

	// Finishes every mount once the devices have started; a failure ends
	// the start with exit code 4.
	void postdevice_init();
	void unload_all();
	void options_extract();

	// All options as an INI file named after the system (or filename) along
	// "inipath"; the old file stays unless the new one is complete. 0 when
	// written, 1 when not.
	static int write_config(emu_options &options, const char *filename, const game_driver *gamedrv);

private:
	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode);

	running_machine &m_machine;
};

#endif // VEXO_EMU_IMAGE_H
