/*
 * Runs the program beside the test binary through the shell and gathers its exit status and both
 * output streams. The folder and paths are quoted, while the prefix and words stay shell syntax;
 * the error stream goes through a file that read_file reads back.
 */
#include "program_run.h"

#include "test_command.h"
#include "test_source.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace frontend_test {

// what the host's libraries keep for the whole process is not the program's leak
std::string host_leaks()
{
	return "LSAN_OPTIONS=" + vexo_test::quote("suppressions=" + vexo_test::source_file("lsan_host.supp") + ":print_suppressions=0");
}

std::string program_path()
{
	const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
	return (self.parent_path() / "vexo").string();
}

std::string read_file(const std::string &path)
{
	std::ifstream stream(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

program_result run_program(const std::string &folder, const std::string &words, const std::string &prefix)
{
	const std::string err = folder + "/.stderr";
	// The redirection covers the program alone, so a failed cd leaves err empty and shows in the
	// status.
	const vexo_test::command_result result = vexo_test::run(
			"cd " + vexo_test::quote(folder) + " && " + prefix + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + host_leaks() + " " +
			vexo_test::quote(program_path()) + " " + words + " 2>" + vexo_test::quote(err));
	program_result out;
	out.status = result.status;
	out.out = result.output;
	out.err = read_file(err);
	// Removed so that it does not turn up among the folder's files.
	std::filesystem::remove(err);
	return out;
}

} // namespace frontend_test
