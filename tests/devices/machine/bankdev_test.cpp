// The address-map bank window: bank arithmetic, the host's masks passed
// through, and the window address for every pairing of space shift and
// handler width.
#include "bankdev_fixture.h"
#include "emu_test_support.h"

#include "machine/bankdev.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"

#include <gtest/gtest.h>

#include <vector>

using emu_test::mini_machine;

namespace {

// the bank's contents: RAM whose bytes the test fills
void bank_ram(address_map &map)
{
	map(0x000000, 0x00ffff).ram().share("low");
	map(0x800000, 0x80ffff).ram().share("high");
}

u8 pattern(size_t index)
{
	return u8((index * 37) ^ (index >> 8));
}

mini_machine bank_machine(u8 data_width, int shift, bool host)
{
	return mini_machine([=] (machine_config &config, device_t &) {
		if (host)
			config.device_add("host", BANK_HOST_record, 0);
		config.device_add<address_map_bank_device>("bank", ADDRESS_MAP_BANK, 0)
				.set_map(address_map_constructor([] (address_map &map) { bank_ram(map); }, "bank_ram"))
				.set_endianness(ENDIANNESS_LITTLE).set_data_width(data_width).set_addr_width(24).set_shift(shift).set_stride(0x800000);
	});
}

void fill(mini_machine &m)
{
	// the map is given without a device, so its shares sit at the root
	for (const char *name : { ":low", ":high" })
	{
		memory_share *const share = m.machine().memory().share_find(name);
		ASSERT_NE(nullptr, share) << name;
		u8 *const bytes = static_cast<u8 *>(share->ptr());
		for (size_t i = 0; i < share->bytes(); ++i)
			bytes[i] = pattern(i + (name[1] == 'h' ? 0x10000 : 0));
	}
}

} // anonymous namespace

TEST(Bankdev, BanksThroughAHostWindow)
{
	mini_machine m = bank_machine(32, 0, true);
	m.start();
	fill(m);
	auto &bank = m.device<address_map_bank_device>("bank");
	address_space &host = m.device<bank_host_device>("host").space(0);
	address_space &own = bank.space(0);

	EXPECT_EQ(own.read_dword(0x000040), host.read_dword(0x1f000040)) << "bank 0 before any set_bank";
	bank.set_bank(1);
	EXPECT_EQ(own.read_dword(0x800000), host.read_dword(0x1f000000));
	EXPECT_EQ(own.read_dword(0x800040, 0x00ffff00), host.read_dword(0x1f000040, 0x00ffff00)) << "offset 0x10 with the host's mask";
	EXPECT_EQ(own.read_dword(0x800040, 0x00ffff00), bank.read32(0x10, 0x00ffff00));
	bank.set_bank(0x200);
	EXPECT_EQ(own.read_dword(0x000000), host.read_dword(0x1f000000)) << "0x200 x stride wraps to 0";

	bank.set_bank(1);
	u32 const before = own.read_dword(0x800008);
	host.write_dword(0x1f000008, 0xaabbccdd, 0x0000ff00);
	EXPECT_EQ((before & 0xffff00ff) | 0x0000cc00, own.read_dword(0x800008));
}

TEST(Bankdev, WindowAddressForEachShiftAndWidth)
{
	struct shift_case
	{
		u8 data_width;
		int shift;
		int handler_bits;
		offs_t offset;
		offs_t expected;    // in the device's space, bank 1
	};
	const shift_case cases[] = {
		{ 8, 0, 8, 0x21, 0x800021 },
		{ 16, -1, 8, 0x21, 0x800021 },       // the byte handlers ignore the shift
		{ 16, 0, 16, 0x21, 0x800042 },
		{ 16, -1, 16, 0x21, 0x800021 },
		{ 32, 0, 32, 0x21, 0x800084 },
		{ 32, -2, 32, 0x21, 0x800021 },
		{ 32, -2, 16, 0x21, 0x800010 },      // finer than the handler: divides
		{ 64, -3, 16, 0x21, 0x800008 },
		{ 64, 0, 64, 0x21, 0x800108 },
	};
	for (const shift_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << int(c.data_width) << "-bit space, shift " << c.shift << ", " << c.handler_bits << "-bit handler");
		mini_machine m = bank_machine(c.data_width, c.shift, false);
		m.start();
		fill(m);
		auto &bank = m.device<address_map_bank_device>("bank");
		address_space &own = bank.space(0);
		bank.set_bank(1);
		switch (c.handler_bits)
		{
		case 8: EXPECT_EQ(own.read_byte(c.expected), bank.read8(c.offset)); break;
		case 16: EXPECT_EQ(own.read_word(c.expected, 0xffff), bank.read16(c.offset, 0xffff)); break;
		case 32: EXPECT_EQ(own.read_dword(c.expected, 0xffffffff), bank.read32(c.offset, 0xffffffff)); break;
		case 64: EXPECT_EQ(own.read_qword(c.expected, ~u64(0)), bank.read64(c.offset, ~u64(0))); break;
		}
		// a write lands where the read came from
		if (c.handler_bits == 16)
		{
			bank.write16(c.offset, 0x1234, 0xff00);
			EXPECT_EQ(0x12, own.read_word(c.expected, 0xff00) >> 8);
		}
	}
}
