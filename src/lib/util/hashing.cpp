// Digest value types and the CRC-16, CRC-32 and SHA-1 creators.
#include "hashing.h"

#include "corestr.h"
#include "strformat.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>

namespace util {

namespace {

// Reads `digits` hex digits into `dest`, high nibble first, stopping at the
// first character that is not a hex digit and never reading more than
// `length` characters (-1: up to the terminator, which is no hex digit).
bool hex_to_bytes(const char *string, int length, u8 *dest, std::size_t digits)
{
	// Digits are ORed in below, so the bytes must start at zero. After a failure the digest holds
	// the digits read so far, followed by zeros.
	std::memset(dest, 0, digits / 2);
	if (!string)
		return false;
	std::size_t const available = (length < 0) ? digits : std::min<std::size_t>(digits, std::size_t(length));
	for (std::size_t i = 0; i < available; i++)
	{
		int const value = hex_digit_value(string[i]);
		if (value < 0)
			return false;
		// For "a5", index 0 shifts by 4 and gives 0xa0, then index 1 adds the low nibble for 0xa5.
		dest[i / 2] |= u8(value << ((i & 1) ? 0 : 4));
	}
	// Too short a length fails here, even if all its digits were valid. Text beyond the expected
	// digits is not looked at, so a longer string passes.
	return available == digits;
}

template <typename T>
bool hex_to_value(const char *string, int length, T &dest, std::size_t digits)
{
	dest = 0;
	if (!string)
		return false;
	std::size_t const available = (length < 0) ? digits : std::min<std::size_t>(digits, std::size_t(length));
	for (std::size_t i = 0; i < available; i++)
	{
		int const value = hex_digit_value(string[i]);
		if (value < 0)
			return false;
		// The first digit ends up most significant: "1f" gives 1, then 0x1f. After a failure dest
		// keeps the part read, so "12g" leaves 0x12.
		dest = T((dest << 4) | T(value));
	}
	return available == digits;
}

std::string bytes_to_hex(const u8 *data, std::size_t length)
{
	static constexpr char s_digits[] = "0123456789abcdef";
	std::string result(length * 2, '0');
	for (std::size_t i = 0; i < length; i++)
	{
		result[i * 2] = s_digits[data[i] >> 4];
		result[i * 2 + 1] = s_digits[data[i] & 0x0f];
	}
	return result;
}


//-------------------------------------------------
//  SHA-1 block function
//-------------------------------------------------

[[gnu::always_inline]] inline u32 load_be32(const u8 *p)
{
	u32 value;
	// Copying avoids an alignment requirement, which matters because append passes the caller's
	// pointer straight to the block function.
	std::memcpy(&value, p, sizeof(value));
	if constexpr (std::endian::native == std::endian::little)
		value = __builtin_bswap32(value);
	return value;
}

[[gnu::always_inline]] inline void store_be32(u8 *p, u32 value)
{
	if constexpr (std::endian::native == std::endian::little)
		value = __builtin_bswap32(value);
	std::memcpy(p, &value, sizeof(value));
}

// The message schedule is kept as a rolling window of 16 words.
#define SHA1_W(i) (w[(i) & 15] = std::rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))

// Rounds 0 to 15 load the message words into w. The later round macros derive their words from
// these, so they can only follow.
#define SHA1_R0(a, b, c, d, e, i) \
	w[i] = load_be32(data + 4 * (i)); \
	e += std::rotl(a, 5) + (((c ^ d) & b) ^ d) + w[i] + 0x5a827999; \
	b = std::rotl(b, 30);
// For round 16, SHA1_W reads slots 13, 8, 2 and 0, which are the words of rounds 13, 8, 2 and 0,
// and overwrites slot 0, whose old word is not needed again.
#define SHA1_R1(a, b, c, d, e, i) \
	e += std::rotl(a, 5) + (((c ^ d) & b) ^ d) + SHA1_W(i) + 0x5a827999; \
	b = std::rotl(b, 30);
#define SHA1_R2(a, b, c, d, e, i) \
	e += std::rotl(a, 5) + (b ^ c ^ d) + SHA1_W(i) + 0x6ed9eba1; \
	b = std::rotl(b, 30);
// The two terms of the majority function never have the same bit set, so adding them equals ORing
// them.
#define SHA1_R3(a, b, c, d, e, i) \
	e += std::rotl(a, 5) + ((b & c) + (d & (b ^ c))) + SHA1_W(i) + 0x8f1bbcdc; \
	b = std::rotl(b, 30);
#define SHA1_R4(a, b, c, d, e, i) \
	e += std::rotl(a, 5) + (b ^ c ^ d) + SHA1_W(i) + 0xca62c1d6; \
	b = std::rotl(b, 30);

// Five rounds bring the working variables back to their starting roles.
#define SHA1_R5(R, i) \
	R(a, b, c, d, e, (i) + 0) \
	R(e, a, b, c, d, (i) + 1) \
	R(d, e, a, b, c, (i) + 2) \
	R(c, d, e, a, b, (i) + 3) \
	R(b, c, d, e, a, (i) + 4)

// Needs blocks * 64 readable bytes at data. The state is kept in locals across blocks and written
// back once at the end.
void sha1_blocks(u32 *state, const u8 *data, std::size_t blocks)
{
	u32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
	for ( ; blocks != 0; blocks--, data += 64)
	{
		u32 const a0 = a, b0 = b, c0 = c, d0 = d, e0 = e;
		u32 w[16];

		// The change from loaded to derived words falls inside the group of rounds 15 to 19, so
		// that group is written out by hand with the same rotation of roles as SHA1_R5.
		SHA1_R5(SHA1_R0, 0)
		SHA1_R5(SHA1_R0, 5)
		SHA1_R5(SHA1_R0, 10)
		SHA1_R0(a, b, c, d, e, 15)
		SHA1_R1(e, a, b, c, d, 16)
		SHA1_R1(d, e, a, b, c, 17)
		SHA1_R1(c, d, e, a, b, 18)
		SHA1_R1(b, c, d, e, a, 19)

		SHA1_R5(SHA1_R2, 20)
		SHA1_R5(SHA1_R2, 25)
		SHA1_R5(SHA1_R2, 30)
		SHA1_R5(SHA1_R2, 35)

		SHA1_R5(SHA1_R3, 40)
		SHA1_R5(SHA1_R3, 45)
		SHA1_R5(SHA1_R3, 50)
		SHA1_R5(SHA1_R3, 55)

		SHA1_R5(SHA1_R4, 60)
		SHA1_R5(SHA1_R4, 65)
		SHA1_R5(SHA1_R4, 70)
		SHA1_R5(SHA1_R4, 75)

		a += a0;
		b += b0;
		c += c0;
		d += d0;
		e += e0;
	}
	state[0] = a;
	state[1] = b;
	state[2] = c;
	state[3] = d;
	state[4] = e;
}

#undef SHA1_R5
#undef SHA1_R4
#undef SHA1_R3
#undef SHA1_R2
#undef SHA1_R1
#undef SHA1_R0
#undef SHA1_W


//-------------------------------------------------
//  CRC-16 table
//-------------------------------------------------

constexpr std::array<u16, 256> make_crc16_table()
{
	std::array<u16, 256> table{};
	for (unsigned i = 0; i < 256; i++)
	{
		// Each entry is the effect of one byte on an otherwise zero register. For i = 1, seven
		// shifts turn 0x0100 into 0x8000 and the eighth gives 0x1021.
		u16 crc = u16(i << 8);
		for (int bit = 0; bit < 8; bit++)
			crc = (crc & 0x8000) ? u16((crc << 1) ^ 0x1021) : u16(crc << 1);
		table[i] = crc;
	}
	return table;
}

constexpr std::array<u16, 256> s_crc16_table = make_crc16_table();

} // anonymous namespace


//-------------------------------------------------
//  digest value types
//-------------------------------------------------

const sha1_t sha1_t::null = { { 0 } };
const md5_t md5_t::null = { { 0 } };
const crc32_t crc32_t::null = { 0 };
const crc16_t crc16_t::null = { 0 };

bool sha1_t::from_string(const char *string, int length)
{
	return hex_to_bytes(string, length, m_raw, sizeof(m_raw) * 2);
}

std::string sha1_t::as_string() const
{
	return bytes_to_hex(m_raw, sizeof(m_raw));
}

bool md5_t::from_string(const char *string, int length)
{
	return hex_to_bytes(string, length, m_raw, sizeof(m_raw) * 2);
}

std::string md5_t::as_string() const
{
	return bytes_to_hex(m_raw, sizeof(m_raw));
}

bool crc32_t::from_string(const char *string, int length)
{
	return hex_to_value(string, length, m_raw, 8);
}

std::string crc32_t::as_string() const
{
	// Padded to the eight digits that from_string demands, so 0x1f becomes "0000001f" and can be
	// read back.
	return string_format("%08x", m_raw);
}

bool crc16_t::from_string(const char *string, int length)
{
	return hex_to_value(string, length, m_raw, 4);
}

std::string crc16_t::as_string() const
{
	return string_format("%04x", m_raw);
}


//-------------------------------------------------
//  creators
//-------------------------------------------------

void sha1_creator::reset()
{
	// The initial state is fixed by the SHA-1 standard; other values would give digests that match
	// no other implementation.
	m_state[0] = 0x67452301;
	m_state[1] = 0xefcdab89;
	m_state[2] = 0x98badcfe;
	m_state[3] = 0x10325476;
	m_state[4] = 0xc3d2e1f0;
	// A zero count also marks m_buffer as empty, so its bytes need no clearing.
	m_count = 0;
}

void sha1_creator::append(const void *data, std::size_t length)
{
	// Returning early keeps a null pointer with zero length away from memcpy.
	if (length == 0)
		return;
	auto *src = static_cast<const u8 *>(data);
	// Must be taken before m_count grows, since it tells how much of m_buffer is already filled.
	std::size_t const used = m_count & 63;
	m_count += length;

	if (used != 0)
	{
		// Tops up the partial block first. With 60 bytes held and 100 appended, 4 complete the
		// buffer, 64 are hashed directly and 32 are kept.
		std::size_t const take = std::min(64 - used, length);
		std::memcpy(m_buffer + used, src, take);
		src += take;
		length -= take;
		if (used + take < 64)
			return;
		sha1_blocks(m_state, m_buffer, 1);
	}

	// whole blocks are hashed straight from the caller's data
	std::size_t const blocks = length / 64;
	if (blocks != 0)
	{
		sha1_blocks(m_state, src, blocks);
		src += blocks * 64;
		length -= blocks * 64;
	}
	// The buffer is empty at this point and fewer than 64 bytes remain, so they go to its start.
	if (length != 0)
		std::memcpy(m_buffer, src, length);
}

sha1_t sha1_creator::finish() const
{
	u32 state[5];
	std::memcpy(state, m_state, sizeof(state));

	// the 0x80 marker, zeros, and the bit count big-endian in the last 8 bytes
	u8 tail[128];
	std::size_t const used = m_count & 63;
	std::memcpy(tail, m_buffer, used);
	tail[used] = 0x80;
	// Marker and bit count need 9 bytes. With 55 bytes held they just fill one block; with 56 a
	// second block is needed.
	std::size_t const total = (used + 1 + 8 <= 64) ? 64 : 128;
	std::memset(tail + used + 1, 0, total - used - 1);
	u64 const bits = m_count << 3;
	store_be32(tail + total - 8, u32(bits >> 32));
	store_be32(tail + total - 4, u32(bits));
	sha1_blocks(state, tail, total / 64);

	sha1_t result;
	for (int i = 0; i < 5; i++)
		store_be32(result.m_raw + i * 4, state[i]);
	return result;
}

void crc32_creator::append(const void *data, std::size_t length)
{
	// zlib treats a null buffer as a request for the initial value
	if (length == 0)
		return;
	// Continuing from m_accum makes the result independent of how the data is split between calls.
	m_accum = u32(crc32_z(m_accum, static_cast<const Bytef *>(data), length));
}

void crc16_creator::append(const void *data, std::size_t length)
{
	auto *src = static_cast<const u8 *>(data);
	u16 crc = m_accum;
	for (std::size_t i = 0; i < length; i++)
		crc = u16((crc << 8) ^ s_crc16_table[(crc >> 8) ^ src[i]]);
	m_accum = crc;
}

} // namespace util
