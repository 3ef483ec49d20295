// The YMZ280B on sample memory made by each test: ADPCM against ffmpeg's
// decoder, PCM, pitch, keys, ends and their interrupts, pan, the host's
// memory port, the chunk cap and save states.
#include "emu_test_support.h"
#include "state_buffer.h"

#include "sound/ymz280b.h"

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
#include <iterator>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;

class ymz_line_sink;
DECLARE_DEVICE_TYPE(YMZ_LINE_SINK, ymz_line_sink)

class ymz_line_sink : public device_t
{
public:
	ymz_line_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, YMZ_LINE_SINK, tag, owner, clock)
	{
	}

	// Keeps each level the chip sends, in order, so a test can compare the whole history of the
	// line and notice a repeated or missing change.
	void line(int state) { states.push_back(state); }

	std::vector<int> states;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(YMZ_LINE_SINK, ymz_line_sink, "ymz_line_sink", "YMZ280B line sink")

namespace {

// The region must hold the highest byte the tests touch: the long update test plays up to
// SAMPLE_BASE + 0x10000 and the memory port test reads 0x11236.
constexpr u32 ROM_SIZE = 0x20000;
constexpr u32 SAMPLE_BASE = 0x1000;
// The mode values go into bits 5 and 6 of a voice's control register. Mode 0 is no sample format;
// writing it keys the voice off.
constexpr int MODE_ADPCM = 1;
constexpr int MODE_PCM8 = 2;
constexpr int MODE_PCM16 = 3;

void ymz_rig(machine_config &config, bool bind_irq)
{
	config.device_add("sink", YMZ_LINE_SINK, 0);
	// The tests expect an output rate of 88,200 Hz from this clock, which is 16,934,400 / 192.
	auto &ymz = config.device_add<ymz280b_device>("ymz", YMZ280B, 16'934'400);
	// Left unbound, the chip logs a message in place of each line change, which
	// InterruptWithoutACallbackLogs relies on.
	if (bind_irq)
		ymz.irq_handler().set(":sink", FUNC(ymz_line_sink::line));
}

// The tests fill this by position, so a new field belongs at the end. The defaults give a voice
// that does not loop, at full level and hard left.
struct voice_setup
{
	int mode;
	u16 fnum;
	u32 start;       // byte addresses
	u32 stop;
	bool looping = false;
	u32 loop_start = 0;
	u32 loop_end = 0;
	u8 level = 255;
	u8 pan = 0;
};

// A machine with the chip, its sample memory and a capture of its outputs.
class ymz_rig_machine
{
public:
	// The optional rom is copied over zeroed memory and cut at ROM_SIZE. Passing false for
	// close_registration leaves the save entries in the order they were registered, which only
	// EntriesInTheirOrder needs.
	explicit ymz_rig_machine(bool bind_irq = true, const std::vector<u8> *rom = nullptr, bool close_registration = true)
		: m_machine([bind_irq] (machine_config &config, device_t &) { ymz_rig(config, bind_irq); })
	{
		// The region carries the chip's own tag and is allocated before start(). The pointer stays
		// in m_rom, so tests can change sample bytes while the machine runs.
		m_rom = m_machine.machine().memory().region_alloc(":ymz", ROM_SIZE, 1, ENDIANNESS_LITTLE)->base();
		std::memset(m_rom, 0, ROM_SIZE);
		if (rom)
			std::memcpy(m_rom, rom->data(), std::min<std::size_t>(rom->size(), ROM_SIZE));
		// Logging is on before the reset, so the three DSP register writes of that reset open the
		// log. The tests that count messages include them.
		m_machine.enable_logging();
		m_machine.start();
		m_machine.reset();
		m_out = sound_test::capture(dev(), *dev().get_stream());
		if (close_registration)
			m_machine.machine().save().allow_registration(false);
	}

	ymz280b_device &dev() { return m_machine.device<ymz280b_device>("ymz"); }
	ymz_line_sink &sink() { return m_machine.device<ymz_line_sink>("sink"); }

	// The chip takes a register number at offset 0 and its data at offset 1, so the two writes
	// must stay in this order.
	void reg(u8 r, u8 data)
	{
		dev().write(0, r);
		dev().write(1, data);
	}

	// Writes all of a voice except its control register, whose value is only stored in m_control.
	// The mode, the loop flag and pitch bit 8 reach the chip with the next key(), so setup() has
	// to come first.
	void setup(int voice, const voice_setup &s)
	{
		u8 const base = u8(voice * 4);
		// This is the order of the four registers in each address bank: start, loop start, loop
		// end, stop. For voice 2 the start goes to 0x28 (high), 0x48 (middle) and 0x68 (low), and
		// the stop to 0x2b, 0x4b and 0x6b.
		u32 const addresses[4] = { s.start, s.loop_start, s.loop_end, s.stop };
		for (int k = 0; k < 4; ++k)
		{
			reg(u8(0x20 + base + k), u8(addresses[k] >> 16));
			reg(u8(0x40 + base + k), u8(addresses[k] >> 8));
			reg(u8(0x60 + base + k), u8(addresses[k]));
		}
		reg(base, u8(s.fnum));
		reg(u8(base + 2), s.level);
		reg(u8(base + 3), s.pan);
		// Mode 3, looping, with fnum 0x1ff gives 0x60 | 0x10 | 0x01 = 0x71; key() then writes 0xf1
		// for on and 0x71 for off.
		m_control[voice] = u8((s.mode << 5) | (s.looping ? 0x10 : 0) | ((s.fnum >> 8) & 1));
	}

	void key(int voice, bool on) { reg(u8(voice * 4 + 1), u8(m_control[voice] | (on ? 0x80 : 0))); }

	// Voices 0 and 1 play the same at levels 255 and 1, hard left: the
	// left output is then the source sample exactly, (255 + 1) * s / 256.
	void key_exact_pair(voice_setup s)
	{
		// The struct is a copy, so the caller's pan and level are replaced here without a trace
		// outside. As both voices reach their end together, their interrupts show up as status
		// 0x03.
		s.pan = 0;
		s.level = 255;
		setup(0, s);
		s.level = 1;
		setup(1, s);
		key(0, true);
		key(1, true);
	}

	// the next count output samples of one output
	std::vector<stream_sample_t> run(int count, int output = 0)
	{
		// Reading first brings the capture up to the present, so outputs that were already due are
		// not counted among the new ones.
		std::size_t const before = m_out->read()[std::size_t(output)].size();
		m_machine.advance(attotime(0, dev().get_stream()->attoseconds_per_sample() * count));
		// This update comes after the clock has advanced. A timer the chip sets while rendering
		// here does not fire until the next advance, which the interrupt tests depend on.
		update();
		const std::vector<stream_sample_t> &all = m_out->channels[std::size_t(output)];
		// A wrong number of samples fails here, before a shifted index can look like a decoding
		// error.
		EXPECT_EQ(before + std::size_t(count), all.size());
		return std::vector<stream_sample_t>(all.begin() + std::ptrdiff_t(before), all.end());
	}

	void update() { m_out->read(); }
	// Returns everything captured since construction, so callers take the size beforehand or count
	// back from the end.
	const std::vector<stream_sample_t> &channel(int output) const { return m_out->channels[std::size_t(output)]; }

	template <typename T>
	T &item(const char *name, u32 index = 0)
	{
		// The list is rebuilt on each call, but the reference returned points at the device's own
		// data. It outlives the list, and writing through it changes the chip's live state.
		m_items = emu_test::saved_items(dev());
		// For voice fields the index is the voice number. The cast is unchecked, so T must be the
		// type the item was saved with.
		for (const emu_test::saved_item &it : m_items)
			if (it.item == name && it.index == index)
				return *static_cast<T *>(it.data);
		throw std::logic_error(std::string("no saved item ") + name);
	}

	mini_machine m_machine;
	u8 *m_rom = nullptr;
	// Declared after m_machine, so it is destroyed before the machine whose stream it captures.
	std::unique_ptr<sound_test::captured> m_out;
	std::vector<emu_test::saved_item> m_items;
	// The control byte of each voice without its key bit, zero until setup() has run for that
	// voice.
	u8 m_control[ymz280b_device::VOICES] = { };
};

class Ymz280b : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m = std::make_unique<ymz_rig_machine>();
		enable();
	}

	// key-on enable, IRQ enable, every voice's interrupt
	void enable()
	{
		// Register 0xfe is the interrupt mask, one bit for each voice. In register 0xff, 0x80
		// enables key-on, 0x10 enables the interrupt line and 0x40 opens the host memory port.
		m->reg(0xfe, 0xff);
		m->reg(0xff, 0x90);
	}

	// a fresh start for each case: the resampler back at a sample boundary
	void restart()
	{
		// The reset clears the enables, so they are written again. Sample memory and the voices'
		// modes are kept, so each case has to load its own bytes.
		m->m_machine.reset();
		enable();
	}

	std::unique_ptr<ymz_rig_machine> m;
};

// The negative side is negated before the shift so that both signs round towards zero: -1 becomes
// 0, where a plain shift of -15 by 4 would stay at -1 and the fade would never end.
s32 fade(s32 t) { return (t >= 0) ? (t * 15) >> 4 : -((-t * 15) >> 4); }

// Nibble runs that drive the decoder into both clamps and both step limits,
// mixed with plain noise; the high nibble of each byte plays first.
std::vector<u8> adpcm_stress(std::mt19937 &rng, std::size_t nibbles)
{
	std::vector<int> codes;
	while (codes.size() < nibbles)
	{
		// Kind 0 drives the signal up and kind 1 down, both growing the step. Kind 2 uses the two
		// smallest codes, which shrink the step, and the last kind is noise.
		int const kind = int(rng() % 4);
		int const length = 10 + int(rng() % 25);
		// Runs last 10 to 34 codes, long enough for the signal and the step to reach their limits.
		for (int i = 0; i < length; ++i)
		{
			switch (kind)
			{
			case 0: codes.push_back(7); break;
			case 1: codes.push_back(15); break;
			case 2: codes.push_back((rng() & 1) ? 8 : 0); break;
			default: codes.push_back(int(rng() % 16)); break;
			}
		}
		// a smallest step after a run shows where the step stands
		codes.push_back(int(rng() & 1) * 8);
	}
	// The last run usually overshoots, so the excess is cut. The count must be even, because the
	// loop below takes the codes in pairs.
	codes.resize(nibbles);
	std::vector<u8> bytes;
	for (std::size_t i = 0; i < codes.size(); i += 2)
		bytes.push_back(u8((codes[i] << 4) | codes[i + 1]));
	return bytes;
}

void put_le(std::string &out, u32 value, int bytes)
{
	// Writes the low byte first whatever the host's byte order, as RIFF fields need.
	for (int i = 0; i < bytes; ++i)
		out += char(value >> (8 * i));
}

// A Yamaha ADPCM WAV of the bytes, nibbles swapped: ffmpeg decodes the low one first.
std::string yamaha_wav(const std::vector<u8> &bytes)
{
	std::string data;
	for (u8 b : bytes)
		data += char(((b & 0x0f) << 4) | (b >> 4));
	std::string wav = "RIFF";
	// The RIFF size counts what follows it: "WAVE" (4), the fmt header (8) and body (18), the data
	// header (8) and the data. For 3,000 bytes of codes it is 3,038.
	put_le(wav, u32(4 + 8 + 18 + 8 + data.size()), 4);
	wav += "WAVEfmt ";
	put_le(wav, 18, 4);
	put_le(wav, 0x0020, 2);   // Yamaha ADPCM
	put_le(wav, 1, 2);
	put_le(wav, 44100, 4);
	// Bytes per second: 44,100 samples of half a byte each.
	put_le(wav, 22050, 4);
	put_le(wav, 1, 2);        // block align
	put_le(wav, 4, 2);        // bits per sample
	// No extra format bytes follow; this field is what makes the fmt body 18 bytes long.
	put_le(wav, 0, 2);
	wav += "data";
	put_le(wav, u32(data.size()), 4);
	return wav + data;
}

TEST_F(Ymz280b, AdpcmDecodesAsFfmpegDoes)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "needs ffmpeg";

	for (u32 seed : { 1U, 2U, 3U })
	{
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		// 6,000 nibbles are 3,000 bytes, and each nibble decodes to one sample.
		std::vector<u8> const bytes = adpcm_stress(rng, 6000);
		vexo_test::temp_dir dir("ymz280b");
		std::string const wav = dir.write("codes.wav", yamaha_wav(bytes));
		vexo_test::command_result const decoded = vexo_test::run("ffmpeg -v error -i " + vexo_test::quote(wav) + " -f s16le -");
		ASSERT_TRUE(decoded.ok());
		// Each byte gives two samples of two bytes. The check also protects the copy below, which
		// takes decoded.output.size() bytes into a buffer of exactly this size.
		ASSERT_EQ(bytes.size() * 4, decoded.output.size());
		std::vector<s16> theirs(bytes.size() * 2);
		std::memcpy(theirs.data(), decoded.output.data(), decoded.output.size());

		// the stimulus reaches both clamps and both step limits
		EXPECT_EQ(32767, *std::max_element(theirs.begin(), theirs.end()));
		EXPECT_EQ(-32768, *std::min_element(theirs.begin(), theirs.end()));
		bool step_min = false, step_max = false;
		for (std::size_t i = 1; i < theirs.size(); ++i)
		{
			// Even samples come from the high nibble and odd ones from the low nibble, in the
			// order the chip plays them.
			int const code = (i & 1) ? (bytes[i / 2] & 0x0f) : (bytes[i / 2] >> 4);
			int const delta = std::abs(theirs[i] - theirs[i - 1]);
			// A code with no magnitude bits moves the signal by an eighth of the step, so the
			// difference shows the step itself: 15 at the minimum of 127, 3,072 at the maximum of
			// 24,576.
			if ((code & 7) == 0)
			{
				step_min |= delta == 127 / 8;
				step_max |= delta == 24576 / 8;
			}
		}
		EXPECT_TRUE(step_min);
		EXPECT_TRUE(step_max);

		// the key-on clears the decoder; at f = 255 every other output is a source sample
		restart();
		std::memcpy(m->m_rom + SAMPLE_BASE, bytes.data(), bytes.size());
		// The stop lies 16 bytes past the data, so the end and its fade stay out of the samples
		// compared.
		m->key_exact_pair({ MODE_ADPCM, 0xff, SAMPLE_BASE, SAMPLE_BASE + u32(bytes.size()) + 16 });
		// At f = 255 the voice moves 256 * 32 = 0x2000 per output, half a source sample. Source
		// sample k is therefore exact at output 2k + 2, the first one coming a whole source sample
		// late.
		std::vector<stream_sample_t> const ours = m->run(int(theirs.size()) * 2 + 2);
		for (std::size_t k = 0; k < theirs.size(); ++k)
			ASSERT_EQ(theirs[k], ours[2 * k + 2]) << k;
	}
}

TEST_F(Ymz280b, PcmPlaysItsBytes)
{
	struct pcm_case { int mode; std::vector<u8> bytes; std::vector<s32> samples; };
	// PCM8 bytes are signed and scaled by 256, so 0xff gives -0x100. PCM16 takes its low byte
	// first, so 0x34, 0x12 gives 0x1234.
	const pcm_case cases[] = {
		{ MODE_PCM8, { 0x00, 0x7f, 0x80, 0xff, 0x01 }, { 0, 0x7f00, -0x8000, -0x100, 0x100 } },
		{ MODE_PCM16, { 0x34, 0x12, 0x00, 0x80, 0xff, 0xff, 0xff, 0x7f }, { 0x1234, -0x8000, -1, 0x7fff } },
	};
	for (const pcm_case &c : cases)
	{
		SCOPED_TRACE(c.mode);
		restart();
		std::memcpy(m->m_rom + SAMPLE_BASE, c.bytes.data(), c.bytes.size());
		m->key_exact_pair({ c.mode, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 0x100 });
		// f = 511: one source sample per output sample, one output late
		std::vector<stream_sample_t> const out = m->run(int(c.samples.size()) + 1);
		// The first output still belongs to the silence before the first source sample, so it is
		// dropped.
		EXPECT_EQ(c.samples, std::vector<s32>(out.begin() + 1, out.end()));
	}
}

TEST_F(Ymz280b, Pcm16SineAtFullRateSoundsAtItsPitch)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	EXPECT_EQ(88200, m->dev().get_stream()->sample_rate());

	// 100 samples a period at 88,200 Hz: 882 Hz
	constexpr int PERIOD = 100;
	for (int i = 0; i < PERIOD; ++i)
	{
		s16 const s = s16(std::lround(20000.0 * std::sin(2.0 * M_PI * i / PERIOD)));
		// Low byte first, as the chip reads its 16-bit samples.
		m->m_rom[SAMPLE_BASE + 2 * i] = u8(s);
		m->m_rom[SAMPLE_BASE + 2 * i + 1] = u8(u16(s) >> 8);
	}
	// The loop covers exactly one period, 200 bytes, so the wave joins without a break and the
	// stop address is never reached.
	m->setup(0, { MODE_PCM16, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 0x1000, true, SAMPLE_BASE, SAMPLE_BASE + 2 * PERIOD });
	m->key(0, true);
	// One second of output is measured, and the pitch may be off by 1 percent, about 8.8 Hz.
	EXPECT_NEAR(882.0, sound_test::sox_rough_frequency(m->run(88200), 88200), 882.0 * 0.01);
}

// After 512 outputs a voice has generated one source sample per 0x4000 of
// (f + 1) * 32, and one more held ahead.
TEST_F(Ymz280b, PitchStepsAreFPlusOneTimes32)
{
	// The position counts nibbles: one for an ADPCM sample, two for PCM8 and four for PCM16. With
	// f = 0x13f, 512 outputs cover 320 * 32 * 512 / 0x4000 = 320 samples, and the one held ahead
	// makes 4 * 321 nibbles.
	struct step_case { int mode; u16 fnum; u32 nibbles; };
	const step_case cases[] = {
		{ MODE_PCM8, 0x000, 2 * 2 },
		{ MODE_PCM8, 0x0ff, 2 * 257 },
		{ MODE_PCM8, 0x1ff, 2 * 513 },
		{ MODE_PCM16, 0x1ff, 4 * 513 },
		{ MODE_PCM16, 0x13f, 4 * 321 },
		{ MODE_ADPCM, 0x07f, 129 },
		// ADPCM ignores bit 8: at most half the output rate
		{ MODE_ADPCM, 0x1ff, 257 },
		{ MODE_ADPCM, 0x100, 2 },
	};
	EXPECT_EQ(88200, m->dev().get_stream()->sample_rate());
	for (const step_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << c.fnum);
		restart();
		m->setup(2, { c.mode, c.fnum, SAMPLE_BASE, SAMPLE_BASE + 0x8000 });
		m->key(2, true);
		m->run(512);
		// The start is a byte address, so it is doubled to compare with a position in nibbles.
		EXPECT_EQ(2 * SAMPLE_BASE + c.nibbles, m->item<u32>("m_voice[j].position", 2));
	}
}

TEST_F(Ymz280b, ModeZeroKeysOffAndKeepsTheMode)
{
	m->setup(0, { MODE_PCM8, 0x100, SAMPLE_BASE, SAMPLE_BASE + 0x100 });
	m->key(0, true);
	EXPECT_EQ(1, m->item<u8>("m_voice[j].playing"));
	// The key bit is set here along with mode 0, yet the voice stops and its key state clears;
	// mode 0 wins over the key bit.
	m->reg(0x01, 0x80);
	EXPECT_EQ(0, m->item<u8>("m_voice[j].playing"));
	EXPECT_EQ(0, m->item<u8>("m_voice[j].keyon"));
	EXPECT_EQ(MODE_PCM8, m->item<u8>("m_voice[j].mode"));
}

TEST_F(Ymz280b, KeyOnEnableStartsOnlyLoopingVoicesWhereTheyStand)
{
	// Key-on enable is now off while interrupts stay on, so the key-ons below are remembered in
	// keyon but start nothing.
	m->reg(0xff, 0x10);
	EXPECT_EQ(0, m->item<u8>("m_voice[j].playing"));
	m->setup(0, { MODE_PCM8, 0x100, SAMPLE_BASE, SAMPLE_BASE + 0x100, true, SAMPLE_BASE, SAMPLE_BASE + 0x80 });
	m->setup(1, { MODE_PCM8, 0x100, SAMPLE_BASE, SAMPLE_BASE + 0x100 });
	m->key(0, true);
	m->key(1, true);
	for (u32 v : { 0U, 1U })
	{
		EXPECT_EQ(1, m->item<u8>("m_voice[j].keyon", v));
		EXPECT_EQ(0, m->item<u8>("m_voice[j].playing", v));
	}
	// Moves the voice away from its start in the live state. If enabling rewound the voice, the
	// position checked below would be 2 * SAMPLE_BASE again.
	m->item<u32>("m_voice[j].position", 0) = 2 * SAMPLE_BASE + 20;

	m->reg(0xff, 0x90);
	EXPECT_EQ(1, m->item<u8>("m_voice[j].playing", 0));
	EXPECT_EQ(2 * SAMPLE_BASE + 20, m->item<u32>("m_voice[j].position", 0));
	EXPECT_EQ(0, m->item<u8>("m_voice[j].playing", 1));

	// and clearing it stops every voice
	m->reg(0xff, 0x10);
	EXPECT_EQ(0, m->item<u8>("m_voice[j].playing", 0));
}

// The played samples are source samples, and stride is the number of outputs between two of them:
// 2 for ADPCM at f = 255, 1 for PCM at f = 511.
struct end_case { int mode; u16 fnum; std::vector<u8> bytes; std::vector<s32> played; int stride; };

// A stop one byte after the start: both nibbles of ADPCM, one PCM sample,
// then a 15/16 fade over the rest of the chunk.
std::vector<end_case> end_cases()
{
	// 0x77: 127 * 15 / 8 = 238, the step becomes 304, then 238 + 570
	std::vector<end_case> cases = {
		{ MODE_ADPCM, 0xff, { 0x77 }, { 238, 808 }, 2 },
		{ MODE_PCM8, 0x1ff, { 0x40 }, { 0x4000 }, 1 },
		{ MODE_PCM16, 0x1ff, { 0x00, 0xc0 }, { -0x4000 }, 1 },
	};
	// Each further sample is the last one times 15/16, so 808 is followed by 757 and 0x4000 by
	// 0x3c00.
	for (end_case &c : cases)
		while (c.played.size() < 12)
			c.played.push_back(fade(c.played.back()));
	return cases;
}

TEST_F(Ymz280b, EndFadesAndRaisesItsBitOnceTheTimerFires)
{
	for (const end_case &c : end_cases())
	{
		SCOPED_TRACE(c.mode);
		restart();
		std::memcpy(m->m_rom + SAMPLE_BASE, c.bytes.data(), c.bytes.size());
		// The stop is one byte on for all three modes. The PCM16 case still plays a whole sample
		// from both of its bytes, although the stop falls between them.
		m->key_exact_pair({ c.mode, c.fnum, SAMPLE_BASE, SAMPLE_BASE + 1 });
		// One stride more than the samples expected, because the first source sample arrives one
		// stride late.
		std::vector<stream_sample_t> const out = m->run(int(c.played.size()) * c.stride + c.stride);
		for (std::size_t i = 0; i < c.played.size(); ++i)
			EXPECT_EQ(c.played[i], out[(i + 1) * std::size_t(c.stride)]) << i;

		// the stream found the end; the interrupt waits for the timer
		EXPECT_EQ(0, m->item<u8>("m_voice[j].playing"));
		EXPECT_EQ(1, m->item<u8>("m_voice[j].irq_schedule"));
		EXPECT_EQ(0, m->item<u8>("m_status_register"));
		EXPECT_TRUE(m->sink().states.empty());
		// Advancing by no time at all is enough to fire the timer that is already due. Voices 0
		// and 1 both set their status bit, but the line rises only once.
		m->m_machine.advance(attotime::zero);
		EXPECT_EQ(0x03, m->item<u8>("m_status_register"));
		EXPECT_EQ(std::vector<int>{ 1 }, m->sink().states);

		EXPECT_EQ(0x03, m->dev().read(1));
		EXPECT_EQ((std::vector<int>{ 1, 0 }), m->sink().states);
		// The sink keeps its history through a reset, so it is emptied for the check of an
		// untouched line in the next case.
		m->sink().states.clear();
	}
}

TEST_F(Ymz280b, KeyOffBeforeTheTimerCancelsTheInterrupt)
{
	m->m_rom[SAMPLE_BASE] = 0x40;
	m->key_exact_pair({ MODE_PCM8, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 1 });
	m->run(8);
	// Without an interrupt already scheduled, the key-offs below would have nothing to cancel and
	// the test would pass for no reason.
	ASSERT_EQ(1, m->item<u8>("m_voice[j].irq_schedule"));
	m->key(0, false);
	m->key(1, false);
	m->m_machine.advance(attotime::from_usec(100));
	EXPECT_EQ(0, m->item<u8>("m_status_register"));
	EXPECT_TRUE(m->sink().states.empty());
	EXPECT_EQ(0, m->dev().read(1));
}

TEST_F(Ymz280b, StatusReadTakesEveryPendingBitAndDropsTheLine)
{
	m->m_rom[SAMPLE_BASE] = 0x40;
	m->setup(0, { MODE_PCM8, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 1 });
	// Voice 5 runs at half the rate of voice 0, yet both end within the 16 outputs below.
	m->setup(5, { MODE_PCM8, 0x0ff, SAMPLE_BASE, SAMPLE_BASE + 1 });
	m->key(0, true);
	m->key(5, true);
	m->run(16);
	m->m_machine.advance(attotime::from_usec(10));
	EXPECT_EQ(std::vector<int>{ 1 }, m->sink().states);
	// Bits 0 and 5 stand for voices 0 and 5. One read returns both and clears them, so the next
	// read gives zero.
	EXPECT_EQ(0x21, m->dev().read(1));
	EXPECT_EQ((std::vector<int>{ 1, 0 }), m->sink().states);
	EXPECT_EQ(0x00, m->dev().read(1));

	// masked off or disabled, a bit waits without the line
	m->reg(0xfe, 0x01);
	// The voice has already ended with its key bit still set; it is keyed off and on again to play
	// to its end a second time.
	m->key(5, false);
	m->key(5, true);
	m->run(16);
	m->m_machine.advance(attotime::from_usec(10));
	EXPECT_EQ(0x20, m->item<u8>("m_status_register"));
	EXPECT_EQ((std::vector<int>{ 1, 0 }), m->sink().states);
	// Opening the mask for a bit that already waits raises the line at once, with no new end
	// needed.
	m->reg(0xfe, 0x20);
	EXPECT_EQ((std::vector<int>{ 1, 0, 1 }), m->sink().states);
	// Clears the interrupt enable but keeps key-on enable, and the line drops without a status
	// read.
	m->reg(0xff, 0x80);
	EXPECT_EQ((std::vector<int>{ 1, 0, 1, 0 }), m->sink().states);
}

TEST_F(Ymz280b, PanLaw)
{
	struct pan_case { u8 pan; s32 left; s32 right; };
	// The side away from the pan falls in sevenths, and 224 divides evenly by 7. Pan 4 gives 224 *
	// 3 / 7 = 96 on the right and pan 14 gives 224 / 7 = 32 on the left; pan 0 and pan 1 both
	// silence the right.
	const pan_case cases[] = {
		{ 0, 224, 0 }, { 1, 224, 0 }, { 4, 224, 96 }, { 7, 224, 192 },
		{ 8, 224, 224 }, { 9, 192, 224 }, { 12, 96, 224 }, { 14, 32, 224 }, { 15, 0, 224 },
	};
	m->reg(0x02, 224);
	for (const pan_case &c : cases)
	{
		SCOPED_TRACE(int(c.pan));
		// The upper four bits are set on purpose, to show that only the low four count.
		m->reg(0x03, u8(0xf0 | c.pan));
		EXPECT_EQ(c.pan, m->item<u8>("m_voice[j].pan"));
		EXPECT_EQ(c.left, m->item<s32>("m_voice[j].output_left"));
		EXPECT_EQ(c.right, m->item<s32>("m_voice[j].output_right"));
	}
}

TEST_F(Ymz280b, HostMemoryPortLatchesAhead)
{
	m->m_rom[0x11234] = 0xaa;
	m->m_rom[0x11235] = 0xbb;
	m->m_rom[0x11236] = 0xcc;
	// external memory off: the address loads, the latch does not
	m->reg(0xff, 0x00);
	m->reg(0x84, 0x01);
	m->reg(0x85, 0x12);
	// The high and middle bytes wait until this write of the low byte, which sets the whole
	// address.
	m->reg(0x86, 0x34);
	EXPECT_EQ(0x011234U, m->item<u32>("m_ext_mem_address"));
	EXPECT_EQ(0xff, m->dev().read(0));
	m->reg(0x87, 0x55);
	EXPECT_EQ(0x011234U, m->item<u32>("m_ext_mem_address"));

	m->reg(0xff, 0x40);
	// The first read returns the old latch, still empty, and refills it from 0x11234. Each value
	// thus comes one read late, and three reads leave the address at 0x11237.
	EXPECT_EQ(0x00, m->dev().read(0));
	EXPECT_EQ(0xaa, m->dev().read(0));
	EXPECT_EQ(0xbb, m->dev().read(0));
	EXPECT_EQ(0x011237U, m->item<u32>("m_ext_mem_address"));

	// enabled, the address write loads the latch without moving on
	m->reg(0x86, 0x35);
	EXPECT_EQ(0xbb, m->dev().read(0));
	EXPECT_EQ(0xbb, m->dev().read(0));
	EXPECT_EQ(0xcc, m->dev().read(0));

	// a write goes through the space (a ROM keeps its byte) and moves on
	m->reg(0x86, 0x34);
	m->reg(0x87, 0x55);
	EXPECT_EQ(0x011235U, m->item<u32>("m_ext_mem_address"));

	// the address wraps at 24 bits
	m->reg(0x84, 0xff);
	m->reg(0x85, 0xff);
	m->reg(0x86, 0xff);
	// This read takes the byte at 0xffffff and steps the address to zero.
	m->dev().read(0);
	EXPECT_EQ(0U, m->item<u32>("m_ext_mem_address"));
}

TEST_F(Ymz280b, ResetAndUnknownRegistersLog)
{
	// The reset writes its registers from high to low, as the order 82, 81, 80 shows. That order
	// puts the enables at 0xff ahead of the voice registers.
	const std::vector<std::string> reset_log = {
		"[:ymz] YMZ280B: DSP register write 82 = 00\n",
		"[:ymz] YMZ280B: DSP register write 81 = 00\n",
		"[:ymz] YMZ280B: DSP register write 80 = 00\n",
	};
	EXPECT_EQ(reset_log, m->m_machine.log());

	// Unknown registers log only values other than zero, which is why the reset adds no lines for
	// them. The DSP registers log a zero as well.
	m->reg(0x83, 0x00);
	m->reg(0xc0, 0x00);
	EXPECT_EQ(3U, m->m_machine.log().size());
	m->reg(0x83, 0x12);
	m->reg(0xfd, 0x01);
	m->reg(0x81, 0x00);
	const std::vector<std::string> more = {
		"[:ymz] YMZ280B: unknown register write 83 = 12\n",
		"[:ymz] YMZ280B: unknown register write FD = 01\n",
		"[:ymz] YMZ280B: DSP register write 81 = 00\n",
	};
	// The first three entries are the reset's own, compared above.
	EXPECT_EQ(more, std::vector<std::string>(m->m_machine.log().begin() + 3, m->m_machine.log().end()));

	// reset clears the enables first, so the voices stop; modes survive
	m->setup(0, { MODE_PCM16, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 0x100 });
	m->key(0, true);
	m->m_machine.reset();
	EXPECT_EQ(0, m->item<u8>("m_voice[j].playing"));
	EXPECT_EQ(0, m->item<u8>("m_keyon_enable"));
	EXPECT_EQ(0, m->item<u8>("m_irq_enable"));
	EXPECT_EQ(MODE_PCM16, m->item<u8>("m_voice[j].mode"));
	EXPECT_EQ(ymz280b_device::FRAC_ONE, m->item<s32>("m_voice[j].output_pos"));
}

TEST(Ymz280bUnbound, InterruptWithoutACallbackLogs)
{
	// This rig is built without the fixture, so the enables have to be written by hand.
	ymz_rig_machine m(false);
	m.m_rom[SAMPLE_BASE] = 0x40;
	m.reg(0xfe, 0xff);
	m.reg(0xff, 0x90);
	m.setup(3, { MODE_PCM8, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 1 });
	m.key(3, true);
	m.run(8);
	m.m_machine.advance(attotime::from_usec(10));
	// The read has to come before the log is compared: raising the line writes the first message,
	// and dropping it through this read writes the second.
	EXPECT_EQ(0x08, m.dev().read(1));
	const std::vector<std::string> expected = {
		"[:ymz] YMZ280B: IRQ generated, but no callback specified!\n",
		"[:ymz] YMZ280B: IRQ generated, but no callback specified!\n",
	};
	EXPECT_EQ(expected, std::vector<std::string>(m.m_machine.log().end() - 2, m.m_machine.log().end()));
	// Three lines from the reset and two from the interrupt.
	EXPECT_EQ(5U, m.m_machine.log().size());
}

// One update asking for far more than the cap: 10,000 source samples, and
// the rest holds the last one.
TEST_F(Ymz280b, LongUpdateGeneratesTheCapAndHoldsItsLastSample)
{
	constexpr int OUTPUTS = 22050;
	// Neighbouring bytes differ by 7, so a skipped or repeated source sample shows at the exact
	// output where it happens.
	for (u32 i = 0; i < 0x8000; ++i)
		m->m_rom[SAMPLE_BASE + i] = u8(0x11 + i * 7);
	m->key_exact_pair({ MODE_PCM8, 0x1ff, SAMPLE_BASE, SAMPLE_BASE + 0x10000 });
	// With no timers left to update the stream part way, all 22,050 outputs are asked for in a
	// single update.
	emu_test::disarm_timers(m->m_machine.machine());
	std::size_t const before = m->channel(0).size();
	m->m_machine.advance(attotime(0, m->dev().get_stream()->attoseconds_per_sample() * OUTPUTS));
	m->update();
	ASSERT_EQ(before + OUTPUTS, m->channel(0).size());
	// Points into the captured vector, which a later run() may move, so it is not used after that
	// call.
	const stream_sample_t *const out = &m->channel(0)[before];

	// The position stops at the cap, two nibbles for each PCM8 sample, and does not run on with
	// the held outputs.
	EXPECT_EQ(2 * SAMPLE_BASE + 2 * ymz280b_device::MAX_SAMPLE_CHUNK, m->item<u32>("m_voice[j].position"));
	auto source = [&] (u32 i) { return s32(s8(m->m_rom[SAMPLE_BASE + i])) * 256; };
	for (u32 i = 0; i < ymz280b_device::MAX_SAMPLE_CHUNK; ++i)
		ASSERT_EQ(source(i), out[i + 1]) << i;
	for (int i = ymz280b_device::MAX_SAMPLE_CHUNK + 1; i < OUTPUTS; ++i)
		ASSERT_EQ(source(ymz280b_device::MAX_SAMPLE_CHUNK - 1), out[i]) << i;

	// the next update plays on from where generation stopped
	std::vector<stream_sample_t> const next = m->run(4);
	// The first new source sample appears at output 2, so nothing was skipped while the last one
	// was held.
	EXPECT_EQ(source(ymz280b_device::MAX_SAMPLE_CHUNK - 1), next[1]);
	EXPECT_EQ(source(ymz280b_device::MAX_SAMPLE_CHUNK), next[2]);
}

// A random session, sample memory, writes and updates of uneven lengths,
// played on the chip and then by ymz280b_model.py, a model of the voices of
// its own, sample for sample: ends and their fades fall across updates.
TEST(Ymz280bModel, RandomSessionMatchesTheModel)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	ymz_rig_machine m;
	// Updates now fall only where render() asks for them, so the script tells the model exactly
	// where each one begins and ends.
	emu_test::disarm_timers(m.m_machine.machine());
	std::mt19937 rng(4242);
	std::string script;
	for (u32 a = SAMPLE_BASE; a < SAMPLE_BASE + 0x8000; ++a)
	{
		m.m_rom[a] = u8(rng());
		script += "rom " + std::to_string(a) + " " + std::to_string(m.m_rom[a]) + "\n";
	}
	// Each write goes both to the chip and into the script. A direct call of m.reg() would leave
	// the model behind.
	auto reg = [&] (u8 r, u8 data)
	{
		m.reg(r, data);
		script += "w " + std::to_string(r) + " " + std::to_string(data) + "\n";
	};
	std::vector<stream_sample_t> rendered;
	auto render = [&] (int count)
	{
		std::size_t const before = m.channel(0).size();
		m.m_machine.advance(attotime(0, m.dev().get_stream()->attoseconds_per_sample() * count));
		m.update();
		// The script gets the number of samples really made, not the number asked for, so both
		// sides stay aligned.
		std::size_t const made = m.channel(0).size() - before;
		for (std::size_t i = before; i < before + made; ++i)
		{
			rendered.push_back(m.channel(0)[i]);
			rendered.push_back(m.channel(1)[i]);
		}
		script += "render " + std::to_string(made) + "\n";
	};

	reg(0xff, 0x80);
	for (int round = 0; round < 40; ++round)
	{
		int const v = int(rng() % 8);
		u8 const base = u8(v * 4);
		u32 const start = SAMPLE_BASE + rng() % 0x7000;
		// About one stop in three lies within 16 bytes of the start, which makes ends and fades
		// frequent. The highest stop possible is 0x87ff, inside the random bytes that end at
		// 0x9000.
		u32 const stop = start + 1 + rng() % ((rng() % 3 == 0) ? 0x10 : 0x800);
		u32 const loop_start = start + rng() % (stop - start);
		// Together these keep start <= loop_start < loop_end <= stop, and no modulus can be zero
		// because stop is at least start + 1.
		u32 const loop_end = loop_start + 1 + rng() % (stop - loop_start);
		u32 const addresses[4] = { start, loop_start, loop_end, stop };
		for (int k = 0; k < 4; ++k)
		{
			reg(u8(0x20 + base + k), u8(addresses[k] >> 16));
			reg(u8(0x40 + base + k), u8(addresses[k] >> 8));
			reg(u8(0x60 + base + k), u8(addresses[k]));
		}
		u16 const fnum = u16(rng() & 0x1ff);
		reg(base, u8(fnum));
		reg(u8(base + 2), u8(rng()));
		reg(u8(base + 3), u8(rng() & 0x0f));
		u8 const control = u8((1 + rng() % 3) << 5 | ((rng() % 2) ? 0x10 : 0) | (fnum >> 8));
		// Written once without the key bit, so that a voice still keyed from an earlier round gets
		// a fresh key-on.
		reg(u8(base + 1), control);
		reg(u8(base + 1), u8(control | 0x80));
		render(1 + int(rng() % 1500));
		// Now and then some voice is keyed off, with a random mode in the same write, including
		// mode 0.
		if (rng() % 4 == 0)
			reg(u8(int(rng() % 8) * 4 + 1), u8((rng() % 4) << 5));
		if (rng() % 10 == 0)
		{
			// Drops key-on enable for a short stretch, which stops the voices, then restores it;
			// looping voices with their key still on resume.
			reg(0xff, 0x00);
			render(1 + int(rng() % 50));
			reg(0xff, 0x80);
		}
		render(1 + int(rng() % 700));
	}
	// A silent session would match the model too easily, so more than half of the samples must be
	// nonzero.
	EXPECT_GT(std::count_if(rendered.begin(), rendered.end(), [] (stream_sample_t x) { return x != 0; }), std::ptrdiff_t(rendered.size() / 2));

	vexo_test::temp_dir dir("ymz280b_model");
	std::string const script_path = dir.write("session.txt", script);
	std::string const rendered_path = dir / "rendered.raw";
	{
		// The inner block closes the file, so all samples are written out before the model reads
		// it.
		std::ofstream f(rendered_path, std::ios::binary);
		f.write(reinterpret_cast<const char *>(rendered.data()), std::streamsize(rendered.size() * sizeof(stream_sample_t)));
	}
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("ymz280b_model.py")) + " "
			+ vexo_test::quote(script_path) + " " + vexo_test::quote(rendered_path);
	vexo_test::command_result const r = vexo_test::run(command);
	EXPECT_TRUE(r.ok()) << command << "\n" << r.output;
}

// eight voices of every mode, looping or long, across the pitch range
std::vector<u8> mixed_rom()
{
	std::vector<u8> rom(ROM_SIZE);
	std::mt19937 rng(77);
	// The bytes below SAMPLE_BASE stay zero.
	for (u32 a = SAMPLE_BASE; a < ROM_SIZE; ++a)
		rom[a] = u8(rng());
	return rom;
}

void key_mixed_voices(ymz_rig_machine &m)
{
	m.reg(0xff, 0x90);
	// The columns follow voice_setup: mode, fnum, start, stop, looping, loop start, loop end,
	// level, pan. Voices 3 and 6 do not loop but are slow enough to play through the whole state
	// test; voice 3 alone needs over 30,000 outputs.
	const voice_setup voices[ymz280b_device::VOICES] = {
		{ MODE_ADPCM, 0x0ff, 0x1000, 0x9000, true, 0x1100, 0x1900, 255, 8 },
		{ MODE_ADPCM, 0x033, 0x2000, 0x9000, true, 0x2000, 0x2040, 200, 3 },
		{ MODE_PCM8, 0x1ff, 0x3000, 0x9000, true, 0x3100, 0x3e00, 180, 12 },
		{ MODE_PCM8, 0x010, 0x4000, 0x4000 + 0x400, false, 0, 0, 255, 0 },
		{ MODE_PCM16, 0x1c0, 0x5000, 0x9000, true, 0x5010, 0x5f00, 255, 15 },
		{ MODE_PCM16, 0x07f, 0x6000, 0x9000, true, 0x6000, 0x6100, 90, 8 },
		{ MODE_ADPCM, 0x080, 0x7000, 0x9000, false, 0, 0, 255, 9 },
		{ MODE_PCM8, 0x0aa, 0x8000, 0x9000, true, 0x8200, 0x8400, 128, 5 },
	};
	for (int v = 0; v < ymz280b_device::VOICES; ++v)
	{
		m.setup(v, voices[v]);
		m.key(v, true);
	}
}

std::vector<stream_sample_t> run_in_pieces(ymz_rig_machine &m, std::initializer_list<int> pieces)
{
	std::vector<stream_sample_t> out;
	for (int count : pieces)
	{
		std::vector<stream_sample_t> const left = m.run(count, 0);
		// The call to run() has already brought both outputs up to date, so the matching right
		// samples are the last count of channel 1.
		std::vector<stream_sample_t> const right(m.channel(1).end() - count, m.channel(1).end());
		for (int i = 0; i < count; ++i)
		{
			out.push_back(left[std::size_t(i)]);
			out.push_back(right[std::size_t(i)]);
		}
	}
	return out;
}

TEST(Ymz280bState, ResumesMidSampleWhateverTheUpdateLengths)
{
	std::vector<u8> const rom = mixed_rom();
	ymz_rig_machine a(true, &rom);
	key_mixed_voices(a);
	run_in_pieces(a, { 333, 1, 2000 });
	// Makes sure the state is taken between two source samples; at a boundary, a lost fraction
	// would go unnoticed.
	ASSERT_NE(0, a.item<s32>("m_voice[j].output_pos", 1) % ymz280b_device::FRAC_ONE);
	std::vector<u8> const saved = emu_test::take_state(a.m_machine.machine());
	std::vector<stream_sample_t> const first = run_in_pieces(a, { 777, 2048, 3001, 1, 5000 });

	// The new machine gets the same sample memory but no register writes, so its voices can come
	// only from the state.
	ymz_rig_machine b(true, &rom);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(b.m_machine.machine(), saved));
	// Both lists add up to 10,827 outputs but split them differently, so the result may not depend
	// on the update lengths either.
	std::vector<stream_sample_t> const second = run_in_pieces(b, { 1, 4000, 5, 6000, 821 });
	ASSERT_EQ(first.size(), second.size());
	EXPECT_TRUE(first == second);
	EXPECT_NE(std::vector<stream_sample_t>(first.size(), 0), first);
}

// values no voice can reach would overflow the decoder or the mixer
TEST(Ymz280bState, ValuesOutOfTheirRangesAreRefused)
{
	ymz_rig_machine m;
	key_mixed_voices(m);
	m.run(300);
	save_manager &save = m.m_machine.machine().save();
	struct row { const char *item; u32 size; s64 value; };
	// Each value lies just outside its range: the step ends at 24,576, the signal at 32,767, an
	// output level at 255, the mode at 3 and fnum at 0x1ff, and output_pos may not be negative.
	const row rows[] = {
		{ "m_voice[j].step", 4, 24577 }, { "m_voice[j].signal", 4, 32768 }, { "m_voice[j].output_pos", 4, -1 },
		{ "m_voice[j].output_left", 4, 256 }, { "m_voice[j].mode", 1, 4 }, { "m_voice[j].fnum", 2, 0x200 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.item);
		// A new state is taken for each row, so the one value poked into voice 2 is the only
		// reason to refuse it.
		std::vector<u8> state = emu_test::take_state(m.m_machine.machine());
		emu_test::poke_state(state, save, emu_test::entry_name(m.dev(), r.item, 2), r.size, r.value);
		EXPECT_NE(STATERR_NONE, emu_test::give_state(m.m_machine.machine(), state));
	}
	// After all the refusals the chip must still be playing.
	EXPECT_NE(std::vector<stream_sample_t>(300, 0), m.run(300));
}

// in the order of registration, before the manager sorts them
TEST(Ymz280bState, EntriesInTheirOrder)
{
	ymz_rig_machine m(true, nullptr, false);
	std::vector<std::string> expected = {
		"m_current_register", "m_status_register", "m_irq_state", "m_irq_mask", "m_irq_enable", "m_keyon_enable",
		"m_ext_mem_enable", "m_ext_mem_address", "m_ext_readlatch", "m_ext_mem_address_hi", "m_ext_mem_address_mid",
	};
	const char *const voice_items[] = {
		"playing", "ended", "keyon", "looping", "mode", "fnum", "level", "pan", "start", "stop", "loop_start", "loop_end",
		"position", "signal", "step", "loop_signal", "loop_step", "loop_count", "output_left", "output_right", "output_pos",
		"last_sample", "curr_sample", "irq_schedule",
	};
	// All the fields of one voice come before those of the next, with the voice number put in
	// front to tell them apart.
	for (int j = 0; j < ymz280b_device::VOICES; ++j)
		for (const char *item : voice_items)
			expected.push_back(std::to_string(j) + " m_voice[j]." + item);
	std::vector<std::string> names;
	for (const emu_test::saved_item &it : emu_test::saved_items(m.dev()))
		names.push_back((it.item.rfind("m_voice", 0) == 0) ? std::to_string(it.index) + " " + it.item : it.item);
	// Entries registered ahead of the chip's own are skipped. If the name is missing, first equals
	// end() and the size check below fails before the range is read.
	auto const first = std::find(names.begin(), names.end(), "m_current_register");
	ASSERT_GE(names.end() - first, std::ptrdiff_t(expected.size()));
	EXPECT_EQ(expected, std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())));
}

} // anonymous namespace
