// An option's text, empty for an option the set does not have.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_OPTIONTEXT_H
#define VEXO_OSD_MODULES_RENDER_BGFX_OPTIONTEXT_H

#include "options.h"

#include <string>

inline std::string option_text(const core_options &options, const char *name)
{
	const char *const value = options.value(name);
	return value ? value : "";
}

#endif // VEXO_OSD_MODULES_RENDER_BGFX_OPTIONTEXT_H
