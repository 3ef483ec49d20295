// Input settings in the configuration XML: what a system's file and the
// defaults file keep, read back by xmllint and Python, and how damaged or
// foreign files load.
#include "ioport_test_support.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "corefile.h"
#include "strformat.h"
#include "xmlfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using emu_test::key_code;
using emu_test::port_rig;

// Each field stands for one kind of saved setting: a key sequence, a toggle, a type saved by
// number instead of by name (IPT_START9), a DIP switch value in the top bit, and the analog
// numbers. The tests spell out these masks, defaults and keys in their XML, so a change here has
// to be repeated there.
void system_ports(ioport_configurer &ports)
{
	ports.port_alloc("IN0")
			.field_alloc(IPT_BUTTON1, 0, 0x01).field_add_code(SEQ_TYPE_STANDARD, key_code(ITEM_ID_A))
			.field_alloc(IPT_BUTTON2, 0, 0x02).field_add_code(SEQ_TYPE_STANDARD, key_code(ITEM_ID_B)).field_set_toggle()
			.field_alloc(IPT_START9, 0, 0x04).field_add_code(SEQ_TYPE_STANDARD, key_code(ITEM_ID_D))
			.field_alloc(IPT_DIPSWITCH, 0, 0x80000000);
	ports.port_alloc("AN")
			.field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10).field_set_centerdelta(10)
			.field_add_code(SEQ_TYPE_STANDARD, emu_test::joy_axis(ITEM_ID_XAXIS));
}

util::xml::file::ptr parse(const std::string &text)
{
	return util::xml::file::string_read(text.c_str(), nullptr);
}

// an "input" node of a system's file holding the given children
void load_system(port_rig &rig, const std::string &children)
{
	auto const doc = parse("<input>" + children + "</input>");
	// A fatal assertion needs a function returning void, and it leaves this helper, not the test
	// that called it. After a parse failure the test runs on with nothing loaded.
	ASSERT_TRUE(doc);
	rig.ioport().load_config(config_type::SYSTEM, doc->get_child("input"));
}

std::string write_file(const util::xml::file &doc, const std::string &path)
{
	util::core_file::ptr out;
	// EXPECT rather than ASSERT because this function returns a string; a failed open is recorded
	// and the check below then skips the write.
	EXPECT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, out));
	if (out)
		doc.write(*out);
	// Closing the file here puts any buffered output on disk before the stream below opens the
	// same path.
	out.reset();
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int count_ports(const util::xml::data_node &input)
{
	int count = 0;
	for (const util::xml::data_node *port = input.get_child("port"); port; port = port->get_next_sibling("port"))
		++count;
	return count;
}

// Saves from one machine, checks the file with outside XML readers, then loads it into a second
// machine built from the same ports. A mistake made the same way in saving and in loading would
// cancel out in a plain round trip; the exact text Python prints in between catches it.
TEST(IoportConfig, ChangedSettingsSurviveASaveReadByPythonAndALoadIntoAFreshMachine)
{
	vexo_test::temp_dir dir("iocfg");
	std::string path = dir / "system.cfg";
	{
		port_rig rig(system_ports);
		rig.open();
		rig.field(":dev1:IN0", 0x01).live().seq[SEQ_TYPE_STANDARD] = input_seq(key_code(ITEM_ID_C));
		rig.field(":dev1:IN0", 0x02).live().toggle = false;
		// An empty sequence is a setting of its own, no key in place of the default D, and is
		// saved as NONE.
		rig.field(":dev1:IN0", 0x04).live().seq[SEQ_TYPE_STANDARD] = input_seq();
		// The top bit of a 32-bit value: as a signed number it is -2147483648, the form expected
		// in the file for both mask and value.
		rig.field(":dev1:IN0", 0x80000000).live().value = 0x80000000;
		analog_field &analog = *rig.field(":dev1:AN", 0xff).live().analog;
		analog.set_delta(20);
		analog.set_centerdelta(5);
		analog.set_sensitivity(50);
		analog.set_reverse(true);

		auto doc = util::xml::file::create();
		util::xml::data_node *const input = doc->add_child("input", nullptr);
		rig.ioport().save_config(config_type::SYSTEM, input);
		write_file(*doc, path);
	}

	EXPECT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(path)).ok());
	// Prints one line per port with its attributes, then one indented line per newseq. strip()
	// drops the whitespace around the sequence text, so the layout of the XML does not matter.
	std::string const script =
			"import sys, xml.etree.ElementTree as ET\n"
			"for p in ET.parse(sys.argv[1]).getroot().iter('port'):\n"
			"    print(' '.join(k + '=' + v for k, v in p.attrib.items()))\n"
			"    for s in p.iter('newseq'): print('  ' + s.get('type') + ': ' + s.text.strip())\n";
	std::string const script_path = dir.write("read.py", script);
	// Ports come in the order of their tags, AN before IN0, and fields by ascending mask. Beside
	// what identifies the field, a line holds what was changed: button 2 lost its toggle but kept
	// its key, so it has toggle=no and no sequence line.
	EXPECT_EQ(
			"tag=:dev1:AN type=P1_PADDLE mask=255 defvalue=128 keydelta=20 centerdelta=5 sensitivity=50 reverse=yes\n"
			"tag=:dev1:IN0 type=P1_BUTTON1 mask=1 defvalue=0\n"
			"  standard: KEYCODE_C\n"
			"tag=:dev1:IN0 type=P1_BUTTON2 mask=2 defvalue=0 toggle=no\n"
			"tag=:dev1:IN0 type=TYPE_OTHER(15,0) mask=4 defvalue=0\n"
			"  standard: NONE\n"
			"tag=:dev1:IN0 type=DIPSWITCH mask=-2147483648 defvalue=0 value=-2147483648\n",
			vexo_test::run_command("python3 " + vexo_test::quote(script_path) + " " + vexo_test::quote(path)));

	port_rig fresh(system_ports);
	util::core_file::ptr in;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_READ, in));
	auto const doc = util::xml::file::read(*in, nullptr);
	ASSERT_TRUE(doc);
	// The load comes before open(), so the settings have to survive the opening of the ports; the
	// checks below read them from the opened machine.
	fresh.ioport().load_config(config_type::SYSTEM, doc->get_child("input"));
	fresh.open();
	EXPECT_EQ(input_seq(key_code(ITEM_ID_C)), fresh.field(":dev1:IN0", 0x01).seq());
	EXPECT_FALSE(fresh.field(":dev1:IN0", 0x02).live().toggle);
	// Length 0 shows that NONE was taken as a cleared sequence and did not fall back to the
	// default key D.
	EXPECT_EQ(0, fresh.field(":dev1:IN0", 0x04).seq().length());
	EXPECT_EQ(0x80000000U, fresh.field(":dev1:IN0", 0x80000000).live().value);
	const analog_field &analog = *fresh.field(":dev1:AN", 0xff).live().analog;
	EXPECT_EQ(20, analog.delta());
	EXPECT_EQ(5, analog.centerdelta());
	EXPECT_EQ(50, analog.sensitivity());
	EXPECT_TRUE(analog.reverse());
}

// Each row is loaded into a machine of its own, so no row sees what an earlier one changed. All
// three results are checked each time, which shows that an element for one field leaves the others
// alone.
TEST(IoportConfig, SystemFileElementsApplyOrAreSkipped)
{
	// The untouched state is toggle on, sensitivity 100 and button 1 still on its key; a row that
	// expects exactly this has an element that set nothing.
	struct load_case
	{
		const char *xml;
		bool toggle;          // button 2's live toggle afterwards
		s32 sensitivity;      // the paddle's afterwards
		bool button1_cleared; // button 1's standard sequence empty afterwards
	};
	// A port without a tag still matches by type, mask and default value, while a wrong tag or an
	// unknown or absent type skips the element. "STANDARD" works in capitals too, and an empty
	// newseq is not the same as NONE: it leaves button 1 alone. Sensitivities 0 and -40 both end
	// at 1. The bad value="1.5" drops its whole port, so toggle="no" in the same element has no
	// effect, and sensitivity="5x" leaves 100, not 5.
	static const load_case s_cases[] = {
		{ "", true, 100, false },
		{ "<port type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\" toggle=\"no\"/>", false, 100, false },
		{ "<port tag=\":dev1:IN0\" type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\"/>", true, 100, false },
		{ "<port tag=\":dev1:IN0\" type=\"P1_BUTTON1\" mask=\"1\" defvalue=\"0\"><newseq type=\"STANDARD\">NONE</newseq></port>", true, 100, true },
		{ "<port tag=\":dev1:IN0\" type=\"P1_BUTTON1\" mask=\"1\" defvalue=\"0\"><newseq type=\"sideways\">NONE</newseq><newseq type=\"standard\"/></port>", true, 100, false },
		{ "<port tag=\":dev1:OTHER\" type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\" toggle=\"no\"/>", true, 100, false },
		{ "<port tag=\":dev1:AN\" type=\"P1_PADDLE\" mask=\"255\" defvalue=\"128\" sensitivity=\"0\"/>", true, 1, false },
		{ "<port tag=\":dev1:AN\" type=\"P1_PADDLE\" mask=\"255\" defvalue=\"128\" sensitivity=\"-40\"/>", true, 1, false },
		{ "<port type=\"TYPE_OTHER(99999,99)\" mask=\"2\" defvalue=\"0\" toggle=\"no\"/>", true, 100, false },
		{ "<port type=\"NO_SUCH_TYPE\" mask=\"2\" defvalue=\"0\" toggle=\"no\"/>", true, 100, false },
		// a number warned of is not applied as what it was read as
		{ "<port type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\" value=\"1.5\" toggle=\"no\"/>", true, 100, false },
		{ "<port tag=\":dev1:AN\" type=\"P1_PADDLE\" mask=\"255\" defvalue=\"128\" sensitivity=\"5x\"/>", true, 100, false },
		{ "<port mask=\"2\" defvalue=\"0\" toggle=\"no\"/>", true, 100, false },
	};
	for (const load_case &c : s_cases)
	{
		port_rig rig(system_ports);
		load_system(rig, c.xml);
		rig.open();
		EXPECT_EQ(c.toggle, rig.field(":dev1:IN0", 0x02).live().toggle) << c.xml;
		EXPECT_EQ(c.sensitivity, rig.field(":dev1:AN", 0xff).live().analog->sensitivity()) << c.xml;
		EXPECT_EQ(c.button1_cleared, rig.field(":dev1:IN0", 0x01).seq().length() == 0) << c.xml;
		rig.frame();
	}
}

// What a system's file names that this system lacks is said with its line,
// and the settings the other elements hold still apply.
TEST(IoportConfig, SystemFileElementsPassedOverAreSaid)
{
	port_rig rig(system_ports);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	load_system(rig, "\n<port tag=\":dev1:IN0\" type=\"P1_BUTTON2\" mask=\"abc\" defvalue=\"0\" toggle=\"no\"/>\n"
			"<port tag=\":dev1:NOSUCH\" type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\"/>\n"
			"<port tag=\":dev1:IN0\" type=\"P1_BUTTON2\" mask=\"2\" defvalue=\"0\" toggle=\"no\"/>\n");
	// The third element sets the same toggle as the first, whose bad mask dropped it; off here
	// means the bad elements did not end the load.
	EXPECT_FALSE(rig.field(":dev1:IN0", 0x02).live().toggle);
	EXPECT_EQ("Input: line 2: port P1_BUTTON2 :dev1:IN0: mask=\"abc\" is not a number; the port is passed over\n"
			"Input: line 3: no field of this system matches port P1_BUTTON2 :dev1:NOSUCH with its mask and default value; it is passed over\n",
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// Follows the baseline through three stages: nothing is saved on a fresh machine, nothing after a
// controller file, because it moves the defaults along with the sequences, and one port once a
// defaults file departs from them.
TEST(IoportConfig, DefaultsWriteNoPortAndTheControllerFileBecomesTheBaseline)
{
	port_rig rig(system_ports);
	{
		auto doc = util::xml::file::create();
		util::xml::data_node &input = *doc->add_child("input", nullptr);
		rig.ioport().save_config(config_type::SYSTEM, &input);
		rig.ioport().save_config(config_type::DEFAULT, &input);
		EXPECT_EQ(0, count_ports(input));
	}

	// A to B and B to C map A to B as written; the port sets button 2 and both are then the defaults
	auto const ctrlr = parse(
			"<input>"
			"<remap origcode=\"KEYCODE_A\" newcode=\"KEYCODE_B\"/>"
			"<remap origcode=\"KEYCODE_B\" newcode=\"KEYCODE_C\"/>"
			"<remap origcode=\"KEYCODE_NOPE\" newcode=\"KEYCODE_D\"/>"
			"<port type=\"P1_BUTTON2\"><newseq type=\"standard\">KEYCODE_D</newseq></port>"
			"</input>");
	ASSERT_TRUE(ctrlr);
	// Button 1 gets a known key first, so the result of the remap does not depend on the type's
	// built-in default.
	rig.ioport().set_type_seq(IPT_BUTTON1, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_A)));
	rig.ioport().load_config(config_type::CONTROLLER, ctrlr->get_child("input"));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_D)), rig.ioport().type_seq(IPT_BUTTON2, 0));
	const input_type_entry &entry = *rig.ioport().type_entry(IPT_BUTTON2, 0);
	EXPECT_EQ(entry.seq(), entry.defseq());
	// A became B; mapping the result a second time would have made it C.
	EXPECT_EQ(input_seq(key_code(ITEM_ID_B)), rig.ioport().type_seq(IPT_BUTTON1, 0));

	auto doc = util::xml::file::create();
	util::xml::data_node &input = *doc->add_child("input", nullptr);
	rig.ioport().save_config(config_type::DEFAULT, &input);
	EXPECT_EQ(0, count_ports(input));

	// the defaults file then changes a row, and only that row is written
	auto const defaults = parse("<input><port type=\"P1_BUTTON3\"><newseq type=\"increment\">KEYCODE_E</newseq></port></input>");
	rig.ioport().load_config(config_type::DEFAULT, defaults->get_child("input"));
	// The node is the one saved into above and still holds no port, so the count of 1 comes from
	// this save alone.
	rig.ioport().save_config(config_type::DEFAULT, &input);
	ASSERT_EQ(1, count_ports(input));
	const util::xml::data_node &port = *input.get_child("port");
	EXPECT_STREQ("P1_BUTTON3", port.get_attribute_string("type", ""));
	ASSERT_TRUE(port.get_child("newseq"));
	EXPECT_STREQ("increment", port.get_child("newseq")->get_attribute_string("type", ""));
	EXPECT_STREQ("KEYCODE_E", port.get_child("newseq")->get_value());
}

// Remaps map the codes as they were, all at once: a swap swaps and a chain
// maps each code once. What names nothing is said with its line.
TEST(IoportConfig, RemapsApplyAllAtOnceAndBadEntriesAreSaidWithTheirLines)
{
	port_rig rig(system_ports);
	input_code const A = key_code(ITEM_ID_A), B = key_code(ITEM_ID_B), C = key_code(ITEM_ID_C);
	input_code const LCONTROL = key_code(ITEM_ID_LCONTROL), LALT = key_code(ITEM_ID_LALT);
	rig.ioport().set_type_seq(IPT_BUTTON1, 0, SEQ_TYPE_STANDARD, input_seq(LCONTROL));
	rig.ioport().set_type_seq(IPT_BUTTON2, 0, SEQ_TYPE_STANDARD, input_seq(LALT));
	// Both ends of the chain in one sequence: A or B has to become B or C. Running one remap after
	// the other would turn A into B and then into C, giving C or C.
	rig.ioport().set_type_seq(IPT_BUTTON3, 0, SEQ_TYPE_STANDARD, input_seq(A, input_seq::or_code, B));
	input_seq const button4 = rig.ioport().type_seq(IPT_BUTTON4, 0);
	auto const ctrlr = parse(
			"<input>\n"
			"<remap origcode=\"KEYCODE_LCONTROL\" newcode=\"KEYCODE_LALT\"/>\n"
			"<remap origcode=\"KEYCODE_LALT\" newcode=\"KEYCODE_LCONTROL\"/>\n"
			"<remap origcode=\"KEYCODE_A\" newcode=\"KEYCODE_B\"/>\n"
			"<remap origcode=\"KEYCODE_B\" newcode=\"KEYCODE_C\"/>\n"
			"<remap origcode=\"KEYCODE_NOPE\" newcode=\"JOYCODE_300_BUTTON1\"/>\n"
			"<mapdevice device=\"joy\"/>\n"
			"<port type=\"P1_NOSUCH\"/>\n"
			"<port type=\"P1_BUTTON4\"><newseq type=\"bogus\">KEYCODE_E</newseq>\n"
			"<newseq type=\"standard\">KEYCODE_NOSUCHKEY OR NOT</newseq></port>\n"
			"</input>");
	ASSERT_TRUE(ctrlr);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	rig.ioport().load_config(config_type::CONTROLLER, ctrlr->get_child("input"));
	EXPECT_EQ(input_seq(LALT), rig.ioport().type_seq(IPT_BUTTON1, 0));
	EXPECT_EQ(input_seq(LCONTROL), rig.ioport().type_seq(IPT_BUTTON2, 0));
	EXPECT_EQ(input_seq(B, input_seq::or_code, C), rig.ioport().type_seq(IPT_BUTTON3, 0));
	// Neither newseq of button 4 yields a key: one has an unknown sequence type, and the other has
	// no input left after its bad token is dropped.
	EXPECT_EQ(button4, rig.ioport().type_seq(IPT_BUTTON4, 0));
	EXPECT_EQ("Input: line 6: <remap> from \"KEYCODE_NOPE\" to \"JOYCODE_300_BUTTON1\" names no input code; it is passed over\n"
			"Input: line 7: <mapdevice> needs both \"device\" and \"controller\"; it is passed over\n"
			"Input: line 8: port type \"P1_NOSUCH\" is unknown; the port is passed over\n"
			"Input: line 9: sequence type \"bogus\" of port P1_BUTTON4 is unknown; it is passed over\n"
			"Input: line 10: dropping invalid input token KEYCODE_NOSUCHKEY from the standard sequence of port P1_BUTTON4\n"
			"Input: line 10: the standard sequence of port P1_BUTTON4 names no input; the port keeps its setting\n",
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// Every entry of a controller file that sets nothing is said with its line;
// the entries around it still apply.
TEST(IoportConfig, ControllerFileEntriesThatSetNothingAreSaid)
{
	port_rig rig(system_ports);
	auto const ctrlr = parse(
			"<input>\n"
			"<port type=\"TYPE_OTHER(15,0)\"><newseq type=\"standard\">KEYCODE_Q</newseq></port>\n"
			"<port tag=\":dev1:IN0\" type=\"P1_BUTTON2\" mask=\"2\"><newseq type=\"standard\">KEYCODE_W</newseq></port>\n"
			"<port type=\"P1_BUTTON3\"><newseq type=\"standard\"></newseq></port>\n"
			"<remap origcode=\"KEYCODE_E\" newcode=\"KEYCODE_R\"/>\n"
			"<remap origcode=\"KEYCODE_E\" newcode=\"KEYCODE_T\"/>\n"
			"<mapdevice device=\"pad\" controller=\"NOPE_1\"/>\n"
			"<mapdevice device=\"joy\" controller=\"JOYCODE_2\"/>\n"
			"<mapdevice device=\"joy\" controller=\"JOYCODE_3\"/>\n"
			"</input>");
	ASSERT_TRUE(ctrlr);
	input_seq const button3 = rig.ioport().type_seq(IPT_BUTTON3, 0);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	rig.ioport().load_config(config_type::CONTROLLER, ctrlr->get_child("input"));
	// The port with a tag and a mask is not skipped: its sequence is set for the whole input type,
	// and the warning concerns just those two attributes.
	EXPECT_EQ(input_seq(key_code(ITEM_ID_W)), rig.ioport().type_seq(IPT_BUTTON2, 0));
	EXPECT_EQ(button3, rig.ioport().type_seq(IPT_BUTTON3, 0));
	// the bad entry keeps no other from its device
	ASSERT_NE(nullptr, rig.machine().input().device_class(DEVICE_CLASS_JOYSTICK).device(1));
	EXPECT_EQ("Input: line 6: \"KEYCODE_E\" is remapped already; this <remap> to \"KEYCODE_T\" is passed over\n"
			"Input: line 7: <mapdevice> of \"pad\" names no controller (such as JOYCODE_1) in \"NOPE_1\"; it is passed over\n"
			"Input: line 9: device \"joy\" is mapped already; this <mapdevice> is passed over\n"
			"Input: line 2: port TYPE_OTHER(15,0) names no row of the input type table; it is passed over\n"
			"Input: line 3: port P1_BUTTON2 :dev1:IN0 sets the defaults of its input type here, for every field of it; its \"tag\", \"mask\" are passed over\n"
			"Input: line 4: the standard sequence of port P1_BUTTON3 is empty (NONE clears one); it is passed over\n",
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// JOYCODE numbers count from 1 and device indexes from 0, so JOYCODE_2 is device(1) and JOYCODE_4
// is device(3).
TEST(IoportConfig, MapdeviceMovesTheFirstNamedHostDeviceToItsController)
{
	port_rig rig(system_ports);
	// The first two entries lack one attribute each and map nothing. Of the two complete ones the
	// earlier wins, so the place of JOYCODE_4 stays empty.
	auto const ctrlr = parse(
			"<input>"
			"<mapdevice device=\"joy\"/>"
			"<mapdevice controller=\"JOYCODE_3\"/>"
			"<mapdevice device=\"joy\" controller=\"JOYCODE_2\"/>"
			"<mapdevice device=\"joy\" controller=\"JOYCODE_4\"/>"
			"</input>");
	ASSERT_TRUE(ctrlr);
	rig.ioport().load_config(config_type::CONTROLLER, ctrlr->get_child("input"));
	input_class &joysticks = rig.machine().input().device_class(DEVICE_CLASS_JOYSTICK);
	EXPECT_EQ(nullptr, joysticks.device(0));
	ASSERT_NE(nullptr, joysticks.device(1));
	EXPECT_STREQ("joystick", joysticks.device(1)->name());
	EXPECT_EQ(nullptr, joysticks.device(3));
}

TEST(IoportConfig, DefaultsFileTypesThatNameNoRowChangeNothing)
{
	port_rig rig(system_ports);
	std::vector<input_seq> const before = [&] {
		std::vector<input_seq> seqs;
		for (const input_type_entry &entry : rig.ioport().types())
			seqs.push_back(entry.seq());
		return seqs;
	}();
	// a known type's number read in part, or wrapped past 32 bits, names no type
	auto const defaults = parse(
			std::string("<input>")
			+ "<port type=\"TYPE_OTHER(99999,99)\"><newseq type=\"standard\">KEYCODE_E</newseq></port>"
			"<port type=\"TYPE_OTHER(-1,-1)\"><newseq type=\"standard\">KEYCODE_E</newseq></port>"
			+ util::string_format("<port type=\"TYPE_OTHER(%d,0)junk\"><newseq type=\"standard\">KEYCODE_E</newseq></port>", int(IPT_BUTTON1))
			+ util::string_format("<port type=\"TYPE_OTHER(%d,0.5)\"><newseq type=\"standard\">KEYCODE_E</newseq></port>", int(IPT_BUTTON1))
			+ util::string_format("<port type=\"TYPE_OTHER(%lld,0)\"><newseq type=\"standard\">KEYCODE_E</newseq></port>", 4294967296LL + IPT_BUTTON1) +
			"<port type=\"NO_SUCH_TYPE\"><newseq type=\"standard\">KEYCODE_E</newseq></port>"
			"<port><newseq type=\"standard\">KEYCODE_E</newseq></port>"
			"</input>");
	ASSERT_TRUE(defaults);
	rig.ioport().load_config(config_type::DEFAULT, defaults->get_child("input"));
	std::size_t index = 0;
	// Rows are matched by position alone, so the comparison relies on the load keeping their
	// number and order.
	for (const input_type_entry &entry : rig.ioport().types())
		EXPECT_EQ(before[index++], entry.seq()) << int(entry.type());
}

} // anonymous namespace
