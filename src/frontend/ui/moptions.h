// The UI's own options, kept in "ui.ini".
#ifndef VEXO_FRONTEND_UI_MOPTIONS_H
#define VEXO_FRONTEND_UI_MOPTIONS_H

#include "options.h"

class ui_options : public core_options
{
public:
	ui_options();

	const char *category_ini_path() const { return value("categorypath"); }
	bool remember_last() const { return int_value("remember_last") != 0; }

private:
	static const options_entry s_option_entries[];
};

#endif // VEXO_FRONTEND_UI_MOPTIONS_H
