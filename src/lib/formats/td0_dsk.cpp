/*
 * Reads sector images through two front ends that share one decompressor and one sector decoder.
 * Files starting with 't' are unpacked by an adaptive Huffman and sliding-window decoder whose
 * state lives in td0dsk_t; init_Decode has to run before Decode. td0_format::load walks the track
 * records first to validate them and note the last one for a cylinder and head, then reads the
 * noted ones again to build tracks. The legacy half keeps the whole unpacked file in a tag,
 * indexes its tracks at construction and decodes a sector when asked for it.
 */
#include "td0_dsk.h"

#include "osdcore.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// the upper 6 bits of a match position, and the length of its code, by the
// byte that starts it
constexpr std::array<u8, 256> make_d_code()
{
	std::array<u8, 256> t{};
	// Pairs of number of codes and bytes per code. 1*32 + 3*16 + 8*8 + 12*4 + 24*2 + 16*1 fills
	// the 256 entries with codes 0 to 63.
	const int runs[][2] = { { 1, 32 }, { 3, 16 }, { 8, 8 }, { 12, 4 }, { 24, 2 }, { 16, 1 } };
	int at = 0, code = 0;
	for (const auto &run : runs)
		for (int c = 0; c < run[0]; ++c, ++code)
			for (int i = 0; i < run[1]; ++i)
				t[at++] = u8(code);
	return t;
}

constexpr std::array<u8, 256> make_d_len()
{
	std::array<u8, 256> t{};
	// Pairs of code length and number of bytes. A code of n bits covers 2^(8-n) start bytes, so
	// the one 3-bit code takes 32 and the three 4-bit codes 48. The runs must stay in step with
	// make_d_code.
	const int runs[][2] = { { 3, 32 }, { 4, 48 }, { 5, 64 }, { 6, 48 }, { 7, 48 }, { 8, 16 } };
	int at = 0;
	for (const auto &run : runs)
		for (int i = 0; i < run[1]; ++i)
			t[at++] = u8(run[0]);
	return t;
}

constexpr std::array<u8, 256> d_code = make_d_code();
constexpr std::array<u8, 256> d_len = make_d_len();

static_assert(d_code[31] == 0 && d_code[32] == 1 && d_code[80] == 4 && d_code[255] == 63);
static_assert(d_len[31] == 3 && d_len[32] == 4 && d_len[255] == 8);

constexpr u32 MAX_BODY = 4U << 20;
constexpr u32 MAX_TRACK_DATA = 65'536;

} // anonymous namespace

int td0dsk_t::data_read(u8 *buf, u16 size)
{
	// Reading continues from the decoder's own offset; a short count is the file's last piece and
	// 0 its end.
	const u64 file_size = io_generic_size(floppy_file);
	if (floppy_file_offset >= file_size)
		return 0;
	const u16 count = u16(std::min<u64>(size, file_size - floppy_file_offset));
	io_generic_read(floppy_file, buf, floppy_file_offset, count);
	floppy_file_offset += count;
	return count;
}

// a byte more into the bit buffer; -1 when the input has ended
int td0dsk_t::next_word()
{
	if (ibufndx >= ibufcnt)
	{
		ibufndx = 0;
		ibufcnt = u16(data_read(inbuf, sizeof(inbuf)));
		if (!ibufcnt)
			return -1;
	}
	// Valid bits sit at the top of getbuf. Callers refill at 8 bits or fewer, so the new byte fits
	// right below them: with getlen 3 it is shifted by 5.
	getbuf |= u16(inbuf[ibufndx++] << (8 - getlen));
	getlen += 8;
	return 0;
}

int td0dsk_t::GetBit()
{
	if ((getlen <= 8) && (next_word() < 0))
		return -1;
	const int bit = (getbuf >> 15) & 1;
	getbuf <<= 1;
	--getlen;
	return bit;
}

int td0dsk_t::GetByte()
{
	if ((getlen <= 8) && (next_word() < 0))
		return -1;
	const int byte = getbuf >> 8;
	getbuf <<= 8;
	getlen -= 8;
	return byte;
}

// Builds the starting tree with equal leaf weights. Nodes are ordered by rising freq with siblings
// side by side, so son holds just the first child. A son of T or more marks the leaf of symbol son
// - T, and prnt[symbol + T] finds that leaf.
void td0dsk_t::StartHuff()
{
	for (int i = 0; i < N_CHAR; ++i)
	{
		freq[i] = 1;
		son[i] = s16(i + T);
		prnt[i + T] = s16(i);
	}
	for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j)
	{
		freq[j] = u16(freq[i] + freq[i + 1]);
		son[j] = s16(i);
		prnt[i] = prnt[i + 1] = s16(j);
	}
	// The 0xffff past the root stops update's search for a heavier node, and the root's parent of
	// 0 ends its climb.
	freq[T] = 0xffff;
	prnt[R] = 0;
}

// Rescales the weights when the root reaches MAX_FREQ. Halving rounds up, so a weight of 1 stays 1
// instead of dropping to 0.
void td0dsk_t::reconst()
{
	// the leaves, halved, to the front
	int j = 0;
	for (int i = 0; i < T; ++i)
		if (son[i] >= T)
		{
			freq[j] = u16((freq[i] + 1) / 2);
			son[j] = son[i];
			++j;
		}
	// the inner nodes again, each in its sorted place
	for (int i = 0, j2 = N_CHAR; j2 < T; i += 2, ++j2)
	{
		const u16 f = freq[j2] = u16(freq[i] + freq[i + 1]);
		// The search back stops at i + 1 at the latest, since f is larger than either child's
		// weight. The new node thus lands behind its children, and pairs already joined keep their
		// indices.
		int k = j2 - 1;
		while (f < freq[k])
			--k;
		++k;
		std::memmove(&freq[k + 1], &freq[k], (j2 - k) * sizeof(freq[0]));
		freq[k] = f;
		std::memmove(&son[k + 1], &son[k], (j2 - k) * sizeof(son[0]));
		son[k] = s16(i);
	}
	// Nodes have moved, so the parent links are set afresh from son.
	for (int i = 0; i < T; ++i)
	{
		const int k = son[i];
		if (k >= T)
			prnt[k] = s16(i);
		else
			prnt[k] = prnt[k + 1] = s16(i);
	}
}

void td0dsk_t::update(int c)
{
	if (freq[R] == MAX_FREQ)
		reconst();
	c = prnt[c + T];
	do
	{
		const u16 k = ++freq[c];
		int l = c + 1;
		if (k > freq[l])
		{
			// Finds the last node lighter than k to trade places with, which keeps freq sorted.
			// With weights 1 1 1 2 and node 0 raised to 2, the search stops at node 3, l steps
			// back to 2 and the weights become 1 1 2 2.
			while (k > freq[++l]) { }
			--l;
			freq[c] = freq[l];
			freq[l] = k;
			// The subtrees change places, so their parent links must follow; an inner node has two
			// children to relink, a leaf one entry.
			const int i = son[c];
			prnt[i] = s16(l);
			if (i < T)
				prnt[i + 1] = s16(l);
			const int j = son[l];
			son[l] = s16(i);
			prnt[j] = s16(c);
			if (j < T)
				prnt[j + 1] = s16(c);
			son[c] = s16(j);
			c = l;
		}
	} while ((c = prnt[c]) != 0);
}

// Walks down from the root, a 0 bit to the first child and a 1 bit to its neighbour, until it
// meets a leaf. The update must follow each symbol, because the next one is coded with the new
// tree.
int td0dsk_t::DecodeChar()
{
	int c = son[R];
	while (c < T)
	{
		const int bit = GetBit();
		if (bit < 0)
			return -1;
		c = son[c + bit];
	}
	c -= T;
	update(c);
	return c;
}

// The first byte holds a code of d_len bits and the start of the low 6 bits; d_len - 2 more bits
// complete those. Byte 32 has code 1 and length 4: with two further 1 bits, i becomes 131, its low
// 6 bits are 3 and the position is 67.
int td0dsk_t::DecodePosition()
{
	int i = GetByte();
	if (i < 0)
		return -1;
	const int c = d_code[i] << 6;
	int j = d_len[i] - 2;
	while (j--)
	{
		const int bit = GetBit();
		if (bit < 0)
			return -1;
		i = (i << 1) + bit;
	}
	return c | (i & 0x3f);
}

// Starts a stream behind the 12-byte header. The window is preset with spaces, which a match may
// refer to before real output has reached that place.
void td0dsk_t::init_Decode()
{
	ibufcnt = ibufndx = 0;
	getbuf = 0;
	getlen = 0;
	floppy_file_offset = 12;
	StartHuff();
	std::memset(text_buf, ' ', N - F);
	r = N - F;
	bufcnt = bufndx = bufpos = 0;
}

// Returns fewer than len bytes when the input ends. A match cut off by len stays pending in bufcnt
// and bufndx, and the next call goes on with it.
int td0dsk_t::Decode(u8 *buf, int len)
{
	int count = 0;
	while (count < len)
	{
		if (!bufcnt)
		{
			const int c = DecodeChar();
			if (c < 0)
				return count;
			if (c < 256)
			{
				buf[count++] = u8(c);
				text_buf[r++] = u8(c);
				r &= N - 1;
			}
			else
			{
				const int pos = DecodePosition();
				if (pos < 0)
					return count;
				// Position 0 is the byte written last. Symbol 256 is a match of THRESHOLD + 1
				// bytes, and each higher symbol is one longer.
				bufpos = u16((r - pos - 1) & (N - 1));
				bufcnt = u16(c - 255 + THRESHOLD);
				bufndx = 0;
			}
		}
		else
		{
			// Goes byte by byte because a match may overlap its own output: position 0 repeats the
			// last byte.
			while ((bufndx < bufcnt) && (count < len))
			{
				const u8 c = text_buf[(bufpos + bufndx) & (N - 1)];
				buf[count++] = c;
				++bufndx;
				text_buf[r++] = c;
				r &= N - 1;
			}
			if (bufndx >= bufcnt)
				bufndx = bufcnt = 0;
		}
	}
	return count;
}

namespace {

// Sector data from its block: false for an unknown method or a block past
// the end of the body. A method 2 run of kind k repeats a pattern of 2^k
// bytes, as the other readers of the format take it; every run stops at the
// sector's end.
bool decode_sector(const u8 *body, u32 body_size, u32 at, u8 *out, u32 length, u32 *next)
{
	// Two length bytes, not used here, come before the method byte. With out null the block is
	// merely measured. next is set on success alone, to the byte after what was consumed.
	if ((at + 3) > body_size)
		return false;
	const u8 method = body[at + 2];
	u32 p = at + 3;
	switch (method)
	{
	case 0:
		if ((p + length) > body_size)
			return false;
		if (out)
			std::memcpy(out, &body[p], length);
		*next = p + length;
		return true;
	case 1:
	{
		if ((p + 4) > body_size)
			return false;
		const u32 count = u32(body[p] | (body[p + 1] << 8));
		// A count of 3 with pattern A B gives ABABAB; the rest of the sector is zeroed.
		const u32 bytes = std::min(2 * count, length);
		if (out)
		{
			for (u32 i = 0; i < bytes; ++i)
				out[i] = body[p + 2 + (i & 1)];
			std::memset(out + bytes, 0, length - bytes);
		}
		*next = at + 7;
		return true;
	}
	case 2:
	{
		u32 written = 0;
		while (written < length)
		{
			if ((p + 2) > body_size)
				return false;
			const u8 kind = body[p];
			const u32 count = body[p + 1];
			p += 2;
			if (!kind)
			{
				if ((p + count) > body_size)
					return false;
				// The copy is clipped to the sector, but p passes the whole run so that next still
				// points behind it.
				const u32 n = std::min(count, length - written);
				if (out)
					std::memcpy(out + written, &body[p], n);
				written += n;
				p += count;
			}
			else
			{
				if (kind > 16)
					return false;
				const u32 size = 1U << kind;
				if ((p + size) > body_size)
					return false;
				// Without a buffer the run is added up instead of copied. It reaches the same
				// written value, so both passes consume the same bytes.
				if (!out)
					written = u32(std::min<u64>(length, written + (u64(count) * size)));
				for (u32 i = 0; out && (i < count) && (written < length); ++i)
					for (u32 b = 0; (b < size) && (written < length); ++b)
						out[written++] = body[p + b];
				p += size;
			}
		}
		*next = p;
		return true;
	}
	default:
		return false;
	}
}

// the whole body behind the header, decompressed for "td" files
u32 read_body(io_generic *io, const u8 *header, u8 *body, u32 capacity)
{
	// A lower-case signature marks a compressed body. Either way body starts with what follows the
	// 12-byte header, so offsets mean the same for both kinds.
	if (header[0] == 't')
	{
		td0dsk_t decoder(io);
		decoder.init_Decode();
		return u32(decoder.Decode(body, int(capacity)));
	}
	const u64 size = io_generic_size(io);
	const u32 count = (size > 12) ? u32(std::min<u64>(size - 12, capacity)) : 0;
	io_generic_read(io, body, 12, count);
	return count;
}

} // anonymous namespace

td0_format::td0_format() = default;

const char *td0_format::name() const { return "td0"; }
const char *td0_format::description() const { return "Teledisk disk image"; }
const char *td0_format::extensions() const { return "td0"; }
bool td0_format::supports_save() const { return false; }
bool td0_format::save(io_generic *, floppy_image *) { return false; }

int td0_format::identify(io_generic *io, u32)
{
	u8 h[7];
	io_generic_read(io, h, 0, 7);
	return ((h[0] == 'T' && h[1] == 'D') || (h[0] == 't' && h[1] == 'd')) ? 100 : 0;
}

// A body without the end marker keeps the tracks before its end; a track of
// more sector data than the track buffer fails the load.
// One track record at offset, which moves past it. With sects, its sectors
// are filled in from data (MAX_TRACK_DATA bytes); without, they are only
// walked.
td0_format::read_result td0_format::read_track(const u8 *body, u32 size, u32 &offset, const u8 *header, track_record &record, desc_pc_sector *sects, u8 *data)
{
	// The caller ensures that the 4 bytes of the track header are there. A count of 255 ends the
	// disk and leaves offset in place.
	const u8 count = body[offset];
	if (count == 255)
		return read_result::END;
	record.cylinder = body[offset + 1];
	const u8 head_byte = body[offset + 2];
	record.head = head_byte & 1;
	record.count = count;
	record.fm = (header[5] & 0x80) || (head_byte & 0x80);
	offset += 4;

	u32 used = 0;
	for (int i = 0; i < count; ++i)
	{
		if ((offset + 6) > size)
			return read_result::CUT;
		const u8 *const sector = &body[offset];
		if (sects)
		{
			desc_pc_sector &s = sects[i];
			s.track = sector[0];
			s.head = sector[1];
			s.sector = sector[2];
			s.size_code = sector[3];
			s.deleted = sector[4] & 0x04;
			s.crc_error = sector[4] & 0x02;
			s.byte_count = 0;
			s.data = nullptr;
		}
		// With either flag there is no data block, so just the 6 header bytes are passed and
		// byte_count stays 0.
		if (sector[4] & 0x30)
		{
			offset += 6;
			continue;
		}
		// Size codes 0 to 8 give 128 to 32768 bytes; from 9 up the cast to 16 bits leaves 0. The
		// mask keeps the shift below 32.
		const u32 length = u16(128U << (sector[3] & 0x1f));
		// said on the walk, before any track is built
		if ((used + length) > MAX_TRACK_DATA)
		{
			if (!sects)
				osd_printf_error("td0: Cylinder %d head %d holds more than %u bytes of sector data.\n", record.cylinder, record.head, MAX_TRACK_DATA);
			return read_result::BAD;
		}
		u32 next;
		if (!decode_sector(body, size, offset + 6, data ? &data[used] : nullptr, length, &next))
		{
			// The method byte lies behind 6 header and 2 length bytes, and is looked at when it is
			// inside the body.
			if (!sects && ((offset + 9) <= size) && (body[offset + 8] > 2))
				osd_printf_error("td0: Cylinder %d head %d sector %d: unknown data method %d.\n", record.cylinder, record.head, sector[2], body[offset + 8]);
			else if (!sects)
				osd_printf_error("td0: Cylinder %d head %d sector %d: the data is damaged or ends past the end of the file.\n", record.cylinder, record.head, sector[2]);
			return read_result::BAD;
		}
		offset = next;
		if (sects)
		{
			sects[i].byte_count = int(length);
			sects[i].data = length ? &data[used] : nullptr;
		}
		used += length;
	}
	return read_result::TRACK;
}

bool td0_format::load(io_generic *io, u32 form_factor, floppy_image *image)
{
	std::vector<u8> body(MAX_BODY + 1, 0);
	u8 header[12];
	io_generic_read(io, header, 0, 12);
	const u32 size = read_body(io, header, body.data(), MAX_BODY);

	u32 offset = 0;
	// The top bit announces a block before the tracks: 10 bytes plus the length in its bytes 2 and
	// 3. The body buffer is zero-filled, so a very short body reads as length 0.
	if (header[7] & 0x80)
		offset = 10 + u32(body[2] | (body[3] << 8));
	if ((offset >= size) || (body[offset] == 255))
	{
		osd_printf_error("td0: The image holds no track.\n");
		return false;
	}

	const int sides = header[9];
	const u8 first_head = (offset + 2 < size) ? body[offset + 2] : 0;
	switch (header[6])
	{
	case 1:
		image->set_variant((sides == 2) ? floppy_image::DSDD : floppy_image::SSDD);
		break;
	case 2:
	case 4:
		if ((first_head & 0x7f) == 2)
		{
			if (sides != 2)
			{
				osd_printf_error("td0: A high density disk of %d sides is not supported.\n", sides);
				return false;
			}
			image->set_variant(floppy_image::DSHD);
		}
		else if (header[6] == 2)
			image->set_variant((sides == 2) ? floppy_image::DSDD : floppy_image::SSDD);
		else
			image->set_variant(floppy_image::SSDD);
		break;
	case 3:
		if (sides == 2)
			image->set_variant((form_factor == floppy_image::FORM_525) ? floppy_image::DSQD : floppy_image::DSDD);
		else if (form_factor == floppy_image::FORM_525)
			image->set_variant(floppy_image::SSQD);
		else
		{
			osd_printf_error("td0: A quad density disk of one side needs a 5.25-inch drive.\n");
			return false;
		}
		break;
	case 5:
		if (form_factor != floppy_image::FORM_8)
		{
			osd_printf_error("td0: An 8-inch disk needs an 8-inch drive.\n");
			return false;
		}
		break;
	default:
		break;
	}

	const u8 rate_index = header[5] & 0x7f;
	const u32 rate = (rate_index == 0) ? 250'000 : (rate_index == 1) ? 300'000 : 500'000;
	const int rpm = ((form_factor == floppy_image::FORM_8) || ((form_factor == floppy_image::FORM_525) && (rate >= 300'000))) ? 360 : 300;
	// 250'000 at 300 rpm gives 50'000 cells per revolution, and so does 300'000 at 360 rpm. The
	// MFM builder is passed twice this number.
	const int base_cells = int(rate * 60 / rpm);

	int image_tracks, image_heads;
	image->get_maximal_geometry(image_tracks, image_heads);

	// Every track record is read first; then each track is built once, from
	// the last record of its cylinder and head, which is what building every
	// record in turn would leave.
	constexpr u32 NONE = ~u32(0);
	std::vector<u32> last(std::size_t(image_tracks) * std::size_t(image_heads), NONE);
	int last_cylinder = 0;
	bool cut = false;
	while ((offset + 4) <= size)
	{
		const u32 at = offset;
		track_record record;
		const read_result result = read_track(body.data(), size, offset, header, record, nullptr, nullptr);
		if (result == read_result::BAD)
			return false;
		if (result == read_result::END)
			break;
		last_cylinder = record.cylinder;
		// a track cut short by the end of the body ends the disk, unbuilt
		cut = result == read_result::CUT;
		if (cut)
			break;
		if ((record.cylinder < image_tracks) && (record.head < image_heads))
			last[(std::size_t(record.cylinder) * std::size_t(image_heads)) + record.head] = at;
	}
	// Unused slots go, and sorting the offsets has the tracks built in file order.
	last.erase(std::remove(last.begin(), last.end(), NONE), last.end());
	std::sort(last.begin(), last.end());

	std::vector<u8> data(MAX_TRACK_DATA);
	desc_pc_sector sects[256];
	for (u32 at : last)
	{
		track_record record;
		// The first walk has accepted this record, so the result is not checked. at is the loop's
		// own copy and may move. The pointers in sects lead into data, which the next round
		// overwrites.
		read_track(body.data(), size, at, header, record, sects, data.data());
		const int gap_3 = calc_default_pc_gap3_size(form_factor, record.count ? sects[0].byte_count : 0);
		if (record.fm)
			build_pc_track_fm(record.cylinder, record.head, image, base_cells, record.count, sects, gap_3, 40, 26, 11);
		else
			build_pc_track_mfm(record.cylinder, record.head, image, 2 * base_cells, record.count, sects, gap_3, 80, 50, 22);
	}
	if (cut)
		return true;

	// Judged by the last record read, including one outside the image's geometry, and not by the
	// highest cylinder. If it is for cylinder 79, a 5.25-inch disk set up as DSDD becomes DSQD.
	if ((last_cylinder > 50) && (form_factor == floppy_image::FORM_525))
	{
		if (image->get_variant() == floppy_image::DSDD)
			image->set_variant(floppy_image::DSQD);
		else if (image->get_variant() == floppy_image::SSDD)
			image->set_variant(floppy_image::SSQD);
	}
	return true;
}

const floppy_format_type FLOPPY_TD0_FORMAT = &floppy_image_format_creator<td0_format>;

// the legacy description, over the whole file held in memory

namespace {

constexpr int TD0_MAX_CYLINDERS = 84;

// State of an open legacy image. track_offsets is indexed by head + 2 * track and points at the
// first sector header, 4 bytes into the track record; 0 means no track. sector_size belongs to the
// sector located last. data is a malloc block owned by the tag.
struct td0_tag
{
	int heads;
	int tracks;
	int sector_size;
	u64 track_offsets[2 * TD0_MAX_CYLINDERS];
	u8 *data;
	u32 data_size;
};

td0_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<td0_tag *>(floppy_tag(floppy)); }

// the record's total length, or 0 when it runs past the data
u32 record_length(const td0_tag *tag, u64 at)
{
	if ((at + 6) > tag->data_size)
		return 0;
	if (tag->data[at + 4] & 0x30)
		return 6;
	if ((at + 8) > tag->data_size)
		return 0;
	// The stored length counts from the method byte on: 513 makes a record of 8 + 513 = 521 bytes.
	return 8 + u32(tag->data[at + 6] | (tag->data[at + 7] << 8));
}

// place counts sectors from 0 in file order and is not the sector's ID. Records vary in length, so
// the ones before it are stepped over one by one.
floperr_t locate(floppy_image_legacy *floppy, int head, int track, int place, u64 *offset)
{
	td0_tag *const tag = get_tag(floppy);
	if ((head < 0) || (head >= tag->heads) || (track < 0) || (track >= tag->tracks) || (place < 0))
		return FLOPERR_SEEK;
	const u64 start = tag->track_offsets[head + 2 * track];
	if (!start)
		return FLOPERR_SEEK;
	const int count = tag->data[start - 4];
	if (place >= count)
		return FLOPERR_SEEK;
	u64 at = start;
	for (int i = 0; i < place; ++i)
	{
		const u32 length = record_length(tag, at);
		if (!length)
			return FLOPERR_INVALID_IMAGE;
		at += length;
	}
	if (!record_length(tag, at))
		return FLOPERR_INVALID_IMAGE;
	// Callers depend on this side effect: the length and info functions take sector_size from the
	// tag after a successful locate. Size code 2 gives 512.
	tag->sector_size = 128 << (tag->data[at + 3] & 7);
	*offset = at;
	return FLOPERR_SUCCESS;
}

floperr_t read_at(floppy_image_legacy *floppy, int head, int track, int place, void *buffer, std::size_t buflen)
{
	u64 at;
	const floperr_t err = locate(floppy, head, track, place, &at);
	if (err)
		return err;
	const td0_tag *const tag = get_tag(floppy);
	// A sector without a data block succeeds and leaves the buffer as it was.
	if (tag->data[at + 4] & 0x30)
		return FLOPERR_SUCCESS;
	std::vector<u8> sector(std::size_t(128) << (tag->data[at + 3] & 7));
	u32 next;
	if (!decode_sector(tag->data, tag->data_size, u32(at + 6), sector.data(), u32(sector.size()), &next))
		return FLOPERR_INTERNAL;
	std::memcpy(buffer, sector.data(), std::min(buflen, sector.size()));
	return FLOPERR_SUCCESS;
}

floperr_t td0_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	// sector is a place counted from 1, so 1 becomes place 0; 0 is taken as the first sector too.
	return read_at(floppy, head, track, sector ? sector - 1 : 0, buffer, buflen);
}

floperr_t td0_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	return read_at(floppy, head, track, sector, buffer, buflen);
}

int td0_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int td0_get_tracks_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->tracks; }

floperr_t td0_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	u64 at;
	const floperr_t err = locate(floppy, head, track, sector ? sector - 1 : 0, &at);
	if (!err && sector_length)
		*sector_length = u32(get_tag(floppy)->sector_size);
	return err;
}

floperr_t td0_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	u64 at;
	const floperr_t err = locate(floppy, head, track, sector_index, &at);
	if (err)
		return err;
	const u8 *const record = &get_tag(floppy)->data[at];
	const unsigned long f = ((record[4] & 0x02) ? SECTOR_FLAG_DATA_CRC : 0) | ((record[4] & 0x04) ? SECTOR_FLAG_DELETED : 0);
	floppy_store_sector_info(cylinder, side, sector, sector_length, flags, record[0], record[1], record[2], u32(get_tag(floppy)->sector_size), f);
	return FLOPERR_SUCCESS;
}

// the description's data goes with a refused image, whose destruct never runs
floperr_t refuse(td0_tag *tag)
{
	std::free(tag->data);
	tag->data = nullptr;
	return FLOPERR_INVALID_IMAGE;
}

} // anonymous namespace

floperr_t td0_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u8 h[2];
	floppy_image_read(floppy, h, 0, 2);
	*vote = ((h[0] == 'T' && h[1] == 'D') || (h[0] == 't' && h[1] == 'd')) ? 100 : 0;
	return FLOPERR_SUCCESS;
}

// Bodies above 4 MiB, cylinders past the table and records past the end of
// the data are refused; the track count is the highest cylinder + 1.
floperr_t td0_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	auto *const tag = static_cast<td0_tag *>(floppy_create_tag(floppy, sizeof(td0_tag)));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	std::memset(tag, 0, sizeof(*tag));

	const u64 file_size = floppy_image_size(floppy);
	if ((file_size < 12) || (file_size > (12 + MAX_BODY)))
		return FLOPERR_INVALID_IMAGE;
	std::vector<u8> file(static_cast<std::size_t>(file_size));
	floppy_image_read(floppy, file.data(), 0, file.size());
	if (file[0] == 't')
	{
		// the decoder reads through a handle over the bytes just read
		struct bytes_file { const std::vector<u8> *bytes; u64 at; } source{ &file, 0 };
		static const io_procs bytes_procs = {
			nullptr,
			[] (void *f, s64 offset, int) { static_cast<bytes_file *>(f)->at = u64(offset); return 0; },
			[] (void *f, void *buffer, std::size_t length) {
				bytes_file &b = *static_cast<bytes_file *>(f);
				const std::size_t n = (b.at < b.bytes->size()) ? std::min<std::size_t>(length, std::size_t(b.bytes->size() - b.at)) : 0;
				std::memcpy(buffer, b.bytes->data() + b.at, n);
				b.at += n;
				return n;
			},
			nullptr,
			[] (void *f) { return u64(static_cast<bytes_file *>(f)->bytes->size()); }
		};
		io_generic io{ &bytes_procs, &source, 0 };
		// One byte more than permitted, so an oversized body shows up as MAX_BODY + 1 and is
		// refused instead of being cut.
		std::vector<u8> body(MAX_BODY + 1);
		td0dsk_t decoder(&io);
		decoder.init_Decode();
		const int length = decoder.Decode(body.data(), int(body.size()));
		if (u32(length) > MAX_BODY)
			return FLOPERR_INVALID_IMAGE;
		// file may change only after decoding, because the decoder reads from it. Header plus
		// unpacked body gives the layout of an uncompressed file.
		file.resize(12 + std::size_t(length));
		std::memcpy(file.data() + 12, body.data(), std::size_t(length));
	}
	tag->data = static_cast<u8 *>(std::malloc(file.size()));
	if (!tag->data)
		return FLOPERR_OUT_OF_MEMORY;
	std::memcpy(tag->data, file.data(), file.size());
	tag->data_size = u32(file.size());

	tag->heads = (tag->data[9] > 1) ? 2 : 1;
	u64 at = 12;
	// 22 is the 12-byte header plus the block's own 10 bytes. Below 16 bytes the length cannot be
	// read, so at goes to the end and no track is found.
	if (tag->data[7] & 0x80)
		at = (tag->data_size >= 16) ? 22 + u32(tag->data[14] | (tag->data[15] << 8)) : tag->data_size;
	int highest = -1;
	while (((at + 4) <= tag->data_size) && (tag->data[at] != 255))
	{
		const int count = tag->data[at];
		const int cylinder = tag->data[at + 1];
		if (cylinder >= TD0_MAX_CYLINDERS)
			return refuse(tag);
		at += 4;
		// at has passed the track header, so at - 2 is the head byte. A later record for the same
		// cylinder and head replaces the earlier one.
		tag->track_offsets[(tag->data[at - 2] & 1) + 2 * cylinder] = at;
		highest = std::max(highest, cylinder);
		for (int i = 0; i < count; ++i)
		{
			const u32 length = record_length(tag, at);
			if (!length)
				return refuse(tag);
			at += length;
		}
	}
	tag->tracks = highest + 1;

	// Set last, so a refused image gets no callbacks.
	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = td0_read_sector;
	callbacks->read_indexed_sector = td0_read_indexed_sector;
	callbacks->get_heads_per_disk = td0_get_heads_per_disk;
	callbacks->get_tracks_per_disk = td0_get_tracks_per_disk;
	callbacks->get_sector_length = td0_get_sector_length;
	callbacks->get_indexed_sector_info = td0_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}

void td0_dsk_destruct(floppy_image_legacy *floppy, const FloppyFormat *)
{
	td0_tag *const tag = get_tag(floppy);
	if (tag)
	{
		// free accepts null, so a tag whose data was already released by refuse does no harm here.
		std::free(tag->data);
		tag->data = nullptr;
	}
}
