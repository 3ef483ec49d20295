// The memory manager, the address space base and banks: bus shapes, regions,
// blocks, range checks, change notifiers, map population and banks.
#include "emu_test_support.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// Checks the memory manager against small machines built inside the tests. A test device supplies
// space shapes and maps, machine_of() wraps it in a machine configuration, and the test then calls
// memory().allocate() for bare spaces or memory().initialize() to populate them from their maps
// too. Regions that a map reads are allocated before initialize(), because population resolves
// them. Refusals are checked through fatal_text(), which runs a lambda and hands back the fatal
// message, empty when there was none. Banks, blocks and shares belong to the machine, so the
// table-driven tests build a new machine for each row that needs one.
static_assert((rom_region_width(0x001) == 8) && (rom_region_width(0x101) == 16) && (rom_region_width(0x201) == 32) && (rom_region_width(0x301) == 64));
// Byte order is independent of the width field: 0x301 has both width bits set and stays
// little-endian, while 0x401 is the 8-bit form 0x001 plus bit 10 and turns big-endian.
static_assert(!rom_region_big_endian(0x301) && rom_region_big_endian(0x401));

// The declaration has to precede the class because its constructor passes TEST_EMUMEM to device_t,
// while the matching definition needs the complete class and so follows it.
DECLARE_DEVICE_TYPE(TEST_EMUMEM, emumem_test_device)

// A device with up to four spaces; each space's internal map runs a function
// the test gives, with the device as base of its tags.
class emumem_test_device : public device_t, public device_memory_interface
{
public:
	using map_function = std::function<void (address_map &)>;

	emumem_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_EMUMEM, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	// The three handlers exist for their signatures: the argument and return types give the 8-,
	// 64- and 32-bit widths that the installers check. DelegateEntriesReachTheHandlerInstallers
	// looks at whether installation is accepted, so the bodies can be minimal.
	u8 read8(offs_t offset) { return u8(offset); }
	u64 read64(offs_t offset) { return offset; }
	void write32(offs_t offset, u32 data) { (void)offset; (void)data; }

	// Adds one space to the layout, with an internal map only when a function is given. It belongs
	// in the configuration step, before the memory manager asks for the layout. The number indexes
	// two fixed arrays of four, so it must be 0 to 3, and numbers may be skipped.
	void add_space(int spacenum, const address_space_config &config, map_function map = nullptr)
	{
		// The configuration is copied into the device because the layout keeps a pointer to it,
		// and callers pass a temporary that is gone once this call returns.
		m_configs[spacenum] = config;
		m_maps[spacenum] = std::move(map);
		// Tests the stored function rather than the parameter, which has just been moved from. The
		// constructor lambda captures the device and the number and calls the function later, when
		// the map is built, so the function must live in the device until then.
		if (m_maps[spacenum])
			m_configs[spacenum].m_internal_map = address_map_constructor([this, spacenum] (address_map &map) { m_maps[spacenum](map); }, "test map");
		// The pointer stays valid because m_configs is an array inside the device. Growing
		// m_layout moves the pairs but not the configurations they point to.
		m_layout.emplace_back(spacenum, &m_configs[spacenum]);
	}

protected:
	// Returned by value, so the caller gets its own list of pairs, but the pointers in it still
	// lead to m_configs in this device.
	space_config_vector memory_space_config() const override { return m_layout; }
	void device_start() override { }

private:
	std::array<address_space_config, 4> m_configs;
	std::array<map_function, 4> m_maps;
	space_config_vector m_layout;
};

DEFINE_DEVICE_TYPE(TEST_EMUMEM, emumem_test_device, "test_emumem", "Test Memory Device")

namespace emumem_checks {
using setup_function = std::function<void (emumem_test_device &)>;

// the devices are added in order, tagged "cpu", "cpu2", ...
mini_machine machine_of(std::vector<setup_function> setups)
{
	// The setups are captured by value: the lambda then owns them and does not depend on the
	// argument, which ends with this function.
	return mini_machine([setups] (machine_config &config, device_t &)
	{
		int index = 0;
		for (const setup_function &setup : setups)
		{
			// The first tag has no number and later ones count from 2: index 0 gives "cpu", index
			// 1 gives "cpu2", index 2 gives "cpu3". Tests that look for ":cpu2" depend on this.
			std::string const tag = index ? "cpu" + std::to_string(index + 1) : std::string("cpu");
			// The cast holds because TEST_EMUMEM is the type of emumem_test_device. The setup runs
			// at once, so the spaces are in the layout while the machine is still being
			// configured.
			setup(static_cast<emumem_test_device &>(config.device_add(tag.c_str(), TEST_EMUMEM, 0)));
			++index;
		}
	});
}

mini_machine machine_of(setup_function setup)
{
	// The vector type is spelled out to reach the other overload. Passing the bare setup on would
	// select this one again and recurse.
	return machine_of(std::vector<setup_function>{ std::move(setup) });
}

// one program space of the given shape
setup_function program(u8 width, s8 shift, emumem_test_device::map_function map = nullptr, u8 addrwidth = 32, endianness_t endian = ENDIANNESS_LITTLE)
{
	// Copies every argument, since the setup runs later, when the machine is configured. The name
	// "program" is the one that turns up in the expected messages as "program space".
	return [=] (emumem_test_device &device)
	{
		device.add_space(AS_PROGRAM, address_space_config("program", endian, width, addrwidth, shift), map);
	};
}

emumem_test_device &cpu(mini_machine &m, const char *tag = "cpu")
{
	return m.device<emumem_test_device>(tag);
}

address_space &space_of(mini_machine &m, const char *tag = "cpu", int spacenum = AS_PROGRAM)
{
	// The callers run allocate() or initialize() first, as that is what builds the space this
	// reference is taken from.
	return cpu(m, tag).space(spacenum);
}


// Turns a type name into readable C++ so that template arguments can be compared as text. If
// demangling fails, the raw name is returned and the comparison shows it in the failure output.
std::string demangled(const std::type_info &type)
{
	int status = 0;
	char *const text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
	std::string result = (status == 0) ? text : type.name();
	// __cxa_demangle hands over a malloc buffer, so it is released with free, after the text has
	// been copied into result. On failure the pointer is null, which free accepts.
	std::free(text);
	return result;
}

// Picks one space's blocks out of the manager's list and keeps the list's order, which the tests
// use when they index the result with [0] and [1]. The manager keeps ownership, so the pointers
// are good as long as the machine is.
std::vector<const memory_block *> blocks_of(mini_machine &m, const address_space &space)
{
	std::vector<const memory_block *> result;
	for (const auto &block : m.machine().memory().blocks())
	{
		if (&block->space() == &space)
			result.push_back(block.get());
	}
	return result;
}

// Looks up one item saved under "memory" for an absolute tag such as ":cpu". A block's item is
// named by its address range in eight-digit hex, a bank's is "m_curentry". A null result means
// nothing was registered, and several tests ask for exactly that.
std::unique_ptr<emu_test::saved_item> save_entry(mini_machine &m, const std::string &tag, const std::string &name)
{
	for (emu_test::saved_item &entry : emu_test::saved_items(m.machine().save(), "memory", tag))
	{
		if (entry.item == name)
			return std::make_unique<emu_test::saved_item>(std::move(entry));
	}
	return nullptr;
}

// Matches the start address exactly and returns the first entry that has it, so an address in the
// middle of an entry gives null. The space must have a map, which means initialize() has run and
// the device supplied one.
address_map_entry *entry_at(address_space &space, offs_t start)
{
	for (address_map_entry &entry : space.map()->m_entries)
	{
		if (entry.m_start == start)
			return &entry;
	}
	return nullptr;
}



//**************************************************************************
//  MANAGER
//**************************************************************************

TEST(MemoryManager, KeysChooseTheTwelveShapes)
{
	struct shape_case
	{
		u8 width;
		s8 shift;
		const char *shape;
		// Mask of the address bits that select a place within one bus word. With shift 3 on a
		// 16-bit bus addresses count bits, 16 to the word, giving 15. With shift -1 on a 64-bit
		// bus each address is two bytes, 4 to the word, giving 3.
		offs_t lowbits;
	};
	// The first template argument is the binary logarithm of the bus width in bytes, so 8, 16, 32
	// and 64 bits become 0 to 3, and the second is the shift. The text stops before the byte
	// order, which the loop appends, so each row is checked both ways.
	static const shape_case cases[] = {
		{ 8, 1, "address_space_specific<0, 1, ", 1 },
		{ 8, 0, "address_space_specific<0, 0, ", 0 },
		{ 16, 3, "address_space_specific<1, 3, ", 15 },
		{ 16, 0, "address_space_specific<1, 0, ", 1 },
		{ 16, -1, "address_space_specific<1, -1, ", 0 },
		{ 32, 0, "address_space_specific<2, 0, ", 3 },
		{ 32, -1, "address_space_specific<2, -1, ", 1 },
		{ 32, -2, "address_space_specific<2, -2, ", 0 },
		{ 64, 0, "address_space_specific<3, 0, ", 7 },
		{ 64, -1, "address_space_specific<3, -1, ", 3 },
		{ 64, -2, "address_space_specific<3, -2, ", 1 },
		{ 64, -3, "address_space_specific<3, -3, ", 0 },
	};
	for (const shape_case &c : cases)
	{
		for (endianness_t endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
		{
			SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.shift) + " endian " + std::to_string(endian));
			mini_machine m = machine_of(program(c.width, c.shift, nullptr, 24, endian));
			// allocate() is enough here: it builds the spaces without touching any map, and the
			// shape is fixed at that point.
			m.machine().memory().allocate(cpu(m));
			address_space &space = space_of(m);
			// The demangler writes an enum argument as a cast of its number, hence
			// "(endianness_t)". The closing bracket ends the match after that number, and a
			// substring search is used because the full type name may carry more around it.
			std::string const expected = std::string(c.shape) + "(endianness_t)" + std::to_string(endian) + ">";
			EXPECT_NE(std::string::npos, demangled(typeid(space)).find(expected)) << demangled(typeid(space));
			EXPECT_EQ(c.width, space.data_width());
			EXPECT_EQ(c.shift, space.addr_shift());
			EXPECT_EQ(c.lowbits, space.low_bits_mask());
			// The machine was built with 24 address bits: that makes a mask of 0xffffff, printed
			// with six hex digits.
			EXPECT_EQ(0xffffffU, space.addrmask());
			EXPECT_EQ(6, space.addrchars());
		}
	}
}

TEST(MemoryManager, InvalidShapesStop)
{
	struct bad_case
	{
		u8 width;
		s8 shift;
	};
	// 32/-3 has key 33; widths 12, 20 and 36 would pass the key as 8, 16 and 32
	static const bad_case cases[] = { { 32, -3 }, { 8, -1 }, { 16, 1 }, { 64, 1 }, { 12, 0 }, { 20, 0 }, { 36, 0 }, { 12, 1 }, { 0, 0 }, { 128, 0 } };
	for (const bad_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.shift));
		mini_machine m = machine_of(program(c.width, c.shift));
		EXPECT_EQ("Invalid width " + std::to_string(c.width) + "/shift " + std::to_string(c.shift) + " specified for address_space::allocate",
				fatal_text([&] { m.machine().memory().allocate(cpu(m)); }));
	}
}

TEST(MemoryManager, AddressWidthOutsideTheBusIsRefused)
{
	// The two values just outside the accepted range of 1 to 32 bits. The width is reported as a
	// number in the message, even though it is held in a u8.
	for (u8 width : { u8(0), u8(33) })
	{
		mini_machine m = machine_of(program(8, 0, nullptr, width));
		EXPECT_EQ("Unhandled address bus width " + std::to_string(width) + "\n", fatal_text([&] { m.machine().memory().allocate(cpu(m)); }));
	}
	// One bit is the narrowest bus accepted and leaves the addresses 0 and 1. It guards the mask
	// calculation at its lower end.
	mini_machine m = machine_of(program(8, 0, nullptr, 1));
	m.machine().memory().allocate(cpu(m));
	EXPECT_EQ(1U, space_of(m).addrmask());
}

TEST(MemoryManager, MissingSpaceNumbersStayEmptyInEveryPhase)
{
	// Records which map functions ran and in what order. The lambdas hold a reference to it, so it
	// is declared ahead of the machine and is destroyed after it.
	std::vector<std::string> built;
	mini_machine m = machine_of([&built] (emumem_test_device &device)
	{
		device.add_space(AS_PROGRAM, address_space_config("program", ENDIANNESS_LITTLE, 8, 16), [&built] (address_map &map) { built.push_back("program"); map(0x0000, 0x0fff).ram(); });
		device.add_space(AS_IO, address_space_config("io", ENDIANNESS_LITTLE, 8, 8), [&built] (address_map &map) { built.push_back("io"); map(0x00, 0x0f).ram(); });
	});
	m.machine().memory().initialize();

	emumem_test_device &device = cpu(m);
	EXPECT_TRUE(device.has_space(AS_PROGRAM));
	EXPECT_FALSE(device.has_space(AS_DATA));
	ASSERT_TRUE(device.has_space(AS_IO));
	// Shows two things at once: the maps were built in order of space number, passing over the gap
	// at AS_DATA, and each function ran just once, since a second run would add another name.
	EXPECT_EQ((std::vector<std::string>{ "program", "io" }), built);
	EXPECT_NE(nullptr, device.space(AS_PROGRAM).map());
	EXPECT_NE(nullptr, device.space(AS_IO).map());
	EXPECT_EQ(1U, blocks_of(m, device.space(AS_IO)).size());
	EXPECT_TRUE(m.machine().memory().initialized());

	// the dummy device's space is built with the others: its one entry makes every access fatal
	address_space &dummy = m.machine().dummy_space();
	ASSERT_NE(nullptr, dummy.map());
	EXPECT_STREQ("dummy", dummy.name());
	EXPECT_EQ(8, dummy.data_width());
	EXPECT_EQ(0xffffffffU, dummy.addrmask());
}

TEST(MemoryManager, UnmappedLoggingFollowsLogOptionsAndDebugger)
{
	struct log_case
	{
		const char *log;
		const char *oslog;
		bool debugger;
		bool logging;
	};
	// Any one of the three switches turns the logging on, and with none of them set it stays off.
	// The options are held as text because that is how they are set.
	static const log_case cases[] = {
		{ "0", "0", false, false },
		{ "1", "0", false, true },
		{ "0", "1", false, true },
		{ "0", "0", true, true },
	};
	for (const log_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.log) + c.oslog + (c.debugger ? " debug" : ""));
		// Two devices with different bus widths, so the setting is seen to reach spaces of
		// different concrete types and not just the first one.
		mini_machine m = machine_of({ program(8, 0, nullptr, 16), program(16, 0, nullptr, 16) });
		m.config().options().add_entry({ "log", "0", core_options::option_type::BOOLEAN, "log" });
		m.config().options().add_entry({ "oslog", "0", core_options::option_type::BOOLEAN, "oslog" });
		m.config().options().set_value("log", c.log, 151);
		m.config().options().set_value("oslog", c.oslog, 151);
		if (c.debugger)
			m.machine().debug_flags = DEBUG_FLAG_ENABLED;
		// The options and the debug flag are set before this call, because the spaces are created
		// and set up inside it.
		m.machine().memory().initialize();
		EXPECT_EQ(c.logging, space_of(m).log_unmap());
		EXPECT_EQ(c.logging, space_of(m, "cpu2").log_unmap());
	}
}

TEST(MemoryManager, StartInitialisesMemoryBeforeTheDevicesStart)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x00ff).ram(); }, 16));
	// No explicit initialize() in this test: start() has to run it. A non-null m_memory on the map
	// entry then shows that population went all the way to handing out memory.
	m.start();
	ASSERT_TRUE(cpu(m).has_space(AS_PROGRAM));
	EXPECT_TRUE(m.machine().memory().initialized());
	EXPECT_NE(nullptr, entry_at(space_of(m), 0)->m_memory);
	EXPECT_EQ(machine_phase::INIT, m.machine().phase());
}


//**************************************************************************
//  REGIONS
//**************************************************************************

TEST(MemoryRegion, CreationLookupAndFree)
{
	mini_machine m = machine_of(program(8, 0));
	memory_manager &memory = m.machine().memory();

	// Listens to the verbose channel alone, so the comparison of the text below is not upset by
	// output on other channels.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// The third argument is a width in bytes, so 2 here is reported as a bitwidth of 16. The tag
	// is absolute, as the manager does not resolve it against a device.
	memory_region *const region = memory.region_alloc(":cpu:rgn", 0x100, 2, ENDIANNESS_BIG);
	EXPECT_EQ("Region ':cpu:rgn' created\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	ASSERT_NE(nullptr, region);
	EXPECT_EQ(0x100U, region->bytes());
	EXPECT_EQ(16, region->bitwidth());
	EXPECT_EQ(2, region->bytewidth());
	EXPECT_EQ(ENDIANNESS_BIG, region->endianness());
	EXPECT_EQ(region->base() + 0x100, region->end());
	for (u32 i = 0; i < region->bytes(); ++i)
		ASSERT_EQ(0, region->base()[i]);
	// The same region by its relative name: "rgn" looked up from the device ":cpu" becomes
	// ":cpu:rgn".
	EXPECT_EQ(region, cpu(m).memregion("rgn"));

	// a range inside the buffer, and one that runs past it
	EXPECT_EQ(region, memory.region_containing(region->base() + 0x10, 0xf0));
	// 0x10 + 0xf1 is 0x101, one byte more than the region's 0x100, so it does not count as
	// contained. The 0xf0 bytes of the line before end exactly at the region's end and do.
	EXPECT_EQ(nullptr, memory.region_containing(region->base() + 0x10, 0xf1));

	// the first region of a name stays
	EXPECT_EQ("region_alloc called with duplicate region name \":cpu:rgn\"\n",
			fatal_text([&] { memory.region_alloc(":cpu:rgn", 8, 1, ENDIANNESS_LITTLE); }));
	// A refused duplicate must leave the table as it was, with the first region still found under
	// the name.
	EXPECT_EQ(region, memory.region_find(":cpu:rgn"));

	// A region of no bytes is legal. It has a null base, so code that walks a region must go by
	// bytes() before it uses the pointer.
	memory_region *const empty = memory.region_alloc(":empty", 0, 1, ENDIANNESS_LITTLE);
	EXPECT_EQ(nullptr, empty->base());
	EXPECT_EQ(0U, empty->bytes());

	// Freeing a name that does not exist is accepted without a message, and it must not disturb
	// the regions that do exist.
	memory.region_free(":nothere");
	memory.region_free(":cpu:rgn");
	EXPECT_EQ(nullptr, cpu(m).memregion("rgn"));
	// Of the two regions created, the empty one is left: it counts like any other.
	EXPECT_EQ(1U, memory.regions().size());
}


//**************************************************************************
//  BLOCKS
//**************************************************************************

TEST(MemoryBlock, SmallBlocksAreExactLargeOnesAligned)
{
	mini_machine m = machine_of(program(8, 0, nullptr, 32));
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);

	// Ends are inclusive, so 0 to 4094 is 4095 bytes. That is one less than a 4096-byte page, and
	// the allocation has no padding.
	memory_block small(space, 0, 4094);
	EXPECT_EQ(4095U, small.bytes());
	EXPECT_EQ(4095U, small.allocated_bytes());

	// From 4096 bytes on, the data starts on a page boundary. The allocation is 4096 + 4095 = 8191
	// bytes, enough spare room to move the start up to the next boundary wherever the heap places
	// it.
	memory_block large(space, 0, 4095);
	EXPECT_EQ(4096U, large.bytes());
	EXPECT_EQ(8191U, large.allocated_bytes());
	EXPECT_EQ(0U, reinterpret_cast<std::uintptr_t>(large.data()) % 4096);
	for (u64 i = 0; i < large.bytes(); ++i)
		ASSERT_EQ(0, large.data()[i]);

	// wrapped memory is neither allocated nor copied
	u8 buffer[16] = { 1 };
	memory_block wrapped(space, 0x100, 0x10f, buffer);
	EXPECT_EQ(buffer, wrapped.data());
	EXPECT_EQ(0U, wrapped.allocated_bytes());
	EXPECT_TRUE(wrapped.contains(space, 0x100, 0x10f));
	EXPECT_TRUE(wrapped.contains(space, 0x104, 0x104));
	// Both ends have to lie within 0x100 to 0x10f. This range starts one address too early and the
	// next ends one too late, so an overlap alone is not enough.
	EXPECT_FALSE(wrapped.contains(space, 0xff, 0x104));
	EXPECT_FALSE(wrapped.contains(space, 0x104, 0x110));

	EXPECT_EQ("Memory block range 00000100-000000ff of program space of device ':cpu' ends before it starts\n",
			fatal_text([&] { memory_block const backwards(space, 0x100, 0xff); }));
}

TEST(MemoryBlock, LengthsAreCountedInSixtyFourBits)
{
	struct length_case
	{
		u8 width;
		s8 shift;
		offs_t start;
		offs_t end;
		u64 bytes;
	};
	// A length is the number of addresses scaled by the shift. With shift -2 each address is 4
	// bytes, so the full 32-bit range gives 2^32 * 4 = 2^34. With shift 3 addresses are bits, so
	// 16 of them make 2 bytes. In 32 bits, 0xffffffff - 0 + 1 would wrap to 0, which the first two
	// rows would catch.
	static const length_case cases[] = {
		{ 8, 0, 0, 0xffffffff, u64(1) << 32 },
		{ 32, -2, 0, 0xffffffff, u64(1) << 34 },
		{ 64, -3, 0x80000000, 0xffffffff, u64(1) << 34 },
		{ 16, -1, 0, 0x7fff, 0x10000 },
		{ 16, 3, 0, 0xf, 2 },
		{ 8, 1, 0x10, 0x1f, 8 },
		{ 32, 0, 0x1000, 0x1003, 4 },
	};
	for (const length_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.shift));
		mini_machine m = machine_of(program(c.width, c.shift));
		m.machine().memory().allocate(cpu(m));
		EXPECT_EQ(c.bytes, space_of(m).range_bytes(c.start, c.end));
	}
}

TEST(MemoryBlock, RamOutsideRegionsIsSaved)
{
	mini_machine m = machine_of(program(32, 0));
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);

	// Constructing the block is what registers it for saving; no further call is needed.
	memory_block block(space, 0, 0xffff);
	auto const entry = save_entry(m, ":cpu", "00000000-0000ffff");
	ASSERT_NE(nullptr, entry);
	EXPECT_EQ(std::string("memory/") + cpu(m).tag() + "/0/00000000-0000ffff", entry->name);
	EXPECT_EQ(0U, entry->index);
	EXPECT_EQ(block.data(), entry->data);
	// The item is saved in bus words, so the byte order can be handled per word: 4 bytes each on a
	// 32-bit bus, and 0x10000 / 4 = 16384 of them.
	EXPECT_EQ(4U, entry->size);
	EXPECT_EQ(16384U, entry->count);
	EXPECT_EQ(1U, entry->blockcount);
	EXPECT_EQ(0U, entry->stride);
	EXPECT_EQ("memory/:cpu/0/00000000-0000ffff", entry->name);

	// memory inside a region is the region's, not the block's
	int const registered = m.machine().save().registration_count();
	memory_region *const region = m.machine().memory().region_alloc(":rom", 0x100, 4, ENDIANNESS_LITTLE);
	memory_block const inside(space, 0x10000, 0x100ff, region->base());
	EXPECT_EQ(registered, m.machine().save().registration_count());
	// Starting 4 bytes into the 0x100-byte region, the block ends 4 bytes past it. It is therefore
	// not contained in the region, counts as memory of its own and adds one registration, unlike
	// the block just above.
	memory_block const straddling(space, 0x10000, 0x100ff, region->base() + 4);
	EXPECT_EQ(registered + 1, m.machine().save().registration_count());
}

TEST(MemoryBlock, SpaceNumberNamesTheSavedBlock)
{
	mini_machine m = machine_of([] (emumem_test_device &device)
	{
		// Word addresses on a 16-bit bus: with shift -1 each address stands for two bytes. The
		// item's name carries the addresses as they are, while its size and count describe the
		// memory.
		device.add_space(AS_IO, address_space_config("io", ENDIANNESS_BIG, 16, 16, -1));
	});
	m.machine().memory().allocate(cpu(m));
	memory_block const block(cpu(m).space(AS_IO), 0x10, 0x1f);
	auto const entry = save_entry(m, ":cpu", "00000010-0000001f");
	ASSERT_NE(nullptr, entry);
	EXPECT_EQ(2U, entry->index);
	// The range 0x10 to 0x1f holds 16 addresses of one 16-bit word each, so the item is 16
	// elements of 2 bytes.
	EXPECT_EQ(2U, entry->size);
	EXPECT_EQ(16U, entry->count);
}


//**************************************************************************
//  RANGE CHECKS
//**************************************************************************


struct check_case
{
	const char *what;
	u8 width;
	s8 shift;
	std::function<void (address_space &)> call;
	// The fatal text expected, or an empty string where the call must be accepted. It is a plain
	// pointer, so text built at run time has to outlive the run_check_cases() call that uses it.
	const char *message;
};

// Runs each case on a new machine with a 16-bit address bus, which is why the messages speak of a
// global address mask of ffff. The spaces are allocated but have no map, so nothing except the
// checked call can be fatal.
void run_check_cases(const std::vector<check_case> &cases)
{
	for (const check_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = machine_of(program(c.width, c.shift, nullptr, 16));
		m.machine().memory().allocate(cpu(m));
		address_space &space = space_of(m);
		EXPECT_EQ(c.message, fatal_text([&] { c.call(space); }));
	}
}

// Returns a call to be made later on the case's own space. The function name passed on is the word
// the resulting message opens with.
std::function<void (address_space &)> address(offs_t start, offs_t end)
{
	return [=] (address_space &space) { space.check_address("install_device_delegate", start, end); };
}

// The four outputs are required by the call but dropped, since these cases look at the message;
// NormalisedOutputs checks the values.
std::function<void (address_space &)> mirror(offs_t start, offs_t end, offs_t mirror)
{
	return [=] (address_space &space)
	{
		offs_t nstart, nend, nmask, nmirror;
		space.check_optimize_mirror("install_ram_generic", start, end, mirror, nstart, nend, nmask, nmirror);
	};
}

// Arguments follow the order of check_optimize_all(). The defaults of 0 are meaningful: a unit
// mask of 0 stands for the whole bus and a cswidth of 0 for the width of the handler. A handler
// width of 0 makes the alignment check use the bus width.
std::function<void (address_space &)> all(int width, offs_t start, offs_t end, offs_t mask, offs_t mirror, offs_t select, u64 unitmask = 0, int cswidth = 0)
{
	return [=] (address_space &space)
	{
		offs_t nstart, nend, nmask, nmirror;
		u64 nunitmask;
		int ncswidth;
		space.check_optimize_all("install_read_handler", width, start, end, mask, mirror, select, unitmask, cswidth, nstart, nend, nmask, nmirror, nunitmask, ncswidth);
	};
}


TEST(AddressSpaceChecks, CheckAddressMessages)
{
	// The hints come from the masks. On a byte-addressed 32-bit bus the low bits are 3: start 2
	// has them cleared and becomes 0, end 6 has them set and becomes 7. With bit addresses on 16
	// bits they are f, so 2e becomes 2f. With one address per bus word there are no low bits, and
	// range 1-1 passes.
	run_check_cases({
		{ "after", 32, 0, address(8, 7), "install_device_delegate: In range 8-7, start address is after the end address.\n" },
		{ "start mask", 32, 0, address(0x10000, 0x1ffff), "install_device_delegate: In range 10000-1ffff, start address is outside of the global address mask ffff, did you mean 0 ?\n" },
		{ "end mask", 32, 0, address(0xff00, 0x1ffff), "install_device_delegate: In range ff00-1ffff, end address is outside of the global address mask ffff, did you mean ffff ?\n" },
		{ "start low", 32, 0, address(2, 7), "install_device_delegate: In range 2-7, start address has low bits set, did you mean 0 ?\n" },
		{ "end low", 32, 0, address(0, 6), "install_device_delegate: In range 0-6, end address has low bits unset, did you mean 7 ?\n" },
		{ "aligned", 32, 0, address(4, 0xb), "" },
		{ "word addresses", 32, -2, address(1, 1), "" },
		{ "bit addresses", 16, 3, address(0x10, 0x2e), "install_device_delegate: In range 10-2e, end address has low bits unset, did you mean 2f ?\n" },
	});
}

TEST(AddressSpaceChecks, CheckOptimizeMirrorMessages)
{
	// For the last three rows the hint is the given mirror less its offending bits. A mirror of
	// 3000 on 1000-1fff clashes with the set bit 1000 and leaves 2000. A mirror of 800 lies inside
	// the bits that change across 0-fff and leaves 0.
	run_check_cases({
		{ "after", 8, 0, mirror(2, 1, 0), "install_ram_generic: In range 2-1 mirror 0, start address is after the end address.\n" },
		{ "start mask", 8, 0, mirror(0x10000, 0x10000, 0), "install_ram_generic: In range 10000-10000 mirror 0, start address is outside of the global address mask ffff, did you mean 0 ?\n" },
		{ "end mask", 8, 0, mirror(0, 0x10000, 0), "install_ram_generic: In range 0-10000 mirror 0, end address is outside of the global address mask ffff, did you mean 0 ?\n" },
		{ "start low", 16, 0, mirror(1, 3, 0), "install_ram_generic: In range 1-3 mirror 0, start address has low bits set, did you mean 0 ?\n" },
		{ "end low", 16, 0, mirror(0, 2, 0), "install_ram_generic: In range 0-2 mirror 0, end address has low bits unset, did you mean 3 ?\n" },
		{ "mirror mask", 8, 0, mirror(0, 0xff, 0x30000), "install_ram_generic: In range 0-ff mirror 30000, mirror is outside of the global address mask ffff, did you mean 0 ?\n" },
		{ "mirror changing", 8, 0, mirror(0, 0xfff, 0x800), "install_ram_generic: In range 0-fff mirror 800, mirror touches a changing address bit, did you mean 0 ?\n" },
		{ "mirror set", 8, 0, mirror(0x1000, 0x1fff, 0x3000), "install_ram_generic: In range 1000-1fff mirror 3000, mirror touches a set address bit, did you mean 2000 ?\n" },
	});
}

TEST(AddressSpaceChecks, CheckOptimizeAllMessages)
{
	char const prefix[] = "install_read_handler: In range ";
	// Puts the common opening in front of each message. It returns a std::string by value, so the
	// results need an owner for as long as their characters are in use.
	auto const text = [&prefix] (const char *rest) { return std::string(prefix) + rest; };
	// Owns the messages while the cases below point into them with c_str(). The vector is const,
	// so the pointers stay valid. Cases refer to messages by position: a text added in the middle
	// shifts every index after it.
	std::vector<std::string> const texts = {
		text("8-7 mask 0 mirror 0 select 0, start address is after the end address.\n"),
		text("10000-10003 mask 0 mirror 0 select 0, start address is outside of the global address mask ffff, did you mean 0 ?\n"),
		text("0-10003 mask 0 mirror 0 select 0, end address is outside of the global address mask ffff, did you mean 3 ?\n"),
		text("0-7 mask 0 mirror 0 select 0, cannot install a 64-bits wide handler in a 32-bits wide address space.\n"),
		text("2-5 mask 0 mirror 0 select 0, start address has low bits set, did you mean 0 ?\n"),
		text("0-2 mask 0 mirror 0 select 0, end address has low bits unset, did you mean 3 ?\n"),
		text("0-ff mask 10000 mirror 0 select 0, mask is outside of the global address mask ffff, did you mean 0 ?\n"),
		text("0-ff mask 0 mirror 0 select 10000, select is outside of the global address mask ffff, did you mean 0 ?\n"),
		text("0-ff mask 1ff mirror 0 select 0, mask is trying to unmask an unchanging address bit, did you mean ff ?\n"),
		text("0-ff mask 0 mirror 80 select 0, mirror touches a changing address bit, did you mean 0 ?\n"),
		text("0-ff mask 0 mirror 0 select 180, select touches a changing address bit, did you mean 100 ?\n"),
		text("100-1ff mask 0 mirror 300 select 0, mirror touches a set address bit, did you mean 200 ?\n"),
		text("100-1ff mask 0 mirror 0 select 100, select touches a set address bit, did you mean 0 ?\n"),
		text("0-ff mask 0 mirror 300 select 100, mirror touches a select bit, did you mean 200 ?\n"),
		text("0-3 mask 0 mirror 0 select 0, the cswidth of 64 is too large for a 32-bit space.\n"),
		text("0-3 mask 0 mirror 0 select 0, the cswidth of 24 is not a multiple of handler size 16.\n"),
		text("0-3 mask 0 mirror 0 select 0, the unitmask of 000000000000FFFF has incorrect granularity for 16-bit chip selection.\n"),
		text("0-3 mask 0 mirror 0 select 0, the cswidth of -8 is negative.\n"),
		text("0-3 mask 0 mirror 0 select 0, the unitmask of 0000FF0000000000 selects no lane of a 32-bit space.\n"),
	};
	// Alignment follows the handler, not the bus: an 8-bit handler may sit at 1001, while width 0
	// falls back to the bus and refuses an end of 2. The bits changing in 0-ff are ff, so a mask
	// of 1ff reaches too far. For 8-bit handlers with 16-bit chip selects, unit mask ff00 puts one
	// lane in the group and is accepted, while ffff puts two there and is refused.
	run_check_cases({
		{ "after", 32, 0, all(32, 8, 7, 0, 0, 0), texts[0].c_str() },
		{ "start mask", 32, 0, all(32, 0x10000, 0x10003, 0, 0, 0), texts[1].c_str() },
		{ "end mask", 32, 0, all(32, 0, 0x10003, 0, 0, 0), texts[2].c_str() },
		{ "too wide", 32, 0, all(64, 0, 7, 0, 0, 0), texts[3].c_str() },
		{ "start low", 32, 0, all(32, 2, 5, 0, 0, 0), texts[4].c_str() },
		{ "end low, no width", 32, 0, all(0, 0, 2, 0, 0, 0), texts[5].c_str() },
		{ "byte handler on a byte address", 32, 0, all(8, 0x1001, 0x1001, 0, 0, 0), "" },
		{ "word handler, word-addressed bus", 32, -2, all(32, 1, 1, 0, 0, 0), "" },
		{ "mask outside", 32, 0, all(32, 0, 0xff, 0x10000, 0, 0), texts[6].c_str() },
		{ "select outside", 32, 0, all(32, 0, 0xff, 0, 0, 0x10000), texts[7].c_str() },
		{ "mask unchanging", 32, 0, all(32, 0, 0xff, 0x1ff, 0, 0), texts[8].c_str() },
		{ "mirror changing", 32, 0, all(32, 0, 0xff, 0, 0x80, 0), texts[9].c_str() },
		{ "select changing", 32, 0, all(32, 0, 0xff, 0, 0, 0x180), texts[10].c_str() },
		{ "mirror set", 32, 0, all(32, 0x100, 0x1ff, 0, 0x300, 0), texts[11].c_str() },
		{ "select set", 32, 0, all(32, 0x100, 0x1ff, 0, 0, 0x100), texts[12].c_str() },
		{ "mirror select", 32, 0, all(32, 0, 0xff, 0, 0x300, 0x100), texts[13].c_str() },
		{ "cswidth large", 32, 0, all(8, 0, 3, 0, 0, 0, 0, 64), texts[14].c_str() },
		{ "cswidth multiple", 32, 0, all(16, 0, 3, 0, 0, 0, 0, 24), texts[15].c_str() },
		{ "one byte lane per group", 32, 0, all(8, 0, 3, 0, 0, 0, 0xff00, 16), "" },
		{ "two byte lanes in a group", 32, 0, all(8, 0, 3, 0, 0, 0, 0xffff, 16), texts[16].c_str() },
		{ "negative cswidth", 32, 0, all(8, 0, 3, 0, 0, 0, 0xff, -8), texts[17].c_str() },
		{ "no lane on the bus", 32, 0, all(8, 0, 3, 0, 0, 0, 0x0000ff0000000000, 0), texts[18].c_str() },
	});
}

TEST(AddressSpaceChecks, NormalisedOutputs)
{
	struct output_case
	{
		const char *what;
		u8 width;
		// Chooses the function under test: check_optimize_all() when true, check_optimize_mirror()
		// when false. In the second case the handler, mask, select, unit mask and cswidth columns
		// are not used.
		bool all;
		int handler;
		offs_t start, end, mask, mirror, select;
		u64 unitmask;
		int cswidth;
		offs_t nstart, nend, nmask, nmirror;
		u64 nunitmask;
		int ncswidth;
	};
	// A mirror bit next to the range is folded into it: 0-fff with mirror 1000 becomes 0-1fff,
	// while the mask stays fff so both copies give the same offsets. Mirror 400 on 100-1ff leaves
	// a gap and is kept, as is the mirror of 0-bff, which does not fill its mask. A select of 100
	// with mask 3f joins the mask as 13f and extends the range to 1ff.
	static const output_case cases[] = {
		{ "mirror folds", 8, false, 0, 0x0000, 0x0fff, 0, 0x1000, 0, 0, 0, 0x0000, 0x1fff, 0x0fff, 0, 0, 0 },
		{ "two mirror bits fold", 8, false, 0, 0x0000, 0x0fff, 0, 0x3000, 0, 0, 0, 0x0000, 0x3fff, 0x0fff, 0, 0, 0 },
		{ "gap keeps the mirror", 8, false, 0, 0x0100, 0x01ff, 0, 0x0400, 0, 0, 0, 0x0100, 0x01ff, 0x00ff, 0x0400, 0, 0 },
		{ "unaligned range keeps the mirror", 8, false, 0, 0x0000, 0x0bff, 0, 0x1000, 0, 0, 0, 0x0000, 0x0bff, 0x0fff, 0x1000, 0, 0 },
		{ "unit mask 0 covers a 32-bit bus", 32, true, 32, 0x0000, 0x00ff, 0, 0, 0, 0, 0, 0x0000, 0x00ff, 0x00ff, 0, 0xffffffff, 32 },
		{ "unit mask 0 covers a 64-bit bus", 64, true, 64, 0x0000, 0x00ff, 0, 0, 0, 0, 0, 0x0000, 0x00ff, 0x00ff, 0, ~u64(0), 64 },
		{ "unit mask above the bus is cut", 32, true, 16, 0x0000, 0x00ff, 0, 0, 0, 0x0000ffff0000ffff, 0, 0x0000, 0x00ff, 0x00ff, 0, 0x0000ffff, 16 },
		{ "select joins mask and folds", 32, true, 32, 0x0000, 0x00ff, 0x3f, 0, 0x100, 0, 0, 0x0000, 0x01ff, 0x013f, 0, 0xffffffff, 32 },
		{ "mirror limited to the mask", 32, true, 32, 0x0000, 0x00ff, 0, 0x1000, 0, 0, 0, 0x0000, 0x00ff, 0x00ff, 0x1000, 0xffffffff, 32 },
		{ "given cswidth", 32, true, 8, 0x0000, 0x00ff, 0, 0, 0, 0xff00, 16, 0x0000, 0x00ff, 0x00ff, 0, 0xff00, 16 },
	};
	for (const output_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = machine_of(program(c.width, 0, nullptr, 16));
		m.machine().memory().allocate(cpu(m));
		address_space &space = space_of(m);
		// The starting values match no expected value in the table, so an output the function
		// fails to write shows up as a mismatch and not as a lucky pass.
		offs_t nstart = 1, nend = 1, nmask = 1, nmirror = 1;
		u64 nunitmask = 0;
		int ncswidth = 0;
		if (c.all)
			space.check_optimize_all("install_read_handler", c.handler, c.start, c.end, c.mask, c.mirror, c.select, c.unitmask, c.cswidth, nstart, nend, nmask, nmirror, nunitmask, ncswidth);
		else
			space.check_optimize_mirror("install_ram_generic", c.start, c.end, c.mirror, nstart, nend, nmask, nmirror);
		EXPECT_EQ(c.nstart, nstart);
		EXPECT_EQ(c.nend, nend);
		EXPECT_EQ(c.nmask, nmask);
		EXPECT_EQ(c.nmirror, nmirror);
		if (c.all)
		{
			EXPECT_EQ(c.nunitmask, nunitmask);
			EXPECT_EQ(c.ncswidth, ncswidth);
		}
	}
}

TEST(AddressSpaceChecks, GlobalMaskMustFitTheAddressBus)
{
	// On a 16-bit bus: a mask equal to the bus's own, one that needs 17 bits and must be refused,
	// and a narrower one.
	for (offs_t mask : { offs_t(0xffff), offs_t(0x1ffff), offs_t(0x0fff) })
	{
		mini_machine m = machine_of(program(8, 0, [mask] (address_map &map) { map.global_mask(mask); map(0x0000, 0x0fff).ram(); }, 16));
		std::string const text = fatal_text([&] { m.machine().memory().initialize(); });
		if (mask == 0x1ffff)
		{
			EXPECT_EQ("Can't set a global address mask of 0001ffff on a 16-bits address width bus.\n", text);
			// Initialisation stopped partway for this mask, so the space is not looked at.
			continue;
		}
		EXPECT_EQ("", text);
		// The map's mask replaces the one derived from the bus width: with 0x0fff given, the space
		// reports 0x0fff and not 0xffff.
		EXPECT_EQ(mask, space_of(m).addrmask());
	}
}


//**************************************************************************
//  CHANGE NOTIFIERS
//**************************************************************************

TEST(AddressSpaceNotifiers, IdsCountUpAndAreNeverReused)
{
	mini_machine m = machine_of(program(8, 0, nullptr, 16));
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);

	std::vector<std::string> calls;
	// Makes a notifier that logs its name followed by the direction as a digit, so "a" told about
	// a write, which has the value 2, adds "a2".
	auto const notifier = [&calls] (const char *name)
	{
		return [&calls, name] (read_or_write mode) { calls.push_back(std::string(name) + char('0' + u32(mode))); };
	};
	EXPECT_EQ(0, space.add_change_notifier(notifier("a")));
	EXPECT_EQ(1, space.add_change_notifier(notifier("b")));
	EXPECT_EQ(2, space.add_change_notifier(notifier("c")));
	space.remove_change_notifier(1);
	// The number 1 is free again but is not handed out. If it were, an owner that removed its
	// notifier twice would silently take away someone else's.
	EXPECT_EQ(3, space.add_change_notifier(notifier("d")));

	space.invalidate_caches(read_or_write::WRITE);
	// The remaining notifiers are called in the order they were added, and the removed "b" is not
	// among them.
	EXPECT_EQ((std::vector<std::string>{ "a2", "c2", "d2" }), calls);

	EXPECT_EQ("Unknown notifier id 1, double remove?\n", fatal_text([&] { space.remove_change_notifier(1); }));
	EXPECT_EQ("Unknown notifier id 7, double remove?\n", fatal_text([&] { space.remove_change_notifier(7); }));
}

TEST(AddressSpaceNotifiers, NoNestedNotificationForTheRunningDirection)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram(); }, 16));
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);

	std::vector<u32> seen;
	// The nested calls sit behind a test for READ, so the write notification they cause, which
	// calls this same function again, goes no deeper.
	space.add_change_notifier([&] (read_or_write mode)
	{
		seen.push_back(u32(mode));
		// an installer run from the notifier: the read side is already being told
		if (mode == read_or_write::READ)
		{
			space.unmap_generic(0x0000, 0x00ff, 0, read_or_write::READ, true);
			space.unmap_generic(0x0000, 0x00ff, 0, read_or_write::WRITE, true);
		}
	});
	// While the read round is running, the nested READ unmap may not start another, but the nested
	// WRITE one may, as that direction is idle. The result is 1 from the outer call and 2 from
	// inside it.
	space.invalidate_caches(read_or_write::READ);
	EXPECT_EQ((std::vector<u32>{ 1, 2 }), seen);

	// both directions running: a nested call for either is dropped
	seen.clear();
	// Runs next to the first notifier, which ignores READWRITE. A READWRITE round marks both
	// directions as running, so this WRITE call is dropped and the list holds just the 3.
	space.add_change_notifier([&] (read_or_write mode)
	{
		if (mode == read_or_write::READWRITE)
			space.invalidate_caches(read_or_write::WRITE);
	});
	space.invalidate_caches(read_or_write::READWRITE);
	EXPECT_EQ(std::vector<u32>{ 3 }, seen);

	// the running bits are cleared again, even when a notifier fails
	bool failed = false;
	// Fails once and then stays quiet. The flag matters because the read round below causes a
	// nested write round that comes through here again.
	space.add_change_notifier([&failed] (read_or_write mode)
	{
		if ((mode == read_or_write::WRITE) && !failed)
		{
			failed = true;
			fatalerror("notifier failed");
		}
	});
	EXPECT_EQ("notifier failed", fatal_text([&] { space.invalidate_caches(read_or_write::WRITE); }));
	seen.clear();
	// Starting again is what proves the clean-up. Had the failed round left its write bit set, the
	// nested write notification would be dropped and the list would hold 1 alone.
	space.invalidate_caches(read_or_write::READ);
	EXPECT_EQ((std::vector<u32>{ 1, 2 }), seen);
}

TEST(AddressSpaceTaps, OnlyTheBusWidthIsServed)
{
	struct tap_case
	{
		u8 width;
		int tap;
		const char *read;
		const char *write;
		const char *readwrite;
	};
	static const tap_case cases[] = {
		{ 16, 8, "Trying to install a 8-bits wide bus read tap in a 16-bits wide bus\n", "Trying to install a 8-bits wide bus write tap in a 16-bits wide bus\n", "Trying to install a 8-bits wide bus read/write tap in a 16-bits wide bus\n" },
		{ 8, 16, "Trying to install a 16-bits wide bus read tap in a 8-bits wide bus\n", "Trying to install a 16-bits wide bus write tap in a 8-bits wide bus\n", "Trying to install a 16-bits wide bus read/write tap in a 8-bits wide bus\n" },
		{ 64, 32, "Trying to install a 32-bits wide bus read tap in a 64-bits wide bus\n", "Trying to install a 32-bits wide bus write tap in a 64-bits wide bus\n", "Tryingw to install a 32-bits wide bus read/write tap in a 64-bits wide bus\n" },
		{ 32, 64, "Trying to install a 64-bits wide bus read tap in a 32-bits wide bus\n", "Trying to install a 64-bits wide bus write tap in a 32-bits wide bus\n", "Trying to install a 64-bits wide bus read/write tap in a 32-bits wide bus\n" },
		{ 8, 8, "", "", "" },
		{ 16, 16, "", "", "" },
		{ 32, 32, "", "", "" },
		{ 64, 64, "", "", "" },
	};
	for (const tap_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.tap) + " on " + std::to_string(c.width));
		mini_machine m = machine_of(program(c.width, 0, nullptr, 16));
		m.machine().memory().allocate(cpu(m));
		address_space &space = space_of(m);
		// Sixteen bus words whatever the width, 0 to 31 for 16 bits for example, so the range is
		// aligned for the bus.
		offs_t const end = offs_t(c.width / 8 * 16 - 1);
		// Each successful install stores the handler it returns here and the next one passes it
		// back in, so the three taps end up in one group. A refused install leaves it unchanged,
		// as the assignment does not happen after a fatal error.
		memory_passthrough_handler *mph = nullptr;
		// The value argument serves only to carry the data type, from which the tap's function
		// type and the install overload follow. The result is the fatal text, empty on success.
		auto const taps = [&] (auto value, const char *kind)
		{
			using T = decltype(value);
			memory_tap_function<T> const tap = [] (offs_t, T &, T) { };
			std::string text;
			if (!std::strcmp(kind, "r"))
				text = fatal_text([&] { mph = space.install_read_tap(0, end, 0, "tap", tap, mph); });
			else if (!std::strcmp(kind, "w"))
				text = fatal_text([&] { mph = space.install_write_tap(0, end, 0, "tap", tap, mph); });
			else
				text = fatal_text([&] { mph = space.install_readwrite_tap(0, end, 0, "tap", tap, tap, mph); });
			return text;
		};
		auto const check = [&] (auto value)
		{
			EXPECT_EQ(c.read, taps(value, "r"));
			EXPECT_EQ(c.write, taps(value, "w"));
			EXPECT_EQ(c.readwrite, taps(value, "rw"));
		};
		// Turns the run-time width into a compile-time type. The last branch stands for 64 bits,
		// the one remaining width in the table.
		switch (c.tap)
		{
		case 8: check(u8(0)); break;
		case 16: check(u16(0)); break;
		case 32: check(u32(0)); break;
		default: check(u64(0)); break;
		}
		// An empty read message marks the rows where tap and bus have the same width, and there a
		// handler must have come back.
		if (!*c.read)
		{
			// one tap group for all three, owned by the space
			ASSERT_NE(nullptr, mph);
			EXPECT_EQ(&space, &mph->space());
		}
	}
}


//**************************************************************************
//  POPULATION
//**************************************************************************

TEST(AddressSpacePopulation, NeighbouringRamSharesOneBlock)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map)
	{
		map(0x0000, 0x0fff).ram();
		map(0x2000, 0x2fff).ram();
	}));
	m.machine().memory().initialize();
	address_space &space = space_of(m);

	std::vector<const memory_block *> const blocks = blocks_of(m, space);
	ASSERT_EQ(1U, blocks.size());
	EXPECT_EQ(0x0000U, blocks[0]->addrstart());
	// Two short RAM ranges are backed by one block that covers all of 0 to ffff, not one that ends
	// at 2fff.
	EXPECT_EQ(0xffffU, blocks[0]->addrend());
	EXPECT_EQ(blocks[0]->data(), entry_at(space, 0x0000)->m_memory);
	// Memory is laid out by address within the block, so the gap between the two ranges takes up
	// room as well and the second range sits at offset 0x2000.
	EXPECT_EQ(blocks[0]->data() + 0x2000, entry_at(space, 0x2000)->m_memory);
	EXPECT_NE(nullptr, save_entry(m, ":cpu", "00000000-0000ffff"));
}

TEST(AddressSpacePopulation, RamPastChunkZeroGetsABlockOfItsOwn)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map)
	{
		map(0x00000, 0x00fff).ram();
		map(0x08000, 0x1ffff).ram();
	}));
	m.machine().memory().initialize();
	address_space &space = space_of(m);

	std::vector<const memory_block *> const blocks = blocks_of(m, space);
	// The second range runs from 8000 across ffff, so the block made for 0-ffff cannot hold it
	// whole. It gets a block for 0-1ffff, and the two overlap in address although their memory is
	// separate.
	ASSERT_EQ(2U, blocks.size());
	EXPECT_EQ(0x00000U, blocks[0]->addrstart());
	EXPECT_EQ(0x0ffffU, blocks[0]->addrend());
	EXPECT_EQ(0x00000U, blocks[1]->addrstart());
	EXPECT_EQ(0x1ffffU, blocks[1]->addrend());
	EXPECT_EQ(blocks[0]->data(), entry_at(space, 0x00000)->m_memory);
	// The entry takes its memory from the block that holds it entirely, at its own address within
	// that block. The different end addresses also keep the names of the two saved items apart.
	EXPECT_EQ(blocks[1]->data() + 0x8000, entry_at(space, 0x08000)->m_memory);
	EXPECT_NE(nullptr, save_entry(m, ":cpu", "00000000-0000ffff"));
	EXPECT_NE(nullptr, save_entry(m, ":cpu", "00000000-0001ffff"));
}

TEST(AddressSpacePopulation, RamRunsJoinAcrossChunks)
{
	mini_machine m = machine_of(program(16, 0, [] (address_map &map)
	{
		// Entries are deliberately out of address order: the joining of ranges must not depend on
		// the order in the map.
		map(0x30000, 0x30fff).ram();
		map(0x10000, 0x1ffff).ram();
		map(0x20000, 0x20fff).ram();
		map(0x50000, 0x50fff).ram();
	}));
	m.machine().memory().initialize();
	address_space &space = space_of(m);

	std::vector<const memory_block *> const blocks = blocks_of(m, space);
	ASSERT_EQ(2U, blocks.size());
	EXPECT_EQ(0x10000U, blocks[0]->addrstart());
	// The blocks at 10000, 20000 and 30000 touch and become one, rounded up to 3ffff although the
	// last RAM ends at 30fff. Nothing is mapped at 40000, so the RAM at 50000 starts a new block.
	EXPECT_EQ(0x3ffffU, blocks[0]->addrend());
	EXPECT_EQ(0x50000U, blocks[1]->addrstart());
	EXPECT_EQ(0x5ffffU, blocks[1]->addrend());
	EXPECT_EQ(blocks[0]->data() + 0x20000, entry_at(space, 0x30000)->m_memory);
	EXPECT_EQ(blocks[0]->data() + 0x10000, entry_at(space, 0x20000)->m_memory);
}

TEST(AddressSpacePopulation, ImplicitRomReadsTheDeviceRegionInBytes)
{
	struct rom_case
	{
		const char *what;
		u8 width;
		s8 shift;
		offs_t start;
		offs_t end;
		int region_offset;      // -1: block memory
		const char *message;
	};
	// The region has 8000 bytes, and ranges are compared with it in bytes. With two bytes to an
	// address, 4000 is byte 8000, just past the end, so that entry gets block memory. The range
	// 2000-5fff is bytes 4000 to bfff and lies partly inside, which is an error and not a
	// fallback.
	static const rom_case cases[] = {
		{ "inside", 8, 0, 0x0000, 0x3fff, 0x0000, "" },
		{ "same offset", 8, 0, 0x4000, 0x7fff, 0x4000, "" },
		{ "past the end", 8, 0, 0x8000, 0x8fff, -1, "" },
		{ "straddling", 8, 0, 0x4000, 0xbfff, 0, "device ':cpu' program space memory map entry 4000-BFFF extends beyond region \":cpu\" size (8000)\n" },
		{ "words inside", 16, -1, 0x0000, 0x3fff, 0x0000, "" },
		{ "words from the region's end", 16, -1, 0x4000, 0x4fff, -1, "" },
		{ "words straddling", 16, -1, 0x2000, 0x5fff, 0, "device ':cpu' program space memory map entry 2000-5FFF extends beyond region \":cpu\" size (8000)\n" },
	};
	for (const rom_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = machine_of(program(c.width, c.shift, [&c] (address_map &map) { map(c.start, c.end).rom(); }));
		// The region bears the device's own tag. That is the one a ROM entry reads when it names
		// no region.
		memory_region *const region = m.machine().memory().region_alloc(":cpu", 0x8000, c.width / 8, ENDIANNESS_LITTLE);
		std::string const text = fatal_text([&] { m.machine().memory().initialize(); });
		EXPECT_EQ(c.message, text);
		// After a fatal stop the map is only partly resolved, so the remaining checks are for the
		// accepted rows.
		if (!text.empty())
			continue;

		address_space &space = space_of(m);
		address_map_entry &entry = *entry_at(space, c.start);
		if (c.region_offset >= 0)
		{
			EXPECT_STREQ(":cpu", entry.m_region);
			EXPECT_EQ(region->base() + c.region_offset, entry.m_memory);
			EXPECT_TRUE(blocks_of(m, space).empty() || !save_entry(m, ":cpu", util::string_format("%08x-%08x", c.start, c.end)));
			EXPECT_FALSE(space.needs_backing_store(entry));
		}
		else
		{
			EXPECT_EQ(nullptr, entry.m_region);
			ASSERT_NE(nullptr, entry.m_memory);
			// The memory really is the block's: the pointer lies in none of the machine's regions,
			// and the entry still reports that it needs backing.
			EXPECT_EQ(nullptr, m.machine().memory().region_containing(entry.m_memory, 1));
			EXPECT_EQ(0, entry.m_memory[0]);
			EXPECT_TRUE(space.needs_backing_store(entry));
		}
	}
}

TEST(AddressSpacePopulation, RomWithoutDeviceRegionGetsBlockMemory)
{
	// no region of the device's own tag, and a rom entry in another space
	mini_machine m = machine_of([] (emumem_test_device &device)
	{
		device.add_space(AS_PROGRAM, address_space_config("program", ENDIANNESS_LITTLE, 8, 16), [] (address_map &map) { map(0x0000, 0x00ff).rom(); });
		device.add_space(AS_DATA, address_space_config("data", ENDIANNESS_LITTLE, 8, 16), [] (address_map &map) { map(0x0000, 0x00ff).rom(); });
	});
	// A region whose tag merely begins with the device's must not be taken for the device's own,
	// so both ROM entries end up with block memory.
	m.machine().memory().region_alloc(":cpu:other", 0x100, 1, ENDIANNESS_LITTLE);
	m.machine().memory().initialize();
	EXPECT_EQ(1U, blocks_of(m, space_of(m)).size());
	EXPECT_EQ(1U, blocks_of(m, cpu(m).space(AS_DATA)).size());
}

TEST(AddressSpacePopulation, RegionEntriesAreCheckedAgainstTheRegion)
{
	struct region_case
	{
		const char *what;
		std::function<void (address_map &)> map;
		const char *message;
	};
	// Offset plus length must fit the region's 0x2000 bytes: 0x1000 + 0x1000 fits exactly, 0x1001
	// + 0x1000 is one too many. The name resolves against the device, so "data" finds ":cpu:data",
	// while the messages quote it as the map wrote it.
	static const region_case cases[] = {
		{ "fits", [] (address_map &map) { map(0x0000, 0x0fff).rom().region("data", 0x1000); }, "" },
		{ "offset past", [] (address_map &map) { map(0x0000, 0x0fff).rom().region("data", 0x1001); }, "device ':cpu' program space memory map entry 0-FFF extends beyond region \"data\" size (2000)\n" },
		{ "missing", [] (address_map &map) { map(0x0000, 0x0fff).rom().region("nothere", 0); }, "device ':cpu' program space memory map entry 0-FFF references nonexistent region \"nothere\"\n" },
		// a share does not excuse a region-backed entry from the length check
		{ "share and region", [] (address_map &map) { map(0x0000, 0x2fff).ram().share("shared").region("data", 0); }, "device ':cpu' program space memory map entry 0-2FFF extends beyond region \"data\" size (2000)\n" },
		{ "share and missing region", [] (address_map &map) { map(0x0000, 0x0fff).ram().share("shared").region("nothere", 0); }, "device ':cpu' program space memory map entry 0-FFF references nonexistent region \"nothere\"\n" },
	};
	for (const region_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = machine_of(program(8, 0, c.map, 16));
		memory_region *const region = m.machine().memory().region_alloc(":cpu:data", 0x2000, 1, ENDIANNESS_LITTLE);
		std::string const text = fatal_text([&] { m.machine().memory().initialize(); });
		EXPECT_EQ(c.message, text);
		if (text.empty())
		{
			// Just the first row gets here, and 0x1000 is its offset into the region.
			EXPECT_EQ(region->base() + 0x1000, entry_at(space_of(m), 0)->m_memory);
		}
	}

	// region memory and a share: the share takes the region's memory
	mini_machine m = machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("shared").region("data", 0x800); }, 16));
	memory_region *const region = m.machine().memory().region_alloc(":cpu:data", 0x2000, 1, ENDIANNESS_LITTLE);
	m.machine().memory().initialize();
	EXPECT_EQ(region->base() + 0x800, cpu(m).memshare("shared")->ptr());
	EXPECT_TRUE(blocks_of(m, space_of(m)).size() == 1U);
	EXPECT_EQ(nullptr, save_entry(m, ":cpu", "00000000-00000fff"));
}

TEST(AddressSpacePopulation, ShareTakesItsSizeFromTheFirstEntry)
{
	mini_machine m = machine_of(program(16, 0, [] (address_map &map)
	{
		// The first entry that names the share sets its size of 0x1000 bytes. The later one needs
		// 0x800 and fits, so map order matters when the entries differ in length.
		map(0x0000, 0x0fff).ram().share("shared");
		map(0x8000, 0x87ff).ram().share("shared");
	}, 16));
	m.machine().memory().initialize();
	memory_share *const share = cpu(m).memshare("shared");
	ASSERT_NE(nullptr, share);
	EXPECT_EQ(0x1000U, share->bytes());
	EXPECT_EQ(16, share->bitwidth());
	EXPECT_EQ(2, share->bytewidth());
	EXPECT_EQ(ENDIANNESS_LITTLE, share->endianness());
	EXPECT_EQ(share->ptr(), entry_at(space_of(m), 0x0000)->m_memory);
	// Both entries start at the beginning of the share, so the same bytes are visible at 0 and at
	// 8000.
	EXPECT_EQ(share->ptr(), entry_at(space_of(m), 0x8000)->m_memory);
}

TEST(AddressSpacePopulation, EntryLongerThanItsShareStops)
{
	mini_machine m = machine_of(program(16, -1, [] (address_map &map)
	{
		// Word addresses again: 0x800 of them make a share of 0x1000 bytes. The second entry's
		// 0x1000 addresses need 0x2000, and the message quotes the range in addresses but the
		// sizes in bytes.
		map(0x0000, 0x07ff).ram().share("shared");
		map(0x8000, 0x8fff).ram().share("shared");
	}, 16));
	EXPECT_EQ("device ':cpu' program space memory map entry 8000-8FFF needs 2000 bytes, more than the 1000 bytes of share \"shared\"\n",
			fatal_text([&] { m.machine().memory().initialize(); }));
}

TEST(AddressSpacePopulation, ShareOfTwoCpusGetsMemoryOnce)
{
	auto const shared_ram = [] (offs_t start, offs_t end)
	{
		// The leading ^ names the share relative to the device's parent, here the root, so both
		// devices reach the same one. Without it each would have a share of its own.
		return program(8, 0, [=] (address_map &map) { map(start, end).ram().share("^shared"); }, 16);
	};
	mini_machine m = machine_of({ shared_ram(0x4000, 0x47ff), shared_ram(0x0000, 0x07ff) });
	m.machine().memory().initialize();

	memory_share *const share = m.root().memshare("shared");
	ASSERT_NE(nullptr, share);
	ASSERT_NE(nullptr, share->ptr());
	EXPECT_EQ(0x800U, share->bytes());
	EXPECT_EQ(share->ptr(), entry_at(space_of(m), 0x4000)->m_memory);
	EXPECT_EQ(share->ptr(), entry_at(space_of(m, "cpu2"), 0x0000)->m_memory);

	// the first space in device order makes the block; the second takes the share's pointer
	ASSERT_EQ(1U, blocks_of(m, space_of(m)).size());
	// The block starts at address 0, not at the RAM, so the share's memory lies 0x4000 bytes into
	// it.
	EXPECT_EQ(blocks_of(m, space_of(m))[0]->data() + 0x4000, share->ptr());
	EXPECT_TRUE(blocks_of(m, space_of(m, "cpu2")).empty());
}

TEST(AddressSpacePopulation, ShorterEntryOfAnotherCpuKeepsWorking)
{
	// The second device has a 16-bit bus with word addresses, so its 0x400 addresses take 0x800
	// bytes of the 0x1000-byte share. A shorter view is allowed, and the share keeps the size the
	// first device gave it.
	mini_machine m = machine_of({
		program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("^shared"); }, 16),
		program(16, -1, [] (address_map &map) { map(0x0000, 0x03ff).ram().share("^shared"); }, 16),
	});
	m.machine().memory().initialize();
	memory_share *const share = m.root().memshare("shared");
	EXPECT_EQ(0x1000U, share->bytes());
	EXPECT_EQ(share->ptr(), entry_at(space_of(m, "cpu2"), 0)->m_memory);

	// Both maps now read 0-fff, but on the word-addressed bus that is 0x2000 bytes. The comparison
	// is made in bytes, so equal address ranges are no proof that an entry fits.
	mini_machine longer = machine_of({
		program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("^shared"); }, 16),
		program(16, -1, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("^shared"); }, 16),
	});
	EXPECT_EQ("device ':cpu2' program space memory map entry 0-FFF needs 2000 bytes, more than the 1000 bytes of share \"^shared\"\n",
			fatal_text([&] { longer.machine().memory().initialize(); }));
}

TEST(AddressSpacePopulation, RamBanksReceiveTheirMemory)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map)
	{
		map(0x0000, 0x0fff).ram();
		// The write side decides the outcome here: a bank that can be written is backed with RAM,
		// whereas bank_fixture maps one for reading alone and finds it empty.
		map(0x1000, 0x1fff).bankr("bank").bankw("bank");
		map(0x2000, 0x2fff).rom().region("data", 0);
	}, 16));
	memory_region *const region = m.machine().memory().region_alloc(":cpu:data", 0x1000, 1, ENDIANNESS_LITTLE);
	m.machine().memory().initialize();
	address_space &space = space_of(m);
	memory_manager &memory = m.machine().memory();

	// read and write side of the RAM share one anonymous bank, the first the machine made
	memory_bank *const ram = memory.find(space, 0x0000, 0x0fff);
	ASSERT_NE(nullptr, ram);
	EXPECT_EQ("~0~", ram->tag());
	EXPECT_EQ("Internal bank #0", ram->name());
	EXPECT_TRUE(ram->anonymous());
	EXPECT_TRUE(ram->references_space(space, read_or_write::READ));
	EXPECT_TRUE(ram->references_space(space, read_or_write::WRITE));
	// The bank is created when the handlers are installed and must afterwards point at the memory
	// that population gave to the entry.
	EXPECT_EQ(entry_at(space, 0x0000)->m_memory, ram->base());

	// a bank written to gets RAM, handed over as its entry 0
	memory_bank *const bank = cpu(m).membank("bank");
	ASSERT_NE(nullptr, bank);
	EXPECT_EQ("Bank ':cpu:bank'", bank->name());
	EXPECT_FALSE(bank->anonymous());
	EXPECT_EQ(1, bank->entry_count());
	EXPECT_EQ(entry_at(space, 0x1000)->m_memory, bank->base());
	ASSERT_NE(nullptr, save_entry(m, ":cpu:bank", "m_curentry"));
	// The selected entry is saved as one 4-byte integer.
	// LoadedStatesReachTheBankThroughThePostloadHooks relies on this size when it writes through
	// the item's pointer.
	EXPECT_EQ(4U, save_entry(m, ":cpu:bank", "m_curentry")->size);
	EXPECT_EQ(0U, save_entry(m, ":cpu:bank", "m_curentry")->index);

	// ROM found its region at installation
	memory_bank *const rom = memory.find(space, 0x2000, 0x2fff);
	ASSERT_NE(nullptr, rom);
	EXPECT_EQ(region->base(), rom->base());
	// The ROM's bytes belong to the region, so no block is saved under its range.
	EXPECT_EQ(nullptr, save_entry(m, ":cpu", "00002000-00002fff"));

	// One anonymous bank for the RAM, the named one, and one anonymous bank for the ROM.
	EXPECT_EQ(3U, memory.banks().size());
	// An anonymous bank is listed under a name made from its own address, which differs from its
	// tag "~0~".
	EXPECT_NE(nullptr, memory.find(util::string_format("anon_%p", static_cast<const void *>(ram)).c_str()));
}

TEST(AddressSpacePopulation, BackingMemoryOfARange)
{
	mini_machine m = machine_of(program(16, 0, [] (address_map &map)
	{
		map(0x0000, 0x0fff).ram();
		map(0x0800, 0x0bff).ram();
		map(0x4000, 0x40ff).nopr();
	}, 16));
	m.machine().memory().initialize();
	address_space &space = space_of(m);
	// All three entries lie within 0 to ffff, so the space has one block and the offsets below
	// equal the addresses.
	u8 *const block = blocks_of(m, space)[0]->data();

	// the last entry holding the range wins; then the first block holding it
	EXPECT_EQ(block + 0x0900, space.find_backing_memory(0x0900, 0x09ff));
	EXPECT_EQ(block + 0x0100, space.find_backing_memory(0x0100, 0x01ff));
	// an entry inside a block gets its memory whether it needs it or not
	EXPECT_EQ(block + 0x4000, entry_at(space, 0x4000)->m_memory);
	EXPECT_EQ(block + 0x4000, space.find_backing_memory(0x4000, 0x40ff));
	EXPECT_FALSE(space.needs_backing_store(*entry_at(space, 0x4000)));
	// Past the 16-bit bus neither an entry nor a block holds the range, and the answer is null,
	// not an error.
	EXPECT_EQ(nullptr, space.find_backing_memory(0x10000, 0x100ff));
}

TEST(AddressSpacePopulation, RamInstalledAfterInitialisationGetsItsOwnBlock)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram(); }, 20));
	m.machine().memory().initialize();
	address_space &space = space_of(m);
	memory_manager &memory = m.machine().memory();

	// outside the chunk the map's RAM was given
	space.install_ram_generic(0x18000, 0x180ff, 0, read_or_write::READWRITE, nullptr);
	memory_bank *const bank = memory.find(space, 0x18000, 0x180ff);
	ASSERT_NE(nullptr, bank);
	ASSERT_EQ(2U, blocks_of(m, space).size());
	EXPECT_EQ(blocks_of(m, space)[1]->data(), bank->base());
	// A block made after population is exactly as long as the request. The widening to 0-ffff seen
	// for map RAM is not applied here.
	EXPECT_EQ(0x100U, blocks_of(m, space)[1]->bytes());
	EXPECT_NE(nullptr, save_entry(m, ":cpu", "00018000-000180ff"));

	// inside memory the space already has, or at a given pointer: no new block
	space.install_ram_generic(0x0100, 0x01ff, 0, read_or_write::READ, nullptr);
	EXPECT_EQ(blocks_of(m, space)[0]->data() + 0x100, memory.find(space, 0x0100, 0x01ff)->base());
	u8 buffer[0x100];
	space.install_ram_generic(0x29000, 0x290ff, 0, read_or_write::WRITE, buffer);
	// The bank uses the caller's buffer as it is. No block is made for it, so the caller has to
	// keep the buffer alive for as long as the space may be accessed.
	EXPECT_EQ(buffer, memory.find(space, 0x29000, 0x290ff)->base());
	EXPECT_EQ(2U, blocks_of(m, space).size());
}

TEST(AddressSpacePopulation, LeftoverSubmapIsAnInternalError)
{
	mini_machine m = machine_of(program(8, 0, nullptr, 16));
	// Only allocate(), because initialize() would populate the space from the device's map, while
	// this test calls populate_from_map() itself.
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);
	// A map put together by hand still contains its submap entry. Population expects submaps to
	// have been expanded already and stops when it meets one.
	address_map map(cpu(m), AS_PROGRAM);
	map(0x0000, 0x00ff).m("sub", address_map_constructor([] (address_map &) { }, "sub map"));
	EXPECT_EQ("Internal mapping error: leftover mapping of 'sub'.\n", fatal_text([&] { space.populate_from_map(&map); }));
}

TEST(AddressSpacePopulation, DelegateEntriesReachTheHandlerInstallers)
{
	struct delegate_case
	{
		const char *what;
		std::function<void (address_map &)> map;
		const char *message;
	};
	// A 32-bit unit mask is repeated to fill 64 bits, so 0000ffff arrives as 0000FFFF0000FFFF and
	// puts two byte lanes in one 16-bit chip select. The mask 00ff00ff leaves one lane in each and
	// passes. The 64-bit handler is refused for its width before the range is examined, hence the
	// shorter message.
	static const delegate_case cases[] = {
		{ "byte handler on one byte", [] (address_map &map) { map(0x1001, 0x1001).r(FUNC(emumem_test_device::read8)); }, "" },
		{ "misaligned dword handler", [] (address_map &map) { map(0x0002, 0x0005).w(FUNC(emumem_test_device::write32)); },
				"install_write_handler: In range 2-5 mask 0 mirror 0 select 0, start address has low bits set, did you mean 0 ?\n" },
		{ "qword handler on a dword bus", [] (address_map &map) { map(0x0000, 0x0007).r(FUNC(emumem_test_device::read64)); },
				"install_read_handler: cannot install a 64-wide handler in a 32-wide bus" },
		{ "unit mask and cswidth of the entry", [] (address_map &map) { map(0x0000, 0x0003).r(FUNC(emumem_test_device::read8)).umask32(0x0000ffff).cswidth(16); },
				"install_read_handler: In range 0-3 mask 0 mirror 0 select 0, the unitmask of 0000FFFF0000FFFF has incorrect granularity for 16-bit chip selection.\n" },
		{ "one lane per chip select", [] (address_map &map) { map(0x0000, 0x0003).r(FUNC(emumem_test_device::read8)).umask32(0x00ff00ff).cswidth(16); }, "" },
	};
	for (const delegate_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = machine_of(program(32, 0, c.map, 16));
		EXPECT_EQ(c.message, fatal_text([&] { m.machine().memory().initialize(); }));
	}
}


//**************************************************************************
//  BANKS
//**************************************************************************


// a machine with one initialised 8-bit space and its named bank ":cpu:bank"
struct bank_fixture
{
	// The bank is mapped for reading alone, so population gives it no RAM and it starts with no
	// entries and a null base. The tests can then set it up from nothing.
	bank_fixture()
		: m(machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).bankr("bank"); }, 16)))
	{
		// The bank comes into being while the map is installed, so it can be looked up only after
		// this call. The machine owns it, and the pointer is valid for the life of the fixture.
		m.machine().memory().initialize();
		bank = cpu(m).membank("bank");
	}

	mini_machine m;
	memory_bank *bank = nullptr;
};


TEST(MemoryBank, ConfigureEntriesAddsOneUnconfiguredEntry)
{
	bank_fixture f;
	ASSERT_NE(nullptr, f.bank);
	EXPECT_EQ(0, f.bank->entry_count());
	EXPECT_EQ(nullptr, f.bank->base());

	// Used for its addresses: the tests compare pointers and do not read the contents, so it is
	// left uninitialised.
	u8 memory[0x4000];
	f.bank->configure_entries(0, 4, memory, 0x1000);
	// Four configured entries and one more with a null base after them. The extra one counts in
	// entry_count() but cannot be selected.
	ASSERT_EQ(5, f.bank->entry_count());
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(memory + i * 0x1000, f.bank->entry_base(i));
	EXPECT_EQ(nullptr, f.bank->entry_base(4));

	// Entry 4 is in the list but has no base, while 5 and -1 are outside the list. These are
	// separate errors with separate messages.
	EXPECT_EQ("memory_bank::set_entry called for bank ':cpu:bank' with invalid bank entry 4", fatal_text([&] { f.bank->set_entry(4); }));
	EXPECT_EQ("memory_bank::set_entry called with out-of-range entry 5", fatal_text([&] { f.bank->set_entry(5); }));
	EXPECT_EQ("memory_bank::set_entry called with out-of-range entry -1", fatal_text([&] { f.bank->set_entry(-1); }));
	// A refused switch must leave the selection alone, so the bank is still on entry 0 after three
	// failures.
	EXPECT_EQ(0, f.bank->entry());

	f.bank->set_entry(3);
	EXPECT_EQ(3, f.bank->entry());
	EXPECT_EQ(memory + 0x3000, f.bank->base());
}

TEST(MemoryBank, EntryListGrowth)
{
	bank_fixture f;
	u8 memory[0x100];
	f.bank->configure_entries(0, 9, memory, 0x10);
	ASSERT_EQ(10, f.bank->entry_count());
	// Entries 2 and 3 already exist, so they are replaced in place and the list does not grow.
	// Entry 3 becomes memory + 1 + 0x10, and entry 4 keeps its earlier base of memory + 0x40.
	f.bank->configure_entries(2, 2, memory + 1, 0x10);
	EXPECT_EQ(10, f.bank->entry_count());
	EXPECT_EQ(memory + 1, f.bank->entry_base(2));
	EXPECT_EQ(memory + 0x11, f.bank->entry_base(3));
	EXPECT_EQ(memory + 0x40, f.bank->entry_base(4));

	bank_fixture g;
	g.bank->configure_entry(0, memory);
	g.bank->configure_entry(1, memory + 1);
	g.bank->configure_entry(7, memory + 7);
	// configure_entry() extends the list just far enough for the entry given, 7 + 1 = 8, with no
	// extra one behind it as configure_entries() adds. The skipped entries 2 to 6 exist with null
	// bases.
	ASSERT_EQ(8, g.bank->entry_count());
	for (int i = 2; i <= 6; ++i)
		EXPECT_EQ(nullptr, g.bank->entry_base(i));
	EXPECT_EQ(memory + 7, g.bank->entry_base(7));
	EXPECT_EQ(0, g.bank->entry());

	EXPECT_EQ("memory_bank::configure_entry called with out-of-range entry -1", fatal_text([&] { g.bank->configure_entry(-1, memory); }));
	EXPECT_EQ("memory_bank::configure_entries called with out-of-range start entry -2", fatal_text([&] { g.bank->configure_entries(-2, 1, memory, 1); }));
	EXPECT_EQ("memory_bank::configure_entries called with out-of-range entry count -3", fatal_text([&] { g.bank->configure_entries(0, -3, memory, 1); }));
	// The three calls with negative numbers were refused before they changed the list.
	EXPECT_EQ(8, g.bank->entry_count());
}

TEST(MemoryBank, SetBaseMakesEntryZeroAndFiresWaitingNotifiersOnce)
{
	bank_fixture f;
	std::vector<void *> fired;
	// The bank has no memory yet, so the notifier waits. It fires on the first base set and is
	// then dropped, which is why setting a second base further down adds nothing to the list.
	f.bank->add_notifier([&fired] (void *base) { fired.push_back(base); });

	u8 first[4], second[4];
	EXPECT_EQ("memory_bank::set_base called nullptr base", fatal_text([&] { f.bank->set_base(nullptr); }));
	f.bank->set_base(first);
	// On an empty bank, set_base() creates entry 0 and selects it. The second call finds that
	// entry and replaces its base, so the count stays at 1.
	EXPECT_EQ(1, f.bank->entry_count());
	EXPECT_EQ(0, f.bank->entry());
	EXPECT_EQ(first, f.bank->base());
	EXPECT_EQ(std::vector<void *>{ first }, fired);

	f.bank->set_base(second);
	EXPECT_EQ(1, f.bank->entry_count());
	EXPECT_EQ(second, f.bank->base());
	EXPECT_EQ(std::vector<void *>{ first }, fired);

	// replacing the current entry of a longer list
	f.bank->configure_entry(2, first);
	// With entry 2 selected, set_base() must write to entry 2 and not to 0. Entry 0 also holds
	// second, but from the earlier call.
	f.bank->set_entry(2);
	f.bank->set_base(second);
	EXPECT_EQ(second, f.bank->entry_base(2));
	EXPECT_EQ(second, f.bank->entry_base(0));
}

TEST(MemoryBank, AnonymousBanksCannotBeSwitched)
{
	mini_machine m = machine_of(program(8, 0, [] (address_map &map) { map(0x0000, 0x0fff).ram(); }, 16));
	m.machine().memory().initialize();
	memory_bank *const bank = m.machine().memory().find(space_of(m), 0, 0xfff);
	ASSERT_NE(nullptr, bank);
	ASSERT_EQ(1, bank->entry_count());
	// Entry 0 exists, so the refusal is about the bank being anonymous and not about the number.
	EXPECT_EQ("memory_bank::set_entry called for anonymous bank", fatal_text([&] { bank->set_entry(0); }));
	// A bank that cannot be switched has no selection worth keeping, so nothing is registered
	// under its tag.
	EXPECT_EQ(nullptr, save_entry(m, "~0~", "m_curentry"));
}

TEST(MemoryBank, FindOrAllocateSharesByRangeAndSpace)
{
	mini_machine m = machine_of({ program(8, 0, nullptr, 16), program(8, 0, nullptr, 16) });
	memory_manager &memory = m.machine().memory();
	memory.allocate(cpu(m));
	memory.allocate(cpu(m, "cpu2"));
	address_space &space = space_of(m);
	address_space &other = space_of(m, "cpu2");

	// A null name asks for an anonymous bank, which is identified by space and range. The
	// direction is not part of that, so reading and writing the same range share one bank.
	memory_bank &read = space.bank_find_or_allocate(nullptr, 0x1000, 0x1fff, 0, read_or_write::READ);
	memory_bank &write = space.bank_find_or_allocate(nullptr, 0x1000, 0x1fff, 0, read_or_write::WRITE);
	EXPECT_EQ(&read, &write);
	// mirror bits are taken off the range first
	EXPECT_EQ(&read, &space.bank_find_or_allocate(nullptr, 0x5000, 0x5fff, 0x4000, read_or_write::READ));
	EXPECT_EQ(0x1000U, read.addrstart());
	EXPECT_EQ(0x1fffU, read.addrend());
	memory_bank &elsewhere = other.bank_find_or_allocate(nullptr, 0x1000, 0x1fff, 0, read_or_write::READ);
	EXPECT_NE(&read, &elsewhere);
	// The number in the tag is the position among all the machine's banks, and not per space: this
	// is the first in its space but the second overall.
	EXPECT_EQ("~1~", elsewhere.tag());
	EXPECT_EQ(&elsewhere, memory.find(other, 0x1000, 0x1fff));
	// The range has to match at both ends; a range inside a bank's does not find it.
	EXPECT_EQ(nullptr, memory.find(other, 0x1000, 0x1ffe));

	// a named bank asked for again with another range comes back unchanged
	memory_bank &named = space.bank_find_or_allocate(":cpu:named", 0x2000, 0x2fff, 0, read_or_write::READ);
	EXPECT_EQ("~1~", elsewhere.tag());
	// For a named bank the name alone decides. The other space gets the same object and is
	// recorded as a user of it, while the range stays the one given first.
	EXPECT_EQ(&named, &other.bank_find_or_allocate(":cpu:named", 0x8000, 0x8fff, 0, read_or_write::WRITE));
	EXPECT_EQ(0x2000U, named.addrstart());
	EXPECT_TRUE(named.references_space(other, read_or_write::WRITE));
	EXPECT_FALSE(named.references_space(other, read_or_write::READ));
	// One direction in common is enough: the other space uses the bank for writing, so asking
	// about reading and writing together is answered with yes.
	EXPECT_TRUE(named.references_space(other, read_or_write::READWRITE));
	EXPECT_EQ(3U, memory.banks().size());

	// indices count named banks too
	memory_bank &third = space.bank_find_or_allocate(nullptr, 0, 0xff, 0, read_or_write::READWRITE);
	EXPECT_EQ("~3~", third.tag());
	EXPECT_EQ("Internal bank #3", third.name());
}

TEST(MemoryBank, RepeatedRamInstallsStayFast)
{
	mini_machine m = machine_of(program(8, 0, nullptr, 24));
	m.machine().memory().allocate(cpu(m));
	address_space &space = space_of(m);
	// one bank per range; looking each up again finds it without scanning the others
	for (offs_t i = 0; i < 20000; ++i)
		space.bank_find_or_allocate(nullptr, i * 0x10, i * 0x10 + 0xf, 0, read_or_write::READ);
	// The same ranges for the other direction must find the banks of the first loop, so the total
	// stays at 20000 and does not double.
	for (offs_t i = 0; i < 20000; ++i)
		space.bank_find_or_allocate(nullptr, i * 0x10, i * 0x10 + 0xf, 0, read_or_write::WRITE);
	EXPECT_EQ(20000U, m.machine().memory().banks().size());
}

TEST(MemoryBank, LoadedStatesReachTheBankThroughThePostloadHooks)
{
	bank_fixture f;
	f.m.enable_logging();
	u8 memory[0x40];
	f.bank->configure_entries(0, 3, memory, 0x10);
	f.bank->set_entry(2);
	// The item's data pointer leads to the bank's own saved variable. Writing through it has the
	// same effect as loading a state, and dispatch_postload() then lets the bank act on the new
	// value.
	auto const saved = save_entry(f.m, ":cpu:bank", "m_curentry");
	ASSERT_NE(nullptr, saved);

	// a state saved with entry 1 selected switches the bank back
	*static_cast<s32 *>(saved->data) = 1;
	f.m.machine().save().dispatch_postload();
	EXPECT_EQ(1, f.bank->entry());
	EXPECT_EQ(memory + 0x10, f.bank->base());

	// one naming an unconfigured entry keeps the current one, with a line in the log
	std::size_t const lines = f.m.log().size();
	*static_cast<s32 *>(saved->data) = 7;
	f.m.machine().save().dispatch_postload();
	EXPECT_EQ(1, f.bank->entry());
	ASSERT_EQ(lines + 1, f.m.log().size());
	EXPECT_EQ("Bank ':cpu:bank': saved state selects entry 7, which is not configured; keeping entry 1\n", f.m.log().back());
}

TEST(MemoryBank, SavedEntryIsTakenOnlyWhenConfigured)
{
	bank_fixture f;
	f.m.enable_logging();
	u8 memory[0x40];
	f.bank->configure_entries(0, 3, memory, 0x10);
	// The earlier call left entries 0 to 2 configured and 3 empty. Adding 5 extends the list to
	// six with 4 empty too, so there are gaps as well as an end to test against.
	f.bank->configure_entry(5, memory);
	f.bank->set_entry(1);
	EXPECT_EQ(1, f.bank->saved_entry());

	struct load_case
	{
		s32 saved;
		int entry;
		bool logged;
	};
	// The rows share one bank, so their order matters: the third puts it on entry 0, and each
	// rejected row after that has to stay there. A new row placed among them must leave entry 0
	// selected.
	static const load_case cases[] = {
		{ 2, 2, false },
		{ 5, 5, false },
		{ 0, 0, false },
		{ 3, 0, true },         // the unconfigured entry after the run
		{ 4, 0, true },         // not configured
		{ 6, 0, true },         // past the list
		{ -1, 0, true },
		{ 0x7fffffff, 0, true },
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.saved);
		std::size_t const lines = f.m.log().size();
		f.bank->set_saved_entry(c.saved);
		f.bank->postload();
		EXPECT_EQ(c.entry, f.bank->entry());
		// A rejected number is also replaced in the saved variable, so the next state saved does
		// not carry it along.
		EXPECT_EQ(c.entry, f.bank->saved_entry());
		// An assertion rather than an expectation, because the last log line is read next and has
		// to be the one this row wrote.
		ASSERT_EQ(lines + (c.logged ? 1 : 0), f.m.log().size());
		if (c.logged)
		{
			EXPECT_EQ(util::string_format("Bank ':cpu:bank': saved state selects entry %d, which is not configured; keeping entry 0\n", c.saved), f.m.log().back());
		}
	}
}

TEST(MemoryBank, NamedBankAfterRegistrationClosedIsNotSaved)
{
	bank_fixture f;
	save_manager &save = f.m.machine().save();
	int const registered = save.registration_count();
	save.allow_registration(false);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	// The bank is still created and handed back. Closing registration costs it the saved selection
	// and draws a warning, but it is not an error.
	memory_bank &late = space_of(f.m).bank_find_or_allocate(":cpu:late", 0, 0xff, 0, read_or_write::READ);
	EXPECT_EQ("Bank ':cpu:late' created after state registration closed: its current entry is not saved\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(registered, save.registration_count());
	EXPECT_EQ("Bank ':cpu:late'", late.name());

	// an anonymous one never registers, and says nothing
	space_of(f.m).bank_find_or_allocate(nullptr, 0x100, 0x1ff, 0, read_or_write::READ);
	// Still the single warning from the named bank above, so the anonymous one added none.
	EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_WARNING));

	// a block is refused too: on a system without save support it is counted, not fatal
	int const illegal = save.illegal_registrations();
	EXPECT_EQ("", fatal_text([&] { memory_block block(space_of(f.m), 0, 0xff); }));
	// The refused registration shows up in the count of illegal ones, while the number of accepted
	// ones stays where it was.
	EXPECT_EQ(illegal + 1, save.illegal_registrations());
	EXPECT_EQ(registered, save.registration_count());
}

TEST(MemoryBank, HandWiredBanksAndShares)
{
	// Neither allocate() nor initialize() is called: banks and shares can be made by hand before
	// any space exists.
	mini_machine m = machine_of(program(8, 0));
	memory_manager &memory = m.machine().memory();
	memory_bank *const bank = memory.bank_alloc(":cpu:wired");
	// Asking again for the same tag gives back the existing bank, so two users can wire it up
	// without agreeing on who comes first.
	EXPECT_EQ(bank, memory.bank_alloc(":cpu:wired"));
	EXPECT_EQ(bank, cpu(m).membank("wired"));
	EXPECT_EQ("Bank ':cpu:wired'", bank->name());
	EXPECT_NE(nullptr, save_entry(m, ":cpu:wired", "m_curentry"));

	u8 block[8];
	// The width is given in bits and the size in bytes, so 64 bits appear as a bytewidth of 8. The
	// memory is passed in, and the share points to it without a copy.
	memory_share *const share = memory.share_alloc(":cpu:wired", 64, sizeof(block), ENDIANNESS_BIG, block);
	EXPECT_EQ(8, share->bytewidth());
	EXPECT_EQ(block, cpu(m).memshare("wired")->ptr());
	// An existing tag wins over the new arguments: the first share comes back although width,
	// size, byte order and pointer all differ.
	EXPECT_EQ(share, memory.share_alloc(":cpu:wired", 8, 1, ENDIANNESS_LITTLE, nullptr));
}


//**************************************************************************
//  DUMMY SPACE AND MACHINE CONTEXT
//**************************************************************************

TEST(DummySpace, EveryAccessIsFatal)
{
	mini_machine m = machine_of(program(8, 0));
	m.machine().memory().initialize();
	address_space &space = m.machine().dummy_space();
	auto &dummy = dynamic_cast<dummy_space_device &>(space.device());

	EXPECT_STREQ(":dummy_space", dummy.tag());
	EXPECT_STREQ("dummy_space", dummy.shortname());
	EXPECT_STREQ("Dummy Space", dummy.name());
	// The tag looks like a child of the root, but the device is not in the tree. Neither a lookup
	// by tag nor a walk over all devices finds it, so code that visits every device will not touch
	// it.
	EXPECT_EQ(nullptr, m.root().subdevice("dummy_space"));
	for (device_t &device : device_iterator(m.root()))
		EXPECT_NE(&dummy, &device);

	EXPECT_EQ("Attempted to read from generic address space (offs 1234)\n", fatal_text([&] { dummy.read(space, 0x1234, 0xff); }));
	EXPECT_EQ("Attempted to write to generic address space (offs 10 = 5A)\n", fatal_text([&] { dummy.write(space, 0x10, 0x5a, 0xff); }));

	// its map covers the whole range with the two handlers
	address_map map(dummy, AS_PROGRAM);
	// Constructing a map for the device and a space number runs the device's own map function, so
	// its entries can be inspected apart from the installed space. One entry is enough to cover
	// the full 32-bit range.
	ASSERT_EQ(1U, map.m_entries.count());
	address_map_entry &entry = *map.m_entries.first();
	EXPECT_EQ(0U, entry.m_start);
	EXPECT_EQ(0xffffffffU, entry.m_end);
	// Both handlers are of the kind that takes the space, the offset and the mask, which matches
	// how read() and write() are called directly above.
	EXPECT_EQ(map_handler_kind::delegate_space_offset_mask, entry.m_read.m_kind);
	EXPECT_EQ(map_handler_kind::delegate_space_offset_mask, entry.m_write.m_kind);
	EXPECT_EQ(8, entry.m_read.m_bits);
	EXPECT_STREQ("dummy_space_device::read", entry.m_read.m_name);
	EXPECT_STREQ("dummy_space_device::write", entry.m_write.m_name);

	// Not being in the tree, the dummy is not reached by the usual walk over the devices, so this
	// confirms that start() starts it as well.
	m.start();
	EXPECT_TRUE(dummy.started());
}

TEST(MachineContext, NoExecutingCpu)
{
	mini_machine m = machine_of(program(8, 0));
	EXPECT_EQ("(no context)", m.machine().describe_context());
	EXPECT_EQ(machine_phase::PREINIT, m.machine().phase());
	EXPECT_FALSE(m.machine().side_effects_disabled());
	// The disabling is counted, not a flag: two calls need two matching enables. After the first
	// enable below, one is still outstanding and side effects remain disabled.
	m.machine().disable_side_effects_count();
	m.machine().disable_side_effects_count();
	m.machine().enable_side_effects_count();
	EXPECT_TRUE(m.machine().side_effects_disabled());
	m.machine().enable_side_effects_count();
	EXPECT_FALSE(m.machine().side_effects_disabled());
}

} // namespace emumem_checks
} // anonymous namespace
