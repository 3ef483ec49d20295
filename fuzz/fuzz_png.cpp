// PNG images from outside: the header check, reading, widening to 8 bits and
// conversion to a bitmap, and the one-call reader. An image that reads must
// survive being written and read again pixel for pixel.
#include "fuzz_support.h"

#include "png.h"

namespace {

// Round trips are for images small enough to keep the fuzzer quick.
constexpr s64 MAX_ROUND_TRIP_PIXELS = 1 << 16;

util::core_file::ptr ram_file(const std::uint8_t *data, std::size_t size)
{
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	return file;
}

void round_trip(const bitmap_argb32 &bitmap)
{
	if (s64(bitmap.width()) * bitmap.height() > MAX_ROUND_TRIP_PIXELS)
		return;

	const std::string path = vexo_fuzz::scratch_directory() + "/output.png";
	util::core_file::ptr output;
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_READ, output) == osd_file::error::NONE);
	VEXO_FUZZ_CHECK(png_write_bitmap(*output, nullptr, bitmap, 0, nullptr) == png_error::NONE);
	output.reset();

	util::core_file::ptr input;
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_READ, input) == osd_file::error::NONE);
	bitmap_argb32 reread;
	VEXO_FUZZ_CHECK(png_read_bitmap(*input, reread) == png_error::NONE);
	VEXO_FUZZ_CHECK((reread.width() == bitmap.width()) && (reread.height() == bitmap.height()));
	for (s32 y = 0; y < bitmap.height(); y++)
	{
		for (s32 x = 0; x < bitmap.width(); x++)
		{
			VEXO_FUZZ_CHECK(reread.pix(y, x) == bitmap.pix(y, x));
		}
	}
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();

	(void)png_info::verify_header(*ram_file(data, size));

	png_info info;
	if (info.read_file(*ram_file(data, size)) == png_error::NONE)
	{
		bitmap_argb32 bitmap;
		bool hasalpha = false;
		if ((info.expand_buffer_8bit() == png_error::NONE) && (info.copy_to_bitmap(bitmap, hasalpha) == png_error::NONE))
			round_trip(bitmap);
	}
	info.free_data();

	bitmap_argb32 bitmap;
	(void)png_read_bitmap(*ram_file(data, size), bitmap);
	return 0;
}
