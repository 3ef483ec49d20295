// The Acclaim boards: registers, banks, backup RAM, disk and light guns.
#include "drivers/zn/acclaim.h"

#include "drivers/zn/zn_ports.h"

#include "machine/nvram.h"

#include "device/mconfig.h"
#include "input/ioport_field.h"

#include <algorithm>

namespace {

// Configures two game boards on top of a common one, each calling the shared configuration and map
// first and then adding its own devices and entries. On the NBA Jam Extreme board, bank_w chooses
// which half of a 16 MB space the 8 MB window shows and which ROM entries fill it; driver_init
// allocates the backup RAM that machine_start later hands to its read bank. On the Judge Dredd
// board, vblank alternates between the guns and sends a position to the GPU, and gun_mux_r tells
// the game whose turn it is.
constexpr int ROM_BANK_ENTRIES = 16;
constexpr offs_t ROM_BANK_STRIDE = 0x200000;
// the second bank shows 6 MB from its entry: entries 14 and 15 run past 32 MB
constexpr offs_t ROM_BANK2_WINDOW = 0x600000;

// a gun position the GPU takes: two units inside the gun ports' own ranges
constexpr ioport_value GUN_X_MIN = 0x394, GUN_X_MAX = 0xcb1;
constexpr ioport_value GUN_Y_MIN = 0x2e, GUN_Y_MAX = 0x216;

// bits 0-2 of a bank register pick bits 1-3 of the entry, bit 4 bit 0; bit 3 is ignored
constexpr int bank_entry(u32 value, u32 invert)
{
	// Value 0x13 gives (1 ^ 0) | 6 = 7 for the first bank and, with invert at 1, entry 6 for the
	// second; a zero value gives entries 0 and 1. With invert 0 or 1 the result cannot leave 0-15,
	// the range of ROM_BANK_ENTRIES.
	return int((((value >> 4) & 1) ^ invert) | ((value << 1) & 0xe));
}

} // anonymous namespace


//**************************************************************************
//  COMMON BOARD
//**************************************************************************

acclaim_zn_state::acclaim_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
{
}

void acclaim_zn_state::coh1000a(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	// The lookup needs the CPU in place, so it follows the base configuration. A game board
	// replaces this map with its own, which calls coh1000a_map itself.
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(acclaim_zn_state::coh1000a_map), this));
}

void acclaim_zn_state::coh1000a_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1fbfff00, 0x1fbfff03).w(FUNC(acclaim_zn_state::acpsx_00_w));
	map(0x1fbfff12, 0x1fbfff13).w(FUNC(acclaim_zn_state::acpsx_10_w));
}

void acclaim_zn_state::acpsx_00_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	verboselog(0, "acpsx_00_w( %08x, %08x, %08x )\n", offset, unsigned(data), unsigned(mem_mask));
}

void acclaim_zn_state::acpsx_10_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	verboselog(0, "acpsx_10_w( %08x, %08x, %08x )\n", offset, unsigned(data), unsigned(mem_mask));
}


//**************************************************************************
//  NBA JAM EXTREME
//**************************************************************************

nbajamex_state::nbajamex_state(const machine_config &mconfig, device_type type, const char *tag)
	: acclaim_zn_state(mconfig, type, tag)
	, m_curr_rombank{}
	, m_rax(*this, "rax")
	, m_bankmap(*this, "nbajamex_bankmap")
	, m_bankedroms(*this, "bankedroms")
	, m_rombank{ { required_memory_bank(*this, "rombank1"), required_memory_bank(*this, "rombank2") } }
{
}

void nbajamex_state::nbajamex(machine_config &config)
{
	coh1000a(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(nbajamex_state::main_map), this));

	// With no saved contents the RAM starts as 0xff bytes, not as the zeroes driver_init puts
	// there.
	config.device_add<nvram_device>("71256", NVRAM, 0).set_default_value(nvram_device::FILL_ONES);
	config.device_add<address_map_bank_device>("nbajamex_bankmap", ADDRESS_MAP_BANK, 0)
		.set_map(address_map_constructor(FUNC(nbajamex_state::bank_map), this))
		.set_endianness(ENDIANNESS_LITTLE)
		.set_data_width(32)
		.set_addr_width(24)
		.set_stride(0x800000);
	config.device_add<acclaim_rax_device>("rax", ACCLAIM_RAX, 0);
}

void nbajamex_state::main_map(address_map &map)
{
	coh1000a_map(map);
	map(0x1f000000, 0x1f7fffff).m("nbajamex_bankmap", address_map_constructor(&address_map_bank_device::amap32, "address_map_bank_device::amap32", static_cast<address_map_bank_device *>(nullptr)));
	// Later entries win over earlier ones, so this takes the writes to 0x1fbfff00-03 from
	// acpsx_00_w. The eight bytes are four 16-bit registers, of which bank_w accepts offsets 0 and
	// 1.
	map(0x1fbfff00, 0x1fbfff07).w(FUNC(nbajamex_state::bank_w));
	map(0x1fbfff08, 0x1fbfff09).r(FUNC(nbajamex_state::sound_08_r));
	map(0x1fbfff80, 0x1fbfff81).r(FUNC(nbajamex_state::sound_80_r)).w(FUNC(nbajamex_state::sound_80_w));
}

// Bank 0 shows 0x000000-0x7fffff of this space, bank 1 0x800000-0xffffff.
void nbajamex_state::bank_map(address_map &map)
{
	map(0x000000, 0x1fffff).mirror(0x800000).bankr("rombank1");
	// The write entry is mirrored into bank 1 but the read entry is not: at 0xa00000 a read comes
	// from rombank2 while a write still lands in the backup RAM.
	map(0x200000, 0x207fff).mirror(0x800000).w(FUNC(nbajamex_state::backup_w));
	map(0x200000, 0x207fff).bankr("sram");
	map(0xa00000, 0xffffff).bankr("rombank2");
}

void nbajamex_state::driver_init()
{
	// The buffer has to exist before the NVRAM device and the save state take its address, and it
	// must not be reallocated afterwards, since they and the sram bank go on using that address.
	m_sram = std::make_unique<u8[]>(SRAM_BYTES);
	std::fill_n(m_sram.get(), SRAM_BYTES, 0);
	subdevice<nvram_device>("71256")->set_base(m_sram.get(), SRAM_BYTES);
	save_pointer(m_sram, "m_sram", SRAM_BYTES);
	save_item(m_curr_rombank, "m_curr_rombank");
}

void nbajamex_state::machine_start()
{
	acclaim_zn_state::machine_start();
	configure_banked_roms(*m_rombank[0], *m_bankedroms, ROM_BANK_ENTRIES, ROM_BANK_STRIDE);
	configure_banked_roms(*m_rombank[1], *m_bankedroms, ROM_BANK_ENTRIES, ROM_BANK_STRIDE, ROM_BANK2_WINDOW);
	membank("sram")->set_base(m_sram.get());
}

void nbajamex_state::machine_reset()
{
	m_bankmap->set_bank(0);
	for (required_memory_bank &bank : m_rombank)
		bank->set_entry(0);
}

void nbajamex_state::bank_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	verboselog(0, "bank_w( %08x, %08x, %08x )\n", offset, unsigned(data), unsigned(mem_mask));
	// The map also lets offsets 2 and 3 through, which would index past the two registers.
	if (offset > 1)
	{
		logerror("Unknown banking offset %x!\n", offset);
		return;
	}

	m_curr_rombank[offset] = data;
	int const entry1 = bank_entry(m_curr_rombank[0], 0);
	int const entry2 = bank_entry(m_curr_rombank[1], 1);
	// The whole register is tested, not the entry: 0x08 decodes to entry 0 but still switches to
	// bank 1. A value stored in register 1 while register 0 is zero takes effect with the next
	// nonzero write to register 0.
	if (m_curr_rombank[0])
	{
		m_bankmap->set_bank(1);
		m_rombank[1]->set_entry(entry2);
	}
	else if (offset == 0)
	{
		m_bankmap->set_bank(0);
	}
	// with bank register 0 clear, register 1 waits for its next write
	if (offset == 0)
		m_rombank[0]->set_entry(entry1);
}

void nbajamex_state::backup_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	// The mask relies on SRAM_BYTES being a power of two; it would fold 0x8000 back to 0.
	m_sram[offset & (SRAM_BYTES - 1)] = data;
}

u16 nbajamex_state::sound_08_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	verboselog(0, "nbajamex_08_r( %08x, %08x, %08x )\n", offset, 0U, unsigned(mem_mask));
	return 0x0400;
}

u16 nbajamex_state::sound_80_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	verboselog(0, "nbajamex_80_r( %08x, %08x, %08x )\n", offset, 0U, unsigned(mem_mask));
	return 0xffff;
}

void nbajamex_state::sound_80_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	m_rax->data_w(data);
}


//**************************************************************************
//  JUDGE DREDD
//**************************************************************************

jdredd_state::jdredd_state(const machine_config &mconfig, device_type type, const char *tag)
	: acclaim_zn_state(mconfig, type, tag)
	, m_gun_x{ { required_ioport(*this, "GUN1X"), required_ioport(*this, "GUN2X") } }
	, m_gun_y{ { required_ioport(*this, "GUN1Y"), required_ioport(*this, "GUN2Y") } }
	, m_gun_mux(0)
{
}

void jdredd_state::jdredd(machine_config &config)
{
	coh1000a(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(jdredd_state::main_map), this));
	config.device<screen_device>("screen")->vblank_line().set(*this, FUNC(jdredd_state::vblank));

	auto &ata = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
	fixed_disk_slots(config, ata);
}

void jdredd_state::main_map(address_map &map)
{
	coh1000a_map(map);
	map(0x1f000000, 0x1f1fffff).rom().region("roms", 0);
	map(0x1fbfff80, 0x1fbfff8f).r("ata", FUNC(ata_interface_device::cs1_r)).w("ata", FUNC(ata_interface_device::cs1_w));
	map(0x1fbfff90, 0x1fbfff9f).r("ata", FUNC(ata_interface_device::cs0_r)).w("ata", FUNC(ata_interface_device::cs0_w));
}

void jdredd_state::machine_start()
{
	acclaim_zn_state::machine_start();
	// The mux indexes the two-element port arrays, so it may hold only 0 or 1; the exclusive-or in
	// vblank keeps it there.
	save_item(m_gun_mux, "m_gun_mux").range(0, 1);
}

// At each vertical blank the other gun's position goes to the GPU, when it
// lies in the window; off it the GPU keeps the last one.
void jdredd_state::vblank(int state)
{
	// The callback runs on both edges of the blank. Without this test the mux would flip twice a
	// frame and the start of each blank would find the same gun.
	if (!state)
		return;
	// Flipping first means that from 0 the first blank reads index 1, the second player's gun.
	m_gun_mux ^= 1;
	ioport_value const x = m_gun_x[m_gun_mux]->read();
	ioport_value const y = m_gun_y[m_gun_mux]->read();
	// Both ends count as inside. The default position 0x0822, 0x0122 passes, while a gun pushed to
	// the edge of its port's range, such as x = 0x0392, counts as off the window.
	if ((x >= GUN_X_MIN) && (x <= GUN_X_MAX) && (y >= GUN_Y_MIN) && (y <= GUN_Y_MAX))
		m_gpu->lightgun_set(int(x), int(y));
}

ioport_value jdredd_state::gun_mux_r()
{
	return m_gun_mux;
}


//**************************************************************************
//  INPUT PORTS
//**************************************************************************

namespace {

void jdredd_field(ioport_configurer &ports, ioport_type type, ioport_value mask, u8 player)
{
	// The default value equals the mask, so an idle bit reads 1 and a pressed one 0. Players count
	// from 1 here and from 0 in the field.
	ports.field_alloc(type, mask, mask).field_set_player(u8(player - 1));
}

void jdredd_gun_axis(ioport_configurer &ports, const char *tag, ioport_type type, ioport_value defval, ioport_value min, ioport_value max,
		s32 delta, crosshair_axis_t axis, u8 player)
{
	ports.port_alloc(tag);
	ports.field_alloc(type, defval, 0xffff)
		.field_set_min_max(min, max)
		.field_set_sensitivity(100)
		.field_set_delta(delta)
		.field_set_centerdelta(delta)
		.field_set_crosshair(axis, 0.0, 1.0, 0.0)
		.field_set_player(u8(player - 1));
}

} // anonymous namespace

void construct_ioport_jdredd(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	// The base ports come first because each port_modify below changes a port that must already
	// exist.
	construct_ioport_zn(owner, portlist, errorbuf);
	ioport_configurer ports(owner, portlist, errorbuf);
	for (u8 player = 1; player <= 2; ++player)
	{
		ports.port_modify(player == 1 ? "P1" : "P2");
		jdredd_field(ports, IPT_BUTTON2, 0x10, player);
		// Together with the button's 0x10 this covers bits 0-6; bit 7 stays as the base ports
		// define it.
		ports.field_alloc(IPT_UNUSED, 0x6f, 0x6f);
	}
	ports.port_modify("SERVICE");
	// the multiplexer's flag, which the field's shift brings to bit 3
	ports.field_alloc(IPT_CUSTOM, 0x08, 0x08).field_set_player(0)
		.field_set_dynamic_read(&jdredd_state::gun_mux_r, "jdredd_state::gun_mux_r");
	// Both players' first buttons share this port, while each second button sits in that player's
	// own port.
	jdredd_field(ports, IPT_BUTTON1, 0x40, 1);
	jdredd_field(ports, IPT_BUTTON1, 0x80, 2);
	ports.port_modify("SYSTEM");
	ports.field_alloc(IPT_UNUSED, 0x0c, 0x0c);
	ports.port_modify("P3");
	ports.field_alloc(IPT_UNUSED, 0x7f, 0x7f);
	ports.port_modify("P4");
	ports.field_alloc(IPT_UNUSED, 0x7f, 0x7f);

	jdredd_gun_axis(ports, "GUN1X", IPT_LIGHTGUN_X, 0x0822, 0x0392, 0x0cb3, 50, CROSSHAIR_AXIS_X, 1);
	jdredd_gun_axis(ports, "GUN1Y", IPT_LIGHTGUN_Y, 0x0122, 0x002c, 0x0218, 15, CROSSHAIR_AXIS_Y, 1);
	jdredd_gun_axis(ports, "GUN2X", IPT_LIGHTGUN_X, 0x0822, 0x0392, 0x0cb3, 50, CROSSHAIR_AXIS_X, 2);
	jdredd_gun_axis(ports, "GUN2Y", IPT_LIGHTGUN_Y, 0x0122, 0x002c, 0x0218, 15, CROSSHAIR_AXIS_Y, 2);
}
