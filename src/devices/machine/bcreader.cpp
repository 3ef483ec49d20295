// The barcode reader. The tables are the EAN/UPC number sets (ISO/IEC 15420)
// with each module written left to right, 1 for light and 0 for a bar.
#include "bcreader.h"

#include <algorithm>
#include <cstring>

DEFINE_DEVICE_TYPE(BARCODE_READER, barcode_reader_device, "bcreader", "Barcode Reader")

namespace {

// parity of EAN-13 digits 1-6 by the leading digit: 1 = odd (set A), 0 = even (set B)
const u8 bcread_parity_type[10][6] = {
	{ 1, 1, 1, 1, 1, 1 },
	{ 1, 1, 0, 1, 0, 0 },
	{ 1, 1, 0, 0, 1, 0 },
	{ 1, 1, 0, 0, 0, 1 },
	{ 1, 0, 1, 1, 0, 0 },
	{ 1, 0, 0, 1, 1, 0 },
	{ 1, 0, 0, 0, 1, 1 },
	{ 1, 0, 1, 0, 1, 0 },
	{ 1, 0, 1, 0, 0, 1 },
	{ 1, 0, 0, 1, 0, 1 }
};

// number set A: left half, odd parity
const u8 bcread_data_LO[10][7] = {
	{ 1, 1, 1, 0, 0, 1, 0 },
	{ 1, 1, 0, 0, 1, 1, 0 },
	{ 1, 1, 0, 1, 1, 0, 0 },
	{ 1, 0, 0, 0, 0, 1, 0 },
	{ 1, 0, 1, 1, 1, 0, 0 },
	{ 1, 0, 0, 1, 1, 1, 0 },
	{ 1, 0, 1, 0, 0, 0, 0 },
	{ 1, 0, 0, 0, 1, 0, 0 },
	{ 1, 0, 0, 1, 0, 0, 0 },
	{ 1, 1, 1, 0, 1, 0, 0 }
};

// number set B: left half, even parity
const u8 bcread_data_LE[10][7] = {
	{ 1, 0, 1, 1, 0, 0, 0 },
	{ 1, 0, 0, 1, 1, 0, 0 },
	{ 1, 1, 0, 0, 1, 0, 0 },
	{ 1, 0, 1, 1, 1, 1, 0 },
	{ 1, 1, 0, 0, 0, 1, 0 },
	{ 1, 0, 0, 0, 1, 1, 0 },
	{ 1, 1, 1, 1, 0, 1, 0 },
	{ 1, 1, 0, 1, 1, 1, 0 },
	{ 1, 1, 1, 0, 1, 1, 0 },
	{ 1, 1, 0, 1, 0, 0, 0 }
};

// number set C: right half
const u8 bcread_data_RE[10][7] = {
	{ 0, 0, 0, 1, 1, 0, 1 },
	{ 0, 0, 1, 1, 0, 0, 1 },
	{ 0, 0, 1, 0, 0, 1, 1 },
	{ 0, 1, 1, 1, 1, 0, 1 },
	{ 0, 1, 0, 0, 0, 1, 1 },
	{ 0, 1, 1, 0, 0, 0, 1 },
	{ 0, 1, 0, 1, 1, 1, 1 },
	{ 0, 1, 1, 1, 0, 1, 1 },
	{ 0, 1, 1, 0, 1, 1, 1 },
	{ 0, 0, 0, 1, 0, 1, 1 }
};

// The guards use the same polarity as the tables, so the side guard scans as bar, light, bar and
// the centre guard as light, bar, light, bar, light.
const u8 s_side_guard[3] = { 0, 1, 0 };
const u8 s_centre_guard[5] = { 1, 0, 1, 0, 1 };

// light polls before and after the code
constexpr int MARGIN = 61;

// Returns the position just past the copied modules, which lets encode chain its calls without an
// index. The caller must have count bytes of room at out.
u8 *put(u8 *out, const u8 *modules, int count)
{
	return std::copy(modules, modules + count, out);
}

} // anonymous namespace

barcode_reader_device::barcode_reader_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, BARCODE_READER, tag, owner, clock)
	, m_byte_data{}
	, m_pixel_data{}
	, m_byte_length(0)
	, m_pixel_length(0)
	, m_byte_count(0)
	, m_pixel_count(0)
	, m_new_code(0)
{
}

void barcode_reader_device::device_start()
{
	save_item(m_byte_data, "DATACH/m_byte_data").range(0, 9);
	save_item(m_pixel_data, "DATACH/m_pixel_data").range(0, 1);
	save_item(m_byte_length, "DATACH/m_byte_length").range(0, 13);
	save_item(m_pixel_length, "DATACH/m_pixel_length").range(0, 95);
	save_item(m_byte_count, "DATACH/m_byte_count").range(0, 13);
	// The top value is reached after the trailing margin of a 95-module code: 95 + 2 * 61 = 217.
	save_item(m_pixel_count, "DATACH/m_pixel_count").range(0, 95 + 2 * MARGIN);
	save_item(m_new_code, "DATACH/m_new_code").range(0, 1);
}

void barcode_reader_device::write_code(const char *code, int len)
{
	// a longer code would run past m_byte_data
	bool valid = code && ((len == 8) || (len == 12) || (len == 13));
	// valid is tested before code[i] is read, so a null code is never dereferenced.
	for (int i = 0; valid && (i < len); ++i)
		valid = (code[i] >= '0') && (code[i] <= '9');
	if (!valid)
	{
		logerror("Barcode of length %d ignored: only 8, 12 or 13 decimal digits make a code\n", len);
		return;
	}

	// A 12-digit code moves up one place behind a 0, so 036000291452 is stored as 0036000291452.
	// Its last digit stays correct, because the weights in encode then fall on the same digits and
	// the 0 adds nothing.
	int const start = (len == 12) ? 1 : 0;
	if (start)
		m_byte_data[0] = 0;
	for (int i = 0; i < len; ++i)
		m_byte_data[start + i] = u8(code[i] - '0');
	encode(len + start);
	m_new_code = 1;
}

// Draws 3 + 42 + 5 + 35 + 7 + 3 = 95 modules for 13 digits and 3 + 28 + 5 + 21 + 7 + 3 = 67 for 8,
// both within m_pixel_data. Every length but 13 takes the short branch, so the caller has to check
// it first.
void barcode_reader_device::encode(int len)
{
	u8 const *const d = m_byte_data;
	u8 *out = m_pixel_data;
	int sum;
	out = put(out, s_side_guard, 3);
	if (len == 13)
	{
		// The leading digit is not drawn; it selects the parity row. A leading 4 selects 1, 0, 1,
		// 1, 0, 0, so digits 1, 3 and 4 use set A and digits 2, 5 and 6 use set B.
		for (int i = 1; i < 7; ++i)
			out = put(out, bcread_parity_type[d[0]][i - 1] ? bcread_data_LO[d[i]] : bcread_data_LE[d[i]], 7);
		out = put(out, s_centre_guard, 5);
		for (int i = 7; i < 12; ++i)
			out = put(out, bcread_data_RE[d[i]], 7);
		// Weights run 1, 3, 1, 3 from the left: 400638133393 gives 20 + 3 * 23 = 89, hence check
		// digit 1.
		sum = 0;
		for (int i = 0; i < 12; ++i)
			sum += (i & 1) ? 3 * d[i] : d[i];
	}
	else
	{
		for (int i = 0; i < 4; ++i)
			out = put(out, bcread_data_LO[d[i]], 7);
		out = put(out, s_centre_guard, 5);
		for (int i = 4; i < 7; ++i)
			out = put(out, bcread_data_RE[d[i]], 7);
		// The short code starts with weight 3 instead: 7351353 gives 3 * 18 + 9 = 63, hence check
		// digit 7.
		sum = 0;
		for (int i = 0; i < 7; ++i)
			sum += (i & 1) ? d[i] : 3 * d[i];
	}
	// The outer remainder turns 10 into 0 when the sum is a multiple of ten.
	int const check = (10 - (sum % 10)) % 10;
	// A mismatch is only logged. The bars carry the computed digit, while m_byte_data keeps the
	// one supplied.
	if (check != d[len - 1])
		logerror("WARNING: wrong checksum detected in the barcode! chksum %d last digit %d\n", check, d[len - 1]);
	out = put(out, bcread_data_RE[check], 7);
	out = put(out, s_side_guard, 3);
	m_byte_length = len;
	m_pixel_length = int(out - m_pixel_data);
}

// For a 95-module code, polls 1 to 61 are light, 62 to 156 give the modules and 157 to 217 are
// light again; poll 218 returns 0, rewinds and ends the scan.
int barcode_reader_device::read_pixel()
{
	if (!m_new_code)
		return 0;
	int const n = m_pixel_count;
	if (n < MARGIN)
	{
		++m_pixel_count;
		return 1;
	}
	if (n < m_pixel_length + MARGIN)
	{
		++m_pixel_count;
		return m_pixel_data[n - MARGIN];
	}
	if (n < m_pixel_length + 2 * MARGIN)
	{
		++m_pixel_count;
		return 1;
	}
	m_pixel_count = 0;
	m_new_code = 0;
	return 0;
}

// The end is signalled by one extra read that returns 0 and rewinds. A digit can be 0 too, so the
// value alone does not tell the two apart.
u8 barcode_reader_device::read_code()
{
	if (!m_new_code)
		return 0;
	if (m_byte_count < m_byte_length)
		return m_byte_data[m_byte_count++];
	m_byte_count = 0;
	m_new_code = 0;
	return 0;
}
