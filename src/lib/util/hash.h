// util::hash_collection: the CRC-32 and SHA-1 (each optional) and the
// dump-status flags by which a file is identified and verified.
#ifndef VEXO_LIB_UTIL_HASH_H
#define VEXO_LIB_UTIL_HASH_H

#include "hashing.h"

#include <cstddef>
#include <memory>
#include <string>

namespace util {

class hash_collection
{
public:
	// hash type letters
	static constexpr char HASH_CRC = 'R';
	static constexpr char HASH_SHA1 = 'S';

	// sets of hash types
	static constexpr char HASH_TYPES_CRC[] = "R";
	static constexpr char HASH_TYPES_CRC_SHA1[] = "RS";
	static constexpr char HASH_TYPES_ALL[] = "RS";

	// dump-status flag characters
	static constexpr char FLAG_NO_DUMP = '!';
	static constexpr char FLAG_BAD_DUMP = '^';

	hash_collection();
	explicit hash_collection(const char *string);
	hash_collection(const hash_collection &src);
	~hash_collection();

	hash_collection &operator=(const hash_collection &src);

	// equal when every hash both hold matches and they share at least one
	bool operator==(const hash_collection &rhs) const;
	bool operator!=(const hash_collection &rhs) const { return !(*this == rhs); }

	// letters of the hashes present, R before S
	std::string hash_types() const;

	void reset();
	bool add_from_string(char type, const char *buffer, int length = -1);
	bool remove(char type);

	// flags
	bool flag(char flag) const { return m_flags.find(flag) != std::string::npos; }
	void add_flag(char flag) { if (!this->flag(flag)) m_flags.push_back(flag); }
	void remove_flag(char flag) { std::erase(m_flags, flag); }

	// individual hashes
	bool crc(u32 &result) const { result = m_crc32; return m_has_crc32; }
	void add_crc(u32 crc) { m_crc32 = crc; m_has_crc32 = true; }
	bool sha1(sha1_t &result) const { result = m_sha1; return m_has_sha1; }
	void add_sha1(const sha1_t &sha1) { m_sha1 = sha1; m_has_sha1 = true; }

	// text forms
	std::string internal_string() const;
	std::string macro_string() const;
	std::string attribute_string() const;
	bool from_internal_string(const char *string);

	// computing the sums of a run of bytes; types null computes all of them
	void begin(const char *types = nullptr);
	void buffer(const u8 *data, std::size_t length);
	void end();

	// assignment without the self-assignment test
	void copyfrom(const hash_collection &src);

private:
	struct hash_creator
	{
		bool m_doing_crc32 = false;
		bool m_doing_sha1 = false;
		crc32_creator m_crc32_creator;
		sha1_creator m_sha1_creator;
	};

	std::string m_flags;
	bool m_has_crc32;
	crc32_t m_crc32;
	bool m_has_sha1;
	sha1_t m_sha1;
	std::unique_ptr<hash_creator> m_creator;
};

} // namespace util

#endif // VEXO_LIB_UTIL_HASH_H
