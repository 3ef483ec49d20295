// Movie recording: AVI movies with their sound, and MNG movies of the picture
// alone, both at the recorded screen's frame rate in emulated time.
#include "recording.h"

#include "device/dipalette.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "screen.h"
#include "video.h"

#include "aviio.h"
#include "png.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

// 1/60 s for a system without screens
constexpr attoseconds_t SCREENLESS_FRAME_PERIOD = 16'666'666'666'666'666;

// Used once, in the movie_recording constructor: the movie keeps the period the screen had when
// recording began, even if the screen changes its mode later.
attotime frame_period_of(const screen_device *screen)
{
	// a period of nothing would append frames without end
	attoseconds_t const period = screen ? screen->frame_period_attoseconds() : 0;
	return attotime(0, (period > 0) ? period : SCREENLESS_FRAME_PERIOD);
}

double frame_rate_of(const attotime &period)
{
	// A period of never or of zero has no rate; 0.0 stands for both and keeps the division below
	// from a zero divisor.
	if (period == attotime::never)
		return 0.0;
	// The usual case, under one second: 16'666'666'666'666'666 attoseconds give 60 frames a
	// second.
	if (period.seconds() == 0)
		return (period.attoseconds() != 0) ? (double(ATTOSECONDS_PER_SECOND) / double(period.attoseconds())) : 0.0;
	return 1.0 / (double(period.seconds()) + double(period.attoseconds()) * 1e-18);
}

// Frames are stored whole: a size the disk cannot hold a minute of is said
// before it fills.
void warn_of_size(const std::string &path, const avi_file::movie_info &info)
{
	// At 24 bits a pixel takes 3 bytes: 640 x 480 makes 921600 bytes a frame, and at 60 frames a
	// second about 3318 MB a minute.
	double const frame_bytes = double(info.video_width) * double(info.video_height) * (info.video_depth / 8);
	double const minute_bytes = frame_bytes * (double(info.video_rate) / double(info.video_scale ? info.video_scale : 1)) * 60.0;
	// Without a slash find_last_of returns npos, and npos + 1 wraps to 0: the folder is then empty
	// and the current directory is asked.
	std::string const folder = path.substr(0, path.find_last_of('/') + 1);
	struct statvfs disk;
	// The warning is only advice, so a disk that cannot be asked just goes without it.
	if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0)
		return;
	// f_bavail counts the blocks an ordinary user may still fill, in units of f_frsize.
	double const free_bytes = double(disk.f_bavail) * double(disk.f_frsize);
	if (minute_bytes > free_bytes)
		osd_printf_warning("The movie %s at %ux%u takes %.0f MB a minute, more than the %.0f MB free on its disk\n",
				path, info.video_width, info.video_height, minute_bytes / 1e6, free_bytes / 1e6);
}

// Passes frames and sound on to one avi_file that writes into the file held by the base class.
// initialize must have succeeded before anything is appended, as the append methods use m_avi
// untested.
class avi_movie_recording : public movie_recording
{
public:
	explicit avi_movie_recording(screen_device *screen) : movie_recording(screen, format::AVI) { }

	~avi_movie_recording() override
	{
		// a new movie cut short still reads up to where it stopped, once it has its headers
		errno = 0;
		// Without an avi_file there is nothing to finish, and store is told that the file is not
		// readable.
		bool const started = bool(m_avi);
		bool const written = started && (m_avi->finish() == avi_file::error::NONE);
		// The avi_file works on file(), so it is let go before store commits, discards or gives up
		// that file.
		m_avi.reset();
		store(written, started);
	}

	// Needs the file and path already in place: create hands them over with take_file first.
	bool initialize(running_machine &machine, const bitmap_rgb32 &snap_bitmap)
	{
		avi_file::movie_info info;
		info.video_fourcc = 0;
		// The rate is kept in thousandths of a frame and cut, not rounded: 60 frames a second
		// become 60000 over a scale of 1000, and 59.9999 becomes 59999.
		info.video_rate = u32(u64(frame_rate_of(frame_period()) * 1000.0));
		info.video_scale = 1000;
		info.video_frames = 0;
		info.video_width = u32(snap_bitmap.width());
		info.video_height = u32(snap_bitmap.height());
		info.video_depth = 24;
		info.audio_fourcc = 0;
		info.audio_rate = u32(machine.sample_rate());
		info.audio_scale = 1;
		info.audio_samples = 0;
		// Two channels of 16 bits, matching the interleaved s16 pairs that add_sound_to_recording
		// takes.
		info.audio_channels = 2;
		info.audio_bits = 16;
		info.audio_sample_rate = u32(machine.sample_rate());

		warn_of_size(path(), info);
		// Cleared so that a value found after create comes from it; when errno is still 0 there is
		// no system reason to print.
		errno = 0;
		avi_file::error const error = avi_file::create(file(), info, m_avi);
		if (error != avi_file::error::NONE)
		{
			if (errno)
				osd_printf_error("Error creating AVI: %s: %s: %s\n", avi_file::error_string(error), path(), std::strerror(errno));
			else
				osd_printf_error("Error creating AVI: %s\n", avi_file::error_string(error));
			// a movie that never got its headers is not kept
			failure_said();
			return false;
		}
		return true;
	}

	bool add_sound_to_recording(const s16 *samples, int count) override
	{
		// No samples count as success, and a negative count must not reach the u32 conversion,
		// where it would turn huge.
		if (count <= 0)
			return true;
		// The channels are appended one after the other from the same buffer: channel 0 starts at
		// the first sample of a pair, channel 1 at the second.
		if (m_avi->append_sound_samples(0, samples, u32(count), 1) != avi_file::error::NONE)
			return false;
		return m_avi->append_sound_samples(1, samples + 1, u32(count), 1) == avi_file::error::NONE;
	}

protected:
	bool append_single_video_frame(bitmap_rgb32 &bitmap, const rgb_t *palette, int palette_entries) override
	{
		(void)palette;
		(void)palette_entries;
		return m_avi->append_video_frame(bitmap) == avi_file::error::NONE;
	}

private:
	avi_file::ptr m_avi;
};

// Writes the frames straight into the file with the mng_capture functions. m_failed decides
// whether the destructor still ends the stream.
class mng_movie_recording : public movie_recording
{
public:
	mng_movie_recording(screen_device *screen, std::map<std::string, std::string> &&info)
		: movie_recording(screen, format::MNG)
		, m_info(std::move(info))
	{
	}

	~mng_movie_recording() override
	{
		// a stream that cannot be ended is unreadable
		errno = 0;
		// After a failure the stream is not ended at all. Passing false for readable makes store
		// remove a new file that was not written whole.
		store(!m_failed && (mng_capture_stop(file()) == png_error::NONE), false);
	}

	png_error initialize(bitmap_rgb32 &snap_bitmap)
	{
		png_error const error = mng_capture_start(file(), snap_bitmap, frame_rate_of(frame_period()));
		// Set here too, so that the destructor does not try to stop a capture that never started.
		m_failed = error != png_error::NONE;
		return error;
	}

	bool add_sound_to_recording(const s16 *samples, int count) override
	{
		(void)samples;
		(void)count;
		// Success, since a movie without sound is not a failed one.
		return true;
	}

protected:
	bool append_single_video_frame(bitmap_rgb32 &bitmap, const rgb_t *palette, int palette_entries) override
	{
		png_info pnginfo;
		// append_video_frame raises the count only after this call returns, so the texts go out
		// with the first frame alone.
		if (frame_count() == 0)
		{
			// a text that cannot go in is left out; the frame is what matters
			for (const auto &[name, value] : m_info)
				(void)pnginfo.add_text(name.c_str(), value.c_str());
		}
		m_failed = mng_capture_frame(file(), pnginfo, bitmap, palette_entries, palette) != png_error::NONE;
		return !m_failed;
	}

private:
	std::map<std::string, std::string> m_info;
	bool m_failed = false;
};

} // anonymous namespace

movie_recording::movie_recording(screen_device *screen, format fmt)
	: m_screen(screen)
	, m_format(fmt)
	, m_frame_period(frame_period_of(screen))
{
}

const char *movie_recording::format_file_extension(format fmt)
{
	return (fmt == format::MNG) ? "mng" : "avi";
}

movie_recording::~movie_recording() = default;

// At least one of file and out must be set; out wins when both are. Any return of nullptr after
// take_file destroys the movie, and its destructor cleans up the file through store.
movie_recording::ptr movie_recording::create(running_machine &machine, screen_device *screen, format fmt, std::unique_ptr<emu_file> &&file, std::unique_ptr<replacing_file> &&out, bitmap_rgb32 &snap_bitmap)
{
	ptr result;
	auto const take_file = [&] (movie_recording &movie)
	{
		// The name is read before the moves, which leave file and out empty.
		movie.m_path = out ? out->target() : file->fullpath();
		movie.m_file = std::move(file);
		movie.m_out = std::move(out);
	};
	if (fmt == format::AVI)
	{
		auto avi = std::make_unique<avi_movie_recording>(screen);
		take_file(*avi);
		if (!avi->initialize(machine, snap_bitmap))
			return nullptr;
		result = std::move(avi);
	}
	else
	{
		std::map<std::string, std::string> info;
		info.emplace("Software", picture_software_text());
		info.emplace("System", picture_system_text(machine));
		auto mng = std::make_unique<mng_movie_recording>(screen, std::move(info));
		take_file(*mng);
		errno = 0;
		png_error const error = mng->initialize(snap_bitmap);
		if (error != png_error::NONE)
		{
			// Printed here with the cause at hand; failure_said then keeps the destructor from
			// reporting the same failure again.
			osd_printf_error("Could not write movie file %s: %s\n", mng->path(), png_error_string(error, errno));
			mng->failure_said();
			return nullptr;
		}
		result = std::move(mng);
	}
	// The first frame is due at once, so the first append at the present time or later records a
	// frame.
	result->set_next_frame_time(machine.time());
	result->m_frame_width = snap_bitmap.width();
	result->m_frame_height = snap_bitmap.height();
	return result;
}

emu_file &movie_recording::file()
{
	return m_out ? m_out->file() : *m_file;
}

// A named movie replaces the older file only once it is whole. A failure not
// yet said is said here.
void movie_recording::store(bool written, bool readable)
{
	// errno is taken first, before commit, discard or anything else can change it. EIO stands in
	// for failures that left no system reason.
	int const reason = errno ? errno : EIO;
	std::string why;
	if (m_out)
	{
		// A commit that fails falls through to discard, just like a movie that was not written
		// whole.
		if (written && m_out->commit())
			return;
		m_out->discard();
		why = m_out->reason_or(reason);
	}
	else if (m_file)
	{
		if (written)
			return;
		// A new file has no older version to protect: it stays if it can be read up to where it
		// stopped and is removed otherwise.
		if (!readable)
			m_file->remove_on_close();
		why = std::strerror(reason);
	}
	// why stays empty when the movie never had a file, and then there is nothing to report.
	if (!m_failure_said && !why.empty())
		osd_printf_error("Could not write movie file %s: %s\n", m_path, why);
	m_failure_said = true;
}

// With a period of 1/60 s, a next frame due at 0 ms and an emutime of 40 ms, the frames due at 0,
// 16.7 and 33.3 ms are all appended from this bitmap. The next is due at 50 ms, so a call at 45 ms
// appends none.
bool movie_recording::append_video_frame(bitmap_rgb32 &bitmap, attotime emutime)
{
	const rgb_t *palette = nullptr;
	int entries = 0;
	if (m_screen && m_screen->has_palette())
	{
		palette = m_screen->palette().palette()->entry_list_adjusted();
		entries = int(m_screen->palette().entries());
	}

	while (m_next_frame_time <= emutime)
	{
		// On failure neither the count nor the due time moves on, so the frame still counts as not
		// recorded.
		if (!append_single_video_frame(bitmap, palette, entries))
			return false;
		++m_frame_count;
		// The fixed period is added to the due time, not to emutime, so late calls do not make the
		// movie drift.
		m_next_frame_time += m_frame_period;
	}
	return true;
}
