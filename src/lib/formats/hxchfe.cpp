/*
 * Converts between HFE files, which store tracks as bit cells, and an image that stores flux
 * transitions with their times. Loading checks the header and the track list, then reads one
 * cylinder at a time into m_buffer and places a transition for each set bit. Saving recovers the
 * bits with a phase-locked loop and writes the cylinders before the header and the list, whose
 * contents are known only then. The two sides of a cylinder alternate in 256-byte pieces, side 0
 * first.
 */
#include "hxchfe.h"

#include "osdcore.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int HEADER_BYTES = 512;
constexpr int TRACK_LIST_BYTES = 1024;
constexpr int BLOCK = 512;
// the fixed layout of a save at 250 kbit/s: 49 blocks per cylinder
constexpr int FIXED_BLOCKS = 49;
constexpr int FIXED_LENGTH_MFM = 25'024;
constexpr int FIXED_LENGTH_FM = 25'008;
// Holds one 256-byte piece of each side; with a length of 200, the last byte of side 0 would come
// out at 200 - 257, before the buffer.
constexpr int MIN_TRACK_LENGTH = 512;

const char HFE_SIGNATURE[] = "HXCPICFE";

int get_le16(const u8 *p) { return p[0] | (p[1] << 8); }

void put_le16(u8 *p, int value)
{
	p[0] = u8(value);
	p[1] = u8(value >> 8);
}

// byte k of side `head` within a cylinder's interleaved area
constexpr int next_position(int p) { return ((p % 256) == 255) ? (p + 257) : (p + 1); }

// the area that holds n bytes of each side, side 1's last byte being last
constexpr int area_length(int n) { return ((n / 256) * 512) + ((n % 256) ? (256 + (n % 256)) : 0); }

} // anonymous namespace

hfe_format::hfe_format()
{
}

const char *hfe_format::name() const { return "hfe"; }
const char *hfe_format::description() const { return "SDCard HxC Floppy Emulator HFE File format"; }
const char *hfe_format::extensions() const { return "hfe"; }
bool hfe_format::supports_save() const { return true; }

int hfe_format::identify(io_generic *io, u32)
{
	u8 header[8];
	io_generic_read(io, header, 0, sizeof(header));
	return std::memcmp(header, HFE_SIGNATURE, 8) ? 0 : 100;
}

bool hfe_format::load(io_generic *io, u32, floppy_image *image)
{
	int drive_tracks, drive_heads;
	image->get_maximal_geometry(drive_tracks, drive_heads);

	// what the file claims past its end reads as filler: such a file is refused
	const u64 file_size = io_generic_size(io);
	const bool sized = file_size != ~u64(0);
	if (sized && (file_size < u64(HEADER_BYTES)))
	{
		osd_printf_error("hxchfe: Truncated file: the header ends past the end of the file.\n");
		return false;
	}

	u8 header[HEADER_BYTES];
	io_generic_read(io, header, 0, sizeof(header));
	if (header[8] != 0)
	{
		osd_printf_error("hxchfe: Invalid format revision. Expected 0, got %d.\n", int(header[8]));
		return false;
	}

	m_cylinders = header[9];
	m_heads = header[10];
	if (m_cylinders > drive_tracks)
	{
		// 82 tracks on a drive of 80 load as 80; 83 are refused.
		if ((m_cylinders - drive_tracks) > 2)
		{
			osd_printf_error("hxchfe: Floppy disk has too many tracks for this drive (floppy tracks=%d, drive tracks=%d).\n", m_cylinders, drive_tracks);
			return false;
		}
		osd_printf_warning("hxchfe: Floppy disk has a slight excess of tracks for this drive that will be discarded (floppy tracks=%d, drive tracks=%d).\n", m_cylinders, drive_tracks);
		m_cylinders = drive_tracks;
	}
	// An 80-track drive refuses 40 tracks and accepts 41. A cylinder count of 0 is turned away
	// here too.
	if ((drive_tracks / 2) >= m_cylinders)
	{
		osd_printf_error("hxchfe: Double stepping not yet supported (floppy tracks=%d, drive tracks=%d).\n", m_cylinders, drive_tracks);
		return false;
	}

	if (header[11] > EMU_FM_ENCODING)
	{
		osd_printf_error("hxchfe: Unknown track encoding %d.\n", int(header[11]));
		return false;
	}
	m_track_encoding = encoding_t(header[11]);
	m_bit_rate = get_le16(header + 12);
	// 0 must not get through, since the rate is a divisor below; the limit of 500 keeps a cell at
	// 1000 units or more.
	if ((m_bit_rate > 500) || (m_bit_rate == 0))
	{
		osd_printf_error("hxchfe: Unsupported bit rate %d.\n", m_bit_rate);
		return false;
	}
	// 254, no mode, is what a handler that never loaded a file saves
	if ((header[16] > LAST_FLOPPYMODE) && (header[16] != DISABLE_FLOPPYMODE))
	{
		osd_printf_error("hxchfe: Unknown interface mode %d.\n", int(header[16]));
		return false;
	}
	m_floppy_rpm = get_le16(header + 14);
	m_interface_mode = floppymode_t(header[16]);
	m_write_allowed = header[20] != 0;
	m_single_step = header[21] != 0;
	m_track0s0_has_altencoding = header[22] == 0;
	m_track0s0_encoding = encoding_t(header[23]);
	m_track0s1_has_altencoding = header[24] == 0;
	m_track0s1_encoding = encoding_t(header[25]);

	u8 list[TRACK_LIST_BYTES];
	const u64 list_offset = u64(get_le16(header + 18)) * BLOCK;
	if (sized && ((list_offset + (4 * u64(m_cylinders))) > file_size))
	{
		osd_printf_error("hxchfe: Truncated file: the track list ends past the end of the file.\n");
		return false;
	}
	io_generic_read(io, list, list_offset, sizeof(list));
	// Four bytes an entry: the offset in blocks of 512, then the length in bytes for both sides
	// together.
	for (int i = 0; i < m_cylinders; ++i)
	{
		m_cyl_offset[i] = get_le16(list + (4 * i));
		m_cyl_length[i] = get_le16(list + (4 * i) + 2);
	}

	// Units of time for one bit cell: 500'000 / 250 = 2000. The division truncates, so a rate of
	// 300 gives 1666.
	const int cell_size = 500'000 / m_bit_rate;
	for (int i = 0; i < m_cylinders; ++i)
	{
		// the sides' last usable bytes must lie within the data
		if (m_cyl_length[i] < MIN_TRACK_LENGTH)
		{
			osd_printf_error("hxchfe: Invalid track length %d for cylinder %d.\n", m_cyl_length[i], i);
			return false;
		}
		const u64 offset = u64(m_cyl_offset[i]) * BLOCK;
		if (sized && ((offset + u64(m_cyl_length[i])) > file_size))
		{
			osd_printf_error("hxchfe: Truncated file: the track data of cylinder %d ends past the end of the file.\n", i);
			return false;
		}
		m_buffer.resize(std::size_t(m_cyl_length[i]));
		io_generic_read(io, m_buffer.data(), offset, m_buffer.size());
		const int sides = ((m_heads == 2) && (drive_heads >= 2)) ? 2 : 1;
		for (int head = 0; head < sides; ++head)
		{
			generate_track_from_hfe_bitstream(i, head, cell_size, m_buffer.data(), m_cyl_length[i], image);
			// Asked once the cells are in place. On refusal this track is emptied again, but the
			// cylinders before it stay in the image.
			if (!image->room_for(i, head, 0, image->get_track_cells(i, head).size()))
			{
				image->get_track_cells(i, head).clear();
				osd_printf_error("hxchfe: Cylinder %d side %d holds more flux reversals than a real disk.\n", i, head);
				return false;
			}
		}
	}

	if ((m_track_encoding == ISOIBM_FM_ENCODING) || (m_track_encoding == EMU_FM_ENCODING))
		image->set_variant((m_heads == 1) ? floppy_image::SSSD : floppy_image::DSSD);
	else
	{
		// Bytes 6 and 7 are the length of cylinder 1. 25'024 at a rate of 250 gives 100'096, above
		// 90'000 and so double density; at 90'000 or less the variant is left as it was.
		const int v = int((1000LL * get_le16(list + 6)) / m_bit_rate);
		if (v > 300'000)
			image->set_variant(floppy_image::DSED);
		else if (v > 150'000)
			image->set_variant(floppy_image::DSHD);
		else if (v > 90'000)
			image->set_variant((m_heads == 1) ? floppy_image::SSDD : floppy_image::DSDD);
	}
	return true;
}

void hfe_format::generate_track_from_hfe_bitstream(int cyl, int head, int cell_size, const u8 *trackbuf, int track_end, floppy_image *image)
{
	// the bits of one revolution, walked once to count the transitions and
	// once to place them, so that the track takes storage for its cells alone
	const int last = ((head == 0) ? (track_end - 256) : track_end) - 1;
	auto walk = [&] (auto &&transition) {
		int p = 256 * head;
		// Starts 500 early, so that with cells of 2000 the first bit falls at 1500. The shortest
		// cell, 1000, still gives 500, so no position is negative.
		s64 t = -500;
		while (t <= 199'999'999)
		{
			const u8 byte = trackbuf[p];
			// The lowest bit comes first in time.
			for (int k = 0; k < 8; ++k)
				if (byte & (1 << k))
				{
					const s64 position = t + ((k + 1) * s64(cell_size));
					if (position < floppy_image::REVOLUTION_UNITS)
						transition(u32(position));
				}
			t += 8 * s64(cell_size);
			// Data shorter than the revolution is filled up by repeating the last byte.
			p = std::min(next_position(p), last);
		}
	};
	std::size_t count = 1;
	walk([&count] (u32) { ++count; });

	std::vector<u32> &cells = image->get_track_cells(cyl, head);
	std::vector<u32>().swap(cells);
	cells.reserve(count);
	cells.push_back(floppy_image::MG_A);
	// The orientation sits above the time in one word. It flips with each transition, starting
	// against the MG_A cell at time 0.
	u32 type = floppy_image::MG_B;
	walk([&cells, &type] (u32 position) {
		cells.push_back(type | position);
		type = (type == floppy_image::MG_A) ? floppy_image::MG_B : floppy_image::MG_A;
	});
	image->set_write_splice(cyl, head, 0);
}

// Works as a phase-locked loop: the revolution is cut into windows of about one cell, and a window
// with a transition in it yields a 1. encoding and cell_size are references so that what one track
// settles holds for the next.
int hfe_format::generate_hfe_bitstream_from_track(int cyl, int head, int &cell_size, encoding_t &encoding, u8 *cylinder_buffer, int, floppy_image *image)
{
	const std::vector<u32> &cells = image->get_track_cells(cyl, head);
	const int count = int(cells.size());
	auto position = [&cells] (int i) { return s64(cells[i] & floppy_image::TIME_MASK); };

	if (count < 2)
	{
		const int bytes = (int(floppy_image::REVOLUTION_UNITS / u32(cell_size)) + 7) / 8;
		for (int k = 0, p = 256 * head; (k < bytes) && (p < CYLINDER_BUFFER_BYTES); ++k, p = next_position(p))
			cylinder_buffer[p] = 0;
		return 0;
	}

	if (encoding == UNKNOWN_ENCODING)
	{
		if (count < 4)
		{
			encoding = ISOIBM_FM_ENCODING;
			cell_size = 2000;
		}
		else
		{
			s64 smallest = 4000;
			bool mfm_like = false;
			for (int i = 2; (i + 1) < count; ++i)
			{
				const s64 d = position(i + 1) - position(i);
				smallest = std::min(smallest, d);
				// With cells of 2000, FM leaves gaps of 4000 or 8000 and MFM also 6000, so a gap
				// near 6000 tells MFM. One of 3499 or less tells MFM with cells of 1000. The
				// search ends at the first such gap.
				mfm_like = (d <= 3499) || ((d >= 5501) && (d <= 6499));
				if (mfm_like || (position(i) > 1'999'999))
					break;
			}
			encoding = mfm_like ? ISOIBM_MFM_ENCODING : ISOIBM_FM_ENCODING;
			cell_size = (smallest <= 3499) ? 1000 : 2000;
		}
	}

	const s64 c = cell_size;
	// For cells of 2000 the period may drift between 1500 and 2500, by steps scaled with a jitter
	// of 100.
	const s64 pmin = (c * 3) / 4;
	const s64 pmax = (c * 5) / 4;
	const s64 jitter = c / 20;
	s64 period = c;
	s64 adjust = 0;
	int history = 0;

	// Cells at time 0 mark the starting state and are not transitions.
	int current = 0;
	while ((current < count) && (position(current) == 0))
		++current;

	int out = 256 * head;
	int written = 0;
	u8 byte = 0;
	int bit = 0;
	auto emit = [&] (bool one) {
		if (one)
			byte |= u8(1 << bit);
		if (++bit == 8)
		{
			// Bytes beyond the buffer are dropped but still counted, so save has to cap the
			// length.
			if (out < CYLINDER_BUFFER_BYTES)
				cylinder_buffer[out] = byte;
			out = next_position(out);
			++written;
			byte = 0;
			bit = 0;
		}
	};

	s64 start = 0;
	for (;;)
	{
		const s64 window_end = start + period + adjust;
		adjust = 0;
		if ((current < count) && (position(current) < window_end))
		{
			// Distance from the middle of the window. A transition at 1200 in the window from 0 to
			// 2000 is 200 late; 65% of that, 130, moves the end of the next window from 4000 to
			// 4130.
			const s64 delta = position(current) + (period / 2) - window_end;
			adjust = s64(0.65 * double(delta));
			if (delta < 0)
			{
				// The period follows only a second successive error in the same direction; the
				// first just sets history. A step that rounds to 0 becomes 1 in that direction, or
				// a slow drift would never be caught up.
				if (history < 0)
				{
					--history;
					s64 step = (delta * jitter) / period;
					period = std::clamp(period + (step ? step : -1), pmin, pmax);
				}
				else
					history = -1;
			}
			else if (delta == 0)
				history = 0;
			else
			{
				if (history > 0)
				{
					++history;
					s64 step = (delta * jitter) / period;
					period = std::clamp(period + (step ? step : 1), pmin, pmax);
				}
				else
					history = 1;
			}
			emit(true);
		}
		else
			emit(false);

		start = window_end;
		while ((current < count) && (position(current) < start))
			++current;
		if (window_end >= floppy_image::REVOLUTION_UNITS)
			break;
	}
	if (bit)
	{
		if (out < CYLINDER_BUFFER_BYTES)
			cylinder_buffer[out] = byte;
		++written;
	}
	return written;
}

bool hfe_format::save(io_generic *io, floppy_image *image)
{
	image->get_actual_geometry(m_cylinders, m_heads);
	m_cylinders = std::min(m_cylinders, 256);
	if (!m_cylinders)
		return true;

	m_buffer.assign(CYLINDER_BUFFER_BYTES, 0);
	// Kept across cylinders: the first track with at least two cells settles both, and later ones
	// are decoded with them.
	encoding_t encoding = UNKNOWN_ENCODING;
	int cell_size = 2000;
	int block = 2;
	for (int i = 0; i < m_cylinders; ++i)
	{
		// cleared for every cylinder: a shorter track leaves no tail of the last
		std::fill(m_buffer.begin(), m_buffer.end(), 0);
		int bytes = generate_hfe_bitstream_from_track(i, 0, cell_size, encoding, m_buffer.data(), 0, image);
		if (m_heads == 2)
			bytes = std::max(bytes, generate_hfe_bitstream_from_track(i, 1, cell_size, encoding, m_buffer.data(), 0, image));
		// The header has room for one encoding and one rate, and cylinder 0 supplies them.
		if (i == 0)
		{
			m_track_encoding = encoding;
			m_bit_rate = 500'000 / cell_size;
		}

		// 250 kbit/s and slower: the fixed layout; faster cylinders are as
		// long as their bits need, back to back
		int length, blocks;
		if (cell_size >= 2000)
		{
			length = (encoding == ISOIBM_FM_ENCODING) ? FIXED_LENGTH_FM : FIXED_LENGTH_MFM;
			blocks = FIXED_BLOCKS;
		}
		else
		{
			// 25'000 bytes a side make 97 * 512 + 256 + 168 = 50'088 bytes, which take 98 blocks.
			// The minimum serves empty cylinders, which load would refuse at length 0.
			length = std::min(area_length(bytes), CYLINDER_BUFFER_BYTES);
			length = std::max(length, MIN_TRACK_LENGTH);
			blocks = (length + BLOCK - 1) / BLOCK;
		}
		m_cyl_offset[i] = block;
		m_cyl_length[i] = length;
		io_generic_write(io, m_buffer.data(), u64(block) * BLOCK, std::size_t(blocks) * BLOCK);
		block += blocks;
	}

	u8 header[HEADER_BYTES];
	std::memset(header, 0xff, sizeof(header));
	std::memcpy(header, HFE_SIGNATURE, 8);
	header[8] = 0;
	header[9] = u8(m_cylinders);
	header[10] = u8(m_heads);
	header[11] = u8(m_track_encoding);
	put_le16(header + 12, m_bit_rate);
	put_le16(header + 14, 0);
	header[16] = u8(m_interface_mode);
	header[17] = 0;
	// The list starts at block 1, straight after the header.
	put_le16(header + 18, 1);
	header[20] = m_write_allowed ? 0xff : 0x00;
	header[21] = m_single_step ? 0xff : 0x00;
	header[22] = m_track0s0_has_altencoding ? 0x00 : 0xff;
	header[23] = u8(m_track0s0_encoding);
	header[24] = m_track0s1_has_altencoding ? 0x00 : 0xff;
	header[25] = u8(m_track0s1_encoding);
	io_generic_write(io, header, 0, sizeof(header));

	u8 list[TRACK_LIST_BYTES];
	std::memset(list, 0xff, sizeof(list));
	for (int i = 0; i < m_cylinders; ++i)
	{
		put_le16(list + (4 * i), m_cyl_offset[i]);
		put_le16(list + (4 * i) + 2, m_cyl_length[i]);
	}
	// the data of cylinder 0 begins at block 2, over the list's second half
	io_generic_write(io, list, BLOCK, BLOCK);
	return true;
}

const floppy_format_type FLOPPY_HFE_FORMAT = &floppy_image_format_creator<hfe_format>;
