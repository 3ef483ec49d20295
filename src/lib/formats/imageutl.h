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
#include <vector>

struct io_generic
{
	const io_procs *procs;
	void *file;
	u8 filler;
};

// over a util::core_file; the first destroys the file on close
extern const io_procs corefile_ioprocs;
extern const io_procs corefile_ioprocs_noclose;
// over a file in memory, which grows as it is written
struct io_memory_file
{
	std::vector<u8> bytes;
	u64 position = 0;
};
extern const io_procs memory_ioprocs;
// over a C stream; the first fcloses it on close
extern const io_procs stdio_ioprocs;
extern const io_procs stdio_ioprocs_noclose;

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

// the exponent of a power of two; 0 for values below 2 but 0, -1 for 0 and
// for values that are no power of two
int compute_log2(int value);

// CRC-16 with polynomial 0x1021, MSB first, from the caller's start value
// (0xFFFF for the disk formats) and without a final inversion
u16 ccitt_crc16(u16 crc, const u8 *buffer, std::size_t length);
u16 ccitt_crc16_one(u16 crc, u8 data);

#endif // VEXO_LIB_FORMATS_IMAGEUTL_H
