// Hash files: the extra information they give for a software image, looked
// up by its hashes.
#ifndef VEXO_EMU_HASHFILE_H
#define VEXO_EMU_HASHFILE_H

#include "hash.h"

#include <string>

struct game_driver;

// True, with the text, when a hash file of the driver along hashpath lists
// the hashes. The hash file reader comes with the software lists; until then
// nothing is ever listed.
bool hashfile_extrainfo(const char *hashpath, const game_driver &driver, const util::hash_collection &hashes, std::string &extrainfo);

#endif // VEXO_EMU_HASHFILE_H
