// A transport-independent SCSI target: one command block, the phase it leads
// to, its status and the pending sense data, with the primary commands every
// device answers. Derived command sets inherit it virtually, so a drive holds
// one target shared by its transport and its command set.
#ifndef VEXO_DEVICES_MACHINE_T10SPC_H
#define VEXO_DEVICES_MACHINE_T10SPC_H

#include "device/device.h"

class t10spc
{
public:
	enum sense_key_t : u8
	{
		SCSI_SENSE_KEY_NO_SENSE = 0x00,
		SCSI_SENSE_KEY_NOT_READY = 0x02,
		SCSI_SENSE_KEY_MEDIUM_ERROR = 0x03,
		SCSI_SENSE_KEY_ILLEGAL_REQUEST = 0x05,
		SCSI_SENSE_KEY_UNIT_ATTENTION = 0x06
	};

	// ASC in the high byte, ASCQ in the low byte
	enum sense_asc_ascq_t : u16
	{
		SCSI_SENSE_ASC_ASCQ_NO_SENSE = 0x0000,
		SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_IN_PROGRESS = 0x0011,
		SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_SUCCESSFULLY_COMPLETED = 0x0013,
		SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_STOPPED_DUE_TO_ERROR = 0x0014,
		SCSI_SENSE_ASC_ASCQ_UNRECOVERED_READ_ERROR = 0x1100,
		SCSI_SENSE_ASC_ASCQ_INVALID_COMMAND_OPERATION_CODE = 0x2000,
		SCSI_SENSE_ASC_ASCQ_LOGICAL_BLOCK_ADDRESS_OUT_OF_RANGE = 0x2100,
		SCSI_SENSE_ASC_ASCQ_INVALID_FIELD_IN_CDB = 0x2400,
		SCSI_SENSE_ASC_ASCQ_NOT_READY_TO_READY_CHANGE_MEDIUM_MAY_HAVE_CHANGED = 0x2800,
		SCSI_SENSE_ASC_ASCQ_MEDIUM_NOT_PRESENT = 0x3a00,
		SCSI_SENSE_ASC_ASCQ_ILLEGAL_MODE_FOR_THIS_TRACK = 0x6400
	};

	enum
	{
		T10_PHASE_DATA_OUT = 0,
		T10_PHASE_DATA_IN = 1,
		T10_PHASE_COMMAND = 2,
		T10_PHASE_STATUS = 3,
		T10_PHASE_BUS_FREE = 8
	};

	enum
	{
		T10_STATUS_GOOD = 0,
		T10_STATUS_CHECK_CONDITION = 2
	};

	static constexpr int COMMAND_BLOCK_BYTES = 32;
	static constexpr int SENSE_FIXED_BYTES = 18;
	static constexpr int SENSE_SHORT_BYTES = 4;

	t10spc() = default;
	virtual ~t10spc() = default;

	virtual void SetDevice(void *device) = 0;
	virtual void GetDevice(void **device) = 0;
	virtual void SetCommand(u8 *command, int length);
	virtual void ExecCommand();
	virtual void WriteData(u8 *data, int length);
	virtual void ReadData(u8 *data, int length);
	virtual void GetPhase(int *phase);
	virtual void t10_start(device_t &device);
	virtual void t10_reset();

	void set_sense(sense_key_t key, sense_asc_ascq_t code);

	// command, status and sense as the transport and the tests see them
	const u8 *command_block() const { return command; }
	int command_length() const { return commandLength; }
	int transfer_length() const { return m_transfer_length; }
	int phase() const { return m_phase; }
	int status_code() const { return m_status_code; }
	u8 sense_key() const { return m_sense_key; }
	u8 sense_asc() const { return m_sense_asc; }
	u8 sense_ascq() const { return m_sense_ascq; }
	u32 sense_information() const { return m_sense_information; }
	int sector_bytes() const { return m_sector_bytes; }

protected:
	// ends the command with CHECK CONDITION and no data
	void fail_command(sense_key_t key, sense_asc_ascq_t code);

	template <typename Format, typename... Params>
	void t10_log(Format &&fmt, Params &&...args) const
	{
		if (m_device)
			m_device->logerror(std::forward<Format>(fmt), std::forward<Params>(args)...);
	}

	u8 command[COMMAND_BLOCK_BYTES]{};
	int commandLength = 0;
	int m_transfer_length = 0;
	int m_phase = 0;
	int m_status_code = 0;
	u8 m_sense_key = 0;
	u8 m_sense_asc = 0;
	u8 m_sense_ascq = 0;
	u32 m_sense_information = 0;
	int m_sector_bytes = 0;
	device_t *m_device = nullptr;

private:
	void read_sense(u8 *data, int length);
};

#endif
