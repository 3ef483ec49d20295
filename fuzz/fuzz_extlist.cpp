// Extension lists and file names as the floppy formats and the image
// devices compare them: the first line is a list, the second a file name or
// extension, the rest a second list to merge. A case-sensitive match of a
// name's (non-empty) extension must also be a case-insensitive one, and
// merging is bounded and leaves a list unchanged when merged again.
#include "fuzz_support.h"

#include "flopimg.h"
#include "imageutl.h"

#include <cstring>
#include <string>

namespace {

class listed_format : public floppy_image_format_t
{
public:
	explicit listed_format(const char *extensions) : m_extensions(extensions) { }
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "fuzz"; }
	const char *description() const override { return "Fuzz"; }
	const char *extensions() const override { return m_extensions; }
	bool supports_save() const override { return false; }

private:
	const char *m_extensions;
};

// up to the first NUL, as the C strings of the code under test end there
std::string c_string(std::string_view field)
{
	return std::string(field.substr(0, field.find('\0')));
}

void merge_bounded(char *buffer, std::size_t size, const std::string &list)
{
	image_specify_extension(buffer, size, list.c_str());
	VEXO_FUZZ_CHECK(std::memchr(buffer, '\0', size) != nullptr);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::input_cursor input(data, size);
	const std::string list = c_string(input.take_line());
	const std::string name = c_string(input.take_line());
	const std::string other = c_string(input.rest());

	const listed_format format(list.c_str());
	const bool exact = format.extension_matches(name.c_str());
	const char *const dot = std::strrchr(name.c_str(), '.');
	// an empty extension is the exception: only the format's rule counts
	// empty entries between and after commas
	VEXO_FUZZ_CHECK(!exact || (dot && (!dot[1] || image_find_extension(list.c_str(), dot + 1))));
	(void)image_find_extension(list.c_str(), name.c_str());

	// a buffer small enough that long lists are cut, and one of the drives' size
	for (std::size_t buffer_size : { std::size_t(8), std::size_t(256) })
	{
		char buffer[256];
		std::memset(buffer, 0x55, sizeof(buffer));
		buffer[0] = '\0';
		merge_bounded(buffer, buffer_size, list);
		merge_bounded(buffer, buffer_size, other);
		const std::string merged(buffer);
		merge_bounded(buffer, buffer_size, other);
		VEXO_FUZZ_CHECK(merged == buffer);
		for (std::size_t i = buffer_size; i < sizeof(buffer); ++i)
			VEXO_FUZZ_CHECK(u8(buffer[i]) == 0x55);
	}
	return 0;
}
