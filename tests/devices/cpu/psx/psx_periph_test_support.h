// Stub peers for the on-chip peripheral tests: a device that records the
// levels and times its lines are driven to.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_PSX_PERIPH_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_PSX_PSX_PERIPH_TEST_SUPPORT_H

#include "emu_test_support.h"

#include <functional>
#include <vector>

namespace psx_test {

struct line_event
{
	int line;
	int state;
	attotime when;
};

class line_probe_device : public device_t
{
public:
	line_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void line0(int state) { record(0, state); }
	void line1(int state) { record(1, state); }
	void line2(int state) { record(2, state); }
	void line3(int state) { record(3, state); }

	// the events of one line, oldest first
	std::vector<line_event> of(int line) const;
	int last(int line) const;
	void clear() { events.clear(); }

	std::vector<line_event> events;
	// called after each event is recorded, for peers that answer a line
	std::function<void (int line, int state)> on_event;

protected:
	void device_start() override { }

private:
	void record(int line, int state);
};

DECLARE_DEVICE_TYPE(PSX_LINE_PROBE, line_probe_device)

} // namespace psx_test

#endif // VEXO_TESTS_DEVICES_CPU_PSX_PSX_PERIPH_TEST_SUPPORT_H
