// Registered blocks of state.
#include "save.h"

#include "strformat.h"

std::string save_manager::state_entry::full_name() const
{
	return util::string_format("%s/%s/%u/%s", module, tag, index, name);
}

void save_manager::save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
		void *val, u32 valsize, u32 valcount, u32 blockcount, u32 stride)
{
	m_entry_list.push_back(state_entry{
			device, module ? module : "", tag ? tag : "", index, name ? name : "",
			val, valsize, valcount, blockcount, stride });
}
