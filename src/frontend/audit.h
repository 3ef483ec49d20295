// The media auditor: compares the ROM files, disk images and samples a
// system, a device type or a software item needs with what the media paths
// hold, without loading anything, and reports the differences.
#ifndef VEXO_FRONTEND_AUDIT_H
#define VEXO_FRONTEND_AUDIT_H

#include "hash.h"

#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class device_t;
class driver_enumerator;
class emu_file;
class machine_config;
class rom_entry;
class software_info;
class software_list_device;

class media_auditor
{
public:
	enum media_type
	{
		MEDIA_ROM = 0,
		MEDIA_DISK,
		MEDIA_SAMPLE
	};

	enum class record_status
	{
		STATUS_GOOD = 0,
		STATUS_FOUND_INCORRECT,
		STATUS_NOT_FOUND,
		STATUS_UNCHECKED = 100
	};

	enum class record_detail
	{
		DETAIL_GOOD = 0,
		DETAIL_NEEDS_REDUMP,
		DETAIL_NO_GOOD_DUMP,
		DETAIL_INCORRECT_CHECKSUM,
		DETAIL_INCORRECT_LENGTH,
		DETAIL_NOT_FOUND,
		DETAIL_NOT_FOUND_NO_GOOD_DUMP,
		DETAIL_NOT_FOUND_OPTIONAL,
		DETAIL_UNCHECKED = 100
	};

	// larger is worse; up to SUMMARY_BEST_AVAILABLE the set can be run
	enum summary
	{
		SUMMARY_GOOD = 0,
		SUMMARY_NONE_NEEDED,
		SUMMARY_BEST_AVAILABLE,
		SUMMARY_BAD,
		SUMMARY_NOT_FOUND
	};

	// One medium. The name is a copy: a software item's entries go away
	// when the enumerator moves past its system.
	class audit_record
	{
	public:
		audit_record(const rom_entry &entry, media_type type);
		audit_record(std::string name, media_type type);

		media_type type() const { return m_type; }
		record_status status() const { return m_status; }
		record_detail detail() const { return m_detail; }
		const char *name() const { return m_name.c_str(); }
		u64 expected_length() const { return m_expected_length; }
		u64 actual_length() const { return m_actual_length; }
		const util::hash_collection &expected_hashes() const { return m_expected_hashes; }
		const util::hash_collection &actual_hashes() const { return m_actual_hashes; }
		device_t *shared_device() const { return m_shared_device; }
		// why a medium that is there cannot be read; empty for one not there
		const std::string &fault() const { return m_fault; }

		void set_status(record_status status, record_detail detail) { m_status = status; m_detail = detail; }
		void set_actual(const util::hash_collection &hashes, u64 length = 0) { m_actual_hashes = hashes; m_actual_length = length; }
		void set_shared_device(device_t *device) { m_shared_device = device; }
		void set_fault(std::string &&fault) { m_fault = std::move(fault); }

	private:
		media_type m_type;
		record_status m_status = record_status::STATUS_UNCHECKED;
		record_detail m_detail = record_detail::DETAIL_UNCHECKED;
		std::string m_name;
		u64 m_expected_length = 0;
		u64 m_actual_length = 0;
		util::hash_collection m_expected_hashes;
		util::hash_collection m_actual_hashes;
		device_t *m_shared_device = nullptr;
		std::string m_fault;
	};

	explicit media_auditor(const driver_enumerator &enumerator);
	~media_auditor();

	summary audit_media(const char *validation = util::hash_collection::HASH_TYPES_CRC_SHA1);
	summary audit_device(device_t &device, const char *validation = util::hash_collection::HASH_TYPES_CRC_SHA1);
	summary audit_software(software_list_device &swlist, const software_info &swinfo, const char *validation = util::hash_collection::HASH_TYPES_CRC_SHA1);
	summary audit_samples();
	summary summarize(const char *name = nullptr, std::ostream *output = nullptr) const;

	const std::list<audit_record> &records() const { return m_records; }

private:
	// listed_in names the list and item a ROM comes from ("list:item"), empty
	// for a device's own definition
	audit_record &audit_one_rom(const std::vector<std::string> &searchpath, const rom_entry *rom, const std::string &listed_in);
	audit_record &audit_one_disk(const rom_entry *rom, const device_t &device, const rom_entry *region);
	audit_record &audit_one_disk(const rom_entry *rom, software_list_device &swlist, const software_info &swinfo);
	template <typename Path, typename Disk>
	void audit_entries(const rom_entry *region, Path &&path, Disk &&disk, const std::string &listed_in, std::size_t &found, std::size_t &required);
	summary finish(std::size_t found, std::size_t required, std::size_t found_shared = 0, std::size_t required_shared = 0);
	static void compute_status(audit_record &record, const rom_entry *rom, bool found);
	device_t *find_shared_device(device_t &device, const std::string &name, const util::hash_collection &romhashes, u64 romlength);
	bool ancestor_names_sample(const char *name);
	void gather_ancestors();
	void start_audit(const char *validation);

	// a file entry of one of the current system's ancestors, hashes parsed
	struct ancestor_rom
	{
		device_t *device;
		const rom_entry *rom;
		util::hash_collection hashes;
	};

	std::list<audit_record> m_records;
	const driver_enumerator &m_enumerator;
	const char *m_validation;

	// Kept for one audit: the ancestors' file entries in walk order (their
	// configurations held with them), and the file of the last search path
	// with what it learnt about missing directories.
	std::vector<std::shared_ptr<machine_config> > m_ancestor_configs;
	std::vector<ancestor_rom> m_ancestor_roms;
	bool m_ancestors_gathered = false;
	std::unique_ptr<emu_file> m_romfile;
	std::vector<std::string> m_romfile_path;
};

#endif // VEXO_FRONTEND_AUDIT_H
