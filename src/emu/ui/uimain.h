// The core's view of the user interface: what the machine asks of whichever
// UI the frontend made for it.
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

	running_machine &machine() const { return m_machine; }

	// true while a menu is shown, which takes the emulated controls
	virtual bool is_menu_active() const { return false; }
	// the line of the start-up screen, such as the loading progress
	virtual void set_startup_text(const char *text, bool force) { (void)text; (void)force; }
	// closes every menu and returns the UI to its start
	virtual void menu_reset() { }
	// shows the text for that many seconds; 0 removes the current popup
	virtual void popup_time_string(int seconds, std::string message) { (void)seconds; (void)message; }
	// whether the running timecode counter is on screen
	virtual bool show_timecode_counter() const { return false; }
	// every timecode mark sets both: the running counter shown or not, and the total shown
	virtual void set_show_timecode_counter(bool show) { (void)show; }
	virtual void set_show_timecode_total(bool show) { (void)show; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_UI_UIMAIN_H
