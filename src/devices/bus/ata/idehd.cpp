/*
 * Carries out disk commands one 512-byte sector at a time through the shared buffer.
 * process_command sets the interrupt countdown and either starts a busy delay or opens the buffer
 * for host data; after the delay, finished_command runs finished_read or finished_write, which
 * both go through transfer_sector. fill_buffer and process_buffer carry on once the host has
 * emptied or filled the buffer. m_sector_count holds the sectors left, the one in hand included,
 * and the address registers step along with it. The derived drive identifies its image at reset
 * and does the actual reads and writes.
 */
#include "idehd.h"

#include "device/mconfig.h"
#include "machine/machine.h"

#include "osdcore.h"

#include <algorithm>
#include <cstring>

namespace {

// The second argument is in attoseconds: 400 ns within a cylinder, 13 ms across the whole disk,
// 1.3 ms to settle, 912 ns a sector, 11.1 ms a turn, 100 us a write and 400 ns a DMA sector.
const attotime SEEK_SAME_CYLINDER = attotime(0, 400'000'000'000);
const attotime SEEK_FULL_STROKE = attotime(0, 13'000'000'000'000'000);
const attotime SEEK_SETTLE = attotime(0, 1'300'000'000'000'000);
const attotime TIME_PER_SECTOR = attotime(0, 912'000'000'000);
const attotime TIME_PER_ROTATION = attotime(0, 11'111'111'111'111'111);
const attotime SECTOR_WRITE_TIME = attotime(0, 100'000'000'000'000);
const attotime DMA_TIME_PER_SECTOR = attotime(0, 400'000'000'000);

// the largest geometry the CHS words can report
constexpr u32 CHS_MAX_CYLINDERS = 16383;
constexpr u32 CHS_MAX_HEADS = 16;
constexpr u32 CHS_MAX_SECTORS = 63;
constexpr u64 CHS_MAX_TOTAL = u64(CHS_MAX_CYLINDERS) * CHS_MAX_HEADS * CHS_MAX_SECTORS;

// Packs two characters to a word, the first in the high byte, and pads with spaces: "1.0" over 4
// words gives 0x312e, 0x3020, 0x2020, 0x2020. Text longer than the field is cut, and no terminator
// is written.
void swap_strncpy(u16 *dst, const char *src, int field_size_in_words)
{
	std::size_t const length = std::strlen(src);
	for (int i = 0; i < field_size_in_words; i++)
	{
		u8 const first = (std::size_t(i * 2) < length) ? u8(src[i * 2]) : ' ';
		u8 const second = (std::size_t(i * 2 + 1) < length) ? u8(src[i * 2 + 1]) : ' ';
		dst[i] = u16((first << 8) | second);
	}
}

} // anonymous namespace

ata_mass_storage_device::ata_mass_storage_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: ata_hle_device(mconfig, type, tag, owner, clock)
	, m_can_identify_device(0)
	, m_num_cylinders(0)
	, m_num_sectors(0)
	, m_num_heads(0)
	, m_cur_lba(0)
	, m_block_count(0)
	, m_sectors_until_int(0)
	, m_master_password_enable(0)
	, m_user_password_enable(0)
	, m_master_password(nullptr)
	, m_user_password(nullptr)
	, m_dma_transfer_time(attotime::zero)
{
}

void ata_mass_storage_device::device_start()
{
	ata_hle_device::device_start();

	save_item(m_can_identify_device, "m_can_identify_device");
	save_item(m_num_cylinders, "m_num_cylinders");
	save_item(m_num_sectors, "m_num_sectors");
	save_item(m_num_heads, "m_num_heads");
	save_item(m_cur_lba, "m_cur_lba");
	save_item(m_sectors_until_int, "m_sectors_until_int");
	save_item(m_master_password_enable, "m_master_password_enable");
	save_item(m_user_password_enable, "m_user_password_enable");
	save_item(m_block_count, "m_block_count");
}

void ata_mass_storage_device::set_geometry(u32 cylinders, u32 heads, u32 sectors)
{
	m_num_cylinders = cylinders;
	m_num_heads = heads;
	m_num_sectors = sectors;
}

// Needs the geometry set beforehand. The size is given as CHS, 28-bit and 48-bit counts, each
// capped to its own field and stored low word first. The fill leaves 0 in the words not set below,
// word 103 among them.
void ata_mass_storage_device::ide_build_identify_device()
{
	std::fill(std::begin(m_identify_buffer), std::end(m_identify_buffer), u16(0));
	u64 const total = total_sectors();
	// a disk the CHS words cannot describe reports the largest CHS geometry
	bool const chs_fits = total < CHS_MAX_TOTAL && m_num_cylinders <= 0xffff && m_num_heads <= 0xffff && m_num_sectors <= 0xffff;
	u16 const cylinders = chs_fits ? u16(m_num_cylinders) : u16(CHS_MAX_CYLINDERS);
	u16 const heads = chs_fits ? u16(m_num_heads) : u16(CHS_MAX_HEADS);
	u16 const sectors = chs_fits ? u16(m_num_sectors) : u16(CHS_MAX_SECTORS);
	u32 const chs_total = chs_fits ? u32(total) : u32(CHS_MAX_TOTAL);
	u32 const lba28_total = u32(std::min<u64>(total, 0x0fffffff));
	// words 100-103 hold a 48-bit count: a disk past 2^32 sectors keeps its size
	u64 const lba48_total = std::min<u64>(total, 0xffffffffffffULL);

	m_identify_buffer[0] = 0x045a;
	m_identify_buffer[1] = cylinders;
	m_identify_buffer[3] = heads;
	m_identify_buffer[6] = sectors;
	swap_strncpy(&m_identify_buffer[10], "00000000000000000000", 10);
	m_identify_buffer[22] = 0x0004;
	swap_strncpy(&m_identify_buffer[23], "1.0", 4);
	swap_strncpy(&m_identify_buffer[27], "VEXO Compressed Hard Disk", 20);
	m_identify_buffer[47] = 0x8010;
	m_identify_buffer[49] = 0x0f03;
	m_identify_buffer[51] = 0x0200;
	m_identify_buffer[52] = 0x0002;
	m_identify_buffer[53] = 0x0003;
	m_identify_buffer[54] = cylinders;
	m_identify_buffer[55] = heads;
	m_identify_buffer[56] = sectors;
	m_identify_buffer[57] = u16(chs_total);
	m_identify_buffer[58] = u16(chs_total >> 16);
	m_identify_buffer[60] = u16(lba28_total);
	m_identify_buffer[61] = u16(lba28_total >> 16);
	m_identify_buffer[62] = 0x0007;
	m_identify_buffer[63] = 0x0407;
	m_identify_buffer[64] = 0x0003;
	m_identify_buffer[65] = 0x0078;
	m_identify_buffer[66] = 0x0078;
	m_identify_buffer[67] = 0x014d;
	m_identify_buffer[68] = 0x0078;
	m_identify_buffer[100] = u16(lba48_total);
	m_identify_buffer[101] = u16(lba48_total >> 16);
	m_identify_buffer[102] = u16(lba48_total >> 32);
}

void ata_mass_storage_device::soft_reset()
{
	ata_hle_device::soft_reset();
	m_status |= IDE_STATUS_DSC;
	// A soft reset locks the disk again if it has a password. A flag is raised here only when its
	// pointer is set, which the memcmp calls in process_buffer rely on.
	m_master_password_enable = m_master_password != nullptr;
	m_user_password_enable = m_user_password != nullptr;
	m_cur_lba = 0;
}

void ata_mass_storage_device::perform_diagnostic()
{
	if (m_can_identify_device)
		m_error = IDE_ERROR_DIAGNOSTIC_PASSED;
}

void ata_mass_storage_device::signature()
{
	m_sector_count = 1;
	m_sector_number = 1;
	m_cylinder_low = 0;
	m_cylinder_high = 0;
	m_device_head = 0;
}

// Bit 6 of the device/head register chooses LBA, with the head nibble as bits 24-27. Otherwise the
// address is CHS, whose sectors count from 1: with 16 heads and 63 sectors, cylinder 2, head 3,
// sector 4 is (2 * 16 + 3) * 63 + 4 - 1 = 2208. Sector 0 is not caught here but in address_valid.
u32 ata_mass_storage_device::lba_address()
{
	if (m_device_head & 0x40)
		return (u32(m_device_head & 0x0f) << 24) | (u32(m_cylinder_high) << 16) | (u32(m_cylinder_low) << 8) | m_sector_number;
	u32 const cylinder = (u32(m_cylinder_high) << 8) | m_cylinder_low;
	u32 const head = m_device_head & 0x0f;
	return ((cylinder * m_num_heads + head) * m_num_sectors) + m_sector_number - 1;
}

bool ata_mass_storage_device::address_valid() const
{
	if (m_device_head & 0x40)
		return true;
	u32 const cylinder = (u32(m_cylinder_high) << 8) | m_cylinder_low;
	u32 const head = m_device_head & 0x0f;
	return m_sector_number != 0 && m_sector_number <= m_num_sectors && head < m_num_heads && cylinder < m_num_cylinders;
}

// Steps the address in the registers themselves, so they show where the transfer stands. In CHS
// with 16 heads and 63 sectors, cylinder 5, head 15, sector 63 becomes cylinder 6, head 0, sector
// 1.
void ata_mass_storage_device::next_sector()
{
	u8 cur_head = m_device_head & 0x0f;
	if (m_device_head & 0x40)
	{
		// A byte that wraps to 0 carries into the next: 0x00ffff becomes 0x010000, and after
		// 0x0fffffff the address starts again at 0.
		m_sector_number++;
		if (m_sector_number == 0)
		{
			m_cylinder_low++;
			if (m_cylinder_low == 0)
			{
				m_cylinder_high++;
				if (m_cylinder_high == 0)
					cur_head++;
			}
		}
	}
	else
	{
		m_sector_number++;
		if (m_sector_number > m_num_sectors)
		{
			m_sector_number = 1;
			cur_head++;
			if (cur_head >= m_num_heads)
			{
				cur_head = 0;
				u16 const cylinder = u16(((m_cylinder_high << 8) | m_cylinder_low) + 1);
				m_cylinder_low = u8(cylinder);
				m_cylinder_high = u8(cylinder >> 8);
			}
		}
	}
	m_device_head = u8((m_device_head & ~0x0f) | (cur_head & 0x0f));
	m_cur_lba = lba_address();
}

// Charges for the distance from m_cur_lba and then moves m_cur_lba, so a second call for the same
// sector costs only the same-cylinder time. An empty geometry returns zero at once, which keeps
// the code below from dividing by 0.
attotime ata_mass_storage_device::seek_time()
{
	u32 const sectors_per_cylinder = m_num_heads * m_num_sectors;
	if (sectors_per_cylinder == 0 || m_num_cylinders == 0)
		return attotime::zero;

	u32 const new_lba = lba_address();
	u32 const old_cylinder = m_cur_lba / sectors_per_cylinder;
	s32 const new_cylinder = s32(new_lba / sectors_per_cylinder);
	m_cur_lba = new_lba;

	s64 const diff = s64(new_cylinder) - s64(old_cylinder);
	if (diff == 0)
		return SEEK_SAME_CYLINDER;
	attotime seek = SEEK_FULL_STROKE;
	// Scaled up before the division to keep precision: 100 cylinders out of 1000 cost 13 ms * 100
	// / 1000 + 1.3 ms = 2.6 ms.
	seek *= u32(diff < 0 ? -diff : diff);
	seek /= m_num_cylinders;
	seek += SEEK_SETTLE;
	return seek;
}

void ata_mass_storage_device::security_error()
{
	m_status |= IDE_STATUS_ERR;
	m_status &= ~IDE_STATUS_DRDY;
	m_error = IDE_ERROR_NONE;
}

void ata_mass_storage_device::read_first_sector()
{
	if (is_locked())
	{
		security_error();
		return;
	}
	set_dasp(1);
	start_busy(seek_time(), BUSY_COMMAND);
}

// Returns false after reporting an error with an interrupt, and the callers then stop without
// raising DRQ. The address registers step only after a success, so on an error they still name the
// sector that failed.
bool ata_mass_storage_device::transfer_sector(bool write)
{
	u32 const lba = lba_address();
	set_dasp(0);

	if (!address_valid())
	{
		m_status |= IDE_STATUS_ERR;
		m_error = IDE_ERROR_IDNF;
		set_irq(1);
		return false;
	}
	bool const done = write ? (write_sector(lba, m_buffer.data()) == 1) : (read_sector(lba, m_buffer.data()) != 0);
	if (!done)
	{
		m_status |= IDE_STATUS_ERR;
		m_error = IDE_ERROR_BAD_SECTOR;
		set_irq(1);
		return false;
	}

	if (m_sector_count != 1)
		next_sector();
	return true;
}

void ata_mass_storage_device::finished_read()
{
	if (!transfer_sector(false))
		return;

	// The interrupt is due when the countdown reaches 0. READ MULTIPLE starts at 1 and reloads the
	// block count, so it interrupts with the first sector of a block: 10 sectors in blocks of 8
	// interrupt at sectors 1 and 9. Verify and READ DMA start at the sector count and interrupt
	// once, with the last sector.
	m_sectors_until_int--;
	if (m_sectors_until_int == 0)
	{
		m_sectors_until_int = (m_command == IDE_COMMAND_READ_MULTIPLE) ? m_block_count : 1;
		set_irq(1);
	}
	else if (m_sector_count == 1)
	{
		// The last sector falls inside a block whose interrupt has already been given, so only DRQ
		// is raised.
		if (m_command == IDE_COMMAND_READ_MULTIPLE)
		{
			m_status |= IDE_STATUS_DRQ;
			return;
		}
		m_sectors_until_int = 1;
		set_irq(1);
	}

	if (m_command == IDE_COMMAND_VERIFY_SECTORS || m_command == IDE_COMMAND_VERIFY_SECTORS_NORETRY)
	{
		// Verifying offers no data to the host: the buffer is treated as emptied at once, without
		// DRQ, to move on to the next sector.
		read_buffer_empty();
		return;
	}
	m_status |= IDE_STATUS_DRQ;
	if (m_command == IDE_COMMAND_READ_DMA)
		set_dmarq(1);
}

void ata_mass_storage_device::finished_write()
{
	if (!transfer_sector(true))
		return;

	// Writes interrupt at the end of a block. The test for a count of 1 closes a short last block:
	// 10 sectors in blocks of 8 interrupt after sectors 8 and 10.
	m_sectors_until_int--;
	if (m_sectors_until_int == 0 || m_sector_count == 1)
	{
		m_sectors_until_int = (m_command == IDE_COMMAND_WRITE_MULTIPLE) ? m_block_count : 1;
		set_irq(1);
	}

	// Tested before the decrement because an unsigned 0 would wrap to 65535.
	if (m_sector_count == 0)
		return;
	if (--m_sector_count == 0)
		return;
	m_status |= IDE_STATUS_DRQ;
	if (m_command == IDE_COMMAND_WRITE_DMA)
		set_dmarq(1);
}

void ata_mass_storage_device::fill_buffer()
{
	switch (m_command)
	{
	case IDE_COMMAND_IDENTIFY_DEVICE:
		break;

	case IDE_COMMAND_READ_MULTIPLE:
		// The count drops once the host has taken a sector. READ MULTIPLE then reads the next one
		// directly, while the other reads go back through a busy delay.
		if (m_sector_count != 0)
			m_sector_count--;
		if (m_sector_count != 0)
			finished_read();
		break;

	default:
		if (m_sector_count == 0)
			break;
		if (--m_sector_count == 0)
			break;
		set_dasp(1);
		if (m_command == IDE_COMMAND_READ_DMA)
		{
			attotime delay = m_dma_transfer_time + DMA_TIME_PER_SECTOR;
			start_busy(delay, BUSY_COMMAND);
		}
		else
			start_busy(TIME_PER_SECTOR, BUSY_COMMAND);
		break;
	}
}

void ata_mass_storage_device::process_buffer()
{
	switch (m_command)
	{
	case IDE_COMMAND_SECURITY_UNLOCK:
		if (m_user_password_enable && !std::memcmp(m_buffer.data(), m_user_password, 34))
			m_user_password_enable = 0;
		if (m_master_password_enable && !std::memcmp(m_buffer.data(), m_master_password, 34))
			m_master_password_enable = 0;
		if (is_locked())
			security_error();
		break;

	case IDE_COMMAND_SECURITY_DISABLE_PASSWORD:
		break;

	default:
		set_dasp(1);
		// Within a block the sectors are written as they come; only the one that finds the
		// countdown at 1 costs the busy delay. With blocks of 8, sectors 1 to 7 go directly and
		// sector 8 waits 100 us.
		if (m_command == IDE_COMMAND_WRITE_MULTIPLE && m_sectors_until_int != 1)
			finished_write();
		else
			start_busy(SECTOR_WRITE_TIME, BUSY_COMMAND);
		break;
	}
}

void ata_mass_storage_device::process_command()
{
	m_sectors_until_int = 0;
	m_buffer_size = 512;

	switch (m_command)
	{
	case IDE_COMMAND_RECALIBRATE:
	case IDE_COMMAND_SET_CONFIG:
	case IDE_COMMAND_IDENTIFY_DEVICE:
	case IDE_COMMAND_READ_NATIVE_MAX_ADDRESS:
		start_busy(m_min_command_time, BUSY_COMMAND);
		break;

	case IDE_COMMAND_READ_SECTORS:
	case IDE_COMMAND_READ_SECTORS_NORETRY:
	case IDE_COMMAND_READ_MULTIPLE:
		m_sectors_until_int = 1;
		read_first_sector();
		break;

	case IDE_COMMAND_VERIFY_SECTORS:
	case IDE_COMMAND_VERIFY_SECTORS_NORETRY:
	case IDE_COMMAND_READ_DMA:
		m_sectors_until_int = m_sector_count;
		read_first_sector();
		break;

	case IDE_COMMAND_WRITE_SECTORS:
	case IDE_COMMAND_WRITE_SECTORS_NORETRY:
		m_status |= IDE_STATUS_DRQ;
		m_sectors_until_int = 1;
		break;

	case IDE_COMMAND_WRITE_MULTIPLE:
		m_status |= IDE_STATUS_DRQ;
		m_sectors_until_int = m_block_count;
		break;

	case IDE_COMMAND_WRITE_DMA:
		m_sectors_until_int = m_sector_count;
		m_status |= IDE_STATUS_DRQ;
		set_dmarq(1);
		break;

	case IDE_COMMAND_SET_BLOCK_COUNT:
		m_block_count = m_sector_count;
		set_irq(1);
		break;

	case IDE_COMMAND_SECURITY_UNLOCK:
	case IDE_COMMAND_SECURITY_DISABLE_PASSWORD:
		m_status |= IDE_STATUS_DRQ;
		set_irq(1);
		break;

	case IDE_COMMAND_SEEK:
	case IDE_COMMAND_IDLE:
	case IDE_COMMAND_SET_MAX_ADDRESS:
		set_irq(1);
		break;

	default:
		ata_hle_device::process_command();
		break;
	}
}

void ata_mass_storage_device::finished_command()
{
	switch (m_command)
	{
	case IDE_COMMAND_RECALIBRATE:
		set_irq(1);
		break;

	case IDE_COMMAND_SET_CONFIG:
		// Changes how lba_address turns CHS into a sector, with the cylinders untouched: a head
		// nibble of 15 gives 16 heads. A count whose low byte is 0 gives 0 sectors, and
		// address_valid then refuses every CHS address.
		m_num_sectors = m_sector_count & 0xff;
		m_num_heads = (m_device_head & 0x0f) + 1;
		set_irq(1);
		break;

	case IDE_COMMAND_IDENTIFY_DEVICE:
		if (m_can_identify_device)
		{
			for (int i = 0; i < 256; i++)
			{
				// Low byte first, the order in which read_data_width puts two buffer bytes
				// together.
				m_buffer[i * 2] = u8(m_identify_buffer[i]);
				m_buffer[i * 2 + 1] = u8(m_identify_buffer[i] >> 8);
			}
			m_status |= IDE_STATUS_DRQ;
		}
		else
		{
			m_status |= IDE_STATUS_ERR;
			m_error = IDE_ERROR_NONE;
		}
		set_irq(1);
		break;

	case IDE_COMMAND_READ_NATIVE_MAX_ADDRESS:
	{
		// the last addressable sector, where the host reads it: the LBA registers
		u64 const total = total_sectors();
		// With 1000 sectors the last is 999, or 0x3e7: 0xe7 goes to the sector number and 0x03 to
		// the cylinder low register. A total of 0 gives 0 instead of wrapping.
		u32 const max_lba = total ? u32(std::min<u64>(total - 1, 0x0fffffff)) : 0;
		m_sector_number = u8(max_lba);
		m_cylinder_low = u8(max_lba >> 8);
		m_cylinder_high = u8(max_lba >> 16);
		m_device_head = u8((m_device_head & 0xf0) | ((max_lba >> 24) & 0x0f));
		set_irq(1);
		break;
	}

	case IDE_COMMAND_READ_SECTORS:
	case IDE_COMMAND_READ_SECTORS_NORETRY:
	case IDE_COMMAND_READ_MULTIPLE:
	case IDE_COMMAND_VERIFY_SECTORS:
	case IDE_COMMAND_VERIFY_SECTORS_NORETRY:
	case IDE_COMMAND_READ_DMA:
		finished_read();
		break;

	case IDE_COMMAND_WRITE_SECTORS:
	case IDE_COMMAND_WRITE_SECTORS_NORETRY:
	case IDE_COMMAND_WRITE_MULTIPLE:
	case IDE_COMMAND_WRITE_DMA:
		finished_write();
		break;

	default:
		ata_hle_device::finished_command();
		break;
	}
}


DEFINE_DEVICE_TYPE(IDE_HARDDISK, ide_hdd_device, "idehd", "IDE Hard Disk")

ide_hdd_device::ide_hdd_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ata_mass_storage_device(mconfig, IDE_HARDDISK, tag, owner, clock)
	, m_identified_generation(0)
	, m_image(*this, "image")
	, m_index_timer(nullptr)
{
}

void ide_hdd_device::device_add_mconfig(machine_config &config)
{
	auto &image = config.device_add<harddisk_image_device>("image", HARDDISK, 0);
	image.set_interface("ide_hdd");
	image.set_sector_bytes(sector_length());
}

void ide_hdd_device::device_start()
{
	ata_mass_storage_device::device_start();
	// never armed: it measures the time since the last index pulse
	m_index_timer = timer_alloc(TIMER_REFILL);
}

void ide_hdd_device::device_reset()
{
	hard_disk_file *const file = disk();
	// another disk since the last reset: its own geometry and identify block
	if (m_can_identify_device && m_identified_generation != m_image->disk_generation())
		m_can_identify_device = 0;

	// A reset with the same disk skips this, so heads and sectors set through SET_CONFIG survive
	// it. It runs ahead of the base reset, so that m_can_identify_device is settled for
	// perform_diagnostic.
	if (file && !m_can_identify_device)
	{
		m_identified_generation = m_image->disk_generation();
		hard_disk_geometry const *const geometry = hard_disk_get_info(file);
		if (geometry->sectorbytes == 512)
		{
			set_geometry(geometry->cylinders, geometry->heads, geometry->sectors);
			osd_printf_debug("CHS: %u %u %u\n", m_num_cylinders, m_num_heads, m_num_sectors);
		}

		chd_file *const chd = hard_disk_get_chd(file);
		u32 length = 0;
		// a short item leaves no guest data behind it
		std::fill(m_buffer.begin(), m_buffer.end(), u8(0));
		// m_buffer serves as scratch space. An identify block stored with the image, low byte
		// first, is preferred to a built one.
		if (chd && chd->read_metadata(HARD_DISK_IDENT_METADATA_TAG, 0, m_buffer.data(), 512, length) == CHDERR_NONE)
		{
			for (int i = 0; i < 256; i++)
				m_identify_buffer[i] = u16(m_buffer[i * 2] | (m_buffer[i * 2 + 1] << 8));
		}
		else
			ide_build_identify_device();
		m_can_identify_device = 1;
	}

	ata_mass_storage_device::device_reset();
}

// The cylinder count is the disk's alone (the guest sets heads and sectors):
// a state saved with another disk goes on over this one, said.
void ide_hdd_device::device_post_load()
{
	ata_mass_storage_device::device_post_load();
	hard_disk_file *const file = disk();
	if (!file || !m_can_identify_device)
		return;
	hard_disk_geometry const *const geometry = hard_disk_get_info(file);
	if ((geometry->sectorbytes == 512) && (m_num_cylinders != geometry->cylinders))
		osd_printf_warning("%s: the state was saved with a disk of %u cylinders, and the disk mounted has %u\n", m_image->disk_name(), m_num_cylinders, geometry->cylinders);
}

u8 ide_hdd_device::calculate_status()
{
	u8 result = ata_hle_device::calculate_status();
	// IDX shows in at most one status a turn: adjusting the timer restarts its measure, so the
	// next pulse needs another 11.1 ms to pass. Only the returned value carries the bit; m_status
	// is untouched.
	if (m_index_timer->elapsed() > TIME_PER_ROTATION)
	{
		result |= IDE_STATUS_IDX;
		m_index_timer->adjust(attotime::never);
	}
	return result;
}

int ide_hdd_device::read_sector(u32 lba, void *buffer)
{
	// With no disk the result is 0, which transfer_sector reports as a bad sector.
	hard_disk_file *const file = disk();
	return file ? transferred(hard_disk_read(file, lba, buffer), "read", lba) : 0;
}

int ide_hdd_device::write_sector(u32 lba, const void *buffer)
{
	hard_disk_file *const file = disk();
	return file ? transferred(hard_disk_write(file, lba, buffer), "write", lba) : 0;
}

// a failed transfer is said by the image, once a disk
int ide_hdd_device::transferred(bool done, const char *transfer, u32 lba)
{
	if (!done)
		m_image->report_fault(transfer, lba);
	return done ? 1 : 0;
}
