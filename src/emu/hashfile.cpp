// Hash file lookups.
#include "hashfile.h"

// Reports no match for any input and leaves extrainfo as it was.
bool hashfile_extrainfo(const char *hashpath, const game_driver &driver, const util::hash_collection &hashes, std::string &extrainfo)
{
	(void)hashpath;
	(void)driver;
	(void)hashes;
	(void)extrainfo;
	return false;
}
