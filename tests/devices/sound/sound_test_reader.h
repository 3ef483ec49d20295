// A stream that keeps every sample of its inputs: each input of the tested
// device at its own rate, read once as the graph generates it.
#ifndef VEXO_TESTS_DEVICES_SOUND_SOUND_TEST_READER_H
#define VEXO_TESTS_DEVICES_SOUND_SOUND_TEST_READER_H

#include "device/disound.h"
#include "machine/machine.h"
#include "sound/sound.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sound_test {

struct captured
{
	std::vector<std::vector<stream_sample_t> > channels;
	sound_stream *stream = nullptr;

	// the samples up to now
	const std::vector<std::vector<stream_sample_t> > &read()
	{
		stream->update();
		return channels;
	}

	// the largest magnitude on any channel from sample `from` on, up to now
	stream_sample_t peak(std::size_t from)
	{
		stream_sample_t result = 0;
		for (const auto &channel : read())
			for (std::size_t i = from; i < channel.size(); i++)
				result = std::max(result, channel[i] < 0 ? -channel[i] : channel[i]);
		return result;
	}
};

// Allocated on the source's device; the caller keeps the result alive.
inline std::unique_ptr<captured> capture(device_t &device, sound_stream &source)
{
	auto result = std::make_unique<captured>();
	captured *const into = result.get();
	into->channels.resize(std::size_t(source.output_count()));
	into->stream = device.machine().sound().stream_alloc(device, source.output_count(), 0, source.sample_rate(),
			stream_update_delegate([into] (sound_stream &, stream_sample_t **inputs, stream_sample_t **, int samples)
			{
				for (std::size_t c = 0; c < into->channels.size(); ++c)
					into->channels[c].insert(into->channels[c].end(), inputs[c], inputs[c] + samples);
			}));
	for (int o = 0; o < source.output_count(); ++o)
		into->stream->set_input(o, &source, o);
	return result;
}

} // namespace sound_test

#endif // VEXO_TESTS_DEVICES_SOUND_SOUND_TEST_READER_H
