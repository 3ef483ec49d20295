// The barcode reader against the modules and digits zint prints for the same
// codes: whole scans with their margins, digit reads, a wrong check digit, a
// code replaced mid-scan, a reset, refused codes and the saved items.
#include "machine/bcreader.h"

#include "emu_test_support.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Wraps a machine with the reader "bc" as its added device and turns the reader's calls into
// strings and vectors that the tests can compare whole.
class reader_machine
{
public:
	reader_machine()
		: m_machine([] (machine_config &config, device_t &) { config.device_add("bc", BARCODE_READER, 0); })
	{
		// Logging goes on before the start, so a message logged while the machine starts would
		// show up in log() too.
		m_machine.enable_logging();
		m_machine.start();
	}

	barcode_reader_device &reader() { return m_machine.device<barcode_reader_device>("bc"); }
	mini_machine &machine() { return m_machine; }
	void write(const std::string &code) { reader().write_code(code.c_str(), int(code.size())); }
	// Each read_pixel call moves the scan on by one module, so a poll uses up what it returns and
	// the next poll continues behind it.
	std::vector<int> poll(int count)
	{
		std::vector<int> result;
		for (int i = 0; i < count; ++i)
			result.push_back(reader().read_pixel());
		return result;
	}
	const std::vector<std::string> &log() const { return m_machine.log(); }

private:
	mini_machine m_machine;
};

// zint's modules for the digits (it adds the check digit), 1 = bar, turned into 1 = light
std::vector<int> zint_light_modules(const std::string &digits, std::size_t count)
{
	std::istringstream hex(vexo_test::run_command("zint --dump -b EANX -d " + digits));
	std::vector<int> result;
	std::string byte;
	while (hex >> byte)
	{
		// The width comes from the number of hex digits, not from the value, so leading zeros
		// still yield modules: "05" is 00000101 and gives 1 1 1 1 1 0 1 0.
		int const value = std::stoi(byte, nullptr, 16);
		int const bits = int(byte.size()) * 4;
		for (int bit = bits - 1; bit >= 0; --bit)
			result.push_back(((value >> bit) & 1) ? 0 : 1);
	}
	// Short output gives an empty vector. The resize below would otherwise pad it with zeros,
	// which stand for bars.
	if (result.size() < count)
		return {};
	// Whole hex digits carry spare bits: 95 modules need 24 digits, which hold 96 bits, and 67
	// need 17, which hold 68. The surplus is cut off.
	result.resize(count);
	return result;
}

// the digits zint prints under the code, its check digit among them
std::string zint_digits(const std::string &digits)
{
	std::string const svg = vexo_test::run_command("zint -b EANX --filetype=svg --direct -d " + digits);
	std::string result;
	for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1))
	{
		// Going on from the tag to its '>' skips the attributes, whose numbers would otherwise be
		// taken for digits of the code.
		std::size_t const open = svg.find('>', at);
		std::size_t const close = svg.find("</text>", open);
		for (std::size_t i = open + 1; i < close; ++i)
		{
			if (std::isdigit(static_cast<unsigned char>(svg[i])))
				result += svg[i];
		}
	}
	return result;
}

std::vector<int> light(int count) { return std::vector<int>(std::size_t(count), 1); }

std::vector<int> concat(std::vector<int> a, const std::vector<int> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

} // anonymous namespace

TEST(Bcreader, ScansMatchZintForEveryLeadingDigitAndForEan8)
{
	struct scan_case { const char *input; std::size_t digits; int modules; };
	// The inputs lack the check digit, so 12 digits become 13 and 7 become 8. An EAN-13 symbol
	// shows its first digit only through the choice of left-hand patterns, hence one row for each
	// value from 0 to 9. The widths are 3 + 42 + 5 + 42 + 3 = 95 and 3 + 28 + 5 + 28 + 3 = 67.
	const scan_case cases[] = {
		{ "012345678905", 13, 95 }, { "123456789012", 13, 95 }, { "290000000001", 13, 95 },
		{ "376104250021", 13, 95 }, { "400638133393", 13, 95 }, { "501234567890", 13, 95 },
		{ "697123456789", 13, 95 }, { "789012345678", 13, 95 }, { "890123456789", 13, 95 },
		{ "978020137962", 13, 95 },
		{ "9638507", 8, 67 }, { "0000000", 8, 67 }, { "5512345", 8, 67 },
	};
	ASSERT_TRUE(vexo_test::have_command("zint"));
	for (const scan_case &c : cases)
	{
		SCOPED_TRACE(c.input);
		std::string const code = zint_digits(c.input);
		ASSERT_EQ(c.digits, code.size()) << code;
		std::vector<int> const modules = zint_light_modules(c.input, std::size_t(c.modules));
		ASSERT_EQ(std::size_t(c.modules), modules.size());

		reader_machine m;
		m.write(code);
		EXPECT_EQ(concat(concat(light(61), modules), light(61)), m.poll(61 + c.modules + 61));
		// the scan ends on one 0, and stays ended
		EXPECT_EQ(std::vector<int>(3, 0), m.poll(3));
		// The finished scan has ended the digit reads as well: none was taken yet, and still
		// read_code gives 0.
		EXPECT_EQ(0, m.reader().read_code());
		EXPECT_TRUE(m.log().empty());
		// the next code scans from its start
		m.write(code);
		EXPECT_EQ(light(61), m.poll(61));
		EXPECT_EQ(modules[0], m.reader().read_pixel());
	}
}

TEST(Bcreader, DigitReadsAndUpcA)
{
	reader_machine m;
	std::string const upc = zint_digits("03600029145");
	ASSERT_EQ(13u, upc.size());
	// a 12-digit UPC-A code is the EAN-13 code with a leading 0
	m.write(upc.substr(1));
	std::string read;
	for (int i = 0; i < 13; ++i)
		read += char('0' + m.reader().read_code());
	EXPECT_EQ(upc, read);
	// The 14th read is the one that ends the code: it returns 0 and clears the pending flag, so
	// the pixel read after it gives 0 although no pixel was polled before.
	EXPECT_EQ(0, m.reader().read_code());
	EXPECT_EQ(0, m.reader().read_pixel());
	EXPECT_EQ(0, m.reader().read_code());
	EXPECT_TRUE(m.log().empty());

	// the digit reads and the scan share the pending flag
	m.write(upc.substr(1));
	EXPECT_EQ(light(61), m.poll(61));
	EXPECT_EQ(zint_light_modules(upc.substr(0, 12), 95), m.poll(95));
	read.clear();
	for (int i = 0; i < 13; ++i)
		read += char('0' + m.reader().read_code());
	EXPECT_EQ(upc, read);
	// Thirteen digit reads leave the code pending, so the trailing margin still reads light. The
	// two reads have separate positions: 156 pixels did not move the digits on.
	EXPECT_EQ(light(61), m.poll(61));
	EXPECT_EQ(std::vector<int>(2, 0), m.poll(2));
}

TEST(Bcreader, WrongCheckDigitIsLoggedAndScansWithTheRightOne)
{
	for (const char *input : { "400638133393", "9638507" })
	{
		SCOPED_TRACE(input);
		std::string code = zint_digits(input);
		int const right = code.back() - '0';
		// Adding 3 modulo 10 can't give the right digit back: 1 becomes 4 for the first input, 4
		// becomes 7 for the second.
		int const wrong = (right + 3) % 10;
		code.back() = char('0' + wrong);
		int const count = int(code.size() == 13 ? 95 : 67);
		reader_machine m;
		m.write(code);
		char line[120];
		std::snprintf(line, sizeof(line), "[:bc] WARNING: wrong checksum detected in the barcode! chksum %d last digit %d\n", right, wrong);
		EXPECT_EQ(std::vector<std::string>{ line }, m.log());
		m.poll(61);
		EXPECT_EQ(zint_light_modules(input, std::size_t(count)), m.poll(count));
		// the digits keep the one supplied
		for (std::size_t i = 0; i + 1 < code.size(); ++i)
			m.reader().read_code();
		EXPECT_EQ(wrong, m.reader().read_code());
	}
}

TEST(Bcreader, SecondCodeMidScanKeepsThePosition)
{
	std::string const first = zint_digits("400638133393");
	std::string const second = zint_digits("9638507");
	std::vector<int> const second_modules = zint_light_modules("9638507", 67);
	reader_machine m;
	m.write(first);
	m.poll(100);
	m.write(second);
	// poll 100 is module 39 of whatever code is pending
	std::vector<int> expected(second_modules.begin() + 39, second_modules.end());
	// 28 modules are left (67 - 39), then the margin of 61 and the closing 0, which makes 90
	// polls.
	EXPECT_EQ(concat(concat(expected, light(61)), { 0 }), m.poll(int(expected.size()) + 61 + 1));

	// and an EAN-8 scan past its end when an EAN-13 code arrives continues in that code
	m.write(second);
	// 150 polls are 61 + 67 + 22, so the scan is in the trailing margin. In an EAN-13 code the
	// same position is module 150 - 61 = 89, with 6 modules to go.
	m.poll(150);
	m.write(first);
	std::vector<int> const first_modules = zint_light_modules("400638133393", 95);
	EXPECT_EQ(std::vector<int>(first_modules.begin() + 89, first_modules.end()), m.poll(6));
}

TEST(Bcreader, PendingCodeSurvivesReset)
{
	std::vector<int> const modules = zint_light_modules("9638507", 67);
	reader_machine m;
	m.write(zint_digits("9638507"));
	m.poll(70);
	m.machine().reset();
	// 70 polls had passed the margin and 9 modules, so the scan goes on at module 9 after the
	// reset.
	EXPECT_EQ(std::vector<int>(modules.begin() + 9, modules.end()), m.poll(67 - 9));
}

TEST(Bcreader, RefusedCodesAreLoggedAndChangeNothing)
{
	reader_machine m;
	// Too short, too long, a letter among twelve characters, empty, and a space as the ninth
	// character. With the null pointer below that makes six refusals and six log lines.
	for (const char *code : { "1234567", "12345678901234", "123456789o12", "", "12345678 " })
		m.write(code);
	m.reader().write_code(nullptr, 8);
	EXPECT_EQ(6u, m.log().size());
	EXPECT_EQ("[:bc] Barcode of length 7 ignored: only 8, 12 or 13 decimal digits make a code\n", m.log().front());
	EXPECT_EQ(0, m.reader().read_pixel());
	EXPECT_EQ(0, m.reader().read_code());

	// a refused code mid-scan leaves the pending one as it was
	std::string const code = zint_digits("9638507");
	m.write(code);
	m.poll(61);
	m.write("99999999999999");
	EXPECT_EQ(zint_light_modules("9638507", 67), m.poll(67));
}

TEST(Bcreader, SavedItemsAndState)
{
	reader_machine m;
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.reader()))
		names.push_back(item.item);
	// Only the first seven items are compared. A shorter list would be padded with empty names and
	// fail.
	names.resize(7);
	EXPECT_EQ((std::vector<std::string>{ "DATACH/m_byte_data", "DATACH/m_pixel_data", "DATACH/m_byte_length", "DATACH/m_pixel_length",
			"DATACH/m_byte_count", "DATACH/m_pixel_count", "DATACH/m_new_code" }), names);

	save_manager &save = m.machine().machine().save();
	save.allow_registration(false);
	m.write(zint_digits("400638133393"));
	m.poll(80);
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));
	// 217 polls cover both margins and the 95 modules, so 137 are left after 80. The 138th is the
	// closing 0.
	std::vector<int> const rest = m.poll(138);
	m.write(zint_digits("9638507"));
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(rest, m.poll(138));
	EXPECT_EQ(0, m.reader().read_pixel());
}
