// Software list tests: a list text parsed as the list device parses a file,
// and the parts' entries in a form that compares and prints in one line.
#ifndef VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_TEST_SUPPORT_H

#include "media/softlist.h"

#include "corefile.h"
#include "strformat.h"

#include <list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace softlist_test {

struct parsed_list
{
	std::string description;
	std::list<software_info> items;
	std::string errors;

	// the error lines without their "file(line.column): " prefixes
	std::vector<std::string> messages() const
	{
		std::vector<std::string> result;
		std::istringstream lines(errors);
		for (std::string line; std::getline(lines, line); )
		{
			std::string::size_type const end = line.find("): ");
			result.push_back((end == std::string::npos) ? line : line.substr(end + 3));
		}
		return result;
	}

	const software_info &item(const std::string &name) const
	{
		for (const software_info &info : items)
		{
			if (info.short_name() == name)
				return info;
		}
		throw std::runtime_error("no item " + name);
	}
};

inline parsed_list parse_text(const std::string &text, const std::string &filename = "fixture.xml")
{
	parsed_list result;
	util::core_file::ptr file;
	if (util::core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		throw std::runtime_error("no RAM file");
	std::ostringstream errors;
	softlist_parser parser(*file, filename, result.description, result.items, errors);
	result.errors = errors.str();
	return result;
}

// name|hashdata|offset|length|flags, offsets and the rest in hexadecimal
inline std::vector<std::string> entry_texts(const std::vector<rom_entry> &entries)
{
	std::vector<std::string> result;
	for (const rom_entry &entry : entries)
		result.push_back(util::string_format("%s|%s|%x|%x|%x", entry.name(), entry.hashdata(), entry.offset(), entry.length(), entry.flags()));
	return result;
}

inline std::vector<std::string> feature_texts(const std::list<feature_list_item> &features)
{
	std::vector<std::string> result;
	for (const feature_list_item &feature : features)
		result.push_back(feature.name() + '=' + feature.value());
	return result;
}

} // namespace softlist_test

#endif // VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_TEST_SUPPORT_H
