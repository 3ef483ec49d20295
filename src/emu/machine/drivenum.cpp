// Finding systems by name and walking a filtered list of them.
#include "drivenum.h"

#include "device/mconfig.h"
#include "emuopts.h"
#include "media/softlist_dev.h"

#include "corestr.h"
#include "osdcore.h"
#include "unicode.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>


//**************************************************************************
//  DRIVER LIST
//**************************************************************************

int driver_list::find(const char *name) noexcept
{
	if (!name)
		return -1;

	const game_driver *const *const first = s_drivers_sorted;
	const game_driver *const *const last = s_drivers_sorted + s_driver_count;
	// The binary search needs s_drivers_sorted to be in core_stricmp order. The position found is
	// the index that the enumerator's flags and configurations use as well.
	const game_driver *const *const found = std::lower_bound(first, last, name,
			[] (const game_driver *driver, const char *key) { return core_stricmp(driver->name, key) < 0; });
	// lower_bound gives the first name not below the key, which need not be equal: looking for
	// "beta" among "alpha" and "delta" stops at "delta", and this test turns that into -1.
	if ((found == last) || core_stricmp((*found)->name, name))
		return -1;
	return int(found - first);
}

bool driver_list::matches(const char *wildstring, const char *name) noexcept
{
	if (!name)
		return false;

	// hidden names answer only to a wildcard that asks for them
	if (name[0] == '_')
		return wildstring && (wildstring[0] == '_') && !core_strwildcmp(wildstring, name);
	// A null wildcard takes every name that is not hidden. core_strwildcmp returns 0 for a match,
	// hence the negation.
	return !wildstring || !core_strwildcmp(wildstring, name);
}


//**************************************************************************
//  ENUMERATOR
//**************************************************************************

driver_enumerator::driver_enumerator(emu_options &options)
	: m_current(-1)
	, m_filtered_count(0)
	, m_options(options)
	, m_included(s_driver_count, false)
	, m_config(CONFIG_CACHE_COUNT)
{
	include_all();
}

driver_enumerator::driver_enumerator(emu_options &options, const char *wildstring)
	: driver_enumerator(options)
{
	filter(wildstring);
}

driver_enumerator::driver_enumerator(emu_options &options, const game_driver &driver)
	: driver_enumerator(options)
{
	filter(driver);
}

driver_enumerator::~driver_enumerator() = default;

void driver_enumerator::include(int index) noexcept
{
	// Including an index twice must not count it twice: m_filtered_count has to equal the number
	// of set flags, which the random picks below depend on. The index itself is not checked for
	// range.
	if (m_included[std::size_t(index)])
		return;
	m_included[std::size_t(index)] = true;
	++m_filtered_count;
}

void driver_enumerator::exclude(int index) noexcept
{
	if (!m_included[std::size_t(index)])
		return;
	m_included[std::size_t(index)] = false;
	--m_filtered_count;
}

// the empty system is never among all systems
void driver_enumerator::include_all() noexcept
{
	std::fill(m_included.begin(), m_included.end(), true);
	// The count starts at the full list, and exclude then takes one off if the empty system is
	// present.
	m_filtered_count = int(s_driver_count);
	int const empty = find("___empty");
	if (empty >= 0)
		exclude(empty);
}

void driver_enumerator::exclude_all() noexcept
{
	std::fill(m_included.begin(), m_included.end(), false);
	m_filtered_count = 0;
}

int driver_enumerator::filter(const char *wildstring) noexcept
{
	// A filter replaces the earlier selection rather than narrowing it. It leaves m_current alone,
	// so a walk under way goes on from where it stood.
	exclude_all();
	for (std::size_t index = 0; index < s_driver_count; ++index)
	{
		if (matches(wildstring, s_drivers_sorted[index]->name))
			include(int(index));
	}
	return m_filtered_count;
}

int driver_enumerator::filter(const game_driver &driver) noexcept
{
	exclude_all();
	for (std::size_t index = 0; index < s_driver_count; ++index)
	{
		// Compares addresses, so a copy of a driver record selects nothing, even with the same
		// name.
		if (s_drivers_sorted[index] == &driver)
			include(int(index));
	}
	return m_filtered_count;
}

bool driver_enumerator::next()
{
	// Must come before the index moves, as release_current works on the system at m_current.
	release_current();
	for (++m_current; m_current < int(s_driver_count); ++m_current)
	{
		if (m_included[std::size_t(m_current)])
			return true;
	}
	// Parks the index just past the end, so repeated calls keep returning false and the index does
	// not creep upward.
	m_current = int(s_driver_count);
	return false;
}

// Shares m_current with next, so mixing the two continues one walk instead of running two.
bool driver_enumerator::next_excluded()
{
	release_current();
	for (++m_current; m_current < int(s_driver_count); ++m_current)
	{
		if (!m_included[std::size_t(m_current)])
			return true;
	}
	m_current = int(s_driver_count);
	return false;
}

const std::shared_ptr<machine_config> &driver_enumerator::config(int index, emu_options &options) const
{
	if ((index < 0) || (std::size_t(index) >= s_driver_count))
		throw std::out_of_range("driver_enumerator: no system has that index");

	// a build that threw leaves the entry empty for the next use to retry
	std::shared_ptr<machine_config> &entry = m_config[index];
	// The options count only when the entry is built; a later call with different options gets the
	// configuration already held. The reference is to the cache's own entry, so a caller that
	// needs the configuration for longer should copy the pointer.
	if (!entry)
		entry = std::make_shared<machine_config>(*s_drivers_sorted[std::size_t(index)], options);
	return entry;
}

// The software lists a configuration parsed are released when the walk moves
// on, so a walk over every system holds at most one system's records.
void driver_enumerator::release_current() const
{
	// Before the first step and after the last there is no current system.
	if ((m_current < 0) || (m_current >= int(s_driver_count)))
		return;
	std::shared_ptr<machine_config> *const config = m_config.find(m_current);
	if (!config || !*config)
		return;
	// the type record is compared rather than the class's run-time type,
	// whose name the library compares as text
	for (device_t &device : device_iterator((*config)->root_device()))
	{
		if (device.type() != SOFTWARE_LIST)
			continue;
		software_list_device &swlist = static_cast<software_list_device &>(device);
		if (swlist.parsed())
			swlist.release();
	}
}

void driver_enumerator::find_approximate_matches(const std::string &text, std::size_t count, int *results) const
{
	// Besides saving work, this keeps count - 1 below from wrapping around at zero.
	if (!count)
		return;

	if (text.empty())
	{
		// nothing to pick from: say so rather than divide by the count
		if (m_filtered_count <= 0)
		{
			std::fill_n(results, count, -1);
			return;
		}

		std::srand(unsigned(osd_ticks()));
		std::vector<int> picks;
		picks.reserve(std::size_t(m_filtered_count));
		for (std::size_t index = 0; index < s_driver_count; ++index)
		{
			if (m_included[index])
				picks.push_back(int(index));
		}
		// Shuffles by random swaps. The remainders need a non-empty list, which the check on
		// m_filtered_count has ensured.
		for (std::size_t swap = 0; swap < 4 * s_driver_count; ++swap)
		{
			std::size_t const first = std::size_t(std::rand()) % picks.size();
			std::size_t const second = std::size_t(std::rand()) % picks.size();
			std::swap(picks[first], picks[second]);
		}
		// Wraps around when fewer systems are included than asked for: three picks for five slots
		// give picks 0, 1, 2, 0, 1.
		for (std::size_t slot = 0; slot < count; ++slot)
			results[slot] = picks[slot % picks.size()];
		return;
	}

	auto const normalised = [] (const std::string &source)
	{
		return ustr_from_utf8(normalize_unicode(source, unicode_normalization_form::D, true));
	};
	std::u32string const wanted = normalised(text);

	// the best so far, by penalty and then by index
	std::vector<std::pair<double, int> > best;
	best.reserve(count);
	for (std::size_t index = 0; index < s_driver_count; ++index)
	{
		if (!m_included[index])
			continue;
		const game_driver &driver = *s_drivers_sorted[index];

		// the short name byte for byte, then the description, then maker and description
		std::u32string shortname;
		// Going through unsigned char keeps a byte above 127 from turning negative and then into a
		// huge character value.
		for (unsigned char const c : std::string_view(driver.name))
			shortname.push_back(char32_t(c));
		double penalty = util::edit_distance(wanted, shortname);
		// Zero means an exact match and cannot be bettered, so the two longer comparisons are
		// skipped.
		if (penalty != 0.0)
			penalty = std::min(penalty, util::edit_distance(wanted, normalised(driver.type.fullname())));
		if (penalty != 0.0)
			penalty = std::min(penalty, util::edit_distance(wanted, normalised(std::string(driver.manufacturer ? driver.manufacturer : "") + ' ' + driver.type.fullname())));

		std::pair<double, int> const candidate(penalty, int(index));
		// Pairs compare by penalty and then by index, so of two equal penalties the earlier system
		// in the list ranks first.
		auto const place = std::upper_bound(best.begin(), best.end(), candidate);
		if (place == best.end())
		{
			if (best.size() < count)
				best.push_back(candidate);
			continue;
		}
		// Kept as a number because the resize may remove the very element the iterator points to.
		// With count 3, penalties 1, 4, 6 and a candidate of 2, the position is 1, the 6 is
		// dropped, and the result is 1, 2, 4.
		auto const position = place - best.begin();
		if (best.size() >= count)
			best.resize(count - 1);
		best.insert(best.begin() + position, candidate);
	}

	std::size_t slot = 0;
	for (; slot < best.size(); ++slot)
		results[slot] = best[slot].second;
	// Slots without a match get -1, so the caller can read all of them.
	for (; slot < count; ++slot)
		results[slot] = -1;
}
