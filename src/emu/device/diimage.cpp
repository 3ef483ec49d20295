// The image interface: names, errors, hashing, mounting, formats and battery
// files of media devices.
#include "diimage.h"

#include "devfind.h"
#include "emucore.h"
#include "gamedrv.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "mconfig.h"
#include "media/romload.h"
#include "media/softlist_dev.h"
#include "ui/uimain.h"

#include "corestr.h"
#include "osdcore.h"
#include "osdfile.h"
#include "zippath.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>

namespace {

// error() indexes this with m_error, so the order has to follow the values of image_error_t. A new
// code needs its text at the same position.
constexpr const char *const s_error_messages[] = {
	"",
	"Internal error",
	"Unsupported operation",
	"Out of memory",
	"File not found",
	"Invalid image",
	"File already open",
	"Unspecified error"
};

// what run_hash reads at a time
constexpr u32 HASH_CHUNK_BYTES = 8192;

// the text a popup takes from a device, at most
constexpr std::size_t MESSAGE_MAX_CHARS = 255;

constexpr int MESSAGE_SECONDS = 5;

// A trailing comma adds no entry, so an empty text gives one empty entry.
std::vector<std::string> split_extensions(const std::string &extensions)
{
	// "bin,rom," gives "bin" and "rom", while "bin,,rom" keeps an empty entry in the middle.
	std::vector<std::string> result;
	std::string::size_type start = 0;
	while (true)
	{
		std::string::size_type const comma = extensions.find(',', start);
		if (comma == std::string::npos)
		{
			if ((start < extensions.size()) || result.empty())
				result.emplace_back(extensions.substr(start));
			return result;
		}
		result.emplace_back(extensions.substr(start, comma - start));
		start = comma + 1;
	}
}

} // anonymous namespace


const util::option_guide null_option_guide;

// The long names double as default instance names in update_names(), and device_typeid() accepts
// both columns, so a changed name also changes what the options are called. Searches go from the
// top and the first match wins.
const image_type_entry device_image_interface::m_device_info_array[] = {
	{ IO_UNKNOWN,    "unknown",    "unkn" },
	{ IO_CARTRIDGE,  "cartridge",  "cart" },
	{ IO_FLOPPYDISK, "floppydisk", "flop" },
	{ IO_HARDDISK,   "harddisk",   "hard" },
	{ IO_CYLINDER,   "cylinder",   "cyln" },
	{ IO_CASSETTE,   "cassette",   "cass" },
	{ IO_PUNCHCARD,  "punchcard",  "pcrd" },
	{ IO_PUNCHTAPE,  "punchtape",  "ptap" },
	{ IO_PRINTOUT,   "printout",   "prin" },
	{ IO_SERIAL,     "serial",     "serl" },
	{ IO_PARALLEL,   "parallel",   "parl" },
	{ IO_SNAPSHOT,   "snapshot",   "dump" },
	{ IO_QUICKLOAD,  "quickload",  "quik" },
	{ IO_MEMCARD,    "memcard",    "memc" },
	{ IO_CDROM,      "cdrom",      "cdrm" },
	{ IO_MAGTAPE,    "magtape",    "magt" },
	{ IO_ROMIMAGE,   "romimage",   "rom"  },
	{ IO_MIDIIN,     "midiin",     "min"  },
	{ IO_MIDIOUT,    "midiout",    "mout" },
	{ IO_PICTURE,    "picture",    "pic"  },
	{ IO_VIDFILE,    "vidfile",    "vid"  }
};

// One opener serves every image device; set_file_opener() swaps it for all of them at once.
device_image_interface::file_opener device_image_interface::s_file_opener = &util::zippath_fopen;


//**************************************************************************
//  formats
//**************************************************************************

image_device_format::image_device_format(const std::string &name, const std::string &description, const std::string &extensions, const std::string &optspec)
	: m_name(name)
	, m_description(description)
	, m_extensions(split_extensions(extensions))
	, m_optspec(optspec)
{
}


//**************************************************************************
//  construction and names
//**************************************************************************

device_image_interface::device_image_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "image")
	, m_error(IMAGE_ERROR_NONE)
	, m_software_part(nullptr)
	, m_supported(0)
	, m_readonly(false)
	, m_created(false)
	, m_create_format(0)
	, m_create_args(nullptr)
	, m_user_loadable(true)
	, m_is_loading(false)
	, m_is_reset_and_loading(false)
{
	(void)mconfig;
}

// the software file first: the image file may be a proxy over it
device_image_interface::~device_image_interface()
{
	// m_file can be a proxy that reads through m_software_file, as load_software() sets it up, so
	// the proxy is released before the file beneath it.
	m_file.reset();
	m_software_file.reset();
}

void device_image_interface::set_file_opener(file_opener opener)
{
	// Null puts the default opener back, so s_file_opener can be called without a check.
	s_file_opener = opener ? opener : &util::zippath_fopen;
}

const image_type_entry *device_image_interface::find_device_type(iodevice_t type)
{
	for (const image_type_entry &entry : m_device_info_array)
	{
		if (entry.m_type == type)
			return &entry;
	}
	return nullptr;
}

const char *device_image_interface::device_typename(iodevice_t type)
{
	const image_type_entry *const entry = find_device_type(type);
	return entry ? entry->m_name : "unknown";
}

const char *device_image_interface::device_brieftypename(iodevice_t type)
{
	const image_type_entry *const entry = find_device_type(type);
	return entry ? entry->m_shortname : "unk";
}

int device_image_interface::device_typeid(const char *name)
{
	// Both name forms match without regard to case. A null or unknown name gives -1.
	if (!name)
		return -1;
	for (const image_type_entry &entry : m_device_info_array)
	{
		if (!core_stricmp(name, entry.m_name) || !core_stricmp(name, entry.m_shortname))
			return entry.m_type;
	}
	return -1;
}

bool device_image_interface::support_command_line_image_creation() const noexcept
{
	iodevice_t const type = image_type();
	return (type == IO_PRINTOUT) || (type == IO_SERIAL) || (type == IO_PARALLEL);
}

// Every device of the tree is configured by now, so the count of devices of
// the same kind is final.
void device_image_interface::interface_config_complete()
{
	update_names();
}

// Numbers this device among those of the same type name, in tree order. Two floppy drives become
// floppydisk1 and floppydisk2, in brief flop1 and flop2. A single one is plain floppydisk, and
// only its canonical name keeps the 1.
void device_image_interface::update_names()
{
	auto const type_name = [] (const device_image_interface &image) {
		const char *const custom = image.custom_instance_name();
		return custom ? custom : device_typename(image.image_type());
	};
	const char *const inst_name = type_name(*this);
	const char *const brief_custom = custom_brief_instance_name();
	const char *const brief_name = brief_custom ? brief_custom : device_brieftypename(image_type());

	int count = 0;
	int index = -1;
	for (const device_image_interface &image : device_interface_iterator<device_image_interface>(device().mconfig().root_device()))
	{
		// The index is taken before this device is counted, so it equals the number of namesakes
		// ahead of it.
		if (&image == this)
			index = count;
		const char *const other = type_name(image);
		// Names are compared as text as well, because two devices may return equal custom names
		// from different addresses.
		if ((other == inst_name) || !std::strcmp(other, inst_name))
			++count;
	}
	// a device outside the tree still names itself
	if (index < 0)
	{
		index = count;
		++count;
	}

	m_canonical_instance_name = util::string_format("%s%d", inst_name, index + 1);
	if (count > 1)
	{
		m_instance_name = m_canonical_instance_name;
		m_brief_instance_name = util::string_format("%s%d", brief_name, index + 1);
	}
	else
	{
		m_instance_name = inst_name;
		m_brief_instance_name = brief_name;
	}
}


//**************************************************************************
//  errors and messages
//**************************************************************************

const char *device_image_interface::error()
{
	// A text set for this failure wins over the general one of the code. A code outside the table
	// reads as an internal error.
	if (!m_error_message.empty())
		return m_error_message.c_str();
	return ((m_error >= 0) && (std::size_t(m_error) < std::size(s_error_messages))) ? s_error_messages[m_error] : s_error_messages[IMAGE_ERROR_INTERNAL];
}

void device_image_interface::seterror(image_error_t err, const char *message)
{
	// Clearing first drops the text of an earlier failure; with a null message error() then falls
	// back to the text of the new code.
	clear_error();
	m_error = err;
	if (message)
		m_error_message = message;
}

void device_image_interface::clear_error()
{
	m_error = IMAGE_ERROR_NONE;
	m_error_message.clear();
}

image_error_t device_image_interface::image_error_from_file_error(osd_file::error filerr)
{
	switch (filerr)
	{
	case osd_file::error::NONE:
		return IMAGE_ERROR_NONE;
	case osd_file::error::OUT_OF_MEMORY:
		return IMAGE_ERROR_OUT_OF_MEMORY;
	case osd_file::error::NOT_FOUND:
	// A refused file counts as not found on purpose of the open plan: load_internal() goes on to
	// the next mode only after this code, so a write-protected image refused for read and write
	// still opens for reading.
	case osd_file::error::ACCESS_DENIED:
		return IMAGE_ERROR_FILE_NOT_FOUND;
	case osd_file::error::ALREADY_OPEN:
		return IMAGE_ERROR_ALREADY_OPEN;
	default:
		return IMAGE_ERROR_INTERNAL;
	}
}

void device_image_interface::message_text(std::string &&text)
{
	// Long texts are cut before they are formatted, so the name put in front does not count
	// towards the limit. Without a running machine or a user interface the text is dropped.
	if (text.size() > MESSAGE_MAX_CHARS)
		text.resize(MESSAGE_MAX_CHARS);
	running_machine *const machine = device().has_running_machine() ? &device().machine() : nullptr;
	if (!machine || !machine->ui())
		return;
	machine->ui()->popup_time_string(MESSAGE_SECONDS, util::string_format("%s: %s", m_basename.empty() ? nullptr : m_basename.c_str(), text));
}


//**************************************************************************
//  state
//**************************************************************************

bool device_image_interface::init_phase() const
{
	running_machine *const machine = device().has_running_machine() ? &device().machine() : nullptr;
	// A device without a running machine counts as being in start-up too, so a load in that state
	// only opens the file and leaves the rest to finish_load().
	return !machine || (machine->phase() == machine_phase::INIT);
}

const software_info *device_image_interface::software_entry() const noexcept
{
	return m_software_part ? &m_software_part->item() : nullptr;
}

const char *device_image_interface::get_feature(const char *feature_name) const
{
	return m_software_part ? m_software_part->feature(feature_name) : nullptr;
}

bool device_image_interface::uses_file_extension(const char *file_extension) const
{
	if (!file_extension)
		return false;
	// One leading dot is skipped, so ".bin" and "bin" ask the same question; case does not matter.
	if (file_extension[0] == '.')
		++file_extension;
	for (const std::string &extension : split_extensions(file_extensions()))
	{
		if (!core_stricmp(extension.c_str(), file_extension))
			return true;
	}
	return false;
}


//**************************************************************************
//  hashing
//**************************************************************************

bool device_image_interface::run_hash(util::core_file &file, u32 skip_bytes, util::hash_collection &hashes, const char *types)
{
	// Hashes the file from skip_bytes to its end in chunks. A header longer than the file is cut
	// to the file's size, which hashes no data at all and still succeeds.
	hashes.reset();
	u64 const size = file.size();
	u64 const skip = std::min<u64>(skip_bytes, size);
	file.seek(s64(skip), SEEK_SET);

	std::array<u8, HASH_CHUNK_BYTES> chunk;
	hashes.begin(types);
	for (u64 remaining = size - skip; remaining != 0; )
	{
		u32 const wanted = u32(std::min<u64>(remaining, chunk.size()));
		u32 const got = file.read(chunk.data(), wanted);
		// Nothing read while bytes are still due means the file cannot be read to its end. The
		// collection is then unfinished, and the caller has to discard it.
		if (got == 0)
			return false;
		hashes.buffer(chunk.data(), got);
		remaining -= std::min<u64>(got, remaining);
	}
	hashes.end();
	// Back to the start, header included, because the device reads the same file object after
	// hashing.
	file.seek(0, SEEK_SET);
	return true;
}

bool device_image_interface::needs_hash() const
{
	u32 crc32;
	// Only a file opened read-only is hashed, since the contents of a writable or new one can
	// change under the hash. Software parts are left out because load_software() compares their
	// hashes itself, and a CRC already present means the work is done.
	return !m_hash.crc(crc32) && m_file && m_readonly && !m_created && (image_type() != IO_CDROM) && !m_software_part;
}

bool device_image_interface::image_checkhash()
{
	// True also when there is nothing to hash; false means only that reading failed.
	if (!needs_hash())
		return true;
	return run_hash(*m_file, unhashed_header_length(), m_hash, util::hash_collection::HASH_TYPES_ALL);
}

u32 device_image_interface::crc()
{
	(void)image_checkhash();
	u32 result;
	return m_hash.crc(result) ? result : 0;
}

util::hash_collection device_image_interface::calculate_hash_on_file(util::core_file &file) const
{
	util::hash_collection hashes;
	// A partly read file must not return a half-built collection, so a failure gives an empty one.
	if (!run_hash(file, unhashed_header_length(), hashes, util::hash_collection::HASH_TYPES_ALL))
		hashes.reset();
	return hashes;
}


//**************************************************************************
//  mounting
//**************************************************************************

std::vector<u32> device_image_interface::determine_open_plan(bool is_create) const
{
	// Lists the open modes in the order load_internal() tries them. A device that reads and writes
	// gets read-write first and read-only as the fallback. Creating has a single mode, or none if
	// the device cannot create, and an empty plan ends as file not found.
	std::vector<u32> plan;
	if (is_create)
	{
		if (is_writeable() && is_creatable())
			plan.push_back(OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
		return plan;
	}
	if (is_readable() && is_writeable())
		plan.push_back(OPEN_FLAG_READ | OPEN_FLAG_WRITE);
	if (!is_readable() && is_writeable())
		plan.push_back(OPEN_FLAG_WRITE);
	if (is_readable())
		plan.push_back(OPEN_FLAG_READ);
	return plan;
}

image_init_result device_image_interface::load_internal(const std::string &path, bool is_create, int create_format, util::option_resolution *create_args)
{
	// The device's own unload code runs first, while the old file and names are still there for
	// it; clear() then drops them.
	if (image_has_mount())
		call_unload();
	clear();
	clear_error();
	m_is_loading = true;
	set_image_filename(path);

	if (core_opens_image_file())
	{
		for (u32 const flags : determine_open_plan(is_create))
		{
			std::string actual_path;
			// errno is zeroed before the open and read straight after it, so a value other than 0
			// stems from this attempt and not from an earlier call.
			errno = 0;
			osd_file::error const filerr = s_file_opener(path, flags, m_file, actual_path);
			int const reason = errno;
			if (filerr == osd_file::error::NONE)
			{
				m_created = (flags & OPEN_FLAG_CREATE) != 0;
				m_readonly = (flags & OPEN_FLAG_WRITE) == 0;
				// The opener reports which path it really opened, and all names derive from that
				// one rather than from the path asked for.
				set_image_filename(actual_path);
				// An earlier mode of the plan may have failed before this one worked, and its code
				// must not outlive the success.
				m_error = IMAGE_ERROR_NONE;
				break;
			}
			m_file.reset();
			m_error = image_error_from_file_error(filerr);
			// Only not found, which includes access denied, lets the next mode have a try. Any
			// other failure would meet the next mode as well and ends the load here.
			if (m_error != IMAGE_ERROR_FILE_NOT_FOUND)
			{
				// the host's reason (a FIFO, a link loop), not the bare code's text
				if (reason)
					m_error_message = osd_open_failure_reason(path, reason);
				return fail_load(path, is_create);
			}
		}
		// Reached without a file when the plan was empty or every mode in it ended as not found.
		if (!m_file)
		{
			m_error = IMAGE_ERROR_FILE_NOT_FOUND;
			return fail_load(path, is_create);
		}
	}

	// Kept for finish_load(), which may run much later. Only the pointer is stored, so the
	// arguments have to live until then.
	m_create_format = create_format;
	m_create_args = create_args;

	// start-up finishes every mount once the devices run
	if (init_phase())
		return image_init_result::PASS;

	// After start-up there is no later pass, so the device's load or create code runs now and its
	// failure undoes the mount.
	image_init_result const result = finish_load();
	m_error = (result == image_init_result::PASS) ? IMAGE_ERROR_NONE : IMAGE_ERROR_INTERNAL;
	if (result != image_init_result::PASS)
		return fail_load(path, is_create);
	return image_init_result::PASS;
}

image_init_result device_image_interface::fail_load(const std::string &path, bool is_create)
{
	// Tells the user only once start-up is over; before that the error just stays for the caller
	// to collect.
	running_machine *const machine = device().has_running_machine() ? &device().machine() : nullptr;
	if (machine && (machine->phase() != machine_phase::INIT))
	{
		const char *const action = is_create ? "create" : "load";
		// a pointer, not the array, so the popup's check of its format is not a warning
		const char *const popup_format = "Error: Unable to %s image '%s': %s";
		if (machine->phase() == machine_phase::RUNNING)
			machine->popmessage(popup_format, action, path, error());
		else
			osd_printf_error("Error: Unable to %s image '%s': %s\n", action, path, error());
	}
	// clear() leaves the error code and text alone, so error() still answers after a failed load.
	clear();
	m_is_loading = false;
	return image_init_result::FAIL;
}

image_init_result device_image_interface::finish_load()
{
	image_init_result result = image_init_result::PASS;
	// Does nothing and passes for a device with no load pending, so it can be called on every
	// image device.
	if (m_is_loading)
	{
		// Hashing reads a read-only image right through, which makes it the first test of whether
		// the file can be read.
		if (!image_checkhash())
		{
			m_error = IMAGE_ERROR_INVALID_IMAGE;
			// a folder opens on some hosts and reads as nothing: said as what it is
			if (std::string const kind = filename() ? osd_special_file_kind(filename()) : std::string(); !kind.empty())
				m_error_message = kind + ", not an image file";
			result = image_init_result::FAIL;
		}
		else
		{
			// m_created was set from the mode that opened the file, so a new file goes to the
			// create code with its format and arguments, and an existing one to the load code.
			result = m_created ? call_create(m_create_format, m_create_args) : call_load();
			// A device may fail without saying why. This gives error() something to report, yet
			// keeps any code the device did set.
			if ((result == image_init_result::FAIL) && (m_error == IMAGE_ERROR_NONE))
				m_error = IMAGE_ERROR_UNSPECIFIED;
		}
	}
	// The load is over whatever its result, and the create arguments are dropped with it because
	// their owner may free them now.
	m_is_loading = false;
	m_create_format = 0;
	m_create_args = nullptr;
	return result;
}

image_init_result device_image_interface::load(const std::string &path)
{
	// For a device that must be reset to load, success here means that the reset is scheduled, not
	// that the image is mounted.
	if (is_reset_on_load() && !init_phase())
	{
		reset_and_load(path);
		return image_init_result::PASS;
	}
	return load_internal(path, false, 0, nullptr);
}

image_init_result device_image_interface::create(const std::string &path)
{
	return create(path, nullptr, nullptr);
}

image_init_result device_image_interface::create(const std::string &path, const image_device_format *format, util::option_resolution *args)
{
	int index = 0;
	// The format is passed on as its position in m_formats. A null format, or one that is not in
	// the list, falls back to position 0.
	auto const found = std::find_if(m_formats.begin(), m_formats.end(), [format] (const auto &candidate) { return candidate.get() == format; });
	if (format && (found != m_formats.end()))
		index = int(found - m_formats.begin());
	return load_internal(path, true, index, args);
}

void device_image_interface::reset_and_load(const std::string &path)
{
	running_machine &machine = device().machine();
	machine.schedule_hard_reset();
	// a machine built without the system's options has no option to hold it
	if (::image_option *const option = machine.options().find_image_option(m_instance_name))
		option->specify(path, true);
	m_is_reset_and_loading = true;
}

image_error_t device_image_interface::reopen_for_write(const std::string &path)
{
	// The present file is closed before the path is opened again, so a failure leaves the device
	// with no file, while its names stay as they were.
	m_file.reset();
	std::string actual_path;
	osd_file::error const filerr = s_file_opener(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, m_file, actual_path);
	if (filerr != osd_file::error::NONE)
	{
		m_file.reset();
		return image_error_from_file_error(filerr);
	}
	m_readonly = false;
	m_created = true;
	set_image_filename(actual_path);
	return IMAGE_ERROR_NONE;
}

image_error_t device_image_interface::load_image_by_path(u32 open_flags, const std::string &path)
{
	std::string actual_path;
	osd_file::error const filerr = s_file_opener(path, open_flags, m_file, actual_path);
	// Unlike load_internal(), this tries exactly the one mode given and runs no device code; on
	// failure no file stays behind.
	if (filerr != osd_file::error::NONE)
	{
		m_file.reset();
		return image_error_from_file_error(filerr);
	}
	m_readonly = (open_flags & OPEN_FLAG_WRITE) == 0;
	m_created = (open_flags & OPEN_FLAG_CREATE) != 0;
	set_image_filename(actual_path);
	return IMAGE_ERROR_NONE;
}

void device_image_interface::set_image_filename(const std::string &path)
{
	m_image_name = path;
	m_working_directory = util::zippath_parent(path);

	// Both slashes and the drive colon separate, so "C:\disks\a.b.img" gives the base name
	// "a.b.img". Only the last dot counts, which leaves "a.b" as the name without extension.
	std::string::size_type const separator = m_image_name.find_last_of("/:\\");
	m_basename = (separator == std::string::npos) ? m_image_name : m_image_name.substr(separator + 1);
	std::string::size_type const dot = m_basename.rfind('.');
	m_basename_noext = (dot == std::string::npos) ? m_basename : m_basename.substr(0, dot);
	m_filetype = core_filename_extract_extension(m_basename, true);
}

// A remount is hashed afresh: the hash describes the file mounted now.
void device_image_interface::clear()
{
	// The error, the loading flag and the working directory are not touched here: fail_load()
	// needs the error afterwards, and a new mount starts browsing where the last one was.
	m_file.reset();
	m_software_file.reset();
	m_image_name.clear();
	m_readonly = false;
	m_created = false;
	m_create_format = 0;
	m_create_args = nullptr;
	m_longname.clear();
	m_manufacturer.clear();
	m_year.clear();
	m_basename.clear();
	m_basename_noext.clear();
	m_filetype.clear();
	m_full_software_name.clear();
	m_software_part = nullptr;
	m_software_list_name.clear();
	m_hash.reset();
}

void device_image_interface::unload()
{
	// The device code gets its chance to flush or save while the file is still open; clear() then
	// closes it.
	if (image_has_mount())
		call_unload();
	clear();
	clear_error();
}


//**************************************************************************
//  working directory
//**************************************************************************

const std::string &device_image_interface::working_directory()
{
	// Worked out on first use and then kept until a mount moves it to the folder of the mounted
	// file.
	if (m_working_directory.empty())
		setup_working_directory();
	return m_working_directory;
}

void device_image_interface::setup_working_directory()
{
	std::string const swpath = device().mconfig().options().value(OPTION_SWPATH);
	// Takes the first folder of the list: "a;b" gives "a", and a value without a semicolon is
	// taken whole.
	m_working_directory = swpath.substr(0, swpath.find(';'));

	if (m_working_directory.empty() || !osd::directory::open(m_working_directory))
	{
		// the current folder stays relative when it cannot be made absolute
		if (osd_get_full_path(m_working_directory, ".") != osd_file::error::NONE)
			m_working_directory.assign(1, '.');
		// In the current folder the search goes on only beneath a "software" subfolder; without
		// one the current folder itself is the answer.
		if (!try_change_working_directory("software"))
			return;
	}

	running_machine *const machine = device().has_running_machine() ? &device().machine() : nullptr;
	if (!machine)
		return;
	// Looks for a subfolder named after the system, then after the system it is compatible with,
	// and so on along the chain. If none exists the directory stays as it is.
	int index = driver_list::find(machine->system().name);
	while (index >= 0)
	{
		const game_driver &driver = driver_list::driver(index);
		if (try_change_working_directory(driver.name))
			return;
		index = driver_list::find(driver.compatible_with);
	}
}

bool device_image_interface::try_change_working_directory(const std::string &subdir)
{
	osd::directory::ptr const directory = osd::directory::open(m_working_directory);
	if (!directory)
		return false;
	bool success = false;
	while (const osd::directory::entry *const entry = directory->read())
	{
		// The first entry with a matching name decides, ignoring case. If it is a plain file the
		// search ends without success and the working directory is unchanged.
		if (!core_stricmp(subdir.c_str(), entry->name))
		{
			success = entry->type == osd::directory::entry::entry_type::DIR;
			break;
		}
	}
	if (success)
		m_working_directory = util::zippath_combine(m_working_directory, subdir);
	return success;
}


//**************************************************************************
//  formats
//**************************************************************************

void device_image_interface::add_format(std::unique_ptr<image_device_format> &&format)
{
	// The position in this list is the format number that create() passes on to the device, so the
	// order in which formats are added matters.
	m_formats.push_back(std::move(format));
}

void device_image_interface::add_format(std::string &&name, std::string &&description, std::string &&extensions, std::string &&optspec)
{
	add_format(std::make_unique<image_device_format>(name, description, extensions, optspec));
}

const image_device_format *device_image_interface::device_get_named_creatable_format(const std::string &format_name) const
{
	for (const auto &format : m_formats)
	{
		// The name has to match exactly, case included; an unknown name gives null.
		if (format->name() == format_name)
			return format.get();
	}
	return nullptr;
}


//**************************************************************************
//  battery files
//**************************************************************************

std::string device_image_interface::battery_filename() const
{
	// Built from the system's short name and the image's base name: "game.bin" on a system called
	// "abc" saves to "abc/game.nv". The folder and extension of the image play no part.
	return util::string_format("%s/%s.nv", device().machine().system().name, m_basename_noext);
}

std::unique_ptr<emu_file> device_image_interface::battery_open() const
{
	auto file = std::make_unique<emu_file>(device().machine().options().nvram_directory(), OPEN_FLAG_READ);
	if (file->open(battery_filename()) != osd_file::error::NONE)
		return nullptr;
	return file;
}

void device_image_interface::battery_load(void *buffer, int length, int fill)
{
	if (!buffer || (length <= 0))
		throw emu_fatalerror("device_image_interface::battery_load: Must specify sensical buffer/length");

	u32 got = 0;
	if (std::unique_ptr<emu_file> const file = battery_open())
		got = file->read(buffer, u32(length));
	// Whatever the file did not supply is filled: with a buffer of 8192 bytes and a file of 2048,
	// the last 6144 get the fill byte. With no file the whole buffer does.
	std::memset(static_cast<u8 *>(buffer) + got, fill & 0xff, std::size_t(length) - got);
}

void device_image_interface::battery_load(void *buffer, int length, const void *def_buffer)
{
	if (!buffer || (length <= 0))
		throw emu_fatalerror("device_image_interface::battery_load: Must specify sensical buffer/length");

	u32 got = 0;
	if (std::unique_ptr<emu_file> const file = battery_open())
		got = file->read(buffer, u32(length));
	// The default replaces the contents only if nothing at all was read, and must then hold length
	// bytes. After a short file the rest of the buffer keeps what the caller had in it.
	if ((got == 0) && def_buffer)
		std::memcpy(buffer, def_buffer, std::size_t(length));
}

void device_image_interface::battery_save(const void *buffer, int length)
{
	if (!buffer || (length <= 0))
		throw emu_fatalerror("device_image_interface::battery_save: Must specify sensical buffer/length");

	running_machine &machine = device().machine();
	if (!machine.options().nvram_save())
		return;
	// the previous save stays until the new one is complete
	replacing_file out(machine.options().nvram_directory());
	if (out.open(battery_filename()) != osd_file::error::NONE)
		return;
	out.file().write(buffer, u32(length));
	// Until this succeeds the previous battery file remains the valid one, so leaving early or
	// failing loses only the new data.
	if (!out.commit())
		osd_printf_error("%s\n", out.error());
}


//**************************************************************************
//  format code's file operations
//**************************************************************************

namespace {

util::core_file &image_thunk_file(void *handle)
{
	// The handle comes back from a void pointer, so it has to have been made from a
	// device_image_interface pointer. The address of the device class itself may differ, because
	// the interface is only one of its bases.
	auto &image = *static_cast<device_image_interface *>(handle);
	if (!image.is_loaded())
		throw emu_fatalerror("%s(%s): Illegal operation on unmounted image", image.device().shortname(), image.device().tag());
	return image.image_core_file();
}

int image_fseek_thunk(void *handle, s64 offset, int whence) { return image_thunk_file(handle).seek(offset, whence); }
std::size_t image_fread_thunk(void *handle, void *buffer, std::size_t length) { return image_thunk_file(handle).read(buffer, u32(length)); }
std::size_t image_fwrite_thunk(void *handle, const void *buffer, std::size_t length) { return image_thunk_file(handle).write(buffer, u32(length)); }
u64 image_fsize_thunk(void *handle) { return image_thunk_file(handle).size(); }

} // anonymous namespace

// The entries are positional and must follow the fields of io_procs. The first is left null; the
// others go through image_thunk_file() and so throw when no image is mounted.
const io_procs image_ioprocs = {
	nullptr,
	&image_fseek_thunk,
	&image_fread_thunk,
	&image_fwrite_thunk,
	&image_fsize_thunk
};


//  software items

const software_list_loader &device_image_interface::get_software_list_loader() const
{
	return false_software_list_loader::instance();
}

const software_part *device_image_interface::find_software_item(const std::string &identifier, bool restrict_to_interface, software_list_device **dev) const
{
	std::string list_name, software_name, part_name;
	if (!software_name_parse(identifier, &list_name, &software_name, &part_name))
		return nullptr;
	// Without the restriction the interface is null and a part for another kind of device can
	// match too.
	const char *const interface = restrict_to_interface ? image_interface() : nullptr;
	for (software_list_device &swlistdev : device_type_iterator<software_list_device>(device().mconfig().root_device()))
	{
		// With no list named, every list of the machine is searched in tree order, and the first
		// one that has the item with a fitting part wins.
		if (list_name.empty() || (list_name == swlistdev.list_name()))
		{
			if (const software_info *const info = swlistdev.find(software_name))
			{
				if (const software_part *const part = info->find_part(part_name, interface))
				{
					if (dev)
						*dev = &swlistdev;
					return part;
				}
			}
		}
		// list:item, read as such
		if (software_name == swlistdev.list_name())
		{
			// "mylist:game" parses as item "mylist" with part "game". If a list has that name, the
			// second half is looked up as the item instead, and no part name is asked for.
			if (const software_info *const info = swlistdev.find(part_name))
			{
				if (const software_part *const part = info->find_part(std::string(), interface))
				{
					if (dev)
						*dev = &swlistdev;
					return part;
				}
			}
		}
	}
	// Cleared on failure, so the caller never keeps a list that belongs to no result.
	if (dev)
		*dev = nullptr;
	return nullptr;
}

bool device_image_interface::load_software_part(const std::string &identifier)
{
	software_list_device *swlist = nullptr;
	// Restricted to this device's interface, so an item with parts for several devices yields the
	// part that fits here. A part found also means swlist is set, which the code below relies on.
	m_software_part = find_software_item(identifier, true, &swlist);
	if (!m_software_part)
	{
		software_list_device::display_matches(device().mconfig(), image_interface(), identifier);
		return false;
	}

	const software_info &item = m_software_part->item();
	const std::vector<rom_entry> &entries = m_software_part->rom_entries();
	// front() must not be called on an empty vector, so a part without entries passes null, and
	// load_software() answers that with false.
	bool const result = get_software_list_loader().load_software(*this, *swlist, item.short_name().c_str(), entries.empty() ? nullptr : &entries.front());

	software_list_device::part_compatibility const compatibility = swlist->is_compatible(*m_software_part);
	// A mismatch only warns: the part stays loaded and the result does not change.
	if ((compatibility != software_list_device::PART_COMPATIBLE) && swlist->has_running_machine())
	{
		const char *const problem = (compatibility == software_list_device::PART_INCOMPATIBLE) ? "incompatible" : "missing";
		swlist->machine().popmessage("WARNING! the set %s might not work on this system due to %s filter(s) '%s'\n", item.short_name(), problem, swlist->filter() ? swlist->filter() : "");
	}

	if (const char *const requirement = m_software_part->feature("requirement"))
	{
		// The required item usually belongs in another device, hence no restriction to this
		// interface. It is mounted on a device found for it, and whether that works does not
		// affect this load.
		if (const software_part *const required = find_software_item(requirement, false))
		{
			if (device_image_interface *const image = software_list_device::find_mountable_image(device().mconfig(), *required))
				image->load_software(requirement);
		}
	}

	m_software_list_name = swlist->list_name();
	return result;
}

image_init_result device_image_interface::load_software(const std::string &identifier)
{
	// As in load(), the identifier goes into the option and is mounted after the reset.
	if (is_reset_on_load() && !init_phase())
	{
		reset_and_load(identifier);
		return image_init_result::PASS;
	}

	if (image_has_mount())
		call_unload();
	clear();
	clear_error();
	m_is_loading = true;

	// a part found but not loaded would count as mounted, and a later file
	// fallback would unload what never loaded
	if (!load_software_part(identifier))
	{
		m_is_loading = false;
		clear();
		return image_init_result::FAIL;
	}

	const software_info &item = m_software_part->item();
	// Item names take the place of file names, so the battery file of a software item is named
	// after its short name and not after a ROM file.
	m_full_software_name = item.short_name();
	m_image_name = m_full_software_name;
	m_basename = m_full_software_name;
	m_basename_noext = m_full_software_name;
	if (item.long_name().empty() || item.publisher().empty() || item.year().empty())
		throw emu_fatalerror("Each entry in an XML list must have all of the following fields: description, publisher, year!\n");
	m_longname = item.long_name();
	m_manufacturer = item.publisher();
	m_year = item.year();
	m_supported = item.supported();
	// load_software() may have opened no file at all, for example when another loader handled the
	// part, so the type can be empty.
	m_filetype = m_software_file ? core_filename_extract_extension(m_software_file->filename(), true) : std::string();

	// During start-up the load stays pending, with m_is_loading set, until finish_load() is called
	// later.
	if (!init_phase() && (finish_load() != image_init_result::PASS))
		return image_init_result::FAIL;
	return image_init_result::PASS;
}

// Each region's file opens into a file of its own; it replaces the mounted
// one only once its proxy opened too, so a later failure keeps the earlier.
bool device_image_interface::load_software(software_list_device &swlist, const char *swname, const rom_entry *start_entry)
{
	if (!start_entry)
		return false;
	bool result = false;
	int warnings = 0;
	for (const rom_entry *region = start_entry; region; region = rom_next_region(region))
	{
		const rom_entry *const romp = rom_first_file(region);
		// A region without files, such as one that is only filled, has nothing to open.
		if (!romp)
			continue;
		const software_info *const swinfo = swlist.find(swname);
		if (!swinfo)
			return false;
		if (swinfo->supported() == SUPPORT_PARTIAL)
			osd_printf_error("WARNING: support for software %s (in list %s) is only partial\n", swname, swlist.list_name());
		else if (swinfo->supported() == SUPPORT_NO)
			osd_printf_error("WARNING: support for software %s (in list %s) is only preliminary\n", swname, swlist.list_name());

		// The expected hashes come from the list entry. If they include a CRC, it is handed to the
		// open call along with the name.
		util::hash_collection const expected(romp->hashdata().c_str());
		u32 crc = 0;
		bool const has_crc = expected.crc(crc);
		// The item's own folders come first, then those of the device that owns the list.
		std::vector<std::string> searchpath = rom_load_manager::get_software_searchpath(swlist, *swinfo);
		if (device_t *const owner = swlist.owner())
		{
			for (std::string &folder : owner->searchpath())
				searchpath.emplace_back(std::move(folder));
		}

		auto file = std::make_unique<emu_file>(device().mconfig().options().media_path(), searchpath, OPEN_FLAG_READ);
		file->set_restrict_to_mediapath(1);
		// a name that is no plain file name is never opened
		bool const opened = is_plain_path_name(romp->name())
				&& ((has_crc ? file->open(romp->name(), crc) : file->open(romp->name())) == osd_file::error::NONE);
		if (!opened)
		{
			// m_file reads through the file of an earlier region, which stays
			if (!result)
				m_software_file.reset();
			// A missing file does not end the loop: one region that opens is enough for the result
			// to be true.
			continue;
		}

		u32 const expected_length = rom_file_size(romp);
		// A wrong length or checksum is reported and counted, but the file is mounted all the
		// same.
		if (file->size() != expected_length)
		{
			osd_printf_error("%s WRONG LENGTH (expected: %d found: %d)\n", romp->name(), expected_length, u32(file->size()));
			++warnings;
		}
		// Only the hash types the entry lists are calculated, so the two collections hold the same
		// kinds and can be compared directly.
		util::hash_collection const &actual = file->hashes(expected.hash_types());
		if (expected.flag(util::hash_collection::FLAG_NO_DUMP))
		{
			osd_printf_error("%s NO GOOD DUMP KNOWN\n", romp->name());
		}
		else if (expected != actual)
		{
			osd_printf_error("%s WRONG CHECKSUMS:\n", romp->name());
			osd_printf_error("    EXPECTED: %s\n", expected.macro_string());
			osd_printf_error("       FOUND: %s\n", actual.macro_string());
			++warnings;
		}
		else if (expected.flag(util::hash_collection::FLAG_BAD_DUMP))
		{
			osd_printf_error("%s NEEDS REDUMP\n", romp->name());
		}

		util::core_file::ptr proxy;
		if (util::core_file::open_proxy(*file, proxy) == osd_file::error::NONE)
		{
			// The order matters: assigning m_file releases the old proxy while the file it reads
			// through still exists, and only then is that file replaced. With several regions the
			// last one that opens stays mounted.
			m_file = std::move(proxy);
			m_software_file = std::move(file);
			result = true;
		}
	}
	if (warnings)
		osd_printf_error("WARNING: the software item might not run correctly.\n");
	return result;
}

std::string device_image_interface::software_get_default_slot(const char *default_card_slot) const
{
	const char *const path = device().mconfig().options().value(instance_name().c_str());
	// With nothing mounted through the option there is no slot to suggest, not even the default
	// one.
	if (!path || !*path)
		return std::string();
	std::string result = default_card_slot ? default_card_slot : "";
	// A path that names a plain file finds no item and keeps the default; an item changes it only
	// if its part has a "slot" feature.
	if (const software_part *const part = find_software_item(path, true))
	{
		if (const char *const slot = part->feature("slot"))
			result = slot;
	}
	return result;
}

// the region named by tag below this device, from the machine's root
memory_region *device_image_interface::software_region(const char *tag) const
{
	return device().machine().root_device().memregion(util::string_format("%s:%s", device().tag(), tag));
}

u8 *device_image_interface::get_software_region(const char *tag)
{
	if (!m_software_part)
		return nullptr;
	memory_region *const region = software_region(tag);
	// An empty region gives null as well, so a pointer from here has at least one byte behind it.
	return (region && region->bytes()) ? region->base() : nullptr;
}

u32 device_image_interface::get_software_region_length(const char *tag)
{
	memory_region *const region = software_region(tag);
	return region ? region->bytes() : 0;
}

template <bool Required>
bool device_image_interface::load_software_region(const char *tag, shared_ptr_finder<u8, Required> &finder)
{
	u32 const length = get_software_region_length(tag);
	// A length other than 0 also proves that the region exists, so it is used below without a
	// check.
	if (!length)
		return false;
	memory_region *const region = software_region(tag);
	// The finder gets memory of its own and a copy of the data, so later writes through it do not
	// change the region.
	finder.allocate(length);
	std::memcpy(finder.target(), region->base(), length);
	return true;
}

// The template is defined in this source file, so other sources can link to it only through these
// two instantiations, one for each value of Required.
template bool device_image_interface::load_software_region<false>(const char *tag, shared_ptr_finder<u8, false> &finder);
template bool device_image_interface::load_software_region<true>(const char *tag, shared_ptr_finder<u8, true> &finder);
