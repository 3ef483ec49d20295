// The sector-level floppy image interface: an opaque image over a caller's
// file, described by one FloppyFormat row whose functions vote on a file,
// attach to it and fill the image's callbacks. The generic functions here
// choose a row by vote, keep one track cached with write-back and move byte
// ranges that cross sector boundaries. Plain records and error codes, no
// exceptions.
#ifndef VEXO_LIB_FORMATS_FLOPIMG_LEGACY_H
#define VEXO_LIB_FORMATS_FLOPIMG_LEGACY_H

#include "imageutl.h"

#include "coretypes.h"
#include "opresolv.h"

#include <cstddef>
#include <string>

using floperr_t = s32;

// Counted up from 0, so FLOPERR_SUCCESS is 0 and FLOPERR_PARAM_MISSING is 9. A code inserted in
// the middle renumbers those after it; one added at the end does not.
enum : floperr_t
{
	FLOPERR_SUCCESS,
	FLOPERR_INTERNAL,
	FLOPERR_UNSUPPORTED,
	FLOPERR_OUT_OF_MEMORY,
	FLOPERR_SEEK,
	FLOPERR_INVALID_IMAGE,
	FLOPERR_READ_ONLY,
	FLOPERR_NO_SPACE,
	FLOPERR_PARAM_RANGE,
	FLOPERR_PARAM_MISSING
};

// Separate bits that can be set together in the flags of get_indexed_sector_info: a deleted sector
// with a bad data CRC is 1 | 4 = 5. Test them with &, not with ==.
constexpr unsigned long SECTOR_FLAG_DELETED  = 1;
constexpr unsigned long SECTOR_FLAG_ID_CRC   = 2;
constexpr unsigned long SECTOR_FLAG_DATA_CRC = 4;

enum : int
{
	FLOPPY_OPEN_READ_ONLY = 1
};

// Bits of one status byte, not exclusive states: 1 | 2 = 3 is a cached track that is loaded and
// still has to be written back.
enum : u8
{
	TRACK_LOADED = 1,
	TRACK_DIRTY  = 2
};

// Declared but not defined here, so code that includes this header can hold only pointers to it
// and has to go through the functions below.
struct floppy_image_legacy;

// A row's construct fills this in through floppy_callbacks. Sectors are addressed in two ways: by
// the number in their ID, as in read_sector, or by their position in the track, as in
// read_indexed_sector. get_indexed_sector_info leads from a position to the ID.
struct FloppyCallbacks
{
	floperr_t (*read_sector)(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen);
	floperr_t (*write_sector)(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int ddam);
	floperr_t (*read_indexed_sector)(floppy_image_legacy *floppy, int head, int track, int sector_index, void *buffer, std::size_t buflen);
	floperr_t (*write_indexed_sector)(floppy_image_legacy *floppy, int head, int track, int sector_index, const void *buffer, std::size_t buflen, int ddam);
	floperr_t (*read_track)(floppy_image_legacy *floppy, int head, int track, u64 offset, void *buffer, std::size_t buflen);
	floperr_t (*write_track)(floppy_image_legacy *floppy, int head, int track, u64 offset, const void *buffer, std::size_t buflen);
	floperr_t (*format_track)(floppy_image_legacy *floppy, int head, int track, util::option_resolution *params);
	floperr_t (*post_format)(floppy_image_legacy *floppy, util::option_resolution *params);
	int (*get_heads_per_disk)(floppy_image_legacy *floppy);
	int (*get_tracks_per_disk)(floppy_image_legacy *floppy);
	int (*get_sectors_per_track)(floppy_image_legacy *floppy, int head, int track);
	u32 (*get_track_size)(floppy_image_legacy *floppy, int head, int track);
	floperr_t (*get_sector_length)(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length);
	// A caller may pass null for a value it does not want; an implementation that stores through
	// floppy_store_sector_info has those tests done for it.
	floperr_t (*get_indexed_sector_info)(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags);
	floperr_t (*get_track_data_offset)(floppy_image_legacy *floppy, int head, int track, u64 *offset);
};

// One row of a table that ends with a row of null pointers, so a null name marks the end and not a
// format.
struct FloppyFormat
{
	const char *name;
	// Comma-separated, without dots or spaces, as in "d77,d88,1dd". Two rows may name the same
	// extension.
	const char *extensions;
	const char *description;
	// Gives two results: the error code is returned and the vote is stored through the pointer, so
	// the vote means something only after FLOPERR_SUCCESS.
	floperr_t (*identify)(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote);
	floperr_t (*construct)(floppy_image_legacy *floppy, const FloppyFormat *format, util::option_resolution *params);
	// May be null, as in five of the six default rows, so it has to be tested before the call.
	void (*destruct)(floppy_image_legacy *floppy, const FloppyFormat *format);
	const char *option_spec;
};

extern const util::option_guide floppy_option_guide;

// the system's six descriptions and the end row
extern const FloppyFormat floppyoptions_default[];

// opening and closing; a failed open leaves the caller's file open
floperr_t floppy_identify(void *fp, const io_procs *procs, const char *extension, const FloppyFormat *formats, int *identified_format);
floperr_t floppy_open(void *fp, const io_procs *procs, const std::string &extension, const FloppyFormat *format, int flags, floppy_image_legacy **outfloppy);
floperr_t floppy_open_choices(void *fp, const io_procs *procs, const std::string &extension, const FloppyFormat *formats, int flags, floppy_image_legacy **outfloppy);
floperr_t floppy_create(void *fp, const io_procs *procs, const FloppyFormat *format, util::option_resolution *parameters, floppy_image_legacy **outfloppy);
void floppy_close(floppy_image_legacy *floppy);

// services for descriptions
FloppyCallbacks *floppy_callbacks(floppy_image_legacy *floppy);
void *floppy_create_tag(floppy_image_legacy *floppy, std::size_t tagsize);
void *floppy_tag(floppy_image_legacy *floppy);
u8 floppy_get_filler(floppy_image_legacy *floppy);
void floppy_set_filler(floppy_image_legacy *floppy, u8 filler);
// Returns nothing, so a short file cannot be noticed from the call itself; a description can
// compare its offsets with floppy_image_size first.
void floppy_image_read(floppy_image_legacy *floppy, void *buffer, u64 offset, std::size_t buflen);
void floppy_image_write(floppy_image_legacy *floppy, const void *buffer, u64 offset, std::size_t buflen);
void floppy_image_write_filler(floppy_image_legacy *floppy, u8 filler, u64 offset, std::size_t buflen);
u64 floppy_image_size(floppy_image_legacy *floppy);
int floppy_random_byte(floppy_image_legacy *floppy);
// stores a sector's ID fields, length and flags through whichever of the
// out pointers of get_indexed_sector_info are not null
void floppy_store_sector_info(int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags, int c, int h, int r, u32 length, unsigned long f);

// queries and track operations
int floppy_get_heads_per_disk(floppy_image_legacy *floppy);
int floppy_get_tracks_per_disk(floppy_image_legacy *floppy);
u32 floppy_get_track_size(floppy_image_legacy *floppy, int head, int track);
floperr_t floppy_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length);
floperr_t floppy_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags);
floperr_t floppy_get_sector_count(floppy_image_legacy *floppy, int head, int track, int *sector_count);
// Hands out a pointer to the track instead of filling a caller's buffer. Since one track is cached
// at a time, take the pointer as good only until another track is loaded. A nonzero dirtify is for
// callers that are going to change the data, so that it gets written back.
floperr_t floppy_load_track(floppy_image_legacy *floppy, int head, int track, int dirtify, void **track_data, std::size_t *track_length);
floperr_t floppy_read_track(floppy_image_legacy *floppy, int head, int track, void *buffer, std::size_t buffer_len);
floperr_t floppy_read_track_data(floppy_image_legacy *floppy, int head, int track, void *buffer, std::size_t buffer_len);
floperr_t floppy_write_track(floppy_image_legacy *floppy, int head, int track, const void *buffer, std::size_t buffer_len);
floperr_t floppy_write_track_data(floppy_image_legacy *floppy, int head, int track, const void *buffer, std::size_t buffer_len);
floperr_t floppy_format_track(floppy_image_legacy *floppy, int head, int track, util::option_resolution *params);
// The offset counts from the start of the sector. With 512-byte sectors, an offset of 500 and a
// length of 100 take 12 bytes from the first sector and 88 from what follows.
floperr_t floppy_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, int offset, void *buffer, std::size_t buffer_len);
floperr_t floppy_write_sector(floppy_image_legacy *floppy, int head, int track, int sector, int offset, const void *buffer, std::size_t buffer_len, int ddam);
floperr_t floppy_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector_index, int offset, void *buffer, std::size_t buffer_len);
floperr_t floppy_write_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector_index, int offset, const void *buffer, std::size_t buffer_len, int ddam);
bool floppy_is_read_only(floppy_image_legacy *floppy);
const char *floppy_format_description(floppy_image_legacy *floppy);
// null for a code outside the table
const char *floppy_error(floperr_t err);

#endif // VEXO_LIB_FORMATS_FLOPIMG_LEGACY_H
