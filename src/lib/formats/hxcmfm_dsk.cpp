/*
 * Turns a file of packed cell streams into floppy tracks and back. Loading takes the track and
 * side counts and the table's offset from the header, checks each table entry it uses, and passes
 * the stream to generate_track_from_bitstream. Saving writes the header, then table entries and
 * streams in turn, placing each stream right behind the previous one. Both directions use m_track
 * as the working buffer and set its size themselves before filling it.
 */
#include "hxcmfm_dsk.h"

#include "osdcore.h"

#include <cstring>

namespace {

constexpr int HEADER_BYTES = 19;
constexpr int ENTRY_BYTES = 11;
constexpr int SAVE_CELL_SIZE = 2000;
// a revolution read at 250 kbit/s, with room for a fast drive
constexpr int SAVE_BUFFER_BYTES = 65536;

const char MFM_SIGNATURE[] = "HXCMFM";

u32 get_le16(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8); }
u32 get_le32(const u8 *p) { return get_le16(p) | (get_le16(p + 2) << 16); }

void put_le16(u8 *p, u32 value)
{
	p[0] = u8(value);
	p[1] = u8(value >> 8);
}

void put_le32(u8 *p, u32 value)
{
	put_le16(p, value);
	put_le16(p + 2, value >> 16);
}

} // anonymous namespace

mfm_format::mfm_format()
{
}

const char *mfm_format::name() const { return "mfm"; }
const char *mfm_format::description() const { return "HxCFloppyEmulator floppy disk image"; }
const char *mfm_format::extensions() const { return "mfm"; }
bool mfm_format::supports_save() const { return true; }

int mfm_format::identify(io_generic *io, u32)
{
	u8 header[7];
	io_generic_read(io, header, 0, sizeof(header));
	return std::memcmp(header, MFM_SIGNATURE, 6) ? 0 : 100;
}

bool mfm_format::load(io_generic *io, u32, floppy_image *image)
{
	u8 header[HEADER_BYTES];
	io_generic_read(io, header, 0, sizeof(header));
	const int tracks = int(get_le16(header + 7));
	const int sides = header[9];
	const u64 table = get_le32(header + 15);

	int drive_tracks, drive_heads;
	image->get_maximal_geometry(drive_tracks, drive_heads);

	// a header, table or track past the end of the file is a truncated image
	const u64 file_size = io_generic_size(io);
	// An unknown size comes back as all ones; the bounds checks are then skipped and bytes past
	// the end read as the filler.
	const bool sized = file_size != ~u64(0);
	if (sized && (file_size < HEADER_BYTES))
	{
		osd_printf_error("mfm: Truncated file: the header ends past the end of the file.\n");
		return false;
	}
	if (sized && ((table + (u64(ENTRY_BYTES) * u64(tracks) * u64(sides))) > file_size))
	{
		osd_printf_error("mfm: Truncated file: the track table at offset %u of %d tracks and %d sides ends past the end of the file.\n", unsigned(table), tracks, sides);
		return false;
	}

	// A drive of at most 49 tracks takes the even tracks of an image of 80 or more: tracks 0, 2
	// and 4 go to cylinders 0, 1 and 2.
	const bool double_step = (drive_tracks <= 49) && (tracks > 79);
	for (int t = 0; t < tracks; t += double_step ? 2 : 1)
	{
		const int cylinder = double_step ? (t / 2) : t;
		if (cylinder >= drive_tracks)
			break;
		for (int s = 0; (s < sides) && (s < drive_heads); ++s)
		{
			u8 entry[ENTRY_BYTES];
			// The position in the table decides the track and side, and a row is as long as the
			// image's side count, not the drive's: with two sides, track 3 side 1 is entry 7, 77
			// bytes into the table.
			io_generic_read(io, entry, table + (u64(ENTRY_BYTES) * u64((t * sides) + s)), sizeof(entry));
			const u32 size = get_le32(entry + 3);
			const u32 offset = get_le32(entry + 7);
			// This comes before the resize, so a damaged size cannot ask for gigabytes, and it
			// keeps size * 8 at 2,097,152 at most, well inside an int.
			if (size > MAX_TRACK_BYTES)
			{
				osd_printf_error("mfm: Track %d side %d of %u bytes holds more flux reversals than a real disk.\n", t, s, size);
				return false;
			}
			if (sized && ((u64(offset) + size) > file_size))
			{
				osd_printf_error("mfm: Truncated file: track %d side %d (offset %u, %u bytes) ends past the end of the file.\n", t, s, offset, size);
				return false;
			}
			if (!size)
				continue;
			m_track.resize(size);
			io_generic_read(io, m_track.data(), offset, size);
			try
			{
				generate_track_from_bitstream(cylinder, s, m_track.data(), int(size * 8), image);
			}
			catch (const floppy_format_error &)
			{
				osd_printf_error("mfm: Cylinder %d side %d holds more flux reversals than a real disk.\n", cylinder, s);
				return false;
			}
		}
	}

	image->set_variant(floppy_image::DSDD);
	return true;
}

bool mfm_format::save(io_generic *io, floppy_image *image)
{
	int tracks, heads;
	image->get_actual_geometry(tracks, heads);

	u8 header[HEADER_BYTES];
	std::memcpy(header, MFM_SIGNATURE, 6);
	header[6] = 0;
	put_le16(header + 7, u32(tracks));
	header[9] = u8(heads);
	put_le16(header + 10, 0);
	put_le16(header + 12, 250);
	header[14] = 4;
	put_le32(header + 15, HEADER_BYTES);
	io_generic_write(io, header, 0, sizeof(header));

	m_track.resize(SAVE_BUFFER_BYTES);
	// The first stream follows the full table: 80 tracks of two heads give 19 + 11 * 160 = 1779.
	// Streams land there before the later entries are written; the gap holds filler until those
	// entries overwrite it.
	u32 offset = HEADER_BYTES + (ENTRY_BYTES * u32(tracks) * u32(heads));
	for (int t = 0; t < tracks; ++t)
		for (int h = 0; h < heads; ++h)
		{
			int bits = 0;
			generate_bitstream_from_track(t, h, SAVE_CELL_SIZE, m_track.data(), m_track.size(), bits, image);
			// A last partial byte counts as a whole one: 100,001 cells take 12,501 bytes.
			const u32 size = u32(bits + 7) / 8;
			u8 entry[ENTRY_BYTES];
			put_le16(entry, u32(t));
			entry[2] = u8(h);
			put_le32(entry + 3, size);
			put_le32(entry + 7, offset);
			io_generic_write(io, entry, HEADER_BYTES + (u64(ENTRY_BYTES) * u64((t * heads) + h)), sizeof(entry));
			io_generic_write(io, m_track.data(), offset, size);
			offset += size;
		}
	return true;
}

const floppy_format_type FLOPPY_MFM_FORMAT = &floppy_image_format_creator<mfm_format>;
