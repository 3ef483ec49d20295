// A 2K x 8 parallel EEPROM with a self-timed byte write: 2048 data bytes and
// a 32-byte identification area behind the A9 line at 12 V, a chip erase
// behind OE at 12 V, and data polling while a write cycle runs. Its 2080
// cells are the NVRAM file, raw, data area first.
#ifndef VEXO_DEVICES_MACHINE_AT28C16_H
#define VEXO_DEVICES_MACHINE_AT28C16_H

#include "device/device.h"
#include "device/devfind.h"
#include "device/dimemory.h"
#include "device/dinvram.h"

DECLARE_DEVICE_TYPE(AT28C16, at28c16_device)

class at28c16_device : public device_t, public device_memory_interface, public device_nvram_interface
{
public:
	static constexpr offs_t DATA_SIZE = 0x800;
	static constexpr offs_t ID_SIZE = 0x20;
	static constexpr offs_t TOTAL_SIZE = DATA_SIZE + ID_SIZE;

	at28c16_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// the CPU's handlers; the caller maps a window of at most 2048 bytes
	u8 read(offs_t offset);
	void write(offs_t offset, u8 data);

	// the high-voltage inputs; only bit 0 counts
	void set_a9_12v(int state);
	void set_oe_12v(int state);

	void at28c16_map8(address_map &map);

protected:
	void device_start() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;

	space_config_vector memory_space_config() const override;

	void nvram_default() override;
	void nvram_read(emu_file &file) override;
	void nvram_write(emu_file &file) override;

private:
	offs_t cell_address(offs_t offset) const;
	bool write_cycle_running() const { return m_last_write >= 0; }

	address_space_config m_space_config;
	emu_timer *m_write_timer;
	int m_a9_12v;
	int m_oe_12v;
	// the byte being written while a cycle runs, else -1
	int m_last_write;
	optional_region_ptr<u8> m_default_data;
};

#endif // VEXO_DEVICES_MACHINE_AT28C16_H
