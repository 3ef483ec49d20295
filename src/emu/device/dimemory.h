// The memory interface of devices that have address spaces: the configuration
// of each space number, the maps the machine configuration attaches to them,
// the spaces the memory system builds, and address translation.
#ifndef VEXO_EMU_DIMEMORY_H
#define VEXO_EMU_DIMEMORY_H

#include "device.h"
#include "memory/emumem.h"

#include <memory>
#include <utility>
#include <vector>

constexpr int AS_PROGRAM = 0;
constexpr int AS_DATA = 1;
constexpr int AS_IO = 2;
constexpr int AS_OPCODES = 3;

// translation intentions: a type in bits 0-1, and user and debugger flags
constexpr int TRANSLATE_READ = 0;
constexpr int TRANSLATE_WRITE = 1;
constexpr int TRANSLATE_FETCH = 2;
constexpr int TRANSLATE_USER_MASK = 4;
constexpr int TRANSLATE_DEBUG_MASK = 8;
constexpr int TRANSLATE_READ_USER = TRANSLATE_READ | TRANSLATE_USER_MASK;
constexpr int TRANSLATE_WRITE_USER = TRANSLATE_WRITE | TRANSLATE_USER_MASK;
constexpr int TRANSLATE_FETCH_USER = TRANSLATE_FETCH | TRANSLATE_USER_MASK;
constexpr int TRANSLATE_READ_DEBUG = TRANSLATE_READ | TRANSLATE_DEBUG_MASK;
constexpr int TRANSLATE_WRITE_DEBUG = TRANSLATE_WRITE | TRANSLATE_DEBUG_MASK;
constexpr int TRANSLATE_FETCH_DEBUG = TRANSLATE_FETCH | TRANSLATE_DEBUG_MASK;
constexpr int TRANSLATE_TYPE_MASK = 3;

class device_memory_interface : public device_interface
{
	friend class address_map;
	friend class memory_manager;

public:
	using space_config_vector = std::vector<std::pair<int, const address_space_config *> >;

	device_memory_interface(const machine_config &mconfig, device_t &device);
	~device_memory_interface() override;

	// the configuration of a space number; null when it has none
	const address_space_config *space_config(int spacenum = 0) const;
	int max_space_count() const { return int(m_address_config.size()); }

	// Whether the memory system built a space for the number; asking for a
	// space that was not built is the caller's fault.
	bool has_space(int spacenum = 0) const;
	address_space &space(int spacenum = 0) const { return *m_addrspace[spacenum]; }

	// configuration: a later map for the same number replaces the earlier one
	void set_addrmap(int spacenum, address_map_constructor map);
	bool has_configured_map(int spacenum = 0) const;

	// logical to physical; false when the address does not translate
	bool translate(int spacenum, int intention, offs_t &address) { return memory_translate(spacenum, intention, address); }

protected:
	// every space of the device, by number
	virtual space_config_vector memory_space_config() const = 0;
	virtual bool memory_translate(int spacenum, int intention, offs_t &address);

	void interface_config_complete() override;
	void interface_validity_check(validity_checker &valid) const override;

private:
	std::vector<address_map_constructor> m_address_map;
	std::vector<const address_space_config *> m_address_config;
	std::vector<std::unique_ptr<address_space> > m_addrspace;
};

#endif // VEXO_EMU_DIMEMORY_H
