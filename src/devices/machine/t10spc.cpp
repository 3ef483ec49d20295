// The SCSI primary commands and the fixed-format sense data.
#include "machine/t10spc.h"

#include <algorithm>
#include <climits>
#include <cstring>

void t10spc::t10_start(device_t &device)
{
	// Needed by t10_log, which stays silent while this pointer is null.
	m_device = &device;
	device.save_item(command, "command");
	// The ranges match what the rest of the class relies on: SetCommand never stores a length
	// above 32, and the phases run from DATA OUT (0) to BUS FREE (8).
	device.save_item(commandLength, "commandLength").range(0, COMMAND_BLOCK_BYTES);
	device.save_item(m_transfer_length, "m_transfer_length").range(0, INT_MAX);
	device.save_item(m_phase, "m_phase").range(T10_PHASE_DATA_OUT, T10_PHASE_BUS_FREE);
	device.save_item(m_sense_key, "m_sense_key");
	device.save_item(m_sense_asc, "m_sense_asc");
	device.save_item(m_sense_ascq, "m_sense_ascq");
	device.save_item(m_sense_information, "m_sense_information");
}

void t10spc::t10_reset()
{
	m_phase = T10_PHASE_BUS_FREE;
	m_status_code = T10_STATUS_GOOD;
	m_sense_key = 0;
	m_sense_asc = 0;
	m_sense_ascq = 0;
	m_sense_information = 0;
}

void t10spc::set_sense(sense_key_t key, sense_asc_ascq_t code)
{
	// The packed code splits into its two bytes: 0x2800 gives ASC 0x28 and ASCQ 0x00.
	m_sense_key = key;
	m_sense_asc = u8(code >> 8);
	m_sense_ascq = u8(code);
	// Cleared so that an address from an earlier error cannot appear beside the new code. A caller
	// that has an address to report must store it after this call.
	m_sense_information = 0;
}

void t10spc::fail_command(sense_key_t key, sense_asc_ascq_t code)
{
	set_sense(key, code);
	m_phase = T10_PHASE_STATUS;
	m_status_code = T10_STATUS_CHECK_CONDITION;
	m_transfer_length = 0;
}

void t10spc::SetCommand(u8 *data, int length)
{
	// The unsigned comparison rejects negative lengths along with those over 32, so the copy stays
	// inside the command block. A rejected block leaves the previous command and phase as they
	// were.
	if (unsigned(length) > unsigned(COMMAND_BLOCK_BYTES))
		return;
	std::memcpy(command, data, size_t(length));
	commandLength = length;
	m_phase = T10_PHASE_COMMAND;
}

void t10spc::ExecCommand()
{
	switch (command[0])
	{
	case 0x00: // TEST UNIT READY
	case 0x01: // REZERO UNIT
	case 0x1b: // START STOP UNIT
		m_phase = T10_PHASE_STATUS;
		m_status_code = T10_STATUS_GOOD;
		m_transfer_length = 0;
		break;

	case 0x03: // REQUEST SENSE
		m_phase = T10_PHASE_DATA_IN;
		m_status_code = T10_STATUS_GOOD;
		// An allocation length of 0 selects the four-byte short form, and others are capped at 18:
		// a request for 8 yields 8 bytes, one for 255 yields 18. read_sense tests the same command
		// byte, so length and format agree.
		m_transfer_length = command[4] ? std::min<int>(command[4], SENSE_FIXED_BYTES) : SENSE_SHORT_BYTES;
		break;

	case 0x1d: // SEND DIAGNOSTIC
		m_phase = T10_PHASE_DATA_OUT;
		m_status_code = T10_STATUS_GOOD;
		// The parameter length is big-endian: bytes 0x01 and 0x02 announce 258 bytes, which
		// WriteData then discards.
		m_transfer_length = (command[3] << 8) | command[4];
		break;

	default:
		t10_log("SCSIDEV unknown command %02x\n", command[0]);
		fail_command(SCSI_SENSE_KEY_ILLEGAL_REQUEST, SCSI_SENSE_ASC_ASCQ_INVALID_COMMAND_OPERATION_CODE);
		break;
	}
}

void t10spc::read_sense(u8 *data, int length)
{
	u8 sense[SENSE_FIXED_BYTES]{};
	int size;
	if (command[4] == 0)
	{
		sense[0] = m_sense_asc & 0x7f;
		// The short form has room for a 21-bit address only, so the upper byte keeps five bits.
		sense[1] = u8((m_sense_information >> 16) & 0x1f);
		sense[2] = u8(m_sense_information >> 8);
		sense[3] = u8(m_sense_information);
		size = SENSE_SHORT_BYTES;
	}
	else
	{
		sense[0] = 0x70;
		sense[2] = m_sense_key & 0x0f;
		sense[3] = u8(m_sense_information >> 24);
		sense[4] = u8(m_sense_information >> 16);
		sense[5] = u8(m_sense_information >> 8);
		sense[6] = u8(m_sense_information);
		// Additional length: ten bytes follow this one, which makes the 18 of the fixed format.
		sense[7] = 0x0a;
		sense[12] = m_sense_asc;
		sense[13] = m_sense_ascq;
		size = SENSE_FIXED_BYTES;
	}
	// the transport's length bounds the copy: a short chunk takes a prefix
	if (length > 0)
		std::memcpy(data, sense, size_t(std::min(size, length)));

	// Sense data is reported once; a second REQUEST SENSE finds no sense unless another command
	// has failed in between.
	m_sense_key = 0;
	m_sense_asc = 0;
	m_sense_ascq = 0;
	m_sense_information = 0;
}

void t10spc::ReadData(u8 *data, int length)
{
	// The data phase has no state of its own: the opcode left in the command block by SetCommand
	// decides who supplies the bytes.
	if (command[0] == 0x03)
	{
		read_sense(data, length);
		return;
	}
	t10_log("SCSIDEV unknown read %02x\n", command[0]);
}

void t10spc::WriteData(u8 *data, int length)
{
	(void)data;
	(void)length;
	// SEND DIAGNOSTIC parameters are accepted and ignored
	if (command[0] == 0x1d)
		return;
	t10_log("SCSIDEV unknown write %02x\n", command[0]);
}

void t10spc::GetPhase(int *phase)
{
	*phase = m_phase;
}
