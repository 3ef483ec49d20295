#include "harddriv.h"

#include "diskarea.h"
#include "disknote.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "media/romload.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "corestr.h"
#include "openflags.h"
#include "opresolv.h"

#include "osdcore.h"
#include "osdfile.h"

#include <cstring>

namespace {

const util::option_guide::entry s_hd_option_entries[] = {
	{ util::option_guide::entry::INT, 'C', "cylinders", "Cylinders" },
	{ util::option_guide::entry::INT, 'H', "heads", "Heads" },
	{ util::option_guide::entry::INT, 'S', "sectors", "Sectors" },
	{ util::option_guide::entry::INT, 'L', "sectorlength", "Sector Bytes" },
	{ util::option_guide::entry::INT, 'K', "hunksize", "Hunk Bytes" },
};

const util::option_guide hd_option_guide(s_hd_option_entries);

const char s_hd_option_spec[] = "C1-[512]-1024;H1/2/[4]/8;S1-[16]-64;L128/256/[512]/1024;K512/1024/2048/[4096]";

constexpr u32 RAW_SECTOR_BYTES = 512;

// as the loader ends a run whose disk it could not open
constexpr int EXIT_CODE_BAD_DISK = 2;

// a difference file is named with the image it stands over
std::string chd_name(const chd_file &chd)
{
	chd_file const *const parent = chd.parent_file();
	if (parent && !chd.filename().empty() && !parent->filename().empty())
		return util::string_format("%s (over %s)", chd.filename(), parent->filename());
	return chd.filename();
}

// The file whose geometry entry a message is about: a difference file holds
// a copy of its image's entry, so a fault the two share is the image's. An
// image opened over a mounted file is named as mounted.
std::string geometry_file(chd_file &chd, const std::string &mounted = std::string())
{
	chd_file *const parent = chd.parent_file();
	std::string const parent_name = (parent && parent->filename().empty()) ? mounted : (parent ? parent->filename() : std::string());
	if (!parent || chd.filename().empty() || parent_name.empty())
		return chd.filename().empty() ? mounted : chd_name(chd);
	// an entry missing from both was missing from the image the copy was made of
	std::string own, copied;
	chd_error const own_err = chd.read_metadata(HARD_DISK_METADATA_TAG, 0, own);
	chd_error const copied_err = parent->read_metadata(HARD_DISK_METADATA_TAG, 0, copied);
	bool const same = (own_err == copied_err) && ((own_err != CHDERR_NONE) || (own == copied));
	return same ? parent_name : chd.filename();
}

u32 le32(const u8 *bytes)
{
	return bytes[0] | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

} // anonymous namespace

DEFINE_DEVICE_TYPE(HARDDISK, harddisk_image_device, "harddisk_image", "Harddisk")

harddisk_image_device::harddisk_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, HARDDISK, tag, owner, clock)
	, device_image_interface(mconfig, *this)
	, m_current_chd(nullptr)
	, m_hard_disk_file(nullptr)
	, m_interface(nullptr)
	, m_sector_bytes(0)
	, m_disk_generation(0)
	, m_fault_generation(~u32(0))
{
}

harddisk_image_device::~harddisk_image_device()
{
	if (m_hard_disk_file)
		hard_disk_close(m_hard_disk_file);
}

const util::option_guide &harddisk_image_device::create_option_guide() const
{
	return hd_option_guide;
}

const software_list_loader &harddisk_image_device::get_software_list_loader() const
{
	return rom_software_list_loader::instance();
}

void harddisk_image_device::device_config_complete()
{
	add_format("chd", "CHD Hard drive", "chd,hd,hdv,2mg,hdi", s_hd_option_spec);
}

void harddisk_image_device::device_start()
{
	register_disk_note(*this, [this] () { return m_hard_disk_file != nullptr; },
			[this] () { return m_hard_disk_file ? hard_disk_get_chd(m_hard_disk_file) : nullptr; });
	m_current_chd = nullptr;
	// a disk of the system's own definition, named after this device
	chd_file *const disk = machine().rom_load().get_disk_handle(tag());
	m_hard_disk_file = nullptr;
	if (!disk)
		return;
	std::string reason;
	m_hard_disk_file = hard_disk_open(disk, reason);
	release_if_unserved(reason);
	// a drive with no sectors would run on, every read failing
	if (!m_hard_disk_file)
		throw emu_fatalerror(EXIT_CODE_BAD_DISK, util::make_format_argument_pack("%s CHD ERROR: %s", geometry_file(*disk), reason));
	warn_if_short(*disk);
}

// A sector moves through the drive's buffer of its own sector size: a disk
// of larger sectors would overrun it, one of smaller would leave it part stale.
std::string harddisk_image_device::sector_size_refusal(u32 bytes) const
{
	if (!m_sector_bytes || (bytes == m_sector_bytes))
		return std::string();
	return util::string_format("its geometry gives %u-byte sectors, and the drive serves %u-byte sectors only", bytes, m_sector_bytes);
}

bool harddisk_image_device::release_if_unserved(std::string &reason)
{
	if (!m_hard_disk_file)
		return false;
	std::string why = sector_size_refusal(hard_disk_get_info(m_hard_disk_file)->sectorbytes);
	if (why.empty())
		return true;
	hard_disk_close(m_hard_disk_file);
	m_hard_disk_file = nullptr;
	reason = std::move(why);
	return false;
}

std::string harddisk_image_device::mounted_name() const
{
	return filename() ? std::string(filename()) : std::string();
}

std::string harddisk_image_device::refusal(chd_file &chd) const
{
	std::string reason;
	hard_disk_file *const file = hard_disk_open(&chd, reason);
	if (!file)
		return reason;
	reason = sector_size_refusal(hard_disk_get_info(file)->sectorbytes);
	hard_disk_close(file);
	return reason;
}

// the sectors past the image's end fail to read: said before the first one does
void harddisk_image_device::warn_if_short(chd_file &chd) const
{
	hard_disk_geometry const &geometry = *hard_disk_get_info(m_hard_disk_file);
	u64 const sectors = u64(geometry.cylinders) * geometry.heads * geometry.sectors;
	if (sectors > chd.unit_total())
		osd_printf_warning("%s: its geometry %u/%u/%u gives %u sectors, but the image holds %u\n", geometry_file(chd, mounted_name()), geometry.cylinders, geometry.heads, geometry.sectors, sectors, chd.unit_total());
}

std::string harddisk_image_device::disk_name() const
{
	if (is_loaded())
		return filename();
	if (m_hard_disk_file && hard_disk_get_chd(m_hard_disk_file))
		return chd_name(*hard_disk_get_chd(m_hard_disk_file));
	return tag();
}

void harddisk_image_device::report_fault(const char *transfer, u32 lba)
{
	if (!m_hard_disk_file || (m_fault_generation == m_disk_generation))
		return;
	m_fault_generation = m_disk_generation;
	osd_printf_error("%s: %s error at sector %u: %s\n", disk_name(), transfer, lba, hard_disk_fault(m_hard_disk_file));
}

void harddisk_image_device::device_stop()
{
	m_disk_generation++;
	if (m_hard_disk_file)
		hard_disk_close(m_hard_disk_file);
	m_hard_disk_file = nullptr;
}

chd_file *harddisk_image_device::get_chd_file()
{
	return m_hard_disk_file ? hard_disk_get_chd(m_hard_disk_file) : nullptr;
}

image_init_result harddisk_image_device::call_load()
{
	image_init_result const result = internal_load_hd();
	if (m_load_callback)
		return m_load_callback(*this);
	return result;
}

image_init_result harddisk_image_device::call_create(int create_format, util::option_resolution *create_args)
{
	(void)create_format;
	if (!create_args)
		throw emu_fatalerror("harddisk_image_device::call_create: Expected create_args to not be nullptr");

	u32 const cylinders = create_args->lookup_int('C');
	u32 const heads = create_args->lookup_int('H');
	u32 const sectors = create_args->lookup_int('S');
	u32 const sectorsize = create_args->lookup_int('L');
	u32 const hunksize = create_args->lookup_int('K');
	u32 const totalsectors = cylinders * heads * sectors;

	chd_file::codec_list const compression{};
	chd_error err = m_image_chd.create(image_core_file(), u64(totalsectors) * sectorsize, hunksize, sectorsize, compression);
	if (err != CHDERR_NONE)
		return image_init_result::FAIL;

	std::string const metadata = util::string_format(HARD_DISK_METADATA_FORMAT, cylinders, heads, sectors, sectorsize);
	err = m_image_chd.write_metadata(HARD_DISK_METADATA_TAG, 0, metadata, CHD_MDFLAGS_CHECKSUM);
	m_image_chd.close();
	if (err != CHDERR_NONE)
		return image_init_result::FAIL;

	return internal_load_hd();
}

void harddisk_image_device::call_unload()
{
	if (m_unload_callback)
		m_unload_callback(*this);
	m_disk_generation++;
	if (m_hard_disk_file)
		hard_disk_close(m_hard_disk_file);
	m_hard_disk_file = nullptr;
	if (m_current_chd)
		close_disk();
	m_current_chd = nullptr;
}

void harddisk_image_device::close_disk()
{
	m_image_chd.close();
	m_diff_chd.close();
}

// the difference file's own failure, so that the message names its cause
chd_error harddisk_image_device::open_disk_diff(const char *name, chd_file &source, chd_file &diff_chd, rom_load_manager::made_diff &created, std::string &failure)
{
	created = rom_load_manager::made_diff();
	failure.clear();
	std::string const fname = std::string(name) + ".dif";
	emu_file diff_file(machine().options().value(OPTION_DIFF_DIRECTORY), OPEN_FLAG_READ | OPEN_FLAG_WRITE);
	osd_file::error filerr = diff_file.open(fname);
	if (filerr == osd_file::error::NONE)
	{
		std::string const fullpath = diff_file.fullpath();
		diff_file.close();
		return diff_chd.open(fullpath.c_str(), true, &source);
	}

	std::string const missing = rom_load_manager::diff_folder_to_make(machine().options().value(OPTION_DIFF_DIRECTORY));
	emu_file create_file(machine().options().value(OPTION_DIFF_DIRECTORY), OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	filerr = create_file.open(fname);
	if (filerr != osd_file::error::NONE)
	{
		failure = rom_load_manager::diff_creation_failure(create_file);
		return CHDERR_CANT_CREATE_FILE;
	}
	std::string const fullpath = create_file.fullpath();
	create_file.close();

	chd_file::codec_list const compression{};
	chd_error err = diff_chd.create(fullpath.c_str(), source.logical_size(), source.hunk_size(), compression, source);
	if (err == CHDERR_NONE)
		err = diff_chd.clone_all_metadata(source);
	rom_load_manager::made_diff const made{ fullpath, missing };
	if (err != CHDERR_NONE)
	{
		// half made, it would be taken for a difference file on the next mount
		diff_chd.close();
		rom_load_manager::remove_made_diff(made);
	}
	else
	{
		created = made;
	}
	return err;
}

// A raw image, bare or behind a 2MG or HDI header. A file whose name or
// first bytes say a format it then does not hold is refused, as is one that
// holds no whole sector: either would run as a disk of no sectors.
image_init_result harddisk_image_device::load_raw(util::core_file &file, const u8 *header, u32 header_bytes)
{
	u64 const length = file.size();
	std::string const type = filetype();
	auto const refuse = [this] (std::string &&reason)
	{
		seterror(IMAGE_ERROR_INVALID_IMAGE, reason.c_str());
		return image_init_result::FAIL;
	};
	if (!core_stricmp(type.c_str(), "chd"))
		return refuse(util::string_format("a .chd file without the hunk image header (%u bytes, not beginning \"VComprHD\")", length));

	u32 skip = 0;
	if ((header_bytes >= 4) && !std::memcmp(header, "2IMG", 4))
	{
		if (header_bytes < 0x1c)
			return refuse(util::string_format("a 2MG header cut to %u bytes", header_bytes));
		skip = le32(header + 0x18);
		osd_printf_verbose("harddriv: detected 2MG, creator is %c%c%c%c, data at %08x\n", header[4], header[5], header[6], header[7], skip);
		if (u64(skip) > length)
			return refuse(util::string_format("a 2MG header whose data offset %u passes the end of the file (%u bytes)", skip, length));
	}
	else if (!core_stricmp(type.c_str(), "2mg"))
	{
		return refuse("a .2mg file without the 2MG header (not beginning \"2IMG\")");
	}
	else if (!core_stricmp(type.c_str(), "hdi"))
	{
		u32 const offset = (header_bytes >= 16) ? le32(header + 8) : 0;
		u32 const size = (header_bytes >= 16) ? le32(header + 12) : 0;
		// the header's own fields: the length is taken in 64 bits, never wrapping
		if ((header_bytes >= 16) && (u64(offset) <= length) && (u64(size) == length - offset))
		{
			skip = offset;
			osd_printf_verbose("harddriv: detected Anex86 HDI, data at %08x\n", skip);
		}
		else
		{
			// the header is read as data, so the reason is given
			osd_printf_warning("%s: its HDI header (data at %u, %u bytes) does not fit the file of %u bytes; read as a raw image from its start\n",
					filename(), offset, size, length);
		}
	}
	if (length - skip < RAW_SECTOR_BYTES)
		return refuse(util::string_format("%u bytes of data, not a whole %u-byte sector", length - skip, RAW_SECTOR_BYTES));
	m_hard_disk_file = hard_disk_open(file, skip);
	if (!m_hard_disk_file)
		return refuse(chd_file::error_string(CHDERR_OUT_OF_MEMORY));
	std::string reason;
	if (!release_if_unserved(reason))
		return refuse(std::move(reason));
	return image_init_result::PASS;
}

image_init_result harddisk_image_device::internal_load_hd()
{
	m_disk_generation++;
	m_current_chd = nullptr;
	if (m_hard_disk_file)
		hard_disk_close(m_hard_disk_file);
	m_hard_disk_file = nullptr;

	chd_error err = CHDERR_NONE;
	// a difference file this load made, removed when the disk is refused
	rom_load_manager::made_diff created_diff;
	std::string diff_failure;
	bool diff_failed = false;
	if (loaded_through_softlist())
	{
		if (!software_part_has_disk_area(*software_part_ptr(), "harddriv"))
			return image_init_result::FAIL;
		m_current_chd = machine().rom_load().get_disk_handle(subtag("harddriv").c_str());
		if (!m_current_chd)
			return image_init_result::FAIL;
	}
	else
	{
		if (!is_loaded())
			return image_init_result::FAIL;
		util::core_file &file = image_core_file();

		u8 header[64];
		std::memset(header, 0, sizeof(header));
		file.seek(0, SEEK_SET);
		u32 const header_bytes = file.read(header, sizeof(header));
		file.seek(0, SEEK_SET);

		if (!std::memcmp(header, "VComprHD", 8))
		{
			// the container cannot tell a file opened read-only from one it may write
			err = is_readonly() ? CHDERR_FILE_NOT_WRITEABLE : m_image_chd.open(file, true);
			if (err == CHDERR_NONE)
				m_current_chd = &m_image_chd;
			else if (err == CHDERR_FILE_NOT_WRITEABLE)
			{
				err = m_image_chd.open(file, false);
				// the image's own metadata chain, before a copy of it is made
				if (err == CHDERR_NONE)
					err = m_image_chd.check_metadata();
				if (err == CHDERR_NONE)
				{
					err = open_disk_diff(basename_noext().c_str(), m_image_chd, m_diff_chd, created_diff, diff_failure);
					diff_failed = err != CHDERR_NONE;
					if (err == CHDERR_NONE)
						m_current_chd = &m_diff_chd;
				}
			}
		}
		else
		{
			return load_raw(file, header, header_bytes);
		}
	}

	std::string reason;
	if (m_current_chd)
	{
		m_hard_disk_file = hard_disk_open(m_current_chd, reason);
		release_if_unserved(reason);
		if (m_hard_disk_file)
		{
			warn_if_short(*m_current_chd);
			return image_init_result::PASS;
		}
		// a container without a usable geometry entry
		reason = util::string_format("%s: %s", geometry_file(*m_current_chd, mounted_name()), reason);
	}
	else
	{
		// the difference file's failure once the image itself opened
		chd_file const &failed = diff_failed ? m_diff_chd : m_image_chd;
		std::string const &detail = diff_failure.empty() ? failed.error_detail() : diff_failure;
		reason = detail.empty() ? std::string(chd_file::error_string(err)) : util::string_format("%s (%s)", chd_file::error_string(err), detail);
		if (diff_failed)
			reason = util::string_format("its difference file %s.dif: %s", basename_noext(), reason);
	}

	close_disk();
	m_current_chd = nullptr;
	// the next mount of a good image by this name would be refused its parent
	rom_load_manager::remove_made_diff(created_diff);
	seterror(IMAGE_ERROR_INVALID_IMAGE, reason.c_str());
	return image_init_result::FAIL;
}
