// Digest value types (CRC-16, CRC-32, SHA-1, MD5) and the creators that
// compute CRC-16, CRC-32 and SHA-1 incrementally.
#ifndef VEXO_LIB_UTIL_HASHING_H
#define VEXO_LIB_UTIL_HASHING_H

#include "coretypes.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace util {

// SHA-1 digest: 20 bytes in the standard big-endian order.
struct sha1_t
{
	bool operator==(const sha1_t &rhs) const { return std::memcmp(m_raw, rhs.m_raw, sizeof(m_raw)) == 0; }
	bool operator!=(const sha1_t &rhs) const { return !(*this == rhs); }

	// Reads 40 hex digits; length -1 reads up to the terminator.
	bool from_string(const char *string, int length = -1);
	std::string as_string() const;

	u8 m_raw[20];
	static const sha1_t null;
};

// MD5 digest: a value type only, nothing here computes one.
struct md5_t
{
	bool operator==(const md5_t &rhs) const { return std::memcmp(m_raw, rhs.m_raw, sizeof(m_raw)) == 0; }
	bool operator!=(const md5_t &rhs) const { return !(*this == rhs); }

	bool from_string(const char *string, int length = -1);
	std::string as_string() const;

	u8 m_raw[16];
	static const md5_t null;
};

// CRC-32 value; converts to and from u32, and compares as one.
struct crc32_t
{
	constexpr crc32_t(u32 crc = 0) : m_raw(crc) { }
	constexpr operator u32() const { return m_raw; }

	bool from_string(const char *string, int length = -1);
	std::string as_string() const;

	u32 m_raw;
	static const crc32_t null;
};

// CRC-16 value; converts to and from u16, and compares as one.
struct crc16_t
{
	constexpr crc16_t(u16 crc = 0) : m_raw(crc) { }
	constexpr operator u16() const { return m_raw; }

	bool from_string(const char *string, int length = -1);
	std::string as_string() const;

	u16 m_raw;
	static const crc16_t null;
};


// Running SHA-1 (FIPS 180).
class sha1_creator
{
public:
	sha1_creator() { reset(); }

	void reset();
	void append(const void *data, std::size_t length);

	// Pads a copy of the running state, so the creator itself is unchanged.
	sha1_t finish() const;

private:
	u32 m_state[5];
	u64 m_count;            // bytes appended so far
	u8 m_buffer[64];        // the partial block, m_count % 64 bytes of it
};

// Running CRC-32 (the zlib/ISO-HDLC form).
class crc32_creator
{
public:
	crc32_creator() { reset(); }

	void reset() { m_accum = 0; }
	void append(const void *data, std::size_t length);
	crc32_t finish() const { return m_accum; }

private:
	u32 m_accum;
};

// Running CRC-16, polynomial 0x1021, MSB first, start 0xFFFF unless given,
// no final inversion.
class crc16_creator
{
public:
	crc16_creator() { reset(); }
	explicit crc16_creator(u16 start) { reset(start); }

	void reset(u16 start = 0xffff) { m_accum = start; }
	void append(const void *data, std::size_t length);
	crc16_t finish() const { return m_accum; }

private:
	u16 m_accum;
};

} // namespace util

#endif // VEXO_LIB_UTIL_HASHING_H
