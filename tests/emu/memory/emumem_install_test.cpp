// Delegate handler installation: resolution, the range check, the same-width,
// narrower and wider paths, the offsets delegates receive on every shape,
// lane sharing and the change notifications.
#include "memory_space_model.h"
#include "memory_test_support.h"

#include "emucore.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Declared ahead of the class, whose constructor needs the type's name.
DECLARE_DEVICE_TYPE(TEST_INSTALL_PROBE, install_probe_device)

// a device whose member functions the delegates name
class install_probe_device : public device_t
{
public:
	install_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_INSTALL_PROBE, tag, owner, clock)
	{
	}

	// The answer mixes the offset into a fixed pattern, so a read shows which word index arrived:
	// index 1 gives 0x5a000001.
	u32 read32(offs_t offset) { ++calls; return offset ^ 0x5a000000; }
	void write32(offs_t offset, u32 data) { (void)offset; (void)data; ++calls; }

	// Counts reads and writes together, so a test can see that a delegate reached this very
	// device.
	int calls = 0;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_INSTALL_PROBE, install_probe_device, "test_install_probe", "Test Install Probe")

namespace {

using emu_test::mini_machine;
using memory_test::bus_shape;
using memory_test::cpu;
using memory_test::fatal_text;
using memory_test::space_of;

// one call a delegate received
struct call
{
	offs_t offset;
	u64 value; // the mask of a read, the data of a write
	bool operator==(const call &) const = default;
};

// Lets googletest print a recorded call in hexadecimal when two lists differ.
void PrintTo(const call &c, std::ostream *os)
{
	*os << util::string_format("{%x, %x}", c.offset, c.value);
}

// a memory device "cpu" with one program space and a probe device beside it
struct install_fixture
{
	// The parameters are captured by value and used while m is being constructed. The defaults
	// give a 32-bit little-endian bus with byte addresses and 16 address bits, so the map ends at
	// 0xffff.
	explicit install_fixture(u8 width = 32, s8 shift = 0, endianness_t endian = ENDIANNESS_LITTLE, u8 addrwidth = 16)
		: m([=] (machine_config &config, device_t &)
		{
			memory_test::program(width, shift, nullptr, addrwidth, endian)(static_cast<memory_test_device &>(config.device_add("cpu", TEST_MEMORY, 0)));
			config.device_add("probe", TEST_INSTALL_PROBE, 0);
		})
	{
		m.machine().memory().allocate(cpu(m));
		// Records the mode of each change as a number: 1 for reads, 2 for writes, 3 for both. The
		// notifier keeps a pointer to this fixture, so the fixture must not be copied or moved.
		space().add_change_notifier([this] (read_or_write mode) { notified.push_back(u32(mode)); });
	}

	address_space &space() { return space_of(m); }
	install_probe_device &probe() { return m.device<install_probe_device>("probe"); }

	// a read delegate of the given width that records (offset, mask) and answers value(offset)
	template <typename T>
	emu::device_delegate<T (offs_t, T)> reader(std::vector<call> &calls, std::function<T (offs_t)> value = nullptr, const char *name = "reader")
	{
		emu::device_delegate<T (offs_t, T)> d(cpu(m));
		// The delegate refers to the caller's list, which must live as long as the handler may be
		// called. Without a value function it answers its own offset, cut to T, so the merged
		// result alone shows which units were read.
		d.set([&calls, value] (offs_t offset, T mask) -> T
		{
			calls.push_back(call{ offset, mask });
			return value ? value(offset) : T(offset);
		}, name);
		return d;
	}

	template <typename T>
	emu::device_delegate<void (offs_t, T, T)> writer(std::vector<call> &calls, const char *name = "writer")
	{
		emu::device_delegate<void (offs_t, T, T)> d(cpu(m));
		// The mask is ignored, and the data takes its place in the recorded call.
		d.set([&calls] (offs_t offset, T data, T) { calls.push_back(call{ offset, data }); }, name);
		return d;
	}

	std::string rows()
	{
		// dump_maps() fills both directions, but only the read side goes into the text. The tests
		// that compare rows look at read handlers or at a map that nothing has changed.
		std::vector<memory_entry> r, w;
		space().dump_maps(r, w);
		std::string result;
		for (const memory_entry &row : r)
			result += util::string_format("%x-%x %s; ", row.start, row.end, row.entry->name());
		return result;
	}

	mini_machine m;
	std::vector<u32> notified;
};

} // anonymous namespace


//**************************************************************************
//  RESOLUTION AND REFUSALS
//**************************************************************************

TEST(AddressSpaceInstall, ResolutionComesFirst)
{
	install_fixture f;
	address_space &space = f.space();

	// a wider delegate is refused after it was bound
	read64_offset_delegate wide(cpu(f.m));
	// These delegates are bound already, so resolution succeeds and the width is what gets
	// refused. The text names the install call that was used, and the pair gives one message for
	// its two halves.
	wide.set([] (offs_t) -> u64 { return 0; }, "wide");
	EXPECT_EQ("install_read_handler: cannot install a 64-wide handler in a 32-wide bus", fatal_text([&] { space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, wide); }));
	write64_offset_delegate wwide(cpu(f.m));
	wwide.set([] (offs_t, u64) { }, "wwide");
	EXPECT_EQ("install_write_handler: cannot install a 64-wide handler in a 32-wide bus", fatal_text([&] { space.install_write_handler(0x1000, 0x1fff, 0, 0, 0, wwide); }));
	EXPECT_EQ("install_readwrite_handler: cannot install a 64-wide handler in a 32-wide bus", fatal_text([&] { space.install_readwrite_handler(0x1000, 0x1fff, 0, 0, 0, wide, wwide); }));

	// with a tag that names no device the lookup fails before anything else
	read32_offset_delegate missing(f.m.root());
	missing.set(&install_probe_device::read32, "install_probe_device::read32");
	missing.set_tag(f.m.root(), "nothere");
	// The start 0x1001 would be refused for its alignment as well. Getting the device message
	// shows that the tag lookup runs before the range check.
	EXPECT_EQ("Unable to locate device 'nothere' relative to ':'\n", fatal_text([&] { space.install_read_handler(0x1001, 0x1fff, 0, 0, 0, missing); }));

	// a delegate of another class than its device: reported, then passed on
	read32_offset_delegate wrong(f.m.root());
	wrong.set(&install_probe_device::read32, "install_probe_device::read32");
	// The tag names an existing device that is not an install_probe_device, so the lookup works
	// and the binding throws.
	wrong.set_tag(f.m.root(), "cpu");
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		// The unit mask has no bits on this 32-bit bus and would be refused later on. Here it
		// shows that the message prints the full 64 bits and that binding precedes the lane
		// checks.
		EXPECT_THROW(space.install_read_handler(0x1000, 0x1fff, 0, 0x4000, 0, wrong, 0xfedcba9800000000ULL), binding_type_exception);
		EXPECT_EQ("Binding error while installing read handler install_probe_device::read32 for range 0x1000-0x1FFF mask 0x0 mirror 0x4000 select 0x0 umask 0xFEDCBA9800000000\n",
				capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
	{
		// a pair: the read delegate binds, the write one fails with its own text
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		read32_offset_delegate rgood(f.m.root());
		rgood.set(&install_probe_device::read32, "install_probe_device::read32");
		rgood.set_tag(f.m.root(), "probe");
		write32_offset_delegate wbad(f.m.root());
		wbad.set(&install_probe_device::write32, "install_probe_device::write32");
		wbad.set_tag(f.m.root(), "cpu");
		// The read half is already bound when the write half throws. Nothing may be installed even
		// so, which the row and notification checks after this block confirm.
		EXPECT_THROW(space.install_readwrite_handler(0x2000, 0x2fff, 0, 0, 0, rgood, wbad), binding_type_exception);
		EXPECT_EQ("Binding error while installing write handler install_probe_device::write32 for range 0x2000-0x2FFF mask 0x0 mirror 0x0 select 0x0 umask 0x0\n",
				capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
	EXPECT_TRUE(f.notified.empty());
	EXPECT_EQ("0-ffff unmapped; ", f.rows());

	// a bound delegate serves; the caller's own copy stays unbound
	read32_offset_delegate good(f.m.root());
	good.set(&install_probe_device::read32, "install_probe_device::read32");
	good.set_tag(f.m.root(), "probe");
	space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, good);
	// The space resolved a copy of its own. The caller's delegate stays as it was set up and could
	// be bound again elsewhere.
	EXPECT_FALSE(good.has_object());
	// Address 0x1004 is the second word of the range, so the device gets offset 1 and returns
	// 0x5a000001.
	EXPECT_EQ(0x5a000001U, space.read_dword(0x1004));
	EXPECT_EQ(1, f.probe().calls);
	EXPECT_EQ("install_probe_device::read32", space.get_handler_string(read_or_write::READ, 0x1000));
}

TEST(AddressSpaceInstall, RangeAndLaneRefusals)
{
	install_fixture f;
	address_space &space = f.space();
	std::vector<call> calls;

	struct refusal
	{
		const char *what;
		std::function<void ()> install;
		const char *text;
	};
	// Each entry breaks one rule and is otherwise valid, so the message identifies the check that
	// fired. The delegates are built when the lambda runs, which is inside fatal_text().
	const refusal cases[] = {
		{ "a dword delegate takes no part of a word", [&] { space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u32>(calls), 0x0000ffff); },
				"install_read_handler: In range 1000-1fff mask 0 mirror 0 select 0, the unitmask of 000000000000FFFF has incorrect granularity for 0-bit chip selection.\n" },
		{ "a dword delegate starts on a word", [&] { space.install_read_handler(0x1002, 0x1fff, 0, 0, 0, f.reader<u32>(calls)); },
				"install_read_handler: In range 1002-1fff mask 0 mirror 0 select 0, start address has low bits set, did you mean 1000 ?\n" },
		{ "a word delegate ends on a word", [&] { space.install_write_handler(0x1002, 0x1002, 0, 0, 0, f.writer<u16>(calls)); },
				"install_write_handler: In range 1002-1002 mask 0 mirror 0 select 0, end address has low bits unset, did you mean 1003 ?\n" },
		{ "three byte lanes", [&] { space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u8>(calls), 0x00ffffff); },
				"install_read_handler: In range 1000-1fff mask 0 mirror 0 select 0, the unitmask of 0000000000FFFFFF selects 3 lanes of 8 bits, a handler can serve 1, 2, 4 or 8.\n" },
		{ "no lane of the bus", [&] { space.install_readwrite_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u8>(calls), f.writer<u8>(calls), 0xff00000000ULL); },
				"install_readwrite_handler: In range 1000-1fff mask 0 mirror 0 select 0, the unitmask of 000000FF00000000 selects no lane of a 32-bit space.\n" },
		{ "a null delegate", [&] { space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, read16_offset_delegate(cpu(f.m))); },
				"install_read_handler: In range 1000-1fff mask 0 mirror 0 select 0, the handler is a null delegate.\n" },
		{ "a null write delegate of a pair", [&] { space.install_readwrite_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u32>(calls), write32_offset_mask_delegate(cpu(f.m))); },
				"install_readwrite_handler: In range 1000-1fff mask 0 mirror 0 select 0, the handler is a null delegate.\n" },
	};
	for (const refusal &c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.text, fatal_text(c.install));
	}
	// The loop leaves the space as it was: no notification, an unchanged map and consistent
	// reference counts. The checks therefore have to finish before the first change to the map.
	EXPECT_TRUE(f.notified.empty());
	EXPECT_EQ("0-ffff unmapped; ", f.rows());
	space.validate_reference_counts();

	// narrower delegates need only their own alignment
	space.install_read_handler(0x1002, 0x1003, 0, 0, 0, f.reader<u16>(calls));
	space.install_read_handler(0x1001, 0x1002, 0, 0, 0, f.reader<u8>(calls));
	EXPECT_EQ((std::vector<u32>{ 1, 1 }), f.notified);
	space.validate_reference_counts();
}


//**************************************************************************
//  OFFSETS ON THE 32-BIT BUS
//**************************************************************************

TEST(AddressSpaceInstall, SameWidthDelegateGetsWordIndicesAndTheMask)
{
	std::vector<call> calls;
	// A unit mask of 0 means all lanes, so it must give the same result as the full mask.
	for (u64 unitmask : { u64(0), u64(0xffffffff) })
	{
		install_fixture f;
		f.space().install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u32>(calls), unitmask);
		calls.clear();
		f.space().read_dword(0x1000);
		// 0x1ffc is 0xffc above the start, which is word 0x3ff. The byte read at 0x1ffd reaches
		// the same word with the mask of lane 1, 0x0000ff00, and the offset does not tell the two
		// apart.
		f.space().read_dword(0x1ffc, 0x00ff00ff);
		f.space().read_byte(0x1ffd);
		EXPECT_EQ((std::vector<call>{ { 0, 0xffffffff }, { 0x3ff, 0x00ff00ff }, { 0x3ff, 0x0000ff00 } }), calls);
		EXPECT_EQ("0-fff unmapped; 1000-1fff reader; 2000-ffff unmapped; ", f.rows());
	}
}

TEST(AddressSpaceInstall, SelectBitsMirrorAndCountInTheOffset)
{
	install_fixture f;
	std::vector<call> calls;
	// The select bit makes the range answer at 0x3000 too and, unlike a mirror, stays in the
	// offset. 0x30fc is 0x20fc above the start, and divided by 4 that is 0x83f.
	f.space().install_read_handler(0x1000, 0x10ff, 0, 0, 0x2000, f.reader<u32>(calls));
	EXPECT_EQ("0-fff unmapped; 1000-10ff reader; 1100-2fff unmapped; 3000-30ff reader; 3100-ffff unmapped; ", f.rows());
	for (offs_t a : { 0x1000U, 0x10fcU, 0x3000U, 0x30fcU })
		f.space().read_dword(a);
	EXPECT_EQ((std::vector<call>{ { 0, ~u32(0) }, { 0x3f, ~u32(0) }, { 0x800, ~u32(0) }, { 0x83f, ~u32(0) } }), calls);
}

TEST(AddressSpaceInstall, MirrorNextToTheRangeWidensIt)
{
	install_fixture f;
	std::vector<call> calls;
	// The mirror bit 0x100 lies right above the range, so the two copies touch and appear as one
	// row, 1000-11ff. The bit is dropped from the offset, so 0x10fc and 0x11fc both arrive as
	// 0x3f.
	f.space().install_read_handler(0x1000, 0x10ff, 0, 0x100, 0, f.reader<u32>(calls));
	EXPECT_EQ("0-fff unmapped; 1000-11ff reader; 1200-ffff unmapped; ", f.rows());
	f.space().read_dword(0x10fc);
	f.space().read_dword(0x11fc);
	EXPECT_EQ((std::vector<call>{ { 0x3f, ~u32(0) }, { 0x3f, ~u32(0) } }), calls);
}

// The delegate's offset numbers the units it can serve, not the addresses. Address 0x1004 is unit
// 4 for bytes on four lanes, unit 2 for words on two, and unit 1 for a delegate on a single lane.
TEST(AddressSpaceInstall, NarrowerDelegatesCountTheirOwnLanes)
{
	struct lane_case
	{
		const char *what;
		// 0 installs a byte delegate, anything else a word delegate.
		int width;
		u64 unitmask;
		std::function<u64 (address_space &)> access;
		std::vector<call> calls;
		// Lanes without a handler read as 0 in this fixture, so a missed lane gives a result of 0
		// with an empty call list.
		u64 result;
	};
	const lane_case cases[] = {
		{ "bytes on all lanes, a half-word read", 0, 0, [] (address_space &s) { return s.read_dword(0x1004, 0x0000ffff); },
				{ { 0x004, 0xff }, { 0x005, 0xff } }, 0x0504 },
		{ "bytes on all lanes, the last byte", 0, 0, [] (address_space &s) { return s.read_byte(0x1fff); }, { { 0xfff, 0xff } }, 0xff },
		{ "bytes on lane 0", 0, 0xff, [] (address_space &s) { return s.read_dword(0x1004); }, { { 0x001, 0xff } }, 0x01 },
		{ "bytes on lane 0, lane 1 read", 0, 0xff, [] (address_space &s) { return s.read_byte(0x1ffd); }, { }, 0 },
		{ "bytes on lane 0, the last word", 0, 0xff, [] (address_space &s) { return s.read_byte(0x1ffc); }, { { 0x3ff, 0xff } }, 0xff },
		{ "words on both lanes", 1, 0, [] (address_space &s) { return s.read_dword(0x1004); }, { { 0x002, 0xffff }, { 0x003, 0xffff } }, 0x00030002 },
		{ "words on both lanes, the last", 1, 0, [] (address_space &s) { return s.read_word(0x1ffe); }, { { 0x7ff, 0xffff } }, 0x7ff },
		{ "words on the upper lane", 1, 0xffff0000, [] (address_space &s) { return s.read_dword(0x1004); }, { { 0x001, 0xffff } }, 0x00010000 },
		{ "words on the upper lane, the lower read", 1, 0xffff0000, [] (address_space &s) { return s.read_word(0x1004); }, { }, 0 },
	};
	for (const lane_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		install_fixture f;
		std::vector<call> calls;
		if (c.width == 0)
			f.space().install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u8>(calls), c.unitmask);
		else
			f.space().install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u16>(calls), c.unitmask);
		// The reader answers its offset cut to its width: byte unit 0x3ff gives 0xff, and word
		// units 2 and 3 merge to 0x00030002.
		EXPECT_EQ(c.result, c.access(f.space()));
		EXPECT_EQ(c.calls, calls);
		f.space().validate_reference_counts();
	}
}

TEST(AddressSpaceInstall, ReadWritePairsShareOneDescriptorAndOneNotification)
{
	install_fixture f;
	address_space &space = f.space();
	std::vector<call> reads, writes;
	// Mask 0x00ff00ff selects lanes 0 and 2, two units per word, so the word at 0x1004 holds units
	// 2 and 3. Of the written 0x44332211 the bytes 0x11 and 0x33 arrive, and 0x22 and 0x44 go
	// nowhere.
	space.install_readwrite_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u8>(reads), f.writer<u8>(writes), 0x00ff00ff);
	EXPECT_EQ((std::vector<u32>{ 3 }), f.notified);
	space.write_dword(0x1004, 0x44332211);
	EXPECT_EQ(0x00030002U, space.read_dword(0x1004));
	EXPECT_EQ((std::vector<call>{ { 2, 0x11 }, { 3, 0x33 } }), writes);
	EXPECT_EQ((std::vector<call>{ { 2, 0xff }, { 3, 0xff } }), reads);

	f.notified.clear();
	space.install_read_handler(0x2000, 0x2fff, 0, 0, 0, f.reader<u8>(reads));
	space.install_write_handler(0x2000, 0x2fff, 0, 0, 0, f.writer<u8>(writes));
	// Two separate calls notify twice, once per direction, where the pair above gave a single 3.
	EXPECT_EQ((std::vector<u32>{ 1, 2 }), f.notified);
	space.validate_reference_counts();
}

TEST(AddressSpaceInstall, NotifierThatInstallsIsNotCalledAgain)
{
	install_fixture f;
	address_space &space = f.space();
	std::vector<call> calls;
	int runs = 0;
	space.add_change_notifier([&] (read_or_write mode)
	{
		// runs goes up with each read notification, and the first one installs from within the
		// callback. That inner installation must take effect without a second round, or runs would
		// reach 2 and notified would have two entries.
		if ((mode == read_or_write::READ) && !runs++)
			space.install_read_handler(0x3000, 0x3fff, 0, 0, 0, f.reader<u8>(calls));
	});
	space.install_read_handler(0x2000, 0x2fff, 0, 0, 0, f.reader<u8>(calls));
	EXPECT_EQ(1, runs);
	EXPECT_EQ((std::vector<u32>{ 1 }), f.notified);
	// A byte handler's string lists its lanes in front of the names, so just the last six
	// characters, the length of "reader", are compared.
	EXPECT_EQ("reader", space.get_handler_string(read_or_write::READ, 0x3000).substr(space.get_handler_string(read_or_write::READ, 0x3000).size() - 6));
}

TEST(AddressSpaceInstall, LaterInstallationsReplaceAndShareLanes)
{
	install_fixture f;
	address_space &space = f.space();
	std::vector<call> calls;
	// The tokens make handler lifetimes visible. The installed delegate's function holds a copy,
	// so use_count() is 2 while the handler lives and 1 once it is gone.
	auto const first_token = std::make_shared<int>(0);
	auto const second_token = std::make_shared<int>(0);
	auto const byte_reader = [&] (std::shared_ptr<int> token, u8 value, const char *name)
	{
		read8_offset_delegate d(cpu(f.m));
		d.set([token, value, &calls] (offs_t offset) -> u8 { calls.push_back(call{ offset, value }); return value; }, name);
		return d;
	};

	space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, byte_reader(first_token, 0x11, "first"), 0x000000ff);
	space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, byte_reader(second_token, 0x22, "second"), 0x0000ff00);
	// The second installation covers another lane of the same words, so the two leaves share one
	// units handler, the older one first. Both serve one lane per word, so 0x1004 is offset 1 for
	// each.
	EXPECT_EQ("7-0:7-0:2:0:0:first 15-8:15-8:2:0:8:second", space.get_handler_string(read_or_write::READ, 0x1000));
	EXPECT_EQ(0x2211U, space.read_dword(0x1004));
	EXPECT_EQ((std::vector<call>{ { 1, 0x11 }, { 1, 0x22 } }), calls);
	EXPECT_EQ(2, first_token.use_count());
	EXPECT_EQ(2, second_token.use_count());
	space.validate_reference_counts();

	// a whole-word delegate takes every lane back: both narrow leaves go
	space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u32>(calls));
	EXPECT_EQ(1, first_token.use_count());
	EXPECT_EQ(1, second_token.use_count());
	EXPECT_EQ("reader", space.get_handler_string(read_or_write::READ, 0x1000));

	// and a second one replaces it
	auto const third_token = std::make_shared<int>(0);
	{
		// The inner scope destroys the local delegate and its token copy. The count of 2 after it
		// is then the test's own token and the installed one.
		read32_offset_delegate d(cpu(f.m));
		d.set([third_token] (offs_t) -> u32 { return 0x33; }, "third");
		space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, d);
	}
	EXPECT_EQ(2, third_token.use_count());
	EXPECT_EQ(0x33U, space.read_dword(0x1000));
	space.install_read_handler(0x1000, 0x1fff, 0, 0, 0, f.reader<u32>(calls));
	EXPECT_EQ(1, third_token.use_count());
	space.validate_reference_counts();
}


//**************************************************************************
//  EVERY SHAPE
//**************************************************************************

namespace {

// Widths are the log2 of the bytes, so 0 to 3 stand for 8 to 64 bits, and anything else falls to
// the 64-bit access.
u64 read_of_width(address_space &space, int width, offs_t address)
{
	switch (width)
	{
	case 0: return space.read_byte(address);
	case 1: return space.read_word(address);
	case 2: return space.read_dword(address);
	default: return space.read_qword(address);
	}
}

void write_of_width(address_space &space, int width, offs_t address, u64 data)
{
	switch (width)
	{
	case 0: space.write_byte(address, u8(data)); break;
	case 1: space.write_word(address, u16(data)); break;
	case 2: space.write_dword(address, u32(data)); break;
	default: space.write_qword(address, data); break;
	}
}

// Installs a recording pair of width T from address 0 to end on all lanes. The answer depends on
// the offset, and as the multiplier is odd, the low byte differs for each of the up to 64 units.
// Even a byte delegate thus shows which unit it was asked for.
template <typename T>
void install_width(install_fixture &f, offs_t end, std::vector<call> &reads, std::vector<call> &writes)
{
	f.space().install_readwrite_handler(0, end, 0, 0, 0,
			f.reader<T>(reads, [] (offs_t offset) { return T(0xa5a5a5a5a5a5a5a5ULL ^ (offs_t(offset) * 0x01030507U)); }), f.writer<T>(writes));
}

} // anonymous namespace

// A delegate of any width up to the bus's, on all lanes, sees its own units
// numbered in address order in both byte orders: unit k of the delegate is
// the access of its width at the k-th such position.
TEST(AddressSpaceInstall, DelegateUnitsFollowTheAddressesOnEveryShape)
{
	for (const bus_shape &shape : memory_test::all_bus_shapes())
	{
		// Runs up to the bus width itself, so the same-width path is covered together with the
		// narrower ones. With shift -1 an address names 2 bytes, so byte delegates are skipped on
		// that shape and word delegates are tried.
		for (int width = 0; width <= shape.width; ++width)
		{
			// an address names no part smaller than its own unit
			if ((shape.shift < 0) && ((1 << width) < (1 << -shape.shift)))
				continue;
			SCOPED_TRACE(shape.text() + ", delegate of " + std::to_string(8 << width) + " bits");
			install_fixture f(u8(8 << shape.width), s8(shape.shift), shape.endian);
			// The model turns byte positions into addresses for the shape. The range covers 64
			// bytes whatever the address unit is, and end is the address just before the one that
			// follows them.
			memory_test::bus_model model(shape, 64);
			offs_t const end = model.address_of(64) - 1;
			std::vector<call> reads, writes;
			switch (width)
			{
			case 0: install_width<u8>(f, end, reads, writes); break;
			case 1: install_width<u16>(f, end, reads, writes); break;
			case 2: install_width<u32>(f, end, reads, writes); break;
			default: install_width<u64>(f, end, reads, writes); break;
			}
			// The 64-bit mask is a separate case because shifting by 64 is undefined.
			u64 const all = (width == 3) ? ~u64(0) : ((u64(1) << (8 << width)) - 1);
			u32 const units = 64 >> width;
			for (u32 k = 0; k != units; ++k)
			{
				// Unit k begins at byte k << width. For a 32-bit delegate, unit 3 is byte 12, and
				// there are 16 units in the 64 bytes.
				offs_t const address = model.address_of(u64(k) << width);
				reads.clear();
				writes.clear();
				// This has to stay the same formula as the value function in install_width().
				u64 const expected = (0xa5a5a5a5a5a5a5a5ULL ^ (k * 0x01030507U)) & all;
				EXPECT_EQ(expected, read_of_width(f.space(), width, address)) << "unit " << k;
				// An aligned access of the delegate's own width must give exactly one call, with
				// the full mask. An extra call would mean that a neighbouring lane was touched
				// too.
				EXPECT_EQ((std::vector<call>{ call{ k, all } }), reads) << "unit " << k;
				write_of_width(f.space(), width, address, 0x0123456789abcdefULL & all);
				EXPECT_EQ((std::vector<call>{ call{ k, 0x0123456789abcdefULL & all } }), writes) << "unit " << k;
			}
			f.space().validate_reference_counts();
		}
	}
}
