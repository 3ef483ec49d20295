// State the selection, information and settings menus share, and the common
// base of the system and software choosers.
#ifndef VEXO_FRONTEND_UI_SELMENU_H
#define VEXO_FRONTEND_UI_SELMENU_H

#include <cstdint>

struct ui_globals
{
	// 0 both side panels shown, 1 filter panel hidden, 2 right panel hidden, 3 both hidden
	static inline std::uint8_t panels_status = 0;
	// 0 images tab, 1 infos tab
	static inline std::uint8_t rpanel = 0;
	static inline int visible_main_lines = 0;
	static inline int visible_sw_lines = 0;
	static inline std::uint16_t curdats_view = 0;
	static inline std::uint16_t curdats_total = 0;
	static inline std::uint16_t cur_sw_dats_view = 0;
	static inline std::uint16_t cur_sw_dats_total = 0;
	// set by the settings menus: the system chooser then restarts the running
	// machine so that the changed settings take effect
	static inline bool reset = false;
};

#endif // VEXO_FRONTEND_UI_SELMENU_H
