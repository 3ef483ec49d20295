// The ImGui debugger: the console window with the state, disassembly and
// console views and the command line, the view windows the user opens, and
// the dialogs that mount and create media images, all rebuilt every frame
// over the emulated screen in the bgfx window.
#include "debugmodules.h"
#include "debugimgui.h"
#include "display_probe.h"

#include "osdmodkinds.h"
#include "osdobj_common.h"
#include "osdwindow.h"

#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/debugvw.h"
#include "debug/dvdisasm.h"
#include "debug/dvmemory.h"
#include "device/diimage.h"
#include "input/input.h"
#include "input/inputcode.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdepend.h"
#include "render/render.h"

#include "imagedev/floppy.h"

#include "osdcore.h"
#include "osdfile.h"
#include "zippath.h"

#include "imgui_layer.h"

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace {

// the text and background colours of the 256 attribute bytes
struct cell_colours
{
	ImU32 text[256];
	ImU32 back[256];
	bool painted[256];

	// Fills all three tables once for every attribute byte, so drawing a cell is a lookup. One
	// background bit wins, tested in the order 0x20, 0x02, 0x10: attribute 0x22 comes out yellow,
	// not pink. With none of them set, painted is false and draw_view leaves the window's own
	// background showing, while bg keeps its white for the blend below.
	cell_colours()
	{
		for (int attrib = 0; attrib < 256; ++attrib)
		{
			int bg[3] = { 0xff, 0xff, 0xff };
			int alpha = 0xe6;
			painted[attrib] = true;
			if (attrib & 0x20) { bg[0] = 0xff; bg[1] = 0xff; bg[2] = 0x00; alpha = 0xcc; }
			else if (attrib & 0x02) { bg[0] = 0xff; bg[1] = 0x80; bg[2] = 0x80; alpha = 0xcc; }
			else if (attrib & 0x10) { bg[0] = 0xd0; bg[1] = 0xd0; bg[2] = 0xd0; alpha = 0xcc; }
			else painted[attrib] = false;
			back[attrib] = IM_COL32(bg[0], bg[1], bg[2], alpha);

			int fg[3] = { 0x00, 0x00, 0x00 };
			if (attrib & 0x04) fg[2] = 0xff;
			else if (attrib & 0x01) fg[0] = 0xff;
			// Bit 0x08 fades the text halfway to its background. fg[1] is still 0 here, so bg[1] /
			// 2 is the same average as in the other two channels. Attribute 0x09, red on unpainted
			// white, becomes (255, 127, 127), and plain 0x08 becomes the grey (127, 127, 127).
			if (attrib & 0x08)
			{
				fg[0] = (bg[0] + fg[0]) / 2;
				fg[1] = bg[1] / 2;
				fg[2] = (bg[2] + fg[2]) / 2;
			}
			// Tested last because it replaces whatever text colour the bits above have produced,
			// the faded one included.
			if (attrib & 0x40) { fg[0] = 0x00; fg[1] = 0x80; fg[2] = 0x00; }
			text[attrib] = IM_COL32(fg[0], fg[1], fg[2], 0xff);
		}
	}
};

// The table is built on the first call and shared by all views, so a frame pays nothing for it
// after that.
const cell_colours &colours()
{
	static const cell_colours table;
	return table;
}

// One ImGui style entry with its colour channels from 0 to 1. update() pushes the whole list
// before it draws a window and pops as many entries at its end, so colours added here need no
// other change.
struct style_colour { ImGuiCol colour; float r, g, b, a; };

constexpr style_colour STYLE_COLOURS[] = {
	{ ImGuiCol_WindowBg, 1.0f, 1.0f, 1.0f, 0.9f },
	{ ImGuiCol_Text, 0.0f, 0.0f, 0.0f, 1.0f },
	{ ImGuiCol_TextDisabled, 0.0f, 0.0f, 1.0f, 1.0f },
	{ ImGuiCol_MenuBarBg, 0.5f, 0.5f, 0.5f, 0.8f },
	{ ImGuiCol_TitleBg, 0.6f, 0.6f, 0.8f, 0.8f },
	{ ImGuiCol_TitleBgActive, 0.7f, 0.7f, 0.95f, 0.8f },
	{ ImGuiCol_FrameBg, 0.5f, 0.5f, 0.5f, 0.8f },
	{ ImGuiCol_PopupBg, 0.8f, 0.8f, 0.8f, 0.8f },
	{ ImGuiCol_ScrollbarGrab, 0.6f, 0.6f, 0.6f, 0.8f },
	{ ImGuiCol_ScrollbarGrabHovered, 0.7f, 0.7f, 0.7f, 0.8f },
	{ ImGuiCol_ScrollbarGrabActive, 0.9f, 0.9f, 0.9f, 0.8f },
	{ ImGuiCol_Border, 0.7f, 0.7f, 0.7f, 0.8f },
};

// Ties one of ImGui's named keys to an input item id. init_debugger copies these into io.KeyMap,
// which makes io.KeysDown an array indexed by item id: handle_keys fills it that way, and the hot
// keys are asked for by ITEM_ID_ values.
struct key_mapping { ImGuiKey key; int item; };

constexpr key_mapping KEY_MAP[] = {
	{ ImGuiKey_Tab, ITEM_ID_TAB }, { ImGuiKey_LeftArrow, ITEM_ID_LEFT }, { ImGuiKey_RightArrow, ITEM_ID_RIGHT },
	{ ImGuiKey_UpArrow, ITEM_ID_UP }, { ImGuiKey_DownArrow, ITEM_ID_DOWN }, { ImGuiKey_PageUp, ITEM_ID_PGUP },
	{ ImGuiKey_PageDown, ITEM_ID_PGDN }, { ImGuiKey_Home, ITEM_ID_HOME }, { ImGuiKey_End, ITEM_ID_END },
	{ ImGuiKey_Delete, ITEM_ID_DEL }, { ImGuiKey_Backspace, ITEM_ID_BACKSPACE }, { ImGuiKey_Enter, ITEM_ID_ENTER },
	{ ImGuiKey_Escape, ITEM_ID_ESC }, { ImGuiKey_A, ITEM_ID_A }, { ImGuiKey_C, ITEM_ID_C }, { ImGuiKey_V, ITEM_ID_V },
	{ ImGuiKey_X, ITEM_ID_X }, { ImGuiKey_Y, ITEM_ID_Y }, { ImGuiKey_Z, ITEM_ID_Z },
};

// The keys whose presses also come as typed control characters: taken from
// the character queue, in the order they were typed, they are never lost
// to a press shorter than a frame, which the polled key state misses.
constexpr std::pair<char32_t, input_item_id> TYPED_KEYS[] = {
	{ 8, ITEM_ID_BACKSPACE }, { 9, ITEM_ID_TAB }, { 13, ITEM_ID_ENTER }, { 27, ITEM_ID_ESC } };

// Gives the key behind a control character, such as ITEM_ID_ENTER for 13, and ITEM_ID_INVALID for
// anything else, such as a letter, which has no key to hold down.
input_item_id typed_key(char32_t ch)
{
	for (const auto &typed : TYPED_KEYS)
		if (typed.first == ch)
			return typed.second;
	return ITEM_ID_INVALID;
}

bool starts_with(const std::string &text, const char *prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// the command lines after which the inputs stay read-only until the next stop
bool resumes(const std::string &line)
{
	// A command matches either as a whole line or by its name with a space after it, so "go 1000"
	// resumes while "gob" does not. The match is on the exact text: a leading space or a capital
	// letter defeats it.
	static const char *const exact[] = { "g", "go", "gi", "gint", "gt", "gtime", "n", "next" };
	static const char *const prefixes[] = { "g ", "go ", "gi ", "gint ", "gt ", "gtime " };
	for (const char *name : exact)
		if (line == name)
			return true;
	for (const char *prefix : prefixes)
		if (starts_with(line, prefix))
			return true;
	return false;
}

} // anonymous namespace

debug_area *dview_alloc(running_machine &machine, debug_view_type type)
{
	// The caller owns the returned record and has to delete it. The view belongs to the machine's
	// view manager, so a window closed while the machine lives must hand its view back with
	// free_view first, as update() does.
	debug_area *const area = new debug_area;
	area->view = machine.debug_view()->alloc_view(type, nullptr, area);
	area->type = type;
	area->init_width = area->init_height = 300;
	area->machine = &machine;
	if (type == VIEW_TYPE_DISASSEMBLY)
		static_cast<debug_view_disasm *>(area->view)->set_expression("curpc");
	return area;
}

namespace {

// Callback for ImGui's combo boxes, which pass the view as data and ask for the text of one row at
// a time. It answers true even for an index without a source, which then shows as an empty row.
bool get_view_source(void *data, int index, const char **text)
{
	const debug_view *const view = static_cast<const debug_view *>(data);
	const debug_view_source *const source = view->source(unsigned(index));
	*text = source ? source->name() : "";
	return true;
}

class debug_imgui : public osd_module, public debug_module
{
public:
	// Construction and init() touch neither the machine nor ImGui. The real set-up waits for
	// init_debugger, which has a machine and can test for the renderer's ImGui context.
	debug_imgui() : osd_module("debugger", "imgui") { }
	// The records left from the last machine are freed here. Only the records are deleted, so this
	// does not depend on that machine still being there.
	~debug_imgui() override { drop_areas(); }

	int init(const osd_options &) override { return 0; }
	void exit() override { }

	void init_debugger(running_machine &machine) override;
	void wait_for_debugger(device_t &device, bool firststop) override;
	void debugger_update() override;

private:
	void update();
	void draw_console();
	void handle_console(running_machine *machine);
	static int history_set(ImGuiInputTextCallbackData *data);
	void handle_keys();
	void handle_mouse();
	void handle_mouse_views();
	void handle_keys_views();
	void update_cpu_view(device_t *device);
	void draw_disasm(debug_area *area, bool *open);
	void draw_memory(debug_area *area, bool *open);
	void draw_bpoints(debug_area *area, bool *open);
	void draw_log(debug_area *area, bool *open);
	void add_window(debug_view_type type, int n, const char *suffix, const char *input, bool follow_end);
	void add_disasm(int n) { add_window(VIEW_TYPE_DISASSEMBLY, n, ": Disassembly", "curpc", false); }
	void add_memory(int n) { add_window(VIEW_TYPE_MEMORY, n, ": Memory", "0", false); }
	void add_bpoints(int n) { add_window(VIEW_TYPE_BREAKPOINTS, n, ": Breakpoints", "", false); }
	void add_wpoints(int n) { add_window(VIEW_TYPE_WATCHPOINTS, n, ": Watchpoints", "", false); }
	void add_log(int n) { add_window(VIEW_TYPE_LOG, n, ": Error log", "", true); }
	// the region under a view window's controls
	void draw_output(debug_area *area, const char *child, bool expression_changed = false);
	// the expression box; true when Enter was pressed in it
	bool expression_box(debug_area *area);
	// the source chosen in the window's combo box, set in every frame
	static void select_source(debug_area *area);
	// Debug interface of the CPU the debugger currently shows, or null when there is none. Look it
	// up again in each pass rather than keep it, since commands can change the visible CPU.
	device_debug *visible_debug() const;
	void frame(std::uint16_t width, std::uint16_t height);
	void ui_target_size(std::uint16_t &width, std::uint16_t &height) const;
	void cursor_to_mouse(debug_area *area, bool new_press);
	// Forgets the windows' records; their views are the view manager's,
	// which frees them with its machine.
	void drop_areas();

	enum class file_entry_kind { DRIVE = 0, DIR = 1, FILE = 2 };
	// one line of the mount dialog's list
	struct file_entry
	{
		file_entry_kind kind;
		std::string name;
		std::string full_path;
	};
	// one choice of the create dialog's format box
	struct image_type_entry
	{
		floppy_image_format_t *format;
		std::string name;
		std::string description;
	};

	void draw_images_menu();
	// the modal popup of the name when it is open, with an image device to act on
	bool begin_dialog(const char *name);
	void refresh_filelist();
	void draw_mount_dialog(const char *name);
	void mount_image();
	void refresh_typelist();
	void draw_create_dialog(const char *name);
	void create_image();
	// creates the file at m_path unless something is there; asks over a file
	void create_unless_there();
	// false, with m_path unchanged, when the path does not fit
	bool set_path(const std::string &path);
	// the drive behind the dialog's image when it takes floppy formats
	floppy_image_device *dialog_floppy() const;

	// The machine of the latest init_debugger call, null until then. debugger_update tests it,
	// because it can be called before there is a machine to draw for.
	running_machine *m_machine = nullptr;
	std::int32_t m_mouse_x = 0, m_mouse_y = 0;
	bool m_mouse_button = false;
	// The button as the previous pass left it. handle_mouse saves it before it takes a new sample,
	// and handle_mouse_views compares the two to tell a fresh press from a held button.
	bool m_prev_mouse_button = false;
	// Set when a command, key or menu item lets the CPU run, and cleared at the first call of the
	// next stop. While it is set the command line and the expression boxes are read-only.
	bool m_running = false;
	// Set by "Run and hide debugger": debugger_update then draws nothing while the machine runs.
	// Any call of wait_for_debugger clears it, so the windows come back at the next stop.
	bool m_hide = false;
	// Number of the last view window opened. It goes up and is not lowered when a window closes,
	// because the number begins the window's title and ImGui tells windows apart by title.
	int m_window_count = 0;
	bool m_has_images = false;
	// True while the three main views exist. draw_console uses them without a null test, so no
	// frame may be built before this is set.
	bool m_views_created = false;
	// The character typed in this pass, or 0 for none. handle_keys sets it and frame() passes it
	// to ImGui, so at most one character reaches ImGui in a pass.
	std::uint8_t m_key_char = 0;
	// the key a typed control character holds down for this frame
	input_item_id m_typed_key = ITEM_ID_INVALID;
	// the host types those keys: their polled state is not looked at
	bool m_keys_typed = false;
	// Size of one character cell, measured anew in each update(). It is zero until the first
	// frame, which is why handle_mouse_views tests it before anything divides by it.
	ImVec2 m_char_size;
	std::string m_font_name;
	float m_font_size = 0.0f;
	// The device the open dialog acts on. It points into the running machine, so init_debugger
	// clears it, and begin_dialog then closes a popup that is still open from the machine before.
	device_image_interface *m_dialog_image = nullptr;
	// Asks for the list to be read again when the mount dialog is next drawn. Code that runs while
	// the list is being walked has to set this flag instead of calling refresh_filelist itself.
	bool m_filelist_refresh = false;
	// Carries the menu click to the place in draw_console where the popup is opened and drawn.
	// m_create_open does the same for the create dialog.
	bool m_mount_open = false;
	bool m_create_open = false;
	bool m_create_confirm = false;
	std::vector<file_entry> m_filelist;
	// why the dialog's place cannot be listed or its file was not mounted
	std::string m_dialog_message;
	std::vector<image_type_entry> m_typelist;
	// Points into m_filelist, so it has to be cleared whenever that vector is cleared or refilled.
	// Null means that nothing is selected, and OK then does nothing.
	file_entry *m_selected_file = nullptr;
	// Index into m_typelist, kept from one dialog to the next while it still fits the list.
	// refresh_typelist sets it back to 0 when it does not.
	int m_format_index = 0;
	// The text field of both dialogs: the folder or archive being listed in one, the file to
	// create in the other. The menu fills it again each time it opens a dialog.
	char m_path[1024] = { };

	std::vector<debug_area *> view_list;
	debug_area *view_main_console = nullptr;
	debug_area *view_main_disasm = nullptr;
	debug_area *view_main_regs = nullptr;
	// Place in the console's history, from 0 for the oldest line up to the history's size. The
	// size itself stands for the empty line after the newest entry.
	int history_pos = 0;
	// the module whose frame is being built, for ImGui's callbacks
	static debug_imgui *s_current;
};

debug_imgui *debug_imgui::s_current = nullptr;

void debug_imgui::drop_areas()
{
	for (debug_area *area : view_list)
		delete area;
	view_list.clear();
	// The three main areas are not in view_list and are freed on their own. Each pointer is
	// cleared, so a second call, such as the destructor's, finds only null pointers to delete.
	for (debug_area **area : { &view_main_console, &view_main_disasm, &view_main_regs })
	{
		delete *area;
		*area = nullptr;
	}
	// Makes the next first stop allocate the main views again, for the machine that is current by
	// then.
	m_views_created = false;
}

void debug_imgui::init_debugger(running_machine &machine)
{
	// a machine before this one took its views and its image devices with it
	drop_areas();
	// The image, the selected entry and the formats in m_typelist all point to things of the
	// previous machine or into the list, so they go together before the new machine is taken on.
	m_dialog_image = nullptr;
	m_selected_file = nullptr;
	m_filelist.clear();
	m_typelist.clear();
	m_machine = &machine;
	m_mouse_button = false;
	const char *const video = machine.options().value("video");
	// the views are drawn into the ImGui context of the bgfx renderer: without it there is nothing to draw into
	if (!video || std::strcmp(video, "bgfx") != 0)
		throw emu_fatalerror("Error: ImGui debugger requires the BGFX renderer.\n");
	if (!ImGui::GetCurrentContext())
	{
		// a bgfx window needs a display to be made on
		if (const std::string fault = display_probe::window_fault(); !fault.empty())
			throw emu_fatalerror("The ImGui debugger needs a display, and %s: -debugger gdbstub (a GDB client over TCP) or -debugger none needs none\n", fault);
		throw emu_fatalerror("Error: ImGui debugger requires the BGFX renderer.\n");
	}

	for (device_t &device : device_iterator(machine.root_device()))
	{
		device_image_interface *image = nullptr;
		if (device.interface(image))
			m_has_images = true;
	}

	ImGuiIO &io = ImGui::GetIO();
	for (const key_mapping &mapping : KEY_MAP)
		io.KeyMap[mapping.key] = mapping.item;
	io.KeyRepeatDelay = 0.4f;
	io.KeyRepeatRate = 0.05f;

	const char *const font = machine.options().value("debugger_font");
	m_font_name = font ? font : "auto";
	// A size of 0 stands for the default of 12.
	const float size = machine.options().float_value("debugger_font_size");
	m_font_size = size != 0.0f ? size : 12.0f;

	// The fonts already in the shared context are dropped, so the debugger's font becomes the
	// first one in the list, which is the one ImGui draws with by default.
	io.Fonts->Clear();
	if (m_font_name != "auto")
	{
		// ImGui takes a file it cannot open for a fault of the program
		std::FILE *const file = osd_file::open_stream(m_font_name, "rb");
		if (file)
		{
			std::fclose(file);
			io.Fonts->AddFontFromFileTTF(m_font_name.c_str(), m_font_size);
		}
		else
			osd_printf_warning("Debugger font file %s not found: using the built-in font\n", m_font_name);
	}
	// Reached with an empty list for "auto", for a file that is not there and for one that ImGui
	// would not load. Without any font ImGui has no characters to measure, and the views are laid
	// out by character size.
	if (io.Fonts->Fonts.empty())
		io.Fonts->AddFontDefault();
	imguiCreate(18.0f, nullptr);
}

void debug_imgui::handle_mouse()
{
	// This has to come before the new sample is stored, or both values would be the same and no
	// press would ever look new.
	m_prev_mouse_button = m_mouse_button;
	s32 x = 0, y = 0;
	bool button = false;
	m_machine->ui_input().find_mouse(&x, &y, &button);
	m_mouse_x = x;
	m_mouse_y = y;
	m_mouse_button = button;
}

device_debug *debug_imgui::visible_debug() const
{
	device_t *const cpu = m_machine->debugger()->cpu().visible_cpu();
	return cpu ? cpu->debug() : nullptr;
}

void debug_imgui::ui_target_size(std::uint16_t &width, std::uint16_t &height) const
{
	const render_target *const target = m_machine->render().ui_target();
	// Without a target the size is zero, which leads into the fallback below. If there is no
	// window either, zero is what the caller gets.
	width = target ? std::uint16_t(target->width()) : 0;
	height = target ? std::uint16_t(target->height()) : 0;
	// Until the machine draws its first frame the target has no size, and
	// ImGui finds nothing under a pointer outside its display: the window's
	// own size, in whose pixels the pointer comes, stands in for it.
	if ((!width || !height) && !osd_common_t::s_window_list.empty())
	{
		const osd_dim size = osd_common_t::s_window_list.front()->get_size();
		// The window's size is a signed int, so it is limited to what 16 bits can hold: 70000
		// becomes 65535 instead of wrapping round to 4464.
		width = std::uint16_t(std::clamp(size.width, 0, 0xffff));
		height = std::uint16_t(std::clamp(size.height, 0, 0xffff));
	}
}

void debug_imgui::frame(std::uint16_t width, std::uint16_t height)
{
	// Needs handle_mouse and handle_keys to have run in this pass, since the pointer, the button
	// and the character come from them. All ImGui windows have to be made inside update(), between
	// the begin and the end of the frame.
	imguiBeginFrame(m_mouse_x, m_mouse_y, m_mouse_button ? 1 : 0, 0, width, height, m_key_char, 255);
	update();
	imguiEndFrame();
}

void debug_imgui::wait_for_debugger(device_t &device, bool firststop)
{
	// One pass of the stopped debugger, repeated by the caller while the stop lasts. Input is
	// taken first, then the command entered in an earlier frame is run, then the frame is built.
	// The view handlers come last because they use the positions and the focus that the frame has
	// just recorded.
	std::uint16_t width, height;
	ui_target_size(width, height);
	if (firststop)
	{
		// The main views are made at the first stop rather than in init_debugger. Later stops of
		// the same machine find the flag set and keep the views, with their console history.
		if (!m_views_created)
		{
			running_machine &machine = device.machine();
			view_main_console = dview_alloc(machine, VIEW_TYPE_CONSOLE);
			view_main_console->title = "VEXO Debugger";
			view_main_console->init_width = 500;
			view_main_console->init_height = 200;
			view_main_console->follow_end = true;
			view_main_disasm = dview_alloc(machine, VIEW_TYPE_DISASSEMBLY);
			view_main_disasm->title = "Main Disassembly";
			view_main_disasm->init_width = 500;
			view_main_disasm->init_height = 200;
			view_main_regs = dview_alloc(machine, VIEW_TYPE_STATE);
			view_main_regs->title = "Main State";
			view_main_regs->init_width = 180;
			view_main_regs->init_height = 440;
			view_main_console->input[0] = '\0';
			m_views_created = true;
		}
		// Throws away input queued while the machine ran, so that keys meant for the emulated
		// system are not taken as debugger commands.
		m_machine->ui_input().reset();
		m_running = false;
	}
	m_hide = false;
	// the machine polls the host's pointer once a frame, and a stop runs no
	// frame: the debugger polls it itself, or no click would reach its windows
	m_machine->osd().input_update();
	handle_mouse();
	handle_keys();
	handle_console(m_machine);
	// Runs after handle_console and before the frame, so the disassembly and state shown in this
	// frame are those of the device that stopped.
	update_cpu_view(&device);
	frame(width, height);
	handle_mouse_views();
	handle_keys_views();
	// what was typed and not taken yet waits for the next frame
	device.machine().osd().update(false);
}

void debug_imgui::debugger_update()
{
	// before the first stop there are no main views to draw (a system without a CPU never stops)
	if (!m_machine || !m_views_created || m_machine->phase() != machine_phase::RUNNING || !m_machine->debugger()
			|| m_machine->debugger()->cpu().execution_stopped() || m_hide)
		return;
	std::uint16_t width, height;
	ui_target_size(width, height);
	// While the machine runs, only input and drawing are done. A command entered now stays
	// pending, because handle_console is called from wait_for_debugger alone.
	handle_mouse();
	handle_keys();
	frame(width, height);
}

void debug_imgui::handle_keys()
{
	// The focused flags were recorded by draw_view in an earlier frame. The main disassembly wins
	// over the view windows, and a null focus means that typed characters go to ImGui alone.
	debug_area *focus = nullptr;
	for (debug_area *area : view_list)
		if (area->focused)
			focus = area;
	if (view_main_disasm && view_main_disasm->focused)
		focus = view_main_disasm;

	ImGuiIO &io = ImGui::GetIO();
	input_manager &input = m_machine->input();
	// Reads the current state of one key of the first keyboard through the input system. This is
	// the polled state, so a key pressed and let go between two passes is not seen here.
	auto held = [&input] (input_item_id item) { return input.code_value(input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, item)) != 0; };
	io.KeyCtrl = held(ITEM_ID_LCONTROL);
	io.KeyShift = held(ITEM_ID_LSHIFT);
	io.KeyAlt = held(ITEM_ID_LALT);
	// ImGui works out presses from this array when the next frame begins. The IsKeyPressed tests
	// further down therefore see the keys as they stood at the last frame, while IsKeyDown reads
	// what is stored here.
	for (int n = 1; n <= 120; ++n)
		io.KeysDown[n] = held(input_item_id(n));

	m_key_char = 0;
	// a typed key goes up for a frame before the next event is taken, so
	// that two presses in a row are two
	bool const typed_last = m_typed_key != ITEM_ID_INVALID;
	m_typed_key = ITEM_ID_INVALID;
	// a typed key's polled press would come before what was typed ahead of it
	ui_event event;
	if (m_keys_typed || typed_last || m_machine->ui_input().peek_event(&event))
		for (const auto &typed : TYPED_KEYS)
			io.KeysDown[typed.second] = false;
	// Takes events up to the first character and leaves the rest queued. After a typed key nothing
	// is taken for one pass: two quick Backspaces give down, up, down, up over four passes, which
	// ImGui counts as two presses.
	while (!typed_last && m_machine->ui_input().pop_event(&event))
	{
		// a click shorter than a pass is let go of by the next sample: its
		// press holds for this pass, so that ImGui sees the click
		if (event.kind == ui_event_kind::MOUSE_DOWN)
		{
			m_mouse_button = true;
			m_mouse_x = event.mouse_x;
			m_mouse_y = event.mouse_y;
			continue;
		}
		if (event.kind != ui_event_kind::CHAR)
			continue;
		m_key_char = std::uint8_t(event.ch);
		// The focused view is given the character as well as ImGui, so that a view which can be
		// edited receives what is typed over it.
		if (focus)
			focus->view->process_char(m_key_char);
		// with Control held the character is a Ctrl+letter's
		if (!io.KeyCtrl && !held(ITEM_ID_RCONTROL))
		{
			// Ctrl+M, the key for a new memory window, also arrives as character 13. Without the
			// test for Control it would press Enter in the command line too.
			m_typed_key = typed_key(event.ch);
			if (m_typed_key != ITEM_ID_INVALID)
			{
				io.KeysDown[m_typed_key] = true;
				m_keys_typed = true;
			}
		}
		return;
	}

	device_debug *const debug = visible_debug();
	// The false turns key repeat off, so a held F11 makes one step and not a run of them.
	auto pressed = [] (int item) { return ImGui::IsKeyPressed(item, false); };
	if (pressed(ITEM_ID_F3))
	{
		if (ImGui::IsKeyDown(ITEM_ID_LSHIFT))
			m_machine->schedule_hard_reset();
		else
		{
			m_machine->schedule_soft_reset();
			if (debug) debug->go();
		}
	}
	// The go keys lock the inputs through m_running even when no CPU is visible. F8 and the step
	// keys leave it alone, so the command line stays open for typing while they run.
	if (pressed(ITEM_ID_F5)) { if (debug) debug->go(); m_running = true; }
	if (pressed(ITEM_ID_F6)) { if (debug) debug->go_next_device(); m_running = true; }
	if (pressed(ITEM_ID_F7)) { if (debug) debug->go_interrupt(-1); m_running = true; }
	if (pressed(ITEM_ID_F8) && debug) debug->go_vblank();
	if (pressed(ITEM_ID_F9) && debug) debug->single_step_out();
	if (pressed(ITEM_ID_F10) && debug) debug->single_step_over(1);
	if (pressed(ITEM_ID_F11) && debug) debug->single_step(1);
	if (pressed(ITEM_ID_F12)) { if (debug) debug->go(); m_hide = true; }
	const bool ctrl = ImGui::IsKeyDown(ITEM_ID_LCONTROL);
	if (pressed(ITEM_ID_D) && ctrl) add_disasm(++m_window_count);
	if (pressed(ITEM_ID_M) && ctrl) add_memory(++m_window_count);
	if (pressed(ITEM_ID_B) && ctrl) add_bpoints(++m_window_count);
	if (pressed(ITEM_ID_W) && ctrl) add_wpoints(++m_window_count);
	if (pressed(ITEM_ID_L) && ctrl) add_log(++m_window_count);
}

void debug_imgui::handle_console(running_machine *machine)
{
	debug_area *const console = view_main_console;
	if (!console || !console->command_pending || console->type != VIEW_TYPE_CONSOLE)
		return;
	// A line with text is a command for the debugger console. An empty line entered with Enter
	// single-steps the visible CPU, if there is one.
	if (console->input[0])
	{
		const std::string line(console->input);
		// a command that resumes the CPU has a frame drawn before it returns,
		// which must find the command line empty
		console->input[0] = '\0';
		console->command_pending = false;
		machine->debugger()->console().execute_command(line, true);
		if (resumes(line))
			m_running = true;
		// A command repeated directly after itself is stored once: "s", "s", "g" leaves "s", "g"
		// in the history, while "s", "g", "s" keeps all three.
		if (line != console->last_command)
		{
			console->history.push_back(line);
			console->last_command = line;
		}
	}
	else if (device_debug *const debug = visible_debug())
		debug->single_step(1);
	console->command_pending = false;
	// Puts the position after the newest entry, so the next Up key brings back the line just
	// entered.
	history_pos = int(console->history.size());
}

int debug_imgui::history_set(ImGuiInputTextCallbackData *data)
{
	// ImGui calls this as a plain function and draw_console gives it no user data, so the module
	// comes from s_current, which update() sets before anything is drawn.
	debug_imgui *const module = s_current;
	debug_area *const console = module ? module->view_main_console : nullptr;
	if (!console || console->history.empty())
		return 0;
	int &history_pos = module->history_pos;
	const int count = int(console->history.size());
	if (data->EventKey == ImGuiKey_UpArrow)
	{
		if (history_pos > 0)
			--history_pos;
	}
	else if (data->EventKey == ImGuiKey_DownArrow)
	{
		if (history_pos < count)
			++history_pos;
	}
	// With three entries the position rests at 3. Up moves it to 2 and shows the newest line, and
	// Down goes back to 3 and clears the field. At either end the position stays where it is.
	if (history_pos == count)
	{
		data->BufTextLen = 0;
		data->Buf[0] = '\0';
	}
	else
	{
		const std::string &entry = console->history[std::size_t(history_pos)];
		// Cuts an entry that is longer than the field, with one byte kept for the terminator.
		const std::size_t length = std::min<std::size_t>(entry.size(), std::size_t(data->BufSize - 1));
		std::memcpy(data->Buf, entry.data(), length);
		data->Buf[length] = '\0';
		data->BufTextLen = int(length);
	}
	// Puts the cursor at the end with nothing selected. ImGui takes over the new text only when
	// BufDirty is set.
	data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
	data->BufDirty = true;
	return 0;
}

void debug_imgui::update_cpu_view(device_t *device)
{
	// Only the two main views follow the device that stopped. Windows opened by the user keep the
	// source chosen in their own combo box, and a device without a matching source leaves the view
	// as it was.
	for (debug_area *area : { view_main_disasm, view_main_regs })
		if (area)
			if (const debug_view_source *const source = area->view->source_for_device(device))
				area->view->set_source(*source);
}

void debug_imgui::update()
{
	s_current = this;
	for (const style_colour &colour : STYLE_COLOURS)
		ImGui::PushStyleColor(colour.colour, ImVec4(colour.r, colour.g, colour.b, colour.a));
	m_char_size = ImGui::CalcTextSize("A");
	// Drawn before the walk over view_list, because its menu can add windows: growing the vector
	// inside the loop would invalidate the iterator. A window added there is drawn in this same
	// frame.
	draw_console();

	debug_area *closed = nullptr;
	for (debug_area *area : view_list)
	{
		bool open = true;
		switch (area->type)
		{
		case VIEW_TYPE_DISASSEMBLY: draw_disasm(area, &open); break;
		case VIEW_TYPE_MEMORY: draw_memory(area, &open); break;
		case VIEW_TYPE_LOG: draw_log(area, &open); break;
		case VIEW_TYPE_BREAKPOINTS:
		case VIEW_TYPE_WATCHPOINTS: draw_bpoints(area, &open); break;
		default: break;
		}
		// The record is only noted here and removed after the loop, since erasing it now would
		// break the iteration. At most one window is removed in a frame.
		if (!open)
			closed = area;
	}
	if (closed)
	{
		// The order matters: the entry leaves the list, then the view is freed through the
		// record's pointer, and the record goes last.
		view_list.erase(std::find(view_list.begin(), view_list.end(), closed));
		m_machine->debug_view()->free_view(*closed->view);
		delete closed;
	}
	ImGui::PopStyleColor(int(std::size(STYLE_COLOURS)));
}

void debug_imgui::draw_console()
{
	const float line = ImGui::GetTextLineHeight();
	// The condition Once applies this size the first time only, after which the user's own
	// resizing stands. With the sizes set at the first stop it is 680 wide and 400 plus three text
	// lines high.
	ImGui::SetNextWindowSize(ImVec2(float(view_main_disasm->init_width + view_main_regs->init_width),
			float(view_main_console->init_height + view_main_disasm->init_height) + 3 * line), ImGuiCond_Once);
	if (!ImGui::Begin(view_main_console->title.c_str(), nullptr,
			ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
	{
		// ImGui requires End even when Begin returns false. Returning here also leaves out the
		// code that opens and draws the dialogs.
		ImGui::End();
		return;
	}
	if (ImGui::BeginMenuBar())
	{
		if (ImGui::BeginMenu("Debug"))
		{
			device_debug *const debug = visible_debug();
			if (ImGui::MenuItem("New disassembly window", "Ctrl+D")) add_disasm(++m_window_count);
			if (ImGui::MenuItem("New memory window", "Ctrl+M")) add_memory(++m_window_count);
			if (ImGui::MenuItem("New breakpoints window", "Ctrl+B")) add_bpoints(++m_window_count);
			if (ImGui::MenuItem("New watchpoints window", "Ctrl+W")) add_wpoints(++m_window_count);
			if (ImGui::MenuItem("New log window", "Ctrl+L")) add_log(++m_window_count);
			ImGui::Separator();
			if (ImGui::MenuItem("Run", "F5")) { if (debug) debug->go(); m_running = true; }
			if (ImGui::MenuItem("Go to next CPU", "F6")) { if (debug) debug->go_next_device(); m_running = true; }
			if (ImGui::MenuItem("Run until next interrupt", "F7")) { if (debug) debug->go_interrupt(-1); m_running = true; }
			if (ImGui::MenuItem("Run until VBLANK", "F8") && debug) debug->go_vblank();
			if (ImGui::MenuItem("Run and hide debugger", "F12")) { if (debug) debug->go(); m_hide = true; }
			ImGui::Separator();
			if (ImGui::MenuItem("Single step", "F11") && debug) debug->single_step(1);
			if (ImGui::MenuItem("Step over", "F10") && debug) debug->single_step_over(1);
			if (ImGui::MenuItem("Step out", "F9") && debug) debug->single_step_out();
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Window"))
		{
			if (ImGui::MenuItem("Show all"))
				for (debug_area *area : view_list)
					ImGui::SetWindowCollapsed(area->title.c_str(), false);
			ImGui::Separator();
			for (debug_area *area : view_list)
				if (ImGui::MenuItem(area->title.c_str(), nullptr, !area->collapsed))
					ImGui::SetWindowCollapsed(area->title.c_str(), false);
			ImGui::EndMenu();
		}
		if (m_has_images)
			draw_images_menu();
		ImGui::EndMenuBar();
	}

	ImGui::BeginChild("##state_output", ImVec2(180, ImGui::GetWindowHeight() - 4 * line), false);
	draw_view(view_main_regs, false);
	ImGui::EndChild();
	ImGui::SameLine();
	ImGui::BeginChild("##right_side", ImVec2(ImGui::GetWindowWidth() - ImGui::GetCursorPosX() - 8, ImGui::GetWindowHeight() - 2 * line), false);
	{
		// The two panes share what is left after four text lines, and the console gives up one
		// more for the command line. With a height of 400 and lines of 13, half is 174 and the
		// console gets 161.
		const float half = (ImGui::GetWindowHeight() - 4 * line) / 2;
		ImGui::BeginChild("##disasm_output", ImVec2(ImGui::GetWindowWidth() - ImGui::GetCursorPosX() - 8, half), false);
		draw_view(view_main_disasm, false);
		ImGui::EndChild();
		ImGui::Separator();
		ImGui::BeginChild("##console_output", ImVec2(ImGui::GetWindowWidth() - ImGui::GetCursorPosX() - 8, half - line), false);
		draw_view(view_main_console, false);
		ImGui::EndChild();
		ImGui::Separator();

		ImGui::PushItemWidth(-1);
		ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory;
		if (m_running)
			flags |= ImGuiInputTextFlags_ReadOnly;
		// Enter only marks the line as pending. It is run by handle_console in a later pass,
		// outside the ImGui frame, since a command may itself cause a frame to be drawn.
		if (ImGui::InputText("##console_input", view_main_console->input, sizeof(view_main_console->input), flags, history_set))
			view_main_console->command_pending = true;
		// Only the window and its child regions count: taking the focus
		// back from an open menu or dialog would close it.
		if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy) && !ImGui::IsAnyItemActive()
				&& !ImGui::IsMouseClicked(0))
			ImGui::SetKeyboardFocusHere(-1);
		// The popup is opened here, not in the menu item, because ImGui forms a popup's identity
		// from the window that is current: OpenPopup and BeginPopupModal have to be called at the
		// same level to mean the same popup.
		if (m_mount_open)
		{
			ImGui::OpenPopup("Mount Image");
			m_mount_open = false;
		}
		if (m_create_open)
		{
			ImGui::OpenPopup("Create Image");
			m_create_open = false;
		}
		draw_mount_dialog("Mount Image");
		draw_create_dialog("Create Image");
		ImGui::PopItemWidth();
	}
	ImGui::EndChild();
	ImGui::End();
}

} // anonymous namespace

void draw_view(debug_area *area, bool expression_changed)
{
	// Draws one debug view into the current ImGui window. ImGui supplies the scroll position, the
	// view supplies a grid of characters for just the visible part, and the cells are painted
	// straight into the draw list. It also records the position, size and focus that the mouse and
	// key handlers read afterwards.
	ImDrawList *const draw_list = ImGui::GetWindowDrawList();
	const ImVec2 size = ImGui::CalcTextSize("A");
	const float w = size.x, h = size.y;
	debug_view &view = *area->view;
	view.begin_update();
	const debug_view_xy total = view.total_size();
	view.end_update();
	const bool memory = area->type == VIEW_TYPE_MEMORY;

	ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
	if (expression_changed)
	{
		// A new expression has moved the view to another row. The cursor goes to the start of that
		// row, and the scroll is moved along, because further down the scroll position decides
		// which row is on top. A memory view is not scrolled by ImGui and keeps the position it
		// has chosen itself.
		if (view.cursor_supported())
		{
			view.set_cursor_visible(true);
			view.set_cursor_position(debug_view_xy(0, view.visible_position().y));
		}
		if (!memory)
			ImGui::SetScrollY(float(view.visible_position().y) * h);
	}

	const ImVec2 origin = ImGui::GetCursorScreenPos();
	area->content_x = int(origin.x);
	area->content_y = int(origin.y);
	const ImVec2 avail = ImGui::GetContentRegionAvail();
	area->pixel_width = avail.x;
	area->pixel_height = avail.y;
	area->focused = ImGui::IsWindowFocused();
	// Moving the layout cursor below the last row tells ImGui how high the content is, which gives
	// the scrollbar its range although only the visible rows are drawn. This has to follow the
	// reading of origin and avail above.
	if (!memory)
		ImGui::SetCursorPosY(float(total.y) * h);

	// A width of 500 with characters 7 wide gives 71 whole columns. The height gets one row more
	// than fits, so that a line cut by the bottom edge is drawn as well: 200 with lines of 13
	// gives 16. A font size of zero gives an empty view instead of a division by zero.
	const int columns = w > 0 ? int(area->pixel_width / w) : 0;
	const int rows = h > 0 ? int(area->pixel_height / h) + 1 : 0;
	view.set_visible_size(debug_view_xy(columns > 0 ? columns : 0, rows > 0 ? rows : 0));
	const float scroll = ImGui::GetScrollY();
	// Turns the scroll offset into the first row to show: 39 pixels with lines of 13 make row 3.
	// It comes before viewdata() is read, so the cells match the position.
	if (!memory && h > 0)
		view.set_visible_position(debug_view_xy(0, int(scroll / h)));

	const cell_colours &table = colours();
	const debug_view_xy visible = view.visible_size();
	const debug_view_char *cell = view.viewdata();
	const std::size_t cells = view.viewdata_size();
	// The origin moves up as the window scrolls, so adding the scroll back gives the fixed upper
	// edge of the visible part.
	const float top = float(area->content_y) + scroll;
	for (int r = 0; r < visible.y; ++r)
	{
		const float y = top + float(r) * h;
		for (int c = 0; c < visible.x; ++c, ++cell)
		{
			// Keeps the walk inside the data when the view holds fewer cells than its visible size
			// promises. Later rows start beyond the limit too and stop at their first cell.
			if (std::size_t(r) * std::size_t(visible.x) + std::size_t(c) >= cells)
				break;
			const float x = float(area->content_x) + float(c) * w;
			if (table.painted[cell->attrib])
				draw_list->AddRectFilled(ImVec2(x + 1, y), ImVec2(x + 1 + w, y + h), table.back[cell->attrib]);
			// The cell's byte is passed as a range of one character, since no terminator follows
			// it.
			const char *const text = reinterpret_cast<const char *>(&cell->byte);
			draw_list->AddText(ImVec2(x, y), table.text[cell->attrib], text, text + 1);
		}
	}

	if (area->focused)
		draw_list->AddRect(ImVec2(float(area->content_x), top), ImVec2(float(area->content_x) + area->pixel_width, top + area->pixel_height),
				IM_COL32(0x7f, 0x7f, 0x7f, 0x4c), 0.0f, 0, 1.0f);
	// Following the end takes two frames: if the view stands at its end now, the next frame
	// scrolls to wherever the end is by then. A user who scrolls up clears the condition and is
	// left there until back at the bottom.
	if (area->scroll_to_end)
		ImGui::SetScrollY(ImGui::GetScrollMaxY());
	area->scroll_to_end = false;
	if (area->follow_end && (ImGui::GetScrollY() == ImGui::GetScrollMaxY() || ImGui::GetScrollMaxY() < 0))
		area->scroll_to_end = true;
	ImGui::PopStyleVar(2);
}

namespace {

void debug_imgui::add_window(debug_view_type type, int n, const char *suffix, const char *input, bool follow_end)
{
	debug_area *const area = dview_alloc(*m_machine, type);
	// The title, such as "3: Memory", is also ImGui's identity for the window, so the number must
	// differ from that of any open window.
	area->title = std::to_string(n) + suffix;
	area->content_x = area->content_y = 0;
	area->init_width = 500;
	area->init_height = 300;
	area->source_index = 0;
	area->follow_end = follow_end;
	// At most one byte less than the field is copied. The texts passed in are short, so strncpy
	// pads the rest with zeros and the field ends properly.
	std::strncpy(area->input, input, sizeof(area->input) - 1);
	view_list.push_back(area);
}

bool debug_imgui::expression_box(debug_area *area)
{
	ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll;
	// While the CPU runs the box can be read but not edited.
	if (m_running)
		flags |= ImGuiInputTextFlags_ReadOnly;
	return ImGui::InputText("##addr", area->input, sizeof(area->input), flags);
}

void debug_imgui::select_source(debug_area *area)
{
	debug_view &view = *area->view;
	// An index outside the list leaves the view on its present source, which also covers a view
	// that has no sources at all.
	if (area->source_index >= 0 && std::size_t(area->source_index) < view.source_count())
		view.set_source(*view.source(unsigned(area->source_index)));
}

void debug_imgui::draw_output(debug_area *area, const char *child, bool expression_changed)
{
	// The height is what remains below the layout cursor, less one text line, so this has to be
	// called after the window's other controls have been placed.
	ImGui::BeginChild(child, ImVec2(ImGui::GetWindowWidth() - 16, ImGui::GetWindowHeight() - ImGui::GetTextLineHeight() - ImGui::GetCursorPosY()), false);
	draw_view(area, expression_changed);
	ImGui::EndChild();
}

// the window of a view with its size on first sight; false when there is nothing to draw into
bool begin_view_window(debug_area *area, bool *open, ImGuiWindowFlags flags)
{
	ImGui::SetNextWindowSize(ImVec2(float(area->init_width), float(area->init_height) + ImGui::GetTextLineHeight()), ImGuiCond_Once);
	if (!ImGui::Begin(area->title.c_str(), open, flags))
	{
		area->collapsed = true;
		// Begin and End are paired here for a window that is not drawn, so the caller just
		// returns. When the result is true, the caller has to call End itself.
		ImGui::End();
		return false;
	}
	area->collapsed = false;
	return true;
}

void debug_imgui::draw_bpoints(debug_area *area, bool *open)
{
	if (!begin_view_window(area, open, 0))
		return;
	draw_output(area, "##break_output");
	ImGui::End();
}

void debug_imgui::draw_log(debug_area *area, bool *open)
{
	if (!begin_view_window(area, open, 0))
		return;
	draw_output(area, "##log_output");
	ImGui::End();
}

void debug_imgui::draw_disasm(debug_area *area, bool *open)
{
	debug_view_disasm &view = *static_cast<debug_view_disasm *>(area->view);
	if (!begin_view_window(area, open, ImGuiWindowFlags_MenuBar))
		return;
	if (ImGui::BeginMenuBar())
	{
		if (ImGui::BeginMenu("Options"))
		{
			static const std::pair<const char *, disasm_right_column> items[] = {
				{ "Raw opcodes", DASM_RIGHTCOL_RAW }, { "Encrypted opcodes", DASM_RIGHTCOL_ENCRYPTED },
				{ "No opcodes", DASM_RIGHTCOL_NONE }, { "Comments", DASM_RIGHTCOL_COMMENTS } };
			for (const auto &[label, column] : items)
				if (ImGui::MenuItem(label, nullptr, view.right_column() == column))
					view.set_right_column(column);
			ImGui::EndMenu();
		}
		ImGui::EndMenuBar();
	}
	ImGui::Combo("##cpu", &area->source_index, get_view_source, &view, int(view.source_count()));
	ImGui::SameLine();
	ImGui::PushItemWidth(-1);
	const bool expression_changed = expression_box(area);
	// The expression goes to the view before draw_output, which is told of the change so that it
	// can move the cursor and the scroll to the new place.
	if (expression_changed)
		view.set_expression(area->input);
	ImGui::PopItemWidth();
	ImGui::Separator();
	select_source(area);
	draw_output(area, "##disasm_output", expression_changed);
	ImGui::End();
}

void debug_imgui::draw_memory(debug_area *area, bool *open)
{
	debug_view_memory &view = *static_cast<debug_view_memory *>(area->view);
	if (!begin_view_window(area, open, ImGuiWindowFlags_MenuBar))
		return;
	if (ImGui::BeginMenuBar())
	{
		if (ImGui::BeginMenu("Options"))
		{
			// The settings are read once before the items are drawn, so a choice made in this
			// frame does not alter the tick marks of the items after it.
			const bool reverse = view.reverse();
			const bool physical = view.physical();
			const int format = view.get_data_format();
			const u32 chunks = view.chunks_per_row();
			static const std::pair<const char *, int> formats[] = {
				{ "1-byte chunks", 1 }, { "2-byte chunks", 2 }, { "4-byte chunks", 4 }, { "8-byte chunks", 8 },
				{ "32-bit floating point", 9 }, { "64-bit floating point", 10 }, { "80-bit floating point", 11 } };
			for (const auto &[label, value] : formats)
				if (ImGui::MenuItem(label, nullptr, format == value))
					view.set_data_format(value);
			ImGui::Separator();
			if (ImGui::MenuItem("Logical addresses", nullptr, !physical))
				view.set_physical(false);
			if (ImGui::MenuItem("Physical addresses", nullptr, physical))
				view.set_physical(true);
			ImGui::Separator();
			if (ImGui::MenuItem("Reverse view", nullptr, reverse))
				view.set_reverse(!reverse);
			ImGui::Separator();
			if (ImGui::MenuItem("Increase bytes per line"))
				view.set_chunks_per_row(chunks + 1);
			if (ImGui::MenuItem("Decrease bytes per line"))
				view.set_chunks_per_row(chunks - 1);
			ImGui::EndMenu();
		}
		ImGui::EndMenuBar();
	}
	ImGui::PushItemWidth(100);
	const bool expression_changed = expression_box(area);
	if (expression_changed)
		view.set_expression(area->input);
	ImGui::PopItemWidth();
	ImGui::SameLine();
	ImGui::PushItemWidth(-1);
	ImGui::Combo("##region", &area->source_index, get_view_source, &view, int(view.source_count()));
	ImGui::PopItemWidth();
	ImGui::Separator();
	select_source(area);
	draw_output(area, "##memory_output", expression_changed);
	ImGui::End();
}

void debug_imgui::cursor_to_mouse(debug_area *area, bool new_press)
{
	// Only the pass in which the button goes down counts, so dragging with the button held does
	// not pull the cursor along. Of views lying under one another only the focused one reacts.
	if (!new_press || !area->focused)
		return;
	const int right = int(float(area->content_x) + area->pixel_width);
	const int bottom = int(float(area->content_y) + area->pixel_height);
	if (m_mouse_x < area->content_x || m_mouse_x > right || m_mouse_y < area->content_y || m_mouse_y > bottom)
		return;
	debug_view &view = *area->view;
	// The main disassembly is taken without asking. Any other view has to support a cursor, so a
	// click in a log window, for one, has no effect unless its view says that it does.
	if (area != view_main_disasm && !view.cursor_supported())
		return;
	view.begin_update();
	const debug_view_xy topleft = view.visible_position();
	const int column = int(float(m_mouse_x - area->content_x) / m_char_size.x + float(topleft.x));
	const int row = int(float(m_mouse_y - area->content_y) / m_char_size.y + float(topleft.y));
	view.set_cursor_position(debug_view_xy(column, row));
	view.set_cursor_visible(true);
	view.end_update();
}

void debug_imgui::handle_mouse_views()
{
	if (!m_mouse_button || m_char_size.x <= 0 || m_char_size.y <= 0)
		return;
	const bool new_press = !m_prev_mouse_button;
	if (view_main_disasm)
		cursor_to_mouse(view_main_disasm, new_press);
	for (debug_area *area : view_list)
		cursor_to_mouse(area, new_press);
}

void debug_imgui::handle_keys_views()
{
	// Runs after the frame, so the focus is the one draw_view has just recorded. Of the focused
	// areas the main disassembly comes first, and otherwise the last match in the list is used.
	debug_area *target = nullptr;
	if (view_main_disasm && view_main_disasm->focused)
		target = view_main_disasm;
	else
		for (debug_area *area : view_list)
			if (area->focused)
				target = area;
	if (!target)
		return;
	const bool ctrl = ImGui::IsKeyDown(ITEM_ID_LCONTROL);
	debug_view &view = *target->view;
	// These tests leave key repeat on, unlike the hot keys: a held arrow moves again after 0.4
	// seconds and then every 0.05, as set in init_debugger.
	if (ImGui::IsKeyPressed(ITEM_ID_UP)) view.process_char(VIEW_KEY_UP);
	if (ImGui::IsKeyPressed(ITEM_ID_DOWN)) view.process_char(VIEW_KEY_DOWN);
	if (ImGui::IsKeyPressed(ITEM_ID_LEFT)) view.process_char(ctrl ? VIEW_KEY_CTRL_LEFT : VIEW_KEY_LEFT);
	if (ImGui::IsKeyPressed(ITEM_ID_RIGHT)) view.process_char(ctrl ? VIEW_KEY_CTRL_RIGHT : VIEW_KEY_RIGHT);
	if (ImGui::IsKeyPressed(ITEM_ID_PGUP)) view.process_char(VIEW_KEY_PAGE_UP);
	if (ImGui::IsKeyPressed(ITEM_ID_PGDN)) view.process_char(VIEW_KEY_PAGE_DOWN);
	if (ImGui::IsKeyPressed(ITEM_ID_HOME)) view.process_char(ctrl ? VIEW_KEY_CTRL_HOME : VIEW_KEY_HOME);
	if (ImGui::IsKeyPressed(ITEM_ID_END)) view.process_char(ctrl ? VIEW_KEY_CTRL_END : VIEW_KEY_END);
}

bool debug_imgui::set_path(const std::string &path)
{
	// The terminator needs a place as well, so the longest path that fits the 1024 bytes has 1023
	// characters. The size + 1 in the copy brings the terminator along.
	if (path.size() >= sizeof(m_path))
		return false;
	std::memcpy(m_path, path.c_str(), path.size() + 1);
	return true;
}

floppy_image_device *debug_imgui::dialog_floppy() const
{
	// Both tests are needed: the image type has to be floppy, and the device has to be of the
	// class that offers floppy formats. Otherwise the result is null and the format handling is
	// left out.
	if (!m_dialog_image || m_dialog_image->image_type() != IO_FLOPPYDISK)
		return nullptr;
	return dynamic_cast<floppy_image_device *>(&m_dialog_image->device());
}

void debug_imgui::draw_images_menu()
{
	if (!ImGui::BeginMenu("Images"))
		return;
	int number = 0;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine->root_device()))
	{
		// what follows "##" keeps the labels of like devices apart
		const char *const file = image.filename();
		const std::string label = std::string(" ") + image.device().name() + " : " + (file ? file : "[Empty slot]") + "##" + std::to_string(++number);
		if (!ImGui::BeginMenu(label.c_str()))
			continue;
		if (ImGui::MenuItem("Mount..."))
		{
			m_dialog_image = &image;
			// The list is not read here but when the dialog is first drawn, by which time m_path
			// holds the starting place set below.
			m_filelist_refresh = true;
			m_mount_open = true;
			m_selected_file = nullptr;
			// a path too long for the field leaves it empty
			if (!set_path(image.exists() ? util::zippath_parent(image.filename()) : image.working_directory()))
				m_path[0] = '\0';
		}
		if (ImGui::MenuItem("Unmount"))
			image.unload();
		ImGui::Separator();
		if (image.is_creatable() && ImGui::MenuItem("Create..."))
		{
			m_dialog_image = &image;
			m_create_open = true;
			// Takes back a question left over from an earlier dialog, so the first OK checks for
			// an existing file again.
			m_create_confirm = false;
			refresh_typelist();
			if (!set_path(image.working_directory()))
				m_path[0] = '\0';
		}
		ImGui::EndMenu();
	}
	ImGui::EndMenu();
}

namespace {

// why a place of the mount dialog could not be opened as a folder or an archive
std::string listing_failure(const std::string &path, osd_file::error err, int reason)
{
	// a file that is there: an archive that does not open, or none at all
	const auto entry = osd_stat(path);
	if ((err == osd_file::error::INVALID_DATA) || (entry && (entry->type == osd::directory::entry::entry_type::FILE)))
		return path + ": not a folder, nor an archive that can be read";
	// A reason of 0 means that the open failed without a system error being set, and it is then
	// reported as a missing file.
	return path + ": " + osd_open_failure_reason(path, reason ? reason : ENOENT);
}

} // anonymous namespace

void debug_imgui::refresh_filelist()
{
	m_filelist.clear();
	m_selected_file = nullptr;
	m_filelist_refresh = false;
	m_dialog_message.clear();

	const std::string path(m_path);
	util::zippath_directory::ptr directory;
	// Cleared before the open and copied right after it, because a successful call need not reset
	// errno and the calls that follow may change it.
	errno = 0;
	osd_file::error const err = util::zippath_directory::open(path, directory);
	int const reason = errno;
	for (int n = 0; const char *const volume = osd_get_volume_name(n); ++n)
		m_filelist.push_back({ file_entry_kind::DRIVE, volume, volume });
	if (err != osd_file::error::NONE)
	{
		// the way back stays: the drives and the folder above
		m_dialog_message = "Cannot list " + listing_failure(path, err, reason);
		// The entry is an ordinary folder to mount_image, so the user can climb out of a path that
		// does not open.
		m_filelist.push_back({ file_entry_kind::DIR, "..", util::zippath_parent(path) });
		return;
	}
	// Marks where the drives end. The sort starts there, so with two drives the entries from index
	// 2 on are ordered by name, folders and files mixed, and the drives stay on top.
	const std::size_t volumes = m_filelist.size();
	while (const osd::directory::entry *const entry = directory->readdir())
	{
		file_entry_kind kind;
		if (entry->type == osd::directory::entry::entry_type::FILE)
			kind = file_entry_kind::FILE;
		else if (entry->type == osd::directory::entry::entry_type::DIR)
			kind = file_entry_kind::DIR;
		else
			continue;
		m_filelist.push_back({ kind, entry->name, util::zippath_combine(path, entry->name) });
	}
	directory.reset();

	// std::string compares its bytes as unsigned values, a prefix first
	std::sort(m_filelist.begin() + std::ptrdiff_t(volumes), m_filelist.end(),
			[] (const file_entry &a, const file_entry &b) { return a.name < b.name; });
}

bool debug_imgui::begin_dialog(const char *name)
{
	// On true the popup is open and the caller has to finish with EndPopup. On false there is
	// nothing left to end, the case of the lost machine below included.
	if (!ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
		return false;
	if (m_dialog_image)
		return true;
	// left open over a machine that is gone
	ImGui::CloseCurrentPopup();
	ImGui::EndPopup();
	return false;
}

void debug_imgui::draw_mount_dialog(const char *name)
{
	if (!begin_dialog(name))
		return;
	// Done before any entry is drawn, so the list can be replaced with no loop or reference using
	// the old one.
	if (m_filelist_refresh)
		refresh_filelist();
	if (ImGui::InputText("##mountpath", m_path, sizeof(m_path), ImGuiInputTextFlags_EnterReturnsTrue))
		m_filelist_refresh = true;
	if (!m_dialog_message.empty())
	{
		// a long path wraps rather than running off the screen
		ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
		ImGui::TextUnformatted(m_dialog_message.c_str());
		ImGui::PopTextWrapPos();
	}
	ImGui::Separator();

	if (ImGui::ListBoxHeader("##filelist", int(m_filelist.size()), 15))
	{
		for (file_entry &entry : m_filelist)
		{
			static const char *const prefixes[] = { "[DRIVE] ", "[DIR]   ", "[FILE]  " };
			const std::string label = prefixes[int(entry.kind)] + entry.name;
			// With AllowDoubleClick the row also reports the second click of a pair: the first
			// click selects the entry and the second one mounts or enters it.
			if (ImGui::Selectable(label.c_str(), m_selected_file == &entry, ImGuiSelectableFlags_AllowDoubleClick))
			{
				m_selected_file = &entry;
				if (ImGui::IsMouseDoubleClicked(0))
					mount_image();
			}
		}
		ImGui::ListBoxFooter();
	}
	ImGui::Separator();

	if (ImGui::Button("Cancel##mount"))
		ImGui::CloseCurrentPopup();
	ImGui::SameLine();
	if (ImGui::Button("OK##mount"))
		mount_image();
	ImGui::EndPopup();
}

void debug_imgui::mount_image()
{
	if (!m_selected_file)
		return;
	const file_entry &entry = *m_selected_file;
	// A file is handed to the device, and the dialog closes only if it is accepted. Drives and
	// folders go on below, where they become the new place to list.
	if (entry.kind == file_entry_kind::FILE)
	{
		// what is no image is refused here, with the device's reason, and the dialog stays
		if (m_dialog_image->load(entry.full_path) != image_init_result::PASS)
		{
			m_dialog_message = "Cannot mount " + entry.full_path + ": " + m_dialog_image->error();
			return;
		}
		ImGui::CloseCurrentPopup();
		return;
	}
	util::zippath_directory::ptr directory;
	errno = 0;
	// The folder is opened once as a trial before m_path changes. If that fails, the dialog stays
	// where it was, with the old list and a message.
	osd_file::error const err = util::zippath_directory::open(entry.full_path, directory);
	if (err != osd_file::error::NONE)
	{
		m_dialog_message = "Cannot enter " + listing_failure(entry.full_path, err, errno);
		return;
	}
	directory.reset();
	// Only asks for a refresh, since a double click gets here from inside the loop over
	// m_filelist. A path too long for the field changes nothing.
	if (set_path(entry.full_path))
		m_filelist_refresh = true;
}

void debug_imgui::refresh_typelist()
{
	m_typelist.clear();
	floppy_image_device *const floppy = dialog_floppy();
	// Formats that cannot be written are left out, because a new image has to be saved in the one
	// chosen. For other kinds of device the list stays empty.
	if (floppy && !m_dialog_image->formats().empty())
		for (floppy_image_format_t *format = floppy->get_formats(); format; format = format->next)
			if (format->supports_save())
				m_typelist.push_back({ format, format->name(), format->description() });
	// An index of 4 left from a drive with more formats becomes 0 when the new list has three.
	// With an empty list it is 0 too, and create_image tests it against the size again.
	if (m_format_index < 0 || std::size_t(m_format_index) >= m_typelist.size())
		m_format_index = 0;
}

void debug_imgui::draw_create_dialog(const char *name)
{
	if (!begin_dialog(name))
		return;
	ImGui::LabelText("##static1", "Filename:");
	ImGui::SameLine();
	if (ImGui::InputText("##createfilename", m_path, sizeof(m_path), ImGuiInputTextFlags_EnterReturnsTrue))
		create_unless_there();

	if (m_dialog_image->image_type() == IO_FLOPPYDISK)
	{
		ImGui::Separator();
		ImGui::LabelText("##static2", "Format:");
		ImGui::SameLine();
		std::string items;
		for (const image_type_entry &type : m_typelist)
			items.append(type.description).push_back('\0');
		// ImGui reads the choices as texts that each end in a zero byte, with an empty text
		// closing the list. This extra zero is that end mark.
		items.push_back('\0');
		ImGui::Combo("##formatcombo", &m_format_index, items.c_str(), int(m_typelist.size()));
	}

	ImGui::Separator();
	if (m_create_confirm)
	{
		ImGui::TextUnformatted("File already exists.  Are you sure you wish to overwrite it?");
		ImGui::Separator();
	}
	if (ImGui::Button("Cancel##mount"))
		ImGui::CloseCurrentPopup();
	ImGui::SameLine();
	if (ImGui::Button("OK##mount"))
	{
		if (m_create_confirm)
			create_image();
		else
			create_unless_there();
	}
	ImGui::EndPopup();
}

void debug_imgui::create_unless_there()
{
	const std::unique_ptr<osd::directory::entry> there = osd_stat(m_path);
	// If nothing is at the path the image is created at once. A file there brings up the question
	// instead, and anything else, such as a folder, leaves the dialog as it is.
	if (!there || there->type == osd::directory::entry::entry_type::NONE)
		create_image();
	else if (there->type == osd::directory::entry::entry_type::FILE)
		m_create_confirm = true;
}

void debug_imgui::create_image()
{
	// a failed create is the image system's to report; the dialog stays
	if (m_dialog_image->create(m_path, nullptr, nullptr) != image_init_result::PASS)
		return;
	floppy_image_device *const floppy = dialog_floppy();
	// The format is set after the create, on the image the drive now holds. An empty format list
	// fails the size test, and the step is left out.
	if (floppy && std::size_t(m_format_index) < m_typelist.size())
		floppy->setup_write(m_typelist[std::size_t(m_format_index)].format);
	ImGui::CloseCurrentPopup();
}

} // anonymous namespace

const osd_module_creator DEBUG_IMGUI = &module_creator<debug_imgui>;
