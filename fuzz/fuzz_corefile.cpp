// Core files read as text, whatever byte-order mark they start with: from
// memory and from disk, character by character and line by line through
// buffers of several sizes, which must all give the same text; and read
// through decompression.
#include "fuzz_support.h"

#include "corefile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

util::core_file::ptr opened(osd_file::error err, util::core_file::ptr &&file)
{
	VEXO_FUZZ_CHECK(err == osd_file::error::NONE);
	return std::move(file);
}

util::core_file::ptr ram_file(const std::uint8_t *data, std::size_t size)
{
	util::core_file::ptr file;
	const osd_file::error err = util::core_file::open_ram(data, size, OPEN_FLAG_READ, file);
	return opened(err, std::move(file));
}

util::core_file::ptr disk_file(const std::string &path)
{
	util::core_file::ptr file;
	const osd_file::error err = util::core_file::open(path, OPEN_FLAG_READ, file);
	return opened(err, std::move(file));
}

// Every line end comes back as 0x0D, as gets gives it.
std::string text_by_getc(util::core_file &file)
{
	std::string text;
	for (int c = file.getc(); c != -1; c = file.getc())
	{
		if (c == 0x0d)
		{
			const int next = file.getc();
			if ((next != 0x0a) && (next != -1))
				file.ungetc(next);
			c = 0x0d;
		}
		text += char((c == 0x0a) ? 0x0d : c);
	}
	return text;
}

std::string text_by_gets(util::core_file &file, int buffer_size)
{
	std::vector<char> buffer(std::size_t(buffer_size) + 1);
	buffer[std::size_t(buffer_size)] = 0x55;
	std::string text;
	while (file.gets(buffer.data(), buffer_size))
	{
		VEXO_FUZZ_CHECK(buffer[std::size_t(buffer_size)] == 0x55);
		text += buffer.data();
	}
	return text;
}

void read_compressed(const std::string &path)
{
	util::core_file::ptr file = disk_file(path);
	if (file->compress(1) != osd_file::error::NONE)
		return;
	std::vector<u8> buffer(1000);
	u64 total = 0;
	for (u32 got; (got = file->read(buffer.data(), u32(buffer.size()))) != 0; total += got)
	{
		// input is bounded, and so is what it may inflate to
		if (total > (u64(64) << 20))
			break;
	}
	(void)file->eof();
	(void)file->compress(0);
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string reference = text_by_getc(*ram_file(data, size));
	// lines hold no NUL, and text with one compares only up to it
	const bool comparable = reference.find('\0') == std::string::npos;
	for (const int buffer_size : { 2, 3, 5, 4096 })
	{
		const std::string by_lines = text_by_gets(*ram_file(data, size), buffer_size);
		VEXO_FUZZ_CHECK(!comparable || (by_lines == reference));
	}

	const std::string path = vexo_fuzz::write_scratch_file("input.txt", data, size);
	const std::string from_disk = text_by_gets(*disk_file(path), 4096);
	VEXO_FUZZ_CHECK(!comparable || (from_disk == reference));
	VEXO_FUZZ_CHECK(text_by_getc(*disk_file(path)) == reference);

	util::core_file::ptr file = disk_file(path);
	VEXO_FUZZ_CHECK(file->size() == size);
	const void *const whole = file->buffer();
	VEXO_FUZZ_CHECK(!size || (whole && !std::memcmp(whole, data, size)));
	file.reset();

	read_compressed(path);
	return 0;
}
