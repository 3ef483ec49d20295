// The DELTA-T (ADPCM-B) unit of the YM2608 and YM2610: 4-bit adaptive
// deltas from sample memory or the data register, interpolated and scaled
// into one of its owner's output accumulators.
#ifndef VEXO_DEVICES_SOUND_OPN_DELTAT_H
#define VEXO_DEVICES_SOUND_OPN_DELTAT_H

#include "emucore.h"

// Declares a sample player whose owner supplies the memory access, the clock ratio, the status
// handlers and the output array, then resets it, writes its registers and calls ADPCM_CALC once
// per output sample. A playing unit adds to *out_target instead of storing, so the owner clears
// the accumulators between samples.
class device_t;

struct YM_DELTAT
{
	static constexpr u8 EMULATION_MODE_NORMAL = 0;
	static constexpr u8 EMULATION_MODE_YM2610 = 1;

	using read_func = u8 (*)(device_t *device, u32 address);
	using write_func = void (*)(device_t *device, u32 address, u8 data);
	using status_func = void (*)(void *owner, u8 bits);

	read_func read_mem;
	write_func write_mem;
	s32 *out_base;
	s32 *out_target;
	double freq_base;
	s32 out_range;
	// Counted in nibbles, while start_addr, limit_addr and end_addr are in bytes.
	u32 now_addr;
	u32 now_step;
	u32 step_size;
	u32 start_addr;
	u32 limit_addr;
	u32 end_addr;
	u32 delta_n;
	s32 level_gain;
	s32 acc;
	s32 adpcmd;
	s32 adpcml;
	s32 prev_acc;
	u8 cur_byte;
	u8 cpu_byte;
	u8 portstate;
	u8 control_2;
	u8 addr_shift;
	u8 dram_shift;
	u8 dummy_reads;
	status_func on_status_set;
	status_func on_status_clear;
	void *status_owner;
	u8 eos_bit;
	u8 brdy_bit;
	u8 zero_bit;
	u8 pcm_busy;
	u8 regs[16];
	u8 emu_mode;
	device_t *device;

	u8 ADPCM_Read();
	void ADPCM_Write(int r, int v);
	void ADPCM_Reset(int pan, int mode, device_t *dev);
	void ADPCM_CALC();
	void postload(u8 const *saved);
	void savestate(device_t *dev);

private:
	// A status bit of 0 silences its reports: the YM2610 leaves brdy_bit at 0, and zeroes eos_bit
	// to mask the end flag.
	void raise(u8 bits) const { if (on_status_set && bits) on_status_set(status_owner, bits); }
	void clear(u8 bits) const { if (on_status_clear && bits) on_status_clear(status_owner, bits); }
	void update_addresses();
	void decode(int nibble);
	void calc_memory();
	void calc_cpu();
	void output();
};

#endif // VEXO_DEVICES_SOUND_OPN_DELTAT_H
