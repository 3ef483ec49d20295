/*
 * Lets the user pick the card for each slot by editing the emulator options. populate builds a
 * machine_config from those options and makes a row for each slot in it, with the slot's address
 * as the row's reference. A left or right key goes from handle to rotate_slot_device, which finds
 * the neighbouring name, and on to set_slot_device, which writes it, puts back other choices and
 * resets the menu. The reset matters because a new card can bring or remove slots, so the
 * configuration and rows must be built again.
 */
#include "ui/slotopt.h"

#include "ui/devopt.h"
#include "ui/menurows.h"
#include "ui/ui.h"

#include "language.h"

#include "device/mconfig.h"
#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"

#include "options.h"
#include "strformat.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

using text_justify = text_layout::text_justify;
using word_wrapping = text_layout::word_wrapping;
using draw_mode = vexo_ui_manager::draw_mode;

// a slot's name in the emulator options: its tag without the leading colon
const char *slot_name(const device_slot_interface &slot)
{
	return slot.device().tag() + 1;
}

} // anonymous namespace

menu_slot_devices::menu_slot_devices(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

menu_slot_devices::~menu_slot_devices() = default;

const device_slot_interface::slot_option *menu_slot_devices::get_current_option(device_slot_interface &slot) const
{
	// A fixed slot does not ask the options. Null comes back when there is no default or no entry,
	// and callers show that as an empty slot.
	if (slot.fixed())
		return slot.default_option() ? slot.option(slot.default_option()) : nullptr;
	const ::slot_option *const option = machine().options().find_slot_option(slot_name(slot));
	return option ? slot.option(option->value().c_str()) : nullptr;
}

void menu_slot_devices::populate(float &, float &custombottom)
{
	// the configuration the next hard reset builds, and the rows point into it
	m_config = std::make_unique<machine_config>(machine().system(), machine().options());

	for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(m_config->root_device()))
	{
		const device_slot_interface::slot_option *const option = get_current_option(slot);
		// a slot the options have no entry for cannot take a choice
		const bool selectable = slot.has_selectable_options() && machine().options().find_slot_option(slot_name(slot));
		std::string value;
		if (!option)
			value = "------";
		else if (selectable)
			value = option->name();
		else
			value = util::string_format(TR("%s [internal]"), option->name());
		item_append(slot_name(slot), std::move(value), selectable ? (FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW) : FLAG_DISABLED, &slot);
	}
	append_reset_row(*this);

	// Room for one text line and three borders: the gap under the menu and the padding above and
	// below the text.
	custombottom = ui().get_line_height() + 3.0f * ui().box_tb_border();
}

void menu_slot_devices::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || handle_reset_row(machine(), *ev))
		return;

	device_slot_interface &slot = *static_cast<device_slot_interface *>(ev->itemref);
	if (ev->iptkey == IPT_UI_LEFT)
		rotate_slot_device(slot, step_t::PREVIOUS);
	else if (ev->iptkey == IPT_UI_RIGHT)
		rotate_slot_device(slot, step_t::NEXT);
	else if (ev->iptkey == IPT_UI_SELECT)
	{
		// what the current card brings
		if (const device_slot_interface::slot_option *const option = get_current_option(slot))
			stack_push<menu_device_config>(ui(), container(), &slot, option);
	}
}

void menu_slot_devices::custom_render(void *selectedref, float, float bottom, float x1, float, float x2, float y2)
{
	// The reset row's reference is a marker and not a slot, so it must be turned away before the
	// cast.
	if (!selectedref || (selectedref == RESET_ROW_REF))
		return;
	device_slot_interface &slot = *static_cast<device_slot_interface *>(selectedref);
	const device_slot_interface::slot_option *const option = get_current_option(slot);
	const std::string text = option ? std::string(option->devtype().fullname()) : std::string(TR("[empty slot]"));

	render_container &c = container();
	const float aspect = machine().render().ui_aspect(&c);
	const float border = ui().box_tb_border();
	float width = 0.0f;
	// This call only measures: it fills in width, which is then raised to the menu's own width if
	// smaller.
	ui().draw_text_full(c, text.c_str(), 0.0f, 0.0f, 1.0f, text_justify::CENTER, word_wrapping::TRUNCATE,
			draw_mode::NONE, colors().text_color(), colors().text_bg_color(), &width, nullptr);
	width = std::max(x2 - x1, width + 2.0f * border * aspect);
	const float left = (1.0f - width) * 0.5f;
	ui().draw_outlined_box(c, left, y2 + border, left + width, y2 + bottom, colors().background_color());
	ui().draw_text_full(c, text.c_str(), left + border * aspect, y2 + 2.0f * border, width - 2.0f * border * aspect,
			text_justify::CENTER, word_wrapping::TRUNCATE, draw_mode::NORMAL,
			colors().text_color(), colors().text_bg_color());
}

void menu_slot_devices::rotate_slot_device(device_slot_interface &slot, step_t step)
{
	// The list is rebuilt only when another slot is stepped. The slot is remembered by its tag's
	// text because the object itself goes when populate replaces m_config.
	if (m_option_list_slot != slot.device().tag())
	{
		const device_slot_interface::slot_option *const current = get_current_option(slot);
		m_option_list.clear();
		m_option_list.emplace_back();
		for (const auto &[name, option] : slot.option_list())
			if (option->selectable())
				m_option_list.push_back(name);
		// byte order, and the empty name stays first
		std::sort(m_option_list.begin() + 1, m_option_list.end());
		// a card missing from the list counts as past the last entry
		const std::string current_name = current ? current->name() : "";
		m_option_position = std::find(m_option_list.begin(), m_option_list.end(), current_name) - m_option_list.begin();
		m_option_list_slot = slot.device().tag();
	}

	const std::size_t count = m_option_list.size();
	// Both directions wrap. With the entries "", "a" and "b", NEXT from 2 gives 0 and PREVIOUS
	// from 0 gives 2; from the missing-card position 3 they also give 0 and 2.
	if (step == step_t::NEXT)
		m_option_position = (m_option_position + 1 >= count) ? 0 : (m_option_position + 1);
	else
		m_option_position = ((m_option_position == 0) || (m_option_position >= count)) ? (count - 1) : (m_option_position - 1);
	set_slot_device(slot, m_option_list[m_option_position].c_str());
}

void menu_slot_devices::set_slot_device(device_slot_interface &slot, const char *card)
{
	// The record must be taken before the write, while the options still hold the earlier choices.
	// The changed slot is then dropped from it, or the passes below would undo the new card.
	record_current_options();
	machine().options().slot_option(slot_name(slot)).specify(std::string(card));
	m_recorded_options.erase(slot_name(slot));

	// each pass puts back one recorded choice, so the passes are bounded
	for (std::size_t pass = 0; (pass <= m_recorded_options.size()) && try_refresh_current_options(); ++pass)
	{
	}
	reset(reset_options::REMEMBER_POSITION);
}

void menu_slot_devices::record_current_options()
{
	// Entries of slots absent from m_config stay in the map, so a choice made under a card since
	// swapped out can be put back when that card returns.
	const emu_options &options = machine().options();
	for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(m_config->root_device()))
	{
		if (!slot.has_selectable_options())
			continue;
		if (const ::slot_option *const option = options.find_slot_option(slot_name(slot)))
			m_recorded_options[slot_name(slot)] = option->specified_value();
	}
}

// Puts back at most one differing choice per call, so that the next call looks the slots up afresh
// after that change. False means nothing is left to put back, or that the remaining choices were
// refused.
bool menu_slot_devices::try_refresh_current_options()
{
	emu_options &options = machine().options();
	for (const auto &[name, value] : m_recorded_options)
	{
		::slot_option *const option = options.find_slot_option(name);
		if (!option || (option->specified_value() == value))
			continue;
		try
		{
			option->specify(value);
			return true;
		}
		catch (const options_exception &)
		{
			// that slot stays as it is
		}
	}
	return false;
}

} // namespace ui
