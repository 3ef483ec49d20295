/*
 * Drives the menu that puts an image into a floppy drive, as a state machine that handle()
 * advances while submenus report back through members. An existing file passes from hook_load
 * through the access-mode choice, and a new image through the format choice, before do_load_create
 * acts on the collected paths and write format. Those members outlive each step and are cleared
 * when the file selector state runs.
 */
#include "ui/floppycntrl.h"

#include "ui/filecreate.h"
#include "ui/ui.h"

#include "language.h"

#include "imagedev/floppy.h"

#include "machine/machine.h"

#include "openflags.h"
#include "zippath.h"

namespace ui {

namespace {

// Walks the linked list to its end, so a null list counts as zero.
int count_formats(const floppy_image_format_t *format)
{
	int count = 0;
	for ( ; format; format = format->next)
		++count;
	return count;
}

} // anonymous namespace

// m_drive must be declared before m_write_formats, because the array is sized from the drive's
// format list. It has one slot for each format, enough for any subset that can save.
menu_control_floppy_image::menu_control_floppy_image(vexo_ui_manager &mui, render_container &container, device_image_interface &image)
	: menu_control_device_image(mui, container, image)
	, m_drive(dynamic_cast<floppy_image_device &>(image))
	, m_write_formats(new floppy_image_format_t *[std::size_t(count_formats(m_drive.get_formats()))]())
	, m_read_format(nullptr)
	, m_write_format(nullptr)
{
}

menu_control_floppy_image::~menu_control_floppy_image() = default;

// An empty m_source_path means create the target. Otherwise the source is loaded, and a non-empty
// target then receives the writes. A failure shows the image's error and returns before the write
// format reaches the drive.
void menu_control_floppy_image::do_load_create()
{
	bool failed;
	if (m_source_path.empty())
	{
		failed = m_image.create(m_target_path, nullptr, nullptr) != image_init_result::PASS;
	}
	else
	{
		failed = m_image.load(m_source_path) != image_init_result::PASS;
		if (!failed && !m_target_path.empty())
			failed = m_image.reopen_for_write(m_target_path) != IMAGE_ERROR_NONE;
	}
	if (failed)
	{
		const char *const format = "Error: %s";   // shown untranslated
		machine().popmessage(format, m_image.error());
		return;
	}
	if (m_write_format)
		m_drive.setup_write(m_write_format);
}

void menu_control_floppy_image::hook_load(const std::string &filename)
{
	m_source_path = filename;
	m_read_format = m_drive.identify(filename);
	if (!m_read_format)
	{
		const char *const format = "Error: %s\n";
		machine().popmessage(format, m_image.error());
		stack_pop();
		return;
	}

	// Read-write in place is offered only if the format can save and the file itself opens for
	// writing.
	bool can_in_place = m_read_format->supports_save();
	if (can_in_place)
	{
		// only a test: the file is closed again at once
		util::core_file::ptr file;
		std::string revised_path;
		can_in_place = util::zippath_fopen(filename, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, revised_path) == osd_file::error::NONE;
	}
	m_submenu_result = -1;
	m_rw_result = menu_select_rw::result::NO_CHOICE;
	stack_push<menu_select_rw>(ui(), container(), can_in_place, m_rw_result);
	m_state = AWAIT_ACCESS_MODE;
}

void menu_control_floppy_image::handle()
{
	switch (m_state)
	{
	case OPEN_FILE_SELECTOR:
		// a file chosen before, or a name and format, must not carry over
		// into what the user does next in the selector
		m_source_path.clear();
		m_target_path.clear();
		m_write_format = nullptr;
		menu_control_device_image::handle();
		break;

	case CREATE_NEW_IMAGE:
		{
			// Two passes put the formats matching the extension first, and each saving format
			// lands in just one pass. With five formats, three able to save and one of those
			// matching, matching is 1, total is 3 and slot 0 holds the match.
			int total = 0;
			for (floppy_image_format_t *format = m_drive.get_formats(); format; format = format->next)
				if (format->supports_save() && format->extension_matches(m_current_file.c_str()))
					m_write_formats[total++] = format;
			const int matching = total;
			for (floppy_image_format_t *format = m_drive.get_formats(); format; format = format->next)
				if (format->supports_save() && !format->extension_matches(m_current_file.c_str()))
					m_write_formats[total++] = format;
			m_submenu_result = -1;
			stack_push<menu_select_format>(ui(), container(), m_write_formats.get(), matching, total, &m_submenu_result);
			m_state = AWAIT_FORMAT_CHOICE;
		}
		break;

	case AWAIT_FORMAT_CHOICE:
		// The -1 set before the push is still there, so no format was picked. The selector state
		// runs at once through the nested call.
		if (m_submenu_result == -1)
		{
			m_state = OPEN_FILE_SELECTOR;
			handle();
			break;
		}
		m_target_path = util::zippath_combine(m_current_directory, m_current_file);
		m_write_format = m_write_formats[m_submenu_result];
		do_load_create();
		stack_pop();
		break;

	case AWAIT_ACCESS_MODE:
		m_submenu_result = int(m_rw_result);
		switch (m_rw_result)
		{
		case menu_select_rw::result::READ_ONLY:
			do_load_create();
			m_drive.setup_write(nullptr);
			stack_pop();
			break;
		case menu_select_rw::result::READ_WRITE:
			// Must precede do_load_create, which hands m_write_format to the drive.
			m_write_format = m_read_format;
			do_load_create();
			stack_pop();
			break;
		case menu_select_rw::result::WRITE_OTHER_IMAGE:
			// m_source_path stays set here, so a later do_load_create loads that file before
			// redirecting writes to the new one.
			stack_push<menu_file_create>(ui(), container(), &m_image, m_current_directory, m_current_file, m_create_ok);
			m_state = AWAIT_NEW_IMAGE_NAME;
			break;
		case menu_select_rw::result::WRITE_DIFF:
			machine().popmessage(TR("Sorry, diffs are not supported yet\n"));
			stack_pop();
			break;
		case menu_select_rw::result::NO_CHOICE:
			m_state = OPEN_FILE_SELECTOR;
			break;
		}
		break;

	default:
		menu_control_device_image::handle();
		break;
	}
}

} // namespace ui
