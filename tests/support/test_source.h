// Files kept beside a test's sources (reference scripts, peers), found at run
// time through $VEXO_TEST_SOURCE_DIR, which CTest sets for every test program.
#ifndef VEXO_TESTS_SUPPORT_TEST_SOURCE_H
#define VEXO_TESTS_SUPPORT_TEST_SOURCE_H

#include <string>

namespace vexo_test {

// the full path of a file in the test's source folder; throws
// std::runtime_error when the program was not started by CTest
std::string source_file(const std::string &name);

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_SOURCE_H
