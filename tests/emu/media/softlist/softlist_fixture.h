// Fixture systems carrying software lists, and a hash folder the lists are
// written to. slsys: two cartridge slots with a combined floppy and
// cartridge drive between them, its own list "slcarts" and the compatible
// list "slflops"; slother shares "slcarts" and adds "slextra"; slbare has
// a cartridge slot and no list.
#ifndef VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_FIXTURE_H
#define VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_FIXTURE_H

#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "media/softlist_dev.h"

#include "test_tempdir.h"

#include <memory>
#include <string>
#include <vector>

namespace softlist_test {

class list_dir
{
public:
	list_dir();

	// writes <name>.xml into the hash folder
	std::string write_list(const std::string &name, const std::string &text) const;
	std::string hash_path() const { return m_dir / "hash"; }
	const vexo_test::temp_dir &dir() const { return m_dir; }

private:
	vexo_test::temp_dir m_dir{ "softlist" };
};

// a system's configuration over options whose hash path is the folder's
class fixture_config
{
public:
	fixture_config(const list_dir &dir, const char *system);

	machine_config &config() { return *m_config; }
	emu_options &options() { return m_options; }
	software_list_device &list(const char *tag);

private:
	emu_options m_options;
	std::unique_ptr<machine_config> m_config;
};

// A command line run through the frontend with the folder's hash path: the
// exit code, standard output (caught in a file, so that stream and stdio
// writes keep their order) and the error channel.
struct verb_result
{
	int status;
	std::string out;
	std::string err;
};

verb_result run_verb(const list_dir &dir, const std::vector<std::string> &words);

std::string read_file(const std::string &path);

} // namespace softlist_test

#endif // VEXO_TESTS_EMU_SOFTLIST_SOFTLIST_FIXTURE_H
