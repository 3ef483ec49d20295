/*
 * Collects a barcode digit by digit in a buffer that outlives the rows, which are rebuilt from it
 * at the start of every handle() pass. Key events then step between readers, edit the buffer or
 * send it to the current reader.
 */
#include "ui/barcode.h"

#include "ui/ui.h"
#include "ui/utf8edit.h"

#include "language.h"

#include "input/inputtype.h"

#include "strformat.h"
#include "unicode.h"

#include <cstdint>

namespace ui {

namespace {

// the rows' references
enum : std::uintptr_t { ITEMREF_NEW_BARCODE = 1, ITEMREF_ENTER_BARCODE = 2, ITEMREF_SELECT_READER = 3 };

void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

constexpr int INVALID_POPUP_SECONDS = 5;

} // anonymous namespace

menu_barcode_reader::menu_barcode_reader(vexo_ui_manager &mui, render_container &container, barcode_reader_device *device)
	: menu_device_control<barcode_reader_device>(mui, container, device)
{
}

menu_barcode_reader::~menu_barcode_reader() = default;

void menu_barcode_reader::populate(float &customtop, float &)
{
	// Without a reader there are no rows, and handle() ignores events for the same reason.
	if (!current_device())
		return;
	item_append(current_display_name(), std::string(), current_device_flags(), ref_of(ITEMREF_SELECT_READER));
	item_append(TR("New Barcode:"), m_barcode_buffer, 0, ref_of(ITEMREF_NEW_BARCODE));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Enter Code"), std::string(), 0, ref_of(ITEMREF_ENTER_BARCODE));
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_barcode_reader::handle()
{
	repopulate(reset_options::REMEMBER_POSITION);
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !current_device())
		return;

	switch (ev->iptkey)
	{
	case IPT_UI_LEFT:
		if (ev->itemref == ref_of(ITEMREF_SELECT_READER))
			previous();
		break;
	case IPT_UI_RIGHT:
		if (ev->itemref == ref_of(ITEMREF_SELECT_READER))
			next();
		break;
	case IPT_UI_SELECT:
		if (ev->itemref == ref_of(ITEMREF_ENTER_BARCODE))
		{
			const std::size_t length = m_barcode_buffer.length();
			// Length is the only test needed here, because the typing branch below lets nothing
			// but digits into the buffer. A code of 12 digits is sent and cleared; one of 11 stays
			// in the row to be completed.
			if ((length == 8) || (length == 12) || (length == 13))
			{
				current_device()->write_code(m_barcode_buffer.c_str(), int(length));
				m_barcode_buffer.clear();
				reset(reset_options::REMEMBER_POSITION);
			}
			else
			{
				ui().popup_time_string(INVALID_POPUP_SECONDS, util::string_format("%s", TR("Barcode length invalid!")));
			}
		}
		break;
	case IPT_UI_CANCEL:
		// No reset is needed, as the next pass repopulates the rows anyway.
		m_barcode_buffer.clear();
		break;
	case IPT_SPECIAL:
		if (get_selection_ref() == ref_of(ITEMREF_NEW_BARCODE))
		{
			const char32_t ch = ev->unichar;
			// Backspace arrives as 8 or 0x7f, depending on the keyboard source. A reset follows
			// only if a character was really removed.
			if ((ch == 8) || (ch == 0x7f))
			{
				if (remove_last_utf8_char(m_barcode_buffer))
					reset(reset_options::REMEMBER_POSITION);
			}
			else if ((ch >= '0') && (ch <= '9'))
			{
				m_barcode_buffer += utf8_from_uchar(ch);
				reset(reset_options::REMEMBER_POSITION);
			}
		}
		break;
	default:
		break;
	}
}

} // namespace ui
