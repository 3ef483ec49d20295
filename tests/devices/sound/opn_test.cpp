// The OPN FM engine on its own: tables, pitch, envelopes, registers and
// timers over a zero-filled six-channel state at the YM2610B's 8 MHz.
#include "opn_test_support.h"
#include "sound/opn.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace opn;

constexpr int CLOCK = 8000000;
constexpr int RATE = CLOCK / 72;

struct timer_call
{
	int timer, cycles, clock;
};

// Six channels as the YM2610B has them, with the callbacks recorded.
struct fm_rig
{
	FM_OPN opn{};
	FM_CH ch[6]{};
	std::vector<timer_call> timers;
	std::vector<int> irqs;
	std::vector<int> ssg_clocks;

	static fm_rig *self;

	explicit fm_rig(u8 type = TYPE_YM2610)
	{
		self = this;
		init_tables();
		static const ssg_callbacks ssg = {
			[](device_t *, int clock) { self->ssg_clocks.push_back(clock); }, nullptr, nullptr, nullptr };
		opn.type = type;
		opn.channels = ch;
		opn.ST.clock = CLOCK;
		opn.ST.rate = RATE;
		opn.ST.timer_handler = [](device_t *, int t, int cycles, int clock) { self->timers.push_back({ t, cycles, clock }); };
		opn.ST.irq_handler = [](device_t *, int level) { self->irqs.push_back(level); };
		opn.ST.ssg = &ssg;
		OPNSetPres(&opn, 144, 144, 0);
		irqmask_apply(&opn.ST, 3);
		channels_reset(&opn.ST, ch, 6);
		for (int r = 0xb6; r >= 0xb4; r--)
		{
			OPNWriteReg(&opn, r, 0xc0);
			OPNWriteReg(&opn, r | 0x100, 0xc0);
		}
		for (int r = 0xb2; r >= 0x30; r--)
		{
			OPNWriteReg(&opn, r, 0);
			OPNWriteReg(&opn, r | 0x100, 0);
		}
	}

	void write(int r, int v)
	{
		if (r >= 0x20 && r < 0x30)
			OPNWriteMode(&opn, r, v);
		else
			OPNWriteReg(&opn, r, v);
	}

	void tone(int c, int fnum, int block, int mul)
	{
		opn_test::tone([this](int bank, int reg, int value) { write(bank * 0x100 + reg, value); }, c, fnum, block, mul);
	}

	// one YM2610B update call: refresh, then LFO, clear, envelopes and channels per sample
	std::vector<s32> render(int samples, int channel)
	{
		for (int c = 0; c < 6; c++)
		{
			if (c == 2 && (opn.ST.mode & 0xc0))
				refresh_fc_eg_chan_3slot(&opn, &ch[c]);
			else
				refresh_fc_eg_chan(&opn, &ch[c]);
		}
		std::vector<s32> out(std::size_t(samples), 0);
		for (int i = 0; i < samples; i++)
		{
			lfo_advance(&opn);
			for (s32 &o : opn.out_fm)
				o = 0;
			eg_clock(&opn, ch, 6);
			for (int c = 0; c < 6; c++)
				chan_calc(&opn, &ch[c], c);
			out[std::size_t(i)] = opn.out_fm[channel];
		}
		return out;
	}
};

fm_rig *fm_rig::self = nullptr;

using opn_test::frequency_of;

TEST(OpnTables, CheckValuesAndTheLfoTableOfTheModel)
{
	init_tables();
	EXPECT_EQ(tl_tab[0], 8168);
	EXPECT_EQ(tl_tab[2], 8148);
	EXPECT_EQ(tl_tab[510], 4096);
	EXPECT_EQ(tl_tab[512], 4084);
	EXPECT_EQ(tl_tab[1], -8168);
	EXPECT_EQ(sin_tab[0], 4274u);
	EXPECT_EQ(sin_tab[255], 0u);
	EXPECT_EQ(sin_tab[512], 4275u);
	EXPECT_EQ(sin_tab[767], 1u);

	// rate rows at the joints of the rule
	EXPECT_EQ(eg_rate_select[31], 18 * 8);
	EXPECT_EQ(eg_rate_select[32 + 47], 3 * 8);
	EXPECT_EQ(eg_rate_select[32 + 48], 4 * 8);
	EXPECT_EQ(eg_rate_select[32 + 59], 15 * 8);
	EXPECT_EQ(eg_rate_select[32 + 60], 16 * 8);
	EXPECT_EQ(eg_rate_shift[32], 11);
	EXPECT_EQ(eg_rate_shift[32 + 47], 0);

	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("opn_model.py")) + " lfo_pm";
	vexo_test::command_result const r = vexo_test::run(command);
	ASSERT_TRUE(r.ok()) << command;
	std::istringstream in(r.output);
	int mismatches = 0, count = 0;
	for (s32 v; in >> v; count++)
		if (count < LFO_PM_TAB_LEN && lfo_pm_table[count] != v && mismatches++ < 5)
			ADD_FAILURE() << "lfo_pm_table[" << count << "] = " << lfo_pm_table[count] << ", model " << v;
	EXPECT_EQ(count, LFO_PM_TAB_LEN);
}

TEST(OpnPitch, MiddleCAndATableOfNotesFollowTheFrequencyRule)
{
	fm_rig rig;
	EXPECT_EQ(RATE, 111111);
	EXPECT_NEAR(rig.opn.ST.freqbase, 0.5000005, 1e-7);

	rig.tone(0, 618, 4, 1);
	std::vector<s32> const c4_render = rig.render(RATE / 2, 0);
	double const c4 = frequency_of(c4_render, RATE);
	EXPECT_NEAR(c4, 261.9, 0.3);
	EXPECT_NEAR(opn_test::sox_stat_near(c4_render, RATE, 261.9).rough_frequency, 261.9, 261.9 * 0.01);
	// operator 4 at TL 0 and the top of its attack: a sine of 8168
	double const full_rms = 8168.0 / std::sqrt(2.0) / 32768.0;
	EXPECT_NEAR(sound_test::sox_stat(c4_render, RATE).rms_amplitude, full_rms, 0.002);

	struct note { int fnum, block, mul, channel; };
	static const note notes[] = {
		{ 618, 4, 0, 1 }, { 1000, 3, 1, 2 }, { 400, 6, 2, 3 }, { 1500, 5, 3, 4 }, { 700, 7, 1, 5 }, { 2000, 2, 5, 0 },
	};
	for (note const &n : notes)
	{
		fm_rig r;
		r.tone(n.channel, n.fnum, n.block, n.mul);
		double const expected = n.fnum * double(CLOCK) * std::ldexp(1.0, n.block - 1) / (144.0 * 1048576.0)
				* (n.mul ? n.mul : 0.5);
		std::vector<s32> const render = r.render(RATE / 2, n.channel);
		double const measured = frequency_of(render, RATE);
		EXPECT_NEAR(measured, expected, expected * 0.005) << "fnum " << n.fnum << " block " << n.block << " mul " << n.mul;
		sound_test::sox_stats const heard = opn_test::sox_stat_near(render, RATE, expected);
		// sox prints whole hertz
		EXPECT_NEAR(heard.rough_frequency, expected, expected * 0.01 + 1.0) << "fnum " << n.fnum << " block " << n.block;
		EXPECT_NEAR(sound_test::sox_stat(render, RATE).rms_amplitude, full_rms, 0.002) << "fnum " << n.fnum << " block " << n.block;
	}
}

// Under deep LFO phase modulation the note still averages its pitch, and
// follows every change of what its modulated increments come from: MUL, the
// block/F-number, the prescaler, and channel 3's own frequencies in 3-slot mode.
TEST(OpnLfo, ModulatedPitchFollowsMulFrequencyAndPrescaler)
{
	auto hz = [](int fnum, int block, double mul) { return fnum * double(CLOCK) * std::ldexp(1.0, block - 1) / (144.0 * 1048576.0) * mul; };
	for (int c : { 1, 2 })
	{
		SCOPED_TRACE("channel index " + std::to_string(c));
		fm_rig rig;
		rig.tone(c, 618, 4, 1);
		rig.write(0x22, 0x08 | 7);
		rig.write(0xb4 + c, 0xc0 | 7);
		EXPECT_NEAR(frequency_of(rig.render(RATE / 2, c), RATE), hz(618, 4, 1), hz(618, 4, 1) * 0.01);

		// the first sample after MUL 1 becomes 2 steps operator 4 twice as far
		// (DT 0; tried until both samples have one nonzero LFO step)
		auto step = [&rig, c] {
			u32 const before = rig.ch[c].SLOT[3].phase;
			rig.render(1, c);
			return rig.ch[c].SLOT[3].phase - before;
		};
		bool compared = false;
		for (int tries = 0; tries < 100 && !compared; tries++)
		{
			rig.write(0x3c + c, 0x01);
			u32 const step1 = step();
			s32 const pm = rig.opn.lfo_pm;
			rig.write(0x3c + c, 0x02);   // operator 4: MUL 2
			u32 const step2 = step();
			if (pm == 0 || rig.opn.lfo_pm != pm)
				continue;
			EXPECT_EQ(step2, 2 * step1);
			compared = true;
		}
		EXPECT_TRUE(compared);
		EXPECT_NEAR(frequency_of(rig.render(RATE / 2, c), RATE), hz(618, 4, 2), hz(618, 4, 2) * 0.01);

		rig.write(0xa4 + c, (5 << 3) | (900 >> 8));
		rig.write(0xa0 + c, 900 & 0xff);
		EXPECT_NEAR(frequency_of(rig.render(RATE / 2, c), RATE), hz(900, 5, 2), hz(900, 5, 2) * 0.01);

		// half the prescaler at the same output rate, the F-number written
		// again (its base increment is kept from the write): the pitch doubles
		OPNSetPres(&rig.opn, 72, 72, 0);
		rig.write(0xa4 + c, (5 << 3) | (900 >> 8));
		rig.write(0xa0 + c, 900 & 0xff);
		EXPECT_NEAR(frequency_of(rig.render(RATE / 2, c), RATE), 2 * hz(900, 5, 2), 2 * hz(900, 5, 2) * 0.01);
	}

	// channel 3's operator 4 keeps the channel's frequency in 3-slot mode;
	// operator 1 (alone, as the carrier of algorithm 7) takes 0xa9/0xad
	fm_rig rig;
	rig.tone(2, 618, 4, 1);
	rig.write(0x22, 0x08 | 7);
	rig.write(0xb6, 0xc0 | 7);
	rig.write(0xad, (3 << 3) | (700 >> 8));
	rig.write(0xa9, 700 & 0xff);
	rig.write(0x27, 0x40);
	rig.write(0x42, 0x00);   // operator 1 heard
	rig.write(0x4e, 0x7f);   // operator 4 silent
	rig.write(0x28, 0x10 | 2);   // key operator 1 (operator 4 keyed off)
	rig.write(0x32, 0x01);   // marks channel 3 for its 3-slot refresh
	EXPECT_NEAR(frequency_of(rig.render(RATE / 2, 2), RATE), hz(700, 3, 1), hz(700, 3, 1) * 0.01);
	rig.write(0x27, 0x00);
	rig.write(0x32, 0x01);
	EXPECT_NEAR(frequency_of(rig.render(RATE / 2, 2), RATE), hz(618, 4, 1), hz(618, 4, 1) * 0.01);
}

TEST(OpnEnvelope, AttackRatesReleaseAndSsgHold)
{
	fm_rig rig;
	FM_SLOT &op4 = rig.ch[0].SLOT[3];

	// AR 0 never leaves full attenuation
	rig.tone(0, 618, 4, 1);
	rig.write(0x5c, 0x00);
	rig.write(0x28, 0x00);
	rig.write(0x28, 0x80);
	for (s32 v : rig.render(2000, 0))
		ASSERT_EQ(v, 0);
	EXPECT_EQ(op4.volume, 1023);

	// AR 31 is at 0 after the first envelope tick
	rig.write(0x28, 0x00);
	rig.write(0x5c, 0x1f);
	rig.write(0x28, 0x80);
	u32 const ticks = rig.opn.eg_count;
	while (rig.opn.eg_count == ticks)
	{
		EXPECT_EQ(op4.state, EG_ATT);
		rig.render(1, 0);
	}
	EXPECT_EQ(op4.volume, 0);
	EXPECT_EQ(op4.state, EG_DEC);

	// RR 0 still releases, slowly
	rig.write(0x8c, 0x00);
	rig.write(0x28, 0x00);
	EXPECT_EQ(op4.state, EG_REL);
	rig.render(RATE, 0);
	EXPECT_EQ(op4.state, EG_REL);
	EXPECT_GT(op4.volume, 0);
	EXPECT_LT(op4.volume, 1023);

	// SSG-EG hold-alternate: decays to 832, inverts once to loud, and holds there
	fm_rig s;
	FM_SLOT &op = s.ch[0].SLOT[3];
	s.tone(0, 618, 4, 1);
	s.write(0x28, 0x00);
	s.write(0x6c, 0x1f);
	s.write(0x7c, 0x1f);
	s.write(0x9c, 0x0b);
	s.write(0x28, 0x80);
	int inversions = 0;
	u8 previous = op.ssg_invert & 2;
	for (int i = 0; i < 4000; i++)
	{
		s.render(1, 0);
		inversions += (op.ssg_invert & 2) != previous;
		previous = op.ssg_invert & 2;
	}
	EXPECT_EQ(inversions, 1);
	EXPECT_EQ(op.env_out, 0u);
	EXPECT_EQ(op.ssg_invert, 3);
}

TEST(OpnEnvelope, NegativeDetunedIncrementWrapsByFnMax)
{
	fm_rig rig;
	FM_SLOT &op = rig.ch[0].SLOT[0];
	rig.write(0x30, 0x61);   // DT 6: minus the DT 2 step, MUL 1
	s32 const dt = rig.opn.ST.dt_steps[6][0];
	ASSERT_LT(dt, 0);
	slot_refresh(&rig.opn, &op, 0, 0);
	EXPECT_EQ(u32(op.phase_step), rig.opn.fn_max + u32(dt));
	slot_refresh(&rig.opn, &op, 1000, 0);
	EXPECT_EQ(op.phase_step, 1000 + dt);
}

TEST(OpnRegisters, TheFrequencyLatchIsShared)
{
	fm_rig rig;
	rig.write(0xa4, 0x22);   // channel 1's high byte ...
	EXPECT_EQ(rig.ch[0].blk_fnum, 0u);
	rig.write(0xa1, 0x6a);   // ... lands on channel 2
	EXPECT_EQ(rig.ch[1].blk_fnum, (4u << 11) | 0x26a);
	EXPECT_EQ(rig.ch[1].kcode, (4 << 2) | opn_fktable[0x26a >> 7]);
	EXPECT_EQ(rig.ch[1].SLOT[0].phase_step, -1);
	EXPECT_EQ(rig.ch[0].blk_fnum, 0u);
	rig.write(0xa0, 0x10);   // the latch is kept
	EXPECT_EQ(rig.ch[0].blk_fnum, (4u << 11) | 0x210);
	// bank 1 reaches channels 4-6; its 0xA8 range is ignored
	rig.write(0x1a2, 0x33);
	EXPECT_EQ(rig.ch[5].blk_fnum, (4u << 11) | 0x233);
	rig.write(0x1a8, 0x44);
	EXPECT_EQ(rig.opn.SL3.blk_fnum[0], 0u);
}

TEST(OpnTimers, PeriodsLoadBitsAndCsmWithoutFlags)
{
	fm_rig rig;
	rig.write(0x24, 0x80);
	rig.write(0x25, 0x02);
	rig.write(0x26, 0xc0);
	rig.write(0x27, 0x0f);
	ASSERT_EQ(rig.timers.size(), 2u);
	EXPECT_EQ(rig.timers[0].timer, 1);
	EXPECT_EQ(rig.timers[0].cycles, 16 * (256 - 0xc0) * 144);
	EXPECT_EQ(rig.timers[1].timer, 0);
	EXPECT_EQ(rig.timers[1].cycles, (1024 - 0x202) * 144);
	EXPECT_EQ(rig.timers[1].clock, CLOCK);

	// load bits again while running: no restart; a new TA applies at the next period
	rig.write(0x25, 0x03);
	rig.write(0x27, 0x0f);
	EXPECT_EQ(rig.timers.size(), 2u);
	EXPECT_EQ(timer_over(&rig.opn, 0), 1);
	EXPECT_EQ(rig.timers.back().cycles, (1024 - 0x203) * 144);
	EXPECT_EQ(rig.irqs, std::vector<int>({ 1 }));

	// a second flag while IRQ is up gives no edge; clearing both drops it once
	timer_over(&rig.opn, 1);
	EXPECT_EQ(rig.opn.ST.status, 3);
	EXPECT_EQ(rig.irqs.size(), 1u);
	rig.write(0x27, 0x33);
	EXPECT_EQ(rig.opn.ST.status, 0);
	EXPECT_EQ(rig.irqs, std::vector<int>({ 1, 0 }));
	EXPECT_EQ(rig.opn.ST.mode, 0x33u);

	// stopping sends cycles 0
	rig.write(0x27, 0x00);
	EXPECT_EQ(rig.timers[rig.timers.size() - 2].cycles, 0);
	EXPECT_EQ(rig.timers.back().cycles, 0);

	// CSM with the A flag disabled: re-arms, keys channel 3 into release, no status
	rig.ch[2].SLOT[1].key_on = 1;
	rig.ch[2].SLOT[0].phase = 1234;
	rig.ch[2].SLOT[1].phase = 1234;
	rig.write(0x27, 0x81);
	std::size_t const armed = rig.timers.size();
	EXPECT_EQ(timer_over(&rig.opn, 0), 0);
	EXPECT_EQ(rig.timers.size(), armed + 1);
	EXPECT_EQ(rig.opn.ST.status, 0);
	EXPECT_EQ(rig.ch[2].SLOT[0].state, EG_REL);
	EXPECT_EQ(rig.ch[2].SLOT[0].phase, 0u);
	EXPECT_EQ(rig.ch[2].SLOT[0].key_on, 0u);
	EXPECT_EQ(rig.ch[2].SLOT[1].phase, 1234u);
}

TEST(OpnTimers, MaskChangesMoveTheIrqAtOnce)
{
	fm_rig rig;
	irqmask_apply(&rig.opn.ST, 0);
	status_raise(&rig.opn.ST, 2);
	EXPECT_TRUE(rig.irqs.empty());
	irqmask_apply(&rig.opn.ST, 2);
	irqmask_apply(&rig.opn.ST, 3);
	irqmask_apply(&rig.opn.ST, 1);
	EXPECT_EQ(rig.irqs, std::vector<int>({ 1, 0 }));
}

TEST(OpnPrescaler, SelectionsOfEachChip)
{
	struct row { int pre_divider; int addr; int timer; int ssg_clock; };
	static const row rows[] = {
		{ 1, 0, 72, CLOCK / 2 }, { 1, 0x2f, 24, CLOCK * 2 }, { 1, 0x2e, 24, CLOCK * 2 }, { 1, 0x2d, 72, CLOCK / 2 },
		{ 2, 0, 144, CLOCK / 4 }, { 2, 0x2f, 48, CLOCK }, { 2, 0x2d, 144, CLOCK / 4 },
	};
	fm_rig rig(TYPE_YM2608);
	for (row const &r : rows)
	{
		if (r.addr == 0 || r.addr == 0x2f)
			OPNPrescaler_w(&rig.opn, 0, r.pre_divider);
		if (r.addr == 0x2e || r.addr == 0x2d)
			OPNPrescaler_w(&rig.opn, 0x2f, r.pre_divider);
		OPNPrescaler_w(&rig.opn, r.addr, r.pre_divider);
		EXPECT_EQ(rig.opn.ST.timer_prescaler, r.timer) << "address " << r.addr << " divider " << r.pre_divider;
		EXPECT_EQ(rig.ssg_clocks.back(), r.ssg_clock) << "address " << r.addr << " divider " << r.pre_divider;
	}
}

TEST(OpnKeys, KeyOnTwiceAndResetKeepKeyOn)
{
	fm_rig rig(TYPE_YM2203);
	FM_SLOT &op = rig.ch[2].SLOT[3];
	rig.write(0x28, 0x86);   // bit 2 without six channels still addresses channel 3
	EXPECT_EQ(op.state, EG_ATT);
	op.phase = 77;
	rig.write(0x28, 0x82);
	EXPECT_EQ(op.phase, 77u);
	channels_reset(&rig.opn.ST, rig.ch, 3);
	rig.write(0x28, 0x82);
	EXPECT_EQ(op.state, EG_OFF);
	rig.write(0x28, 0x02);
	rig.write(0x28, 0x82);
	EXPECT_EQ(op.state, EG_ATT);
	rig.write(0x28, 0x83);   // channel bits 3: nothing
	EXPECT_EQ(rig.ch[2].SLOT[3].key_on, 1u);
}

} // namespace
