/*
 * Stores a floppy_image as zlib streams of cell lengths and reads it back. load walks the track
 * table in quarter-track steps, inflates a track into the image's own cell vector and turns the
 * lengths into start positions in place. save does the inverse and writes the table last. The
 * geometry check has to come before the table is read, since it bounds both the table buffer and
 * the step of the walk.
 */
#include "mfi_dsk.h"

#include "osdcore.h"

#include <zlib.h>

#include <bit>
#include <cstring>

namespace {

constexpr u32 HEADER_BYTES = 32;
constexpr u32 ENTRY_BYTES = 16;
constexpr u32 RESOLUTION_SHIFT = 30;
constexpr u32 CYLINDER_MASK = (1U << RESOLUTION_SHIFT) - 1;

u32 get_le32(const u8 *p)
{
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

void put_le32(u8 *p, u32 value)
{
	p[0] = u8(value);
	p[1] = u8(value >> 8);
	p[2] = u8(value >> 16);
	p[3] = u8(value >> 24);
}

// Inflated cells land in memory as little-endian words, so a big-endian host has to swap them.
u32 from_le(u32 value)
{
	if constexpr (std::endian::native == std::endian::big)
		return __builtin_bswap32(value);
	else
		return value;
}

struct mfi_header
{
	u8 signature[16];
	u32 cylinders;
	u32 resolution;
	u32 heads;
	u32 form_factor;
	u32 variant;

	void read(io_generic *io)
	{
		u8 bytes[HEADER_BYTES];
		io_generic_read(io, bytes, 0, sizeof(bytes));
		std::memcpy(signature, bytes, sizeof(signature));
		// For example, 0x80000054 is 84 cylinders at resolution 2.
		const u32 word = get_le32(bytes + 16);
		cylinders = word & CYLINDER_MASK;
		resolution = word >> RESOLUTION_SHIFT;
		heads = get_le32(bytes + 20);
		form_factor = get_le32(bytes + 24);
		variant = get_le32(bytes + 28);
	}

	// the largest geometry the format takes: 84 cylinders, quarter tracks,
	// 2 heads, 672 table entries
	bool within_limits() const
	{
		// Resolution 3 is refused because 4 >> 3 is 0, a step with which load's walk would not
		// advance.
		return (cylinders <= mfi_format::MAX_CYLINDERS) && (resolution != 3) && (heads <= mfi_format::MAX_HEADS);
	}

	// 80 cylinders at resolution 2 with 2 heads give 640. The product is bounded once
	// within_limits has passed.
	u32 entries() const { return (cylinders << resolution) * heads; }
};

constexpr u32 MAX_ENTRIES = (mfi_format::MAX_CYLINDERS << 2) * mfi_format::MAX_HEADS;

} // anonymous namespace

const char mfi_format::sign[16] = { 'Z', 'A', 'R', 'N', 'F', 'L', 'O', 'P', 'P', 'Y', 'I', 'M', 'A', 'G', 'E', '\0' };

mfi_format::mfi_format() = default;

const char *mfi_format::name() const { return "mfi"; }
const char *mfi_format::description() const { return "Zarn floppy image"; }
const char *mfi_format::extensions() const { return "mfi"; }
bool mfi_format::supports_save() const { return true; }

int mfi_format::identify(io_generic *io, u32 form_factor)
{
	mfi_header h;
	h.read(io);
	if (std::memcmp(h.signature, sign, sizeof(sign)) || !h.within_limits())
		return 0;
	// A form factor of 0 on either side matches; a difference counts when both are set.
	if (form_factor && h.form_factor && (form_factor != h.form_factor))
		return 0;
	return 100;
}

bool mfi_format::load(io_generic *io, u32 form_factor, floppy_image *image)
{
	(void)form_factor;
	mfi_header h;
	h.read(io);
	if (!h.within_limits())
	{
		osd_printf_error("mfi: Unsupported geometry: %u cylinders at resolution %u, %u heads (at most %u cylinders, quarter tracks, %u heads).\n",
				h.cylinders, h.resolution, h.heads, mfi_format::MAX_CYLINDERS, mfi_format::MAX_HEADS);
		return false;
	}

	// a table that runs past the end of the file is a truncated image
	const u64 file_size = io_generic_size(io);
	// A file_size of ~0 is taken as unknown and skips this check.
	if ((file_size != ~u64(0)) && ((HEADER_BYTES + (u64(h.entries()) * ENTRY_BYTES)) > file_size))
	{
		osd_printf_error("mfi: Truncated file: the track table of %u entries ends past the end of the file.\n", h.entries());
		return false;
	}
	// within_limits holds entries() to 672, so the table fits this fixed buffer.
	u8 table[MAX_ENTRIES * ENTRY_BYTES];
	io_generic_read(io, table, HEADER_BYTES, std::size_t(h.entries()) * ENTRY_BYTES);
	image->set_variant(h.variant);

	int image_tracks = 0, image_heads = 0;
	image->get_maximal_geometry(image_tracks, image_heads);
	const u32 step = 4 >> h.resolution;
	const u8 *entry = table;
	// q counts quarter tracks; resolutions 0, 1 and 2 step by 4, 2 and 1. At resolution 1, q = 6
	// is track 1, subtrack 2, reported as 1.50. The walk ends on the last whole track. Testing
	// cylinders first keeps cylinders - 1 from wrapping at 0.
	for (u32 q = 0; h.cylinders && (q <= (4 * (h.cylinders - 1))); q += step)
	{
		// entry advances in the loop header, so a continue still moves on to the next table entry.
		for (u32 head = 0; head < h.heads; ++head, entry += ENTRY_BYTES)
		{
			const int track = int(q / 4);
			const int subtrack = int(q % 4);
			// what lies beyond the drive's tracks and heads is left out
			if ((track >= image_tracks) || (int(head) >= image_heads))
				continue;

			const u32 offset = get_le32(entry);
			const u32 compressed_size = get_le32(entry + 4);
			const u32 size = get_le32(entry + 8);
			// a splice is a position within the revolution
			const u32 splice = get_le32(entry + 12);
			if (splice >= floppy_image::REVOLUTION_UNITS)
			{
				osd_printf_error("mfi: Track %d.%02d head %u: write splice %u is past the revolution.\n", track, subtrack * 25, head, splice);
				return false;
			}
			image->set_write_splice(track, int(head), splice, subtrack);
			std::vector<u32> &cells = image->get_track_cells(track, int(head), subtrack);
			if (!size)
			{
				cells.clear();
				continue;
			}

			// whole cells of a track a real disk could hold, within an image
			// a real disk could hold, from a stream inside the file
			const char *const fault = (size % 4) ? "is no whole number of cells"
					: (size > MAX_TRACK_BYTES) ? "holds more flux reversals than a real disk"
					: (compressed_size > compressBound(size)) ? "has a compressed size larger than its data can take"
					: ((file_size != ~u64(0)) && ((u64(offset) + compressed_size) > file_size)) ? "ends past the end of the file"
					: !image->room_for(track, int(head), subtrack, size / 4) ? "makes the disk hold more than a real disk"
					: nullptr;
			// The order of the tests matters: size is bounded before compressBound uses it. The
			// end of the stream is added up in u64 so that it cannot wrap.
			if (fault)
			{
				osd_printf_error("mfi: Track %d.%02d head %u (offset %u, %u bytes compressed, %u bytes) %s.\n", track, subtrack * 25, head, offset, compressed_size, size, fault);
				cells.clear();
				return false;
			}
			m_compressed.resize(compressed_size);
			io_generic_read(io, m_compressed.data(), offset, compressed_size);
			// Swapping with an empty vector drops the old storage before the new is allocated, so
			// the two are not held at once.
			std::vector<u32>().swap(cells);
			cells.resize(size / 4);
			// written goes in as the capacity and comes out as the bytes produced. A shorter
			// stream still returns Z_OK, so the count is compared too.
			uLongf written = size;
			if ((uncompress(reinterpret_cast<Bytef *>(cells.data()), &written, m_compressed.data(), compressed_size) != Z_OK) || (written != size))
			{
				osd_printf_error("mfi: Track %d.%02d head %u: the compressed data does not decompress to %u bytes.\n", track, subtrack * 25, head, size);
				cells.clear();
				return false;
			}

			// lengths into start positions; every start stays inside the
			// revolution, so the positions stay sorted
			u64 sum = 0;
			for (u32 &cell : cells)
			{
				const u32 word = from_le(cell);
				if (sum >= floppy_image::REVOLUTION_UNITS)
				{
					osd_printf_error("mfi: Track %d.%02d head %u: the cells run past one revolution.\n", track, subtrack * 25, head);
					cells.clear();
					return false;
				}
				// Lengths 10, 20 and 30 become starts 0, 10 and 30; the MG_MASK bits stay with
				// their cell.
				cell = u32(sum) | (word & floppy_image::MG_MASK);
				sum += word & floppy_image::TIME_MASK;
			}
			// The loop tests the sum before adding a cell's own length, so the last length is
			// judged here.
			if (sum != floppy_image::REVOLUTION_UNITS)
			{
				osd_printf_error("mfi: Track %d.%02d head %u: the cells end before one revolution.\n", track, subtrack * 25, head);
				cells.clear();
				return false;
			}
		}
	}
	return true;
}

bool mfi_format::save(io_generic *io, floppy_image *image)
{
	int tracks = 0, heads = 0;
	image->get_actual_geometry(tracks, heads);
	const u32 resolution = u32(image->get_resolution());
	const u32 cylinders = u32(tracks);
	const int step = 4 >> resolution;
	// Without tracks this is -4, so both walks are skipped and the table is empty.
	const int last = 4 * (tracks - 1);

	std::size_t max_cells = 0;
	for (int q = 0; q <= last; q += step)
		for (int head = 0; head < heads; ++head)
			max_cells = std::max(max_cells, image->get_track_cells(q / 4, head, q % 4).size());

	u8 header[HEADER_BYTES];
	std::memcpy(header, sign, sizeof(sign));
	put_le32(header + 16, cylinders | (resolution << RESOLUTION_SHIFT));
	put_le32(header + 20, u32(heads));
	put_le32(header + 24, image->get_form_factor());
	put_le32(header + 28, image->get_variant());
	io_generic_write(io, header, 0, sizeof(header));

	// The same count as mfi_header::entries. An empty track keeps its zeroed entry, and load takes
	// size 0 as no cells.
	const std::size_t entries = std::size_t(cylinders << resolution) * std::size_t(heads);
	std::vector<u8> table(entries * ENTRY_BYTES, 0);
	std::vector<u8> lengths(max_cells * 4);
	std::vector<u8> compressed(compressBound(uLong(max_cells * 4)));

	// Track data starts behind the space reserved for the table, which is written once its offsets
	// are known.
	u64 position = HEADER_BYTES + table.size();
	u8 *entry = table.data();
	for (int q = 0; q <= last; q += step)
	{
		for (int head = 0; head < heads; ++head, entry += ENTRY_BYTES)
		{
			const int track = q / 4;
			const int subtrack = q % 4;
			const std::vector<u32> &cells = image->get_track_cells(track, head, subtrack);
			if (cells.empty())
				continue;

			const std::size_t count = cells.size();
			for (std::size_t i = 0; i < count; ++i)
			{
				const u32 start = cells[i] & floppy_image::TIME_MASK;
				// The last cell runs to the end of the revolution: starts 0, 10 and 30 give 10, 20
				// and REVOLUTION_UNITS - 30. The sum is the full revolution load demands when the
				// first start is 0.
				const u32 end = ((i + 1) < count) ? (cells[i + 1] & floppy_image::TIME_MASK) : floppy_image::REVOLUTION_UNITS;
				put_le32(&lengths[i * 4], (cells[i] & floppy_image::MG_MASK) | ((end - start) & floppy_image::TIME_MASK));
			}
			uLongf compressed_size = uLongf(compressed.size());
			if (compress(compressed.data(), &compressed_size, lengths.data(), uLong(count * 4)) != Z_OK)
				return false;

			put_le32(entry, u32(position));
			put_le32(entry + 4, u32(compressed_size));
			put_le32(entry + 8, u32(count * 4));
			put_le32(entry + 12, image->get_write_splice(track, head, subtrack));
			io_generic_write(io, compressed.data(), position, compressed_size);
			position += compressed_size;
		}
	}

	io_generic_write(io, table.data(), HEADER_BYTES, table.size());
	return true;
}

const floppy_format_type FLOPPY_MFI_FORMAT = &floppy_image_format_creator<mfi_format>;
