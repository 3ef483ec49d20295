// The machine's objects as scripts reach them, on a system of its own: a
// bus device with a little-endian and a big-endian 32-bit space, RAM and
// ROM regions loaded from a zip, a 16-bit register, a screen and a hard
// disk image device.
#include "frontend_fixture.h"

#include "luaengine.h"
#include "luaengine_internal.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "sound/cdda.h"
#include "video/screen.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

using vexo_test::quote;

namespace {

// The constructors below hand FXLUA_BUS and FXLUA_DISK to device_t, while the type definitions
// need the complete classes. Declaring the types here and defining them after both classes
// satisfies both needs.
DECLARE_DEVICE_TYPE(FXLUA_BUS, fxlua_bus_device)
DECLARE_DEVICE_TYPE(FXLUA_DISK, fxlua_disk_device)

// two 32-bit spaces with 16-bit addresses: RAM at 0-0xff, ROM at 0x1000
class fxlua_bus_device : public device_t, public device_memory_interface, public device_state_interface
{
public:
	// Both spaces are 32 bits wide with 16-bit addresses and no address shift, and differ in byte
	// order and map. The memory cases read these numbers back through the scripts: an address mask
	// of 65535, a shift of 0 and a data width of 32. Changing a figure here means changing that
	// expected text too.
	fxlua_bus_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, FXLUA_BUS, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, device_state_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 16, 0, address_map_constructor(&fxlua_bus_device::program_map, "fxlua_bus_device::program_map", this))
		, m_io_config("io", ENDIANNESS_BIG, 32, 16, 0, address_map_constructor(&fxlua_bus_device::io_map, "fxlua_bus_device::io_map", this))
	{
	}

protected:
	void device_start() override
	{
		// The entry refers to a u16, so a value written through it is cut to 16 bits: the cases
		// write 0x12345 and read back 0x2345.
		state_add(0, "R16", m_r16);
		// Saving the register is what makes the save state cases meaningful, since a load has to
		// bring its old value back. It also puts 0/m_r16 among the device's items, which another
		// case looks up.
		save_item(m_r16, "m_r16");
	}
	space_config_vector memory_space_config() const override
	{
		// Each configuration is paired with the number of its space. Scripts see that number as
		// the space's index, 0 for program and 2 for io, while the names in the configurations
		// become the keys of bus.spaces.
		return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config), std::make_pair(AS_IO, &m_io_config) };
	}

private:
	void program_map(address_map &map)
	{
		map(0x0000, 0x00ff).ram();
		// The leading colon makes the region's tag absolute. The ROM table belongs to the system
		// at the root, not to this bus device, so a relative tag would not reach it.
		map(0x1000, 0x100f).rom().region(":lerom", 0);
		// A handler in place of memory gives the third map entry a read type of its own: the cases
		// expect ram, rom and delegate in that order.
		map(0x2000, 0x2003).r(&fxlua_bus_device::port_r, "fxlua_bus_device::port_r");
	}
	void io_map(address_map &map)
	{
		// This RAM is separate from the program space's RAM at the same addresses. The memory
		// cases fill both and compare how each byte order reads them.
		map(0x0000, 0x00ff).ram();
		map(0x1000, 0x100f).rom().region(":berom", 0);
	}

	// The four bytes are alike, so the value a script reads does not depend on the byte order of
	// the space.
	u32 port_r() { return 0x5a5a5a5a; }

	address_space_config m_program_config;
	address_space_config m_io_config;
	// The width matters to the cases that write a larger number. Assigning nil from a script is
	// expected to leave 0 here.
	u16 m_r16 = 0;
};

// An image device with no behaviour of its own beyond its answers to the image interface. It gives
// the scripts something to load, unload and query, both from a plain file and from the software
// list.
class fxlua_disk_device : public device_t, public device_image_interface
{
public:
	fxlua_disk_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, FXLUA_DISK, tag, owner, clock)
		, device_image_interface(mconfig, *this)
	{
	}

	// The image type decides the names scripts use. The cases find this one image under both
	// harddisk and hard, and check that the two keys give the same object.
	iodevice_t image_type() const noexcept override { return IO_HARDDISK; }
	bool is_readable() const noexcept override { return true; }
	// mounted read-only, so that the image's CRC is taken
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	// The machine has to start with the drive empty, because the image cases first expect exists()
	// to be false and then load a file themselves.
	bool must_be_loaded() const noexcept override { return false; }
	// An image can be mounted while the script runs without asking for a reset, so the cases that
	// follow the load still work on the same machine.
	bool is_reset_on_load() const noexcept override { return false; }
	const char *file_extensions() const noexcept override { return "hd"; }
	// This must equal the interface attribute of the parts in write_software_list(), which is how
	// a software part is matched to a device that can take it.
	const char *image_interface() const noexcept override { return "fxlua_hdd"; }
	const software_list_loader &get_software_list_loader() const override { return image_software_list_loader::instance(); }

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(FXLUA_BUS, fxlua_bus_device, "fxlua_bus", "Fixture Lua Bus")
DEFINE_DEVICE_TYPE(FXLUA_DISK, fxlua_disk_device, "fxlua_disk", "Fixture Lua Disk")

class fxlua_state : public driver_device
{
public:
	using driver_device::driver_device;

	// The tags given here are part of the tests: the scripts look the devices up as :bus, :disk,
	// :screen and :swlist, and one case compares the whole sorted list. A device added here has to
	// be added to that case as well.
	void configure(machine_config &config)
	{
		config.device_add("bus", FXLUA_BUS, 1000);
		config.device_add("disk", FXLUA_DISK, 0);
		// The list name ties three things together: the file fxluasw.xml on the hash path, the
		// fxluasw folder holding the zipped disks, and the prefix in "fxluasw:clone". The cast to
		// a reference throws if the device is of another class.
		dynamic_cast<software_list_device &>(config.device_add("swlist", SOFTWARE_LIST, 0)).set_list_name("fxluasw");
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_update(&fxlua_state::screen_update, "fxlua_state::screen_update");
		// The visible area below covers the whole raster, 0 to 63 by 0 to 47, and 60 frames a
		// second give the frames on which the scripted steps run.
		screen.set_total_size(64, 48);
		screen.set_default_visible_area(0, 63, 0, 47);
		screen.set_refresh_rate(60);
	}

	// a device whose type's full name holds a "/"
	void with_cdda(machine_config &config)
	{
		// The base configuration comes along whole, so the common start of every script chunk,
		// which looks up :bus and its two spaces, works on this system as well.
		configure(config);
		config.device_add("cdda", CDDA, 0);
	}

	// Each system built on this class finds its ROMs in fxlua.zip whatever its own short name is,
	// so one archive serves fxlua and fxluacd alike.
	std::vector<std::string> searchpath() const override { return { "fxlua" }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

// Each region entry is followed by the file loaded into it. The same be.bin fills a 32-bit and a
// 16-bit big-endian region, and odd.bin fills a little-endian and a big-endian region of 3 bytes,
// so the scripts can compare widths and byte orders over known contents.
const tiny_rom_entry fxlua_rom[] = {
	{ "lerom", nullptr, 0, 0x10, ROMENTRYTYPE_REGION | REGION_32BIT },
	{ "le.bin", "", 0, 0x10, ROMENTRYTYPE_LOAD },
	{ "berom", nullptr, 0, 0x10, ROMENTRYTYPE_REGION | REGION_32BIT | REGION_BIG_ENDIAN },
	{ "be.bin", "", 0, 0x10, ROMENTRYTYPE_LOAD },
	{ "be16", nullptr, 0, 0x10, ROMENTRYTYPE_REGION | REGION_16BIT | REGION_BIG_ENDIAN },
	{ "be.bin", "", 0, 0x10, ROMENTRYTYPE_LOAD },
	{ "odd", nullptr, 0, 3, ROMENTRYTYPE_REGION | REGION_8BIT },
	{ "odd.bin", "", 0, 3, ROMENTRYTYPE_LOAD },
	{ "oddbe", nullptr, 0, 3, ROMENTRYTYPE_REGION | REGION_8BIT | REGION_BIG_ENDIAN },
	{ "odd.bin", "", 0, 3, ROMENTRYTYPE_LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// The systems here share one ROM table and one state class. They differ in their flags, which the
// driver record cases read, and fxluacd also in its configuration function.
SYSTEM_DRIVER(fxlua, 0, "1998", "Fixture", fxlua_state, configure, nullptr, empty_init, fxlua_rom,
		machine_flags::TYPE_ARCADE | machine_flags::SUPPORTS_SAVE | machine_flags::NO_SOUND_HW, "Fixture Lua", __FILE__)
// the record rows of the system bindings: orientation 5, arcade, saves; code 7
SYSTEM_DRIVER(fxluarot, 0, "1998", "Fixture", fxlua_state, configure, nullptr, empty_init, fxlua_rom,
		machine_flags::type(0x8D) | machine_flags::NO_SOUND_HW, "Fixture Lua Rot90", __FILE__)
SYSTEM_DRIVER(fxluaund, 0, "1998", "Fixture", fxlua_state, configure, nullptr, empty_init, fxlua_rom,
		machine_flags::type(0x07) | machine_flags::NO_SOUND_HW, "Fixture Lua Undef", __FILE__)

SYSTEM_DRIVER(fxluacd, 0, "1998", "Fixture", fxlua_state, with_cdda, nullptr, empty_init, fxlua_rom,
		machine_flags::TYPE_ARCADE, "Fixture Lua CD/DA", __FILE__)

namespace {

// 16 bytes from 11 22 33 44 on, 3 odd bytes, and the 7-Zip member's text
const char LE_ROM[] = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xf0\x01";
// Each byte is its offset plus one, so a value read shows where it came from: the 16-bit word at 0
// is 0x0102 and the byte at 1 is 0x02.
const char BE_ROM[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10";
// Three bytes cannot fill a 16-bit or 32-bit access evenly, which lets the region cases reach past
// the end of a region.
const char ODD_ROM[] = "\xaa\xbb\xcc";


// One machine of fxlua, with its ROMs zipped along the media path; each
// case is a function body whose result (or error text) is kept by number.
class LuaMachine : public ::testing::Test
{
	// the error log of each machine, kept from its start
	class logging_osd : public frontend_test::scripted_osd
	{
	public:
		// The base class sets itself up first, then the callback is added for this machine. The
		// callback holds a pointer to this object and appends, so the text of successive machines
		// would pile up in one log.
		void init(running_machine &machine) override
		{
			scripted_osd::init(machine);
			machine.add_logerror_callback([this] (const char *text) { log += text; });
		}
		std::string log;
	};

protected:
	// Plain pointers, so the texts must live until run_cases() has returned. A temporary string's
	// c_str() written inside the call meets this, because temporaries last to the end of the full
	// expression, and the image cases use one to put a computed CRC in the expected text.
	struct script_case { const char *body; const char *expected; };

	// The order matters: the files are written before the archives are made from them, and the
	// options are set before the manager is created with them. The Lua engine is started last, so
	// a test can run script text before any machine exists.
	LuaMachine() : m_folder("luamachine")
	{
		// The explicit length leaves out the terminating null of the literal, so the file has
		// exactly the 16 bytes its ROM entry asks for.
		m_folder.write("le.bin", std::string(LE_ROM, 16));
		m_folder.write("be.bin", std::string(BE_ROM, 16));
		m_folder.write("odd.bin", std::string(ODD_ROM, 3));
		m_folder.write("inside.txt", "seven zipped\n");
		m_folder.write("disk.hd", "a hard disk image of some bytes\n");
		// Two archive formats are made side by side. The zip is both the ROM set and an archive
		// the file cases read from, and seven.7z holds a single text file for the same purpose.
		// Their listings are silenced to keep the test output short.
		vexo_test::run("cd " + quote(m_folder.path()) + " && zip -q fxlua.zip le.bin be.bin odd.bin && 7zz a -bd -y seven.7z inside.txt > /dev/null");
		write_software_list();
		frontend_test::point_options_at(m_options, m_folder.path());
		m_options.set_default_value(OPTION_MEDIAPATH, m_folder.path().c_str());
		m_options.set_default_value(OPTION_SKIP_GAMEINFO, "1");
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
		m_manager->lua()->initialize();
	}
	// The manager goes first, while the options and the output object it was given still exist;
	// members are destroyed after this body has run.
	~LuaMachine() override { delete m_manager; }

	// a parent and its clone, each a 16-byte disk in its own zip
	void write_software_list()
	{
		std::string items;
		for (const char *name : { "game", "clone" })
		{
			const std::string file = std::string(name) + ".hd";
			// The name is padded with dots to the 16 bytes the list declares: game gets 12 dots
			// and clone gets 11. The contents differ, so the two disks have different checksums.
			m_folder.write(file, std::string(name) + std::string(16 - std::strlen(name), '.'));
			// The -j switch stores the file without its folder, under the bare name the list
			// gives. The script then prints the CRC as eight hex digits, leading zeros kept, then
			// a space and the SHA-1, which the stream splits into two strings. Chained with &&,
			// the hashes are printed once the zip has been made.
			std::istringstream hashes(vexo_test::run_command("cd " + quote(m_folder.path()) + " && mkdir -p fxluasw && zip -q -j fxluasw/" + name + ".zip " + file
					+ " && python3 -c 'import sys, zlib, hashlib; d = open(sys.argv[1], \"rb\").read(); print(\"%08x %s\" % (zlib.crc32(d), hashlib.sha1(d).hexdigest()))' " + file));
			std::string crc, sha1;
			hashes >> crc >> sha1;
			// strcmp gives 0 for clone, so the first, empty branch is taken for game, and clone
			// gets the cloneof attribute naming game as its parent.
			items += "<software name=\"" + std::string(name) + "\"" + (std::strcmp(name, "clone") ? "" : " cloneof=\"game\"") + "><description>" + name
					+ "</description><year>1999</year><publisher>P</publisher><part name=\"p\" interface=\"fxlua_hdd\"><dataarea name=\"rom\" size=\"16\"><rom name=\"" + file
					+ "\" size=\"16\" crc=\"" + crc + "\" sha1=\"" + sha1 + "\"/></dataarea></part></software>\n";
		}
		m_folder.write("fxluasw.xml", "<?xml version=\"1.0\"?>\n<softwarelist name=\"fxluasw\" description=\"Lua list\">\n" + items + "</softwarelist>\n");
		m_options.set_default_value(OPTION_HASHPATH, m_folder.path().c_str());
	}

	lua_engine &lua() { return *m_manager->lua(); }
	// Reads a script's global as text. The tests use it after a run to fetch what a script left
	// behind, as the Lua state outlives the machine.
	std::string text(const char *name) { return frontend_test::script_global(lua().state(), name); }

	// runs the cases on the machine's second frame, then ends the run
	void run_cases(const std::string &setup, const std::vector<script_case> &cases, std::function<void (running_machine &)> before = nullptr, const char *system = "fxlua")
	{
		// The helper t runs each body under pcall, so a body that raises an error is recorded with
		// the prefix "error: " and the next one still runs. Other results go through tostring,
		// which turns a missing return value into "nil". The locals m, bus, le, be, folder and
		// keys are shared by the setup and the bodies, so changes made by one case are seen by
		// later ones.
		std::string chunk = "results = {} local function t(i, f) local ok, v = pcall(f) results[i] = ok and tostring(v) or ('error: ' .. tostring(v)) end\n"
				"local m = manager:machine() local bus = m.devices[':bus'] local le, be = bus.spaces.program, bus.spaces.io\n"
				"local folder = '" + m_folder.path() + "'\n"
				"local function keys(t) local k = {} for n in pairs(t) do k[#k + 1] = n end table.sort(k) return table.concat(k, ',') end\n" + setup + "\n";
		// Lua tables count from 1, so the first case is stored as results[1]; the loop that
		// compares the results adds the same 1.
		for (std::size_t i = 0; i < cases.size(); ++i)
			chunk += "t(" + std::to_string(i + 1) + ", function () " + cases[i].body + " end)\n";
		// The lambda refers to this function's locals. They are still alive when it runs, because
		// execute() below does not return before the machine has ended.
		m_osd.add_step([&] (running_machine &machine, int frame) {
			if (frame == 1)
			{
				// The hook runs ahead of the script on the same frame, so what it prepares, such
				// as a notifier, an option or a loaded image, is in place for the setup and the
				// first case.
				if (before)
					before(machine);
				lua().load_string(chunk.c_str());
				machine.schedule_exit();
			}
		});
		m_options.set_system_name(system);
		// Created before execute(), so that errors printed while the machine starts are caught as
		// well as those from the script.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		m_manager->execute();
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		lua_State *const L = lua().state();
		lua_getglobal(L, "results");
		for (std::size_t i = 0; i < cases.size(); ++i)
		{
			// The results table stays on top of the stack between rounds, so index -1 refers to it
			// each time. A number without an entry yields nil, which shows up as "(missing)" in
			// the comparison.
			lua_rawgeti(L, -1, lua_Integer(i + 1));
			const char *const got = lua_tostring(L, -1);
			// The text is copied into a std::string before the pop, since Lua guarantees the
			// pointer only while the value is on the stack.
			EXPECT_EQ(cases[i].expected, std::string(got ? got : "(missing)")) << cases[i].body;
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
	}

	vexo_test::temp_dir m_folder;
	emu_options m_options;
	logging_osd m_osd;
	// Owned by the fixture and deleted in its destructor.
	vexo_machine_manager *m_manager;
};

// The cases depend on their order. The one that checks exit_pending for false comes before the one
// that calls exit, and the save state cases rely on the register value set up beforehand.
TEST_F(LuaMachine, manager_machine_and_system_records)
{
	// Before a run there is no machine, so the script gets nil. The prestart callback registered
	// here fires in the later run and notes that the machine is still paused at that point.
	lua().load_string("before = tostring(manager:machine()) emu.register_prestart(function () starting = manager:machine().paused end)");
	EXPECT_EQ("nil", text("before"));
	// The register starts at 0x1234 so that a restored state can be told from later writes. The
	// case that saves writes 7 and requests the load, yet still reads 7, because the whole chunk
	// runs inside one time slice. Later cases write 9, and the failing loads leave that in place.
	// The pending load then lands, and the stop callback reads 0x1234.
	run_cases("bus.state.R16.value = 0x1234", {
		{ "return m:system().name", "fxlua" },
		{ "return keys(m.devices)", ":bus,:disk,:screen,:swlist" },
		{ "return keys(m.screens)", ":screen" },
		{ "local i = m.images return keys(i) .. ' ' .. tostring(rawequal(i.harddisk, i.hard) and i.hard ~= nil)", "hard,harddisk true" },
		{ "local d = emu.driver_find('fxluarot') return table.concat({ d.orientation, d.type, tostring(d.supports_save), tostring(d.not_working) }, ',')", "rot90,arcade,true,false" },
		{ "local d = emu.driver_find('fxluaund') return d.orientation .. ',' .. d.type", "undefined,other" },
		{ "local d = emu.driver_find('fxgrand') return table.concat({ d.parent, tostring(d.is_bios_root), d.type }, ',')", "0,true,arcade" },
		{ "m:system().name = 'x'", "error: sol: cannot write to a readonly property" },
		{ "m:system().year = 'x'", "error: sol: cannot write to a readonly (const) variable" },
		{ "m:popmessage('100%') return emu.app_name() ~= nil", "true" },
		{ "m:popmessage(5)", "error: sol: no matching function call takes this number of arguments and the specified types" },
		{ "m:popmessage('100%', 1)", "error: sol: no matching function call takes this number of arguments and the specified types" },
		{ "return m:buffer_save():sub(1, 8)", "VEXOSAVE" },
		// taken inside the frame's time slice, the load lands where the slice ends
		{ "local s = m:buffer_save() bus.state.R16.value = 7 emu.register_stop(function () loaded = string.format('%x', bus.state.R16.value) end) "
			"return tostring(m:buffer_load(s)) .. string.format(' %x', bus.state.R16.value)", "true 7" },
		{ "bus.state.R16.value = 9 return m:buffer_load('')", "error: State load error." },
		{ "local s = m:buffer_save() bus.state.R16.value = 9 local ok, e = pcall(m.buffer_load, m, s:sub(1, -2)) return e .. ' ' .. bus.state.R16.value", "State load error. 9" },
		{ "m:logerror('%s%n') return true", "true" },
		{ "return tostring(m.paused) .. tostring(m.exit_pending)", "falsefalse" },
		{ "m:exit() return m.exit_pending", "true" },
	});
	// Set by the prestart callback registered before the run.
	EXPECT_EQ("true", text("starting"));
	EXPECT_EQ("1234", text("loaded"));
	// the text went to the popup as it stands, not as a format
	EXPECT_EQ("100%", vexo_ui_manager::messagebox_poptext);
	// The script's text must appear in the log character for character, after the prefix and
	// before the added newline. Used as a format, its %s and %n would have been taken as
	// conversions.
	EXPECT_NE(std::string::npos, m_osd.log.find("[luaengine] %s%n\n"));
}

} // anonymous namespace

namespace {

// Kept outside the fixture because the notifier is a plain function that cannot capture the test
// object, and it is registered with a null parameter.
s32 g_notified = 0;

void count_notification(const char *, s32, void *)
{
	++g_notified;
}

TEST_F(LuaMachine, devices_registers_outputs_and_images)
{
	const std::string disk = m_folder / "disk.hd";
	// The CRC is printed in decimal, the form in which the script joins img:crc() into its text,
	// and without a trailing newline, which would spoil the comparison.
	const std::string crc = vexo_test::run_command("python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()), end=\"\")' " + quote(disk));
	// The expected total of 3 after the run is made up of one call for digit10, which is set once
	// to 63, and two for lamp, whose writes are 1, 1 and 2.
	g_notified = 0;
	// The global kept holds a device, a space, the machine and a region past the end of the run,
	// so that the check after it can try to use each of them.
	run_cases("local o = m:outputs() local img = m.images.harddisk kept = { bus = bus, space = le, machine = m, region = m:memory().regions[':odd'] }", {
		{ "return bus:owner():tag() .. ' ' .. tostring(bus:owner():owner())", ": nil" },
		{ "return bus:name() .. ',' .. bus:shortname() .. ',' .. bus:tag()", "Fixture Lua Bus,fxlua_bus,:bus" },
		{ "return tostring(bus:debug())", "nil" },
		{ "return keys(bus.spaces)", "io,program" },
		{ "return keys(m.devices[':disk'].spaces) .. '|' .. keys(m.devices[':disk'].state)", "|" },
		{ "return keys(bus.state)", "R16" },
		{ "local i = bus.items return tostring(i['0/m_clock'] ~= nil) .. tostring(i['0/m_r16'] ~= nil) .. tostring(bus.items ~= i)", "truetruetrue" },
		{ "bus.state.R16.value = 0x12345 return string.format('%x', bus.state.R16.value)", "2345" },
		{ "bus.state.R16.value = nil return bus.state.R16.value", "0" },
		{ "local r = bus.state.R16 return r:name() .. tostring(r:is_visible()) .. tostring(r:is_divider())", "R16truefalse" },
		{ "o:set_indexed_value('digit', 10, 63) return o:get_indexed_value('digit', 10) .. ',' .. o:get_value('digit10') .. ',' .. o:name_to_id('digit10')", "63,63,12345" },
		{ "return tostring(o:id_to_name(12344)) .. ',' .. o:id_to_name(12345) .. ',' .. o:get_value('none') .. ',' .. o:name_to_id('none')", "nil,digit10,0,0" },
		{ "o:set_value('lamp', 1) o:set_value('lamp', 1) o:set_value('lamp', 2) return true", "true" },
		{ "return img:image_type_name() .. ',' .. tostring(img:exists()) .. ',' .. tostring(img:filename()) .. ',' .. img:longname()", "harddisk,false,nil," },
		{ "return img.instance_name .. ',' .. img.brief_instance_name .. ',' .. img.device:tag() .. ',' .. tostring(img.is_creatable)", "harddisk,hard,:disk,false" },
		{ "return img:load(folder .. '/disk.hd') .. ',' .. tostring(img:exists()) .. ',' .. img:crc() .. ',[' .. img.software_parent .. ']'", std::string("0,true," + crc + ",[]").c_str() },
		{ "img:unload() return tostring(img:exists()) .. img:load(folder .. '/missing.hd')", "false1" },
		{ "img.device = 1", "error: sol: cannot write to a readonly property" },
		{ "return img:software_list_name() .. ',' .. tostring(img.software_parent)", "," },
		{ "return bus.name(nil)", "error: sol: 'self' argument is lua_nil (bad '.' access?)" },
	}, [] (running_machine &machine) { machine.output().set_global_notifier(&count_notification, nullptr); });
	// the lamp's creation, then its change; setting the value it holds calls nothing
	EXPECT_EQ(3, g_notified);
	// what a script kept of a machine that ended is refused
	lua().load_string("local ended = {} for _, f in ipairs({ function () return kept.bus:tag() end, function () return kept.bus.spaces end,"
			" function () return kept.space:read_u8(0) end, function () return kept.machine.devices end, function () return kept.region:read_u8(0) end,"
			" function () return kept.machine:system().name end }) do ended[#ended + 1] = select(2, pcall(f)) end"
			" ended_texts = table.concat(ended, '|')");
	// The text is expected six times, once for each function in the list above. One of them goes
	// on from kept.bus to its spaces, so refusal is checked on properties as well as on methods.
	const std::string ended = "the object belongs to a machine that has ended";
	EXPECT_EQ(ended + "|" + ended + "|" + ended + "|" + ended + "|" + ended + "|" + ended, text("ended_texts"));
}

} // anonymous namespace

namespace {

// the bytes of a region as xxd -p prints them, read through its read_u8
const char *const REGION_HEX =
		"local function hex(r, step, reader) local t = {} for i = 0, r.size - 1, step do t[#t + 1] = string.format(step == 2 and '%04x' or '%02x', reader(r, i)) end return table.concat(t, step == 2 and ' ' or '') end\n"
		"local regions = m:memory().regions\n"
		"le_hex = hex(regions[':lerom'], 1, regions[':lerom'].read_u8)\n"
		"be_words = hex(regions[':be16'], 2, regions[':be16'].read_u16)\n";

// an item refers to the state memory of its machine, which a hard reset frees
TEST_F(LuaMachine, an_item_kept_across_a_hard_reset_is_refused)
{
	// The two steps serve two machines in turn. This one stores an item of the first machine,
	// proves that it can be read, and asks for the hard reset that brings up the second machine.
	m_osd.add_step([this] (running_machine &, int frame) {
		if (frame == 1)
			lua().load_string("kept = emu.item(0) before = tostring(kept.count > 0 and kept:read(0) ~= nil) manager:machine():hard_reset()");
	});
	m_osd.add_step([this] (running_machine &machine, int frame) {
		if (frame != 1)
			return;
		// Reading, writing, reading a block and asking for the count are each tried on the old
		// item. Fetching item 0 afresh must work, which shows that the refusal concerns the old
		// object and not the index.
		lua().load_string("local texts = {} for _, f in ipairs({ function () return kept:read(0) end, function () kept:write(0, 0x55) end,"
				" function () return kept:read_block(0, 4) end, function () return kept.count end }) do texts[#texts + 1] = select(2, pcall(f)) end"
				" after = table.concat(texts, '|') fresh = tostring(emu.item(0):read(0) ~= nil)");
		machine.schedule_exit();
	});
	m_options.set_system_name("fxlua");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	m_manager->execute();
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// The check stops the test here if the reset did not produce a second machine, since the texts
	// compared below are written partly on that one.
	ASSERT_EQ(2u, m_osd.machines().size());
	EXPECT_EQ("true", text("before"));
	const std::string ended = "the object belongs to a machine that has ended";
	EXPECT_EQ(ended + "|" + ended + "|" + ended + "|" + ended, text("after"));
	EXPECT_EQ("true", text("fresh"));
}

// The 3-byte regions show what happens at an end. Reading 32 bits at 0 of the little-endian one
// gives 0xccbbaa, the absent fourth byte counting as 0. Writing 0xaabb at 2 stores 0xbb there and
// the other byte is dropped. A byte read at 3 or at 0xffffffff gives 0.
TEST_F(LuaMachine, memory_through_spaces_regions_and_maps)
{
	// The two writes leave the same bytes, 11 22 33 44, at address 0 of both spaces, so
	// differences between reads come from the byte order alone: 16 bits at 0 give 0x2211 in one
	// and 0x1122 in the other. The region dumps are taken in this setup, before a case writes to
	// memory.
	run_cases(std::string(REGION_HEX) + "le:write_u32(0, 0x44332211) be:write_u32(0, 0x11223344) local rg = m:memory().regions", {
		{ "return string.format('%x %x %x', le:read_u16(0), le:read_direct_u16(0), le:read_direct_u16(1))", "2211 2211 3322" },
		{ "return string.format('%x %x %x', be:read_u16(0), be:read_direct_u16(0), be:read_direct_u16(2))", "1122 1122 3344" },
		{ "return string.format('%x %x', le:read_u32(1), be:read_direct_u32(1))", "443322 22334400" },
		{ "le:write_u8(0xff, 0x80) return le:read_direct_i16(0xff) .. ',' .. le:read_i8(0xff) .. ',' .. le:read_direct_u8(0x3000)", "128,-128,0" },
		{ "be:write_direct_u8(0x1000, 0xaa) be:write_u8(0x1001, 0x55) return string.format('%x %x', be:read_u8(0x1000), be:read_u8(0x1001))", "aa 2" },
		{ "le:write_direct_u32(0x10, 0x01020304) return string.format('%x %x', le:read_u8(0x10), le:read_log_u32(0x10))", "4 1020304" },
		{ "return le:read_log_u32(0) == le:read_u32(0) and le:read_u32(0x2000) == 0x5a5a5a5a", "true" },
		{ "le:write_i64(0x20, -2) return le:read_i64(0x20) .. ',' .. le:read_u64(0x20) .. ',' .. le:read_u16(0x20)", "-2,-2,65534" },
		{ "return #le:read_range(0, 3, 8) .. #le:read_range(0, 4, 8, 2) .. #le:read_range(5, 5, 8) .. #le:read_range(0, 3, 8, 2.5) .. #le:read_range(0, 3, 8, 'x')", "43144" },
		{ "return le:read_range(5, 5, 8, 1)", "error: Invalid step" },
		{ "return le:read_range(0, 5, 8, 0)", "error: Invalid step" },
		{ "return le:read_range(0, 5, 8, -1)", "error: Invalid step" },
		{ "return le:read_range(4, 3, 8)", "error: Invalid offset" },
		{ "return le:read_range(0, 0x10000, 8)", "error: Invalid offset" },
		{ "return le:read_range(0, 3, 24)", "error: Invalid width. Must be 8/16/32/64" },
		{ "return le:read_range(4, 3, 24, 0)", "error: Invalid step" },
		{ "return (le:read_range(0, 0, 32):gsub('.', function (c) return string.format('%02x', c:byte()) end))", "11223344" },
		{ "return (be:read_range(0, 2, 16, 2):gsub('.', function (c) return string.format('%02x', c:byte()) end))", "22114433" },
		{ "return table.concat({ le.name, le.shift, le.index, le.address_mask, le.data_width, le.endianness, be.name, be.index, be.endianness }, ',')", "program,0,0,65535,32,little,io,2,big" },
		{ "local e = le.map return #e .. ' ' .. table.concat({ e[1].offset, e[1].endoff, e[1].readtype, e[1].writetype, e[2].readtype, e[3].readtype }, ',') .. ' ' .. tostring(le.map ~= e)", "3 0,255,ram,ram,rom,delegate true" },
		{ "le.name = 'x'", "error: sol: cannot write to a readonly property" },
		{ "local r = rg[':be16'] return string.format('%x %x %d', r:read_u16(0), r:read_u8(1), r.size)", "102 2 16" },
		{ "local r = rg[':odd'] return string.format('%x', r:read_u32(0)) .. ',' .. r.size", "ccbbaa,3" },
		{ "local r = rg[':odd'] r:write_u16(2, 0xaabb) return string.format('%x %x', r:read_u8(2), r:read_u8(1))", "bb bb" },
		{ "local r = rg[':oddbe'] r:write_u16(2, 0xaabb) return string.format('%x %x %x', r:read_u8(2), r:read_u8(1), r:read_u32(0))", "bb bb aabbbb" },
		{ "local r = rg[':odd'] return r:read_u8(3) .. ',' .. r:read_u8(0xffffffff)", "0,0" },
		{ "local mem = m:memory() return tostring(mem.regions ~= mem.regions) .. ',' .. keys(mem.regions)", "true,:be16,:berom,:lerom,:odd,:oddbe" },
		{ "return tostring(bus.spaces.program ~= bus.spaces.program)", "true" },
	});
	// The expected bytes come from the archive by way of other tools, so the check covers the path
	// from the zip through the ROM loader to the script.
	const std::string unzipped = vexo_test::run_command("cd " + quote(m_folder.path()) + " && unzip -p fxlua.zip le.bin | xxd -p");
	// xxd ends its output with a newline, which the script's text lacks. The 16 bytes fit on one
	// of its lines, so no other line break gets in.
	EXPECT_EQ(unzipped, text("le_hex") + "\n");
	// The byte order is given to od outright, so the words come out as 0102 0304 and so on
	// whatever the host's own order is.
	std::string words = vexo_test::run_command("cd " + quote(m_folder.path()) + " && od -An --endian=big -t x2 -v be.bin");
	// od's columns to single spaces
	std::string squeezed;
	// A space is kept when some text precedes it and the last character kept is not a space. This
	// drops od's leading blanks, and turns runs of blanks and line ends into one space. The cast
	// is needed because isspace() is undefined for negative char values.
	for (const char c : words)
		if (!std::isspace(static_cast<unsigned char>(c)) || (!squeezed.empty() && squeezed.back() != ' '))
			squeezed += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
	// The newline at the end of od's output has become one trailing space, which the script's
	// joined words do not have.
	while (!squeezed.empty() && squeezed.back() == ' ')
		squeezed.pop_back();
	EXPECT_EQ(squeezed, text("be_words"));
}

} // anonymous namespace

namespace {

TEST(LuaFileModes, the_first_three_characters_give_the_flags)
{
	// The letters r, w and c add 1, 2 and 4. Other characters count for nothing but still take up
	// a place: "xrw" gives 3, while in "xxxr" the r comes fourth and is ignored, giving 0.
	static const struct { const char *mode; u32 flags; } s_cases[] =
	{
		{ "rw", 3 }, { "rwc", 7 }, { "wc", 6 }, { "xrw", 3 }, { "rwcx", 7 }, { "r", 1 }, { "", 0 }, { "xxxr", 0 },
	};
	for (const auto &c : s_cases)
		EXPECT_EQ(c.flags, luaengine_bind::file_mode_flags(c.mode)) << c.mode;
}

TEST_F(LuaMachine, files_options_and_parameters)
{
	// The tools unpack the same archives that the script opens, so each expected text is
	// independent of the code being tested.
	const std::string zipped = vexo_test::run_command("cd " + quote(m_folder.path()) + " && unzip -p fxlua.zip odd.bin | xxd -p");
	const std::string seven = vexo_test::run_command("cd " + quote(m_folder.path()) + " && 7zz e -so seven.7z inside.txt");
	// The script names an archive as if it were a folder: fxlua/odd.bin is looked up inside
	// fxlua.zip and seven/inside.txt inside seven.7z. Asking for 100 bytes returns the shorter
	// contents. The first case creates new.bin, which later cases open, so it has to stay ahead of
	// them.
	run_cases("local opts = m:options() local e = opts.entries local p = m:parameters()\n"
			"local function hexof(s) return (s:gsub('.', function (c) return string.format('%02x', c:byte()) end)) end\n"
			"local z = emu.file(folder, 'r') zip_open = tostring(z:open('fxlua/odd.bin')) zip_hex = hexof(z:read(100))\n"
			"local s = emu.file(folder, 1) seven_open = tostring(s:open('seven/inside.txt')) seven_text = s:read(100)", {
		{ "local f = emu.file(folder, 'wc') return tostring(f:open('new.bin')) .. ',' .. f:write('abcd') .. ',' .. f:size() .. ',' .. f:filename()", "nil,4,4,new.bin" },
		{ "local f = emu.file(folder, 'r') return f:open('nosuch.bin') .. ',' .. f:read(4) .. ',' .. f:size() .. ',' .. tostring(f:seek()) .. ',' .. tostring(f:seek('set', 0))", "not_found,,0,0,nil" },
		{ "local f = emu.file(folder, 'r') f:open('new.bin') return table.concat({ f:seek('end'), f:seek(), f:seek('set', 10), tostring(f:seek('bogus')), f:seek(), f:seek('settle', 2), f:seek(1, 1), f:seek(0, 2) }, ',')", "4,4,10,nil,10,2,3,4" },
		{ "local f = emu.file(folder, 'r') f:open('new.bin') return '[' .. f:read(0) .. '][' .. f:read(10) .. '][' .. f:read(10) .. ']'", "[][abcd][]" },
		{ "local f = emu.file(folder, 'r') f:open('new.bin') return f:read(-1)", "error: negative read count" },
		{ "local f = emu.file(folder, 'r') return f:seek({})", "error: sol: no matching function call takes this number of arguments and the specified types" },
		{ "return emu.file(0x10002)", "error: Attempted to open a file for write with OPEN_FLAG_HAS_CRC" },
		{ "return emu.file(1, 2, 3)", "error: sol: no matching function call takes this number of arguments and the specified types" },
		{ "return emu.file.new(1) ~= nil and emu.file(folder, 'rw') ~= nil", "true" },
		{ "return tostring(e['<UNADORNED0>']) .. tostring(e['biospath']) .. tostring(e['rompath'] ~= nil) .. tostring(e['CORE SEARCH PATH OPTIONS'])", "nilniltruenil" },
		{ "local o = e.seconds_to_run o:value(2) return opts.entries.seconds_to_run:value() .. ',' .. m:options().entries.seconds_to_run:value() .. ',' .. math.type(o:value())", "2,2,integer" },
		{ "e.seconds_to_run:value(2.5)", "error: Cannot set option to wrong type" },
		{ "e.seconds_to_run:value('2')", "error: Cannot set option to wrong type" },
		{ "local o = e.speed o:value(2) local a = o:value() o:value('1.5') return a .. ',' .. o:value() .. ',' .. math.type(a)", "2.0,1.5,float" },
		{ "e.speed:value(true)", "error: Cannot set option to wrong type" },
		{ "local o = e.throttle o:value(true) return tostring(o:value())", "true" },
		{ "e.throttle:value(1)", "error: Cannot set option to wrong type" },
		{ "local o = e.snapname o:value('5') return o:value()", "5" },
		{ "e.snapname:value(5)", "error: Cannot set option to wrong type" },
		{ "e.snapname:value(nil)", "error: sol: no matching function call takes this number of arguments and the specified types" },
		{ "local o = e.statename o:value('mine') return o:value()", "held" },
		{ "local o = e.speed return o:description() .. '|' .. o:default_value() .. '|' .. tostring(o:has_range()) .. '|' .. o:minimum() .. '|' .. o:maximum()",
				"controls the speed of gameplay, relative to realtime; smaller numbers are slower|1.0|true|0.01|100" },
		{ "p:add('a', '1') p:add('a', '2') return p:lookup('a') .. '[' .. p:lookup('never') .. ']'", "1[]" },
		{ "return type(opts:help()) .. '[' .. opts:command() .. ']'", "string[]" },
	}, [] (running_machine &machine) { machine.options().set_value(OPTION_STATENAME, "held", 200); });
	// open() returns nil when it succeeds and an error name such as not_found when it fails, so
	// "nil" here means the archive member was opened.
	EXPECT_EQ("nil", text("zip_open"));
	EXPECT_EQ(zipped, text("zip_hex") + "\n");
	EXPECT_EQ("nil", text("seven_open"));
	EXPECT_EQ(seven, text("seven_text"));
	// the values went in as texts, at the scripts' priority
	EXPECT_STREQ("1.500000", m_options.value(OPTION_SPEED));
	// Scripts write at priority 151. The hook sets the state name at 200 before the script runs,
	// which is why the script's own value for it does not take hold and the case reads back
	// "held".
	EXPECT_EQ(151, m_options.get_entry(OPTION_SPEED)->priority());
	// The script's true is stored as "1"; the later attempt to assign the number 1 is refused for
	// its type and changes nothing.
	EXPECT_STREQ("1", m_options.value(OPTION_THROTTLE));
}

} // anonymous namespace

namespace {

TEST_F(LuaMachine, items_of_a_type_whose_name_holds_a_slash_and_outputs_in_the_sandbox)
{
	// The output set here is read back in three ways by the sandbox case: lamp0 by its full name
	// gives 5, lamp with index 0 gives 5, and an unknown name gives 0, which join to "550".
	run_cases("local cd = m.devices[':cdda'] m:outputs():set_value('lamp0', 5)", {
		{ "return cd:name() .. ' ' .. cd:shortname()", "CD/DA cdda" },
		{ "local k = {} for name in pairs(cd.items) do if name:match('^%x+/') then k[#k + 1] = name end end table.sort(k) return #k > 0 and k[1]", "0/m_audio_bptr" },
		{ "return select(2, require('sandbox').run('return outputs.get_value(\"lamp0\") .. outputs:get_indexed_value(\"lamp\", 0) .. outputs.get_value(\"none\")'))", "550" },
		{ "return select(2, require('sandbox').run('outputs.get_value = 1 return outputs.set_value'))", "nil" },
	}, nullptr, "fxluacd");
}

} // anonymous namespace

namespace {

// The script's expected line draws on the list written by the fixture: the parent comes from
// cloneof, and the year and publisher from the elements of the entry.
TEST_F(LuaMachine, a_clone_from_a_software_list_names_its_parent)
{
	// By the time this setup runs, the hook has already mounted the software, so the script finds
	// the image in place and has only to query it.
	run_cases("local img = m.images.harddisk", {
		{ "return table.concat({ tostring(img:exists()), img:software_list_name(), img.software_parent, img:longname(), img:year(), img:manufacturer() }, ',')", "true,fxluasw,game,clone,1999,P" },
	}, [] (running_machine &machine) {
		device_image_interface *image = nullptr;
		machine.root_device().subdevice("disk")->interface(image);
		// The name is the list and the item joined by a colon. Checking the result here makes a
		// failed load show up at its source as well as in the script's text.
		EXPECT_EQ(image_init_result::PASS, image->load_software("fxluasw:clone"));
	});
}

} // anonymous namespace
