/*
 * Joins two drive slots to one host port. Host writes and DMACK go to both cards, and a CS1 or DMA
 * read is the AND of their answers, so a drive with nothing to say has to answer all ones. In the
 * other direction each card's outputs are bound to handlers for its slot, which store the level;
 * IRQ, DMARQ and DASP then go to the host as the OR of both slots. The bus has to start before the
 * cards, which resolve the callbacks bound here.
 */
#include "ataintf.h"

#include "device/mconfig.h"

// The class declares the tag strings ahead of the finders, so they are already built when the
// finders take their c_str() pointers; the two declarations must keep that order.
abstract_ata_interface_device::abstract_ata_interface_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, m_slot_tags{ std::to_string(0u), std::to_string(1u) }
	, m_slots{ required_device<ata_slot_device>(*this, m_slot_tags[0].c_str()), required_device<ata_slot_device>(*this, m_slot_tags[1].c_str()) }
	, m_cards{ nullptr, nullptr }
	, m_hle_cards{ nullptr, nullptr }
	, m_sole_hle_card(nullptr)
	, m_irq_in{ 0, 0 }
	, m_dmarq_in{ 0, 0 }
	, m_dasp_in{ 0, 0 }
	, m_pdiag_in{ 0, 0 }
	, irq_out(*this)
	, dmarq_out(*this)
	, dasp_out(*this)
{
}

ata_slot_device &abstract_ata_interface_device::slot(int index)
{
	return *subdevice<ata_slot_device>(m_slot_tags[index].c_str());
}

void abstract_ata_interface_device::device_add_mconfig(machine_config &config)
{
	for (auto &slot : m_slots)
		config.device_add(slot.finder_target().second, ATA_SLOT, 0);
}

void abstract_ata_interface_device::device_start()
{
	irq_out.resolve_safe();
	dmarq_out.resolve_safe();
	dasp_out.resolve_safe();

	for (int i = 0; i < SLOT_COUNT; i++)
	{
		m_irq_in[i] = 0;
		m_dmarq_in[i] = 0;
		m_dasp_in[i] = 0;
		m_pdiag_in[i] = 0;
		device_ata_interface *const card = m_slots[i]->ata_card();
		m_cards[i] = card;
		// The cast gives null both for an empty slot and for a card that is no ata_hle_device;
		// card_read_cs0 then falls back to the virtual read or to 0xffff.
		m_hle_cards[i] = dynamic_cast<ata_hle_device *>(card);
		if (!card)
			continue;
		// the cards start after the bus, so they resolve what is bound here
		if (i == 0)
		{
			card->irq_out.bind().set(*this, FUNC(abstract_ata_interface_device::irq0_write_line));
			card->dmarq_out.bind().set(*this, FUNC(abstract_ata_interface_device::dmarq0_write_line));
			card->dasp_out.bind().set(*this, FUNC(abstract_ata_interface_device::dasp0_write_line));
			card->pdiag_out.bind().set(*this, FUNC(abstract_ata_interface_device::pdiag0_write_line));
		}
		else
		{
			card->irq_out.bind().set(*this, FUNC(abstract_ata_interface_device::irq1_write_line));
			card->dmarq_out.bind().set(*this, FUNC(abstract_ata_interface_device::dmarq1_write_line));
			card->dasp_out.bind().set(*this, FUNC(abstract_ata_interface_device::dasp1_write_line));
			card->pdiag_out.bind().set(*this, FUNC(abstract_ata_interface_device::pdiag1_write_line));
		}
		// CSEL carries the slot number, which a drive base compares with the DRV bit of its
		// device/head register: slot 0 answers as device 0, slot 1 as device 1.
		card->write_csel(i);
	}
	// True when exactly one slot is filled. If that lone card is no drive base, both m_hle_cards
	// entries are null, so the shortcut stays null and CS0 reads go through card_read_cs0.
	if (!m_cards[0] != !m_cards[1])
		m_sole_hle_card = m_hle_cards[0] ? m_hle_cards[0] : m_hle_cards[1];
	else
		m_sole_hle_card = nullptr;
}

void abstract_ata_interface_device::set_irq(int state)
{
	irq_out(state);
}

void abstract_ata_interface_device::set_dmarq(int state)
{
	dmarq_out(state);
}

void abstract_ata_interface_device::set_dasp(int state)
{
	dasp_out(state);
}

// Only a change of this slot's level goes on. The host line is worked out from both stored levels:
// with both drives at 1, drive 0 dropping to 0 still leaves the line up for drive 1. Only the
// value 1 counts as asserted.
void abstract_ata_interface_device::irq0_write_line(int state)
{
	if (m_irq_in[0] == state)
		return;
	m_irq_in[0] = state;
	set_irq(m_irq_in[0] == 1 || m_irq_in[1] == 1);
}

void abstract_ata_interface_device::irq1_write_line(int state)
{
	if (m_irq_in[1] == state)
		return;
	m_irq_in[1] = state;
	set_irq(m_irq_in[0] == 1 || m_irq_in[1] == 1);
}

void abstract_ata_interface_device::dmarq0_write_line(int state)
{
	if (m_dmarq_in[0] == state)
		return;
	m_dmarq_in[0] = state;
	set_dmarq(m_dmarq_in[0] == 1 || m_dmarq_in[1] == 1);
}

void abstract_ata_interface_device::dmarq1_write_line(int state)
{
	if (m_dmarq_in[1] == state)
		return;
	m_dmarq_in[1] = state;
	set_dmarq(m_dmarq_in[0] == 1 || m_dmarq_in[1] == 1);
}

void abstract_ata_interface_device::dasp0_write_line(int state)
{
	if (m_dasp_in[0] == state)
		return;
	m_dasp_in[0] = state;
	set_dasp(m_dasp_in[0] == 1 || m_dasp_in[1] == 1);
}

void abstract_ata_interface_device::dasp1_write_line(int state)
{
	if (m_dasp_in[1] == state)
		return;
	m_dasp_in[1] = state;
	// the cable carries device 1's DASP to device 0
	if (m_cards[0])
		m_cards[0]->write_dasp(state);
	set_dasp(m_dasp_in[0] == 1 || m_dasp_in[1] == 1);
}

// Device 0's PDIAG is kept but passed to nobody; the line matters only from device 1 to device 0,
// and neither direction reaches the host.
void abstract_ata_interface_device::pdiag0_write_line(int state)
{
	m_pdiag_in[0] = state;
}

void abstract_ata_interface_device::pdiag1_write_line(int state)
{
	if (m_pdiag_in[1] == state)
		return;
	m_pdiag_in[1] = state;
	if (m_cards[0])
		m_cards[0]->write_pdiag(state);
}

u16 abstract_ata_interface_device::internal_read_cs1(offs_t offset, u16 mem_mask)
{
	// Starting from the mask keeps the byte lanes not asked for at 0 and leaves ones in the others
	// if both slots are empty. With mask 0x00ff and answers 0x1250 and 0xffff the result is
	// 0x0050.
	u16 result = mem_mask;
	for (device_ata_interface *const card : m_cards)
		if (card)
			result &= card->read_cs1(offset, mem_mask);
	return result;
}

u16 abstract_ata_interface_device::read_dma()
{
	u16 result = 0xffff;
	for (device_ata_interface *const card : m_cards)
		if (card)
			result &= card->read_dma();
	return result;
}

void abstract_ata_interface_device::internal_write_cs0(offs_t offset, u16 data, u16 mem_mask)
{
	// Both cards see the write, selected or not: a new device/head value has to reach the drive
	// being deselected as well as the one being selected.
	for (device_ata_interface *const card : m_cards)
		if (card)
			card->write_cs0(offset, data, mem_mask);
}

void abstract_ata_interface_device::internal_write_cs1(offs_t offset, u16 data, u16 mem_mask)
{
	for (device_ata_interface *const card : m_cards)
		if (card)
			card->write_cs1(offset, data, mem_mask);
}

void abstract_ata_interface_device::write_dma(u16 data)
{
	for (device_ata_interface *const card : m_cards)
		if (card)
			card->write_dma(data);
}

void abstract_ata_interface_device::write_dmack(int state)
{
	for (device_ata_interface *const card : m_cards)
		if (card)
			card->write_dmack(state);
}


DEFINE_DEVICE_TYPE(ATA_INTERFACE, ata_interface_device, "ata_interface", "ATA Interface")

ata_interface_device::ata_interface_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: abstract_ata_interface_device(mconfig, ATA_INTERFACE, tag, owner, clock)
{
}

u16 ata_interface_device::cs1_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	return internal_read_cs1(offset, mem_mask);
}

void ata_interface_device::cs0_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	internal_write_cs0(offset, data, mem_mask);
}

void ata_interface_device::cs1_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	internal_write_cs1(offset, data, mem_mask);
}
