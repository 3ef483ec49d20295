// The ROM interface: readers bound by bus shape, the ROM mirrored or banked
// over the space, bank selection and its restoration after a state load.
#include "emu_test_support.h"

#include "device/dirom.h"
#include "emucore.h"
#include "memory/addrmap.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Checks how the ROM interface binds its readers and places a ROM in an 18-bit space, first
// against a recording device and then against a space built by the memory system. The recording
// device overrides the memory calls and appends each to a journal, so tests compare the order and
// arguments of what the interface asked for. In both cases a region named ":rom" has to be
// allocated before start, because that is when the interface looks for it and picks one bank,
// several banks, mirroring or nothing. Bank changes are followed through the bank object, the log
// and a counter of notifications.
DECLARE_DEVICE_TYPE(TEST_ROM, rom_test_device)
DECLARE_DEVICE_TYPE(TEST_ROM_REAL, rom_real_device)

// Each reader answers its width in the top byte and the address below, so a
// test sees which one was called and with what.
template <typename T>
T fake_read(const void *cache, offs_t address)
{
	// The cache pointer is not an address here but a number that marks the reader, and it is not
	// dereferenced. The sum is cut to the width of T: a byte read at 0x1234 with marker 0x10 gives
	// 0x10 + 0x34 = 0x44.
	return T(reinterpret_cast<std::uintptr_t>(cache)) + T(address & 0xffff);
}

// An 18-bit ROM space of 8-bit data whose memory calls land in a journal.
class rom_test_device : public device_t, public device_rom_interface
{
public:
	rom_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_ROM, tag, owner, clock)
		, device_rom_interface(mconfig, *this, 18)
	{
	}

	std::vector<std::string> calls;
	int bank_updates = 0;
	// When set before the machine is configured, the space's own
	// configuration in place of the ROM's.
	static inline const address_space_config *s_shape = nullptr;
	// Taken from the static once, when the device is constructed, so the static can be cleared as
	// soon as the machine exists.
	const address_space_config *const shape = s_shape;

	// Lets a test run the interface's pre-start step by itself, without starting the whole
	// machine.
	void pre_start() { interface_pre_start(); }

protected:
	void device_start() override { }
	void rom_bank_updated() override { ++bank_updates; }

	space_config_vector memory_space_config() const override
	{
		return shape ? space_config_vector{ std::make_pair(AS_PROGRAM, shape) } : device_rom_interface::memory_space_config();
	}

	readers rom_cache_readers(int width, int shift, endianness_t endian) override
	{
		// The width is recorded as a power of two in bytes: 0 for 8 bits, 1 for 16, 2 for 32 and 3
		// for 64.
		calls.push_back(util::string_format("cache %d %d %d", width, shift, int(endian)));
		return readers{
			reader<u8>(&fake_read<u8>, reinterpret_cast<const void *>(std::uintptr_t(0x10))),
			reader<u16>(&fake_read<u16>, reinterpret_cast<const void *>(std::uintptr_t(0x2000))),
			reader<u32>(&fake_read<u32>, reinterpret_cast<const void *>(std::uintptr_t(0x30000000))),
			reader<u64>(&fake_read<u64>, reinterpret_cast<const void *>(std::uintptr_t(0x40000000))) };
	}

	void rom_unmap_read(offs_t start, offs_t end) override
	{
		calls.push_back(util::string_format("unmap %x-%x", start, end));
	}

	void rom_install_read(offs_t start, offs_t end, offs_t mirror, void *base) override
	{
		// The base is written as an offset from the start of the region, which keeps the expected
		// text the same on every run. The region must exist when this is called.
		calls.push_back(util::string_format("ram %x-%x mirror %x base+%x", start, end, mirror,
				u32(static_cast<u8 *>(base) - machine().memory().region_find(":rom")->base())));
	}

	memory_bank *rom_install_bank(offs_t start, offs_t end) override
	{
		calls.push_back(util::string_format("bank %x-%x %s", start, end, tag()));
		// A real bank is returned, since the interface fills its entries and the tests read them
		// back.
		return machine().memory().bank_alloc(tag());
	}
};

DEFINE_DEVICE_TYPE(TEST_ROM, rom_test_device, "test_rom", "Test ROM Device")

// The same space built by the memory system, with its real installers.
class rom_real_device : public device_t, public device_rom_interface
{
public:
	rom_real_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_ROM_REAL, tag, owner, clock)
		, device_rom_interface(mconfig, *this, 18)
	{
	}

	int bank_updates = 0;

protected:
	void device_start() override { }
	void rom_bank_updated() override { ++bank_updates; }
};

DEFINE_DEVICE_TYPE(TEST_ROM_REAL, rom_real_device, "test_rom_real", "Test ROM Device (real space)")


// A machine with one ROM device at ":rom", and the region ":rom" when asked.
class RomInterface : public ::testing::Test
{
protected:
	RomInterface()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("rom", TEST_ROM, 0); })
	{
	}

	rom_test_device &dev() { return m_machine.device<rom_test_device>("rom"); }

	// a region whose bytes count up from 0, with the bank number on top
	memory_region &add_region(u32 bytes)
	{
		memory_region &region = *m_machine.machine().memory().region_alloc(":rom", bytes, 1, ENDIANNESS_LITTLE);
		// Each bank is 0x40000 bytes, so i >> 18 is the bank number. Offset 0x40010 holds 0x10 ^ 1
		// = 0x11, while the same place in bank 0 holds 0x10.
		for (u32 i = 0; i < bytes; ++i)
			region.base()[i] = u8(i ^ (i >> 18));
		return region;
	}

	void start()
	{
		// Logging is switched on first so that messages written during start are kept too.
		m_machine.enable_logging();
		m_machine.start();
	}

	// what the bank currently shows at an address of the space
	u8 bank_byte(offs_t address) { return static_cast<u8 *>(dev().rom_memory_bank()->base())[address]; }

	mini_machine m_machine;
};

TEST_F(RomInterface, SharesTheMemoryTypeNameAndTheDeviceTag)
{
	EXPECT_STREQ("memory", dev().interface_type());
	device_memory_interface *memory = nullptr;
	EXPECT_TRUE(dev().interface(memory));
	EXPECT_STREQ("rom", dev().rom_tag());
	const address_space_config &config = dev().rom_config();
	EXPECT_STREQ("rom", config.name());
	EXPECT_EQ(ENDIANNESS_LITTLE, config.endianness());
	EXPECT_EQ(8, config.data_width());
	EXPECT_EQ(18, config.addr_width());
	EXPECT_EQ(0, config.addr_shift());
	// The interface hands out its own configuration object, so the addresses match and not just
	// the contents.
	EXPECT_EQ(&config, dev().space_config(AS_PROGRAM));
	EXPECT_EQ(1, dev().max_space_count());
}

TEST_F(RomInterface, WholeSpaceRomIsOneBank)
{
	add_region(0x40000);
	start();
	// The readers are bound before the ROM is placed. A ROM that exactly fills the space still
	// gets a bank, not a plain mapping.
	EXPECT_EQ((std::vector<std::string>{ "cache 0 0 0", "bank 0-3ffff :rom" }), dev().calls);
	EXPECT_EQ(1, dev().rom_bank_count());
	EXPECT_EQ(0, dev().rom_bank());
	ASSERT_NE(nullptr, dev().rom_memory_bank());
	EXPECT_EQ(dev().machine().memory().region_find(":rom")->base(), dev().rom_memory_bank()->entry_base(0));
	// There is no second entry: the region holds 0x40000 bytes, which is one bank.
	EXPECT_EQ(nullptr, dev().rom_memory_bank()->entry_base(1));
	EXPECT_EQ(u8(0x3ffff), bank_byte(0x3ffff));

	// an 8-bit space binds all four readers, address unchanged
	EXPECT_EQ(0x10 + 0x34, dev().read_byte(0x1234));
	EXPECT_EQ(0x2000 + 0x34, dev().read_word(0x34));
	EXPECT_EQ(0x30000000U + 0x5678, dev().read_dword(0x5678));
	// fake_read keeps the low 16 bits of the address, so 0x3ffff contributes 0xffff.
	EXPECT_EQ(0x40000000U + 0xffff, dev().read_qword(0x3ffff));
}

TEST_F(RomInterface, LargeRomIsBankedAndBankNumbersFold)
{
	vexo_test::expected_fatal_errors quiet;
	add_region(0x100000);
	start();
	EXPECT_EQ(4, dev().rom_bank_count());
	EXPECT_EQ(0, dev().rom_bank());
	for (int bank = 0; bank < 4; ++bank)
		EXPECT_EQ(dev().machine().memory().region_find(":rom")->base() + bank * 0x40000, dev().rom_memory_bank()->entry_base(bank));

	// 5 is reported and then folded to 5 % 4 = 1. The warning carries the number as requested, not
	// the folded one.
	dev().set_rom_bank(5);
	ASSERT_EQ(1U, m_machine.log().size());
	EXPECT_EQ("[:rom] Warning: requested bank 5 higher than actual bank count 4\n", m_machine.log()[0]);
	EXPECT_EQ(1, dev().rom_bank());
	EXPECT_EQ(1, dev().rom_memory_bank()->entry());
	EXPECT_EQ(1, dev().bank_updates);
	EXPECT_EQ(u8(0x10 ^ 1), bank_byte(0x10));

	// Bank 1 is already selected, so neither the log nor the notification counter moves.
	dev().set_rom_bank(1);
	EXPECT_EQ(1U, m_machine.log().size());
	EXPECT_EQ(1, dev().bank_updates);

	dev().set_rom_bank(3);
	EXPECT_EQ(3, dev().rom_memory_bank()->entry());
	EXPECT_EQ(2, dev().bank_updates);
	EXPECT_EQ(1U, m_machine.log().size());

	// the warning is in hexadecimal
	dev().set_rom_bank(0x1e);
	EXPECT_EQ("[:rom] Warning: requested bank 1e higher than actual bank count 4\n", m_machine.log().back());
	EXPECT_EQ(2, dev().rom_bank());

	// a negative number reaches the bank, which refuses it
	EXPECT_THROW(dev().set_rom_bank(-1), emu_fatalerror);
}

TEST_F(RomInterface, SmallRomsAreMirrored)
{
	vexo_test::expected_fatal_errors quiet;
	struct mirror_case
	{
		// The size is rounded up to a power of two, and the address bits above it become the
		// mirror. 0x18000 rounds to 0x20000, leaving 0x20000 as mirror and a hole from 0x18000 to
		// 0x1ffff. 0x3ffff rounds to the whole space, so nothing is mirrored and only the last
		// address is a hole.
		u32 bytes;
		std::vector<std::string> calls;
	};
	// a size that is not a power of two leaves holes: unmap first
	mirror_case const cases[] = {
		{ 0x18000, { "cache 0 0 0", "unmap 0-3ffff", "ram 0-17fff mirror 20000 base+0" } },
		{ 0x10000, { "cache 0 0 0", "ram 0-ffff mirror 30000 base+0" } },
		{ 0x20000, { "cache 0 0 0", "ram 0-1ffff mirror 20000 base+0" } },
		{ 1, { "cache 0 0 0", "ram 0-0 mirror 3ffff base+0" } },
		{ 0x3ffff, { "cache 0 0 0", "unmap 0-3ffff", "ram 0-3fffe mirror 0 base+0" } } };
	for (mirror_case const &c : cases)
	{
		mini_machine machine([] (machine_config &config, device_t &) { config.device_add("rom", TEST_ROM, 0); });
		machine.machine().memory().region_alloc(":rom", c.bytes, 1, ENDIANNESS_LITTLE);
		machine.start();
		rom_test_device &device = machine.device<rom_test_device>("rom");
		EXPECT_EQ(c.calls, device.calls) << std::hex << c.bytes;
		EXPECT_EQ(nullptr, device.rom_memory_bank());
		// -1 means that no bank is in use. Even bank 0 is then refused, although the count reads
		// 1.
		EXPECT_EQ(-1, device.rom_bank());
		EXPECT_EQ(1, device.rom_bank_count());
		EXPECT_THROW(device.set_rom_bank(0), emu_fatalerror);
	}
}

TEST_F(RomInterface, BankingWithoutSetupIsFatalWithTheTag)
{
	vexo_test::expected_fatal_errors quiet;
	add_region(0x10000);
	start();
	try
	{
		dev().set_rom_bank(1);
		// Reached only if nothing was thrown; without it the test would pass silently in that
		// case.
		FAIL() << "no error";
	}
	catch (emu_fatalerror const &e)
	{
		EXPECT_STREQ(":rom: device_rom_interface::set_rom_bank called without banking setup", e.what());
	}
	// The error comes before the notification, so the device does not hear of a bank change that
	// did not happen.
	EXPECT_EQ(0, dev().bank_updates);
}

TEST_F(RomInterface, MissingOrEmptyRegionUnmapsTheSpace)
{
	// A region that is absent and one of zero length must lead to the same calls and the same
	// message.
	for (bool const empty : { false, true })
	{
		mini_machine machine([] (machine_config &config, device_t &) { config.device_add("rom", TEST_ROM, 0); });
		if (empty)
			machine.machine().memory().region_alloc(":rom", 0, 1, ENDIANNESS_LITTLE);
		machine.enable_logging();
		machine.start();
		rom_test_device &device = machine.device<rom_test_device>("rom");
		EXPECT_EQ((std::vector<std::string>{ "cache 0 0 0", "unmap 0-3ffff" }), device.calls) << empty;
		EXPECT_EQ((std::vector<std::string>{ "[:rom] ROM region 'rom' not found\n" }), machine.log()) << empty;
		EXPECT_EQ(nullptr, device.rom_memory_bank());
	}
}

TEST_F(RomInterface, SetRomWithNothingToShowOnlyUnmaps)
{
	add_region(0x40000);
	start();
	// Drops the entries from start so that only the two set_rom() calls below are left in the
	// journal.
	dev().calls.clear();
	dev().set_rom(nullptr, 0x40000);
	dev().set_rom(dev().machine().memory().region_find(":rom")->base(), 0);
	// One unmap for the null base and one for the zero length, with nothing installed after
	// either. The earlier ROM does not stay visible.
	EXPECT_EQ((std::vector<std::string>{ "unmap 0-3ffff", "unmap 0-3ffff" }), dev().calls);
}

TEST_F(RomInterface, ConfiguredMapSkipsTheRegion)
{
	add_region(0x40000);
	// The map has to be set before start, when the interface decides whether to place the region
	// itself. The readers are still bound, as the byte read at the end shows.
	dev().set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map) { map(0, 0x3ffff).rom(); }, "rom_map"));
	start();
	EXPECT_EQ((std::vector<std::string>{ "cache 0 0 0" }), dev().calls);
	EXPECT_TRUE(m_machine.log().empty());
	EXPECT_EQ(nullptr, dev().rom_memory_bank());
	EXPECT_EQ(0x10 + 0x22, dev().read_byte(0x22));
}

TEST_F(RomInterface, StateLoadReselectsTheSavedBankQuietly)
{
	add_region(0x100000);
	start();
	// These point at the device's own members, so writing through them stands in for loading a
	// state.
	int *cur_bank = nullptr;
	int *bank_count = nullptr;
	for (emu_test::saved_item const &entry : emu_test::saved_items(dev()))
	{
		if (entry.item == "m_cur_bank")
			cur_bank = static_cast<int *>(entry.data);
		if (entry.item == "m_bank_count")
			bank_count = static_cast<int *>(entry.data);
	}
	ASSERT_NE(nullptr, cur_bank);
	ASSERT_NE(nullptr, bank_count);
	EXPECT_EQ(4, *bank_count);

	dev().set_rom_bank(2);
	EXPECT_EQ(1, dev().bank_updates);
	*cur_bank = 3;
	// Until this call only the stored number says 3, and the memory bank still shows 2. The hook
	// brings the two together without calling rom_bank_updated(), so the counter stays at 1.
	m_machine.postload();
	EXPECT_EQ(3, dev().rom_bank());
	EXPECT_EQ(3, dev().rom_memory_bank()->entry());
	EXPECT_EQ(1, dev().bank_updates);
}

// The bus shapes: which cache each space asks for, and which readers it keeps.
TEST(RomInterfaceShapes, EachShapeBindsItsReadersFromOneCache)
{
	struct shape_case
	{
		u8 data_width;
		s8 shift;
		const char *cache; // null: nothing requested
		unsigned bound;    // bit 0 byte .. bit 3 qword
	};
	// A mask of 0xe leaves out the byte reader, 0xc the byte and word readers, and 0x8 keeps only
	// the qword reader. Rows with a null cache expect no reader at all.
	shape_case const cases[] = {
		{ 8, 0, "0 0", 0xf },
		{ 16, 3, "1 3", 0xf }, { 16, 0, "1 0", 0xf }, { 16, -1, "1 -1", 0xc },
		{ 32, 0, "2 0", 0xf }, { 32, -1, "2 -1", 0xe }, { 32, -2, "2 -2", 0xc },
		{ 64, 0, "3 0", 0xf }, { 64, -1, "3 -1", 0xe }, { 64, -2, "3 -2", 0xc }, { 64, -3, "3 -3", 0x8 },
		{ 16, 1, nullptr, 0 }, { 16, 2, nullptr, 0 }, { 32, 1, nullptr, 0 }, { 64, 3, nullptr, 0 }, { 12, 0, nullptr, 0 } };
	int shapes = 0;
	for (shape_case const &c : cases)
	{
		for (endianness_t const endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
		{
			// Declared before the machine so that it outlives the device that keeps a pointer to
			// it.
			address_space_config const shape("shape", endian, c.data_width, 20, c.shift);
			// Set just around the machine's construction, when the device copies it, and cleared
			// straight after so that later machines use the ROM's own configuration.
			rom_test_device::s_shape = &shape;
			mini_machine machine([] (machine_config &config, device_t &) { config.device_add("rom", TEST_ROM, 0); });
			rom_test_device::s_shape = nullptr;
			rom_test_device &device = machine.device<rom_test_device>("rom");
			ASSERT_EQ(&shape, device.space_config(AS_PROGRAM));
			// no start: the memory system builds no space for some of these shapes
			machine.machine();
			device.pre_start();

			std::string const label = util::string_format("%d/%d/%d", c.data_width, c.shift, int(endian));
			// The unmap covers 18 bits although the shape has 20, because the range follows the
			// width given to the interface and not that of the space.
			std::vector<std::string> expected;
			if (c.cache)
			{
				expected.push_back(util::string_format("cache %s %d", c.cache, int(endian)));
				++shapes;
			}
			// the ROM itself is fed as usual: no region here
			expected.push_back("unmap 0-3ffff");
			EXPECT_EQ(expected, device.calls) << label;
			device_rom_interface::readers const r = device.rom_readers();
			EXPECT_EQ(bool(c.bound & 1), bool(r.r8)) << label;
			EXPECT_EQ(bool(c.bound & 2), bool(r.r16)) << label;
			EXPECT_EQ(bool(c.bound & 4), bool(r.r32)) << label;
			EXPECT_EQ(bool(c.bound & 8), bool(r.r64)) << label;
		}
	}
	// 11 of the shapes request a cache, each in both byte orders. The total shows that the loop
	// did not skip any of them.
	EXPECT_EQ(22, shapes);
}

// The same cases on spaces the memory system builds.
TEST(RomInterfaceRealSpace, BanksAndMirrorsOnABuiltSpace)
{
	// In turn: one full bank, four banks, a mirrored ROM with a hole, a mirrored ROM without one,
	// and no region at all.
	for (u32 const bytes : { 0x40000U, 0x100000U, 0x18000U, 0x10000U, 0U })
	{
		mini_machine machine([] (machine_config &config, device_t &) { config.device_add("rom", TEST_ROM_REAL, 0); });
		if (bytes != 0)
			machine.machine().memory().region_alloc(":rom", bytes, 1, ENDIANNESS_LITTLE);
		machine.enable_logging();
		machine.start();
		rom_real_device &device = machine.device<rom_real_device>("rom");
		ASSERT_TRUE(device.has_space(AS_PROGRAM));
		EXPECT_EQ(18, device.space(AS_PROGRAM).addr_width());
		if (bytes >= 0x40000)
		{
			ASSERT_NE(nullptr, device.rom_memory_bank()) << bytes;
			EXPECT_EQ(device.rom_memory_bank(), machine.machine().memory().bank_find(":rom"));
			EXPECT_EQ(int(bytes / 0x40000), device.rom_bank_count());
			if (bytes > 0x40000)
			{
				device.set_rom_bank(5);
				EXPECT_EQ(1, device.rom_bank());
				EXPECT_EQ(1, device.bank_updates);
				EXPECT_EQ(machine.machine().memory().region_find(":rom")->base() + 0x40000, device.rom_memory_bank()->base());
			}
		}
		else
		{
			EXPECT_EQ(nullptr, device.rom_memory_bank()) << bytes;
			EXPECT_EQ(-1, device.rom_bank());
		}
		// The single line is the missing region for size 0 and the warning about bank 5 for
		// 0x100000. The other sizes log nothing.
		EXPECT_EQ((bytes == 0) ? 1U : (bytes == 0x100000) ? 1U : 0U, machine.log().size()) << bytes;
		// the readers go through the space's access cache onto the ROM as mapped
		memory_region *const region = machine.machine().memory().region_find(":rom");
		// The largest ROM was left on bank 1, so address 0x1234 of the space shows offset 0x40000
		// + 0x1234 of the region. The byte is written after start, so the read must reach the
		// region itself and not an earlier copy.
		u32 const offset = (bytes > 0x40000) ? 0x41234 : 0x1234;
		if (region)
			region->base()[offset] = 0xa5;
		EXPECT_EQ(region ? 0xa5 : 0, device.read_byte(0x1234)) << bytes;
		// Bit 18 lies outside the space and is dropped, so this reads the same byte as the line
		// before. With no region both reads give 0.
		EXPECT_EQ(region ? 0xa5 : 0, device.read_byte(0x1234 | 0x40000)) << bytes;
	}
}

} // anonymous namespace
