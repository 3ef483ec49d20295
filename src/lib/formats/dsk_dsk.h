// CPC DSK sector images: a 256-byte disk information block, then one track
// block per track and side, each a 256-byte header of sector ID records
// followed by the sectors' data. The standard form has blocks and sectors of
// one size; the extended form lists each block's and each sector's length.
#ifndef VEXO_LIB_FORMATS_DSK_DSK_H
#define VEXO_LIB_FORMATS_DSK_DSK_H

#include "flopimg.h"
#include "flopimg_legacy.h"

class dsk_format : public floppy_image_format_t
{
public:
	dsk_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;
};

extern const floppy_format_type FLOPPY_DSK_FORMAT;

floperr_t dsk_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t dsk_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);

#endif // VEXO_LIB_FORMATS_DSK_DSK_H
