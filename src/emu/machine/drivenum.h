// The systems compiled into the program, sorted by short name, and a
// filtered walk over them that builds their configurations on demand.
#ifndef VEXO_EMU_DRIVENUM_H
#define VEXO_EMU_DRIVENUM_H

#include "device/gamedrv.h"

#include "lrucache.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class emu_options;
class machine_config;

class driver_list
{
public:
	static std::size_t total() noexcept { return s_driver_count; }
	static const game_driver &driver(std::size_t index) noexcept { return *s_drivers_sorted[index]; }

	// the index of the system of that short name, case-insensitively; -1
	// when there is none, also for a null name
	static int find(const char *name) noexcept;
	static int find(const game_driver &driver) noexcept { return find(driver.name); }

	// Names beginning with "_" are hidden: only a wildcard beginning with
	// "_" matches them, and a null wildcard matches every other name.
	static bool matches(const char *wildstring, const char *name) noexcept;

	// Generated for each program from its driver sources at build time, in
	// the order of the lowered names.
	static const std::size_t s_driver_count;
	static const game_driver *const s_drivers_sorted[];

protected:
	// only the enumerator is an object
	driver_list() = default;
};


class driver_enumerator : public driver_list
{
public:
	static constexpr std::size_t CONFIG_CACHE_COUNT = 100;

	explicit driver_enumerator(emu_options &options);
	driver_enumerator(emu_options &options, const char *wildstring);
	driver_enumerator(emu_options &options, const game_driver &driver);
	driver_enumerator(const driver_enumerator &) = delete;
	driver_enumerator &operator=(const driver_enumerator &) = delete;
	~driver_enumerator();

	using driver_list::driver;

	int count() const noexcept { return m_filtered_count; }
	int current() const noexcept { return m_current; }
	emu_options &options() const noexcept { return m_options; }
	const game_driver &driver() const noexcept { return driver_list::driver(std::size_t(m_current)); }

	// The configuration of a system, built on first use and kept for the
	// most recently used systems; a caller's copy outlives its eviction.
	// When building throws, the system is built again on its next use.
	const std::shared_ptr<machine_config> &config() const { return config(m_current, m_options); }
	const std::shared_ptr<machine_config> &config(int index, emu_options &options) const;

	bool included(int index) const noexcept { return m_included[std::size_t(index)]; }
	bool excluded(int index) const noexcept { return !m_included[std::size_t(index)]; }
	void include(int index) noexcept;
	void exclude(int index) noexcept;
	void include_all() noexcept;
	void exclude_all() noexcept;

	// back to before the first system
	void reset() noexcept { m_current = -1; }
	bool next();
	bool next_excluded();

	// Include only the systems matching, or only the one record; the current
	// position and the cache stay. Returns the number included.
	int filter(const char *wildstring = nullptr) noexcept;
	int filter(const game_driver &driver) noexcept;

	// Fills results[0 .. count-1] with the indices of the included systems
	// nearest to the text, best first, then -1. An empty text picks at random.
	void find_approximate_matches(const std::string &text, std::size_t count, int *results) const;

private:
	void release_current() const;

	int m_current;
	int m_filtered_count;
	emu_options &m_options;
	std::vector<bool> m_included;
	mutable util::lru_cache_map<int, std::shared_ptr<machine_config> > m_config;
};

#endif // VEXO_EMU_DRIVENUM_H
