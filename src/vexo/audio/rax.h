// Acclaim's RAX sound board: an ADSP-2181 that boots from the sound ROM,
// loads code and data by byte-DMA and plays stereo through its serial port
// 0 autobuffer into two DMA-fed DACs, behind a command latch and a reply
// latch the host reaches.
#ifndef VEXO_AUDIO_RAX_H
#define VEXO_AUDIO_RAX_H

#include "cpu/adsp2100/adsp2100.h"
#include "machine/gen_latch.h"
#include "machine/timer.h"
#include "sound/dmadac.h"

#include "device/devfind.h"

#include <memory>

DECLARE_DEVICE_TYPE(ACCLAIM_RAX, acclaim_rax_device)

class acclaim_rax_device : public device_t
{
public:
	acclaim_rax_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// host side
	void data_w(u16 data);
	u16 data_r();

	// DSP side
	u16 host_r();
	void host_w(u16 data);
	void ram_bank_w(u16 data);
	void rom_bank_w(u16 data);
	u16 adsp_control_r(offs_t offset);
	void adsp_control_w(offs_t offset, u16 data);

	void adsp_sound_tx_callback(offs_t offset, u32 data);
	void dmovlay_callback(u32 data);
	void adsp_irq0(timer_device &timer, void *ptr, s32 param);
	void dma_timer_callback(timer_device &timer, void *ptr, s32 param);

	static constexpr u32 DSP_CLOCK = 16'670'000;
	static constexpr int IRQL0_LINE = 9;
	static constexpr int BDMA_LINE = 7;
	static constexpr u32 ROM_BYTES = 0x800000;
	static constexpr u32 ROM_PAGE_BYTES = 0x400000;
	static constexpr u32 BANK_WORDS = 0x2000;
	static constexpr u32 BANKED_RAM_WORDS = 5 * BANK_WORDS;
	// the refill's fixed sample buffer, in words
	static constexpr u32 REFILL_WORDS = 256;

protected:
	void device_add_mconfig(machine_config &config) override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

private:
	void update_data_ram_bank();
	void recompute_sample_rate(int which);
	void adsp_irq(int which);
	void stop_refill() const;
	u8 rom_byte(u32 offset) const;

	void adsp_program_map(address_map &map);
	void adsp_data_map(address_map &map);
	void adsp_io_map(address_map &map);

	required_device<adsp2181_device> m_adsp;
	required_shared_ptr<u32> m_adsp_pram;
	required_memory_bank m_data_bank;
	u32 m_host_flag;
	address_space *m_program;
	address_space *m_data;
	u16 m_control[32];
	const u8 *m_rom;
	u16 m_autobuf_size[2];
	u16 m_autobuf_step[2];
	dmadac_sound_device *m_dac[2];
	timer_device *m_reg_timer[2];
	u32 m_autobuf_ireg[2];
	u16 m_autobuf_base[2];
	u32 m_ram_bank;
	u32 m_rom_bank;
	u32 m_dmovlay;
	required_device<generic_latch_16_device> m_data_in;
	required_device<generic_latch_16_device> m_data_out;
	timer_device *m_dma_timer;

	std::unique_ptr<u16[]> m_banked_ram;
	u32 m_rom_size;
};

#endif // VEXO_AUDIO_RAX_H
