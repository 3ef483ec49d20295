/*
 * Draws a screen through a chain of effect passes, each reading textures and filling one target or
 * the window. process() gathers the facts of the screen, gives every pass that is not suppressed
 * the next view number and has it submitted, then advances the chain's parameters. A submitted
 * pass sets up its view, binds its inputs, builds a quad, fills the uniforms its effect knows and
 * turns its target's page. Targets are found by name and screen index at each use, so they can be
 * rebuilt between frames. The chain owns its sliders, parameters and passes, and drops them before
 * its targets.
 */
#include "chainmanager.h"

#include "chainslider.h"
#include "effect.h"
#include "entryuniform.h"
#include "inputpair.h"
#include "parameter.h"
#include "statereaders.h"
#include "suppressor.h"
#include "target.h"
#include "texture.h"
#include "texturemanager.h"
#include "uniform.h"

#include "drawbgfx.h"

#include "device/gamedrv.h"
#include "machine/machine.h"
#include "render/layout.h"
#include "render/render.h"
#include "video/screen.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

#include <algorithm>
#include <cmath>

using ScreenVertex = renderer_bgfx::ScreenVertex;

namespace {

// the readers hand over what they made as plain pointers
template <typename T>
std::vector<std::unique_ptr<T>> adopt_all(const std::vector<T *> &items)
{
	// The caller gives up every pointer passed in, and none may appear twice, or it would be
	// deleted twice. Reserving first means no later growth can fail with some of the items not yet
	// owned.
	std::vector<std::unique_ptr<T>> owned;
	owned.reserve(items.size());
	for (T *item : items)
		owned.emplace_back(item);
	return owned;
}

} // anonymous namespace

// The suppressors, inputs and uniforms belong to the pass from here on. The output is kept as a
// name, not a pointer, because insert_effect() destroys and recreates the "screen" target while
// passes exist.
bgfx_chain_entry::bgfx_chain_entry(const std::string &name, bgfx_effect *effect, clear_state *clear, const std::vector<bgfx_suppressor *> &suppressors,
		const std::vector<bgfx_input_pair *> &inputs, const std::vector<bgfx_entry_uniform *> &uniforms, target_manager &targets,
		const std::string &output, bool apply_tint)
	: m_name(name), m_effect(effect), m_clear(clear), m_suppressors(adopt_all(suppressors)), m_inputs(adopt_all(inputs)), m_uniforms(adopt_all(uniforms))
	, m_targets(targets), m_output(output), m_apply_tint(apply_tint)
{
}

bgfx_chain_entry::~bgfx_chain_entry() = default;

// insert_effect() makes its uniforms itself instead of taking them from an effect, and hands them
// over here so they last as long as the pass whose entry uniforms refer to them.
void bgfx_chain_entry::adopt_uniform(bgfx_uniform *uniform)
{
	m_owned_uniforms.emplace_back(uniform);
}

// The AND conditions suppress the pass when all of them hold, and a single OR condition does so
// alone. With two AND conditions of which one holds, 1 of 2 is not enough and the pass runs,
// unless some OR condition holds as well.
bool bgfx_chain_entry::skip() const
{
	if (m_suppressors.empty())
		return false;
	int and_count = 0;
	int and_suppressed = 0;
	bool or_suppressed = false;
	for (const std::unique_ptr<bgfx_suppressor> &suppressor : m_suppressors)
	{
		if (suppressor->combine() == bgfx_suppressor::COMBINE_AND)
		{
			++and_count;
			if (suppressor->suppress())
				++and_suppressed;
		}
		else if (suppressor->combine() == bgfx_suppressor::COMBINE_OR)
		{
			if (suppressor->suppress())
				or_suppressed = true;
		}
	}
	// The test for and_count > 0 matters: a pass with OR conditions alone has 0 of 0 AND
	// conditions met and would otherwise be skipped every time.
	return (and_count > 0 && and_suppressed == and_count) || or_suppressed;
}

bool bgfx_chain_entry::setup_view(int view, std::uint16_t screen_width, std::uint16_t screen_height, std::int32_t screen) const
{
	// An output name that matches no target leaves the invalid handle in place, which bgfx takes
	// as the window's back buffer, drawn at the size passed in.
	bgfx::FrameBufferHandle frame_buffer = BGFX_INVALID_HANDLE;
	std::uint16_t width = screen_width;
	std::uint16_t height = screen_height;
	if (bgfx_target *const output = m_targets.target(std::uint32_t(screen), m_output))
	{
		// A target without a width cannot be drawn into; false makes submit() leave the pass out.
		if (output->width() == 0)
			return false;
		frame_buffer = output->target();
		width = output->width();
		height = output->height();
	}
	bgfx::setViewFrameBuffer(bgfx::ViewId(view), frame_buffer);
	bgfx::setViewRect(bgfx::ViewId(view), 0, 0, width, height);
	float projection[16];
	// Maps the unit square onto the whole view with y running down, so the same quad corners from
	// 0 to 1 fill a target of any size. The depth range depends on the back end, hence the
	// question to the caps.
	bx::mtxOrtho(projection, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 100.0f, 0.0f, bgfx::getCaps()->homogeneousDepth, bx::Handedness::Left);
	bgfx::setViewTransform(bgfx::ViewId(view), nullptr, projection);
	m_clear->bind(view);
	return true;
}

void bgfx_chain_entry::put_screen_buffer(std::uint16_t screen_width, std::uint16_t screen_height, std::uint32_t color, bgfx::TransientVertexBuffer *buffer) const
{
	// Returning here leaves the buffer unset, so a caller has to make the same test before it uses
	// the buffer, as submit() does.
	if (bgfx::getAvailTransientVertexBuffer(6, ScreenVertex::ms_decl) != 6)
		return;
	bgfx::allocTransientVertexBuffer(buffer, 6, ScreenVertex::ms_decl);
	float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
	switch (bgfx::getRendererType())
	{
	case bgfx::RendererType::OpenGL:
	case bgfx::RendererType::OpenGLES:
		// targets whose first row is the bottom one, as OpenGL keeps its
		// framebuffers; where they run from the top as uploaded images do,
		// the quad samples them as every other back end does
		if (bgfx::getCaps()->originBottomLeft)
		{
			v0 = 1.0f;
			v1 = 0.0f;
		}
		break;
	case bgfx::RendererType::Direct3D9:
		// Direct3D 9 puts pixel centres on whole coordinates, half a pixel away from texel
		// centres. Both ends move by the same half texel, so the image shifts without being
		// scaled: at width 640, u runs from 0.00078 to 1.00078.
		u0 = 0.5f / float(screen_width);
		u1 = 1.0f + u0;
		v0 = 0.5f / float(screen_height);
		v1 = 1.0f + v0;
		break;
	default:
		break;
	}
	ScreenVertex *const vertex = reinterpret_cast<ScreenVertex *>(buffer->data);
	// Two triangles wound the same way, sharing the diagonal from the first corner to the third.
	const float corners[6][4] = {
		{ 0.0f, 0.0f, u0, v0 }, { 1.0f, 0.0f, u1, v0 }, { 1.0f, 1.0f, u1, v1 },
		{ 1.0f, 1.0f, u1, v1 }, { 0.0f, 1.0f, u0, v1 }, { 0.0f, 0.0f, u0, v0 }
	};
	for (int i = 0; i < 6; ++i)
		vertex[i] = { corners[i][0], corners[i][1], 0.0f, color, corners[i][2], corners[i][3] };
}

namespace {

// Rounds to the nearest step: 0.5 gives 127.5 and so 128. The component should lie between 0 and
// 1, since the mask wraps a larger result instead of holding it at 255.
std::uint32_t color_byte(float component)
{
	return std::uint32_t(std::lround(255.0 * double(component))) & 0xff;
}

} // anonymous namespace

// Issues one pass on the given view. The inputs, vertex buffer and uniforms set here all apply to
// the next bgfx submit, so nothing else may submit between them and the effect's own call.
void bgfx_chain_entry::submit(int view, chain_manager::screen_prim &prim, texture_manager &textures, std::uint16_t screen_count, std::uint16_t screen_width,
		std::uint16_t screen_height, float scale_x, float scale_y, float offset_x, float offset_y, std::uint32_t rotation_type, bool swap_xy,
		std::uint64_t blend, std::int32_t screen)
{
	if (!setup_view(view, screen_width, screen_height, screen))
		return;
	// without room for the quad the pass keeps its view but draws nothing
	if (bgfx::getAvailTransientVertexBuffer(6, ScreenVertex::ms_decl) != 6)
		return;
	for (const std::unique_ptr<bgfx_input_pair> &input : m_inputs)
		input->bind(m_effect, screen);

	std::uint32_t color = 0xffffffff;
	if (m_apply_tint && prim.prim)
	{
		const render_color &tint = prim.prim->color;
		// Packed with alpha on top and red in the lowest byte, the order of the vertex colour. A
		// pass without a tint keeps opaque white.
		color = (color_byte(tint.a) << 24) | (color_byte(tint.b) << 16) | (color_byte(tint.g) << 8) | color_byte(tint.r);
	}
	bgfx::TransientVertexBuffer buffer;
	put_screen_buffer(prim.screen_width, prim.screen_height, color, &buffer);
	bgfx::setVertexBuffer(0, &buffer);

	setup_auto_uniforms(prim, textures, screen_count, screen_width, screen_height, scale_x, scale_y, offset_x, offset_y, rotation_type, swap_xy, screen);

	// Runs after the automatic uniforms, so an entry uniform that writes one of the same names has
	// the last word. The "s_tex" sampler is passed over because the input pairs have already bound
	// it.
	for (const std::unique_ptr<bgfx_entry_uniform> &uniform : m_uniforms)
		if (uniform->uniform()->name() != "s_tex")
			uniform->bind();
	m_effect->submit(view, blend);

	// The page turns after the submit and on no early return, so a pass that drew nothing leaves
	// its target as it was.
	if (bgfx_target *const output = m_targets.target(std::uint32_t(screen), m_output))
		output->page_flip();
}

void bgfx_chain_entry::setup_auto_uniforms(chain_manager::screen_prim &prim, texture_manager &textures, std::uint16_t screen_count, std::uint16_t screen_width,
		std::uint16_t screen_height, float scale_x, float scale_y, float offset_x, float offset_y, std::uint32_t rotation_type, bool swap_xy,
		std::int32_t screen)
{
	setup_screensize_uniforms(textures, screen_width, screen_height, screen);
	setup_screenscale_uniforms(scale_x, scale_y);
	setup_screenoffset_uniforms(offset_x, offset_y);
	setup_screencount_uniforms(screen_count);
	setup_sourcesize_uniform(prim);
	setup_targetsize_uniform(screen);
	setup_targetscale_uniform(screen);
	setup_rotationtype_uniform(rotation_type);
	setup_swapxy_uniform(swap_xy);
	setup_quaddims_uniform(prim);
	setup_screenindex_uniform(screen);
}

// Fills a uniform by name, and does nothing when the effect has none of that name, which lets
// every pass offer the full set. count is the number of floats and may not exceed 2, the size of
// the array.
void bgfx_chain_entry::set_floats(const char *name, float x, float y, int count) const
{
	bgfx_uniform *const uniform = m_effect->uniform(name);
	if (!uniform)
		return;
	const float values[2] = { x, y };
	uniform->set(values, sizeof(float) * std::size_t(count));
}

const std::string &bgfx_chain_entry::first_input_name(std::int32_t screen)
{
	// The joined name, such as "screen0" for texture "screen" on screen 0, is rebuilt when the
	// texture or the screen changes, which saves a string per frame. The pass must have at least
	// one input.
	const std::string &texture = m_inputs[0]->texture();
	if (m_input_name_screen != screen || m_input_texture != texture)
	{
		m_input_texture = texture;
		m_input_name = texture + std::to_string(screen);
		m_input_name_screen = screen;
	}
	return m_input_name;
}

void bgfx_chain_entry::setup_screensize_uniforms(texture_manager &textures, std::uint16_t screen_width, std::uint16_t screen_height, std::int32_t screen)
{
	float width = float(screen_width);
	float height = float(screen_height);
	if (!m_inputs.empty())
	{
		// The size of the first input's texture, when it can be found, wins over the size passed
		// in, so an effect reading a scaled target sees that target's dimensions.
		if (bgfx_texture_handle_provider *const provider = textures.provider(first_input_name(screen)))
		{
			width = float(provider->width());
			height = float(provider->height());
		}
	}
	set_floats("u_screen_dims", width, height, 2);
	// The reciprocals spare the shader a division: a width of 640 gives 0.0015625 per texel.
	set_floats("u_inv_screen_dims", 1.0f / width, 1.0f / height, 2);
}

void bgfx_chain_entry::setup_screenscale_uniforms(float scale_x, float scale_y)
{
	set_floats("u_screen_scale", scale_x, scale_y, 2);
}

void bgfx_chain_entry::setup_screenoffset_uniforms(float offset_x, float offset_y)
{
	set_floats("u_screen_offset", offset_x, offset_y, 2);
}

void bgfx_chain_entry::setup_screencount_uniforms(std::uint16_t screen_count)
{
	set_floats("u_screen_count", float(screen_count), 0.0f, 1);
}

void bgfx_chain_entry::setup_sourcesize_uniform(chain_manager::screen_prim &prim) const
{
	set_floats("u_source_dims", prim.tex_width, prim.tex_height, 2);
}

void bgfx_chain_entry::setup_targetsize_uniform(std::int32_t screen) const
{
	// Asking the effect first avoids a target lookup for effects that do not use the value. A pass
	// that draws to the window has no target, and the uniform keeps what it held.
	if (!m_effect->uniform("u_target_dims"))
		return;
	if (bgfx_target *const output = m_targets.target(std::uint32_t(screen), m_output))
		set_floats("u_target_dims", float(output->width()), float(output->height()), 2);
}

void bgfx_chain_entry::setup_targetscale_uniform(std::int32_t screen) const
{
	if (!m_effect->uniform("u_target_scale"))
		return;
	// A target has one scale for both axes, so it is given twice.
	if (bgfx_target *const output = m_targets.target(std::uint32_t(screen), m_output))
		set_floats("u_target_scale", float(output->scale()), float(output->scale()), 2);
}

void bgfx_chain_entry::setup_rotationtype_uniform(std::uint32_t rotation_type) const
{
	set_floats("u_rotation_type", float(rotation_type), 0.0f, 1);
}

void bgfx_chain_entry::setup_swapxy_uniform(bool swap_xy) const
{
	set_floats("u_swap_xy", swap_xy ? 1.0f : 0.0f, 0.0f, 1);
}

void bgfx_chain_entry::setup_quaddims_uniform(chain_manager::screen_prim &prim) const
{
	set_floats("u_quad_dims", float(prim.quad_width), float(prim.quad_height), 2);
}

void bgfx_chain_entry::setup_screenindex_uniform(std::int32_t screen) const
{
	set_floats("u_screen_index", float(screen), 0.0f, 1);
}

bgfx_chain::bgfx_chain(const std::string &name, const std::string &author, bool transform, target_manager &targets, const std::vector<bgfx_slider *> &sliders,
		const std::vector<bgfx_parameter *> &params, const std::vector<bgfx_chain_entry *> &entries, const std::vector<bgfx_target *> &target_list,
		std::uint32_t screen_index)
	: m_name(name), m_author(author), m_transform(transform), m_targets(targets), m_sliders(adopt_all(sliders)), m_params(adopt_all(params))
	, m_entries(adopt_all(entries)), m_target_list(target_list), m_screen_index(screen_index)
{
	// The names stay in step with m_target_list by index, which repopulate_targets() relies on,
	// and they outlive the targets themselves.
	for (bgfx_target *target : m_target_list)
		m_target_names.push_back(target->name());
}

bgfx_chain::~bgfx_chain()
{
	// all of it goes before the targets the passes draw into
	m_sliders.clear();
	m_params.clear();
	m_entries.clear();
	// Destroyed by name, since the pointers gathered at construction may since have been replaced.
	for (const std::string &name : m_target_names)
		m_targets.destroy_target(name, m_screen_index);
}

void bgfx_chain::repopulate_targets()
{
	// Fetches the pointers again after targets have been recreated under the same names.
	for (std::size_t i = 0; i < m_target_names.size(); ++i)
		if (bgfx_target *const target = m_targets.target(m_screen_index, m_target_names[i]))
			m_target_list[i] = target;
}

// Equals the number of views process() will use, as both ask skip(), provided no condition changes
// in between.
std::uint32_t bgfx_chain::applicable_passes() const
{
	std::uint32_t count = 0;
	for (const std::unique_ptr<bgfx_chain_entry> &entry : m_entries)
		if (!entry->skip())
			++count;
	return count;
}

namespace {

// Counts screens in device order from 0. A negative index matches none, and null means there is no
// such screen.
screen_device *nth_screen(running_machine &machine, std::int32_t index)
{
	std::int32_t count = 0;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device(), 255))
		if (count++ == index)
			return &screen;
	return nullptr;
}

std::uint32_t rotation_of(int orientation)
{
	// The tests run in order and the first match wins: an orientation of 7 passes all three and
	// gives 1. A value with a single bit set passes none and gives 0.
	if ((orientation & 5) == 5)
		return 1;
	if ((orientation & 3) == 3)
		return 2;
	if ((orientation & 6) == 6)
		return 3;
	return 0;
}

} // anonymous namespace

void bgfx_chain::process(chain_manager::screen_prim &prim, int view, std::int32_t screen, texture_manager &textures, osd_window &window, std::uint64_t blend)
{
	running_machine &machine = window.machine();
	screen_device *const screen_dev = screen >= 0 ? nth_screen(machine, screen) : nullptr;
	render_target *const target = window.target();
	std::uint16_t screen_count = 0;
	int orientation = 0;
	if (target)
	{
		if (const layout_view *const current = target->current_view())
			screen_count = std::uint16_t(current->screen_count());
		orientation = target->orientation();
	}
	const std::uint32_t rotation_type = rotation_of(orientation);
	const bool system_swap = (std::uint32_t(machine.system().flags) & machine_flags::SWAP_XY) != 0;
	// Two swaps cancel out, so the axes count as swapped when exactly one of the system and the
	// render target swaps them.
	const bool swap_xy = system_swap != ((orientation & ORIENTATION_SWAP_XY) != 0);

	float scale_x = 1.0f, scale_y = 1.0f, offset_x = 0.0f, offset_y = 0.0f;
	if (screen_dev && screen_dev->container())
	{
		const render_container &container = *screen_dev->container();
		// The effects get the inverse of the container's placement: an xscale of 2 is passed as
		// 0.5 and an offset of 0.1 as -0.1.
		scale_x = 1.0f / container.xscale();
		scale_y = 1.0f / container.yscale();
		offset_x = -container.xoffset();
		offset_y = -container.yoffset();
	}

	int current_view = view;
	for (const std::unique_ptr<bgfx_chain_entry> &entry : m_entries)
	{
		// A skipped pass uses no view number, so the views stay consecutive. bgfx draws views in
		// ascending order by default, which lets a pass read what an earlier one has just drawn.
		if (entry->skip())
			continue;
		entry->submit(current_view, prim, textures, screen_count, prim.quad_width, prim.quad_height, scale_x, scale_y, offset_x, offset_y,
				rotation_type, swap_xy, blend, screen);
		++current_view;
	}

	// each chain runs its parameters' clock from its own previous run
	const std::int64_t now = bx::getHPCounter();
	// The first run has no earlier time to measure from and moves the parameters by nothing.
	const std::int64_t delta = m_current_time ? now - m_current_time : 0;
	m_current_time = now;
	const double frequency = double(bx::getHPFrequency());
	// One second of counter ticks comes out as 0.001. The parameters move after the passes, so a
	// new value first shows in the next run.
	const double tick = (1000.0 / frequency) * (double(delta) / 1000000.0);
	for (const std::unique_ptr<bgfx_parameter> &param : m_params)
		param->tick(tick);
}

// Puts a pass in front of the one at index, reading source and the palette and drawing into
// "screen".
void bgfx_chain::insert_effect(std::uint32_t index, bgfx_effect *effect, const std::string &name, const std::string &source, chain_manager &chains)
{
	clear_state *const clear = new clear_state(BGFX_CLEAR_COLOR | BGFX_CLEAR_DEPTH | BGFX_CLEAR_STENCIL, 0, 1.0f, 0);
	std::vector<bgfx_input_pair *> inputs;
	inputs.push_back(new bgfx_input_pair(0, "s_tex", source, { }, "", chains, m_screen_index));
	inputs.push_back(new bgfx_input_pair(1, "s_pal", "palette", { }, "", chains, m_screen_index));

	struct made_uniform { const char *name; bgfx::UniformType::Enum type; float values[4]; int count; };
	static const made_uniform MADE[6] = {
		{ "s_tex", bgfx::UniformType::Sampler, { 1.0f }, 1 },
		{ "s_pal", bgfx::UniformType::Sampler, { 1.0f }, 1 },
		{ "u_tex_size0", bgfx::UniformType::Vec4, { 1.0f, 1.0f, 0.0f, 0.0f }, 4 },
		{ "u_tex_size1", bgfx::UniformType::Vec4, { 1.0f, 1.0f, 0.0f, 0.0f }, 4 },
		{ "u_inv_tex_size0", bgfx::UniformType::Vec4, { 1.0f, 1.0f, 0.0f, 0.0f }, 4 },
		{ "u_inv_tex_size1", bgfx::UniformType::Vec4, { 1.0f, 1.0f, 0.0f, 0.0f }, 4 }
	};
	std::vector<bgfx_entry_uniform *> uniforms;
	std::vector<bgfx_uniform *> made;
	// The last number of each entry is how many of its floats are used: 1 for the samplers, 4 for
	// the vectors.
	for (const made_uniform &entry : MADE)
	{
		bgfx_uniform *const uniform = new bgfx_uniform(entry.name, entry.type);
		made.push_back(uniform);
		uniforms.push_back(new bgfx_value_uniform(uniform, entry.values, entry.count));
	}
	// the pass takes over all of them
	auto pass = std::make_unique<bgfx_chain_entry>(name, effect, clear, std::vector<bgfx_suppressor *>(), inputs, uniforms, m_targets, "screen", false);
	for (bgfx_uniform *uniform : made)
		pass->adopt_uniform(uniform);
	// An index past the end appends: 9 in a chain of three passes puts the new one last.
	m_entries.insert(m_entries.begin() + std::min<std::size_t>(index, m_entries.size()), std::move(pass));

	const std::uint16_t width = chains.targets().width(target_manager::STYLE_GUEST, m_screen_index);
	const std::uint16_t height = chains.targets().height(target_manager::STYLE_GUEST, m_screen_index);
	// The old target has to go before another is made under its name. Passes look "screen" up at
	// each use and so find the new one.
	m_targets.destroy_target("screen", m_screen_index);
	m_targets.create_target("screen", bgfx::TextureFormat::RGBA8, width, height, target_manager::STYLE_GUEST, true, false, 1, m_screen_index);
}

void bgfx_chain::remove_effect(const std::string &name)
{
	// Removes every pass of that name, not just one added by insert_effect(), and leaves the
	// "screen" target in place.
	std::erase_if(m_entries, [&name] (const std::unique_ptr<bgfx_chain_entry> &entry) { return entry->name() == name; });
}
