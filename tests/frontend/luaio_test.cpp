// Input, video, sound, render, UI, save items and the debugger as scripts
// reach them, on systems of their own: ports with a button, a typing key
// and DIP switches, save items laid out in blocks, a 320 x 240 screen with
// a pattern and two turned screens, and a CPU for the debugger.
#include "frontend_fixture.h"

#include "luaengine.h"
#include "luaengine_internal.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "../emu/debug/dbg_test_cpu.h"
#include "../emu/debug/mipsel_program.h"

#include "debug/textbuf.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/input.h"
#include "input/inputdev.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/save.h"
#include "media/romentry.h"
#include "render/render.h"
#include "sound/sound.h"
#include "video/screen.h"

#include "osdcore.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using vexo_test::quote;

namespace {

// Runs small emulated systems and executes Lua snippets inside them, one chunk a frame, then
// compares the text of each snippet's result with an expected string. LuaIo::run builds the
// chunks, hangs them on a frame step of io_osd, lets the machine manager execute the system until
// its scheduled exit, and reads the Lua table "results" afterwards. io_osd also adds the host
// input devices and, while the debugger holds the CPU, feeds queued chunks one at a time. C++
// callbacks around a chunk prepare the live machine or copy what would be gone after the run.
// Options must be set before run is called, while Lua globals and files in the temporary folder
// are examined after it returns.
DECLARE_DEVICE_TYPE(FXLUAIO_PANEL, fxluaio_panel_device)

// the ports, and save items of every width: 16 values of 2 bytes in 4 blocks
// of 4 with a stride of 8 values, and single values with all bits set
class fxluaio_panel_device : public device_t
{
public:
	fxluaio_panel_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, FXLUAIO_PANEL, tag, owner, clock)
	{
	}

	// Twice as long as the 16 saved values need, because each block of 4 is followed by 4 values
	// that are not part of the item.
	u16 words[32] = { };
	// Lua integers are signed 64-bit numbers, so this one reads as -1, while the 32-bit value
	// below fits and reads as 4294967295.
	u64 ones64 = ~u64(0);
	u32 ones32 = ~u32(0);
	// Scripts write 0x1234 here and read back 52, which is 0x34: only the low byte fits.
	u8 byte = 0;

protected:
	ioport_constructor device_input_ports() const override { return &construct; }
	void device_start() override
	{
		// The gaps are filled too, so that a read running into one shows up. The fifth value of
		// the item is words[8], 0x1108; a reader that ignored the stride would return 0x1104 from
		// the gap.
		for (int i = 0; i < 32; ++i)
			words[i] = u16(0x1100 + i);
		// Item index 5 lies in block 1 at place 1, so it is words[1 * 8 + 1], 0x1109. Adding 4 to
		// an item index moves on by 8 in the array.
		machine().save().save_memory(this, "panel", tag(), 0, "words", words, 2, 4, 4, 8);
		save_item(ones64, "ones64");
		save_item(ones32, "ones32");
		save_item(byte, "byte");
	}

private:
	static void construct(device_t &owner, ioport_list &portlist, std::string &errorbuf)
	{
		ioport_configurer config(owner, portlist, errorbuf);
		config.port_alloc("IN0");
		config.field_alloc(IPT_BUTTON1, 0, 0x01);
		// The order of the two characters counts: scripts find 'a' as keyboard code list 0 and 'A'
		// as list 1.
		config.field_alloc(IPT_KEYBOARD, 0, 0x02, "Key A").field_add_char({ U'a' }).field_add_char({ U'A' });
		config.port_alloc("DSW");
		// The default value 1 selects the setting named "2", and it is what the port reads while
		// nobody changes the switch. The mask 0x03 leaves room for a fourth value, 3, which has no
		// setting.
		config.field_alloc(IPT_DIPSWITCH, 1, 0x03, "Lives");
		config.setting_alloc(0, "1");
		config.setting_alloc(1, "2");
		config.setting_alloc(2, "3");
	}
};

DEFINE_DEVICE_TYPE(FXLUAIO_PANEL, fxluaio_panel_device, "fxluaio_panel", "Fixture Lua Panel")

class fxluaio_state : public driver_device
{
public:
	using driver_device::driver_device;

	// The base of all three systems: the other two configurations call it first and then add a
	// CPU. The tags are part of the tests, since scripts look devices up as ':panel' or ':screen'.
	void configure(machine_config &config)
	{
		config.device_add("panel", FXLUAIO_PANEL, 0);
		// The last argument is the orientation: scripts read 0 as 0 degrees without flips, 5 as
		// "90 true false" and 6 as "270 false true".
		add_screen(config, "screen", 320, 240, 0);
		add_screen(config, "rot5", 16, 8, 5);
		add_screen(config, "rot6", 16, 8, 6);
	}

	void with_cpu(machine_config &config)
	{
		configure(config);
		// The tag must stay "maincpu", because the debugger test's setup fetches
		// m.devices[':maincpu'] in each chunk.
		config.device_add("maincpu", emu_test::dbg::DBG_CPU_record, 1000000);
	}

	// a PSX CPU with 2 MiB of RAM, for the mipsel program
	void with_psx(machine_config &config)
	{
		configure(config);
		auto &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, 33'868'800);
		// The RAM is a subdevice of the CPU and can be reached as soon as device_add returns. The
		// 2 MiB match the 0x1fffff mask with which the mipsel test turns an address into an offset
		// in this RAM.
		cpu.subdevice<ram_device>("ram")->set_default_size("2M");
	}

	// Returned for all three systems, whatever their own short names are.
	std::vector<std::string> searchpath() const override { return { "fxluaio" }; }

private:
	void add_screen(machine_config &config, const char *tag, int width, int height, int orientation)
	{
		screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
		screen.set_screen_update(&fxluaio_state::screen_update, "fxluaio_state::screen_update");
		screen.set_total_size(width, height);
		// The bounds are inclusive, hence the - 1: a width of 320 gives columns 0 to 319, and
		// pixels() then returns 320 * 240 * 4 = 307200 bytes.
		screen.set_default_visible_area(0, width - 1, 0, height - 1);
		screen.set_refresh_rate(60);
		screen.set_screen_orientation(orientation);
	}

	// a pattern whose every pixel differs from its neighbours
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		// Both ends of the clip rectangle belong to it, so the loops use <=. Pixel (3, 2) gets red
		// 9, green 10 and blue 3 ^ 2 = 1, which a script reads as ff090a01.
		for (int y = cliprect.min_y; y <= cliprect.max_y; ++y)
			for (int x = cliprect.min_x; x <= cliprect.max_x; ++x)
				bitmap.pix(y, x) = rgb_t(u8(x * 3), u8(y * 5), u8(x ^ y));
		return 0;
	}
};

// Only the end marker, so the systems start without ROM files.
const tiny_rom_entry fxluaio_rom[] = { { nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };

} // anonymous namespace

// The three systems share the state class and the empty ROM list and differ in the configuration
// method. The first argument is the name given to run, and it also replaces %g in file names, as
// in shots/fxluaio.png.
SYSTEM_DRIVER(fxluaio, 0, "1998", "Fixture", fxluaio_state, configure, nullptr, empty_init, fxluaio_rom,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Lua I/O", __FILE__)
SYSTEM_DRIVER(fxluamips, 0, "1998", "Fixture", fxluaio_state, with_psx, nullptr, empty_init, fxluaio_rom,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Lua PSX", __FILE__)
SYSTEM_DRIVER(fxluadbg, 0, "1998", "Fixture", fxluaio_state, with_cpu, nullptr, empty_init, fxluaio_rom,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Lua Dbg", __FILE__)

namespace {

// Reads the state through the item pointer each time it is asked, so a test presses or releases a
// key by simply storing 1 or 0 in the s32 that was registered with it.
s32 held_state(void *, void *item)
{
	return *static_cast<const s32 *>(item);
}

// One run of a system; each frame from the second on runs the next chunk of
// cases, whose results (or error texts) are kept by number.
class LuaIo : public ::testing::Test
{
protected:
	// The body is the inside of a Lua function, and the expected text is its first return value
	// passed through tostring. A body that returns nothing therefore gives "nil", and one that
	// raises gives "error: " and the message.
	struct script_case { std::string body; std::string expected; };
	struct frame_step
	{
		// The order within a frame is before, the cases, after. Both callbacks may be left empty
		// and are then skipped.
		std::vector<script_case> cases;
		std::function<void (running_machine &)> before = nullptr;
		std::function<void (running_machine &)> after = nullptr;
	};
	// a debugger stop: the PC, the instructions so far and the console's last line
	struct stop { offs_t pc; u32 count; std::string line; };

	class io_osd : public frontend_test::scripted_osd
	{
	public:
		void init(running_machine &machine) override
		{
			scripted_osd::init(machine);
			// Kept for the overrides below, which test or use it; it is null until this point.
			this->machine = &machine;
			machine.add_logerror_callback([this] (const char *text) { log += text; });
			// two more keys on the first keyboard, whose codes the plain tokens name
			input_device &keyboard = *machine.input().device_class(DEVICE_CLASS_KEYBOARD).device(0);
			// The addresses of the members are registered, so this object has to outlive the
			// machine's input devices.
			keyboard.add_item("A", ITEM_ID_A, &held_state, &key_a);
			keyboard.add_item("Enter", ITEM_ID_ENTER, &held_state, &key_enter);
			// joysticks in slots 0 and 2, the first with the items 1 to 100
			input_class &joysticks = machine.input().device_class(DEVICE_CLASS_JOYSTICK);
			input_device &first = *joysticks.add_device("stick 0", "stick0", nullptr);
			// The ids start at 1, not 0, and run far enough to show that a script's item table is
			// keyed by id: it[100] is "i100" and it[101] is nil.
			for (int id = 1; id <= 100; ++id)
				first.add_item("i" + std::to_string(id), input_item_id(id), &held_state, &unused);
			joysticks.add_device("stick 2", "stick2", nullptr);
			// Moves the second stick from slot 1 to slot 2 and leaves a hole. The script's device
			// list closes it: the stick is entry 2 there, directly after entry 1, but still
			// reports devindex 2.
			joysticks.remap_device_index(1, 2);
			input_device &gun = *machine.input().device_class(DEVICE_CLASS_LIGHTGUN).add_device("gun", "gun", nullptr);
			// Two ids apart from each other and not starting at 1: the item table must keep them
			// as its keys, "3,7", and not number them anew.
			gun.add_item("three", input_item_id(3), &held_state, &unused);
			gun.add_item("seven", input_item_id(7), &held_state, &unused);
		}

		// the debugger's own refreshes while it steps are no frames of the test
		void update(bool skip_redraw) override
		{
			// Without this return such a refresh would be passed on to the frame steps, and chunks
			// could run in the middle of an instruction hook. Either pointer may still be null, so
			// both are tested first.
			if (machine && machine->debugger() && machine->debugger()->within_instruction_hook())
				return;
			scripted_osd::update(skip_redraw);
		}

		// each stop is noted; the queued chunks run while stopped, one a
		// call, and with none left the CPU goes on
		void wait_for_debugger(device_t &device, bool firststop) override
		{
			// The function is called again for each queued chunk while the CPU stays stopped; only
			// the first call of a stop may add a record, or the indices used by the tests would
			// shift.
			if (firststop)
			{
				text_buffer *const console = machine->debugger()->console().get_console_textbuf();
				const u32 lines = text_buffer_num_lines(console);
				std::string last;
				// Goes backwards past empty lines at the end of the console. The counter stays one
				// above the line index, since an unsigned index could not drop below 0 to end the
				// loop.
				for (u32 i = lines; i > 0 && last.empty(); --i)
					last = text_buffer_get_seqnum_line(console, text_buffer_line_index_to_seqnum(console, i - 1));
				// The instruction count is stored with the PC so that the difference between two
				// stops tells how many instructions a step ran.
				stops.push_back({ device.debug()->history_pc(0), device.debug()->history_count(), last });
			}
			if (stopped_chunks.empty())
			{
				// Without it a stop with an empty queue would hold the CPU, and the run would not
				// reach its last frame.
				device.debug()->go();
				return;
			}
			// Copied, because pop_front destroys the element. It leaves the queue before it runs,
			// so the next call takes the next chunk whatever this one does.
			const std::string chunk = stopped_chunks.front();
			stopped_chunks.pop_front();
			vexo_machine_manager::instance()->lua()->load_string(chunk.c_str());
		}

		running_machine *machine = nullptr;
		std::string log;
		std::vector<stop> stops;
		std::deque<std::string> stopped_chunks;
		// The key states: 0 is released, 1 is held. The joystick and light gun items all share
		// "unused", which stays 0.
		s32 key_a = 0, key_enter = 0, unused = 0;
	};

	LuaIo() : m_folder("luaio")
	{
		// The options point into the temporary folder before the manager is created from them.
		frontend_test::point_options_at(m_options, m_folder.path());
		m_options.set_default_value(OPTION_SKIP_GAMEINFO, "1");
		// Relative snapshot names such as 'shots/%g.png' end up below this folder, where the tests
		// search for them.
		m_options.set_default_value(OPTION_SNAPSHOT_DIRECTORY, (m_folder / "snap").c_str());
		// This call hands over the options and the OSD; later calls of instance() without
		// arguments return the same manager. Both members have to live as long as it does.
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
		m_manager->lua()->initialize();
	}
	// The destructor's body runs before the members are destroyed, so the OSD, the options and the
	// folder still exist while the manager goes.
	~LuaIo() override { delete m_manager; }

	lua_engine &lua() { return *m_manager->lua(); }
	// Works after execute has returned as well, because the Lua state belongs to the manager and
	// not to the machine.
	std::string text(const char *name) { return frontend_test::script_global(lua().state(), name); }

	// the frames' cases from frame 1 on, then the run ends
	void run(const std::string &setup, const std::vector<frame_step> &frames, const char *system = "fxluaio")
	{
		// Each chunk is compiled on its own, so its locals are gone afterwards and this text is
		// put in front of every one; what must last until a later frame is stored in globals. The
		// function t runs a body under pcall, so one failing case does not keep the others from
		// running. The function keys sorts by text, because pairs has no fixed order and mixed
		// numbers and strings cannot be compared directly.
		const std::string prelude = "results = results or {} local function t(i, f) local ok, v = pcall(f) results[i] = ok and tostring(v) or ('error: ' .. tostring(v)) end\n"
				"local m = manager:machine() local panel = m.devices[':panel'] local screen = m.screens[':screen']\n"
				"local folder = '" + m_folder.path() + "'\n"
				"local function keys(t) local k = {} for n in pairs(t) do k[#k + 1] = n end table.sort(k, function (a, b) return tostring(a) < tostring(b) end) for i, v in ipairs(k) do k[i] = tostring(v) end return table.concat(k, ',') end\n"
				"local function tokens(s) return m:input():seq_to_tokens(s) end\n" + setup + "\n";
		// Built before the machine starts, with case numbers running on across frames. Reading the
		// results back below walks the frames in the same order and so finds the same numbers.
		std::vector<std::string> chunks;
		int number = 0;
		for (const frame_step &frame : frames)
		{
			std::string chunk = prelude;
			for (const script_case &c : frame.cases)
				chunk += "t(" + std::to_string(++number) + ", function () " + c.body + " end)\n";
			chunks.push_back(chunk);
		}
		m_osd.add_step([&] (running_machine &machine, int frame) {
			// Frame 0 runs no cases, so frame 1 belongs to index 0.
			if (frame < 1)
				return;
			const std::size_t index = std::size_t(frame - 1);
			if (index < frames.size())
			{
				// Runs first so that the chunk already finds the changed keys, marks or globals.
				if (frames[index].before)
					frames[index].before(machine);
				lua().load_string(chunks[index].c_str());
				if (frames[index].after)
					frames[index].after(machine);
			}
			// True from the last step on: with three steps, the exit is scheduled in frame 3. An
			// empty step at the end of a list thus gives the machine one more frame.
			if (index + 1 >= frames.size())
				machine.schedule_exit();
		});
		m_options.set_system_name(system);
		// Takes in the error channel only, for the whole execution. A chunk that does not compile
		// prints there and fails the check below, besides leaving its cases missing.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		m_manager->execute();
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		lua_State *const L = lua().state();
		lua_getglobal(L, "results");
		number = 0;
		for (const frame_step &frame : frames)
			for (const script_case &c : frame.cases)
			{
				lua_rawgeti(L, -1, lua_Integer(++number));
				// The pointer is valid only while the value is on the stack, so it is copied into
				// a string before the pop. It is null for a case that stored no result.
				const char *const got = lua_tostring(L, -1);
				EXPECT_EQ(c.expected, std::string(got ? got : "(missing)")) << c.body;
				lua_pop(L, 1);
			}
		lua_pop(L, 1);
	}

	// The member order matters: the folder is made first, because the constructor uses its path,
	// and is removed last, after the OSD and the options are gone.
	vexo_test::temp_dir m_folder;
	emu_options m_options;
	io_osd m_osd;
	vexo_machine_manager *m_manager;
};

TEST(LuaIoTexts, sequence_kinds_and_item_classes_by_exact_text)
{
	// Each text goes through both functions. An empty or unknown text, or one in the wrong case,
	// is no error: it falls back to the standard kind and to the invalid class, so "Max" is not
	// "max".
	static const struct { const char *text; int kind; int item_class; } s_cases[] =
	{
		{ "standard", SEQ_TYPE_STANDARD, ITEM_CLASS_INVALID }, { "", SEQ_TYPE_STANDARD, ITEM_CLASS_INVALID },
		{ "increment", SEQ_TYPE_INCREMENT, ITEM_CLASS_INVALID }, { "Increment", SEQ_TYPE_STANDARD, ITEM_CLASS_INVALID },
		{ "decrement", SEQ_TYPE_DECREMENT, ITEM_CLASS_INVALID }, { "switch", SEQ_TYPE_STANDARD, ITEM_CLASS_SWITCH },
		{ "absolute", SEQ_TYPE_STANDARD, ITEM_CLASS_ABSOLUTE }, { "abs", SEQ_TYPE_STANDARD, ITEM_CLASS_ABSOLUTE },
		{ "relative", SEQ_TYPE_STANDARD, ITEM_CLASS_RELATIVE }, { "rel", SEQ_TYPE_STANDARD, ITEM_CLASS_RELATIVE },
		{ "maximum", SEQ_TYPE_STANDARD, ITEM_CLASS_MAXIMUM }, { "max", SEQ_TYPE_STANDARD, ITEM_CLASS_MAXIMUM },
		{ "Max", SEQ_TYPE_STANDARD, ITEM_CLASS_INVALID }, { "Switch", SEQ_TYPE_STANDARD, ITEM_CLASS_INVALID },
	};
	for (const auto &c : s_cases)
	{
		EXPECT_EQ(c.kind, int(luaengine_bind::seq_kind(c.text))) << c.text;
		EXPECT_EQ(c.item_class, int(luaengine_bind::item_class(c.text))) << c.text;
	}
}

TEST_F(LuaIo, save_items_by_value_and_by_gapless_bytes)
{
	// The function item finds an entry by the end of its name, which saves spelling out the tag in
	// front. A failed lookup of the words falls back to index -1, which gives an item of size 0.
	const std::string hex = "local function hex(s) return (s:gsub('.', function (c) return string.format('%02x', c:byte()) end)) end\n"
			"local items = panel.items local words = emu.item(items['0/words'] or -1)\n"
			"local function item(name) for k, v in pairs(items) do if k:match(name .. '$') then return emu.item(v) end end end\n";
	// Becomes the number of registered items, which as an index is the first one past the end.
	int entries = 0;
	// Block offsets count bytes of the gapless item, low byte first. Offset 6 with length 4 covers
	// values 3 and 4, 0x1103 and 0x1108, across the first gap, hence "03110811". A range that does
	// not fit whole, such as 32 bytes from offset 1, gives an empty string and not a shortened
	// one.
	run(hex, { { {
		{ "return words.size .. ',' .. words.count", "2,16" },
		{ "return string.format('%x', words:read(5))", "1109" },
		{ "return hex(words:read_block(6, 4))", "03110811" },
		{ "return hex(words:read_block(0, 32))", "0011011102110311081109110a110b11101111111211131118111911" "1a111b11" },
		{ "return '[' .. words:read_block(1, 32) .. '][' .. words:read_block(32, 0) .. '][' .. words:read_block(-1, 2) .. ']'", "[][][]" },
		{ "return tostring(words:read(16)) .. ',' .. tostring(words:read(-1))", "nil,nil" },
		{ "return item('ones64'):read(0) .. ',' .. item('ones32'):read(0)", "-1,4294967295" },
		{ "local b = item('/byte') b:write(0, 0x1234) b:write(1, 7) return b:read(0) .. ',' .. b.size", "52,1" },
		{ "words:write(5, 0xabcd) return string.format('%x', words:read(5))", "abcd" },
		{ "local e = emu.item(-1) return e.size .. ',' .. e.count .. ',' .. tostring(e:read(0)) .. ',[' .. e:read_block(0, 0) .. ']'", "0,0,nil,[]" },
		{ "local e = emu.item(entries) return e.size .. ',' .. e.count .. ',' .. tostring(e:read(0))", "0,0,nil" },
		{ "words.size = 1", "error: sol: cannot write to a readonly (const) variable" },
	}, [&entries] (running_machine &machine) {
		// Only the return value of indexed_item is of interest; these take the results it insists
		// on writing.
		void *base;
		u32 a, b, c, d;
		while (machine.save().indexed_item(entries, base, a, b, c, d))
			++entries;
		// Done in the callback before the chunk, so the cases can already use the global
		// "entries".
		lua_pushinteger(vexo_machine_manager::instance()->lua()->state(), entries);
		lua_setglobal(vexo_machine_manager::instance()->lua()->state(), "entries");
	} } });
}

TEST_F(LuaIo, the_debugger_from_scripts)
{
	// Must be set before run, which creates the machine; without it there is no debugger for the
	// setup text to work with.
	m_options.set_default_value(OPTION_DEBUG, "1");
	const std::string setup = "local dbg = m:debugger() local cpu = m.devices[':maincpu'] local d = cpu:debug() local sp = cpu.spaces.program";
	// Looks the buffer up anew in each callback, from the machine it is given.
	const auto errorlog = [] (running_machine &machine) { return machine.debugger()->console().get_errorlog_textbuf(); };
	std::size_t first = 0;
	// The error log is emptied before the first frame's cases and gets "abc" after them, so its
	// script view can be compared across frames: #e counts finished lines, the entry after the
	// last one is an empty text, and the one after that is nil. Writing to the view has no effect:
	// e[1] = 'z' still reads "abc". Breakpoints and watchpoints set by a case are cleared in the
	// same case, so that they do not stop the CPU later.
	run(setup, {
		{ {
			{ "local e = dbg.errorlog return #e .. ',[' .. e[1] .. '],' .. tostring(e[2]) .. ',' .. tostring(e.x)", "0,[],nil,nil" },
			{ "return type(getmetatable(dbg.errorlog))", "function" },
			{ "dbg.execution_state = 'stop' local a = dbg.execution_state dbg.execution_state = 'STOP' local b = dbg.execution_state"
					" dbg.execution_state = 'stop' dbg.execution_state = nil return a .. ',' .. b .. ',' .. dbg.execution_state", "stop,run,run" },
			{ "local n = d:bpset(0x1000) local b = d:bplist()[n] local out = table.concat({ tostring(b.enabled), b.address, b.condition, '[' .. b.action .. ']' }, ',')"
					" return out .. ' ' .. tostring(d:bpclr(n)) .. ' ' .. tostring(d:bpclr(n))", "true,4096,1,[] true false" },
			{ "local n = d:bpset(0x2000, 'pc == 2000', 'print 1') local b = d:bplist()[n] d:bpclr(n) return b.condition .. '|' .. b.action", "pc == 2000|print 1" },
			// refused in the console's words, its caret line joined on
			{ "local before = keys(d:bplist()) local ok, e = pcall(d.bpset, d, 0x10, '(') return e:gsub('\\n +', '|') .. ' ' .. tostring(keys(d:bplist()) == before)",
					"Error in expression: (|^unbalanced parentheses true" },
			{ "local a, b, c = d:wpset(sp, 'r', 0x100, 4), d:wpset(sp, 'x', 0x200, 4), d:wpset(sp, 'rw', 0x12345, 4) local l = d:wplist(sp)"
					" local out = l[a].type .. l[b].type .. l[c].type .. ' ' .. l[c].address .. ' ' .. l[c].length .. ' ' .. l[a].condition .. ' ' .. tostring(l[a].enabled)"
					" return out .. ' ' .. tostring(d:wpclr(a)) .. tostring(d:wpclr(b)) .. tostring(d:wpclr(c)) .. tostring(d:wpclr(c)) .. ' [' .. keys(d:wplist(sp)) .. ']'",
					"rrrw 9029 4 1 true truetruetruefalse []" },
			{ "local n = d:wpset(sp, 'w', 0x300, 1, nil, 'print 2') local l = d:wplist(sp) d:wpclr(n) return l[n].type .. ' ' .. l[n].action", "w print 2" },
			{ "dbg.visible_cpu = cpu return dbg.visible_cpu:tag()", ":maincpu" },
			{ "return (pcall(function () dbg.visible_cpu = 5 end))", "false" },
			{ "dbg.consolelog = 1", "error: sol: cannot write to a readonly property" },
			{ "dbg:command('bpset 1234') local c = dbg.consolelog local n for k, b in pairs(d:bplist()) do if b.address == 0x1234 then n = k end end d:bpclr(n)"
					" return c[#c] == string.format('Breakpoint %X set', n) and c[#c + 1]", "" },
			{ "dbg:command('nosuch') return 'ran'", "ran" },
			{ "return d.go(5)", "error: sol: received nil for 'self' argument (use ':' for accessing member functions, make sure member variables are preceeded by the actual object with '.' syntax)" },
			{ "return dbg.nothing", "nil" },
		}, [&errorlog] (running_machine &machine) { text_buffer_clear(errorlog(machine)); },
		[&errorlog] (running_machine &machine) { text_buffer_print(errorlog(machine), "abc\n"); } },
		{ {
			{ "local e = dbg.errorlog e[1] = 'z' e.y = 1 return #e .. ',' .. e[1] .. ',[' .. e[2] .. '],' .. tostring(e[3])", "1,abc,[],nil" },
		}, nullptr, [&] (running_machine &machine) {
			// More lines than the buffer keeps. The count goes on regardless, 1 + 60000 = 60001,
			// while the oldest entry reads nil and the last one is still "x".
			for (int i = 0; i < 60000; ++i)
				text_buffer_print(errorlog(machine), "x\n");
		} },
		{ {
			{ "local e = dbg.errorlog return #e .. ',' .. tostring(e[1]) .. ',' .. e[#e]", "60001,nil,x" },
			{ "dbg.execution_state = 'stop'", "nil" },
		}, [this, &first, &setup] (running_machine &) {
			// The script has asked for a stop that has not been noted yet, so the next record, at
			// this index, is that stop. Earlier stops of the run are left out of the count.
			first = m_osd.stops.size();
			// Each of the first six chunks sets the CPU going and leads to one more stop, at which
			// the next chunk runs. The seventh clears the breakpoint; after it the queue is empty
			// and the CPU goes on.
			for (const char *chunk : { "d:step(3)", "d:step(3.0)", "d:step('3')", "d:step()", "d:go()", "bp = d:bpset(0x1000) dbg.execution_state = 'run'", "d:bpclr(bp)" })
				m_osd.stopped_chunks.push_back("local m = manager:machine() " + setup + " " + chunk);
		} },
		{ { { "return bp and tostring(d:bplist()[bp])", "nil" } } },
		{ { } },
	}, "fxluadbg");
	// the stop asked for, one after each chunk run while stopped
	ASSERT_LE(first + 7, m_osd.stops.size());
	// The pointer stays valid because the run is over and the vector no longer grows. The check
	// above guarantees the entries at[0] to at[6].
	const stop *const at = &m_osd.stops[first];
	// an integer steps that many, anything else one
	EXPECT_EQ(3U, at[1].count - at[0].count);
	// The float 3.0 and the text '3' are not taken as a count of three.
	EXPECT_EQ(1U, at[2].count - at[1].count);
	EXPECT_EQ(1U, at[3].count - at[2].count);
	EXPECT_EQ(1U, at[4].count - at[3].count);
	// The stop after d:go() without an address is at address 0.
	EXPECT_EQ(0U, at[5].pc);
	EXPECT_EQ(0x1000U, at[6].pc);
	EXPECT_EQ("Stopped at breakpoint " + text("bp"), at[6].line);
}

TEST_F(LuaIo, ports_fields_host_devices_and_sequences)
{
	// The type number is written into the script as digits, because Lua has no name for it here.
	// The fields are found by mask: 1 is the button, 2 the typing key.
	const std::string setup = "local ports = m:ioport().ports local in0, dsw = ports[':panel:IN0'], ports[':panel:DSW'] local i = m:input()\n"
			"local b, k = in0 and in0:field(1), in0 and in0:field(2) local SELECT = " + std::to_string(int(IPT_UI_SELECT));
	// Makes a callback that stores a key state before the frame's chunk runs. For UI presses the
	// change counts from the next frame: Enter goes down in the fourth frame, and pressed(SELECT)
	// is true once in the fifth. It stays false while the key is held and needs a release, then a
	// new press, to be true again.
	const auto hold = [this] (s32 io_osd::*key, s32 value) { return [this, key, value] (running_machine &) { m_osd.*key = value; }; };
	// Negative, so the lower bound below fails if the polling callback never ran.
	double waited = -1;
	std::vector<std::string> polls;
	// The button's value is set in one frame and read in the next: 5 is read as r5, 0 as r0, and 1
	// must then read like r5, so it only matters whether the value is zero. The player numbers 257
	// and -1 are refused as whole numbers; cut to a byte, 257 would have passed as 1. Enter is
	// already held when the last recording starts, and only KEYCODE_A, pressed later, ends up in
	// it.
	run(setup, {
		{ {
			{ "return keys(ports)", ":panel:DSW,:panel:IN0" },
			{ "local f = in0.fields return f['Key A'].mask .. ',' .. tostring(f[b.name] == nil) .. ',' .. keys(dsw.fields)", "2,false,Lives" },
			{ "local n1, d1 = b.name, b.default_name b.live.name = 'Fire' local n2, d2 = b.name, b.default_name b.live.name = ''"
					" return tostring(n1 == d1 and n1 ~= '' and n2 == 'Fire' and d2 == d1 and b.name == n1) .. ',' .. k.name .. ',' .. k.default_name", "true,Key A,Key A" },
			{ "local std = tokens(b:input_seq('standard')) return tostring(std ~= '') .. tostring(tokens(b:input_seq('')) == std) .. tostring(tokens(b:input_seq('Increment')) == std)"
					" .. tostring(tokens(b:input_seq('increment')) == std) .. tostring(tokens(b:default_input_seq('standard')) == std)", "truetruetruefalsetrue" },
			{ "b:set_input_seq('standard', i:seq_from_tokens('KEYCODE_ENTER')) local a = tokens(b:input_seq('standard')) b:set_input_seq('standard', b:default_input_seq('standard'))"
					" return a .. ',' .. tostring(tokens(b:input_seq('standard')) == tokens(b:default_input_seq('standard')))", "KEYCODE_ENTER,true" },
			{ "b.player = 9 local p = b.player b.player = 0 return p", "9" },
			{ "b.player = 257", "error: player 257 is not one of 0 to 9" },
			{ "b.player = -1", "error: player -1 is not one of 0 to 9" },
			{ "b:set_input_seq('bogus', i:seq_from_tokens('KEYCODE_ENTER'))", "error: unknown sequence kind \"bogus\" (standard, increment or decrement)" },
			{ "return k:keyboard_codes(0)[1] .. k:keyboard_codes(1)[1] .. #k:keyboard_codes(2) .. tostring(k:keyboard_codes(0)[2]) .. #b:keyboard_codes(0)", "aA0nil0" },
			{ "return k:keyboard_codes(4)", "error: Tried to access keyboard_code with out-of-range index 4\n" },
			{ "return k:keyboard_codes(-1)", "error: Tried to access keyboard_code with out-of-range index -1\n" },
			{ "local a = b.user_value b.user_value = 1 local l = dsw:field(3) l.user_value = 2 local v = l.user_value l.user_value = 0 return a .. b.user_value .. v .. l.user_value", "0020" },
			{ "return b.type_class .. ',' .. k.type_class .. ',' .. dsw:field(3).type_class .. ',' .. tostring(b.is_analog) .. tostring(b.enabled) .. b.mask .. b.type", "controller,keyboard,dipswitch,falsetrue1" + std::to_string(int(IPT_BUTTON1)) },
			{ "return tostring(in0:field(0x100)) .. ',' .. tostring(getmetatable(in0:live())) .. ',' .. in0:tag() .. ',' .. in0:active()", "nil,nil,:panel:IN0,3" },
			{ "b.mask = 1", "error: sol: cannot write to a readonly property" },
			{ "local c = i.device_classes local j = c.joystick.devices return keys(c) .. '|' .. keys(j) .. '|' .. j[1].name .. ',' .. j[2].name .. ',' .. j[2].devindex .. ',' .. j[2].id",
					"joystick,keyboard,lightgun,mouse|1,2|stick 0,stick 2,2,stick2" },
			{ "local it = i.device_classes.joystick.devices[1].items local n = 0 for _ in pairs(it) do n = n + 1 end"
					" return n .. ',' .. it[1].name .. ',' .. it[100].name .. ',' .. tostring(it[101])", "100,i1,i100,nil" },
			{ "return keys(i.device_classes.lightgun.devices[1].items)", "3,7" },
			{ "local kb = i.device_classes.keyboard.devices[1] local a = kb.items[1] return a.name .. ',' .. a.token .. ',' .. i:code_to_token(a:code())", "A,A,KEYCODE_A" },
			{ "return i:code_to_token(i:code_from_token('KEYCODE_A')) .. ',' .. tostring(i:code_from_token('NOSUCH')) .. ',' .. tokens(i:seq_clean(i:seq_from_tokens('KEYCODE_A OR KEYCODE_4_A')))", "KEYCODE_A,nil,KEYCODE_A" },
			{ "local ok = { pcall(i.code_pressed, i, 5), pcall(i.code_pressed, i, i:seq_from_tokens('KEYCODE_A')), pcall(i.seq_name, i, i:code_from_token('KEYCODE_A')),"
					" pcall(i.seq_poll_start, i, 'switch', io.stdout), pcall(i.code_name, i, nil) }"
					" return tostring(ok[1]) .. tostring(ok[2]) .. tostring(ok[3]) .. tostring(ok[4]) .. tostring(ok[5])", "falsefalsefalsefalsefalse" },
			{ "return tostring(i:seq_poll()) .. tostring(i:seq_poll_final()) .. tostring(i:seq_poll_valid())", "nilnilnil" },
			{ "i:seq_poll_start('switch', i:seq_from_tokens('KEYCODE_A')) return tokens(i:seq_poll_sequence()) .. '|' .. tostring(i:seq_poll()) .. tostring(i:seq_poll_modified())", "KEYCODE_A OR|falsefalse" },
			// the dangling NOT is gone when the text is read
			{ "i:seq_poll_start('switch', i:seq_from_tokens('KEYCODE_A NOT')) return tostring(i:seq_poll_valid()) .. '[' .. tokens(i:seq_poll_final()) .. '] ' .. tokens(i:seq_poll_sequence())", "false[] KEYCODE_A OR" },
			{ "local ok, v = require('sandbox').run('return ports.read(\\':panel:DSW\\') .. \\',\\' .. ports:read(\\'none\\') .. \\',\\' .. table.concat({ screens.size(\\':screen\\') }, \\'x\\')"
					" .. \\',\\' .. table.concat({ screens:size(\\':panel\\') }, \\'x\\') .. tostring(rawget(_G, \\'manager\\'))') return tostring(ok) .. ' ' .. v .. ' ' .. dsw:read()", "true 1,0,320x240,0x0nil 1" },
			{ "local k = m:ioport():natkeyboard() local u = m:uiinput() u.presses_enabled = false local p = u.presses_enabled u.presses_enabled = true"
					" return tostring(k.empty) .. tostring(k.in_use) .. tostring(p) .. m:ioport():count_players()", "truefalsefalse1" },
			{ "b:set_value(5) return m:uiinput().presses_enabled", "true" },
		} },
		{ { { "r5 = in0:read() b:set_value(0)", "nil" } } },
		{ { { "r0 = in0:read() b:set_value(1)", "nil" } } },
		{ { { "return tostring(in0:read() == r5) .. tostring(r0 ~= r5)", "truetrue" },
			{ "i:seq_poll_start('switch') return tostring(i:seq_poll()) .. tostring(i:seq_poll_modified())", "falsefalse" } }, hold(&io_osd::key_enter, 1) },
		{ { { "local u = m:uiinput() return tostring(u:pressed(SELECT)) .. tostring(u:pressed(SELECT))", "truefalse" },
			{ "return tostring(i:seq_poll()) .. tostring(i:seq_poll_modified())", "falsetrue" } }, hold(&io_osd::key_a, 1),
			[&] (running_machine &) {
				// polls until the recording is complete: two thirds of a second after the code
				const osd_ticks_t start = osd_ticks();
				// Real time passes here while the emulation stands still inside one frame. The
				// limit of ten seconds ends the loop if the recording never completes.
				while (osd_ticks() - start < osd_ticks_per_second() * 10)
				{
					// "polled" is a global on purpose: a local would be gone before text() could
					// read it.
					lua().load_string("polled = tostring(manager:machine():input():seq_poll())");
					polls.push_back(text("polled"));
					if (polls.back() == "true")
						break;
				}
				waited = double(osd_ticks() - start) / double(osd_ticks_per_second());
			} },
		{ { { "return tokens(i:seq_poll_final()) .. ',' .. tostring(m:uiinput():pressed(SELECT))", "KEYCODE_A,false" } }, hold(&io_osd::key_enter, 0) },
		{ { { "return tostring(m:uiinput():pressed(SELECT))", "false" } }, hold(&io_osd::key_enter, 1) },
		{ { { "return tostring(m:uiinput():pressed(SELECT))", "true" } } },
	});
	ASSERT_FALSE(polls.empty());
	EXPECT_EQ("true", polls.back());
	EXPECT_GE(waited, 0.6);
	EXPECT_LT(waited, 5.0);
	// All polls but the last were "false", so neither a nil nor an early "true" was among them.
	EXPECT_EQ(std::count(polls.begin(), polls.end(), "false") + 1, std::ptrdiff_t(polls.size()));
	// a new machine has no recording
	run(setup, { { { { "return tostring(i:seq_poll()) .. tostring(i:seq_poll_sequence())", "nilnil" } } }, { { } } });
}

// the primitives a frame's script added to the screen's container
class drawn
{
public:
	// Called before the script draws, it remembers how many primitives are there already; take()
	// skips that many.
	void mark(running_machine &machine) { m_first = container(machine).items().size(); }
	void take(running_machine &machine)
	{
		items.clear();
		std::size_t index = 0;
		// Copies the items, since the test looks at them long after the container has moved on to
		// other frames. This relies on new items being added at the end.
		for (const render_container::item &item : container(machine).items())
			if (index++ >= m_first)
				items.push_back(item);
	}
	std::vector<render_container::item> chars() const
	{
		std::vector<render_container::item> result;
		// Leaves out quads and lines that are no characters, so the result's size is the number of
		// drawn glyphs.
		std::copy_if(items.begin(), items.end(), std::back_inserter(result), [] (const render_container::item &item) { return item.is_char(); });
		return result;
	}

	std::vector<render_container::item> items;

private:
	static render_container &container(running_machine &machine)
	{
		// A cast to a reference throws if the device is not a screen, so no null check is needed.
		return *dynamic_cast<screen_device &>(*machine.root_device().subdevice("screen")).container();
	}
	std::size_t m_first = 0;
};

TEST_F(LuaIo, video_sound_render_and_ui)
{
	// Scripts see this as a speed factor in thousandths: 1.5 becomes 1500.
	m_options.set_default_value(OPTION_SPEED, "1.5");
	// Names the sound file whose rate and channels are examined with soxi at the end of the test.
	m_options.set_default_value(OPTION_WAVWRITE, (m_folder / "sound.wav").c_str());
	const std::string setup = "local v, s, r, ui = m:video(), m:sound(), m:render(), manager:ui()";
	// one drawing a frame, each looked at as it was added
	std::vector<drawn> draws(10);
	// Wraps a drawing script between mark and take of the same element, so each element holds what
	// its own script added. The index is copied into the callbacks, which run long after this call
	// has ended.
	const auto draw = [&draws] (std::size_t n, const char *body, const char *expected) {
		return frame_step{ { { body, expected } }, [&draws, n] (running_machine &machine) { draws[n].mark(machine); },
				[&draws, n] (running_machine &machine) { draws[n].take(machine); } };
	};
	std::size_t samples = 0, frames = 0;
	u32 text_colour = 0;
	// A vector and not a list in the call to run, because the recording needs many empty frames
	// added below. In the first frame, frameskip 11 is ignored and 3 stays, while -1 is accepted.
	std::vector<frame_step> steps = {
		{ {
			{ "v.frameskip = 3 v.frameskip = 11 local a = v.frameskip v.frameskip = -1 return a .. ',' .. v.frameskip .. ',' .. v:effective_frameskip()", "3,-1,0" },
			{ "return v:speed_factor()", "1500" },
			{ "v.throttled = false v.throttle_rate = 2.5 local out = tostring(v.throttled) .. v.throttle_rate v.throttle_rate = 1 return out .. ',' .. tostring(v:skip_this_frame())", "false2.5,false" },
			{ "return string.format('%d %s %s', m.screens[':rot5']:orientation()) .. '|' .. string.format('%d %s %s', m.screens[':rot6']:orientation())"
					" .. '|' .. string.format('%d %s %s', screen:orientation())", "90 true false|270 false true|0 false false" },
			{ "local t = r.targets return keys(t) .. ',' .. t[1]:index() .. tostring(t[0]:is_ui_target()) .. tostring(t[1]:is_ui_target()) .. tostring(r.targets ~= t)", "0,1,1truefalsetrue" },
			{ "return screen:type() .. ',' .. screen:width() .. 'x' .. screen:height() .. ',' .. screen:refresh() .. ',' .. screen:tag() .. ',' .. screen:shortname()", "raster,320x240,60.0,:screen,screen" },
			{ "return tostring(r:ui_target():view_name(99)) .. ',' .. tostring(r:ui_container():is_empty() ~= nil) .. ',' .. r:ui_container():xscale()", "nil,true,1.0" },
			{ "s.attenuation = -10 local a = s.attenuation s.attenuation = 0 s:ui_mute(true) s:debugger_mute(true) s:system_mute(true) s:system_mute(false) s:debugger_mute(false) s:ui_mute(false) return a", "-10" },
			{ "local p = ui.show_profiler ui.show_profiler = true local q = ui.show_profiler ui.show_profiler = false ui.show_fps = false"
					" return tostring(p) .. tostring(q) .. tostring(ui.show_fps) .. tostring(ui:get_line_height() > 0) .. tostring(ui:get_string_width('abc', 1.0) > ui:get_char_width(97))"
					" .. tostring((ui:set_aggressive_input_focus(true))) .. tostring(ui:is_menu_active()) .. tostring(ui:options() ~= nil)", "falsetruefalsetruetruenilfalsetrue" },
			{ "v:end_recording() return v:is_recording()", "false" },
			{ "v:begin_recording(5)", std::string("error: ") + "sol: no matching function call takes this number of arguments and the specified types" },
			{ "v:begin_recording('a', 'b', 'c')", std::string("error: ") + "sol: no matching function call takes this number of arguments and the specified types" },
			{ "r.targets = 1", "error: sol: cannot write to a readonly property" },
		}, [] (running_machine &machine) {
			// two targets, the first the UI's
			render_manager &render = machine.render();
			// The first case reads targets 0 and 1, so both must exist before it runs, however
			// many there were at the start.
			while (render.targets().size() < 2)
				render.target_alloc();
			render.set_ui_target(*render.targets()[0]);
		}, [&] (running_machine &) { text_colour = vexo_machine_manager::instance()->ui().colors().text_color(); } },
		draw(0, "screen:draw_line(0, 0, 400, 120, 0xffff0000) screen:draw_line(-10, 0, 10, 0, 0x80ff0000)", "nil"),
		draw(1, "screen:draw_box(10, 24, 20, 48, 0, 0xffffffff)", "nil"),
		draw(2, "screen:draw_box(10, 24, 20, 48, 0xff0000ff, 0)", "nil"),
		draw(3, "screen:draw_text('center', 0.5, 'mid')", "nil"),
		draw(4, "screen:draw_text(160, 120, 'half')", "nil"),
		draw(5, "screen:draw_text('middle', 0.25, 'word')", "nil"),
		draw(6, "screen:draw_text(nil, 0, 'x')", "error: Error in param 1 to draw_text"),
		draw(7, "screen:draw_text(0, 0, 'g', 0xff00ff00)", "nil"),
		draw(8, "screen:draw_text(0, 0, 'g', 0xff00ff00 + 0.5)", "nil"),
		{ {
			{ "v:snapshot() local w, h = v:size() local f = io.open(folder .. '/pixels.bin', 'wb') f:write(v:pixels()) f:close() snap_size = w .. 'x' .. h return 'taken'", "taken" },
			{ "return tostring(screen:snapshot('shots/%g.png')) .. ',' .. tostring(screen:snapshot(folder .. '/whole.png')) .. ',' .. #screen:pixels()", "nil,nil,307200" },
			{ "local f = io.open(folder .. '/screen.bin', 'wb') f:write(screen:pixels()) f:close() return screen:frame_number() > 0", "true" },
			{ "return string.format('%08x %08x %d', screen:pixel(3, 2), screen:pixel(-1, 0), screen:pixel(320, 0))", "ff090a01 00000000 0" },
			{ "s:start_recording() s:start_recording() v:begin_recording('movies/%g.mng', 'mng') v:begin_recording('movies/upper.mng', 'MNG') return v:is_recording()", "true" },
			{ "samples = #s:samples() return samples % 4", "0" },
		}, nullptr, [&] (running_machine &machine) {
			// Read in the same frame as the script's call, so that both numbers describe the same
			// sound update.
			samples = std::stoul(text("samples"));
			frames = std::size_t(machine.sound().samples_this_update());
		} },
		{ { { "v:end_recording() v:begin_recording('movies/sixty.avi', 'avi') rate = m.samplerate return v:is_recording()", "true" } } },
	};
	// a frame is recorded at each of 60 frames, the one it began in included
	for (int i = 0; i < 58; ++i)
		steps.push_back(frame_step{});
	// With the step that began the movie and the 58 empty ones this makes 1 + 58 + 1 = 60 frames.
	steps.push_back(frame_step{ { { "v:end_recording() s:stop_recording() return v:is_recording()", "false" } } });
	// Keeps the step that stops the recordings from also being the one that schedules the exit.
	steps.push_back(frame_step{});
	run(setup, steps);

	// The tolerance is far below one pixel, which is 1/320 = 0.0031 across and 1/240 = 0.0042
	// down, so an error of a single pixel is noticed.
	const auto near = [] (float a, float b) { return std::abs(a - b) < 1e-4f; };
	// lines: clamped, then a fraction of the visible area
	ASSERT_EQ(2U, draws[0].items.size());
	const render_bounds &line = draws[0].items[0].bounds;
	// The end at x = 400 is pulled back to the last column, 319, and then divided by 320; y = 120
	// of 240 gives 0.5.
	EXPECT_TRUE(near(0, line.x0) && near(0, line.y0) && near(319.0f / 320.0f, line.x1) && near(0.5f, line.y1)) << line.x1 << " " << line.y1;
	EXPECT_TRUE(near(0.002f, draws[0].items[0].width));
	EXPECT_TRUE(near(0, draws[0].items[1].bounds.x0) && near(10.0f / 320.0f, draws[0].items[1].bounds.x1));
	// The alpha byte 0x80 is 128/255 = 0.50196. That is further from 0.5 than the tolerance
	// allows, so both values are named.
	EXPECT_TRUE(near(0.5f, draws[0].items[1].color.a) || near(128.0f / 255.0f, draws[0].items[1].color.a));
	// boxes: the fill, then the four edges; a colour of 0 draws nothing to see
	for (std::size_t n : { 1U, 2U })
	{
		// One quad and four lines, also when the fill or the edge colour is 0: such a part is
		// added with alpha 0 and not left out.
		ASSERT_EQ(5U, draws[n].items.size()) << n;
		EXPECT_EQ(CONTAINER_ITEM_QUAD, int(draws[n].items[0].type));
		// 24 and 48 of 240 lines are 0.1 and 0.2 of the height.
		EXPECT_TRUE(near(10.0f / 320.0f, draws[n].items[0].bounds.x0) && near(0.1f, draws[n].items[0].bounds.y0) && near(0.2f, draws[n].items[0].bounds.y1));
		for (std::size_t i = 1; i < 5; ++i)
			EXPECT_EQ(CONTAINER_ITEM_LINE, int(draws[n].items[i].type));
	}
	// The fifth argument of draw_box colours the fill and the sixth the edges: in this box the
	// fill is invisible and the edges are white, in the next the fill is blue and the edges are
	// invisible.
	EXPECT_TRUE(near(0, draws[1].items[0].color.a) && near(1, draws[1].items[1].color.a) && near(1, draws[1].items[4].color.r));
	EXPECT_TRUE(near(1, draws[2].items[0].color.b) && near(0, draws[2].items[0].color.r) && near(0, draws[2].items[3].color.a));
	// text: centred, from the middle, left at a height given as a fraction
	const auto span = [] (const drawn &d) {
		const std::vector<render_container::item> chars = d.chars();
		// Each bound starts at the opposite end of the 0 to 1 range, so the first character
		// replaces it.
		float x0 = 1, x1 = 0, y0 = 1;
		for (const render_container::item &c : chars)
		{
			x0 = std::min({ x0, c.bounds.x0, c.bounds.x1 });
			x1 = std::max({ x1, c.bounds.x0, c.bounds.x1 });
			y0 = std::min({ y0, c.bounds.y0, c.bounds.y1 });
		}
		return std::make_tuple(chars.size(), x0, x1, y0);
	};
	const auto [centred, c0, c1, cy] = span(draws[3]);
	EXPECT_EQ(3U, centred);
	// Half of left plus right is the middle of the text, which does not depend on the font's
	// character widths.
	EXPECT_NEAR(0.5, (c0 + c1) / 2, 0.01);
	EXPECT_NEAR(0.5, cy, 0.01);
	const auto [half, h0, h1, hy] = span(draws[4]);
	EXPECT_EQ(4U, half);
	// Here 0.5 is the left edge of the text, since x = 160 of 320 is where it starts and not its
	// middle.
	EXPECT_NEAR(0.5, h0, 0.01);
	EXPECT_NEAR(0.5, hy, 0.01);
	const auto [word, w0, w1, wy] = span(draws[5]);
	EXPECT_EQ(4U, word);
	// 'middle' is not a known placement, and the text starts at the left edge without an error.
	EXPECT_NEAR(0, w0, 0.01);
	EXPECT_NEAR(0.25, wy, 0.01);
	// The script error came before anything was added to the container.
	EXPECT_TRUE(draws[6].items.empty());
	ASSERT_EQ(1U, draws[7].chars().size());
	const render_color green = draws[7].chars()[0].color;
	EXPECT_TRUE(near(1, green.g) && near(0, green.r) && near(0, green.b));
	ASSERT_EQ(1U, draws[8].chars().size());
	const render_color plain = draws[8].chars()[0].color;
	const rgb_t colour(text_colour);
	// A colour with a fraction is not an integer and is not used; the text is drawn in the UI's
	// text colour, which was noted in the first frame.
	EXPECT_TRUE(near(colour.r() / 255.0f, plain.r) && near(colour.g() / 255.0f, plain.g) && near(colour.b() / 255.0f, plain.b)) << std::hex << text_colour;

	// Four bytes for each sample frame.
	EXPECT_EQ(4 * frames, samples);
	// the screen's visible area as the pattern drew it: blue, green, red, alpha
	std::ifstream screen_in(m_folder / "screen.bin", std::ios::binary);
	const std::string screen_bytes((std::istreambuf_iterator<char>(screen_in)), std::istreambuf_iterator<char>());
	ASSERT_EQ(320U * 240U * 4U, screen_bytes.size());
	// Two opposite corners and two points inside. An exchange of x and y or a wrong row length
	// would move at least the inner ones.
	for (const auto &[x, y] : { std::make_pair(0, 0), std::make_pair(3, 2), std::make_pair(319, 239), std::make_pair(100, 7) })
	{
		// For (3, 2) this is (2 * 320 + 3) * 4 = 2572. The pixel 0xff090a01 is stored low byte
		// first, so blue, 01, comes at that offset and red, 09, two bytes later.
		const std::size_t at = (std::size_t(y) * 320 + std::size_t(x)) * 4;
		EXPECT_EQ(u8(x ^ y), u8(screen_bytes[at])) << x << "," << y;
		EXPECT_EQ(u8(y * 5), u8(screen_bytes[at + 1])) << x << "," << y;
		EXPECT_EQ(u8(x * 3), u8(screen_bytes[at + 2])) << x << "," << y;
	}
	// Comes from the first frame, where the script ended a recording that had not been started.
	EXPECT_NE(std::string::npos, m_osd.log.find("[luaengine] No active recording to stop\n"));

	// the composite snapshot as ffmpeg decodes it, against the pixels of the same frame
	const std::string snap = m_folder / "snap";
	// The folder shots is left out, because the screen's own snapshot is stored there and not the
	// composite one. The output ends in a newline, which the next command cuts off; the check for
	// an empty text has to come first, since there would be nothing to cut.
	const std::string png = vexo_test::run_command("find " + quote(snap) + " -name '*.png' -not -path '*/shots/*' | head -n 1");
	ASSERT_FALSE(png.empty());
	// The format bgra gives ffmpeg's output the same byte order as v:pixels(), so the two can be
	// compared byte by byte.
	const std::string decoded = vexo_test::run_command("ffmpeg -v error -i " + quote(png.substr(0, png.size() - 1)) + " -f rawvideo -pix_fmt bgra -");
	std::ifstream in(m_folder / "pixels.bin", std::ios::binary);
	const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string size = text("snap_size");
	// stoi stops at the 'x', so the whole text gives the width and the part after the 'x' the
	// height.
	const int width = std::stoi(size), height = std::stoi(size.substr(size.find('x') + 1));
	ASSERT_EQ(std::size_t(width) * std::size_t(height) * 4, pixels.size());
	ASSERT_EQ(pixels.size(), decoded.size());
	std::size_t differing = 0;
	// Every fourth byte is alpha and is passed over. The lengths were found equal above, so one
	// index serves both strings.
	for (std::size_t i = 0; i < pixels.size(); ++i)
		if ((i % 4 != 3) && (pixels[i] != decoded[i]))
			++differing;
	EXPECT_EQ(0U, differing);
	// The relative name landed in the snapshot folder, with %g replaced by the system's name; the
	// absolute one in the next check was used as it stood.
	EXPECT_NE(std::string::npos, vexo_test::run_command("file -b " + quote(snap + "/shots/fxluaio.png")).find("PNG image data"));
	EXPECT_NE(std::string::npos, vexo_test::run_command("file -b " + quote(m_folder / "whole.png")).find("PNG image data"));

	// movies: MNG only for the lower-case name of the format
	const std::string movies = vexo_test::run_command("find " + quote(m_folder.path()) + " -path '*movies*' -type f | sort");
	EXPECT_NE(std::string::npos, movies.find("movies/fxluaio.mng")) << movies;
	// Finds a file by name anywhere in the temporary folder and returns what the file command says
	// about its content, or an empty text if there is none. The content decides, not the
	// extension.
	const auto type_of = [&] (const char *name) {
		const std::string path = vexo_test::run_command("find " + quote(m_folder.path()) + " -name " + name + " | head -n 1");
		return path.empty() ? std::string() : vexo_test::run_command("file -b " + quote(path.substr(0, path.size() - 1)));
	};
	EXPECT_NE(std::string::npos, type_of("fxluaio.mng").find("MNG")) << type_of("fxluaio.mng");
	// 'MNG' in capitals is not recognised as the format, so an AVI movie was written under the
	// name that was asked for.
	EXPECT_NE(std::string::npos, type_of("upper.mng").find("AVI")) << type_of("upper.mng");
	const std::string sixty = vexo_test::run_command("find " + quote(m_folder.path()) + " -name sixty.avi | head -n 1");
	ASSERT_FALSE(sixty.empty());
	// With -count_frames ffprobe reads through the stream and counts, so this is the number of
	// frames really in the file.
	EXPECT_EQ("60\n", vexo_test::run_command("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " + quote(sixty.substr(0, sixty.size() - 1))));
	// the WAV file at the machine's rate, in stereo
	EXPECT_EQ("2\n", vexo_test::run_command("soxi -c " + quote(m_folder / "sound.wav")));
	// The script stored the rate while the machine existed; it is gone by now.
	EXPECT_EQ(text("rate") + "\n", vexo_test::run_command("soxi -r " + quote(m_folder / "sound.wav")));
}

// nm's label of the call in the cross-built program: a script's breakpoint there stops the CPU
TEST_F(LuaIo, a_script_breakpoint_stops_the_mipsel_program_at_an_nm_label)
{
	using emu_test::dbg::mipsel_program;
	const mipsel_program program("debug_walk");
	// The address is asked of the built program and not written down here, so it follows when the
	// program changes.
	const offs_t call = program.label("call_site");
	m_options.set_default_value(OPTION_DEBUG, "1");
	std::size_t first = 0;
	run("local d = m.devices[':maincpu']:debug()", {
		{ { { "bp = d:bpset(" + std::to_string(call) + ") return bp .. ',' .. d:bplist()[bp].address", "1," + std::to_string(call) } },
			[&] (running_machine &machine) {
				// the program in RAM and the PC at its start
				device_t &cpu = *machine.root_device().subdevice("maincpu");
				ram_device &ram = *cpu.subdevice<ram_device>("ram");
				// The mask keeps the offset within the 2 MiB of RAM and drops the upper address
				// bits, which pick the segment the CPU sees it through.
				std::memcpy(ram.pointer() + (mipsel_program::BASE & 0x1fffff), program.bytes().data(), program.bytes().size());
				// Set after the program has been copied and from inside a frame, so the CPU
				// fetches its next instructions from the program.
				dynamic_cast<device_state_interface &>(cpu).set_state_int(psxcpu_device::PSXCPU_PC, mipsel_program::BASE);
				// Stops noted before this point do not count; the first one after it must be the
				// breakpoint's.
				first = m_osd.stops.size();
			} },
		{ { } },
		{ { { "return d:bpclr(bp)", "true" } } },
	}, "fxluamips");
	// The index is only used once a stop is known to be there. The empty second frame gave the CPU
	// time to reach the label before the third one clears the breakpoint.
	ASSERT_LT(first, m_osd.stops.size());
	EXPECT_EQ(call, m_osd.stops[first].pc);
	// The number is the one the script got back from bpset, as the case's expected text "1," also
	// says.
	EXPECT_EQ("Stopped at breakpoint 1", m_osd.stops[first].line);
}

} // anonymous namespace
