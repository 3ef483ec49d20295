// Address maps: building entries from a device's maps, the setters, and the
// flattening of submaps into the importing map.
#include "emu_test_support.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// The device types are declared before the classes because the constructors below pass them to
// device_t. The matching DEFINE_DEVICE_TYPE lines follow the class bodies, where the classes are
// complete.
DECLARE_DEVICE_TYPE(ADDRMAP_TEST_HOST, addrmap_host_device)
DECLARE_DEVICE_TYPE(ADDRMAP_TEST_CHIP, addrmap_chip_device)
DECLARE_DEVICE_TYPE(ADDRMAP_TEST_OTHER, addrmap_other_device)

using map_function = std::function<void (address_map &)>;

// Turns a lambda taking just an address_map into the constructor object that set_addrmap,
// address_space_config and the submap setter accept, so a test can write its map inline.
address_map_constructor map_of(map_function func, const char *name = "map")
{
	// The function is moved into the closure, so the result owns its callable and does not depend
	// on the caller's copy staying alive.
	return address_map_constructor([func = std::move(func)] (address_map &map) { func(map); }, name);
}

// A bus master with one program space and handlers of several shapes.
class addrmap_host_device : public device_t, public device_memory_interface
{
public:
	// The device_memory_interface base makes this device a bus master. It receives *this before
	// program is constructed, so nothing in this constructor may rely on program.
	addrmap_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ADDRMAP_TEST_HOST, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	// Public so that a test's configuration lambda can assign it. memory_space_config() hands out
	// its address, so bus width, address width, shift and internal map must be set here before the
	// spaces are read.
	address_space_config program;

	// The handlers cover the six argument shapes the setters can deduce: space with offset and
	// mask, space with offset, offset with mask, offset, space, and no arguments. Their widths
	// vary from 8 to 64 bits, and some are const, so that member form must be accepted too. This
	// one returns the low byte of the offset, so a test can tell that a call arrived: 0x1234 gives
	// 0x34.
	u8 read8_o(offs_t offset) { return u8(offset); }
	u16 read16_som(address_space &, offs_t offset, u16 mem_mask) { return u16(offset & mem_mask); }
	u32 read32_so(address_space &, offs_t offset) const { return offset; }
	u64 read64_om(offs_t offset, u64 mem_mask) { return offset & mem_mask; }
	u8 read8_s(address_space &) { return 0; }
	u32 read32_p() { return 0; }
	// The write handlers repeat the six shapes with empty bodies, because the tests look at how
	// they are recorded and not at what they do.
	void write8_o(offs_t, u8) { }
	void write16_som(address_space &, offs_t, u16, u16) { }
	void write32_so(address_space &, offs_t, u32) { }
	void write64_om(offs_t, u64, u64) { }
	void write16_s(address_space &, u16) { }
	void write64_p(u64) const { }

protected:
	// Reports one space, the program space, through a pointer into this object. The vector is
	// built anew per call, but the configuration it points at is shared.
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &program } }; }
	void device_start() override { }
};

// A device whose map a submap entry imports; its map is a member, bound when imported.
class addrmap_chip_device : public device_t
{
public:
	addrmap_chip_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ADDRMAP_TEST_CHIP, tag, owner, clock)
	{
	}

	// Adds the entries of this device's map. It may be empty, in which case map() contributes
	// nothing.
	map_function build;
	// Set by map() to the object it ran on, so a test can check which device the constructor was
	// bound to. It stays null until the map is imported.
	const addrmap_chip_device *bound = nullptr;

	// Target of chip_map(). It records the object before running build, so bound is set even if
	// build is empty or throws.
	void map(address_map &map)
	{
		bound = this;
		if (build)
			build(map);
	}

protected:
	void device_start() override { }
};

// A device with no address space and no map, used as a plain node in the device tree: a parent
// such as "board", or a submap target whose map comes from a free function.
class addrmap_other_device : public device_t
{
public:
	addrmap_other_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ADDRMAP_TEST_OTHER, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(ADDRMAP_TEST_HOST, addrmap_host_device, "addrmap_test_host", "Address Map Test Host")
DEFINE_DEVICE_TYPE(ADDRMAP_TEST_CHIP, addrmap_chip_device, "addrmap_test_chip", "Address Map Test Chip")
DEFINE_DEVICE_TYPE(ADDRMAP_TEST_OTHER, addrmap_other_device, "addrmap_test_other", "Address Map Test Other")

address_map_constructor chip_map()
{
	// The null pointer gives the constructor its class without an object. The importer supplies
	// the device later, and that device must be an addrmap_chip_device or binding fails. The name
	// given here is what the delegate reports.
	return address_map_constructor(&addrmap_chip_device::map, "addrmap_chip_device::map", static_cast<addrmap_chip_device *>(nullptr));
}

// ":host" with the given bus, its configured map, and a ":chip" whose map is given too
mini_machine host_machine(int width, int shift, map_function configured, map_function chip = nullptr)
{
	// Captures by value, so the builder holds its own copies of both map functions and does not
	// depend on this function's parameters.
	return mini_machine([=] (machine_config &config, device_t &)
	{
		auto &host = static_cast<addrmap_host_device &>(config.device_add("host", ADDRMAP_TEST_HOST, 0));
		// A negative shift means an address covers more than a byte, a positive one less: -1
		// counts 16-bit words, -2 counts 32-bit words and 3 counts bits.
		host.program = address_space_config("program", ENDIANNESS_LITTLE, u8(width), 32, s8(shift));
		host.set_addrmap(AS_PROGRAM, map_of(configured, "configured"));
		// A null chip function leaves build empty. The chip device exists either way, so a lookup
		// of "chip" under the root succeeds in every machine made here.
		static_cast<addrmap_chip_device &>(config.device_add("chip", ADDRMAP_TEST_CHIP, 0)).build = chip;
	});
}

// what an imported entry ended up as
struct entry_row
{
	// Start and end are both inclusive, in the address units of the importing space.
	offs_t start;
	offs_t end;
	offs_t mirror;
	offs_t mask;
	offs_t select;
	// Zero means the entry names no lanes. A nonzero value is laid out over 64 bits, whatever the
	// bus width.
	u64 unitmask;
	int cswidth;
	// A copy of the base device's tag, so a row can outlive the map it was taken from.
	std::string base;

	// Memberwise comparison lets a test compare whole vectors of rows, which checks order and
	// count along with the values.
	bool operator==(const entry_row &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// entry_row. Without it a mismatch would be printed as raw bytes.
void PrintTo(const entry_row &row, std::ostream *os)
{
	*os << util::string_format("{%x-%x mirror %x mask %x select %x umask %016X cs %d base %s}",
			row.start, row.end, row.mirror, row.mask, row.select, row.unitmask, row.cswidth, row.base);
}

// Reads the entries in list order. The handler kinds are left out of a row, so a test that cares
// about them has to check them separately.
std::vector<entry_row> rows_of(const address_map &map)
{
	std::vector<entry_row> result;
	for (const address_map_entry &entry : map.entries())
	{
		result.push_back(entry_row{ entry.m_start, entry.m_end, entry.m_mirror, entry.m_addrmask, entry.m_select,
				entry.m_unitmask, entry.m_cswidth, entry.m_device.tag() });
		// An entry taken over from a submap must refer to the map that now holds it, not to the
		// temporary one it was built in.
		EXPECT_EQ(&map, &entry.map());
	}
	return result;
}

// the host's map with its submaps imported, as preparing the space does
std::vector<entry_row> imported(mini_machine &m, int width, int shift)
{
	auto &host = m.device<addrmap_host_device>("host");
	address_map map(host, AS_PROGRAM);
	// The host's owner, here the root, is passed as the device under which submap tags are looked
	// up. Width and shift must match those the machine was configured with, or the ranges are
	// scaled wrongly.
	map.import_submaps(m.machine(), *host.owner(), width, ENDIANNESS_LITTLE, shift);
	// The list keeps its own count, and this compares it with the number of entries reached by
	// following the links, so a splice that forgets the count is noticed.
	EXPECT_EQ(map.entries().count(), u32(rows_of(map).size()));
	for (const address_map_entry &entry : map.entries())
		EXPECT_NE(map_handler_kind::submap, entry.m_read.m_kind);
	return rows_of(map);
}

// Returns the message of the fatal error so that a test can compare the exact text. Other
// exception types pass through and fail the test.
std::string import_error(mini_machine &m, int width, int shift)
{
	try
	{
		imported(m, width, shift);
	}
	catch (const emu_fatalerror &error)
	{
		return error.what();
	}
	// A fixed text instead of an empty one, so an import that wrongly succeeds shows up as a
	// readable mismatch.
	return "no error";
}

} // anonymous namespace


// These assertions pin the numeric values of the kinds. KindNames below turns plain numbers into
// kinds, so reordering the enumeration should stop the build here instead of confusing that test.
static_assert(u32(map_handler_kind::none) == 0 && u32(map_handler_kind::ram) == 1 && u32(map_handler_kind::rom) == 2);
static_assert(u32(map_handler_kind::nop) == 3 && u32(map_handler_kind::unmap) == 4);
// Only the two ends of the delegate range are pinned. The six kinds from 5 to 10 share one printed
// name, so their order among themselves does not matter to KindNames.
static_assert(u32(map_handler_kind::delegate_space_offset_mask) == 5 && u32(map_handler_kind::delegate_plain) == 10);
static_assert(u32(map_handler_kind::port) == 11 && u32(map_handler_kind::bank) == 12 && u32(map_handler_kind::submap) == 13);

TEST(AddressMap, KindNames)
{
	// Indexed by kind value: 14 names for the values 0 to 13, with "delegate" at the positions 5
	// to 10.
	static const char *const names[] = { "none", "ram", "rom", "nop", "unmap", "delegate", "delegate", "delegate",
			"delegate", "delegate", "delegate", "port", "bank", "submap" };
	for (u32 kind = 0; kind < std::size(names); ++kind)
		EXPECT_STREQ(names[kind], map_handler_kind_name(map_handler_kind(kind))) << kind;
}

// The machine configuration wrote its map on the owner's side; the internal map is the device's.
TEST(AddressMap, EntriesTakeTheBaseDeviceOfTheirMap)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("board", ADDRMAP_TEST_OTHER, 0);
		auto &host = static_cast<addrmap_host_device &>(config.device_add("board:cpu", ADDRMAP_TEST_HOST, 0));
		// This map belongs to the space configuration itself, so its entries take the cpu as their
		// base device. It covers a range next to the configured one, which keeps the two entries
		// easy to tell apart.
		host.program = address_space_config("program", ENDIANNESS_LITTLE, 32, 32, 0,
				map_of([] (address_map &map) { map(0x100, 0x1ff).rom(); }, "internal"));
		host.set_addrmap(AS_PROGRAM, map_of([] (address_map &map) { map(0x000, 0x0ff).ram(); }));
	});
	auto &host = m.device<addrmap_host_device>("board:cpu");

	// Building the map runs both constructors. The configured map's entries come first and the
	// internal map's follow, which the checks below rely on when they walk the list.
	address_map const map(host, AS_PROGRAM);
	EXPECT_EQ(&host, &map.device());
	EXPECT_EQ(AS_PROGRAM, map.m_spacenum);
	// Without a setter call the unmap value is 0 and the global mask is 0, where 0 stands for no
	// mask.
	EXPECT_EQ(0, map.m_unmap_value);
	EXPECT_EQ(0U, map.m_global_mask);
	ASSERT_EQ(2U, map.entries().count());
	const address_map_entry &configured = *map.entries().first();
	const address_map_entry &internal = *configured.next();
	EXPECT_EQ(&internal, map.entries().last());
	EXPECT_EQ(nullptr, internal.next());
	EXPECT_STREQ(":board", configured.m_device.tag());
	EXPECT_EQ(map_handler_kind::ram, configured.m_read.m_kind);
	EXPECT_STREQ(":board:cpu", internal.m_device.tag());
	EXPECT_EQ(map_handler_kind::rom, internal.m_read.m_kind);
	// rom() touches the read side alone, so writes keep the kind none.
	EXPECT_EQ(map_handler_kind::none, internal.m_write.m_kind);
}

TEST(AddressMap, NewEntryHasOnlyItsRange)
{
	// unmap_value_high() is a property of the whole map, so calling it after the entry was made
	// has the same effect as calling it before.
	mini_machine m = host_machine(32, 0, [] (address_map &map) { map(0x1000, 0x0fff); map.unmap_value_high(); });
	address_map const map(m.device("host"), AS_PROGRAM);
	EXPECT_EQ(0xff, map.m_unmap_value);
	ASSERT_EQ(1U, map.entries().count());
	const address_map_entry &entry = *map.entries().first();
	// an inverted range is kept as written; the validity pass reports it
	EXPECT_EQ(0x1000U, entry.m_start);
	EXPECT_EQ(0x0fffU, entry.m_end);
	// The fields are combined with OR, so one comparison with zero covers the four of them.
	EXPECT_EQ(0U, entry.m_mirror | entry.m_addrmask | entry.m_select | entry.m_region_offset);
	EXPECT_EQ(0U, entry.m_unitmask);
	EXPECT_EQ(0, entry.m_cswidth);
	for (const map_handler_spec *spec : { &entry.m_read, &entry.m_write })
	{
		EXPECT_EQ(map_handler_kind::none, spec->m_kind);
		EXPECT_EQ(0, spec->m_bits);
		// An unset name or tag is null. That differs from an empty tag, which names the base
		// device itself.
		EXPECT_EQ(nullptr, spec->m_name);
		EXPECT_EQ(nullptr, spec->m_tag);
	}
	EXPECT_EQ(nullptr, entry.m_share);
	EXPECT_EQ(nullptr, entry.m_region);
	EXPECT_EQ(nullptr, entry.m_submap_device);
	EXPECT_TRUE(entry.m_submap_delegate.isnull());
	EXPECT_EQ(nullptr, entry.m_memory);
	// The delegates live in variants, and monostate marks a side on which no delegate was ever
	// set.
	EXPECT_TRUE(std::holds_alternative<std::monostate>(entry.m_read_delegate));
	EXPECT_TRUE(std::holds_alternative<std::monostate>(entry.m_write_delegate));
	EXPECT_TRUE(entry.unitmask_is_appropriate(8, 0x1234, "x"));
}

TEST(AddressMap, MaskTakesAnEarlierGlobalMask)
{
	// mask() combines its argument with the global mask in force at that moment. With 0xff set
	// first, 0x3ff is stored as 0xff; set afterwards, the entry keeps 0x3ff.
	struct mask_case
	{
		bool global_first;
		offs_t global;
		offs_t mask;
		// The value expected in the entry. For 0xff00 and 0x0ff0 it is their common bits, 0x0f00.
		// A global mask of 0 counts as none, so 0x3ff is kept and not cleared to 0.
		offs_t stored;
	};
	static const mask_case cases[] = {
		{ true, 0xff, 0x3ff, 0xff },
		{ false, 0xff, 0x3ff, 0x3ff },
		{ true, 0, 0x3ff, 0x3ff },
		{ true, 0xff00, 0x0ff0, 0x0f00 },
	};
	for (const mask_case &c : cases)
	{
		mini_machine m = host_machine(32, 0, [&c] (address_map &map)
		{
			if (c.global_first)
				map.global_mask(c.global);
			map(0, 0xffff).ram().mask(c.mask);
			if (!c.global_first)
				map.global_mask(c.global);
		});
		address_map const map(m.device("host"), AS_PROGRAM);
		EXPECT_EQ(c.stored, map.entries().first()->m_addrmask) << c.global_first << " " << std::hex << c.global << " " << c.mask;
		// The global mask itself is stored as given in both orders, whatever became of the entry's
		// mask.
		EXPECT_EQ(c.global, map.m_global_mask);
	}
}

TEST(AddressMap, UnitMasksRepeatAcrossTheBus)
{
	// A narrower mask is copied until it fills 64 bits: umask16 four times, umask32 twice, umask64
	// once. So 0x00ff becomes 0x00ff00ff00ff00ff.
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		map(0, 3).ram().umask16(0x00ff);
		map(4, 7).ram().umask32(0xffff0000);
		map(8, 11).ram().umask64(0x00000000ff00ff00);
		// Naming the full 16 bits gives all ones, not 0, so an entry with explicit lanes on the
		// whole bus can still be told from one with no mask.
		map(12, 15).ram().umask16(0xffff);
	});
	address_map const map(m.device("host"), AS_PROGRAM);
	std::vector<u64> masks;
	for (const address_map_entry &entry : map.entries())
		masks.push_back(entry.m_unitmask);
	EXPECT_EQ((std::vector<u64>{ 0x00ff00ff00ff00ffU, 0xffff0000ffff0000U, 0x00000000ff00ff00U, ~u64(0) }), masks);
}

TEST(AddressMap, PlainSettersStoreKindsAndTags)
{
	using setter = std::function<void (address_map_entry &)>;
	// One setter chain and what it should leave on the two sides. A null tag means the side has no
	// tag at all.
	struct setter_case
	{
		const char *what;
		setter set;
		map_handler_kind read;
		const char *rtag;
		map_handler_kind write;
		const char *wtag;
	};
	using k = map_handler_kind;
	// The last two rows chain setters. rom() after ram() replaces the read kind and leaves writes
	// as ram. noprw() after portrw() replaces both kinds but leaves the tags, so a tag means
	// something only together with its kind.
	const setter_case cases[] = {
		{ "rom", [] (address_map_entry &e) { e.rom(); }, k::rom, nullptr, k::none, nullptr },
		{ "ram", [] (address_map_entry &e) { e.ram(); }, k::ram, nullptr, k::ram, nullptr },
		{ "nopr", [] (address_map_entry &e) { e.nopr(); }, k::nop, nullptr, k::none, nullptr },
		{ "nopw", [] (address_map_entry &e) { e.nopw(); }, k::none, nullptr, k::nop, nullptr },
		{ "noprw", [] (address_map_entry &e) { e.noprw(); }, k::nop, nullptr, k::nop, nullptr },
		{ "unmapr", [] (address_map_entry &e) { e.unmapr(); }, k::unmap, nullptr, k::none, nullptr },
		{ "unmapw", [] (address_map_entry &e) { e.unmapw(); }, k::none, nullptr, k::unmap, nullptr },
		{ "unmaprw", [] (address_map_entry &e) { e.unmaprw(); }, k::unmap, nullptr, k::unmap, nullptr },
		{ "portr", [] (address_map_entry &e) { e.portr("in"); }, k::port, "in", k::none, nullptr },
		{ "portw", [] (address_map_entry &e) { e.portw("out"); }, k::none, nullptr, k::port, "out" },
		{ "portrw", [] (address_map_entry &e) { e.portrw("io"); }, k::port, "io", k::port, "io" },
		{ "bankr", [] (address_map_entry &e) { e.bankr("rb"); }, k::bank, "rb", k::none, nullptr },
		{ "bankw", [] (address_map_entry &e) { e.bankw("wb"); }, k::none, nullptr, k::bank, "wb" },
		{ "bankrw", [] (address_map_entry &e) { e.bankrw("b"); }, k::bank, "b", k::bank, "b" },
		{ "submap by tag", [] (address_map_entry &e) { e.m("chip", chip_map()); }, k::submap, "chip", k::submap, "chip" },
		{ "ram then rom", [] (address_map_entry &e) { e.ram().rom(); }, k::rom, nullptr, k::ram, nullptr },
		{ "port then nop", [] (address_map_entry &e) { e.portrw("io").noprw(); }, k::nop, "io", k::nop, "io" },
	};
	for (const setter_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Capturing c by reference is sound because the cases outlive the machine, which is
		// destroyed at the end of each pass.
		mini_machine m = host_machine(8, 0, [&c] (address_map &map) { c.set(map(0, 0xff)); });
		address_map const map(m.device("host"), AS_PROGRAM);
		const address_map_entry &entry = *map.entries().first();
		EXPECT_EQ(c.read, entry.m_read.m_kind);
		// The string comparison accepts two null pointers as equal but tells null from an empty
		// string, so it also checks that unset tags stay null.
		EXPECT_STREQ(c.rtag, entry.m_read.m_tag);
		EXPECT_EQ(c.write, entry.m_write.m_kind);
		EXPECT_STREQ(c.wtag, entry.m_write.m_tag);
		// The width field is filled in by delegates, so it stays 0 for the kinds tested here.
		EXPECT_EQ(0, entry.m_read.m_bits | entry.m_write.m_bits);
	}
}

TEST(AddressMap, FieldSettersChain)
{
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		// Each setter returns the entry, which is what makes the chain possible. The second
		// argument of region() is a start offset within the region.
		map(0x1000, 0x1fff).ram().share("shared").region("data", 0x40).mirror(0x8000).select(0x10000).cswidth(16);
	});
	address_map const map(m.device("host"), AS_PROGRAM);
	const address_map_entry &entry = *map.entries().first();
	EXPECT_STREQ("shared", entry.m_share);
	EXPECT_STREQ("data", entry.m_region);
	EXPECT_EQ(0x40U, entry.m_region_offset);
	EXPECT_EQ(0x8000U, entry.m_mirror);
	EXPECT_EQ(0x10000U, entry.m_select);
	EXPECT_EQ(16, entry.m_cswidth);
}

// r and w take a member function and its name, with or without a tag, and find the shape from its signature.
TEST(AddressMap, DelegateSettersDeduceTheShape)
{
	using k = map_handler_kind;
	// The bit width comes from the handler's data type and not from the bus, so 8-bit and 64-bit
	// handlers are both accepted on this 32-bit space.
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		map(0x00, 0x03).r(FUNC(addrmap_host_device::read8_o)).w(FUNC(addrmap_host_device::write8_o));
		// The explicit tag is stored with the delegate and looked up later, relative to the
		// entry's base device, so making the entry does not need the device to be found.
		map(0x04, 0x07).r("host", FUNC(addrmap_host_device::read16_som)).w("host", FUNC(addrmap_host_device::write16_som));
		map(0x08, 0x0b).r(FUNC(addrmap_host_device::read32_so)).w(FUNC(addrmap_host_device::write32_so));
		map(0x0c, 0x0f).r(FUNC(addrmap_host_device::read64_om)).w(FUNC(addrmap_host_device::write64_om));
		// The two sides are deduced independently. Here an 8-bit read and a 16-bit write share one
		// entry.
		map(0x10, 0x13).r(FUNC(addrmap_host_device::read8_s)).w(FUNC(addrmap_host_device::write16_s));
		map(0x14, 0x17).r(FUNC(addrmap_host_device::read32_p)).w(FUNC(addrmap_host_device::write64_p));
	});
	address_map const map(m.device("host"), AS_PROGRAM);

	struct shape_case
	{
		k read;
		u8 rbits;
		const char *rname;
		k write;
		u8 wbits;
		const char *wname;
		const char *tag;
	};
	static const shape_case cases[] = {
		{ k::delegate_offset, 8, "addrmap_host_device::read8_o", k::delegate_offset, 8, "addrmap_host_device::write8_o", "" },
		{ k::delegate_space_offset_mask, 16, "addrmap_host_device::read16_som", k::delegate_space_offset_mask, 16, "addrmap_host_device::write16_som", "host" },
		{ k::delegate_space_offset, 32, "addrmap_host_device::read32_so", k::delegate_space_offset, 32, "addrmap_host_device::write32_so", "" },
		{ k::delegate_offset_mask, 64, "addrmap_host_device::read64_om", k::delegate_offset_mask, 64, "addrmap_host_device::write64_om", "" },
		{ k::delegate_space, 8, "addrmap_host_device::read8_s", k::delegate_space, 16, "addrmap_host_device::write16_s", "" },
		{ k::delegate_plain, 32, "addrmap_host_device::read32_p", k::delegate_plain, 64, "addrmap_host_device::write64_p", "" },
	};
	// An assertion that stops the test, because the loop below steps through the list with next()
	// and would run off its end if entries were missing.
	ASSERT_EQ(std::size(cases), map.entries().count());
	const address_map_entry *entry = map.entries().first();
	for (const shape_case &c : cases)
	{
		SCOPED_TRACE(c.rname);
		EXPECT_EQ(c.read, entry->m_read.m_kind);
		EXPECT_EQ(c.rbits, entry->m_read.m_bits);
		EXPECT_STREQ(c.rname, entry->m_read.m_name);
		EXPECT_EQ(c.write, entry->m_write.m_kind);
		EXPECT_EQ(c.wbits, entry->m_write.m_bits);
		EXPECT_STREQ(c.wname, entry->m_write.m_name);
		entry = entry->next();
	}

	// the delegates sit in the variant of their type, based on the entry's device
	const address_map_entry &first = *map.entries().first();
	// Asking for a delegate type returns a pointer if the variant holds exactly that type and null
	// otherwise. The same shape in another width is a different type, so the 16-bit request below
	// gives null.
	const read8_offset_delegate *const r8 = first.read_delegate<read8_offset_delegate>();
	ASSERT_NE(nullptr, r8);
	EXPECT_EQ(nullptr, first.read_delegate<read16_offset_delegate>());
	EXPECT_STREQ("addrmap_host_device::read8_o", r8->name());
	// The configured map belongs to the host's owner, so an untagged delegate is based on the root
	// and not on the host.
	EXPECT_EQ(&m.root(), &r8->finder_target().first);
	EXPECT_STREQ("", r8->finder_target().second);
	EXPECT_FALSE(r8->isnull());
	const write16_space_offset_mask_delegate *const w16 = first.next()->write_delegate<write16_space_offset_mask_delegate>();
	ASSERT_NE(nullptr, w16);
	EXPECT_STREQ("host", w16->finder_target().second);
}

TEST(AddressMap, TaggedDelegateResolvesToItsDevice)
{
	mini_machine m = host_machine(32, 0, [] (address_map &map) { map(0, 3).r("host", FUNC(addrmap_host_device::read8_o)); });
	address_map const map(m.device("host"), AS_PROGRAM);
	// Works on a copy, because the map is const and resolving changes the delegate. The entry
	// keeps its unresolved one.
	read8_offset_delegate read = *map.entries().first()->read_delegate<read8_offset_delegate>();
	// Turns the base device and the tag "host" into a real object. The delegate must be resolved
	// before it can be called.
	read.resolve();
	EXPECT_EQ(0x34, read(0x1234));
}

TEST(AddressMap, DelegateSettersTakeDeviceDelegates)
{
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		// A ready-made delegate carries its own base device, tag and name, and r() and w() take
		// these over instead of deducing them from a member function.
		read32_space_offset_delegate r(map.device());
		// The tag is stored as text and this test never resolves it, so no device has to exist
		// under the host by that name.
		r.set("chip", &addrmap_host_device::read32_so, "explicit read");
		write8_plain_delegate w(map.device());
		// A lambda has no tag or member name, so the text given here is the name the entry
		// reports.
		w.set([] (u8) { }, "lambda write");
		map(0, 3).r(r).w(w);
	});
	address_map const map(m.device("host"), AS_PROGRAM);
	const address_map_entry &entry = *map.entries().first();
	EXPECT_EQ(map_handler_kind::delegate_space_offset, entry.m_read.m_kind);
	EXPECT_EQ(32, entry.m_read.m_bits);
	EXPECT_STREQ("explicit read", entry.m_read.m_name);
	ASSERT_NE(nullptr, entry.read_delegate<read32_space_offset_delegate>());
	EXPECT_STREQ("chip", entry.read_delegate<read32_space_offset_delegate>()->finder_target().second);
	EXPECT_EQ(map_handler_kind::delegate_plain, entry.m_write.m_kind);
	EXPECT_EQ(8, entry.m_write.m_bits);
	EXPECT_STREQ("lambda write", entry.m_write.m_name);
}

// Only the kind decides what a side does; a delegate set before stays where it was.
TEST(AddressMap, LaterKindReplacesADelegate)
{
	// ram() sets the kind on both sides but leaves the read variant alone. Code that uses a
	// delegate therefore has to look at the kind first and not at whether a delegate is present.
	mini_machine m = host_machine(32, 0, [] (address_map &map) { map(0, 3).r(FUNC(addrmap_host_device::read8_o)).ram(); });
	address_map const map(m.device("host"), AS_PROGRAM);
	const address_map_entry &entry = *map.entries().first();
	EXPECT_EQ(map_handler_kind::ram, entry.m_read.m_kind);
	EXPECT_NE(nullptr, entry.read_delegate<read8_offset_delegate>());
}

TEST(AddressMap, ThrowingMapFunctionPropagates)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		map(0, 3).ram();
		map(4, 7).rom();
		// Thrown after two entries exist, so the address_map constructor has to unwind with a
		// partly filled list and still let the error through.
		throw emu_fatalerror("map failed");
	});
	EXPECT_THROW(address_map(m.device("host"), AS_PROGRAM), emu_fatalerror);
}

TEST(AddressMap, EntryListEditing)
{
	mini_machine m = host_machine(8, 0, [] (address_map &map) { map(0, 0); map(1, 1); map(2, 2); });
	address_map map(m.device("host"), AS_PROGRAM);
	address_map_entry_list &list = map.entries();
	// Walks the links and ignores the stored count and tail pointer, which are checked separately
	// below.
	auto starts = [&list] ()
	{
		std::vector<offs_t> result;
		for (const address_map_entry &entry : list)
			result.push_back(entry.m_start);
		return result;
	};

	// unlink the tail, then the head; the tail pointer follows
	address_map_entry *const second = list.first()->next();
	EXPECT_EQ(2U, list.detach_after(second)->m_start);
	EXPECT_EQ(second, list.last());
	// A null predecessor stands for the position before the head, so this removes entry 0 and
	// leaves 1 as both head and tail.
	EXPECT_EQ(0U, list.detach_after(nullptr)->m_start);
	EXPECT_EQ((std::vector<offs_t>{ 1 }), starts());

	// Starting from 1, the three insertions give 5 1, then 5 1 7, then 5 6 1 7, covering the head,
	// the tail and the middle.
	list.insert_after(nullptr, std::make_unique<address_map_entry>(m.root(), map, 5, 5));
	list.insert_after(list.last(), std::make_unique<address_map_entry>(m.root(), map, 7, 7));
	list.insert_after(list.first(), std::make_unique<address_map_entry>(m.root(), map, 6, 6));
	// Appending through the map uses the list's tail. If insert_after had not moved the tail to 7,
	// entry 8 would end up in the wrong place or cut entries off.
	map(8, 8);
	EXPECT_EQ((std::vector<offs_t>{ 5, 6, 1, 7, 8 }), starts());
	EXPECT_EQ(5U, list.count());
	EXPECT_EQ(8U, list.last()->m_start);
	// Nothing follows the last entry, so the result is null and the list stays as it was.
	EXPECT_EQ(nullptr, list.detach_after(list.last()));
	// Clearing has to reset head, tail and count together. A tail left behind would point at a
	// destroyed entry on the next append.
	list.clear();
	EXPECT_TRUE(list.empty());
	EXPECT_EQ(nullptr, list.last());
	EXPECT_EQ(0U, list.count());
}


TEST(AddressMapSubmap, MapWithoutSubmapsIsUnchanged)
{
	mini_machine m = host_machine(32, 0, [] (address_map &map)
	{
		map(0x0000, 0x0fff).ram();
		map(0x2000, 0x2fff).rom().mirror(0x1000);
	});
	// The configured entries belong to the host's owner, so their base is the root, whose tag is
	// ":". An import with nothing to flatten must not alter ranges, mirrors or bases.
	EXPECT_EQ((std::vector<entry_row>{
			{ 0x0000, 0x0fff, 0, 0, 0, 0, 0, ":" },
			{ 0x2000, 0x2fff, 0x1000, 0, 0, 0, 0, ":" } }), imported(m, 32, 0));
}

TEST(AddressMapSubmap, InnerEntriesAreRewrittenIntoTheOuterRange)
{
	// One outer map with a submap entry, the chip's map it imports, and the rows that should
	// result. The outer entry says where the chip sits and on which lanes; the inner ones are in
	// the chip's own addresses.
	struct submap_case
	{
		const char *what;
		// The bus width sets the spread. With 8 of 32 bits in use an inner address takes four
		// outer bytes, so inner 0x00-0x03 lands on 0x1000-0x100f. Inner 0x0c-0x1f is first cut to
		// 0x0c-0x0f, as 0x40 outer bytes hold 16 inner ones, and lands on 0x1030-0x103f.
		int width;
		// Inner addresses count bytes and are converted to the outer unit. At -1, inner 0x10-0x13
		// becomes words 0x08-0x09, so 0x108-0x109, and mirror 0x40 becomes 0x20. At 3, inner byte
		// 2 becomes bits 0x10-0x17 and mask 0x1 becomes 0x8.
		int shift;
		// Mirror and select of the outer entry are merged into the imported ones. Its mask is
		// passed on to inner entries that have none, as with 0xff in the clipping case.
		map_function outer;
		// An inner entry reaching past the outer range is cut at its end, and one starting beyond
		// it is dropped. In a 16-byte window, 0x08-0x1f becomes 0x108-0x10f and 0x10-0x20
		// disappears.
		map_function inner;
		// The larger cswidth wins: an outer 16 with an inner 8 gives 16, with an inner 32 gives
		// 32. Scaling by four also turns mask 0x7 into 0x1c and mirror 0x10 into 0x40, which joins
		// the outer 0x10000 as 0x10040.
		std::vector<entry_row> expected;
	};
	// Lane spread and address shift combine in the word addressed part-bus case. Half of a 32-bit
	// bus doubles inner 0x10-0x1f to bytes 0x20-0x3f, and shift -2 divides by four, giving
	// 0x108-0x10f. Inner lanes are placed within the outer ones: 0x00ff under an outer 0xffff0000
	// ends at 0x00ff0000. An outer mask naming the whole bus causes no spreading.
	const submap_case cases[] = {
		// an 8-bit device on the low lane of a 32-bit bus: four outer addresses per inner one
		{ "part bus, worked example", 32, 0,
			[] (address_map &map) { map(0x1000, 0x103f).m("chip", chip_map()).umask32(0x000000ff); },
			[] (address_map &map) { map(0x00, 0x03).rom(); map(0x0c, 0x1f).ram(); },
			{ { 0x1000, 0x100f, 0, 0, 0, 0x000000ff000000ffU, 0, ":chip" },
			  { 0x1030, 0x103f, 0, 0, 0, 0x000000ff000000ffU, 0, ":chip" } } },
		{ "whole bus, word addressed", 16, -1,
			[] (address_map &map) { map(0x100, 0x1ff).m("chip", chip_map()); },
			[] (address_map &map) { map(0x10, 0x13).ram().mirror(0x40).mask(0x6).select(0x80); },
			{ { 0x108, 0x109, 0x20, 0x3, 0x40, 0, 0, ":chip" } } },
		{ "whole bus, bit addressed", 16, 3,
			[] (address_map &map) { map(0x1000, 0x1fff).m("chip", chip_map()); },
			[] (address_map &map) { map(0x0, 0x1).ram(); map(0x2, 0x2).ram().mask(0x1); },
			{ { 0x1000, 0x100f, 0, 0, 0, 0, 0, ":chip" }, { 0x1010, 0x1017, 0, 0x8, 0, 0, 0, ":chip" } } },
		{ "whole bus, clipped and dropped", 8, 0,
			[] (address_map &map) { map(0x100, 0x10f).m("chip", chip_map()).mirror(0x1000).mask(0xff).select(0x2000); },
			[] (address_map &map) { map(0x08, 0x1f).ram().umask64(0xf0).cswidth(8); map(0x10, 0x20).ram(); map(0x0f, 0x0f).rom(); },
			{ { 0x108, 0x10f, 0x1000, 0xff, 0x2000, 0xf0, 8, ":chip" }, { 0x10f, 0x10f, 0x1000, 0xff, 0x2000, 0, 0, ":chip" } } },
		{ "whole bus, all lanes named", 16, 0,
			[] (address_map &map) { map(0x100, 0x1ff).m("chip", chip_map()).umask16(0xffff); },
			[] (address_map &map) { map(0x00, 0x0f).ram().umask16(0x00ff); },
			{ { 0x100, 0x10f, 0, 0, 0, 0x00ff00ff00ff00ffU, 0, ":chip" } } },
		// mirror, mask and select spread like the addresses
		{ "part bus, masks scale", 32, 0,
			[] (address_map &map) { map(0x1000, 0x10ff).m("chip", chip_map()).umask32(0xff).mirror(0x10000).cswidth(16); },
			[] (address_map &map) { map(0x0, 0xf).ram().mask(0x7).mirror(0x10).select(0x20).cswidth(8); map(0x10, 0x13).ram().cswidth(32); },
			{ { 0x1000, 0x103f, 0x10040, 0x1c, 0x80, 0x000000ff000000ffU, 16, ":chip" },
			  { 0x1040, 0x104f, 0x10000, 0, 0, 0x000000ff000000ffU, 32, ":chip" } } },
		{ "part bus, word addressed", 32, -2,
			[] (address_map &map) { map(0x100, 0x13f).m("chip", chip_map()).umask32(0x0000ffff); },
			[] (address_map &map) { map(0x10, 0x1f).ram().mask(0xe); map(0x80, 0x81).ram(); map(0x7e, 0xff).rom(); },
			{ { 0x108, 0x10f, 0, 0x7, 0, 0x0000ffff0000ffffU, 0, ":chip" },
			  { 0x13f, 0x13f, 0, 0, 0, 0x0000ffff0000ffffU, 0, ":chip" } } },
		{ "part bus, inner lanes fit", 32, 0,
			[] (address_map &map) { map(0x0, 0xff).m("chip", chip_map()).umask32(0x0000ffff); },
			[] (address_map &map) { map(0x0, 0x3).ram().umask16(0xff00); },
			{ { 0x0, 0x7, 0, 0, 0, 0xff00, 0, ":chip" } } },
		{ "part bus, high lanes", 32, 0,
			[] (address_map &map) { map(0x0, 0xff).m("chip", chip_map()).umask32(0xffff0000); },
			[] (address_map &map) { map(0x0, 0x3).ram().umask16(0x00ff); },
			{ { 0x0, 0x7, 0, 0, 0, 0x00ff0000, 0, ":chip" } } },
		// the whole 32-bit range is counted without wrapping to zero
		{ "part bus, whole address range", 32, 0,
			[] (address_map &map) { map(0x0, 0xffffffff).m("chip", chip_map()).umask32(0xff); },
			[] (address_map &map) { map(0x0, 0xffffffff).ram(); },
			{ { 0x0, 0xffffffff, 0, 0, 0, 0x000000ff000000ffU, 0, ":chip" } } },
	};
	for (const submap_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = host_machine(c.width, c.shift, c.outer, c.inner);
		EXPECT_EQ(c.expected, imported(m, c.width, c.shift));
		// The chip's map must have run on the live device of the machine, not on some other object
		// of its class.
		EXPECT_EQ(&m.device<addrmap_chip_device>("chip"), m.device<addrmap_chip_device>("chip").bound);
	}
}

TEST(AddressMapSubmap, ImportFailures)
{
	vexo_test::expected_fatal_errors quiet;
	struct failure_case
	{
		const char *what;
		int width;
		map_function outer;
		map_function inner;
		// Compared in full, including the closing newline, so a change to the wording or number
		// format of these messages has to be made here as well.
		const char *message;
	};
	// The lane rows differ in where the mask fails. An inner 32-bit pattern does not fit an outer
	// entry offering 16 bits per bus word. On a 16-bit bus, masks such as 0xffff0000 or 0xff0000
	// have zeros in their low 16 bits, so no lane is left. Negative widths are refused on the
	// outer and on the inner entry.
	const failure_case cases[] = {
		{ "missing device", 32,
			[] (address_map &map) { map(0x0, 0xff).m("nothere", chip_map()); },
			nullptr,
			"Attempted to submap a non-existent device ':nothere' in space 0 of device 'host'\n" },
		{ "inner lanes do not fit", 32,
			[] (address_map &map) { map(0x0, 0xff).m("chip", chip_map()).umask32(0x0000ffff); },
			[] (address_map &map) { map(0x4, 0x7).ram().umask32(0xff00).mask(0x3).mirror(0x10).select(0x20); },
			"import_submap: In range 4-7 mask 3 mirror 10 select 20 of device chip, the import unitmask of FFFF0000FFFF "
			"combined with an entry unitmask of FF000000FF00 does not fit in 32 bits.\n" },
		{ "outer mask has no lane on the bus", 16,
			[] (address_map &map) { map(0x1000, 0x10ff).m("chip", chip_map()).umask64(0xffff0000); },
			[] (address_map &map) { map(0x0, 0x3).ram(); },
			"import_submap: In range 1000-10ff of device chip, the unitmask of FFFF0000 has no lane within 16 bits.\n" },
		{ "inner mask has no lane on the bus", 16,
			[] (address_map &map) { map(0x1000, 0x10ff).m("chip", chip_map()).umask16(0x00ff); },
			[] (address_map &map) { map(0x0, 0x3).ram().umask64(0xff0000); },
			"import_submap: In range 0-3 of device chip, the unitmask of FF0000 has no lane within 16 bits.\n" },
		{ "negative outer cswidth", 32,
			[] (address_map &map) { map(0x1000, 0x10ff).m("chip", chip_map()).umask32(0xff).cswidth(-8); },
			[] (address_map &map) { map(0x0, 0x3).ram(); },
			"import_submap: In range 1000-10ff of device chip, the cswidth of -8 is negative.\n" },
		{ "negative inner cswidth", 32,
			[] (address_map &map) { map(0x1000, 0x10ff).m("chip", chip_map()).umask32(0xff); },
			[] (address_map &map) { map(0x0, 0x3).ram().cswidth(-1); },
			"import_submap: In range 0-3 of device chip, the cswidth of -1 is negative.\n" },
	};
	for (const failure_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mini_machine m = host_machine(c.width, 0, c.outer, c.inner);
		EXPECT_EQ(c.message, import_error(m, c.width, 0));
	}
}

// Each level resolves its tags against its own device; the innermost map is flattened first.
TEST(AddressMapSubmap, NestedSubmapsFlattenInPlace)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("board", ADDRMAP_TEST_OTHER, 0);
		auto &host = static_cast<addrmap_host_device &>(config.device_add("board:host", ADDRMAP_TEST_HOST, 0));
		// the internal map's submap tag is looked up under the owner passed in, not the device
		host.program = address_space_config("program", ENDIANNESS_LITTLE, 8, 32, 0,
				map_of([] (address_map &map) { map(0x30000, 0x3ffff).m("chip", chip_map()); }, "internal"));
		host.set_addrmap(AS_PROGRAM, map_of([] (address_map &map)
		{
			map(0x00000, 0x000ff).ram();
			// Placed between two ordinary entries to show that the imported ones take the submap's
			// place in the list and are not added at the end.
			map(0x10000, 0x1ffff).m("chip", chip_map());
			map(0x20000, 0x2ffff).rom();
		}));
		auto &chip = static_cast<addrmap_chip_device &>(config.device_add("board:chip", ADDRMAP_TEST_CHIP, 0));
		// This function runs once per import. The chip is mapped at 0x10000 and at 0x30000, so its
		// entries appear twice, each set with its own offset.
		chip.build = [] (address_map &map)
		{
			map(0x0000, 0x00ff).ram();
			// The tag "sub" is looked up under the chip, giving ":board:chip:sub". Offsets add up
			// through the levels: 0x10000 + 0x1000 + 0x10 gives 0x11010.
			map(0x1000, 0x1fff).m("sub", address_map_constructor([] (address_map &map) { map(0x0, 0xf).ram(); map(0x10, 0x1f).rom(); }, "sub map"));
			map(0x2000, 0x2fff).rom();
		};
		config.device_add("board:chip:sub", ADDRMAP_TEST_OTHER, 0);
	});
	auto &host = m.device<addrmap_host_device>("board:host");
	address_map map(host, AS_PROGRAM);
	map.import_submaps(m.machine(), *host.owner(), 8, ENDIANNESS_LITTLE, 0);
	EXPECT_EQ((std::vector<entry_row>{
			{ 0x00000, 0x000ff, 0, 0, 0, 0, 0, ":board" },
			{ 0x10000, 0x100ff, 0, 0, 0, 0, 0, ":board:chip" },
			{ 0x11000, 0x1100f, 0, 0, 0, 0, 0, ":board:chip:sub" },
			{ 0x11010, 0x1101f, 0, 0, 0, 0, 0, ":board:chip:sub" },
			{ 0x12000, 0x12fff, 0, 0, 0, 0, 0, ":board:chip" },
			{ 0x20000, 0x2ffff, 0, 0, 0, 0, 0, ":board" },
			{ 0x30000, 0x300ff, 0, 0, 0, 0, 0, ":board:chip" },
			{ 0x31000, 0x3100f, 0, 0, 0, 0, 0, ":board:chip:sub" },
			{ 0x31010, 0x3101f, 0, 0, 0, 0, 0, ":board:chip:sub" },
			{ 0x32000, 0x32fff, 0, 0, 0, 0, 0, ":board:chip" } }), rows_of(map));
	// Rows carry no kinds, so the read kinds are gathered in the same order and compared on their
	// own.
	std::vector<map_handler_kind> kinds;
	for (const address_map_entry &entry : map.entries())
		kinds.push_back(entry.m_read.m_kind);
	using k = map_handler_kind;
	EXPECT_EQ((std::vector<k>{ k::ram, k::ram, k::ram, k::rom, k::rom, k::rom, k::ram, k::ram, k::rom, k::rom }), kinds);
	// The last entry of the original list was itself a submap, so replacing it has to move the
	// tail to the final imported entry.
	EXPECT_EQ(map.entries().last()->m_start, 0x32000U);
}

TEST(AddressMapSubmap, DeviceFormNeedsNoLookupAndBindsItsDevice)
{
	addrmap_chip_device *chip = nullptr;
	mini_machine m([&chip] (machine_config &config, device_t &)
	{
		auto &host = static_cast<addrmap_host_device &>(config.device_add("host", ADDRMAP_TEST_HOST, 0));
		host.program = address_space_config("program", ENDIANNESS_LITTLE, 8, 16, 0);
		config.device_add("far", ADDRMAP_TEST_OTHER, 0);
		config.device_add("far:away", ADDRMAP_TEST_OTHER, 0);
		// Set before the map lambda below copies the pointer. The device sits three levels down,
		// where the tag "chip" looked up from the root would not find it.
		chip = &static_cast<addrmap_chip_device &>(config.device_add("far:away:chip", ADDRMAP_TEST_CHIP, 0));
		chip->build = [] (address_map &map) { map(0x0, 0x7).ram(); };
		host.set_addrmap(AS_PROGRAM, map_of([chip] (address_map &map)
		{
			map(0x100, 0x1ff).m(chip, chip_map());
			// The map's device is the host, which is not an addrmap_chip_device, so chip_map()
			// cannot be bound to it.
			map(0x200, 0x2ff).m(&map.device(), chip_map());
		}));
	});
	auto &host = m.device<addrmap_host_device>("host");

	// the second entry names a device of the wrong class for the constructor
	address_map map(host, AS_PROGRAM);
	EXPECT_THROW(map.import_submaps(m.machine(), m.root(), 8, ENDIANNESS_LITTLE, 0), binding_type_exception);
	// The first entry was processed before the second one failed, so the chip's map had already
	// run.
	EXPECT_EQ(chip, chip->bound);

	// A fresh map is built because the failed import stopped partway. Removing the entry after the
	// first leaves just the valid submap.
	address_map again(host, AS_PROGRAM);
	again.entries().detach_after(again.entries().first());
	again.import_submaps(m.machine(), m.root(), 8, ENDIANNESS_LITTLE, 0);
	EXPECT_EQ((std::vector<entry_row>{ { 0x100, 0x107, 0, 0, 0, 0, 0, ":far:away:chip" } }), rows_of(again));
}

// Installing a device's map into a running space goes through a one-entry map around it.
TEST(AddressMapSubmap, InstallationMapWrapsTheDeviceMap)
{
	// The host's own map has no entries, only the two map-wide settings, so whatever appears in
	// the installation map's settings must have come from the space.
	mini_machine m = host_machine(32, 0,
			[] (address_map &map) { map.global_mask(0xffffff); map.unmap_value_high(); },
			[] (address_map &map) { map(0x0, 0x3).ram(); map(0x4, 0x7).rom(); });
	auto &host = m.device<addrmap_host_device>("host");
	auto &chip = m.device<addrmap_chip_device>("chip");
	// The order matters: allocate() creates the space that host.space() returns, and prepare_map()
	// reads the host's map so that the space knows its unmap value and global mask before the
	// installation map takes them over.
	m.machine().memory().allocate(host);
	address_space &space = host.space(AS_PROGRAM);
	space.prepare_map();

	address_map map(space, 0x1000, 0x10ff, 0x000000ff000000ffU, 8, host, chip_map());
	EXPECT_EQ(AS_PROGRAM, map.m_spacenum);
	EXPECT_EQ(&host, &map.device());
	EXPECT_EQ(0xff, map.m_unmap_value);
	EXPECT_EQ(0xffffffU, map.m_global_mask);
	ASSERT_EQ(1U, map.entries().count());
	const address_map_entry &entry = *map.entries().first();
	EXPECT_EQ(map_handler_kind::submap, entry.m_read.m_kind);
	EXPECT_EQ(map_handler_kind::submap, entry.m_write.m_kind);
	// The tag is empty and not null: the entry does name a device, the one the importer is given
	// as owner.
	EXPECT_STREQ("", entry.m_read.m_tag);
	EXPECT_EQ(nullptr, entry.m_submap_device);
	EXPECT_STREQ("addrmap_chip_device::map", entry.m_submap_delegate.name());

	// the empty tag names the owner passed in, the device being installed
	map.import_submaps(m.machine(), chip, 32, ENDIANNESS_LITTLE, 0);
	// The lane mask uses 8 of 32 bits, so the chip's 0x0-0x3 and 0x4-0x7 spread to 0x1000-0x100f
	// and 0x1010-0x101f. The width of 8 comes from the wrapping entry, as the chip's entries set
	// none.
	EXPECT_EQ((std::vector<entry_row>{
			{ 0x1000, 0x100f, 0, 0, 0, 0x000000ff000000ffU, 8, ":chip" },
			{ 0x1010, 0x101f, 0, 0, 0, 0x000000ff000000ffU, 8, ":chip" } }), rows_of(map));
	EXPECT_EQ(&chip, chip.bound);
}
