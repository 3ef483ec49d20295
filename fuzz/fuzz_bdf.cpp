// BDF fonts from outside, through the UI font's loader: the parse, the cache
// it writes, and that cache read back in a second font; then the same bytes
// as a cache standing alone beside an empty BDF of its name. Whatever the
// bytes, every font's line is at most 256 pixels high, and the lookups of a
// few characters, command glyphs scaled to the line, a string and scaled
// bitmaps at ordinary and absurd heights finish.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "render/render.h"
#include "render/rendfont.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

vexo_fuzz::empty_machine &machine()
{
	static vexo_fuzz::empty_machine s_machine;
	static const bool s_fontpath = (s_machine.options.set_value(OPTION_FONTPATH, vexo_fuzz::scratch_directory(), 150), true);
	static_cast<void>(s_fontpath);
	return s_machine;
}

void exercise(render_font &font)
{
	VEXO_FUZZ_CHECK((font.height_in_pixels() > 0) && (font.height_in_pixels() <= 256));
	for (char32_t code : { char32_t(0), char32_t('A'), char32_t(0xe001), char32_t(0x4e00), char32_t(0x110000) })
	{
		render_bounds bounds{ 0.0f, 0.0f, 0.0f, 0.0f };
		font.get_char_texture_and_bounds(0.05f, 1.0f, code, bounds);
		static_cast<void>(font.char_width(0.05f, 1.0f, code));
	}
	static_cast<void>(font.string_width(0.05f, 1.0f, "Ab\xc3\xa9\xe2\x86\x92"));
	bitmap_argb32 dest(64, 64);
	for (float height : { 32.0f, 1.0e30f, std::numeric_limits<float>::quiet_NaN() })
	{
		for (char32_t code : { char32_t('A'), char32_t(0xe001) })
		{
			rectangle bounds;
			font.get_scaled_bitmap_and_bounds(dest, height, 1.0f, code, bounds);
		}
	}
}

void load_and_exercise(render_manager &render, const char *name)
{
	render_font *const font = render.font_alloc(name);
	exercise(*font);
	render.font_free(font);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	render_manager &render = machine().machine->render();
	std::remove((vexo_fuzz::scratch_directory() + "/font.bdc").c_str());
	vexo_fuzz::write_scratch_file("font.bdf", data, size);
	for (int pass = 0; pass < 2; ++pass)
		load_and_exercise(render, "font.bdf");

	vexo_fuzz::write_scratch_file("cache.bdf", nullptr, 0);
	vexo_fuzz::write_scratch_file("cache.bdc", data, size);
	load_and_exercise(render, "cache.bdf");
	return 0;
}
