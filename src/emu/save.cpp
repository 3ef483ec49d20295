// Registered blocks of state.
#include "save.h"

#include "emucore.h"

#include "strformat.h"

std::string save_manager::state_entry::full_name() const
{
	return util::string_format("%s/%s/%u/%s", module, tag, index, name);
}

void save_manager::save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
		void *val, u32 valsize, u32 valcount, u32 blockcount, u32 stride)
{
	if (!m_reg_allowed)
	{
		throw emu_fatalerror("Attempt to register save state entry after state registration is closed!\nModule %s tag %s name %s\n",
				module ? module : "", tag ? tag : "", name ? name : "");
	}
	m_entry_list.push_back(state_entry{
			device, module ? module : "", tag ? tag : "", index, name ? name : "",
			val, valsize, valcount, blockcount, stride });
}
