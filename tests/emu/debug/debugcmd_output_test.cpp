// The console's output commands and the help topics on the Z80 test system:
// the small format language against Python's % operator, print, printf and
// logerror, and what each help request gets.
#include "z80_test_system.h"

#include "debug/debugcmd.h"
#include "debug/debugcon.h"
#include "debug/debugger.h"
#include "debug/debughlp.h"
#include "machine/machine.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using emu_test::dbg::z80_test_system;
using lines = std::vector<std::string>;

// One format with its arguments, and the Python expression that must give the same text.
struct format_case
{
	const char *format;
	std::vector<u64> values;
	// the same output from Python, with s32() narrowing as %d does
	const char *python;
};

// what mini_printf makes of the format, or "(failed)"
std::string formatted(z80_test_system &sys, const char *format, std::vector<u64> values)
{
	char buffer[debugger_commands::MAX_PRINTF_LENGTH + 1];
	// Filled with a visible letter, so that a result which is not properly ended shows up as stray
	// Zs and does not pass by the luck of a zeroed buffer.
	std::fill(std::begin(buffer), std::end(buffer), 'Z');
	if (!sys.debugger().commands().mini_printf(buffer, format, int(values.size()), values.data()))
		return "(failed)";
	// Converted to a std::string on return, so nothing points into the local buffer afterwards.
	return buffer;
}

// One script prints all the expected texts, a line for each case, and the second loop walks the
// same table in step with that output.
TEST(DebuggerOutput, NumbersFormatAsPythonFormatsThem)
{
	// Hex conversions take all 64 bits, while %d keeps the low 32 as a signed number: 0x100000005
	// prints 5 and 0xffffffff prints -1. %x gives capitals like %X, %c uses the low byte, so 0x142
	// is B, and a value left over, like the 9 in the last case, is ignored.
	static const format_case s_cases[] = {
		{ "%X", { 0x100000001 }, "'%X' % 0x100000001" },
		{ "%x", { 0xabcdef }, "'%X' % 0xabcdef" },
		{ "%X", { ~u64(0) }, "'%X' % 0xffffffffffffffff" },
		{ "%d", { 0xffffffff }, "'%d' % s32(0xffffffff)" },
		{ "%d", { 0x100000005 }, "'%d' % s32(0x100000005)" },
		{ "%D", { 0x80000000 }, "'%d' % s32(0x80000000)" },
		{ "%10X", { 5 }, "'%10X' % 5" },
		{ "%010X", { 5 }, "'%010X' % 5" },
		{ "%08x", { 0x123 }, "'%08X' % 0x123" },
		{ "%6d", { 0xfffffff6 }, "'%6d' % s32(0xfffffff6)" },
		{ "%06d", { 0xfffffff6 }, "'%06d' % s32(0xfffffff6)" },
		{ "%2X", { 0x12345 }, "'%2X' % 0x12345" },
		{ "PC=%04X", { 0x2a }, "'PC=%04X' % 0x2a" },
		{ "%c%c", { 0x41, 0x142 }, "'%c%c' % (0x41, 0x42)" },
		{ "100%%", { }, "'100%%' % ()" },
		{ "%d-%X", { 7, 0xff, 9 }, "'%d-%X' % (7, 0xff)" },
	};
	std::ostringstream script;
	// json.dumps puts each text in quotes on a line of its own, which keeps leading spaces
	// visible. s32 turns 0x80000000 into -2147483648, since Python's integers do not wrap by
	// themselves.
	script << "import json\ndef s32(v):\n    v &= 0xffffffff\n    return v - (1 << 32) if v & 0x80000000 else v\n";
	for (const format_case &c : s_cases)
		script << "print(json.dumps(" << c.python << "))\n";
	z80_test_system sys;
	std::string const path = sys.dir() / "formats.py";
	{
		// The inner block closes the file, so the script is fully written before Python opens it.
		std::ofstream file(path);
		file << script.str();
	}
	std::istringstream python(vexo_test::run_command("python3 " + vexo_test::quote(path)));
	for (const format_case &c : s_cases)
	{
		std::string expected;
		// Stops at the first missing line, so a script that fails halfway is reported with its
		// case and not as a row of mismatches.
		ASSERT_TRUE(std::getline(python, expected)) << "python gave no line for " << c.python;
		// The quotes are added by hand to match the JSON text. This holds only as long as no case
		// prints a character that JSON escapes, such as a quote, a backslash or a line feed.
		EXPECT_EQ(expected, '"' + formatted(sys, c.format, c.values) + '"') << c.format;
	}
}

TEST(DebuggerOutput, EscapesAndLeftoversOfTheFormat)
{
	z80_test_system sys;
	struct escape_case { const char *format; std::vector<u64> values; std::string text; };
	// An unknown escape loses both its characters, and an unfinished conversion at the end prints
	// nothing. %c ignores its width, and a zero character ends the text early, so "a%cb" gives
	// just "a". The unknown %y uses up no value, so the %X after it still prints F.
	for (const escape_case &c : std::initializer_list<escape_case>{
			{ "a\\\\b", { }, "a\\b" },
			{ "a\\nb", { }, "a\nb" },
			{ "a\\qb", { }, "ab" },
			{ "ab\\", { }, "ab" },
			{ "%s", { 1 }, "" },
			{ "5%", { }, "5" },
			{ "5%12", { }, "5" },
			{ "%5c", { 0x41 }, "A" },
			{ "a%cb", { 0 }, "a" },
			{ "%y%X", { 0xf }, "F" } })
	{
		EXPECT_EQ(c.text, formatted(sys, c.format, c.values)) << c.format;
	}

	// Taken before the failing call, so that only the lines written after it are compared.
	u32 const mark = sys.console_mark();
	EXPECT_EQ("(failed)", formatted(sys, "%d%d", { 1 }));
	EXPECT_EQ(lines({ "Not enough parameters for format!" }), sys.console_lines(mark));

	// cut at the buffer's end, never written past it
	EXPECT_EQ(std::string(1023, 'a'), formatted(sys, std::string(3000, 'a').c_str(), { }));
	// The width has twenty digits, more than 64 bits can hold. It must still act as a very large
	// one: the padding fills all 1023 characters, and the 5 itself is cut off.
	EXPECT_EQ(std::string(1023, ' '), formatted(sys, "%99999999999999999999X", { 5 }));
	// The exact fit: 1018 zeros and five digits make 1023 characters, and nothing is lost.
	EXPECT_EQ(std::string(1018, '0') + "12345", formatted(sys, "%01023X", { 0x12345 }));
}

// The commands run in order on one system, as the variables a and b set first are used by the
// print that follows.
TEST(DebuggerOutput, PrintPrintfAndLogerrorOnTheConsoleAndTheLog)
{
	z80_test_system sys;
	EXPECT_EQ(lines(), sys.command("a = 3"));
	EXPECT_EQ(lines(), sys.command("b = 4"));
	// The values are joined without a separator: 1, 2 and 3 + 4 give 127.
	EXPECT_EQ(lines({ "127" }), sys.command("print 1,2,a+b"));
	// Without its quotes ab is read as the hex number 0xAB, which is why it comes back in
	// capitals.
	EXPECT_EQ(lines({ "AB" }), sys.command("print \"ab\"")) << "the quotes go";
	// Numbers on the command line are hex by default, so 2a needs no prefix.
	EXPECT_EQ(lines({ "PC=002A" }), sys.command("printf \"PC=%04X\",2a"));
	EXPECT_EQ(lines({ "a", "b" }), sys.command("printf \"a\\nb\""));
	EXPECT_EQ(lines({ "" }), sys.command("printf \"%s\",1"));
	EXPECT_EQ(lines({ "Not enough parameters for format!" }), sys.command("printf \"%d%d\",1"));
	// The prefix "Error in expression: " is 21 characters long, so 22 spaces put the caret under
	// the plus sign. The 1 is good but is not printed, so all the values have to be evaluated
	// before the output begins.
	EXPECT_EQ(lines({ "Error in expression: 2+", std::string(22, ' ') + "^" + expression_error::code_string(expression_error::XERR_STACK_UNDERFLOW) }),
			sys.command("print 1,2+")) << "nothing of the good value";

	// A reference to the front-end's own log string, so it follows each command without being
	// fetched again. Clearing it removes what start-up may have left there.
	std::string &logged = sys.osd().logged;
	logged.clear();
	EXPECT_EQ(lines(), sys.command("logerror \"v=%X\",ff"));
	EXPECT_EQ("v=FF", logged) << "no line feed added";
	EXPECT_EQ(lines({ "Not enough parameters for format!" }), sys.command("logerror \"%d\""));
	// A format that fails puts its message on the console and leaves the log as it was.
	EXPECT_EQ("v=FF", logged);
}

//**************************************************************************
//  HELP
//**************************************************************************

const char s_index[] = "\nVEXO Debugger Help\n  help [<topic>] -- get help on a particular topic\n\nTopics:\n  General\n  Memory\n  Execution\n  Breakpoints\n  Watchpoints\n  Registerpoints\n  Expressions\n  Comments\n  Cheats\n  Image\n";

// Help topics by their full names, with a short form in brackets where the name has one. The
// candidates expected for an ambiguous request follow this same order.
const char *const s_topics[] = {
	"general", "memory", "execution", "breakpoints", "watchpoints", "registerpoints", "expressions", "comments", "cheats",
	"image", "do", "symlist", "softreset", "hardreset", "print", "printf", "logerror", "tracelog", "tracesym", "trackpc",
	"trackmem", "pcatmem", "rewind[rw]", "statesave[ss]", "stateload[sl]", "snap", "source", "quit", "dasm", "find",
	"dump", "save", "load", "step", "over", "out", "go", "gvblank", "gint", "gtime", "next", "focus", "ignore",
	"observe", "trace", "traceover", "traceflush", "bpset", "bpclear", "bpdisable", "bpenable", "bplist", "wpset",
	"wpclear", "wpdisable", "wpenable", "wplist", "hotspot", "rpset", "rpclear", "rpdisable", "rpenable", "rplist",
	"map", "memdump", "comlist", "comadd", "commit", "comsave", "comdelete", "cheatinit", "cheatrange", "cheatnext",
	"cheatnextf", "cheatlist", "cheatundo", "images", "mount", "unmount", "help", "helpcustom", "gex", "gp",
	"suspend", "resume", "cpulist", "history", "input", "dumpkbd" };

// Builds the expected reply for a request that fits several topics. The order of the arguments
// matters, because the whole text is compared.
std::string ambiguous(std::initializer_list<const char *> topics)
{
	std::string text = "Ambiguous help request, did you mean:\n";
	for (const char *topic : topics)
		text += std::string("  help ") + topic + "?\n";
	return text;
}

// An exact name or a short form wins, in either case of letters. Otherwise a beginning that fits
// one topic gets its page, one that fits several gets the list of candidates, and a request that
// fits none gets the index.
TEST(DebuggerHelp, RequestsGetTheirTopicTheIndexOrTheCandidates)
{
	struct help_case { const char *request; std::string text; };
	// "wpd" gets the page of wpset although wpdisable begins with it too, and one more letter,
	// "wpdi", leads to wpdisable. "S" goes straight to step despite the many other topics in s.
	// Expected pages are copied into strings, so later help calls cannot change them.
	for (const help_case &c : std::initializer_list<help_case>{
			{ "", s_index },
			{ "nosuch", s_index },
			{ "rw", debug_get_help("rewind[rw]") },
			{ "wpd", debug_get_help("wpset") },
			{ "wpdi", debug_get_help("wpdisable") },
			{ "S", debug_get_help("step") },
			{ "findo", debug_get_help("find") },
			{ "do", "\n  do <expression>\n\nThe do command simply evaluates the given <expression>. This is typically used to set or modify variables.\n\nExamples:\n\ndo pc = 0\n  Sets the register 'pc' to 0.\n" },
			{ "tr", ambiguous({ "tracelog", "tracesym", "trackpc", "trackmem", "trace", "traceover", "traceflush" }) },
			{ "cheatn", ambiguous({ "cheatnext", "cheatnextf" }) },
			{ "c", ambiguous({ "comments", "cheats", "comlist", "comadd", "commit", "comsave", "comdelete", "cheatinit",
					"cheatrange", "cheatnext", "cheatnextf", "cheatlist", "cheatundo", "cpulist" }) },
			{ "rewind", debug_get_help("rewind[rw]") },
			{ "WPSET", debug_get_help("wpset") },
			{ "Trace", debug_get_help("trace") },
			{ "cheatnext", debug_get_help("cheatnext") } })
	{
		EXPECT_EQ(c.text, debug_get_help(c.request)) << c.request;
	}
	// Many of the cases above compare two results of debug_get_help, which would also agree on a
	// wrong page. These checks tie the pages down by their opening lines.
	EXPECT_EQ(0U, std::string(debug_get_help("trace")).find("\n  trace ")) << "the exact match over traceover and traceflush";
	EXPECT_EQ(0U, std::string(debug_get_help("rewind")).find("\n  rewind[rw]\n"));
	EXPECT_EQ(0U, std::string(debug_get_help("cheatnext")).find("\n  cheatnext "));
}

TEST(DebuggerHelp, EveryTopicHasItsLayout)
{
	// Keeps the table complete: a topic dropped from it by mistake would otherwise just go
	// unchecked. Adding a topic means changing this number.
	ASSERT_EQ(89U, std::size(s_topics));
	// The expressions topic is left out because its page follows neither the category layout nor
	// the command layout. The loop over all topics excludes it by name for the same reason.
	const char *const categories[][2] = {
		{ "general", "General Debugger Help" }, { "memory", "Memory Commands" }, { "execution", "Execution Commands" },
		{ "breakpoints", "Breakpoint Commands" }, { "watchpoints", "Watchpoint Commands" },
		{ "registerpoints", "Registerpoint Commands" }, { "comments", "Code annotation commands" },
		{ "cheats", "Cheat Commands" }, { "image", "Image Commands" } };
	for (const auto &category : categories)
	{
		std::string const text = debug_get_help(category[0]);
		std::string const head = std::string("\n") + category[1] + "\nType help <command> for further details on each command\n\n  ";
		EXPECT_EQ(0U, text.find(head)) << category[0];
	}

	for (const char *topic : s_topics)
	{
		std::string const text = debug_get_help(topic);
		SCOPED_TRACE(topic);
		// An unknown topic gets the index, so any other text shows that the topic was found.
		EXPECT_NE(s_index, text);
		// An assertion that stops the test, because front() and back() below need a text that is
		// not empty.
		ASSERT_LT(2U, text.size());
		EXPECT_EQ('\n', text.front());
		EXPECT_EQ('\n', text.back());
		bool const category = std::any_of(std::begin(categories), std::end(categories), [topic] (const auto &c) { return !std::strcmp(c[0], topic); });
		if (!category && std::strcmp(topic, "expressions"))
		{
			EXPECT_EQ(0U, text.find("\n  ")) << "the syntax line";
			EXPECT_NE(std::string::npos, text.find("\n\nExamples:\n\n"));
		}
	}
}

// every name the console answers to, each alias and space form among them,
// has a page of its own or its command's
TEST(DebuggerHelp, EveryRegisteredCommandHasItsPage)
{
	z80_test_system sys;
	// The reply to a bare help, which is also what an unknown name gets; a command without a page
	// is recognised by it.
	std::string const index = sys.command_text("help");
	int names = 0;
	// Walks the console's own command list, so a newly registered command is covered without
	// touching this test.
	for (const debugger_console::debug_command *command = sys.machine().debugger()->console().first_command(); command; command = command->next())
	{
		SCOPED_TRACE(command->name());
		std::string const text = sys.command_text(std::string("help ") + command->name());
		EXPECT_NE(index, text);
		EXPECT_EQ(std::string::npos, text.find("Ambiguous help request"));
		++names;
	}
	// At least 121 names must have been visited, so an empty or shortened list cannot pass as
	// success.
	EXPECT_LT(120, names) << "the whole command table";
}

// the pages of commands taking a file say how to keep a name's capitals
TEST(DebuggerHelp, FileCommandsSayTheConsoleLowersNames)
{
	z80_test_system sys;
	for (const char *command : { "save", "load", "dump", "dasm", "trace", "statesave", "snap", "source", "cheatlist", "memdump" })
		EXPECT_NE(std::string::npos, sys.command_text(std::string("help ") + command).find("double quotes")) << command;
	// The counterexample: bpset takes no file name, so its page must not carry the note.
	EXPECT_EQ(std::string::npos, sys.command_text("help bpset").find("lower case"));
	// and those taking a range, the one rule of ranges
	for (const char *command : { "dump", "save", "load", "find", "dasm", "wpset", "cheatinit", "cheatrange" })
		EXPECT_NE(std::string::npos, sys.command_text(std::string("help ") + command).find("no range wraps past the top")) << command;
}

TEST(DebuggerHelp, TheCommandPrintsWrappedAtEightyColumns)
{
	z80_test_system sys;
	// The command's output is the topic's text with one more line feed at its end.
	EXPECT_EQ(std::string(s_index) + "\n", sys.command_text("help")) << "the index and a line feed";
	EXPECT_EQ(sys.command_text("help"), sys.command_text("help nosuch"));
	for (const char *topic : s_topics)
	{
		std::string request(topic);
		// Cuts the short form off, so "rewind[rw]" is asked for as "rewind". A name without a
		// bracket stays whole, since find then returns npos and substr takes everything.
		request = request.substr(0, request.find('['));
		for (const std::string &line : sys.command("help " + request))
			EXPECT_GE(80U, line.size()) << topic << ": " << line;
	}
}

} // anonymous namespace
