/*
 * Works on member copies of three settings, so the options stay as they are until the menu is
 * destroyed. The constructor reads the settings and remembers their starting state; handle changes
 * the copies and resets the menu, upon which populate makes the rows from them anew; the
 * destructor compares with the starting state and writes the differences. The sample rate is
 * chosen by its index in m_sound_rate, and populate derives m_sample_rate from that index for
 * display.
 */
#include "ui/sndmenu.h"

#include "ui/selector.h"
#include "ui/ui.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"

#include "strformat.h"

#include <cstring>
#include <string>
#include <vector>

namespace ui {

namespace {

// the rows' references
enum : std::uintptr_t { ITEM_SOUND = 1, ITEM_SAMPLE_RATE, ITEM_SAMPLES };

// References start at 1, as handle takes a null one for no row.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

} // anonymous namespace

menu_sound_options::menu_sound_options(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
	emu_options &options = machine().options();
	m_sample_rate = options.int_value(OPTION_SAMPLERATE);
	const char *const sound = options.value(OSDOPTION_SOUND);
	// strcmp gives zero on a match, so sound is on unless the text is "none" or "0"; a missing
	// value counts as on.
	m_sound_enabled = !sound || (std::strcmp(sound, "none") && std::strcmp(sound, "0"));
	m_samples_enabled = options.int_value(OPTION_SAMPLES) != 0;

	// A rate outside the list starts at index 2, so 96000 is shown as 44100; the options keep
	// 96000 unless the index ends up elsewhere.
	m_rate_index = 2;
	for (std::size_t i = 0; i < m_sound_rate.size(); ++i)
		if (m_sample_rate == m_sound_rate[i])
			m_rate_index = std::uint16_t(i);

	m_initial_rate_index = m_rate_index;
	m_initial_samples_enabled = m_samples_enabled;
	m_initial_sound_enabled = m_sound_enabled;
}

menu_sound_options::~menu_sound_options()
{
	// a setting the user left alone keeps its value, whatever it was
	emu_options &options = machine().options();
	if ((m_sound_enabled != m_initial_sound_enabled) && options.get_entry(OSDOPTION_SOUND))
	{
		const char *const wanted = m_sound_enabled ? "auto" : "none";
		const char *const sound = options.value(OSDOPTION_SOUND);
		if (!sound || std::strcmp(sound, wanted))
			options.set_value(OSDOPTION_SOUND, std::string(wanted), OPTION_PRIORITY_CMDLINE);
	}
	if ((m_rate_index != m_initial_rate_index) && (m_sound_rate[m_rate_index] != options.int_value(OPTION_SAMPLERATE)))
		options.set_value(OPTION_SAMPLERATE, m_sound_rate[m_rate_index], OPTION_PRIORITY_CMDLINE);
	if ((m_samples_enabled != m_initial_samples_enabled) && (m_samples_enabled != (options.int_value(OPTION_SAMPLES) != 0)))
		options.set_value(OPTION_SAMPLES, m_samples_enabled ? 1 : 0, OPTION_PRIORITY_CMDLINE);
}

void menu_sound_options::populate(float &customtop, float &)
{
	m_sample_rate = m_sound_rate[m_rate_index];

	item_append_on_off(TR("Sound"), m_sound_enabled, 0, ref_of(ITEM_SOUND));
	// Index 0 gets the right arrow alone and index 3 the left one alone.
	u32 arrows = 0;
	if (m_rate_index > 0)
		arrows |= FLAG_LEFT_ARROW;
	if (m_rate_index < (m_sound_rate.size() - 1))
		arrows |= FLAG_RIGHT_ARROW;
	item_append(TR("Sample Rate"), util::string_format("%d", m_sample_rate), arrows, ref_of(ITEM_SAMPLE_RATE));
	item_append_on_off(TR("Use External Samples"), m_samples_enabled, 0, ref_of(ITEM_SAMPLES));
	item_append(menu_item_type::SEPARATOR);

	// One text line and three borders: padding above and below the title, and the gap
	// custom_render leaves above the menu.
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_sound_options::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref)
		return;
	const bool left = ev->iptkey == IPT_UI_LEFT;
	const bool right = ev->iptkey == IPT_UI_RIGHT;
	const bool select = ev->iptkey == IPT_UI_SELECT;
	bool changed = false;

	switch (reinterpret_cast<std::uintptr_t>(ev->itemref))
	{
	case ITEM_SOUND:
		if (left || right || select)
		{
			m_sound_enabled = !m_sound_enabled;
			changed = true;
		}
		break;

	case ITEM_SAMPLE_RATE:
		// the row shows no arrow past either end, so the framework reports none
		if (left && (m_rate_index > 0))
		{
			// The index is unsigned, so the test against 0 also keeps it from wrapping to 65535.
			--m_rate_index;
			changed = true;
		}
		else if (right && (m_rate_index < (m_sound_rate.size() - 1)))
		{
			++m_rate_index;
			changed = true;
		}
		else if (select)
		{
			std::vector<std::string> rates;
			for (int rate : m_sound_rate)
				rates.push_back(util::string_format("%d", rate));
			// The selector answers later through the callback, so changed stays false here and the
			// callback resets the menu itself. An index outside the list, such as a negative one,
			// leaves the rate alone.
			stack_push<menu_selector>(ui(), container(), std::move(rates), int(m_rate_index),
					[this] (int index)
					{
						if ((index >= 0) && (std::size_t(index) < m_sound_rate.size()))
							m_rate_index = std::uint16_t(index);
						reset(reset_options::REMEMBER_REF);
					});
		}
		break;

	case ITEM_SAMPLES:
		if (left || right || select)
		{
			m_samples_enabled = !m_samples_enabled;
			changed = true;
		}
		break;
	}

	if (changed)
		reset(reset_options::REMEMBER_REF);
}

void menu_sound_options::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	draw_title_box(ui(), container(), colors(), TR("Sound Options"), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - ui().box_tb_border(), y1 - top + ui().box_tb_border(), rgb_t(0xef106010));
}

} // namespace ui
