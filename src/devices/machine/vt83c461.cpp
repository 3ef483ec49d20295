/*
 * Adds a small configuration file to the 32-bit IDE controller, reached through an index and data
 * pair. Offset 2 selects a register, offset 3 reads or writes the selected one, and offset 1 is a
 * separate byte. The values are saved with the machine state but do not alter the controller's
 * behaviour here.
 */
#include "vt83c461.h"

#include "machine/machine.h"

#include <iterator>

DEFINE_DEVICE_TYPE(VT83C461, vt83c461_device, "vt83c461", "VIA VT83C461 IDE Controller")

vt83c461_device::vt83c461_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ide_controller_32_device(mconfig, VT83C461, tag, owner, clock)
	, m_config_unknown(0)
	, m_config_register{}
	, m_config_register_num(0)
{
}

void vt83c461_device::device_start()
{
	ide_controller_32_device::device_start();

	save_item(m_config_unknown, "m_config_unknown");
	save_item(m_config_register, "m_config_register");
	save_item(m_config_register_num, "m_config_register_num");
}

u32 vt83c461_device::read_config(offs_t offset)
{
	switch (offset)
	{
	case 1:
		return m_config_unknown;
	case 2:
		return m_config_register_num;
	case 3:
		// The index keeps all eight bits written to it, so it can exceed the 16 registers; such a
		// selection reads as 0.
		return (m_config_register_num < std::size(m_config_register)) ? m_config_register[m_config_register_num] : 0;
	}
	logerror("%s:unknown IDE via config read at %03X\n", machine().describe_context(), offset);
	return 0;
}

void vt83c461_device::write_config(offs_t offset, u32 data)
{
	switch (offset)
	{
	case 1:
		m_config_unknown = u8(data);
		return;
	case 2:
		m_config_register_num = u8(data);
		return;
	case 3:
		// Writing 5 to offset 2 and then 0x1234 here stores 0x34 in register 5. The index does not
		// advance, and data for an index of 16 or more is dropped.
		if (m_config_register_num < std::size(m_config_register))
			m_config_register[m_config_register_num] = u8(data);
		return;
	}
	logerror("%s:unknown IDE via config write at %03X = %08x\n", machine().describe_context(), offset, data);
}
