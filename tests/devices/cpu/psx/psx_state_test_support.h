// Save states in memory for the PSX tests: a machine's state as bytes, one
// value of an entry changed in it, and the first entry two states differ in.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_PSX_STATE_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_PSX_PSX_STATE_TEST_SUPPORT_H

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace psx_test {

// as a run closes it: the layout is fixed and loads check the entries' ranges
inline void close_registration(running_machine &machine)
{
	machine.save().allow_registration(false);
}

inline std::vector<u8> take_state(running_machine &machine)
{
	save_manager &save = machine.save();
	std::vector<u8> state(save.state_size());
	EXPECT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));
	return state;
}

inline save_error load_state(running_machine &machine, const std::vector<u8> &state)
{
	return machine.save().read_buffer(state.data(), state.size());
}

// Element (counted over all blocks) of the entry of that full name takes
// value in the state, written in the entry's own width.
inline void set_value(std::vector<u8> &state, const save_manager &save, const std::string &name, u32 element, s64 value)
{
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const emu_test::saved_item &entry : emu_test::saved_items(save))
	{
		if (entry.name == name)
		{
			ASSERT_LT(element, entry.count * entry.blockcount) << name;
			// the host is little-endian like the state's body
			std::memcpy(&state[offset + std::size_t(element) * entry.size], &value, entry.size);
			return;
		}
		offset += std::size_t(entry.size) * entry.count * entry.blockcount;
	}
	ADD_FAILURE() << "no entry " << name;
}

// a copy of the state with that one value changed
inline std::vector<u8> with_value(std::vector<u8> state, const save_manager &save, const std::string &name, u32 element, s64 value)
{
	set_value(state, save, name, element, value);
	return state;
}

// the name of the first entry whose bytes differ, or "" when none does
inline std::string first_difference(const save_manager &save, const std::vector<u8> &a, const std::vector<u8> &b)
{
	if (a.size() != b.size())
		return "(the sizes differ)";
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const emu_test::saved_item &entry : emu_test::saved_items(save))
	{
		const std::size_t bytes = std::size_t(entry.size) * entry.count * entry.blockcount;
		if (std::memcmp(&a[offset], &b[offset], bytes) != 0)
			return entry.name;
		offset += bytes;
	}
	return std::memcmp(a.data(), b.data(), save_manager::HEADER_SIZE) ? "(the headers differ)" : "";
}

// a started device's saved item, by its name
template <typename T = u32>
T &saved_value(device_t &device, const std::string &item)
{
	for (const emu_test::saved_item &entry : emu_test::saved_items(device))
	{
		if (entry.item == item)
			return *static_cast<T *>(entry.data);
	}
	ADD_FAILURE() << "no saved item " << item << " of " << device.tag();
	static T none{};
	return none;
}

} // namespace psx_test

#endif // VEXO_TESTS_DEVICES_CPU_PSX_PSX_STATE_TEST_SUPPORT_H
