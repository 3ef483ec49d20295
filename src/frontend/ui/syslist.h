// The system list cache of the system chooser: every system of the driver
// list in display order, the BIOS count, the maker and year lists of the
// filters and the search keys, built once per run on a thread of its own and
// announced in stages; and the availability of each system, from the
// available-systems file or from the ROM folders.
#ifndef VEXO_FRONTEND_UI_SYSLIST_H
#define VEXO_FRONTEND_UI_SYSLIST_H

#include "ui/filter.h"
#include "ui/selgame.h"
#include "ui/utils.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class emu_file;
struct game_driver;
// builds instances of its own, on the caching thread and inline, to time them
struct persistent_data_bench;
// builds instances of its own, so that no earlier test's cache is seen
struct persistent_data_test;

namespace ui {

// True when x comes before y: parents by full name, each followed by its
// clones by full name, case-insensitively. A system whose parent is a BIOS
// or is not in the driver list counts as a parent.
bool sorted_game_list(const game_driver *x, const game_driver *y);


class menu_select_game::persistent_data
{
public:
	// the stages of the cache, in the order they complete: BIOS_COUNT_READY,
	// SORTED_LIST_READY, FILTER_DATA_READY and then the three search keys
	enum available : unsigned
	{
		AVAIL_NONE = 0,
		SORTED_LIST_READY = 1,
		BIOS_COUNT_READY = 2,
		SHORT_NAMES_READY = 4,
		DESCRIPTIONS_READY = 8,
		MANUFACTURER_DESCRIPTIONS_READY = 16,
		FILTER_DATA_READY = 32,
		ALL_STAGES = 63
	};

	persistent_data(const persistent_data &) = delete;
	persistent_data &operator=(const persistent_data &) = delete;
	// waits for the caching thread
	~persistent_data();

	static persistent_data &instance();

	void start_caching();
	// blocks until every stage of the set is complete, starting the work
	// if nobody did
	void wait_available(unsigned stages);
	// the stages of the set complete now, without waiting
	bool stages_ready(unsigned stages) const { return (m_ready_stages.load(std::memory_order_acquire) & stages) == stages; }

	// in display order; the records never move, and their availability may
	// be written
	std::vector<ui_system_info> &systems() { wait_available(SORTED_LIST_READY); return m_systems; }
	int bios_system_count() { wait_available(BIOS_COUNT_READY); return m_bios_systems; }
	machine_filter_data &system_filter_data() { wait_available(FILTER_DATA_READY); return m_system_filter_data; }

private:
	friend struct ::persistent_data_bench;
	friend struct ::persistent_data_test;

	persistent_data() = default;

	void do_start_caching();
	void do_cache_data();
	void announce(available stage);

	std::mutex m_lock;
	std::condition_variable m_stage_signal;
	std::unique_ptr<std::thread> m_worker;
	std::atomic<bool> m_worker_started = false;
	std::atomic<unsigned> m_ready_stages = AVAIL_NONE;
	// the stages each blocked caller waits for, under the lock: a stage
	// wakes them only when it completes a caller's set
	std::vector<unsigned> m_waited_sets;
	std::vector<ui_system_info> m_systems;
	machine_filter_data m_system_filter_data;
	int m_bios_systems = 0;
};


// What a reading of the available-systems file gave: a list of names, a
// file of another version or format (ignored quietly), or a file damaged
// past its format (a line too long), which the next audit rewrites.
enum class available_file_state { USABLE, STALE, DAMAGED };

// "vexo_avail.ini", along "ui_path"
std::string available_file_name();
// its second line, "# UI INFO " and the bare version
std::string available_file_version_line();

// the longest line the file may hold, its end not counted
constexpr std::size_t AVAILABLE_FILE_LINE_MAX = 254;

// Reads the system names of an open available-systems file; the names are
// left as they were read, unchecked against the driver list.
available_file_state read_available_names(emu_file &file, std::unordered_set<std::string> &names);

// Marks the driver-list index of each system a "rompath" entry names (an
// archive or folder named up to its first '.', any case).
void mark_rompath_systems(const char *searchpath, std::vector<bool> &included);

} // namespace ui

#endif // VEXO_FRONTEND_UI_SYSLIST_H
