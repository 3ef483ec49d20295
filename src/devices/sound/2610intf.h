// The YM2610 and YM2610B: the OPNB chip level on the machine's timers,
// streams, IRQ line and sample ROM spaces, with the inherited PSG as its SSG.
#ifndef VEXO_DEVICES_SOUND_2610INTF_H
#define VEXO_DEVICES_SOUND_2610INTF_H

#include "ay8910.h"
#include "device/devfind.h"
#include "device/dimemory.h"
#include "opn.h"

#include <string>

DECLARE_DEVICE_TYPE(YM2610, ym2610_device)
DECLARE_DEVICE_TYPE(YM2610B, ym2610b_device)

class ym2610_device : public ay8910_device, public device_memory_interface
{
public:
	ym2610_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Binds the receiver during configuration; device_start resolves it, and an unbound line is
	// skipped in irq_line().
	auto irq_handler() { return m_irq_handler.bind(); }

	u8 read(offs_t offset);
	void write(offs_t offset, u8 data);

	// Null until device_start has run.
	sound_stream *fm_stream() const { return m_fm_stream; }
	// Opaque state owned by the device: created in device_start, released in device_stop.
	void *chip() const { return m_chip; }

protected:
	// Shared constructor that lets a variant supply its own device type.
	ym2610_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_stop() override;
	void device_reset() override;
	void device_post_load() override;
	void device_clock_changed() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
	space_config_vector memory_space_config() const override;

	// The point of variation between the chips: it fills the two output buffers with the given
	// number of samples. The stream has no inputs.
	virtual void stream_generate(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples);

private:
	// Routes the core's SSG accesses to the inherited ay8910_device, so the PSG is not emulated
	// twice.
	static const opn::ssg_callbacks s_psgintf;

	void irq_line(int state);
	// Starts or stops one FM timer; its expiry returns to the core through device_timer().
	void timer_request(int index, int count, int clock);

	static void static_irq_handler(device_t *device, int state);
	static void static_timer_handler(device_t *device, int index, int count, int clock);
	static u8 static_adpcm_a_read_byte(device_t *device, u32 offset);
	static u8 static_adpcm_b_read_byte(device_t *device, u32 offset);
	static void static_stream_update(device_t *device);

	// Kept as void because the core's functions take it in that form; device_start casts it once
	// to install the update hook.
	void *m_chip;
	address_space_config m_adpcma_space_config;
	address_space_config m_adpcmb_space_config;
	sound_stream *m_fm_stream;
	emu_timer *m_fm_timers[2];
	devcb_write_line m_irq_handler;
	// Must stay declared above m_adpcmb_region: members are initialised in declaration order, and
	// that finder is built from this string.
	std::string m_adpcmb_region_tag;
	// Found under the device's own tag, and also the fallback for ADPCM-B when that region is
	// absent.
	optional_memory_region m_adpcma_region;
	optional_memory_region m_adpcmb_region;
};

class ym2610b_device : public ym2610_device
{
public:
	ym2610b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void stream_generate(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;
};

#endif // VEXO_DEVICES_SOUND_2610INTF_H
