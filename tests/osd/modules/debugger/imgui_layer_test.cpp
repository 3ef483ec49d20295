// The ImGui layer over the layer's recording back end: one context for the
// whole run with a font texture rebuilt on request, frames fed from the
// arguments, draw lists into one view, and the sink that stands in for the
// layer.
#include "imgui_layer.h"

#include "bgfx_recording.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vexo_test::bgfx_call;
using vexo_test::bgfx_recording;

// ends any context a test left, on both ends
struct layer_guard
{
	// Destroying first gives each test a fresh start, so its first create makes the context
	// instead of finding one from an earlier test.
	layer_guard() { imguiDestroy(); }
	// Tests declare the guard after the recording and after any sink. Locals are destroyed in
	// reverse order, so the layer is shut down and the sink unset while both still exist.
	~layer_guard() { imguiDestroy(); imguiSetSink(nullptr); }
};

// Draws one window with a child inside it. The child clips its text to its own 100 by 50 area,
// which gives the frame draw commands with different clip rectangles. The default character of -1
// stands for no input.
void one_window_frame(int input_char = -1)
{
	imguiBeginFrame(40, 50, 1, 0, 800, 600, input_char, 255);
	ImGui::SetNextWindowPos(ImVec2(10, 20));
	ImGui::SetNextWindowSize(ImVec2(300, 200));
	ImGui::Begin("layer window");
	ImGui::Text("some text");
	ImGui::BeginChild("inner", ImVec2(100, 50), true);
	ImGui::Text("clipped");
	ImGui::EndChild();
	ImGui::End();
	imguiEndFrame();
}

TEST(ImguiLayer, ALaterCreateKeepsTheContextAndRebuildsOnlyTheFontTexture)
{
	bgfx_recording recording;
	layer_guard guard;
	imguiCreate(18.0f, nullptr);
	ImGuiContext *const context = ImGui::GetCurrentContext();
	ASSERT_NE(nullptr, context);
	ASSERT_EQ(1, ImGui::GetIO().Fonts->Fonts.Size);
	EXPECT_EQ(18.0f, ImGui::GetIO().Fonts->Fonts[0]->FontSize);
	const bgfx::TextureHandle first = imguiFontTexture();
	ASSERT_TRUE(bgfx::isValid(first));

	// the debugger refills the atlas, then asks again
	ImGuiIO &io = ImGui::GetIO();
	io.Fonts->Clear();
	ImFontConfig config;
	config.SizePixels = 40.0f;
	io.Fonts->AddFontDefault(&config);
	// Drops the calls of the first create, so the counts below belong to the second one alone.
	recording.clear();
	imguiCreate(18.0f, nullptr);
	EXPECT_EQ(context, ImGui::GetCurrentContext());
	ASSERT_EQ(1, io.Fonts->Fonts.Size);
	// The second call asks for 18 again, yet the font stays at 40: with a font already in the
	// atlas, create keeps it and only rebuilds the texture.
	EXPECT_EQ(40.0f, io.Fonts->Fonts[0]->FontSize);

	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	// ImGui hands out the atlas pixels it has already built, four bytes each, so the upload can be
	// compared byte for byte: an atlas of 512 by 64 would need 131072 bytes.
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	const std::vector<bgfx_call> created = recording.calls("createTexture2D");
	ASSERT_EQ(1U, created.size());
	EXPECT_EQ(std::uint64_t(width), created[0].args[1]);
	EXPECT_EQ(std::uint64_t(height), created[0].args[2]);
	EXPECT_EQ(std::uint64_t(bgfx::TextureFormat::RGBA8), created[0].args[5]);
	ASSERT_EQ(std::size_t(width) * height * 4, created[0].bytes.size());
	EXPECT_EQ(0, std::memcmp(pixels, created[0].bytes.data(), created[0].bytes.size()));
	const std::vector<bgfx_call> destroyed = recording.calls("destroyTexture");
	ASSERT_EQ(1U, destroyed.size());
	// The texture given up must be the one from the first create; otherwise each font change would
	// leave a texture behind.
	EXPECT_EQ(first.idx, destroyed[0].args[0]);
	// no program or uniform is made again
	EXPECT_TRUE(recording.calls("createProgram").empty());
	EXPECT_TRUE(recording.calls("createUniform").empty());
	// Draw commands carry the atlas as ImGui's texture id, so the id has to follow the new handle,
	// not the destroyed one.
	EXPECT_EQ(std::uintptr_t(imguiFontTexture().idx), reinterpret_cast<std::uintptr_t>(io.Fonts->TexID));

	imguiDestroy();
	EXPECT_EQ(nullptr, ImGui::GetCurrentContext());
	EXPECT_FALSE(bgfx::isValid(imguiFontTexture()));
}

TEST(ImguiLayer, BeginFrameFeedsTheArguments)
{
	bgfx_recording recording;
	layer_guard guard;
	bgfx_recording::set_clock(1'000'000'000);
	imguiCreate();
	// The clock moves on by 25,000,000 between create and the first frame, which has to arrive in
	// ImGui as 0.025 seconds.
	bgfx_recording::set_clock(1'025'000'000);
	imguiBeginFrame(12, 34, 1, 0, 640, 480, 'q', 255);
	const ImGuiIO &io = ImGui::GetIO();
	EXPECT_EQ(640.0f, io.DisplaySize.x);
	EXPECT_EQ(480.0f, io.DisplaySize.y);
	EXPECT_EQ(12.0f, io.MousePos.x);
	EXPECT_EQ(34.0f, io.MousePos.y);
	EXPECT_TRUE(io.MouseDown[0]);
	EXPECT_FLOAT_EQ(0.025f, io.DeltaTime);
	ASSERT_EQ(1, io.InputQueueCharacters.Size);
	EXPECT_EQ(ImWchar('q'), io.InputQueueCharacters[0]);
	imguiEndFrame();

	// a clock that stood still still moves ImGui on; no character, no button
	imguiBeginFrame(0, 0, 0, 0, 640, 480, 0, 255);
	// ImGui wants a time step above zero on later frames, so a clock difference of 0 may not be
	// passed on as it is.
	EXPECT_GT(io.DeltaTime, 0.0f);
	EXPECT_FALSE(io.MouseDown[0]);
	EXPECT_EQ(0, io.InputQueueCharacters.Size);
	imguiEndFrame();
}

TEST(ImguiLayer, EndFrameDrawsEveryCommandIntoTheViewFromOneVertexAndIndexRange)
{
	bgfx_recording recording;
	layer_guard guard;
	imguiCreate();
	one_window_frame();
	// Only the second frame is examined; the calls made by create and by the first frame are
	// dropped here.
	recording.clear();
	one_window_frame();

	// The draw data stays valid until the next frame begins, so it can still be read after the
	// frame has ended.
	const ImDrawData &data = *ImGui::GetDrawData();
	ASSERT_GT(data.TotalIdxCount, 0);
	const std::vector<bgfx_call> vertex_ranges = recording.calls("allocTransientVertexBuffer");
	const std::vector<bgfx_call> index_ranges = recording.calls("allocTransientIndexBuffer");
	ASSERT_EQ(1U, vertex_ranges.size());
	ASSERT_EQ(1U, index_ranges.size());
	EXPECT_EQ(std::uint64_t(data.TotalVtxCount), vertex_ranges[0].args[0]);
	EXPECT_EQ(sizeof(ImDrawVert), vertex_ranges[0].args[1]);
	EXPECT_EQ(std::uint64_t(data.TotalIdxCount), index_ranges[0].args[0]);

	const std::vector<bgfx_call> rects = recording.calls("setViewRect");
	ASSERT_EQ(1U, rects.size());
	EXPECT_EQ((std::vector<std::uint64_t>{ 255, 0, 0, 800, 600 }), rects[0].args);

	// one scissor, index range and submission per command, in order
	std::vector<std::vector<std::uint64_t> > expected_scissors, expected_indices;
	// The lists of a frame share one index range, one after the other. If the first list holds 600
	// indices, a command at offset 0 of the second list starts at 600.
	std::uint64_t index_base = 0;
	for (int n = 0; n < data.CmdListsCount; ++n)
	{
		const ImDrawList &list = *data.CmdLists[n];
		for (const ImDrawCmd &cmd : list.CmdBuffer)
		{
			if (!cmd.ElemCount)
				continue;
			// ImGui gives a clip rectangle as two corners, while the scissor takes a corner and a
			// size. The corners are first cut to the 800 by 600 view: (-5, 20, 310, 900) becomes
			// 0, 20 with size 310 by 580.
			const std::uint64_t x0 = std::uint64_t(std::max(cmd.ClipRect.x, 0.0f)), y0 = std::uint64_t(std::max(cmd.ClipRect.y, 0.0f));
			const std::uint64_t x1 = std::uint64_t(std::min(cmd.ClipRect.z, 800.0f)), y1 = std::uint64_t(std::min(cmd.ClipRect.w, 600.0f));
			expected_scissors.push_back({ x0, y0, x1 - x0, y1 - y0 });
			expected_indices.push_back({ index_base + cmd.IdxOffset, cmd.ElemCount });
		}
		// The base grows by the whole list, skipped commands or not, because the whole list was
		// copied into the range.
		index_base += std::uint64_t(list.IdxBuffer.Size);
	}
	// At least two commands are needed, or the comparison of the first and last scissor at the end
	// would compare one with itself.
	ASSERT_GE(expected_scissors.size(), 2U);
	std::vector<std::vector<std::uint64_t> > scissors, indices;
	for (const bgfx_call &call : recording.calls("setScissor"))
		scissors.push_back(call.args);
	for (const bgfx_call &call : recording.calls("setIndexBuffer"))
		indices.push_back(call.args);
	EXPECT_EQ(expected_scissors, scissors);
	EXPECT_EQ(expected_indices, indices);
	const std::vector<bgfx_call> submits = recording.calls("submit");
	ASSERT_EQ(expected_scissors.size(), submits.size());
	for (const bgfx_call &call : submits)
		EXPECT_EQ(255U, call.args[0]);
	// the child's clip is narrower than the window's
	EXPECT_NE(scissors.front(), scissors.back());
}

// Counts what the layer hands over. It keeps the atlas width but no pointer to the pixels or the
// draw data, so nothing here depends on how long those live.
class counting_sink : public imgui_sink
{
public:
	int atlases = 0, frames = 0, atlas_width = 0, commands = 0;
	void font_atlas(int width, int, const unsigned char *) override { ++atlases; atlas_width = width; }
	void frame(const ImDrawData &data) override
	{
		++frames;
		for (int n = 0; n < data.CmdListsCount; ++n)
			commands += data.CmdLists[n]->CmdBuffer.Size;
	}
};

TEST(ImguiLayer, ASinkTakesTheAtlasAndFramesInPlaceOfTheLayer)
{
	bgfx_recording recording;
	counting_sink sink;
	layer_guard guard;
	imguiSetSink(&sink);
	imguiCreate();
	EXPECT_EQ(1, sink.atlases);
	EXPECT_GT(sink.atlas_width, 0);
	one_window_frame();
	one_window_frame();
	EXPECT_EQ(2, sink.frames);
	EXPECT_GT(sink.commands, 0);
	imguiCreate();
	// Each create delivers the atlas again, even when the context already exists.
	EXPECT_EQ(2, sink.atlases);
	imguiDestroy();
	// With a sink set, no call at all reaches the graphics back end between create and destroy, so
	// there is no font texture either.
	EXPECT_EQ(0U, recording.calls().size());
	EXPECT_FALSE(bgfx::isValid(imguiFontTexture()));
}

} // anonymous namespace
