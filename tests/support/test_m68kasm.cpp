/*
 * Turns a 68000 assembly source into raw bytes by running the GNU assembler, linker and objcopy
 * over files in a temporary folder.
 */
#include "test_m68kasm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <fstream>
#include <iterator>

namespace vexo_test {

bool have_m68k_tools()
{
	return have_command("m68k-linux-gnu-as") && have_command("m68k-linux-gnu-ld") && have_command("m68k-linux-gnu-objcopy");
}

std::vector<std::uint8_t> assemble_m68000(const std::string &name, std::string &error)
{
	temp_dir dir("m68kasm");
	std::string const object = dir / "program.o";
	std::string const linked = dir / "program.elf";
	std::string const bin = dir / "program.bin";
	// Each step reads the file the one before it wrote, so the first failure ends the run; 2>&1
	// puts the tools' messages into r.output.
	for (std::string const &command : {
			"m68k-linux-gnu-as -m68000 -o " + quote(object) + " " + quote(source_file(name)) + " 2>&1",
			"m68k-linux-gnu-ld -Ttext=0 -e 0 -o " + quote(linked) + " " + quote(object) + " 2>&1",
			"m68k-linux-gnu-objcopy -O binary " + quote(linked) + " " + quote(bin) + " 2>&1" })
	{
		command_result const r = run(command);
		if (!r.ok())
		{
			// Set only on failure: after a success error keeps what the caller had in it.
			error = command + ": " + r.output;
			return { };
		}
	}
	std::ifstream file(bin, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace vexo_test
