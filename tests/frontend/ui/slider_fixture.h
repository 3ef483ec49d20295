// The slider tests' own devices: a steady tone into the mix.
#ifndef VEXO_TESTS_FRONTEND_UI_SLIDER_FIXTURE_H
#define VEXO_TESTS_FRONTEND_UI_SLIDER_FIXTURE_H

#include "device/device.h"
#include "device/disound.h"
#include "sound/sound.h"

// a square wave of 1 kHz at 48 kHz, TONE_LEVEL high
class uislider_tone_device : public device_t, public device_sound_interface
{
public:
	static constexpr int TONE_RATE = 48000;
	static constexpr stream_sample_t TONE_LEVEL = 8000;

	uislider_tone_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	sound_stream *m_stream = nullptr;
	u64 m_phase = 0;
};

DECLARE_DEVICE_TYPE(UISLIDER_TONE, uislider_tone_device)

#endif // VEXO_TESTS_FRONTEND_UI_SLIDER_FIXTURE_H
