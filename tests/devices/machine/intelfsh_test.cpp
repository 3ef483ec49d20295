// The flash family: identifiers, Intel program and erase, AMD erase with its
// toggling status, the chip-specific maps and refusals, the default contents,
// the NVRAM file and save states, one table per sequence over the 36 chips.
#include "machine/intelfsh.h"

#include "emu_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;

namespace {
namespace intelfsh_checks {

// One row of expected values. The size is in bytes at either width, so a 16-bit chip has half as
// many offsets as bytes: flash_machine's units() and unit() do that conversion.
struct chip
{
	device_type type;
	const char *name;
	int bits;
	u32 size;
	u8 maker;
	u16 device;
	u32 amd_sector;      // bytes erased by the AMD sector erase low in the array
	int amd_sector_ms;
	int chip_erase_s;
};

// what the data sheets give each chip, written out here apart from the driver's table
const chip s_chips[] = {
	{ INTEL_28F016S5, "intel_28f016s5", 8, 0x200000, 0x89, 0x00aa, 0x10000, 1000, 16 },
	{ FUJITSU_29F160T, "fujitsu_29f160t", 8, 0x200000, 0x04, 0x00ad, 0x10000, 1000, 16 },
	{ FUJITSU_29F016A, "fujitsu_29f016a", 8, 0x200000, 0x04, 0x00ad, 0x10000, 1000, 16 },
	{ FUJITSU_29DL16X, "fujitsu_29dl16x", 8, 0x200000, 0x04, 0x0035, 0x10000, 1000, 16 },
	{ FUJITSU_29LV002TC, "fujitsu_29lv002tc", 8, 0x40000, 0x04, 0x0040, 0x10000, 1000, 16 },
	{ ATMEL_29C010, "atmel_29c010", 8, 0x20000, 0x1f, 0x00d5, 0x10000, 1000, 16 },
	{ AMD_29F010, "amd_29f010", 8, 0x20000, 0x01, 0x0020, 0x10000, 1000, 16 },
	{ AMD_29F040, "amd_29f040", 8, 0x80000, 0x01, 0x00a4, 0x10000, 1000, 16 },
	{ AMD_29F080, "amd_29f080", 8, 0x100000, 0x01, 0x00d5, 0x10000, 1000, 16 },
	{ AMD_29F400T, "amd_29f400t", 8, 0x80000, 0x01, 0x0023, 0x10000, 1000, 16 },
	{ AMD_29F800T, "amd_29f800t", 8, 0x100000, 0x01, 0x00da, 0x10000, 1000, 16 },
	{ AMD_29F800B_16BIT, "amd_29f800b_16bit", 16, 0x100000, 0x01, 0x2258, 0x10000, 1000, 16 },
	{ AMD_29LV200T, "amd_29lv200t", 8, 0x40000, 0x01, 0x003b, 0x10000, 1000, 16 },
	{ SHARP_LH28F016S, "sharp_lh28f016s", 8, 0x200000, 0x89, 0x00aa, 0x10000, 1000, 16 },
	{ SHARP_LH28F016S_16BIT, "sharp_lh28f016s_16bit", 16, 0x200000, 0x89, 0x00aa, 0x10000, 1000, 16 },
	{ INTEL_E28F008SA, "intel_e28f008sa", 8, 0x100000, 0x89, 0x00a2, 0x10000, 1000, 16 },
	{ MACRONIX_29L001MC, "macronix_29l001mc", 8, 0x20000, 0xc2, 0x0051, 0x10000, 1000, 16 },
	{ MACRONIX_29LV160TMC, "macronix_29lv160tmc", 8, 0x20000, 0xc2, 0x0049, 0x4000, 500, 4 },
	{ PANASONIC_MN63F805MNP, "panasonic_mn63f805mnp", 8, 0x10000, 0x32, 0x001b, 0x1000, 125, 1 },
	{ SANYO_LE26FV10N1TS, "sanyo_le26fv10n1ts", 8, 0x20000, 0x62, 0x0013, 0x1000, 125, 1 },
	{ SST_28SF040, "sst_28sf040", 8, 0x80000, 0xbf, 0x0004, 0x10000, 1000, 16 },
	{ SST_39SF040, "sst_39sf040", 8, 0x80000, 0xbf, 0x00b7, 0x1000, 125, 1 },
	{ SST_39VF020, "sst_39vf020", 8, 0x40000, 0xbf, 0x00d6, 0x1000, 125, 1 },
	{ SST_49LF020, "sst_49lf020", 8, 0x40000, 0xbf, 0x0061, 0x1000, 125, 1 },
	{ TMS_29F040, "tms_29f040", 8, 0x80000, 0x01, 0x00a4, 0x10000, 1000, 16 },
	{ SHARP_LH28F400, "sharp_lh28f400", 16, 0x80000, 0xb0, 0x00ed, 0x10000, 1000, 16 },
	{ INTEL_E28F400B, "intel_e28f400b", 16, 0x80000, 0x89, 0x4471, 0x10000, 1000, 16 },
	{ INTEL_TE28F160, "intel_te28f160", 16, 0x200000, 0xb0, 0x00d0, 0x10000, 1000, 16 },
	{ SHARP_LH28F160S3, "sharp_lh28f160s3", 16, 0x200000, 0xb0, 0x00d0, 0x10000, 1000, 16 },
	{ INTEL_TE28F320, "intel_te28f320", 16, 0x400000, 0x89, 0x8896, 0x10000, 1000, 16 },
	{ SHARP_LH28F320BF, "sharp_lh28f320bf", 16, 0x400000, 0xb0, 0x00b5, 0x10000, 1000, 16 },
	{ INTEL_28F320J3D, "intel_28f320j3d", 16, 0x400000, 0x89, 0x0016, 0x1000, 125, 1 },
	{ SPANSION_S29GL064S, "spansion_s29gl064s", 16, 0x800000, 0x01, 0x227e, 0x10000, 1000, 16 },
	{ INTEL_28F320J5, "intel_28f320j5", 16, 0x400000, 0x89, 0x0014, 0x10000, 1000, 16 },
	{ SST_39VF400A, "sst_39vf400a", 16, 0x80000, 0xbf, 0x00d6, 0x1000, 125, 1 },
	{ ATMEL_49F4096, "atmel_49f4096", 16, 0x80000, 0x1f, 0x0092, 0x4000, 500, 4 },
};

// Returns a reference into the static table, which flash_machine keeps for its whole life. A type
// without a row throws, so a chip defined outside the table needs a machine of its own.
const chip &find_chip(device_type type)
{
	for (const chip &c : s_chips)
	{
		if (c.type == type)
			return c;
	}
	throw std::logic_error("no such chip");
}

// a chip tagged "flash", started with its NVRAM loaded
class flash_machine
{
public:
	// region: the default region's bytes, or none when empty
	flash_machine(device_type type, const std::vector<u8> &region = {}, const std::string &nvram_dir = "")
		: m_machine([&type] (machine_config &config, device_t &) { config.device_add("flash", type, 0); })
		, m_chip(find_chip(type))
	{
		// The directory has to be set before nvram_load below looks for a file. An empty name
		// leaves the option alone.
		if (!nvram_dir.empty())
			m_machine.config().options().set_value(OPTION_NVRAM_DIRECTORY, nvram_dir, 151);
		if (!region.empty())
		{
			// The region carries the chip's own full tag, which makes it the default region, and
			// it has to exist before the machine starts. Its unit width follows the chip, 1 or 2
			// bytes.
			memory_region *const r = m_machine.machine().memory().region_alloc(":flash", u32(region.size()), u8(m_chip.bits / 8), ENDIANNESS_LITTLE);
			std::memcpy(r->base(), region.data(), region.size());
		}
		m_machine.enable_logging();
		m_machine.start();
		// This step gives the array its contents: the saved file if there is one, otherwise the
		// region, otherwise erased cells.
		m_machine.machine().nvram_load();
	}

	intelfsh_device &flash() { return m_machine.device<intelfsh_device>("flash"); }
	mini_machine &machine() { return m_machine; }
	const chip &description() const { return m_chip; }
	u32 units() const { return m_chip.size / u32(m_chip.bits / 8); }
	// access units of a byte address
	u32 unit(u32 byte) const { return byte / u32(m_chip.bits / 8); }

	// Offsets here and in write() count access units, not bytes. A byte address has to go through
	// unit() first.
	u32 read(u32 offset) { return flash().read_full(offset); }
	void write(u32 offset, u32 data) { flash().write_full(offset, data); }
	// Takes fractions of a millisecond, so that a test can stop 0.01 ms before a timer ends and
	// then step 0.02 ms across it.
	void advance_ms(double ms) { m_machine.advance(attotime::from_double(ms / 1000.0)); }
	void advance_us(int us) { m_machine.advance(attotime::from_usec(us)); }

	// The AMD command prefix: two unlock writes and then the command. The chip follows the three
	// in order, and a wrong one is logged.
	void amd_unlock(u32 command)
	{
		write(0x555, 0xaa);
		write(0x2aa, 0x55);
		write(0x555, command);
	}
	// the sequence at 0x5555 and 0x2AAA, offsets moved by base
	void amd_unlock_5555(u32 command, u32 base = 0)
	{
		write(base + 0x5555, 0xaa);
		write(base + 0x2aaa, 0x55);
		write(base + 0x5555, command);
	}
	// An erase takes six writes: the unlock with 0x80, a second unlock, and the final command.
	// With 0x30 the offset picks the sector to erase; with 0x10 the whole chip goes and the offset
	// has to be a command address such as 0x555 or 0xaaa.
	void amd_erase(u32 offset, u32 command)
	{
		amd_unlock(0x80);
		write(0x555, 0xaa);
		write(0x2aa, 0x55);
		write(offset, command);
	}

	// the log lines since the last call
	std::vector<std::string> take_log()
	{
		std::vector<std::string> const &log = m_machine.log();
		// m_log_seen is an index into a log that only grows, so the lines from there to the end
		// are the new ones.
		std::vector<std::string> result(log.begin() + m_log_seen, log.end());
		m_log_seen = log.size();
		return result;
	}

private:
	mini_machine m_machine;
	const chip &m_chip;
	std::size_t m_log_seen = 0;
};

// an array-sized region of 0x5A bytes
std::vector<u8> pattern_region(const chip &c) { return std::vector<u8>(c.size, 0x5a); }

// Both bytes of the word are equal, so byte order can't matter, and the value differs from erased
// cells, from zero and from the status values 0x00 and 0x80.
u32 pattern_value(const chip &c) { return (c.bits == 16) ? 0x5a5a : 0x5a; }
u32 erased_value(const chip &c) { return (c.bits == 16) ? 0xffff : 0xff; }

std::string file_contents(const std::string &path)
{
	// A file that can't be opened gives an empty string, which the size check in the caller then
	// reports.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_16bit(const chip &c) { return c.bits == 16; }


TEST(Intelfsh, TypeRecordsNameEveryChip)
{
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(c.name, c.type.shortname());
		EXPECT_NE(std::string::npos, std::string(c.type.source()).find("src/devices/machine/intelfsh"));
	}
	EXPECT_STREQ("Spansion / Cypress S29GL064S Flash", SPANSION_S29GL064S.fullname());
	EXPECT_STREQ("Sharp LH28F016S Flash (16-bit)", SHARP_LH28F016S_16BIT.fullname());
	EXPECT_STREQ("Texas Instruments 29F040 Flash", TMS_29F040.fullname());
}

TEST(Intelfsh, IntelIdentifierBlock)
{
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		flash_machine m(c.type);
		m.write(0, 0x90);
		// This chip shows its device code at offset 2 and zeros at offsets 1 and 3, even with the
		// master lock set.
		bool const j3d = (c.type == INTEL_28F320J3D);
		EXPECT_EQ(c.maker, m.read(0));
		EXPECT_EQ(j3d ? 0u : c.device, m.read(1));
		EXPECT_EQ(j3d ? c.device : 0u, m.read(2));
		EXPECT_EQ(0u, m.read(3));
		EXPECT_EQ(0u, m.read(4));
		// the master lock shows at offset 3
		m.write(0, 0x60);
		// 0x60 followed by 0xf1 sets the master lock. The identifier mode has to be entered again
		// to see it.
		m.write(0, 0xf1);
		m.write(0, 0x90);
		EXPECT_EQ(j3d ? 0u : 1u, m.read(3));
		m.write(0, 0xff);
		EXPECT_EQ(erased_value(c), m.read(0));
	}
}

TEST(Intelfsh, AmdIdentifierThroughBothUnlockAddressPairs)
{
	struct pair { u32 first, second; };
	// The pairs are tried on all chips of the table, whatever their size, because the driver takes
	// either one for the unlock.
	const pair pairs[] = { { 0x555, 0x2aa }, { 0x5555, 0x2aaa } };
	for (const chip &c : s_chips)
	{
		for (const pair &p : pairs)
		{
			SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(p.first));
			flash_machine m(c.type);
			m.write(p.first, 0xaa);
			m.write(p.second, 0x55);
			m.write(p.first, 0x90);
			// These two chips show the device code at offset 2, and offset 1 reads 0.
			bool const at2 = (c.type == AMD_29LV200T) || (c.type == FUJITSU_29DL16X);
			EXPECT_EQ(c.maker, m.read(0));
			EXPECT_EQ(at2 ? 0u : c.device, m.read(1));
			EXPECT_EQ(at2 ? c.device : 0u, m.read(2));
			EXPECT_EQ(0u, m.read(3));
			m.write(0, 0xf0);
			EXPECT_EQ(erased_value(c), m.read(0));
			// A sequence that is accepted leaves no message, so an empty log is part of the check.
			EXPECT_TRUE(m.take_log().empty());
		}
	}
}

TEST(Intelfsh, IntelProgramShowsStatusUntilArrayMode)
{
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		flash_machine m(c.type, pattern_region(c));
		u32 const data = is_16bit(c) ? 0x1234 : 0x34;
		m.write(0x101, 0x40);
		m.write(0x101, data);
		// The SST_28SF040 is back in array mode as soon as the value is written, so the data shows
		// without 0xff. The other chips answer any offset with the ready status 0x80 until they
		// get that command.
		if (c.type == SST_28SF040)
		{
			EXPECT_EQ(data, m.read(0x101));
		}
		else
		{
			EXPECT_EQ(0x80u, m.read(0x101));
			EXPECT_EQ(0x80u, m.read(0x0));
			m.write(0, 0xff);
			EXPECT_EQ(data, m.read(0x101));
		}
		// the old bits do not matter: the value replaces them
		m.write(0x101, 0x10);
		// 0x10 is the second program command. The value written shows that bits go from 0 to 1 as
		// well: 0x5a over 0x34 reads back as 0x5a, where an AND would leave 0x10.
		m.write(0x101, pattern_value(c));
		m.write(0, 0xff);
		EXPECT_EQ(pattern_value(c), m.read(0x101));
		EXPECT_EQ(pattern_value(c), m.read(0x100));
	}
}

TEST(Intelfsh, IntelBlockEraseFillsAtOnceAndReadsBusyForItsDuration)
{
	for (const chip &c : s_chips)
	{
		// The E28F400B has blocks of unequal size, checked in a test of their own below, and the
		// SST_49LF020 refuses this erase.
		if (c.type == INTEL_E28F400B || c.type == SST_49LF020)
			continue;
		SCOPED_TRACE(c.name);
		flash_machine m(c.type, pattern_region(c));
		u32 const block = (c.type == SST_28SF040) ? 0x100 : 0x10000;
		double const ms = (c.type == SST_28SF040) ? 4 : 1000;
		// An address inside a block and not at its start. With 0x20000 bytes it is 0x11234, so the
		// block starts at 0x10000. With 0x10000 bytes it is 0x9234 and the block is the whole
		// array, which is why the neighbour checks below are conditional.
		u32 const byte = c.size / 2 + 0x1234;
		u32 const start = byte & ~(block - 1);
		m.write(m.unit(byte), 0x20);
		m.write(m.unit(byte), 0xd0);
		EXPECT_EQ(0x00u, m.read(0));
		// Stops 0.01 ms short of the end. The step of 0.02 ms further down then lands 0.01 ms past
		// it, which pins the duration from both sides.
		m.advance_ms(ms - 0.01);
		EXPECT_EQ(0x00u, m.read(0));
		m.advance_ms(0.02);
		EXPECT_EQ(0x80u, m.read(0));
		m.write(0, 0xff);
		if (start)
		{
			EXPECT_EQ(pattern_value(c), m.read(m.unit(start) - 1));
		}
		EXPECT_EQ(erased_value(c), m.read(m.unit(start)));
		// The block's end is converted to units before 1 is taken off, so a 16-bit chip is read at
		// its last word.
		EXPECT_EQ(erased_value(c), m.read(m.unit(start + block) - 1));
		if (start + block < c.size)
		{
			EXPECT_EQ(pattern_value(c), m.read(m.unit(start + block)));
		}
	}
}

// Array mode during the erase: the block is erased already, and the status
// keeps 0x00 until a command sets it, even past the timer.
TEST(Intelfsh, IntelEraseIsDoneAtCommandTimeAndOnlyTheStatusWaits)
{
	flash_machine m(INTEL_28F016S5, pattern_region(find_chip(INTEL_28F016S5)));
	m.write(0x23456, 0x20);
	// A wrong confirmation is logged and erases nothing, but the chip goes on waiting: the 0xd0
	// below completes the erase without a second 0x20.
	m.write(0x23456, 0x33);
	EXPECT_EQ((std::vector<std::string>{ "[:flash] unexpected 33 in FM_CLEARPART1\n" }), m.take_log());
	EXPECT_EQ(0x5au, m.read(0x23456));
	m.write(0x23456, 0xd0);
	// Leaves the status display while the erase timer is still running. The reads that follow take
	// no time, so they see the array at the moment of the command.
	m.write(0, 0xff);
	EXPECT_EQ(0xffu, m.read(0x20000));
	EXPECT_EQ(0xffu, m.read(0x2ffff));
	EXPECT_EQ(0x5au, m.read(0x30000));
	m.advance_ms(1500);
	m.write(0, 0x70);
	EXPECT_EQ(0x00u, m.read(0));
	// Clearing the status is what brings back 0x80 here. The timer ran out while the chip was in
	// array mode and left the status as it was.
	m.write(0, 0x50);
	EXPECT_EQ(0x80u, m.read(0));
}

TEST(Intelfsh, E28f400bAndSst28sf040Blocks)
{
	struct erase_case
	{
		device_type type;
		u32 byte;        // byte address written
		u32 start;       // erased bytes
		u32 length;
		double ms;
	};
	// From the bottom the E28F400B has one block of 0x4000 bytes, two of 0x2000, one of 0x18000
	// and then blocks of 0x20000. The rows write near either end of a block: 0x07ffe falls into
	// the one at 0x06000, which ends at 0x08000. The SST_28SF040 rounds down to 0x100 bytes, so
	// 0x123ff gives 0x12300.
	const erase_case cases[] = {
		{ INTEL_E28F400B, 0x02000, 0x00000, 0x4000, 300 },
		{ INTEL_E28F400B, 0x04002, 0x04000, 0x2000, 300 },
		{ INTEL_E28F400B, 0x07ffe, 0x06000, 0x2000, 300 },
		{ INTEL_E28F400B, 0x1fffe, 0x08000, 0x18000, 600 },
		{ INTEL_E28F400B, 0x20000, 0x20000, 0x20000, 600 },
		{ INTEL_E28F400B, 0x7fffe, 0x60000, 0x20000, 600 },
		{ SST_28SF040, 0x123ff, 0x12300, 0x100, 4 },
		{ SST_28SF040, 0x00000, 0x00000, 0x100, 4 },
	};
	for (const erase_case &e : cases)
	{
		const chip &c = find_chip(e.type);
		SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(e.byte));
		flash_machine m(e.type, pattern_region(c));
		m.write(m.unit(e.byte), 0x20);
		m.write(m.unit(e.byte), 0xd0);
		// The blocks below 0x8000 take 300 ms and the larger ones 600 ms, so the time also tells
		// which kind was chosen.
		m.advance_ms(e.ms - 0.01);
		EXPECT_EQ(0x00u, m.read(0));
		m.advance_ms(0.02);
		EXPECT_EQ(0x80u, m.read(0));
		m.write(0, 0xff);
		if (e.start)
		{
			EXPECT_EQ(pattern_value(c), m.read(m.unit(e.start) - 1));
		}
		EXPECT_EQ(erased_value(c), m.read(m.unit(e.start)));
		EXPECT_EQ(erased_value(c), m.read(m.unit(e.start + e.length) - 1));
		if (e.start + e.length < c.size)
		{
			// Skipped when the block reaches the end of the array, since the next offset would
			// wrap to the start.
			EXPECT_EQ(pattern_value(c), m.read(m.unit(e.start + e.length)));
		}
	}
}

TEST(Intelfsh, AmdSectorEraseTogglesInsideTheWindow)
{
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		flash_machine m(c.type, pattern_region(c));
		// Rounded down to the chip's own sector size: 0x11234 starts at 0x10000 with sectors of
		// 0x10000 or 0x4000 bytes, and at 0x11000 with sectors of 0x1000.
		u32 const byte = c.size / 2 + 0x1234;
		u32 const start = byte & ~(c.amd_sector - 1);
		u32 const base = m.unit(start);
		m.amd_erase(m.unit(byte), 0x30);
		// A read inside the window flips bits 6 and 2 of the status, so 0x4c and 0x08 alternate
		// (0x4c ^ 0x44 = 0x08). The order of the reads in this test therefore matters: one more or
		// one less changes the values expected after it.
		EXPECT_EQ(0x4cu, m.read(base));
		// The window reaches 0xffff units past the start of the sector, even on chips whose sector
		// is only 0x1000 bytes long.
		EXPECT_EQ(0x08u, m.read(base + 0xffff));
		EXPECT_EQ(0x4cu, m.read(m.unit(byte)));
		// Below the window the array shows through, and such a read does not flip the status.
		EXPECT_EQ(pattern_value(c), m.read(base - 1));
		// nothing reaches the chip while it erases, not even a reset command
		m.write(0, 0xf0);
		m.write(base, 0x00);
		EXPECT_EQ(0x08u, m.read(base));
		m.advance_ms(c.amd_sector_ms - 0.01);
		EXPECT_EQ(0x4cu, m.read(base));
		m.advance_ms(0.02);
		// The chip returns to array mode by itself when the timer ends. No 0xff or 0xf0 is needed,
		// unlike after an Intel erase.
		EXPECT_EQ(erased_value(c), m.read(base));
		EXPECT_EQ(erased_value(c), m.read(m.unit(start + c.amd_sector) - 1));
		// On a chip of 0x20000 bytes with sectors of 0x10000 this offset lies one past the end. It
		// wraps to 0, which still holds the pattern.
		EXPECT_EQ(pattern_value(c), m.read(m.unit(start + c.amd_sector)));
		EXPECT_EQ(pattern_value(c), m.read(base - 1));
		EXPECT_TRUE(m.take_log().empty());
	}
}

TEST(Intelfsh, AmdChipEraseTakesTheWholeArray)
{
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		flash_machine m(c.type, pattern_region(c));
		// The final 0x10 is taken at 0xaaa too. Other tests send it to 0x555.
		m.amd_erase(0xaaa, 0x10);
		EXPECT_EQ(0x4cu, m.read(0));
		m.advance_ms(c.chip_erase_s * 1000 - 0.01);
		EXPECT_EQ(0x08u, m.read(0));
		m.advance_ms(0.02);
		bool const fujitsu = (c.type == FUJITSU_29LV002TC);
		EXPECT_EQ(erased_value(c), m.read(0));
		// 0x3a000 lies in the sector that the FUJITSU_29LV002TC protects. On smaller chips the
		// offset wraps, for example to 0x1a000 with 0x20000 bytes, and reads an erased cell there.
		EXPECT_EQ(fujitsu ? pattern_value(c) : erased_value(c), m.read(0x3a000));
		EXPECT_EQ(erased_value(c), m.read(m.units() - 1));
	}
}

TEST(Intelfsh, TopBootSectorMap)
{
	// Distances count back from the end of the array, so one list fits chips of different sizes.
	// The last 0x10000 bytes are split into 0x8000, 0x2000, 0x2000 and 0x4000, and the erase time
	// shrinks with the length: 500, 250, 250 and 500 ms.
	struct sector { u32 from_end; u32 start_from_end; u32 length; int ms; };
	const sector sectors[] = {
		{ 0x10001, 0x20000, 0x10000, 1000 },
		{ 0x0ffff, 0x10000, 0x8000, 500 },
		{ 0x08000, 0x08000, 0x2000, 250 },
		{ 0x06000, 0x06000, 0x2000, 250 },
		{ 0x04001, 0x06000, 0x2000, 250 },
		{ 0x04000, 0x04000, 0x4000, 500 },
		{ 0x00001, 0x04000, 0x4000, 500 },
	};
	for (const emu::detail::device_type_impl_base *type : { &FUJITSU_29F160T, &AMD_29F400T, &AMD_29F800T })
	{
		const chip &c = find_chip(*type);
		for (const sector &s : sectors)
		{
			SCOPED_TRACE(std::string(c.name) + " at end - " + std::to_string(s.from_end));
			flash_machine m(*type, pattern_region(c));
			u32 const start = c.size - s.start_from_end;
			m.amd_erase(c.size - s.from_end, 0x30);
			m.advance_ms(s.ms - 0.01);
			// The first read inside the window gives 0x4c, which proves that the erase is still
			// running 0.01 ms before its end.
			EXPECT_EQ(0x4cu, m.read(start));
			m.advance_ms(0.02);
			EXPECT_EQ(0x5au, m.read(start - 1));
			EXPECT_EQ(0xffu, m.read(start));
			EXPECT_EQ(0xffu, m.read(start + s.length - 1));
			// The last sector ends with the array and has no neighbour above it.
			if (start + s.length < c.size)
			{
				EXPECT_EQ(0x5au, m.read(start + s.length));
			}
		}
	}
}

TEST(Intelfsh, Fujitsu29lv002tcAndsProgramsAndSparesItsProtectedSector)
{
	const chip &c = find_chip(FUJITSU_29LV002TC);
	flash_machine m(FUJITSU_29LV002TC);
	// One AMD program: the unlock with 0xa0 and then a single data write, after which the chip
	// reads as an array again without a further command.
	auto const program = [&m] (u32 offset, u8 data) { m.amd_unlock(0xa0); m.write(offset, data); };
	program(0x100, 0xf0);
	program(0x100, 0x3c);
	// This chip can only clear bits with an AMD program: 0xf0 & 0x3c = 0x30. The value does not
	// replace the old one as an Intel program's does.
	EXPECT_EQ(0x30u, m.read(0x100));
	// Both ends of the protected sector, 0x3a000 to 0x3bfff. The cells next to it on either side
	// are programmed below to show that the protection stops there.
	for (u32 offset : { 0x3a000u, 0x3bfffu })
	{
		program(offset, 0x00);
		EXPECT_EQ(0xffu, m.read(offset));
	}
	program(0x39fff, 0x11);
	program(0x3c000, 0x22);
	EXPECT_EQ(0x11u, m.read(0x39fff));
	EXPECT_EQ(0x22u, m.read(0x3c000));

	// the Intel program does reach the sector, and AMD erases leave it alone
	m.write(0x3a800, 0x40);
	m.write(0x3a800, 0x12);
	m.write(0, 0xff);
	EXPECT_EQ(0x12u, m.read(0x3a800));
	// A length of 0 marks the protected sector, where the erase must leave the pattern alone.
	struct sector { u32 offset, start, length; };
	const sector sectors[] = {
		{ 0x00000, 0x00000, 0x10000 }, { 0x2ffff, 0x20000, 0x10000 }, { 0x30100, 0x30000, 0x8000 },
		{ 0x38100, 0x38000, 0x2000 }, { 0x3a800, 0x3a000, 0 }, { 0x3ffff, 0x3c000, 0x4000 },
	};
	for (const sector &s : sectors)
	{
		SCOPED_TRACE(s.offset);
		flash_machine e(FUJITSU_29LV002TC, pattern_region(c));
		e.amd_erase(s.offset, 0x30);
		// A full second is enough for the largest sector in the list.
		e.advance_ms(1000);
		if (s.start)
		{
			EXPECT_EQ(0x5au, e.read(s.start - 1));
		}
		EXPECT_EQ(s.length ? 0xffu : 0x5au, e.read(s.start));
		// For the protected sector the length 0 is replaced by 0x2000, so its last byte is checked
		// as well and not the byte before its start.
		EXPECT_EQ(s.length ? 0xffu : 0x5au, e.read(s.start + (s.length ? s.length : 0x2000) - 1));
	}
	m.amd_erase(0x555, 0x10);
	m.advance_ms(16000);
	// The 0x12 put there by the Intel program above survives a whole chip erase, while the cells
	// on both sides of the sector become 0xff.
	EXPECT_EQ(0x12u, m.read(0x3a800));
	EXPECT_EQ(0xffu, m.read(0x39fff));
	EXPECT_EQ(0xffu, m.read(0x3c000));
}

TEST(Intelfsh, Atmel29c010PageTakes128WritesAnywhere)
{
	flash_machine m(ATMEL_29C010);
	m.amd_unlock_5555(0xa0);
	// The step of 0x3f1 spreads the writes over the array, far beyond one run of 128 bytes. No two
	// of them meet: the largest offset is 127 * 0x3f1 = 0x1f48f, so the mask does not fold any
	// back.
	for (u32 i = 0; i < 128; ++i)
		m.write((i * 0x3f1) & 0x1ffff, i);
	for (u32 i = 0; i < 128; ++i)
		EXPECT_EQ(i, m.read((i * 0x3f1) & 0x1ffff)) << i;
	// the 129th write is a command again
	m.write(0x1234, 0x00);
	// 0x1234 is no multiple of 0x3f1, so the page left this cell erased. A 0 here would mean that
	// the write was still taken as data.
	EXPECT_EQ(0xffu, m.read(0x1234));
	EXPECT_EQ((std::vector<std::string>{ "[:flash] Unknown flash mode byte 0\n" }), m.take_log());
	// and a second page starts counting afresh
	m.amd_unlock_5555(0xa0);
	for (u32 i = 0; i < 128; ++i)
		m.write(0x10000 + i, 0x40);
	EXPECT_EQ(0x40u, m.read(0x1007f));
	// Taken as a command only if the second page ended after exactly 128 writes. The maker code
	// read next shows that it was.
	m.write(0x5555, 0x90);
	EXPECT_EQ(0x1fu, m.read(0));
}

TEST(Intelfsh, SanyoBankSelectMovesReadsAndWrites)
{
	const chip &c = find_chip(SANYO_LE26FV10N1TS);
	std::vector<u8> region(c.size);
	// The upper digit holds the bank and the lower one the last four address bits, so a value
	// tells where it came from: 0x10003 holds 0x13.
	for (u32 i = 0; i < c.size; ++i)
		region[i] = u8((i >> 16) * 0x10 + (i & 0x0f));
	flash_machine m(SANYO_LE26FV10N1TS, region);
	EXPECT_EQ(0x00u, m.read(0));
	m.amd_unlock_5555(0xb0);
	// The write after 0xb0 carries the bank number as its data, and offset 0 then reads the byte
	// at 0x10000.
	m.write(0x1234, 0x01);
	EXPECT_EQ(0x10u, m.read(0));
	EXPECT_EQ(0x13u, m.read(3));
	m.write(0x20, 0x40);
	m.write(0x20, 0xee);
	m.write(0, 0xff);
	// The cell held 0x10 before, so the value shows that the program and the read went to the same
	// bank.
	EXPECT_EQ(0xeeu, m.read(0x20));
	// other chips take 0xB0 after the unlock as an error
	flash_machine other(SST_39SF040);
	other.amd_unlock_5555(0xb0);
	EXPECT_EQ((std::vector<std::string>{ "[:flash] unexpected 00005555=b0 in FM_READAMDID2\n" }), other.take_log());
}

TEST(Intelfsh, Sst49lf020RefusesEraseAndStatusClearInArrayMode)
{
	flash_machine m(SST_49LF020, pattern_region(find_chip(SST_49LF020)));
	m.write(0x100, 0x20);
	m.write(0x100, 0xd0);
	EXPECT_EQ(0x5au, m.read(0x100));
	m.write(0, 0x50);
	EXPECT_EQ(0x5au, m.read(0));
	// The 0x20 was not taken as the start of an erase, so 0xd0 arrives as a command of its own and
	// is logged separately.
	EXPECT_EQ((std::vector<std::string>{ "[:flash] Unknown flash mode byte 20\n", "[:flash] Unknown flash mode byte d0\n",
			"[:flash] Invalid flash mode byte 50\n" }), m.take_log());
	// from the identifier mode 0x50 clears the status as on every chip
	m.write(0, 0x90);
	m.write(0, 0x50);
	EXPECT_EQ(0x80u, m.read(0));
	EXPECT_TRUE(m.take_log().empty());
}

TEST(Intelfsh, UnlockAddressMasks)
{
	struct unlock_case
	{
		device_type type;
		u32 second;     // the second unlock's offset
		u32 command;    // the command's offset
		bool accepted;
	};
	// The AMD_29F080 rows that pass agree with 0x2aa and 0x555 in the low 11 bits: 0x1d55 & 0x7ff
	// = 0x555. The TMS_29F040 row that passes agrees with 0x2aaa and 0x5555 in the low 15 bits:
	// 0xd555 & 0x7fff = 0x5555. The AMD_29F040 refuses both kinds of alias.
	const unlock_case cases[] = {
		{ AMD_29F080, 0x12aa, 0x1d55, true },
		{ AMD_29F080, 0xf2aa, 0xfd55, true },
		{ AMD_29F080, 0x12ab, 0x1d55, false },
		{ TMS_29F040, 0xaaaa, 0xd555, true },
		{ TMS_29F040, 0x2aab, 0xd555, false },
		{ AMD_29F040, 0x12aa, 0x1d55, false },
		{ AMD_29F040, 0xaaaa, 0xd555, false },
	};
	for (const unlock_case &u : cases)
	{
		const chip &c = find_chip(u.type);
		SCOPED_TRACE(std::string(c.name) + " " + std::to_string(u.second));
		flash_machine m(u.type);
		m.write(0x555, 0xaa);
		m.write(u.second, 0x55);
		if (u.accepted)
		{
			m.write(u.command, 0x90);
			EXPECT_EQ(c.maker, m.read(0));
			EXPECT_EQ(c.device, m.read(1));
			EXPECT_TRUE(m.take_log().empty());
		}
		else
		{
			char line[80];
			// The refusal comes at the second unlock write, so the command is not sent in this
			// branch. The chip is back in array mode afterwards and reads erased.
			std::snprintf(line, sizeof(line), "[:flash] unexpected %08x=55 in FM_READAMDID1\n", u.second);
			EXPECT_EQ(std::vector<std::string>{ line }, m.take_log());
			EXPECT_EQ(0xffu, m.read(0));
		}
	}
}

TEST(Intelfsh, ProtocolErrorsAreLoggedAndLeaveTheStatedMode)
{
	struct write { u32 offset, data; };
	struct log_case
	{
		std::vector<write> writes;
		const char *line;
		u32 read_offset;      // read after the sequence on an erased AMD_29F040
		u32 expected;
	};
	// A sequence contains exactly one wrong write, so one log line is expected. A result of 0xff
	// means that the chip fell back to array mode. A result of 0x4c is the first status read of an
	// erase that was still accepted when the right writes followed.
	const log_case cases[] = {
		{ { { 0, 0x12 } }, "Unknown flash mode byte 12\n", 0, 0xff },
		{ { { 0, 0x60 }, { 7, 0x99 } }, "unexpected 00000007=99 in FM_SETMASTER:\n", 0, 0xff },
		{ { { 0x555, 0xaa }, { 0x2ab, 0x55 } }, "unexpected 000002ab=55 in FM_READAMDID1\n", 0, 0xff },
		{ { { 0x555, 0xaa }, { 0x2aa, 0x56 } }, "unexpected 000002aa=56 in FM_READAMDID1\n", 0, 0xff },
		{ { { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0x77 } }, "unexpected 00000555=77 in FM_READAMDID2\n", 0, 0xff },
		{ { { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x556, 0x90 } }, "unexpected 00000556=90 in FM_READAMDID2\n", 0, 0xff },
		// the erase cycles keep waiting after an error
		{ { { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0x80 }, { 0x555, 0xab }, { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0x10 } },
			"unexpected 00000555=ab in FM_ERASEAMD1\n", 0, 0x4c },
		{ { { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0x80 }, { 0x555, 0xaa }, { 0x2ab, 0x55 }, { 0x2aa, 0x55 }, { 0x555, 0x10 } },
			"unexpected 000002ab=55 in FM_ERASEAMD2\n", 0, 0x4c },
		{ { { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0x80 }, { 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x556, 0x10 }, { 0x1000, 0x30 } },
			"unexpected 00000556=10 in FM_ERASEAMD3\n", 0xffff, 0x4c },
	};
	for (const log_case &l : cases)
	{
		SCOPED_TRACE(l.line);
		flash_machine m(AMD_29F040);
		for (const write &w : l.writes)
			m.write(w.offset, w.data);
		EXPECT_EQ(std::vector<std::string>{ std::string("[:flash] ") + l.line }, m.take_log());
		EXPECT_EQ(l.expected, m.read(l.read_offset));
	}
}

TEST(Intelfsh, DefaultContentsAndTheNvramFile)
{
	vexo_test::temp_dir dir;
	for (const chip &c : s_chips)
	{
		SCOPED_TRACE(c.name);
		{
			flash_machine m(c.type, {}, dir.path());
			EXPECT_EQ(erased_value(c), m.read(0));
			EXPECT_EQ(erased_value(c), m.read(m.units() - 1));
			m.machine().machine().nvram_save();
		}
		// The file is named after the system and the chip's tag, not after the chip type, so the
		// whole table shares this one path.
		std::string const file = file_contents(dir / "testsys/flash");
		EXPECT_EQ(c.size, file.size());
		EXPECT_EQ(std::string::npos, file.find_first_not_of('\xff'));
		// Without the removal the next chip would load this file and not show its own default
		// contents.
		std::filesystem::remove(dir / "testsys/flash");
	}

	// a 16-bit chip holds its region's words, and writes them high byte first
	u16 const word = 0x1234;
	// Room for two words, the second left at 0. The first is copied in the host's byte order, so
	// that the region holds it as a native 16-bit value.
	std::vector<u8> region(sizeof(word) * 2);
	std::memcpy(region.data(), &word, sizeof(word));
	{
		flash_machine m(SHARP_LH28F400, region, dir.path());
		EXPECT_EQ(0x1234u, m.read(0));
		EXPECT_EQ(0x0000u, m.read(1));
		// past the region the array keeps the zeros of its start
		EXPECT_EQ(0x0000u, m.read(2));
		EXPECT_EQ(0x0000u, m.read(m.units() - 1));
		m.machine().machine().nvram_save();
	}
	std::string const path = dir / "testsys/flash";
	// Ten bytes are five words: 0x1234 with its high byte first, the zero word of the region and
	// three from past its end.
	EXPECT_EQ("12340000000000000000\n", vexo_test::run_command("xxd -p -l 10 " + vexo_test::quote(path)));
	// and reads the file back in place of the region
	{
		// No region is given this time, so a failed load would show erased words, 0xffff at offset
		// 1 in place of 0.
		flash_machine m(SHARP_LH28F400, {}, dir.path());
		EXPECT_EQ(0x1234u, m.read(0));
		EXPECT_EQ(0x0000u, m.read(1));
	}

	// an odd region leaves its last byte out; an 8-bit region is copied as it is
	{
		// Three bytes make one whole word, 0x1234. The 0x77 has no partner, so offset 1 stays 0.
		flash_machine m(SHARP_LH28F400, { 0x34, 0x12, 0x77 });
		EXPECT_EQ(0x1234u, m.read(0));
		EXPECT_EQ(0x0000u, m.read(1));
	}
	{
		flash_machine m(AMD_29F010, { 0x34, 0x12, 0x77 });
		EXPECT_EQ(0x34u, m.read(0));
		EXPECT_EQ(0x77u, m.read(2));
		EXPECT_EQ(0x00u, m.read(3));
	}
}

TEST(Intelfsh, OffsetsWrapAroundTheArray)
{
	flash_machine m(AMD_29F010, pattern_region(find_chip(AMD_29F010)));
	m.write(0x20005, 0x40);
	m.write(0x20005, 0x11);
	m.write(0, 0xff);
	EXPECT_EQ(0x11u, m.read(5));
	// Only the low 17 bits count on a chip of 0x20000 bytes, and in 0xfffe0005 they are 5.
	EXPECT_EQ(0x11u, m.read(0xfffe0005));
	// a sector erase beyond the end erases the sector it wraps to
	m.amd_erase(0x30000, 0x30);
	m.advance_ms(1000);
	EXPECT_EQ(0xffu, m.read(0x10000));
	// 0x30000 wraps to 0x10000, so the erase covers the upper half, and the last byte of the lower
	// half keeps the pattern.
	EXPECT_EQ(0x5au, m.read(0xffff));
	// A 16-bit chip wraps by words: 0x80000 bytes are 0x40000 units, so 0x40001 is unit 1.
	flash_machine w(SHARP_LH28F400);
	w.write(0x40001, 0x40);
	w.write(0x40001, 0xabcd);
	w.write(0, 0xff);
	EXPECT_EQ(0xabcdu, w.read(1));
}

// A state taken with bank 1 selected and a sector erase under way: loaded
// into a chip that has moved on, it reads bank 1 again and toggles in the
// same window until the same moment.
TEST(Intelfsh, SavedBankAndPendingEraseRestore)
{
	const chip &c = find_chip(SANYO_LE26FV10N1TS);
	std::vector<u8> region(c.size);
	// The value is the number of the 0x1000-byte sector, so 0x10 at offset 0 means bank 1 and 0x07
	// means sector 0x7000.
	for (u32 i = 0; i < c.size; ++i)
		region[i] = u8(i >> 12);
	flash_machine m(SANYO_LE26FV10N1TS, region);
	save_manager &save = m.machine().machine().save();
	save.allow_registration(false);
	m.amd_unlock_5555(0xb0);
	m.write(0, 0x01);
	EXPECT_EQ(0x10u, m.read(0));
	// With bank 1 selected 0x10000 is added to an offset, so this one reaches 0x3000 of the array.
	// The subtraction wraps in 32 bits and the addition wraps it back.
	m.amd_erase(0x3000 - 0x10000, 0x30);
	EXPECT_EQ(0x4cu, m.read(0x3000 - 0x10000));
	// The sector erase lasts 125 ms, so 75 ms are left in the saved state.
	m.advance_ms(50);
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	// the chip moves on: erase over, bank 0 again, another erase elsewhere
	m.advance_ms(100);
	m.amd_unlock_5555(0xb0, u32(-0x10000));
	m.write(0, 0x00);
	m.amd_erase(0x7000, 0x30);
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));

	// The status read before the save was 0x4c, so 0x08 comes next: the phase of the toggling is
	// restored along with the erase.
	EXPECT_EQ(0x08u, m.read(0x3000 - 0x10000));
	EXPECT_EQ(0x4cu, m.read(0xffff + 0x3000 - 0x10000));
	EXPECT_EQ(0x02u, m.read(0x2fff - 0x10000));
	// 74.99 ms stop just short of the 75 that were left. The timer has to count from the restored
	// moment and not from the time of the load.
	m.advance_ms(74.99);
	EXPECT_EQ(0x08u, m.read(0x3000 - 0x10000));
	m.advance_ms(0.02);
	EXPECT_EQ(0xffu, m.read(0x3000 - 0x10000));
	// The erase at 0x7000 was started after the state was taken, so loading undoes it and the
	// sector has its old value.
	EXPECT_EQ(0x07u, m.read(0x7000 - 0x10000));
	EXPECT_EQ(0x10u, m.read(0));

	// the page count too: a state taken after 100 page writes ends the page after 28 more
	flash_machine a(ATMEL_29C010);
	save_manager &asave = a.machine().machine().save();
	asave.allow_registration(false);
	a.amd_unlock_5555(0xa0);
	for (u32 i = 0; i < 100; ++i)
		a.write(i, 0x00);
	std::vector<u8> astate(asave.state_size());
	ASSERT_EQ(STATERR_NONE, asave.write_buffer(astate.data(), astate.size()));
	// The page is still open, so these three writes go in as data and move its count to 103. If
	// the load did not bring back 100, the page would end after 25 more writes and not after 28.
	a.amd_unlock_5555(0xa0);
	ASSERT_EQ(STATERR_NONE, asave.read_buffer(astate.data(), astate.size()));
	for (u32 i = 100; i < 128; ++i)
		a.write(i, 0x00);
	// With the page complete this is a command, and the maker code answers it.
	a.write(0, 0x90);
	EXPECT_EQ(0x1fu, a.read(0));
}

TEST(Intelfsh, SaveItemsInOrder)
{
	flash_machine m(AMD_29F010);
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.flash()))
		names.push_back(item.item);
	// Only the first seven names are compared. Fewer would be padded with empty strings and fail.
	names.resize(7);
	EXPECT_EQ((std::vector<std::string>{ "m_status", "m_flash_mode", "m_flash_master_lock", "m_data", "m_bank", "m_erase_base", "m_page_count" }), names);
}

TEST(Intelfsh, SixteenBitReadAccessor)
{
	std::vector<u8> region(8);
	for (u16 i = 0; i < 4; ++i)
	{
		// Gives 0x1111, 0x2222, 0x3333 and 0x4444, so a word names its own position, and a read
		// that counted bytes would return the wrong one.
		u16 const word = u16(0x1111 * (i + 1));
		std::memcpy(&region[i * 2], &word, 2);
	}
	flash_machine m(SHARP_LH28F016S_16BIT, region);
	// The cast to a reference throws if the 16-bit chip is not built on the 16-bit class, and the
	// test then fails here.
	auto &flash16 = dynamic_cast<intelfsh16_device &>(m.flash());
	EXPECT_EQ(0x3333, flash16.read(2));
	EXPECT_EQ(0x4444, flash16.read(3));
}

// The declaration has to come before the class, because its constructor names the type. The
// definition follows the class, which has to be complete by then.
DECLARE_DEVICE_TYPE(WIDE_FLASH, wide_flash_device)

// the page-writing chip with a data width no chip of the table has
class wide_flash_device : public intelfsh8_device
{
public:
	wide_flash_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: intelfsh8_device(mconfig, WIDE_FLASH, tag, owner, clock, FLASH_ATMEL_29C010)
	{
		// Set after the base constructor has run with the chip's normal 8 bits, so this width
		// replaces the one chosen there.
		set_data_width(32);
	}
};

DEFINE_DEVICE_TYPE(WIDE_FLASH, wide_flash_device, "wide_flash", "Flash Of Another Width")

// The three program paths store nothing at a width other than 8 or 16, and
// say so; reads of the array give 0.
TEST(Intelfsh, ProgramsAtAnotherWidthAreLogged)
{
	// Built without flash_machine, whose search of the chip table would throw for this type.
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("flash", WIDE_FLASH, 0); });
	m.enable_logging();
	m.start();
	m.machine().nvram_load();
	intelfsh_device &flash = m.device<intelfsh_device>("flash");
	// Intel program, then back to array mode
	flash.write_full(0, 0x40);
	// The data write of the program, refused with a message. The 0xff after it returns to array
	// mode, so that the unlock writes that follow are read as commands.
	flash.write_full(0x10, 0x12);
	flash.write_full(0, 0xff);
	// AMD program
	for (const auto &[offset, data] : { std::pair<u32, u32>{ 0x555, 0xaa }, { 0x2aa, 0x55 }, { 0x555, 0xa0 }, { 0x20, 0x1234 } })
		flash.write_full(offset, data);
	// page write
	for (const auto &[offset, data] : { std::pair<u32, u32>{ 0x5555, 0xaa }, { 0x2aaa, 0x55 }, { 0x5555, 0xa0 }, { 0x30, 0x56 } })
		flash.write_full(offset, data);
	// One message for each of the three program paths. The last one also shows that the page mode
	// was entered through the 0x5555 pair.
	EXPECT_EQ((std::vector<std::string>{
			"[:flash] FM_WRITEPART1 not supported when m_bits == 32\n",
			"[:flash] FM_BYTEPROGRAM not supported when m_bits == 32 (address 00000020 data 1234)\n",
			"[:flash] FM_WRITEPAGEATMEL not supported when m_bits == 32\n" }), m.log());
	for (u32 offset : { 0x00u, 0x10u, 0x1ffffu })
		EXPECT_EQ(0u, flash.read_full(offset)) << offset;
}

} // namespace intelfsh_checks
} // anonymous namespace
