// PNG images read into ARGB32 bitmaps, and PNG files and MNG movies written
// from bitmaps, all through core files.
#ifndef VEXO_LIB_UTIL_PNG_H
#define VEXO_LIB_UTIL_PNG_H

#include "bitmap.h"
#include "corefile.h"
#include "coretypes.h"

#include <list>
#include <memory>
#include <string>
#include <utility>

// Result of every PNG and MNG operation.
enum class [[nodiscard]] png_error : int
{
	NONE = 0,
	OUT_OF_MEMORY = 1,
	UNKNOWN_FILTER = 2,
	FILE_ERROR = 3,
	BAD_SIGNATURE = 4,
	DECOMPRESS_ERROR = 5,
	FILE_TRUNCATED = 6,
	FILE_CORRUPT = 7,
	UNKNOWN_CHUNK = 8,
	COMPRESS_ERROR = 9,
	UNSUPPORTED_FORMAT = 10
};

// A PNG image in memory. After reading, the image holds the passes (one, or
// seven for Adam7) one after the other: pass p starts where it lay with its
// filter bytes in the decompressed stream, that is at the sum over the
// earlier non-empty passes of pass height * (row bytes + 1), and its rows
// follow each other at row bytes, without filter bytes.
class png_info
{
public:
	png_info() = default;
	png_info(const png_info &) = delete;
	png_info &operator=(const png_info &) = delete;
	~png_info() { free_data(); }

	// Empties the record first; on failure it is left empty.
	png_error read_file(util::core_file &fp);
	static png_error verify_header(util::core_file &fp);
	// Widens samples of 1, 2 or 4 bits to a byte each; grey levels are
	// scaled to 0-255, palette indexes kept.
	png_error expand_buffer_8bit();
	// The image must have 8- or 16-bit samples; 16-bit samples give their
	// high byte. hasalpha tells whether any pixel is not fully opaque.
	png_error copy_to_bitmap(bitmap_argb32 &bitmap, bool &hasalpha);

	// Keyword and text are UTF-8; both must be Latin-1 characters, the
	// keyword 1 to 79 printable ones without leading, trailing or doubled
	// spaces.
	png_error add_text(const char *keyword, const char *text);

	void free_data();

	std::unique_ptr<u8[]> image;
	u32 width = 0;
	u32 height = 0;
	u32 xres = 0;
	u32 yres = 0;
	// Spare room for callers; the PNG code never touches it.
	s32 reserved_int[4] = { 0, 0, 0, 0 };
	double reserved_real[2] = { 0.0, 0.0 };
	double source_gamma = 0.0;
	u32 resolution_unit = 0;
	u8 bit_depth = 0;
	u8 color_type = 0;
	u8 compression_method = 0;
	u8 filter_method = 0;
	u8 interlace_method = 0;

	std::unique_ptr<u8[]> palette;   // red, green, blue per entry
	u32 num_palette = 0;

	std::unique_ptr<u8[]> trans;
	u32 num_trans = 0;

	std::list<std::pair<std::string, std::string> > textlist;
};

// Reads, widens and converts in one go; the alpha result is dropped.
png_error png_read_bitmap(util::core_file &fp, bitmap_argb32 &bitmap);

// IND16 (through the palette), RGB32 and ARGB32 bitmaps can be written. info
// may be null; when given, its texts are written and its image fields are
// replaced by the converted bitmap. The file must be seekable.
png_error png_write_bitmap(util::core_file &fp, png_info *info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette);

png_error mng_capture_start(util::core_file &fp, bitmap_t &bitmap, double rate);
png_error mng_capture_frame(util::core_file &fp, png_info &info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette);
png_error mng_capture_stop(util::core_file &fp);

// What went wrong, in words; for FILE_ERROR, errno right after the failed
// call is the host's reason, which takes the place of these words.
const char *png_error_string(png_error error, int host_errno = 0);

#endif // VEXO_LIB_UTIL_PNG_H
