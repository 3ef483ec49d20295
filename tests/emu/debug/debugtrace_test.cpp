// What the debugger records of a run: trace files with loops folded and calls
// stepped over, the visited PCs, the writer of a value, and the comments with
// their file; over a PSX CPU running a program of the mipsel cross toolchain.
#include "debug/debugbuf.h"

#include "mipsel_program.h"
#include "osd_output_capture.h"

#include "test_tempdir.h"

#include "xmlfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;

std::string file_text(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

// the PCs of a trace's instruction lines ("80010000: lui ..."), in order
std::vector<offs_t> traced_pcs(const std::string &text)
{
	std::vector<offs_t> result;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line); )
		if ((line.size() > 10) && (line[8] == ':'))
			result.push_back(offs_t(std::stoul(line.substr(0, 8), nullptr, 16)));
	return result;
}

std::size_t open_descriptors()
{
	std::size_t count = 0;
	for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
	{
		(void)entry;
		++count;
	}
	return count;
}

// the output of a command, and whether it exited 0
bool run_tool(const std::string &command, std::string &output)
{
	output.clear();
	FILE *const pipe = popen(command.c_str(), "r");
	if (!pipe)
		return false;
	char buffer[256];
	while (std::fgets(buffer, sizeof(buffer), pipe))
		output += buffer;
	return pclose(pipe) == 0;
}

class DebuggerRecordTest : public testing::Test
{
protected:
	DebuggerRecordTest() : m_program("debug_walk") { }

	void start()
	{
		m_system = std::make_unique<mipsel_system>(m_program, m_dir.path());
	}

	// runs from the start to the end of the walk, stopping at the label "done"
	void run_to_done()
	{
		debug().breakpoint_set(label("done"));
		ASSERT_TRUE(m_system->run_until_stops(2));
		ASSERT_EQ(label("done"), m_system->osd().stops.back());
	}

	offs_t label(const char *name) const { return m_program.label(name); }
	std::vector<offs_t> walk(const char *from, const char *to) const { return m_program.addresses(from, to); }
	device_debug &debug() { return m_system->debug(); }
	debugger_cpu &dcpu() { return m_system->debugger().cpu(); }
	address_space &program() { return m_system->cpu().space(AS_PROGRAM); }
	std::string comment_directory() const { return m_dir.path() + "/comments"; }
	std::string comment_file() const { return comment_directory() + "/testsys.cmt"; }
	void write_comment_file(const std::string &text)
	{
		std::filesystem::create_directories(comment_directory());
		std::ofstream(comment_file()) << text;
	}

	mipsel_program m_program;
	vexo_test::temp_dir m_dir{ "debugger_record" };
	std::unique_ptr<mipsel_system> m_system;
};

//**************************************************************************
//  TRACING
//**************************************************************************

TEST_F(DebuggerRecordTest, TraceFollowsTheRunFoldsLoopsAndStepsOverCalls)
{
	// the walk up to the counted loop: the call, its delay slot, the subroutine, the rest
	std::vector<offs_t> prefix = walk("_start", "after_call");
	std::vector<offs_t> const subroutine = walk("subroutine", "subroutine_end");
	std::vector<offs_t> const after = walk("after_call", "count_loop");
	std::vector<offs_t> const loop = walk("count_loop", "done");
	ASSERT_EQ(3U, loop.size());
	std::vector<offs_t> over_prefix(prefix.begin(), prefix.end() - 1);

	struct row { bool trace_over; bool detect_loops; std::vector<std::vector<offs_t>> parts; int folded; };
	std::vector<std::vector<offs_t>> every_pass(10, loop);
	std::vector<row> rows{
		{ false, true, { prefix, subroutine, after, loop, loop }, 24 },
		{ false, false, { prefix, subroutine, after }, 0 },
		{ true, true, { over_prefix, after, loop, loop }, 24 },
	};
	for (const std::vector<offs_t> &pass : every_pass)
		rows[1].parts.push_back(pass);

	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "trace over " << r.trace_over << ", loops " << r.detect_loops);
		start();
		std::string const path = m_dir.path() + "/trace.txt";
		// every line runs the action once, the folded and the stepped-over ones never
		debug().trace(std::fopen(path.c_str(), "w"), r.trace_over, r.detect_loops, false, "temp0=temp0+1");
		run_to_done();
		debug().trace(nullptr, false, false, false, nullptr);

		std::vector<offs_t> expected;
		for (const std::vector<offs_t> &part : r.parts)
			expected.insert(expected.end(), part.begin(), part.end());
		expected.push_back(label("done"));
		std::string const text = file_text(path);
		std::vector<offs_t> const pcs = traced_pcs(text);
		EXPECT_EQ(expected, pcs);
		EXPECT_EQ(pcs.size(), dcpu().global_symtable().value("temp0"));

		std::string const marker = "\n   (loops for 24 instructions)\n\n";
		std::string const done_line = util::string_format("%08X: ", label("done"));
		if (r.folded)
			EXPECT_NE(std::string::npos, text.find("\n" + marker + done_line)) << text;
		else
			EXPECT_EQ(std::string::npos, text.find("loops for")) << text;
		m_system.reset();
	}
}

TEST_F(DebuggerRecordTest, TraceLinesCarryTheDisassemblyAndLogLinesAndANullFileCloses)
{
	start();
	std::string const path = m_dir.path() + "/trace.txt";
	std::size_t const before = open_descriptors();
	debug().trace(std::fopen(path.c_str(), "w"), false, false, true, nullptr);
	EXPECT_EQ(before + 1, open_descriptors());
	m_system->machine().logerror("a log line\n");
	debug().trace_printf("%s %d\n", "printed", 7);
	run_to_done();
	debug().trace(nullptr, false, false, false, nullptr);
	EXPECT_EQ(before, open_descriptors()) << "the trace file is closed";

	std::string const text = file_text(path);
	EXPECT_EQ(0U, text.find("a log line\nprinted 7\n")) << text;
	debug_disasm_buffer const buffer(m_system->cpu());
	std::string instruction;
	offs_t next, size;
	u32 info;
	buffer.disassemble(label("store_site"), instruction, next, size, info);
	EXPECT_NE(std::string::npos, text.find(util::string_format("\n%08X: %s", label("store_site"), instruction))) << text;

	// without a trace nothing is written anywhere
	debug().trace_printf("after\n");
	m_system->machine().logerror("after\n");
	EXPECT_EQ(text, file_text(path));
}

//**************************************************************************
//  TRACKING
//**************************************************************************

TEST_F(DebuggerRecordTest, VisitedPcsHoldUntilTheirCodeChanges)
{
	start();
	EXPECT_FALSE(debug().track_pc_visited(label("_start"))) << "nothing held";
	debug().set_pc_tracking(true);
	run_to_done();

	for (offs_t pc : walk("_start", "done"))
		EXPECT_TRUE(debug().track_pc_visited(pc)) << std::hex << pc;
	EXPECT_FALSE(debug().track_pc_visited(label("data_word"))) << "never run";

	// other code at the same address is not the code that ran
	offs_t const store = label("store_site");
	u32 const word = dcpu().read_dword(program(), store, true);
	dcpu().write_dword(program(), store, 0, true);
	EXPECT_FALSE(debug().track_pc_visited(store));
	dcpu().write_dword(program(), store, word, true);
	EXPECT_TRUE(debug().track_pc_visited(store));

	// off keeps what was held; clearing empties it
	debug().set_pc_tracking(false);
	EXPECT_TRUE(debug().track_pc_visited(store));
	debug().clear_pc_tracking();
	EXPECT_FALSE(debug().track_pc_visited(store));
	debug().set_track_pc_visited(store);
	EXPECT_TRUE(debug().track_pc_visited(store)) << "recorded again after the clear";

	// code changed under a recorded address and run there is recorded as itself
	dcpu().write_dword(program(), store, 0, true);
	debug().set_track_pc_visited(store);
	EXPECT_TRUE(debug().track_pc_visited(store));
	dcpu().write_dword(program(), store, word, true);
	EXPECT_TRUE(debug().track_pc_visited(store));
}

TEST_F(DebuggerRecordTest, MemoryTrackingNamesTheWriterOfAValue)
{
	start();
	offs_t const data = label("data_word");
	EXPECT_EQ(~offs_t(0), debug().track_mem_pc_from_space_address_data(AS_PROGRAM, data, 0x12345678));
	debug().set_memory_tracking(true);
	EXPECT_TRUE(debug().memory_tracking());
	run_to_done();

	struct row { int space; offs_t address; u64 data; offs_t pc; };
	for (const row &r : {
			row{ AS_PROGRAM, data, 0x12345678, label("store_site") },
			row{ AS_PROGRAM, data, 0x12345679, ~offs_t(0) },
			row{ AS_PROGRAM, data + 4, 0x12345678, ~offs_t(0) },
			row{ 1, data, 0x12345678, ~offs_t(0) } })
		EXPECT_EQ(r.pc, debug().track_mem_pc_from_space_address_data(r.space, r.address, r.data)) << std::hex << r.address << " " << r.data;

	// the debugger's own writes are not the program's
	dcpu().expression_write_memory(nullptr, XSPACE_PROGRAM_LOGICAL, data, 4, 0x55aa55aa, true);
	EXPECT_EQ(~offs_t(0), debug().track_mem_pc_from_space_address_data(AS_PROGRAM, data, 0x55aa55aa));
	debug().clear_memory_tracking();
	EXPECT_EQ(~offs_t(0), debug().track_mem_pc_from_space_address_data(AS_PROGRAM, data, 0x12345678));
}

//**************************************************************************
//  COMMENTS
//**************************************************************************

TEST_F(DebuggerRecordTest, CommentsAddRemoveAndFollowTheCode)
{
	start();
	offs_t const store = label("store_site");
	debug().comment_add(store, "first", rgb_t(0xff00ff00));
	debug().comment_add(store, "second", rgb_t(0xffff0000));
	EXPECT_STREQ("second", debug().comment_text(store));
	EXPECT_EQ(1U, debug().comment_count());
	EXPECT_EQ(2U, debug().comment_change()) << "both adds count";

	EXPECT_FALSE(debug().comment_remove(label("done")));
	EXPECT_EQ(2U, debug().comment_change()) << "removing nothing counts nothing";

	// other code at the address hides the comment, which the file still keeps
	u32 const word = dcpu().read_dword(program(), store, true);
	dcpu().write_dword(program(), store, 0, true);
	EXPECT_EQ(nullptr, debug().comment_text(store));
	EXPECT_FALSE(debug().comment_remove(store));
	EXPECT_EQ(1U, debug().comment_count());
	ASSERT_TRUE(dcpu().comment_save());
	EXPECT_NE(std::string::npos, file_text(comment_file()).find("second"));

	dcpu().write_dword(program(), store, word, true);
	EXPECT_TRUE(debug().comment_remove(store));
	EXPECT_EQ(3U, debug().comment_change());
	EXPECT_EQ(0U, debug().comment_count());
}

TEST_F(DebuggerRecordTest, CommentFileIsValidXmlInItsOrderWithTheOpcodeCrc)
{
	start();
	offs_t const store = label("store_site");
	debug().comment_add(0x80000000, "at <zero> & \"quoted\"", rgb_t(0xffff0000));
	debug().comment_add(store, "the store", rgb_t(0x00000001));
	ASSERT_TRUE(dcpu().comment_save());

	std::string output;
	EXPECT_TRUE(run_tool("xmllint --noout '" + comment_file() + "' 2>&1", output)) << output;

	// the opcode bytes of both comments, by Python's zlib
	std::string const bin = std::string(mipsel_program_directory) + "/debug_walk.bin";
	ASSERT_TRUE(run_tool(util::string_format("python3 -c \"import zlib; d=open('%s','rb').read(); print('%%08X %%08X' %% (zlib.crc32(bytes(4)), zlib.crc32(d[%u:%u])))\"",
			bin, store - mipsel_program::BASE, store - mipsel_program::BASE + 4), output));
	std::string const zero_crc = output.substr(0, 8), store_crc = output.substr(9, 8);

	// every element as Python's parser reads it: name, attributes in their order, text
	ASSERT_TRUE(run_tool("python3 -c \"import sys, xml.etree.ElementTree as T\n"
			"def show(e):\n"
			"  print('|'.join([e.tag] + [k + '=' + v for k, v in e.attrib.items()] + [(e.text or '').strip()]))\n"
			"  [show(c) for c in e]\n"
			"show(T.parse(sys.argv[1]).getroot())\" '" + comment_file() + "'", output)) << output;
	EXPECT_EQ(std::string("vexocommentfile|version=1|\n"
			"system|name=testsys|\n"
			"cpu|tag=:maincpu|\n"
			"comment|address=-2147483648|color=-65536|crc=" + zero_crc + "|at <zero> & \"quoted\"\n")
			+ util::string_format("comment|address=%d|color=1|crc=%s|the store\n", int(s32(store)), store_crc), output);

	// read back into a fresh run: the same comments at the same places
	m_system.reset();
	start();
	ASSERT_TRUE(dcpu().comment_load(true));
	EXPECT_EQ(2U, debug().comment_count());
	EXPECT_EQ(0U, debug().comment_change()) << "a load is no change";
	EXPECT_STREQ("at <zero> & \"quoted\"", debug().comment_text(0x80000000));
	EXPECT_STREQ("the store", debug().comment_text(store));

	// listing only prints
	ASSERT_TRUE(dcpu().comment_load(false));
	std::vector<std::string> const lines = m_system->console_lines();
	std::vector<std::string> const listed(lines.end() - 3, lines.end());
	EXPECT_EQ(std::vector<std::string>({ "@:maincpu", " 80000000 - at <zero> & \"quoted\"", util::string_format(" %08X - the store", store) }), listed);
	EXPECT_EQ(2U, debug().comment_count());
}

TEST_F(DebuggerRecordTest, CommentLoadRefusesOtherFilesAndKeepsExistingComments)
{
	offs_t const store = label("store_site");
	struct row { const char *name; std::string text; bool loads; };
	std::string const good = "<?xml version=\"1.0\"?>\n<vexocommentfile version=\"1\"><system name=\"testsys\">%s"
			"<cpu tag=\":maincpu\"><comment address=\"%d\" color=\"0\" crc=\"%08X\">from the file</comment>%s</cpu></system></vexocommentfile>\n";
	start();
	u32 const crc = debug().compute_opcode_crc32(store);
	std::string const matching = util::string_format(good, "", int(s32(store)), crc, "");
	// comments the run cannot place stay in the file set aside
	std::string const unplaceable = util::string_format(good, "<cpu tag=\":nothere\"><comment address=\"0\" color=\"0\" crc=\"00000000\">kept</comment></cpu>",
			int(s32(store)), crc, util::string_format("<comment address=\"%d\" color=\"0\">no crc</comment>", int(s32(label("done")))));
	m_system.reset();
	for (const row &r : {
			row{ "another system", std::string("<vexocommentfile version=\"1\"><system name=\"other\"><cpu tag=\":maincpu\"><comment address=\"0\" color=\"0\" crc=\"00000000\">x</comment></cpu></system></vexocommentfile>"), false },
			row{ "another version", std::string("<vexocommentfile version=\"2\"><system name=\"testsys\"/></vexocommentfile>"), false },
			row{ "another root", std::string("<commentfile version=\"1\"><system name=\"testsys\"/></commentfile>"), false },
			row{ "no system", std::string("<vexocommentfile version=\"1\"/>"), false },
			row{ "not XML", std::string("<vexocommentfile"), false },
			row{ "comments it cannot place", unplaceable, false },
			row{ "the system's", matching, true } })
	{
		SCOPED_TRACE(r.name);
		write_comment_file(r.text);
		start();
		debug().comment_add(store, "already here", rgb_t(0));
		EXPECT_EQ(r.loads, dcpu().comment_load(true));
		EXPECT_STREQ("already here", debug().comment_text(store)) << "an existing comment stays";
		EXPECT_EQ(1U, debug().comment_count()) << "the comment without a crc is not placed";
		// what does not load is kept aside, for the exit writes a new file
		if (!r.loads)
		{
			EXPECT_FALSE(std::filesystem::exists(comment_file()));
			EXPECT_EQ(r.text, file_text(comment_file() + ".bad"));
			std::filesystem::remove(comment_file() + ".bad");
		}
		m_system.reset();
	}

	// loaded into a run without comments of its own (the runs above saved theirs)
	write_comment_file(matching);
	start();
	ASSERT_TRUE(dcpu().comment_load(true));
	EXPECT_STREQ("from the file", debug().comment_text(store));
	EXPECT_EQ(nullptr, debug().comment_text(label("done")));
}

// A file of many comments that cannot be placed says the first few, with
// their lines, and counts the rest; the good comment is placed, and the file,
// holding what could not be, is kept aside from the exit's save. So is one
// naming a CPU the system does not have.
TEST_F(DebuggerRecordTest, CommentFloodsAreCounted)
{
	offs_t const store = label("store_site");
	start();
	u32 const crc = debug().compute_opcode_crc32(store);
	m_system.reset();
	std::string text = "<?xml version=\"1.0\"?>\n<vexocommentfile version=\"1\"><system name=\"testsys\"><cpu tag=\":maincpu\">\n";
	for (int i = 0; i < 100000; ++i)
		text += "<comment address=\"0\" color=\"0\">no crc</comment>\n";
	text += util::string_format("<comment address=\"%d\" color=\"0\" crc=\"%08X\">placed</comment>\n</cpu>\n"
			"<cpu tag=\":nosuch\"><comment address=\"0\" crc=\"00000000\">gone</comment></cpu></system></vexocommentfile>\n", int(s32(store)), crc);
	write_comment_file(text);
	start();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_FALSE(dcpu().comment_load(true));
	std::string const said = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	EXPECT_EQ(9, std::count(said.begin(), said.end(), '\n')) << said;
	EXPECT_TRUE(said.starts_with("Comment at line 3 of " + comment_file() + " for CPU ':maincpu': no checksum names the code it is on; it is passed over\n")) << said;
	EXPECT_NE(std::string::npos, said.find("99995 more comments of " + comment_file() + " for CPU ':maincpu' passed over, not shown\n")) << said;
	EXPECT_NE(std::string::npos, said.find(": line 100005: this system has no CPU ':nosuch'; its comments are passed over\n")) << said;
	EXPECT_NE(std::string::npos, said.find(" is damaged: a comment could not be placed\n")) << said;
	EXPECT_STREQ("placed", debug().comment_text(store));
}

TEST_F(DebuggerRecordTest, CommentSaveMergesTheFileAndKeepsDeletions)
{
	offs_t const store = label("store_site");
	offs_t const done = label("done");

	// nothing loaded, nothing changed: no file
	start();
	EXPECT_FALSE(dcpu().comment_save());
	EXPECT_FALSE(std::filesystem::exists(comment_file()));
	m_system.reset();

	// another system's file is neither merged nor overwritten, but kept aside
	std::string const other = "<vexocommentfile version=\"1\"><system name=\"other\"/></vexocommentfile>";
	write_comment_file(other);
	start();
	EXPECT_FALSE(dcpu().comment_save());
	EXPECT_EQ(other, file_text(comment_file() + ".bad"));
	m_system.reset();
	std::filesystem::remove(comment_file() + ".bad");

	// a first run leaves one comment
	start();
	debug().comment_add(store, "kept", rgb_t(0));
	ASSERT_TRUE(dcpu().comment_save());
	m_system.reset();

	// a run that never stops adds another: the machine's exit keeps both
	start();
	debug().comment_add(done, "added", rgb_t(0));
	m_system.reset();
	start();
	ASSERT_TRUE(dcpu().comment_load(true));
	EXPECT_STREQ("kept", debug().comment_text(store));
	EXPECT_STREQ("added", debug().comment_text(done));
	m_system.reset();

	// a run that deletes them all writes a file without them
	start();
	dcpu().ensure_comments_loaded();
	ASSERT_EQ(2U, debug().comment_count());
	EXPECT_TRUE(debug().comment_remove(store));
	EXPECT_TRUE(debug().comment_remove(done));
	ASSERT_TRUE(dcpu().comment_save());
	EXPECT_EQ(std::string::npos, file_text(comment_file()).find("<cpu")) << file_text(comment_file());
	m_system.reset();
	start();
	EXPECT_TRUE(dcpu().comment_load(true));
	EXPECT_EQ(0U, debug().comment_count()) << "the deleted comments stay deleted";
}

} // anonymous namespace
