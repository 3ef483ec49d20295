// The floppy disk drive as an image device: it mounts an image file through
// the best-scoring handler of its format list, keeps the disk as a flux
// image, and writes it back through the chosen write format. The drive types
// derive from it and give the geometry, the variants they take and their
// software-list interface.
#ifndef VEXO_DEVICES_IMAGEDEV_FLOPPY_H
#define VEXO_DEVICES_IMAGEDEV_FLOPPY_H

#include "device.h"
#include "diimage.h"

#include "flopimg.h"

#include <functional>
#include <memory>
#include <string>

class floppy_image_device : public device_t, public device_image_interface
{
public:
	using load_cb = std::function<image_init_result (floppy_image_device *)>;
	using unload_cb = std::function<void (floppy_image_device *)>;

	~floppy_image_device() override;

	// a null-terminated array of creators; called once, before the machine starts
	void set_formats(const floppy_format_type *formats);
	void setup_load_cb(load_cb callback) { m_load_cb = std::move(callback); }
	void setup_unload_cb(unload_cb callback) { m_unload_cb = std::move(callback); }

	// the head of the list; each handler knows the next
	floppy_image_format_t *get_formats() const { return m_format_list; }
	floppy_image_format_t *get_load_format() const { return m_load_format; }
	// the handler that scores best for the file at the path, or null; a path
	// that cannot be opened also sets the image error
	floppy_image_format_t *identify(std::string filename);
	// null: nothing is written back; a format that saves writes the image at once
	void setup_write(floppy_image_format_t *output_format);
	void commit_image();

	u32 get_form_factor() const { return m_form_factor; }
	u32 get_variant() const { return m_image ? m_image->get_variant() : 0; }
	// the flux image of the mounted disk; null when none
	floppy_image *get_image() const { return m_image.get(); }

	virtual void handled_variants(u32 *variants, int &var_count) const = 0;

	image_init_result call_load() override;
	image_init_result call_create(int format_type, util::option_resolution *format_options) override;
	void call_unload() override;

	iodevice_t image_type() const noexcept override { return IO_FLOPPYDISK; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return true; }
	bool is_creatable() const noexcept override { return true; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *file_extensions() const noexcept override { return m_extensions_text; }
	const software_list_loader &get_software_list_loader() const override;

protected:
	floppy_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;

	// sets tracks, sides and form factor
	virtual void setup_characteristics() = 0;

	int m_tracks = 0;
	int m_sides = 0;
	u32 m_form_factor = 0;

private:
	floppy_image_format_t *best_format(io_generic &io) const;

	floppy_image_format_t *m_load_format = nullptr;
	floppy_image_format_t *m_write_format = nullptr;
	std::unique_ptr<floppy_image> m_image;
	char m_extensions_text[256];
	floppy_image_format_t *m_format_list = nullptr;
	bool m_image_dirty = false;
	load_cb m_load_cb;
	unload_cb m_unload_cb;
};

#endif // VEXO_DEVICES_IMAGEDEV_FLOPPY_H
