// A speaker: a mixer of one output, where routes end.
#ifndef VEXO_EMU_SPEAKER_H
#define VEXO_EMU_SPEAKER_H

#include "device.h"
#include "disound.h"

DECLARE_DEVICE_TYPE(SPEAKER, speaker_device)

class speaker_device : public device_t, public device_mixer_interface
{
public:
	speaker_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~speaker_device() override;

protected:
	void device_start() override;
};

#endif // VEXO_EMU_SPEAKER_H
