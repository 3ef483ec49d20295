#include "chainmanager.h"

#include "optiontext.h"
#include "render.h"

chain_manager::chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
		std::uint32_t window_index, slider_dirty_notifier &slider_notifier)
	: m_machine(machine), m_options(options), m_textures(textures), m_targets(targets), m_effects(effects)
	, m_window_index(window_index), m_slider_notifier(slider_notifier)
{
	// windows are separated by colons, the screens of a window by commas
	const std::string chains = option_text(m_options, "bgfx_screen_chains");
	std::uint32_t window = 0;
	std::string name;
	for (std::size_t i = 0; i <= chains.size(); ++i)
	{
		const char c = i < chains.size() ? chains[i] : ':';
		if (c == ',' || c == ':')
		{
			if (window == m_window_index)
				m_chain_names.push_back(name);
			name.clear();
			if (c == ':')
				++window;
			continue;
		}
		name += c;
	}
}

std::uint32_t chain_manager::update_screen_textures(std::uint32_t view, render_primitive *starting_prim, osd_window &window)
{
	(void)view;
	(void)window;
	std::uint32_t screens = 0;
	for (render_primitive *prim = starting_prim; prim; prim = prim->next())
		if (prim->flags & PRIMFLAG_SCREENTEX_MASK)
			++screens;
	m_screen_count = screens;
	return screens;
}

std::uint32_t chain_manager::process_screen_chains(std::uint32_t view, osd_window &window)
{
	(void)view;
	(void)window;
	return 0;
}

bool chain_manager::has_applicable_chain(std::uint32_t screen) const
{
	(void)screen;
	return false;
}

bgfx_chain *chain_manager::screen_chain(std::uint32_t screen) const
{
	(void)screen;
	return nullptr;
}
