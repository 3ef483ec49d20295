// The AY-3-8910 PSG family: three tones, a shared noise generator, up to
// three envelopes and two ports, with resistor-network output tables.
#ifndef VEXO_DEVICES_SOUND_AY8910_H
#define VEXO_DEVICES_SOUND_AY8910_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/disound.h"

#include <memory>

// Declares a sound generator whose common class holds the registers, generators and output tables,
// with thin subclasses that pass chip-specific constructor arguments. The owner binds port
// handlers and sets flags and loads before start, because device_start builds the tables from
// them. After that, address_w and data_w or the static psg functions drive the registers, while
// the table and envelope accessors let other code read the levels.
DECLARE_DEVICE_TYPE(AY8910, ay8910_device)
DECLARE_DEVICE_TYPE(AY8912, ay8912_device)
DECLARE_DEVICE_TYPE(AY8913, ay8913_device)
DECLARE_DEVICE_TYPE(AY8914, ay8914_device)
DECLARE_DEVICE_TYPE(AY8930, ay8930_device)
DECLARE_DEVICE_TYPE(YM2149, ym2149_device)
DECLARE_DEVICE_TYPE(YM3439, ym3439_device)
DECLARE_DEVICE_TYPE(YMZ284, ymz284_device)
DECLARE_DEVICE_TYPE(YMZ294, ymz294_device)
DECLARE_DEVICE_TYPE(SUNSOFT_5B_SOUND, sunsoft_5b_sound_device)

class ay8910_device : public device_t, public device_sound_interface
{
public:
	// Decides the resistor model and the envelope resolution, 16 steps or 32, in set_type.
	enum psg_type_t { PSG_KIND_AY = 0, PSG_KIND_YM = 1 };

	// Scales the tables between their lowest and highest level instead of storing the raw divider
	// ratio. set_flags replaces the whole word, so leaving this bit out turns it off.
	static constexpr int AY8910_LEGACY_OUTPUT = 0x01;
	// Cuts a three-output chip down to one mixed stream when device_start runs.
	static constexpr int AY8910_SINGLE_OUTPUT = 0x02;
	// Makes the level tables hold ohms instead of samples; build_mixer_table accepts it for the AY
	// kind alone.
	static constexpr int AY8910_RESISTOR_OUTPUT = 0x08;
	// Can change while running, through the pin 26 setters, and matters just for chips with
	// FEATURE_PIN26_CLOCK_SELECT.
	static constexpr int AY8910_PIN26_LOW = 0x10;

	static constexpr int FEATURE_PIN26_CLOCK_SELECT = 0x01;
	static constexpr int FEATURE_INTERNAL_DIVIDER = 0x02;
	static constexpr int FEATURE_TWO_BIT_ENVELOPE = 0x04;
	// Says that the chip has the mode, not that it is on; is_expanded_mode tells that. It also
	// fixes the higher stream rate.
	static constexpr int FEATURE_EXPANDED_MODE = 0x08;

	// One channel's output stage as resistances. level_count, 16 or 32, says how many entries of
	// level_ohms are filled.
	struct ay_ym_param
	{
		double pullup_ohms;
		double pulldown_ohms;
		int level_count;
		double level_ohms[32];
	};

	struct mosfet_param
	{
		double v_threshold;
		double v_gate;
		int level_count;
		double transconductance[32];
	};

	static const ay_ym_param ay8910_param;
	static const ay_ym_param ym2149_param;
	static const ay_ym_param ym2149_param_env;
	static const mosfet_param ay8910_mosfet_param;
	static const u8 mapping8914to8910[16];
	static const u32 duty_cycle[9];

	ay8910_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto port_a_read_callback() { return m_port_a_in.bind(); }
	auto port_b_read_callback() { return m_port_b_in.bind(); }
	auto port_a_write_callback() { return m_port_a_out.bind(); }
	auto port_b_write_callback() { return m_port_b_out.bind(); }

	// before start: output model and loads
	void set_flags(int flags) { m_flags = flags; }
	// In ohms, one per channel; a chip mixed down to one output uses the first alone.
	void set_resistors_load(int res_load0, int res_load1, int res_load2) { m_load_ohms[0] = res_load0; m_load_ohms[1] = res_load1; m_load_ohms[2] = res_load2; }

	void address_w(u8 data) { ay8910_write_ym(0, data); }
	void data_w(u8 data) { ay8910_write_ym(1, data); }
	void write_bc1_bc2(offs_t offset, u8 data);
	u8 data_r() { return u8(ay8910_read_ym()); }

	void set_volume(int channel, int volume);
	void set_pin26_low_w(u8 data = 0);
	void set_pin26_high_w(u8 data = 0);

	void ay8910_write_ym(int addr, u8 data);
	int ay8910_read_ym();
	void ay8910_reset_ym();
	void ay_set_clock(int clock);

	// the SSG callbacks of an OPN chip level
	static void psg_set_clock(device_t *device, int clock);
	static void psg_write(device_t *device, int address, int data);
	static int psg_read(device_t *device);
	static void psg_reset(device_t *device);

	// Null until device_start has run.
	sound_stream *ssg_stream() const { return m_stream; }
	// Nothing checks the bounds: channel is 0 to 2 and level 0 to 15. In single-output use without
	// the resistor flag these stay 0, and mix3_table has the values.
	int level_table(int channel, int level) const { return m_level_table[channel][level]; }
	int env_level_table(int channel, int level) const { return m_env_level_table[channel][level]; }
	// The index holds three 5-bit levels, then three table-select bits, and must stay below 1 <<
	// 18.
	int mix3_table(int index) const { return m_mix3_table ? m_mix3_table[index] : 0; }
	// As of the last rendered sample; this does not bring the stream up to date.
	u8 envelope_volume(int e) const { return u8(m_envelope[e].volume); }

protected:
	ay8910_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
			psg_type_t psg_type, int streams, int ioports, int features = 0);

	void device_start() override;
	void device_reset() override;
	void device_clock_changed() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

	void set_type(psg_type_t psg_type);

private:
	// count climbs to period, then duty_cycle steps down and output takes its next bit. duty picks
	// a pattern and matters in expanded mode alone.
	struct tone_t
	{
		u32 period, count;
		u8 volume, duty, duty_cycle, output;
	};

	// step is signed so that passing below 0 can be seen. attack is 0 or the full mask and is
	// XORed with step to give volume. hold and alternate say what happens at the end of a sweep,
	// and holding freezes it there.
	struct envelope_t
	{
		u32 period, count;
		s8 step;
		u32 volume;
		u8 hold, alternate, attack, holding;
	};

	// Modes 0xa and 0xb both qualify, since bit 0 is the bank and not part of the test.
	bool is_expanded_mode() const { return (m_features & FEATURE_EXPANDED_MODE) && ((m_mode & 0x0e) == 0x0a); }
	// Either 0 or 0x10, added to the 4-bit latch to reach the 32 registers.
	u8 get_register_bank() const { return is_expanded_mode() ? u8((m_mode & 0x01) << 4) : 0; }
	int stream_rate(int clock) const;
	void ay8910_write_reg(int r, int v);
	void set_shape(envelope_t &env, u8 shape);
	void update_tone_period(int channel);
	void port_directions(int v);
	void build_mixer_table();
	void build_single_table(double load_ohms, ay_ym_param const *param, bool normalise, int *table, int zero_off) const;
	void ay8910_statesave();
	int channel_part(int n, bool single) const;

	psg_type_t m_psg_type;
	int m_outputs;
	int m_port_count;
	int m_features;
	int m_flags;
	u8 m_env_mask;
	// Samples per unit of envelope period: 2 for the AY kind, 1 for YM and 16 with the expanded
	// feature.
	u8 m_env_rate;
	u8 m_zero_off;
	ay_ym_param const *m_level_param;
	ay_ym_param const *m_env_param;
	int m_load_ohms[3];

	u8 m_regs[32];
	int m_register_latch;
	bool m_active;
	// An int so that -1, set on reset, differs from any register value.
	int m_last_enable;
	tone_t m_tone[3];
	envelope_t m_envelope[3];
	int m_count_noise;
	u8 m_prescale_noise;
	// Seventeen bits wide, and never 0 once reset has seeded it.
	int m_rng;
	u8 m_mode;
	u8 m_gate[3];

	int m_level_table[3][16];
	int m_env_level_table[3][32];
	// Allocated in device_start whatever the output count, but filled just for a single output.
	std::unique_ptr<int[]> m_mix3_table;

	sound_stream *m_stream;
	devcb_read8 m_port_a_in;
	devcb_read8 m_port_b_in;
	devcb_write8 m_port_a_out;
	devcb_write8 m_port_b_out;
};

class ay8912_device : public ay8910_device { public: ay8912_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ay8913_device : public ay8910_device { public: ay8913_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ay8930_device : public ay8910_device { public: ay8930_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ym2149_device : public ay8910_device { public: ym2149_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ym3439_device : public ay8910_device { public: ym3439_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ymz284_device : public ay8910_device { public: ymz284_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class ymz294_device : public ay8910_device { public: ymz294_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };
class sunsoft_5b_sound_device : public ay8910_device { public: sunsoft_5b_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); };

// Presents the registers in its own order: read and write translate the offset and latch it within
// the same call.
class ay8914_device : public ay8910_device
{
public:
	ay8914_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	u8 read(offs_t offset);
	void write(offs_t offset, u8 data);
};

#endif // VEXO_DEVICES_SOUND_AY8910_H
