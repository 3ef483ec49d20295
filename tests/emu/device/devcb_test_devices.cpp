// Small devices for the device-callback tests.
#include "devcb_test_devices.h"

namespace devcb_test {

constinit emu::detail::device_type_impl_base OWNER_device_type_record{
		emu::detail::device_tag_struct<owner_device>{}, "devcb_owner", "Callback Owner", __FILE__ };
constinit emu::detail::device_type_impl_base TARGET_device_type_record{
		emu::detail::device_tag_struct<target_device>{}, "devcb_target", "Callback Target", __FILE__ };
constinit emu::detail::device_type_impl_base HOST_device_type_record{
		emu::detail::device_tag_struct<host_device>{}, "devcb_host", "Callback Host", __FILE__ };
constinit emu::detail::device_type_impl_base SPACE_device_type_record{
		emu::detail::device_tag_struct<space_device>{}, "devcb_space", "Callback Space Device", __FILE__ };

owner_device::owner_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, OWNER, tag, owner, clock)
	, m_r8(*this)
	, m_r16(*this)
	, m_r32(*this)
	, m_r64(*this)
	, m_rline(*this)
	, m_w8(*this)
	, m_w16(*this)
	, m_w32(*this)
	, m_w64(*this)
	, m_wline(*this)
	, m_space_finder(*this, "^spacedev")
{
}

target_device::target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TARGET, tag, owner, clock)
{
}

host_device::host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, HOST, tag, owner, clock)
	, m_target(*this, "target")
{
}

void host_device::device_add_mconfig(machine_config &config)
{
	owner_device &owner = add<owner_device>(config, "owner", OWNER);
	add<target_device>(config, "target", TARGET);
	owner.w8().set(FUNC(host_device::w_self));
	owner.w16().set(m_target, FUNC(target_device::w_d<u16>));
	owner.rline().set_log("host read");
}

space_device::space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SPACE, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, m_program_config("program", ENDIANNESS_LITTLE, 8, 16)
{
}

device_memory_interface::space_config_vector space_device::memory_space_config() const
{
	return space_config_vector{ { AS_PROGRAM, &m_program_config } };
}

} // namespace devcb_test
