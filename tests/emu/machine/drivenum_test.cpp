// The list of systems the build generates, and walks over it: lookups,
// wildcards, filters, the cache of configurations and the nearest names.
#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "test_command.h"

#include "machine/drivenum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Driver class behind each system below. Its configure() adds no devices, so building a
// configuration costs little and the systems differ just in their records.
class list_state : public driver_device
{
public:
	list_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	// Static, because a test asks for a configuration by index and holds no list_state to set the
	// flag on. The systems built on this class share it, so a test that sets it must clear it
	// before going on.
	static inline bool s_fail = false;

	void configure(machine_config &)
	{
		// Read at the time of the build and not tied to one system: a list_state system configured
		// while the flag is set fails with this text, whatever its name.
		if (s_fail)
			throw emu_fatalerror("cfgfail configuration failed\n");
	}
};

} // anonymous namespace

// Stands for what follows the short name in a record, in the order the zorblax line spells out.
// The fixtures share their year, maker and description, so the short name alone tells them apart.
#define LIST_FIXTURE 0, "2001", "Fixture Works", list_state, configure, nullptr, empty_init, nullptr, machine_flags::NONE, "List Fixture", __FILE__

// names that sort around the hidden ones, and three for the nearest-name search
SYSTEM_DRIVER(2fixture, LIST_FIXTURE)
SYSTEM_DRIVER(Zfixture, LIST_FIXTURE)
SYSTEM_DRIVER(_hidden, LIST_FIXTURE)
SYSTEM_DRIVER(cfgfail, LIST_FIXTURE)
SYSTEM_DRIVER(zorblax, 0, "2001", "Acme", list_state, configure, nullptr, empty_init, nullptr, machine_flags::NONE, "Zorblax Deluxe", __FILE__)
SYSTEM_DRIVER(quibble, 0, "2001", "Acme", list_state, configure, nullptr, empty_init, nullptr, machine_flags::NONE, "Quibble Quest", __FILE__)
SYSTEM_DRIVER(fennwick, 0, "2001", "Hollow Oak", list_state, configure, nullptr, empty_init, nullptr, machine_flags::NONE, "Fennwick", __FILE__)

// enough systems to fill the cache of configurations
SYSTEM_DRIVER(cache000, LIST_FIXTURE) SYSTEM_DRIVER(cache001, LIST_FIXTURE) SYSTEM_DRIVER(cache002, LIST_FIXTURE) SYSTEM_DRIVER(cache003, LIST_FIXTURE)
SYSTEM_DRIVER(cache004, LIST_FIXTURE) SYSTEM_DRIVER(cache005, LIST_FIXTURE) SYSTEM_DRIVER(cache006, LIST_FIXTURE) SYSTEM_DRIVER(cache007, LIST_FIXTURE)
SYSTEM_DRIVER(cache008, LIST_FIXTURE) SYSTEM_DRIVER(cache009, LIST_FIXTURE) SYSTEM_DRIVER(cache010, LIST_FIXTURE) SYSTEM_DRIVER(cache011, LIST_FIXTURE)
SYSTEM_DRIVER(cache012, LIST_FIXTURE) SYSTEM_DRIVER(cache013, LIST_FIXTURE) SYSTEM_DRIVER(cache014, LIST_FIXTURE) SYSTEM_DRIVER(cache015, LIST_FIXTURE)
SYSTEM_DRIVER(cache016, LIST_FIXTURE) SYSTEM_DRIVER(cache017, LIST_FIXTURE) SYSTEM_DRIVER(cache018, LIST_FIXTURE) SYSTEM_DRIVER(cache019, LIST_FIXTURE)
SYSTEM_DRIVER(cache020, LIST_FIXTURE) SYSTEM_DRIVER(cache021, LIST_FIXTURE) SYSTEM_DRIVER(cache022, LIST_FIXTURE) SYSTEM_DRIVER(cache023, LIST_FIXTURE)
SYSTEM_DRIVER(cache024, LIST_FIXTURE) SYSTEM_DRIVER(cache025, LIST_FIXTURE) SYSTEM_DRIVER(cache026, LIST_FIXTURE) SYSTEM_DRIVER(cache027, LIST_FIXTURE)
SYSTEM_DRIVER(cache028, LIST_FIXTURE) SYSTEM_DRIVER(cache029, LIST_FIXTURE) SYSTEM_DRIVER(cache030, LIST_FIXTURE) SYSTEM_DRIVER(cache031, LIST_FIXTURE)
SYSTEM_DRIVER(cache032, LIST_FIXTURE) SYSTEM_DRIVER(cache033, LIST_FIXTURE) SYSTEM_DRIVER(cache034, LIST_FIXTURE) SYSTEM_DRIVER(cache035, LIST_FIXTURE)
SYSTEM_DRIVER(cache036, LIST_FIXTURE) SYSTEM_DRIVER(cache037, LIST_FIXTURE) SYSTEM_DRIVER(cache038, LIST_FIXTURE) SYSTEM_DRIVER(cache039, LIST_FIXTURE)
SYSTEM_DRIVER(cache040, LIST_FIXTURE) SYSTEM_DRIVER(cache041, LIST_FIXTURE) SYSTEM_DRIVER(cache042, LIST_FIXTURE) SYSTEM_DRIVER(cache043, LIST_FIXTURE)
SYSTEM_DRIVER(cache044, LIST_FIXTURE) SYSTEM_DRIVER(cache045, LIST_FIXTURE) SYSTEM_DRIVER(cache046, LIST_FIXTURE) SYSTEM_DRIVER(cache047, LIST_FIXTURE)
SYSTEM_DRIVER(cache048, LIST_FIXTURE) SYSTEM_DRIVER(cache049, LIST_FIXTURE) SYSTEM_DRIVER(cache050, LIST_FIXTURE) SYSTEM_DRIVER(cache051, LIST_FIXTURE)
SYSTEM_DRIVER(cache052, LIST_FIXTURE) SYSTEM_DRIVER(cache053, LIST_FIXTURE) SYSTEM_DRIVER(cache054, LIST_FIXTURE) SYSTEM_DRIVER(cache055, LIST_FIXTURE)
SYSTEM_DRIVER(cache056, LIST_FIXTURE) SYSTEM_DRIVER(cache057, LIST_FIXTURE) SYSTEM_DRIVER(cache058, LIST_FIXTURE) SYSTEM_DRIVER(cache059, LIST_FIXTURE)
SYSTEM_DRIVER(cache060, LIST_FIXTURE) SYSTEM_DRIVER(cache061, LIST_FIXTURE) SYSTEM_DRIVER(cache062, LIST_FIXTURE) SYSTEM_DRIVER(cache063, LIST_FIXTURE)
SYSTEM_DRIVER(cache064, LIST_FIXTURE) SYSTEM_DRIVER(cache065, LIST_FIXTURE) SYSTEM_DRIVER(cache066, LIST_FIXTURE) SYSTEM_DRIVER(cache067, LIST_FIXTURE)
SYSTEM_DRIVER(cache068, LIST_FIXTURE) SYSTEM_DRIVER(cache069, LIST_FIXTURE) SYSTEM_DRIVER(cache070, LIST_FIXTURE) SYSTEM_DRIVER(cache071, LIST_FIXTURE)
SYSTEM_DRIVER(cache072, LIST_FIXTURE) SYSTEM_DRIVER(cache073, LIST_FIXTURE) SYSTEM_DRIVER(cache074, LIST_FIXTURE) SYSTEM_DRIVER(cache075, LIST_FIXTURE)
SYSTEM_DRIVER(cache076, LIST_FIXTURE) SYSTEM_DRIVER(cache077, LIST_FIXTURE) SYSTEM_DRIVER(cache078, LIST_FIXTURE) SYSTEM_DRIVER(cache079, LIST_FIXTURE)
SYSTEM_DRIVER(cache080, LIST_FIXTURE) SYSTEM_DRIVER(cache081, LIST_FIXTURE) SYSTEM_DRIVER(cache082, LIST_FIXTURE) SYSTEM_DRIVER(cache083, LIST_FIXTURE)
SYSTEM_DRIVER(cache084, LIST_FIXTURE) SYSTEM_DRIVER(cache085, LIST_FIXTURE) SYSTEM_DRIVER(cache086, LIST_FIXTURE) SYSTEM_DRIVER(cache087, LIST_FIXTURE)
SYSTEM_DRIVER(cache088, LIST_FIXTURE) SYSTEM_DRIVER(cache089, LIST_FIXTURE) SYSTEM_DRIVER(cache090, LIST_FIXTURE) SYSTEM_DRIVER(cache091, LIST_FIXTURE)
SYSTEM_DRIVER(cache092, LIST_FIXTURE) SYSTEM_DRIVER(cache093, LIST_FIXTURE) SYSTEM_DRIVER(cache094, LIST_FIXTURE) SYSTEM_DRIVER(cache095, LIST_FIXTURE)
SYSTEM_DRIVER(cache096, LIST_FIXTURE) SYSTEM_DRIVER(cache097, LIST_FIXTURE) SYSTEM_DRIVER(cache098, LIST_FIXTURE) SYSTEM_DRIVER(cache099, LIST_FIXTURE)
SYSTEM_DRIVER(cache100, LIST_FIXTURE) SYSTEM_DRIVER(cache101, LIST_FIXTURE)

namespace {

using vexo_test::fatal_text;

// Keeps the order of the list and does no sorting, since that order is what the caller checks.
std::vector<std::string> names_in_list()
{
	std::vector<std::string> result;
	for (std::size_t i = 0; i < driver_list::total(); ++i)
		result.emplace_back(driver_list::driver(i).name);
	return result;
}

// Uses EXPECT_GE because the fatal ASSERT macros cannot stand in a function that returns a value.
// An unknown name is recorded as a failure of the running test, and the caller still goes on with
// -1.
int index_of(const char *name)
{
	int const index = driver_list::find(name);
	EXPECT_GE(index, 0) << name;
	return index;
}

// Gives the names to Python in list order and expects them back unchanged. Python's sort is
// stable, so names equal apart from case keep the order they came in. Folding to lower case
// matters for the underscore: '_' is 0x5f, above '9' (0x39) and below 'a' (0x61), but it would
// land after the letters if they were folded to upper case, where 'Z' is 0x5a.
TEST(DriverList, OrderIsPythonsCaseInsensitiveSort)
{
	std::vector<std::string> const names = names_in_list();
	// The script is in single quotes for the shell, so the backslash and the n reach Python as
	// they are, and Python makes them the line break between names.
	std::string command = "python3 -c 'import sys; print(\"\\n\".join(sorted(sys.argv[1:], key=str.lower)))'";
	for (const std::string &name : names)
		command += ' ' + vexo_test::quote(name);
	vexo_test::command_result const sorted = vexo_test::run(command);
	// Needs python3 where the command runs. Without a good run there is no sorted output to
	// compare, so the test stops here.
	ASSERT_TRUE(sorted.ok()) << command;

	// Python's print() ends its output with a line break, so the last name gets one here too.
	std::ostringstream ours;
	for (const std::string &name : names)
		ours << name << '\n';
	EXPECT_EQ(sorted.output, ours.str());

	// the hidden names sit between the digits and the letters
	int const empty = index_of("___empty");
	EXPECT_LT(index_of("2fixture"), empty);
	EXPECT_LT(empty, index_of("cache000"));
	EXPECT_LT(index_of("_hidden"), index_of("cache000"));
	// case does not count: a capital sorts among its lower-case fellows
	EXPECT_LT(index_of("testsys"), index_of("Zfixture"));
	// By plain byte values 'Z' (0x5a) would come before 't' (0x74). With case folded, "zfixture"
	// follows "testsys", and then 'f' against 'o' puts it before "zorblax".
	EXPECT_LT(index_of("Zfixture"), index_of("zorblax"));
}

TEST(DriverList, FindIgnoresCaseAndMatchesHidesUnderscoreNames)
{
	int const testsys = index_of("testsys");
	EXPECT_STREQ("testsys", driver_list::driver(std::size_t(testsys)).name);
	EXPECT_EQ(testsys, driver_list::find("TESTSYS"));
	// Looking up by record must land on the same index as looking up by name.
	EXPECT_EQ(testsys, driver_list::find(driver_testsys));
	EXPECT_EQ(index_of("Zfixture"), driver_list::find("zFIXTURE"));
	// The first and last records are where a search with a bound off by one would miss.
	EXPECT_EQ(0, driver_list::find(driver_list::driver(0).name));
	EXPECT_EQ(int(driver_list::total()) - 1, driver_list::find(driver_list::driver(driver_list::total() - 1).name));
	// The cast gives the list a single element type, which nullptr beside string literals would
	// not have. "testsy" and "testsyss" are one letter short of and one letter past a real name,
	// so a match on a prefix in either direction would show.
	for (const char *missing : { static_cast<const char *>(nullptr), "", "testsy", "testsyss", "zzzzzzzz", "0" })
		EXPECT_EQ(-1, driver_list::find(missing)) << (missing ? missing : "(null)");

	struct row { const char *wildcard; const char *name; bool match; };
	for (row const &r : std::vector<row>{
			{ nullptr, "___empty", false }, { "_*", "___empty", true }, { "*", "___empty", false },
			{ "___empty", "___empty", true }, { nullptr, "testsys", true }, { "test*", "testsys", true },
			{ "TEST???", "testsys", true }, { "tes", "testsys", false }, { "_*", "testsys", false } })
		EXPECT_EQ(r.match, driver_list::matches(r.wildcard, r.name)) << (r.wildcard ? r.wildcard : "(null)") << " " << r.name;
}

TEST(DriverEnumerator, FiltersAndWalks)
{
	emu_options options;
	int const total = int(driver_list::total());
	int const empty = index_of("___empty");
	int const hidden = index_of("_hidden");

	driver_enumerator all(options);
	// With no pattern given, "___empty" alone is left out. "_hidden" is in, although its name also
	// starts with an underscore.
	EXPECT_EQ(total - 1, all.count());
	EXPECT_TRUE(all.excluded(empty));
	EXPECT_TRUE(all.included(hidden));
	// The position runs from -1, before the first next(), to total once next() has returned false.
	EXPECT_EQ(-1, all.current());
	int walked = 0;
	while (all.next())
	{
		EXPECT_NE(empty, all.current());
		++walked;
	}
	EXPECT_EQ(total - 1, walked);
	EXPECT_EQ(total, all.current());
	all.reset();
	// next_excluded() walks the complement of the selection from the same position, so reset() has
	// to come first; the walk above left the position at the end.
	ASSERT_TRUE(all.next_excluded());
	EXPECT_EQ(empty, all.current());
	EXPECT_FALSE(all.next_excluded());

	// The "*" pattern drops "_hidden" too, hence one fewer than without a pattern. The number
	// holds as long as the list has no third name with a leading underscore.
	EXPECT_EQ(total - 2, all.filter("*"));
	EXPECT_TRUE(all.excluded(empty));
	EXPECT_TRUE(all.excluded(hidden));
	// Each filter() call starts over and does not narrow the last selection: "*" had just excluded
	// this system.
	EXPECT_EQ(1, all.filter("___empty"));
	EXPECT_TRUE(all.included(empty));
	// cache000 to cache101 make 102. Another system whose name begins with "cache" would change
	// the number.
	EXPECT_EQ(102, all.filter("cache*"));

	// a record counts by identity, not by name
	driver_enumerator one(options, driver_testsys);
	EXPECT_EQ(1, one.count());
	ASSERT_TRUE(one.next());
	EXPECT_EQ(&driver_testsys, &one.driver());
	// Same name and contents at another address, so the filter finds no record that it is.
	game_driver const copy(driver_testsys);
	EXPECT_EQ(0, one.filter(copy));

	driver_enumerator none(options, "nothing*");
	EXPECT_EQ(0, none.count());
	EXPECT_FALSE(none.next());
	// Even an empty walk ends at total and not at -1.
	EXPECT_EQ(total, none.current());
	none.include(empty);
	// Including a system twice counts it once, so a single exclude() brings the count back to 0.
	none.include(empty);
	EXPECT_EQ(1, none.count());
	none.exclude(empty);
	EXPECT_EQ(0, none.count());
}

TEST(DriverEnumerator, CacheKeepsTheHundredMostRecentlyUsed)
{
	emu_options options;
	driver_enumerator list(options);
	std::vector<int> indices;
	for (int i = 0; i <= 101; ++i)
		indices.push_back(index_of(util::string_format("cache%03d", i).c_str()));

	// Weak pointers watch the configurations without keeping them alive. Once each statement below
	// ends, the cache holds the remaining reference, and expired() then tells whether it has let
	// go.
	std::vector<std::weak_ptr<machine_config> > built;
	for (int i = 0; i < 100; ++i)
		built.emplace_back(list.config(indices[i], options));
	for (const auto &config : built)
		EXPECT_FALSE(config.expired());

	// a use moves a configuration to the recent end without building it again
	EXPECT_EQ(built[0].lock(), list.config(indices[0], options));
	// From oldest to newest the cache now holds 1, 2, up to 99, then 0. A further configuration
	// pushes out the oldest, which is 1; without the use of 0 just above it would have been 0.
	list.config(indices[100], options);
	EXPECT_TRUE(built[1].expired());
	EXPECT_FALSE(built[0].expired());
	EXPECT_FALSE(built[2].expired());

	// a holder's copy outlives its eviction; the next use builds anew
	std::shared_ptr<machine_config> const held = built[2].lock();
	// With 1 gone, 2 is the oldest and goes next. The use count of 1 shows that the cache dropped
	// its share.
	list.config(indices[101], options);
	EXPECT_EQ(1, held.use_count());
	// The old configuration is still alive through held, so a new one cannot have the same address
	// and the comparison is sound.
	EXPECT_NE(held, list.config(indices[2], options));
	EXPECT_EQ(&driver_list::driver(std::size_t(indices[2])), &held->gamedrv());
}

TEST(DriverEnumerator, AFailedBuildIsRetried)
{
	emu_options options;
	driver_enumerator list(options);
	int const index = index_of("cfgfail");
	// The flag must be set before the first request for this index, since a configuration already
	// in the cache would be handed out without running configure().
	list_state::s_fail = true;
	EXPECT_EQ("cfgfail configuration failed\n", fatal_text([&] { list.config(index, options); }));
	list_state::s_fail = false;
	// The failed attempt must have left nothing behind in the cache. A null result stops the test,
	// because the next line follows the pointer.
	ASSERT_NE(nullptr, list.config(index, options));
	EXPECT_EQ(&driver_list::driver(std::size_t(index)), &list.config(index, options)->gamedrv());
}

TEST(DriverEnumerator, ApproximateMatches)
{
	emu_options options;
	// The pattern matches no system, so the selection starts empty and later holds exactly the
	// three systems included by hand.
	driver_enumerator list(options, "nothing*");
	int const zorblax = index_of("zorblax");
	int const quibble = index_of("quibble");
	int const fennwick = index_of("fennwick");
	int results[5];

	// nothing to choose from
	list.find_approximate_matches("", 5, results);
	// A slot with no system to put in it is set to -1, so a caller can tell where the results end.
	EXPECT_EQ(std::vector<int>(5, -1), std::vector<int>(results, results + 5));

	list.include(zorblax);
	list.include(quibble);
	list.include(fennwick);
	struct row { const char *text; int first; };
	for (row const &r : std::vector<row>{
			{ "quibble", quibble },                  // the short name
			{ "zorblax deluxe", zorblax },           // the description
			{ "hollow oak fennwick", fennwick } })   // the maker and the description
	{
		SCOPED_TRACE(r.text);
		list.find_approximate_matches(r.text, 5, results);
		EXPECT_EQ(r.first, results[0]);
		// Only the best match has a fixed place. The other two may come in either order, so the
		// first three are compared as a set.
		EXPECT_EQ(std::set<int>({ zorblax, quibble, fennwick }), std::set<int>(results, results + 3));
		EXPECT_EQ(-1, results[3]);
		EXPECT_EQ(-1, results[4]);
	}

	// nothing in common: ties go to the earlier name
	list.find_approximate_matches("@@@@", 5, results);
	// Sorted by index because that is the order of the list. The two -1 entries fill the slots
	// beyond the three systems.
	std::vector<int> ascending{ zorblax, quibble, fennwick };
	std::sort(ascending.begin(), ascending.end());
	ascending.insert(ascending.end(), { -1, -1 });
	EXPECT_EQ(ascending, std::vector<int>(results, results + 5));

	// fewer slots than systems keep only the best
	list.find_approximate_matches("quibble", 1, results);
	// Just the first slot is checked, as the call was told of one and the others still hold the
	// earlier results.
	EXPECT_EQ(quibble, results[0]);

	// an empty text draws at random from the included, repeating them
	list.find_approximate_matches("", 5, results);
	// Three systems for five slots: the first three are a shuffle without repeats, and the draw
	// then goes round again in the same order, for example q, z, f, q, z.
	EXPECT_EQ(std::set<int>({ zorblax, quibble, fennwick }), std::set<int>(results, results + 3));
	EXPECT_EQ(results[0], results[3]);
	EXPECT_EQ(results[1], results[4]);
}

} // anonymous namespace
