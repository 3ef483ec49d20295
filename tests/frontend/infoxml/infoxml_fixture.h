// Systems and device types of the XML description tests' own driver list:
// a BIOS root with a game and its clone, texts XML must escape, a device
// with a long name and one whose source climbs out of the build folder.
#ifndef VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
#define VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H

namespace infoxml_test {

// while set, xmlzthrow's configuration throws
extern bool throw_in_config;

} // namespace infoxml_test

#endif // VEXO_TESTS_FRONTEND_INFOXML_INFOXML_FIXTURE_H
