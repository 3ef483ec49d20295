// Buffered files over host files or memory, with a text layer (byte-order
// marks, UTF-16/UTF-32 decoding, line reading, formatted output) and optional
// transparent zlib compression.
#ifndef VEXO_LIB_UTIL_COREFILE_H
#define VEXO_LIB_UTIL_COREFILE_H

#include "coretypes.h"
#include "openflags.h"
#include "osdfile.h"
#include "strformat.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace util {

class core_file
{
public:
	using ptr = std::unique_ptr<core_file>;

	// Each opener replaces what file held only on success.
	static osd_file::error open(const std::string &filename, u32 openflags, ptr &file);
	static osd_file::error open_ram(const void *data, std::size_t length, u32 openflags, ptr &file);
	static osd_file::error open_ram_copy(const void *data, std::size_t length, u32 openflags, ptr &file);
	// Takes a block from std::malloc; it is freed with the file, or at once
	// when no file can be made.
	static osd_file::error open_ram_owned(void *data, std::size_t length, u32 openflags, ptr &file);
	static osd_file::error open_proxy(core_file &file, ptr &proxy);

	// The block is allocated with malloc; the caller frees it.
	static osd_file::error load(const std::string &filename, void **data, u32 &length);
	static osd_file::error load(const std::string &filename, std::vector<u8> &data);

	virtual ~core_file() = default;

	// Level > 0 starts compressing (write-only files) or decompressing
	// (read-only files) from the current position; level 0 stops.
	virtual osd_file::error compress(int level) = 0;

	// whence: 0 from the start, 1 from the current position, 2 from the end.
	// Returns 0 on success.
	virtual int seek(s64 offset, int whence) = 0;
	virtual u64 tell() const = 0;
	virtual bool eof() const = 0;
	virtual u64 size() const = 0;

	virtual u32 read(void *buffer, u32 length) = 0;
	// The host's reason for the first read it refused (a read that came back
	// short for it returns what it had), 0 while none was refused.
	virtual int read_error() const noexcept { return 0; }
	// One byte of the UTF-8 form of the text per call, -1 at the end.
	virtual int getc() = 0;
	virtual int ungetc(int c) = 0;
	// Every line comes back ending in 0x0D, whatever line end the file uses.
	virtual char *gets(char *s, int n) = 0;
	// The whole content in memory, or nullptr when it cannot be had.
	virtual const void *buffer() = 0;

	virtual u32 write(const void *buffer, u32 length) = 0;
	virtual int puts(const char *s) = 0;
	virtual int vprintf(const util::detail::format_argument_pack<std::ostream> &args) = 0;
	virtual osd_file::error truncate(u64 offset) = 0;
	// A write the host refused is remembered: this, sync(), close() and
	// compress(0) report the first one from then on, errno at its reason.
	virtual osd_file::error flush() = 0;
	// Flushes and has the host store the file's data; a file without a host
	// file only flushes.
	virtual osd_file::error sync() { return flush(); }
	// Finishes a compressed stream and closes the host file, reporting the
	// first failure on the way, after which the file reads and writes
	// nothing; a file without a host file only flushes.
	virtual osd_file::error close() { return flush(); }
	// Deletes the host file this open made new (see osd_file), closed or
	// not; nothing else is ever removed. True when it went.
	virtual bool remove_if_created() { return false; }

	template <typename Format, typename... Params>
	int printf(Format &&fmt, Params &&... args)
	{
		return vprintf(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}

protected:
	core_file() = default;
	core_file(const core_file &) = delete;
	core_file &operator=(const core_file &) = delete;
};

} // namespace util

std::string core_filename_extract_base(const std::string &name, bool strip_extension = false);
std::string core_filename_extract_extension(const std::string &filename, bool strip_period = false);
bool core_filename_ends_with(const std::string &filename, const std::string &extension);

#endif // VEXO_LIB_UTIL_COREFILE_H
