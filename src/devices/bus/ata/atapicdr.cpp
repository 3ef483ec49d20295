#include "atapicdr.h"

#include "device/mconfig.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// ATAPI, device type 05h (CD-ROM), 12-byte packets, DRQ within 3 ms
constexpr u16 IDENTIFY_WORD0_CDROM = 0x8500;
// LBA and IORDY supported
constexpr u16 IDENTIFY_WORD49_CAPABILITIES = 0x0600;

// two characters to a word, the first in the high byte, padded with spaces
void put_identify_string(u16 *words, std::string_view text, size_t word_count)
{
	auto at = [text] (size_t i) { return i < text.size() ? u8(text[i]) : u8(' '); };
	for (size_t i = 0; i < word_count; i++)
		words[i] = u16((at(i * 2) << 8) | at(i * 2 + 1));
}

} // anonymous namespace

DEFINE_DEVICE_TYPE(ATAPI_CDROM, atapi_cdrom_device, "cdrom", "ATAPI CD-ROM")
DEFINE_DEVICE_TYPE(ATAPI_FIXED_CDROM, atapi_fixed_cdrom_device, "cdrom_fixed", "ATAPI fixed CD-ROM")

atapi_cdrom_device::atapi_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: atapi_cdrom_device(mconfig, ATAPI_CDROM, tag, owner, clock)
{
}

atapi_cdrom_device::atapi_cdrom_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: atapi_hle_device(mconfig, type, tag, owner, clock)
	, m_media_change(false)
{
}

void atapi_cdrom_device::device_add_mconfig(machine_config &config)
{
	auto &image = config.device_add<cdrom_image_device>("image", CDROM, 0);
	image.set_interface("cdrom");
	config.device_add("cdda", CDDA, 44100);
}

void atapi_cdrom_device::device_start()
{
	set_image(subdevice<cdrom_image_device>("image"));
	set_cdda(subdevice<cdda_device>("cdda"));
	// the view is about to close: stop reading it, and tell the host at its next command
	m_image->set_release_callback([this] () {
		m_cdda->stop_audio();
		SetDevice(nullptr);
		m_media_change = true;
	});

	std::fill(std::begin(m_identify_buffer), std::end(m_identify_buffer), u16(0));
	m_identify_buffer[0] = IDENTIFY_WORD0_CDROM;
	put_identify_string(&m_identify_buffer[23], "1.0", 4);
	put_identify_string(&m_identify_buffer[27], "VEXO    Virtual CDROM", 20);
	m_identify_buffer[49] = IDENTIFY_WORD49_CAPABILITIES;

	atapi_hle_device::device_start();
}

void atapi_cdrom_device::device_reset()
{
	atapi_hle_device::device_reset();
	m_media_change = true;
}

void atapi_cdrom_device::process_buffer()
{
	cdrom_file *const disc = m_image->current_cdrom();
	if (disc != m_cdrom)
	{
		m_media_change = true;
		SetDevice(disc);
	}
	atapi_hle_device::process_buffer();
}

void atapi_cdrom_device::perform_diagnostic()
{
	m_error = IDE_ERROR_DIAGNOSTIC_PASSED;
}

void atapi_cdrom_device::ExecCommand()
{
	switch (command[0])
	{
	case 0x03: // REQUEST SENSE
		m_media_change = false;
		break;

	case 0x12: // INQUIRY
		break;

	case 0x25: // READ CAPACITY
	case 0x28: // READ(10)
	case 0x42: // READ SUB-CHANNEL
	case 0x43: // READ TOC
	case 0x45: // PLAY AUDIO(10)
	case 0x48: // PLAY AUDIO TRACK/INDEX
	case 0x4b: // PAUSE/RESUME
	case 0xa5: // PLAY AUDIO(12)
	case 0xa8: // READ(12)
		if (!m_cdrom)
		{
			fail_command(SCSI_SENSE_KEY_NOT_READY, SCSI_SENSE_ASC_ASCQ_MEDIUM_NOT_PRESENT);
			return;
		}
		[[fallthrough]];

	default:
		if (m_media_change)
		{
			fail_command(SCSI_SENSE_KEY_UNIT_ATTENTION, SCSI_SENSE_ASC_ASCQ_NOT_READY_TO_READY_CHANGE_MEDIUM_MAY_HAVE_CHANGED);
			return;
		}
		break;
	}
	t10mmc::ExecCommand();
}

atapi_fixed_cdrom_device::atapi_fixed_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: atapi_cdrom_device(mconfig, ATAPI_FIXED_CDROM, tag, owner, clock)
{
}

void atapi_fixed_cdrom_device::device_reset()
{
	atapi_hle_device::device_reset();
	m_cdrom = m_image->current_cdrom();
	m_media_change = false;
}
