// The OPN FM engine: tables, phase and envelope arithmetic, the eight
// connections, and the register interface with its timers and status.
#include "opn.h"

#include "device/device.h"
#include "machine/machine.h"

#include <cmath>
#include <string>

namespace opn {

// Synthesises FM channels of four operators each and runs the registers, timers and interrupt line
// around them. Register writes store derived values in the operators and mark a channel's
// frequencies stale; a refresh call must then work out the increments before the channel is
// calculated. Samples are made singly with lfo_advance, chan_calc and eg_clock, or in blocks,
// where block_prepare records the LFO and envelope ticks once and chan_calc_block replays them for
// each channel. init_tables and OPNSetPres have to come first, since the calculations read the
// tables they fill.
s32 tl_tab[TL_TAB_LEN];
u32 sin_tab[SIN_LEN];
s32 lfo_pm_table[LFO_PM_TAB_LEN];

// Each row has eight steps: eg_rate_select gives the row, and three bits of the envelope count
// give the step. Rows 0 to 3 serve the slow rates, 4 to 15 the faster ones and 16 the top. Row 17
// is chosen only by attack_pair, and row 18 leaves the level where it is.
const u8 eg_inc[19 * 8] =
{
	0,1, 0,1, 0,1, 0,1,
	0,1, 0,1, 1,1, 0,1,
	0,1, 1,1, 0,1, 1,1,
	0,1, 1,1, 1,1, 1,1,
	1,1, 1,1, 1,1, 1,1,
	1,1, 1,2, 1,1, 1,2,
	1,2, 1,2, 1,2, 1,2,
	1,2, 2,2, 1,2, 2,2,
	2,2, 2,2, 2,2, 2,2,
	2,2, 2,4, 2,2, 2,4,
	2,4, 2,4, 2,4, 2,4,
	2,4, 4,4, 2,4, 4,4,
	4,4, 4,4, 4,4, 4,4,
	4,4, 4,8, 4,4, 4,8,
	4,8, 4,8, 4,8, 4,8,
	4,8, 8,8, 4,8, 8,8,
	8,8, 8,8, 8,8, 8,8,
	16,16, 16,16, 16,16, 16,16,
	0,0, 0,0, 0,0, 0,0,
};

namespace {

// envelope generator clock units per envelope tick
constexpr u32 EG_TIMER_OVERFLOW = 3 * 65536;

// row x 8 by rate index; indices below 32 come only from a rate of 0
constexpr u8 rate_row(int index)
{
	if (index < 32)
		return 18;
	// Up to r = 47 the low two bits choose among rows 0 to 3 and rate_shift sets the pace. From 48
	// to 59 each value has its own row: index 87 has r = 55 and takes row 11.
	int const r = index - 32;
	if (r < 48)
		return u8(r & 3);
	if (r < 60)
		return u8(4 + (r - 48));
	return 16;
}

// The number of low bits of the envelope count that must be zero before a rate acts. Index 32
// gives 11, one step in 2048 ticks; index 79 gives 0, a step on every tick.
constexpr u8 rate_shift(int index)
{
	if (index < 32)
		return 0;
	int const r = index - 32;
	return (r < 48) ? u8(11 - (r >> 2)) : 0;
}

constexpr std::array<u8, 128> rate_table(u8 (*f)(int), int mul)
{
	std::array<u8, 128> t{};
	for (int i = 0; i < 128; i++)
		t[i] = u8(f(i) * mul);
	return t;
}

} // anonymous namespace

// 128 entries are enough: the largest rate base is 94 and key scaling adds at most 31, which makes
// 125.
const std::array<u8, 128> eg_rate_select = rate_table(rate_row, 8);
const std::array<u8, 128> eg_rate_shift = rate_table(rate_shift, 1);

// Detune amounts by detune setting (0 to 3) x 32 + key code. Settings 4 to 7 are the same amounts
// negated, which OPNSetPres fills in.
const u8 dt_tab[4 * 32] =
{
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8,
	1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16,
	2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22,
};

// Turns the top four bits of the F-number into the low two bits of the key code; the block
// supplies the upper three.
const u8 opn_fktable[16] = { 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3 };

// Sustain levels go up by 32 per step, except that the last one jumps from 448 to 992.
const u32 sl_table[16] = { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 992 };

// FM samples per LFO position. A cycle has 128 positions, so the first setting takes 108 * 128 =
// 13824 samples.
const u32 lfo_samples_per_step[8] = { 108, 77, 71, 67, 62, 44, 8, 5 };

// Right shifts for lfo_am, which peaks at 126: the four depths peak at 0, 15, 63 and 126.
const u8 lfo_ams_depth_shift[4] = { 8, 3, 1, 0 };

// by F-number bit (4 to 10) x 8 + PMS depth, eight LFO steps
const u8 lfo_pm_output[7 * 8][8] =
{
	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0},
	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,1,1,1,1},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0},
	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,1,1,1,1}, {0,0,1,1,2,2,2,3},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0},
	{0,0,0,0,0,0,0,1}, {0,0,0,0,1,1,1,1}, {0,0,1,1,2,2,2,3}, {0,0,2,3,4,4,5,6},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,0,0}, {0,0,0,0,0,0,1,1}, {0,0,0,0,1,1,1,1},
	{0,0,0,1,1,1,1,2}, {0,0,1,1,2,2,2,3}, {0,0,2,3,4,4,5,6}, {0,0,4,6,8,8,10,12},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,1,1,1,1}, {0,0,0,1,1,1,2,2}, {0,0,1,1,2,2,3,3},
	{0,0,1,2,2,2,3,4}, {0,0,2,3,4,4,5,6}, {0,0,4,6,8,8,10,12}, {0,0,8,12,16,16,20,24},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,2,2,2,2}, {0,0,0,2,2,2,4,4}, {0,0,2,2,4,4,6,6},
	{0,0,2,4,4,4,6,8}, {0,0,4,6,8,8,10,12}, {0,0,8,12,16,16,20,24}, {0,0,16,24,32,32,40,48},

	{0,0,0,0,0,0,0,0}, {0,0,0,0,4,4,4,4}, {0,0,0,4,4,4,8,8}, {0,0,4,4,8,8,12,12},
	{0,0,4,8,8,8,12,16}, {0,0,8,12,16,16,20,24}, {0,0,16,24,32,32,40,48}, {0,0,32,48,64,64,80,96},
};

// Both tables are indexed by the two bits of prescaler_sel: clock divisors for the FM part and for
// the SSG part.
const int opn_pres[4] = { 24, 24, 72, 36 };
const int ssg_pres[4] = { 1, 1, 4, 2 };

int init_tables()
{
	for (int x = 0; x < TL_RES_LEN; x++)
	{
		// One octave of falling amplitude, then twelve more, each half the one before. Even
		// entries are positive and odd ones negative, so the lowest index bit is the sign. The
		// last x of the first octave goes 32768, 2048, 1024 and is stored as 4096.
		double const m = std::floor(65536.0 / std::pow(2.0, (x + 1) / double(TL_RES_LEN)));
		int n = int(m) >> 4;
		n = (n >> 1) + (n & 1);
		n <<= 2;
		for (int i = 0; i < 13; i++)
		{
			tl_tab[2 * x + i * 2 * TL_RES_LEN] = n >> i;
			tl_tab[2 * x + 1 + i * 2 * TL_RES_LEN] = -(n >> i);
		}
	}

	for (int i = 0; i < SIN_LEN; i++)
	{
		// Sampling at odd half steps keeps the sine away from 0, where the logarithm would be
		// infinite. Entries are attenuations of 512 per halving of the amplitude, with the sign in
		// bit 0 to match tl_tab.
		double const m = std::sin((2 * i + 1) * M_PI / SIN_LEN);
		double const o = 8.0 * std::log2(1.0 / std::fabs(m)) * 32.0;
		int n = int(2.0 * o);
		n = (n >> 1) + (n & 1);
		sin_tab[i] = u32(n * 2 + (m >= 0.0 ? 0 : 1));
	}

	for (int depth = 0; depth < 8; depth++)
	{
		// group is bits 4 to 10 of the F-number, and the offset is the sum of the rows of its set
		// bits. Eight steps become 32 by running up, back down, and then the same again negated.
		// The largest sum, 190, still fits the u8.
		for (int group = 0; group < 128; group++)
		{
			for (int step = 0; step < 8; step++)
			{
				u8 value = 0;
				for (int bit = 0; bit < 7; bit++)
					if (group & (1 << bit))
						value += lfo_pm_output[bit * 8 + depth][step];
				int const base = group * 256 + depth * 32;
				lfo_pm_table[base + step] = value;
				lfo_pm_table[base + 8 + (step ^ 7)] = value;
				lfo_pm_table[base + 16 + step] = -value;
				lfo_pm_table[base + 24 + (step ^ 7)] = -value;
			}
		}
	}
	return 1;
}

// Rescales everything that depends on the ratio of chip clock to output rate. freqbase is the
// number of FM samples per output sample, or 0 without a rate. At 1.0, eg_timer_add is 65536
// against an overflow of 196608, so the envelope ticks on every third sample.
void OPNSetPres(FM_OPN *OPN, int pres, int timer_prescaler, int ssg_pres)
{
	FM_ST &ST = OPN->ST;
	ST.freqbase = ST.rate ? double(ST.clock) / ST.rate / pres : 0.0;
	OPN->eg_timer_add = u32(65536.0 * ST.freqbase);
	OPN->eg_timer_overflow = EG_TIMER_OVERFLOW;
	ST.timer_prescaler = timer_prescaler;
	// An ssg_pres of 0 leaves the SSG clock alone.
	if (ssg_pres != 0 && ST.ssg && ST.ssg->set_clock)
		ST.ssg->set_clock(ST.device, ST.clock * 2 / ssg_pres);

	for (int d = 0; d < 4; d++)
	{
		for (int k = 0; k < 32; k++)
		{
			// The factors come to 64 * freqbase, so a table entry of 22 becomes 1408 at a freqbase
			// of 1.0.
			double const step = dt_tab[d * 32 + k] * 1024.0 * ST.freqbase * 65536.0 / double(1 << 20);
			ST.dt_steps[d][k] = s32(step);
			ST.dt_steps[d + 4][k] = -ST.dt_steps[d][k];
		}
	}
	// The index is twice the F-number, which leaves a half step for the LFO's offsets. At a
	// freqbase of 1.0 each entry adds 2048.
	for (int i = 0; i < 4096; i++)
		OPN->fn_table[i] = u32(double(i) * 32.0 * ST.freqbase * 64.0);
	OPN->fn_max = u32(ST.freqbase * 131072.0 * 64.0);
	for (int i = 0; i < 8; i++)
		OPN->lfo_steps[i] = u32((1.0 / lfo_samples_per_step[i]) * double(1 << 24) * ST.freqbase);
	// Makes channel_increments discard increments worked out on the old scale.
	OPN->pm_generation++;
}

// Points each operator's output at the input it modulates or at the channel's output, and the
// delayed value at the input it reaches one sample later. In algorithm 5 operator 1 drives all
// three others, so it has no single target and its pointer is null.
void setup_connection(FM_OPN *OPN, FM_CH *CH, int ch)
{
	s32 *const carrier = &OPN->out_fm[ch];
	s32 **om1 = &CH->out_op1;
	s32 **om2 = &CH->out_op3;
	s32 **oc1 = &CH->out_op2;
	s32 **memc = &CH->delay_target;

	switch (CH->algorithm)
	{
	case 0: *om1 = &OPN->in_c1; *om2 = &OPN->in_c2; *oc1 = &OPN->delay_mem; *memc = &OPN->in_m2; break;
	case 1: *om1 = &OPN->delay_mem; *om2 = &OPN->in_c2; *oc1 = &OPN->delay_mem; *memc = &OPN->in_m2; break;
	case 2: *om1 = &OPN->in_c2; *om2 = &OPN->in_c2; *oc1 = &OPN->delay_mem; *memc = &OPN->in_m2; break;
	case 3: *om1 = &OPN->in_c1; *om2 = &OPN->in_c2; *oc1 = &OPN->delay_mem; *memc = &OPN->in_c2; break;
	case 4: *om1 = &OPN->in_c1; *om2 = &OPN->in_c2; *oc1 = carrier; *memc = &OPN->delay_mem; break;
	case 5: *om1 = nullptr; *om2 = carrier; *oc1 = carrier; *memc = &OPN->in_m2; break;
	case 6: *om1 = &OPN->in_c1; *om2 = carrier; *oc1 = carrier; *memc = &OPN->delay_mem; break;
	default: *om1 = carrier; *om2 = carrier; *oc1 = carrier; *memc = &OPN->delay_mem; break;
	}
	CH->out_op4 = carrier;
}

namespace {

inline void rate_pair(u8 &shift, u8 &select, u32 index)
{
	shift = eg_rate_shift[index];
	select = eg_rate_select[index];
}

inline void attack_pair(FM_SLOT *SLOT)
{
	// From index 94 on, the attack is over in one step: with an increment of 16 the volume gains
	// ~volume, which lands on -1 and is cut to 0.
	u32 const index = SLOT->ar + SLOT->ks_rate;
	if (index < 32 + 62)
		rate_pair(SLOT->shift_ar, SLOT->select_ar, index);
	else
	{
		SLOT->shift_ar = 0;
		SLOT->select_ar = 17 * 8;
	}
}

// a negative detuned increment wraps rather than running the phase backwards
inline u32 detuned_inc(FM_OPN const *OPN, u32 fc, s32 dt)
{
	s32 inc = s32(fc + u32(dt));
	if (inc < 0)
		inc += s32(OPN->fn_max);
	return u32(inc);
}

inline u32 fc_of(FM_OPN const *OPN, u32 fnum, u32 blk)
{
	// The table holds block 7; each lower block halves the increment.
	return OPN->fn_table[fnum * 2] >> (7 - blk);
}

inline s32 op_calc(u32 phase, u32 env, s32 pm)
{
	// The sine position is the upper 16 bits of the phase. Its fraction is cleared before the
	// modulation is added, so that it cannot carry into the position.
	u32 const index = (u32(s32((phase & ~u32(0xffff)) + u32(pm)) >> 16)) & (SIN_LEN - 1);
	u32 const p = (env << 3) + sin_tab[index];
	// Envelope and sine are both logarithmic, so adding them multiplies the amplitudes. A sum past
	// the end of tl_tab is too quiet to sound.
	return (p >= u32(TL_TAB_LEN)) ? 0 : tl_tab[p];
}

// one operator's increment under LFO phase modulation at block/F-number block_fnum
inline u32 lfo_increment(FM_OPN const *OPN, FM_SLOT const &SLOT, s32 pms, u32 block_fnum, s32 lfo_pm)
{
	// The parts match init_tables: 256 entries per F-number group, 32 per depth (pms is already
	// multiplied) and one per LFO step.
	u32 const fnum_lfo = ((block_fnum & 0x7f0) >> 4) * 32 * 8;
	s32 const offset = lfo_pm_table[fnum_lfo + u32(pms) + u32(lfo_pm)];
	if (offset == 0)
		return u32(SLOT.phase_step);
	// The offset is in half F-number steps. It may carry into the block, so block and key code are
	// taken again from the sum.
	u32 const b2 = block_fnum * 2 + u32(offset);
	u32 const blk = (b2 >> 12) & 7;
	u32 const fn = b2 & 0xfff;
	u32 const kc = (blk << 2) | opn_fktable[fn >> 8];
	u32 const inc = detuned_inc(OPN, OPN->fn_table[fn] >> (7 - blk), SLOT.dt[kc]);
	return (inc * SLOT.mul) >> 1;
}

void set_channel_freq(FM_OPN *OPN, u32 latch, int low, u32 &fc, u8 &kcode, u32 &blk_fnum)
{
	// With a latch of 0x22 and a low byte of 0x69 the F-number is 0x269, the block 4, the key code
	// 16 and blk_fnum 0x2269. At a freqbase of 1.0, fc is 1234 * 2048 >> 3 = 315904.
	u32 const fnum = ((latch & 7) << 8) + u32(low);
	u32 const blk = latch >> 3;
	kcode = u8((blk << 2) | opn_fktable[fnum >> 7]);
	fc = fc_of(OPN, fnum, blk);
	blk_fnum = (blk << 11) | fnum;
}

// the attenuation the operator is heard at: its envelope (inverted by SSG-EG) plus TL
inline u32 env_out_of(FM_SLOT const &SLOT)
{
	u32 out = u32(SLOT.volume);
	// Bit 1 of ssg_invert is the inversion itself; bit 0 only records that a held envelope has
	// made its last flip. Released and silent operators are not inverted.
	if ((SLOT.ssg_eg & 0x08) && (SLOT.ssg_invert & 2) && SLOT.state > EG_REL)
		out ^= MAX_ATT_INDEX;
	return out + SLOT.tl;
}

// Restarts the phase of the operators that are not keyed and puts them straight into release from
// their present level. Keyed operators carry on untouched.
void csm_key_control(FM_CH *CH)
{
	for (FM_SLOT &SLOT : CH->SLOT)
	{
		if (SLOT.key_on)
			continue;
		SLOT.phase = 0;
		SLOT.ssg_invert = (SLOT.ssg_eg & 4) >> 1;
		SLOT.state = EG_REL;
	}
}

} // anonymous namespace

// Recomputes env_out from volume, TL and inversion without a tick. It is needed when those are
// restored from a state, since env_out itself is not saved.
void refresh_env_out(FM_CH *CH, int count)
{
	for (int c = 0; c < count; c++)
		for (FM_SLOT &SLOT : CH[c].SLOT)
			SLOT.env_out = env_out_of(SLOT);
}

// Works out one operator's phase increment from frequency fc and key code kc, and its envelope
// rates if the key scaling changed. mul is stored doubled so that the multiple of one half is a
// whole number; the shift takes the doubling out again.
void slot_refresh(FM_OPN *OPN, FM_SLOT *SLOT, u32 fc, u32 kc)
{
	OPN->pm_generation++;
	u32 const inc = detuned_inc(OPN, fc, SLOT->dt[kc]);
	SLOT->phase_step = s32((inc * SLOT->mul) >> 1);

	u8 const ksr = u8(kc >> SLOT->ks_shift);
	// The register writes set the rate pairs themselves with the current ks_rate, so only a change
	// of ks_rate calls for doing them again.
	if (SLOT->ks_rate == ksr)
		return;
	SLOT->ks_rate = ksr;
	attack_pair(SLOT);
	rate_pair(SLOT->shift_d1r, SLOT->select_d1r, SLOT->d1r + ksr);
	rate_pair(SLOT->shift_d2r, SLOT->select_d2r, SLOT->d2r + ksr);
	rate_pair(SLOT->shift_rr, SLOT->select_rr, SLOT->rr + ksr);
}

void refresh_fc_eg_chan(FM_OPN *OPN, FM_CH *CH)
{
	// A phase_step of -1 in SLOT[0] marks the whole channel as stale. Refreshing SLOT[0]
	// overwrites the mark.
	if (CH->SLOT[0].phase_step != -1)
		return;
	for (FM_SLOT &SLOT : CH->SLOT)
		slot_refresh(OPN, &SLOT, CH->fc, CH->kcode);
}

// As refresh_fc_eg_chan, but with a frequency for each operator. SLOT is in register order,
// operators 1, 3, 2 and 4, so operators 1 and 2 take SL3 entries 1 and 2, operator 3 takes entry
// 0, and operator 4 keeps the channel's own frequency.
void refresh_fc_eg_chan_3slot(FM_OPN *OPN, FM_CH *CH)
{
	if (CH->SLOT[0].phase_step != -1)
		return;
	FM_3SLOT const &SL3 = OPN->SL3;
	slot_refresh(OPN, &CH->SLOT[0], SL3.fc[1], SL3.kcode[1]);
	slot_refresh(OPN, &CH->SLOT[2], SL3.fc[2], SL3.kcode[2]);
	slot_refresh(OPN, &CH->SLOT[1], SL3.fc[0], SL3.kcode[0]);
	slot_refresh(OPN, &CH->SLOT[3], CH->fc, CH->kcode);
}

namespace {

// the four operators of a channel at envelope count `count`
void advance_eg_slots(u32 count, FM_SLOT *SLOT)
{
	for (int i = 0; i < 4; i++, SLOT++)
	{
		u8 swap = 0;
		// A rate acts when the low shift bits of the count are zero, and the next three bits
		// choose the step in its row. With shift 2 it acts on counts 0, 4 and 8, using steps 0, 1
		// and 2.
		auto due = [count](u8 shift) { return (count & ((1u << shift) - 1)) == 0; };
		auto inc = [count](u8 shift, u8 select) { return s32(eg_inc[select + ((count >> shift) & 7)]); };
		bool const ssg = SLOT->ssg_eg & 0x08;

		switch (SLOT->state)
		{
		case EG_ATT:
			if (due(SLOT->shift_ar))
			{
				// The attack slows as it nears full level, since each step is a share of what is
				// left. From 512 with an increment of 1, (-513 * 1) >> 4 is -33 and the volume
				// becomes 479.
				SLOT->volume += (~SLOT->volume * inc(SLOT->shift_ar, SLOT->select_ar)) >> 4;
				if (SLOT->volume <= 0)
				{
					SLOT->volume = 0;
					SLOT->state = EG_DEC;
				}
			}
			break;

		case EG_DEC:
			if (due(SLOT->shift_d1r))
			{
				s32 const step = inc(SLOT->shift_d1r, SLOT->select_d1r);
				// With SSG-EG on, decay and sustain run at four times the rate; release does not.
				SLOT->volume += ssg ? 4 * step : step;
				if (SLOT->volume >= s32(SLOT->sl))
					SLOT->state = EG_SUS;
			}
			break;

		case EG_SUS:
			if (!due(SLOT->shift_d2r))
				break;
			if (!ssg)
			{
				SLOT->volume += inc(SLOT->shift_d2r, SLOT->select_d2r);
				if (SLOT->volume > MAX_ATT_INDEX - 1)
					SLOT->volume = MAX_ATT_INDEX;
				break;
			}
			SLOT->volume += 4 * inc(SLOT->shift_d2r, SLOT->select_d2r);
			if (SLOT->volume >= s32(ENV_QUIET))
			{
				SLOT->volume = MAX_ATT_INDEX;
				// The hold bit keeps the level at the bottom. The alternate bit may flip it once,
				// and bit 0 of ssg_invert then blocks a second flip on later ticks.
				if (SLOT->ssg_eg & 0x01)
				{
					if (!(SLOT->ssg_invert & 1))
						swap = (SLOT->ssg_eg & 2) | 1;
				}
				else
				{
					// Without hold the envelope repeats: the phase restarts, the attack begins at
					// half scale, and the alternate bit flips the inversion on every pass.
					SLOT->phase = 0;
					SLOT->volume = 511;
					SLOT->state = EG_ATT;
					swap = SLOT->ssg_eg & 2;
				}
			}
			break;

		case EG_REL:
			if (due(SLOT->shift_rr))
			{
				SLOT->volume += inc(SLOT->shift_rr, SLOT->select_rr);
				if (SLOT->volume > MAX_ATT_INDEX - 1)
				{
					SLOT->volume = MAX_ATT_INDEX;
					SLOT->state = EG_OFF;
				}
			}
			break;

		default:
			break;
		}

		// The output is taken before the flip is applied, so a new inversion is heard from the
		// next tick on.
		SLOT->env_out = env_out_of(*SLOT);
		SLOT->ssg_invert ^= swap;
	}
}

} // anonymous namespace

void advance_eg_channel(FM_OPN *OPN, FM_SLOT *SLOT)
{
	advance_eg_slots(OPN->eg_count, SLOT);
}

void lfo_advance(FM_OPN *OPN)
{
	// The count is kept while the LFO is off, so it goes on from the same position later.
	if (OPN->lfo_step == 0)
	{
		OPN->lfo_am = 0;
		OPN->lfo_pm = 0;
		return;
	}
	OPN->lfo_count += OPN->lfo_step;
	u32 const pos = (OPN->lfo_count >> 24) & 127;
	// AM is a triangle that climbs to 126 at position 63, stays there at 64 and is back at 0 at
	// 127. PM has 32 steps of four positions each.
	OPN->lfo_am = (pos < 64) ? pos * 2 : 126 - (pos & 63) * 2;
	OPN->lfo_pm = s32(pos >> 2);
}

// Advances the LFO and the envelope clock for a whole block and records them per sample, so that
// each channel can be run over the block by itself and still see the same sequence. The operators'
// envelopes do not move here. length must not exceed the arrays of fm_block.
void block_prepare(FM_OPN *OPN, fm_block &block, int length)
{
	block.length = length;
	// This is the count before the first tick; OPN->eg_count ends up past the block.
	block.eg_count = OPN->eg_count;
	for (int i = 0; i < length; i++)
	{
		lfo_advance(OPN);
		block.lfo_am[i] = OPN->lfo_am;
		block.lfo_pm[i] = OPN->lfo_pm;
		u32 ticks = 0;
		OPN->eg_timer += OPN->eg_timer_add;
		// A loop, since a freqbase above 3 brings more than one tick in some samples.
		while (OPN->eg_timer >= OPN->eg_timer_overflow)
		{
			OPN->eg_timer -= OPN->eg_timer_overflow;
			OPN->eg_count++;
			ticks++;
		}
		block.eg_ticks[i] = ticks;
	}
}

namespace {

// One operator's sample from the phase it had, or 0 when its envelope with
// AM is at or below the quiet limit; its phase moves on by inc either way.
inline s32 operator_sample(u32 &phase, u32 env, s32 pm, u32 inc)
{
	u32 const from = phase;
	phase = from + inc;
	return (env < ENV_QUIET) ? op_calc(from, env, pm) : 0;
}

// The four increments of a channel whose operators share its block/F-number,
// LFO-modulated when its PMS is not 0, kept until the LFO step, PMS,
// block/F-number or an operator refresh (counted by pm_generation) changes them.
inline void channel_increments(FM_OPN const *OPN, FM_CH *CH, s32 lfo_pm)
{
	u32 const block_fnum = CH->blk_fnum;
	if (CH->pm_generation == OPN->pm_generation && CH->pm_blk_fnum == block_fnum && CH->pm_lfo == lfo_pm
			&& CH->pm_pms == CH->pms)
		return;
	CH->pm_generation = OPN->pm_generation;
	CH->pm_blk_fnum = block_fnum;
	CH->pm_lfo = lfo_pm;
	CH->pm_pms = CH->pms;
	for (int i = 0; i < 4; i++)
		CH->pm_inc[i] = CH->pms ? lfo_increment(OPN, CH->SLOT[i], CH->pms, block_fnum, lfo_pm) : u32(CH->SLOT[i].phase_step);
}

// channel 3's operators on their own frequencies: worked out every sample
inline void own_increments(FM_OPN const *OPN, FM_CH *CH, s32 lfo_pm)
{
	FM_SLOT const *const SLOT = CH->SLOT;
	// pms is never negative, so -1 makes channel_increments work everything out again once the
	// channel returns to a shared frequency.
	CH->pm_pms = -1;
	CH->pm_inc[0] = lfo_increment(OPN, SLOT[0], CH->pms, OPN->SL3.blk_fnum[1], lfo_pm);
	CH->pm_inc[2] = lfo_increment(OPN, SLOT[2], CH->pms, OPN->SL3.blk_fnum[2], lfo_pm);
	CH->pm_inc[1] = lfo_increment(OPN, SLOT[1], CH->pms, OPN->SL3.blk_fnum[0], lfo_pm);
	CH->pm_inc[3] = lfo_increment(OPN, SLOT[3], CH->pms, CH->blk_fnum, lfo_pm);
}

// One channel over length samples, each with its LFO outputs and the envelope
// ticks due before it. The connection is known at compile time and the
// phases, feedback and one-sample delay live in locals; the operators go back
// to memory only around an envelope tick (SSG-EG may reset a phase there).
// m2, c1 and c2 are the inputs of operators 3, 2 and 4; mem is what the delay
// takes in.
template <int Algorithm>
void channel_run(FM_OPN *OPN, FM_CH *CH, int chnum, int length, u32 const *lfo_am, s32 const *lfo_pm,
		u32 const *eg_ticks, u32 eg_count, s32 *out)
{
	FM_SLOT *const SLOT = CH->SLOT;
	// Without LFO modulation no special path is needed: refresh_fc_eg_chan_3slot has already put
	// the separate frequencies into each phase_step.
	bool const own_freqs = CH->pms && (OPN->ST.mode & 0xc0) && chnum == 2;
	bool const modulated = CH->pms != 0;
	u8 const fb_shift = CH->fb_shift;
	u8 const am_shift = CH->am_shift;
	// scalars rather than arrays, so that they stay in registers
	u32 const mask0 = SLOT[0].am_mask, mask1 = SLOT[1].am_mask, mask2 = SLOT[2].am_mask, mask3 = SLOT[3].am_mask;
	u32 phase0 = SLOT[0].phase, phase1 = SLOT[1].phase, phase2 = SLOT[2].phase, phase3 = SLOT[3].phase;
	u32 env0 = SLOT[0].env_out, env1 = SLOT[1].env_out, env2 = SLOT[2].env_out, env3 = SLOT[3].env_out;
	s32 op1_prev = CH->op1_out[0], op1_last = CH->op1_out[1], delay = CH->delay_value;
	u32 count = eg_count;
	// the increments change within a block only with the LFO's PM output
	s32 inc_lfo_pm = lfo_pm[0];
	if (own_freqs)
		own_increments(OPN, CH, inc_lfo_pm);
	else
		channel_increments(OPN, CH, inc_lfo_pm);
	u32 inc0 = CH->pm_inc[0], inc1 = CH->pm_inc[1], inc2 = CH->pm_inc[2], inc3 = CH->pm_inc[3];

	for (int i = 0; i < length; i++)
	{
		if (eg_ticks[i])
		{
			SLOT[0].phase = phase0, SLOT[1].phase = phase1, SLOT[2].phase = phase2, SLOT[3].phase = phase3;
			// The count goes up before the envelopes are advanced, in the same order as in
			// eg_clock.
			for (u32 t = 0; t < eg_ticks[i]; t++)
				advance_eg_slots(++count, SLOT);
			phase0 = SLOT[0].phase, phase1 = SLOT[1].phase, phase2 = SLOT[2].phase, phase3 = SLOT[3].phase;
			env0 = SLOT[0].env_out, env1 = SLOT[1].env_out, env2 = SLOT[2].env_out, env3 = SLOT[3].env_out;
		}
		if (modulated && lfo_pm[i] != inc_lfo_pm)
		{
			inc_lfo_pm = lfo_pm[i];
			if (own_freqs)
				own_increments(OPN, CH, inc_lfo_pm);
			else
				channel_increments(OPN, CH, inc_lfo_pm);
			inc0 = CH->pm_inc[0], inc1 = CH->pm_inc[1], inc2 = CH->pm_inc[2], inc3 = CH->pm_inc[3];
		}
		u32 const am = lfo_am[i] >> am_shift;

		s32 m2 = 0, c1 = 0, c2 = 0, mem = 0, sum = 0;
		// the delayed value reaches operator 3 (0-2, 5), operator 4 (3) or nobody
		if constexpr (Algorithm <= 2 || Algorithm == 5)
			m2 = delay;
		else if constexpr (Algorithm == 3)
			c2 = delay;
		else
			mem = delay;

		// operator 1 reaches its targets one sample after it is computed
		s32 const fb = op1_prev + op1_last;
		// What goes out now was computed one sample ago, and the feedback is the sum of the last
		// two results. op1_prev has to take the old value before op1_last is replaced below.
		s32 const op1 = op1_last;
		op1_prev = op1;
		if constexpr (Algorithm == 0 || Algorithm == 3 || Algorithm == 4 || Algorithm == 6)
			c1 += op1;
		else if constexpr (Algorithm == 1)
			mem += op1;
		else if constexpr (Algorithm == 2)
			c2 += op1;
		else if constexpr (Algorithm == 5)
			mem = c1 = c2 = op1;
		else
			sum += op1;
		op1_last = operator_sample(phase0, env0 + (am & mask0), fb_shift ? (fb << fb_shift) : 0, inc0);

		// SLOT[1] is operator 3. It runs before operator 2, whose output reaches it through the
		// delay in the next sample. The shift by 15 makes a modulator output of 2 move the sine
		// position by one entry.
		s32 const op3 = operator_sample(phase1, env1 + (am & mask1), m2 << 15, inc1);
		if constexpr (Algorithm <= 4)
			c2 += op3;
		else
			sum += op3;
		s32 const op2 = operator_sample(phase2, env2 + (am & mask2), c1 << 15, inc2);
		if constexpr (Algorithm <= 3)
			mem += op2;
		else
			sum += op2;
		sum += operator_sample(phase3, env3 + (am & mask3), c2 << 15, inc3);

		out[i] = sum;
		delay = mem;
	}

	SLOT[0].phase = phase0, SLOT[1].phase = phase1, SLOT[2].phase = phase2, SLOT[3].phase = phase3;
	CH->op1_out[0] = op1_prev;
	CH->op1_out[1] = op1_last;
	CH->delay_value = delay;
}

void channel_dispatch(FM_OPN *OPN, FM_CH *CH, int chnum, int length, u32 const *lfo_am, s32 const *lfo_pm,
		u32 const *eg_ticks, u32 eg_count, s32 *out)
{
	switch (CH->algorithm & 7)
	{
	case 0: channel_run<0>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 1: channel_run<1>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 2: channel_run<2>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 3: channel_run<3>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 4: channel_run<4>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 5: channel_run<5>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	case 6: channel_run<6>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	default: channel_run<7>(OPN, CH, chnum, length, lfo_am, lfo_pm, eg_ticks, eg_count, out); break;
	}
}

} // anonymous namespace

// Makes one sample and adds it to out_fm. It passes no envelope ticks, as eg_clock advances the
// envelopes on this path.
void chan_calc(FM_OPN *OPN, FM_CH *CH, int chnum)
{
	static constexpr u32 no_ticks[1] = { 0 };
	s32 out;
	channel_dispatch(OPN, CH, chnum, 1, &OPN->lfo_am, &OPN->lfo_pm, no_ticks, OPN->eg_count, &out);
	OPN->out_fm[chnum] += out;
}

// Needs a block filled by block_prepare with a length of at least 1. Unlike chan_calc it
// overwrites out.
void chan_calc_block(FM_OPN *OPN, FM_CH *CH, int chnum, fm_block const &block, s32 *out)
{
	channel_dispatch(OPN, CH, chnum, block.length, block.lfo_am, block.lfo_pm, block.eg_ticks, block.eg_count, out);
}

// The single-sample counterpart of the tick loop in block_prepare. Both advance eg_timer, so a
// given sample must go through only one of them.
void eg_clock(FM_OPN *OPN, FM_CH *CH, int count)
{
	OPN->eg_timer += OPN->eg_timer_add;
	while (OPN->eg_timer >= OPN->eg_timer_overflow)
	{
		OPN->eg_timer -= OPN->eg_timer_overflow;
		OPN->eg_count++;
		for (int c = 0; c < count; c++)
			advance_eg_channel(OPN, &CH[c].SLOT[0]);
	}
}

// Keying an operator that is already on does nothing, so repeated writes do not restart the note.
// The volume is not reset: the attack starts from the present level.
void slot_key_on(FM_SLOT *SLOT)
{
	if (SLOT->key_on)
		return;
	SLOT->key_on = 1;
	SLOT->phase = 0;
	SLOT->ssg_invert = (SLOT->ssg_eg & 4) >> 1;
	SLOT->state = EG_ATT;
}

void slot_key_off(FM_SLOT *SLOT)
{
	if (!SLOT->key_on)
		return;
	SLOT->key_on = 0;
	// An operator that is already releasing or silent stays as it is.
	if (SLOT->state > EG_REL)
		SLOT->state = EG_REL;
}

// Sets flags and raises the interrupt line if an unmasked flag is now set. The handler is called
// only when the line changes, and status_drop does the same in the other direction.
void status_raise(FM_ST *ST, int bits)
{
	ST->status |= u8(bits);
	if (!ST->irq && (ST->status & ST->irqmask))
	{
		ST->irq = 1;
		if (ST->irq_handler)
			ST->irq_handler(ST->device, 1);
	}
}

void status_drop(FM_ST *ST, int bits)
{
	ST->status &= u8(~bits);
	if (ST->irq && !(ST->status & ST->irqmask))
	{
		ST->irq = 0;
		if (ST->irq_handler)
			ST->irq_handler(ST->device, 0);
	}
}

void irqmask_apply(FM_ST *ST, int mask)
{
	ST->irqmask = u8(mask);
	// Neither call changes a flag; they compare the flags with the new mask, and at most one of
	// them moves the line.
	status_raise(ST, 0);
	status_drop(ST, 0);
}

namespace {

attotime now_of(FM_ST const *ST)
{
	return ST->device ? ST->device->machine().time() : attotime::zero;
}

void timer_start(FM_ST *ST, int timer, s32 count)
{
	// The timer's length is given in chip clocks: a count of 1024 with a prescaler of 72 is 73728
	// clocks.
	if (ST->timer_handler)
		ST->timer_handler(ST->device, timer, count * ST->timer_prescaler, ST->clock);
}

void timer_stop(FM_ST *ST, int timer)
{
	// A length of 0 tells the handler to stop the timer.
	if (ST->timer_handler)
		ST->timer_handler(ST->device, timer, 0, ST->clock);
}

void set_timers(FM_ST *ST, int v)
{
	ST->mode = u32(v);
	// Bits 4 and 5 clear the flags of timers A and B; bits 0 and 1 run the timers.
	if (v & 0x20)
		status_drop(ST, 0x02);
	if (v & 0x10)
		status_drop(ST, 0x01);

	if (v & 0x02)
	{
		// A running timer is left alone, so writing the mode again does not restart it. The count
		// runs from 16 to 4096, never 0, which frees 0 to mean stopped.
		if (ST->TBC == 0)
		{
			ST->TBC = (256 - ST->TB) << 4;
			timer_start(ST, 1, ST->TBC);
		}
	}
	else if (ST->TBC != 0)
	{
		ST->TBC = 0;
		timer_stop(ST, 1);
	}

	if (v & 0x01)
	{
		if (ST->TAC == 0)
		{
			// TA is at most 1023, so the count is at least 1 and cannot be taken for a stopped
			// timer.
			ST->TAC = 1024 - ST->TA;
			timer_start(ST, 0, ST->TAC);
		}
	}
	else if (ST->TAC != 0)
	{
		ST->TAC = 0;
		timer_stop(ST, 0);
	}
}

} // anonymous namespace

// The chip reports busy for timer_prescaler clocks after this call. Without a device there is no
// time to compare with, so nothing is set.
void busy_start(FM_ST *ST)
{
	if (!ST->device || ST->clock <= 0)
		return;
	attotime period = attotime::from_hz(ST->clock);
	period *= u32(ST->timer_prescaler);
	ST->busy_expiry_time = now_of(ST) + period;
}

u8 status_read(FM_ST *ST)
{
	if (ST->busy_expiry_time != attotime::zero)
	{
		if (ST->busy_expiry_time > now_of(ST))
			return ST->status | 0x80;
		// Clearing the expiry once it has passed spares later reads the look at the clock.
		ST->busy_expiry_time = attotime::zero;
	}
	return ST->status;
}

// Handles the expiry of timer A (0) or B (1). The timer reloads and runs on even when its flag is
// disabled in the mode, and the return value is the state of the interrupt line.
int timer_over(FM_OPN *OPN, int c)
{
	FM_ST *const ST = &OPN->ST;
	if (c == 0)
	{
		if (ST->mode & 0x04)
			status_raise(ST, 0x01);
		ST->TAC = 1024 - ST->TA;
		timer_start(ST, 0, ST->TAC);
		if (ST->mode & 0x80)
			csm_key_control(&OPN->channels[2]);
	}
	else
	{
		if (ST->mode & 0x08)
			status_raise(ST, 0x02);
		ST->TBC = (256 - ST->TB) << 4;
		timer_start(ST, 1, ST->TBC);
	}
	return ST->irq;
}

void OPNWriteMode(FM_OPN *OPN, int r, int v)
{
	FM_ST *const ST = &OPN->ST;
	switch (r)
	{
	case 0x22:
		if (OPN->type & OPN_TYPE_LFOPAN)
			OPN->lfo_step = (v & 0x08) ? OPN->lfo_steps[v & 7] : 0;
		break;
	case 0x24:
		// Timer A has ten bits in two registers: this one gives the upper eight and 0x25 the lower
		// two, each keeping the other's part.
		ST->TA = (ST->TA & 0x03) | (s32(v & 0xff) << 2);
		break;
	case 0x25:
		ST->TA = (ST->TA & 0x3fc) | (v & 0x03);
		break;
	case 0x26:
		ST->TB = u8(v);
		break;
	case 0x27:
		set_timers(ST, v);
		break;
	case 0x28:
	{
		int c = v & 0x03;
		// Value 3 names no channel. On a six-channel chip bit 2 selects the upper three, so a
		// value of 5 is channel index 4.
		if (c == 3)
			break;
		if ((v & 0x04) && (OPN->type & OPN_TYPE_6CH))
			c += 3;
		FM_CH *const CH = &OPN->channels[c];
		static constexpr int slot_of_bit[4] = { 0, 2, 1, 3 };   // bits 4-7 key operators 1, 2, 3, 4
		for (int bit = 0; bit < 4; bit++)
		{
			FM_SLOT *const SLOT = &CH->SLOT[slot_of_bit[bit]];
			if (v & (0x10 << bit))
				slot_key_on(SLOT);
			else
				slot_key_off(SLOT);
		}
		break;
	}
	default:
		break;
	}
}

void OPNWriteReg(FM_OPN *OPN, int r, int v)
{
	int c = r & 3;
	// Registers ending in 3 belong to no channel.
	if (c == 3)
		return;
	bool const bank1 = r >= 0x100;
	if (bank1)
		c += 3;
	FM_CH *const CH = &OPN->channels[c];
	// The register order of the operators is the order of SLOT, so the bits index it directly.
	FM_SLOT *const SLOT = &CH->SLOT[(r >> 2) & 3];

	switch (r & 0xf0)
	{
	case 0x30:
		// Stored doubled: 0 means one half and becomes 1, while 3 becomes 6.
		SLOT->mul = (v & 0x0f) ? (v & 0x0f) * 2u : 1u;
		SLOT->dt = OPN->ST.dt_steps[(v >> 4) & 7];
		CH->SLOT[0].phase_step = -1;
		break;

	case 0x40:
		// TL moves in steps of 8 envelope units, so 0x7f attenuates by 1016.
		SLOT->tl = u32(v << 3) & 0x3f8;
		break;

	case 0x50:
	{
		u8 const old = SLOT->ks_shift;
		// A smaller shift lets more of the key code into the rates. ks_rate follows at the next
		// refresh, for which the channel is marked stale.
		SLOT->ks_shift = u8(3 - (v >> 6));
		SLOT->ar = (v & 0x1f) ? 32 + ((v & 0x1f) << 1) : 0;
		if (SLOT->ks_shift != old)
			CH->SLOT[0].phase_step = -1;
		attack_pair(SLOT);
		break;
	}

	case 0x60:
		SLOT->d1r = (v & 0x1f) ? 32 + ((v & 0x1f) << 1) : 0;
		rate_pair(SLOT->shift_d1r, SLOT->select_d1r, SLOT->d1r + SLOT->ks_rate);
		if (OPN->type & OPN_TYPE_LFOPAN)
			SLOT->am_mask = (v & 0x80) ? ~0u : 0;
		break;

	case 0x70:
		SLOT->d2r = (v & 0x1f) ? 32 + ((v & 0x1f) << 1) : 0;
		rate_pair(SLOT->shift_d2r, SLOT->select_d2r, SLOT->d2r + SLOT->ks_rate);
		break;

	case 0x80:
		SLOT->sl = sl_table[(v >> 4) & 0x0f];
		// Unlike the other rates this one is never 0, so a released operator always fades out.
		SLOT->rr = 34 + ((v & 0x0f) << 2);
		rate_pair(SLOT->shift_rr, SLOT->select_rr, SLOT->rr + SLOT->ks_rate);
		break;

	case 0x90:
		SLOT->ssg_eg = u8(v & 0x0f);
		SLOT->ssg_invert = u8((v & 0x04) >> 1);
		break;

	case 0xa0:
		switch ((r >> 2) & 3)
		{
		case 0:
			// Only the low byte takes effect, combined with the last latched high byte, so the
			// high byte must be written first. That latch is shared by all channels.
			set_channel_freq(OPN, OPN->ST.fn_h, v & 0xff, CH->fc, CH->kcode, CH->blk_fnum);
			CH->SLOT[0].phase_step = -1;
			break;
		case 1:
			OPN->ST.fn_h = u8(v & 0x3f);
			break;
		case 2:
			if (bank1)
				break;
			// The separate operator frequencies have their own latch, and it is channels[2] that
			// goes stale, whichever entry c is written.
			set_channel_freq(OPN, OPN->SL3.fn_h, v & 0xff, OPN->SL3.fc[c], OPN->SL3.kcode[c], OPN->SL3.blk_fnum[c]);
			OPN->channels[2].SLOT[0].phase_step = -1;
			break;
		case 3:
			if (!bank1)
				OPN->SL3.fn_h = u8(v & 0x3f);
			break;
		}
		break;

	case 0xb0:
		switch ((r >> 2) & 3)
		{
		case 0:
		{
			int const feedback = (v >> 3) & 7;
			CH->algorithm = u8(v & 7);
			// 0 stands for no feedback; settings 1 to 7 become shifts of 7 to 13.
			CH->fb_shift = feedback ? u8(feedback + 6) : 0;
			setup_connection(OPN, CH, c);
			break;
		}
		case 1:
			if (OPN->type & OPN_TYPE_LFOPAN)
			{
				// Scaled by 32 so that it serves directly as the depth offset into lfo_pm_table.
				CH->pms = (v & 7) * 32;
				CH->am_shift = lfo_ams_depth_shift[(v >> 4) & 3];
				OPN->pan[c * 2] = (v & 0x80) ? ~0u : 0;
				OPN->pan[c * 2 + 1] = (v & 0x40) ? ~0u : 0;
			}
			break;
		default:
			break;
		}
		break;

	default:
		break;
	}
}

// Addresses 0x2d to 0x2f select the divisors, 0 sets the default and 1 applies the present choice
// again. From the default of 2, 0x2e gives 3: divisors 36 and 2 instead of 72 and 4.
void OPNPrescaler_w(FM_OPN *OPN, int addr, int pre_divider)
{
	FM_ST &ST = OPN->ST;
	switch (addr)
	{
	case 0: ST.prescaler_sel = 2; break;
	case 1: break;
	case 0x2d: ST.prescaler_sel |= 2; break;
	case 0x2e: ST.prescaler_sel |= 1; break;
	case 0x2f: ST.prescaler_sel = 0; break;
	default: break;
	}
	int const sel = ST.prescaler_sel & 3;
	OPNSetPres(OPN, opn_pres[sel] * pre_divider, opn_pres[sel] * pre_divider, ssg_pres[sel] * pre_divider);
}

// Stops the timer counts and leaves each operator silent. It calls no timer handler and does not
// touch the status flags or the interrupt line.
void channels_reset(FM_ST *ST, FM_CH *CH, int count)
{
	ST->mode = 0;
	ST->TA = ST->TAC = 0;
	ST->TB = 0;
	ST->TBC = 0;
	for (int c = 0; c < count; c++)
	{
		CH[c].fc = 0;
		for (FM_SLOT &SLOT : CH[c].SLOT)
		{
			SLOT.ssg_eg = 0;
			SLOT.ssg_invert = 0;
			SLOT.state = EG_OFF;
			SLOT.volume = MAX_ATT_INDEX;
			SLOT.env_out = MAX_ATT_INDEX;
		}
	}
}

// freqbase and the tables scaled by it are not saved; OPNPrescaler_w with address 1 rebuilds them
// from prescaler_sel.
void FMsave_state_st(device_t *device, FM_ST *ST)
{
	device->save_item(ST->busy_expiry_time, "ST->busy_expiry_time");
	device->save_item(ST->address, "ST->address");
	device->save_item(ST->irq, "ST->irq").range(0, 1);
	device->save_item(ST->irqmask, "ST->irqmask");
	device->save_item(ST->status, "ST->status");
	device->save_item(ST->mode, "ST->mode");
	device->save_item(ST->prescaler_sel, "ST->prescaler_sel");
	device->save_item(ST->fn_h, "ST->fn_h");
	device->save_item(ST->TA, "ST->TA").range(0, 1023);
	device->save_item(ST->TAC, "ST->TAC").range(0, 1024);
	device->save_item(ST->TB, "ST->TB");
	device->save_item(ST->TBC, "ST->TBC").range(0, 4096);
}

// Saves what sound generation changes. Values set by register writes, such as rates, TL and
// algorithm, are not included. Operator items are numbered channel x 4 + slot.
void FMsave_state_channel(device_t *device, FM_CH *CH, int count)
{
	for (int i = 0; i < count; i++)
	{
		device->save_item(CH[i].op1_out, "CH->op1_out", i);
		device->save_item(CH[i].fc, "CH->fc", i);
		for (int j = 0; j < 4; j++)
		{
			FM_SLOT &SLOT = CH[i].SLOT[j];
			device->save_item(SLOT.phase, "SLOT->phase", i * 4 + j);
			device->save_item(SLOT.state, "SLOT->state", i * 4 + j).range(EG_OFF, EG_ATT);
			device->save_item(SLOT.volume, "SLOT->volume", i * 4 + j).range(0, MAX_ATT_INDEX);
			device->save_item(SLOT.ssg_invert, "SLOT->ssg_invert", i * 4 + j).range(0, 3);
		}
		// the output an algorithm holds back to the next sample
		device->save_item(CH[i].delay_value, "CH->delay_value", i);
	}
}

// Saves the key states, pitch codes and envelope clock. 0x3fff covers three bits of block over
// eleven of F-number; prefix only goes into the names of the engine-wide items.
void FMsave_state_codes(device_t *device, FM_OPN *OPN, int count, const char *prefix)
{
	FM_CH *const CH = OPN->channels;
	for (int i = 0; i < count; i++)
	{
		for (int j = 0; j < 4; j++)
			device->save_item(CH[i].SLOT[j].key_on, "SLOT->key_on", i * 4 + j).range(0, 1);
		device->save_item(CH[i].kcode, "CH->kcode", i).range(0, 31);
		device->save_item(CH[i].blk_fnum, "CH->blk_fnum", i).range(0, 0x3fff);
	}
	std::string const name = std::string(prefix) + "->OPN.SL3.blk_fnum";
	device->save_item(OPN->SL3.blk_fnum, name.c_str()).range(0, 0x3fff);
	// the envelope generator's clock, where it stands between its ticks
	device->save_item(OPN->eg_count, (std::string(prefix) + "->OPN.eg_count").c_str());
	device->save_item(OPN->eg_timer, (std::string(prefix) + "->OPN.eg_timer").c_str()).range(0, EG_TIMER_OVERFLOW - 1);
}

} // namespace opn
