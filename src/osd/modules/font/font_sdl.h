// Host TrueType fonts for the UI: found by file name, on the font path or
// through fontconfig, and rasterised by SDL_ttf.
#ifndef VEXO_OSD_MODULES_FONT_FONT_SDL_H
#define VEXO_OSD_MODULES_FONT_FONT_SDL_H

#include "osdfont.h"
#include "osdmodkinds.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

class osd_font_sdl : public osd_font
{
public:
	// every font is opened this large and scaled by the UI
	static constexpr int POINT_SIZE = 144;

	osd_font_sdl() = default;
	~osd_font_sdl() override;

	bool open(const std::string &font_path, const std::string &name, int &height) override;
	void close() override;
	bool get_bitmap(char32_t chnum, bitmap_argb32 &bitmap, s32 &width, s32 &xoffs, s32 &yoffs) override;

	// the SDL_ttf style bits set on the open font (its face may be bold or italic of itself)
	int style() const { return m_font ? m_style : 0; }

	struct ttf_closer { void operator()(TTF_Font *font) const; };
	using ttf_font_ptr = std::unique_ptr<TTF_Font, ttf_closer>;

	// a TrueType file or collection, by its signature; empty for anything else
	static ttf_font_ptr TTF_OpenFont_Magic(const std::string &name, int size, long index);
	static bool BDF_Check_Magic(const std::string &name);
	static ttf_font_ptr search_font_config(const std::string &family, const std::string &style, bool &bakedstyles);

private:
	ttf_font_ptr m_font;
	int m_style = 0;
};

// the installed TrueType families as (configuration name, display name), sorted without regard to case
std::vector<std::pair<std::string, std::string> > sdl_font_families();

extern const osd_module_creator FONT_SDL;

#endif // VEXO_OSD_MODULES_FONT_FONT_SDL_H
