// The floppy disk drive as an image device: it mounts an image file through
// the best-scoring handler of its format list, keeps the disk as a flux
// image, and writes it back through the chosen write format. The disk turns
// at the drive's speed with an index pulse once per revolution, the head
// steps from cylinder to cylinder, and a controller reads and writes the
// flux under the head in emulated time. The drive types derive from it and
// give the geometry, speed, the variants they take and their software-list
// interface; a floppy_connector slot plugs one in. Each drive carries a
// speaker and a drive-sound device that plays its noises from samples.
#ifndef VEXO_DEVICES_IMAGEDEV_FLOPPY_H
#define VEXO_DEVICES_IMAGEDEV_FLOPPY_H

#include "device/device.h"
#include "device/diimage.h"
#include "device/dislot.h"

#include "sound/samples.h"

#include "flopimg.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class floppy_sound_device;

class floppy_image_device : public device_t, public device_image_interface
{
public:
	using load_cb = std::function<image_init_result (floppy_image_device *)>;
	using unload_cb = std::function<void (floppy_image_device *)>;
	using index_pulse_cb = std::function<void (floppy_image_device *, int)>;
	using ready_cb = std::function<void (floppy_image_device *, int)>;
	using wpt_cb = std::function<void (floppy_image_device *, int)>;
	using led_cb = std::function<void (floppy_image_device *, int)>;

	~floppy_image_device() override;

	// every flux image format, in the order that settles equal scores
	static const floppy_format_type default_floppy_formats[];

	// a null-terminated array of creators; called once, before the machine starts
	void set_formats(const floppy_format_type *formats);
	void setup_load_cb(load_cb callback) { m_load_cb = std::move(callback); }
	void setup_unload_cb(unload_cb callback) { m_unload_cb = std::move(callback); }
	void setup_index_pulse_cb(index_pulse_cb callback) { m_index_pulse_cb = std::move(callback); }
	void setup_ready_cb(ready_cb callback) { m_ready_cb = std::move(callback); }
	void setup_wpt_cb(wpt_cb callback) { m_wpt_cb = std::move(callback); }
	void setup_led_cb(led_cb callback) { m_led_cb = std::move(callback); }
	void set_sound_enabled(bool enabled) { m_sound_enabled = enabled; }

	// the head of the list; each handler knows the next
	floppy_image_format_t *get_formats() const { return m_formats.empty() ? nullptr : m_formats.front().get(); }
	floppy_image_format_t *get_load_format() const { return m_load_format; }
	// the handler that scores best for the file at the path, or null; a path
	// that cannot be opened also sets the image error
	floppy_image_format_t *identify(std::string filename);
	// null: nothing is written back; a format that saves writes the image at once
	void setup_write(floppy_image_format_t *output_format);
	void commit_image();

	u32 get_form_factor() const { return m_form_factor; }
	u32 get_variant() const { return m_image ? m_image->get_variant() : 0; }
	// the flux image of the mounted disk; null when none
	floppy_image *get_image() const { return m_image.get(); }

	virtual void handled_variants(u32 *variants, int &var_count) const = 0;

	image_init_result call_load() override;
	image_init_result call_create(int format_type, util::option_resolution *format_options) override;
	void call_unload() override;

	iodevice_t image_type() const noexcept override { return IO_FLOPPYDISK; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return true; }
	bool is_creatable() const noexcept override { return true; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *file_extensions() const noexcept override { return m_extensions_text; }
	const software_list_loader &get_software_list_loader() const override;

	// the drive lines; motor, ready and disk change are active low
	void set_rpm(float rpm);
	void mon_w(int state);
	void stp_w(int state);
	void seek_phase_w(int phases);
	void dir_w(int state) { m_dir = state; }
	// kept below the number of sides
	void ss_w(int state) { if ((state >= 0) && (state < m_sides)) m_ss = state; }
	void ds_w(int state) { m_ds = state; check_led(); }
	void wtg_w(int state) { m_wtg = state; }
	int mon_r() const { return m_mon; }
	int ss_r() const { return m_ss; }
	int idx_r() const { return m_idx; }
	int wpt_r() const { return m_wpt; }
	int dskchg_r() const { return m_dskchg; }
	// active low, as the line: 0 with the head on cylinder 0 of a drive with a sensor
	int trk00_r() const { return (m_track0_sensor && (m_cyl == 0)) ? 0 : 1; }
	int get_cyl() const { return m_cyl; }
	int get_subcyl() const { return m_subcyl; }
	int get_drive_number() const { return m_drive_number; }
	bool ready_r() const { return m_ready; }
	void set_ready(bool state);
	void check_led();
	int twosid_r() const;
	int get_sides() const { return m_sides; }
	int get_tracks() const { return m_tracks; }
	float get_rpm() const { return m_rpm; }
	int get_ratio() const { return m_floppy_ratio_1; }
	attotime get_rev_time() const { return m_rev_time; }
	u32 get_revolution_count() const { return m_revolution_count; }
	bool is_motor_permanent() const { return m_motor_permanent; }
	bool is_dskchg_cleared_by_load() const { return m_dskchg_cleared_by_load; }
	bool has_track0_sensor() const { return m_track0_sensor; }
	bool is_image_dirty() const { return m_image_dirty; }
	bool is_sound_enabled() const { return m_sound_enabled; }
	attotime time_next_index() const;
	double get_pos() const;

	// the flux under the head, in emulated time
	attotime get_next_transition(const attotime &from_when);
	void write_flux(const attotime &start, const attotime &end, int transition_count, const attotime *transitions);
	void set_write_splice(const attotime &when);

	// Robert Jenkins' 32-bit integer hash, the weak cells' randomness
	static u32 hash32(u32 a);

protected:
	floppy_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_add_mconfig(machine_config &config) override;
	void device_config_complete() override;
	void device_start() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

	// sets tracks, sides, form factor, the flags and the speed
	virtual void setup_characteristics() = 0;

	int m_tracks = 0;
	int m_sides = 0;
	u32 m_form_factor = 0;
	bool m_motor_permanent = false;
	bool m_dskchg_cleared_by_load = false;
	bool m_track0_sensor = true;
	int m_cyl = 0;

private:
	floppy_image_format_t *best_format(io_generic &io) const;
	void init_floppy_load(bool write_supported);
	void index_resync();
	void cache_clear();
	void dskchg_clear();
	void set_wpt(int state);
	void led_update();
	u32 position_of(const attotime &delta) const;
	u32 find_position(attotime &base, const attotime &when) const;
	attotime position_to_time(const attotime &base, int position) const;
	static int find_index(u32 position, const std::vector<u32> &buf);
	static bool test_track_last_entry_warps(const std::vector<u32> &buf);
	void cache_fill_index(const std::vector<u32> &buf, int &index, attotime &base);
	void cache_fill(const attotime &when);
	void cache_weakness_setup();
	std::vector<u32> &current_track();

	floppy_image_format_t *m_load_format = nullptr;
	floppy_image_format_t *m_write_format = nullptr;
	std::unique_ptr<floppy_image> m_image;
	char m_extensions_text[256];
	// the format list's handlers, linked in this order through their next pointers
	std::vector<std::unique_ptr<floppy_image_format_t>> m_formats;
	emu_timer *m_index_edge_timer = nullptr;

	int m_drive_number = 0;
	int m_dir = 0;
	int m_stp = 0;
	int m_wtg = 0;
	int m_mon = 0;
	int m_ss = 0;
	int m_ds = -1;
	int m_idx = 0;
	int m_wpt = 0;
	int m_rdy = 0;
	int m_dskchg = 0;
	bool m_ready = false;

	float m_rpm = 0.0f;
	int m_floppy_ratio_1 = 0;
	attotime m_revolution_start_time;
	attotime m_rev_time;
	u32 m_revolution_count = 0;
	int m_subcyl = 0;

	attotime m_cache_start_time;
	attotime m_cache_end_time;
	attotime m_weak_start_time;
	int m_cache_index = 0;
	u32 m_cache_entry = 0;
	bool m_cache_weak = false;
	// the cell after the cached one and the start of its revolution, for
	// reading on without a search; not saved
	bool m_cache_next_valid = false;
	int m_cache_next_index = 0;
	attotime m_cache_next_base;

	bool m_image_dirty = false;
	int m_ready_counter = 0;

	load_cb m_load_cb;
	unload_cb m_unload_cb;
	index_pulse_cb m_index_pulse_cb;
	ready_cb m_ready_cb;
	wpt_cb m_wpt_cb;
	led_cb m_led_cb;

	bool m_sound_enabled = false;
	floppy_sound_device *m_drive_sound = nullptr;
};


// The noises of a drive from the shared "floppy" sample set: the spindle
// starting, running and stopping, single head steps and seeks whose sample
// plays faster when the steps come faster. It mixes the samples itself into
// one stream at its clock rate.
class floppy_sound_device : public samples_device
{
public:
	floppy_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void motor(bool on, bool with_disk);
	void step(int zone);
	bool samples_loaded() const { return m_loaded; }

	// for the tests: what plays
	int spin_sample() const { return m_spin_playback_sample; }
	int step_sample() const { return m_step_playback_sample; }
	int seek_sample() const { return m_seek_playback_sample; }
	double seek_pitch() const { return m_seek_pitch; }
	int seek_timeout() const { return m_seek_sound_timeout; }
	int step_position() const { return m_step_samplepos; }
	sound_stream *stream() const { return m_stream; }

protected:
	void device_start() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	sound_stream *m_stream = nullptr;
	int m_step_base = 0;
	int m_spin_samples = 0;
	int m_step_samples = 0;
	int m_spin_samplepos = 0;
	int m_step_samplepos = 0;
	int m_seek_sound_timeout = 0;
	int m_zones = 0;
	int m_spin_playback_sample = -1;
	int m_step_playback_sample = -1;
	int m_seek_playback_sample = -1;
	bool m_motor_on = false;
	bool m_with_disk = false;
	bool m_loaded = false;
	double m_seek_pitch = 1.0;
	double m_seek_samplepos = 0.0;
};


// The slot a drive plugs into: it hands the plugged-in drive the format list
// and the sound switch when the configuration completes.
class floppy_connector : public device_t, public device_slot_interface
{
public:
	floppy_connector(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	~floppy_connector() override;

	void set_formats(const floppy_format_type *formats) { m_format_creators = formats; }
	void set_sound_enabled(bool enabled) { m_sound_enabled = enabled; }
	// the plugged-in drive; null for an empty slot or another kind of card
	floppy_image_device *get_device();

protected:
	void device_config_complete() override;
	void device_start() override;

private:
	const floppy_format_type *m_format_creators = nullptr;
	bool m_sound_enabled = false;
};

DECLARE_DEVICE_TYPE(FLOPPY_CONNECTOR, floppy_connector)
DECLARE_DEVICE_TYPE(FLOPPYSOUND, floppy_sound_device)


// one drive type: only its characteristics differ
#define DECLARE_FLOPPY_IMAGE_DEVICE(Type, Name) \
	class Name : public floppy_image_device \
	{ \
	public: \
		Name(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0); \
		void handled_variants(u32 *variants, int &var_count) const override; \
		const char *image_interface() const noexcept override; \
	protected: \
		void setup_characteristics() override; \
	}; \
	DECLARE_DEVICE_TYPE(Type, Name)

DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_3_SSDD, floppy_3_ssdd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_3_DSDD, floppy_3_dsdd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_SSDD, floppy_35_ssdd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_DD, floppy_35_dd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_HD, floppy_35_hd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_ED, floppy_35_ed)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSSD_35T, floppy_525_sssd_35t)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SD_35T, floppy_525_sd_35t)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSSD, floppy_525_sssd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SD, floppy_525_sd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSDD, floppy_525_ssdd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_DD, floppy_525_dd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSQD, floppy_525_ssqd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_QD, floppy_525_qd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_HD, floppy_525_hd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_SSSD, floppy_8_sssd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_DSSD, floppy_8_dssd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_SSDD, floppy_8_ssdd)
DECLARE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_DSDD, floppy_8_dsdd)
DECLARE_FLOPPY_IMAGE_DEVICE(EPSON_SMD_165, epson_smd_165)
DECLARE_FLOPPY_IMAGE_DEVICE(EPSON_SD_320, epson_sd_320)
DECLARE_FLOPPY_IMAGE_DEVICE(EPSON_SD_321, epson_sd_321)
DECLARE_FLOPPY_IMAGE_DEVICE(SONY_OA_D31V, sony_oa_d31v)
DECLARE_FLOPPY_IMAGE_DEVICE(SONY_OA_D32W, sony_oa_d32w)
DECLARE_FLOPPY_IMAGE_DEVICE(SONY_OA_D32V, sony_oa_d32v)
DECLARE_FLOPPY_IMAGE_DEVICE(TEAC_FD_30A, teac_fd_30a)
DECLARE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55E, teac_fd_55e)
DECLARE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55F, teac_fd_55f)
DECLARE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55G, teac_fd_55g)
DECLARE_FLOPPY_IMAGE_DEVICE(ALPS_3255190X, alps_3255190x)
DECLARE_FLOPPY_IMAGE_DEVICE(IBM_6360, ibm_6360)

#endif // VEXO_DEVICES_IMAGEDEV_FLOPPY_H
