// The settings a user reaches from a system chooser before any system runs:
// video, sound, miscellaneous, device mapping, input and advanced options,
// and saving the main configuration. When it
// goes it saves the UI options and tells its opener through the handler.
#ifndef VEXO_FRONTEND_UI_SIMPLEOPT_H
#define VEXO_FRONTEND_UI_SIMPLEOPT_H

#include "ui/menu.h"

#include <functional>

namespace ui {

class menu_simple_game_options : public menu
{
public:
	// the rows' references
	enum : std::uintptr_t
	{
		VIDEO_OPTIONS = 1001,
		SOUND_OPTIONS = 1002,
		CONTROLLER_OPTIONS = 1003,
		MISC_OPTIONS = 1004,
		ADVANCED_OPTIONS = 1005,
		INPUT_GROUPS = 1007,
		SAVE_CONFIG = 1008
	};

	menu_simple_game_options(vexo_ui_manager &mui, render_container &container, std::function<void ()> &&handler);
	~menu_simple_game_options() override;

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

	void handle_item_event(const event &ev);

private:
	std::function<void ()> m_handler;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SIMPLEOPT_H
