// IPF preservation images: records with their own CRC-32s that describe each
// track as blocks, each a data stream and a gap stream of exact cell counts,
// with a density pattern of cell timings. The records are read and checked
// first; each track then becomes a level buffer of its cells, rotated to
// the index and turned into flux cells. Read only.
#ifndef VEXO_LIB_FORMATS_IPF_DSK_H
#define VEXO_LIB_FORMATS_IPF_DSK_H

#include "flopimg.h"

#include <vector>

class ipf_format : public floppy_image_format_t
{
public:
	struct track_info
	{
		u32 cylinder, head, type;
		u32 signal_type, size_bytes, index_bytes, index_cells, datasize_cells;
		u32 gapsize_cells;
		u32 size_cells;
		u32 index_pos[4];   // words 8 to 11; [1] is the index offset
		u32 block_count;
		u32 weak_bits;
		u32 data_size_bits;
		bool info_set;
		const u8 *data;
		u32 data_size;
	};

	ipf_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

	static const u8 caps_record[12];
	// far beyond any real track
	static constexpr u32 MAX_TRACK_CELLS = 1U << 22;
	static constexpr u32 MAX_KEY = 1000;
	static constexpr u32 INITIAL_KEYS = 169;

	track_info *get_index(u32 key);
	std::size_t track_count() const { return m_tracks.size(); }

	static u32 crc32r(const u8 *data, u32 size);
	static u32 r32(const u8 *p);
	static u32 rb(const u8 *&p, int count);

	bool scan_one_tag(std::vector<u8> &data, std::size_t &pos);
	bool scan_all_tags(std::vector<u8> &data);
	bool parse_info(const u8 *info);
	bool parse_imge(const u8 *imge);
	bool parse_data(const u8 *data, std::size_t &pos, std::size_t max_extra_size);

	// track generation; the context is the previous data bit
	bool generate_track(track_info *t, floppy_image *image);
	bool generate_block(track_info *t, u32 block, s64 index_position, std::vector<u32> &cells, u32 &pos, u32 &data_pos, u32 &gap_pos, u32 &splice, bool &context);
	bool generate_block_data(const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, u32 end, bool &context);
	bool generate_block_gap(u32 gap_type, u32 gap_cells, u8 pattern, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context);
	bool generate_block_gap_0(u32 gap_cells, u8 pattern, u32 &spos, s64 ipos, std::vector<u32> &cells, u32 pos, bool &context);
	bool generate_block_gap_1(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context);
	bool generate_block_gap_2(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context);
	bool generate_block_gap_3(u32 gap_cells, u32 &spos, s64 ipos, const u8 *data, const u8 *data_end, std::vector<u32> &cells, u32 pos, bool &context);
	bool generate_gap_from_description(const u8 *&data, const u8 *data_end, std::vector<u32> &cells, u32 pos, u32 size, bool forward, bool &context);
	bool gap_description_to_reserved_size(const u8 *&data, const u8 *data_end, u32 &res_size);
	bool generate_timings(track_info *t, std::vector<u32> &cells, const std::vector<u32> &data_pos, const std::vector<u32> &gap_pos);
	// the next element of a data or gap stream, within the track's budget
	bool next_element(const u8 *&p, const u8 *end, u32 &type, u32 &size);

	static void track_write_raw(std::vector<u32> &cells, u32 &pos, const u8 *data, u32 bits, bool &context);
	static void track_write_mfm(std::vector<u32> &cells, u32 &pos, const u8 *data, u32 start_bit, u32 cell_count, u32 bit_count, bool &context);
	static void track_write_weak(std::vector<u32> &cells, u32 &pos, u32 count);
	static void timing_set(std::vector<u32> &cells, u32 start, u32 end, u32 duration);
	static void mark_track_splice(std::vector<u32> &cells, u32 pos, u32 size);
	static void rotate(std::vector<u32> &cells, u32 offset, u32 size);
	static u32 block_compute_real_size(track_info *t);

private:
	std::vector<track_info> m_tracks;
	u32 m_info[24] = {};   // the words of the last INFO record read
	std::vector<u8> m_file;
	// reused across the tracks of one load
	std::vector<u32> m_cells, m_data_pos, m_gap_pos, m_rotated;
	// Elements a track may still parse. Its blocks may all name one stream,
	// so each parses it again: the budget keeps that within a few times the
	// track's bytes and cells, what streams of their own would cost. No
	// bound until a track sets its own.
	u64 m_elements_left = ~u64(0);
};

extern const floppy_format_type FLOPPY_IPF_FORMAT;

#endif // VEXO_LIB_FORMATS_IPF_DSK_H
