// The IDE controllers: the 16- and 32-bit lane routing to bus registers
// (seen by fake cards), the bus-master engine walking a PRD table in a
// little- or big-endian RAM space, and the VT83C461's configuration file.
#include "machine/idectrl.h"
#include "machine/vt83c461.h"

#include "ata_test_devices.h"
#include "emu_test_support.h"
#include "named_machine.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ata_test::fake_ata_card_device;
using ata_test::test_ata_drive_device;
using emu_test::mini_machine;

namespace {

// Each test builds a small machine holding one IDE controller, a RAM host and up to two cards,
// then drives the controller's register handlers directly. The lane tests compare the value
// returned and the calls a fake card recorded. The bus-master tests go through a rig that lays a
// PRD table and data in the host's RAM, programs engine and drive, advances emulated time, and
// checks memory, status and the sectors the drive received. Nothing moves until time is advanced,
// so results are read only after that. The last test covers the VT83C461's indexed configuration
// registers and its log.
extern emu::detail::device_type_impl_base DMA_HOST_record;

// 128 KiB of RAM on a 32-bit bus; a clock of 1 makes it big-endian
class dma_host_device : public device_t, public device_memory_interface
{
public:
	dma_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, DMA_HOST_record, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_config("host", clock ? ENDIANNESS_BIG : ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&dma_host_device::host_map, "dma_host_device::host_map", this))
	{
	}

	// 0x20000 bytes leave room for the largest transfer here, 64 KiB from 0x4000, and for the byte
	// after it at 0x14000, which is checked as well.
	void host_map(address_map &map) { map(0x00000, 0x1ffff).ram(); }

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(0, &m_config) }; }

private:
	address_space_config m_config;
};

// The class constructor names this record and the record names the class, so the extern
// declaration above breaks the circle.
constinit emu::detail::device_type_impl_base DMA_HOST_record{
		emu::detail::device_tag_struct<dma_host_device>{}, "dma_host", "DMA host", __FILE__ };

template <class Controller>
mini_machine controller_machine(device_type type, const char *card0, const char *card1, bool big_endian = false)
{
	// The lambda keeps pointers to the record and the card names, not copies, so they must still
	// exist when the configuration runs; the callers pass global records and string literals.
	return mini_machine([record = &type, card0, card1, big_endian] (machine_config &config, device_t &) {
		config.device_add("host", DMA_HOST_record, big_endian ? 1 : 0);
		auto &ide = config.device_add<Controller>("ide", *record, 0);
		// if constexpr drops the call when the template is built for the other controllers, so
		// they need no such member. The host device is added for them all the same.
		if constexpr (std::is_same_v<Controller, bus_master_ide_controller_device>)
			ide.set_bus_master_space(":host", 0);
		char const *const cards[] = { card0, card1 };
		for (int i = 0; i < 2; i++)
		{
			ide.slot(i).option_add("fake", ata_test::FAKE_ATA_CARD_record);
			ide.slot(i).option_add("drive", ata_test::TEST_ATA_DRIVE_record);
			// An empty name, tested by its first character, becomes a null default option and so
			// leaves that slot without a card.
			ide.slot(i).set_default_option(*cards[i] ? cards[i] : nullptr);
		}
	});
}

struct lane_case
{
	offs_t offset;
	u32 mem_mask;
	const char *card_call;  // what each card sees
	u32 result;             // with both cards answering 0x1234
};

} // anonymous namespace

TEST(IdeController, SixteenBitLanes)
{
	mini_machine m = controller_machine<ide_controller_device>(IDE_CONTROLLER, "fake", "fake");
	m.start();
	auto &ide = m.device<ide_controller_device>("ide");
	fake_ata_card_device &card = m.device<fake_ata_card_device>("ide:0:fake");
	// Both cards give the same answer, so the result does not depend on how the controller
	// combines two cards. The calls are checked on the first card only.
	m.device<fake_ata_card_device>("ide:1:fake").answer = card.answer = 0x1234;

	// A single byte lane picks register offset * 2, plus 1 for the upper lane, and the card sees
	// it as a low-byte access. Offset 3 with mask 0xff00 becomes register 7 with mask 0x00ff, and
	// the card's 0x34 comes back shifted up as 0x3400. A whole word at offset 1 falls to the data
	// register, 0.
	const lane_case reads[] = {
		{ 0, 0xffff, "read_cs0 0 ffff", 0x1234 },
		{ 0, 0x00ff, "read_cs0 0 00ff", 0x0034 },
		{ 0, 0xff00, "read_cs0 1 00ff", 0x3400 },
		{ 1, 0x00ff, "read_cs0 2 00ff", 0x0034 },
		{ 1, 0xff00, "read_cs0 3 00ff", 0x3400 },
		{ 1, 0xffff, "read_cs0 0 ffff", 0x1234 },
		{ 3, 0xff00, "read_cs0 7 00ff", 0x3400 },
	};
	for (const lane_case &c : reads)
	{
		card.calls.clear();
		EXPECT_EQ(c.result, ide.read_cs0(c.offset, u16(c.mem_mask))) << c.card_call;
		EXPECT_EQ(std::vector<std::string>{ c.card_call }, card.calls);
	}
	// On CS1 a whole word at offset 1 stays at register 2; the fallback to register 0 belongs to
	// CS0.
	const lane_case cs1_reads[] = {
		{ 3, 0x00ff, "read_cs1 6 00ff", 0x0034 },
		{ 3, 0xff00, "read_cs1 7 00ff", 0x3400 },
		{ 1, 0xffff, "read_cs1 2 ffff", 0x1234 },
	};
	for (const lane_case &c : cs1_reads)
	{
		card.calls.clear();
		EXPECT_EQ(c.result, ide.read_cs1(c.offset, u16(c.mem_mask))) << c.card_call;
		EXPECT_EQ(std::vector<std::string>{ c.card_call }, card.calls);
	}

	// Writes shift the other way: 0xab00 on the upper lane reaches register 7 as 0x00ab. The log
	// is not cleared between them, so their order is checked too.
	card.calls.clear();
	ide.write_cs0(0, 0xabcd, 0xffff);
	ide.write_cs0(3, 0xab00, 0xff00);
	ide.write_cs0(1, 0xabcd, 0xffff);
	ide.write_cs0(1, 0x00cd, 0x00ff);
	ide.write_cs1(3, 0x0200, 0xff00);
	ide.write_cs1(3, 0x0004, 0x00ff);
	std::vector<std::string> const writes{
		"write_cs0 0 abcd ffff", "write_cs0 7 00ab 00ff", "write_cs0 0 abcd ffff", "write_cs0 2 00cd 00ff",
		"write_cs1 7 0002 00ff", "write_cs1 6 0004 00ff" };
	EXPECT_EQ(writes, card.calls);
}

// A 16-bit access to offset 1 wants the 32-bit controller: the user is told,
// and the data register takes the access.
TEST(IdeController, SixteenBitAccessToOffsetOneTellsTheUser)
{
	mini_machine m = controller_machine<ide_controller_device>(IDE_CONTROLLER, "fake", "");
	emu_test::null_osd osd;
	emu_test::popup_manager manager(m.options(), osd);
	// The machine is given this manager before it starts, because the popups are read back from
	// the manager's own ui object at the end.
	m.machine(manager);
	m.start();
	auto &ide = m.device<ide_controller_device>("ide");
	fake_ata_card_device &card = m.device<fake_ata_card_device>("ide:0:fake");
	card.answer = 0x1234;
	card.calls.clear();
	EXPECT_EQ(0x1234, ide.read_cs0(1, 0xffff));
	ide.write_cs0(1, 0xabcd, 0xffff);
	EXPECT_EQ((std::vector<std::string>{ "read_cs0 0 ffff", "write_cs0 0 abcd ffff" }), card.calls);
	EXPECT_EQ((std::vector<std::string>{ "requires ide_controller_32_device", "requires ide_controller_32_device" }), manager.ui->popups);
}

TEST(IdeController, ThirtyTwoBitLanes)
{
	mini_machine m = controller_machine<ide_controller_32_device>(IDE_CONTROLLER_32, "fake", "");
	m.start();
	auto &ide = m.device<ide_controller_32_device>("ide");
	fake_ata_card_device &card = m.device<fake_ata_card_device>("ide:0:fake");
	card.answer = 0x1234;

	struct lanes
	{
		offs_t offset;
		u32 mem_mask;
		// A list, because one access can reach the card twice, once or, with an empty mask, not at
		// all.
		std::vector<std::string> calls;
		u32 result;
	};
	// Registers are now offset * 4 plus the byte lane, so offset 1 with mask 0xff000000 is
	// register 7. A full dword at offset 0 reads the data register twice and joins the halves; at
	// offset 1 it is one word access to register 4, with zero in the upper half.
	const lanes reads[] = {
		{ 0, 0xffffffff, { "read_cs0 0 ffff", "read_cs0 0 ffff" }, 0x12341234 },
		{ 0, 0x0000ffff, { "read_cs0 0 ffff" }, 0x00001234 },
		{ 0, 0x0000ff00, { "read_cs0 1 00ff" }, 0x00003400 },
		{ 0, 0x00ff0000, { "read_cs0 2 00ff" }, 0x00340000 },
		{ 0, 0xff000000, { "read_cs0 3 00ff" }, 0x34000000 },
		{ 1, 0xffffffff, { "read_cs0 4 ffff" }, 0x00001234 },
		{ 1, 0xff000000, { "read_cs0 7 00ff" }, 0x34000000 },
		{ 0, 0x00000000, { }, 0 },
	};
	for (const lanes &c : reads)
	{
		card.calls.clear();
		EXPECT_EQ(c.result, ide.read_cs0(c.offset, c.mem_mask)) << c.offset << " " << c.mem_mask;
		EXPECT_EQ(c.calls, card.calls);
	}
	card.calls.clear();
	EXPECT_EQ(0x00340000U, ide.read_cs1(1, 0x00ff0000));
	EXPECT_EQ(0x00001234U, ide.read_cs1(1, 0xffffffff));
	// The low half goes out first, 0xabcd before 0x5678, so the drive receives the words in memory
	// order for a little-endian host.
	ide.write_cs0(0, 0x5678abcd, 0xffffffff);
	ide.write_cs0(1, 0xe0000000, 0xff000000);
	ide.write_cs1(1, 0x00040000, 0x00ff0000);
	std::vector<std::string> const calls{
		"read_cs1 6 00ff", "read_cs1 4 ffff",
		"write_cs0 0 abcd ffff", "write_cs0 0 5678 ffff", "write_cs0 7 00e0 00ff", "write_cs1 6 0004 00ff" };
	EXPECT_EQ(calls, card.calls);
}

namespace {

struct bus_master_rig
{
	explicit bus_master_rig(bool big_endian)
		: m(controller_machine<bus_master_ide_controller_device>(BUS_MASTER_IDE_CONTROLLER, "drive", "", big_endian))
	{
		m.start();
		m.reset();
		// Lets what the reset started run out before the identify block is changed and the first
		// command is sent.
		m.advance(attotime::from_msec(10));
		// multi-word DMA mode 2 selected, as a hard disk reports it
		drive().identify()[63] = 0x0407;
	}

	bus_master_ide_controller_device &ide() { return m.device<bus_master_ide_controller_device>("ide"); }
	test_ata_drive_device &drive() { return m.device<test_ata_drive_device>("ide:0:drive"); }
	address_space &ram() { return m.device<dma_host_device>("host").space(0); }
	address_space &space() { return m.machine().dummy_space(); }

	// one PRD entry, as the host CPU stores it
	void prd(offs_t at, u32 address, u32 count, bool last)
	{
		ram().write_dword(at, address);
		// Bit 31 of the second dword ends the table; without it the engine would go on to the next
		// 8-byte entry.
		ram().write_dword(at + 4, count | (last ? 0x80000000 : 0));
	}
	void read_sectors(int count)
	{
		// Byte lane 2 of offset 0 is the sector count register and lane 3 of offset 1 the command
		// register, where 0xc8 is READ DMA. The count must be in place first, since writing the
		// command starts it.
		ide().write_cs0(0, u32(count) << 16, 0x00ff0000);
		ide().write_cs0(1, 0xc8000000, 0xff000000);
	}
	u8 status() { return u8(ide().bmdma_r(space(), 0, 0x00ff0000) >> 16); }
	// a write by DMA of count sectors from a one-region table at 0x1000; the
	// drive asks before the engine starts, so the start bit runs it
	void write_sectors_from(u32 address, int count)
	{
		prd(0x1000, address, u32(count) * 512, true);
		ide().bmdma_w(space(), 1, 0x1000, 0xffffffff);
		ide().write_cs0(0, u32(count) << 16, 0x00ff0000);
		ide().write_cs0(1, 0xca000000, 0xff000000);
		// Start without bit 3 means memory to drive; the reads use 0x09. The mask covers only the
		// command byte, leaving the status byte alone.
		ide().bmdma_w(space(), 0, 0x00000001, 0x000000ff);
		m.advance(attotime::from_usec(10));
	}

	mini_machine m;
};

} // anonymous namespace

TEST(BusMasterIde, RegistersKeepTheirWritableBits)
{
	bus_master_rig rig(false);
	auto &ide = rig.ide();
	// The pointer is taken whole although the mask names only its low byte, and its low two bits
	// are dropped: 0x12347 reads back as 0x12344.
	ide.bmdma_w(rig.space(), 1, 0x00012347, 0x000000ff);
	EXPECT_EQ(0x00012344U, ide.bmdma_r(rig.space(), 1, 0xffffffff));
	ide.bmdma_w(rig.space(), 0, 0x00ff00ff, 0xffffffff);
	EXPECT_EQ(0x00610009U, ide.bmdma_r(rig.space(), 0, 0xffffffff)) << "command bits 0 and 3; status bits 5 and 6, and active from the start";
	EXPECT_EQ(0xffffffffU, ide.bmdma_r(rig.space(), 2, 0xffffffff));
	ide.bmdma_w(rig.space(), 2, 0, 0xffffffff);
	EXPECT_EQ(0x00012344U, ide.bmdma_r(rig.space(), 1, 0xffffffff));
}

TEST(BusMasterIde, WalksThePrdTableIntoMemoryOnEitherEndianness)
{
	for (bool const big_endian : { false, true })
	{
		SCOPED_TRACE(big_endian);
		bus_master_rig rig(big_endian);
		auto &ide = rig.ide();
		// an odd count moves one byte less; bit 0 of the address is dropped
		rig.prd(0x1000, 0x2000, 0x0201, false);
		rig.prd(0x1008, 0x3001, 0x0200, true);
		ide.bmdma_w(rig.space(), 1, 0x1000, 0xffffffff);
		// The engine starts before the drive has a command, so it must wait as active. The upper
		// half also sets status bits 5 and 6, which have to survive the transfer.
		ide.bmdma_w(rig.space(), 0, 0x00600009, 0x00ff00ff);
		EXPECT_EQ(0x61, rig.status()) << "active, waiting for the drive";
		rig.read_sectors(2);
		rig.m.advance(attotime::from_usec(10));
		EXPECT_EQ(0x64, rig.status()) << "done: active clear, interrupt set";
		for (int i = 0; i < 512; i++)
		{
			ASSERT_EQ(u8(i), rig.ram().read_byte(0x2000 + i)) << i;
			ASSERT_EQ(u8(i + 1), rig.ram().read_byte(0x3000 + i)) << i;
		}
		// The first byte past the second region is untouched, as the region begins at 0x3000 and
		// not at 0x3001.
		EXPECT_EQ(0, rig.ram().read_byte(0x3200));
		// Writing 1 to bit 2 clears the interrupt, while the zeros written to bits 5 and 6 clear
		// those, so the status becomes 0.
		ide.bmdma_w(rig.space(), 0, 0x00040000, 0x00ff0000);
		EXPECT_EQ(0x00, rig.status());
	}
}

TEST(BusMasterIde, CountZeroIsSixtyFourKilobytes)
{
	bus_master_rig rig(false);
	auto &ide = rig.ide();
	rig.prd(0x0000, 0x4000, 0x0000, true);
	ide.bmdma_w(rig.space(), 1, 0x0000, 0xffffffff);
	ide.bmdma_w(rig.space(), 0, 0x00000009, 0x00ff00ff);
	// 128 sectors of 512 bytes are exactly 0x10000, so the one region and the drive finish
	// together.
	rig.read_sectors(128);
	rig.m.advance(attotime::from_usec(100));
	EXPECT_EQ(0x04, rig.status());
	EXPECT_EQ(u8(511 + 127), rig.ram().read_byte(0x4000 + 0xffff));
	EXPECT_EQ(0, rig.ram().read_byte(0x14000));
}

TEST(BusMasterIde, MemoryToDriveWrites)
{
	bus_master_rig rig(false);
	for (int i = 0; i < 1024; i++)
		rig.ram().write_byte(0x2000 + i, u8(i * 3));
	rig.write_sectors_from(0x2000, 2);
	EXPECT_EQ(0x04, rig.status());
	ASSERT_EQ(2U, rig.drive().written.size());
	for (int i = 0; i < 512; i++)
	{
		ASSERT_EQ(u8(i * 3), rig.drive().written[0][i]) << i;
		ASSERT_EQ(u8((i + 512) * 3), rig.drive().written[1][i]) << i;
	}
}

// A drive without a busy delay offers its next block inside the word that
// ends the one before; the blocks still land in order, each once, as they do
// when it offers them a scheduler pass later. Reads cross from one region
// into the next inside a block.
TEST(BusMasterIde, BlocksLandInOrderAtAnyBusyDelay)
{
	for (bool const at_once : { false, true })
	{
		SCOPED_TRACE(at_once ? "no busy delay" : "the next block a pass later");
		{
			SCOPED_TRACE("drive to memory");
			bus_master_rig rig(false);
			rig.drive().next_block_at_once = at_once;
			auto &ide = rig.ide();
			// The regions total 0x800 bytes, four sectors, and the first ends 256 bytes into block
			// 1: byte 768 of the transfer lands at 0x4000.
			rig.prd(0x1000, 0x2000, 0x0300, false);
			rig.prd(0x1008, 0x4000, 0x0500, true);
			ide.bmdma_w(rig.space(), 1, 0x1000, 0xffffffff);
			ide.bmdma_w(rig.space(), 0, 0x00000009, 0x00ff00ff);
			rig.read_sectors(4);
			rig.m.advance(attotime::from_usec(10));
			EXPECT_EQ(0x04, rig.status());
			for (int block = 0; block < 4; block++)
			{
				for (int i = 0; i < 512; i++)
				{
					int const at = block * 512 + i;
					offs_t const address = (at < 0x300) ? 0x2000 + at : 0x4000 + (at - 0x300);
					ASSERT_EQ(u8(i + block), rig.ram().read_byte(address)) << block << " " << i;
				}
			}
			EXPECT_EQ(0, rig.ram().read_byte(0x2300));
			EXPECT_EQ(0, rig.ram().read_byte(0x4500));
		}
		{
			SCOPED_TRACE("memory to drive");
			bus_master_rig rig(false);
			rig.drive().next_block_at_once = at_once;
			// i * 5 alone repeats every 256 bytes, so i >> 9 is added to tell the sectors apart:
			// byte 512 is 1 where byte 0 is 0.
			for (int i = 0; i < 4 * 512; i++)
				rig.ram().write_byte(0x2000 + i, u8(i * 5 + (i >> 9)));
			rig.write_sectors_from(0x2000, 4);
			EXPECT_EQ(0x04, rig.status());
			ASSERT_EQ(4U, rig.drive().written.size());
			for (int block = 0; block < 4; block++)
			{
				for (int i = 0; i < 512; i++)
				{
					int const at = block * 512 + i;
					ASSERT_EQ(u8(at * 5 + (at >> 9)), rig.drive().written[block][i]) << block << " " << i;
				}
			}
		}
	}
}

TEST(Vt83c461, ConfigurationRegistersAreStorageThatSurvivesReset)
{
	mini_machine m = controller_machine<vt83c461_device>(VT83C461, "", "");
	m.start();
	m.enable_logging();
	auto &via = m.device<vt83c461_device>("ide");
	via.write_config(1, 0x1a5);
	for (u32 r = 0; r < 16; r++)
	{
		via.write_config(2, r);
		// Register 2 selects one of 16 entries and register 3 holds its data. Bit 8 is set to show
		// that only the low byte is stored.
		via.write_config(3, 0x100 | (r * 7));
	}
	// Index 16 is kept and reads back, but no entry lies behind it: the write to register 3 is
	// dropped and the read gives 0.
	via.write_config(2, 16);
	via.write_config(3, 0x55);
	EXPECT_EQ(0U, via.read_config(3));
	EXPECT_EQ(16U, via.read_config(2));
	m.reset();
	EXPECT_EQ(0xa5U, via.read_config(1));
	for (u32 r = 0; r < 16; r++)
	{
		via.write_config(2, r);
		EXPECT_EQ((r * 7) & 0xff, via.read_config(3));
	}
	EXPECT_EQ(0U, via.read_config(0));
	via.write_config(0, 0x12345678);
	via.write_config(4, 1);
	std::string const context = m.machine().describe_context();
	std::vector<std::string> const expected{
		"[:ide] " + context + ":unknown IDE via config read at 000\n",
		"[:ide] " + context + ":unknown IDE via config write at 000 = 12345678\n",
		"[:ide] " + context + ":unknown IDE via config write at 004 = 00000001\n" };
	// Comparing the whole log also shows that registers 1 to 3 logged nothing, even with the index
	// out of range.
	EXPECT_EQ(expected, m.log());
}
