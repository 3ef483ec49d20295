/*
 * Binds a texture to a sampler of an effect and lets the user swap that texture with a slider. At
 * each draw bind() looks up the image for the given screen, sets the size uniforms the effect has,
 * and assigns the texture to its stage. The slider's callback changes the texture name, which the
 * next bind() picks up. Without a list of textures no slider state is made and the name stays
 * fixed.
 */
#include "inputpair.h"

#include "bgfxutil.h"
#include "chainmanager.h"
#include "effect.h"
#include "sliderdirtynotifier.h"
#include "texture.h"
#include "texturemanager.h"
#include "uniform.h"

#include "osdwindow.h"

#include <algorithm>

bgfx_input_pair::bgfx_input_pair(int index, const std::string &sampler, const std::string &texture, const std::vector<std::string> &available_textures,
		const std::string &selection, chain_manager &chains, std::uint32_t screen)
	: m_index(index), m_sampler(sampler), m_texture(texture), m_available_textures(available_textures), m_selection(selection), m_chains(chains)
	, m_size_name("u_tex_size" + std::to_string(index)), m_inverse_size_name("u_inv_tex_size" + std::to_string(index))
{
	if (m_available_textures.empty())
		return;
	// The position in the list is the slider's value: the second texture gives 1.
	m_current_texture = std::int32_t(std::find(m_available_textures.begin(), m_available_textures.end(), m_texture) - m_available_textures.begin());
	create_selection_slider(screen);
}

bgfx_input_pair::~bgfx_input_pair() = default;

void bgfx_input_pair::bind(bgfx_effect *effect, std::int32_t screen) const
{
	// An effect without this sampler has no use for the texture, so nothing is bound, the sizes
	// included.
	bgfx_uniform *const sampler = effect->uniform(m_sampler);
	if (!sampler)
		return;
	texture_manager &textures = m_chains.textures();
	// Textures are kept for each screen under a numbered name: "screen" on screen 0 is "screen0".
	const std::string name = m_texture + std::to_string(screen);
	bgfx_texture_handle_provider *const provider = textures.provider(name);
	if (!provider)
		return;
	const float width = float(provider->width());
	const float height = float(provider->height());
	// Both size uniforms are optional; an effect that lacks one just goes without it.
	if (bgfx_uniform *const size = effect->uniform(m_size_name))
	{
		const float values[2] = { width, height };
		size->set(values, sizeof(values));
	}
	if (bgfx_uniform *const inverse = effect->uniform(m_inverse_size_name))
	{
		// A 256 by 128 texture gives 0.00390625 and 0.0078125, the step from one texel to the
		// next.
		const float values[2] = { 1.0f / width, 1.0f / height };
		inverse->set(values, sizeof(values));
	}
	bgfx::setTexture(std::uint8_t(m_index), sampler->handle(), textures.handle(name), sampling());
}

std::uint32_t bgfx_input_pair::sampling() const
{
	// the screen's image, point sampled whatever its source, is where the
	// picture is scaled to the window: it follows the filter setting, and
	// every other texture keeps the sampling it was made with
	if (m_texture != "screen")
		return UINT32_MAX;
	return bgfx_util::scaled_sampling(video_config.filter != 0);
}

// Serves as both setter and getter: SLIDER_UNCHANGED or an index outside the list changes nothing,
// and the current label and index are still reported.
std::int32_t bgfx_input_pair::texture_changed(std::int32_t, std::string *str, std::int32_t newval)
{
	if (newval != SLIDER_UNCHANGED && newval >= 0 && std::size_t(newval) < m_available_textures.size())
	{
		m_current_texture = newval;
		m_texture = m_available_textures[std::size_t(newval)];
		m_chains.slider_notifier().set_sliders_dirty();
	}
	if (str)
	{
		std::string label = m_texture;
		// The folder goes first, so that a dot in it cannot cut the name: "v1.2/mask" gives
		// "mask", and "luts/grille.png" gives "grille".
		const std::size_t slash = label.find_last_of('/');
		if (slash != std::string::npos)
			label.erase(0, slash + 1);
		const std::size_t dot = label.find_last_of('.');
		if (dot != std::string::npos)
			label.erase(dot);
		*str = label;
	}
	return m_current_texture;
}

int bgfx_input_pair::slider_changed(running_machine &, void *, int id, std::string *str, int newval)
{
	return texture_changed(id, str, newval);
}

void bgfx_input_pair::create_selection_slider(std::uint32_t screen)
{
	m_slider_state = std::make_unique<slider_state>();
	// The callback keeps this pointer, so the pair must stay at its address while the slider is in
	// use.
	m_slider_state->update = [this] (running_machine &machine, void *arg, int id, std::string *str, std::int32_t newval) {
		return slider_changed(machine, arg, id, str, newval);
	};
	m_slider_state->arg = this;
	m_slider_state->min_value = 0;
	m_slider_state->default_value = m_current_texture;
	// The range is inclusive: three textures give 0 to 2.
	m_slider_state->max_value = std::int32_t(m_available_textures.size()) - 1;
	m_slider_state->step = 1;
	m_slider_state->id = std::int32_t(screen);
	m_slider_state->description = "Window " + std::to_string(m_chains.window_index()) + ", Screen " + std::to_string(screen) + " " + m_selection + ":";

	m_selection_slider.text = m_slider_state->description;
	m_selection_slider.subtext.clear();
	m_selection_slider.flags = 0;
	// The menu item only points at the state, so copies from get_slider_list() must not outlive
	// this pair.
	m_selection_slider.ref = m_slider_state.get();
	m_selection_slider.type = ui::menu_item_type::SLIDER;
}

bool bgfx_input_pair::needs_sliders() const
{
	// A single texture leaves nothing to choose, so its slider is made but not listed.
	return m_chains.screen_count() > 0 && m_available_textures.size() > 1;
}

std::vector<ui::menu_item> bgfx_input_pair::get_slider_list() const
{
	if (!needs_sliders())
		return { };
	return { m_selection_slider };
}
