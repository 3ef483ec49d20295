// The video manager: the frame update, throttling, frame skipping, speed
// measurement and snapshots.
#include "video.h"

#include "debug/debugger.h"
#include "render/crsshair.h"
#include "device/dipalette.h"
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "device/gamedrv.h"
#include "media/imagetoken.h"
#include "machine/machine.h"
#include "machine/output.h"
#include "machine/replacefile.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "machine/save.h"
#include "machine/schedule.h"
#include "screen.h"
#include "standin.h"

#include "osdepend.h"

#include "corestr.h"
#include "png.h"
#include "strformat.h"
#include "xmlfile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// snapshots: 32-bit xRGB, filtered or not
using snap_renderer = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;
using snap_renderer_bilinear = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, true>;

// a fixed snapshot size beyond this is taken as no fixed size at all
constexpr s32 MAX_SNAPSHOT_SIDE = 16384;
// numbered names tried before a snapshot gives up on a crowded folder
constexpr u32 MAX_SNAPSHOT_NUMBERS = 100'000;

// Emulated time may run this far ahead of real time between two throttle
// steps; more, or a step backwards, and the throttle starts again from now.
constexpr attoseconds_t MAX_THROTTLE_STEP = ATTOSECONDS_PER_SECOND / 10;

attotime from_attoseconds(attoseconds_t attos)
{
	if (attos >= 0)
		return attotime(seconds_t(attos / ATTOSECONDS_PER_SECOND), attos % ATTOSECONDS_PER_SECOND);
	attoseconds_t const whole = (attos - (ATTOSECONDS_PER_SECOND - 1)) / ATTOSECONDS_PER_SECOND;
	return attotime(seconds_t(whole), attos - whole * ATTOSECONDS_PER_SECOND);
}

// a difference within one second either way; false beyond
bool within_a_second(const attotime &delta, attoseconds_t &attos)
{
	if (delta.seconds() == 0)
		attos = delta.attoseconds();
	else if (delta.seconds() == -1)
		attos = delta.attoseconds() - ATTOSECONDS_PER_SECOND;
	else
		return false;
	return true;
}

// held for the whole walk of a list, released also when a primitive is fatal
class primitive_list_lock
{
public:
	explicit primitive_list_lock(render_primitive_list &list) : m_list(list) { m_list.acquire_lock(); }
	primitive_list_lock(const primitive_list_lock &) = delete;
	primitive_list_lock &operator=(const primitive_list_lock &) = delete;
	~primitive_list_lock() { m_list.release_lock(); }

private:
	render_primitive_list &m_list;
};

} // anonymous namespace

const bool video_manager::s_skiptable[FRAMESKIP_LEVELS][FRAMESKIP_LEVELS] =
{
	{ false, false, false, false, false, false, false, false, false, false, false, false },
	{ false, false, false, false, false, false, false, false, false, false, false, true  },
	{ false, false, false, false, false, true , false, false, false, false, false, true  },
	{ false, false, false, true , false, false, false, true , false, false, false, true  },
	{ false, false, true , false, false, true , false, false, true , false, false, true  },
	{ false, true , false, false, true , false, true , false, false, true , false, true  },
	{ false, true , false, true , false, true , false, true , false, true , false, true  },
	{ false, true , false, true , true , false, true , false, true , true , false, true  },
	{ false, true , true , false, true , true , false, true , true , false, true , true  },
	{ false, true , true , true , false, true , true , true , false, true , true , true  },
	{ false, true , true , true , true , true , false, true , true , true , true , true  },
	{ false, true , true , true , true , true , true , true , true , true , true , true  }
};


//**************************************************************************
//  CONSTRUCTION AND EXIT
//**************************************************************************

video_manager::video_manager(running_machine &machine)
	: m_machine(machine)
	, m_screenless_frame_timer(nullptr)
	, m_output_changed(false)
	, m_frame_count(0)
	, m_throttle_last_ticks(0)
	, m_throttle_realtime(attotime::zero)
	, m_throttle_emutime(attotime::zero)
	, m_throttle_history(0)
	, m_speed_last_realtime(0)
	, m_speed_last_emutime(attotime::zero)
	, m_speed_percent(1.0)
	, m_overall_real_seconds(0)
	, m_overall_real_ticks(0)
	, m_overall_emutime(attotime::zero)
	, m_overall_valid_counter(0)
	, m_throttled(machine.options().throttle())
	, m_throttle_rate(1.0f)
	, m_fastforward(false)
	, m_seconds_to_run(u32(machine.options().seconds_to_run()))
	, m_auto_frameskip(machine.options().auto_frameskip())
	, m_speed(original_speed_setting())
	, m_low_latency(machine.options().low_latency())
	, m_empty_skip_count(0)
	, m_frameskip_level(u8(machine.options().frameskip()))
	, m_frameskip_counter(0)
	, m_frameskip_adjust(0)
	, m_skipping_this_frame(false)
	, m_average_oversleep(0)
	, m_snap_target(nullptr)
	, m_snap_native(true)
	, m_snap_width(0)
	, m_snap_height(0)
	, m_timecode(machine)
{
	emu::standin::note("video_manager");
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&video_manager::exit, this));
	machine.save().register_postload(save_prepost_delegate(FUNC(video_manager::postload), this));
	update_refresh_speed();

	// the snapshot target: each screen alone at its native size, or the system's own view
	unsigned const screen_count = unsigned(machine.render().screens().size());
	const char *const viewname = machine.options().snap_view();
	m_snap_native = (screen_count > 0) && (!*viewname || !std::strcmp(viewname, "native"));
	if (m_snap_native)
	{
		util::xml::file::ptr const root = util::xml::file::create();
		if (!root)
			throw emu_fatalerror("Couldn't create XML document??");
		util::xml::data_node *const layoutnode = root->add_child("vexolayout", nullptr);
		if (!layoutnode)
			throw emu_fatalerror("Couldn't create XML node??");
		layoutnode->set_attribute_int("version", 2);
		for (unsigned i = 0; i < screen_count; ++i)
		{
			util::xml::data_node *const viewnode = layoutnode->add_child("view", nullptr);
			if (!viewnode)
				throw emu_fatalerror("Couldn't create XML node??");
			viewnode->set_attribute("name", util::string_format("s%u", i).c_str());
			util::xml::data_node *const screennode = viewnode->add_child("screen", nullptr);
			if (!screennode)
				throw emu_fatalerror("Couldn't create XML node??");
			screennode->set_attribute_int("index", int(i));
			util::xml::data_node *const boundsnode = screennode->add_child("bounds", nullptr);
			if (!boundsnode)
				throw emu_fatalerror("Couldn't create XML node??");
			boundsnode->set_attribute_int("left", 0);
			boundsnode->set_attribute_int("top", 0);
			boundsnode->set_attribute_int("right", 1);
			boundsnode->set_attribute_int("bottom", 1);
		}
		m_snap_target = machine.render().target_alloc(root.get(), RENDER_CREATE_SINGLE_FILE | RENDER_CREATE_HIDDEN);
		m_snap_target->set_screen_overlay_enabled(false);
		m_snap_target->set_zoom_to_screen(false);
	}
	else
	{
		m_snap_target = machine.render().target_alloc(nullptr, RENDER_CREATE_HIDDEN);
		m_snap_target->set_view(m_snap_target->configured_view(viewname, 0, 1));
		m_snap_target->set_screen_overlay_enabled(false);
	}

	int width = 0;
	int height = 0;
	if ((std::sscanf(machine.options().snap_size(), "%dx%d", &width, &height) != 2)
			|| (width <= 0) || (height <= 0) || (width > MAX_SNAPSHOT_SIDE) || (height > MAX_SNAPSHOT_SIDE))
	{
		width = 0;
		height = 0;
	}
	m_snap_width = width;
	m_snap_height = height;

	// without a screen nothing else ends frames
	if (screen_count == 0)
	{
		m_screenless_frame_timer = machine.scheduler().timer_alloc(timer_expired_delegate(FUNC(video_manager::screenless_update_callback), this));
		m_screenless_frame_timer->adjust(screen_device::DEFAULT_FRAME_PERIOD, 0, screen_device::DEFAULT_FRAME_PERIOD);
		machine.output().set_global_notifier(&video_manager::video_notifier_callback, this);
	}
}

video_manager::~video_manager() = default;

void video_manager::exit()
{
	end_recording();
	if (m_snap_target)
		machine().render().target_free(m_snap_target);
	m_snap_target = nullptr;
	m_snap_bitmap.reset();

	if (!emulator_info::standalone() && (m_overall_emutime.seconds() > 0))
	{
		double const real_seconds = double(m_overall_real_seconds) + double(m_overall_real_ticks) / double(osd_ticks_per_second());
		double const emu_seconds = m_overall_emutime.as_double();
		// the run's emulated seconds, rounded, since the measured time leaves
		// out the first three measurements and would say 4 for a 5-second run
		attotime const rounded = machine().time() + attotime(0, ATTOSECONDS_PER_SECOND / 2);
		osd_printf_info("Average speed: %.2f%% (%d seconds)\n", 100.0 * emu_seconds / real_seconds, int(rounded.seconds()));
	}
}

void video_manager::postload()
{
	// the jump in emulated time is no reason to repeat frames
	attotime const now = machine().time();
	for (const movie_recording::ptr &recording : m_movie_recordings)
		recording->set_next_frame_time(now);
}

void video_manager::screenless_update_callback(void *ptr, int param)
{
	(void)ptr;
	(void)param;
	frame_update(false);
}

void video_manager::video_notifier_callback(const char *outname, s32 value, void *param)
{
	(void)outname;
	(void)value;
	static_cast<video_manager *>(param)->set_output_changed();
}



//**************************************************************************
//  MOVIES
//**************************************************************************

std::string picture_software_text()
{
	return util::string_format("%s %s", emulator_info::get_appname(), emulator_info::get_build_version());
}

std::string picture_system_text(running_machine &machine)
{
	return util::string_format("%s %s", machine.system().manufacturer, machine.system().type.fullname());
}

void video_manager::begin_recording(const char *name, movie_recording::format format)
{
	screen_device *const first = device_type_iterator<screen_device>(machine().root_device()).first();

	// an AVI asked for beside an MNG must not end it
	std::erase_if(m_movie_recordings, [format] (const movie_recording::ptr &recording) { return recording->movie_format() == format; });
	if (!m_snap_target)
		return;

	if (m_snap_native)
	{
		u32 index = 0;
		for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		{
			std::string filename;
			if (name)
				filename = index ? util::string_format("%s%d", name, index) : std::string(name);
			std::string const problem = create_snapshot_bitmap(&screen);
			if (problem.empty())
				begin_recording_screen(filename, index, &screen, format);
			else
				osd_printf_error("Could not record a movie of screen %s: %s\n", screen.tag(), problem);
			++index;
		}
	}
	else
	{
		std::string const problem = create_snapshot_bitmap(nullptr);
		if (problem.empty())
			begin_recording_screen(name ? name : "", 0, first, format);
		else
			osd_printf_error("Could not record a movie: %s\n", problem);
	}
}

// A movie named by the user is written under a temporary name and renamed
// over the older file only when it ends whole; a device named takes it in
// place. A numbered movie takes a new free name, with nothing to keep.
void video_manager::begin_recording_screen(const std::string &filename, u32 index, screen_device *screen, movie_recording::format format)
{
	u32 const flags = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS;
	const char *const extension = movie_recording::format_file_extension(format);
	bool const absolute = !filename.empty() && osd_is_absolute_path(filename);
	const char *const searchpath = absolute ? "" : machine().options().snapshot_directory();

	movie_recording::ptr recording;
	if (filename.empty())
	{
		auto file = std::make_unique<emu_file>(searchpath, flags);
		errno = 0;
		if (open_next(*file, extension, index) != osd_file::error::NONE)
		{
			osd_printf_error("Could not create movie file %s\n", open_failure_text(*file));
			return;
		}
		recording = movie_recording::create(machine(), screen, format, std::move(file), nullptr, m_snap_bitmap);
	}
	else
	{
		auto out = std::make_unique<replacing_file>(searchpath, flags | OPEN_FLAG_DEVICE);
		if (out->open(filename) != osd_file::error::NONE)
		{
			std::string const shown = (absolute || !*searchpath) ? filename : util::string_format("%s/%s", searchpath, filename);
			osd_printf_error("Could not create movie file %s: %s\n", shown, out->reason_or(EIO));
			return;
		}
		recording = movie_recording::create(machine(), screen, format, nullptr, std::move(out), m_snap_bitmap);
	}
	if (recording)
		m_movie_recordings.push_back(std::move(recording));
}

void video_manager::end_recording()
{
	m_movie_recordings.clear();
}

void video_manager::toggle_record_movie(movie_recording::format format)
{
	if (!is_recording())
	{
		begin_recording(nullptr, format);
		machine().popmessage("REC START (%s)", (format == movie_recording::format::MNG) ? "MNG" : "AVI");
	}
	else
	{
		end_recording();
		machine().popmessage("REC STOP");
	}
}

void video_manager::record_frame()
{
	if (m_movie_recordings.empty() || !m_snap_target)
		return;

	attotime const now = machine().time();
	for (const movie_recording::ptr &recording : m_movie_recordings)
	{
		// A system sets its screen's size as it starts, and may change it
		// later: the picture is drawn at the size the movie began with, so
		// that it fills every frame.
		select_snapshot_view(recording->screen());
		draw_snapshot_bitmap(recording->frame_width(), recording->frame_height());
		errno = 0;
		if (!recording->append_video_frame(m_snap_bitmap, now))
		{
			int const reason = errno ? errno : EIO;
			osd_printf_error("Could not write movie file %s: %s; the recording ends here\n", recording->path(), std::strerror(reason));
			recording->failure_said();
			end_recording();
			return;
		}
	}
}

void video_manager::add_sound_to_recording(const s16 *sound, int numsamples)
{
	for (const movie_recording::ptr &recording : m_movie_recordings)
		(void)recording->add_sound_to_recording(sound, numsamples);
}


//**************************************************************************
//  FRAME UPDATE
//**************************************************************************

void video_manager::frame_update(bool from_debugger)
{
	++m_frame_count;
	machine_phase const phase = machine().phase();
	bool skipped = m_skipping_this_frame;

	// the debugger shows the frame so far; the machine's state stays as it
	// was, or each stop would change what a state saves and what runs next
	std::vector<std::pair<screen_device *, screen_device::frame_progress> > held;
	if (from_debugger)
		for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
			held.emplace_back(&screen, screen.progress());
	auto const give_back = [&held] ()
	{
		for (const auto &[screen, progress] : held)
			screen->restore_progress(progress);
	};

	if ((phase == machine_phase::RUNNING) && (!machine().paused() || machine().options().update_in_pause()))
	{
		bool const anything_changed = finish_screen_updates();

		// at most three unchanged frames in a row go undrawn
		if (!anything_changed && !m_auto_frameskip && (m_frameskip_level == 0) && (m_empty_skip_count < 3))
		{
			++m_empty_skip_count;
			skipped = true;
		}
		else
		{
			m_empty_skip_count = 0;
		}
	}

	// the UI and the scripts run below see (and save) the machine's own frame
	give_back();
	emulator_info::draw_user_interface(machine());

	attotime const current_time = machine().time();
	bool const throttle_now = !from_debugger && !skipped && effective_throttle();
	if (throttle_now && !m_low_latency)
		update_throttle(current_time);

	machine().osd().update(!from_debugger && skipped);

	// low latency shows the new frame before waiting instead of after
	if (throttle_now && m_low_latency)
		update_throttle(current_time);

	machine().osd().input_update();
	emulator_info::periodic_check();

	if (!from_debugger)
	{
		machine().call_notifiers(MACHINE_NOTIFY_FRAME);
		update_frameskip();
		if (!skipped)
			recompute_speed(current_time);
	}

	if (phase == machine_phase::RUNNING)
	{
		screen_device *const screen = device_type_iterator<screen_device>(machine().root_device()).first();
		bool const stopped_in_debugger = (machine().debug_flags & DEBUG_FLAG_ENABLED) && machine().debugger() && machine().debugger()->within_instruction_hook();
		if (screen && (machine().paused() || from_debugger || stopped_in_debugger))
			screen->reset_partial_updates();
	}
	give_back();
}

void video_manager::finish_drawing()
{
	for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		screen.update_partial(screen.visible_area().max_y);
}

bool video_manager::finish_screen_updates()
{
	finish_drawing();
	bool has_live_screen = false;
	for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
	{
		if (machine().render().is_live(screen))
			has_live_screen = true;
	}

	// with nothing shown there is nothing to tell apart: every frame counts as changed
	bool anything_changed = !has_live_screen || m_output_changed;
	m_output_changed = false;

	for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
	{
		if (screen.update_quads())
			anything_changed = true;
	}

	if (emulator_info::frame_hook())
		anything_changed = true;

	if ((machine().phase() == machine_phase::RUNNING) && !machine().paused())
	{
		record_frame();
		for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
			screen.update_burnin();
	}

	for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		machine().crosshair().render(screen);

	return anything_changed;
}


//**************************************************************************
//  THROTTLING
//**************************************************************************

bool video_manager::effective_throttle() const
{
	// a paused machine that does not redraw still paces its loop
	if (machine().paused() && !machine().options().update_in_pause())
		return true;
	return m_throttled && !m_fastforward;
}

bool video_manager::effective_autoframeskip() const
{
	if (m_fastforward || machine().paused())
		return false;
	return m_auto_frameskip;
}

int video_manager::effective_frameskip() const
{
	return m_fastforward ? (FRAMESKIP_LEVELS - 1) : m_frameskip_level;
}

u32 video_manager::original_speed_setting() const
{
	return u32(machine().options().speed() * 1000.0f + 0.5f);
}

void video_manager::set_frameskip(int frameskip)
{
	if (frameskip == -1)
	{
		m_auto_frameskip = true;
		m_frameskip_level = 0;
	}
	else if ((frameskip >= 0) && (frameskip <= MAX_FRAMESKIP))
	{
		m_auto_frameskip = false;
		m_frameskip_level = u8(frameskip);
	}
}

void video_manager::set_throttle_rate(float throttle_rate)
{
	if (!(throttle_rate > 0.0f))
		return;
	// one host tick must stay at least an attosecond, and the product must fit 64 bits
	float const per_tick = float(ATTOSECONDS_PER_SECOND / attoseconds_t(osd_ticks_per_second()));
	float const lowest = 1.0f / per_tick;
	float rate = std::min(throttle_rate, 1000.0f);
	while (attoseconds_t(per_tick * std::max(rate, lowest)) < 1)
		rate = std::max(rate, lowest) * 2.0f;
	m_throttle_rate = std::max(rate, lowest);
}

void video_manager::update_throttle(attotime emutime)
{
	// at 2000 the machine runs twice as fast as real time
	if ((m_speed != 0) && (m_speed != 1000))
		emutime = (emutime * 1000) / m_speed;

	osd_ticks_t const ticks_per_second = osd_ticks_per_second();
	attoseconds_t const attoseconds_per_tick = attoseconds_t(float(ATTOSECONDS_PER_SECOND / attoseconds_t(ticks_per_second)) * m_throttle_rate);

	// paused: the last update is taken to have been one paced frame ago, in step
	if (machine().paused())
		m_throttle_emutime = m_throttle_realtime = emutime - attotime(0, ATTOSECONDS_PER_SECOND / PAUSED_REFRESH_RATE);

	auto const resync = [&] { m_throttle_realtime = m_throttle_emutime = emutime; };

	attoseconds_t emu_delta;
	if (!within_a_second(emutime - m_throttle_emutime, emu_delta) || (emu_delta < 0) || (emu_delta > MAX_THROTTLE_STEP))
		return resync();

	osd_ticks_t const now = osd_ticks();
	osd_ticks_t const diff_ticks = now - m_throttle_last_ticks;
	m_throttle_last_ticks = now;
	if (diff_ticks >= ticks_per_second)
		return resync();

	m_throttle_emutime = emutime;
	attoseconds_t const real_delta = attoseconds_t(diff_ticks) * attoseconds_per_tick;
	m_throttle_realtime += from_attoseconds(real_delta);

	m_throttle_history = (m_throttle_history << 1) | ((real_delta < emu_delta) ? 1 : 0);

	attotime const ahead_time = m_throttle_emutime - m_throttle_realtime;
	attoseconds_t ahead;
	if (ahead_time.seconds() >= 1)
		ahead = ATTOSECONDS_PER_SECOND;
	else if (!within_a_second(ahead_time, ahead))
		return resync();

	if (ahead < -MAX_THROTTLE_STEP)
		return resync();
	if (ahead < 0)
	{
		// briefly behind after mostly running ahead: it catches up by itself
		if (std::popcount(m_throttle_history & 0xff) < 6)
			resync();
		return;
	}

	osd_ticks_t const target = m_throttle_last_ticks + osd_ticks_t(ahead / attoseconds_per_tick);
	osd_ticks_t const end = throttle_until_ticks(target);
	m_throttle_realtime += from_attoseconds(attoseconds_t(end - m_throttle_last_ticks) * attoseconds_per_tick);
	m_throttle_last_ticks = end;
}

osd_ticks_t video_manager::throttle_until_ticks(osd_ticks_t target_ticks)
{
	bool const allowed_to_sleep = (machine().options().sleep() && (!effective_autoframeskip() || (effective_frameskip() == 0))) || machine().paused();

	osd_ticks_t current = osd_ticks();
	while (current < target_ticks)
	{
		osd_ticks_t const delta = target_ticks - current;
		osd_ticks_t const estimated = m_average_oversleep / 1000;
		if ((estimated < delta) && allowed_to_sleep)
		{
			osd_ticks_t const requested = delta - estimated;
			osd_sleep(requested);
			osd_ticks_t const next = osd_ticks();
			osd_ticks_t const actual = next - current;
			current = next;
			// the overshoot, learned with a weight of 1 % per sleep
			if (actual > requested)
				m_average_oversleep = (m_average_oversleep * 99 + (actual - requested) * 1000) / 100;
		}
		else
		{
			current = osd_ticks();
		}
	}
	return current;
}


//**************************************************************************
//  FRAME SKIPPING AND SPEED
//**************************************************************************

void video_manager::update_frameskip()
{
	if (effective_throttle() && effective_autoframeskip() && (m_frameskip_counter == 0))
	{
		double const percent = m_speed_percent / m_throttle_rate;
		double const speed = m_speed * 0.001;

		if (percent >= 0.995 * speed)
		{
			// three fast cycles in a row lower the level by one
			if (++m_frameskip_adjust >= 3)
			{
				m_frameskip_adjust = 0;
				if (m_frameskip_level > 0)
					--m_frameskip_level;
			}
		}
		else
		{
			if (percent < 0.8 * speed)
			{
				// far behind: a vote of up to some thousands, held to what the counter takes
				double const vote = std::trunc(double(m_frameskip_adjust) - (0.9 * speed - m_speed_percent) / 0.05);
				m_frameskip_adjust = std::isnan(vote) ? 0 : s8(std::clamp(vote, -128.0, 127.0));
			}
			else if (m_frameskip_level <= 7)
			{
				--m_frameskip_adjust;
			}

			while (m_frameskip_adjust <= -2)
			{
				m_frameskip_adjust += 2;
				if (m_frameskip_level < MAX_FRAMESKIP)
					++m_frameskip_level;
			}
		}
	}

	m_frameskip_counter = (m_frameskip_counter + 1) % FRAMESKIP_LEVELS;
	m_skipping_this_frame = s_skiptable[effective_frameskip()][m_frameskip_counter];
}

void video_manager::recompute_speed(const attotime &emutime)
{
	if ((m_speed_last_realtime == 0) || machine().paused())
	{
		m_speed_last_realtime = osd_ticks();
		m_speed_last_emutime = emutime;
	}

	attotime const delta_emutime = emutime - m_speed_last_emutime;
	if (delta_emutime > attotime(0, ATTOSECONDS_PER_SPEED_UPDATE))
	{
		osd_ticks_t const realtime = osd_ticks();
		// a clock that has not moved counts as one tick
		osd_ticks_t const delta_realtime = std::max<osd_ticks_t>(realtime - m_speed_last_realtime, 1);
		osd_ticks_t const tps = osd_ticks_per_second();
		m_speed_percent = delta_emutime.as_double() * double(tps) / double(delta_realtime);

		m_speed_last_realtime = realtime;
		m_speed_last_emutime = emutime;

		// the first three measurements after start or fast-forward stay out of the average
		if (m_fastforward)
		{
			m_overall_valid_counter = 0;
		}
		else if (++m_overall_valid_counter > 3)
		{
			m_overall_real_ticks += delta_realtime;
			while (m_overall_real_ticks >= tps)
			{
				m_overall_real_ticks -= tps;
				++m_overall_real_seconds;
			}
			m_overall_emutime += delta_emutime;
		}
	}

	if ((m_seconds_to_run != 0) && (u64(emutime.seconds()) >= m_seconds_to_run))
	{
		std::string path, error;
		(void)save_snapshot_as(nullptr, machine().options().snapshot_directory(), machine().basename() + "/final.png", path, error);
		machine().schedule_exit();
	}
}

void video_manager::update_refresh_speed()
{
	if (!machine().options().refresh_speed())
		return;
	float const minrefresh = machine().render().max_update_rate();
	if (minrefresh == 0.0f)
		return;

	attoseconds_t min_frame_period = ATTOSECONDS_PER_SECOND;
	for (const screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
	{
		attoseconds_t const period = screen.frame_period_attoseconds();
		if ((period != 0) && (period < min_frame_period))
			min_frame_period = period;
	}

	double const screen_rate = double(ATTOSECONDS_PER_SECOND) / double(min_frame_period);
	double const wanted = std::floor((double(minrefresh) - 0.25) * 1000.0 / screen_rate);
	u32 target = (wanted > 0.0) ? u32(std::min(wanted, 4294967295.0)) : 0;
	target = std::min(target, original_speed_setting());

	if (target != m_speed)
	{
		double const adjusted_period = (target != 0) ? std::trunc(double(min_frame_period) * 1000.0 / double(target)) : 0.0;
		double const adjusted = (adjusted_period != 0.0) ? (double(ATTOSECONDS_PER_SECOND) / adjusted_period) : 0.0;
		osd_printf_verbose("Adjusting target speed to %.1f%% (hw=%.2fHz, game=%.2fHz, adjusted=%.2fHz)\n", target / 10.0, minrefresh, screen_rate, adjusted);
		m_speed = target;
	}
}

std::string video_manager::speed_text()
{
	std::string text;
	if (machine().paused())
	{
		text = "paused";
	}
	else
	{
		if (m_fastforward)
			text = "fast ";
		else if (m_auto_frameskip)
			text = util::string_format("auto%2d/%d", int(m_frameskip_level), MAX_FRAMESKIP);
		else
			text = util::string_format("skip %d/%d", int(m_frameskip_level), MAX_FRAMESKIP);
		double const percent = std::clamp(100.0 * m_speed_percent + 0.5, -1e9, 1e9);
		text += util::string_format("%4d%%", int(percent));
	}

	u64 partials = 0;
	for (const screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		partials += screen.partial_updates();
	if (partials > 1)
		text += util::string_format("\n%d partial updates", partials);
	return text;
}


//**************************************************************************
//  SNAPSHOTS
//**************************************************************************

void video_manager::compute_snapshot_size(s32 &width, s32 &height)
{
	width = m_snap_width;
	height = m_snap_height;
	if (((width == 0) || (height == 0)) && m_snap_target)
		m_snap_target->compute_minimum_size(width, height);
}

std::string video_manager::snapshot_size_problem(s32 width, s32 height)
{
	if ((width <= 0) || (height <= 0) || (width > MAX_SNAPSHOT_SIDE) || (height > MAX_SNAPSHOT_SIDE))
		return util::string_format("the view asks for a picture of %d x %d pixels, and a snapshot is at most %d x %d", width, height, MAX_SNAPSHOT_SIDE, MAX_SNAPSHOT_SIDE);
	return std::string();
}

std::string video_manager::create_snapshot_bitmap(screen_device *screen)
{
	select_snapshot_view(screen);
	s32 width, height;
	compute_snapshot_size(width, height);
	std::string problem = snapshot_size_problem(width, height);
	if (!problem.empty())
		return problem;
	try
	{
		draw_snapshot_bitmap(width, height);
	}
	catch (const std::bad_alloc &)
	{
		m_snap_bitmap.reset();
		return util::string_format("no memory for a picture of %d x %d pixels", width, height);
	}
	return std::string();
}

void video_manager::select_snapshot_view(screen_device *screen)
{
	if (!m_snap_native || !screen)
		return;
	unsigned view = ~0U;
	const std::vector<screen_device *> &screens = machine().render().screens();
	auto const found = std::find(screens.begin(), screens.end(), screen);
	if (found != screens.end())
		view = unsigned(found - screens.begin());
	m_snap_target->set_view(view);
}

void video_manager::draw_snapshot_bitmap(s32 width, s32 height)
{
	m_snap_target->set_bounds(width, height, 0.0f);
	if (!m_snap_bitmap.valid() || (m_snap_bitmap.width() != width) || (m_snap_bitmap.height() != height))
		m_snap_bitmap.allocate(width, height);

	render_primitive_list &primitives = m_snap_target->get_primitives();
	primitive_list_lock const lock(primitives);
	u32 *const base = &m_snap_bitmap.pix(0);
	if (machine().options().snap_bilinear())
		snap_renderer_bilinear::draw_primitive_list(primitives, base, u32(width), u32(height), u32(m_snap_bitmap.rowpixels()));
	else
		snap_renderer::draw_primitive_list(primitives, base, u32(width), u32(height), u32(m_snap_bitmap.rowpixels()));
}

bool video_manager::save_snapshot(screen_device *screen, emu_file &file)
{
	std::string const failure = write_snapshot(screen, file);
	if (failure.empty())
		return true;
	osd_printf_error("Could not write snapshot %s: %s\n", file.fullpath(), failure);
	return false;
}

osd_file::error video_manager::save_snapshot_as(screen_device *screen, const char *searchpath, const std::string &name, std::string &path, std::string &error)
{
	replacing_file out(searchpath);
	osd_file::error const err = out.open(name);
	path = out.target();
	std::string failure;
	if (err == osd_file::error::NONE)
	{
		failure = write_snapshot(screen, out.file());
		if (failure.empty() && out.commit())
			return osd_file::error::NONE;
	}
	out.discard();
	if (!out.error().empty())
		error = out.error();
	else
		error = util::string_format("Error writing %s: %s", path.empty() ? name : path, failure.empty() ? std::string("the file could not be written") : failure);
	osd_printf_error("Could not write snapshot: %s\n", error);
	return (err != osd_file::error::NONE) ? err : osd_file::error::FAILURE;
}

std::string video_manager::write_snapshot(screen_device *screen, emu_file &file)
{
	if (!m_snap_target)
		return "no snapshot target";
	std::string const problem = create_snapshot_bitmap(screen);
	if (!problem.empty())
		return problem;

	png_info pnginfo;
	std::string const software = picture_software_text();
	std::string const system = picture_system_text(machine());
	// a text that cannot go in is left out; the picture is what matters
	(void)pnginfo.add_text("Software", software.c_str());
	(void)pnginfo.add_text("System", system.c_str());

	const rgb_t *palette = nullptr;
	int entries = 0;
	if (screen && screen->has_palette())
	{
		palette = screen->palette().palette()->entry_list_adjusted();
		entries = int(screen->palette().entries());
	}

	errno = 0;
	png_error const error = png_write_bitmap(file, &pnginfo, m_snap_bitmap, entries, palette);
	if (error != png_error::NONE)
		return png_error_string(error, errno);
	return std::string();
}

void video_manager::save_active_screen_snapshots()
{
	std::string const fixed = fixed_snapshot_name("png");
	if (!fixed.empty())
	{
		std::string path, error;
		if (!m_snap_native)
			(void)save_snapshot_as(nullptr, machine().options().snapshot_directory(), fixed, path, error);
		else
			for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
				if (machine().render().is_live(screen))
					(void)save_snapshot_as(&screen, machine().options().snapshot_directory(), fixed, path, error);
		return;
	}

	u32 const flags = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS;
	if (m_snap_native)
	{
		for (screen_device &screen : device_type_iterator<screen_device>(machine().root_device()))
		{
			if (!machine().render().is_live(screen))
				continue;
			emu_file file(machine().options().snapshot_directory(), flags);
			errno = 0;
			if (open_next(file, "png") == osd_file::error::NONE)
			{
				if (!save_snapshot(&screen, file))
					file.remove_on_close();
			}
			else
				osd_printf_error("Could not write snapshot %s\n", open_failure_text(file));
		}
	}
	else
	{
		emu_file file(machine().options().snapshot_directory(), flags);
		errno = 0;
		if (open_next(file, "png") == osd_file::error::NONE)
		{
			if (!save_snapshot(nullptr, file))
				file.remove_on_close();
		}
		else
			osd_printf_error("Could not write snapshot %s\n", open_failure_text(file));
	}
}

// the "snapname" template with the system's name and the extension, %i left in
std::string video_manager::snapshot_template(const char *extension) const
{
	const char *const snapname = machine().options().snap_name();
	std::string snapstr = expand_image_token(machine(), *snapname ? snapname : "%g/%i", "%g/%i");
	snapstr.append(".").append(extension);
	strreplace(snapstr, "%g", machine().basename());
	return snapstr;
}

std::string video_manager::fixed_snapshot_name(const char *extension) const
{
	std::string const name = snapshot_template(extension);
	return ((name.find("%i") == std::string::npos) && !name_leaves_folder(name)) ? name : std::string();
}

osd_file::error video_manager::open_next(emu_file &file, const char *extension, u32 index)
{
	(void)index;
	u32 const origflags = file.openflags();

	std::string const snapstr = snapshot_template(extension);
	if (name_leaves_folder(snapstr))
	{
		osd_printf_error("The snapshot name %s (option snapname) leaves the snapshot folder: nothing is written\n", snapstr);
		return osd_file::error::ACCESS_DENIED;
	}

	std::string fname = snapstr;
	if (snapstr.find("%i") != std::string::npos)
	{
		// The first number with nothing of that name: a file there, or a
		// folder that cannot be opened as one, is passed over. The search
		// ends after a number no folder fills in practice.
		file.set_openflags(OPEN_FLAG_WRITE);
		for (u32 seq = 0; seq < MAX_SNAPSHOT_NUMBERS; ++seq)
		{
			fname = snapstr;
			strreplace(fname, "%i", util::string_format("%04d", seq));
			osd_file::error const error = file.open(fname);
			if (error == osd_file::error::NOT_FOUND)
				break;
			file.close();
		}
	}

	file.set_openflags(origflags);
	return file.open(fname);
}

void video_manager::pixels(u32 *buffer, std::size_t count)
{
	if (!m_snap_target)
		return;
	s32 width, height;
	compute_snapshot_size(width, height);
	if (!snapshot_size_problem(width, height).empty() || (count < std::size_t(width) * std::size_t(height)))
		return;
	if (!create_snapshot_bitmap(nullptr).empty())
		return;
	for (s32 y = 0; y < m_snap_bitmap.height(); ++y)
	{
		const u32 *const row = &m_snap_bitmap.pix(y);
		buffer = std::copy(row, row + m_snap_bitmap.width(), buffer);
	}
}
