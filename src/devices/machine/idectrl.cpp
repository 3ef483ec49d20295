/*
 * Translates host accesses of 16 or 32 bits into register accesses on the ATA bus, choosing the
 * register from the offset and the active byte lanes. The 32-bit controller serves both chip
 * selects with one pair of templates. The bus-master controller adds a DMA engine on top: the host
 * sets a table address and the start bit through bmdma_w, the drive raises its request through
 * set_dmarq, and execute_dma moves words while both are on. Progress is kept in members, so a
 * transfer can pause between requests and resume.
 */
#include "idectrl.h"

#include "machine/machine.h"

#include <utility>

namespace {

// a 16-bit access to offset 1 of the 16-bit controller
const char *s_requires_32bit = "requires ide_controller_32_device";

} // anonymous namespace

DEFINE_DEVICE_TYPE(IDE_CONTROLLER, ide_controller_device, "idectrl", "IDE Controller (16-bit)")
DEFINE_DEVICE_TYPE(IDE_CONTROLLER_32, ide_controller_32_device, "idectrl32", "IDE Controller (32-bit)")
DEFINE_DEVICE_TYPE(BUS_MASTER_IDE_CONTROLLER, bus_master_ide_controller_device, "idectrl32bm", "Bus Master IDE Controller")

ide_controller_device::ide_controller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ide_controller_device(mconfig, IDE_CONTROLLER, tag, owner, clock)
{
}

ide_controller_device::ide_controller_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: abstract_ata_interface_device(mconfig, type, tag, owner, clock)
{
}

u16 ide_controller_device::read_cs0(offs_t offset, u16 mem_mask)
{
	// With only the high lane active the odd register is meant: offset 3 with mask 0xff00 reads
	// register 7. The bus returns the byte in its low half, so it is shifted up to the lane the
	// host looks at.
	if (!(mem_mask & 0x00ff))
		return u16(internal_read_cs0(offset * 2 + 1, 0xff) << 8);
	// Both lanes at offset 1 are taken as the second half of a 32-bit data access and go to the
	// data register. A low-lane access at offset 1 still reaches register 2.
	if ((mem_mask & 0xff00) && offset == 1)
	{
		machine().popmessage(s_requires_32bit);
		return internal_read_cs0(0, mem_mask);
	}
	return internal_read_cs0(offset * 2, mem_mask);
}

void ide_controller_device::write_cs0(offs_t offset, u16 data, u16 mem_mask)
{
	if (!(mem_mask & 0x00ff))
	{
		// Data and mask both move down to the low half, where the bus expects a byte register.
		internal_write_cs0(offset * 2 + 1, data >> 8, mem_mask >> 8);
		return;
	}
	if ((mem_mask & 0xff00) && offset == 1)
	{
		machine().popmessage(s_requires_32bit);
		internal_write_cs0(0, data, mem_mask);
		return;
	}
	internal_write_cs0(offset * 2, data, mem_mask);
}

// Nothing on this chip select is a wide data port, so offset 1 needs no special case. Offset 3
// with mask 0x00ff reaches register 6, the alternate status.
u16 ide_controller_device::read_cs1(offs_t offset, u16 mem_mask)
{
	if (mem_mask & 0x00ff)
		return internal_read_cs1(offset * 2, mem_mask);
	return u16(internal_read_cs1(offset * 2 + 1, mem_mask >> 8) << 8);
}

void ide_controller_device::write_cs1(offs_t offset, u16 data, u16 mem_mask)
{
	if (mem_mask & 0x00ff)
		internal_write_cs1(offset * 2, data, mem_mask);
	else
		internal_write_cs1(offset * 2 + 1, data >> 8, mem_mask >> 8);
}


ide_controller_32_device::ide_controller_32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ide_controller_32_device(mconfig, IDE_CONTROLLER_32, tag, owner, clock)
{
}

ide_controller_32_device::ide_controller_32_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: abstract_ata_interface_device(mconfig, type, tag, owner, clock)
{
}

// Byte lanes to registers: lanes 0-1 are register 4n (4n+1 without lane 0),
// lane 2 is 4n+2 and lane 3 alone is 4n+3. On CS0 a 32-bit access at
// offset 0 moves two data words, the low one first.
template <bool Cs1>
u32 ide_controller_32_device::read_lanes(offs_t offset, u32 mem_mask)
{
	auto const read = [this] (offs_t reg, u32 mask) -> u32 { return Cs1 ? internal_read_cs1(reg, u16(mask)) : internal_read_cs0(reg, u16(mask)); };
	if (mem_mask & 0x0000ffff)
	{
		// Offset 1 with mask 0x0000ff00 reads register 5 and shifts the byte into lane 1.
		if (!(mem_mask & 0x000000ff))
			return read(offset * 4 + 1, (mem_mask >> 8) & 0xffff) << 8;
		u32 result = read(offset * 4, mem_mask & 0xffff);
		// Each read of the data register takes the next word from the drive, so the low half must
		// be read first. Elsewhere an access that includes lane 0 touches register 4n only.
		if (!Cs1 && offset == 0 && (mem_mask & 0xffff0000))
			result |= read(0, mem_mask >> 16) << 16;
		return result;
	}
	// Offset 1 with mask 0x00ff0000 reads register 6 and puts it in lane 2.
	if (mem_mask & 0x00ff0000)
		return read(offset * 4 + 2, mem_mask >> 16) << 16;
	if (mem_mask & 0xff000000)
		return read(offset * 4 + 3, mem_mask >> 24) << 24;
	// An empty mask causes no bus access.
	return 0;
}

// Mirrors read_lanes, with data shifted down to the bus instead of up from it; keep the two lane
// choices alike.
template <bool Cs1>
void ide_controller_32_device::write_lanes(offs_t offset, u32 data, u32 mem_mask)
{
	auto const write = [this] (offs_t reg, u32 value, u32 mask) {
		if (Cs1)
			internal_write_cs1(reg, u16(value), u16(mask));
		else
			internal_write_cs0(reg, u16(value), u16(mask));
	};
	if (mem_mask & 0x0000ffff)
	{
		if (!(mem_mask & 0x000000ff))
			return write(offset * 4 + 1, (data >> 8) & 0xffff, (mem_mask >> 8) & 0xffff);
		write(offset * 4, data & 0xffff, mem_mask & 0xffff);
		// The second word must follow the first, because the drive stores data words in the order
		// they arrive.
		if (!Cs1 && offset == 0 && (mem_mask & 0xffff0000))
			write(0, data >> 16, mem_mask >> 16);
		return;
	}
	if (mem_mask & 0x00ff0000)
		write(offset * 4 + 2, data >> 16, mem_mask >> 16);
	else if (mem_mask & 0xff000000)
		write(offset * 4 + 3, data >> 24, mem_mask >> 24);
}

u32 ide_controller_32_device::read_cs0(offs_t offset, u32 mem_mask)
{
	return read_lanes<false>(offset, mem_mask);
}

u32 ide_controller_32_device::read_cs1(offs_t offset, u32 mem_mask)
{
	return read_lanes<true>(offset, mem_mask);
}

void ide_controller_32_device::write_cs0(offs_t offset, u32 data, u32 mem_mask)
{
	write_lanes<false>(offset, data, mem_mask);
}

void ide_controller_32_device::write_cs1(offs_t offset, u32 data, u32 mem_mask)
{
	write_lanes<true>(offset, data, mem_mask);
}


// The memory space has only a placeholder tag here. set_bus_master_space must name the real one
// before device_start, which asks it for its endianness.
bus_master_ide_controller_device::bus_master_ide_controller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ide_controller_32_device(mconfig, BUS_MASTER_IDE_CONTROLLER, tag, owner, clock)
	, m_dma_space(*this, finder_base::DUMMY_TAG, -1, 32)
	, m_dma_address_xor(0)
	, m_dma_address(0)
	, m_dma_bytes_left(0)
	, m_dma_descriptor(0)
	, m_dma_last_buffer(0)
	, m_bus_master_command(0)
	, m_bus_master_status(0)
	, m_bus_master_descriptor(0)
	, m_irq(0)
	, m_dmarq(0)
	, m_dma_running(false)
{
}

void bus_master_ide_controller_device::device_start()
{
	ide_controller_32_device::device_start();

	// the engine walks the table a byte at a time, in the table's little-endian order
	m_dma_address_xor = (m_dma_space->endianness() == ENDIANNESS_LITTLE) ? 0 : 3;

	save_item(m_dma_address, "m_dma_address");
	save_item(m_dma_bytes_left, "m_dma_bytes_left");
	save_item(m_dma_descriptor, "m_dma_descriptor");
	save_item(m_dma_last_buffer, "m_dma_last_buffer");
	save_item(m_bus_master_command, "m_bus_master_command");
	save_item(m_bus_master_status, "m_bus_master_status");
	save_item(m_bus_master_descriptor, "m_bus_master_descriptor");
}

// Only a rising line sets status bit 2. A falling line leaves it set until the host clears it by
// writing a 1.
void bus_master_ide_controller_device::set_irq(int state)
{
	ide_controller_32_device::set_irq(state);
	if (m_irq == state)
		return;
	m_irq = state;
	if (m_irq)
		m_bus_master_status |= 0x04;
}

void bus_master_ide_controller_device::set_dmarq(int state)
{
	ide_controller_32_device::set_dmarq(state);
	if (m_dmarq == state)
		return;
	m_dmarq = state;
	execute_dma();
}

// Command sits in byte 0 and status in byte 2: command 0x09 with status 0x61 reads as 0x00610009.
u32 bus_master_ide_controller_device::bmdma_r(address_space &space, offs_t offset, u32 mem_mask)
{
	(void)space;
	(void)mem_mask;
	switch (offset)
	{
	case 0:
		return m_bus_master_command | (u32(m_bus_master_status) << 16);
	case 1:
		return m_bus_master_descriptor;
	}
	return 0xffffffff;
}

void bus_master_ide_controller_device::bmdma_w(address_space &space, offs_t offset, u32 data, u32 mem_mask)
{
	(void)space;
	switch (offset)
	{
	case 0:
		if (mem_mask & 0x000000ff)
		{
			u8 const old = m_bus_master_command;
			// Only the start bit (0x01) and the direction bit (0x08) can be written.
			m_bus_master_command = u8((old & ~0x09) | (data & 0x09));
			// Writing 1 over a start bit that is already 1 does not restart the table.
			if ((old ^ m_bus_master_command) & 0x01)
			{
				if (m_bus_master_command & 0x01)
				{
					m_bus_master_status |= 0x01;
					// A zero count makes execute_dma fetch a descriptor first. The walk uses a
					// copy of the table address, so the host's register keeps its value.
					m_dma_bytes_left = 0;
					m_dma_descriptor = m_bus_master_descriptor;
					// The drive may already be requesting, and then no further edge would start
					// the engine.
					execute_dma();
				}
				else
					m_bus_master_status &= ~0x01;
			}
		}
		if (mem_mask & 0x00ff0000)
		{
			// With status 0x65, writing 0x64 gives 0x61: bit 2 is cleared, bit 0 is kept and bits
			// 5 and 6 are taken from the write.
			u8 const value = u8(data >> 16);
			// bits 5 and 6 as written, a 1 clears bit 1 or 2, bit 0 stays
			m_bus_master_status = u8((m_bus_master_status & 0x07 & ~(value & 0x06)) | (value & 0x60));
		}
		break;

	case 1:
		// Descriptor tables start on a 4-byte boundary, so the low two bits are dropped.
		m_bus_master_descriptor = data & ~u32(3);
		break;
	}
}

// A drive may offer its next block inside the word that ends the current
// one. That request only sets m_dmarq for the loop below, which takes the
// block once this word's address and count are done with, so that blocks
// land in order whatever the drive's busy delay.
void bus_master_ide_controller_device::execute_dma()
{
	if (m_dma_running)
		return;
	m_dma_running = true;
	write_dmack(1);
	while (m_dmarq && (m_bus_master_status & 0x01))
	{
		// A descriptor is eight bytes: address, then count and end flag. Bytes 00 20 01 00 00 02
		// 00 80 mean 0x200 bytes at 0x12000, last entry.
		if (m_dma_bytes_left == 0)
		{
			u8 entry[8];
			for (u8 &byte : entry)
				byte = m_dma_space->read_byte(m_dma_descriptor++ ^ m_dma_address_xor);
			m_dma_address = (entry[0] | (u32(entry[1]) << 8) | (u32(entry[2]) << 16) | (u32(entry[3]) << 24)) & ~u32(1);
			u32 const control = entry[4] | (u32(entry[5]) << 8) | (u32(entry[6]) << 16) | (u32(entry[7]) << 24);
			m_dma_last_buffer = (control >> 31) & 1;
			m_dma_bytes_left = control & 0xfffe;
			// A count field of 0 stands for 64K. The count is even in either case, so steps of 2
			// land exactly on 0.
			if (m_dma_bytes_left == 0)
				m_dma_bytes_left = 0x10000;
		}

		// Bit 3 set moves data from the drive to memory; clear, from memory to the drive. Words
		// are low byte first in memory.
		if (m_bus_master_command & 0x08)
		{
			u16 const data = read_dma();
			m_dma_space->write_byte(m_dma_address, u8(data));
			m_dma_space->write_byte(m_dma_address + 1, u8(data >> 8));
		}
		else
		{
			u16 const data = m_dma_space->read_byte(m_dma_address) | (u16(m_dma_space->read_byte(m_dma_address + 1)) << 8);
			write_dma(data);
		}
		m_dma_address += 2;

		m_dma_bytes_left -= 2;
		// Clearing the active bit ends the loop after the last entry. Otherwise the next pass
		// fetches the following descriptor, provided the drive still requests.
		if (m_dma_bytes_left == 0 && m_dma_last_buffer)
			m_bus_master_status &= ~0x01;
	}
	write_dmack(0);
	m_dma_running = false;
}
