// Systems and device types of the XML description tests' own driver list:
// a BIOS root with a game and its clone, texts XML must escape, a device
// with a long name, one whose source climbs out of the build folder and one
// whose configuration can fail.
#ifndef VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
#define VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H

#include "device/device.h"

namespace infoxml_test {

// a device of the given type record that does nothing of its own
template <emu::detail::device_type_impl_base &Record>
class fixture_device : public device_t
{
public:
	fixture_device(const machine_config &config, const char *tag, device_t *owner, u32 clock)
		: device_t(config, Record, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// while set, the configurations of xmlzthrow and of the device type
// xmlzthrowdev throw
extern bool throw_in_config;

} // namespace infoxml_test

#endif // VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
