// Text laid out for the UI: UTF-8 pieces in styles, split into lines of
// positioned characters in one font, with justification and wrapping, then
// measured, hit-tested, recoloured or drawn into a render container.
#ifndef VEXO_FRONTEND_UI_TEXT_H
#define VEXO_FRONTEND_UI_TEXT_H

#include "bitmap.h"

#include <cstddef>
#include <utility>
#include <vector>

class render_container;
class render_font;

namespace ui {

class text_layout
{
public:
	enum class text_justify : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
	enum class word_wrapping : int { NEVER = 0, TRUNCATE = 1, WORD = 2 };

	struct char_style
	{
		rgb_t fgcolor = rgb_t(0xffffffff);
		rgb_t bgcolor = rgb_t(0);   // alpha 0: no background
		float size = 1.0f;          // multiplies the line height
	};

	struct source_info
	{
		std::size_t start = 0;      // byte offset over every add_text so far
		std::size_t span = 0;       // bytes of the character
	};

	text_layout(render_font &font, float xscale, float yscale, float width, text_justify justify, word_wrapping wrap);
	text_layout(text_layout &&that);
	text_layout(const text_layout &) = delete;
	text_layout &operator=(const text_layout &) = delete;
	text_layout &operator=(text_layout &&) = delete;
	~text_layout();

	render_font &font() const { return m_font; }
	float xscale() const { return m_xscale; }
	float yscale() const { return m_yscale; }
	float width() const { return m_width; }
	text_justify justify() const { return m_justify; }
	word_wrapping wrap() const { return m_wrap; }

	void add_text(const char *utf8, const char_style &style);
	void add_text(const char *utf8) { add_text(utf8, char_style()); }
	// empties the layout for new text in the same font, scales, width,
	// justification and wrapping; the emptied lines keep their storage for it
	void clear();

	float actual_left();
	float actual_width();
	float actual_height() const;
	std::size_t lines() const { return m_lines.size(); }

	float get_char_width(char32_t ch, float size);
	bool hit_test(float x, float y, std::size_t &start, std::size_t &span);
	void restyle(std::size_t start, std::size_t span, const rgb_t *fgcolor, const rgb_t *bgcolor);
	int get_wrap_info(std::vector<int> &xstart, std::vector<int> &xend) const;
	void emit(render_container &container, float x, float y);
	void invalidate_calculated_actual_width() { m_calculated_actual_width = -1.0f; }

private:
	struct positioned_char
	{
		char32_t character;
		char_style style;
		source_info source;
		float xoffset;
		float xwidth;
	};

	class line
	{
	public:
		line(text_layout &layout, text_justify justify, float yoffset, float height, std::vector<positioned_char> &&storage)
			: m_characters(std::move(storage)), m_layout(&layout), m_justify(justify), m_yoffset(yoffset), m_height(height)
		{
			m_characters.clear();
		}

		float xoffset() const;
		float yoffset() const { return m_yoffset; }
		float width() const { return m_width; }
		float height() const { return m_height; }
		text_justify justify() const { return m_justify; }
		std::size_t character_count() const { return m_characters.size(); }
		const positioned_char &character(std::size_t index) const { return m_characters[index]; }
		positioned_char &character(std::size_t index) { return m_characters[index]; }
		const std::vector<positioned_char> &characters() const { return m_characters; }

		void add_character(char32_t ch, const char_style &style, const source_info &source);
		void truncate(std::size_t position);
		void set_layout(text_layout &layout) { m_layout = &layout; }
		std::vector<positioned_char> take_storage() { return std::move(m_characters); }

	private:
		std::vector<positioned_char> m_characters;
		text_layout *m_layout;
		text_justify m_justify;
		float m_yoffset;
		float m_width = 0.0f;
		float m_height;
	};

	void start_new_line(text_justify justify, float height);
	void truncate_wrap();
	void word_wrap();
	// a break may follow this character: a hyphen or a CJK ideograph or syllable
	static bool is_breakable_char(char32_t ch);

	render_font &m_font;
	float m_xscale;
	float m_yscale;
	float m_width;
	float m_calculated_actual_width = -1.0f;
	text_justify m_justify;
	word_wrapping m_wrap;
	std::vector<line> m_lines;
	std::vector<std::vector<positioned_char>> m_spare_storage;   // of lines emptied by clear
	line *m_current_line = nullptr;   // always the last line when set
	std::size_t m_last_break = 0;
	std::size_t m_text_position = 0;
	bool m_truncating = false;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_TEXT_H
