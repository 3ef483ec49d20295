// Icon (ICO) and cursor (CUR) files read into ARGB bitmaps, for the icons of
// the selection lists. Each image of such a file is a PNG stream or a
// device-independent bitmap with an optional AND mask.
#ifndef VEXO_FRONTEND_UI_ICORENDER_H
#define VEXO_FRONTEND_UI_ICORENDER_H

#include "bitmap.h"

namespace util { class core_file; }

namespace ui {

// The directory's entry count, or -1 when the file is no icon or cursor file.
int images_in_ico(util::core_file &fp);

// On failure these leave the bitmap reset (not valid).
void render_load_ico(util::core_file &fp, unsigned index, bitmap_argb32 &bitmap);
void render_load_ico_first(util::core_file &fp, bitmap_argb32 &bitmap);
// The largest image, deeper colour first on equal area, that decodes.
void render_load_ico_highest_detail(util::core_file &fp, bitmap_argb32 &bitmap);

} // namespace ui

#endif
