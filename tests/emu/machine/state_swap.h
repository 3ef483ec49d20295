// A plain state turned into one of the other byte order: the values of the
// chosen entries reversed in place, as a machine storing its values most
// significant byte first would have written them.
#ifndef VEXO_TESTS_EMU_STATE_SWAP_H
#define VEXO_TESTS_EMU_STATE_SWAP_H

#include "emu_test_support.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace emu_test {

inline void swap_state_values(const save_manager &save, std::vector<u8> &state, const std::function<bool (const std::string &name)> &which)
{
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const saved_item &entry : saved_items(save))
	{
		std::size_t const values = std::size_t(entry.count) * entry.blockcount;
		if (which(entry.name))
		{
			for (std::size_t i = 0; i < values; ++i)
				std::reverse(&state[offset + i * entry.size], &state[offset + (i + 1) * entry.size]);
		}
		offset += values * entry.size;
	}
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_STATE_SWAP_H
