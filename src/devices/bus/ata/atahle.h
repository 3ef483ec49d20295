// The drive base of the ATA drives modelled at the register protocol: the
// task file, device control with software reset, the power-on and
// diagnostic handshake between device 0 and device 1, the PIO and DMA data
// ports over one block buffer, and the commands every such drive shares.
#ifndef VEXO_DEVICES_BUS_ATA_ATAHLE_H
#define VEXO_DEVICES_BUS_ATA_ATAHLE_H

#include "atadev.h"

#include "machine/schedule.h"

#include <algorithm>
#include <vector>

class ata_hle_device : public device_t, public device_ata_interface
{
public:
	u16 read_dma() override;
	u16 read_cs0(offs_t offset, u16 mem_mask = 0xffff) final { return read_cs0_direct(offset, mem_mask); }
	u16 read_cs1(offs_t offset, u16 mem_mask = 0xffff) override;
	void write_dma(u16 data) override;
	void write_cs0(offs_t offset, u16 data, u16 mem_mask = 0xffff) override;
	void write_cs1(offs_t offset, u16 data, u16 mem_mask = 0xffff) override;
	void write_dmack(int state) override;
	void write_csel(int state) override;
	void write_dasp(int state) override;
	void write_pdiag(int state) override;

	// the bus calls this without the virtual hop: the data port of an open
	// transfer and the drive not selected are nearly every read, and the rest,
	// with its logging, stays out of line
	u16 read_cs0_direct(offs_t offset, u16 mem_mask)
	{
		if (offset == 0 && m_data_port == DATA_PORT_WORDS)
			return read_data_width<2>();
		if (offset == 0 && m_data_port == DATA_PORT_BYTES)
			return read_data_width<1>();
		if (!is_selected() && !m_single_device)
			return 0xffff;
		return read_cs0_register(offset, mem_mask);
	}

protected:
	ata_hle_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
	void device_pre_save() override;
	void device_post_load() override;

	virtual u8 calculate_status() { return m_status; }
	virtual void soft_reset();
	virtual void process_command();
	virtual void finished_command();
	virtual bool set_features();
	virtual int sector_length() = 0;
	virtual void process_buffer() = 0;
	virtual void fill_buffer() = 0;
	virtual bool is_ready() = 0;
	virtual void perform_diagnostic() = 0;
	virtual void signature() = 0;
	u16 read_data() { return m_8bit_mode ? read_data_width<1>() : read_data_width<2>(); }
	template <int Width>
	u16 read_data_width()
	{
		// the offset is stored once, so that a word costs one trip through memory;
		// a byte beyond the transfer reads as 0
		u32 const at = m_buffer_offset;
		u32 const end = transfer_end();
		u8 const *const data = m_buffer.data() + at;
		u16 result = (at < end) ? data[0] : 0;
		if constexpr (Width == 2)
		{
			if (at + 1 < end)
				result |= u16(data[1]) << 8;
		}
		u32 const offset = at + Width;
		m_buffer_offset = offset;
		if (offset >= m_buffer_size)
			read_buffer_empty();
		return result;
	}
	void write_data(u16 data);
	// where the data port's bytes end: the transfer's length, within the buffer
	u32 transfer_end() const { return std::min<u32>(m_buffer_size, u32(m_buffer.size())); }

	void set_irq(int state);
	void update_irq();
	void set_dmarq(int state);
	void set_dasp(int state);
	void set_pdiag(int state);

	void start_busy(const attotime &delay, int parameter);
	void stop_busy();
	void read_buffer_empty();
	void write_buffer_full();
	void start_diagnostic();
	void finished_diagnostic();
	void finished_busy(int parameter);

	static int bit_to_mode(u16 word);
	int single_word_dma_mode() const { return bit_to_mode(m_identify_buffer[62]); }
	int multi_word_dma_mode() const { return bit_to_mode(m_identify_buffer[63]); }
	int ultra_dma_mode() const { return bit_to_mode(m_identify_buffer[88]); }
	bool set_dma_mode(int word);

	int dev_bit() const { return (m_device_head >> 4) & 1; }
	bool is_selected() const { return dev_bit() == m_csel; }
	[[gnu::noinline]] u16 read_cs0_register(offs_t offset, u16 mem_mask);

	enum
	{
		IDE_STATUS_ERR = 0x01,
		IDE_STATUS_IDX = 0x02,
		IDE_STATUS_CORR = 0x04,
		IDE_STATUS_DRQ = 0x08,
		IDE_STATUS_DSC = 0x10,
		IDE_STATUS_DF = 0x20,
		IDE_STATUS_DRDY = 0x40,
		IDE_STATUS_BSY = 0x80
	};

	enum
	{
		IDE_ERROR_NONE = 0x00,
		IDE_ERROR_DIAGNOSTIC_PASSED = 0x01,
		IDE_ERROR_ABRT = 0x04,
		IDE_ERROR_DIAGNOSTIC_DEVICE1_FAILED = 0x80
	};

	enum
	{
		IDE_DEVICE_HEAD_DRV = 0x10
	};

	enum
	{
		IDE_DEVICE_CONTROL_NIEN = 0x02,
		IDE_DEVICE_CONTROL_SRST = 0x04
	};

	enum
	{
		IDE_COMMAND_DIAGNOSTIC = 0x90,
		IDE_COMMAND_CACHE_FLUSH = 0xe7,
		IDE_COMMAND_SET_FEATURES = 0xef
	};

	enum
	{
		TIMER_BUSY_END = 0,
		TIMER_REFILL = 1
	};

	enum
	{
		BUSY_SRST_HELD = 0,
		BUSY_SLAVE_PROBE = 1,
		BUSY_DIAGNOSTIC = 2,
		BUSY_PDIAG_WAIT = 3,
		BUSY_COMMAND = 4
	};

	// A register the data port's state follows: every write brings it up to
	// date, so that the subclasses' and tests' plain assignments keep it right.
	template <typename T>
	class port_register
	{
	public:
		port_register(ata_hle_device &owner, T value) : m_owner(owner), m_value(value) { }
		port_register(const port_register &) = delete;

		operator T() const { return m_value; }
		port_register &operator=(T value) { m_value = value; m_owner.update_data_port(); return *this; }
		port_register &operator=(const port_register &other) { return *this = T(other); }
		port_register &operator|=(int bits) { return *this = T(m_value | bits); }
		port_register &operator&=(int bits) { return *this = T(m_value & bits); }
		// the value itself, for the state's entry; a load recomputes the port after
		T &value() { return m_value; }

	private:
		ata_hle_device &m_owner;
		T m_value;
	};

	std::vector<u8> m_buffer;
	// 32 bits wide, which lets the host hand the value stored by one word's
	// read straight to the next; a state holds it as the 16 bits below
	u32 m_buffer_offset;
	u16 m_saved_buffer_offset;
	u16 m_buffer_size;
	u8 m_error;
	u8 m_feature;
	u16 m_sector_count;
	u8 m_sector_number;
	u8 m_cylinder_low;
	u8 m_cylinder_high;
	port_register<u8> m_device_head;
	port_register<u8> m_status;
	u8 m_command;
	u8 m_device_control;
	bool m_revert_to_defaults;
	bool m_single_device;
	bool m_resetting;
	int m_csel;
	int m_daspin;
	int m_daspout;
	int m_dmack;
	int m_dmarq;
	int m_irq;
	int m_pdiagin;
	int m_pdiagout;
	u16 m_identify_buffer[256];
	bool m_8bit_mode;
	attotime m_min_command_time;

private:
	// what a CS0 read of the data port does now, kept by every write to what
	// decides it (selection, DMACK, BSY and DRQ, the port's width) and by a
	// load; m_csel, m_dmack and m_8bit_mode change only in their own setters
	enum
	{
		DATA_PORT_CLOSED = 0,
		DATA_PORT_BYTES = 1,
		DATA_PORT_WORDS = 2
	};
	void update_data_port()
	{
		bool const open = is_selected() && !m_dmack && (m_status & (IDE_STATUS_BSY | IDE_STATUS_DRQ)) == IDE_STATUS_DRQ;
		m_data_port = !open ? DATA_PORT_CLOSED : m_8bit_mode ? DATA_PORT_BYTES : DATA_PORT_WORDS;
	}

	void clear_irq();
	// why the DMA port refuses an access now, or null
	char const *dma_refusal() const;

	emu_timer *m_busy_end_timer;
	emu_timer *m_refill_timer;
	u8 m_data_port;
};

#endif // VEXO_DEVICES_BUS_ATA_ATAHLE_H
