// Small menus over a property of the running machine: the keyboard mode,
// the host adapter of each emulated network interface, the bookkeeping
// counters, the system BIOS of every device that offers a choice, and the
// quit menu that a forced chooser leaves under itself.
#ifndef VEXO_FRONTEND_UI_MACHINFO_H
#define VEXO_FRONTEND_UI_MACHINFO_H

#include "ui/menu.h"

#include "attotime.h"

namespace ui {

class menu_keyboard_mode : public menu
{
public:
	menu_keyboard_mode(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

class menu_network_devices : public menu
{
public:
	menu_network_devices(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

// the text follows emulated time, rebuilt once per emulated second
class menu_bookkeeping : public menu
{
public:
	menu_bookkeeping(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	attotime m_prevtime;
};

// choices take effect at the next hard reset, which the "Reset" row asks for
class menu_bios_selection : public menu
{
public:
	menu_bios_selection(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

// ends the run in the frame it becomes the top menu
class menu_quit_game : public menu
{
public:
	menu_quit_game(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_MACHINFO_H
