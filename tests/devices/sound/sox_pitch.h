// The pitch sox hears in a render: the samples written as a mono WAV and
// read back through the "Rough frequency" of its stat effect.
#ifndef VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H
#define VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H

#include "sound.h"

#include "test_command.h"
#include "test_tempdir.h"

#include "wavwrite.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace sound_test {

// -1 when the file cannot be written or sox prints no frequency
inline double sox_rough_frequency(std::vector<stream_sample_t> samples, int rate)
{
	vexo_test::temp_dir dir("soxpitch");
	std::string const path = dir / "render.wav";
	wav_file *const wav = wav_open(path.c_str(), rate, 1);
	if (!wav)
		return -1.0;
	wav_add_data_32(wav, samples.data(), int(samples.size()), 0);
	if (!wav_close(wav))
		return -1.0;
	std::string const stat = vexo_test::run("sox " + vexo_test::quote(path) + " -n stat 2>&1").output;
	std::size_t const at = stat.find("Rough   frequency:");
	return (at == std::string::npos) ? -1.0 : std::atof(stat.c_str() + at + 18);
}

} // namespace sound_test

#endif // VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H
