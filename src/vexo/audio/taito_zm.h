// Taito's Zoom sound board: an MN1020012A sound CPU that drives a ZSG-2
// synthesiser and a TMS57002 effects DSP, behind four host registers (two
// output gains through an address and a data register, an interrupt trigger
// and a read-back) and 256 bytes of RAM shared with the host.
#ifndef VEXO_AUDIO_TAITO_ZM_H
#define VEXO_AUDIO_TAITO_ZM_H

#include "cpu/mn10200/mn10200.h"
#include "cpu/tms57002/tms57002.h"
#include "sound/zsg2.h"

#include "device/devfind.h"
#include "device/disound.h"

#include <memory>

DECLARE_DEVICE_TYPE(TAITO_ZOOM, taito_zoom_device)

class taito_zoom_device : public device_t, public device_mixer_interface
{
public:
	static constexpr feature_type imperfect_features() { return feature::SOUND; }

	taito_zoom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// host side
	void reg_data_w(u16 data);
	void reg_address_w(u16 data);
	void sound_irq_w(u16 data);
	u16 sound_irq_r();
	u8 shared_ram_r(offs_t offset);
	void shared_ram_w(offs_t offset, u8 data);

	// sound CPU side: port 1 drives the DSP's load pins
	u8 tms_ctrl_r();
	void tms_ctrl_w(u8 data);

	void taitozoom_mn_map(address_map &map);
	void tms57002_map(address_map &map);

	static constexpr u32 CPU_CLOCK = 25'000'000 / 2;
	static constexpr u32 DSP_CLOCK = 25'000'000 / 2;
	static constexpr u32 ZSG2_CLOCK = 25'000'000;
	static constexpr u32 SHARED_RAM_BYTES = 0x100;

protected:
	void device_add_mconfig(machine_config &config) override;
	void device_start() override;
	void device_reset() override;

private:
	void set_gain(int dsp_output, u16 data, const char *notice);

	required_device<mn10200_device> m_soundcpu;
	required_device<tms57002_device> m_tms57002;
	required_device<zsg2_device> m_zsg2;
	u16 m_reg_address;
	u8 m_tms_ctrl;
	std::unique_ptr<u8[]> m_snd_shared_ram;
};

#endif // VEXO_AUDIO_TAITO_ZM_H
