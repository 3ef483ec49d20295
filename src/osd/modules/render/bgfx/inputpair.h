// One input of a pass: the image a sampler of its effect reads, bound with
// its size before each draw; optionally a choice among several textures,
// made with a slider of the slider menu.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_INPUTPAIR_H
#define VEXO_OSD_MODULES_RENDER_BGFX_INPUTPAIR_H

#include "uimenuitem.h"

#include "ui/slider.h"
#include "ui/sliderchangednotifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class bgfx_effect;
class chain_manager;

class bgfx_input_pair : public slider_changed_notifier
{
public:
	bgfx_input_pair(int index, const std::string &sampler, const std::string &texture, const std::vector<std::string> &available_textures,
			const std::string &selection, chain_manager &chains, std::uint32_t screen);
	~bgfx_input_pair() override;

	void bind(bgfx_effect *effect, std::int32_t screen) const;
	std::int32_t texture_changed(std::int32_t id, std::string *str, std::int32_t newval);
	int slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval) override;
	void create_selection_slider(std::uint32_t screen);
	bool needs_sliders() const;
	std::vector<ui::menu_item> get_slider_list() const;

	int index() const { return m_index; }
	const std::string &sampler() const { return m_sampler; }
	const std::string &texture() const { return m_texture; }
	std::int32_t current_texture() const { return m_current_texture; }
	slider_state *core_slider() const { return m_slider_state.get(); }

private:
	std::uint32_t sampling() const;

	std::int32_t m_index;
	std::string m_sampler;
	std::string m_texture;
	std::vector<std::string> m_available_textures;
	std::string m_selection;
	chain_manager &m_chains;
	std::int32_t m_current_texture = 0;
	ui::menu_item m_selection_slider;
	std::unique_ptr<slider_state> m_slider_state;
	// the size uniforms' names, made once
	std::string m_size_name;
	std::string m_inverse_size_name;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_INPUTPAIR_H
