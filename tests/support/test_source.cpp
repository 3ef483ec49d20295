/*
 * Joins a file name to the folder named by an environment variable, read anew at every call and
 * refused when empty.
 */
#include "test_source.h"

#include <cstdlib>
#include <stdexcept>

namespace vexo_test {

std::string source_file(const std::string &name)
{
	const char *const dir = std::getenv("VEXO_TEST_SOURCE_DIR");
	if (!dir || !*dir)
		throw std::runtime_error("VEXO_TEST_SOURCE_DIR is not set (run the test through ctest), so " + name + " cannot be found");
	return std::string(dir) + '/' + name;
}

} // namespace vexo_test
