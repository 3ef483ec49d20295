// Device callbacks bound to member functions: the conversions between the
// callback's width and the member's, every shape on every callback class,
// and the binding failures.
#include "devcb.h"

#include "devcb_test_devices.h"
#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

using namespace devcb_test;

using bind_function = std::function<void (owner_device &owner)>;

// Puts the target, the space device and the owner under the root, in that order, and runs bind
// last, on the owner. bind therefore runs while the configuration is still being built, when a tag
// such as "target" names a device beside the owner. The lambda holds its own copy of bind, so it
// does not depend on the lifetime of the parameter.
emu_test::mini_machine make_machine(bind_function bind)
{
	return emu_test::mini_machine([bind] (machine_config &config, device_t &)
	{
		add<target_device>(config, "target", TARGET);
		add<space_device>(config, "spacedev", SPACE);
		bind(add<owner_device>(config, "owner", OWNER));
	});
}


//**************************************************************************
//  CONVERSIONS
//**************************************************************************

TEST(DevcbDelegate, ConversionTable)
{
	// One conversion: bind sets the owner's callback up, call resolves it and makes the call, and
	// the other fields are the expected outcome. A value that the member's shape does not take is
	// expected as 0, such as mask and offset for w_d.
	struct row
	{
		const char *name;
		bind_function bind;
		// makes the call; returns what the callback returned, or 0 for writes
		std::function<u64 (owner_device &, target_device &)> call;
		// Compared as u64. The line read row goes through u32 on its way there, so that a result
		// with bit 31 set is not widened with its sign.
		u64 returned;
		u64 data;       // what the member received
		u64 mask;
		offs_t offset;
	};
	// Values are cut to the narrower side. The 32-bit write hands 0x12345678 and mask 0xffff00ff
	// to a u8 member as 0x78 and 0xff, while offset 9 passes through. The 16-bit read hands its
	// mask 0x0ff0 to a u8 member as 0xf0. A line write keeps only bit 0 by default, so 3 arrives
	// as 1 and 2 as 0. With M = 0xffffffff, -1 reaches a u64 member as all ones, but an int
	// member's -1 read through a 64-bit callback gives 0x00000000ffffffff.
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
	// A new machine for each row keeps one row's binding and recorded calls out of the next, which
	// the check for exactly one call depends on.
	for (row const &rw : rows)
	{
		SCOPED_TRACE(rw.name);
		emu_test::mini_machine mini = make_machine(rw.bind);
		mini.start();
		target_device &target = mini.device<target_device>(":target");
		// This has to come before the checks on target.calls, since call is what resolves the
		// callback and makes the member record something.
		EXPECT_EQ(rw.returned, rw.call(mini.device<owner_device>(":owner"), target));
		// An ASSERT, because the lines below index calls[0], which must exist. A failure here ends
		// the whole test, so later rows do not run.
		ASSERT_EQ(1U, target.calls.size());
		EXPECT_EQ(rw.data, target.calls[0].data);
		EXPECT_EQ(rw.mask, target.calls[0].mask);
		EXPECT_EQ(rw.offset, target.calls[0].offset);
	}
}


//**************************************************************************
//  EVERY SHAPE ON EVERY CLASS
//**************************************************************************

// Kind: 0 (space, offset, mask), 1 (offset, mask), 2 (offset), 3 value only.
template <typename V, int Kind>
struct read_shape
{
	using value = V;
	// check_read uses this number to decide which of space, offset and mask the member should have
	// received.
	static constexpr int kind = Kind;
	// The return type is deduced, and the four branches return different pointer types. if
	// constexpr drops the branches not taken, so only one return counts; with a plain if the
	// deduction would fail to compile. It also means that read_shape<int, 3> names r_v<int> and no
	// other member.
	static auto member()
	{
		if constexpr (Kind == 0) return &target_device::r_som<V>;
		else if constexpr (Kind == 1) return &target_device::r_om<V>;
		else if constexpr (Kind == 2) return &target_device::r_o<V>;
		else return &target_device::r_v<V>;
	}
};

// Uses the same Kind numbers as read_shape, with the data added to each argument list: Kind 1 is
// (offset, data, mask) and Kind 3 is the data alone.
template <typename V, int Kind>
struct write_shape
{
	using value = V;
	static constexpr int kind = Kind;
	static auto member()
	{
		if constexpr (Kind == 0) return &target_device::w_sodm<V>;
		else if constexpr (Kind == 1) return &target_device::w_odm<V>;
		else if constexpr (Kind == 2) return &target_device::w_od<V>;
		else return &target_device::w_d<V>;
	}
};

using read_shapes = std::tuple<
		read_shape<u8, 0>, read_shape<u8, 1>, read_shape<u8, 2>, read_shape<u8, 3>,
		read_shape<u16, 0>, read_shape<u16, 1>, read_shape<u16, 2>, read_shape<u16, 3>,
		read_shape<u32, 0>, read_shape<u32, 1>, read_shape<u32, 2>, read_shape<u32, 3>,
		read_shape<u64, 0>, read_shape<u64, 1>, read_shape<u64, 2>, read_shape<u64, 3>,
		read_shape<int, 3> >;
using write_shapes = std::tuple<
		write_shape<u8, 0>, write_shape<u8, 1>, write_shape<u8, 2>, write_shape<u8, 3>,
		write_shape<u16, 0>, write_shape<u16, 1>, write_shape<u16, 2>, write_shape<u16, 3>,
		write_shape<u32, 0>, write_shape<u32, 1>, write_shape<u32, 2>, write_shape<u32, 3>,
		write_shape<u64, 0>, write_shape<u64, 1>, write_shape<u64, 2>, write_shape<u64, 3>,
		write_shape<int, 3> >;
// One index walks both lists, so they must stay the same length. The 17 entries are four kinds for
// each of u8, u16, u32 and u64, plus the value-only int shape. The same number is written out
// again in EveryShapeOnEveryClass and has to change with this one.
static_assert(std::tuple_size_v<read_shapes> == 17 && std::tuple_size_v<write_shapes> == 17);

// Stands for a callback class without making a callback: the tags are empty, so a tuple of them
// can be created and passed through std::apply by value.
template <typename T> using id = std::type_identity<T>;
using read_callbacks = std::tuple<id<devcb_read8>, id<devcb_read16>, id<devcb_read32>, id<devcb_read64>, id<devcb_read_line> >;
using write_callbacks = std::tuple<id<devcb_write8>, id<devcb_write16>, id<devcb_write32>, id<devcb_write64>, id<devcb_write_line> >;

// No two bytes are alike, so a value cut to the wrong width or taken from the wrong end is
// noticed. Cut to u8 it is 0x10, cut to u16 it is 0x3210.
constexpr u64 ANSWER = 0xfedc'ba98'7654'3210;
constexpr u64 DATA = 0x8899'aabb'ccdd'eeff;
// Mixed ones and zeros in each byte tell a mask that was passed on from an all-ones default. Bit 0
// is clear, so a class whose default mask is bit 0 alone is expected to pass a mask of 0.
constexpr u64 MEM_MASK = 0xf0f0'f0f0'f0f0'f0f0;
// Not 0, because 0 is what the checks expect from a shape that takes no offset.
constexpr offs_t OFFSET = 0x1234;

// All ones over the width of T, such as 0xffff for u16. Eight-byte types need their own branch,
// because shifting a 64-bit value by 64 is undefined.
template <typename T> constexpr u64 width_mask() { return (sizeof(T) == 8) ? ~u64(0) : ((u64(1) << (8 * sizeof(T))) - 1); }

// Bind, resolve and call one callback class through one member shape; the
// expected values are worked out bit by bit, apart from the callback.
template <class Callback, class Shape>
void check_read(owner_device &owner, target_device &target, address_space &space)
{
	using V = typename Shape::value;
	using mask_t = typename Callback::mask_t;
	// check_shapes binds without a mask() call, so the class's default mask is the one that
	// applies to the expected values.
	u64 const dflt = Callback::DEFAULT_MASK;
	Callback &cb = owner.cb<Callback>();
	cb.resolve();
	// All callback classes of a shape share one target, so the calls of the class before must go
	// if calls[0] is to be this one.
	target.calls.clear();
	target.answer = ANSWER;
	// The conversion to mask_t comes first so that widening to u64 follows that type and not the
	// callback's value type, which may be signed.
	u64 const result = u64(mask_t(cb(space, OFFSET, mask_t(MEM_MASK))));
	SCOPED_TRACE(testing::Message() << "read callback of " << sizeof(typename Callback::value_type) << " bytes, member of " << sizeof(V) << " bytes, kind " << Shape::kind);
	// The answer is cut twice, by the member's width and by the callback's default mask. A u16
	// member under a default mask of 0xff turns ANSWER into 0x3210 and then 0x10.
	EXPECT_EQ(ANSWER & width_mask<V>() & dflt, result);
	ASSERT_EQ(1U, target.calls.size());
	target_device::call const &call = target.calls[0];
	// The kinds nest: only 0 takes the space, 0 and 1 take the mask, and 0 to 2 take the offset.
	// Whatever a shape lacks must be recorded as null or 0.
	EXPECT_EQ((Shape::kind == 0) ? &space : nullptr, call.space);
	EXPECT_EQ((Shape::kind <= 2) ? OFFSET : 0U, call.offset);
	EXPECT_EQ((Shape::kind <= 1) ? (MEM_MASK & dflt & width_mask<V>()) : 0U, call.mask);
}

// The steps of check_read with the data going the other way: it is cut to the callback's width and
// default mask first, then to the member's width. With a 32-bit all-ones mask and a u16 member,
// DATA becomes 0xccddeeff and then 0xeeff.
template <class Callback, class Shape>
void check_write(owner_device &owner, target_device &target, address_space &space)
{
	using V = typename Shape::value;
	using value_type = typename Callback::value_type;
	using mask_t = typename Callback::mask_t;
	u64 const dflt = Callback::DEFAULT_MASK;
	Callback &cb = owner.cb<Callback>();
	cb.resolve();
	target.calls.clear();
	cb(space, OFFSET, value_type(DATA), mask_t(MEM_MASK));
	SCOPED_TRACE(testing::Message() << "write callback of " << sizeof(value_type) << " bytes, member of " << sizeof(V) << " bytes, kind " << Shape::kind);
	ASSERT_EQ(1U, target.calls.size());
	target_device::call const &call = target.calls[0];
	u64 data = DATA & width_mask<value_type>() & dflt;
	// A signed value with bit 31 still set widens as a negative number. The fill is done before
	// the cut to the member's width, so it shows only in an eight-byte member.
	if (std::is_signed_v<value_type> && (data & 0x8000'0000))
		data |= 0xffffffff'00000000;
	EXPECT_EQ(data & width_mask<V>(), call.data);
	EXPECT_EQ((Shape::kind == 0) ? &space : nullptr, call.space);
	EXPECT_EQ((Shape::kind <= 2) ? OFFSET : 0U, call.offset);
	EXPECT_EQ((Shape::kind <= 1) ? (MEM_MASK & dflt & width_mask<V>()) : 0U, call.mask);
}

// Binds one read shape to the five read callbacks and one write shape to the five write callbacks
// of a single owner, then checks the ten one after another.
template <class ReadShape, class WriteShape>
void check_shapes()
{
	emu_test::mini_machine mini = make_machine([] (owner_device &o)
	{
		// member() yields a bare pointer, so the name that goes with it is given as text.
		o.r8().set("target", ReadShape::member(), "target_device::read");
		o.r16().set("target", ReadShape::member(), "target_device::read");
		o.r32().set("target", ReadShape::member(), "target_device::read");
		o.r64().set("target", ReadShape::member(), "target_device::read");
		o.rline().set("target", ReadShape::member(), "target_device::read");
		o.w8().set("target", WriteShape::member(), "target_device::write");
		o.w16().set("target", WriteShape::member(), "target_device::write");
		o.w32().set("target", WriteShape::member(), "target_device::write");
		o.w64().set("target", WriteShape::member(), "target_device::write");
		o.wline().set("target", WriteShape::member(), "target_device::write");
	});
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	target_device &target = mini.device<target_device>(":target");
	address_space &space = mini.device<space_device>(":spacedev").space(AS_PROGRAM);
	// The arguments matter only for their types: decltype(cb)::type is the callback class, and the
	// comma fold runs the classes from left to right.
	std::apply([&] (auto... cb) { (check_read<typename decltype(cb)::type, ReadShape>(owner, target, space), ...); }, read_callbacks());
	std::apply([&] (auto... cb) { (check_write<typename decltype(cb)::type, WriteShape>(owner, target, space), ...); }, write_callbacks());
}

template <std::size_t... I>
void check_all_shapes(std::index_sequence<I...>)
{
	(check_shapes<std::tuple_element_t<I, read_shapes>, std::tuple_element_t<I, write_shapes> >(), ...);
}

TEST(DevcbDelegate, EveryShapeOnEveryClass)
{
	// A smaller number would leave the last shapes untested without any error; a larger one would
	// not compile.
	check_all_shapes(std::make_index_sequence<17>());
}


//**************************************************************************
//  BINDING
//**************************************************************************

TEST(DevcbDelegate, MissingTag)
{
	emu_test::mini_machine mini = make_machine([] (owner_device &o)
	{
		o.w8().set("nothere", FUNC(target_device::w_a));
		o.r8().set(":target:sub", FUNC(target_device::r_const));
	});
	// Both missing targets are errors here, yet the machine can still be started; the exceptions
	// come only from resolve().
	emu_test::validation_result const result = emu_test::validate(mini.config());
	EXPECT_EQ(2, result.errors);
	// The read is listed first although the write was bound first. The report gives the relative
	// tag in full, as :nothere, while the exception below quotes it as it was written.
	EXPECT_EQ("Read callback bound to non-existent object tag :target:sub (target_device::r_const)\n"
			"Write callback bound to non-existent object tag :nothere (target_device::w_a)\n", result.report);
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	// A try block and not EXPECT_THROW, because the message is checked as well as the type.
	try
	{
		owner.m_w8.resolve();
		ADD_FAILURE() << "resolved";
	}
	catch (const emu_fatalerror &err)
	{
		EXPECT_STREQ("Unable to locate device 'nothere' relative to ':'\n", err.what());
	}
	// A failed resolve() must not leave the callback looking ready to call.
	EXPECT_FALSE(bool(owner.m_w8));
	EXPECT_THROW(owner.m_r8.resolve(), emu_fatalerror);
}

TEST(DevcbDelegate, WrongClassFailsAtResolution)
{
	// The tag does name a device, so validation finds no error. That the device is not a
	// target_device comes out only when resolve() looks it up.
	emu_test::mini_machine mini = make_machine([] (owner_device &o) { o.w8().set("spacedev", FUNC(target_device::w_a)); });
	EXPECT_EQ(0, emu_test::validate(mini.config()).errors);
	mini.start();
	EXPECT_THROW(mini.device<owner_device>(":owner").m_w8.resolve(), binding_type_exception);
}

TEST(DevcbDelegate, DeviceObjectBoundAtOnce)
{
	// Does not use make_machine, because these bindings need the target object itself and not its
	// tag.
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		target_device &target = add<target_device>(config, "target", TARGET);
		owner_device &o = add<owner_device>(config, "owner", OWNER);
		o.r8().set(target, FUNC(target_device::r_const));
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
	// Two callbacks were called but one call is recorded: r_const leaves no entry, so calls[0] is
	// the write.
	ASSERT_EQ(1U, target.calls.size());
	EXPECT_EQ(0x12U, target.calls[0].data);

	// a device given as a base class is checked when it is bound
	device_t &wrong = owner;
	// With a device object the class is checked inside set(), not at resolve(). The throw leaves
	// nothing bound, so the callback stays null.
	EXPECT_THROW(owner.m_w16.bind().set(wrong, FUNC(target_device::w_d<u16>)), binding_type_exception);
	EXPECT_TRUE(owner.m_w16.isnull());
}

TEST(DevcbDelegate, BindingAfterConfigurationIsRelativeToTheOwner)
{
	emu_test::mini_machine mini = make_machine([] (owner_device &) { });
	mini.start();
	owner_device &owner = mini.device<owner_device>(":owner");
	// During configuration "target" was relative to the root. Now the tag starts from the owner,
	// so ^ is needed to go up to the parent before coming down to the target.
	owner.m_w8.bind().set("^target", FUNC(target_device::w_a));
	owner.m_w8.resolve();
	owner.m_w8(9);
	EXPECT_EQ(1U, mini.device<target_device>(":target").calls.size());
}

} // anonymous namespace
