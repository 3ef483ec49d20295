// The slot interface: options and their errors, the validity check, cards
// plugged in while the configuration is built, and the default-card hook over
// real files and ZIP archives made with zip.
#include "emu_test_support.h"

#include "device/dislot.h"
#include "machine/emuopts.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// The constructors below name these types before the definitions further down, so the declarations
// have to come first.
DECLARE_DEVICE_TYPE(TEST_SLOT, slot_device)
DECLARE_DEVICE_TYPE(TEST_HDD, card_device)
DECLARE_DEVICE_TYPE(TEST_CDROM, cdrom_card_device)
DECLARE_DEVICE_TYPE(TEST_BRIDGE, bridge_card_device)

class slot_device : public device_t, public device_slot_interface
{
public:
	slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_SLOT, tag, owner, clock)
		, device_slot_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
};

// The plain card, and the base of the two other card classes. The public constructor fixes the
// type to TEST_HDD, while the protected one lets a derived class pass its own.
class card_device : public device_t
{
public:
	card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: card_device(mconfig, TEST_HDD, tag, owner, clock)
	{
	}

protected:
	card_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, type, tag, owner, clock)
	{
	}

	void device_start() override { }
};

class cdrom_card_device : public card_device
{
public:
	cdrom_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: card_device(mconfig, TEST_CDROM, tag, owner, clock)
	{
	}
};

// The option set shared by most tests: two options the user may pick and one internal option that
// only the configuration can choose.
void storage_options(device_slot_interface &slot)
{
	slot.option_add("hdd", TEST_HDD);
	slot.option_add("cdrom", TEST_CDROM);
	slot.option_add_internal("internal", TEST_HDD);
}

// A card with a slot of its own, which takes a hard disk by default.
class bridge_card_device : public card_device
{
public:
	bridge_card_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: card_device(mconfig, TEST_BRIDGE, tag, owner, clock)
	{
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// The inner slot runs at half the clock of the bridge card that owns it. The cast throws
		// if the device added is of another class.
		auto &sub = dynamic_cast<slot_device &>(config.device_add("sub", TEST_SLOT, DERIVED_CLOCK(1, 2)));
		storage_options(sub);
		// Makes the nesting go on by itself: plugging in a bridge also plugs a hard disk into its
		// inner slot, at "bridge:sub:hdd" below the outer slot.
		sub.set_default_option("hdd");
	}
};

DEFINE_DEVICE_TYPE(TEST_SLOT, slot_device, "test_slot", "Test Slot")
DEFINE_DEVICE_TYPE(TEST_HDD, card_device, "test_hdd", "Test Hard Disk Card")
DEFINE_DEVICE_TYPE(TEST_CDROM, cdrom_card_device, "test_cdrom", "Test CD-ROM Card")
DEFINE_DEVICE_TYPE(TEST_BRIDGE, bridge_card_device, "test_bridge", "Test Bridge Card")

constexpr u32 SLOT_CLOCK = 14'318'181;

// a mini machine with one slot at ":slot", configured by the test
mini_machine slot_machine(std::function<void (slot_device &)> configure)
{
	// The callable is copied into the lambda, so the lambda does not refer to a parameter of this
	// function. What the callable itself captures by reference must still outlive its use.
	return mini_machine([configure] (machine_config &config, device_t &)
		{
			configure(dynamic_cast<slot_device &>(config.device_add("slot", TEST_SLOT, SLOT_CLOCK)));
		});
}

TEST(SlotInterface, OptionAddRefusesNamelessAndDuplicateOptions)
{
	mini_machine machine = slot_machine([] (slot_device &slot) { slot.option_add("hdd", TEST_HDD); });
	slot_device &slot = machine.device<slot_device>("slot");

	// A null name and an empty one are refused alike, for selectable and internal options.
	EXPECT_EQ("slot ':slot' attempt to add option without name\n", fatal_text([&] { slot.option_add(nullptr, TEST_HDD); }));
	EXPECT_EQ("slot ':slot' attempt to add option without name\n", fatal_text([&] { slot.option_add("", TEST_HDD); }));
	EXPECT_EQ("slot ':slot' attempt to add option without name\n", fatal_text([&] { slot.option_add_internal("", TEST_HDD); }));
	// Names are unique within the slot whatever the device type, and internal options share the
	// same set of names.
	EXPECT_EQ("slot ':slot' duplicate option 'hdd'\n", fatal_text([&] { slot.option_add("hdd", TEST_CDROM); }));
	EXPECT_EQ("slot ':slot' duplicate option 'hdd'\n", fatal_text([&] { slot.option_add_internal("hdd", TEST_CDROM); }));
	// The five refused calls must leave no trace: there is still one option, and it still has the
	// type it was first added with.
	ASSERT_EQ(1U, slot.option_list().size());
	EXPECT_EQ(&TEST_HDD, &slot.option("hdd")->devtype());
}

TEST(SlotInterface, OptionLookupsAndConfigOption)
{
	mini_machine machine = slot_machine([] (slot_device &slot) { storage_options(slot); });
	slot_device &slot = machine.device<slot_device>("slot");

	// option() answers null for a null or unknown name, while config_option() treats an unknown
	// name as a fatal error.
	EXPECT_EQ(nullptr, slot.option(nullptr));
	EXPECT_EQ(nullptr, slot.option("floppy"));
	EXPECT_EQ("slot ':slot' has no option 'floppy'\n", fatal_text([&] { slot.config_option("floppy"); }));

	device_slot_interface::slot_option &cdrom = slot.config_option("cdrom");
	// Both lookups give the same object, so settings made through config_option are those that the
	// slot uses.
	EXPECT_EQ(slot.option("cdrom"), &cdrom);
	EXPECT_STREQ("cdrom", cdrom.name());
	EXPECT_TRUE(cdrom.selectable());
	// Being selectable is decided by the call that added the option, not by its device type: "hdd"
	// and "internal" are both TEST_HDD.
	EXPECT_FALSE(slot.option("internal")->selectable());
	EXPECT_EQ(nullptr, cdrom.default_bios());
	EXPECT_FALSE(cdrom.machine_config());
	EXPECT_EQ(nullptr, cdrom.input_device_defaults());

	// the option keeps its own copy of the name
	std::string transient = "floppy";
	device_slot_interface::slot_option &floppy = slot.option_add(transient.c_str(), TEST_HDD);
	// The new text has the same six letters' length, so the string can reuse its buffer, and an
	// option holding only the pointer would now read "xxxxxx".
	transient = "xxxxxx";
	EXPECT_EQ(&floppy, slot.option("floppy"));
	EXPECT_STREQ("floppy", floppy.name());
}

TEST(SlotInterface, SelectableOptionsNeedAnUnfixedSlotWithAUserOption)
{
	struct selectable_case
	{
		const char *name;
		bool user_option;
		bool internal_option;
		bool fixed;
		bool expected;
	};
	// One selectable option is enough, and internal ones beside it do no harm, but a fixed slot
	// offers no choice even when it has such an option.
	selectable_case const cases[] = {
		{ "empty", false, false, false, false },
		{ "user option", true, false, false, true },
		{ "user and internal", true, true, false, true },
		{ "internal only", false, true, false, false },
		{ "fixed with user option", true, false, true, false },
	};
	for (selectable_case const &c : cases)
	{
		mini_machine machine = slot_machine([&c] (slot_device &slot)
			{
				if (c.user_option)
					slot.option_add("hdd", TEST_HDD);
				if (c.internal_option)
					slot.option_add_internal("internal", TEST_HDD);
				slot.set_fixed(c.fixed);
			});
		EXPECT_EQ(c.expected, machine.device<slot_device>("slot").has_selectable_options()) << c.name;
	}
}

TEST(SlotInterface, ValidityReportsDefaultWithoutOption)
{
	// Building the configuration would already stop at such a default, so it
	// is set on the finished configuration.
	mini_machine bad = slot_machine([] (slot_device &slot) { slot.option_add("hdd", TEST_HDD); });
	// The option list holds only "hdd", so this name matches nothing. Nothing is plugged in again
	// at this point; the call only changes what the validity check sees.
	bad.device<slot_device>("slot").set_default_option("cdrom");
	emu_test::validation_result const result = emu_test::validate(bad.config());
	EXPECT_EQ(1, result.errors);
	EXPECT_NE(std::string::npos, result.report.find("Default option 'cdrom' does not correspond to any configured option\n")) << result.report;

	mini_machine good = slot_machine([] (slot_device &slot)
		{
			storage_options(slot);
			// An internal option is a valid default, although the user could not select it.
			slot.set_default_option("internal");
		});
	EXPECT_EQ(0, emu_test::validate(good.config()).errors);
}

TEST(SlotInterface, DefaultCardRunsAtTheSlotClockWithTheOptionSettings)
{
	// This is only an address to be told apart from others. It does not point to input defaults,
	// so it may be compared but must not be read through.
	static const input_device_default *const s_defaults = reinterpret_cast<const input_device_default *>(&SLOT_CLOCK);
	std::vector<device_t *> configured;
	device_t *current = nullptr;
	mini_machine machine = slot_machine([&] (slot_device &slot)
		{
			device_slot_interface::slot_option &hdd = slot.option_add("hdd", TEST_HDD);
			// An option takes the slot's default clock at the moment it is added. This one was
			// added before the change to half clock below, so its card runs at the full
			// SLOT_CLOCK; "half" is added after it and gets the derived value.
			EXPECT_EQ(0xff001001U, hdd.clock());
			// Each setter returns the option, which allows the chain. The last one stores a
			// callable that runs on the card while the configuration is built.
			hdd.default_bios("rev2").input_device_defaults(s_defaults).machine_config([&] (device_t *card)
				{
					configured.push_back(card);
					// Noted inside the callback because the value is gone afterwards: the
					// configuration's current device is the card here and null once building has
					// ended.
					current = card->mconfig().current_device();
				});
			slot.set_default_clock(DERIVED_CLOCK(1, 2));
			EXPECT_EQ(0xff001002U, slot.option_add("half", TEST_HDD).clock());
			slot.set_default_option("hdd");
		});

	slot_device &slot = machine.device<slot_device>("slot");
	// A card's tag is the slot's tag followed by the option's name.
	device_t &card = machine.device("slot:hdd");
	EXPECT_EQ(&card, slot.get_card_device());
	EXPECT_EQ(&TEST_HDD, &card.type());
	EXPECT_EQ(&slot, card.owner());
	EXPECT_EQ(SLOT_CLOCK, card.clock());
	EXPECT_EQ("rev2", card.default_bios_tag());
	EXPECT_EQ(s_defaults, card.input_defaults());
	// The callable must run exactly once, and for the card that ended up in the slot.
	ASSERT_EQ(1U, configured.size());
	EXPECT_EQ(&card, configured[0]);
	EXPECT_EQ(&card, current);
	EXPECT_EQ(nullptr, machine.config().current_device());
	EXPECT_TRUE(card.configured());
}

TEST(SlotInterface, SlotWithoutDefaultStaysEmpty)
{
	mini_machine machine = slot_machine([] (slot_device &slot) { storage_options(slot); });
	slot_device &slot = machine.device<slot_device>("slot");
	EXPECT_EQ(nullptr, slot.get_card_device());
	// Having options does not create any device. The slot gets a child only when one of them is
	// chosen.
	EXPECT_EQ(0, slot.subdevices().count());
}


// A system whose root adds one slot, built over options the test sets first.
class slot_driver_device : public driver_device
{
public:
	slot_driver_device(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	// The machine configuration creates the root device itself and passes only the constructor's
	// fixed arguments, so the default option travels through this static. It must be set before
	// the configuration is built.
	static inline const char *s_default = nullptr;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &slot = dynamic_cast<slot_device &>(config.device_add("slot", TEST_SLOT, SLOT_CLOCK));
		storage_options(slot);
		slot.option_add("bridge", TEST_BRIDGE);
		// May be null or empty; both leave the slot without a default.
		slot.set_default_option(s_default);
	}
};

DEFINE_DRIVER_TYPE(TEST_SLOT_DRIVER, slot_driver_device, "slotsys", "Slot Test System")

struct user_case
{
	const char *name;
	const char *default_option;
	std::vector<std::pair<const char *, const char *> > user;
	const char *card;      // tag of the card expected, null for none
	const char *fatal;     // or the configuration's fatal error
};

TEST(SlotInterface, MachineConfigPlugsTheUserOrDefaultCard)
{
	// A user's choice goes before the default, and an empty choice unplugs it. An internal option
	// works as the default, but naming it as the user gives the same error as an unknown name.
	// Slots inside a card are addressed by their full path, such as "slot:bridge:sub", without a
	// leading colon.
	std::vector<user_case> const cases = {
		{ "default", "hdd", { }, "slot:hdd", nullptr },
		{ "user choice", "hdd", { { "slot", "cdrom" } }, "slot:cdrom", nullptr },
		{ "user empties the slot", "hdd", { { "slot", "" } }, nullptr, nullptr },
		{ "no default", nullptr, { }, nullptr, nullptr },
		{ "empty default", "", { }, nullptr, nullptr },
		{ "internal default", "internal", { }, "slot:internal", nullptr },
		{ "user names internal", "hdd", { { "slot", "internal" } }, nullptr, "Unknown slot option 'internal' in slot 'slot'" },
		{ "user names unknown", "hdd", { { "slot", "zip" } }, nullptr, "Unknown slot option 'zip' in slot 'slot'" },
		{ "unknown default", "missing", { }, nullptr, "Unknown slot option 'missing' in slot 'slot'" },
		{ "nested default", "bridge", { }, "slot:bridge:sub:hdd", nullptr },
		{ "nested user choice", "bridge", { { "slot:bridge:sub", "cdrom" } }, "slot:bridge:sub:cdrom", nullptr },
		{ "nested unknown", "bridge", { { "slot:bridge:sub", "tape" } }, nullptr, "Unknown slot option 'tape' in slot 'slot:bridge:sub'" },
	};
	for (user_case const &c : cases)
	{
		SCOPED_TRACE(c.name);
		slot_driver_device::s_default = c.default_option;
		// Made anew for each case, so no choice of an earlier case carries over.
		emu_options options;
		for (auto const &[slot, card] : c.user)
			options.set_slot_option(slot, card);
		game_driver const driver{ TEST_SLOT_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "slotsys" };
		// Declared outside the callable so that the finished configuration is still there for the
		// checks below.
		std::unique_ptr<machine_config> config;
		std::string const fatal = fatal_text([&] { config = std::make_unique<machine_config>(driver, options); });
		if (c.fatal)
		{
			EXPECT_EQ(c.fatal, fatal);
			// The constructor threw, so config is still null and nothing below may run.
			continue;
		}
		// An empty text means that no fatal error was raised.
		ASSERT_EQ("", fatal);
		auto &slot = dynamic_cast<slot_device &>(*config->root_device().subdevice("slot"));
		if (!c.card)
		{
			EXPECT_EQ(nullptr, slot.get_card_device());
			continue;
		}
		// The path is relative to the root and, for the nested cases, runs through two slots.
		device_t *const card = config->root_device().subdevice(c.card);
		ASSERT_NE(nullptr, card);
		EXPECT_TRUE(card->configured());
		// The direct owner, which for a nested card is the bridge's inner slot and not the outer
		// one.
		auto *const owner = dynamic_cast<slot_device *>(card->owner());
		ASSERT_NE(nullptr, owner);
		EXPECT_EQ(card, owner->get_card_device());
		// The options keep the default clock, so each card runs at the rate of its own slot. For
		// "slot:bridge:sub:hdd" that is half of SLOT_CLOCK.
		EXPECT_EQ(owner->clock(), card->clock());
	}
	// The static outlives the test, so it is put back for whatever builds this driver next.
	slot_driver_device::s_default = nullptr;
}


// A folder with a plain image and a ZIP archive of two entries.
class SlotHookTest : public testing::Test
{
protected:
	void SetUp() override
	{
		m_dir.write("game.bin", "ZIPPED-DATA");
		m_dir.write("readme.txt", "notes");
		m_dir.write("plain.rom", "PLAIN-ROM");
		// The order of the names matters, as a bare archive opens its first entry and that must be
		// game.bin. Removing the loose files afterwards leaves the archive as their only source.
		// The steps are joined by &&, so a failure of any one fails the command.
		std::string const command = "cd " + vexo_test::quote(m_dir.path()) + " && zip -q -X sw.zip game.bin readme.txt && rm game.bin readme.txt";
		// A fatal failure in SetUp keeps the test body from running without its archive.
		ASSERT_TRUE(vexo_test::run(command).ok()) << command;
	}

	// what the callable saw of the image, and how often it ran
	struct probe
	{
		int calls = 0;
		std::string seen;
	};

	// Builds a callable that records its run in the probe and returns the given answer. It holds
	// the probe by reference, so the probe must outlive the hook that gets the callable.
	get_default_card_software_hook::get_hashfile_extrainfo_func callable(probe &p, bool answer)
	{
		return [&p, answer] (util::core_file &file, std::string &extrainfo)
			{
				++p.calls;
				char buffer[64] = { };
				// The file may have been read before, so reading starts again from the beginning.
				file.seek(0, 0);
				p.seen.assign(buffer, file.read(buffer, sizeof(buffer)));
				// Written whatever the answer is, which lets a test see that a refusal still hands
				// its text on.
				extrainfo = "extra for " + p.seen;
				return answer;
			};
	}

	std::string contents(const util::core_file &file)
	{
		// Seeking and reading change the file's position and need a non-const file, while the hook
		// gives out a const one.
		util::core_file &f = const_cast<util::core_file &>(file);
		char buffer[64] = { };
		f.seek(0, 0);
		// At most 64 bytes come back, enough for the short images written in SetUp.
		return std::string(buffer, f.read(buffer, sizeof(buffer)));
	}

	vexo_test::temp_dir m_dir;
};

TEST_F(SlotHookTest, OpensPlainFilesAndZipEntriesWithTheirExtension)
{
	struct path_case
	{
		std::string path;
		const char *contents;  // null: no image
		const char *type;
	};
	// The type is the extension without its dot. It comes from the image opened and not from the
	// path alone, so "absent.bin" and "absent.rom" give an empty type.
	std::vector<path_case> const cases = {
		{ m_dir / "sw.zip/game.bin", "ZIPPED-DATA", "bin" },
		{ m_dir / "sw.zip/readme.txt", "notes", "txt" },
		// a bare archive opens its first entry, whose name gives the type
		{ m_dir / "sw.zip", "ZIPPED-DATA", "bin" },
		{ m_dir / "plain.rom", "PLAIN-ROM", "rom" },
		{ m_dir / "sw.zip/absent.bin", nullptr, "" },
		{ m_dir / "absent.rom", nullptr, "" },
		{ "", nullptr, "" },
	};
	for (path_case const &c : cases)
	{
		SCOPED_TRACE(c.path);
		get_default_card_software_hook hook(c.path, get_default_card_software_hook::get_hashfile_extrainfo_func());
		EXPECT_EQ(c.type, hook.file_type());
		if (!c.contents)
		{
			EXPECT_FALSE(hook.image_file());
			continue;
		}
		// Stops the test before the null pointer would be read through.
		ASSERT_TRUE(hook.image_file());
		EXPECT_EQ(c.contents, contents(*hook.image_file()));
	}
}

TEST_F(SlotHookTest, HashfileExtrainfoConsultsTheCallableOnce)
{
	probe p;
	get_default_card_software_hook hook(m_dir / "sw.zip/game.bin", callable(p, true));
	// Making the hook opens the image but does not run the callable yet.
	EXPECT_EQ(0, p.calls);
	// The second round must give the same answer and text from what the hook kept. The "stale"
	// text set before each call shows that extrainfo is really written again.
	for (int round = 0; round < 2; ++round)
	{
		std::string extrainfo = "stale";
		EXPECT_TRUE(hook.hashfile_extrainfo(extrainfo));
		EXPECT_EQ("extra for ZIPPED-DATA", extrainfo);
	}
	EXPECT_EQ(1, p.calls);
	EXPECT_EQ("ZIPPED-DATA", p.seen);

	probe refused;
	get_default_card_software_hook no(m_dir / "plain.rom", callable(refused, false));
	std::string extrainfo;
	EXPECT_FALSE(no.hashfile_extrainfo(extrainfo));
	// A refusal is remembered as well: the second call does not ask again, and the callable's text
	// is still passed out with the false answer.
	EXPECT_FALSE(no.hashfile_extrainfo(extrainfo));
	EXPECT_EQ(1, refused.calls);
	EXPECT_EQ("extra for PLAIN-ROM", extrainfo);

	// With an image but no callable the answer is false, and the caller's old text is cleared.
	get_default_card_software_hook empty(m_dir / "plain.rom", get_default_card_software_hook::get_hashfile_extrainfo_func());
	extrainfo = "stale";
	EXPECT_FALSE(empty.hashfile_extrainfo(extrainfo));
	EXPECT_EQ("", extrainfo);
}

TEST_F(SlotHookTest, HookWithoutImageNeverRunsTheCallable)
{
	probe p;
	get_default_card_software_hook hook("", callable(p, true));
	EXPECT_FALSE(hook.image_file());
	std::string extrainfo;
	EXPECT_FALSE(hook.hashfile_extrainfo(extrainfo));
	// Both questions above were answered without an image, so the callable had nothing to look at
	// and was not run.
	EXPECT_EQ(0, p.calls);

	mini_machine machine = slot_machine([] (slot_device &slot) { storage_options(slot); });
	// The slot class does not override this function, so the interface's own version answers, with
	// no card to suggest.
	EXPECT_EQ("", machine.device<slot_device>("slot").get_default_card_software(hook));
}

} // anonymous namespace
