// Member-function shapes for the device-callback tests: every read and
// write shape a callback can bind, checked on every callback class. Split
// across several test files so their instantiations compile in parallel.
#ifndef VEXO_TESTS_EMU_DEVCB_SHAPES_H
#define VEXO_TESTS_EMU_DEVCB_SHAPES_H

#include "device/devcb.h"

#include "devcb_test_devices.h"
#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace devcb_shapes {

using namespace devcb_test;

using bind_function = std::function<void (owner_device &owner)>;

// inline, because several test files include this header and a plain function would then be
// defined more than once at link time. bind is called last, after the devices that its tags can
// name have been added.
inline emu_test::mini_machine make_machine(bind_function bind)
{
	return emu_test::mini_machine([bind] (machine_config &config, device_t &)
	{
		add<target_device>(config, "target", TARGET);
		add<space_device>(config, "spacedev", SPACE);
		bind(add<owner_device>(config, "owner", OWNER));
	});
}


//**************************************************************************
//  EVERY SHAPE ON EVERY CLASS
//**************************************************************************

// Kind: 0 (space, offset, mask), 1 (offset, mask), 2 (offset), 3 value only.
template <typename V, int Kind>
struct read_shape
{
	using value = V;
	// Tells the checks which arguments the member takes, and so which recorded fields must be
	// filled.
	static constexpr int kind = Kind;
	// Each Kind returns a different pointer type, which auto can deduce only because if constexpr
	// discards the other branches.
	static auto member()
	{
		if constexpr (Kind == 0) return &target_device::r_som<V>;
		else if constexpr (Kind == 1) return &target_device::r_om<V>;
		else if constexpr (Kind == 2) return &target_device::r_o<V>;
		else return &target_device::r_v<V>;
	}
};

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
// check_shape_range takes the same index from both lists, so entry N of one is tested with entry N
// of the other. A new shape must be added to both, the 17 changed, and the range of one of the
// including test files extended.
static_assert(std::tuple_size_v<read_shapes> == 17 && std::tuple_size_v<write_shapes> == 17);

// An empty tag for a callback class, so that the lists below can be created and walked without
// making any callback.
template <typename T> using id = std::type_identity<T>;
using read_callbacks = std::tuple<id<devcb_read8>, id<devcb_read16>, id<devcb_read32>, id<devcb_read64>, id<devcb_read_line> >;
using write_callbacks = std::tuple<id<devcb_write8>, id<devcb_write16>, id<devcb_write32>, id<devcb_write64>, id<devcb_write_line> >;

// The bytes all differ, so a wrong cut is visible: a u8 member gives 0x10 and a u32 member
// 0x76543210.
constexpr u64 ANSWER = 0xfedc'ba98'7654'3210;
constexpr u64 DATA = 0x8899'aabb'ccdd'eeff;
// Neither all ones nor zero in any byte, so it cannot be mistaken for a default mask.
constexpr u64 MEM_MASK = 0xf0f0'f0f0'f0f0'f0f0;
constexpr offs_t OFFSET = 0x1234;

// The eight-byte case is separate because a shift by the full 64 bits is undefined. For u8 the
// other branch gives (1 << 8) - 1 = 0xff.
template <typename T> constexpr u64 width_mask() { return (sizeof(T) == 8) ? ~u64(0) : ((u64(1) << (8 * sizeof(T))) - 1); }

// Bind, resolve and call one callback class through one member shape; the
// expected values are worked out bit by bit, apart from the callback.
template <class Callback, class Shape>
void check_read(owner_device &owner, target_device &target, address_space &space)
{
	using V = typename Shape::value;
	using mask_t = typename Callback::mask_t;
	// No mask() is bound in check_shapes, so this default is the mask in force.
	u64 const dflt = Callback::DEFAULT_MASK;
	Callback &cb = owner.cb<Callback>();
	cb.resolve();
	// The target is shared by all ten callbacks of a shape, so earlier calls are dropped to make
	// calls[0] the one made below.
	target.calls.clear();
	target.answer = ANSWER;
	// Converted to mask_t before u64, so that a signed value type does not decide how the result
	// is widened.
	u64 const result = u64(mask_t(cb(space, OFFSET, mask_t(MEM_MASK))));
	SCOPED_TRACE(testing::Message() << "read callback of " << sizeof(typename Callback::value_type) << " bytes, member of " << sizeof(V) << " bytes, kind " << Shape::kind);
	EXPECT_EQ(ANSWER & width_mask<V>() & dflt, result);
	ASSERT_EQ(1U, target.calls.size());
	target_device::call const &call = target.calls[0];
	// Kinds drop arguments in the order space, mask, offset, and a dropped one must be recorded as
	// null or 0.
	EXPECT_EQ((Shape::kind == 0) ? &space : nullptr, call.space);
	EXPECT_EQ((Shape::kind <= 2) ? OFFSET : 0U, call.offset);
	EXPECT_EQ((Shape::kind <= 1) ? (MEM_MASK & dflt & width_mask<V>()) : 0U, call.mask);
}

// Expects the data to be cut by the callback first and by the member second: under a 32-bit
// all-ones mask DATA is 0xccddeeff, of which a u8 member receives 0xff.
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
	// For a signed value type, bit 31 is the sign and fills the upper half. It must be added
	// before the member's cut, which removes it again for members narrower than eight bytes.
	if (std::is_signed_v<value_type> && (data & 0x8000'0000))
		data |= 0xffffffff'00000000;
	EXPECT_EQ(data & width_mask<V>(), call.data);
	EXPECT_EQ((Shape::kind == 0) ? &space : nullptr, call.space);
	EXPECT_EQ((Shape::kind <= 2) ? OFFSET : 0U, call.offset);
	EXPECT_EQ((Shape::kind <= 1) ? (MEM_MASK & dflt & width_mask<V>()) : 0U, call.mask);
}

// Builds one machine for one pair of shapes, with ten callbacks bound to the same target. The
// callbacks are resolved inside the checks, after the machine has started.
template <class ReadShape, class WriteShape>
void check_shapes()
{
	emu_test::mini_machine mini = make_machine([] (owner_device &o)
	{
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
	// Each cb is only a tag; its type member names the callback class. The comma fold keeps the
	// classes in list order.
	std::apply([&] (auto... cb) { (check_read<typename decltype(cb)::type, ReadShape>(owner, target, space), ...); }, read_callbacks());
	std::apply([&] (auto... cb) { (check_write<typename decltype(cb)::type, WriteShape>(owner, target, space), ...); }, write_callbacks());
}

// Runs as many shapes as there are indices, starting at First: First = 5 with four indices covers
// shapes 5, 6, 7 and 8. Going past 16 does not compile, but a gap between the ranges of two
// callers is not noticed.
template <std::size_t First, std::size_t... I>
void check_shape_range(std::index_sequence<I...>)
{
	(check_shapes<std::tuple_element_t<First + I, read_shapes>, std::tuple_element_t<First + I, write_shapes> >(), ...);
}

} // namespace devcb_shapes

#endif // VEXO_TESTS_EMU_DEVCB_SHAPES_H
