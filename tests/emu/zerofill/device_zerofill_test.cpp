// Device creators hand out zero-filled objects even when the allocator leaves
// garbage behind and the optimiser is free to drop stores it thinks dead.
#include "../emu_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

// Every allocation of this program starts out as 0xA5 bytes. GCC takes the
// replaced operators for the standard ones and would see malloc'd memory
// given back to free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
	void *const result = std::malloc(size ? size : 1);
	if (!result)
		throw std::bad_alloc();
	std::memset(result, 0xa5, size);
	return result;
}

void *operator new[](std::size_t size)
{
	return ::operator new(size);
}

void operator delete(void *ptr) noexcept { std::free(ptr); }
void operator delete[](void *ptr) noexcept { std::free(ptr); }
void operator delete(void *ptr, std::size_t) noexcept { std::free(ptr); }
void operator delete[](void *ptr, std::size_t) noexcept { std::free(ptr); }

namespace {

DECLARE_DEVICE_TYPE(TEST_ZEROFILL, zerofill_device)

class zerofill_device : public device_t
{
public:
	zerofill_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_ZEROFILL, tag, owner, clock)
	{
		m_set_by_constructor = 7;
	}

	u32 m_untouched;
	u8 m_block[40];
	void *m_pointer;
	double m_real;
	u32 m_set_by_constructor;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_ZEROFILL, zerofill_device, "test_zerofill", "Test Zero-fill Device")

void expect_zeroed(const zerofill_device &device)
{
	EXPECT_EQ(0U, device.m_untouched);
	for (u8 byte : device.m_block)
		EXPECT_EQ(0, byte);
	EXPECT_EQ(nullptr, device.m_pointer);
	EXPECT_EQ(0.0, device.m_real);
	EXPECT_EQ(7U, device.m_set_by_constructor);
	EXPECT_EQ(0, device.system_bios());
	EXPECT_EQ(0, device.default_bios());
}

} // anonymous namespace

TEST(DeviceZeroFill, AllocatorLeavesGarbage)
{
	std::unique_ptr<unsigned char[]> const raw(new unsigned char[16]);
	EXPECT_EQ(0xa5, raw[3]);
}

TEST(DeviceZeroFill, MembersNoConstructorSetsReadZero)
{
	emu_test::mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("configured", TEST_ZEROFILL, 0);
	});
	expect_zeroed(m.device<zerofill_device>("configured"));

	std::unique_ptr<device_t> const direct = TEST_ZEROFILL.create(m.config(), "direct", &m.root(), 0);
	expect_zeroed(dynamic_cast<zerofill_device &>(*direct));
}
