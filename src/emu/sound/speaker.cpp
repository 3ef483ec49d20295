// Speakers.
#include "speaker.h"

#include <algorithm>

DEFINE_DEVICE_TYPE(SPEAKER, speaker_device, "speaker", "Speaker")

speaker_device::speaker_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SPEAKER, tag, owner, clock)
	, device_mixer_interface(mconfig, *this, 1)
	, m_x(0.0)
	, m_y(0.0)
	, m_z(0.0)
{
}

speaker_device::~speaker_device() = default;

speaker_device &speaker_device::set_position(double x, double y, double z)
{
	m_x = x;
	m_y = y;
	m_z = z;
	return *this;
}

// the mixer interface made the stream before this runs
void speaker_device::device_start()
{
}

void speaker_device::mix(s32 *leftmix, s32 *rightmix, int capacity, int &samples_this_update, bool suppress)
{
	if (!m_mixer_stream)
		return;

	int numsamples;
	const stream_sample_t *const stream_buf = m_mixer_stream->output_since_last_update(0, numsamples);
	if (!samples_this_update)
	{
		samples_this_update = std::clamp(numsamples, 0, capacity);
		std::fill_n(leftmix, samples_this_update, 0);
		std::fill_n(rightmix, samples_this_update, 0);
	}
	if (suppress)
		return;

	// a speaker with fewer new samples than the first one adds only those
	int const count = std::min(samples_this_update, std::max(numsamples, 0));
	// the sums wrap like two's complement adds; the final mix clamps
	auto const add = [stream_buf, count] (s32 *mix)
	{
		for (int i = 0; i < count; ++i)
			mix[i] = s32(u32(mix[i]) + u32(stream_buf[i]));
	};
	if (m_x <= 0.0)
		add(leftmix);
	if (m_x >= 0.0)
		add(rightmix);
}
