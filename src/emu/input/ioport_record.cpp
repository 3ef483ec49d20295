// Input recording and playback: the state of every port, frame by frame, in
// an INP file (a 64-byte header, then one zlib stream of frame records), and
// the timecode file of marks a recording can carry for cutting a video.
#include "ioport_field.h"

#include "device/gamedrv.h"
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "ui/uimain.h"
#include "video/video.h"

#include "strformat.h"
#include "unicode.h"

#include "osdcore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include <sys/stat.h>

namespace {

constexpr std::size_t INP_HEADER_SIZE = 64;
constexpr std::size_t INP_HEADER_MAGIC = 0;
constexpr std::size_t INP_HEADER_BASETIME = 8;
constexpr std::size_t INP_HEADER_MAJVERSION = 16;
constexpr std::size_t INP_HEADER_MINVERSION = 17;
constexpr std::size_t INP_HEADER_SYSNAME = 20;
constexpr std::size_t INP_HEADER_SYSNAME_SIZE = 12;
constexpr std::size_t INP_HEADER_APPDESC = 32;
constexpr std::size_t INP_HEADER_APPDESC_SIZE = 32;
constexpr u8 INP_MAJOR_VERSION = 3;
constexpr u8 INP_MINOR_VERSION = 0;
constexpr char INP_MAGIC[8] = { 'V', 'E', 'X', 'O', 'I', 'N', 'P', 0 };
constexpr int INP_COMPRESSION_LEVEL = 6;
// the speed field: 1.0 (full speed) is 1 << 20
constexpr double INP_SPEED_ONE = 1048576.0;

constexpr const char *s_timecode_header =
		"# ==========================================\n"
		"# TIMECODE FILE FOR VIDEO PREVIEW GENERATION\n"
		"# ==========================================\n"
		"#\n"
		"# VIDEO_PART:     code of video timecode\n"
		"# START:          start time (hh:mm:ss.mmm)\n"
		"# ELAPSED:        elapsed time (hh:mm:ss.mmm)\n"
		"# MSEC_START:     start time (milliseconds)\n"
		"# MSEC_ELAPSED:   elapsed time (milliseconds)\n"
		"# FRAME_START:    start time (frames)\n"
		"# FRAME_ELAPSED:  elapsed time (frames)\n"
		"#\n"
		"# VIDEO_PART======= START======= ELAPSED===== MSEC_START===== MSEC_ELAPSED=== FRAME_START==== FRAME_ELAPSED==\n";

// text up to the first zero, or the whole field
std::string fixed_text(const u8 *field, std::size_t size)
{
	const u8 *const end = std::find(field, field + size, 0);
	return std::string(reinterpret_cast<const char *>(field), end - field);
}

// "hh:mm:ss.mmm"; hours go past two digits when they must
std::string clock_text(const attotime &time)
{
	s64 const seconds = time.seconds();
	return util::string_format("%02d:%02d:%02d.%03d",
			seconds / 3600, (seconds / 60) % 60, seconds % 60,
			time.attoseconds() / ATTOSECONDS_PER_MILLISECOND);
}

// 64-bit, so that frames (milliseconds * 60) do not overflow in long runs
s64 milliseconds(const attotime &time)
{
	return s64(time.seconds()) * 1000 + time.attoseconds() / ATTOSECONDS_PER_MILLISECOND;
}

u32 speed_field(double speed)
{
	double const scaled = speed * INP_SPEED_ONE;
	if (!(scaled >= 0.0))
		return 0;
	if (scaled >= double(std::numeric_limits<u32>::max()))
		return std::numeric_limits<u32>::max();
	return u32(scaled);
}

// A frame's record reaches the zlib stream in as few writes as its size
// allows: every write is a deflate call, which costs more than the bytes.
class record_chunk
{
public:
	explicit record_chunk(emu_file &file) : m_file(file) { }

	template <typename Type>
	void put(Type value)
	{
		if (m_fill + sizeof(Type) > m_bytes.size())
			flush();
		auto const raw = std::make_unsigned_t<Type>(value);
		for (std::size_t index = 0; index < sizeof(Type); ++index)
			m_bytes[m_fill++] = u8(raw >> (8 * index));
	}

	// false once a write fell short; nothing is written after that
	bool flush()
	{
		if (m_fill && !m_failed)
			m_failed = m_file.write(m_bytes.data(), u32(m_fill)) != m_fill;
		m_fill = 0;
		return !m_failed;
	}

private:
	emu_file &m_file;
	std::array<u8, 1024> m_bytes;
	std::size_t m_fill = 0;
	bool m_failed = false;
};

// the frame's time and speed, then every port in tag order; false when the file is full
bool write_frame_record(emu_file &file, const ioport_list &ports, const attotime &time, double speed)
{
	record_chunk chunk(file);
	chunk.put(s32(time.seconds()));
	chunk.put(s64(time.attoseconds()));
	chunk.put(speed_field(speed));
	for (auto const &entry : ports)
	{
		const ioport_port_live &live = entry.second->live();
		chunk.put(live.defvalue);
		chunk.put(live.digital);
		for (const analog_field &analog : live.analoglist)
		{
			chunk.put(analog.accum());
			chunk.put(analog.previous());
			chunk.put(analog.sensitivity());
			chunk.put(u8(analog.reverse() ? 1 : 0));
		}
	}
	return chunk.flush();
}

// what is left of a recording that was not stored
std::string kept_text(const replacing_file &file)
{
	// a device the user named keeps what it was given
	if (file.in_place())
		return "the file, which this run did not make, keeps what was written";
	struct stat info;
	return (::lstat(file.target().c_str(), &info) == 0) ? "the older file is kept" : "nothing is recorded";
}

// a file of the input folder as its messages name it
std::string shown_name(const char *folder, const std::string &name)
{
	return (folder && *folder) ? util::string_format("%s/%s", folder, name) : name;
}

} // anonymous namespace

std::time_t ioport_manager::playback_init()
{
	const char *const filename = m_machine.options().value(OPTION_PLAYBACK);
	if (!filename || !*filename)
		return 0;

	m_playback_file = std::make_unique<emu_file>(file_searchpath(filename, m_machine.options().value(OPTION_INPUT_DIRECTORY)), OPEN_FLAG_READ);
	errno = 0;
	osd_file::error const filerr = m_playback_file->open(filename);
	// what is in the way, a FIFO or a link in a loop, is said after the error
	int const reason = errno;
	std::string const why = (reason && (reason != ENOENT)) ? ": " + osd_open_failure_reason(m_playback_file->fullpath(), reason) : std::string();
	if (filerr == osd_file::error::NOT_FOUND)
		throw emu_fatalerror("Input file %s not found%s\n", filename, why);
	if (filerr != osd_file::error::NONE)
		throw emu_fatalerror("Failed to open file %s for playback (code error=%d)%s\n", filename, int(filerr), why);
	// a folder or a device opens, and would be read as a recording
	if (std::string const kind = special_file_kind(m_playback_file->fullpath()); !kind.empty())
		throw emu_fatalerror("Failed to open file %s for playback (code error=%d): not a regular file (%s)\n", filename, int(osd_file::error::INVALID_ACCESS), kind);

	std::array<u8, INP_HEADER_SIZE> header{};
	if (m_playback_file->read(header.data(), u32(header.size())) != header.size())
		throw emu_fatalerror("Input file is corrupt or invalid (missing header)\n");
	if (std::memcmp(header.data() + INP_HEADER_MAGIC, INP_MAGIC, sizeof(INP_MAGIC)))
		throw emu_fatalerror("Input file invalid or in an older, unsupported format\n");
	if (header[INP_HEADER_MAJVERSION] != INP_MAJOR_VERSION)
		throw emu_fatalerror("Input file format version mismatch\n");

	u64 rawtime = 0;
	for (std::size_t index = 0; index < 8; ++index)
		rawtime |= u64(header[INP_HEADER_BASETIME + index]) << (8 * index);
	std::time_t const basetime = std::time_t(s64(rawtime));

	// the C library cannot show every 64-bit time as a date
	std::tm local{};
	std::array<char, 64> created{};
	if (!localtime_r(&basetime, &local) || !std::strftime(created.data(), created.size(), "%a %b %e %H:%M:%S %Y\n", &local))
		throw emu_fatalerror("Input file is corrupt or invalid (base time %d is no date)\n", s64(rawtime));

	osd_printf_info("Input file: %s\n", filename);
	osd_printf_info("INP version %u.%u\n", header[INP_HEADER_MAJVERSION], header[INP_HEADER_MINVERSION]);
	osd_printf_info("Created %s\n", created.data());
	osd_printf_info("Recorded using %s\n", utf8_escaped(fixed_text(header.data() + INP_HEADER_APPDESC, INP_HEADER_APPDESC_SIZE)));

	// the header keeps only the first 12 characters of a name
	std::string const sysname = fixed_text(header.data() + INP_HEADER_SYSNAME, INP_HEADER_SYSNAME_SIZE);
	std::string const ownname = m_machine.system().name;
	if (sysname != ownname.substr(0, INP_HEADER_SYSNAME_SIZE))
		osd_printf_info("Input file is for machine '%s', not for current machine '%s'\n", utf8_escaped(sysname), ownname);

	(void)m_playback_file->compress(INP_COMPRESSION_LEVEL);
	return basetime;
}

void ioport_manager::record_init()
{
	const char *const filename = m_machine.options().value(OPTION_RECORD);
	if (!filename || !*filename)
		return;

	// written under a temporary name, so that a recording that fails keeps
	// the older one; a device named takes it in place
	const char *const folder = file_searchpath(filename, m_machine.options().value(OPTION_INPUT_DIRECTORY));
	m_record_file = std::make_unique<replacing_file>(folder, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_DEVICE);
	if (m_record_file->open(filename) != osd_file::error::NONE)
	{
		// no recording was begun, so the end has none to finish
		std::string const failure = shown_name(folder, filename) + ": " + m_record_file->reason_or(EIO);
		m_record_file.reset();
		throw emu_fatalerror("Could not create input recording %s", failure);
	}

	system_time systime;
	m_machine.base_datetime(systime);

	std::array<u8, INP_HEADER_SIZE> header{};
	std::memcpy(header.data() + INP_HEADER_MAGIC, INP_MAGIC, sizeof(INP_MAGIC));
	u64 const rawtime = u64(s64(systime.time));
	for (std::size_t index = 0; index < 8; ++index)
		header[INP_HEADER_BASETIME + index] = u8(rawtime >> (8 * index));
	header[INP_HEADER_MAJVERSION] = INP_MAJOR_VERSION;
	header[INP_HEADER_MINVERSION] = INP_MINOR_VERSION;
	std::string const sysname = m_machine.system().name;
	std::memcpy(header.data() + INP_HEADER_SYSNAME, sysname.data(), std::min(sysname.size(), INP_HEADER_SYSNAME_SIZE));
	std::string const appdesc = util::string_format("%s %s", emulator_info::get_appname(), emulator_info::get_build_version());
	std::memcpy(header.data() + INP_HEADER_APPDESC, appdesc.data(), std::min(appdesc.size(), INP_HEADER_APPDESC_SIZE));

	if (m_record_file->file().write(header.data(), u32(header.size())) != header.size())
		return record_end("Out of space");
	(void)m_record_file->file().compress(INP_COMPRESSION_LEVEL);
}

void ioport_manager::timecode_init()
{
	input_timecode &timecode = m_machine.video().timecode();
	const char *const record = m_machine.options().value(OPTION_RECORD);
	if ((m_machine.options().int_value(OPTION_RECORD_TIMECODE) == 0) || !record || !*record)
	{
		timecode.set_timecode_enabled(false);
		return;
	}

	timecode.set_timecode_enabled(true);
	std::string const filename = std::string(record) + ".timecode";
	osd_printf_info("Record input timecode file: %s\n", record);

	// the file is read by scripts that expect its first line at the first byte
	const char *const folder = file_searchpath(filename.c_str(), m_machine.options().value(OPTION_INPUT_DIRECTORY));
	m_timecode_file = std::make_unique<replacing_file>(folder, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_BOM | OPEN_FLAG_DEVICE);
	if (m_timecode_file->open(filename) != osd_file::error::NONE)
	{
		std::string const failure = shown_name(folder, filename) + ": " + m_timecode_file->reason_or(EIO);
		m_timecode_file.reset();
		// the start ends here: the older recording stays as it was
		if (m_record_file)
			m_record_file->discard();
		m_record_file.reset();
		throw emu_fatalerror("Could not create input timecode file %s", failure);
	}
	m_timecode_file->file().puts(s_timecode_header);
}

template <typename Type>
Type ioport_manager::playback_read(Type &result)
{
	result = Type(0);
	if (!m_playback_file)
		return result;

	std::array<u8, sizeof(Type)> bytes;
	if (m_playback_file->read(bytes.data(), u32(bytes.size())) != bytes.size())
	{
		playback_end("End of file");
		return result;
	}
	std::make_unsigned_t<Type> value = 0;
	for (std::size_t index = 0; index < bytes.size(); ++index)
		value |= std::make_unsigned_t<Type>(bytes[index]) << (8 * index);
	result = Type(value);
	return result;
}

void ioport_manager::playback_frame(const attotime &curtime)
{
	if (!m_playback_file)
		return;

	s32 seconds;
	s64 attoseconds;
	playback_read(seconds);
	playback_read(attoseconds);
	if ((seconds != s32(curtime.seconds())) || (attoseconds != curtime.attoseconds()))
		playback_end("Out of sync");

	u32 speed;
	playback_read(speed);
	m_playback_accumulated_speed += speed;
	m_playback_accumulated_frames += 1;
}

void ioport_manager::playback_port(ioport_port &port)
{
	if (!m_playback_file)
		return;

	ioport_port_live &live = port.live();
	playback_read(live.defvalue);
	playback_read(live.digital);
	for (analog_field &analog : live.analoglist)
	{
		s32 accum;
		s32 previous;
		s32 sensitivity;
		u8 reverse;
		playback_read(accum);
		playback_read(previous);
		playback_read(sensitivity);
		playback_read(reverse);
		analog.set_accum(accum, previous);
		// a divisor: the setter keeps it at 1 or more
		analog.set_sensitivity(sensitivity);
		analog.set_reverse(reverse != 0);
	}
}

void ioport_manager::playback_end(const char *message)
{
	if (!m_playback_file)
		return;

	std::string const name = m_playback_file->fullpath();
	m_playback_file.reset();
	if (message)
	{
		m_machine.popmessage("Playback Ended\nReason: %s", message);
		osd_printf_info("Playback of %s ended: %s\n", name, message);
	}
	// a recording that drives not one frame is none
	if (message && (m_playback_accumulated_frames == 0))
		throw emu_fatalerror("Input file %s plays no frame (%s)\n", name, message);

	if ((m_playback_accumulated_speed != 0) && (m_playback_accumulated_frames != 0))
		m_playback_accumulated_speed /= m_playback_accumulated_frames;
	osd_printf_info("Total playback frames: %d\n", m_playback_accumulated_frames);
	osd_printf_info("Average recorded speed: %d%%\n", (m_playback_accumulated_speed * 200 + 1) >> 21);

	if (m_machine.options().int_value(OPTION_EXIT_AFTER_PLAYBACK) != 0)
	{
		osd_printf_info("Exiting VEXO now...\n");
		m_machine.schedule_exit();
	}
}

void ioport_manager::record_frame(const attotime &curtime)
{
	// the frame's record is written once its last port is sampled; without ports, now
	if (m_record_file && m_portlist.empty())
		record_write_frame(curtime);

	if (m_timecode_file && m_machine.video().timecode().get_timecode_write())
		timecode_mark(curtime);
}

void ioport_manager::timecode_mark(const attotime &curtime)
{
	++m_timecode_count;
	int const count = m_timecode_count;

	attotime const elapsed = curtime.is_never() ? attotime::never : (curtime - m_timecode_last_time);
	m_timecode_last_time = curtime;
	std::string const start_text = clock_text(curtime);
	std::string const elapsed_text = clock_text(elapsed);
	s64 const start_msec = milliseconds(curtime);
	s64 const elapsed_msec = milliseconds(elapsed);

	std::string key;
	std::string message;
	std::string counter;
	bool starts = (count & 1) != 0;
	if (count <= 4)
	{
		const char *const part = (count <= 2) ? "INTRO" : "GAMEPLAY";
		const char *const title = (count <= 2) ? "Intro" : "Gameplay";
		key = util::string_format("%s_%s", part, starts ? "START" : "STOP");
		message = starts
				? util::string_format("TIMECODE: %s started at %s", title, start_text)
				: util::string_format("TIMECODE: %s duration %s", title, elapsed_text);
		if (starts)
			counter = part;
	}
	else
	{
		int const extra = (count - (starts ? 3 : 4)) / 2;
		key = util::string_format(starts ? "EXTRA_START_%03d" : "EXTRA_STOP_%03d", extra);
		message = starts
				? util::string_format("TIMECODE: Extra %d started at %s", extra, start_text)
				: util::string_format("TIMECODE: Extra %d duration %s", extra, elapsed_text);
		if (starts)
			counter = util::string_format("EXTRA %d", extra);
	}

	input_timecode &timecode = m_machine.video().timecode();
	if (!starts)
		timecode.add_to_total_time(elapsed);

	osd_printf_info("%s \n", message);
	m_machine.popmessage("%s \n", message);

	m_timecode_file->file().printf("%-19s %s %s %s %s %s %s\n", key, start_text, elapsed_text,
			util::string_format("%015d", start_msec), util::string_format("%015d", elapsed_msec),
			util::string_format("%015d", start_msec * 60 / 1000), util::string_format("%015d", elapsed_msec * 60 / 1000));

	timecode.set_timecode_write(false);
	timecode.set_timecode_text(counter);
	timecode.set_timecode_start(m_timecode_last_time);
	if (ui_manager *const ui = m_machine.ui())
	{
		ui->set_show_timecode_counter(starts);
		ui->set_show_timecode_total(true);
	}
}

void ioport_manager::record_port(ioport_port &port)
{
	// the frame is complete, and time stands still within it
	if (!m_record_file || (&port != m_portlist.rbegin()->second.get()))
		return;
	record_write_frame(m_machine.time());
}

void ioport_manager::record_write_frame(const attotime &curtime)
{
	if (write_frame_record(m_record_file->file(), m_portlist, curtime, m_machine.video().speed_percent()))
		++m_record_frames;
	else
		record_end("Out of space");
}

void ioport_manager::record_end(const char *message)
{
	if (!m_record_file)
		return;
	// A start that fails, or a run that ends before its first frame, has
	// recorded nothing: the older recording is kept, and only a write that
	// failed is said.
	if (!message && !m_record_frames)
	{
		m_record_file->discard();
		if (!m_record_file->error().empty())
			osd_printf_error("Could not write input recording %s: %s; %s\n", m_record_file->target(), m_record_file->reason(), kept_text(*m_record_file));
		m_record_file.reset();
		return;
	}
	// Ending the compression finishes the zlib stream and says whether any
	// write failed. A stream that could not be written to its end cannot be
	// read back past where it broke off: the file goes, the reason is said.
	// a write that failed before is reported here, errno at its reason
	errno = 0;
	util::core_file &file = m_record_file->file();
	bool const ended = (file.compress(0) == osd_file::error::NONE) && (file.flush() == osd_file::error::NONE);
	int const reason = errno ? errno : ENOSPC;
	if (message || !ended || !m_record_file->commit())
	{
		m_record_file->discard();
		osd_printf_error("Could not write input recording %s: %s; %s\n", m_record_file->target(), m_record_file->reason_or(reason), kept_text(*m_record_file));
	}
	m_record_file.reset();
	if (message)
		m_machine.popmessage("Recording Ended\nReason: %s", message);
}

void ioport_manager::timecode_end(const char *message)
{
	(void)message;
	if (!m_timecode_file)
		return;
	// the marks of a recording that has no frame belong to none
	if (!m_record_frames)
		m_timecode_file->discard();
	if (!m_timecode_file->error().empty() || (m_record_frames && !m_timecode_file->commit()))
	{
		m_timecode_file->discard();
		osd_printf_error("Could not write input timecode file %s: %s\n", m_timecode_file->target(), m_timecode_file->reason_or(EIO));
	}
	m_timecode_file.reset();
}
