/*
 * Turns a table of option rows into a menu that reads and writes the option sets directly. The
 * constructor copies the table and ties each option row to its set and entry, and string options
 * also to a list of values parsed from the description. populate shows the current values with
 * arrows for the directions left to go; handle works out the new value as text, writes it at once
 * and resets the menu so that populate reads it back. Rows are known by their address in
 * m_options, so that vector must not be resized or reordered after construction.
 */
#include "ui/submenu.h"

#include "ui/selector.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "osdcore.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

using kind = submenu::option_type;

// the priority of the command line
constexpr int CHANGED_PRIORITY = 151;

// both texts of the range given and not empty
bool has_texts(const core_options::entry &entry)
{
	// A range counts only when both ends are there; callers otherwise use limits of their own. The
	// order of the tests keeps a null text from being read.
	return entry.minimum() && *entry.minimum() && entry.maximum() && *entry.maximum();
}

std::string format_float(float value)
{
	char text[32];
	// %g keeps six significant digits and drops trailing zeros, so 0.30000001 becomes "0.3".
	// handle stores this text too, so small rounding errors do not build up over repeated steps.
	std::snprintf(text, sizeof(text), "%g", double(value));
	return text;
}

// the values an OS-layer string option lists after the first ":" of its
// description, "auto" first when that is its default
std::vector<std::string> osd_values(const core_options::entry &entry)
{
	// Take "Output: none, gdi or opengl" with the default "auto": the cut after the colon leaves
	// "none, gdi or opengl", "auto, " goes in front, and the result is auto, none, gdi and opengl.
	std::string text = entry.description() ? entry.description() : "";
	const std::string::size_type colon = text.find(':');
	text.erase(0, (colon == std::string::npos) ? 1 : colon + 2);
	if (entry.default_value() == "auto")
		text.insert(0, "auto, ");
	std::vector<std::string> values;
	constexpr const char *DELIMITERS = ", ";
	// Commas and spaces both separate, and a run of them counts as one, so no empty value arises.
	std::string::size_type start = text.find_first_not_of(DELIMITERS);
	while (start != std::string::npos)
	{
		const std::string::size_type end = text.find_first_of(DELIMITERS, start);
		std::string token = text.substr(start, (end == std::string::npos) ? std::string::npos : end - start);
		const std::string::size_type next = (end == std::string::npos) ? std::string::npos : text.find_first_not_of(DELIMITERS, end);
		// The word "or" is dropped when another token follows it; as the last token it is kept as
		// a value.
		if ((token != "or") || (next == std::string::npos))
			values.push_back(std::move(token));
		start = next;
	}
	return values;
}

// the values an emulator string option lists as "(a|b|c)" in its description
std::vector<std::string> emu_values(const core_options::entry &entry)
{
	std::vector<std::string> values;
	const std::string text = entry.description() ? entry.description() : "";
	const std::string::size_type open = text.find('(');
	// The text needs an opening bracket, a bar and a closing bracket in that order. Without them
	// the list is empty, and the row is shown but cannot be stepped.
	if (open == std::string::npos)
		return values;
	const std::string::size_type bar = text.find('|', open);
	if (bar == std::string::npos)
		return values;
	const std::string::size_type close = text.find(')', bar);
	if (close == std::string::npos)
		return values;
	// For "mode (none|auto|2x)" inner is "none|auto|2x": the loop takes none and auto, each ended
	// by a bar, and the line after it takes 2x. Two bars in a row give an empty value.
	const std::string inner = text.substr(open + 1, close - open - 1);
	std::string::size_type start = 0;
	for (std::string::size_type end; (end = inner.find('|', start)) != std::string::npos; start = end + 1)
		values.push_back(inner.substr(start, end - start));
	values.push_back(inner.substr(start));
	return values;
}

// The tables are made before any catalogue is loaded, so their labels are
// translated where they are shown. Written as LABEL(TR("...")), a label is
// still found by the catalogue's extractor through its TR; the pasting turns
// TR into the name of the macro below, which leaves the text as it is.
#define LABEL(tr_call) LABEL_##tr_call
#define LABEL_TR(text) text

submenu::option make_row(kind type, const char *description, const char *name = nullptr)
{
	// The entry, option set and values are not looked up here; the constructor fills them in for
	// its own copy of the row.
	submenu::option row;
	row.type = type;
	row.description = description;
	row.name = name;
	return row;
}

bool is_option(kind type) { return (type == kind::EMU) || (type == kind::UI) || (type == kind::OSD); }

} // anonymous namespace


// A table's first row is its title: populate skips it when it is a head, and custom_render draws
// it in the box on top.
const std::vector<submenu::option> submenu::misc_options = {
	make_row(kind::HEAD, LABEL(TR("Miscellaneous Options"))),
	make_row(kind::UI, LABEL(TR("Re-select last machine played")), "remember_last"),
	make_row(kind::UI, LABEL(TR("Enlarge images in the right panel")), "enlarge_snaps"),
	make_row(kind::EMU, LABEL(TR("Cheats")), "cheat"),
	make_row(kind::EMU, LABEL(TR("Show mouse pointer")), "ui_mouse"),
	make_row(kind::EMU, LABEL(TR("Confirm quit from machines")), "confirm_quit"),
	make_row(kind::EMU, LABEL(TR("Skip information screen at startup")), "skip_gameinfo"),
	make_row(kind::UI, LABEL(TR("Force 4:3 aspect for snapshot display")), "forced4x3"),
	make_row(kind::UI, LABEL(TR("Use image as background")), "use_background"),
	make_row(kind::UI, LABEL(TR("Skip BIOS selection menu")), "skip_biosmenu"),
	make_row(kind::UI, LABEL(TR("Skip software parts selection menu")), "skip_partsmenu"),
	make_row(kind::UI, LABEL(TR("Info auto audit")), "info_audit_enabled"),
	make_row(kind::UI, LABEL(TR("Hide romless machine from available list")), "hide_romless"),
};

// Only the first head becomes the title; the second one, and those further down, appear as
// headings inside the list.
const std::vector<submenu::option> submenu::advanced_options = {
	make_row(kind::HEAD, LABEL(TR("Advanced Options"))),
	make_row(kind::HEAD, LABEL(TR("Performance Options"))),
	make_row(kind::EMU, LABEL(TR("Auto frame skip")), "autoframeskip"),
	make_row(kind::EMU, LABEL(TR("Frame skip")), "frameskip"),
	make_row(kind::EMU, LABEL(TR("Throttle")), "throttle"),
	make_row(kind::EMU, LABEL(TR("Sleep")), "sleep"),
	make_row(kind::EMU, LABEL(TR("Speed")), "speed"),
	make_row(kind::EMU, LABEL(TR("Refresh speed")), "refreshspeed"),
	make_row(kind::EMU, LABEL(TR("Low latency")), "lowlatency"),
	make_row(kind::HEAD, LABEL(TR("Rotation Options"))),
	make_row(kind::EMU, LABEL(TR("Rotate")), "rotate"),
	make_row(kind::EMU, LABEL(TR("Rotate right")), "ror"),
	make_row(kind::EMU, LABEL(TR("Rotate left")), "rol"),
	make_row(kind::EMU, LABEL(TR("Auto rotate right")), "autoror"),
	make_row(kind::EMU, LABEL(TR("Auto rotate left")), "autorol"),
	make_row(kind::EMU, LABEL(TR("Flip X")), "flipx"),
	make_row(kind::EMU, LABEL(TR("Flip Y")), "flipy"),
	make_row(kind::HEAD, LABEL(TR("Artwork Options"))),
	make_row(kind::EMU, LABEL(TR("Artwork Crop")), "artwork_crop"),
	make_row(kind::HEAD, LABEL(TR("State/Playback Options"))),
	make_row(kind::EMU, LABEL(TR("Automatic save/restore")), "autosave"),
	make_row(kind::EMU, LABEL(TR("Rewind")), "rewind"),
	make_row(kind::EMU, LABEL(TR("Rewind capacity")), "rewind_capacity"),
	make_row(kind::EMU, LABEL(TR("Bilinear snapshot")), "snapbilinear"),
	make_row(kind::EMU, LABEL(TR("Burn-in")), "burnin"),
	make_row(kind::HEAD, LABEL(TR("Input Options"))),
	make_row(kind::EMU, LABEL(TR("Coin lockout")), "coin_lockout"),
	make_row(kind::EMU, LABEL(TR("Mouse")), "mouse"),
	make_row(kind::EMU, LABEL(TR("Joystick")), "joystick"),
	make_row(kind::EMU, LABEL(TR("Lightgun")), "lightgun"),
	make_row(kind::EMU, LABEL(TR("Multi-keyboard")), "multikeyboard"),
	make_row(kind::EMU, LABEL(TR("Multi-mouse")), "multimouse"),
	make_row(kind::EMU, LABEL(TR("Steadykey")), "steadykey"),
	make_row(kind::EMU, LABEL(TR("UI active")), "ui_active"),
	make_row(kind::EMU, LABEL(TR("Offscreen reload")), "offscreen_reload"),
	make_row(kind::EMU, LABEL(TR("Joystick deadzone")), "joystick_deadzone"),
	make_row(kind::EMU, LABEL(TR("Joystick saturation")), "joystick_saturation"),
	make_row(kind::EMU, LABEL(TR("Natural keyboard")), "natural"),
	make_row(kind::EMU, LABEL(TR("Simultaneous contradictory")), "joystick_contradictory"),
	make_row(kind::EMU, LABEL(TR("Coin impulse")), "coin_impulse"),
};

const std::vector<submenu::option> submenu::control_options = {
	make_row(kind::HEAD, LABEL(TR("Device Mapping"))),
	make_row(kind::EMU, LABEL(TR("Lightgun Device Assignment")), "lightgun_device"),
	make_row(kind::EMU, LABEL(TR("Trackball Device Assignment")), "trackball_device"),
	make_row(kind::EMU, LABEL(TR("Pedal Device Assignment")), "pedal_device"),
	make_row(kind::EMU, LABEL(TR("Adstick Device Assignment")), "adstick_device"),
	make_row(kind::EMU, LABEL(TR("Paddle Device Assignment")), "paddle_device"),
	make_row(kind::EMU, LABEL(TR("Dial Device Assignment")), "dial_device"),
	make_row(kind::EMU, LABEL(TR("Positional Device Assignment")), "positional_device"),
	make_row(kind::EMU, LABEL(TR("Mouse Device Assignment")), "mouse_device"),
};

// EMU and OSD rows can stand side by side, as both are looked up in the same set; the kind decides
// how a string's values are read from its description.
const std::vector<submenu::option> submenu::video_options = {
	make_row(kind::HEAD, LABEL(TR("Video Options"))),
	make_row(kind::OSD, LABEL(TR("Video Mode")), "video"),
	make_row(kind::OSD, LABEL(TR("Number Of Screens")), "numscreens"),
	make_row(kind::OSD, LABEL(TR("GLSL")), "gl_glsl"),
	make_row(kind::OSD, LABEL(TR("Bilinear Filtering")), "filter"),
	make_row(kind::OSD, LABEL(TR("Bitmap Prescaling")), "prescale"),
	make_row(kind::OSD, LABEL(TR("Window Mode")), "window"),
	make_row(kind::EMU, LABEL(TR("Enforce Aspect Ratio")), "keepaspect"),
	make_row(kind::OSD, LABEL(TR("Start Out Maximized")), "maximize"),
	make_row(kind::OSD, LABEL(TR("Synchronized Refresh")), "syncrefresh"),
	make_row(kind::OSD, LABEL(TR("Wait Vertical Sync")), "waitvsync"),
};

submenu::submenu(vexo_ui_manager &mui, render_container &container, std::vector<option> &&options, const game_driver *driver,
		emu_options *options_set)
	: menu(mui, container)
	, m_options(std::move(options))
	, m_driver(driver)
{
	// With a driver, options_set must point to a set, as it is dereferenced; without one it is
	// ignored and the running machine's options are edited.
	core_options &set = driver ? static_cast<core_options &>(*options_set) : static_cast<core_options &>(machine().options());
	for (option &row : m_options)
	{
		switch (row.type)
		{
		case kind::UI:
			// UI rows go to the UI's own options even when a driver is given.
			row.entry = mui.options().get_entry(row.name);
			row.options = &mui.options();
			break;
		case kind::OSD:
		case kind::EMU:
			row.entry = set.get_entry(row.name);
			row.options = &set;
			if (row.entry && (row.entry->type() == core_options::option_type::STRING))
				row.value = (row.type == kind::OSD) ? osd_values(*row.entry) : emu_values(*row.entry);
			break;
		default:
			break;
		}
	}
}

// Copies the shared table, because the constructor it delegates to writes into the rows.
submenu::submenu(vexo_ui_manager &mui, render_container &container, const std::vector<option> &options, const game_driver *driver,
		emu_options *options_set)
	: submenu(mui, container, std::vector<option>(options), driver, options_set)
{
}

submenu::~submenu() = default;

void submenu::populate(float &customtop, float &custombottom)
{
	using entry_type = core_options::option_type;
	for (auto row = m_options.begin(); row != m_options.end(); ++row)
	{
		if ((row == m_options.begin()) && (row->type == kind::HEAD))
			continue;
		const char *const label = lang_translate(row->description);
		switch (row->type)
		{
		case kind::HEAD:
			item_append(label, std::string(), FLAG_HEADING | FLAG_DISABLED, nullptr);
			continue;
		case kind::SEP:
			item_append(menu_item_type::SEPARATOR, 0);
			continue;
		case kind::CMD:
			item_append(label, std::string(), 0, &*row);
			continue;
		case kind::EMU:
		case kind::UI:
		case kind::OSD:
			break;
		default:
			osd_printf_error("Unknown option type: %s\n", label);
			continue;
		}
		// a key the option set does not have gets no row
		if (!row->entry)
			continue;
		const core_options::entry &entry = *row->entry;
		const char *const value = row->options->value(row->name);
		switch (entry.type())
		{
		case entry_type::BOOLEAN:
			item_append_on_off(label, row->options->int_value(row->name) != 0, 0, &*row);
			break;
		case entry_type::INTEGER:
		{
			const int v = row->options->int_value(row->name);
			// The comparisons below are strict, so an arrow goes at the limit itself: with a range
			// of 0 to 10, the value 0 has only the right arrow and 10 only the left.
			const bool ranged = has_texts(entry);
			const int low = ranged ? std::atoi(entry.minimum()) : INT_MIN;
			const int high = ranged ? std::atoi(entry.maximum()) : INT_MAX;
			item_append(label, value ? value : "", ((low < v) ? FLAG_LEFT_ARROW : 0) | ((v < high) ? FLAG_RIGHT_ARROW : 0), &*row);
			break;
		}
		case entry_type::FLOAT:
		{
			const float v = row->options->float_value(row->name);
			const bool ranged = has_texts(entry);
			// Without a range the lower limit is still 0, so a float at 0 has no left arrow.
			const float low = ranged ? std::strtof(entry.minimum(), nullptr) : 0.0f;
			const float high = ranged ? std::strtof(entry.maximum(), nullptr) : FLT_MAX;
			item_append(label, format_float(v), ((v > low) ? FLAG_LEFT_ARROW : 0) | ((v < high) ? FLAG_RIGHT_ARROW : 0), &*row);
			break;
		}
		case entry_type::STRING:
		{
			const std::string current = value ? value : "";
			const int count = int(row->value.size());
			// A value not in the list leaves t at count: with three values t is 3, which gives a
			// left arrow and no right one. An empty list gives neither, and this relies on count
			// being signed, since count - 1 must then be -1.
			int t = 0;
			while ((t < count) && (row->value[t] != current))
				++t;
			item_append(label, current, ((t > 0) ? FLAG_LEFT_ARROW : 0) | ((t < count - 1) ? FLAG_RIGHT_ARROW : 0), &*row);
			break;
		}
		default:
			item_append(label, value ? value : "", FLAG_RIGHT_ARROW, &*row);
			break;
		}
	}
	item_append(menu_item_type::SEPARATOR);
	// The same room above and below: the title on top and the selected row's description at the
	// bottom, each one text line with three borders.
	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void submenu::handle()
{
	using entry_type = core_options::option_type;
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;
	const int key = ev->iptkey;
	if ((key != IPT_UI_LEFT) && (key != IPT_UI_RIGHT) && (key != IPT_UI_SELECT))
		return;
	option &row = *static_cast<option *>(ev->itemref);
	if (!is_option(row.type))
	{
		osd_printf_error("Unhandled option: %s\n", lang_translate(row.description));
		return;
	}
	if (!row.entry)
		return;
	const core_options::entry &entry = *row.entry;
	const bool step = (key == IPT_UI_LEFT) || (key == IPT_UI_RIGHT);
	const bool left = key == IPT_UI_LEFT;
	std::string newvalue;
	switch (entry.type())
	{
	case entry_type::BOOLEAN:
	{
		// Left, right and select all flip the switch. The exact text "1" becomes "0"; any other
		// value, or none, becomes "1".
		const char *const current = row.options->value(row.name);
		newvalue = (current && !std::strcmp(current, "1")) ? '0' : '1';
		break;
	}
	case entry_type::INTEGER:
		if (!step)
			return;
		newvalue = std::to_string(row.options->int_value(row.name) + (left ? -1 : 1));
		break;
	case entry_type::FLOAT:
	{
		if (!step)
			return;
		float delta;
		// A minimum above zero is also the step, so 0.1 gives steps of 0.1. Otherwise the step
		// comes from the precision of the range's texts, the finer of the two, or of the default
		// value when there is no range; a precision of 2 gives 0.01.
		if (has_texts(entry) && (std::strtof(entry.minimum(), nullptr) > 0.0f))
			delta = std::strtof(entry.minimum(), nullptr);
		else
		{
			const int precision = has_texts(entry)
					? std::max(getprecisionchr(entry.minimum()), getprecisionchr(entry.maximum()))
					: getprecisionchr(entry.default_value().c_str());
			delta = float(std::pow(10.0, -precision));
		}
		const float current = row.options->float_value(row.name);
		newvalue = format_float(left ? (current - delta) : (current + delta));
		break;
	}
	case entry_type::STRING:
	{
		if (!step)
			return;
		const char *const value = row.options->value(row.name);
		const std::string current = value ? value : "";
		const int count = int(row.value.size());
		int t = 0;
		while ((t < count) && (row.value[t] != current))
			++t;
		// The ends do not wrap. From an unknown value in a list of three, t is 3, so left picks
		// the last entry and right leaves the option as it was.
		const int next = left ? (t - 1) : (t + 1);
		if ((next < 0) || (next >= count))
			return;
		newvalue = row.value[next];
		break;
	}
	default:
		return;
	}
	row.options->set_value(row.name, newvalue, CHANGED_PRIORITY);
	// The arrows and the value's text are made in populate, so they would be stale without this.
	// The row's address has not changed, so its reference still names it afterwards.
	reset(reset_options::REMEMBER_REF);
}

void submenu::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	const float tb = ui().box_tb_border();
	if (!m_options.empty())
		draw_title_box(ui(), container(), colors(), lang_translate(m_options.front().description),
				text_layout::word_wrapping::TRUNCATE, x1, x2, y1 - top, y1 - tb, y1 - top + tb, rgb_t(0xef106010));
	if (!selectedref)
		return;
	for (const option &row : m_options)
	{
		// selectedref is compared and not cast, so a reference that belongs to none of the rows
		// draws nothing; a row without an entry has no description to show.
		if ((&row != selectedref) || !row.entry)
			continue;
		const char *const description = row.entry->description();
		draw_title_box(ui(), container(), colors(), description ? description : "", text_layout::word_wrapping::TRUNCATE,
				x1, x2, y2 + tb, y2 + bottom, y2 + tb + tb, rgb_t(0xf0601010));
	}
}

} // namespace ui
