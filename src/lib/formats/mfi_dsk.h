// The system's own flux image: every stored track position and head with its
// cells, as cell lengths, one zlib stream per track, and its write splice.
//
// A 32-byte header (signature, cylinders with the resolution in their top
// two bits, heads, form factor, variant), then a table of 16-byte entries
// (offset, compressed size, uncompressed size, write splice), position-major,
// then the compressed tracks. Integers are 32-bit little-endian.
#ifndef VEXO_LIB_FORMATS_MFI_DSK_H
#define VEXO_LIB_FORMATS_MFI_DSK_H

#include "flopimg.h"

class mfi_format : public floppy_image_format_t
{
public:
	mfi_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

	static const char sign[16];

	static constexpr u32 MAX_CYLINDERS = 84;
	static constexpr u32 MAX_HEADS = 2;
	// far beyond any real track: 16 million cells
	static constexpr u32 MAX_TRACK_BYTES = 64 * 1024 * 1024;

private:
	std::vector<u8> m_compressed;   // one track's stream, kept for the next
};

extern const floppy_format_type FLOPPY_MFI_FORMAT;

#endif // VEXO_LIB_FORMATS_MFI_DSK_H
