// The RAM device: size texts, extra options and their checks, the "ramsize"
// option of a machine-level RAM, the fill and the saved size.
#include "machine/ram.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using emu_test::mini_machine;

namespace {

ram_device &add_ram(machine_config &config, const char *tag, const char *size, const char *extra = nullptr)
{
	ram_device &ram = config.device_add<ram_device>(tag, RAM, 0);
	ram.set_default_size(size);
	if (extra)
		ram.set_extra_options(extra);
	return ram;
}

} // anonymous namespace

TEST(RamDevice, SizeTexts)
{
	struct size_case { const char *text; u32 size; };
	const size_case cases[] = {
		{ "4M", 4194304 }, { "4m", 4194304 }, { "4MB", 4194304 }, { "4 MiB", 4194304 }, { "4096k", 4194304 },
		{ "4KiB", 4096 }, { "  10", 10 }, { "10", 10 }, { "4M trailing", 4194304 },
		{ "4G", 0 }, { "4MBX", 0 }, { "abc", 0 }, { "", 0 }, { "0", 0 }, { "-4M", 0 },
		// a product past 32 bits is invalid, not wrapped
		{ "4095M", 0xfff00000 }, { "4096M", 0 }, { "4097M", 0 }, { "4294967295", 0xffffffff }, { "4294967296", 0 },
		{ "99999999999999999999k", 0 },
	};
	for (const size_case &c : cases)
		EXPECT_EQ(c.size, ram_device::parse_string(c.text)) << '"' << c.text << '"';
	EXPECT_EQ(0U, ram_device::parse_string(nullptr));
}

TEST(RamDevice, ExtraOptionsAndTheirChecks)
{
	struct options_case
	{
		const char *extra;
		std::vector<std::pair<std::string, u32>> options;
		const char *report;     // the validity errors, after the prefix
	};
	const options_case cases[] = {
		{ " 8M,\t16M", { { "8M", 0x800000 }, { "16M", 0x1000000 } }, "" },
		{ "8M,bad,16M", { { "8M", 0x800000 } }, "Invalid RAM option: bad\n" },
		{ "4M,4096K", { { "4M", 0x400000 }, { "4096K", 0x400000 } }, "Duplicate RAM options: 4M == 4096K (4194304)\n" },
		{ "8M,", { { "8M", 0x800000 } }, "Invalid RAM option: \n" },
	};
	for (const options_case &c : cases)
	{
		SCOPED_TRACE(c.extra);
		mini_machine m([&c] (machine_config &config, device_t &) { add_ram(config, "ram", "2M", c.extra); });
		auto &ram = m.device<ram_device>("ram");
		ram_device::extra_option_vector const expected(c.options.begin(), c.options.end());
		EXPECT_EQ(expected, ram.extra_options());
		EXPECT_EQ(&ram.extra_options(), &ram.extra_options());
		EXPECT_TRUE(ram.is_valid_size(0x200000)) << "the default";
		EXPECT_EQ(c.options.front().second == 0x800000, ram.is_valid_size(0x800000));
		EXPECT_FALSE(ram.is_valid_size(0x300000));

		emu_test::validation_result const result = emu_test::validate(m.config());
		EXPECT_EQ(emu_test::prefix_lines("RAM device 'ram': ", c.report), result.report);
	}

	mini_machine bad([] (machine_config &config, device_t &) { add_ram(config, "ram", "lots"); });
	EXPECT_EQ(emu_test::prefix_lines("RAM device 'ram': ", "Invalid default RAM option: lots\n"), emu_test::validate(bad.config()).report);
	mini_machine none([] (machine_config &config, device_t &) { config.device_add("ram", RAM, 0); });
	EXPECT_EQ(0U, none.device<ram_device>("ram").default_size());
	EXPECT_EQ(1, emu_test::validate(none.config()).errors);
}

TEST(RamDevice, StartFillsAndRegistersTheArray)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_ram(config, "ram", "4K");
		add_ram(config, "zeroed", "1K").set_default_value(0x00);
	});
	m.start();
	auto &ram = m.device<ram_device>("ram");
	ASSERT_EQ(4096U, ram.size());
	EXPECT_TRUE(std::all_of(ram.pointer(), ram.pointer() + ram.size(), [] (u8 b) { return b == 0xcd; }));
	auto &zeroed = m.device<ram_device>("zeroed");
	ASSERT_EQ(1024U, zeroed.size());
	EXPECT_TRUE(std::all_of(zeroed.pointer(), zeroed.pointer() + zeroed.size(), [] (u8 b) { return b == 0x00; }));

	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(ram))
		names.push_back(item.item);
	EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "m_size"));
	EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "m_pointer"));

	// a loaded size that differs from the array is put back and logged
	m.enable_logging();
	for (const emu_test::saved_item &item : emu_test::saved_items(ram))
	{
		if (item.item == "m_size")
			*static_cast<u32 *>(item.data) = 0x100000;
	}
	m.postload();
	EXPECT_EQ(4096U, ram.size());
	bool logged = false;
	for (const std::string &line : m.log())
		logged = logged || (line.find("1048576") != std::string::npos);
	EXPECT_TRUE(logged);
}

TEST(RamDevice, RamsizeOptionOnlyForTheMachineLevelRam)
{
	struct option_case
	{
		const char *tag;
		const char *extra;
		const char *ramsize;
		u32 size;
		const char *error;
	};
	const option_case cases[] = {
		{ "ram", "8K,16K", "16K", 16384, "" },
		{ "ram", "8K,16K", "", 4096, "" },
		{ "ram", "8K,16K", "12K", 4096, "Cannot recognize the RAM option 12K (valid options are 4K,8K,16K).\n" },
		{ "ram", "4K,16K", "12K", 4096, "Cannot recognize the RAM option 12K (valid options are 4K,16K).\n" },
		{ "ram", nullptr, "12K", 4096, "Cannot recognize the RAM option 12K (valid options are 4K).\n" },
		{ "other", "8K,16K", "16K", 4096, "" },
	};
	for (const option_case &c : cases)
	{
		SCOPED_TRACE(c.ramsize);
		mini_machine m([&c] (machine_config &config, device_t &) { add_ram(config, c.tag, "4K", c.extra); });
		m.config().options().set_value(OPTION_RAMSIZE, c.ramsize, 151);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		m.start();
		EXPECT_EQ(c.size, m.device<ram_device>(c.tag).size());
		EXPECT_EQ(c.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(*c.error ? "Setting value to default 4K\n" : "", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	}
}
