// The managers of textures, targets, shaders and effects over a running
// rendering layer (an X server is needed; skipped without one), and, where
// only the calls count, over its recording back end.
#include "effect.h"
#include "effectmanager.h"
#include "shadermanager.h"
#include "target.h"
#include "texture.h"
#include "texturemanager.h"
#include "uniform.h"

#include "bgfx_recording.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "osdoptions.h"

#include <bgfx/bgfx.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path is joined by plain concatenation and not normalised, so the "/../../../" part stays in
// it. The shader test builds its expected message from this same string and relies on that exact
// spelling.
std::string tree_bgfx_folder()
{
	const char *const source = std::getenv("VEXO_TEST_SOURCE_DIR");
	return std::string(source ? source : ".") + "/../../../bgfx";
}

// Brings the rendering layer up before a test and down after it. A test's local managers are
// destroyed when its body ends, which comes before TearDown, so they can still release their
// handles to a running layer.
class BgfxManagersOnX : public testing::Test
{
protected:
	// false for the checks that need only the calls: they run on the recording back end
	virtual bool needs_x() const { return true; }

	// The recording back end has to exist before bgfx::init, so it is made first. A skip or a
	// failed assertion here returns early, and GoogleTest then leaves out the test body.
	void SetUp() override
	{
		if (!needs_x())
			m_recording = std::make_unique<vexo_test::bgfx_recording>();
		else if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
			GTEST_SKIP() << "no X display";
		bgfx::setPlatformData(bgfx::PlatformData());
		ASSERT_TRUE(bgfx::init());
		// The tests compare the counters with absolute numbers, so they are reset once
		// initialisation is over.
		bgfx::resetLayerCounters();
		m_options.set_value("bgfx_path", tree_bgfx_folder(), OPTION_PRIORITY_CMDLINE);
	}

	// GoogleTest also calls this after a SetUp that skipped, so shutdown can run without a
	// preceding init.
	void TearDown() override
	{
		bgfx::shutdown();
	}

	// the texture's bytes after the next frame
	std::vector<std::uint8_t> read_back(bgfx::TextureHandle handle, std::size_t size)
	{
		// The filler differs from the values the tests expect: a buffer that was never written
		// shows up as 0xee and cannot pass for a blank texture's zeros.
		std::vector<std::uint8_t> bytes(size, 0xee);
		// This call only requests the read; the frame below carries it out, so the buffer has to
		// stay alive and unmoved until then.
		bgfx::readTexture(handle, bytes.data());
		bgfx::frame();
		return bytes;
	}

	// Null when the test runs on X. As a member it is destroyed after TearDown, so it outlives the
	// shutdown of the layer that uses it.
	std::unique_ptr<vexo_test::bgfx_recording> m_recording;
	osd_options m_options;
};

// The same fixture on the recording back end. The override takes effect because needs_x() is
// called from SetUp and not from a constructor, where the base version would run.
class BgfxManagersOnCalls : public BgfxManagersOnX
{
protected:
	bool needs_x() const override { return false; }
};

TEST_F(BgfxManagersOnX, RenderTexturesUploadOnlyWhenTheirPixelsChange)
{
	texture_manager textures;
	// Sized for the widest draw, 16 by 8; the later draw of width 8 reads from the same buffer.
	std::vector<u32> texels(16 * 8, 0xff112233);
	const auto draw = [&] (u32 seqid, u64 key, u64 old_key, int width = 16) {
		return textures.create_or_update_vexo_texture(0x30, width, 8, 16, nullptr, texels.data(), seqid, 0x54a, key, old_key);
	};
	// Passed as the old key when a draw replaces no earlier one.
	const u64 none = ~u64(0);
	// With the key unchanged, the sequence number decides: 1 uploads, 1 again does not, 2 uploads
	// into the same handle, 2 again does not, which makes two uploads in all.
	const bgfx::TextureHandle first = draw(1, 100, none);
	draw(1, 100, none);
	EXPECT_EQ(1U, bgfx::getLayerCounters().uploads);
	EXPECT_EQ(first.idx, draw(2, 100, none).idx);
	EXPECT_EQ(2U, bgfx::getLayerCounters().uploads);
	draw(2, 100, none);
	EXPECT_EQ(2U, bgfx::getLayerCounters().uploads);

	// a new unique id of the same size keeps the texture; the old key is spent
	EXPECT_EQ(first.idx, draw(2, 200, 100).idx);
	EXPECT_EQ(2U, bgfx::getLayerCounters().uploads);
	// Key 100 was handed over to 200, so a draw under it gets an invalid handle and no second
	// texture appears in the count below.
	EXPECT_FALSE(bgfx::isValid(draw(2, 100, none)));
	EXPECT_EQ(1U, textures.live_vexo_textures());

	// another size: a new texture, the old one destroyed
	const bgfx::TextureHandle resized = draw(3, 200, none, 8);
	EXPECT_TRUE(bgfx::isValid(resized));
	// bgfx defers destruction to the frame, so the counter is read after one has passed.
	bgfx::frame();
	EXPECT_EQ(1U, bgfx::getLayerCounters().textures_destroyed);
	EXPECT_EQ(1U, textures.live_vexo_textures());

	// the raw texels as BGRA8: read back in that format, they are the source's bytes
	const std::vector<std::uint8_t> bytes = read_back(resized, 8 * 8 * 4);
	// The texel 0xff112233 lies in little-endian memory as 33 22 11 ff, which is blue, green, red,
	// alpha.
	EXPECT_EQ((std::vector<std::uint8_t>{ 0x33, 0x22, 0x11, 0xff }), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4));
}

TEST_F(BgfxManagersOnX, RegistryOwnsTexturesButNotTargets)
{
	// Held by pointer so that it can be destroyed in mid-test, while the targets are still there
	// to be checked.
	auto textures = std::make_unique<texture_manager>();
	target_manager targets(*textures);
	bgfx_texture *const blank = textures->create_texture("blank", bgfx::TextureFormat::RGBA8, 4, 2);
	EXPECT_EQ(std::vector<std::uint8_t>(4 * 2 * 4, 0), read_back(blank->texture(), 4 * 2 * 4));

	// The scale of 2 turns 320 by 240 into 640 by 480, and screen 0 is appended to the name,
	// giving the key "internal0".
	bgfx_target *const custom = targets.create_target("internal", bgfx::TextureFormat::RGBA8, 320, 240, target_manager::STYLE_CUSTOM, true, false, 2, 0);
	EXPECT_EQ(640, custom->width());
	EXPECT_EQ(480, custom->height());
	EXPECT_EQ(custom, textures->provider("internal0"));
	// With two pages, the texture offered for reading is not the one being rendered to; the flip
	// swaps them. The target named "single" has one page, so both are the same texture.
	const bgfx::TextureHandle shown = custom->texture();
	EXPECT_NE(shown.idx, bgfx::getTexture(custom->target()).idx);
	custom->page_flip();
	EXPECT_NE(shown.idx, custom->texture().idx);
	bgfx_target *const single = targets.create_target("single", bgfx::TextureFormat::RGBA8, 8, 8, target_manager::STYLE_CUSTOM, false, true, 1, 1);
	EXPECT_EQ(single->texture().idx, bgfx::getTexture(single->target()).idx);

	// Dropping the registration ends the lookup by name but leaves the target's texture alive.
	textures->remove_provider("single1", false);
	EXPECT_FALSE(bgfx::isValid(textures->handle("single1")));
	EXPECT_TRUE(bgfx::isValid(single->texture()));

	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		EXPECT_EQ(nullptr, targets.target(0, "missing"));
		EXPECT_EQ("Warning: Attempting to retrieve a nonexistent target 'missing' for screen 0\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	}
	// the manager goes first, as the renderer destroys them: its texture, not the targets
	textures.reset();
	// Lets the deferred destruction happen. The count of one is "blank"; the textures of both
	// targets are still there.
	bgfx::frame();
	EXPECT_EQ(1U, bgfx::getLayerCounters().textures_destroyed);
	EXPECT_TRUE(custom->initialized());
}

TEST_F(BgfxManagersOnCalls, TargetSizesAndScreenCounts)
{
	// the texture manager goes before the targets registered in it
	auto owned_textures = std::make_unique<texture_manager>();
	// Valid until owned_textures is reset at the end of the test; it must not be used after that.
	texture_manager &textures = *owned_textures;
	target_manager targets(textures);
	targets.update_screen_count(3);
	bgfx_target *const third = targets.target(2, "output");
	ASSERT_TRUE(third);
	EXPECT_FALSE(third->initialized());       // no native size yet
	// Lowering the count keeps the target of screen 2, and raising it again finds the same object,
	// so pointers held elsewhere survive both changes.
	targets.update_screen_count(2);
	EXPECT_EQ(third, targets.target(2, "output"));
	targets.update_screen_count(3);
	EXPECT_EQ(third, targets.target(2, "output"));

	// The result tells whether something was rebuilt: true for the first size, false when the same
	// size comes again, with the target object unchanged.
	EXPECT_TRUE(targets.update_target_sizes(1, 256, 224, target_manager::STYLE_NATIVE));
	bgfx_target *const output = targets.target(1, "output");
	ASSERT_TRUE(output && output->initialized());
	EXPECT_EQ(256, output->width());
	EXPECT_FALSE(targets.update_target_sizes(1, 256, 224, target_manager::STYLE_NATIVE));
	EXPECT_EQ(output, targets.target(1, "output"));
	// A size given for the custom style changes nothing, so the native width below is still 256. A
	// screen that was never sized reports 0.
	EXPECT_FALSE(targets.update_target_sizes(1, 99, 99, target_manager::STYLE_CUSTOM));
	EXPECT_EQ(256, targets.width(target_manager::STYLE_NATIVE, 1));
	EXPECT_EQ(0, targets.width(target_manager::STYLE_GUEST, 7));
	// Destroying a target that never existed must neither fail nor leave an empty entry under its
	// key.
	targets.destroy_target("never", 4);
	EXPECT_EQ(nullptr, textures.provider("never4"));
	owned_textures.reset();
}

// either manager may go first with targets still registered: the texture
// manager never looks at a target as it goes, nor the target manager at it
// (the sanitizers watch every access)
TEST_F(BgfxManagersOnCalls, ManagersGoInEitherOrderWithTargetsRegistered)
{
	auto textures = std::make_unique<texture_manager>();
	auto targets = std::make_unique<target_manager>(*textures);
	targets->create_target("a", bgfx::TextureFormat::RGBA8, 8, 8, target_manager::STYLE_CUSTOM, true, false, 1, 0);
	// Gives the texture manager an owned texture next to the registered target, so its destruction
	// meets both kinds of entry.
	textures->create_texture("own", bgfx::TextureFormat::RGBA8, 4, 4);
	targets.reset();
	textures.reset();

	textures = std::make_unique<texture_manager>();
	targets = std::make_unique<target_manager>(*textures);
	targets->create_target("a", bgfx::TextureFormat::RGBA8, 8, 8, target_manager::STYLE_CUSTOM, true, false, 1, 0);
	textures.reset();
	// The target manager still finds its target by its own records after the registry is gone.
	EXPECT_NE(nullptr, targets->target(0, "a"));
	targets.reset();
}

TEST_F(BgfxManagersOnX, PngTexturesByScreen)
{
	if (!vexo_test::have_command("convert"))
		GTEST_SKIP() << "ImageMagick is not installed";
	vexo_test::temp_dir dir("bgfx_png");
	// An alpha of 0.50196 times 255 is 128, or 0x80, and 16, 32, 48 are 0x10, 0x20, 0x30. The
	// read-back below shows the colours are not multiplied by alpha.
	ASSERT_TRUE(vexo_test::run("convert -size 2x1 xc:'rgba(16,32,48,0.50196)' " + vexo_test::quote(dir / "mask.png")).ok());
	texture_manager textures;
	// The last argument is the screen, and it becomes part of the key: the texture is found as
	// "mask.png1" and not under screen 0.
	bgfx_texture *const mask = textures.create_png_texture(dir.path(), "mask.png", "mask.png", 0x54a, 1);
	ASSERT_TRUE(mask);
	EXPECT_EQ(mask, textures.provider("mask.png1"));
	EXPECT_EQ(nullptr, textures.provider("mask.png0"));
	EXPECT_EQ((std::vector<std::uint8_t>{ 0x10, 0x20, 0x30, 0x80, 0x10, 0x20, 0x30, 0x80 }), read_back(mask->texture(), 8));

	testing::internal::CaptureStdout();
	EXPECT_EQ(nullptr, textures.create_png_texture(dir.path(), "absent.png", "absent.png", 0, 0));
	EXPECT_EQ("Unable to load PNG 'absent.png' from path '" + dir.path() + "'\n", testing::internal::GetCapturedStdout());
}

TEST_F(BgfxManagersOnCalls, ShadersAreLoadedOnceAndFailuresEveryTime)
{
	shader_manager shaders(m_options);
	const bgfx::ShaderHandle vertex = shaders.shader("vs_gui");
	ASSERT_TRUE(bgfx::isValid(vertex));
	EXPECT_EQ(vertex.idx, shaders.shader("vs_gui").idx);

	testing::internal::CaptureStdout();
	// Asked twice on purpose: a failure is not remembered, so the file is tried again and the
	// message is printed twice.
	EXPECT_FALSE(bgfx::isValid(shaders.shader("vs_none")));
	EXPECT_FALSE(bgfx::isValid(shaders.shader("vs_none")));
	const std::string line = "Unable to load shader " + tree_bgfx_folder() + "/shaders/glsl/vs_none.bin\n";
	EXPECT_EQ(line + line, testing::internal::GetCapturedStdout());

	vexo_test::temp_dir dir("bgfx_shader");
	// An empty file still yields a block: zero bytes of content plus a terminating zero make a
	// size of 1.
	const bgfx::Memory *const empty = shader_manager::load_mem(dir.write("empty.bin", ""));
	ASSERT_TRUE(empty);
	EXPECT_EQ(1U, empty->size);
	EXPECT_EQ(0, empty->data[0]);
	bgfx::destroy(bgfx::createTexture2D(0, 0, false, 1, bgfx::TextureFormat::RGBA8, 0, empty));   // frees the block
}

TEST_F(BgfxManagersOnCalls, EffectsByRequestedName)
{
	shader_manager shaders(m_options);
	effect_manager effects(m_options, shaders);
	bgfx_effect *const blend = effects.effect("gui_blend");
	ASSERT_TRUE(blend);                       // its file has comments
	EXPECT_EQ(blend, effects.effect("gui_blend"));
	// Effects are kept under the name as requested, so the same file asked for with its extension
	// is loaded again as a separate object.
	bgfx_effect *const again = effects.effect("gui_blend.json");
	ASSERT_TRUE(again);
	EXPECT_NE(blend, again);
	EXPECT_EQ(0x06565000U | BGFX_STATE_DEPTH_TEST_ALWAYS | BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A, blend->state());
	ASSERT_TRUE(blend->uniform("s_tex"));
	EXPECT_EQ(bgfx::UniformType::Sampler, blend->uniform("s_tex")->type());
	EXPECT_EQ(nullptr, blend->uniform("u_none"));

	vexo_test::temp_dir dir("bgfx_effects");
	// Changed after both managers were built: they look the option up at each load, as the paths
	// in the messages below show.
	m_options.set_value("bgfx_path", dir.path(), OPTION_PRIORITY_CMDLINE);
	ASSERT_EQ(0, std::system(("mkdir -p " + vexo_test::quote(dir / "effects") + " " + vexo_test::quote(dir / "shaders/glsl")).c_str()));
	// Neither shader exists yet. The expected output names just vs_x, because loading gives up
	// before it reaches the fragment shader.
	dir.write("effects/nofrag.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_x", "fragment": "fs_x", "uniforms": [] })");
	// The text is 11 characters long, so the parser reports the missing value at column 12, just
	// past the end.
	dir.write("effects/bad.json", "{ \"depth\": ");
	// a million levels once overflowed the stack of the parse
	dir.write("effects/deep.json", std::string(1000000, '[') + std::string(1000000, ']'));
	dir.write("effects/dup.json", R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "vs_x", "fragment": "fs_x",
		"uniforms": [ { "name": "u_a", "type": "vec4", "values": [1] }, { "name": "u_a", "type": "vec4", "values": [2] } ] })");
	// refused by its size, unread
	dir.write("effects/big.json", "{");
	// Grown to 1 GiB, far over the limit of 4194304 bytes that the message quotes.
	std::filesystem::resize_file(dir / "effects/big.json", std::uintmax_t(1) << 30);
	// The messages are compared as one string, so the order of the requests below has to match it.
	testing::internal::CaptureStdout();
	EXPECT_EQ(nullptr, effects.effect("none"));
	EXPECT_EQ(nullptr, effects.effect("big"));
	EXPECT_EQ(nullptr, effects.effect("bad"));
	EXPECT_EQ(nullptr, effects.effect("deep"));
	EXPECT_EQ(nullptr, effects.effect("nofrag"));
	EXPECT_EQ(nullptr, effects.effect("nofrag"));
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string folder = dir.path() + "/";
	EXPECT_EQ("Unable to open effect file " + folder + "effects/none.json\n"
		"Unable to open effect file " + folder + "effects/big.json: it is larger than 4194304 bytes\n"
		"Unable to parse effect " + folder + "effects/bad.json. Errors returned:\nline 1, column 12: Invalid value.\n"
		"Unable to parse effect " + folder + "effects/deep.json. Errors returned:\narrays and objects nested more than 64 deep\n"
		"Unable to load shader " + folder + "shaders/glsl/vs_x.bin\nUnable to load effect " + folder + "effects/nofrag.json\n"
		"Unable to load shader " + folder + "shaders/glsl/vs_x.bin\nUnable to load effect " + folder + "effects/nofrag.json\n", out);

	// the first of two uniforms of one name stays
	for (const char *name : { "vs_x", "fs_x" })
	{
		// Copies the tree's working shaders under the names that failed above. The same shader
		// manager can now load them, since it kept no record of the failure.
		std::ifstream source(tree_bgfx_folder() + "/shaders/glsl/" + (name[0] == 'v' ? "vs_gui" : "fs_gui") + ".bin");
		dir.write(std::string("shaders/glsl/") + name + ".bin", std::string((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>()));
	}
	// Started after the failing requests, so the captured text holds nothing but the warning from
	// "dup".
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	bgfx_effect *const dup = effects.effect("dup");
	ASSERT_TRUE(dup);
	float value[4];
	// The file gives u_a the value 1 and then 2; finding 1 here shows that the second declaration
	// did not overwrite the first.
	std::memcpy(value, dup->uniform("u_a")->data(), sizeof(value));
	EXPECT_EQ(1.0f, value[0]);
	EXPECT_EQ("Uniform u_a appears to be duplicated in one or more effects, please double-check the effect JSON files.\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
}

} // anonymous namespace
