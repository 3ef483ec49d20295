// The SDL font module.
#include "font_sdl.h"

#include "machine/fileio.h"
#include "osdcore.h"
#include "osdfile.h"

#include "corestr.h"
#include "openflags.h"
#include "unicode.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The default goes through the same parsing as a user's name: open() splits it at the bar into the
// family Liberation Sans and the style Regular.
constexpr char DEFAULT_FONT[] = "Liberation Sans|Regular";

// removes every copy of both spellings of the qualifier; whether there was one
bool take_qualifier(std::string &name, const char *upper, const char *lower)
{
	bool found = false;
	for (const char *const qualifier : { upper, lower })
	{
		// The search resumes at the place just erased, because the text after the qualifier has
		// moved down to there.
		for (std::size_t at = name.find(qualifier); at != std::string::npos; at = name.find(qualifier, at))
		{
			name.erase(at, 3);
			found = true;
		}
	}
	return found;
}

// the first bytes of a file, fewer when it is shorter; none when it cannot be opened
std::size_t read_head(const std::string &name, unsigned char *buffer, std::size_t size)
{
	std::FILE *const file = osd_file::open_stream(name, "rb");
	if (!file)
		return 0;
	const std::size_t got = std::fread(buffer, 1, size, file);
	std::fclose(file);
	return got;
}

// the first listed font of the pattern that opens
osd_font_sdl::ttf_font_ptr open_listed(FcPattern *pattern, FcObjectSet *objects, const char *message)
{
	osd_font_sdl::ttf_font_ptr font;
	// FcFontList returns only fonts that match every property of the pattern, never a substitute,
	// so an unknown family gives no entries here.
	FcFontSet *const fonts = FcFontList(nullptr, pattern, objects);
	for (int index = 0; fonts && index < fonts->nfont && !font; ++index)
	{
		// The string stays owned by the font set, which is why the set is destroyed only after the
		// loop.
		FcChar8 *file = nullptr;
		if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) != FcResultMatch || !file)
			continue;
		osd_printf_verbose(message, reinterpret_cast<const char *>(file));
		int face = 0;
		if (FcPatternGetInteger(fonts->fonts[index], FC_INDEX, 0, &face) != FcResultMatch)
			face = 0;
		// A listed file can still fail the signature test or the open; the empty pointer then
		// sends the loop on to the next candidate.
		font = osd_font_sdl::TTF_OpenFont_Magic(reinterpret_cast<const char *>(file), osd_font_sdl::POINT_SIZE, face);
	}
	if (fonts)
		FcFontSetDestroy(fonts);
	return font;
}

// The caller owns the pattern and has to pass it to FcPatternDestroy.
FcPattern *truetype_pattern(const std::string &family)
{
	FcPattern *const pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
	FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("TrueType"));
	return pattern;
}

class font_sdl : public osd_module, public font_module
{
public:
	font_sdl() : osd_module("uifontprovider", "sdl") { }

	int init(const osd_options &) override
	{
		// Takes one count on SDL_ttf for the module, given back in exit(); open fonts hold counts
		// of their own.
		if (TTF_Init() == -1)
		{
			osd_printf_error("SDL_ttf failed: %s\n", TTF_GetError());
			return -1;
		}
		return 0;
	}
	void exit() override { TTF_Quit(); }

	std::unique_ptr<osd_font> font_alloc() override { return std::make_unique<osd_font_sdl>(); }
	bool get_font_families(const std::string &font_path, std::vector<std::pair<std::string, std::string> > &result) override
	{
		(void)font_path;
		result = sdl_font_families();
		return true;
	}
};

} // anonymous namespace

const osd_module_creator FONT_SDL = &module_creator<font_sdl>;


// Undoes TTF_OpenFont_Magic() in reverse order. The font is closed first, because the TTF_Quit
// that gives back the last count shuts the library down.
void osd_font_sdl::ttf_closer::operator()(TTF_Font *font) const
{
	TTF_CloseFont(font);
	TTF_Quit();
}

osd_font_sdl::~osd_font_sdl() = default;

osd_font_sdl::ttf_font_ptr osd_font_sdl::TTF_OpenFont_Magic(const std::string &name, int size, long index)
{
	static const unsigned char s_truetype[] = { 0x00, 0x01, 0x00, 0x00, 0x00 };
	static const unsigned char s_collection1[] = { 't', 't', 'c', 'f', 0x00, 0x01, 0x00, 0x00 };
	static const unsigned char s_collection2[] = { 't', 't', 'c', 'f', 0x00, 0x02, 0x00, 0x00 };
	// the font is read from the file its head was checked in
	std::FILE *const file = osd_file::open_stream(name, "rb");
	if (!file)
		return nullptr;
	unsigned char head[8];
	const std::size_t got = std::fread(head, 1, sizeof(head), file);
	// The length is tested before the bytes, so a short file is never compared against parts of
	// head that were not read. Five bytes settle a plain TrueType file, while a collection needs
	// all eight.
	const bool truetype = (got >= 5) && !std::memcmp(head, s_truetype, sizeof(s_truetype));
	const bool collection = (got == 8) && (!std::memcmp(head, s_collection1, 8) || !std::memcmp(head, s_collection2, 8));
	// Rewound because SDL_ttf takes the font to start at the stream's current position. SDL_TRUE
	// hands the file to the stream; until that succeeds it is still closed by hand below.
	SDL_RWops *const stream = ((truetype || collection) && (std::fseek(file, 0, SEEK_SET) == 0)) ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
	if (!stream)
	{
		std::fclose(file);
		return nullptr;
	}
	// SDL_ttf counts its users: each open font holds the library, so a font
	// closed after the module has stopped still finds it there
	if (TTF_Init() == -1)
	{
		SDL_RWclose(stream);
		return nullptr;
	}
	// The 1 makes SDL_ttf close the stream, and the file with it, even when the open fails, so the
	// failure path has only the library count to give back.
	TTF_Font *const font = TTF_OpenFontIndexRW(stream, 1, size, index);
	if (!font)
	{
		TTF_Quit();
		return nullptr;
	}
	return ttf_font_ptr(font);
}

// Needs all nine characters; a shorter or unopenable file is simply not BDF.
bool osd_font_sdl::BDF_Check_Magic(const std::string &name)
{
	unsigned char head[9];
	return (read_head(name, head, sizeof(head)) == sizeof(head)) && !std::memcmp(head, "STARTFONT", 9);
}

// Asks for family and style together first, then for the family alone. With "Liberation Sans" and
// "Bold", a bold face sets bakedstyles to true; if only another face opens, it becomes false and
// open() adds the bold itself. When nothing opens, bakedstyles is left as it was.
osd_font_sdl::ttf_font_ptr osd_font_sdl::search_font_config(const std::string &family, const std::string &style, bool &bakedstyles)
{
	FcObjectSet *const objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);

	FcPattern *const styled = truetype_pattern(family);
	if (!style.empty())
		FcPatternAddString(styled, FC_STYLE, reinterpret_cast<const FcChar8 *>(style.c_str()));
	ttf_font_ptr font = open_listed(styled, objects, "Matching font: %s\n");
	FcPatternDestroy(styled);
	if (font)
		bakedstyles = true;

	if (!font && !style.empty())
	{
		FcPattern *const plain = truetype_pattern(family);
		font = open_listed(plain, objects, "Matching unstyled font: %s\n");
		FcPatternDestroy(plain);
		if (font)
			bakedstyles = false;
	}

	FcObjectSetDestroy(objects);
	return font;
}

// Tries the family as a file name, then on the font path, then through fontconfig, and stops at
// the first that opens. Height and the current font change only on success. For "Liberation
// Sans|Bold[U]" the qualifier is taken off first, leaving the family "Liberation Sans", the style
// "Bold" and underline set.
bool osd_font_sdl::open(const std::string &font_path, const std::string &name, int &height)
{
	std::string wanted = (name == "default") ? DEFAULT_FONT : name;
	const bool underline = take_qualifier(wanted, "[U]", "[u]");
	const bool strike = take_qualifier(wanted, "[S]", "[s]");

	// Splits at the last bar, so earlier bars stay in the family. Without one the whole name is
	// the family and the style is empty.
	const std::size_t bar = wanted.rfind('|');
	const std::string family = (bar == std::string::npos) ? wanted : wanted.substr(0, bar);
	const std::string style = (bar == std::string::npos) ? std::string() : wanted.substr(bar + 1);

	bool bakedstyles = false;
	ttf_font_ptr font = TTF_OpenFont_Magic(family, POINT_SIZE, 0);

	if (!font)
	{
		osd_printf_verbose("Searching font %s in -%s path/s\n", family, font_path);
		emu_file file(font_path, OPEN_FLAG_READ);
		if (file.open(family) == osd_file::error::NONE)
		{
			const std::string full_name = file.fullpath();
			// Only the resolved path is needed from here; TTF_OpenFont_Magic() opens the file
			// itself.
			file.close();
			font = TTF_OpenFont_Magic(full_name, POINT_SIZE, 0);
			if (font)
				osd_printf_verbose("Found font %s\n", full_name);
		}
	}

	if (!font)
		font = search_font_config(family, style, bakedstyles);

	if (!font)
	{
		// a name that is there but no font file (a FIFO, a folder, a link in a
		// loop) is said; one found nowhere is a family fontconfig did not know
		if (std::FILE *const file = osd_file::open_stream(family, "rb"))
			std::fclose(file);
		else if (errno != ENOENT)
			osd_printf_warning("UI font %s: %s; using the built-in font\n", family, osd_open_failure_reason(family, errno));
		// This check decides only whether the message is printed; the result is false either way.
		if (!BDF_Check_Magic(name))
			osd_printf_verbose("font %s is not TrueType or BDF, using VEXO default\n", name);
		return false;
	}

	int ttf_style = TTF_STYLE_NORMAL;
	// Fonts opened by file name arrive here with bakedstyles false, so their style words are drawn
	// by SDL_ttf. The words are matched with case, and "Bold Italic" sets both bits.
	if (!bakedstyles)
	{
		if (style.find("Bold") != std::string::npos || style.find("Black") != std::string::npos)
			ttf_style |= TTF_STYLE_BOLD;
		if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
			ttf_style |= TTF_STYLE_ITALIC;
	}
	if (underline)
		ttf_style |= TTF_STYLE_UNDERLINE;
	if (strike)
		ttf_style |= TTF_STYLE_STRIKETHROUGH;
	TTF_SetFontStyle(font.get(), ttf_style);

	height = TTF_FontLineSkip(font.get());
	// The assignment also closes a font left from an earlier open().
	m_font = std::move(font);
	m_style = ttf_style;
	return true;
}

void osd_font_sdl::close()
{
	m_font.reset();
}

bool osd_font_sdl::get_bitmap(char32_t chnum, bitmap_argb32 &bitmap, s32 &width, s32 &xoffs, s32 &yoffs)
{
	if (!m_font)
		return false;
	// One byte more than the encoder may fill, and zeroed, so the text is always terminated.
	char utf8[16 + 1] = { };
	// a character without a UTF-8 form is one the font cannot render
	if (utf8_from_uchar(utf8, 16, chnum) <= 0)
		return false;

	const SDL_Color white = { 255, 255, 255, 0 };
	SDL_Surface *const drawn = TTF_RenderUTF8_Solid(m_font.get(), utf8, white);
	if (!drawn)
		return false;

	bitmap.allocate(drawn->w, drawn->h);
	const bool locked = SDL_MUSTLOCK(drawn) && (SDL_LockSurface(drawn) == 0);
	for (int y = 0; y < drawn->h; ++y)
	{
		// Rows are pitch bytes apart, which can be more than the width. A solid rendering has one
		// palette index per pixel, 0 being the background, so nonzero becomes opaque white and 0
		// transparent white.
		const auto *const row = static_cast<const std::uint8_t *>(drawn->pixels) + std::ptrdiff_t(y) * drawn->pitch;
		u32 *const dest = &bitmap.pix(y);
		for (int x = 0; x < drawn->w; ++x)
			dest[x] = row[x] ? 0xffffffffU : 0x00ffffffU;
	}
	if (locked)
		SDL_UnlockSurface(drawn);

	width = drawn->w;
	xoffs = 0;
	yoffs = 0;
	SDL_FreeSurface(drawn);
	return true;
}

std::vector<std::pair<std::string, std::string> > sdl_font_families()
{
	std::vector<std::pair<std::string, std::string> > result;
	FcPattern *const pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("TrueType"));
	FcObjectSet *const objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_STYLE, nullptr);
	FcFontSet *const fonts = FcFontList(nullptr, pattern, objects);

	for (int index = 0; fonts && index < fonts->nfont; ++index)
	{
		FcChar8 *file = nullptr, *family = nullptr, *style = nullptr;
		if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) != FcResultMatch || !file)
			continue;
		if (FcPatternGetString(fonts->fonts[index], FC_FAMILY, 0, &family) != FcResultMatch || !family)
			continue;
		// The configuration name is what open() can split again, such as "Liberation Sans|Bold";
		// the display name for it is "Liberation Sans Bold".
		std::string config_name = reinterpret_cast<const char *>(family);
		std::string display_name = config_name;
		if (FcPatternGetString(fonts->fonts[index], FC_STYLE, 0, &style) == FcResultMatch && style)
		{
			config_name.append("|").append(reinterpret_cast<const char *>(style));
			display_name.append(" ").append(reinterpret_cast<const char *>(style));
		}

		// The configuration name breaks ties: "A B|C" and "A|B C" are both displayed as "A B C".
		const auto before = [] (const std::pair<std::string, std::string> &entry, const std::pair<std::string, std::string> &added)
		{
			const int display = core_stricmp(entry.second.c_str(), added.second.c_str());
			return (display < 0) || ((display == 0) && (core_stricmp(entry.first.c_str(), added.first.c_str()) < 0));
		};
		const std::pair<std::string, std::string> entry(std::move(config_name), std::move(display_name));
		// Inserting at the lower bound keeps the list sorted, which the next search depends on. An
		// entry already there under the same configuration name wins over a second file.
		const auto at = std::lower_bound(result.begin(), result.end(), entry, before);
		if (at != result.end() && at->first == entry.first)
			continue;
		result.insert(at, entry);
	}

	if (fonts)
		FcFontSetDestroy(fonts);
	FcObjectSetDestroy(objects);
	FcPatternDestroy(pattern);
	return result;
}
