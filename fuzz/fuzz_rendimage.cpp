// Artwork pictures from outside, through the render loaders: detection, PNG
// loading, the alpha merge of a second PNG, and JPEG decoding through
// libjpeg with its errors returned to the loader. A load that fails leaves
// an empty bitmap; a merge never changes the bitmap's size.
#include "fuzz_support.h"

#include "machine/fileio.h"
#include "render/rendutil.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::write_scratch_file("picture", data, size);
	emu_file file(vexo_fuzz::scratch_directory(), OPEN_FLAG_READ);

	bitmap_argb32 bitmap;
	if (render_detect_image(file, nullptr, "picture") == IMAGE_KIND_PNG)
	{
		bool const alpha = render_load_png(bitmap, file, nullptr, "picture");
		VEXO_FUZZ_CHECK(!alpha || bitmap.valid());
		if (bitmap.valid())
		{
			s32 const width = bitmap.width();
			s32 const height = bitmap.height();
			static_cast<void>(render_load_png(bitmap, file, nullptr, "picture", true));
			VEXO_FUZZ_CHECK((bitmap.width() == width) && (bitmap.height() == height));
		}
	}
	else
	{
		render_load_jpeg(bitmap, file, nullptr, "picture");
		VEXO_FUZZ_CHECK(bitmap.valid() || (bitmap.width() == 0));
	}
	VEXO_FUZZ_CHECK(!file.is_open());
	return 0;
}
