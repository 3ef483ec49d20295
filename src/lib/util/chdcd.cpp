// CD description files: CUE sheets (with BIN or WAV files), cdrdao TOC
// files, GDI files, Nero NRG images and ISO images, turned into a track table
// and the places of each track's frames.
#include "chdcd.h"

#include "corefile.h"
#include "osdfile.h"
#include "strformat.h"
#include "textline.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Counts the terminating NUL, so a token holds at most 511 characters.
constexpr int TOKEN_BYTES = 512;
// Checked once, in chdcd_parse_toc, before a parser sees the path.
constexpr std::size_t MAX_PATH_CHARACTERS = 511;
constexpr u32 WAV_SAMPLE_RATE_HZ = 44100;
// no sheet needs longer lines; a longer one is refused, not split
constexpr std::size_t LINE_CHARACTERS_MAX = 65'536;
// a sheet of every track a disc has is a few kilobytes
constexpr std::size_t SHEET_BYTES_MAX = 16 << 20;

using token_buffer = char[TOKEN_BYTES];

// the next token of the line from position i, quotes dropped; the position after it
int tokenize(const char *linebuffer, int i, int linebuffersize, char *token, int tokensize)
{
	// Leading blanks are skipped here, so a line with nothing left gives an empty token; callers
	// test token[0] to learn whether an optional word was there.
	while ((i < linebuffersize) && ((linebuffer[i] == ' ') || (linebuffer[i] == '\t') || (linebuffer[i] == '\r') || (linebuffer[i] == '\n')))
		i++;
	// Each kind of quote hides the other: inside double quotes an apostrophe is ordinary text, so
	// "Bob's disc.bin" comes out as Bob's disc.bin. Blanks end a token only while neither quote is
	// open.
	bool singlequote = false, doublequote = false;
	int j = 0;
	// Stopping at tokensize - 1 leaves room for the NUL written after the loop.
	while ((i < linebuffersize) && (j < tokensize - 1) && (linebuffer[i] != 0))
	{
		char const c = linebuffer[i];
		if ((c == '"') && !singlequote)
			doublequote = !doublequote;
		else if ((c == '\'') && !doublequote)
			singlequote = !singlequote;
		else if (!singlequote && !doublequote && ((c == ' ') || (c == '\t') || (c == '\r') || (c == '\n')))
			break;
		else
			token[j++] = c;
		// The blank that ends a token is not consumed, because the break comes before this step;
		// the next call skips it.
		i++;
	}
	token[j] = 0;
	return i;
}

// "m:s:f", or a bare frame count, of whole numbers that give at most
// CD_MAX_COUNT frames; false for anything else
bool msf_to_frames(const char *token, u32 &frames)
{
	// Held in 64 bits, so that minutes times 4500 cannot wrap before the total is compared with
	// CD_MAX_COUNT.
	u64 parts[3] = { 0, 0, 0 };
	int fields = 0;
	std::string_view rest(token);
	for (;;)
	{
		// Without a colon, find gives npos and substr takes all that is left, so the last field
		// needs no case of its own. A fourth field is refused before it is parsed.
		std::size_t const colon = rest.find(':');
		u32 value;
		if ((fields == 3) || !cdrom_parse_count(rest.substr(0, colon), value))
			return false;
		parts[fields++] = value;
		if (colon == std::string_view::npos)
			break;
		rest.remove_prefix(colon + 1);
	}
	// There are 75 frames to a second and 4500 to a minute: "00:02:00" gives 150. Two fields are
	// minutes and seconds, with the third left at 0, so "1:30" gives 4500 + 2250 = 6750. Seconds
	// and frames are not held below 60 and 75 here; just the total is limited.
	u64 const total = (fields == 1) ? parts[0] : (parts[0] * 4500 + parts[1] * 75 + parts[2]);
	if (total > CD_MAX_COUNT)
		return false;
	// Written on success alone, so a refused time leaves the caller's value as it was.
	frames = u32(total);
	return true;
}

// Parses through msf_to_frames and prints the reason for a refusal, so callers need only return
// their error code.
bool time_on_line(const char *token, unsigned line, u32 &frames)
{
	if (msf_to_frames(token, frames))
		return true;
	std::printf("ERROR: time %s is out of range (line %u)\n", token, line);
	return false;
}

// a count of a line (a track or index number, a track count, a type or a
// frame size); false, said with what it counts, for any other text
bool count_on_line(const char *token, const char *what, unsigned line, u32 &value)
{
	if (cdrom_parse_count(token, value))
		return true;
	std::printf("ERROR: %s %s is out of range (line %u)\n", what, token, line);
	return false;
}

// every track and its gaps must lie within the frames a disc can number;
// lines[t] is where track t was described, 0 when it has no line
bool frames_addressable(const cdrom_toc &toc, const unsigned *lines)
{
	// The sum runs over the whole disc, so the track named in the message is the one that crosses
	// the limit, which need not be the longest. The cast on the first term makes the addition
	// 64-bit. padframes is left out because the GDI parser has already counted those frames in
	// frames.
	u64 total = 0;
	for (u32 t = 0; t < toc.numtrks; t++)
	{
		const cdrom_track_info &track = toc.tracks[t];
		total += u64(track.pregap) + track.frames + track.extraframes + track.postgap;
		if (total > CD_MAX_COUNT)
		{
			if (lines && lines[t])
				std::printf("ERROR: track %u runs past the last frame a disc can number (line %u)\n", t + 1, lines[t]);
			else
				std::printf("ERROR: track %u runs past the last frame a disc can number\n", t + 1);
			return false;
		}
	}
	return true;
}

// The folder part of a path with its separator kept, so a file name can be appended directly:
// "games/disc.cue" gives "games/". A bare name gives an empty string, which leaves the track files
// relative to the current directory. A forward slash is looked for only when the path has no
// backslash.
std::string get_file_path(const std::string &path)
{
	std::size_t end = path.find_last_of('\\');
	if (end == std::string::npos)
		end = path.find_last_of('/');
	return (end == std::string::npos) ? std::string() : path.substr(0, end + 1);
}

// A sheet's or a track's file, which is a regular file: a folder or a device
// would read as a disc of whatever it gives. Why it does not open is said.
bool open_regular(const std::string &filename, util::core_file::ptr &file)
{
	// Asked before the open, since opening a FIFO for reading can block until something writes to
	// it.
	std::string const kind = osd_special_file_kind(filename);
	if (!kind.empty())
	{
		std::printf("ERROR: %s is not a regular file (%s)\n", filename.c_str(), kind.c_str());
		return false;
	}
	// Cleared first so that a value left by an earlier call is not reported as the reason if the
	// open fails without setting errno.
	errno = 0;
	if (util::core_file::open(filename, OPEN_FLAG_READ, file) != osd_file::error::NONE)
	{
		std::printf("ERROR: could not open %s: %s\n", filename.c_str(), osd_open_failure_reason(filename, errno).c_str());
		return false;
	}
	return true;
}

// the size of a track's data file, which holds at least one byte; false, said, otherwise
bool data_file_size(const std::string &filename, u64 &size)
{
	util::core_file::ptr file;
	if (!open_regular(filename, file))
		return false;
	size = file->size();
	if (size != 0)
		return true;
	std::printf("ERROR: data file %s is empty\n", filename.c_str());
	return false;
}

// big-endian fields; false when the file ends first
bool read_uint16(util::core_file &file, u32 &value)
{
	u8 bytes[2];
	if (file.read(bytes, 2) != 2)
		return false;
	value = (u32(bytes[0]) << 8) | bytes[1];
	return true;
}

bool read_uint32(util::core_file &file, u32 &value)
{
	u8 bytes[4];
	if (file.read(bytes, 4) != 4)
		return false;
	// The bytes are widened to u32 before shifting; a u8 would be promoted to a signed int, and a
	// top byte of 0x80 or more shifted by 24 would not fit in it.
	value = (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | bytes[3];
	return true;
}

bool read_uint64(util::core_file &file, u64 &value)
{
	u32 high, low;
	// The high word comes first in the file, and || keeps the two reads in that order.
	if (!read_uint32(file, high) || !read_uint32(file, low))
		return false;
	value = (u64(high) << 32) | low;
	return true;
}

// WAV fields are little-endian, unlike the NRG fields that the read_uint functions take.
u32 le32(const u8 *bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

u32 le16(const u8 *bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8);
}

// the data length of a 44.1 kHz 16-bit stereo PCM WAV file and where its data starts; 0 on failure
u32 parse_wav_sample(const std::string &filename, u32 &dataoffs)
{
	util::core_file::ptr file;
	if (!open_regular(filename, file))
		return 0;
	u8 buf[4];
	// offset follows the file position through each read and seek from here on, and ends up as the
	// start of the sample data. Any step that moves the file must move offset by the same amount.
	u32 offset = file->read(buf, 4);
	if (offset < 4)
	{
		std::printf("ERROR: unexpected RIFF offset %lu (%s)\n", (unsigned long)offset, filename.c_str());
		return 0;
	}
	if (std::memcmp(buf, "RIFF", 4) != 0)
	{
		std::printf("ERROR: could not find RIFF header (%s)\n", filename.c_str());
		return 0;
	}
	offset += file->read(buf, 4);
	if (offset < 8)
	{
		std::printf("ERROR: unexpected size offset %lu (%s)\n", (unsigned long)offset, filename.c_str());
		return 0;
	}
	// The length the RIFF header claims, used to bound the chunk search. The real length of the
	// file is checked separately once the data chunk is found.
	u32 const filesize = le32(buf);
	offset += file->read(buf, 4);
	if (offset < 12)
	{
		std::printf("ERROR: unexpected WAVE offset %lu (%s)\n", (unsigned long)offset, filename.c_str());
		return 0;
	}
	if (std::memcmp(buf, "WAVE", 4) != 0)
	{
		std::printf("ERROR: could not find WAVE header (%s)\n", filename.c_str());
		return 0;
	}

	// chunks up to one with the id given; its length, or false at the RIFF end
	auto const find_chunk = [&] (const char *id, u32 &length) -> bool
	{
		for (;;)
		{
			u8 header[8];
			// A chunk header is a four-byte id followed by a four-byte length that does not count
			// the header. On a match the file and offset both stand at the first byte of the
			// chunk's body.
			if (file->read(header, 8) != 8)
				return false;
			offset += 8;
			length = le32(&header[4]);
			if (std::memcmp(header, id, 4) == 0)
				return true;
			// The sum is made in 64 bits because a length near 4 GB would wrap a 32-bit one and
			// let the search go on.
			if ((u64(offset) + length >= filesize) || (file->seek(length, SEEK_CUR) != 0))
				return false;
			offset += length;
		}
	};

	u32 length;
	if (!find_chunk("fmt ", length))
	{
		std::printf("ERROR: could not find fmt tag (%s)\n", filename.c_str());
		return 0;
	}
	// Zeroed so that a fmt chunk shorter than 16 bytes leaves its absent fields at 0, which the
	// checks below refuse. A 14-byte chunk, for example, gives 0 bits per sample.
	u8 fmt[16] = {};
	file->read(fmt, std::min<u32>(length, 16));
	u32 const format = le16(&fmt[0]);
	u32 const channels = le16(&fmt[2]);
	u32 const rate = le32(&fmt[4]);
	u32 const bits = le16(&fmt[14]);
	// Format 1 is plain PCM. The four checks together pin the data to CD audio's own layout, so
	// the bytes can be cut into frames without conversion.
	if (format != 1)
	{
		std::printf("ERROR: unsupported format %u - only PCM is supported (%s)\n", format, filename.c_str());
		return 0;
	}
	if (channels != 2)
	{
		std::printf("ERROR: unsupported number of channels %u - only stereo is supported (%s)\n", channels, filename.c_str());
		return 0;
	}
	if (rate != WAV_SAMPLE_RATE_HZ)
	{
		std::printf("ERROR: unsupported samplerate %u - only 44100 is supported (%s)\n", rate, filename.c_str());
		return 0;
	}
	if (bits != 16)
	{
		std::printf("ERROR: unsupported bits/sample %u - only 16 is supported (%s)\n", bits, filename.c_str());
		return 0;
	}
	// At most 16 bytes were read, so a longer fmt chunk is skipped to its end; with a length of 18
	// this moves 2 bytes on. Without it the next chunk header would be read from the wrong place
	// while offset counted the full length.
	if ((length > 16) && (file->seek(length - 16, SEEK_CUR) != 0))
		return 0;
	offset += length;

	if (!find_chunk("data", length))
	{
		std::printf("ERROR: could not find data tag (%s)\n", filename.c_str());
		return 0;
	}
	if (length == 0)
	{
		std::printf("ERROR: empty data block (%s)\n", filename.c_str());
		return 0;
	}
	// A cut file is refused here, so the caller may turn the whole length into frames.
	if (u64(offset) + length > file->size())
	{
		std::printf("ERROR: data block of %u bytes runs past the end of the file (%s)\n", length, filename.c_str());
		return 0;
	}
	dataoffs = offset;
	return length;
}

void clear_track(cdrom_track_info &track)
{
	// Drops anything set earlier, so callers clear a track before they fill in its type, frames or
	// gaps.
	track = cdrom_track_info();
	track.subtype = CD_SUB_NONE;
	track.pgsub = CD_SUB_NONE;
}

// a new track number (1-based) of a sheet, or false with a message
bool track_in_range(long number)
{
	// Called before a number is used as an index into the CD_MAX_TRACKS entries of the track
	// tables.
	if ((number >= 1) && (number <= long(CD_MAX_TRACKS)))
		return true;
	std::printf("ERROR: track number %ld out of range (1 to %u)\n", number, CD_MAX_TRACKS);
	return false;
}

// tracks are numbered from 1, each one more than the track before it
bool track_follows(long number, int previous, unsigned line)
{
	if (!track_in_range(number))
		return false;
	// number counts from 1 and previous is a 0-based index, -1 before the first track. So previous
	// -1 accepts track 1, and previous 0, which is track 1, accepts track 2.
	if (number == previous + 2)
		return true;
	if (previous < 0)
		std::printf("ERROR: the first track is track %ld, not track 1 (line %u)\n", number, line);
	else
		std::printf("ERROR: track %ld does not follow track %d (line %u)\n", number, previous + 1, line);
	return false;
}

// Lines that change the current track pass through here first, because trknum is still -1 until a
// TRACK line is read and would index before the tables.
bool track_started(int trknum, const char *keyword)
{
	if (trknum >= 0)
		return true;
	std::printf("ERROR: %s before the first TRACK\n", keyword);
	return false;
}

// The bytes one frame takes in the file, with any subcode stored beside it: 2352 of data and 96 of
// subcode make 2448. Parsers divide by it, so they refuse a track whose datasize is 0 first.
u32 bytes_per_frame(const cdrom_track_info &track) { return track.datasize + track.subsize; }

// A sheet's lines through the one text reader: marks, UTF-16, CR LF. A line
// it passes over (a NUL, past the limit) is said and ends the sheet, whose
// meaning it would change.
class line_reader
{
public:
	// a FIFO, folder or device is refused, as the file layer refuses them
	explicit line_reader(const char *path)
	{
		// The sheet is read into memory in one go, and the lines are then taken from that copy.
		if (!osd_file::read_whole(path, m_text, 0, SHEET_BYTES_MAX))
		{
			std::printf("ERROR: could not open %s: %s\n", path, (errno == EFBIG)
					? util::string_format("it is larger than %u bytes", unsigned(SHEET_BYTES_MAX)).c_str() : osd_open_failure_reason(path, errno).c_str());
			return;
		}
		if (util::core_file::open_ram(m_text.data(), m_text.size(), OPEN_FLAG_READ, m_file) != osd_file::error::NONE)
		{
			std::printf("ERROR: could not open %s: out of memory\n", path);
			return;
		}
		// Set last, so opened() is false after any of the failures above. The callback captures
		// this object's address, and it runs while a line is being fetched.
		m_reader = std::make_unique<util::text_line_reader>(*m_file,
				[this] (unsigned line, const std::string &what)
				{
					// The reader's wording says the line is ignored, but here the sheet is
					// refused, so that part of the message is cut off.
					std::string reason = what;
					if (std::size_t const cut = reason.find(" and is ignored"); cut != std::string::npos)
						reason.erase(cut);
					std::printf("ERROR: line %u %s\n", line, reason.c_str());
					too_long = true;
				},
				LINE_CHARACTERS_MAX);
	}

	// the reader's messages name this object
	line_reader(const line_reader &) = delete;
	line_reader &operator=(const line_reader &) = delete;

	bool opened() const { return bool(m_reader); }

	// the next line, with a line end as the tokens expect; false at the end,
	// or with a message for a line passed over
	bool next(std::string &line)
	{
		// too_long is tested twice. The first test keeps the sheet ended once a line was passed
		// over; the second catches the callback setting it during this very call, when the reader
		// may already have gone on to a later line. Callers see false either way and must look at
		// too_long to tell a refusal from the end.
		if (!m_reader || too_long || !m_reader->next(line) || too_long)
			return false;
		number = m_reader->line_number();
		line += '\n';
		return true;
	}

	unsigned number = 0;    // of the line last read, from 1
	bool too_long = false;  // a line was passed over: the sheet is refused

private:
	// The reader is built on *m_file, and m_file on the bytes of m_text. Members are destroyed in
	// reverse order of declaration, so each goes before what it was built on; keep this order.
	std::string m_text;
	util::core_file::ptr m_file;
	std::unique_ptr<util::text_line_reader> m_reader;
};

// the next token of a whole line from position i
int tokenize(const std::string &line, int i, char *token)
{
	// The pointer carries no size, so token must have room for TOKEN_BYTES characters, as every
	// token_buffer has.
	return tokenize(line.c_str(), i, int(line.size()), token, TOKEN_BYTES);
}

std::string lower_case(std::string text)
{
	// Taken as unsigned char because std::tolower is undefined for negative values, which a plain
	// char gives for non-ASCII bytes on many platforms.
	std::transform(text.begin(), text.end(), text.begin(), [] (unsigned char c) { return char(std::tolower(c)); });
	return text;
}

} // anonymous namespace


//-------------------------------------------------
//  CUE sheets
//-------------------------------------------------

chd_error chdcd_parse_cue(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	// The work takes two passes. The loop over the lines records types, indexes and gaps; the loop
	// over the tracks then works out byte offsets and frame counts, which it cannot do earlier
	// because a track's length depends on where the next one starts.
	line_reader infile(tocfname);
	if (!infile.opened())
		return CHDERR_FILE_NOT_FOUND;
	std::string const path = get_file_path(tocfname);

	// The 0-based index of the track being described, -1 before the first TRACK line.
	int trknum = -1;
	std::string lastfname;
	// These carry a WAVE file's data length and start from its FILE line to the next TRACK line,
	// which takes them and sets wavlen back to 0.
	u32 wavlen = 0, wavoffs = 0;
	// where each track's TRACK and INDEX 01 lines are, 0 before them
	std::array<unsigned, CD_MAX_TRACKS> track_line{}, index_line{};
	std::string line;
	token_buffer token;
	while (infile.next(line))
	{
		int i = tokenize(line, 0, token);
		if (!std::strcmp(token, "FILE"))
		{
			token_buffer name;
			i = tokenize(line, i, name);
			lastfname = path + name;
			i = tokenize(line, i, token);
			// the order applies to the next track, when there is room for one
			bool const has_next = trknum + 1 < int(CD_MAX_TRACKS);
			if (!std::strcmp(token, "BINARY"))
			{
				// A FILE line stands before the TRACK it belongs to, so the order is stored one
				// entry ahead of the current track.
				if (has_next)
					outinfo.track[trknum + 1].swap = false;
			}
			else if (!std::strcmp(token, "MOTOROLA"))
			{
				if (has_next)
					outinfo.track[trknum + 1].swap = true;
			}
			else if (!std::strcmp(token, "WAVE"))
			{
				wavlen = parse_wav_sample(lastfname, wavoffs);
				if (!wavlen)
				{
					std::printf("ERROR: couldn't read [%s] or not a valid .WAV\n", lastfname.c_str());
					return CHDERR_INVALID_DATA;
				}
			}
			else
			{
				std::printf("ERROR: Unhandled track type %s\n", token);
				return CHDERR_UNSUPPORTED_FORMAT;
			}
		}
		else if (!std::strcmp(token, "TRACK"))
		{
			i = tokenize(line, i, token);
			u32 number;
			// The || matters: number is set only when count_on_line succeeds.
			if (!count_on_line(token, "track number", infile.number, number) || !track_follows(long(number), trknum, infile.number))
				return CHDERR_INVALID_DATA;
			trknum = int(number - 1);
			track_line[trknum] = infile.number;
			cdrom_track_info &track = outtoc.tracks[trknum];
			chdcd_track_source &source = outinfo.track[trknum];

			// Must come before the WAV values are stored, as it would wipe the frame count.
			clear_track(track);
			if (wavlen != 0)
			{
				track.trktype = CD_TRACK_AUDIO;
				// Whole frames only; a remainder shorter than a frame is dropped.
				track.frames = wavlen / CD_MAX_SECTOR_DATA;
				// Not 0 for a WAV file, as the data lies behind the RIFF and chunk headers. The
				// second pass relies on this: a non-zero offset tells it that the frames are
				// already known.
				source.offset = wavoffs;
				wavlen = 0;
			}
			else
				source.offset = 0;
			// All ones stands for "no INDEX 00 seen", since 0 is a valid time for that index.
			source.idx0offs = ~u32(0);
			source.idx1offs = 0;
			// Tracks under the same FILE line get equal names, and the second pass compares the
			// names to find out which tracks share a file.
			source.fname = lastfname;

			i = tokenize(line, i, token);
			// clear_track left datasize at 0, so a 0 after this call means that the type was not
			// recognized.
			cdrom_convert_type_string_to_track_info(token, &track);
			if (track.datasize == 0)
			{
				std::printf("ERROR: Unknown track type [%s].  Contact VEXODEV.\n", token);
				return CHDERR_UNSUPPORTED_FORMAT;
			}
			i = tokenize(line, i, token);
			if (token[0])
				cdrom_convert_subtype_string_to_track_info(token, &track);
		}
		else if (!std::strcmp(token, "INDEX"))
		{
			if (!track_started(trknum, "INDEX"))
				return CHDERR_INVALID_DATA;
			i = tokenize(line, i, token);
			u32 index;
			if (!count_on_line(token, "index number", infile.number, index))
				return CHDERR_INVALID_DATA;
			i = tokenize(line, i, token);
			u32 frames;
			if (!time_on_line(token, infile.number, frames))
				return CHDERR_INVALID_DATA;
			cdrom_track_info &track = outtoc.tracks[trknum];
			chdcd_track_source &source = outinfo.track[trknum];
			// Indexes from 2 up have their number and time checked, but they change nothing in the
			// track.
			if (index == 0)
				source.idx0offs = frames;
			else if (index == 1)
			{
				source.idx1offs = frames;
				index_line[trknum] = infile.number;
				// Checked before the subtraction below, which is unsigned and would wrap to a huge
				// pregap.
				if ((source.idx0offs != ~u32(0)) && (frames < source.idx0offs))
				{
					std::printf("ERROR: INDEX 01 of track %d comes before its INDEX 00 (line %u)\n", trknum + 1, infile.number);
					return CHDERR_INVALID_DATA;
				}
				// With INDEX 00 at 03:00:00 (13500) and INDEX 01 at 03:02:00 (13650), the pregap
				// is 150 frames and is marked with the track's own type. If a PREGAP line already
				// gave a gap, or there is no INDEX 00, the other branch moves idx0offs up to
				// idx1offs, so the second pass can measure from idx0offs in either case.
				if ((track.pregap == 0) && (source.idx0offs != ~u32(0)))
				{
					// the frames between the two indexes are in the file
					track.pregap = source.idx1offs - source.idx0offs;
					track.pgtype = track.trktype;
					switch (track.pgtype)
					{
					case CD_TRACK_MODE1:
					case CD_TRACK_MODE2_FORM1:
						track.pgdatasize = 2048;
						break;
					case CD_TRACK_MODE2:
					case CD_TRACK_MODE2_FORM_MIX:
						track.pgdatasize = 2336;
						break;
					case CD_TRACK_MODE2_FORM2:
						track.pgdatasize = 2324;
						break;
					// Raw and audio types, whose frames are stored in full.
					default:
						track.pgdatasize = 2352;
						break;
					}
				}
				else
					source.idx0offs = source.idx1offs;
			}
		}
		else if (!std::strcmp(token, "PREGAP") || !std::strcmp(token, "POSTGAP"))
		{
			// The second letter tells PREGAP from POSTGAP. It has to be looked at now, because the
			// next tokenize call overwrites token.
			bool const pregap = token[1] == 'R';
			if (!track_started(trknum, pregap ? "PREGAP" : "POSTGAP"))
				return CHDERR_INVALID_DATA;
			i = tokenize(line, i, token);
			if (!time_on_line(token, infile.number, pregap ? outtoc.tracks[trknum].pregap : outtoc.tracks[trknum].postgap))
				return CHDERR_INVALID_DATA;
		}
	}
	// The loop also ends on a refused line, whose message has been printed already.
	if (infile.too_long)
		return CHDERR_INVALID_DATA;

	outtoc.numtrks = u32(trknum + 1);
	// a track's place in its file as a byte offset the track records can hold
	auto const offset_fits = [&] (int trk, u64 offset)
	{
		// Offsets are worked out in 64 bits and stored in 32, so anything above 4294967295 would
		// be cut to a wrong place in the file.
		if (offset <= ~u32(0))
			return true;
		std::printf("ERROR: track %d starts past the offsets a track can record (line %u)\n", trk + 1, track_line[trk]);
		return false;
	};
	// a track's frames lie in its file, and it has one at least
	auto const within_file = [&] (int trk, u64 filesize)
	{
		// For a WAV track this is not consulted; its length was checked against the file when the
		// FILE line was read.
		u64 const end = outinfo.track[trk].offset + u64(outtoc.tracks[trk].frames) * bytes_per_frame(outtoc.tracks[trk]);
		if ((outtoc.tracks[trk].frames != 0) && (end <= filesize))
			return true;
		std::printf("ERROR: track %d %s its file %s (line %u)\n", trk + 1, outtoc.tracks[trk].frames ? "runs past the end of" : "holds no frame of",
				outinfo.track[trk].fname.c_str(), index_line[trk]);
		return false;
	};
	// The order must be ascending: a track that shares its file with the one before takes its
	// offset from that track's finished offset and frame count.
	for (int trk = 0; trk < int(outtoc.numtrks); trk++)
	{
		cdrom_track_info &track = outtoc.tracks[trk];
		chdcd_track_source &source = outinfo.track[trk];
		if (!index_line[trk])
		{
			std::printf("ERROR: track %d has no INDEX 01 (line %u)\n", trk + 1, track_line[trk]);
			return CHDERR_INVALID_DATA;
		}

		// CD audio in a sheet's files is little-endian, whatever the FILE line says
		if (track.trktype == CD_TRACK_AUDIO)
			source.swap = true;
		// a WAV track knows its frames already
		if (source.offset != 0)
			continue;

		u64 filesize = 0;
		if (!data_file_size(source.fname, filesize))
			return CHDERR_FILE_NOT_FOUND;
		u32 const bytes = bytes_per_frame(track);
		// No later track marks the end of the last one, so it runs to the end of its file.
		if (trk == int(outtoc.numtrks) - 1)
		{
			if ((trk > 0) && (source.fname == outinfo.track[trk - 1].fname))
			{
				u64 const offset = outinfo.track[trk - 1].offset + u64(outtoc.tracks[trk - 1].frames) * bytes;
				if (!offset_fits(trk, offset))
					return CHDERR_INVALID_DATA;
				source.offset = u32(offset);
				// The comparison guards the unsigned subtraction. A track that starts at or past
				// the end of the file gets 0 frames, which within_file then refuses. The limit of
				// CD_MAX_COUNT is applied before the cast, so a very large file cannot wrap to a
				// small count.
				track.frames = (filesize > offset) ? u32(std::min<u64>((filesize - offset) / bytes, CD_MAX_COUNT)) : 0;
			}
			else
			{
				source.offset = 0;
				track.frames = u32(std::min<u64>(filesize / bytes, CD_MAX_COUNT));
			}
		}
		else if (source.fname == outinfo.track[trk + 1].fname)
		{
			// Keeps the subtraction below from wrapping when the indexes of two neighbours run
			// backwards.
			if (outinfo.track[trk + 1].idx0offs < source.idx0offs)
			{
				std::printf("ERROR: track %d starts before track %d in their file (line %u)\n", trk + 2, trk + 1, index_line[trk + 1]);
				return CHDERR_INVALID_DATA;
			}
			// Measured from INDEX 00 to INDEX 00, so a pregap stored in the file counts among its
			// own track's frames. If this track starts at 0 and the next at 13500, this one has
			// 13500 frames.
			track.frames = outinfo.track[trk + 1].idx0offs - source.idx0offs;
			// the first track of its file starts the file
			bool const first_in_file = (trk == 0) || (outinfo.track[trk - 1].fname != source.fname);
			// The times on INDEX lines count frames, not bytes, so the place is built up from the
			// track before, at that track's own frame size. After a first track of 13500 frames of
			// 2352 bytes, the second starts at byte 31752000.
			u64 const offset = first_in_file ? 0 : (outinfo.track[trk - 1].offset + u64(outtoc.tracks[trk - 1].frames) * bytes_per_frame(outtoc.tracks[trk - 1]));
			if (!offset_fits(trk, offset))
				return CHDERR_INVALID_DATA;
			source.offset = u32(offset);
			if (track.frames == 0)
			{
				std::printf("ERROR: unable to determine size of track %d, missing INDEX 01 markers?\n", trk + 1);
				return CHDERR_INVALID_DATA;
			}
		}
		else
		{
			// The next track has another file, so this one runs to the end of its own.
			source.offset = 0;
			track.frames = u32(std::min<u64>(filesize / bytes, CD_MAX_COUNT));
		}
		if (!within_file(trk, filesize))
			return CHDERR_INVALID_DATA;
	}
	return frames_addressable(outtoc, track_line.data()) ? CHDERR_NONE : CHDERR_INVALID_DATA;
}


//-------------------------------------------------
//  cdrdao TOC files
//-------------------------------------------------

chd_error chdcd_parse_cdrdao(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	// One pass is enough here: each file line gives the place and length of its own track, without
	// looking at the tracks around it.
	line_reader infile(tocfname);
	if (!infile.opened())
		return CHDERR_FILE_NOT_FOUND;
	std::string const path = get_file_path(tocfname);

	int trknum = -1;
	std::array<unsigned, CD_MAX_TRACKS> track_line{};
	std::string line;
	token_buffer token;
	while (infile.next(line))
	{
		int i = tokenize(line, 0, token);
		if (!std::strcmp(token, "TRACK"))
		{
			// trknum + 2 is the 1-based number of the track about to start. TRACK lines carry no
			// number in this format, so they are counted, and the count is checked before it
			// becomes an index.
			if (!track_in_range(trknum + 2))
				return CHDERR_INVALID_DATA;
			track_line[trknum + 1] = infile.number;
			cdrom_track_info &track = outtoc.tracks[trknum + 1];
			clear_track(track);
			i = tokenize(line, i, token);
			cdrom_convert_type_string_to_track_info(token, &track);
			if (track.datasize == 0)
			{
				std::printf("ERROR: Unknown track type [%s].  Contact VEXODEV.\n", token);
				return CHDERR_UNSUPPORTED_FORMAT;
			}
			i = tokenize(line, i, token);
			if (token[0])
				cdrom_convert_subtype_string_to_track_info(token, &track);
			// Moved on last, once the line's type has been accepted; until then the new track is
			// addressed as trknum + 1.
			trknum++;
		}
		else if (!std::strcmp(token, "DATAFILE") || !std::strcmp(token, "AUDIOFILE") || !std::strcmp(token, "FILE"))
		{
			if (!track_started(trknum, token))
				return CHDERR_INVALID_DATA;
			cdrom_track_info &track = outtoc.tracks[trknum];
			chdcd_track_source &source = outinfo.track[trknum];
			u32 const bytes = bytes_per_frame(track);

			token_buffer name;
			i = tokenize(line, i, name);
			source.fname = path + name;

			i = tokenize(line, i, token);
			// SWAP is optional. When it is there, one more word is read so that token holds the
			// start position in both cases.
			source.swap = !std::strcmp(token, "SWAP");
			if (source.swap)
				i = tokenize(line, i, token);

			u64 offset = 0;
			u32 frames = 0;
			// A number after '#' is a byte offset, while a plain time is a frame position to be
			// multiplied by the frame size. "#1000" starts at byte 1000; "00:02:00" with 2352-byte
			// frames starts at 150 * 2352 = 352800.
			if (token[0] == '#')
			{
				if (!time_on_line(&token[1], infile.number, frames))
					return CHDERR_INVALID_DATA;
				offset = frames;
			}
			else if (std::isdigit(u8(token[0])))
			{
				if (!time_on_line(token, infile.number, frames))
					return CHDERR_INVALID_DATA;
				offset = u64(frames) * bytes;
			}

			i = tokenize(line, i, token);
			if (std::isdigit(u8(token[0])))
			{
				u32 length;
				if (!time_on_line(token, infile.number, length))
					return CHDERR_INVALID_DATA;
				// With two more times on the line, the first is a further start offset and the
				// second is the length. For "#0 00:02:00 10:00:00" and 2352-byte frames, the
				// offset becomes 352800 and the track has 45000 frames. With one more time, that
				// time is the length.
				tokenize(line, i, token);
				if (std::isdigit(u8(token[0])))
				{
					offset += u64(length) * bytes;
					if (!time_on_line(token, infile.number, track.frames))
						return CHDERR_INVALID_DATA;
				}
				else
					track.frames = length;
			}
			else if ((trknum == 0) && (offset != 0) && (bytes != 0))
			{
				// The first track's line may give a single time, which is then its length and not
				// its start. "10:00:00" was turned into 45000 * bytes above; dividing gives the
				// 45000 frames back, and the track starts at 0.
				track.frames = u32(offset / bytes);
				offset = 0;
			}
			else
				track.frames = 0;
			if (offset > ~u32(0))
			{
				std::printf("ERROR: track %d starts past the offsets a track can record (line %u)\n", trknum + 1, infile.number);
				return CHDERR_INVALID_DATA;
			}
			source.offset = u32(offset);
			// the frames a line gives lie in its file
			if (track.frames != 0)
			{
				u64 filesize = 0;
				if (!data_file_size(source.fname, filesize))
					return CHDERR_FILE_NOT_FOUND;
				if (offset + u64(track.frames) * bytes > filesize)
				{
					std::printf("ERROR: track %d runs past the end of its file %s (line %u)\n", trknum + 1, source.fname.c_str(), infile.number);
					return CHDERR_INVALID_DATA;
				}
			}
		}
		else if (!std::strcmp(token, "START"))
		{
			if (!track_started(trknum, "START"))
				return CHDERR_INVALID_DATA;
			tokenize(line, i, token);
			if (!time_on_line(token, infile.number, outtoc.tracks[trknum].pregap))
				return CHDERR_INVALID_DATA;
		}
	}
	if (infile.too_long)
		return CHDERR_INVALID_DATA;
	outtoc.numtrks = u32(trknum + 1);
	return frames_addressable(outtoc, track_line.data()) ? CHDERR_NONE : CHDERR_INVALID_DATA;
}


//-------------------------------------------------
//  GDI files
//-------------------------------------------------

chd_error chdcd_parse_gdi(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	line_reader infile(tocfname);
	if (!infile.opened())
		return CHDERR_FILE_NOT_FOUND;
	std::string const path = get_file_path(tocfname);
	// Set before any line is read; chdcd_parse_toc has already reset the rest of the table.
	outtoc.flags = CD_FLAG_GDROM;

	std::string line;
	if (!infile.next(line))
		return CHDERR_INVALID_DATA;
	std::string_view count(line);
	// The line ends in the '\n' that next() appends, so it is trimmed before being parsed as a
	// number.
	while (!count.empty() && std::isspace(u8(count.back())))
		count.remove_suffix(1);
	while (!count.empty() && std::isspace(u8(count.front())))
		count.remove_prefix(1);
	u32 tracks;
	// Copied into a string because count_on_line needs a NUL-terminated text, which the trimmed
	// view is not. The temporary lives until the call returns.
	if (!count_on_line(std::string(count).c_str(), "track count", infile.number, tracks))
		return CHDERR_INVALID_DATA;
	long const numtracks = long(tracks);
	if (numtracks > long(CD_MAX_TRACKS))
	{
		std::printf("ERROR: %ld tracks (at most %u)\n", numtracks, CD_MAX_TRACKS);
		return CHDERR_INVALID_DATA;
	}
	outtoc.numtrks = u32(numtracks);

	std::array<unsigned, CD_MAX_TRACKS> track_line{};
	for (long i = 0; i < numtracks; i++)
	{
		if (!infile.next(line))
		{
			// When too_long is set the reader has already said why, so no second message is
			// printed.
			if (!infile.too_long)
				std::printf("ERROR: track line %ld is missing\n", i + 1);
			return CHDERR_INVALID_DATA;
		}
		std::vector<std::string> words;
		// strtok writes NULs into line, which is not used again before the next line replaces it;
		// the words are copied out. It knows nothing of quotes, so a quoted name is put together
		// again below.
		for (char *word = std::strtok(line.data(), " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n"))
			words.emplace_back(word);
		// The five fields are the track number, its first frame, its type, its frame size and its
		// file name.
		if (words.size() < 5)
		{
			std::printf("ERROR: track line %ld is incomplete\n", i + 1);
			return CHDERR_INVALID_DATA;
		}
		u32 number;
		// i - 1 is the index of the track before, -1 on the first line. The numbers must therefore
		// run 1, 2, 3 and so on, and trknum always equals i.
		if (!count_on_line(words[0].c_str(), "track number", infile.number, number) || !track_follows(long(number), int(i) - 1, infile.number))
			return CHDERR_INVALID_DATA;
		u32 const trknum = u32(number - 1);
		track_line[trknum] = infile.number;
		u32 first;
		if (!time_on_line(words[1].c_str(), infile.number, first))
			return CHDERR_INVALID_DATA;
		u32 type, framesize;
		if (!count_on_line(words[2].c_str(), "track type", infile.number, type) || !count_on_line(words[3].c_str(), "frame size", infile.number, framesize))
			return CHDERR_INVALID_DATA;
		// Refused here because the file size is divided by it below.
		if (framesize == 0)
		{
			std::printf("ERROR: track %u has a frame size of 0\n", trknum + 1);
			return CHDERR_INVALID_DATA;
		}
		// a quoted name runs over the words up to its closing quote
		std::string name = words[4];
		// The words "my and track.bin" are joined into "my track.bin", and the quotes are then
		// removed. The size test is for a word that is a lone quote: it is the opening one, though
		// back() would also match it as the closing one. Several blanks in a row inside a name
		// become one space.
		for (std::size_t w = 5; (name[0] == '"') && ((name.size() < 2) || (name.back() != '"')) && (w < words.size()); w++)
			name += ' ' + words[w];
		name.erase(std::remove(name.begin(), name.end(), '"'), name.end());

		cdrom_track_info &track = outtoc.tracks[trknum];
		chdcd_track_source &source = outinfo.track[trknum];
		clear_track(track);
		source.swap = false;
		if ((type == 4) && (framesize == 2352))
		{
			track.trktype = CD_TRACK_MODE1_RAW;
			track.datasize = 2352;
		}
		else if ((type == 4) && (framesize == 2048))
		{
			track.trktype = CD_TRACK_MODE1;
			track.datasize = 2048;
		}
		else if (type == 0)
		{
			track.trktype = CD_TRACK_AUDIO;
			track.datasize = 2352;
			source.swap = true;
		}
		else
		{
			// a track of no data size would read as anything, never failing
			std::printf("ERROR: Unknown track type [%u] with %u-byte frames (line %u)\n", type, framesize, infile.number);
			return CHDERR_UNSUPPORTED_FORMAT;
		}
		source.offset = 0;
		source.fname = path + name;
		u64 filesize = 0;
		if (!data_file_size(source.fname, filesize))
			return CHDERR_FILE_NOT_FOUND;
		// Whole frames; a shorter remainder at the end of the file is dropped.
		u64 const frames = filesize / framesize;
		if (frames > CD_MAX_COUNT)
		{
			std::printf("ERROR: track %u has more frames than a disc can number (line %u)\n", trknum + 1, infile.number);
			return CHDERR_INVALID_DATA;
		}
		track.frames = u32(frames);
		// where the track starts, until the offsets are worked out
		track.physframeofs = first;
	}

	// Fills the gap between a track's last frame and the next track's start. If track 1 starts at
	// 0 with 600 frames and track 2 starts at 45000, then track 1 gets frames 45000 and padframes
	// 44400, so padframes tells how many of its frames have no data in the file. A next track that
	// starts no later than that end changes nothing.
	for (u32 i = 1; i < outtoc.numtrks; i++)
	{
		cdrom_track_info &previous = outtoc.tracks[i - 1];
		u64 const previous_end = u64(previous.physframeofs) + previous.frames;
		if (outtoc.tracks[i].physframeofs > previous_end)
		{
			u64 const gap = outtoc.tracks[i].physframeofs - previous_end;
			// Both terms are 64-bit, and the check comes before the gap is cut to 32 bits.
			if (u64(previous.frames) + gap > CD_MAX_COUNT)
			{
				std::printf("ERROR: track %u runs past the last frame a disc can number (line %u)\n", i, track_line[i - 1]);
				return CHDERR_INVALID_DATA;
			}
			previous.frames += u32(gap);
			previous.padframes = u32(gap);
		}
	}
	return frames_addressable(outtoc, track_line.data()) ? CHDERR_NONE : CHDERR_INVALID_DATA;
}


//-------------------------------------------------
//  Nero NRG images
//-------------------------------------------------

chd_error chdcd_parse_nero(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	util::core_file::ptr infile;
	if (!open_regular(tocfname, infile))
		return CHDERR_FILE_NOT_FOUND;
	u64 const filesize = infile->size();

	u8 footer[12] = {};
	// The last 12 bytes are the "NER5" mark and a big-endian 64-bit offset of the first chunk. The
	// size is tested first, so the seek cannot go before the start of the file.
	if ((filesize < sizeof(footer)) || (infile->seek(-12, SEEK_END) != 0) || (infile->read(footer, 12) != 12) || std::memcmp(footer, "NER5", 4))
	{
		std::printf("ERROR: Not a Nero 5.5 or later image!\n");
		return CHDERR_UNSUPPORTED_VERSION;
	}
	if (footer[4] || footer[5] || footer[6] || footer[7])
	{
		std::printf("ERROR: File size is > 4GB, this version of HUNKPRESS cannot handle it.");
		return CHDERR_UNSUPPORTED_FORMAT;
	}
	// The upper four bytes were found to be zero, so the lower four hold the whole offset.
	u64 chain_offset = (u32(footer[8]) << 24) | (u32(footer[9]) << 16) | (u32(footer[10]) << 8) | footer[11];

	// every chunk lies further on than the one before, so the walk ends at the file's end at the latest
	for (;;)
	{
		u8 chunkid[4];
		u32 chunksize;
		// Each chunk starts with a four-byte id and a four-byte size, hence the 8 bytes that must
		// still fit in the file.
		if ((chain_offset + 8 > filesize) || (infile->seek(s64(chain_offset), SEEK_SET) != 0) || (infile->read(chunkid, 4) != 4) || !read_uint32(*infile, chunksize))
		{
			std::printf("ERROR: Chunk chain runs past the end of the file\n");
			return CHDERR_INVALID_DATA;
		}
		if (!std::memcmp(chunkid, "END!", 4))
			break;

		// Other chunks are passed over by their size until "END!" is met.
		if (!std::memcmp(chunkid, "DAOX", 4))
		{
			u8 numbers[2];
			// The two bytes after the first 20 are the numbers of the first and last track.
			// Reading them leaves the file at the first track entry, 22 bytes into the chunk,
			// where the loop below expects it.
			if ((infile->seek(20, SEEK_CUR) != 0) || (infile->read(numbers, 2) != 2))
			{
				std::printf("ERROR: Chunk chain runs past the end of the file\n");
				return CHDERR_INVALID_DATA;
			}
			if (!track_in_range(numbers[0]) || !track_in_range(numbers[1]) || (numbers[1] < numbers[0]))
				return CHDERR_INVALID_DATA;
			// Tracks 1 to 12 give 12 entries. The table is filled from index 0, whatever the first
			// number is.
			outtoc.numtrks = u32(numbers[1] - numbers[0] + 1);
			// the track entries are the chunk's
			constexpr u32 DAOX_HEADER_BYTES = 22, DAOX_TRACK_BYTES = 42;
			// An entry is 42 bytes, as read below: 12 skipped, 2 for the size, 2 for the mode, 2
			// skipped and three 8-byte positions. Twelve tracks therefore need 22 + 504 = 526
			// bytes.
			if (u64(DAOX_HEADER_BYTES) + (u64(outtoc.numtrks) * DAOX_TRACK_BYTES) > chunksize)
			{
				std::printf("ERROR: DAOX chunk of %u bytes holds no %u track entries\n", chunksize, outtoc.numtrks);
				return CHDERR_INVALID_DATA;
			}

			u64 offset = 0;
			for (u32 track = 0; track < outtoc.numtrks; track++)
			{
				u32 size, mode;
				u64 index0, index1, track_end;
				// The seeks and reads must add up to exactly one entry, because the next turn of
				// the loop carries on from where this one stops.
				if ((infile->seek(12, SEEK_CUR) != 0) || !read_uint16(*infile, size) || !read_uint16(*infile, mode) || (infile->seek(2, SEEK_CUR) != 0)
						|| !read_uint64(*infile, index0) || !read_uint64(*infile, index1) || !read_uint64(*infile, track_end))
				{
					std::printf("ERROR: Chunk chain runs past the end of the file\n");
					return CHDERR_INVALID_DATA;
				}
				// positions within the file, which a track's 32-bit offset reaches
				if ((track_end > filesize) || (track_end > 0xffffffff) || ((offset + track_end) > 0xffffffff))
				{
					std::printf("ERROR: Track %u ends past the end of the file\n", track + 1);
					return CHDERR_INVALID_DATA;
				}

				cdrom_track_info &info = outtoc.tracks[track];
				chdcd_track_source &source = outinfo.track[track];
				source.fname = tocfname;
				source.offset = u32(offset + (index1 - index0));
				source.idx0offs = source.idx1offs = 0;
				clear_track(info);
				switch (mode)
				{
				case 0x0000:
					info.trktype = CD_TRACK_MODE1;
					source.swap = false;
					break;
				case 0x0300:
					std::printf("ERROR: Mode 2 Form 1 tracks not supported\n");
					return CHDERR_UNSUPPORTED_FORMAT;
				case 0x0500:
					std::printf("ERROR: Raw data tracks not supported\n");
					return CHDERR_UNSUPPORTED_FORMAT;
				case 0x0600:
					info.trktype = CD_TRACK_MODE2_RAW;
					source.swap = false;
					break;
				case 0x0700:
					info.trktype = CD_TRACK_AUDIO;
					source.swap = true;
					break;
				case 0x0f00:
					std::printf("ERROR: Raw data tracks with sub-channel not supported\n");
					return CHDERR_UNSUPPORTED_FORMAT;
				case 0x1000:
					std::printf("ERROR: Audio tracks with sub-channel not supported\n");
					return CHDERR_UNSUPPORTED_FORMAT;
				case 0x1100:
					std::printf("ERROR: Raw Mode 2 Form 1 tracks with sub-channel not supported\n");
					return CHDERR_UNSUPPORTED_FORMAT;
				default:
					std::printf("ERROR: Unknown track type %x, contact VEXODEV!\n", mode);
					return CHDERR_UNSUPPORTED_FORMAT;
				}
				// a reader's buffer holds one frame
				if ((size == 0) || (size > CD_MAX_SECTOR_DATA) || (index1 < index0) || (track_end < index1))
				{
					std::printf("ERROR: Track %u has no frames it can be read in\n", track + 1);
					return CHDERR_INVALID_DATA;
				}
				// The frame size comes from the entry and not from the mode. It was checked above,
				// so the divisions below cannot be by zero.
				info.datasize = size;
				// With 2352-byte frames, an index0 of 0 and an index1 of 352800 give a pregap of
				// 150. Unlike the CUE parser, which counts a pregap stored in the file in frames
				// as well, this one counts frames from index1 on.
				info.pregap = u32((index1 - index0) / size);
				info.frames = u32((track_end - index1) / size);
				offset += track_end - index1;
			}
		}
		// The size leaves out the 8-byte header. The walk seeks to this place afresh, so it does
		// not matter how much of the chunk was read, and even a chunk of size 0 moves it forward.
		chain_offset += u64(chunksize) + 8;
	}
	// There are no text lines in an image, so the message names the track alone.
	return frames_addressable(outtoc, nullptr) ? CHDERR_NONE : CHDERR_INVALID_DATA;
}


//-------------------------------------------------
//  ISO images
//-------------------------------------------------

chd_error chdcd_parse_iso(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	util::core_file::ptr infile;
	if (!open_regular(tocfname, infile))
		return CHDERR_FILE_NOT_FOUND;
	u64 const size = infile->size();

	cdrom_track_info &track = outtoc.tracks[0];
	clear_track(track);
	outinfo.track[0].fname = tocfname;
	outinfo.track[0].offset = 0;
	outinfo.track[0].swap = false;
	// An image has no header naming its frame size, so the first size that divides it evenly is
	// taken, and the order decides ties: 301056 bytes is both 147 frames of 2048 and 128 of 2352,
	// and is read as 2048.
	if (size % 2048 == 0)
	{
		track.trktype = CD_TRACK_MODE1;
		track.datasize = 2048;
	}
	else if (size % 2336 == 0)
	{
		track.trktype = CD_TRACK_MODE2;
		track.datasize = 2336;
	}
	else if (size % 2352 == 0)
	{
		track.trktype = CD_TRACK_MODE2_RAW;
		track.datasize = 2352;
	}
	else
	{
		std::printf("ERROR: Unrecognized track type\n");
		return CHDERR_UNSUPPORTED_FORMAT;
	}
	track.frames = u32(size / track.datasize);
	outtoc.numtrks = 1;
	return CHDERR_NONE;
}


//-------------------------------------------------
//  choosing the parser
//-------------------------------------------------

chd_error chdcd_parse_toc(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo)
{
	// Both results are reset before anything can fail, so no track of an earlier disc survives. A
	// parser that fails later may still leave some of its own tracks in them, so they count only
	// when CHDERR_NONE is returned.
	outtoc = cdrom_toc();
	outinfo.reset();
	if (!tocfname || (std::strlen(tocfname) > MAX_PATH_CHARACTERS))
		return CHDERR_INVALID_PARAMETER;

	// only the file's own name tells its kind, not the folders it is in
	std::string const path(tocfname);
	// The last separator of either kind ends the folder part, so a folder called "set.cue" does
	// not choose the parser.
	std::size_t const slash = path.find_last_of("/\\");
	std::string const name = lower_case((slash == std::string::npos) ? path : path.substr(slash + 1));
	// The extension is looked for anywhere in the name, so "disc.cue.bak" is read as a CUE sheet.
	// When several match, the order of the tests below decides: "disc.gdi.cue" goes to the GDI
	// parser. A name that matches none is taken for a cdrdao file.
	auto const has = [&name] (const char *extension) { return name.find(extension) != std::string::npos; };

	chd_error result;
	if (has(".gdi"))
		result = chdcd_parse_gdi(tocfname, outtoc, outinfo);
	else if (has(".cue"))
		result = chdcd_parse_cue(tocfname, outtoc, outinfo);
	else if (has(".nrg"))
		result = chdcd_parse_nero(tocfname, outtoc, outinfo);
	else if (has(".iso") || has(".cdr") || has(".toast"))
		result = chdcd_parse_iso(tocfname, outtoc, outinfo);
	else
		result = chdcd_parse_cdrdao(tocfname, outtoc, outinfo);
	// an empty or cut sheet describes no disc
	if ((result == CHDERR_NONE) && (outtoc.numtrks == 0))
	{
		std::printf("ERROR: %s describes no track\n", tocfname);
		result = CHDERR_INVALID_DATA;
	}
	return result;
}
