// The available-systems file of the system chooser, any bytes: a file the
// reader takes gives names that are trimmed, not comments, no longer than a
// line may be, and the file the audit would write from them reads back to
// the same names; any other file is turned down whole. The file has no byte
// order mark, so the host's character set decodes it: UTF-8 here, as in
// the favourites' target (in the C locale each byte above 0x7f reads as a
// replacement character, and such a name grows at each writing).
#include "fuzz_support.h"

#include "ui/syslist.h"
#include "vexomain.h"

#include "machine/fileio.h"

#include <clocale>
#include <string>
#include <unordered_set>

// no machine manager runs here, so the filters see no category index
vexo_machine_manager *vexo_machine_manager::m_manager = nullptr;

namespace {

ui::available_file_state read(const std::string &path, std::unordered_set<std::string> &names)
{
	emu_file file(OPEN_FLAG_READ);
	VEXO_FUZZ_CHECK(file.open(path) == osd_file::error::NONE);
	return ui::read_available_names(file, names);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static const bool utf8_host = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
	VEXO_FUZZ_CHECK(utf8_host);
	const std::string path = vexo_fuzz::write_scratch_file(ui::available_file_name(), data, size);

	std::unordered_set<std::string> names;
	if (read(path, names) != ui::available_file_state::USABLE)
	{
		VEXO_FUZZ_CHECK(names.empty());
		return 0;
	}

	std::string text = "#\n" + ui::available_file_version_line() + "\n#\n\n";
	for (const std::string &name : names)
	{
		VEXO_FUZZ_CHECK(!name.empty() && (name.size() <= ui::AVAILABLE_FILE_LINE_MAX));
		VEXO_FUZZ_CHECK((name.front() != '#') && (name.front() != '['));
		VEXO_FUZZ_CHECK(name.find_first_of(" \t\r\n\v\f") != 0);
		VEXO_FUZZ_CHECK(name.find_last_not_of(" \t\r\n\v\f") == name.size() - 1);
		text.append(name).append(1, '\n');
	}
	const std::string again = vexo_fuzz::write_scratch_file(ui::available_file_name(), text.data(), text.size());
	std::unordered_set<std::string> reread;
	VEXO_FUZZ_CHECK(read(again, reread) == ui::available_file_state::USABLE);
	VEXO_FUZZ_CHECK(reread == names);
	return 0;
}
