// HFE track images: the cell stream of each cylinder's two sides, one bit per
// cell and least significant bit first, interleaved in blocks of 256 bytes,
// behind a 512-byte header and a 1,024-byte track list. Loading places a
// transition at the nominal time of every 1 bit; saving recovers the cell
// stream through a phase-locked loop. The handler keeps the header values of
// the last file it loaded and writes them back.
#ifndef VEXO_LIB_FORMATS_HXCHFE_H
#define VEXO_LIB_FORMATS_HXCHFE_H

#include "flopimg.h"

#include <vector>

class hfe_format : public floppy_image_format_t
{
public:
	enum encoding_t : u32
	{
		ISOIBM_MFM_ENCODING = 0,
		AMIGA_MFM_ENCODING = 1,
		ISOIBM_FM_ENCODING = 2,
		EMU_FM_ENCODING = 3,
		UNKNOWN_ENCODING = 0xff
	};

	enum floppymode_t : u32
	{
		LAST_FLOPPYMODE = 13,
		DISABLE_FLOPPYMODE = 0xfe
	};

	hfe_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

	void generate_track_from_hfe_bitstream(int cyl, int head, int cell_size, const u8 *trackbuf, int track_end, floppy_image *image);
	// returns the number of bytes written for this side
	int generate_hfe_bitstream_from_track(int cyl, int head, int &cell_size, encoding_t &encoding, u8 *cylinder_buffer, int track_end, floppy_image *image);

	static constexpr int CYLINDER_BUFFER_BYTES = 65536 * 2;

private:
	int m_cylinders = 0;
	int m_heads = 0;
	encoding_t m_track_encoding = UNKNOWN_ENCODING;
	int m_bit_rate = 0;
	int m_floppy_rpm = 0;
	floppymode_t m_interface_mode = DISABLE_FLOPPYMODE;
	bool m_write_allowed = true;
	bool m_single_step = true;
	bool m_track0s0_has_altencoding = false;
	encoding_t m_track0s0_encoding = UNKNOWN_ENCODING;
	bool m_track0s1_has_altencoding = false;
	encoding_t m_track0s1_encoding = UNKNOWN_ENCODING;
	int m_cyl_offset[256] = {};
	int m_cyl_length[256] = {};

	std::vector<u8> m_buffer;   // one cylinder's data, kept for the next
};

extern const floppy_format_type FLOPPY_HFE_FORMAT;

#endif // VEXO_LIB_FORMATS_HXCHFE_H
