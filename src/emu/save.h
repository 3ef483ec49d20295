// The save manager, as the device model meets it: the list of registered
// blocks of state.
#ifndef VEXO_EMU_SAVE_H
#define VEXO_EMU_SAVE_H

#include "attotime.h"

#include "coretypes.h"

#include <string>
#include <type_traits>
#include <vector>

class device_t;
class running_machine;

class save_manager
{
public:
	// one registered block: valcount elements of valsize bytes, repeated
	// blockcount times at a distance of stride elements
	struct state_entry
	{
		device_t *device;
		std::string module;
		std::string tag;
		u32 index;
		std::string name;
		void *data;
		u32 size;
		u32 count;
		u32 blockcount;
		u32 stride;

		// module/tag/index/name, the entry's name in a saved state
		std::string full_name() const;
	};

	explicit save_manager(running_machine &machine) : m_machine(machine) { }

	running_machine &machine() const { return m_machine; }

	void save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
			void *val, u32 valsize, u32 valcount = 1, u32 blockcount = 1, u32 stride = 0);

	// times are two blocks: the attoseconds, then the seconds
	template <typename ItemType>
		requires std::is_same_v<ItemType, attotime>
	void save_item(device_t *device, const char *module, const char *tag, int index, ItemType &value, const char *name)
	{
		std::string const attos = std::string(name) + ".attoseconds";
		std::string const secs = std::string(name) + ".seconds";
		save_memory(device, module, tag, u32(index), attos.c_str(), &value.m_attoseconds, sizeof(value.m_attoseconds));
		save_memory(device, module, tag, u32(index), secs.c_str(), &value.m_seconds, sizeof(value.m_seconds));
	}

	// Registration is open from construction until the machine has started;
	// an entry registered after it closed is a fatal error.
	bool registration_allowed() const { return m_reg_allowed; }
	void allow_registration(bool allowed = true) { m_reg_allowed = allowed; }

	int registration_count() const { return int(m_entry_list.size()); }
	const std::vector<state_entry> &entries() const { return m_entry_list; }

private:
	running_machine &m_machine;
	bool m_reg_allowed = true;
	std::vector<state_entry> m_entry_list;
};

#endif // VEXO_EMU_SAVE_H
