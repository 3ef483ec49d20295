// JEDEC fuse map reading and writing.
#include "jedparse.h"

#include "corestr.h"
#include "strformat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Converts fuse maps between JEDEC text, a compact binary form and the packed bits of jed_data.
// The text reader first checks the frame from STX to ETX and its transmission sum, then hands each
// '*'-terminated field to parse_field, which writes fuses directly into the caller's result and
// gathers counts and checksum in parse_state. Only after the last field are the count settled, the
// unused bits cleared and the fuse sum compared, so a late error can leave a filled result. The
// text writer sends its pieces through text_writer, which measures and sums them even when the
// buffer is absent or full.
constexpr u8 STX = 0x02;
constexpr u8 ETX = 0x03;

// what decimal fields saturate at: above any count a fuse map can hold
constexpr u64 DECIMAL_LIMIT = u64(JED_MAX_FUSES) * 2;

// Reads four bytes without a bounds test, so callers first make sure that four remain.
bool four_hex_digits(const u8 *p, bool lower_allowed)
{
	return std::all_of(p, p + 4, [lower_allowed] (u8 c) { return util::hex_digit_value(char(c), lower_allowed) >= 0; });
}

// Moves p past the digits it reads. Without a digit p stays put and the value is 0, so an L field
// with no number starts at fuse 0.
u64 read_decimal(const u8 *&p, const u8 *end)
{
	u64 value = 0;
	while (p < end && std::isdigit(*p))
	{
		// Saturating after each digit keeps the product far from 64-bit overflow, and a huge
		// number still ends above JED_MAX_FUSES instead of wrapping to a plausible one.
		value = std::min<u64>(value * 10 + (*p - '0'), DECIMAL_LIMIT);
		++p;
	}
	return value;
}

void skip_space(const u8 *&p, const u8 *end)
{
	while (p < end && std::isspace(*p))
		++p;
}

// Adds whole bytes, so a caller with a partly used last byte has to mask or exclude it.
u16 fuse_sum(const jed_data &data, u32 bytes)
{
	u32 sum = 0;
	for (u32 i = 0; i < bytes; i++)
		sum += data.fuses[i];
	return u16(sum);
}

// The caller keeps fuse below JED_MAX_FUSES. Fuse 13, for example, is mask 0x20 in byte 1.
void set_fuse(jed_data &data, u64 fuse, bool blown)
{
	u8 &byte = data.fuses[fuse / 8];
	const u8 mask = u8(1 << (fuse % 8));
	byte = blown ? (byte | mask) : (byte & ~mask);
}

struct parse_state
{
	// One past the highest fuse an L field has reached, unless a QF field sets it.
	u64 count = 0;
	// 0 stands for no QF count, in which case the L fields decide the size.
	u64 explicit_count = 0;
	// 0 stands for no checksum, so a field C0000 is not compared.
	u16 checksum = 0;
};

// One field without its '*'; false when it makes the file invalid.
bool parse_field(const u8 *p, const u8 *end, jed_data &data, parse_state &state)
{
	// An empty field has p on its own '*', which is still readable; it ends in the default case,
	// where p is not used again.
	switch (*p++)
	{
	case 'C':
		if (end - p >= 4 && four_hex_digits(p, true))
		{
			u32 value = 0;
			// Further hex digits push the earlier ones out at the top: "C12345" gives 0x2345.
			for ( ; p < end && util::hex_digit_value(char(*p)) >= 0; ++p)
				value = ((value << 4) | u32(util::hex_digit_value(char(*p)))) & 0xffff;
			state.checksum = u16(value);
		}
		return true;

	case 'F':
		// Overwrites the whole array, including fuses set by an earlier L field, so F has to come
		// before the L fields it is meant to underlie.
		std::memset(data.fuses, (p < end && *p == '0') ? 0x00 : 0xff, sizeof(data.fuses));
		return true;

	case 'L':
	{
		skip_space(p, end);
		u64 fuse = read_decimal(p, end);
		for ( ; p < end; ++p)
		{
			if (*p != '0' && *p != '1')
				continue;
			// A fuse beyond the array is not stored but still counted. Two digits from L65535
			// raise the count to 65537, which jed_parse rejects unless a QF count replaces it.
			if (fuse < JED_MAX_FUSES)
				set_fuse(data, fuse, *p == '1');
			fuse = std::min(fuse + 1, DECIMAL_LIMIT);
			state.count = std::max(state.count, fuse);
		}
		return true;
	}

	case 'Q':
		if (p < end && *p == 'F')
		{
			++p;
			skip_space(p, end);
			const u64 count = read_decimal(p, end);
			if (count > JED_MAX_FUSES)
				return false;
			state.count = state.explicit_count = count;
		}
		return true;

	default:
		return true;
	}
}

// Appends pieces that fit whole; the size grows either way.
class text_writer
{
public:
	text_writer(u8 *buffer, std::size_t length) : m_buffer(buffer), m_length(length) { }

	void put(const std::string &piece)
	{
		// Testing m_size first keeps the subtraction from wrapping. Once a piece is left out,
		// m_size exceeds m_length, so no later, shorter piece can slip in after the gap.
		if (m_buffer && m_size <= m_length && piece.size() <= m_length - m_size)
			std::memcpy(m_buffer + m_size, piece.data(), piece.size());
		for (const char c : piece)
			m_sum += u8(c) & 0x7f;
		m_size += piece.size();
	}

	std::size_t size() const { return m_size; }
	u16 sum() const { return u16(m_sum); }

private:
	u8 *const m_buffer;
	const std::size_t m_length;
	std::size_t m_size = 0;
	u32 m_sum = 0;
};

} // anonymous namespace


int jed_parse(const void *data, std::size_t length, jed_data *result)
{
	if (!result)
		return JEDERR_INVALID_DATA;
	std::memset(result, 0, sizeof(*result));
	if (!data)
		return JEDERR_INVALID_DATA;

	const u8 *const begin = static_cast<const u8 *>(data);
	const u8 *const end = begin + length;
	const u8 *const stx = std::find(begin, end, STX);
	if (stx == end)
		return JEDERR_INVALID_DATA;
	const u8 *const etx = std::find(stx, end, ETX);
	if (etx == end)
		return JEDERR_INVALID_DATA;

	// Without four upper-case hex digits after ETX there is no sum to compare, and the file is
	// read on.
	if (end - etx > 4 && four_hex_digits(etx + 1, false))
	{
		u32 expected = 0;
		for (int i = 1; i <= 4; i++)
			expected = (expected << 4) | u32(util::hex_digit_value(char(etx[i]), false));
		u32 sum = 0;
		for (const u8 *p = stx; p <= etx; ++p)
			sum += *p & 0x7f;
		// The sum covers STX and ETX themselves, seven bits of each byte; a stated 0000 turns the
		// comparison off.
		if (expected != 0 && expected != (sum & 0xffff))
			return JEDERR_BAD_XMIT_SUM;
	}

	// the first field is the design header
	const u8 *p = std::find(stx + 1, etx, '*');
	if (p == etx)
		return JEDERR_INVALID_DATA;
	++p;

	parse_state state;
	while (true)
	{
		while (p < etx && (*p == '\n' || *p == '\r' || *p == ' '))
			++p;
		if (p == etx)
			break;
		const u8 *const star = std::find(p, etx, '*');
		// Text left between the last '*' and ETX is an unterminated field.
		if (star == etx)
			return JEDERR_INVALID_DATA;
		if (!parse_field(p, star, *result, state))
			return JEDERR_INVALID_DATA;
		p = star + 1;
	}

	// A stated count wins over what the L fields reached, whether they stopped short or ran past
	// it.
	if (state.explicit_count)
		state.count = state.explicit_count;
	if (state.count > JED_MAX_FUSES)
		return JEDERR_INVALID_DATA;

	const u32 count = u32(state.count);
	result->fuse_count = count;
	const u32 used_bytes = (count + 7) / 8;
	// Clears what F or L set beyond the count, so that the fuse sum sees counted fuses only. With
	// 13 fuses, two bytes are used and the second is masked with 0x1f.
	if (count % 8)
		result->fuses[count / 8] &= u8((1 << (count % 8)) - 1);
	std::memset(result->fuses + used_bytes, 0, sizeof(result->fuses) - used_bytes);

	if (state.checksum && state.checksum != fuse_sum(*result, used_bytes))
		return JEDERR_BAD_FUSE_SUM;
	return JEDERR_NONE;
}


std::size_t jed_output(const jed_data *data, void *result, std::size_t length)
{
	if (!data || data->fuse_count > JED_MAX_FUSES)
		return 0;

	const u32 count = data->fuse_count;
	text_writer out(static_cast<u8 *>(result), length);

	out.put(std::string(1, char(STX)) + "JEDEC file generated by fusegen*\n");
	out.put(util::string_format("QF%d*\n", count));

	// The commoner of the two uniform byte values becomes the F default, 0 on a tie, so that more
	// groups can be left out below.
	const u8 *const whole_begin = data->fuses;
	const u8 *const whole_end = data->fuses + count / 8;
	const auto ones = std::count(whole_begin, whole_end, 0xff);
	const auto zeros = std::count(whole_begin, whole_end, 0x00);
	const u8 default_byte = (ones > zeros) ? 0xff : 0x00;
	out.put(util::string_format("F%d*\n", default_byte ? 1 : 0));

	for (u32 group = 0; group < count; group += 32)
	{
		const u8 *const bytes = data->fuses + group / 8;
		// The array length is a multiple of four bytes, so a short last group can be tested whole.
		// Stray bits past the count can at worst cause a line that was not needed.
		if (std::all_of(bytes, bytes + 4, [default_byte] (u8 b) { return b == default_byte; }))
			continue;
		std::string line = util::string_format("L%05d ", group);
		for (u32 fuse = group; fuse < std::min(group + 32, count); fuse++)
			line += ((data->fuses[fuse / 8] >> (fuse % 8)) & 1) ? '1' : '0';
		line += "*\n";
		out.put(line);
	}

	u32 checksum = fuse_sum(*data, count / 8);
	if (count % 8)
		checksum += data->fuses[count / 8] & ((1 << (count % 8)) - 1);
	out.put(util::string_format("C%04X*\n", checksum & 0xffff));

	// ETX goes in before sum() is read because the transmission sum includes it; the four digits
	// that follow are not part of it.
	out.put(std::string(1, char(ETX)));
	out.put(util::string_format("%04X", out.sum()));
	return out.size();
}


int jedbin_parse(const void *data, std::size_t length, jed_data *result)
{
	if (!result)
		return JEDERR_INVALID_DATA;
	std::memset(result, 0, sizeof(*result));
	if (!data || length < 4)
		return JEDERR_INVALID_DATA;

	const u8 *const bytes = static_cast<const u8 *>(data);
	const u32 count = (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | u32(bytes[3]);
	if (count == 0 || count > JED_MAX_FUSES)
		return JEDERR_INVALID_DATA;
	const std::size_t fuse_bytes = (count + 7) / 8;
	// The length is known to be at least 4 here, so the subtraction cannot wrap. Bytes after the
	// fuses are ignored.
	if (length - 4 < fuse_bytes)
		return JEDERR_INVALID_DATA;

	result->fuse_count = count;
	std::memcpy(result->fuses, bytes + 4, fuse_bytes);
	return JEDERR_NONE;
}


std::size_t jedbin_output(const jed_data *data, void *result, std::size_t length)
{
	if (!data || data->fuse_count > JED_MAX_FUSES)
		return 0;

	const u32 count = data->fuse_count;
	const std::size_t size = 4 + (count + 7) / 8;
	// A null or short buffer only asks for the size; at least that many bytes are needed for
	// anything to be written.
	if (!result || length < size)
		return size;

	u8 *const out = static_cast<u8 *>(result);
	out[0] = u8(count >> 24);
	out[1] = u8(count >> 16);
	out[2] = u8(count >> 8);
	out[3] = u8(count);
	std::memcpy(out + 4, data->fuses, size - 4);
	return size;
}
