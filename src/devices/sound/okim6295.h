// The OKI MSM6295: four ADPCM voices playing phrases from a 256 KiB ROM
// whose first kilobyte holds the phrase table. The host writes a phrase
// number, then a byte with the voices to start it on and their attenuation,
// or a byte of voices to stop; the status byte shows the voices playing.
#ifndef VEXO_DEVICES_SOUND_OKIM6295_H
#define VEXO_DEVICES_SOUND_OKIM6295_H

#include "device/device.h"
#include "device/dirom.h"
#include "device/disound.h"

#include "okiadpcm.h"

DECLARE_DEVICE_TYPE(OKIM6295, okim6295_device)

class okim6295_device : public device_t, public device_sound_interface, public device_rom_interface
{
public:
	// the output rate is the clock over 132 with pin 7 high, over 165 low
	static constexpr int PIN7_LOW = 0;
	static constexpr int PIN7_HIGH = 1;
	static constexpr int OKIM6295_VOICES = 4;

	okim6295_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u8 read();
	void write(u8 command);
	// also at configuration time, which a valid configuration must do
	void set_pin7(int pin7);

	sound_stream *stream() const { return m_stream; }

protected:
	void device_validity_check(validity_checker &valid) const override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void device_clock_changed() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;
	void rom_bank_updated() override;

private:
	static constexpr u8 PIN7_UNSET = 0xff;

	struct okim_voice
	{
		oki_adpcm_state m_adpcm;
		bool m_playing = false;
		u32 m_base_offset = 0;   // ROM byte of the phrase's first codes
		u32 m_sample = 0;        // next code, two to a byte, high nibble first
		u32 m_count = 0;         // codes in the phrase
		u8 m_volume = 0;         // multiplier from the volume table
	};

	static const u8 s_volume_table[16];

	int divisor() const { return (m_pin7_state == PIN7_HIGH) ? 132 : 165; }
	void start_phrase(u8 command);
	void generate(okim_voice &voice, stream_sample_t *out, int samples);

	okim_voice m_voice[OKIM6295_VOICES];
	s32 m_command;
	sound_stream *m_stream;
	u8 m_pin7_state;
};

#endif // VEXO_DEVICES_SOUND_OKIM6295_H
