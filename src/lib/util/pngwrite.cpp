// PNG and MNG writing from bitmaps, and the text pairs written with them.
#include "png.h"

#include "png_impl.h"
#include "unicode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using namespace util::png;

namespace {

constexpr std::size_t DEFLATE_BUFFER_SIZE = 8192;

inline void put_32bit(u8 *v, u32 data)
{
	v[0] = u8(data >> 24);
	v[1] = u8(data >> 16);
	v[2] = u8(data >> 8);
	v[3] = u8(data);
}

// Writes length, type, data and CRC in file order. data may be null when length is 0, as for IEND
// and MEND.
png_error write_chunk(util::core_file &fp, const u8 *data, u32 type, u32 length)
{
	u8 header[8];
	put_32bit(header, length);
	put_32bit(header + 4, type);
	if (fp.write(header, sizeof(header)) != sizeof(header))
		return png_error::FILE_ERROR;

	uLong crc = crc32(0, header + 4, 4);
	// zlib's crc32 returns its initial value when given a null buffer, which would lose the CRC of
	// the type, so an empty chunk skips the call.
	if (length > 0)
	{
		if (fp.write(data, length) != length)
			return png_error::FILE_ERROR;
		crc = crc32(crc, data, length);
	}

	u8 trailer[4];
	put_32bit(trailer, u32(crc));
	if (fp.write(trailer, sizeof(trailer)) != sizeof(trailer))
		return png_error::FILE_ERROR;
	return png_error::NONE;
}

// Writes the chunk with a provisional length, compressing as it goes, and
// patches the length once the compressed size is known.
png_error write_deflated_chunk(util::core_file &fp, const u8 *data, u32 type, u32 length)
{
	// Remembered so that the length field can be found again; this is why the file must be
	// seekable.
	const u64 position = fp.tell();

	u8 header[8];
	put_32bit(header, length);
	put_32bit(header + 4, type);
	if (fp.write(header, sizeof(header)) != sizeof(header))
		return png_error::FILE_ERROR;
	// The length is not part of the CRC, so patching it later leaves the CRC valid.
	uLong crc = crc32(0, header + 4, 4);

	z_stream stream{};
	if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
		return png_error::COMPRESS_ERROR;
	stream.next_in = const_cast<Bytef *>(data);
	stream.avail_in = length;

	u8 buffer[DEFLATE_BUFFER_SIZE];
	u64 zlength = 0;
	for (;;)
	{
		stream.next_out = buffer;
		stream.avail_out = sizeof(buffer);
		// All input is supplied at the start, hence Z_FINISH from the first call. Z_OK then means
		// that the buffer filled up and another round is needed; Z_STREAM_END means that
		// everything is out.
		const int zerr = deflate(&stream, Z_FINISH);
		const u32 produced = u32(sizeof(buffer) - stream.avail_out);
		if (produced > 0)
		{
			if (fp.write(buffer, produced) != produced)
			{
				deflateEnd(&stream);
				return png_error::FILE_ERROR;
			}
			crc = crc32(crc, buffer, produced);
			zlength += produced;
		}
		if (zerr == Z_STREAM_END)
			break;
		if (zerr != Z_OK)
		{
			deflateEnd(&stream);
			return png_error::COMPRESS_ERROR;
		}
	}
	if (deflateEnd(&stream) != Z_OK)
		return png_error::COMPRESS_ERROR;
	// Tested before the length is patched in, as the field must hold a value that readers accept.
	if (zlength > MAX_CHUNK_LENGTH)
		return png_error::COMPRESS_ERROR;

	u8 trailer[4];
	put_32bit(trailer, u32(crc));
	if (fp.write(trailer, sizeof(trailer)) != sizeof(trailer))
		return png_error::FILE_ERROR;

	u8 patched[4];
	put_32bit(patched, u32(zlength));
	if (fp.seek(s64(position), SEEK_SET) != 0)
		return png_error::FILE_ERROR;
	if (fp.write(patched, sizeof(patched)) != sizeof(patched))
		return png_error::FILE_ERROR;
	// Returns to the end of the chunk so that the next one follows it. The 12 bytes are length,
	// type and CRC: a chunk at 33 with 100 compressed bytes ends at 33 + 12 + 100 = 145.
	if (fp.seek(s64(position + 12 + zlength), SEEK_SET) != 0)
		return png_error::FILE_ERROR;
	return png_error::NONE;
}

// Fills the image with one filter byte (0, none) and the pixel bytes per row.
template <typename PixelType, int Samples, typename Convert>
void convert_rows(u8 *image, const bitmap_t &bitmap, Convert &&convert)
{
	// image must have room for height * (width * Samples + 1) bytes, the total that convert_bitmap
	// allocates. The row start is fetched anew for each y, so bitmap rows need not be adjacent in
	// memory.
	const std::size_t width = std::size_t(bitmap.width());
	for (s32 y = 0; y < bitmap.height(); y++)
	{
		const PixelType *src = &bitmap.pixt<PixelType>(y);
		*image++ = 0;
		for (std::size_t x = 0; x < width; x++, image += Samples)
			convert(image, src[x]);
	}
}

// Turns the bitmap into an 8-bit image in info, replacing its image fields.
png_error convert_bitmap(png_info &info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette)
{
	// A null palette or a count of zero or less is treated as having no entries, which keeps the
	// cast from turning a negative count into a huge one.
	const u32 entries = (palette && palette_length > 0) ? u32(palette_length) : 0;

	u8 color_type;
	switch (bitmap.format())
	{
	case BITMAP_FORMAT_IND16:
		// An 8-bit index reaches 256 colours. From 257 entries on, the pixels are looked up here
		// and written as RGB.
		color_type = (entries <= 256) ? 3 : 2;
		break;
	case BITMAP_FORMAT_RGB32:
		color_type = 2;
		break;
	case BITMAP_FORMAT_ARGB32:
		color_type = 6;
		break;
	default:
		return png_error::UNSUPPORTED_FORMAT;
	}
	// a PNG image has at least one pixel
	if (!bitmap.valid() || bitmap.width() <= 0 || bitmap.height() <= 0)
		return png_error::UNSUPPORTED_FORMAT;

	const u32 samples = (color_type == 6) ? 4 : (color_type == 2) ? 3 : 1;
	const u64 row_bytes = u64(bitmap.width()) * samples + 1;
	const u64 total = row_bytes * u64(bitmap.height());
	// The image goes to deflate in one call with a 32-bit length, so larger ones are refused
	// before anything is allocated.
	if (total > std::numeric_limits<u32>::max())
		return png_error::UNSUPPORTED_FORMAT;

	// Both buffers are local until the conversion is complete, so a failure leaves info as it was.
	std::unique_ptr<u8[]> image;
	std::unique_ptr<u8[]> png_palette;
	try
	{
		image = std::make_unique_for_overwrite<u8[]>(total);
		// make_unique zeroes the table, so entries past the given palette are black. The full 256
		// are written whatever the palette's length.
		if (color_type == 3)
			png_palette = std::make_unique<u8[]>(3 * 256);
	}
	catch (const std::bad_alloc &)
	{
		return png_error::OUT_OF_MEMORY;
	}

	switch (bitmap.format())
	{
	case BITMAP_FORMAT_IND16:
		if (color_type == 3)
		{
			for (u32 i = 0; i < entries; i++)
			{
				png_palette[3 * i + 0] = palette[i].r();
				png_palette[3 * i + 1] = palette[i].g();
				png_palette[3 * i + 2] = palette[i].b();
			}
			convert_rows<u16, 1>(image.get(), bitmap, [] (u8 *dst, u16 pixel) { dst[0] = u8(pixel); });
		}
		else
		{
			// values the palette does not cover are written black
			convert_rows<u16, 3>(image.get(), bitmap, [entries, palette] (u8 *dst, u16 pixel)
			{
				const rgb_t colour = (pixel < entries) ? palette[pixel] : rgb_t(0);
				dst[0] = colour.r();
				dst[1] = colour.g();
				dst[2] = colour.b();
			});
		}
		break;

	case BITMAP_FORMAT_RGB32:
		convert_rows<u32, 3>(image.get(), bitmap, [] (u8 *dst, u32 pixel)
		{
			// Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte
			// is dropped, as this format writes no alpha.
			dst[0] = u8(pixel >> 16);
			dst[1] = u8(pixel >> 8);
			dst[2] = u8(pixel);
		});
		break;

	default:
		convert_rows<u32, 4>(image.get(), bitmap, [] (u8 *dst, u32 pixel)
		{
			dst[0] = u8(pixel >> 16);
			dst[1] = u8(pixel >> 8);
			dst[2] = u8(pixel);
			// Alpha is the top byte in the bitmap but the last sample in the file: 0x80112233 is
			// written as 11 22 33 80.
			dst[3] = u8(pixel >> 24);
		});
		break;
	}

	// The methods are those of the data just made: no other compression or
	// filter method exists, and the rows are not interlaced.
	info.width = u32(bitmap.width());
	info.height = u32(bitmap.height());
	info.bit_depth = 8;
	info.color_type = color_type;
	info.compression_method = 0;
	info.filter_method = 0;
	info.interlace_method = 0;
	info.image = std::move(image);
	info.palette = std::move(png_palette);
	info.num_palette = info.palette ? 256 : 0;
	return png_error::NONE;
}

// Appends the Latin-1 bytes of UTF-8 text, up to its first undecodable
// sequence.
void append_latin1(std::vector<u8> &out, const std::string &text)
{
	const char *s = text.data();
	std::size_t remaining = text.size();
	while (remaining > 0)
	{
		char32_t ch;
		const int count = uchar_from_utf8(&ch, s, remaining);
		// Stopping here also guarantees progress, since a count of zero would repeat the loop
		// forever.
		if (count <= 0)
			break;
		// Code points up to 255 fit the byte, and add_text admits no others: c3 a9 in UTF-8 comes
		// out as the single byte e9.
		out.push_back(u8(ch));
		s += count;
		remaining -= std::size_t(count);
	}
}

png_error write_text_chunks(util::core_file &fp, const png_info &info)
{
	// Shared by all pairs, so its capacity is reused from one text to the next.
	std::vector<u8> buffer;
	for (const auto &[keyword, text] : info.textlist)
	{
		try
		{
			buffer.clear();
			buffer.reserve(keyword.size() + 1 + text.size());
			append_latin1(buffer, keyword);
			// The zero byte ends the keyword. It is written even when the text is empty, and
			// readers split at the first one, so a keyword must not contain any.
			buffer.push_back(0);
			append_latin1(buffer, text);
		}
		catch (const std::bad_alloc &)
		{
			return png_error::OUT_OF_MEMORY;
		}
		if (buffer.size() > MAX_CHUNK_LENGTH)
			return png_error::UNSUPPORTED_FORMAT;
		const png_error result = write_chunk(fp, buffer.data(), PNG_CN_tEXt, u32(buffer.size()));
		if (result != png_error::NONE)
			return result;
	}
	return png_error::NONE;
}

// IHDR to IEND.
png_error write_png_stream(util::core_file &fp, png_info &info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette)
{
	// Converting comes first because the header fields below are taken from info, and a refused
	// bitmap then adds no chunk to the file.
	png_error result = convert_bitmap(info, bitmap, palette_length, palette);
	if (result != png_error::NONE)
		return result;

	u8 header[13];
	put_32bit(header + 0, info.width);
	put_32bit(header + 4, info.height);
	header[8] = info.bit_depth;
	header[9] = info.color_type;
	header[10] = info.compression_method;
	header[11] = info.filter_method;
	header[12] = info.interlace_method;
	result = write_chunk(fp, header, PNG_CN_IHDR, sizeof(header));
	if (result != png_error::NONE)
		return result;

	// convert_bitmap sets a palette just for indexed images. PLTE has to come before the image
	// data, as readers need it to interpret the indexes.
	if (info.num_palette > 0)
	{
		result = write_chunk(fp, info.palette.get(), PNG_CN_PLTE, info.num_palette * 3);
		if (result != png_error::NONE)
			return result;
	}

	const u32 samples = (info.color_type == 6) ? 4 : (info.color_type == 2) ? 3 : 1;
	// The same size that convert_bitmap allocated and held to 32 bits, so the cast loses nothing.
	// For 10 x 2 pixels of RGB it is (30 + 1) * 2 = 62.
	const u64 length = ((u64(info.bit_depth) * info.width * samples + 7) / 8 + 1) * info.height;
	result = write_deflated_chunk(fp, info.image.get(), PNG_CN_IDAT, u32(length));
	if (result != png_error::NONE)
		return result;

	result = write_text_chunks(fp, info);
	if (result != png_error::NONE)
		return result;

	return write_chunk(fp, nullptr, PNG_CN_IEND, 0);
}

// Code points of a keyword or text, or false at an undecodable sequence.
template <typename Check>
bool all_chars(const char *s, Check &&check)
{
	std::size_t remaining = std::strlen(s);
	while (remaining > 0)
	{
		char32_t ch;
		const int count = uchar_from_utf8(&ch, s, remaining);
		// An undecodable sequence and a character refused by check both end the walk with false.
		// An empty string passes without check being called.
		if (count <= 0 || !check(ch))
			return false;
		s += count;
		remaining -= std::size_t(count);
	}
	return true;
}

bool valid_keyword(const char *keyword)
{
	int length = 0;
	char32_t previous = U' ';   // refuses a leading space
	const bool decoded = all_chars(keyword, [&length, &previous] (char32_t ch)
	{
		// Printable Latin-1 only: control characters, 127 to 160 and therefore the no-break space
		// (160) are refused.
		if (!((ch >= 32 && ch <= 126) || (ch >= 161 && ch <= 255)))
			return false;
		if (ch == U' ' && previous == U' ')
			return false;
		previous = ch;
		// Counts characters and not UTF-8 bytes; the 80th makes the check fail.
		return ++length <= 79;
	});
	// previous holds the last character, so a space here is a trailing one.
	return decoded && length > 0 && previous != U' ';
}

bool valid_text(const char *text)
{
	// Unlike the keyword, the text may hold control characters such as line breaks.
	return all_chars(text, [] (char32_t ch) { return ch >= 1 && ch <= 255; });
}

} // anonymous namespace


png_error png_info::add_text(const char *keyword, const char *text)
{
	// Both strings are checked before anything is stored, so a refused pair leaves the list
	// unchanged.
	if (!keyword || !valid_keyword(keyword))
		return png_error::UNSUPPORTED_FORMAT;
	if (!text)
		text = "";
	if (!valid_text(text))
		return png_error::UNSUPPORTED_FORMAT;
	try
	{
		textlist.emplace_back(keyword, text);
	}
	catch (const std::bad_alloc &)
	{
		return png_error::OUT_OF_MEMORY;
	}
	return png_error::NONE;
}


png_error png_write_bitmap(util::core_file &fp, png_info *info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette)
{
	// Stands in when the caller passes no info, and is freed with its converted image on return.
	// Having no texts, it adds no tEXt chunks.
	png_info scratch;
	if (!info)
		info = &scratch;

	if (fp.write(PNG_SIGNATURE, sizeof(PNG_SIGNATURE)) != sizeof(PNG_SIGNATURE))
		return png_error::FILE_ERROR;
	return write_png_stream(fp, *info, bitmap, palette_length, palette);
}


png_error mng_capture_start(util::core_file &fp, bitmap_t &bitmap, double rate)
{
	if (fp.write(MNG_SIGNATURE, sizeof(MNG_SIGNATURE)) != sizeof(MNG_SIGNATURE))
		return png_error::FILE_ERROR;

	// Truncated toward zero, as the frame rate header is an integer; rates
	// outside the field (or not a number) are pinned to it.
	u32 ticks = 0;
	// The upper limit is tested first because converting a double outside the range of u32 is
	// undefined. A rate of 59.94 gives 59 and 0.5 gives 0; a NaN fails both comparisons and stays
	// 0.
	if (rate >= double(std::numeric_limits<u32>::max()))
		ticks = std::numeric_limits<u32>::max();
	else if (rate >= 1.0)
		ticks = u32(rate);

	u8 header[28];
	// A negative size would turn into a huge unsigned one, so it is written as 0.
	put_32bit(header + 0, u32(std::max(bitmap.width(), 0)));
	put_32bit(header + 4, u32(std::max(bitmap.height(), 0)));
	put_32bit(header + 8, ticks);
	put_32bit(header + 12, 0);   // nominal layer count
	put_32bit(header + 16, 0);   // nominal frame count
	put_32bit(header + 20, 0);   // nominal play time
	put_32bit(header + 24, 0x41); // simplicity profile
	return write_chunk(fp, header, MNG_CN_MHDR, sizeof(header));
}


png_error mng_capture_frame(util::core_file &fp, png_info &info, const bitmap_t &bitmap, int palette_length, const rgb_t *palette)
{
	// A frame is a complete run of chunks from IHDR to IEND without the PNG signature, since the
	// movie has its own at the start. Call this after mng_capture_start and before
	// mng_capture_stop. The texts in info are written with every frame it is passed for.
	return write_png_stream(fp, info, bitmap, palette_length, palette);
}


png_error mng_capture_stop(util::core_file &fp)
{
	// MEND has no data and closes the movie, so no frame may follow it.
	return write_chunk(fp, nullptr, MNG_CN_MEND, 0);
}
