// The Zoom board: the sound CPU's map, the DSP's load pins on its port 1 and
// the host's gain registers on the DSP's two routed outputs.
#include "taito_zm.h"

#include "device/mconfig.h"
#include "machine/machine.h"

#include <algorithm>

// Assembles the sound board and handles the host's side of it. The sound CPU programs the ZSG-2
// and the DSP through its memory map, the ZSG-2's four outputs feed the DSP, and two DSP outputs
// feed this device's own mixer. The host sets a gain in two steps, reg_address_w and then
// reg_data_w, interrupts the sound CPU with sound_irq_w and passes bytes through the shared RAM,
// which device_start has to allocate before either side touches it.
DEFINE_DEVICE_TYPE(TAITO_ZOOM, taito_zoom_device, "taito_zoom", "Taito Zoom Sound System")

namespace {

constexpr u16 REG_GAIN_L = 4;
constexpr u16 REG_GAIN_R = 5;
// the DSP outputs the gain registers act on
constexpr int DSP_OUTPUT_L = 2;
constexpr int DSP_OUTPUT_R = 3;
// gain bits the board is not known to use
constexpr u16 GAIN_UNKNOWN_BITS = 0xc0c0;

constexpr const char *GAIN_L_NOTICE = "ZOOM gain L %04X, contact Vexodev";
constexpr const char *GAIN_R_NOTICE = "ZOOM gain R %04X, contact Vexodev";

constexpr u8 TMS_CTRL_PLOAD = 0x01;
constexpr u8 TMS_CTRL_CLOAD = 0x02;

constexpr int CPU_IRQ_HOST = 0;
constexpr int CPU_IRQ_DSP = 1;

} // anonymous namespace

taito_zoom_device::taito_zoom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TAITO_ZOOM, tag, owner, clock)
	, device_mixer_interface(mconfig, *this, 2)
	, m_soundcpu(*this, "mn10200")
	, m_tms57002(*this, "tms57002")
	, m_zsg2(*this, "zsg2")
	, m_reg_address(0)
	, m_tms_ctrl(0)
{
}

void taito_zoom_device::device_add_mconfig(machine_config &config)
{
	auto &cpu = config.device_add<mn1020012a_device>("mn10200", MN1020012A, CPU_CLOCK);
	cpu.read_port<1>().set(*this, FUNC(taito_zoom_device::tms_ctrl_r));
	cpu.write_port<1>().set(*this, FUNC(taito_zoom_device::tms_ctrl_w));
	cpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(taito_zoom_device::taitozoom_mn_map), this));

	// the two CPUs never run more than about 17 microseconds apart
	config.set_maximum_quantum(attotime::from_hz(60000));

	auto &dsp = config.device_add<tms57002_device>("tms57002", TMS57002, DSP_CLOCK);
	dsp.empty_callback().set_inputline(m_soundcpu, CPU_IRQ_DSP).invert();
	dsp.set_addrmap(AS_DATA, address_map_constructor(FUNC(taito_zoom_device::tms57002_map), this));
	device_sound_interface &mixer = *this;
	dsp.add_route(DSP_OUTPUT_L, mixer, 1.0, AUTO_ALLOC_INPUT, 0);
	dsp.add_route(DSP_OUTPUT_R, mixer, 1.0, AUTO_ALLOC_INPUT, 1);

	auto &zsg = config.device_add<zsg2_device>("zsg2", ZSG2, ZSG2_CLOCK);
	zsg.add_route(0, dsp, 0.5, 0);
	zsg.add_route(1, dsp, 0.5, 1);
	zsg.add_route(2, dsp, 1.0, 2);
	zsg.add_route(3, dsp, 1.0, 3);
}

void taito_zoom_device::taitozoom_mn_map(address_map &map)
{
	map(0x080000, 0x0fffff).rom().region("mn10200", 0);
	map(0x400000, 0x41ffff).ram();
	map(0x800000, 0x8007ff).r("zsg2", FUNC(zsg2_device::read)).w("zsg2", FUNC(zsg2_device::write));
	map(0xc00000, 0xc00000).r("tms57002", FUNC(tms57002_device::data_r)).w("tms57002", FUNC(tms57002_device::data_w));
	map(0xe00000, 0xe000ff).r(FUNC(taito_zoom_device::shared_ram_r)).w(FUNC(taito_zoom_device::shared_ram_w));
}

void taito_zoom_device::tms57002_map(address_map &map)
{
	map(0x00000, 0x3ffff).ram();
}

void taito_zoom_device::device_start()
{
	m_snd_shared_ram = std::make_unique<u8[]>(SHARED_RAM_BYTES);
	std::fill_n(m_snd_shared_ram.get(), SHARED_RAM_BYTES, u8(0));

	save_item(m_reg_address, "m_reg_address");
	save_item(m_tms_ctrl, "m_tms_ctrl");
	save_pointer(m_snd_shared_ram, "m_snd_shared_ram", SHARED_RAM_BYTES);
}

void taito_zoom_device::device_reset()
{
	m_reg_address = 0;
	reset_device(*m_zsg2);
	reset_device(*m_tms57002);
}

u8 taito_zoom_device::shared_ram_r(offs_t offset)
{
	// The offset is used as it comes: the sound CPU's map spans exactly SHARED_RAM_BYTES, and the
	// host's map must keep its offsets below 0x100 as well.
	return m_snd_shared_ram[offset];
}

void taito_zoom_device::shared_ram_w(offs_t offset, u8 data)
{
	m_snd_shared_ram[offset] = data;
}

u8 taito_zoom_device::tms_ctrl_r()
{
	return m_tms_ctrl;
}

void taito_zoom_device::tms_ctrl_w(u8 data)
{
	// The masked bits are passed on unshifted, so cload_w gets 0 or 2 and pload_w 0 or 1. The
	// whole byte is kept for tms_ctrl_r to return.
	m_tms57002->cload_w(data & TMS_CTRL_CLOAD);
	m_tms57002->pload_w(data & TMS_CTRL_PLOAD);
	m_tms_ctrl = data;
}

void taito_zoom_device::reg_address_w(u16 data)
{
	// Only the low byte selects, so 0x0104 picks register 4. The address stays until the next
	// write or reset, so repeated data writes reach the same register.
	m_reg_address = data & 0xff;
}

void taito_zoom_device::set_gain(int dsp_output, u16 data, const char *notice)
{
	// The notice does not stop the write: 0x0040 shows it and still sets a gain of 0.
	if (data & GAIN_UNKNOWN_BITS)
		machine().popmessage(notice, data);
	// Six bits scale linearly to 0.0-1.0: 0x3f gives 1.0 and 0x20 gives 32/63, about 0.51. Bits
	// 8-13 are dropped without a notice.
	m_tms57002->set_output_gain(dsp_output, float((data & 0x3f) / 63.0));
}

void taito_zoom_device::reg_data_w(u16 data)
{
	switch (m_reg_address)
	{
	case REG_GAIN_L: set_gain(DSP_OUTPUT_L, data, GAIN_L_NOTICE); break;
	case REG_GAIN_R: set_gain(DSP_OUTPUT_R, data, GAIN_R_NOTICE); break;
	default: break;
	}
}

void taito_zoom_device::sound_irq_w(u16 data)
{
	(void)data;
	// The line is clear again before the call returns, so the sound CPU has to catch the assertion
	// itself and no handler needs to release the line.
	m_soundcpu->set_line_state(CPU_IRQ_HOST, LINE_ASSERT);
	m_soundcpu->set_line_state(CPU_IRQ_HOST, LINE_CLEAR);
}

u16 taito_zoom_device::sound_irq_r()
{
	return 0;
}
