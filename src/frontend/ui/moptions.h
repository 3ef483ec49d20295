// The UI's own options, kept in "ui.ini": the artwork search paths of the
// selection screens, a few remembered switches, the font density and the
// sixteen colours, decoded once into ui_colors for the drawing code.
#ifndef VEXO_FRONTEND_UI_MOPTIONS_H
#define VEXO_FRONTEND_UI_MOPTIONS_H

#include "options.h"

#include "bitmap.h"

#include <string>

class emu_options;

class ui_options : public core_options
{
public:
	ui_options();

	// search paths
	const char *history_path() const { return value("historypath"); }
	const char *categorypath() const { return value("categorypath"); }
	const char *category_ini_path() const { return categorypath(); }
	const char *ui_path() const { return value("ui_path"); }

	// misc
	bool remember_last() const { return int_value("remember_last") != 0; }
	bool enlarge_snaps() const { return int_value("enlarge_snaps") != 0; }
	bool forced_4x3_snapshot() const { return int_value("forced4x3") != 0; }
	bool use_background_image() const { return int_value("use_background") != 0; }
	bool skip_bios_menu() const { return int_value("skip_biosmenu") != 0; }
	bool skip_parts_menu() const { return int_value("skip_partsmenu") != 0; }
	const char *last_used_filter() const { return value("last_used_filter"); }
	int last_right_panel() const { return int_value("last_right_panel"); }
	const char *last_used_machine() const { return value("last_used_machine"); }
	bool info_audit() const { return int_value("info_audit_enabled") != 0; }
	bool hide_romless() const { return int_value("hide_romless") != 0; }

	// display
	float infos_size() const { return float_value("infos_text_size"); }
	// text lines per screen height; a value outside 25-40 counts as 30
	int font_rows() const;
	int hide_main_panel() const { return int_value("hide_main_panel"); }

	// An ARGB colour: the value when it is eight characters long, else the
	// default, read as hexadecimal up to the first character that is not.
	rgb_t rgb_value(const char *name) const;

	static const options_entry s_option_entries[];

	static constexpr int FONT_ROWS_MIN = 25, FONT_ROWS_MAX = 40, FONT_ROWS_DEFAULT = 30;
};

class ui_colors
{
public:
	void refresh(const ui_options &options);

	rgb_t border_color() const { return m_border_color; }
	rgb_t background_color() const { return m_background_color; }
	rgb_t gfxviewer_bg_color() const { return m_gfxviewer_bg_color; }
	rgb_t unavailable_color() const { return m_unavailable_color; }
	rgb_t text_color() const { return m_text_color; }
	rgb_t text_bg_color() const { return m_text_bg_color; }
	rgb_t subitem_color() const { return m_subitem_color; }
	rgb_t clone_color() const { return m_clone_color; }
	rgb_t selected_color() const { return m_selected_color; }
	rgb_t selected_bg_color() const { return m_selected_bg_color; }
	rgb_t mouseover_color() const { return m_mouseover_color; }
	rgb_t mouseover_bg_color() const { return m_mouseover_bg_color; }
	rgb_t mousedown_color() const { return m_mousedown_color; }
	rgb_t mousedown_bg_color() const { return m_mousedown_bg_color; }
	rgb_t dipsw_color() const { return m_dipsw_color; }
	rgb_t slider_color() const { return m_slider_color; }

private:
	rgb_t m_border_color;
	rgb_t m_background_color;
	rgb_t m_gfxviewer_bg_color;
	rgb_t m_unavailable_color;
	rgb_t m_text_color;
	rgb_t m_text_bg_color;
	rgb_t m_subitem_color;
	rgb_t m_clone_color;
	rgb_t m_selected_color;
	rgb_t m_selected_bg_color;
	rgb_t m_mouseover_color;
	rgb_t m_mouseover_bg_color;
	rgb_t m_mousedown_color;
	rgb_t m_mousedown_bg_color;
	rgb_t m_dipsw_color;
	rgb_t m_slider_color;
};

// The files behind the options, searched along "inipath". Both writers go
// through a temporary file renamed over the old one, so a failed write leaves
// the old file whole.
namespace ui_ini {

// Reads ui.ini from the first folder that has it; a missing file keeps the
// defaults, a malformed one is reported and keeps what was read before.
void load(ui_options &options, const char *inipath);
// false when ui.ini could not be written
bool save(const ui_options &options, const char *inipath);

enum class main_result : int
{
	SAVED = 0,
	NOT_PARSED = 1,   // the main INI could not be read; nothing written
	NOT_WRITTEN = 2
};
// rewrites the main INI (the configuration name with ".ini") with the
// running options over what the file held
main_result save_main(const emu_options &running);

// Gives a set built for saving every plain option of the running set that it
// lacks (the host's own, the frontend's), under their headers, so that what
// it writes keeps them as -createconfig does.
void add_missing_options(emu_options &to, const emu_options &running);

} // namespace ui_ini

#endif // VEXO_FRONTEND_UI_MOPTIONS_H
