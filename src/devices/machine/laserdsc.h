// The base of laserdisc players: the disc (a compressed hunk image, one A/V
// coded field per hunk), the head and its slider over virtual lead-in and
// lead-out areas, one field decoded per field period on a worker thread into
// a triple buffer of frames shown with an optional overlay, stereo sound
// through a ring, and a generic player state machine. A concrete player
// implements the three field hooks.
#ifndef VEXO_DEVICES_MACHINE_LASERDSC_H
#define VEXO_DEVICES_MACHINE_LASERDSC_H

#include "device/device.h"
#include "device/devdelegate.h"
#include "device/disound.h"
#include "device/divideo.h"
#include "video/screen.h"

#include "avhuff.h"
#include "bitmap.h"
#include "chd.h"
#include "vbiparse.h"

#include <atomic>
#include <vector>

class render_texture;
class palette_t;
struct osd_work_queue;
namespace util::xml { class data_node; }
// The fixed underlying type makes this a complete type, so the handlers below can take it by value
// without the configuration header.
enum class config_type : int;

// The values are those that get_field_code switches on; one outside this list reads as 0.
enum laserdisc_field_code
{
	LASERDISC_CODE_WHITE_FLAG = 11,
	LASERDISC_CODE_LINE16 = 16,
	LASERDISC_CODE_LINE17 = 17,
	LASERDISC_CODE_LINE18 = 18,
	LASERDISC_CODE_LINE1718 = 1718
};

// the overlay's place on the screen, which is 1.0 wide and 1.0 high
class laserdisc_overlay_config
{
public:
	// Offsets are fractions of the screen measured from the centred position, so 0.1 shifts the
	// overlay right by a tenth of the width.
	float m_overposx = 0.0f;
	float m_overposy = 0.0f;
	// 1.0 fills the screen; other scales grow or shrink about the centre.
	float m_overscalex = 1.0f;
	float m_overscaley = 1.0f;
};

// Everything but the decode runs from vblank and the timer on the emulation side. The worker
// touches only the targets in m_avhuff_config and m_readresult, and those targets belong to it
// while the result is pending. A concrete player steers through its return value from
// field_update, the slider calls and the squelch members.
class laserdisc_device : public device_t, public device_sound_interface, public device_video_interface, public laserdisc_overlay_config
{
public:
	using get_disc_delegate = emu::device_delegate<chd_file * ()>;
	using audio_delegate = emu::device_delegate<void (int samplerate, int samples, const s16 *ch0, const s16 *ch1)>;

	// generic_update handles these; the timed states end by m_endtime, the others by what the VBI
	// shows or by a counter.
	enum player_state : u32
	{
		LDSTATE_NONE = 0,
		LDSTATE_EJECTING,
		LDSTATE_EJECTED,
		LDSTATE_PARKED,
		LDSTATE_LOADING,
		LDSTATE_SPINUP,
		LDSTATE_PAUSING,
		LDSTATE_PAUSED,
		LDSTATE_PLAYING,
		LDSTATE_PLAYING_SLOW_REVERSE,
		LDSTATE_PLAYING_SLOW_FORWARD,
		LDSTATE_PLAYING_FAST_REVERSE,
		LDSTATE_PLAYING_FAST_FORWARD,
		LDSTATE_STEPPING_REVERSE,
		LDSTATE_STEPPING_FORWARD,
		LDSTATE_SCANNING,
		LDSTATE_SEEKING
	};

	enum slider_position
	{
		SLIDER_MINIMUM = 0,
		SLIDER_VIRTUAL_LEADIN,
		SLIDER_CHD,
		SLIDER_OUTSIDE_CHD,
		SLIDER_VIRTUAL_LEADOUT,
		SLIDER_MAXIMUM
	};

	// The meaning of m_substate and m_param depends on m_state, so both must be set together with
	// it.
	struct player_state_info
	{
		u32 m_state = LDSTATE_NONE;
		// A counter in slow play and scanning, the phase in seeking. It has to start at 0 for all
		// three.
		s32 m_substate = 0;
		// The stop frame in play, the target in a seek, the speed in slow and fast play, the
		// starting field when paused, a packed pair in a scan.
		s32 m_param = 0;
		// Read only while ejecting, loading and spinning up.
		attotime m_endtime;
	};

	// the frame value of a VBI code set: BCD frame number, -1 lead-in, 99999 lead-out, else -2
	static constexpr s32 FRAME_NOT_PRESENT = -2;
	static constexpr s32 FRAME_LEAD_IN = -1;
	static constexpr s32 FRAME_LEAD_OUT = 99999;
	static s32 frame_from_metadata(const vbi_metadata &metadata);
	static bool frame_starts(const vbi_metadata &metadata);

	// configuration
	template <typename... T> void set_get_disc(T &&...args) { m_getdisc_callback.set(std::forward<T>(args)...); }
	// The sample pointers lead into the ring, which is rearranged after the call, so a receiver
	// must copy what it wants to keep.
	template <typename... T> void set_audio(T &&...args) { m_audio_callback.set(std::forward<T>(args)...); }
	// Also resets the clip to the full overlay, so set_overlay_clip has to come after it.
	template <typename... T> void set_overlay(u32 width, u32 height, T &&...args)
	{
		m_overwidth = s32(width);
		m_overheight = s32(height);
		m_overclip.set(0, s32(width) - 1, 0, s32(height) - 1);
		m_overupdate_rgb32.set(std::forward<T>(args)...);
	}
	void set_overlay_clip(s32 minx, s32 maxx, s32 miny, s32 maxy) { m_overclip.set(minx, maxx, miny, maxy); }
	// Sets the reference copy as well, against which config_save decides what the user changed.
	void set_overlay_position(float posx, float posy)
	{
		m_orig_config.m_overposx = m_overposx = posx;
		m_orig_config.m_overposy = m_overposy = posy;
	}
	void set_overlay_scale(float scalex, float scaley)
	{
		m_orig_config.m_overscalex = m_overscalex = scalex;
		m_orig_config.m_overscaley = m_overscaley = scaley;
	}
	void add_ntsc_screen(machine_config &config, const char *tag);
	void add_pal_screen(machine_config &config, const char *tag);

	// the head and the generic player
	u32 get_field_code(laserdisc_field_code code, bool zero_if_squelched);
	// Signed tracks per screen refresh; 0 stops the slider. The motion goes on by itself and adds
	// to what field_update returns.
	void set_slider_speed(s32 tracks_per_vsync);
	void advance_slider(s32 numtracks);
	slider_position get_slider_position();
	s32 generic_update(const vbi_metadata &vbi, int fieldnum, const attotime &curtime, player_state_info &newstate);

	// what is shown, for players and tests
	bool overlay_enabled() const { return m_overenable; }
	static void fillbitmap_yuy16(bitmap_yuy16 &bitmap, u8 yval, u8 cr, u8 cb);
	s32 current_track() const { return m_curtrack; }
	u32 disc_tracks() const { return m_chdtracks; }
	// One past the highest track the head can reach.
	s32 max_track() const { return m_maxtrack; }
	u32 max_samples_per_field() const { return m_samplesperfield; }
	u32 audio_buffer_size() const { return m_audiobufsize; }
	const bitmap_yuy16 &empty_frame() const { return m_emptyframe; }
	render_texture *video_texture() const { return m_videotex; }
	render_texture *overlay_texture() const { return m_overtex; }

	void vblank_state_changed(screen_device &screen, bool vblank_state);
	u32 screen_update(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect);

protected:
	laserdisc_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);
	~laserdisc_device() override;

	// for concrete players
	virtual void field_vsync(const vbi_metadata &vbi, int fieldnum, const attotime &curtime) = 0;
	// Called once per field, after that field's picture has been taken in. The return value moves
	// the head before the next field is read; generic_update can supply it.
	virtual s32 field_update(const vbi_metadata &vbi, int fieldnum, const attotime &curtime) = 0;
	// Gets one decoded field, that is, every other row of the frame, and may draw into it in
	// place.
	virtual void field_overlay(bitmap_yuy16 &bitmap) = 0;

	void device_validity_check(validity_checker &valid) const override;
	void device_start() override;
	void device_stop() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

	void update_slider_pos();
	const bitmap_yuy16 &current_frame() const;

	// the player's to set
	u8 m_audiosquelch;
	// Nonzero shows black and also stops reading from the disc, so the picture returns only after
	// new fields have been decoded.
	u8 m_videosquelch;
	// The field being handled, 0 or 1; it selects the hunk within a track, the rows of the frame
	// and the entry of m_metadata.
	u8 m_fieldnum;
	// False removes the video quad altogether, leaving the overlay by itself.
	bool m_videoenable;
	player_state_info m_player_state;
	// The state a finished scan returns to.
	player_state_info m_saved_state;

private:
	static constexpr int VIRTUAL_LEAD_IN_TRACKS = 900;
	static constexpr int MAX_TOTAL_TRACKS = 54000;
	static constexpr int VIRTUAL_LEAD_OUT_TRACKS = 1200;
	// The range kept for small or absent discs, 56100 tracks.
	static constexpr int MIN_MAX_TRACK = VIRTUAL_LEAD_IN_TRACKS + MAX_TOTAL_TRACKS + VIRTUAL_LEAD_OUT_TRACKS;

	struct frame_data
	{
		bitmap_yuy16 m_bitmap;
		bitmap_yuy16 m_visbitmap;
		// The frame is shown only from 2 on; a new picture number or squelch sets it back to 0.
		u8 m_numfields = 0;
	};

	void init_disc();
	void init_video();
	void init_audio();
	void add_and_clamp_track(s32 delta);
	void fetch_vbi_data(u32 hunk, vbi_metadata &vbi) const;
	void read_track_data();
	void process_track_data();
	static void *read_async_static(void *param, int threadid);
	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode);
	void add_screen(machine_config &config, const char *tag, u32 crystal, u16 htotal, u16 hbstart, u16 vtotal, u16 vbend, u16 vbstart);

	// configuration
	get_disc_delegate m_getdisc_callback;
	audio_delegate m_audio_callback;
	s32 m_overwidth;
	s32 m_overheight;
	rectangle m_overclip;
	screen_update_rgb32_delegate m_overupdate_rgb32;
	// Placement as configured, before the user's settings were loaded.
	laserdisc_overlay_config m_orig_config;

	// the disc
	chd_file *m_disc;
	// VBI_PACKED_BYTES for each hunk, in hunk order; empty without a disc.
	std::vector<u8> m_vbidata;
	u32 m_width;
	u32 m_height;
	u32 m_fps_times_1million;
	s32 m_samplerate;
	u32 m_chdtracks;
	s32 m_maxtrack;

	// the head
	s32 m_curtrack;
	// Signed time per track, 0 when the slider stands still.
	attoseconds_t m_attospertrack;
	// The moment up to which slider motion has been counted, which can lag behind the present by
	// part of a track.
	attotime m_sliderupdate;
	// Indexed by field number, so the codes of the previous field survive the fetch of the next.
	vbi_metadata m_metadata[2];

	// decoding
	avhuff_decompress_config m_avhuff_config;
	osd_work_queue *m_work_queue;
	// Set before the read is queued and left alone while it is pending, because the worker reads
	// it.
	u32 m_queued_hunknum;
	// written last by the worker with release, read with acquire
	std::atomic<chd_error> m_readresult;

	// frames and video
	frame_data m_frame[3];
	// The buffer being filled; the one before it in the circle of three is the one on show
	// meanwhile.
	u8 m_videoindex;
	bitmap_yuy16 m_emptyframe;
	palette_t *m_videopalette;
	render_texture *m_videotex;
	bool m_overenable;
	bitmap_rgb32 m_overbitmap[2];
	int m_overindex;
	render_texture *m_overtex;

	// audio
	sound_stream *m_stream;
	std::vector<s16> m_audiobuffer[2];
	u32 m_audiobufsize;
	// Next sample to write, moved by process_track_data; m_audiobufout is the next to play, moved
	// by sound_stream_update.
	u32 m_audiobufin;
	u32 m_audiobufout;
	// Filled by the decoder through a pointer in m_avhuff_config, so it is valid only once the
	// read is no longer pending.
	u32 m_audiocursamples;
	u32 m_samplesperfield;
};

#endif // VEXO_DEVICES_MACHINE_LASERDSC_H
