// A render target's saved settings and its frame from arbitrary bytes: the
// first six give the surface's size, its pixel aspect and the target's
// orientation, the rest is read as the "target" element of the settings.
// Whatever comes, the view stays a usable one, the orientation one of the
// eight, and every primitive of a frame lies on the surface.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "render/render.h"
#include "xmlfile.h"

#include <string>

namespace {

constexpr const char *LAYOUT =
		"<vexolayout version=\"2\"><element name=\"lamp\"><rect/></element>"
		"<view name=\"Game\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>"
		"<view name=\"Lamp\"><element ref=\"lamp\"><bounds x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></element>"
		"<screen index=\"0\"><bounds x=\"1\" y=\"0\" width=\"4\" height=\"3\"/></screen></view></vexolayout>";

struct target_fixture
{
	target_fixture()
	{
		emu_test::machine_access::set_phase(*empty.machine, machine_phase::RUNNING);
		layout = util::xml::file::string_read(LAYOUT, nullptr);
		render_manager &render = empty.machine->render();
		fractional = render.target_alloc(layout.get(), RENDER_CREATE_SINGLE_FILE);
		// whole multiples, so the minimum size takes part too
		empty.options.set_value(OPTION_UNEVENSTRETCH, "0", 151);
		integer = render.target_alloc(layout.get(), RENDER_CREATE_SINGLE_FILE);
		empty.options.set_value(OPTION_UNEVENSTRETCH, "1", 151);
	}

	vexo_fuzz::empty_machine empty;
	util::xml::file::ptr layout;
	render_target *fractional = nullptr;
	render_target *integer = nullptr;
};

void check_frame(render_target &target, s32 width, s32 height, float pixel_aspect)
{
	target.set_bounds(width, height, pixel_aspect);
	s32 visible_width = -1, visible_height = -1;
	target.compute_visible_area(width, height, target.pixel_aspect(), target.orientation(), visible_width, visible_height);
	VEXO_FUZZ_CHECK((visible_width >= 0) && (visible_height >= 0));

	render_primitive_list &list = target.get_primitives();
	list.acquire_lock();
	for (const render_primitive *prim = list.first(); prim; prim = prim->next())
	{
		VEXO_FUZZ_CHECK((prim->type == render_primitive::QUAD) || (prim->type == render_primitive::LINE));
		VEXO_FUZZ_CHECK((prim->bounds.x0 >= 0.0f) && (prim->bounds.y0 >= 0.0f));
		VEXO_FUZZ_CHECK((prim->bounds.x1 <= float(width)) && (prim->bounds.y1 <= float(height)));
	}
	list.release_lock();
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static target_fixture fixture;
	if (size < 6)
		return 0;

	s32 const width = s32((data[0] | (data[1] << 8)) % 2049);
	s32 const height = s32((data[2] | (data[3] << 8)) % 2049);
	float const pixel_aspect = float(data[4]) / 64.0f;
	std::string const text(reinterpret_cast<const char *>(data + 6), size - 6);
	util::xml::file::ptr const doc = util::xml::file::string_read(text.c_str(), nullptr);
	const util::xml::data_node *const node = doc ? doc->get_child("target") : nullptr;

	for (render_target *target : { fixture.fractional, fixture.integer })
	{
		target->set_orientation(data[5] & 7);
		target->set_view(0);
		target->set_zoom_to_screen(false);
		if (node)
			target->config_load(*node);
		VEXO_FUZZ_CHECK(target->current_view() != nullptr);
		VEXO_FUZZ_CHECK((target->orientation() >= 0) && (target->orientation() <= 7));
		check_frame(*target, width, height, pixel_aspect);

		util::xml::file::ptr const saved = util::xml::file::create();
		util::xml::data_node *const savednode = saved->add_child("target", nullptr);
		if (savednode)
			(void)target->config_save(*savednode);
	}
	return 0;
}
