// A speaker: a mixer of one output where routes end, placed left, right or
// in the centre of the listener.
#ifndef VEXO_EMU_SPEAKER_H
#define VEXO_EMU_SPEAKER_H

#include "device/device.h"
#include "device/disound.h"

DECLARE_DEVICE_TYPE(SPEAKER, speaker_device)

class speaker_device : public device_t, public device_mixer_interface
{
public:
	speaker_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~speaker_device() override;

	// only the sign of x counts: left below 0, right above, both at 0
	speaker_device &set_position(double x, double y, double z);
	double x() const { return m_x; }
	double y() const { return m_y; }
	double z() const { return m_z; }

	// Adds the samples since the manager's last update into the sums. The
	// first speaker of an update sets the count and clears the sums; none
	// writes past capacity entries.
	void mix(s32 *leftmix, s32 *rightmix, int capacity, int &samples_this_update, bool suppress);

protected:
	void device_start() override;

private:
	double m_x;
	double m_y;
	double m_z;
};

#endif // VEXO_EMU_SPEAKER_H
