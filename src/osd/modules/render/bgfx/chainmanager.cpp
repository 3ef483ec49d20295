#include "chainmanager.h"

#include "optiontext.h"
#include "render.h"

#include "osdfile.h"
#include "strformat.h"

#include <sys/stat.h>

#include <cmath>

chain_manager::chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
		std::uint32_t window_index, slider_dirty_notifier &slider_notifier)
	: m_machine(machine), m_options(options), m_textures(textures), m_targets(targets), m_effects(effects)
	, m_window_index(window_index), m_slider_notifier(slider_notifier)
{
	refresh_available_chains();
	parse_chain_selections(option_text(m_options, "bgfx_screen_chains"));
}

chain_manager::~chain_manager() = default;

namespace {

std::uint16_t rounded_size(float from, float to)
{
	return std::uint16_t(std::int32_t(std::floor(std::fabs(to - from) + 0.5f)));
}

} // anonymous namespace

chain_manager::screen_prim::screen_prim(render_primitive *primitive)
	: prim(primitive)
	, screen_width(rounded_size(primitive->full_bounds.x0, primitive->full_bounds.x1))
	, screen_height(rounded_size(primitive->full_bounds.y0, primitive->full_bounds.y1))
	, quad_width(rounded_size(primitive->bounds.x0, primitive->bounds.x1))
	, quad_height(rounded_size(primitive->bounds.y0, primitive->bounds.y1))
	, tex_width(float(primitive->texture.width))
	, tex_height(float(primitive->texture.height))
	, rowpixels(std::int32_t(primitive->texture.rowpixels))
	, palette_length(primitive->texture.palette_length)
	, flags(primitive->flags)
{
}

void chain_manager::refresh_available_chains()
{
	m_available_chains.clear();
	m_available_chains.push_back({ "none", "" });
	std::string root;
	osd_subst_env(root, util::string_format("%s/chains", option_text(m_options, "bgfx_path")));
	std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
	find_available_chains(root, "", visited);
}

// A folder reached again, through a link or a bind mount, is skipped: its
// chains are listed already, and a loop would never end.
void chain_manager::find_available_chains(const std::string &root, const std::string &path, std::set<std::pair<std::uint64_t, std::uint64_t>> &visited)
{
	const std::string folder_path = root + path;
	struct stat info;
	if (::stat(folder_path.c_str(), &info) != 0)
		return;
	if (!visited.emplace(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)).second)
		return;
	const osd::directory::ptr folder = osd::directory::open(folder_path);
	if (!folder)
		return;
	static constexpr std::size_t SUFFIX_LENGTH = 5;   // ".json"
	for (const osd::directory::entry *entry = folder->read(); entry; entry = folder->read())
	{
		const std::string name = entry->name;
		if (entry->type == osd::directory::entry::entry_type::FILE)
		{
			if (name.size() > SUFFIX_LENGTH && name.compare(name.size() - SUFFIX_LENGTH, SUFFIX_LENGTH, ".json") == 0)
				m_available_chains.push_back({ name.substr(0, name.size() - SUFFIX_LENGTH), path });
		}
		else if (entry->type == osd::directory::entry::entry_type::DIR && name != "." && name != "..")
		{
			find_available_chains(root, path + "/" + name, visited);
		}
	}
}

// windows are separated by colons, the screens of a window by commas
std::vector<std::string> chain_manager::split_option_string(const std::string &value) const
{
	std::vector<std::string> entries;
	std::uint32_t window = 0;
	std::size_t start = 0;
	for (std::size_t i = 0; i <= value.size(); ++i)
	{
		if (i < value.size() && value[i] != ',' && value[i] != ':')
			continue;
		if (window == m_window_index)
			entries.push_back(value.substr(start, i - start));
		if (i < value.size() && value[i] == ':')
			++window;
		start = i + 1;
	}
	return entries;
}

void chain_manager::parse_chain_selections(const std::string &value)
{
	std::vector<std::string> entries = split_option_string(value);
	if (entries.empty())
		entries.push_back("default");
	while (m_current_chain.size() < entries.size())
	{
		m_screen_chains.emplace_back();
		m_chain_names.emplace_back();
		m_current_chain.push_back(CHAIN_NONE);
	}
	for (std::size_t i = 0; i < entries.size(); ++i)
	{
		m_current_chain[i] = CHAIN_NONE;
		m_chain_names[i].clear();
		for (std::size_t j = 0; j < m_available_chains.size(); ++j)
		{
			if (m_available_chains[j].name == entries[i])
			{
				m_current_chain[i] = std::int32_t(j);
				m_chain_names[i] = m_available_chains[j].name;
				break;
			}
		}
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
	return screen < m_screen_count && screen < m_current_chain.size() && m_current_chain[screen] != CHAIN_NONE && m_screen_chains[screen];
}

bgfx_chain *chain_manager::screen_chain(std::uint32_t screen) const
{
	if (screen >= m_screen_chains.size())
		return m_screen_chains.back().get();
	return m_screen_chains[screen].get();
}
