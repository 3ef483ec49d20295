// The two-drive ATA bus: host accesses go to both slots, reads AND the
// drives' answers, and the drives' outputs merge into one host line each.
#ifndef VEXO_DEVICES_BUS_ATA_ATAINTF_H
#define VEXO_DEVICES_BUS_ATA_ATAINTF_H

#include "atadev.h"
#include "atahle.h"

#include "device/devfind.h"

#include <string>

class abstract_ata_interface_device : public device_t
{
public:
	ata_slot_device &slot(int index);

	u16 read_dma();
	void write_dma(u16 data);
	void write_dmack(int state);

	void irq0_write_line(int state);
	void irq1_write_line(int state);
	void dmarq0_write_line(int state);
	void dmarq1_write_line(int state);
	void dasp0_write_line(int state);
	void dasp1_write_line(int state);
	void pdiag0_write_line(int state);
	void pdiag1_write_line(int state);

protected:
	abstract_ata_interface_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	// the two slots written out, not looped, for the data port's sake
	u16 internal_read_cs0(offs_t offset, u16 mem_mask = 0xffff)
	{
		if (m_sole_hle_card)
			return mem_mask & m_sole_hle_card->read_cs0_direct(offset, mem_mask);
		return mem_mask & card_read_cs0(0, offset, mem_mask) & card_read_cs0(1, offset, mem_mask);
	}
	u16 internal_read_cs1(offs_t offset, u16 mem_mask = 0xffff);
	void internal_write_cs0(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void internal_write_cs1(offs_t offset, u16 data, u16 mem_mask = 0xffff);

	virtual void set_irq(int state);
	virtual void set_dmarq(int state);
	virtual void set_dasp(int state);

	void device_add_mconfig(machine_config &config) override;
	void device_start() override;

private:
	static constexpr int SLOT_COUNT = 2;

	// the finders keep pointers to these
	std::string m_slot_tags[SLOT_COUNT];
	required_device<ata_slot_device> m_slots[SLOT_COUNT];
	// the slots' cards, taken at start so that an access is two direct calls
	device_ata_interface *m_cards[SLOT_COUNT];
	// the same cards where they are drive bases, whose CS0 reads inline here
	ata_hle_device *m_hle_cards[SLOT_COUNT];
	// the one card on the bus when it is a drive base and the other slot is empty
	ata_hle_device *m_sole_hle_card;

	// an empty slot answers all ones
	u16 card_read_cs0(int slot, offs_t offset, u16 mem_mask)
	{
		if (m_hle_cards[slot])
			return m_hle_cards[slot]->read_cs0_direct(offset, mem_mask);
		return m_cards[slot] ? m_cards[slot]->read_cs0(offset, mem_mask) : 0xffff;
	}

	int m_irq_in[SLOT_COUNT];
	int m_dmarq_in[SLOT_COUNT];
	int m_dasp_in[SLOT_COUNT];
	int m_pdiag_in[SLOT_COUNT];

public:
	// host lines: drive 0 OR drive 1
	devcb_write_line irq_out;
	devcb_write_line dmarq_out;
	devcb_write_line dasp_out;
};

DECLARE_DEVICE_TYPE(ATA_INTERFACE, ata_interface_device)

class ata_interface_device : public abstract_ata_interface_device
{
public:
	ata_interface_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u16 cs0_r(address_space &, offs_t offset, u16 mem_mask = 0xffff) { return internal_read_cs0(offset, mem_mask); }
	u16 cs1_r(address_space &space, offs_t offset, u16 mem_mask = 0xffff);
	void cs0_w(address_space &space, offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void cs1_w(address_space &space, offs_t offset, u16 data, u16 mem_mask = 0xffff);
};

#endif // VEXO_DEVICES_BUS_ATA_ATAINTF_H
