/*
 * Plays disk images as timed flux transitions and takes writes back as track cells. A load picks
 * the handler with the best score, which fills a floppy_image; starting the motor then starts the
 * revolution clock that ties machine time to positions on the track. Reads go through a cache of
 * one cell, so code that steps the head or edits the track has to clear it. Writes edit the cells
 * and mark the image dirty until the motor stops or the disk leaves. The connector passes formats
 * and the sound setting to its drive, and the sound device follows the drive's motor and step
 * calls.
 */
#include "floppy.h"

#include "device/mconfig.h"
#include "emucore.h"
#include "machine/machine.h"
#include "machine/schedule.h"
#include "media/softlist_dev.h"
#include "sound/sound.h"
#include "sound/speaker.h"

#include "cqm_dsk.h"
#include "d88_dsk.h"
#include "dfi_dsk.h"
#include "dsk_dsk.h"
#include "hxchfe.h"
#include "hxcmfm_dsk.h"
#include "imd_dsk.h"
#include "ipf_dsk.h"
#include "mfi_dsk.h"
#include "td0_dsk.h"

#include "openflags.h"
#include "zippath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

DEFINE_DEVICE_TYPE(FLOPPY_CONNECTOR, floppy_connector, "floppy_connector", "Floppy drive connector abstraction")
DEFINE_DEVICE_TYPE(FLOPPYSOUND, floppy_sound_device, "flopsnd", "Floppy sound")

namespace {

// A track cell is one u32: type bits and the position where the cell starts. The cell runs to the
// start of the next one, and the last runs to REVOLUTION, so lengths are nowhere stored.
constexpr u32 REVOLUTION = floppy_image::REVOLUTION_UNITS;
constexpr u32 POSITION_MASK = floppy_image::TIME_MASK;
constexpr u32 TYPE_MASK = floppy_image::MG_MASK;

// drives given no format list read and write MFI images
const floppy_format_type mfi_only_formats[] = { FLOPPY_MFI_FORMAT, nullptr };

} // anonymous namespace

// The null ends the list, as set_formats counts on it. The order matters when two handlers score
// the same, since best_format keeps the earlier one.
const floppy_format_type floppy_image_device::default_floppy_formats[] = {
	FLOPPY_D88_FORMAT, FLOPPY_DFI_FORMAT, FLOPPY_HFE_FORMAT, FLOPPY_IMD_FORMAT, FLOPPY_IPF_FORMAT, FLOPPY_MFI_FORMAT,
	FLOPPY_MFM_FORMAT, FLOPPY_TD0_FORMAT, FLOPPY_CQM_FORMAT, FLOPPY_DSK_FORMAT, nullptr };


//**************************************************************************
//  the drive
//**************************************************************************

floppy_image_device::floppy_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_image_interface(mconfig, *this)
{
	m_extensions_text[0] = '\0';
	seterror(IMAGE_ERROR_INVALID_IMAGE, nullptr);
}

floppy_image_device::~floppy_image_device() = default;

// Creates one handler per entry. m_formats owns them, while the chain built with append is what
// best_format and call_create walk through next.
void floppy_image_device::set_formats(const floppy_format_type *formats)
{
	m_extensions_text[0] = '\0';
	// A later call replaces the handlers of an earlier one, so a connector's list takes the place
	// of the MFI default whichever of the two is configured first. Handler pointers obtained
	// before the call dangle after it.
	m_formats.clear();
	for (int i = 0; formats[i]; ++i)
	{
		std::unique_ptr<floppy_image_format_t> created(formats[i]());
		// The reference stays good after the move below, because moving the unique_ptr does not
		// move the handler it owns.
		floppy_image_format_t &format = *created;
		m_formats.push_back(std::move(created));
		if (m_formats.size() > 1)
			m_formats.front()->append(&format);
		add_format(format.name(), format.description(), format.extensions(), "");
		image_specify_extension(m_extensions_text, sizeof(m_extensions_text), format.extensions());
	}
}

const software_list_loader &floppy_image_device::get_software_list_loader() const
{
	return image_software_list_loader::instance();
}

void floppy_image_device::device_add_mconfig(machine_config &config)
{
	auto &speaker = config.device_add<speaker_device>("flopsndout", SPEAKER, 0);
	speaker.set_position(0.0, 0.0, 1.0);
	// device_start looks this device up by the tag "floppysound", so the two strings must agree.
	// The 44100 is its clock, which floppy_sound_device uses as the stream's sample rate.
	auto &sound = config.device_add<floppy_sound_device>("floppysound", FLOPPYSOUND, 44100);
	sound.add_route(ALL_OUTPUTS, speaker, 0.5);
}

void floppy_image_device::device_config_complete()
{
	if (m_formats.empty())
		set_formats(mfi_only_formats);
}

// The signals start in their idle state, and several are active low: m_mon 1 means that the motor
// is off, m_stp 1 that no step is under way, and m_ready true that the drive is not ready. A
// selection of -1 matches no drive number.
void floppy_image_device::device_start()
{
	// the owner's tag as a number: a connector "1" holds drive 1
	m_drive_number = (owner() && owner()->basetag()) ? int(std::strtol(owner()->basetag(), nullptr, 10)) : 0;
	m_idx = 0;
	m_mon = 1;
	m_cyl = 0;
	m_subcyl = 0;
	m_ss = 0;
	m_ds = -1;
	m_stp = 1;
	m_wpt = 0;
	m_dskchg = exists() ? 1 : 0;
	m_image_dirty = false;
	m_ready = true;
	m_ready_counter = 0;
	// set_rpm returns early when the speed does not change, so this zero makes the call in
	// setup_characteristics compute the turn time and the ratio.
	m_rpm = 0.0f;
	m_motor_permanent = false;
	m_dskchg_cleared_by_load = false;
	m_track0_sensor = true;
	m_index_edge_timer = timer_alloc(0);
	// Runs after the defaults above, because it overwrites some of them: the starting cylinder,
	// the permanent motor, the disk change behaviour and the track 0 sensor.
	setup_characteristics();
	if (m_sound_enabled)
		m_drive_sound = dynamic_cast<floppy_sound_device *>(subdevice("floppysound"));

	save_item(m_dir, "dir");
	save_item(m_stp, "stp");
	save_item(m_wtg, "wtg");
	save_item(m_mon, "mon");
	save_item(m_ss, "ss");
	save_item(m_ds, "ds");
	save_item(m_idx, "idx");
	save_item(m_wpt, "wpt");
	save_item(m_rdy, "rdy");
	save_item(m_dskchg, "dskchg");
	save_item(m_ready, "ready");
	save_item(m_rpm, "rpm");
	save_item(m_floppy_ratio_1, "floppy_ratio_1");
	save_item(m_revolution_start_time, "revolution_start_time");
	save_item(m_rev_time, "rev_time");
	save_item(m_revolution_count, "revolution_count");
	save_item(m_cyl, "cyl");
	save_item(m_subcyl, "subcyl");
	save_item(m_cache_start_time, "cache_start_time");
	save_item(m_cache_end_time, "cache_end_time");
	save_item(m_cache_index, "cache_index");
	save_item(m_cache_entry, "cache_entry");
	save_item(m_cache_weak, "cache_weak");
	save_item(m_image_dirty, "image_dirty");
	save_item(m_ready_counter, "ready_counter");
}

void floppy_image_device::device_reset()
{
	// a drive whose samples are missing stays silent
	if (m_sound_enabled)
		m_sound_enabled = m_drive_sound && m_drive_sound->samples_loaded();
	m_revolution_count = 0;
	// Set directly and not through mon_w, so the motor callbacks and sound do not run here. It
	// also lets the mon_w(0) below see a change, without which a permanent motor would not start
	// again.
	m_mon = 1;
	m_revolution_start_time = attotime::never;
	if (!m_ready)
	{
		m_ready = true;
		if (m_led_cb)
			m_led_cb(this, 0);
		if (m_ready_cb)
			m_ready_cb(this, m_ready);
	}
	if (m_motor_permanent && exists())
		mon_w(0);
	cache_clear();
}

void floppy_image_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)param;
	(void)ptr;
	// The index timer ends here at each edge of the index pulse, and index_resync sets it again
	// for the next edge.
	index_resync();
}

// the first of the best scores wins; nothing scoring above 0 gives null
floppy_image_format_t *floppy_image_device::best_format(io_generic &io) const
{
	int best = 0;
	floppy_image_format_t *choice = nullptr;
	for (floppy_image_format_t *format = get_formats(); format; format = format->next)
	{
		// a handler whose tracks cannot be built for this file is skipped
		int score = 0;
		try
		{
			score = format->identify(&io, m_form_factor);
		}
		catch (const floppy_format_error &)
		{
			score = 0;
		}
		catch (const emu_fatalerror &)
		{
			score = 0;
		}
		if (score > best)
		{
			best = score;
			choice = format;
		}
	}
	return choice;
}

// The result points into the drive's own handler list, so it outlives the file opened here. Null
// means either that the file did not open, with the error set, or that no handler scored above 0,
// with no error set here.
floppy_image_format_t *floppy_image_device::identify(std::string filename)
{
	util::core_file::ptr fd;
	std::string revised_path;
	if (util::zippath_fopen(filename, OPEN_FLAG_READ, fd, revised_path) != osd_file::error::NONE)
	{
		seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to open the image file");
		return nullptr;
	}
	io_generic io{ &corefile_ioprocs_noclose, fd.get(), 0xff };
	return best_format(io);
}

image_init_result floppy_image_device::call_load()
{
	io_generic io{ &image_ioprocs, static_cast<device_image_interface *>(this), 0xff };
	floppy_image_format_t *const format = best_format(io);
	if (!format)
	{
		seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to identify the image format");
		return image_init_result::FAIL;
	}

	// The handler fills an image of the drive's geometry, not of the file's. If it fails, the
	// image is dropped again below, so that a half-built disk is never played.
	m_image = std::make_unique<floppy_image>(m_tracks, m_sides, m_form_factor);
	bool loaded = false;
	std::string refusal = "Incompatible image format or corrupted data";
	try
	{
		loaded = format->load(&io, m_form_factor, m_image.get());
	}
	catch (const floppy_format_error &err)
	{
		// a track the builders cannot make, such as sectors that do not fit
		// it: its message says what the disk holds that the drive cannot
		refusal = err.what();
		while (!refusal.empty() && (refusal.back() == '\n'))
			refusal.pop_back();
		loaded = false;
	}
	catch (const emu_fatalerror &)
	{
		loaded = false;
	}
	if (!loaded)
	{
		// the handler that took the file for its own and then could not read it
		refusal += std::string(" (read as ") + format->description() + ")";
		seterror(IMAGE_ERROR_UNSUPPORTED, refusal.c_str());
		m_image.reset();
		return image_init_result::FAIL;
	}

	m_load_format = format;
	// A null write format is how a read-only disk is kept from being written back: commit_image
	// and mon_w both test it. Guest writes then change only the image in memory.
	m_write_format = is_readonly() ? nullptr : format;
	m_image_dirty = false;
	init_floppy_load(!is_readonly());
	// The callback comes last, when image, write protection and rotation are all set up, and its
	// result becomes the result of the load.
	return m_load_cb ? m_load_cb(this) : image_init_result::PASS;
}

void floppy_image_device::init_floppy_load(bool write_supported)
{
	cache_clear();
	// With the motor already running the new disk starts its first turn now. Otherwise the start
	// stays at never, which makes the rotation code treat the disk as standing still.
	m_revolution_start_time = (m_mon == 0) ? machine().time() : attotime::never;
	m_revolution_count = 0;
	index_resync();

	// The callback sees 1 first and then the real state, so inserting a writable disk gives a
	// change from 1 to 0 even if the line was 0 before.
	set_wpt(1);
	set_wpt((!write_supported || is_readonly()) ? 1 : 0);

	// The counter is set after index_resync, so an index pulse raised by the load itself does not
	// count: the drive becomes ready at the second pulse after it. A permanent motor takes the
	// mon_w path, which makes it ready at once.
	if (m_motor_permanent)
		mon_w(0);
	else if (m_mon == 0)
		m_ready_counter = 2;

	if (m_dskchg_cleared_by_load)
		m_dskchg = 1;
}

// The extension of the file name alone picks the format; the type and options passed in are
// ignored. The first handler that can save and knows the extension wins, and without one the
// creation fails.
image_init_result floppy_image_device::call_create(int format_type, util::option_resolution *format_options)
{
	(void)format_type;
	(void)format_options;
	m_image = std::make_unique<floppy_image>(m_tracks, m_sides, m_form_factor);
	m_write_format = nullptr;
	// an empty name matches no extension
	if (!basename().empty())
	{
		for (floppy_image_format_t *format = get_formats(); format; format = format->next)
		{
			if (format->supports_save() && format->extension_matches(basename().c_str()))
			{
				m_write_format = format;
				init_floppy_load(true);
				return image_init_result::PASS;
			}
		}
	}
	seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to identify the image format");
	return image_init_result::FAIL;
}

void floppy_image_device::call_unload()
{
	cache_clear();
	m_dskchg = 0;
	if (m_image)
	{
		// Must come before the image is released, and while the file is still open, since
		// commit_image does nothing without either.
		if (m_image_dirty)
			commit_image();
		m_image.reset();
	}
	set_wpt(1);
	set_wpt(0);
	if (m_unload_cb)
		m_unload_cb(this);
	if (m_motor_permanent)
		mon_w(1);
	set_ready(true);
}

// The image is saved into memory first and replaces the file only when the
// save worked: a failed write-back keeps the file and the change.
void floppy_image_device::commit_image()
{
	// Cleared first and set again if the save or the write fails, so that a later motor stop tries
	// again. When there is no handler able to save, it stays cleared and the change lives in
	// memory only.
	m_image_dirty = false;
	// with no file open there is nothing to write into
	if (!m_write_format || !m_write_format->supports_save() || !m_image || !is_loaded())
		return;

	io_memory_file saved;
	io_generic io{ &memory_ioprocs, &saved, 0xff };
	if (!m_write_format->save(&io, m_image.get()))
	{
		m_image_dirty = true;
		if (has_running_machine())
		{
			const char *const text = "Error, unable to save image: %s";
			machine().popmessage(text, m_write_format->name());
		}
		return;
	}

	util::core_file &file = image_core_file();
	bool written = file.seek(0, SEEK_SET) == 0;
	if (written && !saved.bytes.empty())
		written = file.write(saved.bytes.data(), u32(saved.bytes.size())) == u32(saved.bytes.size());
	// A save shorter than the old file would leave the old tail behind it. Writing 100 bytes over
	// a file of 150 needs the cut at 100.
	const osd_file::error err = file.truncate(saved.bytes.size());
	if ((err != osd_file::error::NONE) && has_running_machine())
	{
		const char *const text = "Error, unable to truncate image: %d";
		machine().popmessage(text, int(err));
	}
	if (!written)
		m_image_dirty = true;
}

// Changes the format for later write-backs and saves at once, so the file is rewritten in the new
// format even if the disk has not changed. A null format ends the write-backs.
void floppy_image_device::setup_write(floppy_image_format_t *output_format)
{
	m_write_format = output_format;
	m_image_dirty = false;
	if (m_write_format && m_write_format->supports_save())
		commit_image();
}


//  rotation

void floppy_image_device::set_rpm(float rpm)
{
	if (rpm == m_rpm)
		return;
	// The turn time is 60 / rpm seconds, and the ratio is the speed relative to 300 rpm in
	// thousandths: 300 rpm gives 0.2 s and 1000, 360 rpm gives about 0.1667 s and 1200. Scaling
	// elapsed time by the ratio gives a turn the same number of positions at either speed.
	m_rpm = rpm;
	const float quotient = 60.0f / rpm;
	const s32 seconds = s32(quotient);
	m_rev_time = attotime(seconds, attoseconds_t(double(quotient - float(seconds)) * 1e18));
	m_floppy_ratio_1 = int(((rpm * 1000.0f) / 300.0f) + 0.5f);
}

// Converts time since the start of the turn into track positions. At 300 rpm 1 us gives 1000
// positions; at 360 rpm, with the ratio 1200, it gives 1200.
u32 floppy_image_device::position_of(const attotime &delta) const
{
	return u32((delta * u32(m_floppy_ratio_1)).as_ticks(1'000'000));
}

// Brings the revolution clock up to the present, works out the index line and sets the timer for
// its next edge. It runs from the timer, on loads and on motor starts, and can be called at any
// time, as it reports only changes of the line.
void floppy_image_device::index_resync()
{
	if (m_revolution_start_time.is_never() || m_rev_time.is_zero() || m_rev_time.is_never())
	{
		if (m_idx)
		{
			m_idx = 0;
			if (m_index_pulse_cb)
				m_index_pulse_cb(this, m_idx);
		}
		return;
	}

	// Whole turns are moved from the elapsed time into the start time, so the start is that of the
	// current turn. The count of turns also seeds the weak bits, which is why they differ from one
	// turn to the next.
	attotime delta = machine().time() - m_revolution_start_time;
	while (delta >= m_rev_time)
	{
		delta -= m_rev_time;
		m_revolution_start_time += m_rev_time;
		++m_revolution_count;
	}
	const u32 position = position_of(delta);

	int new_idx;
	if (position < 20000)
	{
		new_idx = 1;
		// At 300 rpm the ratio is 1000, so the timer ends 2,000,000 ns, or 2 ms, after the start
		// of the turn. The delta already passed is taken off.
		m_index_edge_timer->adjust(attotime::from_nsec(2'000'000'000 / m_floppy_ratio_1) - delta);
	}
	else
	{
		new_idx = 0;
		m_index_edge_timer->adjust(m_rev_time - delta);
	}

	if (new_idx == m_idx)
		return;
	m_idx = new_idx;
	// Counts down only on rising edges and only while the drive is not ready. mon_w sets the
	// counter to 2 and its own index_resync normally takes the first count, so at 300 rpm the
	// drive is ready after one turn, 0.2 s.
	if (m_idx && m_ready)
	{
		if (--m_ready_counter == 0)
			set_ready(false);
	}
	if (m_index_pulse_cb)
		m_index_pulse_cb(this, m_idx);
}

attotime floppy_image_device::time_next_index() const
{
	if (m_revolution_start_time.is_never() || m_rev_time.is_never())
		return attotime::never;
	return m_revolution_start_time + m_rev_time;
}

// Seconds since the index timer was last set, which happens at both edges of the pulse; it is not
// a track position.
double floppy_image_device::get_pos() const
{
	const attotime elapsed = machine().time() - m_index_edge_timer->start();
	return double(elapsed.seconds()) + (double(elapsed.attoseconds()) * 1e-18);
}


//  motor, ready and LED

void floppy_image_device::mon_w(int state)
{
	if (state == m_mon)
		return;
	m_mon = state;

	// Only a motor with a disk in it turns. With an empty drive a motor start takes the other
	// branch, so there are no index pulses and the drive stays not ready.
	if (!m_mon && m_image)
	{
		m_revolution_start_time = machine().time();
		cache_clear();
		if (m_motor_permanent)
			set_ready(false);
		else
			m_ready_counter = 2;
		index_resync();
	}
	else
	{
		// Stopping the motor is the usual moment for writing changes to the file, so a run of
		// sector writes costs one save. commit_image sets the flag again on failure.
		if (m_image_dirty)
		{
			m_image_dirty = false;
			if (m_write_format && m_write_format->supports_save())
				commit_image();
		}
		cache_clear();
		m_revolution_start_time = attotime::never;
		// The index line is lowered through the timer: with the start time at never, index_resync
		// takes its first branch and reports the fall.
		m_index_edge_timer->adjust(attotime::zero);
		set_ready(true);
	}

	if (m_sound_enabled && m_drive_sound)
		m_drive_sound->motor(state == 0, exists());
}

void floppy_image_device::led_update()
{
	// The LED needs a ready drive, which is m_ready false, and this drive's number selected.
	if (m_led_cb)
		m_led_cb(this, (!m_ready && (m_ds == m_drive_number)) ? 1 : 0);
}

void floppy_image_device::set_ready(bool state)
{
	if (state == m_ready)
		return;
	m_ready = state;
	led_update();
	if (m_ready_cb)
		m_ready_cb(this, m_ready);
}

void floppy_image_device::check_led()
{
	led_update();
}

void floppy_image_device::set_wpt(int state)
{
	m_wpt = state;
	if (m_wpt_cb)
		m_wpt_cb(this, m_wpt);
}

// Reads the geometry that the image really holds, not that of the drive: 1 for a disk with one
// recorded side, 0 for two sides or no disk.
int floppy_image_device::twosid_r() const
{
	if (!m_image)
		return 0;
	int tracks = 0, heads = 0;
	m_image->get_actual_geometry(tracks, heads);
	return (heads == 1) ? 1 : 0;
}


//  stepping

void floppy_image_device::dskchg_clear()
{
	// m_dskchg 0 reports a changed or missing disk. A step with a disk inserted sets it back to 1,
	// except on drives where the load itself does so.
	if (exists() && !m_dskchg_cleared_by_load && (m_dskchg == 0))
		m_dskchg = 1;
}

void floppy_image_device::stp_w(int state)
{
	if (state == m_stp)
		return;
	// The head is about to leave the track, and the cached cell and index belong to the old one.
	cache_clear();
	m_stp = state;
	// The head moves on the falling edge only; the rising edge just records the line. Direction 0
	// goes towards higher cylinders, and a step against either end leaves the head in place
	// without a sound but still clears the disk change.
	if (!state)
	{
		const int old_cyl = m_cyl;
		if (m_dir == 0)
		{
			if (m_cyl < (m_tracks - 1))
				++m_cyl;
		}
		else if (m_cyl > 0)
		{
			--m_cyl;
		}
		if ((m_cyl != old_cyl) && m_sound_enabled && m_drive_sound && (m_tracks > 0))
			m_drive_sound->step((m_cyl * 5) / m_tracks);
		dskchg_clear();
	}
	m_subcyl = 0;
}

// Positions the head from four stepper phases held as a bit mask. Four positions make a cylinder,
// so the eight rest points of the phases repeat every two cylinders, and the nearest one to the
// head is taken.
void floppy_image_device::seek_phase_w(int phases)
{
	// Indexed by the phase mask. One phase, or two neighbouring ones, give a rest point from 0 to
	// 7; -1 marks combinations that leave the head where it is.
	static const int targets[16] = { -1, 0, 2, 1, 4, -1, 3, -1, 6, 7, -1, -1, 5, -1, -1, -1 };
	if ((phases < 0) || (phases > 15) || (targets[phases] < 0))
		return;
	const int target = targets[phases];
	const int cur = (4 * m_cyl) + m_subcyl;
	// A target exactly four positions away pulls equally both ways, so the head does not move.
	if (((cur ^ target) & 7) == 4)
		return;
	// The target is placed in the head's own group of eight, then moved by eight if that is the
	// long way round. From cylinder 5, subcylinder 3, position 23, phase mask 1 gives 16, which is
	// more than 4 below, so it becomes 24: cylinder 6, subcylinder 0.
	int next = (cur & ~7) | target;
	if (next < (cur - 4))
		next += 8;
	else if (next > (cur + 4))
		next -= 8;
	if (next < 0)
		next = 0;
	else
		next = std::min(next, (4 * m_tracks) - 4);
	m_cyl = next / 4;
	m_subcyl = next % 4;
	cache_clear();
	dskchg_clear();
}


//  flux access

void floppy_image_device::cache_clear()
{
	// With the end at zero and no next cell, the next read at any later time falls outside the
	// cache and goes to cache_fill.
	m_cache_start_time = attotime::zero;
	m_cache_end_time = attotime::zero;
	m_weak_start_time = attotime::zero;
	m_cache_index = 0;
	m_cache_entry = 0;
	m_cache_weak = false;
	m_cache_next_valid = false;
}

std::vector<u32> &floppy_image_device::current_track()
{
	return m_image->get_track_cells(m_cyl, m_ss, m_subcyl);
}

// A fixed mix without state: the same input gives the same bits, so a weak area read twice within
// one turn reads the same.
u32 floppy_image_device::hash32(u32 a)
{
	a = (a + 0x7ed55d16U) + (a << 12);
	a = (a ^ 0xc761c23cU) ^ (a >> 19);
	a = (a + 0x165667b1U) + (a << 5);
	a = (a + 0xd3a2646cU) ^ (a << 9);
	a = (a + 0xfd7046c5U) + (a << 3);
	a = (a ^ 0xb55a4f09U) ^ (a >> 16);
	return a;
}

// Returns the track position at a time and leaves in base the start of the turn that holds it.
// Times before the current turn's start are folded too, with base moved back. Without rotation the
// result is 0 and base is the unchanged start time.
u32 floppy_image_device::find_position(attotime &base, const attotime &when) const
{
	base = m_revolution_start_time;
	if (when.is_never() || base.is_never() || m_rev_time.is_zero() || m_rev_time.is_never())
		return 0;
	attotime delta = when - base;
	while (delta >= m_rev_time)
	{
		delta -= m_rev_time;
		base += m_rev_time;
	}
	while (delta < attotime::zero)
	{
		delta += m_rev_time;
		base -= m_rev_time;
	}
	u32 position = position_of(delta);
	// The float 60 / 300 lies slightly above 0.2, so a time just before the end of the turn can
	// come out at 200,000,000 or a little more. That is already the start of the next turn, so
	// both position and base move on.
	if (position > (REVOLUTION - 1))
	{
		position -= REVOLUTION;
		base += m_rev_time;
	}
	return position;
}

attotime floppy_image_device::position_to_time(const attotime &base, int position) const
{
	if (base.is_never())
		return attotime::never;
	// Computes in half nanoseconds and adds one before halving, which rounds. With the ratio 1200,
	// position 1000 gives 1666, then 1667 / 2 = 833 ns.
	const s64 ns = ((s64(position) * 2000 / m_floppy_ratio_1) + 1) / 2;
	return base + attotime::from_nsec(ns);
}

// A binary search by steps that halve. With cells at 0, 100, 200 and 300 and position 250 it
// visits index 1, 5, 3 and 2, and returns 2. The track must not be empty, or the search would not
// end; both callers deal with that case first.
int floppy_image_device::find_index(u32 position, const std::vector<u32> &buf)
{
	int spos = (int(buf.size()) >> 1) - 1;
	int step;
	for (step = 1; step < int(buf.size() + 1); step <<= 1) { }
	step >>= 1;
	// the last cell whose position is at most the given one; 0 before all
	for (;;)
	{
		if ((spos >= int(buf.size())) || ((spos > 0) && ((buf[std::size_t(spos)] & POSITION_MASK) > position)))
		{
			spos -= step;
			step >>= 1;
		}
		else if ((spos < 0) || ((spos < (int(buf.size()) - 1)) && ((buf[std::size_t(spos) + 1] & POSITION_MASK) <= position)))
		{
			spos += step;
			step >>= 1;
		}
		else
		{
			return spos;
		}
		// The step never stays at 0, so the search can still walk the last cells one by one.
		if (step == 0)
			step = 1;
	}
}

// True when the last and first cells have the same type, so that no transition lies at the index
// and the two form one stretch across it.
bool floppy_image_device::test_track_last_entry_warps(const std::vector<u32> &buf)
{
	return ((buf.front() ^ buf.back()) & TYPE_MASK) == 0;
}

// Caches the cell at index, then moves index and base on to the cell that follows. The end of the
// cached cell is the start of that next cell, which is the time of the transition between them.
void floppy_image_device::cache_fill_index(const std::vector<u32> &buf, int &index, attotime &base)
{
	const int cells = int(buf.size());
	// The stretch began in the previous turn. With A at 0, B at 5000 and A at 9000, the first A is
	// cached as starting at 9000 of the turn before and ending at 5000 of this one.
	if ((index == 0) && test_track_last_entry_warps(buf))
	{
		m_cache_index = cells - 1;
		m_cache_start_time = position_to_time(base - m_rev_time, int(buf[std::size_t(cells - 1)] & POSITION_MASK));
	}
	else
	{
		m_cache_index = index;
		m_cache_start_time = position_to_time(base, int(buf[std::size_t(index)] & POSITION_MASK));
	}
	m_cache_entry = buf[std::size_t(m_cache_index)];

	++index;
	if (index >= cells)
	{
		// When the last cell runs on into the first, cell 0 brings no transition of its own, so
		// the next one is cell 1 of the new turn.
		index = test_track_last_entry_warps(buf) ? 1 : 0;
		base += m_rev_time;
	}
	m_cache_end_time = position_to_time(base, int(buf[std::size_t(index)] & POSITION_MASK));
}

void floppy_image_device::cache_fill(const attotime &when)
{
	const std::vector<u32> &buf = current_track();
	// With one cell or none there is no transition in the whole turn, so the entry lasts for ever
	// and the weakness setup makes it noise. An empty track counts as MG_N.
	if (buf.size() <= 1)
	{
		m_cache_index = 0;
		m_cache_start_time = attotime::zero;
		m_cache_end_time = attotime::never;
		m_cache_entry = buf.empty() ? floppy_image::MG_N : buf[0];
		cache_weakness_setup();
		return;
	}

	attotime base;
	const u32 position = find_position(base, when);
	int index = find_index(position, buf);
	// Rounding can end the found cell too early. At the ratio 1200 a read at 3.2 ns is position 3,
	// but a cell ending at position 4 ends at 3 ns; the loop then takes the next cell.
	do
	{
		cache_fill_index(buf, index, base);
	} while (m_cache_end_time <= when);
	m_cache_next_valid = true;
	m_cache_next_index = index;
	m_cache_next_base = base;
	cache_weakness_setup();
}

// Decides from when a cell reads as noise: at once for the types MG_N and MG_D, and after 16 us
// for other cells, since a long stretch without transitions gives no steady signal. A cell of 20
// us can thus show a false transition at 18 us before its real end.
void floppy_image_device::cache_weakness_setup()
{
	const u32 type = m_cache_entry & TYPE_MASK;
	if ((type == floppy_image::MG_N) || (type == floppy_image::MG_D))
	{
		m_cache_weak = true;
		m_weak_start_time = m_cache_start_time;
	}
	else if (m_cache_end_time.is_never() || ((m_cache_end_time - m_cache_start_time) >= attotime::from_usec(16)))
	{
		m_cache_weak = true;
		m_weak_start_time = m_cache_start_time + attotime::from_usec(16);
	}
	else
	{
		m_cache_weak = false;
		m_weak_start_time = attotime::never;
	}
}

// Returns the first transition after the given time, or never without a disk or with the motor
// off. A solid cell answers with its end; a weak one may answer earlier with a generated
// transition.
attotime floppy_image_device::get_next_transition(const attotime &from_when)
{
	if (!m_image || m_mon)
		return attotime::never;

	if (from_when < m_cache_start_time)
	{
		cache_fill(from_when);
	}
	else if (!m_cache_end_time.is_never() && (from_when >= m_cache_end_time))
	{
		// reading on: the following cells in turn, a few at most, before a
		// search; the last instants of a revolution, which the search folds
		// into the next one, are left to it
		bool found = false;
		if (m_cache_next_valid && (from_when < position_to_time(m_cache_next_base, int(REVOLUTION - 1))))
		{
			const std::vector<u32> &buf = current_track();
			for (int step = 0; (step < 4) && !found; ++step)
			{
				cache_fill_index(buf, m_cache_next_index, m_cache_next_base);
				found = m_cache_end_time > from_when;
			}
		}
		// cache_fill_index does not touch the weakness fields, so they have to be set for the new
		// cell here. cache_fill does that itself.
		if (found)
			cache_weakness_setup();
		else
			cache_fill(from_when);
	}

	if (!m_cache_weak)
		return m_cache_end_time;

	// weak: a transition at the middle of each 4 us slot, or not
	u32 slot = (from_when < m_weak_start_time) ? 0 : u32((from_when - m_weak_start_time).as_ticks(250'000));
	// For a weak stretch starting at 0 and a read from 9 us, the slot is 2 and the candidate is at
	// 10 us. From 11 us the slot is the same, but its candidate has passed, so the loop goes on to
	// 14 us.
	attotime t = m_weak_start_time + (attotime::from_usec(4) * slot) + attotime::from_usec(2);
	// The seed joins the turn count with the cell's index: other turns and other cells give other
	// noise, while repeated reads within one turn agree.
	const u32 seed = hash32(hash32(hash32(m_revolution_count) ^ 0x4242) + u32(m_cache_index));
	for (;;)
	{
		if (t >= m_cache_end_time)
			return m_cache_end_time;
		if ((t > from_when) && (hash32(seed + slot) & 1))
			return t;
		t += attotime::from_usec(4);
		++slot;
	}
}

namespace {

// The cells of a track with a gap at the place of the last edit: the edits
// of one write all fall behind one another, so each insertion or removal
// only moves the gap over the cells passed since the previous one, and the
// rewritten span is spliced into the track once, when the write ends.
class cell_gap
{
public:
	// The gap starts empty at the end, so the first edit both makes room and moves it into place.
	// Until the object is destroyed the vector holds dead entries, and the track may only be read
	// through this class.
	explicit cell_gap(std::vector<u32> &cells) : m_cells(cells), m_gap_start(int(cells.size())), m_gap_end(int(cells.size())) { }
	cell_gap(const cell_gap &) = delete;
	cell_gap &operator=(const cell_gap &) = delete;
	// closes the gap: the track holds its live cells only
	~cell_gap()
	{
		move_gap(size());
		m_cells.resize(std::size_t(m_gap_start));
	}

	int size() const { return int(m_cells.size()) - (m_gap_end - m_gap_start); }
	// Cells behind the gap are shifted by its length. The reference is good only until the next
	// insert or erase.
	u32 &operator[](int index) { return m_cells[std::size_t((index < m_gap_start) ? index : (index + (m_gap_end - m_gap_start)))]; }

	void insert(int index, u32 value)
	{
		if (m_gap_start == m_gap_end)
		{
			// room for a quarter of the track again
			const int grow = std::max(256, size() / 4);
			m_cells.insert(m_cells.begin() + m_gap_start, std::size_t(grow), 0);
			m_gap_end += grow;
		}
		move_gap(index);
		m_cells[std::size_t(m_gap_start++)] = value;
	}

	void erase(int index, int count)
	{
		// Nothing is copied for the removed cells: the gap starts at index and simply grows over
		// them.
		move_gap(index);
		m_gap_end += count;
	}

private:
	// Moves only the cells between the old and the new place, across the gap. With a gap over
	// slots 3 and 4, a move to 1 copies cells 1 and 2 into slots 3 and 4, and the gap covers 1 and
	// 2. Source and target can overlap, hence memmove.
	void move_gap(int index)
	{
		if (index < m_gap_start)
		{
			const int count = m_gap_start - index;
			std::memmove(&m_cells[std::size_t(m_gap_end - count)], &m_cells[std::size_t(index)], sizeof(u32) * std::size_t(count));
			m_gap_start -= count;
			m_gap_end -= count;
		}
		else if (index > m_gap_start)
		{
			const int count = index - m_gap_start;
			std::memmove(&m_cells[std::size_t(m_gap_start)], &m_cells[std::size_t(m_gap_end)], sizeof(u32) * std::size_t(count));
			m_gap_start += count;
			m_gap_end += count;
		}
	}

	std::vector<u32> &m_cells;
	int m_gap_start;
	int m_gap_end;
};

// Sets positions spos up to epos of the track to type mg, keeping no two
// neighbouring cells of one type; damaged cells are never overwritten.
void write_zone(cell_gap &buf, int &index, u32 spos, u32 epos, u32 mg)
{
	if (spos >= epos)
		return;
	// Each pass handles the part of the zone that lies in one existing cell and then goes on from
	// that cell's end. The index only moves forward over the track, so it must not start beyond
	// the cell holding spos.
	for (;;)
	{
		const int cells = buf.size();
		while ((index != (cells - 1)) && ((buf[index + 1] & POSITION_MASK) <= spos))
			++index;

		const u32 ref_start = buf[index] & POSITION_MASK;
		const u32 ref_end = (index == (cells - 1)) ? REVOLUTION : (buf[index + 1] & POSITION_MASK);
		const u32 ref_mg = buf[index] & TYPE_MASK;

		if ((ref_mg == mg) || (ref_mg == floppy_image::MG_D))
		{
			// unchanged
		}
		else if (spos == ref_start)
		{
			if (epos >= ref_end)
			{
				const bool prev_mg = (index > 0) && ((buf[index - 1] & TYPE_MASK) == mg);
				const bool next_mg = (index != (cells - 1)) && ((buf[index + 1] & TYPE_MASK) == mg);
				if (prev_mg && next_mg)
				{
					// The zone fills the gap between two cells of its type, so all three become
					// one. With A at 0, B at 100 and A at 200, writing A from 100 to 200 leaves
					// just A at 0.
					buf.erase(index, 2);
					--index;
				}
				else if (prev_mg)
				{
					// The previous cell now reaches over the removed one, and index already names
					// the cell after it.
					buf.erase(index, 1);
				}
				else if (next_mg)
				{
					// The following cell takes over the removed one's place by starting earlier,
					// so no second cell of this type is needed.
					buf.erase(index, 1);
					buf[index] = mg | spos;
				}
				else
				{
					buf[index] = mg | spos;
					++index;
				}
			}
			else
			{
				// The zone ends inside the cell. If the previous cell has the type already, moving
				// this cell's start to epos is enough to extend it.
				if ((index > 0) && ((buf[index - 1] & TYPE_MASK) == mg))
				{
					buf[index] = ref_mg | epos;
					return;
				}
				buf[index] = ref_mg | epos;
				buf.insert(index, mg | spos);
				return;
			}
		}
		else
		{
			if (epos >= ref_end)
			{
				// The zone starts inside the cell and covers the rest of it. A following cell of
				// the same type is pulled forward to spos; otherwise a new one goes in between.
				if ((index != (cells - 1)) && ((buf[index + 1] & TYPE_MASK) == mg))
					buf[index + 1] = mg | spos;
				else
					buf.insert(index + 1, mg | spos);
				++index;
			}
			else
			{
				// The zone lies within one cell, which splits in three. The tail goes in first,
				// and the second insert at the same index puts the new cell before it: B at 1000
				// written with A from 1200 to 1500 gives B at 1000, A at 1200, B at 1500.
				buf.insert(index + 1, ref_mg | epos);
				buf.insert(index + 1, mg | spos);
				return;
			}
		}

		if (ref_end >= epos)
			return;
		spos = ref_end;
	}
}

} // anonymous namespace

// Writes the span as cells whose type flips between MG_A and MG_B at each transition. With a first
// level of A from 100, transitions at 300 and 500 and the end at 600, it writes A up to 300, B up
// to 500 and A up to 600.
void floppy_image_device::write_flux(const attotime &start, const attotime &end, int transition_count, const attotime *transitions)
{
	if (!m_image || m_mon)
		return;
	m_image_dirty = true;
	cache_clear();

	attotime base;
	u32 p = find_position(base, start);
	const u32 e = find_position(base, end);

	std::vector<u32> &track = current_track();
	int index;
	if (track.empty())
	{
		track.push_back(floppy_image::MG_N);
		index = 0;
	}
	else
	{
		index = find_index(p, track);
		// The cell before the start gives the first level, so the write continues the flux it
		// joins and adds no transition at its own start.
		if ((index > 0) && ((track[std::size_t(index)] & POSITION_MASK) == p))
			--index;
	}

	u32 level = track[std::size_t(index)] & TYPE_MASK;
	if ((level == floppy_image::MG_N) || (level == floppy_image::MG_D))
		level = floppy_image::MG_A;

	// Holds the track from here to the end of the method, where its destructor closes the gap. The
	// vector must not be used directly in between.
	cell_gap buf(track);
	int taken = 0;
	while (p != e)
	{
		const u32 q = (taken < transition_count) ? find_position(base, transitions[taken++]) : e;
		if (q > p)
		{
			write_zone(buf, index, p, q, level);
		}
		else
		{
			// The next position lies before this one, so the write has passed the index: the rest
			// of the turn is written first, then the track from its start with the index reset.
			write_zone(buf, index, p, REVOLUTION, level);
			index = 0;
			write_zone(buf, index, 0, q, level);
		}
		level = (level == floppy_image::MG_A) ? floppy_image::MG_B : floppy_image::MG_A;
		p = q;
	}
}

void floppy_image_device::set_write_splice(const attotime &when)
{
	if (!m_image)
		return;
	m_image_dirty = true;
	attotime base;
	// Only the place is recorded, as a track position for the current cylinder, side and
	// subcylinder; no cell changes.
	m_image->set_write_splice(m_cyl, m_ss, find_position(base, when), m_subcyl);
}


//**************************************************************************
//  drive sounds
//**************************************************************************

namespace {

// The code relies on this order. Counting from the entry after the starred one, 0 and 1 are the
// starts, 2 and 3 the running loops, 4 the end, 5 the step, and 6 to 9 the seeks.
const char *const floppy525_sample_names[] = {
	"*floppy",
	"525_spin_start_empty", "525_spin_start_loaded", "525_spin_empty", "525_spin_loaded", "525_spin_end",
	"525_step_1_1", "525_seek_2ms", "525_seek_6ms", "525_seek_12ms", "525_seek_20ms",
	nullptr
};

const char *const floppy35_sample_names[] = {
	"*floppy",
	"35_spin_start_empty", "35_spin_start_loaded", "35_spin_empty", "35_spin_loaded", "35_spin_end",
	"35_step_1_1", "35_seek_2ms", "35_seek_6ms", "35_seek_12ms", "35_seek_20ms",
	nullptr
};

} // anonymous namespace

floppy_sound_device::floppy_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: samples_device(mconfig, FLOPPYSOUND, tag, owner, clock)
{
}

void floppy_sound_device::device_start()
{
	// The tag includes those of the owners, so a "525" anywhere in the path, as in the drive's own
	// tag, selects the 5.25 inch sounds.
	set_sample_names(std::strstr(tag(), "525") ? floppy525_sample_names : floppy35_sample_names);
	m_motor_on = false;
	m_seek_samplepos = 0.0;
	m_step_samplepos = 0;
	m_zones = 1;
	m_spin_playback_sample = -1;
	m_step_playback_sample = -1;
	m_step_base = 5;
	m_spin_samples = 5;
	m_step_samples = 1;
	m_spin_samplepos = 0;
	m_loaded = load_samples();
	if (m_loaded)
		m_stream = stream_alloc(0, 1, int(clock()));

	save_item(m_step_base, "m_step_base");
	save_item(m_spin_samples, "m_spin_samples");
	save_item(m_step_samples, "m_step_samples");
	save_item(m_spin_samplepos, "m_spin_samplepos");
	save_item(m_step_samplepos, "m_step_samplepos");
	save_item(m_seek_samplepos, "m_seek_samplepos");
	save_item(m_seek_sound_timeout, "m_seek_sound_timeout");
	save_item(m_zones, "m_zones");
	save_item(m_spin_playback_sample, "m_spin_playback_sample");
	save_item(m_step_playback_sample, "m_step_playback_sample");
	save_item(m_seek_playback_sample, "m_seek_playback_sample");
	save_item(m_motor_on, "m_motor_on");
	save_item(m_with_disk, "m_with_disk");
	save_item(m_loaded, "m_loaded");
	save_item(m_seek_pitch, "m_seek_pitch");
}

// Starts or ends the spin sounds. A stop during the start sample only clears m_motor_on: the start
// plays out, its loop plays once, and the stream then goes to the end sample.
void floppy_sound_device::motor(bool on, bool with_disk)
{
	if (m_loaded)
	{
		// Sound up to this moment is made with the old state before that state changes.
		if (m_stream)
			m_stream->update();
		if (((m_spin_playback_sample == -1) || (m_spin_playback_sample == 4)) && on)
		{
			m_spin_samplepos = 0;
			m_spin_playback_sample = with_disk ? 1 : 0;
		}
		else if (((m_spin_playback_sample == 2) || (m_spin_playback_sample == 3)) && !on)
		{
			m_spin_playback_sample = 4;
		}
	}
	m_motor_on = on;
	m_with_disk = with_disk;
}

void floppy_sound_device::step(int zone)
{
	if (!m_loaded)
		return;
	if (m_stream)
		m_stream->update();

	zone = std::min(zone, m_zones - 1);
	m_step_playback_sample = (zone * m_step_samples) + int(machine().rand() % u32(m_step_samples));

	// A position of 0 means that the last step sound has finished, so this is a single step and
	// the step sample plays from its start.
	if (m_step_samplepos <= 0)
	{
		m_seek_playback_sample = -1;
		m_step_samplepos = 0;
		return;
	}

	// The position in the step sample is the time since the previous step, in samples. At 44100
	// Hz, 300 samples are about 6.8 ms.
	const int d = m_step_samplepos;
	if (m_seek_playback_sample != -1)
	{
		// Steps keep coming, so the seek sound goes on. The timeout is twice the step interval,
		// which lets it end soon after the last step.
		m_seek_sound_timeout = 2 * d;
		return;
	}
	if (d < 100)
	{
		m_seek_playback_sample = 1;
		m_seek_pitch = 1.0;
	}
	else if (d < 400)
	{
		m_seek_playback_sample = 2;
		// Fits the sample to the real step rate. The 6 ms sample matches 265 samples between
		// steps, so at 300 it plays at 265 / 300, about 0.88 of its speed.
		m_seek_pitch = 265.0 / d;
	}
	else if (d < 600)
	{
		m_seek_playback_sample = 3;
		m_seek_pitch = 529.0 / d;
	}
	else if (d < 1200)
	{
		m_seek_playback_sample = 4;
		m_seek_pitch = 882.0 / d;
	}
	else
	{
		// Steps this far apart, over 27 ms at 44100 Hz, are heard singly, so the step sample
		// starts again.
		m_step_samplepos = 0;
	}
	m_seek_sound_timeout = 2 * d;
}

void floppy_sound_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const out = outputs[0];
	for (int i = 0; i < samples; ++i)
	{
		// summed in 32 bits and clamped, so that loud sums do not wrap into clicks
		s32 acc = 0;

		if (m_spin_playback_sample != -1)
		{
			const std::vector<s16> &data = m_sample[std::size_t(m_spin_playback_sample)].data;
			if (std::size_t(m_spin_samplepos) < data.size())
				acc = data[std::size_t(m_spin_samplepos++)];
			if (std::size_t(m_spin_samplepos) >= data.size())
			{
				m_spin_samplepos = 0;
				switch (m_spin_playback_sample)
				{
				case 0: m_spin_playback_sample = 2; break;
				case 1: m_spin_playback_sample = 3; break;
				case 2:
				case 3:
					// While the motor runs the sample number stays, so the loop plays again from
					// position 0.
					if (!m_motor_on)
						m_spin_playback_sample = 4;
					break;
				default:
					m_spin_playback_sample = m_motor_on ? (m_with_disk ? 1 : 0) : -1;
					break;
				}
			}
		}

		bool seeking = false;
		// The seek has run out without another step. The step sample, whose position stood still
		// during the seek, then goes on 441 samples, or 10 ms, further in.
		if (m_seek_sound_timeout == 1)
		{
			m_step_samplepos += 441;
			m_seek_playback_sample = -1;
			m_seek_sound_timeout = 0;
		}
		else if (m_seek_playback_sample != -1)
		{
			--m_seek_sound_timeout;
			const std::vector<s16> &data = m_sample[std::size_t(m_step_base + m_seek_playback_sample)].data;
			const std::size_t pos = std::size_t(m_seek_samplepos);
			if (pos < data.size())
			{
				acc += data[pos];
				// The position is a fraction, so a pitch below 1 repeats some samples and plays
				// the seek more slowly.
				m_seek_samplepos += m_seek_pitch;
			}
			if (m_seek_samplepos >= double(data.size()))
				m_seek_samplepos = 0.0;
			seeking = true;
		}

		if (!seeking && (m_step_playback_sample != -1))
		{
			const std::vector<s16> &data = m_sample[std::size_t(m_step_base + m_step_playback_sample)].data;
			if (std::size_t(m_step_samplepos) < data.size())
				acc += data[std::size_t(m_step_samplepos++)];
			if (std::size_t(m_step_samplepos) >= data.size())
			{
				m_step_samplepos = 0;
				m_step_playback_sample = -1;
			}
		}

		out[i] = std::clamp<s32>(acc, -32768, 32767);
	}
}


//**************************************************************************
//  the connector
//**************************************************************************

floppy_connector::floppy_connector(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, FLOPPY_CONNECTOR, tag, owner, clock)
	, device_slot_interface(mconfig, *this)
{
}

floppy_connector::~floppy_connector() = default;

// An empty connector has nothing to pass on. Without a format list of its own it leaves the
// drive's formats alone.
void floppy_connector::device_config_complete()
{
	floppy_image_device *const drive = get_device();
	if (!drive)
		return;
	if (m_format_creators)
		drive->set_formats(m_format_creators);
	drive->set_sound_enabled(m_sound_enabled);
}

void floppy_connector::device_start()
{
}

// Null when the slot is empty or holds a device that is not a floppy drive, so callers have to
// test it.
floppy_image_device *floppy_connector::get_device()
{
	return dynamic_cast<floppy_image_device *>(get_card_device());
}


//**************************************************************************
//  the drive types
//**************************************************************************

namespace {

// One row of the drive table below. The initializers are positional, so a change in the order of
// the fields has to be made in every row.
struct drive_characteristics
{
	u32 form_factor;
	int tracks;
	int sides;
	float rpm;
	u32 variants[6];
	// The number of used entries in variants, at most 6. handled_variants copies that many, so the
	// caller's array needs room for them.
	int variant_count;
	const char *interface;
	bool motor_permanent;
	bool dskchg_cleared_by_load;
	bool track0_sensor;
	// Where the head stands when the device starts, counted from 0; it has to stay below tracks.
	int start_cylinder;
};

using fi = floppy_image;

} // anonymous namespace

// Defines a whole drive type from one row: the device type, its constructor and the overrides that
// read the row. The device's short name is the class name as text. setup_characteristics goes
// through set_rpm, because the turn time and ratio must follow the speed.
#define DEFINE_FLOPPY_IMAGE_DEVICE(Type, Name, FullName, ...) \
	namespace { const drive_characteristics Name##_characteristics = __VA_ARGS__; } \
	DEFINE_DEVICE_TYPE(Type, Name, #Name, FullName) \
	Name::Name(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock) \
		: floppy_image_device(mconfig, Type, tag, owner, clock) { } \
	void Name::handled_variants(u32 *variants, int &var_count) const \
	{ \
		var_count = Name##_characteristics.variant_count; \
		std::copy_n(Name##_characteristics.variants, var_count, variants); \
	} \
	const char *Name::image_interface() const noexcept { return Name##_characteristics.interface; } \
	void Name::setup_characteristics() \
	{ \
		const drive_characteristics &c = Name##_characteristics; \
		m_form_factor = c.form_factor; \
		m_tracks = c.tracks; \
		m_sides = c.sides; \
		m_motor_permanent = c.motor_permanent; \
		m_dskchg_cleared_by_load = c.dskchg_cleared_by_load; \
		m_track0_sensor = c.track0_sensor; \
		m_cyl = c.start_cylinder; \
		set_rpm(c.rpm); \
	}

// The track count is the limit for the head, so a row with 42 tracks lets it step to cylinder 41.
// The speed sets the turn: rows with 600 rpm turn in 0.1 s with a ratio of 2000. The 8 inch rows
// have a permanent motor, which runs whenever a disk is in.
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_3_SSDD, floppy_3_ssdd, "3\" single-sided floppy drive",
		{ fi::FORM_3, 42, 1, 300, { fi::SSDD }, 1, "floppy_3", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_3_DSDD, floppy_3_dsdd, "3\" double-sided floppy drive",
		{ fi::FORM_3, 42, 2, 300, { fi::SSDD, fi::DSDD }, 2, "floppy_3", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_SSDD, floppy_35_ssdd, "3.5\" single-sided double density floppy drive",
		{ fi::FORM_35, 84, 1, 300, { fi::SSSD, fi::SSDD }, 2, "floppy_3_5", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_DD, floppy_35_dd, "3.5\" double density floppy drive",
		{ fi::FORM_35, 84, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_3_5", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_HD, floppy_35_hd, "3.5\" high density floppy drive",
		{ fi::FORM_35, 84, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD, fi::DSHD }, 4, "floppy_3_5", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_35_ED, floppy_35_ed, "3.5\" extended density floppy drive",
		{ fi::FORM_35, 84, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD, fi::DSHD, fi::DSED }, 5, "floppy_3_5", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSSD_35T, floppy_525_sssd_35t, "5.25\" single-sided single density 35-track floppy drive",
		{ fi::FORM_525, 35, 1, 300, { fi::SSSD }, 1, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SD_35T, floppy_525_sd_35t, "5.25\" double-sided single density 35-track floppy drive",
		{ fi::FORM_525, 35, 2, 300, { fi::SSSD }, 1, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSSD, floppy_525_sssd, "5.25\" single-sided single density floppy drive",
		{ fi::FORM_525, 42, 1, 300, { fi::SSSD }, 1, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SD, floppy_525_sd, "5.25\" single density floppy drive",
		{ fi::FORM_525, 42, 2, 300, { fi::SSSD }, 1, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSDD, floppy_525_ssdd, "5.25\" single-sided double density floppy drive",
		{ fi::FORM_525, 42, 1, 300, { fi::SSSD, fi::SSDD }, 2, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_DD, floppy_525_dd, "5.25\" double density floppy drive",
		{ fi::FORM_525, 42, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_SSQD, floppy_525_ssqd, "5.25\" single-sided quad density floppy drive",
		{ fi::FORM_525, 84, 1, 300, { fi::SSSD, fi::SSDD, fi::SSQD }, 3, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_QD, floppy_525_qd, "5.25\" quad density floppy drive",
		{ fi::FORM_525, 84, 2, 300, { fi::SSSD, fi::SSDD, fi::SSQD, fi::DSSD, fi::DSDD, fi::DSQD }, 6, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_525_HD, floppy_525_hd, "5.25\" high density floppy drive",
		{ fi::FORM_525, 84, 2, 360, { fi::SSSD, fi::SSDD, fi::SSQD, fi::DSDD, fi::DSQD, fi::DSHD }, 6, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_SSSD, floppy_8_sssd, "8\" single-sided single density floppy drive",
		{ fi::FORM_8, 77, 1, 360, { fi::SSSD }, 1, "floppy_8", true, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_DSSD, floppy_8_dssd, "8\" double-sided single density floppy drive",
		{ fi::FORM_8, 77, 2, 360, { fi::SSSD, fi::DSSD }, 2, "floppy_8", true, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_SSDD, floppy_8_ssdd, "8\" single-sided double density floppy drive",
		{ fi::FORM_8, 77, 1, 360, { fi::SSSD, fi::SSDD }, 2, "floppy_8", true, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(FLOPPY_8_DSDD, floppy_8_dsdd, "8\" double-sided double density floppy drive",
		{ fi::FORM_8, 77, 2, 360, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_8", true, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(EPSON_SMD_165, epson_smd_165, "EPSON SMD-165 Floppy Disk Drive",
		{ fi::FORM_35, 40, 2, 300, { fi::SSSD, fi::DSSD }, 2, "floppy_3_5", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(EPSON_SD_320, epson_sd_320, "EPSON SD-320 Mini-Floppy Disk Drive",
		{ fi::FORM_525, 40, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(EPSON_SD_321, epson_sd_321, "EPSON SD-321 Mini-Floppy Disk Drive",
		{ fi::FORM_525, 40, 2, 300, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(SONY_OA_D31V, sony_oa_d31v, "Sony OA-D31V Micro Floppydisk Drive",
		{ fi::FORM_35, 70, 1, 600, { fi::SSSD, fi::SSDD }, 2, "floppy_3_5", false, true, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(SONY_OA_D32W, sony_oa_d32w, "Sony OA-D32W Micro Floppydisk Drive",
		{ fi::FORM_35, 80, 2, 600, { fi::SSSD, fi::SSDD, fi::DSDD }, 3, "floppy_3_5", false, true, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(SONY_OA_D32V, sony_oa_d32v, "Sony OA-D32V Micro Floppydisk Drive",
		{ fi::FORM_35, 80, 1, 600, { fi::SSSD, fi::SSDD }, 2, "floppy_3_5", false, true, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(TEAC_FD_30A, teac_fd_30a, "TEAC FD-30A FDD",
		{ fi::FORM_3, 40, 1, 300, { fi::SSSD }, 1, "floppy_3", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55E, teac_fd_55e, "TEAC FD-55E FDD",
		{ fi::FORM_525, 80, 1, 300, { fi::SSSD, fi::SSDD, fi::SSQD }, 3, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55F, teac_fd_55f, "TEAC FD-55F FDD",
		{ fi::FORM_525, 80, 2, 300, { fi::SSSD, fi::SSDD, fi::SSQD, fi::DSSD, fi::DSDD, fi::DSQD }, 6, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(TEAC_FD_55G, teac_fd_55g, "TEAC FD-55G FDD",
		{ fi::FORM_525, 77, 2, 360, { fi::SSSD, fi::SSDD, fi::SSQD, fi::DSDD, fi::DSQD, fi::DSHD }, 6, "floppy_5_25", false, false, true, 0 })
DEFINE_FLOPPY_IMAGE_DEVICE(ALPS_3255190X, alps_3255190x, "ALPS 32551901/32551902 Floppy Drive",
		{ fi::FORM_525, 84, 1, 300, { fi::SSSD }, 1, "floppy_5_25", false, false, true, 34 })
DEFINE_FLOPPY_IMAGE_DEVICE(IBM_6360, ibm_6360, "IBM 6360 8\" single-sided single density floppy drive",
		{ fi::FORM_8, 77, 1, 360, { fi::SSSD }, 1, "floppy_8", true, false, false, 0 })
