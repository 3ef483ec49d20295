// The flux picture of a floppy disk and the handler of one image file format.
// A floppy_image holds, for every quarter-track position and head, the cells
// of one revolution: each cell a 4-bit magnetisation type over a 28-bit
// start position out of REVOLUTION_UNITS. Format handlers recognise their
// files with a score, load them into an image and, where they can, save it
// back; a drive keeps its handlers in a singly linked list.
#ifndef VEXO_LIB_FORMATS_FLOPIMG_H
#define VEXO_LIB_FORMATS_FLOPIMG_H

#include "imageutl.h"

#include "coretypes.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

// A track that cannot be built: a level buffer with cells the conversion
// does not take, or sectors that do not fit their track. The drive catches it;
// the text is the whole message.
class floppy_format_error : public std::runtime_error
{
public:
	using std::runtime_error::runtime_error;
};

class floppy_image
{
public:
	static constexpr u32 REVOLUTION_UNITS = 200'000'000;

	enum : u32
	{
		TIME_MASK = 0x0fffffff,
		MG_MASK   = 0xf0000000,
		MG_SHIFT  = 28,

		MG_A      = 0U << MG_SHIFT,   // magnetised one way
		MG_B      = 1U << MG_SHIFT,   // magnetised the other way
		MG_N      = 2U << MG_SHIFT,   // not magnetised
		MG_D      = 3U << MG_SHIFT,   // damaged: reads as MG_N, never written

		// level buffers only, never in an image
		MG_0      = 4U << MG_SHIFT,   // bit cell without a transition
		MG_1      = 5U << MG_SHIFT,   // bit cell with a transition at its middle
		MG_W      = 6U << MG_SHIFT    // weak bit
	};

	// four characters read little-endian, padded with spaces
	enum : u32
	{
		FORM_NONE = 0x00000000,
		FORM_3    = 0x20202033,
		FORM_35   = 0x20203533,
		FORM_525  = 0x20353235,
		FORM_8    = 0x20202038
	};

	enum : u32
	{
		SSSD = 0x44535353,
		SSDD = 0x44445353,
		SSQD = 0x44515353,
		DSSD = 0x44535344,
		DSDD = 0x44445344,
		DSQD = 0x44515344,
		DSHD = 0x44485344,
		DSED = 0x44455344
	};

	struct track_info
	{
		std::vector<u32> cells;   // empty: never written
		u32 write_splice = 0;
	};

	// 4 x tracks + 1 rows of heads entries; row 4t + s is track t at quarter s
	floppy_image(int tracks, int heads, u32 form_factor);
	virtual ~floppy_image();

	// no index is checked: track below tracks (or equal with subtrack 0),
	// subtrack 0 to 3, head below heads
	std::vector<u32> &get_track_cells(int track, int head, int subtrack = 0) { return m_rows[(track * 4) + subtrack][head].cells; }
	u32 get_write_splice(int track, int head, int subtrack = 0) const { return m_rows[(track * 4) + subtrack][head].write_splice; }
	void set_write_splice(int track, int head, u32 position, int subtrack = 0) { m_rows[(track * 4) + subtrack][head].write_splice = position; }

	u32 get_form_factor() const { return m_form_factor; }
	u32 get_variant() const { return m_variant; }
	void set_variant(u32 variant) { m_variant = variant; }

	void get_maximal_geometry(int &tracks, int &heads) const;
	// the tracks and heads that hold data; no data gives 0 tracks, all heads
	void get_actual_geometry(int &tracks, int &heads) const;
	// 0 whole tracks only, 1 half tracks, 2 quarter tracks
	int get_resolution() const;

	static const char *get_variant_name(u32 form_factor, u32 variant);

	// What a real disk holds, which loaders keep an image within: a track
	// one flux reversal every microsecond of a 300 rpm turn on 3.5-inch
	// disks (extended density), every two microseconds on the other sizes
	// (high density), with a cell at the index and one to even the
	// reversals; a whole disk 82 cylinders of two sides of the densest
	// tracks a controller writes at high density, zeros in every sector.
	static std::size_t max_track_cells(u32 form_factor);
	static constexpr u64 MAX_IMAGE_CELLS = 82 * 2 * 94'500;
	// the cells of every track position and head
	u64 cell_count() const;
	// whether a track of `cells` cells fits its form factor's limit, and the
	// image its own with that track's present cells replaced by them
	bool room_for(int track, int head, int subtrack, std::size_t cells) const;

private:
	bool row_used(int row) const;

	int m_tracks;
	int m_heads;
	u32 m_form_factor;
	u32 m_variant;
	std::vector<std::vector<track_info> > m_rows;
};

class floppy_image_format_t
{
public:
	floppy_image_format_t();
	virtual ~floppy_image_format_t();

	// 0 for a file of another format; 100 for one with the format's signature
	virtual int identify(io_generic *io, u32 form_factor) = 0;
	virtual bool load(io_generic *io, u32 form_factor, floppy_image *image) = 0;
	// writes nothing unless the format can save
	virtual bool save(io_generic *io, floppy_image *image);

	virtual const char *name() const = 0;
	virtual const char *description() const = 0;
	// comma-separated, without dots
	virtual const char *extensions() const = 0;
	virtual bool supports_save() const = 0;

	floppy_image_format_t *next;

	// links format behind the last handler of this one's list
	void append(floppy_image_format_t *format);
	// the name's extension is one of extensions(), bytes compared as they are
	bool extension_matches(const char *file_name) const;

	// one sector of the IBM PC and WD track builders; data null: no data field
	struct desc_pc_sector
	{
		u8 track, head, sector, size_code;
		int byte_count;
		const u8 *data;
		bool deleted;
		bool crc_error;
	};

	// one sector found in a bit stream; data null: not found
	struct desc_xs
	{
		int track, head, size;
		const u8 *data;
	};

	static const u8 gcr5fw_tb[16];
	static const u8 gcr5bw_tb[32];
	static const u8 gcr6fw_tb[64];
	static const u8 gcr6bw_tb[256];

	// level-buffer encoders, most significant bit first, each cell of
	// duration size; the forms with an offset overwrite cells already there
	static void bit_w(std::vector<u32> &buffer, bool bit, u32 size);
	static void bit_w(std::vector<u32> &buffer, bool bit, u32 size, int offset);
	static void raw_w(std::vector<u32> &buffer, int n, u32 value, u32 size);
	static void raw_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset);
	static void fm_w(std::vector<u32> &buffer, int n, u32 value, u32 size);
	static void fm_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset);
	static void mfm_w(std::vector<u32> &buffer, int n, u32 value, u32 size);
	static void mfm_w(std::vector<u32> &buffer, int n, u32 value, u32 size, int offset);
	static void mfm_half_w(std::vector<u32> &buffer, int start_bit, u32 value, u32 size);
	static void gcr5_w(std::vector<u32> &buffer, u8 value, u32 size);
	static void gcr5_w(std::vector<u32> &buffer, u8 value, u32 size, int offset);
	static void _8n1_w(std::vector<u32> &buffer, int n, u32 value, u32 size);

	static bool bit_r(const std::vector<u32> &buffer, int offset);
	static u32 bitn_r(const std::vector<u32> &buffer, int offset, int count);

	// CRC-16/CCITT from 0xFFFF over the data cells of the pairs in [start, end)
	static u16 calc_crc_ccitt(const std::vector<u32> &buffer, int start, int end);

	// the buffer becomes the cells of whole track `track`; the write splice
	// lies at level cell splice_pos. Both builders throw floppy_format_error,
	// also for a track or an image beyond what a real disk holds.
	static void generate_track_from_levels(int track, int head, std::vector<u32> &buffer, int splice_pos, floppy_image *image);
	static void generate_track_from_bitstream(int track, int head, const u8 *bits, int bit_count, floppy_image *image, int subtrack = 0, int splice = 0);
	// durations become positions within one revolution
	static void normalize_times(std::vector<u32> &buffer);

	// A whole track of exactly cell_count cells; gap_4a -1 leaves out the
	// index block. Throws floppy_format_error when the sectors do not fit.
	void build_pc_track_fm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_4a, int gap_1, int gap_2);
	void build_pc_track_mfm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_4a, int gap_1, int gap_2);
	void build_wd_track_fm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_1, int gap_2);
	void build_wd_track_mfm(int track, int head, floppy_image *image, int cell_count, int sector_count, const desc_pc_sector *sectors, int gap_3, int gap_1, int gap_2);

	// One revolution read through a phase-locked loop into bits packed most
	// significant first, from the write splice on. Never more than
	// buffer_size bytes are written; the bits stop where the buffer ends.
	static void generate_bitstream_from_track(int track, int head, int cell_size, u8 *buffer, std::size_t buffer_size, int &track_size, floppy_image *image, int subtrack = 0);

	static int sbit_r(const u8 *stream, int pos) { return (stream[pos >> 3] & (0x80 >> (pos & 7))) ? 1 : 0; }
	// the stream is a ring of track_size bits
	static int sbit_rp(const u8 *stream, int &pos, int track_size)
	{
		const int bit = sbit_r(stream, pos);
		if (++pos == track_size)
			pos = 0;
		return bit;
	}
	static u8 sbyte_mfm_r(const u8 *stream, int &pos, int track_size);
	static u8 sbyte_gcr5_r(const u8 *stream, int &pos, int track_size);

	// each fills the 256 entries of sectors, indexed by sector number, with
	// the sectors whose bytes fit the sectdata_size bytes of sectdata
	static void extract_sectors_from_bitstream_mfm_pc(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size);
	static void extract_sectors_from_bitstream_fm_pc(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size);
	static void extract_sectors_from_bitstream_gcr5(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size, int head, int tracks);
	static void extract_sectors_from_bitstream_victor_gcr5(const u8 *stream, int track_size, desc_xs *sectors, u8 *sectdata, int sectdata_size);

	static void get_geometry_mfm_pc(floppy_image *image, int cell_size, int &track_count, int &head_count, int &sector_count);
	static void get_geometry_fm_pc(floppy_image *image, int cell_size, int &track_count, int &head_count, int &sector_count);
	// sectors 1 to sector_count into blocks of sector_size bytes; a sector
	// not found or of another track or head is zeros
	static void get_track_data_mfm_pc(int track, int head, floppy_image *image, int cell_size, int sector_size, int sector_count, u8 *sectdata);
	static void get_track_data_fm_pc(int track, int head, floppy_image *image, int cell_size, int sector_size, int sector_count, u8 *sectdata);

	static int calc_default_pc_gap3_size(u32 form_factor, int sector_size);

	static u32 gcr6_encode(u8 va, u8 vb, u8 vc);
	static void gcr6_decode(u8 e0, u8 e1, u8 e2, u8 e3, u8 &va, u8 &vb, u8 &vc);
	static u16 gcr4_encode(u8 value);
	static u8 gcr4_decode(u8 e0, u8 e1);

	// the track description language: a description is a list of entries
	// ending with DESC_END, run against a table of sectors
	enum
	{
		DESC_END, FM_BYTE, MFM_BYTE, MFM_BITS, GCR5_BYTE, BYTE_8N1, RAW_WORD, RAW_BYTE, RAW_BITS, GCR5_SYNC,
		TRACK_NUM_MFM, TRACK_NUM_FM, TRACK_NUM_GCR5_HALVED, TRACK_NUM_GCR5_PLUS_ONE, TRACK_NUM_GCR6, TRACK_NUM_8N1,
		TRACK_NUM_GCR5_HEAD_BIT7, HEAD_NUM_MFM, HEAD_NUM_FM, HEAD_NUM_INVERTED_MFM, TRACK_HEAD_GCR6,
		SECTOR_NUM_MFM, SECTOR_NUM_FM, SECTOR_NUM_GCR5, SECTOR_NUM_GCR6, SECTOR_NUM_8N1, SIZE_CODE_MFM, SIZE_CODE_FM,
		INFO_BYTE_GCR6, TRACK_HEAD_ODD_MFM, TRACK_HEAD_EVEN_MFM, TRACK_HEAD_FM, TRACK_HEAD_MFM,
		SECTOR_INDEX_ODD_MFM, SECTOR_INDEX_EVEN_MFM, SECTORS_LEFT_ODD_MFM, SECTORS_LEFT_EVEN_MFM,
		PAYLOAD_MFM, PAYLOAD_FM, PAYLOAD_ODD_MFM, PAYLOAD_EVEN_MFM, PAYLOAD_GCR5, PAYLOAD_GCR6_MAC, PAYLOAD_8N1,
		PAYLOAD_FM_WORDS, PAYLOAD_MFM_SUM8,
		CRC_BEGIN_CCITT, CRC_BEGIN_CCITT_FM, CRC_BEGIN_AMIGA, CRC_BEGIN_CBM, CRC_BEGIN_MACHEAD, CRC_BEGIN_FCS,
		CRC_BEGIN_VICTOR_HEADER, CRC_BEGIN_VICTOR_DATA, CRC_FINISH, CRC_PLACE,
		SECTOR_LOOP_BEGIN, SECTOR_LOOP_NEXT, SECTOR_ORDER
	};

	enum
	{
		CRC_KIND_NONE, CRC_KIND_AMIGA, CRC_KIND_CBM, CRC_KIND_CCITT, CRC_KIND_CCITT_FM, CRC_KIND_MACHEAD,
		CRC_KIND_FCS, CRC_KIND_VICTOR_HEADER, CRC_KIND_VICTOR_DATA
	};

	static constexpr int CRC_SLOT_COUNT = 64;

	struct desc_e
	{
		int code;
		int param1;
		int param2;
	};

	struct desc_s
	{
		int size;
		const u8 *data;
		u8 number;
		u8 info;
	};

	struct gen_crc_info
	{
		int kind;
		int start;
		int end;
		int write_pos;
		bool clock_fix;
	};

	static const desc_e amiga_11[];
	static const desc_e amiga_22[];

	static const desc_e atari_st_fcp_9[];
	static const desc_e atari_st_fcp_10_0[];
	static const desc_e atari_st_fcp_10_1[];
	static const desc_e atari_st_fcp_10_2[];
	static const desc_e atari_st_fcp_10_3[];
	static const desc_e atari_st_fcp_10_4[];
	static const desc_e atari_st_fcp_10_5[];
	static const desc_e atari_st_fcp_10_6[];
	static const desc_e atari_st_fcp_10_7[];
	static const desc_e atari_st_fcp_10_8[];
	static const desc_e atari_st_fcp_10_9[];
	static const desc_e *const atari_st_fcp_10[10];
	static const desc_e atari_st_fcp_11[];
	// null for a sector count of no layout
	static const desc_e *atari_st_fcp_get_desc(int track, int head, int head_count, int sector_count);

	// replaces whole track `track` of head `head`; throws floppy_format_error
	// when the description does not make exactly track_size cells
	void generate_track(const desc_e *desc, int track, int head, const desc_s *sectors, int sector_count, int track_size, floppy_image *image);
	static int calc_sector_index(int num, int interleave, int skew, int total, int track_head);
	void collect_crcs(const desc_e *desc, gen_crc_info *crcs) const;
	void fixup_crcs(std::vector<u32> &buffer, gen_crc_info *crcs);
	bool type_no_data(int code) const;
	bool type_data_mfm(int code, int param1, const gen_crc_info *crcs) const;
	int crc_cells_size(int kind) const;

	void fixup_crc_amiga(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_cbm(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_ccitt(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_ccitt_fm(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_machead(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_fcs(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_victor_header(std::vector<u32> &buffer, const gen_crc_info *crc);
	void fixup_crc_victor_data(std::vector<u32> &buffer, const gen_crc_info *crc);

private:
	// the level buffer of the track builders, kept for the next track
	std::vector<u32> m_levels;
};

using floppy_format_type = floppy_image_format_t *(*)();

template <class Format>
floppy_image_format_t *floppy_image_format_creator()
{
	return new Format;
}

#endif // VEXO_LIB_FORMATS_FLOPIMG_H
