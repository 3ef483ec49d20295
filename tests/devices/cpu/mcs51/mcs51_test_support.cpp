// The MCS-51 test machine's probe.
#include "mcs51_test_support.h"

namespace mcs51_test {

DEFINE_DEVICE_TYPE(MCS51_PROBE, mcs51_probe_device, "mcs51_probe", "MCS-51 port probe")

mcs51_probe_device::mcs51_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MCS51_PROBE, tag, owner, clock)
{
}

} // namespace mcs51_test
