// The memory interface of devices that have address spaces, as far as object
// finders need it: the configuration of each space number and the spaces
// built from them.
#ifndef VEXO_EMU_DIMEMORY_H
#define VEXO_EMU_DIMEMORY_H

#include "device.h"
#include "emumem.h"

#include <memory>
#include <utility>
#include <vector>

constexpr int AS_PROGRAM = 0;
constexpr int AS_DATA = 1;
constexpr int AS_IO = 2;
constexpr int AS_OPCODES = 3;

class device_memory_interface : public device_interface
{
	friend class memory_manager;

public:
	using space_config_vector = std::vector<std::pair<int, const address_space_config *> >;

	device_memory_interface(const machine_config &mconfig, device_t &device);
	~device_memory_interface() override;

	// the configuration of a space number; null when it has none
	const address_space_config *space_config(int spacenum = 0) const;
	int max_space_count() const { return int(m_address_config.size()); }
	bool has_space(int spacenum = 0) const;
	address_space &space(int spacenum = 0) const { return *m_addrspace[spacenum]; }

	void set_addrmap(int spacenum, address_map_constructor map);
	bool has_configured_map(int spacenum = 0) const;

protected:
	virtual space_config_vector memory_space_config() const = 0;

	void interface_config_complete() override;

private:
	std::vector<address_map_constructor> m_address_map;
	std::vector<const address_space_config *> m_address_config;
	std::vector<std::unique_ptr<address_space> > m_addrspace;
};

#endif // VEXO_EMU_DIMEMORY_H
