// A 32-bit host whose map reaches the address-map bank device tagged "bank"
// through its 32-bit window at 0x1f000000-0x1f7fffff, as on the ZN board;
// the bank's tests and its benchmark share it.
#ifndef VEXO_TESTS_DEVICES_MACHINE_BANKDEV_FIXTURE_H
#define VEXO_TESTS_DEVICES_MACHINE_BANKDEV_FIXTURE_H

#include "machine/bankdev.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"

namespace {

extern emu::detail::device_type_impl_base BANK_HOST_record;

class bank_host_device : public device_t, public device_memory_interface
{
public:
	bank_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, BANK_HOST_record, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_config("host", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&bank_host_device::host_map, "bank_host_device::host_map", this))
	{
	}

	void host_map(address_map &map)
	{
		map(0x1f000000, 0x1f7fffff).m(":bank", address_map_constructor(&address_map_bank_device::amap32, "address_map_bank_device::amap32", static_cast<address_map_bank_device *>(nullptr)));
	}

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(0, &m_config) }; }

private:
	address_space_config m_config;
};

constinit emu::detail::device_type_impl_base BANK_HOST_record{
		emu::detail::device_tag_struct<bank_host_device>{}, "bank_host", "Bank host", __FILE__ };

} // anonymous namespace

#endif // VEXO_TESTS_DEVICES_MACHINE_BANKDEV_FIXTURE_H
