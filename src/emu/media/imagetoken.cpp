// The device-image token of file name templates.
#include "imagetoken.h"

#include "device/diimage.h"
#include "machine/machine.h"

#include <algorithm>

std::string drop_last_extension(std::string name)
{
	std::string::size_type const last_part = name.find_last_of('/');
	std::string::size_type const dot = name.rfind('.');
	// A dot in front of the last "/" belongs to a folder: "v1.2/game" stays whole, while
	// "v1.2/game.zip" becomes "v1.2/game".
	if ((dot != std::string::npos) && ((last_part == std::string::npos) || (dot > last_part)))
		name.erase(dot);
	return name;
}

std::string expand_image_token(const running_machine &machine, std::string templ, std::string_view fallback)
{
	// The extension goes before the image's name comes in, so dots in that name survive: an image
	// "game v1.2" is put in whole.
	templ = drop_last_extension(std::move(templ));

	constexpr std::string_view token = "%d_";
	std::string::size_type const pos = templ.find(token);
	if (pos == std::string::npos)
		return templ;
	if (templ.find(token, pos + token.size()) != std::string::npos)
		return std::string(fallback);

	std::string::size_type const name_start = pos + token.size();
	std::string::size_type name_end = templ.find_first_of("/%", name_start);
	if (name_end == std::string::npos)
		name_end = templ.size();
	std::string_view const name = std::string_view(templ).substr(name_start, name_end - name_start);

	for (const device_image_interface &image : device_interface_iterator<device_image_interface>(machine.root_device()))
	{
		if ((image.brief_instance_name() != name) || !image.is_loaded())
			continue;
		std::string const base = image.basename_noext();
		if (base.empty())
			continue;
		// The name lies behind the token, so replacing it first keeps pos right: "%d_cart/a" with
		// the image "game" turns into "%d_game/a", then "game/a".
		templ.replace(name_start, name_end - name_start, base);
		templ.erase(pos, token.size());
		return templ;
	}
	return std::string(fallback);
}

// Counts the folders entered so far: "a/../../b" runs 1, 0, -1 and gives true at once, while
// "a/../b" never drops below 0.
bool name_leaves_folder(std::string_view name)
{
	int depth = 0;
	while (!name.empty())
	{
		std::string_view::size_type const end = std::min(name.find_first_of("/\\"), name.size());
		std::string_view const part = name.substr(0, end);
		if (part == "..")
		{
			if (--depth < 0)
				return true;
		}
		else if (!part.empty() && (part != "."))
		{
			++depth;
		}
		// The last part has no separator after it, so the cut is held to what is left of the name.
		name.remove_prefix(std::min(end + 1, name.size()));
	}
	return false;
}
