// The YM2610/YM2610B chip level: four ports over the OPN engine, the six
// ADPCM-A channels and the DELTA-T unit, rendered to a stereo pair.
#ifndef VEXO_DEVICES_SOUND_OPNB_H
#define VEXO_DEVICES_SOUND_OPNB_H

#include "opn.h"
#include "opn_deltat.h"

namespace opn {

using sample_read_func = u8 (*)(device_t *device, u32 address);
using stream_update_func = void (*)(device_t *device);

// The state one ADPCM-A voice carries from sample to sample: playing position, decoder values,
// level and output target. It sits six times inside ym2610_state, whose chip-wide fields it needs
// as well, so the gain and advance functions take both the chip and the channel.
struct ADPCM_CH
{
	u8 flag;
	u8 end_flag_mask;
	u8 now_data;
	u32 now_addr;
	u32 now_step;
	u32 step_rate;
	u32 start_addr;
	u32 end_addr;
	u8 inst_level;
	s32 adpcm_acc;
	s32 adpcm_step;
	s32 adpcm_out;
	s8 gain_mul;
	u8 gain_shift;
	// An address in the running process, so its value means nothing in a saved state and has to be
	// set again rather than restored as a number.
	s32 *mix_target;
};

struct ym2610_state
{
	// Two banks of 256 registers, the second reached through the upper pair of ports. The YM2203
	// below has one bank and keeps 256.
	u8 REGS[512];
	FM_OPN OPN;
	FM_CH CH[6];
	u8 addr_A1;
	sample_read_func adpcma_read;
	u8 adpcma_total_level;
	ADPCM_CH adpcm[6];
	// One entry for each ADPCM-A register from 0x00 to 0x2f.
	u32 adpcma_regs[0x30];
	u8 adpcm_arrivedEndAddress;
	YM_DELTAT deltat;
	u8 flagmask;    // YM2608: ~(flag control & 0x1f)
	u8 irqmask;     // YM2608: register 0x29 & 0x1f
	device_t *device;
	// brings the owner's stream up to date before a change that sounds
	stream_update_func stream_update;
};

extern const int steps[49];
// 49 step sizes by 16 nibble values, 784 entries in all. It is not const because init_jedi_table
// works it out at run time, which must happen before any channel is decoded.
extern s32 jedi_table[49 * 16];

void init_jedi_table();
void FMsave_state_adpcma(device_t *device, ADPCM_CH *adpcm);
void adpcma_calc_gain(ym2610_state *F2610, ADPCM_CH *ch);
void adpcma_write_reg(ym2610_state *F2610, int r, int v);
void adpcma_advance_channel(ym2610_state *F2610, ADPCM_CH *ch);

// The chip comes back as an untyped pointer that the owner hands to every other ym2610 call. The
// compiler cannot tell it from a YM2203 or YM2608 pointer, so the families must not be mixed.
void *ym2610_init(device_t *device, int clock, int rate, sample_read_func adpcm_a_read, sample_read_func adpcm_b_read,
		timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg);
void ym2610_shutdown(void *chip);
void ym2610_reset_chip(void *chip);
void ym2610_postload(void *chip);
void ym2610_clock_changed(void *chip, int clock, int rate);
int ym2610_write(void *chip, int port, u8 value);
u8 ym2610_read(void *chip, int port);
int ym2610_timer_over(void *chip, int which);
void ym2610_update_one(void *chip, s32 **buffers, int length);
void ym2610b_update_one(void *chip, s32 **buffers, int length);
void YM2610_deltat_status_set(void *chip, u8 bits);
void YM2610_deltat_status_reset(void *chip, u8 bits);

// the YM2203 (three channels, mono) and the YM2608 (six, with rhythm and DELTA-T)
struct ym2203_state
{
	u8 REGS[256];
	FM_OPN OPN;
	FM_CH CH[3];
	device_t *device;
	stream_update_func stream_update;
};

void *ym2203_init(device_t *device, int clock, int rate, timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg);
void ym2203_shutdown(void *chip);
void ym2203_reset_chip(void *chip);
void ym2203_postload(void *chip);
void ym2203_clock_changed(void *chip, int clock, int rate);
int ym2203_write(void *chip, int port, u8 value);
u8 ym2203_read(void *chip, int port);
int ym2203_timer_over(void *chip, int timer);
// A single buffer, since this chip is mono; the YM2610 and YM2608 versions take an array of buffer
// pointers.
void ym2203_update_one(void *chip, s32 *buffer, int length);

void *ym2608_init(device_t *device, int clock, int rate, sample_read_func rhythm_read, sample_read_func deltat_read,
		YM_DELTAT::write_func deltat_write, timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg);
void ym2608_shutdown(void *chip);
void ym2608_reset_chip(void *chip);
void ym2608_postload(void *chip);
void ym2608_clock_changed(void *chip, int clock, int rate);
int ym2608_write(void *chip, int port, u8 value);
u8 ym2608_read(void *chip, int port);
int ym2608_timer_over(void *chip, int timer);
void ym2608_update_one(void *chip, s32 **buffers, int length);
void YM2608_deltat_status_set(void *chip, u8 bits);
void YM2608_deltat_status_reset(void *chip, u8 bits);

} // namespace opn

#endif // VEXO_DEVICES_SOUND_OPNB_H
