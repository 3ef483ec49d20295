// Device callbacks: binding and registration, calls, the default space,
// validation, transforms, and the log, constant, port, bank, output and
// input-line targets.
#include "device/devcb.h"

#include "devcb_test_devices.h"
#include "emu_test_support.h"
#include "ioport_test_support.h"
#include "toy_cpu.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace devcb_test;
using emu_test::toy_cpu_device;

using bind_function = std::function<void (owner_device &owner)>;

// :target, :spacedev, :cpu and :owner; bind runs while the root's
// configuration is built, so its tags are relative to the root.
class rig
{
public:
	// The binding is optional, so a plain rig has an owner with no callbacks bound. The lambda
	// keeps its own copy of bind and calls it after the other devices have been added.
	explicit rig(bind_function bind = nullptr)
		: m_mini([bind] (machine_config &config, device_t &)
		{
			add<target_device>(config, "target", TARGET);
			add<space_device>(config, "spacedev", SPACE);
			config.device_add("cpu", emu_test::TOY_CPU, 1'000'000);
			owner_device &owner = add<owner_device>(config, "owner", OWNER);
			// Calling an empty std::function would throw std::bad_function_call.
			if (bind)
				bind(owner);
		})
	{
	}

	owner_device &owner() { return m_mini.device<owner_device>(":owner"); }
	target_device &target() { return m_mini.device<target_device>(":target"); }
	toy_cpu_device &cpu() { return m_mini.device<toy_cpu_device>(":cpu"); }
	space_device &spacedev() { return m_mini.device<space_device>(":spacedev"); }
	running_machine &machine() { return m_mini.machine(); }
	emu_test::mini_machine &mini() { return m_mini; }

	// Works on the configuration alone, so a test can call it before start() and then still start
	// a machine whose bindings are faulty.
	emu_test::validation_result validate() { return emu_test::validate(m_mini.config()); }
	void start() { m_mini.start(); }

	// lets queued input-line changes take effect
	void sync() { m_mini.advance(attotime::zero); }

	// Adds a port with a fixed value under a full tag such as ":in0". It needs a started machine,
	// and must come before the resolve() of any callback bound to the port, since the port is
	// looked up then. The tag must be a new one, because emplace does not replace an entry.
	ioport_port &add_port(const char *tag, ioport_value value)
	{
		auto port = emu_test::fixed_port(m_mini.root(), tag, value);
		// Taken before the move, which empties the smart pointer; the port object itself stays
		// where it is.
		ioport_port &result = *port;
		machine().ioport().ports().emplace(tag, std::move(port));
		emu_test::open_ports(machine());
		return result;
	}

private:
	emu_test::mini_machine m_mini;
};

// Writes the recorded calls as text in call order, so that one comparison covers which members
// ran, their order and their data. The data is printed in decimal: 0x4444 becomes "w_d=17476".
std::vector<std::string> members(const target_device &target)
{
	std::vector<std::string> result;
	for (const target_device::call &call : target.calls)
		result.push_back(call.member + "=" + std::to_string(call.data));
	return result;
}


//**************************************************************************
//  BINDING
//**************************************************************************

TEST(DevcbBinding, SetReplacesEarlierAppends)
{
	rig r([] (owner_device &owner)
	{
		owner.w8().append("target", FUNC(target_device::w_a));
		owner.w8().append("target", FUNC(target_device::w_b));
		// A set() on a new binder drops both earlier appends, so a call reaches w_b once and w_a
		// not at all.
		owner.w8().set("target", FUNC(target_device::w_b));
	});
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	r.owner().m_w8.resolve();
	r.owner().m_w8(7);
	EXPECT_EQ((std::vector<std::string>{ "w_b=7" }), members(r.target()));
}

TEST(DevcbBinding, NopReplacesEvenAfterAppend)
{
	rig r([] (owner_device &owner)
	{
		owner.w8().append("target", FUNC(target_device::w_a));
		owner.w8().append("target", FUNC(target_device::w_b));
		owner.w8().append("target", FUNC(target_device::w_a));
		auto binder = owner.w8();
		binder.append("target", FUNC(target_device::w_a));
		// Unlike a set() after append() on the same binder, this replaces everything: the three
		// targets bound before and the one bound through this binder.
		binder.set_nop();
	});
	r.start();
	devcb_write8 &cb = r.owner().m_w8;
	// A no-op still counts as a target. The callback is not null and tests true once resolved,
	// though a call reaches nothing.
	EXPECT_FALSE(cb.isnull());
	cb.resolve();
	EXPECT_TRUE(bool(cb));
	cb(1);
	EXPECT_TRUE(r.target().calls.empty());
}

TEST(DevcbBinding, MovedBuilderRegistersOnceFromLastCopy)
{
	rig r([] (owner_device &owner)
	{
		// Only the last of the three builders may register the target. If a moved-from one did so
		// too, the call would be recorded more than once. The exor goes through the last builder:
		// 0xf0 ^ 0x0f = 0xff, or 255.
		auto first = owner.w8().set("target", FUNC(target_device::w_a));
		auto second = std::move(first);
		auto third = std::move(second);
		third.exor(0x0f);
	});
	r.start();
	r.owner().m_w8.resolve();
	r.owner().m_w8(0xf0);
	EXPECT_EQ((std::vector<std::string>{ "w_a=255" }), members(r.target()));
}

TEST(DevcbBinding, TargetsRunInBindingOrder)
{
	rig r([] (owner_device &owner)
	{
		owner.w8().set("target", FUNC(target_device::w_b));
		owner.w8().append("target", FUNC(target_device::w_a));
		// A transform belongs to its own target. This one receives 4 ^ 1 = 5, while the two before
		// it still receive 4.
		owner.w8().append("target", FUNC(target_device::w_b)).exor(1);
	});
	r.start();
	r.owner().m_w8.resolve();
	r.owner().m_w8(4);
	EXPECT_EQ((std::vector<std::string>{ "w_b=4", "w_a=4", "w_b=5" }), members(r.target()));
}

TEST(DevcbBinding, BinderKeepsAppendModeForLaterBindings)
{
	rig r([] (owner_device &owner)
	{
		auto binder = owner.w8();
		binder.append("target", FUNC(target_device::w_a));
		// Acts as an append, because append() was already used on this binder. The same set() on a
		// new binder from owner.w8() would have dropped w_a.
		binder.set("target", FUNC(target_device::w_b));
	});
	r.start();
	r.owner().m_w8.resolve();
	r.owner().m_w8(2);
	EXPECT_EQ((std::vector<std::string>{ "w_a=2", "w_b=2" }), members(r.target()));
}

TEST(DevcbBinding, HostBindsRelativeToItself)
{
	// No bindings are made here: host_device binds its own owner's callbacks, and their tags must
	// be found from the host and not from the root.
	emu_test::mini_machine mini([] (machine_config &config, device_t &) { add<host_device>(config, "host", HOST); });
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":host:owner");
	owner.m_w8.resolve();
	owner.m_w16.resolve();
	owner.m_w8(0x33);
	owner.m_w16(0x4444);
	// The 8-bit callback leads back to the host itself, the 16-bit one to the target below it.
	EXPECT_EQ((std::vector<u8>{ 0x33 }), mini.device<host_device>(":host").self_data);
	EXPECT_EQ((std::vector<std::string>{ "w_d=17476" }), members(mini.device<target_device>(":host:target")));
}


//**************************************************************************
//  CALLS
//**************************************************************************

TEST(DevcbCall, ReadOrsItsTargets)
{
	rig r([] (owner_device &owner)
	{
		// Each constant is limited to its own nibble, so validation sees no overlap, and the read
		// ORs 0x0f and 0xf0 into 0xff.
		owner.r8().set_constant(0x0f).mask(0x0f);
		owner.r8().append_constant(0xf0).mask(0xf0);
	});
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	r.owner().m_r8.resolve();
	EXPECT_EQ(0xff, r.owner().m_r8());
}

TEST(DevcbCall, LineWritePassesDefaultSpaceOffsetZeroAndMaskOne)
{
	// w_sodm takes every argument, so the recorded call shows what a bare m_wline(1) fills in by
	// itself.
	rig r([] (owner_device &owner) { owner.wline().set("target", FUNC(target_device::w_sodm<u32>)); });
	r.start();
	r.owner().m_wline.resolve();
	r.owner().m_wline(1);
	ASSERT_EQ(1U, r.target().calls.size());
	target_device::call const &call = r.target().calls[0];
	EXPECT_EQ(&r.machine().dummy_space(), call.space);
	EXPECT_EQ(0U, call.offset);
	EXPECT_EQ(1U, call.data);
	EXPECT_EQ(1U, call.mask);
}

TEST(DevcbCall, ValueOnlyReadPassesOffsetZeroAndDefaultMask)
{
	// r_om takes a mask, which makes the default visible: a read without arguments passes 0xff,
	// the full width of an 8-bit callback.
	rig r([] (owner_device &owner) { owner.r8().set("target", FUNC(target_device::r_om<u8>)); });
	r.start();
	r.target().answer = 0x42;
	r.owner().m_r8.resolve();
	EXPECT_EQ(0x42, r.owner().m_r8());
	ASSERT_EQ(1U, r.target().calls.size());
	EXPECT_EQ(0U, r.target().calls[0].offset);
	EXPECT_EQ(0xffU, r.target().calls[0].mask);
}

TEST(DevcbCall, NullAndBoolAcrossResolution)
{
	rig r([] (owner_device &owner) { owner.r8().set_constant(1); });
	r.start();
	devcb_read8 &bound = r.owner().m_r8;
	// isnull() tells whether anything is bound, and the bool test whether the callback has been
	// resolved. Between binding and resolution a callback is neither null nor true.
	EXPECT_FALSE(bound.isnull());
	EXPECT_FALSE(bool(bound));
	bound.resolve();
	EXPECT_FALSE(bound.isnull());
	EXPECT_TRUE(bool(bound));

	devcb_read16 &unbound = r.owner().m_r16;
	EXPECT_TRUE(unbound.isnull());
	EXPECT_FALSE(bool(unbound));
	// Resolving a callback with no target is allowed, and it stays null afterwards.
	unbound.resolve();
	EXPECT_TRUE(unbound.isnull());
	EXPECT_EQ(0, unbound());   // no target: the OR of nothing

	devcb_write16 &nowrite = r.owner().m_w16;
	nowrite.resolve();
	nowrite(0x1234);   // no target: nothing happens
	EXPECT_TRUE(nowrite.isnull());
}

TEST(DevcbCall, ResolveSafeSuppliesDefaults)
{
	rig r;
	r.start();
	devcb_read8 &read = r.owner().m_r8;
	// Nothing is bound, so the given value becomes the answer. The caller's offset and mask do not
	// change it: a read with mask 0x01 still returns 0x5a.
	read.resolve_safe(0x5a);
	EXPECT_FALSE(read.isnull());
	EXPECT_EQ(0x5a, read());
	EXPECT_EQ(0x5a, read(0x10, 0x01));

	devcb_write_line &write = r.owner().m_wline;
	write.resolve_safe();
	EXPECT_TRUE(bool(write));
	write(1);

	// a bound callback keeps its own target
	devcb_read_line &line = r.owner().m_rline;
	line.bind().set_constant(1);
	line.resolve_safe(0);
	EXPECT_EQ(1, line());
}

TEST(DevcbCall, SpaceAndDataFormUsesOffsetZeroAndDefaultMask)
{
	rig r([] (owner_device &owner) { owner.w16().set("target", FUNC(target_device::w_sodm<u16>)); });
	r.start();
	r.owner().m_w16.resolve();
	address_space &space = r.spacedev().space(AS_PROGRAM);
	// Two call forms in turn. The one with a space and data gets offset 0 and mask 0xffff filled
	// in; the one with offset, data and mask gets the dummy space, as no default space was set.
	r.owner().m_w16(space, u16(0xbeef));
	r.owner().m_w16(3, 0x1111, 0x00ff);
	ASSERT_EQ(2U, r.target().calls.size());
	EXPECT_EQ(&space, r.target().calls[0].space);
	EXPECT_EQ(0U, r.target().calls[0].offset);
	EXPECT_EQ(0xbeefU, r.target().calls[0].data);
	EXPECT_EQ(0xffffU, r.target().calls[0].mask);
	EXPECT_EQ(&r.machine().dummy_space(), r.target().calls[1].space);
	EXPECT_EQ(3U, r.target().calls[1].offset);
	EXPECT_EQ(0x00ffU, r.target().calls[1].mask);
}


//**************************************************************************
//  DEFAULT SPACE
//**************************************************************************

TEST(DevcbSpace, DefaultSpaceChoiceAndItsValidation)
{
	struct row
	{
		const char *tag;   // null: no space configured
		int spacenum;
		bool own_space;   // resolves to spacedev's program space, else the dummy space
		// The expected report without the prefix that names the owner, which is added when the
		// texts are compared.
		const char *report;
	};
	// A bad space number or an unknown device is an error in validation only. The callback still
	// resolves, and its calls fall back on the dummy space.
	row const rows[] = {
		{ nullptr, -1, false, "" },
		{ "spacedev", 0, true, "" },
		{ ":spacedev", 0, true, "" },
		{ "spacedev", 1, false, "Callback references non-existent memory space 1 of device :spacedev (Callback Space Device)\n" },
		{ "spacedev", -1, false, "Callback references non-existent memory space -1 of device :spacedev (Callback Space Device)\n" },
		{ "spacedev", 7, false, "Callback references non-existent memory space 7 of device :spacedev (Callback Space Device)\n" },
		{ "nospace", 0, false, "Callback references non-existent memory space device tag nospace\n" },
	};
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.tag ? rw.tag : "(none)");
		SCOPED_TRACE(rw.spacenum);
		rig r([&rw] (owner_device &owner)
		{
			auto binder = owner.w8();
			if (rw.tag)
				binder.set_space(rw.tag, rw.spacenum);
			binder.set("target", FUNC(target_device::w_sodm<u8>));
		});
		emu_test::validation_result const result = r.validate();
		EXPECT_EQ(emu_test::prefix_lines("Callback Owner device 'owner': ", rw.report), result.report);
		// The first character shows whether a report is expected at all: with text there must be
		// one error, without it none.
		EXPECT_EQ(*rw.report ? 1 : 0, result.errors);

		r.start();
		r.owner().m_w8.resolve();
		// Passes no space of its own, so the member sees the default one that the row chose.
		r.owner().m_w8(0, 1);
		ASSERT_EQ(1U, r.target().calls.size());
		address_space *const expected = rw.own_space ? &r.spacedev().space(AS_PROGRAM) : &r.machine().dummy_space();
		EXPECT_EQ(expected, r.target().calls[0].space);
	}
}

TEST(DevcbSpace, SpaceNamedThroughFinder)
{
	rig r([] (owner_device &owner)
	{
		// The finder takes the place of a tag in naming the space device, whose program space then
		// serves calls that give no space.
		owner.r8().set_space(owner.m_space_finder, AS_PROGRAM).set("target", FUNC(target_device::r_som<u8>));
	});
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	r.owner().m_r8.resolve();
	r.owner().m_r8(0);
	ASSERT_EQ(1U, r.target().calls.size());
	EXPECT_EQ(&r.spacedev().space(AS_PROGRAM), r.target().calls[0].space);
}


//**************************************************************************
//  VALIDATION
//**************************************************************************

TEST(DevcbValidity, OverlappingReadMasks)
{
	struct row
	{
		const char *name;
		bind_function bind;
		int errors;
		const char *report;
	};
	// Masks are compared pair by pair, so three targets with mask FF give three errors: first and
	// second, first and third, second and third. The two 64-bit masks share only bit 48, which is
	// enough. Cut to 8 bits, 0xff00 is 0 and overlaps nothing.
	row const rows[] = {
		{ "three default-mask reads", [] (owner_device &owner)
			{
				owner.r8().append("target", FUNC(target_device::r_o<u8>));
				owner.r8().append_ioport("in0");
				owner.r8().append_constant(3);
			}, 3,
			"Read callback masks FF and FF overlap\n"
			"Read callback masks FF and FF overlap\n"
			"Read callback masks FF and FF overlap\n" },
		{ "pairs in creator order", [] (owner_device &owner)
			{
				owner.r8().append_constant(1);
				owner.r8().append_constant(1).mask(0x7f);
				owner.r8().append_constant(1).mask(0x3f);
			}, 3,
			"Read callback masks FF and 7F overlap\n"
			"Read callback masks FF and 3F overlap\n"
			"Read callback masks 7F and 3F overlap\n" },
		{ "masks shown as the creators hold them", [] (owner_device &owner)
			{
				owner.r64().set_constant(1).mask(0xffff'0000'0000'0000);
				owner.r64().append_constant(1).mask(0x0001'0000'0000'0001);
			}, 1, "Read callback masks FFFF000000000000 and 1000000000001 overlap\n" },
		{ "a mask wider than the callback is cut to it", [] (owner_device &owner)
			{
				owner.r8().set("target", FUNC(target_device::r_o<u16>)).mask(0xff00);
				owner.r8().append_constant(1);
			}, 0, "" },
		{ "a log binding never overlaps", [] (owner_device &owner)
			{
				owner.r8().set_log("read");
				owner.r8().append_constant(1);
				owner.r8().append_log("again");
			}, 0, "" },
		{ "port nibbles", [] (owner_device &owner)
			{
				owner.r8().set_ioport("in0").mask(0x0f);
				owner.r8().append_ioport("in1").mask(0xf0);
			}, 0, "" },
		{ "write targets overlap freely", [] (owner_device &owner)
			{
				owner.w8().set("target", FUNC(target_device::w_a));
				owner.w8().append("target", FUNC(target_device::w_b));
			}, 0, "" },
	};
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.name);
		rig r(rw.bind);
		// Nothing is started here. The rows that bind in0 and in1 have no such ports, and
		// validation does not report that.
		emu_test::validation_result const result = r.validate();
		EXPECT_EQ(rw.errors, result.errors);
		EXPECT_EQ(emu_test::prefix_lines("Callback Owner device 'owner': ", rw.report), result.report);
	}
}


//**************************************************************************
//  TRANSFORMS
//**************************************************************************

TEST(DevcbTransform, ReadTransformOnAWiderSource)
{
	struct row
	{
		u32 mask;
		u32 exor;
		u8 expected;
	};
	// The port holds 0x1234 in each row, of which an 8-bit callback sees 0x34, even with a mask of
	// 0xffff. X changes only bits inside the mask: 0x34 with X = 0x0f gives 0x3b, and with mask
	// 0x0f and X = 0xff the low nibble 4 becomes 0x0b.
	row const rows[] = { { 0xff, 0, 0x34 }, { 0xff, 0x0f, 0x3b }, { 0xffff, 0, 0x34 }, { 0x0f, 0xff, 0x0b } };
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.exor);
		rig r([&rw] (owner_device &owner) { owner.r8().set_ioport("in0").mask(rw.mask).exor(rw.exor); });
		r.start();
		r.add_port(":in0", 0x1234);
		r.owner().m_r8.resolve();
		EXPECT_EQ(rw.expected, r.owner().m_r8());
	}
}

TEST(DevcbTransform, InvertedLineTarget)
{
	rig r([] (owner_device &owner) { owner.wline().set("target", FUNC(target_device::w_d<int>)).invert(); });
	r.start();
	r.owner().m_wline.resolve();
	// Only bit 0 counts, and it is inverted: 0 gives 1, 1 gives 0, and 2, whose bit 0 is clear,
	// gives 1.
	for (int state : { 0, 1, 2 })
		r.owner().m_wline(state);
	EXPECT_EQ((std::vector<std::string>{ "w_d=1", "w_d=0", "w_d=1" }), members(r.target()));
}

TEST(DevcbTransform, MaskLimitsTheMemMask)
{
	rig r([] (owner_device &owner) { owner.w8().set("target", FUNC(target_device::w_odm<u8>)).mask(0x0f); });
	r.start();
	r.owner().m_w8.resolve();
	// M cuts the data and the caller's mask alike: 0xab becomes 0x0b and 0xff becomes 0x0f. The
	// offset is left alone.
	r.owner().m_w8(5, 0xab, 0xff);
	ASSERT_EQ(1U, r.target().calls.size());
	EXPECT_EQ(0x0fU, r.target().calls[0].mask);
	EXPECT_EQ(0x0bU, r.target().calls[0].data);
	EXPECT_EQ(5U, r.target().calls[0].offset);
}

TEST(DevcbTransform, ExorAccumulatesAndMaskLeavesIt)
{
	rig r([] (owner_device &owner)
	{
		// The mask set after invert() does not undo it: 0x05 inverted within 0x0f is 0x0a, or 10.
		owner.w8().set("target", FUNC(target_device::w_a)).invert().mask(0x0f);
		// The two exors add up to 0x33, while the second mask replaces the first: 0x05 ^ 0x33 =
		// 0x36, or 54. Had the masks been combined, 0xf0 would have left only 0x30.
		owner.w8().append("target", FUNC(target_device::w_a)).exor(0x30).exor(0x03).mask(0xf0).mask(0xff);
	});
	r.start();
	r.owner().m_w8.resolve();
	r.owner().m_w8(0x05);
	EXPECT_EQ((std::vector<std::string>{ "w_a=10", "w_a=54" }), members(r.target()));
}


//**************************************************************************
//  LOG, NO-OP AND CONSTANT TARGETS
//**************************************************************************

TEST(DevcbLog, ReadLogLinesAndTheirDevice)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		add<host_device>(config, "host", HOST);
		owner_device &owner = add<owner_device>(config, "owner", OWNER);
		owner.r8().set_log("status read");
		// Shows that a log target adds no bits to a read: the result is this constant alone.
		owner.r8().append_constant(0x21);
	});
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	owner_device &hosted = mini.device<owner_device>(":host:owner");
	owner.m_r8.resolve();
	// The binding of this callback comes from host_device, so its line is logged under :host and
	// not under the root.
	hosted.m_rline.resolve();

	// nothing listens yet: the lines are lost
	EXPECT_EQ(0x21, owner.m_r8());
	EXPECT_EQ(0, hosted.m_rline());
	EXPECT_TRUE(mini.log().empty());

	// the log device is the one whose configuration bound it
	mini.enable_logging();
	EXPECT_EQ(0x21, owner.m_r8());
	EXPECT_EQ(0, hosted.m_rline());
	EXPECT_EQ((std::vector<std::string>{ "[:] (no context): status read\n", "[:host] (no context): host read\n" }), mini.log());
}

TEST(DevcbLog, WriteLogTestsTheTransformedValue)
{
	rig r([] (owner_device &owner)
	{
		owner.w8().set_log("plain");
		// The value is tested after the transform. 0x00ff becomes 0 and logs nothing, while 0xff00
		// is masked to 0, turns into 0xff and logs one line.
		owner.w16().set_log("inverted").exor(0xff).mask(0xff);
		owner.wline().set_log("line");
	});
	r.start();
	r.mini().enable_logging();
	owner_device &owner = r.owner();
	owner.m_w8.resolve();
	owner.m_w16.resolve();
	owner.m_wline.resolve();

	owner.m_w8(0x01);
	owner.m_w8(0x00);
	owner.m_w16(0x00ff);
	owner.m_w16(0xff00);
	// The default line mask keeps bit 0 alone, so state 2 counts as zero and only state 3 is
	// logged.
	owner.m_wline(2);
	owner.m_wline(3);
	EXPECT_EQ((std::vector<std::string>{ "[:] (no context): plain\n", "[:] (no context): inverted\n", "[:] (no context): line\n" }), r.mini().log());
}

TEST(DevcbConstant, AnswersAnyOffsetAndMask)
{
	rig r([] (owner_device &owner)
	{
		owner.r8().set_constant(0x5a);
		// Cut to bit 0 by the default line mask, so the read below returns 1.
		owner.rline().set_constant(3);
		owner.r32().set_constant(0x12345678).invert();
	});
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	owner_device &owner = r.owner();
	owner.m_r8.resolve();
	owner.m_rline.resolve();
	owner.m_r32.resolve();
	for (offs_t offset : { 0U, 1U, 0xffffffffU })
	{
		// The caller's mask is not applied to a constant: even a mask of 0x00 returns all of 0x5a.
		EXPECT_EQ(0x5a, owner.m_r8(offset, 0x00));
		EXPECT_EQ(0x5a, owner.m_r8(r.machine().dummy_space(), offset, 0x81));
	}
	EXPECT_EQ(1, owner.m_rline());
	EXPECT_EQ(0xedcba987U, owner.m_r32());
}


//**************************************************************************
//  I/O PORT TARGETS
//**************************************************************************

TEST(DevcbIoport, ReadWidths)
{
	struct row
	{
		const char *name;
		bind_function bind;
		std::function<u64 (owner_device &)> read;
		u64 expected;
	};
	// Each read takes the low bits of 0x800012f1. The 64-bit callback sees zeros above bit 31, so
	// inverting gives 0xffffffff7fffed0e. A line read gives bit 0, or the whole port once the mask
	// is widened; bit 31 then makes the result negative, hence the step through u32 before u64.
	row const rows[] = {
		{ "8-bit", [] (owner_device &o) { o.r8().set_ioport("in0"); }, [] (owner_device &o) { o.m_r8.resolve(); return u64(o.m_r8()); }, 0xf1 },
		{ "16-bit", [] (owner_device &o) { o.r16().set_ioport("in0"); }, [] (owner_device &o) { o.m_r16.resolve(); return u64(o.m_r16()); }, 0x12f1 },
		{ "32-bit", [] (owner_device &o) { o.r32().set_ioport("in0"); }, [] (owner_device &o) { o.m_r32.resolve(); return u64(o.m_r32()); }, 0x800012f1 },
		{ "64-bit, upper half zero", [] (owner_device &o) { o.r64().set_ioport("in0").invert(); },
			[] (owner_device &o) { o.m_r64.resolve(); return o.m_r64(); }, 0xffffffff'7fffed0e },
		{ "line, bit 0", [] (owner_device &o) { o.rline().set_ioport("in0"); }, [] (owner_device &o) { o.m_rline.resolve(); return u64(o.m_rline()); }, 1 },
		{ "line, whole port", [] (owner_device &o) { o.rline().set_ioport("in0").mask(0xffffffff); },
			[] (owner_device &o) { o.m_rline.resolve(); return u64(u32(o.m_rline())); }, 0x800012f1 },
		{ "8-bit, X = 1", [] (owner_device &o) { o.r8().set_ioport("in0").exor(1); }, [] (owner_device &o) { o.m_r8.resolve(); return u64(o.m_r8()); }, 0xf0 },
	};
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.name);
		rig r(rw.bind);
		r.start();
		// Placed between start() and the row's read, which resolves the callback and would fail
		// without the port.
		r.add_port(":in0", 0x800012f1);
		EXPECT_EQ(rw.expected, rw.read(r.owner()));
	}
}

TEST(DevcbIoport, PortsOnSeparateNibbles)
{
	rig r([] (owner_device &owner)
	{
		owner.r8().set_ioport("in0").mask(0x0f);
		owner.r8().append_ioport("in1").mask(0xf0);
	});
	r.start();
	r.add_port(":in0", 0x1234);
	r.add_port(":in1", 0xabcd);
	r.owner().m_r8.resolve();
	// 0x1234 gives 4 through mask 0x0f and 0xabcd gives 0xc0 through 0xf0; the two are ORed.
	EXPECT_EQ(0xc4, r.owner().m_r8());
}

TEST(DevcbIoport, WritesReplaceTheWholeOutput)
{
	rig r([] (owner_device &owner)
	{
		owner.w8().set_ioport("out0");
		owner.w64().set_ioport("out1");
		owner.wline().set_ioport("out2").invert();
	});
	r.start();
	ioport_port &out0 = r.add_port(":out0", 0);
	ioport_port &out1 = r.add_port(":out1", 0);
	ioport_port &out2 = r.add_port(":out2", 0);
	// Fills the output with ones, so that any bits the 8-bit write failed to replace would show.
	out0.write(0xffffffff, 0xffffffff);
	r.owner().m_w8.resolve();
	r.owner().m_w64.resolve();
	r.owner().m_wline.resolve();

	// The caller's mask of 0x0f does not limit the write. The output becomes 0x5a, with nothing
	// kept from the old value.
	r.owner().m_w8(0, 0x5a, 0x0f);
	EXPECT_EQ(0x5aU, out0.output_value());
	// Bit 32 does not reach the port, which leaves 5.
	r.owner().m_w64((u64(1) << 32) | 5);
	EXPECT_EQ(5U, out1.output_value());
	r.owner().m_wline(0);
	EXPECT_EQ(1U, out2.output_value());
}

TEST(DevcbIoport, MissingPortFailsAtResolutionOnly)
{
	vexo_test::expected_fatal_errors quiet;
	rig r([] (owner_device &owner)
	{
		owner.w8().set_ioport("nothere");
		owner.r16().set_ioport(":nothere");
	});
	// Validation does not look for ports, so a missing one is found only by resolve().
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	try
	{
		r.owner().m_w8.resolve();
		ADD_FAILURE() << "resolved";
	}
	catch (const emu_fatalerror &err)
	{
		// The message gives the tag as it was bound and the device it is relative to, here the
		// root, because the binding was made in the root's configuration.
		EXPECT_STREQ("Write callback bound to non-existent I/O port nothere of device : (Test System)\n", err.what());
	}
	try
	{
		r.owner().m_r16.resolve();
		ADD_FAILURE() << "resolved";
	}
	catch (const emu_fatalerror &err)
	{
		EXPECT_STREQ("Read callback bound to non-existent I/O port :nothere of device : (Test System)\n", err.what());
	}
	EXPECT_FALSE(bool(r.owner().m_w8));
}


//**************************************************************************
//  MEMORY BANK TARGETS
//**************************************************************************

class DevcbMembank : public ::testing::Test
{
protected:
	// Starts the rig and then creates two banks, which must exist before a test resolves a
	// callback bound to them. Each has entries 0 to 3 of 16 bytes, so entry 3 begins at byte 48.
	// Both banks use the same buffer, as the tests look only at the entry number.
	void make(bind_function bind)
	{
		m_rig = std::make_unique<rig>(std::move(bind));
		m_rig->start();
		for (const char *tag : { ":bank0", ":bank1" })
		{
			memory_bank &bank = *m_rig->machine().memory().bank_alloc(tag);
			bank.configure_entries(0, 4, m_data.data(), 16);
		}
	}

	int entry(const char *tag) { return m_rig->machine().memory().bank_find(tag)->entry(); }
	owner_device &owner() { return m_rig->owner(); }

	// Null until make() runs, so a test must call make() before owner() or entry().
	std::unique_ptr<rig> m_rig;
	// Covers exactly the 4 x 16 bytes of the entries. The banks are given a pointer into it, so it
	// must not be resized after make().
	std::vector<u8> m_data = std::vector<u8>(64);
};

TEST_F(DevcbMembank, WritesSelectEntries)
{
	make([] (owner_device &o)
	{
		o.w8().set_membank("bank0");
		// The mask belongs to this bank only: writing 3 selects entry 3 in bank0 but 3 & 1 = 1
		// here.
		o.w8().append_membank(":bank1").mask(0x01);
		o.wline().set_membank("bank0");
		o.w64().set_membank("bank1");
	});
	owner().m_w8.resolve();
	owner().m_wline.resolve();
	owner().m_w64.resolve();

	owner().m_w8(3);
	EXPECT_EQ(3, entry(":bank0"));
	EXPECT_EQ(1, entry(":bank1"));
	owner().m_wline(0);
	EXPECT_EQ(0, entry(":bank0"));
	owner().m_wline(1);
	EXPECT_EQ(1, entry(":bank0"));
	// Bit 32 is dropped on the way to the entry number, leaving 2.
	owner().m_w64((u64(1) << 32) | 2);
	EXPECT_EQ(2, entry(":bank1"));
}

TEST_F(DevcbMembank, NegativeEntryIsTheBanksError)
{
	vexo_test::expected_fatal_errors quiet;
	make([] (owner_device &o) { o.w32().set_membank("bank0"); });
	owner().m_w32.resolve();
	try
	{
		// As a signed 32-bit entry number this is -2147483648. The callback passes it on unchecked
		// and the bank rejects it, so the failure comes at the call and not at resolution.
		owner().m_w32(0x80000000);
		ADD_FAILURE() << "accepted";
	}
	catch (const emu_fatalerror &err)
	{
		EXPECT_STREQ("memory_bank::set_entry called with out-of-range entry -2147483648", err.what());
	}
}

TEST_F(DevcbMembank, MissingBankFailsAtResolutionOnly)
{
	vexo_test::expected_fatal_errors quiet;
	make([] (owner_device &o) { o.w8().set_membank("nobank"); });
	// As with ports, a missing bank is not a validation error.
	EXPECT_EQ(0, m_rig->validate().errors);
	try
	{
		owner().m_w8.resolve();
		ADD_FAILURE() << "resolved";
	}
	catch (const emu_fatalerror &err)
	{
		EXPECT_STREQ("Write callback bound to non-existent memory bank nobank of device : (Test System)\n", err.what());
	}
}


//**************************************************************************
//  OUTPUT TARGETS
//**************************************************************************

struct notification
{
	std::string name;
	s32 value;
	// Lets whole lists of notifications be compared with EXPECT_EQ.
	bool operator==(const notification &) const = default;
};

// param must point to a std::vector<notification>, since the cast from void cannot check it. That
// vector has to outlive the writes that cause notifications.
void record_notification(const char *name, s32 value, void *param)
{
	static_cast<std::vector<notification> *>(param)->push_back(notification{ name, value });
}

TEST(DevcbOutput, NotifiesOnlyOnChange)
{
	rig r([] (owner_device &o)
	{
		o.w8().set_output("led0");
		o.w16().set_output("led0");
		o.w32().set_output("digit");
		o.w64().set_output("digit64");
		o.wline().set_output("lamp");
	});
	r.start();
	std::vector<notification> heard;
	// Hears the changes of all items, while the notifier set on led0 below hears that item alone.
	r.machine().output().set_global_notifier(&record_notification, &heard);
	std::vector<notification> item_heard;
	owner_device &o = r.owner();
	o.m_w8.resolve();
	o.m_w16.resolve();
	o.m_w32.resolve();
	o.m_w64.resolve();
	o.m_wline.resolve();
	output_manager::output_item *const led = r.machine().output().find_item("led0");
	// Stops the test on null before the pointer is used.
	ASSERT_NE(nullptr, led);
	led->set_notifier(&record_notification, &item_heard);

	o.m_w8(0);      // new items start at 0
	o.m_w8(1);
	o.m_w8(1);
	o.m_w16(1);     // the same item, through another callback
	o.m_w16(0, 0x1234, 0x00ff);   // the mem_mask has no effect
	// The value is passed on as a signed 32-bit number, so all ones is heard as -1. The 64-bit
	// write that follows loses bit 32 and is heard as 5.
	o.m_w32(0xffffffff);
	o.m_w64((u64(1) << 32) | 5);
	o.m_wline(3);
	o.m_wline(2);
	// Nine writes give six notifications. The first 0 matches the item's starting value, and the
	// second and third 1 change nothing, even though the third comes through the 16-bit callback.
	EXPECT_EQ((std::vector<notification>{ { "led0", 1 }, { "led0", 0x1234 }, { "digit", -1 }, { "digit64", 5 }, { "lamp", 1 }, { "lamp", 0 } }), heard);
	EXPECT_EQ((std::vector<notification>{ { "led0", 1 }, { "led0", 0x1234 } }), item_heard);
	EXPECT_EQ(0x1234, led->get());
}


//**************************************************************************
//  INPUT LINE TARGETS
//**************************************************************************

TEST(DevcbInputline, FollowsBitZeroUnlessTheMaskWidens)
{
	rig r([] (owner_device &o)
	{
		o.w8().set_inputline("cpu", 0);
		// The joined string is gone once this statement ends, so the binding needs its own copy of
		// the tag for validation and resolve(). The mask lets the whole low byte through as the
		// line state.
		o.w16().set_inputline(std::string("c") + "pu", 1).mask(0xff);   // a temporary tag
		o.wline().set_inputline(":cpu", 2).invert();
		o.w64().set_inputline("cpu", 3);
	});
	EXPECT_EQ(0, r.validate().errors);
	r.start();
	owner_device &o = r.owner();
	o.m_w8.resolve();
	o.m_w16.resolve();
	o.m_wline.resolve();
	o.m_w64.resolve();
	toy_cpu_device &cpu = r.cpu();

	struct step
	{
		std::function<void ()> write;
		int line;
		int state;
	};
	step const steps[] = {
		{ [&] { o.m_w8(0x01); }, 0, LINE_ASSERT },
		{ [&] { o.m_w8(0x02); }, 0, LINE_CLEAR },
		{ [&] { o.m_w8(0xff); }, 0, LINE_ASSERT },
		{ [&] { o.m_w16(0x02); }, 1, LINE_HOLD },
		{ [&] { o.m_w16(0x100); }, 1, LINE_CLEAR },
		{ [&] { o.m_wline(0); }, 2, LINE_ASSERT },
		{ [&] { o.m_wline(1); }, 2, LINE_CLEAR },
		{ [&] { o.m_w64(u64(1) << 32); }, 3, LINE_CLEAR },
		{ [&] { o.m_w64(1); }, 3, LINE_ASSERT },
	};
	for (step const &s : steps)
	{
		s.write();
		// The write only queues the change, so the line state is read after this step.
		r.sync();
		EXPECT_EQ(s.state, cpu.line_state(s.line)) << "line " << s.line;
	}
}

TEST(DevcbInputline, LatchedTargetFiresOnNonZeroOnly)
{
	rig r([] (owner_device &o)
	{
		// With a state given, the target applies that state for a non-zero value and ignores zero
		// instead of clearing the line. The whole value counts, not just bit 0: 0x80 fires.
		o.w8().set_inputline("cpu", 4, LINE_ASSERT);
		o.w16().set_inputline("cpu", 5, LINE_ASSERT).exor(0xff).mask(0xff);
	});
	r.start();
	owner_device &o = r.owner();
	o.m_w8.resolve();
	o.m_w16.resolve();
	toy_cpu_device &cpu = r.cpu();
	// Drops anything recorded so far, so the list holds only changes made by the writes below.
	cpu.inputs.clear();

	o.m_w8(0);
	// 0xff ^ 0xff = 0, so the transformed value decides and this does not fire.
	o.m_w16(0xff);
	r.sync();
	EXPECT_TRUE(cpu.inputs.empty());
	o.m_w8(0x80);
	o.m_w16(0x1ff);   // bit 8 is outside M
	o.m_w16(0x7f);
	r.sync();
	EXPECT_EQ((std::vector<toy_cpu_device::input_change>{ { 4, LINE_ASSERT }, { 5, LINE_ASSERT } }), cpu.inputs);
}

TEST(DevcbInputline, ChangesUseTheStoredVector)
{
	rig r([] (owner_device &o) { o.w8().set_inputline("cpu", 6); });
	r.start();
	r.owner().m_w8.resolve();
	// Stored before the line is raised. The write carries no vector of its own, so the acknowledge
	// must return this one.
	r.cpu().set_line_vector(6, 0x42);
	r.owner().m_w8(1);
	r.sync();
	EXPECT_EQ(0x42, r.cpu().standard_irq_callback(6));
}

TEST(DevcbInputline, ExecuteInterfaceGivenDirectly)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		// The cast is unchecked and relies on TOY_CPU creating a toy_cpu_device. The object is
		// needed because the bindings below name it directly and not by tag.
		toy_cpu_device &cpu = static_cast<toy_cpu_device &>(config.device_add("cpu", emu_test::TOY_CPU, 1'000'000));
		owner_device &o = add<owner_device>(config, "owner", OWNER);
		o.wline().set_inputline(cpu, 7);
		o.wline().append_inputline(cpu, 8, LINE_HOLD);
	});
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	owner_device &o = mini.device<owner_device>(":owner");
	o.m_wline.resolve();
	o.m_wline(1);
	mini.advance(attotime::zero);
	toy_cpu_device &cpu = mini.device<toy_cpu_device>(":cpu");
	EXPECT_EQ(LINE_ASSERT, cpu.line_state(7));
	EXPECT_EQ(LINE_HOLD, cpu.line_state(8));
}

TEST(DevcbInputline, BadTargetsAtValidationAndResolution)
{
	vexo_test::expected_fatal_errors quiet;
	struct row
	{
		const char *name;
		bind_function bind;
		// Serves twice: with the owner's prefix as the validation report, and bare as the message
		// of the exception from resolve().
		const char *text;
	};
	// The plain and the latched form must fail alike, so both appear with a missing device and
	// with a line number out of range.
	row const rows[] = {
		{ "no such device", [] (owner_device &o) { o.w8().set_inputline("nocpu", 0); },
			"Write callback bound to non-existent object tag nocpu\n" },
		{ "latched, no such device", [] (owner_device &o) { o.w8().set_inputline("nocpu", 0, LINE_ASSERT); },
			"Write callback bound to non-existent object tag nocpu\n" },
		{ "not executing", [] (owner_device &o) { o.w8().set_inputline("target", 0); },
			"Write callback bound to device :target (Callback Target) that does not implement device_execute_interface\n" },
		{ "an empty tag names the root, which does not execute", [] (owner_device &o) { o.w8().set_inputline("", 0); },
			"Write callback bound to device : (Test System) that does not implement device_execute_interface\n" },
		{ "line 67", [] (owner_device &o) { o.w8().set_inputline("cpu", 67); },
			"Write callback bound to non-existent input line 67 of device :cpu (Toy CPU)\n" },
		{ "line -1", [] (owner_device &o) { o.w8().set_inputline("cpu", -1, LINE_ASSERT); },
			"Write callback bound to non-existent input line -1 of device :cpu (Toy CPU)\n" },
	};
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.name);
		rig r(rw.bind);
		emu_test::validation_result const result = r.validate();
		EXPECT_EQ(1, result.errors);
		EXPECT_EQ(emu_test::prefix_lines("Callback Owner device 'owner': ", rw.text), result.report);
		// The machine starts despite the error, since the bad target is not looked up until
		// resolve().
		r.start();
		try
		{
			r.owner().m_w8.resolve();
			ADD_FAILURE() << "resolved";
		}
		catch (const emu_fatalerror &err)
		{
			EXPECT_STREQ(rw.text, err.what());
		}
	}
}

} // anonymous namespace
