// The peripherals' stub peers.
#include "psx_periph_test_support.h"

namespace psx_test {

// Each level driven onto a probe line is kept with its line number and the machine's time in one
// shared list, which the per-line queries filter.
DEFINE_DEVICE_TYPE(PSX_LINE_PROBE, line_probe_device, "psx_line_probe", "PSX line probe")

line_probe_device::line_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_LINE_PROBE, tag, owner, clock)
{
}

void line_probe_device::record(int line, int state)
{
	events.push_back(line_event{ line, state, machine().scheduler().time() });
	// The event is stored first, so a callback that asks last() for this line gets the new state.
	if (on_event)
		on_event(line, state);
}

std::vector<line_event> line_probe_device::of(int line) const
{
	std::vector<line_event> result;
	for (const line_event &event : events)
		if (event.line == line)
			result.push_back(event);
	return result;
}

int line_probe_device::last(int line) const
{
	const std::vector<line_event> mine = of(line);
	return mine.empty() ? -1 : mine.back().state;
}

} // namespace psx_test
