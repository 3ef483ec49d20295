// Program entry. Until the frontend and the OS layer land, this only says
// what the build is and what it can do.

#include "version.h"

#include "strformat.h"

#include <cstdio>

int main(int, char **)
{
	std::fputs(util::string_format("%s %s\n", VEXO_NAME, VEXO_VERSION).c_str(), stdout);
	std::fputs("Multi-system emulator framework; this build has its utility, file and device-model libraries but no machine driver yet, so no system can run.\n", stdout);
	return 0;
}
