// The audit tests' sets and runs: files from audit_sets.py's bytes, archives
// made by zip and 7zz, and verbs run in this program over its fixtures.
#ifndef VEXO_TESTS_FRONTEND_AUDIT_AUDIT_SUPPORT_H
#define VEXO_TESTS_FRONTEND_AUDIT_AUDIT_SUPPORT_H

#include "test_tempdir.h"

#include <string>
#include <vector>

class emu_options;

namespace audit_test {

// audit_sets.py with its arguments; its standard output
std::string sets_script(const std::string &arguments);

// The named fixture files (NAME or NAME=SEED:LENGTH; NAME= for an empty
// file) into FOLDER.
void write_files(const std::string &folder, const std::vector<std::string> &files);

// a text file below the folder, its folders made first
void write_text(const vexo_test::temp_dir &folder, const std::string &name, const std::string &text);

// a software list file holding the items' text
std::string software_list(const std::string &name, const std::string &items);

// an item of one 2048-byte ROM of the bytes of SEED
std::string software_item(const std::string &name, const std::string &rom, int seed);

// an image compressed from the bytes of SEED, or one left uncompressed
void write_chd(const std::string &path, int seed, unsigned length, bool compressed = true);

// options over the test's folder: roms, samples and hash below it
void point_options_at(emu_options &options, const std::string &folder);
inline void point_options_at(emu_options &options, const vexo_test::temp_dir &folder) { point_options_at(options, folder.path()); }

struct verb_result
{
	int status = -1;
	std::string info;
	std::string error;
};

// the command line after the program's name, run in this process
verb_result run_verb(const vexo_test::temp_dir &folder, const std::vector<std::string> &words);

} // namespace audit_test

#endif // VEXO_TESTS_FRONTEND_AUDIT_AUDIT_SUPPORT_H
