// The category INI index and the favourites file.
#include "ui/inifile.h"

#include "ui/moptions.h"

#include "device/diimage.h"
#include "machine/drivenum.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "corefile.h"
#include "corestr.h"
#include "osdcore.h"
#include "problemtally.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *ui_path(const ui_options &options)
{
	return strensure(options.value("ui_path"));
}

const char *category_path(const ui_options &options)
{
	return strensure(options.value("categorypath"));
}

// Orders by the bytes of the names. The limit, one more than MAX_DRIVER_NAME_CHARS, takes in the
// terminator of a name of full length.
int compare_system_names(const game_driver &lhs, const game_driver &rhs)
{
	return std::strncmp(lhs.name, rhs.name, MAX_DRIVER_NAME_CHARS + 1);
}

} // anonymous namespace


//-------------------------------------------------
//  category INI index
//-------------------------------------------------

inifile_manager::inifile_manager(ui_options &options)
	: m_ui_options(options)
{
	// The folders are read once, here; load_ini_category() later relies on the positions stored in
	// m_file_index. A file that does not open is passed over.
	file_enumerator path(path_iterator(category_path(options)));
	for (const osd::directory::entry *dir = path.next(); dir; dir = path.next())
	{
		std::string name(dir->name);
		if (!core_filename_ends_with(name, ".ini"))
			continue;
		emu_file file(category_path(options), OPEN_FLAG_READ);
		if (open_user_file(file, name))
		{
			init_category(std::move(name), file);
			file.close();
		}
	}
	// The file numbers that load_ini_category() takes are places in this sorted order, so the
	// index must not be rearranged once they are in use.
	std::stable_sort(
			m_file_index.begin(),
			m_file_index.end(),
			[] (const auto &lhs, const auto &rhs) { return core_stricmp(lhs.first.c_str(), rhs.first.c_str()) < 0; });
}

// Notes for each section the position just past its header, where its names begin, so that a later
// read can seek there without going through the whole file. The file name is moved into the index
// only when a section was found; a file without one is left out.
void inifile_manager::init_category(std::string &&filename, emu_file &file)
{
	categories index;
	std::string line;
	util::text_line_reader reader = ui::text_reader(file);
	while (reader.next(line))
	{
		if (line.empty() || (line.front() != '['))
			continue;
		// In "[Arcade]" the closing bracket is at 7, so 6 characters are taken from position 1.
		// Without a closing bracket the rest of the line is the name.
		std::string::size_type const close = line.find(']', 1);
		std::string name(line, 1, (close == std::string::npos) ? std::string::npos : (close - 1));
		if (name != SETTINGS_SECTION)
			index.emplace_back(std::move(name), s64(reader.offset()));
	}
	ui::say_unsaid(reader, file);
	std::stable_sort(
			index.begin(),
			index.end(),
			[] (const category &lhs, const category &rhs) { return core_stricmp(lhs.first.c_str(), rhs.first.c_str()) < 0; });
	if (!index.empty())
		m_file_index.emplace_back(std::move(filename), std::move(index));
}

// Adds to the result without clearing it, so several categories can be gathered in one set, and a
// system named twice is held once. Both numbers are used unchecked and must be valid places in
// m_file_index.
void inifile_manager::load_ini_category(std::size_t file, std::size_t category, std::unordered_set<const game_driver *> &result) const
{
	std::string const &filename = m_file_index[file].first;
	emu_file fp(category_path(m_ui_options), OPEN_FLAG_READ);
	if (fp.open(filename) != osd_file::error::NONE)
	{
		osd_printf_error("Failed to open category file %s for reading\n", filename);
		return;
	}

	s64 const offset = m_file_index[file].second[category].second;
	// The position is compared as well as the return value, so reading starts at the stored offset
	// or not at all.
	if (fp.seek(offset, SEEK_SET) || (fp.tell() != u64(offset)))
	{
		fp.close();
		osd_printf_error("Failed to seek to category offset in file %s\n", filename);
		return;
	}

	std::string line;
	// Made after the seek, so the first line it reads is the one below the section's header.
	util::text_line_reader reader = ui::text_reader(fp);
	while (reader.next(line))
	{
		if (!line.empty() && (line.front() == '['))
			break;
		// The whole line is taken as the system's name; one that names no known system is skipped.
		int const found = driver_list::find(line.c_str());
		if (found >= 0)
			result.emplace(&driver_list::driver(found));
	}
	fp.close();
}


//-------------------------------------------------
//  favourites: order of the set
//-------------------------------------------------

bool favorite_manager::favorite_compare::operator()(const ui_software_info &lhs, const ui_software_info &rhs) const
{
	// Entries for a system alone come before all software and are sorted by system name. Software
	// is sorted by list, then short name, then system. The overloads below must keep to this same
	// order, because the set is searched with their keys too, and a key that disagreed would miss
	// entries that are there.
	if (lhs.start_empty)
		return !rhs.start_empty || (compare_system_names(*lhs.driver, *rhs.driver) < 0);
	if (rhs.start_empty)
		return false;
	return (*this)(lhs, software_key{ *rhs.driver, rhs.list_name, rhs.short_name });
}

bool favorite_manager::favorite_compare::operator()(const ui_software_info &lhs, const game_driver &rhs) const
{
	// A bare driver stands for a system entry. Software sorts after every such key, hence false
	// for software here and true in the reverse overload below.
	return lhs.start_empty && (compare_system_names(*lhs.driver, rhs) < 0);
}

bool favorite_manager::favorite_compare::operator()(const game_driver &lhs, const ui_software_info &rhs) const
{
	return !rhs.start_empty || (compare_system_names(lhs, *rhs.driver) < 0);
}

bool favorite_manager::favorite_compare::operator()(const ui_software_info &lhs, const software_key &rhs) const
{
	if (lhs.start_empty)
		return true;
	if (int const list = std::string_view(lhs.list_name).compare(rhs.list))
		return list < 0;
	if (int const item = std::string_view(lhs.short_name).compare(rhs.short_name))
		return item < 0;
	// The system is compared last, so entries for one item under several systems lie side by side.
	// The search with any_system_key depends on this.
	return compare_system_names(*lhs.driver, rhs.driver) < 0;
}

bool favorite_manager::favorite_compare::operator()(const software_key &lhs, const ui_software_info &rhs) const
{
	if (rhs.start_empty)
		return false;
	if (int const list = lhs.list.compare(rhs.list_name))
		return list < 0;
	if (int const item = lhs.short_name.compare(rhs.short_name))
		return item < 0;
	return compare_system_names(lhs.driver, *rhs.driver) < 0;
}

bool favorite_manager::favorite_compare::operator()(const ui_software_info &lhs, const any_system_key &rhs) const
{
	// This key leaves the system out: entries that differ only in their system are all equal to
	// it, and find() returns one of them.
	if (lhs.start_empty)
		return true;
	if (int const list = std::string_view(lhs.list_name).compare(rhs.list))
		return list < 0;
	return std::string_view(lhs.short_name) < rhs.short_name;
}

bool favorite_manager::favorite_compare::operator()(const any_system_key &lhs, const ui_software_info &rhs) const
{
	if (rhs.start_empty)
		return false;
	if (int const list = lhs.list.compare(rhs.list_name))
		return list < 0;
	return lhs.short_name < std::string_view(rhs.short_name);
}


//-------------------------------------------------
//  favourites: the file
//-------------------------------------------------

favorite_manager::favorite_manager(ui_options &options)
	: m_ui_options(options)
{
	load_favorites();
}

// Adds the file's favourites to m_entries, which it does not clear. A record is 16 lines in the
// order that save_favorites() writes. Nothing marks where a record starts, so only counting lines
// keeps the fields in place.
void favorite_manager::load_favorites()
{
	emu_file file(ui_path(m_ui_options), OPEN_FLAG_READ);
	if (!open_user_file(file, FAVORITE_FILENAME))
		return;

	// The header lines begin with "[", the blank line after them is dropped.
	// A header line passed over, or one a blank comes before, is still one
	// of the header: taken for the blank, it would shift every record.
	std::string line;
	unsigned line_number = 0;
	util::text_line_reader reader = ui::text_reader(file);
	// each favourite is so many lines: one refused stays in its place, empty
	reader.keep_refused_lines(true);
	auto const next_line =
			[&reader, &line, &line_number] ()
			{
				if (!reader.next(line))
					return false;
				line_number = reader.line_number();
				return true;
			};
	auto const header_line =
			[&reader, &line] ()
			{
				std::string::size_type const start = line.find_first_not_of(" \t\f\v");
				return reader.refused() || ((start != std::string::npos) && (line[start] == '['));
			};
	do
	{
		if (!next_line())
			return;
	}
	while (header_line());

	// Decimal only; text that does not begin with a number gives 0.
	auto const number = [&line] () { return std::strtol(line.c_str(), nullptr, 10); };
	util::problem_tally skipped;
	while (next_line())
	{
		// Kept for the messages, since line_number moves on with each field.
		unsigned const first_line = line_number;
		ui_software_info info;
		std::string system_name;
		bool complete = true;
		bool damaged = false;
		// The outer loop has read the first line already. The other fields are read even after a
		// refused line, and the record is judged only afterwards, so a skipped favourite leaves
		// the reader at the start of the next one.
		for (int field = 1; complete && (field <= 16); ++field)
		{
			if ((field > 1) && !next_line())
			{
				complete = false;
				break;
			}
			damaged = damaged || reader.refused();
			switch (field)
			{
			case 1: info.short_name = line; break;
			case 2: info.long_name = line; break;
			case 3: info.parent_name = line; break;
			case 4: info.year = line; break;
			case 5: info.publisher = line; break;
			case 6: info.support = u8(number()); break;
			case 7: info.part_name = line; break;
			case 8: system_name = line; break;
			case 9: info.list_name = line; break;
			case 10: info.interface_name = line; break;
			case 11: info.instance_name = line; break;
			case 12: info.start_empty = u8(number()); break;
			case 13: info.parent_long_name = line; break;
			case 14: info.usage = line; break;
			case 15: info.device_type_name = line; break;
			case 16: info.available = number() != 0; break;
			}
		}
		if (!complete)
		{
			osd_printf_warning("%s: line %u: the file ends inside a favourite, which is dropped\n", file.fullpath(), first_line);
			break;
		}

		// its refused line, already said, would come back as an empty field
		if (damaged)
		{
			if (reader.count())
				osd_printf_warning("%s: line %u: a favourite holding a line passed over is dropped\n", file.fullpath(), first_line);
			continue;
		}
		int const found = driver_list::find(system_name.c_str());
		if (found < 0)
			continue;
		// these names become artwork paths, folders and image option values
		bool const plain = is_plain_path_name(info.short_name)
				&& (info.start_empty || (is_plain_path_name(info.list_name) && is_plain_path_name(info.part_name)));
		// A system entry needs only a plain short name, as its list and part are not tested;
		// software needs all three.
		if (!plain)
		{
			// The tally decides whether this message is still shown; the number held back is told
			// after the loop.
			if (skipped.count())
				osd_printf_warning("%s: line %u: a favourite whose list, item or part is not a plain name is skipped\n", file.fullpath(), first_line);
			continue;
		}
		info.driver = &driver_list::driver(found);
		m_entries.emplace(std::move(info));
	}
	if (skipped.unsaid())
		osd_printf_warning("%s: %u more favourites that are not plain names skipped, not shown\n", file.fullpath(), skipped.unsaid());
	ui::say_unsaid(reader, file);
}

// Puts the whole text together in memory, then stores it. The result is true only when the new
// file is in place or, for an empty list, the old one is gone. Otherwise m_save_error holds the
// reason, which is printed as well.
bool favorite_manager::save_favorites()
{
	m_save_error.clear();
	// a line break inside a field would shift every later record
	std::string &buffer = m_save_buffer;
	// The buffer is a member, so its storage can serve again at the next save. The blank line is
	// needed: load_favorites() drops one line after the headers.
	buffer.assign("[ROOT_FOLDER]\n[Favorite]\n\n");
	auto const text =
			[&buffer] (std::string_view field)
			{
				std::string::size_type const start = buffer.size();
				buffer.append(field);
				// Each break character becomes one space, so a carriage return with a line feed
				// turns into two and the field stays on its line.
				for (auto c = buffer.begin() + start; c != buffer.end(); ++c)
				{
					if ((*c == '\r') || (*c == '\n'))
						*c = ' ';
				}
				buffer.push_back('\n');
			};
	auto const number =
			[&buffer] (int value)
			{
				// The longest 32-bit value, -2147483648, takes 11 characters, which leaves room
				// for the line break. std::to_chars writes no terminator, so the break goes right
				// where the digits end.
				char digits[16];
				char *const end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
				*end = '\n';
				buffer.append(digits, std::size_t(end + 1 - digits));
			};
	for (const ui_software_info &info : m_entries)
	{
		// This order must match the numbered cases in load_favorites(). A field added here needs a
		// case and a higher line count there, and files saved before would then be read out of
		// step.
		text(info.short_name);
		text(info.long_name);
		text(info.parent_name);
		text(info.year);
		text(info.publisher);
		number(info.support);
		text(info.part_name);
		text(info.driver->name);
		text(info.list_name);
		text(info.interface_name);
		text(info.instance_name);
		number(info.start_empty);
		text(info.parent_long_name);
		text(info.usage);
		text(info.device_type_name);
		number(info.available ? 1 : 0);
	}

	// the old file stays whole until the new one is stored
	replacing_file out(ui_path(m_ui_options));
	out.file().set_openflags(out.file().openflags() | OPEN_FLAG_NO_BOM);
	out.refuse_unread_text();
	if (out.open(FAVORITE_FILENAME) == osd_file::error::NONE)
	{
		if (!m_entries.empty() || out.target_linked())
		{
			// a link the user made stays, and names a file of no favourites
			out.file().write(buffer.data(), u32(buffer.size()));
			if (out.commit())
				return true;
		}
		else
		{
			// no favourites, no file
			std::string const target = out.target();
			out.discard();
			// Cleared so that the message cannot show an error left over from an earlier call; if
			// the removal sets none, EIO stands in.
			errno = 0;
			osd_file::error const err = osd_file::remove(target);
			// A file that was not there to begin with counts as removed.
			if ((err == osd_file::error::NONE) || (err == osd_file::error::NOT_FOUND))
				return true;
			m_save_error = util::string_format("Error removing %s: %s", target, std::strerror(errno ? errno : EIO));
		}
	}
	// A failed removal has already set its own text. For the other failures it comes from the
	// replacing file, or is a general one when that has none.
	if (m_save_error.empty())
		m_save_error = out.error().empty() ? util::string_format("Error writing %s", FAVORITE_FILENAME) : out.error();
	osd_printf_error("Could not save the favorites: %s\n", m_save_error);
	return false;
}


//-------------------------------------------------
//  favourites: changes and questions
//-------------------------------------------------

// Another instance may have changed the file since it was read: a change is
// made to the list as the file holds it now, so that neither loses the other's.
// A file gone is a list emptied; one that cannot be read leaves the list as it is.
void favorite_manager::reload_favorites()
{
	{
		// Opened only to tell the cases apart, within a block of its own so that this handle is
		// gone before load_favorites() opens the file again.
		emu_file file(ui_path(m_ui_options), OPEN_FLAG_READ);
		osd_file::error const err = file.open(FAVORITE_FILENAME);
		bool const readable = (err == osd_file::error::NONE) && special_file_kind(file.fullpath()).empty();
		if (!readable && (err != osd_file::error::NOT_FOUND))
			return;
	}
	// The view holds references to the entries, so it is emptied before they are destroyed.
	// update_sorted() fills it again when asked.
	m_sorted_view.clear();
	m_sort_pending = true;
	m_entries.clear();
	load_favorites();
}

void favorite_manager::add_impl(ui_software_info &&info)
{
	// Cleared on entry, so an early return leaves no message from an earlier change. A favourite
	// that is already there, perhaps only since the reload, is not saved again. The result of
	// saving is not returned; a failure is left in m_save_error.
	m_save_error.clear();
	reload_favorites();
	auto const [it, inserted] = m_entries.emplace(std::move(info));
	if (!inserted)
		return;
	// An empty view stays empty, as update_sorted() then takes in all entries. With only this one
	// added it would look filled and the others would be missing.
	if (!m_sorted_view.empty())
		m_sorted_view.emplace_back(std::cref(*it));
	m_sort_pending = true;
	save_favorites();
}

// Takes any key type that the comparator knows. The key must not refer to anything inside
// m_entries, which reload_favorites() may empty before the search. The result tells whether an
// entry was found and erased, not whether the file was saved.
template <typename Key>
bool favorite_manager::remove_impl(const Key &key)
{
	m_save_error.clear();
	reload_favorites();
	auto const found = m_entries.find(key);
	if (found == m_entries.end())
		return false;
	m_entries.erase(found);
	// One reference in the view is now dead, so the view is dropped whole and built again later.
	m_sorted_view.clear();
	m_sort_pending = true;
	save_favorites();
	return true;
}

void favorite_manager::add_favorite_system(const game_driver &driver)
{
	add_impl(ui_software_info(driver));
}

void favorite_manager::add_favorite_software(const ui_software_info &swinfo)
{
	add_impl(ui_software_info(swinfo));
}

bool favorite_manager::remove_favorite_system(const game_driver &driver)
{
	return remove_impl(driver);
}

void favorite_manager::remove_favorite_software(const ui_software_info &swinfo)
{
	// the list is read again before the change, and a caller's entry may be one of it
	remove_impl(ui_software_info(swinfo));
}

bool favorite_manager::is_favorite_system(const game_driver &driver) const
{
	return m_entries.find(driver) != m_entries.end();
}

bool favorite_manager::is_favorite_software(const ui_software_info &swinfo) const
{
	// The item counts under whichever system it was added; is_favorite_system_software() below
	// asks for the same system too.
	return m_entries.find(any_system_key{ swinfo.list_name, swinfo.short_name }) != m_entries.end();
}

bool favorite_manager::is_favorite_system_software(const ui_software_info &swinfo) const
{
	return m_entries.find(swinfo) != m_entries.end();
}

// Decides what the running machine stands for. An arcade system stands for itself. For other types
// on_image gets each image that holds a software part, until it returns true, and on_system is
// called only when there is no such image.
template <typename OnImage, typename OnSystem>
void favorite_manager::apply_running_machine(running_machine &machine, OnImage &&on_image, OnSystem &&on_system) const
{
	game_driver const &system = machine.system();
	if ((system.flags & machine_flags::MASK_TYPE) != machine_flags::TYPE_ARCADE)
	{
		bool counted = false;
		for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine.root_device()))
		{
			software_part const *const part = image.software_part_ptr();
			if (!image.filename() || !part)
				continue;
			// Set before the callback, so that on_system stays out even when on_image returns
			// false for every image.
			counted = true;
			if (on_image(image, *part))
				return;
		}
		if (counted)
			return;
	}
	on_system(system);
}

void favorite_manager::add_favorite(running_machine &machine)
{
	// The image callback returns false each time, so the walk goes on and every mounted item is
	// added, each with its own reload and save.
	apply_running_machine(
			machine,
			[this, &machine] (device_image_interface &image, const software_part &part)
			{
				// the item's own texts as the image loaded them
				ui_software_info info(part.item(), part, machine.system(), image.software_list_name(), image.instance_name(), strensure(image.image_type_name()));
				info.long_name = image.longname();
				info.year = image.year();
				info.publisher = image.manufacturer();
				info.support = u8(image.supported());
				// The item names its parent by short name only, so the title is looked up in the
				// software list, which is parsed here if that has not happened yet. Without the
				// list or the parent, parent_long_name stays as it was constructed.
				if (!info.parent_name.empty())
				{
					software_list_device *const list = software_list_device::find_by_name(machine.config(), info.list_name);
					if (list)
					{
						if (!list->parsed())
							list->parse();
						software_info const *const parent = list->find(info.parent_name);
						if (parent)
							info.parent_long_name = parent->long_name();
					}
				}
				info.available = true;
				add_impl(std::move(info));
				return false;
			},
			[this] (const game_driver &system) { add_favorite_system(system); });
}

void favorite_manager::remove_favorite(running_machine &machine)
{
	// Returning the answer of remove_impl() ends the walk at the first image whose item was found
	// and erased; false lets it try the next one.
	apply_running_machine(
			machine,
			[this, &machine] (device_image_interface &image, const software_part &part)
			{
				return remove_impl(software_key{ machine.system(), image.software_list_name(), part.item().short_name() });
			},
			[this] (const game_driver &system) { remove_favorite_system(system); });
}

bool favorite_manager::is_favorite(running_machine &machine) const
{
	bool result = false;
	// One mounted item among the favourites is enough. The key includes the running system, so the
	// same item kept under another system does not count.
	apply_running_machine(
			machine,
			[this, &machine, &result] (device_image_interface &image, const software_part &part)
			{
				result = m_entries.find(software_key{ machine.system(), image.software_list_name(), part.item().short_name() }) != m_entries.end();
				return result;
			},
			[this, &result] (const game_driver &system) { result = is_favorite_system(system); });
	return result;
}

void favorite_manager::update_sorted()
{
	// Changes to the list only set the flag, so several in a row cost one sort, done when the
	// order is next needed.
	if (!m_sort_pending)
		return;
	// A view that is not empty already refers to every entry, as add_impl() appends to it, and
	// needs only sorting.
	if (m_sorted_view.empty())
		m_sorted_view.assign(m_entries.begin(), m_entries.end());
	// Title first, then the system's full name, both without regard to case, then the list name.
	// The sort is stable, so entries equal in all three keep the order they had, which after a
	// refill is that of the set.
	std::stable_sort(
			m_sorted_view.begin(),
			m_sorted_view.end(),
			[] (const ui_software_info &lhs, const ui_software_info &rhs)
			{
				if (int const title = core_stricmp(lhs.long_name.c_str(), rhs.long_name.c_str()))
					return title < 0;
				if (int const system = core_stricmp(lhs.driver->type.fullname(), rhs.driver->type.fullname()))
					return system < 0;
				return lhs.list_name < rhs.list_name;
			});
	m_sort_pending = false;
}
