// The DELTA-T ADPCM-B unit.
#include "opn_deltat.h"

#include "device/device.h"

#include <algorithm>

namespace {

// Plays and transfers 4-bit delta samples under a small register file. ADPCM_Write derives
// addresses, step and gain from the registers; ADPCM_CALC then makes one output sample, taking its
// nibbles from memory or from the CPU latch as portstate selects. Both paths keep a 16.16 position
// in now_step and share decode and output. now_addr counts nibbles, hence the doubled byte
// addresses. The owner must set out_base before ADPCM_Reset, and freq_base before delta-N is
// written.
constexpr s32 DELTA_DEFAULT = 127;
constexpr s32 DELTA_MIN = 127;
constexpr s32 DELTA_MAX = 24576;
constexpr s32 DECODE_MIN = -32768;
constexpr s32 DECODE_MAX = 32767;

constexpr s32 ym_deltat_decode_tableB1[16] = { 1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15 };
// step-size factors in 1/64
constexpr s32 ym_deltat_decode_tableB2[16] = { 57, 57, 57, 57, 77, 102, 128, 153, 57, 57, 57, 57, 77, 102, 128, 153 };
// by control 2 bits 1-0: the memory type
constexpr u8 dram_rightshift[4] = { 3, 0, 0, 0 };

} // anonymous namespace

// Register units become bytes through a shift that depends on the memory type, and the end is the
// last byte of its unit: with addr_shift 5 and dram_shift 0, start 0x0010 gives 0x200 and end
// 0x0010 gives 0x21f.
void YM_DELTAT::update_addresses()
{
	u32 const s = u32(addr_shift - dram_shift) & 31;
	start_addr = u32((regs[3] << 8) | regs[2]) << s;
	end_addr = (u32((regs[5] << 8) | regs[4]) << s) + (1u << s) - 1;
	limit_addr = u32((regs[13] << 8) | regs[12]) << s;
}

u8 YM_DELTAT::ADPCM_Read()
{
	if ((portstate & 0xe0) != 0x20)
		return 0;
	// The first two reads after a start return 0 and put the pointer back at the start, so data
	// begins with the third.
	if (dummy_reads)
	{
		dummy_reads--;
		now_addr = start_addr << 1;
		return 0;
	}
	if (now_addr != (end_addr << 1))
	{
		u8 const v = read_mem(device, now_addr >> 1);
		now_addr += 2;
		clear(brdy_bit);
		raise(brdy_bit);
		return v;
	}
	raise(eos_bit);
	return 0;
}

void YM_DELTAT::ADPCM_Write(int r, int v)
{
	if (r < 0 || r >= 16)
		return;
	regs[r] = u8(v);
	u32 const s = u32(addr_shift - dram_shift) & 31;

	switch (r)
	{
	case 0x00:
		if (emu_mode == EMULATION_MODE_YM2610)
			v = (v | 0x20) & ~0x40;
		portstate = u8(v & 0xf1);
		if (portstate & 0x80)
		{
			pcm_busy = 1;
			now_step = 0;
			acc = adpcml = prev_acc = 0;
			cur_byte = 0;
			adpcmd = DELTA_DEFAULT;
		}
		if (portstate & 0x20)
		{
			now_addr = start_addr << 1;
			dummy_reads = 2;
		}
		else
			now_addr = 0;
		if (portstate & 0x01)
		{
			portstate = 0;
			pcm_busy = 0;
			raise(brdy_bit);
		}
		break;

	case 0x01:
		// Memory types 1 to 3 have shift 0, so forcing bit 0 keeps the YM2610 at the shift its
		// reset chose.
		if (emu_mode == EMULATION_MODE_YM2610)
			v |= 0x01;
		out_target = out_base + ((v >> 6) & 3);
		if ((control_2 & 3) != (v & 3) && dram_rightshift[v & 3] != dram_shift)
		{
			dram_shift = dram_rightshift[v & 3];
			update_addresses();
		}
		control_2 = u8(v);
		break;

	case 0x02:
	case 0x03:
		start_addr = u32((regs[3] << 8) | regs[2]) << s;
		break;

	case 0x04:
	case 0x05:
		end_addr = (u32((regs[5] << 8) | regs[4]) << s) + (1u << s) - 1;
		break;

	case 0x08:
		if ((portstate & 0xe0) == 0x60)
		{
			if (dummy_reads)
			{
				now_addr = start_addr << 1;
				dummy_reads = 0;
			}
			if (now_addr != (end_addr << 1))
			{
				write_mem(device, now_addr >> 1, u8(v));
				now_addr += 2;
				clear(brdy_bit);
				raise(brdy_bit);
			}
			else
				raise(eos_bit);
		}
		else if ((portstate & 0xe0) == 0x80)
		{
			cpu_byte = u8(v);
			clear(brdy_bit);
		}
		break;

	case 0x09:
	case 0x0a:
		delta_n = u32((regs[10] << 8) | regs[9]);
		step_size = u32(delta_n * freq_base);
		break;

	case 0x0b:
	{
		s32 const old = level_gain;
		// With out_range at 1 << 23 the factor is exactly 1, so the gain equals the register
		// value, 0 to 255.
		level_gain = (v * (out_range / 256)) / 32768;
		if (old != 0)
			adpcml = s32(double(level_gain) * (double(adpcml) / double(old)));
		break;
	}

	case 0x0c:
	case 0x0d:
		limit_addr = u32((regs[13] << 8) | regs[12]) << s;
		break;

	default:
		break;
	}
}

void YM_DELTAT::ADPCM_Reset(int pan, int mode, device_t *dev)
{
	limit_addr = ~0u;
	end_addr = 0;
	device = dev;
	out_target = out_base + pan;
	now_addr = now_step = step_size = start_addr = 0;
	prev_acc = level_gain = acc = adpcml = 0;
	adpcmd = DELTA_DEFAULT;
	emu_mode = u8(mode);
	bool const ym2610 = mode == EMULATION_MODE_YM2610;
	dram_shift = ym2610 ? 0 : 3;
	portstate = ym2610 ? 0x20 : 0;
	control_2 = ym2610 ? 1 : 0;
	raise(brdy_bit);
}

// From rest (acc 0, adpcmd 127) nibble 7 moves acc by 15 * 127 / 8 = 238 and raises the step to
// 127 * 153 / 64 = 303.
void YM_DELTAT::decode(int nibble)
{
	prev_acc = acc;
	acc = std::clamp(acc + ym_deltat_decode_tableB1[nibble] * adpcmd / 8, DECODE_MIN, DECODE_MAX);
	adpcmd = std::clamp(adpcmd * ym_deltat_decode_tableB2[nibble] / 64, DELTA_MIN, DELTA_MAX);
}

void YM_DELTAT::output()
{
	// The two weights add up to 0x10000, so even with both samples at -32768 the sum is -2^31 and
	// still fits an s32 before the shift.
	adpcml = ((acc * s32(now_step) + prev_acc * s32(0x10000 - now_step)) >> 16) * level_gain;
	*out_target += adpcml;
}

void YM_DELTAT::calc_memory()
{
	now_step += step_size;
	if (now_step >= 0x10000)
	{
		u32 steps = now_step >> 16;
		now_step &= 0xffff;
		do
		{
			// Reset leaves limit_addr at ~0u, which doubles to 0xfffffffe, beyond the 25-bit
			// now_addr, so nothing wraps here until a limit is written.
			if (now_addr == (limit_addr << 1))
				now_addr = 0;
			if (now_addr == (end_addr << 1))
			{
				if (portstate & 0x10)
				{
					now_addr = start_addr << 1;
					acc = 0;
					adpcmd = DELTA_DEFAULT;
					prev_acc = 0;
				}
				else
				{
					raise(eos_bit);
					pcm_busy = 0;
					portstate = 0;
					adpcml = 0;
					prev_acc = 0;
					return;
				}
			}
			int nibble;
			if (now_addr & 1)
				nibble = cur_byte & 0x0f;
			else
			{
				cur_byte = read_mem(device, now_addr >> 1);
				nibble = cur_byte >> 4;
			}
			now_addr = (now_addr + 1) & 0x1ffffff;
			decode(nibble);
		} while (--steps);
	}
	output();
}

void YM_DELTAT::calc_cpu()
{
	now_step += step_size;
	if (now_step >= 0x10000)
	{
		u32 steps = now_step >> 16;
		now_step &= 0xffff;
		do
		{
			int nibble;
			if (now_addr & 1)
			{
				nibble = cur_byte & 0x0f;
				// The latch is taken over only once both halves of the old byte are used; the flag
				// then asks the CPU for the next one.
				cur_byte = cpu_byte;
				raise(brdy_bit);
			}
			else
				nibble = cur_byte >> 4;
			now_addr++;
			decode(nibble);
		} while (--steps);
	}
	output();
}

void YM_DELTAT::ADPCM_CALC()
{
	switch (portstate & 0xe0)
	{
	case 0xa0: calc_memory(); break;
	case 0x80: calc_cpu(); break;
	default: break;
	}
}

void YM_DELTAT::postload(u8 const *saved)
{
	// A gain of zero makes the replayed write of register 0x0b skip its rescaling, which would
	// alter the loaded adpcml.
	level_gain = 0;
	for (int r = 1; r < 16; r++)
	{
		// the data register would write sample memory; the YM2610 has no
		// limit registers, and its bytes there belong to other registers
		bool const ym2610 = emu_mode == EMULATION_MODE_YM2610;
		if (r == 8 || (ym2610 && (r == 6 || r == 7 || r >= 12)))
			continue;
		ADPCM_Write(r, saved[r]);
	}
	// Copied instead of written, because a write would restart or stop playback. The refetch below
	// is for a now_addr that stands on a low nibble.
	regs[0] = saved[0];
	cur_byte = read_mem(device, now_addr >> 1);
}

void YM_DELTAT::savestate(device_t *dev)
{
	dev->save_item(portstate, "DELTAT->portstate");
	dev->save_item(now_addr, "DELTAT->now_addr");
	dev->save_item(now_step, "DELTAT->now_step").range(0, 0xffff);
	dev->save_item(acc, "DELTAT->acc").range(DECODE_MIN, DECODE_MAX);
	dev->save_item(prev_acc, "DELTAT->prev_acc").range(DECODE_MIN, DECODE_MAX);
	dev->save_item(adpcmd, "DELTAT->adpcmd").range(DELTA_MIN, DELTA_MAX);
	dev->save_item(adpcml, "DELTAT->adpcml");
}
