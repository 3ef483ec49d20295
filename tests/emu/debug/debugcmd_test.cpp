// The console's command set on the Z80 test system: every row of the table,
// the globals and functions it publishes, and the parameter validators.
#include "z80_test_system.h"

#include "debug/debugcmd.h"
#include "debug/express.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using emu_test::dbg::z80_system_setup;
using emu_test::dbg::z80_test_system;

// Checks the command set from three sides: the registered commands against a table of expected
// rows, the published globals and functions by reading, writing and evaluating them, and the
// parameter validators by calling them directly on the debugger's command object. The validator
// cases are built around one contract: true with nothing printed, or false with the reason on the
// console. A mark taken in the console beforehand separates the lines of a check from earlier
// ones. Only the stepping test runs the program, so elsewhere pc is still 0 and expressions on it
// give known values.
struct table_row
{
	const char *name;
	// 1 on the find commands and their short forms, 0 on the other rows.
	u32 flags;
	// Tells apart commands whose rows are otherwise alike: wpset has 0, wpdset 1, wpiset 2 and
	// wposet 3, and bpenable has 1 where bpdisable has 0.
	int ref;
	// Both limits are inclusive: mount, with 2 and 2, refuses a single parameter as too few, and
	// images, with 0 and 0, refuses it as too many.
	int minparams;
	int maxparams;
};

// every name in the order it is registered
constexpr table_row s_table[] = {
	{ "help", 0, 0, 0, 1 }, { "print", 0, 0, 1, 128 }, { "printf", 0, 0, 1, 128 }, { "logerror", 0, 0, 1, 128 },
	{ "tracelog", 0, 0, 1, 128 }, { "tracesym", 0, 0, 1, 128 }, { "quit", 0, 0, 0, 0 }, { "exit", 0, 0, 0, 0 },
	{ "do", 0, 0, 1, 1 }, { "step", 0, 0, 0, 1 }, { "s", 0, 0, 0, 1 }, { "over", 0, 0, 0, 1 }, { "o", 0, 0, 0, 1 },
	{ "out", 0, 0, 0, 0 }, { "go", 0, 0, 0, 1 }, { "g", 0, 0, 0, 1 }, { "gvblank", 0, 0, 0, 0 }, { "gv", 0, 0, 0, 0 },
	{ "gint", 0, 0, 0, 1 }, { "gi", 0, 0, 0, 1 }, { "gex", 0, 0, 0, 1 }, { "ge", 0, 0, 0, 1 },
	{ "gtime", 0, 0, 1, 1 }, { "gt", 0, 0, 1, 1 }, { "gp", 0, 0, 0, 1 }, { "next", 0, 0, 0, 0 }, { "n", 0, 0, 0, 0 },
	{ "focus", 0, 0, 1, 1 }, { "ignore", 0, 0, 0, 128 }, { "observe", 0, 0, 0, 128 }, { "suspend", 0, 0, 0, 128 },
	{ "resume", 0, 0, 0, 128 }, { "cpulist", 0, 0, 0, 0 }, { "comadd", 0, 0, 1, 2 }, { "//", 0, 0, 1, 2 },
	{ "comdelete", 0, 0, 1, 1 }, { "comsave", 0, 0, 0, 0 }, { "comlist", 0, 0, 0, 0 }, { "commit", 0, 0, 1, 2 },
	{ "/*", 0, 0, 1, 2 }, { "bpset", 0, 0, 1, 3 }, { "bp", 0, 0, 1, 3 }, { "bpclear", 0, 0, 0, 1 },
	{ "bpdisable", 0, 0, 0, 1 }, { "bpenable", 0, 1, 0, 1 }, { "bplist", 0, 0, 0, 0 }, { "wpset", 0, 0, 3, 5 },
	{ "wp", 0, 0, 3, 5 }, { "wpdset", 0, 1, 3, 5 }, { "wpd", 0, 1, 3, 5 }, { "wpiset", 0, 2, 3, 5 }, { "wpi", 0, 2, 3, 5 },
	{ "wposet", 0, 3, 3, 5 }, { "wpo", 0, 3, 3, 5 }, { "wpclear", 0, 0, 0, 1 }, { "wpdisable", 0, 0, 0, 1 },
	{ "wpenable", 0, 1, 0, 1 }, { "wplist", 0, 0, 0, 0 }, { "rpset", 0, 0, 1, 2 }, { "rp", 0, 0, 1, 2 },
	{ "rpclear", 0, 0, 0, 1 }, { "rpdisable", 0, 0, 0, 1 }, { "rpenable", 0, 1, 0, 1 }, { "rplist", 0, 0, 0, 0 },
	{ "hotspot", 0, 0, 0, 3 }, { "statesave", 0, 0, 1, 1 }, { "ss", 0, 0, 1, 1 }, { "stateload", 0, 0, 1, 1 },
	{ "sl", 0, 0, 1, 1 }, { "rewind", 0, 0, 0, 0 }, { "rw", 0, 0, 0, 0 }, { "save", 0, 0, 3, 4 }, { "saved", 0, 1, 3, 4 },
	{ "savei", 0, 2, 3, 4 }, { "saveo", 0, 3, 3, 4 }, { "load", 0, 0, 2, 4 }, { "loadd", 0, 1, 2, 4 },
	{ "loadi", 0, 2, 2, 4 }, { "loado", 0, 3, 2, 4 }, { "dump", 0, 0, 3, 7 }, { "dumpd", 0, 1, 3, 7 },
	{ "dumpi", 0, 2, 3, 7 }, { "dumpo", 0, 3, 3, 7 }, { "cheatinit", 0, 0, 0, 4 }, { "ci", 0, 0, 0, 4 },
	{ "cheatrange", 0, 1, 2, 2 }, { "cr", 0, 1, 2, 2 }, { "cheatnext", 0, 0, 1, 2 }, { "cn", 0, 0, 1, 2 },
	{ "cheatnextf", 0, 1, 1, 2 }, { "cnf", 0, 1, 1, 2 }, { "cheatlist", 0, 0, 0, 1 }, { "cl", 0, 0, 0, 1 },
	{ "cheatundo", 0, 0, 0, 0 }, { "cu", 0, 0, 0, 0 }, { "f", 1, 0, 3, 128 }, { "find", 1, 0, 3, 128 },
	{ "fd", 1, 1, 3, 128 }, { "findd", 1, 1, 3, 128 }, { "fi", 1, 2, 3, 128 }, { "findi", 1, 2, 3, 128 },
	{ "fo", 1, 3, 3, 128 }, { "findo", 1, 3, 3, 128 }, { "dasm", 0, 0, 3, 5 }, { "trace", 0, 0, 1, 4 },
	{ "traceover", 0, 0, 1, 4 }, { "traceflush", 0, 0, 0, 0 }, { "history", 0, 0, 0, 2 }, { "trackpc", 0, 0, 0, 3 },
	{ "trackmem", 0, 0, 0, 3 }, { "pcatmemp", 0, 0, 1, 2 }, { "pcatmemd", 0, 1, 1, 2 }, { "pcatmemi", 0, 2, 1, 2 },
	{ "pcatmemo", 0, 3, 1, 2 }, { "snap", 0, 0, 0, 2 }, { "source", 0, 0, 1, 1 }, { "map", 0, 0, 1, 1 },
	{ "mapd", 0, 1, 1, 1 }, { "mapi", 0, 2, 1, 1 }, { "mapo", 0, 3, 1, 1 }, { "memdump", 0, 0, 0, 1 },
	{ "symlist", 0, 0, 0, 1 }, { "softreset", 0, 0, 0, 1 }, { "hardreset", 0, 0, 0, 1 }, { "images", 0, 0, 0, 0 },
	{ "mount", 0, 0, 2, 2 }, { "unmount", 0, 0, 1, 1 }, { "input", 0, 0, 1, 1 }, { "dumpkbd", 0, 0, 0, 1 },
};

// Turns a row into text such as "bpenable flags 0 ref 1 params 0-1", so that names compare by
// content rather than by pointer and a mismatch prints readably.
std::string describe(const table_row &row)
{
	return std::string(row.name) + " flags " + std::to_string(row.flags) + " ref " + std::to_string(row.ref)
			+ " params " + std::to_string(row.minparams) + "-" + std::to_string(row.maxparams);
}

TEST(DebuggerCommands, TheConsoleHoldsEveryRowOfTheTableInOrder)
{
	z80_test_system sys;
	std::vector<std::string> registered;
	for (const debugger_console::debug_command *cmd = sys.console().first_command(); cmd; cmd = cmd->next())
	{
		// the console's own command, registered before the set
		if (std::string(cmd->name()) != "helpcustom")
			registered.push_back(describe({ cmd->name(), cmd->flags(), cmd->ref(), cmd->minparams(), cmd->maxparams() }));
	}
	// The console's list starts with the newest command, so it is turned round to match the
	// table's order of registration.
	std::reverse(registered.begin(), registered.end());

	std::vector<std::string> expected;
	for (const table_row &row : s_table)
		expected.push_back(describe(row));
	// The comparison below would still hold if a row went missing from both sides; the fixed count
	// would not. It has to change with each command added or removed.
	ASSERT_EQ(129U, expected.size());
	EXPECT_EQ(expected, registered);
}

TEST(DebuggerCommands, AnAliasStepsAsItsCommandAndAPrefixOfSeveralIsAmbiguous)
{
	for (const char *line : { "step", "s" })
	{
		SCOPED_TRACE(line);
		z80_test_system sys;
		sys.osd().lines = { line };
		// This stop comes before any instruction has run, and the queued line is typed there; the
		// next run carries out the step.
		ASSERT_TRUE(sys.run_until_stop());
		EXPECT_EQ(0U, sys.osd().stops.back()) << "the debugger starts stopped";
		ASSERT_TRUE(sys.run_until_stop());
		EXPECT_EQ(3U, sys.osd().stops.back()) << "past the three bytes of ld sp";
	}

	z80_test_system sys;
	// Several names start with h, among them help, history, hotspot and hardreset.
	EXPECT_EQ(make_cmderr(CE_AMBIGUOUS_COMMAND, 0), sys.console().validate_command("h"));
	// help is itself the start of helpcustom, so a full name has to win over the longer ones it
	// begins. 0 means no error.
	EXPECT_EQ(0U, sys.console().validate_command("help"));
	EXPECT_EQ(make_cmderr(CE_TOO_MANY_PARAMS, 0), sys.console().validate_command("images 1"));
	EXPECT_EQ(make_cmderr(CE_NOT_ENOUGH_PARAMS, 0), sys.console().validate_command("mount flop"));
}

TEST(DebuggerCommands, GlobalsAreSymbolsOfTheirSizeAndTheFunctionsCompareUnsigned)
{
	z80_test_system sys;
	symbol_table &global = sys.cpu().global_symtable();

	symbol_entry *const word = global.find(".word");
	ASSERT_NE(nullptr, word);
	EXPECT_TRUE(word->is_lval());
	EXPECT_EQ(0xffffU, word->value()) << "zero-extended";
	// Only the low 16 bits fit, so 0x12345 is stored as 0x2345; the .word+1 case further down
	// relies on that value.
	word->set_value(0x12345);
	EXPECT_EQ(0x2345U, sys.osd().word);
	EXPECT_EQ(0x2345U, word->value());

	symbol_entry *const triple = global.find(".triple");
	ASSERT_NE(nullptr, triple);
	// Three bytes match no integer size: the symbol reads as all ones, and the write that follows
	// must leave the bytes at 1, 2, 3.
	EXPECT_EQ(~u64(0), triple->value());
	triple->set_value(0);
	EXPECT_EQ((std::array<u8, 3>{ 1, 2, 3 }), sys.osd().triple);
	EXPECT_EQ(nullptr, global.find(".pair")) << "an array is no symbol";
	EXPECT_EQ(nullptr, global.find(".m_rand_seed")) << "not a global";
	// The dot and 98 letters make 99 characters, the limit that the loop below holds the names to.
	ASSERT_NE(nullptr, global.find(("." + std::string(98, 'n')).c_str())) << "the longest name that fits";
	EXPECT_EQ(0x42U, global.find(("." + std::string(98, 'n')).c_str())->value());
	for (const auto &[name, entry] : global.entries())
		EXPECT_GE(99U, name.size()) << "a longer name is skipped, not cut";

	struct function_case { const char *text; u64 value; };
	// In 64 bits -1 is all ones, the larger of the pair when compared unsigned; a signed max(1,-1)
	// would give 1. if gives its second argument for 3 and its third for 0.
	for (const function_case &c : std::initializer_list<function_case>{
			{ "min(1,2)", 1 }, { "min(2,1)", 1 }, { "max(1,-1)", ~u64(0) }, { "max(2,1)", 2 },
			{ "if(0,5,6)", 6 }, { "if(3,5,6)", 5 }, { ".word+1", 0x2346 } })
	{
		parsed_expression expression(sys.cpu().visible_symtable(), c.text);
		EXPECT_EQ(c.value, expression.execute_tokens()) << c.text;
	}
}

TEST(DebuggerCommands, ValidatorsReportTheirFailuresOnTheConsole)
{
	z80_test_system sys;
	debugger_commands &commands = sys.debugger().commands();
	// runs a check and gives what it printed
	auto printed = [&sys] (auto &&check, bool expected)
	{
		u32 const mark = sys.console_mark();
		// EXPECT rather than ASSERT, because the lambda returns a value and the bare return inside
		// ASSERT would not compile here.
		EXPECT_EQ(expected, check());
		return sys.console_lines(mark);
	};
	using lines = std::vector<std::string>;

	// preset is what the caller's variable holds before the call, result what it must hold after.
	// Empty text and a refusal both leave it alone: "" is tried with either preset, and "yes"
	// fails with true still in place.
	struct boolean_case { const char *text; bool preset; bool ok; bool result; };
	for (const boolean_case &c : std::initializer_list<boolean_case>{
			{ "TRUE", false, true, true }, { "True", false, true, true }, { "1", false, true, true },
			{ "false", true, true, false }, { "0", true, true, false }, { "", true, true, true }, { "", false, true, false },
			{ "01", false, false, false }, { "yes", true, false, true } })
	{
		SCOPED_TRACE(c.text);
		bool result = c.preset;
		lines const out = printed([&] { return commands.validate_boolean_parameter(c.text, result); }, c.ok);
		EXPECT_EQ(c.result, result);
		EXPECT_EQ(c.ok ? lines() : lines({ std::string("Invalid boolean '") + c.text + "'" }), out);
	}

	struct number_case { const char *text; u64 value; };
	// Digits are hexadecimal unless # marks them as decimal, so 10 is sixteen, #10 is ten, and
	// 0b12 is B12 rather than a binary number.
	for (const number_case &c : std::initializer_list<number_case>{ { "10", 0x10 }, { "#10", 10 }, { "0b12", 0xb12 }, { "pc+1", 1 } })
	{
		u64 value = 0;
		EXPECT_EQ(lines(), printed([&] { return commands.validate_number_parameter(c.text, value); }, true)) << c.text;
		EXPECT_EQ(c.value, value) << c.text;
	}
	// Starts at a value other than zero to show that a failed parse does not touch the caller's
	// number.
	u64 kept = 7;
	// 21 is the width of the text before the expression and 1 the offset of the +, so the caret
	// lands under it.
	EXPECT_EQ(lines({ "Error in expression: 1+", std::string(21 + 1, ' ') + "^" + expression_error::code_string(expression_error::XERR_STACK_UNDERFLOW) }),
			printed([&] { return commands.validate_number_parameter("1+", kept); }, false));
	EXPECT_EQ(7U, kept);

	// A null text stands for an omitted parameter and selects the current CPU, while an empty one
	// selects the root device. device counts only where error is null.
	struct cpu_case { const char *text; device_t *device; const char *error; };
	// An index counts the CPUs from 0, so 2 is the first one refused. 100000000 is hexadecimal for
	// 2 to the 32nd: cut to 32 bits it would turn into index 0 and be accepted.
	for (const cpu_case &c : std::initializer_list<cpu_case>{
			{ nullptr, &sys.maincpu(), nullptr }, { ":subcpu", &sys.subcpu(), nullptr }, { "subcpu", &sys.subcpu(), nullptr },
			{ ":screen", &sys.screen(), nullptr }, { "", &sys.machine().root_device(), nullptr },
			{ "0", &sys.maincpu(), nullptr }, { "1", &sys.subcpu(), nullptr }, { "#1", &sys.subcpu(), nullptr },
			{ "2", nullptr, "Invalid CPU index 2" }, { "99", nullptr, "Invalid CPU index 99" },
			{ "100000000", nullptr, "Invalid CPU index 100000000" },
			{ "(", nullptr, "Unable to find CPU '('" } })
	{
		SCOPED_TRACE(c.text ? c.text : "(none)");
		device_t *device = nullptr;
		lines const out = printed([&] { return commands.validate_cpu_parameter(c.text, device); }, !c.error);
		EXPECT_EQ(c.error ? lines({ c.error }) : lines(), out);
		if (!c.error)
		{
			EXPECT_EQ(c.device, device);
		}
	}

	struct space_case { const char *text; int spacenum; const char *error; };
	// The device is resolved before the space: "(" fails on the name, :screen on having no
	// matching space. -1 and 99 are no space numbers at all and must be refused rather than used
	// to look one up.
	for (const space_case &c : std::initializer_list<space_case>{
			{ nullptr, AS_PROGRAM, nullptr }, { ":subcpu", AS_IO, nullptr },
			{ nullptr, AS_DATA, "No matching memory space found for CPU ':maincpu'" },
			{ nullptr, -1, "No matching memory space found for CPU ':maincpu'" },
			{ nullptr, 99, "No matching memory space found for CPU ':maincpu'" },
			{ ":screen", AS_PROGRAM, "No matching memory space found for CPU ':screen'" },
			{ "(", AS_PROGRAM, "Unable to find CPU '('" } })
	{
		SCOPED_TRACE(std::string(c.text ? c.text : "(none)") + " " + std::to_string(c.spacenum));
		address_space *space = nullptr;
		lines const out = printed([&] { return commands.validate_cpu_space_parameter(c.text, c.spacenum, space); }, !c.error);
		EXPECT_EQ(c.error ? lines({ c.error }) : lines(), out);
		if (!c.error)
		{
			// Looks the space up without the validator and compares addresses, so an equal space
			// on the other CPU would not pass.
			EXPECT_EQ(&(c.text ? *sys.machine().root_device().subdevice<device_memory_interface>(c.text) : sys.maincpu()).space(c.spacenum), space);
		}
	}

	parsed_expression expression(sys.cpu().visible_symtable());
	EXPECT_EQ(lines(), printed([&] { return commands.debug_command_parameter_expression("pc+2", expression); }, true));
	EXPECT_EQ(2U, expression.execute_tokens());
	// Offset 0 puts the caret under the parenthesis that is left open, not at the end of the text.
	EXPECT_EQ(lines({ "Error in expression: (1", std::string(21 + 0, ' ') + "^" + expression_error::code_string(expression_error::XERR_UNBALANCED_PARENS) }),
			printed([&] { return commands.debug_command_parameter_expression("(1", expression); }, false));

	// No command at all is valid and prints nothing, so an optional action can be left out.
	EXPECT_EQ(lines(), printed([&] { return commands.debug_command_parameter_command(nullptr); }, true));
	EXPECT_EQ(lines(), printed([&] { return commands.debug_command_parameter_command("go 10; temp0 = 1"); }, true));
	EXPECT_EQ(0U, sys.cpu().global_symtable().value("temp0")) << "checked, not run";
	EXPECT_EQ(lines({ "Error in command: nothing", std::string(18, ' ') + "^unknown command" }),
			printed([&] { return commands.debug_command_parameter_command("nothing"); }, false));
	// 18 is the width of the text before the command. The offset counts from the start of the
	// whole list, so the second command, after "go;", stands at 3.
	EXPECT_EQ(lines({ "Error in command: go;nothing", std::string(18 + 3, ' ') + "^unknown command" }),
			printed([&] { return commands.debug_command_parameter_command("go;nothing"); }, false));
}

TEST(DebuggerCommands, WithoutACpuTheValidatorsUseTheGlobalSymbols)
{
	z80_system_setup setup;
	setup.devices = false;
	z80_test_system sys(setup);
	debugger_commands &commands = sys.debugger().commands();
	// One mark serves the whole test: the final comparison sees the three refusals in order, and
	// also that the successful calls between them printed nothing.
	u32 const mark = sys.console_mark();
	device_t *device = &sys.machine().root_device();
	EXPECT_FALSE(commands.validate_cpu_parameter(nullptr, device));
	address_space *space = nullptr;
	EXPECT_FALSE(commands.validate_cpu_space_parameter(nullptr, AS_PROGRAM, space));
	u64 value = 0;
	// temp0 and max are global and resolve without a CPU; temp0 is still 0, so the larger value is
	// 3.
	EXPECT_TRUE(commands.validate_number_parameter("max(temp0,3)", value));
	EXPECT_EQ(3U, value);
	// The empty name depends on no CPU, as the root device exists even in a system set up without
	// devices.
	EXPECT_TRUE(commands.validate_cpu_parameter("", device));
	EXPECT_EQ(&sys.machine().root_device(), device);
	// With no CPU to count, even index 0 is out of range, and the message names the index instead
	// of the missing selection.
	EXPECT_FALSE(commands.validate_cpu_parameter("0", device));
	EXPECT_EQ(std::vector<std::string>({ "No valid CPU is currently selected", "No valid CPU is currently selected", "Invalid CPU index 0" }),
			sys.console_lines(mark));
}

} // anonymous namespace
