// The configuration manager: the per-system and default settings kept in the
// configuration XML between runs. Services register named sections; the
// manager reads and writes the files around them and calls each section once
// per phase.
#ifndef VEXO_EMU_CONFIG_H
#define VEXO_EMU_CONFIG_H

#include "delegate.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class emu_file;
class running_machine;

namespace util::xml { class data_node; }

// the phase every section callback is called in
enum class config_type : int
{
	INIT = 0,        // before any file; no node
	CONTROLLER = 1,  // the controller file
	DEFAULT = 2,     // "default.cfg"
	SYSTEM = 3,      // the system's own file
	FINAL = 4        // after every file; no node
};

class configuration_manager
{
public:
	using load_delegate = emu::named_delegate<void (config_type, const util::xml::data_node *)>;
	using save_delegate = emu::named_delegate<void (config_type, util::xml::data_node *)>;

	// the root element's name and the one version read and written
	static constexpr const char *ROOT_NAME = "vexoconfig";
	static constexpr int CONFIG_VERSION = 10;
	// the one section a controller file sets
	static constexpr const char *CONTROLLER_SECTION = "input";

	explicit configuration_manager(running_machine &machine);
	configuration_manager(const configuration_manager &) = delete;
	configuration_manager &operator=(const configuration_manager &) = delete;
	~configuration_manager();

	running_machine &machine() const { return m_machine; }

	// Sections are loaded, saved and written in registration order; a name
	// may be registered twice.
	void config_register(std::string_view name, load_delegate load, save_delegate save);

	// True when the system's own file gave at least one accepted "system"
	// element. A "ctrlr" file that gives none is a fatal error.
	bool load_settings();
	// writes "default.cfg" and the system's file; one that cannot be
	// written is skipped with a warning, and the file it replaces stays
	void save_settings();

	// the path of the file whose sections are being loaded, for their messages
	const std::string &file_being_read() const { return m_file_being_read; }
	// Whether each named integer attribute of a node of the file being read,
	// where given, is one whole number that fits; the first that is not is
	// said with the file and the line, and the element is to be passed over.
	bool whole_attributes(const util::xml::data_node &node, const char *element, std::initializer_list<const char *> names) const;

private:
	struct config_element
	{
		std::string name;
		load_delegate load;
		save_delegate save;
	};

	// problem, when given, says what in the file keeps it from loading
	bool load_xml(emu_file &file, config_type which, std::string *problem);
	bool load_user_file(const std::string &name, config_type which);
	bool save_xml(emu_file &file, config_type which);
	void say_unread_controller_elements(const util::xml::data_node &confignode) const;
	bool element_applies(const char *name, config_type which) const;
	void save_file(const std::string &name, config_type which);

	running_machine &m_machine;
	std::vector<config_element> m_typelist;
	// files that are there but could not be read or set aside
	std::vector<std::string> m_unwritable;
	std::string m_file_being_read;
};

#endif // VEXO_EMU_CONFIG_H
