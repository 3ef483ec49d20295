// CopyQM sector images: a 133-byte header, a comment, then the disk's
// sectors track by track in runs of copied bytes and repeated bytes.
#ifndef VEXO_LIB_FORMATS_CQM_DSK_H
#define VEXO_LIB_FORMATS_CQM_DSK_H

#include "flopimg.h"
#include "flopimg_legacy.h"

class cqm_format : public floppy_image_format_t
{
public:
	cqm_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;
	bool save(io_generic *io, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;
};

extern const floppy_format_type FLOPPY_CQM_FORMAT;

floperr_t cqm_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t cqm_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);

#endif // VEXO_LIB_FORMATS_CQM_DSK_H
