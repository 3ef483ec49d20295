// The "%d_<device>" token of file name templates: it stands for the base
// name of the image mounted in the media device of that brief name.
#ifndef VEXO_EMU_IMAGETOKEN_H
#define VEXO_EMU_IMAGETOKEN_H

#include <string>
#include <string_view>

class running_machine;

// Drops the extension of the template's last part (a "." in a folder's name
// stays), then puts the base name
// (without extension) of the first loaded image whose brief instance name
// follows "%d_" in place of that name, and erases the "%d_". A second token,
// or no loaded image of that name, gives the fallback instead. Other tokens
// are left for the caller.
std::string expand_image_token(const running_machine &machine, std::string templ, std::string_view fallback);

// The name without the extension of its last part; a "." in a folder's name
// stays.
std::string drop_last_extension(std::string name);

// Whether a name relative to a folder reaches outside it through "..".
bool name_leaves_folder(std::string_view name);

#endif // VEXO_EMU_IMAGETOKEN_H
