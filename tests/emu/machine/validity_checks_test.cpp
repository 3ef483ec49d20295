// The checks of driver records, ROM definitions, input ports, DIP switches,
// tags and slot cards, each over a fixture system built to show its case:
// the block a system's check prints, texts, prefixes and counts.
#include "validity_capture.h"

#include "device/dislot.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "media/romentry.h"

#include "invariant.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

namespace {

// The constructors below pass these records to device_t, while DEFINE_DEVICE_TYPE needs the
// finished classes, so the records are declared first and defined after. VCKT_LIAR needs no line
// here: its class inherits its constructor and does not name a record of its own.
DECLARE_DEVICE_TYPE(VCK_SLOT, vck_slot_device)
DECLARE_DEVICE_TYPE(VCK_CARD, vck_card_device)
DECLARE_DEVICE_TYPE(VCKT_FEATURE, vckt_feature_device)
DECLARE_DEVICE_TYPE(VCK_PORTS, vck_ports_device)
DECLARE_DEVICE_TYPE(VCK_TWIN, vck_twin_device)

class vck_slot_device : public device_t, public device_slot_interface
{
public:
	vck_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, VCK_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
};

// says that it was checked, and where
class vck_card_device : public device_t
{
public:
	vck_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, VCK_CARD, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
	// Printing through osd_printf_error during the check lets the checker put the device in front
	// and count the line as an error, as in "Validity Check Card device 'slot:a': card checked".
	// The slot test reads the order in which cards were tried from these lines.
	void device_validity_check(validity_checker &) const override { osd_printf_error("card checked\n"); }
};

// a port whose full tag its owner's ports name too
void sub_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	// The tag is taken relative to the owner: under a device tagged "sub", "IN" becomes ":sub:IN".
	// The root's sub_colliding_ports reaches the same full tag by writing "sub:IN".
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("IN");
	ports.field_alloc(IPT_OTHER, 0x00, 0x01, "Sub");
}

class vck_ports_device : public device_t
{
public:
	vck_ports_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, VCK_PORTS, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
	// The constructor is given as a plain function pointer, the same form in which the driver
	// records take coin_ports and the others.
	ioport_constructor device_input_ports() const override { return &sub_ports; }
};

// whatever it is added as, it names itself "twin"
class vck_twin_device : public device_t
{
public:
	// The tag parameter is left unnamed because it is ignored. Adding "one" and then "two"
	// therefore gives two children of the same owner that are both tagged "twin".
	vck_twin_device(const machine_config &mconfig, const char *, device_t *owner, u32 clock)
		: device_t(mconfig, VCK_TWIN, "twin", owner, clock)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(VCK_SLOT, vck_slot_device, "vck_slot", "Validity Check Slot")
DEFINE_DEVICE_TYPE(VCK_CARD, vck_card_device, "vck_card", "Validity Check Card")
DEFINE_DEVICE_TYPE(VCK_PORTS, vck_ports_device, "vck_ports", "Validity Check Ports")
DEFINE_DEVICE_TYPE(VCK_TWIN, vck_twin_device, "vck_twin", "Validity Check Twin")

// A type whose device names its own record; the device-type pass meets
// these only once a test registers them.
template <emu::detail::device_type_impl_base &Record>
class vckt_device : public device_t
{
public:
	// Record is a template argument, so each record gets a class of its own from this one body.
	// That keeps the twin types apart as classes and lets each device report the record it was
	// made from, so these types do not draw the "reports type" finding meant for VCKT_LIAR.
	vckt_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, Record, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// a card by another name: the device it makes reports the card's record
class vckt_liar_device : public vck_card_device
{
public:
	using vck_card_device::vck_card_device;
};

// unemulated sound and a bit past the valid ones, imperfect sound
class vckt_feature_device : public device_t
{
public:
	vckt_feature_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Bit 22 is 0x00400000, the value in the expected "invalid unemulated feature flags" line.
	// SOUND stands in both sets, so their overlap is SOUND alone, reported as 0x00000010. Changing
	// either set changes the numbers DeviceTypes looks for.
	static constexpr feature_type unemulated_features() { return feature::SOUND | feature_type(1U << 22); }
	static constexpr feature_type imperfect_features() { return feature::SOUND; }

protected:
	void device_start() override { }
};

// VCKT_LIAR is defined with vckt_liar_device, but the inherited constructor hands VCK_CARD to
// device_t. The created device thus carries the short name vck_card and the card's class, which is
// the mismatch DeviceTypes expects to be reported.
DEFINE_DEVICE_TYPE(VCKT_LIAR, vckt_liar_device, "vckt_liar", "Validity Type Liar")
DEFINE_DEVICE_TYPE(VCKT_FEATURE, vckt_feature_device, "vckt_feature", "Validity Type Features")

vckt_feature_device::vckt_feature_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, VCKT_FEATURE, tag, owner, clock)
{
}

// Gives the form in which a port definition names a default text: the index itself as a pointer
// value.
const char *def_str(int index)
{
	// The result is no address of any characters, so it must go to the port calls and not be read
	// as a string. The reports show the text chosen by the index: STR_2C_1C comes out as "2
	// Coins/1 Credit".
	return reinterpret_cast<const char *>(std::uintptr_t(index));
}

// These have to equal the indexes of the default texts, since a wrong one would silently choose
// another text and change the expected reports. For the coin settings the order counts as well: 2
// Coins/1 Credit (21) stands before 1 Coin/1 Credit (28), the order the coinage note prints.
constexpr int STR_OFF = 1, STR_ON = 2, STR_NO = 3, STR_YES = 4, STR_DEMO_SOUNDS = 8, STR_COINAGE = 9, STR_COIN_B = 11;
constexpr int STR_2C_1C = 21, STR_1C_1C = 28, STR_CABINET = 47, STR_UPRIGHT = 48, STR_COCKTAIL = 49, STR_FLIP_SCREEN = 50;

// One driver class for nearly all the fixtures: a record picks one of its member functions as the
// machine configuration, and brings its own ports and ROM entries. What a case breaks is thus in
// its record or in the one function it names.
class vck_state : public driver_device
{
public:
	vck_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	// Adds no devices, so what is reported for a system using it comes from its record, its ROM
	// entries or its ports.
	void plain(machine_config &) { }

	// a device with no ROM definition naming a BIOS it cannot have
	void configured_bios(machine_config &) { set_default_bios_tag("gone"); }

	// a slot with three options, "b" the default, and a fixed one with the same
	void slots(machine_config &config)
	{
		// With "b" the default in both, "slot" yields checks of a, c and then b, while "fixed"
		// yields b alone. That makes the four errors the slot test counts.
		for (const char *tag : { "slot", "fixed" })
		{
			// The reference is to the slot just added, and the options are set on it while the
			// configuration is still being built, before the checker looks at the slot.
			auto &slot = config.device_add<vck_slot_device>(tag, VCK_SLOT, 0);
			slot.option_add("a", VCK_CARD);
			slot.option_add("b", VCK_CARD);
			slot.option_add("c", VCK_CARD);
			slot.set_default_option("b");
			slot.set_fixed(std::string(tag) == "fixed");
		}
	}

	// The tag "sub" must stay equal to the prefix in sub_colliding_ports, or the two ports no
	// longer share a full tag and vckportdup reports nothing.
	void port_holder(machine_config &config) { config.device_add("sub", VCK_PORTS, 0); }

	void twins(machine_config &config)
	{
		// The tags given here differ, so the clash does not come from the caller; both devices
		// rename themselves "twin" as they are constructed. The expected block has one error for
		// the pair, not one for each device.
		config.device_add("one", VCK_TWIN, 0);
		config.device_add("two", VCK_TWIN, 0);
	}
};

// unemulated sound and graphics, imperfect graphics and a bit past the valid ones
class vck_feature_state : public vck_state
{
public:
	using vck_state::vck_state;

	// These hide the functions inherited through vck_state, and vckfeat names this class in its
	// record so that they are the ones used. Its record also has NO_SOUND_HW, so the unemulated
	// SOUND here gives the third error, about a machine without sound hardware.
	static constexpr feature_type unemulated_features() { return feature::SOUND | feature::GRAPHICS; }
	// Bit 21 is 0x00200000, reported as an invalid imperfect flag. GRAPHICS is in both sets and
	// gives the overlap 0x00000004; SOUND is in the unemulated set alone and so is not part of
	// that number.
	static constexpr feature_type imperfect_features() { return feature::GRAPHICS | feature_type(1U << 21); }
};

constexpr u32 LOAD = ROMENTRYTYPE_LOAD;
constexpr u32 REGION = ROMENTRYTYPE_REGION;
// Closes each ROM table below. The tables carry no length, so a walk over their entries has this
// type to stop at.
constexpr tiny_rom_entry END{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END };

// a LOAD ending at the region's end, one a byte past it, an IGNORE past
// it, and one whose end wraps past 4 GB into the region
const tiny_rom_entry rom_bounds[] = {
	{ "maincpu", nullptr, 0, 0x40000, REGION },
	{ "a.bin", "!", 0x3f000, 0x1000, LOAD },
	{ "b.bin", "!", 0x3f000, 0x1001, LOAD },
	{ nullptr, nullptr, 0x3f000, 0x2000, ROMENTRYTYPE_IGNORE },
	{ "c.bin", "!", 0xfffff000, 0x2000, LOAD },
	END
};

// "plain" comes twice: the first holds no file and draws the empty-region warning, the second
// holds ok.bin and draws the duplicate-tag error. "erased" is just as empty, but REGION_ERASE
// accounts for it and no warning follows. The region without a name gives both an error and a
// warning. The empty hash of ok.bin is accepted, while "R1234" is not.
const tiny_rom_entry rom_regions[] = {
	{ "plain", nullptr, 0, 0x100, REGION },
	{ "erased", nullptr, 0, 0x100, REGION | REGION_ERASE },
	{ "Upper", nullptr, 0, 0x100, REGION },
	{ "Bad#.bin", "R1234", 0, 0x10, LOAD },
	{ "plain", nullptr, 0, 0x100, REGION },
	{ "ok.bin", "", 0, 0x10, LOAD },
	{ nullptr, nullptr, 0, 0x100, REGION },
	END
};

// Numbers here start at 1 but the reports count from 0. Entry "Four!" is bios(4), reported as
// "specified as 3, expected to be 2", since 0 and 1 came before it. The two entries named "two"
// are 2 and 5, reported as "1 and 4". A file flagged 6 is reported as BIOS 5, above the highest
// choice, 4.
constexpr u32 bios(unsigned number) { return ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(number); }

// BIOS choices 1, 2 and 4, a name given twice and a description too
const tiny_rom_entry rom_bios[] = {
	{ "bios", nullptr, 0, 0x1000, REGION },
	{ "nosuch", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
	{ "one", "First", 0, 0, bios(1) },
	{ "two", "Second", 0, 0, bios(2) },
	{ "Four!", "First", 0, 0, bios(4) },
	{ "two", "Fifth", 0, 0, bios(5) },
	{ "b.bin", "!", 0, 0x10, LOAD | rom_bios_flags(6) },
	END
};

// Both switches list 1 Coin/1 Credit before 2 Coins/1 Credit, the wrong way round, yet one error
// is expected. The second switch's settings depend on bit 0x80 of DSW being set and being clear,
// so they cannot both be on offer and their order is not judged.
void coin_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	// Calls on the configurer build on what was allocated last: a field goes to the latest port, a
	// setting to the latest field, and a condition to the latest setting if the field has one.
	// Moving a call in a chain can therefore change what it applies to.
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DSW");
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x03, def_str(STR_COINAGE))
			.setting_alloc(0x00, def_str(STR_1C_1C)).setting_alloc(0x01, def_str(STR_2C_1C));
	// under conditions of their own the two are not in one list
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x0c, def_str(STR_COIN_B))
			.setting_alloc(0x00, def_str(STR_1C_1C)).set_condition(ioport_condition::EQUALS, "DSW", 0x80, 0x80)
			.setting_alloc(0x04, def_str(STR_2C_1C)).set_condition(ioport_condition::EQUALS, "DSW", 0x80, 0x00);
}

// DSW gives seven of the fifteen errors and IN0 the other eight. Each field within a port has a
// mask bit of its own, so the duplicate-bits error that overlapping_ports provokes does not come
// in as well.
void switch_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DSW");
	// One switch breaks two rules: the default value 0x00 selects Off where On is required, and On
	// is listed before Off.
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x01, def_str(STR_DEMO_SOUNDS))
			.setting_alloc(0x01, def_str(STR_ON)).setting_alloc(0x00, def_str(STR_OFF));
	// Each setting is judged by itself, so No and Yes give one error apiece. The pair is in the
	// usual order and adds no error about order.
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x02, def_str(STR_FLIP_SCREEN))
			.setting_alloc(0x00, def_str(STR_NO)).setting_alloc(0x02, def_str(STR_YES));
	// Both texts are the right ones for a cabinet switch; listing Cocktail first is what is wrong,
	// so there is a single error.
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x04, def_str(STR_CABINET))
			.setting_alloc(0x00, def_str(STR_COCKTAIL)).setting_alloc(0x04, def_str(STR_UPRIGHT));
	// "Off" spelt out, and a Demo Sounds name of its own, which no rule binds;
	// arrays, since the linker may merge equal string literals with the
	// default texts themselves
	static const char spelt_off[] = "Off";
	// The text is the same as that of STR_DEMO_SOUNDS but the pointer is another one. The rules go
	// by the default text's identity, so the Off default below is not reported here as it was for
	// the first switch.
	static const char own_demo_sounds[] = "Demo Sounds";
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x08, own_demo_sounds)
			.setting_alloc(0x00, spelt_off).setting_alloc(0x08, def_str(STR_ON));
	// No name is passed, and the settings are a proper Off/On pair, so the missing name is the one
	// finding. The config field in IN0 tests the same omission for the other kind of switch.
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x10).setting_alloc(0x00, def_str(STR_OFF)).setting_alloc(0x10, def_str(STR_ON));
	ports.port_alloc("IN0");
	ports.field_alloc(IPT_CONFIG, 0x00, 0x01).setting_alloc(0x00, def_str(STR_OFF));
	// IPT_SPECIAL and IPT_INVALID are refused with different texts, so each has a field. Neither
	// has a name, and neither is reported for lacking one, unlike the switches above.
	ports.field_alloc(IPT_SPECIAL, 0x00, 0x02);
	ports.field_alloc(IPT_INVALID, 0x00, 0x04);
	// An empty name is not the same as no name: this one is reported as an empty string. The next
	// two give a trailing space and a byte, 0xff, that cannot occur in UTF-8.
	ports.field_alloc(IPT_OTHER, 0x00, 0x08, "");
	ports.field_alloc(IPT_OTHER, 0x00, 0x10, "Trail ");
	ports.field_alloc(IPT_OTHER, 0x00, 0x20, "Bad\xff");
	// The field has no settings, so the condition belongs to the field itself. No port "NOPE" is
	// allocated, and the report quotes the tag as written here.
	ports.field_alloc(IPT_OTHER, 0x00, 0x40, "Cond").set_condition(ioport_condition::EQUALS, "NOPE", 0x01, 0x01);
	// 0xd800 is the first of the UTF-16 surrogates, which are not characters. It is 55296 in
	// decimal, and the report shows both forms.
	ports.field_alloc(IPT_KEYBOARD, 0x00, 0x80, "Key").field_add_char({ 0xd800 });
}

// Faulty and correct fields stand side by side: the first positional field and STICK are there to
// draw no error, which shows that the checks do not fire on ordinary ranges.
void analog_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DIAL");
	// The range covers the whole mask, so the relative-range error seen with 0x7f in
	// relative_minmax_ports does not arise. With wrapping set, the dial is reported in the words
	// used for absolute ports.
	ports.field_alloc(IPT_DIAL, 0x00, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(25).field_set_analog_wraps();
	ports.port_alloc("POS");
	// For positional fields the maximum is a number of positions. The mask 0x0f00 has four bits
	// and so room for 16, which just fits.
	ports.field_alloc(IPT_POSITIONAL, 0x000, 0x0f00).field_set_min_max(0, 16).field_set_sensitivity(25);
	// Four mask bits again, but 17 positions, one too many. The zero sensitivity is a second,
	// separate error on the same field.
	ports.field_alloc(IPT_POSITIONAL_V, 0x000, 0xf000).field_set_min_max(0, 17).field_set_sensitivity(0);
	ports.port_alloc("STICK");
	// The default 0x80 lies within 0 to 0xff and the range fits the mask, so this port is the
	// correct counterpart to the two fields of STICK2.
	ports.field_alloc(IPT_AD_STICK_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(25);
	ports.port_alloc("STICK2");
	// The default 0x08 is below the minimum 0x10, while both limits fit the eight-bit mask, so the
	// default alone is reported.
	ports.field_alloc(IPT_AD_STICK_Y, 0x08, 0x00ff).field_set_min_max(0x10, 0xf0).field_set_sensitivity(25);
	// The default 0 is within range here; it is the maximum, 0xfff, that needs twelve bits where
	// the mask 0x0f00 offers four. The two STICK2 masks share no bits, which keeps the port itself
	// valid.
	ports.field_alloc(IPT_AD_STICK_Z, 0x000, 0x0f00).field_set_min_max(0, 0xfff).field_set_sensitivity(25);
}

// One port for each of the analog and DIP switch checks below, and ports
// that collide.
void relative_minmax_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DIAL");
	// The maximum 0x7f is short of the mask's 0xff. A range equal to the full mask, as in
	// relative_default_ports, passes without this error, so the two values must differ.
	ports.field_alloc(IPT_DIAL, 0x00, 0xff).field_set_min_max(0, 0x7f).field_set_sensitivity(25);
}

void relative_default_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DIAL");
	// The range equals the mask and cannot be reported, which leaves the default of 1 as the one
	// fault.
	ports.field_alloc(IPT_DIAL, 0x01, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(25);
}

void absolute_reset_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("STICK");
	// The same field as STICK in analog_ports, which is accepted there, with the reset added; the
	// error can thus come from nothing else.
	ports.field_alloc(IPT_AD_STICK_X, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(25).field_set_analog_reset();
}

void demo_yes_no_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("DSW");
	// Listed as No then Yes, with No the default. The expected block has the two wrong texts and
	// nothing about the default or the order; those two rules are exercised by the first switch of
	// switch_ports.
	ports.field_alloc(IPT_DIPSWITCH, 0x00, 0x01, def_str(STR_DEMO_SOUNDS))
			.setting_alloc(0x00, def_str(STR_NO)).setting_alloc(0x01, def_str(STR_YES));
}

void overlapping_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	ports.port_alloc("IN");
	// The masks 0x03 and 0x01 have bit 0 in common, which is the "mask=1" of the report. The clash
	// is found while the port list is being built, so it is reported as a construction error and
	// not under an ioport prefix.
	ports.field_alloc(IPT_OTHER, 0x00, 0x03, "Both");
	ports.field_alloc(IPT_OTHER, 0x00, 0x01, "Low");
}

void sub_colliding_ports(device_t &owner, ioport_list &portlist, std::string &errors)
{
	ioport_configurer ports(owner, portlist, errors);
	// Relative to the root this becomes ":sub:IN". The report is made under the device 'sub', not
	// under the root, so the device's own port is the one found to be the repeat.
	ports.port_alloc("sub:IN");
	ports.field_alloc(IPT_OTHER, 0x00, 0x01, "Root");
}

// A driver record of the list with a compatibility link, as SYSTEM_DRIVER writes it otherwise.
#define VCK_SYSTEM_DRIVER(Name, Parent, Compatible, Year) \
		constinit emu::detail::device_type_impl_base system_type_##Name{ \
				emu::detail::driver_tag_struct<vck_state>{}, #Name, "Validity Check " #Name, "src/vexo/drivers/vcheck" }; \
		extern const game_driver driver_##Name; \
		constinit const game_driver driver_##Name{ \
				system_type_##Name, #Parent, Year, "Vexo", \
				[] (machine_config &config, device_t &owner) { static_cast<vck_state &>(owner).plain(config); }, \
				nullptr, [] (device_t &) { }, nullptr, Compatible, nullptr, machine_flags::NO_SOUND_HW, #Name };

// A listed system whose root is a plain device: its parent chain is no
// system's search path, so a record naming itself as its parent is built.
#define VCKROOT_SYSTEM_DRIVER(Name, Parent) \
		extern emu::detail::device_type_impl_base system_type_##Name; \
		constinit emu::detail::device_type_impl_base system_type_##Name{ \
				emu::detail::device_tag_struct<vckt_device<system_type_##Name> >{}, #Name, "Validity Check " #Name, "src/vexo/drivers/vcheck" }; \
		extern const game_driver driver_##Name; \
		constinit const game_driver driver_##Name{ \
				system_type_##Name, #Parent, "2024", "Vexo", [] (machine_config &, device_t &) { }, \
				nullptr, [] (device_t &) { }, nullptr, nullptr, nullptr, machine_flags::NO_SOUND_HW, #Name };

} // anonymous namespace

// Each record is an argument of the class that its own definition names, so it has to be declared
// before DEFINE_DEVICE_TYPE can mention it. The names must match those the macro makes, the type's
// name with _device_type_record after it.
extern emu::detail::device_type_impl_base VCKT_LONG_device_type_record;
extern emu::detail::device_type_impl_base VCKT_FIRST32_device_type_record;
extern emu::detail::device_type_impl_base VCKT_SYSNAME_device_type_record;
extern emu::detail::device_type_impl_base VCKT_TWINA_device_type_record;
extern emu::detail::device_type_impl_base VCKT_TWINB_device_type_record;
extern emu::detail::device_type_impl_base VCKT_NONAME_device_type_record;
// The first short name has 33 characters, one over the limit of 32, and the second is the same
// name cut to 32, so that its capital W is what gets reported. "vckpar" is also a system's name,
// the twins share a full name but not a short one, and the last has no short name at all.
DEFINE_DEVICE_TYPE(VCKT_LONG, vckt_device<VCKT_LONG_device_type_record>, "vckt_abcdefghijklmnopqrstuvWxyz12", "Validity Type Long")
DEFINE_DEVICE_TYPE(VCKT_FIRST32, vckt_device<VCKT_FIRST32_device_type_record>, "vckt_abcdefghijklmnopqrstuvWxyz1", "Validity Type First 32")
DEFINE_DEVICE_TYPE(VCKT_SYSNAME, vckt_device<VCKT_SYSNAME_device_type_record>, "vckpar", "Validity Type System Name")
DEFINE_DEVICE_TYPE(VCKT_TWINA, vckt_device<VCKT_TWINA_device_type_record>, "vckt_twina", "Validity Type Twin")
DEFINE_DEVICE_TYPE(VCKT_TWINB, vckt_device<VCKT_TWINB_device_type_record>, "vckt_twinb", "Validity Type Twin")
DEFINE_DEVICE_TYPE(VCKT_NONAME, vckt_device<VCKT_NONAME_device_type_record>, "", "Validity Type Nameless")
#define VCK_SOURCE "src/vexo/drivers/vcheck"
// on one line, which the driver list's generator passes over
#define VCKPLAIN_SYSTEM_DRIVER(Name, Parent, Year, Flags, FullName) SYSTEM_DRIVER(Name, Parent, Year, "Vexo", vck_state, plain, nullptr, empty_init, nullptr, Flags, FullName, VCK_SOURCE)
#define VCKPORTS_SYSTEM_DRIVER(Name, Ipt, FullName) SYSTEM_DRIVER(Name, 0, "2024", "Vexo", vck_state, plain, Ipt, empty_init, nullptr, machine_flags::NO_SOUND_HW, FullName, VCK_SOURCE)

VCKPLAIN_SYSTEM_DRIVER(vckorphan, vcknosuch, "2024", machine_flags::NO_SOUND_HW, "Validity Check Orphan")
VCKPLAIN_SYSTEM_DRIVER(vckgrand, 0, "2024", machine_flags::NO_SOUND_HW, "Validity Check Grandparent")
VCKPLAIN_SYSTEM_DRIVER(vckpar, vckgrand, "2024", machine_flags::NO_SOUND_HW, "Validity Check Parent")
VCKPLAIN_SYSTEM_DRIVER(vckclone, vckpar, "2024", machine_flags::NO_SOUND_HW, "Validity Check Clone")
VCKPLAIN_SYSTEM_DRIVER(vckbios, 0, "2024", machine_flags::IS_BIOS_ROOT, "Validity Check BIOS")
VCKPLAIN_SYSTEM_DRIVER(vckbpar, vckbios, "2024", machine_flags::NO_SOUND_HW, "Validity Check BIOS Game")
VCKPLAIN_SYSTEM_DRIVER(vckbclone, vckbpar, "2024", machine_flags::NO_SOUND_HW, "Validity Check BIOS Clone")
VCKPLAIN_SYSTEM_DRIVER(vckUpper, 0, "2024", machine_flags::NO_SOUND_HW, "Validity Check Upper")
VCKPLAIN_SYSTEM_DRIVER(vckyear, 0, "1998 ", machine_flags::NO_SOUND_HW, "Validity Check Year")
VCKPLAIN_SYSTEM_DRIVER(vckyearq, 0, "199?", machine_flags::NO_SOUND_HW, "Validity Check Year Unknown")
VCKPLAIN_SYSTEM_DRIVER(vckyearp, 0, "1999+", machine_flags::NO_SOUND_HW, "Validity Check Year Later")
VCKPLAIN_SYSTEM_DRIVER(vcknosnd, 0, "2024", machine_flags::NONE, "Validity Check No Sound")
VCKPLAIN_SYSTEM_DRIVER(vckdup1, 0, "2024", machine_flags::NO_SOUND_HW, "Validity Check Duplicate")
VCKPLAIN_SYSTEM_DRIVER(vckdup2, 0, "2024", machine_flags::NO_SOUND_HW, "Validity Check Duplicate")
SYSTEM_DRIVER(vckfeat, 0, "2024", "Vexo", vck_feature_state, plain, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Features", VCK_SOURCE)
SYSTEM_DRIVER(vckbounds, 0, "2024", "Vexo", vck_state, plain, nullptr, empty_init, rom_bounds,
		machine_flags::NO_SOUND_HW, "Validity Check Bounds", VCK_SOURCE)
SYSTEM_DRIVER(vckregions, 0, "2024", "Vexo", vck_state, plain, nullptr, empty_init, rom_regions,
		machine_flags::NO_SOUND_HW, "Validity Check Regions", VCK_SOURCE)
SYSTEM_DRIVER(vckbiosset, 0, "2024", "Vexo", vck_state, plain, nullptr, empty_init, rom_bios,
		machine_flags::NO_SOUND_HW, "Validity Check BIOS Set", VCK_SOURCE)
SYSTEM_DRIVER(vckcfgbios, 0, "2024", "Vexo", vck_state, configured_bios, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Configured BIOS", VCK_SOURCE)
SYSTEM_DRIVER(vckcoins, 0, "2024", "Vexo", vck_state, plain, &coin_ports, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Coins", VCK_SOURCE)
SYSTEM_DRIVER(vckswitch, 0, "2024", "Vexo", vck_state, plain, &switch_ports, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Switches", VCK_SOURCE)
SYSTEM_DRIVER(vckanalog, 0, "2024", "Vexo", vck_state, plain, &analog_ports, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Analog", VCK_SOURCE)
SYSTEM_DRIVER(vckslots, 0, "2024", "Vexo", vck_state, slots, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Slots", VCK_SOURCE)
VCKPORTS_SYSTEM_DRIVER(vckrelmm, &relative_minmax_ports, "Validity Check Relative Range")
VCKPORTS_SYSTEM_DRIVER(vckreldef, &relative_default_ports, "Validity Check Relative Default")
VCKPORTS_SYSTEM_DRIVER(vckreset, &absolute_reset_ports, "Validity Check Absolute Reset")
VCKPORTS_SYSTEM_DRIVER(vckdemo, &demo_yes_no_ports, "Validity Check Demo Sounds")
VCKPORTS_SYSTEM_DRIVER(vckporterr, &overlapping_ports, "Validity Check Port Error")
SYSTEM_DRIVER(vckportdup, 0, "2024", "Vexo", vck_state, port_holder, &sub_colliding_ports, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Port Twins", VCK_SOURCE)
SYSTEM_DRIVER(vcktwins, 0, "2024", "Vexo", vck_state, twins, nullptr, empty_init, nullptr,
		machine_flags::NO_SOUND_HW, "Validity Check Device Twins", VCK_SOURCE)
VCKROOT_SYSTEM_DRIVER(vckself, vckself)
VCK_SYSTEM_DRIVER(vckcompat, 0, "vcknothere", "2024")
VCK_SYSTEM_DRIVER(vckcompcl, vckgrand, "vckgrand", "2024")
VCK_SYSTEM_DRIVER(vckloopa, 0, "vckloopb", "2024")
VCK_SYSTEM_DRIVER(vckloopb, 0, "vckloopa", "2024")


namespace {

// Looks a fixture up by name in the program's driver list, so that the test tables can hold names.
const game_driver &system_named(const char *name)
{
	int const index = driver_list::find(name);
	// A name not found gives a negative index, which the conversion below would turn into a huge
	// position. Stopping here also points to the likely cause, a fixture that did not get into the
	// list.
	VEXO_ASSERT(index >= 0, "the fixture system is in this program's list");
	return driver_list::driver(std::size_t(index));
}

// One row of a test table. An empty block means that the system must pass without a word, since
// the checker prints nothing for a system with no findings.
struct block_case
{
	const char *system;
	const char *block;      // all the checker printed for it
};

// all the checker printed for the system checked alone
std::string block_of(const game_driver &system)
{
	// Every call has a checker of its own. Names and descriptions met earlier in a run are
	// compared with later ones, so a shared checker would let one case's system add duplicates to
	// another's block. The capture is in place before the check begins, since the findings are
	// printed as it runs.
	emu_options options;
	osd_output_capture capture;
	validity_checker checker(options);
	checker.check_driver(system);
	return capture.text(OSD_OUTPUT_CHANNEL_ERROR);
}

void expect_blocks(const block_case *begin, const block_case *end)
{
	// The whole text is compared, so the counts, the order of the lines and the blank line at the
	// end all matter. A mismatch does not end the loop; the system's name tells which row failed.
	for (const block_case *c = begin; c != end; ++c)
		EXPECT_EQ(c->block, block_of(system_named(c->system))) << c->system;
}

// A record whose name fills all 17 bytes of its field, which no literal in
// a record can do: the byte after the field (in the record's padding, or in
// the storage past it) ends the name.
class long_named_system
{
public:
	// The array type fixes the length: the field has 17 bytes, so the name must be a literal of
	// exactly 17 characters plus its ending zero. A shorter or longer one does not compile.
	long_named_system(const game_driver &model, const char *parent, const char (&name)[sizeof(game_driver::name) + 1])
	{
		// A copy of a valid record, so that the parent and the name are all that differs and
		// nothing else in it can cause a finding.
		game_driver *const record = new (m_storage) game_driver(model);
		record->parent = parent;
		// Fills the field to its last byte and leaves out the literal's ending zero, for which the
		// field has no room.
		std::memcpy(record->name, name, sizeof(record->name));
		// Has to come after the record is constructed, since building it may write over its
		// padding. The position is worked out within m_storage: with the field at offset n, the
		// zero goes to n + 17. That is at most sizeof(game_driver), which is the last index of the
		// array.
		m_storage[std::size_t(reinterpret_cast<unsigned char *>(record->name) - m_storage) + sizeof(record->name)] = 0;
		m_record = record;
	}

	// m_record points into the object's own storage, so a copied pointer would still refer to the
	// first object's record and be left dangling once that object is gone.
	long_named_system(const long_named_system &) = delete;
	long_named_system &operator=(const long_named_system &) = delete;

	const game_driver &record() const { return *m_record; }

private:
	// The extra byte is for the case where the name ends exactly where the record does, with no
	// padding behind it. The alignment is needed because a game_driver is constructed in these
	// bytes.
	alignas(game_driver) unsigned char m_storage[sizeof(game_driver) + 1] = { };
	const game_driver *m_record;
};

} // anonymous namespace


TEST(ValidityChecks, DriverRecords)
{
	// Valid neighbours stand among the faulty records to mark where a rule ends: "199?" and
	// "1999+" are good years but "1998 " with its space is not. vckloopa and vckloopb name each
	// other as compatible, so following the links from either leads back to it.
	static const block_case s_cases[] = {
		{ "vckorphan", "Driver vckorphan (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver is a clone of nonexistent driver vcknosuch\n\n" },
		{ "vckpar", "" },
		{ "vckclone", "Driver vckclone (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver is a clone of a clone\n\n" },
		// a BIOS root's games count as parents: their clones are no clones of clones
		{ "vckbios", "" },
		{ "vckbclone", "" },
		{ "vckUpper", "Driver vckUpper (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver name contains invalid characters\n\n" },
		{ "vckyear", "Driver vckyear (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver has an invalid year '1998 '\n\n" },
		{ "vckyearq", "" },
		{ "vckyearp", "" },
		{ "vcknosnd", "Driver vcknosnd (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver is missing MACHINE_NO_SOUND or MACHINE_NO_SOUND_HW flag\n\n" },
		{ "vckfeat", "Driver vckfeat (file vcheck): 3 errors, 0 warnings\nErrors:\n"
				"   Driver has invalid imperfect feature flags (0x00200000)\n"
				"   Driver cannot have features that are both unemulated and imperfect (0x00000004)\n"
				"   Machine without sound hardware cannot have unemulated/imperfect sound\n\n" },
		{ "vckcompat", "Driver vckcompat (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver is listed as compatible with nonexistent driver vcknothere\n\n" },
		{ "vckcompcl", "Driver vckcompcl (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver cannot be both a clone and listed as compatible with another system\n\n" },
		{ "vckloopa", "Driver vckloopa (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver is recursively compatible with itself\n\n" },
	};
	expect_blocks(std::begin(s_cases), std::end(s_cases));
}

// Names and descriptions are compared with the systems checked before in the run.
TEST(ValidityChecks, DuplicateDescriptionNamesTheFirstSystem)
{
	// Unlike block_of, this keeps one checker for both systems, because the duplicate can be seen
	// only if the first description is remembered.
	emu_options options;
	osd_output_capture capture;
	validity_checker checker(options);
	// The pattern takes in vckdup1 and vckdup2, and the false result says that something was
	// found. vckdup1 is met first and has nothing to clash with, so the one block printed is for
	// vckdup2.
	EXPECT_FALSE(checker.check_all_matching("vckdup*"));
	EXPECT_EQ("Driver vckdup2 (file vcheck): 1 errors, 0 warnings\nErrors:\n   Driver description is a duplicate of vcheck(vckdup1)\n\n",
			capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(ValidityChecks, RomDefinitions)
{
	// The bounds in numbers: 0x3f000 + 0x1000 is 0x40000, just the region's size, and 0x1001 goes
	// one byte past it. 0xfffff000 + 0x2000 is 0x100001000, which cut to 32 bits would be 0x1000
	// and seem to lie inside. The IGNORE entry ends at 0x41000 and is not reported.
	static const block_case s_cases[] = {
		// the last piece is caught only when the sum is taken past 32 bits
		{ "vckbounds", "Driver vckbounds (file vcheck): 2 errors, 0 warnings\nErrors:\n"
				"   ROM 'b.bin' extends past the defined memory region\n"
				"   ROM 'c.bin' extends past the defined memory region\n\n" },
		{ "vckregions", "Driver vckregions (file vcheck): 5 errors, 2 warnings\nErrors:\n"
				"   Tag 'Upper' contains upper-case characters\n"
				"   ROM label Bad#.bin contains invalid characters\n"
				"   ROM 'Bad#.bin' has an invalid hash string 'R1234'\n"
				"   Multiple ROM_REGIONs with the same tag ':plain' defined\n"
				"   ROM_REGION tag with nullptr name\n"
				"Warnings:\n   Empty ROM region 'plain' (warning)\n   Empty ROM region '' (warning)\n\n" },
		{ "vckbiosset", "Driver vckbiosset (file vcheck): 6 errors, 0 warnings\nErrors:\n"
				"   Non-sequential BIOS Four! (specified as 3, expected to be 2)\n"
				"   BIOS name Four! contains invalid characters\n"
				"   BIOS Four! has duplicate description 'First' (was one)\n"
				"   Duplicate BIOS name two specified (1 and 4)\n"
				"   Default BIOS 'nosuch' not found\n"
				"   BIOS 5 set on file is higher than maximum system BIOS number 4\n\n" },
		{ "vckcfgbios", "Driver vckcfgbios (file vcheck): 1 errors, 0 warnings\nErrors:\n   Configured BIOS 'gone' not found\n\n" },
	};
	expect_blocks(std::begin(s_cases), std::end(s_cases));
}

TEST(ValidityChecks, InputPortsAndSwitches)
{
	// Findings come in the order in which the ports and fields were allocated, so reordering a
	// port constructor means reordering its block here. Numbers appear as the checker formats
	// them, for instance the range 0x10 to 0xf0 as "10-F0".
	static const block_case s_cases[] = {
		// the note goes below at once, before the block that counts the error
		{ "vckcoins", "   Note proper coin sort order should be:\n      2 Coins/1 Credit\n      1 Coin/1 Credit\n"
				"Driver vckcoins (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   ioport ':DSW': Coinage option has unsorted coinage 1 Coin/1 Credit > 2 Coins/1 Credit\n\n" },
		{ "vckswitch", "Driver vckswitch (file vcheck): 15 errors, 0 warnings\nErrors:\n"
				"   ioport ':DSW': Demo Sounds must default to On\n"
				"   ioport ':DSW': Demo Sounds option must have Off/On options in the order: Off, On\n"
				"   ioport ':DSW': Flip Screen option must be Off/On, not No\n"
				"   ioport ':DSW': Flip Screen option must be Off/On, not Yes\n"
				"   ioport ':DSW': Cabinet option must have Upright/Cocktail options in the order: Upright, Cocktail\n"
				"   ioport ':DSW': Must use DEF_STR( Off )\n"
				"   ioport ':DSW': DIP switch has no specific name\n"
				"   ioport ':IN0': Config switch has no specific name\n"
				"   ioport ':IN0': Field has an invalid type IPT_SPECIAL\n"
				"   ioport ':IN0': Field has an invalid type (0); use IPT_OTHER instead\n"
				"   ioport ':IN0': Field name is an empty string\n"
				"   ioport ':IN0': Field 'Trail ' has trailing spaces\n"
				"   ioport ':IN0': Field 'Bad\xff' has invalid characters\n"
				"   ioport ':IN0': Condition referencing non-existent ioport tag 'NOPE'\n"
				"   ioport ':IN0': Field 'Key' has non-character U+D800 in PORT_CHAR(55296)\n\n" },
		{ "vckanalog", "Driver vckanalog (file vcheck): 5 errors, 0 warnings\nErrors:\n"
				"   ioport ':DIAL': Absolute analog port using PORT_WRAPS\n"
				"   ioport ':POS': Analog port with zero sensitivity\n"
				"   ioport ':POS': Analog port with a positional port size bigger then the mask size\n"
				"   ioport ':STICK2': Analog port with a default value (8) out of PORT_MINMAX range (10-F0)\n"
				"   ioport ':STICK2': Analog port with a PORT_MINMAX (0-FFF) value out of the bitmask range (F00)\n\n" },
	};
	expect_blocks(std::begin(s_cases), std::end(s_cases));
}

TEST(ValidityChecks, TagRules)
{
	// A character finding ends the look at a tag: "A#B1" is reported for its capitals and not for
	// the '#'. "Main" likewise gets the upper-case text and not the generic-tag one. "board:" gets
	// two lines, as the part after the colon is empty. "main1" shows that one more character makes
	// a generic tag acceptable.
	static const struct { const char *tag; const char *report; } s_cases[] = {
		{ "main", "Invalid generic tag 'main' used\n" },
		{ "Main", "Tag 'Main' contains upper-case characters\n" },
		{ "main1", "" },
		{ "a b1", "Tag 'a b1' contains spaces\n" },
		{ "a#b1", "Tag 'a#b1' contains invalid character '#'\n" },
		{ "A#B1", "Tag 'A#B1' contains upper-case characters\n" },
		{ "board:", "Found 0-length tag\nTag 'board:' is too short (must be at least 1 characters)\n" },
		{ "ab\x80", "Tag 'ab\x80' contains invalid character '\x80'\n" },
		{ ":board:sub.1^$", "" },
	};
	for (const auto &c : s_cases)
	{
		// A new checker for each tag keeps the reports apart. The tag is checked between
		// validate_begin and validate_end, and the report is read after the end.
		emu_test::capturing_checker checker;
		checker.validate_begin();
		checker.validate_tag(c.tag);
		checker.validate_end();
		EXPECT_EQ(c.report, checker.report()) << c.tag;
	}
}

// The other two cards are plugged in one at a time when the slot is met,
// then the default card is checked where it stands; a fixed slot tries none.
TEST(ValidityChecks, SlotCardsAreTriedOneAtATime)
{
	// The prefix gives the slot and the option, so the order a, c, b can be read off the block.
	// For "fixed" the options a and c must not appear.
	static const block_case s_cases[] = {
		{ "vckslots", "Driver vckslots (file vcheck): 4 errors, 0 warnings\nErrors:\n"
				"   Validity Check Card device 'slot:a': card checked\n"
				"   Validity Check Card device 'slot:c': card checked\n"
				"   Validity Check Card device 'slot:b': card checked\n"
				"   Validity Check Card device 'fixed:b': card checked\n\n" },
	};
	expect_blocks(std::begin(s_cases), std::end(s_cases));
}

// The device-type pass closes a whole run; the fixture types join the
// registered ones for this test only (each test runs in a process of its own).
TEST(ValidityChecks, DeviceTypes)
{
	// Registration has to come before the run, because the pass goes over the types registered by
	// then. VCK_CARD is not in the list: the liar brings in its record by way of the device it
	// creates.
	for (emu::detail::device_type_impl_base *type : { &VCKT_LONG_device_type_record, &VCKT_FIRST32_device_type_record, &VCKT_SYSNAME_device_type_record,
			&VCKT_TWINA_device_type_record, &VCKT_TWINB_device_type_record, &VCKT_NONAME_device_type_record, &VCKT_LIAR_device_type_record,
			&VCKT_FEATURE_device_type_record })
		emu::detail::device_registrar::register_device(*type);

	vexo_test::expected_fatal_errors quiet;
	emu_options options;
	osd_output_capture capture;
	{
		// With no pattern the run takes in the systems of the whole list, which the device-type
		// pass needs before it can find that "vckpar" is taken by a system. The inner block ends
		// the checker's life before the text is read.
		validity_checker checker(options);
		checker.check_all_matching(nullptr);
	}
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// The types defined here are reported under this source file's base name, so renaming the file
	// means changing this string. The system vckpar shows as "vcheck" instead, from the source
	// path given in its record.
	const std::string file = "validity_checks_test.cpp";
	// The text of type_info::name() differs between compilers, so it is asked for at run time and
	// not written into the expected lines.
	const auto class_name = [] (const std::type_info &type) { return std::string(type.name()); };
	const std::string expected[] = {
		"   Device short name must be 32 characters or less\n",
		"   Device " + file + "(vckt_abcdefghijklmnopqrstuvWxyz1) short name contains invalid characters\n",
		"   Device " + file + "(vckpar) short name is a duplicate of vcheck(vckpar)\n",
		"   Device " + file + "(vckt_twinb) name 'Validity Type Twin' is a duplicate of " + file + "(vckt_twina)\n",
		"   Device " + file + "(" + class_name(typeid(vckt_device<VCKT_NONAME_device_type_record>)) + ") does not have short name defined\n",
		"   Device " + file + "(vck_card) reports type '" + class_name(typeid(vck_card_device)) + "' (created with '" + class_name(typeid(vckt_liar_device)) + "')\n",
		"   Device has invalid unemulated feature flags (0x00400000)\n",
		"   Device cannot have features that are both unemulated and imperfect (0x00000010)\n",
	};
	// after the last system's block, one block that names no system
	const std::size_t last = text.rfind("Driver ");
	// Nothing below makes sense without a system block to start from, so the test ends here if
	// there is none. The match may also be a "Driver ..." finding inside the last block, which
	// does no harm: the blank line found next ends that same block.
	ASSERT_NE(std::string::npos, last);
	const std::size_t block = text.find("\n\n", last) + 2;
	// The block has no "Driver" heading and starts with its error count. The number itself is not
	// pinned, just that digits and then " errors, 0 warnings" open it.
	const std::string types = text.substr(block);
	// the program's own listed types add findings of their own (one class serves three records)
	EXPECT_EQ(types.find_first_not_of("0123456789"), types.find(" errors, 0 warnings\nErrors:\n")) << types;
	// Each line may stand anywhere in the block, since the other registered types put findings of
	// their own between these.
	for (const std::string &line : expected)
		EXPECT_NE(std::string::npos, types.find(line)) << line << types;
	// the long name's characters are not looked at
	EXPECT_EQ(std::string::npos, types.find("(vckt_abcdefghijklmnopqrstuvWxyz12) short name contains"));
}

// Each check's own text, from a system made to break that one rule.
TEST(ValidityChecks, EachRuleSaysItsText)
{
	// Both names have 17 characters, one over the limit of 16; what differs is the parent. "0"
	// means that there is none, so the parent's text is due, while "vckgrand" makes a clone and
	// brings the clone's text. Sharing vckgrand's description does no harm, as block_of checks
	// each record alone.
	const long_named_system long_parent(system_named("vckgrand"), "0", "vcklongparentname");
	const long_named_system long_clone(system_named("vckgrand"), "vckgrand", "vcklongclonename1");
	// Holds the record and not its name, because the two long-named records are not in the driver
	// list and system_named could not find them.
	struct rule_case { const game_driver &system; const char *block; };
	// Not static like the other tables: two rows refer to records inside the local objects above,
	// which must outlive the table.
	const rule_case cases[] = {
		// its parent is itself, so also a clone's clone
		{ system_named("vckself"), "Driver vckself (file vcheck): 2 errors, 0 warnings\nErrors:\n"
				"   Driver is a clone of itself\n   Driver is a clone of a clone\n\n" },
		{ long_clone.record(), "Driver vcklongclonename1 (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   Clone driver name must be 16 characters or less\n\n" },
		{ long_parent.record(), "Driver vcklongparentname (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   Parent driver name must be 16 characters or less\n\n" },
		{ system_named("vckrelmm"), "Driver vckrelmm (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   ioport ':DIAL': Relative port using PORT_MINMAX\n\n" },
		{ system_named("vckreldef"), "Driver vckreldef (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   ioport ':DIAL': Relative port using non-0 default value\n\n" },
		{ system_named("vckreset"), "Driver vckreset (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   ioport ':STICK': Absolute analog port using PORT_RESET\n\n" },
		{ system_named("vckportdup"), "Driver vckportdup (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   Validity Check Ports device 'sub': Multiple I/O ports with the same tag ':sub:IN' defined\n\n" },
		{ system_named("vckporterr"), "Driver vckporterr (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   I/O port error during construction:\n   INPUT_TOKEN_FIELD specifies duplicate port bits (port=:IN mask=1)\n   \n\n" },
		{ system_named("vckdemo"), "Driver vckdemo (file vcheck): 2 errors, 0 warnings\nErrors:\n"
				"   ioport ':DSW': Demo Sounds option must be Off/On, not No\n"
				"   ioport ':DSW': Demo Sounds option must be Off/On, not Yes\n\n" },
		{ system_named("vcktwins"), "Driver vcktwins (file vcheck): 1 errors, 0 warnings\nErrors:\n"
				"   Validity Check Twin device 'twin': Multiple devices with the same tag defined\n\n" },
	};
	// Printing the name of a long-named record relies on the zero placed just past its field.
	for (const rule_case &c : cases)
		EXPECT_EQ(c.block, block_of(c.system)) << c.system.name;
}
