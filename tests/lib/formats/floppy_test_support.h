// Helpers of the floppy format tests: a file held in memory behind the image
// handle, and level buffers packed into the bit streams the readers take.
#ifndef VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H

#include "flopimg.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace floppy_test {

using memory_file = io_memory_file;
inline const io_procs &memory_procs = memory_ioprocs;

// a handle over its own file, with the floppy formats' filler
struct memory_io
{
	memory_file file;
	io_generic io{ &memory_procs, &file, 0xff };

	memory_io() = default;
	explicit memory_io(std::vector<u8> bytes) { file.bytes = std::move(bytes); }
	memory_io(const memory_io &) = delete;
	memory_io &operator=(const memory_io &) = delete;
};

// a handler of no format of its own, for the track builders and readers of
// the base class
class plain_format : public floppy_image_format_t
{
public:
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "plain"; }
	const char *description() const override { return "Plain tracks"; }
	const char *extensions() const override { return "trk"; }
	bool supports_save() const override { return false; }
};

// the level cells as bits, MG_1 a 1, packed most significant first
inline std::vector<u8> pack_levels(const std::vector<u32> &levels)
{
	std::vector<u8> bits((levels.size() + 7) / 8, 0);
	for (std::size_t i = 0; i < levels.size(); ++i)
		if ((levels[i] & floppy_image::MG_MASK) == floppy_image::MG_1)
			bits[i / 8] |= u8(0x80 >> (i % 8));
	return bits;
}

inline int stream_bit(const std::vector<u8> &bits, int i) { return (bits[i / 8] >> (7 - (i % 8))) & 1; }

} // namespace floppy_test

#endif // VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H
