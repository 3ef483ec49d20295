// The machine configuration: adding, replacing and removing devices by tag,
// the scheduling bounds and layouts devices set, and the perfect quantum.
#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "toy_cpu.h"

#include "device/diexec.h"
#include "device/mconfig.h"
#include "video/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
using vexo_test::fatal_text;

// The type is declared ahead of the class and defined after it: the definition needs the complete
// class, and the constructor further down needs the name MC_PART.
DECLARE_DEVICE_TYPE(MC_PART, mc_part_device)

// A plain device whose configuration is whatever the test hands it, by tag.
class mc_part_device : public device_t
{
public:
	mc_part_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Static because parts are created by the configuration through their type, which leaves a
	// test no constructor argument to pass a function in. Parts of different tags share it, so the
	// functions tell devices apart by tag.
	static inline std::function<void (machine_config &, device_t &)> s_configure;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// Calling an empty std::function throws, so this check is what lets a part be added with
		// no guard alive; such a part adds nothing.
		if (s_configure)
			s_configure(config, *this);
	}
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(MC_PART, mc_part_device, "mc_part", "Configuration Test Part")

mc_part_device::mc_part_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MC_PART, tag, owner, clock)
{
}

// every part's configuration runs this while the guard lives
class part_configuration
{
public:
	// Guards do not nest: the destructor clears the function instead of restoring an earlier one.
	// A guard has to be made before the machine it is meant for, because configuration runs inside
	// the mini_machine constructor.
	explicit part_configuration(std::function<void (machine_config &, device_t &)> configure) { mc_part_device::s_configure = std::move(configure); }
	~part_configuration() { mc_part_device::s_configure = nullptr; }
};

device_t &add(machine_config &config, const char *tag) { return config.device_add(tag, MC_PART, 0); }

// Lists the direct children in list order, without grandchildren, so a comparison checks position
// as well as presence.
std::vector<std::string> children(const device_t &device)
{
	std::vector<std::string> result;
	for (const device_t &child : device.subdevices())
		result.emplace_back(child.basetag());
	return result;
}


TEST(MachineConfig, TagsResolveComponentByComponentFromTheBase)
{
	mini_machine m([] (machine_config &config, device_t &root)
	{
		// The root counts as the device being configured while its function runs. Once
		// construction is over there is none, which the null check below the lambda confirms.
		EXPECT_EQ(&root, config.current_device());
		add(config, "a");
		add(config, "a:b");
		// relative to the root being configured, and absolute
		EXPECT_STREQ(":a:b:c", add(config, "a:b:c").tag());
		EXPECT_STREQ(":a:d", add(config, ":a:d").tag());
	});
	EXPECT_EQ(nullptr, m.config().current_device());
	// The device a:b:c belongs to b, so it does not show among the children of a.
	EXPECT_EQ(std::vector<std::string>({ "b", "d" }), children(m.device("a")));

	// outside configuration the base is the root
	EXPECT_STREQ(":a:b:e", add(m.config(), "a:b:e").tag());

	struct row { const char *tag; const char *error; };
	// The machine is shared by the rows and each add must fail, so no row changes the tree for the
	// next. In the first row a exists and x does not; in the second the first component is already
	// missing. The last row repeats a tag taken during configuration and is reported by its full
	// tag.
	for (row const &r : std::vector<row>{
			{ ":a:x:c", "Could not find x when looking up path for device :a:x:c\n" },
			{ "q:b", "Could not find q when looking up path for device q:b\n" },
			{ "a:", "Device tag 'a:' ends without a name\n" },
			{ "a:b", "Can't add device ':a:b': the tag is already in use\n" } })
	{
		SCOPED_TRACE(r.tag);
		EXPECT_EQ(r.error, fatal_text([&] { add(m.config(), r.tag); }));
	}
	// The type makes an mc_part_device, which is not a screen_device. The mismatch is a
	// std::logic_error, unlike the fatal errors in the table.
	EXPECT_THROW(m.config().device_add<screen_device>("notascreen", MC_PART, 0), std::logic_error);
}

TEST(MachineConfig, ReplaceTakesThePlaceOrWarnsAndAppends)
{
	// Only b gets a child, so replacing b has a subtree to take away while a and c stay bare.
	part_configuration const parts([] (machine_config &config, device_t &device)
	{
		if (!std::strcmp(device.basetag(), "b"))
			add(config, "inner");
	});
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "b");
		add(config, "c");
	});
	// After the replacement this reference serves for its address alone; the object behind it must
	// not be touched.
	device_t &old_b = m.device("b");
	// the old device's subtree goes with it, cached lookup and all
	ASSERT_NE(nullptr, m.root().subdevice("b:inner"));

	osd_output_capture capture;
	// The new device has another type under the old tag. It must stand second, between a and c,
	// rather than at the end.
	device_t &cpu = m.config().device_replace("b", emu_test::TOY_CPU, 1'000'000);
	EXPECT_EQ(std::vector<std::string>({ "a", "b", "c" }), children(m.root()));
	EXPECT_EQ(&cpu, m.root().subdevice("b"));
	EXPECT_NE(&old_b, &cpu);
	EXPECT_EQ(&emu_test::TOY_CPU, &cpu.type());
	// The same lookup succeeded before the replacement, so a cached result that survived would
	// show up here as a non-null pointer.
	EXPECT_EQ(nullptr, m.root().subdevice("b:inner"));
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));

	// the tail keeps its place too
	m.config().device_replace("c", MC_PART, 0);
	EXPECT_EQ(std::vector<std::string>({ "a", "b", "c" }), children(m.root()));
	// Replacing the last child also has to move the end of the list to the new device. The append
	// of z below depends on that end being right.
	EXPECT_EQ(&m.device("c"), m.root().subdevices().last());

	// The replace() call turns the device_add after it into a replacement. With nothing at z to
	// replace, the add still goes through, at the end of the list, and leaves one warning.
	m.config().replace().device_add("z", MC_PART, 0);
	EXPECT_EQ("Warning: attempting to replace non-existent device 'z'\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(std::vector<std::string>({ "a", "b", "c", "z" }), children(m.root()));
}

TEST(MachineConfig, RemoveWarnsForNothingAndRefusesTheRootAndTheDeviceBeingConfigured)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b");
	});
	osd_output_capture capture;
	// A missing device is no fatal error: the call returns false and warns, while removing the
	// root stops with an error.
	EXPECT_FALSE(m.config().device_remove("nosuch"));
	EXPECT_EQ("Warning: attempting to remove non-existent device 'nosuch'\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ("Can't remove the root device ':'\n", fatal_text([&] { m.config().device_remove(":"); }));

	// a device cannot take itself or its owner away while it is configured
	part_configuration const parts([] (machine_config &config, device_t &device)
	{
		// Tags resolve from the device being configured, so the empty tag names the device itself
		// and "^" names its owner.
		if (!std::strcmp(device.basetag(), "self"))
			config.device_remove("");
		else if (!std::strcmp(device.basetag(), "child"))
			config.device_remove("^");
	});
	EXPECT_EQ("Can't remove mc_part device :self while it is being configured\n",
			fatal_text([] { mini_machine([] (machine_config &config, device_t &) { add(config, "self"); }); }));
	// The add of a has already returned when a:child is added. The refusal of a therefore rests on
	// the device being configured lying below it, not on a running its own configuration.
	EXPECT_EQ("Can't remove mc_part device :a while it is being configured\n",
			fatal_text([] { mini_machine([] (machine_config &config, device_t &) { add(config, "a"); add(config, "a:child"); }); }));
}

TEST(MachineConfig, RemovalLeavesNoCachedLookupOfTheDevice)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:x");
		add(config, "a:x:y");
		add(config, "b");
		add(config, "c");
		add(config, "c:d");
	});
	// These references are taken while the whole tree exists. After the removal x dangles, so the
	// lookups are then compared with null and not with x.
	device_t &a = m.device("a");
	device_t &b = m.device("b");
	device_t &d = m.device("c:d");
	device_t &x = m.device("a:x");

	// lookups from the owner, a sibling, a cousin and the root, and of a subdevice
	auto const lookups = [&] { return std::vector<device_t *>{ a.subdevice("x"), b.subdevice("^a:x"), d.subdevice("^^a:x"), m.root().subdevice("a:x"), d.subdevice(":a:x:y") }; };
	// The first round fills the caches of the devices asked. From b one "^" climbs to the root,
	// from c:d it takes two. The same five lookups run again after the removal.
	EXPECT_EQ(std::vector<device_t *>({ &x, &x, &x, &x, &m.device("a:x:y") }), lookups());

	EXPECT_TRUE(m.config().device_remove("a:x"));
	// Five nulls, one for each lookup. The last one asked for a:x:y, which goes together with its
	// owner x.
	EXPECT_EQ(std::vector<device_t *>(5, nullptr), lookups());
	EXPECT_EQ(std::vector<std::string>({ }), children(a));
}

TEST(MachineConfig, QuantumBoundsAndLayoutsBelongToTheDevicesThatSetThem)
{
	// Static, so that the captureless lambda can name them and their addresses hold for the whole
	// test. The layouts are told apart by address.
	static internal_layout const layout_p{ 1, 1, internal_layout::compression::NONE, nullptr };
	static internal_layout const layout_pp{ 2, 2, internal_layout::compression::ZLIB, nullptr };
	part_configuration const parts([] (machine_config &config, device_t &device)
	{
		// The full tag is compared because :p:r sits below :p, while :pp merely shares its first
		// letters.
		std::string const tag(device.tag());
		if (tag == ":p")
		{
			config.set_maximum_quantum(attotime::from_msec(1));
			// The second bound is looser on purpose: if both were kept, the smallest would be 1 ms
			// and the expected 2 ms would not come out.
			config.set_maximum_quantum(attotime::from_msec(2));
			config.set_default_layout(layout_p);
			// The configuration of r runs inside that of p, yet its 3 ms must be recorded under r
			// and leave the 2 ms of p alone.
			add(config, "r");
		}
		else if (tag == ":p:r")
			config.set_maximum_quantum(attotime::from_msec(3));
		else if (tag == ":pp")
		{
			config.set_maximum_quantum(attotime::from_msec(4));
			config.set_default_layout(layout_pp);
		}
		else if (tag == ":q")
			config.set_maximum_quantum(attotime::from_msec(5));
	});
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "p");
		add(config, "pp");
		add(config, "q");
	});
	machine_config &config = m.config();

	// a second bound from the same device replaces its first
	EXPECT_EQ(attotime::from_msec(2), config.maximum_quantum(attotime::from_hz(60)));
	// The argument is the starting value and the bounds can only lower it. At 60 Hz, about 16.7
	// ms, the 2 ms of p wins over 3, 4 and 5 ms; 500 us is already below them and comes back
	// unchanged.
	EXPECT_EQ(attotime::from_usec(500), config.maximum_quantum(attotime::from_usec(500)));
	ASSERT_EQ(2U, config.default_layouts().size());
	EXPECT_EQ(&layout_p, config.default_layouts().at(":p"));

	// the device and its subdevices go, the device whose tag merely begins alike stays
	config.device_remove("p");
	// With 2 ms and 3 ms gone, 4 ms is the smallest left. A bound of r left behind would give 3
	// ms, and matching tags by their first letters would drop pp too and give 5 ms.
	EXPECT_EQ(attotime::from_msec(4), config.maximum_quantum(attotime::from_hz(60)));
	ASSERT_EQ(1U, config.default_layouts().size());
	EXPECT_EQ(&layout_pp, config.default_layouts().at(":pp"));

	EXPECT_EQ("Maximum quantum can only be set during configuration\n", fatal_text([&] { config.set_maximum_quantum(attotime::zero); }));
}

TEST(MachineConfig, PerfectQuantumIsTheRootsToSetAndGuardsItsBase)
{
	struct row
	{
		const char *name;
		// An empty target names the board itself.
		const char *target;              // set relative to ":board" by the root
		bool from_board;                 // set while the board is configured instead
		// In both error fields an empty string means that the step must succeed.
		const char *configure_error;
		const char *lookup_error;
	};
	for (row const &r : std::vector<row>{
			{ "cpu", "cpu", false, "", "" },
			{ "by the board", "cpu", true,
				"Perfect quantum device can only be set by the root device (set to cpu relative to :board while configuring mc_part device :board)\n", "" },
			{ "missing", "nosuch", false, "", "Device nosuch relative to :board specified for perfect interleave is not present!\n" },
			{ "no execution", "", false, "", "Device :board (mc_part) specified for perfect interleave does not implement device_execute_interface!\n" } })
	{
		SCOPED_TRACE(r.name);
		part_configuration const parts([&r] (machine_config &config, device_t &device)
		{
			// The CPU is not an mc_part_device, so this function does not run for it. The board
			// has a CPU in each row, so "missing" fails on its target name alone.
			if (!std::strcmp(device.tag(), ":board"))
			{
				config.device_add("cpu", emu_test::TOY_CPU, 1'000'000);
				if (r.from_board)
					config.set_perfect_quantum(device, r.target);
			}
		});
		// Held by pointer because one row throws during construction; the pointer then stays null
		// and the row ends after the configuration check.
		std::unique_ptr<mini_machine> m;
		EXPECT_EQ(r.configure_error, fatal_text([&] {
			m = std::make_unique<mini_machine>([&r] (machine_config &config, device_t &)
			{
				// The board's own configuration, its CPU included, is finished when add returns,
				// so the root sets the target afterwards.
				device_t &board = add(config, "board");
				if (!r.from_board)
					config.set_perfect_quantum(board, r.target);
			});
		}));
		if (!m)
			continue;
		// A target that is absent or cannot execute passes configuration without complaint and is
		// reported when the device is asked for.
		if (*r.lookup_error)
		{
			EXPECT_EQ(r.lookup_error, fatal_text([&] { m->config().perfect_quantum_device(); }));
			continue;
		}
		EXPECT_EQ(m->device("board:cpu").interfaces().execute(), m->config().perfect_quantum_device());
	}

	mini_machine none([] (machine_config &, device_t &) { });
	// With no target set the answer is null, not an error.
	EXPECT_EQ(nullptr, none.config().perfect_quantum_device());
	EXPECT_EQ("Perfect quantum device can only be set during configuration (set to cpu relative to :)\n",
			fatal_text([&] { none.config().set_perfect_quantum(none.root(), "cpu"); }));
}

TEST(MachineConfig, RemovingThePerfectQuantumBaseOrItsOwnerIsRefused)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "board");
		// The setting is kept as a base device, sub, plus a tag relative to it. That is why sub
		// and its owner are protected below and the CPU is not.
		device_t &sub = add(config, "board:sub");
		config.device_add("board:sub:cpu", emu_test::TOY_CPU, 1'000'000);
		config.set_perfect_quantum(sub, "cpu");
	});
	EXPECT_EQ("Removing mc_part device :board:sub would make the perfect quantum device target invalid\n",
			fatal_text([&] { m.config().device_remove("board:sub"); }));
	// Replacing is refused like removing, even though the new device would take over the tag
	// :board.
	EXPECT_EQ("Removing mc_part device :board would make the perfect quantum device target invalid\n",
			fatal_text([&] { m.config().device_replace("board", MC_PART, 0); }));
	// The refusals must come before anything is taken apart, so the deepest device is still there
	// after both.
	ASSERT_NE(nullptr, m.root().subdevice("board:sub:cpu"));

	// the target may go; the base then finds nothing
	EXPECT_TRUE(m.config().device_remove("board:sub:cpu"));
	EXPECT_EQ("Device cpu relative to :board:sub specified for perfect interleave is not present!\n",
			fatal_text([&] { m.config().perfect_quantum_device(); }));
}

} // anonymous namespace
