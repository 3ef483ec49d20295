/*
 * Keeps a disk as lists of flux cells, one list per head and quarter-track position, and converts
 * between them and the bits and sectors that disk formats deal in. Writing runs from sector
 * descriptors through encoders that append level cells to a buffer, then through a generator that
 * turns durations into start positions over one revolution. Reading runs back: a phase-locked loop
 * recovers a bit stream, a scan finds the marks, and the sectors behind them are copied out. A
 * cell's time bits thus mean a duration in a level buffer but a position in the image.
 */
#include "flopimg.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>

//-------------------------------------------------
//  the flux image
//-------------------------------------------------

floppy_image::floppy_image(int tracks, int heads, u32 form_factor)
	: m_tracks(tracks)
	, m_heads(heads)
	, m_form_factor(form_factor)
	, m_variant(0)
	, m_rows(std::size_t((4 * tracks) + 1), std::vector<track_info>(std::size_t(heads)))
{
}

floppy_image::~floppy_image() = default;

void floppy_image::get_maximal_geometry(int &tracks, int &heads) const
{
	tracks = m_tracks;
	heads = m_heads;
}

// The limit is one revolution divided by the shortest spacing assumed for the form factor, which
// is twice as long for the three forms tested here as for the rest.
std::size_t floppy_image::max_track_cells(u32 form_factor)
{
	const bool extended = (form_factor != FORM_525) && (form_factor != FORM_8) && (form_factor != FORM_3);
	const u32 reversal_units = extended ? 1'000 : 2'000;
	return (REVOLUTION_UNITS / reversal_units) + 2;
}

u64 floppy_image::cell_count() const
{
	u64 count = 0;
	for (const std::vector<track_info> &row : m_rows)
		for (const track_info &entry : row)
			count += entry.cells.size();
	return count;
}

bool floppy_image::room_for(int track, int head, int subtrack, std::size_t cells) const
{
	if (cells > max_track_cells(m_form_factor))
		return false;
	// The track being replaced does not count against the total, so rewriting it with no more
	// cells than before cannot push the image over. Rows go four to a track; the caller keeps
	// track, head and subtrack in range.
	const u64 others = cell_count() - m_rows[(track * 4) + subtrack][head].cells.size();
	return (others + cells) <= MAX_IMAGE_CELLS;
}

bool floppy_image::row_used(int row) const
{
	for (const track_info &entry : m_rows[row])
		if (!entry.cells.empty())
			return true;
	return false;
}

// Finds the extent in use from the cells themselves. The last row with cells gives the tracks: row
// 158, the half position of track 39, gives 158 / 4 + 1 = 40. An empty image reports 0 tracks but
// its full head count; otherwise at least one head is reported.
void floppy_image::get_actual_geometry(int &tracks, int &heads) const
{
	// the sub-positions of the last track and the extra row are not looked at
	int last = (4 * (m_tracks - 1));
	while ((last >= 0) && !row_used(last))
		--last;
	if (last < 0)
	{
		tracks = 0;
		heads = m_heads;
		return;
	}
	heads = 1;
	for (int head = m_heads - 1; head > 0; --head)
	{
		bool used = false;
		for (int row = 0; (row <= last) && !used; ++row)
			used = !m_rows[row][head].cells.empty();
		if (used)
		{
			heads = head + 1;
			break;
		}
	}
	tracks = (last / 4) + 1;
}

int floppy_image::get_resolution() const
{
	unsigned mask = 0;
	for (int row = 0; row <= (4 * (m_tracks - 1)); ++row)
		if (row_used(row))
			mask |= 1U << (row % 4);
	// Bits of the mask stand for row % 4: bits 1 and 3 are quarter positions, bit 2 is the half
	// position. Quarter positions decide for 2 even when half positions are in use as well.
	if (mask & 0x0a)
		return 2;
	if (mask & 0x04)
		return 1;
	return 0;
}

const char *floppy_image::get_variant_name(u32 form_factor, u32 variant)
{
	(void)form_factor;
	switch (variant)
	{
	case SSSD: return "Single side, single density";
	case SSDD: return "Single side, double density";
	case SSQD: return "Single side, quad density";
	case DSDD: return "Double side, double density";
	case DSQD: return "Double side, quad density";
	case DSHD: return "Double side, high density";
	case DSED: return "Double side, extended density";
	default:   return "Unknown";   // DSSD included: a valid variant without a text
	}
}

//-------------------------------------------------
//  format handlers
//-------------------------------------------------

floppy_image_format_t::floppy_image_format_t()
	: next(nullptr)
{
}

floppy_image_format_t::~floppy_image_format_t() = default;

bool floppy_image_format_t::save(io_generic *io, floppy_image *image)
{
	(void)io;
	(void)image;
	return false;
}

// Handlers form a singly linked chain through next. Appending one that is already in it would
// close the chain into a loop, and a later walk would not end.
void floppy_image_format_t::append(floppy_image_format_t *format)
{
	floppy_image_format_t *last = this;
	while (last->next)
		last = last->next;
	last->next = format;
}

bool floppy_image_format_t::extension_matches(const char *file_name) const
{
	// What follows the last dot has to equal a list entry exactly, case included. Against the list
	// "d77,dsk" the name "a.b.dsk" matches the second entry and "A.DSK" matches neither.
	const char *const dot = std::strrchr(file_name, '.');
	if (!dot)
		return false;
	const char *const ext = dot + 1;
	const std::size_t length = std::strlen(ext);
	const char *entry = extensions();
	for (;;)
	{
		const char *const comma = std::strchr(entry, ',');
		const std::size_t entry_length = comma ? std::size_t(comma - entry) : std::strlen(entry);
		if ((entry_length == length) && !std::memcmp(entry, ext, length))
			return true;
		if (!comma)
			return false;
		entry = comma + 1;
	}
}


//-------------------------------------------------
//  code tables
//-------------------------------------------------

const u8 floppy_image_format_t::gcr5fw_tb[16] = {
	0x0a, 0x0b, 0x12, 0x13, 0x0e, 0x0f, 0x16, 0x17, 0x09, 0x19, 0x1a, 0x1b, 0x0d, 0x1d, 0x1e, 0x15,
};

const u8 floppy_image_format_t::gcr5bw_tb[32] = {
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x0c, 0x04, 0x05,
	0x00, 0x00, 0x02, 0x03, 0x00, 0x0f, 0x06, 0x07, 0x00, 0x09, 0x0a, 0x0b, 0x00, 0x0d, 0x0e, 0x00,
};

const u8 floppy_image_format_t::gcr6fw_tb[64] = {
	0x96, 0x97, 0x9a, 0x9b, 0x9d, 0x9e, 0x9f, 0xa6, 0xa7, 0xab, 0xac, 0xad, 0xae, 0xaf, 0xb2, 0xb3,
	0xb4, 0xb5, 0xb6, 0xb7, 0xb9, 0xba, 0xbb, 0xbc, 0xbd, 0xbe, 0xbf, 0xcb, 0xcd, 0xce, 0xcf, 0xd3,
	0xd6, 0xd7, 0xd9, 0xda, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xe5, 0xe6, 0xe7, 0xe9, 0xea, 0xeb, 0xec,
	0xed, 0xee, 0xef, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff,
};

const u8 floppy_image_format_t::gcr6bw_tb[256] = {
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0x00, 0x00, 0x00, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
	0x00, 0x00, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x00, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x1c, 0x1d, 0x1e,
	0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x20, 0x21, 0x00, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
	0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x2a, 0x2b, 0x00, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32,
	0x00, 0x00, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x00, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f,
};


//-------------------------------------------------
//  level-buffer encoders
//-------------------------------------------------

namespace {

constexpr u32 cell_type(u32 cell) { return cell & floppy_image::MG_MASK; }
constexpr u32 cell_time(u32 cell) { return cell & floppy_image::TIME_MASK; }
// The size is merged in without a mask, so it has to fit the time bits or it would change the
// cell's type.
constexpr u32 level_cell(bool bit, u32 size) { return (bit ? floppy_image::MG_1 : floppy_image::MG_0) | size; }

// the data bit before position: the cell there, 0 at the start
bool previous_bit(const std::vector<u32> &buffer, std::size_t position)
{
	return position && (cell_type(buffer[position - 1]) == floppy_image::MG_1);
}

// the unit of a revolution where a duration sum s of a total begins
u32 revolution_position(u64 sum, u64 total)
{
	// The product can overflow 64 bits, so it is taken in 128. A sum below total gives a position
	// inside the revolution; total must not be 0.
	return u32((static_cast<unsigned __int128>(sum) * floppy_image::REVOLUTION_UNITS) / total);
}

// Appends cells of given durations as start positions over a revolution
// whose durations total `total` units, so that no duration is ever held in
// the 28 bits of a cell. The position is kept as quotient and remainder of
// sum x REVOLUTION_UNITS / total, so that a run of equal durations costs no
// division.
// Refuses a track that would take its image past what a real disk holds,
// before anything of the image is touched.
void check_room(int track, int head, int subtrack, std::size_t cells, const floppy_image *image)
{
	if (cells > floppy_image::max_track_cells(image->get_form_factor()))
		throw floppy_format_error(util::string_format("Track %d head %d would hold %d cells, more than a real track holds\n",
				track, head, int(std::min<std::size_t>(cells, 0x7fffffff))));
	if (!image->room_for(track, head, subtrack, cells))
		throw floppy_format_error(util::string_format("Track %d head %d would take the image past the %d cells a real disk holds\n",
				track, head, int(floppy_image::MAX_IMAGE_CELLS)));
}

// an empty vector with room for exactly `cells`: a long track built before
// keeps no storage behind
void fresh_cells(std::vector<u32> &cells, std::size_t count)
{
	// Clearing a vector keeps its storage, so an oversized one is swapped away first.
	if (cells.capacity() > count)
		std::vector<u32>().swap(cells);
	cells.clear();
	cells.reserve(count);
}

// Keeps quotient * total + remainder equal to the durations so far times REVOLUTION_UNITS, with
// the remainder below total, so rounding errors do not build up. With a revolution of 100 units
// and three durations of 1 out of a total of 3, the cells start at 0, 33 and 66, and the position
// then reaches exactly 100. The total must be above 0 and equal the sum of the durations put.
class position_writer
{
public:
	position_writer(std::vector<u32> &cells, u64 total) : m_cells(cells), m_total(total) { }

	void put(u32 type, u64 duration)
	{
		m_cells.push_back(type | u32(m_quotient));
		if (duration != m_step)
		{
			const unsigned __int128 scaled = static_cast<unsigned __int128>(duration) * floppy_image::REVOLUTION_UNITS;
			m_step = duration;
			m_step_quotient = u64(scaled / m_total);
			m_step_remainder = u64(scaled % m_total);
		}
		m_quotient += m_step_quotient;
		m_remainder += m_step_remainder;
		// Both remainders were below total, so one subtraction is enough.
		if (m_remainder >= m_total)
		{
			++m_quotient;
			m_remainder -= m_total;
		}
	}

private:
	std::vector<u32> &m_cells;
	const u64 m_total;
	u64 m_quotient = 0;
	u64 m_remainder = 0;
	// No real duration has this value, so the first call does the division.
	u64 m_step = ~u64(0);
	u64 m_step_quotient = 0;
	u64 m_step_remainder = 0;
};

constexpr u32 other_orientation(u32 type) { return (type == floppy_image::MG_A) ? floppy_image::MG_B : floppy_image::MG_A; }

} // anonymous namespace

void floppy_image_format_t::bit_w(std::vector<u32> &buffer, bool bit, u32 size)
{
	buffer.push_back(level_cell(bit, size));
}

// The forms with an offset overwrite cells that must already exist. The offset is passed by value,
// so callers advance it themselves.
void floppy_image_format_t::bit_w(std::vector<u32> &buffer, bool bit, u32 size, int offset)
{
	buffer[offset] = level_cell(bit, size);
}

// Writes the low n bits, highest first, one cell per bit and no clock cells. Marks whose clocks
// break the encoding rules have to go through here.
void floppy_image_format_t::raw_w(std::vector<u32> &buffer, int n, u32 value, u32 size)
{
	for (int i = n - 1; i >= 0; --i)
		buffer.push_back(level_cell((value >> i) & 1, size));
}

void floppy_image_format_t::raw_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset)
{
	for (int i = n - 1; i >= 0; --i)
		buffer[offset++] = level_cell((value >> i) & 1, size);
}

void floppy_image_format_t::fm_w(std::vector<u32> &buffer, int n, u32 value, u32 size)
{
	for (int i = n - 1; i >= 0; --i)
	{
		buffer.push_back(level_cell(true, size));
		buffer.push_back(level_cell((value >> i) & 1, size));
	}
}

void floppy_image_format_t::fm_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset)
{
	for (int i = n - 1; i >= 0; --i)
	{
		buffer[offset++] = level_cell(true, size);
		buffer[offset++] = level_cell((value >> i) & 1, size);
	}
}

// A clock cell is 1 only between two 0 data bits, and the first one depends on the last cell
// already in the buffer, so consecutive calls join without a seam. After a 0, the byte 0x4e
// becomes 10 01 00 10 01 01 01 00, or 0x9254. For this the buffer must end on a data cell.
void floppy_image_format_t::mfm_w(std::vector<u32> &buffer, int n, u32 value, u32 size)
{
	bool previous = previous_bit(buffer, buffer.size());
	for (int i = n - 1; i >= 0; --i)
	{
		const bool bit = (value >> i) & 1;
		buffer.push_back(level_cell(!(previous || bit), size));
		buffer.push_back(level_cell(bit, size));
		previous = bit;
	}
}

// The cell before the offset decides the first clock. The clock cell after the rewritten stretch
// is not adjusted, so it has to suit the new last bit.
void floppy_image_format_t::mfm_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset)
{
	bool previous = previous_bit(buffer, std::size_t(offset));
	for (int i = n - 1; i >= 0; --i)
	{
		const bool bit = (value >> i) & 1;
		buffer[offset++] = level_cell(!(previous || bit), size);
		buffer[offset++] = level_cell(bit, size);
		previous = bit;
	}
}

// Writes every second bit of value from start_bit down: 7 takes bits 7, 5, 3 and 1, and 6 takes
// bits 6, 4, 2 and 0.
void floppy_image_format_t::mfm_half_w(std::vector<u32> &buffer, int start_bit, u32 value, u32 size)
{
	bool previous = previous_bit(buffer, buffer.size());
	for (int i = start_bit; i >= 0; i -= 2)
	{
		const bool bit = (value >> i) & 1;
		buffer.push_back(level_cell(!(previous || bit), size));
		buffer.push_back(level_cell(bit, size));
		previous = bit;
	}
}

void floppy_image_format_t::gcr5_w(std::vector<u32> &buffer, u8 value, u32 size)
{
	raw_w(buffer, 10, (u32(gcr5fw_tb[value >> 4]) << 5) | gcr5fw_tb[value & 0x0f], size);
}

void floppy_image_format_t::gcr5_w(std::vector<u32> &buffer, u8 value, u32 size, int offset)
{
	raw_w(buffer, 10, (u32(gcr5fw_tb[value >> 4]) << 5) | gcr5fw_tb[value & 0x0f], size, offset);
}

// Frames the bits between a 0 cell and a 1 cell, so eight bits take ten cells.
void floppy_image_format_t::_8n1_w(std::vector<u32> &buffer, int n, u32 value, u32 size)
{
	bit_w(buffer, false, size);
	raw_w(buffer, n, value, size);
	bit_w(buffer, true, size);
}

bool floppy_image_format_t::bit_r(const std::vector<u32> &buffer, int offset)
{
	// Other types read as 0, unmagnetised and damaged stretches included.
	return cell_type(buffer[offset]) == floppy_image::MG_1;
}

u32 floppy_image_format_t::bitn_r(const std::vector<u32> &buffer, int offset, int count)
{
	u32 value = 0;
	for (int i = 0; i < count; ++i)
		value = (value << 1) | (bit_r(buffer, offset + i) ? 1 : 0);
	return value;
}

// Runs over pairs of clock and data cells and uses the second of each, so start must be a clock
// cell; end is exclusive. Each data bit enters at bit 16, and a 1 left there is removed by the
// polynomial 0x11021, which keeps the register within 16 bits.
u16 floppy_image_format_t::calc_crc_ccitt(const std::vector<u32> &buffer, int start, int end)
{
	u32 crc = 0xffff;
	for (int i = start; (i + 1) < end; i += 2)
	{
		crc = (crc << 1) ^ (bit_r(buffer, i + 1) ? 0x10000 : 0);
		if (crc & 0x10000)
			crc ^= 0x11021;
	}
	return u16(crc);
}


//-------------------------------------------------
//  levels and bits into flux cells
//-------------------------------------------------

void floppy_image_format_t::generate_track_from_levels(int track, int head, std::vector<u32> &buffer, int splice_pos, floppy_image *image)
{
	if (buffer.empty())
		throw floppy_format_error(util::string_format("Empty level buffer in generate_track_from_levels, track %d head %d\n", track, head));

	// checked whole before the image is touched; sums in 64 bits, as a long
	// track of long cells runs past 32
	const std::size_t count = buffer.size();
	// Brings any splice into the buffer, negative ones too: with 10 cells, -1 becomes 9 and 12
	// becomes 2.
	const std::size_t splice = std::size_t(((splice_pos % s64(count)) + s64(count)) % s64(count));
	std::size_t ones = 0;
	std::size_t zones = 0;
	u64 total = 0;
	u64 before_splice = 0;
	for (std::size_t i = 0; i < count; ++i)
	{
		const u32 type = cell_type(buffer[i]);
		if (type == floppy_image::MG_W)
			throw floppy_format_error(util::string_format("Weak bits not yet handled, track %d head %d\n", track, head));
		if ((type != floppy_image::MG_0) && (type != floppy_image::MG_1) && (type != floppy_image::MG_N) && (type != floppy_image::MG_D))
			throw floppy_format_error(util::string_format("Incorrect MG information in generate_track_from_levels, track %d head %d\n", track, head));
		if (type == floppy_image::MG_1)
			++ones;
		else if (type != floppy_image::MG_0)
			++zones;
		if (i == splice)
			before_splice = total;
		total += cell_time(buffer[i]);
	}
	if (!total)
		throw floppy_format_error(util::string_format("Zero-length level buffer in generate_track_from_levels, track %d head %d\n", track, head));

	// an odd transition count would end the track in the other orientation
	if (ones & 1)
	{
		// Flips the first 0 or 1 cell found from the splice on, so one transition appears or
		// vanishes there. An odd count means that at least one 1 cell exists, so the search
		// succeeds. The cell keeps its duration, which leaves total valid, but the caller's buffer
		// is changed.
		std::size_t i = splice;
		do
		{
			const u32 type = cell_type(buffer[i]);
			if ((type == floppy_image::MG_0) || (type == floppy_image::MG_1))
			{
				buffer[i] = ((type == floppy_image::MG_0) ? floppy_image::MG_1 : floppy_image::MG_0) | cell_time(buffer[i]);
				break;
			}
			i = (i + 1 == count) ? 0 : (i + 1);
		}
		while (i != splice);
	}

	// one cell per transition, two per unmagnetised or damaged stretch
	const std::size_t most = ones + 1 + (2 * zones) + 1;
	// This comes before fresh_cells empties the track, so a refused track leaves the old cells in
	// the image.
	check_room(track, head, 0, most, image);
	std::vector<u32> &cells = image->get_track_cells(track, head);
	fresh_cells(cells, most);
	position_writer out(cells, total);
	u64 pending = 0;
	u32 orientation = floppy_image::MG_A;
	for (const u32 level : buffer)
	{
		const u32 type = cell_type(level);
		const u32 duration = cell_time(level);
		if (type == floppy_image::MG_0)
		{
			pending += duration;
		}
		else if (type == floppy_image::MG_1)
		{
			// The transition sits in the middle of a 1 cell. For a 0 and a 1 of 1000 each, the
			// stretch up to it lasts 1500 and 500 carry over. Taking the second half by
			// subtraction keeps odd durations whole.
			out.put(orientation, pending + (duration / 2));
			pending = duration - (duration / 2);
			orientation = other_orientation(orientation);
		}
		else
		{
			// The stretch before an unmagnetised or damaged zone is closed first, even when it has
			// no length, and the orientation carries on unchanged behind the zone.
			out.put(orientation, pending);
			out.put(type, duration);
			pending = 0;
		}
	}
	if (pending)
		out.put(orientation, pending);

	image->set_write_splice(track, head, revolution_position(before_splice, total));
}

void floppy_image_format_t::generate_track_from_bitstream(int track, int head, const u8 *bits, int bit_count, floppy_image *image, int subtrack, int splice)
{
	std::vector<u32> &cells = image->get_track_cells(track, head, subtrack);
	if (bit_count <= 0)
	{
		// With no bits the track is emptied and its write splice left alone.
		cells.clear();
		return;
	}

	int ones = 0;
	for (int i = 0; i < bit_count; ++i)
		ones += (bits[i >> 3] >> (7 - (i & 7))) & 1;
	// a cell per 1, one more evening an odd count, the last stretch
	const std::size_t most = std::size_t(ones) + 2;
	check_room(track, head, subtrack, most, image);
	fresh_cells(cells, most);

	// in quarter bit cells
	position_writer out(cells, u64(bit_count) * 4);
	// A bit cell is four units, so a transition in its middle lies at 2, and the pair that evens
	// an odd count fits into the same cell at 2 and 3. The bits 0 1 1 0 give stretches of 6, 4 and
	// 6 units, 16 in all.
	bool odd = ones & 1;
	u64 pending = 0;
	u32 orientation = floppy_image::MG_A;
	for (int i = 0; i < bit_count; ++i)
	{
		if (!((bits[i >> 3] >> (7 - (i & 7))) & 1))
		{
			pending += 4;
			continue;
		}
		out.put(orientation, pending + 2);
		if (odd)
		{
			// one cell of two transitions evens the count
			out.put(other_orientation(orientation), 1);
			pending = 1;
			odd = false;
		}
		else
		{
			pending = 2;
			orientation = other_orientation(orientation);
		}
	}
	if (pending)
		out.put(orientation, pending);

	if ((splice >= 0) && (splice < bit_count))
		image->set_write_splice(track, head, revolution_position(u64(splice), u64(bit_count)), subtrack);
}

// Turns durations into start positions in place; each duration is saved before its cell is
// overwritten, as the running sum needs it. Durations 1, 1 and 2 become 0, a quarter and half of
// the revolution. If the total is 0, the positions are 0 too.
void floppy_image_format_t::normalize_times(std::vector<u32> &buffer)
{
	u64 total = 0;
	for (const u32 cell : buffer)
		total += cell_time(cell);
	u64 sum = 0;
	for (u32 &cell : buffer)
	{
		const u32 duration = cell_time(cell);
		cell = cell_type(cell) | (total ? revolution_position(sum, total) : 0);
		sum += duration;
	}
}


//-------------------------------------------------
//  IBM PC and WD track builders
//-------------------------------------------------

namespace {

// Cells on these tracks share one length and positions are scaled to the track's total, so the
// cell count, not this value, sets the bit density.
constexpr u32 PC_CELL = 1000;

// the room check after gap 1: throws when the sectors do not fit, else gives
// the gap 3 that does
int pc_gap_3(int track, int head, int written, int cell_count, int sector_count, const floppy_image_format_t::desc_pc_sector *sectors, int gap_2, int field_bytes, int gap_3)
{
	// field_bytes: the bytes of a sector's ID and data fields beside its data
	s64 bytes = 0;
	for (int i = 0; i < sector_count; ++i)
		bytes += sectors[i].byte_count;
	// A byte takes 16 cells in both encodings. Gap 3 is left out here, so a failure means that the
	// sectors do not fit even without it.
	const s64 required = written + (16 * (bytes + (s64(sector_count) * (gap_2 + field_bytes))));
	if (required > cell_count)
		throw floppy_format_error(util::string_format("Incorrect layout on track %d head %d, expected_size=%d, current_size=%d", track, head, cell_count, int(required)));
	// Gap 3 lies between sectors, so there is one fewer than there are sectors. If 1000 cells are
	// left over with 9 sectors, that is 62 bytes for 8 gaps, 7 bytes each; the remainder ends up
	// in the closing gap.
	if ((sector_count > 1) && ((required + (s64(16) * gap_3 * (sector_count - 1))) > cell_count))
		return int(((cell_count - required) / 16) / (sector_count - 1));
	return gap_3;
}

// What tells an FM track from an MFM one: how bytes and marks are written,
// the gap byte, the sync run before each field, the field bytes beside the
// data and what ends gap 4b.
struct pc_encoding
{
	void (*write)(std::vector<u32> &, int, u32, u32);
	u8 gap;
	int sync_zeros;
	// MFM's 40 is two runs of 12 zeros, two marks of 4 bytes, 4 ID bytes and two CRCs of 2; FM's
	// 22 is 6 + 1 + 4 + 2 and 6 + 1 + 2. The room check relies on this, so it has to follow what
	// build_pc_levels writes.
	int field_bytes;
	// The data field's share of field_bytes, 12 + 4 + 2 or 6 + 1 + 2. A sector without data gets
	// that many gap bytes more, so the layout keeps its length.
	int missing_data_bytes;
	void (*index_mark)(std::vector<u32> &);
	void (*id_mark)(std::vector<u32> &);
	void (*data_mark)(std::vector<u32> &, bool deleted);
	void (*tail)(std::vector<u32> &, int cells);
};

void three_syncs(std::vector<u32> &levels, u32 pattern)
{
	// Written raw because these sync patterns leave out a clock that mfm_w would put in.
	for (int i = 0; i < 3; ++i)
		floppy_image_format_t::raw_w(levels, 16, pattern, PC_CELL);
}

const pc_encoding pc_mfm = {
	&floppy_image_format_t::mfm_w, 0x4e, 12, 40, 18,
	[] (std::vector<u32> &levels) { three_syncs(levels, 0x5224); floppy_image_format_t::mfm_w(levels, 8, 0xfc, PC_CELL); },
	[] (std::vector<u32> &levels) { three_syncs(levels, 0x4489); floppy_image_format_t::mfm_w(levels, 8, 0xfe, PC_CELL); },
	[] (std::vector<u32> &levels, bool deleted) { three_syncs(levels, 0x4489); floppy_image_format_t::mfm_w(levels, 8, deleted ? 0xf8 : 0xfb, PC_CELL); },
	// the first cells of one more gap byte
	[] (std::vector<u32> &levels, int cells) { floppy_image_format_t::raw_w(levels, cells, 0x9254 >> (16 - cells), PC_CELL); },
};

// FM marks are single bytes with some clock cells at 0, so they are written raw too. The gap byte
// 0xff gives a 1 in each cell, hence a tail of plain 1s.
const pc_encoding pc_fm = {
	&floppy_image_format_t::fm_w, 0xff, 6, 22, 9,
	[] (std::vector<u32> &levels) { floppy_image_format_t::raw_w(levels, 16, 0xf77a, PC_CELL); },
	[] (std::vector<u32> &levels) { floppy_image_format_t::raw_w(levels, 16, 0xf57e, PC_CELL); },
	[] (std::vector<u32> &levels, bool deleted) { floppy_image_format_t::raw_w(levels, 16, deleted ? 0xf56a : 0xf56f, PC_CELL); },
	[] (std::vector<u32> &levels, int cells) { floppy_image_format_t::raw_w(levels, cells, (1U << cells) - 1, PC_CELL); },
};

void repeat_byte(const pc_encoding &code, std::vector<u32> &levels, int count, u8 value)
{
	for (int i = 0; i < count; ++i)
		code.write(levels, 8, value, PC_CELL);
}

// the whole track into levels, which then hold exactly cell_count cells
void build_pc_levels(const pc_encoding &code, std::vector<u32> &levels, int track, int head, int cell_count, int sector_count,
		const floppy_image_format_t::desc_pc_sector *sectors, int gap_3, int gap_4a, int gap_1, int gap_2)
{
	levels.clear();
	levels.reserve(std::size_t(std::max(cell_count, 0)));

	// A gap 4a of -1 also leaves out the zeros and the index mark, and the track opens with gap 1.
	// The WD builders use this.
	if (gap_4a != -1)
	{
		repeat_byte(code, levels, gap_4a, code.gap);
		repeat_byte(code, levels, code.sync_zeros, 0x00);
		code.index_mark(levels);
	}
	repeat_byte(code, levels, gap_1, code.gap);

	// Needs the number of cells written so far, so it has to come after gap 1 and before the first
	// sector.
	const int g3 = pc_gap_3(track, head, int(levels.size()), cell_count, sector_count, sectors, gap_2, code.field_bytes, gap_3);

	for (int i = 0; i < sector_count; ++i)
	{
		const floppy_image_format_t::desc_pc_sector &sector = sectors[i];
		repeat_byte(code, levels, code.sync_zeros, 0x00);
		// The CRC covers the mark with its syncs but not the zeros before it.
		int crc_start = int(levels.size());
		code.id_mark(levels);
		for (const u8 b : { sector.track, sector.head, sector.sector, sector.size_code })
			code.write(levels, 8, b, PC_CELL);
		code.write(levels, 16, floppy_image_format_t::calc_crc_ccitt(levels, crc_start, int(levels.size())), PC_CELL);

		repeat_byte(code, levels, gap_2, code.gap);

		if (sector.data)
		{
			repeat_byte(code, levels, code.sync_zeros, 0x00);
			crc_start = int(levels.size());
			code.data_mark(levels, sector.deleted);
			for (int j = 0; j < sector.byte_count; ++j)
				code.write(levels, 8, sector.data[j], PC_CELL);
			const u16 crc = floppy_image_format_t::calc_crc_ccitt(levels, crc_start, int(levels.size()));
			// A bad CRC is the right one inverted, so it is sure to differ.
			code.write(levels, 16, sector.crc_error ? u16(~crc) : crc, PC_CELL);
		}
		else
		{
			repeat_byte(code, levels, code.missing_data_bytes + sector.byte_count, code.gap);
		}

		if (i != (sector_count - 1))
			repeat_byte(code, levels, g3, code.gap);
	}

	// Whole gap bytes go in while at least 16 cells are free. Fewer than 16 then remain for the
	// tail, which makes the count exact.
	while (int(levels.size()) <= (cell_count - 16))
		code.write(levels, 8, code.gap, PC_CELL);
	const int rest = cell_count - int(levels.size());
	if (rest > 0)
		code.tail(levels, rest);
}

} // anonymous namespace

// The levels go through the member m_levels, cleared and refilled by each call, so two threads
// cannot build tracks with one handler. The write splice goes to the start of the buffer.
void floppy_image_format_t::build_pc_track_mfm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_4a, int gap_1, int gap_2)
{
	build_pc_levels(pc_mfm, m_levels, track, head, cell_count, sector_count, sectors, gap_3, gap_4a, gap_1, gap_2);
	generate_track_from_levels(track, head, m_levels, 0, image);
}

void floppy_image_format_t::build_pc_track_fm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_4a, int gap_1, int gap_2)
{
	build_pc_levels(pc_fm, m_levels, track, head, cell_count, sector_count, sectors, gap_3, gap_4a, gap_1, gap_2);
	generate_track_from_levels(track, head, m_levels, 0, image);
}

void floppy_image_format_t::build_wd_track_fm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_1, int gap_2)
{
	build_pc_track_fm(track, head, image, cell_count, sector_count, sectors, gap_3, -1, gap_1, gap_2);
}

void floppy_image_format_t::build_wd_track_mfm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_1, int gap_2)
{
	build_pc_track_mfm(track, head, image, cell_count, sector_count, sectors, gap_3, -1, gap_1, gap_2);
}


//-------------------------------------------------
//  reading tracks back
//-------------------------------------------------

void floppy_image_format_t::generate_bitstream_from_track(int track, int head, int cell_size, u8 *buffer, std::size_t buffer_size, int &track_size, floppy_image *image, int subtrack)
{
	const u64 capacity_bits = u64(buffer_size) * 8;
	const int max_bits = int(std::min<u64>(capacity_bits, 0x7fffffff));
	if (cell_size <= 0)
	{
		track_size = 0;
		return;
	}

	const std::vector<u32> &cells = image->get_track_cells(track, head, subtrack);
	const int n = int(cells.size());
	// Fewer than two cells hold no transition to lock on, so the track reads as one revolution of
	// 0 bits at the nominal cell size, cut to what the buffer takes.
	if (n < 2)
	{
		track_size = std::min(int(floppy_image::REVOLUTION_UNITS / u32(cell_size)), max_bits);
		std::memset(buffer, 0, std::size_t((track_size + 7) / 8));
		return;
	}

	const int revolution = int(floppy_image::REVOLUTION_UNITS);
	// Reading starts at the write splice, not at the index, so positions wrap once on the way
	// unless the splice is at 0.
	int cur_pos = int(image->get_write_splice(track, head, subtrack));
	int cur = 0;
	while ((cur < (n - 1)) && (int(cell_time(cells[cur + 1])) < cur_pos))
		++cur;

	int period = cell_size;
	// The period may drift a quarter of cell_size either way, and its correction steps are scaled
	// by 5 percent of cell_size.
	const int adjust_base = int(0.05 * cell_size);
	const int min_period = int(0.75 * cell_size);
	const int max_period = int(1.25 * cell_size);
	int phase_adjust = 0;
	int freq_hist = 0;
	int scanned = 0;
	int bit = 0;
	u8 byte = 0;
	// The same type at both ends means no transition at the index itself, so the first edge of the
	// next turn is the start of cell 1.
	const bool same_ends = cell_type(cells[n - 1]) == cell_type(cells[0]);
	const int first_of_next_turn = same_ends ? 1 : 0;
	const int last_start = int(cell_time(cells[n - 1]));
	// past the last cell start, the scan has gone back to the first edge of
	// the next turn and stays there until the position wraps: walking the
	// cells again for every bit of a long empty tail would cost the whole
	// track each time
	bool in_tail = false;

	while ((scanned < revolution) && (bit < max_bits))
	{
		int edge = int(cell_time(cells[cur]));
		if (edge < cur_pos)
			edge += revolution;
		const int next = cur_pos + period + phase_adjust;
		scanned += period + phase_adjust;

		byte <<= 1;
		if (edge >= next)
		{
			phase_adjust = 0;
		}
		else
		{
			byte |= 1;
			// The edge's distance from the middle of the window steers the loop. With a cell and
			// period of 1000 and a window from 0 to 1000, an edge at 600 gives a delta of 100: the
			// next window is 65 units longer, and if the edge before was late too, the period
			// grows by 100 * 50 / 1000 = 5.
			int delta = edge - (next - (period / 2));
			phase_adjust = int(0.65 * delta);
			bool adjust = false;
			if (delta < 0)
			{
				// The period changes from the second edge in a row that errs to the same side. An
				// error to the other side or an exact hit starts the count anew.
				if (freq_hist < 0)
				{
					--freq_hist;
					adjust = true;
				}
				else
					freq_hist = -1;
			}
			else if (delta > 0)
			{
				if (freq_hist > 0)
				{
					++freq_hist;
					adjust = true;
				}
				else
					freq_hist = 1;
			}
			else
				freq_hist = 0;

			if (adjust)
			{
				int step = int((s64(delta) * adjust_base) / period);
				// A step that rounds to 0 would leave a small steady error uncorrected, so it is
				// at least one unit.
				if (!step)
					step = (delta < 0) ? -1 : 1;
				period = std::clamp(period + step, min_period, max_period);
			}
		}

		++bit;
		if (!(bit & 7))
			buffer[(bit >> 3) - 1] = byte;
		cur_pos = next;
		if (cur_pos >= revolution)
		{
			cur_pos -= revolution;
			cur = 0;
			in_tail = false;
		}
		if (in_tail)
		{
			if (last_start < cur_pos)
				continue;
			in_tail = false;
		}
		while ((cur < (n - 1)) && (int(cell_time(cells[cur])) < cur_pos))
			++cur;
		if ((cur == (n - 1)) && (last_start < cur_pos))
		{
			cur = first_of_next_turn;
			in_tail = true;
		}
	}

	// Bits are packed highest first, so an unfinished last byte is moved to its high end: 3 bits
	// shift up by 5.
	if (bit & 7)
		buffer[bit >> 3] = u8(byte << (8 - (bit & 7)));
	track_size = bit;
}

u8 floppy_image_format_t::sbyte_mfm_r(const u8 *stream, int &pos, int track_size)
{
	// Takes 16 cells for 8 bits. The first cell of each pair is the clock, read to move pos on and
	// then dropped, so pos must stand on a clock cell.
	u8 value = 0;
	for (int i = 0; i < 8; ++i)
	{
		sbit_rp(stream, pos, track_size);
		value = u8((value << 1) | sbit_rp(stream, pos, track_size));
	}
	return value;
}

// Reads two groups of five cells, high nibble first. A group outside the code gives 0, the same as
// the proper group for 0, so a damaged byte is not reported.
u8 floppy_image_format_t::sbyte_gcr5_r(const u8 *stream, int &pos, int track_size)
{
	u32 code = 0;
	for (int i = 0; i < 10; ++i)
		code = (code << 1) | u32(sbit_rp(stream, pos, track_size));
	return u8((gcr5bw_tb[code >> 5] << 4) | gcr5bw_tb[code & 0x1f]);
}

namespace {

constexpr int MARKS_MAX = 100;
// Sector numbers are bytes that index the table directly, so it needs 256 entries.
constexpr int SECTORS = 256;

// the positions of one kind of mark in a track, the first MARKS_MAX of them
struct mark_list
{
	int positions[MARKS_MAX];
	int count = 0;

	void add(int position)
	{
		if (count < MARKS_MAX)
			positions[count++] = position;
	}
};

void clear_sectors(floppy_image_format_t::desc_xs *sectors)
{
	for (int i = 0; i < SECTORS; ++i)
		sectors[i] = floppy_image_format_t::desc_xs{ 0, 0, 0, nullptr };
}

// the last 16 bits of the stream, for marks that run over the index
u32 preload(const u8 *stream, int track_size)
{
	// Needs at least 16 cells; the callers turn away tracks shorter than 100.
	u32 shift = 0;
	for (int i = track_size - 16; i < track_size; ++i)
		shift = (shift << 1) | u32(floppy_image_format_t::sbit_r(stream, i));
	return shift;
}

// IDs paired with the first data mark whose distance lies in [window_min,
// window_max] cells; both codes read bytes the same way
void assemble_pc_sectors(const u8 *stream, int track_size, const mark_list &ids, const mark_list &datas, int window_min, int window_max,
		floppy_image_format_t::desc_xs *sectors, u8 *sectdata, int sectdata_size)
{
	int used = 0;
	for (int k = 0; k < ids.count; ++k)
	{
		const int id = ids.positions[k];
		int pos = id;
		const u8 track = floppy_image_format_t::sbyte_mfm_r(stream, pos, track_size);
		const u8 head = floppy_image_format_t::sbyte_mfm_r(stream, pos, track_size);
		const u8 sector = floppy_image_format_t::sbyte_mfm_r(stream, pos, track_size);
		const u8 size_code = floppy_image_format_t::sbyte_mfm_r(stream, pos, track_size);
		if (size_code > 7)
			continue;
		const int size = 128 << size_code;
		if ((used + size) > sectdata_size)
			continue;
		int data = -1;
		for (int d = 0; (d < datas.count) && (data < 0); ++d)
		{
			const int distance = datas.positions[d] - id;
			if ((distance >= window_min) && (distance <= window_max))
				data = datas.positions[d];
		}
		if (data < 0)
			continue;
		// Stored under the ID's sector number, so a second sector of that number replaces the
		// first. The CRCs are not compared, and a sector built with crc_error reads back like any
		// other.
		sectors[sector] = floppy_image_format_t::desc_xs{ track, head, size, sectdata + used };
		pos = data;
		for (int i = 0; i < size; ++i)
			sectdata[used++] = floppy_image_format_t::sbyte_mfm_r(stream, pos, track_size);
	}
}

// the block scan of both GCR5 layouts: a block starts with the first 0
// after ten 1 cells
void scan_gcr5_blocks(const u8 *stream, int track_size, mark_list &headers, mark_list &datas, u8 header_id, u8 data_id)
{
	u32 shift = preload(stream, track_size);
	bool sync = false;
	for (int i = 0; i < track_size; ++i)
	{
		const int b = floppy_image_format_t::sbit_r(stream, i);
		shift = ((shift << 1) | u32(b)) & 0x3ff;
		if (sync && !b)
		{
			int pos = i;
			const u8 id = floppy_image_format_t::sbyte_gcr5_r(stream, pos, track_size);
			if (id == header_id)
				headers.add(i);
			else if (id == data_id)
				datas.add(i);
			// A position not beyond i means that the ten cells just read ran over the index, so
			// the turn is complete.
			if (pos <= i)
				return;
			i += 10;
			sync = false;
			continue;
		}
		sync = (shift == 0x3ff);
	}
}

} // anonymous namespace

void floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size)
{
	clear_sectors(sectors);
	if (track_size < 100)
		return;

	mark_list ids, datas;
	u32 shift = preload(stream, track_size);
	for (int i = 0; i < track_size; ++i)
	{
		shift = ((shift << 1) | u32(sbit_r(stream, i))) & 0xffff;
		if (shift != 0x4489)
			continue;
		// any number of syncs may follow; a chain that reaches the index
		// ends the scan
		int pos = (i + 1 == track_size) ? 0 : (i + 1);
		bool wrapped = !pos;
		int header_start = pos;
		int syncs = 0;
		u32 header;
		for (;;)
		{
			header_start = pos;
			header = 0;
			for (int j = 0; j < 16; ++j)
			{
				header = (header << 1) | u32(sbit_rp(stream, pos, track_size));
				wrapped = wrapped || !pos;
			}
			if ((header != 0x4489) || wrapped)
				break;
			++syncs;
		}

		// The mark byte is compared as raw cells, as they come out after a sync ending in 1: the
		// codes for 0xfe and 0xff open an ID field, those for 0xf8 to 0xfb a data field. For
		// instance, 0xfb becomes 0x5545.
		const bool id_mark = (header == 0x5554) || (header == 0x5555);
		const bool data_mark = (header == 0x554a) || (header == 0x5549) || (header == 0x5544) || (header == 0x5545);
		if (id_mark || data_mark)
		{
			(id_mark ? ids : datas).add(pos);
			// A mark that ran over the index is kept, but the cells after it were already scanned
			// at the start.
			if (wrapped)
				break;
			i = pos - 1;
			continue;
		}
		if (!syncs)
			continue;
		// Every later sync of the chain reads up to the same header, and
		// no sync starts inside a run of syncs at another phase, so the scan
		// goes on from the last sync: one pass over any bits.
		// A sync that ends the track exactly reads on from the index, so
		// it is the one still to look at then.
		if (((header == 0x4489) && pos) || (header_start <= i))
			break;
		i = header_start - 1;
		shift = 0x4489;
	}

	// Distances run from the end of one mark to the end of the other. A gap 2 of 22 bytes gives 6
	// + 22 + 12 + 4 = 44 bytes, or 704 cells, well inside the window.
	assemble_pc_sectors(stream, track_size, ids, datas, 576, 1136, sectors, sectdata, sectdata_size);
}

void floppy_image_format_t::extract_sectors_from_bitstream_fm_pc(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size)
{
	clear_sectors(sectors);
	if (track_size < 100)
		return;

	mark_list ids, datas;
	u32 shift = preload(stream, track_size);
	for (int i = 0; i < track_size; ++i)
	{
		shift = ((shift << 1) | u32(sbit_r(stream, i))) & 0xffff;
		const int pos = (i + 1 == track_size) ? 0 : (i + 1);
		// The mask for data marks leaves bits 0 and 2 open, so 0xf56a and 0xf56f, written for
		// deleted and normal data, both match, as do 0xf56b and 0xf56e.
		if (shift == 0xf57e)
			ids.add(pos);
		else if ((shift & 0xfffa) == 0xf56a)
			datas.add(pos);
	}

	assemble_pc_sectors(stream, track_size, ids, datas, 256, 512, sectors, sectdata, sectdata_size);
}

namespace {

// Header k takes data block k, whatever their places; decode reads the
// header after its block ID and gives the sector number and its entry.
template <typename Decode>
void assemble_gcr5_sectors(const u8 *stream, int track_size, const mark_list &headers, const mark_list &datas, int size,
		floppy_image_format_t::desc_xs *sectors, u8 *sectdata, int sectdata_size, Decode &&decode)
{
	int used = 0;
	// Ends with the shorter list, so a header without a data block yields no sector.
	for (int k = 0; (k < headers.count) && (k < datas.count); ++k)
	{
		int pos = headers.positions[k];
		floppy_image_format_t::sbyte_gcr5_r(stream, pos, track_size);   // block ID
		floppy_image_format_t::desc_xs entry{ 0, 0, size, sectdata + used };
		const u8 sector = decode(pos, entry);
		if ((used + size) > sectdata_size)
			continue;
		sectors[sector] = entry;
		pos = datas.positions[k];
		floppy_image_format_t::sbyte_gcr5_r(stream, pos, track_size);
		for (int i = 0; i < size; ++i)
			sectdata[used++] = floppy_image_format_t::sbyte_gcr5_r(stream, pos, track_size);
	}
}

} // anonymous namespace

void floppy_image_format_t::extract_sectors_from_bitstream_gcr5(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size, int head, int tracks)
{
	clear_sectors(sectors);
	if (track_size < 100)
		return;

	mark_list headers, datas;
	scan_gcr5_blocks(stream, track_size, headers, datas, 0x08, 0x07);
	assemble_gcr5_sectors(stream, track_size, headers, datas, 256, sectors, sectdata, sectdata_size, [=] (int &pos, desc_xs &entry) {
		// These reads share pos and follow the order on disk, checksum, sector, track, so they
		// cannot be swapped. With 35 tracks to a side, a header that says 36 becomes track 1; the
		// head is not read from the header but taken from the caller.
		sbyte_gcr5_r(stream, pos, track_size);   // checksum
		const u8 sector = sbyte_gcr5_r(stream, pos, track_size);
		entry.track = sbyte_gcr5_r(stream, pos, track_size);
		// the second side numbers its tracks on after the first
		if (entry.track > tracks)
			entry.track -= tracks;
		entry.head = head;
		return sector;
	});
}

void floppy_image_format_t::extract_sectors_from_bitstream_victor_gcr5(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size)
{
	clear_sectors(sectors);
	if (track_size < 100)
		return;

	mark_list headers, datas;
	scan_gcr5_blocks(stream, track_size, headers, datas, 0x07, 0x08);
	assemble_gcr5_sectors(stream, track_size, headers, datas, 512, sectors, sectdata, sectdata_size, [=] (int &pos, desc_xs &entry) {
		const u8 track = sbyte_gcr5_r(stream, pos, track_size);
		// One byte carries both values: 0x85 is track 5 of head 1.
		entry.track = track & 0x7f;
		entry.head = track >> 7;
		return sbyte_gcr5_r(stream, pos, track_size);
	});
}

namespace {

using pc_extractor = void (*)(const u8 *, int, floppy_image_format_t::desc_xs *, u8 *, int);

// the stream, sector table and area of the geometry and track-data reads
struct pc_track_reader
{
	// The stream has room for 500'000 bits. Sector entries point into area, so they hold only
	// while the reader lives and until its next read. Callers keep the reader on the stack, where
	// it takes more than 112'000 bytes.
	static constexpr int STREAM_BYTES = 62'500;
	static constexpr int AREA_BYTES = 50'000;

	u8 stream[STREAM_BYTES];
	u8 area[AREA_BYTES];
	floppy_image_format_t::desc_xs sectors[SECTORS];

	void read(int track, int head, floppy_image *image, int cell_size, pc_extractor extract)
	{
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(track, head, cell_size, stream, sizeof(stream), track_size, image);
		extract(stream, track_size, sectors, area, sizeof(area));
	}
};

void get_geometry_pc(floppy_image *image, int cell_size, int &track_count, int &head_count, int &sector_count, pc_extractor extract)
{
	image->get_actual_geometry(track_count, head_count);
	sector_count = 0;
	if (!track_count)
		return;
	pc_track_reader reader;
	// One track of head 0 speaks for the disk: track 20 if there are more than 20, otherwise track
	// 0. The result is the highest sector number from 1 to 44 found there, so sectors 1 to 9 give
	// 9, and a track numbered from 65 up gives 0.
	reader.read((track_count > 20) ? 20 : 0, 0, image, cell_size, extract);
	for (int n = 44; n > 0; --n)
		if (reader.sectors[n].data)
		{
			sector_count = n;
			return;
		}
}

void get_track_data_pc(int track, int head, floppy_image *image, int cell_size, int sector_size, int sector_count, u8 *sectdata, pc_extractor extract)
{
	if (sector_size <= 0)
		return;
	pc_track_reader reader;
	reader.read(track, head, image, cell_size, extract);
	for (int n = 1; n <= sector_count; ++n)
	{
		// Sector n goes to place n - 1, so sectdata must hold sector_count * sector_size bytes. A
		// sector whose ID names another track or head counts as missing. Missing sectors are
		// filled with 0, short ones padded with 0 and long ones cut.
		u8 *const block = sectdata + (std::size_t(n - 1) * std::size_t(sector_size));
		const floppy_image_format_t::desc_xs &sector = reader.sectors[n & 0xff];
		int copied = 0;
		if ((n < SECTORS) && sector.data && (sector.track == track) && (sector.head == head))
		{
			copied = std::min(sector.size, sector_size);
			std::memcpy(block, sector.data, std::size_t(copied));
		}
		std::memset(block + copied, 0, std::size_t(sector_size - copied));
	}
}

} // anonymous namespace

void floppy_image_format_t::get_geometry_mfm_pc(floppy_image *image, int cell_size, int &track_count, int &head_count, int &sector_count)
{
	get_geometry_pc(image, cell_size, track_count, head_count, sector_count, &extract_sectors_from_bitstream_mfm_pc);
}

void floppy_image_format_t::get_geometry_fm_pc(floppy_image *image, int cell_size, int &track_count, int &head_count, int &sector_count)
{
	get_geometry_pc(image, cell_size, track_count, head_count, sector_count, &extract_sectors_from_bitstream_fm_pc);
}

void floppy_image_format_t::get_track_data_mfm_pc(int track, int head, floppy_image *image, int cell_size, int sector_size, int sector_count, u8 *sectdata)
{
	get_track_data_pc(track, head, image, cell_size, sector_size, sector_count, sectdata, &extract_sectors_from_bitstream_mfm_pc);
}

void floppy_image_format_t::get_track_data_fm_pc(int track, int head, floppy_image *image, int cell_size, int sector_size, int sector_count, u8 *sectdata)
{
	get_track_data_pc(track, head, image, cell_size, sector_size, sector_count, sectdata, &extract_sectors_from_bitstream_fm_pc);
}

int floppy_image_format_t::calc_default_pc_gap3_size(u32 form_factor, int sector_size)
{
	if (form_factor == floppy_image::FORM_8)
		return 25;
	if (form_factor == floppy_image::FORM_35)
		return (sector_size < 512) ? 54 : 84;
	return (sector_size < 512) ? 50 : 80;
}

u32 floppy_image_format_t::gcr6_encode(u8 va, u8 vb, u8 vc)
{
	// Gathers the top two bits of the three bytes, those of va highest. For 0xc0, 0x40 and 0x80
	// that is 0x30 | 0x04 | 0x02 = 0x36. Its code goes into the top byte of the result, as
	// gcr6_decode expects it first.
	const u8 g0 = u8(((va >> 2) & 0x30) | ((vb >> 4) & 0x0c) | (vc >> 6));
	return (u32(gcr6fw_tb[g0]) << 24) | (u32(gcr6fw_tb[va & 0x3f]) << 16) | (u32(gcr6fw_tb[vb & 0x3f]) << 8) | gcr6fw_tb[vc & 0x3f];
}

// Puts the pairs of bits in h back at bits 7 and 6: 0x36 restores 0xc0, 0x40 and 0x80. A byte
// outside the code counts as 0 and is not reported.
void floppy_image_format_t::gcr6_decode(u8 e0, u8 e1, u8 e2, u8 e3, u8 &va, u8 &vb, u8 &vc)
{
	const u8 h = gcr6bw_tb[e0];
	va = u8(((h << 2) & 0xc0) | gcr6bw_tb[e1]);
	vb = u8(((h << 4) & 0xc0) | gcr6bw_tb[e2]);
	vc = u8(((h << 6) & 0xc0) | gcr6bw_tb[e3]);
}

u16 floppy_image_format_t::gcr4_encode(u8 value)
{
	// Spreads value over two bytes with the free bits set to 1: its odd bits, moved down by one,
	// go into the high byte and its even bits into the low one. 0x35 gives 0xbabf.
	return u16(0xaaaa | (value << 7) | value);
}

u8 floppy_image_format_t::gcr4_decode(u8 e0, u8 e1)
{
	// The reverse: 0xba gives the odd bits 0x20, 0xbf the even bits 0x15, and together they make
	// 0x35.
	return u8(((e0 << 1) & 0xaa) | (e1 & 0x55));
}
