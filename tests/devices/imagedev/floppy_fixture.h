// A 3.5-inch, 80-track, two-sided drive type for the tests and three small
// image formats: "fixraw" knows a raw 1,474,560-byte image by its size,
// "fixsig" an image starting with "FIXDISK1", and "fixro", which cannot
// save, one starting with "FIXRO" (and fails to load one shorter than 16
// bytes). Each format that saves writes "saved as <name>" over the file, so
// a test sees which format wrote an image back.
#ifndef VEXO_TESTS_DEVICES_IMAGEDEV_FLOPPY_FIXTURE_H
#define VEXO_TESTS_DEVICES_IMAGEDEV_FLOPPY_FIXTURE_H

#include "imagedev/floppy.h"

#include "flopimg.h"

#include <string>

DECLARE_DEVICE_TYPE(FIXTURE_FLOPPY, fixture_floppy_device)

class fixture_floppy_device : public floppy_image_device
{
public:
	fixture_floppy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void handled_variants(u32 *variants, int &var_count) const override;
	const char *image_interface() const noexcept override { return "floppy_3_5"; }

protected:
	void setup_characteristics() override;
};

namespace floppy_fixture {

constexpr u64 RAW_IMAGE_SIZE = 1'474'560;

// fixraw, fixsig, fixro
extern const floppy_format_type all_formats[];
// fixro alone: a drive that cannot save anything
extern const floppy_format_type readonly_formats[];

// the text a format that saves writes
std::string saved_text(const char *format_name);

} // namespace floppy_fixture

#endif // VEXO_TESTS_DEVICES_IMAGEDEV_FLOPPY_FIXTURE_H
