// The Z80 interrupt daisy chain: the participant mix-in of a peripheral and
// the chain mix-in of the CPU, which links the participants in priority
// order and answers the CPU's three questions about them.
#ifndef VEXO_DEVICES_CPU_Z80_Z80DAISY_H
#define VEXO_DEVICES_CPU_Z80_Z80DAISY_H

#include "device/device.h"

#include <string>

// one entry of a chain list; a null tag ends the list
struct z80_daisy_config
{
	const char *devname;
};

class device_z80daisy_interface : public device_interface
{
	friend class z80_daisy_chain_interface;

public:
	enum
	{
		daisy_requesting = 0x01,
		daisy_blocking = 0x02
	};

	device_z80daisy_interface(const machine_config &mconfig, device_t &device);
	~device_z80daisy_interface() override;

	void interface_post_start() override;
	void interface_post_reset() override;

	// bit 0 requesting, bit 1 blocking the devices behind
	virtual int z80daisy_status() = 0;
	// the vector of the interrupt the CPU accepts for this device
	virtual int z80daisy_acknowledge() = 0;
	virtual void z80daisy_on_reti() = 0;

	// the RETI decoder, fed one opcode byte at a time
	void z80daisy_decode(u8 opcode);

	device_z80daisy_interface *daisy_get_next() const { return m_next_in_chain; }
	u8 last_opcode() const { return m_last_opcode; }

protected:
	device_z80daisy_interface *m_next_in_chain;
	u8 m_last_opcode;
};

class z80_daisy_chain_interface : public device_interface
{
public:
	z80_daisy_chain_interface(const machine_config &mconfig, device_t &device);
	~z80_daisy_chain_interface() override;

	// configuration: the list must outlive the machine
	void set_daisy_config(const z80_daisy_config *config) { m_config_list = config; }

	bool daisy_chain_present() const { return m_first != nullptr; }
	std::string daisy_show_chain() const;

protected:
	void interface_post_start() override;
	void interface_post_reset() override;

	void daisy_init(const z80_daisy_config *daisy);
	int daisy_update_irq_state();
	device_z80daisy_interface *daisy_get_irq_device();
	void daisy_call_reti_device();

private:
	device_t *owner_relative(const char *tag) const;

	const z80_daisy_config *m_config_list;
	device_z80daisy_interface *m_first;
};

#endif // VEXO_DEVICES_CPU_Z80_Z80DAISY_H
