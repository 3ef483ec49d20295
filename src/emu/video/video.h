// The video manager: closes every emulated frame. It finishes the screens'
// drawing, lets the UI draw, paces emulation against real time, hands the
// frame to the OS layer, chooses which frames are skipped, measures the
// speed, and draws and writes snapshots.
#ifndef VEXO_EMU_VIDEO_H
#define VEXO_EMU_VIDEO_H

#include "attotime.h"
#include "input/timecode.h"
#include "recording.h"

#include "bitmap.h"
#include "coretypes.h"
#include "osdcore.h"
#include "osdfile.h"

#include <cstddef>
#include <string>
#include <vector>

class emu_file;
class emu_timer;
class render_target;
class running_machine;
class screen_device;

// the skip cycle's length, and the highest level that may be chosen
constexpr int FRAMESKIP_LEVELS = 12;
constexpr int MAX_FRAMESKIP = FRAMESKIP_LEVELS - 2;

// the "Software" and "System" texts of every picture and movie written
std::string picture_software_text();
std::string picture_system_text(running_machine &machine);

class video_manager
{
public:
	static constexpr int PAUSED_REFRESH_RATE = 30;
	static constexpr attoseconds_t ATTOSECONDS_PER_SPEED_UPDATE = ATTOSECONDS_PER_SECOND / 4;

	explicit video_manager(running_machine &machine);
	video_manager(const video_manager &) = delete;
	video_manager &operator=(const video_manager &) = delete;
	~video_manager();

	running_machine &machine() const { return m_machine; }

	// the end of a frame; from_debugger updates the display only
	void frame_update(bool from_debugger = false);
	// every screen drawn to the end of its visible area
	void finish_drawing();
	// frames ended so far, debugger updates included
	u64 frame_count() const { return m_frame_count; }

	// throttling, frame skipping and speed
	bool skip_this_frame() const { return m_skipping_this_frame; }
	int speed_factor() const { return int(m_speed); }
	double speed_percent() const { return m_speed_percent; }
	u32 original_speed_setting() const;
	// -1 when automatic frameskip is on
	int frameskip() const { return m_auto_frameskip ? -1 : m_frameskip_level; }
	// -1: automatic, level 0; 0 to 10: fixed; anything else is ignored
	void set_frameskip(int frameskip);
	bool throttled() const { return m_throttled; }
	void set_throttled(bool throttled = true) { m_throttled = throttled; }
	void toggle_throttle() { m_throttled = !m_throttled; }
	float throttle_rate() const { return m_throttle_rate; }
	// rates of 0 or below are refused; tiny ones are raised so that one host tick stays an attosecond or more
	void set_throttle_rate(float throttle_rate);
	bool fastforward() const { return m_fastforward; }
	void set_fastforward(bool ffwd = true) { m_fastforward = ffwd; }
	void set_output_changed() { m_output_changed = true; }
	bool effective_throttle() const;
	bool effective_autoframeskip() const;
	int effective_frameskip() const;
	void update_refresh_speed();
	std::string speed_text();

	// snapshots
	// false when the PNG could not be written (said, with the reason)
	bool save_snapshot(screen_device *screen, emu_file &file);
	// Replaces name along searchpath with the snapshot, the older file kept
	// whole until the new one is stored; path is the file's name on the host.
	// On failure, said on the error channel, error holds what failed and why.
	osd_file::error save_snapshot_as(screen_device *screen, const char *searchpath, const std::string &name, std::string &path, std::string &error);
	void save_active_screen_snapshots();
	// The next free name of the "snapname" template, opened; the index is not used.
	osd_file::error open_next(emu_file &file, const char *extension, u32 index = 0);
	// The name every snapshot takes when the "snapname" template numbers
	// none, which each then replaces whole; empty when it numbers them, or
	// when the name would leave the folder.
	std::string fixed_snapshot_name(const char *extension) const;
	void compute_snapshot_size(s32 &width, s32 &height);
	// Why a snapshot of this size cannot be taken (a side beyond what
	// "snapsize" allows, or none at all); empty when it can.
	static std::string snapshot_size_problem(s32 width, s32 height);
	// the whole snapshot target into count words, row after row; nothing when they are too few
	void pixels(u32 *buffer, std::size_t count);
	render_target &snapshot_target() const { return *m_snap_target; }
	const bitmap_rgb32 &snapshot_bitmap() const { return m_snap_bitmap; }
	bool snapshot_native() const { return m_snap_native; }

	// movies; a null name takes the next free numbered ones, and only
	// recordings of the same format end first
	void begin_recording(const char *name, movie_recording::format format);
	// the index does not change the file name
	void begin_recording_screen(const std::string &filename, u32 index, screen_device *screen, movie_recording::format format);
	void end_recording();
	// the current frame into every recording, as often as emulated time asks
	void record_frame();
	void toggle_record_movie(movie_recording::format format);
	bool is_recording() const { return !m_movie_recordings.empty(); }
	// numsamples interleaved stereo pairs for every recording; refusals are ignored
	void add_sound_to_recording(const s16 *sound, int numsamples);
	const std::vector<movie_recording::ptr> &movie_recordings() const { return m_movie_recordings; }

	// input timecodes, for the UI and the input recorder
	input_timecode &timecode() { return m_timecode; }
	void save_input_timecode() { m_timecode.save_input_timecode(); }
	std::string &timecode_text(std::string &str) const { return m_timecode.timecode_text(str); }
	std::string &timecode_total_text(std::string &str) const { return m_timecode.timecode_total_text(str); }

	// the frameskip table: row = level, column = position in the cycle; true skips
	static const bool s_skiptable[FRAMESKIP_LEVELS][FRAMESKIP_LEVELS];

private:
	bool finish_screen_updates();
	void update_throttle(attotime emutime);
	osd_ticks_t throttle_until_ticks(osd_ticks_t target_ticks);
	void update_frameskip();
	void recompute_speed(const attotime &emutime);
	// what kept the picture from being drawn, or empty
	std::string create_snapshot_bitmap(screen_device *screen);
	std::string snapshot_template(const char *extension) const;
	void select_snapshot_view(screen_device *screen);
	void draw_snapshot_bitmap(s32 width, s32 height);
	// the PNG into the file: what failed, or empty
	std::string write_snapshot(screen_device *screen, emu_file &file);
	void postload();
	void exit();
	void screenless_update_callback(void *ptr, int param);
	static void video_notifier_callback(const char *outname, s32 value, void *param);

	running_machine &m_machine;
	emu_timer *m_screenless_frame_timer;
	bool m_output_changed;
	u64 m_frame_count;

	// throttling
	osd_ticks_t m_throttle_last_ticks;
	attotime m_throttle_realtime;
	attotime m_throttle_emutime;
	u32 m_throttle_history;

	// speed
	osd_ticks_t m_speed_last_realtime;
	attotime m_speed_last_emutime;
	double m_speed_percent;
	u32 m_overall_real_seconds;
	osd_ticks_t m_overall_real_ticks;
	attotime m_overall_emutime;
	u32 m_overall_valid_counter;

	// configuration
	bool m_throttled;
	float m_throttle_rate;
	bool m_fastforward;
	u32 m_seconds_to_run;
	bool m_auto_frameskip;
	u32 m_speed;
	bool m_low_latency;

	// frame skipping
	u8 m_empty_skip_count;
	u8 m_frameskip_level;
	u8 m_frameskip_counter;
	s8 m_frameskip_adjust;
	bool m_skipping_this_frame;
	osd_ticks_t m_average_oversleep;  // thousandths of a tick

	// snapshots
	render_target *m_snap_target;
	bitmap_rgb32 m_snap_bitmap;
	bool m_snap_native;
	s32 m_snap_width;
	s32 m_snap_height;

	std::vector<movie_recording::ptr> m_movie_recordings;
	input_timecode m_timecode;
};

#endif // VEXO_EMU_VIDEO_H
