// Whether a tag taken relative to a device names a given full tag, without
// building the text for the plain relative tags that ROM regions carry.
#ifndef VEXO_EMU_SUBTAGMATCH_H
#define VEXO_EMU_SUBTAGMATCH_H

#include "device.h"

#include <string>
#include <string_view>

// device.subtag(tag) == fulltag
inline bool subtag_is(const device_t &device, std::string_view tag, std::string_view fulltag)
{
	if (tag.empty() || (tag.front() == ':') || (tag.find('^') != std::string_view::npos))
		return device.subtag(std::string(tag)) == fulltag;
	while (!tag.empty() && (tag.back() == ':'))
		tag.remove_suffix(1);
	std::string_view const base(device.tag());
	if (tag.empty())
		return fulltag == base;
	std::size_t const separator = (base.size() == 1) ? 0 : 1;
	return (fulltag.size() == base.size() + separator + tag.size()) && fulltag.starts_with(base) &&
			(!separator || (fulltag[base.size()] == ':')) && fulltag.ends_with(tag);
}

#endif // VEXO_EMU_SUBTAGMATCH_H
