// A bank-switched window whose banks are slices of an address map: the
// device owns a space filled from a map and forwards a host window's
// accesses into the slice the bank selects.
#ifndef VEXO_DEVICES_MACHINE_BANKDEV_H
#define VEXO_DEVICES_MACHINE_BANKDEV_H

#include "device/device.h"
#include "device/dimemory.h"
#include "memory/emumem.h"

#include <memory>

DECLARE_DEVICE_TYPE(ADDRESS_MAP_BANK, address_map_bank_device)

class address_map_bank_device : public device_t, public device_memory_interface
{
public:
	address_map_bank_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	template <typename... T>
	address_map_bank_device &set_map(T &&... args) { set_addrmap(0, std::forward<T>(args)...); return *this; }
	address_map_bank_device &set_endianness(endianness_t endianness) { m_endianness = endianness; return *this; }
	address_map_bank_device &set_data_width(u8 data_width) { m_data_width = data_width; return *this; }
	address_map_bank_device &set_addr_width(u8 addr_width) { m_addr_width = addr_width; return *this; }
	address_map_bank_device &set_stride(u32 stride) { m_stride = stride; return *this; }
	address_map_bank_device &set_shift(int shift) { m_shift = shift; return *this; }

	void amap8(address_map &map);
	void amap16(address_map &map);
	void amap32(address_map &map);
	void amap64(address_map &map);

	u8 read8(offs_t offset);
	void write8(offs_t offset, u8 data);
	u16 read16(offs_t offset, u16 mem_mask);
	void write16(offs_t offset, u16 data, u16 mem_mask);
	u32 read32(offs_t offset, u32 mem_mask);
	void write32(offs_t offset, u32 data, u32 mem_mask);
	u64 read64(offs_t offset, u64 mem_mask);
	void write64(offs_t offset, u64 data, u64 mem_mask);

	void set_bank(offs_t bank) { m_offset = bank * m_stride; }

protected:
	void device_config_complete() override;
	void device_start() override;

	space_config_vector memory_space_config() const override;

private:
	// the device-space address of host unit offset for a handler of 2^width_log2 bytes
	template <int WidthLog2>
	offs_t window_address(offs_t offset) const
	{
		// a space finer than the handler's width divides instead of overflowing the shift
		int const shift = m_shift + WidthLog2;
		return m_offset + ((shift >= 0) ? (offset << shift) : (offset >> -shift));
	}

	// A space of the handler's width, addressed in bytes, is reached through a
	// cache of its handler windows: a word of memory is read in place, without
	// a dispatch through the space.
	template <int Width>
	struct window_caches
	{
		using uX = emu::detail::handler_entry_size_t<Width>;

		std::unique_ptr<memory_access_cache<Width, 0, ENDIANNESS_LITTLE>> little;
		std::unique_ptr<memory_access_cache<Width, 0, ENDIANNESS_BIG>> big;

		void find(address_space &space, int shift);
		// a cache serves only a space addressed in bytes, where the unit
		// offset shifts by the handler's width alone
		uX read(address_map_bank_device const &bank, offs_t offset, uX mem_mask) const
		{
			if (little)
				return access(*little, bank.m_offset + (offset << Width), mem_mask);
			if (big)
				return access(*big, bank.m_offset + (offset << Width), mem_mask);
			return access(*bank.m_program, bank.window_address<Width>(offset), mem_mask);
		}
		void write(address_map_bank_device const &bank, offs_t offset, uX data, uX mem_mask) const
		{
			if (little)
				return access(*little, bank.m_offset + (offset << Width), data, mem_mask);
			if (big)
				return access(*big, bank.m_offset + (offset << Width), data, mem_mask);
			access(*bank.m_program, bank.window_address<Width>(offset), data, mem_mask);
		}

	private:
		// the space and its caches name their accessors alike
		template <class Target>
		static uX access(Target &target, offs_t address, uX mem_mask)
		{
			if constexpr (Width == 1)
				return target.read_word(address, mem_mask);
			else if constexpr (Width == 2)
				return target.read_dword(address, mem_mask);
			else
				return target.read_qword(address, mem_mask);
		}
		template <class Target>
		static void access(Target &target, offs_t address, uX data, uX mem_mask)
		{
			if constexpr (Width == 1)
				target.write_word(address, data, mem_mask);
			else if constexpr (Width == 2)
				target.write_dword(address, data, mem_mask);
			else
				target.write_qword(address, data, mem_mask);
		}
	};

	window_caches<1> m_caches16;
	window_caches<2> m_caches32;
	window_caches<3> m_caches64;
	endianness_t m_endianness;
	u8 m_data_width;
	u8 m_addr_width;
	u32 m_stride;
	int m_shift;
	address_space_config m_program_config;
	address_space *m_program;
	offs_t m_offset;
};

#endif // VEXO_DEVICES_MACHINE_BANKDEV_H
