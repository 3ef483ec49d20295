// The memory system, as the device model meets it: regions, shares and banks
// kept by absolute tag, address space descriptions and the spaces built from
// them.
#ifndef VEXO_EMU_EMUMEM_H
#define VEXO_EMU_EMUMEM_H

#include "coretypes.h"
#include "delegate.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class address_map;
class device_memory_interface;
class device_t;
class running_machine;

enum endianness_t : int
{
	ENDIANNESS_LITTLE = 0,
	ENDIANNESS_BIG = 1
};

using offs_t = u32;

using address_map_constructor = emu::named_delegate<void (address_map &)>;


// The description of one address space; the device owns it.
class address_space_config
{
public:
	address_space_config() = default;
	address_space_config(const char *name, endianness_t endian, u8 datawidth, u8 addrwidth, s8 addrshift = 0,
			address_map_constructor internal = address_map_constructor());

	const char *name() const { return m_name; }
	endianness_t endianness() const { return m_endianness; }
	int data_width() const { return m_data_width; }
	int addr_width() const { return m_addr_width; }
	int addr_shift() const { return m_addr_shift; }
	int logaddr_width() const { return m_logaddr_width; }
	int page_shift() const { return m_page_shift; }
	bool is_octal() const { return m_is_octal; }
	const address_map_constructor &internal_map() const { return m_internal_map; }

private:
	const char *m_name = nullptr;
	endianness_t m_endianness = ENDIANNESS_LITTLE;
	u8 m_data_width = 0;
	u8 m_addr_width = 0;
	s8 m_addr_shift = 0;
	u8 m_logaddr_width = 0;
	u8 m_page_shift = 0;
	bool m_is_octal = false;
	address_map_constructor m_internal_map;
};


// One address space of a device. Handlers and accesses come with the memory
// system; the device model only reads the shape.
class address_space
{
public:
	address_space(device_memory_interface &memory, int spacenum, const address_space_config &config);
	address_space(const address_space &) = delete;
	address_space &operator=(const address_space &) = delete;
	virtual ~address_space();

	int spacenum() const { return m_spacenum; }
	const address_space_config &space_config() const { return m_config; }
	int data_width() const { return m_config.data_width(); }
	int addr_shift() const { return m_config.addr_shift(); }
	endianness_t endianness() const { return m_config.endianness(); }
	device_memory_interface &memory() const { return m_memory; }

private:
	device_memory_interface &m_memory;
	int m_spacenum;
	const address_space_config &m_config;
};


// A named block of bytes, such as ROM data loaded for a device.
class memory_region
{
public:
	memory_region(std::string name, u32 length, u8 width, endianness_t endian);

	const std::string &name() const { return m_name; }
	u8 *base() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
	const u8 *base() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
	u32 bytes() const { return u32(m_buffer.size()); }
	u8 bytewidth() const { return m_width; }
	u8 bitwidth() const { return u8(m_width * 8); }
	endianness_t endianness() const { return m_endianness; }

private:
	std::string m_name;
	std::vector<u8> m_buffer;
	u8 m_width;
	endianness_t m_endianness;
};


// A block of memory shared between a memory map and a device; it does not
// own the block.
class memory_share
{
public:
	memory_share(std::string name, u8 width, std::size_t bytes, endianness_t endian, void *ptr);

	const std::string &name() const { return m_name; }
	void *ptr() const { return m_ptr; }
	std::size_t bytes() const { return m_bytes; }
	u8 bitwidth() const { return m_width; }
	u8 bytewidth() const { return u8(m_width / 8); }
	endianness_t endianness() const { return m_endianness; }

private:
	std::string m_name;
	void *m_ptr;
	std::size_t m_bytes;
	u8 m_width;
	endianness_t m_endianness;
};


class memory_bank
{
public:
	explicit memory_bank(std::string tag) : m_tag(std::move(tag)) { }
	const std::string &tag() const { return m_tag; }

private:
	std::string m_tag;
};


// Regions, shares and banks of the machine by absolute tag.
class memory_manager
{
public:
	explicit memory_manager(running_machine &machine);
	~memory_manager();

	running_machine &machine() const { return m_machine; }

	const std::map<std::string, std::unique_ptr<memory_region> > &regions() const { return m_regionlist; }
	const std::map<std::string, std::unique_ptr<memory_share> > &shares() const { return m_sharelist; }
	const std::map<std::string, std::unique_ptr<memory_bank> > &banks() const { return m_banklist; }

	// a new region replaces one of the same name
	memory_region *region_alloc(std::string name, u32 length, u8 width, endianness_t endian);
	void region_free(const std::string &name);
	memory_share *share_alloc(std::string name, u8 width, std::size_t bytes, endianness_t endian, void *ptr);
	memory_bank *bank_alloc(std::string tag);

	memory_region *region_find(const std::string &name) const;
	memory_share *share_find(const std::string &name) const;
	memory_bank *bank_find(const std::string &tag) const;

	// builds the space of every configured number of the interface
	void allocate(device_memory_interface &memory);

private:
	running_machine &m_machine;
	std::map<std::string, std::unique_ptr<memory_region> > m_regionlist;
	std::map<std::string, std::unique_ptr<memory_share> > m_sharelist;
	std::map<std::string, std::unique_ptr<memory_bank> > m_banklist;
};

#endif // VEXO_EMU_EMUMEM_H
