// The Lua plugins found along the plugin search path, each with the switch
// that says whether it starts, and the plugin INI that keeps the switches.
#ifndef VEXO_FRONTEND_PLUGINOPTS_H
#define VEXO_FRONTEND_PLUGINOPTS_H

#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>

class core_options;
namespace util { class core_file; }

struct plugin_entry
{
	std::string name;
	std::string description;
	std::string type;
	std::string directory;
	bool start = false;
};

class plugin_options
{
public:
	plugin_options();
	~plugin_options();

	std::list<plugin_entry> &plugins() { return m_plugins; }
	const std::list<plugin_entry> &plugins() const { return m_plugins; }

	plugin_entry *find(const std::string &name);

	// every "plugin.json" in the folder, and in its subfolders when recursive
	void scan_directory(const std::string &path, bool recursive);
	// appends the plugin the description names; false, printed, when it is bad
	bool load_plugin(const std::string &path);

	// applies plugin INI text to the switches; throws options_exception
	void parse_ini_file(util::core_file &inifile);
	std::string output_ini() const;

private:
	using folder_id = std::pair<unsigned long long, unsigned long long>;

	std::unique_ptr<core_options> create_core_options() const;
	void scan_folder(const std::string &path, bool recursive, std::set<folder_id> &visited);

	std::list<plugin_entry> m_plugins;
};

#endif // VEXO_FRONTEND_PLUGINOPTS_H
