/*
 * Prepares the shared system list on a worker thread and works out which systems are available.
 * The worker is started at most once; it collects the drivers, sorts them and then fills in the
 * search keys, announcing each finished step as a bit in m_ready_stages. Code that needs a step
 * passes its bits to wait_available, which also starts the worker if nobody has yet. Availability
 * comes from a saved list of names or from a scan of the ROM folders, and both write the available
 * flag of the shared entries.
 */
#include "ui/syslist.h"

#include "ui/moptions.h"

#include "emuinfo.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "media/romentry.h"
#include "osdcore.h"

#include "corestr.h"
#include "hash.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace ui {

namespace {

// the longest short name a "rompath" entry is looked up by
constexpr std::size_t MAX_ENTRY_NAME = 49;

const char *const EMPTY_SYSTEM = "___empty";

// the driver-list index of a system's parent when that parent counts as one
// for the display order, or -1
int sorting_parent(const game_driver &driver)
{
	// A parent of "0" means the system has none. A BIOS root does not count either, so systems
	// that share a BIOS are ordered by their own names instead of being gathered beneath it.
	if (!std::strcmp(driver.parent, "0"))
		return -1;
	const int parent = driver_list::find(driver.parent);
	if ((parent < 0) || (driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT))
		return -1;
	return parent;
}

bool before(const char *x, const char *y)
{
	return core_stricmp(x, y) < 0;
}

std::u32string search_key(const std::string &text)
{
	// plain ASCII decomposes to itself and folds by its letters alone
	if (std::all_of(text.begin(), text.end(), [] (char c) { return !(static_cast<unsigned char>(c) & 0x80); }))
	{
		std::u32string key(text.size(), U'\0');
		// Each byte is below 0x80 here, so widening a char cannot sign-extend it into a huge code
		// point.
		std::transform(text.begin(), text.end(), key.begin(),
				[] (char c) { return char32_t(((c >= 'A') && (c <= 'Z')) ? (c - 'A' + 'a') : c); });
		return key;
	}
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

// a ROM the set cannot do without: a plain load, not optional, with a dump
bool required_rom(const tiny_rom_entry &entry)
{
	return (entry.type() == ROMENTRYTYPE_LOAD)
			&& !(entry.flags & FILE_OPTIONAL)
			&& !(entry.hashdata && std::strchr(entry.hashdata, util::hash_collection::FLAG_NO_DUMP));
}

// Null covers both a missing ROM table and one without a required ROM; the caller treats either as
// a system that needs no files.
const tiny_rom_entry *first_required_rom(const tiny_rom_entry *rom)
{
	for ( ; rom && (rom->type() != ROMENTRYTYPE_END); ++rom)
		if (required_rom(*rom))
			return rom;
	return nullptr;
}

// every required ROM from the first one on has a twin of the same length
// and hashes among the parent's
bool roms_in_parent(const tiny_rom_entry *first, const tiny_rom_entry *parent)
{
	// The parent's hashes are parsed once up front, not again for each ROM of the clone. A null
	// parent table leaves the list empty, and the first required ROM then fails to match.
	struct parent_rom { u32 length; util::hash_collection hashes; };
	std::vector<parent_rom> parents;
	for (const tiny_rom_entry *rom = parent; rom && (rom->type() != ROMENTRYTYPE_END); ++rom)
		if (required_rom(*rom))
			parents.push_back({ rom->length, util::hash_collection(rom->hashdata) });
	for (const tiny_rom_entry *rom = first; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (!required_rom(*rom))
			continue;
		const util::hash_collection hashes(rom->hashdata);
		if (std::none_of(parents.begin(), parents.end(),
				[rom, &hashes] (const parent_rom &p) { return (p.length == rom->length) && (p.hashes == hashes); }))
			return false;
	}
	return true;
}

std::string_view trimmed(std::string_view text)
{
	constexpr const char *BLANKS = " \t\r\n\v\f";
	const std::size_t start = text.find_first_not_of(BLANKS);
	// Without this return an all-blank text would pass npos to substr, which throws. For "  ab "
	// the start is 2 and the last non-blank 3, giving a length of 3 - 2 + 1 = 2.
	if (start == std::string_view::npos)
		return std::string_view();
	return text.substr(start, text.find_last_not_of(BLANKS) - start + 1);
}

// sorted_game_list with the parents that count for the order looked up
// already
bool sorted_with_parents(const game_driver *x, int xparent, const game_driver *y, int yparent)
{
	const char *const xname = x->type.fullname();
	const char *const yname = y->type.fullname();

	// An index of -1 means the system stands for itself in the order; otherwise its parent's full
	// name stands in for it when families are compared.
	if ((xparent < 0) && (yparent < 0))
		return before(xname, yname);
	if ((xparent >= 0) && (yparent >= 0))
	{
		if (xparent == yparent)
			return before(xname, yname);
		return before(driver_list::driver(std::size_t(xparent)).type.fullname(), driver_list::driver(std::size_t(yparent)).type.fullname());
	}
	// A clone follows its own parent and otherwise sorts where that parent would. With "Zeta" a
	// clone of "Alpha", comparing "Delta" to "Zeta" really compares "Delta" to "Alpha", so the
	// order is Alpha, Zeta, Delta.
	if (yparent >= 0)
	{
		if (!core_stricmp(y->parent, x->name))
			return true;
		return before(xname, driver_list::driver(std::size_t(yparent)).type.fullname());
	}
	if (!core_stricmp(x->parent, y->name))
		return false;
	return before(driver_list::driver(std::size_t(xparent)).type.fullname(), yname);
}

} // anonymous namespace


// Looks up both parents on every call, which suits single comparisons; the worker sorts through
// sorted_with_parents with a prepared table instead.
bool sorted_game_list(const game_driver *x, const game_driver *y)
{
	return sorted_with_parents(x, sorting_parent(*x), y, sorting_parent(*y));
}


// Destroying a joinable std::thread terminates the program, and the worker uses this object's
// members until it ends, so destruction waits for it.
menu_select_game::persistent_data::~persistent_data()
{
	if (m_worker && m_worker->joinable())
		m_worker->join();
}

menu_select_game::persistent_data &menu_select_game::persistent_data::instance()
{
	static persistent_data data;
	return data;
}

void menu_select_game::persistent_data::start_caching()
{
	std::lock_guard<std::mutex> guard(m_lock);
	do_start_caching();
}

// Must be called with m_lock held, as both callers do. The lock makes the test and the setting of
// the flag one step, so two callers cannot both create a thread.
void menu_select_game::persistent_data::do_start_caching()
{
	if (m_worker_started.load())
		return;
	m_worker_started = true;
	m_worker = std::make_unique<std::thread>([this] { do_cache_data(); });
}

void menu_select_game::persistent_data::wait_available(unsigned stages)
{
	if (stages_ready(stages))
		return;
	std::unique_lock<std::mutex> guard(m_lock);
	do_start_caching();
	// The stages are tested again under the lock. announce sets its bits under the same lock, so
	// none can slip in between this test and the registration below.
	if (stages_ready(stages))
		return;
	m_waited_sets.push_back(stages);
	m_stage_signal.wait(guard, [this, stages] { return stages_ready(stages); });
	// The wait returns with the lock held again, so the vector may be changed. When several
	// waiters registered equal masks it does not matter whose copy is erased.
	m_waited_sets.erase(std::find(m_waited_sets.begin(), m_waited_sets.end(), stages));
}

void menu_select_game::persistent_data::announce(available stage)
{
	// the waiters are woken once the lock is free, so that none wakes only
	// to block on it again; the destructor's join keeps the signal alive
	bool wake;
	{
		std::lock_guard<std::mutex> guard(m_lock);
		// fetch_or returns the previous bits, so the new stage is added again to get the current
		// set. If the bits are then 3, a waiter for mask 6 is not woken, as 3 & 6 is 2; a waiter
		// for mask 2 is.
		const unsigned ready = m_ready_stages.fetch_or(stage, std::memory_order_release) | stage;
		wake = std::any_of(m_waited_sets.begin(), m_waited_sets.end(), [ready] (unsigned set) { return (ready & set) == set; });
	}
	if (wake)
		m_stage_signal.notify_all();
}

// The order of the stages matters: entries move only until the sorted list is announced, and later
// steps fill in separate search fields without moving them. Data belonging to a stage must be
// complete before its announce call.
void menu_select_game::persistent_data::do_cache_data()
{
	const std::size_t total = driver_list::total();
	m_systems.reserve(total);
	for (std::size_t i = 0; i < total; ++i)
	{
		const game_driver &driver = driver_list::driver(i);
		if (!std::strcmp(driver.name, EMPTY_SYSTEM))
			continue;
		if (driver.flags & machine_flags::IS_BIOS_ROOT)
			++m_bios_systems;
		// The stored index is the position in the driver list. After the sort it differs from the
		// position in m_systems, so per-driver tables must be indexed by it.
		m_systems.emplace_back(driver, int(i), false);
		m_system_filter_data.add_manufacturer(driver.manufacturer);
		m_system_filter_data.add_year(driver.year);
	}
	announce(BIOS_COUNT_READY);

	// each system's parent is looked up once, not at every comparison
	std::vector<int> parents(total, -1);
	for (const ui_system_info &info : m_systems)
		parents[std::size_t(info.index)] = sorting_parent(*info.driver);
	std::stable_sort(m_systems.begin(), m_systems.end(),
			[&parents] (const ui_system_info &a, const ui_system_info &b)
			{ return sorted_with_parents(a.driver, parents[std::size_t(a.index)], b.driver, parents[std::size_t(b.index)]); });
	announce(SORTED_LIST_READY);

	m_system_filter_data.finalise();
	announce(FILTER_DATA_READY);

	for (ui_system_info &info : m_systems)
		info.search_short_name = search_key(info.driver->name);
	announce(SHORT_NAMES_READY);

	for (ui_system_info &info : m_systems)
		info.search_description = search_key(info.driver->type.fullname());
	announce(DESCRIPTIONS_READY);

	std::string text;
	for (ui_system_info &info : m_systems)
	{
		text.assign(info.driver->manufacturer).append(1, ' ').append(info.driver->type.fullname());
		info.search_manufacturer_description = search_key(text);
	}
	announce(MANUFACTURER_DESCRIPTIONS_READY);
}


std::string available_file_name()
{
	return std::string(emulator_info::get_configname()) + "_avail.ini";
}

std::string available_file_version_line()
{
	return std::string("# UI INFO ") + emulator_info::get_bare_build_version();
}

// Only a usable file adds to the caller's set. A file that ends before its second line, or carries
// another version line, is stale; an overlong line makes it damaged and is the one case that
// warns. A line of exactly the maximum length still passes.
available_file_state read_available_names(emu_file &file, std::unordered_set<std::string> &names)
{
	std::string line;
	unsigned number = 0;
	util::text_line_reader reader = text_reader(file);
	const auto next = [&] () -> bool {
		if (!reader.next(line))
			return false;
		number = reader.line_number();
		return true;
	};
	const auto too_long = [&] () {
		if (line.size() <= AVAILABLE_FILE_LINE_MAX)
			return false;
		osd_printf_warning("%s: line %u is longer than %u characters; the ROM folders are scanned until the next audit rewrites the file\n",
				file.fullpath(), number, unsigned(AVAILABLE_FILE_LINE_MAX));
		return true;
	};

	// the first line is the header's, whatever it holds
	if (!next())
		return available_file_state::STALE;
	if (too_long())
		return available_file_state::DAMAGED;
	if (!next())
		return available_file_state::STALE;
	if (too_long())
		return available_file_state::DAMAGED;
	if (line != available_file_version_line())
		return available_file_state::STALE;

	// Names are gathered apart from the caller's set, so a damaged line further down leaves that
	// set as it was.
	std::unordered_set<std::string> read;
	while (next())
	{
		if (too_long())
			return available_file_state::DAMAGED;
		const std::string_view name = trimmed(line);
		if (name.empty() || (name[0] == '#'))
			continue;
		// A section heading ends the list of names; whatever follows is not read, not even for its
		// length.
		if (name[0] == '[')
			break;
		read.emplace(name);
	}
	names.merge(read);
	return available_file_state::USABLE;
}

void mark_rompath_systems(const char *searchpath, std::vector<bool> &included)
{
	// archives and folders alike name their set up to the first '.'
	file_enumerator path(searchpath);
	std::string name;
	for (const osd::directory::entry *dir = path.next(); dir; dir = path.next())
	{
		const std::string_view entry(dir->name);
		// With no '.' in the entry, find gives npos and the entry's size wins the minimum. For
		// "abc.zip" the candidates are 3, 7 and 49, so "abc" is looked up.
		name.assign(entry.substr(0, std::min({ entry.find('.'), entry.size(), MAX_ENTRY_NAME })));
		for (char &c : name)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		const int index = driver_list::find(name.c_str());
		if (index >= 0)
			included[std::size_t(index)] = true;
	}
}


// False means the flags were left untouched because the file could not be opened or was not
// usable.
bool menu_select_game::load_available_machines(const ui_options &options)
{
	emu_file file(options.ui_path(), OPEN_FLAG_READ);
	if (file.open(available_file_name()) != osd_file::error::NONE)
		return false;
	std::unordered_set<std::string> names;
	const available_file_state state = read_available_names(file, names);
	file.close();
	if (state != available_file_state::USABLE)
		return false;

	// erase returns 1 for a listed name and 0 otherwise, so every entry gets a fresh value, and
	// names that match no system have no effect.
	for (ui_system_info &info : persistent_data::instance().systems())
		info.available = names.erase(info.driver->name) != 0;
	return true;
}

void menu_select_game::build_available_list(const emu_options &options, const ui_options &uioptions)
{
	const std::size_t total = driver_list::total();
	std::vector<bool> included(total, false);
	// The scan runs before the loop below, so a parent found in the ROM folders counts for its
	// clones whatever their positions in the driver list.
	mark_rompath_systems(options.media_path(), included);

	// With ROM-less systems hidden, only those with an entry of their own in the ROM folders stay
	// marked.
	if (!uioptions.hide_romless())
	{
		for (std::size_t i = 0; i < total; ++i)
		{
			const game_driver &driver = driver_list::driver(i);
			if (included[i] || !std::strcmp(driver.name, EMPTY_SYSTEM))
				continue;
			const tiny_rom_entry *const first = first_required_rom(driver.rom);
			if (!first)
			{
				included[i] = true;
				continue;
			}
			const int self = driver_list::find(driver.name);
			const int parent = (self < 0) ? -1 : driver_list::find(driver_list::driver(std::size_t(self)).parent);
			if ((parent < 0) || !included[std::size_t(parent)])
				continue;
			const tiny_rom_entry *const parentrom = driver_list::driver(std::size_t(parent)).rom;
			// A clone that shares its parent's table needs no comparison. Otherwise each of its
			// required ROMs must be among the parent's; one extra ROM is enough to leave it
			// unmarked.
			if ((parentrom == driver.rom) || roms_in_parent(first, parentrom))
				included[i] = true;
		}
	}

	for (ui_system_info &info : persistent_data::instance().systems())
		info.available = included[std::size_t(info.index)];
}

} // namespace ui
