// The full-screen view of a data plugin's texts for one system or software
// item, one kind of text per tab, and the plugin calls the selection menus'
// information panel shares with it.
#ifndef VEXO_FRONTEND_UI_DATMENU_H
#define VEXO_FRONTEND_UI_DATMENU_H

#include "ui/menu.h"

#include <string>
#include <vector>

struct game_driver;
struct ui_software_info;

namespace ui {

// The kinds of text the data plugin lists for an entry (a system's short
// name, an empty text for the running system, or dat_software_key), in its
// order and at most MAX_DAT_KINDS of them; none without the plugin. The
// plugin answers the two calls below for the entry listed last.
std::vector<std::string> dat_kind_names(const std::string &entry);
// the text and the revision of the kind at position index of that list,
// empty when the plugin gives no text
std::string dat_text(int index);
std::string dat_revision(int index);
// a software item as the data plugin names it: short name, comma, list name
std::string dat_software_key(const ui_software_info &item);
// whether the plugin lists at least one kind for the entry
bool dat_check(const std::string &entry);

// the page counters of the selection menus are one byte wide, page 0 is the
// entry's own text
constexpr std::size_t MAX_DAT_KINDS = 254;

class menu_dats_view : public menu
{
public:
	// the system view; null for the running system
	menu_dats_view(vexo_ui_manager &mui, render_container &container, const game_driver *driver = nullptr);
	// the software item's view, a first tab for its usage text when it has one
	menu_dats_view(vexo_ui_manager &mui, render_container &container, const ui_software_info *item, const game_driver *driver = nullptr);

	struct list_items
	{
		std::string tab_name;
		int dat_index;
		std::string revision;
	};
	const std::vector<list_items> &tabs() const { return m_tabs; }
	int current_tab() const { return m_current_tab; }

protected:
	void draw(u32 flags) override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void add_kinds(const std::string &entry, int first_index);
	void get_data();
	void get_data_sw();
	void add_lines(const std::string &text, float width, bool drop_directive);
	float measure(const char *text, text_layout::text_justify justify, text_layout::word_wrapping wrap);

	// the widths of the title, the tab names and the revision line,
	// measured again only when the line height or the aspect changes (the
	// revision line also with the tab)
	struct measured_widths
	{
		float line_height = -1.0f;
		float aspect = -1.0f;
		float title = 0.0f;
		float names = 0.0f;
		std::vector<float> tabs;
		int revision_tab = -1;
		std::string revision_text;
		float revision = 0.0f;
	};

	int m_current_tab = 0;
	const game_driver *m_system = nullptr;
	const ui_software_info *m_software = nullptr;
	bool m_software_mode = false;
	std::vector<list_items> m_tabs;
	measured_widths m_measured;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_DATMENU_H
