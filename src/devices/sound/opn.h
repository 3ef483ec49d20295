// The OPN four-operator FM engine shared by the YM2203, YM2608 and YM2610
// chip levels: plain zero-filled structures and free functions, with the
// register interface, timers and status built on them.
#ifndef VEXO_DEVICES_SOUND_OPN_H
#define VEXO_DEVICES_SOUND_OPN_H

#include "attotime.h"
#include "emucore.h"

#include <array>

class device_t;

namespace opn {

constexpr int TL_RES_LEN = 256;
constexpr int TL_TAB_LEN = 13 * 2 * TL_RES_LEN;
constexpr int SIN_LEN = 1024;
constexpr u32 ENV_QUIET = TL_TAB_LEN >> 3;
constexpr int MAX_ATT_INDEX = 1023;
constexpr int LFO_PM_TAB_LEN = 128 * 8 * 32;

constexpr u8 OPN_TYPE_SSG = 0x01;
constexpr u8 OPN_TYPE_LFOPAN = 0x02;
constexpr u8 OPN_TYPE_6CH = 0x04;
constexpr u8 OPN_TYPE_ADPCM = 0x10;
constexpr u8 OPN_TYPE_2610 = 0x20;
constexpr u8 TYPE_YM2203 = OPN_TYPE_SSG;
constexpr u8 TYPE_YM2608 = OPN_TYPE_SSG | OPN_TYPE_LFOPAN | OPN_TYPE_6CH | OPN_TYPE_ADPCM;
constexpr u8 TYPE_YM2610 = TYPE_YM2608 | OPN_TYPE_2610;

enum : u8 { EG_OFF = 0, EG_REL = 1, EG_SUS = 2, EG_DEC = 3, EG_ATT = 4 };

extern s32 tl_tab[TL_TAB_LEN];
extern u32 sin_tab[SIN_LEN];
extern s32 lfo_pm_table[LFO_PM_TAB_LEN];
extern const u8 eg_inc[19 * 8];
extern const std::array<u8, 128> eg_rate_select;
extern const std::array<u8, 128> eg_rate_shift;
extern const u8 dt_tab[4 * 32];
extern const u8 opn_fktable[16];
extern const u32 sl_table[16];
extern const u32 lfo_samples_per_step[8];
extern const u8 lfo_ams_depth_shift[4];
extern const u8 lfo_pm_output[7 * 8][8];
extern const int opn_pres[4];
extern const int ssg_pres[4];

struct FM_SLOT
{
	s32 *dt;
	u8 ks_shift;
	u32 ar, d1r, d2r, rr;
	u8 ks_rate;
	u32 mul;
	u32 phase;
	s32 phase_step;
	u8 state;
	u32 tl;
	s32 volume;
	u32 sl;
	u32 env_out;
	u8 shift_ar, select_ar, shift_d1r, select_d1r, shift_d2r, select_d2r, shift_rr, select_rr;
	u8 ssg_eg;
	u8 ssg_invert;
	u32 key_on;
	u32 am_mask;
};

struct FM_CH
{
	FM_SLOT SLOT[4];   // operators 1, 3, 2, 4
	u8 algorithm;
	u8 fb_shift;
	s32 op1_out[2];
	s32 *out_op1, *out_op3, *out_op2, *out_op4;
	s32 *delay_target;
	s32 delay_value;
	s32 pms;
	u8 am_shift;
	u32 fc;
	u8 kcode;
	u32 blk_fnum;
	// the LFO-modulated increments of the four operators and what they were
	// worked out for (not saved: a load refreshes every channel)
	u32 pm_inc[4];
	u32 pm_generation;
	u32 pm_blk_fnum;
	s32 pm_lfo;
	s32 pm_pms;
};

// the SSG part of a chip level, reached through its owning device
struct ssg_callbacks
{
	void (*set_clock)(device_t *device, int clock);
	void (*write)(device_t *device, int port, int value);
	int (*read)(device_t *device);
	void (*reset)(device_t *device);
};

using timer_handler_t = void (*)(device_t *device, int timer, int cycles, int clock);
using irq_handler_t = void (*)(device_t *device, int level);

struct FM_ST
{
	device_t *device;
	s32 clock;
	s32 rate;
	double freqbase;
	s32 timer_prescaler;
	attotime busy_expiry_time;
	u8 address, irq, irqmask, status;
	u32 mode;
	u8 prescaler_sel;
	u8 fn_h;
	s32 TA, TAC;
	u8 TB;
	s32 TBC;
	s32 dt_steps[8][32];
	timer_handler_t timer_handler;
	irq_handler_t irq_handler;
	const ssg_callbacks *ssg;
};

struct FM_3SLOT
{
	u32 fc[3];
	u8 fn_h;
	u8 kcode[3];
	u32 blk_fnum[3];
};

struct FM_OPN
{
	u8 type;
	FM_ST ST;
	FM_3SLOT SL3;
	FM_CH *channels;
	u32 pan[12];
	u32 eg_count;
	u32 eg_timer, eg_timer_add, eg_timer_overflow;
	u32 fn_table[4096];
	u32 fn_max;
	u32 lfo_am;
	s32 lfo_pm;
	u32 lfo_count, lfo_step;
	u32 lfo_steps[8];
	s32 in_m2, in_c1, in_c2, delay_mem;
	s32 out_fm[8];
	s32 out_adpcm[4];
	s32 out_delta[4];
	// moves on whenever an increment or the tables under it may have changed
	u32 pm_generation;
};

// synthesis core
int init_tables();
void OPNSetPres(FM_OPN *OPN, int pres, int timer_prescaler, int ssg_pres);
void setup_connection(FM_OPN *OPN, FM_CH *CH, int ch);
void slot_refresh(FM_OPN *OPN, FM_SLOT *SLOT, u32 fc, u32 kc);
void refresh_fc_eg_chan(FM_OPN *OPN, FM_CH *CH);
// channel 3 operator by operator while 3-slot or CSM mode is on
void refresh_fc_eg_chan_3slot(FM_OPN *OPN, FM_CH *CH);
void advance_eg_channel(FM_OPN *OPN, FM_SLOT *SLOT);
// after a load: the envelope outputs from the restored levels and the replayed TL
void refresh_env_out(FM_CH *CH, int count);
void lfo_advance(FM_OPN *OPN);
void chan_calc(FM_OPN *OPN, FM_CH *CH, int chnum);

// What the channels of a block of samples share, worked out before any of
// them runs: the LFO outputs of each sample and the envelope ticks due before it.
constexpr int FM_BLOCK = 64;
struct fm_block
{
	int length;
	u32 eg_count;   // before the block's first tick
	u32 lfo_am[FM_BLOCK];
	s32 lfo_pm[FM_BLOCK];
	u32 eg_ticks[FM_BLOCK];
};
// runs the LFO and the envelope timer over length (at most FM_BLOCK) samples
void block_prepare(FM_OPN *OPN, fm_block &block, int length);
// one channel over the block, its envelope ticks included: out[i] is its sample i
void chan_calc_block(FM_OPN *OPN, FM_CH *CH, int chnum, fm_block const &block, s32 *out);
// one envelope-clock step of the sample: ticks every channel when due
void eg_clock(FM_OPN *OPN, FM_CH *CH, int count);

// register interface, timers and status
void OPNWriteMode(FM_OPN *OPN, int r, int v);
void OPNWriteReg(FM_OPN *OPN, int r, int v);
void OPNPrescaler_w(FM_OPN *OPN, int addr, int pre_divider);
void status_raise(FM_ST *ST, int bits);
void status_drop(FM_ST *ST, int bits);
void irqmask_apply(FM_ST *ST, int mask);
void busy_start(FM_ST *ST);
u8 status_read(FM_ST *ST);
// timer c (0 A, 1 B) expired: flags, re-arm and CSM key-on; returns the IRQ level
int timer_over(FM_OPN *OPN, int c);
void channels_reset(FM_ST *ST, FM_CH *CH, int count);
void slot_key_on(FM_SLOT *SLOT);
void slot_key_off(FM_SLOT *SLOT);

void FMsave_state_st(device_t *device, FM_ST *ST);
void FMsave_state_channel(device_t *device, FM_CH *CH, int count);
// the codes a load cannot rebuild from the register file
void FMsave_state_codes(device_t *device, FM_OPN *OPN, int count, const char *prefix);

} // namespace opn

#endif // VEXO_DEVICES_SOUND_OPN_H
