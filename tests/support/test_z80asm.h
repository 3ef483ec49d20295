// Z80 programs kept as sources beside a test, assembled by z80asm when the
// test runs.
#ifndef VEXO_TESTS_SUPPORT_TEST_Z80ASM_H
#define VEXO_TESTS_SUPPORT_TEST_Z80ASM_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexo_test {

// the image of the source file `name` in the test's source folder; empty,
// with the command and its output in `error`, when z80asm refuses it
std::vector<std::uint8_t> assemble_z80(const std::string &name, std::string &error);

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_Z80ASM_H
