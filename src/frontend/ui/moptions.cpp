#include "ui/moptions.h"

const options_entry ui_options::s_option_entries[] =
{
	{ nullptr,           nullptr,          option_type::HEADER,  "UI SEARCH PATH OPTIONS" },
	{ "historypath",     "history;dats;.", option_type::STRING,  "path to history files" },
	{ "categorypath",    "folders",        option_type::STRING,  "path to category ini files" },
	{ nullptr,           nullptr,          option_type::HEADER,  "UI MISC OPTIONS" },
	{ "remember_last",   "1",              option_type::BOOLEAN, "initially select last used system in main menu" },
	{ "skip_warnings",   "0",              option_type::BOOLEAN, "display fewer repeated warnings about imperfect emulation" },
	{ nullptr,           nullptr,          option_type::INVALID, nullptr }
};

ui_options::ui_options()
{
	add_entries(s_option_entries);
}
