// Registration from the central list: list order, not definition order.
#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <vector>

// Defines three device types over one class in the order first, second, third, then includes
// devtypes.ipp with VEXO_DEVICE_TYPE_LIST naming a test list, so registration follows that list.
// The macro has to be set before the include. The test walks registered_device_types and expects
// third, first, second.
class listed_device : public device_t
{
public:
	listed_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(LISTED_FIRST, listed_device, "listed_first", "Listed First")
DEFINE_DEVICE_TYPE(LISTED_SECOND, listed_device, "listed_second", "Listed Second")
DEFINE_DEVICE_TYPE(LISTED_THIRD, listed_device, "listed_third", "Listed Third")

listed_device::listed_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, LISTED_FIRST_device_type_record, tag, owner, clock)
{
}

// a quoted include looks next to devtypes.ipp first
#define VEXO_DEVICE_TYPE_LIST "../../../tests/emu/device/devtypes_test.lst"
#include "device/devtypes.ipp"

TEST(DeviceRegistrar, CentralListSetsTheOrder)
{
	std::vector<const char *> listed;
	for (auto const &type : registered_device_types)
	{
		// The registry may hold other types too, so the comparison keeps those built on
		// listed_device.
		if (type.type() == typeid(listed_device))
			listed.push_back(type.shortname());
	}
	ASSERT_EQ(3U, listed.size());
	EXPECT_STREQ("listed_third", listed[0]);
	EXPECT_STREQ("listed_first", listed[1]);
	EXPECT_STREQ("listed_second", listed[2]);
}
