/*
 * Builds one set of records for the players whose crosshair is in use, then fills the rows from
 * the live crosshair state at every population. Each row's itemref points at its record in m_data,
 * where populate leaves the current value and the neighbouring picture names for handle to act on.
 * A key press changes the crosshair object or its manager directly, and the reset that follows
 * makes populate read the new state back.
 */
#include "ui/cshair.h"

#include "ui/selector.h"
#include "ui/ui.h"

#include "language.h"

#include "input/input.h"
#include "input/inputcode.h"
#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/crsshair.h"

#include "corefile.h"
#include "corestr.h"
#include "strformat.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ui {

namespace {

constexpr input_code LSHIFT_CODE(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_LSHIFT);

constexpr int PLAYERS = 10;
constexpr int SHIFT_STEP = 10;
constexpr const char *EXTENSION = ".png";
constexpr std::size_t EXTENSION_LENGTH = 4;

// A value at a limit loses the arrow on that side: with limits 0 and 2, a value of 0 gets only the
// right arrow, 1 gets both and 2 only the left.
u32 range_arrows(u32 cur, u8 min, u8 max)
{
	return ((cur > min) ? menu::FLAG_LEFT_ARROW : 0) | ((cur < max) ? menu::FLAG_RIGHT_ARROW : 0);
}

} // anonymous namespace

menu_crosshair::menu_crosshair(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

menu_crosshair::~menu_crosshair() = default;

// Appends to m_pics without clearing it, so it must be called only while the list is empty.
void menu_crosshair::populate_pictures()
{
	file_enumerator path(machine().options().value(OPTION_CROSSHAIRPATH));
	while (const osd::directory::entry *const dir = path.next())
	{
		const std::string name(dir->name);
		// A file called just ".png" would give an empty name, which the picture rows take to mean
		// the built-in crosshair, so the name has to be longer than the extension. "cross.png" is
		// listed as "cross".
		if ((name.length() > EXTENSION_LENGTH) && core_filename_ends_with(name, EXTENSION))
			m_pics.push_back(name.substr(0, name.length() - EXTENSION_LENGTH));
	}
	std::stable_sort(m_pics.begin(), m_pics.end(),
			[] (const std::string &a, const std::string &b) { return core_stricmp(a.c_str(), b.c_str()) < 0; });
}

void menu_crosshair::populate(float &, float &)
{
	// The rows keep pointers into m_data, so it is filled completely before the first row is
	// appended and never grows afterwards; a reallocation would leave those pointers dangling.
	if (m_data.empty())
	{
		for (int player = 0; player < PLAYERS; ++player)
		{
			render_crosshair *const crosshair = machine().crosshair().get_crosshair(player);
			if (!crosshair || !crosshair->is_used())
				continue;
			crosshair_item_data visibility;
			visibility.crosshair = crosshair;
			visibility.type = CROSSHAIR_ITEM_VIS;
			visibility.player = u8(player);
			visibility.max = CROSSHAIR_VISIBILITY_AUTO;
			visibility.defvalue = CROSSHAIR_VISIBILITY_DEFAULT;
			m_data.push_back(std::move(visibility));

			crosshair_item_data picture;
			picture.crosshair = crosshair;
			picture.type = CROSSHAIR_ITEM_PIC;
			picture.player = u8(player);
			m_data.push_back(std::move(picture));
		}
		crosshair_item_data delay;
		delay.type = CROSSHAIR_ITEM_AUTO_TIME;
		delay.min = CROSSHAIR_VISIBILITY_AUTOTIME_MIN;
		delay.max = CROSSHAIR_VISIBILITY_AUTOTIME_MAX;
		delay.defvalue = CROSSHAIR_VISIBILITY_AUTOTIME_DEFAULT;
		m_data.push_back(std::move(delay));
	}

	// an empty path is looked at again at every population
	if (m_pics.empty())
		populate_pictures();

	static const char *const vis_text[] = { "Off", "On", "Auto" };
	// Set by the visibility rows and tested by the delay row, which works because the delay record
	// is the last one in m_data.
	bool use_auto = false;
	for (crosshair_item_data &data : m_data)
	{
		switch (data.type)
		{
		case CROSSHAIR_ITEM_VIS:
		{
			data.cur = data.crosshair->mode();
			if (data.cur == CROSSHAIR_VISIBILITY_AUTO)
				use_auto = true;
			item_append(util::string_format(TR("P%d Visibility"), data.player + 1),
					(data.cur < std::size(vis_text)) ? vis_text[data.cur] : "", range_arrows(data.cur, data.min, data.max), &data);
			break;
		}
		case CROSSHAIR_ITEM_PIC:
		{
			const std::string name = data.crosshair->bitmap_name();
			const bool custom = !name.empty();
			// 0 stands for the built-in picture and n for m_pics[n - 1], the numbering the
			// selector uses too. With a, b and c listed and b in use, cur ends up as 2, last_name
			// as a and next_name as c.
			data.cur = custom ? 1 : 0;
			data.last_name.clear();
			data.next_name.clear();
			u32 flags = 0;
			if (m_pics.empty())
			{
				if (custom)
				{
					data.cur = 0;
					flags = FLAG_RIGHT_ARROW;
				}
			}
			else if (!custom)
			{
				data.next_name = m_pics.front();
				flags = FLAG_RIGHT_ARROW;
			}
			else
			{
				const auto found = std::find(m_pics.begin(), m_pics.end(), name);
				if (found == m_pics.end())
				{
					// a picture that is no longer in the list: only back to the built-in one
					data.cur = 0;
					flags = FLAG_RIGHT_ARROW;
				}
				else
				{
					data.cur += u32(found - m_pics.begin());
					// At the first picture last_name stays empty, so a step left goes back to the
					// built-in one.
					if (found != m_pics.begin())
						data.last_name = *(found - 1);
					if ((found + 1) == m_pics.end())
					{
						flags = FLAG_LEFT_ARROW;
					}
					else
					{
						data.next_name = *(found + 1);
						flags = FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW;
					}
				}
			}
			item_append(util::string_format(TR("P%d Crosshair"), data.player + 1), custom ? name : std::string("DEFAULT"), flags, &data);
			break;
		}
		case CROSSHAIR_ITEM_AUTO_TIME:
			if (use_auto)
			{
				data.cur = machine().crosshair().auto_time();
				item_append(TR("Visible Delay"), std::to_string(data.cur), range_arrows(data.cur, data.min, data.max), &data);
			}
			break;
		default:
			break;
		}
	}
}

void menu_crosshair::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;
	crosshair_item_data &data = *static_cast<crosshair_item_data *>(ev->itemref);

	const int step = machine().input().code_pressed(LSHIFT_CODE) ? SHIFT_STEP : 1;
	// Signed, so that a step below zero is clamped instead of wrapping: 4 less a shifted step of
	// 10 is -6, which becomes the row's minimum.
	int newval = int(data.cur);
	switch (ev->iptkey)
	{
	case IPT_UI_LEFT:
		newval -= step;
		break;
	case IPT_UI_RIGHT:
		newval += step;
		break;
	case IPT_UI_SELECT:
		newval = data.defvalue;
		break;
	default:
		break;
	}
	newval = std::clamp(newval, int(data.min), int(data.max));

	if ((data.type != CROSSHAIR_ITEM_PIC) && (u32(newval) != data.cur))
	{
		if (data.type == CROSSHAIR_ITEM_VIS)
		{
			data.crosshair->set_mode(u8(newval));
			// Auto starts out hidden just as Off does; only On shows the crosshair at once.
			data.crosshair->set_visible(newval == CROSSHAIR_VISIBILITY_ON);
		}
		else
		{
			machine().crosshair().set_auto_time(u16(newval));
		}
		// The rebuild also adds the delay row when a first crosshair enters Auto and drops it when
		// the last one leaves.
		reset(reset_options::REMEMBER_REF);
		return;
	}
	if (data.type != CROSSHAIR_ITEM_PIC)
		return;

	switch (ev->iptkey)
	{
	case IPT_UI_RIGHT:
		data.crosshair->set_bitmap_name(data.next_name.c_str());
		reset(reset_options::REMEMBER_REF);
		break;
	case IPT_UI_LEFT:
		data.crosshair->set_bitmap_name(data.last_name.c_str());
		reset(reset_options::REMEMBER_REF);
		break;
	case IPT_UI_SELECT:
	{
		std::vector<std::string> sel;
		sel.reserve(m_pics.size() + 1);
		sel.emplace_back("DEFAULT");
		sel.insert(sel.end(), m_pics.begin(), m_pics.end());
		render_crosshair *const crosshair = data.crosshair;
		// The list opens on the current picture because "DEFAULT" sits at 0, ahead of the names.
		// The callback looks names up in m_pics by position, so that list must stay unchanged
		// while the selector is open.
		menu::stack_push<menu_selector>(ui(), container(), std::move(sel), int(data.cur),
				[this, crosshair] (int selection) {
					if (selection == 0)
						crosshair->set_default_bitmap();
					else
						crosshair->set_bitmap_name(m_pics[selection - 1].c_str());
					reset(reset_options::REMEMBER_REF);
				});
		break;
	}
	default:
		break;
	}
}

} // namespace ui
