// The ROM load manager: loads the system's ROM regions and disk images when
// it is made.
#ifndef VEXO_EMU_ROMLOAD_H
#define VEXO_EMU_ROMLOAD_H

#include "romentry.h"

#include "chd.h"
#include "coretypes.h"
#include "hash.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class device_t;
class emu_file;
class emu_options;
class memory_region;
class running_machine;
class software_info;
class software_list_device;
enum endianness_t : int;

// Each call gives the first entry of another definition to search for a disk
// of the same SHA-1, null once there are none left.
using open_disk_parent_iterator = std::function<const rom_entry *()>;

// search path lists, tried in order, each a list of locations
using rom_search_paths = std::initializer_list<std::reference_wrapper<const std::vector<std::string> > >;

class rom_load_manager
{
public:
	explicit rom_load_manager(running_machine &machine);
	rom_load_manager(const rom_load_manager &) = delete;
	rom_load_manager &operator=(const rom_load_manager &) = delete;
	~rom_load_manager();

	running_machine &machine() const { return m_machine; }

	int warning_count() const { return m_warning_count; }
	int known_bad_count() const { return m_known_bad_count; }
	const std::string &software_warning_text() const { return m_software_warning_text; }

	// the image to use for a disk region (its difference file when open);
	// null for a tag no disk was opened for
	chd_file *get_disk_handle(const char *region);
	chd_error set_disk_handle(const char *region, const char *fullpath);

	// along the device's search path, and its parent systems' disks when it is a system
	static chd_error open_disk_image(const emu_options &options, const device_t &device, const rom_entry *romp, chd_file &image_chd);
	static chd_error open_disk_image(const emu_options &options, rom_search_paths searchpath, const rom_entry *romp, chd_file &image_chd, const open_disk_parent_iterator &next_parent);
	// what making a difference file made: the file, and the outermost of the
	// folders made for it (empty when they were all there)
	struct made_diff
	{
		std::string file;
		std::string folder;
	};
	// made, when given, tells what this call made; failure, when given,
	// takes why a difference file could not be made
	static chd_error open_disk_diff(const emu_options &options, const rom_entry *romp, chd_file &source, chd_file &diff_chd, made_diff *made = nullptr,
			std::string *failure = nullptr);
	// removes what making a difference file made: the file, then each folder
	// made for it that is still empty
	static void remove_made_diff(const made_diff &made);
	// the outermost folder a new difference file along the search path would be made in that is not there yet
	static std::string diff_folder_to_make(const char *diff_directory);
	// after a failed open of a difference file to make: why, a folder in its
	// path that is a file said as such
	static std::string diff_creation_failure(const emu_file &file);

	// A software item's locations: list/item for the item and each parent,
	// then the bare item names. Names unfit to be a path component are left out.
	static std::vector<std::string> get_software_searchpath(software_list_device &swlist, const software_info &swinfo);
	// a disk of a software item, also in a folder named after the list and under a parent item's name
	static chd_error open_disk_image(const emu_options &options, software_list_device &swlist, const software_info &swinfo, const rom_entry *romp, chd_file &image_chd);

	// Creates the regions of one software part on the mounting device, freeing
	// those an earlier mount left, and loads them along the item's locations
	// and its list owner's; throws when required files are missing.
	void load_software_part_region(device_t &device, software_list_device &swlist, const char *swname, const rom_entry *start_region);

private:
	struct open_chd
	{
		explicit open_chd(std::string &&region) : m_region(std::move(region)) { }
		chd_file &chd() { return m_diffchd.is_open() ? m_diffchd : m_origchd; }

		std::string m_region;
		chd_file m_origchd;
		chd_file m_diffchd;
		// the difference file made in this run, empty when it was there before
		made_diff m_created_diff;
	};

	// A start that fails leaves the difference folder as it was: a file
	// made over a disk that was then refused would refuse the next one.
	void remove_created_diffs();
	void machine_reset() { m_started = true; }
	void machine_exit();

	void determine_bios_rom(device_t &device, const char *specbios);
	void count_roms();
	void process_region_list();
	void normalize_flags_for_device(const char *rgntag, u8 &width, endianness_t &endian);
	void allocate_region(const std::string &tag, const rom_entry &region, u8 width, endianness_t endian);
	void region_post_process(memory_region *region, bool invert);
	void process_rom_entries(rom_search_paths searchpath, u8 bios, const rom_entry *parent_region, const rom_entry *romp, bool from_list);
	void process_disk_entries(rom_search_paths searchpath, const char *regiontag, const rom_entry *romp, const open_disk_parent_iterator &next_parent);
	std::unique_ptr<emu_file> open_rom_file(rom_search_paths searchpath, const rom_entry *romp, std::vector<std::string> &tried_file_names, bool from_list);
	std::unique_ptr<emu_file> open_rom_file(const std::vector<std::string> &paths, std::vector<std::string> &tried, bool has_crc, u32 crc, const std::string &name);
	// flags: the piece's own after the inherit rule
	void read_rom_data(emu_file *file, const rom_entry *parent_region, const rom_entry *romp, u32 flags);
	u32 rom_fread(emu_file *file, u8 *buffer, u32 length, const rom_entry *parent_region);
	void fill_random(u8 *base, u32 length);
	void fill_rom_data(const rom_entry *romp);
	void copy_rom_data(const rom_entry *romp);
	// detail: what was wrong with a disk image that was found, and where
	void handle_missing_file(const rom_entry *romp, const std::vector<std::string> &tried_file_names, chd_error chderr, const std::string &detail = std::string());
	void verify_length_and_hash(emu_file *file, const std::string &name, u32 explength, const util::hash_collection &hashes);
	void dump_wrong_and_correct_checksums(const util::hash_collection &hashes, const util::hash_collection &acthashes);
	void display_loading_rom_message(const char *name, bool from_list);
	void display_rom_load_results(bool from_list);

	running_machine &m_machine;
	int m_warning_count = 0;
	int m_known_bad_count = 0;
	int m_error_count = 0;
	u64 m_bytes_loaded = 0;
	u64 m_bytes_total = 0;
	std::vector<std::unique_ptr<open_chd> > m_disk_list;
	// set at the first reset: the machine started
	bool m_started = false;
	// the file last sought is an archive member said unreadable
	bool m_unreadable_said = false;
	memory_region *m_current_region = nullptr;
	std::string m_error_text;
	std::string m_software_warning_text;

	// interleaved pieces pass through here; made once, at most SCRATCH_BYTES
	std::unique_ptr<u8 []> m_scratch;
};

#endif // VEXO_EMU_ROMLOAD_H
