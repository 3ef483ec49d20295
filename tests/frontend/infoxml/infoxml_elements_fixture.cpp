// Systems and device types that each show one case of the media, device and
// status elements: ROM definitions over three generations, sound and
// screens, features, an image device, slots, a software list and RAM.
#include "infoxml_fixture.h"

#include "device/device.h"
#include "device/diimage.h"
#include "device/dislot.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "sound/speaker.h"
#include "video/screen.h"

#include "machine/ram.h"
#include "sound/samples.h"

#include <typeinfo>

// The classes below name these records and the records are built from the finished classes, so the
// declarations have to come first. They also give the records the linkage a reference template
// argument needs.
extern emu::detail::device_type_impl_base XMLFEATOUTER_device_type_record;
extern emu::detail::device_type_impl_base XMLFEATINNER_device_type_record;
extern emu::detail::device_type_impl_base XMLFEATIMPERFECT_device_type_record;
extern emu::detail::device_type_impl_base XMLIMAGEDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLSLOTDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLROMDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLPATHDEV_device_type_record;
extern emu::detail::device_type_impl_base XMLLONGNAMEDDEVICE_device_type_record;

namespace {

constexpr u32 LOAD = ROMENTRYTYPE_LOAD;
constexpr u32 REGION = ROMENTRYTYPE_REGION;

// The columns are name, hash, offset, length and flags. A hash starting with R holds a CRC, one
// with S a SHA-1, and "!" marks a file with no known good dump.
const tiny_rom_entry rom_xmlromgp[] = {
	{ "maincpu", nullptr, 0, 0x4000, REGION },
	{ "gp.bin", "R11111111", 0, 0x1000, LOAD },
	{ "common.bin", "R33333333", 0x1000, 0x1000, LOAD },
	{ "gpnodump.bin", "!", 0x2000, 0x1000, LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// Here common2.bin has the checksum that common.bin has in the grandparent, so only a comparison
// by hash, not by name, pairs them. The checksum of par.bin returns in xmlroms as plain.bin.
const tiny_rom_entry rom_xmlrompar[] = {
	{ "maincpu", nullptr, 0, 0x4000, REGION },
	{ "par.bin", "R22222222", 0, 0x1000, LOAD },
	{ "common2.bin", "R33333333", 0x1000, 0x1000, LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// BIOS files out of order, one before its choice is declared; plain files
// matching the parent and the grandparent; a no dump; disks, one of a BIOS
const tiny_rom_entry rom_xmlroms[] = {
	{ "v2", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
	{ "v1", "Version <1>", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "v2", "Version 2", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ "maincpu", nullptr, 0, 0x10000, REGION },
	{ "plain.bin", "R22222222", 0, 0x400, LOAD },
	{ nullptr, nullptr, 0x800, 0x400, ROMENTRYTYPE_CONTINUE },
	{ "bios2.bin", "Raaaaaaaa", 0x8000, 0x800, LOAD | rom_bios_flags(2) },
	{ "bios3.bin", "Rbbbbbbbb", 0x8000, 0x800, LOAD | rom_bios_flags(3) },
	{ "gpfile.bin", "R11111111", 0x1000, 0x1000, LOAD },
	{ nullptr, nullptr, 0x3000, 0x1800, ROMENTRYTYPE_RELOAD },
	{ "common.bin", "R33333333", 0x4000, 0x1000, LOAD },
	{ "missing.bin", "!", 0x5000, 0x1000, LOAD },
	{ "bios1.bin", "Rcccccccc", 0x9000, 0x800, LOAD | rom_bios_flags(1) },
	{ "user", nullptr, 0, 0x1000, REGION },
	{ "bad.bin", "R44444444^", 0, 0x1000, LOAD | FILE_OPTIONAL },
	{ "v3", "Version 3", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(3) },
	{ "disks", nullptr, 0, 1, REGION | REGION_DISK_DATA },
	{ "game", "S0123456789abcdef0123456789abcdef01234567", 0, 0, LOAD | DISK_READONLY },
	{ "biosdisk", "S1111111111111111111111111111111111111111", 1, 0, LOAD | rom_bios_flags(1) },
	{ "spare", "!", 2, 0, LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// The same name and checksum as common.bin of xmlroms, this time owned by a device: media puts
// both into one system.
const tiny_rom_entry rom_xmlromdev[] = {
	{ "rom", nullptr, 0, 0x1000, REGION },
	{ "common.bin", "R33333333", 0, 0x1000, LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// The leading star marks the name of a sample set rather than a sample. The second "a" is the
// duplicate case, "c&d" holds a character XML must escape, and the null ends the list.
const char *const s_sample_names[] = { "*xmlsamp", "a", "b", "a", "c&d", nullptr };

// With the record as a template argument, each device below gets a base class of its own and needs
// no constructor beyond the inherited one.
template <emu::detail::device_type_impl_base &Record>
using plain_device = infoxml_test::fixture_device<Record>;

// imperfect graphics and unemulated sound of its own; holds a device with
// unemulated graphics and imperfect timing
class feature_outer_device : public plain_device<XMLFEATOUTER_device_type_record>
{
public:
	using fixture_device::fixture_device;
	// Static and constexpr, so the feature masks can be read from the class without a device and
	// used in the constinit records below.
	static constexpr feature_type unemulated_features() { return feature::SOUND; }
	static constexpr feature_type imperfect_features() { return feature::GRAPHICS; }

protected:
	// The inner device is named by its record because its class is defined only further down. In
	// xmlfeat, graphics is then imperfect in the outer device and unemulated in the inner one,
	// while sound and timing each have one fault.
	void device_add_mconfig(machine_config &config) override { config.device_add("inner", XMLFEATINNER_device_type_record, 0); }
};

class feature_inner_device : public plain_device<XMLFEATINNER_device_type_record>
{
public:
	using fixture_device::fixture_device;
	static constexpr feature_type unemulated_features() { return feature::GRAPHICS; }
	static constexpr feature_type imperfect_features() { return feature::TIMING; }
};

class feature_imperfect_device : public plain_device<XMLFEATIMPERFECT_device_type_record>
{
public:
	using fixture_device::fixture_device;
	// Two bits in one mask, and no unemulated_features declared here: the case of a device with
	// imperfect features alone.
	static constexpr feature_type imperfect_features() { return feature::CONTROLS | feature::WAN; }
};

class rom_device : public plain_device<XMLROMDEV_device_type_record>
{
public:
	using fixture_device::fixture_device;

protected:
	const tiny_rom_entry *device_rom_region() const override { return rom_xmlromdev; }
};

// device_t has to stay the first base: bases are built in the order listed, and the image
// interface is handed this object as a device.
class image_device : public device_t, public device_image_interface
{
public:
	image_device(const machine_config &config, const char *tag, device_t *owner, u32 clock)
		: device_t(config, XMLIMAGEDEV_device_type_record, tag, owner, clock)
		, device_image_interface(config, *this)
	{
	}

	iodevice_t image_type() const noexcept override { return IO_CARTRIDGE; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	bool must_be_loaded() const noexcept override { return true; }
	bool is_reset_on_load() const noexcept override { return true; }
	// The interface name differs from the software list's name, xml_carts, by one letter; keep
	// them distinct, or a mix-up of the two would not show.
	const char *image_interface() const noexcept override { return "xml_cart"; }
	// Split at the commas this gives "a", an empty item, "b" and another empty item, so a reader
	// of the list meets a gap both in the middle and at the end.
	const char *file_extensions() const noexcept override { return "a,,b,"; }

protected:
	void device_start() override { }
};

// The class brings no options of its own; the configuration adds them, which lets one type serve
// as both the open and the fixed slot in devices.
class slot_device : public device_t, public device_slot_interface
{
public:
	slot_device(const machine_config &config, const char *tag, device_t *owner, u32 clock)
		: device_t(config, XMLSLOTDEV_device_type_record, tag, owner, clock)
		, device_slot_interface(config, *this)
	{
	}

protected:
	void device_start() override { }
};

// Each public method from bare on is one machine configuration. A SYSTEM_DRIVER line below picks
// one by name, so a new case needs a method here and a line there.
class elements_state : public driver_device
{
public:
	elements_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void bare(machine_config &) { }

	void media(machine_config &config)
	{
		config.device_add("rom", XMLROMDEV_device_type_record, 0);
	}

	void av(machine_config &config)
	{
		// The first coordinate runs from left to right, so -1.0 and 1.0 form a stereo pair.
		config.device_add<speaker_device>("lspeaker", SPEAKER, 0).set_position(-1.0, 0.0, 1.0);
		config.device_add<speaker_device>("rspeaker", SPEAKER, 0).set_position(1.0, 0.0, 1.0);
		config.device_add<samples_device>("samples", SAMPLES, 0).set_sample_names(s_sample_names);
		screen_device &raster = config.device_add<screen_device>("screen", SCREEN, 0);
		raster.set_screen_type(SCREEN_TYPE_RASTER);
		raster.set_raw_params(6000000, 384, 0, 320, 262, 16, 240);
		screen_device &vblank = config.device_add<screen_device>("oldstyle", SCREEN, 0);
		vblank.set_screen_type(SCREEN_TYPE_LCD);
		vblank.set_refresh_rate(50);
		// This screen is timed by rate and blanking duration instead of a pixel clock. The zero is
		// set explicitly, unlike on the vector screen below, which sets no duration.
		vblank.set_vblank_duration(0);
		vblank.set_total_size(256, 256);
		// Inclusive bounds again: 160 by 144 visible out of 256 by 256, so total and visible size
		// cannot be confused.
		vblank.set_default_visible_area(0, 159, 0, 143);
		screen_device &vector = config.device_add<screen_device>("vector", SCREEN, 0);
		vector.set_screen_type(SCREEN_TYPE_VECTOR);
		vector.set_refresh_rate(40);
		vector.set_total_size(400, 300);
		vector.set_default_visible_area(0, 399, 0, 299);
		static const char *const s_tags[8] = { "rot0", "rot1", "rot2", "rot3", "rot4", "rot5", "rot6", "rot7" };
		// Values 0 to 7 are all the combinations of the three orientation bits: flip X, flip Y and
		// swapped axes.
		for (int orientation = 0; orientation < 8; ++orientation)
		{
			screen_device &screen = config.device_add<screen_device>(s_tags[orientation], SCREEN, 0);
			// Only rot0 gets the invalid type; rot1 to rot7 are SVG screens. The unknown type thus
			// appears once, together with the unrotated case.
			screen.set_screen_type(screen_type_enum(orientation ? SCREEN_TYPE_SVG : SCREEN_TYPE_INVALID));
			screen.set_screen_orientation(orientation);
			screen.set_refresh_rate(60);
			screen.set_total_size(10, 10);
			// A square area, so swapping the axes leaves width and height the same.
			screen.set_default_visible_area(0, 9, 0, 9);
		}
	}

	void features(machine_config &config) { config.device_add("outer", XMLFEATOUTER_device_type_record, 0); }
	// The same device type is also a slot option in devices, where it is not the default choice.
	void imperfect(machine_config &config) { config.device_add("imperfect", XMLFEATIMPERFECT_device_type_record, 0); }

	void devices(machine_config &config)
	{
		config.device_add("cart", XMLIMAGEDEV_device_type_record, 0);
		slot_device &slot = config.device_add<slot_device>("slot", XMLSLOTDEV_device_type_record, 0);
		slot.option_add("path", XMLPATHDEV_device_type_record);
		slot.option_add("long", XMLLONGNAMEDDEVICE_device_type_record);
		slot.option_add("imperfect", XMLFEATIMPERFECT_device_type_record);
		// An internal option is one the user cannot select, unlike the three above it.
		slot.option_add_internal("hidden", XMLROMDEV_device_type_record);
		// The default is neither the first option added nor the last, so it cannot be mistaken for
		// a matter of position.
		slot.set_default_option("long");
		slot_device &fixed = config.device_add<slot_device>("fixed", XMLSLOTDEV_device_type_record, 0);
		fixed.option_add("path", XMLPATHDEV_device_type_record);
		fixed.set_default_option("path");
		// Fixed means the user cannot change the choice, so "path" stays in this slot even though
		// it was added as an ordinary option.
		fixed.set_fixed(true);
		// Type and filter are both set on this list; own_list below sets only its name and keeps
		// the device's defaults for the rest.
		config.device_add<software_list_device>("cart_list", SOFTWARE_LIST, 0).set_list_name("xml_carts").set_list_type(LIST_COMPATIBLE).set_filter("NTSC");
		config.device_add<software_list_device>("own_list", SOFTWARE_LIST, 0).set_list_name("xml_own");
		// The default 16K is missing from the extra sizes and lies between them; ram_listed is the
		// opposite case, with the default repeated among the extras.
		config.device_add<ram_device>("ram", RAM, 0).set_default_size("16K").set_extra_options("8K,32K");
	}

	void ram_listed(machine_config &config)
	{
		config.device_add<ram_device>("ram", RAM, 0).set_default_size("16K").set_extra_options("8K,16K,1M");
	}

	void ram_below(machine_config &config)
	{
		// The tag "maincpu:ram" places the RAM beneath this device, so maincpu has to be added
		// first. The RAM is then not a direct child of the system, as it is in the other two RAM
		// cases.
		config.device_add("maincpu", XMLPATHDEV_device_type_record, 0);
		config.device_add<ram_device>("maincpu:ram", RAM, 0).set_default_size("16K");
	}
};

} // anonymous namespace

// constinit makes the compiler reject a record that would need initialising at run time, so other
// sources can refer to it whatever the order of static initialisation. The source path is a fixed
// text, not __FILE__, and stays the same wherever the tests are built.
constinit emu::detail::device_type_impl_base XMLFEATOUTER_device_type_record{
		emu::detail::device_tag_struct<feature_outer_device>{}, "xmlfeatouter", "Fixture Feature Outer", "src/fixture/xmlfeat.cpp" };
constinit emu::detail::device_type_impl_base XMLFEATINNER_device_type_record{
		emu::detail::device_tag_struct<feature_inner_device>{}, "xmlfeatinner", "Fixture Feature Inner", "src/fixture/xmlfeat.cpp" };
constinit emu::detail::device_type_impl_base XMLFEATIMPERFECT_device_type_record{
		emu::detail::device_tag_struct<feature_imperfect_device>{}, "xmlfeatimperfect", "Fixture Imperfect", "src/fixture/xmlfeat.cpp" };
constinit emu::detail::device_type_impl_base XMLIMAGEDEV_device_type_record{
		emu::detail::device_tag_struct<image_device>{}, "xmlimagedev", "Fixture Image", "src/fixture/xmlimage.cpp" };
constinit emu::detail::device_type_impl_base XMLSLOTDEV_device_type_record{
		emu::detail::device_tag_struct<slot_device>{}, "xmlslotdev", "Fixture Slot", "src/fixture/xmlslot.cpp" };
constinit emu::detail::device_type_impl_base XMLROMDEV_device_type_record{
		emu::detail::device_tag_struct<rom_device>{}, "xmlromdev", "Fixture ROM Device", "src/fixture/xmlromdev.cpp" };

// The second argument names the parent: xmlroms points to xmlrompar, and that to xmlromgp, which
// has 0 for none. The flags vary as well: only xmlroms claims save support, and only xmlav is
// marked as not working and without cocktail mode.
SYSTEM_DRIVER(xmlromgp, 0, "1990", "Fixture", elements_state, bare, nullptr, empty_init, rom_xmlromgp,
		machine_flags::TYPE_ARCADE, "Fixture ROM Grandparent", "src/fixture/xmlroms.cpp")
SYSTEM_DRIVER(xmlrompar, xmlromgp, "1991", "Fixture", elements_state, bare, nullptr, empty_init, rom_xmlrompar,
		machine_flags::TYPE_ARCADE, "Fixture ROM Parent", "src/fixture/xmlroms.cpp")
SYSTEM_DRIVER(xmlroms, xmlrompar, "1992", "Fixture", elements_state, media, nullptr, empty_init, rom_xmlroms,
		machine_flags::TYPE_ARCADE | machine_flags::SUPPORTS_SAVE, "Fixture ROMs", "src/fixture/xmlroms.cpp")
SYSTEM_DRIVER(xmlav, 0, "1993", "Fixture", elements_state, av, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NOT_WORKING | machine_flags::NO_COCKTAIL, "Fixture Sound and Screens", "src/fixture/xmlav.cpp")
SYSTEM_DRIVER(xmlfeat, 0, "1994", "Fixture", elements_state, features, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Features", "src/fixture/xmlfeat.cpp")
SYSTEM_DRIVER(xmlimperf, 0, "1994", "Fixture", elements_state, imperfect, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Imperfect", "src/fixture/xmlfeat.cpp")
SYSTEM_DRIVER(xmldevs, 0, "1995", "Fixture", elements_state, devices, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Fixture Devices", "src/fixture/xmldevs.cpp")
SYSTEM_DRIVER(xmlramlisted, 0, "1996", "Fixture", elements_state, ram_listed, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Fixture RAM Listed", "src/fixture/xmlram.cpp")
SYSTEM_DRIVER(xmlrambelow, 0, "1996", "Fixture", elements_state, ram_below, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "Fixture RAM Below", "src/fixture/xmlram.cpp")
