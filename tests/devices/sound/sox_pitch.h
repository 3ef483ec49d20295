// The pitch and level sox hears in a render: the samples written as a mono
// WAV and read back through its stat effect.
#ifndef VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H
#define VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H

#include "sound/sound.h"

#include "test_command.h"
#include "test_tempdir.h"

#include "wavwrite.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sound_test {

// What sox's stat prints; -1 for a figure it did not print or a file that
// could not be written. Amplitudes are fractions of 16-bit full scale.
struct sox_stats
{
	double rough_frequency = -1.0;
	double rms_amplitude = -1.0;
	double maximum_amplitude = -1.0;
};

// effects, if any, run before stat (a low-pass keeps the steps of a
// table-built wave out of the rough frequency, which sox takes from the
// sample-to-sample differences)
inline sox_stats sox_stat(std::vector<stream_sample_t> samples, int rate, const std::string &effects = "")
{
	sox_stats result;
	vexo_test::temp_dir dir("soxpitch");
	std::string const path = dir / "render.wav";
	wav_file *const wav = wav_open(path.c_str(), rate, 1);
	if (!wav)
		return result;
	wav_add_data_32(wav, samples.data(), int(samples.size()), 0);
	if (!wav_close(wav))
		return result;
	std::string const stat = vexo_test::run("sox " + vexo_test::quote(path) + " -n " + effects + (effects.empty() ? "" : " ") + "stat 2>&1").output;
	auto figure = [&stat](const char *label) {
		std::size_t const at = stat.find(label);
		return (at == std::string::npos) ? -1.0 : std::atof(stat.c_str() + at + std::string(label).size());
	};
	result.rough_frequency = figure("Rough   frequency:");
	result.rms_amplitude = figure("RMS     amplitude:");
	result.maximum_amplitude = figure("Maximum amplitude:");
	return result;
}

// -1 when the file cannot be written or sox prints no frequency
inline double sox_rough_frequency(std::vector<stream_sample_t> samples, int rate)
{
	return sox_stat(std::move(samples), rate).rough_frequency;
}

} // namespace sound_test

#endif // VEXO_TESTS_DEVICES_SOUND_SOX_PITCH_H
