/*
 * Tests the option store without any INI file. One static table fills test_options, and a test
 * that needs a store builds its own, so no state passes from one to the next. Together they follow
 * a value from its table row through name lookup, priority, checks and the changed handler, and
 * then through reverting, copying between stores and collecting problems into one exception.
 * picky_entry stands in for entries that bring their own check and have neither default nor range.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using option_type = core_options::option_type;
using condition_type = core_options::condition_type;

// The INVALID row ends the table, so after_end must never become an option. "broken(1-2" has no
// closing parenthesis and keeps its whole text as the name, without a range. The blanks and the
// tab in the range of joystick_deadzone are dropped, which leaves 0.00 and 1.
const options_entry s_test_entries[] =
{
	{ nullptr,                                           nullptr, option_type::HEADER,  "CORE SEARCH PATH OPTIONS" },
	{ "readconfig;rc",                                   "1",     option_type::BOOLEAN, "enable loading of configuration files" },
	{ "rompath;rp;biospath;bp",                          "roms",  option_type::STRING,  "path to ROM sets" },
	{ nullptr,                                           nullptr, option_type::HEADER,  "CORE PERFORMANCE OPTIONS" },
	{ "speed(0.01-100)",                                 "1.0",   option_type::FLOAT,   "emulation speed factor" },
	{ "joystick_deadzone;joy_deadzone;jdz( 0.00 -\t1 )", "0.3",   option_type::FLOAT,   "joystick dead zone" },
	{ "frameskip;fs(0-10)",                              "0",     option_type::INTEGER, "frames to skip" },
	{ "broken(1-2",                                      nullptr, option_type::INTEGER, nullptr },
	{ "listxml;lx",                                      nullptr, option_type::COMMAND, "list systems as XML" },
	{ "title",                                           nullptr, option_type::STRING,  nullptr },
	{ nullptr,                                           nullptr, option_type::INVALID, nullptr },
	{ "after_end",                                       "x",     option_type::STRING,  nullptr }
};

class test_options : public core_options
{
public:
	test_options() { add_entries(s_test_entries); }
};

// Accepts any text but "warn" and "error", which it rejects the way the
// emulator's own entries do.
class picky_entry : public core_options::entry
{
public:
	explicit picky_entry(std::vector<std::string> &&names) : entry(std::move(names), option_type::STRING, "picky") { }

	// The pointer leads into m_value and holds only until the next value is set.
	const char *value() const override { return m_value.c_str(); }

protected:
	void internal_set_value(std::string &&newvalue) override
	{
		// Both throws come before the assignment, so a refused text leaves the old value in place.
		if (newvalue == "warn")
			throw options_warning_exception("Warning: %s refused %s\n", name(), newvalue);
		if (newvalue == "error")
			throw options_error_exception("Error: %s refused %s\n", name(), newvalue);
		m_value = std::move(newvalue);
	}

private:
	std::string m_value;
};

} // anonymous namespace


TEST(CoreOptionsTable, RowsBecomeEntriesWithNamesRangesAndDefaults)
{
	// lookup is the name searched for, which may be an alias; name is the first name of the entry
	// it must lead to.
	struct row_case
	{
		const char *lookup;
		const char *name;
		option_type type;
		const char *value;
		const char *minimum;
		const char *maximum;
	};
	const row_case cases[] =
	{
		{ "readconfig",        "readconfig",        option_type::BOOLEAN, "1",    "",     "" },
		{ "rompath",           "rompath",           option_type::STRING,  "roms", "",     "" },
		{ "speed",             "speed",             option_type::FLOAT,   "1.0",  "0.01", "100" },
		{ "jdz",               "joystick_deadzone", option_type::FLOAT,   "0.3",  "0.00", "1" },
		{ "fs",                "frameskip",         option_type::INTEGER, "0",    "0",    "10" },
		{ "broken(1-2",        "broken(1-2",        option_type::INTEGER, "",     "",     "" },
		{ "title",             "title",             option_type::STRING,  "",     "",     "" },
	};

	test_options options;
	for (const row_case &c : cases)
	{
		SCOPED_TRACE(c.lookup);
		auto const found = options.get_entry(c.lookup);
		ASSERT_TRUE(found);
		EXPECT_EQ(c.name, found->name());
		EXPECT_EQ(c.type, found->type());
		EXPECT_STREQ(c.value, found->value());
		// A null default in the table becomes empty text, both as the default and as the value.
		EXPECT_EQ(c.value, found->default_value());
		EXPECT_STREQ(c.minimum, found->minimum());
		EXPECT_STREQ(c.maximum, found->maximum());
		// Tells that this kind of entry keeps bounds, not that they are filled: rompath answers
		// true with two empty strings, while picky_entry answers false.
		EXPECT_TRUE(found->has_range());
		// 0 is the priority of a value that is still the default.
		EXPECT_EQ(0, found->priority());
	}
}

TEST(CoreOptionsTable, NamesAliasesAndNegatedBooleans)
{
	struct lookup_case
	{
		const char *name;
		const char *expected; // first name of the entry found, null for none
	};
	const lookup_case cases[] =
	{
		{ "readconfig",        "readconfig" },
		{ "rc",                "readconfig" },
		{ "noreadconfig",      "readconfig" },
		{ "norc",              "readconfig" },
		{ "rp",                "rompath" },
		{ "biospath",          "rompath" },
		{ "bp",                "rompath" },
		{ "norompath",         nullptr },   // only booleans have "no" forms
		{ "joy_deadzone",      "joystick_deadzone" },
		{ "speed(0.01-100)",   nullptr },   // the range is not part of the name
		{ "Readconfig",        nullptr },   // names are case-sensitive
		{ "lx",                "listxml" },
		{ "after_end",         nullptr },   // past the terminating row
		{ "",                  nullptr },
	};

	test_options options;
	for (const lookup_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		auto const found = options.get_entry(c.name);
		if (!c.expected)
		{
			EXPECT_FALSE(found);
			// An unknown name gives null instead of throwing; the setters by name do throw.
			EXPECT_EQ(nullptr, options.value(c.name));
			EXPECT_EQ(nullptr, options.description(c.name));
			continue;
		}
		ASSERT_TRUE(found);
		EXPECT_EQ(c.expected, found->name());
	}

	EXPECT_STREQ("roms", options.value("bp"));
	// The "no" form only finds the entry and does not turn the value round: norc reads "1", just
	// as readconfig does.
	EXPECT_STREQ("1", options.value("norc"));
	EXPECT_STREQ("path to ROM sets", options.description("rp"));
	EXPECT_EQ(nullptr, options.value(nullptr));
}

TEST(CoreOptionsTable, HeadersAndCommandsHaveNoValue)
{
	test_options options;
	// A command answers null, not empty text, so it can be told from an option that was set to
	// nothing.
	EXPECT_EQ(nullptr, options.value("listxml"));
	EXPECT_STREQ("list systems as XML", options.description("listxml"));

	EXPECT_TRUE(options.header_exists("CORE SEARCH PATH OPTIONS"));
	EXPECT_TRUE(options.header_exists("CORE PERFORMANCE OPTIONS"));
	EXPECT_FALSE(options.header_exists("core search path options"));
	EXPECT_FALSE(options.header_exists("CORE SEARCH PATH"));
	EXPECT_FALSE(options.header_exists("path to ROM sets")); // an option's description, not a title
	EXPECT_FALSE(options.header_exists(nullptr));

	options.add_header("LATE HEADER");
	EXPECT_TRUE(options.header_exists("LATE HEADER"));
}

TEST(CoreOptionsTable, NameTextsSplitWithoutTrimming)
{
	// Texts are cut at ';' and otherwise kept as they stand, so " spaced " keeps its blanks. Only
	// the parenthesised part is taken out of a name, which turns "mid(1-2)dle" into "middle".
	const options_entry rows[] =
	{
		{ " spaced ;a;;b", "v",     option_type::STRING,  nullptr },
		{ "",              "empty", option_type::STRING,  nullptr },
		{ "lo(-5-10)",     nullptr, option_type::INTEGER, nullptr },
		{ "mid(1-2)dle",   nullptr, option_type::INTEGER, nullptr },
		{ nullptr,         nullptr, option_type::INVALID, nullptr }
	};
	core_options options;
	options.add_entries(rows);

	EXPECT_STREQ("v", options.value(" spaced "));
	EXPECT_EQ(nullptr, options.value("spaced"));
	EXPECT_STREQ("v", options.value("a"));
	EXPECT_STREQ("v", options.value("b"));
	// the first row's empty alias already holds "", so the row named "" is dropped
	EXPECT_STREQ("v", options.value(""));

	// the first '-' after '(' splits the range, so a negative minimum is lost
	auto const lo = options.get_entry("lo");
	ASSERT_TRUE(lo);
	EXPECT_STREQ("", lo->minimum());
	EXPECT_STREQ("5-10", lo->maximum());

	auto const middle = options.get_entry("middle");
	ASSERT_TRUE(middle);
	EXPECT_STREQ("1", middle->minimum());
	EXPECT_STREQ("2", middle->maximum());
}

TEST(CoreOptionsTable, CollidingRowIsDroppedOrReplaces)
{
	// Shares only the alias rc with the readconfig row; one common name is enough to collide.
	const options_entry replacement[] =
	{
		{ "rc;other", "0", option_type::BOOLEAN, "replacement" },
		{ nullptr,    nullptr, option_type::INVALID, nullptr }
	};

	{
		test_options options;
		options.set_value("readconfig", "0", 151);
		// Without replacing, the new row is dropped whole: even its free name "other" is not
		// added, and the old entry keeps its value and priority.
		options.add_entries(replacement, false);
		EXPECT_STREQ("enable loading of configuration files", options.description("rc"));
		EXPECT_STREQ("0", options.value("readconfig"));
		EXPECT_EQ(151, options.get_entry("rc")->priority());
		EXPECT_FALSE(options.get_entry("other"));
	}
	{
		test_options options;
		// With replacing, the old entry goes with all its names. readconfig disappears although
		// the new row does not offer it.
		options.add_entries(replacement, true);
		for (const char *gone : { "readconfig", "noreadconfig" })
			EXPECT_FALSE(options.get_entry(gone)) << gone;
		for (const char *kept : { "rc", "norc", "other", "noother" })
			EXPECT_STREQ("replacement", options.description(kept)) << kept;
		EXPECT_STREQ("0", options.value("rc"));
	}
	{
		// a "no" form counts as a taken name
		const options_entry negated[] =
		{
			{ "norc", "x", option_type::STRING, "string" },
			{ nullptr, nullptr, option_type::INVALID, nullptr }
		};
		test_options options;
		options.add_entries(negated, false);
		// Still the boolean's value, reached through its "no" form, because the string row was
		// dropped.
		EXPECT_STREQ("1", options.value("norc"));
		options.add_entries(negated, true);
		EXPECT_STREQ("x", options.value("norc"));
		EXPECT_FALSE(options.get_entry("readconfig"));
	}
	{
		// names held by two different options: both are removed before the row goes in
		const options_entry spanning[] =
		{
			{ "rp;fs", "both", option_type::STRING, nullptr },
			{ nullptr, nullptr, option_type::INVALID, nullptr }
		};
		test_options options;
		// The row takes rp from rompath and fs from frameskip, so neither option is left, not even
		// under its first name.
		options.add_entries(spanning, true);
		EXPECT_FALSE(options.get_entry("rompath"));
		EXPECT_FALSE(options.get_entry("frameskip"));
		EXPECT_STREQ("both", options.value("rp"));
		EXPECT_STREQ("both", options.value("fs"));
	}
}

TEST(CoreOptionsIndex, FirstEntryKeepsASharedName)
{
	core_options options;
	// add_entry does not drop an entry for one taken name, as add_entries does: both go in, and
	// "shared" stays with the first.
	options.add_entry({ "alpha", "shared" }, "first", option_type::STRING, "1");
	options.add_entry({ "beta", "shared" }, "second", option_type::BOOLEAN, "0");

	EXPECT_STREQ("first", options.description("shared"));
	EXPECT_STREQ("second", options.description("beta"));
	// The first entry is a string and claimed no "no" form, so noshared was free for the boolean.
	EXPECT_STREQ("second", options.description("noshared"));

	// removing the second takes only the names indexed for it
	options.remove_entry(*options.get_entry("beta"));
	EXPECT_STREQ("first", options.description("shared"));
	EXPECT_FALSE(options.get_entry("beta"));
	EXPECT_FALSE(options.get_entry("nobeta"));
	EXPECT_FALSE(options.get_entry("noshared"));
}

TEST(CoreOptionsIndex, RemovedEntryOutlivesTheStoreWhileShared)
{
	// Held by pointer so that the store can be destroyed before the test ends, while held still
	// shares the entry.
	auto options = std::make_unique<test_options>();
	auto held = options->get_entry("rompath");
	options->remove_entry(*held);
	for (const char *name : { "rompath", "rp", "biospath", "bp" })
		EXPECT_FALSE(options->get_entry(name)) << name;

	// removing it again, or an entry the store never had, changes nothing
	options->remove_entry(*held);
	// Has the name of an entry in the store but is another object. Removal goes by identity, so
	// the real readconfig stays.
	picky_entry stranger({ "readconfig" });
	options->remove_entry(stranger);
	EXPECT_TRUE(options->get_entry("readconfig"));

	options.reset();
	// The store is gone by now; the shared pointer alone keeps the entry and its value alive.
	EXPECT_STREQ("roms", held->value());
}

TEST(CoreOptionsIndex, ConstLookup)
{
	test_options options;
	const core_options &view = options;
	auto const found = view.get_entry("rp");
	ASSERT_TRUE(found);
	EXPECT_EQ(options.get_entry("rompath").get(), found.get());
	EXPECT_FALSE(view.get_entry("missing"));
}

TEST(CoreOptionsPriority, LowerNeverOverridesEqualOrHigherWins)
{
	// taken says whether the step changes the value; expected_priority is what the entry has after
	// it, taken or not.
	struct set_step
	{
		int priority;
		const char *value;
		bool taken;
		int expected_priority;
	};
	// The steps build on each other. With 151 held, 150 is ignored and another 151 is taken; once
	// 255 is held, only 255 passes. The last step shows that empty text is a value like any other.
	const set_step steps[] =
	{
		{ 151, "cli",    true,  151 },
		{ 101, "ini",    false, 151 },
		{ 150, "below",  false, 151 },
		{ 151, "again",  true,  151 },
		{ 255, "forced", true,  255 },
		{ 0,   "zero",   false, 255 },
		{ -1,  "minus",  false, 255 },
		{ 255, "",       true,  255 },
	};

	test_options options;
	std::vector<std::string> heard;
	// Registered under the first name while the steps set through rp: both lead to one entry, so
	// the handler hears them.
	options.set_value_changed_handler("rompath", [&heard] (const char *value) { heard.emplace_back(value); });

	std::vector<std::string> expected_heard;
	std::string expected_value = "roms";
	for (const set_step &step : steps)
	{
		SCOPED_TRACE(step.value);
		options.set_value("rp", step.value, step.priority);
		if (step.taken)
		{
			expected_value = step.value;
			expected_heard.emplace_back(step.value);
		}
		EXPECT_EQ(expected_value, options.value("rompath"));
		EXPECT_EQ(step.expected_priority, options.get_entry("rompath")->priority());
	}
	// Four steps are taken, so the handler was called four times, in order, and not for an ignored
	// step.
	EXPECT_EQ(expected_heard, heard);
}

TEST(CoreOptionsPriority, ForcedSetIgnoresPriority)
{
	test_options options;
	options.set_value("title", "high", 200);
	// The third argument forces the set. The priority follows the call even downwards, from 200 to
	// 100, so a later set at 100 would be taken too.
	options.get_entry("title")->set_value("forced", 100, true);
	EXPECT_STREQ("forced", options.value("title"));
	EXPECT_EQ(100, options.get_entry("title")->priority());
}

TEST(CoreOptionsPriority, HandlerIsReplacedAndSeesNewValue)
{
	test_options options;
	std::string first, second;
	options.set_value_changed_handler("speed", [&first] (const char *value) { first = value; });
	// An option has one handler: this one takes the place of the first, which is why first stays
	// empty.
	options.set_value_changed_handler("speed", [&second, &options] (const char *value)
	{
		// the store already holds the new value and priority
		second = value;
		EXPECT_STREQ(value, options.value("speed"));
		EXPECT_EQ(120, options.get_entry("speed")->priority());
	});
	options.set_value("speed", "2.0", 120);
	EXPECT_EQ("", first);
	EXPECT_EQ("2.0", second);
}

TEST(CoreOptionsTypedSet, NumbersAreWrittenLikePrintf)
{
	// numbers of every size: entries without a range
	test_options options;
	options.add_entry(options_entry{ "count", "0", option_type::INTEGER, "count" });
	options.add_entry(options_entry{ "factor", "1.0", option_type::FLOAT, "factor" });
	// The smallest int is written as a difference, because 2147483648 does not fit an int before
	// the minus sign is applied.
	for (int value : { 0, 7, -1, 2147483647, -2147483647 - 1 })
	{
		char expected[64];
		std::snprintf(expected, sizeof(expected), "%d", value);
		options.set_value("count", value, 151);
		EXPECT_STREQ(expected, options.value("count"));
	}
	// Six decimals are kept, as with "%f": 1.0e-7f is stored as "0.000000" and -0.0f keeps its
	// sign.
	for (float value : { 2.5f, 0.0f, -0.0f, 1.0e10f, 1.0e-7f, 3.14159265f, -123456.789f })
	{
		char expected[64];
		std::snprintf(expected, sizeof(expected), "%f", double(value));
		options.set_value("factor", value, 151);
		EXPECT_STREQ(expected, options.value("factor"));
	}
	options.set_value("factor", 2.5f, 151);
	EXPECT_STREQ("2.500000", options.value("factor"));
}

TEST(CoreOptionsTypedSet, NumbersIgnoreTheGlobalLocale)
{
	// Under this locale a stream would write 1234567 as "1.234.567" and use a comma for the
	// decimal point. "\3" asks for groups of three digits.
	struct comma_numpunct : std::numpunct<char>
	{
		char do_decimal_point() const override { return ','; }
		char do_thousands_sep() const override { return '.'; }
		std::string do_grouping() const override { return "\3"; }
	};
	// The new locale owns the facet and deletes it with its last copy, so there is no delete here.
	std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));

	// numbers of every size: entries without a range
	test_options options;
	options.add_entry(options_entry{ "count", "0", option_type::INTEGER, "count" });
	options.add_entry(options_entry{ "factor", "1.0", option_type::FLOAT, "factor" });
	options.set_value("factor", 1234.5f, 151);
	options.set_value("count", 1234567, 151);
	// Results are gathered while the changed locale is in force and compared only after it is put
	// back.
	std::string const speed = options.value("factor");
	std::string const frameskip = options.value("count");
	float const speed_read = options.float_value("factor");
	int const frameskip_read = options.int_value("count");
	options.set_value("title", "2.75", 151);
	float const title_read = options.float_value("title");

	// The global locale belongs to the whole process, so it is restored before the expectations
	// and before other tests run.
	std::locale::global(previous);
	EXPECT_EQ("1234.500000", speed);
	EXPECT_EQ("1234567", frameskip);
	EXPECT_FLOAT_EQ(1234.5f, speed_read);
	EXPECT_EQ(1234567, frameskip_read);
	EXPECT_FLOAT_EQ(2.75f, title_read);
}

TEST(CoreOptionsRead, IntegerAndFloatConversions)
{
	struct read_case
	{
		const char *text;
		int as_int;
		float as_float;
	};
	// Reading takes the leading number and stops at the first character that does not fit: as an
	// integer "2.5" gives 2, "1e3" gives 1 and "0x10" gives 0. A number out of range gives 0, not
	// the nearest bound.
	const read_case cases[] =
	{
		{ "abc",          0,   0.0f },
		{ "-5",           -5,  -5.0f },
		{ "+3",           3,   3.0f },
		{ "12abc",        12,  12.0f },
		{ "0x10",         0,   0.0f },
		{ " \t 7",        7,   7.0f },
		{ "",             0,   0.0f },
		{ "1",            1,   1.0f },
		{ "2.5",          2,   2.5f },
		{ ".5",           0,   0.5f },
		{ "1e3",          1,   1000.0f },
		{ "-",            0,   0.0f },
		{ "99999999999",  0,   99999999999.0f },  // out of int range
		{ "1e999",        1,   0.0f },            // out of float range
	};

	test_options options;
	for (const read_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		// title is a text option and accepts all of these; a numeric option would refuse "abc" or
		// "12abc" when set.
		options.set_value("title", c.text, 151);
		EXPECT_EQ(c.as_int, options.int_value("title"));
		EXPECT_FLOAT_EQ(c.as_float, options.float_value("title"));
	}

	EXPECT_EQ(1, options.int_value("readconfig"));
	options.set_value("norc", "0", 151);
	EXPECT_EQ(0, options.int_value("rc"));
	// Unknown names read as 0, which a caller cannot tell from an option that holds 0.
	EXPECT_EQ(0, options.int_value("unknown"));
	EXPECT_EQ(0.0f, options.float_value("unknown"));
	EXPECT_EQ(0, options.int_value("listxml")); // a command has no value
	EXPECT_FLOAT_EQ(0.3f, options.float_value("jdz"));
}

TEST(CoreOptionsDefault, SetDefaultReplacesValueKeepsPriority)
{
	test_options options;
	int calls = 0;
	options.set_value_changed_handler("rompath", [&calls] (const char *) { ++calls; });
	options.set_value("rompath", "mine", 151);
	// The set above already called the handler once; from here on only calls made by
	// set_default_value would count.
	calls = 0;

	options.set_default_value("rp", "newroms");
	// A new default replaces the current value as well, even one set at 151, and does so without
	// telling the handler.
	EXPECT_STREQ("newroms", options.value("rompath"));
	EXPECT_EQ("newroms", options.get_entry("rompath")->default_value());
	EXPECT_EQ(151, options.get_entry("rompath")->priority());
	EXPECT_EQ(0, calls);

	// Null stands for empty text here.
	options.set_default_value("rompath", nullptr);
	EXPECT_STREQ("", options.value("rompath"));

	// the new default is what a revert goes back to
	options.set_value("rompath", "again", 151);
	// 0 to 255 covers the 151 the value was set with; the higher bound is the first argument.
	options.revert(255, 0);
	EXPECT_STREQ("", options.value("rompath"));
}

TEST(CoreOptionsRevert, RangeDecidesWhatReturnsToDefault)
{
	struct revert_case
	{
		int set_priority;
		int highest;
		int lowest;
		bool reverted;
	};
	// Both bounds belong to the range: with 102 to 110, priorities 102 and 110 would revert while
	// 101 and 111 would not.
	const revert_case cases[] =
	{
		{ 101, 110, 0,   true },
		{ 151, 110, 0,   false },
		{ 110, 110, 0,   true },
		{ 111, 110, 0,   false },
		{ 101, 110, 102, false },
		{ 102, 110, 102, true },
		{ 255, 255, 255, true },
		{ 101, 0,   110, false },  // an empty range reverts nothing
	};

	for (const revert_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.set_priority << " in " << c.lowest << ".." << c.highest);
		test_options options;
		options.set_value("rompath", "changed", c.set_priority);
		options.revert(c.highest, c.lowest);
		EXPECT_STREQ(c.reverted ? "roms" : "changed", options.value("rompath"));
		// A reverted entry also goes back to priority 0, so the next set at any priority from 0 up
		// is taken.
		EXPECT_EQ(c.reverted ? 0 : c.set_priority, options.get_entry("rompath")->priority());
	}
}

TEST(CoreOptionsRevert, HandlerHearsDefaultAtOldPriority)
{
	test_options options;
	options.set_value("speed", "3.0", 101);
	options.set_value("frameskip", "5", 151);

	std::vector<std::string> heard;
	// Starts at a priority that no set here uses, so a handler that never ran would show.
	int priority_seen = -1;
	options.set_value_changed_handler("speed", [&] (const char *value)
	{
		heard.emplace_back(value);
		priority_seen = options.get_entry("speed")->priority();
	});
	options.set_value_changed_handler("frameskip", [&heard] (const char *value) { heard.emplace_back(value); });

	options.revert(110, 0);
	EXPECT_EQ(std::vector<std::string>{ "1.0" }, heard);
	// The handler is called before the priority drops: it still sees 101, and 0 is in place only
	// once revert has returned.
	EXPECT_EQ(101, priority_seen);
	EXPECT_EQ(0, options.get_entry("speed")->priority());
	// Set at 151, above the highest priority to be reverted, so it stays, and its handler adds
	// nothing to heard.
	EXPECT_STREQ("5", options.value("frameskip"));

	// entries without a default of their own are left alone
	options.add_entry(std::make_shared<picky_entry>(std::vector<std::string>{ "picky" }));
	options.set_value("picky", "kept", 101);
	options.revert(110, 0);
	EXPECT_STREQ("kept", options.value("picky"));
	EXPECT_EQ(101, options.get_entry("picky")->priority());
}

TEST(CoreOptionsCopy, TakesValuesAndPrioritiesOfSharedNames)
{
	// The kinds differ from those in test_options on purpose: listxml has a value here but is a
	// command there, and readconfig the other way round. Either way there is nothing to copy.
	core_options source;
	source.add_entry({ "rompath" }, nullptr, option_type::STRING, "elsewhere");
	source.add_entry({ "speed" }, nullptr, option_type::FLOAT, "1.0");
	source.add_entry({ "listxml" }, nullptr, option_type::STRING, "not a command");
	source.add_entry({ "readconfig" }, nullptr, option_type::COMMAND);
	source.add_entry({ "extra" }, nullptr, option_type::STRING, "only here");
	source.set_value("speed", "0.5", 50);

	test_options dest;
	dest.set_value("rompath", "mine", 151);
	dest.set_value("title", "untouched", 151);
	std::vector<std::string> heard;
	dest.set_value_changed_handler("rompath", [&heard] (const char *value) { heard.emplace_back(value); });

	dest.copy_from(source);

	struct copy_case
	{
		const char *name;
		const char *value;
		int priority;
	};
	const copy_case cases[] =
	{
		{ "rompath",    "elsewhere", 0 },    // forced: the source's lower priority wins
		{ "speed",      "0.5",       50 },
		{ "title",      "untouched", 151 },  // the source has no such option
		{ "readconfig", "1",         0 },    // the source's entry has no value
		{ "frameskip",  "0",         0 },
	};
	for (const copy_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(c.value, dest.value(c.name));
		EXPECT_EQ(c.priority, dest.get_entry(c.name)->priority());
	}
	// The destination's own kind decides: listxml stays a command without a value although the
	// source holds text for it.
	EXPECT_EQ(nullptr, dest.value("listxml"));
	EXPECT_EQ(0, dest.get_entry("listxml")->priority());
	// Copying fills options that are already there and adds none.
	EXPECT_FALSE(dest.get_entry("extra"));
	EXPECT_EQ(std::vector<std::string>{ "elsewhere" }, heard);
}

TEST(CoreOptionsCopy, CopiesBetweenEqualStores)
{
	test_options source;
	source.set_value("rp", "a;b", 151);
	source.set_value("norc", "0", 101);
	// The integer overload; 3 lies within the range 0 to 10 of frameskip.
	source.set_value("fs", 3, 109);

	test_options dest;
	dest.copy_from(source);
	for (const char *name : { "rompath", "readconfig", "frameskip", "speed", "title" })
	{
		SCOPED_TRACE(name);
		EXPECT_STREQ(source.value(name), dest.value(name));
		EXPECT_EQ(source.get_entry(name)->priority(), dest.get_entry(name)->priority());
	}

	// Copying a store onto itself must leave its values whole.
	dest.copy_from(dest);
	EXPECT_STREQ("a;b", dest.value("rompath"));
}

TEST(CoreOptionsRejection, SetValueLetsRejectionPass)
{
	test_options options;
	options.add_entry(std::make_shared<picky_entry>(std::vector<std::string>{ "picky", "pk" }));
	EXPECT_STREQ("picky", options.description("pk"));
	int calls = 0;
	options.set_value_changed_handler("picky", [&calls] (const char *) { ++calls; });

	options.set_value("picky", "fine", 101);
	EXPECT_EQ(1, calls);
	// The alias leads to the same entry and so to the same check. The exception passes through
	// set_value unchanged.
	EXPECT_THROW(options.set_value("pk", "warn", 151), options_warning_exception);
	EXPECT_THROW(options.set_value("pk", "error", 151), options_error_exception);
	EXPECT_STREQ("fine", options.value("picky"));
	// A refused set keeps the old priority too; were it raised to 151, later sets at 101 would be
	// ignored.
	EXPECT_EQ(101, options.get_entry("picky")->priority());
	EXPECT_EQ(1, calls);

	auto const picky = options.get_entry("picky");
	// This entry has no bounds: minimum() is null, where an entry from the table gives empty text.
	EXPECT_EQ(nullptr, picky->minimum());
	EXPECT_FALSE(picky->has_range());
	// There is no default to give or to change, so both calls throw instead of making one up.
	EXPECT_THROW(picky->default_value(), std::logic_error);
	EXPECT_THROW(picky->set_default_value("x"), std::logic_error);
}

TEST(CoreOptionsRejection, ProblemsAreCollectedIntoOneException)
{
	// The values are set one after another on one entry, and condition and text are what has
	// gathered by the end.
	struct collect_case
	{
		std::vector<const char *> values;
		condition_type condition;
		const char *text;
	};
	// The condition keeps the worst kind seen: a warning after an error leaves it at ERROR. The
	// messages stay in the order in which they came up.
	const collect_case cases[] =
	{
		{ { "ok", "fine" },            condition_type::NONE,    "" },
		{ { "warn", "ok" },            condition_type::WARNING, "Warning: picky refused warn\n" },
		{ { "error", "warn" },         condition_type::ERROR,   "Error: picky refused error\nWarning: picky refused warn\n" },
		{ { "warn", "error", "warn" }, condition_type::ERROR,   "Warning: picky refused warn\nError: picky refused error\nWarning: picky refused warn\n" },
	};

	for (const collect_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		picky_entry entry({ "picky" });
		std::ostringstream problems;
		condition_type condition = condition_type::NONE;
		for (const char *value : c.values)
			core_options::do_set_value(entry, value, 101, problems, condition);

		EXPECT_EQ(c.condition, condition);
		EXPECT_EQ(c.text, problems.str());
		try
		{
			core_options::throw_options_exception_if_appropriate(condition, problems);
			// Reached only when nothing was thrown, which is right for NONE alone.
			EXPECT_EQ(condition_type::NONE, c.condition);
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_EQ(condition_type::ERROR, c.condition);
			EXPECT_STREQ(c.text, ex.what());
		}
		catch (const options_warning_exception &ex)
		{
			EXPECT_EQ(condition_type::WARNING, c.condition);
			EXPECT_STREQ(c.text, ex.what());
		}
	}
}

// Text that is not one number of the option's kind, empty text too, is
// refused by name.
TEST(CoreOptionsRejection, NumbersThatDoNotParseAreRefused)
{
	struct number_case
	{
		const char *option;
		const char *text;
		bool refused;
	};
	// Blanks around a number are allowed, but the whole text has to be the number. An integer
	// option takes neither a decimal point nor an exponent, so "2.5" and "1e3" are refused there,
	// while speed takes ".5" and "1e1".
	const number_case cases[] =
	{
		{ "frameskip", "abc",         true },
		{ "frameskip", "-",           true },
		{ "frameskip", ".5",          true },
		{ "frameskip", "99999999999", true },  // out of int range
		{ "frameskip", "12abc",       true },  // the whole text, not its leading number
		{ "frameskip", "5x",          true },
		{ "frameskip", "0x10",        true },  // decimal only
		{ "frameskip", "2.5",         true },
		{ "frameskip", "1e3",         true },
		{ "frameskip", " \t 7",       false },
		{ "frameskip", "7 ",          false },
		{ "frameskip", "+4",          false },
		{ "frameskip", "",            true },  // no number is no 0
		{ "frameskip", "  ",          true },
		{ "speed",     "loud",        true },
		{ "speed",     "1e999",       true },  // out of float range
		{ "speed",     "+",           true },
		{ "speed",     ".5",          false },
		{ "speed",     "1e1",         false },
		{ "speed",     "0.05",        false },
		{ "speed",     "0x3",         true },
		{ "speed",     "1.5x",        true },
		{ "speed",     "1.5.2",       true },
		{ "speed",     "",            true },
		{ "speed",     " \t",         true },
		{ "title",     "abc",         false },
		{ "broken(1-2", "",           false },  // empty where the default is empty
		{ "broken(1-2", " ",          false },
	};

	for (const number_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.option) + " '" + c.text + "'");
		test_options options;
		// "3" is valid for all four options used here, so a refusal has a known value and priority
		// to leave alone.
		options.set_value(c.option, "3", 101);
		int calls = 0;
		options.set_value_changed_handler(c.option, [&calls] (const char *) { ++calls; });
		try
		{
			options.set_value(c.option, c.text, 151);
			EXPECT_FALSE(c.refused);
			// The text is stored as given, blanks included: " \t 7" is not trimmed to "7".
			EXPECT_STREQ(c.text, options.value(c.option));
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_TRUE(c.refused);
			// Only frameskip and speed have rows that are refused, so two wordings are enough.
			const char *const kind = (std::string(c.option) == "speed") ? "a number" : "an integer";
			EXPECT_EQ(util::string_format("Error: option %s expects %s, not \"%s\"\n", c.option, kind, c.text), ex.what());
			EXPECT_STREQ("3", options.value(c.option));
			EXPECT_EQ(101, options.get_entry(c.option)->priority());
			EXPECT_EQ(0, calls);
		}
	}

	// the collecting path reports it as an error and goes on
	test_options options;
	std::ostringstream problems;
	condition_type condition = condition_type::NONE;
	// Set through the alias fs, but the message names the option by its first name.
	core_options::do_set_value(*options.get_entry("fs"), "many", 151, problems, condition);
	core_options::do_set_value(*options.get_entry("speed"), "2", 151, problems, condition);
	EXPECT_EQ(condition_type::ERROR, condition);
	EXPECT_EQ("Error: option frameskip expects an integer, not \"many\"\n", problems.str());
	// The refused text left the default 0 in place.
	EXPECT_EQ(0, options.int_value("frameskip"));
	EXPECT_FLOAT_EQ(2.0f, options.float_value("speed"));
}

// A boolean is "0" or "1": any other text would be read as on or off by
// how its leading characters happen to parse.
TEST(CoreOptionsRejection, BooleansTakeZeroOrOne)
{
	struct boolean_case { const char *text; bool refused; };
	// The text is matched, not its numeric value: "+1", "01" and "1.0" all equal one and are still
	// refused. Only blanks around the digit are let through, and they are kept in the value.
	const boolean_case cases[] =
	{
		{ "0", false }, { "1", false }, { " 1\t", false },
		{ "2", true }, { "-1", true }, { "1.0", true }, { "1e400", true }, { "+1", true },
		{ "yes", true }, { "true", true }, { "on", true }, { "0x1", true }, { "2147483648", true },
		{ "nan", true }, { "01", true }, { "", true }, { " ", true },
	};
	for (const boolean_case &c : cases)
	{
		SCOPED_TRACE(std::string("'") + c.text + "'");
		test_options options;
		try
		{
			options.set_value("readconfig", c.text, 151);
			EXPECT_FALSE(c.refused);
			EXPECT_STREQ(c.text, options.value("readconfig"));
		}
		catch (const options_error_exception &ex)
		{
			EXPECT_TRUE(c.refused);
			EXPECT_EQ(util::string_format("Error: option readconfig expects 0 or 1, not \"%s\"\n", c.text), ex.what());
			// The default, which the refused set did not touch.
			EXPECT_STREQ("1", options.value("readconfig"));
		}
	}
}

// A row's range holds for every source of a value, bounds included, and is
// read as the entry's own kind reads numbers.
TEST(CoreOptionsRejection, ValuesOutsideTheRangeAreRefused)
{
	struct range_case
	{
		const char *option;
		const char *text;
		const char *range;   // null when the value is taken
	};
	// The range text repeats the bounds as the table row writes them, so jdz shows "0.00 to 1".
	// Both ends are allowed: speed takes 0.01 and 100 but not 100.5. "-0" is 0 as an integer and
	// so lies within 0 to 10.
	const range_case cases[] =
	{
		{ "speed",     "-1",     "0.01 to 100" },
		{ "speed",     "0",      "0.01 to 100" },
		{ "speed",     "100.5",  "0.01 to 100" },
		{ "speed",     "1e3",    "0.01 to 100" },
		{ "speed",     "0.01",   nullptr },
		{ "speed",     "100",    nullptr },
		{ "frameskip", "-4",     "0 to 10" },
		{ "frameskip", "11",     "0 to 10" },
		{ "frameskip", "0",      nullptr },
		{ "frameskip", "10",     nullptr },
		{ "jdz",       "1.0001", "0.00 to 1" },
		{ "jdz",       "-0.1",   "0.00 to 1" },
		{ "jdz",       "0",      nullptr },
		{ "jdz",       "1e20",   "0.00 to 1" },
		{ "frameskip", "-0",     nullptr },
	};
	for (const range_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.option) + " '" + c.text + "'");
		test_options options;
		// "1" lies in all three ranges, so this first set succeeds for each option used here.
		options.set_value(c.option, "1", 101);
		try
		{
			options.set_value(c.option, c.text, 151);
			EXPECT_EQ(nullptr, c.range);
			EXPECT_STREQ(c.text, options.value(c.option));
		}
		catch (const options_error_exception &ex)
		{
			ASSERT_NE(nullptr, c.range);
			// Messages use the first name: a refusal under jdz speaks of joystick_deadzone.
			const std::string name = options.get_entry(c.option)->name();
			EXPECT_EQ(util::string_format("Error: option %s expects a value from %s, not \"%s\"\n", name, c.range, c.text), ex.what());
			EXPECT_STREQ("1", options.value(c.option));
			EXPECT_EQ(101, options.get_entry(c.option)->priority());
		}
	}
}

// A value an INI line cannot hold is refused whole, by every kind of entry,
// before its own check sees it: written out, "a\nvolume -9" would read back
// as "a" and an option of its own.
TEST(CoreOptionsRejection, ValuesWithALineEndOrANulAreRefused)
{
	// Quotes, a '#' and a tab can be written to an INI line and pass; a line end or a NUL cannot.
	// The explicit length 3 keeps the 'b' behind the NUL.
	const struct { std::string text; const char *holds; } cases[] =
	{
		{ "a\nvolume -9", "line end" },
		{ "a\rb", "line end" },
		{ "a\r\n", "line end" },
		{ "\n", "line end" },
		{ std::string("a\0b", 3), "NUL byte" },
		{ "a \"b\" #c\td", nullptr },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		test_options options;
		options.add_entry(std::make_shared<picky_entry>(std::vector<std::string>{ "picky" }));
		options.set_value("title", "kept", 101);
		options.set_value("picky", "kept", 101);
		// One entry made by the store and one with its own check: picky_entry itself would accept
		// these texts, so the refusal has to come before internal_set_value.
		for (const char *name : { "title", "picky" })
		{
			try
			{
				options.set_value(name, c.text, 151);
				EXPECT_EQ(nullptr, c.holds);
				EXPECT_EQ(c.text, options.value(name));
			}
			catch (const options_error_exception &ex)
			{
				ASSERT_NE(nullptr, c.holds);
				EXPECT_EQ(util::string_format("Error: the value of option %s holds a %s, which no INI line can hold\n", name, c.holds), ex.what());
				EXPECT_STREQ("kept", options.value(name));
				EXPECT_EQ(101, options.get_entry(name)->priority());
			}
		}
	}
}

TEST(CoreOptionsRejection, ValueCheckSeesTheTextBeforeTheTypeCheck)
{
	test_options options;
	options.set_value("frameskip", "3", 101);
	int calls = 0;
	options.set_value_changed_handler("frameskip", [&calls] (const char *) { ++calls; });
	std::vector<std::string> seen;
	// Set through an alias, it guards the option under all its names. It refuses by throwing;
	// returning lets the text go on to the store's own check.
	options.set_value_check("fs", [&seen] (const std::string &value)
	{
		seen.push_back(value);
		if (value == "11")
			throw options_error_exception("Error: option frameskip expects at most 10, not \"%s\"\n", value);
	});

	// refused by the check: value, priority and listeners as they were
	EXPECT_THROW(options.set_value("frameskip", "11", 151), options_error_exception);
	EXPECT_STREQ("3", options.value("frameskip"));
	EXPECT_EQ(101, options.get_entry("frameskip")->priority());
	// passed by the check, refused by the integer check
	EXPECT_THROW(options.set_value("frameskip", "abc", 151), options_error_exception);
	// a lower priority is ignored before any check looks
	options.set_value("frameskip", "11", 100);
	options.set_value("frameskip", "7", 151);
	EXPECT_STREQ("7", options.value("frameskip"));
	// Only "7" got through, so the handler ran once.
	EXPECT_EQ(1, calls);
	// "abc" is in the list because this check runs before the integer check. The "11" set at
	// priority 100 is not: it was dropped before the check was called.
	EXPECT_EQ((std::vector<std::string>{ "11", "abc", "7" }), seen);

	// the collecting path reports the refusal and goes on
	std::ostringstream problems;
	condition_type condition = condition_type::NONE;
	core_options::do_set_value(*options.get_entry("frameskip"), "11", 151, problems, condition);
	EXPECT_EQ(condition_type::ERROR, condition);
	// 11 is also above the row's own limit of 10, but the message is that of the check, which ran
	// first.
	EXPECT_EQ("Error: option frameskip expects at most 10, not \"11\"\n", problems.str());
	EXPECT_THROW(options.set_value_check("no_such_option", [] (const std::string &) { }), std::invalid_argument);
}

TEST(CoreOptionsRejection, CollectingKeepsPriorityRule)
{
	test_options options;
	auto const rompath = options.get_entry("rompath");
	std::ostringstream problems;
	// Starts at WARNING to show that a set without problems does not reset what earlier ones
	// reported.
	condition_type condition = condition_type::WARNING;
	core_options::do_set_value(*rompath, "cli", 151, problems, condition);
	// Losing to a higher priority is no problem to report: the value is dropped and the stream
	// stays empty.
	core_options::do_set_value(*rompath, "ini", 101, problems, condition);
	EXPECT_STREQ("cli", rompath->value());
	EXPECT_EQ(condition_type::WARNING, condition); // never lowered
	EXPECT_EQ("", problems.str());
}

TEST(CoreOptionsMisuse, NamedSettersRequireAnExistingOption)
{
	test_options options;
	// Naming an option that does not exist is a programming error for the setters, whatever the
	// type of the value, while reading one gives null or 0.
	EXPECT_THROW(options.set_value("missing", "x", 151), std::invalid_argument);
	EXPECT_THROW(options.set_value("missing", 1, 151), std::invalid_argument);
	EXPECT_THROW(options.set_value("missing", 1.0f, 151), std::invalid_argument);
	EXPECT_THROW(options.set_default_value("missing", "x"), std::invalid_argument);
	EXPECT_THROW(options.set_default_value(nullptr, "x"), std::invalid_argument);
	EXPECT_THROW(options.set_description("missing", "x"), std::invalid_argument);
	EXPECT_THROW(options.set_value_changed_handler("missing", [] (const char *) { }), std::invalid_argument);
	// An empty pointer is refused when it is added, not when the entry is first used.
	EXPECT_THROW(options.add_entry(core_options::entry::shared_ptr()), std::invalid_argument);
}

TEST(CoreOptionsMisc, DescriptionsArePointersNotCopies)
{
	test_options options;
	// The store keeps the pointer, so the text must live as long as the option may show it; static
	// storage sees to that.
	static const char s_text[] = "a new description";
	options.set_description("fs", s_text);
	// Compares addresses, not characters, which is what shows that no copy was made.
	EXPECT_EQ(s_text, options.description("frameskip"));
	options.set_description("fs", nullptr);
	EXPECT_EQ(nullptr, options.description("frameskip"));
}

TEST(CoreOptionsMisc, ExceptionsFormatTheirMessage)
{
	options_error_exception const error("Error: unknown option: -%s\n", "bogus");
	EXPECT_STREQ("Error: unknown option: -bogus\n", error.what());
	// A single std::string is taken as finished text, so its '%' starts no conversion.
	options_warning_exception const warning(std::string("100% literal"));
	EXPECT_STREQ("100% literal", warning.what());
	// The formatting takes a std::string for %s directly, which printf itself could not.
	options_warning_exception const counted("%d of %s", 2, std::string("two"));
	EXPECT_STREQ("2 of two", counted.what());

	// copies and catching through the base keep the text
	options_error_exception copy(error);
	EXPECT_STREQ(error.what(), copy.what());
	try
	{
		// Throws the copy and catches it by the common base, the way a caller handles errors and
		// warnings alike.
		throw copy;
	}
	catch (const options_exception &ex)
	{
		EXPECT_STREQ("Error: unknown option: -bogus\n", ex.what());
	}
}
