/*
 * Runs a packet command as a series of buffer exchanges. PACKET opens the buffer for the 12 or 16
 * command bytes; once they are in, process_buffer hands them to the SCSI target, and the phase it
 * reports picks fill_buffer for data to the host, wait_buffer for data from it, or the end of the
 * command. Chunks are cut to the host's byte count and taken off m_data_size, and a chunk of zero
 * completes the command. The sector-count register names the stage: 1 packet, 2 data in, 0 data
 * out, 3 done.
 */
#include "atapihle.h"

#include <algorithm>
#include <climits>
#include <cstdio>

atapi_hle_device::atapi_hle_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: ata_hle_device(mconfig, type, tag, owner, clock)
	, m_packet(0)
	, m_data_size(0)
{
}

void atapi_hle_device::device_start()
{
	t10_start(*this);
	ata_hle_device::device_start();

	save_item(m_packet, "m_packet").range(0, 1);
	save_item(m_data_size, "m_data_size").range(0, INT_MAX);
}

void atapi_hle_device::device_reset()
{
	t10_reset();
	ata_hle_device::device_reset();
}

void atapi_hle_device::set_byte_count(u16 count)
{
	m_cylinder_low = u8(count);
	m_cylinder_high = u8(count >> 8);
}

void atapi_hle_device::end_command()
{
	if (status_code() == T10_STATUS_CHECK_CONDITION)
		m_status |= IDE_STATUS_ERR;
	m_sector_count = ATAPI_INTERRUPT_REASON_IO | ATAPI_INTERRUPT_REASON_CD;
	set_irq(1);
}

void atapi_hle_device::offer_chunk()
{
	m_status |= IDE_STATUS_DRQ;
	if (m_feature & ATAPI_FEATURES_FLAG_DMA)
		set_dmarq(1);
	else
		set_irq(1);
}

void atapi_hle_device::process_buffer()
{
	if (m_packet)
	{
		m_error = 0;
		SetCommand(m_buffer.data(), m_buffer_size);
		ExecCommand();

		m_data_size = transfer_length();
		if (status_code() == T10_STATUS_CHECK_CONDITION)
			m_status |= IDE_STATUS_ERR;

		// The host leaves its chunk limit in the cylinder registers: 0x08 high and 0x00 low mean
		// 2048 bytes. Zero, or anything above the largest chunk, becomes 0xf800.
		int limit = (m_cylinder_high << 8) | m_cylinder_low;
		if (limit == 0 || limit > ATAPI_BUFFER_LENGTH)
			limit = ATAPI_BUFFER_LENGTH;
		m_buffer_size = u16(limit);

		if (m_feature & ATAPI_FEATURES_FLAG_OVL)
			std::printf("ATAPI_FEATURES_FLAG_OVL not supported\n");

		switch (phase())
		{
		case T10_PHASE_DATA_OUT:
			wait_buffer();
			break;

		case T10_PHASE_DATA_IN:
			fill_buffer();
			break;

		default:
			set_byte_count(0);
			end_command();
			break;
		}

		m_packet = 0;
	}
	else if (m_command == IDE_COMMAND_PACKET)
	{
		WriteData(m_buffer.data(), m_buffer_size);
		// bytes written in a data-in phase do not count below nothing left
		m_data_size = std::max(m_data_size - int(m_buffer_size), 0);
		wait_buffer();
	}
}

void atapi_hle_device::fill_buffer()
{
	switch (m_command)
	{
	case IDE_COMMAND_PACKET:
	{
		// With 4096 bytes due, a limit of 3000 and 2048-byte blocks, the chunks are 2048, then
		// 2048, and on the third call 0, which ends the command. The last chunk is not rounded, so
		// an odd remainder goes out whole.
		int n = m_buffer_size;
		bool const rounded = n < m_data_size;
		if (rounded)
		{
			n &= ~1;
			if (sector_bytes() > 0)
				n -= n % sector_bytes();
		}
		else
			n = m_data_size;

		m_buffer_size = u16(n);
		set_byte_count(u16(n));
		if (n == 0)
		{
			// a limit below the block length can never move the data left
			if (rounded)
			{
				set_sense(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_INVALID_FIELD_IN_CDB);
				// Has to be set before end_command, which turns this status into ERR.
				m_status_code = T10_STATUS_CHECK_CONDITION;
				m_data_size = 0;
			}
			end_command();
			break;
		}

		ReadData(m_buffer.data(), n);
		m_data_size -= n;
		m_sector_count = ATAPI_INTERRUPT_REASON_IO;
		offer_chunk();
		break;
	}

	case IDE_COMMAND_IDENTIFY_PACKET_DEVICE:
		set_byte_count(0);
		m_sector_count = ATAPI_INTERRUPT_REASON_IO | ATAPI_INTERRUPT_REASON_CD;
		set_irq(1);
		break;

	default:
		break;
	}
}

void atapi_hle_device::wait_buffer()
{
	int n = m_buffer_size;
	if (n < m_data_size)
		n &= ~1;
	else
		n = m_data_size;

	m_buffer_size = u16(n);
	set_byte_count(u16(n));
	if (n != 0)
	{
		m_sector_count = 0;
		offer_chunk();
	}
	else
		end_command();
}

void atapi_hle_device::signature()
{
	// The DRV bit has to survive: clearing it on device 1 would make is_selected() false, and the
	// drive would stop answering.
	m_device_head &= IDE_DEVICE_HEAD_DRV;
	m_sector_count = 0x01;
	m_sector_number = 0x01;
	m_cylinder_low = 0x14;
	m_cylinder_high = 0xeb;
}

void atapi_hle_device::process_command()
{
	m_packet = 0;

	switch (m_command)
	{
	case IDE_COMMAND_DEVICE_RESET:
		soft_reset();
		break;

	case IDE_COMMAND_PACKET:
		m_packet = 1;
		m_sector_count = ATAPI_INTERRUPT_REASON_CD;
		m_status |= IDE_STATUS_DRQ;
		// Packet length and interrupt both come from identify word 0: 0x8500 has bits 0-1 and 5-6
		// clear, which gives 12 bytes and no interrupt, so the host polls for DRQ.
		m_buffer_size = (packet_command_length() == PACKET_COMMAND_LENGTH_16) ? 16 : 12;
		if (packet_command_response() == PACKET_COMMAND_RESPONSE_INTRQ)
			set_irq(1);
		break;

	case IDE_COMMAND_IDENTIFY_PACKET_DEVICE:
		identify_packet_device();
		for (int i = 0; i < 256; i++)
		{
			m_buffer[i * 2] = u8(m_identify_buffer[i]);
			m_buffer[i * 2 + 1] = u8(m_identify_buffer[i] >> 8);
		}
		m_status |= IDE_STATUS_DRQ;
		m_buffer_size = 512;
		m_error = 0;
		set_byte_count(512);
		m_sector_count = ATAPI_INTERRUPT_REASON_IO;
		set_irq(1);
		break;

	case IDE_COMMAND_CHECK_POWER_MODE:
		m_status = IDE_STATUS_DRDY;
		m_sector_count = 0xff;
		set_irq(1);
		break;

	case IDE_COMMAND_IDENTIFY_DEVICE:
		signature();
		m_status |= IDE_STATUS_ERR;
		m_error = IDE_ERROR_ABRT;
		set_irq(1);
		break;

	default:
		ata_hle_device::process_command();
		break;
	}
}
