// The emulated screen: raster timing, VBLANK, partial updates and the
// hand-over of each frame to the renderer.
#include "screen.h"

#include "media/imagetoken.h"

#include "device/dipalette.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "machine/schedule.h"
#include "render/render.h"
#include "screen_svg.h"
#include "video.h"
#include "xtal.h"

#include "palette.h"
#include "png.h"
#include "strformat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

DEFINE_DEVICE_TYPE(SCREEN, screen_device, "screen", "Video Screen")

u32 screen_device::m_id_counter = 0;

namespace {

// Guests choose video modes: a raster beyond these is refused, so that no
// mode can ask for bitmaps of gigabytes.
constexpr int MAX_RASTER_SIDE = 16384;
// Both limits apply: a raster 16384 wide may have at most 1024 lines.
constexpr s64 MAX_RASTER_PIXELS = s64(1) << 24;
// no raster is slower than this; beyond it the beam's sums of periods overflow
constexpr attoseconds_t MAX_FRAME_PERIOD = ATTOSECONDS_PER_SECOND;

// an attosecond count of any size as a time
attotime from_attoseconds(attoseconds_t attos)
{
	if (attos >= 0)
		return attotime(seconds_t(attos / ATTOSECONDS_PER_SECOND), attos % ATTOSECONDS_PER_SECOND);
	// Rounds down, not towards zero, so that the attosecond part is never negative: -1 attosecond
	// becomes -1 second plus 999'999'999'999'999'999 attoseconds.
	attoseconds_t const whole = (attos - (ATTOSECONDS_PER_SECOND - 1)) / ATTOSECONDS_PER_SECOND;
	return attotime(seconds_t(whole), attos - whole * ATTOSECONDS_PER_SECOND);
}

// the burn-in size when "snapsize" gives none
constexpr int DEFAULT_BURNIN_SIDE = 300;

// The plain sum of red, green and blue, 0 to 765, with alpha left out.
u64 brightness_of(u32 colour)
{
	return u64(((colour >> 16) & 0xff) + ((colour >> 8) & 0xff) + (colour & 0xff));
}

// one burn-in row from one source row; limit keeps a short line's samples inside it
template <typename Pixel, typename Colour>
void add_burnin_row(u64 *dst, const Pixel *src, s32 count, u32 sx, u32 xstep, s32 limit, Colour &&colour)
{
	// sx is a 16.16 position in the source row. The min keeps the last samples on the final pixel
	// when the row is shorter than the bitmap the step was worked out for.
	for (s32 x = 0; x < count; ++x, sx += xstep)
		dst[x] += colour(src[std::min(s32(sx >> 16), limit - 1)]);
}

} // anonymous namespace

// Sets defaults only. The timers stay null until device_start, and configure and reset_origin take
// a null m_vblank_begin_timer to mean that nothing may be armed yet.
screen_device::screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SCREEN, tag, owner, clock)
	, m_type(SCREEN_TYPE_RASTER)
	, m_orientation(0)
	, m_phys_aspect(0U, 0U)
	, m_oldstyle_vblank_supplied(false)
	, m_refresh(0)
	, m_vblank(0)
	, m_xoffset(0.0f)
	, m_yoffset(0.0f)
	, m_xscale(1.0f)
	, m_yscale(1.0f)
	, m_screen_update_ind16(*this)
	, m_screen_update_rgb32(*this)
	, m_screen_vblank(*this)
	, m_scanline_cb(*this)
	, m_palette(*this)
	, m_svg_region(*this, DEVICE_SELF)
	, m_video_attributes(0)
	, m_container(nullptr)
	, m_max_width(100)
	, m_width(100)
	, m_height(100)
	, m_visarea(0, 99, 0, 99)
	, m_texture{ nullptr, nullptr }
	, m_curbitmap(0)
	, m_curtexture(0)
	, m_changed(true)
	, m_last_partial_scan(0)
	, m_partial_scan_hpos(0)
	, m_partial_updates_this_frame(0)
	// configurations are built on several threads at once
	, m_unique_id(std::atomic_ref<u32>(m_id_counter).fetch_add(1, std::memory_order_relaxed))
	, m_color(rgb_t(0xff, 0xff, 0xff, 0xff))
	, m_brightness(0xff)
	, m_frame_period(DEFAULT_FRAME_PERIOD.attoseconds())
	, m_scantime(1)
	, m_pixeltime(1)
	, m_vblank_period(0)
	, m_vblank_begin_timer(nullptr)
	, m_vblank_end_timer(nullptr)
	, m_scanline0_timer(nullptr)
	, m_scanline_timer(nullptr)
	, m_frame_number(0)
	, m_is_primary_screen(false)
{
}

screen_device::~screen_device()
{
	destroy_scan_bitmaps();
}


//**************************************************************************
//  CONFIGURATION
//**************************************************************************

void screen_device::set_raw_params(u32 pixclock, u16 htotal, u16 hbend, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart)
{
	set_clock(pixclock);
	// A clock of 0 gives a refresh of 0, which device_validity_check reports.
	attoseconds_t const per_pixel = pixclock ? (ATTOSECONDS_PER_SECOND / pixclock) : 0;
	m_refresh = per_pixel * htotal * vtotal;
	// The lines outside vbend to vbstart: with 264 lines, vbend 16 and vbstart 240 there are 40 of
	// them, or 2.56 ms of the example above.
	m_vblank = vtotal ? ((m_refresh / vtotal) * (vtotal - (vbstart - vbend))) : 0;
	m_width = htotal;
	m_height = vtotal;
	// hbstart and vbstart are the first blanked positions while a rectangle includes its last
	// ones, hence the - 1.
	m_visarea.set(hbend, hbstart - 1, vbend, vbstart - 1);
}

void screen_device::set_raw_params(const XTAL &pixclock, u16 htotal, u16 hbend, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart)
{
	pixclock.validate(std::string("Configuring screen ") + tag());
	set_raw_params(pixclock.value(), htotal, hbend, hbstart, vtotal, vbend, vbstart);
}

void screen_device::device_config_complete()
{
	// the system's rotation applies on top of the screen's own
	int const system = int(mconfig().gamedrv().flags & 0x7);
	// Once the axes are exchanged, the screen's horizontal flip acts vertically and the other way
	// round, so the two flip bits trade places before the system's bits are applied.
	if (system & machine_flags::SWAP_XY)
		m_orientation = (m_orientation & machine_flags::SWAP_XY) | ((m_orientation & machine_flags::FLIP_X) << 1) | ((m_orientation & machine_flags::FLIP_Y) >> 1);
	// XOR, so a flip or swap set in both cancels out.
	m_orientation ^= system;
}

// Each problem is printed and the checks go on, so one run shows them all.
void screen_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
	if ((m_width <= 0) || (m_height <= 0))
		osd_printf_error("Invalid display dimensions\n");

	if ((m_type != SCREEN_TYPE_VECTOR) && (m_type != SCREEN_TYPE_SVG))
	{
		// The visible maxima are inclusive, so a maximum equal to the width or height is already
		// outside.
		if ((m_visarea.max_x < m_visarea.min_x) || (m_visarea.max_y < m_visarea.min_y) || (m_visarea.max_x >= m_width) || (m_visarea.max_y >= m_height))
			osd_printf_error("Invalid display area\n");
		if (m_screen_update_ind16.isnull() && m_screen_update_rgb32.isnull())
			osd_printf_error("Missing SCREEN_UPDATE function\n");
	}
	else if (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH)
	{
		osd_printf_error("Non-raster display cannot have a variable width\n");
	}

	if (m_refresh == 0)
		osd_printf_error("Invalid (zero) refresh rate\n");

	// finders are not resolved yet: look the tag up as resolution will
	auto const [palette_base, palette_tag] = m_palette.finder_target();
	bool const tag_given = palette_tag && !m_palette.has_dummy_tag();
	device_t *const palette_device = tag_given ? palette_base.subdevice(palette_tag) : nullptr;
	bool const palette_found = dynamic_cast<device_palette_interface *>(palette_device) != nullptr;
	// Only the 16-bit update draws palette indexes. For it a missing palette is an error, while
	// with any other update a given one is merely reported as not needed.
	if (!m_screen_update_ind16.isnull())
	{
		if (!tag_given)
			osd_printf_error("Screen does not have palette defined\n");
		else if (!palette_found)
			osd_printf_error("Screen references non-existent palette tag %s\n", palette_tag);
	}
	else if (tag_given)
	{
		if (!palette_found)
			osd_printf_error("Screen references non-existent palette tag %s\n", palette_tag);
		osd_printf_warning("Screen does not need palette defined\n");
	}
}

void screen_device::device_resolve_objects()
{
	m_screen_update_ind16.resolve();
	m_screen_update_rgb32.resolve();
	// vblank_begin and vblank_end call this one without testing it, so it must be callable even
	// when nobody set it. The others are tested with isnull before use.
	m_screen_vblank.resolve_safe();
	m_scanline_cb.resolve();
}


//**************************************************************************
//  START, STOP, RESET
//**************************************************************************

void screen_device::device_start()
{
	// The palette must be there before the bitmaps are registered, as each is given it then. The
	// test comes first, so nothing has been allocated when the start is put off.
	if (m_palette.found() && !m_palette->device().started())
		throw device_missing_dependencies();

	if (m_type == SCREEN_TYPE_SVG)
	{
		if (!m_svg_region.found())
			throw emu_fatalerror("%s: SVG region \"%s\" does not exist\n", tag(), m_svg_region.finder_tag());
		m_svg = std::make_unique<svg_renderer>(*m_svg_region);
		machine().output().set_global_notifier(&svg_renderer::output_notifier, m_svg.get());
	}

	// The indexed callback decides the format of both frame bitmaps when it is set; otherwise they
	// are RGB32, which the SVG renderer in draw also needs.
	bool const indexed = !m_screen_update_ind16.isnull();
	for (screen_bitmap &record : m_bitmap)
	{
		record.set_format(indexed ? BITMAP_FORMAT_IND16 : BITMAP_FORMAT_RGB32, indexed ? TEXFORMAT_PALETTE16 : TEXFORMAT_RGB32);
		// Registering gives the bitmap a first size; from then on realloc_screen_bitmaps keeps it
		// in step with the raster.
		register_screen_bitmap(record.live());
	}
	register_screen_bitmap(m_priority);
	for (int i = 0; i < 2; ++i)
	{
		m_texture[i] = machine().render().texture_alloc();
		// The screen's number in the high bits and the buffer's in bit 0 keep the two textures of
		// a screen apart.
		m_texture[i]->set_id((u64(m_unique_id) << 57) + i);
	}
	if (m_container)
	{
		// Read, changed and written back, so that settings other than the four set here survive.
		render_container::user_settings settings = m_container->get_user_settings();
		settings.m_xscale = m_xscale;
		settings.m_yscale = m_yscale;
		settings.m_xoffset = m_xoffset;
		settings.m_yoffset = m_yoffset;
		m_container->set_user_settings(settings);
	}

	// The timers must exist before configure below, which arms them.
	m_vblank_begin_timer = timer_alloc(TID_VBLANK_START);
	m_vblank_end_timer = timer_alloc(TID_VBLANK_END);
	m_scanline0_timer = timer_alloc(TID_SCANLINE0);
	if ((m_video_attributes & VIDEO_PER_SCANLINE_UPDATE) || !m_scanline_cb.isnull())
		m_scanline_timer = timer_alloc(TID_SCANLINE);

	// Sends the configured values through the same checks and derivations as a mode chosen at run
	// time.
	configure(m_width, m_height, m_visarea, m_refresh);

	// time zero counts as the start of a VBLANK
	m_vblank_start_time = attotime::zero;
	// Needs the VBLANK length that configure has just worked out.
	m_vblank_end_time = from_attoseconds(m_vblank_period);

	if (m_scanline_timer)
		m_scanline_timer->adjust(time_until_pos(0, 0), 0);

	// A loaded raster is one configure could have made: sizes and periods
	// that divide the beam arithmetic, buffer indexes within the double buffer.
	save_item(m_width, "m_width").range(1, MAX_RASTER_SIDE);
	save_item(m_height, "m_height").range(1, MAX_RASTER_SIDE);
	save_item(m_visarea.min_x, "m_visarea.min_x").range(0, MAX_RASTER_SIDE - 1);
	save_item(m_visarea.min_y, "m_visarea.min_y").range(0, MAX_RASTER_SIDE - 1);
	save_item(m_visarea.max_x, "m_visarea.max_x").range(-1, MAX_RASTER_SIDE - 1);
	save_item(m_visarea.max_y, "m_visarea.max_y").range(-1, MAX_RASTER_SIDE - 1);
	save_item(m_last_partial_scan, "m_last_partial_scan").range(0, std::numeric_limits<s32>::max());
	save_item(m_frame_period, "m_frame_period").range(1, MAX_FRAME_PERIOD);
	save_item(m_brightness, "m_brightness");
	save_item(m_scantime, "m_scantime").range(1, MAX_FRAME_PERIOD);
	save_item(m_pixeltime, "m_pixeltime").range(1, MAX_FRAME_PERIOD);
	// a visible area taller than the raster gives a negative VBLANK
	save_item(m_vblank_period, "m_vblank_period").range(-MAX_FRAME_PERIOD, MAX_FRAME_PERIOD);
	save_item(m_vblank_start_time, "m_vblank_start_time");
	save_item(m_vblank_end_time, "m_vblank_end_time");
	save_item(m_frame_number, "m_frame_number");
	// where update_now stopped inside a line, and the double buffer's state
	save_item(m_partial_scan_hpos, "m_partial_scan_hpos").range(0, std::numeric_limits<s32>::max());
	save_item(m_partial_updates_this_frame, "m_partial_updates_this_frame");
	save_item(m_max_width, "m_max_width").range(1, MAX_RASTER_SIDE);
	save_item(m_curbitmap, "m_curbitmap").index(2);
	save_item(m_curtexture, "m_curtexture").index(2);
	save_item(m_changed, "m_changed");

	if (m_oldstyle_vblank_supplied)
		logerror("%s: Deprecated legacy Old Style screen configured (MCFG_SCREEN_VBLANK_TIME), please use MCFG_SCREEN_RAW_PARAMS instead.\n", tag());

	// The first screen in the device tree is the one whose VBLANK drives the video manager's
	// frame_update.
	m_is_primary_screen = device_type_iterator<screen_device>(machine().root_device()).first() == this;

	allocate_burnin();
	const char *const effect = machine().options().effect();
	if (effect && *effect && std::strcmp(effect, "none"))
		load_effect_overlay(effect);
}

void screen_device::device_stop()
{
	finalize_burnin();

	// Each pointer is cleared after its texture is freed, as realloc_screen_bitmaps uses any
	// texture that is not null.
	for (render_texture *&texture : m_texture)
	{
		if (texture)
			machine().render().texture_free(texture);
		texture = nullptr;
	}
}

void screen_device::device_reset()
{
	m_brightness = 0xff;
}

void screen_device::device_post_load()
{
	// Sizes a state may hold each alone can still make bitmaps together that
	// configure would refuse: such a raster keeps its width and loses lines.
	if (s64(effective_width()) * effective_height() > MAX_RASTER_PIXELS)
	{
		// The maximum width falls back to the present one, because effective_width may use it. The
		// height is then cut to what the pixel limit allows: at a width of 16384, 1024 lines
		// remain.
		m_max_width = m_width;
		m_height = int(std::min<s64>(m_height, MAX_RASTER_PIXELS / m_width));
		// The visible area must shrink as well, since effective_width and effective_height grow
		// with it.
		m_visarea &= rectangle(0, m_width - 1, 0, m_height - 1);
	}
	// as configure derived them, so that no line outlasts the frame
	derive_beam_periods();
	realloc_screen_bitmaps();
}


//**************************************************************************
//  RASTER TIMING
//**************************************************************************

attoseconds_t screen_device::since_vblank_start() const
{
	return (machine().time() - m_vblank_start_time).as_attoseconds();
}

// Takes a whole new raster or, when a value is out of range, leaves everything as it was with a
// line in the log. The sizes come first, then the periods made from them, then the timers that use
// both.
void screen_device::configure(int width, int height, const rectangle &visarea, attoseconds_t frame_period)
{
	// the product in 64 bits: a guest's mode must not overflow it
	s64 const pixels = s64(width) * s64(height);
	// The visible area is held against the largest side, not against width and height: it may
	// reach past the raster, and the bitmaps then grow to cover it.
	if ((width <= 0) || (height <= 0) || (frame_period <= 0) || (frame_period > MAX_FRAME_PERIOD) || (width > MAX_RASTER_SIDE) || (height > MAX_RASTER_SIDE) || (pixels > MAX_RASTER_PIXELS)
			|| (visarea.min_x < 0) || (visarea.min_y < 0) || (visarea.max_x >= MAX_RASTER_SIDE) || (visarea.max_y >= MAX_RASTER_SIDE))
	{
		logerror("Raster refused: %d x %d, visible %d-%d x %d-%d, frame period %d attoseconds\n",
				width, height, visarea.min_x, visarea.max_x, visarea.min_y, visarea.max_y, frame_period);
		return;
	}

	// Only grows here, so that line bitmaps of variable width keep room for the widest mode seen.
	m_max_width = std::max(m_max_width, width);
	m_width = width;
	m_height = height;
	m_visarea = visarea;
	realloc_screen_bitmaps();

	m_frame_period = frame_period;
	derive_beam_periods();

	// A configured VBLANK time is taken as it is. Otherwise it is the time of the lines not
	// visible: 264 lines with 224 visible leave 40 line times.
	if (m_oldstyle_vblank_supplied)
		m_vblank_period = m_vblank;
	else
		m_vblank_period = m_scantime * (height - (visarea.max_y + 1 - visarea.min_y));

	// before start only the fields change; start arms the timers
	if (!m_vblank_begin_timer)
		return;

	// The VBLANK is still ahead if less than a new frame has passed since the last one. If the new
	// period is shorter than the time already gone, the frame is over and the VBLANK begins at
	// once.
	if (m_frame_period > since_vblank_start())
		m_vblank_begin_timer->adjust(time_until_pos(m_visarea.max_y + 1, 0));
	else
		vblank_begin();

	if (vpos() == 0)
		reset_partial_state();
	m_scanline0_timer->adjust(time_until_pos(0, 0));

	machine().video().update_refresh_speed();
}

void screen_device::derive_beam_periods()
{
	// at least one attosecond each, so that the beam arithmetic never divides by zero
	m_scantime = std::max<attoseconds_t>(m_frame_period / m_height, 1);
	// Taken from the whole frame rather than from m_scantime, with the product in 64 bits. Both
	// divisions round down.
	m_pixeltime = std::max<attoseconds_t>(m_frame_period / (s64(m_width) * m_height), 1);
}

void screen_device::set_visible_area(int min_x, int max_x, int min_y, int max_y)
{
	// Passing through configure gives the new area the same checks, and resizes bitmaps and
	// re-arms timers with it.
	configure(m_width, m_height, rectangle(min_x, max_x, min_y, max_y), m_frame_period);
}

// Moves the beam by moving the times it is measured from: the VBLANK's end goes beamy lines and
// beamx pixels into the past, and its start one VBLANK period before that. With 64 us lines, beamy
// 2 puts the end 128 us ago.
void screen_device::reset_origin(int beamy, int beamx)
{
	attotime const now = machine().time();
	// No position can be subtracted from a time of never, so it is passed on as it is.
	if (now.is_never())
		m_vblank_end_time = attotime::never;
	else
		m_vblank_end_time = now - from_attoseconds(s64(beamy) * m_scantime + s64(beamx) * m_pixeltime);
	m_vblank_start_time = m_vblank_end_time - from_attoseconds(m_vblank_period);

	if (!m_vblank_begin_timer)
		return;
	if ((beamy == 0) && (beamx == 0))
		reset_partial_state();
	m_scanline0_timer->adjust(time_until_pos(0, 0));

	// At the first line after the visible area the VBLANK is due now, whereas time_until_pos would
	// give the next frame's. The modulo covers a visible area that reaches the last line, where
	// that line is 0.
	if ((beamy == ((m_visarea.max_y + 1) % m_height)) && (beamx == 0))
		vblank_begin();
	else
		m_vblank_begin_timer->adjust(time_until_pos(m_visarea.max_y + 1, 0));
}

int screen_device::vpos() const
{
	attoseconds_t const delta = since_vblank_start();
	// half a pixel on: the nearest pixel
	s32 const line = s32((delta + m_pixeltime / 2) / m_scantime);
	return int((s64(m_visarea.max_y) + 1 + line) % m_height);
}

int screen_device::hpos() const
{
	// The same half pixel as in vpos, so that both agree on the line when the beam is at its very
	// end.
	attoseconds_t const delta = since_vblank_start() + m_pixeltime / 2;
	s32 const line = s32(delta / m_scantime);
	return int((delta - s64(line) * m_scantime) / m_pixeltime);
}

// The result is always above zero, so a timer that re-arms itself for its own position waits for
// the next frame instead of firing again at once.
attotime screen_device::time_until_pos(int vpos, int hpos) const
{
	// Lines from the VBLANK start to vpos; the height is added first to keep the sum from going
	// negative. With max_y 239 and 264 lines, vpos 240 gives 0 and vpos 0 gives 24.
	s64 const line = (s64(vpos) + m_height - (s64(m_visarea.max_y) + 1)) % m_height;
	attoseconds_t target = line * m_scantime + s64(hpos) * m_pixeltime;
	attoseconds_t const delta = since_vblank_start();

	// reached already, or within half a pixel: the next frame's
	if (target <= delta + m_pixeltime / 2)
		target += m_frame_period;
	// When the last VBLANK is more than a frame old, whole frames are added until the target lies
	// ahead. In small numbers: target 11, delta 35 and period 10 add 30, and the wait is 41 - 35 =
	// 6.
	if (target <= delta)
		target += ((delta - target) / m_frame_period + 1) * m_frame_period;
	return from_attoseconds(target - delta);
}

attotime screen_device::time_until_vblank_end() const
{
	attotime const now = machine().time();
	attotime target = m_vblank_end_time;
	// Once the end has passed, the next one is taken to be a frame later.
	if (now >= target)
		target += from_attoseconds(m_frame_period);
	if (target.is_never())
		return attotime::never;
	return target - now;
}

bool screen_device::vblank() const
{
	return machine().time() < m_vblank_end_time;
}

void screen_device::register_vblank_callback(vblank_state_delegate callback)
{
	// A callback registered twice is still called once per change.
	if (std::find(m_callback_list.begin(), m_callback_list.end(), callback) != m_callback_list.end())
		return;
	m_callback_list.push_back(std::move(callback));
}

void screen_device::vblank_begin()
{
	attotime const now = machine().time();
	// The times are set before anyone is told, so that callbacks asking for the beam position or
	// for vblank() get those of the new VBLANK.
	m_vblank_start_time = now;
	m_vblank_end_time = now + from_attoseconds(m_vblank_period);

	// The frame's work for the host comes after what the machine sees of the
	// VBLANK (callbacks, line, timers), so that a state a frame's script takes
	// resumes with all of it; the picture is finished first, as before them.
	bool const frame_here = m_is_primary_screen && !(m_video_attributes & VIDEO_FRAME_AT_VBLANK_END);
	if (frame_here)
		machine().video().finish_drawing();

	notify_vblank(true);
	m_screen_vblank(1);

	if (m_vblank_begin_timer)
	{
		m_vblank_begin_timer->adjust(time_until_vblank_start());
		// With no VBLANK length the end timer is left alone: time_until_vblank_end would answer a
		// whole frame. vblank_end is called directly below instead.
		if (m_vblank_period != 0)
			m_vblank_end_timer->adjust(time_until_vblank_end());
	}
	if (frame_here)
		machine().video().frame_update(false);
	// Last, so that the start is complete for everyone, the frame update included, before the end
	// is announced.
	if (m_vblank_begin_timer && (m_vblank_period == 0))
		vblank_end();
}

void screen_device::vblank_end()
{
	notify_vblank(false);
	m_screen_vblank(0);
	// Counted after the callbacks, which therefore still see the number of the frame that is
	// ending.
	++m_frame_number;
	// Screens with this attribute do their frame work here; vblank_begin leaves it out for them,
	// so each frame is updated once.
	if (m_is_primary_screen && (m_video_attributes & VIDEO_FRAME_AT_VBLANK_END))
		machine().video().frame_update(false);
}

// The size is read again on every pass, so a callback added during the round is called in that
// same round.
void screen_device::notify_vblank(bool vblank_state)
{
	// a callback may register another one; index, so growing the list is safe
	for (std::size_t i = 0; i < m_callback_list.size(); ++i)
		m_callback_list[i](*this, vblank_state);
}

void screen_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)ptr;
	switch (id)
	{
	case TID_VBLANK_START:
		vblank_begin();
		break;

	case TID_VBLANK_END:
		vblank_end();
		break;

	case TID_SCANLINE0:
		reset_partial_state();
		m_scanline0_timer->adjust(time_until_pos(0, 0));
		if (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH)
			pre_update_scanline(0);
		break;

	case TID_SCANLINE:
		// The order matters: the line's bitmap gets its width before it is drawn, and the line is
		// drawn before the callback runs, so what the callback changes shows from the next line
		// on.
		if (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH)
			pre_update_scanline(param);
		if (m_video_attributes & VIDEO_PER_SCANLINE_UPDATE)
			update_partial(param);
		if (!m_scanline_cb.isnull())
			m_scanline_cb(u32(param));
		// After the last visible line the timer waits for the first visible line of the next
		// frame, skipping the VBLANK.
		param = (param >= m_visarea.max_y) ? m_visarea.min_y : (param + 1);
		timer.adjust(time_until_pos(param, 0), param);
		break;

	default:
		break;
	}
}


//**************************************************************************
//  BITMAPS
//**************************************************************************

int screen_device::effective_width() const
{
	// With lines of variable width the frame bitmap must hold the widest of them, not just the
	// present one.
	int const w = (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH) ? m_max_width : m_width;
	return std::max(m_visarea.max_x + 1, w);
}

int screen_device::effective_height() const
{
	return std::max(m_visarea.max_y + 1, m_height);
}

int screen_device::line_width() const
{
	// The width a full line has, taken from the widest mode whatever the present width is.
	return std::max(m_visarea.max_x + 1, m_max_width);
}

void screen_device::register_screen_bitmap(bitmap_t &bitmap)
{
	// The address is kept so that every later size change reaches the bitmap; it must stay valid
	// as long as this screen.
	m_auto_bitmaps.push_back(&bitmap);
	bitmap.allocate(m_width, m_height);
	if (m_palette.found())
		bitmap.set_palette(m_palette->palette());
}

void screen_device::realloc_screen_bitmaps()
{
	// A vector screen's bitmaps are not resized, and its textures get no bitmap.
	if (m_type == SCREEN_TYPE_VECTOR)
		return;

	int const width = effective_width();
	int const height = effective_height();
	for (bitmap_t *bitmap : m_auto_bitmaps)
		bitmap->resize(width, height);

	if (m_palette.found())
	{
		for (screen_bitmap &record : m_bitmap)
			record.live().set_palette(m_palette->palette());
	}
	for (int i = 0; i < 2; ++i)
	{
		// A texture must be told again after a resize, along with the visible area to show. Before
		// device_start there are none.
		if (m_texture[i])
			m_texture[i]->set_bitmap(m_bitmap[i].live(), m_visarea, m_bitmap[i].texformat());
	}
	allocate_scan_bitmaps();
}

void screen_device::allocate_scan_bitmaps()
{
	if (!(m_video_attributes & VIDEO_PER_SCANLINE_WIDTH))
		return;

	// One bitmap a line for each of the two buffers, while m_scan_widths is a single list for
	// both; all three lists are kept at this length.
	std::size_t const wanted = std::size_t(effective_height());
	bool const indexed = !m_screen_update_ind16.isnull();
	int const width = line_width();
	while (m_scan_widths.size() < wanted)
	{
		for (std::vector<std::unique_ptr<bitmap_t> > &list : m_scan_bitmaps)
		{
			if (indexed)
				list.push_back(std::make_unique<bitmap_ind16>(width, 1));
			else
				list.push_back(std::make_unique<bitmap_rgb32>(width, 1));
			if (m_palette.found())
				list.back()->set_palette(m_palette->palette());
		}
		m_scan_widths.push_back(m_width);
	}
	if (m_scan_widths.size() > wanted)
	{
		for (std::vector<std::unique_ptr<bitmap_t> > &list : m_scan_bitmaps)
			list.resize(wanted);
		m_scan_widths.resize(wanted);
	}
}

void screen_device::destroy_scan_bitmaps()
{
	for (std::vector<std::unique_ptr<bitmap_t> > &list : m_scan_bitmaps)
		list.clear();
	m_scan_widths.clear();
}

void screen_device::update_scan_bitmap_size(int y)
{
	// Lines beyond the lists are ignored: the number may come from a timer parameter.
	if ((y < 0) || (std::size_t(y) >= m_scan_widths.size()))
		return;
	int const width = line_width();
	if (m_scan_widths[y] == width)
		return;
	m_scan_bitmaps[m_curbitmap][y]->resize(width, 1);
	m_scan_widths[y] = width;
}

void screen_device::pre_update_scanline(int y)
{
	update_scan_bitmap_size(y);
}

void screen_device::create_composited_bitmap()
{
	bitmap_t &dest = m_bitmap[m_curtexture].live();
	if (!dest.valid())
		return;

	int const full = line_width();
	bool const indexed = dest.bpp() == 16;
	for (int y = 0; y < dest.height(); ++y)
	{
		if ((std::size_t(y) >= m_scan_widths.size()) || (m_scan_widths[y] <= 0))
			continue;
		bitmap_t &line = *m_scan_bitmaps[m_curbitmap][y];
		if (!line.valid())
			continue;
		u32 const step = u32((s64(m_scan_widths[y]) * 32768) / full);
		int const columns = std::min(full, dest.width());
		for (int i = 0; i < columns; ++i)
		{
			// Kept on the line's last pixel in case the recorded width is more than the bitmap
			// has.
			int const source = std::min(int((u64(i) * step) >> 15), line.width() - 1);
			if (indexed)
				dest.pixt<u16>(y, i) = line.pixt<u16>(0, source);
			else
				dest.pixt<u32>(y, i) = line.pixt<u32>(0, source);
		}
	}
}


//**************************************************************************
//  UPDATES
//**************************************************************************

bool screen_device::skip_drawing() const
{
	// Screens whose drawing has effects the machine depends on can ask to be drawn on every frame,
	// skipped or not shown.
	if (m_video_attributes & VIDEO_UPDATE_WHEN_HIDDEN)
		return false;
	return machine().video().skip_this_frame() || !machine().render().is_live(*this);
}

// Bit 0 of the result means that the picture is unchanged, and the callers set m_changed only when
// it is clear. A missing callback has drawn nothing and so returns 1.
u32 screen_device::draw(bitmap_t &bitmap, const rectangle &clip)
{
	if (m_svg && m_bitmap[m_curbitmap].format() == BITMAP_FORMAT_RGB32)
		return m_svg->render(*this, static_cast<bitmap_rgb32 &>(bitmap), clip);
	if (m_bitmap[m_curbitmap].format() == BITMAP_FORMAT_RGB32)
	{
		if (m_screen_update_rgb32.isnull())
			return 1;
		return m_screen_update_rgb32(*this, static_cast<bitmap_rgb32 &>(bitmap), clip);
	}
	if (m_screen_update_ind16.isnull())
		return 1;
	return m_screen_update_ind16(*this, static_cast<bitmap_ind16 &>(bitmap), clip);
}

// one line, or part of one, into the bitmap that holds it
u32 screen_device::draw_line_of(int y, const rectangle &clip)
{
	++m_partial_updates_this_frame;
	if ((m_video_attributes & VIDEO_PER_SCANLINE_WIDTH) && (std::size_t(y) < m_scan_widths.size()))
	{
		update_scan_bitmap_size(y);
		return draw(*m_scan_bitmaps[m_curbitmap][y], clip);
	}
	return draw(m_bitmap[m_curbitmap].live(), clip);
}

// Draws the lines from m_last_partial_scan up to and including scanline, as far as they are
// visible: with 100 as the next line and scanline 120 it draws 100-120 and leaves 121 as the next.
// Returns true only if something was drawn.
bool screen_device::update_partial(int scanline)
{
	if (skip_drawing())
		return false;
	if (scanline < m_last_partial_scan)
		return false;

	rectangle clip = m_visarea;
	clip.min_y = std::max(clip.min_y, m_last_partial_scan);
	clip.max_y = std::min(clip.max_y, scanline);
	// Nothing visible in the range: the marker stays where it was, and a later call covers these
	// lines again at no cost.
	if (clip.max_y < clip.min_y)
		return false;

	u32 flags = 0;
	if (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH)
	{
		for (int y = clip.min_y; y <= clip.max_y; ++y)
			flags |= draw_line_of(y, rectangle(clip.min_x, clip.max_x, y, y));
	}
	else
	{
		++m_partial_updates_this_frame;
		flags = draw(m_bitmap[m_curbitmap].live(), clip);
	}

	// a scanline timer restored with any line must not overflow here
	m_last_partial_scan = (scanline < std::numeric_limits<s32>::max()) ? (scanline + 1) : scanline;
	// Only ever set here; update_quads clears it once a frame has been handed over.
	if (!(flags & 1))
		m_changed = true;
	return true;
}

// Brings the picture up to the beam's present pixel, for a change in the middle of a line. It
// works in three steps: the rest of the line last stopped in, the whole lines up to the one before
// the beam, then the beam's line up to the present column.
void screen_device::update_now()
{
	if (skip_drawing())
		return;

	// The position is read once, so that all three steps work with the same one.
	int const v = vpos();
	int const h = hpos();
	auto const line_clip = [this] (int y, int left, int right)
	{
		// An empty rectangle for a line outside the visible area; the callers test for it before
		// drawing.
		if ((y < m_visarea.min_y) || (y > m_visarea.max_y))
			return rectangle(0, -1, 0, -1);
		return rectangle(std::max(m_visarea.min_x, left), std::min(m_visarea.max_x, right), y, y);
	};

	if (m_last_partial_scan < v)
	{
		if (m_partial_scan_hpos > 0)
		{
			// the rest of the line the last update stopped in
			rectangle const clip = line_clip(m_last_partial_scan, m_partial_scan_hpos, m_visarea.max_x);
			if (!clip.empty())
			{
				if (!(draw_line_of(m_last_partial_scan, clip) & 1))
					m_changed = true;
				// The broken line is finished, so the marker moves past it before update_partial
				// takes the whole lines that follow.
				m_partial_scan_hpos = 0;
				++m_last_partial_scan;
				if (m_last_partial_scan < v)
					update_partial(v - 1);
			}
			else
			{
				update_partial(v - 1);
			}
		}
		else
		{
			update_partial(v - 1);
		}
	}

	rectangle const clip = line_clip(v, m_partial_scan_hpos, h);
	if (clip.empty())
		return;
	if (!(draw_line_of(v, clip) & 1))
		m_changed = true;
	m_partial_scan_hpos = h;
	m_last_partial_scan = v;
	// At the right edge the line is complete: the next update starts at the beginning of the
	// following line.
	if (h >= m_visarea.max_x)
	{
		m_partial_scan_hpos = 0;
		m_last_partial_scan = v + 1;
	}
}

// Puts back only the markers and buffer numbers; the pixels in the bitmaps are not touched.
void screen_device::restore_progress(const frame_progress &progress)
{
	m_curbitmap = progress.curbitmap;
	m_curtexture = progress.curtexture;
	m_changed = progress.changed;
	m_last_partial_scan = progress.last_partial_scan;
	m_partial_scan_hpos = progress.partial_scan_hpos;
	m_partial_updates_this_frame = progress.partial_updates;
}

void screen_device::reset_partial_updates()
{
	reset_partial_state();
	if (m_scanline0_timer)
		m_scanline0_timer->adjust(time_until_pos(0, 0));
}

// Hands the finished frame to the renderer and tells whether it had changed. A skipped or
// unchanged frame keeps the last texture, but the quad is built anew either way, so brightness
// changes still show.
bool screen_device::update_quads()
{
	if (machine().render().is_live(*this) && (m_type != SCREEN_TYPE_VECTOR) && !(m_video_attributes & VIDEO_OWN_CONTAINER) && m_container)
	{
		if (!machine().video().skip_this_frame() && m_changed)
		{
			if (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH)
				create_composited_bitmap();
			// The buffer just drawn becomes the one shown, and drawing moves to the other, so the
			// texture's bitmap is not drawn over while it is on show.
			m_texture[m_curbitmap]->set_bitmap(m_bitmap[m_curbitmap].live(), m_visarea, m_bitmap[m_curbitmap].texformat());
			m_curtexture = m_curbitmap;
			m_curbitmap = 1 - m_curbitmap;
		}

		// Brightness is subtracted, not multiplied: at 0x80 every channel loses 127, so 255
		// becomes 128 and 100 becomes 0. At 0xff nothing changes.
		u8 const lower = 0xff - m_brightness;
		auto const dim = [lower] (u8 c) { return u8((c > lower) ? (c - lower) : 0); };
		rgb_t const color(m_color.a(), dim(m_color.r()), dim(m_color.g()), dim(m_color.b()));
		// Emptied first, so that the container holds just this one quad.
		m_container->empty();
		m_container->add_quad(0.0f, 0.0f, 1.0f, 1.0f, color, m_texture[m_curtexture], PRIMFLAG_SCREENTEX_MASK);
	}

	bool const changed = m_changed;
	m_changed = false;
	return changed;
}


//**************************************************************************
//  READ-BACK
//**************************************************************************

u32 screen_device::pixel(s32 x, s32 y)
{
	bitmap_t &bitmap = m_bitmap[m_curbitmap].live();
	// A position outside the bitmap reads as 0 rather than past its end.
	if (!bitmap.valid() || (x < 0) || (y < 0) || (x >= bitmap.width()) || (y >= bitmap.height()))
		return 0;
	if (m_bitmap[m_curbitmap].format() == BITMAP_FORMAT_RGB32)
		return bitmap.pixt<u32>(y, x);
	u16 const index = bitmap.pixt<u16>(y, x);
	const palette_t *const palette = bitmap.palette();
	// A stored index may lie beyond the palette, which has no colour for it.
	if (!palette || (index >= palette->max_index()))
		return 0;
	return palette->entry_list_adjusted()[index];
}

void screen_device::pixels(u32 *buffer, std::size_t count)
{
	bitmap_t &bitmap = m_bitmap[m_curbitmap].live();
	rectangle visible = m_visarea;
	visible &= bitmap.cliprect();
	// All or nothing: if the visible area is not wholly inside the bitmap, the buffer stays
	// untouched.
	if (!bitmap.valid() || visible.empty() || (visible != m_visarea))
		return;
	// Likewise for a buffer too small for the whole visible area.
	if (count < std::size_t(visible.width()) * std::size_t(visible.height()))
		return;
	for (int y = visible.min_y; y <= visible.max_y; ++y)
	{
		for (int x = visible.min_x; x <= visible.max_x; ++x)
			*buffer++ = pixel(x, y);
	}
}

// A 0 in either number asks for the default of the screen type, and ~0 in both asks for square
// pixels, which takes the ratio from the visible size.
std::pair<unsigned, unsigned> screen_device::physical_aspect() const
{
	std::pair<unsigned, unsigned> phys = m_phys_aspect;
	auto const from_visible = [this] { return std::pair<unsigned, unsigned>(unsigned(m_visarea.width()), unsigned(m_visarea.height())); };

	if ((phys.first == 0) || (phys.second == 0))
	{
		switch (m_type)
		{
		case SCREEN_TYPE_RASTER:
		case SCREEN_TYPE_VECTOR:
			phys = { 4, 3 };
			break;
		case SCREEN_TYPE_LCD:
		case SCREEN_TYPE_SVG:
			phys = from_visible();
			break;
		default:
			throw emu_fatalerror("%s: invalid screen type configured\n", tag());
		}
	}
	else if ((phys.first == ~0U) && (phys.second == ~0U))
	{
		phys = from_visible();
	}

	// With no height there is no ratio to reduce, so a fixed pair is returned.
	if (phys.second == 0)
		return { (phys.first != 0) ? 1U : 0U, 0U };
	// Reduced to lowest terms: 320 x 240 has the divisor 80 and gives 4:3.
	unsigned const divisor = std::gcd(phys.first, phys.second);
	return { phys.first / divisor, phys.second / divisor };
}


//**************************************************************************
//  BURN-IN AND EFFECT OVERLAY
//**************************************************************************

void screen_device::allocate_burnin()
{
	if (!machine().options().burnin())
		return;
	int width = 0;
	int height = 0;
	// The option must read like "640x480"; text that does not, or a side of 0, gets the default
	// size.
	if ((std::sscanf(machine().options().snap_size(), "%dx%d", &width, &height) != 2) || (width == 0) || (height == 0))
		width = height = DEFAULT_BURNIN_SIDE;
	// A negative side leaves m_burnin without memory, and the other burn-in methods then return at
	// once because it is not valid.
	if ((width < 0) || (height < 0))
		return;
	if ((width > MAX_RASTER_SIDE) || (height > MAX_RASTER_SIDE) || (s64(width) * height > MAX_RASTER_PIXELS))
		width = height = DEFAULT_BURNIN_SIDE;
	m_burnin.allocate(width, height);
	// The bitmap holds running sums, which must start from 0.
	m_burnin.fill(0, m_burnin.cliprect());
}

// Adds one frame to the sums: for each burn-in pixel the brightness of one sampled source pixel.
void screen_device::update_burnin()
{
	if (!m_burnin.valid())
		return;
	// The buffer last handed to the renderer, as the other one is being drawn.
	bitmap_t &source = m_bitmap[m_curtexture].live();
	if (!source.valid())
		return;

	s32 const srcw = source.width();
	s32 const srch = source.height();
	s32 const dstw = m_burnin.width();
	s32 const dsth = m_burnin.height();
	// 16.16 fixed point: 320 source columns over 300 give 69905, about 1.067 columns a step.
	u32 const xstep = u32((s64(srcw) << 16) / dstw);
	u32 const ystep = u32((s64(srch) << 16) / dsth);
	// a random start spreads the samples over each step from frame to frame
	u32 const xstart = (u32(std::rand()) % 32767) * xstep / 32767;
	u32 const ystart = (u32(std::rand()) % 32767) * ystep / 32767;

	bool const indexed = source.bpp() == 16;
	const rgb_t *pens = nullptr;
	u32 pen_count = 0;
	if (indexed)
	{
		const palette_t *const palette = source.palette();
		// Without a palette the indexes have no brightness to add.
		if (!palette)
			return;
		pens = palette->entry_list_adjusted();
		pen_count = palette->max_index();
	}
	// An index past the palette counts as black instead of reading beyond the list.
	auto const pen_brightness = [pens, pen_count] (u16 pen) { return (pen < pen_count) ? brightness_of(pens[pen]) : 0; };

	std::vector<std::unique_ptr<bitmap_t> > &lines = m_scan_bitmaps[m_curtexture];
	bool const per_line = (m_video_attributes & VIDEO_PER_SCANLINE_WIDTH) && !lines.empty();
	u32 sy = ystart;
	for (s32 y = 0; y < dsth; ++y, sy += ystep)
	{
		s32 const line = s32(sy >> 16);
		bitmap_t *row = &source;
		s32 rowy = line;
		// Where lines have bitmaps of their own, the sample comes from row 0 of that line's
		// bitmap; any line without one is read from the frame bitmap.
		if (per_line && (std::size_t(line) < lines.size()) && lines[line]->valid())
		{
			row = lines[line].get();
			rowy = 0;
		}
		u64 *const dst = &m_burnin.pix(y);
		if (indexed)
			add_burnin_row(dst, &row->pixt<u16>(rowy), dstw, xstart, xstep, row->width(), pen_brightness);
		else
			add_burnin_row(dst, &row->pixt<u32>(rowy), dstw, xstart, xstep, row->width(), brightness_of);
	}
}

void screen_device::finalize_burnin()
{
	if (!m_burnin.valid())
		return;

	// the visible area, stretched from the whole burn-in bitmap
	s32 const dstw = m_burnin.width();
	s32 const dsth = m_burnin.height();
	// The burn-in bitmap covers the whole raster, so the visible edges are scaled by its size over
	// the raster's to find the size of the picture.
	s32 const x0 = m_visarea.min_x * dstw / m_width;
	s32 const x1 = m_visarea.max_x * dstw / m_width;
	s32 const y0 = m_visarea.min_y * dsth / m_height;
	s32 const y1 = m_visarea.max_y * dsth / m_height;
	s32 const outw = x1 - x0 + 1;
	s32 const outh = y1 - y0 + 1;
	if ((outw <= 0) || (outh <= 0))
		return;

	u64 minval = ~u64(0);
	u64 maxval = 0;
	for (s32 y = 0; y < dsth; ++y)
	{
		const u64 *const row = &m_burnin.pix(y);
		auto const [lo, hi] = std::minmax_element(row, row + dstw);
		minval = std::min(minval, *lo);
		maxval = std::max(maxval, *hi);
	}
	// Every pixel has the same sum: there is no burn-in to show, and the grey scale below would
	// divide by zero.
	if (minval == maxval)
		return;

	bitmap_argb32 picture(outw, outh);
	u64 const xstep = (u64(dstw) << 16) / u64(outw);
	u64 const ystep = (u64(dsth) << 16) / u64(outh);
	for (s32 y = 0; y < outh; ++y)
	{
		const u64 *const src = &m_burnin.pix(s32((u64(y) * ystep) >> 16));
		u32 *const dst = &picture.pix(y);
		for (s32 x = 0; x < outw; ++x)
		{
			u64 const value = src[(u64(x) * xstep) >> 16];
			// Stretched over the full range and inverted, so the most lit places come out darkest:
			// between sums of 100 and 300, a sum of 200 gives 100 * 255 / 200 = 127, 100 gives 255
			// and 300 gives 0.
			u32 const grey = u32((maxval - value) * 255 / (maxval - minval));
			// Multiplying by 0x010101 copies the grey into red, green and blue; alpha is full.
			dst[x] = 0xff000000 | (grey * 0x010101);
		}
	}

	// the picture of an earlier run stays whole until this one is stored
	replacing_file out(machine().options().snapshot_directory());
	std::string const name = util::string_format("%s/burnin-%s.png", machine().basename(), tag() + 1);
	png_error error = png_error::NONE;
	if (out.open(name) == osd_file::error::NONE)
	{
		png_info pnginfo;
		std::string const software = picture_software_text();
		std::string const system = picture_system_text(machine());
		(void)pnginfo.add_text("Software", software.c_str());
		(void)pnginfo.add_text("System", system.c_str());
		// Cleared so that the reason read below belongs to the writing or the commit.
		errno = 0;
		error = png_write_bitmap(out.file(), &pnginfo, picture, 0, nullptr);
		if ((error == png_error::NONE) && out.commit())
			return;
	}
	// Saved before discard, which may change errno.
	int const reason = errno;
	out.discard();
	if (!out.error().empty())
		osd_printf_error("Could not write the burn-in picture: %s\n", out.error());
	else
		osd_printf_error("Could not write the burn-in picture %s: %s\n", out.target().empty() ? name : out.target(), png_error_string(error, reason));
}

void screen_device::load_effect_overlay(const char *filename)
{
	const std::string name = drop_last_extension(filename) + ".png";
	// The old overlay goes first, so that every early return leaves none.
	m_screen_overlay_bitmap.reset();
	// Checked before any file is opened: the name comes from an option and must stay within the
	// artwork folders.
	if (name_leaves_folder(name))
	{
		osd_printf_warning("The effect PNG file '%s' (option effect) leaves the artwork folders: not loaded\n", name);
		return;
	}

	emu_file file(machine().options().art_path(), OPEN_FLAG_READ);
	// A picture that failed halfway is dropped, so that the one test below covers both a missing
	// and an unreadable file.
	if ((file.open(name) == osd_file::error::NONE) && (png_read_bitmap(file, m_screen_overlay_bitmap) != png_error::NONE))
		m_screen_overlay_bitmap.reset();

	if (!m_screen_overlay_bitmap.valid())
	{
		osd_printf_warning("Unable to load effect PNG file '%s'\n", name);
		return;
	}
	// The container is given the address of the member bitmap, so that bitmap must stay in place
	// while the overlay is in use.
	if (m_container)
		m_container->set_overlay(&m_screen_overlay_bitmap);
}
