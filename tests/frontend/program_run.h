// The built program run as a user runs it, in a folder of the test's own.
#ifndef VEXO_TESTS_FRONTEND_PROGRAM_RUN_H
#define VEXO_TESTS_FRONTEND_PROGRAM_RUN_H

#include <string>

namespace frontend_test {

struct program_result
{
	int status = -1;
	std::string out;
	std::string err;
};

// the program beside the test program in the build tree
std::string program_path();

// Runs the program with the words (shell syntax) in folder, with no window
// and no sound; prefix goes first, for limits and variables.
program_result run_program(const std::string &folder, const std::string &words, const std::string &prefix = "");

std::string read_file(const std::string &path);

// the variable that keeps the host libraries' own allocations out of leak reports
std::string host_leaks();

} // namespace frontend_test

#endif // VEXO_TESTS_FRONTEND_PROGRAM_RUN_H
