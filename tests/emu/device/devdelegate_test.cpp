// Device delegates: tags taken relative to the device being configured,
// resolution to the target device when the tree exists, and its failures.
#include "device/devdelegate.h"

#include "emu_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

class target_device;
class caller_device;
class outer_device;

// Answers with its own tag, so a call shows which device it reached.
class target_device : public device_t
{
public:
	target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	std::string describe(int x) { return std::string(tag()) + "/" + std::to_string(x); }

protected:
	void device_start() override { }
};

// Holds the delegate under test.
class caller_device : public device_t
{
public:
	caller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	std::string own(int x) { return std::string("own ") + tag() + "/" + std::to_string(x); }

	emu::device_delegate<std::string (int)> m_callback;

protected:
	void device_start() override { }
};

// Adds a caller as :a:c from its own configuration, aiming the caller's
// delegate at ^b, and a decoy :a:b that a tag taken relative to the caller
// itself would reach instead.
class outer_device : public device_t
{
public:
	outer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_add_mconfig(machine_config &config) override;
	void device_start() override { }
};

constinit emu::detail::device_type_impl_base DLG_TARGET{
		emu::detail::device_tag_struct<target_device>{}, "dlgtarget", "Delegate Target", __FILE__ };
constinit emu::detail::device_type_impl_base DLG_CALLER{
		emu::detail::device_tag_struct<caller_device>{}, "dlgcaller", "Delegate Caller", __FILE__ };
constinit emu::detail::device_type_impl_base DLG_OUTER{
		emu::detail::device_tag_struct<outer_device>{}, "dlgouter", "Delegate Outer", __FILE__ };

target_device::target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DLG_TARGET, tag, owner, clock)
{
}

caller_device::caller_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DLG_CALLER, tag, owner, clock)
	, m_callback(*this)
{
}

outer_device::outer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DLG_OUTER, tag, owner, clock)
{
}

void outer_device::device_add_mconfig(machine_config &config)
{
	auto &caller = static_cast<caller_device &>(config.device_add("c", DLG_CALLER, 0));
	caller.m_callback.set_tag("^b");
	caller.m_callback.set(&target_device::describe, "target_device::describe");
	config.device_add("b", DLG_TARGET, 0);
}

// :a (with :a:c and :a:b), then :b, which does not exist yet while :a is configured
void add_outer_then_target(machine_config &config, device_t &)
{
	config.device_add("a", DLG_OUTER, 0);
	config.device_add("b", DLG_TARGET, 0);
}

TEST(DeviceDelegate, CaretTagSetWhileConfiguringResolvesFromThatDevice)
{
	emu_test::mini_machine mini(add_outer_then_target);
	auto &caller = mini.device<caller_device>(":a:c");
	auto &callback = caller.m_callback;

	auto const [base, tag] = callback.finder_target();
	EXPECT_EQ(&mini.device(":a"), &base);
	EXPECT_STREQ("^b", tag);
	EXPECT_STREQ("^b", callback.finder_tag());
	EXPECT_STREQ("target_device::describe", callback.name());
	EXPECT_FALSE(callback.has_object());

	EXPECT_EQ(&mini.device(":b"), &callback.bound_object());
	callback.resolve();
	ASSERT_TRUE(callback.has_object());
	EXPECT_EQ(":b/5", callback(5));

	// a second resolve keeps the binding
	callback.resolve();
	EXPECT_EQ(":b/6", callback(6));
}

TEST(DeviceDelegate, NoTagBindsToBaseDevice)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) { config.device_add("c", DLG_CALLER, 0); });
	auto &caller = mini.device<caller_device>(":c");
	auto &callback = caller.m_callback;
	EXPECT_EQ(nullptr, callback.finder_tag());
	EXPECT_TRUE(callback.isnull());

	callback.set(&caller_device::own, "caller_device::own");
	EXPECT_EQ(&caller, &callback.bound_object());
	callback.resolve();
	EXPECT_EQ("own :c/1", callback(1));

	// the empty tag means the base device too
	emu::device_delegate<std::string (int)> self(caller);
	self.set(&caller_device::own, "caller_device::own");
	self.set_tag(caller, DEVICE_SELF);
	self.resolve();
	EXPECT_EQ("own :c/2", self(2));
}

TEST(DeviceDelegate, ExplicitBaseAndObject)
{
	emu_test::mini_machine mini(add_outer_then_target);
	auto &caller = mini.device<caller_device>(":a:c");
	emu::device_delegate<std::string (int)> callback(caller);

	callback.set(&target_device::describe, "target_device::describe");
	callback.set_tag(mini.device(":a"), "b");
	EXPECT_EQ(&mini.device(":a:b"), &callback.bound_object());

	callback.set_tag(mini.device(":b"));
	EXPECT_EQ(&mini.device(":b"), &callback.bound_object());

	// the tag given with the function is relative to the base: no device is being configured now
	callback.set(":a:b", &target_device::describe, "target_device::describe");
	callback.resolve();
	EXPECT_EQ(":a:b/3", callback(3));

	// a copy keeps base, tag, name and binding
	emu::device_delegate<std::string (int)> const copy(callback);
	EXPECT_STREQ(":a:b", copy.finder_tag());
	EXPECT_STREQ("target_device::describe", copy.name());
	EXPECT_EQ(":a:b/4", copy(4));

	// a tag built at run time stays when its text goes
	emu::device_delegate<std::string (int)> built(caller);
	{
		std::string tag(":a:");
		tag += 'b';
		built.set(tag.c_str(), &target_device::describe, "target_device::describe");
		tag.assign(40, 'x');
	}
	EXPECT_STREQ(":a:b", built.finder_tag());
	EXPECT_EQ(&mini.device(":a:b"), &built.bound_object());
}

TEST(DeviceDelegate, MissingTargetIsFatalAtResolution)
{
	vexo_test::expected_fatal_errors quiet;
	// configured from the root's configuration, so relative to the root
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		auto &caller = static_cast<caller_device &>(config.device_add("c", DLG_CALLER, 0));
		caller.m_callback.set("nothere", &target_device::describe, "target_device::describe");
	});
	auto &caller = mini.device<caller_device>(":c");
	emu::device_delegate<std::string (int)> explicit_base(caller);
	explicit_base.set(&target_device::describe, "target_device::describe");
	explicit_base.set_tag(caller, "^gone");

	struct case_t
	{
		emu::device_delegate<std::string (int)> *callback;
		char const *message;
	};
	case_t const cases[] = {
		{ &caller.m_callback, "Unable to locate device 'nothere' relative to ':'\n" },
		{ &explicit_base, "Unable to locate device '^gone' relative to ':c'\n" },
	};
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(c.message);
		try
		{
			c.callback->resolve();
			ADD_FAILURE() << "no exception";
		}
		catch (emu_fatalerror const &e)
		{
			EXPECT_STREQ(c.message, e.what());
		}
		EXPECT_FALSE(c.callback->has_object());
	}
}

TEST(DeviceDelegate, TargetOfWrongClassFailsToBind)
{
	emu_test::mini_machine mini(add_outer_then_target);
	emu::device_delegate<std::string (int)> callback(mini.device(":a:c"));
	callback.set(&target_device::describe, "target_device::describe");
	try
	{
		callback.resolve();
		FAIL() << "no exception";
	}
	catch (binding_type_exception const &e)
	{
		EXPECT_TRUE(typeid(target_device) == e.target_type()) << e.target_type().name();
		EXPECT_TRUE(typeid(caller_device) == e.actual_type()) << e.actual_type().name();
	}
}

TEST(DeviceDelegate, EmptyAndFunctorNeedNoTarget)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) { config.device_add("c", DLG_CALLER, 0); });
	auto &caller = mini.device<caller_device>(":c");
	emu::device_delegate<std::string (int)> callback(caller);

	// neither looks the missing tag up
	callback.set_tag(caller, "nothere");
	callback.resolve();
	EXPECT_TRUE(callback.isnull());

	callback.set([] (int x) { return std::to_string(x * 2); }, "lambda");
	callback.resolve();
	EXPECT_EQ("14", callback(7));

	callback.set(nullptr);
	EXPECT_TRUE(callback.isnull());
	EXPECT_STREQ("nothere", callback.finder_tag());
}

} // anonymous namespace
