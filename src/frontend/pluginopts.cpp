#include "pluginopts.h"

#include "osdcore.h"
#include "osdfile.h"

#include "corefile.h"
#include "options.h"
#include "textline.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {

constexpr int PLUGIN_INI_PRIORITY = 100;
// deeper documents are refused before the parser, which recurses, sees them
constexpr int MAX_NESTING = 100;
// a description of a few names and a version; anything near this is no plugin's
constexpr std::size_t PLUGIN_JSON_BYTES_MAX = 1 << 20;

// a member of "plugin" that must hold a string; null when it is missing or not one
const rapidjson::Value *string_member(const rapidjson::Value &object, const char *name)
{
	const auto member = object.FindMember(name);
	if (member == object.MemberEnd() || !member->value.IsString())
		return nullptr;
	return &member->value;
}

// Whether arrays and objects nest deeper than the limit anywhere in the
// text; brackets inside strings do not count.
bool nested_too_deep(std::string_view text)
{
	int depth = 0;
	bool in_string = false;
	for (std::size_t pos = 0; pos < text.size(); ++pos)
	{
		const char c = text[pos];
		if (in_string)
		{
			if (c == '\\')
				++pos;
			else if (c == '"')
				in_string = false;
		}
		else if (c == '"')
			in_string = true;
		else if ((c == '[') || (c == '{'))
		{
			if (++depth > MAX_NESTING)
				return true;
		}
		else if (((c == ']') || (c == '}')) && (depth > 0))
			--depth;
	}
	return false;
}

// A name is a word of the plugin INI and of the "plugin" option: no
// control character, white space or comment mark, and no zero byte that
// would end it early.
bool valid_name(const rapidjson::Value &name)
{
	const std::string_view text(name.GetString(), name.GetStringLength());
	if (text.empty())
		return false;
	for (const char c : text)
	{
		const auto byte = static_cast<unsigned char>(c);
		if ((byte <= ' ') || (byte == 0x7f) || (c == '#'))
			return false;
	}
	return true;
}

// why the "plugin" object cannot describe a plugin; null when it can
const char *description_fault(const rapidjson::Value *plugin)
{
	if (!plugin)
		return "no \"plugin\" object";
	const rapidjson::Value *const name = string_member(*plugin, "name");
	if (!name)
		return "no \"name\" string";
	if (!valid_name(*name))
		return "the name is empty or holds a control character, white space or \"#\"";
	if (!string_member(*plugin, "description"))
		return "no \"description\" string";
	if (!string_member(*plugin, "type"))
		return "no \"type\" string";
	return nullptr;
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
		// anything else of that name is said by the loader, which reads only files
		if (entry->type != osd::directory::entry::entry_type::DIR && name == "plugin.json")
			(void)load_plugin(path + "/" + name);
		else if (entry->type == osd::directory::entry::entry_type::DIR && recursive && name != "." && name != "..")
			scan_folder(path + "/" + name, true, visited);
	}
}

bool plugin_options::load_plugin(const std::string &path)
{
	// a FIFO would keep the start waiting for a writer that never comes
	std::string bytes;
	if (!osd_file::read_whole(path, bytes, 0, PLUGIN_JSON_BYTES_MAX))
	{
		if (errno == EFBIG)
			osd_printf_error("Bad plugin definition file %s: it is larger than %u bytes and is not read\n", path, unsigned(PLUGIN_JSON_BYTES_MAX));
		else if ((errno == ENXIO) || (errno == EISDIR))
			osd_printf_error("Bad plugin definition file %s: it is not a regular file\n", path);
		else
			osd_printf_error("Bad plugin definition file %s: %s\n", path, std::strerror(errno));
		return false;
	}

	// the shapes of text every other reader takes, and LF alone ending a comment
	std::string text;
	const auto said = [&path] (unsigned line, const std::string &what) { osd_printf_error("Bad plugin definition file %s: line %u %s\n", path, line, what); };
	unsigned unsaid = 0;
	if (!util::text_as_lf_lines(bytes, said, PLUGIN_JSON_BYTES_MAX, text, &unsaid))
		return false;
	bytes = std::string();
	if (unsaid)
		osd_printf_error("Bad plugin definition file %s: %u more problems in this file not shown\n", path, unsaid);

	if (nested_too_deep(text))
	{
		osd_printf_error("Unable to parse plugin definition file %s. Errors returned:\nValues are nested deeper than %d levels.\n", path, MAX_NESTING);
		return false;
	}
	rapidjson::Document document;
	document.Parse(text.data(), text.size());
	if (document.HasParseError())
	{
		const util::text_place place = util::place_in_text(text, document.GetErrorOffset());
		osd_printf_error("Unable to parse plugin definition file %s. Errors returned:\nline %u, column %u: %s\n",
				path, place.line, place.column, rapidjson::GetParseError_En(document.GetParseError()));
		return false;
	}

	const rapidjson::Value *plugin = nullptr;
	if (document.IsObject() && document.HasMember("plugin") && document["plugin"].IsObject())
		plugin = &document["plugin"];
	if (const char *const fault = description_fault(plugin))
	{
		osd_printf_error("Bad plugin definition file %s: %s\n", path, fault);
		return false;
	}

	plugin_entry entry;
	entry.name = string_member(*plugin, "name")->GetString();
	entry.description = string_member(*plugin, "description")->GetString();
	entry.type = string_member(*plugin, "type")->GetString();
	const auto slash = path.find_last_of('/');
	entry.directory = (slash == std::string::npos) ? std::string(".") : path.substr(0, slash);
	// the switches, the INI and the scripts' list know a plugin by its name
	if (const plugin_entry *const taken = find(entry.name))
	{
		osd_printf_error("Bad plugin definition file %s: the name \"%s\" is taken by %s/plugin.json\n", path, entry.name, taken->directory);
		return false;
	}
	const rapidjson::Value *const start = string_member(*plugin, "start");
	entry.start = start && std::string_view(start->GetString(), start->GetStringLength()) == "true";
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
	// a line refused (a switch is 0 or 1) leaves the other lines' switches
	std::exception_ptr refused;
	try
	{
		options->parse_ini_file(inifile, PLUGIN_INI_PRIORITY, true, true);
	}
	catch (const options_exception &)
	{
		refused = std::current_exception();
	}
	for (plugin_entry &entry : m_plugins)
		entry.start = std::string_view(options->value(entry.name.c_str())) == "1";
	if (refused)
		std::rethrow_exception(refused);
}

std::string plugin_options::output_ini() const
{
	return create_core_options()->output_ini();
}
