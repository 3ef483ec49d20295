// The floppy format fuzzers' file handle: reads come from the input, or
// from what was written when the handle has a copy.
#ifndef VEXO_FUZZ_FUZZ_FLOPPY_H
#define VEXO_FUZZ_FUZZ_FLOPPY_H

#include "imageutl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace floppy_fuzz {

// Lets format code seek, read, write and ask for the size with memory in place of a real file.
// Each callback recovers its handle through file_of, and a non-null written makes that vector the
// source of bytes and size instead of data. The handle owns neither buffer, so both must outlive
// it.
struct memory_file
{
	const std::uint8_t *data;
	std::size_t size;
	u64 position;
	std::vector<u8> *written;
};

inline memory_file &file_of(void *file) { return *static_cast<memory_file *>(file); }

inline const io_procs fuzz_procs = {
	nullptr,
	[] (void *file, s64 offset, int whence) {
		memory_file &f = file_of(file);
		const u64 size = f.written ? f.written->size() : f.size;
		// Not clamped to the size: a position past the end is kept, and reads there return 0.
		f.position = u64(((whence == SEEK_SET) ? 0 : (whence == SEEK_CUR) ? s64(f.position) : s64(size)) + offset);
		return 0;
	},
	[] (void *file, void *buffer, std::size_t length) {
		memory_file &f = file_of(file);
		const u8 *const bytes = f.written ? f.written->data() : f.data;
		const u64 size = f.written ? f.written->size() : f.size;
		// With size 10, position 8 and length 4, count is 2.
		const std::size_t count = (f.position < size) ? std::size_t(std::min<u64>(length, size - f.position)) : 0;
		if (count)
			std::memcpy(buffer, bytes + f.position, count);
		f.position += count;
		return count;
	},
	[] (void *file, const void *buffer, std::size_t length) {
		memory_file &f = file_of(file);
		// Needs a non-null written. It only grows: overwriting keeps the tail, and a gap left by
		// seeking is zero-filled.
		if (f.written->size() < (f.position + length))
			f.written->resize(std::size_t(f.position + length));
		if (length)
			std::memcpy(f.written->data() + f.position, buffer, length);
		f.position += length;
		return length;
	},
	[] (void *file) {
		memory_file &f = file_of(file);
		return u64(f.written ? f.written->size() : f.size);
	}
};

} // namespace floppy_fuzz

#endif // VEXO_FUZZ_FUZZ_FLOPPY_H
