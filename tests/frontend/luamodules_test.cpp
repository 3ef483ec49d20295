// The modules scripts get from the preload table, in the engine's state on
// the empty system with no search path: zlib against Python's zlib, lfs
// against the shell, lsqlite3 against the sqlite3 command, and linenoise on
// a pseudo-terminal driven by Python's pty.
#include "frontend_fixture.h"

#include "luaengine.h"
#include "luapreload.h"
#include "vexomain.h"

#include "machine/emuopts.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

using vexo_test::quote;

namespace {

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

std::set<std::string> line_set(const std::string &text)
{
	std::set<std::string> result;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line); )
		result.insert(line);
	return result;
}

// whether the process still holds a file open at the path
bool file_open(const std::string &path)
{
	const std::filesystem::path target = std::filesystem::canonical(path);
	for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
	{
		std::error_code error;
		if (std::filesystem::read_symlink(entry.path(), error) == target)
			return true;
	}
	return false;
}

// Shows every value a script gives as text, separated by spaces.
constexpr const char SHOW[] =
	"local function show(...) local t = table.pack(...) for i = 1, t.n do t[i] = tostring(t[i]) end return table.concat(t, ' ') end\n";

// The engine of a machine manager on the empty system, with no module
// search path, run from an empty folder: only the preload table answers
// require.
class LuaModules : public ::testing::Test
{
protected:
	LuaModules() : m_folder("luamod"), m_before(std::filesystem::current_path())
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		m_manager.reset(vexo_machine_manager::instance(m_options, m_osd));
		m_manager->lua()->initialize();
		std::filesystem::create_directories(m_folder / "empty");
		std::filesystem::current_path(m_folder / "empty");
		run("package.path = '' package.cpath = ''");
	}

	~LuaModules() override { std::filesystem::current_path(m_before); }

	// runs the chunk, which must not fail, and gives its global "result"
	std::string run(const std::string &chunk)
	{
		lua_State *const L = m_manager->lua()->state();
		m_manager->lua()->load_string("result = nil");
		m_manager->lua()->load_string((SHOW + chunk).c_str());
		EXPECT_EQ("", m_capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << chunk;
		std::string result = "(nil)";
		if (lua_getglobal(L, "result") != LUA_TNIL)
			result = luaL_tolstring(L, -1, nullptr);
		lua_settop(L, 0);
		return result;
	}

	// the text as a Lua string literal
	static std::string literal(const std::string &text)
	{
		std::string result = "'";
		for (const char c : text)
			result += (c == '\n') ? std::string("\\n") : (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
		return result + "'";
	}

	vexo_test::temp_dir m_folder;
	std::filesystem::path m_before;
	osd_output_capture m_capture;
	emu_options m_options;
	frontend_test::scripted_osd m_osd;
	std::unique_ptr<vexo_machine_manager> m_manager;
};

TEST_F(LuaModules, the_preloads_answer_require_with_nothing_on_disk)
{
	EXPECT_EQ("lfs,linenoise,lsqlite3,sandbox,zlib", run(
		"local names = {} for name in pairs(package.preload) do names[#names + 1] = name end\n"
		"table.sort(names) result = table.concat(names, ',')"));
	EXPECT_EQ("zlib=true lfs=true linenoise=true lsqlite3=true", run(
		"local out = {}\n"
		"for _, name in ipairs({ 'zlib', 'lfs', 'linenoise', 'lsqlite3' }) do\n"
		"  local ok, module = pcall(require, name)\n"
		"  out[#out + 1] = name .. '=' .. tostring(ok and type(module) == 'table' and rawequal(module, require(name)))\n"
		"end\n"
		"result = table.concat(out, ' ')"));
	// nothing of them reaches a layout script
	EXPECT_EQ("true nil nil", run("result = show(require('sandbox').run('return tostring(require), tostring(package)'))"));
}

TEST_F(LuaModules, zlib_streams_pass_to_and_from_pythons_zlib)
{
	const std::string text = "ZN-1 " + std::string(400, 'a') + " and some more text to inflate\n";
	const std::string deflated = m_folder / "lua.z", compressed = m_folder / "python.z";
	run("local zlib = require 'zlib'\n"
		"local out = io.open(" + literal(deflated) + ", 'wb') out:write((zlib.deflate()(" + literal(text) + ", 'finish'))) out:close()");
	EXPECT_EQ(text, vexo_test::run_command("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], \"rb\").read()))' " + quote(deflated)));

	ASSERT_EQ(0, vexo_test::run("printf %s " + quote(text) + " | python3 -c 'import sys, zlib; open(sys.argv[1], \"wb\").write(zlib.compress(sys.stdin.buffer.read(), 9))' " + quote(compressed)).status);
	EXPECT_EQ("true true", run(
		"local zlib = require 'zlib'\n"
		"local input = io.open(" + literal(compressed) + ", 'rb') local data = input:read('a') input:close()\n"
		"local inflated, ended = zlib.inflate()(data)\n"
		"result = show(inflated == " + literal(text) + ", ended)"));

	// a corrupt stream raises an error; a cut one gives what it holds and
	// says that its end was not seen
	EXPECT_EQ("false true", run(
		"local zlib = require 'zlib'\n"
		"local input = io.open(" + literal(compressed) + ", 'rb') local data = input:read('a') input:close()\n"
		"local corrupt = pcall(zlib.inflate(), data:sub(1, 2) .. string.rep('\\255', 40))\n"
		"local ok, part, ended = pcall(zlib.inflate(), data:sub(1, #data // 2))\n"
		"result = show(corrupt, ok and ended == false and (" + literal(text) + "):sub(1, #part) == part)"));

	// inputs longer than the piece a stream takes at a time: 300,000 bytes
	// that do not compress, one call each way, the end found before trailing
	// bytes as in one piece
	const std::string raw = m_folder / "raw", big = m_folder / "big.z", lua_big = m_folder / "lua_big.z";
	ASSERT_EQ(0, vexo_test::run("python3 -c 'import os, sys, zlib; data = os.urandom(300000); open(sys.argv[1], \"wb\").write(data); "
			"open(sys.argv[2], \"wb\").write(zlib.compress(data))' " + quote(raw) + " " + quote(big)).status);
	EXPECT_EQ("true true true true true", run(
		"local zlib = require 'zlib'\n"
		"local function slurp(name) local f = io.open(name, 'rb') local data = f:read('a') f:close() return data end\n"
		"local raw, big = slurp(" + literal(raw) + "), slurp(" + literal(big) + ")\n"
		"local inflated, ended, bytes_in, bytes_out = zlib.inflate()(big .. 'trailing')\n"
		"local out = io.open(" + literal(lua_big) + ", 'wb') out:write((zlib.deflate()(raw, 'finish'))) out:close()\n"
		"result = show(inflated == raw, ended, bytes_in == #big, bytes_out == #raw, #big > 65536)"));
	EXPECT_EQ("same", vexo_test::run_command("python3 -c 'import sys, zlib; print(\"same\" if zlib.decompress(open(sys.argv[1], \"rb\").read()) "
			"== open(sys.argv[2], \"rb\").read() else \"differ\", end=\"\")' " + quote(lua_big) + " " + quote(raw)));
}

TEST_F(LuaModules, lfs_lists_and_measures_as_the_shell_does)
{
	const std::string dir = m_folder / "walk";
	std::filesystem::create_directories(dir + "/sub");
	std::ofstream(dir + "/.hidden") << "x";
	std::ofstream(dir + "/with space.txt") << "twelve bytes";
	std::ofstream(dir + "/empty");
	const std::string listed = run(
		"local lfs = require 'lfs' local names = {}\n"
		"for name in lfs.dir(" + literal(dir) + ") do names[#names + 1] = name end\n"
		"result = table.concat(names, '\\n')");
	EXPECT_EQ(line_set(vexo_test::run_command("ls -a " + quote(dir))), line_set(listed));

	for (const char *name : { "with space.txt", ".hidden", "empty" })
	{
		SCOPED_TRACE(name);
		const std::string path = dir + "/" + name;
		EXPECT_EQ(vexo_test::run_command("stat -c %s " + quote(path)), run("result = require('lfs').attributes(" + literal(path) + ").size") + "\n");
	}
	EXPECT_EQ("directory", run("result = require('lfs').attributes(" + literal(dir + "/sub") + ", 'mode')"));
	const std::string missing = run("result = show(require('lfs').attributes(" + literal(dir + "/missing") + "))");
	EXPECT_EQ(0U, missing.find("nil ")) << missing;
	EXPECT_NE(std::string::npos, missing.find("No such file or directory")) << missing;
}

TEST_F(LuaModules, sqlite_databases_pass_to_and_from_the_sqlite3_command)
{
	const std::string written = m_folder / "written.db", made = m_folder / "made.db";
	// a value with quotes and SQL in it is data, and no other row changes
	const std::string hostile = "O'Brien'); DELETE FROM t; UPDATE t SET name = 'gone' WHERE 1 = 1; --";
	EXPECT_EQ("0 0 101 0 0 101 0 0 0 101 0 0", run(
		"local sq = require 'lsqlite3' local db = sq.open(" + literal(written) + ")\n"
		"local codes = { db:exec('CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL)') }\n"
		"local insert = db:prepare('INSERT INTO t (name, score) VALUES (?, ?)')\n"
		"for _, row in ipairs({ { 'first', 1.5 }, { 'second', nil } }) do\n"
		"  codes[#codes + 1] = insert:bind_values(row[1], row[2]) codes[#codes + 1] = insert:step() codes[#codes + 1] = insert:reset()\n"
		"end\n"
		"codes[#codes + 1] = insert:finalize()\n"
		"local update = db:prepare('UPDATE t SET name = ? WHERE id = ?')\n"
		"codes[#codes + 1] = update:bind_values(" + literal(hostile) + ", 2) codes[#codes + 1] = update:step()\n"
		"codes[#codes + 1] = update:finalize() codes[#codes + 1] = db:close()\n"
		"result = table.concat(codes, ' ')"));
	EXPECT_EQ("1|first|1.5\n2|" + hostile + "|\n", vexo_test::run_command("sqlite3 -batch " + quote(written) + " 'SELECT id, name, score FROM t ORDER BY id'"));

	ASSERT_EQ(0, vexo_test::run("sqlite3 -batch " + quote(made) + " \"CREATE TABLE k (a INTEGER, b TEXT, c REAL); INSERT INTO k VALUES (1, 'x', 0.25), (2, 'it''s', NULL);\"").status);
	EXPECT_EQ("1:x:0.25 2:it's:nil | 1:x:0.25 2:it's:nil | 1,x,0.25 2,it's,nil", run(
		"local db = require('lsqlite3').open(" + literal(made) + ")\n"
		"local named, unpacked, listed = {}, {}, {}\n"
		"for row in db:nrows('SELECT a, b, c FROM k ORDER BY a') do named[#named + 1] = show(row.a, row.b, row.c):gsub(' ', ':') end\n"
		"for a, b, c in db:urows('SELECT a, b, c FROM k ORDER BY a') do unpacked[#unpacked + 1] = show(a, b, c):gsub(' ', ':') end\n"
		"for row in db:rows('SELECT a, b, c FROM k ORDER BY a') do listed[#listed + 1] = show(row[1], row[2], row[3]):gsub(' ', ',') end\n"
		"db:close()\n"
		"result = table.concat(named, ' ') .. ' | ' .. table.concat(unpacked, ' ') .. ' | ' .. table.concat(listed, ' ')"));
}

TEST_F(LuaModules, sqlite_failures_are_values_and_handles_are_freed)
{
	static const struct { const char *script; const char *expected; } s_cases[] =
	{
		{ "result = show(db:exec('SELEC 1'), db:errcode(), db:errmsg())", "1 1 near \"SELEC\": syntax error" },
		{ "result = show(db:prepare('SELEC 1'))", "nil 1 near \"SELEC\": syntax error" },
		{ "db:exec('CREATE TABLE t (a)') db:exec('INSERT INTO t VALUES (5)') db:exec('INSERT INTO t VALUES (6)') result = db:last_insert_rowid()", "2" },
		{ "local s = db:prepare('SELECT 1') result = show(s:finalize(), s:finalize(), s:step(), s:get_values())", "0 21 21 nil 21 statement is finalized" },
		{ "local s = db:prepare('SELECT 1') result = show(db:close(), db:close(), db:exec('SELECT 1'), s:step(), db:errcode(), db:errmsg(), db:prepare('SELECT 1'))",
			"0 21 21 21 21 database is closed nil 21 database is closed" },
		{ "db:close() result = show(pcall(db.urows, db, 'SELECT 1'))", "false database is closed" },
		{ "result = show(sq.open('/proc/no/such/folder/x.db'))", "nil 14 unable to open database file" },
		{ "local s = db:prepare('SELECT ?, ?') result = show(pcall(s.bind_values, s, 1))", "false 1 values given for 2 parameters" },
		{ "local seen = {} local code = db:exec('SELECT 1 AS one, NULL AS two UNION ALL SELECT 3, 4', function (value, count, values, names)"
			" seen[#seen + 1] = show(value, count, values[1], values[2], names[1], names[2]) return 0 end, 'v') result = code .. ' ' .. table.concat(seen, ';')",
			"0 v 2 1 nil one two;v 2 3 4 one two" },
		{ "result = show(db:exec('SELECT 1 UNION ALL SELECT 2', function () return 1 end))", "4" },
		{ "local ok, message = pcall(db.exec, db, 'SELECT 1', function () error('row', 0) end) result = show(ok, message, db:exec('SELECT 1'))", "false row 0" },
		{ "local s = db:prepare('SELECT ? || ?') s:bind_values('a', 2) s:step() local v = s:get_values() s:reset() s:bind_values(nil, true) s:step()"
			" result = show(v[1], s:get_named_values()['? || ?'])", "a2 nil" },
	};
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.script);
		EXPECT_EQ(c.expected, run(std::string("local sq = require 'lsqlite3' local db = sq.open_memory()\n") + c.script));
	}

	EXPECT_EQ(std::to_string(SQLITE_OK) + " " + std::to_string(SQLITE_ERROR) + " " + std::to_string(SQLITE_MISUSE) + " " + std::to_string(SQLITE_CANTOPEN) + " "
			+ std::to_string(SQLITE_ROW) + " " + std::to_string(SQLITE_DONE) + " " + std::to_string(SQLITE_CONSTRAINT),
		run("local sq = require 'lsqlite3' result = show(sq.OK, sq.ERROR, sq.MISUSE, sq.CANTOPEN, sq.ROW, sq.DONE, sq.CONSTRAINT)"));

	// A statement left to the collector is finalized, so the database's file
	// is let go, whether the database closes before or after it.
	const std::string path = m_folder / "held.db";
	static const char *const s_orders[] = {
		"local s = db:prepare('SELECT * FROM t') s:step() s = nil collectgarbage() collectgarbage() result = db:close()",
		"local s = db:prepare('SELECT * FROM t') s:step() result = db:close() s = nil collectgarbage() collectgarbage()",
	};
	for (const char *order : s_orders)
	{
		SCOPED_TRACE(order);
		EXPECT_EQ("0", run("local db = require('lsqlite3').open(" + literal(path) + ") db:exec('CREATE TABLE IF NOT EXISTS t (a)') " + order));
		EXPECT_FALSE(file_open(path));
	}
}

// how many descriptors the process holds
std::size_t descriptor_count()
{
	return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A close from a row callback of the connection's own exec is refused: the
// exec still runs on it, and the connection (with its file) would be held
// for good. After the exec the close goes through.
TEST_F(LuaModules, sqlite_close_inside_a_callback_is_refused_and_nothing_is_held)
{
	const std::string path = m_folder / "callback.db";
	const std::size_t before = descriptor_count();
	EXPECT_EQ("2000 5 0 1", run(
		"local sq = require 'lsqlite3' local rounds, inside, after, rows = 0\n"
		"for i = 1, 2000 do\n"
		"  local db = sq.open(" + literal(path) + ") rows = 0\n"
		"  db:exec('SELECT 1 UNION ALL SELECT 2', function () inside = db:close() rows = rows + 1 return 1 end)\n"
		"  after = db:close() rounds = rounds + 1\n"
		"end\n"
		"result = show(rounds, inside, after, rows)"));
	EXPECT_EQ(before, descriptor_count());
	EXPECT_FALSE(file_open(path));
}

// The collector hears of the memory SQLite holds for each statement, so
// statements a script lets go of without finalizing them do not pile up.
TEST_F(LuaModules, sqlite_statements_left_unfinalized_are_collected_in_time)
{
	sqlite3_memory_highwater(1);
	const sqlite3_int64 before = sqlite3_memory_used();
	EXPECT_EQ("100000", run(
		"local db = require('lsqlite3').open_memory() db:exec('CREATE TABLE t (a, b, c)') local made = 0\n"
		"for i = 1, 100000 do if db:prepare('SELECT a, b, c FROM t WHERE a = ? ORDER BY b') then made = made + 1 end end\n"
		"result = made"));
	const sqlite3_int64 peak = sqlite3_memory_highwater(0) - before;
	// the 100,000 statements hold about 350 MB when none is collected
	EXPECT_LT(peak, sqlite3_int64(64) << 20);
}

// SQL that would never end stops when the script it runs for would: here a
// layout script's bounds, reached through a metamethod of the trusted side.
TEST_F(LuaModules, sqlite_without_end_stops_with_the_sandboxed_script)
{
	EXPECT_EQ("false the layout script ran too long 0", run(
		"local db = require('lsqlite3').open_memory()\n"
		"local endless = 'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c'\n"
		"debug.setmetatable(0, { __index = function () return db:exec(endless) end })\n"
		"local ok, message = require('sandbox').run('return (1).x')\n"
		"debug.setmetatable(0, nil)\n"
		"result = show(ok, message, db:exec('SELECT 1'))"));
}

TEST_F(LuaModules, linenoise_history_is_saved_loaded_and_kept_short)
{
	const std::string first = m_folder / "first.history", second = m_folder / "second.history";
	// the loaded file's two lines replace the two kept before it
	EXPECT_EQ("true true true true true true true true", run(
		"local ln = require 'linenoise'\n"
		"result = show(ln.historyadd('one'), ln.historyadd('two words'), ln.historyadd('three'), ln.historysetmaxlen(2),"
		" ln.historysave(" + literal(first) + "), ln.historyadd('four'), ln.historyload(" + literal(first) + "), ln.historysave(" + literal(second) + "))"));
	const std::string saved = read_file(first);
	EXPECT_EQ(std::string::npos, saved.find("one")) << saved;
	EXPECT_NE(std::string::npos, saved.find("three")) << saved;
	EXPECT_EQ(saved, read_file(second));
	EXPECT_EQ(std::string::npos, saved.find("four")) << saved;

	const std::string failed = run(
		"local ln = require 'linenoise'\n"
		"result = show(ln.historyload(" + literal(m_folder / "missing.history") + ")) .. ' ' .. show(ln.historysave(" + literal(m_folder / "no/such/folder") + "))");
	EXPECT_EQ("nil No such file or directory nil No such file or directory", failed);
}

// The program's other side of the terminal test: the lines the user typed,
// one a line, into the file it is given.
TEST_F(LuaModules, linenoise_terminal_side)
{
	const char *const lines = std::getenv("VEXO_LINENOISE_LINES");
	if (!lines)
		GTEST_SKIP() << "run on a pseudo-terminal by linenoise_reads_lines_typed_on_a_terminal";
	run("local ln = require 'linenoise'\n"
		"ln.setcompletion(function (list, line)\n"
		"  for _, word in ipairs({ 'hello', 'bar', 'baz' }) do if word:sub(1, #line) == line then ln.addcompletion(list, word) end end\n"
		"end)\n"
		"local out = io.open(" + literal(lines) + ", 'w')\n"
		"repeat local line = ln.linenoise('> ') out:write(tostring(line), '\\n') out:flush() until not line\n"
		"out:close()");
}

TEST_F(LuaModules, linenoise_reads_lines_typed_on_a_terminal)
{
	const std::string lines = m_folder / "lines.txt", transcript = m_folder / "transcript.txt";
	const std::string self = std::filesystem::read_symlink("/proc/self/exe");
	// a line; a completion of one candidate; two candidates offered on a
	// second Tab, then chosen; the end of input
	const vexo_test::command_result typed = vexo_test::run("VEXO_LINENOISE_LINES=" + quote(lines) + " python3 " + quote(vexo_test::source_file("linenoise_pty.py"))
		+ " " + quote(transcript) + " '> ' 'abc\\r' 'he\\t\\r' 'b\\t\\t' 'r\\r' '\\x04' -- " + quote(self) + " --gtest_filter=LuaModules.linenoise_terminal_side 2>&1");
	EXPECT_EQ(0, typed.status) << typed.output;
	EXPECT_EQ("abc\nhello\nbar\nnil\n", read_file(lines)) << read_file(transcript);
	EXPECT_NE(std::string::npos, read_file(transcript).find("bar baz")) << read_file(transcript);
}

TEST(LuaScriptThreadModules, zlib_lfs_and_linenoise_but_not_lsqlite3)
{
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	lua_preload_thread_modules(L);
	ASSERT_EQ(LUA_OK, luaL_dostring(L,
		"package.path = '' package.cpath = ''\n"
		"local names = {} for name in pairs(package.preload) do names[#names + 1] = name end table.sort(names)\n"
		"local found = {} for _, name in ipairs({ 'zlib', 'lfs', 'linenoise' }) do found[#found + 1] = type(require(name)) end\n"
		"local ok, message = pcall(require, 'lsqlite3')\n"
		"return table.concat(names, ',') .. ' ' .. table.concat(found, ',') .. ' ' .. tostring(ok) .. ' ' .. message:match('^[^\\n]*')")) << lua_tostring(L, -1);
	EXPECT_STREQ("lfs,linenoise,zlib table,table,table false module 'lsqlite3' not found:", lua_tostring(L, -1));
	lua_close(L);
}

} // anonymous namespace
