// A device that records the levels driven onto its two input lines, with the
// emulated time of each, for the serial devices of the ZN boards.
#ifndef VEXO_TESTS_VEXO_MACHINE_ZN_LINE_SINK_H
#define VEXO_TESTS_VEXO_MACHINE_ZN_LINE_SINK_H

#include "device/device.h"
#include "machine/machine.h"
#include "machine/schedule.h"

#include <vector>

DECLARE_DEVICE_TYPE(ZN_TEST_LINE_SINK, zn_line_sink_device)

class zn_line_sink_device : public device_t
{
public:
	struct change
	{
		attotime when;
		int level;
	};

	zn_line_sink_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ZN_TEST_LINE_SINK, tag, owner, clock)
	{
	}

	void write_data(int state) { data.push_back(change{ now(), state }); }
	void write_dsr(int state) { dsr.push_back(change{ now(), state }); }

	int last_data() const { return data.empty() ? -1 : data.back().level; }
	int last_dsr() const { return dsr.empty() ? -1 : dsr.back().level; }

	std::vector<change> data;
	std::vector<change> dsr;

protected:
	void device_start() override { }

private:
	attotime now() const { return started() ? machine().scheduler().time() : attotime::zero; }
};

#endif // VEXO_TESTS_VEXO_MACHINE_ZN_LINE_SINK_H
