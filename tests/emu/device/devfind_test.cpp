// Object finders: resolution, validation and what they report.
#include "emu_test_support.h"
#include "ioport_test_support.h"

#include "device/dimemory.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Declared ahead of the class because the constructor names TEST_FINDER; the matching definition
// comes after the class.
DECLARE_DEVICE_TYPE(TEST_FINDER, finder_device)

// A device with one finder of each kind; the tests aim the ones they use.
class finder_device : public device_t
{
public:
	finder_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_FINDER, tag, owner, clock)
	{
	}

	// Handed out as a bare pointer with no size, so a list put here has to close with a
	// ROMENTRYTYPE_END entry.
	std::vector<tiny_rom_entry> roms;
	// A finder made from *this alone holds the dummy tag until set_tag() is called. Left that way,
	// an optional one resolves quietly to null and a required one fails.
	optional_device<finder_device> opt_device{ *this };
	required_device<finder_device> req_device{ *this };
	optional_memory_region opt_region{ *this };
	required_memory_region req_region{ *this };
	optional_region_ptr<u16> opt_rom16{ *this };
	required_region_ptr<u16> req_rom16{ *this };
	required_region_ptr<u32> req_rom32{ *this };
	optional_shared_ptr<u32> opt_share32{ *this };
	required_shared_ptr<u32> req_share32{ *this };
	optional_shared_ptr<u16> opt_share16{ *this };
	optional_memory_bank opt_bank{ *this };
	optional_ioport opt_port{ *this };
	// The space number follows the tag in the argument list, so the dummy tag has to be spelled
	// out here.
	optional_address_space opt_space{ *this, finder_base::DUMMY_TAG, 0 };
	required_address_space req_space{ *this, finder_base::DUMMY_TAG, 0 };

protected:
	// An empty vector's data() need not be null, so the case of no ROMs is chosen explicitly.
	// Otherwise the pointer leads into roms, and changing the vector can invalidate it.
	const tiny_rom_entry *device_rom_region() const override { return roms.empty() ? nullptr : roms.data(); }
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_FINDER, finder_device, "test_finder", "Test Finder Device")

DECLARE_DEVICE_TYPE(TEST_MEMORY, memory_device)

// A device with one address space of 16 bits.
class memory_device : public device_t, public device_memory_interface
{
public:
	// The space is little-endian with 16 data bits and 24 address bits. The AddressSpaces cases
	// depend on the 16: asking for 8 must report "expected 8, found 16".
	memory_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_MEMORY, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 16, 24)
	{
	}

protected:
	// Only AS_PROGRAM is listed, so a finder that asks for space 1 or -1 is told that the device
	// lacks it. The entry points at a member, which lives as long as the device.
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_program_config } }; }
	void device_start() override { }

private:
	address_space_config m_program_config;
};

// The full name given here is the text that the wrong-type warning in the DeviceFinder test quotes
// as the actual type.
DEFINE_DEVICE_TYPE(TEST_MEMORY, memory_device, "test_memory", "Test Memory Device")

DECLARE_DEVICE_TYPE(TEST_FINDER_ARRAY, array_device)

// Two required devices beside it, named from one format.
class array_device : public device_t
{
public:
	array_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_FINDER_ARRAY, tag, owner, clock)
	{
	}

	// Numbering starts at 1 and the caret steps up to the owner, so for a device at :dev the two
	// elements aim at :unit1 and :unit2.
	required_device_array<memory_device, 2> units{ *this, "^unit%u" };

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_FINDER_ARRAY, array_device, "test_finder_array", "Test Finder Array Device")

// Runs one finder the way validation or resolution does, with the output captured.
struct run
{
	// The return value of findit(). True does not mean that something was found: an optional
	// finder returns it with a null target as well.
	bool result;
	std::string errors;
	std::string warnings;
	std::string verbose;
};

// The capture is in place before findit() runs and its texts are copied out before it ends, so a
// run holds the output of that one call. Pass true to check against the configuration, false to
// look up the real object and set the target.
run find(finder_base &finder, bool isvalidation)
{
	osd_output_capture capture;
	bool const result = finder.findit(isvalidation);
	return run{ result, capture.text(OSD_OUTPUT_CHANNEL_ERROR), capture.text(OSD_OUTPUT_CHANNEL_WARNING), capture.text(OSD_OUTPUT_CHANNEL_VERBOSE) };
}

// The aim callback runs while the root is being configured, after all three devices exist, and
// receives only "dev". A set_tag() without a base made there is relative to the root; tests that
// aim a finder later pass the base themselves.
mini_machine finder_machine(std::function<void (finder_device &)> aim = nullptr)
{
	return mini_machine([aim] (machine_config &config, device_t &)
	{
		auto &device = static_cast<finder_device &>(config.device_add("dev", TEST_FINDER, 0));
		config.device_add("other", TEST_FINDER, 0);
		config.device_add("mem", TEST_MEMORY, 0);
		// Calling an empty std::function would throw, and the default argument is an empty one.
		if (aim)
			aim(device);
	});
}

// the array device beside "unit1" and, when second, "unit2"
mini_machine array_machine(bool second)
{
	// With second false, the array's "^unit2" has nothing to find, which gives the failing start
	// its cause.
	return mini_machine([second] (machine_config &config, device_t &)
	{
		config.device_add("dev", TEST_FINDER_ARRAY, 0);
		config.device_add("unit1", TEST_MEMORY, 0);
		if (second)
			config.device_add("unit2", TEST_MEMORY, 0);
	});
}

// a device with one of its own, beside another
mini_machine nested_machine()
{
	return mini_machine([] (machine_config &config, device_t &)
	{
		// The owner is added before "dev:inner", which is placed beneath it.
		config.device_add("dev", TEST_FINDER, 0);
		config.device_add("dev:inner", TEST_MEMORY, 0);
		config.device_add("other", TEST_FINDER, 0);
	});
}

} // anonymous namespace

TEST(DeviceFinders, DummyTag)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	// The result is not used; the call is there so that a machine exists, though not started,
	// before the finders resolve.
	m.machine();

	run const optional = find(device.opt_device, false);
	EXPECT_TRUE(optional.result);
	EXPECT_EQ(nullptr, device.opt_device.target());
	EXPECT_EQ("", optional.errors + optional.warnings + optional.verbose);
	// resolved() tells that resolution has run, not that it found anything: the target is still
	// null here.
	EXPECT_TRUE(device.opt_device.resolved());

	run const required = find(device.req_device, false);
	EXPECT_FALSE(required.result);
	EXPECT_EQ("Tag not defined for required device\n", required.errors);

	// the finder keeps a copy of the tag, so the dummy counts by its text
	static char const lookalike[] = "finder_dummy_tag";
	device.req_device.set_tag(device, lookalike);
	EXPECT_TRUE(device.req_device.has_dummy_tag());
	EXPECT_EQ("Tag not defined for required device\n", find(device.req_device, false).errors);
}

TEST(DeviceFinders, TagsBuiltAtRunTimeOutliveTheirText)
{
	mini_machine m = finder_machine([] (finder_device &device)
	{
		std::string tag("oth");
		tag += "er";
		device.req_device.set_tag(tag.c_str());
		// Overwrites the text the finder was given. A finder that had kept only the pointer would
		// no longer read "other" below.
		tag.assign(40, 'x');
	});
	auto &device = m.device<finder_device>("dev");
	EXPECT_STREQ("other", device.req_device.finder_tag());
	m.machine();
	EXPECT_TRUE(find(device.req_device, false).result);
	EXPECT_EQ(&m.device("other"), device.req_device.target());

	// a copy from another finder is a copy of the text too
	optional_device<finder_device> other(device, "mem");
	{
		// Both the source finder and the temporary string behind its tag are gone when the block
		// ends, so the check after it passes only if the text was copied. It also shows "mem"
		// being replaced.
		required_device<finder_device> source(device, std::string("oth").append("er").c_str());
		other.set_tag(source);
	}
	EXPECT_STREQ("other", other.finder_tag());
}

TEST(DeviceFinders, DeviceFinder)
{
	mini_machine m = finder_machine([] (finder_device &device)
	{
		device.req_device.set_tag("other");
		device.opt_device.set_tag("mem");
	});
	auto &device = m.device<finder_device>("dev");
	// set_tag during the root's configuration makes the tags relative to the root
	EXPECT_EQ(&m.root(), &device.req_device.finder_target().first);
	EXPECT_EQ(nullptr, device.req_device.target());

	// Validation comes before m.machine() is called, as it needs the configuration only;
	// resolution follows once the machine exists.
	run const validation = find(device.req_device, true);
	EXPECT_TRUE(validation.result);
	m.machine();
	run const resolution = find(device.req_device, false);
	EXPECT_TRUE(resolution.result);
	EXPECT_EQ(&m.device("other"), device.req_device.target());
	EXPECT_TRUE(device.req_device.found());

	// The tag leads to a memory_device while the finder wants a finder_device. The finder is
	// optional, so the result stays true, but the mismatch is still a warning, unlike the size
	// mismatch of an optional region below.
	run const wrongtype = find(device.opt_device, false);
	EXPECT_TRUE(wrongtype.result);
	EXPECT_EQ(nullptr, device.opt_device.target());
	EXPECT_EQ("Device ':mem' found but is of incorrect type (actual type is Test Memory Device)\n", wrongtype.warnings);
	EXPECT_EQ("Optional device ':mem' not found\n", wrongtype.verbose);

	// Drops the target found above, so the finder has to be resolved again before it is used.
	device.req_device.end_configuration();
	EXPECT_EQ(nullptr, device.req_device.target());
}

TEST(DeviceFinders, RegionPointers)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	// The region is registered under its full tag, while the finders name it "rgn" relative to the
	// device. Its 0x20000 bytes make 0x10000 elements of u16, hence the mask 0xFFFF.
	memory_region *const region = m.machine().memory().region_alloc(":dev:rgn", 0x20000, 2, ENDIANNESS_LITTLE);

	device.req_rom16.set_tag(device, "rgn");
	run const any = find(device.req_rom16, false);
	EXPECT_TRUE(any.result);
	EXPECT_EQ(reinterpret_cast<u16 *>(region->base()), device.req_rom16.target());
	EXPECT_EQ(0x10000U, device.req_rom16.length());
	EXPECT_EQ(0xFFFFU, device.req_rom16.mask());
	EXPECT_EQ(0x20000U, device.req_rom16.bytes());

	// The length counts elements, not bytes: 0x8000 of u16 are 65536 bytes against the region's
	// 131072. A mismatch is treated as not found, so target and length are cleared and the error
	// follows the warning.
	required_region_ptr<u16> wrong_length(device, "rgn", 0x8000);
	run const mismatch = find(wrong_length, false);
	EXPECT_FALSE(mismatch.result);
	EXPECT_EQ(nullptr, wrong_length.target());
	EXPECT_EQ(0U, wrong_length.length());
	EXPECT_EQ("Region 'rgn' found but has 131072 bytes, not 65536 as requested\n", mismatch.warnings);
	EXPECT_EQ("Required memory region ':dev:rgn' not found\n", mismatch.errors);

	// The same mismatch in an optional finder succeeds with a null target and leaves only a
	// verbose line.
	optional_region_ptr<u16> quiet(device, "rgn", 0x8000);
	run const optional = find(quiet, false);
	EXPECT_TRUE(optional.result);
	EXPECT_EQ("", optional.warnings + optional.errors);
	EXPECT_EQ("Optional memory region ':dev:rgn' not found\n", optional.verbose);

	// The region was allocated with units of 2 bytes, so its width is 16 bits and a u32 pointer is
	// refused.
	device.req_rom32.set_tag(device, "rgn");
	run const width = find(device.req_rom32, false);
	EXPECT_FALSE(width.result);
	EXPECT_EQ("Region 'rgn' found but is width 16, not 32 as requested\n", width.warnings);

	// A plain region finder has no element type or length to compare, so the same region is
	// accepted as it is.
	device.req_region.set_tag(device, "rgn");
	EXPECT_TRUE(find(device.req_region, false).result);
	EXPECT_EQ(region, device.req_region.target());
	device.opt_region.set_tag(device, "^nothere");
	EXPECT_TRUE(find(device.opt_region, false).result);
	EXPECT_EQ(nullptr, device.opt_region.target());
}

TEST(DeviceFinders, RegionValidationAgainstRomDescriptions)
{
	mini_machine m = finder_machine([] (finder_device &device)
	{
		device.roms = {
			{ "empty", nullptr, 0, 0, ROMENTRYTYPE_REGION },
			{ "rgn", nullptr, 0, 0x20000, ROMENTRYTYPE_REGION },
			{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
		};
	});
	auto &device = m.device<finder_device>("dev");
	// No region has been allocated here: validation goes by the ROM descriptions alone.
	device.req_rom16.set_tag(device, "rgn");
	EXPECT_TRUE(find(device.req_rom16, true).result);

	required_region_ptr<u16> wrong_length(device, "rgn", 0x8000);
	run const mismatch = find(wrong_length, true);
	EXPECT_FALSE(mismatch.result);
	// Validation prints the full tag, where resolution in the RegionPointers test prints the tag
	// as it was written.
	EXPECT_EQ("Region ':dev:rgn' found but has 131072 bytes, not 65536 as requested\n", mismatch.warnings);
	EXPECT_EQ("Required memory region ':dev:rgn' not found\n", mismatch.errors);

	// a region of length 0 is no region; found from another device too
	device.req_region.set_tag(device, "empty");
	EXPECT_FALSE(find(device.req_region, true).result);
	auto &other = m.device<finder_device>("other");
	// From :other the caret leads to the root and then down, which gives :dev:rgn.
	other.req_region.set_tag(other, "^dev:rgn");
	EXPECT_TRUE(find(other.req_region, true).result);
}

// Inside the validity checker's device pass the regions are looked up in its
// list of the configuration's regions: the answers are those of the walk
// over the devices' ROM definitions, a first region of length 0 included.
TEST(DeviceFinders, RegionValidationInTheDevicePassMatchesTheWalk)
{
	mini_machine m = finder_machine([] (finder_device &device)
	{
		device.roms = {
			{ "empty", nullptr, 0, 0, ROMENTRYTYPE_REGION },
			{ "rgn", nullptr, 0, 0x20000, ROMENTRYTYPE_REGION },
			{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
		};
	});
	auto &other = m.device<finder_device>("other");
	// Relative to :other this name is :dev:empty, the same full tag as the zero-length region of
	// "dev" but with 0x100 bytes. The test does not say which entry should win, only that both
	// ways of looking agree.
	other.roms = {
		{ "^dev:empty", nullptr, 0, 0x100, ROMENTRYTYPE_REGION },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
	};
	auto &device = m.device<finder_device>("dev");

	// The last tag means :other:empty, which nothing describes, because the entry listed by
	// "other" belongs under :dev.
	for (const char *tag : { "empty", "rgn", "nothere", "^other:empty" })
	{
		SCOPED_TRACE(tag);
		device.req_region.set_tag(device, tag);
		// Called directly, outside the checker's pass, so this is the walk, and its answer is the
		// one the pass has to match.
		run const walked = find(device.req_region, true);
		std::string const missing = std::string("Required memory region '") + device.subtag(tag) + "' not found\n";
		EXPECT_EQ(walked.result ? "" : missing, walked.errors);

		emu_test::validation_result const pass = emu_test::validate(m.config());
		// The report covers the whole configuration, including finders still on the dummy tag, so
		// the message is searched for rather than compared with the full text.
		EXPECT_EQ(!walked.result, pass.report.find(missing) != std::string::npos) << pass.report;
	}
}

// The look-up of validation, which leaves the look-up cache alone, finds what
// the caching one finds, whatever the base and the form of the tag.
TEST(DeviceFinders, UncachedLookUpFindsWhatTheCachingOneFinds)
{
	mini_machine m = nested_machine();
	// Makes sure that the nested device can be found at all; otherwise both look-ups could agree
	// on null and prove little.
	ASSERT_NE(nullptr, m.root().subdevice("dev:inner"));

	const char *const tags[] = { nullptr, "", ":", "dev", "dev:", "dev::", "inner", "dev:inner", ":dev", ":dev:inner", ":other:",
			"^", "^other", "^^dev", "^inner", "nothere", "dev:nothere", ":nothere" };
	// The same tag means different things from each base: "^inner" finds the device itself from
	// :dev:inner, but nothing from :dev, where it means :inner. Four bases and eighteen tags make
	// 72 comparisons.
	for (device_t *base : { &m.root(), &m.device("dev"), &m.device("dev:inner"), &m.device("other") })
	{
		for (const char *tag : tags)
		{
			// A null tag is one of the inputs and cannot be appended to a string, so the trace
			// shows a substitute.
			SCOPED_TRACE(std::string(base->tag()) + " / " + (tag ? tag : "(null)"));
			EXPECT_EQ(base->subdevice(tag), uncached_subdevice(*base, tag));
		}
	}
}

TEST(DeviceFinders, SharedPointers)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	u32 block[1024] = { };
	// The share is laid over this array instead of memory of its own, so the target must equal
	// block, and the array has to outlive every use of the share.
	m.machine().memory().share_alloc(":dev:share", 32, sizeof(block), ENDIANNESS_LITTLE, block);
	m.machine().memory().share_alloc(":dev:narrow", 16, 64, ENDIANNESS_LITTLE, block);

	device.req_share32.set_tag(device, "share");
	EXPECT_TRUE(find(device.req_share32, true).result);
	EXPECT_TRUE(find(device.req_share32, false).result);
	EXPECT_EQ(block, device.req_share32.target());
	EXPECT_EQ(4096U, device.req_share32.bytes());
	// This mask counts bytes, 4096 - 1, while the mask of a region pointer counts elements.
	EXPECT_EQ(4095U, device.req_share32.mask());

	required_shared_ptr<u32> wrong_width(device, "narrow");
	run const width = find(wrong_width, false);
	EXPECT_FALSE(width.result);
	EXPECT_EQ("Shared ptr 'narrow' found but is width 16, not 32 as requested\n", width.warnings);
	EXPECT_EQ("Required shared pointer ':dev:narrow' not found\n", width.errors);
}

TEST(DeviceFinders, AllocatedSharedPointer)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	m.machine();
	device.opt_share16.set_tag(device, "ram");
	// Counted beforehand, so the test does not depend on how many items the machine has already
	// registered.
	std::size_t const registered = emu_test::saved_items(m.machine().save()).size();
	// 256 elements of u16 take 512 bytes. The memory is cleared and registered for saving as a
	// single item of 256 entries of 2 bytes, whose name ends in the finder's tag.
	device.opt_share16.allocate(256);
	ASSERT_NE(nullptr, device.opt_share16.target());
	EXPECT_EQ(512U, device.opt_share16.bytes());
	for (int i = 0; i < 256; ++i)
		ASSERT_EQ(0, device.opt_share16[i]) << i;

	std::vector<emu_test::saved_item> const entries = emu_test::saved_items(m.machine().save());
	ASSERT_EQ(registered + 1, entries.size());
	EXPECT_TRUE(entries.back().name.ends_with("/ram")) << entries.back().name;
	EXPECT_EQ(device.opt_share16.target(), entries.back().data);
	EXPECT_EQ(2U, entries.back().size);
	EXPECT_EQ(256U, entries.back().count);
}

TEST(DeviceFinders, BanksAndPorts)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	device.opt_bank.set_tag(device, "bank");
	device.opt_port.set_tag(device, "IN0");
	EXPECT_TRUE(find(device.opt_bank, true).result);
	EXPECT_TRUE(find(device.opt_port, true).result);

	m.machine();
	EXPECT_TRUE(find(device.opt_bank, false).result);
	EXPECT_EQ(nullptr, device.opt_bank.target());
	EXPECT_TRUE(find(device.opt_port, false).result);
	// With no port found, read_safe() returns the default it is given.
	EXPECT_EQ(0xFFU, device.opt_port.read_safe(0xFF));

	memory_bank *const bank = m.machine().memory().bank_alloc(":dev:bank");
	auto &port = m.machine().ioport().ports()[":dev:IN0"];
	port = emu_test::fixed_port(device, ":dev:IN0", 0x12);
	// Resolving again replaces the null targets left by the first attempt, now that the bank and
	// the port exist.
	EXPECT_TRUE(find(device.opt_bank, false).result);
	EXPECT_EQ(bank, device.opt_bank.target());
	EXPECT_TRUE(find(device.opt_port, false).result);
	// the machine is not started here: let its ports be read as after start
	emu_test::open_ports(m.machine());
	// The default differs from the port's value, so 0x12 can only have come from the port.
	EXPECT_EQ(0x12U, device.opt_port.read_safe(0xFF));
}

TEST(DeviceFinders, AddressSpaces)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");

	// A width of 0 accepts any data width. The last two columns differ for a wrong width only,
	// where validation says "space #0" and resolution says "address space #0".
	struct { const char *tag; int spacenum; u8 width; bool found; const char *validation; const char *resolution; } const cases[] = {
		{ "^mem", 0, 0, true, "", "" },
		{ "^mem", 0, 16, true, "", "" },
		{ "^mem", 1, 0, false, "Device '^mem' found but lacks address space #1\n", "Device '^mem' found but lacks address space #1\n" },
		{ "^mem", -1, 0, false, "Device '^mem' found but lacks address space #-1\n", "Device '^mem' found but lacks address space #-1\n" },
		{ "^mem", 0, 8, false, "Device '^mem' found but space #0 has the wrong data width (expected 8, found 16)\n",
				"Device '^mem' found but address space #0 has the wrong data width (expected 8, found 16)\n" },
		{ "^other", 0, 0, false, "Device '^other' found but lacks memory interface\n", "Device '^other' found but lacks memory interface\n" },
	};
	// Resolution needs the spaces of "mem" to exist, whereas validation reads the device's space
	// configuration.
	m.machine().memory().allocate(m.device<memory_device>("mem"));
	for (auto const &c : cases)
	{
		SCOPED_TRACE(std::string(c.tag) + " #" + std::to_string(c.spacenum) + " width " + std::to_string(c.width));
		device.req_space.set_tag(device, c.tag, c.spacenum);
		device.req_space.set_data_width(c.width);
		run const validation = find(device.req_space, true);
		EXPECT_EQ(c.found, validation.result);
		EXPECT_EQ(c.validation, validation.warnings);
		run const resolution = find(device.req_space, false);
		EXPECT_EQ(c.found, resolution.result);
		EXPECT_EQ(c.resolution, resolution.warnings);
		// One finder serves all the cases, so a failure must also clear what an earlier case
		// found: the second row sets the target and the third has to bring it back to null.
		EXPECT_EQ(c.found, device.req_space.target() != nullptr);
		if (!c.found)
		{
			EXPECT_EQ(std::string("Required address space '") + device.subtag(c.tag) + "' not found\n", resolution.errors);
		}
	}

	// optional finders keep quiet about mismatches
	device.opt_space.set_tag(device, "^mem", 1);
	run const optional = find(device.opt_space, false);
	EXPECT_TRUE(optional.result);
	EXPECT_EQ("", optional.warnings + optional.errors);
	EXPECT_EQ(1, device.opt_space.spacenum());
}

TEST(DeviceFinders, MissingRequiredObjectStopsTheStart)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m = finder_machine([] (finder_device &device)
	{
		// Set during the root's configuration, so the error names ':nothere' and not
		// ':dev:nothere'.
		device.req_device.set_tag("nothere");
	});
	auto &device = m.device<finder_device>("dev");
	osd_output_capture capture;
	try
	{
		m.start();
		FAIL() << "no error";
	}
	catch (const emu_fatalerror &e)
	{
		EXPECT_STREQ("Missing some required objects, unable to proceed", e.what());
	}
	// Searched for instead of compared whole, because the other required finders still have the
	// dummy tag and report errors too.
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("Required device ':nothere' not found\n"));
	// The start gives up on the missing objects before the device itself is started.
	EXPECT_FALSE(device.started());
}

TEST(DeviceFinders, ArraysNameTheirElementsFromOne)
{
	mini_machine m = finder_machine();
	auto &device = m.device<finder_device>("dev");
	// These sizes make 0x80 and 0x100 elements of u16. With the length 0x80 requested below, the
	// first fits, the second does not, and no third region exists.
	m.machine().memory().region_alloc(":dev:rgn1", 0x100, 2, ENDIANNESS_LITTLE);
	m.machine().memory().region_alloc(":dev:rgn2", 0x200, 2, ENDIANNESS_LITTLE);

	// the format may go before the array does; every element gets the length
	std::string format("rgn%u");
	optional_region_ptr_array<u16, 3> regions(device, format.c_str(), std::size_t(0x80));
	format.assign(40, 'x');
	EXPECT_EQ(3U, regions.size());
	// Indices count from 0 but names from 1, so index 0 is "rgn1".
	EXPECT_STREQ("rgn1", regions.tag(0));
	EXPECT_STREQ("rgn2", regions[1].finder_tag());
	EXPECT_STREQ("rgn3", regions[2].finder_tag());

	run const first = find(regions[0], false);
	EXPECT_TRUE(first.result);
	EXPECT_EQ(0x80U, regions[0].length());
	run const wrong_size = find(regions[1], false);
	EXPECT_TRUE(wrong_size.result);
	EXPECT_EQ(nullptr, regions[1].target());
	EXPECT_EQ("", wrong_size.warnings);
	run const missing = find(regions[2], false);
	EXPECT_EQ("Optional memory region ':dev:rgn3' not found\n", missing.verbose);

	unsigned found = 0;
	for (auto const &region : regions)
		found += region.found() ? 1 : 0;
	// Iteration visits the elements themselves, and only the first has a target: the second failed
	// on its length and the third has no region.
	EXPECT_EQ(1U, found);
}

TEST(DeviceFinders, RequiredArrayResolvesEachElementAtStart)
{
	struct scenario { bool second; const char *error; };
	for (scenario const &c : { scenario{ true, "" }, scenario{ false, "Required device ':unit2' not found\n" } })
	{
		SCOPED_TRACE(c.second);
		vexo_test::expected_fatal_errors quiet;
		mini_machine m = array_machine(c.second);
		auto &device = m.device<array_device>("dev");
		osd_output_capture capture;
		// Stays true unless start() throws, so the comparison below covers both outcomes.
		bool started = true;
		try
		{
			m.start();
		}
		catch (const emu_fatalerror &)
		{
			started = false;
		}
		EXPECT_EQ(c.second, started);
		// Compared whole: a missing "unit2" must give exactly one line, with no complaint about
		// "unit1".
		EXPECT_EQ(c.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		// Checked after a failed start as well, since one missing element does not keep the others
		// from being resolved.
		EXPECT_EQ(&m.device("unit1"), device.units[0].target());
		// Without the second unit there is no such device to ask the machine for.
		if (c.second)
		{
			EXPECT_EQ(&m.device("unit2"), device.units[1].target());
		}
	}
}
