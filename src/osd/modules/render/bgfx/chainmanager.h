// The screens' post-processing chains of one window: the chain files there
// are, and which of them each screen selects; a loaded chain and its passes.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H

#include "uimenuitem.h"

#include "ui/slider.h"
#include "ui/sliderchangednotifier.h"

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

class bgfx_chain;
class bgfx_chain_entry;
class bgfx_effect;
class bgfx_entry_uniform;
class bgfx_input_pair;
class bgfx_parameter;
class bgfx_slider;
class bgfx_suppressor;
class bgfx_target;
class bgfx_texture;
class bgfx_uniform;
class clear_state;
namespace bgfx { struct TransientVertexBuffer; }

// a chain file: its name without ".json", and its folder below the chain
// root ("" at the root, otherwise "/" and the folders joined with "/")
struct chain_desc
{
	std::string name;
	std::string path;
};

// One manager serves one window. It owns the loaded chains, the screens' textures and the slider
// states; what it holds by reference is borrowed and has to outlive it.
class chain_manager : public slider_changed_notifier
{
public:
	// Also the index of the "none" entry in the list of available chains; the two must stay in
	// step.
	static constexpr std::int32_t CHAIN_NONE = 0;

	// one screen primitive of the frame, with its sizes rounded
	struct screen_prim
	{
		screen_prim() = default;
		explicit screen_prim(render_primitive *prim);

		// Borrowed from the frame's primitive list. The records are refilled by
		// update_screen_textures, and the pointer must not be used once that list is gone.
		render_primitive *prim = nullptr;
		// Taken from the primitive's full_bounds; the quad size below comes from its bounds and
		// can differ.
		std::uint16_t screen_width = 0;
		std::uint16_t screen_height = 0;
		std::uint16_t quad_width = 0;
		std::uint16_t quad_height = 0;
		float tex_width = 0.0f;
		float tex_height = 0.0f;
		std::int32_t rowpixels = 0;
		std::uint32_t palette_length = 0;
		// The primitive's flag word, from which the texture format and the blend mode are masked
		// and shifted out.
		std::uint32_t flags = 0;
	};

	chain_manager(running_machine &machine, core_options &options, texture_manager &textures, target_manager &targets, effect_manager &effects,
			std::uint32_t window_index, slider_dirty_notifier &slider_notifier);
	// Defined in the source file, because bgfx_texture is incomplete here and a unique_ptr needs
	// the whole type to delete it.
	~chain_manager() override;

	// the number of screen primitives in the list
	std::uint32_t update_screen_textures(std::uint32_t view, render_primitive *starting_prim, osd_window &window);
	// the views the chains used
	std::uint32_t process_screen_chains(std::uint32_t view, osd_window &window);
	// True only when a chain is selected and was also loaded; one that failed to load counts as
	// none.
	bool has_applicable_chain(std::uint32_t screen) const;
	bgfx_chain *screen_chain(std::uint32_t screen) const;
	// The items point to slider states owned by this manager or by its chains, so a list is good
	// only until the chains are next reloaded.
	std::vector<ui::menu_item> get_slider_list() const;
	// id is the screen. Returns the index selected afterwards, or 0 for an id out of range.
	int slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval) override;
	// Reads the selected chain files again; the list of available files is not refreshed.
	void reload_chains();
	// this frame's screen primitives, in list order
	const std::vector<screen_prim> &screen_prims() const { return m_screen_prims; }

	// the chain selected for each screen, empty for none
	const std::vector<std::string> &chain_names() const { return m_chain_names; }
	// by screen, the index into available_chains(); CHAIN_NONE for none
	const std::vector<std::int32_t> &current_chain() const { return m_current_chain; }
	// "none" first, then the chain files in the order the folders list them
	const std::vector<chain_desc> &available_chains() const { return m_available_chains; }
	// The count of the last frame that had screens; a frame with none does not change it.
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
	// path is "" for the root itself and begins with "/" below it; visited is shared by the whole
	// recursion.
	void find_available_chains(const std::string &root, const std::string &path, std::set<std::pair<std::uint64_t, std::uint64_t>> &visited);
	// Gives the entries of this window only; the result is empty when the option names too few
	// windows.
	std::vector<std::string> split_option_string(const std::string &value) const;
	void parse_chain_selections(const std::string &value);
	void init_texture_converters();
	bgfx_chain *load_chain(std::string name, std::uint32_t screen);
	void load_chains();
	void destroy_chains();
	std::uint32_t count_screens(render_primitive *prim);
	void update_screen_count(std::uint32_t count);
	std::uint32_t process_screen_quad(std::uint32_t view, std::uint32_t screen, screen_prim &prim, osd_window &window);
	void create_selection_slider(std::uint32_t screen);
	bool needs_sliders() const;
	std::vector<std::vector<float>> slider_settings() const;
	// skip is the screen whose saved values are to be dropped.
	void restore_slider_settings(std::int32_t skip, const std::vector<std::vector<float>> &saved);
	void repopulate_all_targets();
	void update_screen_texture(std::uint32_t screen, screen_prim &prim);

	running_machine &m_machine;
	core_options &m_options;
	texture_manager &m_textures;
	target_manager &m_targets;
	effect_manager &m_effects;
	// Picks this window's part of the bgfx_screen_chains option and appears in the slider texts.
	std::uint32_t m_window_index;
	slider_dirty_notifier &m_slider_notifier;
	std::uint32_t m_screen_count = 0;
	std::vector<chain_desc> m_available_chains;
	// Null for a screen with no selection or whose file did not load. This list, m_chain_names and
	// m_current_chain are indexed by screen and must grow together, since methods check the length
	// of one and then index another.
	std::vector<std::unique_ptr<bgfx_chain>> m_screen_chains;
	std::vector<std::string> m_chain_names;
	std::vector<ui::menu_item> m_selection_sliders;
	// Owns what the ref pointers of m_selection_sliders point to. The states are held by
	// unique_ptr so that growth of the list does not move them.
	std::vector<std::unique_ptr<slider_state>> m_core_sliders;
	std::vector<std::int32_t> m_current_chain;
	std::vector<std::unique_ptr<bgfx_texture>> m_screen_textures;
	std::vector<std::unique_ptr<bgfx_texture>> m_screen_palettes;
	// Borrowed from the effect manager, and the same effect goes into the chains of several
	// screens.
	std::vector<bgfx_effect *> m_converters;
	bgfx_effect *m_adjuster = nullptr;
	std::vector<screen_prim> m_screen_prims;
	// Working buffer for one palette padded to whole rows, kept so that it need not be allocated
	// for each screen and frame.
	std::vector<std::uint8_t> m_palette;
	// the per-screen names, made once per screen
	struct screen_names { std::string source, screen, palette; };
	std::vector<screen_names> m_names;
};

// One pass of a chain. It owns the parts handed over by pointer, except the effect, which other
// passes may share and which it must not delete.
class bgfx_chain_entry
{
public:
	// takes over the clear state, inputs and entry uniforms; suppressors too
	bgfx_chain_entry(const std::string &name, bgfx_effect *effect, clear_state *clear, const std::vector<bgfx_suppressor *> &suppressors,
			const std::vector<bgfx_input_pair *> &inputs, const std::vector<bgfx_entry_uniform *> &uniforms, target_manager &targets,
			const std::string &output, bool apply_tint);
	~bgfx_chain_entry();
	bgfx_chain_entry(const bgfx_chain_entry &) = delete;
	bgfx_chain_entry &operator=(const bgfx_chain_entry &) = delete;

	void submit(int view, chain_manager::screen_prim &prim, texture_manager &textures, std::uint16_t screen_count, std::uint16_t screen_width,
			std::uint16_t screen_height, float scale_x, float scale_y, float offset_x, float offset_y, std::uint32_t rotation_type, bool swap_xy,
			std::uint64_t blend, std::int32_t screen);
	bool skip() const;
	bool setup_view(int view, std::uint16_t screen_width, std::uint16_t screen_height, std::int32_t screen) const;
	void put_screen_buffer(std::uint16_t screen_width, std::uint16_t screen_height, std::uint32_t color, bgfx::TransientVertexBuffer *buffer) const;
	void setup_auto_uniforms(chain_manager::screen_prim &prim, texture_manager &textures, std::uint16_t screen_count, std::uint16_t screen_width,
			std::uint16_t screen_height, float scale_x, float scale_y, float offset_x, float offset_y, std::uint32_t rotation_type, bool swap_xy,
			std::int32_t screen);

	void setup_screensize_uniforms(texture_manager &textures, std::uint16_t screen_width, std::uint16_t screen_height, std::int32_t screen);
	void setup_screenscale_uniforms(float scale_x, float scale_y);
	void setup_screenoffset_uniforms(float offset_x, float offset_y);
	void setup_screencount_uniforms(std::uint16_t screen_count);
	void setup_sourcesize_uniform(chain_manager::screen_prim &prim) const;
	void setup_targetsize_uniform(std::int32_t screen) const;
	void setup_targetscale_uniform(std::int32_t screen) const;
	void setup_rotationtype_uniform(std::uint32_t rotation_type) const;
	void setup_swapxy_uniform(bool swap_xy) const;
	void setup_quaddims_uniform(chain_manager::screen_prim &prim) const;
	void setup_screenindex_uniform(std::int32_t screen) const;

	const std::string &name() const { return m_name; }
	bgfx_effect *effect() const { return m_effect; }
	const clear_state *clear() const { return m_clear.get(); }
	const std::vector<std::unique_ptr<bgfx_suppressor>> &suppressors() const { return m_suppressors; }
	const std::vector<std::unique_ptr<bgfx_input_pair>> &inputs() const { return m_inputs; }
	const std::vector<std::unique_ptr<bgfx_entry_uniform>> &uniforms() const { return m_uniforms; }
	const std::string &output() const { return m_output; }
	bool apply_tint() const { return m_apply_tint; }

	// a uniform the pass made itself, released with it
	void adopt_uniform(bgfx_uniform *uniform);

private:
	void set_floats(const char *name, float x, float y, int count) const;
	// the first input's texture for the screen, its name made once per screen
	const std::string &first_input_name(std::int32_t screen);

	std::string m_name;
	bgfx_effect *m_effect;
	std::unique_ptr<clear_state> m_clear;
	std::vector<std::unique_ptr<bgfx_suppressor>> m_suppressors;
	std::vector<std::unique_ptr<bgfx_input_pair>> m_inputs;
	// before the entry uniforms that point into it, so that it goes after them
	std::vector<std::unique_ptr<bgfx_uniform>> m_owned_uniforms;
	std::vector<std::unique_ptr<bgfx_entry_uniform>> m_uniforms;
	target_manager &m_targets;
	std::string m_output;
	bool m_apply_tint;
	// The screen the cached names below were made for. -1 matches no screen index, so the first
	// request has to make them.
	std::int32_t m_input_name_screen = -1;
	std::string m_input_texture;
	std::string m_input_name;
};

// Owns its sliders, parameters and passes, but only refers to its targets through plain pointers.
class bgfx_chain
{
public:
	bgfx_chain(const std::string &name, const std::string &author, bool transform, target_manager &targets, const std::vector<bgfx_slider *> &sliders,
			const std::vector<bgfx_parameter *> &params, const std::vector<bgfx_chain_entry *> &entries, const std::vector<bgfx_target *> &target_list,
			std::uint32_t screen_index);
	~bgfx_chain();
	bgfx_chain(const bgfx_chain &) = delete;
	bgfx_chain &operator=(const bgfx_chain &) = delete;

	void process(chain_manager::screen_prim &prim, int view, std::int32_t screen, texture_manager &textures, osd_window &window, std::uint64_t blend = 0);
	// Needed after the target manager reports changed sizes, since pointers in m_target_list may
	// then be out of date.
	void repopulate_targets();
	// The manager moves the view number on by this count after the chain has run, so it must agree
	// with the views that process used.
	std::uint32_t applicable_passes() const;
	// The manager relies on index being a position: a pass put at 0 moves the former first one to
	// 1. The caller sets the matching flag itself.
	void insert_effect(std::uint32_t index, bgfx_effect *effect, const std::string &name, const std::string &source, chain_manager &chains);
	// drops every pass of that name
	void remove_effect(const std::string &name);

	const std::string &name() const { return m_name; }
	const std::string &author() const { return m_author; }
	bool transform() const { return m_transform; }
	const std::vector<std::unique_ptr<bgfx_slider>> &sliders() const { return m_sliders; }
	const std::vector<std::unique_ptr<bgfx_parameter>> &parameters() const { return m_params; }
	const std::vector<std::unique_ptr<bgfx_chain_entry>> &entries() const { return m_entries; }
	const std::vector<bgfx_target *> &target_list() const { return m_target_list; }
	std::uint32_t screen_index() const { return m_screen_index; }
	bool has_converter() const { return m_has_converter; }
	bool has_adjuster() const { return m_has_adjuster; }
	// The flag keeps update_screen_texture, which runs for every frame, from inserting the same
	// pass again. Whoever adds or removes the pass has to set it.
	void set_has_converter(bool value) { m_has_converter = value; }
	void set_has_adjuster(bool value) { m_has_adjuster = value; }

private:
	std::string m_name;
	std::string m_author;
	bool m_transform;
	target_manager &m_targets;
	std::vector<std::unique_ptr<bgfx_slider>> m_sliders;
	std::vector<std::unique_ptr<bgfx_parameter>> m_params;
	// Members are destroyed in reverse order of declaration, so the passes go before the
	// parameters and sliders they may have been built with.
	std::vector<std::unique_ptr<bgfx_chain_entry>> m_entries;
	std::vector<bgfx_target *> m_target_list;
	std::vector<std::string> m_target_names;
	std::int64_t m_current_time = 0;
	std::uint32_t m_screen_index;
	bool m_has_converter = false;
	bool m_has_adjuster = false;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINMANAGER_H
