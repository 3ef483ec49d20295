// The media identifier: tells which system, device type or software item a
// file, the plain files of a folder or the members of an archive belong to,
// by their hashes.
#ifndef VEXO_FRONTEND_MEDIAIDENT_H
#define VEXO_FRONTEND_MEDIAIDENT_H

#include "hash.h"
#include "machine/drivenum.h"

#include <string>
#include <unordered_set>
#include <vector>

class device_t;
class emu_options;
class software_info;

class media_identifier
{
public:
	explicit media_identifier(emu_options &options);

	void identify(const std::string &path);
	void identify_file(const std::string &path);
	void identify_data(const std::string &name, const u8 *data, std::size_t length);

	unsigned total() const { return m_total; }
	unsigned matches() const { return m_matches; }
	unsigned nonroms() const { return m_nonroms; }

private:
	struct match_data
	{
		std::string m_shortname;
		std::string m_fullname;
		std::string m_romname;
		bool m_bad;
		bool m_device;
	};

	class file_info
	{
	public:
		file_info(std::string &&name, u64 length, const util::hash_collection &hashes)
			: m_name(std::move(name)), m_length(length), m_hashes(hashes)
		{
		}

		const std::string &name() const { return m_name; }
		u64 length() const { return m_length; }
		const util::hash_collection &hashes() const { return m_hashes; }
		const std::vector<match_data> &matches() const { return m_matches; }

		void match(const device_t &device, const char *romname, const util::hash_collection &hashes);
		void match(const std::string &list, const software_info &software, const std::string &romname, const util::hash_collection &hashes);

	private:
		std::string m_name;
		u64 m_length;
		util::hash_collection m_hashes;
		std::vector<match_data> m_matches;
	};

	void collect_files(std::vector<file_info> &info, const std::string &path);
	void digest_file(std::vector<file_info> &info, const std::string &path);
	void digest_data(std::vector<file_info> &info, std::string &&name, const void *data, u64 length);
	void match_hashes(std::vector<file_info> &info);
	void match_device(std::vector<file_info> &info, device_t &device, std::unordered_set<std::string> &listnames);
	// a file of a folder is named from the folder down, so that the members
	// of its archives show which archive holds them
	void print_results(const std::vector<file_info> &info, const std::string &folder = std::string());

	driver_enumerator m_drivers;
	unsigned m_total = 0;
	unsigned m_matches = 0;
	unsigned m_nonroms = 0;
};

#endif // VEXO_FRONTEND_MEDIAIDENT_H
