// A menu that picks one entry of a list of strings: the whole list, or while
// the user types, the entries closest to the typed text by a fuzzy distance.
// The opener's callback gets the chosen entry's index in the opener's list.
#ifndef VEXO_FRONTEND_UI_SELECTOR_H
#define VEXO_FRONTEND_UI_SELECTOR_H

#include "ui/menu.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// A line of text centred in a box filled with fill, from y0 to y1 and at
// least as wide as the menu box from x1 to x2; the text's top is at texty.
// Menus draw their titles above and below their rows with it.
void draw_title_box(vexo_ui_manager &mui, render_container &container, const ui_colors &colors, const char *text,
		text_layout::word_wrapping wrap, float x1, float x2, float y0, float y1, float texty, rgb_t fill);

class menu_selector : public menu
{
public:
	// the most matches a search lists
	static constexpr int MAX_MATCHES = 200;

	menu_selector(vexo_ui_manager &mui, render_container &container, std::vector<std::string> &&sel, int initial,
			std::function<void (int)> &&handler);
	~menu_selector() override;

	// ranks the list against a search text: the closest entries first, in
	// list order among equals, ended by a null pointer
	void find_matches(const char *str);
	const std::string *const *matches() const { return m_matches.data(); }

	const std::string &search() const { return m_search; }
	const std::vector<std::string> &entries() const { return m_entries; }
	// the normalised entries made so far, one per entry from the first
	const std::vector<std::u32string> &entry_forms() const { return m_entry_forms; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	bool menu_has_search_active() override { return !m_search.empty(); }

private:
	int index_of(const void *ref) const;

	std::string m_search;
	std::vector<std::string> m_entries;
	std::function<void (int)> m_handler;
	std::vector<std::u32string> m_entry_forms;
	int m_initial;
	std::array<const std::string *, MAX_MATCHES + 1> m_matches;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELECTOR_H
