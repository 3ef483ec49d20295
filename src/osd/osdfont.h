// A font of the host, asked for one character at a time.
#ifndef VEXO_OSD_OSDFONT_H
#define VEXO_OSD_OSDFONT_H

#include "bitmap.h"

#include <string>

class osd_font
{
public:
	virtual ~osd_font() = default;

	// font_path is the "fontpath" option; sets height to the line height in pixels
	virtual bool open(const std::string &font_path, const std::string &name, int &height) = 0;
	virtual void close() = 0;
	// Renders chnum into a bitmap of its own size and sets the advance to
	// that width; false leaves every argument untouched.
	virtual bool get_bitmap(char32_t chnum, bitmap_argb32 &bitmap, s32 &width, s32 &xoffs, s32 &yoffs) = 0;
};

#endif // VEXO_OSD_OSDFONT_H
