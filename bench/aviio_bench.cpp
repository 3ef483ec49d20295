// AVI recording at 640x480 with 48 kHz stereo, Huffman YUV decoding of one
// 640x480 frame, and sequential sound reads.
#include "aviio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A private directory for the benchmark's files, removed at the end.
class bench_dir
{
public:
	// mkdtemp replaces the six X's inside the string's own buffer, so pattern holds the real
	// directory name afterwards. On failure m_path stays empty, which is what valid() tests.
	bench_dir()
	{
		// An unset TMPDIR and an empty one are treated alike: both fall back to /tmp.
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/aviio-bench-XXXXXX";
		if (::mkdtemp(pattern.data()))
			m_path = pattern;
	}
	~bench_dir()
	{
		// The error_code overload keeps a failed removal from throwing out of the destructor.
		std::error_code ec;
		if (!m_path.empty())
			std::filesystem::remove_all(m_path, ec);
	}
	bool valid() const { return !m_path.empty(); }
	// Validity is not checked here: with an empty m_path the result is "/" + name, so callers test
	// valid() before using the path.
	std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
	std::string m_path;
};

// 48,000 samples at 60 frames per second make 800 per channel and frame, the count that both
// recording benchmarks append with each picture.
avi_file::movie_info recording_info(u32 width, u32 height, u32 channels)
{
	avi_file::movie_info info{};
	info.video_rate = 60;
	info.video_scale = 1;
	info.video_width = width;
	info.video_height = height;
	info.video_depth = 24;
	info.audio_channels = channels;
	info.audio_bits = 16;
	info.audio_rate = 48000;
	info.audio_scale = 1;
	info.audio_sample_rate = 48000;
	return info;
}

// Each batch of 60 frames (one second) goes to a new file, finished and
// removed within the timing.
void BM_AviAppendRgb640x480Stereo48k(benchmark::State &state)
{
	bench_dir dir;
	if (!dir.valid())
	{
		state.SkipWithError("no temporary directory");
		return;
	}
	bitmap_rgb32 bitmap(640, 480);
	for (s32 y = 0; y < 480; y++)
		for (s32 x = 0; x < 640; x++)
			bitmap.pix(y, x) = u32(x * 0x010203 + y * 0x030201);
	// 800 interleaved pairs: channel 0 starts at element 0, channel 1 at element 1, and the final
	// argument 1 of append_sound_samples steps over the other channel's sample.
	std::vector<s16> sound(800 * 2);
	for (std::size_t i = 0; i < sound.size(); i++)
		sound[i] = s16(i * 37);

	const std::string path = dir / "record.avi";
	for (auto _ : state)
	{
		avi_file::ptr file;
		if (avi_file::create(path, recording_info(640, 480, 2), file) != avi_file::error::NONE)
		{
			state.SkipWithError("cannot create the recording");
			return;
		}
		for (int frame = 0; frame < 60; frame++)
		{
			if ((file->append_video_frame(bitmap) != avi_file::error::NONE)
					|| (file->append_sound_samples(0, &sound[0], 800, 1) != avi_file::error::NONE)
					|| (file->append_sound_samples(1, &sound[1], 800, 1) != avi_file::error::NONE))
			{
				state.SkipWithError("cannot record a frame");
				return;
			}
		}
		// Releasing the file inside the loop puts its finishing into the measured time, and has to
		// come before the removal of its path.
		file.reset();
		std::remove(path.c_str());
	}
	state.SetItemsProcessed(state.iterations() * 60);
	// kIsRate makes the library divide the total by the elapsed time, so 60 frames count for each
	// iteration.
	state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations() * 60), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AviAppendRgb640x480Stereo48k)->Unit(benchmark::kMillisecond);


// ffmpeg makes the frame once, from its test picture.
void BM_HuffyuvDecode640x480(benchmark::State &state)
{
	// Declared before the file, so it is destroyed after it: the AVI is released before its
	// directory is removed.
	bench_dir dir;
	const std::string path = dir / "hfyu.avi";
	// 0.1 seconds at 10 frames per second is exactly one frame. The single quotes keep a path with
	// spaces as one shell argument.
	const std::string command = "ffmpeg -v error -nostdin -y -t 0.1 -f lavfi -i testsrc2=size=640x480:rate=10 "
			"-c:v huffyuv -pred left -pix_fmt yuv422p '" + path + "' >/dev/null 2>&1";
	avi_file::ptr file;
	// The order matters: ffmpeg runs only when the directory exists, and the file is opened only
	// once ffmpeg has succeeded.
	if (!dir.valid() || (std::system(command.c_str()) != 0) || (avi_file::open(path, file) != avi_file::error::NONE))
	{
		state.SkipWithError("ffmpeg could not make a Huffman YUV file");
		return;
	}

	bitmap_yuy16 bitmap(640, 480);
	for (auto _ : state)
	{
		if (file->read_video_frame(0, bitmap) != avi_file::error::NONE)
		{
			state.SkipWithError("decoding failed");
			return;
		}
		benchmark::DoNotOptimize(bitmap.pix(479, 639));
	}
	state.SetItemsProcessed(state.iterations());
	// Counted in decoded output at two bytes per pixel, 614,400 bytes a frame, not in compressed
	// input.
	state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_HuffyuvDecode640x480)->Unit(benchmark::kMicrosecond);


// Ten minutes of sound at 60 frames per second: 36,000 chunks, read from the
// start in pieces of one frame's sound.
void BM_ReadSoundSamplesSequential(benchmark::State &state)
{
	bench_dir dir;
	const std::string path = dir / "sound.avi";
	const int frames = 36000;
	{
		// The inner scope releases the writer before the same path is opened for reading below.
		avi_file::ptr file;
		if (!dir.valid() || (avi_file::create(path, recording_info(16, 16, 2), file) != avi_file::error::NONE))
		{
			state.SkipWithError("cannot create the recording");
			return;
		}
		bitmap_rgb32 bitmap(16, 16);
		// One contiguous block serves both channels, hence the final argument 0 where the
		// interleaved recording passes 1.
		std::vector<s16> sound(800, 1234);
		for (int frame = 0; frame < frames; frame++)
		{
			if ((file->append_video_frame(bitmap) != avi_file::error::NONE)
					|| (file->append_sound_samples(0, sound.data(), 800, 0) != avi_file::error::NONE)
					|| (file->append_sound_samples(1, sound.data(), 800, 0) != avi_file::error::NONE))
			{
				state.SkipWithError("cannot record a frame");
				return;
			}
		}
	}

	avi_file::ptr file;
	if (avi_file::open(path, file) != avi_file::error::NONE)
	{
		state.SkipWithError("cannot read the recording");
		return;
	}
	const u32 total = file->get_movie_info().audio_samples;
	std::vector<s16> out(800);
	u32 first = 0;
	for (auto _ : state)
	{
		// Starts over when a full piece no longer fits. With 28,800,000 samples, the 36,000th read
		// starts at 28,799,200 and ends exactly at the total; the next one starts at 0.
		if (first + 800 > total)
			first = 0;
		if (file->read_sound_samples(0, first, 800, out.data()) != avi_file::error::NONE)
		{
			state.SkipWithError("cannot read the samples back");
			return;
		}
		benchmark::DoNotOptimize(out.data());
		first += 800;
	}
	// Only channel 0 is read, so an item is one sample of one channel.
	state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_ReadSoundSamplesSequential);

} // anonymous namespace
