// A 68020 with a paged memory unit over 64 KiB of RAM, holding the cross-built
// counting program from its reset vectors on: the system a GDB client debugs
// through the stub.
#include "cpu/m68000/m68kcpu.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "media/romentry.h"
#include "memory/emumem.h"
#include "video/screen.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Builds a small 68020 machine and fills its memory from a program file on the host. m68kgdb lays
// out the CPU and a 64 by 64 raster screen; the driver entry at the end ties it to the class and
// to a ROM list without entries. At start the file is read and checked, the RAM is allocated and
// mapped from address 0, and the bytes then go in through the CPU's program space, so the mapping
// has to exist before the copy. The screen only ever shows black.
class gdbtarget_state : public driver_device
{
public:
	static constexpr offs_t RAM_BYTES = 0x10000;

	gdbtarget_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void m68kgdb(machine_config &config)
	{
		config.device_add<m68020pmmu_device>("maincpu", M68020PMMU, 16'000'000);
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&gdbtarget_state::screen_update, "gdbtarget_state::screen_update");
		screen.set_total_size(64, 64);
		screen.set_default_visible_area(0, 63, 0, 63);
		screen.set_refresh_rate(60);
	}

	std::vector<std::string> searchpath() const override { return { }; }

protected:
	// the program goes in through the bus, which keeps its byte order
	void machine_start() override
	{
		std::ifstream file(VEXO_GDB_M68K_PROGRAM, std::ios::binary);
		if (!file)
			throw emu_fatalerror("the test program " VEXO_GDB_M68K_PROGRAM " is missing\n");
		std::vector<u8> const bytes{ std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
		// A file of exactly 65536 bytes still fits; one byte more stops the start before anything
		// is mapped or written.
		if (bytes.size() > RAM_BYTES)
			throw emu_fatalerror("the test program " VEXO_GDB_M68K_PROGRAM " does not fit the RAM\n");
		// The mapping below takes a raw pointer into this vector, so it gets its full size first
		// and must not be resized afterwards. Bytes past the end of the program read as zero.
		m_ram.assign(RAM_BYTES, 0);
		address_space &space = subdevice<m68020pmmu_device>("maincpu")->space(AS_PROGRAM);
		space.install_ram_generic(0, RAM_BYTES - 1, 0, read_or_write::READWRITE, m_ram.data());
		for (std::size_t i = 0; i < bytes.size(); ++i)
			space.write_byte(offs_t(i), bytes[i]);
	}

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}

	std::vector<u8> m_ram;
};

const tiny_rom_entry rom_m68kgdb[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(m68kgdb, 0, "2026", "Vexo", gdbtarget_state, m68kgdb, nullptr, empty_init, rom_m68kgdb,
		machine_flags::ROT0 | machine_flags::TYPE_OTHER | machine_flags::NO_SOUND_HW, "68020 GDB Target", __FILE__)
