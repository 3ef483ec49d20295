/*
 * Runs z80asm into a scratch directory and reads the image back before that directory goes on
 * return. Standard error is merged into the output, so the tool's messages reach the caller's
 * error string.
 */
#include "test_z80asm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <fstream>
#include <iterator>

namespace vexo_test {

std::vector<std::uint8_t> assemble_z80(const std::string &name, std::string &error)
{
	temp_dir dir("z80asm");
	std::string const bin = dir / "program.bin";
	std::string const command = "z80asm -o " + quote(bin) + " " + quote(source_file(name)) + " 2>&1";
	command_result const r = run(command);
	if (!r.ok())
	{
		error = command + ": " + r.output;
		return { };
	}
	std::ifstream file(bin, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace vexo_test
