/*
 * Shows the fields of one type as rows of settings and, for DIP switches, draws the physical
 * switch banks beneath them. The fields and bank names are gathered once; each populate() then
 * works out afresh which switches the enabled fields use and how they stand. handle() changes a
 * field and resets the menu, so rows and banks follow the new value. The DIP switch menu reserves
 * room for the banks in populate() and fills it in custom_render(), while the configuration menu
 * uses the base class alone.
 */
#include "ui/confswitch.h"

#include "ui/menurows.h"
#include "ui/ui.h"

#include "language.h"

#include "device/device.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "render/render.h"

#include "strformat.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ui {

namespace {

constexpr u32 BLEND_ALPHA = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
constexpr float LINE_WIDTH = 0.002f;

// the drawing's proportions, in line heights
constexpr float BANK_HEIGHT = 1.6f;
constexpr float BANK_SPACING = 0.32f;
// Distance from the top of one bank to the next, 1.92 line heights.
constexpr float BANK_PITCH = BANK_HEIGHT + BANK_SPACING;
constexpr float SWITCH_WIDTH = 0.8f;
constexpr float KNOB_SIZE = 0.64f;
constexpr float KNOB_MARGIN = 0.08f;
constexpr float DISPLAY_HEIGHT_LIMIT = 0.7f;

} // anonymous namespace

// The owner counts too, so banks of the same name on two devices stay apart.
bool menu_confswitch::switch_group_descriptor::matches(const char *other_name, const device_t &other_owner) const
{
	return (owner == &other_owner) && (std::strcmp(name, other_name) == 0);
}

// Gives the number of the highest switch in use, not how many are used: a mask of 0x0b (switches
// 1, 2 and 4) gives 4, and an empty mask gives 0. Unused switches in between are still drawn.
unsigned menu_confswitch::switch_group_descriptor::switch_count() const
{
	return unsigned(32 - std::countl_zero(mask));
}

menu_confswitch::menu_confswitch(vexo_ui_manager &mui, render_container &container, u32 type)
	: menu(mui, container)
	, m_type(int(type))
{
}

menu_confswitch::~menu_confswitch() = default;

menu_confswitch::switch_group_descriptor *menu_confswitch::find_group(const char *name, const device_t &owner)
{
	for (switch_group_descriptor &group : m_switch_groups)
		if (group.matches(name, owner))
			return &group;
	return nullptr;
}

// Disabled fields are collected too, because populate() tests enabled() on every rebuild and a
// field may come and go while the menu is open.
void menu_confswitch::find_fields()
{
	for (const auto &[tag, port] : machine().ioport().ports())
		for (ioport_field &field : port->fields())
		{
			if (int(field.type()) != m_type)
				continue;
			m_fields.push_back(field_descriptor{ field });
			device_t &owner = port->device();
			for (const ioport_diplocation &location : field.diplocations())
				if (!find_group(location.name(), owner))
					m_switch_groups.push_back(switch_group_descriptor{ location.name(), &owner });
		}
}

void menu_confswitch::populate(float &, float &)
{
	if (m_fields.empty())
		find_fields();

	// The masks and states are built up by OR below, so leftovers of the last pass must go first.
	// A group whose mask stays zero belongs to no enabled field and is not drawn.
	m_active_switch_groups = 0;
	for (switch_group_descriptor &group : m_switch_groups)
		group.mask = group.state = 0;

	const device_t *prev_owner = nullptr;
	bool first_heading = true;
	for (const field_descriptor &descriptor : m_fields)
	{
		ioport_field &field = descriptor.field.get();
		if (!field.enabled())
			continue;
		device_t &owner = field.port().device();

		// A field without settings gets no row, but its switches still count in the banks below.
		if (!field.settings().empty())
		{
			if (&owner != prev_owner)
			{
				prev_owner = &owner;
				append_device_heading(*this, owner.tag(), first_heading);
			}
			const u32 flags = (field.has_previous_setting() ? FLAG_LEFT_ARROW : 0) | (field.has_next_setting() ? FLAG_RIGHT_ARROW : 0);
			item_append(field.name(), field.setting_name(), flags, &field);
		}

		if (!field.diplocations().empty())
		{
			ioport_field::user_settings settings;
			field.get_user_settings(settings);
			ioport_value remaining = field.mask();
			for (const ioport_diplocation &location : field.diplocations())
			{
				// each location goes with the next mask bit from the lowest up
				const ioport_value bit = remaining & ~(remaining - 1);
				// The bit is used up even when its location is skipped below, which keeps later
				// locations in step. For a mask of 0x0c the first location gets 0x04 and the
				// second 0x08.
				remaining &= ~bit;
				switch_group_descriptor *const group = find_group(location.name(), owner);
				if (!group || !location.number() || (location.number() > 32))
					continue;
				if (!group->mask)
					++m_active_switch_groups;
				// Switches are numbered from 1, so switch 3 becomes 0x04; the range test above
				// keeps the shift within 0 to 31.
				const u32 switch_bit = u32(1) << (location.number() - 1);
				group->mask |= switch_bit;
				// The comparison acts as an exclusive or: a switch is on when its bit is set, or
				// when it is inverted and its bit is clear.
				if (bool(settings.value & bit) != location.inverted())
					group->state |= switch_bit;
			}
		}
	}

	append_reset_row(*this);
}

void menu_confswitch::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || handle_reset_row(machine(), *ev))
		return;

	ioport_field &field = *static_cast<ioport_field *>(ev->itemref);
	switch (ev->iptkey)
	{
	case IPT_UI_LEFT:
		field.select_previous_setting();
		break;
	case IPT_UI_RIGHT:
		field.select_next_setting();
		break;
	case IPT_UI_SELECT:
	{
		// The current settings are read first so that only the value changes when they are written
		// back.
		ioport_field::user_settings settings;
		field.get_user_settings(settings);
		settings.value = field.defvalue();
		field.set_user_settings(settings);
		break;
	}
	default:
		return;
	}
	reset(reset_options::REMEMBER_REF);
}


//**************************************************************************
//  DIP SWITCHES
//**************************************************************************

menu_settings_dip_switches::menu_settings_dip_switches(vexo_ui_manager &mui, render_container &container)
	: menu_confswitch(mui, container, IPT_DIPSWITCH)
{
}

void menu_settings_dip_switches::populate(float &customtop, float &custombottom)
{
	menu_confswitch::populate(customtop, custombottom);

	if (!m_active_switch_groups)
	{
		m_visible_switch_groups = 0;
		custombottom = 0.0f;
		return;
	}

	const float lh = ui().get_line_height();
	m_visible_switch_groups = m_active_switch_groups;
	// Banks that would pass the height limit are dropped from the end. At a line height of 0.04 a
	// bank takes 0.0768, so 10 banks need 0.768 and only 9 are shown.
	if ((float(m_visible_switch_groups) * BANK_PITCH * lh) > DISPLAY_HEIGHT_LIMIT)
		m_visible_switch_groups = unsigned(DISPLAY_HEIGHT_LIMIT / (BANK_PITCH * lh));
	// Spacing lies only between banks, hence one fewer than the banks. Of the three borders, one
	// is the gap under the menu and two lie inside the box.
	custombottom = (BANK_SPACING * lh * float(m_visible_switch_groups - 1)) + (BANK_HEIGHT * lh * float(m_visible_switch_groups))
			+ (3.0f * ui().box_tb_border());
}

void menu_settings_dip_switches::custom_render(void *selectedref, float, float bottom, float x1, float, float x2, float y2)
{
	if (!m_visible_switch_groups)
		return;

	vexo_ui_manager &mui = ui();
	render_container &c = container();
	const ui_colors &colors = mui.colors();
	const float aspect = machine().render().ui_aspect(&c);
	const float lh = mui.get_line_height();
	const float tb = mui.box_tb_border();
	// Widths derived from the line height are scaled by the aspect so that a knob of equal sides
	// looks square.
	const float singlewidth = SWITCH_WIDTH * lh * aspect;
	const float width_limit = 1.0f - (2.0f * tb * aspect);

	float maxwidth = 0.0f;
	unsigned maxswitches = 0;
	for (const switch_group_descriptor &group : m_switch_groups)
	{
		if (!group.mask)
			continue;
		maxswitches = std::max(maxswitches, group.switch_count());
		const float groupwidth = (float(maxswitches) * singlewidth) + mui.get_string_width(group.name) + (aspect * lh);
		maxwidth = std::min(width_limit, std::max(maxwidth, groupwidth));
	}

	const float boxwidth = std::max(x2 - x1, (2.0f * tb * aspect) + maxwidth);
	const float boxleft = (1.0f - boxwidth) * 0.5f;
	mui.draw_outlined_box(c, boxleft, y2 + tb, boxleft + boxwidth, y2 + bottom, colors.background_color());

	// The row is split into name, a gap of one scaled line height, and switches. Every bank starts
	// at the same switchleft, with its name set right against the gap.
	const float nameleft = (1.0f - maxwidth) * 0.5f;
	const float namewidth = maxwidth - (float(maxswitches) * singlewidth) - (aspect * lh);
	const float switchleft = nameleft + maxwidth - (float(maxswitches) * singlewidth);

	// the selected row's field, when it has switches
	const ioport_field *selected = nullptr;
	// The reset row's reference is no field and must be ruled out before the cast.
	if (selectedref && (selectedref != RESET_ROW_REF))
	{
		const ioport_field &field = *static_cast<const ioport_field *>(selectedref);
		if (!field.diplocations().empty())
			selected = &field;
	}

	const float knobwidth = KNOB_SIZE * lh * aspect;
	const float knobheight = KNOB_SIZE * lh;
	const float upper = KNOB_MARGIN * lh + LINE_WIDTH;
	// Mirrors the upper position, so the knob keeps the same margin at either end. At a line
	// height of 0.04 the upper knob starts 0.0052 below the bank's top and the lower one ends
	// 0.0052 above its bottom.
	const float lower = (BANK_HEIGHT * lh) - LINE_WIDTH - (KNOB_MARGIN * lh) - knobheight;
	unsigned line = 0;
	for (const switch_group_descriptor &group : m_switch_groups)
	{
		if (!group.mask)
			continue;
		// Counts only the groups with a mask, as populate() did, so the cut falls at the number of
		// banks it made room for.
		if (line >= m_visible_switch_groups)
			break;
		const float grouptop = y2 + (2.0f * tb) + (float(line) * BANK_PITCH * lh);
		const unsigned count = group.switch_count();
		++line;

		// Gathers the switches of this bank that belong to the selected field, to be drawn in
		// their own colour. A field may spread over several banks, so this is done for each.
		u32 marked = 0;
		if (selected && (&selected->port().device() == group.owner))
			for (const ioport_diplocation &location : selected->diplocations())
				if ((std::strcmp(location.name(), group.name) == 0) && location.number() && (location.number() <= 32))
					marked |= u32(1) << (location.number() - 1);

		mui.draw_text_full(c, group.name, nameleft, grouptop + (0.3f * lh), namewidth, text_layout::text_justify::RIGHT,
				text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::NORMAL, colors.text_color(), colors.text_bg_color());
		mui.draw_outlined_box(c, switchleft, grouptop, switchleft + (float(count) * singlewidth), grouptop + (BANK_HEIGHT * lh),
				colors.background_color());
		for (unsigned j = 1; j < count; ++j)
		{
			const float x = switchleft + (float(j) * singlewidth);
			c.add_line(x, grouptop, x, grouptop + (BANK_HEIGHT * lh), LINE_WIDTH, colors.text_color(), BLEND_ALPHA);
		}
		for (unsigned j = 0; j < count; ++j)
		{
			const float left = switchleft + (float(j) * singlewidth) + ((singlewidth + 0.001f - knobwidth) * 0.5f);
			const u32 bit = u32(1) << j;
			if (group.mask & bit)
			{
				// A switch that is on has its knob in the lower position.
				const float top = grouptop + ((group.state & bit) ? lower : upper);
				c.add_rect(left, top, left + knobwidth, top + knobheight, (marked & bit) ? colors.dipsw_color() : colors.text_color(),
						BLEND_ALPHA);
			}
			else
			{
				// A switch no enabled field uses has no position to show, so a block fills the
				// knob's whole travel.
				c.add_rect(left, grouptop + upper, left + knobwidth, grouptop + lower + knobheight, colors.unavailable_color(), BLEND_ALPHA);
			}
		}
	}
}


//**************************************************************************
//  CONFIGURATION SWITCHES
//**************************************************************************

menu_settings_machine_config::menu_settings_machine_config(vexo_ui_manager &mui, render_container &container)
	: menu_confswitch(mui, container, IPT_CONFIG)
{
}

} // namespace ui
