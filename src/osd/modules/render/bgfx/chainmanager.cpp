/*
 * Finds the chain files below the bgfx path, loads the one selected for each screen and runs them
 * over a frame's screen primitives. In a frame update_screen_textures comes first: it records the
 * screen primitives, uploads their pixels and palettes, and inserts conversion or adjustment
 * passes into the chains. process_screen_chains then works from those records, sizes the targets
 * and gives each loaded chain the next free views. Chains are not loaded by the constructor but
 * when the number of screens changes, on reload_chains, or when a selection slider moves.
 */
#include "chainmanager.h"

#include "bgfxutil.h"
#include "chainreader.h"
#include "effectmanager.h"
#include "chainslider.h"
#include "inputpair.h"
#include "optiontext.h"
#include "sliderdirtynotifier.h"
#include "target.h"
#include "texture.h"
#include "texturemanager.h"
#include "device/gamedrv.h"
#include "machine/machine.h"
#include "osdwindow.h"
#include "render/render.h"

#include "osdcore.h"
#include "osdfile.h"
#include "strformat.h"

#include <sys/stat.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

chain_manager::chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
		std::uint32_t window_index, slider_dirty_notifier &slider_notifier)
	: m_machine(machine), m_options(options), m_textures(textures), m_targets(targets), m_effects(effects)
	, m_window_index(window_index), m_slider_notifier(slider_notifier)
{
	// The names in the option are looked up in the list of available chains, so the list has to
	// exist first. Only indexes are stored here; the chain files are read later, by
	// update_screen_count.
	refresh_available_chains();
	parse_chain_selections(option_text(m_options, "bgfx_screen_chains"));
	init_texture_converters();
}

chain_manager::~chain_manager()
{
	destroy_chains();
	// the screens' textures are this manager's own, whoever holds their names now
	for (std::vector<std::unique_ptr<bgfx_texture>> *list : { &m_screen_textures, &m_screen_palettes })
	{
		for (std::unique_ptr<bgfx_texture> &texture : *list)
		{
			// Texture names carry only the screen index, so another manager using the same
			// texture_manager may have put its own texture under the name. The entry is withdrawn
			// only while it still points here.
			if (texture && m_textures.provider(texture->name()) == texture.get())
				m_textures.add_provider(texture->name(), nullptr);
			texture.reset();
		}
	}
}

void chain_manager::init_texture_converters()
{
	// The table is indexed by texture format. A slot left null means that no conversion pass is
	// inserted for that format.
	m_converters.assign(5, nullptr);
	m_converters[TEXFORMAT_PALETTE16] = m_effects.effect("misc/texconv_palette16");
	m_converters[TEXFORMAT_RGB32] = m_effects.effect("misc/texconv_rgb32");
	m_converters[TEXFORMAT_YUY16] = m_effects.effect("misc/texconv_yuy16");
	m_adjuster = m_effects.effect("misc/bcg_adjust");
}

namespace {

// clamped in u and v, point sampled
constexpr std::uint32_t SCREEN_SAMPLING = 0x54a;

std::uint16_t rounded_size(float from, float to)
{
	return std::uint16_t(std::int32_t(std::floor(std::fabs(to - from) + 0.5f)));
}

// nothing may sample a screen texture once it is gone
void drop_texture(texture_manager &textures, std::unique_ptr<bgfx_texture> &texture, const std::string &name)
{
	// The name is withdrawn while the texture still exists. It may be a reference into that
	// texture, so it must not be read after the reset.
	textures.add_provider(name, nullptr);
	texture.reset();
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
	// "none" has to be entry 0, because CHAIN_NONE is 0 and the selections are indexes into this
	// list.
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
	// stat follows links, so a linked folder shows the device and inode of its target and is
	// recognised. A missing root is passed over in silence and leaves only "none" to choose.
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
			// The strict size test leaves out a file called just ".json". A file soft.json in the
			// folder crt becomes the name "soft" with the path "/crt".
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
	// The loop runs one step past the last character, so that the end of the string closes the
	// last entry like a separator. For "a,b:c" window 0 gets "a" and "b", window 1 gets "c" and
	// window 2 gets nothing.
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
	// A window with no part of its own in the option asks for the chain named "default".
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
			// Only the file name is compared, not its folder. When two folders hold a chain of the
			// same name, the one listed first is taken.
			if (m_available_chains[j].name == entries[i])
			{
				m_current_chain[i] = std::int32_t(j);
				m_chain_names[i] = m_available_chains[j].name;
				break;
			}
		}
		// a chain the user asked for that is not there would otherwise
		// leave the screen plain without a word
		if ((m_current_chain[i] == CHAIN_NONE) && (entries[i] != "none"))
			osd_printf_warning("bgfx: no chain '%s' (option bgfx_screen_chains) in %s/chains: screen %u is drawn without post processing\n",
					entries[i], option_text(m_options, "bgfx_path"), unsigned(i));
	}
}

// Reads and builds one chain file; the caller owns the result. Every failure prints a warning and
// returns null, and process_screen_chains passes over a screen whose chain is null.
bgfx_chain *chain_manager::load_chain(std::string name, std::uint32_t screen)
{
	static constexpr std::size_t SUFFIX_LENGTH = 5;   // ".json"
	if (name.size() < SUFFIX_LENGTH || name.compare(name.size() - SUFFIX_LENGTH, SUFFIX_LENGTH, ".json") != 0)
		name += ".json";
	std::string path;
	osd_subst_env(path, util::string_format("%s/chains/", option_text(m_options, "bgfx_path")));
	path += name;

	std::string text;
	if (!osd_file::read_whole(path, text, 0, bgfx_util::JSON_BYTES_MAX))
	{
		// a missing file is said as it always was; anything else with its reason
		std::string const why = (errno == EFBIG) ? util::string_format(" (it is larger than %u bytes)", unsigned(bgfx_util::JSON_BYTES_MAX))
				: (errno != ENOENT) ? " (" + osd_open_failure_reason(path, errno) + ")" : std::string();
		osd_printf_warning("Unable to open chain file %s%s, falling back to no post processing\n", path, why);
		return nullptr;
	}
	rapidjson::Document document;
	const std::string error = bgfx_util::parse_json(document, text.c_str(), text.size());
	if (!error.empty())
	{
		osd_printf_warning("Unable to parse chain %s. Errors returned:\n", path);
		osd_printf_warning("%s\n", error);
		return nullptr;
	}
	bgfx_chain *const chain = chain_reader::read_from_value(document, name + ": ", *this, screen);
	if (!chain)
		osd_printf_warning("Unable to load chain %s, falling back to no post processing\n", path);
	return chain;
}

void chain_manager::load_chains()
{
	for (std::size_t i = 0; i < m_current_chain.size(); ++i)
	{
		// The slot is left as it is, which is why the callers run destroy_chains first; an old
		// chain would otherwise stay under a selection of none.
		if (m_current_chain[i] == CHAIN_NONE)
			continue;
		const chain_desc &desc = m_available_chains[std::size_t(m_current_chain[i])];
		m_chain_names[i] = desc.name;
		// A chain that fails to load leaves a null slot while m_current_chain keeps the selection,
		// so both have to be tested before a chain is used.
		m_screen_chains[i].reset(load_chain(desc.path + "/" + desc.name, std::uint32_t(i)));
	}
}

void chain_manager::destroy_chains()
{
	for (std::unique_ptr<bgfx_chain> &chain : m_screen_chains)
		chain.reset();
}

// Slider values are not carried over here; slider_changed saves and restores them itself.
void chain_manager::reload_chains()
{
	destroy_chains();
	load_chains();
}

void chain_manager::repopulate_all_targets()
{
	for (std::unique_ptr<bgfx_chain> &chain : m_screen_chains)
		if (chain)
			chain->repopulate_targets();
}

std::uint32_t chain_manager::count_screens(render_primitive *prim)
{
	std::uint32_t screens = 0;
	for (; prim; prim = prim->next())
	{
		if (!(prim->flags & PRIMFLAG_SCREENTEX_MASK))
			continue;
		if (screens < m_screen_prims.size())
			m_screen_prims[screens] = screen_prim(prim);
		else
			m_screen_prims.emplace_back(prim);
		++screens;
	}
	// A frame without screens leaves m_screen_count and the loaded chains alone, so nothing has to
	// be loaded again when the same number of screens comes back.
	if (screens > 0)
	{
		update_screen_count(screens);
		m_targets.update_screen_count(screens);
	}
	m_screen_prims.resize(screens);
	return screens;
}

void chain_manager::update_screen_count(std::uint32_t count)
{
	// This runs for every frame with screens, so the early return keeps the chain files from being
	// read each time. m_screen_count starts at 0, so the first such frame loads the chains.
	if (count == m_screen_count)
		return;
	m_slider_notifier.set_sliders_dirty();
	m_screen_count = count;
	while (m_current_chain.size() < count)
	{
		m_screen_chains.emplace_back();
		m_chain_names.emplace_back();
		m_current_chain.push_back(CHAIN_NONE);
	}
	for (std::uint32_t screen = std::uint32_t(m_selection_sliders.size()); screen < count; ++screen)
		create_selection_slider(screen);
	reload_chains();
}

void chain_manager::update_screen_texture(std::uint32_t screen, screen_prim &record)
{
	render_primitive &prim = *record.prim;
	const std::uint16_t width = std::uint16_t(std::int32_t(record.tex_width));
	const std::uint16_t height = std::uint16_t(std::int32_t(record.tex_height));
	if (m_screen_textures.size() <= screen)
		m_screen_textures.resize(screen + 1);
	if (m_screen_palettes.size() <= screen)
		m_screen_palettes.resize(screen + 1);
	while (m_names.size() <= screen)
	{
		const std::string index = std::to_string(m_names.size());
		m_names.push_back({ "source" + index, "screen" + index, "palette" + index });
	}
	const screen_names &names = m_names[screen];
	std::unique_ptr<bgfx_texture> &texture = m_screen_textures[screen];
	std::unique_ptr<bgfx_texture> &palette = m_screen_palettes[screen];

	const std::uint32_t format = (record.flags & PRIMFLAG_TEXFORMAT_MASK) >> PRIMFLAG_TEXFORMAT_SHIFT;
	bgfx_effect *const converter = format < m_converters.size() ? m_converters[format] : nullptr;
	// without the adjustment effect nothing can adjust the screen
	const bool needs_adjust = prim.texture.palette && format != TEXFORMAT_PALETTE16 && m_adjuster;
	// The raw texture is called "source" when a pass has to turn it into "screen", and takes the
	// "screen" name itself when there is nothing to do. For screen 0 that is "source0" or
	// "screen0".
	const std::string &name = (converter || needs_adjust) ? names.source : names.screen;
	bgfx_chain *const chain = screen < m_screen_chains.size() ? m_screen_chains[screen].get() : nullptr;

	// Back at neutral settings the container gives no table: the adjustment
	// pass goes, or it would go on applying the last table it had. Without a
	// conversion pass its "screen" target goes too, before the texture takes
	// that name.
	if (chain && !needs_adjust && chain->has_adjuster())
	{
		chain->remove_effect("XXadjust");
		chain->set_has_adjuster(false);
		if (!chain->has_converter())
			m_targets.destroy_target("screen", screen);
	}

	bgfx::TextureFormat::Enum dst_format = bgfx::TextureFormat::RGBA8;
	std::uint16_t pitch = width;
	const bgfx::Memory *const data = bgfx_util::vexo_texture_data_to_bgfx_texture_data(dst_format, record.flags & PRIMFLAG_TEXFORMAT_MASK, width, height,
			record.rowpixels, prim.texture.palette, prim.texture.base, &pitch);

	// a change of size, of layout format or of name needs a texture of its own
	if (texture && (texture->width() != width || texture->height() != height || texture->format() != dst_format || texture->name() != name))
	{
		// The palette texture goes as well; it is made again below if the primitive still has a
		// table.
		drop_texture(m_textures, texture, texture->name());
		if (palette)
			drop_texture(m_textures, palette, names.palette);
	}
	if (texture)
	{
		texture->update(data, pitch);
	}
	else
	{
		texture = std::make_unique<bgfx_texture>(name, dst_format, width, height, data, SCREEN_SAMPLING, pitch);
		m_textures.add_provider(name, texture.get());
	}

	if (!prim.texture.palette && palette)
	{
		// no table any more: nothing may sample the last one
		drop_texture(m_textures, palette, names.palette);
	}
	else if (prim.texture.palette)
	{
		// The palette is laid out in rows of up to 256 colours: 32 entries give 32 by 1, 300 give
		// 256 by 2 and 768 give 256 by 3.
		const std::uint32_t length = record.palette_length;
		const std::uint16_t palette_width = std::uint16_t(std::min<std::uint32_t>(length, 256));
		const std::uint16_t palette_height = std::uint16_t(std::max<std::uint32_t>((length + 255) / 256, 1));
		m_palette.resize(std::size_t(palette_width) * palette_height * 4);
		// A table that does not fill its last row is shorter than the texture: 300 colours are
		// 1200 bytes of 2048. Going through m_palette keeps bgfx::copy from reading past the end
		// of the table.
		std::memcpy(m_palette.data(), prim.texture.palette, std::size_t(length) * 4);
		const bgfx::Memory *const colours = bgfx::copy(m_palette.data(), std::uint32_t(m_palette.size()));
		// a palette of another length needs a texture of its own
		if (palette && (palette->width() != palette_width || palette->height() != palette_height))
			drop_texture(m_textures, palette, names.palette);
		if (palette)
		{
			palette->update(colours, 0xffff);
		}
		else
		{
			palette = std::make_unique<bgfx_texture>(names.palette, bgfx::TextureFormat::BGRA8, palette_width, palette_height, colours,
					SCREEN_SAMPLING, std::uint16_t(palette_width * 4));
			m_textures.add_provider(names.palette, palette.get());
		}
	}

	if (!chain)
		return;
	if (needs_adjust && !chain->has_adjuster())
	{
		// The adjustment has to come after the conversion. Behind a converter that is already
		// there it goes to index 1; if both are new it goes to 0, and the converter inserted next
		// at 0 pushes it to 1. It reads "screen", the conversion's output, or "source" when there
		// is no conversion.
		chain->insert_effect(chain->has_converter() ? 1 : 0, m_adjuster, "XXadjust", converter ? "screen" : "source", *this);
		chain->set_has_adjuster(true);
	}
	if (converter && !chain->has_converter())
	{
		chain->insert_effect(0, converter, "XXconvert", "source", *this);
		chain->set_has_converter(true);
	}
}

std::uint32_t chain_manager::update_screen_textures(std::uint32_t, render_primitive *starting_prim, osd_window &)
{
	// This may reload every chain, so it has to finish before passes are inserted into them.
	const std::uint32_t screens = count_screens(starting_prim);
	for (std::uint32_t screen = 0; screen < screens; ++screen)
		update_screen_texture(screen, m_screen_prims[screen]);
	return screens;
}

std::uint32_t chain_manager::process_screen_quad(std::uint32_t view, std::uint32_t screen, screen_prim &prim, osd_window &window)
{
	// The caller has made sure that the chain exists. The guest size is the texture's own, without
	// the swap of sides applied to the native size.
	if (m_targets.update_target_sizes(screen, std::uint16_t(std::int32_t(prim.tex_width)), std::uint16_t(std::int32_t(prim.tex_height)), target_manager::STYLE_GUEST))
		repopulate_all_targets();
	bgfx_chain *const chain = m_screen_chains[screen].get();
	const std::uint32_t blend = (prim.flags & PRIMFLAG_BLENDMODE_MASK) >> PRIMFLAG_BLENDMODE_SHIFT;
	chain->process(prim, int(view), std::int32_t(screen), m_textures, window, bgfx_util::get_blend_state(blend));
	return chain->applicable_passes();
}

std::uint32_t chain_manager::process_screen_chains(std::uint32_t view, osd_window &window)
{
	std::uint32_t sum = 0;
	const bool system_swap = (std::uint32_t(m_machine.system().flags) & machine_flags::SWAP_XY) != 0;
	render_target *const target = window.target();
	const bool target_swap = target && (target->orientation() & ORIENTATION_SWAP_XY);
	for (std::uint32_t screen = 0; screen < m_screen_prims.size(); ++screen)
	{
		if (screen >= m_current_chain.size() || m_current_chain[screen] == CHAIN_NONE || !m_screen_chains[screen])
			continue;
		screen_prim &prim = m_screen_prims[screen];
		std::uint16_t width = prim.screen_width;
		std::uint16_t height = prim.screen_height;
		// A swap in the system and one in the target cancel out, so the sides change places only
		// when just one of them is set: 320 by 240 then becomes 240 by 320. A window without a
		// target counts as not swapped.
		if (system_swap != target_swap)
			std::swap(width, height);
		if (m_targets.update_target_sizes(screen, width, height, target_manager::STYLE_NATIVE))
			repopulate_all_targets();
		sum += process_screen_quad(view + sum, screen, prim, window);
	}
	// An invalid handle makes bgfx draw to the default back buffer. This is set for the first view
	// after the chains, which the result does not count; if no chain ran, it is the view passed
	// in.
	bgfx::setViewFrameBuffer(bgfx::ViewId(view + sum), BGFX_INVALID_HANDLE);
	return sum;
}

void chain_manager::create_selection_slider(std::uint32_t screen)
{
	if (screen < m_selection_sliders.size())
		return;
	auto state = std::make_unique<slider_state>();
	state->update = [this] (running_machine &machine, void *arg, int id, std::string *str, std::int32_t newval) {
		return slider_changed(machine, arg, id, str, newval);
	};
	state->arg = this;
	state->min_value = 0;
	state->default_value = screen < m_current_chain.size() ? m_current_chain[screen] : CHAIN_NONE;
	// The slider value is an index into m_available_chains, from "none" at 0 to the last chain.
	state->max_value = std::int32_t(m_available_chains.size()) - 1;
	state->step = 1;
	state->id = std::int32_t(screen);
	state->description = "Window " + std::to_string(m_window_index) + ", Screen " + std::to_string(screen) + " Effect:";

	ui::menu_item item;
	item.text = state->description;
	item.subtext.clear();
	item.flags = 0;
	item.ref = state.get();
	item.type = ui::menu_item_type::SLIDER;
	m_selection_sliders.push_back(item);
	m_core_sliders.push_back(std::move(state));
}

// With SLIDER_UNCHANGED this only reports the current index and, if str is given, its chain name.
// Another value becomes the new selection and reloads the chains of all screens.
int chain_manager::slider_changed(running_machine &, void *, int id, std::string *str, int newval)
{
	if (id < 0 || std::size_t(id) >= m_current_chain.size())
		return 0;
	if (newval != SLIDER_UNCHANGED)
	{
		m_current_chain[std::size_t(id)] = newval;
		// The old chains are still loaded here, and their values must be read before
		// destroy_chains frees them. Without this the screens whose selection did not change would
		// lose their settings too.
		const std::vector<std::vector<float>> saved = slider_settings();
		destroy_chains();
		load_chains();
		// The changed screen is left out, because its saved values belong to the sliders of its
		// former chain.
		restore_slider_settings(id, saved);
		// Menu items handed out earlier point into sliders that are gone now, so the list has to
		// be fetched again.
		m_slider_notifier.set_sliders_dirty();
	}
	const std::int32_t current = m_current_chain[std::size_t(id)];
	if (str && current >= 0 && std::size_t(current) < m_available_chains.size())
		*str = util::string_format("%s", m_available_chains[std::size_t(current)].name);
	return current;
}

bool chain_manager::needs_sliders() const
{
	return m_screen_count > 0 && m_available_chains.size() > 1;
}

std::vector<ui::menu_item> chain_manager::get_slider_list() const
{
	std::vector<ui::menu_item> sliders;
	if (!needs_sliders())
		return sliders;
	for (std::size_t screen = 0; screen < m_screen_count && screen < m_screen_chains.size(); ++screen)
	{
		if (screen < m_selection_sliders.size())
			sliders.push_back(m_selection_sliders[screen]);
		const bgfx_chain *const chain = m_screen_chains[screen].get();
		if (!chain)
			continue;
		for (const std::unique_ptr<bgfx_chain_entry> &entry : chain->entries())
			for (const std::unique_ptr<bgfx_input_pair> &input : entry->inputs())
				for (const ui::menu_item &item : input->get_slider_list())
					sliders.push_back(item);
		for (const std::unique_ptr<bgfx_slider> &slider : chain->sliders())
		{
			ui::menu_item item;
			item.text = slider->core_slider()->description;
			item.flags = 0;
			item.ref = slider->core_slider();
			item.type = ui::menu_item_type::SLIDER;
			sliders.push_back(item);
		}
		// The separator follows a chain's own sliders; a chain that has only input pair sliders
		// gets none.
		if (!chain->sliders().empty())
		{
			ui::menu_item separator;
			separator.text = "---";
			separator.flags = 0;
			separator.ref = nullptr;
			separator.type = ui::menu_item_type::SEPARATOR;
			sliders.push_back(separator);
		}
	}
	return sliders;
}

std::vector<std::vector<float>> chain_manager::slider_settings() const
{
	std::vector<std::vector<float>> settings;
	if (!needs_sliders() || m_screen_chains.empty())
		return settings;
	for (std::size_t screen = 0; screen < m_screen_count && screen < m_screen_chains.size(); ++screen)
	{
		// A screen without a chain still gets an empty entry, so that the outer index stays the
		// screen number.
		settings.emplace_back();
		if (const bgfx_chain *const chain = m_screen_chains[screen].get())
			for (const std::unique_ptr<bgfx_slider> &slider : chain->sliders())
				settings.back().push_back(slider->value());
	}
	return settings;
}

// an edited file or a chain that failed before may hold another number of sliders
void chain_manager::restore_slider_settings(std::int32_t skip, const std::vector<std::vector<float>> &saved)
{
	if (!needs_sliders() || m_screen_chains.empty())
		return;
	for (std::size_t screen = 0; screen < m_screen_count && screen < m_screen_chains.size() && screen < saved.size(); ++screen)
	{
		bgfx_chain *const chain = m_screen_chains[screen].get();
		if (std::int32_t(screen) == skip || !chain)
			continue;
		// Values go back by position, not by name: with five saved values and three sliders now,
		// the first three are restored.
		const std::size_t count = std::min(saved[screen].size(), chain->sliders().size());
		for (std::size_t j = 0; j < count; ++j)
			chain->sliders()[j]->import(saved[screen][j]);
	}
}

bool chain_manager::has_applicable_chain(std::uint32_t screen) const
{
	return screen < m_screen_count && screen < m_current_chain.size() && m_current_chain[screen] != CHAIN_NONE && m_screen_chains[screen];
}

bgfx_chain *chain_manager::screen_chain(std::uint32_t screen) const
{
	if (m_screen_chains.empty())
		return nullptr;
	// A screen past the end gets the chain of the last slot, which may be null like the others.
	if (screen >= m_screen_chains.size())
		return m_screen_chains.back().get();
	return m_screen_chains[screen].get();
}
