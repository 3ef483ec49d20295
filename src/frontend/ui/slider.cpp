// The UI manager's sliders: the list of the running machine's adjustable
// values, built once at initialisation, and the rules that read and change
// each kind of value through the id ranges below.
#include "ui/ui.h"

#include "ui/info.h"

#include "language.h"

#include "machine/laserdsc.h"
#include "video/vector.h"

#include "device/diexec.h"
#include "device/disound.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "sound/sound.h"
#include "video/screen.h"

#include "strformat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// the base of each id range; a range holds one kind of slider
enum : int
{
	// Each base is the one before it plus the size of that range: 1 + 256 = 257 after the mixer
	// inputs, 769 + 16 = 785 after the refresh rates. Resizing or inserting a range moves every
	// base behind it, and the adjuster bounds in sliders.cpp have to follow.
	SLIDER_ID_VOLUME = 0,
	SLIDER_ID_MIXERVOL = 1,
	SLIDER_ID_ADJUSTER = 257,
	SLIDER_ID_OVERCLOCK = 513,
	SLIDER_ID_REFRESH = 769,
	SLIDER_ID_BRIGHTNESS = 785,
	SLIDER_ID_CONTRAST = 801,
	SLIDER_ID_GAMMA = 817,
	SLIDER_ID_XSCALE = 833,
	SLIDER_ID_YSCALE = 849,
	SLIDER_ID_XOFFSET = 865,
	SLIDER_ID_YOFFSET = 881,
	SLIDER_ID_OVERLAY_XSCALE = 897,
	SLIDER_ID_OVERLAY_YSCALE = 913,
	SLIDER_ID_OVERLAY_XOFFSET = 929,
	SLIDER_ID_OVERLAY_YOFFSET = 945,
	SLIDER_ID_FLICKER = 961,
	SLIDER_ID_BEAM_WIDTH_MIN = 977,
	SLIDER_ID_BEAM_WIDTH_MAX = 993,
	SLIDER_ID_BEAM_INTENSITY = 1009,
	// One past the last usable id, as the intensity range runs from 1009 to 1024. slider_changed
	// turns away ids from here up.
	SLIDER_ID_END = 1025
};

// how many sliders one range gives a kind
constexpr int MAX_PER_DEVICE_KIND = 256;
// Applies to screens and laserdiscs, whose ranges lie 16 ids apart. Without the cap, a seventeenth
// screen's brightness id would be 785 + 16 = 801, the first contrast id.
constexpr int MAX_PER_SCREEN_KIND = 16;

using slider_rule = s32 (*)(running_machine &, void *, int, std::string *, s32);

// Ties the first id of a range to the rule serving it. The rules share one contract: a newval
// other than SLIDER_UNCHANGED is stored first, str is filled if it is not null, and the resulting
// value is returned in slider units. A rule that cannot find its target returns 0 and leaves str
// alone.
struct id_range
{
	int base;
	slider_rule rule;
};

// in ascending order of base; an id belongs to the last range at or below it
const id_range s_ranges[] = {
	{ SLIDER_ID_VOLUME, &vexo_ui_manager::slider_volume },
	{ SLIDER_ID_MIXERVOL, &vexo_ui_manager::slider_mixervol },
	{ SLIDER_ID_ADJUSTER, &vexo_ui_manager::slider_adjuster },
	{ SLIDER_ID_OVERCLOCK, &vexo_ui_manager::slider_overclock },
	{ SLIDER_ID_REFRESH, &vexo_ui_manager::slider_refresh },
	{ SLIDER_ID_BRIGHTNESS, &vexo_ui_manager::slider_brightness },
	{ SLIDER_ID_CONTRAST, &vexo_ui_manager::slider_contrast },
	{ SLIDER_ID_GAMMA, &vexo_ui_manager::slider_gamma },
	{ SLIDER_ID_XSCALE, &vexo_ui_manager::slider_xscale },
	{ SLIDER_ID_YSCALE, &vexo_ui_manager::slider_yscale },
	{ SLIDER_ID_XOFFSET, &vexo_ui_manager::slider_xoffset },
	{ SLIDER_ID_YOFFSET, &vexo_ui_manager::slider_yoffset },
	{ SLIDER_ID_OVERLAY_XSCALE, &vexo_ui_manager::slider_overxscale },
	{ SLIDER_ID_OVERLAY_YSCALE, &vexo_ui_manager::slider_overyscale },
	{ SLIDER_ID_OVERLAY_XOFFSET, &vexo_ui_manager::slider_overxoffset },
	{ SLIDER_ID_OVERLAY_YOFFSET, &vexo_ui_manager::slider_overyoffset },
	{ SLIDER_ID_FLICKER, &vexo_ui_manager::slider_flicker },
	{ SLIDER_ID_BEAM_WIDTH_MIN, &vexo_ui_manager::slider_beam_width_min },
	{ SLIDER_ID_BEAM_WIDTH_MAX, &vexo_ui_manager::slider_beam_width_max },
	{ SLIDER_ID_BEAM_INTENSITY, &vexo_ui_manager::slider_beam_intensity_weight },
};

// floor(x + 0.5), the rounding of every value into slider units
s32 round_units(double x)
{
	// Adding a half before the floor sends ties upward for negative values too: -2.5 gives -2,
	// where std::round would give -3.
	return s32(std::floor(x + 0.5));
}

// Reverses the scaling by 0.001f that the rules apply when storing. 1.002f lies slightly under
// 1.002, and only the rounding makes it come back as 1002 instead of 1001.
s32 to_units(float x)
{
	return round_units(double(x) * 1000.0);
}

// a lower refresh rate than this is taken as this
constexpr double MIN_REFRESH_HZ = 1.0;

// one field of a screen container's user settings, read and written whole
s32 container_setting(running_machine &, void *arg, std::string *str, s32 newval, float render_container::user_settings::*field)
{
	render_container *const container = static_cast<screen_device *>(arg)->container();
	if (!container)
		return 0;
	// This is a local copy of the whole set, so the other fields go back as they were when one is
	// altered. The text and the result come from the copy, not from a second read of the
	// container.
	render_container::user_settings settings = container->get_user_settings();
	if (newval != SLIDER_UNCHANGED)
	{
		settings.*field = float(newval) * 0.001f;
		container->set_user_settings(settings);
	}
	if (str)
		*str = util::string_format(TR("%1$.3f"), settings.*field);
	return to_units(settings.*field);
}

// one value of a laserdisc's overlay
s32 overlay_setting(void *arg, std::string *str, s32 newval, float laserdisc_overlay_config::*field)
{
	// arg was stored as a laserdisc_device pointer and must be cast back to exactly that type; the
	// reference conversion then finds the config inside the device. Casting the void pointer
	// straight to the config type could yield a wrong address.
	laserdisc_overlay_config &config = *static_cast<laserdisc_device *>(arg);
	if (newval != SLIDER_UNCHANGED)
		config.*field = float(newval) * 0.001f;
	if (str)
		*str = util::string_format(TR("%1$.3f"), config.*field);
	return to_units(config.*field);
}

// Two decimals hide the finest moves: a change of one unit in flicker is 0.001 and may leave the
// text as it was.
std::string vector_text(float value)
{
	return util::string_format(TR("%1$1.2f"), value);
}

} // anonymous namespace

// Fills one state and routes its update callback to slider_changed, so that a menu needs nothing
// but the state to read or change a value. The callback captures this, so the manager must outlive
// the state. arg is kept as a raw pointer and is not owned.
std::unique_ptr<slider_state> vexo_ui_manager::slider_alloc(int id, const char *title, int min, int def, int max, int step, void *arg)
{
	auto state = std::make_unique<slider_state>();
	state->update = [this] (running_machine &machine, void *sliderarg, int sliderid, std::string *str, s32 newval) {
		return slider_changed(machine, sliderarg, sliderid, str, newval);
	};
	state->arg = arg;
	state->min_value = min;
	state->default_value = def;
	state->max_value = max;
	state->step = step;
	state->id = id;
	state->description = title;
	return state;
}

// Collects the states in owned_sliders in display order, then makes one menu item for each. Ids
// count up from the base of their range, and devices beyond a range's size get no slider. The
// items point at the states, so another call, which clears owned_sliders, leaves items from the
// earlier one dangling.
std::vector<ui::menu_item> vexo_ui_manager::slider_init(running_machine &machine)
{
	owned_sliders.clear();
	const auto add = [this] (int id, const std::string &title, int min, int def, int max, int step, void *arg) {
		owned_sliders.push_back(slider_alloc(id, title.c_str(), min, def, max, step, arg));
	};

	add(SLIDER_ID_VOLUME, TR("Master Volume"), -32, 0, 0, 1, nullptr);

	mixer_input info;
	for (int input = 0; (input < MAX_PER_DEVICE_KIND) && machine.sound().indexed_mixer_input(input, info); ++input)
	{
		// The input's index serves as the id offset and also travels in arg as a number dressed up
		// as a pointer. slider_mixervol turns it back into an index and never dereferences it.
		add(SLIDER_ID_MIXERVOL + input, util::string_format(TR("%1$s Volume"), info.stream->input_name(info.inputnum)),
				0, 1000, 2000, 20, reinterpret_cast<void *>(std::uintptr_t(input)));
	}

	// Only adjuster fields take an id, so the count is kept apart from the loops. A disabled field
	// gets its slider here as well; menu_sliders tests enabled() whenever it fills its list.
	int adjusters = 0;
	for (auto &port : machine.ioport().ports())
		for (ioport_field &field : port.second->fields())
			if ((field.type() == IPT_ADJUSTER) && (adjusters < MAX_PER_DEVICE_KIND))
			{
				// A field's name may be null, and a std::string must not be built from a null
				// pointer, hence the empty title.
				add(SLIDER_ID_ADJUSTER + adjusters, field.name() ? field.name() : "", s32(field.minval()), s32(field.defvalue()),
						s32(field.maxval()), 1, &field);
				++adjusters;
			}

	if (machine.options().int_value(OPTION_CHEAT))
	{
		// Both loops below draw on this counter. With three CPUs, the first sound device gets id
		// 513 + 3 = 516, and the two kinds together stop at 256.
		int overclocks = 0;
		for (device_execute_interface &exec : device_interface_iterator<device_execute_interface>(machine.root_device()))
		{
			if (overclocks == MAX_PER_DEVICE_KIND)
				break;
			// The limits 10 and 2000 stand for 1% and 200% of the normal clock. arg must be the
			// device_t and not the interface, because slider_overclock casts it back to device_t.
			add(SLIDER_ID_OVERCLOCK + overclocks++, util::string_format(TR("Overclock CPU %1$s"), exec.device().tag()),
					10, 1000, 2000, 1, &exec.device());
		}
		for (device_sound_interface &snd : device_interface_iterator<device_sound_interface>(machine.root_device()))
		{
			device_execute_interface *exec;
			// A sound device that also executes code belongs to the loop above and would otherwise
			// be listed twice. One with a clock of 0 has nothing to scale.
			if (snd.device().interface(exec) || (snd.device().unscaled_clock() == 0))
				continue;
			if (overclocks == MAX_PER_DEVICE_KIND)
				break;
			add(SLIDER_ID_OVERCLOCK + overclocks++, util::string_format(TR("Overclock %1$s sound"), snd.device().tag()),
					10, 1000, 2000, 1, &snd.device());
		}
	}

	int screens = 0;
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
	{
		if (screens == MAX_PER_SCREEN_KIND)
			break;
		// One offset serves all sliders of a screen, so the second screen's gamma is 817 + 1 =
		// 818. It advances even when the refresh slider is left out because cheats are off.
		const int s = screens++;
		const std::string desc = m_machine_info ? m_machine_info->get_screen_desc(screen) : std::string(screen.tag());
		const auto title = [&desc] (const char *format) { return util::string_format(format, desc); };
		if (machine.options().int_value(OPTION_CHEAT))
			add(SLIDER_ID_REFRESH + s, title(TR("%1$s Refresh Rate")), -10000, 0, 10000, 1000, &screen);
		add(SLIDER_ID_BRIGHTNESS + s, title(TR("%1$s Brightness")), 100, 1000, 2000, 10, &screen);
		add(SLIDER_ID_CONTRAST + s, title(TR("%1$s Contrast")), 100, 1000, 2000, 50, &screen);
		add(SLIDER_ID_GAMMA + s, title(TR("%1$s Gamma")), 100, 1000, 3000, 50, &screen);
		// Stretch and position take their defaults from the screen, so the select key restores its
		// own placement: an xscale of 0.95 gives a default of 950, not 1000.
		add(SLIDER_ID_XSCALE + s, title(TR("%1$s Horiz Stretch")), 500, to_units(screen.xscale()), 1500, 2, &screen);
		add(SLIDER_ID_XOFFSET + s, title(TR("%1$s Horiz Position")), -500, to_units(screen.xoffset()), 500, 2, &screen);
		add(SLIDER_ID_YSCALE + s, title(TR("%1$s Vert Stretch")), 500, to_units(screen.yscale()), 1500, 2, &screen);
		add(SLIDER_ID_YOFFSET + s, title(TR("%1$s Vert Position")), -500, to_units(screen.yoffset()), 500, 2, &screen);
	}

	int laserdiscs = 0;
	for (laserdisc_device &ld : device_interface_iterator<laserdisc_device>(machine.root_device()))
	{
		// Tested before k is drawn, so a disc without an overlay uses up no id.
		if (!ld.overlay_enabled())
			continue;
		if (laserdiscs == MAX_PER_SCREEN_KIND)
			break;
		const int k = laserdiscs++;
		const laserdisc_overlay_config &config = ld;
		// A scale of 0 lies below the slider's minimum of 500, so the default becomes 1000, which
		// is 1.0. The test is on rounded units, so 0.0004 counts as 0 too.
		const auto stretch = [] (float scale) { const s32 units = to_units(scale); return units ? units : 1000; };
		const auto title = [&ld] (const char *format) { return util::string_format(format, ld.tag()); };
		add(SLIDER_ID_OVERLAY_XSCALE + k, title(TR("Laserdisc '%1$s' Horiz Stretch")), 500, stretch(config.m_overscalex), 1500, 2, &ld);
		add(SLIDER_ID_OVERLAY_XOFFSET + k, title(TR("Laserdisc '%1$s' Horiz Position")), -500, to_units(config.m_overposx), 500, 2, &ld);
		add(SLIDER_ID_OVERLAY_YSCALE + k, title(TR("Laserdisc '%1$s' Vert Stretch")), 500, stretch(config.m_overscaley), 1500, 2, &ld);
		add(SLIDER_ID_OVERLAY_YOFFSET + k, title(TR("Laserdisc '%1$s' Vert Position")), -500, to_units(config.m_overposy), 500, 2, &ld);
	}

	// The vector values are static and shared by all vector screens, so the first such screen adds
	// the one set of sliders and ends the loop.
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		if (screen.screen_type() == SCREEN_TYPE_VECTOR)
		{
			add(SLIDER_ID_FLICKER, TR("Vector Flicker"), 0, 0, 1000, 10, nullptr);
			// Beam widths count in hundredths, while flicker and intensity weight count in
			// thousandths: 100 to 1000 here means 1.00 to 10.00.
			add(SLIDER_ID_BEAM_WIDTH_MIN, TR("Beam Width Minimum"), 100, 100, 1000, 1, nullptr);
			add(SLIDER_ID_BEAM_WIDTH_MAX, TR("Beam Width Maximum"), 100, 100, 1000, 1, nullptr);
			add(SLIDER_ID_BEAM_INTENSITY, TR("Beam Intensity Weight"), -1000, 0, 1000, 10, nullptr);
			break;
		}

	std::vector<ui::menu_item> items;
	items.reserve(owned_sliders.size());
	for (const std::unique_ptr<slider_state> &slider : owned_sliders)
	{
		ui::menu_item item;
		item.text = slider->description;
		// The pointer is to the state on the heap, not to its slot in the vector, so a
		// reallocation of the vector would not invalidate it.
		item.ref = slider.get();
		item.type = ui::menu_item_type::SLIDER;
		items.push_back(std::move(item));
	}
	return items;
}

// Finds the rule by binary search. For id 770 the first larger base is 785, so the entry before
// it, 769, supplies slider_refresh. Ids outside 0 to 1024 return 0; the lower check also ensures
// that an entry exists before the search result, since even id 0 reaches the first base.
int vexo_ui_manager::slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval)
{
	if ((id < SLIDER_ID_VOLUME) || (id >= SLIDER_ID_END))
		return 0;
	const id_range *const range = std::prev(std::upper_bound(std::begin(s_ranges), std::end(s_ranges), id,
			[] (int value, const id_range &r) { return value < r.base; }));
	// the vector kinds use only their base id
	if ((range->base >= SLIDER_ID_FLICKER) && (id != range->base))
		return 0;
	return range->rule(machine, arg, id, str, newval);
}

// Works in whole decibels, from -32 up to 0. The result is read back from the sound manager, so a
// change made elsewhere shows up as well.
s32 vexo_ui_manager::slider_volume(running_machine &machine, void *, int, std::string *str, s32 newval)
{
	if (newval != SLIDER_UNCHANGED)
		machine.sound().set_attenuation(newval);
	if (str)
		*str = util::string_format(TR("%1$3ddB"), machine.sound().attenuation());
	return machine.sound().attenuation();
}

s32 vexo_ui_manager::slider_mixervol(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	mixer_input info;
	if (!machine.sound().indexed_mixer_input(int(reinterpret_cast<std::uintptr_t>(arg)), info))
		return 0;
	if (newval != SLIDER_UNCHANGED)
	{
		// the gain is stored coarser than the slider's unit: a small raise
		// would otherwise come back as no change
		const s32 current = to_units(info.stream->user_gain(info.inputnum));
		// With a step of 20, shift moves by 2: from 1000 it asks for 1002, which is less than 5
		// above, so 1006 is stored as 1.006. Normal steps and all lowering pass through as asked.
		if ((newval > current) && ((newval - current) < 5))
			newval += 4;
		info.stream->set_user_gain(info.inputnum, float(newval) * 0.001f);
	}
	// Read again because the stored gain may differ from the one requested.
	const float gain = info.stream->user_gain(info.inputnum);
	if (str)
		*str = util::string_format("%4.2f", gain);
	return to_units(gain);
}

s32 vexo_ui_manager::slider_adjuster(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	ioport_field &field = *static_cast<ioport_field *>(arg);
	ioport_field::user_settings settings;
	// Read first even when a new value follows, because set_user_settings receives the whole set
	// and only value may change.
	field.get_user_settings(settings);
	if (newval != SLIDER_UNCHANGED)
	{
		settings.value = ioport_value(newval);
		field.set_user_settings(settings);
	}
	if (str)
		*str = util::string_format(TR("%1$d%%"), s32(settings.value));
	return s32(settings.value);
}

s32 vexo_ui_manager::slider_overclock(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	device_t &device = *static_cast<device_t *>(arg);
	if (newval != SLIDER_UNCHANGED)
		device.set_clock_scale(double(float(newval) * 0.001f));
	if (str)
		*str = util::string_format(TR("%1$3.0f%%"), std::floor(device.clock_scale() * 100.0 + 0.5));
	// The result is in thousandths but the text in whole percent: a scale of 1.5 returns 1500 and
	// reads 150%, while 1.004 still reads 100%.
	return round_units(device.clock_scale() * 1000.0);
}

s32 vexo_ui_manager::slider_refresh(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	screen_device &screen = *static_cast<screen_device *>(arg);
	// The slider is an offset in thousandths of a hertz from this rate. At 60 Hz, -1000 asks for
	// 59 Hz and reads back as (59 - 60) * 1000 = -1000. This relies on refresh_attoseconds staying
	// put when configure is called; otherwise the base would drift with each change.
	const double defrefresh = double(ATTOSECONDS_PER_SECOND) / double(screen.refresh_attoseconds());
	if (newval != SLIDER_UNCHANGED)
	{
		// a screen configured at 10 Hz or less could be asked for no rate at all
		const double rate = std::max(defrefresh + double(newval) * 0.001, MIN_REFRESH_HZ);
		// Only the frame period changes. For a screen at 8 Hz, -10000 would mean -2 Hz; it is
		// raised to 1 Hz and reads back as -7000.
		screen.configure(screen.width(), screen.height(), screen.visible_area(),
				attoseconds_t(double(ATTOSECONDS_PER_SECOND) / rate));
	}
	const double refresh = double(ATTOSECONDS_PER_SECOND) / double(screen.frame_period_attoseconds());
	if (str)
		*str = util::string_format(TR("%1$.3ffps"), refresh);
	return round_units((refresh - defrefresh) * 1000.0);
}

s32 vexo_ui_manager::slider_brightness(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_brightness);
}

s32 vexo_ui_manager::slider_contrast(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_contrast);
}

s32 vexo_ui_manager::slider_gamma(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_gamma);
}

// The current value lives in the container, although slider_init took the default from the screen.
s32 vexo_ui_manager::slider_xscale(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_xscale);
}

s32 vexo_ui_manager::slider_yscale(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_yscale);
}

s32 vexo_ui_manager::slider_xoffset(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_xoffset);
}

s32 vexo_ui_manager::slider_yoffset(running_machine &machine, void *arg, int, std::string *str, s32 newval)
{
	return container_setting(machine, arg, str, newval, &render_container::user_settings::m_yoffset);
}

s32 vexo_ui_manager::slider_overxscale(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	return overlay_setting(arg, str, newval, &laserdisc_overlay_config::m_overscalex);
}

s32 vexo_ui_manager::slider_overyscale(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	return overlay_setting(arg, str, newval, &laserdisc_overlay_config::m_overscaley);
}

s32 vexo_ui_manager::slider_overxoffset(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	return overlay_setting(arg, str, newval, &laserdisc_overlay_config::m_overposx);
}

s32 vexo_ui_manager::slider_overyoffset(running_machine &, void *arg, int, std::string *str, s32 newval)
{
	return overlay_setting(arg, str, newval, &laserdisc_overlay_config::m_overposy);
}

s32 vexo_ui_manager::slider_flicker(running_machine &, void *, int, std::string *str, s32 newval)
{
	if (newval != SLIDER_UNCHANGED)
		vector_options::s_flicker = float(newval) * 0.001f;
	if (str)
		*str = vector_text(vector_options::s_flicker);
	return to_units(vector_options::s_flicker);
}

s32 vexo_ui_manager::slider_beam_width_min(running_machine &, void *, int, std::string *str, s32 newval)
{
	// The minimum may not pass the maximum: with a maximum of 1.00, a request for 150 stores 1.00
	// and returns 100. The maximum has to be raised first.
	if (newval != SLIDER_UNCHANGED)
		vector_options::s_beam_width_min = std::min(float(newval) * 0.01f, vector_options::s_beam_width_max);
	if (str)
		*str = vector_text(vector_options::s_beam_width_min);
	return round_units(double(vector_options::s_beam_width_min) * 100.0);
}

s32 vexo_ui_manager::slider_beam_width_max(running_machine &, void *, int, std::string *str, s32 newval)
{
	// The mirror of the rule for the minimum: a request below it stores the minimum. Neither rule
	// moves the other's value.
	if (newval != SLIDER_UNCHANGED)
		vector_options::s_beam_width_max = std::max(float(newval) * 0.01f, vector_options::s_beam_width_min);
	if (str)
		*str = vector_text(vector_options::s_beam_width_max);
	return round_units(double(vector_options::s_beam_width_max) * 100.0);
}

s32 vexo_ui_manager::slider_beam_intensity_weight(running_machine &, void *, int, std::string *str, s32 newval)
{
	// The weight is signed, so -1000 to 1000 maps to -1.0 to 1.0 with 0 in the middle.
	if (newval != SLIDER_UNCHANGED)
		vector_options::s_beam_intensity_weight = float(newval) * 0.001f;
	if (str)
		*str = vector_text(vector_options::s_beam_intensity_weight);
	return to_units(vector_options::s_beam_intensity_weight);
}
