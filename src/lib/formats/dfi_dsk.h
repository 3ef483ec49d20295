// DiscFerret flux dumps: for every captured track the intervals between flux
// transitions in ticks of the capture clock, with index pulses marked. Each
// track becomes flux cells directly, scaled to one revolution between index
// pulses; the clock is guessed from the first revolution and transitions
// the capture missed are put back. Read only.
#ifndef VEXO_LIB_FORMATS_DFI_DSK_H
#define VEXO_LIB_FORMATS_DFI_DSK_H

#include "flopimg.h"

#include <vector>

class dfi_format : public floppy_image_format_t
{
public:
	dfi_format();

	int identify(io_generic *io, u32 form_factor) override;
	bool load(io_generic *io, u32 form_factor, floppy_image *image) override;

	const char *name() const override;
	const char *description() const override;
	const char *extensions() const override;
	bool supports_save() const override;

private:
	std::vector<u8> m_data;   // one block's flux data, kept for the next
};

extern const floppy_format_type FLOPPY_DFI_FORMAT;

#endif // VEXO_LIB_FORMATS_DFI_DSK_H
