// The SPU on a mini machine, driven through its registers, DMA and output
// requests: voices and keys, ADPCM against ffmpeg, the sample caches,
// envelopes, reverb presets, XA and CD audio, and what a foreign state leaves.
#include "emu_test_support.h"
#include "state_buffer.h"

#include "sound/spu.h"
#include "sound/sputables.h"

#include "cpu/psx/psx.h"
#include "machine/ram.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;

// The name is declared ahead of the class because the device type refers to the class, while the
// constructor further down hands SPU_LINE_SINK to device_t.
class spu_line_sink;
DECLARE_DEVICE_TYPE(SPU_LINE_SINK, spu_line_sink)

class spu_line_sink : public device_t
{
public:
	spu_line_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Every call is kept in order instead of just the latest level, so a line raised twice without
	// being lowered in between counts as two arrivals.
	void line(int state) { states.push_back(state); }

	std::vector<int> states;

protected:
	// Nothing is registered for saving, so loading a state leaves the recorded calls alone. Tests
	// that compare interrupts over a load therefore count from the size the list had before.
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(SPU_LINE_SINK, spu_line_sink, "spu_line_sink", "SPU line sink")

spu_line_sink::spu_line_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SPU_LINE_SINK, tag, owner, clock)
{
}

// the stream callback, reached as the sound manager reaches it
struct spu_update : spu_device
{
	using spu_device::sound_stream_update;
};

// ADSR that reaches full level at once and holds it until key-off
constexpr u16 FLAT_LOW = 0x7f0f;
// Bits 6-12 hold the sustain rate index, here 127, which is past its table and so leaves the level
// where it is. The low five bits, the release index, are 0; tests OR another release into them.
constexpr u16 FLAT_HIGH = 0x1fc0;
// A render without XA audio clears the first 0x1000 bytes of sound RAM, so a sample placed lower
// would be wiped while it plays. The address is also a multiple of 8, as the address registers
// require.
constexpr u32 SAMPLE_BASE = 0x1000; // above the capture area

// These are bits of a block's second byte. END alone stops the voice, END | REPEAT sends it back
// to the loop start, and LOOP_START | REPEAT marks the block it goes back to.
constexpr u8 END = 1, REPEAT = 2, LOOP_START = 4;

// a block of filter 0 and shift 4 whose samples are the nibble value << 8
std::vector<u8> block(u8 flags, u8 nibble = 1, u8 info = 0x04)
{
	// Two header bytes and fourteen data bytes give 28 samples. Both halves of a data byte hold
	// the same nibble, so the block sounds the same whichever half is decoded first.
	std::vector<u8> b(16, u8(nibble | (nibble << 4)));
	// The high half of this byte is the filter and the low half the shift. With 0x04, nibble 7
	// decodes to 0x7000 >> 4 = 0x700, and nibbles from 8 up come out negative. 0x14 selects filter
	// 1, which makes each sample depend on the ones before.
	b[0] = info;
	b[1] = flags;
	return b;
}

std::vector<u8> concat(std::initializer_list<std::vector<u8> > parts)
{
	std::vector<u8> out;
	for (const auto &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

void spu_rig(machine_config &config, device_t &)
{
	config.device_add("sink", SPU_LINE_SINK, 0);
	// The leading colon makes the tag absolute, so the interrupt of this SPU reaches the sink
	// added beside it at the root of the same machine. Each machine built from this rig therefore
	// records its own interrupts.
	config.device_add<spu_device>("spu", SPU, 0).irq_handler().set(":sink", FUNC(spu_line_sink::line));
}

// Each test gets a machine of its own, started and reset. The helpers reach the device through the
// spu and sink pointers, so pointing these at another machine redirects register writes, loads and
// renders; space() and state_item() stay with m.
class SpuFixture : public ::testing::Test
{
protected:
	mini_machine m{ spu_rig };
	spu_device *spu = nullptr;
	spu_line_sink *sink = nullptr;

	void SetUp() override
	{
		m.start();
		m.reset();
		spu = &m.device<spu_device>("spu");
		sink = &m.device<spu_line_sink>("sink");
	}

	address_space &space() { return m.machine().dummy_space(); }
	// Tests name registers by byte offset, while the device counts 16-bit words: 0x1ac becomes
	// index 0xd6.
	void wr(u32 byte_offset, u16 data) { spu->write(space(), byte_offset / 2, data); }
	u16 rd(u32 byte_offset) { return spu->read(space(), byte_offset / 2); }
	// Each voice has 0x10 bytes of registers from offset 0 on, so register 2 of voice 5 is at
	// 0x52.
	void vwr(int v, u32 r, u16 data) { wr(u32(v) * 0x10 + r, data); }

	// into sound RAM by DMA, padded to whole words
	void load(u32 address, std::vector<u8> bytes)
	{
		// The DMA moves 32-bit words, so the length is rounded up to a multiple of 4 and the added
		// bytes are 0: 13 bytes become 16.
		bytes.resize((bytes.size() + 3) & ~std::size_t(3));
		std::vector<u32> words(bytes.size() / 4);
		std::memcpy(words.data(), bytes.data(), bytes.size());
		// The transfer address is in units of 8 bytes, so 0x1000 is written as 0x200 and an
		// address that is no multiple of 8 would be rounded down. It must be set before the DMA
		// starts.
		wr(0x1a6, u16(address / 8));
		spu->dma_write(words.data(), 0, u32(words.size()));
	}

	// The key-on write comes last because it starts the voice at once from the registers as they
	// stand. Pitch 0x1000 moves one sample per output frame, which lets tests equate frames with
	// samples. Voice 17 is bit 1 of the high register, 0x18a.
	void key(int v, u32 start, u16 pitch = 0x1000, u16 low = FLAT_LOW, u16 high = FLAT_HIGH, u16 volume = 0x3fff)
	{
		vwr(v, 0x0, volume);
		vwr(v, 0x2, volume);
		vwr(v, 0x4, pitch);
		vwr(v, 0x6, u16(start / 8));
		vwr(v, 0x8, low);
		vwr(v, 0xa, high);
		wr(v < 16 ? 0x188 : 0x18a, u16(1U << (v & 15)));
	}

	// A frame is a left and a right 16-bit sample, interleaved. The device takes its request in
	// bytes, so 100 frames are 200 samples and 400 bytes.
	std::vector<s16> render(u32 frames)
	{
		std::vector<s16> out(2 * frames);
		spu->generate(out.data(), frames * 4);
		return out;
	}

	bool active(int v) { return (rd(v < 16 ? 0x19c : 0x19e) >> (v & 15)) & 1; }
	u16 envelope(int v) { return rd(u32(v) * 0x10 + 0xc); }
	// The distance from the start of the decoded run, in samples, 28 to a block. The voice must
	// have a play cache: one that has ended holds a null cache.
	std::ptrdiff_t position(int v) { return spu->voice(v).play.ptr - spu->voice(v).play.cache->data.get(); }
	int ones() { return int(std::count(sink->states.begin(), sink->states.end(), 1)); }

	// the state entry whose name ends with the text
	void *state_item(const std::string &suffix)
	{
		// The first entry in registration order that matches is taken, so the text must be long
		// enough to fit just one. The pointer leads to the live value: a write through it changes
		// the device itself.
		save_manager &save = m.machine().save();
		for (int i = 0; i < save.registration_count(); i++)
		{
			void *base;
			u32 size, count, blocks, stride;
			std::string const name = save.indexed_item(i, base, size, count, blocks, stride);
			if ((name.size() >= suffix.size()) && (name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
				return base;
		}
		// Throwing fails the test at this point, where a null pointer would be written through by
		// the caller.
		throw std::logic_error("no state item " + suffix);
	}
};

//**************************************************************************
//  Registers and voices
//**************************************************************************

TEST_F(SpuFixture, RegistersAfterResetAndKeysReadBackZero)
{
	EXPECT_EQ(0x0480, rd(0x1ac));
	load(SAMPLE_BASE, concat({ block(0), block(END) }));
	key(3, SAMPLE_BASE);
	// The key-off is for voice 4, which was not started, so voice 3 must still be on at the end.
	wr(0x18c, 0x0010);
	for (u32 r : { 0x188U, 0x18aU, 0x18cU, 0x18eU })
		EXPECT_EQ(0, rd(r)) << std::hex << r;
	EXPECT_TRUE(active(3));
}

// voices 16-23 live in the high register of each pair
TEST_F(SpuFixture, VoiceBitRegistersSpanBothHalves)
{
	load(SAMPLE_BASE, concat({ block(0), block(0), block(LOOP_START | REPEAT), block(END | REPEAT) }));
	// These are the first and last voices of the two registers, where a wrong split between them
	// would show.
	for (int v : { 0, 15, 16, 23 })
	{
		key(v, SAMPLE_BASE);
		EXPECT_TRUE(active(v)) << v;
		// a looping voice keeps its reverb bit
		wr(v < 16 ? 0x198 : 0x19a, u16(rd(v < 16 ? 0x198 : 0x19a) | (1U << (v & 15))));
	}
	// Voices 0 and 15 are bits 0 and 15 of the low register; voices 16 and 23 are bits 0 and 7 of
	// the high one.
	EXPECT_EQ(0x8001, rd(0x19c));
	EXPECT_EQ(0x0081, rd(0x19e));
	// The sample is 4 x 28 = 112 frames long with a loop of its last 56, so 500 frames take every
	// voice round the loop several times.
	render(500);
	for (int v : { 0, 15, 16, 23 })
	{
		EXPECT_TRUE(active(v)) << v;
		EXPECT_TRUE((rd(v < 16 ? 0x198 : 0x19a) >> (v & 15)) & 1) << v;
		wr(v < 16 ? 0x18c : 0x18e, u16(1U << (v & 15)));
		// A key-off shows as phase 3 straight after the write; the next render takes the voice on
		// to phase 4.
		EXPECT_EQ(3, spu->voice(v).env_phase) << v;
	}
}

// noise and pitch modulation of voices 16-23 come from the high registers
TEST_F(SpuFixture, HighVoiceNoiseAndModulationBits)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT, 3), block(0, 5), block(END | REPEAT, 1) }));
	struct row { const char *what; u32 reg; u16 bits; };
	// Bit 1 of a high register is voice 17. For noise that voice plays the noise itself; for
	// modulation its pitch follows voice 16, the voice before it.
	for (const row &c : { row{ "noise", 0x196, 0x0002 }, row{ "pitch modulation", 0x192, 0x0002 } })
	{
		SCOPED_TRACE(c.what);
		wr(c.reg, 0);
		key(16, SAMPLE_BASE, 0x0800);
		key(17, SAMPLE_BASE, 0x1000);
		std::vector<s16> const plain = render(100);
		std::ptrdiff_t const plain_position = position(17);
		// Both voices are keyed on again after this write, so the two renders begin at the same
		// place in the sample and differ by this register.
		wr(c.reg, c.bits);
		key(16, SAMPLE_BASE, 0x0800);
		key(17, SAMPLE_BASE, 0x1000);
		std::vector<s16> const changed = render(100);
		EXPECT_NE(plain, changed);
		// Modulation changes how fast the voice steps through its sample, so it must show in the
		// position as well as in the sound.
		if (c.reg == 0x192)
		{
			EXPECT_NE(plain_position, position(17));
		}
		wr(c.reg, 0);
	}
}

TEST_F(SpuFixture, KeyOnRestartsAPlayingVoice)
{
	// Four blocks are 112 samples, so the voice is still playing after 40 frames and the key-on
	// meets a running voice.
	load(SAMPLE_BASE, concat({ block(0), block(0), block(0), block(END) }));
	key(0, SAMPLE_BASE);
	render(40);
	EXPECT_EQ(40, position(0));
	wr(0x18c, 1);
	// The bare key-on is enough because the start address, pitch and envelope registers still hold
	// what key() wrote.
	wr(0x188, 1);
	EXPECT_EQ(0, position(0));
	EXPECT_EQ(0, spu->voice(0).env_phase);
	EXPECT_TRUE(active(0));
	render(10);
	EXPECT_EQ(10, position(0));
}

TEST_F(SpuFixture, PitchZeroHoldsWhileTheEnvelopeRuns)
{
	load(SAMPLE_BASE, concat({ block(0), block(END) }));
	// a linear attack of 53 ms
	key(0, SAMPLE_BASE, 0, u16((40 << 8) | 0x0f), FLAT_HIGH);
	// The attack takes about 2337 frames, so at 1000 the level is still well below its top and has
	// room to grow.
	render(1000);
	u16 const early = envelope(0);
	render(20000);
	EXPECT_TRUE(active(0));
	EXPECT_EQ(0, position(0));
	EXPECT_GT(envelope(0), early);
	// At pitch 0 the end of the sample is not getting nearer, and the largest count stands for an
	// end that does not come.
	EXPECT_EQ(0xffffffffU, spu->voice(0).frames_to_end);
}

TEST_F(SpuFixture, VolumeRegisters)
{
	// Values below 0x4000 are taken as they are, and those up to 0x7fff have 0x8000 subtracted:
	// 0x4000 gives -16384. With the top bit set the previous volume stays, so the order of the
	// rows matters: 0xffff must leave the 0x1234 of the row before. The register reads back as
	// written in each case.
	struct row { u16 value; s32 expected; };
	for (const row &c : { row{ 0x3fff, 16383 }, row{ 0x4000, -16384 }, row{ 0x7fff, -1 }, row{ 0x0000, 0 }, row{ 0x9234, 0 }, row{ 0x1234, 0x1234 }, row{ 0xffff, 0x1234 } })
	{
		wr(0x10 * 5 + 2, c.value);
		EXPECT_EQ(c.expected, spu->voice(5).volume[1]) << std::hex << c.value;
		EXPECT_EQ(c.value, rd(0x10 * 5 + 2));
	}
}

TEST_F(SpuFixture, VoiceEndingWithoutLoopLosesItsBits)
{
	load(SAMPLE_BASE, concat({ block(0), block(END) }));
	key(2, SAMPLE_BASE);
	wr(0x198, 0x0004);
	// The two blocks last 56 frames. 55 leave the voice on its last sample, and the next ten run
	// past the end.
	render(55);
	EXPECT_TRUE(active(2));
	render(10);
	EXPECT_FALSE(active(2));
	EXPECT_EQ(0, rd(0x198));
	// The envelope register keeps its last value, full level, in the render where the voice ends
	// and drops to 0 in the one after.
	EXPECT_EQ(32767, envelope(2));
	EXPECT_EQ(nullptr, spu->voice(2).play.cache);
	render(1);
	EXPECT_EQ(0, envelope(2));
}

TEST_F(SpuFixture, InterruptAtTheBlockOncePerArrival)
{
	// a loop over the whole sample: the fourth block is reached once per pass
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT), block(0), block(0), block(0), block(0), block(END | REPEAT) }));
	// The interrupt address is in units of 8 bytes as well: block 3 is at 0x1030, written as
	// 0x206.
	wr(0x1a4, u16((SAMPLE_BASE + 3 * 16) / 8));
	wr(0x1aa, 0x0040);
	key(0, SAMPLE_BASE);
	// The fourth block begins at sample 84, so 83 frames must raise nothing and the next frame the
	// first interrupt.
	render(3 * 28 - 1);
	EXPECT_EQ(0, ones());
	render(1);
	EXPECT_EQ(1, ones());
	// A pass over the six blocks is 168 frames, so the second arrival is exactly that far after
	// the first. The ten passes at the end bring the count to 12.
	render(6 * 28 - 1);
	EXPECT_EQ(1, ones());
	render(1);
	EXPECT_EQ(2, ones());
	render(10 * 6 * 28);
	EXPECT_EQ(12, ones());
	// The device does not lower the line between arrivals, so each arrival is one more 1 in the
	// list.
	EXPECT_EQ(0, int(std::count(sink->states.begin(), sink->states.end(), 0)));
}

TEST_F(SpuFixture, RequestBeyondTheRingsKeepsTheNewestFrames)
{
	// a ramp that names each frame by its sample
	std::vector<u8> ram;
	// The level changes every 28 frames and repeats after 224. The frames expected to survive
	// start at 952 = 4 x 224 + 56, so keeping the oldest frames instead of the newest would not
	// match.
	for (int b = 0; b < 200; b++)
		ram = concat({ ram, block(b == 199 ? END : 0, u8(b & 7)) });
	load(SAMPLE_BASE, ram);
	key(0, SAMPLE_BASE);
	std::vector<s16> reference;
	for (int i = 0; i < 3; i++)
	{
		std::vector<s16> const part = render(1000);
		reference.insert(reference.end(), part.begin(), part.end());
	}
	// Keying on again starts the sample from its beginning, so the single large request covers the
	// same 3000 frames as the three small ones.
	key(0, SAMPLE_BASE);
	std::vector<s16> const big = render(3000);
	// The ring holds 2048 frames. The request keeps frames 952 to 2999, puts them at the front of
	// the buffer and leaves the rest zero.
	EXPECT_TRUE(std::equal(big.begin(), big.begin() + 2 * 2048, reference.begin() + 2 * (3000 - 2048)));
	EXPECT_TRUE(std::all_of(big.begin() + 2 * 2048, big.end(), [] (s16 s) { return s == 0; }));
}

// each chunk of the work buffer is one output request of its own
TEST_F(SpuFixture, StreamRequestsAboveTheWorkBufferComeInChunks)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT, 3), block(END | REPEAT, 3) }));
	key(0, SAMPLE_BASE);
	std::vector<stream_sample_t> left(30000), right(30000);
	stream_sample_t *outputs[2] = { left.data(), right.data() };
	(spu->*(&spu_update::sound_stream_update))(*spu->stream(), nullptr, outputs, 30000);
	key(0, SAMPLE_BASE);
	// The reference splits the frames where the callback is expected to: one full work buffer,
	// then the remainder as a request of its own. That holds while 30000 is no more than twice
	// WORK_FRAMES.
	std::vector<s16> reference = render(spu_device::WORK_FRAMES);
	std::vector<s16> const rest = render(30000 - spu_device::WORK_FRAMES);
	reference.insert(reference.end(), rest.begin(), rest.end());
	for (u32 i = 0; i < 30000; i++)
	{
		ASSERT_EQ(reference[2 * i], left[i]) << i;
		ASSERT_EQ(reference[2 * i + 1], right[i]) << i;
	}
	// Without a sounding sample at the start of the second chunk, the comparison there could pass
	// on silence.
	EXPECT_NE(0, left[spu_device::WORK_FRAMES]);
}

//**************************************************************************
//  ADPCM
//**************************************************************************

// ffmpeg divides the prediction by 64 toward zero where the SPU rounds it
// with +32 and an arithmetic shift: the two agree on these sums
bool same_prediction(int sum)
{
	// For 95, both roundings give 1; for 96, truncation gives 1 but (96 + 32) >> 6 gives 2. Below
	// zero a remainder of 32 still agrees: -96 gives -1 both ways, while -97 gives -1 and -2.
	return (sum >= 0) ? ((sum % 64) < 32) : ((-sum % 64) <= 32);
}

// Nibbles for one block, chosen so that every sample stays inside 16 bits
// (ffmpeg saturates where the SPU truncates) and every prediction, up to
// the first of the next block, is one both roundings give.
bool choose_nibbles(int filter, int shift, int next_filter, s32 s1, s32 s2, int j, u8 (&nibbles)[28], std::mt19937 &rng, int &budget)
{
	// A depth-first search: j is the sample being chosen, and s1 and s2 are the last and
	// second-last samples. Each level tries the nibbles that keep to the rules and goes back when
	// the rest of the block cannot be completed.
	int const f0 = spu_device::filter_coef[filter][0], f1 = spu_device::filter_coef[filter][1];
	if (j == 28)
	{
		// The next block predicts its first sample from the last two of this one, so the choice is
		// accepted only if that sum is rounded alike too.
		return same_prediction(spu_device::filter_coef[next_filter][0] * s1 + spu_device::filter_coef[next_filter][1] * s2);
	}
	int const sum = f0 * s1 + f1 * s2;
	// The budget is shared by the whole search through the reference, so it limits all attempts
	// together and not the depth. Once it is used up every further call fails, and the search ends
	// quickly with false.
	if (!same_prediction(sum) || (--budget < 0))
		return false;
	int order[16];
	for (int n = 0; n < 16; n++)
		order[n] = n;
	// Tried in ascending order, nibble 0 would come first and fit every time after a silent block,
	// leaving nothing but zeros to compare.
	std::shuffle(std::begin(order), std::end(order), rng);
	for (int const n : order)
	{
		// The nibble is moved to the top of 16 bits so that its sign is carried by the shift: 9
		// with shift 4 is 0x9000 >> 4 = -1792.
		int const s = ((sum + 32) >> 6) + (s16(u16(n << 12)) >> shift);
		if ((s < -32768) || (s > 32767))
			continue;
		nibbles[j] = u8(n);
		if (choose_nibbles(filter, shift, next_filter, s, s1, j + 1, nibbles, rng, budget))
			return true;
	}
	return false;
}

// One block of every filter 0-4 and shift 0-12, in that order, each after a
// silent block that clears the history.
std::vector<u8> in_range_blocks(std::mt19937 &rng, int &count)
{
	std::vector<u8> out;
	count = 0;
	for (int b = 0; b < 5 * 13; b++)
	{
		int const filter = b / 13, shift = b % 13;
		// Filter 0 with all nibbles zero produces 28 zero samples. This is why the search below
		// may start from a history of 0 and 0.
		out.insert(out.end(), { 0x0c, 0 });
		out.resize(out.size() + 14, 0);
		u8 nibbles[28];
		int budget = 200000;
		// If no block is found the loop stops with count below 65, which the caller checks before
		// it uses the data.
		if (!choose_nibbles(filter, shift, 0, 0, 0, 0, nibbles, rng, budget))
			break;
		spu_device::adpcm_packet p;
		// Block 30, for example, has filter 2 and shift 4, giving 0x24.
		p.info = u8((filter << 4) | shift);
		p.flags = 0;
		// The earlier of two samples is in the low half of each byte.
		for (int i = 0; i < 14; i++)
			p.data[i] = u8(nibbles[2 * i] | (nibbles[2 * i + 1] << 4));
		u8 const *const raw = reinterpret_cast<const u8 *>(&p);
		out.insert(out.end(), raw, raw + 16);
		++count;
	}
	return out;
}

// Writes over four bytes that must already be in the vector, highest byte first: 44100 is stored
// as 00 00 ac 44.
void put_be32(std::vector<u8> &out, std::size_t at, u32 value)
{
	for (int i = 0; i < 4; i++)
		out[at + std::size_t(i)] = u8(value >> (24 - 8 * i));
}

TEST(SpuAdpcm, DecodePacketMatchesFfmpeg)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "needs ffmpeg";
	// The fixed seed gives the same blocks on every run with the same standard library, so a
	// failure can be repeated.
	std::mt19937 rng(25);
	int count;
	std::vector<u8> const blocks = in_range_blocks(rng, count);
	ASSERT_EQ(5 * 13, count);

	std::vector<u8> vag(48, 0);
	std::memcpy(vag.data(), "VAGp", 4);
	put_be32(vag, 4, 0x20);
	// The header's numbers are big-endian; the data size counts the blocks alone and not the 48
	// header bytes.
	put_be32(vag, 12, u32(blocks.size()));
	put_be32(vag, 16, 44100);
	vag.insert(vag.end(), blocks.begin(), blocks.end());

	vexo_test::temp_dir dir("spu_vag");
	std::string const in = dir / "blocks.vag";
	std::string const out = dir / "blocks.raw";
	{
		std::ofstream f(in, std::ios::binary);
		f.write(reinterpret_cast<const char *>(vag.data()), std::streamsize(vag.size()));
	}
	ASSERT_TRUE(vexo_test::run("ffmpeg -v error -y -f vag -i " + vexo_test::quote(in) + " -f s16le -acodec pcm_s16le " + vexo_test::quote(out)).ok());
	std::ifstream f(out, std::ios::binary);
	std::vector<u8> const raw{ std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>() };

	std::vector<s16> ours(28 * 2 * std::size_t(count));
	// One decoder goes through all the blocks, so history passes from block to block as it does in
	// ffmpeg.
	spu_device::adpcm_decoder d;
	for (int b = 0; b < 2 * count; b++)
		d.decode_packet(reinterpret_cast<const spu_device::adpcm_packet *>(blocks.data() + 16 * b), ours.data() + 28 * b);
	// The decoded file may be longer than the blocks asked for, but a shorter one would make the
	// copy below read past its end.
	ASSERT_GE(raw.size(), ours.size() * 2);
	std::vector<s16> theirs(ours.size());
	std::memcpy(theirs.data(), raw.data(), theirs.size() * 2);
	// the silent blocks between aside, the data is mostly sound
	EXPECT_GT(std::count_if(ours.begin(), ours.end(), [] (s16 v) { return v != 0; }), std::ptrdiff_t(ours.size() * 4 / 10));
	// Every silent block and the block after it make 56 samples. Sample 2000 is in pair 35, which
	// is filter 2 and shift 9.
	for (std::size_t i = 0; i < ours.size(); i++)
		ASSERT_EQ(theirs[i], ours[i]) << "sample " << i << " of block " << i / 28 << " (filter " << (i / 56) / 13 << ", shift " << (i / 56) % 13 << ")";
}

// guest data names filters past the five real ones
TEST(SpuAdpcm, FilterIndexesBeyondTheTableAddNothing)
{
	spu_device::adpcm_decoder d;
	d.l0 = 1000;
	d.l1 = -1000;
	spu_device::adpcm_packet p{};
	// This is filter 15 with shift 0, and the data is all zero, so a nonzero output could come
	// only from a prediction.
	p.info = 0xf0;
	s16 out[28];
	d.decode_packet(&p, out);
	EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [] (s16 s) { return s == 0; }));
}

//**************************************************************************
//  Sample caches
//**************************************************************************

TEST_F(SpuFixture, CacheRunsAndLoops)
{
	// no end flag: the run goes to the end of RAM
	key(0, SAMPLE_BASE);
	ASSERT_NE(nullptr, spu->cache_at(SAMPLE_BASE));
	EXPECT_EQ(spu_device::SPU_RAM_SIZE, spu->cache_at(SAMPLE_BASE)->end);

	// a loop-start block at address 0 is no loop
	load(0, concat({ block(LOOP_START | REPEAT), block(0), block(END | REPEAT) }));
	key(0, 0);
	EXPECT_EQ(0U, spu->cache_at(0)->loop_addr);
	EXPECT_EQ(nullptr, spu->cache_at(0)->loop);
	// The run still goes up to and including the block with the end flag: three blocks of 16 bytes
	// are 0x30.
	EXPECT_EQ(0x30U, spu->cache_at(0)->end);

	// several loop starts: the last one counts
	u32 const at = 0x2000;
	load(at, concat({ block(0), block(LOOP_START | REPEAT), block(0), block(LOOP_START | REPEAT), block(0), block(END | REPEAT) }));
	key(0, at);
	EXPECT_EQ(at + 0x30, spu->cache_at(at)->loop_addr);
	// After 168 frames the voice passes the end and goes on at block 3, the later of the two loop
	// starts. The five frames left put it at sample 84 + 5; the earlier loop start would give 28 +
	// 5.
	render(6 * 28 + 5);
	EXPECT_TRUE(active(0));
	EXPECT_EQ(3 * 28 + 5, position(0));

	// a start address 8 bytes into a block starts at the block
	key(0, at + 0x18);
	// The run from 0x2000 is already mapped and covers this block, so the voice joins it at sample
	// 28 instead of getting a cache that begins at its own block.
	EXPECT_EQ(at, spu->voice(0).play.cache->start);
	EXPECT_EQ(28, position(0));
}

TEST_F(SpuFixture, DataPortWriteRedecodesOnlyItsBlock)
{
	// Filter 1 makes the samples depend on the history, so the decoded values show which history a
	// block was decoded with.
	load(SAMPLE_BASE, concat({ block(0, 1, 0x14), block(0, 2, 0x14), block(0, 3, 0x14), block(END, 4, 0x14) }));
	key(0, SAMPLE_BASE, 0x400);
	const spu_device::sample_cache *const cache = spu->cache_at(SAMPLE_BASE);
	// A copy is needed because the write changes the cache in place.
	std::vector<s16> const before(cache->data.get(), cache->data_end);

	// a word into the second block, from no history
	wr(0x1a6, u16((SAMPLE_BASE + 0x18) / 8));
	wr(0x1a8, 0x7777);
	// The word changes data and no flags, so the run keeps its extent and the same cache is
	// updated instead of a new one being made.
	ASSERT_EQ(cache, spu->cache_at(SAMPLE_BASE));
	std::vector<u8> second = block(0, 2, 0x14);
	// Offset 0x18 in the run is byte 8 of the second block, and a port write fills two bytes. The
	// address then moves on, which is why the following word lands in bytes 10 and 11.
	second[8] = second[9] = 0x77;
	spu_device::adpcm_decoder fresh;
	s16 expected[28];
	fresh.decode_packet(reinterpret_cast<const spu_device::adpcm_packet *>(second.data()), expected);
	EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), cache->data.get() + 28));
	// The third block was first decoded with history from the second, yet it keeps its old
	// samples: the update does not spread to later blocks.
	EXPECT_TRUE(std::equal(before.begin() + 56, before.end(), cache->data.get() + 56));
	EXPECT_TRUE(std::equal(before.begin(), before.begin() + 28, cache->data.get()));

	// the next word continues where that update ended: its history goes on
	spu_device::adpcm_decoder const carried = cache->update_decoder;
	// The decoder state had to be copied before this write, because the redecoding it causes moves
	// update_decoder on.
	wr(0x1a8, 0x7777);
	second[10] = second[11] = 0x77;
	spu_device::adpcm_decoder cont = carried;
	cont.decode_packet(reinterpret_cast<const spu_device::adpcm_packet *>(second.data()), expected);
	EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), cache->data.get() + 28));
}

TEST_F(SpuFixture, FirstBlockRedecodesWithTheRunsEndHistory)
{
	load(SAMPLE_BASE, concat({ block(0, 1, 0x14), block(END, 5, 0x14) }));
	key(0, SAMPLE_BASE, 0x100);
	const spu_device::sample_cache *const cache = spu->cache_at(SAMPLE_BASE);
	// This is the state after the last block of the run, copied before the write so that the
	// expected samples can be worked out from it.
	spu_device::adpcm_decoder end_history = cache->decoder;
	wr(0x1a6, u16(SAMPLE_BASE / 8));
	// The low byte is the info byte and the high byte the flags. Both equal what is already there,
	// so the run stays as it is and its first block is just decoded again.
	wr(0x1a8, 0x0014);
	s16 expected[28];
	std::vector<u8> const first = block(0, 1, 0x14);
	end_history.decode_packet(reinterpret_cast<const spu_device::adpcm_packet *>(first.data()), expected);
	EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), cache->data.get()));
}

TEST_F(SpuFixture, ChangedFlagsMoveTheVoiceToAFreshCache)
{
	struct row { const char *what; u32 block; u8 flags; u32 end; };
	// An end flag in block 2 shortens the run to three blocks, 0x30 bytes. A loop start in block 1
	// leaves all five, 0x50 bytes, but also calls for a new cache.
	for (const row &c : { row{ "end flag earlier", 2, END, SAMPLE_BASE + 0x30 }, row{ "loop start added", 1, LOOP_START | REPEAT, SAMPLE_BASE + 0x50 } })
	{
		SCOPED_TRACE(c.what);
		load(SAMPLE_BASE, concat({ block(0), block(0), block(0), block(0), block(END) }));
		key(0, SAMPLE_BASE);
		render(30);
		ASSERT_EQ(30, position(0));
		wr(0x1a6, u16((SAMPLE_BASE + 16 * c.block) / 8));
		// The flags are the high byte of the block's first word: END with the info byte 0x04 is
		// written as 0x0104.
		wr(0x1a8, u16(0x04 | (c.flags << 8)));
		ASSERT_NE(nullptr, spu->voice(0).play.cache);
		EXPECT_TRUE(spu->voice(0).play.cache->valid);
		// The voice is moved over in the middle of its second block and must go on from the same
		// sample, 30, without a jump.
		EXPECT_EQ(30, position(0));
		EXPECT_EQ(c.end, spu->voice(0).play.cache->end);
		EXPECT_EQ(spu->voice(0).play.cache, spu->cache_at(SAMPLE_BASE));
	}
}

TEST_F(SpuFixture, ForcedLoopNeedsBothRepeatFlags)
{
	struct row { u8 end_flags; u8 target_flags; bool loops; };
	// The loop is taken when both the ending block and the block at the repeat address have REPEAT
	// set. Each later row takes the flag from one side, and the voice ends.
	for (const row &c : { row{ END | REPEAT, REPEAT, true }, row{ END, REPEAT, false }, row{ END | REPEAT, 0, false } })
	{
		SCOPED_TRACE(testing::Message() << int(c.end_flags) << "/" << int(c.target_flags));
		u32 const target = 0x3000;
		load(target, concat({ block(c.target_flags), block(END) }));
		load(SAMPLE_BASE, concat({ block(0), block(c.end_flags) }));
		key(0, SAMPLE_BASE);
		// a repeat address 8 bytes before a block rounds up to it
		vwr(0, 0xe, u16((target - 8) / 8));
		EXPECT_TRUE(spu->voice(0).force_loop);
		// The sample lasts 56 frames, so a voice that loops is four samples into the target block.
		// The pointer check takes those four off again.
		render(60);
		EXPECT_EQ(c.loops, active(0));
		if (c.loops)
		{
			EXPECT_EQ(spu->voice(0).play.cache->get_sample_pointer(target), spu->voice(0).play.ptr - (60 - 56));
		}
	}
}

TEST_F(SpuFixture, RepeatAddressAtTheEndOfRamIsNoLoop)
{
	load(SAMPLE_BASE, concat({ block(0), block(END | REPEAT) }));
	key(0, SAMPLE_BASE);
	// 0xffff means byte 0x7fff8. Rounded up to a block this is 0x80000, just past the last byte of
	// sound RAM, so there is no block to go to.
	vwr(0, 0xe, 0xffff);
	render(60);
	EXPECT_FALSE(active(0));
}

TEST_F(SpuFixture, DmaIsClippedAtTheEndOfRam)
{
	std::vector<u32> words(0x100, 0xa5a5a5a5);
	// From this address 0x100 bytes, or 0x40 words, are left, while the transfer asks for 0x100
	// words.
	wr(0x1a6, u16(0x7ff00 / 8));
	spu->dma_write(words.data(), 0, 0x100);
	EXPECT_EQ(0xa5, spu->spu_ram()[0x7ffff]);
	std::vector<u32> back(0x100, 0);
	// The address register is not written again: the read starts where the write did, so its word
	// 0x3f is the last in RAM and word 0x40 stays as it was.
	spu->dma_read(back.data(), 0, 0x100);
	EXPECT_EQ(0xa5a5a5a5U, back[0x3f]);
	EXPECT_EQ(0U, back[0x40]);

	// the data port wraps at the end of RAM
	wr(0x1a6, u16(0x7fff8 / 8));
	// Four words fill the last eight bytes and the other two land at addresses 0 to 3.
	for (int i = 0; i < 6; i++)
		wr(0x1a8, 0x1111);
	EXPECT_EQ(0x11, spu->spu_ram()[0x7ffff]);
	EXPECT_EQ(0x11, spu->spu_ram()[0x0003]);
}

TEST_F(SpuFixture, DataPortWrapRedecodesTheRunAtZero)
{
	load(0, concat({ block(0), block(END) }));
	// Pitch 0 keeps the voice at its first sample, so it stays on this run throughout the writes.
	key(0, 0, 0);
	const spu_device::sample_cache *const cache = spu->cache_at(0);
	ASSERT_NE(nullptr, cache);
	ASSERT_EQ(0x100, cache->data[0]);

	// four words up to the end of RAM, then the header word and the first data word at 0
	wr(0x1a6, u16(0x7fff8 / 8));
	for (u16 const data : { 0x1111, 0x1111, 0x1111, 0x1111, 0x0004, 0x7777 })
		wr(0x1a8, data);
	// The header word equals the one already at address 0, so the flags do not change and the
	// cache is kept. The data word after it fills bytes 2 and 3, which are samples 0 to 3.
	ASSERT_EQ(cache, spu->cache_at(0));
	EXPECT_TRUE(cache->valid);
	// filter 0, shift 4: nibble 7 is 0x700, the untouched nibbles 1 stay 0x100
	for (int i = 0; i < 56; i++)
		EXPECT_EQ((i < 4) ? 0x700 : 0x100, cache->data[i]) << "sample " << i;
}

//**************************************************************************
//  Envelopes
//**************************************************************************

// Python reads the sweep times from the table source and rounds each
// 1 / (T x 44.1) to single precision; the compiled entries must match.
TEST(SpuEnvelope, RateTablesMatchPython)
{
	// Sweep times are in milliseconds and a millisecond has 44.1 frames, so an entry is the change
	// per frame: 1 / (0.05 x 44.1) = 0.4535. These two checks run even where Python is not
	// available.
	EXPECT_EQ(0.45351475f, spu_tables::linear_rate[0]);
	EXPECT_EQ(0.32393911f, spu_tables::decay_rate[0]);
	if (!std::getenv("VEXO_TEST_SOURCE_DIR") || !vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3 and the source tree";
	std::string const source = vexo_test::source_file("../../../src/devices/sound/sputables.cpp");
	vexo_test::temp_dir dir("spu_rates");
	std::string const py = dir / "rates.py";
	// each step rounded to single precision, as the table's rate_of computes
	std::ofstream(py) << "import re,struct,sys\n"
			"f=lambda x: struct.unpack('<f',struct.pack('<f',x))[0]\n"
			"text=open(sys.argv[1]).read()\n"
			"for name,body in re.findall(r'const float (\\w+)\\[\\d+\\] =\\s*\\{(.*?)\\};',text,re.S):\n"
			"  for i,t in enumerate(re.findall(r'rate_of\\(([0-9.]+)f?\\)',body)):\n"
			"    print(name,i,'%08x'%struct.unpack('<I',struct.pack('<f',f(1.0/f(f(float(t))*f(44.1)))))[0])\n";
	// The stream that wrote the script was a temporary and closed at the end of its statement, so
	// the file is complete before Python reads it.
	vexo_test::command_result const r = vexo_test::run("python3 " + vexo_test::quote(py) + " " + vexo_test::quote(source));
	ASSERT_TRUE(r.ok());

	struct table { const char *name; const float *values; int count; };
	table const tables[] = { { "linear_rate", spu_tables::linear_rate, spu_tables::LINEAR_RATES }, { "pos_exp_rate", spu_tables::pos_exp_rate, spu_tables::POS_EXP_RATES },
			{ "neg_exp_rate", spu_tables::neg_exp_rate, spu_tables::NEG_EXP_RATES }, { "decay_rate", spu_tables::decay_rate, spu_tables::DECAY_RATES },
			{ "linear_release_rate", spu_tables::linear_release_rate, spu_tables::RELEASE_RATES }, { "exp_release_rate", spu_tables::exp_release_rate, spu_tables::RELEASE_RATES } };
	std::istringstream lines(r.output);
	std::string name;
	int index;
	std::string bits;
	int seen = 0;
	while (lines >> name >> index >> bits)
	{
		auto const t = std::find_if(std::begin(tables), std::end(tables), [&name] (const table &x) { return name == x.name; });
		// A name that is in none of the tables must stop the test here, since the lines below use
		// the entry found.
		ASSERT_NE(std::end(tables), t) << name;
		ASSERT_LT(index, t->count) << name;
		u32 ours;
		// The bit patterns are compared, so a difference in the last binary digit counts, which a
		// tolerance would hide.
		std::memcpy(&ours, &t->values[index], 4);
		EXPECT_EQ(std::stoul(bits, nullptr, 16), ours) << name << "[" << index << "]";
		++seen;
	}
	// The total of 386 entries makes sure that the pattern found every table; with no output at
	// all the loop above would check nothing.
	EXPECT_EQ(108 + 100 + 108 + 16 + 27 + 27, seen);
}

TEST_F(SpuFixture, EnvelopePhases)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT), block(END | REPEAT) }));
	// In low, bits 8-14 are the attack index, bit 15 makes it exponential, bits 4-7 are the decay
	// and the last four the sustain level, where 7 means (7 + 1) / 16 = 0.5. In high, bit 15 makes
	// the sustain exponential, bit 14 makes it fall, and bits 6-12 are its rate index.
	struct row { const char *what; u16 low; u16 high; u32 frames; int phase; float level; bool sounding; };
	for (const row &c : {
			row{ "linear attack 108 skips to decay", u16((108 << 8) | 0xf7), FLAT_HIGH, 1, 1, 1.0f, true },
			row{ "exponential attack 100 skips to decay", u16(0x8000 | (100 << 8) | 0xf7), FLAT_HIGH, 1, 1, 1.0f, true },
			row{ "sustain index past its table holds", u16((127 << 8) | 0x07), u16(0x8000 | 0x4000 | (110 << 6)), 5000, 2, 0.5f, true },
			row{ "rising sustain holds at full scale", u16((127 << 8) | 0x03), u16(10 << 6), 20000, 3, 1.0f, true },
			row{ "falling sustain ending at 0 ends the voice", u16((127 << 8) | 0x03), u16(0x4000 | (10 << 6)), 20000, 3, 0.0f, false },
			row{ "sustain level 15 makes decay take no frames", u16((127 << 8) | 0xff), FLAT_HIGH, 1, 2, 1.0f, true } })
	{
		SCOPED_TRACE(c.what);
		key(0, SAMPLE_BASE, 0x1000, c.low, c.high);
		render(c.frames);
		EXPECT_EQ(c.sounding, active(0));
		// A voice that has ended is judged by its on bit alone, so the phase and level in such a
		// row are not compared.
		if (c.sounding)
		{
			EXPECT_EQ(c.phase, spu->voice(0).env_phase);
			EXPECT_NEAR(c.level, spu->voice(0).env_level, 1e-4);
		}
	}
}

TEST_F(SpuFixture, ReleaseBeyondItsTableNeverEnds)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT), block(END | REPEAT) }));
	// The release table has 27 entries: 27 is the first index past it and 31 the largest that five
	// bits can hold.
	for (u16 release : { 27, 31 })
	{
		key(0, SAMPLE_BASE, 0x1000, FLAT_LOW, u16(FLAT_HIGH | release));
		render(10);
		wr(0x18c, 1);
		render(100000);
		EXPECT_TRUE(active(0)) << release;
		EXPECT_EQ(4, spu->voice(0).env_phase);
		EXPECT_FLOAT_EQ(1.0f, spu->voice(0).env_level);
	}
}

TEST_F(SpuFixture, KeyOffInTheAttackReleasesFromTheLevelReached)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT), block(END | REPEAT) }));
	// a 53 ms linear attack, released over the slowest linear release
	key(0, SAMPLE_BASE, 0x1000, u16((40 << 8) | 0x0f), u16(FLAT_HIGH | 26));
	render(1000);
	float const reached = spu->voice(0).env_level;
	// 53 ms are 53 x 44.1 = 2337 frames, so after 1000 the level is about 0.43.
	EXPECT_NEAR(1000.0f / 2337.0f, reached, 0.01f);
	wr(0x18c, 1);
	render(1);
	EXPECT_EQ(4, spu->voice(0).env_phase);
	// One frame of the slowest release moves the level by less than 0.001. A release that began at
	// full level would be far away from the value reached.
	EXPECT_NEAR(reached, spu->voice(0).env_level, 0.001f);
}

//**************************************************************************
//  Reverb
//**************************************************************************

TEST_F(SpuFixture, ReverbPresetFollowsFullRegisterSets)
{
	render(1);
	EXPECT_EQ(&spu_device::reverb::presets[0], spu->current_reverb_preset());
	const spu_device::reverb_preset &hall = spu_device::reverb::presets[5];
	for (int i = 0; i < 32; i++)
		wr(0x1c0 + 2 * u32(i), hall.regs[i]);
	// Writing the registers does not change the preset by itself. The set is looked up in the next
	// render, so nothing is matched while the 32 writes are under way.
	EXPECT_EQ(&spu_device::reverb::presets[0], spu->current_reverb_preset());
	render(1);
	EXPECT_EQ(&hall, spu->current_reverb_preset());
	EXPECT_EQ(&hall.params, spu->active_reverb_params());

	// a partial set matches nothing: the parameters stay
	wr(0x1c2, 0x0000);
	render(1);
	EXPECT_EQ(nullptr, spu->current_reverb_preset());
	// With no matching preset the reverb goes on with the parameters it had, so the pointer to the
	// preset may be null while the one to the parameters is not.
	EXPECT_EQ(&hall.params, spu->active_reverb_params());

	// the first register alone starts no search
	wr(0x1c2, hall.regs[1]);
	render(1);
	EXPECT_EQ(&hall, spu->current_reverb_preset());
	wr(0x1c0, 0x1234);
	render(1);
	EXPECT_EQ(&hall, spu->current_reverb_preset());
}

TEST_F(SpuFixture, EchoAndDelaySoundDry)
{
	load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT, 3), block(END | REPEAT, 3) }));
	// Both reverb volumes are high, so a wet signal from these presets would show in the
	// comparison.
	wr(0x184, 0x7fff);
	wr(0x186, 0x7fff);
	for (int preset : { 7, 8 })
	{
		for (int i = 0; i < 32; i++)
			wr(0x1c0 + 2 * u32(i), spu_device::reverb::presets[preset].regs[i]);
		wr(0x198, 0x0001);
		key(0, SAMPLE_BASE);
		std::vector<s16> const wet = render(200);
		ASSERT_EQ(&spu_device::reverb::presets[preset], spu->current_reverb_preset());
		wr(0x198, 0x0000);
		key(0, SAMPLE_BASE);
		std::vector<s16> const dry = render(200);
		// Index 398 is the left sample of the last frame. It shows that the voice still sounds
		// there, so the two renders are not equal just by being silent.
		EXPECT_NE(0, dry[398]);
		EXPECT_EQ(dry, wet) << preset;
	}
}

std::vector<s16> impulse_through(const spu_device::reverb_params &p, int volume, u32 frames)
{
	// A new reverb has no earlier sound in it, so everything in the output comes from the single
	// frame sent. The frame count must be at least 1, because that frame is written without a
	// check.
	spu_device::reverb r(44100, 65536);
	std::vector<s16> send(2 * frames, 0), out(2 * frames, 0);
	send[0] = send[1] = 10000;
	r.process(out.data(), send.data(), &p, volume, volume, frames * 4);
	return out;
}

TEST(SpuReverb, HallImpulseFirstEchoAndVolumes)
{
	const spu_device::reverb_params &hall = spu_device::reverb::presets[5].params;
	std::vector<s16> const out = impulse_through(hall, 0x7fff, 2000);
	EXPECT_EQ(10000, out[0]);
	int first = -1;
	// Frame 0 is left out because it carries the send itself. If no echo is found, first stays -1
	// and the next check fails.
	for (int i = 1; i < 2000 && first < 0; i++)
		if (out[2 * i])
			first = i;
	EXPECT_EQ(896, first);

	// output volume 0: only the send itself
	std::vector<s16> const silent = impulse_through(hall, 0, 2000);
	EXPECT_EQ(10000, silent[0]);
	EXPECT_TRUE(std::all_of(silent.begin() + 2, silent.end(), [] (s16 s) { return s == 0; }));
}

TEST(SpuReverb, OnlyTheEchoPresetsRunTheAllPassStage)
{
	for (int i = 0; i < spu_device::reverb::PRESET_COUNT; i++)
	{
		const spu_device::reverb_preset &p = spu_device::reverb::presets[i];
		std::vector<s16> const out = impulse_through(p.params, 0x7fff, 4);
		// before any comb delay only the all-pass stage can answer
		bool const answers = out[0] != 10000;
		std::string const name = p.name;
		EXPECT_EQ((name == "Space Echo") || (name == "Half Echo"), answers) << name;
	}
}

//**************************************************************************
//  XA and CD audio
//**************************************************************************

std::vector<u8> xa_sector(u8 coding, u8 nibble = 0x1)
{
	// Eight header bytes are followed by 18 groups of 128 bytes, each made of 16 parameter bytes
	// and 112 bytes of data. All data bytes hold the same nibble twice.
	std::vector<u8> s(8 + 18 * 128, u8(nibble | (nibble << 4)));
	// The coding byte is given at offset 3 and again at 7, as the header repeats its first four
	// bytes.
	s[3] = s[7] = coding;
	for (int g = 0; g < 18; g++)
		for (int h = 0; h < 16; h++)
			s[8 + 128 * std::size_t(g) + std::size_t(h)] = 0x04;
	return s;
}

std::vector<u8> cdda_sector(s16 value)
{
	std::vector<u8> s(spu_device::CDDA_SECTOR_BYTES);
	for (std::size_t i = 0; i < s.size(); i += 2)
	{
		// The high byte goes first: 1000 is stored as 03 e8. Every sample is the same, so left and
		// right carry equal values.
		s[i] = u8(u16(value) >> 8);
		s[i + 1] = u8(value);
	}
	return s;
}

TEST_F(SpuFixture, XaCodings)
{
	struct row { u8 coding; u32 freq; u32 spf; u32 channels; };
	// The frequency is the step per output frame in 1/4096: 37800 / 44100 x 4096 is 3510 rounded
	// down, and 18900 gives 1755. Bit 0 of the coding means stereo and doubles the third value;
	// bit 2 halves the rate.
	for (const row &c : { row{ 0, 3510, 630, 1 }, row{ 1, 3510, 1260, 2 }, row{ 4, 1755, 315, 1 }, row{ 5, 1755, 630, 2 } })
	{
		EXPECT_TRUE(spu->play_xa(c.coding, xa_sector(c.coding).data()));
		EXPECT_EQ(c.freq, spu->xa_freq()) << int(c.coding);
		EXPECT_EQ(c.spf, spu->xa_spf()) << int(c.coding);
		EXPECT_EQ(c.channels, spu->xa_channels()) << int(c.coding);
	}
	u32 const queued = spu->xa_ring().in;
	// Each sector decodes to 18 x 224 samples of two bytes, 8064 bytes, whether it is mono or
	// stereo.
	EXPECT_EQ(4 * spu_device::XA_SECTOR_BYTES, queued);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	// The call still reports success for a coding it cannot decode: it prints the message and
	// leaves the ring as it was. A false result is what a full ring gives.
	EXPECT_TRUE(spu->play_xa(9, xa_sector(0x10).data()));
	EXPECT_EQ("play_xa: unhandled xa mode 00000010\n", capture.text(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ(queued, spu->xa_ring().in);
}

// guest data names filters past the five real ones: they predict nothing
TEST_F(SpuFixture, XaFilterIndexesBeyondTheTableAddNothing)
{
	std::vector<u8> sector(8 + 18 * 128);
	std::mt19937 rng(55);
	for (int g = 0; g < 18; g++)
	{
		u8 *const group = &sector[8 + 128 * std::size_t(g)];
		// Bytes 4 to 11 hold the parameters of the group's eight units. Filters run through 5 to
		// 15 and shifts through 0 to 2: unit 3 of group 1 has filter 5 and shift 1, which is 0x51.
		for (int u = 0; u < 8; u++)
			group[4 + u] = u8(((5 + (g * 8 + u) % 11) << 4) | ((g + u) % 3));
		for (int i = 16; i < 128; i++)
			group[i] = u8(rng());
	}
	ASSERT_TRUE(spu->play_xa(0, sector.data()));
	const u8 *const out = spu->xa_ring().buffer.data();
	for (int g = 0; g < 18; g++)
	{
		const u8 *const group = &sector[8 + 128 * std::size_t(g)];
		for (int u = 0; u < 8; u++)
			for (int j = 0; j < 28; j++)
			{
				// The units are interleaved: four bytes hold sample j of all eight, two units to a
				// byte with the even one in the low half. Unit 5 is the high half of byte 2.
				u8 const b = group[16 + 4 * j + u / 2];
				int const nibble = (u & 1) ? (b >> 4) : (b & 0xf);
				s16 const expected = s16(s16(u16(nibble << 12)) >> (group[4 + u] & 15));
				// The ring holds the units one after another as 16-bit samples, low byte first, so
				// a group takes 8 x 28 = 224 samples and group 1 begins at byte 448.
				std::size_t const at = 2 * (224 * std::size_t(g) + 28 * std::size_t(u) + std::size_t(j));
				ASSERT_EQ(expected, s16(u16(out[at] | (out[at + 1] << 8)))) << "group " << g << ", unit " << u << ", sample " << j;
			}
	}
}

TEST_F(SpuFixture, FullRingsRefuse)
{
	for (u32 i = 0; i < spu_device::RING_SECTORS; i++)
	{
		ASSERT_TRUE(spu->play_xa(i, xa_sector(1).data()));
		ASSERT_TRUE(spu->play_cdda(i, cdda_sector(100).data()));
	}
	EXPECT_FALSE(spu->play_xa(99, xa_sector(1).data()));
	EXPECT_FALSE(spu->play_cdda(99, cdda_sector(100).data()));
}

TEST_F(SpuFixture, XaAndCdAudioStartThresholds)
{
	wr(0x1b0, 0x4000);
	wr(0x1b2, 0x4000);
	// stereo 37.8 kHz starts at 8 x 1260 bytes: more than one sector
	ASSERT_TRUE(spu->play_xa(0, xa_sector(1).data()));
	// One sector is 8064 bytes and the threshold is 10080, so nothing plays and the ring is not
	// drained. The second sector brings it to 16128.
	EXPECT_EQ(0, render(4)[0]);
	EXPECT_EQ(spu_device::XA_SECTOR_BYTES, spu->xa_ring().in);
	ASSERT_TRUE(spu->play_xa(1, xa_sector(1).data()));
	EXPECT_NE(0, render(4)[6]);
	EXPECT_GT(2 * spu_device::XA_SECTOR_BYTES, spu->xa_ring().in);
	spu->flush_xa(0);

	// CD audio at ten sectors, one frame per output frame
	for (u32 i = 0; i < 9; i++)
		ASSERT_TRUE(spu->play_cdda(i, cdda_sector(1000).data()));
	render(4);
	EXPECT_EQ(9 * spu_device::CDDA_SECTOR_BYTES, spu->cdda_ring().in);
	ASSERT_TRUE(spu->play_cdda(9, cdda_sector(1000).data()));
	render(4);
	// Four frames of two 16-bit samples are 16 bytes, taken from the ring once the tenth sector
	// lets it start.
	EXPECT_EQ(10 * spu_device::CDDA_SECTOR_BYTES - 16, spu->cdda_ring().in);
}

TEST_F(SpuFixture, XaIsTwiceAsLoudAsCdAudio)
{
	wr(0x1b0, 0x2000);
	wr(0x1b2, 0x2000);
	// a constant XA level: filter 0, shift 12 of nibble 1 is 1
	std::vector<u8> sector = xa_sector(0, 0x4);
	// All parameter bytes become 0, filter 0 with shift 0, so nibble 4 decodes to 0x4000, the same
	// value as the CD audio it is compared with.
	for (int g = 0; g < 18; g++)
		for (int h = 0; h < 16; h++)
			sector[8 + 128 * std::size_t(g) + std::size_t(h)] = 0x00;
	ASSERT_TRUE(spu->play_xa(0, sector.data()));
	s16 const xa_level = render(8)[10];
	// The mono sector has 4032 samples at 37.8 kHz, which last 4704 output frames. The ring must
	// be empty before the CD level is taken, or XA would be mixed into it.
	render(5000);
	ASSERT_EQ(0U, spu->xa_ring().in);
	for (u32 i = 0; i < 10; i++)
		ASSERT_TRUE(spu->play_cdda(i, cdda_sector(0x4000).data()));
	s16 const cd_level = render(8)[10];
	EXPECT_EQ(0x4000 * 0x2000 / 32768, cd_level);
	EXPECT_EQ(2 * cd_level, xa_level);
}

TEST_F(SpuFixture, FlushWhilePlayingKeepsEarlierSectors)
{
	wr(0x1b0, 0x2000);
	for (u32 i = 0; i < 6; i++)
		ASSERT_TRUE(spu->play_xa(10 + i, xa_sector(1).data()));
	render(10);
	u32 const tail = spu->xa_ring().tail;
	// Sectors 10 to 15 are queued. The flush drops 13 and those after it, so the head goes back to
	// the end of the third sector while the part already played stays consumed.
	spu->flush_xa(13);
	EXPECT_EQ(3 * spu_device::XA_SECTOR_BYTES, spu->xa_ring().head);
	EXPECT_EQ(3 * spu_device::XA_SECTOR_BYTES - tail, spu->xa_ring().in);
	// when not playing everything goes
	spu->flush_cdda(0);
	ASSERT_TRUE(spu->play_cdda(1, cdda_sector(5).data()));
	// One sector is too little for playback to have started. The sector named here was not queued,
	// yet the ring is emptied.
	spu->flush_cdda(5);
	EXPECT_EQ(0U, spu->cdda_ring().in);
	EXPECT_EQ(0U, spu->cdda_ring().head);
}

TEST_F(SpuFixture, CaptureAreaIsClearedWithoutXa)
{
	// The extra 0x100 bytes lie above the capture area and show that the clearing stops at 0x1000.
	load(0, std::vector<u8>(0x1100, 0x5a));
	render(1);
	EXPECT_TRUE(std::all_of(spu->spu_ram(), spu->spu_ram() + 0x1000, [] (u8 b) { return b == 0; }));
	EXPECT_EQ(0x5a, spu->spu_ram()[0x1000]);
}

TEST_F(SpuFixture, CdAudioWithTheInterruptInTheCaptureAreaRaisesAtOnce)
{
	// The register counts units of 8 bytes, so this is byte 0x80. The later value 0x0100 is byte
	// 0x800, where queueing CD audio raises nothing and the count stays at one.
	wr(0x1a4, 0x0010);
	wr(0x1aa, 0x0040);
	ASSERT_TRUE(spu->play_cdda(0, cdda_sector(5).data()));
	EXPECT_EQ(1, ones());
	wr(0x1a4, 0x0100);
	ASSERT_TRUE(spu->play_cdda(1, cdda_sector(5).data()));
	EXPECT_EQ(1, ones());
}

//**************************************************************************
//  Saved states
//**************************************************************************

TEST_F(SpuFixture, ForeignStateOffsetsLeaveRingsEmpty)
{
	for (u32 i = 0; i < 3; i++)
	{
		ASSERT_TRUE(spu->play_xa(i, xa_sector(1).data()));
		ASSERT_TRUE(spu->play_cdda(i, cdda_sector(5).data()));
	}
	m.presave();
	*static_cast<u32 *>(state_item("xa_buffer->tail")) = 0xfffffff0;
	*static_cast<u32 *>(state_item("xa_buffer->buffer_size")) = 0x7fffffff;
	*static_cast<u32 *>(state_item("cdda_buffer->in")) = 0x40000000;
	*static_cast<u32 *>(state_item("xa_channels")) = 30;
	// The values were changed in the live memory between presave and postload, so the device sees
	// them as if a state had brought them.
	m.postload();
	// A ring with an impossible offset is emptied completely, not clipped to something that would
	// play stray data. Its size goes back to the real one, 16 sectors of 8064 bytes.
	EXPECT_EQ(0U, spu->xa_ring().in);
	EXPECT_EQ(0U, spu->xa_ring().tail);
	EXPECT_EQ(129024U, spu->xa_ring().buffer_size);
	EXPECT_EQ(0U, spu->cdda_ring().in);
	EXPECT_EQ(2U, spu->xa_channels());
	render(100);
	EXPECT_TRUE(spu->play_xa(7, xa_sector(1).data()));

	// a state of its own comes back as it was
	ASSERT_TRUE(spu->play_cdda(4, cdda_sector(5).data()));
	m.presave();
	m.postload();
	// The three sectors queued at the start were lost with the bad offset, so the one queued since
	// is all the ring holds.
	EXPECT_EQ(spu_device::CDDA_SECTOR_BYTES, spu->cdda_ring().in);
}

TEST_F(SpuFixture, KeyOnAndKeyOffTogetherStartTheVoice)
{
	load(SAMPLE_BASE, concat({ block(0), block(END) }));
	vwr(0, 0x6, u16(SAMPLE_BASE / 8));
	vwr(0, 0x4, 0x1000);
	m.presave();
	// The register array is indexed by words. Writing to it directly sets both key bits without
	// starting or releasing the voice, so postload finds them pending together and the key-on must
	// win.
	u16 *const regs = static_cast<u16 *>(state_item("reg"));
	regs[0x188 / 2] = 1;
	regs[0x18c / 2] = 1;
	m.postload();
	EXPECT_TRUE(active(0));
	EXPECT_EQ(0, spu->voice(0).env_phase);
	EXPECT_EQ(0, rd(0x188));
	EXPECT_EQ(0, rd(0x18c));
	render(10);
	EXPECT_EQ(10, position(0));
}

// A note in full swing: a looping sample whose filters carry history over
// the blocks and into the loop, a slow attack, a noise voice and a voice
// modulated by it, both through the Hall reverb, XA audio, and the
// interrupt at a block of the loop.
class SpuStateFixture : public SpuFixture
{
protected:
	void SetUp() override
	{
		SpuFixture::SetUp();
		// The list of saved items is closed here, and loaded() does the same for its machine, so
		// states pass between machines with their lists settled.
		m.machine().save().allow_registration(false);
	}

	void start_note()
	{
		// Each block has a different filter from 1 to 4. The loop goes back to the second block,
		// whose samples depend on whether it is entered from the first block or from the end of
		// the loop.
		load(SAMPLE_BASE, concat({ block(0, 3, 0x14), block(LOOP_START | REPEAT, 9, 0x23), block(0, 5, 0x32), block(END | REPEAT, 0xc, 0x43) }));
		const spu_device::reverb_preset &hall = spu_device::reverb::presets[5];
		for (int i = 0; i < 32; i++)
			wr(0x1c0 + 2 * u32(i), hall.regs[i]);
		wr(0x184, 0x6000);
		wr(0x186, 0x5000);
		wr(0x1a4, u16((SAMPLE_BASE + 2 * 16) / 8));
		wr(0x1aa, 0x3a40);
		// Voice 1 plays noise and voice 2 has its pitch modulated by voice 1, while the mask
		// 0x0003 sends voices 0 and 1 to the reverb.
		wr(0x194, 0x0002);
		wr(0x190, 0x0004);
		wr(0x198, 0x0003);
		wr(0x1b0, 0x3000);
		wr(0x1b2, 0x3000);
		// Pitch 0x0c37 is about 0.76 of a sample per frame, so the voice is mostly between two
		// samples and the fraction has to survive a state too.
		key(0, SAMPLE_BASE, 0x0c37, 0x3058, 0x1fc0);
		key(1, SAMPLE_BASE, 0x1000, 0x2a0f, 0x1fc0, 0x2000);
		key(2, SAMPLE_BASE + 16, 0x0800, 0x1f0f, 0x1fc0, 0x3000);
		for (u32 i = 0; i < 10; i++)
			ASSERT_TRUE(spu->play_xa(i, xa_sector(1, u8(i + 1)).data()));
	}

	// a machine that never ran, over the state; the rig's pointers go to it
	std::unique_ptr<mini_machine> loaded(const std::vector<u8> &state)
	{
		auto other = std::make_unique<mini_machine>(spu_rig);
		other->start();
		other->reset();
		other->machine().save().allow_registration(false);
		EXPECT_EQ(STATERR_NONE, emu_test::give_state(other->machine(), state));
		// The fixture's pointers now lead into the new machine. The caller must keep the returned
		// object while it uses them and set them back before working on m again.
		spu = &other->device<spu_device>("spu");
		sink = &other->device<spu_line_sink>("sink");
		return other;
	}

	// output in requests of uneven sizes, and the interrupts on the way
	std::vector<s16> run_on()
	{
		std::vector<s16> out;
		std::size_t const raised = sink->states.size();
		// The sizes include exactly one ring of 2048 frames, several requests above it and a
		// single frame; together they are 20000 frames.
		for (u32 frames : { 777U, 2048U, 3001U, 1U, 5000U, 9173U })
		{
			std::vector<s16> const part = render(frames);
			out.insert(out.end(), part.begin(), part.end());
		}
		// The number of interrupts is added as a last sample, so comparing two results compares
		// the interrupts as well.
		out.push_back(s16(sink->states.size() - raised));
		return out;
	}
};

TEST_F(SpuStateFixture, NoteResumesExactlyFromAState)
{
	start_note();
	render(1000);
	render(2345);
	const spu_device::voiceinfo &vi = spu->voice(0);
	// These checks make sure the state is taken at an awkward point: in the attack, inside a
	// block, between two samples, with a loop in use and XA audio queued. Otherwise a lost value
	// might go unnoticed.
	ASSERT_EQ(0, vi.env_phase);
	ASSERT_GT(vi.env_level, 0.1f);
	ASSERT_LT(vi.env_level, 0.9f);
	ASSERT_NE(0, position(0) % 28);
	ASSERT_NE(0U, vi.frac);
	ASSERT_TRUE(spu->voice(2).in_loop_cache || spu->voice(2).loop.cache);
	ASSERT_TRUE(spu->xa_ring().in);

	std::vector<u8> const saved = emu_test::take_state(m.machine());
	std::vector<s16> const first = run_on();
	std::vector<u8> const end = emu_test::take_state(m.machine());
	ASSERT_GT(first.back(), 0);

	// into a machine that never ran, and back into this one
	std::unique_ptr<mini_machine> const other = loaded(saved);
	EXPECT_EQ(first, run_on());
	// Equal sound is not enough: the complete states after the run are compared too, which catches
	// a difference that would be heard only later.
	EXPECT_EQ("", emu_test::differing_entries(m.machine().save(), end, emu_test::take_state(other->machine())));

	// loaded() left the pointers on the other machine, so they are set back before this one gets
	// the state and runs.
	spu = &m.device<spu_device>("spu");
	sink = &m.device<spu_line_sink>("sink");
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(m.machine(), saved));
	EXPECT_EQ(first, run_on());
}

// A cache's history depends on where its run began: a voice keyed on in
// the middle of a run that an ended voice left mapped plays that run's
// decoding, not one from its own block.
TEST_F(SpuStateFixture, MappedRunsOutliveTheirVoices)
{
	load(SAMPLE_BASE, concat({ block(0, 7, 0x14), block(0, 7, 0x14), block(END, 7, 0x14) }));
	key(0, SAMPLE_BASE);
	render(200);
	ASSERT_FALSE(active(0));
	std::vector<u8> const saved = emu_test::take_state(m.machine());
	// Block 1 lies inside the run left mapped at SAMPLE_BASE. With filter 1 its samples carry
	// history from block 0, so a cache started at block 1 would sound different.
	key(1, SAMPLE_BASE + 16);
	ASSERT_EQ(SAMPLE_BASE, spu->voice(1).play.cache->start);
	std::vector<s16> const first = render(50);

	std::unique_ptr<mini_machine> const other = loaded(saved);
	key(1, SAMPLE_BASE + 16);
	// No voice was playing this run when the state was taken, so the load itself must have brought
	// the mapping back.
	EXPECT_EQ(SAMPLE_BASE, spu->voice(1).play.cache->start);
	EXPECT_EQ(first, render(50));
}

// A voice that ends inside its loop cache holds nothing of the run it left,
// so a state of the ended voice loads into a machine that never ran it and
// saves again unchanged.
TEST_F(SpuStateFixture, VoiceEndedInItsLoopCacheKeepsNoneOfIt)
{
	load(SAMPLE_BASE, concat({ block(0, 3), block(LOOP_START | REPEAT, 5), block(END | REPEAT, 9) }));
	key(0, SAMPLE_BASE);
	// The loop is 56 samples, short enough for a loop cache, and 300 frames take the voice well
	// into it.
	render(300);
	ASSERT_TRUE(spu->voice(0).in_loop_cache);
	wr(0x18c, 0x0001);
	render(50);
	ASSERT_FALSE(active(0));
	EXPECT_FALSE(spu->voice(0).in_loop_cache);
	EXPECT_EQ(nullptr, spu->voice(0).loop_cache);

	std::vector<u8> const saved = emu_test::take_state(m.machine());
	std::unique_ptr<mini_machine> const other = loaded(saved);
	EXPECT_EQ("", emu_test::differing_entries(m.machine().save(), saved, emu_test::take_state(other->machine())));
}

// Each value a load refuses, and the machine as it was after the refusal.
TEST_F(SpuStateFixture, OutOfRangeValuesAreRefusedBeforeAnyChange)
{
	start_note();
	render(1500);
	save_manager &save = m.machine().save();
	// The value goes into element n of the entry, which for voice entries is the voice number.
	// Several are the first value past the limit: 112 is refused as a loop cache position, while
	// the next test loads 111.
	struct row { const char *item; u32 size; s64 value; u32 n; };
	for (const row &c : { row{ "voice->play_index", 4, 28 * 32768, 0 }, row{ "voice->play_start", 4, 0x80000, 3 },
			row{ "voice->loop_cache_pos", 4, 112, 2 }, row{ "voice->loop_cache_length", 4, 113, 1 },
			row{ "voice->env_phase", 4, 6, 0 }, row{ "voice->env_phase", 4, -1, 23 }, row{ "voice->frac", 4, 0x1000, 0 },
			row{ "voice->volume", 4, 0x4000, 1 }, row{ "voice->step", 4, 0x20001, 2 }, row{ "voice->in_loop_cache", 1, 2, 0 },
			row{ "taddr", 4, 0x80000, 0 }, row{ "output_head", 4, 8192, 0 }, row{ "output_size", 4, 8196, 0 },
			row{ "noise_seed", 4, 0x8000, 0 }, row{ "xa_out_pos", 4, 0x800, 0 }, row{ "cdda_out_pos", 2, 0x400, 0 },
			row{ "xa_cnt", 4, 0x1000, 0 }, row{ "xa_channels", 4, 0, 0 }, row{ "xa_buffer->head", 4, 129024 - 8064 + 2, 0 },
			row{ "cdda_buffer->in", 4, 37633, 0 }, row{ "xa_buffer->buffer_size", 4, 129025, 0 },
			row{ "xa_buffer->marker_offset", 4, 129024, 5 }, row{ "cdda_buffer->marker_count", 4, 33, 0 },
			row{ "reverb->pos", 4, 65536, 0 }, row{ "reverb_preset", 4, 10, 0 }, row{ "reverb_params", 4, -1, 0 } })
	{
		std::string const name = emu_test::entry_name(*spu, c.item);
		std::vector<u8> const before = emu_test::take_state(m.machine());
		std::vector<u8> bad = before;
		emu_test::poke_state(bad, save, name, c.size, c.value, c.n);
		EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(m.machine(), bad)) << name;
		EXPECT_NE(std::string::npos, save.last_error().find(name)) << save.last_error();
		// A load that stored some values before it found the bad one would show here, since the
		// state after the refusal must equal the one before.
		EXPECT_EQ("", emu_test::differing_entries(save, before, emu_test::take_state(m.machine()))) << name;
	}

	// levels and rates are floats: out of range and not a number alike
	for (const char *item : { "voice->env_level", "voice->env_step", "voice->env_sustain_level" })
		for (float const value : { 2.5f, -1.5f, std::numeric_limits<float>::quiet_NaN() })
		{
			std::string const name = emu_test::entry_name(*spu, item);
			std::vector<u8> bad = emu_test::take_state(m.machine());
			// Each float takes four bytes, so this is the value of voice 5. A comparison with a
			// NaN is false, which is how one could slip through a range check.
			std::memcpy(&bad[emu_test::state_offset(save, name) + 4 * 5], &value, 4);
			EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(m.machine(), bad)) << name << ' ' << value;
		}
}

// Values each within range that no run would save together still load
// into a device that renders on safely (the sanitizers watch the run).
TEST_F(SpuStateFixture, InRangeCombinationsRenderSafely)
{
	start_note();
	render(1500);
	save_manager &save = m.machine().save();
	std::vector<u8> const good = emu_test::take_state(m.machine());
	// These are values the range checks still accept, in contrast to the 2.5 and -1.5 refused
	// above.
	float const full = 2.0f, fast = 1.0f, falling = -1.0f;
	struct poke { const char *item; u32 size; s64 value; u32 n; };
	struct row { const char *what; std::vector<poke> pokes; std::vector<std::pair<const char *, float> > floats; };
	for (const row &c : {
			row{ "a position past its run", { { "voice->play_index", 4, 28 * 32768 - 1, 0 }, { "voice->loop_index", 4, 28 * 32768 - 1, 2 } }, {} },
			row{ "a loop cache without a loop", { { "voice->has_loop", 1, 0, 2 }, { "voice->in_loop_cache", 1, 1, 2 }, { "voice->loop_cache_pos", 4, 111, 2 } }, {} },
			row{ "no play but a loop", { { "voice->has_play", 1, 0, 0 }, { "voice->has_loop", 1, 1, 0 } }, {} },
			row{ "a start in the middle of a block", { { "voice->play_start", 4, SAMPLE_BASE + 24, 0 } }, {} },
			row{ "a level rising for ever", { { "voice->frames_to_env", 4, 0xffffffff, 0 } }, { { "voice->env_level", full }, { "voice->env_step", fast } } },
			row{ "a level falling for ever", { { "voice->frames_to_env", 4, 0xffffffff, 1 } }, { { "voice->env_level", -1.0f }, { "voice->env_step", falling } } },
			row{ "an envelope past its phases", { { "voice->env_phase", 4, 5, 0 }, { "voice->frames_to_env", 4, 0, 0 } }, {} },
			row{ "the fastest pitch", { { "voice->step", 4, 0x20000, 0 }, { "voice->step", 4, 0x20000, 2 }, { "voice->frac", 4, 0xfff, 0 } }, {} },
			row{ "the rings' last offsets", { { "output_head", 4, 8191, 0 }, { "output_tail", 4, 1, 0 }, { "output_size", 4, 8192, 0 } }, {} },
			row{ "a ring whose markers point anywhere", { { "xa_buffer->marker_offset", 4, 8063, 0 }, { "xa_buffer->marker_count", 4, 32, 0 }, { "xa_buffer->first_marker", 4, 31, 0 } }, {} },
			row{ "an odd ring tail", { { "xa_buffer->tail", 4, 129023, 0 }, { "cdda_buffer->tail", 4, 37631, 0 } }, {} },
			row{ "the last capture offsets", { { "xa_out_pos", 4, 0x7ff, 0 }, { "cdda_out_pos", 2, 0x3ff, 0 } }, {} },
			row{ "noise beyond the accumulator", { { "noise_t", 4, 0xffffffff, 0 } }, {} },
			row{ "no reverb preset", { { "reverb_preset", 4, -1, 0 }, { "reverb->pos", 4, 65535, 0 } }, {} } })
	{
		// Every case starts from the same good state, so its changes do not add to those of the
		// case before.
		std::vector<u8> state = good;
		for (const poke &p : c.pokes)
			emu_test::poke_state(state, save, emu_test::entry_name(*spu, p.item), p.size, p.value, p.n);
		for (const auto &[item, value] : c.floats)
			std::memcpy(&state[emu_test::state_offset(save, emu_test::entry_name(*spu, item))], &value, 4);
		ASSERT_EQ(STATERR_NONE, emu_test::give_state(m.machine(), state)) << c.what;
		render(3000);
		render(9000);
		ASSERT_TRUE(spu->play_xa(99, xa_sector(1).data())) << c.what;
		render(100);
	}
}

//**************************************************************************
//  Instances
//**************************************************************************

// Two SPUs of one machine, each with a reverb-enabled note under its own
// preset, rendered in turns: each hears what it hears alone.
TEST_F(SpuFixture, TwoSpusRenderAsEachDoesAlone)
{
	int const presets[2] = { 5, 1 }; // Hall, Room
	auto note = [this] (spu_device &on, int preset)
	{
		// load, wr, key and render act on the device spu points to, so this one assignment lets
		// the fixture's helpers work on any SPU.
		spu = &on;
		load(SAMPLE_BASE, concat({ block(LOOP_START | REPEAT, 3), block(0, 9), block(0, 5), block(END | REPEAT, 12) }));
		for (int i = 0; i < 32; i++)
			wr(0x1c0 + 2 * u32(i), spu_device::reverb::presets[preset].regs[i]);
		wr(0x184, 0x4000);
		wr(0x186, 0x4000);
		wr(0x198, 0x0001);
		// The pitch depends on the preset, 0x1700 for 5 and 0x0b00 for 1, so the two devices
		// differ in their voices as well as in their reverb.
		key(0, SAMPLE_BASE, u16(0x0800 + 0x300 * preset));
	};
	auto more = [this] (spu_device &on, std::vector<s16> &out)
	{
		spu = &on;
		std::vector<s16> const part = render(441);
		out.insert(out.end(), part.begin(), part.end());
	};
	int const turns = 20; // past the longest comb delay of both presets

	std::vector<s16> alone[2];
	for (int i = 0; i < 2; i++)
	{
		mini_machine one{ spu_rig };
		one.start();
		one.reset();
		note(one.device<spu_device>("spu"), presets[i]);
		for (int t = 0; t < turns; t++)
			more(one.device<spu_device>("spu"), alone[i]);
	}
	// If both notes sounded alike, a state shared by the two devices could not be noticed below.
	ASSERT_NE(alone[0], alone[1]);

	mini_machine pair([] (machine_config &config, device_t &)
	{
		config.device_add<spu_device>("spu", SPU, 0);
		config.device_add<spu_device>("spu2", SPU, 0);
	});
	pair.start();
	pair.reset();
	spu_device *const both[2] = { &pair.device<spu_device>("spu"), &pair.device<spu_device>("spu2") };
	for (int i = 0; i < 2; i++)
		note(*both[i], presets[i]);
	std::vector<s16> together[2];
	// The devices take turns every 441 frames, so anything one of them left in common storage
	// would reach the other's next part.
	for (int t = 0; t < turns; t++)
		for (int i = 0; i < 2; i++)
			more(*both[i], together[i]);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_EQ(&spu_device::reverb::presets[presets[i]].params, both[i]->active_reverb_params()) << i;
		EXPECT_EQ(alone[i], together[i]) << "SPU " << i;
	}
	// The pair is destroyed at the end of this test, so the pointer goes back to the fixture's own
	// device.
	spu = &m.device<spu_device>("spu");
}

//**************************************************************************
//  On the CPU
//**************************************************************************

// The register window, DMA channel 4 and interrupt input 9 of a real CPU.
TEST(SpuOnTheCpu, JoinsTheWindowDmaAndInterrupt)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<psxcpu_device>("maincpu", CXD8530CQ, 33'868'800);
		cpu.subdevice<ram_device>("ram")->set_default_size("2M");
		config.device_add<spu_device>("spu", SPU, 0, &cpu);
	});
	m.start();
	m.reset();
	psxcpu_device &cpu = m.device<psxcpu_device>("maincpu");
	spu_device &spu = m.device<spu_device>("spu");
	address_space &program = cpu.space(AS_PROGRAM);
	address_space &dummy = m.machine().dummy_space();
	// The registers begin at 0x1f801c00 in the CPU's address space, so offset 0x1ac is found at
	// 0x1f801dac.
	EXPECT_EQ(0x0480, program.read_word(0x1f801dac));
	program.write_word(0x1f801da6, u16(SAMPLE_BASE / 8));
	EXPECT_EQ(SAMPLE_BASE / 8, spu.read(dummy, 0x1a6 / 2));

	// eight words from the end of main RAM on: the block wraps to its start
	ram_device &ram = *cpu.subdevice<ram_device>("ram");
	// Sixteen bytes remain up to the end of main RAM, so the other half of the 32 is read from its
	// start, which is why the test data is laid out modulo the size.
	u32 const last = ram.size() - 16;
	for (u32 i = 0; i < 32; i++)
		ram.pointer()[(last + i) % ram.size()] = u8(0x40 + i);
	psxdma_device &dma = *cpu.subdevice<psxdma_device>("dma");
	// The offsets count 32-bit registers, four to a channel. This bit in the control register
	// enables channel 4, and without it the start below would do nothing.
	dma.write(dummy, 28, 0x00080000);
	dma.write(dummy, 4 * 4 + 0, last);
	// One block of eight words. The next write starts it from main RAM to the SPU, at the sound
	// RAM address set above, and the data is there as soon as the write returns.
	dma.write(dummy, 4 * 4 + 1, (1 << 16) | 8);
	dma.write(dummy, 4 * 4 + 2, 0x01000201);
	for (u32 i = 0; i < 32; i++)
		ASSERT_EQ(0x40 + i, spu.spu_ram()[SAMPLE_BASE + i]) << i;

	psxirq_device &irq = *cpu.subdevice<psxirq_device>("irq");
	// This address is inside the capture area, where queueing CD audio raises the interrupt at
	// once, so no sound has to be rendered. Input 9 is bit 9, 0x200, of the status read below.
	program.write_word(0x1f801da4, 0x0010);
	program.write_word(0x1f801daa, 0x0040);
	EXPECT_FALSE(irq.read(dummy, 0) & 0x200);
	ASSERT_TRUE(spu.play_cdda(0, cdda_sector(5).data()));
	EXPECT_TRUE(irq.read(dummy, 0) & 0x200);
}

} // anonymous namespace
