#include "pluginopts.h"

#include "osdcore.h"
#include "osdfile.h"

#include "corefile.h"
#include "options.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr int PLUGIN_INI_PRIORITY = 100;

// a member of "plugin" that must hold a string; null when it is missing or not one
const char *string_member(const rapidjson::Value &object, const char *name)
{
	if (!object.HasMember(name) || !object[name].IsString())
		return nullptr;
	return object[name].GetString();
}

} // anonymous namespace


plugin_options::plugin_options() = default;
plugin_options::~plugin_options() = default;

plugin_entry *plugin_options::find(const std::string &name)
{
	for (plugin_entry &entry : m_plugins)
	{
		if (entry.name == name)
			return &entry;
	}
	return nullptr;
}

void plugin_options::scan_directory(const std::string &path, bool recursive)
{
	std::set<folder_id> visited;
	scan_folder(path, recursive, visited);
}

// A folder reached again, through a link or a bind mount, is skipped: its
// plugins are already in the list, and a loop would never end.
void plugin_options::scan_folder(const std::string &path, bool recursive, std::set<folder_id> &visited)
{
	struct stat info;
	if (::stat(path.c_str(), &info) != 0)
		return;
	if (!visited.emplace(static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)).second)
		return;

	const osd::directory::ptr folder = osd::directory::open(path);
	if (!folder)
		return;
	for (const osd::directory::entry *entry = folder->read(); entry; entry = folder->read())
	{
		const std::string name = entry->name;
		if (entry->type == osd::directory::entry::entry_type::FILE && name == "plugin.json")
			(void)load_plugin(path + "/" + name);
		else if (entry->type == osd::directory::entry::entry_type::DIR && recursive && name != "." && name != "..")
			scan_folder(path + "/" + name, true, visited);
	}
}

bool plugin_options::load_plugin(const std::string &path)
{
	std::ifstream stream(path, std::ios::binary);
	const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());

	rapidjson::Document document;
	document.Parse(text.data(), text.size());
	if (document.HasParseError())
	{
		osd_printf_error("Unable to parse plugin definition file %s. Errors returned:\n%s",
				path, rapidjson::GetParseError_En(document.GetParseError()));
		return false;
	}

	const rapidjson::Value *plugin = nullptr;
	if (document.IsObject() && document.HasMember("plugin") && document["plugin"].IsObject())
		plugin = &document["plugin"];
	const char *const name = plugin ? string_member(*plugin, "name") : nullptr;
	const char *const description = plugin ? string_member(*plugin, "description") : nullptr;
	const char *const type = plugin ? string_member(*plugin, "type") : nullptr;
	if (!name || !*name || !description || !type)
	{
		osd_printf_error("Bad plugin definition file %s:\n", path);
		return false;
	}

	plugin_entry entry;
	entry.name = name;
	entry.description = description;
	entry.type = type;
	const auto slash = path.find_last_of('/');
	entry.directory = (slash == std::string::npos) ? std::string(".") : path.substr(0, slash);
	const char *const start = string_member(*plugin, "start");
	entry.start = start && std::string_view(start) == "true";
	m_plugins.push_back(std::move(entry));
	return true;
}

std::unique_ptr<core_options> plugin_options::create_core_options() const
{
	auto options = std::make_unique<core_options>();
	options->add_header("PLUGINS OPTIONS");
	for (const plugin_entry &entry : m_plugins)
		options->add_entry(std::vector<std::string>{ entry.name }, nullptr, core_options::option_type::BOOLEAN, entry.start ? "1" : "0");
	return options;
}

void plugin_options::parse_ini_file(util::core_file &inifile)
{
	const std::unique_ptr<core_options> options = create_core_options();
	options->parse_ini_file(inifile, PLUGIN_INI_PRIORITY, true, true);
	for (plugin_entry &entry : m_plugins)
		entry.start = options->int_value(entry.name.c_str()) != 0;
}

std::string plugin_options::output_ini() const
{
	return create_core_options()->output_ini();
}
