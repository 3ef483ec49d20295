// HxC MFM images: each track of each side as one plain stream of cells,
// most significant bit first, behind a 19-byte header and a table of 11-byte
// track entries. Loading spreads each stream evenly over one revolution;
// saving reads the tracks back at 250 kbit/s.
#ifndef VEXO_LIB_FORMATS_HXCMFM_DSK_H
#define VEXO_LIB_FORMATS_HXCMFM_DSK_H

#include "flopimg.h"

#include <vector>

class mfm_format : public floppy_image_format_t
{
public:
	mfm_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

	// far beyond any real track: 2 million cells
	static constexpr u32 MAX_TRACK_BYTES = 256 * 1024;

private:
	std::vector<u8> m_track;   // one track's stream, kept for the next
};

extern const floppy_format_type FLOPPY_MFM_FORMAT;

#endif // VEXO_LIB_FORMATS_HXCMFM_DSK_H
