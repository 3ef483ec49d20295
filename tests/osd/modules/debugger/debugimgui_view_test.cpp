// The ImGui debugger's painting of a view's character grid, over a view of
// the test's own in a child region, frames run over the ImGui layer's sink:
// the cell colours as the draw list holds them, the visible size handed to
// the view, and a following region's scrolling.
#include "debugimgui.h"
#include "imgui_layer.h"

#include "debug/z80_test_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace emu_test::dbg;

class quiet_sink : public imgui_sink
{
public:
	void font_atlas(int, int, const unsigned char *) override { }
	void frame(const ImDrawData &) override { }
};

// every cell an 'X' with the one attribute, over the number of rows given
class cell_view : public debug_view
{
public:
	cell_view(running_machine &machine, debug_view_type type) : debug_view(machine, type, nullptr, nullptr) { }

	void set_cells(u8 attrib, int rows)
	{
		begin_update();
		m_attrib = attrib;
		m_total = debug_view_xy(80, rows);
		m_update_pending = true;
		end_update();
	}

protected:
	void view_update() override
	{
		for (debug_view_char &cell : m_viewdata)
			cell = { u8('X'), m_attrib };
	}

private:
	u8 m_attrib = 0;
};

class view_frames
{
public:
	view_frames()
	{
		imguiDestroy();
		imguiSetSink(&m_sink);
		imguiCreate(18.0f, nullptr);
		ImGui::GetIO().Fonts->Clear();
		ImGui::GetIO().Fonts->AddFontDefault();
		imguiCreate(18.0f, nullptr);
	}
	~view_frames()
	{
		imguiDestroy();
		imguiSetSink(nullptr);
	}

	running_machine &machine() { return m_system.machine(); }

	// one frame painting the area into a child region of the size; gives the
	// region. A scroll position is put in as a dragged scroll bar does.
	ImGuiWindow *frame(debug_area &area, ImVec2 size, float scroll = -1.0f)
	{
		imguiBeginFrame(0, 0, 0, 0, 1280, 800, 0, 255);
		ImGui::SetNextWindowPos(ImVec2(20, 30));
		ImGui::SetNextWindowSize(ImVec2(size.x + 40, size.y + 60));
		ImGui::Begin("cells");
		ImGui::BeginChild("##cells_output", size, false);
		if (scroll >= 0.0f)
			ImGui::GetCurrentWindow()->Scroll.y = scroll;
		draw_view(&area, false);
		ImGuiWindow *const region = ImGui::GetCurrentWindow();
		ImGui::EndChild();
		ImGui::End();
		imguiEndFrame();
		return region;
	}

private:
	quiet_sink m_sink;
	z80_test_system m_system;
};

debug_area area_of(cell_view &view, debug_view_type type)
{
	debug_area area;
	area.type = type;
	area.view = &view;
	area.machine = &view.machine();
	return area;
}

TEST(ImguiDrawView, CellColoursComeFromTheAttributes)
{
	struct colour_case { u8 attrib; ImU32 text; ImU32 back; };
	const ImU32 NONE = 0;
	const colour_case cases[] = {
		{ 0x00, IM_COL32(0x00, 0x00, 0x00, 0xff), NONE },
		{ 0x08 | 0x01, IM_COL32(0xff, 0x7f, 0x7f, 0xff), NONE },
		{ 0x08, IM_COL32(0x7f, 0x7f, 0x7f, 0xff), NONE },
		{ 0x20 | 0x02, IM_COL32(0x00, 0x00, 0x00, 0xff), IM_COL32(0xff, 0xff, 0x00, 0xcc) },
		{ 0x02, IM_COL32(0x00, 0x00, 0x00, 0xff), IM_COL32(0xff, 0x80, 0x80, 0xcc) },
		{ 0x10 | 0x08, IM_COL32(0x68, 0x68, 0x68, 0xff), IM_COL32(0xd0, 0xd0, 0xd0, 0xcc) },
		{ 0x40 | 0x04, IM_COL32(0x00, 0x80, 0x00, 0xff), NONE },
		{ 0x04, IM_COL32(0x00, 0x00, 0xff, 0xff), NONE },
		{ 0x01 | 0x04, IM_COL32(0x00, 0x00, 0xff, 0xff), NONE },
		{ 0x80, IM_COL32(0x00, 0x00, 0x00, 0xff), NONE },
	};
	view_frames frames;
	cell_view view(frames.machine(), VIEW_TYPE_STATE);
	debug_area area = area_of(view, VIEW_TYPE_STATE);
	frames.frame(area, ImVec2(100, 100));
	const ImVec2 cell = ImGui::CalcTextSize("A");
	for (const colour_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attrib));
		view.set_cells(c.attrib, 1);
		const ImGuiWindow *const region = frames.frame(area, ImVec2(cell.x * 3, cell.y));
		std::set<ImU32> seen;
		for (const ImDrawVert &vertex : region->DrawList->VtxBuffer)
			seen.insert(vertex.col);
		std::set<ImU32> expected{ c.text };
		if (c.back != NONE)
			expected.insert(c.back);
		EXPECT_EQ(expected, seen);
	}
}

TEST(ImguiDrawView, TheVisibleSizeCoversAPartlyVisibleLastRow)
{
	view_frames frames;
	cell_view view(frames.machine(), VIEW_TYPE_STATE);
	debug_area area = area_of(view, VIEW_TYPE_STATE);
	view.set_cells(0, 1);
	for (const ImVec2 size : { ImVec2(100, 50), ImVec2(70, 13), ImVec2(300, 200) })
	{
		SCOPED_TRACE(testing::Message() << size.x << " by " << size.y);
		frames.frame(area, size);
		const ImVec2 cell = ImGui::CalcTextSize("A");
		EXPECT_EQ(int(size.x / cell.x), view.visible_size().x);
		EXPECT_EQ(int(size.y / cell.y) + 1, view.visible_size().y);
		EXPECT_EQ(size.x, area.pixel_width);
		EXPECT_EQ(size.y, area.pixel_height);
		EXPECT_EQ(20 + 8, area.content_x);
	}
}

TEST(ImguiDrawView, AFollowingRegionStaysAtItsEndUntilScrolledUp)
{
	view_frames frames;
	cell_view view(frames.machine(), VIEW_TYPE_LOG);
	debug_area area = area_of(view, VIEW_TYPE_LOG);
	area.follow_end = true;
	const ImVec2 size(200, 130);
	view.set_cells(0, 5);
	frames.frame(area, size);
	for (int rows : { 40, 80 })
	{
		view.set_cells(0, rows);
		// the content grows in one frame, the region scrolls in the next
		frames.frame(area, size);
		frames.frame(area, size);
		const ImGuiWindow *const region = frames.frame(area, size);
		EXPECT_GT(region->ScrollMax.y, 0.0f);
		EXPECT_EQ(region->ScrollMax.y, region->Scroll.y) << rows << " rows";
	}
	// the user drags the scroll bar up: new lines leave the region where it is
	frames.frame(area, size, 100.0f);
	frames.frame(area, size, 100.0f);
	frames.frame(area, size);
	view.set_cells(0, 120);
	frames.frame(area, size);
	frames.frame(area, size);
	const ImGuiWindow *const region = frames.frame(area, size);
	EXPECT_EQ(100.0f, region->Scroll.y);
	EXPECT_LT(region->Scroll.y, region->ScrollMax.y);
	EXPECT_EQ(int(100.0f / ImGui::CalcTextSize("A").y), view.visible_position().y);
}

} // anonymous namespace
