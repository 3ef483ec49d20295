// A device that records every level driven on its numbered inputs, in order.
#ifndef VEXO_TESTS_DEVICES_MACHINE_LINE_RECORDER_H
#define VEXO_TESTS_DEVICES_MACHINE_LINE_RECORDER_H

#include "device/device.h"

#include <utility>
#include <vector>

namespace machine_test {

extern emu::detail::device_type_impl_base LINE_RECORDER_record;

class line_recorder_device : public device_t
{
public:
	line_recorder_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, LINE_RECORDER_record, tag, owner, clock)
	{
	}

	template <int Line>
	void line_w(int state) { events.emplace_back(Line, state); }

	// the levels of one input
	std::vector<int> levels(int line) const
	{
		std::vector<int> result;
		for (auto const &[which, state] : events)
			if (which == line)
				result.push_back(state);
		return result;
	}

	// (input, level)
	std::vector<std::pair<int, int>> events;

protected:
	void device_start() override { }
};

inline constinit emu::detail::device_type_impl_base LINE_RECORDER_record{
		emu::detail::device_tag_struct<line_recorder_device>{}, "line_recorder", "Line recorder", __FILE__ };

} // namespace machine_test

#endif // VEXO_TESTS_DEVICES_MACHINE_LINE_RECORDER_H
