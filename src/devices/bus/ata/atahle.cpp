/*
 * Models the host's view of an ATA device: registers, one-sector buffer, DMA handshake, interrupt
 * and the reset exchange between two devices. A command write runs process_command, which for a
 * command it knows sets BSY and arms a timer; on expiry finished_busy picks the next step from the
 * timer's parameter. Data moves while DRQ is set, and a full or empty buffer leads to
 * process_buffer or fill_buffer. DASP, PDIAG and DMARQ go through setters that send only changes
 * of level.
 */
#include "atahle.h"

#include "machine/machine.h"
#include "machine/save.h"

#include "strformat.h"

namespace {

// the reset probe, the soft reset, the PDIAG wait and EXECUTE DEVICE DIAGNOSTIC
const attotime DIAGNOSTIC_TIME = attotime::from_msec(2);

} // anonymous namespace

ata_hle_device::ata_hle_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_ata_interface(mconfig, *this)
	, m_buffer_offset(0)
	, m_saved_buffer_offset(0)
	, m_buffer_size(0)
	, m_error(0)
	, m_feature(0)
	, m_sector_count(0)
	, m_sector_number(0)
	, m_cylinder_low(0)
	, m_cylinder_high(0)
	, m_device_head(*this, 0)
	, m_status(*this, 0)
	, m_command(0)
	, m_device_control(0)
	, m_revert_to_defaults(true)
	, m_single_device(false)
	, m_resetting(false)
	, m_csel(0)
	, m_daspin(0)
	, m_daspout(0)
	, m_dmack(0)
	, m_dmarq(0)
	, m_irq(0)
	, m_pdiagin(0)
	, m_pdiagout(0)
	, m_identify_buffer{}
	, m_8bit_mode(false)
	, m_busy_end_timer(nullptr)
	, m_refill_timer(nullptr)
	, m_data_port(DATA_PORT_CLOSED)
{
}

void ata_hle_device::device_start()
{
	m_min_command_time = attotime::from_usec(10);

	irq_out.resolve_safe();
	dmarq_out.resolve_safe();
	dasp_out.resolve_safe();
	pdiag_out.resolve_safe();

	// Sized before the entries below are registered, since their limits come from m_buffer.size().
	m_buffer.resize(sector_length());
	save_item(m_buffer, "m_buffer");
	// the data port indexes the buffer by these, so a load keeps them inside it
	save_item(m_saved_buffer_offset, "m_buffer_offset").index(m_buffer.size());
	save_item(m_buffer_size, "m_buffer_size").range(0, s64(m_buffer.size()));
	save_item(m_error, "m_error");
	save_item(m_feature, "m_feature");
	save_item(m_sector_count, "m_sector_count");
	save_item(m_sector_number, "m_sector_number");
	save_item(m_cylinder_low, "m_cylinder_low");
	save_item(m_cylinder_high, "m_cylinder_high");
	save_item(m_device_head.value(), "m_device_head");
	save_item(m_status.value(), "m_status");
	save_item(m_command, "m_command");
	save_item(m_device_control, "m_device_control");
	save_item(m_revert_to_defaults, "m_revert_to_defaults");
	save_item(m_single_device, "m_single_device");
	save_item(m_resetting, "m_resetting");
	save_item(m_csel, "m_csel");
	save_item(m_daspin, "m_daspin");
	save_item(m_daspout, "m_daspout");
	save_item(m_dmack, "m_dmack");
	save_item(m_dmarq, "m_dmarq");
	save_item(m_irq, "m_irq");
	save_item(m_pdiagin, "m_pdiagin");
	save_item(m_pdiagout, "m_pdiagout");
	save_item(m_identify_buffer, "m_identify_buffer");
	// the data port's width: a state loaded without it moves words as bytes
	save_item(m_8bit_mode, "m_8bit_mode");

	// a word at the buffer's last byte would reach one past it
	machine().save().register_check([offset = util::string_format("%s/%s/0/m_buffer_offset", shortname(), tag()),
			width = util::string_format("%s/%s/0/m_8bit_mode", shortname(), tag()), last = s64(m_buffer.size()) - 1] (const save_state_view &state) -> std::string
	{
		// The index limit alone allows the last byte, which is valid for an 8-bit port. With a
		// 512-byte buffer, offset 511 passes in 8-bit mode, but a 16-bit access would touch bytes
		// 511 and 512.
		s64 at, bytes;
		if (state.value(offset, at) && state.value(width, bytes) && !bytes && at == last)
			return util::string_format("Save state entry %s holds the buffer's last byte for a 16-bit data port", offset);
		return std::string();
	});

	m_busy_end_timer = timer_alloc(TIMER_BUSY_END);
	m_refill_timer = timer_alloc(TIMER_REFILL);
}

// Outputs drop first, so that a DASP or PDIAG level left from before is not taken for an answer to
// this reset. Device 0 stays busy for 2 ms before it samples DASP, giving device 1 time to assert
// it. m_resetting stays set until finished_diagnostic and makes write_cs1 ignore SRST meanwhile.
void ata_hle_device::device_reset()
{
	set_dasp(0);
	set_dmarq(0);
	clear_irq();
	set_pdiag(0);

	m_status = 0;
	m_device_control = 0;
	m_resetting = true;
	m_8bit_mode = false;
	update_data_port();

	if (m_csel == 0)
	{
		m_status |= IDE_STATUS_BSY;
		m_busy_end_timer->adjust(DIAGNOSTIC_TIME, BUSY_SLAVE_PROBE);
	}
	else
	{
		// device 1 announces itself to device 0
		set_dasp(1);
		soft_reset();
	}
}

void ata_hle_device::device_pre_save()
{
	// The saved entry is this 16-bit copy, not the live offset, so it must be refreshed before a
	// save; device_post_load copies it back.
	m_saved_buffer_offset = u16(m_buffer_offset);
}

void ata_hle_device::device_post_load()
{
	m_buffer_offset = m_saved_buffer_offset;
	update_data_port();
}

// Shared by hardware reset and SRST release. Any unfinished transfer is forgotten. start_busy
// comes last because the assignment to m_status would wipe its BSY bit.
void ata_hle_device::soft_reset()
{
	m_buffer_offset = 0;
	m_buffer_size = 0;
	m_8bit_mode = false;
	m_status = 0;
	if (is_ready())
		m_status |= IDE_STATUS_DRDY;
	start_busy(DIAGNOSTIC_TIME, BUSY_DIAGNOSTIC);
}

void ata_hle_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)ptr;
	switch (id)
	{
	case TIMER_BUSY_END:
		// BSY is cleared before the dispatch because a step may start another wait:
		// start_diagnostic can set it again for PDIAG, and clearing it afterwards would hide that
		// wait.
		m_status &= ~IDE_STATUS_BSY;
		finished_busy(param);
		break;

	case TIMER_REFILL:
		m_refill_timer->enable(false);
		fill_buffer();
		break;
	}
}

void ata_hle_device::finished_busy(int parameter)
{
	switch (parameter)
	{
	case BUSY_SLAVE_PROBE:
		m_single_device = m_daspin == 0;
		soft_reset();
		break;

	case BUSY_DIAGNOSTIC:
		start_diagnostic();
		break;

	case BUSY_PDIAG_WAIT:
		m_error |= IDE_ERROR_DIAGNOSTIC_DEVICE1_FAILED;
		finished_diagnostic();
		break;

	case BUSY_COMMAND:
		finished_command();
		break;
	}
}

// Runs after a reset and for EXECUTE DEVICE DIAGNOSTIC. Device 1 reports success by raising PDIAG.
// Device 0 finishes at once if it is alone or PDIAG is already up, else it waits up to 2 ms more;
// write_pdiag ends that wait early, and expiry records device 1 as failed.
void ata_hle_device::start_diagnostic()
{
	m_error = IDE_ERROR_NONE;
	perform_diagnostic();

	if (m_csel == 1 && m_error == IDE_ERROR_DIAGNOSTIC_PASSED)
		set_pdiag(1);

	if (m_csel == 0 && !m_single_device && !m_pdiagin)
	{
		start_busy(DIAGNOSTIC_TIME, BUSY_PDIAG_WAIT);
		return;
	}
	finished_diagnostic();
}

void ata_hle_device::finished_diagnostic()
{
	m_resetting = false;
	signature();
}

// Starts a command that finished_command completes after the busy time, so a command added here
// needs a case in both. An unknown one is refused at once, without going busy.
void ata_hle_device::process_command()
{
	switch (m_command)
	{
	case IDE_COMMAND_DIAGNOSTIC:
		start_busy(DIAGNOSTIC_TIME, BUSY_COMMAND);
		break;

	case IDE_COMMAND_CACHE_FLUSH:
	case IDE_COMMAND_SET_FEATURES:
		start_busy(m_min_command_time, BUSY_COMMAND);
		break;

	default:
		m_error = IDE_ERROR_ABRT;
		m_status |= IDE_STATUS_ERR;
		set_irq(1);
		break;
	}
}

void ata_hle_device::finished_command()
{
	switch (m_command)
	{
	case IDE_COMMAND_DIAGNOSTIC:
		start_diagnostic();
		if (m_csel == 0)
			set_irq(1);
		break;

	case IDE_COMMAND_CACHE_FLUSH:
		m_status |= IDE_STATUS_DRDY;
		break;

	case IDE_COMMAND_SET_FEATURES:
		if (!set_features())
		{
			m_status |= IDE_STATUS_ERR;
			m_error = IDE_ERROR_ABRT;
		}
		set_irq(1);
		break;

	default:
		logerror("finished_command() unhandled command %02x\n", m_command);
		break;
	}
}

bool ata_hle_device::set_features()
{
	switch (m_feature)
	{
	case 0x01:
		m_8bit_mode = true;
		update_data_port();
		return true;

	case 0x03:
	{
		// The upper five bits of the count choose the transfer type, the lower three the mode:
		// 0x22 is type 0x20, mode 2, and tests bit 2 of identify word 63. A count written as 0 is
		// held as 0x100, which both masks still read as 0. PIO modes are only checked, not stored.
		int const mode = m_sector_count & 7;
		switch (m_sector_count & 0xf8)
		{
		case 0x00:
			return mode == 0 || mode == 1;
		case 0x08:
			// PIO flow-control modes 3-7 are bits 0-4 of word 64
			return mode <= 2 || ((m_identify_buffer[64] >> (mode - 3)) & 1);
		case 0x10:
			return set_dma_mode(62);
		case 0x20:
			return set_dma_mode(63);
		case 0x40:
			return set_dma_mode(88);
		}
		return false;
	}

	case 0x66:
		m_revert_to_defaults = false;
		return true;

	case 0x81:
		m_8bit_mode = false;
		update_data_port();
		return true;

	case 0xcc:
		m_revert_to_defaults = true;
		return true;
	}
	return false;
}

// Turns the single bit set in the high byte into its number: 0x0407 has 0x04 there and gives 2. No
// bit, or more than one, gives -1.
int ata_hle_device::bit_to_mode(u16 word)
{
	switch (word >> 8)
	{
	case 0x01: return 0;
	case 0x02: return 1;
	case 0x04: return 2;
	case 0x08: return 3;
	case 0x10: return 4;
	case 0x20: return 5;
	case 0x40: return 6;
	case 0x80: return 7;
	}
	return -1;
}

// The low byte of an identify word lists the modes offered, the high byte the one in use: with
// 0x0007 in word 63, choosing mode 2 makes it 0x0407.
bool ata_hle_device::set_dma_mode(int word)
{
	int const mode = m_sector_count & 7;
	if (!((m_identify_buffer[word] >> mode) & 1))
		return false;
	// All three high bytes are cleared, so at most one DMA mode is selected across the three
	// words. A refused mode has already returned and leaves the former choice in place.
	m_identify_buffer[62] &= 0xff;
	m_identify_buffer[63] &= 0xff;
	m_identify_buffer[88] &= 0xff;
	m_identify_buffer[word] |= u16(1 << (8 + mode));
	return true;
}

void ata_hle_device::clear_irq()
{
	if (m_irq)
	{
		m_irq = 0;
		irq_out(0);
	}
}

// m_irq keeps the request even while deselection or nIEN holds the line at 0, so update_irq can
// present it once the host selects this device or clears nIEN.
void ata_hle_device::set_irq(int state)
{
	if (m_irq == state)
		return;
	m_irq = state;
	irq_out((is_selected() && !(m_device_control & IDE_DEVICE_CONTROL_NIEN)) ? state : 0);
}

void ata_hle_device::update_irq()
{
	irq_out((is_selected() && !(m_device_control & IDE_DEVICE_CONTROL_NIEN)) ? m_irq : 0);
}

void ata_hle_device::set_dmarq(int state)
{
	if (m_dmarq == state)
		return;
	m_dmarq = state;
	dmarq_out(state);
}

void ata_hle_device::set_dasp(int state)
{
	if (m_daspout == state)
		return;
	m_daspout = state;
	dasp_out(state);
}

void ata_hle_device::set_pdiag(int state)
{
	if (m_pdiagout == state)
		return;
	m_pdiagout = state;
	pdiag_out(state);
}

void ata_hle_device::start_busy(const attotime &delay, int parameter)
{
	m_status |= IDE_STATUS_BSY;
	m_busy_end_timer->adjust(delay, parameter);
}

void ata_hle_device::stop_busy()
{
	m_status &= ~IDE_STATUS_BSY;
	// The parameter changes too, so that another PDIAG assertion does not find BUSY_PDIAG_WAIT and
	// finish the diagnostic twice.
	m_busy_end_timer->adjust(attotime::never, BUSY_SRST_HELD);
}

void ata_hle_device::read_buffer_empty()
{
	m_status &= ~IDE_STATUS_DRQ;
	m_buffer_offset = 0;

	// Multiword and Ultra DMA hold DMARQ through the block, so it falls here; single-word DMA
	// drops it for each word in write_dmack.
	if (multi_word_dma_mode() >= 0 || ultra_dma_mode() >= 0)
		set_dmarq(0);

	if (ultra_dma_mode() >= 0)
	{
		// the next block comes in the next scheduler pass, not inside this read
		m_refill_timer->enable(true);
		m_refill_timer->adjust(attotime::zero);
	}
	else
		fill_buffer();
}

void ata_hle_device::write_buffer_full()
{
	m_status &= ~IDE_STATUS_DRQ;
	m_buffer_offset = 0;

	if (multi_word_dma_mode() >= 0 || ultra_dma_mode() >= 0)
		set_dmarq(0);

	process_buffer();
}

// Stores the low byte first. The offset advances even for a dropped byte, so the block still ends:
// in a 512-byte transfer over a 16-bit port, the 256th word brings it to 512 and calls
// write_buffer_full.
void ata_hle_device::write_data(u16 data)
{
	// a byte beyond the transfer is dropped
	u32 const end = transfer_end();
	if (m_buffer_offset < end)
		m_buffer[m_buffer_offset] = u8(data);
	m_buffer_offset++;
	if (!m_8bit_mode)
	{
		if (m_buffer_offset < end)
			m_buffer[m_buffer_offset] = u8(data >> 8);
		m_buffer_offset++;
	}

	if (m_buffer_offset >= m_buffer_size)
		write_buffer_full();
}

void ata_hle_device::write_csel(int state)
{
	m_csel = state;
	update_data_port();
}

void ata_hle_device::write_dasp(int state)
{
	m_daspin = state;
}

void ata_hle_device::write_pdiag(int state)
{
	m_pdiagin = state;
	if (state == 1 && m_busy_end_timer->param() == BUSY_PDIAG_WAIT)
	{
		stop_busy();
		finished_diagnostic();
	}
}

void ata_hle_device::write_dmack(int state)
{
	// In single-word DMA each acknowledge answers one request: DMARQ falls here, the word moves,
	// and read_dma or write_dma raises it again if DRQ is still set.
	if (state && !m_dmack && single_word_dma_mode() >= 0)
		set_dmarq(0);
	m_dmack = state;
	update_data_port();
}

// Null means a word may move; otherwise the text names the blocking condition for the log. DMARQ
// must be low in single-word mode, where write_dmack has dropped it, but high in multiword and
// Ultra DMA.
char const *ata_hle_device::dma_refusal() const
{
	if (!m_dmack)
		return "!DMACK";
	if (m_dmarq && single_word_dma_mode() >= 0)
		return "DMARQ";
	if (!m_dmarq && (multi_word_dma_mode() >= 0 || ultra_dma_mode() >= 0))
		return "!DMARQ";
	if (m_status & IDE_STATUS_BSY)
		return "BSY";
	if (!(m_status & IDE_STATUS_DRQ))
		return "!DRQ";
	return nullptr;
}

u16 ata_hle_device::read_dma()
{
	if (!is_selected())
		return 0xffff;

	char const *const refusal = dma_refusal();
	if (refusal)
	{
		logerror("%s: %s dev %d read_dma ignored (%s)\n", machine().describe_context(), tag(), dev_bit(), refusal);
		return 0xffff;
	}

	u16 const result = read_data();
	if ((m_status & IDE_STATUS_DRQ) && single_word_dma_mode() >= 0)
		set_dmarq(1);
	return result;
}

void ata_hle_device::write_dma(u16 data)
{
	if (!is_selected())
		return;

	char const *const refusal = dma_refusal();
	if (refusal)
	{
		logerror("%s: %s dev %d write_dma %04x ignored (%s)\n", machine().describe_context(), tag(), dev_bit(), data, refusal);
		return;
	}

	write_data(data);
	// Tested after write_data, which may have completed the block and cleared DRQ; no further word
	// is requested then.
	if ((m_status & IDE_STATUS_DRQ) && single_word_dma_mode() >= 0)
		set_dmarq(1);
}

u16 ata_hle_device::read_cs0_register(offs_t offset, u16 mem_mask)
{
	if (m_dmack)
	{
		logerror("%s: %s dev %d read_cs0 %04x %04x ignored (DMACK)\n", machine().describe_context(), tag(), dev_bit(), offset, mem_mask);
		return 0xffff;
	}

	// While the selected device is busy, registers 1 to 6 read back as status, so polling them
	// shows BSY. Register 7 goes on to the switch, where reading it also clears the interrupt.
	if ((m_status & IDE_STATUS_BSY) && offset != 7)
	{
		if (!is_selected())
			return 0;
		if (offset == 0)
		{
			logerror("%s: %s dev %d read_cs0 %04x %04x ignored (BSY)\n", machine().describe_context(), tag(), dev_bit(), offset, mem_mask);
			return 0xffff;
		}
		return calculate_status();
	}

	switch (offset)
	{
	case 0:
		if (!is_selected())
			return 0;
		if (m_status & IDE_STATUS_DRQ)
			return read_data();
		logerror("%s: %s dev %d read_cs0 ignored (!DRQ)\n", machine().describe_context(), tag(), dev_bit());
		return 0xffff;

	case 1: return m_error;
	case 2: return m_sector_count;
	case 3: return m_sector_number;
	case 4: return m_cylinder_low;
	case 5: return m_cylinder_high;
	case 6: return m_device_head;

	case 7:
	{
		if (!is_selected())
			return 0;
		u16 const result = calculate_status();
		// the status that shows DRDY first is the one after this
		if (!(m_status & IDE_STATUS_DRDY) && is_ready())
			m_status |= IDE_STATUS_DRDY;
		// Reading status acknowledges the interrupt; the alternate status in read_cs1 leaves it
		// pending.
		clear_irq();
		return result;
	}
	}

	logerror("%s:unknown IDE cs0 read at %03X, mem_mask=%X\n", machine().describe_context(), offset, mem_mask);
	return 0xffff;
}

u16 ata_hle_device::read_cs1(offs_t offset, u16 mem_mask)
{
	// A device that found itself alone also answers when the other one is selected: the absent
	// device's status then reads 0 instead of 0xffff.
	if (!is_selected() && !m_single_device)
		return 0xffff;

	if (m_dmack)
	{
		logerror("%s: %s dev %d read_cs1 %04x %04x ignored (DMACK)\n", machine().describe_context(), tag(), dev_bit(), offset, mem_mask);
		return 0xffff;
	}

	switch (offset)
	{
	case 6:
		return is_selected() ? calculate_status() : 0;
	case 7:
		return is_selected() ? 1 : 0;
	}

	logerror("%s:unknown IDE cs1 read at %03X, mem_mask=%d\n", machine().describe_context(), offset, int(mem_mask));
	return 0xffff;
}

void ata_hle_device::write_cs0(offs_t offset, u16 data, u16 mem_mask)
{
	if (m_dmack)
	{
		logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (DMACK)\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask);
		return;
	}

	if (offset != 7 && (m_status & IDE_STATUS_BSY))
	{
		logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (BSY) command %02x\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask, m_command);
		return;
	}

	// With a transfer pending, only the data port takes writes; a device select or a new command
	// is logged and dropped.
	if (m_status & IDE_STATUS_DRQ)
	{
		if (offset == 0)
		{
			if (is_selected())
				write_data(data);
		}
		else if (offset == 7 && (m_status & IDE_STATUS_BSY))
			logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (BSY) command %02x\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask, m_command);
		else
			logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (DRQ) command %02x\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask, m_command);
		return;
	}

	switch (offset)
	{
	case 0:
		if (is_selected())
			logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (!DRQ)\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask);
		break;

	case 1:
		m_feature = u8(data);
		break;

	case 2:
		m_sector_count = (data & 0xff) ? (data & 0xff) : 0x100;
		break;

	case 3:
		m_sector_number = u8(data);
		break;

	case 4:
		m_cylinder_low = u8(data);
		break;

	case 5:
		m_cylinder_high = u8(data);
		break;

	case 6:
	{
		u8 const old = m_device_head;
		m_device_head = u8(data);
		// An unselected device stores this register too, which is how it learns that it is now
		// chosen. A changed DRV bit shows or hides a pending m_irq.
		if ((old ^ m_device_head) & IDE_DEVICE_HEAD_DRV)
			update_irq();
		break;
	}

	case 7:
		if (m_status & IDE_STATUS_BSY)
		{
			logerror("%s: %s dev %d write_cs0 %04x %04x %04x ignored (BSY) command %02x\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask, m_command);
			break;
		}
		// both devices run EXECUTE DEVICE DIAGNOSTIC
		if (is_selected() || data == IDE_COMMAND_DIAGNOSTIC)
		{
			m_command = u8(data);
			// What the last command left is cleared before process_command, which may itself set
			// ERR and raise the interrupt when it refuses a command.
			clear_irq();
			set_dmarq(0);
			m_buffer_offset = 0;
			set_dasp(0);
			m_status &= ~(IDE_STATUS_ERR | IDE_STATUS_DRQ);
			process_command();
		}
		break;

	default:
		logerror("%s:unknown IDE cs0 write at %03X = %04x, mem_mask=%d\n", machine().describe_context(), offset, data, int(mem_mask));
		break;
	}
}

void ata_hle_device::write_cs1(offs_t offset, u16 data, u16 mem_mask)
{
	if (m_dmack)
	{
		logerror("%s: %s dev %d write_cs1 %04x %04x %04x ignored (DMACK)\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask);
		return;
	}

	if (offset != 6)
	{
		logerror("%s:unknown IDE cs1 write at %03X = %04x, mem_mask=%d\n", machine().describe_context(), offset, data, int(mem_mask));
		return;
	}

	// The old value is kept because only changed bits act: writing the same SRST level again does
	// nothing. Selection is not tested.
	u8 const old = m_device_control;
	m_device_control = u8(data);

	if ((old ^ m_device_control) & IDE_DEVICE_CONTROL_NIEN)
		update_irq();

	if (!((old ^ m_device_control) & IDE_DEVICE_CONTROL_SRST))
		return;

	if (m_device_control & IDE_DEVICE_CONTROL_SRST)
	{
		if (m_resetting)
		{
			logerror("%s: %s dev %d write_cs1 %04x %04x %04x ignored (RESET)\n", machine().describe_context(), tag(), dev_bit(), offset, data, mem_mask);
			return;
		}
		set_dasp(0);
		set_dmarq(0);
		clear_irq();
		set_pdiag(0);
		m_status |= IDE_STATUS_BSY;
		// A delay of never keeps the device busy for as long as the host holds SRST; the release
		// finds this parameter and calls soft_reset.
		m_busy_end_timer->adjust(attotime::never, BUSY_SRST_HELD);
	}
	else if (m_busy_end_timer->param() == BUSY_SRST_HELD)
		soft_reset();
}
