// The effect-chain classes checked through the calls they make on the
// recording back end of the rendering layer: no X server is needed.
#include "bgfx_recording.h"
#include "bgfx_test_managers.h"

#include "bgfxutil.h"
#include "chainmanager.h"
#include "effect.h"
#include "effectmanager.h"
#include "shadermanager.h"
#include "sliderdirtynotifier.h"
#include "target.h"
#include "targetreader.h"
#include "texturemanager.h"
#include "uniform.h"

#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_tempdir.h"

#include "osdoptions.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

rapidjson::Document parse(const std::string &text)
{
	rapidjson::Document document;
	document.Parse<rapidjson::kParseCommentsFlag>(text.c_str());
	EXPECT_FALSE(document.HasParseError()) << text;
	return document;
}

// The chain manager requires a notifier; no sliders exist here, so the notice is dropped.
class no_sliders : public slider_dirty_notifier
{
public:
	void set_sliders_dirty() override { }
};

// Test fixtures are constructed before SetUp runs and destroyed after TearDown, so members here
// and in derived fixtures come to life before bgfx::init() and outlive bgfx::shutdown(). The
// bgfx_path option is likewise set after they exist.
class BgfxRecorded : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(bgfx::init());
		m_options.set_value("bgfx_path", bgfx_folder(), OPTION_PRIORITY_CMDLINE);
		// Drops anything recorded during start-up, so the tests can count calls from zero.
		m_recording.clear();
	}

	void TearDown() override
	{
		bgfx::shutdown();
	}

	std::string bgfx_folder() const { return m_dir / "bgfx"; }

	// a file below the bgfx folder, its folders made on the way
	std::string place(const std::string &name, const std::string &contents)
	{
		// Existing folders are no error here, so several files may be placed in the same one.
		std::filesystem::create_directories(std::filesystem::path(bgfx_folder() + "/" + name).parent_path());
		return m_dir.write("bgfx/" + name, contents);
	}

	// Names come in the order of the setUniform calls, which the submit test relies on.
	std::vector<std::string> uploaded_uniform_names() const
	{
		std::vector<std::string> names;
		for (const vexo_test::bgfx_call &call : m_recording.calls("setUniform"))
			names.push_back(call.text);
		return names;
	}

	vexo_test::bgfx_recording m_recording;
	vexo_test::temp_dir m_dir{ "bgfx_recorded" };
	osd_options m_options;
};

TEST_F(BgfxRecorded, ClockAndCapsAreTheTestsOwn)
{
	vexo_test::bgfx_recording::set_clock(1234567);
	// The counter stands still at the value set, and the frequency makes one tick a nanosecond.
	EXPECT_EQ(1234567, bx::getHPCounter());
	EXPECT_EQ(1000000000, bx::getHPFrequency());
	m_recording.set_renderer_type(bgfx::RendererType::Vulkan);
	m_recording.set_homogeneous_depth(false);
	EXPECT_EQ(bgfx::RendererType::Vulkan, bgfx::getRendererType());
	EXPECT_FALSE(bgfx::getCaps()->homogeneousDepth);
	EXPECT_EQ(1U, bgfx::frame());
	EXPECT_EQ(2U, bgfx::frame());
	// The two frame() calls are the whole recording: setting the clock or the renderer and asking
	// for the caps leave no entry.
	ASSERT_EQ(2U, m_recording.calls().size());
	// A call carries the number of frames finished before it, so the second frame() is marked 1
	// although it returned 2.
	EXPECT_EQ(1U, m_recording.calls()[1].frame);
}

TEST_F(BgfxRecorded, ShaderFoldersByRendererType)
{
	const std::pair<bgfx::RendererType::Enum, const char *> folders[] = {
		{ bgfx::RendererType::Noop, "dx9" }, { bgfx::RendererType::Direct3D9, "dx9" }, { bgfx::RendererType::Direct3D11, "dx11" },
		{ bgfx::RendererType::Direct3D12, "dx11" }, { bgfx::RendererType::Gnm, "pssl" }, { bgfx::RendererType::Metal, "metal" },
		{ bgfx::RendererType::OpenGLES, "essl" }, { bgfx::RendererType::OpenGL, "glsl" }, { bgfx::RendererType::Vulkan, "spirv" } };
	// Each file contains the name of its folder, so the bytes handed to createShader tell which
	// folder was read.
	for (const auto &[type, folder] : folders)
		place(std::string("shaders/") + folder + "/vs_t.bin", folder);
	for (const auto &[type, folder] : folders)
	{
		m_recording.set_renderer_type(type);
		m_recording.clear();
		// A manager keeps the shaders it has loaded, so each renderer type needs a new one;
		// otherwise the first folder's shader would be returned again.
		shader_manager shaders(m_options);
		EXPECT_TRUE(bgfx::isValid(shaders.shader("vs_t"))) << folder;
		EXPECT_TRUE(bgfx::isValid(shaders.shader("vs_t"))) << folder;
		const std::vector<vexo_test::bgfx_call> created = m_recording.calls("createShader");
		// Two requests but one creation: the second is answered from the loaded shader.
		ASSERT_EQ(1U, created.size()) << folder;
		// the file's bytes and one zero byte
		EXPECT_EQ(std::string(folder) + '\0', std::string(created[0].bytes.begin(), created[0].bytes.end()));
	}
	// These values are in none of the pairs above. They end in a fatal error with the number in
	// its text, not in a fallback folder.
	for (const int type : { 6, 10 })
	{
		m_recording.set_renderer_type(bgfx::RendererType::Enum(type));
		shader_manager shaders(m_options);
		EXPECT_EQ("Unknown BGFX renderer type " + std::to_string(type), vexo_test::fatal_text([&] { shaders.shader("vs_t"); }));
	}
}

TEST_F(BgfxRecorded, MissingShadersAreTriedAtEveryRequest)
{
	shader_manager shaders(m_options);
	testing::internal::CaptureStdout();
	// 0xffff is the index of an invalid handle. The failure is not remembered, so the second
	// request looks for the file and prints its line again.
	EXPECT_EQ(0xffff, shaders.shader("vs_none").idx);
	EXPECT_EQ(0xffff, shaders.shader("vs_none").idx);
	const std::string line = "Unable to load shader " + bgfx_folder() + "/shaders/glsl/vs_none.bin\n";
	EXPECT_EQ(line + line, testing::internal::GetCapturedStdout());
	EXPECT_TRUE(m_recording.calls("createShader").empty());
}

TEST_F(BgfxRecorded, SubmitUploadsUniformsInNameOrderThenStateAndDraw)
{
	// byte-wise order: capitals, then the underscore, then small letters
	const char *const names[] = { "u_b", "U_c", "u_a", "_x", "a", "u_ab", "Z", "u_" };
	std::vector<bgfx_uniform *> uniforms;
	for (int i = 0; i < 8; ++i)
	{
		const float values[4] = { float(i), 0.5f, 0, 1 };
		// set returns the uniform, so it can be filled and stored in one expression. The first
		// float is the index in names, which later tells whose data was uploaded.
		uniforms.push_back((new bgfx_uniform(names[i], bgfx::UniformType::Vec4))->set(values));
	}
	bgfx_effect effect(BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CW, { 1 }, { 2 }, uniforms);
	// From here on the recording holds nothing but what submit does.
	m_recording.clear();
	effect.submit(3, BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_SRC_ALPHA, BGFX_STATE_BLEND_INV_SRC_ALPHA));

	// In ASCII, Z is 0x5a, the underscore 0x5f and a 0x61. A name that is the beginning of another
	// comes first, so u_ precedes u_a and u_a precedes u_ab.
	const std::vector<std::string> expected = { "U_c", "Z", "_x", "a", "u_", "u_a", "u_ab", "u_b" };
	EXPECT_EQ(expected, uploaded_uniform_names());
	const std::vector<vexo_test::bgfx_call> &calls = m_recording.calls();
	// Eight uniforms, one setState and one submit. The state has to be set before the draw that
	// uses it.
	ASSERT_EQ(10U, calls.size());
	EXPECT_EQ(1.0f, calls[0].value<float>(0));       // U_c was the second
	EXPECT_EQ(0.5f, calls[0].value<float>(1));
	EXPECT_EQ("setState", calls[8].name);
	// The blend passed to submit is combined with the effect's own state. Its bits are 0x5000 |
	// 0x60000 = 0x65000 for colour and the same shifted by 8 for alpha, 0x6565000 together.
	EXPECT_EQ((std::vector<std::uint64_t>{ BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CW | 0x6565000, 0 }), calls[8].args);
	EXPECT_EQ("submit", calls[9].name);
	EXPECT_EQ((std::vector<std::uint64_t>{ 3, effect.program().idx, 0, 0 }), calls[9].args);
}

// ------------------------------------------------------------------ targets

class BgfxTargetReader : public BgfxRecorded
{
protected:
	// the target the entry makes for screen 0, with what went to the error channel
	bgfx_target *read(const std::string &entry, std::string *errors = nullptr)
	{
		// The capture lasts for this one call, so errors of earlier entries never mix into the
		// text.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		bgfx_target *const target = target_reader::read_from_value(parse(entry), "c.json: targets[0]: ", m_chains, 0);
		if (errors)
			*errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		return target;
	}

	// Members are built in the order they are declared, and m_chains is given parts of m_managers
	// as well as m_sliders, so it must stay last.
	bgfx_test_managers m_managers{ m_options };
	no_sliders m_sliders;
	chain_manager m_chains{ m_managers.machine.machine(), m_options, m_managers.textures, m_managers.targets, m_managers.effects, 0, m_sliders };
};

TEST_F(BgfxTargetReader, FirstFailingCheck)
{
	// Entries with two faults fix the order of the checks: 'bilinear' is reported before a bad
	// 'scale'. Width and height are demanded for the custom mode, and their messages add the
	// target's name to the prefix.
	const std::pair<const char *, const char *> cases[] = {
		{ R"({ "mode": 1 })", "Must have string value 'name'\n" },
		{ R"({ "name": 1 })", "Value 'name' must be a string\n" },
		{ R"({ "name": "x", "bilinear": 1 })", "Must have string enum 'mode'\n" },
		{ R"({ "name": "x", "mode": 2 })", "Value 'mode' must be a string (what screens does this apply to?)\n" },
		{ R"({ "name": "x", "mode": "guest", "bilinear": 1, "scale": "2" })", "Value 'bilinear' must be a boolean\n" },
		{ R"({ "name": "x", "mode": "guest", "doublebuffer": "yes" })", "Value 'doublebuffer' must be a boolean\n" },
		{ R"({ "name": "x", "mode": "guest", "scale": "2" })", "Value 'scale' must be a numeric value\n" },
		{ R"({ "name": "x", "mode": "custom", "height": 2 })", "Target 'x': Must have numeric value 'width'\n" },
		{ R"({ "name": "x", "mode": "custom", "width": "2" })", "Target 'x': Value 'width' must be a number\n" },
		{ R"({ "name": "x", "mode": "custom", "width": 2 })", "Target 'x': Must have numeric value 'height'\n" },
		{ R"({ "name": "x", "mode": "custom", "width": 2, "height": [] })", "Target 'x': Value 'height' must be a number\n" } };
	for (const auto &[entry, message] : cases)
	{
		std::string errors;
		EXPECT_EQ(nullptr, read(entry, &errors)) << entry;
		EXPECT_EQ(std::string("Error: c.json: targets[0]: ") + message + "\n", errors) << entry;
	}
	// A refused entry must fail before any texture is made for it.
	EXPECT_TRUE(m_recording.calls("createTexture2D").empty());
}

TEST_F(BgfxTargetReader, TheExampleEntry)
{
	bgfx_target *const target = read(R"({ "name": "internal", "mode": "custom", "width": 320, "height": 240, "bilinear": false, "scale": 2 })");
	ASSERT_TRUE(target);
	EXPECT_EQ(target, m_managers.targets.target(0, "internal"));
	// The texture is registered under the target's name followed by the screen number, so the same
	// entry read for another screen would not collide with this one.
	EXPECT_EQ(target, m_managers.textures.provider("internal0"));
	// The entry does not mention 'doublebuffer', so this is the default; it accounts for the two
	// textures and two frame buffers below.
	EXPECT_TRUE(target->double_buffered());
	EXPECT_EQ(640, target->width());
	EXPECT_EQ(480, target->height());
	const std::vector<vexo_test::bgfx_call> created = m_recording.calls("createTexture2D");
	ASSERT_EQ(2U, created.size());
	// The first argument is compared with itself, which leaves it open; size, format and flags
	// must be the same for both textures.
	for (const vexo_test::bgfx_call &call : created)
		EXPECT_EQ((std::vector<std::uint64_t>{ call.args[0], 640, 480, 0, 1, bgfx::TextureFormat::RGBA8, 0x100000054a, 0 }), call.args);
	EXPECT_EQ(2U, m_recording.calls("createFrameBuffer").size());
	EXPECT_EQ(target->texture().idx, m_managers.textures.handle("internal0").idx);
}

TEST_F(BgfxTargetReader, ScalesSizesAndStyles)
{
	// Guest and native targets take their size from here, so the sizes have to be known before the
	// entries are read.
	m_managers.targets.update_target_sizes(0, 64, 32, target_manager::STYLE_GUEST);
	m_managers.targets.update_target_sizes(0, 100, 50, target_manager::STYLE_NATIVE);
	struct entry_case { const char *entry; std::uint32_t style; int scale; int width; int height; bool initialized; };
	// The scale is rounded, 1.5 to 2 and 2.49 to 2, but the sides are cut, 99.9 to 99. Guest mode
	// ignores the entry's own 1 x 1, and "Custom" with a capital matches no mode and falls back to
	// style 0. In entry i 4096 * 16 is 65536, which would be 0 in 16 bits; it is held to 16384
	// instead.
	const entry_case cases[] = {
		{ R"({ "name": "a", "mode": "custom", "width": 10, "height": 4, "scale": 1.5 })", 2, 2, 20, 8, true },
		{ R"({ "name": "b", "mode": "custom", "width": 10, "height": 4, "scale": 2.49 })", 2, 2, 20, 8, true },
		{ R"({ "name": "d", "mode": "custom", "width": 99.9, "height": 4.99 })", 2, 1, 99, 4, true },
		{ R"({ "name": "e", "mode": "guest", "width": 1, "height": 1 })", 0, 1, 64, 32, true },
		{ R"({ "name": "f", "mode": "native" })", 1, 1, 100, 50, true },
		{ R"({ "name": "h", "mode": "Custom" })", 0, 1, 64, 32, true },
		// 16-bit products would wrap: the sides are held to the largest texture
		{ R"({ "name": "i", "mode": "custom", "width": 4096, "height": 16, "scale": 16 })", 2, 16, 16384, 256, true },
		{ R"({ "name": "k", "mode": "custom", "width": 1e12, "height": 5, "scale": 1e300 })", 2, 65535, 16384, 16384, true } };
	for (const entry_case &test : cases)
	{
		bgfx_target *const target = read(test.entry);
		ASSERT_TRUE(target) << test.entry;
		EXPECT_EQ(test.style, target->style()) << test.entry;
		EXPECT_EQ(test.scale, target->scale()) << test.entry;
		EXPECT_EQ(test.width, target->width()) << test.entry;
		EXPECT_EQ(test.height, target->height()) << test.entry;
		EXPECT_EQ(test.initialized, target->initialized()) << test.entry;
		EXPECT_EQ(test.initialized, bgfx::isValid(target->texture())) << test.entry;
	}
	// a target without a pixel would leave its passes drawing black: refused
	for (const char *entry : { R"({ "name": "c", "mode": "custom", "width": 10, "height": 4, "scale": 0.2 })",
			R"({ "name": "j", "mode": "custom", "width": 320, "height": 240, "scale": -3 })",
			R"({ "name": "m", "mode": "custom", "width": 1e12, "height": -5 })", R"({ "name": "n", "mode": "custom", "width": 0, "height": 0 })" })
		EXPECT_EQ(nullptr, read(entry)) << entry;
	// With the limit lowered, the same 65536 is now held to 8192, so the bound follows the
	// renderer's caps and is not a constant.
	m_recording.set_max_texture_size(8192);
	bgfx_target *const held = read(R"({ "name": "l", "mode": "custom", "width": 4096, "height": 16, "scale": 16 })");
	EXPECT_EQ(8192, held->width());
	// This covers every texture made in the test. A scale of 0.2 rounds to 0, and such an entry
	// must not reach texture creation.
	for (const vexo_test::bgfx_call &call : m_recording.calls("createTexture2D"))
	{
		EXPECT_NE(0U, call.args[1]);
		EXPECT_NE(0U, call.args[2]);
	}
}

// ------------------------------------------------------------ safe names

TEST_F(BgfxRecorded, NamesThatLeaveTheirFoldersAreRefused)
{
	place("shaders/glsl/vs_ok.bin", "v");
	place("shaders/glsl/fs_ok.bin", "f");
	// The smallest description that loads: the state blocks may be empty, and so may the list of
	// uniforms.
	const std::string effect = R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_ok", "fragment": "fs_ok", "uniforms": [] })";
	// what the names would reach, all readable
	place("x.json", effect);
	place("effects/ok.json", effect);
	// Seen from shaders/glsl, both ../x and a/../../x point at this file, so a loaded copy would
	// show up by its contents.
	place("shaders/x.bin", "outside");
	place("effects/up.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "../x", "fragment": "fs_ok", "uniforms": [] })");
	place("effects/deep.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_ok", "fragment": "a/../../x", "uniforms": [] })");
	place("effects/root.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "/etc/passwd", "fragment": "fs_ok", "uniforms": [] })");

	shader_manager shaders(m_options);
	effect_manager effects(m_options, shaders);
	testing::internal::CaptureStdout();
	for (const char *name : { "../x", "a/../../x", "/etc/passwd" })
		EXPECT_EQ(nullptr, effects.effect(name)) << name;
	const std::string folder = bgfx_folder();
	// The printed path is the folder and the name simply joined, hence the double slash. The
	// wording does not distinguish a refused name from a file that cannot be opened.
	EXPECT_EQ("Unable to open effect file " + folder + "/effects/../x.json\n"
		"Unable to open effect file " + folder + "/effects/a/../../x.json\n"
		"Unable to open effect file " + folder + "/effects//etc/passwd.json\n", testing::internal::GetCapturedStdout());
	// The names are turned down before any description is read, so no shader has been requested
	// yet.
	EXPECT_TRUE(m_recording.calls("createShader").empty());

	testing::internal::CaptureStdout();
	// These effect files lie inside their folder and are read; it is a shader name within each
	// that is refused. The shader's line comes first, then that of the effect which needed it.
	for (const char *name : { "up", "deep", "root" })
		EXPECT_EQ(nullptr, effects.effect(name)) << name;
	EXPECT_EQ("Unable to load shader " + folder + "/shaders/glsl/../x.bin\nUnable to load effect " + folder + "/effects/up.json\n"
		"Unable to load shader " + folder + "/shaders/glsl/a/../../x.bin\nUnable to load effect " + folder + "/effects/deep.json\n"
		"Unable to load shader " + folder + "/shaders/glsl//etc/passwd.bin\nUnable to load effect " + folder + "/effects/root.json\n",
		testing::internal::GetCapturedStdout());
	// The last byte is the zero added when a shader is loaded, so it is left out of the
	// comparison.
	for (const vexo_test::bgfx_call &call : m_recording.calls("createShader"))
		EXPECT_NE("outside", std::string(call.bytes.begin(), call.bytes.end() - 1));

	// the same files by a name that stays inside load
	EXPECT_NE(nullptr, effects.effect("ok"));
}

TEST(BgfxSafeNames, Components)
{
	// Two dots count when they are a whole component, so "..x", "x.." and "a/..." pass. "a/../b"
	// is refused even though it would resolve inside, a leading slash is refused, and a doubled
	// slash does not hide the dots after it. The empty name passes.
	const std::pair<const char *, bool> names[] = {
		{ "x", true }, { "a/b", true }, { "..x", true }, { "x..", true }, { "a/...", true }, { "", true },
		{ "..", false }, { "../x", false }, { "a/..", false }, { "a/../b", false }, { "/x", false }, { "a//../b", false } };
	for (const auto &[name, inside] : names)
		EXPECT_EQ(inside, bgfx_util::name_stays_inside(name)) << name;
}

} // anonymous namespace
