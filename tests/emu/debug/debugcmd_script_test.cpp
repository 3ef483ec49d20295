// The console's script, symbol, input and image commands on the Z80 test
// system: start-up scripts, source and quit, symlist, input and dumpkbd, and
// images, mount and unmount over archives zip made.
#include "z80_test_system.h"

#include "debug/debugcmd.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"

#include "input/ioport.h"
#include "input/ioport_field.h"
#include "input/natkeyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using emu_test::dbg::z80_system_setup;
using emu_test::dbg::z80_test_system;
using lines = std::vector<std::string>;
using vexo_test::quote;

// Drives the console through a fresh Z80 test system in each test, compares the exact lines a
// command answers with, then checks what it changed in the machine, its symbol tables, its devices
// or the host's files. Commands take two routes: command() hands back the answer at once, while
// lines queued in the osd are typed when run_until_stop() reaches a stop. The two file helpers
// prepare scripts and images and read back what a command wrote, in binary mode so that line feeds
// compare byte for byte.
void write_file(const std::string &path, const std::string &text)
{
	std::ofstream file(path, std::ios::binary);
	file << text;
}

std::string read_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// the lines after the console's two-line banner
lines after_banner(z80_test_system &sys)
{
	lines all = sys.console_lines();
	// The skip is capped at the size, as begin() + 2 would pass the end of a shorter list; one
	// line gives an empty result.
	return lines(all.begin() + std::min<std::size_t>(2, all.size()), all.end());
}

TEST(DebuggerScripts, TheStartScriptRunsAtTheFirstStop)
{
	{
		z80_test_system sys;
		EXPECT_EQ(lines(), after_banner(sys)) << "no script, nothing said";
	}

	vexo_test::temp_dir dir("debug_script");
	write_file(dir / "start.cmd", "temp1 = 5 // a comment\nprint temp1+1\n");
	z80_system_setup setup;
	setup.options = { { "debugscript", dir / "start.cmd" } };
	z80_test_system sys(setup);
	EXPECT_EQ(0U, sys.cpu().global_symtable().value("temp1")) << "not before the stop";
	sys.osd().lines = { "temp9 = 0" };
	ASSERT_TRUE(sys.run_until_stop());
	EXPECT_EQ(5U, sys.cpu().global_symtable().value("temp1"));
	// The queued line is echoed ahead of the script's, and the script's comment is gone from its
	// echo. Echoes carry the >, while the 6 that print answers with does not.
	EXPECT_EQ(lines({ ">temp9 = 0", ">temp1 = 5", ">print temp1+1", "6" }), after_banner(sys));

	setup.options = { { "debugscript", dir / "missing.cmd" } };
	// The script is opened while the system is being built, so the constructor has to run inside
	// the lambda for fatal_text to get the message. The same failure from source is only a console
	// line.
	EXPECT_EQ("Cannot open command file '" + (dir / "missing.cmd") + "': No such file or directory\n", vexo_test::fatal_text([&setup] { z80_test_system missing(setup); }));
}

TEST(DebuggerScripts, SourceRunsAFileAndQuitEndsTheRun)
{
	z80_test_system sys;
	write_file(sys.dir() / "more.cmd", "temp2 = 7\n");
	EXPECT_EQ(lines(), sys.command("source \"" + (sys.dir() / "more.cmd") + "\""));
	sys.osd().lines = { "temp9 = 0" };
	// source gives no lines of its own; this stop lets the file's line have its turn before temp2
	// is read.
	ASSERT_TRUE(sys.run_until_stop());
	EXPECT_EQ(7U, sys.cpu().global_symtable().value("temp2"));
	EXPECT_EQ(lines({ "Cannot open command file '" + (sys.dir() / "none.cmd") + "': No such file or directory" }),
			sys.command("source \"" + (sys.dir() / "none.cmd") + "\""));

	// a do after a separator and without an assignment reaches the row
	EXPECT_EQ(lines(), sys.command("temp3 = 1; do b@8000"));
	EXPECT_EQ(1U, sys.cpu().global_symtable().value("temp3"));
	// The caret's place counts from the start of the expression, not of the whole command: the
	// text before it is 21 characters wide and the + is at offset 1, so 22 spaces.
	EXPECT_EQ(lines({ "Error in expression: 1+", std::string(22, ' ') + "^stack underflow" }), sys.command("temp3 = 1; do 1+"));

	// Has to be listening before quit runs, as the message goes to the warning channel and not to
	// the console.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(lines(), sys.command("quit"));
	EXPECT_EQ("Exited via the debugger\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_TRUE(sys.machine().exit_pending());
}

TEST(DebuggerSymbols, SymlistShowsOneTableSortedWithoutFunctions)
{
	z80_test_system sys;
	lines const global = sys.command("symlist");
	ASSERT_FALSE(global.empty());
	EXPECT_EQ("Global symbols:", global[0]);
	EXPECT_NE(global.end(), std::find(global.begin(), global.end(), ".word = FFFF"));
	EXPECT_NE(global.end(), std::find(global.begin(), global.end(), ".triple = FFFFFFFFFFFFFFFF"));
	EXPECT_TRUE(std::is_sorted(global.begin() + 1, global.end(), [] (const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }));
	for (const std::string &line : global)
	{
		// The blank after each name limits the match to that whole symbol; a longer one that
		// starts with min would pass.
		for (const char *function : { "min ", "max ", "if " })
			EXPECT_NE(0U, line.find(function)) << line;
		EXPECT_NE(0U, line.find(".pair"));
	}

	symbol_table &own = sys.subcpu().debug()->symtable();
	// With a getter alone the entry is no lval and is listed as read-only; zsmall, added
	// read-write, carries no mark.
	own.add("Zcaps", [] () { return u64(0x12); });
	own.add("zsmall", symbol_table::RW_READ_WRITE);
	lines const cpu = sys.command("symlist :subcpu");
	ASSERT_FALSE(cpu.empty());
	EXPECT_EQ("CPU ':subcpu' symbols:", cpu[0]);
	std::vector<std::string> names;
	for (auto it = cpu.begin() + 1; it != cpu.end(); ++it)
	{
		std::string const name = it->substr(0, it->find(" = "));
		names.push_back(name);
		const symbol_entry *const entry = own.find(name.c_str());
		ASSERT_NE(nullptr, entry) << name << ": only the CPU's own";
		std::string const mark = entry->is_lval() ? "" : "  (read-only)";
		EXPECT_EQ(util::string_format("%s = %X%s", name, entry->value(), mark), *it);
	}
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [] (const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }));
	auto const caps = std::find(names.begin(), names.end(), "Zcaps");
	auto const small = std::find(names.begin(), names.end(), "zsmall");
	ASSERT_NE(names.end(), caps);
	ASSERT_NE(names.end(), small);
	EXPECT_LT(caps, small) << "capitals first";
	EXPECT_NE(cpu.end(), std::find(cpu.begin(), cpu.end(), "Zcaps = 12  (read-only)"));
	EXPECT_EQ(lines({ "Unable to find CPU 'nosuch'" }), sys.command("symlist nosuch"));

	// The 1100 new names exceed the limit by themselves, whatever the table held before.
	for (int i = 0; i < 1100; ++i)
		own.add(util::string_format("many%04d", i).c_str(), u64(i));
	EXPECT_EQ(1 + 1000U, sys.command("symlist :subcpu").size()) << "the heading and at most 1000";
}

TEST(DebuggerInput, InputTypesOnTheKeyboardPortAndDumpkbdShowsItsKeys)
{
	z80_test_system sys;
	natural_keyboard &keyboard = sys.machine().ioport().natkeyboard();
	EXPECT_EQ(lines(), sys.command("input \"ab{ENTER}\""));
	EXPECT_FALSE(keyboard.empty());

	// the keys the port's fields hold down, in order
	ioport_port *const port = sys.machine().ioport().port(":keyboard:KBD");
	ASSERT_NE(nullptr, port);
	std::vector<ioport_value> pressed;
	// Samples every 10 ms of machine time and gives up after 2000 ms, so a keyboard that types
	// nothing fails the comparison instead of hanging the test.
	for (int ms = 0; (ms < 2000) && (pressed.size() < 3); ms += 10)
	{
		sys.run(attotime::from_msec(10));
		ioport_value value = 0;
		for (ioport_field &field : port->fields())
			value |= field.digital_value() ? field.mask() : 0;
		// A held key shows in several samples but counts once: 0, 1, 1, 0, 2, 4 gives 1, 2, 4. The
		// same key twice in a row would count once too, so the typed text must not repeat a key.
		if (value && (pressed.empty() || (pressed.back() != value)))
			pressed.push_back(value);
	}
	EXPECT_EQ(std::vector<ioport_value>({ 0x01, 0x02, 0x04 }), pressed) << "a, b, Return";

	std::string const description = keyboard.dump();
	ASSERT_FALSE(description.empty());
	std::string const path = sys.dir() / "keys.txt";
	EXPECT_EQ(lines(), sys.command("dumpkbd \"" + path + "\""));
	EXPECT_EQ(description + "\n", read_file(path));
	EXPECT_EQ(description + "\n", sys.command_text("dumpkbd")) << "it ends in a line feed of its own";
	// the folders on the way are made; a file in the way is said with the host's reason
	EXPECT_EQ(lines(), sys.command("dumpkbd \"" + (sys.dir() / "none/keys.txt") + "\""));
	EXPECT_EQ(description + "\n", read_file(sys.dir() / "none/keys.txt"));
	// keys.txt was written above as a plain file, so the host refuses to use it as a folder.
	std::string const bad = path + "/keys.txt";
	EXPECT_EQ(lines({ "Error opening file '" + bad + "': Not a directory" }), sys.command("dumpkbd \"" + bad + "\""));
}

TEST(DebuggerImages, MountAndUnmountByBriefName)
{
	{
		z80_system_setup setup;
		setup.devices = false;
		z80_test_system bare(setup);
		EXPECT_EQ(lines({ "No image devices in this driver" }), bare.command("images"));
	}

	z80_test_system sys;
	EXPECT_EQ(lines({ "flop: [empty slot]", "cass: [empty slot]", "hard: [empty slot]" }), sys.command("images"));

	ASSERT_TRUE(vexo_test::have_command("zip"));
	write_file(sys.dir() / "Game.dsk", "disk");
	// The cd keeps folder names out of the archive, so the member is plain Game.dsk and the path
	// below finds it.
	ASSERT_TRUE(vexo_test::run("cd " + quote(sys.dir().path()) + " && zip -q disks.zip Game.dsk").ok());
	std::string const member = sys.dir() / "disks.zip/Game.dsk";
	// The console lowers the case of unquoted text; the quotes keep the capital G.
	EXPECT_EQ(lines({ "File " + member + " mounted on flop" }), sys.command("mount flop,\"" + member + "\""));
	EXPECT_EQ((std::vector<u8>{ 'd', 'i', 's', 'k' }), sys.floppy().head);
	lines const listed = sys.command("images");
	ASSERT_EQ(3U, listed.size());
	EXPECT_EQ(std::string("flop: ") + sys.floppy().filename(), listed[0]);
	EXPECT_NE(std::string::npos, listed[0].find("Game.dsk"));

	// Set before the mount, and with tape.wav really written, so that the refusal comes from the
	// device and not from a missing file.
	sys.cassette().result = image_init_result::FAIL;
	write_file(sys.dir() / "tape.wav", "tape");
	std::string const tape = sys.dir() / "tape.wav";
	EXPECT_EQ(lines({ "Unable to mount file " + tape + " on cass" }), sys.command("mount cass,\"" + tape + "\""));
	EXPECT_EQ(lines({ "There is no image device :nothing" }), sys.command("mount nothing,x"));
	// Without the quotes FLOP would be lowered to flop and find the drive.
	EXPECT_EQ(lines({ "There is no image device :FLOP" }), sys.command("mount \"FLOP\",x")) << "names are case-sensitive";

	EXPECT_EQ(lines({ "Unmounted file from : flop" }), sys.command("unmount flop"));
	EXPECT_EQ(1, sys.floppy().unloads);
	EXPECT_EQ(lines({ "Unmounted file from : hard" }), sys.command("unmount hard")) << "empty all along";
	EXPECT_EQ(lines({ "There is no image device :nothing" }), sys.command("unmount nothing"));
	// cass is listed as empty too: the refused mount left nothing in its slot.
	EXPECT_EQ(lines({ "flop: [empty slot]", "cass: [empty slot]", "hard: [empty slot]" }), sys.command("images"));
}

} // anonymous namespace
