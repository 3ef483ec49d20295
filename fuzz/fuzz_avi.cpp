// AVI files from outside: opened by name, their chunk tree dumped, and the
// first frames and samples of every stream read back.
#include "fuzz_support.h"

#include "aviio.h"

#include <algorithm>
#include <vector>

namespace {

// The caller sizes the bitmap for YUV frames; larger streams get one too
// small, which must be refused. RGB frames size the bitmap themselves.
constexpr u64 MAX_FRAME_PIXELS = u64(1) << 20;
constexpr u32 FRAMES_READ = 3;
constexpr u32 SAMPLES_READ = 4096;

void read_video(avi_file &movie, const avi_file::movie_info &info)
{
	bitmap_argb32 rgb;
	bitmap_yuy16 yuv;
	const u32 width = std::max<u32>(info.video_width, 1);
	const u32 height = std::max<u32>(info.video_height, 1);
	if (u64(width) * height <= MAX_FRAME_PIXELS)
		yuv.resize(s32(width), s32(height));
	else
		yuv.resize(16, 16);
	for (u32 frame = 0; frame < FRAMES_READ; frame++)
	{
		(void)movie.read_uncompressed_video_frame(frame, rgb);
		(void)movie.read_video_frame(frame, yuv);
		(void)movie.first_sample_in_frame(frame);
	}
}

void read_sound(avi_file &movie, const avi_file::movie_info &info)
{
	std::vector<s16> samples(SAMPLES_READ);
	const u32 channels = std::min<u32>(info.audio_channels, 4);
	for (u32 channel = 0; channel <= channels; channel++)
	{
		(void)movie.read_sound_samples(int(channel), 0, SAMPLES_READ, samples.data());
		(void)movie.read_sound_samples(int(channel), info.audio_samples / 2, SAMPLES_READ, samples.data());
	}
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	const std::string path = vexo_fuzz::write_scratch_file("input.avi", data, size);

	avi_file::ptr movie;
	if (avi_file::open(path, movie) != avi_file::error::NONE)
		return 0;
	movie->printf_chunks();
	const avi_file::movie_info info = movie->get_movie_info();
	read_video(*movie, info);
	read_sound(*movie, info);
	return 0;
}
