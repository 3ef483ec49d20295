// The video interface: binding to a screen by tag, as the only screen or not
// at all, its validity texts and start-up errors, and waiting for the screen.
#include "emu_test_support.h"

#include "device/dipalette.h"
#include "device/divideo.h"
#include "video/screen.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// These declarations stand ahead of the classes because constructors below hand a type such as
// TEST_VIDEO to their base; the matching definitions wait until the classes are complete.
DECLARE_DEVICE_TYPE(TEST_VIDEO, video_test_device)
DECLARE_DEVICE_TYPE(TEST_VIDEO_OPTIONAL, video_optional_device)
DECLARE_DEVICE_TYPE(TEST_VIDEO_OWN_SCREEN, video_own_screen_device)
DECLARE_DEVICE_TYPE(TEST_VIDEO_PALETTE, video_palette_device)
DECLARE_DEVICE_TYPE(TEST_VIDEO_SELF_SCREEN, video_self_screen_device)
DECLARE_DEVICE_TYPE(TEST_VIDEO_PLAIN, video_plain_device)

// Whether the device's screen had started when the device itself started.
struct start_record
{
	std::string tag;
	bool screen_started;
};

// Filled from device_start through record_start and emptied by start(). Pointers returned by
// started() point into this vector, so they hold only until the next start.
std::vector<start_record> s_starts;

// a screen that passes its own checks
void make_valid(screen_device &screen)
{
	// Several tests compare the whole validation report, so a complaint about the screen itself
	// would add lines they do not expect.
	screen.set_refresh_rate(60);
	screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
}

// The tag is relative to the device being configured: "board:screen" from the root places the
// screen below board, while "lcd" added by the device tagged own ends up as "own:lcd".
screen_device &add_valid_screen(machine_config &config, const char *tag)
{
	screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
	make_valid(screen);
	return screen;
}

// A null screen is recorded as not started, so a false flag alone does not tell "no screen" from
// "screen not started yet"; a test that cares must look at screen() as well.
void record_start(const device_t &device, const screen_device *screen)
{
	s_starts.push_back(start_record{ device.tag(), screen && screen->started() });
}

// A device that must end up with a screen.
class video_test_device : public device_t, public device_video_interface
{
public:
	video_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: video_test_device(mconfig, TEST_VIDEO, tag, owner, clock, true)
	{
	}

protected:
	// Lets derived classes choose their own type and whether a missing screen is an error; the
	// public constructor fixes that choice to required.
	video_test_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, bool required)
		: device_t(mconfig, type, tag, owner, clock)
		, device_video_interface(mconfig, *this, required)
	{
	}

	// The interface has settled m_screen before this runs and has put the device off while that
	// screen was not started, so the record shows the state the device can really count on.
	void device_start() override { record_start(*this, m_screen); }
};

// Derives from video_test_device so that a test can cast either type to that class and call
// set_screen on it.
class video_optional_device : public video_test_device
{
public:
	video_optional_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: video_test_device(mconfig, TEST_VIDEO_OPTIONAL, tag, owner, clock, false)
	{
	}
};

// Brings its own screen and names it relative to itself.
class video_own_screen_device : public video_test_device
{
public:
	video_own_screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: video_test_device(mconfig, TEST_VIDEO_OWN_SCREEN, tag, owner, clock, true)
	{
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		add_valid_screen(config, "lcd");
		// The tag is looked up from this device and not from the root, so for ":own" it finds
		// ":own:lcd" even when the root has screens of its own.
		set_screen("lcd");
	}
};

// A palette device that may control a screen.
class video_palette_device : public device_t, public device_palette_interface, public device_video_interface
{
public:
	// The screen is optional here, which lets a second palette device start with no screen at all.
	video_palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_VIDEO_PALETTE, tag, owner, clock)
		, device_palette_interface(mconfig, *this)
		, device_video_interface(mconfig, *this, false)
	{
	}

protected:
	u32 palette_entries() const override { return 16; }
	void device_start() override { record_start(*this, m_screen); }
};

// A screen that is its own video device, named by the empty tag.
class video_self_screen_device : public screen_device, public device_video_interface
{
public:
	video_self_screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: screen_device(mconfig, tag, owner, clock)
		, device_video_interface(mconfig, *this)
	{
		// The screen_device base is already built at this point, so its setters may be used on the
		// object itself.
		make_valid(*this);
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		(void)config;
		set_screen("");
	}
};

// Has neither a screen nor a video interface. It serves as a parent that puts a screen one level
// deeper, and as a tag that exists but names no screen.
class video_plain_device : public device_t
{
public:
	video_plain_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_VIDEO_PLAIN, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// The full names given here open the lines of the validation report, as in "Test Video Device
// device 'vdev': ...", so changing one means changing the expected texts too.
DEFINE_DEVICE_TYPE(TEST_VIDEO, video_test_device, "test_video", "Test Video Device")
DEFINE_DEVICE_TYPE(TEST_VIDEO_OPTIONAL, video_optional_device, "test_video_optional", "Test Optional Video Device")
DEFINE_DEVICE_TYPE(TEST_VIDEO_OWN_SCREEN, video_own_screen_device, "test_video_own", "Test Video Device With Screen")
DEFINE_DEVICE_TYPE(TEST_VIDEO_PALETTE, video_palette_device, "test_video_palette", "Test Palette Video Device")
DEFINE_DEVICE_TYPE(TEST_VIDEO_SELF_SCREEN, video_self_screen_device, "test_video_self", "Test Self Screen")
DEFINE_DEVICE_TYPE(TEST_VIDEO_PLAIN, video_plain_device, "test_video_plain", "Test Plain Device")

device_video_interface &video(mini_machine &m, const char *tag)
{
	return m.device<device_video_interface>(tag);
}

// What a start did: the fatal text, if any, and how often a device was put
// off. The root, which always waits for the others, does not count.
struct start_result
{
	// Stays empty when the machine started without a fatal error.
	std::string fatal;
	int deferrals;
};

// Counts every deferral line in the verbose output, then takes off those that directly follow the
// root's own "Starting" line. With three deferral lines, two of them the root's, the result is 1.
start_result start(mini_machine &m)
{
	// Records of an earlier machine would otherwise be found by started(), since the tests reuse
	// tags such as ":vdev".
	s_starts.clear();
	// Has to exist before the machine starts, as the deferral messages are written during the
	// start.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	start_result result{ std::string(), 0 };
	try
	{
		m.start();
	}
	catch (const emu_fatalerror &error)
	{
		result.fatal = error.what();
	}
	std::string const verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	std::string const deferred = "  (missing dependencies; rescheduling)\n";
	// Joins two neighbouring log lines into one search text, so a root start that was not put off
	// does not match.
	std::string const root_deferred = util::string_format("Starting %s '%s'\n", m.root().name(), m.root().tag()) + deferred;
	for (auto pos = verbose.find(deferred); pos != std::string::npos; pos = verbose.find(deferred, pos + 1))
		++result.deferrals;
	// Each match here contains one deferral line already counted above, so the result cannot drop
	// below zero.
	for (auto pos = verbose.find(root_deferred); pos != std::string::npos; pos = verbose.find(root_deferred, pos + 1))
		--result.deferrals;
	return result;
}

// Takes the full tag with its leading colon, as device.tag() gives it. A null result means that
// the device never reached its device_start.
const start_record *started(const char *tag)
{
	for (const start_record &record : s_starts)
	{
		if (record.tag == tag)
			return &record;
	}
	return nullptr;
}

} // anonymous namespace


// The video device comes before the screen in the tree, so its first start is put off.
TEST(DeviceVideoInterface, OnlyScreenIsBoundAndAwaited)
{
	// The screen sits below board and not directly under the root, so the search for an only
	// screen has to go through the whole tree.
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("vdev", TEST_VIDEO, 0);
		config.device_add("board", TEST_VIDEO_PLAIN, 0);
		add_valid_screen(config, "board:screen");
	});
	auto &screen = m.device<screen_device>("board:screen");
	EXPECT_STREQ("video", video(m, "vdev").interface_type());
	// With no tag set, nothing is bound at configuration; the screen is looked for only during
	// validation and start.
	EXPECT_STREQ(device_video_interface::s_unconfigured_screen_tag, video(m, "vdev").screen_tag());
	EXPECT_EQ(nullptr, video(m, "vdev").screen());

	emu_test::validation_result const valid = emu_test::validate(m.config());
	EXPECT_EQ(0, valid.errors);
	EXPECT_EQ("", valid.report);

	start_result const result = start(m);
	EXPECT_EQ("", result.fatal);
	// The device is tried first, finds its screen not started and is put off once; the second try
	// succeeds.
	EXPECT_EQ(1, result.deferrals);
	EXPECT_EQ(&screen, video(m, "vdev").screen());
	ASSERT_NE(nullptr, started(":vdev"));
	EXPECT_TRUE(started(":vdev")->screen_started);
}

TEST(DeviceVideoInterface, TwoScreensUnconfigured)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_valid_screen(config, "lscreen");
		add_valid_screen(config, "rscreen");
		config.device_add("vdev", TEST_VIDEO, 0);
	});

	// the first screen is taken all the same, so the device does not also lack one
	emu_test::validation_result const valid = emu_test::validate(m.config());
	// The start below fails with the same text, without the device prefix and the line break that
	// the report adds.
	EXPECT_EQ(1, valid.errors);
	EXPECT_EQ("Test Video Device device 'vdev': No screen specified for device ':vdev', but multiple screens found\n", valid.report);

	start_result const result = start(m);
	EXPECT_EQ("No screen specified for device ':vdev', but multiple screens found", result.fatal);
}

TEST(DeviceVideoInterface, ExplicitTagBindsAtConfigurationAndStart)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		// The device asks for the second of these screens, so simply taking the first one found
		// would show up as a wrong pointer.
		add_valid_screen(config, "lscreen");
		add_valid_screen(config, "rscreen");
		config.device_add("vdev", TEST_VIDEO, 0);
		config.device_add("own", TEST_VIDEO_OWN_SCREEN, 0);
		static_cast<video_test_device &>(*config.root_device().subdevice("vdev")).set_screen("rscreen");
	});
	auto &right = m.device<screen_device>("rscreen");
	auto &lcd = m.device<screen_device>("own:lcd");
	// Unlike an unconfigured tag, an explicit one is already bound once the configuration is
	// complete, before any validation or start.
	EXPECT_EQ(&right, video(m, "vdev").screen());
	EXPECT_EQ(&lcd, video(m, "own").screen());

	emu_test::validation_result const valid = emu_test::validate(m.config());
	EXPECT_EQ("", valid.report);

	start_result const result = start(m);
	EXPECT_EQ("", result.fatal);
	// Checked again because the start must keep the screens bound at configuration.
	EXPECT_EQ(&right, video(m, "vdev").screen());
	EXPECT_EQ(&lcd, video(m, "own").screen());
}

// Unconfigured is a text, whichever buffer holds it.
TEST(DeviceVideoInterface, UnconfiguredTagComparedAsText)
{
	// A separate array with the same characters. Being static, it can also be used in the lambda
	// without a capture.
	static const char copy[] = "!!UNCONFIGURED!!";
	// Compares addresses, not text: if both were the same buffer, the test could not tell a text
	// comparison from a pointer comparison.
	ASSERT_NE(static_cast<const char *>(copy), device_video_interface::s_unconfigured_screen_tag);
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_valid_screen(config, "screen");
		static_cast<video_test_device &>(config.device_add("vdev", TEST_VIDEO, 0)).set_screen(copy);
	});

	emu_test::validation_result const valid = emu_test::validate(m.config());
	EXPECT_EQ("", valid.report);
	start_result const result = start(m);
	EXPECT_EQ("", result.fatal);
	// Had the copy been taken for an explicit tag, the start would have ended with a "not found"
	// error instead of binding the only screen.
	EXPECT_EQ(&m.device<screen_device>("screen"), video(m, "vdev").screen());
}

TEST(DeviceVideoInterface, MissingScreens)
{
	vexo_test::expected_fatal_errors quiet;
	struct missing_case
	{
		const char *name;
		device_type type;
		bool add_screen;
		// Kept apart from the tag because nullptr is itself a value to set: leaving the tag alone
		// allows the search for an only screen, while setting nullptr means no screen even when
		// one exists.
		bool set_tag;
		const char *tag;
		const char *report;
		// Holds one message at most, since a start stops at its first error. For an unknown tag on
		// a required screen, validation goes on and reports two lines, but the start gives only
		// "not found".
		const char *fatal;
	};
	static const missing_case cases[] = {
		{ "no screen, optional", TEST_VIDEO_OPTIONAL, false, false, nullptr, "", "" },
		{ "no screen, required", TEST_VIDEO, false, false, nullptr,
				"Test Video Device device 'vdev': Device ':vdev' requires a screen\n", "Device ':vdev' requires a screen" },
		{ "nullptr, optional", TEST_VIDEO_OPTIONAL, true, true, nullptr, "", "" },
		{ "nullptr, required", TEST_VIDEO, true, true, nullptr,
				"Test Video Device device 'vdev': Device ':vdev' requires a screen\n", "Device ':vdev' requires a screen" },
		{ "unknown tag, optional", TEST_VIDEO_OPTIONAL, true, true, "nowhere",
				"Test Optional Video Device device 'vdev': Screen 'nowhere' not found, explicitly set for device ':vdev'\n",
				"Screen 'nowhere' not found, explicitly set for device ':vdev'" },
		{ "unknown tag, required", TEST_VIDEO, true, true, "nowhere",
				"Test Video Device device 'vdev': Screen 'nowhere' not found, explicitly set for device ':vdev'\n"
				"Test Video Device device 'vdev': Device ':vdev' requires a screen\n",
				"Screen 'nowhere' not found, explicitly set for device ':vdev'" },
		// a device that is no screen is not taken for one
		{ "not a screen", TEST_VIDEO_OPTIONAL, true, true, "plain",
				"Test Optional Video Device device 'vdev': Screen 'plain' not found, explicitly set for device ':vdev'\n",
				"Screen 'plain' not found, explicitly set for device ':vdev'" },
	};
	for (const missing_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			config.device_add("plain", TEST_VIDEO_PLAIN, 0);
			if (c.add_screen)
				add_valid_screen(config, "screen");
			// The cast holds for both types in the table, because the optional device derives from
			// video_test_device.
			auto &vdev = static_cast<video_test_device &>(config.device_add("vdev", c.type, 0));
			if (c.set_tag)
				vdev.set_screen(c.tag);
		});

		emu_test::validation_result const valid = emu_test::validate(m.config());
		EXPECT_EQ(c.report, valid.report);
		start_result const result = start(m);
		EXPECT_EQ(c.fatal, result.fatal);
		// Only the optional cases without a tag to look up get here: the device must have started,
		// and without a screen.
		if (result.fatal.empty())
		{
			EXPECT_EQ(nullptr, video(m, "vdev").screen());
			EXPECT_NE(nullptr, started(":vdev"));
		}
	}
}

TEST(DeviceVideoInterface, EmptyTagTakesTheBaseDevice)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("selfie", TEST_VIDEO_SELF_SCREEN, 0);
	});
	device_t &selfie = *m.root().subdevice("selfie");

	EXPECT_STREQ("", video(m, "selfie").screen_tag());
	// Both sides are brought to device_t pointers, so the comparison is between addresses of the
	// same base object.
	EXPECT_EQ(&selfie, static_cast<device_t *>(video(m, "selfie").screen()));
	emu_test::validation_result const valid = emu_test::validate(m.config());
	EXPECT_EQ("", valid.report);
}

// The screen's own palette, or a palette device on a screen without one,
// starts first; a palette the screen does not draw with may not control it.
TEST(DeviceVideoInterface, PaletteDeviceStartsBeforeItsScreen)
{
	vexo_test::expected_fatal_errors quiet;
	struct palette_case
	{
		const char *name;
		// A null value leaves the screen without any palette.
		const char *screen_palette;
		const char *fatal;
	};
	static const palette_case cases[] = {
		{ "the screen's palette", "pal", "" },
		{ "screen without palette", nullptr, "" },
		{ "another palette", "other", "Device ':pal' cannot control screen 'screen' with palette ':other'" },
	};
	for (const palette_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			// Without this call the device would be unconfigured and would bind the only screen
			// too, so the case would no longer be about one controlling palette.
			static_cast<video_palette_device &>(config.device_add("other", TEST_VIDEO_PALETTE, 0)).set_screen(nullptr);
			// The screen is named before it is added below; that works because the tag is looked
			// up later.
			static_cast<video_palette_device &>(config.device_add("pal", TEST_VIDEO_PALETTE, 0)).set_screen("screen");
			auto &screen = add_valid_screen(config, "screen");
			if (c.screen_palette)
				screen.set_palette(c.screen_palette);
		});

		start_result const result = start(m);
		EXPECT_EQ(c.fatal, result.fatal);
		if (!*c.fatal)
		{
			// Nothing is put off: the palette device stands before the screen in the tree and,
			// unlike an ordinary video device, does not wait for it.
			EXPECT_EQ(0, result.deferrals);
			ASSERT_NE(nullptr, started(":pal"));
			// The screen is bound but not yet running, the reverse of what
			// OnlyScreenIsBoundAndAwaited expects.
			EXPECT_FALSE(started(":pal")->screen_started);
			EXPECT_EQ(&m.device<screen_device>("screen"), video(m, "pal").screen());
		}
	}
}
