// The ROM interface: a private read-only space "rom", fed from the region of
// the device's tag unless a map is configured, mirrored when the ROM is
// smaller than the space and banked when it is not.
#ifndef VEXO_EMU_DIROM_H
#define VEXO_EMU_DIROM_H

#include "dimemory.h"

#include <memory>

class device_rom_interface : public device_memory_interface
{
public:
	// A reader: a plain function over the cache it was bound to, so a
	// sample fetch is one indirect call and nothing else.
	template <typename T>
	class reader
	{
	public:
		using function = T (*)(const void *cache, offs_t address);

		reader() = default;
		reader(function func, const void *cache) : m_func(func), m_cache(cache) { }

		T operator()(offs_t address) const { return m_func(m_cache, address); }
		explicit operator bool() const { return m_func != nullptr; }

	private:
		function m_func = nullptr;
		const void *m_cache = nullptr;
	};

	struct readers
	{
		reader<u8> r8;
		reader<u16> r16;
		reader<u32> r32;
		reader<u64> r64;
	};

	device_rom_interface(const machine_config &mconfig, device_t &device, u8 addrwidth, endianness_t endian = ENDIANNESS_LITTLE, u8 datawidth = 8);
	~device_rom_interface() override;

	u8 read_byte(offs_t address) const { return m_r8(address); }
	u16 read_word(offs_t address) const { return m_r16(address); }
	u32 read_dword(offs_t address) const { return m_r32(address); }
	u64 read_qword(offs_t address) const { return m_r64(address); }

	void set_rom(const void *base, u32 size);
	void set_rom_bank(int bank);

	const char *rom_tag() const { return m_rom_tag; }
	const address_space_config &rom_config() const { return m_rom_config; }
	int rom_bank() const { return m_cur_bank; }
	int rom_bank_count() const { return m_bank_count; }
	memory_bank *rom_memory_bank() const { return m_bank; }
	readers rom_readers() const { return readers{ m_r8, m_r16, m_r32, m_r64 }; }

protected:
	// called after set_rom_bank changed the selected bank
	virtual void rom_bank_updated() = 0;

	// The memory calls the interface makes, each a seam of its own so that a
	// device can be exercised before its space can be read.
	// W is log2 of the bus width in bytes; the readers come back all bound.
	virtual readers rom_cache_readers(int width, int shift, endianness_t endian);
	virtual void rom_unmap_read(offs_t start, offs_t end);
	virtual void rom_install_read(offs_t start, offs_t end, offs_t mirror, void *base);
	// installs the read bank named by the device's tag and returns it
	virtual memory_bank *rom_install_bank(offs_t start, offs_t end);

	space_config_vector memory_space_config() const override;
	void interface_pre_start() override;
	void interface_post_load() override;

private:
	offs_t rom_end() const;
	void bind_readers(const address_space_config &config);

	const char *m_rom_tag;
	address_space_config m_rom_config;
	reader<u8> m_r8;
	reader<u16> m_r16;
	reader<u32> m_r32;
	reader<u64> m_r64;
	memory_bank *m_bank;
	int m_cur_bank;
	int m_bank_count;
	// the access cache the readers go through, of the space's shape
	std::shared_ptr<void> m_cache;
};

#endif // VEXO_EMU_DIROM_H
