// ROM description records: expansion, the walks and the file sizes.
#include "media/romentry.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that ROM description tables expand into the right rom_entry records, and that flags, file
// sizes and walks over those records come out right. The plain tests build a table from small
// helpers and hand it straight to the free functions. The RomEntryTest cases go through a device,
// since the region and parameter walks start from one: the fixture copies a table into a board
// device while a small machine is configured, and the device then offers it as its own
// description. A table with entries has to close with END_ENTRY, as the fixture does not add it.
DECLARE_DEVICE_TYPE(ROMENTRY_TEST_BOARD, romentry_board_device)

// A device whose description is the test's table.
class romentry_board_device : public device_t
{
public:
	romentry_board_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ROMENTRY_TEST_BOARD, tag, owner, clock)
	{
	}

	// device_rom_region() hands out this vector's own storage, so changing the vector afterwards
	// would leave that pointer dangling.
	std::vector<tiny_rom_entry> roms;

protected:
	// An empty vector has no END record to stop at, so it is reported as no description at all.
	const tiny_rom_entry *device_rom_region() const override { return roms.empty() ? nullptr : roms.data(); }
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(ROMENTRY_TEST_BOARD, romentry_board_device, "romentry_test_board", "ROM Entry Test Board")

constexpr tiny_rom_entry END_ENTRY{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END };

tiny_rom_entry region(const char *tag, u32 length, u32 flags = 0) { return { tag, nullptr, 0, length, ROMENTRYTYPE_REGION | flags }; }
tiny_rom_entry load(const char *name, u32 offset, u32 length, u32 flags = 0) { return { name, "R12345678", offset, length, ROMENTRYTYPE_LOAD | flags }; }
// Without a name or hashes of its own, such a record goes on with the LOAD before it, and
// FILE_INHERIT makes it take that record's placement flags.
tiny_rom_entry piece(u32 type, u32 offset, u32 length) { return { nullptr, nullptr, offset, length, type | FILE_INHERIT }; }
tiny_rom_entry parameter(const char *tag, const char *value) { return { tag, value, 0, 0, ROMENTRYTYPE_PARAMETER }; }

// the records of a device carrying the given description
class RomEntryTest : public ::testing::Test
{
protected:
	device_t &device_with(std::vector<tiny_rom_entry> entries)
	{
		m_machine = std::make_unique<emu_test::mini_machine>([entries = std::move(entries)] (machine_config &config, device_t &)
		{
			static_cast<romentry_board_device &>(config.device_add("board", ROMENTRY_TEST_BOARD, 0)).roms = entries;
		});
		return m_machine->device("board");
	}

	std::unique_ptr<emu_test::mini_machine> m_machine;
};

} // anonymous namespace


TEST(RomEntry, ExpandsEachKindOfEntry)
{
	struct case_t { tiny_rom_entry tiny; const char *name; const char *hashdata; };
	// FILL and COPY keep a number in the hash field, written with rom_number_field() and read back
	// as hex text: 0xff becomes "0xff", and a null field counts as 0 and gives "0x0". Null names
	// become empty strings, so readers need no null check.
	case_t const cases[] = {
		{ { "prg.bin", "R12345678", 0x10, 0x20, ROMENTRYTYPE_LOAD | FILE_OPTIONAL }, "prg.bin", "R12345678" },
		{ { nullptr, nullptr, 0x40, 0x100, ROMENTRYTYPE_FILL }, "", "0x0" },
		{ { nullptr, rom_number_field(0xff), 0x40, 0x100, ROMENTRYTYPE_FILL }, "", "0xff" },
		{ { "src", rom_number_field(0), 0, 0x100, ROMENTRYTYPE_COPY }, "src", "0x0" },
		{ { "src", rom_number_field(0xfffffffe), 0, 0x100, ROMENTRYTYPE_COPY }, "src", "0xfffffffe" },
		{ { "game", "Game BIOS", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) }, "game", "Game BIOS" },
		{ { "tag", "value", 0, 0, ROMENTRYTYPE_PARAMETER }, "tag", "value" },
		{ { nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }, "", "" },
	};
	for (case_t const &c : cases)
	{
		rom_entry const entry(c.tiny);
		SCOPED_TRACE(c.hashdata);
		EXPECT_EQ(c.name, entry.name());
		EXPECT_EQ(c.hashdata, entry.hashdata());
		EXPECT_EQ(c.tiny.offset, entry.offset());
		EXPECT_EQ(c.tiny.length, entry.length());
		EXPECT_EQ(c.tiny.flags, entry.flags());
	}

	// This constructor takes its texts as given, without the number conversion. With every flag
	// bit set, type() still yields 15, so it looks at the low four bits alone.
	rom_entry const direct("name", "S0", 1, 2, 0xffffffff);
	EXPECT_EQ("name", direct.name());
	EXPECT_EQ("S0", direct.hashdata());
	EXPECT_EQ(1U, direct.offset());
	EXPECT_EQ(2U, direct.length());
	EXPECT_EQ(0xffffffffU, direct.flags());
	EXPECT_EQ(15U, direct.type());
}

TEST(RomEntry, BuildStopsAtTheFirstEnd)
{
	tiny_rom_entry const table[] = { region("a", 1), END_ENTRY, region("b", 1) };
	std::vector<rom_entry> const entries = rom_build_entries(table);
	ASSERT_EQ(2U, entries.size());
	EXPECT_EQ(ROMENTRYTYPE_END, entries[1].type());

	// A null table still gives one END record, so a walk has a record to stop at.
	std::vector<rom_entry> const none = rom_build_entries(nullptr);
	ASSERT_EQ(1U, none.size());
	EXPECT_EQ("", none[0].name());
	EXPECT_EQ("", none[0].hashdata());
	EXPECT_EQ(0U, none[0].offset());
	EXPECT_EQ(0U, none[0].length());
	EXPECT_EQ(ROMENTRYTYPE_END, none[0].flags());
}

TEST(RomEntry, FlagFields)
{
	u32 const flags = rom_group_flags(16) | rom_skip_flags(15) | rom_bit_width_flags(4) | rom_bit_shift_flags(4) | rom_bios_flags(2);
	// The group is stored less one, so 16 and a skip of 15 each fill a hex digit with f, giving
	// ff00. The width and shift of 4 give 440000 and BIOS 2 gives 2000000, which add up to
	// 0x0244ff00.
	EXPECT_EQ(0x0244ff00U, flags);
	EXPECT_EQ(16U, rom_file_group(flags));
	EXPECT_EQ(15U, rom_file_skip(flags));
	EXPECT_EQ(4U, rom_file_bit_width(flags));
	EXPECT_EQ(4U, rom_file_bit_shift(flags));
	EXPECT_EQ(2U, rom_file_bios(flags));
	// Zero fields stand for the ordinary case: groups of one byte, all 8 bits wide.
	EXPECT_EQ(1U, rom_file_group(0));
	EXPECT_EQ(8U, rom_file_bit_width(0));
	// The erase value lands in bits 16 to 23, where a LOAD keeps its bit width and shift, so the
	// entry type decides how these bits are read.
	EXPECT_EQ(0xa5U, rom_region_erase_value(REGION_ERASE | rom_erase_value_flags(0xa5)));
	EXPECT_EQ(0x00a52000U, REGION_ERASE | rom_erase_value_flags(0xa5));
}

TEST(RomEntry, InheritingEntriesTakeTheLastOwnFlags)
{
	u32 remembered = 0;
	// nothing remembered yet: only the entry's own low bits count
	EXPECT_EQ(ROMENTRYTYPE_CONTINUE | FILE_INHERIT, rom_effective_flags(ROMENTRYTYPE_CONTINUE | FILE_INHERIT | rom_group_flags(4), remembered));
	EXPECT_EQ(0U, remembered);

	u32 const loadflags = ROMENTRYTYPE_LOAD | FILE_REVERSE | rom_group_flags(2) | rom_skip_flags(1) | rom_bios_flags(3);
	EXPECT_EQ(loadflags, rom_effective_flags(loadflags, remembered));
	EXPECT_EQ(loadflags, remembered);

	// own type, disk and optional bits kept; own reverse and higher bits dropped
	u32 const own = ROMENTRYTYPE_RELOAD | FILE_INHERIT | FILE_OPTIONAL | DISK_READONLY | FILE_REVERSE | rom_skip_flags(7);
	// The record's own skip of 7 gives way to the remembered 1, and group 2 and BIOS 3 come along
	// from the LOAD.
	EXPECT_EQ(ROMENTRYTYPE_RELOAD | FILE_INHERIT | FILE_OPTIONAL | DISK_READONLY | loadflags, rom_effective_flags(own, remembered));
	EXPECT_EQ(loadflags, remembered);
}

TEST(RomEntry, FileSize)
{
	struct case_t { std::vector<tiny_rom_entry> file; u32 size; };
	// Lengths are not simply added up. In the first case 0x1000 + 0x1000 gives 0x2000 and the
	// RELOAD raises nothing; in the third the result is 0x400, not the 0x500 of all three lengths.
	// An IGNORE counts, since its bytes are in the file though not in the region.
	case_t const cases[] = {
		{ { load("a", 0, 0x1000), piece(ROMENTRYTYPE_CONTINUE, 0x2000, 0x1000), piece(ROMENTRYTYPE_RELOAD, 0x4000, 0x1000) }, 0x2000 },
		{ { load("a", 0, 0x800), piece(ROMENTRYTYPE_IGNORE, 0, 0x800) }, 0x1000 },
		{ { load("a", 0, 0x100), piece(ROMENTRYTYPE_RELOAD, 0, 0x100), piece(ROMENTRYTYPE_CONTINUE, 0, 0x300) }, 0x400 },
		// a fill between pieces ends the file
		{ { load("a", 0, 0x100), { nullptr, nullptr, 0, 0x1000, ROMENTRYTYPE_FILL }, piece(ROMENTRYTYPE_CONTINUE, 0, 0x300) }, 0x100 },
		{ { load("a", 0, 0x100), load("b", 0, 0x1000) }, 0x100 },
	};
	for (case_t const &c : cases)
	{
		std::vector<tiny_rom_entry> table = c.file;
		table.push_back(END_ENTRY);
		std::vector<rom_entry> const entries = rom_build_entries(table.data());
		EXPECT_EQ(c.size, rom_file_size(&entries[0])) << "first length " << c.file[0].length;
	}
}

TEST_F(RomEntryTest, WalksPassOverBiosAndParameters)
{
	device_t &device = device_with({
			{ "one", "First", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
			{ "one", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
			parameter("p1", "1"),
			region("maincpu", 0x4000),
			load("a", 0, 0x1000), piece(ROMENTRYTYPE_CONTINUE, 0x2000, 0x1000),
			{ nullptr, nullptr, 0, 0, 7 },
			load("b", 0x1000, 0x1000, rom_bios_flags(1)), piece(ROMENTRYTYPE_IGNORE, 0, 0x1000),
			parameter("p2", "2"),
			parameter("p3", "3"),
			region("fills", 0x100),
			{ nullptr, rom_number_field(0xff), 0, 0x100, ROMENTRYTYPE_FILL },
			{ "maincpu", rom_number_field(0), 0, 0x100, ROMENTRYTYPE_COPY },
			region("last", 0x100),
			load("c", 0, 0x100),
			parameter("p4", "4"),
			END_ENTRY });

	std::vector<std::string> seen;
	for (const rom_entry *rgn = rom_first_region(device); rgn; rgn = rom_next_region(rgn))
	{
		EXPECT_EQ(ROMENTRYTYPE_REGION, rgn->type());
		seen.push_back(rgn->name() + ":");
		// The walk has to end with its region: fills holds no file, and running on would list c
		// there too.
		for (const rom_entry *file = rom_first_file(rgn); file; file = rom_next_file(file))
			seen.push_back(file->name());
	}
	EXPECT_EQ((std::vector<std::string>{ "maincpu:", "a", "b", "fills:", "last:", "c" }), seen);

	std::vector<std::string> params;
	const rom_entry *last = nullptr;
	for (const rom_entry *p = rom_first_parameter(device); p; p = rom_next_parameter(p))
	{
		params.push_back(p->name() + "=" + p->hashdata());
		last = p;
	}
	// p4 stands behind the last region's file, so the walk must cover the whole table and not stop
	// at a region.
	EXPECT_EQ((std::vector<std::string>{ "p1=1", "p2=2", "p3=3", "p4=4" }), params);
	ASSERT_NE(nullptr, last);
	EXPECT_EQ(nullptr, rom_next_parameter(last));
}

TEST_F(RomEntryTest, LastParameterBeforeRegions)
{
	device_t &device = device_with({ parameter("p", "v"), region("maincpu", 0x100), load("a", 0, 0x100), END_ENTRY });
	const rom_entry *const p = rom_first_parameter(device);
	ASSERT_NE(nullptr, p);
	EXPECT_EQ(nullptr, rom_next_parameter(p));
	ASSERT_NE(nullptr, rom_first_region(device));
	EXPECT_EQ("maincpu", rom_first_region(device)->name());
}

TEST_F(RomEntryTest, DeviceWithoutDefinitionHasOneEnd)
{
	device_t &device = device_with({});
	std::vector<rom_entry> const &entries = device.rom_region_vector();
	ASSERT_EQ(1U, entries.size());
	EXPECT_EQ(ROMENTRYTYPE_END, entries[0].type());
	// The same address on a second call shows that the records are built once and kept, so
	// pointers from a walk stay good between calls.
	EXPECT_EQ(&entries[0], &device.rom_region_vector()[0]);
	EXPECT_EQ(nullptr, rom_first_region(device));
	EXPECT_EQ(nullptr, rom_first_parameter(device));
}
