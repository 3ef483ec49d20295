#include "floppy_fixture.h"

#include <cstring>
#include <string>

DEFINE_DEVICE_TYPE(FIXTURE_FLOPPY, fixture_floppy_device, "fixture_floppy", "Fixture 3.5\" Floppy Drive")

fixture_floppy_device::fixture_floppy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: floppy_image_device(mconfig, FIXTURE_FLOPPY, tag, owner, clock)
{
}

void fixture_floppy_device::handled_variants(u32 *variants, int &var_count) const
{
	var_count = 0;
	variants[var_count++] = floppy_image::DSDD;
	variants[var_count++] = floppy_image::DSHD;
}

void fixture_floppy_device::setup_characteristics()
{
	m_tracks = 80;
	m_sides = 2;
	m_form_factor = floppy_image::FORM_35;
}

namespace floppy_fixture {

namespace {

bool starts_with(io_generic *io, const char *signature)
{
	const std::size_t length = std::strlen(signature);
	char head[16];
	io_generic_read(io, head, 0, length);
	return !std::memcmp(head, signature, length);
}

// a mark on the first track of each side, so that the image holds data
bool mark_tracks(floppy_image *image)
{
	image->get_track_cells(0, 0).push_back(floppy_image::MG_A);
	image->get_track_cells(0, 1).push_back(floppy_image::MG_B);
	return true;
}

bool save_text(io_generic *io, const char *name)
{
	const std::string text = saved_text(name);
	io_generic_write(io, text.data(), 0, text.size());
	return true;
}

class raw_format : public floppy_image_format_t
{
public:
	int identify(io_generic *io, u32) override { return (io_generic_size(io) == RAW_IMAGE_SIZE) ? 100 : 0; }
	bool load(io_generic *, u32, floppy_image *image) override
	{
		image->set_variant(floppy_image::DSHD);
		return mark_tracks(image);
	}
	bool save(io_generic *io, floppy_image *) override { return save_text(io, name()); }
	const char *name() const override { return "fixraw"; }
	const char *description() const override { return "Fixture raw image"; }
	const char *extensions() const override { return "img,ima"; }
	bool supports_save() const override { return true; }
};

class signed_format : public floppy_image_format_t
{
public:
	int identify(io_generic *io, u32) override { return starts_with(io, "FIXDISK1") ? 100 : 0; }
	bool load(io_generic *, u32, floppy_image *image) override { return mark_tracks(image); }
	bool save(io_generic *io, floppy_image *) override { return save_text(io, name()); }
	const char *name() const override { return "fixsig"; }
	const char *description() const override { return "Fixture signed image"; }
	const char *extensions() const override { return "fix,IMG"; }
	bool supports_save() const override { return true; }
};

class readonly_format : public floppy_image_format_t
{
public:
	int identify(io_generic *io, u32) override { return starts_with(io, "FIXRO") ? 100 : 0; }
	bool load(io_generic *io, u32, floppy_image *image) override { return (io_generic_size(io) >= 16) && mark_tracks(image); }
	const char *name() const override { return "fixro"; }
	const char *description() const override { return "Fixture read-only image"; }
	const char *extensions() const override { return "ro"; }
	bool supports_save() const override { return false; }
};

} // anonymous namespace

const floppy_format_type all_formats[] = {
	&floppy_image_format_creator<raw_format>,
	&floppy_image_format_creator<signed_format>,
	&floppy_image_format_creator<readonly_format>,
	nullptr
};

const floppy_format_type readonly_formats[] = {
	&floppy_image_format_creator<readonly_format>,
	nullptr
};

std::string saved_text(const char *format_name)
{
	return std::string("saved as ") + format_name;
}

} // namespace floppy_fixture
