// Systems for the sliders and the crosshair menu: a steady tone into one
// speaker ("uislider"); the same with two adjusters, one of them shown only
// while a DIP switch is on, two toy processors and a sound chip
// ("uisliderx"); two screens ("uislider2"); a screen refreshed at 8 Hz
// ("uisliderslow"); a laserdisc player with an overlay ("uisliderld"); a
// raster and two vector screens ("uislidervec"); and light guns for players
// 1 and 3 ("uislidergun").
#include "slider_fixture.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"
#include "sound/speaker.h"
#include "video/screen.h"

#include "machine/laserdsc.h"
#include "sound/okim6295.h"

#include "toy_cpu.h"

// Each driver entry at the end ties one public configuration method of uislider_state to an input
// port constructor and a ROM table that holds nothing but its end marker. The configuration
// methods build their machines from two private helpers, add_screen and add_tone, and the
// laserdisc system uses its own player class instead. Sound runs from the tone device's stream
// along a route to the device tagged "speaker", while the screens are only ever filled with black.
// Tags, the order of devices and the default values all matter, since the slider tests compare
// complete rows of ids, titles and ranges.
DEFINE_DEVICE_TYPE(UISLIDER_TONE, uislider_tone_device, "uislider_tone", "Tone Source")

uislider_tone_device::uislider_tone_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, UISLIDER_TONE, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
{
}

void uislider_tone_device::device_start()
{
	// No inputs and one output. The rate is the constant, not the device's clock, which add_tone
	// leaves at 0.
	m_stream = stream_alloc(0, 1, TONE_RATE);
}

// Half a cycle is 48000 / 2000 = 24 samples: phases 0 to 23 give -8000, 24 to 47 give +8000, and
// 48 starts over. The phase is a member and is not reset between calls, so the wave runs on
// unbroken however the stream splits its blocks.
void uislider_tone_device::sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
{
	// a square wave of 1 kHz
	for (int s = 0; s < samples; ++s, ++m_phase)
		outputs[0][s] = ((m_phase / (TONE_RATE / 2000)) & 1) ? TONE_LEVEL : -TONE_LEVEL;
}

namespace {

// The class's constructor names this type, so the declaration has to come before the class; the
// definition names the class and follows it.
DECLARE_DEVICE_TYPE(UISLIDER_LASERDISC, uislider_laserdisc_device)

// a player that only runs the base's generic states
class uislider_laserdisc_device : public laserdisc_device
{
public:
	uislider_laserdisc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: laserdisc_device(mconfig, UISLIDER_LASERDISC, tag, owner, clock)
	{
	}

protected:
	void field_vsync(const vbi_metadata &, int, const attotime &) override { }
	s32 field_update(const vbi_metadata &vbi, int fieldnum, const attotime &curtime) override
	{
		player_state_info next;
		const s32 tracks = generic_update(vbi, fieldnum, curtime, next);
		// The new state is taken over whole, but only when the state itself differs. While it
		// stays the same, the other fields keep the values they had on entering it.
		if (next.m_state != m_player_state.m_state)
			m_player_state = next;
		return tracks;
	}
	void field_overlay(bitmap_yuy16 &) override { }
};

DEFINE_DEVICE_TYPE(UISLIDER_LASERDISC, uislider_laserdisc_device, "uislider_laserdisc", "Slider Test Laserdisc")

class uislider_state : public driver_device
{
public:
	uislider_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void tone(machine_config &config)
	{
		add_screen(config, "screen", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60);
		add_tone(config);
	}

	void extras(machine_config &config)
	{
		config.device_add<emu_test::toy_cpu_device>("maincpu", emu_test::TOY_CPU, 1'000'000);
		config.device_add<emu_test::toy_cpu_device>("subcpu", emu_test::TOY_CPU, 500'000);
		add_screen(config, "screen", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60);
		// The tone goes in before the OKI chip: the tests expect it as mixer input 0 with slider
		// id 1, and the chip with id 2.
		add_tone(config);
		config.device_add<okim6295_device>("oki", OKIM6295, 1'000'000).add_route(0, "speaker", 1.0);
	}

	void two_screens(machine_config &config)
	{
		add_screen(config, "screen", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60);
		// The order is x scale, x offset, y scale, y offset. The sliders count in thousandths, so
		// the defaults become 1250, 100, 750 and -200, four different values that would show up a
		// mixed-up pair.
		add_screen(config, "screen2", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60).set_default_scale_offset(1.25f, 0.1f, 0.75f, -0.2f);
	}

	void slow(machine_config &config)
	{
		// The refresh slider reaches down to -10000, which is 10 Hz below the default. From 8 Hz
		// that would be -2 Hz, so this screen reaches the lower limit of 1 Hz, where the slider
		// reads -7000; a 60 Hz screen stops at 50.
		add_screen(config, "screen", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 8);
	}

	void laserdisc(machine_config &config)
	{
		auto &ld = config.device_add<uislider_laserdisc_device>("laserdisc", UISLIDER_LASERDISC, 0);
		ld.add_ntsc_screen(config, "screen");
		// A null disc leaves the player without an image to read.
		ld.set_get_disc([] () -> chd_file * { return nullptr; }, "disc");
		ld.set_overlay(256, 256, [] (screen_device &, bitmap_rgb32 &, const rectangle &) { return u32(0); }, "overlay");
		ld.set_overlay_position(0.125f, -0.25f);
		// The x scale of 0 is deliberate input for the test: the slider's default becomes 1000
		// while its text still reads "0.000". The y scale gives a plain 750.
		ld.set_overlay_scale(0.0f, 0.75f);
		// a player without an overlay gets no sliders
		auto &plain = config.device_add<uislider_laserdisc_device>("plain", UISLIDER_LASERDISC, 0);
		plain.add_ntsc_screen(config, "plainscreen");
		plain.set_get_disc([] () -> chd_file * { return nullptr; }, "disc");
	}

	void vector(machine_config &config)
	{
		// With the raster screen first, the first vector screen has index 1, not 0.
		add_screen(config, "raster", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60);
		add_screen(config, "vector", SCREEN_TYPE_VECTOR, ATTOSECONDS_PER_SECOND / 60);
		add_screen(config, "vector2", SCREEN_TYPE_VECTOR, ATTOSECONDS_PER_SECOND / 60);
	}

	void gun(machine_config &config)
	{
		add_screen(config, "screen", SCREEN_TYPE_RASTER, ATTOSECONDS_PER_SECOND / 60);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	// The period is the length of one frame in attoseconds, so a larger value means a slower
	// screen. The reference returned lets a caller add settings, as two_screens does.
	screen_device &add_screen(machine_config &config, const char *tag, screen_type_enum type, attoseconds_t period)
	{
		screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
		screen.set_screen_type(type);
		screen.set_screen_update(&uislider_state::screen_update, "uislider_state::screen_update");
		screen.set_total_size(320, 240);
		// The bounds are inclusive: 0 to 319 and 0 to 239 cover the full 320 by 240.
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_period(period);
		return screen;
	}

	// The tags are fixed, so call this once per configuration. The OKI chip in extras routes to
	// the speaker made here.
	void add_tone(machine_config &config)
	{
		config.device_add<speaker_device>("speaker", SPEAKER, 0);
		config.device_add<uislider_tone_device>("tone", UISLIDER_TONE, 0).add_route(0, "speaker", 1.0);
	}

	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_slider_ioport_none(device_t &, ioport_list &, std::string &)
{
}

void construct_ioport_extras(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("ADJ")
			.field_alloc(IPT_ADJUSTER, 50, 0xff, "Tone Adjust").field_set_min_max(0, 100);
	// The condition compares DSW & 0x01 with 0x01. The switch defaults to 0x01, so this adjuster
	// is present from the start and goes away when the switch is set to "Off".
	ports.port_alloc("ADJ2")
			.field_alloc(IPT_ADJUSTER, 30, 0xff, "Gated Adjust").field_set_min_max(10, 90)
			.set_condition(ioport_condition::EQUALS, "DSW", 0x01, 0x01);
	ports.port_alloc("DSW")
			.field_alloc(IPT_DIPSWITCH, 0x01, 0x01, "Gate")
			.setting_alloc(0x00, "Off")
			.setting_alloc(0x01, "On");
}

void construct_ioport_gun(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// Players count from 0, so these are players 1 and 3, with ports GUN0 and GUN2. The gap keeps
	// a player's number different from its position in the list.
	for (const int player : { 0, 2 })
	{
		const std::string tag = "GUN" + std::to_string(player);
		// Both axes share one port: X takes the low byte and Y the high byte. Y's default and
		// limits are therefore given already shifted, 0x8000 within 0 to 0xff00, matching X's 0x80
		// within 0 to 0xff.
		ports.port_alloc(tag.c_str())
				.field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_player(player)
				.field_set_crosshair(CROSSHAIR_AXIS_X, 0.0, 1.0, 0.0)
				.field_alloc(IPT_LIGHTGUN_Y, 0x8000, 0xff00).field_set_min_max(0, 0xff00).field_set_sensitivity(100).field_set_player(player)
				.field_set_crosshair(CROSSHAIR_AXIS_Y, 0.0, 1.0, 0.0);
	}
}

const tiny_rom_entry slider_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// NO_SOUND_HW goes with the configurations that add nothing but screens; the tone, extras and
// laserdisc systems leave it out.
SYSTEM_DRIVER(uislider, 0, "2026", "Fixture", uislider_state, tone, construct_slider_ioport_none, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE, "UI Slider Tone", __FILE__)
SYSTEM_DRIVER(uisliderx, 0, "2026", "Fixture", uislider_state, extras, construct_ioport_extras, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE, "UI Slider Extras", __FILE__)
SYSTEM_DRIVER(uislider2, 0, "2026", "Fixture", uislider_state, two_screens, construct_slider_ioport_none, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Slider Two Screens", __FILE__)
SYSTEM_DRIVER(uisliderslow, 0, "2026", "Fixture", uislider_state, slow, construct_slider_ioport_none, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Slider Slow Screen", __FILE__)
SYSTEM_DRIVER(uisliderld, 0, "2026", "Fixture", uislider_state, laserdisc, construct_slider_ioport_none, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE, "UI Slider Laserdisc", __FILE__)
SYSTEM_DRIVER(uislidervec, 0, "2026", "Fixture", uislider_state, vector, construct_slider_ioport_none, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Slider Vector", __FILE__)
SYSTEM_DRIVER(uislidergun, 0, "2026", "Fixture", uislider_state, gun, construct_ioport_gun, empty_init, slider_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Slider Gun", __FILE__)
