// The light-gun crosshairs: a picture per player, moved to the player's aim
// at each VBLANK of the first screen, pulsing in brightness and hidden after
// a while without movement in the automatic mode.
#include "crsshair.h"

#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/config.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render.h"
#include "rendutil.h"
#include "standin.h"
#include "video/screen.h"

#include "strformat.h"
#include "xmlfile.h"

#include <iterator>

namespace {

// the built-in picture's top half, one bit per pixel, most significant first:
// a ring crossed by four spokes from the corners that stop short of the centre
const u8 crosshair_raw_top[render_crosshair::RAW_SIZE / 2][render_crosshair::RAW_ROW_BYTES] =
{
	{ 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0xf0 },
	{ 0xff, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f, 0xf0 },
	{ 0xff, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0xf0 },
	{ 0xff, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7f, 0xf0 },
	{ 0xff, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xf0 },
	{ 0xff, 0xf0, 0x00, 0x00, 0x00, 0x1f, 0xff, 0x80, 0x00, 0x00, 0x00, 0xff, 0xf0 },
	{ 0xff, 0xf8, 0x00, 0x00, 0x03, 0xff, 0xff, 0xfc, 0x00, 0x00, 0x01, 0xff, 0xf0 },
	{ 0xff, 0xfc, 0x00, 0x00, 0x1f, 0xff, 0xff, 0xff, 0x80, 0x00, 0x03, 0xff, 0xf0 },
	{ 0x7f, 0xfe, 0x00, 0x00, 0x7f, 0xff, 0xff, 0xff, 0xe0, 0x00, 0x07, 0xff, 0xe0 },
	{ 0x3f, 0xff, 0x00, 0x03, 0xff, 0xff, 0xff, 0xff, 0xfc, 0x00, 0x0f, 0xff, 0xc0 },
	{ 0x1f, 0xff, 0x00, 0x0f, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x0f, 0xff, 0x80 },
	{ 0x0f, 0xff, 0x80, 0x1f, 0xff, 0xff, 0xff, 0xff, 0xff, 0x80, 0x1f, 0xff, 0x00 },
	{ 0x03, 0xff, 0xc0, 0x7f, 0xff, 0xf0, 0x00, 0xff, 0xff, 0xe0, 0x3f, 0xfc, 0x00 },
	{ 0x01, 0xff, 0xe0, 0xff, 0xfe, 0x00, 0x00, 0x07, 0xff, 0xf0, 0x7f, 0xf8, 0x00 },
	{ 0x00, 0xff, 0xf3, 0xff, 0xf0, 0x00, 0x00, 0x00, 0xff, 0xfc, 0xff, 0xf0, 0x00 },
	{ 0x00, 0x7f, 0xf7, 0xff, 0xc0, 0x00, 0x00, 0x00, 0x3f, 0xfe, 0xff, 0xe0, 0x00 },
	{ 0x00, 0x1f, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x0f, 0xff, 0xff, 0x80, 0x00 },
	{ 0x00, 0x0f, 0xff, 0xfc, 0x00, 0x00, 0x00, 0x00, 0x03, 0xff, 0xff, 0x00, 0x00 },
	{ 0x00, 0x07, 0xff, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x01, 0xff, 0xfe, 0x00, 0x00 },
	{ 0x00, 0x03, 0xff, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7f, 0xfc, 0x00, 0x00 },
	{ 0x00, 0x00, 0xff, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0xf0, 0x00, 0x00 },
	{ 0x00, 0x01, 0xff, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f, 0xf8, 0x00, 0x00 },
	{ 0x00, 0x03, 0xff, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0xfc, 0x00, 0x00 },
	{ 0x00, 0x03, 0xff, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7f, 0xfc, 0x00, 0x00 },
	{ 0x00, 0x07, 0xff, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xfe, 0x00, 0x00 },
	{ 0x00, 0x0f, 0xfb, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfd, 0xff, 0x00, 0x00 },
	{ 0x00, 0x0f, 0xf1, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x01, 0xf8, 0xff, 0x00, 0x00 },
	{ 0x00, 0x1f, 0xe0, 0xfc, 0x00, 0x00, 0x00, 0x00, 0x03, 0xf0, 0x7f, 0x80, 0x00 },
	{ 0x00, 0x3f, 0xe0, 0x3e, 0x00, 0x00, 0x00, 0x00, 0x07, 0xc0, 0x7f, 0xc0, 0x00 },
	{ 0x00, 0x3f, 0xc0, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x80, 0x3f, 0xc0, 0x00 },
	{ 0x00, 0x7f, 0x80, 0x0f, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x00, 0x1f, 0xe0, 0x00 },
	{ 0x00, 0x7f, 0x80, 0x07, 0x80, 0x00, 0x00, 0x00, 0x1e, 0x00, 0x1f, 0xe0, 0x00 },
	{ 0x00, 0x7f, 0x00, 0x01, 0xc0, 0x00, 0x00, 0x00, 0x38, 0x00, 0x0f, 0xe0, 0x00 },
	{ 0x00, 0xff, 0x00, 0x00, 0xe0, 0x00, 0x00, 0x00, 0x70, 0x00, 0x0f, 0xf0, 0x00 },
	{ 0x00, 0xfe, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0xe0, 0x00, 0x07, 0xf0, 0x00 },
	{ 0x01, 0xfe, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x07, 0xf8, 0x00 },
	{ 0x01, 0xfc, 0x00, 0x00, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00, 0x03, 0xf8, 0x00 },
	{ 0x01, 0xfc, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0xf8, 0x00 },
	{ 0x03, 0xfc, 0x00, 0x00, 0x02, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0xfc, 0x00 },
	{ 0x03, 0xf8, 0x00, 0x00, 0x01, 0x00, 0x00, 0x08, 0x00, 0x00, 0x01, 0xfc, 0x00 },
	{ 0x03, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xfc, 0x00 },
	{ 0x03, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xfc, 0x00 },
	{ 0x03, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xfc, 0x00 },
	{ 0x07, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
	{ 0x07, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfe, 0x00 },
};

// ARGB for players 0 to 6; the others are white
const u32 crosshair_colors[] =
{
	0xff4040ff, 0xffff4040, 0xff40ff40, 0xffffff40, 0xffff40ff, 0xff40ffff, 0xffffffff
};

// the per-system file's phase is the only one these settings live in
constexpr bool system_phase(config_type cfg_type) { return cfg_type == config_type::SYSTEM; }

// The iterator starts at the root device, so this is the first screen in the device tree. A
// machine without screens yields null, which the manager's constructor tests for before
// registering its callback.
screen_device *first_screen(running_machine &machine)
{
	return device_type_iterator<screen_device>(machine.root_device()).first();
}

} // anonymous namespace


//**************************************************************************
//  ONE CROSSHAIR
//**************************************************************************

render_crosshair::render_crosshair(running_machine &machine, int player)
	: m_machine(machine)
	, m_player(player)
	, m_screen(first_screen(machine))
{
}

// The texture is given back through the render manager, so the crosshair has to die before that
// manager does; crosshair_manager::exit sees to this. The body runs before the members are
// destroyed, so the texture goes while the bitmap it shows still exists.
render_crosshair::~render_crosshair()
{
	m_machine.render().texture_free(m_texture);
}

// Null and the name already in use both leave the picture alone, so nothing is read from disk
// again. An empty name after a custom one leads back to the player's default picture.
void render_crosshair::set_bitmap_name(const char *name)
{
	if (name && (m_name != name))
	{
		m_name = name;
		create_bitmap();
	}
}

void render_crosshair::set_default_bitmap()
{
	// The manager's constructor calls this once for each crosshair field, so a gun with an X and a
	// Y field arrives here twice. The second call finds a bitmap and no custom name and does no
	// work.
	bool const changed = !m_name.empty() || !m_bitmap;
	m_name.clear();
	if (changed)
		create_bitmap();
}

void render_crosshair::create_bitmap()
{
	// Used only for the built-in picture; loaded files keep their own colours. Player 7 is already
	// past the seven entries and gets white.
	u32 const color = (m_player < int(std::size(crosshair_colors))) ? crosshair_colors[m_player] : 0xffffffff;

	// Bitmap and texture are made once and then kept until destruction; a change of picture only
	// replaces the bitmap's contents. holds_crosshair depends on this, since it recognises
	// crosshairs by their texture pointer.
	if (!m_bitmap)
	{
		m_bitmap = std::make_unique<bitmap_argb32>();
		m_texture = m_machine.render().texture_alloc(render_texture::hq_scale);
	}
	else
	{
		// the loaders free the old pixels first: no list may still draw from them
		m_machine.render().invalidate_all(m_bitmap.get());
	}

	// the loaders refuse absolute names and ".." and stay inside the path
	emu_file crossfile(m_machine.options().value(OPTION_CROSSHAIRPATH), OPEN_FLAG_READ);
	// A custom name is tried in one place only. If it fails to load, the built-in picture is used
	// and the crossN.png files are not tried.
	if (!m_name.empty())
	{
		std::string const filename = m_name + ".png";
		render_load_png(*m_bitmap, crossfile, nullptr, filename.c_str());
	}
	else
	{
		// File names count players from one: player 0 looks for cross1.png, first in the folder
		// named after the machine's basename, then directly in the crosshair path.
		std::string const filename = util::string_format("cross%d.png", m_player + 1);
		render_load_png(*m_bitmap, crossfile, m_machine.basename().c_str(), filename.c_str());
		if (!m_bitmap->valid())
			render_load_png(*m_bitmap, crossfile, nullptr, filename.c_str());
	}

	// Reached with an invalid bitmap when no file could be loaded, so there is a picture to draw
	// even with an empty crosshair path.
	if (!m_bitmap->valid())
	{
		m_bitmap->allocate(RAW_SIZE, RAW_SIZE);
		// Pixels whose bit is clear in the table keep this zero alpha, so the alpha blend in draw
		// lets the screen show through them.
		m_bitmap->fill(0x00ffffff, m_bitmap->cliprect());
		u32 const opaque = color | 0xff000000;
		for (int y = 0; y < RAW_SIZE / 2; ++y)
		{
			// A row needs 100 bits but its 13 bytes hold 104; the loop ends at x = 99, which is
			// mask 0x10 of byte 12, and the last four bits are not read.
			for (int x = 0; x < RAW_SIZE; ++x)
			{
				// Each set bit is written twice, mirrored about the middle: y = 0 fills rows 0 and
				// 99, y = 49 fills rows 49 and 50.
				if (crosshair_raw_top[y][x >> 3] & (0x80 >> (x & 7)))
					m_bitmap->pix(y, x) = m_bitmap->pix(RAW_SIZE - 1 - y, x) = opaque;
			}
		}
	}

	// Bound again after every change, because the new picture may differ in size and the bounds
	// are taken from the bitmap here.
	m_texture->set_bitmap(*m_bitmap, m_bitmap->cliprect(), TEXFORMAT_ARGB32);
}

// Called once per VBLANK for each crosshair. The position is refreshed in every mode, but only the
// automatic mode changes visibility here; the other two keep what set_visible last gave them.
void render_crosshair::animate(u16 auto_time)
{
	if (m_used)
		m_machine.ioport().crosshair_position(m_player, m_x, m_y);

	if (m_mode != CROSSHAIR_VISIBILITY_AUTO)
		return;
	// An exact comparison, so the slightest change of position counts as movement, shows the
	// crosshair again and restarts the idle count.
	if ((m_x != m_last_x) || (m_y != m_last_y))
	{
		m_visible = true;
		m_time = 0;
		m_last_x = m_x;
		m_last_y = m_y;
	}
	else
	{
		// With the default delay of 15 the limit is 15 * 12 + 2 = 182. The count is tested before
		// it is raised, so the crosshair disappears on the 184th VBLANK in a row without movement.
		if (m_time > (auto_time * 12 + 2))
			m_visible = false;
		// The count goes on while the crosshair is hidden and may wrap at 65536. That does not
		// bring it back, as this branch can only clear the visible flag.
		++m_time;
	}
}

void render_crosshair::draw(render_container &container, u8 fade)
{
	// The quad is centred on the aim, 0.06 of the screen wide and 0.08 high, which comes out
	// square on a 4:3 screen. Equal fade in red, green and blue changes the brightness and not the
	// hue.
	container.add_quad(m_x - 0.03f, m_y - 0.04f, m_x + 0.03f, m_y + 0.04f,
			rgb_t(0xc0, fade, fade, fade), m_texture, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA));
}


//**************************************************************************
//  THE MANAGER
//**************************************************************************

crosshair_manager::crosshair_manager(running_machine &machine)
	: m_machine(machine)
{
	emu::standin::note("crosshair_manager");
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&crosshair_manager::exit, this));

	// Every player gets an object, whether used or not; is_used tells them apart afterwards. The
	// field loop below needs them to exist already.
	for (int player = 0; player < MAX_PLAYERS; ++player)
		m_crosshair[player] = std::make_unique<render_crosshair>(machine, player);

	for (auto &entry : machine.ioport().ports())
	{
		for (ioport_field &field : entry.second->fields())
		{
			// Fields without a crosshair axis are passed over, and so are players beyond the
			// array, which is indexed by player just below.
			if ((field.crosshair_axis() == CROSSHAIR_AXIS_NONE) || (field.player() >= MAX_PLAYERS))
				continue;
			render_crosshair &crosshair = *m_crosshair[field.player()];
			m_usage = true;
			crosshair.set_used(true);
			crosshair.set_mode(CROSSHAIR_VISIBILITY_DEFAULT);
			crosshair.set_visible(true);
			crosshair.set_default_bitmap();
		}
	}

	// Without a crosshair field there is nothing to configure, so the "crosshairs" section is not
	// registered at all.
	if (m_usage)
	{
		machine.configuration().config_register("crosshairs",
				configuration_manager::load_delegate(FUNC(crosshair_manager::config_load), this),
				configuration_manager::save_delegate(FUNC(crosshair_manager::config_save), this));
	}

	if (screen_device *const screen = first_screen(machine))
		screen->register_vblank_callback(screen_device::vblank_state_delegate(&crosshair_manager::animate, this));
}

crosshair_manager::~crosshair_manager() = default;

// Leaves null pointers in the array, which is why the other methods test each entry before using
// it.
void crosshair_manager::exit()
{
	for (std::unique_ptr<render_crosshair> &crosshair : m_crosshair)
		crosshair.reset();
}

void crosshair_manager::animate(screen_device &screen, bool vblank_state)
{
	(void)screen;
	// The callback comes for both edges of VBLANK; counting both would double the pulse rate and
	// halve the hiding delay.
	if (!vblank_state)
		return;

	// up from 0xa0 to 0xff and back down over 32 VBLANKs
	m_animation_counter += 0x08;
	// The 8-bit counter wraps after 32 steps of 8. Its lower half rises and its upper half is
	// mirrored: 0x78 gives step 120, 0x80 gives 127, 0x88 gives 119.
	int const step = (m_animation_counter < 0x80) ? (m_animation_counter & 0x7f) : (0x7f - (m_animation_counter & 0x7f));
	// Three quarters of the step is added to 0xa0: step 0 gives 0xa0, and step 127 gives 0xa0 + 95
	// = 0xff, so the sum always fits in eight bits.
	m_fade = u8(0xa0 + ((3 * step) >> 2));

	for (std::unique_ptr<render_crosshair> &crosshair : m_crosshair)
	{
		if (crosshair)
			crosshair->animate(m_auto_time);
	}
}

void crosshair_manager::render(screen_device &screen)
{
	render_container *const container = screen.container();
	// a screen nobody shows keeps its container: drawing again would only pile quads up
	if (!container || holds_crosshair(*container))
		return;

	for (std::unique_ptr<render_crosshair> &crosshair : m_crosshair)
	{
		// Each crosshair belongs to the first screen, so for any other screen this loop draws
		// nothing.
		if (crosshair && crosshair->is_visible() && (crosshair->screen() == &screen))
			crosshair->draw(*container, m_fade);
	}
}

bool crosshair_manager::holds_crosshair(const render_container &container) const
{
	for (const render_container::item &item : container.items())
	{
		// Lines and flat quads may carry no texture, and a crosshair without a picture has a null
		// one too. Without this test the two would match and suppress the drawing.
		if (!item.texture)
			continue;
		for (const std::unique_ptr<render_crosshair> &crosshair : m_crosshair)
		{
			if (crosshair && (crosshair->texture() == item.texture))
				return true;
		}
	}
	return false;
}

void crosshair_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if (!system_phase(cfg_type) || !parentnode)
		return;

	// a number read in part would set what the file does not say
	configuration_manager const &file = machine().configuration();
	for (const util::xml::data_node *node = parentnode->get_child("crosshair"); node; node = node->get_next_sibling("crosshair"))
	{
		// The whole entry is dropped here, its picture included, and the next one is read.
		if (!file.whole_attributes(*node, "crosshair", { "player", "mode" }))
			continue;
		// A missing player attribute becomes -1 and is rejected by the range test. Entries for
		// players this machine gives no crosshair are ignored as well.
		int const player = node->get_attribute_int("player", -1);
		if ((player < 0) || (player >= MAX_PLAYERS) || !m_crosshair[player] || !m_crosshair[player]->is_used())
			continue;
		render_crosshair &crosshair = *m_crosshair[player];

		int const mode = node->get_attribute_int("mode", CROSSHAIR_VISIBILITY_DEFAULT);
		// A mode out of range leaves mode and visibility as they were, yet the entry's picture is
		// still applied.
		if ((mode >= CROSSHAIR_VISIBILITY_OFF) && (mode <= CROSSHAIR_VISIBILITY_AUTO))
		{
			crosshair.set_mode(u8(mode));
			// In automatic mode the crosshair therefore starts hidden after loading, and animate
			// shows it at the first movement.
			crosshair.set_visible(mode == CROSSHAIR_VISIBILITY_ON);
		}
		// A missing "pic" reads as an empty name, which equals the initial one, so the default
		// picture stays without a reload.
		crosshair.set_bitmap_name(node->get_attribute_string("pic", ""));
	}

	if (const util::xml::data_node *const node = parentnode->get_child("autotime"); node && file.whole_attributes(*node, "autotime", { "val" }))
	{
		int const auto_time = node->get_attribute_int("val", CROSSHAIR_VISIBILITY_AUTOTIME_DEFAULT);
		// A value outside 0 to 50 is ignored and the current delay remains.
		if ((auto_time >= CROSSHAIR_VISIBILITY_AUTOTIME_MIN) && (auto_time <= CROSSHAIR_VISIBILITY_AUTOTIME_MAX))
			m_auto_time = u16(auto_time);
	}
}

void crosshair_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if (!system_phase(cfg_type) || !parentnode)
		return;

	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		const render_crosshair *const crosshair = m_crosshair[player].get();
		if (!crosshair || !crosshair->is_used())
			continue;
		// The node is added before it is known to be needed, and deleted again below if mode and
		// picture are both at their defaults.
		util::xml::data_node *const node = parentnode->add_child("crosshair", nullptr);
		if (!node)
			continue;
		bool changed = false;
		node->set_attribute_int("player", player);
		// The default mode is left out of the file; config_load fills in the same default when the
		// attribute is missing.
		if (crosshair->mode() != CROSSHAIR_VISIBILITY_DEFAULT)
		{
			node->set_attribute_int("mode", crosshair->mode());
			changed = true;
		}
		// The name comes from a std::string and is never null, so an empty one is recognised by
		// its first character.
		if (*crosshair->bitmap_name())
		{
			node->set_attribute("pic", crosshair->bitmap_name());
			changed = true;
		}
		if (!changed)
			node->delete_node();
	}

	// Written only when it differs from the default, since loading without the node leaves the
	// delay as it is.
	if (m_auto_time != CROSSHAIR_VISIBILITY_AUTOTIME_DEFAULT)
	{
		if (util::xml::data_node *const node = parentnode->add_child("autotime", nullptr))
			node->set_attribute_int("val", m_auto_time);
	}
}
