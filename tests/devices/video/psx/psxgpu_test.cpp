// The GPU device: variants, palette, VRAM, configuration, reset and saved
// state; the registers and the GP0 packet parser; the display copy and the
// vertical blank.
#include "psxgpu_test_support.h"

#include "fatal_error_capture.h"
#include "state_buffer.h"

#include "machine/ram.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using psxgpu_test::gpu_rig;

// Frame periods in attoseconds, about 59.83, 59.94 and 50 frames a second. NTSC has one for each
// line count, while PAL uses the same one for 256 and 512 lines.
constexpr attoseconds_t PERIOD_NTSC_240 = 16'715'113'233'669'674;
constexpr attoseconds_t PERIOD_NTSC_480 = 16'683'335'451'858'734;
constexpr attoseconds_t PERIOD_PAL = 20'000'000'000'000'000;


//**************************************************************************
//  DEVICE
//**************************************************************************

TEST(PsxGpuDevice, VariantsAndTheirGpuType)
{
	struct row { device_type type; const char *shortname; const char *fullname; u32 gpu_type; };
	row const rows[] = {
		{ CXD8514Q, "cxd8514q", "CXD8514Q GPU", 2 },
		{ CXD8538Q, "cxd8538q", "CXD8538Q GPU", 1 },
		{ CXD8561Q, "cxd8561q", "CXD8561Q GPU", 2 },
		{ CXD8561BQ, "cxd8561bq", "CXD8561BQ GPU", 2 },
		{ CXD8561CQ, "cxd8561cq", "CXD8561CQ GPU", 2 },
		{ CXD8654Q, "cxd8654q", "CXD8654Q GPU", 2 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.shortname);
		EXPECT_STREQ(r.shortname, r.type.shortname());
		EXPECT_STREQ(r.fullname, r.type.fullname());
		EXPECT_EQ(device_feature::GRAPHICS, r.type.imperfect_features());
		EXPECT_EQ(device_feature::NONE, r.type.unemulated_features());
		gpu_rig rig(r.type, 0x100000);
		// Request 7 is how software tells the types apart, and the type decides how the operands
		// of several GP0 commands are laid out.
		EXPECT_EQ(r.gpu_type, rig.info(7));
	}
}

TEST(PsxGpuDevice, PaletteIgnoresTheMaskBit)
{
	gpu_rig rig;
	pen_t const *const pens = rig.gpu().pens();
	EXPECT_EQ(0x10000U, rig.gpu().entries());
	EXPECT_EQ(0xff000000U, pens[0x0000]);
	EXPECT_EQ(0xff000000U, pens[0x8000]);
	EXPECT_EQ(0xffffffffU, pens[0x7fff]);
	EXPECT_EQ(0xffffffffU, pens[0xffff]);
	EXPECT_EQ(0xff080000U, pens[0x0001]);
	// Five bits widen to eight by repeating the top bits at the bottom: 1 becomes 0x08, 8 becomes
	// (8 << 3) | (8 >> 2) = 0x42, and 31 becomes 0xff. Red is in the lowest bits of a VRAM word
	// but the highest of a pen.
	EXPECT_EQ(0xff000842U, pens[(8 << 10) | (1 << 5)]);
}

TEST(PsxGpuDevice, OneMegabyteRepeatsItsLinesAboveRow511)
{
	gpu_rig small(CXD8561Q, 0x100000);
	EXPECT_EQ(512U * 1024U, small.gpu().vram_words());
	// Row 600 is row 600 - 512 = 88 of the same memory, so a write through either row shows in the
	// other.
	small.vram(5, 600) = 0x1234;
	EXPECT_EQ(0x1234, small.vram(5, 88));
	small.vram(6, 88) = 0x4321;
	EXPECT_EQ(0x4321, small.vram(6, 600));

	gpu_rig large(CXD8561Q, 0x200000);
	large.vram(5, 600) = 0x1234;
	// With two megabytes the 1024 lines are separate, and row 88 keeps its zero.
	EXPECT_EQ(0, large.vram(5, 88));
}

TEST(PsxGpuDevice, ConfigurationGivesAnUnconfiguredScreenItsDefaults)
{
	// The machine is configured but not started, so these are the values the GPU puts in its
	// configuration, before a reset selects the NTSC mode.
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, psxgpu_test::GPU_CLOCK, 0x100000U, static_cast<psxcpu_device *>(nullptr)).set_screen("screen");
		config.device_add<screen_device>("screen", SCREEN, 0);
	});
	screen_device &screen = mini.device<screen_device>("screen");
	// A 60 Hz stand-by rate, which differs from the NTSC periods above.
	EXPECT_EQ(16'666'666'666'666'666, screen.refresh_attoseconds());
	EXPECT_EQ(1024, screen.width());
	EXPECT_EQ(1024, screen.height());
	EXPECT_EQ(rectangle(0, 639, 0, 479), screen.visible_area());
	EXPECT_FALSE(screen.screen_update_rgb32().isnull());

	// a screen configured by the board keeps its own rate
	emu_test::mini_machine own([] (machine_config &config, device_t &)
	{
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, psxgpu_test::GPU_CLOCK, 0x100000U, static_cast<psxcpu_device *>(nullptr)).set_screen("screen");
		config.device_add<screen_device>("screen", SCREEN, 0).set_refresh_period(ATTOSECONDS_PER_SECOND / 50);
	});
	// The GPU must not overwrite a rate that was already set, even though the screen is added
	// after it.
	EXPECT_EQ(ATTOSECONDS_PER_SECOND / 50, own.device<screen_device>("screen").refresh_attoseconds());
}

TEST(PsxGpuDevice, AGpuWithoutVramSizeStopsTheStart)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, psxgpu_test::GPU_CLOCK).set_screen("screen");
		config.device_add<screen_device>("screen", SCREEN, 0);
	});
	// The error is raised at the start, not during configuration, and its text has to name both
	// the device and what it lacks.
	std::string const text = vexo_test::fatal_text([&mini] { mini.start(); });
	EXPECT_NE(std::string::npos, text.find(":gpu")) << text;
	EXPECT_NE(std::string::npos, text.find("VRAM")) << text;
}

TEST(PsxGpuDevice, ResetGivesTheNtscScreenWhateverCameBefore)
{
	gpu_rig rig;
	// The rig comes up already reset, so this is the reference value for the second reset below.
	EXPECT_EQ(0x14802000U, rig.status());
	EXPECT_EQ(256, rig.screen().width());
	EXPECT_EQ(240, rig.screen().height());
	EXPECT_EQ(PERIOD_NTSC_240, rig.screen().frame_period_attoseconds());

	rig.gp1(0x08000027);  // 640 x 480 interlaced
	rig.gp1(0x03000000);
	// Sets both mask bits, which show in the status, so the comparison after the reset also proves
	// that they are cleared.
	rig.gp0({ 0xe6000003 });
	EXPECT_EQ(640, rig.screen().width());
	EXPECT_EQ(480, rig.screen().height());
	rig.gp1(0x00000000);
	EXPECT_EQ(0x14802000U, rig.status());
	EXPECT_EQ(256, rig.screen().width());
	EXPECT_EQ(240, rig.screen().height());
	EXPECT_EQ(rectangle(0, 255, 0, 239), rig.screen().visible_area());
	EXPECT_EQ(PERIOD_NTSC_240, rig.screen().frame_period_attoseconds());
	// The drawing area's end is back at (1023, 1023), x in the low ten bits and y above them.
	EXPECT_EQ(0x3ffU | (0x3ffU << 10), rig.info(4));
}

TEST(PsxGpuDevice, TheThirtyFiveSavedItems)
{
	// Names and order make up the layout of a saved state: renaming, moving or inserting an item
	// breaks states that exist already, and this comparison catches it.
	gpu_rig rig;
	// the GPU's own, before those of the palette and of every device
	std::vector<emu_test::saved_item> const items = emu_test::saved_items(rig.gpu());
	// Stops here if there are too few items, before the loop indexes them.
	ASSERT_LE(35U, items.size());
	std::string names;
	for (std::size_t i = 0; i < 35; ++i)
		names += items[i].item + " ";
	EXPECT_EQ("p_vram m_packet.n_entry n_gpu_buffer_offset n_vramx n_vramy n_twy n_twx n_twh n_tww "
			"n_drawarea_x1 n_drawarea_y1 n_drawarea_x2 n_drawarea_y2 n_horiz_disstart n_horiz_disend "
			"n_vert_disstart n_vert_disend b_reverseflag n_drawoffset_x n_drawoffset_y m_n_displaystartx "
			"n_displaystarty n_gpustatus n_gpuinfo n_lightgun_x n_lightgun_y m_n_tx m_n_ty n_abr "
			"n_tp n_ix n_iy n_ti m_draw_stp m_check_stp ", names);
	// The count is in 16-bit words: two megabytes are 1024 lines of 1024.
	EXPECT_EQ(1024U * 1024U, items[0].count);
	EXPECT_EQ("m_save_pen", items[35].item);
}

// the saved state as a buffer, and the item of that name in the live device
struct state_rig : gpu_rig
{
	// closed as a run closes it, so that loads check the values
	state_rig() { machine().save().allow_registration(false); }

	std::vector<u8> save()
	{
		// The buffer has to be exactly as large as the manager's state, so its size is asked for
		// first.
		save_manager &save = machine().save();
		std::vector<u8> buffer(save.state_size());
		EXPECT_EQ(STATERR_NONE, save.write_buffer(buffer.data(), buffer.size()));
		return buffer;
	}
	void load(const std::vector<u8> &buffer)
	{
		EXPECT_EQ(STATERR_NONE, machine().save().read_buffer(buffer.data(), buffer.size()));
	}
	// Gives direct access to the live value behind a saved item. The cast is unchecked, so T must
	// match the type the device registered.
	template <typename T>
	T &item(const char *name)
	{
		for (const emu_test::saved_item &entry : emu_test::saved_items(gpu()))
			if (entry.item == name)
				return *static_cast<T *>(entry.data);
		// A misspelt name ends the test instead of handing back a reference to something else.
		throw std::logic_error(name);
	}
};

TEST(PsxGpuDevice, AStateRestoresTheScreenAndTheWindow)
{
	state_rig rig;
	rig.gp1(0x08000007);  // 640 x 480
	// The window's fields are in units of 8 texels: offsets 3 and 5 become 24 and 40, and masks 7
	// and 9 become 255 - 56 and 255 - 72.
	rig.gp0({ 0xe2000000 | (3 << 15) | (5 << 10) | (7 << 5) | 9 });
	std::vector<u8> const state = rig.save();
	rig.gp1(0x00000000);
	// Makes sure that the reset really left the saved mode, since otherwise the load would have
	// nothing to restore.
	ASSERT_EQ(256, rig.screen().width());
	rig.load(state);
	EXPECT_EQ(640, rig.screen().width());
	EXPECT_EQ(480, rig.screen().height());
	// The period is not among the GPU's own saved items, so it has to come back through the
	// screen.
	EXPECT_EQ(PERIOD_NTSC_480, rig.screen().frame_period_attoseconds());
	EXPECT_EQ(24U, rig.item<u32>("n_twy"));
	EXPECT_EQ(40U, rig.item<u32>("n_twx"));
	EXPECT_EQ(255U - 56U, rig.item<u32>("n_twh"));
	EXPECT_EQ(255U - 72U, rig.item<u32>("n_tww"));
}

// The range every restored value of the GPU is held to, but VRAM, the packet
// words, the status and information words and the light-gun position,
// which may hold anything.
struct gpu_entry_range
{
	const char *item;
	// Width of one entry in bytes, which decides how a poked value is cut.
	u32 size;
	// Both ends are inclusive.
	s64 min;
	s64 max;
};

// The ranges keep later arithmetic and indexing in bounds: the packet offset must stay within the
// 16 packet words, and the page origin at most 15 * 64 = 960 and 3 * 256 = 768. Values between the
// steps, such as an origin of 1, are let through. A new saved item with a limit needs a row here,
// or neither the refusal test nor the random one reaches it.
constexpr gpu_entry_range GPU_RANGES[] = {
	{ "n_gpu_buffer_offset", 4, 0, 15 },
	{ "n_vramx", 4, 0, 0xfffe }, { "n_vramy", 4, 0, 0xfffe },
	{ "n_twy", 4, 0, 255 }, { "n_twx", 4, 0, 255 }, { "n_twh", 4, 0, 255 }, { "n_tww", 4, 0, 255 },
	{ "n_drawarea_x1", 4, 0, 1023 }, { "n_drawarea_y1", 4, 0, 1023 }, { "n_drawarea_x2", 4, 0, 1023 }, { "n_drawarea_y2", 4, 0, 1023 },
	{ "n_horiz_disstart", 4, 0, 0xfff }, { "n_horiz_disend", 4, 0, 0xfff },
	{ "n_vert_disstart", 4, 0, 0x3ff }, { "n_vert_disend", 4, 0, 0x7ff },
	{ "b_reverseflag", 4, 0, 1 },
	{ "n_drawoffset_x", 4, -1024, 1023 }, { "n_drawoffset_y", 4, -1024, 1023 },
	{ "m_n_displaystartx", 4, 0, 1023 }, { "n_displaystarty", 4, 0, 1023 },
	{ "m_n_tx", 4, 0, 960 }, { "m_n_ty", 4, 0, 768 },
	{ "n_abr", 4, 0, 3 }, { "n_tp", 4, 0, 3 }, { "n_ix", 4, 0, 1 }, { "n_iy", 4, 0, 1 }, { "n_ti", 4, 0, 1 },
	{ "m_draw_stp", 1, 0, 1 }, { "m_check_stp", 1, 0, 1 },
};

// the values just outside a range, as the entry's bytes hold them
std::vector<s64> outside(const gpu_entry_range &r)
{
	// A negative minimum marks a signed entry: the draw offset, -1024 to 1023, is tried with -1025
	// and 1024.
	if (r.min < 0)
		return { r.min - 1, r.max + 1 };
	// an unsigned entry's -1 is its largest value
	return { -1, r.max + 1 };
}

// a packet under way, an image load half done and a texture page set
void busy(gpu_rig &rig)
{
	rig.gp1(0x03000000);
	// Leaves settings away from their reset values, so that a refused load which had already
	// changed some of them would be noticed.
	rig.gp0({ 0xe1000000 | 0x1a5, 0xe2000000 | 0x2108, 0xe3000000 | (8 << 10) | 4, 0xe4000000 | (200 << 10) | 300, 0xe5000000 | 0x7ff });
	// A 3 x 3 load needs five data words for its nine pixels; one is given, so the transfer stays
	// open at its third pixel.
	rig.gp0({ 0xa0000000, 0x00140010, 0x00030003, 0x11112222 });
}

TEST(PsxGpuDevice, AStateValueOutsideItsRangeIsRefusedAndChangesNothing)
{
	state_rig rig;
	busy(rig);
	running_machine &machine = rig.machine();
	// One state serves for each attempt, because a refused load must leave the machine exactly as
	// it was.
	std::vector<u8> const state = emu_test::take_state(machine);
	for (const gpu_entry_range &r : GPU_RANGES)
	{
		std::string const name = emu_test::entry_name(rig.gpu(), r.item);
		// One entry at a time is pushed out of range while the rest stay valid, so a refusal can
		// only come from the entry named in the message.
		for (s64 const value : outside(r))
			EXPECT_EQ("", emu_test::refusal_fault(machine, state, name, r.size, value, r.min, r.max)) << name << " = " << value;
	}
}

TEST(PsxGpuDevice, RandomStreamsAndStatesStayInside)
{
	state_rig rig;
	// The fixed seed makes a failing round come back on the next run.
	std::mt19937 random(38);
	// Larger than the modes used here, whose largest is 640 x 512, and kept for the whole test
	// while the random commands change the mode.
	bitmap_rgb32 bitmap(1024, 1024);
	// words whose top byte is mostly a command, so that packets complete
	for (int round = 0; round < 40; ++round)
	{
		std::vector<u32> words(2000);
		// About a third of the words get a top byte from 0x00 to 0xe6, and the others are random
		// in all 32 bits. No pixel is compared afterwards; the point is that parsing, drawing,
		// reading and display get through whatever arrives.
		for (u32 &word : words)
			word = (random() % 3) ? u32(random()) : ((u32(random() % 0xe7) << 24) | (random() & 0xffffff));
		rig.gp0(words);
		// GP1 commands 0x00 to 0x10, which include resets, mode changes and display ranges.
		rig.gp1(u32(random() % 0x11) << 24 | (random() & 0xffffff));
		(void)rig.data();
		// Taken after the GP1 command, since that may just have resized the screen.
		rectangle const clip(0, rig.screen().width() - 1, 0, rig.screen().height() - 1);
		rig.gpu().update_screen(rig.screen(), bitmap, clip);
	}
	// states of any values the ranges let through, mostly their ends; VRAM left alone
	running_machine &machine = rig.machine();
	// These have no range, so any 32-bit value must load. A random status word can also select
	// another screen mode.
	char const *const free_items[] = { "n_gpustatus", "n_gpuinfo", "n_lightgun_x", "n_lightgun_y" };
	for (int round = 0; round < 20; ++round)
	{
		std::vector<u8> state = emu_test::take_state(machine);
		for (const gpu_entry_range &r : GPU_RANGES)
		{
			// Half of the picks fall on an end of the range, where a bound that is off by one
			// shows; the rest are spread evenly between the ends, both included.
			u32 const pick = random() % 4;
			s64 const value = (pick == 0) ? r.min : (pick == 1) ? r.max : r.min + s64(random() % u64(r.max - r.min + 1));
			emu_test::poke_state(state, machine.save(), emu_test::entry_name(rig.gpu(), r.item), r.size, value);
		}
		for (const char *item : free_items)
			emu_test::poke_state(state, machine.save(), emu_test::entry_name(rig.gpu(), item), 4, s64(random()));
		// The packet words are an array under one name, so each is poked by its index. Along with
		// a random packet offset this can leave any command half received.
		for (std::size_t n = 0; n < 16; ++n)
			emu_test::poke_state(state, machine.save(), emu_test::entry_name(rig.gpu(), "m_packet.n_entry"), 4, s64(random()), n);
		// Every value is inside its range, so a refusal here means that the check is stricter than
		// the table.
		ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state)) << machine.save().last_error();

		// The picture comes before any new command, so the display code sees the loaded values as
		// they are.
		rectangle const clip(0, rig.screen().width() - 1, 0, rig.screen().height() - 1);
		rig.gpu().update_screen(rig.screen(), bitmap, clip);
		std::vector<u32> words(200);
		for (u32 &word : words)
			word = u32(random());
		rig.gp0(words);
		// A textured sprite, then a textured quadrilateral from (0, 0) to (1023, 1023) whose page
		// word is 0xffff, which makes long spans with extreme texture settings. The random words
		// before it may have left a packet open that takes some of these.
		rig.gp0({ 0x7c808080, 0, 0, 0x2c808080, 0, 0xffff, 0x3ff, 0xffffffff, 0x3ff0000, 0xffff, 0x3ff03ff, 0xffff });
		(void)rig.data();
	}
}

TEST(PsxGpuDevice, LightGunPositionThroughRequest8)
{
	gpu_rig rig;
	rig.gpu().lightgun_set(300, 120);
	// x is in the low half and y in the high half.
	EXPECT_EQ((120U << 16) | 300U, rig.info(8));
	rig.gp1(0x0d000000);
	EXPECT_EQ(0U, rig.info(8));
}


//**************************************************************************
//  COMMAND STREAM
//**************************************************************************

constexpr u32 vertex(s32 x, s32 y) { return (u32(x) & 0xffff) | (u32(y) << 16); }

TEST(PsxGpuCommandStream, ParserCases)
{
	// Each run has a new rig with VRAM at 0, so a pixel that is not 0 was drawn by the row itself.
	struct row { const char *name; std::function<void (gpu_rig &)> run; };
	row const rows[] = {
		{ "zero words between packets are ignored", [] (gpu_rig &rig)
		{
			// Counted as a command or operand, a zero would shift the words after it and the dot
			// would not land on (3, 4).
			rig.gp0({ 0x00000000, 0x00000000, 0x68ffffff, vertex(3, 4) });
			EXPECT_NE(0, rig.vram(3, 4));
			EXPECT_EQ(0, rig.logged("unknown"));
		} },
		{ "0x49 is logged, 0x48 opens a polyline", [] (gpu_rig &rig)
		{
			rig.gp0({ 0x49123456 });
			// The unknown command takes one word, so the next one is again read as a command.
			EXPECT_EQ(1, rig.logged("(no context): unknown GPU packet 49123456 (49123456)\n"));
			// Two vertices are in, but nothing is drawn yet: the segment waits until the next word
			// arrives.
			rig.gp0({ 0x48ffffff, vertex(0, 0), vertex(4, 0) });
			EXPECT_EQ(0, rig.vram(0, 0));
			rig.gp0({ vertex(4, 3) });
			EXPECT_EQ(std::vector<std::string>({ "####.", ".....", "....." }), psxgpu_test::picture(rig, 0, 0, 5, 3, 0));
			// The terminator releases the segment still held, (4, 0) to (4, 3), which covers rows
			// 0 to 2. Its end point remains undrawn, as with a single line.
			rig.gp0({ 0x55555555 });
			EXPECT_EQ(std::vector<std::string>({ "#####", "....#", "....#" }), psxgpu_test::picture(rig, 0, 0, 5, 3, 0));
			// A dot after the polyline shows that the parser is back at the start of a packet;
			// other rows use the same probe.
			rig.gp0({ 0x68ffffff, vertex(9, 9) });
			EXPECT_NE(0, rig.vram(9, 9));
		} },
		{ "a terminator in the third word is a vertex", [] (gpu_rig &rig)
		{
			// The low 11 bits of both halves of 0x50005000 are 0, so as a vertex it is (0, 0). The
			// first segment is a single point and the second, to (2, 0), adds column 1. The same
			// word ends the polyline once it comes later.
			rig.gp0({ 0x48ffffff, vertex(0, 0), 0x50005000, vertex(2, 0), 0x50005000 });
			EXPECT_EQ(std::vector<std::string>({ "##." }), psxgpu_test::picture(rig, 0, 0, 3, 1, 0));
			rig.gp0({ 0x68ffffff, vertex(9, 9) });
			EXPECT_NE(0, rig.vram(9, 9));
		} },
		{ "a 0x58 polyline ended by its fifth word draws one segment", [] (gpu_rig &rig)
		{
			// A shaded polyline takes a colour and a vertex in turn, so its first possible end is
			// where the third colour would stand.
			rig.gp0({ 0x58ffffff, vertex(0, 0), 0x00ffffff, vertex(3, 0), 0x50005000 });
			EXPECT_EQ(std::vector<std::string>({ "###." }), psxgpu_test::picture(rig, 0, 0, 4, 1, 0));
			rig.gp0({ 0x68ffffff, vertex(9, 9) });
			EXPECT_NE(0, rig.vram(9, 9));
		} },
		{ "a 0x58 polyline goes on colour by colour", [] (gpu_rig &rig)
		{
			// The first segment covers columns 0 and 1, and the second, down from (2, 0), rows 0
			// and 1 of column 2. The corner is drawn by the second segment.
			rig.gp0({ 0x58ffffff, vertex(0, 0), 0x00ffffff, vertex(2, 0), 0x00ffffff, vertex(2, 2), 0x55555555 });
			EXPECT_EQ(std::vector<std::string>({ "###", "..#", "..." }), psxgpu_test::picture(rig, 0, 0, 3, 3, 0));
		} },
		{ "a 3 x 3 load takes five words", [] (gpu_rig &rig)
		{
			// Nine pixels fill four and a half words. Rows are not padded: the second word carries
			// the last pixel of row 20 and the first of row 21, and the 0xdead in the final word
			// is dropped.
			rig.gp0({ 0xa0000000, vertex(10, 20), vertex(3, 3), 0x00020001, 0x00040003, 0x00060005, 0x00080007, 0xdead0009 });
			EXPECT_EQ(1, rig.vram(10, 20));
			EXPECT_EQ(3, rig.vram(12, 20));
			EXPECT_EQ(4, rig.vram(10, 21));
			EXPECT_EQ(9, rig.vram(12, 22));
			EXPECT_EQ(0, rig.vram(13, 22));
			EXPECT_EQ(0, rig.vram(10, 23));
			rig.gp0({ 0x68ffffff, vertex(9, 9) });
			EXPECT_NE(0, rig.vram(9, 9));
		} },
		{ "a 2 x 1 store comes back in one read", [] (gpu_rig &rig)
		{
			rig.vram(7, 8) = 0x1111;
			rig.vram(8, 8) = 0x2222;
			// Puts the answer 2 in the information word, to be found again once the store is
			// finished.
			rig.gp1(0x10000007);
			rig.gp0({ 0xc0000000, vertex(7, 8), vertex(2, 1) });
			// Status bit 27 says that image data are waiting, and it falls with the last word
			// read.
			EXPECT_NE(0U, rig.status() & (1U << 27));
			// The left pixel is in the low half of the word.
			EXPECT_EQ(0x22221111U, rig.data());
			EXPECT_EQ(0U, rig.status() & (1U << 27));
			// With the store used up, the data port gives the information word again.
			EXPECT_EQ(2U, rig.data());
		} },
		{ "loads honour the mask settings", [] (gpu_rig &rig)
		{
			rig.vram(0, 0) = 0x8001;
			// The protected pixel still uses up its half of the data word, so the 5 lands in
			// column 1 and not in column 0.
			rig.gp0({ 0xe6000002, 0xa0000000, vertex(0, 0), vertex(2, 1), 0x00050004 });
			EXPECT_EQ(0x8001, rig.vram(0, 0));
			EXPECT_EQ(0x0005, rig.vram(1, 0));
			rig.gp0({ 0xe6000001, 0xa0000000, vertex(0, 1), vertex(2, 1), 0x00050004 });
			EXPECT_EQ(0x8004, rig.vram(0, 1));
			EXPECT_EQ(0x8005, rig.vram(1, 1));
			// Status bits 11 and 12 mirror the 0xE6 operand; the second one replaced the first, so
			// bit 12 is clear again.
			EXPECT_EQ(0x800U, rig.status() & 0x1800U);
		} },
		{ "GP1 0x01 abandons a load, which a later load resumes", [] (gpu_rig &rig)
		{
			// Three words are six pixels: a full row of four and two of the next.
			rig.gp0({ 0xa0000000, vertex(0, 0), vertex(4, 4), 0x00020001, 0x00040003, 0x00060005 });
			rig.gp1(0x01000000);
			// Were the load still open, these words would be taken as its pixels and no dot would
			// appear.
			rig.gp0({ 0x68ffffff, vertex(9, 9) });
			EXPECT_NE(0, rig.vram(9, 9));
			// the position held (2, 1) and goes on from there
			rig.gp0({ 0xa0000000, vertex(100, 100), vertex(4, 4), 0x00080007 });
			EXPECT_EQ(7, rig.vram(102, 101));
			EXPECT_EQ(8, rig.vram(103, 101));
		} },
		{ "request 6 is logged and reads 0", [] (gpu_rig &rig)
		{
			// Loads a nonzero answer first, so that the 0 below must come from request 6 and is
			// not left over.
			rig.gp1(0x10000007);
			EXPECT_EQ(0U, rig.info(6));
			EXPECT_EQ(1, rig.logged("GPU Info - unknown request (10000006)\n"));
		} },
		{ "GP1 0x04 sets the DMA direction", [] (gpu_rig &rig)
		{
			rig.gp1(0x04000003);
			// The direction is in bits 29-30. Bit 25 goes along with it: clear for 3, set for 2.
			EXPECT_EQ(3U << 29, rig.status() & ((3U << 29) | (1U << 25)));
			rig.gp1(0x04000002);
			EXPECT_EQ((2U << 29) | (1U << 25), rig.status() & ((3U << 29) | (1U << 25)));
		} },
		{ "0xE5 with bits 0-10 set is an offset of -1", [] (gpu_rig &rig)
		{
			rig.gp0({ 0xe50007ff });
			// The request returns the operand as it was sent, not extended to a negative number;
			// the dot moving from column 5 to 4 shows the sign.
			EXPECT_EQ(0x7ffU, rig.info(5));
			rig.gp0({ 0x68ffffff, vertex(5, 5) });
			EXPECT_NE(0, rig.vram(4, 5));
		} },
		{ "unknown GP1 commands and registers are logged", [] (gpu_rig &rig)
		{
			rig.gp1(0x21000000);
			rig.gp1(0x0a123456);
			EXPECT_EQ(1, rig.logged("gpu_w( 21000000 ) unknown GPU command\n"));
			EXPECT_EQ(1, rig.logged("gpu_w( 0a123456 ) unknown GPU command\n"));
			// Offsets 0 and 1 are the data and control registers; anything above reads 0 and
			// leaves a log line.
			EXPECT_EQ(0U, rig.gpu().read(rig.space(), 2, 0xffffffff));
			rig.gpu().write(rig.space(), 3, 5, 0xffff);
			EXPECT_EQ(1, rig.logged("gpu_r( 00000002, ffffffff ) unknown register\n"));
			EXPECT_EQ(1, rig.logged("gpu_w( 00000003, 00000005, 0000ffff ) unknown register\n"));
		} },
		{ "type 1 places the second coordinate at bit 12", [] (gpu_rig &)
		{
			// Needs a GPU of its own, as the default rig is type 2, where the second coordinate of
			// the offset starts at bit 11 and that of the area at bit 10.
			gpu_rig type1(CXD8538Q);
			type1.gp0({ 0xe3000000 | (5 << 12) | 7, 0xe5000000 | (0x7fe << 12) | 3 });
			EXPECT_EQ((5U << 12) | 7U, type1.info(3));
			EXPECT_EQ((0x7feU << 12) | 3U, type1.info(5));
		} },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		gpu_rig rig;
		r.run(rig);
	}
}


TEST(PsxGpuCommandStream, TheCpuWindowAndDmaChannel2)
{
	gpu_rig rig;
	// the CPU's bus window reaches the registers
	rig.cpu().gpu_w(rig.space(), 1, 0x10000007, ~0U);
	// Offset 0 gives the answer to request 7, and offset 1 the status.
	EXPECT_EQ(2U, rig.cpu().gpu_r(rig.space(), 0, ~0U));
	EXPECT_EQ(0x14802000U, rig.cpu().gpu_r(rig.space(), 1, ~0U));

	// a linked list of two nodes through the DMA controller: a dot, then a
	// rectangle whose words run into the second node
	psxdma_ram const &ram = rig.dma().ram();
	ASSERT_FALSE(ram.empty());
	// A node starts with the number of words that follow in the top byte and the address of the
	// next node in the lower 24 bits; 0xffffff ends the list.
	u32 const words[] = { (2U << 24) | 0x200, 0x68ffffff, vertex(5, 6) };
	u32 const second[] = { (3U << 24) | 0xffffff, 0x60ffffff, vertex(10, 10), vertex(2, 2) };
	for (u32 i = 0; i < 3; ++i)
		ram.write_word(0x100 + 4 * i, words[i]);
	for (u32 i = 0; i < 4; ++i)
		ram.write_word(0x200 + 4 * i, second[i]);
	// Bit 11 of the controller's control register enables channel 2, and nothing moves before it
	// is set. Registers 8 and 10 are that channel's address and its control word, whose write
	// starts the transfer, so it must come last.
	rig.dma().write(rig.space(), 28, 0x00000800, ~0U);
	rig.dma().write(rig.space(), 8, 0x100, ~0U);
	rig.dma().write(rig.space(), 10, 0x01000401, ~0U);
	// Gives the list time to run to its end before the pixels are looked at.
	rig.mini().advance(attotime::from_msec(1));
	EXPECT_EQ(0x7fff, rig.vram(5, 6));
	EXPECT_EQ(std::vector<std::string>({ "##.", "##.", "..." }), psxgpu_test::picture(rig, 10, 10, 3, 3, 0));

	// a block from the end of RAM runs on at its start; a store comes back the same way
	u32 const end = ram.bytes() - 8;
	u32 const load[] = { 0xa0000000, vertex(100, 100), vertex(4, 1), 0x00020001, 0x00040003 };
	for (u32 i = 0; i < 5; ++i)
		ram.write_word(end + 4 * i, load[i]);
	rig.gpu().dma_write(ram, end, 5);
	// The last pixel comes from the word that lies past the wrap; it is missing if the transfer
	// stops at the end of RAM.
	EXPECT_EQ(4, rig.vram(103, 100));
	rig.gp0({ 0xc0000000, vertex(100, 100), vertex(4, 1) });
	rig.gpu().dma_read(ram, end, 2);
	// These two places held the load's command and position, so finding pixels there proves that
	// the store wrote them.
	EXPECT_EQ(0x00020001U, ram.read_word(end));
	EXPECT_EQ(0x00040003U, ram.read_word(end + 4));
	// Two words are the whole four pixels, and the transfer is closed.
	EXPECT_EQ(0U, rig.status() & (1U << 27));
}


TEST(PsxGpuCommandStream, ALaterGpuOnTheSameCpuTakesItsWindowAndChannel)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		cxd8530cq_device &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, psxgpu_test::CPU_CLOCK);
		// The processor must not run, or it could write to the GPU and the DMA registers itself.
		cpu.set_disabled();
		cpu.subdevice<ram_device>("ram")->set_default_size("4M");
		// Both GPUs name the same CPU. The second is added later, and its connection is the one
		// that must hold.
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, psxgpu_test::GPU_CLOCK, 0x100000U, &cpu).set_screen("screen");
		config.device_add<cxd8654q_device>("gpu2", CXD8654Q, psxgpu_test::GPU_CLOCK, 0x200000U, &cpu).set_screen("screen");
		config.device_add<screen_device>("screen", SCREEN, 0);
	});
	mini.start();
	mini.reset();
	psxcpu_device &cpu = mini.device<psxcpu_device>("maincpu");
	psxgpu_device &first = mini.device<psxgpu_device>("gpu");
	psxgpu_device &second = mini.device<psxgpu_device>("gpu2");
	address_space &space = mini.machine().dummy_space();
	cpu.gpu_w(space, 0, 0x68ffffff, ~0U);
	cpu.gpu_w(space, 0, vertex(3, 700), ~0U);
	// The dot must reach exactly one GPU: a window that still led to the first, or to both, fails
	// one of these two lines.
	EXPECT_EQ(0x7fff, second.vram_row(700)[3]);
	EXPECT_EQ(0, first.vram_row(700)[3]);

	psxdma_device &dma = mini.device<psxdma_device>("maincpu:dma");
	dma.ram().write_word(0x100, 0x68ffffff);
	dma.ram().write_word(0x104, vertex(4, 700));
	dma.write(space, 28, 0x00000800, ~0U);
	dma.write(space, 8, 0x100, ~0U);
	// Two blocks of one word each, the dot's command and its position.
	dma.write(space, 9, (2 << 16) | 1, ~0U);
	dma.write(space, 10, 0x01000201, ~0U);
	// Looked at without advancing the time, so the transfer has to be complete when the write to
	// the control register returns.
	EXPECT_EQ(0x7fff, second.vram_row(700)[4]);
	EXPECT_EQ(0, first.vram_row(700)[4]);
}


//**************************************************************************
//  DISPLAY
//**************************************************************************

// the screen as drawn into a bitmap of its size that held `marker` before
struct frame
{
	bitmap_rgb32 bitmap;
	// The bitmap takes the screen's size at this moment, so a mode must be set before the frame is
	// made. The marker is neither black nor a pen, so a pixel that the update leaves out fails
	// against either.
	explicit frame(gpu_rig &rig, u32 marker = 0x12345678)
		: bitmap(rig.screen().width(), rig.screen().height())
	{
		bitmap.fill(marker, bitmap.cliprect());
		rig.gpu().update_screen(rig.screen(), bitmap, bitmap.cliprect());
	}
	// Takes x first, while the bitmap itself wants the row first.
	u32 at(int x, int y) const { return bitmap.pix(y, x); }
};

// VRAM where each pixel tells its place: x in red and green, y in blue
void stripe(gpu_rig &rig)
{
	for (u32 y = 0; y < 1024; ++y)
		for (u32 x = 0; x < 1024; ++x)
			rig.vram(x, y) = u16((x & 0x3ff) | ((y & 0x1f) << 10));
}

TEST(PsxGpuDisplay, DisplayCases)
{
	struct row { const char *name; std::function<void (gpu_rig &)> run; };
	row const rows[] = {
		{ "disabled shows black", [] (gpu_rig &rig)
		{
			// The display is off after reset. Black must be written, as the marker would otherwise
			// still show.
			frame const f(rig);
			for (int y = 0; y < 240; y += 7)
				for (int x = 0; x < 256; x += 5)
					ASSERT_EQ(0U, f.at(x, y));
		} },
		{ "after reset the picture fills the screen from (0, 0)", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			frame const f(rig);
			pen_t const *const pens = rig.gpu().pens();
			for (int y = 0; y < 240; ++y)
				for (int x = 0; x < 256; ++x)
					ASSERT_EQ(pens[rig.vram(x, y)], f.at(x, y)) << x << "," << y;
		} },
		{ "NTSC with the range from line 8 skips 8 lines", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x07000000 | (256 << 10) | 8);
			frame const f(rig);
			EXPECT_EQ(rig.gpu().pens()[rig.vram(0, 8)], f.at(0, 0));
			EXPECT_EQ(rig.gpu().pens()[rig.vram(3, 247)], f.at(3, 239));
		} },
		{ "PAL from line 45 leaves rows 0-9 black", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x08000008);
			rig.gp1(0x06000000 | (3198 << 12) | 638);
			// The first visible PAL line is 35, so 45 - 35 = 10 rows are left above the picture.
			// The range is 301 - 45 = 256 lines long and its last ten fall below the screen.
			rig.gp1(0x07000000 | (301 << 10) | 45);
			ASSERT_EQ(256, rig.screen().height());
			frame const f(rig);
			EXPECT_EQ(0U, f.at(10, 9));
			EXPECT_EQ(rig.gpu().pens()[rig.vram(10, 0)], f.at(10, 10));
			EXPECT_EQ(rig.gpu().pens()[rig.vram(10, 245)], f.at(10, 255));
		} },
		{ "interlace shows twice the lines", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x08000024);
			ASSERT_EQ(480, rig.screen().height());
			frame const f(rig);
			EXPECT_EQ(rig.gpu().pens()[rig.vram(1, 479)], f.at(1, 479));
			EXPECT_EQ(rig.gpu().pens()[rig.vram(1, 300)], f.at(1, 300));
		} },
		{ "ranges whose end precedes their start run to the edges", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x07000000 | (10 << 10) | 116);   // lines from 100 on
			// At 256 columns a pixel lasts 10 clocks and the left edge is at 608: (1608 - 608) /
			// 10 is 100.
			rig.gp1(0x06000000 | (100 << 12) | 1608); // clocks from 100 pixels on
			frame const f(rig);
			EXPECT_EQ(0U, f.at(5, 99));
			EXPECT_EQ(0U, f.at(99, 150));
			EXPECT_EQ(rig.gpu().pens()[rig.vram(0, 0)], f.at(100, 100));
			// The picture starts at (100, 100), so the last corner shows (255 - 100, 239 - 100).
			EXPECT_EQ(rig.gpu().pens()[rig.vram(155, 139)], f.at(255, 239));
		} },
		{ "a range below and right of the screen draws nothing outside it", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x07000000 | (0x7ff << 10) | 0x3ff);
			// The start is (4095 - 608) / 10, about column 348, and lies past the right edge; the
			// widths worked out from it must not turn negative and be used as large counts.
			rig.gp1(0x06000000 | (0xfff << 12) | 0xfff);
			frame const f(rig);
			EXPECT_EQ(0U, f.at(255, 239));
		} },
		{ "a reversed display starts at column 704", [] (gpu_rig &)
		{
			gpu_rig type1(CXD8538Q);
			stripe(type1);
			type1.gp1(0x03000000);
			type1.gp1(0x08000081);  // 320 wide, reversed
			type1.gp1(0x06000000 | (3168 << 12) | 608);
			frame const f(type1);
			// A reversed line starts at 1024 - 320 = 704 and ends at column 1023.
			EXPECT_EQ(type1.gpu().pens()[type1.vram(704, 0)], f.at(0, 0));
			EXPECT_EQ(type1.gpu().pens()[type1.vram(1023, 5)], f.at(319, 5));
		} },
		{ "24-bit: three pixels from nine bytes", [] (gpu_rig &rig)
		{
			rig.gp1(0x03000000);
			rig.gp1(0x08000010);
			// Low byte first, the words hold 11 22 33 44 55 66 77 88 99 aa: three bytes a pixel,
			// red first. The third pixel starts in the high... half-word boundary aside, at byte
			// 6, the low byte of word 3.
			rig.vram(0, 0) = 0x2211;
			rig.vram(1, 0) = 0x4433;
			rig.vram(2, 0) = 0x6655;
			rig.vram(3, 0) = 0x8877;
			rig.vram(4, 0) = 0xaa99;
			frame const f(rig);
			EXPECT_EQ(0x00112233U, f.at(0, 0));
			EXPECT_EQ(0x00445566U, f.at(1, 0));
			EXPECT_EQ(0x00778899U, f.at(2, 0));
		} },
		{ "a display start near the end of VRAM wraps to its start", [] (gpu_rig &)
		{
			gpu_rig small(CXD8561Q, 0x100000);
			stripe(small);
			small.gp1(0x03000000);
			small.gp1(0x05000000 | (511 << 10) | 1000);
			frame const f(small);
			EXPECT_EQ(small.gpu().pens()[small.vram(1000, 511)], f.at(0, 0));
			// Column 1000 + 24 is 1024 on the last of 512 lines, the first word past the buffer,
			// so it is taken from word 0.
			EXPECT_EQ(small.gpu().pens()[small.vram(0, 0)], f.at(24, 0));
		} },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		gpu_rig rig;
		// Comes before the run, so a row can overwrite the pixels it needs.
		stripe(rig);
		r.run(rig);
	}
}

TEST(PsxGpuDisplay, ModeBitsSetSizeAndRate)
{
	struct row { u32 mode; int width; int height; attoseconds_t period; };
	// Bits 0-1 and bit 6 select the width, bit 2 the doubled lines and bit 3 PAL.
	row const rows[] = {
		{ 0x00, 256, 240, PERIOD_NTSC_240 }, { 0x40, 368, 240, PERIOD_NTSC_240 }, { 0x01, 320, 240, PERIOD_NTSC_240 },
		{ 0x41, 384, 240, PERIOD_NTSC_240 }, { 0x42, 512, 240, PERIOD_NTSC_240 }, { 0x03, 640, 240, PERIOD_NTSC_240 },
		{ 0x07, 640, 480, PERIOD_NTSC_480 }, { 0x08, 256, 256, PERIOD_PAL }, { 0x0c, 256, 512, PERIOD_PAL },
	};
	// One rig goes through the modes in turn, so each has to replace the size and period of the
	// one before.
	gpu_rig rig;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.mode);
		rig.gp1(0x08000000 | r.mode);
		EXPECT_EQ(r.width, rig.screen().width());
		EXPECT_EQ(r.height, rig.screen().height());
		EXPECT_EQ(r.period, rig.screen().frame_period_attoseconds());
	}
}

TEST(PsxGpuDisplay, VblankStartTogglesBit31AndRaisesInterrupt0)
{
	gpu_rig rig;
	psxirq_device &irq = rig.irq();
	auto const request = [&] { return irq.read(rig.space(), 0) & 1; };
	ASSERT_EQ(0U, request());
	rig.gpu().vblank(rig.screen(), true);
	EXPECT_EQ(0x80000000U, rig.status() & 0x80000000U);
	EXPECT_EQ(1U, request());
	// Writing a 0 to a request bit acknowledges it, and the ones leave the other requests alone.
	irq.write(rig.space(), 0, ~1U);
	ASSERT_EQ(0U, request());
	// The end of the blank neither toggles the bit nor raises a request.
	rig.gpu().vblank(rig.screen(), false);
	EXPECT_EQ(0x80000000U, rig.status() & 0x80000000U);
	EXPECT_EQ(0U, request());
	rig.gpu().vblank(rig.screen(), true);
	// A second start flips the bit back, so it alternates from frame to frame.
	EXPECT_EQ(0U, rig.status() & 0x80000000U);
	EXPECT_EQ(1U, request());

	// the screen's own vertical blanks drive it at the mode's rate
	u32 const before = rig.status();
	// Three and a half frames contain three starts, an odd number, so bit 31 ends up flipped. The
	// half frame keeps the check away from the moment of a blank.
	rig.mini().advance(attotime(0, PERIOD_NTSC_240 * 7 / 2));
	EXPECT_EQ(before ^ 0x80000000U, rig.status());
}


//**************************************************************************
//  RESUMING FROM A STATE
//**************************************************************************

// A texture page and its table in VRAM, and a drawing environment
void scene(gpu_rig &rig)
{
	stripe(rig);
	rig.gp1(0x03000000);
	// Page column 5 is x 320 at 15-bit depth; the area ends at (1023, 511) and the offset is (3,
	// 4). None of the words draws.
	rig.gp0({ 0xe1000000 | 0x0105, 0xe3000000, 0xe4000000 | (511 << 10) | 1023, 0xe5000000 | (4 << 11) | 3 });
}

// the entries of the GPU, VRAM among them, of its screen and of the screen's timers
const std::vector<std::string_view> GPU_AND_SCREEN = { "cxd8561q/:gpu/", "screen/:screen/", "timer/:screen/" };

// What a run shows: every data-port word and status word, and the picture
// of each frame.
struct run_record
{
	std::vector<u32> words;
	// One checksum a frame instead of the pixels.
	std::vector<u32> pictures;

	void read(gpu_rig &rig, int count)
	{
		for (int i = 0; i < count; ++i)
			words.push_back(rig.data());
		// The status follows the data words, so the bit that tells of waiting image data is
		// compared as well.
		words.push_back(rig.status());
	}
	void frames(gpu_rig &rig, int count)
	{
		for (int i = 0; i < count; ++i)
		{
			// Steps of a third of a frame reach the vertical blank at different steps, so a timer
			// that resumes at the wrong phase changes a recorded status word.
			rig.mini().advance(attotime(0, rig.screen().frame_period_attoseconds() / 3));
			words.push_back(rig.status());
			frame const f(rig);
			// Multiplying before each addition makes the sum depend on the order of the pixels, so
			// a shifted picture gives another value. It wraps at 32 bits.
			u32 sum = 0;
			for (int y = 0; y < f.bitmap.height(); ++y)
				for (int x = 0; x < f.bitmap.width(); ++x)
					sum = sum * 31 + f.at(x, y);
			pictures.push_back(sum);
		}
	}
	bool operator==(const run_record &) const = default;
};

TEST(PsxGpuState, ACommandSplitAcrossTheSavePointCompletesAsWithoutIt)
{
	struct row
	{
		const char *name;
		// Leaves a command or a frame unfinished; the state is taken directly after it.
		std::function<void (gpu_rig &)> before;
		// Completes what was begun and records what can be seen. It runs twice, so it must depend
		// on nothing but the rig.
		std::function<void (gpu_rig &, run_record &)> after;
	};
	row const rows[] = {
		{ "half the words of a textured quadrilateral",
		[] (gpu_rig &rig) { rig.gp0({ 0x2c808080, vertex(10, 10), 0x00140000, vertex(200, 12) }); },
		[] (gpu_rig &rig, run_record &record)
		{
			// The packet is nine words long; four came before the save, and these are the other
			// five.
			rig.gp0({ 0x00050f0f, vertex(14, 150), 0x0000f000, vertex(190, 170), 0x0000f0f0 });
			record.frames(rig, 2);
		} },
		{ "an image load whose second row starts in the high half of a word",
		[] (gpu_rig &rig) { rig.gp0({ 0xa0000000, vertex(1020, 30), 0x00030003, 0x11112222, 0x33334444 }); },
		[] (gpu_rig &rig, run_record &record)
		{
			// The first two words brought four pixels, three for the first row and one for the
			// second. These three bring the last five and half a word that is dropped.
			rig.gp0({ 0x55556666, 0x77778888, 0x9999aaaa });
			rig.gp0({ 0xc0000000, vertex(1020, 30), 0x00030003 });
			// Nine pixels take five reads; the sixth is one past the end and shows what the port
			// gives after a store.
			record.read(rig, 6);
			record.frames(rig, 1);
		} },
		{ "an image store half read",
		[] (gpu_rig &rig)
		{
			// 5 x 2 pixels are five words. Two are read here, so three of the later five reads
			// finish the store and two go beyond it.
			rig.gp0({ 0xc0000000, vertex(5, 7), 0x00020005 });
			(void)rig.data();
			(void)rig.data();
		},
		[] (gpu_rig &rig, run_record &record) { record.read(rig, 5); } },
		{ "an open shaded polyline",
		[] (gpu_rig &rig) { rig.gp0({ 0x58ff0000, vertex(0, 0), 0x0000ff00, vertex(60, 40), 0x000000ff }); },
		[] (gpu_rig &rig, run_record &record)
		{
			// The colour of the third vertex was the last word before the save, so the first word
			// here has to be taken as its position.
			rig.gp0({ vertex(20, 90), 0x00ffffff, vertex(100, 5), 0x55555555 });
			record.frames(rig, 1);
		} },
		{ "mid-frame in an interlaced 640 x 512 PAL mode with 24-bit colour",
		[] (gpu_rig &rig)
		{
			rig.gp1(0x0800003f);
			// Two and a half frames leave the screen's timers in the middle of a frame.
			rig.mini().advance(attotime(0, PERIOD_PAL * 5 / 2));
		},
		[] (gpu_rig &rig, run_record &record)
		{
			rig.gp0({ 0x30ff0000, vertex(0, 0), 0x0000ff00, vertex(300, 20), 0x000000ff, vertex(40, 200) });
			record.frames(rig, 4);
		} },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		gpu_rig rig;
		running_machine &machine = rig.machine();
		// Registration has to be closed before states are taken, as in a real run.
		machine.save().allow_registration(false);
		scene(rig);
		// 1.4 frames in, so the timers and the frame's parity are not at their starting values
		// when the state is saved.
		rig.mini().advance(attotime(0, rig.screen().frame_period_attoseconds() * 7 / 5));
		r.before(rig);
		std::vector<u8> const state = emu_test::take_state(machine);

		run_record first;
		r.after(rig, first);
		// The first pass runs on without any load and is the reference for both the record and the
		// final state.
		std::vector<u8> const end = emu_test::take_state(machine);

		ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state));
		run_record second;
		r.after(rig, second);
		// Compared as a whole, so a failure does not print the words and checksums.
		EXPECT_TRUE(first == second);
		// Two empty records would be equal too, so a row that records nothing must not pass.
		EXPECT_FALSE(first.words.empty());
		// Catches differences that neither the words nor the pictures show, such as a packet
		// position or a timer's expiry.
		EXPECT_EQ("", emu_test::differing_entries(machine.save(), emu_test::take_state(machine), end, GPU_AND_SCREEN));
	}
}

TEST(PsxGpuState, LoadingAStateLeavesTheScreenAndItsTimersAsSaved)
{
	gpu_rig rig;
	running_machine &machine = rig.machine();
	machine.save().allow_registration(false);
	rig.gp1(0x08000001);
	rig.mini().advance(attotime(0, PERIOD_NTSC_240 * 9 / 4));
	std::vector<u8> const state = emu_test::take_state(machine);
	rig.gp1(0x08000007);
	// Moves the time on in another mode, so both the timers and the size differ from the state
	// when it is loaded.
	rig.mini().advance(attotime(0, PERIOD_NTSC_480 / 3));
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state));
	EXPECT_EQ(320, rig.screen().width());
	// configuring the screen again would have re-armed its timers from now
	EXPECT_EQ("", emu_test::differing_entries(machine.save(), emu_test::take_state(machine), state, GPU_AND_SCREEN));
}

TEST(PsxGpuState, AStatusSelectingAnotherModeReconfiguresTheScreen)
{
	gpu_rig rig;
	running_machine &machine = rig.machine();
	machine.save().allow_registration(false);
	std::vector<u8> state = emu_test::take_state(machine);
	ASSERT_EQ(256, rig.screen().width());
	// 640 x 480 in the status word alone, the screen's own entries still at 256 x 240
	emu_test::poke_state(state, machine.save(), emu_test::entry_name(rig.gpu(), "n_gpustatus"), 4, s64(0x14802000 | (3 << 17) | (1 << 19)));
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, state));
	EXPECT_EQ(640, rig.screen().width());
	EXPECT_EQ(480, rig.screen().height());
	EXPECT_EQ(rectangle(0, 639, 0, 479), rig.screen().visible_area());
	// The period has to follow as well: with the size alone, the screen would go on at the
	// 240-line rate.
	EXPECT_EQ(PERIOD_NTSC_480, rig.screen().frame_period_attoseconds());
}

} // anonymous namespace
