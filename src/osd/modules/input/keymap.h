// The key map file: a "[SDL2]" section of lines that move keys of the key
// table to other SDL scancodes and give them other names.
#ifndef VEXO_OSD_MODULES_INPUT_KEYMAP_H
#define VEXO_OSD_MODULES_INPUT_KEYMAP_H

#include "keyboard_trans_table.h"

#include "corefile.h"

#include <memory>
#include <string>

// the scancode of an SDL_SCANCODE_... name, or -1
int sdl_scancode_from_name(const char *name);

// A copy of the default table with the file's mappings applied; what is
// wrong with a line is reported, with the path, and the line skipped, and a
// read that fails ends the file.
std::unique_ptr<keyboard_trans_table> read_keymap(util::core_file &file, const std::string &path);

#endif // VEXO_OSD_MODULES_INPUT_KEYMAP_H
