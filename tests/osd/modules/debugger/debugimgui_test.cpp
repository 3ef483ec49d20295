// The ImGui debugger on the Z80 test system stopped in the debugger: frames
// run over the ImGui layer's sink, with a fake keyboard, UI mouse and
// character events, and the checks read ImGui's windows and draw lists (the
// text drawn is read back from the glyphs' quads).
#include "debugimgui.h"
#include "debugmodules.h"
#include "osdmodkinds.h"
#include "imgui_layer.h"

#include "debug/z80_test_system.h"

#include "input_test_support.h"
#include "machine_access.h"

#include "floppy_fixture.h"

#include "debug/dvdisasm.h"
#include "debug/dvmemory.h"
#include "imagedev/floppy.h"
#include "input/inputdev.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "mfi_dsk.h"
#include "osdoptions.h"
#include "render/render.h"

#include "osd_output_capture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;

class frame_sink : public imgui_sink
{
public:
	int frames = 0;
	void font_atlas(int, int, const unsigned char *) override { }
	void frame(const ImDrawData &) override { ++frames; }
};

const options_entry OSD_ENTRIES[] = {
	{ "video", "auto", core_options::option_type::STRING, "video output method" },
	{ "debugger_font", "auto", core_options::option_type::STRING, "font to use for debugger views" },
	{ "debugger_font_size", "0", core_options::option_type::FLOAT, "font size to use for debugger views" },
};

struct debugger_setup
{
	const char *video = "bgfx";
	const char *font = "auto";
	const char *font_size = "0";
	bool context = true;
};

// The system with two floppy drives of the real kind behind the test's media
// devices: one takes MFI images, which it can save, and the fixture's format
// that cannot; the other the fixture's three formats, two of which save.
z80_system_setup with_floppy_drives()
{
	z80_system_setup setup;
	setup.more_devices = [] (machine_config &config)
	{
		static const floppy_format_type formats[] = { FLOPPY_MFI_FORMAT, floppy_fixture::readonly_formats[0], nullptr };
		dynamic_cast<floppy_image_device &>(config.device_add("fdrive", FLOPPY_35_DD, 0)).set_formats(formats);
		dynamic_cast<floppy_image_device &>(config.device_add("fdrive2", FLOPPY_35_HD, 0)).set_formats(floppy_fixture::all_formats);
	};
	return setup;
}

// the system, the module and the ImGui context the renderer would make
class imgui_debugger
{
public:
	explicit imgui_debugger(const debugger_setup &setup = debugger_setup())
	{
		imguiDestroy();
		imguiSetSink(&sink);
		if (setup.context)
			imguiCreate(18.0f, nullptr);
		emu_options &options = machine().options();
		for (const options_entry &entry : OSD_ENTRIES)
			if (!options.get_entry(entry.name))
				options.add_entry(entry);
		options.set_value("video", setup.video, OPTION_PRIORITY_CMDLINE);
		options.set_value("debugger_font", setup.font, OPTION_PRIORITY_CMDLINE);
		options.set_value("debugger_font_size", setup.font_size, OPTION_PRIORITY_CMDLINE);

		// host devices come in the init phase, as the OS input modules give them
		emu_test::machine_access::set_phase(machine(), machine_phase::INIT);
		input_device &keyboard = *machine().input().device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "keyboard", nullptr);
		for (int item = 1; item <= 120; ++item)
			keyboard.add_item("key " + std::to_string(item), input_item_id(item), &emu_test::fake_getstate, &keys[item]);
		emu_test::machine_access::set_phase(machine(), machine_phase::RUNNING);
		target = machine().render().ui_target();
		if (!target)
			target = machine().render().target_alloc();
		target->set_bounds(1280, 800);
		module.reset(DEBUG_IMGUI());
	}
	~imgui_debugger()
	{
		module.reset();
		imguiDestroy();
		imguiSetSink(nullptr);
	}

	running_machine &machine() { return system.machine(); }
	debug_module &debugger() { return *dynamic_cast<debug_module *>(module.get()); }
	void start() { debugger().init_debugger(machine()); }
	void frame(bool first = false) { debugger().wait_for_debugger(system.maincpu(), first); }
	void first_stop() { start(); frame(true); frame(); }
	bool stopped() { return system.cpu().execution_stopped(); }

	// a key held for one frame and released in the next, when ImGui reports
	// the press; the held keys stay down for both
	void press(int item, std::initializer_list<int> held = {})
	{
		for (int other : held) keys[other].value = 1;
		keys[item].value = 1;
		frame();
		keys[item].value = 0;
		frame();
		for (int other : held) keys[other].value = 0;
	}
	void type(const std::string &text)
	{
		for (char c : text)
		{
			machine().ui_input().push_char_event(target, char32_t(c));
			frame();
		}
	}
	void enter(const std::string &line) { type(line); press(ITEM_ID_ENTER); frame(); }
	// the command line's text while ImGui edits it
	std::string edited() { return std::string(GImGui->InputTextState.TextA.Data ? GImGui->InputTextState.TextA.Data : ""); }
	void mouse(int x, int y, bool down)
	{
		machine().ui_input().push_mouse_move_event(target, x, y);
		if (down) machine().ui_input().push_mouse_down_event(target, x, y);
		else machine().ui_input().push_mouse_up_event(target, x, y);
	}

	frame_sink sink;
	z80_test_system system{ with_floppy_drives() };
	std::unique_ptr<osd_module> module;
	emu_test::fake_item keys[121];
	render_target *target = nullptr;
};

std::string fatal_text(imgui_debugger &debugger)
{
	try
	{
		debugger.start();
	}
	catch (const emu_fatalerror &error)
	{
		return error.what();
	}
	return "no error";
}

// Without its context, for want of a display the bgfx window was not made
// on, the start says the display tried and why it did not open.
TEST(ImguiDebugger, StartNeedsTheBgfxVideoAndAnImguiContext)
{
	struct start_case { const char *video; bool context; const char *display; const char *expected; };
	const char *const elsewhere = ": -debugger gdbstub (a GDB client over TCP) or -debugger none needs none\n";
	const std::string none = std::string("The ImGui debugger needs a display, and there is no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)") + elsewhere;
	const std::string garbage = std::string("The ImGui debugger needs a display, and the X display 'garbage' named by DISPLAY does not open (it is no display name)") + elsewhere;
	const start_case cases[] = {
		{ "auto", true, nullptr, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "opengl", true, nullptr, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "BGFX", true, nullptr, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "auto", false, "garbage", "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "bgfx", false, nullptr, none.c_str() },
		{ "bgfx", false, "garbage", garbage.c_str() },
		{ "bgfx", true, "garbage", "no error" },
	};
	const char *const display = std::getenv("DISPLAY");
	const std::string kept = display ? display : "";
	const char *const wayland = std::getenv("WAYLAND_DISPLAY");
	const std::string kept_wayland = wayland ? wayland : "";
	::unsetenv("WAYLAND_DISPLAY");
	for (const start_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.video) + (c.context ? " with a context" : " without a context") + " on " + (c.display ? c.display : "no display"));
		if (c.display)
			::setenv("DISPLAY", c.display, 1);
		else
			::unsetenv("DISPLAY");
		debugger_setup setup;
		setup.video = c.video;
		setup.context = c.context;
		imgui_debugger debugger(setup);
		EXPECT_STREQ("imgui", debugger.module->name());
		EXPECT_STREQ("debugger", debugger.module->type());
		EXPECT_TRUE(debugger.module->probe());
		EXPECT_EQ(c.expected, fatal_text(debugger));
	}
	display ? ::setenv("DISPLAY", kept.c_str(), 1) : ::unsetenv("DISPLAY");
	if (wayland)
		::setenv("WAYLAND_DISPLAY", kept_wayland.c_str(), 1);
}

TEST(ImguiDebugger, StartSetsTheKeyMapTheRepeatAndTheFont)
{
	imgui_debugger debugger;
	debugger.start();
	const ImGuiIO &io = ImGui::GetIO();
	const std::pair<ImGuiKey, int> map[] = {
		{ ImGuiKey_Tab, 62 }, { ImGuiKey_LeftArrow, 80 }, { ImGuiKey_RightArrow, 81 }, { ImGuiKey_UpArrow, 82 },
		{ ImGuiKey_DownArrow, 83 }, { ImGuiKey_PageUp, 78 }, { ImGuiKey_PageDown, 79 }, { ImGuiKey_Home, 76 },
		{ ImGuiKey_End, 77 }, { ImGuiKey_Delete, 75 }, { ImGuiKey_Backspace, 61 }, { ImGuiKey_Enter, 65 },
		{ ImGuiKey_Escape, 57 }, { ImGuiKey_A, 1 }, { ImGuiKey_C, 3 }, { ImGuiKey_V, 22 }, { ImGuiKey_X, 24 },
		{ ImGuiKey_Y, 25 }, { ImGuiKey_Z, 26 } };
	for (const auto &[key, item] : map)
		EXPECT_EQ(item, io.KeyMap[key]) << "ImGui key " << key;
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_Insert]);
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_Space]);
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_KeyPadEnter]);
	EXPECT_FLOAT_EQ(0.4f, io.KeyRepeatDelay);
	EXPECT_FLOAT_EQ(0.05f, io.KeyRepeatRate);
}

TEST(ImguiDebugger, FontOptions)
{
	struct font_case { const char *font; const char *size; float expected; };
	const font_case cases[] = {
		{ "auto", "0", 13.0f },
		{ "auto", "30", 13.0f },
		{ "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "0", 12.0f },
		{ "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "20", 20.0f },
	};
	for (const font_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.font) + " at " + c.size);
		debugger_setup setup;
		setup.font = c.font;
		setup.font_size = c.size;
		imgui_debugger debugger(setup);
		debugger.start();
		const ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
		ASSERT_EQ(1, atlas.Fonts.Size);
		EXPECT_EQ(c.expected, atlas.Fonts[0]->FontSize);
		EXPECT_TRUE(atlas.IsBuilt());
		EXPECT_EQ(std::string(c.font) == "auto", atlas.ConfigData[0].FontData == nullptr || atlas.ConfigData[0].FontDataOwnedByAtlas == false
				|| std::string(atlas.ConfigData[0].Name).find("ProggyClean") == 0);
	}
}

// a missing font file is named, and the built-in font takes its place
TEST(ImguiDebugger, AMissingFontFileFallsBackToTheBuiltInFont)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	debugger_setup setup;
	setup.font = "/nonexistent/font.ttf";
	setup.font_size = "20";
	imgui_debugger debugger(setup);
	debugger.start();
	const ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
	ASSERT_EQ(1, atlas.Fonts.Size);
	EXPECT_EQ(13.0f, atlas.Fonts[0]->FontSize);
	EXPECT_TRUE(atlas.IsBuilt());
	EXPECT_EQ("Debugger font file /nonexistent/font.ttf not found: using the built-in font\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	debugger.frame(true);
}

TEST(ImguiDebugger, TheFirstStopMakesTheConsoleWindowAndTheMainViews)
{
	imgui_debugger debugger;
	debugger.first_stop();
	ImGuiWindow *const console = ImGui::FindWindowByName("VEXO Debugger");
	ASSERT_NE(nullptr, console);
	EXPECT_EQ(680.0f, console->SizeFull.x);
	EXPECT_EQ(400.0f + 3 * ImGui::GetTextLineHeight(), console->SizeFull.y);
	EXPECT_TRUE(console->Flags & ImGuiWindowFlags_MenuBar);
	EXPECT_TRUE(console->Flags & ImGuiWindowFlags_NoCollapse);
	EXPECT_EQ(0, GImGui->ColorStack.Size);

	// the console, disassembly and state views, in that order, each sized by its region
	std::vector<debug_view_type> types;
	for (debug_view *view = debugger.machine().debug_view()->first_view(); view; view = view->next())
	{
		types.push_back(view->type());
		EXPECT_GT(view->visible_size().x, 0);
		EXPECT_GT(view->visible_size().y, 0);
	}
	EXPECT_EQ((std::vector<debug_view_type>{ VIEW_TYPE_CONSOLE, VIEW_TYPE_DISASSEMBLY, VIEW_TYPE_STATE }), types);
	// the state region is 180 pixels wide
	debug_view *const state = debugger.machine().debug_view()->first_view()->next()->next();
	EXPECT_EQ(int(180 / ImGui::CalcTextSize("A").x), state->visible_size().x);

	// the window is drawn with the pushed background (1, 1, 1, 0.9)
	ASSERT_GT(console->DrawList->VtxBuffer.Size, 0);
	bool background = false;
	for (const ImDrawVert &vertex : console->DrawList->VtxBuffer)
		background |= vertex.col == IM_COL32(0xff, 0xff, 0xff, 0xe6);
	EXPECT_TRUE(background);
	EXPECT_EQ(2, debugger.sink.frames);
}

TEST(ImguiDebugger, EnterOnAnEmptyLineSteps)
{
	imgui_debugger debugger;
	debugger.first_stop();
	ASSERT_TRUE(debugger.stopped());
	debugger.press(ITEM_ID_ENTER);
	debugger.frame();
	EXPECT_FALSE(debugger.stopped());
}

TEST(ImguiDebugger, HistoryKeepsAllButARepeatAndUpAndDownWalkIt)
{
	imgui_debugger debugger;
	debugger.first_stop();
	const u32 mark = debugger.system.console_mark();
	debugger.enter("print 1");
	debugger.enter("print 1");
	debugger.enter("print 2");
	debugger.enter("print 1");
	const std::vector<std::string> lines = debugger.system.console_lines(mark);
	std::vector<std::string> echoes;
	for (const std::string &line : lines)
		if (!line.empty() && line[0] == '>')
			echoes.push_back(line);
	EXPECT_EQ((std::vector<std::string>{ ">print 1", ">print 1", ">print 2", ">print 1" }), echoes);

	// three entries: print 1, print 2, print 1; walk a fresh pair
	imgui_debugger pair;
	pair.first_stop();
	pair.enter("print a");
	pair.enter("print b");
	std::vector<std::string> seen;
	for (int key : { ITEM_ID_UP, ITEM_ID_UP, ITEM_ID_UP, ITEM_ID_DOWN, ITEM_ID_DOWN, ITEM_ID_DOWN })
	{
		pair.press(key);
		seen.push_back(pair.edited());
	}
	EXPECT_EQ((std::vector<std::string>{ "print b", "print a", "print a", "print b", "", "" }), seen);
}

// A command that resumes the CPU has the OS layer draw a frame of the running
// machine before it returns: the next command is not appended to it.
TEST(ImguiDebugger, AResumingCommandLeavesTheCommandLineEmpty)
{
	for (const char *line : { "step", "step 3", "s" })
	{
		SCOPED_TRACE(line);
		imgui_debugger debugger;
		debugger.system.osd().front_end = &debugger.debugger();
		debugger.first_stop();
		const int frames = debugger.sink.frames;
		debugger.enter(line);
		EXPECT_GT(debugger.sink.frames, frames + int(std::strlen(line)) + 3) << "no frame of the running machine";
		EXPECT_EQ("", debugger.edited());
		debugger.system.cpu().stop_execution();
		debugger.frame(true);
		const u32 mark = debugger.system.console_mark();
		debugger.enter("print 2");
		const std::vector<std::string> lines = debugger.system.console_lines(mark);
		EXPECT_EQ((std::vector<std::string>{ ">print 2", "2" }), std::vector<std::string>(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size())));
	}
}

// Typed faster than the frames: every character and the Enter that came with
// them as a character arrive in order, a frame each, and a typed Enter twice
// is two presses.
TEST(ImguiDebugger, TypedCharactersAndKeysWaitForTheirFrames)
{
	imgui_debugger debugger;
	debugger.first_stop();
	const u32 mark = debugger.system.console_mark();
	for (char c : std::string("print 7\rprint 8\r"))
		debugger.machine().ui_input().push_char_event(debugger.target, char32_t(c));
	for (int i = 0; i < 40; ++i)
		debugger.frame();
	EXPECT_EQ((std::vector<std::string>{ ">print 7", "7", ">print 8", "8" }), debugger.system.console_lines(mark));
	EXPECT_TRUE(debugger.stopped());

	// Enter typed twice: the first runs the line, the second, on the empty
	// line, steps
	const u32 later = debugger.system.console_mark();
	for (char c : std::string("print 5\r\r"))
		debugger.machine().ui_input().push_char_event(debugger.target, char32_t(c));
	for (int i = 0; i < 20 && debugger.stopped(); ++i)
		debugger.frame();
	EXPECT_EQ((std::vector<std::string>{ ">print 5", "5" }), debugger.system.console_lines(later));
	EXPECT_FALSE(debugger.stopped());
}

TEST(ImguiDebugger, RunCommandsMakeTheCommandLineReadOnly)
{
	struct run_case { const char *line; bool read_only; };
	const run_case cases[] = {
		{ "gtime 10", true }, { "gi 1", true }, { "g", true }, { "next", true },
		{ "gvblank", false }, { "gex 1", false }, { "next 1", false },
	};
	for (const run_case &c : cases)
	{
		SCOPED_TRACE(c.line);
		imgui_debugger debugger;
		debugger.first_stop();
		debugger.enter(c.line);
		const u32 mark = debugger.system.console_mark();
		debugger.enter("x");
		const std::vector<std::string> lines = debugger.system.console_lines(mark);
		EXPECT_EQ(!c.read_only, std::find(lines.begin(), lines.end(), ">x") != lines.end());
	}
}

TEST(ImguiDebugger, FunctionKeys)
{
	struct key_case { int item; std::vector<int> held; bool stopped; bool hard_reset; };
	const key_case cases[] = {
		{ ITEM_ID_F5, {}, false, false },
		{ ITEM_ID_F11, {}, false, false },
		{ ITEM_ID_F10, {}, false, false },
		{ ITEM_ID_F3, {}, false, false },
		{ ITEM_ID_F3, { ITEM_ID_LSHIFT }, true, true },
		{ ITEM_ID_F3, { ITEM_ID_RSHIFT }, false, false },
		{ ITEM_ID_F8, {}, false, false },
	};
	for (const key_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "item " << c.item << " with " << c.held.size() << " held");
		imgui_debugger debugger;
		debugger.first_stop();
		for (int other : c.held) debugger.keys[other].value = 1;
		debugger.press(c.item);
		for (int other : c.held) debugger.keys[other].value = 0;
		EXPECT_EQ(c.stopped, debugger.stopped());
		EXPECT_EQ(c.hard_reset, debugger.machine().hard_reset_pending());
	}
}

TEST(ImguiDebugger, F12HidesUntilTheNextStop)
{
	imgui_debugger debugger;
	debugger.first_stop();
	debugger.press(ITEM_ID_F12);
	EXPECT_FALSE(debugger.stopped());
	const int frames = debugger.sink.frames;
	debugger.debugger().debugger_update();
	EXPECT_EQ(frames, debugger.sink.frames);
	debugger.system.cpu().stop_execution();
	debugger.frame(true);
	EXPECT_EQ(frames + 1, debugger.sink.frames);
	debugger.system.cpu().resume_execution();
	debugger.debugger().debugger_update();
	EXPECT_EQ(frames + 2, debugger.sink.frames);
}

TEST(ImguiDebugger, CtrlLettersOpenNumberedWindows)
{
	imgui_debugger debugger;
	debugger.first_stop();
	debugger.press(ITEM_ID_D, { ITEM_ID_LCONTROL });
	debugger.press(ITEM_ID_M, { ITEM_ID_LCONTROL });
	ImGuiWindow *const first = ImGui::FindWindowByName("1: Disassembly");
	ASSERT_NE(nullptr, first);
	ASSERT_NE(nullptr, ImGui::FindWindowByName("2: Memory"));
	EXPECT_EQ(500.0f, first->SizeFull.x);
	EXPECT_EQ(300.0f + ImGui::GetTextLineHeight(), first->SizeFull.y);
	// without Control, D does nothing
	debugger.press(ITEM_ID_D);
	EXPECT_EQ(nullptr, ImGui::FindWindowByName("3: Disassembly"));

	// the close button of window 1, set apart from the others: press, then release over it
	ImGui::SetWindowPos("1: Disassembly", ImVec2(760, 10));
	ImGui::SetWindowPos("2: Memory", ImVec2(760, 400));
	debugger.frame();
	const ImGuiStyle &style = ImGui::GetStyle();
	const float size = GImGui->FontSize;
	const int x = int(first->Pos.x + first->Size.x - style.FramePadding.x - size / 2);
	const int y = int(first->Pos.y + style.FramePadding.y + size / 2);
	debugger.mouse(x, y, true);
	debugger.frame();
	debugger.mouse(x, y, false);
	debugger.frame();
	debugger.frame();
	EXPECT_FALSE(first->Active);
	EXPECT_TRUE(ImGui::FindWindowByName("2: Memory")->Active);
	// its view went back to the manager: console, disassembly, state and memory are left
	int views = 0;
	for (debug_view *view = debugger.machine().debug_view()->first_view(); view; view = view->next())
		++views;
	EXPECT_EQ(4, views);
	debugger.press(ITEM_ID_D, { ITEM_ID_LCONTROL });
	debugger.frame();
	EXPECT_NE(nullptr, ImGui::FindWindowByName("3: Disassembly"));
}

TEST(ImguiDebugger, ACharacterInTheFrameOfAnFKeyLosesTheKey)
{
	imgui_debugger debugger;
	debugger.first_stop();
	// ImGui reports the press in the frame after the key went down
	debugger.keys[ITEM_ID_F5].value = 1;
	debugger.frame();
	debugger.machine().ui_input().push_char_event(debugger.target, char32_t('z'));
	debugger.frame();
	debugger.frame();
	debugger.keys[ITEM_ID_F5].value = 0;
	debugger.frame();
	EXPECT_TRUE(debugger.stopped());
}

// the child region whose name begins so, inside the window of the title
ImGuiWindow *region_of(const char *title, const char *region)
{
	for (ImGuiWindow *window : GImGui->Windows)
		if (window->ParentWindow && std::string(window->RootWindow->Name) == title && std::string(window->Name).find(std::string(title) + "/" + region) == 0)
			return window;
	return nullptr;
}

TEST(ImguiDebugger, AClickPutsTheCursorOnTheCellButNotAPressDraggedIn)
{
	imgui_debugger debugger;
	debugger.first_stop();
	debugger.press(ITEM_ID_D, { ITEM_ID_LCONTROL });
	ImGui::SetWindowPos("1: Disassembly", ImVec2(760, 300));
	debugger.frame();
	debugger.frame();
	ImGuiWindow *const region = region_of("1: Disassembly", "##disasm_output");
	ASSERT_NE(nullptr, region);
	debug_view *view = debugger.machine().debug_view()->first_view();
	while (view->next())
		view = view->next();
	ASSERT_EQ(VIEW_TYPE_DISASSEMBLY, view->type());
	const ImVec2 cell = ImGui::CalcTextSize("A");

	// a press outside, held and dragged into the region: the cursor stays
	const debug_view_xy before = view->cursor_position();
	debugger.mouse(1270, 790, true);
	debugger.frame();
	debugger.machine().ui_input().push_mouse_move_event(debugger.target, int(region->Pos.x + 5.5f * cell.x), int(region->Pos.y + 4.5f * cell.y));
	debugger.frame();
	debugger.mouse(int(region->Pos.x + 5.5f * cell.x), int(region->Pos.y + 4.5f * cell.y), false);
	debugger.frame();
	EXPECT_EQ(before, view->cursor_position());

	// a click focuses the region (ImGui focuses at the end of the frame);
	// a click in the focused region puts the cursor at column 3, row 2
	const int x = int(region->Pos.x + 3.5f * cell.x), y = int(region->Pos.y + 2.5f * cell.y);
	for (int click = 0; click < 2; ++click)
	{
		debugger.mouse(x, y, true);
		debugger.frame();
		debugger.mouse(x, y, false);
		debugger.frame();
	}
	EXPECT_EQ(debug_view_xy(3, 2 + view->visible_position().y), view->cursor_position());
	EXPECT_TRUE(view->cursor_visible());

	// navigation keys reach the focused region
	struct key_case { int item; bool control; int row; };
	const int last = view->total_size().y - 1;
	const key_case keys[] = {
		{ ITEM_ID_DOWN, false, 3 }, { ITEM_ID_DOWN, false, 4 }, { ITEM_ID_UP, false, 3 },
		{ ITEM_ID_END, true, last }, { ITEM_ID_HOME, true, 0 }, { ITEM_ID_END, false, 0 },
	};
	for (const key_case &k : keys)
	{
		SCOPED_TRACE(testing::Message() << "item " << k.item << (k.control ? " with Control" : ""));
		if (k.control)
			debugger.press(k.item, { ITEM_ID_LCONTROL });
		else
			debugger.press(k.item);
		EXPECT_EQ(k.row, view->cursor_position().y);
	}
}

// One line of text as the last frame drew it into a window, read back from
// the glyph quads of its draw list: the characters with the x of each, the
// gaps between glyphs turned into spaces.
struct drawn_row
{
	const ImGuiWindow *window;
	float y;
	std::string text;
	std::vector<float> x;
};

// the rows of every window drawn in the last frame, back to front
std::vector<drawn_row> drawn_rows()
{
	const ImFont &font = *ImGui::GetIO().Fonts->Fonts[0];
	std::map<std::pair<float, float>, const ImFontGlyph *> by_uv;
	for (const ImFontGlyph &glyph : font.Glyphs)
		if (glyph.Visible)
			by_uv[{ glyph.U0, glyph.V0 }] = &glyph;
	const float space = font.FindGlyph(' ')->AdvanceX;

	// popups over the other windows, and each drawn over those begun before it
	std::vector<const ImGuiWindow *> windows;
	for (const ImGuiWindow *window : GImGui->Windows)
		if (window->Active)
			windows.push_back(window);
	auto front = [] (const ImGuiWindow *window) { return std::make_pair((window->RootWindow->Flags & ImGuiWindowFlags_Popup) != 0, window->BeginOrderWithinContext); };
	std::sort(windows.begin(), windows.end(), [&front] (const ImGuiWindow *a, const ImGuiWindow *b) { return front(a) < front(b); });

	std::vector<drawn_row> rows;
	for (const ImGuiWindow *window : windows)
	{
		// glyph origins by line, a glyph quad being four vertices from its top left
		std::map<float, std::vector<std::pair<float, const ImFontGlyph *> > > lines;
		const ImVector<ImDrawVert> &vertices = window->DrawList->VtxBuffer;
		for (int i = 0; i + 2 < vertices.Size; ++i)
		{
			const auto found = by_uv.find({ vertices[i].uv.x, vertices[i].uv.y });
			if (found == by_uv.end() || vertices[i + 2].uv.x != found->second->U1 || vertices[i + 2].uv.y != found->second->V1)
				continue;
			lines[vertices[i].pos.y - found->second->Y0].emplace_back(vertices[i].pos.x - found->second->X0, found->second);
			i += 3;
		}
		for (auto &[y, glyphs] : lines)
		{
			std::sort(glyphs.begin(), glyphs.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
			drawn_row row{ window, y, "", {} };
			float next = glyphs.front().first;
			for (const auto &[x, glyph] : glyphs)
			{
				for (long gap = std::lround((x - next) / space); gap > 0; --gap)
				{
					row.x.push_back(next);
					row.text += ' ';
					next += space;
				}
				row.x.push_back(x);
				row.text += char(glyph->Codepoint);
				next = x + glyph->AdvanceX;
			}
			rows.push_back(std::move(row));
		}
	}
	return rows;
}

// the rows of the front-most window whose name holds the part, top to bottom
std::vector<std::string> rows_of(const std::string &name)
{
	std::vector<std::string> texts;
	const ImGuiWindow *front = nullptr;
	const std::vector<drawn_row> rows = drawn_rows();
	for (const drawn_row &row : rows)
		if (std::string(row.window->Name).find(name) != std::string::npos)
			front = row.window;
	for (const drawn_row &row : rows)
		if (row.window == front)
			texts.push_back(row.text);
	return texts;
}

// the list of the mount dialog, empty when the dialog is not drawn
std::vector<std::string> file_list()
{
	const ImGuiWindow *const dialog = ImGui::FindWindowByName("Mount Image");
	// the list box is the dialog's one child region
	return (dialog && dialog->Active) ? rows_of("Mount Image/") : std::vector<std::string>();
}

// what the mount dialog itself draws outside its list, its rows run together
std::string dialog_text()
{
	std::string text;
	for (const drawn_row &row : drawn_rows())
		if (std::string(row.window->Name) == "Mount Image")
			text += row.text;
	return text;
}

// a wrapped message drops the spaces where it breaks: they are not compared
bool dialog_says(std::string text)
{
	std::string drawn = dialog_text();
	std::erase(drawn, ' ');
	std::erase(text, ' ');
	return drawn.find(text) != std::string::npos;
}

bool popup_shown(const char *name)
{
	const ImGuiWindow *const window = ImGui::FindWindowByName(name);
	return window && window->Active;
}

// whether the front-most window whose name holds the part draws the text
bool drawn(const std::string &name, const std::string &text)
{
	const std::vector<std::string> rows = rows_of(name);
	return std::any_of(rows.begin(), rows.end(), [&text] (const std::string &row) { return row.find(text) != std::string::npos; });
}

// The ImGui debugger at a stop, with a folder of the test's own: clicks on
// drawn text, typing into the dialogs' fields and the menus that open them.
class mouse_debugger : public imgui_debugger
{
public:
	mouse_debugger() { first_stop(); }

	// A click, or a double click, on the first character of the text in the
	// front-most window drawing it: any window, the one named, or with a name
	// ending in "/" the child regions of the one named so.
	void click(const std::string &text, bool twice = false, const std::string &where = "")
	{
		const std::vector<drawn_row> rows = drawn_rows();
		auto in = [&where] (const std::string &name) { return where.empty() || name == where || (where.back() == '/' && name.rfind(where, 0) == 0); };
		const auto row = std::find_if(rows.rbegin(), rows.rend(), [&] (const drawn_row &r)
				{ return r.text.find(text) != std::string::npos && in(r.window->Name); });
		ASSERT_NE(rows.rend(), row) << "no \"" << text << "\" drawn";
		click_at(row->x[row->text.find(text)] + 2, row->y + 4, twice);
	}
	void click_at(float at_x, float at_y, bool twice = false)
	{
		const int x = int(at_x), y = int(at_y);
		machine().ui_input().push_mouse_move_event(target, x, y);
		frame();
		for (int n = 0; n < (twice ? 2 : 1); ++n)
		{
			// A click counts as the second of a double click when it comes
			// soon enough after the one before: the first never does, the
			// second always, whatever the machine's load.
			ImGui::GetIO().MouseDoubleClickTime = n ? 600.0f : 0.0f;
			mouse(x, y, true);
			frame();
			mouse(x, y, false);
			frame();
		}
		frame();
	}
	// a line of the mount dialog's list
	void pick(const std::string &line, bool twice = false) { click(line, twice, "Mount Image/"); }
	// "Mount...", "Unmount" or "Create..." of the device whose label holds the text
	void choose(const std::string &device, const char *item)
	{
		click("Images");
		click(device);
		click(item);
	}
	// replaces the path in the dialog's field (its text begins with "/"), and presses Enter
	void retype(const char *dialog, const std::string &text, bool enter = true)
	{
		const std::vector<drawn_row> rows = drawn_rows();
		const auto row = std::find_if(rows.begin(), rows.end(), [dialog] (const drawn_row &r)
				{ return std::string(r.window->Name) == dialog && r.text.find('/') != std::string::npos; });
		ASSERT_NE(rows.end(), row) << "no path in " << dialog;
		click_at(row->x[row->text.find('/')] + 2, row->y + 4);
		press(ITEM_ID_A, { ITEM_ID_LCONTROL });
		type(text);
		if (enter)
			press(ITEM_ID_ENTER);
		frame();
	}

	// writes a file below the test's folder, making the folders on its way
	std::string put(const std::string &name, const std::string &text)
	{
		std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
		return dir.write(name, text);
	}

	vexo_test::temp_dir dir{ "imgui_images" };
};

std::string image_file_text(const std::string &path)
{
	if (!std::filesystem::is_regular_file(path))
		return "";
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ImguiImageDialogs, MenuLabelsAndWhereMountStarts)
{
	mouse_debugger d;
	d.put("work/in_work", "w");
	const std::string mounted = d.put("held/disk.img", "disk");
	d.system.cassette().set_working_directory(d.dir / "work");
	ASSERT_EQ(image_init_result::PASS, d.system.floppy().load(mounted));

	d.click("Images");
	EXPECT_EQ((std::vector<std::string>{ "Test Floppy Drive : " + mounted, "Test Cassette Deck : [Empty slot]",
			"Test Hard Disk : [Empty slot]", "3.5\" double density floppy drive : [Empty slot]",
			"3.5\" high density floppy drive : [Empty slot]" }), rows_of("##Menu_"));
	// the hard disk cannot create images
	d.click("Test Hard Disk");
	EXPECT_EQ((std::vector<std::string>{ "Mount...", "Unmount" }), rows_of("##Menu_"));
	d.click("Images");

	struct start_case { const char *device; std::vector<std::string> list; };
	const start_case cases[] = {
		{ "Test Cassette Deck", { "[DRIVE] /", "[DIR]   ..", "[FILE]  in_work" } },
		{ "Test Floppy Drive", { "[DRIVE] /", "[DIR]   ..", "[FILE]  disk.img" } },
	};
	for (const start_case &c : cases)
	{
		SCOPED_TRACE(c.device);
		d.choose(c.device, "Mount...");
		EXPECT_EQ(c.list, file_list());
		d.click("Cancel");
		EXPECT_FALSE(popup_shown("Mount Image"));
	}

	d.choose("Test Floppy Drive", "Unmount");
	EXPECT_EQ(nullptr, d.system.floppy().filename());
}

TEST(ImguiImageDialogs, AStartingFolderTooLongForTheFieldLeavesItEmpty)
{
	mouse_debugger d;
	for (const std::size_t length : { std::size_t(1023), std::size_t(1024) })
	{
		SCOPED_TRACE(length);
		const std::string folder = "/" + std::string(length - 1, 'x');
		d.system.cassette().set_working_directory(folder);
		d.choose("Test Cassette Deck", "Create...");
		ASSERT_TRUE(popup_shown("Create Image"));
		// the field shows the start of a path that fits
		EXPECT_EQ(length < 1024, drawn("Create Image", "/xxx"));
		d.click("Cancel");
	}
}

TEST(ImguiImageDialogs, TheListIsSortedBytewiseAsLsInTheCLocaleSortsIt)
{
	mouse_debugger d;
	for (const char *name : { "a", "B", "ab", "Ba", "_x", "0" })
		d.put(std::string("list/") + name, "");
	std::filesystem::create_directory(d.dir / "list/b");
	std::filesystem::create_directory(d.dir / "list/A b");
	d.system.cassette().set_working_directory(d.dir / "list");
	d.choose("Test Cassette Deck", "Mount...");

	std::vector<std::string> expected{ "[DRIVE] /" };
	FILE *const ls = popen(("LC_ALL=C ls -a '" + d.dir / "list" + "'").c_str(), "r");
	ASSERT_NE(nullptr, ls);
	char line[256];
	while (std::fgets(line, sizeof(line), ls))
	{
		std::string name(line, std::strcspn(line, "\n"));
		if (name != ".")
			expected.push_back((std::filesystem::is_directory(d.dir / "list/" + name) ? "[DIR]   " : "[FILE]  ") + name);
	}
	EXPECT_EQ(0, pclose(ls));
	EXPECT_EQ(expected, file_list());
	EXPECT_EQ((std::vector<std::string>{ "[DRIVE] /", "[DIR]   ..", "[FILE]  0", "[DIR]   A b", "[FILE]  B", "[FILE]  Ba",
			"[FILE]  _x", "[FILE]  a", "[FILE]  ab", "[DIR]   b" }), file_list());
}

TEST(ImguiImageDialogs, BrowsingEntersClimbsAndMountsAFile)
{
	mouse_debugger d;
	d.put("top/mid/deep.img", "deep");
	d.put("top/mid/other.img", "x");
	d.system.cassette().set_working_directory(d.dir / "top");
	d.choose("Test Cassette Deck", "Mount...");
	const std::vector<std::string> top{ "[DRIVE] /", "[DIR]   ..", "[DIR]   mid" };
	const std::vector<std::string> mid{ "[DRIVE] /", "[DIR]   ..", "[FILE]  deep.img", "[FILE]  other.img" };
	ASSERT_EQ(top, file_list());

	// a single click selects; OK with nothing selected does nothing
	d.click("OK");
	EXPECT_EQ(top, file_list());
	d.pick("[DIR]   mid");
	EXPECT_EQ(top, file_list());
	d.pick("[DIR]   mid", true);
	EXPECT_EQ(mid, file_list());
	d.pick("[DIR]   ..", true);
	EXPECT_EQ(top, file_list());
	d.pick("[DIR]   mid");
	d.click("OK");
	EXPECT_EQ(mid, file_list());
	// the rebuilt list has nothing selected
	d.click("OK");
	EXPECT_TRUE(popup_shown("Mount Image"));
	EXPECT_EQ(0, d.system.cassette().loads);

	d.pick("[FILE]  deep.img", true);
	EXPECT_FALSE(popup_shown("Mount Image"));
	EXPECT_EQ(d.dir / "top/mid/deep.img", std::string(d.system.cassette().filename()));
	EXPECT_EQ((std::vector<u8>{ 'd', 'e', 'e', 'p' }), d.system.cassette().head);
	// the next "Mount..." starts in the mounted file's folder
	d.choose("Test Cassette Deck", "Mount...");
	EXPECT_EQ(mid, file_list());
}

// A place that cannot be listed (a file, a damaged archive, a link loop, a
// dangling link) says why, and keeps the drives and the way back up.
TEST(ImguiImageDialogs, APlaceThatCannotBeListedSaysWhyAndKeepsTheWayBack)
{
	mouse_debugger d;
	const std::string file = d.put("f/plain.img", "p");
	const std::string cut = d.put("f/cut.zip", std::string("PK\x03\x04", 4) + std::string(146, 'x'));
	std::filesystem::create_symlink("loop", d.dir / "f/loop");
	std::filesystem::create_symlink("nowhere", d.dir / "f/dangling");
	d.system.cassette().set_working_directory(d.dir / "f");
	d.choose("Test Cassette Deck", "Mount...");
	std::vector<std::string> const listed{ "[DRIVE] /", "[DIR]   ..", "[FILE]  cut.zip", "[FILE]  plain.img" };
	std::vector<std::string> const way_back{ "[DRIVE] /", "[DIR]   .." };

	struct place { std::string path; const char *reason; };
	for (const place &p : { place{ file, "not a folder" }, place{ cut, "not a folder" }, place{ d.dir / "f/loop", "symbolic links" },
			place{ d.dir / "f/dangling", "No such file" } })
	{
		SCOPED_TRACE(p.path);
		d.retype("Mount Image", p.path);
		EXPECT_TRUE(popup_shown("Mount Image"));
		EXPECT_EQ(way_back, file_list());
		EXPECT_TRUE(dialog_says("Cannot list " + p.path + ": ")) << "the place is named";
		EXPECT_TRUE(dialog_says(p.reason)) << "and why it cannot be listed: " << dialog_text();
		// ".." goes back to the folder that holds it, and the message goes
		d.pick("[DIR]   ..", true);
		EXPECT_FALSE(dialog_says("Cannot list"));
	}
	EXPECT_EQ(0, d.system.cassette().loads);
	// the folder still lists; files the device refuses stay unmounted, said, with the dialog open
	d.retype("Mount Image", d.dir / "f");
	ASSERT_NE(std::string::npos, std::string(file_list().back()).find("plain.img"));
	d.system.cassette().result = image_init_result::FAIL;
	d.system.cassette().fail_message = "no tape in it";
	d.pick("[FILE]  plain.img", true);
	EXPECT_TRUE(popup_shown("Mount Image"));
	EXPECT_TRUE(dialog_says("Cannot mount " + file + ": no tape in it"));
}

TEST(ImguiImageDialogs, AFolderInAZipArchiveListsAndItsFileMounts)
{
	mouse_debugger d;
	d.put("z/pack/inner/disk.img", "zipd");
	ASSERT_EQ(0, std::system(("cd '" + d.dir / "z" + "' && zip -qr pack.zip pack && rm -r pack").c_str()));
	d.system.cassette().set_working_directory(d.dir / "z");
	d.choose("Test Cassette Deck", "Mount...");
	ASSERT_EQ((std::vector<std::string>{ "[DRIVE] /", "[DIR]   ..", "[DIR]   pack.zip" }), file_list());
	d.pick("[DIR]   pack.zip", true);
	d.pick("[DIR]   pack", true);
	d.pick("[DIR]   inner", true);
	ASSERT_EQ((std::vector<std::string>{ "[DRIVE] /", "[DIR]   ..", "[FILE]  disk.img" }), file_list());
	d.pick("[FILE]  disk.img", true);
	EXPECT_FALSE(popup_shown("Mount Image"));
	EXPECT_EQ((std::vector<u8>{ 'z', 'i', 'p', 'd' }), d.system.cassette().head);
}

TEST(ImguiImageDialogs, CreatingAsksBeforeItOverwritesAndNotOverAFolder)
{
	struct create_case { const char *name; bool asks; bool creates; };
	const create_case cases[] = {
		{ "new.wav", false, true },
		{ "old.wav", true, true },
		{ "folder", false, false },
	};
	for (const create_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mouse_debugger d;
		d.put("old.wav", "old");
		std::filesystem::create_directory(d.dir / "folder");
		d.system.cassette().set_working_directory(d.dir.path());
		d.choose("Test Cassette Deck", "Create...");
		ASSERT_TRUE(popup_shown("Create Image"));
		// a cassette takes no format
		EXPECT_FALSE(drawn("Create Image", "Format:"));
		d.retype("Create Image", d.dir / c.name);
		EXPECT_EQ(c.asks, drawn("Create Image", "File already exists.  Are you sure you wish to overwrite it?"));
		if (c.asks)
		{
			EXPECT_EQ("old", image_file_text(d.dir / c.name));
			d.click("OK");
		}
		EXPECT_EQ(c.creates ? 1 : 0, d.system.cassette().creates);
		EXPECT_EQ(!c.creates, popup_shown("Create Image"));
		EXPECT_EQ(c.creates ? test_image_device::CREATED_HEADER : "", image_file_text(d.dir / c.name));
	}
}

TEST(ImguiImageDialogs, AFloppyDriveOffersItsFormatsThatSaveAndWritesThroughTheChosenOne)
{
	mouse_debugger d;
	for (const char *tag : { "fdrive", "fdrive2" })
		dynamic_cast<device_image_interface &>(*d.machine().root_device().subdevice(tag)).set_working_directory(d.dir.path());

	// the second choice of the drive with two, kept for the next dialog
	d.choose("3.5\" high density floppy drive", "Create...");
	ASSERT_TRUE(popup_shown("Create Image"));
	EXPECT_TRUE(drawn("Create Image", "Format:"));
	d.click("Fixture raw image");
	EXPECT_EQ((std::vector<std::string>{ "Fixture raw image", "Fixture signed image" }), rows_of("##Combo_"));
	// the choice in the open box, drawn over the dialog
	d.click("Fixture signed image");
	EXPECT_TRUE(drawn("Create Image", "Fixture signed image"));
	d.click("Cancel");

	// the drive with one starts at its first, and writes the image through it
	d.choose("3.5\" double density floppy drive", "Create...");
	ASSERT_TRUE(popup_shown("Create Image"));
	d.click("Zarn floppy image");
	EXPECT_EQ((std::vector<std::string>{ "Zarn floppy image" }), rows_of("##Combo_"));
	d.click("Zarn floppy image");
	d.retype("Create Image", d.dir / "blank.mfi", false);
	d.click("OK");
	EXPECT_FALSE(popup_shown("Create Image"));
	EXPECT_EQ("ZARNFLOPPYIMAGE", image_file_text(d.dir / "blank.mfi").substr(0, 15));
}

} // anonymous namespace

namespace {

// the view of the window opened last
debug_view &last_view(imgui_debugger &debugger)
{
	debug_view *view = debugger.machine().debug_view()->first_view();
	while (view->next())
		view = view->next();
	return *view;
}

TEST(ImguiDebugger, EnterInAnExpressionBoxPutsTheCursorOnTheTopRow)
{
	// The disassembly region scrolls to the top row (the listing of an
	// address starts at it); the memory view scrolls itself, its region never.
	struct box_case { int item; const char *title; const char *region; const char *text; bool scrolls; };
	const box_case cases[] = {
		{ ITEM_ID_D, "1: Disassembly", "##disasm_output", "curpc", true },
		{ ITEM_ID_M, "1: Memory", "##memory_output", "0", false },
	};
	for (const box_case &c : cases)
	{
		SCOPED_TRACE(c.title);
		mouse_debugger d;
		d.press(c.item, { ITEM_ID_LCONTROL });
		ImGui::SetWindowPos(c.title, ImVec2(760, 60));
		d.frame();
		d.frame();
		debug_view &view = last_view(d);
		ImGuiWindow *const region = region_of(c.title, c.region);
		ASSERT_NE(nullptr, region);
		const float h = ImGui::CalcTextSize("A").y;
		ImGui::SetScrollY(region, 5 * h);
		d.frame();
		d.frame();
		const float before = region->Scroll.y;
		view.set_cursor_position(debug_view_xy(3, 9));
		view.set_cursor_visible(false);

		d.click(c.text, false, c.title);
		d.press(ITEM_ID_A, { ITEM_ID_LCONTROL });
		d.type("200");
		d.press(ITEM_ID_ENTER);
		d.frame();
		EXPECT_TRUE(view.cursor_visible());
		EXPECT_EQ(view.visible_position().y, view.cursor_position().y);
		if (c.scrolls)
		{
			EXPECT_EQ(5 * h, before);
			EXPECT_EQ(float(view.visible_position().y) * h, region->Scroll.y);
			EXPECT_NE(before, region->Scroll.y);
		}
		else
		{
			// row 0x20 holds address 0x200
			EXPECT_EQ(0x20, view.visible_position().y);
			EXPECT_EQ(0.0f, region->Scroll.y);
		}
	}
}

TEST(ImguiDebugger, DecreasingBytesPerLineStopsAtOneChunk)
{
	mouse_debugger d;
	d.press(ITEM_ID_M, { ITEM_ID_LCONTROL });
	ImGui::SetWindowPos("1: Memory", ImVec2(720, 60));
	d.frame();
	d.frame();
	debug_view_memory &view = dynamic_cast<debug_view_memory &>(last_view(d));
	const std::pair<u32, u32> cases[] = { { 16, 15 }, { 2, 1 }, { 1, 1 } };
	for (const auto &[before, after] : cases)
	{
		view.set_chunks_per_row(before);
		d.click("Options", false, "1: Memory");
		d.click("Decrease bytes per line");
		EXPECT_EQ(after, view.chunks_per_row()) << "from " << before;
	}
}

} // anonymous namespace
