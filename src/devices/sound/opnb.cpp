// The YM2610/YM2610B chip level and its ADPCM-A unit.
#include "opnb.h"

#include "device/device.h"
#include "emualloc.h"
#include "machine/machine.h"

#include <algorithm>
#include <string>
#include <typeinfo>

namespace opn {

// floor(16 x 1.1^i)
const int steps[49] =
{
	16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
	73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307,
	337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411,
	1552,
};

// Signed accumulator change for each step and nibble. A channel keeps adpcm_step already
// multiplied by 16, so adpcm_step + nibble is the index.
s32 jedi_table[49 * 16];

namespace {

// step index changes, already x 16
constexpr s32 step_inc[8] = { -1 * 16, -1 * 16, -1 * 16, -1 * 16, 2 * 16, 5 * 16, 7 * 16, 9 * 16 };

ym2610_state *state_of(void *chip) { return static_cast<ym2610_state *>(chip); }

// Called before register writes that affect the sound, so that the owner can render the samples
// due so far with the old settings. The callback is optional.
void update_stream(ym2610_state *F2610)
{
	if (F2610->stream_update)
		F2610->stream_update(F2610->device);
}

// The 16.16 number of nibbles per output sample, a third of freqbase: a freqbase of 1.0 gives
// 21845, or about one nibble every three samples. The prescaler must have set freqbase first.
u32 adpcma_step_rate(ym2610_state const *F2610)
{
	return u32(float(F2610->OPN.ST.freqbase) * 65536.0f / 3.0f);
}

// The state starts zero-filled. With a device the machine's resource pool owns it; without one it
// stays with the caller, who gives it back through free_state.
template <class State>
State *allocate_state(device_t *device)
{
	auto *const chip = new State{};
	if (device)
		device->machine().respool().add(*new resource_pool_object<State>(chip), sizeof(State), typeid(State).name());
	return chip;
}

template <class State>
void free_state(State *chip)
{
	if (!chip)
		return;
	if (chip->device)
		chip->device->machine().respool().remove(chip);
	else
		delete chip;
}

// Only stores the wiring. The rates that depend on the prescaler are worked out by the chip's
// reset, which has to follow before samples are made.
void init_common(FM_OPN &OPN, FM_CH *CH, u8 type, device_t *device, int clock, int rate,
		timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg)
{
	OPN.type = type;
	OPN.channels = CH;
	OPN.ST.device = device;
	OPN.ST.clock = clock;
	OPN.ST.rate = rate;
	OPN.ST.timer_handler = timer_handler;
	OPN.ST.irq_handler = irq_handler;
	OPN.ST.ssg = ssg;
}

void save_common(device_t *device, const char *prefix, u8 *regs, std::size_t reg_count, FM_OPN &OPN, FM_CH *CH, int channels)
{
	std::string const p(prefix);
	device->save_pointer(regs, (p + "->REGS").c_str(), u32(reg_count));
	FMsave_state_st(device, &OPN.ST);
	FMsave_state_channel(device, CH, channels);
	device->save_item(OPN.SL3.fc, (p + "->OPN.SL3.fc").c_str());
	device->save_item(OPN.SL3.fn_h, (p + "->OPN.SL3.fn_h").c_str());
	device->save_item(OPN.SL3.kcode, (p + "->OPN.SL3.kcode").c_str());
}

void ssg_write(FM_ST &ST, int port, int v)
{
	if (ST.ssg && ST.ssg->write)
		ST.ssg->write(ST.device, port, v);
}

u8 ssg_read(FM_ST &ST)
{
	return (ST.ssg && ST.ssg->read) ? u8(ST.ssg->read(ST.device)) : 0;
}

void ssg_reset(FM_ST &ST)
{
	if (ST.ssg && ST.ssg->reset)
		ST.ssg->reset(ST.device);
}


// one key register write: bit 7 stops the channels of bits 0-5, else starts them at step_rate
void adpcma_key(ym2610_state *F2610, int v, u32 step_rate)
{
	// Several channels can change in one write: 0x05 starts channels 0 and 2, and 0x85 stops the
	// same two. A stop clears the flag without reporting an end.
	for (int c = 0; c < 6; c++)
	{
		if (!((v >> c) & 1))
			continue;
		ADPCM_CH &ch = F2610->adpcm[c];
		if (v & 0x80)
		{
			ch.flag = 0;
			continue;
		}
		ch.step_rate = step_rate;
		// The position is in nibbles, so the byte address is doubled. start_addr is read only
		// here, which means that a new start address takes effect at the next key-on.
		ch.now_addr = ch.start_addr << 1;
		ch.now_step = 0;
		ch.adpcm_acc = ch.adpcm_step = ch.adpcm_out = 0;
		ch.flag = 1;
	}
}

// both outputs on, then everything from 0xb2 down to 0x30 cleared, in both banks
void reset_fm_registers(FM_OPN *OPN)
{
	for (int r = 0xb6; r >= 0xb4; r--)
	{
		OPNWriteReg(OPN, r, 0xc0);
		OPNWriteReg(OPN, r | 0x100, 0xc0);
	}
	for (int r = 0xb2; r >= 0x30; r--)
	{
		OPNWriteReg(OPN, r, 0);
		OPNWriteReg(OPN, r | 0x100, 0);
	}
}

// after a load: the operator and channel registers of both banks from the register file
void replay_fm_registers(FM_OPN *OPN, u8 const *regs)
{
	// an SSG-EG write starts the inversion afresh; the loaded one is where the envelope stands
	u8 inverted[6][4];
	for (int c = 0; c < 6; c++)
		for (int s = 0; s < 4; s++)
			inverted[c][s] = OPN->channels[c].SLOT[s].ssg_invert;
	for (int r = 0x30; r < 0xb6; r++)
	{
		// Numbers with both low bits set belong to no channel. The frequency registers from 0xa0
		// on are left out because their codes come back through FMsave_state_codes, not from the
		// register file.
		if ((r & 3) == 3 || (r >= 0x9e && r < 0xb0))
			continue;
		OPNWriteReg(OPN, r, regs[r]);
		OPNWriteReg(OPN, r | 0x100, regs[r | 0x100]);
	}
	for (int c = 0; c < 6; c++)
		for (int s = 0; s < 4; s++)
			OPN->channels[c].SLOT[s].ssg_invert = inverted[c][s];
}

// FM channel indices known at compile time, so that the per-sample loops over
// them unroll
template <int... C>
struct channel_list { };

using all_channels = channel_list<0, 1, 2, 3, 4, 5>;

// one stereo sample of the accumulators and the given FM channels, channel c
// sounding fm(c)
template <int... C, class Fm>
inline void mix_sample(FM_OPN const *OPN, channel_list<C...>, Fm &&fm, s32 &left, s32 &right)
{
	// The accumulator index is the pair of pan bits: 1 is right, 2 is left, 3 is both, and 0 is
	// not mixed. The delta output still carries its 8-bit gain, so full scale, 32767 * 255, comes
	// down to 16319 after the shift. fm(c) is called once for each side and must therefore have no
	// side effects.
	s32 lt = OPN->out_adpcm[2] + OPN->out_adpcm[3] + ((OPN->out_delta[2] + OPN->out_delta[3]) >> 9);
	s32 rt = OPN->out_adpcm[1] + OPN->out_adpcm[3] + ((OPN->out_delta[1] + OPN->out_delta[3]) >> 9);
	((lt += s32(u32(fm(C) >> 1) & OPN->pan[C * 2])), ...);
	((rt += s32(u32(fm(C) >> 1) & OPN->pan[C * 2 + 1])), ...);
	left = std::clamp(lt, -32768, 32767);
	right = std::clamp(rt, -32768, 32767);
}

// The ADPCM channels and the delta unit add to these, so they have to be emptied before the
// generators of each sample run, or earlier samples would pile up.
void clear_accumulators(FM_OPN *OPN)
{
	OPN->out_adpcm[1] = OPN->out_adpcm[2] = OPN->out_adpcm[3] = 0;
	OPN->out_delta[1] = OPN->out_delta[2] = OPN->out_delta[3] = 0;
}

} // anonymous namespace

// Bits 0-2 of the nibble are the magnitude and bit 3 the sign. In the first row nibble 0 gives 1 *
// 16 / 8 = 2, nibble 7 gives 15 * 16 / 8 = 30 and nibble 15 gives -30; the largest entry is 15 *
// 1552 / 8 = 2910.
void init_jedi_table()
{
	for (int step = 0; step < 49; step++)
	{
		for (int nib = 0; nib < 16; nib++)
		{
			int const value = (2 * (nib & 0x07) + 1) * steps[step] / 8;
			jedi_table[step * 16 + nib] = (nib & 0x08) ? -value : value;
		}
	}
}

// The channel and total levels are attenuations that add up. Every 8 units cost one more shift,
// and the units between lower the multiplier: 0 gives 15 >> 1, 8 gives 15 >> 2, and 10 gives 13 >>
// 2. Above 62 the channel is silent. The held output is worked out again at once, so a level
// change is heard without waiting for the next nibble.
void adpcma_calc_gain(ym2610_state *F2610, ADPCM_CH *ch)
{
	int const vol = ch->inst_level + F2610->adpcma_total_level;
	if (vol > 62)
	{
		ch->gain_mul = 0;
		ch->gain_shift = 0;
	}
	else
	{
		ch->gain_mul = s8(15 - (vol & 7));
		ch->gain_shift = u8(1 + (vol >> 3));
	}
	ch->adpcm_out = ((ch->adpcm_acc * ch->gain_mul) >> ch->gain_shift) & ~3;
}

// Moves the channel on by one output sample and adds it to its target. Nibbles are decoded only
// when the 16.16 position passes a whole number; between them the last output is held, with no
// interpolation.
void adpcma_advance_channel(ym2610_state *F2610, ADPCM_CH *ch)
{
	ch->now_step += ch->step_rate;
	if (ch->now_step >= 0x10000)
	{
		u32 count = ch->now_step >> 16;
		ch->now_step &= 0xffff;
		do
		{
			// Only the low 21 bits are compared, a range of 1 MiB in bytes, so the higher address
			// bits play no part in finding the end. The test is for equality and comes before each
			// nibble, as a step of several could otherwise jump past the end.
			if ((ch->now_addr & ((1u << 21) - 1)) == ((ch->end_addr << 1) & ((1u << 21) - 1)))
			{
				// The return skips the mixing below, so the sample in which the end is met gets
				// nothing from this channel. An end_flag_mask of 0 lets the sound stop without
				// setting a flag.
				ch->flag = 0;
				F2610->adpcm_arrivedEndAddress |= ch->end_flag_mask;
				return;
			}
			int nibble;
			if (ch->now_addr & 1)
				nibble = ch->now_data & 0x0f;
			else
			{
				ch->now_data = F2610->adpcma_read(F2610->device, ch->now_addr >> 1);
				nibble = ch->now_data >> 4;
			}
			ch->now_addr++;
			// The sum wraps instead of saturating: 2047 + 30 = 2077 has bit 11 set and becomes
			// 2077 - 4096 = -2019.
			ch->adpcm_acc += jedi_table[ch->adpcm_step + nibble];
			// 12-bit two's complement
			ch->adpcm_acc = (ch->adpcm_acc & 0x800) ? (ch->adpcm_acc | ~0xfff) : (ch->adpcm_acc & 0xfff);
			// The sign bit has no influence on the step. Magnitudes 0-3 go down one row and 7 goes
			// up nine, held within the 49 rows so that the table index stays in range.
			ch->adpcm_step = std::clamp(ch->adpcm_step + step_inc[nibble & 7], 0, 48 * 16);
		} while (--count);
		ch->adpcm_out = ((ch->adpcm_acc * ch->gain_mul) >> ch->gain_shift) & ~3;
	}
	*ch->mix_target += ch->adpcm_out;
}

void adpcma_write_reg(ym2610_state *F2610, int r, int v)
{
	// Stored before it is decoded, because the address cases below join this byte with the other
	// half kept from an earlier write.
	F2610->adpcma_regs[r] = u32(v);
	if (r == 0x00)
	{
		adpcma_key(F2610, v, adpcma_step_rate(F2610));
		return;
	}
	if (r == 0x01)
	{
		// Register levels count upwards in loudness and are inverted into attenuations, so 0x3f
		// becomes 0. Every channel's gain includes this level and has to be worked out again.
		F2610->adpcma_total_level = u8(~v & 0x3f);
		for (ADPCM_CH &ch : F2610->adpcm)
			adpcma_calc_gain(F2610, &ch);
		return;
	}
	int const c = r & 0x07;
	// The low three bits can name eight channels, but adpcm has six.
	if (c >= 6)
		return;
	ADPCM_CH &ch = F2610->adpcm[c];
	switch (r & 0x38)
	{
	case 0x08:
		ch.inst_level = u8(~v & 0x1f);
		ch.mix_target = &F2610->OPN.out_adpcm[(v >> 6) & 3];
		adpcma_calc_gain(F2610, &ch);
		break;
	case 0x10:
	case 0x18:
		// Addresses are in units of 256 bytes: high byte 0x12 and low byte 0x34 give a start of
		// 0x123400. The same bytes as an end address give 0x1234ff, the last byte of the unit.
		ch.start_addr = ((F2610->adpcma_regs[0x18 + c] << 8) | F2610->adpcma_regs[0x10 + c]) << 8;
		break;
	case 0x20:
	case 0x28:
		ch.end_addr = (((F2610->adpcma_regs[0x28 + c] << 8) | F2610->adpcma_regs[0x20 + c]) << 8) + 0xff;
		break;
	default:
		break;
	}
}

// Covers the playing position, the decoder and the held output. Gains and mix targets are not
// saved, since the postload functions derive them from the register file.
void FMsave_state_adpcma(device_t *device, ADPCM_CH *adpcm)
{
	for (int i = 0; i < 6; i++)
	{
		device->save_item(adpcm[i].flag, "adpcm->flag", i).range(0, 1);
		device->save_item(adpcm[i].now_data, "adpcm->now_data", i);
		device->save_item(adpcm[i].now_addr, "adpcm->now_addr", i);
		device->save_item(adpcm[i].now_step, "adpcm->now_step", i).range(0, 0xffff);
		device->save_item(adpcm[i].adpcm_acc, "adpcm->adpcm_acc", i).range(-2048, 2047);
		device->save_item(adpcm[i].adpcm_step, "adpcm->adpcm_step", i).range(0, 48 * 16);
		device->save_item(adpcm[i].adpcm_out, "adpcm->adpcm_out", i);
	}
}

// The YM2610 keeps the delta unit's end flag in the same byte as the six ADPCM-A end flags, read
// through port 2. It does not go through status_raise as on the YM2608.
void YM2610_deltat_status_set(void *chip, u8 bits)
{
	state_of(chip)->adpcm_arrivedEndAddress |= bits;
}

void YM2610_deltat_status_reset(void *chip, u8 bits)
{
	state_of(chip)->adpcm_arrivedEndAddress &= u8(~bits);
}

// Wires up the callbacks and registers the saved items, but the mix targets, the step rates and
// the delta unit's output base are set only by ym2610_reset_chip, which must run before any
// update.
void *ym2610_init(device_t *device, int clock, int rate, sample_read_func adpcm_a_read, sample_read_func adpcm_b_read,
		timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg)
{
	auto *const F2610 = allocate_state<ym2610_state>(device);
	if (!init_tables())
	{
		ym2610_shutdown(F2610);
		return nullptr;
	}

	F2610->device = device;
	F2610->OPN.type = TYPE_YM2610;
	F2610->OPN.channels = F2610->CH;
	FM_ST &ST = F2610->OPN.ST;
	ST.device = device;
	ST.clock = clock;
	ST.rate = rate;
	ST.timer_handler = timer_handler;
	ST.irq_handler = irq_handler;
	ST.ssg = ssg;
	F2610->adpcma_read = adpcm_a_read;

	YM_DELTAT &deltat = F2610->deltat;
	deltat.read_mem = adpcm_b_read;
	// No write handler is needed: register 0x18 is not passed on to the delta unit, and the unit
	// clears the memory-write bit in YM2610 mode.
	deltat.write_mem = nullptr;
	deltat.on_status_set = YM2610_deltat_status_set;
	deltat.on_status_clear = YM2610_deltat_status_reset;
	deltat.status_owner = F2610;
	deltat.eos_bit = 0x80;
	deltat.device = device;

	init_jedi_table();

	if (device)
	{
		device->save_item(F2610->REGS, "F2610->REGS");
		FMsave_state_st(device, &ST);
		FMsave_state_channel(device, F2610->CH, 6);
		device->save_item(F2610->OPN.SL3.fc, "F2610->OPN.SL3.fc");
		device->save_item(F2610->OPN.SL3.fn_h, "F2610->OPN.SL3.fn_h");
		device->save_item(F2610->OPN.SL3.kcode, "F2610->OPN.SL3.kcode");
		device->save_item(F2610->addr_A1, "F2610->addr_A1").range(0, 1);
		device->save_item(F2610->adpcm_arrivedEndAddress, "F2610->adpcm_arrivedEndAddress");
		FMsave_state_adpcma(device, F2610->adpcm);
		deltat.savestate(device);
		FMsave_state_codes(device, &F2610->OPN, 6, "F2610");
		device->save_item(F2610->OPN.lfo_count, "F2610->OPN.lfo_count");
	}
	return F2610;
}

void ym2610_shutdown(void *chip)
{
	free_state(state_of(chip));
}

void ym2610_reset_chip(void *chip)
{
	ym2610_state *const F2610 = state_of(chip);
	FM_OPN *const OPN = &F2610->OPN;
	FM_ST *const ST = &OPN->ST;

	// Comes first because it settles freqbase, from which the ADPCM-A step rates and the delta
	// unit's freq_base are taken further down.
	OPNSetPres(OPN, 144, 144, 8);
	if (ST->ssg && ST->ssg->reset)
		ST->ssg->reset(ST->device);
	irqmask_apply(ST, 0x03);
	ST->busy_expiry_time = attotime::zero;
	OPNWriteMode(OPN, 0x27, 0x30);
	OPN->eg_timer = 0;
	OPN->eg_count = 0;
	status_drop(ST, 0xff);
	channels_reset(ST, F2610->CH, 6);
	reset_fm_registers(OPN);
	for (int r = 0x26; r >= 0x20; r--)
		OPNWriteMode(OPN, r, 0);

	for (int i = 0; i < 6; i++)
	{
		ADPCM_CH &ch = F2610->adpcm[i];
		ch.step_rate = adpcma_step_rate(F2610);
		ch.now_addr = ch.now_step = ch.start_addr = ch.end_addr = 0;
		// A multiplier of 0 keeps the channel silent until a level register is written and its
		// gain worked out.
		ch.gain_mul = 0;
		ch.adpcm_acc = ch.adpcm_step = ch.adpcm_out = 0;
		ch.flag = 0;
		ch.mix_target = &OPN->out_adpcm[3];
		ch.end_flag_mask = u8(1 << i);
	}
	F2610->adpcma_total_level = 0x3f;
	F2610->adpcm_arrivedEndAddress = 0;

	YM_DELTAT &deltat = F2610->deltat;
	deltat.freq_base = ST->freqbase;
	// ADPCM_Reset computes out_target from out_base, so the base has to be in place before that
	// call. Its pan argument of 3 selects the accumulator heard on both sides.
	deltat.out_base = OPN->out_delta;
	deltat.addr_shift = 8;
	deltat.out_range = 1 << 23;
	deltat.ADPCM_Reset(3, YM_DELTAT::EMULATION_MODE_YM2610, F2610->device);
}

// Rebuilds what is derived from the registers, after the saved items have been loaded. A null chip
// is ignored.
void ym2610_postload(void *chip)
{
	ym2610_state *const F2610 = state_of(chip);
	if (!F2610)
		return;
	// The SSG's registers, latch and counters come back with its own state:
	// writing them again would restart its envelope and move its latch.
	// the LFO setting; its position is in the state
	OPNWriteMode(&F2610->OPN, 0x22, F2610->REGS[0x22]);
	replay_fm_registers(&F2610->OPN, F2610->REGS);
	// Has to follow the replay, since the envelope outputs combine the restored levels with the TL
	// values just written.
	refresh_env_out(F2610->CH, 6);
	// The key register 0x00 is not replayed, as that would restart the samples; the flags and
	// positions come from the saved state.
	adpcma_write_reg(F2610, 0x01, F2610->REGS[0x101]);
	for (int c = 0; c < 6; c++)
		for (int r = 0x08 + c; r < 0x30; r += 8)
			adpcma_write_reg(F2610, r, F2610->REGS[0x100 + r]);
	F2610->deltat.postload(&F2610->REGS[0x10]);
}

// Only stores the two values. freqbase and the steps taken from it are not worked out again here.
void ym2610_clock_changed(void *chip, int clock, int rate)
{
	ym2610_state *const F2610 = state_of(chip);
	F2610->OPN.ST.clock = clock;
	F2610->OPN.ST.rate = rate;
}

// Even ports latch a register address and odd ports write its data. Both banks share one latch,
// and addr_A1 remembers which bank set it, so data arriving at the other bank's port is dropped.
// The IRQ level is returned after every write.
int ym2610_write(void *chip, int port, u8 value)
{
	ym2610_state *const F2610 = state_of(chip);
	FM_OPN *const OPN = &F2610->OPN;
	FM_ST *const ST = &OPN->ST;
	int const v = value;

	switch (port & 3)
	{
	case 0:
		ST->address = value;
		F2610->addr_A1 = 0;
		if (v < 16 && ST->ssg && ST->ssg->write)
			ST->ssg->write(ST->device, 0, v);
		break;

	case 1:
	{
		if (F2610->addr_A1 != 0)
			break;
		int const addr = ST->address;
		F2610->REGS[addr] = value;
		switch (addr & 0xf0)
		{
		case 0x00:
			if (ST->ssg && ST->ssg->write)
				ST->ssg->write(ST->device, port, v);
			break;
		case 0x10:
			update_stream(F2610);
			switch (addr)
			{
			case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15:
			case 0x19: case 0x1a: case 0x1b:
				F2610->deltat.ADPCM_Write(addr - 0x10, v);
				break;
			case 0x1c:
			{
				// A set bit clears that end flag and keeps it from being set again; a clear bit
				// enables it. With 0x81 the mask is 0x7e: flags 0 and 7 drop, channel 0 gets an
				// end_flag_mask of 0, and eos_bit becomes 0, which the delta unit does not report.
				u8 const mask = u8(~v);
				F2610->adpcm_arrivedEndAddress &= mask;
				for (int c = 0; c < 6; c++)
					F2610->adpcm[c].end_flag_mask = mask & (1 << c);
				F2610->deltat.eos_bit = mask & 0x80;
				break;
			}
			default:
				if (F2610->device)
					F2610->device->logerror("YM2610: write to unknown deltat register %02x val=%02x\n", addr, v);
				break;
			}
			break;
		case 0x20:
			update_stream(F2610);
			OPNWriteMode(OPN, addr, v);
			break;
		default:
			update_stream(F2610);
			OPNWriteReg(OPN, addr, v);
			break;
		}
		break;
	}

	case 2:
		ST->address = value;
		F2610->addr_A1 = 1;
		break;

	case 3:
	{
		if (F2610->addr_A1 != 1)
			break;
		update_stream(F2610);
		int const addr = ST->address;
		F2610->REGS[addr | 0x100] = value;
		// In the second bank the registers below 0x30 are the ADPCM-A unit's; the others are FM
		// registers, marked by bit 8.
		if (addr < 0x30)
			adpcma_write_reg(F2610, addr, v);
		else
			OPNWriteReg(OPN, addr | 0x100, v);
		break;
	}
	}
	return ST->irq;
}

u8 ym2610_read(void *chip, int port)
{
	ym2610_state *const F2610 = state_of(chip);
	FM_ST *const ST = &F2610->OPN.ST;
	switch (port & 3)
	{
	case 0:
		return status_read(ST) & 0x83;
	case 1:
		if (ST->address < 16)
			return (ST->ssg && ST->ssg->read) ? u8(ST->ssg->read(ST->device)) : 0;
		return (ST->address == 0xff) ? 0x01 : 0x00;
	case 2:
		// Reading leaves the end flags as they are; writing register 0x1c is what clears them.
		return F2610->adpcm_arrivedEndAddress;
	default:
		return 0;
	}
}

int ym2610_timer_over(void *chip, int which)
{
	ym2610_state *const F2610 = state_of(chip);
	// Timer A can key on channel 3 in CSM mode, so the samples before that moment are rendered
	// first. Timer B starts no notes.
	if (which == 0)
		update_stream(F2610);
	return timer_over(&F2610->OPN, which ? 1 : 0);
}

namespace {

// The channel list fixes which FM channels run: one left out is neither refreshed nor advanced.
// The ADPCM units run sample by sample, while the FM channels are computed a block at a time into
// fm and mixed afterwards.
template <int... C>
void render(ym2610_state *F2610, s32 **buffers, int length, channel_list<C...> channels)
{
	FM_OPN *const OPN = &F2610->OPN;
	FM_CH *const CH = F2610->CH;
	s32 *const left = buffers[0];
	s32 *const right = buffers[1];

	auto refresh = [OPN, CH](int c) {
		// With either mode bit set, the third channel's operators have frequencies of their own,
		// so its phase steps are refreshed operator by operator.
		if (c == 2 && (OPN->ST.mode & 0xc0))
			refresh_fc_eg_chan_3slot(OPN, &CH[c]);
		else
			refresh_fc_eg_chan(OPN, &CH[c]);
	};
	(refresh(C), ...);

	// channel by channel over each block, so that each picks its connection once;
	// nothing written between updates can land inside one
	fm_block block;
	s32 fm[6][FM_BLOCK];
	for (int start = 0; start < length; start += FM_BLOCK)
	{
		// A length of 150 runs as blocks of 64, 64 and 22. The loop condition keeps count at 1 or
		// more, so fm[C][count - 1] at the end of the block is a valid sample.
		int const count = std::min(FM_BLOCK, length - start);
		// Has to come before the channels, which all read the same LFO values and envelope ticks
		// from block. Advancing these once per channel would run them too fast.
		block_prepare(OPN, block, count);
		(chan_calc_block(OPN, &CH[C], C, block, fm[C]), ...);

		for (int i = 0; i < count; i++)
		{
			clear_accumulators(OPN);
			if (F2610->deltat.portstate & 0x80)
				F2610->deltat.ADPCM_CALC();
			for (ADPCM_CH &ch : F2610->adpcm)
				if (ch.flag)
					adpcma_advance_channel(F2610, &ch);
			mix_sample(OPN, channels, [&fm, i](int c) { return fm[c][i]; }, left[start + i], right[start + i]);
		}
		((OPN->out_fm[C] = fm[C][count - 1]), ...);
	}
}

} // anonymous namespace

void ym2610_update_one(void *chip, s32 **buffers, int length)
{
	ym2610_state *const F2610 = state_of(chip);
	// channels 1 and 4 are the YM2610B's alone; the program may be meant for one
	if (F2610->device)
	{
		if (F2610->CH[0].SLOT[3].key_on)
			F2610->device->logerror("YM2610-%p.CH%d is playing,Check whether the type of the chip is YM2610B\n", static_cast<void *>(F2610->device), 0);
		if (F2610->CH[3].SLOT[3].key_on)
			F2610->device->logerror("YM2610-%p.CH%d is playing,Check whether the type of the chip is YM2610B\n", static_cast<void *>(F2610->device), 3);
	}
	render(F2610, buffers, length, channel_list<1, 2, 4, 5>());
}

void ym2610b_update_one(void *chip, s32 **buffers, int length)
{
	render(state_of(chip), buffers, length, all_channels());
}

} // namespace opn

namespace opn {

namespace {

// Brings the phase steps and envelope rates up to date with the register writes made since the
// last update. The third channel is handled operator by operator when a mode bit is set.
void refresh_channels(FM_OPN *OPN, FM_CH *CH, int count)
{
	for (int c = 0; c < count; c++)
	{
		if (c == 2 && (OPN->ST.mode & 0xc0))
			refresh_fc_eg_chan_3slot(OPN, &CH[c]);
		else
			refresh_fc_eg_chan(OPN, &CH[c]);
	}
}

// byte addresses of the six sounds of the 8 KiB rhythm ROM
constexpr u32 s_rhythm_start[6] = { 0x0000, 0x01c0, 0x0440, 0x1b80, 0x1d00, 0x1f80 };
// The ends are inclusive, each one byte before the next start: 0x01c0 - 1 = 0x01bf. The last is
// the final byte of the ROM.
constexpr u32 s_rhythm_end[6] = { 0x01bf, 0x043f, 0x1b7f, 0x1cff, 0x1f7f, 0x1fff };

// The 16.16 number of nibbles per output sample. At a freqbase of 1.0 a divisor of 3 gives 21845
// and one of 6 gives 10922.
u32 rhythm_step(FM_OPN const &OPN, float divisor)
{
	return u32(float(OPN.ST.freqbase) * 65536.0f / divisor);
}

// Bit 7 switches the FM part between three and six channels. An interrupt source gets through only
// if it is enabled here and not masked by the flag control register, so both writers pass on the
// AND of the two masks.
void ym2608_irq_mask_write(ym2610_state *F2608, u8 v)
{
	if (v & 0x80)
		F2608->OPN.type |= OPN_TYPE_6CH;
	else
		F2608->OPN.type &= u8(~OPN_TYPE_6CH);
	F2608->irqmask = v & 0x1f;
	irqmask_apply(&F2608->OPN.ST, F2608->irqmask & F2608->flagmask);
}

void ym2608_flag_control(ym2610_state *F2608, u8 v)
{
	// With bit 7 set the write only clears flags and leaves the mask alone. 0xf7 spares bit 3, the
	// delta unit's data-ready flag.
	if (v & 0x80)
	{
		status_drop(&F2608->OPN.ST, 0xf7);
		return;
	}
	F2608->flagmask = u8(~(v & 0x1f));
	irqmask_apply(&F2608->OPN.ST, F2608->irqmask & F2608->flagmask);
}

// Takes register numbers relative to 0x10. There are no address registers here: the sounds sit at
// fixed places in the ROM, set up by ym2608_reset_chip.
void ym2608_rhythm_write(ym2610_state *F2608, int r, int v)
{
	F2608->adpcma_regs[r] = u32(v);
	if (r == 0x00)
	{
		// every sound keyed plays at the channel 1-4 rate
		adpcma_key(F2608, v, rhythm_step(F2608->OPN, 3.0f));
		return;
	}
	if (r == 0x01)
	{
		F2608->adpcma_total_level = u8((v & 0x3f) ^ 0x3f);
		for (ADPCM_CH &ch : F2608->adpcm)
			adpcma_calc_gain(F2608, &ch);
		return;
	}
	if (r >= 0x08 && r <= 0x0d)
	{
		ADPCM_CH &ch = F2608->adpcm[r & 7];
		ch.inst_level = u8((v & 0x1f) ^ 0x1f);
		ch.mix_target = &F2608->OPN.out_adpcm[(v >> 6) & 3];
		adpcma_calc_gain(F2608, &ch);
	}
}

} // anonymous namespace

void *ym2203_init(device_t *device, int clock, int rate, timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg)
{
	auto *const F2203 = allocate_state<ym2203_state>(device);
	init_tables();
	F2203->device = device;
	init_common(F2203->OPN, F2203->CH, TYPE_YM2203, device, clock, rate, timer_handler, irq_handler, ssg);
	if (device)
	{
		save_common(device, "F2203", F2203->REGS, sizeof(F2203->REGS), F2203->OPN, F2203->CH, 3);
		FMsave_state_codes(device, &F2203->OPN, 3, "F2203");
	}
	return F2203;
}

void ym2203_shutdown(void *chip) { free_state(static_cast<ym2203_state *>(chip)); }

void ym2203_reset_chip(void *chip)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	FM_OPN *const OPN = &F2203->OPN;
	// Runs before the registers are cleared, so that those writes work with the rates of the reset
	// prescaler.
	OPNPrescaler_w(OPN, 0, 1);
	ssg_reset(OPN->ST);
	irqmask_apply(&OPN->ST, 0x03);
	OPN->ST.busy_expiry_time = attotime::zero;
	OPNWriteMode(OPN, 0x27, 0x30);
	OPN->eg_timer = 0;
	OPN->eg_count = 0;
	status_drop(&OPN->ST, 0xff);
	channels_reset(&OPN->ST, F2203->CH, 3);
	for (int r = 0xb2; r >= 0x30; r--)
		OPNWriteReg(OPN, r, 0);
}

void ym2203_postload(void *chip)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	if (!F2203)
		return;
	OPNPrescaler_w(&F2203->OPN, 1, 1);
	for (int r = 0x30; r < 0x9e; r++)
		if ((r & 3) != 3)
			OPNWriteReg(&F2203->OPN, r, F2203->REGS[r]);
	// The gap from 0x9e to 0xaf keeps the frequency registers out of the replay; their codes are
	// restored by FMsave_state_codes.
	for (int r = 0xb0; r < 0xb6; r++)
		if ((r & 3) != 3)
			OPNWriteReg(&F2203->OPN, r, F2203->REGS[r]);
	refresh_env_out(F2203->CH, 3);
}

void ym2203_clock_changed(void *chip, int clock, int rate)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	F2203->OPN.ST.clock = clock;
	F2203->OPN.ST.rate = rate;
}

int ym2203_write(void *chip, int port, u8 value)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	FM_OPN *const OPN = &F2203->OPN;
	int const v = value;
	if (!(port & 1))
	{
		OPN->ST.address = value;
		// Addresses below 0x10 are also latched by the SSG. 0x2d to 0x2f select the prescaler by
		// the address write alone, with no data needed.
		if (v < 0x10)
			ssg_write(OPN->ST, 0, v);
		else if (v >= 0x2d && v <= 0x2f)
			OPNPrescaler_w(OPN, v, 1);
		return OPN->ST.irq;
	}
	int const addr = OPN->ST.address;
	F2203->REGS[addr] = value;
	// Data for 0x10 to 0x1f is kept in REGS and has no other effect. SSG writes skip the stream
	// update, which is needed only before the FM state changes.
	if (addr < 0x10)
		ssg_write(OPN->ST, port, v);
	else if (addr >= 0x20)
	{
		if (F2203->stream_update)
			F2203->stream_update(F2203->device);
		if (addr < 0x30)
			OPNWriteMode(OPN, addr, v);
		else
			OPNWriteReg(OPN, addr, v);
	}
	busy_start(&OPN->ST);
	return OPN->ST.irq;
}

u8 ym2203_read(void *chip, int port)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	FM_ST &ST = F2203->OPN.ST;
	if (!(port & 1))
		return status_read(&ST);
	return (ST.address < 0x10) ? ssg_read(ST) : 0;
}

int ym2203_timer_over(void *chip, int timer)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	if (timer == 0 && F2203->stream_update)
		F2203->stream_update(F2203->device);
	return timer_over(&F2203->OPN, timer ? 1 : 0);
}

void ym2203_update_one(void *chip, s32 *buffer, int length)
{
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	FM_OPN *const OPN = &F2203->OPN;
	refresh_channels(OPN, F2203->CH, 3);
	// No LFO is run for this chip, so both modulation values are held at zero for chan_calc.
	OPN->lfo_am = 0;
	OPN->lfo_pm = 0;
	for (int i = 0; i < length; i++)
	{
		OPN->out_fm[0] = OPN->out_fm[1] = OPN->out_fm[2] = 0;
		// The envelopes are clocked before the channels here, whereas ym2608_update_one clocks
		// them after; swapping the order would shift envelope changes by one sample.
		eg_clock(OPN, F2203->CH, 3);
		for (int c = 0; c < 3; c++)
			chan_calc(OPN, &F2203->CH[c], c);
		buffer[i] = std::clamp(OPN->out_fm[0] + OPN->out_fm[1] + OPN->out_fm[2], -32768, 32767);
	}
}

// Here the delta unit's flags go into the chip's status register, where irqmask decides whether
// they cause an interrupt.
void YM2608_deltat_status_set(void *chip, u8 bits) { status_raise(&static_cast<ym2610_state *>(chip)->OPN.ST, bits); }
void YM2608_deltat_status_reset(void *chip, u8 bits) { status_drop(&static_cast<ym2610_state *>(chip)->OPN.ST, bits); }

// Uses the same state structure as the YM2610, with the rhythm sounds in the ADPCM-A channels. As
// there, reset must run before the first update, because it sets the mix targets and the delta
// unit's output base.
void *ym2608_init(device_t *device, int clock, int rate, sample_read_func rhythm_read, sample_read_func deltat_read,
		YM_DELTAT::write_func deltat_write, timer_handler_t timer_handler, irq_handler_t irq_handler, const ssg_callbacks *ssg)
{
	auto *const F2608 = allocate_state<ym2610_state>(device);
	init_tables();
	F2608->device = device;
	F2608->adpcma_read = rhythm_read;
	init_common(F2608->OPN, F2608->CH, TYPE_YM2608, device, clock, rate, timer_handler, irq_handler, ssg);
	YM_DELTAT &deltat = F2608->deltat;
	deltat.read_mem = deltat_read;
	deltat.write_mem = deltat_write;
	deltat.on_status_set = YM2608_deltat_status_set;
	deltat.on_status_clear = YM2608_deltat_status_reset;
	deltat.status_owner = F2608;
	deltat.eos_bit = 0x04;
	deltat.brdy_bit = 0x08;
	deltat.zero_bit = 0x10;
	deltat.device = device;
	init_jedi_table();
	if (device)
	{
		save_common(device, "F2608", F2608->REGS, sizeof(F2608->REGS), F2608->OPN, F2608->CH, 6);
		device->save_item(F2608->addr_A1, "F2608->addr_A1").range(0, 1);
		FMsave_state_adpcma(device, F2608->adpcm);
		deltat.savestate(device);
		FMsave_state_codes(device, &F2608->OPN, 6, "F2608");
		device->save_item(F2608->OPN.lfo_count, "F2608->OPN.lfo_count");
	}
	return F2608;
}

void ym2608_shutdown(void *chip) { free_state(static_cast<ym2610_state *>(chip)); }

void ym2608_reset_chip(void *chip)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	FM_OPN *const OPN = &F2608->OPN;
	FM_ST *const ST = &OPN->ST;
	OPNPrescaler_w(OPN, 0, 2);
	F2608->deltat.freq_base = ST->freqbase;
	ssg_reset(*ST);
	ST->busy_expiry_time = attotime::zero;
	// Together with the next line this leaves 0x1f & 0xe3 = 0x03, so only the two timers can
	// interrupt. Bit 7 is clear, which also puts the FM part in three-channel mode.
	ym2608_irq_mask_write(F2608, 0x1f);
	ym2608_flag_control(F2608, 0x1c);
	OPNWriteMode(OPN, 0x27, 0x30);
	OPN->eg_timer = 0;
	OPN->eg_count = 0;
	status_drop(ST, 0xff);
	channels_reset(ST, F2608->CH, 6);
	reset_fm_registers(OPN);
	for (int i = 0; i < 6; i++)
	{
		ADPCM_CH &ch = F2608->adpcm[i];
		ch.start_addr = s_rhythm_start[i];
		ch.end_addr = s_rhythm_end[i];
		ch.step_rate = rhythm_step(*OPN, i < 4 ? 3.0f : 6.0f);
		ch.now_addr = ch.now_step = 0;
		ch.gain_mul = 0;
		// With no bit to set, a rhythm sound that reaches its end stops without leaving a flag.
		ch.end_flag_mask = 0;
		ch.flag = 0;
		ch.adpcm_acc = ch.adpcm_step = ch.adpcm_out = 0;
		ch.mix_target = &OPN->out_adpcm[3];
	}
	F2608->adpcma_total_level = 0x3f;
	F2608->adpcm_arrivedEndAddress = 0;

	YM_DELTAT &deltat = F2608->deltat;
	deltat.freq_base = ST->freqbase;
	deltat.out_base = OPN->out_delta;
	deltat.addr_shift = 5;
	deltat.out_range = 1 << 23;
	deltat.ADPCM_Reset(3, YM_DELTAT::EMULATION_MODE_NORMAL, F2608->device);
}

void ym2608_postload(void *chip)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	if (!F2608)
		return;
	FM_OPN *const OPN = &F2608->OPN;
	OPNPrescaler_w(OPN, 1, 2);
	// Must be done before the delta unit's postload, whose replay of delta-N multiplies by
	// freq_base to get the step size.
	F2608->deltat.freq_base = OPN->ST.freqbase;
	ym2608_irq_mask_write(F2608, F2608->REGS[0x29]);
	OPNWriteMode(OPN, 0x22, F2608->REGS[0x22]);
	replay_fm_registers(OPN, F2608->REGS);
	refresh_env_out(F2608->CH, 6);
	// Levels and panning are replayed but the key register 0x10 is not, since writing it would
	// restart or stop the sounds that the loaded state has playing.
	ym2608_rhythm_write(F2608, 0x01, F2608->REGS[0x11]);
	for (int c = 0; c < 6; c++)
		ym2608_rhythm_write(F2608, 0x08 + c, F2608->REGS[0x18 + c]);
	F2608->deltat.postload(&F2608->REGS[0x100]);
}

void ym2608_clock_changed(void *chip, int clock, int rate)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	F2608->OPN.ST.clock = clock;
	F2608->OPN.ST.rate = rate;
}

int ym2608_write(void *chip, int port, u8 value)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	FM_OPN *const OPN = &F2608->OPN;
	FM_ST *const ST = &OPN->ST;
	int const v = value;
	switch (port & 3)
	{
	case 0:
		ST->address = value;
		F2608->addr_A1 = 0;
		if (v < 0x10)
			ssg_write(*ST, 0, v);
		else if (v >= 0x2d && v <= 0x2f)
		{
			OPNPrescaler_w(OPN, v, 2);
			// The delta unit holds its own copy of freqbase, so a prescaler change has to be
			// passed on to it.
			F2608->deltat.freq_base = ST->freqbase;
		}
		break;

	case 1:
	{
		if (F2608->addr_A1 != 0)
			break;
		int const addr = ST->address;
		F2608->REGS[addr] = value;
		if (addr < 0x10)
			ssg_write(*ST, port, v);
		else if (addr < 0x20)
		{
			update_stream(F2608);
			ym2608_rhythm_write(F2608, addr - 0x10, v);
		}
		else if (addr == 0x29)
			ym2608_irq_mask_write(F2608, value);
		else if (addr < 0x30)
		{
			update_stream(F2608);
			OPNWriteMode(OPN, addr, v);
		}
		else
		{
			update_stream(F2608);
			OPNWriteReg(OPN, addr, v);
		}
		break;
	}

	case 2:
		ST->address = value;
		F2608->addr_A1 = 1;
		break;

	case 3:
	{
		if (F2608->addr_A1 != 1)
			break;
		int const addr = ST->address;
		F2608->REGS[addr | 0x100] = value;
		update_stream(F2608);
		// The second bank is split by address: 0x00 to 0x0f is the delta unit apart from this
		// register, 0x10 is flag control, 0x11 to 0x1f is only stored, and 0x20 upwards is FM.
		if (addr == 0x0e)
		{
			if (F2608->device)
				F2608->device->logerror("YM2608: write to DAC data (unimplemented) value=%02x\n", v);
		}
		else if (addr < 0x10)
			F2608->deltat.ADPCM_Write(addr, v);
		else if (addr == 0x10)
			ym2608_flag_control(F2608, value);
		else if (addr >= 0x20)
			OPNWriteReg(OPN, addr | 0x100, v);
		break;
	}
	}
	return ST->irq;
}

u8 ym2608_read(void *chip, int port)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	FM_ST *const ST = &F2608->OPN.ST;
	int const addr = ST->address;
	switch (port & 3)
	{
	case 0:
		return status_read(ST) & 0x83;
	case 1:
		if (addr < 0x10)
			return ssg_read(*ST);
		return (addr == 0xff) ? 0x01 : 0x00;
	case 2:
		// Shows the flags that flag control has not masked, with bit 7 always let through, and
		// adds the delta unit's busy state as bit 5.
		return u8((status_read(ST) & (F2608->flagmask | 0x80)) | (F2608->deltat.pcm_busy << 5));
	default:
		// This read has side effects: in memory-read mode it moves the delta unit's pointer on and
		// can set its flags.
		if (addr == 0x08)
			return F2608->deltat.ADPCM_Read();
		if (addr == 0x0f)
		{
			if (F2608->device)
				F2608->device->logerror("YM2608 A/D conversion is accessed but not implemented !\n");
			return 0x80;
		}
		return 0;
	}
}

int ym2608_timer_over(void *chip, int timer)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	if (timer == 0)
		update_stream(F2608);
	return timer_over(&F2608->OPN, timer == 1 ? 1 : 0);
}

// Works sample by sample with no blocks: the LFO moves first because the channels use its values,
// then every source sounds, and the mix comes last.
void ym2608_update_one(void *chip, s32 **buffers, int length)
{
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	FM_OPN *const OPN = &F2608->OPN;
	FM_CH *const CH = F2608->CH;
	refresh_channels(OPN, CH, 6);
	for (int i = 0; i < length; i++)
	{
		lfo_advance(OPN);
		clear_accumulators(OPN);
		for (int c = 0; c < 6; c++)
			OPN->out_fm[c] = 0;
		for (int c = 0; c < 6; c++)
			chan_calc(OPN, &CH[c], c);
		if (F2608->deltat.portstate & 0x80)
			F2608->deltat.ADPCM_CALC();
		for (ADPCM_CH &ch : F2608->adpcm)
			if (ch.flag)
				adpcma_advance_channel(F2608, &ch);
		// Clocked after the channels have run, so a new envelope level is first heard in the next
		// sample.
		eg_clock(OPN, CH, 6);

		mix_sample(OPN, all_channels(), [OPN](int c) { return OPN->out_fm[c]; }, buffers[0][i], buffers[1][i]);
	}
	status_raise(&OPN->ST, 0);
}

} // namespace opn
