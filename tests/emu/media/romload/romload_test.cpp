// The ROM loader over sets made at test time: folders, zip and 7zz archives,
// halves and words split by objcopy, swapped copies made by dd, nibble files
// and hashes from Python, disk headers from the fixture script; the reports,
// BIOS choice, definition errors and the disks of a system and its parent.
#include "emu_test_support.h"

#include "device/dislot.h"
#include "media/romload.h"
#include "media/softlist_dev.h"
#include "ui/uimain.h"

#include "archive.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vexo_test::quote;

// Runs the ROM loader on sets, archives and disk images created in a temporary folder, and
// compares the regions, reports and exit codes with what was put there. RomLoadTest::start() does
// the central work: it turns a list of entry records into a driver's ROM table, builds the
// configuration and machine over it, starts the machine and keeps its messages. Tests first write
// their files, then call start(), then read regions, disks or texts. t_configure carries a test's
// extra devices to rom_test_state::configure. Each start discards the machine before it.
thread_local std::function<void (machine_config &, device_t &)> t_configure;

class rom_test_state : public driver_device
{
public:
	rom_test_state(const machine_config &mconfig, device_type type, const char *tag) : driver_device(mconfig, type, tag) { }

	void configure(machine_config &config)
	{
		// Calling an empty std::function throws, and a test without extra devices leaves
		// t_configure empty.
		if (t_configure)
			t_configure(config, *this);
	}
};

// The digest has to stay the same as the one after the S in s_parent_rom, because the clone's disk
// is matched to the parent's by it.
constexpr const char *PARENT_DISK_SHA1 = "5ee1f4c6a1d7e0b2c3d4e5f60718293a4b5c6d7e";

// the parent keeps a disk that a clone asks for under another name
const tiny_rom_entry s_parent_rom[] =
{
	{ "disks", nullptr, 0, 0, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
	{ "parentdisk", "S5ee1f4c6a1d7e0b2c3d4e5f60718293a4b5c6d7e", 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

} // anonymous namespace

// The second argument names the parent, which makes the chain romtest, romparent, romgrand that
// missing-file reports list. romtest has no ROM table here; start() gives a copy of its driver
// one.
SYSTEM_DRIVER(romgrand, 0, "2026", "Vexo", rom_test_state, configure, nullptr, empty_init, nullptr, 0, "ROM test grandparent", __FILE__)
SYSTEM_DRIVER(romparent, romgrand, "2026", "Vexo", rom_test_state, configure, nullptr, empty_init, s_parent_rom, 0, "ROM test parent", __FILE__)
SYSTEM_DRIVER(romtest, romparent, "2026", "Vexo", rom_test_state, configure, nullptr, empty_init, nullptr, 0, "ROM test", __FILE__)

namespace {

constexpr const char *TRIED = " (tried in romtest romparent romgrand)";

// a card of a slot, with BIOS sets of its own
DECLARE_DEVICE_TYPE(ROMTEST_SLOT, romtest_slot_device)
DECLARE_DEVICE_TYPE(ROMTEST_CARD, romtest_card_device)

class romtest_slot_device : public device_t, public device_slot_interface
{
public:
	romtest_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ROMTEST_SLOT, tag, owner, clock), device_slot_interface(mconfig, *this) { }

protected:
	void device_start() override { }
};

// Both BIOS sets fill the same 16 bytes, with 0x11 or 0x22, so the first byte of cardrom tells
// which set the loader chose, without a file.
const tiny_rom_entry s_card_rom[] =
{
	{ "c1", "Card one", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "c2", "Card two", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ "cardrom", nullptr, 0, 0x10, ROMENTRYTYPE_REGION | REGION_ERASE },
	{ nullptr, rom_number_field(0x11), 0, 0x10, ROMENTRYTYPE_FILL | rom_bios_flags(1) },
	{ nullptr, rom_number_field(0x22), 0, 0x10, ROMENTRYTYPE_FILL | rom_bios_flags(2) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

class romtest_card_device : public device_t
{
public:
	romtest_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ROMTEST_CARD, tag, owner, clock) { }

protected:
	const tiny_rom_entry *device_rom_region() const override { return s_card_rom; }
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(ROMTEST_SLOT, romtest_slot_device, "romtest_slot", "ROM Test Slot")
DEFINE_DEVICE_TYPE(ROMTEST_CARD, romtest_card_device, "romtest_card", "ROM Test Card")

void add_card_slot(machine_config &config, device_t &)
{
	auto &slot = dynamic_cast<romtest_slot_device &>(config.device_add("slot", ROMTEST_SLOT, 0));
	slot.option_add("card", ROMTEST_CARD);
	slot.set_default_option("card");
}


// keeps the start-up texts the loader shows, unless a menu is up
class startup_ui : public ui_manager
{
public:
	using ui_manager::ui_manager;
	bool is_menu_active() const override { return menu_active; }
	// The text is copied, so the caller's pointer need not stay valid after the call, and forced
	// stays true once any call has forced an update.
	void set_startup_text(const char *text, bool force) override { texts.emplace_back(text); forced |= force; }

	bool menu_active = false;
	bool forced = false;
	std::vector<std::string> texts;
};

class startup_manager : public machine_manager
{
public:
	using machine_manager::machine_manager;

	// Each start makes a new startup_ui in place of the last, so texts holds one start's messages.
	// The pointer returned stays owned by ui here; menu_active is copied at this moment and must
	// be set before start().
	ui_manager *create_ui(running_machine &machine) override
	{
		ui = std::make_unique<startup_ui>(machine);
		ui->menu_active = menu_active;
		return ui.get();
	}

	bool menu_active = false;
	std::unique_ptr<startup_ui> ui;
};


// The same two hashes in the two spellings the tests need: with CRC 12345678, hashdata() begins
// R12345678S and macro() begins CRC(12345678) SHA1(.
struct file_hashes
{
	std::string crc;
	std::string sha1;
	std::string hashdata() const { return "R" + crc + "S" + sha1; }
	std::string macro() const { return "CRC(" + crc + ") SHA1(" + sha1 + ")"; }
};

// One entry of a definition, its texts owned here.
struct entry
{
	std::string name;
	// For FILL and COPY this is a number as text, such as "0x30", which start() converts; for
	// other entries it is the hash or value text itself.
	std::string hashdata;
	u32 offset;
	u32 length;
	u32 flags;
};

entry region(const char *name, u32 length, u32 flags = 0) { return { name, "", 0, length, ROMENTRYTYPE_REGION | flags }; }
entry load(const std::string &name, const std::string &hashdata, u32 offset, u32 length, u32 flags = 0) { return { name, hashdata, offset, length, ROMENTRYTYPE_LOAD | flags }; }
// By default a piece inherits the flags of its LOAD and, having no name, goes on with the same
// file.
entry piece(u32 type, u32 offset, u32 length, u32 flags = FILE_INHERIT) { return { "", "", offset, length, type | flags }; }

class RomLoadTest : public ::testing::Test
{
protected:
	// Stops and frees the machine while the options, tables and manager it refers to still exist.
	~RomLoadTest() override { discard_machine(); }

	// before the next start of a table of cases
	void discard_machine()
	{
		// Only a machine whose start succeeded is stopped. It is then freed before the
		// configuration, which it was built on.
		if (m_started)
			emu_test::machine_access::stop(*m_machine);
		m_started = false;
		m_machine.reset();
		m_config.reset();
		m_fatal.clear();
		// Cases rewrite archives under the same name, and a cached archive would answer for the
		// earlier file.
		util::archive_file::cache_clear();
	}

	std::string path(const std::string &name) const { return m_dir / name; }

	void sh(const std::string &command) const
	{
		// The parentheses put the whole command under the one redirection, so error text from any
		// part of a chain lands in the output shown on failure.
		vexo_test::command_result const result = vexo_test::run("cd " + quote(m_dir.path()) + " && (" + command + ") 2>&1");
		// A failed assertion leaves just sh(); the calling test goes on with the files it has.
		ASSERT_TRUE(result.ok()) << command << "\n" << result.output;
	}

	void make_random(const std::string &name, u32 size, int seed) const
	{
		fs::create_directories(fs::path(path(name)).parent_path());
		sh("python3 " + quote(fixtures()) + " random " + quote(name) + " " + std::to_string(size) + " " + std::to_string(seed));
	}

	file_hashes hashes(const std::string &name) const
	{
		vexo_test::command_result const result = vexo_test::run("cd " + quote(m_dir.path()) + " && python3 " + quote(fixtures()) + " hash " + quote(name));
		std::istringstream line(result.output);
		std::string file;
		file_hashes h;
		// The script's line holds name, CRC and SHA-1 parted by blanks, so a file name with a
		// space would shift the fields.
		line >> file >> h.crc >> h.sha1;
		// An empty last field catches a failed or short answer as well, as h then stays unfilled.
		EXPECT_FALSE(h.sha1.empty()) << result.output;
		return h;
	}

	std::string bytes(const std::string &name) const
	{
		std::ifstream in(path(name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	static std::string fixtures() { return vexo_test::source_file("media/romload/romload_fixtures.py"); }

	// Builds the system over the definition and starts it; the exit code a
	// stopped start gives, else 0.
	int start(const std::vector<entry> &definition, std::function<void (machine_config &, device_t &)> configure = {})
	{
		// The old machine goes first, because the entries, table and driver below are overwritten
		// and it was built over them.
		discard_machine();
		// m_table points into the strings of this copy, so m_entries must stay unchanged until the
		// machine is gone.
		m_entries = definition;
		m_table.clear();
		// An empty name becomes null, as in tables written by hand. FILL and COPY texts are read
		// with base 0, so "0x30" becomes 48 and is stored as a number in the hash field; an empty
		// hash text elsewhere stays an empty string, not null.
		for (const entry &e : m_entries)
			m_table.push_back({ e.name.empty() ? nullptr : e.name.c_str(), number_entry(e) ? rom_number_field(u32(std::stoul(e.hashdata, nullptr, 0))) : e.hashdata.c_str(), e.offset, e.length, e.flags });
		m_table.push_back({ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END });
		// The copy lets each test have its own ROM table while the registered driver stays as it
		// is.
		m_driver = std::make_unique<game_driver>(driver_romtest);
		m_driver->rom = m_table.data();
		m_options.set_value(OPTION_MEDIAPATH, m_dir.path().c_str(), 100);
		m_options.set_value(OPTION_DIFF_DIRECTORY, path("diff").c_str(), 100);
		m_options.set_value(OPTION_THROTTLE, "0", 100);
		// The callback is in place only while the configuration is built, and cleared afterwards
		// so that what it captured is not used by a later one.
		t_configure = std::move(configure);
		m_config = std::make_unique<machine_config>(*m_driver, m_options);
		t_configure = nullptr;
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);

		// Capturing begins here, so messages from building the configuration are left out and
		// m_errors and m_warnings hold the start alone.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		int code = 0;
		try
		{
			emu_test::machine_access::start(*m_machine);
			// Set after the start has returned; a start that throws leaves it false, and
			// discard_machine() then frees the machine without stopping it.
			m_started = true;
		}
		catch (emu_fatalerror &fatal)
		{
			m_fatal = fatal.what();
			// A fatal error without an exit code would give 0 and look like success, so it is
			// turned into -1. Missing files bring their own code, 2.
			code = fatal.exit_code() ? fatal.exit_code() : -1;
		}
		m_errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		m_warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
		return code;
	}

	// the line after a report of missing files: the folders the sets were sought in
	std::string searched() const { return "Folders searched (rompath): " + m_dir.path() + "\n"; }

	// These two types carry a number in the hash field, so start() must not pass their text on as
	// a string.
	static bool number_entry(const entry &e) { return (rom_entry_type(e.flags) == ROMENTRYTYPE_FILL) || (rom_entry_type(e.flags) == ROMENTRYTYPE_COPY); }

	memory_region &memregion(const char *name)
	{
		// The name is relative to the root device and may lead through devices, as in
		// slot:card:cardrom.
		memory_region *const result = m_machine->root_device().memregion(name);
		// A thrown error ends the test with the region's name instead of a null dereference.
		if (!result)
			throw std::logic_error(std::string("no region ") + name);
		return *result;
	}

	// the region written out, for cmp
	std::string dump(const char *name)
	{
		memory_region &r = memregion(name);
		std::string const file = path(std::string(name) + ".dump");
		// The temporary stream is closed at the end of the statement, so the bytes are written out
		// before cmp reads them.
		std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(r.base()), r.bytes());
		return file;
	}

	void expect_same(const std::string &a, const std::string &b) const
	{
		vexo_test::command_result const result = vexo_test::run("cmp " + quote(a) + " " + quote(b) + " 2>&1");
		EXPECT_TRUE(result.ok()) << result.output;
	}

	vexo_test::temp_dir m_dir{ "romload" };
	emu_options m_options;
	emu_test::null_osd m_osd;
	startup_manager m_manager{ m_options, m_osd };
	std::vector<entry> m_entries;
	std::vector<tiny_rom_entry> m_table;
	std::unique_ptr<game_driver> m_driver;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	bool m_started = false;
	std::string m_fatal;
	std::string m_errors;
	std::string m_warnings;
};


// Folder, zip and 7z sets give the same region, by name or, when the member
// was renamed, by CRC.
TEST_F(RomLoadTest, SetsLoadAlikeFromFoldersAndArchives)
{
	make_random("src/a.bin", 0x400, 1);
	make_random("src/b.bin", 0x300, 2);
	// a.bin and b.bin fill 0x400 + 0x300 = 0x700 bytes of the 0x800 region; the 256 zeros stand
	// for the tail that no file covers.
	sh("cat src/a.bin src/b.bin > expected.bin && head -c 256 /dev/zero >> expected.bin");
	file_hashes const a = hashes("src/a.bin");
	file_hashes const b = hashes("src/b.bin");

	// a folder by a member's name in the set's folder is said and passed over
	struct set_case { const char *name; const char *make; const char *folder = nullptr; };
	// A renamed member keeps its CRC, so the loader can match other.bin to a.bin. In the last two
	// cases a folder takes a member's name: it is warned about, and the archive still supplies the
	// data.
	set_case const cases[] =
	{
		{ "folder", "mkdir -p romtest && cp src/a.bin src/b.bin romtest/" },
		{ "zip", "cp src/a.bin src/b.bin . && zip -q -X romtest.zip a.bin b.bin && rm a.bin b.bin" },
		{ "7z", "cp src/a.bin src/b.bin . && 7zz a -bd -bso0 -bsp0 romtest.7z a.bin b.bin && rm a.bin b.bin" },
		{ "zip, renamed member", "cp src/a.bin other.bin && cp src/b.bin b.bin && zip -q -X romtest.zip other.bin b.bin && rm other.bin b.bin" },
		{ "7z, renamed member", "cp src/a.bin other.bin && cp src/b.bin b.bin && 7zz a -bd -bso0 -bsp0 romtest.7z other.bin b.bin && rm other.bin b.bin" },
		{ "zip behind a folder of a member's name", "cp src/a.bin src/b.bin . && zip -q -X romtest.zip a.bin b.bin && rm a.bin b.bin && mkdir -p romtest/a.bin", "romtest/a.bin" },
		{ "7z behind a folder of a member's name", "cp src/a.bin src/b.bin . && 7zz a -bd -bso0 -bsp0 romtest.7z a.bin b.bin && rm a.bin b.bin && mkdir -p romtest/b.bin", "romtest/b.bin" },
	};
	for (const set_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// All three kinds of set are removed first, or a set from an earlier case could supply the
		// files.
		sh("rm -rf romtest romtest.zip romtest.7z && " + std::string(c.make));
		util::archive_file::cache_clear();
		ASSERT_EQ(0, start({ region("main", 0x800), load("a.bin", a.hashdata(), 0, 0x400), load("b.bin", b.hashdata(), 0x400, 0x300) }));
		EXPECT_EQ("", m_errors);
		EXPECT_EQ(c.folder ? path(c.folder) + ": a folder, not a file\n" : std::string(), m_warnings);
		expect_same(path("expected.bin"), dump("main"));
		// The machine and the archive cache go before the next round deletes and rewrites the
		// archives.
		discard_machine();
	}
}


// Pieces placed as the flags say rebuild the source that objcopy, dd and the
// nibble script took apart, byte for byte.
TEST_F(RomLoadTest, InterleavedPiecesRebuildTheirSource)
{
	make_random("src.bin", 0x400, 3);
	// One byte is stored and one skipped, so 0x200 bytes from offset 0 take 0, 2, 4 and so on up
	// to 0x3fe, and the odd half fits between them from offset 1.
	u32 const skip1 = rom_skip_flags(1);
	// Two bytes are stored and two skipped: w0 fills offsets 0, 1, 4, 5 and w1 starts at 2 and
	// fills 2, 3, 6, 7.
	u32 const words = rom_group_flags(2) | rom_skip_flags(2);
	struct interleave_case
	{
		const char *name;
		const char *make;
		// The hash texts are left empty here because the files are made later; the loop fills them
		// in.
		std::vector<entry> definition;
		const char *expected;
	};
	// In groups of three reversed with a skip of 1, file bytes 0, 1, 2 land at 2, 1, 0 and offset
	// 3 stays zero, so 0x300 bytes spread over 0x400. For the split file, the LOAD puts the first
	// 0x200 bytes at 0x200, the CONTINUE puts the next 0x200 at 0, and the RELOAD starts again
	// from the file's beginning.
	interleave_case const cases[] =
	{
		{ "halves", "objcopy -I binary -O binary --interleave=2 --byte=0 src.bin romtest/even.bin && objcopy -I binary -O binary --interleave=2 --byte=1 src.bin romtest/odd.bin",
			{ region("main", 0x400), load("even.bin", "", 0, 0x200, skip1), load("odd.bin", "", 1, 0x200, skip1) }, "src.bin" },
		{ "words", "objcopy -I binary -O binary --interleave=4 --interleave-width=2 --byte=0 src.bin romtest/w0.bin && objcopy -I binary -O binary --interleave=4 --interleave-width=2 --byte=2 src.bin romtest/w1.bin",
			{ region("main", 0x400), load("w0.bin", "", 0, 0x200, words), load("w1.bin", "", 2, 0x200, words) }, "src.bin" },
		{ "swapped", "dd if=src.bin of=romtest/swab.bin conv=swab status=none",
			{ region("main", 0x400), load("swab.bin", "", 0, 0x400, rom_group_flags(2) | FILE_REVERSE) }, "src.bin" },
		{ "nibbles", "python3 FIXTURES nibbles src.bin romtest/lo.bin romtest/hi.bin",
			{ region("main", 0x400), load("lo.bin", "", 0, 0x400, rom_bit_width_flags(4)), load("hi.bin", "", 0, 0x400, rom_bit_width_flags(4) | rom_bit_shift_flags(4)) }, "src.bin" },
		{ "inverted", "cp src.bin romtest/plain.bin && python3 -c \"d = open('src.bin', 'rb').read(); open('expected.bin', 'wb').write(bytes(255 - b for b in d))\"",
			{ region("main", 0x400, REGION_INVERT), load("plain.bin", "", 0, 0x400) }, "expected.bin" },
		{ "groups of three reversed, one byte apart", "head -c 768 src.bin > romtest/g3.bin && python3 -c \"d = open('src.bin', 'rb').read(768); o = bytearray(1024); exec('for g in range(256):\\n for i in range(3): o[4 * g + 2 - i] = d[3 * g + i]'); open('expected.bin', 'wb').write(o)\"",
			{ region("main", 0x400), load("g3.bin", "", 0, 0x300, rom_group_flags(3) | rom_skip_flags(1) | FILE_REVERSE) }, "expected.bin" },
		{ "continue and reload", "cp src.bin romtest/split.bin && tail -c 512 src.bin > expected.bin && head -c 512 src.bin >> expected.bin && cat src.bin >> expected.bin",
			{ region("main", 0x800), load("split.bin", "", 0x200, 0x200), piece(ROMENTRYTYPE_CONTINUE, 0, 0x200), piece(ROMENTRYTYPE_RELOAD, 0x400, 0x400) }, "expected.bin" },
	};
	for (const interleave_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string make = c.make;
		// FIXTURES is a placeholder of 8 characters for the script's quoted path, which is known
		// only at run time.
		if (std::size_t const at = make.find("FIXTURES"); at != std::string::npos)
			make.replace(at, 8, quote(fixtures()));
		sh("rm -rf romtest expected.bin && mkdir romtest && " + make);
		std::vector<entry> definition = c.definition;
		// The hashes can be taken only now that the files exist. CONTINUE and RELOAD pieces have
		// no name and use the file of their LOAD.
		for (entry &e : definition)
			if ((e.flags & ROMENTRY_TYPEMASK) == ROMENTRYTYPE_LOAD)
				e.hashdata = hashes("romtest/" + e.name).hashdata();
		ASSERT_EQ(0, start(definition)) << m_errors;
		EXPECT_EQ("", m_errors + m_warnings);
		expect_same(path(c.expected), dump("main"));
	}
}

TEST_F(RomLoadTest, BigEndianUnitsEndInHostOrder)
{
	// The octal escapes are the bytes 0x12 0x34 0x56 0x78, read as the big-endian units 0x1234 and
	// 0x5678.
	sh("mkdir -p romtest && printf '\\022\\064\\126\\170' > romtest/be.bin");
	ASSERT_EQ(0, start({ region("main", 4, REGION_16BIT | REGION_BIG_ENDIAN), load("be.bin", hashes("romtest/be.bin").hashdata(), 0, 4) }));
	u16 units[2];
	// Copying into u16 values reads the region in the host's byte order, so the test holds on
	// hosts of either order.
	std::memcpy(units, memregion("main").base(), sizeof(units));
	EXPECT_EQ(0x1234, units[0]);
	EXPECT_EQ(0x5678, units[1]);
	EXPECT_EQ(2, memregion("main").bytewidth());
}


// Every line of the report, in the order the files come, with the outcome
// each kind of problem has.
TEST_F(RomLoadTest, ReportsEachProblemOnceInOrder)
{
	make_random("romtest/a.bin", 0x400, 4);
	make_random("other.bin", 0x400, 5);
	// blank files: a stand-in someone made, and one that is blank but for its last byte
	sh(": > romtest/empty.bin && head -c 1024 /dev/zero > romtest/zero.bin && head -c 1024 /dev/zero | tr '\\000' '\\377' > romtest/ff.bin"
		" && head -c 1023 /dev/zero > romtest/almost.bin && printf 'x' >> romtest/almost.bin");
	file_hashes const a = hashes("romtest/a.bin");
	file_hashes const other = hashes("other.bin");
	file_hashes const zero = hashes("romtest/zero.bin");
	file_hashes const ff = hashes("romtest/ff.bin");
	file_hashes const almost = hashes("romtest/almost.bin");
	std::string const tried = TRIED;
	std::string const warning = "WARNING: the machine might not run correctly.\n";
	std::string const missing = "Required files are missing, the machine cannot be run.";

	struct report_case
	{
		const char *name;
		std::vector<entry> files;
		// The line naming the searched folders is not written here; the loop adds it when the
		// start fails.
		std::string errors;
		std::string warnings;
		int exit_code;
	};
	// A report goes out as a whole on one channel. If nothing stops the start it is a warning that
	// closes with the warning line; one required file missing sends all of it, warnings included,
	// to the error channel with exit code 2, as the last case shows.
	report_case const cases[] =
	{
		{ "required file missing", { load("gone.bin", other.hashdata(), 0, 0x400) },
			"gone.bin NOT FOUND" + tried + "\n", "", 2 },
		{ "optional file missing", { load("gone.bin", other.hashdata(), 0, 0x400, FILE_OPTIONAL) },
			"", "OPTIONAL gone.bin NOT FOUND" + tried + "\n" + warning, 0 },
		{ "undumped file missing", { load("gone.bin", "!", 0, 0x400) },
			"", "gone.bin NOT FOUND (NO GOOD DUMP KNOWN)" + tried + "\n" + warning, 0 },
		// a file of no bytes holds nothing of its ROM: missing, as the auditor counts it
		{ "empty file", { load("empty.bin", other.hashdata(), 0, 0x400) },
			path("romtest/empty.bin") + ": an empty file\nempty.bin NOT FOUND" + tried + "\n", "", 2 },
		{ "empty optional file", { load("empty.bin", other.hashdata(), 0, 0x400, FILE_OPTIONAL) },
			"", path("romtest/empty.bin") + ": an empty file\nOPTIONAL empty.bin NOT FOUND" + tried + "\n" + warning, 0 },
		{ "short file", { load("a.bin", a.hashdata(), 0, 0x800) },
			"", "a.bin WRONG LENGTH (expected: 00000800 found: 00000400)\n" + warning, 0 },
		{ "short file with other hashes", { load("a.bin", other.hashdata(), 0, 0x800) },
			"", "a.bin WRONG LENGTH (expected: 00000800 found: 00000400)\na.bin WRONG CHECKSUMS:\n    EXPECTED: " + other.macro() + "\n       FOUND: " + a.macro() + "\n" + warning, 0 },
		{ "wrong CRC shows every hash found", { load("a.bin", "R" + other.crc, 0, 0x400) },
			"", "a.bin WRONG CHECKSUMS:\n    EXPECTED: CRC(" + other.crc + ")\n       FOUND: " + a.macro() + "\n" + warning, 0 },
		{ "blank file of zeros", { load("zero.bin", "R" + other.crc, 0, 0x400) },
			"", "zero.bin WRONG CHECKSUMS:\n    EXPECTED: CRC(" + other.crc + ")\n       FOUND: " + zero.macro() + "\n"
			"zero.bin is a blank stand-in (every byte 0x00), not a dump of the ROM\n" + warning, 0 },
		{ "blank file of ones", { load("ff.bin", "R" + other.crc, 0, 0x400) },
			"", "ff.bin WRONG CHECKSUMS:\n    EXPECTED: CRC(" + other.crc + ")\n       FOUND: " + ff.macro() + "\n"
			"ff.bin is a blank stand-in (every byte 0xff), not a dump of the ROM\n" + warning, 0 },
		{ "blank but its last byte", { load("almost.bin", "R" + other.crc, 0, 0x400) },
			"", "almost.bin WRONG CHECKSUMS:\n    EXPECTED: CRC(" + other.crc + ")\n       FOUND: " + almost.macro() + "\n" + warning, 0 },
		{ "odd length in groups", { load("a.bin", a.hashdata(), 0, 0x3ff, rom_group_flags(2)) },
			"", "Warning in RomModule definition: a.bin length not an even multiple of group size\na.bin WRONG LENGTH (expected: 000003ff found: 00000400)\n" + warning, 0 },
		{ "known bad dump", { load("a.bin", a.hashdata() + "^", 0, 0x400) },
			"", "a.bin ROM NEEDS REDUMP\n" + warning, 0 },
		{ "file never dumped", { load("a.bin", "!", 0, 0x400) },
			"", "a.bin NO GOOD DUMP KNOWN\n" + warning, 0 },
		// a definition without a checksum takes the file as it is, its length still checked
		{ "no checksum known", { load("a.bin", "", 0, 0x400) }, "", "", 0 },
		{ "no checksum known, short file", { load("a.bin", "", 0, 0x800) },
			"", "a.bin WRONG LENGTH (expected: 00000800 found: 00000400)\n" + warning, 0 },
		{ "error beside warnings", { load("a.bin", "!", 0, 0x400), load("opt.bin", other.hashdata(), 0x400, 0x400, FILE_OPTIONAL), load("gone.bin", other.hashdata(), 0x800, 0x400) },
			"a.bin NO GOOD DUMP KNOWN\nOPTIONAL opt.bin NOT FOUND" + tried + "\ngone.bin NOT FOUND" + tried + "\n", "", 2 },
	};
	for (const report_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<entry> definition{ region("main", 0x1000) };
		definition.insert(definition.end(), c.files.begin(), c.files.end());
		EXPECT_EQ(c.exit_code, start(definition));
		EXPECT_EQ(c.errors + (c.exit_code ? searched() : ""), m_errors);
		EXPECT_EQ(c.warnings, m_warnings);
		EXPECT_EQ(c.exit_code ? missing : std::string(), m_fatal);
		EXPECT_EQ(!c.exit_code, m_started);
		// the counts the machine's warning box is made from
		if (m_started)
		{
			// Reported problems must also show in one of the two counts, and a quiet start must
			// leave both at 0.
			EXPECT_EQ(c.warnings.empty(), !m_machine->rom_load().warning_count() && !m_machine->rom_load().known_bad_count());
		}
	}
}

// A missing file that is allowed leaves its bytes random, or the erase value
// in an erased region.
TEST_F(RomLoadTest, MissingFilesLeaveRandomBytesOrTheEraseValue)
{
	// The hash text "!" marks a ROM without a known good dump, so its absence does not stop the
	// start.
	ASSERT_EQ(0, start({ region("main", 0x100, REGION_ERASE | rom_erase_value_flags(0x5a)), load("gone.bin", "!", 0, 0x100) }));
	EXPECT_EQ(std::string(0x100, '\x5a'), std::string(reinterpret_cast<const char *>(memregion("main").base()), 0x100));
	ASSERT_EQ(0, start({ region("main", 0x100), load("gone.bin", "!", 0, 0x100) }));
	const u8 *const base = memregion("main").base();
	// Of 256 random bytes about one is zero on average, so more than 128 nonzero ones is a bound
	// chance will not miss, while a cleared region would give 0.
	EXPECT_GT(std::count_if(base, base + 0x100, [] (u8 b) { return b != 0; }), 0x80);
}


// The "bios" option by number from 0, by name in any case, "default" in any
// case; the files of the sets not chosen are never looked for.
TEST_F(RomLoadTest, BiosOptionChoosesTheSet)
{
	// gamma.bin does not exist, so a look for it would put an error in the report. The two fills
	// leave the chosen set visible in the first byte.
	std::vector<entry> const definition =
	{
		{ "alpha", "Alpha", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
		{ "beta", "Beta", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
		{ "gamma", "Gamma", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) },
		{ "beta", "", 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
		region("main", 0x10, REGION_ERASE),
		{ "", "0x11", 0, 0x10, ROMENTRYTYPE_FILL | rom_bios_flags(1) },
		{ "", "0x22", 0, 0x10, ROMENTRYTYPE_FILL | rom_bios_flags(2) },
		load("gamma.bin", "R12345678", 0, 0x10, rom_bios_flags(3)),
	};
	// The option counts from 0 but BIOS numbers start at 1, so "0" gives system_bios() 1 and "1"
	// gives 2. An unknown name falls back on the default, beta, with a warning.
	struct bios_case { const char *option; u8 bios; std::string warnings; };
	bios_case const cases[] =
	{
		{ "", 2, "" },
		{ "0", 1, "" },
		{ "1", 2, "" },
		{ "DeFault", 2, "" },
		{ "ALPHA", 1, "" },
		{ "delta", 2, ":: invalid BIOS \"delta\", reverting to default\nWARNING: the machine might not run correctly.\n" },
	};
	for (const bios_case &c : cases)
	{
		SCOPED_TRACE(c.option);
		m_options.set_value(OPTION_BIOS, c.option, 151);
		ASSERT_EQ(0, start(definition)) << m_errors;
		EXPECT_EQ(c.bios, m_machine->root_device().system_bios());
		EXPECT_EQ(c.bios == 1 ? 0x11 : 0x22, memregion("main").base()[0]);
		EXPECT_EQ(c.warnings, m_warnings);
		EXPECT_EQ("", m_errors);
	}
}

TEST_F(RomLoadTest, SlotOptionBiosReachesItsCard)
{
	ASSERT_EQ(0, start({ region("main", 1) }, add_card_slot));
	EXPECT_EQ(0x11, memregion("slot:card:cardrom").base()[0]);
	// The options outlive a start, so the choice set here reaches the next one. C2 in capitals
	// still finds the set named c2.
	m_options.set_slot_option("slot", "card,bios=C2");
	ASSERT_EQ(0, start({ region("main", 1) }, add_card_slot));
	EXPECT_EQ(0x22, memregion("slot:card:cardrom").base()[0]);
	EXPECT_EQ("", m_errors + m_warnings);
}

// Broken definitions stop the start at once; sums that would wrap in 32 bits
// are caught before anything is written.
TEST_F(RomLoadTest, BrokenDefinitionsStopWithTheirText)
{
	struct broken_case { const char *name; std::vector<entry> entries; const char *fatal; };
	// Wrapped sums would look valid: 0xfffffff0 + 0x20 is 0x10 in 32 bits, inside the 0x100 bytes
	// of main. With a skip of 1, the last of 0x80000001 bytes falls at 0x80000000 * 2, which wraps
	// to 0.
	broken_case const cases[] =
	{
		{ "reload first", { piece(ROMENTRYTYPE_RELOAD, 0, 0x10) }, "ROM_RELOAD not preceded by ROM_LOAD\n" },
		{ "continue first", { piece(ROMENTRYTYPE_CONTINUE, 0, 0x10) }, "ROM_CONTINUE not preceded by ROM_LOAD\n" },
		{ "ignore first", { piece(ROMENTRYTYPE_IGNORE, 0, 0x10) }, "ROM_IGNORE not preceded by ROM_LOAD\n" },
		{ "load past the end", { load("gone.bin", "!", 0xf0, 0x20) }, "gone.bin out of memory region space\n" },
		{ "load offset wraps", { load("gone.bin", "!", 0xfffffff0, 0x20) }, "gone.bin out of memory region space\n" },
		{ "load skips wrap", { load("gone.bin", "!", 0, 0x80000001, rom_skip_flags(1)) }, "gone.bin out of memory region space\n" },
		{ "load groups wrap", { load("gone.bin", "!", 0x10, 0xfffffff0, rom_group_flags(16) | rom_skip_flags(15)) }, "gone.bin out of memory region space\n" },
		{ "load of nothing", { load("gone.bin", "!", 0, 0) }, "gone.bin has an invalid length\n" },
		{ "fill past the end", { { "", "0xff", 0xf0, 0x20, ROMENTRYTYPE_FILL } }, "FILL out of memory region space\n" },
		{ "fill offset wraps", { { "", "0xff", 0xffffff00, 0x200, ROMENTRYTYPE_FILL } }, "FILL out of memory region space\n" },
		{ "fill of nothing", { { "", "0xff", 0, 0, ROMENTRYTYPE_FILL } }, "FILL has an invalid length\n" },
		{ "copy past the end", { { "src", "0x0", 0xf0, 0x20, ROMENTRYTYPE_COPY } }, "COPY out of target memory region space\n" },
		{ "copy of nothing", { { "src", "0x0", 0, 0, ROMENTRYTYPE_COPY } }, "COPY has an invalid length\n" },
		{ "copy from nowhere", { { "nosuch", "0x0", 0, 0x10, ROMENTRYTYPE_COPY } }, "COPY from an invalid region\n" },
		{ "copy past the source", { { "src", "0x30", 0, 0x20, ROMENTRYTYPE_COPY } }, "COPY out of source memory region space\n" },
		{ "copy source wraps", { { "src", "0xffffffff", 0, 2, ROMENTRYTYPE_COPY } }, "COPY out of source memory region space\n" },
	};
	for (const broken_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// main comes last so that the entries of the case belong to it; src with its 0x40 bytes is
		// there for the copies, where 0x30 + 0x20 = 0x50 passes its end.
		std::vector<entry> definition{ region("src", 0x40), region("main", 0x100) };
		definition.insert(definition.end(), c.entries.begin(), c.entries.end());
		EXPECT_EQ(-1, start(definition));
		EXPECT_EQ(std::string("Error in RomModule definition: ") + c.fatal, m_fatal);
	}
}

TEST_F(RomLoadTest, FillsWithAStrideAndCopiesBetweenRegions)
{
	make_random("romtest/a.bin", 0x40, 6);
	// A skip of 2 puts the fill byte at 1, 4 and 7. The copy takes 0x30 to 0x3f of src, exactly up
	// to its end, and src stands first so that its bytes are loaded by then.
	ASSERT_EQ(0, start({
		region("src", 0x40), load("a.bin", hashes("romtest/a.bin").hashdata(), 0, 0x40),
		region("main", 0x20),
		{ "", "0xa5", 1, 7, ROMENTRYTYPE_FILL | rom_skip_flags(2) },
		{ "src", "0x30", 0x10, 0x10, ROMENTRYTYPE_COPY } }));
	const u8 *const main = memregion("main").base();
	// The length is given because the text starts with a zero byte, which would otherwise end the
	// string at once.
	std::string const expected_fill = std::string("\0\xa5\0\0\xa5\0\0\xa5\0\0", 10);
	EXPECT_EQ(expected_fill, std::string(reinterpret_cast<const char *>(main), 10));
	EXPECT_EQ(bytes("romtest/a.bin").substr(0x30, 0x10), std::string(reinterpret_cast<const char *>(main) + 0x10, 0x10));
}

// Parameters are stored by full tag with their value.
TEST_F(RomLoadTest, ParametersReachTheMachine)
{
	ASSERT_EQ(0, start({ { "speed", "fast", 0, 0, ROMENTRYTYPE_PARAMETER }, region("main", 1) }));
	EXPECT_EQ("fast", m_machine->parameters().lookup(":speed"));
}


// Disks from images without stored hunks: by name, through the parent's SHA-1
// under another name, and the report of each problem.
TEST_F(RomLoadTest, DisksOpenAndReport)
{
	std::string const s1 = "0123456789abcdef0123456789abcdef01234567";
	std::string const s2 = "fedcba9876543210fedcba9876543210fedcba98";
	std::string const warning = "WARNING: the machine might not run correctly.\n";
	// the 12 bytes of "not an image" hold no header: the file and its fault are named
	std::string const cut = " (" + path("romtest/hd.chd") + ": 124 bytes at offset 0 pass the end of the file (12 bytes))";
	struct disk_case
	{
		// The name also steers the test: cases with "not an image" in it get a junk file, and
		// those beginning with "writeable" run the difference-file checks, so renaming a case can
		// change what it does.
		const char *name;
		std::string make;
		entry disk;
		std::string errors;
		std::string warnings;
		int exit_code;
		std::string opened_sha1;
	};
	// clonedisk has no file of that name; it is found since romparent's table lists parentdisk
	// with the same SHA-1. A disk with the wrong SHA-1 is still opened, with a warning. The new
	// difference image has no digest of its own yet, hence the 40 zeros.
	disk_case const cases[] =
	{
		{ "by name", "chd romtest/hd.chd 5 " + s1, load("hd", "S" + s1, 0, 0, DISK_READONLY), "", "", 0, s1 },
		{ "version 4 image", "chd romtest/hd.chd 4 " + s1, load("hd", "S" + s1, 0, 0, DISK_READONLY), "", "", 0, s1 },
		{ "version 3 image", "chd romtest/hd.chd 3 " + s1, load("hd", "S" + s1, 0, 0, DISK_READONLY), "", "", 0, s1 },
		{ "parent's disk under another name", std::string("chd romparent/parentdisk.chd 5 ") + PARENT_DISK_SHA1,
			load("clonedisk", std::string("S") + PARENT_DISK_SHA1, 0, 0, DISK_READONLY), "", "", 0, PARENT_DISK_SHA1 },
		{ "wrong SHA-1", "chd romtest/hd.chd 5 " + s2, load("hd", "S" + s1, 0, 0, DISK_READONLY),
			"", "hd.chd WRONG CHECKSUMS:\n    EXPECTED: SHA1(" + s1 + ")\n       FOUND: SHA1(" + s2 + ")\n" + warning, 0, s2 },
		{ "known bad dump", "chd romtest/hd.chd 5 " + s1, load("hd", "S" + s1 + "^", 0, 0, DISK_READONLY), "", "hd.chd CHD NEEDS REDUMP\n" + warning, 0, s1 },
		{ "not an image", "", load("hd", "S" + s1, 0, 0, DISK_READONLY), "hd.chd CHD ERROR: read error" + cut + "\n", "", 2, "" },
		{ "optional, not an image", "", load("hd", "S" + s1, 0, 0, DISK_READONLY | FILE_OPTIONAL), "", "hd.chd CHD ERROR: read error" + cut + "\n" + warning, 0, "" },
		{ "missing", "", load("hd", "S" + s1, 0, 0, DISK_READONLY), "hd.chd NOT FOUND\n", "", 2, "" },
		{ "missing, never dumped", "", load("hd", "!", 0, 0, DISK_READONLY), "", "hd.chd NOT FOUND (NO GOOD DUMP KNOWN)\n" + warning, 0, "" },
		{ "no checksum known", "chd romtest/hd.chd 5 " + s2, load("hd", "", 0, 0, DISK_READONLY), "", "", 0, s2 },
		{ "no checksum known, missing", "", load("hd", "", 0, 0, DISK_READONLY), "hd.chd NOT FOUND\n", "", 2, "" },
		{ "writeable: a difference image is made", "chd romtest/hd.chd 5 " + s1, load("hd", "S" + s1, 0, 0), "", "", 0, std::string(40, '0') },
	};
	for (const disk_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The diff folder goes too, or a difference file from an earlier case would be opened
		// again.
		sh("rm -rf romtest romparent diff && mkdir romtest romparent");
		if (c.make.empty() && std::string(c.name).find("not an image") != std::string::npos)
			sh("printf 'not an image' > romtest/hd.chd");
		else if (!c.make.empty())
			sh("python3 " + quote(fixtures()) + " " + c.make);
		bool const writeable = std::string(c.name).rfind("writeable", 0) == 0;
		std::vector<u8> const pattern(4096, 0x5c);
		if (writeable)
		{
			// hunk 3 of the parent holds data, to show through the difference file
			chd_file parent;
			// The data is written straight into the image, and the file is closed at the end of
			// this block, before the loader opens it.
			ASSERT_EQ(CHDERR_NONE, parent.open(path("romtest/hd.chd").c_str(), true));
			ASSERT_EQ(CHDERR_NONE, parent.write_hunk(3, pattern.data()));
		}
		EXPECT_EQ(c.exit_code, start({ region("disks", 0, REGION_DISK_DATA), c.disk }));
		EXPECT_EQ(c.errors + (c.exit_code ? searched() : ""), m_errors);
		EXPECT_EQ(c.warnings, m_warnings);
		if (c.exit_code)
			continue;
		chd_file *const chd = m_machine->rom_load().get_disk_handle(":disks");
		if (c.opened_sha1.empty())
		{
			EXPECT_EQ(nullptr, chd);
			continue;
		}
		ASSERT_NE(nullptr, chd);
		EXPECT_EQ(c.opened_sha1, chd->sha1().as_string());
		// Handles are found by the full tag only: a shortened tag or one without the leading colon
		// gives null.
		EXPECT_EQ(nullptr, m_machine->rom_load().get_disk_handle(":disk"));
		EXPECT_EQ(nullptr, m_machine->rom_load().get_disk_handle("disks"));
		if (!writeable)
			continue;

		// the difference file: version 5, uncompressed, the parent's digest and sizes
		chd_file diff;
		ASSERT_EQ(CHDERR_NONE, diff.open(path("diff/hd.dif").c_str()));
		EXPECT_EQ(5U, diff.header_version());
		EXPECT_FALSE(diff.is_compressed());
		EXPECT_EQ(s1, diff.parent_sha1().as_string());
		EXPECT_EQ(0x100000U, diff.logical_size());
		EXPECT_EQ(4096U, diff.hunk_size());
		EXPECT_EQ(512U, diff.unit_size());
		diff.close();
		// Offset 5000 lies in hunk 1 (4096 to 8191), so hunk 3 stays untouched and must still come
		// from the parent.
		ASSERT_EQ(CHDERR_NONE, chd->write_bytes(5000, "written", 7));

		// the next start opens it again: what was written, and the parent's hunks elsewhere
		for (const char *round : { "second start", "after an empty file" })
		{
			SCOPED_TRACE(round);
			ASSERT_EQ(0, start({ region("disks", 0, REGION_DISK_DATA), c.disk }));
			EXPECT_EQ("", m_errors);
			chd_file *const again = m_machine->rom_load().get_disk_handle(":disks");
			ASSERT_NE(nullptr, again);
			std::vector<u8> back(4096);
			ASSERT_EQ(CHDERR_NONE, again->read_hunk(3, back.data()));
			EXPECT_EQ(pattern, back);
			// Eight zero bytes for seven read ones keep the text terminated.
			char text[8] = {};
			ASSERT_EQ(CHDERR_NONE, again->read_bytes(5000, text, 7));
			// In the second round the file had been cut to 0 bytes, so the difference image was
			// made anew: the written text is gone and the parent's zeros show.
			EXPECT_STREQ(std::string(round) == "second start" ? "written" : "", text);
			// a failed creation leaves an empty file, which is made anew
			discard_machine();
			sh("truncate -s 0 diff/hd.dif");
		}
	}
}


// The progress counts only the files of the chosen BIOS, before each file
// is looked for; a menu on screen keeps the texts away.
TEST_F(RomLoadTest, ProgressCountsTheChosenFilesOnly)
{
	make_random("romtest/a.bin", 0x100, 7);
	make_random("romtest/c.bin", 0x100, 8);
	// Set one is chosen, so b.bin is neither counted nor sought; it does not exist and would be
	// reported otherwise.
	std::vector<entry> const definition =
	{
		{ "one", "", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
		{ "two", "", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
		region("main", 0x400),
		load("a.bin", hashes("romtest/a.bin").hashdata(), 0, 0x100),
		load("b.bin", "R12345678", 0x100, 0x300, rom_bios_flags(2)),
		load("c.bin", hashes("romtest/c.bin").hashdata(), 0x200, 0x100),
	};
	ASSERT_EQ(0, start(definition));
	// Two files count: 0 of 2 are done before a.bin and 1 of 2 before c.bin, hence 0% and 50%.
	EXPECT_EQ((std::vector<std::string>{ "Loading Machine (0%)", "Loading Machine (50%)", "Loading Complete" }), m_manager.ui->texts);
	EXPECT_FALSE(m_manager.ui->forced);
	EXPECT_EQ("", m_errors + m_warnings);

	// Set on the manager, which passes it to the UI created by the next start.
	m_manager.menu_active = true;
	ASSERT_EQ(0, start(definition));
	EXPECT_TRUE(m_manager.ui->texts.empty());
}


// A disk handed in by path joins the loader's disks; the search the auditor
// shares finds a system's disk through its parent.
TEST_F(RomLoadTest, DisksByPathAndTheSharedSearch)
{
	sh("mkdir -p romparent && python3 " + quote(fixtures()) + " chd romparent/parentdisk.chd 5 " + PARENT_DISK_SHA1 + " && python3 " + quote(fixtures()) + " chd other.chd 4 " + PARENT_DISK_SHA1);
	ASSERT_EQ(0, start({ region("main", 1) }));
	rom_load_manager &loader = m_machine->rom_load();
	EXPECT_EQ(CHDERR_FILE_NOT_FOUND, loader.set_disk_handle(":cd", path("absent.chd").c_str()));
	// A failed open must not leave a handle under the tag.
	EXPECT_EQ(nullptr, loader.get_disk_handle(":cd"));
	EXPECT_EQ(CHDERR_NONE, loader.set_disk_handle(":cd", path("other.chd").c_str()));
	ASSERT_NE(nullptr, loader.get_disk_handle(":cd"));
	// other.chd is version 4 but carries the same digest as the parent's disk, so the version
	// shows which file was opened.
	EXPECT_EQ(4U, loader.get_disk_handle(":cd")->header_version());

	// No clonedisk.chd exists; the SHA-1 leads through romparent's table to parentdisk.chd. The
	// unknown digest below matches nothing, and the parent's file is not given in its place.
	rom_entry const disk(std::string("clonedisk"), std::string("S") + PARENT_DISK_SHA1, 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY);
	chd_file chd;
	EXPECT_EQ(CHDERR_NONE, rom_load_manager::open_disk_image(m_options, m_machine->root_device(), &disk, chd));
	EXPECT_EQ(PARENT_DISK_SHA1, chd.sha1().as_string());
	rom_entry const unknown(std::string("clonedisk"), "S0123456789abcdef0123456789abcdef01234567", 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY);
	chd_file none;
	EXPECT_EQ(CHDERR_FILE_NOT_FOUND, rom_load_manager::open_disk_image(m_options, m_machine->root_device(), &unknown, none));
	EXPECT_FALSE(none.is_open());
}

} // anonymous namespace


// A software part's regions on the mounting device, from the locations of
// the item and its parent, the owner's folders after them; a remount frees
// and makes them again.
TEST_F(RomLoadTest, SoftwarePartsLoadAlongTheirItemsLocations)
{
	make_random("src/a.bin", 0x10, 21);
	file_hashes const a = hashes("src/a.bin");
	// The size of 16 matches the 0x10 bytes of a.bin. extra goes inside the opening tag and gives
	// the parent or the support status.
	auto const item = [&a] (const char *name, const char *extra, const char *rom) {
		return std::string("<software name=\"") + name + "\"" + extra + "><description>D</description><year>1</year><publisher>P</publisher>"
				"<part name=\"cart\" interface=\"testcart\"><dataarea name=\"cart\" size=\"16\">"
				"<rom name=\"" + rom + "\" size=\"16\" crc=\"" + a.crc + "\" sha1=\"" + a.sha1 + "\"/></dataarea></part></software>";
	};
	fs::create_directories(path("hash"));
	// x is a clone of y and only y has a set on disk, so loading x proves the way through the
	// parent. The stream is a temporary, closed at the end of the statement, before start() reads
	// the list.
	std::ofstream(path("hash/l.xml")) << "<softwarelist name=\"l\">" << item("y", "", "a.bin") << item("x", " cloneof=\"y\" supported=\"partial\"", "a.bin")
			<< item("lost", "", "b.bin") << item("loop1", " cloneof=\"loop2\"", "a.bin") << item("loop2", " cloneof=\"loop1\"", "a.bin")
			<< item("dots", "", "../src/a.bin") << "</softwarelist>";
	// from the folder dots, the escaping name would reach src/a.bin
	sh("mkdir -p l dots && cd src && zip -q ../l/y.zip a.bin");
	m_options.set_value(OPTION_HASHPATH, path("hash").c_str(), 100);
	// The empty definition leaves just an END record, so the system itself has nothing to load and
	// the software loads below are what is tested.
	ASSERT_EQ(0, start({}, [] (machine_config &config, device_t &) {
		dynamic_cast<software_list_device &>(config.device_add("swlist", SOFTWARE_LIST, 0)).set_list_name("l");
	})) << m_fatal << m_errors;
	software_list_device &swlist = dynamic_cast<software_list_device &>(*m_machine->root_device().subdevice("swlist"));

	// The list's folders come before the plain names, and in each group the item before its
	// parent.
	EXPECT_EQ((std::vector<std::string>{ "l/x", "l/y", "x", "y" }), rom_load_manager::get_software_searchpath(swlist, *swlist.find("x")));
	// a loop of parents ends at the repeated item
	EXPECT_EQ((std::vector<std::string>{ "l/loop1", "l/loop2", "loop1", "loop2" }), rom_load_manager::get_software_searchpath(swlist, *swlist.find("loop1")));

	rom_load_manager &loader = m_machine->rom_load();
	const rom_entry *const first = &swlist.find("x")->parts().front().rom_entries().front();
	// The second mount meets the cart region left by the first and has to end with the same bytes.
	for (int mount = 0; mount < 2; ++mount)
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		loader.load_software_part_region(m_machine->root_device(), swlist, "x", first);
		expect_same(path("src/a.bin"), dump("cart"));
		EXPECT_EQ("Support for software x (in list l) is only partial\n", loader.software_warning_text());
		// the support warning is printed only with a count to report; the UI reads it
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	}

	// missing files end the load; the report names the item's locations, then the owner's
	const rom_entry *const lost = &swlist.find("lost")->parts().front().rom_entries().front();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::string fatal;
	int code = 0;
	try
	{
		loader.load_software_part_region(m_machine->root_device(), swlist, "lost", lost);
	}
	catch (emu_fatalerror &error)
	{
		fatal = error.what();
		code = error.exit_code();
	}
	EXPECT_EQ(2, code);
	EXPECT_EQ("Required files are missing, the machine cannot be run.", fatal);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("b.bin NOT FOUND (tried in l/lost lost romtest romparent romgrand)\n"))
			<< capture.text(OSD_OUTPUT_CHANNEL_ERROR);

	// a list's file name that is no plain name is never opened
	code = 0;
	try
	{
		// The code was reset above, so a 2 can only come from this load: the name is refused and
		// the file counts as missing.
		loader.load_software_part_region(m_machine->root_device(), swlist, "dots", &swlist.find("dots")->parts().front().rom_entries().front());
	}
	catch (emu_fatalerror &error)
	{
		code = error.exit_code();
	}
	EXPECT_EQ(2, code);
}

// A software disk is found in the folder named after the list, and under a
// parent item's name when the parent holds a disk of the same SHA-1.
TEST_F(RomLoadTest, SoftwareDisksAlongTheListAndTheParents)
{
	auto const item = [] (const char *name, const char *extra, const char *disk) {
		return std::string("<software name=\"") + name + "\"" + extra + "><description>D</description><year>1</year><publisher>P</publisher>"
				"<part name=\"hdd\" interface=\"testhdd\"><diskarea name=\"disk\"><disk name=\"" + disk + "\" sha1=\"" + PARENT_DISK_SHA1 + "\"/></diskarea></part></software>";
	};
	fs::create_directories(path("hash"));
	std::ofstream(path("hash/l.xml")) << "<softwarelist name=\"l\">" << item("y", "", "ydisk") << item("x", " cloneof=\"y\"", "xdisk")
			<< item("z", "", "listdisk") << "</softwarelist>";
	// The disk of x exists only as ydisk in its parent's folder, and that of z lies directly in
	// the list's folder.
	sh("mkdir -p l/y && python3 " + quote(fixtures()) + " chd l/y/ydisk.chd 5 " + PARENT_DISK_SHA1
			+ " && python3 " + quote(fixtures()) + " chd l/listdisk.chd 5 " + PARENT_DISK_SHA1);
	m_options.set_value(OPTION_HASHPATH, path("hash").c_str(), 100);
	ASSERT_EQ(0, start({}, [] (machine_config &config, device_t &) {
		dynamic_cast<software_list_device &>(config.device_add("swlist", SOFTWARE_LIST, 0)).set_list_name("l");
	})) << m_fatal << m_errors;
	software_list_device &swlist = dynamic_cast<software_list_device &>(*m_machine->root_device().subdevice("swlist"));
	// Record 0 is the region of the disk area and record 1 the disk. The pointer leads into the
	// list's own records, so it must not outlive the machine.
	auto const disk_of = [&swlist] (const char *name) { return &swlist.find(name)->parts().front().rom_entries()[1]; };

	chd_file clone;
	EXPECT_EQ(CHDERR_NONE, rom_load_manager::open_disk_image(m_options, swlist, *swlist.find("x"), disk_of("x"), clone));
	EXPECT_EQ(PARENT_DISK_SHA1, clone.sha1().as_string());
	chd_file listed;
	EXPECT_EQ(CHDERR_NONE, rom_load_manager::open_disk_image(m_options, swlist, *swlist.find("z"), disk_of("z"), listed));
	// a parent has no child's disk to give
	chd_file parent;
	rom_entry const other(std::string("xdisk"), "S0123456789abcdef0123456789abcdef01234567", 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY);
	// The search goes from an item up to its parents; y is the parent, and its clone x is not
	// consulted.
	EXPECT_EQ(CHDERR_FILE_NOT_FOUND, rom_load_manager::open_disk_image(m_options, swlist, *swlist.find("y"), &other, parent));
}
