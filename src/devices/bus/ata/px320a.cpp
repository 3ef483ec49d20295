/*
 * Sets up the drive as a device holding one controller CPU at 16 MHz, whose program space shows
 * the firmware image picked from five BIOS choices. The ROM table sizes and fills the "firmware"
 * region, and the CPU's address map then exposes that region by name, so the name and the size
 * must agree in both places. The ATA interface takes no part in this: nothing here connects it to
 * the CPU.
 */
#include "px320a.h"

#include "cpu/fr/fr.h"

#include "device/mconfig.h"
#include "media/romentry.h"

namespace {

// 0x80000 bytes is exactly the span 0x080000 to 0x0fffff that frcpu_map opens, so the two change
// together.
constexpr u32 FIRMWARE_BYTES = 0x80000;

// five firmware choices, each one file over the whole region
const tiny_rom_entry s_px320a_rom[] = {
	{ "v106", "Firmware v1.06", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "v105", "Firmware v1.05", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ "v104", "Firmware v1.04a", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) },
	{ "v103", "Firmware v1.03", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(4) },
	{ "v102", "Firmware v1.02", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(5) },
	{ "firmware", nullptr, 0, FIRMWARE_BYTES, ROMENTRYTYPE_REGION | REGION_32BIT | REGION_BIG_ENDIAN },
	{ "sapp106.bin", "R2ba54c7aS032cc5009fe84db902096ea2bb9dc2221601ab20", 0, FIRMWARE_BYTES, ROMENTRYTYPE_LOAD | rom_bios_flags(1) },
	{ "sapp105.bin", "R3755a053Sfb966d506edb6e0a97ad64de3898ce9e75e22d7d", 0, FIRMWARE_BYTES, ROMENTRYTYPE_LOAD | rom_bios_flags(2) },
	{ "sapp104.bin", "R7197425fS0b02508d668439a78ea8e3d97eddf5a3de6e2ba5", 0, FIRMWARE_BYTES, ROMENTRYTYPE_LOAD | rom_bios_flags(3) },
	{ "sap1032.bin", "R9ff1c729S6ed44bf8decaac2ee9127bdd66e0ff1fd52969c3", 0, FIRMWARE_BYTES, ROMENTRYTYPE_LOAD | rom_bios_flags(4) },
	{ "sapp102.bin", "R9f96bea4S5b70f32e83d8c19d2895d38d0f7e15f2eee326fd", 0, FIRMWARE_BYTES, ROMENTRYTYPE_LOAD | rom_bios_flags(5) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

} // anonymous namespace

DEFINE_DEVICE_TYPE(PX320A, px320a_device, "px320a", "PleXCombo PX-320A CD-RW/DVD-ROM Drive")

px320a_device::px320a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PX320A, tag, owner, clock)
	, device_ata_interface(mconfig, *this)
	, m_frcpu(*this, "frcpu")
{
}

void px320a_device::device_add_mconfig(machine_config &config)
{
	auto &cpu = config.device_add<mb91f155a_device>("frcpu", MB91F155A, 16'000'000);
	cpu.set_addrmap(AS_PROGRAM, address_map_constructor(&px320a_device::frcpu_map, "px320a_device::frcpu_map", this));
}

const tiny_rom_entry *px320a_device::device_rom_region() const
{
	return s_px320a_rom;
}

void px320a_device::frcpu_map(address_map &map)
{
	// CPU address 0x080000 reads firmware offset 0 and 0x0fffff reads offset 0x7ffff, the last
	// byte of the image.
	map(0x080000, 0x0fffff).rom().region("firmware", 0);
}
