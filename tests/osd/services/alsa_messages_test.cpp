// libasound's own messages reach the verbose channel and never standard
// error, and a watch hands its owner the reason of the first one. The
// library really fails here: no PCM has that name on any host.
#include "alsa_messages.h"

#include "osd_output_capture.h"
#include "test_stderr.h"

#include <alsa/asoundlib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char NO_SUCH_PCM[] = "vexo_no_such_pcm";

// the library's error for an unknown PCM, or 0 when it opened after all
int open_unknown_pcm()
{
	snd_pcm_t *pcm = nullptr;
	const int err = snd_pcm_open(&pcm, NO_SUCH_PCM, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
	if (err == 0)
		snd_pcm_close(pcm);
	return err;
}

TEST(AlsaMessages, GoToTheVerboseChannelAndTheWatch)
{
	alsa_messages::install();
	osd_output_capture capture;
	vexo_test::stderr_capture written;
	std::string reason;
	int err = 0;
	{
		alsa_messages::watch const watch;
		err = open_unknown_pcm();
		reason = watch.first_reason();
	}
	EXPECT_EQ("", written.finish());
	ASSERT_LT(err, 0);

	const std::string verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(0u, verbose.find("ALSA lib pcm.c:")) << verbose;
	EXPECT_NE(std::string::npos, verbose.find(std::string("Unknown PCM ") + NO_SUCH_PCM)) << verbose;
	EXPECT_EQ(verbose.size() - 1, verbose.find('\n')) << "one line: " << verbose;
	EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR) + capture.count(OSD_OUTPUT_CHANNEL_WARNING) + capture.count(OSD_OUTPUT_CHANNEL_INFO));
	// the library reports an unknown name without an error code of its own
	EXPECT_EQ(std::string("Unknown PCM ") + NO_SUCH_PCM, reason);

	// without a watch the message still goes to the verbose channel only
	const int verbose_lines = capture.count(OSD_OUTPUT_CHANNEL_VERBOSE);
	alsa_messages::watch const later;
	EXPECT_EQ("", later.first_reason());
	open_unknown_pcm();
	EXPECT_EQ(verbose_lines + 1, capture.count(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_FALSE(later.first_reason().empty());
}

TEST(AlsaMessages, DescribedAsTheLibraryWritesThem)
{
	EXPECT_EQ("seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory",
			alsa_messages::describe("seq_hw.c", 466, "snd_seq_hw_open", -ENOENT, "open /dev/snd/seq failed"));
	EXPECT_EQ("pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM x",
			alsa_messages::describe("pcm.c", 2666, "snd_pcm_open_noupdate", 0, "Unknown PCM x"));
	EXPECT_EQ(":0:() ", alsa_messages::describe(nullptr, 0, nullptr, 0, nullptr));
}

} // anonymous namespace
