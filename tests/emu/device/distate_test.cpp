// The state interface: entries, lookup by index, the display-format language.
#include "emu_test_support.h"

#include "device/distate.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// A minimal device with the state mix-in serves as the test subject, and the tests register
// entries on it directly through state_add, then read them back by index as integers, as text or
// as doubles. The entries refer to variables local to a test, so a write on one side shows up on
// the other without copying. Most tests use the fixture's device, which is never started; the two
// start cases build their own machine, because registration then has to happen inside
// device_start. Expected numbers come from hand-made tables or from the C library's printf.
DECLARE_DEVICE_TYPE(TEST_STATE, state_test_device)

// A device with the state mix-in: registers what the test asks for at start,
// records its hooks and exports a chosen text.
class state_test_device : public device_t, public device_state_interface
{
public:
	state_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_STATE, tag, owner, clock)
		, device_state_interface(mconfig, *this)
	{
	}

	// Runs inside device_start, so it has to be set while the machine is being configured, before
	// start is called.
	std::function<void (state_test_device &)> registrations;
	// Lets a test change the backing variable at the moment of export, which proves that the
	// export happens before the value is read.
	std::function<void (const device_state_entry &)> on_export;
	std::string exported_text;
	// Call log in order, with the entry index in the text, such as "export 3"; a test compares the
	// whole list, so an extra call fails as surely as a lost one.
	std::vector<std::string> hooks;

protected:
	void device_start() override
	{
		// Calling an empty std::function throws std::bad_function_call, so the test without
		// registrations must skip it to reach the framework's own error.
		if (registrations)
			registrations(*this);
	}

	void state_import(const device_state_entry &entry) override
	{
		hooks.push_back("import " + std::to_string(entry.index()));
	}

	void state_export(const device_state_entry &entry) override
	{
		hooks.push_back("export " + std::to_string(entry.index()));
		if (on_export)
			on_export(entry);
	}

	void state_string_export(const device_state_entry &entry, std::string &str) const override
	{
		(void)entry;
		// Replaces the string whatever the entry is and ignores its width; padding and cutting
		// belong to the formatter, which turns "AB" into "AB  " and "ABCDEF" into "ABCD" for %4s.
		str = exported_text;
	}
};

// The declaration has to precede the class because the constructor names TEST_STATE, while the
// definition needs the complete class and so follows it.
DEFINE_DEVICE_TYPE(TEST_STATE, state_test_device, "test_state", "Test State Device")

// A floating-point value, as a core with an FPU registers one.
class float_entry : public device_state_entry
{
public:
	// Keeps a reference to the caller's double, so later changes are seen at the next read. The
	// mask covers all 64 bits, and the float flag makes the entry show entry_dvalue instead of an
	// integer.
	float_entry(int index, const char *symbol, double &data, device_state_interface *dev)
		: device_state_entry(index, symbol, sizeof(double), ~u64(0), STATE_FLAG_FLOAT, dev)
		, m_data(data)
	{
	}

protected:
	double entry_dvalue() const override { return m_data; }

private:
	double &m_data;
};

// The attribute has the compiler check arguments against the format. It sits on a separate
// declaration because GCC rejects it on a function definition.
std::string c_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string c_format(const char *format, ...)
{
	char buffer[128];
	va_list args;
	va_start(args, format);
	// vsnprintf cuts at the buffer size; the longest result needed here, 22 octal digits, is far
	// below 128.
	std::vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	return buffer;
}

class DeviceState : public testing::Test
{
protected:
	mini_machine m{ [] (machine_config &config, device_t &) { config.device_add("cpu", TEST_STATE, 0); } };
	// Bound from m, so it must stay declared after it: members are initialised in declaration
	// order. The device is not started, which is why a test may begin with no entries although a
	// start would then be fatal.
	state_test_device &dev = m.device<state_test_device>("cpu");
};


TEST_F(DeviceState, FormatsTheValueAsTheFormatSays)
{
	struct format_case
	{
		u64 mask;
		const char *format; // null keeps the format derived from the mask
		u64 value;
		const char *exported;
		const char *text;
		// Sum of literal characters and conversion widths, not the length of the text: "[%2X:%1s]"
		// gives 1+2+1+1+1 = 6, and "%8X" gives 8 although 0x1234 prints as four characters.
		int max_length;
	};
	// The mask sets the digit count of the default format and the sign bit for %d: 0x3ff has ten
	// bits and gives three hex digits, and 0xff under mask 0xff reads as -1. Zero padding stops at
	// the digits a 64-bit value can need, 16 in hex and 22 in octal, and spaces fill the rest, so
	// %020X starts with four spaces. Without a zero flag numbers are not padded. A conversion cut
	// off by the end of the format, as in "A%4", prints nothing and adds no width.
	format_case const cases[] = {
		{ 0xffffffff, nullptr, 0x1234, "", "00001234", 8 },
		{ 0xffffffff, "%8X", 0x1234, "", "1234", 8 },
		{ 0xffffffff, "%020X", 1, "", "    0000000000000001", 20 },
		{ 0xff, "%3d", 0xff, "", "-1", 3 },
		{ 0xff, "%3d", 0x7f, "", "127", 3 },
		{ 0xff, "%+4d", 5, "", "+5", 4 },
		{ 0xff, "%03d", 0xff, "", "-01", 3 },
		{ 0xff, "%4s", 0, "AB", "AB  ", 4 },
		{ 0xff, "%4s", 0, "ABCDEF", "ABCD", 4 },
		{ 0xffff, nullptr, 0xab, "", "00AB", 4 },
		{ 0x3ff, nullptr, 0x3ff, "", "3FF", 3 },
		{ 0x1, nullptr, 1, "", "1", 1 },
		{ ~u64(0), nullptr, ~u64(0), "", "FFFFFFFFFFFFFFFF", 16 },
		{ ~u64(0), "%20u", ~u64(0), "", "18446744073709551615", 20 },
		{ ~u64(0), "%022O", ~u64(0), "", "1777777777777777777777", 22 },
		{ ~u64(0), "%024O", 8, "", "  0000000000000000000010", 24 },
		{ 0xffff, "%6u", 0, "", "0", 6 },
		{ 0xffff, "PC=%04X%%", 0x12, "", "PC=0012%", 8 },
		{ 0xffff, "A%4", 0x12, "", "A", 1 },
		{ 0xffff, "[%2X:%1s]", 0x12, "Q", "[12:Q]", 6 },
		// every conversion starts from the entry's value and prints its own width
		{ 0xff, "%4X %4X", 0x12, "", "12 12", 9 },
		{ 0xff, "%3d/%02X", 0xff, "", "-1/FF", 6 },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(c.format ? c.format : "(default)");
		u64 data = c.value;
		dev.exported_text = c.exported;
		// Index 1 is registered again in each round; at this index the newest entry is the one
		// that lookup finds.
		device_state_entry &entry = dev.state_add(1, "R", data).set_mask(c.mask);
		if (c.format)
			entry.formatstr(c.format);
		EXPECT_EQ(c.text, dev.state_string(1));
		EXPECT_EQ(c.max_length, dev.state_string_max_length(1));
	}
}

TEST_F(DeviceState, MalformedFormatsAreFatal)
{
	struct error_case
	{
		u64 mask;
		const char *format;
		u64 value;
		const char *message;
	};
	error_case const cases[] = {
		{ 0xff, "%1d", 0x80, "Width required for %u formats\n" },
		{ 0xff, "%4Q", 0, "Unknown format character 'Q'\n" },
		{ 0xff, "%-4X", 0, "Unknown format character '-'\n" },
		{ 0xff, "%4.2X", 0, "Unknown format character '.'\n" },
		{ 0xff, "%X", 0, "Width required for %X formats\n" },
		{ 0xff, "%0O", 0, "Width required for %O formats\n" },
		{ 0xff, "%u", 0, "Width required for %u formats\n" },
		{ 0xff, "%+d", 0, "Width required for %d formats\n" },
		{ 0xff, "ab%s", 0, "Width required for %s formats\n" },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE(c.format);
		u64 data = c.value;
		device_state_entry &entry = dev.state_add(1, "R", data).set_mask(c.mask);
		// The error comes from formatstr itself, not from a later read, so a format is tried
		// against the current value when it is set. For "%1d" and 0x80 that value is -128, whose
		// sign uses up the single column.
		EXPECT_EQ(c.message, fatal_text([&entry, &c] { entry.formatstr(c.format); }));
	}

	// a format that passed with a positive value fails once the sign needs its width
	u8 data = 1;
	// The value is 1 here, so one column is enough and the format is accepted; the failure can
	// then come only from state_string.
	dev.state_add(2, "S", data).formatstr("%1d");
	EXPECT_EQ("1", dev.state_string(2));
	data = 0x80;
	EXPECT_EQ("Width required for %u formats\n", fatal_text([this] { dev.state_string(2); }));
}

TEST_F(DeviceState, NumbersMatchTheCLibrary)
{
	// The fixed seed gives the same sequence in each run, so a failure can be repeated.
	std::mt19937_64 random(20240611);
	for (int i = 0; i < 2000; ++i)
	{
		int const bits = 1 + int(random() % 64);
		// Shifting a 64-bit one by 64 is undefined, so the full mask is a case of its own.
		u64 const mask = (bits == 64) ? ~u64(0) : ((u64(1) << bits) - 1);
		// The random shift spreads the values over all magnitudes; without it nearly all would
		// fill the mask's upper bits and short numbers would hardly occur.
		u64 const value = (random() >> (random() % 64)) & mask;
		// Sign-extends by hand from the mask's top bit. The magnitude is lowered by one before
		// negation and restored after it, so that the most negative value fits: with an 8-bit
		// mask, 0x80 gives 0x80 - 1 = 127, then -127 - 1 = -128. With 64 bits, negating the
		// magnitude directly would overflow s64.
		s64 const signed_value = (value > (mask >> 1)) ? -s64(((0U - value) & mask) - 1) - 1 : s64(value);
		int const hexwidth = 1 + int(random() % 16);
		// Starts at 2 because a sign takes one column and a width of 1 would then be fatal. Digits
		// beyond the width are still printed, as in C.
		int const decwidth = 2 + int(random() % 19);
		int const octwidth = 1 + int(random() % 22);

		// Each pair holds a format in the entry's language and the text C gives for it: with
		// hexwidth 8, "%%0%dX" becomes "%08X". Formats without a zero flag are compared with an
		// unpadded C conversion, since the entry does not pad them.
		struct { std::string format; std::string expected; } const checks[] = {
			{ c_format("%%0%dX", hexwidth), c_format("%0*" PRIX64, hexwidth, value) },
			{ c_format("%%%dX", hexwidth), c_format("%" PRIX64, value) },
			{ c_format("%%0%du", decwidth), c_format("%0*" PRIu64, decwidth, value) },
			{ c_format("%%%du", decwidth), c_format("%" PRIu64, value) },
			{ c_format("%%0%dO", octwidth), c_format("%0*" PRIo64, octwidth, value) },
			{ c_format("%%0%dd", decwidth), c_format("%0*" PRId64, decwidth, signed_value) },
			{ c_format("%%+0%dd", decwidth), c_format("%+0*" PRId64, decwidth, signed_value) },
			{ c_format("%%%dd", decwidth), c_format("%" PRId64, signed_value) },
		};
		u64 data = value;
		device_state_entry &entry = dev.state_add(i, "R", data).set_mask(mask);
		for (auto const &check : checks)
		{
			entry.formatstr(check.format.c_str());
			ASSERT_EQ(check.expected, entry.format("")) << check.format << " of " << value << " in mask " << mask;
		}
	}
}

TEST_F(DeviceState, DefaultFormatFollowsTheMask)
{
	u32 data = 0x2a;
	device_state_entry &entry = dev.state_add(0, "R", data);
	EXPECT_EQ(4, entry.datasize());
	EXPECT_EQ(0xffffffffU, entry.datamask());
	EXPECT_EQ(8, dev.state_string_max_length(0));
	entry.set_mask(0x3ff);
	EXPECT_EQ("02A", dev.state_string(0));
	// The default format takes its digit count from the mask, so a zero mask is fatal while that
	// format is in use, and accepted once an explicit one is set.
	EXPECT_EQ("R state entry requires a nonzero mask\n", fatal_text([&entry] { entry.set_mask(0); }));

	// an explicit format stays, whatever the mask
	entry.formatstr("%2X").set_mask(0xffff);
	EXPECT_EQ("2A", dev.state_string(0));
	EXPECT_NO_THROW(entry.set_mask(0));
}

TEST_F(DeviceState, CustomStringFlagFollowsTheFormat)
{
	u8 data = 0x12;
	// The index is written as -4 and read back as STATE_GENERIC_FLAGS, which pins the constant's
	// value too.
	device_state_entry &entry = dev.state_add(-4, "GENFLAGS", data).formatstr("%8s");
	dev.exported_text = "Z..C";
	EXPECT_EQ("Z..C    ", dev.state_string(STATE_GENERIC_FLAGS));
	// Dropping %s must also end the use of the exported text, or "Z..C" would still appear in
	// place of the number.
	entry.formatstr("%02X");
	EXPECT_EQ("12", dev.state_string(STATE_GENERIC_FLAGS));
}

TEST_F(DeviceState, FloatEntriesShowTheirDoubleValue)
{
	double data = 3.5;
	dev.state_add(std::make_unique<float_entry>(7, "FP0", data, &dev));
	// Float entries default to twelve columns, left-aligned: 3.5 is followed by nine spaces.
	EXPECT_EQ(c_format("%-12G", 3.5), dev.state_string(7));
	data = -1.25e-30;
	EXPECT_EQ(c_format("%-12G", -1.25e-30), dev.state_string(7));
	EXPECT_EQ(12, dev.state_string_max_length(7));
}

TEST_F(DeviceState, WritesAreMaskedAndSignExtended)
{
	u64 wide = 0;
	dev.state_add(0, "W", wide).set_mask(0xff).set_import_sign_extend();
	// Bit 7 is the top bit of the mask, so 0x80 is stored with all higher bits set, while reading
	// masks it back to 0x80. In 0x17f the mask drops bit 8 and bit 7 is clear, so 0x7f is stored.
	dev.set_state_int(0, 0x80);
	EXPECT_EQ(0xffffffffffffff80U, wide);
	EXPECT_EQ(0x80U, dev.state_int(0));
	dev.set_state_int(0, 0x17f);
	EXPECT_EQ(0x7fU, wide);

	u8 narrow = 0;
	dev.state_add(1, "N", narrow);
	dev.set_state_int(1, 0x1ff);
	EXPECT_EQ(0xff, narrow);

	int negative = -1;
	s64 longer = -2;
	dev.state_add(2, "I", negative);
	dev.state_add(3, "L", longer).set_mask(0xfffff);
	// Signed variables read back zero-extended to their mask: -1 in an int gives 0xffffffff, and
	// -2 under a 20-bit mask gives 0xffffe.
	EXPECT_EQ(0xffffffffU, dev.state_int(2));
	EXPECT_EQ(0xffffeU, dev.state_int(3));
	device_state_entry const *const entry = dev.state_find_entry(2);
	ASSERT_NE(nullptr, entry);
	EXPECT_EQ(&negative, entry->dataptr());
	EXPECT_EQ(~u64(0) >> 32, entry->datamask());
}

TEST_F(DeviceState, DoubleWritesConvertWithoutOverflow)
{
	// Fractions are cut toward zero, negatives are stored in two's complement, and values from
	// 2^63 up to 2^64 keep their unsigned form. Beyond the ends the result saturates, and NaN
	// gives 0. Doubles just below 2^64 lie 2048 apart, so 2^64 - 2048 is the largest one that must
	// still convert exactly.
	struct { double value; u64 expected; } const cases[] = {
		{ 1.9, 1 },
		{ -0.5, 0 },
		{ -1.0, ~u64(0) },
		{ -2.0, ~u64(0) - 1 },
		{ 0x1p63, u64(1) << 63 },
		{ 0x1p64 - 2048.0, ~u64(0) - 2047 },
		{ 0x1p64, ~u64(0) },
		{ 1e300, ~u64(0) },
		{ INFINITY, ~u64(0) },
		{ -0x1p63, u64(1) << 63 },
		{ -1e300, u64(1) << 63 },
		{ -INFINITY, u64(1) << 63 },
		{ NAN, 0 },
	};
	u64 data = 0;
	device_state_entry &entry = dev.state_add(0, "D", data);
	for (auto const &c : cases)
	{
		entry.set_dvalue(c.value);
		EXPECT_EQ(c.expected, data) << c.value;
	}
}

TEST_F(DeviceState, PseudoRegistersCallTheirFunctions)
{
	u16 backing = 0x1234;
	std::vector<u16> written;
	dev.state_add<u16>(5, "PSEUDO", [&backing] { return backing; }, [&written] (u16 value) { written.push_back(value); });
	EXPECT_EQ(0x1234U, dev.state_int(5));
	// The value is narrowed to the entry's type before the setter sees it: 0x12345 arrives as
	// 0x2345.
	dev.set_state_int(5, 0x12345);
	EXPECT_EQ(std::vector<u16>{ 0x2345 }, written);
	EXPECT_EQ(nullptr, dev.state_find_entry(5)->dataptr());

	// signed getters read zero-extended
	dev.state_add<s8>(6, "NEG", [] { return s8(-1); }, nullptr);
	EXPECT_EQ(0xffU, dev.state_int(6));
	EXPECT_THROW(dev.set_state_int(6, 1), std::bad_function_call);
	// Registering without a getter is accepted; the exception comes at the read.
	dev.state_add<u32>(7, "NOGET", nullptr, nullptr);
	EXPECT_THROW(dev.state_int(7), std::bad_function_call);
}

TEST_F(DeviceState, ExportAndImportHooksFrameTheAccess)
{
	u32 data = 1;
	// The variable starts at 1, so reading 0x55 shows that the hook ran before the read.
	dev.on_export = [&data] (const device_state_entry &) { data = 0x55; };
	dev.state_add(3, "E", data).set_export();
	dev.state_add(4, "I", data).set_import();
	dev.state_add(5, "P", data);

	EXPECT_EQ(0x55U, dev.state_int(3));
	dev.set_state_int(4, 9);
	EXPECT_EQ(9U, data);
	// Entry 3 is flagged for export alone, so this write leaves no import in the log.
	dev.set_state_int(3, 10);
	EXPECT_EQ(0x0aU, dev.state_int(5));
	// Formatting does not trigger an export: the hook would have set 0x55 again and added a second
	// line to the log.
	EXPECT_EQ("0000000A", dev.state_string(3));
	EXPECT_EQ(std::vector<std::string>({ "export 3", "import 4" }), dev.hooks);
}

TEST_F(DeviceState, LooksUpByIndex)
{
	// Distinct values tell which duplicate was found. At index 300 the first entry wins, at 256
	// the last one does, and all four stay in the list.
	u32 first = 1, second = 2, third = 3, fourth = 4;
	dev.state_add(300, "A", first);
	dev.state_add(300, "B", second);
	dev.state_add(256, "C", third);
	dev.state_add(256, "D", fourth);

	EXPECT_EQ(1U, dev.state_int(300));
	EXPECT_EQ(4U, dev.state_int(256));
	EXPECT_STREQ("A", dev.state_find_entry(300)->symbol());
	EXPECT_EQ(4U, dev.state_entries().size());

	EXPECT_EQ(nullptr, dev.state_find_entry(301));
	EXPECT_EQ(nullptr, dev.state_find_entry(-5));
	EXPECT_EQ(0U, dev.state_int(301));
	EXPECT_EQ("???", dev.state_string(301));
	EXPECT_EQ(3, dev.state_string_max_length(301));
	EXPECT_NO_THROW(dev.set_state_int(301, 5));
	EXPECT_EQ(0U, dev.state_int(-1));
}

TEST_F(DeviceState, GenericEntriesGetTheirSymbols)
{
	u32 pc = 0x8000, pcbase = 0x7ffc, sp = 0x100, flags = 0;
	// Of the four generic entries the program counter keeps the symbol it was given; the other
	// three get fixed names, so "PCB" becomes "CURPC".
	dev.state_add(STATE_GENERIC_PC, "GENPC", pc);
	dev.state_add(STATE_GENERIC_PCBASE, "PCB", pcbase);
	dev.state_add(STATE_GENERIC_SP, "GENSP", sp);
	dev.state_add(STATE_GENERIC_FLAGS, "GENFLAGS", flags).set_hidden();

	EXPECT_STREQ("GENPC", dev.state_find_entry(STATE_GENERIC_PC)->symbol());
	EXPECT_STREQ("CURPC", dev.state_find_entry(STATE_GENERIC_PCBASE)->symbol());
	EXPECT_STREQ("CURSP", dev.state_find_entry(STATE_GENERIC_SP)->symbol());
	EXPECT_STREQ("CURFLAGS", dev.state_find_entry(STATE_GENERIC_FLAGS)->symbol());
	EXPECT_FALSE(dev.state_find_entry(STATE_GENERIC_FLAGS)->visible());
	EXPECT_TRUE(dev.state_find_entry(STATE_GENERIC_SP)->visible());
	EXPECT_EQ(0x8000U, dev.state_int(STATE_GENERIC_PC));
	EXPECT_EQ(0x7ffcU, dev.pcbase());
}

TEST_F(DeviceState, DividersStayOutOfTheTable)
{
	u32 data = 7;
	dev.state_add(0, "R", data);
	// Shares index 0 with the register and is added after it, yet lookup must still return the
	// register's 7. The divider does count in the entry list.
	device_state_entry &divider = dev.state_add(std::make_unique<device_state_entry>(0, &dev));
	EXPECT_TRUE(divider.divider());
	EXPECT_STREQ("", divider.symbol());
	EXPECT_EQ(7U, dev.state_int(0));
	EXPECT_EQ("", divider.format("", true));
	EXPECT_EQ(2U, dev.state_entries().size());
}

TEST_F(DeviceState, BadArgumentsAreRefused)
{
	u32 data = 0;
	EXPECT_THROW(dev.state_add(0, nullptr, data), std::invalid_argument);
	EXPECT_THROW(dev.state_add(std::unique_ptr<device_state_entry>()), std::invalid_argument);
	device_state_entry &entry = dev.state_add(0, "R", data);
	EXPECT_THROW(entry.formatstr(nullptr), std::invalid_argument);
	// Refused calls must leave nothing behind, so the one valid entry is all there is.
	EXPECT_EQ(1U, dev.state_entries().size());

	// widths far beyond any display are held to a bound instead of overflowing
	entry.formatstr("%99999999999999999999s");
	EXPECT_LE(dev.state_string_max_length(0), 1024);
}

TEST(DeviceStateStart, DeviceWithoutEntriesFailsToStart)
{
	for (bool const registers : { false, true })
	{
		mini_machine m([registers] (machine_config &config, device_t &)
		{
			// The hook is set during configuration because device_start reads it when the machine
			// starts.
			auto &dev = static_cast<state_test_device &>(config.device_add("cpu", TEST_STATE, 0));
			if (registers)
				dev.registrations = [] (state_test_device &self) { self.state_add<u8>(0, "R", [] { return u8(1); }, nullptr); };
		});
		m.machine();
		if (registers)
		{
			EXPECT_NO_THROW(m.start());
			EXPECT_EQ(1U, m.device<state_test_device>("cpu").state_int(0));
		}
		else
		{
			EXPECT_EQ("No state registered for device ':cpu' that supports it!", fatal_text([&m] { m.start(); }));
		}
	}
}

TEST(DeviceStateStart, InterfaceIsRecordedOnTheDevice)
{
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("cpu", TEST_STATE, 0); });
	auto &dev = m.device<state_test_device>("cpu");
	// The cast selects the mix-in's subobject, whose address can differ from that of the device,
	// and that is the pointer the device has to record.
	EXPECT_EQ(static_cast<device_state_interface *>(&dev), dev.interfaces().state());
	EXPECT_STREQ("state", dev.interfaces().first()->interface_type());
}

} // anonymous namespace
