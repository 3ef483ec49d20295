// The UI's customisation menus: the settings menu that opens the others and
// picks the language and the choosers' side panels, the font menu, the menu
// of the sixteen UI colours with a preview drawn in the edited ones, the
// editor of one colour's components and the named palette it offers.
#ifndef VEXO_FRONTEND_UI_CUSTUI_H
#define VEXO_FRONTEND_UI_CUSTUI_H

#include "ui/menu.h"

#include "bitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// "Custom UI Settings": opens the font and colour menus, picks the language
// among the folders along "languagepath" and which side panels the choosers
// show. The choices are stored when the menu goes, then the handler runs.
class menu_custom_ui : public menu
{
public:
	menu_custom_ui(vexo_ui_manager &mui, render_container &container, std::function<void ()> &&handler);
	~menu_custom_ui() override;

	// the side-panel states' texts, by ui_globals::panels_status
	static const char *const HIDE_STATUS[4];

	// the languages in display form, sorted without case
	const std::vector<std::string> &languages() const { return m_lang; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::function<void ()> m_handler;
	std::vector<std::string> m_lang;
	std::uint16_t m_currlang = 0;
	// "language" named a folder, or the user chose one: only then is it stored
	bool m_lang_chosen = false;
};

// "UI Fonts Settings": the UI font among the host's families, the lines per
// screen and the information panel's text size, stored when the menu goes
// if any changed. The handler learns whether anything did.
class menu_font_ui : public menu
{
public:
	menu_font_ui(vexo_ui_manager &mui, render_container &container, std::function<void (bool)> &&handler);
	~menu_font_ui() override;

	// (name as stored in "uifont", display name), "default" first
	const std::vector<std::pair<std::string, std::string> > &fonts() const { return m_fonts; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void list();

	std::function<void (bool)> m_handler;
	std::vector<std::pair<std::string, std::string> > m_fonts;
	int m_font_min, m_font_max, m_font_size;
	float m_info_min, m_info_max, m_info_size;
	bool m_changed = false;
	std::uint16_t m_actual = 0;
	// the sample's width and the size, metrics and text it was measured with
	float m_sample_width = 0.0f;
	float m_sample_size = -1.0f;
	float m_sample_line_height = -1.0f;
	const char *m_sample_text = nullptr;
};

// Edits the alpha, red, green and blue of the caller's colour in place, by
// steps or by a typed decimal value, or from the palette.
class menu_rgb_ui : public menu
{
public:
	menu_rgb_ui(vexo_ui_manager &mui, render_container &container, rgb_t *color, std::string title);
	~menu_rgb_ui() override;

	// typed entry: UI Select starts and ends typing into the event's component
	void inkey_special(const event *menu_event);

	bool typing() const { return m_key_active; }
	const std::string &typed() const { return m_search; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	rgb_t *m_color;
	std::string m_search;
	bool m_key_active = false;
	u32 m_lock_ref = 0;
	std::string m_title;
};

// Ten named colours; choosing one sets the whole colour and returns.
class menu_palette_sel : public menu
{
public:
	menu_palette_sel(vexo_ui_manager &mui, render_container &container, rgb_t &color);
	~menu_palette_sel() override;

	static const std::array<std::pair<const char *, const char *>, 10> s_palette;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	rgb_t &m_original;
};

// The sixteen UI colours, edited in the menu's own table and stored into the
// UI options when the menu goes.
class menu_colors_ui : public menu
{
public:
	menu_colors_ui(vexo_ui_manager &mui, render_container &container);
	~menu_colors_ui() override;

	enum : u32
	{
		MUI_BACKGROUND_COLOR = 1,
		MUI_BORDER_COLOR,
		MUI_CLONE_COLOR,
		MUI_DIPSW_COLOR,
		MUI_GFXVIEWER_BG_COLOR,
		MUI_MOUSEDOWN_BG_COLOR,
		MUI_MOUSEDOWN_COLOR,
		MUI_MOUSEOVER_BG_COLOR,
		MUI_MOUSEOVER_COLOR,
		MUI_SELECTED_BG_COLOR,
		MUI_SELECTED_COLOR,
		MUI_SLIDER_COLOR,
		MUI_SUBITEM_COLOR,
		MUI_TEXT_BG_COLOR,
		MUI_TEXT_COLOR,
		MUI_UNAVAILABLE_COLOR,
		MUI_RESTORE
	};

	// the edited colour of an entry, 1-16
	rgb_t color(u32 index) const { return m_color_table[index].color; }
	void restore_colors();

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	struct s_color_table
	{
		rgb_t color;
		const char *option;
	};
	std::array<s_color_table, MUI_RESTORE> m_color_table;
	// the preview's width and the metrics it was measured with
	float m_preview_width = 0.0f;
	float m_preview_line_height = -1.0f;
	float m_preview_lr = -1.0f;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_CUSTUI_H
