// AVI movies: writing one video stream and up to two channels of 16-bit PCM
// sound into files that continue past 2 GiB in further RIFF lists, and
// reading frames and samples back from AVI files of any origin.
#ifndef VEXO_LIB_UTIL_AVIIO_H
#define VEXO_LIB_UTIL_AVIIO_H

#include "bitmap.h"
#include "coretypes.h"

#include <memory>
#include <string>

namespace util { class core_file; }

class avi_file
{
public:
	using ptr = std::unique_ptr<avi_file>;

	enum class [[nodiscard]] error
	{
		NONE = 0,
		END = 1,
		INVALID_DATA = 2,
		NO_MEMORY = 3,
		READ_ERROR = 4,
		WRITE_ERROR = 5,
		STACK_TOO_DEEP = 6,
		UNSUPPORTED_FEATURE = 7,
		CANT_OPEN_FILE = 8,
		INCOMPATIBLE_AUDIO_STREAMS = 9,
		INVALID_SAMPLERATE = 10,
		INVALID_STREAM = 11,
		INVALID_FRAME = 12,
		INVALID_BITMAP = 13,
		UNSUPPORTED_VIDEO_FORMAT = 14,
		UNSUPPORTED_AUDIO_FORMAT = 15,
		EXCEEDED_SOUND_BUFFER = 16
	};

	// Rates and scales are the stream header's: rate / scale units per second.
	struct movie_info
	{
		u32 video_fourcc;           // 0 = uncompressed RGB
		u32 video_rate;
		u32 video_scale;
		u32 video_frames;
		u32 video_width;
		u32 video_height;
		u32 video_depth;            // bits per pixel

		u32 audio_fourcc;           // 0 = PCM
		u32 audio_rate;
		u32 audio_scale;
		u32 audio_samples;
		u32 audio_channels;
		u32 audio_bits;
		u32 audio_sample_rate;
	};

	// Both replace file (destroying what it held) only on success.
	static error open(const std::string &filename, ptr &file);
	static error create(const std::string &filename, const movie_info &info, ptr &file);
	// The movie written into output, which the caller opened and closes; a
	// failed write leaves errno at the host's reason.
	static error create(util::core_file &output, const movie_info &info, ptr &file);

	static const char *error_string(error err);

	avi_file(const avi_file &) = delete;
	avi_file &operator=(const avi_file &) = delete;

	// A file being written is finished here: remaining sound, indexes and
	// headers are written and the file closed.
	virtual ~avi_file() = default;

	// Finishes a file being written as the destructor would, and says what
	// failed (errno at the host's reason); afterwards the movie takes nothing.
	virtual error finish() = 0;

	// The chunk tree, on the info output channel.
	virtual void printf_chunks() = 0;

	virtual const movie_info &get_movie_info() const = 0;
	virtual u32 first_sample_in_frame(u32 framenum) const = 0;

	virtual error read_uncompressed_video_frame(u32 framenum, bitmap_argb32 &bitmap) = 0;
	virtual error read_video_frame(u32 framenum, bitmap_yuy16 &bitmap) = 0;
	// channel counts across all sound streams in file order
	virtual error read_sound_samples(int channel, u32 firstsample, u32 numsamples, s16 *output) = 0;

	virtual error append_video_frame(bitmap_yuy16 &bitmap) = 0;
	virtual error append_video_frame(bitmap_rgb32 &bitmap) = 0;
	// Takes every (sampleskip + 1)th value of samples for one channel.
	virtual error append_sound_samples(int channel, const s16 *samples, u32 numsamples, u32 sampleskip) = 0;

protected:
	avi_file() = default;
};

namespace util::detail {

// For tests of very large recordings: the size a RIFF list may reach before
// the recording continues in a new one (normally 2 GiB - 1025 bytes). Takes
// effect for data written afterwards; process-wide.
void set_avi_riff_limit(u64 limit) noexcept;
u64 avi_riff_limit() noexcept;

} // namespace util::detail

#endif // VEXO_LIB_UTIL_AVIIO_H
