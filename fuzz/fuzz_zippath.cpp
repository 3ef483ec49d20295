// Paths that run through archives. The first line of the input is a path
// inside the archive, the rest the archive itself: a 7-Zip archive when it
// starts with that format's signature, else a ZIP.
#include "fuzz_support.h"

#include "zippath.h"

#include <vector>

namespace {

// ".." would walk out of the scratch directory onto the host, which is not
// the archive path code under test.
bool leaves_archive(std::string_view path)
{
	std::size_t start = 0;
	while (start <= path.size())
	{
		std::size_t end = path.find_first_of("/\\", start);
		if (end == std::string_view::npos)
			end = path.size();
		if (path.substr(start, end - start) == "..")
			return true;
		start = end + 1;
	}
	return false;
}

void path_arithmetic(const std::string &inner)
{
	(void)util::zippath_parent(inner);
	(void)util::zippath_parent_basename(inner);
	for (const char *other : { ".", "..", "a", "/b", "c/" })
	{
		(void)util::zippath_combine(inner, other);
		(void)util::zippath_combine(other, inner);
	}
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::input_cursor input(data, size);
	const std::string inner(input.take_line());
	const std::string_view archive = input.rest();

	path_arithmetic(inner);
	if (inner.find('\0') != std::string::npos || leaves_archive(inner))
		return 0;

	const bool seven_zip = archive.substr(0, 6) == std::string_view("7z\xbc\xaf\x27\x1c", 6);
	const std::string archive_path = vexo_fuzz::write_scratch_file(seven_zip ? "input.7z" : "input.zip", archive.data(), archive.size());
	const std::string path = archive_path + '/' + inner;
	util::archive_file::cache_clear();

	util::core_file::ptr file;
	std::string revised;
	if (util::zippath_fopen(path, OPEN_FLAG_READ, file, revised) == osd_file::error::NONE)
	{
		std::vector<u8> buffer(4096);
		while (file->read(buffer.data(), u32(buffer.size())) == buffer.size()) { }
		file.reset();
	}
	// archives are read only
	VEXO_FUZZ_CHECK(util::zippath_fopen(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, revised) != osd_file::error::NONE);

	util::zippath_directory::ptr directory;
	if (util::zippath_directory::open(path, directory) == osd_file::error::NONE)
	{
		while (const osd::directory::entry *const entry = directory->readdir())
			(void)util::zippath_combine(path, entry->name);
		(void)directory->is_archive();
	}
	directory.reset();
	util::archive_file::cache_clear();
	return 0;
}
