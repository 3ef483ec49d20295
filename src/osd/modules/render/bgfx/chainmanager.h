// The screens' post-processing chains of one window: the chain files there
// are, and which of them each screen selects. This build loads no chain yet:
// every screen is drawn without post-processing.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H

#include "uimenuitem.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

// a chain file: its name without ".json", and its folder below the chain
// root ("" at the root, otherwise "/" and the folders joined with "/")
struct chain_desc
{
	std::string name;
	std::string path;
};

class chain_manager
{
public:
	static constexpr std::int32_t CHAIN_NONE = 0;

	chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
			std::uint32_t window_index, slider_dirty_notifier &slider_notifier);

	// the number of screen primitives in the list
	std::uint32_t update_screen_textures(std::uint32_t view, render_primitive *starting_prim, osd_window &window);
	// the views the chains used
	std::uint32_t process_screen_chains(std::uint32_t view, osd_window &window);
	bool has_applicable_chain(std::uint32_t screen) const;
	bgfx_chain *screen_chain(std::uint32_t screen) const;
	std::vector<ui::menu_item> get_slider_list() const { return { }; }

	// the chain selected for each screen, empty for none
	const std::vector<std::string> &chain_names() const { return m_chain_names; }
	// by screen, the index into available_chains(); CHAIN_NONE for none
	const std::vector<std::int32_t> &current_chain() const { return m_current_chain; }
	// "none" first, then the chain files in the order the folders list them
	const std::vector<chain_desc> &available_chains() const { return m_available_chains; }
	std::uint32_t screen_count() const { return m_screen_count; }

	running_machine &machine() const { return m_machine; }
	core_options &options() const { return m_options; }
	texture_manager &textures() const { return m_textures; }
	target_manager &targets() const { return m_targets; }
	effect_manager &effects() const { return m_effects; }
	std::uint32_t window_index() const { return m_window_index; }
	slider_dirty_notifier &slider_notifier() const { return m_slider_notifier; }

private:
	void refresh_available_chains();
	void find_available_chains(const std::string &root, const std::string &path, std::set<std::pair<std::uint64_t, std::uint64_t>> &visited);
	std::vector<std::string> split_option_string(const std::string &value) const;
	void parse_chain_selections(const std::string &value);

	running_machine &m_machine;
	core_options &m_options;
	texture_manager &m_textures;
	target_manager &m_targets;
	effect_manager &m_effects;
	std::uint32_t m_window_index;
	slider_dirty_notifier &m_slider_notifier;
	std::uint32_t m_screen_count = 0;
	std::vector<chain_desc> m_available_chains;
	std::vector<std::unique_ptr<bgfx_chain>> m_screen_chains;
	std::vector<std::string> m_chain_names;
	std::vector<std::int32_t> m_current_chain;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
