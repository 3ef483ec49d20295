// The UI font: glyph look-up and expansion, the BDF parser, the BDC cache and
// the built-in fonts, and the command-glyph escapes of UI text.
#include "rendfont.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "uifontdata.h"

#include "osdcore.h"
#include "osdepend.h"
#include "osdexit.h"

#include "corestr.h"
#include "invariant.h"
#include "textline.h"
#include "unicode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

namespace {

// Command glyphs sit in the Unicode private-use area. An escape table's code is added to
// COMMAND_FIRST, so the highest one there, 149 for "_>", gives U+E095, which is COMMAND_LAST; a
// row with a greater code needs this bound raised too, or is_command() would not know its glyph.
constexpr char32_t COMMAND_FIRST = 0xe000;
constexpr char32_t COMMAND_LAST = 0xe095;
// ARGB pixels. Both are white and differ in alpha alone, which is what save_cached tests with a
// shift by 24 to turn an expanded bitmap back into bits.
constexpr u32 INK = 0xffffffff;
constexpr u32 PAPER = 0x00ffffff;
// File reads and writes are counted in 32 bits here, while lengths are 64-bit, so read_all and
// write_all split longer transfers into pieces of this size.
constexpr u32 MAX_CHUNK = 0xffffffff;
// No UI font needs glyphs larger than this, and scaling the command glyphs to
// a taller line costs time and memory in the square of its height.
constexpr s64 MAX_GLYPH_SIZE = 256;
// The largest fonts of every script come to a few tens of MiB; the text is
// held whole, so a file past this is refused before it is read.
constexpr u64 BDF_BYTES_MAX = u64(128) << 20;
// a bitmap line of the widest glyph is 64 digits; longer lines are comments
constexpr std::size_t BDF_LINE_MAX = 64 << 10;
constexpr const char *USING_BUILT_IN = "using the built-in font";
constexpr const char *IGNORING_CACHE = "ignoring the cache";

constexpr bool is_command(char32_t chnum) { return chnum >= COMMAND_FIRST && chnum <= COMMAND_LAST; }

// the pixels a box spans together with the origin its offset places it from
s64 reach(s64 offset, s64 size) { return std::max<s64>(offset + size, 0) - std::min<s64>(offset, 0); }

// false, with a warning naming the file, for glyphs no UI font needs
bool glyphs_fit(const std::string &path, s64 width, s64 height, const char *instead)
{
	// Callers pass spans computed by reach(), not plain box sizes. A box 8 pixels wide at offset
	// -20 has a reach of 20, and one at offset 2 has a reach of 10, so a small box placed far from
	// its origin can be refused as well.
	if ((width <= MAX_GLYPH_SIZE) && (height <= MAX_GLYPH_SIZE))
		return true;
	osd_printf_warning("Font %s: glyphs of %dx%d pixels are larger than %d; %s\n", path, width, height, MAX_GLYPH_SIZE, instead);
	return false;
}

bool line_fits(const std::string &path, s64 height, const char *instead)
{
	if (height <= MAX_GLYPH_SIZE)
		return true;
	osd_printf_warning("Font %s: lines of %d pixels are higher than %d; %s\n", path, height, MAX_GLYPH_SIZE, instead);
	return false;
}

// a scaled size in whole pixels; NaN is none, and the range leaves room for sums of two
s32 whole_pixels(float value)
{
	if (std::isnan(value))
		return 0;
	// Clamping has to come before the cast, since converting a float outside the integer's range
	// is undefined. With 2^28 as the limit, a sum of two results stays within 2^29, as in min_x +
	// width in get_scaled_bitmap_and_bounds.
	return s32(std::clamp(value, -float(1 << 28), float(1 << 28)));
}

//**************************************************************************
//  BDC LAYOUT
//**************************************************************************

constexpr u8 BDC_MAGIC[6] = { 'b', 'd', 'c', 'f', 'n', 't' };
constexpr u32 BDC_HEADER_SIZE = 32;
constexpr u32 BDC_ENTRY_SIZE = 16;

// Big-endian, so the bytes 0x12 0x34 give 0x1234. The result has 32 bits: ask for at most 4 bytes,
// and join two calls for a 64-bit field as bdc_header::read does.
u32 get_be(const u8 *p, int bytes)
{
	u32 value = 0;
	for (int i = 0; i < bytes; ++i)
		value = (value << 8) | p[i];
	return value;
}

// Fills from the last byte back, taking the lowest 8 bits each time. Bits of the value above the
// given number of bytes are dropped, so callers narrow signed values to the field's own width
// first.
void put_be(u8 *p, u64 value, int bytes)
{
	for (int i = bytes - 1; i >= 0; --i, value >>= 8)
		p[i] = u8(value);
}

// The 32 bytes at the start of a BDC file: magic at 0, version at 6, BDF length at 8, CRC at 16,
// glyph count at 20, height at 24, vertical offset at 26 and default character at 28. read() and
// write() must agree on these positions, and a changed layout needs another version so that
// existing caches are rejected and rebuilt.
struct bdc_header
{
	u64 bdf_length = 0;
	u32 bdf_hash = 0;
	u32 glyph_count = 0;
	u16 height = 0;
	s16 y_offset = 0;
	s32 default_char = -1;

	// false for another magic or version
	bool read(const u8 *p)
	{
		if (std::memcmp(p, BDC_MAGIC, sizeof(BDC_MAGIC)) || (p[6] != 1) || (p[7] != 0))
			return false;
		bdf_length = (u64(get_be(p + 8, 4)) << 32) | get_be(p + 12, 4);
		bdf_hash = get_be(p + 16, 4);
		glyph_count = get_be(p + 20, 4);
		height = u16(get_be(p + 24, 2));
		// The step through u16 and s16 restores the sign: the stored 0xfffd is -3, not 65533.
		y_offset = s16(u16(get_be(p + 26, 2)));
		default_char = s32(get_be(p + 28, 4));
		return true;
	}

	void write(u8 *p) const
	{
		std::memcpy(p, BDC_MAGIC, sizeof(BDC_MAGIC));
		p[6] = 1;
		p[7] = 0;
		put_be(p + 8, bdf_length, 8);
		put_be(p + 16, bdf_hash, 4);
		put_be(p + 20, glyph_count, 4);
		put_be(p + 24, u16(height), 2);
		put_be(p + 26, u16(y_offset), 2);
		put_be(p + 28, u32(default_char), 4);
	}
};

// Rows are not padded to bytes, only the glyph as a whole is. A 5x3 glyph has 15 bits and takes
// (15 + 7) >> 3 = 2 bytes; its second row starts at bit 5 of the first byte.
u64 packed_size(u64 width, u64 height) { return (width * height + 7) >> 3; }

// A short read counts as failure, and dest may then be partly filled. A length of zero succeeds
// without touching the file.
bool read_all(emu_file &file, char *dest, u64 length)
{
	while (length)
	{
		const u32 chunk = u32(std::min<u64>(length, MAX_CHUNK));
		if (file.read(dest, chunk) != chunk)
			return false;
		dest += chunk;
		length -= chunk;
	}
	return true;
}

// As with read_all, a short write is a failure. An empty source is fine whatever its pointer,
// because the loop does not run; glyphs without pixels rely on that in save_cached.
bool write_all(emu_file &file, const void *source, u64 length)
{
	const u8 *bytes = static_cast<const u8 *>(source);
	while (length)
	{
		const u32 chunk = u32(std::min<u64>(length, MAX_CHUNK));
		if (file.write(bytes, chunk) != chunk)
			return false;
		bytes += chunk;
		length -= chunk;
	}
	return true;
}

// The cache is left out; why its file could not be written is reported.
bool abandon(replacing_file &output)
{
	output.discard();
	if (!output.error().empty())
		osd_printf_error("%s\n", output.error());
	return false;
}

// unpacks most significant bit first, running on across rows; rows outside
// 0..lines-1 of the destination are consumed but not drawn
void unpack_rows(bitmap_argb32 &dest, const u8 *bits, s32 width, s32 height, int first_row)
{
	u64 bit = 0;
	for (s32 y = 0; y < height; ++y)
	{
		// Computed in 64 bits because first_row comes from font metrics and may be negative or
		// beyond the bitmap.
		const s64 d = s64(first_row) + y;
		if ((d < 0) || (d >= dest.height()))
		{
			// A row that is not drawn still occupies its bits, so the position moves on by a full
			// width to keep the following rows aligned.
			bit += u64(width);
			continue;
		}
		u32 *const row = &dest.pix(s32(d));
		for (s32 x = 0; x < width; ++x, ++bit)
			row[x] = (bits[bit >> 3] & (0x80 >> (bit & 7))) ? INK : PAPER;
	}
}

// "ui.bdf" becomes "ui.bdc", and the extension matches in either case. Any other name keeps its
// ending: "font.txt" becomes "font.txt.bdc", and a bare ".bdf" is too short to be cut.
std::string cache_name(const char *filename)
{
	std::string name(filename);
	if ((name.size() > 4) && !core_stricmp(name.c_str() + name.size() - 4, ".bdf"))
		name.resize(name.size() - 4);
	return name + ".bdc";
}

//**************************************************************************
//  BDF LINES
//**************************************************************************

struct bdf_line
{
	// The keyword and value point into the parsed text and are not copies, so they hold just as
	// long as that buffer is neither changed nor reallocated. Bitmap rows have no keyword of their
	// own and arrive in this field too.
	std::string_view keyword;
	const char *value = nullptr;
	int value_length = 0;
	unsigned number = 0; // the line of the file, counted from 1
};

// The text is the file's lines, each ended by one LF, a line the reader
// passed over kept as an empty one: the LFs before a line count its number.
struct bdf_text
{
	const char *p;
	const char *end;
	unsigned lines = 0; // the LFs passed
};

// Blank lines never count. The keyword runs to the first blank or line
// break; the value loses its trailing blanks.
bool next_line(bdf_text &text, bdf_line &line)
{
	// A reference, so that moving p also moves the caller's position in the text.
	const char *&p = text.p;
	const char *const end = text.end;
	while ((p < end) && ((*p == '\r') || (*p == '\n')))
		text.lines += (*p++ == '\n') ? 1 : 0;
	if (p >= end)
		return false;
	line.number = text.lines + 1;
	const char *const keyword = p;
	while ((p < end) && (*p != ' ') && (*p != '\t') && (*p != '\r') && (*p != '\n'))
		++p;
	// For "DWIDTH 8 0  " the keyword is "DWIDTH" and the value "8 0". A line starting with a blank
	// yields an empty keyword.
	line.keyword = std::string_view(keyword, p - keyword);
	while ((p < end) && ((*p == ' ') || (*p == '\t')))
		++p;
	const char *const value = p;
	while ((p < end) && (*p != '\r') && (*p != '\n'))
		++p;
	const char *value_end = p;
	while ((value_end > value) && ((value_end[-1] == ' ') || (value_end[-1] == '\t')))
		--value_end;
	line.value = value;
	line.value_length = int(std::min<std::ptrdiff_t>(value_end - value, 0x7fffffff));
	return true;
}

bool is_space(char c) { return (c == ' ') || ((c >= '\t') && (c <= '\r')); }
bool is_digit(char c) { return (c >= '0') && (c <= '9'); }

// Reads up to count decimal integers as scanf's "%d %d ..." does, crossing
// line breaks; end bounds the text. Gives the number converted.
int scan_ints(const char *p, const char *end, int *values, int count)
{
	int converted = 0;
	while (converted < count)
	{
		while ((p < end) && is_space(*p))
			++p;
		bool negative = false;
		if ((p < end) && ((*p == '-') || (*p == '+')))
			negative = (*p++ == '-');
		// A sign without a digit behind it, other text or the end of the buffer stops the scan,
		// and the count tells the caller how far it got: "12px" gives 1.
		if ((p >= end) || !is_digit(*p))
			break;
		s64 value = 0;
		// Capping at 2^32 on every digit keeps the s64 from overflowing on long digit strings
		// while staying above the int range, so the clamp below still saturates: "99999999999"
		// gives 2147483647.
		for ( ; (p < end) && is_digit(*p); ++p)
			value = std::min<s64>(value * 10 + (*p - '0'), s64(1) << 32);
		value = negative ? -value : value;
		values[converted++] = int(std::clamp<s64>(value, INT32_MIN, INT32_MAX));
	}
	return converted;
}

bool is_alnum(char c) { return is_digit(c) || (((c & 0x5f) >= 'A') && ((c & 0x5f) <= 'Z')); }

// steps past the end of the line; false at the end of the text
bool skip_line(const char *&p)
{
	// Works without an end pointer, so the text must end in a NUL; read_bdf_text appends one for
	// this.
	while (*p && (*p != '\r') && (*p != '\n'))
		++p;
	if (!*p)
		return false;
	if (*++p == '\n')
		++p;
	return true;
}

} // anonymous namespace


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

render_font::render_font(render_manager &manager, const char *filename)
	: m_manager(manager)
{
	// The sources are tried in order: a host font of that name, a BDF file by way of its cache,
	// then the built-in font. Without a name the built-in font is taken at once. Whichever
	// succeeds, the command glyphs are loaded last, into tables of their own.
	if (filename)
	{
		running_machine &machine = manager.machine();
		const char *const fontpath = machine.options().value(OPTION_FONTPATH);
		m_host_font = machine.osd().font_alloc();
		if (m_host_font)
		{
			int height = 0;
			if (m_host_font->open(fontpath ? fontpath : "", filename, height))
			{
				// The height must be positive before it is used as a divisor for m_scale. A host
				// font refused here is closed and released, and the same name is then tried as a
				// BDF file.
				if ((height > 0) && line_fits(filename, height, "looking for a BDF font of that name"))
				{
					m_source = glyph_source::host;
					m_height = height;
					m_scale = 1.0f / float(height);
					render_font_command_glyph();
					return;
				}
				m_host_font->close();
			}
			m_host_font.reset();
		}
		// The name "default", in any case, stands for the file "ui.bdf".
		if (load_cached_bdf(core_stricmp(filename, "default") ? filename : "ui.bdf"))
		{
			render_font_command_glyph();
			return;
		}
	}

	emu_file ramfile(OPEN_FLAG_READ);
	// The zero length switches off the comparison with a BDF file, as the built-in font has none.
	// Should this load fail as well, the font has no source of glyphs and look-ups fall back to
	// the dummy glyph.
	if (ramfile.open_ram(font_uismall, font_uismall_size) == osd_file::error::NONE)
		static_cast<void>(load_cached(ramfile, 0, 0));
	render_font_command_glyph();
}

render_font::~render_font()
{
	free_pages(m_pages);
	free_pages(m_pages_cmd);
	m_raw_data_cmd.clear();
	if (m_host_font)
		m_host_font->close();
	m_host_font.reset();
	m_raw_data.clear();
}

// Textures belong to the render manager, so each one has to be handed back before its page is
// dropped; destroying the glyph array alone would not do that.
void render_font::free_pages(page_table &pages)
{
	for (std::unique_ptr<glyph []> &page : pages)
	{
		if (!page)
			continue;
		for (int i = 0; i < 256; ++i)
			m_manager.texture_free(page[i].texture);
		page.reset();
	}
}

// a failed load leaves nothing that points into the raw data it cleared
void render_font::clear_source()
{
	// The pages go first, since their glyphs hold raw_bits pointers into m_raw_data. The metrics
	// are reset as well, so that a later source starts without leftovers from the failed one.
	free_pages(m_pages);
	m_raw_data.clear();
	m_raw_data.shrink_to_fit();
	m_source = glyph_source::none;
	m_height = 0;
	m_yoffs = 0;
	m_defchar = -1;
	m_scale = 1.0f;
}

// The upper bits of the code choose the page and the low 8 the slot in it: U+3042 is slot 0x42 of
// page 0x30. The caller keeps the code within the table; a failed allocation throws
// std::bad_alloc, which the loaders catch.
render_font::glyph *render_font::page_for(page_table &pages, u32 code)
{
	std::unique_ptr<glyph []> &page = pages[code >> 8];
	if (!page)
		page = std::make_unique<glyph []>(256);
	return page.get();
}

render_font::glyph &render_font::dummy_glyph()
{
	// One object shared by every font, returned when there is neither the wanted glyph nor a
	// default. Callers get it by reference and must leave it unchanged.
	static glyph s_dummy;
	return s_dummy;
}


//**************************************************************************
//  GLYPHS
//**************************************************************************

render_font::glyph &render_font::default_glyph(char32_t chnum)
{
	// The comparison ends the recursion. If the default character has no page either, get_char
	// comes back here with chnum equal to m_defchar and gets the dummy glyph.
	if ((m_defchar >= 0) && (char32_t(m_defchar) != chnum))
		return get_char(char32_t(m_defchar));
	return dummy_glyph();
}

render_font::glyph &render_font::get_char_slow(char32_t chnum)
{
	// Must precede the page look-up, whose index would otherwise run past the table.
	if (chnum >= PAGE_COUNT * 256)
		return default_glyph(chnum);

	glyph *page = m_pages[chnum >> 8].get();
	if (!page)
	{
		// BDF and BDC loading creates pages for the characters they contain, so a missing page
		// means the font lacks the character. A host font can tell only when asked, and command
		// characters need a slot for their scaled copy, so both get a page on demand.
		if ((m_source != glyph_source::host) && !is_command(chnum))
			return default_glyph(chnum);
		page = page_for(m_pages, chnum);
	}
	glyph &gl = page[chnum & 0xff];
	if (gl.bitmap.valid())
		return gl;

	// Ordinary characters are expanded in place. A command character takes the longer way below:
	// its original is expanded once in m_pages_cmd at the command font's own height, then a copy
	// scaled to this font's height is kept in m_pages.
	if (!m_height_cmd || !is_command(chnum))
	{
		char_expand(chnum, gl);
		return gl;
	}

	glyph *const cmdpage = m_pages_cmd[chnum >> 8].get();
	if (!cmdpage)
		return default_glyph(chnum);
	glyph &cmd = cmdpage[chnum & 0xff];
	if (!cmd.bitmap.valid())
		char_expand(chnum, cmd);

	VEXO_ASSERT(m_height <= MAX_GLYPH_SIZE, "every source of glyphs refuses taller lines");
	// Matches the command font's line to this font's. With heights of 28 and 14 the factor is 2,
	// or 1.8 for a host font; an advance of 14 then becomes 25.2, rounded to 25.
	float factor = float(m_height) / float(m_height_cmd);
	if (m_source == glyph_source::host)
		factor *= 0.9f;
	gl.advance = s32(float(cmd.advance) * factor + 0.5f);
	gl.x_offset = s32(float(cmd.x_offset) * factor + 0.5f);
	gl.y_offset = s32(float(cmd.y_offset) * factor + 0.5f);
	gl.bitmap_width = s32(float(cmd.bitmap_width) * factor + 0.5f);
	gl.bitmap_height = s32(float(cmd.bitmap_height) * factor + 0.5f);
	// a command glyph wider than its cell could still outgrow the bound
	if (!cmd.bitmap.valid() || (gl.bitmap_width <= 0) || (gl.bitmap_height <= 0) || (gl.bitmap_width > MAX_GLYPH_SIZE) || (gl.bitmap_height > MAX_GLYPH_SIZE))
		return gl;
	// The metrics above are set even when no bitmap is made, so such a character still takes up
	// its width in a string.
	gl.bitmap.allocate(gl.bitmap_width, gl.bitmap_height);
	render_texture::hq_scale(gl.bitmap, cmd.bitmap, cmd.bitmap.cliprect(), nullptr);
	make_texture(gl);
	return gl;
}

// Any earlier texture is given back first, so expanding a glyph again does not leave one behind.
// The bitmap must already be allocated, and must stay so while the texture refers to it.
void render_font::make_texture(glyph &gl)
{
	m_manager.texture_free(gl.texture);
	gl.texture = m_manager.texture_alloc(render_texture::hq_scale);
	gl.texture->set_bitmap(gl.bitmap, gl.bitmap.cliprect(), TEXFORMAT_ARGB32);
}

void render_font::char_expand(char32_t chnum, glyph &gl)
{
	if (is_command(chnum))
	{
		// Without a command font, or for a slot its table did not fill, the glyph stays without a
		// bitmap and get_char_slow skips the scaling.
		if (!m_height_cmd || (gl.bitmap_width <= 0) || (gl.bitmap_height <= 0) || !gl.raw_bits)
			return;
		VEXO_ASSERT((gl.bitmap_width <= MAX_GLYPH_SIZE) && (m_height_cmd <= MAX_GLYPH_SIZE), "the command font's glyphs fit the bound");
		gl.bitmap.allocate(gl.bitmap_width, m_height_cmd);
		// The same placement as for ordinary glyphs further down, but with the command font's line
		// height and offset.
		const int first = m_height_cmd + m_yoffs_cmd - gl.y_offset - gl.bitmap_height;
		unpack_rows(gl.bitmap, reinterpret_cast<const u8 *>(gl.raw_bits), gl.bitmap_width, gl.bitmap_height, first);
		make_texture(gl);
		return;
	}

	if (m_source == glyph_source::host)
	{
		// A negative width marks a character the host could not deliver. It is set below after a
		// failed or oversized result and spares asking the host again at every look-up.
		if (gl.bitmap_width < 0)
			return;
		if (m_host_font->get_bitmap(chnum, gl.bitmap, gl.advance, gl.x_offset, gl.y_offset) && gl.bitmap.valid()
				&& (gl.bitmap.width() <= MAX_GLYPH_SIZE) && (gl.bitmap.height() <= MAX_GLYPH_SIZE))
		{
			gl.bitmap_width = gl.bitmap.width();
			gl.bitmap_height = gl.bitmap.height();
			make_texture(gl);
		}
		else
		{
			// never asked again
			gl.bitmap.reset();
			gl.bitmap_width = -1;
		}
		return;
	}

	// A glyph without pixels, such as a space, gets no bitmap but keeps its advance. A source
	// without a usable height ends here as well.
	if ((gl.bitmap_width <= 0) || (gl.bitmap_height <= 0) || !gl.raw_bits || (m_height <= 0))
		return;
	VEXO_ASSERT((gl.bitmap_width <= MAX_GLYPH_SIZE) && (m_height <= MAX_GLYPH_SIZE), "the loaders refuse larger glyphs");
	gl.bitmap.allocate(gl.bitmap_width, m_height);
	// Row of the cell where the glyph's top line goes, counted from the top. For a height of 14
	// and m_yoffs of -3 the baseline has 3 rows under it: a 9-row glyph with y_offset 0 starts at
	// 14 - 3 - 0 - 9 = 2 and fills rows 2 to 10, while one with y_offset -3 starts at 5 and
	// reaches row 13.
	const int first = m_height + m_yoffs - gl.y_offset - gl.bitmap_height;
	if (m_source == glyph_source::bdc)
	{
		unpack_rows(gl.bitmap, reinterpret_cast<const u8 *>(gl.raw_bits), gl.bitmap_width, gl.bitmap_height, first);
		make_texture(gl);
		return;
	}

	// For BDF the bits are still hex digits in the text held by m_raw_data, one line for each row,
	// decoded here on first use. load_bdf has checked the line lengths, but not that each
	// character is a hex digit.
	const char *p = gl.raw_bits;
	for (s32 y = 0; y < gl.bitmap_height; ++y)
	{
		const s64 d = s64(first) + y;
		if ((d >= 0) && (d < m_height))
		{
			u32 *const row = &gl.bitmap.pix(s32(d));
			// Each digit covers four pixels, the leftmost in its highest bit: 5 is paper, ink,
			// paper, ink. A width of 10 reads three digits and takes two bits of the third; the
			// padding digit left over is passed by skip_line.
			for (s32 x = 0; x < gl.bitmap_width; x += 4)
			{
				// a line that runs out early is ink to its end
				int bits = 15;
				while (*p && (*p != '\r') && (*p != '\n'))
				{
					// Characters that are no hex digits are stepped over without using up pixels.
					if (util::hex_digit_value(*p) >= 0)
					{
						bits = util::hex_digit_value(*p++);
						break;
					}
					++p;
				}
				for (int b = 0; (b < 4) && (x + b < gl.bitmap_width); ++b)
					row[x + b] = (bits & (8 >> b)) ? INK : PAPER;
			}
		}
		// Runs for rows outside the cell too, so that the text stays in step with y. The end of
		// the text stops the glyph, and rows not reached keep what the bitmap had.
		if (!skip_line(p))
			break;
	}
	make_texture(gl);
}


//**************************************************************************
//  METRICS
//**************************************************************************

render_texture *render_font::get_char_texture_and_bounds(float height, float aspect, char32_t chnum, render_bounds &bounds)
{
	const glyph &gl = get_char(chnum);
	const float scale = height * m_scale;
	// The caller supplies the pen position in x0 and the top of the line in y0. The right edge is
	// taken from the shifted x0, so the order of these lines matters; the height is that of the
	// whole line, since bitmaps are expanded to full line height.
	bounds.x0 += float(gl.x_offset) * scale * aspect;
	bounds.x1 = bounds.x0 + float(gl.bitmap_width) * scale * aspect;
	bounds.y1 = bounds.y0 + float(m_height) * scale;
	return gl.texture;
}

void render_font::get_scaled_bitmap_and_bounds(bitmap_argb32 &dest, float height, float aspect, char32_t chnum, rectangle &bounds)
{
	glyph &gl = get_char(chnum);
	// m_scale is one over the font's line height, so the product converts font pixels to the
	// requested size: a 16-pixel font drawn at height 32 has a scale of 2, and a glyph 7 pixels
	// wide takes 14 before the aspect is applied.
	const float scale = height * m_scale;
	bounds.min_x = whole_pixels(float(gl.x_offset) * scale * aspect);
	bounds.min_y = 0;
	const s32 width = whole_pixels(float(gl.bitmap_width) * scale * aspect);
	// The bounds are inclusive: from min_x 2, a width of 14 ends at 15. A width of zero gives
	// max_x one less than min_x.
	bounds.max_x = bounds.min_x + width - 1;
	const s32 lineheight = whole_pixels(float(m_height) * scale);
	bounds.max_y = lineheight - 1;

	// The bounds are complete by now, so a caller whose bitmap is too small still learns the size
	// needed, and nothing is drawn.
	if ((width > dest.width()) || (lineheight > dest.height()))
		return;
	if (!gl.texture)
	{
		dest.fill(0, dest.cliprect());
		return;
	}
	if ((width <= 0) || (lineheight <= 0))
		return;
	// the work is the destination's, whatever height was asked, and the glyph's
	VEXO_HOT_ASSERT((gl.bitmap.width() <= MAX_GLYPH_SIZE) && (gl.bitmap.height() <= MAX_GLYPH_SIZE), "glyphs are never larger than the bound");
	// A window on the top left corner of dest that shares its pixels and row pitch, so the scaler
	// fills exactly the glyph's area and leaves the rest of dest as it was.
	bitmap_argb32 view(&dest.pix(0), width, lineheight, dest.rowpixels());
	render_texture::hq_scale(view, gl.bitmap, gl.bitmap.cliprect(), nullptr);
}

float render_font::char_width(float height, float aspect, char32_t ch)
{
	return float(get_char(ch).advance) * m_scale * height * aspect;
}

float render_font::string_width(float height, float aspect, const char *string)
{
	// Advances are summed as whole font pixels and scaled once at the end, which keeps rounding
	// from building up along a string. A null string has width 0, and malformed UTF-8 ends the
	// measurement at what came before it.
	s64 total = 0;
	if (string)
	{
		std::size_t left = std::strlen(string);
		while (left)
		{
			char32_t uchar;
			const int used = uchar_from_utf8(&uchar, string, left);
			if (used <= 0)
				break;
			total += get_char(uchar).advance;
			string += used;
			left -= used;
		}
	}
	return float(total) * m_scale * height * aspect;
}

float render_font::utf8string_width(float height, float aspect, const char *utf8string)
{
	return string_width(height, aspect, utf8string);
}


//**************************************************************************
//  BDF
//**************************************************************************

bool render_font::load_bdf(const std::string &path)
{
	// Metrics and pages are filled in while parsing, so a failure can leave them half done;
	// load_cached_bdf answers a false result with clear_source. The stored glyphs point into
	// m_raw_data, which must not be modified after this.
	m_source = glyph_source::bdf;
	// the NUL after the text ends it for the glyphs' expansion, not for the parser
	bdf_text text{ m_raw_data.data(), m_raw_data.data() + m_raw_data.size() - (m_raw_data.empty() ? 0 : 1) };
	const char *const end = text.end;
	const auto error = [&path] (unsigned number, const char *format, auto &&... args)
	{
		// A file that ends early reports the number of lines passed, which may be 0 and is shown
		// as 1.
		osd_printf_error("%s(%u): render_font::load_bdf: %s", path, std::max(number, 1U), util::string_format(format, std::forward<decltype(args)>(args)...));
		return false;
	};
	bdf_line line;

	do
	{
		if (!next_line(text, line))
			return error(text.lines, "expected STARTFONT\n");
	}
	while (line.keyword != "STARTFONT");

	bool have_bbox = false;
	bool have_properties = false;
	int declared_chars = 0;
	for (;;)
	{
		if (!next_line(text, line))
			return error(text.lines, "no glyph section found\n");
		int values[4];
		if (line.keyword == "FONTBOUNDINGBOX")
		{
			if (have_bbox)
				return error(line.number, "found additional bounding box \"%.*s\"\n", line.value_length, line.value);
			have_bbox = true;
			if (scan_ints(line.value, end, values, 4) != 4)
				return error(line.number, "failed to parse bounding box \"%.*s\"\n", line.value_length, line.value);
			// The four values are width, height, x offset and y offset. Height and y offset define
			// the cell and baseline used for every glyph; the width and x offset serve just for
			// the size check.
			m_height = values[1];
			m_yoffs = values[3];
			if ((values[0] <= 0) || (values[1] <= 0))
				return error(line.number, "bounding box is invalid\n");
			if (!glyphs_fit(util::string_format("%s(%u)", path, line.number), reach(values[2], values[0]), reach(values[3], values[1]), USING_BUILT_IN))
				return false;
		}
		else if (line.keyword == "STARTPROPERTIES")
		{
			if (have_properties)
				return error(line.number, "found additional properties\n");
			have_properties = true;
			if (scan_ints(line.value, end, values, 1) != 1)
				return error(line.number, "failed to parse property count \"%.*s\"\n", line.value_length, line.value);
			const int declared = values[0];
			int counted = 0;
			bool have_default = false;
			for (;;)
			{
				if (!next_line(text, line))
					return error(text.lines, "end of properties not found\n");
				if (line.keyword == "ENDPROPERTIES")
					break;
				// Every line up to ENDPROPERTIES counts, DEFAULT_CHAR included, for comparison
				// with the declared number.
				++counted;
				if (line.keyword == "DEFAULT_CHAR")
				{
					if (have_default)
						return error(line.number, "found additional default character \"%.*s\"\n", line.value_length, line.value);
					have_default = true;
					if (scan_ints(line.value, end, values, 1) != 1)
						return error(line.number, "failed to parse default character \"%.*s\"\n", line.value_length, line.value);
					m_defchar = values[0];
				}
			}
			if (counted != declared)
				return error(line.number, "incorrect number of properties %d\n", counted);
		}
		else if (line.keyword == "CHARS")
		{
			// The bounding box was checked for a positive height, which makes the division for
			// m_scale valid.
			if (!have_bbox)
				return error(line.number, "no bounding box found\n");
			m_scale = 1.0f / float(m_height);
			if (scan_ints(line.value, end, values, 1) != 1)
				return error(line.number, "failed to parse character count \"%.*s\"\n", line.value_length, line.value);
			declared_chars = values[0];
			break;
		}
	}

	int read_chars = 0;
	for (;;)
	{
		if (!next_line(text, line))
			return error(text.lines, "end of font not found\n");
		if (line.keyword == "ENDFONT")
		{
			if (read_chars != declared_chars)
				return error(line.number, "incorrect character count %d\n", read_chars);
			return true;
		}
		if (line.keyword != "STARTCHAR")
			continue;

		// Collected for one glyph and stored at its ENDCHAR, so lines before BITMAP may come in
		// any order. The -1 values show what was not given.
		int encoding = -1, advance = -1;
		int box[4] = { -1, -1, -1, -1 };
		bool have_encoding = false, have_dwidth = false, have_bbx = false, have_bitmap = false;
		int lines = 0;
		s64 line_length = 0;
		const char *first_bits = nullptr;
		for (;;)
		{
			if (!next_line(text, line))
				return error(text.lines, "end of glyph not found\n");
			int values[4];
			if (line.keyword == "ENDCHAR")
			{
				if (!have_bitmap)
					return error(line.number, "glyph has no bitmap\n");
				if (lines != box[1])
					return error(line.number, "incorrect number of bitmap lines %d\n", lines);
				// A glyph with a negative advance or an encoding outside Unicode is parsed and
				// counted but not stored. If an encoding appears twice, the later glyph replaces
				// the earlier one.
				if ((advance >= 0) && (encoding >= 0) && (encoding <= 0x10ffff))
				{
					glyph *page;
					try
					{
						page = page_for(m_pages, u32(encoding));
					}
					catch (const std::bad_alloc &)
					{
						return error(line.number, "allocation failed\n");
					}
					glyph &gl = page[encoding & 0xff];
					gl.advance = advance;
					gl.x_offset = box[2];
					gl.y_offset = box[3];
					gl.bitmap_width = box[0];
					gl.bitmap_height = box[1];
					// Null when the glyph has no rows; char_expand then makes no bitmap and only
					// the advance is used.
					gl.raw_bits = first_bits;
				}
				if (!(++read_chars % 256))
					osd_printf_warning("Loading BDF font... (%d characters loaded)\n", read_chars);
				break;
			}
			// Keywords have meaning only ahead of BITMAP. After it, everything other than ENDCHAR
			// is taken as a row of pixels and checked as such below.
			if (!have_bitmap)
			{
				if (line.keyword == "ENCODING")
				{
					if (have_encoding)
						return error(line.number, "found additional glyph encoding \"%.*s\"\n", line.value_length, line.value);
					have_encoding = true;
					// Scans a copy of the value because scan_ints crosses line breaks, and here
					// the number of integers decides the meaning: a digit at the start of the next
					// line would turn "65" into a pair. One value is the code itself; in "-1 200"
					// the second is used.
					const std::string value(line.value, line.value_length);
					const int count = scan_ints(value.c_str(), value.c_str() + value.size(), values, 2);
					if ((count == 1) && (values[0] >= 0))
						encoding = values[0];
					else if ((count == 2) && (values[0] == -1) && (values[1] >= 0))
						encoding = values[1];
					else
						return error(line.number, "failed to parse glyph encoding \"%.*s\"\n", line.value_length, line.value);
				}
				else if (line.keyword == "DWIDTH")
				{
					if (have_dwidth)
						return error(line.number, "found additional pixel width \"%.*s\"\n", line.value_length, line.value);
					have_dwidth = true;
					if (scan_ints(line.value, end, values, 2) != 2)
						return error(line.number, "failed to parse pixel width \"%.*s\"\n", line.value_length, line.value);
					advance = values[0];
				}
				else if (line.keyword == "BBX")
				{
					if (have_bbx)
						return error(line.number, "found additional black pixel box \"%.*s\"\n", line.value_length, line.value);
					have_bbx = true;
					if (scan_ints(line.value, end, box, 4) != 4)
						return error(line.number, "failed to parse black pixel box \"%.*s\"\n", line.value_length, line.value);
					if ((box[0] < 0) || (box[1] < 0))
						return error(line.number, "black pixel box is invalid\n");
					if (!glyphs_fit(util::string_format("%s(%u)", path, line.number), reach(box[2], box[0]), reach(box[3], box[1]), USING_BUILT_IN))
						return false;
					// Rows are padded to whole bytes of two digits each: a width of 10 needs (10 +
					// 7) / 8 = 2 bytes, so 4 digits.
					line_length = ((s64(box[0]) + 7) / 8) * 2;
				}
				else if (line.keyword == "BITMAP")
				{
					if (!have_dwidth)
						return error(line.number, "glyph has no pixel width\n");
					if (!have_bbx)
						return error(line.number, "glyph has no black pixel box\n");
					have_bitmap = true;
				}
				continue;
			}

			const int shown = int(std::min<std::size_t>(line.keyword.size(), 0x7fffffff));
			if (s64(line.keyword.size()) != line_length)
				return error(line.number, "incorrect length for bitmap line \"%.*s\"\n", shown, line.keyword.data());
			if (!std::all_of(line.keyword.begin(), line.keyword.end(), is_alnum))
				return error(line.number, "found invalid character in bitmap line \"%.*s\"\n", shown, line.keyword.data());
			// Remembers only the first row; char_expand finds the others by walking the text line
			// by line.
			if (!first_bits)
				first_bits = line.keyword.data();
			++lines;
		}
	}
}


//**************************************************************************
//  BDC CACHE
//**************************************************************************

// The BDF text as the line reader gives it, every shape of text taken as the
// INI files are, into raw_data: one LF after each line, a line passed over
// kept empty so that the lines after it keep their numbers, and a NUL after
// the whole. False, said, for a file past a font's size or without a
// STARTFONT line near its start, and for a read the host refuses.
bool render_font::read_bdf_text(emu_file &file)
{
	const std::string &path = file.fullpath();
	if (file.size() > BDF_BYTES_MAX)
	{
		osd_printf_error("Font %s: it is larger than %u bytes and is not read; %s\n", path, BDF_BYTES_MAX, USING_BUILT_IN);
		return false;
	}
	// load_cached_bdf has already read the start of the file for its checksum, so the reader has
	// to begin again from the top.
	if (file.seek(0, SEEK_SET) != 0)
		return false;

	util::text_line_reader reader(file,
			[&path] (unsigned number, const std::string &what) { osd_printf_warning("%s: line %u %s\n", path, number, what); },
			BDF_LINE_MAX);
	reader.keep_refused_lines(true);
	m_raw_data.clear();
	bool started = false;
	std::string line;
	while (reader.next(line))
	{
		// a file whose start holds no font, of any size, is refused before its body is read
		if (!started)
		{
			// The keyword has to end there, so "STARTFONTS" does not count. Testing the size first
			// keeps line[9] within the string.
			started = line.starts_with("STARTFONT") && ((line.size() == 9) || (line[9] == ' ') || (line[9] == '\t'));
			if (!started && (m_raw_data.size() + line.size() > CACHED_BDF_HASH_SIZE))
				break;
		}
		// a device or a pipe is no file of a known size
		if (m_raw_data.size() + line.size() >= BDF_BYTES_MAX)
		{
			osd_printf_error("Font %s: its text is larger than %u bytes and is not read; %s\n", path, BDF_BYTES_MAX, USING_BUILT_IN);
			return false;
		}
		m_raw_data.insert(m_raw_data.end(), line.begin(), line.end());
		m_raw_data.push_back('\n');
	}
	if (reader.unsaid())
		osd_printf_warning("%s: %u more problems in this file not shown\n", path, reader.unsaid());
	// A read error or a request to exit abandons the load. The text gathered so far stays in
	// m_raw_data until the caller's clear_source.
	if (reader.read_error() || osd_exit_requested())
		return false;
	if (!started)
	{
		osd_printf_error("%s(%u): render_font::load_bdf: expected STARTFONT\n", path, std::max(reader.line_number(), 1U));
		return false;
	}
	m_raw_data.push_back('\0');
	// May move the buffer, so it has to happen before load_bdf stores pointers into it.
	m_raw_data.shrink_to_fit();
	return true;
}

bool render_font::load_cached_bdf(const char *filename)
{
	const char *const fontpath = m_manager.machine().options().value(OPTION_FONTPATH);
	emu_file file(fontpath ? fontpath : "", OPEN_FLAG_READ);
	if (file.open(filename) != osd_file::error::NONE)
		return false;

	// The size of the file itself, not of the normalised text kept later. It goes into the cache
	// header, and the next start compares it with the file's size before any text is read.
	m_raw_size = file.size();
	const u32 head = u32(std::min<u64>(m_raw_size, CACHED_BDF_HASH_SIZE));
	char start[CACHED_BDF_HASH_SIZE];
	if (file.read(start, head) != head)
	{
		clear_source();
		return false;
	}
	// Together with the length, this checksum of the file's start decides whether a cache belongs
	// to the BDF file, without reading the whole of it.
	const u32 hash = core_crc32(0, reinterpret_cast<const u8 *>(start), head);

	const std::string cachedname = cache_name(filename);
	{
		emu_file cachefile(fontpath ? fontpath : "", OPEN_FLAG_READ);
		if (cachefile.open(cachedname) == osd_file::error::NONE)
		{
			// A matching cache supplies glyphs and metrics, and the BDF text is not parsed at all.
			// Any failure falls through to the text, and a new cache is written after it. The
			// enclosing block ends the cache file's lifetime before save_cached replaces that
			// file.
			if (load_cached(cachefile, m_raw_size, hash))
				return true;
			free_pages(m_pages);
		}
	}

	if (!read_bdf_text(file))
	{
		clear_source();
		return false;
	}

	if (!load_bdf(file.fullpath()))
	{
		clear_source();
		return false;
	}
	// The result is ignored because the font is already loaded; without a cache the next start
	// merely parses the text again.
	static_cast<void>(save_cached(cachedname.c_str(), m_raw_size, hash));
	return true;
}

namespace {

// Reads the table and bits behind a BDC header into raw and pages; reports
// with the name of the operation, and leaves raw empty when it fails.
template <typename PageFor>
bool read_bdc_body(emu_file &file, u64 size, u32 count, std::vector<char> &raw, PageFor &&page_for, const char *who)
{
	const u64 position = file.tell();
	try
	{
		// Table and bits are read as one block. The caller must have checked that the table of
		// count entries fits in the file, since the loop below reads entries without a check of
		// its own.
		raw.assign(size - position, '\0');
	}
	catch (const std::bad_alloc &)
	{
		osd_printf_error("%s: allocation error\n", who);
		raw.clear();
		return false;
	}
	if (!read_all(file, raw.data(), raw.size()))
	{
		osd_printf_error("%s: error reading BDC data\n", who);
		raw.clear();
		return false;
	}

	const u8 *entry = reinterpret_cast<const u8 *>(raw.data());
	// The bits follow the table directly, in entry order and with no stored offsets: with 3
	// entries they begin at byte 48, and each glyph starts where the one before it ends. Hence one
	// wrong size would shift all the glyphs after it.
	u64 offset = u64(count) * BDC_ENTRY_SIZE;
	for (u32 index = 0; index < count; ++index, entry += BDC_ENTRY_SIZE)
	{
		const s32 code = s32(get_be(entry, 4));
		const u16 width = u16(get_be(entry + 12, 2));
		const u16 height = u16(get_be(entry + 14, 2));
		const s16 x_offset = s16(u16(get_be(entry + 8, 2)));
		const s16 y_offset = s16(u16(get_be(entry + 10, 2)));
		if (!glyphs_fit(file.fullpath(), reach(x_offset, width), reach(y_offset, height), IGNORING_CACHE))
		{
			raw.clear();
			return false;
		}
		const char *const bits = raw.data() + offset;
		offset += packed_size(width, height);
		// a code outside the page table is as wrong as bits past the end
		if ((code < 0) || (code >= 0x110000) || (offset > raw.size()))
		{
			// Pages filled by earlier entries now point into cleared data. Both callers free their
			// pages when this function returns false.
			osd_printf_verbose("%s: BDC file too small to hold all glyphs\n", who);
			raw.clear();
			return false;
		}
		auto *page = page_for(u32(code));
		if (!page)
		{
			osd_printf_error("%s: allocation error\n", who);
			raw.clear();
			return false;
		}
		auto &gl = page[code & 0xff];
		gl.advance = u16(get_be(entry + 4, 2));
		gl.x_offset = x_offset;
		gl.y_offset = y_offset;
		gl.bitmap_width = width;
		gl.bitmap_height = height;
		gl.raw_bits = bits;
	}
	return true;
}

} // anonymous namespace

bool render_font::load_cached(emu_file &file, u64 length, u32 hash)
{
	const u64 size = file.size();
	u8 raw_header[BDC_HEADER_SIZE];
	if (file.read(raw_header, BDC_HEADER_SIZE) != BDC_HEADER_SIZE)
	{
		osd_printf_warning("render_font::load_cached: error reading BDC header\n");
		return false;
	}
	bdc_header header;
	if (!header.read(raw_header))
		return false;
	// A length of 0 marks the built-in font, which has no BDF file to match. Otherwise a changed
	// length or checksum means the cache is out of date.
	if (length && ((header.bdf_length != length) || (header.bdf_hash != hash)))
		return false;
	if (!line_fits(file.fullpath(), reach(header.y_offset, header.height), IGNORING_CACHE))
		return false;

	m_height = header.height;
	m_yoffs = header.y_offset;
	m_defchar = header.default_char;
	m_scale = 1.0f / float(m_height);

	// The count is widened to 64 bits so that a large one cannot wrap and pass. This is the check
	// read_bdc_body depends on.
	if (!m_height || (file.tell() + u64(header.glyph_count) * BDC_ENTRY_SIZE > size))
		return false;

	const auto page = [this] (u32 code) -> glyph *
	{
		try
		{
			return page_for(m_pages, code);
		}
		catch (const std::bad_alloc &)
		{
			return nullptr;
		}
	};
	if (!read_bdc_body(file, size, header.glyph_count, m_raw_data, page, "render_font::load_cached"))
	{
		clear_source();
		return false;
	}
	// Set after the body has been read in full; from here on char_expand treats raw_bits as packed
	// bits, not as hex text.
	m_source = glyph_source::bdc;
	return true;
}

bool render_font::save_cached(const char *filename, u64 length, u32 hash)
{
	osd_printf_warning("Generating cached BDF font...\n");

	const char *const fontpath = m_manager.machine().options().value(OPTION_FONTPATH);
	replacing_file output(fontpath ? fontpath : "");
	if (output.open(filename) != osd_file::error::NONE)
		return abandon(output);
	emu_file &file = output.file();

	// what the table's 16-bit fields can hold; the command range is the command font's
	const auto cached = [] (char32_t code, const glyph &gl)
	{
		// Used for the count as well as in the writing pass, which must pick the same glyphs, or
		// the header's count and the table's size would not match the bits. Zero width passes, so
		// a space with its advance is cached.
		return (gl.advance > 0) && (gl.advance <= 0xffff) && !is_command(code)
				&& (gl.bitmap_width >= 0) && (gl.bitmap_width <= 0xffff) && (gl.bitmap_height >= 0) && (gl.bitmap_height <= 0xffff)
				&& (gl.x_offset >= INT16_MIN) && (gl.x_offset <= INT16_MAX) && (gl.y_offset >= INT16_MIN) && (gl.y_offset <= INT16_MAX);
	};

	u32 count = 0;
	for (u32 page = 0; page < PAGE_COUNT; ++page)
		if (m_pages[page])
			for (u32 index = 0; index < 256; ++index)
				count += cached((page << 8) | index, m_pages[page][index]) ? 1 : 0;

	bdc_header header;
	header.bdf_length = length;
	header.bdf_hash = hash;
	header.glyph_count = count;
	header.height = u16(m_height);
	header.y_offset = s16(u16(m_yoffs));
	header.default_char = m_defchar;
	u8 raw_header[BDC_HEADER_SIZE];
	header.write(raw_header);
	if (!write_all(file, raw_header, BDC_HEADER_SIZE))
		return abandon(output);

	const u64 table_position = file.tell();
	// Written first as zeros to reserve its place, because the bits have to follow it. The loop
	// fills in the entries in memory, and the finished table is written over the zeros at the end.
	std::vector<u8> table(u64(count) * BDC_ENTRY_SIZE, 0);
	if (!write_all(file, table.data(), table.size()))
		return abandon(output);

	std::vector<u8> packed;
	u8 *entry = table.data();
	for (u32 page = 0; page < PAGE_COUNT; ++page)
	{
		if (!m_pages[page])
			continue;
		for (u32 index = 0; index < 256; ++index)
		{
			const char32_t code = (page << 8) | index;
			if (!cached(code, m_pages[page][index]))
				continue;
			// Expands the glyph from its hex text if it has no bitmap yet.
			glyph &gl = get_char(code);

			// a glyph that did not expand still gets the bits its entry declares
			packed.assign(packed_size(gl.bitmap_width, gl.bitmap_height), 0);
			if (gl.bitmap.valid())
			{
				u64 bit = 0;
				for (s32 y = 0; y < gl.bitmap_height; ++y)
				{
					// The placement char_expand used, needed to find the glyph's own rows in the
					// line-high bitmap. Rows that fell outside the cell were not drawn, so their
					// bits stay 0 but still take up their place.
					const s64 d = s64(y) + m_height + m_yoffs - gl.y_offset - gl.bitmap_height;
					if ((d < 0) || (d >= m_height))
					{
						bit += u64(gl.bitmap_width);
						continue;
					}
					const u32 *const row = &gl.bitmap.pix(s32(d));
					for (s32 x = 0; x < gl.bitmap_width; ++x, ++bit)
						if (row[x] >> 24)
							packed[bit >> 3] |= u8(0x80 >> (bit & 7));
				}
				// Texture and bitmap are released at once, so that caching a large font does not
				// hold every glyph expanded. raw_bits remains, and the glyph is expanded again
				// when it is next needed.
				m_manager.texture_free(gl.texture);
				gl.texture = nullptr;
				gl.bitmap.reset();
			}
			if (!write_all(file, packed.data(), packed.size()))
				return abandon(output);

			// Each entry is 16 bytes: code at 0, advance at 4, offsets at 8 and 10, width and
			// height at 12 and 14. Bytes 6 and 7 stay zero. read_bdc_body reads these same
			// positions.
			put_be(entry + 0, code, 4);
			put_be(entry + 4, u16(gl.advance), 2);
			put_be(entry + 8, u16(s16(gl.x_offset)), 2);
			put_be(entry + 10, u16(s16(gl.y_offset)), 2);
			put_be(entry + 12, u16(gl.bitmap_width), 2);
			put_be(entry + 14, u16(gl.bitmap_height), 2);
			entry += BDC_ENTRY_SIZE;
		}
	}

	if (file.seek(s64(table_position), SEEK_SET) || !write_all(file, table.data(), table.size()))
		return abandon(output);
	return output.commit() || abandon(output);
}

void render_font::render_font_command_glyph()
{
	static constexpr const char *WHO = "render_font::render_font_command_glyph";
	emu_file file(OPEN_FLAG_READ);
	if (file.open_ram(font_uicmd14, font_uicmd14_size) != osd_file::error::NONE)
		return;

	const u64 size = file.size();
	u8 raw_header[BDC_HEADER_SIZE];
	if (file.read(raw_header, BDC_HEADER_SIZE) != BDC_HEADER_SIZE)
	{
		osd_printf_warning("%s: error reading BDC header\n", WHO);
		return;
	}
	bdc_header header;
	if (!header.read(raw_header) || !header.height)
		return;
	// A non-zero height here is what sends command characters through the scaling path of
	// get_char_slow. If the body then fails to load, that path finds no page and returns the
	// default glyph.
	m_height_cmd = header.height;
	m_yoffs_cmd = header.y_offset;
	if (file.tell() + u64(header.glyph_count) * BDC_ENTRY_SIZE > size)
		return;

	const auto page = [this] (u32 code) -> glyph *
	{
		try
		{
			return page_for(m_pages_cmd, code);
		}
		catch (const std::bad_alloc &)
		{
			return nullptr;
		}
	};
	// Uses its own buffer and pages, so clearing or replacing the main font does not disturb the
	// command glyphs.
	if (!read_bdc_body(file, size, header.glyph_count, m_raw_data_cmd, page, WHO))
		free_pages(m_pages_cmd);
}


//**************************************************************************
//  COMMAND GLYPH ESCAPES
//**************************************************************************

namespace {

// One character after the escape and the offset from COMMAND_FIRST it selects: "_A" has code 1 and
// becomes U+E001. Different escapes may share a code, as "^s" and "@S-button" do with 19.
struct escape_char
{
	char glyph;
	u8 code;
};

struct escape_name
{
	const char *name;
	u8 code;
	std::size_t length;
};

// after "^"
constexpr escape_char EXPAND_TEXT[] =
{
	{ 's', 19 }, { 'S', 52 }, { 'E', 57 }, { 'F', 58 }, { 'G', 59 }, { 'H', 60 }, { 'I', 61 }, { 'J', 62 },
	{ 'T', 63 }, { 'U', 64 }, { 'V', 65 }, { 'W', 66 }, { '!', 91 }, { '1', 92 }, { '2', 93 }, { '3', 94 },
	{ '4', 95 }, { '6', 96 }, { '7', 97 }, { '8', 98 }, { '9', 99 }, { 'M', 123 }, { '-', 129 }, { '=', 130 },
	{ '*', 132 }, { '?', 133 }
};

// after "_"
constexpr escape_char DEFAULT_TEXT[] =
{
	{ 'A', 1 }, { 'B', 2 }, { 'C', 3 }, { 'D', 4 }, { 'H', 8 }, { 'Z', 26 }, { 'a', 27 }, { 'b', 28 },
	{ 'c', 29 }, { 'd', 30 }, { 'e', 31 }, { 'f', 32 }, { 'g', 33 }, { 'h', 34 }, { 'i', 35 }, { 'j', 36 },
	{ '+', 39 }, { '.', 40 }, { '1', 41 }, { '2', 42 }, { '3', 43 }, { '4', 44 }, { '5', 45 }, { '6', 46 },
	{ '7', 47 }, { '8', 48 }, { '9', 49 }, { 'N', 50 }, { 'S', 51 }, { 'P', 53 }, { 'K', 54 }, { 'G', 55 },
	{ '!', 90 }, { 'k', 100 }, { 'l', 101 }, { 'm', 102 }, { 'n', 103 }, { 'o', 104 }, { 'p', 105 }, { 'q', 106 },
	{ 'r', 107 }, { 's', 108 }, { 't', 109 }, { 'u', 110 }, { 'v', 111 }, { 'w', 112 }, { 'x', 113 }, { 'y', 114 },
	{ 'z', 115 }, { 'L', 116 }, { 'M', 117 }, { 'Q', 118 }, { 'R', 119 }, { '^', 121 }, { '?', 122 }, { 'X', 124 },
	{ '|', 125 }, { 'O', 126 }, { '-', 127 }, { '=', 128 }, { '~', 131 }, { '`', 135 }, { '@', 136 }, { ')', 137 },
	{ '(', 138 }, { '*', 139 }, { '&', 140 }, { '%', 141 }, { '$', 142 }, { '#', 143 }, { ']', 144 }, { '[', 145 },
	{ '{', 146 }, { '}', 147 }, { '<', 148 }, { '>', 149 }
};

// after "@"; lengths are filled on first use
escape_name CONVERT_TEXT[] =
{
	{ "A-button", 1, 0 }, { "B-button", 2, 0 }, { "C-button", 3, 0 }, { "D-button", 4, 0 }, { "E-button", 5, 0 },
	{ "F-button", 6, 0 }, { "G-button", 7, 0 }, { "H-button", 8, 0 }, { "I-button", 9, 0 }, { "J-button", 10, 0 },
	{ "K-button", 11, 0 }, { "L-button", 12, 0 }, { "M-button", 13, 0 }, { "N-button", 14, 0 }, { "O-button", 15, 0 },
	{ "P-button", 16, 0 }, { "Q-button", 17, 0 }, { "R-button", 18, 0 }, { "S-button", 19, 0 }, { "T-button", 20, 0 },
	{ "U-button", 21, 0 }, { "V-button", 22, 0 }, { "W-button", 23, 0 }, { "X-button", 24, 0 }, { "Y-button", 25, 0 },
	{ "Z-button", 26, 0 },
	{ "decrease", 37, 0 }, { "increase", 38, 0 },
	{ "BALL", 45, 0 },
	{ "start", 51, 0 }, { "select", 52, 0 }, { "punch", 53, 0 }, { "kick", 54, 0 }, { "guard", 55, 0 },
	{ "L-punch", 57, 0 }, { "M-punch", 58, 0 }, { "S-punch", 59, 0 }, { "L-kick", 60, 0 }, { "M-kick", 61, 0 }, { "S-kick", 62, 0 },
	{ "3-kick", 63, 0 }, { "3-punch", 64, 0 }, { "2-kick", 65, 0 }, { "2-punch", 66, 0 },
	{ "custom1", 67, 0 }, { "custom2", 68, 0 }, { "custom3", 69, 0 }, { "custom4", 70, 0 },
	{ "custom5", 71, 0 }, { "custom6", 72, 0 }, { "custom7", 73, 0 }, { "custom8", 74, 0 },
	{ "up", 75, 0 }, { "down", 76, 0 }, { "left", 77, 0 }, { "right", 78, 0 }, { "lever", 79, 0 },
	{ "nplayer", 80, 0 }, { "1player", 81, 0 }, { "2player", 82, 0 }, { "3player", 83, 0 }, { "4player", 84, 0 },
	{ "5player", 85, 0 }, { "6player", 86, 0 }, { "7player", 87, 0 }, { "8player", 88, 0 },
	{ "-->", 90, 0 }, { "==>", 91, 0 },
	{ "hcb", 100, 0 }, { "huf", 101, 0 }, { "hcf", 102, 0 }, { "hub", 103, 0 }, { "qfd", 104, 0 },
	{ "qdb", 105, 0 }, { "qbu", 106, 0 }, { "quf", 107, 0 }, { "qbd", 108, 0 }, { "qdf", 109, 0 },
	{ "qfu", 110, 0 }, { "qub", 111, 0 }, { "fdf", 112, 0 }, { "fub", 113, 0 }, { "fuf", 114, 0 },
	{ "fdb", 115, 0 }, { "xff", 116, 0 }, { "xbb", 117, 0 }, { "dsf", 118, 0 }, { "dsb", 119, 0 },
	{ "AIR", 121, 0 }, { "DIR", 122, 0 }, { "MAX", 123, 0 }, { "TAP", 124, 0 },
	{ "jump", 125, 0 }, { "hold", 126, 0 }, { "air", 127, 0 }, { "sit", 128, 0 }, { "close", 129, 0 },
	{ "away", 130, 0 }, { "charge", 131, 0 }, { "tap", 132, 0 }, { "button", 133, 0 }
};

// The sizes are fixed here, so adding or dropping a row needs the matching number changed too.
static_assert(std::size(EXPAND_TEXT) == 26);
static_assert(std::size(DEFAULT_TEXT) == 76);
static_assert(std::size(CONVERT_TEXT) == 101);

} // anonymous namespace

void convert_command_glyph(std::string &text)
{
	// Large enough for the worst growth: a two-byte escape such as "_A" becomes a three-byte UTF-8
	// character, while a doubled escape shrinks to one byte and plain characters keep their
	// length.
	const std::size_t len = text.size();
	std::vector<char> output(2 * len + 2, '\0');
	std::size_t out = 0;
	const char *const s = text.c_str();

	for (std::size_t pos = 0; pos < len; )
	{
		char32_t uchar;
		const int used = uchar_from_utf8(&uchar, s + pos, len - pos);
		if (used <= 0)
			break;
		pos += used;

		if ((uchar == '^') || (uchar == '_'))
		{
			// At the end of the text this reads the string's terminating NUL, which matches no
			// table row, so a final "^" or "_" is copied as it is.
			const char next = s[pos];
			if (next == char(uchar))
			{
				// A doubled escape stands for the character itself: "^^" gives "^". An escape
				// followed by an unlisted character is kept, and that character is then handled on
				// its own.
				++pos;
			}
			else
			{
				const auto table = (uchar == '^') ? std::begin(EXPAND_TEXT) : std::begin(DEFAULT_TEXT);
				const auto table_end = (uchar == '^') ? std::end(EXPAND_TEXT) : std::end(DEFAULT_TEXT);
				const auto found = std::find_if(table, table_end, [next] (const escape_char &row) { return row.glyph == next; });
				if (found != table_end)
				{
					uchar = COMMAND_FIRST + found->code;
					++pos;
				}
			}
		}
		else if (uchar == '@')
		{
			for (escape_name &row : CONVERT_TEXT)
			{
				if (!row.length)
					row.length = std::strlen(row.name);
				// The first row that matches the start of the text wins, and nothing has to
				// separate the name from what follows: "@uppercut" gives the "up" glyph and then
				// "percut". A new name that begins with an existing one must therefore be placed
				// before it.
				if (!std::strncmp(s + pos, row.name, row.length))
				{
					uchar = COMMAND_FIRST + row.code;
					pos += row.length;
					break;
				}
			}
		}

		const int written = utf8_from_uchar(&output[out], output.size() - out, uchar);
		if (written <= 0)
			break;
		out += written;
	}
	// Replaced only now, because s pointed into text throughout the loop. If malformed UTF-8 ended
	// the loop early, the text keeps just the part converted up to there.
	text.assign(output.data(), out);
}
