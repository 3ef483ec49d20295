// Device callbacks bound to member functions: the conversions between the
// callback's width and the member's, every shape on every callback class,
// and the binding failures.
#include "device/devcb.h"

#include "devcb_shapes.h"
#include "devcb_test_devices.h"
#include "emu_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

using namespace devcb_test;
using devcb_shapes::bind_function;
using devcb_shapes::make_machine;

//**************************************************************************
//  CONVERSIONS
//**************************************************************************

TEST(DevcbDelegate, ConversionTable)
{
	// Each row carries its own binding and its own call, because the callback's width differs by
	// row and so does its type. Expected fields that do not apply to the member's shape are 0.
	struct row
	{
		const char *name;
		bind_function bind;
		// makes the call; returns what the callback returned, or 0 for writes
		std::function<u64 (owner_device &, target_device &)> call;
		u64 returned;
		u64 data;       // what the member received
		u64 mask;
		offs_t offset;
	};
	// The transform rows show what M and X can reach. X = 0xff00 has no bits inside an 8-bit
	// callback, so 0x12 arrives unchanged as 0x0012. A line callback keeps bit 0 unless M is
	// widened: 3 arrives as 1 and 2 as 0, while with M all ones a line read returns 0x80000001
	// from 0x180000001, losing only the bits above 31.
	row const rows[] = {
		{ "8-bit write to (offset, 16-bit data)", [] (owner_device &o) { o.w8().set("target", FUNC(target_device::w_od<u16>)); },
			[] (owner_device &o, target_device &) { o.m_w8.resolve(); o.m_w8(3, 0xab); return u64(0); }, 0, 0x00ab, 0, 3 },
		{ "8-bit write with X = 0xff00, M = 0xffff to (16-bit data)",
			[] (owner_device &o) { o.w8().set("target", FUNC(target_device::w_d<u16>)).exor(0xff00).mask(0xffff); },
			[] (owner_device &o, target_device &) { o.m_w8.resolve(); o.m_w8(0x12); return u64(0); }, 0, 0x0012, 0, 0 },
		{ "32-bit write to 8-bit (space, offset, data, mask)", [] (owner_device &o) { o.w32().set("target", FUNC(target_device::w_sodm<u8>)); },
			[] (owner_device &o, target_device &) { o.m_w32.resolve(); o.m_w32(9, 0x12345678, 0xffff00ff); return u64(0); }, 0, 0x78, 0xff, 9 },
		{ "line write, default M, to (int)", [] (owner_device &o) { o.wline().set("target", FUNC(target_device::w_d<int>)); },
			[] (owner_device &o, target_device &) { o.m_wline.resolve(); o.m_wline(3); return u64(0); }, 0, 1, 0, 0 },
		{ "line write, M = 0xffffffff, to (64-bit data)",
			[] (owner_device &o) { o.wline().set("target", FUNC(target_device::w_d<u64>)).mask(0xffffffff); },
			[] (owner_device &o, target_device &) { o.m_wline.resolve(); o.m_wline(-1); return u64(0); }, 0, 0xffffffff'ffffffff, 0, 0 },
		{ "8-bit read of 16-bit (offset)", [] (owner_device &o) { o.r8().set("target", FUNC(target_device::r_o<u16>)); },
			[] (owner_device &o, target_device &t) { t.answer = 0x1234; o.m_r8.resolve(); return u64(o.m_r8(5)); }, 0x34, 0, 0, 5 },
		{ "16-bit read of 8-bit (space, offset, mask)", [] (owner_device &o) { o.r16().set("target", FUNC(target_device::r_som<u8>)); },
			[] (owner_device &o, target_device &t) { t.answer = 0xab; o.m_r16.resolve(); return u64(o.m_r16(0, 0x0ff0)); }, 0x00ab, 0, 0xf0, 0 },
		{ "64-bit read, M all ones, of int ()", [] (owner_device &o) { o.r64().set("target", FUNC(target_device::r_v<int>)); },
			[] (owner_device &o, target_device &t) { t.answer = u64(s64(-1)); o.m_r64.resolve(); return o.m_r64(); }, 0x00000000'ffffffff, 0, 0, 0 },
		{ "line write, default M, to (int): state 2", [] (owner_device &o) { o.wline().set("target", FUNC(target_device::w_d<int>)); },
			[] (owner_device &o, target_device &) { o.m_wline.resolve(); o.m_wline(2); return u64(0); }, 0, 0, 0, 0 },
		{ "line read of a 64-bit member with M all ones", [] (owner_device &o) { o.rline().set("target", FUNC(target_device::r_v<u64>)).mask(~u64(0)); },
			[] (owner_device &o, target_device &t) { t.answer = 0x1'8000'0001; o.m_rline.resolve(); return u64(u32(o.m_rline())); }, 0x8000'0001, 0, 0, 0 },
	};
	// Rows do not share a machine, so a target starts each row with no recorded calls and the
	// count of one below holds.
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.name);
		emu_test::mini_machine mini = make_machine(rw.bind);
		mini.start();
		target_device &target = mini.device<target_device>(":target");
		// Resolves the callback, makes the call and, for reads, sets the target's answer first;
		// the checks below look at what this left behind.
		EXPECT_EQ(rw.returned, rw.call(mini.device<owner_device>(":owner"), target));
		// Must hold before calls[0] is read, so a failure leaves the test at once.
		ASSERT_EQ(1U, target.calls.size());
		EXPECT_EQ(rw.data, target.calls[0].data);
		EXPECT_EQ(rw.mask, target.calls[0].mask);
		EXPECT_EQ(rw.offset, target.calls[0].offset);
	}
}




//**************************************************************************
//  BINDING
//**************************************************************************

TEST(DevcbDelegate, MissingTag)
{
	// Declared first so that it stays in scope for both resolve() calls that are meant to fail.
	vexo_test::expected_fatal_errors quiet;
	emu_test::mini_machine mini = make_machine([] (owner_device &o)
	{
		o.w8().set("nothere", FUNC(target_device::w_a));
		o.r8().set(":target:sub", FUNC(target_device::r_const));
	});
	// Validation counts the two bad tags but does not stop the machine from starting. Each
	// callback then fails on its own when it is resolved.
	emu_test::validation_result const result = emu_test::validate(mini.config());
	EXPECT_EQ(2, result.errors);
	// Each line names the owner, the device holding the callback. The tag is shown in full here,
	// as :nothere, whereas the exception further down has it as it was bound.
	EXPECT_EQ("Callback Owner device 'owner': Read callback bound to non-existent object tag :target:sub (target_device::r_const)\n"
			"Callback Owner device 'owner': Write callback bound to non-existent object tag :nothere (target_device::w_a)\n", result.report);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	try
	{
		owner.m_w8.resolve();
		ADD_FAILURE() << "resolved";
	}
	catch (const emu_fatalerror &err)
	{
		EXPECT_STREQ("Unable to locate device 'nothere' relative to ':'\n", err.what());
	}
	// The exception must leave the callback unresolved, so a caller that tests it sees false.
	EXPECT_FALSE(bool(owner.m_w8));
	EXPECT_THROW(owner.m_r8.resolve(), emu_fatalerror);
}

TEST(DevcbDelegate, WrongClassFailsAtResolution)
{
	// Validation accepts this binding because spacedev exists; the mismatch between its class and
	// the member's class is found at resolution.
	emu_test::mini_machine mini = make_machine([] (owner_device &o) { o.w8().set("spacedev", FUNC(target_device::w_a)); });
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	EXPECT_THROW(mini.device<owner_device>(":owner").m_w8.resolve(), binding_type_exception);
}

TEST(DevcbDelegate, DeviceObjectBoundAtOnce)
{
	// The lambda is written out here because the bindings take the device object, which
	// make_machine would not hand over.
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		target_device &target = add<target_device>(config, "target", TARGET);
		owner_device &o = add<owner_device>(config, "owner", OWNER);
		o.r8().set(target, FUNC(target_device::r_const));
		// Through a device_t reference the compiler no longer knows the class, so the binding must
		// find target_device in the object itself.
		device_t &plain = target;
		o.w8().set(plain, FUNC(target_device::w_a));
	});
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	target_device &target = mini.device<target_device>(":target");
	target.answer = 0x77;
	owner.m_r8.resolve();
	owner.m_w8.resolve();
	EXPECT_EQ(0x77, owner.m_r8());
	owner.m_w8(0x12);
	// Only the write is recorded; the read through r_const adds no entry.
	ASSERT_EQ(1U, target.calls.size());
	EXPECT_EQ(0x12U, target.calls[0].data);

	// a device given as a base class is checked when it is bound
	device_t &wrong = owner;
	// The owner is not a target_device, and an object can be checked at once, so set() itself
	// throws. The next line shows that no half-made binding remains.
	EXPECT_THROW(owner.m_w16.bind().set(wrong, FUNC(target_device::w_d<u16>)), binding_type_exception);
	EXPECT_TRUE(owner.m_w16.isnull());
}

TEST(DevcbDelegate, BindingAfterConfigurationIsRelativeToTheOwner)
{
	// The owner starts with nothing bound; the binding is made on the running machine instead.
	emu_test::mini_machine mini = make_machine([] (owner_device &) { });
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	// Outside configuration the tag is taken from the owner, not from the root, so it climbs to
	// the parent with ^ first. A plain "target" would mean a device below the owner.
	owner.m_w8.bind().set("^target", FUNC(target_device::w_a));
	owner.m_w8.resolve();
	owner.m_w8(9);
	EXPECT_EQ(1U, mini.device<target_device>(":target").calls.size());
}

} // anonymous namespace
