// D88 sector images: a 688-byte header with the disk type, the file size and
// 164 track offsets, then per track a run of sector records, each a 16-byte
// ID header followed by the sector's data.
#ifndef VEXO_LIB_FORMATS_D88_DSK_H
#define VEXO_LIB_FORMATS_D88_DSK_H

#include "flopimg.h"
#include "flopimg_legacy.h"

class d88_format : public floppy_image_format_t
{
public:
	d88_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;
};

extern const floppy_format_type FLOPPY_D88_FORMAT;

floperr_t d88_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t d88_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);

#endif // VEXO_LIB_FORMATS_D88_DSK_H
