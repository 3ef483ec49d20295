// Taito's FX-1 game boards: an 8 MB window banked over the ROM board and an
// MB3773 watchdog clocked by the bank register. FX-1A adds a Z80 with a
// YM2610B behind a TC0140SYT; FX-1B the Zoom sound board and a 512-byte
// FRAM kept as NVRAM.
#ifndef VEXO_VEXO_DRIVERS_ZN_TAITO_H
#define VEXO_VEXO_DRIVERS_ZN_TAITO_H

#include "drivers/zn/zn.h"

#include "audio/taito_zm.h"
#include "machine/mb3773.h"
#include "machine/nvram.h"

#include <memory>

class taito_fx_state : public zn_state
{
public:
	taito_fx_state(const machine_config &mconfig, device_type type, const char *tag);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

	static constexpr int ROMBANK_ENTRIES = 4;
	static constexpr offs_t ROMBANK_STRIDE = 0x800000;

protected:
	void machine_start() override;
	void machine_reset() override;

	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
	required_device<mb3773_device> m_mb3773;
};

class taito_fx1a_state : public taito_fx_state
{
public:
	taito_fx1a_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1000ta(machine_config &config);
	void main_map(address_map &map);
	void sound_map(address_map &map);

	void sound_bankswitch_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

	static constexpr u32 Z80_CLOCK = 16'000'000 / 4;
	static constexpr u32 YM2610B_CLOCK = 16'000'000 / 2;

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	required_device<cpu_device> m_audiocpu;
	required_memory_bank m_soundbank;
};

class taito_fx1b_state : public taito_fx_state
{
public:
	taito_fx1b_state(const machine_config &mconfig, device_type type, const char *tag);

	void base_config(machine_config &config);
	void coh1000tb(machine_config &config);
	void main_map(address_map &map);

	u8 fram_r(address_space &space, offs_t offset, u8 mem_mask);
	void fram_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

	static constexpr u32 FRAM_BYTES = 0x200;

protected:
	void machine_start() override;

private:
	required_device<taito_zoom_device> m_zoom;
	required_device<nvram_device> m_fm1208s;
	std::unique_ptr<u8[]> m_fram;
};

class gdarius_state : public taito_fx1b_state
{
public:
	using taito_fx1b_state::taito_fx1b_state;

	void coh1002tb(machine_config &config);
};

#endif // VEXO_VEXO_DRIVERS_ZN_TAITO_H
