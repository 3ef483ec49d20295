// Small devices for the device-callback tests: an owner with one callback of
// every class, a target whose members record how they were called, a host
// that binds from its own configuration, and a device with address spaces.
#ifndef VEXO_TESTS_EMU_DEVCB_TEST_DEVICES_H
#define VEXO_TESTS_EMU_DEVCB_TEST_DEVICES_H

#include "device/devcb.h"

#include "emu_test_support.h"

#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace devcb_test {

class owner_device;
class target_device;
class host_device;
class space_device;

extern emu::detail::device_type_impl_base OWNER_device_type_record;
extern emu::detail::device_type_impl_base TARGET_device_type_record;
extern emu::detail::device_type_impl_base HOST_device_type_record;
extern emu::detail::device_type_impl_base SPACE_device_type_record;
inline constexpr device_type OWNER = OWNER_device_type_record;
inline constexpr device_type TARGET = TARGET_device_type_record;
inline constexpr device_type HOST = HOST_device_type_record;
inline constexpr device_type SPACE = SPACE_device_type_record;

// One callback of each class, handed out as binders; the tests resolve them.
class owner_device : public device_t
{
public:
	owner_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto r8() { return m_r8.bind(); }
	auto r16() { return m_r16.bind(); }
	auto r32() { return m_r32.bind(); }
	auto r64() { return m_r64.bind(); }
	auto rline() { return m_rline.bind(); }
	auto w8() { return m_w8.bind(); }
	auto w16() { return m_w16.bind(); }
	auto w32() { return m_w32.bind(); }
	auto w64() { return m_w64.bind(); }
	auto wline() { return m_wline.bind(); }

	// the callback of a class
	template <class Callback> Callback &cb()
	{
		if constexpr (std::is_same_v<Callback, devcb_read8>) return m_r8;
		else if constexpr (std::is_same_v<Callback, devcb_read16>) return m_r16;
		else if constexpr (std::is_same_v<Callback, devcb_read32>) return m_r32;
		else if constexpr (std::is_same_v<Callback, devcb_read64>) return m_r64;
		else if constexpr (std::is_same_v<Callback, devcb_read_line>) return m_rline;
		else if constexpr (std::is_same_v<Callback, devcb_write8>) return m_w8;
		else if constexpr (std::is_same_v<Callback, devcb_write16>) return m_w16;
		else if constexpr (std::is_same_v<Callback, devcb_write32>) return m_w32;
		else if constexpr (std::is_same_v<Callback, devcb_write64>) return m_w64;
		else return m_wline;
	}

	devcb_read8 m_r8;
	devcb_read16 m_r16;
	devcb_read32 m_r32;
	devcb_read64 m_r64;
	devcb_read_line m_rline;
	devcb_write8 m_w8;
	devcb_write16 m_w16;
	devcb_write32 m_w32;
	devcb_write64 m_w64;
	devcb_write_line m_wline;

	// names the owner's sibling :spacedev, for binding a space through a finder
	optional_device<device_t> m_space_finder;

protected:
	void device_start() override { }
};

// Every member shape a callback can call, recording each call; reads answer
// `answer` cut to their width.
class target_device : public device_t
{
public:
	struct call
	{
		std::string member;
		address_space *space;
		offs_t offset;
		u64 data;   // the value's bits, zero-extended
		u64 mask;
	};

	target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	std::vector<call> calls;
	u64 answer = 0;

	template <typename V> static u64 bits(V value) { return u64(std::make_unsigned_t<V>(value)); }

	template <typename V> V r_som(address_space &space, offs_t offset, V mem_mask) { note("r_som", &space, offset, 0, bits(mem_mask)); return V(answer); }
	template <typename V> V r_om(offs_t offset, V mem_mask) { note("r_om", nullptr, offset, 0, bits(mem_mask)); return V(answer); }
	template <typename V> V r_o(offs_t offset) { note("r_o", nullptr, offset, 0, 0); return V(answer); }
	template <typename V> V r_v() { note("r_v", nullptr, 0, 0, 0); return V(answer); }
	template <typename V> void w_sodm(address_space &space, offs_t offset, V data, V mem_mask) { note("w_sodm", &space, offset, bits(data), bits(mem_mask)); }
	template <typename V> void w_odm(offs_t offset, V data, V mem_mask) { note("w_odm", nullptr, offset, bits(data), bits(mem_mask)); }
	template <typename V> void w_od(offs_t offset, V data) { note("w_od", nullptr, offset, bits(data), 0); }
	template <typename V> void w_d(V data) { note("w_d", nullptr, 0, bits(data), 0); }

	// two plain members, to tell targets apart
	void w_a(u8 data) { note("w_a", nullptr, 0, data, 0); }
	void w_b(u8 data) { note("w_b", nullptr, 0, data, 0); }
	u8 r_const() const { return u8(answer); }

protected:
	void device_start() override { }

private:
	void note(const char *member, address_space *space, offs_t offset, u64 data, u64 mask)
	{
		calls.push_back(call{ member, space, offset, data, mask });
	}
};

// Adds :host:owner and :host:target and binds the owner's callbacks from
// its own configuration: w8 to one of its own members, w16 through a finder
// of the target, rline to a log line.
class host_device : public device_t
{
public:
	host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void w_self(u8 data) { self_data.push_back(data); }

	std::vector<u8> self_data;
	required_device<target_device> m_target;

protected:
	void device_add_mconfig(machine_config &config) override;
	void device_start() override { }
};

// A device with an 8-bit program space and nothing configured as space 1.
class space_device : public device_t, public device_memory_interface
{
public:
	space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override;

private:
	address_space_config m_program_config;
};

template <class DeviceClass>
DeviceClass &add(machine_config &config, const char *tag, device_type type)
{
	return static_cast<DeviceClass &>(config.device_add(tag, type, 0));
}

} // namespace devcb_test

#endif // VEXO_TESTS_EMU_DEVCB_TEST_DEVICES_H
