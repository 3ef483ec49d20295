// The bitmap font of the UI and of layout text. Glyphs come from a font of the
// host, from a BDF file read through its cached BDC form, or from the built-in
// UI font; U+E000-U+E095 always come from the built-in command-glyph font.
// Glyph pictures are expanded on first use and kept for the font's life.
#ifndef VEXO_EMU_RENDFONT_H
#define VEXO_EMU_RENDFONT_H

#include "render.h"

#include "osdfont.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class emu_file;

class render_font
{
	friend struct render_font_access;

public:
	// never fails: each source that does not load gives way to the next, and
	// so does one whose glyphs reach past 256 pixels
	render_font(render_manager &manager, const char *filename);
	render_font(const render_font &) = delete;
	render_font &operator=(const render_font &) = delete;
	virtual ~render_font();

	render_manager &manager() const { return m_manager; }
	int height_in_pixels() const { return m_height; }

	// Heights are in the caller's units; aspect multiplies horizontal sizes.
	// The caller sets bounds.x0 and y0 to the top left of the character cell;
	// the texture covers the whole line height. Null for a glyph without bitmap.
	render_texture *get_char_texture_and_bounds(float height, float aspect, char32_t chnum, render_bounds &bounds);
	// draws into the top left of dest; a dest too small for the glyph is left alone
	void get_scaled_bitmap_and_bounds(bitmap_argb32 &dest, float height, float aspect, char32_t chnum, rectangle &bounds);
	float char_width(float height, float aspect, char32_t ch);
	// UTF-8 text, measured up to its end or its first invalid sequence
	float string_width(float height, float aspect, const char *string);
	float utf8string_width(float height, float aspect, const char *utf8string);

	// bytes of the BDF file that decide whether its cache is current
	static constexpr u32 CACHED_BDF_HASH_SIZE = 1024;

private:
	enum class glyph_source : int { none = 0, bdf = 1, bdc = 2, host = 3 };

	struct glyph
	{
		s32 advance = -1;
		s32 x_offset = -1;
		s32 y_offset = -1;
		s32 bitmap_width = 0;   // -1: the host could not render it
		s32 bitmap_height = 0;
		const char *raw_bits = nullptr;
		render_texture *texture = nullptr;
		bitmap_argb32 bitmap;
	};

	static constexpr unsigned PAGE_COUNT = 17 * 256;
	using page_table = std::array<std::unique_ptr<glyph []>, PAGE_COUNT>;

	// an expanded glyph is found without a call
	glyph &get_char(char32_t chnum)
	{
		if (chnum < PAGE_COUNT * 256)
		{
			if (glyph *const page = m_pages[chnum >> 8].get())
			{
				glyph &gl = page[chnum & 0xff];
				if (gl.bitmap.valid())
					return gl;
			}
		}
		return get_char_slow(chnum);
	}
	glyph &get_char_slow(char32_t chnum);
	glyph &default_glyph(char32_t chnum);
	void char_expand(char32_t chnum, glyph &gl);
	void make_texture(glyph &gl);
	glyph *page_for(page_table &pages, u32 code);

	bool load_bdf(const std::string &path);
	bool load_cached_bdf(const char *filename);
	bool read_bdf_text(emu_file &file);
	bool load_cached(emu_file &file, u64 length, u32 hash);
	bool save_cached(const char *filename, u64 length, u32 hash);
	void render_font_command_glyph();

	void free_pages(page_table &pages);
	void clear_source();

	static glyph &dummy_glyph();

	render_manager &m_manager;
	glyph_source m_source = glyph_source::none;
	int m_height = 0;
	int m_yoffs = 0;
	int m_defchar = -1;
	float m_scale = 1.0f;
	page_table m_pages;
	std::vector<char> m_raw_data;
	u64 m_raw_size = 0;
	std::unique_ptr<osd_font> m_host_font;
	int m_height_cmd = 0;
	int m_yoffs_cmd = 0;
	page_table m_pages_cmd;
	std::vector<char> m_raw_data_cmd;
};

// Rewrites the UI escapes ("^x", "_x", "@name") of text as characters of
// U+E000-U+E095, which every render_font draws from its command glyphs.
void convert_command_glyph(std::string &text);

#endif // VEXO_EMU_RENDFONT_H
