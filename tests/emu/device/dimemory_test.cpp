// The memory interface: space configurations by number, configured maps, the
// validity check and translation.
#include "emu_test_support.h"

#include "device/dimemory.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// The expected messages below spell these numbers out, for example "space 1" for AS_DATA, and the
// spare numbers 4, 5 and 7 only count as unlisted while the four names stay at 0 to 3.
static_assert((AS_PROGRAM == 0) && (AS_DATA == 1) && (AS_IO == 2) && (AS_OPCODES == 3));
// An intention is a type in the low two bits plus flags: 4 for user and 8 for debug.
// TRANSLATE_FETCH_USER is 2 + 4 = 6, and 6 & TRANSLATE_TYPE_MASK gives 2 again, which is how the
// translating device below recognises a fetch of either kind.
static_assert((TRANSLATE_READ == 0) && (TRANSLATE_WRITE == 1) && (TRANSLATE_FETCH == 2));
static_assert((TRANSLATE_READ_USER == 4) && (TRANSLATE_WRITE_USER == 5) && (TRANSLATE_FETCH_USER == 6));
static_assert((TRANSLATE_READ_DEBUG == 8) && (TRANSLATE_WRITE_DEBUG == 9) && (TRANSLATE_FETCH_DEBUG == 10));
static_assert((TRANSLATE_TYPE_MASK == 3) && (TRANSLATE_USER_MASK == 4) && (TRANSLATE_DEBUG_MASK == 8));

DECLARE_DEVICE_TYPE(TEST_DIMEMORY, dimemory_test_device)
DECLARE_DEVICE_TYPE(TEST_DIMEMORY_MMU, dimemory_mmu_device)
DECLARE_DEVICE_TYPE(TEST_DIMEMORY_PLAIN, dimemory_plain_device)

// A device whose spaces the test lists before the configuration completes.
class dimemory_test_device : public device_t, public device_memory_interface
{
public:
	// Delegates to the protected constructor, which takes the type as a parameter so that a
	// derived device can register under its own.
	dimemory_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: dimemory_test_device(mconfig, TEST_DIMEMORY, tag, owner, clock)
	{
	}

	// The entries of layout point into this array, so it belongs to the device and lives as long
	// as the device does. The index need not match the space number: one test puts two entries for
	// AS_IO in slots 0 and 1.
	std::array<address_space_config, 4> configs;
	// Has to be filled before the configuration completes, which is why the tests do it in the
	// setup function and not on the finished machine.
	space_config_vector layout;

protected:
	dimemory_test_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, type, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	// Hands out a copy of the list, but the pointers in it still refer to this device's configs.
	space_config_vector memory_space_config() const override { return layout; }
	void device_start() override { }
};

// Pages out every fetch and moves user accesses up by 0x1000.
class dimemory_mmu_device : public dimemory_test_device
{
public:
	dimemory_mmu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: dimemory_test_device(mconfig, TEST_DIMEMORY_MMU, tag, owner, clock)
	{
	}

protected:
	// The type is tested before the user flag, so a user fetch (6) fails as well and leaves the
	// address as it was. TRANSLATE_READ_USER (4) has type 0 and the user bit set, so it passes and
	// moves.
	bool memory_translate(int spacenum, int intention, offs_t &address) override
	{
		(void)spacenum;
		if ((intention & TRANSLATE_TYPE_MASK) == TRANSLATE_FETCH)
			return false;
		// Only the user bit matters here. TRANSLATE_WRITE_DEBUG is 9, and 9 & 4 is 0, so a debug
		// access keeps its address.
		if (intention & TRANSLATE_USER_MASK)
			address += 0x1000;
		return true;
	}
};

// It has no memory interface at all. The tests use it as an owner that differs from the root, and
// as a device that cannot supply a map.
class dimemory_plain_device : public device_t
{
public:
	dimemory_plain_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_DIMEMORY_PLAIN, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_DIMEMORY, dimemory_test_device, "test_dimemory", "Test Memory Interface Device")
DEFINE_DEVICE_TYPE(TEST_DIMEMORY_MMU, dimemory_mmu_device, "test_dimemory_mmu", "Test Translating Device")
DEFINE_DEVICE_TYPE(TEST_DIMEMORY_PLAIN, dimemory_plain_device, "test_dimemory_plain", "Test Device Without Spaces")

using setup_function = std::function<void (dimemory_test_device &)>;

// one memory device ":mem", set up before its configuration completes
mini_machine memory_machine(setup_function setup, device_type type = TEST_DIMEMORY)
{
	// The setup runs inside the machine's configuration callback, straight after the device is
	// added, so whatever it lists is in place when the configuration completes.
	return mini_machine([setup, &type] (machine_config &config, device_t &)
	{
		// The downcast requires the type to create a dimemory_test_device or a class derived from
		// it. Both types passed here do; TEST_DIMEMORY_PLAIN would not.
		auto &device = static_cast<dimemory_test_device &>(config.device_add("mem", type, 0));
		setup(device);
	});
}

// spaces 0 and 3: a 16-bit program space and an 8-bit opcode space
void program_and_opcodes(dimemory_test_device &device)
{
	// Numbers 1 and 2 stay unlisted on purpose: the gap gives the tests missing spaces that lie
	// below the highest number.
	device.configs[0] = address_space_config("program", ENDIANNESS_BIG, 16, 24);
	device.configs[3] = address_space_config("opcodes", ENDIANNESS_BIG, 8, 24);
	device.layout = { { AS_PROGRAM, &device.configs[0] }, { AS_OPCODES, &device.configs[3] } };
}

// Filters by absolute tag, such as ":mem", and keeps the order in which the spaces were checked.
// The records are shared by the whole process, so a test clears them before the validation it
// wants to look at.
std::vector<int> checked_spaces(const std::string &tag)
{
	std::vector<int> result;
	for (const address_map::validity_record &record : address_map::validity_records())
	{
		if (record.device_tag == tag)
			result.push_back(record.spacenum);
	}
	return result;
}

// The log is captured by reference and must outlive each map built from this constructor. An entry
// is the name and the tag of the device the map is being written for, such as "configured :board",
// so it shows both which constructor ran and on whose side.
address_map_constructor recording_map(std::vector<std::string> &log, const char *name)
{
	return address_map_constructor([&log, name] (address_map &map) { log.push_back(std::string(name) + " " + map.device().tag()); }, name);
}

} // anonymous namespace


TEST(DeviceMemoryInterface, ConfigurationSlotsFollowTheListedNumbers)
{
	mini_machine m = memory_machine(program_and_opcodes);
	auto &device = m.device<dimemory_test_device>("mem");

	// The device is cast to its interface base first, because the comparison is about that
	// subobject and not about the start of the device.
	EXPECT_EQ(static_cast<device_memory_interface *>(&device), device.interfaces().memory());
	EXPECT_STREQ("memory", static_cast<device_memory_interface &>(device).interface_type());
	// The highest listed number is 3, so there are 3 + 1 = 4 slots, and the unlisted 1 and 2 hold
	// null. This is an assertion because the checks after it depend on the slot count.
	ASSERT_EQ(4, device.max_space_count());
	EXPECT_EQ(&device.configs[0], device.space_config(AS_PROGRAM));
	EXPECT_EQ(nullptr, device.space_config(AS_DATA));
	EXPECT_EQ(nullptr, device.space_config(AS_IO));
	EXPECT_EQ(&device.configs[3], device.space_config(AS_OPCODES));
	// A number past the last slot or below zero is answered with null, not with an error.
	EXPECT_EQ(nullptr, device.space_config(4));
	EXPECT_EQ(nullptr, device.space_config(-1));

	// the memory system builds exactly the configured numbers
	EXPECT_FALSE(device.has_space(AS_PROGRAM));
	// Listing a configuration does not create a space. The spaces exist only from this call on, so
	// space() is not used before it.
	m.machine().memory().allocate(device);
	EXPECT_TRUE(device.has_space(AS_PROGRAM));
	EXPECT_FALSE(device.has_space(AS_DATA));
	EXPECT_FALSE(device.has_space(AS_IO));
	// Stops the test if the space is missing, since the lines below dereference it.
	ASSERT_TRUE(device.has_space(AS_OPCODES));
	EXPECT_FALSE(device.has_space(4));
	EXPECT_FALSE(device.has_space(-1));
	EXPECT_EQ(AS_OPCODES, device.space(AS_OPCODES).spacenum());
	EXPECT_EQ(8, device.space(AS_OPCODES).data_width());
	// The space refers back to the interface of the device it was built for.
	EXPECT_EQ(&device, &device.space(AS_PROGRAM).memory());
}

TEST(DeviceMemoryInterface, NumberListedTwiceKeepsTheLaterConfiguration)
{
	mini_machine m = memory_machine([] (dimemory_test_device &device)
	{
		device.configs[0] = address_space_config("first", ENDIANNESS_LITTLE, 8, 16);
		device.configs[1] = address_space_config("second", ENDIANNESS_LITTLE, 16, 16);
		// Three entries, but the slot count follows the highest number: AS_IO is 2, so there are 3
		// slots. The second AS_IO entry overwrites the first, and the entry numbered -1 is dropped
		// without widening the list.
		device.layout = { { AS_IO, &device.configs[0] }, { AS_IO, &device.configs[1] }, { -1, &device.configs[2] } };
	});
	auto &device = m.device<dimemory_test_device>("mem");

	ASSERT_EQ(3, device.max_space_count());
	EXPECT_EQ(nullptr, device.space_config(AS_PROGRAM));
	EXPECT_EQ(&device.configs[1], device.space_config(AS_IO));
}

TEST(DeviceMemoryInterface, SpaceConfigRecord)
{
	// A default record is usable as it stands: it has a name, zero width and a null internal map.
	address_space_config const unknown;
	EXPECT_STREQ("unknown", unknown.name());
	EXPECT_EQ(0, unknown.data_width());
	EXPECT_TRUE(unknown.internal_map().isnull());

	// No logical width is given, so it takes the address width: 24 for both. The page shift falls
	// back to 0.
	address_space_config const plain("program", ENDIANNESS_BIG, 32, 24, -2);
	EXPECT_STREQ("program", plain.name());
	EXPECT_EQ(ENDIANNESS_BIG, plain.endianness());
	EXPECT_EQ(32, plain.data_width());
	EXPECT_EQ(24, plain.addr_width());
	EXPECT_EQ(-2, plain.addr_shift());
	EXPECT_EQ(24, plain.logaddr_width());
	EXPECT_EQ(0, plain.page_shift());
	EXPECT_FALSE(plain.is_octal());

	// The last three arguments are the address shift, the logical width and the page shift, so
	// here the logical width of 40 differs from the 32 address bits.
	address_space_config const paged("virtual", ENDIANNESS_LITTLE, 32, 32, 0, 40, 12);
	EXPECT_EQ(32, paged.addr_width());
	EXPECT_EQ(40, paged.logaddr_width());
	EXPECT_EQ(12, paged.page_shift());
	EXPECT_FALSE(paged.is_octal());
}

TEST(DeviceMemoryInterface, SetAddrmapGrowsAndReplaces)
{
	std::vector<std::string> log;
	mini_machine m = memory_machine([&log] (dimemory_test_device &device)
	{
		program_and_opcodes(device);
		// The second call for the same number replaces this map, and the call with -1 is ignored.
		// The log proves both, as neither "replaced" nor "negative" ever shows up in it.
		device.set_addrmap(AS_OPCODES, recording_map(log, "replaced"));
		device.set_addrmap(AS_OPCODES, recording_map(log, "opcodes"));
		device.set_addrmap(-1, recording_map(log, "negative"));
	});
	auto &device = m.device<dimemory_test_device>("mem");

	// A configured space without a map and a number without a space both answer false, as do
	// numbers outside the list.
	EXPECT_FALSE(device.has_configured_map(AS_PROGRAM));
	EXPECT_FALSE(device.has_configured_map(AS_IO));
	EXPECT_TRUE(device.has_configured_map(AS_OPCODES));
	EXPECT_FALSE(device.has_configured_map(4));
	EXPECT_FALSE(device.has_configured_map(-1));

	{
		// Constructing an address_map is what runs the map constructor, once. The logged tag is
		// ":" because a configured map sees the device's owner, here the root, while the finished
		// map belongs to the device itself.
		address_map const map(device, AS_OPCODES);
		EXPECT_EQ(AS_OPCODES, map.spacenum());
		EXPECT_EQ(&device, &map.device());
	}
	EXPECT_EQ(std::vector<std::string>{ "opcodes :" }, log);
}

// The configured map is written on the owner's side; the internal map is the device's own.
TEST(DeviceMemoryInterface, MapBuildsConfiguredThenInternal)
{
	std::vector<std::string> log;
	mini_machine m([&log] (machine_config &config, device_t &)
	{
		config.device_add("board", TEST_DIMEMORY_PLAIN, 0);
		// The tag places the device under "board", so its owner is neither the root nor the device
		// itself, and the log can tell the two sides apart.
		auto &device = static_cast<dimemory_test_device &>(config.device_add("board:cpu", TEST_DIMEMORY, 0));
		// The internal map is the argument after the address shift of 0.
		device.configs[0] = address_space_config("program", ENDIANNESS_LITTLE, 32, 32, 0, recording_map(log, "internal"));
		device.layout = { { AS_PROGRAM, &device.configs[0] } };
		device.set_addrmap(AS_PROGRAM, recording_map(log, "configured"));
	});
	auto &device = m.device<dimemory_test_device>("board:cpu");

	{
		address_map const map(device, AS_PROGRAM);
		// Building the configured part on the owner's side is temporary: the finished map names
		// the device again.
		EXPECT_EQ(&device, &map.device());
	}
	EXPECT_EQ((std::vector<std::string>{ "configured :board", "internal :board:cpu" }), log);

	// the validity pass builds the same map
	log.clear();
	// Validation constructs the maps itself, so the same two entries appear in the same order
	// without a map being made here.
	emu_test::validate(m.config());
	EXPECT_EQ((std::vector<std::string>{ "configured :board", "internal :board:cpu" }), log);
}

TEST(DeviceMemoryInterface, MapOfMissingSpaceIsFatal)
{
	// Stays in scope for the whole loop, as each case raises a fatal error.
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("plain", TEST_DIMEMORY_PLAIN, 0);
		auto &device = static_cast<dimemory_test_device &>(config.device_add("mem", TEST_DIMEMORY, 0));
		program_and_opcodes(device);
	});

	struct fatal_case
	{
		const char *tag;
		int spacenum;
		const char *message;
	};
	// One case for a device without the interface, then three for missing numbers: inside the gap,
	// past the last slot and negative. The message carries the number as it was asked for, -1
	// included.
	static const fatal_case cases[] = {
		{ "plain", AS_PROGRAM, "No memory interface defined for device ':plain'\n" },
		{ "mem", AS_DATA, "No memory address space configuration found for device ':mem', space 1\n" },
		{ "mem", 4, "No memory address space configuration found for device ':mem', space 4\n" },
		{ "mem", -1, "No memory address space configuration found for device ':mem', space -1\n" },
	};
	for (const fatal_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.tag) + " space " + std::to_string(c.spacenum));
		try
		{
			// The error comes out of the constructor, so the failure below it is reached only if
			// the map was built after all.
			address_map const map(*m.root().subdevice(c.tag), c.spacenum);
			ADD_FAILURE() << "no error";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_STREQ(c.message, error.what());
		}
	}
}

TEST(DeviceMemoryInterface, MapForNonexistentSpaceWarnsOnce)
{
	std::vector<std::string> log;
	mini_machine m = memory_machine([&log] (dimemory_test_device &device)
	{
		program_and_opcodes(device);
		device.set_addrmap(AS_PROGRAM, recording_map(log, "program"));
		// Number 5 lies beyond the four slots of the spaces. Setting it is accepted here, and the
		// mismatch comes to light only in validation.
		device.set_addrmap(5, recording_map(log, "five"));
	});

	// Drops the records left by earlier validations in the same process, which would otherwise be
	// counted below.
	address_map::clear_validity_records();
	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(0, result.errors);
	EXPECT_EQ(1, result.warnings);
	EXPECT_EQ("Test Memory Interface Device device 'mem': Map configured for nonexistent memory space 5\n", result.report);

	// the maps of the configured spaces are checked; the orphan map never runs
	EXPECT_EQ((std::vector<int>{ AS_PROGRAM, AS_OPCODES }), checked_spaces(":mem"));
	// AS_OPCODES is checked too, but it has no configured map and so leaves nothing in the log.
	EXPECT_EQ(std::vector<std::string>{ "program :" }, log);
}

TEST(DeviceMemoryInterface, ValidityOfWidthAndShift)
{
	struct shape_case
	{
		int width;
		int shift;
		const char *report;
	};
	// In these cases a negative shift passes while the width shifted right by its size is still at
	// least 8 bits: 32 >> 2 is 8, but 32 >> 3 is 4. Width and shift are judged separately, so 12
	// with -1 yields two lines, the width first.
	static const shape_case cases[] = {
		{ 8, 0, "" },
		{ 16, 0, "" },
		{ 32, 0, "" },
		{ 64, 0, "" },
		{ 8, 3, "" },
		{ 16, -1, "" },
		{ 32, -2, "" },
		{ 64, -3, "" },
		{ 12, 0, "Invalid data width 12 specified for address space 2\n" },
		{ 0, 0, "Invalid data width 0 specified for address space 2\n" },
		{ 128, 0, "Invalid data width 128 specified for address space 2\n" },
		{ 8, -1, "Invalid shift -1 specified for address space 2\n" },
		{ 16, -2, "Invalid shift -2 specified for address space 2\n" },
		{ 32, -3, "Invalid shift -3 specified for address space 2\n" },
		{ 12, -1, "Invalid data width 12 specified for address space 2\nInvalid shift -1 specified for address space 2\n" },
		// shifts past the width of any integer are refused, not computed
		{ 64, -100, "Invalid shift -100 specified for address space 2\n" },
		{ 64, -128, "Invalid shift -128 specified for address space 2\n" },
	};
	for (const shape_case &c : cases)
	{
		SCOPED_TRACE("width " + std::to_string(c.width) + " shift " + std::to_string(c.shift));
		mini_machine m = memory_machine([&c] (dimemory_test_device &device)
		{
			// The casts lose nothing: 128 fits in a u8, and -128 is the lowest value of an s8.
			device.configs[2] = address_space_config("io", ENDIANNESS_LITTLE, u8(c.width), 16, s8(c.shift));
			device.layout = { { AS_IO, &device.configs[2] } };
		});

		address_map::clear_validity_records();
		emu_test::validation_result const result = emu_test::validate(m.config());
		// Each line of the expected report gets the device prefix, so a case with two faults
		// expects the prefix twice.
		EXPECT_EQ(emu_test::prefix_lines("Test Memory Interface Device device 'mem': ", c.report), result.report);
		EXPECT_EQ(0, result.warnings);
		// the map is checked whatever the configuration's faults
		EXPECT_EQ(std::vector<int>{ AS_IO }, checked_spaces(":mem"));
	}
}

TEST(DeviceMemoryInterface, ReportsEveryFaultySpace)
{
	mini_machine m = memory_machine([] (dimemory_test_device &device)
	{
		device.configs[0] = address_space_config("program", ENDIANNESS_LITTLE, 12, 16);
		// An 8-bit space shifted by -1 would leave units of 4 bits, so this one fails on its shift
		// while space 0 fails on its width.
		device.configs[1] = address_space_config("data", ENDIANNESS_LITTLE, 8, 16, -1);
		device.layout = { { AS_PROGRAM, &device.configs[0] }, { AS_DATA, &device.configs[1] } };
		// AS_IO has a map but no space. That makes it a warning, and it comes after the errors of
		// the listed spaces.
		device.set_addrmap(AS_IO, address_map_constructor([] (address_map &) { }, "io"));
	});

	address_map::clear_validity_records();
	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(2, result.errors);
	EXPECT_EQ(1, result.warnings);
	EXPECT_EQ("Test Memory Interface Device device 'mem': Invalid data width 12 specified for address space 0\n"
			"Test Memory Interface Device device 'mem': Invalid shift -1 specified for address space 1\n"
			"Test Memory Interface Device device 'mem': Map configured for nonexistent memory space 2\n", result.report);
	// Being faulty does not keep a space from having its map checked. The orphan number 2 is
	// absent because there is no space to check.
	EXPECT_EQ((std::vector<int>{ AS_PROGRAM, AS_DATA }), checked_spaces(":mem"));
}

TEST(DeviceMemoryInterface, BaseTranslationKeepsTheAddress)
{
	mini_machine m = memory_machine(program_and_opcodes);
	auto &device = m.device<dimemory_test_device>("mem");

	static const int intentions[] = {
		TRANSLATE_READ, TRANSLATE_WRITE, TRANSLATE_FETCH,
		TRANSLATE_READ_USER, TRANSLATE_WRITE_USER, TRANSLATE_FETCH_USER,
		TRANSLATE_READ_DEBUG, TRANSLATE_WRITE_DEBUG, TRANSLATE_FETCH_DEBUG };
	// AS_DATA is unlisted and 7 is past the slots, yet both succeed: the base translation does not
	// look at the configurations.
	for (int spacenum : { AS_PROGRAM, AS_DATA, AS_OPCODES, 7 })
	{
		for (int intention : intentions)
		{
			// Set anew for each call, since translate() takes the address by reference and a
			// change would leak into the next check.
			offs_t address = 0xdeadbeef;
			EXPECT_TRUE(device.translate(spacenum, intention, address)) << spacenum << " " << intention;
			EXPECT_EQ(0xdeadbeefU, address) << spacenum << " " << intention;
		}
	}
}

TEST(DeviceMemoryInterface, TranslateCallsTheDevice)
{
	mini_machine m = memory_machine(program_and_opcodes, TEST_DIMEMORY_MMU);
	// Goes through the base interface, as a caller that does not know the device's class would, so
	// the override has to be reached by virtual dispatch.
	device_memory_interface &memory = *m.root().subdevice("mem")->interfaces().memory();

	offs_t address = 0x200;
	EXPECT_TRUE(memory.translate(AS_PROGRAM, TRANSLATE_READ_USER, address));
	EXPECT_EQ(0x1200U, address);
	// The address carries over from the call before. Being a debug access without the user bit,
	// this one leaves 0x1200 alone instead of adding another 0x1000.
	EXPECT_TRUE(memory.translate(AS_PROGRAM, TRANSLATE_WRITE_DEBUG, address));
	EXPECT_EQ(0x1200U, address);
	// The type bits of 10 are 10 & 3 = 2, a fetch, so the debug flag does not get it past the
	// refusal.
	EXPECT_FALSE(memory.translate(AS_PROGRAM, TRANSLATE_FETCH_DEBUG, address));
}
