// Port construction: the configurer's operations and errors, the built-in
// strings, the merging of fields by bit position, and the port list's append.
#include "ioport_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexo_test::fatal_text;

// Stands for a built-in string by its number. The configurer tells such small pointer values from
// real text; the pointer leads to no characters and must not be read as a string.
const char *token(uintptr_t number)
{
	return reinterpret_cast<const char *>(number);
}

// a configurer over a list of its own, owned by the device "dev1"
class IoportConstruct : public testing::Test
{
protected:
	IoportConstruct()
		: m([] (machine_config &config, device_t &) { config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0); })
		, ports(m.device("dev1"), list, errors)
	{
	}

	std::vector<ioport_value> masks(const char *tag)
	{
		std::vector<ioport_value> result;
		for (const ioport_field &field : list.at(tag)->fields())
			result.push_back(field.mask());
		return result;
	}

	void collapse()
	{
		for (auto &entry : list)
			entry.second->collapse_fields(errors);
	}

	// The configurer is built from the device, the list and the error string, and members are
	// constructed in the order they are declared, so it has to stay last.
	emu_test::mini_machine m;
	ioport_list list;
	std::string errors;
	ioport_configurer ports;
};

TEST_F(IoportConstruct, PortsByFullTag)
{
	ports.port_alloc("IN0");
	EXPECT_EQ(":dev1:IN0", std::string(ports.current_port()->tag()));
	// Caught by hand rather than with EXPECT_THROW, to look at the tag the exception carries.
	try
	{
		ports.port_alloc("IN0");
		FAIL() << "a second port with the same tag";
	}
	catch (const tag_add_exception &err)
	{
		EXPECT_STREQ(":dev1:IN0", err.tag());
	}
	EXPECT_EQ(1U, list.size());

	EXPECT_EQ("Requested to modify nonexistent port ':dev1:IN1'", fatal_text([&] { ports.port_modify("IN1"); }));
	ports.port_modify("IN0");
	ports.port_modify("IN0");
	// Two modifications count 2; the allocation itself does not count.
	EXPECT_EQ(2, list.at(":dev1:IN0")->modcount());
}

TEST_F(IoportConstruct, OperationsNeedTheirCurrentPortAndField)
{
	// Mask and default are printed in hexadecimal without a prefix: 0xf0 gives F0 and 0x12 gives
	// 12.
	EXPECT_EQ("alloc_field called with no active port (mask=F0 defval=12)\n", fatal_text([&] { ports.field_alloc(IPT_BUTTON1, 0x12, 0xf0); }));
	EXPECT_EQ("alloc_field called with no active port (mask=1 defval=0)\n", fatal_text([&] { ports.onoff_alloc(token(1), 0, 1, nullptr); }));
	ports.port_alloc("IN0").field_alloc(IPT_BUTTON1, 0, 0x01);
	// Picking the port again leaves no field current, though button 1 is still in it, so the calls
	// below have nothing to attach to.
	ports.port_modify("IN0");
	EXPECT_EQ("alloc_setting called with no active field (value=3 name=On)\n", fatal_text([&] { ports.setting_alloc(3, token(2)); }));
	EXPECT_FALSE(fatal_text([&] { ports.field_add_code(SEQ_TYPE_STANDARD, emu_test::key_code(ITEM_ID_A)); }).empty());
	EXPECT_FALSE(fatal_text([&] { ports.set_condition(ioport_condition::EQUALS, "IN0", 1, 1); }).empty());
}

TEST_F(IoportConstruct, ActiveBitsSettingsAndSwitches)
{
	// Unused and unknown fields add no active bits, so the mask stays 0 until a button claims
	// 0xf0; the low four bits stay out even then.
	ports.port_alloc("IN0").field_alloc(IPT_UNUSED, 0xffffffff, 0xf0).field_alloc(IPT_UNKNOWN, 0, 0x0f);
	EXPECT_EQ(0U, ports.current_port()->active());
	ports.field_alloc(IPT_BUTTON1, 0, 0xf0);
	EXPECT_EQ(0xf0U, ports.current_port()->active());

	// The arguments are name, default, mask and switch location. This one call makes a DIP switch
	// field that toggles, with the two settings Off (0x01 here) and On (0x00).
	ports.port_alloc("DSW").onoff_alloc(token(115), 0x01, 0x01, "SW1:1");
	ioport_field &dip = *ports.field();
	EXPECT_EQ(IPT_DIPSWITCH, dip.type());
	EXPECT_STREQ("Unknown", dip.specific_name());
	EXPECT_EQ(0x01U, dip.defvalue());
	EXPECT_TRUE(dip.toggle());
	ASSERT_EQ(2, dip.settings().count());
	EXPECT_STREQ("Off", dip.settings().first()->name());
	EXPECT_EQ(0x01U, dip.settings().first()->value());
	EXPECT_STREQ("On", dip.settings().last()->name());
	EXPECT_EQ(0x00U, dip.settings().last()->value());
	EXPECT_EQ(1, dip.diplocations().count());
	EXPECT_EQ(0x01U, ports.current_port()->active());

	// after onoff_alloc a condition goes to the field
	ports.set_condition(ioport_condition::EQUALS, "IN0", 0x10, 0x10);
	EXPECT_EQ(ioport_condition::EQUALS, dip.condition().condition());
	EXPECT_EQ(ioport_condition::ALWAYS, dip.settings().last()->condition().condition());

	// The setting's value is cut to the mask of its field, 0xff & 0x03 = 0x03, and the setting
	// becomes the target of the next condition.
	ports.field_alloc(IPT_DIPSWITCH, 0, 0x03).setting_alloc(0xff, token(1));
	EXPECT_EQ(0x03U, ports.field()->settings().first()->value());
	EXPECT_STREQ("Off", ports.field()->settings().first()->name());
	ports.set_condition(ioport_condition::NOTEQUALS, "IN0", 0x20, 0);
	EXPECT_EQ(ioport_condition::NOTEQUALS, ports.field()->settings().first()->condition().condition());
	EXPECT_EQ(ioport_condition::ALWAYS, ports.field()->condition().condition());
}

TEST_F(IoportConstruct, ConditionsKeepACopyOfTheirTag)
{
	std::string tag = "IN0";
	ports.port_alloc("IN1").field_alloc(IPT_BUTTON1, 0, 0x01).set_condition(ioport_condition::EQUALS, tag.c_str(), 1, 1);
	// Changes the caller's text after the call; a condition that had kept just the pointer would
	// no longer read IN0.
	tag = "XXXX";
	EXPECT_STREQ("IN0", ports.field()->condition().tag());
}

TEST_F(IoportConstruct, LaterFieldsReplaceEarlierOnesOfTheSameBits)
{
	// Both fields claim bit 0x01 in one construction: the later one stays and the clash is
	// reported.
	ports.port_alloc("IN0").field_alloc(IPT_BUTTON1, 0, 0x01).field_alloc(IPT_BUTTON2, 0, 0x01);
	collapse();
	EXPECT_EQ("INPUT_TOKEN_FIELD specifies duplicate port bits (port=:dev1:IN0 mask=1)\n", errors);
	ASSERT_EQ(1, list.at(":dev1:IN0")->fields().count());
	EXPECT_EQ(IPT_BUTTON2, list.at(":dev1:IN0")->fields().first()->type());

	// a modification replaces without complaint
	errors.clear();
	ports.port_modify("IN0").field_alloc(IPT_BUTTON3, 0, 0x01);
	collapse();
	EXPECT_EQ("", errors);
	ASSERT_EQ(1, list.at(":dev1:IN0")->fields().count());
	EXPECT_EQ(IPT_BUTTON3, list.at(":dev1:IN0")->fields().first()->type());

	// fields that differ only in their condition both stay
	ports.port_alloc("IN1").field_alloc(IPT_BUTTON1, 0, 0x01).set_condition(ioport_condition::EQUALS, "SYSTEM", 0x01, 0);
	// Button 2 and button 3 share both bit and condition, so the later replaces the earlier.
	// Unlike the unconditional clash above, this leaves no error text.
	ports.field_alloc(IPT_BUTTON2, 0, 0x01).set_condition(ioport_condition::EQUALS, "SYSTEM", 0x01, 1);
	ports.field_alloc(IPT_BUTTON3, 0, 0x01).set_condition(ioport_condition::EQUALS, "SYSTEM", 0x01, 1);
	collapse();
	EXPECT_EQ("", errors);
	std::vector<ioport_type> types;
	for (const ioport_field &field : list.at(":dev1:IN1")->fields())
		types.push_back(field.type());
	EXPECT_EQ((std::vector<ioport_type>{ IPT_BUTTON1, IPT_BUTTON3 }), types) << "an equal condition is replaced";
}

TEST_F(IoportConstruct, FieldsSortByTheirLowestBit)
{
	ports.port_alloc("A").field_alloc(IPT_BUTTON1, 0, 0x04).field_alloc(IPT_BUTTON2, 0, 0x01).field_alloc(IPT_BUTTON3, 0, 0x02);
	// The order follows the mask as a number: 0x81 contains bit 0x01 and still comes after 0x02.
	ports.port_alloc("B").field_alloc(IPT_BUTTON1, 0, 0x81).field_alloc(IPT_BUTTON2, 0, 0x02);
	collapse();
	EXPECT_EQ((std::vector<ioport_value>{ 0x01, 0x02, 0x04 }), masks(":dev1:A"));
	EXPECT_EQ((std::vector<ioport_value>{ 0x02, 0x81 }), masks(":dev1:B"));
	EXPECT_EQ("", errors);
}

TEST_F(IoportConstruct, CharactersFillFourSlots)
{
	// Each call takes the next of four slots and keeps at most two characters, so 'C' is dropped.
	// The empty list takes no slot: '!' and '?' then fill the third and fourth, and a fifth call
	// is fatal.
	ports.port_alloc("KEY").field_alloc(IPT_KEYBOARD, 0, 0x01).field_add_char({ 'a' }).field_add_char({ 'A', 'B', 'C' });
	ports.field_add_char({});
	EXPECT_EQ((std::vector<char32_t>{ 'a' }), ports.field()->keyboard_codes(0));
	EXPECT_EQ((std::vector<char32_t>{ 'A', 'B' }), ports.field()->keyboard_codes(1));
	EXPECT_TRUE(ports.field()->keyboard_codes(2).empty()) << "an empty list leaves its slot free";
	ports.field_add_char({ '!' }).field_add_char({ '?' });
	// Characters are listed by their decimal codes: '1' is 49, 'a' is 97 and 'A' is 65.
	EXPECT_EQ("PORT_CHAR(49) could not be added - maximum amount exceeded\n", fatal_text([&] { ports.field_add_char({ '1' }); }));
	EXPECT_EQ("PORT_CHAR(97,65) could not be added - maximum amount exceeded\n", fatal_text([&] { ports.field_add_char({ 'a', 'A' }); }));
}

TEST(IoportStrings, TokensByPosition)
{
	struct string_case { uintptr_t token; const char *text; };
	static const string_case s_cases[] = {
		{ 1, "Off" }, { 2, "On" }, { 9, "Coinage" }, { 28, "1 Coin/1 Credit" }, { 46, "Free Play" }, { 60, "Europe" },
		{ 89, "Medium Difficult" }, { 105, "Light Gun" }, { 115, "Unknown" }, { 119, "None" } };
	for (const string_case &c : s_cases)
		EXPECT_STREQ(c.text, ioport_configurer::string_from_token(token(c.token))) << c.token;
	EXPECT_EQ(nullptr, ioport_configurer::string_from_token(nullptr));
	const char *const text = "Own";
	// Compares addresses, not text: a real string has to come back as the very same pointer.
	EXPECT_EQ(text, ioport_configurer::string_from_token(text));
	EXPECT_EQ(token(120), ioport_configurer::string_from_token(token(120))) << "not a token: passed through";
}

TEST(IoportList, AppendRunsTheConstructorAndCollapses)
{
	// One device without ports, one with two fields on bit 0x01, and one whose leading colon names
	// the port of dev1 in full and so collides with it.
	emu_test::mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("plain", emu_test::TEST_PORT_DEVICE, 0);
		static_cast<emu_test::port_device &>(config.device_add("dev1", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
		{
			ports.port_alloc("IN").field_alloc(IPT_BUTTON1, 0, 0x02).field_alloc(IPT_BUTTON2, 0, 0x01).field_alloc(IPT_BUTTON3, 0, 0x01);
		});
		static_cast<emu_test::port_device &>(config.device_add("dev2", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
		{
			ports.port_alloc(":dev1:IN");
		});
	});
	ioport_list list;
	// Text put in beforehand shows that a device without ports leaves the error string alone.
	std::string errors = "kept";
	list.append(m.device("plain"), errors);
	EXPECT_EQ("kept", errors);
	EXPECT_TRUE(list.empty());

	list.append(m.device("dev1"), errors);
	// The whole string is compared: "kept" is gone, so an append that constructs ports starts from
	// an empty one.
	EXPECT_EQ("INPUT_TOKEN_FIELD specifies duplicate port bits (port=:dev1:IN mask=1)\n", errors);
	std::vector<ioport_type> types;
	for (const ioport_field &field : list.at(":dev1:IN")->fields())
		types.push_back(field.type());
	// Button 3 replaced button 2 on bit 0x01, which sorts ahead of 0x02.
	EXPECT_EQ((std::vector<ioport_type>{ IPT_BUTTON3, IPT_BUTTON1 }), types);

	// a constructor's exception passes through
	bool thrown = false;
	try
	{
		list.append(m.device("dev2"), errors);
	}
	catch (const tag_add_exception &err)
	{
		thrown = true;
		EXPECT_STREQ(":dev1:IN", err.tag());
	}
	EXPECT_TRUE(thrown);
	// The message left by dev1 was cleared although the constructor threw.
	EXPECT_EQ("", errors);
}

} // anonymous namespace
