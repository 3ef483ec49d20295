// Slot, image, system and software options over the systems below: options
// that follow the device tree, their entries and priorities, media that ask
// for a card, and software resolved through hand-written lists.
#include "emu_test_support.h"

#include "device/dislot.h"
#include "image_test_devices.h"
#include "machine/emuopts.h"
#include "media/softlist_dev.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Declared ahead because card_options() and the constructors name these types, while the
// definitions further down come after the complete classes.
DECLARE_DEVICE_TYPE(TEST_OPT_SLOT, opt_slot_device)
DECLARE_DEVICE_TYPE(TEST_OPT_PLAIN, opt_plain_card_device)
DECLARE_DEVICE_TYPE(TEST_OPT_CARRIER, opt_carrier_card_device)
DECLARE_DEVICE_TYPE(TEST_OPT_MEDIA_SLOT, opt_media_slot_device)

void card_options(device_slot_interface &slot)
{
	// Neither card is made the default here, so a slot stays empty until a setting, a default
	// given by the system or a mounted file picks one.
	slot.option_add("plain", TEST_OPT_PLAIN);
	slot.option_add("carrier", TEST_OPT_CARRIER);
}

class opt_slot_device : public device_t, public device_slot_interface
{
public:
	opt_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_OPT_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
	{
		// Registering the cards in the constructor means they are there when configure() goes on
		// to name "plain" as the default of the fixed slot.
		card_options(*this);
	}

protected:
	void device_start() override { }
};

// Brings no devices of its own, so plugging it adds no options. That makes it the contrast to the
// carrier card.
class opt_plain_card_device : public device_t
{
public:
	opt_plain_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_OPT_PLAIN, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

// a card carrying a cartridge device and a slot of its own
class opt_carrier_card_device : public device_t
{
public:
	opt_carrier_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_OPT_CARRIER, tag, owner, clock)
	{
	}

protected:
	// The devices appear under the tag of the card, which is its option name, so in "slot" the
	// nested slot is "slot:carrier:sub". The nested slot offers the same cards, the carrier
	// included; the tree stays finite because it starts out empty.
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("cart", TEST_CART, 0);
		config.device_add("sub", TEST_OPT_SLOT, 0);
	}
	void device_start() override { }
};

// A slot that is also a media device: a mounted ".car" file asks for the carrier card.
class opt_media_slot_device : public device_t, public device_slot_interface, public device_image_interface
{
public:
	opt_media_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_OPT_MEDIA_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
		, device_image_interface(mconfig, *this)
	{
		card_options(*this);
	}

	// The type gives the media option the names "quickload" and "quik" that the tests use.
	iodevice_t image_type() const noexcept override { return IO_QUICKLOAD; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	// An empty slot must be allowed, since most tests here select optsys without mounting a file
	// in it.
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	// Both types can be mounted, but "bin" asks for no card. The tests swap one for the other to
	// see the card come and go.
	const char *file_extensions() const noexcept override { return "car,bin"; }

	std::string get_default_card_software(get_default_card_software_hook &hook) const override
	{
		// The check for a file comes first, as there is no type to compare without one. "tape.car"
		// gives "carrier"; "tape.bin" gives an empty string, which leaves the slot empty.
		return (hook.image_file() && (hook.file_type() == "car")) ? "carrier" : "";
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TEST_OPT_SLOT, opt_slot_device, "test_opt_slot", "Test Option Slot")
DEFINE_DEVICE_TYPE(TEST_OPT_PLAIN, opt_plain_card_device, "test_opt_plain", "Test Plain Card")
DEFINE_DEVICE_TYPE(TEST_OPT_CARRIER, opt_carrier_card_device, "test_opt_carrier", "Test Carrier Card")
DEFINE_DEVICE_TYPE(TEST_OPT_MEDIA_SLOT, opt_media_slot_device, "test_opt_mslot", "Test Media Slot")

// optsys: a cartridge, an empty slot, a fixed slot, a media slot and two
// software lists; optbare has the cartridge alone and no list.
class opt_state : public driver_device
{
public:
	opt_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void configure(machine_config &config)
	{
		config.device_add("cart", TEST_CART, 0);
		config.device_add("slot", TEST_OPT_SLOT, 0);
		// device_add() returns a plain device reference. Casting the reference throws if the type
		// is wrong, so there is no null to check.
		auto &fixed = dynamic_cast<opt_slot_device &>(config.device_add("fixed", TEST_OPT_SLOT, 0));
		fixed.set_default_option("plain");
		// A fixed slot keeps its option, so its default can be read, but it gets no entry for the
		// user to set.
		fixed.set_fixed(true);
		config.device_add("mslot", TEST_OPT_MEDIA_SLOT, 0);
		// The drive the user cannot load: it is here for the case of an image option without an
		// entry.
		config.device_add("hdd", TEST_INTERNAL_DRIVE, 0);
		// The tag "carts" differs from the list name "optcarts" on purpose of lookup: identifiers
		// such as "optcarts:needy" use the list name, which is also the name of the XML file. The
		// filter decides compatibility, so an item that names just "OTHER,MORE" does not fit this
		// list.
		dynamic_cast<software_list_device &>(config.device_add("carts", SOFTWARE_LIST, 0)).set_list_name("optcarts").set_filter("OPT");
		dynamic_cast<software_list_device &>(config.device_add("extras", SOFTWARE_LIST, 0)).set_list_name("optextra");
	}

	void configure_bare(machine_config &config)
	{
		// With no software list there is nowhere to look an item up, which SelectionAndItsErrors
		// relies on.
		config.device_add("cart", TEST_CART, 0);
	}
};

} // anonymous namespace

SYSTEM_DRIVER(optsys, 0, "2024", "Vexo", opt_state, configure, nullptr, empty_init, nullptr, machine_flags::NONE, "Option System", __FILE__)
SYSTEM_DRIVER(optbare, 0, "2024", "Vexo", opt_state, configure_bare, nullptr, empty_init, nullptr, machine_flags::NONE, "Bare Option System", __FILE__)

namespace {

// Probes a fixed set of names and returns those that exist, in the order written here and not in
// the order of the options. A slot with a name missing from this set goes unnoticed, so a new slot
// in the fixture needs adding.
std::vector<std::string> slot_names(const emu_options &options)
{
	std::vector<std::string> result;
	for (const char *name : { "slot", "fixed", "mslot", "slot:carrier:sub", "mslot:carrier:sub" })
	{
		if (options.find_slot_option(name))
			result.emplace_back(name);
	}
	return result;
}

// Separate from slot_names() because an option can exist without an entry, as the fixed slot and
// the internal drive show.
bool has_entry(emu_options &options, const char *name)
{
	return bool(options.get_entry(name));
}

// hand-written software lists under a hash folder of the test's own
class software_lists
{
public:
	software_lists()
	{
		// The folder has to exist before the two files are written into it.
		std::filesystem::create_directories(m_dir / "hash");
		// Each item serves one case. "game" carries a slot default for mslot and a bare "_default"
		// with no slot name. "needy" requires an item of the other list. "foreign" names filters
		// that optsys does not use. "loopa" and "loopb" require each other. "manual" opts out of
		// automatic mounting. The parts share the interface "testcart", so where two cartridge
		// devices are present either could take them.
		m_dir.write("hash/optcarts.xml",
				"<?xml version=\"1.0\"?>\n"
				"<softwarelist name=\"optcarts\">\n"
				"\t<software name=\"game\">\n"
				"\t\t<sharedfeat name=\"mslot_default\" value=\"plain\"/>\n"
				"\t\t<sharedfeat name=\"_default\" value=\"plain\"/>\n"
				"\t\t<part name=\"cart\" interface=\"testcart\"/>\n"
				"\t</software>\n"
				"\t<software name=\"needy\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\">\n"
				"\t\t\t<feature name=\"requirement\" value=\"optextra:helper\"/>\n"
				"\t\t</part>\n"
				"\t</software>\n"
				"\t<software name=\"foreign\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\">\n"
				"\t\t\t<feature name=\"compatibility\" value=\"OTHER,MORE\"/>\n"
				"\t\t</part>\n"
				"\t</software>\n"
				"\t<software name=\"loopa\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\">\n"
				"\t\t\t<feature name=\"requirement\" value=\"optcarts:loopb\"/>\n"
				"\t\t</part>\n"
				"\t</software>\n"
				"\t<software name=\"loopb\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\">\n"
				"\t\t\t<feature name=\"requirement\" value=\"optcarts:loopa\"/>\n"
				"\t\t</part>\n"
				"\t</software>\n"
				"\t<software name=\"manual\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\">\n"
				"\t\t\t<feature name=\"automount\" value=\"no\"/>\n"
				"\t\t</part>\n"
				"\t</software>\n"
				"</softwarelist>\n");
		// Holds the helper alone, so "optextra:game" names a list that exists and an item that is
		// not in it.
		m_dir.write("hash/optextra.xml",
				"<?xml version=\"1.0\"?>\n"
				"<softwarelist name=\"optextra\">\n"
				"\t<software name=\"helper\">\n"
				"\t\t<part name=\"cart\" interface=\"testcart\"/>\n"
				"\t</software>\n"
				"</softwarelist>\n");
	}

	std::string hash_path() const { return m_dir / "hash"; }
	const vexo_test::temp_dir &dir() const { return m_dir; }

private:
	// The tests declare their software_lists before their options, so the folder object is
	// destroyed after the options that point to it.
	vexo_test::temp_dir m_dir{ "softlists" };
};

} // anonymous namespace


TEST(SlotOptions, FollowTheDeviceTreeOfTheSelectedSystem)
{
	emu_options options;
	options.set_system_name("optsys");
	// Selecting the system is enough to create these; no value has been set yet.
	EXPECT_EQ((std::vector<std::string>{ "slot", "fixed", "mslot" }), slot_names(options));
	EXPECT_EQ("plain", options.slot_option("fixed").value());
	// a fixed slot has no entry
	EXPECT_TRUE(has_entry(options, "slot"));
	EXPECT_FALSE(has_entry(options, "fixed"));
	EXPECT_TRUE(options.header_exists("SLOT DEVICES"));
	EXPECT_TRUE(options.header_exists("IMAGE DEVICES"));

	// plugging a card brings its devices' options; removing it takes them away
	options.set_value("slot", "carrier", 151);
	// The new slot appears at once within set_value(), with no need to select the system again.
	EXPECT_EQ((std::vector<std::string>{ "slot", "fixed", "mslot", "slot:carrier:sub" }), slot_names(options));
	EXPECT_TRUE(has_entry(options, "slot:carrier:sub"));
	// The card's cartridge is the second in the tree, after the system's own, and so gets the
	// number 2. "cart2" below is its short form.
	EXPECT_EQ("cartridge2", options.image_option("cartridge2").canonical_instance_name());
	EXPECT_TRUE(has_entry(options, "cart2"));
	options.set_value("slot", "", 151);
	EXPECT_EQ((std::vector<std::string>{ "slot", "fixed", "mslot" }), slot_names(options));
	EXPECT_FALSE(has_entry(options, "slot:carrier:sub"));
	EXPECT_FALSE(has_entry(options, "cart2"));
	// image_option() throws for an unknown name, where find_image_option() returns null.
	EXPECT_THROW(options.image_option("cartridge2"), options_error_exception);

	// no system, no slot or image options
	options.set_system_name("");
	EXPECT_TRUE(slot_names(options).empty());
	EXPECT_FALSE(has_entry(options, "slot"));
	EXPECT_EQ(nullptr, options.find_image_option("cartridge"));
}

TEST(SlotOptions, BiosTextRoundTripsAndPrioritiesHold)
{
	emu_options options;
	options.set_system_name("optsys");
	::slot_option &slot = options.slot_option("slot");
	// A slot that nobody has set gives a null value and not an empty text.
	EXPECT_EQ(nullptr, options.value("slot"));

	// The text splits at ",bios=": the card is "plain" and the BIOS is "x". specified_value()
	// joins them again, and the entry reports that joined form.
	options.set_value("slot", "plain,bios=x", 151);
	EXPECT_EQ("plain", slot.value());
	EXPECT_EQ("x", slot.specified_bios());
	EXPECT_EQ("plain,bios=x", slot.specified_value());
	EXPECT_STREQ("plain,bios=x", options.value("slot"));
	EXPECT_EQ(151, options.get_entry("slot")->priority());

	// what the user's own setting gives, a lower INI priority does not replace
	slot.specify("carrier");
	// specify() without a priority takes 255.
	EXPECT_EQ(255, options.get_entry("slot")->priority());
	// 200 would replace the 151 used earlier but is below 255, so the call leaves the carrier in
	// place.
	options.set_value("slot", "plain", 200);
	EXPECT_EQ("carrier", slot.value());

	EXPECT_THROW(options.slot_option("nosuchslot"), options_error_exception);
}

TEST(SlotOptions, SetBiosKeepsTheCardInForce)
{
	emu_options options;
	options.set_system_name("optsys");
	::slot_option &fixed = options.slot_option("fixed");
	// The card in force comes from the system's default, which does not count as specified.
	EXPECT_FALSE(fixed.specified());
	fixed.set_bios("v2");
	EXPECT_TRUE(fixed.specified());
	// Once the slot is specified the default no longer applies, so set_bios() has to write the
	// current card into the setting. With the BIOS alone the slot would lose "plain".
	EXPECT_EQ("plain", fixed.value());
	EXPECT_EQ("plain,bios=v2", fixed.specified_value());
}

TEST(ImageOptions, ACartridgeAnswersToItsFourNames)
{
	emu_options options;
	options.set_system_name("optsys");
	auto const entry = options.get_entry("cart");
	ASSERT_TRUE(entry);
	// The long and the short name, each bare and with a number. The bare forms are there because
	// this is the sole cartridge.
	EXPECT_EQ((std::vector<std::string>{ "cartridge", "cart", "cartridge1", "cart1" }), entry->names());
	for (const char *name : { "cartridge", "cart", "cartridge1", "cart1" })
		EXPECT_EQ(entry, options.get_entry(name)) << name;

	// Set through the last name and read back through the first, to show that the names share one
	// value.
	options.set_value("cart1", "game.bin", 151);
	EXPECT_EQ("game.bin", options.image_option("cartridge").value());
	EXPECT_STREQ("game.bin", options.value("cartridge"));

	// a second cartridge renames the first, whose value stays under its canonical name
	options.set_value("slot", "carrier", 151);
	// With two cartridges the first is looked up as "cartridge1". The options were rebuilt in
	// between, and the value came across.
	EXPECT_EQ("game.bin", options.image_option("cartridge1").value());
	EXPECT_EQ("", options.image_option("cartridge2").value());

	// the drive the user cannot load has an option but no entry
	EXPECT_EQ("harddisk1", options.image_option("harddisk").canonical_instance_name());
	EXPECT_FALSE(has_entry(options, "harddisk"));
}

TEST(ImageOptions, MediaThatAsksForACardChangesTheTreeToAFixedPoint)
{
	vexo_test::temp_dir dir("media");
	// The file's extension matters here and not its contents: get_default_card_software() looks at
	// the type alone.
	std::string const carrier = dir.write("tape.car", "car");
	std::string const other = dir.write("tape.bin", "bin");
	emu_options options;
	options.set_system_name("optsys");
	EXPECT_EQ("", options.slot_option("mslot").value());

	// Mounting the file makes mslot ask for the carrier, the carrier adds a nested slot and a
	// cartridge, and the options are worked out again until nothing more changes.
	options.image_option("quickload").specify(carrier);
	EXPECT_EQ("carrier", options.slot_option("mslot").default_card_software());
	EXPECT_EQ("carrier", options.slot_option("mslot").value());
	// The card is in force but not specified. That is why it can go away again with the file,
	// where a card set by the user would stay.
	EXPECT_FALSE(options.slot_option("mslot").specified());
	EXPECT_TRUE(options.find_slot_option("mslot:carrier:sub"));
	EXPECT_EQ(255, options.get_entry("quik")->priority());

	options.image_option("quickload").specify(other, false);
	// The new file asks for no card, so the carrier leaves, and the nested slot with it.
	EXPECT_EQ("", options.slot_option("mslot").value());
	EXPECT_FALSE(options.find_slot_option("mslot:carrier:sub"));
}

TEST(SystemOptions, SelectionAndItsErrors)
{
	emu_options options;
	// The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
	// exception and checks its type.
	EXPECT_THROW(
		{
			try { options.set_system_name("nosuchsystem"); }
			catch (const options_error_exception &err) { EXPECT_STREQ("Unknown system 'nosuchsystem'", err.what()); throw; }
		}, options_error_exception);
	// The name asked for is kept even though no system was selected, so the caller can still
	// report it.
	EXPECT_EQ("nosuchsystem", options.requested_system_name());
	EXPECT_STREQ("", options.system_name());

	EXPECT_THROW(
		{
			try { options.set_software("game"); }
			catch (const options_error_exception &err) { EXPECT_STREQ("Cannot specify software without specifying system", err.what()); throw; }
		}, options_error_exception);

	// A system is needed here to get past the error just checked and reach the one for a system
	// without lists.
	options.set_system_name("optbare");
	std::string fatal;
	try
	{
		options.set_software("game");
	}
	catch (const emu_fatalerror &err)
	{
		// Kept outside the handler and compared later: if nothing is thrown, the text stays empty
		// and the comparison fails. The type differs from the earlier errors, being a fatal error
		// with an exit code.
		fatal = err.what();
		EXPECT_EQ(3, err.exit_code());
	}
	EXPECT_EQ("Error: unknown option: game\n", fatal);
	EXPECT_EQ("", options.software_name());
}

TEST(SoftwareOptions, ItemsGiveImageAndSlotSettings)
{
	software_lists lists;
	emu_options options;
	// The path has to be in place before an item is looked up, since the lists are read from
	// there.
	options.set_value(OPTION_HASHPATH, lists.hash_path(), 151);
	options.set_system_name("optsys");
	// Checks that the hand-written XML is well formed, so a typing slip in it shows up here and
	// not as a puzzling failed lookup. Needs xmllint where the tests run.
	ASSERT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(lists.hash_path() + "/optcarts.xml") + ' '
			+ vexo_test::quote(lists.hash_path() + "/optextra.xml") + " 2>&1").ok());

	// Returns the settings as maps, keyed by image and slot name. The bare name "game" is found in
	// "optcarts", and the value spells out list, item and part.
	emu_options::software_options const game = options.evaluate_initial_softlist_options("game");
	EXPECT_EQ((std::unordered_map<std::string, std::string>{ { "cartridge", "optcarts:game:cart" } }), game.image);
	// "x_default" gives a setting for slot x; "_default" alone gives none
	EXPECT_EQ((std::unordered_map<std::string, std::string>{ { "mslot", "plain" } }), game.slot);

	// a requirement goes to a media device not given a setting yet
	options.set_value("slot", "carrier", 151);
	// needy itself takes the first cartridge, so its helper goes to the second, which the carrier
	// card has just added.
	emu_options::software_options const needy = options.evaluate_initial_softlist_options("optcarts:needy");
	EXPECT_EQ((std::unordered_map<std::string, std::string>{ { "cartridge1", "optcarts:needy:cart" }, { "cartridge2", "optextra:helper:cart" } }), needy.image);

	// items requiring each other end
	emu_options::software_options const loop = options.evaluate_initial_softlist_options("loopa");
	EXPECT_EQ((std::unordered_map<std::string, std::string>{ { "cartridge1", "optcarts:loopa:cart" }, { "cartridge2", "optcarts:loopb:cart" } }), loop.image);

	// resolved, but not mounted anywhere
	EXPECT_TRUE(options.evaluate_initial_softlist_options("manual").image.empty());
	EXPECT_TRUE(options.evaluate_initial_softlist_options("").image.empty());
}

TEST(SoftwareOptions, SetSoftwareSpecifiesWithTopPriority)
{
	software_lists lists;
	emu_options options;
	options.set_value(OPTION_HASHPATH, lists.hash_path(), 151);
	options.set_system_name("optsys");
	options.set_software("game");
	EXPECT_EQ("game", options.software_name());
	// The value comes from the item's "mslot_default" feature. Unlike a card that a file asks for,
	// it is written as a setting, hence the priority of 255.
	EXPECT_EQ("plain", options.slot_option("mslot").value());
	EXPECT_EQ(255, options.get_entry("mslot")->priority());
	EXPECT_EQ("optcarts:game:cart", options.image_option("cartridge").value());
	EXPECT_EQ(255, options.get_entry("cart")->priority());

	// naming the same system again keeps the software
	options.set_system_name("optsys");
	EXPECT_EQ("game", options.software_name());
	// A different system may not have the item at all, so changing system drops the software.
	options.set_system_name("optbare");
	EXPECT_EQ("", options.software_name());
}

TEST(SoftwareOptions, UnknownAndIncompatibleSoftware)
{
	software_lists lists;
	emu_options options;
	options.set_value(OPTION_HASHPATH, lists.hash_path(), 151);
	options.set_system_name("optsys");
	struct failure_case
	{
		const char *identifier;
		const char *message;
	};
	// The first names no item in either list, the second a real list without that item, and the
	// third a real item whose compatibility does not include the filter "OPT". The first two give
	// an exception with an empty text.
	failure_case const cases[] = {
		{ "nothing", "" },
		{ "optextra:game", "" },
		{ "foreign", "Software 'foreign' is incompatible with system 'optsys'\n" },
	};
	for (const failure_case &c : cases)
	{
		// Made anew for each case, so output from one cannot satisfy the check of the next.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		// Tells "nothing was thrown" apart from an exception with an empty text, which two of the
		// cases expect.
		std::string message = "(none)";
		try
		{
			options.set_software(c.identifier);
		}
		catch (const options_error_exception &err)
		{
			message = err.what();
		}
		EXPECT_EQ(c.message, message) << c.identifier;
		// the closest items are listed first
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("approximately matches")) << c.identifier;
		// A failed call must leave no software name behind.
		EXPECT_EQ("", options.software_name());
	}
}

TEST(SystemOptions, ListingCommandsSelectThePlainFirstArgument)
{
	struct listing_case
	{
		std::vector<std::string> words;
		const char *selected;
	};
	// A name with a wildcard selects nothing, and of two names the first is taken.
	listing_case const cases[] = {
		{ { "vexo", "-listslots", "optsys" }, "optsys" },
		{ { "vexo", "-listslots", "opt*" }, "" },
		{ { "vexo", "-listslots", "optsys", "optbare" }, "optsys" },
		{ { "vexo", "-listmedia", "optbare" }, "optbare" },
	};
	for (const listing_case &c : cases)
	{
		// Fresh options for each case, so a system selected by the last one does not carry over.
		emu_options options;
		for (const char *command : { "listslots", "listmedia" })
			options.add_entry({ command }, nullptr, core_options::option_type::COMMAND);
		// The commands have to be entries before parsing, or their names would not be recognised.
		// The first word is the name of the program.
		options.parse_command_line(c.words, 151);
		EXPECT_STREQ(c.selected, options.system_name()) << c.words[2];
		// the system's media options exist while the rest is parsed
		EXPECT_EQ(*c.selected != '\0', options.find_image_option("cartridge") != nullptr) << c.words[2];
	}
}
