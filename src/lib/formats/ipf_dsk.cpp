/*
 * Loading runs in two passes over one in-memory copy of the file. The first walks the records in
 * order and files what IMGE and DATA records say under their shared key. The second visits the
 * keys upward, lays out the blocks of every complete pair in a cell buffer, marks the splice, sets
 * the timings, rotates the buffer to the index and hands it to the image. Track entries point into
 * the file buffer, so it has to stay unchanged until the tracks are made. One flag, the last data
 * bit, is threaded through the cell writers, and the first failure ends the load.
 */
#include "ipf_dsk.h"

#include "osdcore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 NOMINAL = 2000;
// A record opens with a four-letter name, its size and its CRC, four bytes apiece; the size counts
// these twelve bytes too.
constexpr u32 HEADER_BYTES = 12;
// Block descriptors stand at the front of a track's data, one after another, with the streams
// reached through offsets stored in them.
constexpr u32 DESCRIPTOR_BYTES = 32;

// no index position given to a block
constexpr s64 NO_INDEX = -1;

// the records the format knows, each of one size
struct record_kind
{
	// Four letters and a terminator, so the name can be printed as a string; comparisons use the
	// four letters alone.
	char name[5];
	u32 size;
};
constexpr record_kind RECORD_KINDS[] = { { "CAPS", 12 }, { "INFO", 96 }, { "IMGE", 80 }, { "DATA", 28 } };

constexpr u32 mfm_cell(bool one) { return one ? floppy_image::MG_1 : floppy_image::MG_0; }

// one head byte and its size bytes; false when they run past the end
bool element(const u8 *&p, const u8 *end, u32 &type, u32 &size)
{
	if (p >= end)
		return false;
	// The low five bits are the type and the top three the number of size bytes. For example 0x22
	// 0x10 is type 2 with one size byte, giving size 16, and a lone 0x00 is type 0, the end of a
	// stream.
	const u8 head = *p++;
	const int count = head >> 5;
	if ((end - p) < count)
		return false;
	type = head & 0x1f;
	size = ipf_format::rb(p, count);
	return true;
}

// count cells of a pattern of bits, MFM-coded, from phase `phase` of its
// 2 x bits cells
void write_pattern(std::vector<u32> &cells, u32 pos, u32 count, const u8 *pattern, u32 bits, u32 phase, bool &context)
{
	// Each pattern bit takes two cells, a clock at the even phase and the data bit at the odd one.
	// A clock is 1 just when the data bits on both sides are 0, so context must hold the last bit
	// written before the call. With context false, 0x4e becomes 1001 0010 0101 0100. bits may be 0
	// only when count is 0, as the phase is taken modulo the period.
	const u32 period = 2 * bits;
	for (u32 k = 0; k < count; ++k)
	{
		const u32 ph = (k + phase) % period;
		const u32 b = ph / 2;
		const bool bit = (pattern[b >> 3] >> (7 - (b & 7))) & 1;
		if (!(ph & 1))
			cells[pos + k] = mfm_cell(!context && !bit);
		else
		{
			cells[pos + k] = mfm_cell(bit);
			context = bit;
		}
	}
}

// the phase that ends a pattern of period cells on the last of count cells
constexpr u32 backward_phase(u32 count, u32 period) { return (period - (count % period)) % period; }

} // anonymous namespace

// A CAPS record is a header with nothing after it, so its size and CRC are constant and the whole
// record can serve as the signature.
const u8 ipf_format::caps_record[12] = { 'C', 'A', 'P', 'S', 0x00, 0x00, 0x00, 0x0c, 0x1c, 0xd5, 0x73, 0xba };

ipf_format::ipf_format()
{
}

const char *ipf_format::name() const { return "ipf"; }
const char *ipf_format::description() const { return "SPS floppy disk image"; }
const char *ipf_format::extensions() const { return "ipf"; }
bool ipf_format::supports_save() const { return false; }

int ipf_format::identify(io_generic *io, u32)
{
	u8 header[12];
	io_generic_read(io, header, 0, sizeof(header));
	return std::memcmp(header, caps_record, sizeof(header)) ? 0 : 100;
}

u32 ipf_format::crc32r(const u8 *data, u32 size)
{
	return u32(crc32(crc32(0L, Z_NULL, 0), data, size));
}

// Words are big-endian. The casts come before the shifts because a byte promoted to int would
// reach the sign bit when shifted by 24.
u32 ipf_format::r32(const u8 *p)
{
	return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
}

// Moves the caller's pointer past the bytes read and checks no bounds itself. A count of 0 reads
// nothing and gives 0.
u32 ipf_format::rb(const u8 *&p, int count)
{
	u32 value = 0;
	for (int i = 0; i < count; ++i)
		value = (value << 8) | *p++;
	return value;
}

// Finds the entry of a key, growing the table with blank entries when needed: key 200 takes the
// initial 169 entries to 201. Growth can move the table, so a returned pointer holds only until
// the next call that grows it.
ipf_format::track_info *ipf_format::get_index(u32 key)
{
	if (key > MAX_KEY)
		return nullptr;
	if (key >= m_tracks.size())
		m_tracks.resize(key + 1, track_info{});
	return &m_tracks[key];
}


//-------------------------------------------------
//  records
//-------------------------------------------------

bool ipf_format::parse_info(const u8 *info)
{
	if (r32(info + 12) != 1)
	{
		osd_printf_error("ipf: Unsupported media type %u in the INFO record.\n", r32(info + 12));
		return false;
	}
	// Words 0 to 2 are the record header. Words 9 to 12 are the cylinder and head limits that
	// parse_imge tests against, so INFO has to come before the IMGE records it governs.
	for (int i = 3; i < 24; ++i)
		m_info[i] = r32(info + (4 * i));
	return true;
}

bool ipf_format::parse_imge(const u8 *imge)
{
	track_info *const t = get_index(r32(imge + 64));
	if (!t)
	{
		osd_printf_error("ipf: IMGE record key %u is past the largest key, %u.\n", r32(imge + 64), MAX_KEY);
		return false;
	}
	t->info_set = true;
	const u32 cylinder = r32(imge + 12);
	const u32 head = r32(imge + 16);
	if ((cylinder < m_info[9]) || (cylinder > m_info[10]) || (head < m_info[11]) || (head > m_info[12]))
	{
		osd_printf_error("ipf: IMGE record of cylinder %u head %u lies outside the disk's cylinders %u-%u and heads %u-%u.\n",
				cylinder, head, m_info[9], m_info[10], m_info[11], m_info[12]);
		return false;
	}
	t->cylinder = cylinder;
	t->head = head;
	t->type = r32(imge + 20);
	t->signal_type = r32(imge + 24);
	t->size_bytes = r32(imge + 56);
	t->index_bytes = r32(imge + 68);
	t->index_cells = r32(imge + 72);
	t->datasize_cells = r32(imge + 76);
	t->gapsize_cells = r32(imge + 28);
	// Zero here marks a track with nothing to generate. Any other value is later replaced by the
	// sum of the block sizes.
	t->size_cells = r32(imge + 48);
	for (int i = 0; i < 4; ++i)
		t->index_pos[i] = r32(imge + 32 + (4 * i));
	t->block_count = r32(imge + 52);
	t->weak_bits = r32(imge + 60);
	return true;
}

// On entry pos is already past the 28-byte record; on success it also passes the payload behind
// it, which the record's own size leaves out.
bool ipf_format::parse_data(const u8 *data, std::size_t &pos, std::size_t max_extra_size)
{
	track_info *const t = get_index(r32(data + 24));
	if (!t)
	{
		osd_printf_error("ipf: DATA record key %u is past the largest key, %u.\n", r32(data + 24), MAX_KEY);
		return false;
	}
	t->data_size = r32(data + 12);
	t->data_size_bits = r32(data + 16);
	// Points into the file buffer and owns nothing.
	t->data = data + 28;
	// Has to precede the CRC, which reads data_size bytes.
	if (t->data_size > max_extra_size)
	{
		osd_printf_error("ipf: Truncated file: the data of key %u (%u bytes) ends past the end of the file.\n", r32(data + 24), t->data_size);
		return false;
	}
	if (crc32r(t->data, t->data_size) != r32(data + 20))
	{
		osd_printf_error("ipf: The data of key %u fails its CRC.\n", r32(data + 24));
		return false;
	}
	pos += t->data_size;
	return true;
}

// Reads the record at pos and moves pos past it. The buffer is changed on the way: the CRC field
// is zeroed, so the same bytes can't normally be scanned twice.
bool ipf_format::scan_one_tag(std::vector<u8> &data, std::size_t &pos)
{
	const std::size_t left = data.size() - pos;
	const unsigned long long at = pos;
	if (left < HEADER_BYTES)
	{
		osd_printf_error("ipf: Truncated file: the record header at offset %llu ends past the end of the file.\n", at);
		return false;
	}
	u8 *const record = data.data() + pos;
	const u32 size = r32(record + 4);
	// Without a lower bound a size of 0 would leave pos where it is and the scan would not end.
	if (size < HEADER_BYTES)
	{
		osd_printf_error("ipf: The record at offset %llu gives a size of %u, less than its header.\n", at, size);
		return false;
	}
	if (size > left)
	{
		osd_printf_error("ipf: Truncated file: the record at offset %llu (%u bytes) ends past the end of the file.\n", at, size);
		return false;
	}
	const u32 crc = r32(record + 8);
	// The stored CRC was computed with its own field as zeros, so the field is saved and cleared
	// before the sum is taken.
	std::memset(record + 8, 0, 4);
	if (crc32r(record, size) != crc)
	{
		osd_printf_error("ipf: The record at offset %llu fails its CRC.\n", at);
		return false;
	}

	const std::size_t start = pos;
	// Advanced before the dispatch because parse_data adds its payload to pos.
	pos += size;
	const record_kind *const kind = std::find_if(std::begin(RECORD_KINDS), std::end(RECORD_KINDS),
			[record] (const record_kind &k) { return !std::memcmp(record, k.name, 4); });
	if (kind == std::end(RECORD_KINDS))
	{
		osd_printf_error("ipf: Unknown record type at offset %llu.\n", at);
		return false;
	}
	// The parsers read fixed offsets with no bounds checks of their own and rely on this exact
	// size.
	if (size != kind->size)
	{
		osd_printf_error("ipf: The %s record at offset %llu gives a size of %u, where the record is %u bytes.\n", kind->name, at, size, kind->size);
		return false;
	}
	if (!std::memcmp(record, "INFO", 4))
		return parse_info(record);
	if (!std::memcmp(record, "IMGE", 4))
		return parse_imge(record);
	if (!std::memcmp(record, "DATA", 4))
		return parse_data(record, pos, data.size() - start - size);
	// Reached by CAPS, which has nothing to parse beyond its header.
	return true;
}

bool ipf_format::scan_all_tags(std::vector<u8> &data)
{
	// An empty buffer passes with no records read.
	std::size_t pos = 0;
	while (pos < data.size())
		if (!scan_one_tag(data, pos))
			return false;
	return pos == data.size();
}

bool ipf_format::load(io_generic *io, u32, floppy_image *image)
{
	const u64 size = io_generic_size(io);
	// unknown sizes, and files no real image comes near
	if (size > (u64(256) << 20))
	{
		osd_printf_error("ipf: The file is larger than any disk's image.\n");
		return false;
	}
	m_file.resize(std::size_t(size));
	io_generic_read(io, m_file.data(), 0, m_file.size());
	image->set_variant(floppy_image::DSDD);

	m_tracks.assign(INITIAL_KEYS, track_info{});
	bool result = scan_all_tags(m_file);
	// A key needs both its IMGE and its DATA record, which may come in either order; a key with
	// neither is passed over. The test of result stops the loop at the first failure.
	for (std::size_t i = 0; result && (i < m_tracks.size()); ++i)
	{
		track_info &t = m_tracks[i];
		if (t.info_set && t.data)
			result = generate_track(&t, image);
		else if (t.info_set || t.data)
		{
			osd_printf_error("ipf: Key %u has %s record and no %s record.\n", unsigned(i), t.info_set ? "an IMGE" : "a DATA", t.info_set ? "DATA" : "IMGE");
			result = false;
		}
	}
	// The entries hold pointers into m_file, so both are dropped together.
	m_tracks.clear();
	m_file.clear();
	return result;
}


//-------------------------------------------------
//  cell writers
//-------------------------------------------------

void ipf_format::track_write_raw(std::vector<u32> &cells, u32 &pos, const u8 *data, u32 bits, bool &context)
{
	// The bits are cells already, with no clocks added. The last cell written becomes the context
	// for MFM data that follows.
	for (u32 i = 0; i < bits; ++i)
	{
		context = (data[i >> 3] >> (7 - (i & 7))) & 1;
		cells[pos++] = mfm_cell(context);
	}
}

// start_bit counts data bits, hence the doubling to a cell phase. pos moves on by cell_count, and
// the pattern repeats if that is more than twice bit_count.
void ipf_format::track_write_mfm(std::vector<u32> &cells, u32 &pos, const u8 *data, u32 start_bit, u32 cell_count, u32 bit_count, bool &context)
{
	write_pattern(cells, pos, cell_count, data, bit_count, 2 * start_bit, context);
	pos += cell_count;
}

void ipf_format::track_write_weak(std::vector<u32> &cells, u32 &pos, u32 count)
{
	for (u32 i = 0; i < count; ++i)
		cells[pos++] = floppy_image::MG_N;
}

// Replaces the time of the cells from start up to but not including end, and keeps their levels.
void ipf_format::timing_set(std::vector<u32> &cells, u32 start, u32 end, u32 duration)
{
	for (u32 i = start; i < end; ++i)
		cells[i] = (cells[i] & floppy_image::MG_MASK) | duration;
}

// Inverts three cells from pos on, wrapping at the track's end: with 1000 cells and pos 999 they
// are 999, 0 and 1. Cells that are neither MG_0 nor MG_1, such as weak ones, stay as they are.
void ipf_format::mark_track_splice(std::vector<u32> &cells, u32 pos, u32 size)
{
	for (u32 i = 0; i < 3; ++i)
	{
		u32 &cell = cells[(pos + i) % size];
		if ((cell & floppy_image::MG_MASK) == floppy_image::MG_0)
			cell = (cell & floppy_image::TIME_MASK) | floppy_image::MG_1;
		else if ((cell & floppy_image::MG_MASK) == floppy_image::MG_1)
			cell = (cell & floppy_image::TIME_MASK) | floppy_image::MG_0;
	}
}

// Moves the cells right by offset, so that cell 0 lands on cell offset. With size 10 and offset 3,
// old cell 7 becomes the first. size must not be 0.
void ipf_format::rotate(std::vector<u32> &cells, u32 offset, u32 size)
{
	std::rotate(cells.begin(), cells.begin() + (size - (offset % size)) % size, cells.begin() + size);
}

// Gaps under 8 cells count as none, exactly as in generate_block; if the two disagreed, blocks
// would overrun the buffer sized from this sum. The sum is 64-bit so that it can't wrap, and a
// total that is too large comes back as MAX_TRACK_CELLS + 1 for the caller to reject.
u32 ipf_format::block_compute_real_size(track_info *t)
{
	u64 size = 0;
	for (u32 b = 0; b < t->block_count; ++b)
	{
		const u8 *const d = t->data + (DESCRIPTOR_BYTES * b);
		const u32 gap = r32(d + 4);
		size += u64(r32(d)) + ((gap < 8) ? 0 : gap);
	}
	return (size > MAX_TRACK_CELLS) ? (MAX_TRACK_CELLS + 1) : u32(size);
}


//-------------------------------------------------
//  streams
//-------------------------------------------------

bool ipf_format::next_element(const u8 *&p, const u8 *end, u32 &type, u32 &size)
{
	// A spent budget looks to the callers like a damaged stream.
	if (!m_elements_left)
		return false;
	--m_elements_left;
	return element(p, end, type, size);
}

// Lays out one data stream between pos and end. pos is a copy, so the caller's block start is kept
// for the timings.
bool ipf_format::generate_block_data(const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, u32 end, bool &context)
{
	for (;;)
	{
		u32 type, size;
		if (!next_element(data, data_end, type, size))
			return false;
		switch (type)
		{
		case 0:
			// The stream has to fill its cells exactly; ending early is a failure.
			return pos == end;
		case 1:
			// The product is 64-bit because a size of 0x20000000 times 8 would wrap to 0 in 32
			// bits and pass.
			if ((u64(size) * 8 > (end - pos)) || (u64(data_end - data) < size))
				return false;
			track_write_raw(cells, pos, data, 8 * size, context);
			data += size;
			break;
		case 2: case 3:
			if ((u64(size) * 16 > (end - pos)) || (u64(data_end - data) < size))
				return false;
			track_write_mfm(cells, pos, data, 0, 16 * size, 8 * size, context);
			data += size;
			break;
		case 5:
			// Weak elements carry no bytes in the stream, just a length of 16 cells per unit.
			if (u64(size) * 16 > (end - pos))
				return false;
			track_write_weak(cells, pos, 16 * size);
			// Weak cells leave no known last bit, so the next clock is worked out as if it were 0.
			context = false;
			break;
		default:
			return false;
		}
	}
}

// Adds up the cells that a gap stream's lengths ask for, without writing any. On success data
// stands behind the end element, which is where the second stream of a type 3 gap begins.
bool ipf_format::gap_description_to_reserved_size(const u8 *&data, const u8 *data_end, u32 &res_size)
{
	u64 total = 0;
	for (;;)
	{
		u32 type, size;
		if (!next_element(data, data_end, type, size))
			return false;
		if (type == 0)
			break;
		// Lengths are in data bits, two cells apiece.
		if (type == 1)
			total += 2 * u64(size);
		else if (type == 2)
		{
			// Sample sizes are in bits, rounded up to whole bytes: 12 bits take 2 bytes.
			const u64 bytes = (u64(size) + 7) / 8;
			if (u64(data_end - data) < bytes)
				return false;
			data += bytes;
		}
		else
			return false;
	}
	if (total > MAX_TRACK_CELLS)
		return false;
	res_size = u32(total);
	return true;
}

// Fills exactly size cells from pairs of a length and a sample, or from one sample alone. Cells
// beyond the reserved lengths stretch one segment: the one that completes them going forward, the
// first going backward. With size 100 and two lengths of 32 cells, forward gives 32 and 68,
// backward 68 and 32.
bool ipf_format::generate_gap_from_description(const u8 *&data, const u8 *data_end, std::vector<u32> &cells, u32 pos, u32 size, bool forward, bool &context)
{
	// The dry run on a copy also proves that the stream ends, holds no other element types and
	// keeps its samples within the data, which the loop below relies on.
	const u8 *p = data;
	u32 reserved;
	if (!gap_description_to_reserved_size(p, data_end, reserved) || (reserved > size))
		return false;

	p = data;
	u64 written = 0;
	s64 pending = -1;
	bool after_sample = false;
	for (;;)
	{
		u32 type = 0, value = 0;
		if (!next_element(p, data_end, type, value))
			return false;
		if (type == 0)
			break;
		if (type == 1)
		{
			// Two lengths in a row have no sample between them to fill the first.
			if (pending >= 0)
				return false;
			pending = 2 * s64(value);
			after_sample = false;
			continue;
		}

		// a sample
		if ((value > 128) || after_sample || (forward && reserved && (pending < 0)))
			return false;
		u64 segment;
		if (forward)
		{
			if (pending >= 0)
				segment = ((written + u64(pending)) == reserved) ? (size - written) : u64(pending);
			else if (!written)
				segment = size;
			else
				return false;
		}
		else
			segment = ((pending >= 0) ? u64(pending) : 0) + (((pending < 0) || !written) ? (size - reserved) : 0);
		if ((written + segment) > size)
			return false;
		const u8 *const pattern = p;
		p += (value + 7) / 8;
		if (segment)
		{
			// A sample of no bits can't fill cells, and its period of 0 would be a divisor below.
			if (!value)
				return false;
			const u32 period = 2 * value;
			// Forward segments start at the sample's first bit; backward ones start wherever makes
			// the sample end on the segment's last cell.
			write_pattern(cells, pos + u32(written), u32(segment), pattern, value, forward ? 0 : backward_phase(u32(segment), period), context);
		}
		written += segment;
		pending = -1;
		after_sample = value != 0;
	}
	data = p;
	// Also turns down a last length that no sample followed, and an empty stream for a gap that
	// has cells.
	return written == size;
}

bool ipf_format::generate_block_gap_0(u32 gap_cells, u8 pattern, u32 &spos, s64 ipos, std::vector<u32> &cells, u32 pos, bool &context)
{
	// The splice goes to the index when that is at least 16 cells from both ends of the gap,
	// otherwise to the middle.
	spos = ((ipos >= 16) && ((ipos + 16) <= gap_cells)) ? u32(ipos) : (gap_cells / 2);
	write_pattern(cells, pos, spos, &pattern, 8, 0, context);
	u32 at = pos + spos;
	// An odd gap gets one filler cell at the splice. A gap of 101 cells split in the middle is 50
	// cells, the filler and 50 more.
	if (gap_cells & 1)
		cells[at++] = floppy_image::MG_0;
	const u32 rest = gap_cells - spos - (gap_cells & 1);
	// Aligned to the end, so the pattern byte is complete where the next block starts: 50 cells
	// start at phase 14 and finish on phase 15.
	write_pattern(cells, at, rest, &pattern, 8, backward_phase(rest, 16), context);
	return true;
}

bool ipf_format::generate_block_gap_1(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context)
{
	// The splice is only reported here and doesn't alter the layout; without a usable index it is
	// the start of the gap.
	spos = ((ipos >= 16) && ((ipos + 16) < gap_cells)) ? u32(ipos) : 0;
	return generate_gap_from_description(data, data_end, cells, pos, gap_cells, true, context);
}

bool ipf_format::generate_block_gap_2(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context)
{
	// The mirror of type 1: the fill is aligned to the end of the gap, and the splice falls there
	// by default.
	spos = ((ipos >= 16) && ((ipos + 16) < gap_cells)) ? u32(ipos) : gap_cells;
	return generate_gap_from_description(data, data_end, cells, pos, gap_cells, false, context);
}

// Two streams stored back to back, the first filling forward up to the splice and the second
// backward from the gap's end.
bool ipf_format::generate_block_gap_3(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context)
{
	if ((ipos >= 16) && ((ipos + 16) < gap_cells))
		spos = u32(ipos);
	else
	{
		const u8 *p = data;
		u32 forward, backward;
		if (!gap_description_to_reserved_size(p, data_end, forward) || !gap_description_to_reserved_size(p, data_end, backward))
			return false;
		if ((u64(forward) + backward) > gap_cells)
			return false;
		// Shares the spare cells between the halves. A gap of 200 with 64 and 32 reserved has 104
		// spare, so the splice is at 64 + 52 = 116.
		spos = forward + ((gap_cells - forward - backward) / 2);
	}
	if (!generate_gap_from_description(data, data_end, cells, pos, spos, true, context))
		return false;
	u32 at = pos + spos;
	if (gap_cells & 1)
		cells[at++] = floppy_image::MG_0;
	if ((spos + (gap_cells & 1)) > gap_cells)
		return false;
	// The forward pass has moved data to the start of the second stream.
	return generate_gap_from_description(data, data_end, cells, at, gap_cells - spos - (gap_cells & 1), false, context);
}

bool ipf_format::generate_block_gap(u32 gap_type, u32 gap_cells, u8 pattern, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context)
{
	switch (gap_type)
	{
	case 0: return generate_block_gap_0(gap_cells, pattern, spos, ipos, cells, pos, context);
	case 1: return generate_block_gap_1(gap_cells, spos, ipos, data, data_end, cells, pos, context);
	case 2: return generate_block_gap_2(gap_cells, spos, ipos, data, data_end, cells, pos, context);
	case 3: return generate_block_gap_3(gap_cells, spos, ipos, data, data_end, cells, pos, context);
	default: return false;
	}
}

// Lays out one block from pos and leaves pos at the start of the next. The descriptor and the room
// in cells must have been checked by the caller. context runs on from the previous block, since
// the first clock here depends on its last bit.
bool ipf_format::generate_block(track_info *t, u32 block, s64 index_position, std::vector<u32> &cells, u32 &pos, u32 &data_pos, u32 &gap_pos, u32 &splice, bool &context)
{
	const u8 *const d = t->data + (DESCRIPTOR_BYTES * block);
	const u8 *const end = t->data + t->data_size;
	const u32 data_cells = r32(d);
	const u32 raw_gap = r32(d + 4);
	const u32 gap_cells = (raw_gap < 8) ? 0 : raw_gap;
	const u32 gap_offset = r32(d + 8);
	const u32 gap_type = r32(d + 20);
	const u8 pattern = u8(r32(d + 24));
	const u32 data_offset = r32(d + 28);

	data_pos = pos;
	gap_pos = pos + data_cells;
	pos = gap_pos + gap_cells;
	// Offsets count from the start of the track's data, descriptors included.
	if ((data_offset > t->data_size) || (gap_offset > t->data_size))
		return false;
	if (!generate_block_data(t->data + data_offset, end, cells, data_pos, gap_pos, context))
		return false;
	u32 split = 0;
	if (!generate_block_gap(gap_type, gap_cells, pattern, split, index_position, t->data + gap_offset, end, cells, gap_pos, context))
		return false;
	splice = gap_pos + split;
	return true;
}


//-------------------------------------------------
//  whole tracks
//-------------------------------------------------

bool ipf_format::generate_timings(track_info *t, std::vector<u32> &cells, const std::vector<u32> &data_pos, const std::vector<u32> &gap_pos)
{
	const u32 n = t->block_count;
	const u32 size = t->size_cells;
	auto data = [&] (u32 b, u32 duration) { timing_set(cells, data_pos[b], gap_pos[b], duration); };
	// The last block's gap runs to the end of the track.
	auto gap = [&] (u32 b, u32 duration) { timing_set(cells, gap_pos[b], ((b + 1) < n) ? data_pos[b + 1] : size, duration); };

	// Cells outside the ranges picked below keep this duration. The ranges are in block order, so
	// this has to run before the track is rotated.
	timing_set(cells, 0, size, NOMINAL);
	switch (t->type)
	{
	case 2:
		break;
	case 3:
		// Each duration covers a gap and the data after it, so speed changes where a gap starts.
		// The tests of n keep the block numbers within the position tables.
		if (n > 3) gap(3, 1890);
		if (n > 4) { data(4, 1890); gap(4, 1990); }
		if (n > 5) { data(5, 1990); gap(5, 2090); }
		if (n > 6) data(6, 2090);
		break;
	case 4:
		// The last gap leads into block 0 around the track. With one or two blocks it is also gap
		// 0 or gap 1, and the later call wins.
		gap(n - 1, 1890);
		data(0, 1890);
		gap(0, 1990);
		if (n > 1) { data(1, 1990); gap(1, 2090); }
		if (n > 2) data(2, 2090);
		break;
	case 5:
		if (n > 5) data(5, 2100);
		break;
	case 6:
		if (n > 1) data(1, 2200);
		if (n > 2) data(2, 1800);
		break;
	case 7:
		if (n > 1) data(1, 2100);
		break;
	case 8:
		if (n > 1) data(1, 2200);
		if (n > 2) data(2, 2100);
		if (n > 4) data(4, 1900);
		if (n > 5) data(5, 1800);
		if (n > 6) data(6, 1700);
		break;
	case 9:
	{
		if (t->data_size < ((DESCRIPTOR_BYTES * u64(n)) + 16))
			return false;
		// The key is the fourth word after the descriptors. Bit i - 1 set makes block i shorter:
		// key 5 gives blocks 1 and 3 1900 and block 2 2100. Block 0 stays nominal, and blocks past
		// 32 have no bit and get 2100.
		const u32 key = r32(t->data + (DESCRIPTOR_BYTES * n) + 12);
		for (u32 i = 1; i < n; ++i)
			data(i, ((i <= 32) && ((key >> (i - 1)) & 1)) ? 1900 : 2100);
		break;
	}
	default:
		return false;
	}
	return true;
}

bool ipf_format::generate_track(track_info *t, floppy_image *image)
{
	if (!t->size_cells)
		return true;
	// Comes before the size is summed, since that reads every descriptor.
	if (!t->block_count || (t->block_count > (t->data_size / DESCRIPTOR_BYTES)))
	{
		osd_printf_error("ipf: Cylinder %u head %u: %u blocks, where its data holds descriptions of %u.\n",
				t->cylinder, t->head, t->block_count, t->data_size / DESCRIPTOR_BYTES);
		return false;
	}

	// no more bit cells than a real track of the drive's disks holds flux
	// reversals at its densest
	const u32 size = block_compute_real_size(t);
	if (!size || (size > MAX_TRACK_CELLS) || (size > floppy_image::max_track_cells(image->get_form_factor())))
	{
		osd_printf_error("ipf: Cylinder %u head %u: a track of %u cells, which no real disk holds.\n", t->cylinder, t->head, size);
		return false;
	}
	t->size_cells = size;
	const u32 index = t->index_pos[1];
	if (index >= size)
	{
		osd_printf_error("ipf: Cylinder %u head %u: the index at cell %u is past the track's %u cells.\n", t->cylinder, t->head, index, size);
		return false;
	}

	const u32 n = t->block_count;
	// a stream of its own is parsed at most three times: for the sizes of
	// both halves of a gap, and again for the cells of each
	m_elements_left = 4 * (u64(t->data_size) + size) + 16;
	// The buffers are members so that their storage carries over from track to track.
	std::vector<u32> &cells = m_cells;
	cells.assign(size, 0);
	m_data_pos.assign(n, 0);
	m_gap_pos.assign(n, 0);
	u32 pos = 0;
	u32 splice = 0;
	bool context = false;
	for (u32 b = 0; b < n; ++b)
	{
		s64 ipos = NO_INDEX;
		// Only the last block is told of the index, and its splice is the one kept, since every
		// block overwrites splice.
		if ((b + 1) == n)
		{
			// the data end of the last block is known once it is laid out
			const u8 *const d = t->data + (DESCRIPTOR_BYTES * b);
			// pos is still the start of this block, as generate_block has yet to move it.
			const s64 gap_start = s64(pos) + r32(d);
			// Before rotation the index lies at cell size - index. With 100000 cells, index 600
			// and a gap from 99000, that is cell 99400, or 400 into the gap. An index at or before
			// the gap's start counts as none.
			ipos = ((s64(size) - index) - gap_start > 0) ? ((s64(size) - index) - gap_start) : NO_INDEX;
		}
		if (!generate_block(t, b, ipos, cells, pos, m_data_pos[b], m_gap_pos[b], splice, context))
		{
			osd_printf_error("ipf: Cylinder %u head %u: the data or gap stream of block %u is damaged or does not fit the track.\n", t->cylinder, t->head, b);
			return false;
		}
	}

	// The splice is a position in block order, so it is marked before the rotation.
	mark_track_splice(cells, splice, size);
	if (!generate_timings(t, cells, m_data_pos, m_gap_pos))
	{
		if (t->type == 9)
			osd_printf_error("ipf: Cylinder %u head %u: the timing key of its type 9 track ends past its data.\n", t->cylinder, t->head);
		else
			osd_printf_error("ipf: Cylinder %u head %u: unknown track type %u.\n", t->cylinder, t->head, t->type);
		return false;
	}
	rotate(cells, index, size);

	int tracks, heads;
	image->get_maximal_geometry(tracks, heads);
	// A track outside the image's geometry is dropped without an error, though its streams have
	// been checked by then.
	if ((t->cylinder >= u32(tracks)) || (t->head >= u32(heads)))
		return true;
	try
	{
		// The rotation moved the splice by index cells, so the position passed on moves with it.
		generate_track_from_levels(int(t->cylinder), int(t->head), cells, int(index + splice), image);
	}
	catch (const floppy_format_error &)
	{
		osd_printf_error("ipf: Cylinder %u head %u holds more flux reversals than a real disk.\n", t->cylinder, t->head);
		return false;
	}
	return true;
}

const floppy_format_type FLOPPY_IPF_FORMAT = &floppy_image_format_creator<ipf_format>;
