// The track description language: a description runs against a table of
// sectors into a level buffer, its checksums filled in once the cells they
// cover are known, and the buffer becomes the track's flux cells. Beside it
// the ready-made Amiga and Atari ST layouts.
#include "flopimg.h"

#include "strformat.h"

#include <cstdio>

namespace {

// Cell length handed to the cell writers. It shares one u32 with the magnetic level, so a cell
// written directly must be built as level | CELL, as fixup_crcs does.
constexpr u32 CELL = 1000;

// Positions before the start or past the end of the buffer count as zero, so the clock rule in
// fixup_crcs can look at both neighbours without its own range test.
bool level_one(const std::vector<u32> &buffer, int offset)
{
	return (offset >= 0) && (std::size_t(offset) < buffer.size()) && ((buffer[offset] & floppy_image::MG_MASK) == floppy_image::MG_1);
}

// Halves the size until it is 128 or less and counts the steps: 512 gives 256, then 128, so code
// 2. Sizes up to 128 give 0, and a size that is not a power of two is rounded down by the shifts.
int size_code(int size)
{
	int code = 0;
	while (size > 128)
	{
		size >>= 1;
		++code;
	}
	return code;
}

} // anonymous namespace

using fif = floppy_image_format_t;

// the three blocks of the Atari ST layouts: an ID field, the ID field of the
// data-less sector 0x42 and a data field, each with its CRC slot
#define ST_ID(s) \
	{ fif::CRC_BEGIN_CCITT, s, 0 }, { fif::RAW_WORD, 0x4489, 3 }, { fif::MFM_BYTE, 0xfe, 1 }, \
	{ fif::TRACK_NUM_MFM, 0, 0 }, { fif::HEAD_NUM_MFM, 0, 0 }, { fif::SECTOR_NUM_MFM, 0, 0 }, { fif::SIZE_CODE_MFM, 0, 0 }, \
	{ fif::CRC_FINISH, s, 0 }, { fif::CRC_PLACE, s, 0 }
// Takes its sector number and size code from constants instead of the sector table, so it can
// stand outside a sector loop. The rest has the shape of ST_ID.
#define ST_EXTRA(s) \
	{ fif::CRC_BEGIN_CCITT, s, 0 }, { fif::RAW_WORD, 0x4489, 3 }, { fif::MFM_BYTE, 0xfe, 1 }, \
	{ fif::TRACK_NUM_MFM, 0, 0 }, { fif::HEAD_NUM_MFM, 0, 0 }, { fif::MFM_BYTE, 0x42, 1 }, { fif::MFM_BYTE, 0x02, 1 }, \
	{ fif::CRC_FINISH, s, 0 }, { fif::CRC_PLACE, s, 0 }
// The CRC range opens before the three sync words, so they are part of the checksum along with the
// mark byte and the payload. Payload parameter -1 picks the sector the loop is currently on.
#define ST_DATA(s) \
	{ fif::CRC_BEGIN_CCITT, s, 0 }, { fif::RAW_WORD, 0x4489, 3 }, { fif::MFM_BYTE, 0xfb, 1 }, \
	{ fif::PAYLOAD_MFM, -1, 0 }, { fif::CRC_FINISH, s, 0 }, { fif::CRC_PLACE, s, 0 }
#define ST_GAP(n) { fif::MFM_BYTE, 0x4e, n }
#define ST_ZEROS { fif::MFM_BYTE, 0x00, 12 }

// With 512-byte sectors the parts add up to a fixed track length: 557 bytes before the loop, 9
// times 614 inside it and 167 after it make 6250 bytes, or 100000 cells at 16 cells a byte.
// generate_track refuses any other total than its track_size, so a changed gap has to be made up
// elsewhere.
const fif::desc_e fif::atari_st_fcp_9[] = {
	ST_GAP(501), ST_ZEROS, ST_EXTRA(1), ST_GAP(22), ST_ZEROS,
	{ SECTOR_LOOP_BEGIN, 0, 8 },
	ST_ID(2), ST_GAP(22), ST_ZEROS, ST_DATA(3), ST_GAP(40), ST_ZEROS,
	{ SECTOR_LOOP_NEXT, 0, 0 },
	ST_EXTRA(4), ST_GAP(157),
	{ DESC_END, 0, 0 }
};

// The variant with the extra ID field ahead of all ten sectors: 61 + 10 * 614 + 49 = 6250 bytes,
// the same length as the nine variants built by ST_10.
const fif::desc_e fif::atari_st_fcp_10_0[] = {
	ST_GAP(46), ST_EXTRA(1), ST_GAP(5),
	{ SECTOR_LOOP_BEGIN, 0, 9 },
	ST_ZEROS, ST_ID(4), ST_GAP(22), ST_ZEROS, ST_DATA(5), ST_GAP(40),
	{ SECTOR_LOOP_NEXT, 0, 0 },
	ST_GAP(49),
	{ DESC_END, 0, 0 }
};

// k sectors before the extra ID field, the rest after it
#define ST_10(k) \
	ST_GAP(20), \
	{ fif::SECTOR_LOOP_BEGIN, 10 - (k), 9 }, \
	ST_GAP(40), ST_ZEROS, ST_ID(1), ST_GAP(22), ST_ZEROS, ST_DATA(2), \
	{ fif::SECTOR_LOOP_NEXT, 0, 0 }, \
	ST_GAP(26), ST_EXTRA(3), ST_GAP(5), \
	{ fif::SECTOR_LOOP_BEGIN, 0, 9 - (k) }, \
	ST_ZEROS, ST_ID(4), ST_GAP(22), ST_ZEROS, ST_DATA(5), ST_GAP(40), \
	{ fif::SECTOR_LOOP_NEXT, 0, 0 }, \
	ST_GAP(49), \
	{ fif::DESC_END, 0, 0 }

// The first loop writes the last k sectors of the table and the second the remaining ones from 0
// up; k = 3 gives 7, 8, 9, the extra ID, then 0 to 6. No SECTOR_ORDER is given, so loop counts are
// used directly as table indexes even though the two loops have different limits.
const fif::desc_e fif::atari_st_fcp_10_1[] = { ST_10(1) };
const fif::desc_e fif::atari_st_fcp_10_2[] = { ST_10(2) };
const fif::desc_e fif::atari_st_fcp_10_3[] = { ST_10(3) };
const fif::desc_e fif::atari_st_fcp_10_4[] = { ST_10(4) };
const fif::desc_e fif::atari_st_fcp_10_5[] = { ST_10(5) };
const fif::desc_e fif::atari_st_fcp_10_6[] = { ST_10(6) };
const fif::desc_e fif::atari_st_fcp_10_7[] = { ST_10(7) };
const fif::desc_e fif::atari_st_fcp_10_8[] = { ST_10(8) };
const fif::desc_e fif::atari_st_fcp_10_9[] = { ST_10(9) };

// Indexed by the number of sectors that precede the extra ID field; atari_st_fcp_get_desc relies
// on that order.
const fif::desc_e *const fif::atari_st_fcp_10[10] = {
	atari_st_fcp_10_0, atari_st_fcp_10_1, atari_st_fcp_10_2, atari_st_fcp_10_3, atari_st_fcp_10_4,
	atari_st_fcp_10_5, atari_st_fcp_10_6, atari_st_fcp_10_7, atari_st_fcp_10_8, atari_st_fcp_10_9
};

// SECTOR_ORDER has to come before the loop, because the loop start already uses it to find its
// first sector. Interleave 1 and skew 1 put table entries 0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5 on
// track 0 head 0, and each further track side shifts them all down by one. The length is 1 + 11 *
// 566 + 23 = 6250 bytes.
const fif::desc_e fif::atari_st_fcp_11[] = {
	ST_GAP(1),
	{ SECTOR_ORDER, 1, 1 },
	{ SECTOR_LOOP_BEGIN, 0, 10 },
	ST_GAP(2), { MFM_BYTE, 0x00, 2 }, ST_ID(1), ST_GAP(22), ST_ZEROS, ST_DATA(2),
	{ SECTOR_LOOP_NEXT, 0, 0 },
	ST_GAP(23),
	{ DESC_END, 0, 0 }
};

#undef ST_10
#undef ST_ZEROS
#undef ST_GAP
#undef ST_DATA
#undef ST_EXTRA
#undef ST_ID

// the Amiga layouts differ only in their sector count and final gap
#define AMIGA_DESC(last, gap) \
	{ fif::SECTOR_LOOP_BEGIN, 0, last }, \
	{ fif::MFM_BYTE, 0x00, 2 }, { fif::RAW_WORD, 0x4489, 2 }, \
	{ fif::CRC_BEGIN_AMIGA, 1, 0 }, \
	{ fif::MFM_BITS, 0xf, 4 }, { fif::TRACK_HEAD_ODD_MFM, 0, 0 }, { fif::SECTOR_INDEX_ODD_MFM, 0, 0 }, { fif::SECTORS_LEFT_ODD_MFM, 11, 0 }, \
	{ fif::MFM_BITS, 0xf, 4 }, { fif::TRACK_HEAD_EVEN_MFM, 0, 0 }, { fif::SECTOR_INDEX_EVEN_MFM, 0, 0 }, { fif::SECTORS_LEFT_EVEN_MFM, 11, 0 }, \
	{ fif::MFM_BYTE, 0x00, 16 }, \
	{ fif::CRC_FINISH, 1, 0 }, { fif::CRC_PLACE, 1, 0 }, { fif::CRC_PLACE, 2, 0 }, \
	{ fif::CRC_BEGIN_AMIGA, 2, 0 }, { fif::PAYLOAD_ODD_MFM, -1, 0 }, { fif::PAYLOAD_EVEN_MFM, -1, 0 }, { fif::CRC_FINISH, 2, 0 }, \
	{ fif::SECTOR_LOOP_NEXT, 0, 0 }, \
	{ fif::MFM_BYTE, 0x00, gap }, \
	{ fif::DESC_END, 0, 0 }

// Both checksums sit in front of the payload, so slot 2 is placed before its own range has begun.
// This works because collect_crcs learns the slot's kind, and with it the size to reserve, before
// any cell is written, and the value is filled in at SECTOR_LOOP_NEXT when the range is complete.
const fif::desc_e fif::amiga_11[] = { AMIGA_DESC(10, 266) };
const fif::desc_e fif::amiga_22[] = { AMIGA_DESC(21, 532) };

#undef AMIGA_DESC

// Returns null for a sector count other than 9, 10 or 11, which the caller has to handle before
// running the result.
const fif::desc_e *fif::atari_st_fcp_get_desc(int track, int head, int head_count, int sector_count)
{
	switch (sector_count)
	{
	case 9:
		return atari_st_fcp_9;
	case 10:
		// Moves the extra ID field on by one sector per track side: track 6, head 1 of a
		// two-headed disk is side 13, so variant 3. The second modulo keeps the index in 0 to 9
		// for negative input too.
		return atari_st_fcp_10[(((track * head_count) + head) % 10 + 10) % 10];
	case 11:
		return atari_st_fcp_11;
	default:
		return nullptr;
	}
}


//-------------------------------------------------
//  classifications
//-------------------------------------------------

bool fif::type_no_data(int code) const
{
	// True for entries that add no cells to the track. The range test depends on the CRC_BEGIN
	// codes and CRC_FINISH being consecutive; CRC_PLACE must stay outside it, since it reserves
	// cells.
	return (code == DESC_END) || ((code >= CRC_BEGIN_CCITT) && (code <= CRC_FINISH)) || (code == SECTOR_LOOP_BEGIN) || (code == SECTOR_LOOP_NEXT) || (code == SECTOR_ORDER);
}

// Tells whether an entry starts with an MFM clock cell, whose level depends on the bit before it.
// For CRC_PLACE the answer comes from the slot's kind, so the kinds must be filled in before this
// is asked.
bool fif::type_data_mfm(int code, int param1, const gen_crc_info *crcs) const
{
	switch (code)
	{
	case MFM_BYTE: case MFM_BITS: case TRACK_NUM_MFM: case HEAD_NUM_MFM: case HEAD_NUM_INVERTED_MFM: case SECTOR_NUM_MFM:
	case SIZE_CODE_MFM: case TRACK_HEAD_ODD_MFM: case TRACK_HEAD_EVEN_MFM: case TRACK_HEAD_MFM:
	case SECTOR_INDEX_ODD_MFM: case SECTOR_INDEX_EVEN_MFM: case SECTORS_LEFT_ODD_MFM: case SECTORS_LEFT_EVEN_MFM:
	case PAYLOAD_MFM: case PAYLOAD_ODD_MFM: case PAYLOAD_EVEN_MFM: case PAYLOAD_MFM_SUM8:
		return true;
	case CRC_PLACE:
		return (param1 >= 0) && (param1 < CRC_SLOT_COUNT) && ((crcs[param1].kind == CRC_KIND_AMIGA) || (crcs[param1].kind == CRC_KIND_CCITT));
	default:
		return false;
	}
}

int fif::crc_cells_size(int kind) const
{
	// Indexed by the CRC_KIND values, so the order must follow theirs. An entry has to match what
	// the kind's fixup writes: MFM and FM take two cells a bit and GCR5 ten cells a byte, so the
	// Amiga's 32 bits need 64 cells and the two Victor data bytes 20.
	static const int sizes[] = { 0, 64, 10, 32, 32, 8, 20, 10, 20 };
	return ((kind >= 0) && (kind <= CRC_KIND_VICTOR_DATA)) ? sizes[kind] : 0;
}


//-------------------------------------------------
//  checksums
//-------------------------------------------------

namespace {

// a slot number out of range would reach past the table
int checked_slot(int slot)
{
	if ((slot < 0) || (slot >= fif::CRC_SLOT_COUNT))
		throw floppy_format_error(util::string_format("CRC slot %d out of range in generate_track\n", slot));
	return slot;
}

// the GCR5 bytes of the cells [start, end) in groups of ten; a group past
// the buffer's end is not read
template <typename Fold>
u32 fold_gcr5(const std::vector<u32> &buffer, const fif::gen_crc_info *crc, u32 value, Fold fold)
{
	// Each byte is two five-cell codes, the high nibble first. The table turns a code back into
	// its nibble, so the fold works on decoded bytes and not on cells.
	for (int pos = crc->start; (pos < crc->end) && (std::size_t(pos + 10) <= buffer.size()); pos += 10)
	{
		const u8 high = fif::gcr5bw_tb[fif::bitn_r(buffer, pos, 5)];
		const u8 low = fif::gcr5bw_tb[fif::bitn_r(buffer, pos + 5, 5)];
		value = fold(value, u32((high << 4) | low));
	}
	return value;
}

} // anonymous namespace

// Prepares the slot table before any cell is written. It takes two passes because a checksum may
// be placed ahead of its CRC_BEGIN entry, and because deciding clock_fix for one slot can need the
// kind of another.
void fif::collect_crcs(const desc_e *desc, gen_crc_info *crcs) const
{
	// A write position of -1 marks a slot with nothing waiting to be filled in.
	for (int i = 0; i < CRC_SLOT_COUNT; ++i)
		crcs[i] = gen_crc_info{ CRC_KIND_NONE, 0, 0, -1, false };

	// Listed in the order of the CRC_BEGIN codes, as the code's distance from CRC_BEGIN_CCITT is
	// the index.
	static const int kinds[] = { CRC_KIND_CCITT, CRC_KIND_CCITT_FM, CRC_KIND_AMIGA, CRC_KIND_CBM, CRC_KIND_MACHEAD, CRC_KIND_FCS, CRC_KIND_VICTOR_HEADER, CRC_KIND_VICTOR_DATA };
	for (int i = 0; desc[i].code != DESC_END; ++i)
		if ((desc[i].code >= CRC_BEGIN_CCITT) && (desc[i].code <= CRC_BEGIN_VICTOR_DATA))
			crcs[checked_slot(desc[i].param1)].kind = kinds[desc[i].code - CRC_BEGIN_CCITT];

	for (int i = 0; desc[i].code != DESC_END; ++i)
		if (desc[i].code == CRC_PLACE)
		{
			// Looks for the next entry that writes cells. If it is MFM, its first clock cell was
			// chosen while the checksum was still blank and must be corrected later. The search
			// runs straight down the description, passing over a loop end instead of returning to
			// the loop's start.
			int j = i + 1;
			while ((desc[j].code != DESC_END) && type_no_data(desc[j].code))
				++j;
			crcs[checked_slot(desc[i].param1)].clock_fix = (desc[j].code != DESC_END) && type_data_mfm(desc[j].code, desc[j].param1, crcs);
		}
}

void fif::fixup_crc_amiga(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	// XORs the data bits of the range as 16-bit words. Data bits are the odd cells, so k = 1 goes
	// to bit 15, k = 31 to bit 0 and k = 33 to bit 15 again.
	u16 value = 0;
	for (int k = 1; k < (crc->end - crc->start); k += 2)
		if (bit_r(buffer, crc->start + k))
			value ^= u16(0x8000 >> ((k / 2) % 16));
	// The checksum field is 32 bits wide with an upper half of zero. Sixteen MFM bits fill 32
	// cells, which is why the value starts 32 cells further on.
	mfm_w(buffer, 16, 0, CELL, crc->write_pos);
	mfm_w(buffer, 16, value, CELL, crc->write_pos + 32);
}

// The checksum is the XOR of all decoded bytes in the range, written back as one GCR5 byte.
void fif::fixup_crc_cbm(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	const u32 value = fold_gcr5(buffer, crc, 0, [] (u32 v, u32 b) { return v ^ b; });
	gcr5_w(buffer, u8(value), CELL, crc->write_pos);
}

void fif::fixup_crc_ccitt(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	mfm_w(buffer, 16, calc_crc_ccitt(buffer, crc->start, crc->end), CELL, crc->write_pos);
}

void fif::fixup_crc_ccitt_fm(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	fm_w(buffer, 16, calc_crc_ccitt(buffer, crc->start, crc->end), CELL, crc->write_pos);
}

// Works on the six-bit values behind the eight-cell codes, XORed together. The mask keeps the
// lookup within the 64 codes before the result is written as one more code.
void fif::fixup_crc_machead(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	u8 value = 0;
	for (int pos = crc->start; (pos < crc->end) && (std::size_t(pos + 8) <= buffer.size()); pos += 8)
		value ^= gcr6bw_tb[bitn_r(buffer, pos, 8)];
	raw_w(buffer, 8, gcr6fw_tb[value & 0x3f], CELL, crc->write_pos);
}

void fif::fixup_crc_fcs(std::vector<u32> &, const gen_crc_info *)
{
	// nothing computes this checksum: its cells stay as they were reserved
}

// Byte sum modulo 256, in contrast to the XOR of the CBM checksum.
void fif::fixup_crc_victor_header(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	const u32 value = fold_gcr5(buffer, crc, 0, [] (u32 v, u32 b) { return (v + b) & 0xff; });
	gcr5_w(buffer, u8(value), CELL, crc->write_pos);
}

void fif::fixup_crc_victor_data(std::vector<u32> &buffer, const gen_crc_info *crc)
{
	// The sum is kept to 16 bits and stored low byte first: 0x1234 is written as 0x34 and, ten
	// cells on, 0x12.
	const u32 value = fold_gcr5(buffer, crc, 0, [] (u32 v, u32 b) { return (v + b) & 0xffff; });
	gcr5_w(buffer, u8(value), CELL, crc->write_pos);
	gcr5_w(buffer, u8(value >> 8), CELL, crc->write_pos + 10);
}

// Fills in the slots that have been placed since the last call. The range of such a slot must be
// closed by then, and the call must come before a loop pass overwrites start and end. Slots are
// done in ascending order, so a checksum whose range includes another's cells needs the higher
// slot number.
void fif::fixup_crcs(std::vector<u32> &buffer, gen_crc_info *crcs)
{
	for (int i = 0; i < CRC_SLOT_COUNT; ++i)
	{
		gen_crc_info &crc = crcs[i];
		if (crc.write_pos == -1)
			continue;
		switch (crc.kind)
		{
		case CRC_KIND_AMIGA:          fixup_crc_amiga(buffer, &crc); break;
		case CRC_KIND_CBM:            fixup_crc_cbm(buffer, &crc); break;
		case CRC_KIND_CCITT:          fixup_crc_ccitt(buffer, &crc); break;
		case CRC_KIND_CCITT_FM:       fixup_crc_ccitt_fm(buffer, &crc); break;
		case CRC_KIND_MACHEAD:        fixup_crc_machead(buffer, &crc); break;
		case CRC_KIND_FCS:            fixup_crc_fcs(buffer, &crc); break;
		case CRC_KIND_VICTOR_HEADER:  fixup_crc_victor_header(buffer, &crc); break;
		case CRC_KIND_VICTOR_DATA:    fixup_crc_victor_data(buffer, &crc); break;
		default: break;
		}
		// An MFM clock cell is one only between two zero data bits. The cell after the checksum
		// was written next to blank cells, so it is worked out again from the checksum's last bit
		// and the data bit that follows. When nothing follows yet, the cell is left alone.
		if (crc.clock_fix)
		{
			const int c = crc.write_pos + crc_cells_size(crc.kind);
			if (std::size_t(c + 1) < buffer.size())
				buffer[c] = (!level_one(buffer, c - 1) && !level_one(buffer, c + 1)) ? (floppy_image::MG_1 | CELL) : (floppy_image::MG_0 | CELL);
		}
		// Frees the slot, so the next loop pass can place it again and later calls do not redo it.
		crc.write_pos = -1;
	}
}


//-------------------------------------------------
//  running a description
//-------------------------------------------------

int fif::calc_sector_index(int num, int interleave, int skew, int total, int track_head)
{
	// Walks the physical order, stepping by interleave + 1, until it meets num; the position
	// reached, moved back by skew per track side, is the result. With 11 sectors and interleave 1
	// the walk is 0, 2, 4, 6, 8, 10, 1, so num 1 gives 6.
	if (total > 0)
	{
		int v = 0;
		for (int i = 0; i < total; ++i)
		{
			// The double modulo brings a negative difference back into range: position 6 with skew
			// 1 on track side 8 is -2, which becomes 9 of 11. The 64-bit arithmetic keeps the
			// product from overflowing.
			if (v == num)
				return int(((s64(i) - (s64(skew) * track_head)) % total + total) % total);
			v = int((s64(v) + interleave + 1) % total);
			if (v < 0)
				v += total;
		}
	}
	// Reached when the walk never meets num. Ten sectors with interleave 1 visit only the even
	// numbers, so 1 is not found. A num outside 0 to total - 1, or a total of 0, ends here as
	// well.
	throw floppy_format_error(util::string_format("Format error: interleave %d not appropriate for %d sectors per track\n", interleave, total));
}

// Runs the entries in order, appending cells to one buffer whose size is the current position on
// the track. Checksums are reserved as blank cells and filled in at loop boundaries and at the
// end. A description that does not fit the table or the track size throws, and in that case no
// flux is generated.
void fif::generate_track(const desc_e *desc, int track, int head, const desc_s *sectors, int sector_count, int track_size, floppy_image *image)
{
	gen_crc_info crcs[CRC_SLOT_COUNT];
	collect_crcs(desc, crcs);

	// The buffer is a member, so its storage is reused from track to track and two runs on the
	// same object must not overlap.
	std::vector<u32> &buffer = m_levels;
	buffer.clear();
	// Track sides are counted through the disk; the same number is written by the TRACK_HEAD
	// entries and drives the skew.
	const int th = (2 * track) + head;
	int sector_idx = 0;
	int loop_count = 0;
	int loop_limit = 0;
	int loop_start = 0;
	int interleave = 0;
	int skew = 0;

	// a description and its table must fit each other; an index past the
	// table is refused rather than read
	auto sector = [&] (int param) -> const desc_s & {
		// A negative parameter means the loop's current sector, any other names a table entry
		// directly.
		const int s = (param >= 0) ? param : sector_idx;
		if ((s < 0) || (s >= sector_count))
			throw floppy_format_error(util::string_format("Sector index %d outside the table of %d sectors in generate_track\n", s, sector_count));
		return sectors[s];
	};

	int index = 0;
	while (desc[index].code != DESC_END)
	{
		const desc_e &e = desc[index];
		switch (e.code)
		{
		case FM_BYTE:
			for (int i = 0; i < e.param2; ++i)
				fm_w(buffer, 8, e.param1, CELL);
			break;
		case MFM_BYTE:
			for (int i = 0; i < e.param2; ++i)
				mfm_w(buffer, 8, e.param1, CELL);
			break;
		// Here param2 is the number of bits to write, not a repeat count as it is for MFM_BYTE.
		case MFM_BITS:
			mfm_w(buffer, e.param2, e.param1, CELL);
			break;
		case GCR5_BYTE:
			for (int i = 0; i < e.param2; ++i)
				gcr5_w(buffer, u8(e.param1), CELL);
			break;
		case BYTE_8N1:
			for (int i = 0; i < e.param2; ++i)
				_8n1_w(buffer, 8, e.param1, CELL);
			break;
		case RAW_WORD:
			for (int i = 0; i < e.param2; ++i)
				raw_w(buffer, 16, e.param1, CELL);
			break;
		case RAW_BYTE:
			for (int i = 0; i < e.param2; ++i)
				raw_w(buffer, 8, e.param1, CELL);
			break;
		case RAW_BITS:
			raw_w(buffer, e.param2, e.param1, CELL);
			break;
		// The count is in param1 for this entry; each unit is ten one cells.
		case GCR5_SYNC:
			for (int i = 0; i < e.param1; ++i)
				raw_w(buffer, 10, 0x3ff, CELL);
			break;
		case TRACK_NUM_MFM:            mfm_w(buffer, 8, track, CELL); break;
		case TRACK_NUM_FM:             fm_w(buffer, 8, track, CELL); break;
		// Two tracks share a number and the second head carries on after 35: track 34 head 0 gives
		// 18, track 0 head 1 gives 36.
		case TRACK_NUM_GCR5_HALVED:    gcr5_w(buffer, u8((track / 2) + 1 + (35 * head)), CELL); break;
		case TRACK_NUM_GCR5_PLUS_ONE:  gcr5_w(buffer, u8(track + 1 + (77 * head)), CELL); break;
		// Only the low six bits fit one GCR6 code. Bit 6 goes out through TRACK_HEAD_GCR6 together
		// with the head in bit 5, so track 70 head 1 is written as 6 and 0x21.
		case TRACK_NUM_GCR6:           raw_w(buffer, 8, gcr6fw_tb[track & 0x3f], CELL); break;
		case TRACK_NUM_8N1:            _8n1_w(buffer, 8, track, CELL); break;
		case TRACK_NUM_GCR5_HEAD_BIT7: gcr5_w(buffer, u8(track + (128 * head)), CELL); break;
		case HEAD_NUM_MFM:             mfm_w(buffer, 8, head, CELL); break;
		case HEAD_NUM_FM:              fm_w(buffer, 8, head, CELL); break;
		case HEAD_NUM_INVERTED_MFM:    mfm_w(buffer, 8, head ? 0 : 1, CELL); break;
		case TRACK_HEAD_GCR6:          raw_w(buffer, 8, gcr6fw_tb[((track >> 6) & 1) + (head ? 0x20 : 0)], CELL); break;
		case SECTOR_NUM_MFM:           mfm_w(buffer, 8, sector(-1).number, CELL); break;
		case SECTOR_NUM_FM:            fm_w(buffer, 8, sector(-1).number, CELL); break;
		case SECTOR_NUM_GCR5:          gcr5_w(buffer, sector(-1).number, CELL); break;
		case SECTOR_NUM_GCR6:          raw_w(buffer, 8, gcr6fw_tb[sector(-1).number & 0x3f], CELL); break;
		case SECTOR_NUM_8N1:           _8n1_w(buffer, 8, sector(-1).number, CELL); break;
		case SIZE_CODE_MFM:            mfm_w(buffer, 8, size_code(sector(-1).size), CELL); break;
		case SIZE_CODE_FM:             fm_w(buffer, 8, size_code(sector(-1).size), CELL); break;
		case INFO_BYTE_GCR6:           raw_w(buffer, 8, gcr6fw_tb[sector(-1).info & 0x3f], CELL); break;
		case TRACK_HEAD_ODD_MFM:       mfm_half_w(buffer, 7, th, CELL); break;
		case TRACK_HEAD_EVEN_MFM:      mfm_half_w(buffer, 6, th, CELL); break;
		case TRACK_HEAD_FM:            fm_w(buffer, 8, th, CELL); break;
		case TRACK_HEAD_MFM:           mfm_w(buffer, 8, th, CELL); break;
		case SECTOR_INDEX_ODD_MFM:     mfm_half_w(buffer, 7, sector_idx, CELL); break;
		case SECTOR_INDEX_EVEN_MFM:    mfm_half_w(buffer, 6, sector_idx, CELL); break;
		case SECTORS_LEFT_ODD_MFM:     mfm_half_w(buffer, 7, e.param1 - sector_idx, CELL); break;
		case SECTORS_LEFT_EVEN_MFM:    mfm_half_w(buffer, 6, e.param1 - sector_idx, CELL); break;

		// The odd and even forms are separate entries, so a full pass over the sector writes one
		// half of every byte before a second pass writes the other half.
		case PAYLOAD_MFM: case PAYLOAD_FM: case PAYLOAD_ODD_MFM: case PAYLOAD_EVEN_MFM: case PAYLOAD_GCR5: case PAYLOAD_8N1:
		{
			const desc_s &s = sector(e.param1);
			for (int i = 0; i < s.size; ++i)
			{
				const u8 b = s.data[i];
				switch (e.code)
				{
				case PAYLOAD_MFM:      mfm_w(buffer, 8, b, CELL); break;
				case PAYLOAD_FM:       fm_w(buffer, 8, b, CELL); break;
				case PAYLOAD_ODD_MFM:  mfm_half_w(buffer, 7, b, CELL); break;
				case PAYLOAD_EVEN_MFM: mfm_half_w(buffer, 6, b, CELL); break;
				case PAYLOAD_GCR5:     gcr5_w(buffer, b, CELL); break;
				default:               _8n1_w(buffer, 8, b, CELL); break;
				}
			}
			break;
		}

		// Three running checksums scramble the data as it is encoded: each byte is XORed with one
		// of them, and the carry of one sum goes into the next. The order of the steps matters, as
		// va uses r before vc is added to it, while vb and vc use a and b after their updates.
		// Starting from zero, the bytes ff 01 02 become ff fe 03.
		case PAYLOAD_GCR6_MAC:
		{
			const desc_s &s = sector(e.param1);
			u8 r = 0, a = 0, b = 0;
			for (int i = 0; i < s.size; i += 3)
			{
				const int m = s.size - i;
				u8 va = s.data[i];
				u8 vb = (m > 1) ? s.data[i + 1] : 0;
				u8 vc = (m > 2) ? s.data[i + 2] : 0;
				r = u8((r << 1) | (r >> 7));
				const unsigned sa = unsigned(a) + va + (r & 1);
				a = u8(sa);
				va ^= r;
				const unsigned sb = unsigned(b) + vb + (sa >> 8);
				b = u8(sb);
				vb ^= a;
				r = u8(unsigned(r) + vc + (sb >> 8));
				vc ^= b;
				const u32 group = gcr6_encode(va, vb, vc);
				// A short last group leaves out the codes of its missing bytes, which counted as
				// zero in the sums. A 524-byte sector has 174 full groups and ends with two bytes,
				// written as 24 cells.
				if (m >= 3)
					raw_w(buffer, 32, group, CELL);
				else if (m == 2)
					raw_w(buffer, 24, group >> 8, CELL);
				else
					raw_w(buffer, 16, group >> 16, CELL);
			}
			// The final checksums follow the data as a group of their own.
			raw_w(buffer, 32, gcr6_encode(a, b, r), CELL);
			break;
		}

		case PAYLOAD_FM_WORDS:
		{
			const desc_s &s = sector(e.param1);
			u16 sum = 0;
			// Bytes are paired as little-endian words but written high byte first: 34 12 in the
			// table goes out as 12 34 and adds 0x1234 to the sum. An odd last byte is paired with
			// a zero.
			for (int k = 0; k < s.size; k += 2)
			{
				const u8 low = s.data[k];
				const u8 high = ((k + 1) < s.size) ? s.data[k + 1] : 0;
				fm_w(buffer, 8, high, CELL);
				fm_w(buffer, 8, low, CELL);
				sum = u16(sum + ((high << 8) | low));
			}
			fm_w(buffer, 16, sum, CELL);
			break;
		}

		case PAYLOAD_MFM_SUM8:
		{
			const desc_s &s = sector(e.param1);
			unsigned sum = 0;
			for (int i = 0; i < s.size; ++i)
			{
				// The carry is added back only when another byte follows: ff 02 03 gives 0x101,
				// folded to 2, then 5. A carry from the last byte is dropped by the mask below.
				if (i && (sum > 255))
					sum = (sum + 1) & 0xff;
				sum += s.data[i];
				mfm_w(buffer, 8, s.data[i], CELL);
			}
			mfm_w(buffer, 8, sum & 0xff, CELL);
			break;
		}

		case CRC_BEGIN_CCITT: case CRC_BEGIN_CCITT_FM: case CRC_BEGIN_AMIGA: case CRC_BEGIN_CBM: case CRC_BEGIN_MACHEAD:
		case CRC_BEGIN_FCS: case CRC_BEGIN_VICTOR_HEADER: case CRC_BEGIN_VICTOR_DATA:
			crcs[checked_slot(e.param1)].start = int(buffer.size());
			break;
		case CRC_FINISH:
			crcs[checked_slot(e.param1)].end = int(buffer.size());
			break;
		// Reserves blank cells of the size the slot's kind needs, so everything after them lands
		// at its final position while the value is still unknown.
		case CRC_PLACE:
		{
			gen_crc_info &crc = crcs[checked_slot(e.param1)];
			crc.write_pos = int(buffer.size());
			buffer.resize(buffer.size() + crc_cells_size(crc.kind), 0);
			break;
		}

		case SECTOR_LOOP_BEGIN:
			// Slots placed before the loop are completed first, as the loop body may use the same
			// numbers.
			fixup_crcs(buffer, crcs);
			loop_count = e.param1;
			// A limit of -1 stretches the loop over the whole table: from 0 with 9 sectors the
			// last count is 8. A range that ends before it starts makes calc_sector_index throw.
			// There is one set of loop variables, so loops cannot be nested.
			loop_limit = (e.param2 == -1) ? (e.param1 + sector_count - 1) : e.param2;
			sector_idx = calc_sector_index(loop_count, interleave, skew, loop_limit + 1, th);
			loop_start = index;
			break;
		case SECTOR_LOOP_NEXT:
			fixup_crcs(buffer, crcs);
			if (loop_count < loop_limit)
			{
				++loop_count;
				sector_idx = calc_sector_index(loop_count, interleave, skew, loop_limit + 1, th);
				index = loop_start + 1;
				// Skips the increment below, because index already points to the first entry of
				// the loop body.
				continue;
			}
			break;
		case SECTOR_ORDER:
			interleave = e.param1;
			skew = e.param2;
			break;

		default:
			// An unknown entry is reported and adds no cells.
			std::printf("%d.%d.%d (%d) unhandled\n", e.code, e.param1, e.param2, index);
			break;
		}
		++index;
	}

	// The size is in cells. Filling in checksums only rewrites reserved cells, so the check can
	// come before the last fixup.
	if (int(buffer.size()) != track_size)
		throw floppy_format_error(util::string_format("Wrong track size in generate_track, expected %d, got %d\n", track_size, int(buffer.size())));

	// Completes the slots placed after the last loop, such as the closing extra ID field of
	// atari_st_fcp_9.
	fixup_crcs(buffer, crcs);
	generate_track_from_levels(track, head, buffer, 0, image);
}
