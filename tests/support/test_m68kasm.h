// 68000 programs kept as sources beside a test, assembled by the m68k cross
// binutils when the test runs.
#ifndef VEXO_TESTS_SUPPORT_TEST_M68KASM_H
#define VEXO_TESTS_SUPPORT_TEST_M68KASM_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexo_test {

// whether m68k-linux-gnu-as, -ld and -objcopy are there
bool have_m68k_tools();

// the image, linked at 0, of the 68000 source file `name` in the test's
// source folder, as the bytes of the big-endian bus in address order; empty,
// with the command and its output in `error`, when a tool refuses it
std::vector<std::uint8_t> assemble_m68000(const std::string &name, std::string &error);

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_M68KASM_H
