/*
 * Lets the user change the digital speed, autocenter speed, direction and sensitivity of enabled
 * analog fields, and draws a live bar for the fields below the rows. The first populate has
 * find_fields build m_items, one entry per row, and m_fields, one per field; later calls reuse
 * them and read the settings afresh. Each row carries a pointer to its item_data, through which
 * handle finds the field to change and custom_render the bar to highlight. handle stores a change
 * in the field itself and then resets the menu.
 */
#include "ui/analogipt.h"

#include "ui/menurows.h"
#include "ui/ui.h"

#include "device/device.h"
#include "emucore.h"
#include "input/input.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "render/render.h"

#include "strformat.h"

#include <algorithm>

namespace ui {

namespace {

constexpr u32 BLEND_ALPHA = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
constexpr float LINE_WIDTH = 0.002f;
constexpr float BAR_WIDTH = 0.4f;
constexpr float DISPLAY_HEIGHT_LIMIT = 0.6f;

constexpr input_code LSHIFT_CODE(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_LSHIFT);

// Both bounds are excluded: they only mark the range.
bool is_analog_type(ioport_type type) { return (type > IPT_ANALOG_FIRST) && (type < IPT_ANALOG_LAST); }

// joystick axes, paddles, pedals and positional controls that stop at their ends
bool recentres(const ioport_field &field)
{
	switch (field.type())
	{
	case IPT_AD_STICK_X: case IPT_AD_STICK_Y: case IPT_AD_STICK_Z:
	case IPT_PADDLE: case IPT_PADDLE_V:
	case IPT_PEDAL: case IPT_PEDAL2: case IPT_PEDAL3:
		return true;
	case IPT_POSITIONAL: case IPT_POSITIONAL_V:
		// A positional control that wraps has no end to stop at, so it gets no autocenter row.
		return !field.analog_wraps();
	default:
		return false;
	}
}

// Indexed by row type. The type numbers in setting_of, set_setting and definition_value follow
// this order and must change with it.
constexpr const char *ITEM_FORMATS[] = { "%s Digital Speed", "%s Autocenter Speed", "%s Reverse", "%s Sensitivity" };

// the user setting a row shows, by the row's type
int setting_of(const ioport_field::user_settings &settings, int type)
{
	switch (type)
	{
	case 0: return settings.delta;
	case 1: return settings.centerdelta;
	case 2: return settings.reverse ? 1 : 0;
	default: return settings.sensitivity;
	}
}

void set_setting(ioport_field::user_settings &settings, int type, int value)
{
	switch (type)
	{
	case 0: settings.delta = value; break;
	case 1: settings.centerdelta = value; break;
	case 2: settings.reverse = value != 0; break;
	default: settings.sensitivity = value; break;
	}
}

// The value from the field's definition, which a select on the row puts back, as against the
// user's own in user_settings.
int definition_value(const ioport_field &field, int type)
{
	switch (type)
	{
	case 0: return field.delta();
	case 1: return field.centerdelta();
	case 2: return field.analog_reverse() ? 1 : 0;
	case 3: return field.sensitivity();
	default: return -1;
	}
}

} // anonymous namespace

// Sensitivity goes no lower than 1, the others reach 0; Reverse is a switch, so it ends at 1
// instead of 255.
menu_analog::item_data::item_data(ioport_field &f, int t)
	: field(f)
	, type(t)
	, min((t == ITEM_SENSITIVITY) ? 1 : 0)
	, max((t == ITEM_REVERSE) ? 1 : 255)
	, defvalue(definition_value(f, t))
{
}

menu_analog::field_data::field_data(ioport_field &f)
	: field(f)
	, range(float(f.maxval() - f.minval()))
	, neutral(0.0f)
	, origin(0.0f)
	, show_neutral((f.defvalue() != f.minval()) && (f.defvalue() != f.maxval()))
{
	// The default's place along the bar, from 0 to 1, mirrored for a reversed field as
	// custom_render mirrors the value. With limits 0 and 255 and default 128 it is 128/255, about
	// 0.502, or 127/255, about 0.498, when reversed. A zero range leaves it at 0 and avoids the
	// division.
	if (range > 0.0f)
		neutral = float(f.analog_reverse() ? (f.maxval() - f.defvalue()) : (f.defvalue() - f.minval())) / range;
	// The bar is filled from the neutral point, but from the left end for a wrapping control whose
	// default lies between its limits.
	origin = (f.analog_wraps() && show_neutral) ? 0.0f : neutral;
}

menu_analog::menu_analog(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

menu_analog::~menu_analog() = default;

void menu_analog::find_fields()
{
	for (const auto &[tag, port] : machine().ioport().ports())
		for (ioport_field &field : port->fields())
		{
			if (!is_analog_type(field.type()) || !field.enabled())
				continue;
			// The rows of one field are added one after another, which populate relies on when it
			// reads the settings once per field.
			for (int type = ITEM_DIGITAL_SPEED; type <= ITEM_SENSITIVITY; ++type)
				if ((type != ITEM_AUTOCENTER_SPEED) || recentres(field))
					m_items.emplace_back(field, type);
			m_fields.emplace_back(field);
		}

	m_visible_fields = unsigned(m_fields.size());
	const float lh = ui().get_line_height();
	// Keeps the bars within 0.6 of the height: at a line height of 0.07, ten fields would need
	// 0.7, so 8 are shown.
	if ((float(m_visible_fields) * lh) > DISPLAY_HEIGHT_LIMIT)
		m_visible_fields = unsigned(DISPLAY_HEIGHT_LIMIT / lh);
}

void menu_analog::populate(float &, float &custombottom)
{
	// Filled once and then kept, because the rows hold pointers into m_items.
	if (m_items.empty())
		find_fields();

	const ioport_field *prev_field = nullptr;
	const device_t *prev_owner = nullptr;
	bool first_heading = true;
	ioport_field::user_settings settings;
	for (item_data &item : m_items)
	{
		ioport_field &field = item.field.get();
		if (&field != prev_field)
		{
			field.get_user_settings(settings);
			prev_field = &field;
		}
		device_t &owner = field.port().device();
		// Compares with the row before only, so the heading appears where the owning device
		// changes.
		if (&owner != prev_owner)
		{
			prev_owner = &owner;
			append_device_heading(*this, owner.tag(), first_heading);
		}

		item.cur = setting_of(settings, item.type);
		std::string text = util::string_format(ITEM_FORMATS[item.type], field.name());
		std::string subtext = (item.type == ITEM_REVERSE) ? std::string(item.cur ? "On" : "Off") : util::string_format("%d", item.cur);
		// An arrow shows only where the value can still move that way.
		const u32 flags = ((item.cur > item.min) ? FLAG_LEFT_ARROW : 0) | ((item.cur < item.max) ? FLAG_RIGHT_ARROW : 0);
		item_append(std::move(text), std::move(subtext), flags, &item);
	}

	// Must agree with custom_render: one border above the box, one inside it at the top and one at
	// the bottom, plus the lines.
	custombottom = (3.0f * ui().box_tb_border()) + (float(m_visible_fields) * ui().get_line_height());
}

void menu_analog::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;

	item_data &item = *static_cast<item_data *>(ev->itemref);
	const int step = machine().input().code_value(LSHIFT_CODE) ? 10 : 1;
	int value = item.cur;
	switch (ev->iptkey)
	{
	case IPT_UI_SELECT: value = item.defvalue; break;
	case IPT_UI_LEFT: value -= step; break;
	case IPT_UI_RIGHT: value += step; break;
	default: break;
	}
	// A step past an end stops there: sensitivity 5 less 10 gives 1. Keys that change nothing
	// leave through the test below without touching the field.
	value = std::clamp(value, item.min, item.max);
	if (value == item.cur)
		return;

	ioport_field &field = item.field.get();
	ioport_field::user_settings settings;
	// set_user_settings takes the whole set, so the current one is read first to keep the other
	// three settings.
	field.get_user_settings(settings);
	set_setting(settings, item.type, value);
	field.set_user_settings(settings);
	reset(reset_options::REMEMBER_POSITION);
}

void menu_analog::custom_render(void *selectedref, float, float bottom, float, float, float, float y2)
{
	vexo_ui_manager &mui = ui();
	render_container &c = container();
	const ui_colors &colors = mui.colors();
	const float aspect = machine().render().ui_aspect(&c);
	const float lh = mui.get_line_height();
	const float tb = mui.box_tb_border();
	// The bar, a gap of one line height before it and a border on each side; aspect turns heights
	// into widths.
	const float extrawidth = BAR_WIDTH + ((lh + (2.0f * tb)) * aspect);
	const float nameavail = 1.0f - (2.0f * tb * aspect) - extrawidth;

	float namewidth = 0.0f;
	for (const field_data &data : m_fields)
		namewidth = std::max(namewidth, mui.get_string_width(data.field.get().name()));
	// A long name is cut to what leaves the box a border's width from either edge of the screen.
	namewidth = std::min(namewidth, nameavail);

	const float boxleft = (1.0f - namewidth - extrawidth) * 0.5f;
	const float boxright = boxleft + namewidth + extrawidth;
	mui.draw_outlined_box(c, boxleft, y2 + tb, boxright, y2 + bottom, colors.background_color());

	const float nameleft = boxleft + (tb * aspect);
	const float barleft = nameleft + namewidth + (lh * aspect);
	const float barright = barleft + BAR_WIDTH;

	// All rows of a field point to the same field, so its bar stays highlighted whichever of them
	// is selected.
	const ioport_field *const selected = selectedref ? &static_cast<const item_data *>(selectedref)->field.get() : nullptr;
	for (unsigned line = 0; (line < m_visible_fields) && (line < m_fields.size()); ++line)
	{
		const field_data &data = m_fields[line];
		ioport_field &field = data.field.get();
		const rgb_t color = (&field == selected) ? colors.selected_color() : colors.text_color();
		const float liney = y2 + (2.0f * tb) + (float(line) * lh);
		mui.draw_text_full(c, field.name(), nameleft, liney, namewidth + (lh * aspect), text_layout::text_justify::LEFT,
				text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::NORMAL, color, colors.text_bg_color());

		ioport_value raw = 0;
		if (field.has_live() && field.live().analog)
			field.live().analog->read(raw);
		// The live value as a fraction of the range: 64 of 0 to 255 gives about 0.251, and 0.749
		// once reversed.
		float value = (data.range > 0.0f) ? (float(ioport_value(raw - field.minval())) / data.range) : 0.0f;
		if (field.analog_reverse())
			value = 1.0f - value;

		const float bartop = liney + (0.2f * lh);
		const float barbottom = liney + (0.8f * lh);
		const float from = barleft + (BAR_WIDTH * data.origin);
		const float to = barleft + (BAR_WIDTH * value);
		// The value may lie on either side of the origin, so the ends are put in order first.
		c.add_rect(std::min(from, to), bartop, std::max(from, to), barbottom, color, BLEND_ALPHA);
		c.add_line(barleft, bartop, barright, bartop, LINE_WIDTH, color, BLEND_ALPHA);
		c.add_line(barright, bartop, barright, barbottom, LINE_WIDTH, color, BLEND_ALPHA);
		c.add_line(barright, barbottom, barleft, barbottom, LINE_WIDTH, color, BLEND_ALPHA);
		c.add_line(barleft, barbottom, barleft, bartop, LINE_WIDTH, color, BLEND_ALPHA);
		if (data.show_neutral)
		{
			const float x = barleft + (BAR_WIDTH * data.neutral);
			c.add_line(x, bartop, x, barbottom, LINE_WIDTH, color, BLEND_ALPHA);
		}
	}
}

} // namespace ui
