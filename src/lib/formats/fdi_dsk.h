// FDI images, known to the sector-level interface only: the description
// reads the geometry and track table from the 512-byte header and serves no
// data.
#ifndef VEXO_LIB_FORMATS_FDI_DSK_H
#define VEXO_LIB_FORMATS_FDI_DSK_H

#include "flopimg_legacy.h"

floperr_t fdi_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t fdi_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);

#endif // VEXO_LIB_FORMATS_FDI_DSK_H
