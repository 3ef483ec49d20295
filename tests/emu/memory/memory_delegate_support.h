// The delegate leaf tests' target device, which records every call of its
// members, and the checks of the six call shapes on every bus shape. The
// big-endian shapes are compiled in a file of their own.
#ifndef VEXO_TESTS_EMU_MEMORY_DELEGATE_SUPPORT_H
#define VEXO_TESTS_EMU_MEMORY_DELEGATE_SUPPORT_H

#include "memory_test_support.h"

#include "memory/emumem_hedp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace memory_delegate_test {

// Holds the target device, the delegate types and the template checks for the leaf handlers that
// call delegates. check_shapes binds each member of the target to the delegate type of its shape
// and passes it to check_read or check_write, which wrap it in a leaf and make one access; the
// member records its arguments and check_call compares them. The list of calls is shared by all
// the checks, so it is cleared before each access. The big-endian checks are only declared here
// and must be instantiated in one source file of the program.
constexpr u64 NONE = 0xdeadbeefcafef00dULL;

DECLARE_DEVICE_TYPE(TEST_DELEGATE_TARGET, delegate_target_device)

// Records every call of its members; a parameter a shape does not have is
// recorded as NONE.
class delegate_target_device : public device_t
{
public:
	// Arguments of any width are widened to 64 bits. A shape without a space leaves the pointer
	// null, and a missing number is stored as NONE, so "not passed" can be told from a zero.
	struct call
	{
		std::string member;
		address_space *space;
		u64 offset;
		u64 data;
		u64 mask;
	};

	delegate_target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_DELEGATE_TARGET, tag, owner, clock)
	{
	}

	std::vector<call> calls;

	// what every read returns for a given offset
	template <typename T> static T result(u64 offset) { return T(0x8877665544332211ULL + offset * 0x0101010101010101ULL); }

	template <typename T> T r_som(address_space &space, offs_t offset, T mask) { calls.push_back({ "r_som", &space, offset, NONE, mask }); return result<T>(offset); }
	template <typename T> T r_so(address_space &space, offs_t offset) { calls.push_back({ "r_so", &space, offset, NONE, NONE }); return result<T>(offset); }
	template <typename T> T r_om(offs_t offset, T mask) { calls.push_back({ "r_om", nullptr, offset, NONE, mask }); return result<T>(offset); }
	template <typename T> T r_o(offs_t offset) { calls.push_back({ "r_o", nullptr, offset, NONE, NONE }); return result<T>(offset); }
	// Without an offset to go by, this shape and the next return the result for offset 0, and
	// check_read expects just that.
	template <typename T> T r_s(address_space &space) { calls.push_back({ "r_s", &space, NONE, NONE, NONE }); return result<T>(0); }
	template <typename T> T r_p() { calls.push_back({ "r_p", nullptr, NONE, NONE, NONE }); return result<T>(0); }

	template <typename T> void w_som(address_space &space, offs_t offset, T data, T mask) { calls.push_back({ "w_som", &space, offset, data, mask }); }
	template <typename T> void w_so(address_space &space, offs_t offset, T data) { calls.push_back({ "w_so", &space, offset, data, NONE }); }
	template <typename T> void w_om(offs_t offset, T data, T mask) { calls.push_back({ "w_om", nullptr, offset, data, mask }); }
	template <typename T> void w_o(offs_t offset, T data) { calls.push_back({ "w_o", nullptr, offset, data, NONE }); }
	template <typename T> void w_s(address_space &space, T data) { calls.push_back({ "w_s", &space, NONE, data, NONE }); }
	template <typename T> void w_p(T data) { calls.push_back({ "w_p", nullptr, NONE, data, NONE }); }

protected:
	void device_start() override { }
};

// a space for the leaves, and the target device "target"
emu_test::mini_machine delegate_machine();

// the delegate types of one data width
template <typename T> struct delegates;
// Builds the type names from the width, so that a template can find the delegate for a shape
// through its data type. The aliases have the same names as the target's members.
#define DELEGATES_OF(Bits) \
	template <> struct delegates<u##Bits> \
	{ \
		using r_som = read##Bits##_space_offset_mask_delegate; \
		using r_so = read##Bits##_space_offset_delegate; \
		using r_om = read##Bits##_offset_mask_delegate; \
		using r_o = read##Bits##_offset_delegate; \
		using r_s = read##Bits##_space_delegate; \
		using r_p = read##Bits##_plain_delegate; \
		using w_som = write##Bits##_space_offset_mask_delegate; \
		using w_so = write##Bits##_space_offset_delegate; \
		using w_om = write##Bits##_offset_mask_delegate; \
		using w_o = write##Bits##_offset_delegate; \
		using w_s = write##Bits##_space_delegate; \
		using w_p = write##Bits##_plain_delegate; \
	};
DELEGATES_OF(8)
DELEGATES_OF(16)
DELEGATES_OF(32)
DELEGATES_OF(64)
#undef DELEGATES_OF

template <typename D, typename F>
D bound(delegate_target_device &target, F member, const char *name)
{
	// The device and the function are set before resolve(), and a leaf gets the delegate only
	// after that, since its copy is the one that will be called.
	D delegate(target);
	delegate.set_tag(target);
	delegate.set(member, name);
	delegate.resolve();
	return delegate;
}

// what a call should have seen: which parameters the shape has
struct expected_shape
{
	// The three flags state which parameters the shape passes on. Data needs none: every write
	// shape has it, and the read checks expect NONE.
	const char *member;
	bool space;
	bool offset;
	bool mask;
};

inline void check_call(const delegate_target_device &target, address_space &space, const expected_shape &shape, u64 offset, u64 data, u64 mask)
{
	// A failed assertion returns from this function, so the first element is never touched when no
	// call was made. The caller carries on with its own checks.
	ASSERT_EQ(1U, target.calls.size()) << shape.member;
	const delegate_target_device::call &call = target.calls[0];
	EXPECT_EQ(shape.member, call.member);
	EXPECT_EQ(shape.space ? &space : nullptr, call.space) << shape.member;
	EXPECT_EQ(shape.offset ? offset : NONE, call.offset) << shape.member;
	EXPECT_EQ(data, call.data) << shape.member;
	EXPECT_EQ(shape.mask ? mask : NONE, call.mask) << shape.member;
}

// Over [0x1000, 0x1fff]: the offset a delegate receives is the bus word
// number in the range, with the mirror folded and the sub-word bits dropped.
template <int Width, int AddrShift, endianness_t Endian, typename D>
void check_read(address_space &space, delegate_target_device &target, D delegate, const expected_shape &shape)
{
	using uX = emu::detail::handler_entry_size_t<Width>;
	// The number of address bits below one bus word: a width of 2 with shift 0 gives 2, and a
	// width of 1 with shift -1 gives 0. It serves as a shift count, so it must not be negative.
	constexpr int low = Width + AddrShift;
	// The leaf counts its references and is released with unref() at the end, not with delete.
	auto *const leaf = new handler_entry_read_delegate<Width, AddrShift, Endian, D>(&space, delegate);
	// The range starts at 0x1000, and the mask 0xfff removes the address bits above it, which
	// folds mirrors onto the range.
	leaf->set_address_info(0x1000, 0xfff);
	delegate = D(target);   // the leaf works on its own copy
	EXPECT_EQ(std::string("cls::") + shape.member, leaf->name());

	// Cut to the data width, this is 0xff for bytes and 0x00ff00ff for 32 bits.
	uX const mask = uX(0x00ff00ff00ff00ffULL);
	target.calls.clear();
	// The last address of word 6, seen through a mirror. For a width of 2 and shift 0 it is
	// 0x501b; minus the start and masked this is 0x1b, and shifted right by 2 it is 6.
	uX const value = leaf->read(0x1000 + (6 << low) + ((1 << low) - 1) + 0x4000, mask);
	check_call(target, space, shape, 6, NONE, mask);
	EXPECT_EQ(delegate_target_device::result<uX>(shape.offset ? 6 : 0), value) << shape.member;
	leaf->unref();
}

template <int Width, int AddrShift, endianness_t Endian, typename D>
void check_write(address_space &space, delegate_target_device &target, D delegate, const expected_shape &shape)
{
	using uX = emu::detail::handler_entry_size_t<Width>;
	constexpr int low = Width + AddrShift;
	auto *const leaf = new handler_entry_write_delegate<Width, AddrShift, Endian, D>(&space, delegate);
	leaf->set_address_info(0x1000, 0xfff);
	// Overwrites the caller's delegate with an unbound one, so the write below can succeed only
	// through the leaf's own copy.
	delegate = D(target);
	EXPECT_EQ(std::string("cls::") + shape.member, leaf->name());

	uX const data = uX(0x0102030405060708ULL);
	// For bytes this is cut to 0. The leaf must still make the call and hand the mask on
	// unchanged.
	uX const mask = uX(0xff00ff00ff00ff00ULL);
	target.calls.clear();
	// The first address of word 9; with a width of 3 and shift 0 it is 0x1048.
	leaf->write(0x1000 + (9 << low), data, mask);
	check_call(target, space, shape, 9, data, mask);
	leaf->unref();
}

template <int Width, int AddrShift, endianness_t Endian>
void check_shapes(address_space &space, delegate_target_device &target)
{
	// The same checks run for many shapes, so a failure has to name the width, shift and byte
	// order it came from.
	SCOPED_TRACE("shape " + std::to_string(Width) + "," + std::to_string(AddrShift) + "," + std::to_string(int(Endian)));
	using uX = emu::detail::handler_entry_size_t<Width>;
	using d = delegates<uX>;
	using cls = delegate_target_device;
	// The flags follow the letters of the name: s for the space, o for the offset and m for the
	// mask. A new shape needs its flags set to match, or check_call will expect the wrong
	// arguments.
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_som>(target, &cls::r_som<uX>, "cls::r_som"), { "r_som", true, true, true });
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_so>(target, &cls::r_so<uX>, "cls::r_so"), { "r_so", true, true, false });
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_om>(target, &cls::r_om<uX>, "cls::r_om"), { "r_om", false, true, true });
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_o>(target, &cls::r_o<uX>, "cls::r_o"), { "r_o", false, true, false });
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_s>(target, &cls::r_s<uX>, "cls::r_s"), { "r_s", true, false, false });
	check_read<Width, AddrShift, Endian>(space, target, bound<typename d::r_p>(target, &cls::r_p<uX>, "cls::r_p"), { "r_p", false, false, false });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_som>(target, &cls::w_som<uX>, "cls::w_som"), { "w_som", true, true, true });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_so>(target, &cls::w_so<uX>, "cls::w_so"), { "w_so", true, true, false });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_om>(target, &cls::w_om<uX>, "cls::w_om"), { "w_om", false, true, true });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_o>(target, &cls::w_o<uX>, "cls::w_o"), { "w_o", false, true, false });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_s>(target, &cls::w_s<uX>, "cls::w_s"), { "w_s", true, false, false });
	check_write<Width, AddrShift, Endian>(space, target, bound<typename d::w_p>(target, &cls::w_p<uX>, "cls::w_p"), { "w_p", false, false, false });
}

#define VEXO_EXTERN_CHECK_SHAPES(W, S, E) extern template void check_shapes<W, S, E>(address_space &space, delegate_target_device &target);
// An extern declaration stops these from being instantiated in each file that includes the header;
// the little-endian ones are still instantiated where they are used.
VEXO_MEMORY_SHAPES_ENDIAN(VEXO_EXTERN_CHECK_SHAPES, ENDIANNESS_BIG)
#undef VEXO_EXTERN_CHECK_SHAPES

} // namespace memory_delegate_test

#endif // VEXO_TESTS_EMU_MEMORY_DELEGATE_SUPPORT_H
