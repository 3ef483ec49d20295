// The file handle of the floppy and cassette formats: an opaque file and the
// five procedures that reach it, with a filler byte standing for every byte
// past the end of the file. Reads past the end give the filler and writes
// past the end first fill the gap with it, so format code never sees a short
// file. Beside it the extension-list helpers of the image code.
#ifndef VEXO_LIB_FORMATS_IMAGEUTL_H
#define VEXO_LIB_FORMATS_IMAGEUTL_H

#include "coretypes.h"
#include "ioprocs.h"

#include <cstddef>

struct io_generic
{
	const io_procs *procs;
	void *file;
	u8 filler;
};

// over a util::core_file; the first destroys the file on close
extern const io_procs corefile_ioprocs;
extern const io_procs corefile_ioprocs_noclose;

// the handle's owner decides by its procedures whether the file goes
void io_generic_close(io_generic *generic);
void io_generic_read(io_generic *generic, void *buffer, u64 offset, std::size_t length);
void io_generic_write(io_generic *generic, const void *buffer, u64 offset, std::size_t length);
// the gap before offset, if any, takes the handle's filler, not fill
void io_generic_write_filler(io_generic *generic, u8 fill, u64 offset, std::size_t length);
// all ones when the size cannot be had
u64 io_generic_size(io_generic *generic);

// extensions: comma-separated, without dots; case is ignored and one leading
// dot of ext is skipped
bool image_find_extension(const char *extensions, const char *ext);
// appends each entry of extensions the list in buffer does not hold yet,
// never writing more than size bytes including the terminating NUL
void image_specify_extension(char *buffer, std::size_t size, const char *extensions);

#endif // VEXO_LIB_FORMATS_IMAGEUTL_H
