// The UI's colour settings: the menu of the sixteen UI colours with a preview
// drawn in the edited ones, the editor of one colour's components and the
// named palette it offers.
#ifndef VEXO_FRONTEND_UI_CUSTUI_H
#define VEXO_FRONTEND_UI_CUSTUI_H

#include "ui/menu.h"

#include "bitmap.h"

#include <array>
#include <string>
#include <utility>

namespace ui {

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
