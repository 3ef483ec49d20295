// Test support for save states in memory: a machine's whole state as a
// buffer, and the values of one entry inside it, for states a test crafts.
#ifndef VEXO_TESTS_EMU_STATE_BUFFER_H
#define VEXO_TESTS_EMU_STATE_BUFFER_H

#include "emu_test_support.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace emu_test {

inline std::vector<u8> take_state(running_machine &machine)
{
	save_manager &save = machine.save();
	std::vector<u8> state(save.state_size());
	if (save.write_buffer(state.data(), state.size()) != STATERR_NONE)
		throw std::runtime_error("take_state: the state could not be written");
	return state;
}

inline save_error give_state(running_machine &machine, const std::vector<u8> &state)
{
	return machine.save().read_buffer(state.data(), state.size());
}

// The names of the entries two states of one machine differ in, among
// those whose names begin with one of the prefixes (all without prefixes).
inline std::string differing_entries(const save_manager &save, const std::vector<u8> &a, const std::vector<u8> &b,
		const std::vector<std::string_view> &prefixes = {})
{
	std::string result;
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const saved_item &item : saved_items(save))
	{
		std::size_t const bytes = std::size_t(item.size) * item.count * item.blockcount;
		bool const wanted = prefixes.empty()
				|| std::any_of(prefixes.begin(), prefixes.end(), [&item] (std::string_view p) { return item.name.compare(0, p.size(), p) == 0; });
		bool const inside = (offset + bytes <= a.size()) && (offset + bytes <= b.size());
		if (wanted && (!inside || std::memcmp(&a[offset], &b[offset], bytes)))
			result += item.name + " ";
		offset += bytes;
	}
	if (a.size() != b.size())
		result += "(the sizes) ";
	return result;
}

// the full name of a device's entry, as the save manager builds it
inline std::string entry_name(device_t &device, std::string_view item, u32 index = 0)
{
	return std::string(device.shortname()) + "/" + device.tag() + "/" + util::string_format("%X", index) + "/" + std::string(item);
}

// where the entry's first value lies in a state buffer
inline std::size_t state_offset(const save_manager &save, std::string_view name)
{
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const saved_item &item : saved_items(save))
	{
		if (item.name == name)
			return offset;
		offset += std::size_t(item.size) * item.count * item.blockcount;
	}
	throw std::logic_error("state_offset: no entry " + std::string(name));
}

// Value number n of the entry, of the given size in bytes, set in the
// machine's own byte order.
inline void poke_state(std::vector<u8> &state, const save_manager &save, std::string_view name, u32 size, s64 value, std::size_t n = 0)
{
	u8 *const dest = &state.at(state_offset(save, name) + n * size);
	switch (size)
	{
	case 1: { u8 const v = u8(value); std::memcpy(dest, &v, 1); break; }
	case 2: { u16 const v = u16(value); std::memcpy(dest, &v, 2); break; }
	case 4: { u32 const v = u32(value); std::memcpy(dest, &v, 4); break; }
	default: std::memcpy(dest, &value, 8); break;
	}
}

// Loads the state with one value of an entry set outside the entry's range
// [min, max]: empty when the load refused it, named the entry and its range
// and left the machine as it was, else what went wrong.
inline std::string refusal_fault(running_machine &machine, const std::vector<u8> &state, const std::string &name, u32 size, s64 value, s64 min, s64 max)
{
	std::vector<u8> const before = take_state(machine);
	std::vector<u8> crafted = state;
	poke_state(crafted, machine.save(), name, size, value);
	save_error const result = give_state(machine, crafted);
	if (result != STATERR_READ_ERROR)
		return util::string_format("the load gave %d", int(result));
	std::string const expected = util::string_format("Save state entry %s holds a value outside %d to %d", name, min, max);
	if (machine.save().last_error() != expected)
		return "the message was \"" + machine.save().last_error() + "\"";
	std::string const changed = differing_entries(machine.save(), take_state(machine), before);
	if (!changed.empty())
		return "the load changed " + changed;
	return std::string();
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_STATE_BUFFER_H
