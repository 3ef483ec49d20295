// Chain files and their passes as the readers build them, and chains run
// pass by pass, checked on the recording back end of the rendering layer.
#include "bgfx_recording.h"
#include "bgfx_test_managers.h"

#include "chainentryreader.h"
#include "chainmanager.h"
#include "chainreader.h"
#include "chainslider.h"
#include "drawbgfx.h"
#include "effect.h"
#include "entryuniform.h"
#include "inputpair.h"
#include "parameter.h"
#include "sliderdirtynotifier.h"
#include "statereaders.h"
#include "suppressor.h"
#include "texturemanager.h"
#include "texture.h"
#include "target.h"
#include "uniform.h"

#include "osd_output_capture.h"
#include "renderer_test_window.h"
#include "test_command.h"
#include "test_tempdir.h"
#include "video_rig.h"

#include "osdcore.h"
#include "osdoptions.h"
#include "render/layout.h"
#include "render/render.h"

#include <bgfx/bgfx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The managers demand somewhere to report changed sliders. No menu exists here, so the notice is
// dropped and tests read the slider list from the manager instead.
class quiet_notifier : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { }
};

// a window without a platform window, over the render target the test gives
class target_window : public renderer_test::quiet_window<osd_window_t<SDL_Window *>>
{
public:
	using quiet_window::quiet_window;
	// Stays null until a test sets m_target, so the plain m_window of the fixtures below has no
	// render target. The window does not own the target; whoever allocated it frees it.
	render_target *target() const override { return m_target; }
	render_target *m_target = nullptr;
};

// Uniforms the chain fills by itself on a run. The test effect declares every one of them with the
// value 9 in all four components, so a 9 in an upload marks a component the run left alone.
const char *const AUTOMATIC[] = { "u_screen_dims", "u_inv_screen_dims", "u_screen_scale", "u_screen_offset", "u_screen_count", "u_source_dims",
	"u_target_dims", "u_target_scale", "u_rotation_type", "u_swap_xy", "u_quad_dims", "u_screen_index" };

// Shared ground for the tests: a temporary folder with shaders, effects and artwork, the managers,
// and a recorder that keeps the bgfx calls. Chains are built from JSON text through read_chain,
// and tests then look at the chain object, the managers and the recorded calls. Member order
// matters, as later members are built from earlier ones.
class BgfxChains : public testing::Test
{
protected:
	// Order counts: bgfx starts first, then the folders and the effect file are written, then the
	// options point at them, and the chain manager is built last, over all of it.
	void SetUp() override
	{
		ASSERT_TRUE(bgfx::init());
		renderer_bgfx::ScreenVertex::init();
		// The shaders and effects are looked up relative to the test source folder, or to the
		// working directory when the variable is not set.
		const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
		const std::string tree = std::string(source ? source : ".") + "/../../../bgfx";
		std::filesystem::create_directories(m_dir / "effects");
		std::filesystem::create_directories(m_dir / "artwork");
		// The link target is made absolute because a relative one would be resolved from the
		// temporary folder and not from the working directory.
		std::filesystem::create_directory_symlink(std::filesystem::absolute(tree + "/shaders"), m_dir / "shaders");
		// the shipped conversion and adjustment effects
		std::filesystem::create_directory_symlink(std::filesystem::absolute(tree + "/effects/misc"), m_dir / "effects/misc");
		// s_tex is the sampler the passes bind their inputs to, and u_gain the one uniform left
		// free for sliders and parameters; it starts at 0 so a bound value shows.
		std::string uniforms = R"({ "name": "s_tex", "type": "int", "values": [0] }, { "name": "u_gain", "type": "vec4", "values": [0, 0, 0, 0] })";
		for (const char *name : AUTOMATIC)
			uniforms += std::string(R"(, { "name": ")") + name + R"(", "type": "vec4", "values": [9, 9, 9, 9] })";
		// The effect "pass" that nearly every chain here names. Its state blocks are empty
		// objects, which leaves those states at the reader's defaults.
		m_dir.write("effects/pass.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_gui", "fragment": "fs_gui", "uniforms": [ )" + uniforms + " ] }");
		m_options.set_value("bgfx_path", m_dir.path(), OPTION_PRIORITY_CMDLINE);
		m_options.set_value("artpath", m_art, OPTION_PRIORITY_CMDLINE);
		m_chains = std::make_unique<chain_manager>(m_managers.machine.machine(), m_options, m_managers.textures, m_managers.targets, m_managers.effects, 0, m_notifier);
		// Calls made while setting up are dropped, so that counts such as the number of
		// createTexture2D calls in a test cover that test's own work.
		m_recording.clear();
	}

	void TearDown() override
	{
		// The manager and the chains it holds go while bgfx still runs, since bgfx handles must
		// not be destroyed after shutdown.
		m_chains.reset();
		bgfx::shutdown();
	}

	rapidjson::Document json(const std::string &text) { return bgfx_test_json(text); }

	// the chain, and what went to the error channel and to standard output
	std::unique_ptr<bgfx_chain> read_chain(const std::string &text, std::string *errors = nullptr, std::string *out = nullptr, const std::string &prefix = "c.json: ")
	{
		const rapidjson::Document document = json(text);
		// Listens to the error channel alone, so warnings and other output never end up in the
		// text the tests compare.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		// The reader reports on two ways out, the error channel and plain standard output, and
		// both are caught. A capture must be closed before the next begins, which is why it ends
		// right after the read.
		testing::internal::CaptureStdout();
		// The reader hands back a raw pointer the caller owns, or null for a refused chain.
		// Wrapping it at the end frees the chain, and with it its targets, when the test lets go.
		bgfx_chain *const chain = chain_reader::read_from_value(document, prefix, *m_chains, 0);
		const std::string printed = testing::internal::GetCapturedStdout();
		// Assigned and not appended, so one string can serve several reads in a row and holds the
		// text of the latest.
		if (errors)
			*errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		if (out)
			*out = printed;
		return std::unique_ptr<bgfx_chain>(chain);
	}

	std::unique_ptr<bgfx_chain> chain_of_passes(const std::string &passes, const std::string &extra = "", std::string *errors = nullptr, std::string *out = nullptr)
	{
		// The extra text lands between the author and the passes, so it must be empty or end with
		// a comma. With "" and no passes this gives a valid chain with an empty passes array.
		return read_chain(R"({ "name": "n", "author": "a", )" + extra + R"( "passes": [ )" + passes + " ] }", errors, out);
	}

	// an image file made by ffmpeg below the artwork folder
	void make_png(const std::string &name, int width = 4, int height = 2)
	{
		// Names may carry a folder, as "masks/a.png" does, and ffmpeg does not create missing
		// folders.
		std::filesystem::create_directories(std::filesystem::path(m_art + "/" + name).parent_path());
		// One frame of plain red. The container and codec are given outright because ffmpeg would
		// otherwise choose by the name's ending, and "b.png.bak" has to be a real PNG too.
		const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=" + std::to_string(width) + "x" + std::to_string(height)
				+ " -frames:v 1 -f image2 -c:v png " + vexo_test::quote(m_art + "/" + name);
		// An assertion in a helper leaves the helper and not the test, so a test goes on after a
		// failed image, already marked as failed.
		ASSERT_EQ(0, vexo_test::run(command).status) << command;
	}

	std::vector<float> floats(bgfx_effect &effect, const char *name)
	{
		// Reads the value held in the effect's uniform, not an upload, so it works without running
		// the chain. The name must be declared by the effect and hold four floats.
		std::vector<float> values(4);
		std::memcpy(values.data(), effect.uniform(name)->data(), sizeof(float) * 4);
		return values;
	}

	// Declared first, so it exists before any other member can call into bgfx and is destroyed
	// after all of them.
	vexo_test::bgfx_recording m_recording;
	vexo_test::temp_dir m_dir{ "bgfx_chains" };
	const std::string m_art = m_dir / "artwork";
	osd_options m_options;
	// Takes the options by reference, so m_options has to stand above it.
	bgfx_test_managers m_managers{ m_options };
	quiet_notifier m_notifier;
	// Refers to the managers, the options and the notifier, and is therefore declared after them
	// and destroyed before them.
	std::unique_ptr<chain_manager> m_chains;
};

// The smallest pass that loads. Its output name "output" is no target but the back buffer, so a
// chain of it needs no targets array.
const char *const PASS = R"({ "effect": "pass", "name": "p", "output": "output" })";

// ---------------------------------------------------------- chain files

TEST_F(BgfxChains, ChainFileRootChecks)
{
	// The rows also fix the order of the checks: an empty object lacks everything but is told
	// about 'name', and when both name and author are numbers, 'name' is again the one reported.
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ })", "Must have string value 'name'\n" },
		{ R"({ "name": 1, "author": 2 })", "Value 'name' must be a string\n" },
		{ R"({ "name": "n" })", "Must have string value 'author'\n" },
		{ R"({ "name": "n", "author": 1 })", "Value 'author' must be a string\n" },
		{ R"({ "name": "n", "author": "a" })", "Must have array value 'passes'\n" },
		{ R"({ "name": "n", "author": "a", "passes": {} })", "Value 'passes' must be an array\n" },
		{ R"({ "name": "n", "author": "a", "passes": [], "sliders": {} })", "Value 'sliders' must be an array\n" },
		{ R"({ "name": "n", "author": "a", "passes": [], "parameters": 1 })", "Value 'parameters' must be an array\n" },
		{ R"({ "name": "n", "author": "a", "passes": [], "targets": "t" })", "Value 'targets' must be an array\n" } };
	for (const auto &[text, message] : cases)
	{
		std::string errors;
		EXPECT_EQ(nullptr, read_chain(text, &errors)) << text;
		// The messages end in a line break of their own and the error channel adds another, hence
		// the second one here. Comparing the whole text also proves that one message came and no
		// more.
		EXPECT_EQ(std::string("Error: c.json: ") + message + "\n", errors) << text;
	}

	// Only the JSON value true switches the transform on. The string "true" and the number 1 count
	// as false and raise no error, unlike "applytint", where PassChecks expects a number to be
	// refused.
	const std::pair<const char *, bool> transforms[] = { { "", false }, { R"("transform": "true",)", false }, { R"("transform": 1,)", false },
		{ R"("transform": true,)", true } };
	for (const auto &[extra, expected] : transforms)
	{
		std::string errors;
		// An empty passes array is accepted; the key has to be there, its entries do not.
		const auto chain = chain_of_passes("", extra, &errors);
		ASSERT_TRUE(chain) << extra;
		EXPECT_EQ(expected, chain->transform()) << extra;
		EXPECT_EQ("", errors) << extra;
		EXPECT_TRUE(chain->entries().empty());
		EXPECT_TRUE(chain->sliders().empty());
		EXPECT_TRUE(chain->parameters().empty());
		EXPECT_TRUE(chain->target_list().empty());
		EXPECT_EQ("n", chain->name());
		EXPECT_EQ("a", chain->author());
	}
}

TEST_F(BgfxChains, ChainFileEntries)
{
	// the third parameter's prefix ends in a semicolon
	std::string errors;
	// The first two parameters are good and the third has no type, so the message must name index
	// 2, counted from zero. A position of 0 from find means the text starts with the expected
	// prefix.
	EXPECT_EQ(nullptr, chain_of_passes("", R"("parameters": [ { "name": "f", "type": "frame" }, { "name": "w", "type": "window" }, { "name": "x" } ],)", &errors));
	EXPECT_EQ(0U, errors.find("Error: c.json: parameters[2]; ")) << errors;

	// two sliders of one name both stay; the pass binds the later
	const std::string slider = R"({ "name": "gain", "type": "float", "min": 0, "max": 9, "step": 1, "scale": 1, "format": "", "text": "", "screen": "any", "default": )";
	// The slider text is left open after "default", and the two uses finish it with 2 and 5. Both
	// share the name "gain", so the value the uniform receives tells which of them was bound.
	const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "uniforms": [ { "uniform": "u_gain", "slider": "gain" } ] })",
			R"("sliders": [ )" + slider + "2 }, " + slider + "5 } ],", &errors);
	ASSERT_TRUE(chain) << errors;
	ASSERT_EQ(2U, chain->sliders().size());
	EXPECT_EQ(chain->sliders()[0]->name(), chain->sliders()[1]->name());
	ASSERT_EQ(1U, chain->entries()[0]->uniforms().size());
	// Binding copies the slider's value into the effect's uniform. The 5 shows that the later
	// slider won; a 2 would mean the first was found.
	chain->entries()[0]->uniforms()[0]->bind();
	EXPECT_EQ(5.0f, floats(*chain->entries()[0]->effect(), "u_gain")[0]);

	// a rejected fourth pass: no chain, and its targets are gone again
	const std::string target = R"("targets": [ { "name": "t", "mode": "custom", "width": 8, "height": 8 } ],)";
	// Three good passes come before the bad one, so the index in the message has to be 3. The
	// target t is valid and belongs to a chain that is then refused as a whole.
	EXPECT_EQ(nullptr, chain_of_passes(std::string(PASS) + ", " + PASS + ", " + PASS + R"(, { "name": "p" })", target, &errors));
	EXPECT_EQ(0U, errors.find("Error: c.json: passes[3]: Must have string value 'effect'")) << errors;
	EXPECT_EQ(nullptr, m_managers.targets.target(0, "t"));
	// The same target text with a good pass: this shows that the missing target above was due to
	// the refusal and not to a faulty description.
	const auto kept = chain_of_passes(PASS, target);
	ASSERT_TRUE(kept);
	EXPECT_NE(nullptr, m_managers.targets.target(0, "t"));
	EXPECT_EQ(1U, kept->target_list().size());
}

// A chain a user downloads that would draw black, take gigabytes or never
// start is refused at load, with one message naming the chain and the entry.
TEST_F(BgfxChains, ChainsThatCannotDrawAreRefused)
{
	// Joins copies of one JSON entry with commas, without a comma after the last, as JSON allows
	// none there.
	const auto repeated = [] (const std::string &entry, int count) {
		std::string list;
		for (int i = 0; i < count; ++i)
			list += (i ? ", " : "") + entry;
		return list;
	};
	const std::string single = R"("doublebuffer": false)";
	// A pass cut off inside its output name: each use adds the name, the closing quote and the
	// rest, so copy followed by t", ... renders to t.
	const std::string copy = R"({ "effect": "pass", "name": "p", "output": ")";
	struct refusal { std::string passes, extra, message; };
	// The counts go one past each limit: 257 passes, 65 targets, 257 parameters. In the pair that
	// reads each other, pass 0 draws a and reads b, which pass 1 has yet to draw; with one page b
	// holds nothing for it, so the message names pass 0 and target b.
	const refusal cases[] = {
		{ repeated(PASS, 257), "", "Array 'passes' has 257 entries, more than the 256 a chain may have\n" },
		{ PASS, R"("targets": [ )" + repeated(R"({ "name": "t", "mode": "custom", "width": 8, "height": 8 })", 65) + " ],",
			"Array 'targets' has 65 entries, more than the 64 a chain may have\n" },
		{ PASS, R"("parameters": [ )" + repeated(R"({ "name": "f", "type": "frame" })", 257) + " ],",
			"Array 'parameters' has 257 entries, more than the 256 a chain may have\n" },
		{ PASS, R"("targets": [ { "name": "t", "mode": "custom", "width": 0, "height": 0 } ],)", "targets[0]: Target 't': Value 'width' must be at least 1\n" },
		{ PASS, R"("targets": [ { "name": "t", "mode": "custom", "width": 8, "height": -8 } ],)", "targets[0]: Target 't': Value 'height' must be at least 1\n" },
		{ PASS, R"("targets": [ { "name": "t", "mode": "native", "scale": 0 } ],)", "targets[0]: Target 't': Value 'scale' must be at least 1\n" },
		{ copy + R"(t", "input": [ { "sampler": "s_tex", "target": "t" } ] })", R"("targets": [ { "name": "t", "mode": "native", )" + single + " } ],",
			"passes[0]: input[0]: Target 't' is the pass's own output and has one page\n" },
		{ copy + R"(a", "input": [ { "sampler": "s_tex", "target": "b" } ] }, )" + copy + R"(b", "input": [ { "sampler": "s_tex", "target": "a" } ] })",
			R"("targets": [ { "name": "a", "mode": "native", )" + single + R"( }, { "name": "b", "mode": "native", )" + single + " } ],",
			"passes[0]: input[0]: Target 'b' is read before any pass draws it and has one page\n" },
		{ copy + R"(output", "input": [ { "sampler": "s_tex", "target": "nowhere" } ] })", "", "passes[0]: input[0]: Target 'nowhere' does not exist\n" },
		{ copy + R"(nowhere" })", "", "passes[0]: Output target 'nowhere' does not exist\n" } };
	for (const refusal &test : cases)
	{
		std::string errors;
		EXPECT_EQ(nullptr, chain_of_passes(test.passes, test.extra, &errors)) << test.message;
		// The full text is compared, so a chain with several things to complain about still gives
		// a single message.
		EXPECT_EQ("Error: c.json: " + test.message + "\n", errors);
		// nothing of a refused chain stays behind
		for (const char *name : { "t", "a", "b" })
			EXPECT_EQ(nullptr, m_managers.targets.target(0, name)) << test.message;
	}

	// targets past the memory a chain may use, however their sides are held
	for (const std::string &targets : { std::string(R"({ "name": "t", "mode": "native", "scale": 65535 })"),
			repeated(R"({ "name": "t", "mode": "custom", "width": 65535, "height": 65535 })", 8) })
	{
		// 65535 by 65535 is 4294836225 pixels, just below what 32 bits can count, so the bytes of
		// one such target, or the sum over eight, are past that. A sum that wrapped could look
		// small and let the chain through.
		std::string errors;
		EXPECT_EQ(nullptr, chain_of_passes(PASS, R"("targets": [ )" + targets + " ],", &errors)) << targets;
		// The amount itself is left out of the comparison; the text is checked on both sides of
		// it.
		EXPECT_EQ(0U, errors.find("Error: c.json: Targets take ")) << errors;
		EXPECT_NE(std::string::npos, errors.find(" MiB, more than the 1024 MiB a chain may use\n")) << errors;
	}

	// a feedback target has a second page: reading it before it is drawn, or
	// while drawing it, is what it is for
	std::string errors;
	// The same self-reading pass as in the refusal list, but with "doublebuffer" true. It reads
	// one page while it draws the other.
	EXPECT_TRUE(chain_of_passes(copy + R"(t", "input": [ { "sampler": "s_tex", "target": "t" } ] }, )" + PASS,
			R"("targets": [ { "name": "t", "mode": "native", "doublebuffer": true } ],)", &errors)) << errors;
}

// ------------------------------------------------------------ passes

TEST_F(BgfxChains, PassDefaultsAndSources)
{
	// Each input of the second pass names more or fewer sources at once, to show which one wins.
	// The target t does not say "doublebuffer" and the pass both reads and draws it, so the chain
	// loads only because an unset value does not mean a single page.
	const auto chain = chain_of_passes(std::string(PASS) + R"(, { "effect": "pass", "name": "q", "output": "t", "applytint": true, "input": [
		{ "sampler": "s_tex", "texture": "screen", "target": "t" },
		{ "sampler": "s_tex", "texture": "palette", "target": "t", "option": "bgfx_lut" },
		{ "sampler": "s_tex", "target": "t" },
		{ "sampler": "s_tex", "texture": "palette" } ] })", R"("targets": [ { "name": "t", "mode": "native" } ],)");
	ASSERT_TRUE(chain);
	const bgfx_chain_entry &minimal = *chain->entries()[0];
	EXPECT_EQ("p", minimal.name());
	EXPECT_EQ("output", minimal.output());
	EXPECT_TRUE(minimal.inputs().empty());
	EXPECT_TRUE(minimal.uniforms().empty());
	EXPECT_TRUE(minimal.suppressors().empty());
	EXPECT_FALSE(minimal.apply_tint());
	// BGFX_CLEAR_COLOR is 1 and BGFX_CLEAR_DEPTH is 2, so 3 clears both and leaves the stencil
	// alone.
	EXPECT_EQ(3U, minimal.clear()->flags());
	EXPECT_EQ(0U, minimal.clear()->color());
	EXPECT_EQ(1.0f, minimal.clear()->depth());
	EXPECT_EQ(0U, minimal.clear()->stencil());

	const bgfx_chain_entry &sourced = *chain->entries()[1];
	EXPECT_TRUE(sourced.apply_tint());
	std::vector<std::string> sources;
	for (const std::unique_ptr<bgfx_input_pair> &input : sourced.inputs())
		sources.push_back(input->texture());
	// An option beats a texture, and a texture beats a target. The second entry is empty because
	// the value of bgfx_lut was taken, though it is an empty string, and not the texture or target
	// beside it.
	EXPECT_EQ((std::vector<std::string>{ "screen", "", "t", "palette" }), sources);
	// "screen", "palette" and an empty option value load no file
	EXPECT_TRUE(m_recording.calls("createTexture2D").empty());
}

TEST_F(BgfxChains, PassTexturesAndTheirFlags)
{
	// The two images differ in width, 4 and 2, so the recorded calls can be told apart.
	// slot-mask.png is the file the default value of bgfx_shadow_mask names.
	make_png("slot-mask.png");
	make_png("dot.png", 2, 2);
	std::string errors, out;
	const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "input": [
		{ "sampler": "s_tex", "option": "bgfx_shadow_mask" },
		{ "sampler": "s_tex", "texture": "dot.png", "bilinear": false, "clamp": true } ] })", "", &errors, &out);
	ASSERT_TRUE(chain) << errors << out;
	const std::vector<vexo_test::bgfx_call> made = m_recording.calls("createTexture2D");
	ASSERT_EQ(2U, made.size());
	// Argument 1 of the recorded call is the width and argument 6 the flags. Without "bilinear" or
	// "clamp" the flags are 0, which in bgfx means linear filtering and wrapping.
	EXPECT_EQ(4U, made[0].args[1]);
	EXPECT_EQ(0U, made[0].args[6]);
	EXPECT_EQ(2U, made[1].args[1]);
	// 0x56A is clamping on u, v and w (0x02, 0x08, 0x20) plus point sampling for min, mag and mip
	// (0x40, 0x100, 0x400).
	EXPECT_EQ(0x56AU, made[1].args[6]);
	// Textures are registered under their name with the screen index appended, here 0 for the
	// first screen.
	EXPECT_NE(nullptr, m_managers.textures.provider("slot-mask.png0"));

	// names from a chain file stay below the artwork folder
	const std::string art = m_art;
	// Three ways out of the folder: up at once, an absolute path, and down one level to climb two.
	// The first is tried although a file of that base name exists inside the folder.
	for (const std::string name : { "../slot-mask.png", "/etc/x.png", "a/../../b.png" })
	{
		EXPECT_EQ(nullptr, chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "input": [ { "sampler": "s", "texture": ")" + name + R"(" } ] })",
				"", &errors, &out)) << name;
		// This complaint goes to standard output and not to the error channel, so it is read from
		// out.
		EXPECT_EQ("Unable to load PNG '" + name + "' from path '" + art + "'\n", out) << name;
	}
}

TEST_F(BgfxChains, SelectionOffersThePngFilesOfTheFolder)
{
	// All four files are real PNG images, so nothing but the ending of the name can keep the last
	// two out of the selection.
	for (const char *name : { "masks/a.png", "masks/c.png", "masks/A.PNG", "masks/b.png.bak" })
		make_png(name);
	const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "input": [
		{ "sampler": "s_tex", "texture": "masks/c.png", "selection": "Mask" } ] })");
	ASSERT_TRUE(chain);
	std::set<std::string> listed;
	// The shell lists the folder independently of the code under test; its pattern is sensitive to
	// case and to the end of the name.
	std::istringstream lines(vexo_test::run("cd " + vexo_test::quote(m_art) + " && ls masks/*.png").output);
	for (std::string line; std::getline(lines, line); )
		listed.insert(line);
	// Checks the listing itself first, since the slider range and the providers are compared with
	// it below.
	EXPECT_EQ((std::set<std::string>{ "masks/a.png", "masks/c.png" }), listed);
	const bgfx_input_pair &input = *chain->entries()[0]->inputs()[0];
	ASSERT_TRUE(input.core_slider());
	// The slider holds an index into the offered files, so two files give a range from 0 to 1.
	EXPECT_EQ(int(listed.size()) - 1, input.core_slider()->max_value);
	// Every offered file is loaded together with the chain, not just c.png, which the pass names.
	for (const std::string &name : listed)
		EXPECT_NE(nullptr, m_managers.textures.provider(name + "0")) << name;
	EXPECT_EQ(nullptr, m_managers.textures.provider("masks/A.PNG0"));
	EXPECT_EQ(nullptr, m_managers.textures.provider("masks/b.png.bak0"));
}

TEST_F(BgfxChains, PassChecks)
{
	// Each row leaves out or mistypes a single value of an otherwise good pass, so the message
	// cannot depend on the order of the checks.
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ "name": "p", "output": "output" })", "Must have string value 'effect' (what effect does this entry use?)\n" },
		{ R"({ "effect": 1, "name": "p", "output": "output" })", "Value 'effect' must be a string\n" },
		{ R"({ "effect": "pass", "output": "output" })", "Must have string value 'name'\n" },
		{ R"({ "effect": "pass", "name": "p" })", "Must have string value 'output' (what target are we rendering to?)\n" },
		{ R"({ "effect": "pass", "name": "p", "output": "output", "input": {} })", "Value 'input' must be an array\n" },
		{ R"({ "effect": "pass", "name": "p", "output": "output", "disablewhen": 1 })", "Value 'disablewhen' must be an array\n" },
		{ R"({ "effect": "pass", "name": "p", "output": "output", "applytint": 1 })", "Value 'applytint' must be a bool\n" } };
	for (const auto &[text, message] : cases)
	{
		std::string errors, out;
		EXPECT_EQ(nullptr, chain_of_passes(text, "", &errors, &out)) << text;
		EXPECT_EQ(std::string("Error: c.json: passes[0]: ") + message + "\n", errors) << text;
		// A refused pass leaves two traces: the reason on the error channel and this fixed line on
		// standard output.
		EXPECT_EQ("Failed validation\n", out) << text;
	}

	// The faulty input is put second, behind one that is well formed, so that the index in the
	// message has to be counted and is not just 0.
	const std::pair<const char *, const char *> inputs[] = {
		{ R"({ "texture": "screen" })", ": Must have string value 'sampler' (what sampler are we binding to?)\n" },
		{ R"({ "sampler": "s" })", ": Must have string value 'target', 'texture' or 'option' (what source are we using?)\n" },
		{ R"({ "sampler": "s", "target": 1 })", ": Value 'target' must be a string\n" },
		{ R"({ "sampler": "s", "target": "t", "bilinear": 1 })", ": Value 'bilinear' must be a boolean\n" },
		{ R"({ "sampler": "s", "target": "t", "selection": [] })", ": Value 'selection' must be a string\n" },
		{ R"({ "sampler": "s", "option": "no_such_option" })", ": Option 'no_such_option' does not appear to exist\n" } };
	for (const auto &[text, message] : inputs)
	{
		std::string errors;
		// No target t exists here, yet the message is about the second input. The form of the
		// inputs is therefore checked before the targets they name are looked up.
		EXPECT_EQ(nullptr, chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "input": [ { "sampler": "s", "target": "t" }, )" + std::string(text) + " ] }",
				"", &errors)) << text;
		EXPECT_EQ(std::string("Error: c.json: passes[0]: input[1") + message + "\n", errors) << text;
	}

	// a root chain's third pass without an effect
	std::string errors;
	// Uses the kind of prefix a chain file directly in the chain folder gets, a slash and the file
	// name; the loading tests below show it as "/sub/x.json: " for a file one folder down.
	EXPECT_EQ(nullptr, read_chain(R"({ "name": "n", "author": "a", "passes": [ )" + std::string(PASS) + ", " + PASS + R"(, { "name": "p", "output": "output" } ] })",
			&errors, nullptr, "/x.json: "));
	EXPECT_EQ("Error: /x.json: passes[2]: Must have string value 'effect' (what effect does this entry use?)\n\n", errors);
}

// ------------------------------------------------------- running chains

class BgfxChainRuns : public BgfxChains
{
protected:
	void SetUp() override
	{
		// The base comes first, as the window below needs its machine.
		BgfxChains::SetUp();
		m_prim.bounds = { 0, 0, 256, 224 };
		// The full bounds are slightly off, 256.2 by 223.8, while the tests expect whole sizes of
		// 256 by 224. Cutting off the fraction instead of rounding would give a height of 223.
		m_prim.full_bounds = { 0.2f, 0.3f, 256.4f, 224.1f };
		// Alpha, red, green, blue. The four values are chosen so that a swapped channel shows in
		// the packed vertex colour.
		m_prim.color = { 1.0f, 1.0f, 0.5f, 0.0f };
		// The source texture has another size than the quad, so u_source_dims cannot be mistaken
		// for u_quad_dims.
		m_prim.texture.width = 64;
		m_prim.texture.height = 48;
		m_window = std::make_unique<target_window>(m_managers.machine.machine());
	}

	void TearDown() override
	{
		// The window refers to the machine and goes before the base takes its parts down.
		m_window.reset();
		BgfxChains::TearDown();
	}

	// the floats of each automatic uniform uploaded at the last submit
	std::map<std::string, std::vector<float>> uploaded()
	{
		std::map<std::string, std::vector<float>> values;
		// A later upload of a name replaces the earlier one, so after several passes the map holds
		// the last values. Uploads under 16 bytes, too short for four floats, are passed over.
		for (const vexo_test::bgfx_call &call : m_recording.calls("setUniform"))
			if (call.bytes.size() >= 16)
				values[call.text] = { call.value<float>(0), call.value<float>(1), call.value<float>(2), call.value<float>(3) };
		return values;
	}

	void process(bgfx_chain &chain, int view = 10, osd_window *window = nullptr)
	{
		// Runs the chain directly, past the manager, for screen 0. The first view is 10 and not 0,
		// so view numbers in the recording show that the chain counts from the view it was given.
		chain_manager::screen_prim record(&m_prim);
		chain.process(record, view, 0, m_managers.textures, window ? *window : *m_window);
	}

	render_primitive m_prim;
	std::unique_ptr<target_window> m_window;
};

TEST_F(BgfxChainRuns, SuppressedPassesTakeNoView)
{
	// The slider starts at 1 and the middle pass is disabled when it equals 1, so that pass is
	// skipped from the first run on.
	const std::string slider = R"("sliders": [ { "name": "on", "type": "intenum", "min": 0, "default": 1, "max": 1, "step": 1, "scale": 1, "format": "", "text": "", "screen": "any", "strings": ["0", "1"] } ],)";
	const auto chain = chain_of_passes(std::string(PASS) + R"(, { "effect": "pass", "name": "q", "output": "output",
		"disablewhen": [ { "type": "slider", "condition": "equal", "combine": "and", "name": "on", "value": 1 } ] }, )" + PASS, slider);
	ASSERT_TRUE(chain);
	EXPECT_EQ(2U, chain->applicable_passes());
	process(*chain);
	std::vector<std::uint64_t> views;
	for (const vexo_test::bgfx_call &call : m_recording.calls("submit"))
		views.push_back(call.args[0]);
	// The third pass draws into view 11 and not 12: a skipped pass leaves no gap in the view
	// numbers.
	EXPECT_EQ((std::vector<std::uint64_t>{ 10, 11 }), views);
	// no output target: the back buffer, at the quad's size
	for (const vexo_test::bgfx_call &call : m_recording.calls("setViewRect"))
		EXPECT_EQ((std::vector<std::uint64_t>{ call.args[0], 0, 0, 256, 224 }), call.args);
	// 0xffff is bgfx's invalid handle, and setting it as a view's frame buffer selects the back
	// buffer.
	for (const vexo_test::bgfx_call &call : m_recording.calls("setViewFrameBuffer"))
		EXPECT_EQ(0xffffU, call.args[1]);
}

TEST_F(BgfxChainRuns, AndOrSuppression)
{
	const std::string sliders = R"("sliders": [ )"
		R"({ "name": "a", "type": "intenum", "min": 0, "default": 1, "max": 1, "step": 1, "scale": 1, "format": "", "text": "", "screen": "any", "strings": ["0", "1"] },)"
		R"({ "name": "b", "type": "intenum", "min": 0, "default": 0, "max": 1, "step": 1, "scale": 1, "format": "", "text": "", "screen": "any", "strings": ["0", "1"] } ],)";
	// a is 1 and b is 0: "equal 1" suppresses on a and not on b
	const auto when = [] (const char *combine, const char *slider) {
		// Builds one condition that holds when the named slider is 1, so "a" stands for true and
		// "b" for false in the table below.
		return std::string(R"({ "type": "slider", "condition": "equal", "combine": ")") + combine + R"(", "name": ")" + slider + R"(", "value": 1 })";
	};
	// All "and" conditions must hold together, while one "or" that holds is enough. In the last
	// row "or" on a is true and "and" on b is false, and the pass is still skipped.
	const std::pair<std::string, bool> cases[] = {
		{ when("or", "b") + ", " + when("or", "b"), false },
		{ when("and", "a") + ", " + when("and", "b"), false },
		{ when("and", "a") + ", " + when("and", "a"), true },
		{ when("or", "a") + ", " + when("and", "b"), true } };
	for (const auto &[conditions, skipped] : cases)
	{
		const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "disablewhen": [ )" + conditions + " ] }", sliders);
		ASSERT_TRUE(chain) << conditions;
		// Asked of the pass itself, with no run in between; the suppressors read the sliders at
		// the moment of the call.
		EXPECT_EQ(skipped, chain->entries()[0]->skip()) << conditions;
	}
}

TEST_F(BgfxChainRuns, RotationSwapAndAutomaticUniforms)
{
	// a running machine with one screen, shown by a target of the window
	emu_test::video_rig rig([] (machine_config &config, device_t &) {
		emu_test::add_screen(config, "screen", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60);
	});
	rig.start();
	// Made after the rig, so it is destroyed before the machine it refers to.
	target_window window(rig.machine());
	window.m_target = rig.machine().render().target_alloc();
	ASSERT_TRUE(window.m_target);
	const auto chain = chain_of_passes(PASS);
	ASSERT_TRUE(chain);
	// Bit 1 flips x, bit 2 flips y and bit 4 swaps the axes. 3 is a half turn and gives 2, 5 is a
	// quarter turn and gives 1, 6 is three quarters and gives 3. 7 also gives 1, and a single flip
	// or a bare swap counts as no rotation.
	const std::pair<int, float> rotations[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 2 }, { 4, 0 }, { 5, 1 }, { 6, 3 }, { 7, 1 } };
	for (const auto &[orientation, rotation] : rotations)
	{
		// The chain is loaded once and only the target changes, so the uniforms have to be worked
		// out anew on every run.
		window.m_target->set_orientation(orientation);
		m_recording.clear();
		process(*chain, 10, &window);
		const auto values = uploaded();
		EXPECT_EQ(rotation, values.at("u_rotation_type")[0]) << orientation;
		// the system does not swap: the target's own bit decides
		EXPECT_EQ((orientation & 4) ? 1.0f : 0.0f, values.at("u_swap_xy")[0]) << orientation;
	}

	// The loop leaves orientation 7 behind; it is put back so that no flip or swap plays into the
	// scale and offset below.
	window.m_target->set_orientation(0);
	render_container::user_settings settings = rig.screen().container()->get_user_settings();
	// The uniform carries the reciprocal, so 2 and 4 become 0.5 and 0.25. Powers of two keep the
	// results exact and let the floats be compared with plain equality.
	settings.m_xscale = 2.0f;
	settings.m_yscale = 4.0f;
	settings.m_xoffset = 0.25f;
	settings.m_yoffset = -0.5f;
	rig.screen().container()->set_user_settings(settings);
	m_recording.clear();
	process(*chain, 10, &window);
	const auto values = uploaded();
	EXPECT_EQ((std::vector<float>{ 0.5f, 0.25f, 9, 9 }), values.at("u_screen_scale"));
	// Offsets are uploaded with their sign turned: 0.25 becomes -0.25 and -0.5 becomes 0.5. The
	// two 9s show that z and w are left as the effect declared them.
	EXPECT_EQ((std::vector<float>{ -0.25f, 0.5f, 9, 9 }), values.at("u_screen_offset"));
	EXPECT_EQ(float(window.m_target->current_view()->screen_count()), values.at("u_screen_count")[0]);
	// The target belongs to the render manager of the rig's machine and is handed back while that
	// machine lives. The window is not used after this.
	rig.machine().render().target_free(window.m_target);

	// no inputs: the screen size is the quad's; without a screen device, scale 1 and offset 0
	m_recording.clear();
	// This run uses m_window, whose machine is the one of the test managers and which has no
	// render target.
	process(*chain);
	const auto plain = uploaded();
	EXPECT_EQ((std::vector<float>{ 256, 224, 9, 9 }), plain.at("u_screen_dims"));
	EXPECT_EQ((std::vector<float>{ 1.0f / 256, 1.0f / 224, 9, 9 }), plain.at("u_inv_screen_dims"));
	EXPECT_EQ((std::vector<float>{ 64, 48, 9, 9 }), plain.at("u_source_dims"));
	EXPECT_EQ((std::vector<float>{ 256, 224, 9, 9 }), plain.at("u_quad_dims"));
	EXPECT_EQ((std::vector<float>{ 1, 1, 9, 9 }), plain.at("u_screen_scale"));
	EXPECT_EQ((std::vector<float>{ 0, 0, 9, 9 }), plain.at("u_screen_offset"));
	EXPECT_EQ(0.0f, plain.at("u_screen_index")[0]);
	// no output target: its size and scale keep what they had
	EXPECT_EQ((std::vector<float>{ 9, 9, 9, 9 }), plain.at("u_target_dims"));
	EXPECT_EQ((std::vector<float>{ 9, 9, 9, 9 }), plain.at("u_target_scale"));
}

TEST_F(BgfxChainRuns, QuadCoordinatesPerRendererAndTint)
{
	// Tinting is switched on here so that the colour of the primitive reaches the vertices.
	const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "output", "applytint": true })");
	ASSERT_TRUE(chain);
	// OpenGL's framebuffers start at the bottom row; a layer whose targets
	// start at the top, as its uploaded images do, needs no flip
	struct uv_case { bgfx::RendererType::Enum type; bool bottom_left; float u0, u1, v0, v1; };
	// With the origin at the bottom left v runs from 1 to 0. Direct3D 9 places pixel centres
	// differently, so its coordinates are moved by half a pixel: 0.5 / 256 across and 0.5 / 224
	// down, on both edges alike.
	const uv_case cases[] = {
		{ bgfx::RendererType::OpenGL, true, 0, 1, 1, 0 },
		{ bgfx::RendererType::OpenGLES, true, 0, 1, 1, 0 },
		{ bgfx::RendererType::OpenGL, false, 0, 1, 0, 1 },
		{ bgfx::RendererType::Direct3D9, false, 0.5f / 256, 1 + 0.5f / 256, 0.5f / 224, 1 + 0.5f / 224 },
		{ bgfx::RendererType::Vulkan, false, 0, 1, 0, 1 } };
	for (const uv_case &test : cases)
	{
		// Renderer and origin change under a chain that is already loaded, so both must be asked
		// for when the quad is built and not remembered from loading.
		m_recording.set_renderer_type(test.type);
		m_recording.set_origin_bottom_left(test.bottom_left);
		m_recording.clear();
		process(*chain);
		const std::vector<vexo_test::bgfx_call> buffers = m_recording.calls("setVertexBuffer");
		ASSERT_EQ(1U, buffers.size());
		// Six vertices, two triangles without an index buffer.
		ASSERT_EQ(6 * sizeof(renderer_bgfx::ScreenVertex), buffers[0].bytes.size());
		const auto vertex = [&] (int i) { return buffers[0].value<renderer_bgfx::ScreenVertex>(std::size_t(i)); };
		// The first triangle goes top left, top right, bottom right, the second bottom right,
		// bottom left, top left. Positions span the unit square whatever the size of the quad.
		const float expected[6][4] = { { 0, 0, test.u0, test.v0 }, { 1, 0, test.u1, test.v0 }, { 1, 1, test.u1, test.v1 },
			{ 1, 1, test.u1, test.v1 }, { 0, 1, test.u0, test.v1 }, { 0, 0, test.u0, test.v0 } };
		for (int i = 0; i < 6; ++i)
		{
			EXPECT_EQ(expected[i][0], vertex(i).m_x) << i;
			EXPECT_EQ(expected[i][1], vertex(i).m_y) << i;
			EXPECT_EQ(0.0f, vertex(i).m_z);
			EXPECT_FLOAT_EQ(expected[i][2], vertex(i).m_u) << int(test.type) << " " << i;
			EXPECT_FLOAT_EQ(expected[i][3], vertex(i).m_v) << int(test.type) << " " << i;
			// Packed from the top byte down as alpha, blue, green, red: alpha 1 is FF, blue 0 is
			// 00, green 0.5 rounds to 80 and red 1 is FF.
			EXPECT_EQ(0xFF0080FFU, vertex(i).m_rgba);
		}
	}
}

TEST_F(BgfxChainRuns, OutputTargets)
{
	const auto chain = chain_of_passes(R"({ "effect": "pass", "name": "p", "output": "half" }, { "effect": "pass", "name": "q", "output": "none" })",
			R"("targets": [ { "name": "half", "mode": "custom", "width": 100, "height": 50, "scale": 2 },
				{ "name": "none", "mode": "guest" } ],)");   // no guest size known yet: nothing to draw into
	ASSERT_TRUE(chain);
	bgfx_target *const half = m_managers.targets.target(0, "half");
	ASSERT_TRUE(half);
	// Kept from before the run, because a target turns to its other page once a pass has drawn
	// into it.
	const std::uint32_t page = half->current_page();
	process(*chain);
	const std::vector<vexo_test::bgfx_call> rects = m_recording.calls("setViewRect");
	ASSERT_EQ(1U, rects.size());
	// The scale multiplies the custom size: 100 by 50 at scale 2 is drawn at 200 by 100.
	EXPECT_EQ((std::vector<std::uint64_t>{ 10, 0, 0, 200, 100 }), rects[0].args);
	// The pass into "none" submits nothing, yet it still counts as applicable below, since that
	// number looks at suppression and not at whether a target can be drawn into.
	EXPECT_EQ(1U, m_recording.calls("submit").size());
	EXPECT_EQ(2U, chain->applicable_passes());
	EXPECT_NE(page, half->current_page());
	const auto values = uploaded();
	EXPECT_EQ((std::vector<float>{ 200, 100, 9, 9 }), values.at("u_target_dims"));
	EXPECT_EQ((std::vector<float>{ 2, 2, 9, 9 }), values.at("u_target_scale"));

	// the chain's targets go with it
	const_cast<std::unique_ptr<bgfx_chain> &>(chain).reset();
	EXPECT_EQ(nullptr, m_managers.targets.target(0, "half"));
}

TEST_F(BgfxChainRuns, EachChainTicksFromItsOwnRun)
{
	const std::string params = R"("parameters": [ { "name": "t", "type": "time", "limit": 1000000 } ],)";
	const std::string pass = R"({ "effect": "pass", "name": "p", "output": "output", "uniforms": [ { "uniform": "u_gain", "parameter": "t" } ] })";
	const auto first = chain_of_passes(pass, params);
	const auto second = chain_of_passes(pass, params);
	ASSERT_TRUE(first && second);
	const auto time_of = [] (bgfx_chain &chain) { return chain.parameters()[0]->value(); };
	// The clock starts well away from zero, so a time counted from the clock's origin instead of
	// the chain's first run would not be 0.
	vexo_test::bgfx_recording::set_clock(5'000'000'000);
	process(*first);
	EXPECT_EQ(0.0f, time_of(*first));
	vexo_test::bgfx_recording::set_clock(6'000'000'000);
	process(*second);
	EXPECT_EQ(0.0f, time_of(*second));
	vexo_test::bgfx_recording::set_clock(7'000'000'000);
	// Both run at 7e9. The first chain began at 5e9 and has 2e9 behind it, the second began at 6e9
	// and has 1e9, hence the ratio of two.
	process(*first);
	process(*second);
	EXPECT_FLOAT_EQ(time_of(*first) / 2.0f, time_of(*second));
	// Needed beside the ratio, which two clocks standing still at 0 would also satisfy.
	EXPECT_GT(time_of(*second), 0.0f);
}

TEST_F(BgfxChainRuns, InsertedPasses)
{
	const auto chain = chain_of_passes(PASS);
	ASSERT_TRUE(chain);
	bgfx_effect *const effect = chain->entries()[0]->effect();
	// Each insertion moves the later passes back, so index 0 and then index 1 put both in front of
	// "p". The effect is borrowed from the chain's own pass; only the structure of the new passes
	// matters here.
	chain->insert_effect(0, effect, "XXconvert", "source", *m_chains);
	chain->insert_effect(1, effect, "XXadjust", "screen", *m_chains);
	ASSERT_EQ(3U, chain->entries().size());
	EXPECT_EQ("XXconvert", chain->entries()[0]->name());
	EXPECT_EQ("XXadjust", chain->entries()[1]->name());
	EXPECT_EQ("p", chain->entries()[2]->name());
	const bgfx_chain_entry &adjust = *chain->entries()[1];
	EXPECT_EQ("screen", adjust.output());
	// 7 adds the stencil bit, 4, to the colour and depth bits a pass from a file clears by
	// default.
	EXPECT_EQ(7U, adjust.clear()->flags());
	ASSERT_EQ(2U, adjust.inputs().size());
	EXPECT_EQ("screen", adjust.inputs()[0]->texture());
	// The palette input comes with the adjustment pass, although the borrowed effect declares no
	// such sampler.
	EXPECT_EQ("s_pal", adjust.inputs()[1]->sampler());
	EXPECT_EQ("palette", adjust.inputs()[1]->texture());
	EXPECT_EQ(6U, adjust.uniforms().size());
	bgfx_target *const screen = m_managers.targets.target(0, "screen");
	ASSERT_TRUE(screen);
	// The adjustment pass reads "screen" and also draws to it, which takes two pages.
	EXPECT_TRUE(screen->double_buffered());
	EXPECT_FALSE(screen->filter());
	EXPECT_EQ(target_manager::STYLE_GUEST, screen->style());
}

// ------------------------------------------------------ loading chains

class BgfxChainLoading : public BgfxChains
{
protected:
	void SetUp() override
	{
		BgfxChains::SetUp();
		// The folder and files have to exist before a manager is made, because the manager looks
		// through the folder when it is built.
		std::filesystem::create_directories(m_dir / "chains/sub");
		m_dir.write("chains/pass.json", R"({ "name": "n", "author": "a", "sliders": [ )" + slider("gain", 3) + ", " + slider("bias", 4) + R"( ],
			"passes": [ { "effect": "pass", "name": "p", "output": "output" } ] })");
		// A chain with one slider and no passes, whose slider differs from those of pass.json in
		// name and default, so a change of chain is easy to see.
		m_dir.write("chains/plain.json", R"({ "name": "n", "author": "a", "sliders": [ )" + slider("level", 2) + R"( ], "passes": [ ] })");
		m_pixels.assign(64 * 48, 0x00808080);
		// Four runs of 256 entries, each a ramp in its own byte: entry 255 is 0x000000ff, 256 is
		// 0, 511 is 0x0000ff00, 767 is 0x00ff0000.
		for (std::uint32_t i = 0; i < 1024; ++i)
			m_table[i] = rgb_t((i & 0xff) << (8 * (i / 256)));
	}

	static std::string slider(const char *name, int value)
	{
		return std::string(R"({ "name": ")") + name + R"(", "type": "int", "min": 0, "max": 9, "step": 1, "scale": 1, "format": "%d", "text": ")" + name
				+ R"(", "screen": "any", "default": )" + std::to_string(value) + " }";
	}

	// a manager over the chain folder as it is now, for the selection
	chain_manager &manager(const char *selection)
	{
		m_options.set_value("bgfx_screen_chains", selection, OPTION_PRIORITY_CMDLINE);
		// The new manager is complete before the old one is destroyed. References from an earlier
		// call, and chains reached through them, are dead afterwards.
		m_chains = std::make_unique<chain_manager>(m_managers.machine.machine(), m_options, m_managers.textures, m_managers.targets, m_managers.effects, 0, m_notifier);
		return *m_chains;
	}

	// a list of screens of one format, with or without a colour table
	render_primitive_list &screens(int count, std::uint32_t format, const rgb_t *palette = nullptr, std::uint32_t palette_length = 0)
	{
		// The former list is replaced, so a reference from an earlier call must not be used again.
		// Tests that want the same frame twice pass *m_list.
		m_list = std::make_unique<render_primitive_list>();
		for (int i = 0; i < count; ++i)
		{
			render_primitive &prim = *m_list->alloc(render_primitive::QUAD);
			prim.bounds = { 0, 0, 320, 240 };
			prim.full_bounds = prim.bounds;
			prim.color = { 1, 1, 1, 1 };
			prim.flags = PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_SCREENTEX(1);
			// All screens share one pixel buffer of 64 by 48 words of 32 bits, which is large
			// enough for the 16-bit formats as well.
			prim.texture = render_texinfo{ .base = m_pixels.data(), .rowpixels = 64, .width = 64, .height = 48, .palette = palette, .palette_length = palette_length };
			m_list->append(prim);
		}
		return *m_list;
	}

	std::string warnings_of(const std::function<void ()> &run)
	{
		// The capture lasts just for the one call, so messages from building the manager are not
		// among the warnings returned.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		run();
		return capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	}

	std::uint32_t frame(chain_manager &chains, render_primitive_list &list)
	{
		// Loads the chosen chains if need be and brings textures and inserted passes up to date,
		// but draws nothing. The result is the number of screens found in the list.
		return chains.update_screen_textures(0, list.first(), *m_window);
	}

	std::unique_ptr<render_primitive_list> m_list;
	std::unique_ptr<target_window> m_window = std::make_unique<target_window>(m_managers.machine.machine());
	std::vector<std::uint32_t> m_pixels;
	rgb_t m_table[1024];
};

TEST_F(BgfxChainLoading, Warnings)
{
	// The root ends in a slash and the messages add "/sub/x.json", so a double slash in the
	// expected paths is intended.
	const std::string root = m_dir.path() + "/chains/";
	m_dir.write("chains/sub/x.json", "{ \"name\": ");
	chain_manager &chains = manager("x");
	// The text is 10 characters long, so the missing value is reported at column 11, just past its
	// end. The chain was picked as "x", without its folder.
	EXPECT_EQ("Unable to parse chain " + root + "/sub/x.json. Errors returned:\nline 1, column 11: Invalid value.\n", warnings_of([&] { frame(chains, screens(1, TEXFORMAT_ARGB32)); }));
	EXPECT_EQ(nullptr, chains.screen_chain(0));

	// CR ends a comment as LF does, and the error names its place in the file
	m_dir.write("chains/sub/x.json", "{\r// the name\r\"name\": \"n\",\r\"author\": \"a\"\r  \"passes\": []\r}\r");
	chain_manager &cr = manager("x");
	EXPECT_EQ("Unable to parse chain " + root + "/sub/x.json. Errors returned:\nline 5, column 3: Missing a comma or '}' after an object member.\n",
			warnings_of([&] { frame(cr, screens(1, TEXFORMAT_ARGB32)); }));

	// UTF-16 with its mark reads as its text
	std::string wide = "\xff\xfe";
	// Little-endian UTF-16 of plain ASCII is each character followed by a zero byte, after the
	// mark FF FE.
	for (const char c : std::string("{ /* a comment */\r\n\"name\": \"n\" } // and one more"))
		wide += { c, '\0' };
	m_dir.write("chains/sub/x.json", wide);
	chain_manager &utf16 = manager("x");
	{
		osd_output_capture capture;
		frame(utf16, screens(1, TEXFORMAT_ARGB32));
		// A complaint about the missing author means that the text was decoded, both comments were
		// skipped and the parse went through to its end.
		EXPECT_EQ("Error: /sub/x.json: Must have string value 'author'\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}

	m_dir.write("chains/sub/x.json", "{ /* a comment */ \"name\": \"n\" } // and one more");
	chain_manager &unreadable = manager("x");
	{
		osd_output_capture capture;
		frame(unreadable, screens(1, TEXFORMAT_ARGB32));
		EXPECT_EQ("Error: /sub/x.json: Must have string value 'author'\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		// The two channels name the file differently: the error by its path below the chain
		// folder, the warning by its full path.
		EXPECT_EQ("Unable to load chain " + root + "/sub/x.json, falling back to no post processing\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	}

	// a slider the UI could not move: the chain's file and the slider are named
	m_dir.write("chains/sub/x.json", R"({ "name": "n", "author": "a", "passes": [ ], "sliders": [ { "name": "gain", "type": "float", "min": 0, "default": 0,
		"max": 1, "step": -1, "format": "", "text": "", "screen": "any" } ] })");
	chain_manager &backwards = manager("x");
	{
		osd_output_capture capture;
		frame(backwards, screens(1, TEXFORMAT_ARGB32));
		// A step of -1 is refused at load. The message leads from the file over the index to the
		// slider's name, and no chain is kept.
		EXPECT_EQ("Error: /sub/x.json: sliders[0]: Slider 'gain': Value 'step' must be positive\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ("Unable to load chain " + root + "/sub/x.json, falling back to no post processing\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(nullptr, backwards.screen_chain(0));
	}

	chain_manager &missing = manager("x");
	// Deleted between building the manager and the first frame. The name is known from the folder
	// scan, while the file is opened only when the frame needs it.
	std::filesystem::remove(m_dir / "chains/sub/x.json");
	EXPECT_EQ("Unable to open chain file " + root + "/sub/x.json, falling back to no post processing\n", warnings_of([&] { frame(missing, screens(1, TEXFORMAT_ARGB32)); }));
}

// files the parser must refuse whole: nested past any chain (a million
// levels once overflowed the stack), or a key given twice, of which one
// would be taken in silence; the screen is then drawn as it is
TEST_F(BgfxChainLoading, FilesRefusedBeforeReading)
{
	const std::string root = m_dir.path() + "/chains/";
	const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
	// In the second row 65 arrays inside the root object exceed the limit of 64. The last text is
	// given its length of 45 because a string built from the literal alone would stop at the NUL,
	// which sits in its second line.
	const std::pair<std::string, std::string> cases[] = {
		{ deep, "arrays and objects nested more than 64 deep" },
		{ R"({ "name": "n", "author": "a", "deep": )" + std::string(65, '[') + std::string(65, ']') + ", \"passes\": [] }", "arrays and objects nested more than 64 deep" },
		{ R"({ "name": "n", "author": "a", "passes": [], "passes": [ { "effect": "pass", "name": "p", "output": "output" } ] })", "key 'passes' given twice in one object" },
		{ std::string("{ \"name\": \"n\",\n\"au\0thor\": \"a\", \"passes\": [] }", 45), "line 2 holds a NUL byte" } };
	for (const auto &[text, reason] : cases)
	{
		m_dir.write("chains/sub/x.json", text);
		chain_manager &chains = manager("x");
		EXPECT_EQ("Unable to parse chain " + root + "/sub/x.json. Errors returned:\n" + reason + "\n", warnings_of([&] { frame(chains, screens(1, TEXFORMAT_ARGB32)); }))
				<< reason;
		EXPECT_EQ(nullptr, chains.screen_chain(0));
	}

	// past the size a chain has, refused by its size, unread
	{
		m_dir.write("chains/sub/x.json", "{");
		// Grows the file to 1 GiB without writing its content, far past the limit of 4194304
		// bytes. Its one brace would be a parse error, so the message shows that the size was
		// judged first.
		std::filesystem::resize_file(root + "/sub/x.json", std::uintmax_t(1) << 30);
		chain_manager &chains = manager("x");
		EXPECT_EQ("Unable to open chain file " + root + "/sub/x.json (it is larger than 4194304 bytes), falling back to no post processing\n",
				warnings_of([&] { frame(chains, screens(1, TEXFORMAT_ARGB32)); }));
		EXPECT_EQ(nullptr, chains.screen_chain(0));
	}

	// brackets in strings and comments are not nesting
	m_dir.write("chains/sub/x.json", R"({ "name": "[[[[[[[[", /* {{{{{{{{ */ "author": "a", "passes": [] } // ]]]]]]]])" + std::string(100, '['));
	// The closing comment carries 100 open brackets, more than the 64 levels allowed, and has no
	// line break after it, so the comment also has to end with the file.
	chain_manager &chains = manager("x");
	EXPECT_EQ("", warnings_of([&] { frame(chains, screens(1, TEXFORMAT_ARGB32)); }));
	EXPECT_NE(nullptr, chains.screen_chain(0));
}

TEST_F(BgfxChainLoading, InsertedPassesPerFormat)
{
	struct format_case { std::uint32_t format; bool table; std::vector<std::string> passes; std::vector<std::string> sources; const char *registered; };
	// Formats other than ARGB32 need the conversion pass, and a colour table adds the adjustment
	// pass. The adjustment reads "screen" after a conversion and "source" without one. With
	// neither pass the texture is registered as "screen0", under the name the chain's own passes
	// read.
	const format_case cases[] = {
		{ TEXFORMAT_PALETTE16, false, { "XXconvert", "p" }, { "source" }, "source0" },
		{ TEXFORMAT_RGB32, false, { "XXconvert", "p" }, { "source" }, "source0" },
		{ TEXFORMAT_RGB32, true, { "XXconvert", "XXadjust", "p" }, { "source", "screen" }, "source0" },
		{ TEXFORMAT_YUY16, true, { "XXconvert", "XXadjust", "p" }, { "source", "screen" }, "source0" },
		{ TEXFORMAT_ARGB32, true, { "XXadjust", "p" }, { "source" }, "source0" },
		{ TEXFORMAT_ARGB32, false, { "p" }, { }, "screen0" } };
	for (const format_case &test : cases)
	{
		chain_manager &chains = manager("pass");
		const std::string label = std::to_string(test.format) + (test.table ? " with a table" : "");
		// PALETTE16 gets a table in any case, since its pixels are indices into it; there it
		// serves the conversion and brings no adjustment pass.
		ASSERT_EQ(1U, frame(chains, screens(1, test.format, (test.table || test.format == TEXFORMAT_PALETTE16) ? m_table : nullptr, 1024))) << label;
		// a second frame inserts nothing more
		frame(chains, *m_list);
		const bgfx_chain *const chain = chains.screen_chain(0);
		ASSERT_TRUE(chain) << label;
		std::vector<std::string> passes, sources;
		for (const std::unique_ptr<bgfx_chain_entry> &entry : chain->entries())
		{
			passes.push_back(entry->name());
			// The chain's own pass has no inputs, so only the inserted ones are asked for their
			// first source.
			if (entry->name() != "p")
				sources.push_back(entry->inputs()[0]->texture());
		}
		EXPECT_EQ(test.passes, passes) << label;
		EXPECT_EQ(test.sources, sources) << label;
		EXPECT_NE(nullptr, m_managers.textures.provider(test.registered)) << label;
		// Everything of this case is released before the next manager is built, so its textures
		// and targets cannot satisfy the next check.
		m_chains.reset();
	}
}

// Brightness, contrast and gamma back at their defaults: the container hands
// over no table, and the adjustment pass, its palette texture and, without a
// conversion pass, its "screen" target go; a table coming back brings them
// back.
TEST_F(BgfxChainLoading, AdjustmentGoesWithItsTable)
{
	struct format_case { std::uint32_t format; std::vector<std::string> plain; const char *registered; bool screen_target; };
	const format_case cases[] = {
		{ TEXFORMAT_RGB32, { "XXconvert", "p" }, "source0", true },
		{ TEXFORMAT_ARGB32, { "p" }, "screen0", false } };
	for (const format_case &test : cases)
	{
		SCOPED_TRACE(test.format);
		chain_manager &chains = manager("pass");
		const auto passes = [&chains] {
			std::vector<std::string> names;
			for (const std::unique_ptr<bgfx_chain_entry> &entry : chains.screen_chain(0)->entries())
				names.push_back(entry->name());
			return names;
		};
		// The second round starts from a chain that has just lost its adjustment pass, which tests
		// that the pass comes back once and is not doubled.
		for (int round = 0; round < 2; ++round)
		{
			frame(chains, screens(1, test.format, m_table, 1024));
			ASSERT_TRUE(chains.screen_chain(0));
			const std::vector<std::string> adjusted = passes();
			EXPECT_EQ(1, std::count(adjusted.begin(), adjusted.end(), "XXadjust"));
			EXPECT_NE(nullptr, m_managers.textures.provider("palette0"));
			// The same format without a table, as a frame with default settings brings.
			frame(chains, screens(1, test.format));
			EXPECT_EQ(test.plain, passes());
			EXPECT_EQ(nullptr, m_managers.textures.provider("palette0"));
			EXPECT_NE(nullptr, m_managers.textures.provider(test.registered));
			// After a conversion pass the "screen" target stays, because that pass draws into it;
			// for ARGB32 nothing is left that needs it.
			EXPECT_EQ(test.screen_target, m_managers.targets.target(0, "screen") != nullptr);
		}
		m_chains.reset();
	}
}

TEST_F(BgfxChainLoading, TexturesFollowSizeFormatAndPalette)
{
	// With "none" no chain is loaded, but the textures of the screen are still made and kept up to
	// date.
	chain_manager &chains = manager("none");
	std::vector<rgb_t> colours(300, rgb_t(0xff112233));
	frame(chains, screens(1, TEXFORMAT_PALETTE16, colours.data(), 300));
	bgfx_texture_handle_provider *const palette = m_managers.textures.provider("palette0");
	ASSERT_TRUE(palette);
	// Palettes are laid out in rows of 256, with the number of rows rounded up: 300 colours fill
	// one row and 44 entries of a second.
	EXPECT_EQ(256, palette->width());
	EXPECT_EQ(2, palette->height());
	const auto made = m_recording.calls("createTexture2D");
	// One texture for the indices and one for the palette, in that order.
	ASSERT_EQ(2U, made.size());
	// Point sampling throughout (0x540) with clamping on u and v (0x0A). Blending neighbouring
	// palette indices would give unrelated colours.
	EXPECT_EQ(0x54AU, made[0].args[6]);
	EXPECT_EQ(0x54AU, made[1].args[6]);
	EXPECT_EQ(std::uint64_t(bgfx::TextureFormat::BGRA8), made[1].args[5]);

	// a same-size frame updates both in place
	m_recording.clear();
	frame(chains, *m_list);
	EXPECT_TRUE(m_recording.calls("createTexture2D").empty());
	EXPECT_EQ(2U, m_recording.calls("updateTexture2D").size());

	// a shorter palette, then another format at the same size: new textures
	m_recording.clear();
	frame(chains, screens(1, TEXFORMAT_PALETTE16, colours.data(), 16));
	// Only the palette is made anew; the index texture kept its size and format. 16 colours need a
	// single row of 16.
	ASSERT_EQ(1U, m_recording.calls("createTexture2D").size());
	EXPECT_EQ(16, m_managers.textures.provider("palette0")->width());
	EXPECT_EQ(1, m_managers.textures.provider("palette0")->height());
	m_recording.clear();
	frame(chains, screens(1, TEXFORMAT_ARGB32));
	const auto remade = m_recording.calls("createTexture2D");
	// The size is still 64 by 48, so the change of format alone forces a new texture, and its name
	// moves from "source0" to "screen0".
	ASSERT_EQ(1U, remade.size());
	EXPECT_EQ(std::uint64_t(bgfx::TextureFormat::BGRA8), remade[0].args[5]);
	EXPECT_EQ(nullptr, m_managers.textures.provider("source0"));
	EXPECT_NE(nullptr, m_managers.textures.provider("screen0"));
}

TEST_F(BgfxChainLoading, FramesAndViews)
{
	// The selection lists one chain per screen, split by commas: screen 0 runs "pass" and screen 1
	// has no chain.
	chain_manager &chains = manager("pass,none");
	// Chains are loaded by the first frame and not by the manager's constructor, so no sliders
	// exist yet.
	EXPECT_TRUE(chains.get_slider_list().empty());
	ASSERT_EQ(2U, frame(chains, screens(2, TEXFORMAT_ARGB32)));
	ASSERT_TRUE(chains.screen_chain(0));
	m_recording.clear();
	// Two screens but one view used, since the screen without a chain draws nothing here.
	EXPECT_EQ(1U, chains.process_screen_chains(7, *m_window));
	const auto submits = m_recording.calls("submit");
	ASSERT_EQ(1U, submits.size());
	EXPECT_EQ(7U, submits[0].args[0]);
	const auto buffers = m_recording.calls("setViewFrameBuffer");
	ASSERT_FALSE(buffers.empty());
	// The view after the last one used, 7 + 1, is pointed back at the back buffer, so what is
	// drawn next does not land in a chain's target.
	EXPECT_EQ((std::vector<std::uint64_t>{ 8, 0xffff }), buffers.back().args);

	// a frame without screens changes nothing but the records
	const bgfx_chain *const chain = chains.screen_chain(0);
	const std::size_t sliders = chains.get_slider_list().size();
	render_primitive_list empty;
	// The result counts the screens of this frame, 0, while screen_count keeps the 2 from before.
	// Chains and sliders thus survive a frame that shows no screen.
	EXPECT_EQ(0U, frame(chains, empty));
	EXPECT_EQ(2U, chains.screen_count());
	EXPECT_EQ(chain, chains.screen_chain(0));
	EXPECT_EQ(sliders, chains.get_slider_list().size());
	EXPECT_TRUE(chains.screen_prims().empty());
}

TEST_F(BgfxChainLoading, SliderListAndSelection)
{
	chain_manager &chains = manager("pass,pass");
	frame(chains, screens(2, TEXFORMAT_ARGB32));
	std::vector<std::string> texts;
	for (const ui::menu_item &item : chains.get_slider_list())
		texts.push_back(item.text + (item.type == ui::menu_item_type::SEPARATOR ? "|sep" : ""));
	// Each screen with sliders gets a heading that selects its chain, its sliders and a separator.
	// Screen 1 therefore starts at index 4.
	EXPECT_EQ((std::vector<std::string>{ "Window 0, Screen 0 Effect:", "Window 0, Screen 0, gain", "Window 0, Screen 0, bias", "---|sep",
		"Window 0, Screen 1 Effect:", "Window 0, Screen 1, gain", "Window 0, Screen 1, bias", "---|sep" }), texts);

	// another chain for screen 1: screen 0 keeps its values
	chains.screen_chain(0)->sliders()[0]->import(7);
	chains.screen_chain(1)->sliders()[0]->import(8);
	std::int32_t plain = 0;
	// The position of "plain" depends on how the folder was listed, so it is looked up by name.
	for (std::size_t i = 0; i < chains.available_chains().size(); ++i)
		if (chains.available_chains()[i].name == "plain")
			plain = std::int32_t(i);
	// Item 4 is the heading of screen 1; its ref points to the slider state whose update function
	// switches the chain.
	slider_state &selection = *reinterpret_cast<slider_state *>(chains.get_slider_list()[4].ref);
	std::string shown;
	// Called as the menu would call it: the new index goes in, the chosen index comes back and the
	// text to show is filled in.
	EXPECT_EQ(plain, selection.update(m_managers.machine.machine(), selection.arg, 1, &shown, plain));
	EXPECT_EQ("plain", shown);
	// Screen 0 keeps the imported 7, so its chain was not reloaded, while the first slider of
	// screen 1 is now "level" at its default of 2.
	EXPECT_EQ(7.0f, chains.screen_chain(0)->sliders()[0]->value());
	EXPECT_EQ(2.0f, chains.screen_chain(1)->sliders()[0]->value());

	// only "none" there: no sliders
	std::filesystem::remove_all(m_dir / "chains");
	// "pass" is still asked for, but its file is gone with the folder, so there is nothing to
	// select and not even the heading is listed.
	chain_manager &bare = manager("pass");
	frame(bare, screens(1, TEXFORMAT_ARGB32));
	EXPECT_TRUE(bare.get_slider_list().empty());
}

} // anonymous namespace
