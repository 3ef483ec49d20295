// The ImGui debugger's record of one debugger view and the painting of its
// character grid into the current ImGui child region.
#ifndef VEXO_OSD_MODULES_DEBUGGER_DEBUGIMGUI_H
#define VEXO_OSD_MODULES_DEBUGGER_DEBUGIMGUI_H

#include "debug/debugvw.h"

#include <string>
#include <vector>

class running_machine;

struct debug_area
{
	debug_view_type type = VIEW_TYPE_NONE;
	debug_view *view = nullptr;
	running_machine *machine = nullptr;
	// screen position of the region's content origin, scroll applied
	int content_x = 0, content_y = 0;
	// the size the window is created with, without the title line
	int init_width = 0, init_height = 0;
	std::string title;
	float pixel_width = 0.0f, pixel_height = 0.0f;
	bool focused = false;
	bool collapsed = false;
	bool command_pending = false;
	int source_index = 0;
	bool scroll_to_end = false;
	bool follow_end = false;
	char input[512] = { };
	std::vector<std::string> history;
	std::string last_command;
};

// a new record with a view of the type from the machine's view manager
debug_area *dview_alloc(running_machine &machine, debug_view_type type);
// paints the view into the current child region, every visible cell
void draw_view(debug_area *area, bool expression_changed);

#endif // VEXO_OSD_MODULES_DEBUGGER_DEBUGIMGUI_H
