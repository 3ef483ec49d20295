/* The board's family named in the box right of the mesh: the name's words
   a line each, a rectangle per lit pixel of the font (font.py). */
#include "bios.h"
#include "font.h"

/* a module that names no family leaves the box empty */
__attribute__((weak)) const char *board_family(void)
{
	return "";
}

static void glyph(u32 x, u32 y, char c)
{
	u32 const index = ((u8)c >= FONT_FIRST && (u8)c <= FONT_LAST) ? (u8)c - FONT_FIRST : 0;
	for (u32 row = 0; row < FONT_GLYPH_H; ++row)
		for (u32 bit = 0; bit < FONT_GLYPH_W; ++bit)
			if ((font_glyphs[index][row] >> bit) & 1)
			{
				IO(GP0) = 0x60000000 | FONT_INK;
				IO(GP0) = ((y + FONT_SCALE * row) << 16) | (x + FONT_SCALE * bit);
				IO(GP0) = (FONT_SCALE << 16) | FONT_SCALE;
			}
}

void family_draw(void)
{
	IO(GP0) = 0xe3000000 | (FONT_BOX_Y << 10) | FONT_BOX_X;
	IO(GP0) = 0xe4000000 | ((FONT_BOX_Y + FONT_BOX_H - 1) << 10) | (FONT_BOX_X + FONT_BOX_W - 1);
	IO(GP0) = 0xe5000000;
	IO(GP0) = 0xe6000000;
	IO(GP0) = 0x02000000 | FONT_BACKGROUND;
	IO(GP0) = (FONT_BOX_Y << 16) | FONT_BOX_X;
	IO(GP0) = (FONT_BOX_H << 16) | FONT_BOX_W;
	u32 line = 0;
	u32 column = 0;
	for (char const *c = board_family(); *c; ++c)
	{
		if (*c == ' ')
		{
			line += (column != 0);
			column = 0;
			continue;
		}
		glyph(FONT_BOX_X + FONT_INSET + FONT_ADVANCE_X * column, FONT_BOX_Y + FONT_INSET + FONT_ADVANCE_Y * line, *c);
		++column;
	}
}
