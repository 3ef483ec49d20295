/*
 * Two menus change how render targets are shown. The first lists the targets and hands the chosen
 * one's pointer to the second, which lists that target's views, rotation and zoom and applies key
 * presses to it directly. Rows carry their meaning in the item reference, which handle() decodes,
 * so the numbering in the enum ties populate() and handle() together. After a change the rows are
 * rebuilt from the target's own state.
 */
#include "ui/videoopt.h"

#include "ui/ui.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"

#include "corestr.h"
#include "strformat.h"

#include <cstdint>

namespace ui {

namespace {

// the rows' references: rotation, zoom, then one per view
enum : std::uint32_t
{
	// The views take the numbers from ITEM_VIEW_BASE upwards, one per index, so a new fixed row
	// needs a number below it. None of these is zero, because handle() ignores a null reference.
	ITEM_ROTATE = 0x80000000,
	ITEM_ZOOM = 0x80000001,
	ITEM_VIEW_BASE = 0x80000002
};

void *ref_of(std::uint32_t ref) { return reinterpret_cast<void *>(std::uintptr_t(ref)); }

// a quarter turn of an orientation: each named rotation to the next, and a
// flipped one by the same bits
int turned(int orientation, bool clockwise)
{
	const bool swapped = (orientation & ORIENTATION_SWAP_XY) != 0;
	// Clockwise from 0 the results are 5, 3, 6 and 0 again. Which mask applies depends on whether
	// the axes are already swapped.
	return orientation ^ ((swapped == clockwise) ? 6 : 5);
}

const char *rotation_name(int orientation)
{
	switch (orientation)
	{
	case 0: return "None";
	case 3: return "180\xc2\xb0";
	case 5: return "CW 90\xc2\xb0";
	case 6: return "CCW 90\xc2\xb0";
	default: return "";
	}
}

} // anonymous namespace

menu_video_targets::menu_video_targets(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_video_targets::populate(float &, float &)
{
	for (int i = 0; render_target *const target = machine().render().target_by_index(i); ++i)
		item_append(util::string_format(TR("Screen #%d"), i), std::string(), 0, target);
}

void menu_video_targets::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
		stack_push<menu_video_options>(ui(), container(), static_cast<render_target *>(ev->itemref));
}

menu_video_options::menu_video_options(vexo_ui_manager &mui, render_container &container, render_target *target)
	: menu(mui, container)
	, m_target(*target)
{
}

void menu_video_options::populate(float &, float &)
{
	for (int i = 0; const char *const name = m_target.view_name(i); ++i)
	{
		std::string text(name);
		strreplace(text, "_", " ");
		item_append(std::move(text), std::string(), 0, ref_of(ITEM_VIEW_BASE + std::uint32_t(i)));
	}
	item_append(menu_item_type::SEPARATOR);

	item_append(TR("Rotate"), rotation_name(m_target.orientation()), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, ref_of(ITEM_ROTATE));
	if (m_target.zoom_to_screen())
		item_append(TR("View"), TR("Cropped"), FLAG_RIGHT_ARROW, ref_of(ITEM_ZOOM));
	else
		item_append(TR("View"), TR("Full"), FLAG_LEFT_ARROW, ref_of(ITEM_ZOOM));
}

void menu_video_options::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref)
		return;
	const std::uintptr_t ref = reinterpret_cast<std::uintptr_t>(ev->itemref);
	const bool left = ev->iptkey == IPT_UI_LEFT;
	const bool right = ev->iptkey == IPT_UI_RIGHT;
	bool changed = false;

	if (ref == ITEM_ROTATE)
	{
		if (left || right)
		{
			m_target.set_orientation(turned(m_target.orientation(), right));
			// the UI container turns back, so that the UI stays upright
			if (m_target.is_ui_target())
			{
				render_container::user_settings settings = container().get_user_settings();
				// Passing left where the target got right turns it the other way: a right press
				// takes the target from 0 to 5 and the container from 0 to 6.
				settings.m_orientation = turned(settings.m_orientation, left);
				container().set_user_settings(settings);
			}
			changed = true;
		}
	}
	else if (ref == ITEM_ZOOM)
	{
		if (left || right)
		{
			// Either key toggles, whichever arrow the row shows.
			m_target.set_zoom_to_screen(!m_target.zoom_to_screen());
			changed = true;
		}
	}
	else if ((ref >= ITEM_VIEW_BASE) && (ev->iptkey == IPT_UI_SELECT))
	{
		m_target.set_view(int(ref - ITEM_VIEW_BASE));
		changed = true;
	}

	if (changed)
		reset(reset_options::REMEMBER_REF);
}

} // namespace ui
