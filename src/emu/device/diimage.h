// The image interface: a media device into which the user mounts a file or
// a software item. Each device has three names: the instance name shown to
// the user ("cartridge", or "cartridge2" when several exist), its brief form
// ("cart", "cart2") and a canonical name that always carries the index, so
// that a setting keyed by it survives the arrival of a second such device.
#ifndef VEXO_EMU_DIIMAGE_H
#define VEXO_EMU_DIIMAGE_H

#include "device.h"

#include "corefile.h"
#include "hash.h"
#include "ioprocs.h"
#include "opresolv.h"
#include "strformat.h"

#include <memory>
#include <string>
#include <vector>

class emu_file;
class memory_region;
template <typename PointerType, bool Required> class shared_ptr_finder;
class rom_entry;
class software_list_device;
class software_list_loader;
class software_info;
class software_part;

enum iodevice_t : int
{
	IO_UNKNOWN,
	IO_CARTRIDGE,
	IO_FLOPPYDISK,
	IO_HARDDISK,
	IO_CYLINDER,
	IO_CASSETTE,
	IO_PUNCHCARD,
	IO_PUNCHTAPE,
	IO_PRINTOUT,
	IO_SERIAL,
	IO_PARALLEL,
	IO_SNAPSHOT,
	IO_QUICKLOAD,
	IO_MEMCARD,
	IO_CDROM,
	IO_MAGTAPE,
	IO_ROMIMAGE,
	IO_MIDIIN,
	IO_MIDIOUT,
	IO_PICTURE,
	IO_VIDFILE,
	IO_COUNT
};

enum image_error_t : int
{
	IMAGE_ERROR_NONE,
	IMAGE_ERROR_INTERNAL,
	IMAGE_ERROR_UNSUPPORTED,
	IMAGE_ERROR_OUT_OF_MEMORY,
	IMAGE_ERROR_FILE_NOT_FOUND,
	IMAGE_ERROR_INVALID_IMAGE,
	IMAGE_ERROR_ALREADY_OPEN,
	IMAGE_ERROR_UNSPECIFIED
};

enum class image_init_result { PASS, FAIL };

struct image_type_entry
{
	iodevice_t m_type;
	const char *m_name;
	const char *m_shortname;
};

// One format a device can create images in, with its creation options.
class image_device_format
{
public:
	// extensions: comma-separated, without dots
	image_device_format(const std::string &name, const std::string &description, const std::string &extensions, const std::string &optspec);

	const std::string &name() const noexcept { return m_name; }
	const std::string &description() const noexcept { return m_description; }
	const std::vector<std::string> &extensions() const noexcept { return m_extensions; }
	const std::string &optspec() const noexcept { return m_optspec; }

private:
	std::string m_name;
	std::string m_description;
	std::vector<std::string> m_extensions;
	std::string m_optspec;
};

// no creation options
extern const util::option_guide null_option_guide;

// the format code's view of a mounted image; the handle is the interface
extern const io_procs image_ioprocs;

class device_image_interface : public device_interface
{
public:
	// how the core opens an image file; tests put a failing one in its place
	using file_opener = osd_file::error (*)(const std::string &path, u32 openflags, util::core_file::ptr &file, std::string &actual_path);

	device_image_interface(const machine_config &mconfig, device_t &device);
	~device_image_interface() override;

	// device work once a file is open, created, or about to close
	virtual image_init_result call_load() { return image_init_result::PASS; }
	virtual image_init_result call_create(int format_index, util::option_resolution *create_args) { (void)format_index; (void)create_args; return image_init_result::PASS; }
	virtual void call_unload() { }
	virtual std::string call_display() { return std::string(); }
	// bytes at the start of a file that its hash leaves out
	virtual u32 unhashed_header_length() const noexcept { return 0; }
	// false: the device opens the file itself in call_load
	virtual bool core_opens_image_file() const noexcept { return true; }
	virtual iodevice_t image_type() const noexcept = 0;
	virtual bool is_readable() const noexcept = 0;
	virtual bool is_writeable() const noexcept = 0;
	virtual bool is_creatable() const noexcept = 0;
	// the system cannot start with this device empty
	virtual bool must_be_loaded() const noexcept = 0;
	// mounting while the system runs takes a hard reset
	virtual bool is_reset_on_load() const noexcept = 0;
	// a missing file named in the options is created
	virtual bool support_command_line_image_creation() const noexcept;
	// the software-list interfaces the device accepts, comma-separated; null for none
	virtual const char *image_interface() const noexcept { return nullptr; }
	// comma-separated, without dots; never null
	virtual const char *file_extensions() const noexcept = 0;
	virtual const util::option_guide &create_option_guide() const { return null_option_guide; }
	// replace the type's names in the instance names
	virtual const char *custom_instance_name() const noexcept { return nullptr; }
	virtual const char *custom_brief_instance_name() const noexcept { return nullptr; }
	virtual bool use_software_list_file_extension_for_filetype() const noexcept { return false; }

	// the type table; "unknown", "unk" and null for a value outside it
	static const image_type_entry *find_device_type(iodevice_t type);
	static const char *device_typename(iodevice_t type);
	static const char *device_brieftypename(iodevice_t type);
	// the type whose name or brief name this is, ignoring case; -1 for none
	static int device_typeid(const char *name);

	const char *image_type_name() const { return device_typename(image_type()); }
	const std::string &instance_name() const noexcept { return m_instance_name; }
	const std::string &brief_instance_name() const noexcept { return m_brief_instance_name; }
	const std::string &canonical_instance_name() const noexcept { return m_canonical_instance_name; }

	// the device's own text when it gave one, else the code's
	const char *error();
	image_error_t error_code() const noexcept { return m_error; }
	void seterror(image_error_t err, const char *message);
	void clear_error();
	static image_error_t image_error_from_file_error(osd_file::error filerr);
	// shows "<base name>: <text>" for 5 seconds
	template <typename Format, typename... Params>
	void message(Format &&fmt, Params &&...args)
	{
		message_text(util::string_format(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}

	bool is_loaded() const noexcept { return bool(m_file); }
	bool exists() const noexcept { return !m_image_name.empty(); }
	// a file or a software part is mounted
	bool loaded_through_softlist() const noexcept { return m_software_part != nullptr; }
	const char *filename() const noexcept { return m_image_name.empty() ? nullptr : m_image_name.c_str(); }
	const std::string &image_name() const noexcept { return m_image_name; }
	const std::string &basename() const noexcept { return m_basename; }
	const std::string &basename_noext() const noexcept { return m_basename_noext; }
	const std::string &filetype() const noexcept { return m_filetype; }
	const std::string &full_software_name() const noexcept { return m_full_software_name; }
	const software_part *software_part_ptr() const noexcept { return m_software_part; }
	// the item of the mounted part; null for a plain file
	const software_info *software_entry() const noexcept;
	// the named feature of the mounted part; null without a part or feature
	const char *get_feature(const char *feature_name) const;
	const char *software_list_name() const noexcept { return m_software_list_name.c_str(); }
	const std::string &longname() const noexcept { return m_longname; }
	const std::string &manufacturer() const noexcept { return m_manufacturer; }
	const std::string &year() const noexcept { return m_year; }
	u32 supported() const noexcept { return m_supported; }
	bool is_readonly() const noexcept { return m_readonly; }
	// a device whose format cannot write back treats the file as read-only
	void make_readonly() noexcept { m_readonly = true; }
	bool is_created() const noexcept { return m_created; }
	bool user_loadable() const noexcept { return m_user_loadable; }
	bool is_reset_and_loading() const noexcept { return m_is_reset_and_loading; }
	util::core_file &image_core_file() const { return *m_file; }
	const util::hash_collection &hash() const noexcept { return m_hash; }
	// no machine yet, or the machine is in its INIT phase
	bool init_phase() const;

	// with ".": one leading dot is skipped; case does not matter
	bool uses_file_extension(const char *file_extension) const;

	// false when a read came back short
	static bool run_hash(util::core_file &file, u32 skip_bytes, util::hash_collection &hashes, const char *types);
	bool image_checkhash();
	// 0 when the image holds no CRC32
	u32 crc();
	util::hash_collection calculate_hash_on_file(util::core_file &file) const;

	// mounting
	image_init_result load(const std::string &path);
	image_init_result create(const std::string &path);
	image_init_result create(const std::string &path, const image_device_format *format, util::option_resolution *args);
	image_init_result finish_load();
	void unload();
	void reset_and_load(const std::string &path);
	image_error_t reopen_for_write(const std::string &path);
	image_error_t load_image_by_path(u32 open_flags, const std::string &path);
	std::vector<u32> determine_open_plan(bool is_create) const;
	// the folder in which file choosers start, set up on first use
	const std::string &working_directory();
	void set_working_directory(const std::string &directory) { m_working_directory = directory; }

	// creatable formats
	const std::vector<std::unique_ptr<image_device_format> > &formats() const noexcept { return m_formats; }
	void add_format(std::unique_ptr<image_device_format> &&format);
	void add_format(std::string &&name, std::string &&description, std::string &&extensions, std::string &&optspec);
	const image_device_format *device_get_named_creatable_format(const std::string &format_name) const;

	// battery-backed memory of the mounted image, in <system>/<image>.nv
	void battery_load(void *buffer, int length, int fill);
	void battery_load(void *buffer, int length, const void *def_buffer);
	void battery_save(const void *buffer, int length);

	// null puts the archive-aware opener back
	static void set_file_opener(file_opener opener);

	// software items: item, item:part or list:item:part
	virtual const software_list_loader &get_software_list_loader() const;
	const software_part *find_software_item(const std::string &identifier, bool restrict_to_interface, software_list_device **dev = nullptr) const;
	bool load_software_part(const std::string &identifier);
	image_init_result load_software(const std::string &identifier);
	// the file loader: opens the part's file along the item's locations
	bool load_software(software_list_device &swlist, const char *swname, const rom_entry *start_entry);
	std::string software_get_default_slot(const char *default_card_slot) const;
	// the bytes of a region the mounted part loaded below this device
	u8 *get_software_region(const char *tag);
	u32 get_software_region_length(const char *tag);
	// copies such a region into the finder's own memory, which is saved with the state
	template <bool Required>
	bool load_software_region(const char *tag, shared_ptr_finder<u8, Required> &finder);

protected:
	void interface_config_complete() override;

	void set_user_loadable(bool user_loadable) noexcept { m_user_loadable = user_loadable; }
	void update_names();
	void clear();
	memory_region *software_region(const char *tag) const;
	bool image_has_mount() const noexcept { return bool(m_file) || m_software_part; }

private:
	image_init_result load_internal(const std::string &path, bool is_create, int create_format, util::option_resolution *create_args);
	image_init_result fail_load(const std::string &path, bool is_create);
	void set_image_filename(const std::string &path);
	bool needs_hash() const;
	void setup_working_directory();
	bool try_change_working_directory(const std::string &subdir);
	std::string battery_filename() const;
	// null with nothing read
	std::unique_ptr<emu_file> battery_open() const;
	void message_text(std::string &&text);

	static const image_type_entry m_device_info_array[];
	static file_opener s_file_opener;

	image_error_t m_error;
	std::string m_error_message;
	util::core_file::ptr m_file;
	std::unique_ptr<emu_file> m_software_file;
	std::string m_image_name;
	std::string m_basename;
	std::string m_basename_noext;
	std::string m_filetype;
	std::string m_full_software_name;
	const software_part *m_software_part;
	std::string m_software_list_name;
	std::vector<std::unique_ptr<image_device_format> > m_formats;
	std::string m_working_directory;
	std::string m_longname;
	std::string m_manufacturer;
	std::string m_year;
	u32 m_supported;
	bool m_readonly;
	bool m_created;
	int m_create_format;
	util::option_resolution *m_create_args;
	util::hash_collection m_hash;
	std::string m_instance_name;
	std::string m_brief_instance_name;
	std::string m_canonical_instance_name;
	bool m_user_loadable;
	bool m_is_loading;
	bool m_is_reset_and_loading;
};

#endif // VEXO_EMU_DIIMAGE_H
