// What the selection menus know of one entry of their lists, and the small
// text helpers shared by the readers of the UI's own text files.
#ifndef VEXO_FRONTEND_UI_UTILS_H
#define VEXO_FRONTEND_UI_UTILS_H

#include "coretypes.h"
#include "textline.h"

#include <string>
#include <vector>

struct game_driver;
class emu_file;
class software_info;
class software_part;

// one system of the system selection list
struct ui_system_info
{
	ui_system_info() = default;
	ui_system_info(const game_driver &d, int i, bool a);

	const game_driver *driver = nullptr;
	int index = 0;
	bool available = false;
	// the driver's manufacturer text, kept with the record so that the
	// manufacturer filter reads the list alone; set with the driver
	const char *manufacturer = nullptr;

	// normal form D, case-folded, filled by the system list cache
	std::u32string search_short_name;
	std::u32string search_description;
	std::u32string search_manufacturer_description;
};

// one software part with the image device that takes it, or a whole system
// started without software
struct ui_software_info
{
	ui_software_info() = default;
	// one part of a list item
	ui_software_info(
			const software_info &info,
			const software_part &p,
			const game_driver &d,
			const std::string &li,
			const std::string &is,
			const std::string &de);
	// the system alone
	explicit ui_software_info(const game_driver &d);

	std::string short_name;
	std::string long_name;
	std::string parent_name;
	std::string year;
	std::string publisher;
	u8 support = 0;
	std::string part_name;
	const game_driver *driver = nullptr;
	std::string list_name;
	std::string interface_name;
	std::string instance_name;
	u8 start_empty = 0;
	std::string parent_long_name;
	std::string usage;
	std::string device_type_name;
	bool available = false;
};

// cuts the string at its last newline, then at the last carriage return
char *chartrimcarriage(char str[]);
const char *strensure(const char *s);
// the digits after the first '.', 1 when there is none
int getprecisionchr(const char *s);
// the pieces between the delimiters, empty ones left out
std::vector<std::string> tokenize(const std::string &text, char sep);

namespace ui {

// A reader of one of the user's text files, its lines as written, that
// says a line it passes over with the file's name and the line's number.
util::text_line_reader text_reader(emu_file &file, std::size_t limit = util::text_line_reader::DEFAULT_LIMIT);
// says how many problems the reader counted and did not say
void say_unsaid(const util::text_line_reader &reader, emu_file &file);

// The next line of a text file without its line end, reading no further,
// as the file's byte-order mark says; false at the end of the file.
// line_number counts the lines read, those passed over (said) among them.
bool read_text_line(emu_file &file, std::string &line, unsigned &line_number);

} // namespace ui

#endif // VEXO_FRONTEND_UI_UTILS_H
