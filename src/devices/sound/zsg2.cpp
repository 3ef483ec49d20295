// The ZOOM ZSG-2 sample synthesiser.
#include "zsg2.h"

#include "machine/machine.h"

#include <algorithm>
#include <cmath>
#include <span>

// Plays 48 channels of packed samples, four to a 32-bit memory word, into four outputs. Offsets
// below 0x300 reach the sixteen registers of each channel; the rest are control registers, which
// key channels on and off and read sample memory. A write brings the stream up to date before it
// takes effect. Rendering steps each active channel through its blocks, unpacking and filtering a
// block on entry, then interpolates, applies cutoff, volume and the four gains, and ramps volume
// and cutoff toward their targets.
DEFINE_DEVICE_TYPE(ZSG2, zsg2_device, "zsg2", "ZOOM ZSG-2")

namespace {

// notices of what the model does not do
const char *const READ_ADDRESS_NOTICE = "ZSG2 address %04X, contact VEXOdev";
const char *const READ_MASK_NOTICE = "ZSG2 read mask %04X, contact VEXOdev";
const char *const WRITE_MASK_NOTICE = "ZSG2 write mask %04X, contact VEXOdev";

} // anonymous namespace

zsg2_device::zsg2_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ZSG2, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_gain_table{}
	, m_ctrl_reg{}
	, m_sample_count(0)
	, m_rom(*this, DEVICE_SELF)
	, m_mem_words(0)
	, m_ext_read(*this)
	, m_read_address(0)
	, m_stream(nullptr)
{
}

void zsg2_device::device_start()
{
	m_ext_read.resolve();
	m_chan = std::make_unique<zchan[]>(CHANNELS);
	m_stream = stream_alloc(0, 4, int(clock() / 768));

	m_mem_words = u32(m_rom.bytes() / 4);
	// Holds the word each block was last unpacked from. It starts zeroed, and prepare_samples
	// turns zero words away earlier, so an unused entry cannot pass for an unpacked block. The
	// four extra samples allocated below stay zero and serve as the silent block.
	m_mem_copy = std::make_unique<u32[]>(m_mem_words);
	m_full_samples = std::make_unique<s16[]>(std::size_t(m_mem_words) * 4 + 4);
	save_pointer(m_mem_copy, "m_mem_copy", m_mem_words);
	save_pointer(m_full_samples, "m_full_samples", m_mem_words * 4 + 4);
	save_item(m_read_address, "m_read_address");

	// 1 dB steps from -30 dB
	m_gain_table[0] = 0;
	// Entry 31 is 65535 and entry 1 is 2072; entry 0 is true silence.
	for (int n = 1; n < 32; ++n)
		m_gain_table[n] = u16(std::pow(10.0, (n - 31) / 20.0) * 65535.0);

	for (int ch = 0; ch < CHANNELS; ++ch)
	{
		zchan &c = m_chan[ch];
		save_item(c.v, "m_chan[ch].v", ch);
		save_item(c.status, "m_chan[ch].status", ch);
		save_item(c.cur_pos, "m_chan[ch].cur_pos", ch);
		save_item(c.step_ptr, "m_chan[ch].step_ptr", ch);
		save_item(c.step, "m_chan[ch].step", ch);
		save_item(c.start_pos, "m_chan[ch].start_pos", ch);
		save_item(c.end_pos, "m_chan[ch].end_pos", ch);
		save_item(c.loop_pos, "m_chan[ch].loop_pos", ch);
		save_item(c.page, "m_chan[ch].page", ch);
		save_item(c.vol, "m_chan[ch].vol", ch);
		save_item(c.vol_initial, "m_chan[ch].vol_initial", ch);
		save_item(c.vol_target, "m_chan[ch].vol_target", ch);
		save_item(c.vol_delta, "m_chan[ch].vol_delta", ch);
		save_item(c.output_cutoff, "m_chan[ch].output_cutoff", ch);
		save_item(c.output_cutoff_initial, "m_chan[ch].output_cutoff_initial", ch);
		save_item(c.output_cutoff_target, "m_chan[ch].output_cutoff_target", ch);
		save_item(c.output_cutoff_delta, "m_chan[ch].output_cutoff_delta", ch);
		save_item(c.emphasis_filter_state, "m_chan[ch].emphasis_filter_state", ch);
		save_item(c.output_filter_state, "m_chan[ch].output_filter_state", ch);
		save_item(c.output_gain, "m_chan[ch].output_gain", ch);
		save_item(c.samples, "m_chan[ch].samples", ch);
	}
	save_item(m_sample_count, "m_sample_count");
}

void zsg2_device::device_reset()
{
	m_read_address = 0;
	// The register sweep below cannot do this, since chan_w keeps the active flag.
	for (zchan &ch : std::span(m_chan.get(), CHANNELS))
		key_off(ch);
	for (int ch = 0; ch < CHANNELS; ++ch)
		for (int reg = 0; reg < 16; ++reg)
			chan_w(ch, reg, 0);
	m_sample_count = 0;
}


//**************************************************************************
//  SAMPLE MEMORY
//**************************************************************************

u32 zsg2_device::read_memory(u32 offset) const
{
	if (offset >= m_mem_words)
		return 0;
	if (!m_ext_read.isnull())
		return m_ext_read(offset, 0xffffffff);
	return m_rom[int(offset)];
}

// Block word: bits 8-14, 16-22 and 24-30 hold samples 0-2, sample 3 is
// bits 0-3 with 31, 23 and 15 above them; bits 4-7 shift all four down.
const s16 *zsg2_device::prepare_samples(u32 offset)
{
	s16 *const spare = &m_full_samples[std::size_t(m_mem_words) * 4];
	if (offset >= m_mem_words)
		return spare;
	u32 const word = read_memory(offset);
	if (!word)
		return spare;

	s16 *const out = &m_full_samples[std::size_t(offset) * 4];
	// Comparing the word itself also catches memory whose content has changed since the block was
	// unpacked.
	if (word == m_mem_copy[offset])
		return out;
	m_mem_copy[offset] = word;

	int const shift = (word >> 4) & 0x0f;
	u32 const raw[4] = {
		(word >> 8) & 0x7f,
		(word >> 16) & 0x7f,
		(word >> 24) & 0x7f,
		(word & 0x0f) | ((word >> 27) & 0x10) | ((word >> 18) & 0x20) | ((word >> 9) & 0x40),
	};
	// The left shift puts the 7-bit sign at bit 15, so the right shift extends it: raw 0x40 with
	// shift 4 gives -32768 >> 4 = -2048.
	for (int i = 0; i < 4; ++i)
		out[i] = s16(s16(u16(raw[i] << 9)) >> shift);
	return out;
}

void zsg2_device::filter_samples(zchan &ch)
{
	const s16 *const raw = prepare_samples(ch.page | ch.cur_pos);
	// Keeps the previous block's last sample, so interpolation runs across the boundary.
	ch.samples[0] = ch.samples[4];
	// A running sum that leaks 1/64 of itself per sample. Half of it is the output, and only that
	// output is clamped.
	s32 state = ch.emphasis_filter_state;
	for (int i = 0; i < 4; ++i)
	{
		// wrapping, so that a loaded state cannot overflow it
		state = s32(u32(state) + u32(raw[i] - (s32(u32(state) + 32U) >> 6)));
		s32 const filtered = (state > 0xffff) ? 0x7fff : std::max(state >> 1, -0x8000);
		ch.samples[i + 1] = s16(filtered);
	}
	ch.emphasis_filter_state = state;
}


//**************************************************************************
//  REGISTERS
//**************************************************************************

// the low nibble, signed and with bit 3 flipped, shifted by the high nibble
s16 zsg2_device::get_ramp(u8 val)
{
	// The flip makes the value 8 to 15 or -16 to -9 before shifting: 0x47 gives (15 << 4) >> 4 =
	// 15, 0x4F gives -9 and 0x00 gives 0.
	s32 const nibble = ((val & 0x0f) ^ 0x08) - 0x08;
	s16 const shifted = s16(u16(u32(nibble ^ 0x08) << (val >> 4)));
	return s16(shifted >> 4);
}

u16 zsg2_device::ramp(u16 value, s16 delta, u16 target)
{
	// Works in int, so the move stops at the target instead of wrapping: 0x100 plus 0x400 toward
	// 0x300 gives 0x300. A value already beyond the target in delta's direction goes to it at
	// once.
	int const moved = int(value) + delta;
	return u16((delta >= 0) ? std::min(moved, int(target)) : std::max(moved, int(target)));
}

void zsg2_device::key_on(zchan &ch)
{
	ch.status |= STATUS_ACTIVE;
	// render_channel advances before it fetches, so this and the full step_ptr make the first
	// output sample load the start block. A start of 0 wraps here and that advance brings it back.
	ch.cur_pos = ch.start_pos - 1;
	ch.step_ptr = 0x10000;
	ch.vol = 0;
	// Fades in from zero, reaching any target within 64 moves.
	ch.vol_delta = 0x400;
	ch.output_cutoff = ch.output_cutoff_initial;
	ch.output_filter_state = 0;
}

void zsg2_device::key_off(zchan &ch)
{
	ch.vol = 0;
	ch.status &= u16(~STATUS_ACTIVE);
}

// Status, cutoff and volume read back as they stand now, after any ramping; the others return the
// last word written.
u16 zsg2_device::chan_r(int ch, int reg) const
{
	const zchan &c = m_chan[ch];
	switch (reg)
	{
	case 0x3: return c.status;
	case 0x9: return c.output_cutoff;
	case 0xb: return c.vol;
	default: return c.v[reg];
	}
}

void zsg2_device::chan_w(int ch, int reg, u16 data)
{
	zchan &c = m_chan[ch];
	switch (reg)
	{
	// The block address is spread over two registers: 0x3400 here and 0x0212 in register 1 give
	// start 0x1234 on page 0x020000.
	case 0x0: c.start_pos = (c.start_pos & 0xff00) | (data >> 8); break;
	case 0x1:
		c.start_pos = (c.start_pos & 0x00ff) | ((data & 0xff) << 8);
		c.page = u32(data >> 8) << 16;
		break;
	case 0x2: break;
	case 0x3: c.status = u16((c.status & STATUS_ACTIVE) | (data & 0x7fff)); break;
	// A step of 0x10000 is one block of four samples, so 0x3FFF written here plays one source
	// sample per output.
	case 0x4: c.step = u32(data) + 1; break;
	case 0x5:
		c.loop_pos = (c.loop_pos & 0xff00) | (data & 0xff);
		c.output_gain[3] = u8(data >> 8);
		break;
	case 0x6: c.end_pos = data; break;
	case 0x7:
		c.loop_pos = (c.loop_pos & 0x00ff) | ((data & 0xff) << 8);
		c.output_gain[2] = u8(data >> 8);
		break;
	case 0x8: c.output_cutoff_initial = data; break;
	case 0x9: c.output_cutoff = data; break;
	case 0xa: c.vol_initial = data; break;
	case 0xb: c.vol = data; break;
	case 0xc: c.output_cutoff_target = data; break;
	case 0xd:
		c.output_gain[1] = u8(data >> 8);
		c.output_cutoff_delta = get_ramp(u8(data));
		break;
	case 0xe: c.vol_target = data; break;
	default:
		c.output_gain[0] = u8(data >> 8);
		c.vol_delta = get_ramp(u8(data));
		break;
	}
	c.v[reg] = data;
}

u16 zsg2_device::control_r(int reg)
{
	switch (reg)
	{
	case 0x14: return 0;
	case 0x1e: return u16(read_memory(m_read_address));
	case 0x1f: return u16(read_memory(m_read_address) >> 16);
	default: return (reg < 0x20) ? m_ctrl_reg[reg] : 0;
	}
}

void zsg2_device::control_w(int reg, u16 data)
{
	switch (reg)
	{
	case 0x00: case 0x01: case 0x02:
		// Bit 2 of register 1 keys channel 16 * 1 + 2 = 18.
		for (int b = 0; b < 16; ++b)
			if (data & (1 << b))
				key_on(m_chan[16 * reg + b]);
		return;

	case 0x04: case 0x05: case 0x06:
		for (int b = 0; b < 16; ++b)
			if (data & (1 << b))
				key_off(m_chan[16 * (reg - 4) + b]);
		return;

	case 0x1c:
		if (data & 3)
			machine().popmessage(READ_ADDRESS_NOTICE, data);
		// The host writes a byte address in halves, kept as a word address: 0x5678 here and 0x1234
		// in 0x1D make 0x048D159E, a quarter of 0x12345678.
		m_read_address = (m_read_address & 0x3fffc000) | (data >> 2);
		return;

	case 0x1d:
		m_read_address = (m_read_address & 0x3fff) | (u32(data) << 14);
		return;

	default:
		if (reg < 0x20)
			m_ctrl_reg[reg] = data;
		logerror("ZSG2 control   %02X = %04X\n", reg, data);
		return;
	}
}

u16 zsg2_device::read(offs_t offset, u16 mem_mask)
{
	if (mem_mask != 0xffff)
	{
		machine().popmessage(READ_MASK_NOTICE, mem_mask);
		return 0;
	}
	if (offset < 0x300)
		return chan_r(int(offset >> 4), int(offset & 0xf));
	return control_r(int(offset - 0x300));
}

void zsg2_device::write(offs_t offset, u16 data, u16 mem_mask)
{
	if (mem_mask != 0xffff)
	{
		machine().popmessage(WRITE_MASK_NOTICE, mem_mask);
		return;
	}
	m_stream->update();
	if (offset < 0x300)
		chan_w(int(offset >> 4), int(offset & 0xf), data);
	else
		control_w(int(offset - 0x300), data);
}


//**************************************************************************
//  SOUND GENERATION
//**************************************************************************

// A channel's samples added into the chunk's four mixes; sample i of the
// chunk ramps when the count of samples before it is odd.
void zsg2_device::render_channel(zchan &ch, s32 (*mix)[RENDER_CHUNK], int count, u32 sample_count)
{
	// Bit 7 of a gain inverts the signal and the low five bits index the table.
	s32 gains[4];
	for (int k = 0; k < 4; ++k)
	{
		u8 const g = ch.output_gain[k];
		gains[k] = (g & 0x80) ? -s32(m_gain_table[g & 0x1f]) : s32(m_gain_table[g & 0x1f]);
	}
	u32 step_ptr = ch.step_ptr;
	u32 const step = ch.step;
	s32 filter_state = ch.output_filter_state;
	u16 vol = ch.vol;
	u16 cutoff = ch.output_cutoff;

	for (int i = 0; i < count; ++i)
	{
		step_ptr += step;
		if (step_ptr >= 0x10000)
		{
			if (++ch.cur_pos >= ch.end_pos)
			{
				ch.cur_pos = ch.loop_pos;
				// A loop of one block or less marks a one-shot sample, which ends here.
				if (ch.loop_pos + 1 >= ch.end_pos)
				{
					key_off(ch);
					// The local copy is written back after the loop and would otherwise undo the
					// zero from key_off.
					vol = 0;
					break;
				}
			}
			// Applies on a key on and on a loop back to the start, so the start block is always
			// filtered from the same state.
			if (ch.cur_pos == ch.start_pos)
				ch.emphasis_filter_state = 0;
			step_ptr &= 0xffff;
			filter_samples(ch);
		}

		// The top two bits pick the sample and the other fourteen are the fraction: 0x6000 is
		// halfway between samples 1 and 2.
		int const index = int(step_ptr >> 14) & 3;
		s32 const fraction = s32((step_ptr << 2) & 0xffff);
		s32 const a = ch.samples[index];
		// Cutting the difference to 16 bits keeps its product with the fraction inside 32 bits.
		s32 const d = s16(ch.samples[index + 1] - a);
		s32 const s = a + ((d * fraction) >> 16);

		// 32-bit wrapping arithmetic, as the chip's accumulator
		u32 const state = u32(filter_state) + u32(s - (filter_state >> 16)) * cutoff;
		s32 const y = s32(state) >> 16;
		// With a cutoff of zero the filter would hold its level for good, so the state is halved
		// at each sample instead.
		filter_state = cutoff ? s32(state) : (s32(state) >> 1);

		s32 const v = (y * vol) >> 16;
		for (int k = 0; k < 4; ++k)
			mix[k][i] += (v * gains[k]) >> 16;

		// the ramps move on every other output sample
		if ((sample_count + u32(i)) & 1)
		{
			vol = ramp(vol, ch.vol_delta, ch.vol_target);
			cutoff = ramp(cutoff, ch.output_cutoff_delta, ch.output_cutoff_target);
		}
	}
	ch.step_ptr = step_ptr;
	ch.output_filter_state = filter_state;
	ch.vol = vol;
	ch.output_cutoff = cutoff;
}

void zsg2_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	s32 mix[4][RENDER_CHUNK];
	for (int done = 0; done < samples; )
	{
		int const count = std::min(samples - done, RENDER_CHUNK);
		for (auto &out : mix)
			std::fill_n(out, count, 0);
		for (zchan &ch : std::span(m_chan.get(), CHANNELS))
			if (ch.status & STATUS_ACTIVE)
				render_channel(ch, mix, count, m_sample_count);
		for (int k = 0; k < 4; ++k)
			for (int i = 0; i < count; ++i)
				outputs[k][done + i] = std::clamp(mix[k][i], -32768, 32767);
		// Advanced after all channels have used it, so they ramp on the same samples and the
		// odd-even rhythm carries across chunks.
		m_sample_count += u32(count);
		done += count;
	}
}
