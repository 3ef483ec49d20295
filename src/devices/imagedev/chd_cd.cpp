/*
 * Gives a CD drive its disc from one of three sources: a disk handle held by the ROM loader, a CHD
 * opened from the mounted file, or an image opened by name. open_view() picks the source and
 * leaves the disc in m_cdrom_file, where null means no disc. close_view() undoes this before a new
 * load, at unload and when the device stops.
 */
#include "chd_cd.h"

#include "diskarea.h"
#include "disknote.h"

#include "machine/machine.h"
#include "media/romload.h"
#include "media/softlist_dev.h"

#include "corestr.h"

namespace {

constexpr const char *CD_EXTENSIONS = "chd,cue,toc,nrg,gdi,iso,cdr";

} // anonymous namespace

DEFINE_DEVICE_TYPE(CDROM, cdrom_image_device, "cdrom_image", "CD-ROM Image")

cdrom_image_device::cdrom_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, CDROM, tag, owner, clock)
	, device_image_interface(mconfig, *this)
	, m_cdrom_file(nullptr)
	, m_extensions(nullptr)
	, m_interface(nullptr)
{
}

cdrom_image_device::~cdrom_image_device()
{
	if (m_cdrom_file)
		cdrom_close(m_cdrom_file);
}

const software_list_loader &cdrom_image_device::get_software_list_loader() const
{
	return rom_software_list_loader::instance();
}

void cdrom_image_device::device_config_complete()
{
	m_extensions = CD_EXTENSIONS;
	add_format("chdcd", "CD-ROM drive", CD_EXTENSIONS, "");
}

void cdrom_image_device::device_start()
{
	// Both functions look at m_cdrom_file when called, so they follow later disc changes.
	register_disk_note(*this, [this] () { return m_cdrom_file != nullptr; },
			[this] () { return m_cdrom_file ? cdrom_get_chd(m_cdrom_file) : nullptr; });
	// the disc of the system's own definition is named after the drive
	chd_file *const disk = owner() ? machine().rom_load().get_disk_handle(owner()->tag()) : nullptr;
	m_cdrom_file = disk ? cdrom_open(disk) : nullptr;
}

void cdrom_image_device::device_stop()
{
	close_view();
}

void cdrom_image_device::close_view()
{
	// Runs while the disc is still open, so the callback comes before the handle becomes invalid.
	if (m_cdrom_file && m_release_callback)
		m_release_callback();
	// Closed before m_own_chd, which it may be reading from.
	if (m_cdrom_file)
		cdrom_close(m_cdrom_file);
	m_cdrom_file = nullptr;
	if (m_own_chd.is_open())
		m_own_chd.close();
}

image_init_result cdrom_image_device::call_load()
{
	close_view();
	return open_view();
}

image_init_result cdrom_image_device::open_view()
{
	if (loaded_through_softlist())
	{
		chd_file *const disk = software_part_has_disk_area(*software_part_ptr(), "cdrom") ? machine().rom_load().get_disk_handle(subtag("cdrom").c_str()) : nullptr;
		// Without a handle, the software part falls through to opening by file name below.
		if (disk)
		{
			m_cdrom_file = cdrom_open(disk);
			return m_cdrom_file ? image_init_result::PASS : image_init_result::FAIL;
		}
	}
	else if (!core_stricmp(filetype().c_str(), "chd") && is_loaded())
	{
		chd_error const err = m_own_chd.open(image_core_file(), false);
		if (err != CHDERR_NONE)
		{
			seterror(IMAGE_ERROR_UNSPECIFIED, chd_file::error_string(err));
			return image_init_result::FAIL;
		}
		m_cdrom_file = cdrom_open(&m_own_chd);
		if (m_cdrom_file)
			return image_init_result::PASS;
		// Leaves no CHD open behind a failed load.
		m_own_chd.close();
		return image_init_result::FAIL;
	}

	m_cdrom_file = filename() ? cdrom_open(filename()) : nullptr;
	return m_cdrom_file ? image_init_result::PASS : image_init_result::FAIL;
}

void cdrom_image_device::call_unload()
{
	close_view();
}
