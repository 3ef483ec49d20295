// Systems and device types of the XML description tests' own driver list:
// a BIOS root with a game and its clone, texts XML must escape, a device
// with a long name, one whose source climbs out of the build folder and one
// whose configuration can fail.
#ifndef VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
#define VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H

namespace infoxml_test {

// while set, the configurations of xmlzthrow and of the device type
// xmlzthrowdev throw
extern bool throw_in_config;

} // namespace infoxml_test

#endif // VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
