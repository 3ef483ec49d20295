// The ATAPI packet protocol on the drive base: the PACKET command that
// carries a SCSI command block, byte-count-limited data chunks with the
// interrupt reason in the sector-count register, IDENTIFY PACKET DEVICE and
// the ATAPI signature. The drive brings the command set over the same
// virtual target.
#ifndef VEXO_DEVICES_BUS_ATA_ATAPIHLE_H
#define VEXO_DEVICES_BUS_ATA_ATAPIHLE_H

#include "atahle.h"

#include "machine/t10spc.h"

class atapi_hle_device : public ata_hle_device, public virtual t10spc
{
public:
	enum atapi_features_flag_t
	{
		ATAPI_FEATURES_FLAG_DMA = 0x01,
		ATAPI_FEATURES_FLAG_OVL = 0x02
	};

	// interrupt reason: bit 1 I/O, bit 0 C/D
	enum atapi_interrupt_reason_t
	{
		ATAPI_INTERRUPT_REASON_CD = 0x01,
		ATAPI_INTERRUPT_REASON_IO = 0x02
	};

protected:
	atapi_hle_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;

	void process_command() override;
	int sector_length() override { return ATAPI_BUFFER_LENGTH; }
	void process_buffer() override;
	void fill_buffer() override;
	bool is_ready() override { return false; }
	void signature() override;
	virtual void identify_packet_device() = 0;

	int packet_command_length() const { return m_identify_buffer[0] & 3; }
	int packet_command_response() const { return (m_identify_buffer[0] >> 5) & 3; }
	void wait_buffer();

	enum
	{
		IDE_COMMAND_DEVICE_RESET = 0x08,
		IDE_COMMAND_PACKET = 0xa0,
		IDE_COMMAND_IDENTIFY_PACKET_DEVICE = 0xa1,
		IDE_COMMAND_CHECK_POWER_MODE = 0xe5,
		IDE_COMMAND_IDENTIFY_DEVICE = 0xec
	};

	enum
	{
		PACKET_COMMAND_LENGTH_12 = 0,
		PACKET_COMMAND_LENGTH_16 = 1
	};

	enum
	{
		PACKET_COMMAND_RESPONSE_DRQ_1MS = 0,
		PACKET_COMMAND_RESPONSE_INTRQ = 1,
		PACKET_COMMAND_RESPONSE_DRQ_50US = 2
	};

	// the largest data chunk, and the one buffer for the packet and every chunk
	static constexpr int ATAPI_BUFFER_LENGTH = 0xf800;

	int m_packet;
	int m_data_size;

private:
	void set_byte_count(u16 count);
	// the command is complete: status valid, ERR when the target failed it
	void end_command();
	void offer_chunk();
};

#endif // VEXO_DEVICES_BUS_ATA_ATAPIHLE_H
