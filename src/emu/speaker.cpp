// Speakers.
#include "speaker.h"

DEFINE_DEVICE_TYPE(SPEAKER, speaker_device, "speaker", "Speaker")

speaker_device::speaker_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SPEAKER, tag, owner, clock)
	, device_mixer_interface(mconfig, *this, 1)
{
}

speaker_device::~speaker_device() = default;

// the mixer interface made the stream before this runs
void speaker_device::device_start()
{
}
