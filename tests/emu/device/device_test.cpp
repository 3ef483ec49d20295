// Device types and registrar, the device tree and the device life cycle.
#include "emu_test_support.h"
#include "validity_capture.h"
#include "ioport_test_support.h"

#include "device/devcb.h"
#include "device/subtagmatch.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// what the hooks of the devices below did, in order
std::vector<std::string> g_hooks;

// The type object is declared ahead of its class so that constructors can name it;
// DEFINE_DEVICE_TYPE further down supplies the record itself.
DECLARE_DEVICE_TYPE(TEST_HOOKED, hooked_device)

class hooked_device : public emu_test::recording_device
{
public:
	// Delegates to the protected constructor with TEST_HOOKED. Derived classes that need their own
	// type call the protected one directly.
	hooked_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Starting a device may notify it of its clock as well, so tests compare against a count taken
	// after start, not against zero.
	int clock_changes = 0;
	// Counts attempts, including those that throw, so one missing pass leaves 2 here but a single
	// "start" in g_hooks.
	int starts = 0;
	int missing_passes = 0; // start throws for this many attempts; -1 for ever
	bool save_something = false;
	// device_rom_region() hands out a pointer into this vector, so a non-empty list has to finish
	// with a ROMENTRYTYPE_END entry, and changing the vector invalidates pointers returned
	// earlier.
	std::vector<tiny_rom_entry> roms;
	// Has no tag until a test calls set_tag() on it from the configuration callback.
	optional_device<device_t> finder{ *this };

protected:
	hooked_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
		: emu_test::recording_device(mconfig, type, tag, owner, clock)
	{
	}

	// An empty vector must be reported as nullptr, since there would be no end entry for a reader
	// to stop at.
	const tiny_rom_entry *device_rom_region() const override { return roms.empty() ? nullptr : roms.data(); }
	void device_validity_check(validity_checker &) const override { g_hooks.push_back(std::string(basetag()) + " validity"); }
	void device_start() override
	{
		// Must come before the throw below, or failed attempts would go uncounted.
		++starts;
		if (missing_passes)
		{
			// With 1, the first attempt drops it to 0 and throws, and the second gets through.
			// With -1 the value is non-zero but not positive, so it is never changed and the throw
			// repeats for ever.
			if (missing_passes > 0)
				--missing_passes;
			throw device_missing_dependencies();
		}
		// Reached only on the attempt that succeeds, so a rescheduled start does not register the
		// item twice.
		if (save_something)
			save_item(m_value, "m_value");
		g_hooks.push_back(std::string(basetag()) + " start");
	}
	void device_stop() override { g_hooks.push_back(std::string(basetag()) + " stop"); }
	void device_reset() override { g_hooks.push_back(std::string(basetag()) + " reset"); }
	void device_reset_after_children() override { g_hooks.push_back(std::string(basetag()) + " after-children"); }
	void device_pre_save() override { g_hooks.push_back(std::string(basetag()) + " pre-save"); }
	void device_post_load() override { g_hooks.push_back(std::string(basetag()) + " post-load"); }
	// Counted rather than logged, which is why the expected hook lists show "A clock" and "B
	// clock" but no line for the device itself.
	void device_clock_changed() override { ++clock_changes; }

private:
	// Exists to give save_item() something to register; its value is never used.
	u32 m_value = 0;
};

DEFINE_DEVICE_TYPE(TEST_HOOKED, hooked_device, "test_hooked", "Test Hooked Device")

hooked_device::hooked_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: hooked_device(mconfig, TEST_HOOKED, tag, owner, clock)
{
}

// A mix-in that logs its hooks under its own kind name.
template <int N>
class hook_interface : public device_interface
{
public:
	// The template argument has no effect on behaviour. It makes hook_interface<0> and
	// hook_interface<1> distinct classes, so one device can inherit both and an interface iterator
	// can tell them apart.
	hook_interface(device_t &device, const char *kind) : device_interface(device, kind) { }

protected:
	// The prefix is the kind passed to the constructor, which separates two mix-ins on the same
	// device. The hooks of hooked_device use the device's base tag instead.
	void log(const char *what) const { g_hooks.push_back(std::string(interface_type()) + " " + what); }
	void interface_validity_check(validity_checker &) const override { log("validity"); }
	void interface_pre_start() override { log("pre-start"); }
	void interface_post_start() override { log("post-start"); }
	void interface_pre_reset() override { log("pre-reset"); }
	void interface_post_reset() override { log("post-reset"); }
	void interface_pre_stop() override { log("pre-stop"); }
	void interface_post_stop() override { log("post-stop"); }
	void interface_pre_save() override { log("pre-save"); }
	void interface_post_load() override { log("post-load"); }
	void interface_clock_changed() override { log("clock"); }
	void interface_debug_setup() override { log("debug"); }
};

// Constructing it with an owner is enough to have the owner's validity check reach it; nothing in
// mixin_device calls it.
class test_callback : public devcb_base
{
public:
	explicit test_callback(device_t &owner) : devcb_base(owner) { }
	void validity_check(validity_checker &) const override { g_hooks.push_back("callback validity"); }
};

DECLARE_DEVICE_TYPE(TEST_MIXIN, mixin_device)

class mixin_device : public hooked_device, public hook_interface<0>, public hook_interface<1>
{
public:
	// The base class order puts A before B, and the expected hook sequences rely on that order.
	mixin_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	test_callback callback{ *this };
};

DEFINE_DEVICE_TYPE(TEST_MIXIN, mixin_device, "test_mixin", "Test Mix-in Device")

mixin_device::mixin_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: hooked_device(mconfig, TEST_MIXIN, tag, owner, clock)
	, hook_interface<0>(*this, "A")
	, hook_interface<1>(*this, "B")
{
}

// A device with a sound mix-in, which must register state.
DECLARE_DEVICE_TYPE(TEST_SOUND, sound_device)

class sound_device : public hooked_device, public hook_interface<0>
{
public:
	// The "sound" kind is what sets this apart from a plain hooked_device.
	// DevicesThatMustSaveState relies on it to have ':snd' checked while ':plain' is left alone.
	sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: hooked_device(mconfig, TEST_SOUND, tag, owner, clock)
		, hook_interface<0>(*this, "sound")
	{
	}
};

DEFINE_DEVICE_TYPE(TEST_SOUND, sound_device, "test_sound", "Test Sound Device")

device_t &add(machine_config &config, const char *tag, device_type type = TEST_HOOKED, u32 clock = 0)
{
	// The result is a plain device_t, so callers that set test fields cast it to the class
	// belonging to the type they passed.
	return config.device_add(tag, type, clock);
}

template <class T = hooked_device>
T &dev(mini_machine &m, const char *tag) { return m.device<T>(tag); }

} // anonymous namespace


//**************************************************************************
//  TYPES AND REGISTRAR
//**************************************************************************

namespace {

// The first and third records share names and class on purpose, so that nothing but identity can
// tell them apart. Static storage matters because the registrar links the records themselves
// through next().
constinit emu::detail::device_type_impl_base s_walk_types[3] = {
	{ emu::detail::device_tag_struct<hooked_device>{}, "walk_a", "Walk A", __FILE__ },
	{ emu::detail::device_tag_struct<hooked_device>{}, "walk_b", "Walk B", __FILE__ },
	{ emu::detail::device_tag_struct<hooked_device>{}, "walk_a", "Walk A", __FILE__ },
};

} // anonymous namespace

TEST(DeviceRegistrar, WalkVisitsEveryTypeOnceInOrder)
{
	// A nullptr result means the record was accepted without a conflict, even for the third one,
	// whose short name repeats the first.
	for (auto &type : s_walk_types)
		EXPECT_EQ(nullptr, emu::detail::device_registrar::register_device(type));
	// registering again changes nothing
	EXPECT_EQ(nullptr, emu::detail::device_registrar::register_device(s_walk_types[1]));

	std::vector<const emu::detail::device_type_impl_base *> walked;
	for (auto const &type : registered_device_types)
		walked.push_back(&type);
	// Guards the size() - 3 index below, which would wrap on a shorter list.
	ASSERT_GE(walked.size(), 3U);
	// Comparing addresses gives exactly one hit per record; comparing short names would find
	// "walk_a" twice.
	for (auto const &type : s_walk_types)
		EXPECT_EQ(1, std::count(walked.begin(), walked.end(), &type));
	// New records are appended at the tail, so these checks hold as long as nothing registers
	// another type after these three.
	EXPECT_EQ(&s_walk_types[0], walked[walked.size() - 3]);
	EXPECT_EQ(&s_walk_types[1], walked[walked.size() - 2]);
	EXPECT_EQ(&s_walk_types[2], walked.back());
	EXPECT_EQ(nullptr, walked.back()->next());
	// Stepping past the last record must give the same iterator as cend(), or a range-based loop
	// would not stop.
	EXPECT_EQ(registered_device_types.cend(), ++emu::detail::device_registrar::const_iterator(walked.back()));
}

TEST(DeviceRegistrar, RecordsCompareByIdentity)
{
	EXPECT_STREQ(s_walk_types[0].shortname(), s_walk_types[2].shortname());
	EXPECT_FALSE(s_walk_types[0] == s_walk_types[2]);
	EXPECT_TRUE(s_walk_types[0] == s_walk_types[0]);
	// The public name and the record made by the define macro must be one and the same object,
	// since equality goes by identity.
	EXPECT_TRUE(TEST_HOOKED == TEST_HOOKED_device_type_record);
	EXPECT_EQ(typeid(hooked_device), TEST_HOOKED.type());
	EXPECT_STREQ("test_hooked", TEST_HOOKED.shortname());
	EXPECT_STREQ("Test Hooked Device", TEST_HOOKED.fullname());
	EXPECT_NE(nullptr, std::strstr(TEST_HOOKED.source(), "device_test.cpp"));
}

TEST(DeviceRegistrar, FeatureBits)
{
	// 2097151 is 2^21 - 1, so bits 0 to 20 are set. DISK is bit 12, and WAN, at 2^20, is the top
	// bit of the mask. Adding a feature changes this number.
	EXPECT_EQ(2097151U, u32(device_feature::ALL));
	EXPECT_EQ(4096U, u32(device_feature::DISK));
	EXPECT_EQ(1048576U, u32(device_feature::WAN));
	// hooked_device declares no masks of its own, so the ones it inherits have to come out as
	// NONE.
	EXPECT_EQ(device_feature::NONE, TEST_HOOKED.unemulated_features());
	EXPECT_EQ(device_feature::NONE, TEST_HOOKED.imperfect_features());
}

namespace {

// These static functions hide the inherited ones, and the type record takes its masks from them.
// The class is never instantiated here; its record is all that is examined.
class flawed_device : public hooked_device
{
public:
	using hooked_device::hooked_device;
	static constexpr feature_type unemulated_features() { return feature::DISK; }
	static constexpr feature_type imperfect_features() { return feature::SOUND | feature::GRAPHICS; }
};

DEFINE_DEVICE_TYPE(TEST_FLAWED, flawed_device, "test_flawed", "Test Flawed Device")

} // anonymous namespace

TEST(DeviceRegistrar, FeatureMasksComeFromTheClass)
{
	EXPECT_EQ(device_feature::DISK, TEST_FLAWED_device_type_record.unemulated_features());
	EXPECT_EQ(u32(device_feature::SOUND) | u32(device_feature::GRAPHICS), u32(TEST_FLAWED_device_type_record.imperfect_features()));
}


//**************************************************************************
//  TREE
//**************************************************************************

TEST(DeviceTree, TagsOfRootAndChildren)
{
	// The callback fills in the configuration under the root device. A parent such as "a" is added
	// before "a:b", which then takes it as its owner.
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b");
	});
	EXPECT_STREQ(":", m.root().tag());
	EXPECT_STREQ(":a", m.device("a").tag());
	EXPECT_STREQ(":a:b", m.device("a:b").tag());
	EXPECT_STREQ("b", m.device("a:b").basetag());
	EXPECT_EQ(&m.device("a"), m.device("a:b").owner());
	EXPECT_EQ(nullptr, m.root().owner());
	EXPECT_TRUE(m.device("a:b").type() == TEST_HOOKED);
	EXPECT_STREQ("Test Hooked Device", m.device("a").name());
	EXPECT_STREQ("test_hooked", m.device("a").shortname());
	EXPECT_TRUE(m.device("a:b").configured());
}

TEST(DeviceTree, SubtagTable)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b");
	});
	device_t &b = m.device("a:b");
	// Tags are resolved from ":a:b". A leading colon makes a tag absolute, a leading ^ climbs one
	// level and stops at the root, and trailing colons are dropped, but a double colon in the
	// middle is kept. For example, "^^^x" climbs to ":a", then ":", stays there for the third ^,
	// and gives ":x".
	struct { const char *given; const char *full; } const cases[] = {
		{ "", ":a:b" },
		{ "^", ":a" },
		{ "^^", ":" },
		{ "^c", ":a:c" },
		{ "c", ":a:b:c" },
		{ ":x:y", ":x:y" },
		{ "c:", ":a:b:c" },
		{ ":", ":" },
		{ "^^^", ":" },
		{ "^^^x", ":x" },
		{ "c::", ":a:b:c" },
		{ "c:d", ":a:b:c:d" },
		{ "c::d", ":a:b:c::d" },
	};
	for (auto const &c : cases)
	{
		EXPECT_EQ(c.full, b.subtag(c.given)) << "tag '" << c.given << "'";
		// the comparison that builds no text agrees, near misses included
		EXPECT_TRUE(subtag_is(b, c.given, c.full)) << "tag '" << c.given << "'";
		// The near misses are an extra letter, an extra level, a lost leading colon, and a sibling
		// sharing the prefix ":a:b". Both results are compared instead of expecting false, so a
		// row need not promise that its near miss differs. substr(1) is valid because the shortest
		// full tag is ":".
		for (std::string const &other : { std::string(c.full) + "x", std::string(c.full) + ":x", std::string(c.full).substr(1), std::string(":a:bc") })
			EXPECT_EQ(b.subtag(c.given) == other, subtag_is(b, c.given, other)) << "tag '" << c.given << "' against '" << other << "'";
	}
	EXPECT_EQ(":c", m.root().subtag("c"));
	// Climbing from the root stays at the root, so the ^ has no effect.
	EXPECT_EQ(":c", m.root().subtag("^c"));
	EXPECT_TRUE(subtag_is(m.root(), "c", ":c"));
	EXPECT_TRUE(subtag_is(m.root(), "c:", ":c"));
	// The root's tag is already a colon, so joining a child must not add a second one.
	EXPECT_FALSE(subtag_is(m.root(), "c", "::c"));
	EXPECT_FALSE(subtag_is(m.root(), "c", "c"));
	// A sibling tag is resolved from the owner, here ":a". The root has no owner, so the next line
	// gets its tag back unchanged, without a leading colon.
	EXPECT_EQ(":a:x", b.siblingtag("x"));
	EXPECT_EQ("x", m.root().siblingtag("x"));
}

TEST(DeviceTree, SubdeviceLookups)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b");
		add(config, "cpu2");
	});
	device_t &a = m.device("a");
	device_t &b = m.device("a:b");
	// An empty tag and a null one both mean the device itself.
	EXPECT_EQ(&b, b.subdevice(""));
	EXPECT_EQ(&b, b.subdevice(nullptr));
	EXPECT_EQ(&a, b.subdevice("^"));
	EXPECT_EQ(&m.root(), b.subdevice("^^"));
	EXPECT_EQ(&m.root(), b.subdevice(":"));
	EXPECT_EQ(&b, a.subdevice("b"));
	// Repeats the lookup above on purpose: an answer that may now come from the cache must match
	// the first.
	EXPECT_EQ(&b, a.subdevice("b"));
	EXPECT_EQ(&b, m.root().subdevice(":a:b"));
	EXPECT_EQ(&m.device("cpu2"), b.siblingdevice("^cpu2"));
	// "cpu" is a prefix of "cpu2"; a lookup that compared only the length of the given tag would
	// wrongly match here.
	EXPECT_EQ(nullptr, m.root().subdevice("cpu"));
	EXPECT_EQ(nullptr, m.root().subdevice("cpu2:x"));
	EXPECT_EQ(nullptr, m.root().subdevice("a:b:c"));
	// plain relative tags with colons inside and after
	EXPECT_EQ(&b, m.root().subdevice("a:b"));
	EXPECT_EQ(&b, m.root().subdevice("a:b::"));
	EXPECT_EQ(&b, a.subdevice("b:"));
	// The empty part between the colons is not collapsed, in line with subtag() keeping "c::d" as
	// it stands.
	EXPECT_EQ(nullptr, m.root().subdevice("a::b"));
}

TEST(DeviceTree, MissesAreNotCachedAndRemovalClearsCaches)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
	});
	device_t &a = m.device("a");
	// This miss comes before the device is added. If it were remembered, the same lookup after the
	// addition would still answer nullptr.
	EXPECT_EQ(nullptr, a.subdevice("late"));
	device_t &late = add(m.config(), "a:late");
	EXPECT_EQ(&late, a.subdevice("late"));
	// Looks the device up from the root too, so that both devices may hold a cached pointer when
	// it is removed.
	EXPECT_EQ(&late, m.root().subdevice("a:late"));

	// after removal neither the owner's nor the root's cache may answer
	EXPECT_TRUE(m.config().device_remove("a:late"));
	// The removal has ended the life of the object behind "late", so a stale cache entry would be
	// a dangling pointer. The reference must not be used from here on either.
	EXPECT_EQ(nullptr, a.subdevice("late"));
	EXPECT_EQ(nullptr, m.root().subdevice("a:late"));
	EXPECT_FALSE(m.config().device_remove("a:late"));
	// the root has no owner to leave
	EXPECT_EQ("Can't remove the root device ':'\n", vexo_test::fatal_text([&] { m.config().device_remove(":"); }));
}

TEST(DeviceTree, NullTagIsALogicError)
{
	mini_machine m([] (machine_config &, device_t &) { });
	// Calls create() directly with a valid owner and a plain clock, leaving the null tag as the
	// odd argument.
	EXPECT_THROW(TEST_HOOKED.create(m.config(), nullptr, &m.root(), 0), std::logic_error);
}

TEST(DeviceTree, DerivedClocks)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "osc", TEST_HOOKED, 25'000'000);
		// A derived clock is a fraction of the owner's clock, so it follows the tree: 33,868,800
		// Hz gives 16,934,400 for "cd:half" and a third of that, 5,644,800, for its child.
		add(config, "osc:half", TEST_HOOKED, DERIVED_CLOCK(1, 2));
		add(config, "cd", TEST_HOOKED, 33'868'800);
		add(config, "cd:half", TEST_HOOKED, DERIVED_CLOCK(1, 2));
		add(config, "cd:half:third", TEST_HOOKED, DERIVED_CLOCK(1, 3));
		add(config, "big", TEST_HOOKED, 3'000'000'000U);
		add(config, "big:three_quarters", TEST_HOOKED, DERIVED_CLOCK(3, 4));
	});
	// The numerator 1 sits at bit 12 and the denominator 2 at bit 0, below a top byte of 0xFF.
	EXPECT_EQ(0xFF001002U, DERIVED_CLOCK(1, 2));
	device_t &half = m.device("osc:half");
	EXPECT_EQ(12'500'000U, half.clock());
	EXPECT_EQ(12'500'000U, half.unscaled_clock());
	// The configured clock keeps the encoded fraction while clock() and unscaled_clock() give the
	// resolved rate, so it can be worked out again when the owner changes.
	EXPECT_EQ(0xFF001002U, half.configured_clock());
	// 10^18 / 12,500,000 is 80,000,000,000 attoseconds, or 80 ns.
	EXPECT_EQ(ATTOSECONDS_PER_SECOND / 12'500'000, half.clock_period());

	device_t &cd = m.device("cd");
	EXPECT_EQ(16'934'400U, m.device("cd:half").clock());
	EXPECT_EQ(5'644'800U, m.device("cd:half:third").clock());
	// Scaling the owner leaves its unscaled clock alone but reaches down both derived levels:
	// 16,934,400 / 2 is 8,467,200, and a third of that is 2,822,400.
	cd.set_clock_scale(0.5);
	EXPECT_EQ(16'934'400U, cd.clock());
	EXPECT_EQ(33'868'800U, cd.unscaled_clock());
	EXPECT_EQ(8'467'200U, m.device("cd:half").clock());
	EXPECT_EQ(2'822'400U, m.device("cd:half:third").clock());

	// the product would wrap in 32 bits; the quotient fits
	EXPECT_EQ(2'250'000'000U, m.device("big:three_quarters").clock());
}

TEST(DeviceTree, DerivedClockFaultsAreFatal)
{
	vexo_test::expected_fatal_errors quiet;
	// The fault is raised while the machine configuration is being built, so constructing the
	// object is the whole test.
	auto build = [] (u32 ownerclock, u32 clock)
	{
		mini_machine m([ownerclock, clock] (machine_config &config, device_t &)
		{
			add(config, "owner", TEST_HOOKED, ownerclock);
			add(config, "owner:child", TEST_HOOKED, clock);
		});
	};
	EXPECT_THROW(build(1'000'000, DERIVED_CLOCK(1, 0)), emu_fatalerror);
	// 4,000,000,000 * 2 does not fit in 32 bits. The line after it doubles 2,000,000,000 to
	// 4,000,000,000, which is still below 4,294,967,295 and has to pass.
	EXPECT_THROW(build(4'000'000'000U, DERIVED_CLOCK(2, 1)), emu_fatalerror);
	EXPECT_NO_THROW(build(2'000'000'000U, DERIVED_CLOCK(2, 1)));

	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "owner", TEST_HOOKED, 1'000'000);
		add(config, "owner:child", TEST_HOOKED, DERIVED_CLOCK(2, 1));
	});
	// The root has no owner, so there is no clock to take a fraction of.
	EXPECT_THROW(m.root().set_clock(DERIVED_CLOCK(1, 2)), emu_fatalerror);
	// The new clock is fine for the owner itself; the fault comes from its child, whose 2/1
	// fraction would now be 8,000,000,000.
	EXPECT_THROW(m.device("owner").set_clock(4'000'000'000U), emu_fatalerror);
	EXPECT_THROW(m.device("owner:child").set_clock(DERIVED_CLOCK(3, 0)), emu_fatalerror);
}

TEST(DeviceTree, BiosChoice)
{
	auto bios = [] (const char *name, u8 number)
	{
		// The BIOS number is held in the top byte of the flags, so number 2 adds 0x02000000. The
		// cast to u32 comes before the shift because a u8 would be promoted to a signed int.
		return tiny_rom_entry{ name, nullptr, 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | (u32(number) << 24) };
	};
	tiny_rom_entry const region{ "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION };
	tiny_rom_entry const deflt{ "b", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS };
	tiny_rom_entry const end{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END };

	// Without a configured tag, a default entry in the ROM list wins, then the first BIOS; a list
	// with no BIOS entries gives 0. In the first row "b" is BIOS 2, so both expected numbers are
	// 2.
	struct { std::vector<tiny_rom_entry> roms; std::string tag; u8 selected; u8 deflt; } const cases[] = {
		{ { region, deflt, bios("a", 1), bios("b", 2), end }, "", 2, 2 },
		{ { region, bios("a", 1), bios("b", 2), end }, "", 1, 1 },
		{ { region, end }, "", 0, 0 },
		// a configured default comes after the BIOS entries it names
		{ { region, bios("a", 1), bios("b", 2), end }, "b", 2, 2 },
		// an unknown name falls back to the first BIOS
		{ { region, bios("a", 1), bios("b", 2), end }, "zz", 1, 1 },
	};
	for (auto const &c : cases)
	{
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			// The list and the tag are set inside the callback because the choice is part of the
			// configuration: it is read below without a machine being created.
			auto &device = static_cast<hooked_device &>(add(config, "board"));
			device.roms = c.roms;
			device.set_default_bios_tag(c.tag);
		});
		EXPECT_EQ(c.selected, m.device("board").system_bios()) << "default tag '" << c.tag << "'";
		EXPECT_EQ(c.deflt, m.device("board").default_bios()) << "default tag '" << c.tag << "'";
	}
}

TEST(DeviceTree, RomRegionVectorIsBuiltOnce)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		auto &device = static_cast<hooked_device &>(add(config, "board"));
		device.roms = { { "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION }, { nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };
	});
	auto &device = dev(m, "board");
	std::vector<rom_entry> const &roms = device.rom_region_vector();
	ASSERT_EQ(2U, roms.size());
	EXPECT_EQ("maincpu", roms[0].name());
	EXPECT_EQ(0x1000U, roms[0].length());
	EXPECT_EQ(ROMENTRYTYPE_END, roms[1].type());
	// Emptying the source makes device_rom_region() return nullptr. A rebuild would then give one
	// entry, so the same address and a size of 2 show that the first result was kept.
	device.roms.clear();
	EXPECT_EQ(&roms, &device.rom_region_vector());
	EXPECT_EQ(2U, device.rom_region_vector().size());
	// A device without ROMs still gets a terminator, so code walking the vector can rely on an end
	// entry.
	ASSERT_EQ(1U, m.device("").rom_region_vector().size());
	EXPECT_EQ(ROMENTRYTYPE_END, m.device("").rom_region_vector()[0].type());
}

TEST(DeviceTree, SearchpathThroughTheDriver)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b", TEST_MIXIN);
	});
	// The path holds the device's own short name followed by the system's. The owner in between is
	// left out, so ":a:b" does not list "test_hooked", and the root adds no name of its own.
	EXPECT_EQ(std::vector<std::string>({ "testsys" }), m.root().searchpath());
	EXPECT_EQ(std::vector<std::string>({ "test_hooked", "testsys" }), m.device("a").searchpath());
	EXPECT_EQ(std::vector<std::string>({ "test_mixin", "testsys" }), m.device("a:b").searchpath());
}

TEST(DeviceTree, ValidityOrderAndMalformedFinderTags)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		auto &device = static_cast<mixin_device &>(add(config, "dev", TEST_MIXIN));
		// A colon straight after the ^ makes this tag malformed, whereas "nothere" below is well
		// formed and simply matches no device.
		device.finder.set_tag(device, "^:x");
		auto &other = static_cast<hooked_device &>(add(config, "other"));
		other.finder.set_tag(other, "nothere");
	});
	osd_output_capture capture;
	g_hooks.clear();
	emu_test::capturing_checker valid;
	m.device("dev").validity_check(valid);
	// Callbacks come first, then the mix-ins in declaration order, then the device's own hook.
	EXPECT_EQ(std::vector<std::string>({ "callback validity", "A validity", "B validity", "dev validity" }), g_hooks);

	// Being optional excuses a missing target but not a bad tag, so this fails.
	EXPECT_FALSE(m.device("dev").findit(true));
	EXPECT_EQ("Malformed finder tag: ^:x\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// Cleared so that the next comparison sees only the text from the other finder.
	capture.clear();

	// an optional device finder that finds nothing still validates
	EXPECT_TRUE(m.device("other").findit(true));
	EXPECT_EQ("Optional device ':other:nothere' not found\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));

	capture.clear();
	emu_test::validation_result const result = emu_test::validate(m.config());
	// The single error is the malformed tag; the finder with the missing optional device must add
	// nothing to the count.
	EXPECT_EQ(1, result.errors);
	EXPECT_EQ("Test Mix-in Device device 'dev': Malformed finder tag: ^:x\n", result.report);
}

TEST(DeviceTree, Walks)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "a");
		add(config, "a:b", TEST_MIXIN);
		add(config, "a:b:c");
		add(config, "d", TEST_MIXIN);
	});
	std::vector<std::string> order;
	for (device_t &device : device_iterator(m.root()))
		order.push_back(device.tag());
	// Parents come before children, and a whole subtree is finished before the next sibling, so
	// ":a:b:c" precedes ":d".
	EXPECT_EQ(std::vector<std::string>({ ":", ":a", ":a:b", ":a:b:c", ":d" }), order);

	order.clear();
	// Depth is counted from the starting device: ":a" is level 0 and ":a:b" level 1, while
	// ":a:b:c" at level 2 is cut off.
	for (device_t &device : device_iterator(m.device("a"), 1))
		order.push_back(device.tag());
	EXPECT_EQ(std::vector<std::string>({ ":a", ":a:b" }), order);

	EXPECT_EQ(5, device_iterator(m.root()).count());
	EXPECT_EQ(2, device_type_iterator<mixin_device>(m.root()).count());
	// Matching goes by the device's type, not by C++ inheritance. Both mixin_device objects also
	// derive from hooked_device, so a class test would give 4 instead of 2.
	EXPECT_EQ(2, device_type_iterator<hooked_device>(m.root()).count());
	EXPECT_STREQ(":a:b", device_type_iterator<mixin_device>(m.root()).first()->tag());
	// Interfaces are matched by class, so the two mixin_device objects count and the plain devices
	// do not.
	EXPECT_EQ(2, device_interface_iterator<hook_interface<1> >(m.root()).count());
	EXPECT_EQ(1, device_interface_iterator<hook_interface<1> >(m.device("a")).count());
	EXPECT_EQ(2, m.device("a:b").interfaces().count());
	EXPECT_STREQ("A", m.device("a:b").interfaces().first()->interface_type());
}


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

TEST(DeviceLifeCycle, HookOrder)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev", TEST_MIXIN, 1000);
		add(config, "dev:child");
	});
	// Creates the machine first, then clears the log, so that anything logged during creation
	// stays out of the start sequence.
	m.machine();
	g_hooks.clear();
	m.start();
	// The pre-start hooks run before the device's own start and the post-start hooks after it. The
	// clock notification comes last, and the child starts once its parent is done.
	EXPECT_EQ(std::vector<std::string>({ "A pre-start", "B pre-start", "dev start", "A post-start", "B post-start", "A clock", "B clock", "child start" }), g_hooks);
	EXPECT_TRUE(m.device("dev").started());

	g_hooks.clear();
	m.reset();
	// Reset nests: the child finishes completely, its after-children step included, before the
	// parent's after-children step, and the parent's post-reset hooks close the sequence.
	EXPECT_EQ(std::vector<std::string>({ "A pre-reset", "B pre-reset", "dev reset", "child reset", "child after-children", "dev after-children", "A post-reset", "B post-reset" }), g_hooks);

	g_hooks.clear();
	m.presave();
	m.postload();
	// Both directions run parent first, with the mix-ins before the device's own hook.
	EXPECT_EQ(std::vector<std::string>({ "A pre-save", "B pre-save", "dev pre-save", "child pre-save", "A post-load", "B post-load", "dev post-load", "child post-load" }), g_hooks);

	g_hooks.clear();
	m.stop();
	// Stopping also goes parent first, so the parent has already stopped when the child's stop
	// hook runs.
	EXPECT_EQ(std::vector<std::string>({ "A pre-stop", "B pre-stop", "dev stop", "A post-stop", "B post-stop", "child stop" }), g_hooks);
	EXPECT_FALSE(m.device("dev").started());
	EXPECT_FALSE(m.device("dev").has_running_machine());
}

TEST(DeviceLifeCycle, MissingDependenciesRetryEveryStep)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		// The first attempt runs both pre-start hooks and then throws, so no post-start follows.
		// Once rescheduled, the device repeats the pre-start hooks, which therefore have to cope
		// with being called more than once.
		static_cast<mixin_device &>(add(config, "dev", TEST_MIXIN)).missing_passes = 1;
		add(config, "other");
	});
	m.machine();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	g_hooks.clear();
	m.start();
	EXPECT_EQ(2, std::count(g_hooks.begin(), g_hooks.end(), "A pre-start"));
	EXPECT_EQ(2, std::count(g_hooks.begin(), g_hooks.end(), "B pre-start"));
	EXPECT_EQ(1, std::count(g_hooks.begin(), g_hooks.end(), "A post-start"));
	EXPECT_EQ(2, dev<mixin_device>(m, "dev").starts);
	EXPECT_TRUE(m.device("dev").started());
	// Rescheduling one device must not restart another that is already running.
	EXPECT_EQ(1, dev(m, "other").starts);
	std::string const verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_NE(std::string::npos, verbose.find("Starting Test Mix-in Device ':dev'\n  (missing dependencies; rescheduling)\n"));
	EXPECT_NE(std::string::npos, verbose.find("Starting Test Hooked Device ':other'\n"));
}

TEST(DeviceLifeCycle, CircularDependencyIsFatal)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		// This device never gets through its start, so without the check for a dependency circle
		// the retries would have no end.
		static_cast<hooked_device &>(add(config, "dev")).missing_passes = -1;
	});
	m.machine();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
	try
	{
		m.start();
		FAIL() << "no error";
	}
	catch (const emu_fatalerror &e)
	{
		EXPECT_STREQ("Circular dependency in device startup!", e.what());
	}
	EXPECT_FALSE(m.device("dev").started());
}

TEST(DeviceLifeCycle, DevicesThatMustSaveState)
{
	vexo_test::expected_fatal_errors quiet;
	// A missing registration is fatal only when the machine claims save support. Without that flag
	// it yields a log line if logging is on, and otherwise nothing.
	struct { bool supports_save; bool logging; bool saves; bool fatal; } const cases[] = {
		{ false, false, false, false },
		{ false, true, false, false },
		{ true, true, false, true },
		{ true, false, true, false },
	};
	for (auto const &c : cases)
	{
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			static_cast<hooked_device &>(add(config, "snd", TEST_SOUND)).save_something = c.saves;
			// Registers nothing either, but it has no sound mix-in, so no case expects a complaint
			// about it.
			add(config, "plain");
		}, c.supports_save ? machine_flags::SUPPORTS_SAVE : machine_flags::NONE);
		if (c.logging)
			m.enable_logging();
		m.machine();
		if (c.fatal)
		{
			try
			{
				m.start();
				// Records the failure without leaving the test, so the log check and the remaining
				// cases still run.
				ADD_FAILURE() << "no error";
			}
			catch (const emu_fatalerror &e)
			{
				EXPECT_STREQ("Device ':snd' did not register any state to save!\n", e.what());
			}
		}
		else
		{
			EXPECT_NO_THROW(m.start());
		}
		// Independent of the fatal column: in the third case the line is logged before the error
		// is thrown, so both are expected.
		std::vector<std::string> const expected_log = (c.logging && !c.saves)
				? std::vector<std::string>{ "[:snd] Device did not register any state to save!\n" }
				: std::vector<std::string>{ };
		EXPECT_EQ(expected_log, m.log());
	}
}

TEST(DeviceLifeCycle, StartRegistersTheClockState)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev", TEST_HOOKED, 1234);
	});
	m.machine();
	m.start();
	std::vector<std::string> names;
	// Each text holds the item name and its size in bytes. m_value is absent because
	// save_something was left false.
	for (auto const &entry : emu_test::saved_items(m.machine().save(), "test_hooked", ":dev"))
		names.push_back(entry.item + "/" + std::to_string(entry.size) + "/test_hooked");
	EXPECT_EQ(std::vector<std::string>({ "m_clock/4/test_hooked", "m_unscaled_clock/4/test_hooked", "m_clock_scale/8/test_hooked" }), names);
}

TEST(DeviceLifeCycle, DebuggerStateFollowsTheFlag)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev", TEST_MIXIN);
	});
	// Has to be set before the start, which is when the debug object and the "A debug" hook come
	// about; stopping takes the object away again.
	m.machine().debug_flags = DEBUG_FLAG_ENABLED;
	g_hooks.clear();
	m.start();
	ASSERT_NE(nullptr, m.device("dev").debug());
	EXPECT_EQ(&m.device("dev"), &m.device("dev").debug()->device());
	EXPECT_EQ(1, std::count(g_hooks.begin(), g_hooks.end(), "A debug"));
	m.stop();
	EXPECT_EQ(nullptr, m.device("dev").debug());
}

TEST(DeviceLifeCycle, ClockChangesNotifyOnlyStartedDevices)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev", TEST_HOOKED, 1000);
	});
	auto &device = dev(m, "dev");
	// The device has not started yet, so the clock changes without a notification.
	device.set_unscaled_clock(2000);
	EXPECT_EQ(0, device.clock_changes);
	m.machine();
	m.start();
	// Taken after the start because starting can itself notify the device of its clock.
	int const base = device.clock_changes;
	device.set_unscaled_clock(3000);
	// Setting the same value again is not a change, so the two calls together add one
	// notification. The same goes for setting the scale to 1.0, which it already has.
	device.set_unscaled_clock(3000);
	EXPECT_EQ(base + 1, device.clock_changes);
	device.set_clock_scale(1.0);
	EXPECT_EQ(base + 1, device.clock_changes);
	device.set_clock_scale(2.0);
	EXPECT_EQ(base + 2, device.clock_changes);
	EXPECT_EQ(6000U, device.clock());
	// The scale of 2.0 outlives a new clock, so 500 configured gives 1000 effective.
	device.set_clock(500);
	EXPECT_EQ(500U, device.configured_clock());
	EXPECT_EQ(1000U, device.clock());
}

TEST(DeviceLifeCycle, ClockConversions)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev");
	});
	device_t &device = m.device("dev");
	// Three clocks at 4 Hz take 0.75 seconds, and 2,500,000 at 1 MHz take 2.5. A stopped clock
	// gives attotime::never, as its clocks never elapse.
	struct { u32 clock; u64 clocks; attotime expected; } const to_time[] = {
		{ 3, 3, attotime(1, 0) },
		{ 4, 3, attotime(0, 750'000'000'000'000'000) },
		{ 0, 3, attotime::never },
		{ 1'000'000, 2'500'000, attotime(2, 500'000'000'000'000'000) },
	};
	for (auto const &c : to_time)
	{
		device.set_unscaled_clock(c.clock);
		EXPECT_EQ(c.expected, device.clocks_to_attotime(c.clocks)) << c.clock << " Hz, " << c.clocks << " clocks";
	}
	// The result is rounded down. At 3 Hz a clock lasts 333,333,333,333,333,333 attoseconds, so
	// two need ...666; the duration here ends in ...665, one short, and counts as 1. A stopped
	// clock counts 0.
	struct { u32 clock; attotime duration; u64 expected; } const to_clocks[] = {
		{ 2, attotime(1, 500'000'000'000'000'000), 3 },
		{ 0, attotime(1, 500'000'000'000'000'000), 0 },
		{ 3, attotime(0, 666'666'666'666'666'665), 1 },
	};
	for (auto const &c : to_clocks)
	{
		device.set_unscaled_clock(c.clock);
		EXPECT_EQ(c.expected, device.attotime_to_clocks(c.duration)) << c.clock << " Hz";
	}
}

namespace {

// Its four bytes are saved as one item of size 4, not as two halves.
union test_pair
{
	u32 d;
	u16 w[2];
};

// Laid out as 2 + 1 + 1 + 6 + 2 = 12 bytes. The stride expected for its members is derived from
// this size, so a change here changes that column.
struct voice
{
	u16 pitch;
	u8 flags;
	u8 pad;
	u16 taps[3];
	u16 spare;
};

} // anonymous namespace

TEST(DeviceLifeCycle, SaveItemForms)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev");
	});
	m.machine();
	device_t &device = m.device("dev");
	u16 scalar = 0;
	s8 array[10] = { };
	test_pair pairs[32] = { };
	// The address of its data is what gets registered, so the vector must not be resized
	// afterwards.
	std::vector<u16> vec(100);
	voice voices[16] = { };
	std::unique_ptr<u8[]> owned(new u8[64]);
	u32 *raw = nullptr;
	u32 rawstore[5] = { };
	raw = rawstore;
	attotime when;
	u32 grid[2][3] = { };

	device.save_item(scalar, "scalar");
	device.save_item(array, "array");
	device.save_item(pairs, "pairs");
	device.save_item(vec, "vec");
	device.save_item(voices, &voice::pitch, "pitch");
	// The last argument is the item index. It shows up in the full name, here
	// "test_hooked/:dev/2/taps", and keeps equal names apart.
	device.save_item(voices, &voice::taps, "taps", 2);
	// A pointer carries no length, so the element count has to be passed in.
	device.save_pointer(owned, "owned", 64);
	device.save_pointer(raw, "raw", 5);
	device.save_item(when, "when");
	device.save_item(grid, "grid");

	struct expected_entry { const char *name; const void *data; u32 size, count, blockcount, stride; u32 index; };
	// Stride is counted in elements, not bytes: voice takes 12 bytes, so a u16 member repeats
	// every 6. "taps" is 16 blocks of 3 elements. The 2 by 3 grid is flattened to 6, and an
	// attotime becomes two entries, attoseconds first.
	expected_entry const expected[] = {
		{ "scalar", &scalar, 2, 1, 1, 0, 0 },
		{ "array", array, 1, 10, 1, 0, 0 },
		{ "pairs", pairs, 4, 32, 1, 0, 0 },
		{ "vec", vec.data(), 2, 100, 1, 0, 0 },
		{ "pitch", &voices[0].pitch, 2, 1, 16, 6, 0 },
		{ "taps", &voices[0].taps, 2, 3, 16, 6, 2 },
		{ "owned", owned.get(), 1, 64, 1, 0, 0 },
		{ "raw", rawstore, 4, 5, 1, 0, 0 },
		{ "when.attoseconds", &when.m_attoseconds, 8, 1, 1, 0, 0 },
		{ "when.seconds", &when.m_seconds, 4, 1, 1, 0, 0 },
		{ "grid", grid, 4, 6, 1, 0, 0 },
	};
	std::vector<emu_test::saved_item> const entries = emu_test::saved_items(device);
	// Stops the test on a mismatch, since the loop indexes both lists and goes by registration
	// order.
	ASSERT_EQ(std::size(expected), entries.size());
	for (std::size_t i = 0; i < entries.size(); ++i)
	{
		SCOPED_TRACE(expected[i].name);
		EXPECT_EQ(expected[i].name, entries[i].item);
		EXPECT_EQ(expected[i].data, entries[i].data);
		EXPECT_EQ(expected[i].size, entries[i].size);
		EXPECT_EQ(expected[i].count, entries[i].count);
		EXPECT_EQ(expected[i].blockcount, entries[i].blockcount);
		EXPECT_EQ(expected[i].stride, entries[i].stride);
		EXPECT_EQ(expected[i].index, entries[i].index);
		// The index is part of the name and is written in hexadecimal.
		EXPECT_EQ(util::string_format("test_hooked/:dev/%X/%s", expected[i].index, expected[i].name), entries[i].name);
	}
}

TEST(DeviceLifeCycle, Timers)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev");
	});
	m.machine();
	m.start();
	auto &device = dev(m, "dev");
	int marker = 0;
	emu_timer *const periodic = device.timer_alloc(7, &marker);
	ASSERT_NE(nullptr, periodic);
	EXPECT_FALSE(periodic->enabled());
	// First expiry after 10 ms, parameter 3, then a repeat every 10 ms. An allocated timer stays
	// disabled until it is adjusted.
	periodic->adjust(attotime::from_msec(10), 3, attotime::from_msec(10));
	device.timer_set(attotime::from_msec(15), 9, 42, nullptr);
	// 25 ms covers the periodic timer at 10 and 20 and the one-shot at 15, but not the periodic
	// one at 30, so three events fire in that order.
	m.advance(attotime::from_msec(25));

	ASSERT_EQ(3U, device.fired.size());
	EXPECT_EQ(7U, device.fired[0].id);
	EXPECT_EQ(3, device.fired[0].param);
	EXPECT_EQ(&marker, device.fired[0].ptr);
	EXPECT_EQ(attotime::from_msec(10), device.fired[0].when);
	EXPECT_EQ(9U, device.fired[1].id);
	EXPECT_EQ(42, device.fired[1].param);
	EXPECT_EQ(attotime::from_msec(15), device.fired[1].when);
	EXPECT_EQ(7U, device.fired[2].id);
	EXPECT_EQ(attotime::from_msec(20), device.fired[2].when);
	// Time moves on to the requested end, not merely to the last timer at 20 ms.
	EXPECT_EQ(attotime::from_msec(25), m.machine().scheduler().time());
	// the one-shot timer is gone, the periodic one stays armed
	int timers = 0;
	// Counts by owning device because the scheduler's list may hold timers of others.
	for (const emu_timer *timer = m.machine().scheduler().first_timer(); timer; timer = timer->next())
		timers += (timer->device() == &device) ? 1 : 0;
	EXPECT_EQ(1, timers);
	EXPECT_TRUE(periodic->enabled());
}

namespace {

// counts how often it is formatted
struct format_counter
{
	// A pointer, because the counter reaches the stream operator as a const reference and still
	// has to be incremented.
	int *count;
};

std::ostream &operator<<(std::ostream &stream, const format_counter &counter)
{
	++*counter.count;
	return stream << "counted";
}

} // anonymous namespace

TEST(DeviceLifeCycle, LogerrorFormatsOnlyWhenLogging)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev");
	});
	device_t &device = m.device("dev");
	int formatted = 0;
	// Called before a machine exists, and again below with a running machine that does not log.
	// Neither call may format its arguments.
	device.logerror("%s\n", format_counter{ &formatted });
	m.machine();
	m.start();
	device.logerror("%s\n", format_counter{ &formatted });
	EXPECT_EQ(0, formatted);
	EXPECT_TRUE(m.log().empty());

	m.enable_logging();
	device.logerror("a long first line %d %s\n", 12345, format_counter{ &formatted });
	// A short line straight after a long one would show leftover text if the buffer were not reset
	// or cut to length.
	device.logerror("short %d\n", 5);
	EXPECT_EQ(1, formatted);
	EXPECT_EQ(std::vector<std::string>({ "[:dev] a long first line 12345 counted\n", "[:dev] short 5\n" }), m.log());
}

TEST(DeviceLifeCycle, LookupsThroughTheMachine)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add(config, "dev");
	});
	device_t &device = m.device("dev");
	// Before the machine is created there is nothing to search, so the lookups have to answer
	// nullptr or an empty string.
	EXPECT_EQ(nullptr, device.memregion("rgn"));
	EXPECT_EQ("", device.parameter("p"));

	running_machine &machine = m.machine();
	// Objects are created under full tags and found below by tags relative to ":dev", so "rgn"
	// becomes ":dev:rgn" and "^shared" climbs to ":shared".
	memory_region *const region = machine.memory().region_alloc(":dev:rgn", 16, 1, ENDIANNESS_LITTLE);
	memory_share *const share = machine.memory().share_alloc(":shared", 8, 4, ENDIANNESS_LITTLE, nullptr);
	memory_bank *const bank = machine.memory().bank_alloc(":dev:bank");
	// This reference is the entry inside the port list, so assigning to it on the next line hands
	// the port over to the list.
	auto &port = machine.ioport().ports()[":dev:IN0"];
	port = emu_test::fixed_port(device, ":dev:IN0", 0x5a);
	machine.parameters().add(":dev:p", "text");

	EXPECT_EQ(region, device.memregion("rgn"));
	EXPECT_EQ(share, device.memshare("^shared"));
	EXPECT_EQ(bank, device.membank("bank"));
	EXPECT_EQ(port.get(), device.ioport("IN0"));
	EXPECT_EQ("text", device.parameter("p"));
	EXPECT_EQ(nullptr, device.membank("other"));
	EXPECT_EQ("", device.parameter("q"));
}
