#include "ui/filecreate.h"

#include "ui/ui.h"
#include "ui/utf8edit.h"

#include "language.h"

#include "device/diimage.h"
#include "flopimg.h"
#include "input/inputtype.h"

#include "corestr.h"
#include "osdfile.h"
#include "unicode.h"

#include <cstdint>
#include <utility>

namespace ui {

namespace {

// the references of the name and creation rows, and of the answers
enum : std::uintptr_t { ITEMREF_NEW_IMAGE_NAME = 1, ITEMREF_CREATE = 2, ITEMREF_NO = 4, ITEMREF_YES = 5 };

void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

constexpr std::size_t NAME_RESERVE = 1024;

} // anonymous namespace

//-------------------------------------------------
//  the overwrite question
//-------------------------------------------------

menu_confirm_save_as::menu_confirm_save_as(vexo_ui_manager &mui, render_container &container, bool *yes)
	: menu(mui, container)
	, m_yes(yes)
{
	*m_yes = false;
}

menu_confirm_save_as::~menu_confirm_save_as() = default;

void menu_confirm_save_as::populate(float &, float &)
{
	item_append(TR("File Already Exists - Override?"), std::string(), FLAG_DISABLED, nullptr);
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("No"), std::string(), 0, ref_of(ITEMREF_NO));
	item_append(TR("Yes"), std::string(), 0, ref_of(ITEMREF_YES));
}

void menu_confirm_save_as::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT))
	{
		if (ev->itemref == ref_of(ITEMREF_YES))
			*m_yes = true;
		stack_pop();
	}
}

//-------------------------------------------------
//  the new image's name
//-------------------------------------------------

menu_file_create::menu_file_create(vexo_ui_manager &mui, render_container &container, device_image_interface *image,
		std::string &current_directory, std::string &current_file, bool &ok)
	: menu(mui, container)
	, m_ok(ok)
	, m_image(image)
	, m_current_directory(current_directory)
	, m_current_file(current_file)
{
	(void)m_image;
	m_ok = true;
	m_filename.reserve(NAME_RESERVE);
	m_filename = core_filename_extract_base(current_file, false);
}

menu_file_create::~menu_file_create() = default;

bool menu_file_create::has_extension(const std::string &name)
{
	const std::size_t dot = name.find('.');
	return (dot != std::string::npos) && (dot + 1 < name.size());
}

void menu_file_create::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	extra_text_render(top, bottom, x1, y1, x2, y2, m_current_directory.c_str(), nullptr);
}

void menu_file_create::populate(float &customtop, float &)
{
	// the marker follows the selection: the menu is rebuilt when it moves
	std::string name = m_filename;
	if (m_name_selected)
		name.push_back('_');
	item_append(TR("New Image Name:"), std::move(name), 0, ref_of(ITEMREF_NEW_IMAGE_NAME));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Create"), std::string(), 0, ref_of(ITEMREF_CREATE));
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_file_create::handle()
{
	const event *const ev = process(0);
	if (ev)
	{
		if (ev->iptkey == IPT_UI_CANCEL)
		{
			m_ok = false;
			return;
		}
		if ((ev->iptkey == IPT_SPECIAL) && (get_selection_ref() == ref_of(ITEMREF_NEW_IMAGE_NAME)))
		{
			const char32_t ch = ev->unichar;
			if ((ch == 8) || (ch == 0x7f))
			{
				remove_last_utf8_char(m_filename);
			}
			else if ((ch > 31) && osd_is_valid_filename_char(ch))
			{
				m_filename += utf8_from_uchar(ch);
			}
			reset(reset_options::REMEMBER_POSITION);
			return;
		}
		if ((ev->iptkey == IPT_UI_SELECT) && ((ev->itemref == ref_of(ITEMREF_NEW_IMAGE_NAME)) || (ev->itemref == ref_of(ITEMREF_CREATE))))
		{
			if (has_extension(m_filename))
			{
				m_current_file = m_filename;
				stack_pop();
			}
			else
			{
				ui().popup_time_string(1, TR("Please enter a file extension too"));
			}
			return;
		}
	}
	const bool name_selected = get_selection_ref() == ref_of(ITEMREF_NEW_IMAGE_NAME);
	if (name_selected != m_name_selected)
	{
		m_name_selected = name_selected;
		reset(reset_options::REMEMBER_POSITION);
	}
}

//-------------------------------------------------
//  the format of a new floppy image
//-------------------------------------------------

menu_select_format::menu_select_format(vexo_ui_manager &mui, render_container &container, floppy_image_format_t **formats,
		int matching_count, int total_count, int *result)
	: menu(mui, container)
	, m_formats(formats)
	, m_matching_count(matching_count)
	, m_total_count(total_count)
	, m_result(result)
{
}

menu_select_format::~menu_select_format() = default;

void menu_select_format::populate(float &, float &)
{
	item_append(TR("Select image format"), std::string(), FLAG_DISABLED, nullptr);
	for (int i = 0; i < m_total_count; ++i)
	{
		if ((i == m_matching_count) && (m_matching_count > 0))
			item_append(menu_item_type::SEPARATOR);
		const floppy_image_format_t &format = *m_formats[i];
		// the first format's reference is the null value 0
		item_append(format.description(), format.name(), 0, ref_of(std::uintptr_t(i)));
	}
}

void menu_select_format::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT))
	{
		*m_result = int(reinterpret_cast<std::uintptr_t>(ev->itemref));
		stack_pop();
	}
}

} // namespace ui
