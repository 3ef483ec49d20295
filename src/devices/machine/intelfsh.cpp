// The flash family's command state machine. Erases and programs fill the
// array at command time; m_done_timer only ends what a polling program sees.
#include "intelfsh.h"

#include "machine/fileio.h"
#include "machine/schedule.h"
#include "memory/emumem.h"

#include <algorithm>
#include <cstring>

// Supporting another chip takes a device type here, a row in s_chips and a constructor at the end
// that passes the matching variant.
DEFINE_DEVICE_TYPE(INTEL_28F016S5, intel_28f016s5_device, "intel_28f016s5", "Intel 28F016S5 Flash")
DEFINE_DEVICE_TYPE(FUJITSU_29F160T, fujitsu_29f160t_device, "fujitsu_29f160t", "Fujitsu 29F160T Flash")
DEFINE_DEVICE_TYPE(FUJITSU_29F016A, fujitsu_29f016a_device, "fujitsu_29f016a", "Fujitsu 29F016A Flash")
DEFINE_DEVICE_TYPE(FUJITSU_29DL16X, fujitsu_29dl16x_device, "fujitsu_29dl16x", "Fujitsu 29DL16X Flash")
DEFINE_DEVICE_TYPE(FUJITSU_29LV002TC, fujitsu_29lv002tc_device, "fujitsu_29lv002tc", "Fujitsu 29LV002TC Flash")
DEFINE_DEVICE_TYPE(ATMEL_29C010, atmel_29c010_device, "atmel_29c010", "Atmel 29C010 Flash")
DEFINE_DEVICE_TYPE(AMD_29F010, amd_29f010_device, "amd_29f010", "AMD 29F010 Flash")
DEFINE_DEVICE_TYPE(AMD_29F040, amd_29f040_device, "amd_29f040", "AMD 29F040 Flash")
DEFINE_DEVICE_TYPE(AMD_29F080, amd_29f080_device, "amd_29f080", "AMD 29F080 Flash")
DEFINE_DEVICE_TYPE(AMD_29F400T, amd_29f400t_device, "amd_29f400t", "AMD 29F400T Flash")
DEFINE_DEVICE_TYPE(AMD_29F800T, amd_29f800t_device, "amd_29f800t", "AMD 29F800T Flash")
DEFINE_DEVICE_TYPE(AMD_29F800B_16BIT, amd_29f800b_16bit_device, "amd_29f800b_16bit", "AMD 29F800B Flash used in 16 bit mode")
DEFINE_DEVICE_TYPE(AMD_29LV200T, amd_29lv200t_device, "amd_29lv200t", "AMD 29LV200T Flash")
DEFINE_DEVICE_TYPE(SHARP_LH28F016S, sharp_lh28f016s_device, "sharp_lh28f016s", "Sharp LH28F016S Flash")
DEFINE_DEVICE_TYPE(SHARP_LH28F016S_16BIT, sharp_lh28f016s_16bit_device, "sharp_lh28f016s_16bit", "Sharp LH28F016S Flash (16-bit)")
DEFINE_DEVICE_TYPE(INTEL_E28F008SA, intel_e28f008sa_device, "intel_e28f008sa", "Intel E28F008SA Flash")
DEFINE_DEVICE_TYPE(MACRONIX_29L001MC, macronix_29l001mc_device, "macronix_29l001mc", "Macronix 29L001MC Flash")
DEFINE_DEVICE_TYPE(MACRONIX_29LV160TMC, macronix_29lv160tmc_device, "macronix_29lv160tmc", "Macronix 29LV160TMC Flash")
DEFINE_DEVICE_TYPE(PANASONIC_MN63F805MNP, panasonic_mn63f805mnp_device, "panasonic_mn63f805mnp", "Panasonic MN63F805MNP Flash")
DEFINE_DEVICE_TYPE(SANYO_LE26FV10N1TS, sanyo_le26fv10n1ts_device, "sanyo_le26fv10n1ts", "Sanyo LE26FV10N1TS Flash")
DEFINE_DEVICE_TYPE(SST_28SF040, sst_28sf040_device, "sst_28sf040", "SST 28SF040 Flash")
DEFINE_DEVICE_TYPE(SST_39SF040, sst_39sf040_device, "sst_39sf040", "SST 39SF040 Flash")
DEFINE_DEVICE_TYPE(SST_39VF020, sst_39vf020_device, "sst_39vf020", "SST 39VF020 Flash")
DEFINE_DEVICE_TYPE(SST_49LF020, sst_49lf020_device, "sst_49lf020", "SST 49LF020 Flash")
DEFINE_DEVICE_TYPE(TMS_29F040, tms_29f040_device, "tms_29f040", "Texas Instruments 29F040 Flash")
DEFINE_DEVICE_TYPE(SHARP_LH28F400, sharp_lh28f400_device, "sharp_lh28f400", "Sharp LH28F400 Flash")
DEFINE_DEVICE_TYPE(INTEL_E28F400B, intel_e28f400b_device, "intel_e28f400b", "Intel E28F400B Flash")
DEFINE_DEVICE_TYPE(INTEL_TE28F160, intel_te28f160_device, "intel_te28f160", "Intel TE28F160 Flash")
DEFINE_DEVICE_TYPE(SHARP_LH28F160S3, sharp_lh28f160s3_device, "sharp_lh28f160s3", "Sharp LH28F160S3 Flash")
DEFINE_DEVICE_TYPE(INTEL_TE28F320, intel_te28f320_device, "intel_te28f320", "Intel TE28F320 Flash")
DEFINE_DEVICE_TYPE(SHARP_LH28F320BF, sharp_lh28f320bf_device, "sharp_lh28f320bf", "Sharp LH28F320BFHE-PBTL Flash")
DEFINE_DEVICE_TYPE(INTEL_28F320J3D, intel_28f320j3d_device, "intel_28f320j3d", "Intel 28F320J3D Flash")
DEFINE_DEVICE_TYPE(SPANSION_S29GL064S, spansion_s29gl064s_device, "spansion_s29gl064s", "Spansion / Cypress S29GL064S Flash")
DEFINE_DEVICE_TYPE(INTEL_28F320J5, intel_28f320j5_device, "intel_28f320j5", "Intel 28F320J5 Flash")
DEFINE_DEVICE_TYPE(SST_39VF400A, sst_39vf400a_device, "sst_39vf400a", "SST 39VF400A Flash")
DEFINE_DEVICE_TYPE(ATMEL_49F4096, atmel_49f4096_device, "atmel_49f4096", "Atmel AT49F4096 Flash")

namespace {

// Features that set a chip apart from the default of uniform 64K sectors and fixed unlock
// addresses. The two masks widen the set of addresses accepted in an unlock sequence.
enum : u8
{
	TOP_BOOT = 1 << 0,
	SECTORS_4K = 1 << 1,
	SECTORS_16K = 1 << 2,
	PAGE_128 = 1 << 3,
	MASK_7FF = 1 << 4,
	MASK_7FFF = 1 << 5
};

// One chip's fixed properties; the constructor unpacks them into members.
struct chip_description
{
	u32 variant;
	// In bytes, also for 16-bit parts. It must be a power of two, because erase wraps addresses
	// with size - 1.
	s32 size;
	// Width of one cell, 8 or 16; store refuses any other.
	u8 bits;
	u8 maker_id;
	u16 device_id;
	u8 flags;
};

// Rows are found by variant, so their order does not matter, but a variant without a row cannot be
// constructed.
const chip_description s_chips[] = {
	{ intelfsh_device::FLASH_INTEL_28F016S5, 0x200000, 8, 0x89, 0x00AA, 0 },
	{ intelfsh_device::FLASH_FUJITSU_29F160T, 0x200000, 8, 0x04, 0x00AD, TOP_BOOT },
	{ intelfsh_device::FLASH_FUJITSU_29F016A, 0x200000, 8, 0x04, 0x00AD, 0 },
	{ intelfsh_device::FLASH_FUJITSU_29DL16X, 0x200000, 8, 0x04, 0x0035, 0 },
	{ intelfsh_device::FLASH_FUJITSU_29LV002TC, 0x40000, 8, 0x04, 0x0040, 0 },
	{ intelfsh_device::FLASH_ATMEL_29C010, 0x20000, 8, 0x1F, 0x00D5, PAGE_128 },
	{ intelfsh_device::FLASH_AMD_29F010, 0x20000, 8, 0x01, 0x0020, 0 },
	{ intelfsh_device::FLASH_AMD_29F040, 0x80000, 8, 0x01, 0x00A4, 0 },
	{ intelfsh_device::FLASH_AMD_29F080, 0x100000, 8, 0x01, 0x00D5, MASK_7FF },
	{ intelfsh_device::FLASH_AMD_29F400T, 0x80000, 8, 0x01, 0x0023, TOP_BOOT },
	{ intelfsh_device::FLASH_AMD_29F800T, 0x100000, 8, 0x01, 0x00DA, TOP_BOOT },
	{ intelfsh_device::FLASH_AMD_29F800B_16BIT, 0x100000, 16, 0x01, 0x2258, 0 },
	{ intelfsh_device::FLASH_AMD_29LV200T, 0x40000, 8, 0x01, 0x003B, 0 },
	{ intelfsh_device::FLASH_SHARP_LH28F016S, 0x200000, 8, 0x89, 0x00AA, 0 },
	{ intelfsh_device::FLASH_SHARP_LH28F016S_16BIT, 0x200000, 16, 0x89, 0x00AA, 0 },
	{ intelfsh_device::FLASH_INTEL_E28F008SA, 0x100000, 8, 0x89, 0x00A2, 0 },
	{ intelfsh_device::FLASH_MACRONIX_29L001MC, 0x20000, 8, 0xC2, 0x0051, 0 },
	{ intelfsh_device::FLASH_MACRONIX_29LV160TMC, 0x20000, 8, 0xC2, 0x0049, SECTORS_16K },
	{ intelfsh_device::FLASH_PANASONIC_MN63F805MNP, 0x10000, 8, 0x32, 0x001B, SECTORS_4K },
	{ intelfsh_device::FLASH_SANYO_LE26FV10N1TS, 0x20000, 8, 0x62, 0x0013, SECTORS_4K },
	{ intelfsh_device::FLASH_SST_28SF040, 0x80000, 8, 0xBF, 0x0004, 0 },
	{ intelfsh_device::FLASH_SST_39SF040, 0x80000, 8, 0xBF, 0x00B7, SECTORS_4K },
	{ intelfsh_device::FLASH_SST_39VF020, 0x40000, 8, 0xBF, 0x00D6, SECTORS_4K },
	{ intelfsh_device::FLASH_SST_49LF020, 0x40000, 8, 0xBF, 0x0061, SECTORS_4K },
	{ intelfsh_device::FLASH_TMS_29F040, 0x80000, 8, 0x01, 0x00A4, MASK_7FFF },
	{ intelfsh_device::FLASH_SHARP_LH28F400, 0x80000, 16, 0xB0, 0x00ED, 0 },
	{ intelfsh_device::FLASH_INTEL_E28F400B, 0x80000, 16, 0x89, 0x4471, 0 },
	{ intelfsh_device::FLASH_INTEL_TE28F160, 0x200000, 16, 0xB0, 0x00D0, 0 },
	{ intelfsh_device::FLASH_SHARP_LH28F160S3, 0x200000, 16, 0xB0, 0x00D0, 0 },
	{ intelfsh_device::FLASH_INTEL_TE28F320, 0x400000, 16, 0x89, 0x8896, 0 },
	{ intelfsh_device::FLASH_SHARP_LH28F320BF, 0x400000, 16, 0xB0, 0x00B5, 0 },
	{ intelfsh_device::FLASH_INTEL_28F320J3D, 0x400000, 16, 0x89, 0x0016, SECTORS_4K },
	{ intelfsh_device::FLASH_SPANSION_S29GL064S, 0x800000, 16, 0x01, 0x227E, 0 },
	{ intelfsh_device::FLASH_INTEL_28F320J5, 0x400000, 16, 0x89, 0x0014, 0 },
	{ intelfsh_device::FLASH_SST_39VF400A, 0x80000, 16, 0xBF, 0x00D6, SECTORS_4K },
	{ intelfsh_device::FLASH_ATMEL_49F4096, 0x80000, 16, 0x1F, 0x0092, SECTORS_16K },
};

// Throws rather than returning a default, so a missing row stops the machine while the device is
// being built.
const chip_description &describe(u32 variant)
{
	for (const chip_description &chip : s_chips)
	{
		if (chip.variant == variant)
			return chip;
	}
	throw emu_fatalerror("Unknown flash variant %x", variant);
}

// First unlock address. 0x555 is the word-mode form and 0xaaa the same address doubled for byte
// mode; only the low 12 bits count, so 0x5555 passes too.
bool unlock_555(u32 off) { return ((off & 0xfff) == 0x555) || ((off & 0xfff) == 0xaaa); }
// Second unlock address: 0x2aa or 0x2aaa in the low 16 bits, or 0x555 in the low 12, which
// partners 0xaaa in byte mode.
bool unlock_2aa(u32 off) { return ((off & 0xffff) == 0x2aa) || ((off & 0xffff) == 0x2aaa) || ((off & 0xfff) == 0x555); }

} // anonymous namespace

// Starts ready (status 0x80) and in array mode; the rest of the chip's character comes from its
// table row.
intelfsh_device::intelfsh_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant)
	: device_t(mconfig, type, tag, owner, clock)
	, device_nvram_interface(mconfig, *this)
	, m_variant(variant)
	, m_size(0)
	, m_bits(8)
	, m_addr_mask(0)
	, m_device_id(0)
	, m_maker_id(0)
	, m_sectors_4k(false)
	, m_sectors_16k(false)
	, m_top_boot(false)
	, m_page_size(0)
	, m_default_region(*this, DEVICE_SELF)
	, m_status(0x80)
	, m_erase_base(0)
	, m_flash_mode(FM_READARRAY)
	, m_flash_master_lock(false)
	, m_done_timer(nullptr)
	, m_bank(0)
	, m_page_count(0)
{
	const chip_description &chip = describe(variant);
	m_size = chip.size;
	m_bits = chip.bits;
	m_maker_id = chip.maker_id;
	m_device_id = chip.device_id;
	m_top_boot = (chip.flags & TOP_BOOT) != 0;
	m_sectors_4k = (chip.flags & SECTORS_4K) != 0;
	m_sectors_16k = (chip.flags & SECTORS_16K) != 0;
	// Only the chip with PAGE_128 gets a page size. The others keep 0 and never enter the
	// page-write mode that compares against it.
	m_page_size = (chip.flags & PAGE_128) ? 128 : 0;
	// 0 means no extra addresses are accepted, which is why users of the mask first test that it
	// is not 0.
	m_addr_mask = (chip.flags & MASK_7FF) ? 0x7ff : (chip.flags & MASK_7FFF) ? 0x7fff : 0;
}

void intelfsh_device::device_start()
{
	// The array must exist before save_pointer is given it below.
	m_data = std::make_unique<u8[]>(size_t(m_size));
	m_done_timer = timer_alloc(0);
	save_item(m_status, "m_status");
	// The bounds name the lowest and highest mode, so a mode numbered above FM_WRITEPAGEATMEL
	// needs a new upper bound.
	save_item(m_flash_mode, "m_flash_mode").range(FM_READARRAY, FM_WRITEPAGEATMEL);
	save_item(m_flash_master_lock, "m_flash_master_lock");
	save_pointer(m_data, "m_data", u32(m_size));
	// without these a state loaded mid-sequence addresses the wrong bytes
	save_item(m_bank, "m_bank");
	save_item(m_erase_base, "m_erase_base");
	save_item(m_page_count, "m_page_count");
}

// The mode at the moment of expiry decides what ends. In status mode the ready bit comes on; in
// erase mode the chip returns to array reads by itself. In other modes the expiry changes nothing.
void intelfsh_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)param;
	(void)ptr;
	if (m_flash_mode == FM_READSTATUS)
		m_status = 0x80;
	else if (m_flash_mode == FM_ERASEAMD4)
		m_flash_mode = FM_READARRAY;
}

// Fills the array from the device's own region when there is one, otherwise with 0xff, the erased
// state. No more is copied than the smaller of region and chip.
void intelfsh_device::nvram_default()
{
	if (!m_default_region.found())
	{
		std::memset(m_data.get(), 0xff, size_t(m_size));
		return;
	}
	u32 const count = std::min(u32(m_size), m_default_region->bytes());
	u8 const *const region = m_default_region->base();
	if (m_bits == 8)
	{
		std::memcpy(m_data.get(), region, count);
		return;
	}
	// an odd last byte of the region has no word to go into
	for (u32 i = 0; i + 1 < count; i += 2)
	{
		u16 word;
		// Region words are in host order while the array keeps the high byte first, the layout
		// store writes. memcpy avoids an unaligned access.
		std::memcpy(&word, region + i, sizeof(word));
		m_data[i] = u8(word >> 8);
		m_data[i + 1] = u8(word);
	}
}

// The file is a raw image of m_data, so a 16-bit chip is saved high byte first on every host.
// Changing the layout in store would make existing files read wrongly.
void intelfsh_device::nvram_read(emu_file &file)
{
	(void)file.read(m_data.get(), u32(m_size));
}

void intelfsh_device::nvram_write(emu_file &file)
{
	(void)file.write(m_data.get(), u32(m_size));
}

// the modes whose reads are not plain array reads, or array reads outside FM_READARRAY
u32 intelfsh_device::read_other(u32 off)
{
	switch (m_flash_mode)
	{
	case FM_READID:
		// This part shows its device ID at offset 2; the others in this mode show it at offset 1
		// and the master lock bit at offset 3.
		if (m_variant == FLASH_INTEL_28F320J3D)
			return (off == 0) ? m_maker_id : (off == 2) ? m_device_id : 0;
		switch (off)
		{
		case 0: return m_maker_id;
		case 1: return m_device_id;
		case 3: return m_flash_master_lock ? 1 : 0;
		default: return 0;
		}

	case FM_READSTATUS:
		return m_status;

	case FM_READAMDID3:
		if (off == 0)
			return m_maker_id;
		// These two variants also answer at offset 2 instead of 1.
		if ((m_variant == FLASH_FUJITSU_29DL16X) || (m_variant == FLASH_AMD_29LV200T))
			return (off == 2) ? m_device_id : 0;
		return (off == 1) ? m_device_id : 0;

	case FM_ERASEAMD4:
		// bits 6 and 2 toggle while the erase runs, in a 64K window whatever the sector's size
		if ((off >= m_erase_base) && (off - m_erase_base < 0x10000))
		{
			// An erase starts with 0x08, so successive reads give 0x4c, 0x08, 0x4c. A polling
			// program takes the erase as finished once two reads agree.
			m_status ^= 0x44;
			return m_status;
		}
		return read_array(off);

	default:
		return read_array(off);
	}
}

// Replaces the cell outright, without merging old bits. A 16-bit cell is split high byte first:
// 0x1234 leaves 0x12 at b and 0x34 at b + 1. Returns false, with nothing stored, for any other
// width.
bool intelfsh_device::store(u32 off, u32 data)
{
	u32 const b = byte_index(off);
	if (m_bits == 8)
	{
		m_data[b] = u8(data);
	}
	else if (m_bits == 16)
	{
		m_data[b] = u8(data >> 8);
		m_data[b + 1] = u8(data);
	}
	else
	{
		return false;
	}
	return true;
}

// Works in bytes. The start wraps into the chip and the length is cut at its end, so no caller can
// fill past the array.
void intelfsh_device::erase(u32 start, u32 length)
{
	start &= u32(m_size - 1);
	length = std::min(length, u32(m_size) - start);
	std::memset(&m_data[start], 0xff, length);
}

// Takes the first byte of a command in the modes where the chip is idle or showing an ID or
// status. Multi-step commands only move m_flash_mode here; the following writes reach the matching
// case in write_full.
void intelfsh_device::command(u32 off, u8 c)
{
	switch (c)
	{
	// Both codes announce a program: the next write is data, whatever its value, and not a
	// command.
	case 0x10:
	case 0x40:
		m_flash_mode = FM_WRITEPART1;
		break;
	case 0x20:
		if (m_variant == FLASH_SST_49LF020)
			logerror("Unknown flash mode byte %x\n", c);
		else
			m_flash_mode = FM_CLEARPART1;
		break;
	case 0x50:
		// This variant refuses the command only from array mode; from the ID and status modes it
		// is accepted as on other chips.
		if ((m_variant == FLASH_SST_49LF020) && (m_flash_mode == FM_READARRAY))
		{
			logerror("Invalid flash mode byte %x\n", c);
		}
		else
		{
			m_status = 0x80;
			m_flash_mode = FM_READSTATUS;
		}
		break;
	case 0x60:
		m_flash_mode = FM_SETMASTER;
		break;
	case 0x70:
		m_flash_mode = FM_READSTATUS;
		break;
	case 0x90:
		m_flash_mode = FM_READID;
		break;
	// First step of the unlock sequence. At any other address the byte is ignored and the mode
	// stays.
	case 0xaa:
		if (unlock_555(off))
			m_flash_mode = FM_READAMDID1;
		break;
	case 0xf0:
	case 0xff:
		m_flash_mode = FM_READARRAY;
		break;
	default:
		logerror("Unknown flash mode byte %x\n", c);
		break;
	}
}

// Second step of the two-write erase. The array is filled at once, but status reads 0x00 until the
// timer sets bit 7, so polling software sees a busy period.
void intelfsh_device::intel_block_erase(u32 off)
{
	u32 const b = byte_index(off);
	attotime duration;
	if (m_variant == FLASH_SST_28SF040)
	{
		// This chip erases 256-byte sectors: byte 0x1234 clears 0x1200 to 0x12ff.
		erase(b & ~0xffU, 0x100);
		duration = attotime::from_msec(4);
	}
	else if (m_variant == FLASH_INTEL_E28F400B)
	{
		// Doubles the word offset into a byte address. From the bottom the blocks are 16K, two of
		// 8K, 96K, then 128K each: byte 0x6800 clears 0x6000 to 0x7fff, and byte 0x45000 clears
		// 0x40000 to 0x5ffff.
		u32 const a = 2 * (off & 0x3ffff);
		if (a < 0x4000)
			erase(0x0000, 0x4000);
		else if (a < 0x8000)
			erase(a & 0x6000, 0x2000);
		else if (a < 0x20000)
			erase(0x8000, 0x18000);
		else
			erase(a & 0x60000, 0x20000);
		duration = attotime::from_msec((a < 0x8000) ? 300 : 600);
	}
	else
	{
		erase(b & ~0xffffU, 0x10000);
		duration = attotime::from_seconds(1);
	}
	m_status = 0x00;
	m_flash_mode = FM_READSTATUS;
	// Armed after the mode is set, since device_timer acts on the mode it finds.
	m_done_timer->adjust(duration);
}

// Last write of the six-step erase: 0x10 at an unlock address clears the chip, 0x30 clears the
// sector that holds off. Both then enter FM_ERASEAMD4, where read_other shows toggling status
// until the timer ends it.
void intelfsh_device::amd_erase(u32 off, u8 c)
{
	attotime duration;
	if ((c == 0x10) && unlock_555(off))
	{
		if (m_variant == FLASH_FUJITSU_29LV002TC)
		{
			// the 8K sector at 0x3A000 survives a chip erase
			erase(0x00000, 0x3a000);
			erase(0x3c000, 0x04000);
		}
		else
		{
			erase(0, u32(m_size));
		}
		// The time depends on the sector layout: 1 second with 4K sectors, 4 with 16K and 16 for
		// the rest.
		duration = attotime::from_seconds(m_sectors_4k ? 1 : m_sectors_16k ? 4 : 16);
	}
	else if (c == 0x30)
	{
		u32 const b = byte_index(off);
		u32 const size = u32(m_size);
		u32 start;
		u32 length;
		if (m_sectors_4k)
		{
			start = b & ~0xfffU;
			length = 0x1000;
			duration = attotime::from_msec(125);
		}
		else if (m_sectors_16k)
		{
			start = b & ~0x3fffU;
			length = 0x4000;
			duration = attotime::from_msec(500);
		}
		else if (m_top_boot && (off >= size - 0x10000))
		{
			if (off >= size - 0x4000)
			{
				start = b & ~0x3fffU;
				length = 0x4000;
				duration = attotime::from_msec(500);
			}
			else if (off < size - 0x8000)
			{
				start = b & ~0x7fffU;
				length = 0x8000;
				duration = attotime::from_msec(500);
			}
			else
			{
				start = b & ~0x1fffU;
				length = 0x2000;
				duration = attotime::from_msec(250);
			}
		}
		else if (m_variant == FLASH_FUJITSU_29LV002TC)
		{
			duration = attotime::from_seconds(1);
			if (b < 0x30000)
			{
				start = b & ~0xffffU;
				length = 0x10000;
			}
			else if (b < 0x38000)
			{
				start = 0x30000;
				length = 0x8000;
			}
			else if (b < 0x3a000)
			{
				start = 0x38000;
				length = 0x2000;
			}
			else if (b < 0x3c000)
			{
				// A zero length leaves the protected sector's contents alone, yet the erase still
				// appears to run for its full second.
				start = 0x3a000;
				length = 0;
			}
			else
			{
				start = b & ~0x3fffU;
				length = 0x4000;
			}
		}
		else
		{
			start = b & ~0xffffU;
			length = 0x10000;
			duration = attotime::from_seconds(1);
		}
		if (length)
			erase(start, length);
		// read_other compares this with a cell offset, so a 16-bit chip needs words: byte 0x90000
		// becomes word 0x48000.
		m_erase_base = (m_bits == 16) ? (start >> 1) : start;
	}
	else
	{
		logerror("unexpected %08x=%02x in FM_ERASEAMD3\n", off, c);
		return;
	}
	m_status = 0x08;
	m_flash_mode = FM_ERASEAMD4;
	m_done_timer->adjust(duration);
}

// Entry point for writes; the current mode decides whether the value is a command, an unlock step
// or data. Commands look only at the low byte.
void intelfsh_device::write_full(u32 offset, u32 data)
{
	// The bank selects a 64K window: bank 1 with offset 0x1234 addresses 0x11234. It cannot
	// disturb command addresses, as those are matched on 16 bits at most.
	u32 const off = offset + u32(m_bank) * 0x10000;
	u8 const c = u8(data);
	switch (m_flash_mode)
	{
	case FM_READARRAY:
	case FM_READID:
	case FM_READSTATUS:
	case FM_READAMDID3:
		command(off, c);
		break;

	case FM_WRITEPART1:
		if (!store(off, data))
			logerror("FM_WRITEPART1 not supported when m_bits == %d\n", int(m_bits));
		// Programming finishes at once, so the status already says ready on the first poll.
		m_status = 0x80;
		m_flash_mode = (m_variant == FLASH_SST_28SF040) ? FM_READARRAY : FM_READSTATUS;
		break;

	case FM_CLEARPART1:
		if (c == 0xd0)
			intel_block_erase(off);
		else
			logerror("unexpected %02x in FM_CLEARPART1\n", c);
		break;

	case FM_SETMASTER:
		// 0xd0 clears the lock and 0xf1 sets it. The mode returns to the array in either case, and
		// after an unknown byte as well.
		if (c == 0xd0)
			m_flash_master_lock = false;
		else if (c == 0xf1)
			m_flash_master_lock = true;
		else
			logerror("unexpected %08x=%02x in FM_SETMASTER:\n", off, c);
		m_flash_mode = FM_READARRAY;
		break;

	case FM_READAMDID1:
		// With a mask the low bits alone must match 0xaaaa: mask 0x7ff accepts any address ending
		// in 0x2aa, so 0x12aa passes. A wrong step drops the chip back to array reads.
		if ((c == 0x55) && (unlock_2aa(off) || (m_addr_mask && !((off ^ 0xaaaa) & m_addr_mask))))
		{
			m_flash_mode = FM_READAMDID2;
		}
		else
		{
			logerror("unexpected %08x=%02x in FM_READAMDID1\n", off, c);
			m_flash_mode = FM_READARRAY;
		}
		break;

	case FM_READAMDID2:
		amd_command(off, c);
		break;

	case FM_ERASEAMD1:
		// The erase repeats the unlock pair after its 0x80, so these two modes look for 0xaa and
		// 0x55 again before amd_erase gets the final byte.
		if ((c == 0xaa) && unlock_555(off))
			m_flash_mode = FM_ERASEAMD2;
		else
			logerror("unexpected %08x=%02x in FM_ERASEAMD1\n", off, c);
		break;

	case FM_ERASEAMD2:
		if ((c == 0x55) && unlock_2aa(off))
			m_flash_mode = FM_ERASEAMD3;
		else
			logerror("unexpected %08x=%02x in FM_ERASEAMD2\n", off, c);
		break;

	case FM_ERASEAMD3:
		amd_erase(off, c);
		break;

	case FM_BYTEPROGRAM:
		// On this variant the data is ANDed in: 0x3c written over 0xf0 leaves 0x30, and only an
		// erase brings bits back to 1.
		if ((m_variant == FLASH_FUJITSU_29LV002TC) && (m_bits == 8))
		{
			// programming only clears bits, and never reaches the 8K sector at 0x3A000
			u32 const b = byte_index(off);
			if ((b < 0x3a000) || (b >= 0x3c000))
				m_data[b] &= c;
		}
		else if (!store(off, data))
		{
			logerror("FM_BYTEPROGRAM not supported when m_bits == %d (address %08x data %04x)\n", int(m_bits), off, data);
		}
		m_flash_mode = FM_READARRAY;
		break;

	case FM_BANKSELECT:
		m_bank = c;
		m_flash_mode = FM_READARRAY;
		break;

	case FM_WRITEPAGEATMEL:
		if (!store(off, data))
			logerror("FM_WRITEPAGEATMEL not supported when m_bits == %d\n", int(m_bits));
		// The page mode lasts for exactly 128 stores counted from the command, wherever they land;
		// the 128th returns the chip to array reads.
		if (++m_page_count == m_page_size)
			m_flash_mode = FM_READARRAY;
		break;

	default:
		// FM_ERASEAMD4 waits for the timer
		break;
	}
}

// Third step of the unlock sequence. Three address forms are tried in turn, and a byte that one
// form does not know falls through to the next, ending in the log line and array mode.
void intelfsh_device::amd_command(u32 off, u8 c)
{
	if (((off & 0xffff) == 0x555) || ((off & 0xfff) == 0xaaa))
	{
		switch (c)
		{
		case 0x90: m_flash_mode = FM_READAMDID3; return;
		case 0x80: m_flash_mode = FM_ERASEAMD1; return;
		case 0xa0: m_flash_mode = FM_BYTEPROGRAM; return;
		case 0xf0: m_flash_mode = FM_READARRAY; return;
		default: break;
		}
	}
	// The first test compares 16 bits for 0x555, so the longer address 0x5555 needs a branch of
	// its own.
	if ((off & 0xffff) == 0x5555)
	{
		switch (c)
		{
		case 0x90: m_flash_mode = FM_READAMDID3; return;
		case 0x80: m_flash_mode = FM_ERASEAMD1; return;
		case 0xa0:
			if (m_variant == FLASH_ATMEL_29C010)
			{
				// The count must restart with each command, or a page would end early.
				m_page_count = 0;
				m_flash_mode = FM_WRITEPAGEATMEL;
			}
			else
			{
				m_flash_mode = FM_BYTEPROGRAM;
			}
			return;
		case 0xf0: m_flash_mode = FM_READARRAY; return;
		case 0xb0:
			if (m_variant == FLASH_SANYO_LE26FV10N1TS)
			{
				// The next write is the bank number and is not stored in the array.
				m_flash_mode = FM_BANKSELECT;
				return;
			}
			break;
		default: break;
		}
	}
	// With mask 0x7ff the address needs to match 0x5555 only in its low 11 bits, so 0xd55 is
	// accepted as 0x555 would be.
	if (m_addr_mask && !((off ^ 0x5555) & m_addr_mask))
	{
		switch (c)
		{
		case 0x80: m_flash_mode = FM_ERASEAMD1; return;
		case 0x90: m_flash_mode = FM_READAMDID3; return;
		case 0xa0: m_flash_mode = FM_BYTEPROGRAM; return;
		case 0xf0: m_flash_mode = FM_READARRAY; return;
		default: break;
		}
	}
	logerror("unexpected %08x=%02x in FM_READAMDID2\n", off, c);
	m_flash_mode = FM_READARRAY;
}

// In this and the constructors below, the type and the variant must name the same chip, and the 8
// or 16 in the base class must match the bits column of its row in s_chips.
intel_28f016s5_device::intel_28f016s5_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, INTEL_28F016S5, tag, owner, clock, FLASH_INTEL_28F016S5)
{
}

// Top-boot part of 2M: its last 64K has sectors at 0x1f0000 (32K), 0x1f8000 and 0x1fa000 (8K each)
// and 0x1fc000 (16K).
fujitsu_29f160t_device::fujitsu_29f160t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, FUJITSU_29F160T, tag, owner, clock, FLASH_FUJITSU_29F160T)
{
}

fujitsu_29f016a_device::fujitsu_29f016a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, FUJITSU_29F016A, tag, owner, clock, FLASH_FUJITSU_29F016A)
{
}

fujitsu_29dl16x_device::fujitsu_29dl16x_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, FUJITSU_29DL16X, tag, owner, clock, FLASH_FUJITSU_29DL16X)
{
}

// Has its own sector map in amd_erase, and programming and erasing both skip 0x3a000 to 0x3bfff.
fujitsu_29lv002tc_device::fujitsu_29lv002tc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, FUJITSU_29LV002TC, tag, owner, clock, FLASH_FUJITSU_29LV002TC)
{
}

// The one chip that programs by page, 128 writes to a command.
atmel_29c010_device::atmel_29c010_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, ATMEL_29C010, tag, owner, clock, FLASH_ATMEL_29C010)
{
}

amd_29f010_device::amd_29f010_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29F010, tag, owner, clock, FLASH_AMD_29F010)
{
}

amd_29f040_device::amd_29f040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29F040, tag, owner, clock, FLASH_AMD_29F040)
{
}

amd_29f080_device::amd_29f080_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29F080, tag, owner, clock, FLASH_AMD_29F080)
{
}

// With 512K in all, the split top sectors begin at 0x70000.
amd_29f400t_device::amd_29f400t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29F400T, tag, owner, clock, FLASH_AMD_29F400T)
{
}

amd_29f800t_device::amd_29f800t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29F800T, tag, owner, clock, FLASH_AMD_29F800T)
{
}

// Offsets are in words here, so the 1M array spans offsets 0 to 0x7ffff.
amd_29f800b_16bit_device::amd_29f800b_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, AMD_29F800B_16BIT, tag, owner, clock, FLASH_AMD_29F800B_16BIT)
{
}

amd_29lv200t_device::amd_29lv200t_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, AMD_29LV200T, tag, owner, clock, FLASH_AMD_29LV200T)
{
}

sharp_lh28f016s_device::sharp_lh28f016s_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SHARP_LH28F016S, tag, owner, clock, FLASH_SHARP_LH28F016S)
{
}

sharp_lh28f016s_16bit_device::sharp_lh28f016s_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SHARP_LH28F016S_16BIT, tag, owner, clock, FLASH_SHARP_LH28F016S_16BIT)
{
}

intel_e28f008sa_device::intel_e28f008sa_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, INTEL_E28F008SA, tag, owner, clock, FLASH_INTEL_E28F008SA)
{
}

macronix_29l001mc_device::macronix_29l001mc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, MACRONIX_29L001MC, tag, owner, clock, FLASH_MACRONIX_29L001MC)
{
}

// Uses 16K sectors, so a sector erase at 0x5000 clears 0x4000 to 0x7fff.
macronix_29lv160tmc_device::macronix_29lv160tmc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, MACRONIX_29LV160TMC, tag, owner, clock, FLASH_MACRONIX_29LV160TMC)
{
}

panasonic_mn63f805mnp_device::panasonic_mn63f805mnp_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, PANASONIC_MN63F805MNP, tag, owner, clock, FLASH_PANASONIC_MN63F805MNP)
{
}

// The only variant that accepts the bank command, which brings the upper 64K of its 128K within
// reach of a 16-bit offset.
sanyo_le26fv10n1ts_device::sanyo_le26fv10n1ts_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SANYO_LE26FV10N1TS, tag, owner, clock, FLASH_SANYO_LE26FV10N1TS)
{
}

// Returns to array reads straight after a program, where the other chips stay in status mode.
sst_28sf040_device::sst_28sf040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SST_28SF040, tag, owner, clock, FLASH_SST_28SF040)
{
}

sst_39sf040_device::sst_39sf040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SST_39SF040, tag, owner, clock, FLASH_SST_39SF040)
{
}

sst_39vf020_device::sst_39vf020_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SST_39VF020, tag, owner, clock, FLASH_SST_39VF020)
{
}

sst_49lf020_device::sst_49lf020_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, SST_49LF020, tag, owner, clock, FLASH_SST_49LF020)
{
}

// Its mask compares 15 address bits, so 0xd555 serves as 0x5555 does.
tms_29f040_device::tms_29f040_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh8_device(mconfig, TMS_29F040, tag, owner, clock, FLASH_TMS_29F040)
{
}

sharp_lh28f400_device::sharp_lh28f400_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SHARP_LH28F400, tag, owner, clock, FLASH_SHARP_LH28F400)
{
}

// The only variant with the boot block map in intel_block_erase; its 512K hold three 128K blocks
// above the first 128K.
intel_e28f400b_device::intel_e28f400b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, INTEL_E28F400B, tag, owner, clock, FLASH_INTEL_E28F400B)
{
}

intel_te28f160_device::intel_te28f160_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, INTEL_TE28F160, tag, owner, clock, FLASH_INTEL_TE28F160)
{
}

sharp_lh28f160s3_device::sharp_lh28f160s3_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SHARP_LH28F160S3, tag, owner, clock, FLASH_SHARP_LH28F160S3)
{
}

intel_te28f320_device::intel_te28f320_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, INTEL_TE28F320, tag, owner, clock, FLASH_INTEL_TE28F320)
{
}

sharp_lh28f320bf_device::sharp_lh28f320bf_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SHARP_LH28F320BF, tag, owner, clock, FLASH_SHARP_LH28F320BF)
{
}

intel_28f320j3d_device::intel_28f320j3d_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, INTEL_28F320J3D, tag, owner, clock, FLASH_INTEL_28F320J3D)
{
}

spansion_s29gl064s_device::spansion_s29gl064s_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SPANSION_S29GL064S, tag, owner, clock, FLASH_SPANSION_S29GL064S)
{
}

intel_28f320j5_device::intel_28f320j5_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, INTEL_28F320J5, tag, owner, clock, FLASH_INTEL_28F320J5)
{
}

// Sectors are counted in bytes, so a 4K sector covers 2048 word offsets.
sst_39vf400a_device::sst_39vf400a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, SST_39VF400A, tag, owner, clock, FLASH_SST_39VF400A)
{
}

// A 16K sector likewise covers 8192 word offsets, and a chip erase reports busy for 4 seconds.
atmel_49f4096_device::atmel_49f4096_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: intelfsh16_device(mconfig, ATMEL_49F4096, tag, owner, clock, FLASH_ATMEL_49F4096)
{
}
