// Editing of typed texts in the menus: the last UTF-8 character removed.
#ifndef VEXO_FRONTEND_UI_UTF8EDIT_H
#define VEXO_FRONTEND_UI_UTF8EDIT_H

#include "unicode.h"

#include <string>

namespace ui {

// true when there was a character to remove
inline bool remove_last_utf8_char(std::string &text)
{
	if (text.empty())
		return false;
	const char *const start = text.c_str();
	const char *const prev = utf8_previous_char(start + text.size());
	text.resize((prev && (prev >= start)) ? std::size_t(prev - start) : 0);
	return true;
}

} // namespace ui

#endif // VEXO_FRONTEND_UI_UTF8EDIT_H
