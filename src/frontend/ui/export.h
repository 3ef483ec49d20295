// The export menu of the selection menu: the systems it offers written into
// the UI folder as a text list of short names and descriptions, or as the
// XML description of those systems with or without their devices.
#ifndef VEXO_FRONTEND_UI_EXPORT_H
#define VEXO_FRONTEND_UI_EXPORT_H

#include "ui/menu.h"

#include <string>
#include <vector>

struct game_driver;

namespace ui {

class menu_export : public menu
{
public:
	menu_export(vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> &&list);
	~menu_export() override;

	enum : std::uintptr_t { XML_WITH_DEVICES = 1, TEXT = 2, XML_WITHOUT_DEVICES = 3 };

	// the first of "exported", "exported_0000", "exported_0001", ... with
	// the extension that no folder of the search path holds
	static std::string free_name(const char *searchpath, const char *extension);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void export_text();
	void export_xml(bool include_devices);

	std::vector<const game_driver *> m_list;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_EXPORT_H
