#include "floppy.h"

#include "machine.h"
#include "softlist_dev.h"

#include "openflags.h"
#include "zippath.h"

floppy_image_device::floppy_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_image_interface(mconfig, *this)
{
	m_extensions_text[0] = '\0';
	seterror(IMAGE_ERROR_INVALID_IMAGE, nullptr);
}

floppy_image_device::~floppy_image_device()
{
	while (m_format_list)
	{
		floppy_image_format_t *const next = m_format_list->next;
		delete m_format_list;
		m_format_list = next;
	}
}

void floppy_image_device::set_formats(const floppy_format_type *formats)
{
	m_extensions_text[0] = '\0';
	m_format_list = nullptr;
	for (int i = 0; formats[i]; ++i)
	{
		floppy_image_format_t *const format = formats[i]();
		if (!m_format_list)
			m_format_list = format;
		else
			m_format_list->append(format);
		add_format(format->name(), format->description(), format->extensions(), "");
		image_specify_extension(m_extensions_text, sizeof(m_extensions_text), format->extensions());
	}
}

const software_list_loader &floppy_image_device::get_software_list_loader() const
{
	return image_software_list_loader::instance();
}

void floppy_image_device::device_start()
{
	setup_characteristics();
}

// the first of the best scores wins; nothing scoring above 0 gives null
floppy_image_format_t *floppy_image_device::best_format(io_generic &io) const
{
	int best = 0;
	floppy_image_format_t *choice = nullptr;
	for (floppy_image_format_t *format = m_format_list; format; format = format->next)
	{
		const int score = format->identify(&io, m_form_factor);
		if (score > best)
		{
			best = score;
			choice = format;
		}
	}
	return choice;
}

floppy_image_format_t *floppy_image_device::identify(std::string filename)
{
	util::core_file::ptr fd;
	std::string revised_path;
	if (util::zippath_fopen(filename, OPEN_FLAG_READ, fd, revised_path) != osd_file::error::NONE)
	{
		seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to open the image file");
		return nullptr;
	}
	io_generic io{ &corefile_ioprocs_noclose, fd.get(), 0xff };
	return best_format(io);
}

image_init_result floppy_image_device::call_load()
{
	io_generic io{ &image_ioprocs, static_cast<device_image_interface *>(this), 0xff };
	floppy_image_format_t *const format = best_format(io);
	if (!format)
	{
		seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to identify the image format");
		return image_init_result::FAIL;
	}

	m_image = std::make_unique<floppy_image>(m_tracks, m_sides, m_form_factor);
	if (!format->load(&io, m_form_factor, m_image.get()))
	{
		seterror(IMAGE_ERROR_UNSUPPORTED, "Incompatible image format or corrupted data");
		m_image.reset();
		return image_init_result::FAIL;
	}

	m_load_format = format;
	m_write_format = is_readonly() ? nullptr : format;
	m_image_dirty = false;
	return m_load_cb ? m_load_cb(this) : image_init_result::PASS;
}

image_init_result floppy_image_device::call_create(int format_type, util::option_resolution *format_options)
{
	(void)format_type;
	(void)format_options;
	m_image = std::make_unique<floppy_image>(m_tracks, m_sides, m_form_factor);
	m_write_format = nullptr;
	// an empty name matches no extension
	if (!basename().empty())
	{
		for (floppy_image_format_t *format = m_format_list; format; format = format->next)
		{
			if (format->supports_save() && format->extension_matches(basename().c_str()))
			{
				m_write_format = format;
				return image_init_result::PASS;
			}
		}
	}
	seterror(IMAGE_ERROR_INVALID_IMAGE, "Unable to identify the image format");
	return image_init_result::FAIL;
}

void floppy_image_device::call_unload()
{
	if (m_image)
	{
		if (m_image_dirty)
			commit_image();
		m_image.reset();
	}
	if (m_unload_cb)
		m_unload_cb(this);
}

void floppy_image_device::commit_image()
{
	m_image_dirty = false;
	// with no file open there is nothing to write into
	if (!m_write_format || !m_write_format->supports_save() || !m_image || !is_loaded())
		return;
	const osd_file::error err = image_core_file().truncate(0);
	if ((err != osd_file::error::NONE) && has_running_machine())
	{
		const char *const text = "Error, unable to truncate image: %d";
		machine().popmessage(text, int(err));
	}
	io_generic io{ &image_ioprocs, static_cast<device_image_interface *>(this), 0xff };
	m_write_format->save(&io, m_image.get());
}

void floppy_image_device::setup_write(floppy_image_format_t *output_format)
{
	m_write_format = output_format;
	m_image_dirty = false;
	if (m_write_format && m_write_format->supports_save())
		commit_image();
}
