// The Q-Sound DSP over a synthetic program ROM: known pan gains, filter taps
// and ADPCM steps where the program reads them, and a tiny sample ROM. The
// expected samples are worked by hand from the program's formulas.
#include "emu_test_support.h"

#include "sound/qsoundhle.h"

#include "hash.h"
#include "media/romentry.h"

#include "sound_test_reader.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// where the tests put their channels in the pan table
constexpr u16 VOICE_PAN = 0x200;
constexpr u16 ADPCM_PAN = 0x300;

class QSound : public ::testing::Test
{
protected:
	QSound()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("qsound", QSOUND_HLE, 60'000'000); })
	{
		memory_manager &memory = m_machine.machine().memory();
		m_dsp = m_dsp_image.data();
		m_rom = memory.region_alloc(":qsound", 0x20000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(m_rom, 0, 0x20000);

		// pan gains: dry left, wet left, dry right, wet right
		set_dsp(VOICE_PAN + 0x000, -0x1000);
		set_dsp(VOICE_PAN + 0x0c4 + 0x62, -0x2000);
		set_dsp(ADPCM_PAN + 0x000, -0x4000);
		// right filter of the first variant (95 taps from 0xd53 + 2 * 0x5f): x[n] + x[n-1] / 2
		set_dsp(0xe6f, -0x4000);
		set_dsp(0xe6e, -0x2000);
		// second variant: left dry filter (44 taps at 0xf73) x[n] + x[n-1] / 2, right wet (45 at 0xfa4) x[n]
		set_dsp(0xf9e, -0x4000);
		set_dsp(0xf9d, -0x2000);
		set_dsp(0xfd0, -0x4000);
		// ADPCM step multipliers (64 = 1.0) for deltas -8, 0 and 7
		set_dsp(0x9dc, 0);
		set_dsp(0x9e4, 0x20);
		set_dsp(0x9eb, 0x1000);

		// a voice loop of constant 0x40 in bank 0, 0x20 in bank 1
		for (int a = 0x10; a < 0x14; ++a)
		{
			m_rom[a] = 0x40;
			m_rom[0x10000 + a] = 0x20;
		}
		// ADPCM nibbles 7 7, 0 -8, then the end byte
		m_rom[0x100] = 0x77;
		m_rom[0x101] = 0x08;
		m_rom[0x102] = 0x00;

		// the program reaches the DSP as its ROM file, which the machine's start loads
		std::filesystem::create_directories(m_romdir.file("qsound_hle"));
		std::ofstream(m_romdir.file("qsound_hle/dl-1425.bin"), std::ios::binary).write(reinterpret_cast<const char *>(m_dsp_image.data()), 0x2000);
		m_machine.options().set_value(OPTION_MEDIAPATH, m_romdir.path().c_str(), 100);
		m_machine.enable_logging();
		m_machine.start();
		m_dsp = reinterpret_cast<u16 *>(m_machine.machine().root_device().memregion("qsound:dsp")->base());
		m_machine.reset();
		m_out = sound_test::capture(dev(), *dev().stream());
	}

	qsound_hle_device &dev() { return m_machine.device<qsound_hle_device>("qsound"); }
	void set_dsp(u32 position, int value) { m_dsp[position] = u16(value); }

	// writes through the three host offsets, as the sound CPU does
	void reg(u8 number, u16 value)
	{
		dev().qsound_w(0, u8(value >> 8));
		dev().qsound_w(1, u8(value));
		dev().qsound_w(2, number);
	}

	// the next count samples, left and right
	std::vector<std::vector<stream_sample_t> > run(int count)
	{
		std::size_t const before = m_out->read()[0].size();
		m_machine.advance(attotime(0, dev().stream()->attoseconds_per_sample() * count));
		std::vector<std::vector<stream_sample_t> > result(2);
		const auto &all = m_out->read();
		EXPECT_EQ(before + std::size_t(count), all[0].size());
		for (int c = 0; c < 2; ++c)
			result[std::size_t(c)].assign(all[std::size_t(c)].begin() + std::ptrdiff_t(before), all[std::size_t(c)].end());
		return result;
	}

	const emu_test::saved_item &item(const char *name)
	{
		m_items = emu_test::saved_items(dev());
		for (const emu_test::saved_item &it : m_items)
			if (it.item == name)
				return it;
		throw std::logic_error(std::string("no saved item ") + name);
	}

	// element e of entry b of a saved item; a plain array's entries are its elements
	template <typename T>
	T &field(const char *name, u32 b = 0, u32 e = 0)
	{
		const emu_test::saved_item &it = item(name);
		return static_cast<T *>(it.data)[it.stride ? b * it.stride + e : b + e];
	}

	// past the start-up (three samples) and the filter load
	void start_up() { run(4); }

	// the left dry path without delay, at unit volume
	void direct_left()
	{
		reg(0xdf, 0);
		reg(0xe5, 0x4000);
		reg(0xe2, 1);
	}

	void play_voice0(u16 bank)
	{
		reg(0x78, bank);
		reg(0x01, 0x10);
		reg(0x02, 0x1000);
		reg(0x04, 4);
		reg(0x05, 0x14);
		reg(0x06, 0x2000);
		reg(0x80, VOICE_PAN);
	}

	vexo_test::temp_dir m_romdir{ "qsound-rom" };
	mini_machine m_machine;
	std::vector<u16> m_dsp_image = std::vector<u16>(0x1000);
	u16 *m_dsp = nullptr;
	u8 *m_rom = nullptr;
	std::unique_ptr<sound_test::captured> m_out;
	std::vector<emu_test::saved_item> m_items;
};

TEST_F(QSound, RomDefinitionNamesTheProgramDump)
{
	std::vector<rom_entry> const &entries = dev().rom_region_vector();
	ASSERT_GE(entries.size(), 3U);
	EXPECT_EQ(ROMENTRYTYPE_REGION, entries[0].type());
	EXPECT_EQ("dsp", entries[0].name());
	EXPECT_EQ(0x2000U, entries[0].length());
	EXPECT_EQ(16, rom_region_width(entries[0].flags()));
	EXPECT_EQ("dl-1425.bin", entries[1].name());
	EXPECT_EQ(0x2000U, entries[1].length());
	util::hash_collection const hashes(entries[1].hashdata().c_str());
	EXPECT_EQ("CRC(d6cf5ef5) SHA1(555f50fe5cdf127619da7d854c03f4a244a0c501)", hashes.macro_string());
	EXPECT_EQ(24038, dev().stream()->sample_rate());
}

TEST_F(QSound, RegisterMapStoresIntoTheProgramsFields)
{
	start_up();
	struct mapped { u8 reg; const char *item; u32 entry; };
	for (const mapped &c : {
			mapped{ 0x00, "m_voice.m_bank", 1 }, mapped{ 0x78, "m_voice.m_bank", 0 }, mapped{ 0x70, "m_voice.m_bank", 15 },
			mapped{ 0x01, "m_voice.m_addr", 0 }, mapped{ 0x0a, "m_voice.m_rate", 1 }, mapped{ 0x0b, "m_voice.m_phase", 1 },
			mapped{ 0x0c, "m_voice.m_loop_len", 1 }, mapped{ 0x7d, "m_voice.m_end_addr", 15 }, mapped{ 0x7e, "m_voice.m_volume", 15 },
			mapped{ 0x80, "m_voice_pan", 0 }, mapped{ 0x8f, "m_voice_pan", 15 }, mapped{ 0x92, "m_voice_pan", 18 },
			mapped{ 0x93, "m_echo.m_feedback", 0 }, mapped{ 0xba, "m_voice.m_echo", 0 }, mapped{ 0xc9, "m_voice.m_echo", 15 },
			mapped{ 0xca, "m_adpcm.m_start_addr", 0 }, mapped{ 0xcd, "m_adpcm.m_volume", 0 }, mapped{ 0xce, "m_adpcm.m_start_addr", 1 },
			mapped{ 0xd4, "m_adpcm.m_bank", 2 }, mapped{ 0xd5, "m_adpcm.m_volume", 2 }, mapped{ 0xd8, "m_adpcm.m_flag", 2 },
			mapped{ 0xd9, "m_echo.m_end_pos", 0 }, mapped{ 0xda, "m_filter.m_table_pos", 0 }, mapped{ 0xdb, "m_alt_filter.m_table_pos", 0 },
			mapped{ 0xdc, "m_filter.m_table_pos", 1 }, mapped{ 0xdd, "m_alt_filter.m_table_pos", 1 },
			mapped{ 0xde, "m_wet.m_delay", 0 }, mapped{ 0xdf, "m_dry.m_delay", 0 }, mapped{ 0xe0, "m_wet.m_delay", 1 }, mapped{ 0xe1, "m_dry.m_delay", 1 },
			mapped{ 0xe2, "m_delay_update", 0 }, mapped{ 0xe3, "m_next_state", 0 },
			mapped{ 0xe4, "m_wet.m_volume", 0 }, mapped{ 0xe5, "m_dry.m_volume", 0 }, mapped{ 0xe6, "m_wet.m_volume", 1 }, mapped{ 0xe7, "m_dry.m_volume", 1 } })
	{
		SCOPED_TRACE(c.reg);
		u16 const value = u16(0x1234 + c.reg);
		reg(c.reg, value);
		EXPECT_EQ(value, field<u16>(c.item, c.entry));
	}
}

TEST_F(QSound, UnmappedRegistersStoreNothingButDropTheReadyFlag)
{
	start_up();
	run(1);
	EXPECT_EQ(0x80, dev().qsound_r());
	auto snapshot = [this]
	{
		std::vector<u8> bytes;
		for (const emu_test::saved_item &it : emu_test::saved_items(dev()))
			if (it.item != "m_ready_flag" && it.item != "m_data_latch")
			{
				u32 const span = it.size * (it.stride ? it.stride * (it.blockcount - 1) + it.count : it.count * it.blockcount);
				bytes.insert(bytes.end(), static_cast<u8 *>(it.data), static_cast<u8 *>(it.data) + span);
			}
		return bytes;
	};
	for (u8 number : { 0x07, 0x7f, 0x94, 0xb9, 0xe8, 0xff })
	{
		SCOPED_TRACE(number);
		run(1);
		EXPECT_EQ(0x80, dev().qsound_r());
		std::vector<u8> const before = snapshot();
		reg(number, 0xbeef);
		EXPECT_EQ(before, snapshot());
		EXPECT_EQ(0, dev().qsound_r());
	}
}

TEST_F(QSound, HostOffsetsLatchStoreOrLog)
{
	start_up();
	dev().qsound_w(0, 0x12);
	dev().qsound_w(1, 0x34);
	EXPECT_EQ(0x1234, field<u16>("m_data_latch"));
	dev().qsound_w(1, 0x56);
	EXPECT_EQ(0x1256, field<u16>("m_data_latch"));
	dev().qsound_w(2, 0x80);
	EXPECT_EQ(0x1256, field<u16>("m_voice_pan"));

	dev().qsound_w(3, 0x5a);
	ASSERT_EQ(1U, m_machine.log().size());
	EXPECT_EQ("[:qsound] " + m_machine.machine().describe_context() + ": qsound_w 3 = 5a\n", m_machine.log()[0]);
	EXPECT_EQ(0x1256, field<u16>("m_data_latch"));
}

TEST_F(QSound, StartUpTakesThreeSamplesThenLoadsTheFirstFilters)
{
	struct expected { u16 state; s32 counter; u8 ready; s32 taps; };
	for (const expected &c : { expected{ 0, 1, 0, 0 }, expected{ 0, 2, 0, 0 }, expected{ 0x39, 0, 0, 0 },
			expected{ 0x314, 0, 0, 95 }, expected{ 0x314, 1, 0x80, 95 } })
	{
		run(1);
		EXPECT_EQ(c.state, field<u16>("m_state"));
		EXPECT_EQ(c.counter, field<s32>("m_state_counter"));
		EXPECT_EQ(c.ready, dev().qsound_r());
		EXPECT_EQ(c.taps, field<s32>("m_filter.m_tap_count", 1));
	}
	EXPECT_EQ(0xd53 + 2 * 0x5f, field<u16>("m_filter.m_table_pos", 1));
	EXPECT_EQ(s16(-0x4000), field<s16>("m_filter.m_taps", 1, 94));
	EXPECT_EQ(s16(-0x2000), field<s16>("m_filter.m_taps", 1, 93));
	EXPECT_EQ(0x554 + 6, field<u16>("m_echo.m_end_pos"));
	EXPECT_EQ(46, field<s16>("m_dry.m_delay", 0));
	EXPECT_EQ(48, field<s16>("m_dry.m_delay", 1));
	EXPECT_EQ(0x8000, field<u16>("m_voice.m_bank", 7));
	EXPECT_EQ(0x120, field<u16>("m_voice_pan", 18));

	// a write drops the flag until the next per-sample step
	reg(0x80, 0);
	EXPECT_EQ(0, dev().qsound_r());
	run(1);
	EXPECT_EQ(0x80, dev().qsound_r());
}

TEST_F(QSound, SecondVariantStartsAtTheEndOfTheSixSampleCycle)
{
	start_up();
	run(2);
	reg(0xe3, 0x61a);
	EXPECT_EQ(2, field<s32>("m_state_counter"));
	run(3);
	EXPECT_EQ(0x314, field<u16>("m_state"));
	run(1);
	EXPECT_EQ(0x61a, field<u16>("m_state"));
	run(3);
	EXPECT_EQ(0x4f, field<u16>("m_state"));
	EXPECT_EQ(0, dev().qsound_r());
	run(1);
	EXPECT_EQ(0x6b2, field<u16>("m_state"));
	for (u32 c = 0; c < 2; ++c)
	{
		EXPECT_EQ(45, field<s32>("m_filter.m_tap_count", c));
		EXPECT_EQ(44, field<s32>("m_alt_filter.m_tap_count", c));
	}
	EXPECT_EQ(0xf73, field<u16>("m_alt_filter.m_table_pos", 0));
	EXPECT_EQ(0xfa4, field<u16>("m_filter.m_table_pos", 1));
	EXPECT_EQ(s16(-0x4000), field<s16>("m_alt_filter.m_taps", 0, 43));
	EXPECT_EQ(0x53c + 6, field<u16>("m_echo.m_end_pos"));
	EXPECT_EQ(1, field<s16>("m_wet.m_delay", 0));
	EXPECT_EQ(0, field<s16>("m_dry.m_delay", 0));
}

TEST_F(QSound, VoiceStepsOneSamplePerOutputAndLoopsBack)
{
	start_up();
	play_voice0(0);
	std::vector<s16> addresses;
	for (int i = 0; i < 5; ++i)
	{
		run(1);
		addresses.push_back(field<s16>("m_voice.m_addr", 0));
	}
	EXPECT_EQ((std::vector<s16>{ 0x11, 0x12, 0x13, 0x10, 0x11 }), addresses);

	// half the rate: a phase of one half between the steps
	reg(0x02, 0x800);
	run(1);
	EXPECT_EQ(0x11, field<s16>("m_voice.m_addr", 0));
	EXPECT_EQ(0x8000, field<u16>("m_voice.m_phase", 0));
	run(1);
	EXPECT_EQ(0x12, field<s16>("m_voice.m_addr", 0));
}

// First variant, one voice of constant 0x40 at volume 0x2000:
// out = (0x4000 * 0x2000) >> 14 = 0x2000.
// Left dry: -(0x2000 * -0x1000) * 4 >> 16 = 2048, 46 samples late, at
// volume 0x3fff: (2048 * 0x3fff + 0x2000) >> 14 = 2048.
// Right wet: -(0x2000 * -0x2000) * 4 >> 16 = 4096 through x[n] + x[n-1] / 2:
// 4096, then 6144, at once. The delays take their lengths after the first
// sample, which reads back its own value.
TEST_F(QSound, OneVoiceThroughTheFirstVariantsPaths)
{
	start_up();
	play_voice0(0);
	auto const out = run(48);
	for (int n = 0; n < 48; ++n)
	{
		SCOPED_TRACE(n);
		EXPECT_EQ((n == 0 || n >= 46) ? 2048 : 0, out[0][std::size_t(n)]);
		EXPECT_EQ((n == 0) ? 4096 : 6144, out[1][std::size_t(n)]);
	}
}

// The bank is masked to 15 bits: bank 0x8001 reads bank 1's 0x20, half the level.
TEST_F(QSound, SampleBankDropsItsTopBit)
{
	start_up();
	direct_left();
	struct bank_case { u16 bank; stream_sample_t left; };
	for (const bank_case &c : { bank_case{ 0x8000, 2048 }, bank_case{ 0x8001, 1024 }, bank_case{ 0x0001, 1024 } })
	{
		SCOPED_TRACE(c.bank);
		play_voice0(c.bank);
		run(1);
		EXPECT_EQ(c.left, run(1)[0][0]);
	}
}

// Second variant: the left dry path through its 44-tap filter
// (2048, then 2048 + 1024), the right wet one through 45 taps (4096).
TEST_F(QSound, OneVoiceThroughTheSecondVariantsFilters)
{
	start_up();
	reg(0xe3, 0x61a);
	run(6 + 4);
	ASSERT_EQ(0x6b2, field<u16>("m_state"));
	play_voice0(0);
	auto const out = run(4);
	EXPECT_EQ((std::vector<stream_sample_t>{ 2048, 3072, 3072, 3072 }), out[0]);
	EXPECT_EQ((std::vector<stream_sample_t>{ 4096, 4096, 4096, 4096 }), out[1]);
}

// A voice out of 0x2000 sends E = 0x4000 * 0x2000 * 4 = 2^29 into the
// six-slot echo line, which stores E >> 16 = 8192; what comes back is the
// mean of the last two slots read, on the left dry path.
TEST_F(QSound, EchoReturnsTheAveragedDelayLine)
{
	start_up();
	direct_left();
	play_voice0(0);
	reg(0x80, 0x120);
	reg(0xba, 0x4000);
	auto const out = run(9);
	EXPECT_EQ((std::vector<stream_sample_t>{ 0, 0, 0, 0, 0, 0, 4096, 8192, 8192 }), out[0]);
	EXPECT_EQ(6, field<s16>("m_echo.m_length"));
}

// ADPCM channel 0 at volume 0x7fff on the direct left path: keyed at its
// next high-nibble update with step 10 and output 0, one update every
// three samples, silent at its end address while the address counts on.
TEST_F(QSound, AdpcmChannelDecodesFromKeyOnToItsEnd)
{
	start_up();
	direct_left();
	reg(0x90, ADPCM_PAN);
	reg(0xca, 0x100);
	reg(0xcb, 0x102);
	reg(0xcc, 0);
	reg(0xcd, 0x7fff);
	reg(0xd6, 1);

	// the formulas: a = ((|2d| + 1) * step) >> 1, negative for d <= 0;
	// the step scaled by the table and held within 1-2000
	s32 y = 0;
	s32 step = 10;
	std::vector<stream_sample_t> expected;
	std::vector<s32> steps;
	for (int delta : { 7, 7, 0, -8 })
	{
		s32 a = ((std::abs(2 * delta) + 1) * step) >> 1;
		if (delta <= 0)
			a = -a;
		s32 const multiplier = (delta == 7) ? 0x1000 : (delta == 0) ? 0x20 : 0;
		step = std::clamp((multiplier * step) >> 6, 1, 2000);
		steps.push_back(step);
		y = (std::clamp(y + a, -32768, 32767) * 0x7fff) >> 16;
		for (int i = 0; i < 3; ++i)
			expected.push_back(y);
	}
	// the third code, a delta of 0, moves the signal down half of 2000
	EXPECT_EQ((std::vector<s32>{ 640, 2000, 1000, 1 }), steps);

	EXPECT_EQ(expected, run(12)[0]);
	EXPECT_EQ(1, field<s16>("m_adpcm.m_step_size"));
	EXPECT_EQ(0x102, field<u16>("m_adpcm.m_cur_addr"));
	EXPECT_EQ(0, field<u16>("m_adpcm.m_flag"));

	auto const after = run(6);
	EXPECT_EQ(std::vector<stream_sample_t>(6, 0), after[0]);
	EXPECT_EQ(0, field<s16>("m_adpcm.m_cur_vol"));
	EXPECT_EQ(0x103, field<u16>("m_adpcm.m_cur_addr"));
}

// Tap k meets the input of N - 1 - k samples ago; the sum wraps at 32 bits.
TEST(QSoundFir, IsAConvolutionOverItsRingForEveryLength)
{
	std::vector<s16> input(400);
	u32 seed = 99;
	for (s16 &x : input)
	{
		seed = seed * 1103515245U + 12345U;
		x = s16(seed >> 16);
	}
	for (int taps : { 1, 2, 44, 45, 95 })
	{
		SCOPED_TRACE(taps);
		qsound_hle_device::qsound_fir fir{};
		fir.m_tap_count = taps;
		for (int k = 0; k < taps; ++k)
			fir.m_taps[k] = input[std::size_t(k) + 7];
		for (std::size_t n = 0; n < input.size(); ++n)
		{
			u32 sum = 0;
			for (int k = 0; k < taps; ++k)
			{
				std::ptrdiff_t const age = taps - 1 - k;
				if (std::ptrdiff_t(n) >= age)
					sum -= u32(s32(fir.m_taps[k]) * input[n - std::size_t(age)]) * 4U;
			}
			ASSERT_EQ(s32(sum), fir.apply(input[n])) << n;
		}
	}
}

TEST_F(QSound, RestoredIndexesAreHeldInsideTheirArrays)
{
	start_up();
	play_voice0(0);
	field<s32>("m_state_counter") = 99;
	field<s16>("m_echo.m_delay_pos") = 5000;
	field<s32>("m_filter.m_tap_count", 0) = 500;
	field<s32>("m_filter.m_delay_pos", 0) = 700;
	field<s32>("m_filter.m_tap_count", 1) = -3;
	field<s32>("m_alt_filter.m_delay_pos", 1) = -9;
	field<s16>("m_wet.m_write_pos", 0) = 99;
	field<s16>("m_dry.m_read_pos", 1) = -5;
	m_machine.postload();

	EXPECT_EQ(5, field<s32>("m_state_counter"));
	EXPECT_EQ(1023, field<s16>("m_echo.m_delay_pos"));
	EXPECT_EQ(95, field<s32>("m_filter.m_tap_count", 0));
	EXPECT_EQ(93, field<s32>("m_filter.m_delay_pos", 0));
	// a filter of no taps is one the DSP has not loaded yet, and stays so
	EXPECT_EQ(0, field<s32>("m_filter.m_tap_count", 1));
	EXPECT_EQ(0, field<s32>("m_alt_filter.m_delay_pos", 1));
	EXPECT_EQ(50, field<s16>("m_wet.m_write_pos", 0));
	EXPECT_EQ(0, field<s16>("m_dry.m_read_pos", 1));
	run(12);
}

} // anonymous namespace
