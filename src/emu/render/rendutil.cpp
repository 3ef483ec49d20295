// Resampling, clipping and picture loading for the render system.
#include "rendutil.h"

#include "machine/fileio.h"
#include "osdcore.h"

#include "corestr.h"
#include "png.h"

#include <algorithm>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

namespace {

//**************************************************************************
//  RESAMPLING
//**************************************************************************

// colour factors in 1/256 units, 256 being the identity
struct resample_factors
{
	// r, g and b come with the alpha already multiplied in: white at half alpha gives 128 in all
	// four.
	u32 a, r, g, b;
};

// Takes channels already scaled by f and adds what the old pixel keeps: with f.a at 128 an old 200
// contributes 100. While f.a is at most 256 and no colour factor exceeds it, the two parts cannot
// pass 255 together, so the masks cut nothing off.
inline void store_blended(u32 &dest, const resample_factors &f, u32 a, u32 r, u32 g, u32 b)
{
	if (f.a < 256)
	{
		rgb_t const old(dest);
		u32 const inverse = 256 - f.a;
		a += (old.a() * inverse) >> 8;
		r += (old.r() * inverse) >> 8;
		g += (old.g() * inverse) >> 8;
		b += (old.b() * inverse) >> 8;
	}
	dest = ((a & 0xff) << 24) | ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
}

// Averages by covered area, with positions in 1/4096 of a source pixel. Shrinking 3 pixels to 2
// gives dx 6144: the first result takes 4096 of pixel 0 and 2048 of pixel 1, the second 2048 of
// pixel 1 and 4096 of pixel 2. The caller rounds dx and dy down, which keeps the walk inside the
// source.
void resample_average(bitmap_argb32 &dest, const bitmap_argb32 &source, const resample_factors &f, u32 dx, u32 dy)
{
	u32 const dwidth = u32(dest.width());
	u32 const dheight = u32(dest.height());
	// A whole source pixel weighs 4096 * 4096 = 2^24, so two bright ones would already overflow a
	// 32-bit sum; hence the 64-bit totals. A step of 0 makes scale 0, and the pixel then skips the
	// division and is stored from zeros.
	u64 const scale = u64(dx) * dy;
	for (u32 y = 0; y < dheight; ++y)
	{
		u32 *const drow = &dest.pix(s32(y));
		for (u32 x = 0; x < dwidth; ++x)
		{
			u32 a = 0, r = 0, g = 0, b = 0;
			if (scale)
			{
				u64 suma = 0, sumr = 0, sumg = 0, sumb = 0;
				u32 cury = y * dy;
				for (u32 yremaining = dy; yremaining; )
				{
					u32 const ychunk = std::min<u32>(0x1000 - (cury & 0xfff), yremaining);
					const u32 *const srow = &source.pix(s32(cury >> 12));
					u32 curx = x * dx;
					for (u32 xremaining = dx; xremaining; )
					{
						u32 const xchunk = std::min<u32>(0x1000 - (curx & 0xfff), xremaining);
						u64 const weight = u64(xchunk) * ychunk;
						rgb_t const pix(srow[curx >> 12]);
						suma += weight * pix.a();
						sumr += weight * pix.r();
						sumg += weight * pix.g();
						sumb += weight * pix.b();
						curx += xchunk;
						xremaining -= xchunk;
					}
					cury += ychunk;
					yremaining -= ychunk;
				}
				a = u32(((suma / scale) * f.a) >> 8);
				r = u32(((sumr / scale) * f.r) >> 8);
				g = u32(((sumg / scale) * f.g) >> 8);
				b = u32(((sumb / scale) * f.b) >> 8);
			}
			store_blended(drow[x], f, a, r, g, b);
		}
	}
}

// Whole source pixels per destination pixel: every weight is the same, so
// the area average is the plain block sum over its count. Average gives the
// division; Plain (a white, opaque colour) skips the colour and the blend.
template <bool Plain, typename Average>
void resample_blocks(bitmap_argb32 &dest, const bitmap_argb32 &source, const resample_factors &f, u32 nx, u32 ny, Average average)
{
	// The block of destination pixel (x, y) begins at (x * nx, y * ny). Sums of 32 bits are enough
	// because the caller admits fewer than 65536 pixels a block, which at 255 each stay below
	// 2^24.
	u32 const dwidth = u32(dest.width());
	u32 const dheight = u32(dest.height());
	for (u32 y = 0; y < dheight; ++y)
	{
		u32 *const drow = &dest.pix(s32(y));
		for (u32 x = 0; x < dwidth; ++x)
		{
			u32 suma = 0, sumr = 0, sumg = 0, sumb = 0;
			for (u32 j = 0; j < ny; ++j)
			{
				const u32 *const src = &source.pix(s32(y * ny + j), s32(x * nx));
				for (u32 i = 0; i < nx; ++i)
				{
					u32 const pix = src[i];
					suma += pix >> 24;
					sumr += (pix >> 16) & 0xff;
					sumg += (pix >> 8) & 0xff;
					sumb += pix & 0xff;
				}
			}
			if (Plain)
				drow[x] = (average(suma) << 24) | (average(sumr) << 16) | (average(sumg) << 8) | average(sumb);
			else
				store_blended(drow[x], f, (average(suma) * f.a) >> 8, (average(sumr) * f.r) >> 8, (average(sumg) * f.g) >> 8, (average(sumb) * f.b) >> 8);
		}
	}
}

// halving in white, the commonest case: each channel of each 2x2 block summed in place
void resample_halve_plain(bitmap_argb32 &dest, const bitmap_argb32 &source)
{
	// Four channel values sum to at most 1020, and a quarter of that is 255, so no channel spills
	// into its neighbour: 10, 20, 30 and 41 give 101 and then 25.
	s32 const dwidth = dest.width();
	for (s32 y = 0; y < dest.height(); ++y)
	{
		const u32 *const top = &source.pix(2 * y);
		const u32 *const bottom = &source.pix(2 * y + 1);
		u32 *const out = &dest.pix(y);
		for (s32 x = 0; x < dwidth; ++x)
		{
			u32 pixel = 0;
			for (int shift = 0; shift < 32; shift += 8)
			{
				u32 const sum = ((top[2 * x] >> shift) & 0xff) + ((top[2 * x + 1] >> shift) & 0xff)
						+ ((bottom[2 * x] >> shift) & 0xff) + ((bottom[2 * x + 1] >> shift) & 0xff);
				pixel |= (sum >> 2) << shift;
			}
			out[x] = pixel;
		}
	}
}

template <bool Plain>
void resample_blocks(bitmap_argb32 &dest, const bitmap_argb32 &source, const resample_factors &f, u32 nx, u32 ny)
{
	if ((nx == 2) && (ny == 2))
	{
		if (Plain)
			resample_halve_plain(dest, source);
		else
			resample_blocks<Plain>(dest, source, f, 2, 2, [] (u32 sum) { return sum >> 2; });
		return;
	}
	// exact for sums below 2^24 and counts below 2^16
	u64 const reciprocal = (u64(1) << 40) / (u64(nx) * ny) + 1;
	// Nine pixels of 100 sum to 900, and the product shifted by 40 gives 100 again. Without the 1
	// added to the reciprocal it would fall just short and be cut to 99.
	resample_blocks<Plain>(dest, source, f, nx, ny, [reciprocal] (u32 sum) { return u32((u64(sum) * reciprocal) >> 40); });
}

// Returns false, with dest untouched, when whole blocks do not fit; the caller then averages by
// area. 640 pixels to 320 give dx 8192, so nx is 2 with no fraction, while 640 to 300 give 8738,
// whose low twelve bits are not 0.
bool resample_blocks(bitmap_argb32 &dest, const bitmap_argb32 &source, const resample_factors &f, u32 dx, u32 dy)
{
	u32 const nx = dx >> 12;
	u32 const ny = dy >> 12;
	if ((dx & 0xfff) || (dy & 0xfff) || !nx || !ny || (u64(nx) * ny >= 0x10000))
		return false;
	if ((f.a == 256) && (f.r == 256) && (f.g == 256) && (f.b == 256))
		resample_blocks<true>(dest, source, f, nx, ny);
	else
		resample_blocks<false>(dest, source, f, nx, ny);
	return true;
}

// Samples at the centre of each destination pixel. Enlarging 2 pixels to 4 gives dx 2048 and a
// first curx of 1024 - 2048 = -1024: column -1 lies outside and counts as 0, column 0 weighs 3072
// of 4096. The border thus fades towards transparent black, and the positions have to be signed.
void resample_bilinear(bitmap_argb32 &dest, const bitmap_argb32 &source, const resample_factors &f, u32 dx, u32 dy)
{
	u32 const dwidth = u32(dest.width());
	u32 const dheight = u32(dest.height());
	s64 const maxx = s64(source.width()) << 12;
	s64 const maxy = s64(source.height()) << 12;
	auto const inside = [] (s64 pos, s64 limit) { return (pos >= 0) && (pos < limit); };

	s64 cury = s64(dy / 2) - 0x800;
	for (u32 y = 0; y < dheight; ++y, cury += dy)
	{
		u32 *const drow = &dest.pix(s32(y));
		bool const top = inside(cury, maxy);
		bool const bottom = inside(cury + 0x1000, maxy);
		const u32 *const toprow = top ? &source.pix(s32(cury >> 12)) : nullptr;
		const u32 *const bottomrow = bottom ? &source.pix(s32((cury + 0x1000) >> 12)) : nullptr;
		u32 const yfrac = u32(cury) & 0xfff;

		s64 curx = s64(dx / 2) - 0x800;
		for (u32 x = 0; x < dwidth; ++x, curx += dx)
		{
			bool const left = inside(curx, maxx);
			bool const right = inside(curx + 0x1000, maxx);
			s64 const col0 = curx >> 12;
			u32 const pix0 = (top && left) ? toprow[col0] : 0;
			u32 const pix1 = (top && right) ? toprow[col0 + 1] : 0;
			u32 const pix2 = (bottom && left) ? bottomrow[col0] : 0;
			u32 const pix3 = (bottom && right) ? bottomrow[col0 + 1] : 0;

			u32 const xfrac = u32(curx) & 0xfff;
			// The four weights add up to 4096 * 4096 = 2^24, so even four channels of 255 just fit
			// 32 bits, and the top byte is the weighted mean.
			u32 const w0 = (0x1000 - xfrac) * (0x1000 - yfrac);
			u32 const w1 = xfrac * (0x1000 - yfrac);
			u32 const w2 = (0x1000 - xfrac) * yfrac;
			u32 const w3 = xfrac * yfrac;
			auto const channel = [&] (int shift)
			{
				u32 const sum = ((pix0 >> shift) & 0xff) * w0 + ((pix1 >> shift) & 0xff) * w1
						+ ((pix2 >> shift) & 0xff) * w2 + ((pix3 >> shift) & 0xff) * w3;
				return sum >> 24;
			};
			store_blended(drow[x], f,
					(channel(24) * f.a) >> 8, (channel(16) * f.r) >> 8,
					(channel(8) * f.g) >> 8, (channel(0) * f.b) >> 8);
		}
	}
}


//**************************************************************************
//  PICTURE FILES
//**************************************************************************


bool is_separator(char c)
{
	return (c == '/') || (c == '\\');
}

// Picture names come from downloaded layouts and from configuration files:
// they stay below the search folders and never reach the openers of
// sockets and terminals.
bool acceptable_picture_name(std::string_view name)
{
	if (name.empty() || is_separator(name.front()))
		return false;
	if ((name.size() >= 2) && (name[1] == ':'))
		return false;
	for (const char *special : { "socket.", "domain." })
	{
		std::size_t const length = std::strlen(special);
		if ((name.size() >= length) && !core_strnicmp(name.data(), special, length))
			return false;
	}
	// Whole components are compared, so "a/../b" is refused while "a..b" passes. A name that ends
	// in a separator gives one last empty component, where start equals the size, which substr
	// still accepts.
	std::size_t start = 0;
	while (start <= name.size())
	{
		std::size_t end = start;
		while ((end < name.size()) && !is_separator(name[end]))
			++end;
		if (name.substr(start, end - start) == "..")
			return false;
		start = end + 1;
	}
	return true;
}

std::string picture_name(const char *dirname, const char *filename)
{
	std::string name;
	if (dirname)
	{
		name.assign(dirname);
		name.push_back('/');
	}
	if (filename)
		name.append(filename);
	return name;
}

// Opens the picture only inside the file's search folders; false (with a
// warning for a refused name) when nothing was opened.
// the size an opened PNG file's header gives, before anything is decoded;
// the file is back at its start after
bool peek_png_size(emu_file &file, u32 &width, u32 &height)
{
	// The 24 bytes hold the PNG signature, the length and type of the first chunk, and the width
	// and height, high byte first. The seek comes before the test so that a false return leaves
	// the file at its start too.
	u8 head[24];
	bool const read = file.read(head, sizeof(head)) == sizeof(head);
	file.seek(0, SEEK_SET);
	if (!read || std::memcmp(head + 12, "IHDR", 4))
		return false;
	width = (u32(head[16]) << 24) | (u32(head[17]) << 16) | (u32(head[18]) << 8) | head[19];
	height = (u32(head[20]) << 24) | (u32(head[21]) << 16) | (u32(head[22]) << 8) | head[23];
	return true;
}

// Judges the name before opening and the path found after it. On true the file is open and the
// caller has to close it; on false it is not open. An open that simply fails prints nothing here.
bool open_picture(emu_file &file, const std::string &name)
{
	if (!acceptable_picture_name(name))
	{
		osd_printf_warning("%s: picture name refused: absolute, or outside the search path\n", name);
		return false;
	}

	// A restriction set by the caller is kept. Where there was none, 1 holds for this one open and
	// the setting is put back afterwards, as the file object is the caller's.
	int const restrict = file.restrict_to_mediapath();
	if (!restrict)
		file.set_restrict_to_mediapath(1);
	bool opened = file.open(name) == osd_file::error::NONE;
	if (opened && !file.part_of_mediapath(file.fullpath()))
	{
		osd_printf_warning("%s: picture found outside the search path\n", name);
		file.close();
		opened = false;
	}
	if (!restrict)
		file.set_restrict_to_mediapath(restrict);
	return opened;
}

constexpr u8 ADAM7_X_SHIFT[7] = { 3, 3, 2, 2, 1, 1, 0 };
constexpr u8 ADAM7_X_BIAS[7] = { 7, 3, 3, 1, 1, 0, 0 };
constexpr u8 ADAM7_Y_SHIFT[7] = { 3, 3, 3, 2, 2, 1, 1 };
constexpr u8 ADAM7_Y_BIAS[7] = { 7, 7, 3, 3, 1, 1, 0 };

unsigned samples_per_pixel(u8 color_type)
{
	switch (color_type)
	{
	case 0: return 1;
	case 2: return 3;
	case 3: return 1;
	case 4: return 2;
	case 6: return 4;
	default: return 0;
	}
}

// The weights sum to 1000, so white gives 255 and the result fits a byte.
inline u32 luma(u32 r, u32 g, u32 b)
{
	return (222 * r + 707 * g + 71 * b) / 1000;
}

// Replaces the alpha of the bitmap with the brightness of the picture and keeps the colours; an
// alpha channel of the picture itself is ignored. The picture must have been through
// expand_buffer_8bit. True means that some alpha is below 255; false covers both a fully opaque
// result and a refusal, which leaves the bitmap as it was.
bool copy_png_alpha_to_bitmap(bitmap_argb32 &bitmap, const png_info &png, const char *filename)
{
	if ((png.width != u32(bitmap.width())) || (png.height != u32(bitmap.height())))
		return false;
	if (png.bit_depth > 8)
	{
		osd_printf_error("%s: Unsupported bit depth %d (8 bit max)\n", filename, int(png.bit_depth));
		return false;
	}
	unsigned const samples = samples_per_pixel(png.color_type);
	if (!samples || (png.bit_depth != 8) || !png.image)
		return false;

	bool const interlaced = png.interlace_method != 0;
	const u8 *src = png.image.get();
	u32 accumulate = 0xff;
	for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
	{
		u32 const xshift = interlaced ? ADAM7_X_SHIFT[pass] : 0;
		u32 const yshift = interlaced ? ADAM7_Y_SHIFT[pass] : 0;
		u32 const xbias = interlaced ? ADAM7_X_BIAS[pass] : 0;
		u32 const ybias = interlaced ? ADAM7_Y_BIAS[pass] : 0;
		// For an interlaced picture 5 wide, pass 0 has (5 + 7) >> 3 = 1 column and pass 1 has (5 +
		// 3) >> 3 = 1, which the target below puts at 0 + 8 - 1 - 3 = 4. Small pictures have
		// passes without pixels, and those take no room in the data.
		u32 const width = u32((u64(png.width) + xbias) >> xshift);
		u32 const height = u32((u64(png.height) + ybias) >> yshift);
		if (!width || !height)
			continue;

		u64 const rowbytes = u64(width) * samples;
		for (u32 j = 0; j < height; ++j)
		{
			// Rows lie packed within a pass, but the next pass starts one byte per row later, the
			// room of PNG's filter bytes: three rows of 4 bytes are at 0, 4 and 8, and the next
			// pass begins at 15.
			const u8 *const row = src + j * rowbytes;
			u32 *const dest = &bitmap.pix(s32((j << yshift) + (1U << yshift) - 1 - ybias));
			for (u32 i = 0; i < width; ++i)
			{
				const u8 *const pixel = row + std::size_t(i) * samples;
				u32 alpha;
				switch (png.color_type)
				{
				case 2:
				case 6:
					alpha = luma(pixel[0], pixel[1], pixel[2]);
					break;
				case 3:
					if (pixel[0] < png.num_palette)
					{
						const u8 *const entry = &png.palette[std::size_t(pixel[0]) * 3];
						alpha = luma(entry[0], entry[1], entry[2]);
					}
					else
					{
						alpha = 0;
					}
					break;
				default:
					alpha = pixel[0];
					break;
				}
				accumulate &= alpha;
				u32 &target = dest[(i << xshift) + (1U << xshift) - 1 - xbias];
				target = (target & 0x00ffffff) | (alpha << 24);
			}
		}
		src += u64(height) * (rowbytes + 1);
	}
	return accumulate != 0xff;
}


//**************************************************************************
//  JPEG DECODING
//**************************************************************************

// Artwork bigger than this is refused before anything is allocated for it.
constexpr u64 JPEG_MAX_FILE_BYTES = u64(64) << 20;
constexpr long JPEG_MAX_WORKING_BYTES = long(512) << 20;

// libjpeg's own handler ends the process; this one returns to the loader.
// Warnings count as errors too: a damaged picture is refused whole.
struct jpeg_error_return
{
	// Must stay the first member: libjpeg is given a pointer to it, and jpeg_error_exit casts that
	// pointer back to the whole structure.
	jpeg_error_mgr pub;
	std::jmp_buf jump;
	char message[JMSG_LENGTH_MAX];
};

// Must not return, as libjpeg does not expect to go on after an error. The message is formatted
// before the jump, which lands in decode_jpeg, so that function must still be running.
[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo)
{
	jpeg_error_return &err = *reinterpret_cast<jpeg_error_return *>(cinfo->err);
	(*cinfo->err->format_message)(cinfo, err.message);
	std::longjmp(err.jump, 1);
}

void jpeg_emit_message(j_common_ptr cinfo, int msg_level)
{
	if (msg_level < 0)
		jpeg_error_exit(cinfo);
}

// Everything that must outlive a jump back lives in the caller; returns
// false, with the library's message, when decoding failed.
bool decode_jpeg(bitmap_argb32 &bitmap, const u8 *data, unsigned long length, const std::string &name, std::vector<u8> &row, jpeg_error_return &err)
{
	jpeg_decompress_struct cinfo;
	cinfo.err = jpeg_std_error(&err.pub);
	err.pub.error_exit = jpeg_error_exit;
	err.pub.emit_message = jpeg_emit_message;
	err.message[0] = '\0';

	// Set before the first libjpeg call that can report an error. A jump back abandons the
	// decoding wherever it was, so this branch releases the decoder and empties the bitmap, lest
	// half a picture remain.
	if (setjmp(err.jump))
	{
		jpeg_destroy_decompress(&cinfo);
		bitmap.reset();
		osd_printf_error("%s: %s\n", name, err.message);
		return false;
	}

	jpeg_create_decompress(&cinfo);
	cinfo.mem->max_memory_to_use = JPEG_MAX_WORKING_BYTES;
	jpeg_mem_src(&cinfo, data, length);
	jpeg_read_header(&cinfo, TRUE);
	if (!render_picture_size_allowed(name.c_str(), cinfo.image_width, cinfo.image_height))
	{
		jpeg_destroy_decompress(&cinfo);
		return false;
	}
	jpeg_start_decompress(&cinfo);
	if ((cinfo.output_components != 1) && (cinfo.output_components != 3))
	{
		osd_printf_error("Cannot read JPEG data from %s file.\n", name);
		jpeg_destroy_decompress(&cinfo);
		return false;
	}

	row.resize(std::size_t(cinfo.output_width) * cinfo.output_components);
	bitmap.allocate(s32(cinfo.output_width), s32(cinfo.output_height));
	while (cinfo.output_scanline < cinfo.output_height)
	{
		JSAMPROW rows[1] = { row.data() };
		u32 const y = cinfo.output_scanline;
		jpeg_read_scanlines(&cinfo, rows, 1);
		u32 *const dest = &bitmap.pix(s32(y));
		const u8 *const src = row.data();
		if (cinfo.output_components == 1)
		{
			for (u32 x = 0; x < cinfo.output_width; ++x)
				dest[x] = 0xff000000 | (u32(src[x]) * 0x010101);
		}
		else
		{
			for (u32 x = 0; x < cinfo.output_width; ++x)
				dest[x] = 0xff000000 | (u32(src[3 * x]) << 16) | (u32(src[3 * x + 1]) << 8) | src[3 * x + 2];
		}
	}
	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
	return true;
}

} // anonymous namespace


//**************************************************************************
//  RESAMPLER
//**************************************************************************

void render_resample_argb_bitmap_hq(bitmap_argb32 &dest, bitmap_argb32 &source, const render_color &color, bool force)
{
	// Guards the two divisions below. The sides of the source must be below 2^20, or the shift by
	// 12 overflows 32 bits.
	if ((dest.width() <= 0) || (dest.height() <= 0) || !dest.valid())
		return;

	u32 const dx = (u32(source.width()) << 12) / u32(dest.width());
	u32 const dy = (u32(source.height()) << 12) / u32(dest.height());
	resample_factors const f{
			u32(color.a * 256.0f),
			u32(color.r * color.a * 256.0f),
			u32(color.g * color.a * 256.0f),
			u32(color.b * color.a * 256.0f) };

	// Shrinking in either direction averages, so that source pixels are not passed over; otherwise
	// the picture is interpolated. At equal size the step is 4096, the first position 0 and the
	// fractions 0, so the bilinear path reads single source pixels. force chooses averaging even
	// then.
	if ((dx > 0x1000) || (dy > 0x1000) || force)
	{
		if (!resample_blocks(dest, source, f, dx, dy))
			resample_average(dest, source, f, dx, dy);
	}
	else
		resample_bilinear(dest, source, f, dx, dy);
}


//**************************************************************************
//  CLIPPING
//**************************************************************************

bool render_clip_line(render_bounds *bounds, const render_bounds *clip)
{
	// One bit for each side passed; 0 is inside, edges included. Two ends that share a bit lie
	// beyond the same side, and the line is rejected with true. False means that bounds now holds
	// the visible part.
	auto const outcode = [clip] (float x, float y)
	{
		u32 code = 0;
		if (y > clip->y1)
			code |= 1;
		else if (y < clip->y0)
			code |= 2;
		if (x > clip->x1)
			code |= 4;
		else if (x < clip->x0)
			code |= 8;
		return code;
	};

	for (;;)
	{
		u32 const code0 = outcode(bounds->x0, bounds->y0);
		u32 const code1 = outcode(bounds->x1, bounds->y1);
		if (!(code0 | code1))
			return false;
		if (code0 & code1)
			return true;

		// Each round cuts one end at one side, y before x. From (0, 0) to (10, 10) with a clip of
		// 0 to 5, the second end has code 5; the cut at y 5 gives x 5, and the next round accepts.
		// The divisor is not 0, because the other end does not lie beyond that side.
		u32 const code = code0 ? code0 : code1;
		float const dx = bounds->x1 - bounds->x0;
		float const dy = bounds->y1 - bounds->y0;
		float x, y;
		if (code & 1)
		{
			y = clip->y1;
			x = bounds->x0 + (clip->y1 - bounds->y0) * dx / dy;
		}
		else if (code & 2)
		{
			y = clip->y0;
			x = bounds->x0 + (clip->y0 - bounds->y0) * dx / dy;
		}
		else if (code & 4)
		{
			x = clip->x1;
			y = bounds->y0 + (clip->x1 - bounds->x0) * dy / dx;
		}
		else
		{
			x = clip->x0;
			y = bounds->y0 + (clip->x0 - bounds->x0) * dy / dx;
		}

		// True just when the first end was outside: with code0 at 0, code is code1, which cannot
		// be 0 here.
		if (code == code0)
		{
			bounds->x0 = x;
			bounds->y0 = y;
		}
		else
		{
			bounds->x1 = x;
			bounds->y1 = y;
		}
	}
}

// True, with bounds untouched, means that nothing overlaps; touching edges count as overlap.
// bounds and clip must have x0 <= x1 and y0 <= y1. Each cut starts from the quad left by the one
// before: y 0 to 10 clipped to 2 to 8 uses 2 / 10 = 0.2 and then 2 / 8 = 0.25, which takes a v of
// 0 to 1 to 0.2 and 0.8.
bool render_clip_quad(render_bounds *bounds, const render_bounds *clip, render_quad_texuv *texcoords)
{
	if ((clip->y0 > bounds->y1) || (bounds->y0 > clip->y1) || (clip->x0 > bounds->x1) || (bounds->x0 > clip->x1))
		return true;

	auto const towards = [] (render_texuv &from, const render_texuv &to, float f)
	{
		from.u += f * (to.u - from.u);
		from.v += f * (to.v - from.v);
	};
	if (clip->y0 > bounds->y0)
	{
		float const f = (clip->y0 - bounds->y0) / (bounds->y1 - bounds->y0);
		bounds->y0 = clip->y0;
		if (texcoords)
		{
			towards(texcoords->tl, texcoords->bl, f);
			towards(texcoords->tr, texcoords->br, f);
		}
	}
	if (bounds->y1 > clip->y1)
	{
		float const f = (bounds->y1 - clip->y1) / (bounds->y1 - bounds->y0);
		bounds->y1 = clip->y1;
		if (texcoords)
		{
			towards(texcoords->bl, texcoords->tl, f);
			towards(texcoords->br, texcoords->tr, f);
		}
	}
	if (clip->x0 > bounds->x0)
	{
		float const f = (clip->x0 - bounds->x0) / (bounds->x1 - bounds->x0);
		bounds->x0 = clip->x0;
		if (texcoords)
		{
			towards(texcoords->tl, texcoords->tr, f);
			towards(texcoords->bl, texcoords->br, f);
		}
	}
	if (bounds->x1 > clip->x1)
	{
		float const f = (bounds->x1 - clip->x1) / (bounds->x1 - bounds->x0);
		bounds->x1 = clip->x1;
		if (texcoords)
		{
			towards(texcoords->tr, texcoords->tl, f);
			towards(texcoords->br, texcoords->bl, f);
		}
	}
	return false;
}

// Each output holds the two corners at one end of the line, not an ordered rectangle. From (0, 0)
// to (10, 0) with width 2, unitx is 1 and unity 0, so bounds0 is (0, 1, 0, -1) and bounds1 is (10,
// 1, 10, -1).
void render_line_to_quad(const render_bounds *bounds, float width, float length_extension, render_bounds *bounds0, render_bounds *bounds1)
{
	render_bounds modbounds = *bounds;
	float const halfwidth = width * 0.5f;
	float const dx = bounds->x1 - bounds->x0;
	float const dy = bounds->y1 - bounds->y0;
	float unitx, unity;
	if ((dx != 0.0f) || (dy != 0.0f))
	{
		float const len = std::sqrt(dx * dx + dy * dy);
		if (length_extension > 0.0f)
		{
			float const half = length_extension * 0.5f;
			modbounds.x0 -= dx / len * half;
			modbounds.y0 -= dy / len * half;
			modbounds.x1 += dx / len * half;
			modbounds.y1 += dy / len * half;
		}
		unitx = dx * halfwidth / len;
		unity = dy * halfwidth / len;
	}
	else
	{
		// a point: a diagonal as long as the line is wide
		float const d = halfwidth * 0.70710677f;
		modbounds.x0 -= d;
		modbounds.y0 -= d;
		modbounds.x1 += d;
		modbounds.y1 += d;
		unitx = unity = d;
	}

	*bounds0 = { modbounds.x0 - unity, modbounds.y0 + unitx, modbounds.x0 + unity, modbounds.y0 - unitx };
	*bounds1 = { modbounds.x1 - unity, modbounds.y1 + unitx, modbounds.x1 + unity, modbounds.y1 - unitx };
}


//**************************************************************************
//  PICTURES
//**************************************************************************

bool render_picture_size_allowed(const char *filename, u64 width, u64 height)
{
	// The sides are tested first, so huge values are refused before they can overflow the product.
	if ((width <= RENDER_PICTURE_MAX_SIDE) && (height <= RENDER_PICTURE_MAX_SIDE) && (width * height <= RENDER_PICTURE_MAX_PIXELS))
		return true;
	osd_printf_error("%s: picture of %ux%u pixels refused: artwork pictures are at most %u pixels a side and %u pixels in all\n",
			filename, width, height, RENDER_PICTURE_MAX_SIDE, RENDER_PICTURE_MAX_PIXELS);
	return false;
}

// True tells that the result has transparency, not that loading worked: an opaque picture and a
// failure both give false. A failed plain load leaves the bitmap empty, while a failed alpha load
// leaves the existing picture in place.
bool render_load_png(bitmap_argb32 &bitmap, emu_file &file, const char *dirname, const char *filename, bool load_as_alpha_to_existing)
{
	if (!load_as_alpha_to_existing)
		bitmap.reset();

	std::string const name = picture_name(dirname, filename);
	if (!open_picture(file, name))
		return false;

	u32 width = 0, height = 0;
	if (peek_png_size(file, width, height) && !render_picture_size_allowed(filename, width, height))
	{
		file.close();
		return false;
	}

	png_info png;
	png_error const result = png.read_file(file);
	file.close();
	if (result != png_error::NONE)
	{
		osd_printf_error("%s: Error reading PNG file\n", filename);
		return false;
	}
	if (png.expand_buffer_8bit() != png_error::NONE)
	{
		osd_printf_error("%s: Error upsampling PNG bitmap\n", filename);
		return false;
	}

	if (load_as_alpha_to_existing)
		return copy_png_alpha_to_bitmap(bitmap, png, filename);

	bool hasalpha = false;
	if (png.copy_to_bitmap(bitmap, hasalpha) != png_error::NONE)
	{
		osd_printf_error("%s: Error copying PNG bitmap to VEXO bitmap\n", filename);
		bitmap.reset();
		return false;
	}
	return hasalpha;
}

void render_load_jpeg(bitmap_argb32 &bitmap, emu_file &file, const char *dirname, const char *filename)
{
	bitmap.reset();

	std::string const name = picture_name(dirname, filename);
	if (!open_picture(file, name))
		return;

	// The limit of 64 MiB is applied before the allocation, and it also makes the cast of size to
	// u32 below exact.
	u64 const size = file.size();
	if (!size || (size > JPEG_MAX_FILE_BYTES))
	{
		file.close();
		osd_printf_error("%s: JPEG file empty or too large\n", name);
		return;
	}
	std::unique_ptr<u8[]> const data(new u8[size]);
	u32 const got = file.read(data.get(), u32(size));
	file.close();
	if (got != size)
	{
		osd_printf_error("%s: Error reading JPEG file\n", name);
		return;
	}

	// Both live here, outside the function that the jump returns to, so the message and the row
	// buffer outlast it and are released normally.
	jpeg_error_return err;
	std::vector<u8> row;
	static_cast<void>(decode_jpeg(bitmap, data.get(), static_cast<unsigned long>(size), name, row, err));
}

// IMAGE_KIND_OTHER means an opened file without a PNG header, not a format that was recognised.
// The file is closed again, so a loader has to open it anew.
image_kind render_detect_image(emu_file &file, const char *dirname, const char *filename)
{
	std::string const name = picture_name(dirname, filename);
	if (!open_picture(file, name))
		return IMAGE_KIND_ERROR;
	png_error const result = png_info::verify_header(file);
	file.close();
	return (result == png_error::NONE) ? IMAGE_KIND_PNG : IMAGE_KIND_OTHER;
}
