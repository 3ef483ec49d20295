// IMD sector images: a text comment ended by 0x1A, then one record per track
// with its mode, sector numbering, optional cylinder and head maps and one
// data record per sector (data, a fill byte or nothing).
#ifndef VEXO_LIB_FORMATS_IMD_DSK_H
#define VEXO_LIB_FORMATS_IMD_DSK_H

#include "flopimg.h"
#include "flopimg_legacy.h"

#include <cstddef>
#include <vector>

class imd_format : public floppy_image_format_t
{
public:
	imd_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

	// the zeros left of end, with the spaces among them, all become zeros
	static void fixnum(char *start, char *end);

private:
	// what a track record builds
	struct track_record
	{
		int track = 0, head = 0, count = 0;
		bool fm = false;
		int cell_count = 0, gap_3 = 0;
	};

	static bool read_track(const std::vector<u8> &img, std::size_t &pos, int tracks, int heads, u32 form_factor, track_record &record,
			desc_pc_sector *sects, std::vector<u8> *fills);
};

extern const floppy_format_type FLOPPY_IMD_FORMAT;

floperr_t imd_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
floperr_t imd_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);

#endif // VEXO_LIB_FORMATS_IMD_DSK_H
