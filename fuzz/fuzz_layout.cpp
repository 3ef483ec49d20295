// Artwork layout documents from outside: a document either becomes a file
// or fails with the layout parser's own fatal error. Every view is laid out
// under both zoom settings with finite bounds, and every element draws a
// few of its states into a small texture.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "render/layout.h"
#include "render/render.h"

#include "xmlfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t MAX_ELEMENTS_DRAWN = 32;

void draw_states(layout_element &element)
{
	bitmap_argb32 dest(24, 16);
	bitmap_argb32 unused;
	VEXO_FUZZ_CHECK(element.maxstate() >= 0);
	VEXO_FUZZ_CHECK(!element.state_texture(-1));
	if (element.maxstate() < INT_MAX)
		VEXO_FUZZ_CHECK(!element.state_texture(element.maxstate() + 1));
	for (int state : { 0, std::min(1, element.maxstate()), element.maxstate() })
	{
		render_texture *const texture = element.state_texture(state);
		VEXO_FUZZ_CHECK(texture);
		dest.fill(0, dest.cliprect());
		texture->scaler()(dest, unused, dest.cliprect(), texture->scaler_param());
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static vexo_fuzz::empty_machine empty;

	std::string const text(reinterpret_cast<const char *>(data), size);
	util::xml::parse_options opts;
	util::xml::parse_error error;
	opts.error = &error;
	util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), &opts);
	if (!doc)
		return 0;

	std::unique_ptr<layout_file> file;
	try
	{
		file = std::make_unique<layout_file>(empty.machine->root_device(), *doc, nullptr);
	}
	catch (const emu_fatalerror &err)
	{
		VEXO_FUZZ_CHECK(!std::strncmp(err.what(), "Error parsing XML layout", 24));
		return 0;
	}

	for (layout_view &view : file->views())
	{
		for (render_layer_config config : { LAYER_CONFIG_DEFAULT, render_layer_config(LAYER_CONFIG_DEFAULT | LAYER_CONFIG_ZOOM_TO_SCREEN) })
		{
			view.recompute(config);
			VEXO_FUZZ_CHECK(!std::isnan(view.effective_aspect()) && !std::isnan(view.screen_aspect()));
		}
		for (const layout_view::item &item : view.items())
			VEXO_FUZZ_CHECK(item.rawbounds().x0 <= item.rawbounds().x1 || std::isnan(item.rawbounds().x0) || std::isnan(item.rawbounds().x1));
	}

	std::size_t drawn = 0;
	for (auto &element : const_cast<layout_file::element_map &>(file->elements()))
		if (drawn++ < MAX_ELEMENTS_DRAWN)
			draw_states(element.second);
	return 0;
}
