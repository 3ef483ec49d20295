// The files a user keeps, as the built program meets them at start: damaged
// settings kept aside, FIFOs in place of files, values out of range, NUL
// bytes in an INI line and an input sequence longer than a sequence holds.
#include "program_run.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using frontend_test::read_file;
using frontend_test::run_program;

namespace {

// a run that a hang fails instead of stopping the suite
const char *const s_run = "___empty -video none -sound none -seconds_to_run 1 -language ''";
// After 120 seconds timeout sends TERM, and KILL 5 seconds later; its exit status is then not 0,
// so the status checks fail. The closing env lets a test append variable assignments, as the UTF-8
// test does with LANG=C.
const char *const s_deadline = "timeout -k 5 120 env";

// Standard error is merged into the result, so a file that xmllint cannot parse yields its message
// as text and fails the caller's comparison. One trailing newline is dropped, which lets callers
// compare with the bare value.
std::string xpath(const std::string &file, const std::string &expression)
{
	std::string result = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(expression) + ' ' + vexo_test::quote(file) + " 2>&1");
	if (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

// settings a user made: a second key for pause
const std::string s_user_cfg =
		"<?xml version=\"1.0\"?>\n"
		"<vexoconfig version=\"10\">\n"
		"    <system name=\"default\">\n"
		"        <input>\n"
		"            <port type=\"UI_PAUSE\">\n"
		"                <newseq type=\"standard\">KEYCODE_F9</newseq>\n"
		"            </port>\n"
		"        </input>\n"
		"    </system>\n"
		"</vexoconfig>\n";

TEST(UserFiles, a_damaged_cfg_is_said_and_kept_aside_before_a_new_one_is_written)
{
	struct damaged_case
	{
		const char *what;
		const char *file;
		std::string contents;
		const char *problem;
	};
	std::string with_ff = s_user_cfg, with_nul = s_user_cfg;
	with_ff[s_user_cfg.find("KEYCODE")] = '\xff';
	with_nul[s_user_cfg.find("KEYCODE")] = '\0';
	// The same settings under the system's own name, for the file that belongs to ___empty rather
	// than to all systems.
	std::string system_cfg = s_user_cfg;
	system_cfg.replace(system_cfg.find("default"), 7, "___empty");
	const damaged_case cases[] = {
		{ "cut short", "default.cfg", s_user_cfg.substr(0, s_user_cfg.size() - 20), "line 9: unclosed token" },
		{ "version 11", "default.cfg", "<?xml version=\"1.0\"?>\n<vexoconfig version=\"11\">\n</vexoconfig>\n", "line 2: version \"11\", where 10 is read" },
		{ "0xFF byte", "default.cfg", with_ff, "line 6: not well-formed (invalid token)" },
		{ "NUL byte", "default.cfg", with_nul, "line 6: not well-formed (invalid token)" },
		{ "system file", "___empty.cfg", system_cfg.substr(0, system_cfg.size() - 20), "line 9: unclosed token" },
	};
	for (const damaged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new folder for each case, since several cases use default.cfg and a .bad file left by
		// one would be found by the next.
		vexo_test::temp_dir folder("damagedcfg");
		std::filesystem::create_directories(folder / "cfg");
		const std::string path = std::string("cfg/") + c.file;
		folder.write(path, c.contents);
		// A damaged file must not stop the start: the run still ends with status 0.
		const auto result = run_program(folder.path(), s_run, s_deadline);
		EXPECT_EQ(0, result.status) << result.err;
		// Searching for both lines as one string also proves that they follow each other directly.
		EXPECT_NE(std::string::npos, result.err.find("Configuration file " + path + " is damaged: " + c.problem + "\n"
				"Kept it as " + path + ".bad; a new " + c.file + " is written at exit\n")) << result.err;
		// The strings compare by length and not up to a NUL, so the copy kept aside must match the
		// damaged file byte for byte, in the NUL case too.
		EXPECT_EQ(c.contents, read_file(folder / (path + ".bad")));
		// The new file carries version 10 in every case, even where the damaged one said 11.
		EXPECT_EQ("10", xpath(folder / path, "string(/vexoconfig/@version)"));
	}
}

TEST(UserFiles, a_fifo_in_place_of_a_file_read_at_start_is_said_and_the_run_goes_on)
{
	struct fifo_case
	{
		const char *path;
		const char *words;
		const char *message;
	};
	// The words are appended straight to s_run, so each one that is not empty starts with a space.
	// They switch on the feature that reads the file, such as -cheat for the cheat file.
	const fifo_case cases[] = {
		{ "vexo.ini", "", "Could not read ./vexo.ini: not a regular file (a FIFO)\n" },
		{ "cfg/default.cfg", "", "Could not read configuration file cfg/default.cfg: not a regular file (a FIFO); it is left as it is\n" },
		{ "cfg/___empty.cfg", "", "Could not read configuration file cfg/___empty.cfg: not a regular file (a FIFO); it is left as it is\n" },
		{ "language/French/strings.mo", " -language French", "Error opening translation file French: language/French/strings.mo: not a regular file (a FIFO)\n" },
		{ "cheat/___empty.xml", " -cheat", "Could not read cheat file cheat/___empty.xml: not a regular file (a FIFO)\n" },
		{ "ui/favorites.ini", "", "Could not read ui/favorites.ini: not a regular file (a FIFO)\n" },
		{ "plugin.ini", "", "Could not read ./plugin.ini: not a regular file (a FIFO)\n" },
		{ "ui.ini", "", "Could not read ./ui.ini: not a regular file (a FIFO)\n" },
		{ "plugins/x/plugin.json", "", "Bad plugin definition file plugins/x/plugin.json: it is not a regular file\n" },
	};
	for (const fifo_case &c : cases)
	{
		SCOPED_TRACE(c.path);
		vexo_test::temp_dir folder("fifofile");
		const std::string fifo = folder / c.path;
		// For a file at the top, such as vexo.ini, the parent is the folder itself;
		// create_directories accepts one that already exists.
		std::filesystem::create_directories(std::filesystem::path(fifo).parent_path());
		ASSERT_EQ(0, vexo_test::run("mkfifo " + vexo_test::quote(fifo)).status);
		// Opening a FIFO for reading blocks until a writer comes, and none does here. A program
		// that opened it plainly would hang until the deadline and fail the status check below.
		const auto result = run_program(folder.path(), std::string(s_run) + c.words, s_deadline);
		EXPECT_EQ(0, result.status) << result.err;
		EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
		// The settings files are written at exit, so this also proves that the run did not replace
		// the FIFO with a regular file.
		EXPECT_TRUE(std::filesystem::is_fifo(fifo));
	}

	// a verb reads the main INI too
	vexo_test::temp_dir folder("fifoshow");
	ASSERT_EQ(0, vexo_test::run("mkfifo " + vexo_test::quote(folder / "vexo.ini")).status);
	const auto shown = run_program(folder.path(), "-showconfig", s_deadline);
	EXPECT_EQ(0, shown.status) << shown.err;
	EXPECT_NE(std::string::npos, shown.err.find("Could not read ./vexo.ini: not a regular file (a FIFO)\n")) << shown.err;
}

TEST(UserFiles, values_outside_an_options_range_are_refused)
{
	struct range_case
	{
		const char *words;
		const char *message;
	};
	// Values on both sides of the ranges, some just past the edge: 11 where frameskip ends at 10,
	// and 0 where prescale starts at 1. The message quotes the value as it was typed.
	const range_case cases[] = {
		{ "-speed -1", "Error: option speed expects a value from 0.01 to 100, not \"-1\"\n" },
		{ "-volume 5", "Error: option volume expects a value from -32 to 0, not \"5\"\n" },
		{ "-volume -1000", "Error: option volume expects a value from -32 to 0, not \"-1000\"\n" },
		{ "-frameskip 11", "Error: option frameskip expects a value from 0 to 10, not \"11\"\n" },
		{ "-prescale 0", "Error: option prescale expects a value from 1 to 8, not \"0\"\n" },
	};
	// The folder is shared by all cases. Its vexo.ini is written only after the loop, so the
	// command line alone causes the errors seen there.
	vexo_test::temp_dir folder("optrange");
	for (const range_case &c : cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = run_program(folder.path(), std::string(s_run) + " " + c.words, s_deadline);
		EXPECT_NE(0, result.status);
		EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
	}

	// The same values from an INI: each message now ends with the line number, and the verb goes
	// on to print the configuration.
	folder.write("vexo.ini", "speed -1\nvolume 5\n");
	const auto shown = run_program(folder.path(), "-showconfig", s_deadline);
	EXPECT_NE(std::string::npos, shown.err.find("Error: option speed expects a value from 0.01 to 100, not \"-1\" (line 1)\n"
			"Error: option volume expects a value from -32 to 0, not \"5\" (line 2)\n")) << shown.err;
	// The refused values leave no trace: speed shows 1.0 and volume 0. The newline in front ties
	// the match to the start of a line, so an option whose name merely ends in "speed" cannot
	// satisfy it.
	EXPECT_NE(std::string::npos, shown.out.find("\nspeed                     1.0\n")) << shown.out;
	EXPECT_NE(std::string::npos, shown.out.find("\nvolume                    0\n")) << shown.out;
}

TEST(UserFiles, an_ini_line_holding_a_nul_is_refused_with_its_file_and_line)
{
	vexo_test::temp_dir folder("ininul");
	using namespace std::string_literals;
	// The s suffix keeps the whole length of the literal; made from a plain literal, the string
	// would end at the first NUL. A digit from 0 to 7 right after \0 would become part of the
	// escape, so take care when changing this text.
	folder.write("vexo.ini", "# user note\0        seconds_to_run 7\nrompath roms\0/evil\n"s);
	const auto shown = run_program(folder.path(), "-showconfig", s_deadline);
	EXPECT_EQ(0, shown.status);
	EXPECT_NE(std::string::npos, shown.err.find("While parsing ./vexo.ini:\n"
			"Warning: line 1 holds a NUL byte and is ignored\n"
			"Warning: line 2 holds a NUL byte and is ignored\n")) << shown.err;
	EXPECT_NE(std::string::npos, shown.out.find("\nseconds_to_run            0\n")) << shown.out;
	EXPECT_NE(std::string::npos, shown.out.find("\nrompath                   roms\n")) << shown.out;
}

// UTF-8 without a mark, as a user's editor writes it, is read as UTF-8 in
// the C locale too: the values come to the run as written and -writeconfig
// writes them back byte for byte.
TEST(UserFiles, utf8_paths_in_the_inis_are_read_and_written_back_as_they_are)
{
	vexo_test::temp_dir folder("utf8ini");
	// The art literal is split before "c" and "d" because both are hex digits, and a \x escape
	// takes in every hex digit that follows it. Joined up, \xaf and c would form one escape that
	// is too large for a char.
	const std::string roms = "r\xc3\xb6 m", snap = "Jos\xc3\xa9/%g", art = "\xe6\x97\xa5\xe6\x9c\xac/\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xf0\x9f\x98\x80";
	const std::string history = "Jos\xc3\xa9/history";
	std::filesystem::create_directories(folder / roms);
	folder.write("vexo.ini", "rompath \"" + roms + "\"\nsnapname \"" + snap + "\"\nartpath \"" + art + "\"\n");
	folder.write("ui.ini", "historypath \"" + history + "\"\n");
	// The script prints the values as the running program holds them, which checks reading apart
	// from the writing back checked further down.
	folder.write("show.lua", "print('history=' .. manager:ui():options().entries.historypath:value())\n"
			"print('art=' .. manager:options().entries.artpath:value())\n");
	// The deadline prefix ends in env, so the two assignments added here put the program in the C
	// locale.
	const auto result = run_program(folder.path(), std::string(s_run) + " -writeconfig -autoboot_script show.lua", std::string(s_deadline) + " LANG=C LC_ALL=C");
	EXPECT_EQ(0, result.status) << result.err;
	EXPECT_NE(std::string::npos, result.out.find("history=" + history + "\nart=" + art + "\n")) << result.out;
	const std::string written = read_file(folder / "___empty.ini");
	// The values with a space, rompath and artpath, come back in quotes. The snapname has none and
	// is written bare, although the INI gave it in quotes.
	for (const std::string &line : { "\nrompath                   \"" + roms + "\"\n", "\nsnapname                  " + snap + "\n",
			"\nartpath                   \"" + art + "\"\n" })
		EXPECT_NE(std::string::npos, written.find(line)) << line << written;
}

// Written back at exit, the sequence is the one that was kept.
TEST(UserFiles, a_cfg_input_sequence_past_its_length_keeps_its_whole_alternatives)
{
	vexo_test::temp_dir folder("longseq");
	std::filesystem::create_directories(folder / "cfg");
	std::string cfg = s_user_cfg;
	// Each OR counts as a code. F1 to F7 with the six ORs between them make 13, then OR, F8 and F9
	// make 16, and the F10 added below is the 17th. It belongs to the last alternative, so F8, F9
	// and F10 all have to go; keeping F8 and F9 would bind a combination that the user never
	// chose.
	const std::string seven_ors = "KEYCODE_F1 OR KEYCODE_F2 OR KEYCODE_F3 OR KEYCODE_F4 OR KEYCODE_F5 OR KEYCODE_F6 OR KEYCODE_F7 OR KEYCODE_F8 KEYCODE_F9";
	cfg.replace(cfg.find("KEYCODE_F9"), 10, seven_ors + " KEYCODE_F10");
	folder.write("cfg/default.cfg", cfg);
	const auto result = run_program(folder.path(), s_run, s_deadline);
	EXPECT_EQ(0, result.status) << result.err;
	EXPECT_NE(std::string::npos, result.err.find("Input: cfg/default.cfg: line 6: the standard sequence of port UI_PAUSE holds more than 16 codes; "
			"it is cut after its last whole alternative\n")) << result.err;
	// normalize-space removes the line breaks and indentation around the sequence in the written
	// file, so the tokens alone are compared.
	EXPECT_EQ("KEYCODE_F1 OR KEYCODE_F2 OR KEYCODE_F3 OR KEYCODE_F4 OR KEYCODE_F5 OR KEYCODE_F6 OR KEYCODE_F7",
			xpath(folder / "cfg/default.cfg", "normalize-space(/vexoconfig/system/input/port[@type='UI_PAUSE']/newseq[@type='standard'])"));
}

// Bindings to a joystick, a mouse and a gun that are not plugged in keep
// their tokens across two runs, byte for byte; a sequence with nothing whole
// keeps the port's setting, device numbers past 255 are unknown tokens and
// broken sequences are read as whole alternatives, each said with the file
// and line.
TEST(UserFiles, bindings_to_absent_devices_survive_and_bad_sequences_are_said_with_their_lines)
{
	vexo_test::temp_dir folder("absentpad");
	std::filesystem::create_directories(folder / "cfg");
	const auto port = [] (const char *type, const char *seq) { return std::string("            <port type=\"") + type + "\">\n"
			"                <newseq type=\"standard\">" + seq + "</newseq>\n            </port>\n"; };
	const std::string head = "<?xml version=\"1.0\"?>\n<vexoconfig version=\"10\">\n    <system name=\"default\">\n        <input>\n";
	folder.write("cfg/default.cfg", head
			+ port("P1_BUTTON2", "JOYCODE_1_BUTTON3 OR KEYCODE_Q")                 // lines 5-7
			+ port("P1_BUTTON3", "MOUSECODE_2_BUTTON2 OR GUNCODE_1_BUTTON1")        // 8-10
			+ port("P1_BUTTON4", "KEYCODE_NOSUCHKEY")                               // 11-13
			+ port("P1_BUTTON5", "JOYCODE_257_BUTTON1 OR KEYCODE_W")                // 14-16
			+ port("P1_BUTTON6", "OR OR KEYCODE_E OR NOT")                          // 17-19
			+ port("P2_BUTTON1", "JOYCODE_2_XAXIS_LEFT_SWITCH OR GUNCODE_2_BUTTON2") // 20-22
			+ "        </input>\n    </system>\n</vexoconfig>\n");
	// The first two prints turn tokens of absent devices into codes and back. An unknown token
	// gives nil, while 10000 keys raise an error that pcall turns into false. That function is
	// fetched with a dot, so input is passed to it by hand.
	folder.write("lua.lua",
			"local input = manager:machine():input()\n"
			"print('seq=' .. input:seq_to_tokens(input:seq_from_tokens('JOYCODE_2_BUTTON5 OR KEYCODE_Z')))\n"
			"print('gun=' .. input:code_to_token(input:code_from_token('GUNCODE_1_XAXIS')))\n"
			"print('bad=' .. tostring(input:code_from_token('KEYCODE_NOSUCHKEY')))\n"
			"print('long=' .. tostring(pcall(input.seq_from_tokens, input, string.rep('KEYCODE_A ', 10000))))\n");
	const std::string cfg = folder / "cfg/default.cfg";
	const auto first = run_program(folder.path(), std::string(s_run) + " -autoboot_script lua.lua", s_deadline);
	EXPECT_EQ(0, first.status) << first.err;
	EXPECT_NE(std::string::npos, first.out.find("seq=JOYCODE_2_BUTTON5 OR KEYCODE_Z\ngun=GUNCODE_1_XAXIS\nbad=nil\nlong=false\n")) << first.out;
	const std::string said = "Input: cfg/default.cfg: line ";
	// P1_BUTTON4 appears twice: first for its dropped token, then because nothing is left of the
	// sequence. P1_BUTTON5 still has KEYCODE_W and gets the first message alone.
	for (const std::string &line : {
			said + "12: dropping invalid input token KEYCODE_NOSUCHKEY from the standard sequence of port P1_BUTTON4\n",
			said + "12: the standard sequence of port P1_BUTTON4 names no input; the port keeps its setting\n",
			said + "15: dropping invalid input token JOYCODE_257_BUTTON1 from the standard sequence of port P1_BUTTON5\n",
			said + "18: the standard sequence of port P1_BUTTON6 holds an empty alternative or a dangling OR or NOT; it is read as KEYCODE_E\n" })
		EXPECT_NE(std::string::npos, first.err.find(line)) << line << first.err;

	struct kept { const char *type; const char *seq; };
	// What the first run wrote at exit. The absent devices keep their full sequences, P1_BUTTON5
	// loses just its unknown alternative, and P1_BUTTON6 is reduced to the one whole alternative
	// it had. The empty string for P1_BUTTON4 also matches a file without such an entry, since
	// XPath gives an empty string for a missing node.
	const kept kepts[] = {
		{ "P1_BUTTON2", "JOYCODE_1_BUTTON3 OR KEYCODE_Q" }, { "P1_BUTTON3", "MOUSECODE_2_BUTTON2 OR GUNCODE_1_BUTTON1" },
		{ "P1_BUTTON4", "" }, { "P1_BUTTON5", "KEYCODE_W" }, { "P1_BUTTON6", "KEYCODE_E" },
		{ "P2_BUTTON1", "JOYCODE_2_XAXIS_LEFT_SWITCH OR GUNCODE_2_BUTTON2" } };
	for (const kept &k : kepts)
		EXPECT_EQ(k.seq, xpath(cfg, std::string("normalize-space(/vexoconfig/system/input/port[@type='") + k.type + "']/newseq[@type='standard'])")) << k.type;

	// read back, the file is written the same
	const std::string written = read_file(cfg);
	// The first run wrote back sequences that were already cleaned up, so the second has nothing
	// to complain about and must leave the file as it is.
	const auto second = run_program(folder.path(), s_run, s_deadline);
	EXPECT_EQ(0, second.status) << second.err;
	EXPECT_EQ(std::string::npos, second.err.find("Input:")) << second.err;
	EXPECT_EQ(written, read_file(cfg));

	// a controller file that does not load says where it was looked for and why
	std::filesystem::create_directories(folder / "pads");
	folder.write("pads/old.cfg", "<?xml version=\"1.0\"?>\n<vexoconfig version=\"9\">\n</vexoconfig>\n");
	struct ctrlr_case { const char *words; std::string said; };
	// A file that was not found is named with the folders searched, one that was found but refused
	// with its path and line.
	const ctrlr_case ctrlrs[] = {
		{ " -ctrlr nosuch -ctrlrpath /nonexistent", "Fatal error: Could not load controller file nosuch.cfg: not found in the folders \"/nonexistent\" (ctrlrpath)\n" },
		{ " -ctrlr old -ctrlrpath pads", "Fatal error: Could not load controller file pads/old.cfg: line 2: version \"9\", where 10 is read\n" } };
	for (const ctrlr_case &c : ctrlrs)
	{
		const auto result = run_program(folder.path(), s_run + std::string(c.words), s_deadline);
		// Unlike a damaged file in cfg, which is set aside while the run goes on, a controller
		// file asked for by name ends the start with status 3 when it cannot be loaded.
		EXPECT_EQ(3, result.status) << c.words;
		EXPECT_NE(std::string::npos, result.err.find(c.said)) << result.err;
	}
}

} // anonymous namespace
