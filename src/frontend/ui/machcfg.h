// The configuration menu of one system chosen in the selection menu, run
// without starting it: its BIOS, its advanced, video and device-mapping
// options and whether it is a favourite, on a private option set read from
// the system's INI chain, which it can save as the system's own INI.
#ifndef VEXO_FRONTEND_UI_MACHCFG_H
#define VEXO_FRONTEND_UI_MACHCFG_H

#include "ui/menu.h"

#include "machine/emuopts.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct game_driver;

namespace ui {

class menu_machine_configure : public menu
{
public:
	// handler(favourite, changed) is called when the menu goes
	menu_machine_configure(vexo_ui_manager &mui, render_container &container, const game_driver &system,
			std::function<void (bool, bool)> &&handler = nullptr, float x0 = 0.0f, float y0 = 0.0f);
	~menu_machine_configure() override;

	emu_options &system_options() { return m_opts; }
	const std::vector<std::pair<std::string, int> > &bios() const { return m_bios; }
	std::size_t current_bios() const { return m_curbios; }

	enum : std::uintptr_t { ADDFAV = 1, DELFAV, SAVE, CONTROLLER, VIDEO, BIOS, ADVANCED };

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void setup_bios();
	void save_configuration();

	std::function<void (bool, bool)> m_handler;
	const game_driver &m_drv;
	emu_options m_opts;
	float m_x0, m_y0;
	std::vector<std::pair<std::string, int> > m_bios;
	std::size_t m_curbios = 0;
	bool m_fav_reset = false;
	bool m_want_favorite = false;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_MACHCFG_H
