// Cards and drives for the ATA bus tests: a fake card that records what the
// bus calls, a device without the card interface, the host's ends of the
// bus's lines, and a small drive on the drive base that serves a patterned
// block per sector.
#ifndef VEXO_TESTS_DEVICES_BUS_ATA_ATA_TEST_DEVICES_H
#define VEXO_TESTS_DEVICES_BUS_ATA_ATA_TEST_DEVICES_H

#include "bus/ata/atadev.h"
#include "bus/ata/atahle.h"

#include "machine/machine.h"

#include <string>
#include <utility>
#include <vector>

namespace ata_test {

extern emu::detail::device_type_impl_base FAKE_ATA_CARD_record;
extern emu::detail::device_type_impl_base NOT_ATA_CARD_record;
extern emu::detail::device_type_impl_base TEST_ATA_DRIVE_record;
extern emu::detail::device_type_impl_base HOST_LINES_record;

class fake_ata_card_device : public device_t, public device_ata_interface
{
public:
	fake_ata_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, FAKE_ATA_CARD_record, tag, owner, clock)
		, device_ata_interface(mconfig, *this)
	{
	}

	u16 read_dma() override { calls.push_back("read_dma"); return answer; }
	u16 read_cs0(offs_t offset, u16 mem_mask) override { calls.push_back(util::string_format("read_cs0 %x %04x", offset, mem_mask)); return answer; }
	u16 read_cs1(offs_t offset, u16 mem_mask) override { calls.push_back(util::string_format("read_cs1 %x %04x", offset, mem_mask)); return answer; }
	void write_dma(u16 data) override { calls.push_back(util::string_format("write_dma %04x", data)); }
	void write_cs0(offs_t offset, u16 data, u16 mem_mask) override { calls.push_back(util::string_format("write_cs0 %x %04x %04x", offset, data, mem_mask)); }
	void write_cs1(offs_t offset, u16 data, u16 mem_mask) override { calls.push_back(util::string_format("write_cs1 %x %04x %04x", offset, data, mem_mask)); }
	void write_dmack(int state) override { calls.push_back(util::string_format("write_dmack %d", state)); }
	void write_csel(int state) override { calls.push_back(util::string_format("write_csel %d", state)); }
	void write_dasp(int state) override { calls.push_back(util::string_format("write_dasp %d", state)); }
	void write_pdiag(int state) override { calls.push_back(util::string_format("write_pdiag %d", state)); }

	u16 answer = 0xffff;
	std::vector<std::string> calls;

protected:
	void device_start() override
	{
		irq_out.resolve_safe();
		dmarq_out.resolve_safe();
		dasp_out.resolve_safe();
		pdiag_out.resolve_safe();
	}
};

class not_ata_card_device : public device_t
{
public:
	not_ata_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, NOT_ATA_CARD_record, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// The host's ends of the bus's interrupt and DMA-request lines: each change,
// and the time of each rising interrupt.
class host_lines_device : public device_t
{
public:
	host_lines_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, HOST_LINES_record, tag, owner, clock)
	{
	}

	void irq_w(int state)
	{
		events.push_back(state ? "irq" : "irq off");
		if (state)
			irq_raised.push_back(machine().time());
	}
	void dmarq_w(int state) { events.push_back(state ? "dmarq" : "dmarq off"); }

	std::vector<std::string> events;
	std::vector<attotime> irq_raised;

protected:
	void device_start() override { }
};

// Commands of the test drive: 0x20 reads `m_sector_count` patterned blocks
// (byte i of block b is i + b) with an interrupt per block, 0x30 writes
// them, 0xc8 and 0xca read and write them by DMA with one interrupt at the
// end.
class test_ata_drive_device : public ata_hle_device
{
public:
	test_ata_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: ata_hle_device(mconfig, TEST_ATA_DRIVE_record, tag, owner, clock)
	{
	}

	// what the drive was given, for the tests to look at and set
	bool passes = true;
	// a DMA drive with no busy delay: the next block comes inside the transfer that ends one
	bool next_block_at_once = false;
	std::vector<std::vector<u8>> written;
	int fills = 0;

	u8 status() const { return m_status; }
	void set_status(u8 status) { m_status = status; }
	u8 error() const { return m_error; }
	int pending_irq() const { return m_irq; }
	bool single_device() const { return m_single_device; }
	bool resetting() const { return m_resetting; }
	bool eight_bit() const { return m_8bit_mode; }
	u16 *identify() { return m_identify_buffer; }
	u16 buffer_offset() const { return m_buffer_offset; }
	attotime min_command_time() const { return m_min_command_time; }

protected:
	int sector_length() override { return 512; }
	bool is_ready() override { return true; }
	void perform_diagnostic() override
	{
		if (passes)
			m_error = IDE_ERROR_DIAGNOSTIC_PASSED;
	}
	void signature() override
	{
		m_sector_count = 1;
		m_sector_number = 1;
		m_cylinder_low = 0;
		m_cylinder_high = 0;
		m_device_head = 0;
	}

	void process_command() override
	{
		switch (m_command)
		{
		case 0x20:
		case 0xc8:
			m_block = 0;
			load_block();
			break;
		case 0x30:
		case 0xca:
			m_buffer_size = 512;
			m_status |= IDE_STATUS_DRQ;
			if (m_command == 0xca)
				set_dmarq(1);
			break;
		default:
			ata_hle_device::process_command();
			break;
		}
	}

	void fill_buffer() override
	{
		fills++;
		if (m_command == 0x30 || m_command == 0xca)
			return;
		if (--m_sector_count)
		{
			m_block++;
			if (m_command == 0xc8 && !next_block_at_once)
				timer_set(attotime::zero, TIMER_NEXT_BLOCK);
			else
				load_block();
		}
		else if (m_command == 0xc8)
			set_irq(1);
	}

	void process_buffer() override
	{
		written.emplace_back(m_buffer.begin(), m_buffer.begin() + m_buffer_size);
		if (--m_sector_count)
		{
			if (m_command == 0xca && !next_block_at_once)
				timer_set(attotime::zero, TIMER_NEXT_BLOCK);
			else if (m_command == 0xca)
				offer_written_block();
			else
				m_status |= IDE_STATUS_DRQ;
		}
		if (m_command != 0xca || !m_sector_count)
			set_irq(1);
	}

	// a DMA drive offers its next block a scheduler pass later, as the
	// busy periods of a real one do, unless it has no busy delay
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override
	{
		if (id != TIMER_NEXT_BLOCK)
			return ata_hle_device::device_timer(timer, id, param, ptr);
		if (m_command == 0xc8)
			return load_block();
		offer_written_block();
	}

private:
	static constexpr u32 TIMER_NEXT_BLOCK = 2;

	void offer_written_block()
	{
		m_status |= IDE_STATUS_DRQ;
		set_dmarq(1);
	}

	void load_block()
	{
		for (int i = 0; i < 512; i++)
			m_buffer[i] = u8(i + m_block);
		m_buffer_size = 512;
		m_status |= IDE_STATUS_DRQ;
		if (m_command == 0xc8)
			set_dmarq(1);
		else
			set_irq(1);
	}

	int m_block = 0;
};

inline constinit emu::detail::device_type_impl_base FAKE_ATA_CARD_record{
		emu::detail::device_tag_struct<fake_ata_card_device>{}, "fake_ata_card", "Fake ATA Card", __FILE__ };
inline constinit emu::detail::device_type_impl_base NOT_ATA_CARD_record{
		emu::detail::device_tag_struct<not_ata_card_device>{}, "not_ata_card", "Not An ATA Card", __FILE__ };
inline constinit emu::detail::device_type_impl_base TEST_ATA_DRIVE_record{
		emu::detail::device_tag_struct<test_ata_drive_device>{}, "test_ata_drive", "Test ATA Drive", __FILE__ };
inline constinit emu::detail::device_type_impl_base HOST_LINES_record{
		emu::detail::device_tag_struct<host_lines_device>{}, "host_lines", "ATA Host Lines", __FILE__ };

} // namespace ata_test

#endif // VEXO_TESTS_DEVICES_BUS_ATA_ATA_TEST_DEVICES_H
