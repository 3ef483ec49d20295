// The folder setup menus: the list of folder kinds, the folders one kind
// holds now with the ways to change them, removing one of several folders,
// and the folder browser that replaces or adds a folder. Each kind's path
// lives in the UI options or, failing that, in the machine options; every
// edit is written at once at the command-line priority.
#ifndef VEXO_FRONTEND_UI_DIRMENU_H
#define VEXO_FRONTEND_UI_DIRMENU_H

#include "ui/menu.h"

#include <array>
#include <string>
#include <vector>

namespace ui {

struct folder_kind
{
	enum : int { ADDING = 1, CHANGE = 2 };

	const char *name;       // shown translated
	const char *option;
	int action;
};

// the folder kinds in the order the list shows them
extern const std::array<folder_kind, 29> s_folders;

// the kind's path as it stands, from the UI options when they hold the
// option, else from the machine options
std::string read_folder_option(vexo_ui_manager &mui, int kind);
// stores the kind's path: the UI option always, the machine option only
// when the text differs from its value
void write_folder_option(vexo_ui_manager &mui, int kind, const std::string &value);
// a path cut at ';' (an empty text is one empty folder), and joined again
std::vector<std::string> split_folders(const std::string &value);
std::string join_folders(const std::vector<std::string> &folders);


class menu_directory : public menu
{
public:
	menu_directory(vexo_ui_manager &mui, render_container &container);
	~menu_directory() override;

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};


class menu_display_actual : public menu
{
public:
	enum : std::uintptr_t { ADD_CHANGE = 1, REMOVE = 2 };

	menu_display_actual(vexo_ui_manager &mui, render_container &container, int kind);
	~menu_display_actual() override;

	const std::vector<std::string> &folders() const { return m_folders; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::string m_heading;
	std::string m_searchpath;
	std::vector<std::string> m_folders;
	int m_ref;
};


class menu_remove_folder : public menu
{
public:
	menu_remove_folder(vexo_ui_manager &mui, render_container &container, int kind);
	~menu_remove_folder() override;

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::string m_searchpath;
	int m_ref;
	std::vector<std::string> m_folders;
};


// Walks the folder tree from the working folder; TAB replaces the kind's
// folder with the current one, or adds it to the kind's list, and closes.
class menu_add_change_folder : public menu
{
public:
	menu_add_change_folder(vexo_ui_manager &mui, render_container &container, int kind);
	~menu_add_change_folder() override;

	const std::string &current_path() const { return m_current_path; }
	const std::string &search() const { return m_search; }

	// the path ".." leads to from this one
	static std::string parent_path(const std::string &path);

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	bool menu_has_search_active() override { return !m_search.empty(); }

private:
	void commit();
	void select_best_match();

	int m_ref;
	std::string m_current_path;
	std::string m_search;
	bool m_change;
	std::vector<std::string> m_folders;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_DIRMENU_H
