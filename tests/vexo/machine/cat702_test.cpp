// The CAT702: its serial protocol, the key region, and the properties of the
// project's transform.
#include "machine/cat702.h"

#include "zn_line_sink.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// A chip wired to a sink, with an optional key region of any length.
class cat702_rig
{
public:
	explicit cat702_rig(const std::string *key = nullptr, bool logging = false)
		: m_machine([] (machine_config &config, device_t &)
			{
				config.device_add<zn_line_sink_device>("sink", ZN_TEST_LINE_SINK, 0);
				config.device_add<cat702_device>("cat702_1", CAT702, 0).dataout_handler().set("^sink", FUNC(zn_line_sink_device::write_data));
			})
	{
		if (logging)
			m_machine.enable_logging();
		if (key)
		{
			memory_region *const r = m_machine.machine().memory().region_alloc(":cat702_1", u32(key->size()), 1, ENDIANNESS_LITTLE);
			std::copy(key->begin(), key->end(), r->base());
		}
		m_machine.start();
	}

	cat702_device &chip() { return m_machine.device<cat702_device>("cat702_1"); }
	zn_line_sink_device &sink() { return m_machine.device<zn_line_sink_device>("sink"); }
	mini_machine &machine() { return m_machine; }

	// one bit: the clock falls (the chip puts out a bit), the data level is
	// set, the clock rises (the chip steps)
	int clock_bit(int datain)
	{
		chip().write_clock(0);
		int const out = sink().last_data();
		chip().write_datain(datain);
		chip().write_clock(1);
		return out;
	}

	// a byte with the data input held at one level, as the chip puts it out
	u8 clock_byte(int datain)
	{
		u8 result = 0;
		for (int bit = 0; bit < 8; ++bit)
			result |= u8(clock_bit(datain) << bit);
		return result;
	}

private:
	mini_machine m_machine;
};

std::string key_bytes(std::array<u8, 8> const &key)
{
	return std::string(key.begin(), key.end());
}

} // anonymous namespace

TEST(Cat702, SerialProtocol)
{
	std::string const key = key_bytes({ 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef });
	cat702_rig rig(&key);
	cat702_device &chip = rig.chip();
	EXPECT_EQ(1, rig.sink().last_data());

	// released: clocks and data change nothing
	std::size_t const before = rig.sink().data.size();
	for (int i = 0; i < 4; ++i)
		rig.clock_bit(i & 1);
	EXPECT_EQ(0, chip.state());
	EXPECT_EQ(before, rig.sink().data.size());

	// data held high: the mixed initial state, least significant bit first
	chip.write_select(0);
	EXPECT_EQ(cat702_device::INITIAL_STATE, chip.state());
	u8 const mixed = cat702_device::byte_mixing(cat702_device::INITIAL_STATE);
	EXPECT_EQ(mixed, rig.clock_byte(1));
	EXPECT_EQ(mixed, chip.state());

	// selecting again without a release changes nothing; the ninth falling
	// edge mixes again before its bit goes out
	chip.write_select(0);
	EXPECT_EQ(mixed, chip.state());
	chip.write_clock(0);
	u8 const mixed_twice = cat702_device::byte_mixing(mixed);
	EXPECT_EQ(mixed_twice, chip.state());
	EXPECT_EQ(mixed_twice & 1, rig.sink().last_data());

	// data low on a rising edge multiplies by the matrix of the current
	// position, here 0, and moves on to position 1
	chip.write_datain(0);
	chip.write_clock(1);
	u8 expected = 0;
	for (int i = 0; i < 8; ++i)
		if ((mixed_twice >> i) & 1)
			expected ^= chip.compute_sbox_coef(0, i);
	EXPECT_EQ(expected, chip.state());
	chip.write_clock(0);
	EXPECT_EQ((expected >> 1) & 1, rig.sink().last_data());

	// a release mid-byte drives the output high at once; a falling edge
	// while released leaves it there
	chip.write_clock(1);
	chip.write_select(1);
	EXPECT_EQ(1, rig.sink().last_data());
	std::size_t const released = rig.sink().data.size();
	chip.write_clock(0);
	EXPECT_EQ(released, rig.sink().data.size());

	// selecting again restarts from the initial state at position 0
	chip.write_clock(1);
	chip.write_select(0);
	EXPECT_EQ(mixed, rig.clock_byte(1));
}

TEST(Cat702, KeyRegionProblemsLeaveAnAllOnesKeyAndLog)
{
	struct region_case
	{
		const char *what;
		std::string key;
		bool present;
		const char *log;
	};
	const region_case cases[] = {
		{ "missing", "", false, "[:cat702_1] cat702(:cat702_1):region not found\n" },
		{ "too long", std::string(9, '\x12'), true, "[:cat702_1] cat702(:cat702_1):region length 0x9 expected 0x8\n" },
	};
	for (const region_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		cat702_rig rig(c.present ? &c.key : nullptr, true);
		EXPECT_EQ((std::array<u8, 8>{ 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }), rig.chip().key());
		ASSERT_EQ(1U, rig.machine().log().size());
		EXPECT_EQ(c.log, rig.machine().log()[0]);
	}
	std::string const good = key_bytes({ 1, 2, 3, 4, 5, 6, 7, 8 });
	cat702_rig rig(&good, true);
	EXPECT_EQ((std::array<u8, 8>{ 1, 2, 3, 4, 5, 6, 7, 8 }), rig.chip().key());
	EXPECT_TRUE(rig.machine().log().empty());
}

TEST(Cat702, TransformIsLinearAndEveryKeyBitReachesAColumn)
{
	for (unsigned a = 0; a < 256; ++a)
		for (unsigned b = 0; b < 256; ++b)
			ASSERT_EQ(cat702_device::byte_mixing(u8(a ^ b)), u8(cat702_device::byte_mixing(u8(a)) ^ cat702_device::byte_mixing(u8(b))));

	std::string const zero(8, '\0');
	auto columns = [] (cat702_device &chip)
	{
		std::array<u8, 64> result;
		for (int sel = 0; sel < 8; ++sel)
			for (int bit = 0; bit < 8; ++bit)
				result[sel * 8 + bit] = chip.compute_sbox_coef(sel, bit);
		return result;
	};
	cat702_rig base(&zero);
	std::array<u8, 64> const base_columns = columns(base.chip());
	for (int keybit = 0; keybit < 64; ++keybit)
	{
		std::string key = zero;
		key[keybit / 8] = char(1 << (keybit % 8));
		cat702_rig flipped(&key);
		EXPECT_NE(base_columns, columns(flipped.chip())) << "key bit " << keybit;
	}
}

TEST(Cat702, LoadedBitPositionStaysWithinTheByte)
{
	std::string const key(8, '\x5a');
	cat702_rig rig(&key);
	rig.chip().write_select(0);
	for (const emu_test::saved_item &item : emu_test::saved_items(rig.chip()))
		if (item.item == "m_bit")
			*static_cast<u8 *>(item.data) = 0xfb;
	rig.machine().postload();
	// position 3 of the byte: its bit goes out, and five more steps end the byte
	u8 const state = rig.chip().state();
	rig.chip().write_clock(0);
	EXPECT_EQ((state >> 3) & 1, rig.sink().last_data());
	for (int i = 0; i < 5; ++i)
	{
		rig.chip().write_clock(1);
		rig.chip().write_clock(0);
	}
	EXPECT_EQ(cat702_device::byte_mixing(state), rig.chip().state());
}

// Saved between a falling edge and the rising one with data in low: the
// loaded chip must see the same rising edge and take the same keyed step.
TEST(Cat702, StateTakenMidBitResumesExactly)
{
	std::string const key(8, '\x3c');
	cat702_rig rig(&key);
	save_manager &save = rig.machine().machine().save();
	save.allow_registration(false);
	rig.chip().write_select(0);
	rig.clock_byte(0);
	rig.chip().write_clock(0);
	rig.chip().write_datain(0);
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	// the rising edge first, then bytes of mixed data levels
	auto const run = [&rig] {
		std::vector<int> seen;
		rig.chip().write_clock(1);
		seen.push_back(rig.chip().state());
		for (int bit = 0; bit < 20; ++bit)
		{
			seen.push_back(rig.clock_bit((bit * 5 / 3) & 1));
			seen.push_back(rig.chip().state());
		}
		return seen;
	};
	std::vector<int> const first = run();
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(first, run());
}
