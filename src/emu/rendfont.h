// The UI font. Until glyphs can be loaded it has none: every character is an
// empty cell of the height asked for, drawn as nothing.
#ifndef VEXO_EMU_RENDFONT_H
#define VEXO_EMU_RENDFONT_H

#include "render.h"

#include <string>

class render_font
{
public:
	render_font(render_manager &manager, const char *filename);
	render_font(const render_font &) = delete;
	render_font &operator=(const render_font &) = delete;

	render_manager &manager() const { return m_manager; }
	// the name asked for; empty for the default font
	const std::string &filename() const { return m_filename; }

	float char_width(float height, float aspect, char32_t ch);
	// completes bounds from its x0 and y0; null when the glyph has no bitmap
	render_texture *get_char_texture_and_bounds(float height, float aspect, char32_t ch, render_bounds &bounds);

private:
	render_manager &m_manager;
	std::string m_filename;
};

#endif // VEXO_EMU_RENDFONT_H
