// Delegate leaves: the six call shapes of each data width, on bus-wide and
// on narrow leaves, the word offset they pass, and their names.
#include "memory_delegate_support.h"
#include "memory_test_support.h"

#include "memory/emumem_hedp.h"

#include <gtest/gtest.h>

namespace memory_delegate_test {

// Checks leaves that turn a bus access into a call on a delegate bound to a target device. Each
// test builds its own machine from a memory CPU and that target, allocates the CPU's memory, and
// hands the resulting space to the leaves it creates. The leaves are called directly and never
// installed in the space's map, so a failure points at the leaf and not at dispatch.
DEFINE_DEVICE_TYPE(TEST_DELEGATE_TARGET, delegate_target_device, "test_delegate_target", "Test Delegate Target")

emu_test::mini_machine delegate_machine()
{
	return emu_test::mini_machine([] (machine_config &config, device_t &)
	{
		auto &cpu = static_cast<memory_test_device &>(config.device_add("cpu", TEST_MEMORY, 0));
		cpu.add_space(AS_PROGRAM, address_space_config("program", ENDIANNESS_LITTLE, 32, 32, 0));
		config.device_add("target", TEST_DELEGATE_TARGET, 0);
	});
}

} // namespace memory_delegate_test

namespace {

using emu_test::mini_machine;
using memory_delegate_test::bound;
using memory_delegate_test::check_shapes;
using memory_delegate_test::delegate_machine;
using memory_delegate_test::delegate_target_device;

TEST(MemoryLeafDelegate, EveryCallShapeOfEveryBus)
{
	mini_machine m = delegate_machine();
	// Allocation comes first because it creates the address space that the next line fetches.
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
	auto &target = m.device<delegate_target_device>("target");
// The bus shape comes from the template arguments, so one 32-bit little-endian space serves them
// all.
#define CHECK_SHAPE(W, S, E) check_shapes<W, S, E>(space, target);
	VEXO_MEMORY_SHAPES(CHECK_SHAPE)
#undef CHECK_SHAPE
}

TEST(MemoryLeafDelegate, PlainShapeIsCalledForEveryAddressWithoutArguments)
{
	mini_machine m = delegate_machine();
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
	auto &target = m.device<delegate_target_device>("target");
	auto *const leaf = new handler_entry_read_delegate<2, 0, ENDIANNESS_LITTLE, read32_plain_delegate>(&space,
			bound<read32_plain_delegate>(target, &delegate_target_device::r_p<u32>, "delegate_target_device::r_p"));
	// Base 0x2000 with mask 0xff: address 0x2084 would give offset 0x84, or word 0x21, to a
	// delegate that takes one.
	leaf->set_address_info(0x2000, 0xff);
	// The plain delegate takes no offset, so the expected value is that of offset 0 at every
	// address.
	for (offs_t address = 0x2000; address < 0x2100; address += 4)
		EXPECT_EQ(delegate_target_device::result<u32>(0), leaf->read(address, 0xffffffff));
	// 0x100 bytes in steps of 4 make 64 reads, each reaching the target once.
	EXPECT_EQ(64U, target.calls.size());
	leaf->unref();
}

TEST(MemoryLeafDelegate, NamedAfterItsDelegate)
{
	mini_machine m = delegate_machine();
	m.machine().memory().allocate(memory_test::cpu(m));
	address_space &space = memory_test::space_of(m);
	auto &target = m.device<delegate_target_device>("target");

	auto *const named = new handler_entry_write_delegate<1, 0, ENDIANNESS_BIG, write16_offset_delegate>(&space,
			bound<write16_offset_delegate>(target, &delegate_target_device::w_o<u16>, "delegate_target_device::w_o"));
	// A null delegate name makes the leaf fall back to the generic one.
	auto *const unnamed = new handler_entry_read_delegate<0, 0, ENDIANNESS_LITTLE, read8_offset_delegate>(&space,
			bound<read8_offset_delegate>(target, &delegate_target_device::r_o<u8>, nullptr));
	EXPECT_EQ("delegate_target_device::w_o", named->name());
	EXPECT_EQ("delegate", unnamed->name());
	EXPECT_EQ(0U, named->flags());
	named->unref();
	unnamed->unref();
}

} // anonymous namespace
