// The hardware every ZN-1 and ZN-2 main board shares: CPU, RAM, GPU and
// screen, SPU, EEPROM, the two security chips and the board MCU on the CPU's
// first serial port, and the board's register block. Each maker's board
// derives from zn_state and starts from one of its base configurations.
#ifndef VEXO_VEXO_DRIVERS_ZN_ZN_H
#define VEXO_VEXO_DRIVERS_ZN_ZN_H

#include "machine/cat702.h"
#include "machine/znmcu.h"

#include "bus/ata/ataintf.h"
#include "cpu/psx/psx.h"
#include "machine/ram.h"
#include "video/psx/psxgpu.h"

#include "device/devfind.h"
#include "device/driver.h"
#include "memory/emumem.h"
#include "video/screen.h"

#include <array>
#include <vector>

class zn_state : public driver_device
{
public:
	zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void zn_1mb_vram(machine_config &config);
	void zn_2mb_vram(machine_config &config);
	void zn2(machine_config &config);
	void gameboard_cat702(machine_config &config);

	void zn_base_map(address_map &map);
	void zn_rom_base_map(address_map &map);

	u8 boardconfig_r(address_space &space, offs_t offset, u8 mem_mask);
	u8 znsecsel_r(address_space &space, offs_t offset, u8 mem_mask);
	void znsecsel_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	template <int N> void cat702_dataout(int state);
	void znmcu_dataout(int state);
	void coin_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	u16 unknown_r(address_space &space, offs_t offset, u16 mem_mask);

	// Only level 0 or below is printed, and nothing is formatted while
	// logging is off, so a guest hammering a logging register costs little.
	[[gnu::format(printf, 3, 4)]] void verboselog(int n_level, const char *s_fmt, ...) const;

protected:
	void machine_start() override;

	// Configures count entries of bank, stride bytes apart from offset start
	// of region, each seen through a window of that many bytes (stride when
	// 0). No entry points past the region: entries beyond its end, all of
	// them when the region is empty, and the part of a window past the end
	// read 0xff from one block per bank.
	void configure_banked_roms(memory_bank &bank, memory_region &region, int count, offs_t stride, offs_t window = 0, offs_t start = 0);

	// A hard-disk board's two drive slots, fixed: the ATA devices with the
	// hard disk in slot 0, slot 1 empty; the interrupt to the CPU's input 10.
	void fixed_disk_slots(machine_config &config, abstract_ata_interface_device &ata);

	u8 m_n_znsecsel;
	required_device<psxgpu_device> m_gpu;
	required_device<screen_device> m_screen;
	required_device<psxsio0_device> m_sio0;
	std::array<required_device<cat702_device>, 2> m_cat702;
	required_device<znmcu_device> m_znmcu;
	required_device<cpu_device> m_maincpu;
	required_device<ram_device> m_ram;
	s32 m_cat702_dataout[2];
	s32 m_znmcu_dataout;

private:
	void base_board(machine_config &config, psxcpu_device &cpu);
	void limit_saved_entry(memory_bank &bank, int count);

	std::vector<std::vector<u8>> m_unbacked_roms;
	void update_rxd();
};

#endif // VEXO_VEXO_DRIVERS_ZN_ZN_H
