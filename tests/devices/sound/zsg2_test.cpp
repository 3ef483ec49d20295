// The ZSG-2 on hand-packed sample blocks: decoding and its cache, ramps,
// gains and phases, the register window and its notices, ROM read-back from
// the region or the bound word source, pitch by sox and save states.
#include "emu_test_support.h"
#include "named_machine.h"
#include "state_buffer.h"

#include "sound/zsg2.h"

#include "sound_test_reader.h"
#include "sox_pitch.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;

// The words a bound reader gives in place of the region's.
class zsg_word_source;
// The type is declared ahead of the class because the constructor below already passes
// ZSG_WORD_SOURCE to device_t; the matching definition needs the complete class and so follows it.
DECLARE_DEVICE_TYPE(ZSG_WORD_SOURCE, zsg_word_source)

class zsg_word_source : public device_t
{
public:
	zsg_word_source(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ZSG_WORD_SOURCE, tag, owner, clock)
	{
	}

	// Offsets past the end read 0, so an unfilled source is a source of zero words rather than an
	// out-of-range access.
	u32 word(offs_t offset) { return (offset < words.size()) ? words[offset] : 0; }

	// Filled directly by the test and not registered for saving; the index is the word offset, not
	// a byte address.
	std::vector<u32> words;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(ZSG_WORD_SOURCE, zsg_word_source, "zsg_word_source", "ZSG-2 word source")

namespace {

constexpr u32 ROM_WORDS = 0x8000;
// Integer division: 25,000,000 / 768 is 32552.08, kept as 32552.
constexpr int ZSG_RATE = 25'000'000 / 768;

// bits 8-14, 16-22 and 24-30 samples 0-2; sample 3 split over bits 0-3, 31, 23, 15
u32 block_word(int shift, int s0, int s1, int s2, int s3)
{
	// The mask folds negative samples into 7-bit two's complement. For sample 3 = 0x55, the low
	// nibble 5 stays at bits 0-3, bit 4 goes to bit 31, bit 5 (clear) to bit 23 and bit 6 to bit
	// 15; with sample 2 = 0x12 at bits 24-30 the word is 0x92008005.
	u32 const v3 = u32(s3) & 0x7f;
	return (v3 & 0x0f) | (u32(shift) << 4) | ((u32(s0) & 0x7f) << 8) | ((v3 & 0x40) << 9) | ((u32(s1) & 0x7f) << 16)
			| ((v3 & 0x20) << 18) | ((u32(s2) & 0x7f) << 24) | ((v3 & 0x10) << 27);
}

// Register values for one channel, in the form setup() packs them. start, end and loop count
// 32-bit blocks of four samples, and end is exclusive: a 16-block loop from 0x201 ends at 0x211.
struct channel_setup
{
	u32 start;
	u32 end;
	u32 loop;
	// The chip steps by this value plus one, with 0x4000 being one source sample per output
	// sample; 0xffff therefore consumes a whole block each time.
	u16 step_reg;
	u16 vol_target = 0xffff;
	u16 cutoff = 0xc000;
	// One byte per output: the low five bits set the level and 0x80 inverts the phase. By default
	// only output 0 sounds, at full level.
	u8 gains[4] = { 0x1f, 0, 0, 0 };
	u8 vol_ramp = 0;
	u8 page = 0;
};

// Builds a machine holding one ZSG-2 and a word source, gives it a zeroed ROM region, and captures
// its four outputs. Tests write registers through w() and control(), advance time with run() and
// look at internal state through item().
class zsg_rig
{
public:
	// bind_source makes the chip read its words from the "words" device, which is present either
	// way. close_registration is turned off by the one test that lists the save entries.
	explicit zsg_rig(bool bind_source = false, bool close_registration = true)
		: m_mini([bind_source] (machine_config &config, device_t &)
		{
			config.device_add("words", ZSG_WORD_SOURCE, 0);
			auto &zsg = config.device_add<zsg2_device>("zsg2", ZSG2, 25'000'000);
			if (bind_source)
				zsg.ext_read().set(":words", FUNC(zsg_word_source::word));
		})
		, m_manager(m_mini.options(), m_osd)
	{
		running_machine &machine = m_mini.machine(m_manager);
		// The region carries the chip's own tag and is allocated before start(), so that the chip
		// finds it when it starts. m_rom points straight into it, and tests may change words while
		// the chip runs.
		m_rom = reinterpret_cast<u32 *>(machine.memory().region_alloc(":zsg2", ROM_WORDS * 4, 4, ENDIANNESS_LITTLE)->base());
		std::memset(m_rom, 0, ROM_WORDS * 4);
		m_mini.enable_logging();
		m_mini.start();
		m_mini.reset();
		m_out = sound_test::capture(dev(), *dev().get_stream());
		if (close_registration)
			machine.save().allow_registration(false);
	}

	zsg2_device &dev() { return m_mini.device<zsg2_device>("zsg2"); }
	zsg_word_source &words() { return m_mini.device<zsg_word_source>("words"); }
	const std::vector<std::string> &popups() { return m_manager.ui->popups; }

	// Each channel owns 16 registers, so channel 5 register 15 is offset 0x5f; 48 channels fill
	// 0x000-0x2ff, which is why the control registers begin at 0x300.
	void w(int ch, int reg, u16 data) { dev().write(offs_t(ch * 16 + reg), data); }
	u16 r(int ch, int reg) { return dev().read(offs_t(ch * 16 + reg)); }
	void control(int reg, u16 data) { dev().write(offs_t(0x300 + reg), data); }
	u16 control_read(int reg) { return dev().read(offs_t(0x300 + reg)); }

	// Programs a channel without starting it; key_on() must follow. Addresses are split over
	// several registers that also carry gains: for start 0x200, register 0 gets 0x0000 and the low
	// byte of register 1 gets 0x02.
	void setup(int ch, const channel_setup &s)
	{
		w(ch, 0, u16((s.start & 0xff) << 8));
		w(ch, 1, u16(((s.start >> 8) & 0xff) | (s.page << 8)));
		w(ch, 4, s.step_reg);
		w(ch, 5, u16(s.gains[3] << 8));
		w(ch, 6, u16(s.end));
		w(ch, 7, u16(((s.loop >> 8) & 0xff) | (s.gains[2] << 8)));
		// Register 5 is written again to add the low loop byte, with the gain repeated because
		// both share the register.
		w(ch, 5, u16((s.loop & 0xff) | (s.gains[3] << 8)));
		w(ch, 8, s.cutoff);
		w(ch, 12, s.cutoff);
		w(ch, 13, u16(s.gains[1] << 8));
		w(ch, 14, s.vol_target);
		w(ch, 15, u16((s.gains[0] << 8) | s.vol_ramp));
	}

	// One bit per channel, 16 channels to a register: channel 17 is bit 1 of control register 1,
	// channel 40 bit 8 of register 2.
	void key_on(int ch) { control(ch / 16, u16(1 << (ch % 16))); }

	// the next count samples of every output, updated in the pieces given
	std::vector<std::vector<stream_sample_t> > run(std::initializer_list<int> pieces)
	{
		std::vector<std::vector<stream_sample_t> > out(4);
		for (int count : pieces)
		{
			// The capture keeps growing over the life of the rig, so the old length marks where
			// this piece begins and earlier samples are left out of the result.
			std::size_t const before = m_out->read()[0].size();
			// the period is truncated: a count of attoseconds more keeps whole samples
			m_mini.advance(attotime(0, (dev().get_stream()->attoseconds_per_sample() + 1) * count));
			const auto &all = m_out->read();
			EXPECT_EQ(before + std::size_t(count), all[0].size());
			for (int k = 0; k < 4; ++k)
				out[std::size_t(k)].insert(out[std::size_t(k)].end(), all[std::size_t(k)].begin() + std::ptrdiff_t(before), all[std::size_t(k)].end());
		}
		return out;
	}
	std::vector<std::vector<stream_sample_t> > run(int count) { return run({ count }); }

	// Returns a live reference into the device, found by save-entry name, entry index (the
	// channel, for m_chan items) and element n. T must match the stored type, since the cast does
	// not check it; an unknown name throws.
	template <typename T>
	T &item(const char *name, u32 index = 0, std::size_t n = 0)
	{
		m_items = emu_test::saved_items(dev());
		for (const emu_test::saved_item &it : m_items)
			if (it.item == name && it.index == index)
				return static_cast<T *>(it.data)[n];
		throw std::logic_error(std::string("no saved item ") + name);
	}

	// Declaration order matters here: m_manager is constructed from m_mini's options and from
	// m_osd, so both must come before it, and the capture is destroyed before the machine it
	// listens to.
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
	u32 *m_rom = nullptr;
	std::unique_ptr<sound_test::captured> m_out;
	std::vector<emu_test::saved_item> m_items;
};

class Zsg2 : public ::testing::Test
{
protected:
	zsg_rig m;
};

// Each 7-bit sample is widened to 16 bits by a left shift of 9, then shifted right arithmetically
// by the block's shift. So 0x7f is -1, then -512, and with shift 4 it becomes -32; with shift 15
// negative samples end at -1 and positive ones at 0.
TEST_F(Zsg2, BlocksDecodeOnceAndZeroWordsLeaveTheCache)
{
	struct block_case { u32 word; s16 samples[4]; };
	const block_case cases[] = {
		{ block_word(0, 0x3f, 0, 0, 0), { 0x7e00, 0, 0, 0 } },
		{ block_word(0, 0x40, 0, 0, 0), { -0x8000, 0, 0, 0 } },
		{ block_word(4, 0, 0x7f, 0x01, 0), { 0, -32, 32, 0 } },
		{ block_word(0, 0, 0, 0x12, 0x55), { 0, 0, 0x2400, -0x5600 } },
		{ block_word(15, 0x40, 0x3f, 0x7f, 0x2a), { -1, 0, -1, 0 } },
		{ block_word(2, 0, 0, 0, 0x7f), { 0, 0, 0, -128 } },
	};
	EXPECT_EQ(0x92008005U, block_word(0, 0, 0, 0x12, 0x55));
	u32 block = 0x100;
	for (const block_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << std::hex << c.word);
		m.m_rom[block] = c.word;
		// The step of 0x10000 spans one block, so a single output sample is enough to make the
		// chip fetch and decode it.
		m.setup(0, { block, block + 4, block + 2, 0xffff });
		m.key_on(0);
		m.run(1);
		EXPECT_EQ(c.word, m.item<u32>("m_mem_copy", 0, block));
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(c.samples[i], m.item<s16>("m_full_samples", 0, block * 4 + std::size_t(i))) << i;
		// Every case gets a block of its own, which leaves the first one cached at 0x100 for the
		// checks below.
		++block;
	}

	// a zero word plays zeros and keeps the cached block
	u32 const cached = 0x100;
	m.m_rom[cached] = 0;
	m.setup(1, { cached, cached + 4, cached + 2, 0xffff });
	m.key_on(1);
	m.run(1);
	EXPECT_EQ(cases[0].word, m.item<u32>("m_mem_copy", 0, cached));
	EXPECT_EQ(0x7e00, m.item<s16>("m_full_samples", 0, cached * 4));
	for (int i = 1; i < 5; ++i)
		EXPECT_EQ(0, m.item<s16>("m_chan[ch].samples", 1, std::size_t(i))) << i;

	// a word that differs from the cached one decodes again
	m.m_rom[cached] = cases[1].word;
	m.key_on(1);
	m.run(1);
	EXPECT_EQ(-0x8000, m.item<s16>("m_full_samples", 0, cached * 4));
}

// The expected steps fit a 12-bit signed value: 0x47 gives 15, and 15 << 8 = 0xf00 reads as -256
// in 12 bits, which is what 0xc7 expects. The high bytes differ from the ramp byte to show that
// gain and ramp are stored separately.
TEST_F(Zsg2, RampStepsFromTheirRegisterBytes)
{
	struct ramp_case { u8 value; s16 ramp; };
	const ramp_case cases[] = {
		{ 0x00, 0 }, { 0x08, -1 }, { 0x10, 1 }, { 0x40, 8 }, { 0x47, 15 },
		{ 0x48, -16 }, { 0xb0, 1024 }, { 0xc7, -256 }, { 0xff, -2048 },
	};
	for (const ramp_case &c : cases)
	{
		SCOPED_TRACE(int(c.value));
		m.w(5, 15, u16(0x9f00 | c.value));
		m.w(5, 13, u16(0x0100 | c.value));
		EXPECT_EQ(c.ramp, m.item<s16>("m_chan[ch].vol_delta", 5));
		EXPECT_EQ(c.ramp, m.item<s16>("m_chan[ch].output_cutoff_delta", 5));
		EXPECT_EQ(0x9f, m.item<u8>("m_chan[ch].output_gain", 5, 0));
		EXPECT_EQ(0x01, m.item<u8>("m_chan[ch].output_gain", 5, 1));
	}
}

TEST_F(Zsg2, StepRegisterIsDataPlusOne)
{
	struct step_case { u16 data; u32 step; };
	// 0xffff gives 0x10000, which no longer fits 16 bits, so the step is held in 32; reading the
	// register gives back the written value, not the step.
	for (const step_case &c : { step_case{ 0xffff, 0x10000 }, step_case{ 0x3fff, 0x4000 }, step_case{ 0, 1 } })
	{
		m.w(7, 4, c.data);
		EXPECT_EQ(c.step, m.item<u32>("m_chan[ch].step", 7));
		EXPECT_EQ(c.data, m.r(7, 4));
	}
}

// A steady block: whatever the filters make of it, the outputs differ only
// by their gains and phases.
TEST_F(Zsg2, OutputsCarryTheirGainsAndPhases)
{
	for (u32 b = 0x10; b < 0x13; ++b)
		m.m_rom[b] = block_word(3, 0x20, 0x20, 0x20, 0x20);
	channel_setup s{ 0x10, 0x13, 0x11, 0x3fff };
	// Full level, full level inverted, and two partial levels whose multipliers are 2072 and 20723
	// out of 65536.
	const u8 gains[4] = { 0x1f, 0x9f, 0x01, 0x15 };
	std::memcpy(s.gains, gains, 4);
	m.setup(2, s);
	m.key_on(2);
	auto const out = m.run(400);
	int checked = 0;
	for (std::size_t i = 0; i < out[0].size(); ++i)
	{
		SCOPED_TRACE(i);
		// The inverted output reveals the filtered value v exactly: (-v * 65535) >> 16 rounds down
		// to -v, while the same gain on positive v loses one. With v = 30000 the four outputs are
		// 29999, -30000, 948 and 9486.
		s32 const v = -out[1][i];
		if (v <= 0)
			continue;
		// full gain, (v * 65535) >> 16, is v - 1 for positive v
		ASSERT_EQ(v - 1, out[0][i]);
		ASSERT_EQ((v * 2072) >> 16, out[2][i]);
		ASSERT_EQ((v * 20723) >> 16, out[3][i]);
		++checked;
	}
	// Non-positive values were skipped above, so this keeps the test from passing on an almost
	// silent run.
	EXPECT_GT(checked, 300);
	// the emphasis saturates on the steady input
	EXPECT_GT(out[0].back(), 30000);

	// a gain byte of 0 mutes its output
	m.w(2, 15, 0x0000);
	// The volume target is put back at its maximum, so the silence has to come from the gain byte.
	m.w(2, 14, 0xffff);
	EXPECT_EQ(std::vector<stream_sample_t>(16, 0), m.run(16)[0]);
}

// Past the end the channel goes to its loop block, and it stops if that block is already the last
// one before the end. With end 5, loop 4 stops and clears the active bit, bit 15 of register 3,
// while loop 3 leaves two blocks and plays on.
TEST_F(Zsg2, EndBeforeTheStartStopsOnTheFirstSample)
{
	m.m_rom[10] = block_word(0, 0x3f, 0x3f, 0x3f, 0x3f);
	m.setup(3, { 10, 5, 4, 0x3fff });
	m.key_on(3);
	EXPECT_EQ(0x8000, m.r(3, 3) & 0x8000);
	auto const out = m.run(8);
	EXPECT_EQ(0, m.r(3, 3) & 0x8000);
	EXPECT_EQ(std::vector<stream_sample_t>(8, 0), out[0]);

	// a loop that still leaves room plays on
	m.setup(3, { 10, 5, 3, 0x3fff });
	m.key_on(3);
	m.run(6);
	EXPECT_EQ(0x8000, m.r(3, 3) & 0x8000);
	EXPECT_EQ(4U, m.item<u32>("m_chan[ch].cur_pos", 3));
}

// Ramps move on every other output sample, however the updates are split.
TEST_F(Zsg2, RampsMoveOnEveryOtherSampleAndReadBackLive)
{
	m.m_rom[0x20] = block_word(3, 0x10, 0x10, 0x10, 0x10);
	m.setup(4, { 0x20, 0x22, 0x20, 0x3fff });
	m.key_on(4);
	// The current volume is written after key-on so that the ramp starts from a known 0.
	m.w(4, 11, 0x0000);
	m.w(4, 14, 0x1000);
	m.w(4, 15, 0x1f40);   // +8
	// Each list adds up to ten samples, thus five steps of 8, or 40. Were the every-other-sample
	// count restarted with each update, the ten single-sample updates would give a different
	// total.
	for (std::initializer_list<int> pieces : { std::initializer_list<int>{ 10 }, std::initializer_list<int>{ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
			std::initializer_list<int>{ 3, 7 } })
	{
		u16 const before = m.r(4, 11);
		m.run(pieces);
		EXPECT_EQ(before + 5 * 8, m.r(4, 11));
	}
	EXPECT_EQ(0x1000, m.r(4, 14));

	// a step past the target, up or down, lands on it
	m.w(4, 11, 0x8000);
	m.w(4, 14, 0x1000);
	m.run(2);
	EXPECT_EQ(0x1000, m.r(4, 11));
	m.w(4, 14, 0x9000);
	m.w(4, 15, 0x1f48);   // -16
	m.run(2);
	EXPECT_EQ(0x9000, m.r(4, 11));

	// the cutoff the same way, read back through register 9
	m.w(4, 9, 0x0100);
	m.w(4, 12, 0x0000);
	m.w(4, 13, 0x0040);
	m.run(2);
	EXPECT_EQ(0x0000, m.r(4, 9));
	EXPECT_EQ(0x0040, m.r(4, 13));
}

TEST_F(Zsg2, ControlRegistersLatchLogAndReadBackTheRom)
{
	m.control(0x03, 0x1234);
	m.control(0x14, 0x5678);
	m.control(0x25, 0x0001);
	EXPECT_EQ(0x1234, m.control_read(0x03));
	EXPECT_EQ(0, m.control_read(0x14));
	EXPECT_EQ(0, m.control_read(0x25));
	const std::vector<std::string> log = {
		"[:zsg2] ZSG2 control   03 = 1234\n",
		"[:zsg2] ZSG2 control   14 = 5678\n",
		"[:zsg2] ZSG2 control   25 = 0001\n",
	};
	// Only these three writes are logged; the count at the end of the test confirms that the
	// read-back address registers 0x1C and 0x1D add nothing.
	EXPECT_EQ(log, m.m_mini.log());

	// word 0x4321: bits 0-13 by 0x1C (shifted up by 2), 14 and up by 0x1D
	m.m_rom[0x4321] = 0xdeadbeef;
	// For 0x4321 this writes 0x0c84 to 0x1C and 1 to 0x1D. The word then appears as its low half
	// in 0x1E and its high half in 0x1F.
	m.control(0x1c, u16((0x4321 & 0x3fff) << 2));
	m.control(0x1d, 0x4321 >> 14);
	EXPECT_EQ(0xbeef, m.control_read(0x1e));
	EXPECT_EQ(0xdead, m.control_read(0x1f));
	EXPECT_EQ(0, m.control_read(0x1c));
	EXPECT_TRUE(m.popups().empty());

	// past the memory, words read 0; low address bits are dropped with a notice
	m.control(0x1d, 0x0100);
	EXPECT_EQ(0, m.control_read(0x1e));
	m.control(0x1d, 0x4321 >> 14);
	m.control(0x1c, u16((0x4321 << 2) | 3));
	EXPECT_EQ(0xbeef, m.control_read(0x1e));
	EXPECT_EQ(std::vector<std::string>{ "ZSG2 address 0C87, contact VEXOdev" }, m.popups());
	EXPECT_EQ(3U, m.m_mini.log().size());
}

// An access that does not cover all 16 bits is dropped whole: the write changes nothing, even
// within its mask, and the read gives 0 although the register holds 0x1111.
TEST_F(Zsg2, PartialWidthAccessesOnlyShowANotice)
{
	m.w(6, 6, 0x1111);
	m.dev().write(6 * 16 + 6, 0x2222, 0x00ff);
	m.dev().write(0x303, 0x3333, 0xff00);
	EXPECT_EQ(0x1111, m.r(6, 6));
	EXPECT_EQ(0, m.control_read(0x03));
	EXPECT_EQ(0, m.dev().read(6 * 16 + 6, 0xff00));
	const std::vector<std::string> expected = {
		"ZSG2 write mask 00FF, contact VEXOdev",
		"ZSG2 write mask FF00, contact VEXOdev",
		"ZSG2 read mask FF00, contact VEXOdev",
	};
	EXPECT_EQ(expected, m.popups());
}

// Region and source hold different words at the same addresses, so each result tells which one was
// read. Sample 1 of block 0x40 decodes to -0x8000 from the source but would be 0x200 from the
// region.
TEST(Zsg2Words, BoundReaderReplacesTheRegion)
{
	zsg_rig m(true);
	m.words().words.assign(ROM_WORDS, 0);
	m.m_rom[0x40] = block_word(0, 0x01, 0x01, 0x01, 0x01);
	m.words().words[0x40] = block_word(0, 0x3f, 0x40, 0x3f, 0x40);
	m.m_rom[0x41] = 0x11111111;
	m.words().words[0x41] = 0x22223333;
	m.control(0x1c, 0x41 << 2);
	EXPECT_EQ(0x3333, m.control_read(0x1e));
	EXPECT_EQ(0x2222, m.control_read(0x1f));

	m.setup(0, { 0x40, 0x44, 0x42, 0xffff });
	m.key_on(0);
	m.run(1);
	EXPECT_EQ(m.words().words[0x40], m.item<u32>("m_mem_copy", 0, 0x40));
	EXPECT_EQ(-0x8000, m.item<s16>("m_full_samples", 0, 0x40 * 4 + 1));
}

// one period of a sine in blocks 1-16, block 0 a copy of block 16; the loop skips block 0
void pack_sine(u32 *rom, u32 first)
{
	for (u32 b = 0; b < 16; ++b)
	{
		int v[4];
		for (u32 i = 0; i < 4; ++i)
			v[i] = int(std::lround(60.0 * std::sin(2.0 * M_PI * (b * 4 + i) / 64.0)));
		rom[first + 1 + b] = block_word(4, v[0], v[1], v[2], v[3]);
	}
	// Entering block 1 from the copy matches what the loop does when it wraps from block 16 to
	// block 1, so the start has no jump in the wave.
	rom[first] = rom[first + 16];
}

TEST_F(Zsg2, SineBlocksSoundAtTheirPitch)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	EXPECT_EQ(ZSG_RATE, m.dev().get_stream()->sample_rate());
	EXPECT_EQ(32552, ZSG_RATE);
	pack_sine(m.m_rom, 0x200);

	struct pitch_case { u16 step_reg; double hz; };
	// A period is 64 source samples. One source sample per output sample gives 32552 / 64, about
	// 508.6 Hz; half and double steps halve and double that.
	for (const pitch_case &c : { pitch_case{ 0x3fff, ZSG_RATE / 64.0 }, pitch_case{ 0x1fff, ZSG_RATE / 128.0 }, pitch_case{ 0x7fff, ZSG_RATE / 32.0 } })
	{
		SCOPED_TRACE(c.step_reg);
		m.setup(0, { 0x200, 0x211, 0x201, c.step_reg });
		m.key_on(0);
		// One full second of output, from which the frequency is measured to within one percent.
		std::vector<stream_sample_t> const out = m.run(ZSG_RATE)[0];
		EXPECT_NEAR(c.hz, sound_test::sox_rough_frequency(out, ZSG_RATE), c.hz * 0.01);
		EXPECT_GT(*std::max_element(out.begin(), out.end()), 2000);
		m.control(4, 1);
	}
}

// A random session, ROM, writes and renders, played on the chip and then by
// zsg2_model.py, a model of the channel path of its own, sample for sample.
TEST(Zsg2Model, RandomSessionMatchesTheModel)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	zsg_rig m;
	// The seed is fixed, so the session repeats from run to run. The script records the actual
	// values written, so the model needs no random generator to follow it.
	std::mt19937 rng(2024);
	std::string script;
	// These three helpers act on the chip and append the same action to the script. ROM words,
	// writes and renders must go through them, or the model would play a different session.
	auto rom = [&] (u32 index, u32 word)
	{
		m.m_rom[index] = word;
		script += "rom " + std::to_string(index) + " " + std::to_string(word) + "\n";
	};
	auto write = [&] (offs_t offset, u16 data)
	{
		m.dev().write(offset, data);
		script += "w " + std::to_string(offset) + " " + std::to_string(data) + "\n";
	};
	std::vector<stream_sample_t> rendered;
	// Samples are stored frame by frame, outputs 0 to 3 for each point in time, as native
	// stream_sample_t values.
	auto render = [&] (int count)
	{
		auto const out = m.run(count);
		for (int i = 0; i < count; ++i)
			for (int k = 0; k < 4; ++k)
				rendered.push_back(out[std::size_t(k)][std::size_t(i)]);
		script += "render " + std::to_string(count) + "\n";
	};

	// blocks of every shift, some silent; page 1 lies past the memory and plays silence
	for (u32 b = 0; b < 0x600; ++b)
		rom(b, (rng() % 16 == 0) ? 0 : u32(rng()));
	for (int round = 0; round < 12; ++round)
	{
		for (int n = 0; n < 8; ++n)
		{
			int const ch = int(rng() % 48);
			bool const far = rng() % 8 == 0;
			u32 const start = rng() % 0x580;
			// Most ends lie 2 to 0x61 blocks after the start, at most 0x5e0 and so within the
			// 0x600 blocks filled. About one in ten lies 0 to 3 blocks before the start to
			// exercise the stopping path.
			u32 const end = (rng() % 10 == 0) ? start - rng() % 4 : start + 2 + rng() % 0x60;
			u32 const loop = start + rng() % (end > start ? end - start : 1);
			offs_t const base = offs_t(ch * 16);
			write(base + 0, u16((start & 0xff) << 8));
			write(base + 1, u16(((start >> 8) & 0xff) | (far ? 0x100 : 0)));
			write(base + 4, u16(rng()));
			// The mask 0x9f keeps the five level bits and the phase bit of a gain byte.
			write(base + 5, u16(((rng() & 0x9f) << 8) | (loop & 0xff)));
			write(base + 6, u16(end));
			write(base + 7, u16(((rng() & 0x9f) << 8) | ((loop >> 8) & 0xff)));
			write(base + 8, u16(rng()));
			write(base + 12, u16(rng()));
			write(base + 13, u16(((rng() & 0x9f) << 8) | (rng() & 0xff)));
			write(base + 14, u16(rng()));
			// Key-on comes before the volume ramp and the occasional volume write, so those reach
			// a channel that has already been started.
			write(offs_t(0x300 + ch / 16), u16(1 << (ch % 16)));
			write(base + 15, u16(((rng() & 0x9f) << 8) | (rng() & 0x7f)));
			if (rng() % 3 == 0)
				write(base + 11, u16(rng()));
		}
		render(1 + int(rng() % 900));
		if (rng() % 4 == 0)
			write(offs_t(0x304 + rng() % 3), u16(rng()));
		render(1 + int(rng() % 300));
	}

	vexo_test::temp_dir dir("zsg2_model");
	std::string const script_path = dir.write("session.txt", script);
	std::string const rendered_path = dir / "rendered.raw";
	{
		// The inner scope closes the file, and with it flushes the data, before the model opens
		// it.
		std::ofstream f(rendered_path, std::ios::binary);
		f.write(reinterpret_cast<const char *>(rendered.data()), std::streamsize(rendered.size() * sizeof(stream_sample_t)));
	}
	// Guards against a mostly silent session, which would match the model while testing little.
	EXPECT_GT(std::count_if(rendered.begin(), rendered.end(), [] (stream_sample_t v) { return v != 0; }), std::ptrdiff_t(rendered.size() / 2));
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("zsg2_model.py")) + " "
			+ vexo_test::quote(script_path) + " " + vexo_test::quote(rendered_path);
	vexo_test::command_result const r = vexo_test::run(command);
	EXPECT_TRUE(r.ok()) << command << "\n" << r.output;
}

// Starts one channel in each bank of 16, with steps of a fraction of a sample (0x2346), three
// samples (0xc000) and a quarter sample (0x1000), and with different filters, gains and phases.
void play_mix(zsg_rig &m)
{
	pack_sine(m.m_rom, 0x300);
	m.m_rom[0x400] = block_word(3, 0x20, 0x18, 0x10, 0x08);
	m.m_rom[0x401] = block_word(2, 0x70, 0x60, 0x50, 0x40);
	channel_setup sine{ 0x300, 0x311, 0x301, 0x2345 };
	sine.vol_ramp = 0x10;
	m.setup(0, sine);
	channel_setup fast{ 0x300, 0x311, 0x301, 0xbfff };
	const u8 gains[4] = { 0x10, 0x9f, 0x1f, 0x85 };
	std::memcpy(fast.gains, gains, 4);
	fast.cutoff = 0x3000;
	m.setup(17, fast);
	channel_setup blocks{ 0x400, 0x402, 0x400, 0x0fff };
	blocks.gains[2] = 0x1c;
	blocks.vol_target = 0x4000;
	m.setup(40, blocks);
	m.key_on(0);
	m.key_on(17);
	m.key_on(40);
	// slow ramps that run through the save
	m.w(0, 15, 0x1f10);
	m.w(17, 13, u16((0x1f << 8) | 0x10));
	m.w(17, 12, 0x8000);
}

TEST(Zsg2State, ResumesMidSampleWhateverTheUpdateLengths)
{
	zsg_rig a;
	play_mix(a);
	a.run({ 501, 1, 1700 });
	// The low 14 bits are the position between two source samples; a nonzero value proves that the
	// save really falls mid-sample.
	ASSERT_NE(0U, a.item<u32>("m_chan[ch].step_ptr", 0) & 0x3fff);
	std::vector<u8> const saved = emu_test::take_state(a.m_mini.machine());
	auto const first = a.run({ 777, 2048, 3001, 1, 5000 });

	// The second rig gets the same ROM words by hand but no register writes, so everything about
	// the channels has to come from the state.
	zsg_rig b;
	pack_sine(b.m_rom, 0x300);
	b.m_rom[0x400] = a.m_rom[0x400];
	b.m_rom[0x401] = a.m_rom[0x401];
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(b.m_mini.machine(), saved));
	// Both lists add up to 10,827 samples but are cut at different places, so the outputs agree
	// only if neither the save nor the update lengths affect the sound.
	auto const second = b.run({ 1, 4000, 5, 6000, 821 });
	for (int k = 0; k < 4; ++k)
	{
		SCOPED_TRACE(k);
		EXPECT_TRUE(first[std::size_t(k)] == second[std::size_t(k)]);
		EXPECT_NE(std::vector<stream_sample_t>(first[0].size(), 0), first[std::size_t(k)]);
	}
}

// whatever a loaded state holds, the channels play without overflow or stray reads
TEST(Zsg2State, ExtremeValuesPlaySafely)
{
	zsg_rig m;
	play_mix(m);
	m.run(100);
	save_manager &save = m.m_mini.machine().save();
	std::vector<u8> state = emu_test::take_state(m.m_mini.machine());
	struct row { const char *item; u32 size; s64 value; };
	const row rows[] = {
		{ "m_chan[ch].emphasis_filter_state", 4, 0x7fffffff }, { "m_chan[ch].output_filter_state", 4, s32(0x80000000) },
		{ "m_chan[ch].cur_pos", 4, 0xfffffffe }, { "m_chan[ch].page", 4, 0xffff0000 }, { "m_chan[ch].step_ptr", 4, 0xffffffff },
		{ "m_chan[ch].output_cutoff", 2, 0xffff }, { "m_chan[ch].vol", 2, 0xffff },
	};
	for (const row &r : rows)
		for (u32 ch : { 0U, 17U })
			emu_test::poke_state(state, save, emu_test::entry_name(m.dev(), r.item, ch), r.size, r.value);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(m.m_mini.machine(), state));
	m.run(500);
	// The largest address the two registers can form, word 0x3fffffff, still reads 0.
	m.control(0x1c, 0xfffc);
	m.control(0x1d, 0xffff);
	EXPECT_EQ(0, m.control_read(0x1e));
}

// Pins the names and order of the save entries, which the layout of a saved state depends on: the
// caches and read address first, then the items of each channel together, then the sample count.
TEST(Zsg2State, EntriesInTheirOrder)
{
	zsg_rig m(false, false);
	std::vector<std::string> expected = { "m_mem_copy", "m_full_samples", "m_read_address" };
	const char *const channel_items[] = {
		"v", "status", "cur_pos", "step_ptr", "step", "start_pos", "end_pos", "loop_pos", "page", "vol", "vol_initial",
		"vol_target", "vol_delta", "output_cutoff", "output_cutoff_initial", "output_cutoff_target", "output_cutoff_delta",
		"emphasis_filter_state", "output_filter_state", "output_gain", "samples",
	};
	for (int ch = 0; ch < zsg2_device::CHANNELS; ++ch)
		for (const char *item : channel_items)
			expected.push_back(std::to_string(ch) + " m_chan[ch]." + item);
	expected.push_back("m_sample_count");

	std::vector<std::string> names;
	for (const emu_test::saved_item &it : emu_test::saved_items(m.dev()))
	{
		// Channel items share their names, so the index is put in front to make a swapped channel
		// show up.
		names.push_back((it.item.rfind("m_chan", 0) == 0) ? std::to_string(it.index) + " " + it.item : it.item);
		if (it.item == "m_mem_copy")
		{
			EXPECT_EQ(ROM_WORDS, it.count);
		}
		if (it.item == "m_full_samples")
		{
			// Four samples for each ROM word, and four more after them.
			EXPECT_EQ(ROM_WORDS * 4 + 4, it.count);
		}
	}
	auto const first = std::find(names.begin(), names.end(), "m_mem_copy");
	// Must stop the test when entries are too few or the first is not found, because the range
	// built below would otherwise run past the end of names.
	ASSERT_GE(names.end() - first, std::ptrdiff_t(expected.size()));
	EXPECT_EQ(expected, std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())));
}

} // anonymous namespace
