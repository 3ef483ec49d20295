// The NVRAM device over a share of its name or memory given by set_base:
// default fills, default regions, files read back byte for byte.
#include "machine/nvram.h"

#include "emu_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

constexpr size_t SHARE_BYTES = 0x40;

struct nvram_setup
{
	nvram_device::default_value fill = nvram_device::FILL_ONES;
	bool share = true;          // a share named ":nv"; else the memory is given by set_base
	bool base = false;
	int region_bytes = -1;      // a default region ":nv" of this length
	std::string dir;
};

class nvram_machine
{
public:
	explicit nvram_machine(const nvram_setup &setup)
		: m_memory(SHARE_BYTES, 0x5a)
		, m_machine([fill = setup.fill] (machine_config &config, device_t &) {
			config.device_add<nvram_device>("nv", NVRAM, 0).set_default_value(fill);
		})
	{
		if (!setup.dir.empty())
			m_machine.config().options().set_value(OPTION_NVRAM_DIRECTORY, setup.dir, 151);
		running_machine &machine = m_machine.machine();
		if (setup.share)
			machine.memory().share_alloc(":nv", 8, SHARE_BYTES, ENDIANNESS_LITTLE, m_memory.data());
		if (setup.region_bytes >= 0)
		{
			memory_region *const r = machine.memory().region_alloc(":nv", u32(setup.region_bytes), 1, ENDIANNESS_LITTLE);
			for (int i = 0; i < setup.region_bytes; ++i)
				r->base()[i] = u8(i * 3 + 1);
		}
		if (setup.base)
			m_machine.device<nvram_device>("nv").set_base(m_memory.data(), m_memory.size());
		m_machine.start();
	}

	void load() { m_machine.machine().nvram_load(); }
	void save() { m_machine.machine().nvram_save(); }
	std::vector<u8> &memory() { return m_memory; }
	running_machine &machine() { return m_machine.machine(); }

private:
	std::vector<u8> m_memory;
	mini_machine m_machine;
};

std::vector<u8> bytes(std::initializer_list<int> values)
{
	return std::vector<u8>(values.begin(), values.end());
}

} // anonymous namespace

TEST(Nvram, FirstRunFillsWithOnesAndTheNextRestoresEveryByte)
{
	vexo_test::temp_dir dir;
	std::string const path = dir / "testsys/nv";
	nvram_setup setup;
	setup.dir = dir.path();
	{
		nvram_machine m(setup);
		m.load();
		EXPECT_EQ(std::vector<u8>(SHARE_BYTES, 0xff), m.memory());
		m.save();
	}
	EXPECT_TRUE(vexo_test::run("head -c " + std::to_string(SHARE_BYTES) + " /dev/zero | tr '\\0' '\\377' | cmp - " + vexo_test::quote(path)).ok());
	{
		nvram_machine m(setup);
		m.load();
		for (size_t i = 0; i < SHARE_BYTES; ++i)
			m.memory()[i] = u8(i ^ 0xa5);
		m.save();
	}
	{
		nvram_machine m(setup);
		m.load();
		for (size_t i = 0; i < SHARE_BYTES; ++i)
			ASSERT_EQ(u8(i ^ 0xa5), m.memory()[i]) << i;
	}
	// a short file changes only the leading bytes
	dir.write("testsys/nv", std::string("\x01\x02\x03", 3));
	nvram_machine m(setup);
	m.load();
	EXPECT_EQ(bytes({ 1, 2, 3, 0x5a }), std::vector<u8>(m.memory().begin(), m.memory().begin() + 4));
	EXPECT_EQ(0x5a, m.memory().back());
}

TEST(Nvram, DefaultFills)
{
	struct fill_case
	{
		nvram_device::default_value fill;
		u8 expected;         // every byte, unless random
	};
	const fill_case cases[] = {
		{ nvram_device::FILL_ZEROS, 0x00 },
		{ nvram_device::FILL_ONES, 0xff },
		{ nvram_device::FILL_NONE, 0x5a },
		{ nvram_device::FILL_CUSTOM, 0x5a },   // no handler: left alone
		{ nvram_device::default_value(7), 0xff },
	};
	for (const fill_case &c : cases)
	{
		SCOPED_TRACE(int(c.fill));
		nvram_setup setup;
		setup.fill = c.fill;
		nvram_machine m(setup);
		m.load();
		EXPECT_EQ(std::vector<u8>(SHARE_BYTES, c.expected), m.memory());
	}

	// one rand per byte, in ascending order
	nvram_setup setup;
	setup.fill = nvram_device::FILL_RANDOM;
	nvram_machine reference(setup);
	std::vector<u8> expected;
	for (size_t i = 0; i <= SHARE_BYTES; ++i)
		expected.push_back(u8(reference.machine().rand()));
	nvram_machine m(setup);
	m.load();
	EXPECT_EQ(std::vector<u8>(expected.begin(), expected.end() - 1), m.memory());
	EXPECT_EQ(expected.back(), u8(m.machine().rand()));
}

TEST(Nvram, DefaultRegionsAndMissingMemory)
{
	for (nvram_device::default_value fill : { nvram_device::FILL_ZEROS, nvram_device::FILL_RANDOM })
	{
		nvram_setup setup;
		setup.fill = fill;
		setup.region_bytes = int(SHARE_BYTES);
		nvram_machine m(setup);
		m.load();
		for (size_t i = 0; i < SHARE_BYTES; ++i)
			ASSERT_EQ(u8(i * 3 + 1), m.memory()[i]) << i;
	}
	for (int length : { int(SHARE_BYTES) - 1, int(SHARE_BYTES) + 1 })
	{
		nvram_setup setup;
		setup.region_bytes = length;
		nvram_machine m(setup);
		try
		{
			m.load();
			ADD_FAILURE() << "no error for a region of " << length << " bytes";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_STREQ("NVRAM device ':nv' has a default region, but it should be 0x40 bytes", error.what());
		}
	}

	nvram_setup setup;
	setup.share = false;
	nvram_machine m(setup);   // construction and start are fine
	try
	{
		m.load();
		ADD_FAILURE() << "no error without a share";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("NVRAM device ':nv' has no corresponding share() region", error.what());
	}
}

TEST(Nvram, MemoryGivenBySetBaseIsFilledAndSavedWithoutAShare)
{
	vexo_test::temp_dir dir;
	nvram_setup setup;
	setup.share = false;
	setup.base = true;
	setup.dir = dir.path();
	{
		nvram_machine m(setup);
		m.load();
		EXPECT_EQ(std::vector<u8>(SHARE_BYTES, 0xff), m.memory());
		m.memory()[5] = 0x12;
		m.save();
	}
	nvram_machine m(setup);
	m.load();
	EXPECT_EQ(0x12, m.memory()[5]);
	EXPECT_EQ(0xff, m.memory()[4]);
}
