// The validity pass over address maps: every message it prints, with its
// values filled in, from small fixture maps.
#include "emu_test_support.h"
#include "validity_capture.h"

#include "device/dimemory.h"
#include "media/romentry.h"
#include "memory/addrmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;

namespace {

// Builds small machines out of two fixture devices, runs the validity pass over them and compares
// its complete text with the text each case expects. A case supplies a bus shape and a function
// that fills the map. map_from() wraps the function, bus_machine() installs it on ":mem", and
// expect_reports() validates the configuration and checks messages, warnings and error count.
// Tests that need another device tree, or that look at map entries after the check, build their
// machine themselves and may call map_validity_check() directly between validate_begin() and
// validate_end().
DECLARE_DEVICE_TYPE(ADDRMAPVAL_TEST_BUS, addrmapval_bus_device)
DECLARE_DEVICE_TYPE(ADDRMAPVAL_TEST_ROM, addrmapval_rom_device)

using map_function = std::function<void (address_map &)>;

// The function is moved into the closure, so the constructor object owns it and does not depend on
// the caller's copy. An empty function is accepted too: the wrapper lambda is still callable and
// std::bad_function_call would be thrown only when the map is built. The submap case passes
// nullptr on that basis.
address_map_constructor map_from(map_function func)
{
	return address_map_constructor([func = std::move(func)] (address_map &map) { func(map); }, "map");
}

// Packs a region's bus width and byte order into its entry flags. The width code is the base 2
// logarithm of the width in bytes and sits at bit 8, with the big-endian flag just above its two
// bits. A 16-bit big-endian region gets 0x100 | 0x400 = 0x500 on top of ROMENTRYTYPE_REGION.
constexpr u32 region_flags(int width_bits, bool big_endian)
{
	// Any width other than 16, 32 or 64 ends up as code 0, the same as 8 bits, so a mistyped width
	// is not noticed here.
	u32 const width_code = (width_bits == 64) ? 3 : (width_bits == 32) ? 2 : (width_bits == 16) ? 1 : 0;
	return ROMENTRYTYPE_REGION | (width_code << 8) | (big_endian ? 0x400 : 0);
}

// A device with one program space, handlers, and optionally ROM regions of its own.
class addrmapval_bus_device : public device_t, public device_memory_interface
{
public:
	addrmapval_bus_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ADDRMAPVAL_TEST_BUS, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	// Filled in by the fixture after device_add(). memory_space_config() hands out a pointer to
	// this member and no copy, so an assignment made later is still seen through it.
	address_space_config program;
	// Not owned: it points at one of the static tables below, which end with a ROMENTRYTYPE_END
	// entry. Null stands for a device without regions, as ":mem" is in these tests.
	const tiny_rom_entry *roms = nullptr;

	// The handler bodies do not matter, since the tests validate configurations and do not access
	// the bus. What counts is the data width in the signature: 0x1002-0x1005 is accepted for
	// read16 but reported for read32, which needs multiples of 4.
	u8 read8(offs_t) { return 0; }
	u16 read16(offs_t) { return 0; }
	u32 read32(offs_t) { return 0; }
	void write32(offs_t, u32) { }
	// Takes the space as well as the offset, so that a handler of this other signature is also
	// used in the search for missing devices.
	void write16_so(address_space &, offs_t, u16) { }

protected:
	// Lists a single space under AS_PROGRAM, which is why the fixtures attach their maps to that
	// number.
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &program } }; }
	const tiny_rom_entry *device_rom_region() const override { return roms; }
	void device_start() override { }
};

// A device that only holds ROM regions.
class addrmapval_rom_device : public device_t
{
public:
	addrmapval_rom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ADDRMAPVAL_TEST_ROM, tag, owner, clock)
	{
	}

	const tiny_rom_entry *roms = nullptr;

protected:
	const tiny_rom_entry *device_rom_region() const override { return roms; }
	void device_start() override { }
};

// The full names given here are part of the expected output: the tests prefix their messages with
// "Address Map Validity Test Bus device". Changing that name means changing the prefixes too.
DEFINE_DEVICE_TYPE(ADDRMAPVAL_TEST_BUS, addrmapval_bus_device, "addrmapval_test_bus", "Address Map Validity Test Bus")
DEFINE_DEVICE_TYPE(ADDRMAPVAL_TEST_ROM, addrmapval_rom_device, "addrmapval_test_rom", "Address Map Validity Test ROM")

namespace addrmapval_checks {
// ":rom" holds "data" (0x8000 bytes, 8-bit), "word" (16-bit big-endian) and "lword" (16-bit little-endian)
const tiny_rom_entry s_rom_regions[] = {
	{ "data", nullptr, 0, 0x8000, region_flags(8, false) },
	{ "file", "hash", 0, 0x8000, 3 },
	{ "word", nullptr, 0, 0x10000, region_flags(16, true) },
	{ "lword", nullptr, 0, 0x10000, region_flags(16, false) },
	{ "bus", nullptr, 0, 0x1000, region_flags(8, false) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

// ":board" holds the region of its CPU ":board:cpu" (0x8000 bytes)
const tiny_rom_entry s_board_regions[] = {
	{ "cpu", nullptr, 0, 0x8000, region_flags(8, false) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

// The properties of a program space that the checks depend on. bus_machine() narrows the numbers
// to u8 and s8, so they have to fit those types.
struct bus_shape
{
	int width;
	int addr_width;
	// A negative shift makes one address stand for several bytes. With -1 an address covers two
	// bytes, so 0x1000 addresses take 0x2000 bytes.
	int shift;
	endianness_t endian;
};

// ":mem" with the given program space and map, beside ":rom" and ":bus" (a 32-bit big-endian device)
mini_machine bus_machine(bus_shape shape, map_function map)
{
	// Shape and map are captured by value because both are parameters of this function and would
	// be gone if the closure were used after it returns.
	return mini_machine([=] (machine_config &config, device_t &)
	{
		// The cast is unchecked. It holds because the type passed to device_add() on the same line
		// is the one that creates this class.
		auto &mem = static_cast<addrmapval_bus_device &>(config.device_add("mem", ADDRMAPVAL_TEST_BUS, 0));
		mem.program = address_space_config("program", shape.endian, u8(shape.width), u8(shape.addr_width), s8(shape.shift));
		mem.set_addrmap(AS_PROGRAM, map_from(map));
		static_cast<addrmapval_rom_device &>(config.device_add("rom", ADDRMAPVAL_TEST_ROM, 0)).roms = s_rom_regions;
		// The tag ":rom:bus" is also the full name of the "bus" region of ":rom". Region and
		// device must keep the same name for the case about regions of a device with spaces.
		auto &bus = static_cast<addrmapval_bus_device &>(config.device_add("rom:bus", ADDRMAPVAL_TEST_BUS, 0));
		// Chosen to differ from the flags of the "bus" region, which say 8-bit little-endian. A
		// message naming a 32-bit big-endian region therefore proves that the device's bus was
		// used.
		bus.program = address_space_config("program", ENDIANNESS_BIG, 32, 32, 0);
	});
}

struct report_case
{
	const char *what;
	bus_shape shape;
	map_function map;
	// The expected messages in the order they are printed, without the device prefix. Each line
	// must end with a newline, because the newlines are counted as errors. An empty string means
	// that nothing may be reported.
	const char *report;
};

// Runs the cases from begin up to but not including end. A new machine is built for each, so
// shares and regions of one case cannot influence the next.
void expect_reports(const report_case *begin, const report_case *end)
{
	for (const report_case *c = begin; c != end; ++c)
	{
		SCOPED_TRACE(c->what);
		mini_machine m = bus_machine(c->shape, c->map);
		emu_test::validation_result const result = emu_test::validate(m.config());
		// The whole report is compared, so an additional message, a different order or a message
		// from another device such as ":rom:bus" fails the case as well.
		EXPECT_EQ(emu_test::prefix_lines("Address Map Validity Test Bus device 'mem': ", c->report), result.report);
		EXPECT_EQ(0, result.warnings);
		// Ties the error counter to the text: a case with two expected lines needs exactly two
		// errors, and an empty report needs none.
		EXPECT_EQ(int(std::count(result.report.begin(), result.report.end(), '\n')), result.errors);
	}
}

constexpr bus_shape BUS32 = { 32, 32, 0, ENDIANNESS_LITTLE };
// With 24 address bits the global address mask defaults to ffffff, so 0x1000000 is the first
// address outside it.
constexpr bus_shape BUS24 = { 32, 24, 0, ENDIANNESS_LITTLE };
constexpr bus_shape BUS8 = { 8, 16, 0, ENDIANNESS_LITTLE };
constexpr bus_shape BUS16LE = { 16, 24, 0, ENDIANNESS_LITTLE };
constexpr bus_shape BUS16BE = { 16, 24, 0, ENDIANNESS_BIG };
// Word-addressed: a single address already holds a full 16-bit unit, so a range such as
// 0x1001-0x1001 is aligned.
constexpr bus_shape WORD16 = { 16, 24, -1, ENDIANNESS_LITTLE };



TEST(AddressMapValidity, RangeMessages)
{
	// The hint after "did you mean" is the value cut down to the global mask: 1ffff & ffff gives
	// ffff, 1000000 & ffffff gives 0. In 1000-1fff the low 12 bits change, so mirror 800 touches a
	// changing bit, and because that bit is set in the end address it is reported a second time.
	// Mirror 1000 hits only the fixed set bit and gives one message. The last case shows that a
	// fault does not stop the checks after it.
	static const report_case cases[] = {
		{ "empty map", BUS32, [] (address_map &) { }, "" },
		{ "good entries", BUS32, [] (address_map &map)
			{
				// The mirror bit lies above the bits that change in 0-fff and is clear in both
				// ends, so it is accepted.
				map(0x0000, 0x0fff).ram().mirror(0x10000);
				// Exactly one dword: the start is a multiple of 4 and so is the address after the
				// end.
				map(0x1000, 0x1003).r(FUNC(addrmapval_bus_device::read32));
				// Mask fff covers just the 12 bits that change between 2000 and 2fff, and the
				// range fits the region. The one message left comes from the region being 8 bits
				// wide on a 32-bit bus.
				map(0x2000, 0x2fff).rom().region("rom:data", 0).mask(0xfff);
			}, "program space is 32-bit but references 8-bit region ':rom:data'\n" },
		{ "inverted range", BUS32, [] (address_map &map) { map(0x2000, 0x1fff).ram(); },
			"Wrong program memory read handler start = 00002000 > end = 00001fff\n" },
		{ "outside the address width", BUS24, [] (address_map &map) { map(0x1000000, 0x1000fff).nopr(); },
			"In program memory range 1000000-1000fff, start address is outside of the global address mask ffffff\n"
			"In program memory range 1000000-1000fff, end address is outside of the global address mask ffffff\n" },
		{ "end outside a global mask", BUS32, [] (address_map &map) { map.global_mask(0xffff); map(0xf000, 0x1ffff).nopr(); },
			"In program memory range f000-1ffff, end address is outside of the global address mask ffff\n" },
		{ "mask outside the global mask", BUS32, [] (address_map &map) { map(0x0, 0xffff).ram().mask(0x1ffff); map.global_mask(0xffff); },
			"In program range 0-ffff mask 1ffff mirror 0 select 0, mask is outside of the global address mask ffff, did you mean ffff ?\n"
			"In program memory range 0-ffff, mask 1ffff is trying to unmask an unchanging address bit (10000)\n" },
		{ "mirror outside the address width", BUS24, [] (address_map &map) { map(0x0, 0xfff).ram().mirror(0x1000000); },
			"In program range 0-fff mask 0 mirror 1000000 select 0, mirror is outside of the global address mask ffffff, did you mean 0 ?\n" },
		// mirror bits above the global mask are fine while both make up the address width
		{ "mirror filling the address width", BUS24, [] (address_map &map) { map.global_mask(0x7fffff); map(0x0, 0xfff).ram().mirror(0x800000); }, "" },
		{ "mirror beyond the address width", BUS24, [] (address_map &map) { map.global_mask(0x7fffff); map(0x0, 0xfff).ram().mirror(0x1800000); },
			"In program range 0-fff mask 0 mirror 1800000 select 0, mirror is outside of the global address mask 7fffff, did you mean 0 ?\n" },
		{ "select outside the global mask", BUS32, [] (address_map &map) { map.global_mask(0xffff); map(0x0, 0xff).ram().select(0x30000); },
			"In program range 0-ff mask 0 mirror 0 select 30000, select is outside of the global address mask ffff, did you mean 0 ?\n" },
		{ "unaligned dword handler", BUS32, [] (address_map &map) { map(0x1002, 0x1005).r(FUNC(addrmapval_bus_device::read32)); },
			"Wrong program memory read handler start = 00001002, end = 00001005 ALIGN = 4\n" },
		{ "word handler on a dword bus", BUS32, [] (address_map &map) { map(0x1002, 0x1005).r(FUNC(addrmapval_bus_device::read16)); }, "" },
		{ "unaligned write handler", BUS32, [] (address_map &map) { map(0x1000, 0x1002).w(FUNC(addrmapval_bus_device::write32)); },
			"Wrong program memory write handler start = 00001000, end = 00001002 ALIGN = 4\n" },
		{ "ports take the bus width", BUS32, [] (address_map &map) { map(0x1002, 0x1005).portr("in"); map(0x2000, 0x2001).bankw("bank"); },
			"Wrong program memory read handler start = 00001002, end = 00001005 ALIGN = 4\n"
			"Wrong program memory write handler start = 00002000, end = 00002001 ALIGN = 4\n" },
		{ "word-addressed bus", WORD16, [] (address_map &map) { map(0x1001, 0x1001).r(FUNC(addrmapval_bus_device::read16)).ram(); }, "" },
		{ "submaps are checked as ranges", BUS32, [] (address_map &map) { map(0x1001, 0x1002).m("nothere", map_from(nullptr)); },
			"Wrong program memory read handler start = 00001001, end = 00001002 ALIGN = 4\n"
			"Wrong program memory write handler start = 00001001, end = 00001002 ALIGN = 4\n" },
		{ "mask on an unchanging bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().mask(0x1fff); },
			"In program memory range 1000-1fff, mask 1fff is trying to unmask an unchanging address bit (1000)\n" },
		{ "mirror on a changing bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().mirror(0x800); },
			"In program memory range 1000-1fff, mirror 800 touches a changing address bit (800)\n"
			"In program memory range 1000-1fff, mirror 800 touches a set address bit (800)\n" },
		{ "mirror on a set bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().mirror(0x1000); },
			"In program memory range 1000-1fff, mirror 1000 touches a set address bit (1000)\n" },
		{ "mirror above the range", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().mirror(0x10000); }, "" },
		{ "select on a changing bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().select(0x0c00); },
			"In program memory range 1000-1fff, select c00 touches a changing address bit (c00)\n"
			"In program memory range 1000-1fff, select c00 touches a set address bit (c00)\n" },
		{ "select on a set bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().select(0x3000); },
			"In program memory range 1000-1fff, select 3000 touches a set address bit (1000)\n" },
		{ "select on a mirror bit", BUS32, [] (address_map &map) { map(0x1000, 0x1fff).ram().select(0x30000).mirror(0x10000); },
			"In program memory range 1000-1fff, mirror 10000 touches a select bit (10000)\n" },
		{ "every fault of one entry", BUS24, [] (address_map &map) { map(0x1000001, 0x1000000).ram().mask(0x3000000); },
			"Wrong program memory read handler start = 01000001 > end = 01000000\n"
			"In program memory range 1000001-1000000, start address is outside of the global address mask ffffff\n"
			"In program memory range 1000001-1000000, end address is outside of the global address mask ffffff\n"
			"In program range 1000001-1000000 mask 3000000 mirror 0 select 0, mask is outside of the global address mask ffffff, did you mean 0 ?\n"
			"Wrong program memory read handler start = 01000001, end = 01000000 ALIGN = 4\n"
			"Wrong program memory write handler start = 01000001, end = 01000000 ALIGN = 4\n"
			"In program memory range 1000001-1000000, mask 3000000 is trying to unmask an unchanging address bit (3000000)\n" },
	};
	// The bounds are taken from the array, so a case can be added without adjusting a count.
	expect_reports(std::begin(cases), std::end(cases));
}

TEST(AddressMapValidity, RegionMessages)
{
	// An entry fits when its offset plus its length in bytes does not exceed the region. 0-7FFF at
	// offset 0 needs 8000 and just fits, at offset 1 it needs 8001. The full range 0-FFFFFFFF is
	// 100000000 bytes long, which would become 0 in 32 bits and seem to fit, so that case requires
	// wider arithmetic. Tags without a leading colon start at the parent of the mapped device:
	// "rom:data" in the map of ":mem" is ":rom:data".
	static const report_case cases[] = {
		{ "region fits", BUS8, [] (address_map &map) { map(0x0000, 0x7fff).rom().region("rom:data", 0); }, "" },
		{ "region offset runs past it", BUS8, [] (address_map &map) { map(0x0000, 0x7fff).rom().region("rom:data", 1); },
			"program space memory map entry 0-7FFF extends beyond region 'rom:data' size (8000)\n" },
		{ "nonexistent region", BUS8, [] (address_map &map) { map(0x0000, 0x00ff).rom().region(":nothere", 0); },
			"program space memory map entry 0-FF references nonexistent region ':nothere'\n" },
		{ "rom without region of its device", BUS8, [] (address_map &map) { map(0x8000, 0x80ff).rom(); },
			"program space memory map entry 8000-80FF references nonexistent region ':mem'\n" },
		{ "region on an entry without handlers", BUS8, [] (address_map &map) { map(0x0000, 0x00ff).region("rom:data", 0); },
			"program space references memory region rom:data, but is noprw()\n" },
		{ "narrow region", BUS16LE, [] (address_map &map) { map(0x0000, 0x00ff).rom().region("rom:data", 0); },
			"program space is 16-bit but references 8-bit region ':rom:data'\n" },
		{ "big-endian region, little-endian space", BUS16LE, [] (address_map &map) { map(0x0000, 0x00ff).rom().region("rom:word", 0); },
			"program space is little-endian but references big-endian region ':rom:word'\n" },
		{ "little-endian region, big-endian space", BUS16BE, [] (address_map &map) { map(0x0000, 0x00ff).rom().region("rom:lword", 0); },
			"program space is big-endian but references little-endian region ':rom:lword'\n" },
		{ "matching region", BUS16BE, [] (address_map &map) { map(0x0000, 0xffff).rom().region("rom:word", 0); }, "" },
		// a region named after a device with spaces takes that device's bus
		{ "region of a device with spaces", BUS16LE, [] (address_map &map) { map(0x0000, 0x00ff).rom().region("rom:bus", 0); },
			"program space is 16-bit but references 32-bit region ':rom:bus'\n"
			"program space is little-endian but references big-endian region ':rom:bus'\n" },
		// an entry with a share still reads the region, so it is measured against it
		{ "shared region entry runs past it", BUS8, [] (address_map &map) { map(0x0000, 0x8fff).ram().share("shared").region("rom:data", 0); },
			"program space memory map entry 0-8FFF extends beyond region 'rom:data' size (8000)\n" },
		{ "whole address range against a region", { 8, 32, 0, ENDIANNESS_LITTLE }, [] (address_map &map) { map(0x0, 0xffffffff).rom().region("rom:data", 0); },
			"program space memory map entry 0-FFFFFFFF extends beyond region 'rom:data' size (8000)\n" },
	};
	expect_reports(std::begin(cases), std::end(cases));
}

// A rom entry without a region reads the region named after its device, from its byte offset.
TEST(AddressMapValidity, RomEntriesTakeTheirDeviceRegion)
{
	// Start and end are addresses of the space and not byte offsets, which makes a difference for
	// the word-addressed shape.
	struct implicit_case
	{
		bus_shape shape;
		offs_t start;
		offs_t end;
		const char *report;
	};
	// The region holds 0x8000 bytes. On the byte-addressed bus 4000-8fff starts at byte 0x4000 and
	// is 0x5000 long, ending at 0x9000. With shift -1, 2000-3fff starts at byte 0x4000 and takes
	// 0x4000, which fits exactly, while 3000-4fff starts at 0x6000 and ends at 0xa000.
	static const implicit_case cases[] = {
		// the board's region is the CPU's own, so neither width nor byte order is compared
		{ BUS32, 0x0000, 0x7fff, "" },
		{ BUS32, 0x4000, 0x8fff, "program space memory map entry 4000-8FFF extends beyond region ':board:cpu' size (8000)\n" },
		// word addresses count two bytes each, offset included
		{ WORD16, 0x2000, 0x3fff, "" },
		{ WORD16, 0x3000, 0x4fff, "program space memory map entry 3000-4FFF extends beyond region ':board:cpu' size (8000)\n" },
	};
	for (const implicit_case &c : cases)
	{
		SCOPED_TRACE(util::string_format("%x-%x shift %d", c.start, c.end, c.shape.shift));
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			// The board's region "cpu" has the full name ":board:cpu", the same as the device
			// added next. That equality is what lets a rom entry without a region find it.
			static_cast<addrmapval_rom_device &>(config.device_add("board", ADDRMAPVAL_TEST_ROM, 0)).roms = s_board_regions;
			auto &cpu = static_cast<addrmapval_bus_device &>(config.device_add("board:cpu", ADDRMAPVAL_TEST_BUS, 0));
			cpu.program = address_space_config("program", c.shape.endian, u8(c.shape.width), u8(c.shape.addr_width), s8(c.shape.shift));
			// This closure runs later, when the map is built. Holding c by reference is valid
			// because it refers to an element of the static array and not to a loop copy.
			cpu.set_addrmap(AS_PROGRAM, map_from([&c] (address_map &map) { map(c.start, c.end).rom(); }));
		});
		EXPECT_EQ(emu_test::prefix_lines("Address Map Validity Test Bus device 'board:cpu': ", c.report), emu_test::validate(m.config()).report);

		// the check fills in the region it used
		auto &cpu = m.device<addrmapval_bus_device>("board:cpu");
		// validate() hands back only its findings, so a second map is built here to have entries
		// that can be inspected after the check.
		address_map const map(cpu, AS_PROGRAM);
		emu_test::capturing_checker checker;
		checker.validate_begin();
		// The map is const, yet the check writes the region name and offset into its entries. The
		// assertions below have to come after this call.
		map.map_validity_check(checker, AS_PROGRAM);
		checker.validate_end();
		EXPECT_STREQ(":board:cpu", map.entries().first()->m_region);
		// The offset is in bytes: address 0x3000 becomes 0x6000 with shift -1, whereas 0x4000
		// stays as it is with shift 0. It is expected for the entries that run past the region
		// too.
		EXPECT_EQ((c.shape.shift < 0) ? (c.start << 1) : c.start, map.entries().first()->m_region_offset);
	}
}

TEST(AddressMapValidity, HandlerDeviceMessages)
{
	// Reads and writes are looked up separately, so a missing device on one side is reported for
	// that side only. The ranges are whole dwords, which keeps alignment messages out of the
	// reports.
	static const report_case cases[] = {
		{ "read from a missing device", BUS32, [] (address_map &map) { map(0x0, 0x3).r("nodev", FUNC(addrmapval_bus_device::read32)); },
			"program space memory map entry reads from nonexistent device ':nodev'\n" },
		{ "write to a missing device", BUS32, [] (address_map &map)
			{
				// The read device ":mem" exists and only the child ":mem:gone" does not, hence a
				// single message about the write.
				map(0x0, 0x3).r("mem", FUNC(addrmapval_bus_device::read32)).w("mem:gone", FUNC(addrmapval_bus_device::write16_so));
			}, "program space memory map entry writes to nonexistent device ':mem:gone'\n" },
		{ "devices that exist", BUS32, [] (address_map &map)
			{
				map(0x0, 0x3).r(FUNC(addrmapval_bus_device::read32)).w("rom:bus", FUNC(addrmapval_bus_device::write32));
				map(0x4, 0x7).r("mem", FUNC(addrmapval_bus_device::read8));
			}, "" },
		// only the kind decides; a delegate left behind is not looked at
		{ "delegate replaced by ram", BUS32, [] (address_map &map) { map(0x0, 0x3).r("nodev", FUNC(addrmapval_bus_device::read32)).ram(); }, "" },
	};
	expect_reports(std::begin(cases), std::end(cases));
}

TEST(AddressMapValidity, TagMessages)
{
	// The first case shows characters that are accepted beside lower-case letters: digits,
	// underscore, dot, caret, colon and dollar sign. A bank set for both directions is checked
	// once per direction, so the two faults of "board:" make four lines. Its length is judged by
	// what follows the last colon, which is nothing.
	static const report_case cases[] = {
		{ "good tags", BUS32, [] (address_map &map) { map(0x0, 0x3).bankrw("bank_0.a").share("^shared:x$"); }, "" },
		{ "upper case bank", BUS32, [] (address_map &map) { map(0x0, 0x3).bankr("Bank"); },
			"Tag 'Bank' contains upper-case characters\n" },
		{ "spaces in a bank", BUS32, [] (address_map &map) { map(0x0, 0x3).bankw("my bank"); },
			"Tag 'my bank' contains spaces\n" },
		{ "generic share", BUS32, [] (address_map &map) { map(0x0, 0x3).ram().share("main"); },
			"Invalid generic tag 'main' used\n" },
		{ "invalid character", BUS32, [] (address_map &map) { map(0x0, 0x3).ram().share("ram#1"); },
			"Tag 'ram#1' contains invalid character '#'\n" },
		{ "empty last part on both sides", BUS32, [] (address_map &map) { map(0x0, 0x3).bankrw("board:"); },
			"Found 0-length tag\n"
			"Tag 'board:' is too short (must be at least 1 characters)\n"
			"Found 0-length tag\n"
			"Tag 'board:' is too short (must be at least 1 characters)\n" },
		{ "ports are not checked", BUS32, [] (address_map &map) { map(0x0, 0x3).portrw("Port A"); }, "" },
	};
	expect_reports(std::begin(cases), std::end(cases));
}

// A share is as long as the first entry that names it; a longer one would run past its memory.
TEST(AddressMapValidity, ShareLongerThanItsFirstEntry)
{
	// Lengths are compared in bytes even where the range is printed in addresses. On the
	// word-addressed bus 0-7ff is 0x800 words or 0x1000 bytes, and 1000-1fff is 0x1000 words or
	// 0x2000 bytes, twice the size of the share.
	static const report_case cases[] = {
		{ "longer second entry", BUS32, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("s"); map(0x1000, 0x2fff).ram().share("s"); },
			"program space memory map entry 1000-2FFF needs 2000 bytes, more than the 1000 bytes of share 's'\n" },
		{ "equal and shorter entries", BUS32, [] (address_map &map)
			{
				// This entry fixes the share at 0x1000 bytes. The next needs the same and the last
				// only 0x400, so neither runs past it.
				map(0x0000, 0x0fff).ram().share("s");
				map(0x1000, 0x1fff).ram().share("s");
				map(0x2000, 0x23ff).ram().share("s");
			}, "" },
		// the mirror bits are stripped from the range first, as when the space is prepared
		{ "mirrored entry", BUS32, [] (address_map &map) { map(0x0000, 0x0fff).ram().share("s"); map(0x1000, 0x1fff).ram().share("s").mirror(0x1000); },
			"In program memory range 1000-1fff, mirror 1000 touches a set address bit (1000)\n" },
		{ "word-addressed share", WORD16, [] (address_map &map) { map(0x0000, 0x07ff).ram().share("s"); map(0x1000, 0x1fff).ram().share("s"); },
			"program space memory map entry 1000-1FFF needs 2000 bytes, more than the 1000 bytes of share 's'\n" },
	};
	expect_reports(std::begin(cases), std::end(cases));
}

// The first map in tree order decides, as it does when the spaces are prepared.
TEST(AddressMapValidity, ShareAcrossTwoDevices)
{
	// Last addresses of the ranges on "cpu1" and "cpu2". Both ranges start at 0 on an 8-bit bus,
	// so each length in bytes is the end plus one.
	struct pair_case
	{
		offs_t first_end;
		offs_t second_end;
		const char *report;
	};
	// With 0fff first the share has 0x1000 bytes and the 0x2000 of the second CPU are too many. In
	// the opposite order the share has 0x2000 bytes and the shorter entry fits. Any message
	// therefore belongs to "cpu2".
	static const pair_case cases[] = {
		{ 0x0fff, 0x1fff, "program space memory map entry 0-1FFF needs 2000 bytes, more than the 1000 bytes of share 'shared'\n" },
		{ 0x1fff, 0x0fff, "" },
		{ 0x1fff, 0x1fff, "" },
	};
	for (const pair_case &c : cases)
	{
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			// The order of this list is the order in the device tree, and the test depends on
			// "cpu1" coming first.
			for (auto [tag, last] : { std::pair("cpu1", c.first_end), std::pair("cpu2", c.second_end) })
			{
				// A plain copy, since a structured binding cannot portably be captured by a
				// lambda. The map closure below takes it by value because it is still needed after
				// this loop has ended.
				offs_t const end = last;
				auto &cpu = static_cast<addrmapval_bus_device &>(config.device_add(tag, ADDRMAPVAL_TEST_BUS, 0));
				cpu.program = address_space_config("program", ENDIANNESS_LITTLE, 8, 16, 0);
				// Both CPUs sit directly below the root, so the relative tag "shared" names one
				// and the same share for the two maps.
				cpu.set_addrmap(AS_PROGRAM, map_from([end] (address_map &map) { map(0x0, end).ram().share("shared"); }));
			}
		});
		EXPECT_EQ(emu_test::prefix_lines("Address Map Validity Test Bus device 'cpu2': ", c.report), emu_test::validate(m.config()).report) << std::hex << c.first_end << " " << c.second_end;
		// each pass starts afresh
		EXPECT_EQ(emu_test::prefix_lines("Address Map Validity Test Bus device 'cpu2': ", c.report), emu_test::validate(m.config()).report);
	}
}

TEST(AddressMapValidity, SpaceNumberOfTheHandlers)
{
	mini_machine m = bus_machine(BUS32, [] (address_map &map) { map(0x0, 0x3).ram(); });
	mini_machine empty = bus_machine(BUS32, [] (address_map &) { });
	// Goes over pointers so that both machines stay in place and the one in use can be recognised
	// by its address.
	for (mini_machine *machine : { &m, &empty })
	{
		// The map is built by hand because the test has to choose the space number passed to the
		// check.
		address_map const map(machine->device("mem"), AS_PROGRAM);
		emu_test::capturing_checker checker;
		checker.validate_begin();
		// The map was made for AS_PROGRAM, printed as 0, and is checked as space 2 to force the
		// mismatch.
		map.map_validity_check(checker, 2);
		checker.validate_end();
		// an empty map prints nothing at all
		EXPECT_EQ((machine == &m) ? "Space 2 has address space 0 handlers!\n" : "", checker.report());
	}
}

} // namespace addrmapval_checks
} // anonymous namespace
