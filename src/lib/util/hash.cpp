// util::hash_collection: held hashes, their text forms and their computation.
#include "hash.h"

#include "corestr.h"

#include <cstring>

namespace util {

namespace {

// ASCII only, so the result does not depend on the process locale
char to_upper_ascii(char c)
{
	return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // anonymous namespace


hash_collection::hash_collection() :
	m_has_crc32(false),
	m_crc32(crc32_t::null),
	m_has_sha1(false),
	m_sha1(sha1_t::null)
{
}

hash_collection::hash_collection(const char *string) :
	hash_collection()
{
	// The parse result is dropped here, so a malformed string still gives an object holding
	// whatever could be read. Call from_internal_string directly when errors matter.
	from_internal_string(string);
}

hash_collection::hash_collection(const hash_collection &src) :
	hash_collection()
{
	copyfrom(src);
}

hash_collection::~hash_collection() = default;

hash_collection &hash_collection::operator=(const hash_collection &src)
{
	// copyfrom drops the running computation, so without this test a self-assignment between begin
	// and end would lose it.
	if (this != &src)
		copyfrom(src);
	return *this;
}

bool hash_collection::operator==(const hash_collection &rhs) const
{
	// Counts the kinds of hash compared. A CRC alone against a SHA-1 alone shares none and
	// compares unequal, and so does an empty collection even with itself. Flags take no part.
	int shared = 0;
	if (m_has_crc32 && rhs.m_has_crc32)
	{
		if (m_crc32 != rhs.m_crc32)
			return false;
		shared++;
	}
	if (m_has_sha1 && rhs.m_has_sha1)
	{
		if (m_sha1 != rhs.m_sha1)
			return false;
		shared++;
	}
	return shared != 0;
}

std::string hash_collection::hash_types() const
{
	std::string result;
	if (m_has_crc32)
		result.push_back(HASH_CRC);
	if (m_has_sha1)
		result.push_back(HASH_SHA1);
	return result;
}

void hash_collection::reset()
{
	// The hash values stay in place and only their presence marks are cleared, so a value means
	// something only while its mark is set.
	m_flags.clear();
	m_has_crc32 = false;
	m_has_sha1 = false;
	m_creator.reset();
}

bool hash_collection::add_from_string(char type, const char *buffer, int length)
{
	switch (type)
	{
	case HASH_CRC:
		// The parse result becomes the presence mark, so a failed parse also discards a hash of
		// this kind held before.
		return m_has_crc32 = m_crc32.from_string(buffer, length);
	case HASH_SHA1:
		return m_has_sha1 = m_sha1.from_string(buffer, length);
	default:
		return false;
	}
}

bool hash_collection::remove(char type)
{
	bool was_set = false;
	switch (type)
	{
	case HASH_CRC:
		was_set = m_has_crc32;
		m_has_crc32 = false;
		break;
	case HASH_SHA1:
		was_set = m_has_sha1;
		m_has_sha1 = false;
		break;
	}
	return was_set;
}

std::string hash_collection::internal_string() const
{
	std::string result;
	// Neither type letter is a hex digit, which lets from_internal_string tell where each hash
	// starts.
	if (m_has_crc32)
		result.append(1, HASH_CRC).append(m_crc32.as_string());
	if (m_has_sha1)
		result.append(1, HASH_SHA1).append(m_sha1.as_string());
	result.append(m_flags);
	return result;
}

std::string hash_collection::macro_string() const
{
	std::string result;
	if (m_has_crc32)
		result.append("CRC(").append(m_crc32.as_string()).append(") ");
	if (m_has_sha1)
		result.append("SHA1(").append(m_sha1.as_string()).append(") ");
	if (flag(FLAG_NO_DUMP))
		result.append("NO_DUMP ");
	if (flag(FLAG_BAD_DUMP))
		result.append("BAD_DUMP ");
	strtrimspace(result);
	return result;
}

std::string hash_collection::attribute_string() const
{
	std::string result;
	if (m_has_crc32)
		result.append("crc=\"").append(m_crc32.as_string()).append("\" ");
	if (m_has_sha1)
		result.append("sha1=\"").append(m_sha1.as_string()).append("\" ");
	if (flag(FLAG_NO_DUMP))
		result.append("status=\"nodump\"");
	if (flag(FLAG_BAD_DUMP))
		result.append("status=\"baddump\"");
	strtrimspace(result);
	return result;
}

bool hash_collection::from_internal_string(const char *string)
{
	// Old contents go first, so a null string leaves an empty collection and counts as success.
	reset();
	if (!string)
		return true;

	// hex digits of the current hash that are still to be passed over
	int skip_digits = 0;
	bool errors = false;
	for (const char *ptr = string; *ptr != 0; ptr++)
	{
		char const c = to_upper_ascii(*ptr);
		if (c >= 'G' && c <= 'Z')
		{
			skip_digits = 0;
			if (c == HASH_CRC)
			{
				m_has_crc32 = true;
				errors |= !m_crc32.from_string(ptr + 1);
				// from_string has already read these digits, but the loop still walks over them.
				// In "R1234abcd!" the count falls from 8 to 0, and '!' is then taken as a flag.
				skip_digits = 8;
			}
			else if (c == HASH_SHA1)
			{
				m_has_sha1 = true;
				errors |= !m_sha1.from_string(ptr + 1);
				skip_digits = 40;
			}
			else
			{
				errors = true;
			}
		}
		else if (hex_digit_value(c) >= 0)
		{
			if (skip_digits == 0)
				errors = true;
			else
				skip_digits--;
		}
		else if (skip_digits != 0)
		{
			// The hash was cut short, so this character is reported and not stored as a flag.
			errors = true;
		}
		else
		{
			m_flags.push_back(*ptr);
		}
	}
	return !errors;
}

void hash_collection::begin(const char *types)
{
	// Starting again discards an unfinished computation. Held hashes stay as they are until end.
	m_creator = std::make_unique<hash_creator>();
	m_creator->m_doing_crc32 = !types || std::strchr(types, HASH_CRC);
	m_creator->m_doing_sha1 = !types || std::strchr(types, HASH_SHA1);
}

void hash_collection::buffer(const u8 *data, std::size_t length)
{
	if (!m_creator)
		return;
	if (m_creator->m_doing_crc32)
		m_creator->m_crc32_creator.append(data, length);
	if (m_creator->m_doing_sha1)
		m_creator->m_sha1_creator.append(data, length);
}

void hash_collection::end()
{
	if (!m_creator)
		return;
	// Only the kinds chosen in begin are replaced; a held hash of the other kind survives.
	if (m_creator->m_doing_crc32)
	{
		m_has_crc32 = true;
		m_crc32 = m_creator->m_crc32_creator.finish();
	}
	if (m_creator->m_doing_sha1)
	{
		m_has_sha1 = true;
		m_sha1 = m_creator->m_sha1_creator.finish();
	}
	m_creator.reset();
}

void hash_collection::copyfrom(const hash_collection &src)
{
	m_flags = src.m_flags;
	m_has_crc32 = src.m_has_crc32;
	m_crc32 = src.m_crc32;
	m_has_sha1 = src.m_has_sha1;
	m_sha1 = src.m_sha1;
	// A computation in progress here is abandoned, and that of src is not taken over.
	m_creator.reset();
}

} // namespace util
