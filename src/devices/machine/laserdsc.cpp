// The laserdisc player base. Hunk 2t + f of the disc is field f of disc track
// t; track 901 is disc track 0, below it lies the virtual lead-in.
#include "laserdsc.h"

#include "machine/config.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "machine/machine.h"
#include "render/render.h"
#include "media/romload.h"
#include "machine/schedule.h"
#include "sound/sound.h"
#include "xtal.h"

#include "palette.h"
#include "xmlfile.h"

#include "osdcore.h"
#include "osdsync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr u32 VBI_CODE_LEADIN = 0x88ffff;
constexpr u32 VBI_CODE_LEADOUT = 0x80eeee;
constexpr u32 VBI_MASK_CAV_PICTURE = 0xf00000;

// The AVAV record holds the format string that init_disc parses, and the AVLD record holds the
// packed VBI of every hunk.
constexpr u32 AVAV_TAG = 0x41564156;
constexpr u32 AVLD_TAG = 0x41564c44;

constexpr u32 TIMER_VBI_FETCH = 0;

// A picture number has all four top bits of the 24-bit code set: 0xf12345 passes, while lead-in
// 0x88ffff masks to 0x800000 and fails.
bool is_frame_number(u32 code) { return (code & VBI_MASK_CAV_PICTURE) == VBI_MASK_CAV_PICTURE; }

// Leaves the white flag as it was, so frame_starts can still be true in the virtual lead-in if the
// flag was set in the unpacked data.
void apply_lead_in(vbi_metadata &vbi)
{
	vbi.line16_code = 0;
	vbi.line17_code = vbi.line18_code = vbi.line17_18_code = VBI_CODE_LEADIN;
}

} // anonymous namespace

s32 laserdisc_device::frame_from_metadata(const vbi_metadata &metadata)
{
	u32 const code = metadata.line17_18_code;
	if (is_frame_number(code))
	{
		// The leading digit keeps three bits, since the fourth belongs to the picture marker.
		// 0xf12345 gives 1, 2, 3, 4, 5 and so 12345. Even with all bits set the sum is 86665, so a
		// picture number never collides with FRAME_LEAD_OUT.
		return ((code >> 16) & 0x07) * 10000 + ((code >> 12) & 0x0f) * 1000 + ((code >> 8) & 0x0f) * 100
				+ ((code >> 4) & 0x0f) * 10 + (code & 0x0f);
	}
	if (code == VBI_CODE_LEADIN)
		return FRAME_LEAD_IN;
	if (code == VBI_CODE_LEADOUT)
		return FRAME_LEAD_OUT;
	return FRAME_NOT_PRESENT;
}

// Either mark is enough, so a field can start a frame without carrying a number;
// frame_from_metadata then still returns FRAME_NOT_PRESENT.
bool laserdisc_device::frame_starts(const vbi_metadata &metadata)
{
	return metadata.white_flag || is_frame_number(metadata.line17_18_code);
}

// The format values only stand in until init_disc sets them. The null textures and palette let
// device_stop tell what was really allocated, and the overlay clip starts out empty.
laserdisc_device::laserdisc_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, device_video_interface(mconfig, *this, true)
	, m_audiosquelch(0)
	, m_videosquelch(0)
	, m_fieldnum(0)
	, m_videoenable(false)
	, m_getdisc_callback(*this)
	, m_audio_callback(*this)
	, m_overwidth(0)
	, m_overheight(0)
	, m_overclip(0, -1, 0, -1)
	, m_overupdate_rgb32(*this)
	, m_disc(nullptr)
	, m_width(720)
	, m_height(240)
	, m_fps_times_1million(59940000)
	, m_samplerate(48000)
	, m_chdtracks(0)
	, m_maxtrack(MIN_MAX_TRACK)
	, m_curtrack(0)
	, m_attospertrack(0)
	, m_metadata{}
	, m_work_queue(osd_work_queue_alloc(QUEUE_FLAG_IO))
	, m_queued_hunknum(0)
	, m_readresult(CHDERR_NONE)
	, m_videoindex(0)
	, m_videopalette(nullptr)
	, m_videotex(nullptr)
	, m_overenable(false)
	, m_overindex(0)
	, m_overtex(nullptr)
	, m_stream(nullptr)
	, m_audiobufsize(0)
	, m_audiobufin(0)
	, m_audiobufout(0)
	, m_audiocursamples(0)
	, m_samplesperfield(0)
{
}

laserdisc_device::~laserdisc_device()
{
	// The queue lives as long as the object, not from start to stop: device_stop only waits for
	// it.
	if (m_work_queue)
		osd_work_queue_free(m_work_queue);
}

// The screen refreshes once per field, not once per frame. With the NTSC numbers the doubled clock
// is 28636362 Hz, and divided by 910 * 525 that gives about 59.94 Hz. The vblank callback relies
// on this rate to handle one disc field per refresh.
void laserdisc_device::add_screen(machine_config &config, const char *tag, u32 pixclock, u16 htotal, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart)
{
	// Binds the video interface to this screen, which init_video later reaches through screen().
	set_screen(tag);
	screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
	screen.set_screen_type(SCREEN_TYPE_RASTER);
	// the screen adds no quad: screen_update fills its container
	screen.set_video_flags(VIDEO_OWN_CONTAINER);
	XTAL const crystal(pixclock);
	crystal.validate(std::string("Configuring screen ") + tag);
	screen.set_raw_params(crystal * 2, htotal, 0, hbstart, vtotal, vbend, vbstart);
	screen.set_screen_update([this] (screen_device &s, bitmap_rgb32 &bitmap, const rectangle &cliprect) { return screen_update(s, bitmap, cliprect); },
			"laserdisc_device::screen_update");
}

void laserdisc_device::add_ntsc_screen(machine_config &config, const char *tag)
{
	add_screen(config, tag, 14'318'181, 910, 704, 525, 44, 524);
}

void laserdisc_device::add_pal_screen(machine_config &config, const char *tag)
{
	// Visible area of 768 by 576, with 35468940 / (1135 * 625) giving about 50 refreshes a second.
	add_screen(config, tag, 17'734'470, 1135, 768, 625, 48, 624);
}

void laserdisc_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
}

void laserdisc_device::device_start()
{
	// The disc comes first, because the bitmaps are sized from its width and height and the sound
	// ring from its sample and field rates.
	init_disc();
	init_video();
	init_audio();
	machine().configuration().config_register("laserdisc",
			configuration_manager::load_delegate(&laserdisc_device::config_load, "laserdisc_device::config_load", this),
			configuration_manager::save_delegate(&laserdisc_device::config_save, "laserdisc_device::config_save", this));
}

// The worker may still be decoding into the frame bitmaps and the ring, so the queue is given up
// to ten seconds to finish before anything is released. Cleared pointers make a second call free
// nothing twice.
void laserdisc_device::device_stop()
{
	if (m_disc)
		osd_work_queue_wait(m_work_queue, osd_ticks_per_second() * 10);
	if (m_videotex)
		machine().render().texture_free(m_videotex);
	m_videotex = nullptr;
	if (m_videopalette)
		m_videopalette->deref();
	m_videopalette = nullptr;
	if (m_overtex)
		machine().render().texture_free(m_overtex);
	m_overtex = nullptr;
}

void laserdisc_device::device_reset()
{
	// init_audio opens the stream at 48000 Hz; the rate of the disc takes effect here.
	m_stream->set_sample_rate(m_samplerate);
	// Bits 0 and 1 mute the left and right channels, so 3 silences both. Together with the video
	// squelch this leaves a black, silent player until the concrete player lifts them.
	m_audiosquelch = 3;
	m_videosquelch = 1;
	m_fieldnum = 0;
	m_curtrack = 1;
	m_attospertrack = 0;
	m_sliderupdate = machine().time();
}

void laserdisc_device::init_disc()
{
	// A configured callback replaces the lookup by tag; it must be resolved before it is called.
	if (!m_getdisc_callback.isnull())
	{
		m_getdisc_callback.resolve();
		m_disc = m_getdisc_callback();
	}
	else
	{
		m_disc = machine().rom_load().get_disk_handle(tag());
	}

	// Without a disc these values stay in force, so bitmaps, ring and slider range still get
	// usable sizes and the device runs with an empty drive.
	m_width = 720;
	m_height = 240;
	m_fps_times_1million = 59940000;
	m_samplerate = 48000;
	m_chdtracks = 0;
	m_maxtrack = MIN_MAX_TRACK;
	if (!m_disc)
		return;

	// Only the first codec slot may be filled. read_track_data depends on this codec, since it
	// hands over decode targets in place of a hunk buffer.
	if ((m_disc->codec_at(0) != CHD_CODEC_AVHUFF) || (m_disc->codec_at(1) != CHD_CODEC_NONE))
		throw emu_fatalerror("Laserdisc video must be compressed with the A/V codec!");

	std::string metadata;
	if (m_disc->read_metadata(AVAV_TAG, 0, metadata) != CHDERR_NONE)
		throw emu_fatalerror("Non-A/V CHD file specified");

	int fps, fpsfrac, width, height, interlaced, channels, rate;
	// All seven fields must match. "FPS:59.940000" yields 59 and 940000, which combine to 59940000
	// millionths of a field per second.
	if (std::sscanf(metadata.c_str(), "FPS:%d.%06d WIDTH:%d HEIGHT:%d INTERLACED:%d CHANNELS:%d SAMPLERATE:%d", &fps, &fpsfrac, &width, &height, &interlaced, &channels, &rate) != 7)
		throw emu_fatalerror("Invalid metadata in CHD file");
	(void)channels;
	// a zero field rate divides by zero, and a wild size or rate runs away with memory
	u64 const fps_times_1million = u64(s64(fps) * 1'000'000 + fpsfrac);
	if ((fps < 0) || (fpsfrac < 0) || (s64(fps) * 1'000'000 + fpsfrac <= 0) || (fps_times_1million > 0xffffffffU)
			|| (width < 1) || (width > 4096) || (height < 1) || (height > 4096) || (rate < 1) || (rate > 192000))
		throw emu_fatalerror("Invalid metadata in CHD file");
	// nor may one field's sound outgrow a second at the highest rate
	if (u64(rate) * 1'000'000 > u64(192000) * fps_times_1million)
		throw emu_fatalerror("Invalid metadata in CHD file");
	// with no complete track the last disc track would be -1
	if (m_disc->hunk_total() < 2)
		throw emu_fatalerror("Invalid metadata in CHD file");
	m_width = u32(width);
	m_height = u32(height);
	m_fps_times_1million = u32(fps_times_1million);
	m_samplerate = rate;
	if (interlaced == 0)
		throw emu_fatalerror("Laserdisc video must be interlaced!");

	// Two fields, one hunk each, make a track; an odd last hunk is never reached.
	m_chdtracks = m_disc->hunk_total() / 2;

	// The exact size lets fetch_vbi_data index by hunk number without a bounds check of its own.
	if ((m_disc->read_metadata(AVLD_TAG, 0, m_vbidata) != CHDERR_NONE) || (m_vbidata.size() != u64(m_disc->hunk_total()) * VBI_PACKED_BYTES))
		throw emu_fatalerror("Precomputed VBI metadata missing or incorrect size");

	// At least 900 + 54000 + 1200 = 56100. A disc of 60000 tracks raises it to 62100, so the
	// lead-out still lies behind its end.
	m_maxtrack = s32(std::max<u32>(MIN_MAX_TRACK, m_chdtracks + VIRTUAL_LEAD_IN_TRACKS + VIRTUAL_LEAD_OUT_TRACKS));
}

void laserdisc_device::init_video()
{
	// This callback is the clock of the whole device: both edges of vblank move the slider, and
	// the start of vblank sets off the handling of a field.
	screen()->register_vblank_callback(screen_device::vblank_state_delegate(&laserdisc_device::vblank_state_changed, this));

	// A linear gray ramp, entry n being level n, shared by all the video bitmaps. The reference
	// taken here is given back in device_stop.
	m_videopalette = palette_t::alloc(256);
	if (!m_videopalette)
		throw emu_fatalerror("Out of memory allocating video palette");
	for (int index = 0; index < 256; ++index)
		m_videopalette->entry_set_color(u32(index), rgb_t(0xff, u8(index), u8(index), u8(index)));

	for (frame_data &frame : m_frame)
	{
		// Holds both fields interleaved, hence twice the field height: 720 by 480 for a field of
		// 240 lines.
		frame.m_bitmap.allocate(s32(m_width), s32(m_height) * 2);
		frame.m_bitmap.set_palette(m_videopalette);
		fillbitmap_yuy16(frame.m_bitmap, 40, 109, 240);
		// a disc of fewer than 23 lines a field still gets its last line
		s32 const left = s32(m_width * 8 / 720);
		s32 const bottom = s32(m_height) * 2 - 1;
		rectangle const visible(left, left + s32(m_width - m_width * 16 / 720) - 1, std::min(44, bottom), bottom);
		// The window shares its pixels with m_bitmap, so decoded fields appear in it without a
		// copy.
		frame.m_visbitmap.wrap(frame.m_bitmap, visible);
		frame.m_visbitmap.set_palette(m_videopalette);
		frame.m_numfields = 0;
	}

	// Luma 0 with neutral chroma is black. screen_update shows this frame during squelch and while
	// no complete frame exists.
	m_emptyframe.allocate(s32(m_width), s32(m_height) * 2);
	m_emptyframe.set_palette(m_videopalette);
	fillbitmap_yuy16(m_emptyframe, 0, 128, 128);

	m_videoenable = true;
	m_videotex = machine().render().texture_alloc();
	if (!m_videotex)
		throw emu_fatalerror("Out of memory allocating video texture\n");

	// A zero size or an unset callback turns the overlay off; its bitmaps then stay unallocated,
	// which screen_update detects with valid().
	m_overenable = (m_overwidth != 0) && (m_overheight != 0) && !m_overupdate_rgb32.isnull();
	if (m_overenable)
	{
		m_overupdate_rgb32.resolve();
		for (bitmap_rgb32 &overlay : m_overbitmap)
			overlay.allocate(m_overwidth, m_overheight);
		m_overtex = machine().render().texture_alloc();
		if (!m_overtex)
			throw emu_fatalerror("Out of memory allocating overlay texture\n");
	}
}

void laserdisc_device::init_audio()
{
	if (!m_audio_callback.isnull())
		m_audio_callback.resolve();
	m_stream = stream_alloc(0, 2, 48000);
	// Rounded up so that the longest field fits: 48000 / 59.94 is 800.8, so 801 samples. The ring
	// then holds four such fields, 3204 samples.
	m_samplesperfield = u32((u64(m_samplerate) * 1'000'000 + m_fps_times_1million - 1) / m_fps_times_1million);
	m_audiobufsize = m_samplesperfield * 4;
	for (std::vector<s16> &buffer : m_audiobuffer)
		buffer.assign(m_audiobufsize, 0);
	// Equal positions mean an empty ring.
	m_audiobufin = m_audiobufout = 0;
	m_audiocursamples = 0;
}

// Luma goes in the high byte; the low byte alternates between Cb in even columns and Cr in odd
// ones. Values 40, 109, 240 give the pair 0x28f0, 0x286d.
void laserdisc_device::fillbitmap_yuy16(bitmap_yuy16 &bitmap, u8 yval, u8 cr, u8 cb)
{
	u16 const color0 = u16((yval << 8) | cb);
	u16 const color1 = u16((yval << 8) | cr);
	for (s32 y = 0; y < bitmap.height(); ++y)
	{
		u16 *dest = &bitmap.pix(y);
		// Writes whole pairs only, so the last column of an odd width keeps its content.
		for (s32 x = 0; x + 1 < bitmap.width(); x += 2)
		{
			*dest++ = color0;
			*dest++ = color1;
		}
	}
}

// Falls back to the previous buffer while the current one is short of a field; (0 + 2) % 3 is 2,
// one step back around the three. That buffer may be incomplete too, which screen_update checks
// for itself.
const bitmap_yuy16 &laserdisc_device::current_frame() const
{
	frame_data const &frame = m_frame[m_videoindex];
	return (frame.m_numfields >= 2) ? frame.m_visbitmap : m_frame[(m_videoindex + 2) % 3].m_visbitmap;
}

// Keeps the head within 1 and m_maxtrack - 1. The 64-bit sum means that no delta can wrap: track
// 10 moved by -5000 ends at 1.
void laserdisc_device::add_and_clamp_track(s32 delta)
{
	s64 track = s64(m_curtrack) + delta;
	if (track <= 0)
		track = 1;
	if (track > m_maxtrack - 1)
		track = m_maxtrack - 1;
	m_curtrack = s32(track);
}

// Converts the time since m_sliderupdate into whole tracks. The speed must not change before this
// has run, or the elapsed time would be counted at the new speed.
void laserdisc_device::update_slider_pos()
{
	attotime const curtime = machine().time();
	if (m_attospertrack == 0)
	{
		// Time spent standing still is thrown away, or a slider set in motion later would jump by
		// it.
		m_sliderupdate = curtime;
		return;
	}
	attotime const delta = curtime - m_sliderupdate;
	// Counts at most one second per call, in either direction. Since m_sliderupdate advances only
	// by the time used, the rest of a longer gap remains for later calls.
	attoseconds_t elapsed = delta.is_never() ? ATTOSECONDS_PER_SECOND : std::clamp<attoseconds_t>(delta.as_attoseconds(), -ATTOSECONDS_PER_SECOND, ATTOSECONDS_PER_SECOND);
	attoseconds_t const per_track = (m_attospertrack < 0) ? -m_attospertrack : m_attospertrack;
	s32 const tracks = s32(elapsed / per_track);
	add_and_clamp_track((m_attospertrack > 0) ? tracks : -tracks);
	if (tracks != 0)
	{
		// Only the time of whole tracks is consumed. At 1/600 s per track, 4 ms moves 2 tracks and
		// uses 3.33 ms; the other 0.67 ms counts next time, so frequent calls lose no motion.
		attoseconds_t const moved = attoseconds_t(tracks < 0 ? -tracks : tracks) * per_track;
		m_sliderupdate += attotime(seconds_t(moved / ATTOSECONDS_PER_SECOND), moved % ATTOSECONDS_PER_SECOND);
	}
}

void laserdisc_device::vblank_state_changed(screen_device &screen, bool vblank_state)
{
	update_slider_pos();
	if (!vblank_state)
		return;
	field_vsync(m_metadata[m_fieldnum], m_fieldnum, machine().time());
	timer_set(screen.time_until_pos(32, 0), TIMER_VBI_FETCH);
}

// Finishes one field and starts the next. The finished field must be taken in before the head
// moves, and the head must move before read_track_data picks the next hunk.
void laserdisc_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)param;
	(void)ptr;
	if (id != TIMER_VBI_FETCH)
		return;
	process_track_data();
	update_slider_pos();
	// The player's answer is a signed number of tracks, clamped to the range of the slider.
	add_and_clamp_track(field_update(m_metadata[m_fieldnum], m_fieldnum, machine().time()));
	// Plays the ring up to the present before the next decode is pointed at it.
	m_stream->update();
	m_fieldnum ^= 1;
	read_track_data();
}

// Without a disc the codes stay zero, which reads as no frame number. Tracks 1 to 900 report
// lead-in whatever the disc says, because the caller has clamped them to the first disc track.
void laserdisc_device::fetch_vbi_data(u32 hunk, vbi_metadata &vbi) const
{
	vbi = vbi_metadata{};
	if (!m_vbidata.empty())
		vbi_metadata_unpack(&vbi, nullptr, &m_vbidata[size_t(hunk) * VBI_PACKED_BYTES]);
	if ((m_curtrack >= 1) && (m_curtrack <= VIRTUAL_LEAD_IN_TRACKS))
		apply_lead_in(vbi);
}

// Picks the hunk under the head, points the decoder at a frame and at the ring, and queues the
// read that process_track_data collects one field later. VBI comes from the table in memory, so
// the player sees it even when the read is skipped or fails.
void laserdisc_device::read_track_data()
{
	// Positions before the disc repeat its first track and positions beyond it the last. Track
	// 1000 with field 1 is disc track 99 and so hunk 199.
	s32 chdtrack = m_curtrack - 1 - VIRTUAL_LEAD_IN_TRACKS;
	chdtrack = std::max(chdtrack, 0);
	if (m_chdtracks)
		chdtrack = std::min(chdtrack, s32(m_chdtracks) - 1);
	else
		chdtrack = 0;
	u32 const hunk = u32(chdtrack) * 2 + m_fieldnum;

	fetch_vbi_data(hunk, m_metadata[m_fieldnum]);

	// a read the last wait gave up on still writes into its targets: leave them alone
	if (m_readresult.load(std::memory_order_acquire) == CHDERR_OPERATION_PENDING)
		return;

	vbi_metadata const &vbi = m_metadata[m_fieldnum];
	bool const leadin = (m_curtrack >= 1) && (m_curtrack <= VIRTUAL_LEAD_IN_TRACKS);
	if (!leadin && is_frame_number(vbi.line17_18_code))
	{
		// Moves on only from a complete frame, so that the finished one stays on show while the
		// next fills. An incomplete buffer is reused in place.
		if (m_frame[m_videoindex].m_numfields >= 2)
			m_videoindex = (m_videoindex + 1) % 3;
		m_frame[m_videoindex].m_numfields = 0;
	}
	frame_data &frame = m_frame[m_videoindex];
	// Nothing is read during squelch, so the frame must collect two new fields afterwards before
	// it is shown.
	if (m_videosquelch)
		frame.m_numfields = 0;

	// the field's lines of the frame: every other row from its own
	bitmap_yuy16 &target = frame.m_bitmap;
	// Doubling the row step interleaves the fields without a copy: field 0 fills rows 0, 2, 4 and
	// field 1 rows 1, 3, 5.
	m_avhuff_config.video.wrap(&target.pix(m_fieldnum), target.width(), target.height() / 2, target.rowpixels() * 2);

	// The decoder needs one unbroken run. With 3204 samples and a write position of 2600, 2600 +
	// 801 does not fit, so the field is decoded at 0 and process_track_data moves it into place.
	u32 const at = (m_audiobufin + m_samplesperfield > m_audiobufsize) ? 0 : m_audiobufin;
	m_avhuff_config.audio[0] = &m_audiobuffer[0][at];
	m_avhuff_config.audio[1] = &m_audiobuffer[1][at];
	m_avhuff_config.max_samples = m_samplesperfield;
	m_avhuff_config.actual_samples = &m_audiocursamples;
	m_audiocursamples = 0;

	// Stands for "nothing read" on the early return below; process_track_data then drops the video
	// target.
	m_readresult.store(CHDERR_FILE_NOT_FOUND, std::memory_order_relaxed);
	if (!m_disc || m_videosquelch)
		return;

	// A hunk is read without a buffer, so only one the A/V codec decodes (or a
	// copy of another hunk of the disc, which the image resolves and checks
	// in turn) is read; a field stored any other way is left out.
	u32 codec = CHD_CODEC_NONE, stored = 0;
	chd_error const info = m_disc->hunk_info(hunk, codec, stored);
	if (info != CHDERR_NONE)
	{
		m_readresult.store(info, std::memory_order_relaxed);
		return;
	}
	if ((codec != CHD_CODEC_AVHUFF) && (codec != CHD_CODEC_SELF))
	{
		m_readresult.store(CHDERR_INVALID_PARAMETER, std::memory_order_relaxed);
		return;
	}

	// The targets must be set before the read is queued, because read_hunk gets no buffer. No read
	// is running here: a pending one has already caused a return.
	chd_error const configured = m_disc->codec_configure(CHD_CODEC_AVHUFF, AVHU_CONFIGURE_DECODER, &m_avhuff_config);
	m_readresult.store(configured, std::memory_order_relaxed);
	if (configured != CHDERR_NONE)
		return;

	m_queued_hunknum = hunk;
	// Must precede the queueing, or it could overwrite the result of a worker that finished at
	// once and leave the field pending for good.
	m_readresult.store(CHDERR_OPERATION_PENDING, std::memory_order_relaxed);
	osd_work_item_queue_multiple(m_work_queue, read_async_static, 1, this, 0, ITEM_FLAG_AUTO_RELEASE);
}

void *laserdisc_device::read_async_static(void *param, int threadid)
{
	(void)threadid;
	laserdisc_device &ld = *static_cast<laserdisc_device *>(param);
	// The store has to be the last access, since the main thread may reuse the targets as soon as
	// it sees the result.
	ld.m_readresult.store(ld.m_disc->read_hunk(ld.m_queued_hunknum, nullptr), std::memory_order_release);
	return nullptr;
}

void laserdisc_device::process_track_data()
{
	// The wait ends after ten seconds even if the read has not, which is why the result is loaded
	// again below.
	if (m_readresult.load(std::memory_order_acquire) == CHDERR_OPERATION_PENDING)
		osd_work_queue_wait(m_work_queue, osd_ticks_per_second() * 10);
	chd_error const result = m_readresult.load(std::memory_order_acquire);
	// still pending: the worker owns the targets, and the field is lost
	if (result == CHDERR_OPERATION_PENDING)
		return;

	// An invalid target keeps a failed or skipped field from being counted or passed to the
	// overlay hook.
	if (result != CHDERR_NONE)
		m_avhuff_config.video.reset();
	if (m_avhuff_config.video.valid())
	{
		++m_frame[m_videoindex].m_numfields;
		field_overlay(m_avhuff_config.video);
	}

	// Runs for fields without sound too, then with a count of zero, and gets the samples before
	// the squelch is applied.
	if (!m_audio_callback.isnull())
		m_audio_callback(m_samplerate, int(m_audiocursamples), m_avhuff_config.audio[0], m_avhuff_config.audio[1]);

	if (m_audiocursamples && m_audiobufin)
	{
		for (int channel = 0; channel < 2; ++channel)
		{
			s16 *const ring = m_audiobuffer[channel].data();
			if (m_avhuff_config.audio[channel] != ring)
				continue;
			// Moves a field decoded at the start of the ring to the write position. For 801
			// samples at 2600 of 3204, 604 go to the end and the remaining 197 slide down to 0.
			// The tail must be copied first, as the second move overwrites its source.
			u32 const first = std::min(m_audiocursamples, m_audiobufsize - m_audiobufin);
			std::memmove(ring + m_audiobufin, ring, first * sizeof(s16));
			if (first < m_audiocursamples)
				std::memmove(ring, ring + first, (m_audiocursamples - first) * sizeof(s16));
		}
	}
	m_audiobufin = (m_audiobufin + m_audiocursamples) % m_audiobufsize;
}

// May be called for one stripe of the screen at a time. Each stripe draws its part of the overlay;
// the stripe that reaches the last visible line also builds the picture from quads.
u32 laserdisc_device::screen_update(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect)
{
	bitmap_rgb32 &overbitmap = m_overbitmap[m_overindex];
	if (overbitmap.valid() && !m_overupdate_rgb32.isnull())
	{
		rectangle clip(m_overclip);
		clip.min_y = cliprect.min_y * overbitmap.height() / bitmap.height();
		// The first stripe reaches up to the top of the overlay's clip, which may lie above the
		// scaled line.
		if (cliprect.min_y == screen.visible_area().min_y)
			clip.min_y = std::min(clip.min_y, m_overclip.min_y);
		clip.max_y = (cliprect.max_y + 1) * overbitmap.height() / bitmap.height() - 1;
		(void)m_overupdate_rgb32(screen, overbitmap, clip);
	}

	if (cliprect.max_y != screen.visible_area().max_y)
		return 0;

	if (overbitmap.valid())
		m_overtex->set_bitmap(overbitmap, m_overclip, TEXFORMAT_ARGB32);

	bitmap_yuy16 const *source = &m_emptyframe;
	if (!m_videosquelch)
	{
		frame_data const &frame = m_frame[m_videoindex];
		frame_data const &shown = (frame.m_numfields >= 2) ? frame : m_frame[(m_videoindex + 2) % 3];
		// A buffer short of a field is never shown; the black frame takes its place.
		if (shown.m_numfields >= 2)
			source = &shown.m_visbitmap;
	}
	m_videotex->set_bitmap(const_cast<bitmap_yuy16 &>(*source), source->cliprect(), TEXFORMAT_YUY16);

	render_container &container = *screen.container();
	// The container keeps its quads until emptied, so those of the last refresh must go first.
	container.empty();
	if (m_videoenable)
		container.add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xffffffff), m_videotex, PRIMFLAG_BLENDMODE(BLENDMODE_NONE) | PRIMFLAG_SCREENTEX(1));
	if (m_overenable && overbitmap.valid())
	{
		// Scaling works around the centre, then the offset is added. A scale of 0.5 with offset
		// 0.1 spans 0.35 to 0.85.
		float const x0 = 0.5f - 0.5f * m_overscalex + m_overposx;
		float const y0 = 0.5f - 0.5f * m_overscaley + m_overposy;
		container.add_quad(x0, y0, x0 + m_overscalex, y0 + m_overscaley, rgb_t(0xffffffff), m_overtex, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA) | PRIMFLAG_SCREENTEX(1));
	}
	// The next refresh draws into the other bitmap, leaving alone the one the texture was just
	// given.
	m_overindex = (m_overindex + 1) & 1;
	return 0;
}

void laserdisc_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const left = outputs[0];
	stream_sample_t *const right = outputs[1];
	s32 available = s32(m_audiobufin) - s32(m_audiobufout);
	if (available < 0)
		available += s32(m_audiobufsize);
	// All or nothing: a short ring gives a silent block and keeps its samples for a later call.
	// With in at 100, out at 3000 and a size of 3204, 304 samples are available.
	if (available < samples)
	{
		std::fill_n(left, samples, 0);
		std::fill_n(right, samples, 0);
		return;
	}
	// A muted channel still uses up its samples, so sound stays in step with the picture when the
	// squelch ends.
	u16 const leftmask = (m_audiosquelch & 1) ? 0x0000 : 0xffff;
	u16 const rightmask = (m_audiosquelch & 2) ? 0x0000 : 0xffff;
	s16 *const ring0 = m_audiobuffer[0].data();
	s16 *const ring1 = m_audiobuffer[1].data();
	u32 out = m_audiobufout;
	int sampout = 0;
	while ((sampout < samples) && (out != m_audiobufin))
	{
		left[sampout] = s16(u16(ring0[out]) & leftmask);
		right[sampout] = s16(u16(ring1[out]) & rightmask);
		ring0[out] = ring1[out] = 0;
		++sampout;
		if (++out >= m_audiobufsize)
			out = 0;
	}
	m_audiobufout = out;
}

// Attributes that are absent keep the present value, so a partial entry changes only what it
// names. Entries are matched by device tag.
void laserdisc_device::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;
	for (const util::xml::data_node *ldnode = parentnode->get_child("device"); ldnode; ldnode = ldnode->get_next_sibling("device"))
	{
		if (std::strcmp(ldnode->get_attribute_string("tag", ""), tag()) != 0)
			continue;
		const util::xml::data_node *const overnode = ldnode->get_child("overlay");
		if (!overnode)
			continue;
		m_overposx = overnode->get_attribute_float("hoffset", m_overposx);
		m_overscalex = overnode->get_attribute_float("hstretch", m_overscalex);
		m_overposy = overnode->get_attribute_float("voffset", m_overposy);
		m_overscaley = overnode->get_attribute_float("vstretch", m_overscaley);
	}
}

// Writes only what differs from the configured placement; the node is added first and deleted
// again if nothing did.
void laserdisc_device::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;
	util::xml::data_node *const ldnode = parentnode->add_child("device", nullptr);
	if (!ldnode)
		return;
	ldnode->set_attribute("tag", tag());
	bool changed = false;
	util::xml::data_node *const overnode = ldnode->add_child("overlay", nullptr);
	if (overnode)
	{
		// NaN differs from everything, its own copy included
		auto const write = [&changed, overnode] (const char *name, float value, float original) {
			if (!(value == original))
			{
				overnode->set_attribute_float(name, value);
				changed = true;
			}
		};
		write("hoffset", m_overposx, m_orig_config.m_overposx);
		write("hstretch", m_overscalex, m_orig_config.m_overscalex);
		write("voffset", m_overposy, m_orig_config.m_overposy);
		write("vstretch", m_overscaley, m_orig_config.m_overscaley);
	}
	if (!changed)
		ldnode->delete_node();
}

// Answers for the field most recently fetched by read_track_data. A squelched player can ask for 0
// in place of the code.
u32 laserdisc_device::get_field_code(laserdisc_field_code code, bool zero_if_squelched)
{
	if (zero_if_squelched && m_videosquelch)
		return 0;
	vbi_metadata const &vbi = m_metadata[m_fieldnum];
	switch (code)
	{
	case LASERDISC_CODE_WHITE_FLAG: return vbi.white_flag;
	case LASERDISC_CODE_LINE16: return vbi.line16_code;
	case LASERDISC_CODE_LINE17: return vbi.line17_code;
	case LASERDISC_CODE_LINE18: return vbi.line18_code;
	case LASERDISC_CODE_LINE1718: return vbi.line17_18_code;
	default: return 0;
	}
}

void laserdisc_device::set_slider_speed(s32 tracks_per_vsync)
{
	// Settles the motion so far at the old speed before the new one applies.
	update_slider_pos();
	if (tracks_per_vsync == 0)
	{
		m_attospertrack = 0;
		return;
	}
	s32 const magnitude = (tracks_per_vsync < 0) ? -tracks_per_vsync : tracks_per_vsync;
	// Speed is stored as time per track: 10 tracks per refresh at 59.94 Hz is about 1.67 ms each.
	// The sign carries the direction.
	m_attospertrack = (screen()->frame_period() / u32(magnitude)).as_attoseconds();
	if (tracks_per_vsync < 0)
		m_attospertrack = -m_attospertrack;
}

void laserdisc_device::advance_slider(s32 numtracks)
{
	// Pending motion is applied first, so that the jump starts from where the head is now.
	update_slider_pos();
	add_and_clamp_track(numtracks);
}

// The tests run outward from the start, each relying on the earlier ones having failed. With 30000
// disc tracks, track 20000 is SLIDER_CHD and track 40000 is SLIDER_OUTSIDE_CHD.
laserdisc_device::slider_position laserdisc_device::get_slider_position()
{
	update_slider_pos();
	u32 const track = u32(m_curtrack);
	if (track == 1)
		return SLIDER_MINIMUM;
	if (track <= VIRTUAL_LEAD_IN_TRACKS - 1)
		return SLIDER_VIRTUAL_LEADIN;
	if (track < VIRTUAL_LEAD_IN_TRACKS + m_chdtracks)
		return SLIDER_CHD;
	if (track <= VIRTUAL_LEAD_IN_TRACKS + MAX_TOTAL_TRACKS - 1)
		return SLIDER_OUTSIDE_CHD;
	if (track >= u32(m_maxtrack - 1))
		return SLIDER_MAXIMUM;
	return SLIDER_VIRTUAL_LEADOUT;
}

// Returns the tracks to move and proposes a state in newstate, leaving the change itself to the
// caller. Counters in m_substate advance in m_player_state after the copy, so newstate holds the
// count from before the call; storing it back while the state is unchanged would undo the
// counting.
s32 laserdisc_device::generic_update(const vbi_metadata &vbi, int fieldnum, const attotime &curtime, player_state_info &newstate)
{
	s32 advanceby = 0;
	s32 frame;
	newstate = m_player_state;
	// one track per frame
	s32 const advance = (fieldnum == 1) ? 1 : 0;

	switch (m_player_state.m_state)
	{
	case LDSTATE_EJECTING:
		if (curtime >= m_player_state.m_endtime)
			newstate.m_state = LDSTATE_EJECTED;
		break;

	case LDSTATE_LOADING:
		if (curtime >= m_player_state.m_endtime)
			newstate.m_state = LDSTATE_SPINUP;
		// Drives the head back on each field until the clamp holds it at track 1; even from the
		// far end of a 56100-track range this takes 12 fields.
		advanceby = -5000;
		break;

	case LDSTATE_SPINUP:
		if (curtime >= m_player_state.m_endtime)
			newstate.m_state = LDSTATE_PLAYING;
		advanceby = -5000;
		break;

	// Plays on to the next frame start and notes in m_param on which field it fell, which the
	// paused state needs in order to hold that frame.
	case LDSTATE_PAUSING:
		if (frame_starts(vbi))
		{
			newstate.m_state = LDSTATE_PAUSED;
			newstate.m_param = fieldnum;
		}
		else
		{
			advanceby = advance;
		}
		break;

	// With m_param 0 both fields share a track and the head rests. With 1 the frame begins on
	// field 1 of track t, so the head steps to t + 1 for field 0 and back again.
	case LDSTATE_PAUSED:
		// the held frame's two fields lie on two tracks
		if (m_player_state.m_param == 1)
			advanceby = (fieldnum == 1) ? 1 : -1;
		break;

	case LDSTATE_PLAYING:
		// A positive m_param is a frame to stop at; zero or less plays without end. On the stop it
		// is replaced by the field number.
		if ((m_player_state.m_param > 0) && frame_starts(vbi) && (frame_from_metadata(vbi) == m_player_state.m_param))
		{
			newstate.m_state = LDSTATE_PAUSED;
			newstate.m_param = fieldnum;
		}
		else
		{
			advanceby = advance;
		}
		break;

	case LDSTATE_PLAYING_SLOW_REVERSE:
	case LDSTATE_PLAYING_SLOW_FORWARD:
		// Counts frames on field 1 and moves after m_param + 1 of them: with 2, one track every
		// third frame, showing the same track in between.
		if ((fieldnum == 1) && (++m_player_state.m_substate > m_player_state.m_param))
		{
			m_player_state.m_substate = 0;
			advanceby = (m_player_state.m_state == LDSTATE_PLAYING_SLOW_FORWARD) ? 1 : -1;
		}
		break;

	case LDSTATE_PLAYING_FAST_REVERSE:
		if (fieldnum == 1)
			advanceby = -m_player_state.m_param;
		break;

	case LDSTATE_PLAYING_FAST_FORWARD:
		if (fieldnum == 1)
			advanceby = m_player_state.m_param;
		break;

	case LDSTATE_STEPPING_REVERSE:
		if (frame_starts(vbi))
		{
			newstate.m_state = LDSTATE_PAUSING;
			// Both distances end at the frame before. From field 1 of track t, -1 leads to its
			// start on t - 1; from field 0, -2 leads to field 1 of t - 2, and pausing then plays
			// on into t - 1.
			advanceby = (fieldnum == 1) ? -1 : -2;
		}
		break;

	case LDSTATE_STEPPING_FORWARD:
		if (frame_starts(vbi))
			newstate.m_state = LDSTATE_PAUSING;
		break;

	case LDSTATE_SCANNING:
		// m_param packs two values: signed tracks per frame above bit 7 and the length in fields
		// in the low byte. 0x0a05 moves 10 tracks a frame for 5 fields, then m_saved_state
		// returns, so it must be filled before a scan starts.
		if (fieldnum == 1)
			advanceby = m_player_state.m_param >> 8;
		if (++m_player_state.m_substate >= (m_player_state.m_param & 0xff))
			newstate = m_saved_state;
		break;

	// Substate 0 jumps close to the target in m_param; substate 1 plays forward until that frame
	// starts, then pauses on it.
	case LDSTATE_SEEKING:
		frame = frame_from_metadata(vbi);
		if (m_player_state.m_substate == 1)
		{
			if (frame_starts(vbi) && (frame == m_player_state.m_param))
			{
				newstate.m_state = LDSTATE_PAUSED;
				newstate.m_param = fieldnum;
			}
			else
			{
				advanceby = advance;
			}
		}
		else if (frame != FRAME_NOT_PRESENT)
		{
			// Aims two frames short so that the target is met while playing. For target 1000,
			// frame 990 gives 8 and a jump to about 998, where the delta is 0 and substate 1
			// begins.
			s32 const delta = m_player_state.m_param - 2 - frame;
			if ((delta >= 0) && (delta <= 2))
			{
				m_player_state.m_substate = 1;
			}
			else
			{
				// Backward jumps go one track further, to land before the target and not past it:
				// from 1200 the delta -202 becomes -203. Long seeks take several fields of at most
				// 5000 tracks.
				advanceby = std::clamp((delta < 0) ? delta - 1 : delta, -5000, 5000);
			}
		}
		else
		{
			advanceby = advance;
		}
		break;

	// The empty, ejected and parked states leave both the head and the state alone.
	default:
		break;
	}
	return advanceby;
}
