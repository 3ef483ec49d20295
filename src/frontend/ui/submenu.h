// A generic option editor built from a table of rows, each naming an
// emulator, UI or OS-layer option: booleans toggle, numbers step and strings
// cycle through the values their description lists. Four tables are built in.
#ifndef VEXO_FRONTEND_UI_SUBMENU_H
#define VEXO_FRONTEND_UI_SUBMENU_H

#include "ui/menu.h"

#include "options.h"

#include <string>
#include <vector>

class emu_options;
struct game_driver;

namespace ui {

class submenu : public menu
{
public:
	enum class option_type : int { HEAD = 0, SEP = 1, CMD = 3, EMU = 4, UI = 5, OSD = 6 };

	struct option
	{
		option_type type = option_type::HEAD;
		const char *description = nullptr;
		const char *name = nullptr;
		core_options::entry::shared_ptr entry;
		core_options *options = nullptr;
		std::vector<std::string> value;
	};

	// Binds the rows to the system's own option set when driver is given,
	// else to the running machine's options.
	submenu(vexo_ui_manager &mui, render_container &container, std::vector<option> &&options, const game_driver *driver = nullptr,
			emu_options *options_set = nullptr);
	submenu(vexo_ui_manager &mui, render_container &container, const std::vector<option> &options,
			const game_driver *driver = nullptr, emu_options *options_set = nullptr);
	~submenu() override;

	const std::vector<option> &rows() const { return m_options; }

	static const std::vector<option> misc_options;
	static const std::vector<option> advanced_options;
	static const std::vector<option> control_options;
	static const std::vector<option> video_options;

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::vector<option> m_options;
	// the system whose options the rows show, when not the running one
	[[maybe_unused]] const game_driver *m_driver;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SUBMENU_H
