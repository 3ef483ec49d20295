// The SPU on the CPU end to end: a test ROM copies a looping sample over DMA
// channel 4 into sound RAM and keys a voice; the machine records its sound
// output with "wavwrite", and sox reads the file back.
#include "psx_zn_test_support.h"
#include "psxcpu_test_support.h"

#include "sound/spu.h"

#include "sound/speaker.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using psx_test::zn1_machine;
using psx_test::zn1_setup;

// what "sox <file> -n stat" prints, or empty when sox cannot run
std::string sox_stat(const std::string &path)
{
	const std::string command = "sox '" + path + "' -n stat 2>&1";
	FILE *const pipe = popen(command.c_str(), "r");
	if (!pipe)
		return "";
	std::string out;
	char buffer[256];
	while (std::fgets(buffer, sizeof(buffer), pipe))
		out += buffer;
	return (pclose(pipe) == 0) ? out : "";
}

double stat_value(const std::string &stat, const std::string &name)
{
	const size_t at = stat.find(name);
	if (at == std::string::npos)
		return -1.0;
	return std::stod(stat.substr(stat.find(':', at) + 1));
}

TEST(PsxSpu, AVoiceKeyedByTheGuestReachesTheWavFile)
{
	vexo_test::temp_dir dir("psxspu");
	zn1_setup setup;
	setup.rom = psx_test::program_bytes("spu_voice");
	ASSERT_FALSE(setup.rom.empty());
	setup.wavwrite = dir / "voice.wav";
	setup.extra = [] (machine_config &config, psxcpu_device &cpu)
	{
		spu_device &spu = config.device_add<spu_device>("spu", SPU, 0, &cpu);
		spu.add_route(0, ":lspeaker", 1.0).add_route(1, ":rspeaker", 1.0);
		dynamic_cast<speaker_device &>(config.device_add("lspeaker", SPEAKER, 0)).set_position(-0.2, 0.0, 1.0);
		dynamic_cast<speaker_device &>(config.device_add("rspeaker", SPEAKER, 0)).set_position(0.2, 0.0, 1.0);
	};
	{
		zn1_machine m(setup);
		m.machine().sound().start_recording();
		m.mini().advance(attotime::from_msec(500));
		m.machine().sound().stop_recording();
		EXPECT_EQ(0U, m.program().read_dword(0x1f8010c8) & 0x01000000) << "channel 4 finished";
	}

	const std::string stat = sox_stat(setup.wavwrite);
	if (stat.empty())
		GTEST_SKIP() << "needs sox";
	EXPECT_NEAR(0.5, stat_value(stat, "Length (seconds)"), 0.03) << stat;
	EXPECT_GT(stat_value(stat, "RMS     amplitude"), 0.05) << stat;
	EXPECT_GT(stat_value(stat, "Rough   frequency"), 100.0) << stat;
}

} // anonymous namespace
