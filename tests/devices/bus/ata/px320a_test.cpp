// The PX-320A placeholder on the plain bus: its silent ATA side pulls every
// read of the bus to 0 beside a real drive, the firmware choice loads its one
// file (synthetic here, so the loader reports the hashes it expected), and the
// controller CPU sees the firmware in its program space.
#include "bus/ata/ataintf.h"
#include "bus/ata/px320a.h"

#include "emu_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

constexpr u32 FIRMWARE_BYTES = 0x80000;

struct firmware_file
{
	const char *name;
	const char *crc;
	const char *sha1;
};

const firmware_file s_firmware[] = {
	{ "sapp106.bin", "2ba54c7a", "032cc5009fe84db902096ea2bb9dc2221601ab20" },
	{ "sapp105.bin", "3755a053", "fb966d506edb6e0a97ad64de3898ce9e75e22d7d" },
	{ "sapp104.bin", "7197425f", "0b02508d668439a78ea8e3d97eddf5a3de6e2ba5" },
	{ "sap1032.bin", "9ff1c729", "6ed44bf8decaac2ee9127bdd66e0ff1fd52969c3" },
	{ "sapp102.bin", "9f96bea4", "5b70f32e83d8c19d2895d38d0f7e15f2eee326fd" },
};

// a firmware image whose bytes tell which file and which offset they come from
std::vector<u8> synthetic_firmware(size_t index)
{
	std::vector<u8> bytes(FIRMWARE_BYTES);
	for (u32 i = 0; i < FIRMWARE_BYTES; i++)
		bytes[i] = u8((i * 7) ^ (i >> 8) ^ (0x40 + index * 0x11));
	// the reset vector, the table's last word, points at the firmware's start
	const u8 reset_vector[4] = { 0x00, 0x08, 0x00, 0x00 };
	std::copy_n(reset_vector, 4, &bytes[FIRMWARE_BYTES - 4]);
	return bytes;
}

u32 be32(const std::vector<u8> &bytes, u32 at)
{
	return u32(bytes[at]) << 24 | u32(bytes[at + 1]) << 16 | u32(bytes[at + 2]) << 8 | bytes[at + 3];
}

// the five files, synthetic, in the board's own folder below the returned path
const vexo_test::temp_dir &firmware_folder()
{
	static const vexo_test::temp_dir dir("px320a");
	static const bool written = [] {
		vexo_test::run("mkdir -p " + vexo_test::quote(dir / "px320a"));
		for (size_t i = 0; i < std::size(s_firmware); i++)
		{
			std::vector<u8> const bytes = synthetic_firmware(i);
			std::ofstream(dir / (std::string("px320a/") + s_firmware[i].name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
		}
		return true;
	}();
	(void)written;
	return dir;
}

// the board in slot `board_slot`, a CD-ROM drive in the other
std::unique_ptr<mini_machine> bus_with_board(int board_slot, const char *bios = nullptr)
{
	return std::make_unique<mini_machine>([board_slot, bios] (machine_config &config, device_t &) {
		auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		for (int i = 0; i < 2; i++)
		{
			bus.slot(i).option_reset();
			ata_devices(bus.slot(i));
			bus.slot(i).set_default_option(i == board_slot ? "px320a" : "cdrom");
		}
		if (bios)
			bus.slot(board_slot).config_option("px320a").default_bios(bios);
	});
}

} // anonymous namespace

TEST(Px320a, EveryBusReadIsZeroInEitherSlot)
{
	for (int board_slot : { 0, 1 })
	{
		SCOPED_TRACE(board_slot);
		auto machine = bus_with_board(board_slot);
		mini_machine &m = *machine;
		m.options().set_value(OPTION_MEDIAPATH, firmware_folder().path().c_str(), 100);
		osd_output_capture quiet;
		m.start();
		m.reset();
		m.advance(attotime::from_msec(10));
		auto &bus = m.device<ata_interface_device>("ata");
		address_space &space = m.machine().dummy_space();
		// the drive beside it would answer these, selected or not
		for (u16 head : { u16(0x00), u16(0x10) })
		{
			bus.cs0_w(space, 6, head, 0xffff);
			for (offs_t offset = 0; offset < 8; offset++)
				EXPECT_EQ(0, bus.cs0_r(space, offset, 0xffff)) << "CS0 " << offset;
			for (offs_t offset = 0; offset < 8; offset++)
				EXPECT_EQ(0, bus.cs1_r(space, offset, 0xffff)) << "CS1 " << offset;
			EXPECT_EQ(0, bus.read_dma());
		}
	}
}

TEST(Px320a, AFirmwareChoiceLoadsItsOneFileWhereTheCpuSeesIt)
{
	auto machine = bus_with_board(0, "v103");
	mini_machine &m = *machine;
	m.options().set_value(OPTION_MEDIAPATH, firmware_folder().path().c_str(), 100);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	m.start();
	std::string const report = capture.text(OSD_OUTPUT_CHANNEL_ERROR) + capture.text(OSD_OUTPUT_CHANNEL_WARNING);

	// v1.03 is the fourth choice; none of the other files is read
	std::vector<u8> const want = synthetic_firmware(3);
	memory_region *const region = m.root().memregion("ata:0:px320a:firmware");
	ASSERT_NE(nullptr, region);
	ASSERT_EQ(FIRMWARE_BYTES, region->bytes());
	// a big-endian 32-bit region holds host-order words
	const u32 *const words = reinterpret_cast<const u32 *>(region->base());
	u32 mismatches = 0;
	for (u32 i = 0; i < FIRMWARE_BYTES / 4; i++)
		mismatches += (words[i] != be32(want, i * 4)) ? 1 : 0;
	EXPECT_EQ(0u, mismatches);
	EXPECT_NE(std::string::npos, report.find("sap1032.bin WRONG CHECKSUMS:")) << report;
	EXPECT_NE(std::string::npos, report.find(std::string("EXPECTED: CRC(") + s_firmware[3].crc + ") SHA1(" + s_firmware[3].sha1 + ")")) << report;
	for (size_t i : { 0, 1, 2, 4 })
		EXPECT_EQ(std::string::npos, report.find(s_firmware[i].name)) << report;

	// big-endian words from 80000h, the internal RAM below, nothing between
	auto &cpu = m.device<cpu_device>("ata:0:px320a:frcpu");
	address_space &program = cpu.space(AS_PROGRAM);
	EXPECT_EQ(be32(want, 0), program.read_dword(0x080000));
	EXPECT_EQ(be32(want, 0x7fffc), program.read_dword(0x0ffffc));
	program.write_dword(0x001000, 0x12345678);
	program.write_dword(0x008ffc, 0x9abcdef0);
	EXPECT_EQ(0x12345678u, program.read_dword(0x001000));
	EXPECT_EQ(0x9abcdef0u, program.read_dword(0x008ffc));
	EXPECT_EQ(0u, program.read_dword(0x009000));

	// a time slice takes the program counter from the reset vector, the
	// table's last word
	m.reset();
	m.advance(attotime::from_usec(10));
	EXPECT_EQ(0x080000u, u32(cpu.state_int(STATE_GENERIC_PC)));
}

TEST(Px320a, TheTypeRecordMarksTheDiskUnemulated)
{
	// what the machine's device information lists as the unemulated disk
	EXPECT_EQ(device_t::feature_type(0x1000), PX320A.unemulated_features());
	EXPECT_EQ(device_t::feature_type(0), PX320A.imperfect_features());
	EXPECT_STREQ("px320a", PX320A.shortname());
	EXPECT_STREQ("PleXCombo PX-320A CD-RW/DVD-ROM Drive", PX320A.fullname());
}

// The options go in as "hdd", "cdrom", "px320a": a name taken beforehand
// stops the list there, with the options before it added.
TEST(Px320a, AtaDevicesOffersTheHardDiskTheCdromAndTheBoardInThatOrder)
{
	struct order_case
	{
		const char *taken;
		std::vector<std::string> added;
	};
	const order_case cases[] = {
		{ nullptr, { "hdd", "cdrom", "px320a" } },
		{ "hdd", {} },
		{ "cdrom", { "hdd" } },
		{ "px320a", { "hdd", "cdrom" } },
	};
	for (const order_case &c : cases)
	{
		SCOPED_TRACE(c.taken ? c.taken : "none taken");
		std::vector<std::string> added;
		bool refused = false;
		mini_machine m([&] (machine_config &config, device_t &) {
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			device_slot_interface &slot = bus.slot(0);
			slot.option_reset();
			if (c.taken)
				slot.option_add(c.taken, PX320A);
			try
			{
				ata_devices(slot);
			}
			catch (const emu_fatalerror &)
			{
				refused = true;
			}
			for (const char *name : { "hdd", "cdrom", "px320a" })
				if (slot.option(name) && (!c.taken || std::string(name) != c.taken))
					added.push_back(name);
			slot.set_default_option(nullptr);
			bus.slot(1).set_default_option(nullptr);
		});
		EXPECT_EQ(c.taken != nullptr, refused);
		EXPECT_EQ(c.added, added);
	}
}
