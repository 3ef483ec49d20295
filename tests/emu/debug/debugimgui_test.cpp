// The ImGui debugger on the Z80 test system stopped in the debugger: frames
// run over the ImGui layer's sink, with a fake keyboard, UI mouse and
// character events, and the checks read ImGui's windows and draw lists.
#include "debugimgui.h"
#include "debugmodules.h"
#include "osdmodkinds.h"
#include "imgui_layer.h"

#include "z80_test_system.h"

#include "../input_test_support.h"
#include "../machine_access.h"

#include "debug/dvdisasm.h"
#include "debug/dvmemory.h"
#include "emuopts.h"
#include "inputdev.h"
#include "render.h"
#include "uiinput.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;

// Takes the ImGui layer's output in place of a renderer. It drops the font atlas and the draw data
// and just counts, so a test can tell from frames whether a call drew something.
class frame_sink : public imgui_sink
{
public:
	int frames = 0;
	void font_atlas(int, int, const unsigned char *) override { }
	void frame(const ImDrawData &) override { ++frames; }
};

// The constructor adds those of these options that the machine's option set lacks, since set_value
// needs an entry to write to.
const options_entry OSD_ENTRIES[] = {
	{ "video", "auto", core_options::option_type::STRING, "video output method" },
	{ "debugger_font", "auto", core_options::option_type::STRING, "font to use for debugger views" },
	{ "debugger_font_size", "0", core_options::option_type::FLOAT, "font size to use for debugger views" },
};

// The defaults form a setup that init_debugger accepts, so a test changes just the fields it is
// about. Values are strings because they go through the options as text.
struct debugger_setup
{
	const char *video = "bgfx";
	const char *font = "auto";
	const char *font_size = "0";
	// When false, imguiCreate is skipped and the debugger starts with no ImGui context.
	bool context = true;
};

// the system, the module and the ImGui context the renderer would make
class imgui_debugger
{
public:
	explicit imgui_debugger(const debugger_setup &setup = debugger_setup())
	{
		// The ImGui context is global, so one left by an earlier instance goes first. This also
		// means that a newer imgui_debugger takes the context from an older one that is still
		// alive, and the older one must not run frames after that.
		imguiDestroy();
		imguiSetSink(&sink);
		if (setup.context)
			imguiCreate(18.0f, nullptr);
		emu_options &options = machine().options();
		for (const options_entry &entry : OSD_ENTRIES)
			if (!options.get_entry(entry.name))
				options.add_entry(entry);
		// Command line priority makes these values win over the entries' defaults.
		options.set_value("video", setup.video, PRIORITY_CMDLINE);
		options.set_value("debugger_font", setup.font, PRIORITY_CMDLINE);
		options.set_value("debugger_font_size", setup.font_size, PRIORITY_CMDLINE);

		// host devices come in the init phase, as the OS input modules give them
		emu_test::machine_access::set_phase(machine(), machine_phase::INIT);
		input_device &keyboard = *machine().input().device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "keyboard", nullptr);
		// Each item id is also its index in keys, so keys[ITEM_ID_F5].value is the state the input
		// system reads for F5. The device keeps the addresses of the elements, so the array has to
		// stay in place while the machine runs.
		for (int item = 1; item <= 120; ++item)
			keyboard.add_item("key " + std::to_string(item), input_item_id(item), &emu_test::fake_getstate, &keys[item]);
		emu_test::machine_access::set_phase(machine(), machine_phase::RUNNING);
		target = machine().render().ui_target();
		if (!target)
			target = machine().render().target_alloc();
		// Fixed bounds make the pixel positions in the mouse tests meaningful: (1270, 790) lies
		// just inside the bottom right corner.
		target->set_bounds(1280, 800);
		// The module is made here but not initialised. That waits for start(), so a test can look
		// at the module first or catch the error init throws.
		module.reset(DEBUG_IMGUI());
	}
	~imgui_debugger()
	{
		// The module goes while the machine and the ImGui context still exist. The sink is
		// unhooked last, before the member it points to is destroyed.
		module.reset();
		imguiDestroy();
		imguiSetSink(nullptr);
	}

	running_machine &machine() { return system.machine(); }
	// The module is held as an osd_module, and the debugger calls belong to the debug_module
	// interface, so the object must implement both.
	debug_module &debugger() { return *dynamic_cast<debug_module *>(module.get()); }
	void start() { debugger().init_debugger(machine()); }
	// One call handles the pending input and draws one frame. first marks the first call of a new
	// stop.
	void frame(bool first = false) { debugger().wait_for_debugger(system.maincpu(), first); }
	// The first frame opens the stop and makes the windows, and the second runs with them already
	// in place. Two frames are therefore counted before a test begins.
	void first_stop() { start(); frame(true); frame(); }
	bool stopped() { return system.cpu().execution_stopped(); }

	// a key held for one frame and released in the next, when ImGui reports
	// the press; the held keys stay down for both
	void press(int item, std::initializer_list<int> held = {})
	{
		// Held keys go down together with the key and stay down through the second frame, because
		// that is where the press is reported and the modifiers are looked at. Releasing them at
		// the end runs no frame, so ImGui sees that release in the next one.
		for (int other : held) keys[other].value = 1;
		keys[item].value = 1;
		frame();
		keys[item].value = 0;
		frame();
		for (int other : held) keys[other].value = 0;
	}
	// Sends character events without touching the key items, one frame for each character. Bytes
	// are cast one by one, so the text should be plain ASCII.
	void type(const std::string &text)
	{
		for (char c : text)
		{
			machine().ui_input().push_char_event(target, char32_t(c));
			frame();
		}
	}
	// The extra frame after the press lets the effects of the command show. For "print 1" this
	// makes 7 + 2 + 1 = 10 frames.
	void enter(const std::string &line) { type(line); press(ITEM_ID_ENTER); frame(); }
	// the command line's text while ImGui edits it
	std::string edited() { return std::string(GImGui->InputTextState.TextA.Data ? GImGui->InputTextState.TextA.Data : ""); }
	// Queues the events and draws nothing, so the caller must run a frame for them to count. The
	// move comes first so that ImGui has the position when the button changes.
	void mouse(int x, int y, bool down)
	{
		machine().ui_input().push_mouse_move_event(target, x, y);
		if (down) machine().ui_input().push_mouse_down_event(target, x, y);
		else machine().ui_input().push_mouse_up_event(target, x, y);
	}

	frame_sink sink;
	// Declared before module, so the machine outlives the module that works on it.
	z80_test_system system;
	std::unique_ptr<osd_module> module;
	// Items 1 to 120 are used directly as indexes, which takes 121 elements and leaves element 0
	// unused.
	emu_test::fake_item keys[121];
	render_target *target = nullptr;
};

// Turns the outcome of init into text that a table can hold. An exception of another type passes
// through and fails the test.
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

TEST(ImguiDebugger, StartNeedsTheBgfxVideoAndAnImguiContext)
{
	struct start_case { const char *video; bool context; const char *expected; };
	// "BGFX" is refused because the video name is compared with case, and "bgfx" without a context
	// gives the same message as a wrong renderer.
	const start_case cases[] = {
		{ "auto", true, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "opengl", true, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "BGFX", true, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "bgfx", false, "Error: ImGui debugger requires the BGFX renderer.\n" },
		{ "bgfx", true, "no error" },
	};
	for (const start_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.video) + (c.context ? " with a context" : " without a context"));
		debugger_setup setup;
		setup.video = c.video;
		setup.context = c.context;
		imgui_debugger debugger(setup);
		EXPECT_STREQ("imgui", debugger.module->name());
		EXPECT_STREQ("debugger", debugger.module->type());
		EXPECT_TRUE(debugger.module->probe());
		EXPECT_EQ(c.expected, fatal_text(debugger));
	}
}

TEST(ImguiDebugger, StartSetsTheKeyMapTheRepeatAndTheFont)
{
	imgui_debugger debugger;
	debugger.start();
	const ImGuiIO &io = ImGui::GetIO();
	// Pairs of an ImGui key and the input item id that serves as its index into ImGui's array of
	// key states.
	const std::pair<ImGuiKey, int> map[] = {
		{ ImGuiKey_Tab, 62 }, { ImGuiKey_LeftArrow, 80 }, { ImGuiKey_RightArrow, 81 }, { ImGuiKey_UpArrow, 82 },
		{ ImGuiKey_DownArrow, 83 }, { ImGuiKey_PageUp, 78 }, { ImGuiKey_PageDown, 79 }, { ImGuiKey_Home, 76 },
		{ ImGuiKey_End, 77 }, { ImGuiKey_Delete, 75 }, { ImGuiKey_Backspace, 61 }, { ImGuiKey_Enter, 65 },
		{ ImGuiKey_Escape, 57 }, { ImGuiKey_A, 1 }, { ImGuiKey_C, 3 }, { ImGuiKey_V, 22 }, { ImGuiKey_X, 24 },
		{ ImGuiKey_Y, 25 }, { ImGuiKey_Z, 26 } };
	for (const auto &[key, item] : map)
		EXPECT_EQ(item, io.KeyMap[key]) << "ImGui key " << key;
	// ImGui uses -1 for a key with no index, so these keys are never reported as pressed.
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_Insert]);
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_Space]);
	EXPECT_EQ(-1, io.KeyMap[ImGuiKey_KeyPadEnter]);
	// Both times are in seconds: a held key repeats after 0.4 s and then 20 times a second.
	EXPECT_FLOAT_EQ(0.4f, io.KeyRepeatDelay);
	EXPECT_FLOAT_EQ(0.05f, io.KeyRepeatRate);
}

TEST(ImguiDebugger, FontOptions)
{
	struct font_case { const char *font; const char *size; float expected; };
	// With "auto" the built-in font keeps its 13 pixels whatever the size option says, so "30"
	// changes nothing. With a font file, size 0 falls back to 12 and other sizes are taken as
	// given. The last two cases need the DejaVu file at this path.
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
		// Stops the test here if the atlas is empty, since element 0 is read next.
		ASSERT_EQ(1, atlas.Fonts.Size);
		EXPECT_EQ(c.expected, atlas.Fonts[0]->FontSize);
		EXPECT_TRUE(atlas.IsBuilt());
		// Compares two truth values. For "auto" one of the signs of the built-in font must hold;
		// for a file none may, so the data must be present, owned by the atlas and not named
		// ProggyClean.
		EXPECT_EQ(std::string(c.font) == "auto", atlas.ConfigData[0].FontData == nullptr || atlas.ConfigData[0].FontDataOwnedByAtlas == false
				|| std::string(atlas.ConfigData[0].Name).find("ProggyClean") == 0);
	}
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
	// An empty stack shows that each colour pushed while drawing was popped again.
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
	// The view's width is in whole characters: with a 7 pixel wide character, 180 / 7 is cut to 25
	// columns.
	EXPECT_EQ(int(180 / ImGui::CalcTextSize("A").x), state->visible_size().x);

	// the window is drawn with the pushed background (1, 1, 1, 0.9)
	ASSERT_GT(console->DrawList->VtxBuffer.Size, 0);
	// An alpha of 0.9 becomes 0.9 * 255 + 0.5 = 230, which is 0xe6. One vertex in that colour is
	// enough.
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
	// Confirms the starting state, so that the change below can be put down to Enter.
	ASSERT_TRUE(debugger.stopped());
	debugger.press(ITEM_ID_ENTER);
	debugger.frame();
	EXPECT_FALSE(debugger.stopped());
}

TEST(ImguiDebugger, HistoryKeepsAllButARepeatAndUpAndDownWalkIt)
{
	imgui_debugger debugger;
	debugger.first_stop();
	// Remembers the console's position, so that console_lines returns just what is printed from
	// here on.
	const u32 mark = debugger.system.console_mark();
	debugger.enter("print 1");
	debugger.enter("print 1");
	debugger.enter("print 2");
	debugger.enter("print 1");
	const std::vector<std::string> lines = debugger.system.console_lines(mark);
	std::vector<std::string> echoes;
	// Keeps the echoed commands and drops their output. The repeated command is echoed both times,
	// since leaving a repeat out of the history does not stop it from running.
	for (const std::string &line : lines)
		if (!line.empty() && line[0] == '>')
			echoes.push_back(line);
	EXPECT_EQ((std::vector<std::string>{ ">print 1", ">print 1", ">print 2", ">print 1" }), echoes);

	// three entries: print 1, print 2, print 1; walk a fresh pair
	imgui_debugger pair;
	// From here the ImGui context belongs to pair, and the first debugger runs no more frames.
	pair.first_stop();
	pair.enter("print a");
	pair.enter("print b");
	std::vector<std::string> seen;
	// With "print a" and "print b" stored, Up gives b, then a, and stays on a at the oldest entry.
	// Down gives b, then the empty line past the newest entry, and stays there.
	for (int key : { ITEM_ID_UP, ITEM_ID_UP, ITEM_ID_UP, ITEM_ID_DOWN, ITEM_ID_DOWN, ITEM_ID_DOWN })
	{
		pair.press(key);
		seen.push_back(pair.edited());
	}
	EXPECT_EQ((std::vector<std::string>{ "print b", "print a", "print a", "print b", "", "" }), seen);
}

TEST(ImguiDebugger, RunCommandsMakeTheCommandLineReadOnly)
{
	struct run_case { const char *line; bool read_only; };
	// "next" counts as a run command alone but not with an argument, while "gi" and "gtime" count
	// with one.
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
		// Marked after the command has run, so its own echo is not searched.
		const u32 mark = debugger.system.console_mark();
		debugger.enter("x");
		const std::vector<std::string> lines = debugger.system.console_lines(mark);
		// The read-only state is seen through its effect: a line that takes input echoes ">x", and
		// a read-only one swallows the typed x.
		EXPECT_EQ(!c.read_only, std::find(lines.begin(), lines.end(), ">x") != lines.end());
	}
}

TEST(ImguiDebugger, FunctionKeys)
{
	struct key_case { int item; std::vector<int> held; bool stopped; bool hard_reset; };
	// F3 with left Shift schedules a hard reset and leaves the CPU stopped. Right Shift does not
	// count as the modifier, so that case behaves like plain F3 and lets the CPU run.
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
		// The held keys come from a vector, which does not convert to the initializer_list that
		// press() takes, so they are set here around the call.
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
	// Taken after the press, so the frames it drew are already in the count.
	const int frames = debugger.sink.frames;
	debugger.debugger().debugger_update();
	// While hidden, an update draws nothing.
	EXPECT_EQ(frames, debugger.sink.frames);
	debugger.system.cpu().stop_execution();
	debugger.frame(true);
	EXPECT_EQ(frames + 1, debugger.sink.frames);
	debugger.system.cpu().resume_execution();
	debugger.debugger().debugger_update();
	// The stop ended the hiding, so an update draws again even though the CPU is running.
	EXPECT_EQ(frames + 2, debugger.sink.frames);
}

TEST(ImguiDebugger, CtrlLettersOpenNumberedWindows)
{
	imgui_debugger debugger;
	debugger.first_stop();
	// Both kinds of window share one counter, so the memory window opened second gets number 2.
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
	// Aims at the middle of the close button, a square as wide as the font size, set in from the
	// top right corner by the frame padding. With padding (4, 3) and a 13 pixel font, a 500 wide
	// window at (760, 10) gives x = 1249 and y = 19.
	const int x = int(first->Pos.x + first->Size.x - style.FramePadding.x - size / 2);
	const int y = int(first->Pos.y + style.FramePadding.y + size / 2);
	debugger.mouse(x, y, true);
	debugger.frame();
	debugger.mouse(x, y, false);
	debugger.frame();
	// The release closes the window while it is being drawn, so another frame is needed in which
	// it is no longer submitted. ImGui keeps the window object, which is why Active is checked and
	// the pointer stays usable.
	debugger.frame();
	EXPECT_FALSE(first->Active);
	EXPECT_TRUE(ImGui::FindWindowByName("2: Memory")->Active);
	// its view went back to the manager: console, disassembly, state and memory are left
	int views = 0;
	for (debug_view *view = debugger.machine().debug_view()->first_view(); view; view = view->next())
		++views;
	EXPECT_EQ(4, views);
	// Numbers are not reused: the next window is 3 although 1 has been closed.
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
	// This frame and the one after the release show that the key is lost and not merely delayed.
	debugger.frame();
	debugger.keys[ITEM_ID_F5].value = 0;
	debugger.frame();
	EXPECT_TRUE(debugger.stopped());
}

// the child region whose name begins so, inside the window of the title
ImGuiWindow *region_of(const char *title, const char *region)
{
	// ImGui names a child window after its parent, a slash and its own name, followed by an id,
	// hence the prefix match. Windows without a parent are skipped, and null means that no region
	// fits.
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
	// Lets the move reach the child region, whose Pos is used below to work out mouse positions.
	debugger.frame();
	debugger.frame();
	ImGuiWindow *const region = region_of("1: Disassembly", "##disasm_output");
	ASSERT_NE(nullptr, region);
	// The view made last is at the end of the list, so the walk ends on the new window's view and
	// not on the main disassembly. The type check guards this.
	debug_view *view = debugger.machine().debug_view()->first_view();
	while (view->next())
		view = view->next();
	ASSERT_EQ(VIEW_TYPE_DISASSEMBLY, view->type());
	const ImVec2 cell = ImGui::CalcTextSize("A");

	// a press outside, held and dragged into the region: the cursor stays
	const debug_view_xy before = view->cursor_position();
	// The window reaches from x = 760 to 1260, so this press lands outside it.
	debugger.mouse(1270, 790, true);
	debugger.frame();
	// Moves without a button event, so the button stays down. The halves aim at the middle of a
	// cell, here column 5, row 4.
	debugger.machine().ui_input().push_mouse_move_event(debugger.target, int(region->Pos.x + 5.5f * cell.x), int(region->Pos.y + 4.5f * cell.y));
	debugger.frame();
	debugger.mouse(int(region->Pos.x + 5.5f * cell.x), int(region->Pos.y + 4.5f * cell.y), false);
	debugger.frame();
	EXPECT_EQ(before, view->cursor_position());

	// a click focuses the region (ImGui focuses at the end of the frame);
	// a click in the focused region puts the cursor at column 3, row 2
	const int x = int(region->Pos.x + 3.5f * cell.x), y = int(region->Pos.y + 2.5f * cell.y);
	// The first click gives the region focus and the second sets the cursor.
	for (int click = 0; click < 2; ++click)
	{
		debugger.mouse(x, y, true);
		debugger.frame();
		debugger.mouse(x, y, false);
		debugger.frame();
	}
	// The cursor position counts from the top of the whole view, so the first visible row is added
	// to the row clicked.
	EXPECT_EQ(debug_view_xy(3, 2 + view->visible_position().y), view->cursor_position());
	EXPECT_TRUE(view->cursor_visible());

	// navigation keys reach the focused region
	struct key_case { int item; bool control; int row; };
	const int last = view->total_size().y - 1;
	// Each row follows from the one before: 2 goes to 3, 4 and back to 3, then Control with End
	// and Home jumps to the last row and to row 0. End without Control moves within the line, so
	// the row stays 0.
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

} // anonymous namespace
