// The software list menus of the image control: the choice of a list that
// holds software for the image's interface (original lists first, then the
// compatible ones under a heading), the items of one list ordered by short
// name or description with type-to-search, and the choice of an item's part.
#ifndef VEXO_FRONTEND_UI_SWLIST_H
#define VEXO_FRONTEND_UI_SWLIST_H

#include "ui/menu.h"

#include <string>
#include <vector>

class software_info;
class software_list_device;
class software_part;

namespace ui {

// the characters the software list's search takes: ASCII letters and digits
bool is_valid_softlist_part_char(char32_t ch);

class menu_software_parts : public menu
{
public:
	enum class result : int
	{
		NO_CHOICE = -1,
		EMPTY_SLOT = 0x2000,
		FILE_MANAGER,
		SOFTWARE_LIST,
		PART_CHOSEN
	};

	menu_software_parts(vexo_ui_manager &mui, render_container &container, const software_info *info, const char *interface,
			const software_part **part, bool offer_other_choices, result &result);
	~menu_software_parts() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	struct part_entry
	{
		result value;
		const software_part *part;
	};

	std::vector<part_entry> m_entries;
	const software_info *const m_info;
	const char *const m_interface;
	const software_part **const m_selected_part;
	const bool m_offer_other_choices;
	result &m_result;
};

class menu_software_list : public menu
{
public:
	struct entry_info
	{
		std::string shortname;
		std::string description;
	};

	menu_software_list(vexo_ui_manager &mui, render_container &container, software_list_device *swlist, const char *interface, std::string &result);
	~menu_software_list() override;

	const std::vector<entry_info> &entries() const { return m_entries; }
	const std::string &search_text() const { return m_search; }
	bool ordered_by_shortname() const { return m_ordered_by_shortname; }

	// case-insensitive first, then byte by byte
	static int compare_entries(const entry_info &e1, const entry_info &e2, bool shortname);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	// the entry of an item whose first part fitting the interface the list
	// takes; none when no part does
	bool append_software_entry(const software_info &swinfo);

	software_list_device *const m_swlist;
	const char *const m_interface;
	std::string &m_result;
	std::vector<entry_info> m_entries;
	std::string m_search;
	bool m_ordered_by_shortname = true;
};

class menu_software : public menu
{
public:
	menu_software(vexo_ui_manager &mui, render_container &container, const char *interface, software_list_device **result);
	~menu_software() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	const char *const m_interface;
	software_list_device **const m_result;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SWLIST_H
