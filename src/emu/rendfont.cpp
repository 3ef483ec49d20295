// The glyph-less UI font.
#include "rendfont.h"

// The constructor turns a null name into an empty string; the width is zero for any input, and the
// bounds method builds on it, so x1 equals x0.
render_font::render_font(render_manager &manager, const char *filename)
	: m_manager(manager)
	, m_filename(filename ? filename : "")
{
}

float render_font::char_width(float height, float aspect, char32_t ch)
{
	static_cast<void>(height);
	static_cast<void>(aspect);
	static_cast<void>(ch);
	return 0.0f;
}

render_texture *render_font::get_char_texture_and_bounds(float height, float aspect, char32_t ch, render_bounds &bounds)
{
	bounds.x1 = bounds.x0 + char_width(height, aspect, ch);
	bounds.y1 = bounds.y0 + height;
	return nullptr;
}
