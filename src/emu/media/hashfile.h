// Hash files: a line of extra information for a media image, looked up by
// its CRC32 and SHA-1 in "<system>.hsi" along the hash path.
#ifndef VEXO_EMU_HASHFILE_H
#define VEXO_EMU_HASHFILE_H

#include "hash.h"

#include <string>

class device_image_interface;
struct game_driver;

// One system's hash file: the extra information of the first entry with both
// hashes, else of the first with the CRC32 alone. False, leaving the result
// alone, when the collection lacks either hash or nothing matches.
bool read_hash_config(const char *hash_path, const util::hash_collection &hashes, const char *sysname, std::string &result);

// The system's own hash file, those of the systems it is compatible with,
// then its parent's and so on up.
bool hashfile_extrainfo(const char *hash_path, const game_driver &driver, const util::hash_collection &hashes, std::string &result);
// the same for a mounted image's hashes as they stand, along its configuration's hash path
bool hashfile_extrainfo(device_image_interface &image, std::string &result);

#endif // VEXO_EMU_HASHFILE_H
