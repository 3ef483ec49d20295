// Input fields as definitions: defaults, names, sequences, classes,
// conditions, switch settings, DIP locations, key names and user settings.
#include "ioport_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu_test::port_rig;
using vexo_test::fatal_text;

// field_alloc takes a type, a default and a mask, and the field keeps the default's bits under
// that mask: 0xffffffff under 0x0c becomes 0x0c. Toggling goes by type here: the DIP switch and
// the configuration field toggle, the button does not.
TEST(IoportField, DefaultIsMaskedAndSwitchesToggle)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_DIPSWITCH, 0xffffffff, 0x0c).field_alloc(IPT_BUTTON1, 0xffffffff, 0x30).field_alloc(IPT_CONFIG, 0, 0x40);
	});
	ioport_field &dip = rig.field(":dev1:IN", 0x0c);
	EXPECT_EQ(0x0cU, dip.defvalue());
	EXPECT_TRUE(dip.toggle());
	EXPECT_EQ(0x30U, rig.field(":dev1:IN", 0x30).defvalue());
	EXPECT_FALSE(rig.field(":dev1:IN", 0x30).toggle());
	EXPECT_TRUE(rig.field(":dev1:IN", 0x40).toggle());
}

TEST(IoportField, InputDefaultsOverrideOnlyTheSwitchOfTheirPortAndMask)
{
	// Rows are matched by port tag and by the exact mask. The row with the null tag ends the list
	// and has to stay last. Static storage lets the lambda below name the table without capturing
	// it.
	static const input_device_default s_defaults[] = {
		{ "DSW", 0x0f, 0x05 },
		{ "DSW", 0x0f, 0x0a },     // the last match wins
		{ "DSW", 0xf0, 0x30 },     // no field has this mask
		{ "OTHER", 0x300, 0x100 },
		{ nullptr, 0, 0 } };
	emu_test::mini_machine m([] (machine_config &config, device_t &)
	{
		device_t &dev = static_cast<emu_test::port_device &>(config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
		{
			// The 0x30 field overlaps the 0xf0 row but does not have that mask, so it keeps its
			// own 0x00. The 0x0f field is defined as 0x01; its two rows give 0x05 and then 0x0a.
			ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0x01, 0x0f).field_alloc(IPT_DIPSWITCH, 0x00, 0x30).field_alloc(IPT_BUTTON1, 0, 0x300);
			ports.port_alloc("OTHER").field_alloc(IPT_CONFIG, 0, 0x300);
		});
		dev.set_input_defaults(s_defaults);
	});
	m.start();
	ioport_manager &ioport = m.machine().ioport();
	EXPECT_EQ(0x0aU, ioport.port(":dev1:DSW")->field(0x0f)->defvalue());
	EXPECT_EQ(0x00U, ioport.port(":dev1:DSW")->field(0x30)->defvalue());
	EXPECT_EQ(0x000U, ioport.port(":dev1:DSW")->field(0x300)->defvalue()) << "only switch and configuration fields";
	EXPECT_EQ(0x100U, ioport.port(":dev1:OTHER")->field(0x300)->defvalue());
}

TEST(IoportField, NamesComeFromTheLiveStateTheDefinitionOrTheTypeTable)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// Players count from 0, so field_set_player(1) yields a name with P2. The name pointer of
		// the last field is the small number 52, not the address of a string, so name() has to
		// look it up instead of reading through it.
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).field_set_player(1)
				.field_alloc(IPT_START9, 0, 0x02)
				.field_alloc(IPT_BUTTON1, 0, 0x04, "Fire").field_set_player(1)
				.field_alloc(IPT_UI_PAUSE, 0, 0x08)
				.field_alloc(IPT_BUTTON2, 0, 0x10).field_set_name(reinterpret_cast<const char *>(uintptr_t(52)));
	});
	EXPECT_STREQ("P2 Button 1", rig.field(":dev1:IN", 0x01).name());
	EXPECT_STREQ("???", rig.field(":dev1:IN", 0x02).name());
	EXPECT_STREQ("Fire", rig.field(":dev1:IN", 0x04).name());
	EXPECT_STREQ("Pause", rig.field(":dev1:IN", 0x08).name());
	EXPECT_STREQ("Pause", rig.field(":dev1:IN", 0x10).name()) << "a token name";
	// A name in the live state wins over the one in the definition, so the field turns from Fire
	// to Mine while its definition stays as it was.
	rig.field(":dev1:IN", 0x04).live().name = "Mine";
	EXPECT_STREQ("Mine", rig.field(":dev1:IN", 0x04).name());
}

TEST(IoportField, SequencesFollowTheTypeUntilTheDefinitionOrUserGivesOne)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		// Both fields have the same type. The first leaves its sequence to the type, the second
		// brings its own code, which cuts it off from later changes to the type.
		ports.port_alloc("IN").field_alloc(IPT_UI_PAUSE, 0, 0x01).field_alloc(IPT_UI_PAUSE, 0, 0x02).field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A));
	});
	ioport_manager &ioport = rig.ioport();
	ioport_field &typed = rig.field(":dev1:IN", 0x01);
	ioport_field &own = rig.field(":dev1:IN", 0x02);
	EXPECT_EQ(ioport.type_seq(IPT_UI_PAUSE), typed.seq());
	EXPECT_EQ(ioport.type_seq(IPT_UI_PAUSE), typed.defseq());
	// The unresolved form shows the marker for "use the type's sequence"; seq() and defseq()
	// replace that marker with the sequence the type has at the time of the call.
	EXPECT_TRUE(typed.defseq_unresolved().is_default());
	EXPECT_EQ(input_seq(emu_test::key_code(ITEM_ID_A)), own.seq());

	input_seq const remapped(emu_test::key_code(ITEM_ID_B));
	// Remapping the type reaches the first field at once, since it looks the sequence up when
	// asked. The second field holds key A itself and is not affected.
	ioport.set_type_seq(IPT_UI_PAUSE, 0, SEQ_TYPE_STANDARD, remapped);
	EXPECT_EQ(remapped, typed.seq());
	EXPECT_EQ(remapped, typed.defseq());
	EXPECT_EQ(input_seq(emu_test::key_code(ITEM_ID_A)), own.seq());

	// a sequence the user left at its default follows a new default; a customised one keeps the user's
	input_seq const newdef(emu_test::key_code(ITEM_ID_C));
	// The live sequence is still A, equal to the old default, so it moves along to C.
	own.set_defseq(SEQ_TYPE_STANDARD, newdef);
	EXPECT_EQ(newdef, own.seq());
	// D differs from the default C and so counts as the user's choice: the next set_defseq changes
	// defseq() to E, while seq() stays at D.
	own.live().seq[SEQ_TYPE_STANDARD] = input_seq(emu_test::key_code(ITEM_ID_D));
	own.set_defseq(SEQ_TYPE_STANDARD, input_seq(emu_test::key_code(ITEM_ID_E)));
	EXPECT_EQ(input_seq(emu_test::key_code(ITEM_ID_D)), own.seq());
	EXPECT_EQ(input_seq(emu_test::key_code(ITEM_ID_E)), own.defseq());
}

TEST(IoportField, TypeClasses)
{
	struct class_case { ioport_type type; u8 player; const char *name; ioport_type_class expected; };
	// The class is not a plain copy of the type: a named IPT_OTHER field counts as miscellaneous,
	// and the pause key is internal because it belongs to the user interface, not to the emulated
	// machine.
	static const class_case s_cases[] = {
		{ IPT_BUTTON1, 1, nullptr, INPUT_CLASS_CONTROLLER },
		{ IPT_KEYBOARD, 0, nullptr, INPUT_CLASS_KEYBOARD },
		{ IPT_OTHER, 0, "Named", INPUT_CLASS_MISC },
		{ IPT_UNKNOWN, 0, nullptr, INPUT_CLASS_INTERNAL },
		{ IPT_UI_PAUSE, 0, nullptr, INPUT_CLASS_INTERNAL },
		{ IPT_COIN1, 0, nullptr, INPUT_CLASS_MISC },
		{ IPT_DIPSWITCH, 0, nullptr, INPUT_CLASS_DIPSWITCH },
		{ IPT_CONFIG, 0, nullptr, INPUT_CLASS_CONFIG } };
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN");
		// Case n gets bit n as its mask, from 0x01 to 0x80, so that the fields do not collide. The
		// checking loop below walks the table in the same order and finds a field again by the
		// same bit.
		ioport_value bit = 1;
		for (const class_case &c : s_cases)
		{
			ports.field_alloc(c.type, 0, bit, c.name).field_set_player(c.player);
			bit <<= 1;
		}
	});
	ioport_value bit = 1;
	for (const class_case &c : s_cases)
	{
		EXPECT_EQ(c.expected, rig.field(":dev1:IN", bit).type_class()) << int(c.type);
		bit <<= 1;
	}
}

TEST(IoportCondition, ComparesTheMaskedPortUnsigned)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("SYS").field_alloc(IPT_DIPSWITCH, 0, 0xff);
		// This condition masks SYS with 0x0f before it compares with 3, so the upper four bits
		// have no say.
		ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x01).set_condition(ioport_condition::NOTGREATERTHAN, "SYS", 0x0f, 3);
		// No port has the tag NOWHERE. That is reported in the error text and does not stop the
		// start, which is why the field can still be asked whether it is enabled.
		ports.field_alloc(IPT_BUTTON2, 0, 0x02).set_condition(ioport_condition::EQUALS, "NOWHERE", 0xff, 0);
	});
	EXPECT_NE(std::string::npos, rig.errors().find("NOWHERE")) << rig.errors();
	rig.open();
	ioport_port &sys = rig.port(":dev1:SYS");
	const ioport_condition &condition = rig.field(":dev1:IN", 0x01).condition();
	// 0xf3 is the telling value: unmasked it is far above 3, but 0xf3 & 0x0f is 3 and the
	// condition holds. 0x04 is the first value that fails.
	for (ioport_value value : { 0x00U, 0x03U, 0xf3U, 0x04U, 0x0fU })
	{
		emu_test::set_port_value(sys, value);
		EXPECT_EQ((value & 0x0f) <= 3, condition.eval()) << value;
	}
	EXPECT_FALSE(rig.field(":dev1:IN", 0x02).enabled()) << "a condition on no port is false";
}

TEST(IoportField, SettingsStepAndWrap)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 2, 0x03, "Lives").setting_alloc(0, "Zero").setting_alloc(1, "One").setting_alloc(2, "Two");
		ports.field_alloc(IPT_DIPSWITCH, 0, 0x04, "Empty");
	});
	// The field starts on Two, the last setting. has_next_setting() answers for the list as it
	// stands and says no, although select_next_setting() wraps from 2 to 0; the same goes for the
	// other end.
	ioport_field &field = rig.field(":dev1:DSW", 0x03);
	EXPECT_STREQ("Two", field.setting_name());
	EXPECT_TRUE(field.has_previous_setting());
	EXPECT_FALSE(field.has_next_setting());
	field.select_next_setting();
	EXPECT_EQ(0U, field.live().value);
	EXPECT_FALSE(field.has_previous_setting());
	field.select_previous_setting();
	EXPECT_EQ(2U, field.live().value);

	// 7 matches no setting. Stepping from there in either direction lands on the first setting, 0,
	// so a stray value can be left again.
	field.live().value = 7;
	EXPECT_STREQ("INVALID", field.setting_name());
	field.select_next_setting();
	EXPECT_EQ(0U, field.live().value);
	field.live().value = 7;
	field.select_previous_setting();
	EXPECT_EQ(0U, field.live().value);

	// Without settings there is nothing to step to: both calls must leave the value alone and the
	// name is INVALID.
	ioport_field &empty = rig.field(":dev1:DSW", 0x04);
	empty.select_next_setting();
	empty.select_previous_setting();
	EXPECT_EQ(0U, empty.live().value);
	EXPECT_STREQ("INVALID", empty.setting_name());
}

TEST(IoportField, DipLocations)
{
	struct location { const char *name; int number; bool inverted; };
	struct dip_case
	{
		const char *text;
		ioport_value mask;
		std::vector<location> locations;
		std::string errors;
	};
	// A location is a switch name, a colon and a list of numbers, where ! marks an inverted
	// switch. Errors do not stop the parse: a missing name becomes UNK and an unreadable number
	// 255. Mask 0x03 has two bits, so one location for it is too few. A trailing comma adds no
	// entry, and an empty text fits a mask of no bits.
	static const dip_case s_cases[] = {
		{ "S551:1", 0x01, { { "S551", 1, false } }, "" },
		{ "SW1:1,2,!3", 0x07, { { "SW1", 1, false }, { "SW1", 2, false }, { "SW1", 3, true } }, "" },
		{ "1,2", 0x03, { { "UNK", 1, false }, { "UNK", 2, false } }, "Switch location '1,2' missing switch name!\n" },
		{ "SW1:x", 0x01, { { "SW1", 255, false } }, "Switch location 'SW1:x' has invalid format!\n" },
		{ "S551:1", 0x03, { { "S551", 1, false } }, "Switch location 'S551:1' does not describe enough bits for mask 3\n" },
		{ "SW2:1,2,", 0x03, { { "SW2", 1, false }, { "SW2", 2, false } }, "" },
		{ "", 0x00, { }, "" } };
	// The machine is not started; the device just serves as owner for the configurers made below.
	emu_test::mini_machine m([] (machine_config &config, device_t &) { config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0); });
	for (const dip_case &c : s_cases)
	{
		// A fresh list and error string for each case keep one case's message out of the next
		// comparison.
		ioport_list list;
		std::string errors;
		ioport_configurer ports(m.device("dev1"), list, errors);
		ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0, c.mask).field_set_diplocation(c.text);
		EXPECT_EQ(c.errors, errors) << c.text;
		std::vector<location> got;
		for (const ioport_diplocation &loc : ports.field()->diplocations())
			got.push_back({ loc.name(), loc.number(), loc.inverted() });
		// The loop below indexes both vectors, so unequal sizes have to end the test here.
		ASSERT_EQ(c.locations.size(), got.size()) << c.text;
		for (std::size_t index = 0; index < got.size(); ++index)
		{
			EXPECT_STREQ(c.locations[index].name, got[index].name) << c.text;
			EXPECT_EQ(c.locations[index].number, got[index].number) << c.text;
			EXPECT_EQ(c.locations[index].inverted, got[index].inverted) << c.text;
		}
	}
}

TEST(IoportField, KeyNamesAndCodes)
{
	struct key_case { std::vector<char32_t> chars; const char *name; };
	static const std::vector<key_case> s_cases = {
		{ { 'a', 'A' }, "a" },
		{ { UCHAR_VEXOKEY_BEGIN + ITEM_ID_F12 }, "F12" },
		{ { 13 }, "Enter" },
		{ { UCHAR_VEXOKEY_BEGIN + ITEM_ID_ESC }, "Esc" },
		{ { UCHAR_SHIFT_2 }, "Ctrl" },
		{ { UCHAR_VEXOKEY_BEGIN + ITEM_ID_5_PAD }, "Keypad 5" },
		{ { UCHAR_VEXOKEY_BEGIN + ITEM_ID_CANCEL }, "Break" },
		{ { 0xe9 }, "\xc3\xa9" },
		{ { 7 }, "???" } };
	emu_test::mini_machine m([] (machine_config &config, device_t &) { config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0); });
	for (const key_case &c : s_cases)
	{
		ioport_list list;
		std::string errors;
		ioport_configurer ports(m.device("dev1"), list, errors);
		ports.port_alloc("KEY").field_alloc(IPT_KEYBOARD, 0, 0x01);
		// The braced list has two entries even for a key with one character; the second is then 0.
		// The comparison of keyboard_codes(0) with the table shows that this 0 is not kept as a
		// code.
		ports.field_add_char({ c.chars.begin()[0], c.chars.size() > 1 ? c.chars[1] : 0 });
		EXPECT_EQ(c.name, ports.field()->key_name(0));
		EXPECT_EQ(c.chars, ports.field()->keyboard_codes(0));
		EXPECT_EQ("???", ports.field()->key_name(1)) << "an empty slot";
		// Slot 3 is the last valid one and gives an empty list when unused. Indexes 4 and -1, on
		// either side of the range, are fatal errors.
		EXPECT_TRUE(ports.field()->keyboard_codes(3).empty());
		EXPECT_EQ("Tried to access keyboard_code with out-of-range index 4\n", fatal_text([&] { (void)ports.field()->key_name(4); }));
		EXPECT_EQ("Tried to access keyboard_code with out-of-range index -1\n", fatal_text([&] { (void)ports.field()->keyboard_codes(-1); }));
	}
}

TEST(IoportField, UserSettingsRoundTrip)
{
	port_rig rig([] (ioport_configurer &ports)
	{
		ports.port_alloc("IN").field_alloc(IPT_UI_PAUSE, 0, 0x01).field_alloc(IPT_DIPSWITCH, 2, 0x06).setting_alloc(0, "A").setting_alloc(2, "B");
		ports.field_alloc(IPT_PADDLE, 0x80, 0xff00).field_set_sensitivity(25).field_set_delta(7);
	});
	// Writing back unchanged settings must leave the sequences at their default marker. If the
	// resolved keys were stored instead, the field would stop following its type.
	for (ioport_value mask : { 0x01U, 0x06U, 0xff00U })
	{
		ioport_field &field = rig.field(":dev1:IN", mask);
		ioport_field::user_settings settings;
		field.get_user_settings(settings);
		field.set_user_settings(settings);
		for (const input_seq &seq : field.live().seq)
			EXPECT_TRUE(seq.is_default()) << mask;
	}

	ioport_field &dip = rig.field(":dev1:IN", 0x06);
	ioport_field::user_settings settings;
	dip.get_user_settings(settings);
	// Setting values sit in place under the mask: with mask 0x06 the setting B is 2, not 1.
	EXPECT_EQ(0x02U, settings.value);
	EXPECT_TRUE(settings.toggle);
	settings.value = 0;
	settings.seq[SEQ_TYPE_STANDARD] = input_seq(emu_test::key_code(ITEM_ID_Q));
	dip.set_user_settings(settings);
	EXPECT_EQ(0U, dip.live().value);
	EXPECT_EQ(settings.seq[SEQ_TYPE_STANDARD], dip.seq());

	ioport_field &paddle = rig.field(":dev1:IN", 0xff00);
	paddle.get_user_settings(settings);
	EXPECT_EQ(25, settings.sensitivity);
	EXPECT_EQ(7, settings.delta);
	settings.sensitivity = 0;
	settings.reverse = true;
	paddle.set_user_settings(settings);
	EXPECT_EQ(1, paddle.live().analog->sensitivity()) << "a sensitivity below 1 is stored as 1";
	EXPECT_TRUE(paddle.live().analog->reverse());
}

} // anonymous namespace
