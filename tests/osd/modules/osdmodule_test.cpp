/*
 * Checks the module manager: registration with its probe, lookup by type and name, selection, the
 * order of init and exit, and the fixed limit on modules. The manager is handed creator functions
 * and owns what they make. The test modules write their init, exit and destruction to one shared
 * list, which the fixture empties before each test, so the order of calls can be compared as text.
 */
#include "osdmodule.h"

#include "emucore.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// what the test modules did, in order
std::vector<std::string> s_events;

// Events carry the name but not the type, so the sound and font modules called sdl leave identical
// entries. Construction is not recorded; destruction is.
class test_module : public osd_module
{
public:
	test_module(const char *type, const char *name, bool supported = true) : osd_module(type, name), m_supported(supported) { }
	~test_module() override { s_events.push_back(std::string("destroy ") + name()); }

	// False makes the manager refuse the module at registration.
	bool probe() override { return m_supported; }
	int init(const osd_options &) override
	{
		s_events.push_back(std::string("init ") + name());
		return 0;
	}
	void exit() override { s_events.push_back(std::string("exit ") + name()); }

private:
	const bool m_supported;
};

// A creator takes no arguments, so type, name and probe result are template arguments, and each
// combination becomes a function of its own.
template <const char *Type, const char *Name, bool Supported = true>
osd_module *make_module()
{
	return new test_module(Type, Name, Supported);
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char SOUND[] = "sound";
constexpr char FONT[] = "font";
constexpr char SDL[] = "sdl";
constexpr char PORTAUDIO[] = "portaudio";
constexpr char NONE[] = "none";
constexpr char BROKEN[] = "broken";

// a module with no overrides but init
class plain_module : public osd_module
{
public:
	plain_module() : osd_module("plain", "basic") { }
	int init(const osd_options &) override { return 0; }
};

class OsdModuleManagerTest : public testing::Test
{
protected:
	// The list is global and outlives a test, and managers destroyed at the end of an earlier test
	// have added to it.
	void SetUp() override { s_events.clear(); }

	osd_options m_options;
};

TEST_F(OsdModuleManagerTest, RegistryLookups)
{
	// The capture is in place before the first registration, as each registration reports on the
	// verbose channel.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	osd_module_manager manager;
	manager.register_module(make_module<SOUND, SDL>);
	manager.register_module(make_module<FONT, SDL>);
	manager.register_module(make_module<SOUND, PORTAUDIO>);
	// The refused module is destroyed at once and takes no slot, which is why the next one gets
	// index 3 and not 4.
	manager.register_module(make_module<SOUND, BROKEN, false>);
	manager.register_module(make_module<FONT, NONE>);
	EXPECT_EQ(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE),
			"===> registered module sdl sound\n"
			"===> registered module sdl font\n"
			"===> registered module portaudio sound\n"
			"===> not supported broken sound\n"
			"===> registered module none font\n");
	EXPECT_EQ(s_events, (std::vector<std::string>{ "destroy broken" }));

	EXPECT_TRUE(manager.type_has_name("sound", "portaudio"));
	// An empty name matches if the type has at least one module.
	EXPECT_TRUE(manager.type_has_name("sound", ""));
	EXPECT_FALSE(manager.type_has_name("sound", "broken"));
	EXPECT_FALSE(manager.type_has_name("sound", "none"));
	// Types are compared with case, and so are names, as the lookup of SDL below shows.
	EXPECT_FALSE(manager.type_has_name("Sound", "sdl"));
	EXPECT_FALSE(manager.type_has_name("video", ""));

	// Indexes run over all types together: sound sdl 0, font sdl 1, portaudio 2, none 3. An empty
	// name gives the first of its type.
	EXPECT_EQ(manager.get_module_index("sound", ""), 0);
	EXPECT_EQ(manager.get_module_index("font", "none"), 3);
	EXPECT_EQ(manager.get_module_index("font", "SDL"), -1);
	osd_module *const portaudio = manager.get_module_generic("sound", "portaudio");
	ASSERT_NE(portaudio, nullptr);
	EXPECT_STREQ(portaudio->name(), "portaudio");
	EXPECT_STREQ(portaudio->type(), "sound");
	EXPECT_EQ(manager.get_module_generic("sound", "none"), nullptr);

	const char *names[4] = { nullptr, nullptr, nullptr, nullptr };
	int count = -1;
	// The second argument limits how many names are written, and the count reports those written:
	// 1 here, although two sound modules exist.
	manager.get_module_names("sound", 1, &count, names);
	EXPECT_EQ(count, 1);
	EXPECT_STREQ(names[0], "sdl");
	EXPECT_EQ(names[1], nullptr);
	manager.get_module_names("sound", 4, &count, names);
	EXPECT_EQ(count, 2);
	EXPECT_STREQ(names[0], "sdl");
	EXPECT_STREQ(names[1], "portaudio");
	manager.get_module_names("video", 4, &count, names);
	EXPECT_EQ(count, 0);
}

TEST_F(OsdModuleManagerTest, SelectInitAndExitOrder)
{
	{
		osd_module_manager manager;
		manager.register_module(make_module<SOUND, SDL>);
		manager.register_module(make_module<FONT, SDL>);
		manager.register_module(make_module<SOUND, PORTAUDIO>);
		manager.register_module(make_module<FONT, NONE>);

		// a name that exists only under another type selects nothing
		EXPECT_EQ(manager.select_module("sound", "none"), nullptr);
		// Selected in the order font, sound, font, which differs from the registration order, so
		// the events show which of the two init follows.
		osd_module *const font = manager.select_module("font", "none");
		// Without a name the first module registered for the type is chosen, here sdl.
		osd_module *const sound = manager.select_module("sound");
		osd_module *const other = manager.select_module("font", "sdl");
		ASSERT_NE(font, nullptr);
		ASSERT_NE(sound, nullptr);
		ASSERT_NE(other, nullptr);
		EXPECT_STREQ(sound->name(), "sdl");
		EXPECT_STREQ(sound->type(), "sound");

		manager.init(m_options);
		manager.exit();
		// A second exit adds no event, and the init after it starts nothing: the first exit also
		// emptied the selection, so modules must be selected again before another run.
		manager.exit();
		manager.init(m_options);
		EXPECT_EQ(s_events, (std::vector<std::string>{
				"init none", "init sdl", "init sdl",
				"exit sdl", "exit sdl", "exit none" }));
		// Leaves only the destructions, which follow when the manager goes out of scope.
		s_events.clear();
	}
	// registration order: sound sdl, font sdl, portaudio, none
	EXPECT_EQ(s_events, (std::vector<std::string>{ "destroy sdl", "destroy sdl", "destroy portaudio", "destroy none" }));
}

TEST_F(OsdModuleManagerTest, BaseModuleDefaults)
{
	osd_module_manager manager;
	manager.register_module([] () -> osd_module * { return new plain_module(); });
	osd_module *const module = manager.select_module("plain", "basic");
	ASSERT_NE(module, nullptr);
	EXPECT_TRUE(module->probe());
	// The module overrides neither probe nor exit, so this runs the base versions.
	manager.init(m_options);
	manager.exit();
}

TEST_F(OsdModuleManagerTest, SixtyFifthRegistrationIsFatal)
{
	osd_module_manager manager;
	// Fills each slot. The same type and name may be registered repeatedly.
	for (int i = 0; i < osd_module_manager::MAX_MODULES; ++i)
		manager.register_module(make_module<SOUND, SDL>);
	// From here a creator that was called and its module discarded would show up as a destroy
	// event.
	s_events.clear();

	// Keeps whatever is written to stderr on the way to the exception out of the test's output.
	// The text itself is not compared.
	testing::internal::CaptureStderr();
	try
	{
		manager.register_module(make_module<SOUND, PORTAUDIO>);
		FAIL() << "a 65th module was registered";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ(error.what(), "osd_module_manager::register_module: Module registration beyond MAX_MODULES!");
		EXPECT_EQ(error.exit_code(), 0);
	}
	testing::internal::GetCapturedStderr();
	// the creator was never called
	EXPECT_TRUE(s_events.empty());
	EXPECT_FALSE(manager.type_has_name("sound", "portaudio"));

	// a failing probe finds no free slot to take either
	testing::internal::CaptureStderr();
	// This module would have been refused without taking a slot, yet the full table is reported
	// first.
	EXPECT_THROW(manager.register_module(make_module<SOUND, BROKEN, false>), emu_fatalerror);
	testing::internal::GetCapturedStderr();
}

} // anonymous namespace
