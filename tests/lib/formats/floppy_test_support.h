// Helpers of the floppy format tests: a file held in memory behind the image
// handle, and level buffers packed into the bit streams the readers take.
#ifndef VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H

#include "flopimg.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace floppy_test {

struct memory_file
{
	std::vector<u8> bytes;
	u64 position = 0;
};

inline memory_file &file_of(void *file) { return *static_cast<memory_file *>(file); }

inline const io_procs memory_procs = {
	nullptr,
	[] (void *file, s64 offset, int whence) {
		memory_file &f = file_of(file);
		const s64 base = (whence == SEEK_SET) ? 0 : (whence == SEEK_CUR) ? s64(f.position) : s64(f.bytes.size());
		f.position = u64(base + offset);
		return 0;
	},
	[] (void *file, void *buffer, std::size_t length) {
		memory_file &f = file_of(file);
		const std::size_t count = (f.position < f.bytes.size()) ? std::min<std::size_t>(length, std::size_t(f.bytes.size() - f.position)) : 0;
		if (count)
			std::memcpy(buffer, f.bytes.data() + f.position, count);
		f.position += count;
		return count;
	},
	[] (void *file, const void *buffer, std::size_t length) {
		memory_file &f = file_of(file);
		if (f.bytes.size() < (f.position + length))
			f.bytes.resize(std::size_t(f.position + length));
		if (length)
			std::memcpy(f.bytes.data() + f.position, buffer, length);
		f.position += length;
		return length;
	},
	[] (void *file) { return u64(file_of(file).bytes.size()); }
};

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

// the cells of a revolution from the shortest flux interval of a track: 2
// cells in MFM, 1 in FM; the intervals at the revolution's ends may be cut
inline int revolution_cells(floppy_image &image, int track, int head, int cells_per_shortest)
{
	const std::vector<u32> &cells = image.get_track_cells(track, head);
	u32 shortest = ~0U;
	for (std::size_t i = 2; (i + 1) < cells.size(); ++i)
		shortest = std::min(shortest, (cells[i] & floppy_image::TIME_MASK) - (cells[i - 1] & floppy_image::TIME_MASK));
	return int((2.0 * floppy_image::REVOLUTION_UNITS * cells_per_shortest / shortest + 1) / 2);
}

inline int stream_bit(const std::vector<u8> &bits, int i) { return (bits[i / 8] >> (7 - (i % 8))) & 1; }

} // namespace floppy_test

#endif // VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H
