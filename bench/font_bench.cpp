// The UI font for GNU Unifont (converted by pcf2bdf) and the built-in UI
// font: BDF parse, BDC load and the first expansion of 1,000 glyphs; and the
// glyph cache's hits against plain references doing the same look-ups.
#include "render/rendfont.h"
#include "render/uifontdata.h"

#include "device/driver.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "unicode.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// Each benchmark gets its data from one font_system, built on first use by fonts(): a started
// empty machine plus the BDF and BDC bytes of both fonts, index 0 for Unifont and 1 for the
// built-in font. A font_handle borrows a render_font from that machine, and render_font_access
// reaches into it to empty, refill and query it. The loading benchmarks do their emptying with the
// timer paused, while the hit benchmarks expand their glyphs first and then time look-ups alone.
// Loading benchmarks must call have() first, because Unifont depends on outside tools.
extern const game_driver driver____empty;

struct render_font_access
{
	// the font emptied, and for a parse given the text, outside the timing
	static void prepare(render_font &font, const std::vector<char> *text)
	{
		font.free_pages(font.m_pages);
		if (text)
			font.m_raw_data = *text;
	}
	// Works on the text that prepare() put into m_raw_data, so each parse needs a prepare() with
	// text before it.
	static bool parse(render_font &font) { return font.load_bdf("bench.bdf"); }
	static bool load(render_font &font, const std::vector<char> &bdc)
	{
		emu_file file(OPEN_FLAG_READ);
		if (file.open_ram(bdc.data(), u32(bdc.size())) != osd_file::error::NONE)
			return false;
		return font.load_cached(file, 0, 0);
	}
	static s32 advance(render_font &font, char32_t code) { return font.get_char(code).advance; }
	static bool expanded(render_font &font, char32_t code) { return font.get_char(code).bitmap.valid(); }
	// the codes with a glyph of advance above 0
	static std::vector<char32_t> codes(render_font &font)
	{
		// Reads the page tables directly instead of through get_char(), so listing the codes
		// expands no glyph. The result is in ascending order: page 3, index 0x41 gives 0x341.
		std::vector<char32_t> result;
		for (u32 page = 0; page < render_font::PAGE_COUNT; ++page)
			if (font.m_pages[page])
				for (u32 index = 0; index < 256; ++index)
					if (font.m_pages[page][index].advance > 0)
						result.push_back((page << 8) | index);
		return result;
	}
};

namespace {

using access = render_font_access;

class font_bench_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { static_cast<void>(machine); }
	void update(bool skip_redraw) override { static_cast<void>(skip_redraw); }
	void input_update() override { }
};

// A file that can't be opened gives an empty vector, which have() later turns into a skipped
// benchmark.
std::vector<char> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// the empty system with its fonts in a scratch folder, and both fonts in both forms
struct font_system
{
	font_system()
	{
		char pattern[] = "/tmp/vexo-fontbench-XXXXXX";
		dir = mkdtemp(pattern) ? pattern : "/tmp";
		// The font path has to be in the options before the configuration and the machine are made
		// from them, so that the font and its cache are found in the scratch folder.
		options.set_value(OPTION_FONTPATH, dir, 150);
		config = std::make_unique<machine_config>(driver____empty, options);
		machine = std::make_unique<running_machine>(*config, manager);
		emu_test::machine_access::start(*machine);

		const std::string unifont = dir + "/unifont.bdf";
		const std::string make = "gzip -dc /usr/share/fonts/X11/misc/unifont.pcf.gz > " + dir + "/unifont.pcf && pcf2bdf -o " + unifont + " " + dir + "/unifont.pcf";
		// When the conversion fails, both Unifont entries stay without data and only the
		// benchmarks for index 0 are skipped.
		if (std::system(make.c_str()) == 0)
		{
			render_font *const font = machine->render().font_alloc("unifont.bdf");     // writes the cache
			machine->render().font_free(font);
			bdf[0] = read_file(unifont);
			bdc[0] = read_file(dir + "/unifont.bdc");
		}
		bdf[1] = read_file(std::string(VEXO_UIFONT_DIR) + "/uismall.bdf");
		bdc[1].assign(font_uismall, font_uismall + font_uismall_size);
		// Ends each text with a NUL. A font that was not read is then one byte long rather than
		// empty, hence the test for a size above 1 in have().
		for (std::vector<char> &text : bdf)
			text.push_back('\0');
	}
	~font_system()
	{
		emu_test::machine_access::stop(*machine);
		std::system(("rm -rf " + dir).c_str());
	}

	render_manager &render() { return machine->render(); }

	std::string dir;
	emu_options options;
	font_bench_osd osd;
	// Keeps references into the members above, so options and osd must be declared before it.
	// Reverse destruction then takes down the machine first, then its configuration, then the
	// manager.
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
	std::array<std::vector<char>, 2> bdf, bdc;
};

font_system &fonts()
{
	static font_system s_fonts;
	return s_fonts;
}

struct font_handle
{
	font_handle() : font(fonts().render().font_alloc(nullptr)) { }
	~font_handle() { fonts().render().font_free(font); }
	render_font *font;
};

// On false the state is already marked as skipped, and the caller must return before its timing
// loop.
bool have(benchmark::State &state, int which)
{
	if (fonts().bdf[which].size() > 1 && !fonts().bdc[which].empty())
		return true;
	state.SkipWithError("font not made");
	return false;
}


//**************************************************************************
//  LOADING
//**************************************************************************

void BM_Font_BdfParse(benchmark::State &state)
{
	const int which = int(state.range(0));
	if (!have(state, which))
		return;
	font_handle handle;
	for (auto _ : state)
	{
		state.PauseTiming();
		// Copying the whole text into the font happens here, with the timer paused, so only the
		// parse itself is measured.
		access::prepare(*handle.font, &fonts().bdf[which]);
		state.ResumeTiming();
		benchmark::DoNotOptimize(access::parse(*handle.font));
	}
	state.SetBytesProcessed(state.iterations() * s64(fonts().bdf[which].size()));
}
BENCHMARK(BM_Font_BdfParse)->ArgName("unifont0_uismall1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Font_BdcLoad(benchmark::State &state)
{
	const int which = int(state.range(0));
	if (!have(state, which))
		return;
	font_handle handle;
	for (auto _ : state)
	{
		state.PauseTiming();
		access::prepare(*handle.font, nullptr);
		state.ResumeTiming();
		benchmark::DoNotOptimize(access::load(*handle.font, fonts().bdc[which]));
	}
	state.SetBytesProcessed(state.iterations() * s64(fonts().bdc[which].size()));
}
BENCHMARK(BM_Font_BdcLoad)->ArgName("unifont0_uismall1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// the first look-up of 1,000 glyphs spread over the font, each expanded then
void BM_Font_FirstExpansion1000(benchmark::State &state)
{
	const int which = int(state.range(0));
	if (!have(state, which))
		return;
	font_handle handle;
	access::prepare(*handle.font, nullptr);
	access::load(*handle.font, fonts().bdc[which]);
	const std::vector<char32_t> all = access::codes(*handle.font);
	std::vector<char32_t> codes;
	// Takes evenly spaced entries: with 57,000 glyphs, every 57th. With fewer than 1,000 glyphs
	// codes repeat: with 500, i = 0 and i = 1 both give entry 0.
	for (std::size_t i = 0; i < 1000; ++i)
		codes.push_back(all[i * all.size() / 1000]);
	for (auto _ : state)
	{
		state.PauseTiming();
		// Emptying and reloading drops the glyphs expanded by the previous iteration; without it,
		// later iterations would time cache hits.
		access::prepare(*handle.font, nullptr);
		access::load(*handle.font, fonts().bdc[which]);
		state.ResumeTiming();
		for (char32_t code : codes)
			benchmark::DoNotOptimize(access::expanded(*handle.font, code));
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Font_FirstExpansion1000)->ArgName("unifont0_uismall1")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);


//**************************************************************************
//  CACHE HITS
//**************************************************************************

// 512 codes of the built-in font's first pages, every one expanded before timing
std::vector<char32_t> hit_codes(render_font &font)
{
	// 512 is a ceiling and the codes come from pages 0 to 2, so the list may be shorter. Callers
	// therefore count their items by codes.size().
	std::vector<char32_t> codes;
	for (char32_t code : access::codes(font))
		if ((code < 0x300) && (codes.size() < 512))
			codes.push_back(code);
	for (char32_t code : codes)
		access::expanded(font, code);
	return codes;
}

void BM_Font_GetCharHit(benchmark::State &state)
{
	font_handle handle;
	const std::vector<char32_t> codes = hit_codes(*handle.font);
	for (auto _ : state)
	{
		s32 sum = 0;
		for (char32_t code : codes)
			sum += access::advance(*handle.font, code);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * s64(codes.size()));
}
BENCHMARK(BM_Font_GetCharHit);

// the same codes through a page table of plain glyph records
struct plain_glyph
{
	s32 advance;
	bitmap_argb32 bitmap;
};

struct plain_font
{
	explicit plain_font(render_font &font, const std::vector<char32_t> &codes)
	{
		for (char32_t code : codes)
		{
			std::unique_ptr<plain_glyph []> &page = pages[code >> 8];
			if (!page)
				page = std::make_unique<plain_glyph []>(256);
			page[code & 0xff].advance = access::advance(font, code);
			// The smallest bitmap that makes valid() true, so the reference loop can make a
			// validity test for each glyph without storing real pixels.
			page[code & 0xff].bitmap.allocate(1, 1);
		}
	}
	// 17 * 256 pages of 256 glyphs cover 0x110000 codes, the whole Unicode range. Pages without a
	// requested code stay null.
	std::array<std::unique_ptr<plain_glyph []>, 17 * 256> pages;
};

void BM_Font_GetCharHit_PlainReference(benchmark::State &state)
{
	font_handle handle;
	const std::vector<char32_t> codes = hit_codes(*handle.font);
	const plain_font plain(*handle.font, codes);
	for (auto _ : state)
	{
		s32 sum = 0;
		for (char32_t code : codes)
		{
			// No null test is needed, as the table was built from these same codes. Code 0x241 is
			// page 2, index 0x41.
			const plain_glyph &gl = plain.pages[code >> 8][code & 0xff];
			if (gl.bitmap.valid())
				sum += gl.advance;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * s64(codes.size()));
}
BENCHMARK(BM_Font_GetCharHit_PlainReference);

// 100 characters of a UI line, a few of them two or three bytes long
std::string ui_line()
{
	const std::string words = "Configure Machine: Vid\xc3\xa9o Options, Sound \xe2\x80\x94 Keyboard Mode, Na\xc3\xafve Crosshair Settings ";
	std::string line;
	std::size_t at = 0;
	for (int characters = 0; characters < 100; ++characters)
	{
		char32_t uchar;
		const int used = uchar_from_utf8(&uchar, words.c_str() + at, words.size() - at);
		line.append(words, at, used);
		// Steps by whole characters, so the wrap falls exactly on the end of the text. The 82
		// characters take 86 bytes; 100 characters use them all and then 18 ASCII ones again,
		// giving a line of 104 bytes.
		at = (at + used) % words.size();
	}
	return line;
}

void BM_Font_StringWidth100(benchmark::State &state)
{
	font_handle handle;
	const std::string line = ui_line();
	// Looks up the line's glyphs once before timing, so the loop doesn't pay for their first
	// expansion.
	handle.font->string_width(1.0f, 1.0f, line.c_str());
	for (auto _ : state)
		benchmark::DoNotOptimize(handle.font->string_width(0.05f, 1.0f, line.c_str()));
	state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Font_StringWidth100);

void BM_Font_StringWidth100_PlainReference(benchmark::State &state)
{
	font_handle handle;
	const std::string line = ui_line();
	// A flat table indexed by code, with -1 left where the font has no glyph of positive advance.
	std::vector<s32> widths(0x10000, -1);
	for (char32_t code : access::codes(*handle.font))
		if (code < 0x10000)
			widths[code] = access::advance(*handle.font, code);
	const float scale = 1.0f / float(handle.font->height_in_pixels());
	for (auto _ : state)
	{
		const char *text = line.c_str();
		// The length is measured inside the timed loop because string_width() is also handed only
		// a C string.
		std::size_t left = std::char_traits<char>::length(text);
		s64 sum = 0;
		while (left)
		{
			char32_t uchar;
			const int used = uchar_from_utf8(&uchar, text, left);
			// Stops on a sequence that can't be decoded; otherwise text would not move forward and
			// the loop would not end.
			if (used <= 0)
				break;
			sum += widths[uchar & 0xffff];
			text += used;
			left -= used;
		}
		// Turns pixels into a width: with a height of 10 and a sum of 600, 600 * 0.1 * 0.05 gives
		// 3.0.
		benchmark::DoNotOptimize(float(sum) * scale * 0.05f);
	}
	state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Font_StringWidth100_PlainReference);

} // anonymous namespace
