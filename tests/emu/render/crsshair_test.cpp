// Crosshairs: which players get one, the built-in and found pictures, names
// from the settings kept inside the search path, the pulse, automatic hiding,
// the drawn quad and the "crosshairs" section, read back by xmllint.
#include "ioport_test_support.h"
#include "video_rig.h"

#include "machine/config.h"
#include "machine/emuopts.h"
#include "render/crsshair.h"
#include "render/render.h"
#include "video/screen.h"

#include "xmlfile.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using emu_test::port_device;
using vexo_test::quote;

// light-gun X and Y fields for each player given, the X axis on the host's gun
emu_test::port_builder gun_ports(std::vector<int> players)
{
	// The builder runs later, while the machine is configured, so it holds its own copy of the
	// player list.
	return [players] (ioport_configurer &ports)
	{
		for (int const player : players)
		{
			// X takes the low byte of the port and Y the high byte, so the two masks do not
			// overlap. The defaults 0x80 of 0xff and 0x8000 of 0xff00 both come to 128/255, the
			// resting position the tests expect. Only X has a host axis, so aim() leaves Y alone.
			std::string const tag = "GUN" + std::to_string(player);
			ports.port_alloc(tag.c_str())
					.field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_player(player)
					.field_set_crosshair(CROSSHAIR_AXIS_X, 0.0, 1.0, 0.0).field_add_code(SEQ_TYPE_STANDARD, emu_test::gun_axis(ITEM_ID_XAXIS))
					.field_alloc(IPT_LIGHTGUN_Y, 0x8000, 0xff00).field_set_min_max(0, 0xff00).field_set_sensitivity(100).field_set_player(player)
					.field_set_crosshair(CROSSHAIR_AXIS_Y, 0.0, 1.0, 0.0);
		}
	};
}

// Two screens and one port device over the input host, started, with its
// crosshair pictures and settings in a scratch directory.
class crosshair_rig
{
public:
	explicit crosshair_rig(emu_test::port_builder ports)
		: m_mini([ports] (machine_config &config, device_t &)
		{
			emu_test::add_screen(config, "screen", 320, 240, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
			emu_test::add_screen(config, "screen2", 320, 240, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
			static_cast<port_device &>(config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0)).set_ports(ports);
		})
		, m_manager(m_mini.options(), m_osd)
	{
		// The machine is made on the first call of machine(), so options set here, or by a test
		// before start(), are in place by then.
		set_option(OPTION_CROSSHAIRPATH, (m_dir / "path").c_str());
		set_option(OPTION_CFG_DIRECTORY, (m_dir / "cfg").c_str());
		set_option(OPTION_LIGHTGUN, "1");
		vexo_test::run("mkdir -p " + quote(m_dir / "path") + " " + quote(m_dir / "cfg"));
	}

	const vexo_test::temp_dir &dir() const { return m_dir; }
	// commands run in the crosshair path
	void make(const std::string &commands) const
	{
		// A failed ASSERT leaves only this function: the test is marked as failed, but its body
		// runs on after make() returns.
		ASSERT_TRUE(vexo_test::run("cd " + quote(m_dir / "path") + " && " + commands).ok()) << commands;
	}
	void set_option(const char *name, const char *value) { m_mini.options().set_value(name, value, emu_test::COMMAND_LINE_PRIORITY); }

	running_machine &start()
	{
		running_machine &machine = m_mini.machine(m_manager);
		m_mini.start();
		emu_test::open_ports(machine);
		return machine;
	}
	running_machine &machine() { return m_mini.machine(m_manager); }
	crosshair_manager &crosshairs() { return machine().crosshair(); }
	// Dereferences what get_crosshair() gives, so the player must be in range and the crosshairs
	// must not have been dropped by the exit notifier.
	render_crosshair &crosshair(int player) { return *crosshairs().get_crosshair(player); }
	screen_device &screen(const char *tag = "screen") { return m_mini.device<screen_device>(tag); }
	void advance(const attotime &delta) { m_mini.advance(delta); }

	// the host gun's X axis, taken in by the next frame
	void aim(s32 value)
	{
		// This changes only the port's reading. The crosshair takes up its new position at the
		// next vblank().
		m_osd.item(emu_test::gun_axis(ITEM_ID_XAXIS)).value = value;
		machine().ioport().frame_update();
	}
	// Calls animate() directly, so the pulse and the idle count move on without machine time
	// passing.
	void vblank() { crosshairs().animate(screen(), true); }

	// what render() puts into the screen's emptied container
	const render_container &drawn(screen_device &screen)
	{
		// The result is the screen's live container, not a copy: the next drawn() for the same
		// screen empties it. Emptying it first also makes render() draw again, since a container
		// still holding the last quad is left as it is.
		render_container &container = *screen.container();
		container.empty();
		crosshairs().render(screen);
		return container;
	}

private:
	vexo_test::temp_dir m_dir{ "crosshair" };
	emu_test::port_host_osd m_osd;
	emu_test::mini_machine m_mini;
	emu_test::port_host_manager m_manager;
};

std::set<u32> colours_of(const bitmap_argb32 &bitmap)
{
	std::set<u32> colours;
	for (int y = 0; y < bitmap.height(); ++y)
		for (int x = 0; x < bitmap.width(); ++x)
			colours.insert(bitmap.pix(y, x));
	return colours;
}

TEST(Crosshair, NoLightGunFieldsGiveNothing)
{
	crosshair_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0x01, 0x01).field_alloc(IPT_PADDLE, 0x80, 0xff00).field_set_sensitivity(100);
	});
	{
		std::ofstream cfg(rig.dir() / "cfg/testsys.cfg");
		// 30 differs from the default of 15, so a section read in spite of there being no light
		// gun would show in auto_time().
		cfg << "<vexoconfig version=\"10\"><system name=\"testsys\"><crosshairs><autotime val=\"30\"/></crosshairs></system></vexoconfig>\n";
	}
	running_machine &machine = rig.start();
	u32 const textures = machine.render().live_textures();

	EXPECT_FALSE(rig.crosshairs().usage());
	// MAX_PLAYERS and -1 lie just outside the range and give null, while each player inside it has
	// an object even when unused.
	EXPECT_EQ(nullptr, rig.crosshairs().get_crosshair(MAX_PLAYERS));
	EXPECT_EQ(nullptr, rig.crosshairs().get_crosshair(-1));
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		EXPECT_FALSE(rig.crosshair(player).is_used()) << player;
		EXPECT_EQ(nullptr, rig.crosshair(player).bitmap()) << player;
	}
	machine.configuration().load_settings();
	EXPECT_EQ(15, rig.crosshairs().auto_time()) << "the section is not read";
	rig.vblank();
	EXPECT_TRUE(rig.drawn(rig.screen()).is_empty());
	EXPECT_EQ(textures, machine.render().live_textures());

	// With the default value a missing section would prove nothing, so a changed one is set before
	// saving.
	rig.crosshairs().set_auto_time(30);
	machine.configuration().save_settings();
	std::ifstream saved(rig.dir() / "cfg/testsys.cfg");
	std::stringstream text;
	text << saved.rdbuf();
	EXPECT_EQ(std::string::npos, text.str().find("crosshairs")) << text.str();
}

TEST(Crosshair, BuiltInPictureInThePlayersColour)
{
	// Players count from 0 here, so these are the second and eighth; player 0 stays free to show
	// what an unused one looks like.
	crosshair_rig rig(gun_ports({ 1, 7 }));
	rig.start();
	EXPECT_TRUE(rig.crosshairs().usage());
	EXPECT_FALSE(rig.crosshair(0).is_used());
	EXPECT_EQ(nullptr, rig.crosshair(0).bitmap());

	struct colour_case { int player; u32 colour; };
	for (const colour_case &c : { colour_case{ 1, 0xffff4040 }, colour_case{ 7, 0xffffffff } })
	{
		render_crosshair &crosshair = rig.crosshair(c.player);
		EXPECT_TRUE(crosshair.is_used());
		EXPECT_EQ(CROSSHAIR_VISIBILITY_AUTO, crosshair.mode());
		EXPECT_TRUE(crosshair.is_visible());
		ASSERT_NE(nullptr, crosshair.bitmap());
		const bitmap_argb32 &bitmap = *crosshair.bitmap();
		ASSERT_EQ(100, bitmap.width());
		ASSERT_EQ(100, bitmap.height());
		// Exactly two values occur: white with zero alpha for the background and the player's
		// opaque colour. A blended edge pixel would add a third.
		EXPECT_EQ((std::set<u32>{ 0x00ffffff, c.colour }), colours_of(bitmap)) << c.player;

		// a ring 90 across on the middle rows, spokes in the corners, an open centre
		for (int const y : { 49, 50 })
		{
			// Columns 5 to 94 make the 90 pixels of the ring, with 4 and 95 the first clear ones
			// on either side.
			EXPECT_EQ(0x00ffffffU, bitmap.pix(y, 4));
			EXPECT_EQ(c.colour, bitmap.pix(y, 5));
			EXPECT_EQ(c.colour, bitmap.pix(y, 94));
			EXPECT_EQ(0x00ffffffU, bitmap.pix(y, 95));
			EXPECT_EQ(0x00ffffffU, bitmap.pix(y, 50));
		}
		// Row 0 is compared with row 99 and row 49 with row 50. ASSERT stops at the first
		// difference instead of reporting up to 5000 of them.
		for (int y = 0; y < 50; ++y)
			for (int x = 0; x < 100; ++x)
				ASSERT_EQ(bitmap.pix(y, x), bitmap.pix(99 - y, x)) << "the bottom half mirrors the top at " << x << "," << y;
		EXPECT_EQ(c.colour, bitmap.pix(0, 0));
		EXPECT_EQ(c.colour, bitmap.pix(99, 99));

		render_texture &texture = *crosshair.texture();
		EXPECT_EQ(static_cast<const bitmap_t *>(&bitmap), texture.bitmap());
		EXPECT_EQ(TEXFORMAT_ARGB32, texture.format());
		EXPECT_EQ(&render_texture::hq_scale, texture.scaler());
	}
}

TEST(Crosshair, PicturesAlongThePath)
{
	if (!vexo_test::have_command("pnmtopng"))
		GTEST_SKIP() << "pnmtopng is not installed";
	struct picture_case
	{
		const char *what;
		const char *files;  // made in the crosshair path
		int width;
		u32 colour;
	};
	// Widths 8, 4 and 100 tell the system's folder, the root and the built-in picture apart. In
	// the last case player 0 wants cross1.png, so cross2.png is passed over and the built-in
	// picture in that player's colour is expected.
	static const picture_case s_cases[] =
	{
		{ "the system's folder first", "mkdir testsys && ppmmake rgb:12/34/56 8 6 | pnmtopng > testsys/cross1.png && ppmmake rgb:00/ff/00 4 4 | pnmtopng > cross1.png", 8, 0xff123456 },
		{ "then the root", "ppmmake rgb:00/ff/00 4 4 | pnmtopng > cross1.png", 4, 0xff00ff00 },
		{ "a damaged one falls through", "mkdir testsys && printf 'not a picture' > testsys/cross1.png && ppmmake rgb:00/ff/00 4 4 | pnmtopng > cross1.png", 4, 0xff00ff00 },
		{ "another player's name", "ppmmake rgb:00/ff/00 4 4 | pnmtopng > cross2.png", 100, 0xff4040ff },
	};
	for (const picture_case &c : s_cases)
	{
		// A new rig for each case brings an empty scratch directory, so no picture is left from
		// the case before. The files must exist before start(), which loads the pictures.
		crosshair_rig rig(gun_ports({ 0 }));
		rig.make(c.files);
		osd_output_capture capture;
		rig.start();
		const bitmap_argb32 &bitmap = *rig.crosshair(0).bitmap();
		EXPECT_EQ(c.width, bitmap.width()) << c.what;
		EXPECT_EQ(1U, colours_of(bitmap).count(c.colour)) << c.what;
	}
}

TEST(Crosshair, PictureNamesStayInsideThePath)
{
	if (!vexo_test::have_command("pnmtopng"))
		GTEST_SKIP() << "pnmtopng is not installed";
	crosshair_rig rig(gun_ports({ 0 }));
	// outside.png lands in the scratch directory beside the crosshair path. It is a readable
	// picture, so getting the built-in one below cannot be put down to a missing file.
	rig.make("ppmmake rgb:00/ff/00 4 4 | pnmtopng > ../outside.png && mkdir sub && ppmmake rgb:00/00/80 6 6 | pnmtopng > sub/mine.png");
	rig.start();
	render_crosshair &crosshair = rig.crosshair(0);

	crosshair.set_bitmap_name("sub/mine");
	EXPECT_STREQ("sub/mine", crosshair.bitmap_name());
	EXPECT_EQ(6, crosshair.bitmap()->width()) << "a folder inside the path is fine";

	std::string const absolute = rig.dir() / "outside";
	for (const char *name : { "../outside", absolute.c_str() })
	{
		// A capture for each name ensures that the warning found belongs to that name and not to
		// the one before.
		osd_output_capture capture;
		crosshair.set_bitmap_name(name);
		// The refused name is still kept as the setting; only the picture falls back.
		EXPECT_STREQ(name, crosshair.bitmap_name());
		EXPECT_EQ(100, crosshair.bitmap()->width()) << name << ": the built-in picture instead";
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("refused")) << name;
	}

	crosshair.set_default_bitmap();
	EXPECT_STREQ("", crosshair.bitmap_name());
	EXPECT_EQ(0xff4040ffU, crosshair.bitmap()->pix(0, 0));
}

TEST(Crosshair, FadePulsesOverThirtyTwoVblanks)
{
	crosshair_rig rig(gun_ports({ 0 }));
	rig.start();
	EXPECT_EQ(0xa0, rig.crosshairs().fade()) << "before the first VBLANK";
	rig.crosshairs().animate(rig.screen(), false);
	EXPECT_EQ(0, rig.crosshairs().animation_counter()) << "a VBLANK's end does nothing";

	struct fade_case { int vblanks; u8 counter; u8 fade; };
	// The counter is 8 bits wide and gains 8 at each VBLANK, so 32 of them wrap it to 0. On the
	// way up the fade is 0xa0 plus three quarters of the counter: 0x78 is 120, which adds 90 to
	// 160 and gives 250. At 0x80 the sum would be 256, and 0xff is expected. The way down runs one
	// lower, 249 at 0x88.
	static const fade_case s_cases[] = { { 1, 0x08, 166 }, { 15, 0x78, 250 }, { 16, 0x80, 0xff }, { 17, 0x88, 249 }, { 31, 0xf8, 165 }, { 32, 0x00, 0xa0 } };
	// Kept across the cases, so each count is a total since the start and the table must stay in
	// rising order.
	int done = 0;
	for (const fade_case &c : s_cases)
	{
		for (; done < c.vblanks; ++done)
			rig.vblank();
		EXPECT_EQ(c.counter, rig.crosshairs().animation_counter()) << c.vblanks;
		EXPECT_EQ(c.fade, rig.crosshairs().fade()) << c.vblanks;
	}

	// the first screen's own VBLANKs drive it
	u8 const before = rig.crosshairs().animation_counter();
	// The vblank() calls above passed no machine time. Three frames at 60 Hz now bring three real
	// VBLANKs of the screen, which take the counter from 0 to 0x18.
	rig.advance(attotime::from_hz(60) * 3);
	EXPECT_EQ(u8(before + 3 * 8), rig.crosshairs().animation_counter());
}

TEST(Crosshair, AutomaticModeHidesAnIdleCrosshair)
{
	crosshair_rig rig(gun_ports({ 0 }));
	rig.start();
	render_crosshair &crosshair = rig.crosshair(0);

	// The first VBLANK moves the crosshair to the ports' resting position. That counts as
	// movement, so the idle count starts from 0 after it.
	rig.vblank();
	EXPECT_TRUE(crosshair.is_visible());
	EXPECT_NEAR(128.0 / 255.0, crosshair.x(), 1e-6) << "moved from where it was made";
	for (int idle = 1; idle <= 183; ++idle)
	{
		rig.vblank();
		ASSERT_TRUE(crosshair.is_visible()) << "idle VBLANK " << idle;
	}
	EXPECT_EQ(183, crosshair.idle_time());
	rig.vblank();
	EXPECT_FALSE(crosshair.is_visible()) << "hidden on the 184th idle VBLANK";
	EXPECT_TRUE(rig.drawn(rig.screen()).is_empty());

	// A positive value on the gun axis moves the aim right of its resting place, which the last
	// comparison of x relies on.
	rig.aim(20000);
	rig.vblank();
	EXPECT_TRUE(crosshair.is_visible()) << "shown again once the aim moves";
	EXPECT_EQ(0, crosshair.idle_time());
	EXPECT_GT(crosshair.x(), 128.0f / 255.0f);

	rig.machine().call_notifiers(MACHINE_NOTIFY_EXIT);
	// From here on rig.crosshair(0) would dereference null, so the remaining checks go through the
	// manager: animate() and render() must both manage without crosshairs.
	EXPECT_EQ(nullptr, rig.crosshairs().get_crosshair(0)) << "gone at exit";
	rig.vblank();
	EXPECT_TRUE(rig.drawn(rig.screen()).is_empty());
}

TEST(Crosshair, TheAimComesFromTheFirstFieldsThatGiveBothAxes)
{
	crosshair_rig rig([] (ioport_configurer &ports)
	{
		// The builder is run on the spot so that its port is allocated ahead of LATER; that order
		// is what the test is about.
		gun_ports({ 0 })(ports);
		ports.port_alloc("LATER").field_alloc(IPT_LIGHTGUN_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100)
				.field_set_crosshair(CROSSHAIR_AXIS_X, 0.9, 0.0, 0.25);
	});
	rig.start();
	rig.vblank();
	EXPECT_NEAR(128.0 / 255.0, rig.crosshair(0).x(), 1e-6) << "a later port does not move it";
	EXPECT_NEAR(128.0 / 255.0, rig.crosshair(0).y(), 1e-6);
}

TEST(Crosshair, TheQuadOverTheFirstScreen)
{
	crosshair_rig rig(gun_ports({ 0, 1 }));
	rig.start();
	// set_mode() does not touch visibility, so both are set here.
	rig.crosshair(1).set_mode(CROSSHAIR_VISIBILITY_OFF);
	rig.crosshair(1).set_visible(false);
	// Four VBLANKs take the counter to 4 * 8 = 0x20, the number in the fade sum below: 160 + 24 =
	// 184.
	for (int vblank = 0; vblank < 4; ++vblank)
		rig.vblank();
	float const x = rig.crosshair(0).x();
	float const y = rig.crosshair(0).y();

	const render_container &container = rig.drawn(rig.screen());
	ASSERT_EQ(1U, container.items().size()) << "player 2 is off";
	const render_container::item &quad = container.items()[0];
	EXPECT_EQ(CONTAINER_ITEM_QUAD, quad.type);
	// Half sizes of 0.03 and 0.04 of the screen are 9.6 pixels each on 320 by 240, so the quad is
	// square there.
	EXPECT_FLOAT_EQ(x - 0.03f, quad.bounds.x0);
	EXPECT_FLOAT_EQ(y - 0.04f, quad.bounds.y0);
	EXPECT_FLOAT_EQ(x + 0.03f, quad.bounds.x1);
	EXPECT_FLOAT_EQ(y + 0.04f, quad.bounds.y1);
	u8 const fade = rig.crosshairs().fade();
	EXPECT_EQ(0xa0 + ((3 * 0x20) >> 2), fade);
	// Alpha stays at 0xc0; the pulse shows in the three colour channels, which all carry the fade.
	EXPECT_FLOAT_EQ(0xc0 / 255.0f, quad.color.a);
	for (float const channel : { quad.color.r, quad.color.g, quad.color.b })
		EXPECT_FLOAT_EQ(fade / 255.0f, channel);
	EXPECT_EQ(0x100U, quad.flags);
	EXPECT_EQ(rig.crosshair(0).texture(), quad.texture);

	EXPECT_TRUE(rig.drawn(rig.screen("screen2")).is_empty()) << "crosshairs belong to the first screen";

	// a screen that is not shown never empties its container
	render_container &kept = *rig.screen().container();
	// The container still holds the quad from drawn(), and render() is called without emptying it.
	for (int frame = 0; frame < 3; ++frame)
		rig.crosshairs().render(rig.screen());
	EXPECT_EQ(1U, kept.items().size()) << "the quad is not piled up";
	kept.empty();
	// The rectangle stands for new screen contents, so the count of 2 is this item plus one new
	// crosshair quad.
	kept.add_rect(0, 0, 1, 1, rgb_t(0xff000000), 0);
	rig.crosshairs().render(rig.screen());
	EXPECT_EQ(2U, kept.items().size()) << "a refilled container is drawn into again";

	// a shown screen refills its container every frame, as the frame's end does before drawing them
	rig.machine().render().target_alloc();
	ASSERT_TRUE(rig.machine().render().is_live(rig.screen()));
	for (int frame = 0; frame < 3; ++frame)
	{
		// This must come before render(), because refilling the container drops the last frame's
		// crosshair. Item 0 is then the screen's own quad and item 1 the crosshair.
		rig.screen().update_quads();
		rig.crosshairs().render(rig.screen());
		ASSERT_EQ(2U, kept.items().size()) << "frame " << frame;
		EXPECT_EQ(rig.crosshair(0).texture(), kept.items()[1].texture);
	}

	// mode 1 is drawn however long it idles; the UI sets visible with the mode
	rig.crosshair(0).set_mode(CROSSHAIR_VISIBILITY_ON);
	// 400 is well past the 184 idle VBLANKs that hide a crosshair in automatic mode.
	for (int vblank = 0; vblank < 400; ++vblank)
		rig.vblank();
	EXPECT_EQ(1U, rig.drawn(rig.screen()).items().size());

	u32 const textures = rig.machine().render().live_textures();
	rig.crosshairs().exit();
	// Two textures go, not one: player 1 is switched off but still has a picture.
	EXPECT_EQ(textures - 2, rig.machine().render().live_textures());
	EXPECT_TRUE(rig.drawn(rig.screen()).is_empty());
}

class CrosshairConfig : public testing::Test
{
protected:
	// Players 0 and 2 have guns, which leaves player 1 between them as a valid number without one.
	CrosshairConfig() : m_rig(gun_ports({ 0, 2 })) { m_rig.start(); }

	// a "crosshairs" section holding the children given as XML text
	void load(const std::string &children, config_type phase = config_type::SYSTEM)
	{
		// Hands the section straight to config_load(), so a test can choose the phase and needs no
		// settings file.
		std::string const text = "<crosshairs>" + children + "</crosshairs>";
		util::xml::file::ptr const root = util::xml::file::string_read(text.c_str(), nullptr);
		ASSERT_TRUE(root) << text;
		m_rig.crosshairs().config_load(phase, root->get_child("crosshairs"));
	}

	crosshair_rig m_rig;
};

TEST_F(CrosshairConfig, LoadTakesOnlyValidValues)
{
	render_crosshair &first = m_rig.crosshair(0);
	load("<crosshair player=\"0\" mode=\"1\"/>", config_type::DEFAULT);
	EXPECT_EQ(CROSSHAIR_VISIBILITY_AUTO, first.mode()) << "only the system's own file counts";

	load("<crosshair player=\"0\" mode=\"0\"/>");
	EXPECT_EQ(CROSSHAIR_VISIBILITY_OFF, first.mode());
	EXPECT_FALSE(first.is_visible());
	load("<crosshair player=\"0\" mode=\"1\"/>");
	EXPECT_EQ(CROSSHAIR_VISIBILITY_ON, first.mode());
	EXPECT_TRUE(first.is_visible());

	load("<crosshair player=\"0\" mode=\"3\" pic=\"mine\"/>");
	EXPECT_EQ(CROSSHAIR_VISIBILITY_ON, first.mode()) << "mode 3 is ignored";
	EXPECT_STREQ("mine", first.bitmap_name()) << "but the picture is taken";

	// First a player number out of range, then one without a gun, then no number at all. The last
	// must not be taken for player 0, whose mode would otherwise turn to off.
	load("<crosshair player=\"10\" mode=\"0\"/><crosshair player=\"1\" mode=\"1\"/><crosshair mode=\"0\"/>");
	EXPECT_EQ(CROSSHAIR_VISIBILITY_ON, first.mode());
	EXPECT_EQ(CROSSHAIR_VISIBILITY_OFF, m_rig.crosshair(1).mode()) << "player 2 has no light gun";
	EXPECT_FALSE(m_rig.crosshair(1).is_visible());

	struct autotime_case { const char *attribute; int expected; };
	// The cases run in order on one manager, so each starts from the value the last one left. The
	// empty attribute gives 15 although 0 was left before it: a missing value brings back the
	// default.
	static const autotime_case s_cases[] = { { "val=\"50\"", 50 }, { "val=\"51\"", 50 }, { "val=\"0\"", 0 }, { "val=\"-1\"", 0 }, { "", 15 } };
	for (const autotime_case &c : s_cases)
	{
		load(std::string("<autotime ") + c.attribute + "/>");
		EXPECT_EQ(c.expected, m_rig.crosshairs().auto_time()) << c.attribute;
	}
}

TEST_F(CrosshairConfig, SavedThroughTheSystemsFile)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is not installed";
	std::string const path = m_rig.dir() / "cfg/testsys.cfg";
	auto const query = [&path] (const std::string &xpath)
	{
		// Each query reads the file as it stands at that moment. The trailing newline that xmllint
		// prints is cut off so that results compare as plain text.
		std::string out = vexo_test::run_command("xmllint --xpath " + quote(xpath) + " " + quote(path));
		while (!out.empty() && (out.back() == '\n'))
			out.pop_back();
		return out;
	};

	m_rig.machine().configuration().save_settings();
	EXPECT_EQ("0", query("count(//system/crosshairs)")) << "defaults write nothing";

	m_rig.crosshair(2).set_mode(CROSSHAIR_VISIBILITY_OFF);
	// No such picture exists in this rig; the name alone is what gets saved and read back.
	m_rig.crosshair(0).set_bitmap_name("sub/mine");
	m_rig.crosshairs().set_auto_time(7);
	m_rig.machine().configuration().save_settings();
	EXPECT_EQ("2", query("count(//system/crosshairs/crosshair)"));
	EXPECT_EQ("sub/mine", query("string(//crosshairs/crosshair[@player='0']/@pic)"));
	// Counting the attribute shows that it is absent, which string() could not tell from an empty
	// one.
	EXPECT_EQ("0", query("count(//crosshairs/crosshair[@player='0']/@mode)")) << "automatic is the default";
	EXPECT_EQ("0", query("string(//crosshairs/crosshair[@player='2']/@mode)"));
	EXPECT_EQ("7", query("string(//crosshairs/autotime/@val)"));

	// read back by a second machine
	crosshair_rig again(gun_ports({ 0, 2 }));
	// The second rig has a scratch directory of its own, so it is pointed at the first one's
	// settings before start() makes its machine.
	again.set_option(OPTION_CFG_DIRECTORY, (m_rig.dir() / "cfg").c_str());
	again.start().configuration().load_settings();
	EXPECT_STREQ("sub/mine", again.crosshair(0).bitmap_name());
	EXPECT_EQ(CROSSHAIR_VISIBILITY_OFF, again.crosshair(2).mode());
	EXPECT_EQ(7, again.crosshairs().auto_time());
}

} // anonymous namespace
