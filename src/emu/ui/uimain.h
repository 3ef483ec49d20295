// The core's view of the user interface: what the machine asks of whichever
// UI the frontend made for it. The slots do nothing here; the frontend's
// manager fills them in.
#ifndef VEXO_EMU_UI_UIMAIN_H
#define VEXO_EMU_UI_UIMAIN_H

#include <string>

class running_machine;

class ui_manager
{
public:
	explicit ui_manager(running_machine &machine) : m_machine(machine) { }
	ui_manager(const ui_manager &) = delete;
	ui_manager &operator=(const ui_manager &) = delete;
	virtual ~ui_manager() = default;

	// the line of the start-up screen, such as the loading progress
	virtual void set_startup_text(const char *text, bool force) { (void)text; (void)force; }
	// true while a menu or viewer is shown, which takes the emulated controls
	virtual bool is_menu_active() const { return false; }
	// shows the text for that many seconds; 0 removes the current popup
	virtual void popup_time_string(int seconds, std::string message) { (void)seconds; (void)message; }
	// closes every menu and returns the UI to its start
	virtual void menu_reset() { }

	running_machine &machine() const { return m_machine; }

	// whether the running timecode counter and the total are on screen; the
	// input recorder sets both after each timecode mark
	virtual bool show_timecode_counter() const { return m_show_timecode_counter; }
	bool show_timecode_total() const { return m_show_timecode_total; }
	virtual void set_show_timecode_counter(bool show) { m_show_timecode_counter = show; }
	virtual void set_show_timecode_total(bool show) { m_show_timecode_total = show; }

private:
	running_machine &m_machine;
	bool m_show_timecode_counter = false;
	bool m_show_timecode_total = false;
};

#endif // VEXO_EMU_UI_UIMAIN_H
