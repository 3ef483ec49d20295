// The screens' post-processing chains of one window. This build loads no
// chain: every screen is drawn without post-processing.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H

#include "uimenuitem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class effect_manager;
class core_options;
class osd_window;
class render_primitive;
class running_machine;
class slider_dirty_notifier;
class target_manager;
class texture_manager;

class bgfx_chain
{
public:
	bool transform() const { return m_transform; }

private:
	bool m_transform = false;
};

class chain_manager
{
public:
	chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
			std::uint32_t window_index, slider_dirty_notifier &slider_notifier);

	// the number of screen primitives in the list
	std::uint32_t update_screen_textures(std::uint32_t view, render_primitive *starting_prim, osd_window &window);
	// the views the chains used
	std::uint32_t process_screen_chains(std::uint32_t view, osd_window &window);
	bool has_applicable_chain(std::uint32_t screen) const;
	bgfx_chain *screen_chain(std::uint32_t screen) const;
	std::vector<ui::menu_item> get_slider_list() const { return { }; }

	// the chain names "bgfx_screen_chains" gives this window, by screen
	const std::vector<std::string> &chain_names() const { return m_chain_names; }
	std::uint32_t screen_count() const { return m_screen_count; }

	running_machine &machine() const { return m_machine; }
	core_options &options() const { return m_options; }
	texture_manager &textures() const { return m_textures; }
	target_manager &targets() const { return m_targets; }
	effect_manager &effects() const { return m_effects; }
	std::uint32_t window_index() const { return m_window_index; }
	slider_dirty_notifier &slider_notifier() const { return m_slider_notifier; }

private:
	running_machine &m_machine;
	core_options &m_options;
	texture_manager &m_textures;
	target_manager &m_targets;
	effect_manager &m_effects;
	std::uint32_t m_window_index;
	slider_dirty_notifier &m_slider_notifier;
	std::vector<std::string> m_chain_names;
	std::uint32_t m_screen_count = 0;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
