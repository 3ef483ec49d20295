// What a chain declares to steer its passes, checked on the recording back
// end of the rendering layer: the chain files a window finds and selects,
// parameters, sliders, suppressors, uniform bindings and sampler inputs.
#include "bgfx_recording.h"
#include "bgfx_test_managers.h"

#include "chainmanager.h"
#include "chainslider.h"
#include "effect.h"
#include "entryuniform.h"
#include "inputpair.h"
#include "parameter.h"
#include "sliderdirtynotifier.h"
#include "suppressor.h"
#include "uniform.h"

#include "emu_test_support.h"
#include "renderer_test_window.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "osdoptions.h"
#include "render/render.h"

#include <bgfx/bgfx.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stands in for the receiver of slider notices. It counts the calls, so a test can tell a change,
// which raises dirty by one, from a plain read, which leaves it as it was.
class counting_notifier : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { ++dirty; }
	int dirty = 0;
};

// Shared fixture: a temporary folder serves as bgfx_path, the recording keeps the calls made to
// bgfx, and chains() builds a chain manager on demand. Sliders belong to the vectors that
// read_sliders() returns, while m_slider_map only points at them, so a test must keep those
// vectors alive for as long as it looks sliders up by name.
class BgfxControls : public testing::Test
{
protected:
	// A failed ASSERT here returns at once, and googletest then skips the test body, so no test
	// runs without an initialised layer.
	void SetUp() override
	{
		ASSERT_TRUE(bgfx::init());
		m_options.set_value("bgfx_path", m_dir.path(), OPTION_PRIORITY_CMDLINE);
		// Drops whatever init recorded, so that a test sees only its own calls.
		m_recording.clear();
	}

	void TearDown() override
	{
		// The chain manager has to go before shutdown, because bgfx may not be called once it has
		// been shut down.
		m_chains.reset();
		bgfx::shutdown();
	}

	rapidjson::Document json(const std::string &text) { return bgfx_test_json(text); }

	// a chain manager for the window over the chain folder as it is now
	chain_manager &chains(std::uint32_t window = 0, const char *selection = nullptr)
	{
		// A null selection leaves the option as the previous call in the same test set it. It does
		// not reset it to a default.
		if (selection)
			m_options.set_value("bgfx_screen_chains", selection, OPTION_PRIORITY_CMDLINE);
		// The new manager is built before the old one is destroyed by the assignment. A reference
		// returned by an earlier chains() call dangles from here on, so callers take a fresh one
		// after each call.
		m_chains = std::make_unique<chain_manager>(m_managers.machine.machine(), m_options, m_managers.textures, m_managers.targets, m_managers.effects, window, m_notifier);
		return *m_chains;
	}

	void make_chain_files(const std::vector<std::string> &names)
	{
		for (const std::string &name : names)
		{
			// A name may carry folders: for "a/b/c.json" this makes chains/a/b first. The files
			// hold an empty JSON object, since the tests that use them look only at names and
			// paths.
			std::filesystem::create_directories(std::filesystem::path(m_dir / ("chains/" + name)).parent_path());
			m_dir.write("chains/" + name, "{}");
		}
	}

	// what went to the error channel while reading
	template <typename Read>
	std::string errors_of(Read &&read)
	{
		// Only the error channel is captured, and only for the life of this object, so messages
		// printed before or after the read do not get into the result.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		read();
		return capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}

	// Reads one JSON declaration, which gives one slider per component, and takes ownership of the
	// raw pointers the reader hands back. A rejected declaration gives an empty vector, with the
	// message in errors if the caller asked for it.
	std::vector<std::unique_ptr<bgfx_slider>> read_sliders(const std::string &text, std::uint32_t screen = 0, std::string *errors = nullptr)
	{
		// Made on first use for window 0, which is why the descriptions expected further down
		// start with "Window 0". A test that needs another window calls chains() itself first.
		if (!m_chains)
			chains();
		std::vector<bgfx_slider *> made;
		const std::string printed = errors_of([&] { made = slider_reader::read_from_value(json(text), "c.json: sliders[0]: ", *m_chains, screen); });
		if (errors)
			*errors = printed;
		std::vector<std::unique_ptr<bgfx_slider>> owned;
		for (bgfx_slider *slider : made)
		{
			// The key is the component's name, such as "tint1", not the JSON name "tint". Reading
			// the same name again redirects the entry to the newer slider.
			m_slider_map[slider->name()] = slider;
			owned.emplace_back(slider);
		}
		return owned;
	}

	vexo_test::bgfx_recording m_recording;
	vexo_test::temp_dir m_dir{ "bgfx_controls" };
	// Declared ahead of m_managers, whose initialiser takes it: members are constructed in the
	// order of declaration and destroyed in reverse.
	osd_options m_options;
	bgfx_test_managers m_managers{ m_options };
	counting_notifier m_notifier;
	// Declared after the options, managers and notifier that it is constructed with, so even
	// without TearDown it would be destroyed before them.
	std::unique_ptr<chain_manager> m_chains;
	std::map<std::string, bgfx_slider *> m_slider_map;
};

// ------------------------------------------------------- chain manager

TEST_F(BgfxControls, DiscoveryListsWhatFindListsAndSkipsTheLoop)
{
	// Four of the seven should be listed: x, none, sub/x and a/b/c. ".json" has nothing before its
	// extension, "CRT.JSON" differs in case and "y.txt" has another extension.
	make_chain_files({ "x.json", ".json", "CRT.JSON", "none.json", "y.txt", "sub/x.json", "a/b/c.json" });
	// The link's target is relative to chains/sub, so it leads back to chains itself. A scan that
	// followed it without noticing the cycle would list the files again or not end.
	std::filesystem::create_directory_symlink("..", m_dir / "chains/sub/loop");
	const std::vector<chain_desc> &listed = chains().available_chains();
	ASSERT_FALSE(listed.empty());
	// Entry 0 is the built-in "none" with an empty path, not a file. Real files start at index 1,
	// which is where the loops over the list begin.
	EXPECT_EQ("none", listed[0].name);
	EXPECT_EQ("", listed[0].path);

	// The two listings may come in different orders, so they are compared as sorted collections. A
	// multiset rather than a set keeps a file that was listed twice visible as a difference.
	std::multiset<std::pair<std::string, std::string>> found;
	// find -L follows links as the scan does and complains about the loop on its error stream,
	// which is discarded. The pattern's question mark demands at least one character before the
	// extension.
	std::istringstream lines(vexo_test::run("cd " + vexo_test::quote(m_dir.path()) + " && find -L chains -name '?*.json' 2>/dev/null").output);
	for (std::string line; std::getline(lines, line); )
	{
		const std::size_t slash = line.find_last_of('/');
		// For "chains/a/b/c.json" the length is 17 and the last slash is at 10, so the name is 17
		// - 10 - 6 = 1 character, "c", and the path is the 4 characters from index 6, "/a/b". The
		// first 6 covers the slash and ".json", the second the word "chains". A file directly in
		// chains gets an empty path.
		found.emplace(line.substr(slash + 1, line.size() - slash - 6), line.substr(6, slash - 6));
	}
	std::multiset<std::pair<std::string, std::string>> scanned;
	for (std::size_t i = 1; i < listed.size(); ++i)
		scanned.emplace(listed[i].name, listed[i].path);
	// Pins the number as well, so that an empty output from a failed find could not agree with an
	// empty scan.
	EXPECT_EQ(4U, found.size());
	EXPECT_EQ(found, scanned);
	EXPECT_EQ(1U, scanned.count({ "c", "/a/b" }));
	EXPECT_EQ(1U, scanned.count({ "x", "/sub" }));
}

TEST_F(BgfxControls, MissingChainFolderLeavesOnlyNone)
{
	// Set up before the manager is built, because the warnings looked for below come out while it
	// chooses its chains.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	const chain_manager &manager = chains(0, "crt");
	ASSERT_EQ(1U, manager.available_chains().size());
	// The missing "crt" still takes a place for its screen: index 0 with an empty name, not an
	// empty list.
	EXPECT_EQ((std::vector<std::int32_t>{ 0 }), manager.current_chain());
	EXPECT_EQ((std::vector<std::string>{ "" }), manager.chain_names());
	// the chain asked for and what is drawn instead are said; "none" is no loss
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("bgfx: no chain 'crt' (option bgfx_screen_chains)")) << capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("screen 0 is drawn without post processing"));
	capture.clear();
	// Replaces the manager that the reference above points to, so that reference must not be used
	// after this call. The capture was cleared first, or the old warning would still be in it.
	chains(0, "none");
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// Colons in the option separate windows and commas separate the screens of one window. The list of
// names a manager reports has one entry per screen named for its window.
TEST_F(BgfxControls, SelectionsPerWindowAndScreen)
{
	make_chain_files({ "crt.json", "lcd.json", "none.json", "default.json", "b/crt.json" });
	struct selection_case { const char *option; std::uint32_t window; std::vector<std::string> names; };
	// A window past the end of the option gets "default", as window 2 does with "crt,none:lcd". An
	// empty option still names one empty entry for window 0. Spaces count, so " lcd" finds
	// nothing, and a chain is matched by its bare name: "crt.json" and "b/crt" both fail. An
	// unknown name becomes an empty one, while "none" keeps its name.
	const selection_case cases[] = {
		{ "crt,none:lcd", 0, { "crt", "none" } },
		{ "crt,none:lcd", 1, { "lcd" } },
		{ "crt,none:lcd", 2, { "default" } },
		{ "", 0, { "" } },
		{ "", 1, { "default" } },
		{ "a,,b", 0, { "", "", "" } },
		{ "crt, lcd", 0, { "crt", "" } },
		{ "none", 0, { "none" } },
		{ "crt.json", 0, { "" } },
		{ "b/crt", 0, { "" } },
		{ "default", 3, { "default" } } };
	for (const selection_case &test : cases)
	{
		const chain_manager &manager = chains(test.window, test.option);
		const std::string label = std::string("'") + test.option + "' window " + std::to_string(test.window);
		EXPECT_EQ(test.names, manager.chain_names()) << label;
		ASSERT_EQ(test.names.size(), manager.current_chain().size()) << label;
		for (std::size_t i = 0; i < test.names.size(); ++i)
		{
			const std::int32_t index = manager.current_chain()[i];
			// An unknown chain is reported with an empty name, but its index leads to the entry
			// called "none". The two would not match, so the list is consulted only for names that
			// were found.
			EXPECT_EQ(test.names[i], test.names[i].empty() ? "" : manager.available_chains()[std::size_t(index)].name) << label;
			// Compares two truth values, so it checks both directions: an empty or "none" name has
			// the index CHAIN_NONE, and a chain that was found has some other index.
			EXPECT_EQ(test.names[i].empty() || test.names[i] == "none", index == chain_manager::CHAIN_NONE) << label;
		}
		EXPECT_EQ(nullptr, manager.screen_chain(99)) << label;
		// Choosing a chain is not enough to make it applicable: the answer is false even where the
		// option names "crt" and its file exists.
		EXPECT_FALSE(manager.has_applicable_chain(0)) << label;
	}

	// "none" is listed as a file, but the option's "none" is no chain
	const chain_manager &manager = chains(0, "none,crt");
	// The position of a file depends on the order in which the folder was scanned, so the expected
	// index is searched for rather than written down. Both searches skip the built-in entry 0.
	std::size_t files_named_none = 0;
	std::int32_t first_crt = -1;
	for (std::size_t i = 1; i < manager.available_chains().size(); ++i)
	{
		files_named_none += manager.available_chains()[i].name == "none";
		if (first_crt < 0 && manager.available_chains()[i].name == "crt")
			first_crt = std::int32_t(i);
	}
	EXPECT_EQ(1U, files_named_none);
	EXPECT_EQ(chain_manager::CHAIN_NONE, manager.current_chain()[0]);
	// of the two files named crt, the one the scan met first
	EXPECT_EQ(first_crt, manager.current_chain()[1]);
}

// ----------------------------------------------------------- parameters

TEST_F(BgfxControls, ParametersTick)
{
	// Window 1 rather than 0, so that a window parameter has a value that differs from the 0 the
	// other types start at.
	chains(1);
	struct parameter_case { const char *json; std::vector<double> deltas; std::vector<float> values; };
	// values[i] is expected after the tick with deltas[i]. A frame counts up and wraps at its
	// period cut to a whole number: 2.9 acts as 2 and gives 1, 0, 1. An unknown type counts like a
	// frame, and a period of 0.5 does not wrap it. Time grows by a million per unit of delta and
	// wraps at its limit: with 0.001, two ticks of 0.0006 give 600, then 1200 - 1000 = 200. A
	// limit of -1 does not wrap.
	const parameter_case cases[] = {
		{ R"({ "name": "f", "type": "frame", "period": 3 })", { 0, 0, 0, 0, 0 }, { 1, 2, 0, 1, 2 } },
		{ R"({ "name": "f", "type": "frame", "period": 2.9 })", { 0, 0, 0 }, { 1, 0, 1 } },
		{ R"({ "name": "f", "type": "frame" })", { 0, 0, 0 }, { 1, 2, 3 } },
		{ R"({ "name": "f", "type": "unknown", "period": 0.5 })", { 0, 0 }, { 1, 2 } },
		{ R"({ "name": "w", "type": "window", "period": 3 })", { 1, 1 }, { 1, 1 } },
		{ R"({ "name": "t", "type": "time" })", { 0.001, 0.0005, 1.0 }, { 1000, 1500, 1001500 } },
		{ R"({ "name": "t", "type": "time", "limit": 0.002 })", { 0.005 }, { 1000 } },
		{ R"({ "name": "t", "type": "time", "limit": 0.001 })", { 0.0006, 0.0006 }, { 600, 200 } },
		{ R"({ "name": "t", "type": "time", "limit": -1 })", { 0.5, 0.5 }, { 500000, 1000000 } } };
	for (const parameter_case &test : cases)
	{
		const std::unique_ptr<bgfx_parameter> parameter(parameter_reader::read_from_value(json(test.json), "p: ", *m_chains));
		ASSERT_TRUE(parameter) << test.json;
		// A window parameter has its value before the first tick; the counting types start from
		// zero.
		const float start = parameter->type() == bgfx_parameter::PARAM_WINDOW ? 1.0f : 0.0f;
		EXPECT_EQ(start, parameter->value()) << test.json;
		for (std::size_t i = 0; i < test.deltas.size(); ++i)
		{
			parameter->tick(test.deltas[i]);
			// The tolerance is relative, about 1 for the value 1001500, because time goes through
			// floating point. Where the expected value is 0 the tolerance is 0 too, so a wrapped
			// frame count must be exact.
			EXPECT_NEAR(test.values[i], parameter->value(), test.values[i] * 1e-6) << test.json << " tick " << i;
		}
	}

	// a period of -1 is the largest there is
	std::unique_ptr<bgfx_parameter> wide(parameter_reader::read_from_value(json(R"({ "name": "f", "type": "frame", "period": -1 })"), "p: ", *m_chains));
	for (int i = 0; i < 3; ++i)
		wide->tick(0);
	EXPECT_EQ(3.0f, wide->value());
	// chains(0) swaps in a manager for window 0 before this parameter is read. The tick that
	// follows shows that a window parameter ignores the delta.
	std::unique_ptr<bgfx_parameter> first_window(parameter_reader::read_from_value(json(R"({ "name": "w", "type": "window" })"), "p: ", chains(0)));
	first_window->tick(5);
	EXPECT_EQ(0.0f, first_window->value());
	EXPECT_EQ("w", first_window->name());
}

// A missing key and a key of the wrong type get different messages. The reader stops at the first
// problem: the third case has a bad period too, but only the missing type is reported.
TEST_F(BgfxControls, ParameterChecks)
{
	chains();
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ "type": "frame" })", "Must have string value 'name'\n" },
		{ R"({ "name": 1, "type": "frame" })", "Value 'name' must be a string\n" },
		{ R"({ "name": "f", "period": "x" })", "Must have string value 'type'\n" },
		{ R"({ "name": "f", "type": 0 })", "Value 'type' must be a string\n" },
		{ R"({ "name": "f", "type": "time", "period": "3" })", "Value 'period' must be numeric\n" },
		{ R"({ "name": "f", "type": "frame", "limit": "1" })", "Value 'limit' must be numeric\n" } };
	for (const auto &[text, message] : cases)
	{
		bgfx_parameter *parameter = nullptr;
		// The reported line ends in two newlines, one from the message and one added when it is
		// printed. The init capture of text is needed because C++17 does not let a lambda capture
		// a structured binding directly.
		EXPECT_EQ(std::string("Error: c.json: parameters[0]; ") + message + "\n",
			errors_of([&, text = text] { parameter = parameter_reader::read_from_value(json(text), "c.json: parameters[0]; ", *m_chains); })) << text;
		EXPECT_EQ(nullptr, parameter) << text;
	}
}

// -------------------------------------------------------------- sliders

TEST_F(BgfxControls, SlidersPerComponent)
{
	struct component_case { const char *json; std::vector<std::string> names; std::vector<std::string> descriptions; };
	// The component index is appended to the name even when there is only one, so "gain" becomes
	// "gain0". Descriptions get Red, Green and Blue for a color and X and Y for a vec2, while a
	// float keeps its text as it is. The third entry of the vec2's min is a string, which shows
	// that surplus array entries are not looked at.
	const component_case cases[] = {
		{ R"({ "name": "tint", "type": "color", "screen": "crt", "min": [0, 0, 0], "default": [0.25, 0.5, 0.75], "max": [1, 1, 1], "step": 0.01, "format": "%f", "text": "Tint" })",
			{ "tint0", "tint1", "tint2" }, { "Window 0, Screen 1, TintRed", "Window 0, Screen 1, TintGreen", "Window 0, Screen 1, TintBlue" } },
		{ R"({ "name": "pos", "type": "vec2", "screen": "any", "min": [0, 0, "unread"], "default": [0, 0], "max": [1, 1], "step": 0.5, "format": "%f", "text": "Pos" })",
			{ "pos0", "pos1" }, { "Window 0, Screen 1, PosX", "Window 0, Screen 1, PosY" } },
		{ R"({ "name": "gain", "type": "float", "screen": "raster", "min": 0, "default": 1, "max": 2, "step": 0.1, "format": "%f", "text": "Bloom Level" })",
			{ "gain0" }, { "Window 0, Screen 1, Bloom Level" } } };
	for (const component_case &test : cases)
	{
		const auto sliders = read_sliders(test.json, 1);
		ASSERT_EQ(test.names.size(), sliders.size()) << test.json;
		for (std::size_t i = 0; i < sliders.size(); ++i)
		{
			EXPECT_EQ(test.names[i], sliders[i]->name());
			EXPECT_EQ(test.descriptions[i], sliders[i]->description());
			EXPECT_EQ(test.descriptions[i], sliders[i]->core_slider()->description);
			// The UI hands arg back to the update callback, so it has to point at this very
			// slider. Otherwise moving one component would change another.
			EXPECT_EQ(sliders[i].get(), sliders[i]->core_slider()->arg);
		}
	}
	const auto tint = read_sliders(cases[0].json);
	// 0.5 is the middle entry of the default array, so the component index also picks the value.
	// The screen name "crt" maps to the combined vector or raster type.
	EXPECT_EQ(0.5f, tint[1]->value());
	EXPECT_EQ(bgfx_slider::SLIDER_SCREEN_TYPE_VECTOR_OR_RASTER, tint[1]->screen());

	// Unknown words are not errors here: the type "slider" falls back to an int enum and the
	// screen "tv" to no screen at all.
	const auto odd = read_sliders(R"({ "name": "o", "type": "slider", "screen": "tv", "min": 0, "default": 0, "max": 1, "step": 1, "format": "", "text": "" })");
	ASSERT_EQ(1U, odd.size());
	EXPECT_EQ(bgfx_slider::SLIDER_INT_ENUM, odd[0]->type());
	EXPECT_EQ(bgfx_slider::SLIDER_SCREEN_TYPE_NONE, odd[0]->screen());
	// Single numbers and arrays may be mixed in one declaration. A one-component slider takes
	// entry 0 of an array, so min is 0.5 and the 9 is ignored.
	const auto first = read_sliders(R"({ "name": "a", "type": "float", "screen": "all", "min": [0.5, 9], "default": [1], "max": 2, "step": 1, "format": "", "text": "" })");
	ASSERT_EQ(1U, first.size());
	EXPECT_EQ(0.5f, first[0]->min_value());
	EXPECT_EQ(bgfx_slider::SLIDER_SCREEN_TYPE_ANY, first[0]->screen());
	// The size is 4 bytes per component, hence 4, 8 and 12 for one, two and three components.
	EXPECT_EQ(4U, bgfx_slider::get_size_for_type(bgfx_slider::SLIDER_INT));
	EXPECT_EQ(8U, bgfx_slider::get_size_for_type(bgfx_slider::SLIDER_VEC2));
	EXPECT_EQ(12U, bgfx_slider::get_size_for_type(bgfx_slider::SLIDER_COLOR));
	EXPECT_EQ(0U, bgfx_slider::get_size_for_type(bgfx_slider::slider_type(5)));
}

// The UI works in integers, so its slider state counts steps while the slider itself holds the
// real value. These checks follow values across that conversion in both directions.
TEST_F(BgfxControls, SlidersInWholeSteps)
{
	// With a step of 0.01 the default 0.5 becomes 50 steps and the maximum 1 becomes 100. The UI's
	// own step is then 1, whatever the step in the file.
	const auto level = read_sliders(R"({ "name": "l", "type": "float", "screen": "any", "min": 0, "default": 0.5, "max": 1, "step": 0.01, "format": "%.2f", "text": "L" })");
	slider_state &state = *level[0]->core_slider();
	EXPECT_EQ(0, state.min_value);
	EXPECT_EQ(50, state.default_value);
	EXPECT_EQ(100, state.max_value);
	EXPECT_EQ(1, state.step);
	EXPECT_EQ(0, state.id);
	// Sets the slider to step 37, which is 37 * 0.01 = 0.37, and returns the step now in force. A
	// null text pointer means that no label is wanted.
	EXPECT_EQ(37, state.update(m_managers.machine.machine(), state.arg, state.id, nullptr, 37));
	EXPECT_NEAR(0.37f, level[0]->value(), 1e-6f);
	std::string text;
	// SLIDER_UNCHANGED asks for the current step and its label without setting anything, which the
	// value check two lines on confirms.
	EXPECT_EQ(37, state.update(m_managers.machine.machine(), state.arg, state.id, &text, SLIDER_UNCHANGED));
	EXPECT_EQ("0.37", text);
	EXPECT_NEAR(0.37f, level[0]->value(), 1e-6f);
	// The callback finds its slider through the second argument. With null there it returns 0 and
	// the slider keeps 0.37 instead of taking the 5.
	EXPECT_EQ(0, level[0]->slider_changed(m_managers.machine.machine(), nullptr, 0, &text, 5));
	EXPECT_NEAR(0.37f, level[0]->value(), 1e-6f);

	const auto count = read_sliders(R"({ "name": "c", "type": "int", "screen": "any", "min": 0, "default": 2, "max": 9, "step": 1, "format": "%d lines", "text": "C" })");
	EXPECT_EQ(7, count[0]->update(&text, 7));
	EXPECT_EQ(7.0f, count[0]->value());
	EXPECT_EQ("7 lines", text);

	// at the top of the int32 range a step down and back up both land
	const auto top = read_sliders(R"({ "name": "t", "type": "int", "screen": "any", "min": 0, "default": 2147483647, "max": 2147483647, "step": 1, "format": "%d", "text": "T" })");
	// A float could not serve here: near 2^31 its neighbours are 128 apart, so 2147483646 and
	// 2147483647 would both round to 2147483648, one past what an int32 holds.
	slider_state &at_top = *top[0]->core_slider();
	EXPECT_EQ(2147483647, at_top.max_value);
	EXPECT_EQ(2147483647, at_top.update(m_managers.machine.machine(), at_top.arg, at_top.id, &text, SLIDER_UNCHANGED));
	EXPECT_EQ("2147483647", text);
	EXPECT_EQ(2147483646, at_top.update(m_managers.machine.machine(), at_top.arg, at_top.id, &text, 2147483646));
	EXPECT_EQ(2147483646, at_top.update(m_managers.machine.machine(), at_top.arg, at_top.id, &text, SLIDER_UNCHANGED));
	EXPECT_EQ("2147483646", text);
	EXPECT_EQ(2147483647, at_top.update(m_managers.machine.machine(), at_top.arg, at_top.id, &text, 2147483647));
	const auto bottom = read_sliders(R"({ "name": "b", "type": "intenum", "screen": "any", "min": -2147483648, "default": -2147483648, "max": 0, "step": 1, "format": "%s", "text": "B" })");
	slider_state &at_bottom = *bottom[0]->core_slider();
	// Written as a subtraction because 2147483648 does not fit an int, so negating that literal
	// would give a wider type than the field has.
	EXPECT_EQ(-2147483647 - 1, at_bottom.min_value);
	EXPECT_EQ(-2147483647, at_bottom.update(m_managers.machine.machine(), at_bottom.arg, at_bottom.id, nullptr, -2147483647));

	// The value is an index into strings, and the chosen entry goes through the format: 1 gives
	// "[on]".
	const auto mode = read_sliders(R"({ "name": "m", "type": "intenum", "screen": "any", "min": 0, "default": 0, "max": 1, "step": 1, "format": "[%s]", "text": "M", "strings": ["off", "on"] })");
	EXPECT_EQ(1, mode[0]->update(&text, 1));
	EXPECT_EQ("[on]", text);
	// update() does not clamp to the maximum of 1: the 5 is kept and returned. With no string at
	// that index the whole label is empty, not "[]".
	EXPECT_EQ(5, mode[0]->update(&text, 5));
	EXPECT_EQ("", text);

	// the chain file's format meets typed arguments: nothing is read that was not passed
	const auto odd = read_sliders(R"({ "name": "o", "type": "float", "screen": "any", "min": 0, "default": 1, "max": 2, "step": 0.5, "format": "%s|%d|%n|%s%s", "text": "O" })");
	// The first %s takes the value and prints 1. The placeholders after it find nothing of their
	// kind left and print nothing, and %n is copied through as plain text.
	odd[0]->update(&text, SLIDER_UNCHANGED);
	EXPECT_EQ("1||%n|", text);

	// an int slider steps by its step, shown in its own units both ways
	const auto even = read_sliders(R"({ "name": "e", "type": "int", "screen": "any", "min": 0, "default": 4, "max": 10, "step": 2, "format": "%d", "text": "E" })");
	// With a step of 2 the default 4 is step 2 and the maximum 10 is step 5. The label still shows
	// the slider's own units, so step 2 reads "4".
	slider_state &by_two = *even[0]->core_slider();
	EXPECT_EQ(0, by_two.min_value);
	EXPECT_EQ(2, by_two.default_value);
	EXPECT_EQ(5, by_two.max_value);
	EXPECT_EQ(2, by_two.update(m_managers.machine.machine(), by_two.arg, by_two.id, &text, SLIDER_UNCHANGED));
	EXPECT_EQ("4", text);
	// Pairs of a step and the text it should show, run down to zero and back up. Setting and
	// reading are separate calls, so a conversion done on only one side would show up as a wrong
	// step or label.
	for (const auto &[steps, shown] : { std::pair{ 1, "2" }, std::pair{ 0, "0" }, std::pair{ 1, "2" }, std::pair{ 2, "4" }, std::pair{ 5, "10" } })
	{
		EXPECT_EQ(steps, by_two.update(m_managers.machine.machine(), by_two.arg, by_two.id, nullptr, steps));
		EXPECT_EQ(steps, by_two.update(m_managers.machine.machine(), by_two.arg, by_two.id, &text, SLIDER_UNCHANGED));
		EXPECT_EQ(shown, text) << steps;
	}
	// the file's integer is kept exactly, past a float's 2^24
	const auto exact = read_sliders(R"({ "name": "x", "type": "int", "screen": "any", "min": 0, "default": 16777217, "max": 16777220, "step": 1, "format": "%d", "text": "X" })");
	// 16777217 is 2^24 + 1, the first whole number a float cannot hold. A default that passed
	// through a float would come out as 16777216.
	exact[0]->update(&text, SLIDER_UNCHANGED);
	EXPECT_EQ("16777217", text);
	EXPECT_EQ(16777217, exact[0]->core_slider()->default_value);

	// a saved value lands on a whole step
	const auto quarter = read_sliders(R"({ "name": "q", "type": "float", "screen": "any", "min": 0, "default": 0, "max": 1, "step": 0.25, "format": "", "text": "Q" })");
	// Rounds to the nearest step: 0.3 / 0.25 = 1.2 gives step 1 and 0.25, while 0.4 / 0.25 = 1.6
	// gives step 2 and 0.5.
	quarter[0]->import(0.3f);
	EXPECT_EQ(0.25f, quarter[0]->value());
	quarter[0]->import(0.4f);
	EXPECT_EQ(0.5f, quarter[0]->value());
	count[0]->import(3.6f);
	EXPECT_EQ(4.0f, count[0]->value());
}

// Rows come in pairs, a key left out and then the same key with a wrong type, and the next pair
// starts with that key put right. The messages therefore also fix the order of the checks: name,
// min, default, max, step, type, screen, format, text, strings. A new check in the reader needs
// its rows at the matching place.
TEST_F(BgfxControls, SliderChecksInOrder)
{
	// each line adds the key the previous one lacked
	const char *const steps[] = {
		R"({ "text": 1 })",
		R"({ "name": 1 })",
		R"({ "name": "n" })",
		R"({ "name": "n", "min": "0" })",
		R"({ "name": "n", "min": 0 })",
		R"({ "name": "n", "min": 0, "default": true })",
		R"({ "name": "n", "min": 0, "default": 0 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": {} })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": "1" })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int" })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": "any" })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": "any", "format": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": "any", "format": "" })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": "any", "format": "", "text": 1 })",
		R"({ "name": "n", "min": 0, "default": 0, "max": 1, "step": 1, "type": "int", "screen": "any", "format": "", "text": "", "strings": "a" })" };
	const char *const messages[] = {
		"Must have string value 'name'\n",
		"Value 'name' must be a string\n",
		"Must have a number or array value 'min'\n",
		"Value 'min' must be a number or an array the size of the corresponding slider type\n",
		"Must have a number or array value 'default'\n",
		"Value 'default' must be a number or an array the size of the corresponding slider type\n",
		"Must have a number or array value 'max'\n",
		"Value 'max' must be a number or an array the size of the corresponding slider type\n",
		"Must have a number value 'step'\n",
		"Value 'step' must be a number (how much does this slider increment by internally?)\n",
		"Must have string value 'type'\n",
		"Value 'type' must be a string (what type of slider is this? [int_enum, int, float])\n",
		"Must have string value 'screen'\n",
		"Value 'screen' must be a string (what type of output device does this slider apply to? [none, raster, vector, crt, lcd, non_vector, any])\n",
		"Must have string value 'format'\n",
		"Value 'format' must be a string\n",
		"Must have string value 'text'\n",
		"Value 'text' must be a string (how would you explain it?)",
		"Value 'strings' must be an array\n" };
	// The loop uses one index for both arrays, so a row added to only one of them has to stop the
	// build.
	static_assert(std::size(steps) == std::size(messages));
	for (std::size_t i = 0; i < std::size(steps); ++i)
	{
		std::string errors;
		EXPECT_TRUE(read_sliders(steps[i], 0, &errors).empty()) << steps[i];
		// Comparing the whole output also shows that a single message is printed: reading ends at
		// the first failed check.
		EXPECT_EQ(std::string("Error: c.json: sliders[0]: ") + messages[i] + "\n", errors) << steps[i];
	}

	// An unclosed object with the keys that stay the same. Each tail below adds the rest and the
	// closing brace.
	const std::string head = R"({ "name": "n", "screen": "any", "format": "", "text": "", )";
	// These pass the key checks and fail on their values. Entry types come before the count: min
	// ["x"] is too short for a vec2, yet entry 0 is what gets reported. A step of 1e-30 would make
	// the default 0.5 into 5e29 steps, far beyond an int32. A step of 1e300 gets the same message
	// as 0. The entry number is named only for types with several components.
	const std::pair<std::string, const char *> reads[] = {
		{ R"("type": "intenum", "min": 0, "default": 0, "max": 1, "step": 1, "strings": ["a", 2] })", "Slider 'n': strings[1]: must be a string\n" },
		{ R"("type": "vec2", "min": 0, "default": [0, 0], "max": [1, 1], "step": 1 })", "Slider 'n': value 'min' must be an array\n" },
		{ R"("type": "color", "min": [0, 0, 0], "default": [0, 0, 0], "max": 1, "step": 1 })", "Slider 'n': value 'max' must be an array\n" },
		{ R"("type": "vec2", "min": ["x"], "default": [0, 0], "max": [1, 1], "step": 1 })", "Slider 'n': 'min': Entry 0 must be a number\n" },
		{ R"("type": "vec2", "min": [0, 0], "default": [0, null], "max": [1, 1], "step": 1 })", "Slider 'n': 'default': Entry 1 must be a number\n" },
		{ R"("type": "color", "min": [0, 0], "default": [0, 0, 0], "max": [1, 1, 1], "step": 1 })", "Slider 'n': 'min': Expected 3 values, got 2\n" },
		{ R"("type": "float", "min": [], "default": 0, "max": 1, "step": 1 })", "Slider 'n': 'min': Expected 1 values, got 0\n" },
		{ R"("type": "float", "min": 0, "default": 0, "max": 1, "step": 0 })", "Slider 'n': Value 'step' must be a non-zero number\n" },
		{ R"("type": "float", "min": 0, "default": 0, "max": 1, "step": 1e300 })", "Slider 'n': Value 'step' must be a non-zero number\n" },
		// steps the UI's integers cannot count, and integers a slider cannot hold
		{ R"("type": "float", "min": 0, "default": 0.5, "max": 1, "step": 1e-30 })", "Slider 'n': Value 'step' is too small: 'default' would be more steps than the slider can count\n" },
		{ R"("type": "int", "min": 0, "default": 3e9, "max": 4e9, "step": 1 })", "Slider 'n': Value 'default' must be a whole number from -2147483648 to 2147483647\n" },
		{ R"("type": "int", "min": 0, "default": 1.5, "max": 4, "step": 1 })", "Slider 'n': Value 'default' must be a whole number from -2147483648 to 2147483647\n" },
		// a range the UI could not step through, and values a float cannot hold
		{ R"("type": "float", "min": 0, "default": 0, "max": 1, "step": -0.1 })", "Slider 'n': Value 'step' must be positive\n" },
		{ R"("type": "int", "min": 5, "default": 5, "max": 1, "step": 1 })", "Slider 'n': Value 'min' must not be above 'max'\n" },
		{ R"("type": "vec2", "min": [0, 2], "default": [0, 1], "max": [1, 1], "step": 1 })", "Slider 'n': Value 'min' must not be above 'max' (entry 1)\n" },
		{ R"("type": "float", "min": 0, "default": 1e300, "max": 1e300, "step": 1 })", "Slider 'n': 'default': Value must be within a float's range\n" },
		{ R"("type": "color", "min": [0, 0, 0], "default": [0, 0, 0], "max": [1, -1e300, 1], "step": 1 })", "Slider 'n': 'max': Entry 1 must be within a float's range\n" } };
	for (const auto &[tail, message] : reads)
	{
		std::string errors;
		EXPECT_TRUE(read_sliders(head + tail, 0, &errors).empty()) << tail;
		EXPECT_EQ(std::string("Error: c.json: sliders[0]: ") + message + "\n", errors) << tail;
	}
}

// ---------------------------------------------------------- suppressors

TEST_F(BgfxControls, SuppressorsWatchTheirSliders)
{
	// Closes the declarations below, which differ only in name, type and range. With a step of 1,
	// the steps passed to update() equal the slider's values.
	const std::string common = R"("screen": "any", "step": 1, "format": "", "text": "" })";
	const auto level = read_sliders(R"({ "name": "lvl", "type": "int", "min": 0, "default": 2, "max": 9, )" + common);
	const auto tint = read_sliders(R"({ "name": "tint", "type": "color", "min": [0, 0, 0], "default": [0, 0, 0], "max": [9, 9, 9], )" + common);
	const auto pos = read_sliders(R"({ "name": "pos", "type": "vec2", "min": [0, 0], "default": [1, 2], "max": [9, 9], )" + common);
	// The suppressors made here watch the sliders found through m_slider_map, so the three vectors
	// above must outlive them.
	const auto read = [&] (const std::string &text) {
		return std::unique_ptr<bgfx_suppressor>(suppressor_reader::read_from_value(json(text), "p: ", m_slider_map));
	};

	// The JSON says "lvl" and the lookup adds the component index, finding "lvl0". Without combine
	// and condition the suppressor gets "or" and "equal", and the slider's default of 2 already
	// meets the value 2.
	const auto plain = read(R"({ "type": "slider", "name": "lvl", "value": 2 })");
	ASSERT_TRUE(plain);
	EXPECT_EQ(bgfx_suppressor::COMBINE_OR, plain->combine());
	EXPECT_EQ(std::uint32_t(bgfx_suppressor::CONDITION_EQUAL), plain->condition());
	EXPECT_TRUE(plain->suppress());
	// The unknown combine word "xor" ends up as "and". The condition is met while the slider
	// differs from 0: true at 2, false at 0 and true again at 5.
	const auto off = read(R"({ "type": "slider", "name": "lvl", "value": 0, "condition": "notequal", "combine": "xor" })");
	EXPECT_EQ(bgfx_suppressor::COMBINE_AND, off->combine());
	EXPECT_TRUE(off->suppress());
	level[0]->update(nullptr, 0);
	EXPECT_FALSE(plain->suppress());
	EXPECT_FALSE(off->suppress());
	level[0]->update(nullptr, 5);
	EXPECT_TRUE(off->suppress());

	// The condition "same" is not a known word and behaves as equal. For several components, equal
	// means that all of them match.
	const auto black = read(R"({ "type": "slider", "name": "tint", "value": [0, 0, 0], "combine": "and", "condition": "same" })");
	ASSERT_TRUE(black);
	EXPECT_TRUE(black->suppress());
	for (int i = 0; i < 3; ++i)
	{
		tint[std::size_t(i)]->update(nullptr, 1);
		EXPECT_FALSE(black->suppress()) << i;
		// Put back before the next round, so that exactly one component differs whenever the
		// suppressor is asked.
		tint[std::size_t(i)]->update(nullptr, 0);
	}
	EXPECT_TRUE(black->suppress());

	const auto place = read(R"({ "type": "slider", "name": "pos", "value": [1, 2] })");
	ASSERT_TRUE(place);
	EXPECT_TRUE(place->suppress());
	EXPECT_EQ(2U, place->sliders().size());
	// A single number is rounded, not cut off: 0.7 becomes 1, where truncation would give 0.
	EXPECT_EQ(1, read(R"({ "type": "slider", "name": "lvl", "value": 0.7 })")->values()[0]);
	// For a one-component slider only entry 0 of the array counts. The 8.5 behind it is neither
	// rejected as a fraction nor counted as one value too many.
	EXPECT_EQ(4, read(R"({ "type": "slider", "name": "lvl", "value": [4, 8.5] })")->values()[0]);
}

TEST_F(BgfxControls, SuppressorChecks)
{
	const std::string common = R"("screen": "any", "step": 1, "format": "", "text": "" })";
	const auto level = read_sliders(R"({ "name": "lvl", "type": "int", "min": 0, "default": 2, "max": 9, )" + common);
	const auto tint = read_sliders(R"({ "name": "tint", "type": "color", "min": [0, 0, 0], "default": [0, 0, 0], "max": [9, 9, 9], )" + common);
	const auto pos = read_sliders(R"({ "name": "pos", "type": "vec2", "min": [0, 0], "default": [1, 2], "max": [9, 9], )" + common);
	// Leaves pos0 in the map without its partner, so the lookup of the first component succeeds
	// and the second one fails. The slider itself lives on in pos.
	m_slider_map.erase("pos1");
	// The type has to be a string, but its content is not checked: "s" gets as far as the later
	// errors. For the color slider the count must be exactly 3, a lone number counting as 1, and
	// entry 1.5 is refused rather than rounded. A slider that cannot be found is named with its
	// component index, as in "gone0".
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ "name": "lvl", "value": 1 })", "Value 'type' must be a string\n" },
		{ R"({ "type": 1, "name": "lvl", "value": 1 })", "Value 'type' must be a string\n" },
		{ R"({ "type": "s", "value": 1 })", "Must have string value 'name'\n" },
		{ R"({ "type": "s", "name": 1, "value": 1 })", "Value 'name' must be a string\n" },
		{ R"({ "type": "s", "name": "lvl" })", "Must have numeric or array value 'value'\n" },
		{ R"({ "type": "s", "name": "lvl", "value": "1" })", "Value 'value' must be a number or array the size of the corresponding slider type\n" },
		{ R"({ "type": "s", "name": "tint", "value": [0, 0] })", "Expected 3 values, got 2\n" },
		{ R"({ "type": "s", "name": "tint", "value": [0, 0, 0, 0] })", "Expected 3 values, got 4\n" },
		{ R"({ "type": "s", "name": "tint", "value": 0 })", "Expected 3 values, got 1\n" },
		{ R"({ "type": "s", "name": "tint", "value": [0, 1.5, 0] })", "value[1] must be an integer\n" },
		{ R"({ "type": "s", "name": "lvl", "value": [] })", "Expected 1 values, got 0\n" },
		{ R"({ "type": "s", "name": "gone", "value": 1 })", "Slider 'gone0' does not appear to exist\n" },
		{ R"({ "type": "s", "name": "pos", "value": [1, 2] })", "Slider 'pos1' does not appear to exist\n" } };
	for (const auto &[text, message] : cases)
	{
		bgfx_suppressor *suppressor = nullptr;
		EXPECT_EQ(std::string("Error: p: ") + message + "\n",
			errors_of([&, text = text] { suppressor = suppressor_reader::read_from_value(json(text), "p: ", m_slider_map); })) << text;
		EXPECT_EQ(nullptr, suppressor) << text;
	}
}

// ------------------------------------------------------- entry uniforms

class BgfxEntryUniforms : public BgfxControls
{
protected:
	void SetUp() override
	{
		BgfxControls::SetUp();
		std::vector<bgfx_uniform *> uniforms = { new bgfx_uniform("u_a", bgfx::UniformType::Vec4), new bgfx_uniform("s_tex", bgfx::UniformType::Sampler) };
		// The shader handles are bare numbers, as no shader is created in this fixture. The tests
		// need the effect only for its uniforms and its submit.
		m_effect = std::make_unique<bgfx_effect>(0, bgfx::ShaderHandle{ 1 }, bgfx::ShaderHandle{ 2 }, uniforms);
		const std::string common = R"("screen": "any", "format": "", "text": "" })";
		// read_sliders() also enters the components in m_slider_map, where read() below finds
		// them. m_owned keeps them alive for the whole test.
		m_owned = read_sliders(R"({ "name": "tint", "type": "color", "min": [0, 0, 0], "default": [0.25, 0.5, 0.75], "max": [1, 1, 1], "step": 0.25, )" + common);
		for (auto &slider : read_sliders(R"({ "name": "pos", "type": "vec2", "min": [0, 0], "default": [3, 4], "max": [9, 9], "step": 1, )" + common))
			m_owned.push_back(std::move(slider));
		for (auto &slider : read_sliders(R"({ "name": "gain", "type": "float", "min": 0, "default": 2, "max": 9, "step": 1, )" + common))
			m_owned.push_back(std::move(slider));
		// Read after the sliders because it needs m_chains, which the first read_sliders() call
		// creates. m_frames owns the parameter and m_params only points at it.
		m_frames.reset(parameter_reader::read_from_value(json(R"({ "name": "frames", "type": "frame", "period": 10 })"), "", *m_chains));
		m_params["frames"] = m_frames.get();
	}

	void TearDown() override
	{
		// The effect is released first, because the base class then shuts bgfx down.
		m_effect.reset();
		BgfxControls::TearDown();
	}

	// Returns null when the reader refuses the text. The printed message goes to errors if given
	// and is otherwise dropped.
	std::unique_ptr<bgfx_entry_uniform> read(const std::string &text, std::string *errors = nullptr)
	{
		bgfx_entry_uniform *entry = nullptr;
		const std::string printed = errors_of([&] { entry = entry_uniform_reader::read_from_value(json(text), "u: ", *m_effect, m_slider_map, m_params); });
		if (errors)
			*errors = printed;
		return std::unique_ptr<bgfx_entry_uniform>(entry);
	}

	// the four floats "u_a" goes to the layer with, after a bind over nines
	std::vector<float> bound(bgfx_entry_uniform &entry)
	{
		// Nine does not occur in the values the tests bind, so a 9 in the result marks a float the
		// entry left alone.
		const float nines[4] = { 9, 9, 9, 9 };
		m_effect->uniform("u_a")->set(nines, sizeof(nines));
		entry.bind();
		// Cleared between bind and submit, so that only the upload made by submit is examined.
		m_recording.clear();
		m_effect->submit(0);
		for (const vexo_test::bgfx_call &call : m_recording.calls("setUniform"))
			if (call.text == "u_a")
				return { call.value<float>(0), call.value<float>(1), call.value<float>(2), call.value<float>(3) };
		// ASSERT macros cannot be used in a function that returns a value, so the failure is noted
		// and an empty vector returned, which matches no expected list either.
		ADD_FAILURE() << "u_a was not uploaded";
		return { };
	}

	std::unique_ptr<bgfx_effect> m_effect;
	std::vector<std::unique_ptr<bgfx_slider>> m_owned;
	std::unique_ptr<bgfx_parameter> m_frames;
	std::map<std::string, bgfx_parameter *> m_params;
};

TEST_F(BgfxEntryUniforms, SourcesAndTheFloatsTheySet)
{
	// With several sources in one entry, a slider wins over a value and a value over a parameter.
	// A source fills as many floats as it has and leaves the others at 9: three for the color,
	// none for an empty array. A fifth number is ignored, and array entries that are not numbers,
	// "x" and true, count as 0.
	const std::pair<const char *, std::vector<float>> cases[] = {
		{ R"({ "uniform": "u_a", "value": 1, "slider": "tint" })", { 0.25f, 0.5f, 0.75f, 9 } },
		{ R"({ "uniform": "u_a", "parameter": "frames", "value": [1, 2] })", { 1, 2, 9, 9 } },
		{ R"({ "uniform": "u_a", "slider": "pos" })", { 3, 4, 9, 9 } },
		{ R"({ "uniform": "u_a", "slider": "gain" })", { 2, 9, 9, 9 } },
		{ R"({ "uniform": "u_a", "value": 0.5 })", { 0.5f, 9, 9, 9 } },
		{ R"({ "uniform": "u_a", "value": [] })", { 9, 9, 9, 9 } },
		{ R"({ "uniform": "u_a", "value": [1, 2, 3, 4, 5] })", { 1, 2, 3, 4 } },
		{ R"({ "uniform": "u_a", "value": [1, "x", true] })", { 1, 0, 0, 9 } },
		{ R"({ "uniform": "u_a", "parameter": "frames" })", { 0, 9, 9, 9 } } };
	for (const auto &[text, expected] : cases)
	{
		const auto entry = read(text);
		ASSERT_TRUE(entry) << text;
		EXPECT_EQ(m_effect->uniform("u_a"), entry->uniform()) << text;
		EXPECT_EQ(expected, bound(*entry)) << text;
	}

	// the sources are read at each bind
	const auto tint = read(R"({ "uniform": "u_a", "slider": "tint" })");
	const auto frames = read(R"({ "uniform": "u_a", "parameter": "frames" })");
	// Four steps of 0.25 make 1.0, in the second component only. The entry was read before the
	// change, so the new value must come from the slider at bind time.
	m_slider_map["tint1"]->update(nullptr, 4);
	EXPECT_EQ((std::vector<float>{ 0.25f, 1.0f, 0.75f, 9 }), bound(*tint));
	// A frame parameter counts calls, so even a delta of 0 takes it from 0 to 1.
	m_frames->tick(0);
	EXPECT_EQ((std::vector<float>{ 1, 9, 9, 9 }), bound(*frames));
}

TEST_F(BgfxEntryUniforms, Checks)
{
	// The reader looks for the uniform first, then for a source, then checks that source's type
	// and at last looks up its name. A slider is reported with the component index, "none0", and a
	// parameter with the plain name.
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ "value": 1 })", "Must have string value 'uniform' (what uniform are we mapping?)\n" },
		{ R"({ "uniform": 1, "value": 1 })", "Value 'uniform' must be a string\n" },
		{ R"({ "uniform": "x", "value": 1 })", "Uniform 'x does not appear to exist\n" },
		{ R"({ "uniform": "u_a" })", "Unrecognized uniform type for uniform binding u_a" },
		{ R"({ "uniform": "u_a", "slider": 1 })", "Value 'slider' must be a string\n" },
		{ R"({ "uniform": "u_a", "value": "1" })", "Value 'value' must be numeric or an array\n" },
		{ R"({ "uniform": "u_a", "parameter": [] })", "Value 'parameter' must be a string\n" },
		{ R"({ "uniform": "u_a", "slider": "none" })", "Slider 'none0' does not appear to exist\n" },
		{ R"({ "uniform": "u_a", "parameter": "none" })", "Parameter 'none' does not appear to exist\n" } };
	for (const auto &[text, message] : cases)
	{
		std::string errors;
		EXPECT_EQ(nullptr, read(text, &errors)) << text;
		EXPECT_EQ(std::string("Error: u: ") + message + "\n", errors) << text;
	}
}

// ---------------------------------------------------------- input pairs

class BgfxInputPairs : public BgfxControls
{
protected:
	void SetUp() override
	{
		BgfxControls::SetUp();
		// No slider is read in this fixture, so nothing else would create the manager that the
		// pairs are constructed with.
		chains();
		// Input 2 has both a size and an inverse size, input 0 only a size. That lets the tests
		// see what bind does when the effect lacks one of them.
		std::vector<bgfx_uniform *> uniforms = { new bgfx_uniform("s_mask", bgfx::UniformType::Sampler),
			new bgfx_uniform("u_tex_size2", bgfx::UniformType::Vec4), new bgfx_uniform("u_inv_tex_size2", bgfx::UniformType::Vec4),
			new bgfx_uniform("u_tex_size0", bgfx::UniformType::Vec4) };
		m_effect = std::make_unique<bgfx_effect>(0, bgfx::ShaderHandle{ 1 }, bgfx::ShaderHandle{ 2 }, uniforms);
		// A pair asks for "mask" and the screen's number is appended, so this is the image for
		// screen 0. Screen 1 has none.
		m_managers.textures.create_texture("mask0", bgfx::TextureFormat::RGBA8, 320, 240);
		// Creating the texture may be recorded too, and the tests count calls.
		m_recording.clear();
	}

	void TearDown() override
	{
		m_effect.reset();
		BgfxControls::TearDown();
	}

	// Reads what the uniform holds now, without a submit. The name must be one the effect
	// declares, since the result of the lookup is used unchecked. memcpy avoids reading floats
	// through a pointer to bytes.
	std::vector<float> floats(const char *name)
	{
		const std::uint8_t *const data = m_effect->uniform(name)->data();
		std::vector<float> values(4);
		std::memcpy(values.data(), data, sizeof(float) * 4);
		return values;
	}

	std::unique_ptr<bgfx_effect> m_effect;
};

TEST_F(BgfxInputPairs, BindsTheImageWithItsSize)
{
	bgfx_input_pair pair(2, "s_mask", "mask", { }, "", *m_chains, 0);
	pair.bind(m_effect.get(), 0);
	const std::vector<vexo_test::bgfx_call> bound = m_recording.calls("setTexture");
	ASSERT_EQ(1U, bound.size());
	// The recorded arguments start with the stage, the sampler's handle and the texture's handle.
	// The later tests pick out the texture as args[2].
	EXPECT_EQ((std::vector<std::uint64_t>{ 2, m_effect->uniform("s_mask")->handle().idx, m_managers.textures.handle("mask0").idx, 0xffffffff }), bound[0].args);
	EXPECT_EQ((std::vector<float>{ 320, 240, 0, 0 }), floats("u_tex_size2"));
	// The inverse of 320 by 240: 1 / 320 is exactly 0.003125.
	EXPECT_EQ((std::vector<float>{ 0.003125f, 1.0f / 240.0f, 0, 0 }), floats("u_inv_tex_size2"));
	// The pair's index is part of the uniform names it fills, so input 2 must leave input 0's size
	// alone.
	EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0 }), floats("u_tex_size0"));
	// With an empty list of textures there is nothing to choose, so no slider is made.
	EXPECT_EQ(nullptr, pair.core_slider());

	// index 0: only the size the effect declares
	m_recording.clear();
	bgfx_input_pair first(0, "s_mask", "mask", { }, "", *m_chains, 0);
	first.bind(m_effect.get(), 0);
	EXPECT_EQ(1U, m_recording.calls("setTexture").size());
	EXPECT_EQ((std::vector<float>{ 320, 240, 0, 0 }), floats("u_tex_size0"));

	// no sampler of that name, or no image for the screen: nothing at all
	m_recording.clear();
	// A copy taken before the two binds that should do nothing, to show that they do not overwrite
	// the size either.
	const std::vector<float> before = floats("u_tex_size2");
	bgfx_input_pair unsampled(2, "s_none", "mask", { }, "", *m_chains, 0);
	unsampled.bind(m_effect.get(), 0);
	// The pair was constructed for screen 0, but the screen given to bind decides which image is
	// looked up, and there is no "mask1".
	pair.bind(m_effect.get(), 1);
	EXPECT_TRUE(m_recording.calls().empty());
	EXPECT_EQ(before, floats("u_tex_size2"));
}

// A target with two pages changes its texture at every flip. A pair that remembered a handle would
// sample the wrong page in the second round, so it has to ask the target at each bind.
TEST_F(BgfxInputPairs, TargetsBindThePageWrittenLast)
{
	bgfx_target *const internal = m_managers.targets.create_target("internal", bgfx::TextureFormat::RGBA8, 64, 32, target_manager::STYLE_CUSTOM, true, true, 1, 1);
	ASSERT_TRUE(internal);
	bgfx_input_pair pair(0, "s_mask", "internal", { }, "", *m_chains, 1);
	std::vector<std::uint64_t> handles;
	for (int frame = 0; frame < 2; ++frame)
	{
		m_recording.clear();
		pair.bind(m_effect.get(), 1);
		const std::vector<vexo_test::bgfx_call> bound = m_recording.calls("setTexture");
		ASSERT_EQ(1U, bound.size());
		EXPECT_EQ(internal->texture().idx, bound[0].args[2]);
		handles.push_back(bound[0].args[2]);
		// Flipped after the bind and its check, so the next round must pick up the other page.
		internal->page_flip();
	}
	// Without this, a target with just one page would pass the checks in the loop as well.
	EXPECT_NE(handles[0], handles[1]);
	EXPECT_EQ((std::vector<float>{ 64, 32, 0, 0 }), floats("u_tex_size0"));
}

TEST_F(BgfxInputPairs, SelectionSlider)
{
	const std::vector<std::string> masks = { "masks/a.png", "masks/b.png", "masks/c.tga" };
	// The starting texture is looked up in the list: "masks/b.png" is entry 1, which becomes the
	// slider's default. The range runs from 0 to the last index, 2.
	bgfx_input_pair pair(1, "s_mask", "masks/b.png", masks, "Mask", *m_chains, 0);
	slider_state *const state = pair.core_slider();
	ASSERT_TRUE(state);
	EXPECT_EQ(0, state->min_value);
	EXPECT_EQ(1, state->default_value);
	EXPECT_EQ(2, state->max_value);
	EXPECT_EQ(1, state->step);
	EXPECT_EQ(0, state->id);
	// The callback receives arg back and changes that pair, so the pair has to stay at this
	// address while the slider state is in use.
	EXPECT_EQ(&pair, state->arg);
	EXPECT_EQ("Window 0, Screen 0 Mask:", state->description);
	EXPECT_TRUE(pair.get_slider_list().empty());   // no screen shown yet

	std::string label;
	// Choosing entry 2 switches the texture name and notifies once. The queries that follow leave
	// the count at 1, so showing the menu does not mark the sliders dirty.
	EXPECT_EQ(2, state->update(m_managers.machine.machine(), state->arg, state->id, nullptr, 2));
	EXPECT_EQ("masks/c.tga", pair.texture());
	EXPECT_EQ(1, m_notifier.dirty);
	EXPECT_EQ(2, pair.texture_changed(0, &label, SLIDER_UNCHANGED));
	// The label is the file name without folder and extension: "masks/c.tga" becomes "c".
	EXPECT_EQ("c", label);
	EXPECT_EQ(2, pair.texture_changed(0, nullptr, SLIDER_UNCHANGED));
	EXPECT_EQ(1, m_notifier.dirty);

	// Edge cases of the label: "plain" has neither folder nor extension, and in "x.y/z" the dot
	// belongs to the folder, so it must not be taken for the start of an extension.
	bgfx_input_pair plain(0, "s_mask", "plain", { "plain", "x.y/z" }, "Pick", *m_chains, 3);
	EXPECT_EQ(0, plain.texture_changed(0, &label, SLIDER_UNCHANGED));
	EXPECT_EQ("plain", label);
	// Sets and asks for a label in one call. The label must be that of the new choice, not of the
	// one just left.
	plain.texture_changed(0, &label, 1);
	EXPECT_EQ("z", label);
	// The slider's id is the screen the pair was constructed for.
	EXPECT_EQ(3, plain.core_slider()->id);

	bgfx_input_pair unlisted(0, "s_mask", "other", masks, "Mask", *m_chains, 0);
	// A texture that is not in the list gets the index one past its end, 3 for three masks. It
	// must not be used to index the list.
	EXPECT_EQ(3, unlisted.current_texture());

	// once a screen was shown, a choice of two or more is offered
	bgfx_input_pair single(0, "s_mask", "masks/a.png", { "masks/a.png" }, "Mask", *m_chains, 0);
	render_primitive screen;
	// The flag makes this primitive count as a screen, and the update below reports that it found
	// one.
	screen.flags = PRIMFLAG_SCREENTEX_MASK;
	renderer_test::quiet_window<osd_window> window(m_managers.machine.machine());
	ASSERT_EQ(1U, m_chains->update_screen_textures(0, &screen, window));
	// A list of one texture still gets a slider object, but with nothing to choose it is not put
	// in the menu.
	EXPECT_TRUE(single.core_slider());
	EXPECT_FALSE(single.needs_sliders());
	EXPECT_TRUE(single.get_slider_list().empty());
	// The same pair returned an empty list earlier in this test. What has changed is that the
	// chain manager has now seen a screen.
	const std::vector<ui::menu_item> items = pair.get_slider_list();
	ASSERT_EQ(1U, items.size());
	EXPECT_EQ("Window 0, Screen 0 Mask:", items[0].text);
	EXPECT_EQ("", items[0].subtext);
	EXPECT_EQ(0U, items[0].flags);
	// The menu item carries the slider state itself, so moving the slider there reaches this pair
	// through its update callback.
	EXPECT_EQ(state, items[0].ref);
	EXPECT_EQ(ui::menu_item_type::SLIDER, items[0].type);

	// the next bind samples the chosen texture
	m_managers.textures.create_texture("masks/c.tga0", bgfx::TextureFormat::RGBA8, 4, 4);
	// The pair still has entry 2 selected from above, so for screen 0 it looks for "masks/c.tga0",
	// the name just created.
	m_recording.clear();
	pair.bind(m_effect.get(), 0);
	ASSERT_EQ(1U, m_recording.calls("setTexture").size());
	EXPECT_EQ(m_managers.textures.handle("masks/c.tga0").idx, m_recording.calls("setTexture")[0].args[2]);
}

} // anonymous namespace
