/*
 * Builds the software and system records from driver and software list data, and supplies small
 * string and text file helpers. The records copy their texts but hold the driver by pointer, so
 * the driver must outlive them. The file helpers wrap a line reader whose complaints go out as
 * warnings with the file's path and line number.
 */
#include "ui/utils.h"

#include "device/gamedrv.h"
#include "machine/fileio.h"
#include "media/softlist.h"

#include "osdcore.h"

#include <cstring>

ui_software_info::ui_software_info(
		const software_info &info,
		const software_part &p,
		const game_driver &d,
		const std::string &li,
		const std::string &is,
		const std::string &de)
	: short_name(info.short_name())
	, long_name(info.long_name())
	, parent_name(info.parent())
	, year(info.year())
	, publisher(info.publisher())
	, support(u8(info.supported()))
	, part_name(p.name())
	, driver(&d)
	, list_name(li)
	, interface_name(p.interface())
	, instance_name(is)
	, device_type_name(de)
{
	for (const feature_list_item &feature : info.info())
	{
		// The first "usage" entry wins; later ones are ignored.
		if (feature.name() == "usage")
		{
			usage = feature.value();
			break;
		}
	}
}

ui_system_info::ui_system_info(const game_driver &d, int i, bool a)
	: driver(&d)
	, index(i)
	, available(a)
	, manufacturer(d.manufacturer)
{
}

ui_software_info::ui_software_info(const game_driver &d)
	: short_name(d.name)
	, long_name(d.type.fullname())
	, driver(&d)
	, start_empty(1)
	, available(true)
{
}


char *chartrimcarriage(char str[])
{
	// The newline goes first, then the last carriage return in what remains: "ab\r\n" becomes
	// "ab". The buffer is changed in place.
	if (char *const newline = std::strrchr(str, '\n'))
		*newline = '\0';
	if (char *const carriage = std::strrchr(str, '\r'))
		*carriage = '\0';
	return str;
}

const char *strensure(const char *s)
{
	return s ? s : "";
}

int getprecisionchr(const char *s)
{
	// "0.25" gives 2 and "5." gives 0, while a text without a point gives 1.
	const char *const point = std::strchr(s, '.');
	return point ? int(std::strlen(point + 1)) : 1;
}

std::vector<std::string> tokenize(const std::string &text, char sep)
{
	std::vector<std::string> tokens;
	tokens.reserve(64);
	std::string::size_type start = 0;
	while (start < text.size())
	{
		std::string::size_type end = text.find(sep, start);
		if (end == std::string::npos)
			end = text.size();
		// Empty fields are dropped, so "a,,b" split at a comma yields "a" and "b".
		if (end > start)
			tokens.emplace_back(text, start, end - start);
		start = end + 1;
	}
	return tokens;
}


namespace ui {

util::text_line_reader text_reader(emu_file &file, std::size_t limit)
{
	std::string const name = file.fullpath();
	// The name is captured by value because the returned reader outlives this function.
	return util::text_line_reader(file,
			[name] (unsigned line, const std::string &what) { osd_printf_warning("%s: line %u %s\n", name, line, what); },
			limit);
}

void say_unsaid(const util::text_line_reader &reader, emu_file &file)
{
	if (reader.unsaid())
		osd_printf_warning("%s: %u more problems in this file not shown\n", file.fullpath(), reader.unsaid());
}

bool read_text_line(emu_file &file, std::string &line, unsigned &line_number)
{
	std::string const name = file.fullpath();
	unsigned const before = line_number;
	util::text_line_reader reader(file,
			[&name, before] (unsigned line, const std::string &what) { osd_printf_warning("%s: line %u %s\n", name, before + line, what); },
			util::text_line_reader::DEFAULT_LIMIT, 1);
	bool const read = reader.next(line);
	// The reader is discarded after one call, so the file is put where it stopped, ready for the
	// next.
	file.seek(s64(reader.offset()), SEEK_SET);
	// the lines passed over count too
	line_number = before + reader.line_number();
	return read;
}

} // namespace ui
