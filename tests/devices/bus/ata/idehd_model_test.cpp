// The IDE hard disk against idehd_model.py: the IDENTIFY block word for word
// over a table of geometries; READ SECTORS in CHS and LBA form, with the
// sectors read, the refusals, the task file after each command and the seek
// time to the first sector's interrupt, to the attosecond; and the
// interrupt, DRQ and DMA-request sequences of the sector commands.
#include "bus/ata/ataintf.h"
#include "bus/ata/idehd.h"

#include "ata_test_devices.h"

#include "emu_test_support.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include "chd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using emu_test::machine_access;
using emu_test::mini_machine;
using vexo_test::quote;

namespace {

using ata_test::host_lines_device;
using ata_test::HOST_LINES_record;

// One drive in slot 0 of an ATA bus, driven through its registers as a host would. Load an image
// before power_on(), because the drive takes its geometry from the disk at reset.
class model_rig
{
public:
	model_rig()
		: m([] (machine_config &config, device_t &) {
			// Both output lines end in the same recorder, so events() holds interrupt and
			// DMA-request changes in the order they happened.
			auto &lines = config.device_add<host_lines_device>("lines", HOST_LINES_record, 0);
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			bus.irq_out.bind().set(lines, FUNC(host_lines_device::irq_w));
			bus.dmarq_out.bind().set(lines, FUNC(host_lines_device::dmarq_w));
			bus.slot(0).option_reset();
			ata_devices(bus.slot(0));
			bus.slot(0).set_default_option("hdd");
		})
	{
		m.start();
		m.enable_logging();
		machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	}

	harddisk_image_device &image() { return m.device<harddisk_image_device>("ata:0:hdd:image"); }
	std::vector<attotime> &raised() { return m.device<host_lines_device>("lines").irq_raised; }
	std::vector<std::string> &events() { return m.device<host_lines_device>("lines").events; }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }
	// Interrupts raised during the reset and the 10 ms after it are dropped from raised(), so the
	// first wait sees only the first command's. The events() list is not cleared here.
	void power_on()
	{
		m.reset();
		m.advance(attotime::from_msec(10));
		raised().clear();
	}
	// waits in emulated time, up to a second, for the next interrupt
	bool wait_for_irq()
	{
		// Returns at once if raised() already holds an entry, so clear it before the command or
		// transfer being waited for. The 10 us step does not blur timing, since the recorder keeps
		// the interrupt's own time.
		for (int waited = 0; raised().empty() && waited < 100'000; waited++)
			m.advance(attotime::from_usec(10));
		return !raised().empty();
	}
	// Takes 256 words from the data register and stores each low byte first, giving the 512 bytes
	// in disk order. Call it only while DRQ is up.
	std::vector<u8> read_block()
	{
		std::vector<u8> block;
		for (int i = 0; i < 256; i++)
		{
			u16 const word = cs0_r(0);
			block.push_back(u8(word));
			block.push_back(u8(word >> 8));
		}
		return block;
	}

	mini_machine m;
};

// a container whose geometry item names the disk; each sector starts with its own LBA
std::string make_chd(const vexo_test::temp_dir &dir, u32 cylinders, u32 heads, u32 sectors, u32 data_sectors)
{
	// The geometry goes only into the metadata and data_sectors alone sizes the container, so the
	// two may disagree. Any failure returns an empty string, which the callers assert against.
	std::string const path = dir / "m.chd";
	chd_file chd;
	chd_file::codec_list const none{};
	if (chd.create(path.c_str(), u64(data_sectors) * 512, 4096, 512, none) != CHDERR_NONE)
		return std::string();
	if (chd.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format("CYLS:%u,HEADS:%u,SECS:%u,BPS:512", cylinders, heads, sectors)) != CHDERR_NONE)
		return std::string();
	std::vector<u8> data(u64(data_sectors) * 512);
	for (u32 lba = 0; lba < data_sectors; lba++)
	{
		for (int i = 0; i < 512; i++)
			data[lba * 512 + i] = u8(i * 3 + lba);
		// Overwrites the first four pattern bytes with the LBA, low byte first: sector 300 (0x12c)
		// starts 2c 01 00 00. The addressing test reads this back to tell which sector it was
		// given.
		for (int i = 0; i < 4; i++)
			data[lba * 512 + i] = u8(lba >> (i * 8));
	}
	if (chd.write_bytes(0, data.data(), u32(data.size())) != CHDERR_NONE)
		return std::string();
	return path;
}

// The arguments reach a shell unquoted, which lets a caller add an input redirection; file names
// in them need quote(). A failed run is recorded as a test failure, but its output is still
// returned.
std::string model(const std::string &arguments)
{
	vexo_test::command_result const result = vexo_test::run("python3 " + quote(vexo_test::source_file("idehd_model.py")) + " " + arguments);
	EXPECT_TRUE(result.ok()) << result.output;
	return result.output;
}

// An s64 holds a little over 9 seconds in attoseconds, enough for the waits of about a second
// measured here.
s64 attoseconds_of(const attotime &time)
{
	return s64(time.seconds()) * ATTOSECONDS_PER_SECOND + time.attoseconds();
}

} // anonymous namespace

TEST(IdeHddModel, IdentifyBlockMatchesTheModel)
{
	struct geometry
	{
		u32 cylinders, heads, sectors;
	};
	// The rows straddle limits: 16382 to 16384 cylinders, 65535 and 100000 either side of 16 bits,
	// and 300000 * 255 * 63 = 4,819,500,000 sectors, more than 32 bits hold.
	const geometry cases[] = {
		{ 4, 4, 4 },
		{ 32, 16, 32 },
		{ 40, 3, 5 },
		{ 1024, 16, 63 },
		{ 16382, 16, 63 },
		{ 16383, 16, 63 },
		{ 16384, 16, 63 },
		{ 1000, 255, 200 },
		{ 65535, 255, 63 },
		{ 100000, 16, 63 },
		{ 300000, 255, 63 },
	};
	for (const geometry &g : cases)
	{
		SCOPED_TRACE(util::string_format("%u/%u/%u", g.cylinders, g.heads, g.sectors));
		vexo_test::temp_dir dir("idehdmodel");
		// Eight sectors, a single 4096-byte hunk, are enough whatever the geometry says, because
		// no sector is read here.
		std::string const path = make_chd(dir, g.cylinders, g.heads, g.sectors, 8);
		ASSERT_FALSE(path.empty());
		std::istringstream expected(model(util::string_format("identify %u %u %u", g.cylinders, g.heads, g.sectors)));

		model_rig rig;
		ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
		rig.power_on();
		rig.cs0_w(7, 0xec);
		ASSERT_TRUE(rig.wait_for_irq());
		// DRQ must be up and ERR clear before the block is read.
		ASSERT_EQ(0x08, rig.cs0_r(7) & 0x09);
		std::vector<u8> const block = rig.read_block();
		for (int i = 0; i < 256; i++)
		{
			std::string word;
			ASSERT_TRUE(expected >> word) << "the model gave fewer words";
			EXPECT_EQ(std::stoul(word, nullptr, 16), u32(block[i * 2] | (block[i * 2 + 1] << 8))) << "word " << i;
		}
	}
}

// READ SECTORS commands one after another on a 40/3/5 disk: sectors inside a
// track, across heads and cylinders, into the cylinder past the last, sector,
// head and cylinder numbers outside the geometry, and LBA addresses carrying
// through the sector number register.
TEST(IdeHddModel, SectorAddressingAndSeeksMatchTheModel)
{
	vexo_test::temp_dir dir("idehdmodel");
	std::string const path = make_chd(dir, 40, 3, 5, 600);
	ASSERT_FALSE(path.empty());
	// Fields are cylinder, head, sector, count, or address, count. "chs 0 2 4 4" starts at (0 * 3
	// + 2) * 5 + 3 = 13 and runs to 16, crossing into cylinder 1; "chs 39 2 5 2" reads 599, the
	// last sector, then must be refused.
	std::vector<std::string> const commands = {
		"chs 0 0 1 3", "chs 0 2 4 4", "chs 20 1 3 2", "chs 39 2 5 2", "chs 0 0 6 1", "chs 0 3 1 1",
		"chs 40 0 1 1", "chs 10 0 1 6", "lba 599 1", "lba 254 3", "chs 1 0 1 1", "lba 300 2", "chs 39 0 1 1",
	};
	std::string script;
	for (const std::string &c : commands)
		script += c + "\n";
	// One model run walks the whole script, so its state carries from command to command as the
	// drive's does. Reordering the commands can change the expected seeks.
	std::istringstream expected(model("walk 40 3 5 < " + quote(dir.write("walk.txt", script))));

	model_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();
	for (const std::string &c : commands)
	{
		SCOPED_TRACE(c);
		std::istringstream fields(c);
		std::string form;
		u32 a, b = 0, s = 0, count;
		fields >> form >> a;
		if (form == "chs")
		{
			fields >> b >> s >> count;
			rig.cs0_w(3, s);
			rig.cs0_w(4, a & 0xff);
			rig.cs0_w(5, a >> 8);
			rig.cs0_w(6, 0xa0 | b);
		}
		else
		{
			fields >> count;
			rig.cs0_w(3, a & 0xff);
			rig.cs0_w(4, (a >> 8) & 0xff);
			rig.cs0_w(5, (a >> 16) & 0xff);
			// Bit 0x40 selects LBA form, and the low four bits take address bits 24 to 27.
			// Addresses in the table must stay below 2^28 or they would spill into the mode bits.
			rig.cs0_w(6, 0xe0 | (a >> 24));
		}
		rig.cs0_w(2, count);
		// A leftover entry would end the wait at once and be taken as this command's first
		// interrupt.
		rig.raised().clear();
		attotime const start = rig.m.machine().time();
		rig.cs0_w(7, 0x20);
		ASSERT_TRUE(rig.wait_for_irq());

		std::string word;
		s64 seek;
		ASSERT_TRUE(expected >> word >> seek);
		ASSERT_EQ("seek", word);
		EXPECT_EQ(seek, attoseconds_of(rig.raised().front() - start));
		// the sectors the model reads, 0xffffffff for a refusal
		std::vector<u32> sectors;
		// Collects up to "regs": "lba" brings a sector number with it, any other word stands for a
		// refusal.
		for (;;)
		{
			ASSERT_TRUE(expected >> word);
			if (word == "regs")
				break;
			u32 lba = 0xffffffff;
			if (word == "lba")
			{
				ASSERT_TRUE(expected >> lba);
			}
			sectors.push_back(lba);
		}
		for (std::size_t i = 0; i < sectors.size(); i++)
		{
			u8 const status = u8(rig.cs0_r(7));
			if (sectors[i] == 0xffffffff)
			{
				// Of BSY, DRQ and ERR only ERR may be set, and the error register must show IDNF.
				// The refusal ends the command, so no further sector is awaited.
				EXPECT_EQ(0x01, status & 0x89);
				EXPECT_EQ(0x10, rig.cs0_r(1));
				break;
			}
			ASSERT_EQ(0x08, status & 0x89) << "sector " << sectors[i];
			// Cleared before the block is read, not after, because taking the last word lets the
			// drive go on to the next sector, whose interrupt must not be lost.
			rig.raised().clear();
			std::vector<u8> const block = rig.read_block();
			EXPECT_EQ(sectors[i], u32(block[0] | (block[1] << 8) | (block[2] << 16) | (u32(block[3]) << 24)));
			// READ SECTORS interrupts as each sector becomes ready and not again after the last is
			// read, so a wait there would time out.
			if (i + 1 < sectors.size())
			{
				ASSERT_TRUE(rig.wait_for_irq());
			}
		}
		u32 registers[4];
		ASSERT_TRUE(expected >> registers[0] >> registers[1] >> registers[2] >> registers[3]);
		EXPECT_EQ(registers[0], rig.cs0_r(3)) << "sector number";
		EXPECT_EQ(registers[1], rig.cs0_r(4)) << "cylinder low";
		EXPECT_EQ(registers[2], rig.cs0_r(5)) << "cylinder high";
		EXPECT_EQ(registers[3], rig.cs0_r(6)) << "device/head";
	}
	// This extraction has to fail; a word left over means the model and the loop fell out of step.
	std::string rest;
	EXPECT_FALSE(expected >> rest) << "the model has more: " << rest;
	EXPECT_TRUE(rig.m.log().empty());
}

// Each sector command, PIO and DMA, read and write, under the model's host:
// wait out the busy period on the alternate status, read the status once,
// move a sector while DRQ is up. The line changes and the sectors moved come
// in the model's order.
TEST(IdeHddModel, SectorCommandSequencesMatchTheModel)
{
	struct sequence_case
	{
		u8 command;
		u32 count;
		u32 block;
	};
	// Block sizes matter to the multiple commands: { 0xc4, 5, 2 } ends in a partial block, { 0xc4,
	// 2, 4 } never fills one and { 0xc4, 4, 4 } fills one exactly.
	const sequence_case cases[] = {
		{ 0x20, 1, 1 }, { 0x20, 3, 1 },
		{ 0xc4, 2, 4 }, { 0xc4, 6, 4 }, { 0xc4, 5, 2 }, { 0xc4, 4, 4 },
		{ 0x40, 3, 1 }, { 0x40, 1, 1 },
		{ 0xc8, 1, 1 }, { 0xc8, 3, 1 },
		{ 0x30, 1, 1 }, { 0x30, 3, 1 },
		{ 0xc5, 6, 4 }, { 0xc5, 3, 4 }, { 0xc5, 4, 2 },
		{ 0xca, 1, 1 }, { 0xca, 3, 1 },
	};
	vexo_test::temp_dir dir("idehdmodel");
	std::string const path = make_chd(dir, 40, 3, 5, 600);
	ASSERT_FALSE(path.empty());
	model_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();
	address_space &space = rig.m.machine().dummy_space();
	for (const sequence_case &c : cases)
	{
		SCOPED_TRACE(util::string_format("command %02x, %u sectors, blocks of %u", c.command, c.count, c.block));
		std::string const expected = model(util::string_format("events %02x %u %u", c.command, c.count, c.block));

		// SET MULTIPLE MODE takes its block size from the sector count register, so that register
		// is written here and again with the real count below.
		rig.cs0_w(2, c.block);
		rig.cs0_w(7, 0xc6);
		ASSERT_TRUE(rig.wait_for_irq());
		// Reading the status drops this command's interrupt now, keeping its "irq off" out of the
		// sequence recorded after the clear.
		rig.cs0_r(7);
		rig.cs0_w(2, c.count);
		rig.cs0_w(3, 100);
		rig.cs0_w(4, 0);
		rig.cs0_w(5, 0);
		rig.cs0_w(6, 0xe0);
		rig.events().clear();
		rig.cs0_w(7, c.command);
		bool const write = c.command == 0x30 || c.command == 0xc5 || c.command == 0xca;
		bool const dma = c.command == 0xc8 || c.command == 0xca;
		// One pass more than the sector count: with 3 sectors, the fourth pass reads the closing
		// status and leaves. A drive still offering data then adds an extra "sector" and fails the
		// comparison.
		for (u32 moved = 0; moved <= c.count; moved++)
		{
			// The alternate status leaves the interrupt pending, so polling adds no "irq off";
			// only the single status read after the loop does.
			for (int waited = 0; (rig.bus().cs1_r(space, 6, 0xffff) & 0x80) && waited < 100'000; waited++)
				rig.m.advance(attotime::from_usec(1));
			u8 const status = u8(rig.cs0_r(7));
			if (status & 0x01)
				rig.events().push_back("err");
			if ((status & 0x01) || !(status & 0x08))
				break;
			if (dma)
				rig.bus().write_dmack(1);
			for (int i = 0; i < 256; i++)
			{
				if (write && dma)
					rig.bus().write_dma(u16(i * 3));
				else if (write)
					rig.cs0_w(0, u16(i * 3));
				else if (dma)
					rig.bus().read_dma();
				else
					rig.cs0_r(0);
			}
			if (dma)
				rig.bus().write_dmack(0);
			// The host's own marks join the line changes in one list, so the comparison covers
			// their order relative to each other.
			rig.events().push_back("sector");
		}
		std::string got;
		for (const std::string &event : rig.events())
			got += (got.empty() ? "" : " ") + event;
		EXPECT_EQ(expected, got + "\n");
	}
	// The message is evaluated only when the check fails, so front() is not called on an empty
	// log.
	EXPECT_TRUE(rig.m.log().empty()) << rig.m.log().front();
}
