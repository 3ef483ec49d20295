// The AY-3-8910 PSG family: registers, generators, reset and clocking, and
// the output stage that turns levels into resistor-network values.
#include "ay8910.h"

#include "machine/machine.h"
#include "osdcore.h"

#include <cmath>
#include <vector>

// Emulates a family of programmable sound generators on one shared class. Bus writes latch a
// register number and then change that register; sound_stream_update steps the tones, noise and
// envelopes sample by sample, gates three channels and looks up their levels in tables. Those
// tables come from a resistor-divider model and are built in device_start, so the flags, loads and
// output count must be settled by then. The variants differ mainly in constructor arguments: level
// model, outputs, ports and feature bits.
DEFINE_DEVICE_TYPE(AY8910, ay8910_device, "ay8910", "AY-3-8910A PSG")
DEFINE_DEVICE_TYPE(AY8912, ay8912_device, "ay8912", "AY-3-8912A PSG")
DEFINE_DEVICE_TYPE(AY8913, ay8913_device, "ay8913", "AY-3-8913 PSG")
DEFINE_DEVICE_TYPE(AY8914, ay8914_device, "ay8914", "AY-3-8914A PSG")
DEFINE_DEVICE_TYPE(AY8930, ay8930_device, "ay8930", "AY8930 EPSG")
DEFINE_DEVICE_TYPE(YM2149, ym2149_device, "ym2149", "YM2149 SSG")
DEFINE_DEVICE_TYPE(YM3439, ym3439_device, "ym3439", "YM3439 SSGC")
DEFINE_DEVICE_TYPE(YMZ284, ymz284_device, "ymz284", "YMZ284 SSGL")
DEFINE_DEVICE_TYPE(YMZ294, ymz294_device, "ymz294", "YMZ294 SSGLP")
DEFINE_DEVICE_TYPE(SUNSOFT_5B_SOUND, sunsoft_5b_sound_device, "sunsoft_5b_sound", "Sunsoft/Yamaha 5B 6630B (Sound)")

const ay8910_device::ay_ym_param ay8910_device::ay8910_param =
{
	800000, 8000000, 16,
	{ 15950, 15350, 15090, 14760, 14275, 13620, 12890, 11370, 10600, 8590, 7190, 5985, 4820, 3945, 3017, 2345 }
};

// Resistance falls as the level rises. Level n equals entry 2n + 1 of the 32-step envelope table
// below: level 4 is 15864, which is entry 9 there.
const ay8910_device::ay_ym_param ay8910_device::ym2149_param =
{
	630, 801, 16,
	{ 73770, 37586, 27458, 21451, 15864, 12371, 8922, 6796, 4763, 3521, 2403, 1737, 1123, 762, 438, 251 }
};

const ay8910_device::ay_ym_param ay8910_device::ym2149_param_env =
{
	630, 801, 32,
	{ 103350, 73770, 52657, 37586, 32125, 27458, 24269, 21451, 18447, 15864, 14009, 12371, 10506, 8922, 7787, 6796,
	  5689, 4763, 4095, 3521, 2909, 2403, 2043, 1737, 1397, 1123, 925, 762, 578, 438, 332, 251 }
};

// transconductances in units of 1e-6
const ay8910_device::mosfet_param ay8910_device::ay8910_mosfet_param =
{
	1.465385778, 4.9, 16,
	{ 0.00076, 0.80536, 1.13106, 1.65952, 2.42261, 3.60536, 5.34893, 8.96871,
	  10.97202, 19.3237, 29.01935, 38.82026, 55.50539, 78.44395, 109.49257, 153.72985 }
};

// Indexed by the AY8914 bus offset, giving the register number the shared code uses: offset 3
// reaches register 11 and offset 10 reaches 13. Every entry is below 16, so the upper-nibble check
// in ay8910_write_ym passes.
const u8 ay8910_device::mapping8914to8910[16] = { 0, 2, 4, 11, 1, 3, 5, 12, 7, 6, 13, 8, 9, 10, 14, 15 };

// High time over 32 steps, one bit per step: 1, 2, 4, 8, 16, 24, 28, 30 and 31 bits set. Entry 8
// is reached through bit 3 of the duty register.
const u32 ay8910_device::duty_cycle[9] =
{
	0x80000000, 0xc0000000, 0xf0000000, 0xff000000, 0xffff0000, 0xffffff00, 0xfffffff0, 0xfffffffc, 0xfffffffe,
};

namespace {

// Bits clear here read back as 0 whatever was written: 0xff written to register 1 reads as 0x0f.
// The write side stores the byte unmasked.
constexpr u8 s_read_mask_8910[16] = { 0xff, 0x0f, 0xff, 0x0f, 0xff, 0x0f, 0x1f, 0xff, 0x1f, 0x1f, 0x1f, 0xff, 0xff, 0x0f, 0xff, 0xff };
// Registers 8 to 10 keep six bits rather than five, as the envelope field in the volume is two
// bits wide on this chip.
constexpr u8 s_read_mask_8914[16] = { 0xff, 0x0f, 0xff, 0x0f, 0xff, 0x0f, 0x1f, 0xff, 0x3f, 0x3f, 0x3f, 0xff, 0xff, 0x0f, 0xff, 0xff };

} // anonymous namespace

ay8910_device::ay8910_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, AY8910, tag, owner, clock, PSG_KIND_AY, 3, 2)
{
}

// Legacy output is the default until set_flags replaces it. The noise register starts at 0 and
// gets its working seed in ay8910_reset_ym.
ay8910_device::ay8910_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
		psg_type_t psg_type, int streams, int ioports, int features)
	: device_t(mconfig, type, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_psg_type(psg_type)
	, m_outputs(streams)
	, m_port_count(ioports)
	, m_features(features)
	, m_flags(AY8910_LEGACY_OUTPUT)
	, m_env_mask(0)
	, m_env_rate(0)
	, m_zero_off(0)
	, m_level_param(nullptr)
	, m_env_param(nullptr)
	, m_load_ohms{ 1000, 1000, 1000 }
	, m_regs{}
	, m_register_latch(0)
	, m_active(false)
	, m_last_enable(0)
	, m_tone{}
	, m_envelope{}
	, m_count_noise(0)
	, m_prescale_noise(0)
	, m_rng(0)
	, m_mode(0)
	, m_gate{}
	, m_level_table{}
	, m_env_level_table{}
	, m_stream(nullptr)
	, m_port_a_in(*this)
	, m_port_b_in(*this)
	, m_port_a_out(*this)
	, m_port_b_out(*this)
{
	// Runs in the body because it reads m_features, and fills the mask, rate and table pointers. A
	// chip with the expanded mode takes the YM model whatever kind was passed.
	set_type((m_features & FEATURE_EXPANDED_MODE) ? PSG_KIND_YM : psg_type);
}

// The trailing arguments are the level kind, the number of outputs, the number of ports and then
// the feature bits.
ay8912_device::ay8912_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, AY8912, tag, owner, clock, PSG_KIND_AY, 3, 1) { }
ay8913_device::ay8913_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, AY8913, tag, owner, clock, PSG_KIND_AY, 3, 0) { }
ay8914_device::ay8914_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, AY8914, tag, owner, clock, PSG_KIND_AY, 3, 2, FEATURE_TWO_BIT_ENVELOPE) { }
ay8930_device::ay8930_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, AY8930, tag, owner, clock, PSG_KIND_YM, 3, 2, FEATURE_PIN26_CLOCK_SELECT | FEATURE_EXPANDED_MODE) { }
ym2149_device::ym2149_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, YM2149, tag, owner, clock, PSG_KIND_YM, 3, 2, FEATURE_PIN26_CLOCK_SELECT) { }
ym3439_device::ym3439_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, YM3439, tag, owner, clock, PSG_KIND_YM, 3, 2, FEATURE_PIN26_CLOCK_SELECT) { }
// With one output, the three channels go through the combined mix table instead of separate ones.
ymz284_device::ymz284_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, YMZ284, tag, owner, clock, PSG_KIND_YM, 1, 0) { }
ymz294_device::ymz294_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, YMZ294, tag, owner, clock, PSG_KIND_YM, 1, 0) { }
sunsoft_5b_sound_device::sunsoft_5b_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, SUNSOFT_5B_SOUND, tag, owner, clock, PSG_KIND_YM, 1, 0, FEATURE_INTERNAL_DIVIDER) { }

// Picks the envelope resolution together with its speed. The AY counts 16 steps at two samples per
// period unit and the YM 32 steps at one, so a full sweep takes 32 samples per unit on both.
void ay8910_device::set_type(psg_type_t psg_type)
{
	m_psg_type = psg_type;
	if (psg_type == PSG_KIND_AY)
	{
		m_env_mask = 0x0f;
		m_env_rate = 2;
		m_zero_off = 1;
		m_level_param = &ay8910_param;
		m_env_param = &ay8910_param;
	}
	else
	{
		m_env_mask = 0x1f;
		m_env_rate = 1;
		m_zero_off = 0;
		m_level_param = &ym2149_param;
		m_env_param = &ym2149_param_env;
	}
	// Such a chip's stream runs 16 times faster, so envelope periods need 16 times the samples to
	// last as long. The rate is assigned afresh above, so a repeated call does not compound it.
	if (m_features & FEATURE_EXPANDED_MODE)
		m_env_rate *= 16;
}

// Samples per second for a master clock: 2000000 gives 250000, or 125000 when halved; with the
// expanded feature it gives 4000000 or 2000000. The feature decides, not the mode currently
// selected, so switching modes leaves the rate alone.
int ay8910_device::stream_rate(int clock) const
{
	bool const expanded = m_features & FEATURE_EXPANDED_MODE;
	bool const halved = ((m_flags & AY8910_PIN26_LOW) && (m_features & FEATURE_PIN26_CLOCK_SELECT))
			|| (m_features & FEATURE_INTERNAL_DIVIDER);
	if (halved)
		return expanded ? clock : clock / 16;
	return expanded ? clock * 2 : clock / 8;
}

// Has no effect until device_start has made the stream.
void ay8910_device::ay_set_clock(int clock)
{
	if (m_stream)
		m_stream->set_sample_rate(stream_rate(clock));
}

void ay8910_device::device_clock_changed()
{
	ay_set_clock(int(clock()));
}

// The data argument is ignored; the call itself is the event. Repeating the level already set
// leaves the stream alone.
void ay8910_device::set_pin26_low_w(u8)
{
	if ((m_features & FEATURE_PIN26_CLOCK_SELECT) && !(m_flags & AY8910_PIN26_LOW))
	{
		m_flags |= AY8910_PIN26_LOW;
		ay_set_clock(int(clock()));
	}
}

void ay8910_device::set_pin26_high_w(u8)
{
	if ((m_features & FEATURE_PIN26_CLOCK_SELECT) && (m_flags & AY8910_PIN26_LOW))
	{
		m_flags &= ~AY8910_PIN26_LOW;
		ay_set_clock(int(clock()));
	}
}

// Volume is a percentage, so 50 gives a gain of 0.5. Channel -1 addresses every output, and a
// single-output chip ignores the channel number. The stream must already exist.
void ay8910_device::set_volume(int channel, int volume)
{
	for (int n = 0; n < m_outputs; n++)
		if (channel == -1 || m_outputs == 1 || channel == n)
			m_stream->set_output_gain(n, float(volume / 100.0));
}

// Restarts the sweep with a new shape. Step counts down from the mask to 0, and XOR with attack
// can turn that into a rise: with mask 0x1f and attack set, step 0x1f gives volume 0 and step 0
// gives 0x1f.
void ay8910_device::set_shape(envelope_t &env, u8 shape)
{
	env.attack = (shape & 0x04) ? m_env_mask : 0x00;
	if ((shape & 0x08) == 0)
	{
		// With bit 3 clear the shape plays once and ends at 0. A rising one needs alternate to get
		// there: attack flips to 0 at the end, and step 0 then gives volume 0.
		env.hold = 1;
		env.alternate = env.attack;
	}
	else
	{
		// Shape 0x0d rises and holds at the top; 0x0e rises and falls without end.
		env.hold = shape & 0x01;
		env.alternate = shape & 0x02;
	}
	env.step = s8(m_env_mask);
	env.holding = 0;
	env.volume = u32(env.step ^ env.attack);
}

// The period is 12 bits wide, or 16 in expanded mode: fine 0x34 with coarse 0x12 gives 0x234 or
// 0x1234. The running count is kept, so the new length applies to the period already under way.
void ay8910_device::update_tone_period(int channel)
{
	u8 const coarse_mask = is_expanded_mode() ? 0xff : 0x0f;
	m_tone[channel].period = m_regs[channel * 2] + ((m_regs[channel * 2 + 1] & coarse_mask) << 8);
}

// Reports direction changes to the port handlers. A set bit makes the port an output driving its
// stored byte; a clear bit makes it an input, reported as 0xff. An m_last_enable of -1 forces both
// reports.
void ay8910_device::port_directions(int v)
{
	if ((m_last_enable == -1) || ((m_last_enable & 0x40) != (v & 0x40)))
		if (!m_port_a_out.isnull())
			m_port_a_out(0, (v & 0x40) ? m_regs[14] : 0xff, 0xff);
	if ((m_last_enable == -1) || ((m_last_enable & 0x80) != (v & 0x80)))
		if (!m_port_b_out.isnull())
			m_port_b_out(0, (v & 0x80) ? m_regs[15] : 0xff, 0xff);
	m_last_enable = v;
}

// Stores a value and applies its side effects. r runs from 0 to 31, with the second bank from 16
// up. It does not render the stream itself; ay8910_write_ym does that first.
void ay8910_device::ay8910_write_reg(int r, int v)
{
	// Both banks share register 13, so 0x1d lands here too and software can leave expanded mode
	// from either bank.
	if ((r & 0x0f) == 13)
	{
		m_regs[0x0d] = u8(v);
		if (m_features & FEATURE_EXPANDED_MODE)
		{
			// The upper nibble selects the mode: 0xa and 0xb are expanded, and bit 0 picks the
			// bank. Going from 0xa0 to 0xb0 therefore switches bank without clearing anything.
			u8 const mode = u8((v & 0xff) >> 4);
			if (mode != m_mode)
			{
				bool const was_expanded = (m_mode & 0x0e) == 0x0a;
				bool const now_expanded = (mode & 0x0e) == 0x0a;
				m_mode = mode;
				if (was_expanded != now_expanded)
				{
					// Crossing between the modes zeroes both banks. Stopping at 12 keeps register
					// 13 out, so the nested calls cannot come back into this branch, and the
					// stored port bytes survive; clearing register 7 does turn both ports to
					// input.
					for (int i = 0; i < 13; i++)
					{
						ay8910_write_reg(i, 0);
						ay8910_write_reg(i + 0x10, 0);
					}
				}
				else if (mode != 0 && !now_expanded)
					logerror("warning: activated unknown mode %02x at %s\n", mode, name());
			}
		}
		if (v & 0x0f)
			osd_printf_verbose("EShape\n");
		// Even a write that repeats the old value restarts the envelope.
		set_shape(m_envelope[0], m_regs[0x0d]);
		return;
	}

	m_regs[r] = u8(v);
	switch (r)
	{
	case 0x00: case 0x01: update_tone_period(0); break;
	case 0x02: case 0x03: update_tone_period(1); break;
	case 0x04: case 0x05: update_tone_period(2); break;
	case 0x07: port_directions(m_regs[7]); break;
	// Stored whole, because where the envelope bits sit depends on the mode; channel_part splits
	// them off.
	case 0x08: case 0x09: case 0x0a: m_tone[r - 0x08].volume = m_regs[r]; break;
	case 0x0c:
		if (v & 0x0f)
			osd_printf_verbose("ECoarse\n");
		[[fallthrough]];
	case 0x0b:
		m_envelope[0].period = m_regs[0x0b] + (m_regs[0x0c] << 8);
		break;
	case 0x0e:
		// While the port is an input the byte is merely kept; port_directions sends it once bit 6
		// gets set.
		if (m_regs[7] & 0x40)
		{
			if (!m_port_a_out.isnull())
				m_port_a_out(0, m_regs[14], 0xff);
			else
				logerror("warning: unmapped write %02x to %s Port A\n", v, name());
		}
		break;
	case 0x0f:
		if (m_regs[7] & 0x80)
		{
			if (!m_port_b_out.isnull())
				m_port_b_out(0, m_regs[15], 0xff);
			else
				logerror("warning: unmapped write %02x to %s Port B\n", v, name());
		}
		break;
	// Envelopes 1 and 2 are heard in expanded mode alone; otherwise all three channels follow
	// envelope 0.
	case 0x10: case 0x11: m_envelope[1].period = m_regs[0x10] + (m_regs[0x11] << 8); break;
	case 0x12: case 0x13: m_envelope[2].period = m_regs[0x12] + (m_regs[0x13] << 8); break;
	case 0x14: set_shape(m_envelope[1], m_regs[0x14]); break;
	case 0x15: set_shape(m_envelope[2], m_regs[0x15]); break;
	case 0x16: case 0x17: case 0x18: m_tone[r - 0x16].duty = m_regs[r]; break;
	// These slots discard what is written and so read back as 0.
	case 0x1b: case 0x1c: case 0x1e: case 0x1f: m_regs[r] = 0; break;
	default: break;
	}
}

void ay8910_device::ay8910_write_ym(int addr, u8 data)
{
	if (!(addr & 1))
	{
		// The upper four bits must be 0 to select the chip. After 0x17, data writes are dropped
		// and reads return -1 until a matching address arrives.
		m_active = (data >> 4) == 0;
		if (m_active)
			m_register_latch = data & 0x0f;
		else
			logerror("%s: warning - %s upper address mismatch\n", machine().describe_context(), name());
		return;
	}
	if (!m_active)
		return;
	int const r = m_register_latch + get_register_bank();
	// Renders up to now with the old value, or the change would reach samples that lie before it.
	// An unchanged value can skip this, except in register 13, where it still restarts the
	// envelope.
	if (m_register_latch == 13 || m_regs[r] != data)
		m_stream->update();
	ay8910_write_reg(r, data);
}

// Returns -1 when the chip is not selected; data_r and psg_read narrow that to 0xff.
int ay8910_device::ay8910_read_ym()
{
	if (!m_active)
		return -1;
	int r = m_register_latch + get_register_bank();
	int value;
	if ((r & 0x0f) == 13)
	{
		r = 13;
		value = m_regs[0x0d];
	}
	else if (r == 14)
	{
		if (m_regs[7] & 0x40)
			logerror("%s: warning - read from %s Port A set as output\n", machine().describe_context(), name());
		// The value on the pins replaces the stored byte. With no handler bound, the read falls
		// back to what the register holds.
		if (!m_port_a_in.isnull())
			m_regs[14] = m_port_a_in(0, 0xff);
		else
			logerror("%s: warning - read 8910 Port A\n", machine().describe_context());
		value = m_regs[14];
	}
	else if (r == 15)
	{
		if (m_regs[7] & 0x80)
			logerror("%s: warning - read from 8910 Port B set as output\n", machine().describe_context());
		if (!m_port_b_in.isnull())
			m_regs[15] = m_port_b_in(0, 0xff);
		else
			logerror("%s: warning - read 8910 Port B\n", machine().describe_context());
		value = m_regs[15];
	}
	else
		value = m_regs[r];

	// Second-bank numbers run past the 16-entry masks. Types other than these two return the
	// stored bits as they are.
	if (r < 16)
	{
		if (type() == AY8910)
			value &= s_read_mask_8910[r];
		else if (type() == AY8914)
			value &= s_read_mask_8914[r];
	}
	return value;
}

// Offsets 0 and 3 latch an address, 2 writes data and 1 does nothing.
void ay8910_device::write_bc1_bc2(offs_t offset, u8 data)
{
	switch (offset & 3)
	{
	case 0: case 3: ay8910_write_ym(0, data); break;
	case 2: ay8910_write_ym(1, data); break;
	default: break;
	}
}

// Moves the shared latch, so a following data_r or data_w goes to this same register.
u8 ay8914_device::read(offs_t offset)
{
	ay8910_write_ym(0, mapping8914to8910[offset & 0x0f]);
	return u8(ay8910_read_ym());
}

void ay8914_device::write(offs_t offset, u8 data)
{
	ay8910_write_ym(0, mapping8914to8910[offset & 0x0f]);
	ay8910_write_ym(1, data);
}

// m_mode must be 0 before the loop so that the write to register 13 sees no mode change. Registers
// 14 and 15 are not written and keep their bytes.
void ay8910_device::ay8910_reset_ym()
{
	m_active = false;
	m_register_latch = 0;
	// The feedback is the XOR of two of the register's own bits, so a seed of 0 would stay 0 for
	// good.
	m_rng = 1;
	m_mode = 0;
	for (tone_t &t : m_tone)
		t = tone_t{};
	for (envelope_t &e : m_envelope)
		e = envelope_t{};
	m_count_noise = 0;
	m_prescale_noise = 0;
	// Makes the write to register 7 below report both ports as inputs, whatever they were before.
	m_last_enable = -1;
	for (int i = 0; i < 14; i++)
		ay8910_write_reg(i, 0);
}

void ay8910_device::device_reset()
{
	ay8910_reset_ym();
}

void ay8910_device::psg_set_clock(device_t *device, int clock) { static_cast<ay8910_device *>(device)->ay_set_clock(clock); }
void ay8910_device::psg_write(device_t *device, int address, int data) { static_cast<ay8910_device *>(device)->ay8910_write_ym(address, u8(data)); }
int ay8910_device::psg_read(device_t *device) { return static_cast<ay8910_device *>(device)->ay8910_read_ym() & 0xff; }
void ay8910_device::psg_reset(device_t *device) { static_cast<ay8910_device *>(device)->ay8910_reset_ym(); }

// Treats each level as a voltage divider: level resistor and pull-up feed the node, load and
// pull-down drain it. For the AY model at 1000 ohms, level 15 gives about 0.2995, stored as 9815
// when not normalised.
void ay8910_device::build_single_table(double load_ohms, ay_ym_param const *param, bool normalise, int *table, int zero_off) const
{
	double temp[32];
	double min = 10.0, max = 0.0;
	for (int j = 0; j < param->level_count; j++)
	{
		double const rt = param->level_ohms[j];
		// With zero_off, level 0 loses its pull-up and so comes out lower.
		double const up = (j == 0 && zero_off) ? 0.0 : 1.0;
		double const t = (1.0 / rt + up / param->pullup_ohms) / (1.0 / param->pulldown_ohms + 1.0 / load_ohms + 1.0 / rt + up / param->pullup_ohms);
		temp[j] = t;
		min = std::min(min, t);
		max = std::max(max, t);
	}
	// Normalised values run from -4095 at the lowest level to 12287 at the highest, because a
	// quarter of the range is taken off first.
	for (int j = 0; j < param->level_count; j++)
		table[j] = normalise ? int(((temp[j] - min) / (max - min) - 0.25) * 32767.0 * 0.5) : int(temp[j] * 32767.0);
}

void ay8910_device::build_mixer_table()
{
	bool const normalise = m_flags & AY8910_LEGACY_OUTPUT;
	if (normalise)
		logerror("%s using legacy output levels!\n", name());

	if (m_flags & AY8910_RESISTOR_OUTPUT)
	{
		if (m_psg_type != PSG_KIND_AY)
			fatalerror("AY8910_RESISTOR_OUTPUT currently only supported for AY8910 devices.");
		// Here the tables hold ohms, not samples. The voltage across the load is solved from a
		// quadratic, then expressed as the resistor to 5 volts that would give the same voltage.
		for (int n = 0; n < 3; n++)
		{
			double const rl = m_load_ohms[n];
			for (int j = 0; j < ay8910_mosfet_param.level_count; j++)
			{
				double const k = ay8910_mosfet_param.transconductance[j] / 1.0e6;
				double const d = ay8910_mosfet_param.v_gate - ay8910_mosfet_param.v_threshold;
				double const p = 1.0 / (2.0 * k * rl) + d;
				double const vs = p - std::sqrt(p * p - d * d);
				double const r = rl * (5.0 / vs - 1.0);
				// Gives nearly closed levels a common ceiling: level 0 at 1000 ohms works out
				// above 500 million and is cut to 268435456.
				int const value = (r > double(1 << 28)) ? (1 << 28) : int(r);
				m_level_table[n][j] = value;
				m_env_level_table[n][j] = value;
			}
		}
		return;
	}

	if (m_outputs > 1)
	{
		for (int n = 0; n < 3; n++)
		{
			build_single_table(m_load_ohms[n], m_level_param, normalise, m_level_table[n], m_zero_off);
			build_single_table(m_load_ohms[n], m_env_param, normalise, m_env_level_table[n], 0);
		}
		return;
	}

	// Channels sharing one load do not add up linearly, so each combination gets its own entry:
	// three 5-bit levels and three table-select bits make 18 bits.
	std::vector<double> temp(1 << 18, 0.0);
	double min = 10.0, max = 0.0;
	double const rl = m_load_ohms[0];
	double const ru = m_level_param->pullup_ohms;
	double const rd = m_level_param->pulldown_ohms;
	for (int e = 0; e < 8; e++)
	{
		ay_ym_param const *const par[3] = {
			(e & 1) ? m_env_param : m_level_param, (e & 2) ? m_env_param : m_level_param, (e & 4) ? m_env_param : m_level_param };
		for (int j3 = 0; j3 < par[2]->level_count; j3++)
		{
			for (int j2 = 0; j2 < par[1]->level_count; j2++)
			{
				for (int j1 = 0; j1 < par[0]->level_count; j1++)
				{
					// n counts the pull-ups that conduct. On the AY model a channel at fixed level
					// 0 drops out, while one on the envelope still counts.
					double n = 3.0;
					if (m_zero_off)
						n = double(((e & 1) || j1) + ((e & 2) || j2) + ((e & 4) || j3));
					double const r1 = 1.0 / par[0]->level_ohms[j1];
					double const r2 = 1.0 / par[1]->level_ohms[j2];
					double const r3 = 1.0 / par[2]->level_ohms[j3];
					double const num = n / ru + r1 + r2 + r3;
					double const den = 3.0 / rd + n / ru + 1.0 / rl + r1 + r2 + r3;
					double const t = num / den;
					// Must match the layout channel_part returns. Channel 0 on the envelope at 15
					// and channel 1 at fixed level 3 give 15 + 96 + 32768 = 32879.
					int const index = j1 | (j2 << 5) | (j3 << 10) | (e << 15);
					temp[std::size_t(index)] = t;
					min = std::min(min, t);
					max = std::max(max, t);
				}
			}
		}
	}
	// Slots for levels a table lacks are still 0 in temp and are never looked up. Normalised
	// output spans 0 to 98301, three times 32767.
	for (std::size_t i = 0; i < temp.size(); i++)
		m_mix3_table[i] = normalise ? int((temp[i] - min) / (max - min) * 32767.0 * 3.0) : int(temp[i] * 32767.0);
}

// The ranges are those the generators keep: duty_cycle, for one, is a shift count into a 32-bit
// pattern. Gates are left out because they are recomputed for each sample, and tables because
// device_start builds them.
void ay8910_device::ay8910_statesave()
{
	save_item(m_tone, &tone_t::period, "m_tone.period");
	save_item(m_tone, &tone_t::volume, "m_tone.volume");
	save_item(m_tone, &tone_t::duty, "m_tone.duty");
	save_item(m_tone, &tone_t::count, "m_tone.count");
	save_item(m_tone, &tone_t::duty_cycle, "m_tone.duty_cycle").range(0, 31);
	save_item(m_tone, &tone_t::output, "m_tone.output").range(0, 1);
	save_item(m_envelope, &envelope_t::period, "m_envelope.period");
	save_item(m_envelope, &envelope_t::count, "m_envelope.count");
	save_item(m_envelope, &envelope_t::step, "m_envelope.step").range(0, m_env_mask);
	save_item(m_envelope, &envelope_t::volume, "m_envelope.volume").range(0, m_env_mask);
	save_item(m_envelope, &envelope_t::hold, "m_envelope.hold");
	save_item(m_envelope, &envelope_t::alternate, "m_envelope.alternate");
	save_item(m_envelope, &envelope_t::attack, "m_envelope.attack");
	save_item(m_envelope, &envelope_t::holding, "m_envelope.holding");
	save_item(m_active, "m_active");
	save_item(m_register_latch, "m_register_latch").range(0, 15);
	save_item(m_regs, "m_regs");
	save_item(m_last_enable, "m_last_enable");
	save_item(m_count_noise, "m_count_noise");
	save_item(m_prescale_noise, "m_prescale_noise");
	save_item(m_rng, "m_rng");
	save_item(m_mode, "m_mode").range(0, 15);
	save_item(m_flags, "m_flags");
}

void ay8910_device::device_start()
{
	if (m_port_count < 1 && (!m_port_a_in.isnull() || !m_port_a_out.isnull()))
		fatalerror("Device '%s' is a %s and has no port A!", tag(), name());
	if (m_port_count < 2 && (!m_port_b_in.isnull() || !m_port_b_out.isnull()))
		fatalerror("Device '%s' is a %s and has no port B!", tag(), name());

	m_port_a_in.resolve();
	m_port_b_in.resolve();
	m_port_a_out.resolve();
	m_port_b_out.resolve();

	// Must come before the tables and the stream, as both depend on m_outputs.
	if ((m_flags & AY8910_SINGLE_OUTPUT) && m_outputs > 1)
	{
		logerror("%s device using single output!\n", name());
		m_outputs = 1;
	}

	m_mix3_table = std::make_unique<int[]>(1 << 18);
	build_mixer_table();

	int const master = int(clock());
	m_stream = stream_alloc(0, m_outputs, (m_features & FEATURE_EXPANDED_MODE) ? master * 2 : master / 8);
	// The rate passed to stream_alloc ignores pin 26 and the internal divider; this call applies
	// them.
	ay_set_clock(master);
	ay8910_statesave();
}

// the output part of channel n: a level (or table index part) for its gate and volume
int ay8910_device::channel_part(int n, bool single) const
{
	bool const expanded = is_expanded_mode();
	bool const x_chip = m_features & FEATURE_EXPANDED_MODE;
	bool const two_bit = m_features & FEATURE_TWO_BIT_ENVELOPE;
	int const v = m_tone[n].volume;
	bool const g = m_gate[n];
	// The envelope bit is bit 5 in expanded mode and bit 4 otherwise; the two-bit chip uses bits 4
	// and 5 together. Zero means fixed volume.
	int const f = (v >> (expanded ? 5 : 4)) & (two_bit ? 3 : 1);

	if (f != 0)
	{
		int ev = int(m_envelope[expanded ? n : 0].volume);
		bool const compat = x_chip && !expanded;
		// Outside expanded mode the 32-step envelope acts as 16 steps: 31 becomes 15 and indexes
		// the fixed-level table.
		if (compat)
			ev >>= 1;
		// Field 3 passes the envelope whole, 2 halves it and 1 quarters it: 15 becomes 15, 7 or 3.
		if (two_bit)
			ev >>= (3 - f);
		if (single)
			return ((compat ? 0 : 1) << (15 + n)) + (g ? ev << (5 * n) : 0);
		return compat ? m_level_table[n][g ? ev : 0] : m_env_level_table[n][g ? ev : 0];
	}
	// Fixed levels are 5 bits wide in this mode, so they borrow the 32-entry envelope table.
	if (expanded)
	{
		if (single)
			return (1 << (15 + n)) + (g ? (v & 0x1f) << (5 * n) : 0);
		return m_env_level_table[n][g ? (v & 0x1f) : 0];
	}
	if (single)
		return g ? (v & 0x0f) << (5 * n) : 0;
	return m_level_table[n][g ? (v & 0x0f) : 0];
}

void ay8910_device::sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
{
	bool const x_chip = m_features & FEATURE_EXPANDED_MODE;
	for (int s = 0; s < samples; s++)
	{
		bool const expanded = is_expanded_mode();
		for (tone_t &t : m_tone)
		{
			t.count++;
			// A period of 0 behaves as 1.
			if (t.count >= std::max<u32>(t.period, 1))
			{
				// Wraps from 0 to 31. Plain chips use bit 0, a wave of two periods; expanded-mode
				// chips walk 32 steps at 16 times the rate, which gives the same pitch.
				t.duty_cycle = (t.duty_cycle - 1) & 0x1f;
				t.count = 0;
				if (!x_chip)
					t.output = t.duty_cycle & 1;
				else
				{
					u32 const pattern = expanded ? duty_cycle[(t.duty & 0x08) ? 8 : (t.duty & 0x07)] : 0xffff0000;
					t.output = (pattern >> t.duty_cycle) & 1;
				}
			}
		}

		m_count_noise++;
		// Outside expanded mode the 5-bit value counts double: 3 expires every 6 samples. A value
		// of 0 expires on every sample.
		int const noise_period = expanded ? m_regs[6] : (m_regs[6] & 0x1f) * 2;
		if (m_count_noise >= noise_period)
		{
			m_count_noise = 0;
			if (m_prescale_noise)
				m_prescale_noise--;
			else
			{
				// A 17-bit shift register with bits 0 and 3 fed back into bit 16: the seed 1 is
				// followed by 0x10000.
				m_rng = (m_rng >> 1) | (((m_rng & 1) ^ ((m_rng >> 3) & 1)) << 16);
				// Shifts once in 16 expiries on the faster stream, and at each expiry elsewhere.
				m_prescale_noise = x_chip ? 15 : 0;
			}
		}
		int const noise = m_rng & 1;

		u8 const mixer = m_regs[7];
		// Mixer bits are disables: a set bit forces its source high. With tone and noise both
		// disabled the gate stays open and the channel puts out its volume as a steady level.
		for (int n = 0; n < 3; n++)
			m_gate[n] = (m_tone[n].output | ((mixer >> n) & 1)) & (noise | ((mixer >> (n + 3)) & 1));

		for (envelope_t &e : m_envelope)
		{
			if (!e.holding)
			{
				if (e.count + 1 >= e.period * m_env_rate)
				{
					e.count = 0;
					e.step--;
					if (e.step < 0)
					{
						// The held value is step 0 XOR attack, so flipping attack decides whether
						// the sweep rests at its end level or jumps back to its starting one.
						if (e.hold)
						{
							if (e.alternate)
								e.attack ^= m_env_mask;
							e.holding = 1;
							e.step = 0;
						}
						else
						{
							if (e.alternate)
								e.attack ^= m_env_mask;
							// Masking -1 gives the top step again, so the sweep restarts without a
							// gap.
							e.step &= s8(m_env_mask);
						}
					}
				}
				else
					e.count++;
			}
			e.volume = u32(e.step ^ e.attack);
		}

		// The three parts occupy separate bit fields, so adding them forms the table index.
		if (m_outputs == 1)
			outputs[0][s] = m_mix3_table[std::size_t(channel_part(0, true) + channel_part(1, true) + channel_part(2, true))];
		else
			for (int n = 0; n < 3; n++)
				outputs[n][s] = channel_part(n, false);
	}
}
