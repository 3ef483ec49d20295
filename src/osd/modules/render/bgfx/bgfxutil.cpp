/*
 * Turns render-core pixels into texture memory for bgfx, either copied as they stand or converted
 * row by row on the CPU, and holds the checks that names and JSON text from chain and effect files
 * must pass. The conversion walks the image by its source stride and hands each row to the
 * converter for its pixel format, one source pixel in and one 32-bit texel out. The JSON side
 * refuses a file in stages, from its lines through nesting and syntax to its keys, so each stage
 * can rely on the one before. Nothing is remembered between calls.
 */
#include "bgfxutil.h"

#include "strformat.h"
#include "textline.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t FORMAT_PALETTE16 = 0x10;
constexpr std::uint32_t FORMAT_RGB32 = 0x20;
constexpr std::uint32_t FORMAT_ARGB32 = 0x30;
constexpr std::uint32_t FORMAT_YUY16 = 0x40;

// Exchanges bits 16 to 23 with bits 0 to 7 and leaves alpha and green in place: 0xff112233 becomes
// 0xff332211. In little-endian memory the result reads red, green, blue, alpha.
inline std::uint32_t swap_red_blue(std::uint32_t pixel)
{
	return (pixel & 0xff00ff00) | ((pixel >> 16) & 0xff) | ((pixel & 0xff) << 16);
}

// Fixed-point conversion scaled by 256, with 128 added to round. Grey shows the range: y 16 gives
// 128 >> 8 = 0 and y 235 gives (298 * 219 + 128) >> 8 = 255. Strong chroma pushes a channel past
// either end, and without the clamp it would spill into its neighbours in the packed word.
inline std::uint32_t yuv_to_rgba(int y, int cb, int cr)
{
	const int c = y - 16, d = cb - 128, e = cr - 128;
	const int r = std::clamp((298 * c + 409 * e + 128) >> 8, 0, 255);
	const int g = std::clamp((298 * c - 100 * d - 208 * e + 128) >> 8, 0, 255);
	const int b = std::clamp((298 * c + 516 * d + 128) >> 8, 0, 255);
	return 0xff000000 | std::uint32_t(b) << 16 | std::uint32_t(g) << 8 | std::uint32_t(r);
}

// the rows never overlap the source or the palette: restrict lets the loops run unhindered
void convert_palette16(std::uint32_t *__restrict dst, const std::uint16_t *__restrict src, int width, const rgb_t *__restrict palette)
{
	// The palette is read as raw 32-bit words and indexed with the pixel as it stands, so it must
	// not be null and must reach the highest index in the row.
	const std::uint32_t *__restrict const colours = reinterpret_cast<const std::uint32_t *>(palette);
	for (int x = 0; x < width; ++x)
		dst[x] = 0xff000000 | swap_red_blue(colours[src[x]]);
}

// The plain 32-bit rows are a byte swap per texel, bound by how many texels a
// vector holds: built twice, for hosts with and without 256-bit vectors.
[[gnu::target_clones("avx2", "default")]]
void swap_rgb32(std::uint32_t *__restrict dst, const std::uint32_t *__restrict src, int width)
{
	for (int x = 0; x < width; ++x)
		dst[x] = 0xff000000 | swap_red_blue(src[x]);
}

// The alpha of each pixel passes through here, where swap_rgb32() forces it opaque.
[[gnu::target_clones("avx2", "default")]]
void swap_argb32(std::uint32_t *__restrict dst, const std::uint32_t *__restrict src, int width)
{
	for (int x = 0; x < width; ++x)
		dst[x] = swap_red_blue(src[x]);
}

void convert_rgb32(std::uint32_t *__restrict dst, const std::uint32_t *__restrict src, int width, const rgb_t *__restrict table)
{
	if (!table)
		return swap_rgb32(dst, src, width);
	for (int x = 0; x < width; ++x)
	{
		const std::uint32_t pixel = src[x];
		// The table is three runs of 256 entries, for red, green and blue. Pixel 0x00102030 reads
		// entries 16, 256 + 32 = 288 and 512 + 48 = 560.
		dst[x] = std::uint32_t(table[(pixel >> 16) & 0xff]) | std::uint32_t(table[256 + ((pixel >> 8) & 0xff)]) | std::uint32_t(table[512 + (pixel & 0xff)]) | 0xff000000;
	}
}

void convert_argb32(std::uint32_t *__restrict dst, const std::uint32_t *__restrict src, int width, const rgb_t *__restrict table)
{
	if (!table)
		return swap_argb32(dst, src, width);
	for (int x = 0; x < width; ++x)
	{
		const std::uint32_t pixel = src[x];
		// Alpha is ORed in with the lookups, so the pixel's own alpha comes through unchanged as
		// long as the table entries have a clear top byte.
		dst[x] = (pixel & 0xff000000) | std::uint32_t(table[(pixel >> 16) & 0xff]) | std::uint32_t(table[512 + (pixel & 0xff)]) | std::uint32_t(table[256 + ((pixel >> 8) & 0xff)]);
	}
}

void convert_yuy16(std::uint32_t *dst, const std::uint16_t *src, int width, const rgb_t *table)
{
	// Luma is the high byte of a pixel. A table replaces it with the lowest byte of the entry it
	// selects, so the first 256 entries suffice here.
	const auto luma = [table] (std::uint16_t pixel) { const int y = pixel >> 8; return table ? int(std::uint32_t(table[y]) & 0xff) : y; };
	int x = 0;
	// Two neighbours share one chroma pair: the first carries cb in its low byte, the second cr.
	// At width 5 the loop covers pixels 0 to 3 and leaves pixel 4 to the code after it.
	for ( ; x + 1 < width; x += 2)
	{
		const int cb = src[x] & 0xff, cr = src[x + 1] & 0xff;
		dst[x] = yuv_to_rgba(luma(src[x]), cb, cr);
		dst[x + 1] = yuv_to_rgba(luma(src[x + 1]), cb, cr);
	}
	// an odd last pixel has no partner in the row: neutral chroma
	if (x < width)
		dst[x] = yuv_to_rgba(luma(src[x]), src[x] & 0xff, 128);
}

} // anonymous namespace

// Copies the image without converting it, so the texture is as wide as a whole source row, padding
// included. For 320 visible pixels in rows of 336, a 32-bit format gives a texture 336 wide and a
// pitch of 1344 bytes. bgfx::copy() takes its own copy, so the caller may reuse base at once.
const bgfx::Memory *bgfx_util::vexo_texture_data_to_bgfx_texture_data(bgfx::TextureFormat::Enum &dst_format, std::uint32_t src_format,
		int width, int height, int rowpixels, const rgb_t *palette, void *base, std::uint16_t *out_pitch)
{
	(void)width;
	(void)palette;
	switch (src_format)
	{
	case FORMAT_PALETTE16:
	case FORMAT_YUY16:
		dst_format = bgfx::TextureFormat::RG8;
		if (out_pitch)
			*out_pitch = std::uint16_t(rowpixels * 2);
		break;
	case FORMAT_RGB32:
	case FORMAT_ARGB32:
		dst_format = bgfx::TextureFormat::BGRA8;
		if (out_pitch)
			*out_pitch = std::uint16_t(rowpixels * 4);
		break;
	// Any other code keeps the format the caller passed in dst_format, and out_pitch is not
	// written.
	default:
		break;
	}
	bgfx::TextureInfo info;
	bgfx::calcTextureSize(info, std::uint16_t(rowpixels), std::uint16_t(height), 1, false, false, 1, dst_format);
	return bgfx::copy(base, info.storageSize);
}

const bgfx::Memory *bgfx_util::vexo_texture_data_to_argb32(std::uint32_t src_format, int width, int height, int rowpixels, const rgb_t *palette, void *base)
{
	// The result is packed, width texels to a row, whatever the source stride. A negative side
	// counts as zero, since cast to unsigned it would ask for a huge block.
	const bgfx::Memory *const mem = bgfx::alloc(std::uint32_t(std::max(width, 0)) * std::uint32_t(std::max(height, 0)) * 4);
	std::uint32_t *dst = reinterpret_cast<std::uint32_t *>(mem->data);
	for (int y = 0; y < height; ++y, dst += width)
	{
		switch (src_format)
		{
		// Widening y first keeps the row offset from overflowing int on large images. The stride
		// counts pixels, so the same product serves 16-bit and 32-bit sources.
		case FORMAT_PALETTE16: convert_palette16(dst, static_cast<const std::uint16_t *>(base) + std::size_t(y) * rowpixels, width, palette); break;
		case FORMAT_RGB32: convert_rgb32(dst, static_cast<const std::uint32_t *>(base) + std::size_t(y) * rowpixels, width, palette); break;
		case FORMAT_ARGB32: convert_argb32(dst, static_cast<const std::uint32_t *>(base) + std::size_t(y) * rowpixels, width, palette); break;
		case FORMAT_YUY16: convert_yuy16(dst, static_cast<const std::uint16_t *>(base) + std::size_t(y) * rowpixels, width, palette); break;
		default: break;
		}
	}
	return mem;
}

std::uint64_t bgfx_util::get_blend_state(std::uint32_t blend)
{
	switch (blend)
	{
	case 1: return BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_SRC_ALPHA, BGFX_STATE_BLEND_INV_SRC_ALPHA);
	// Multiplies: the source is scaled by the colour already there and the old colour drops out,
	// with alpha treated alike.
	case 2: return BGFX_STATE_BLEND_FUNC_SEPARATE(BGFX_STATE_BLEND_DST_COLOR, BGFX_STATE_BLEND_ZERO, BGFX_STATE_BLEND_DST_ALPHA, BGFX_STATE_BLEND_ZERO);
	case 3: return BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_SRC_ALPHA, BGFX_STATE_BLEND_ONE);
	default: return 0;
	}
}

std::uint32_t bgfx_util::largest_texture_side()
{
	const bgfx::Caps *const caps = bgfx::getCaps();
	return (caps && caps->maxTextureSize) ? std::min<std::uint32_t>(caps->maxTextureSize, 0xffff) : 0xffff;
}

bool bgfx_util::name_stays_inside(const std::string &name)
{
	if (!name.empty() && name[0] == '/')
		return false;
	std::size_t start = 0;
	// Tests one component at a time, so "a..b/c" passes while "a/../b" is refused, even though it
	// would end up below the folder. An empty name passes.
	while (start <= name.size())
	{
		std::size_t end = name.find('/', start);
		if (end == std::string::npos)
			end = name.size();
		if (name.compare(start, end - start, "..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

namespace {

// the deepest nesting of arrays and objects, strings and comments skipped;
// stops counting once past the limit
std::size_t json_depth(const char *text, std::size_t size, std::size_t limit)
{
	std::size_t depth = 0, deepest = 0;
	for (std::size_t at = 0; (at < size) && (deepest <= limit); ++at)
	{
		const char c = text[at];
		if (c == '"')
		{
			// A backslash also skips the character after it, so an escaped quote does not end the
			// string and expose its brackets to the count.
			for (++at; (at < size) && (text[at] != '"'); ++at)
				if (text[at] == '\\')
					++at;
		}
		else if ((c == '/') && (at + 1 < size) && (text[at + 1] == '/'))
		{
			while ((at < size) && (text[at] != '\n'))
				++at;
		}
		else if ((c == '/') && (at + 1 < size) && (text[at + 1] == '*'))
		{
			for (at += 2; (at + 1 < size) && !((text[at] == '*') && (text[at + 1] == '/')); ++at) { }
			++at;
		}
		else if ((c == '[') || (c == '{'))
		{
			deepest = std::max(deepest, ++depth);
		}
		else if (((c == ']') || (c == '}')) && depth)
		{
			--depth;
		}
	}
	return deepest;
}

// the first key that some object of the document holds twice, or null
const char *repeated_key(const rapidjson::Value &root)
{
	// An explicit stack instead of recursion. The last value pushed is taken first, so with
	// repeats in several objects the one reported need not come first in the text.
	std::vector<const rapidjson::Value *> pending{ &root };
	std::vector<std::string_view> keys;
	while (!pending.empty())
	{
		const rapidjson::Value &value = *pending.back();
		pending.pop_back();
		if (value.IsArray())
		{
			for (const rapidjson::Value &element : value.GetArray())
				pending.push_back(&element);
		}
		else if (value.IsObject())
		{
			keys.clear();
			for (const auto &entry : value.GetObject())
			{
				keys.emplace_back(entry.name.GetString(), entry.name.GetStringLength());
				pending.push_back(&entry.value);
			}
			// Sorting brings equal keys together for adjacent_find(). The views point into the
			// document, as does the returned pointer, which is valid no longer than the document's
			// values.
			std::sort(keys.begin(), keys.end());
			auto const twice = std::adjacent_find(keys.begin(), keys.end());
			if (twice != keys.end())
				return twice->data();
		}
	}
	return nullptr;
}

} // anonymous namespace

std::string bgfx_util::parse_json(rapidjson::Document &document, const char *bytes, std::size_t size)
{
	// the shapes of text every reader takes; a comment ends at any line end
	std::string text;
	std::string refused;
	// such a line refuses the file, where the reader would pass over it alone
	const auto said = [&refused] (unsigned line, std::string what)
	{
		if (what.ends_with(" and is ignored"))
			what.resize(what.size() - std::strlen(" and is ignored"));
		if (refused.empty())
			refused = util::string_format("line %u %s", line, what);
	};
	if (!util::text_as_lf_lines(std::string_view(bytes, size), said, JSON_BYTES_MAX, text) || !refused.empty())
		return refused.empty() ? std::string("the text cannot be read") : refused;
	// Runs before the parser, so a file nested too deep never becomes a tree.
	if (json_depth(text.c_str(), text.size(), JSON_MAX_DEPTH) > JSON_MAX_DEPTH)
		return util::string_format("arrays and objects nested more than %u deep", unsigned(JSON_MAX_DEPTH));
	document.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
	if (document.HasParseError())
	{
		// The offset counts in the converted text, so the place must be looked up there and not in
		// the caller's bytes.
		const util::text_place place = util::place_in_text(text, document.GetErrorOffset());
		return util::string_format("line %u, column %u: %s", place.line, place.column, rapidjson::GetParseError_En(document.GetParseError()));
	}
	// RapidJSON keeps both members of a repeated key and a lookup finds the first, so the second
	// would be dropped without a word.
	if (const char *const key = repeated_key(document))
		return util::string_format("key '%s' given twice in one object", key);
	return std::string();
}
