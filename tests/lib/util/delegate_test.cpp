// Delegates: binding forms, virtual and multiple-inheritance member functions,
// late binding and its type check, copying. Built twice: with the default
// member-pointer conversion and with VEXO_DELEGATE_PORTABLE.
#include "delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Adds 1 here and 100 in derived, so the result of a call shows which version ran.
struct primary_base
{
	virtual ~primary_base() = default;
	virtual int value(int x) { return x + 1; }
	int m_primary = 10;
};

// Being the second base, it starts at a non-zero offset inside derived. Its members read m_scale
// through this, so a call that receives the unadjusted derived address gives a wrong result.
struct secondary_base
{
	virtual ~secondary_base() = default;
	virtual int scaled(int x) { return x * m_scale; }
	// Returns the this pointer that the call really received, so a test can compare addresses
	// directly.
	secondary_base const *self() const { return this; }
	int plain(int x) const { return x + m_scale; }
	int m_scale = 3;
};

// The order of the bases matters: primary_base comes first and pushes secondary_base away from the
// start of the object. The delegate_late_bind base lets an instance be offered to late_bind.
struct derived : primary_base, secondary_base, delegate_late_bind
{
	int value(int x) override { return x + 100; }
	int scaled(int x) override { return x * m_scale * 1000; }
	std::string describe(std::string const &prefix) const { return prefix + std::to_string(m_scale); }
	void append(std::string &out, char c) { out.push_back(c); }
};

// Can be offered for late binding but has no relation to derived. Its value has the same
// signature, so only the class identity can make a bind fail.
struct unrelated : delegate_late_bind
{
	int value(int x) { return x; }
};

// Stands for a class to which delegates are bound but never late.
struct not_late_bindable
{
	int value(int x) { return x; }
};

// The two static functions read different fields, so a mix-up between the pointer and the
// reference form changes the result.
int static_by_pointer(derived *object, int x) { return object->m_scale + x; }
int static_by_reference(derived &object, int x) { return object.m_primary + x; }

using int_delegate = delegate<int (int)>;

// Member functions reached through secondary_base have a non-zero this
// adjustment when named as members of derived.
using derived_int_member = int (derived::*)(int);
using derived_const_int_member = int (derived::*)(int) const;

TEST(DelegateMember, VirtualOverrideIsCalled)
{
	derived object;
	// Naming the function through the base must not fix the call to the base version: 5 gives 105
	// from the override, where primary_base alone would give 6.
	int_delegate const through_base(&primary_base::value, static_cast<primary_base *>(&object));
	EXPECT_EQ(105, through_base(5));

	primary_base plain;
	int_delegate const on_base(&primary_base::value, &plain);
	EXPECT_EQ(6, on_base(5));
}

TEST(DelegateMember, SecondaryBaseGetsAdjustedObject)
{
	derived object;
	object.m_scale = 7;
	secondary_base const *const expected_self = &object;
	// Fatal on failure, because with equal addresses the checks below would pass even without any
	// adjustment.
	ASSERT_NE(static_cast<void const *>(expected_self), static_cast<void const *>(&object));

	// Non-virtual and virtual members of the secondary base, named through derived.
	int_delegate const plain(static_cast<derived_const_int_member>(&secondary_base::plain), &object);
	// The cast to a member of derived records the offset of secondary_base in the member pointer.
	// The call needs both that offset and virtual dispatch: 2 * 7 * 1000 = 14000, while the base
	// version would give 14.
	int_delegate const scaled(static_cast<derived_int_member>(&secondary_base::scaled), &object);
	EXPECT_EQ(9, plain(2));
	EXPECT_EQ(14000, scaled(2));

	delegate<secondary_base const * ()> const self(
			static_cast<secondary_base const * (derived::*)() const>(&secondary_base::self), &object);
	EXPECT_EQ(expected_self, self());
}

TEST(DelegateMember, ClassResultAndReferenceParameters)
{
	derived object;
	object.m_scale = 42;
	// Common calling conventions return a class such as std::string through a hidden pointer,
	// which must not be confused with the object pointer.
	delegate<std::string (std::string const &)> const describe(&derived::describe, &object);
	EXPECT_EQ("scale 42", describe("scale "));

	std::string out;
	// Both calls must reach the same string; passing a copy would leave out empty.
	delegate<void (std::string &, char)> const append(&derived::append, &object);
	append(out, 'a');
	append(out, 'b');
	EXPECT_EQ("ab", out);
}

TEST(DelegateStatic, ObjectPassedFirst)
{
	derived object;
	object.m_scale = 5;
	object.m_primary = 20;
	int_delegate const by_pointer(&static_by_pointer, &object);
	int_delegate const by_reference(&static_by_reference, &object);
	EXPECT_EQ(6, by_pointer(1));
	EXPECT_EQ(21, by_reference(1));
	EXPECT_FALSE(by_pointer.is_mfp());
	EXPECT_TRUE(by_pointer.has_object());
}

TEST(DelegateState, EmptyAndNull)
{
	int_delegate const empty;
	EXPECT_TRUE(empty.isnull());
	EXPECT_FALSE(empty.has_object());

	// A bare nullptr has no class or signature to deduce from, so the cast supplies them.
	int_delegate const no_function(static_cast<derived_int_member>(nullptr), nullptr);
	EXPECT_TRUE(no_function.isnull());

	int_delegate const empty_functor(std::function<int (int)>{ });
	EXPECT_TRUE(empty_functor.isnull());

	// Being null depends on the function and not on the object: this delegate has a target, but
	// needs late_bind before it can be called.
	int_delegate const unbound(&derived::value, nullptr);
	EXPECT_FALSE(unbound.isnull());
	EXPECT_FALSE(unbound.has_object());
	EXPECT_TRUE(unbound.is_mfp());
}

TEST(DelegateLateBind, BindsToObjectOfTargetClass)
{
	derived object;
	object.m_scale = 4;
	int_delegate scaled(static_cast<derived_int_member>(&secondary_base::scaled), nullptr);
	int_delegate by_pointer(&static_by_pointer, nullptr);
	delegate_late_bind &offered = object;

	// Binding has to get from the delegate_late_bind base back to derived and then still apply the
	// secondary_base offset: 2 * 4 * 1000 = 8000.
	scaled.late_bind(offered);
	by_pointer.late_bind(offered);
	ASSERT_TRUE(scaled.has_object());
	EXPECT_EQ(8000, scaled(2));
	EXPECT_EQ(6, by_pointer(2));
}

TEST(DelegateLateBind, WrongClassThrowsWithBothIdentities)
{
	unrelated other;
	derived object;

	struct case_t
	{
		char const *what;
		int_delegate target;
		// Kept as a reference because type_info cannot be copied; the object typeid refers to
		// lives until the program ends.
		std::type_info const &expected;
	};
	case_t cases[] = {
		{ "member", int_delegate(&derived::value, nullptr), typeid(derived) },
		{ "static", int_delegate(&static_by_reference, nullptr), typeid(derived) },
		{ "never late-bindable", int_delegate(&not_late_bindable::value, nullptr), typeid(not_late_bindable) },
	};
	for (case_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		try
		{
			c.target.late_bind(other);
			ADD_FAILURE() << "no exception";
		}
		catch (binding_type_exception const &e)
		{
			EXPECT_TRUE(c.expected == e.target_type()) << e.target_type().name();
			EXPECT_TRUE(typeid(unrelated) == e.actual_type()) << e.actual_type().name();
		}
		// A failed bind must leave the delegate without an object.
		EXPECT_FALSE(c.target.has_object());
	}

	// The identity offered is the dynamic type, not the static one.
	int_delegate target(&unrelated::value, nullptr);
	delegate_late_bind &offered = object;
	try
	{
		target.late_bind(offered);
		ADD_FAILURE() << "no exception";
	}
	catch (binding_type_exception const &e)
	{
		EXPECT_TRUE(typeid(unrelated) == e.target_type()) << e.target_type().name();
		EXPECT_TRUE(typeid(derived) == e.actual_type()) << e.actual_type().name();
	}
}

TEST(DelegateFunctor, CopyOutlivesSource)
{
	// The captured string gives the functor state of its own to copy. Holding the source by
	// pointer lets it be destroyed before the copies are called.
	auto source = std::make_unique<int_delegate>(
			[prefix = std::string(64, 'x')] (int x) { return int(prefix.size()) + x; });
	EXPECT_TRUE(source->has_object());
	EXPECT_EQ(65, (*source)(1));

	int_delegate copy(*source);
	int_delegate assigned;
	assigned = *source;
	int_delegate moved(std::move(*source));
	source.reset();

	EXPECT_EQ(66, copy(2));
	EXPECT_EQ(67, assigned(3));
	EXPECT_EQ(68, moved(4));
	EXPECT_FALSE(copy.isnull());
}

TEST(DelegateFunctor, PlainFunctionAndMutableState)
{
	// The unary plus turns the lambda into a plain function pointer, so this does not bind a
	// functor object.
	int_delegate const plain(+[] (int x) { return -x; });
	EXPECT_EQ(-3, plain(3));

	int calls = 0;
	delegate<void ()> const counter([&calls] { ++calls; });
	counter();
	counter();
	EXPECT_EQ(2, calls);
}

TEST(DelegateCopy, BoundMemberCopyCallsSameFunctionOnSameObject)
{
	derived object;
	object.m_scale = 6;
	int_delegate const original(static_cast<derived_int_member>(&secondary_base::scaled), &object);

	int_delegate copy(original);
	int_delegate assigned;
	assigned = original;
	// Braces are needed here: with parentheses the line would declare a function named moved.
	int_delegate moved{ int_delegate(original) };
	for (int_delegate const *d : { &copy, &assigned, &moved })
	{
		EXPECT_TRUE(d->has_object());
		// Compares the stored object pointers, then the call checks that the offset was applied
		// once: 3 * 6 * 1000 = 18000.
		EXPECT_EQ(original.object(), d->object());
		EXPECT_EQ(18000, (*d)(3));
		EXPECT_TRUE(*d == original);
	}

	// Copying a copy again must not move the object pointer further.
	int_delegate twice(copy);
	EXPECT_EQ(18000, twice(3));
}

TEST(DelegateCopy, SelfAssignmentChangesNothing)
{
	derived object;
	int_delegate member(&derived::value, &object);
	int_delegate functor([] (int x) { return x * 2; });
	int_delegate &member_ref = member;
	int_delegate &functor_ref = functor;
	member = member_ref;
	// An assignment that released its functor before copying from the source would lose it here.
	functor = functor_ref;
	EXPECT_EQ(101, member(1));
	EXPECT_EQ(4, functor(2));
}

TEST(DelegateCopy, Equality)
{
	derived a, b;
	int_delegate const a_value(&derived::value, &a);
	EXPECT_TRUE(a_value == int_delegate(&derived::value, &a));
	// Equality needs both parts to match: here only the object differs, and in the next check only
	// the function.
	EXPECT_FALSE(a_value == int_delegate(&derived::value, &b));
	EXPECT_FALSE(a_value == int_delegate(static_cast<derived_int_member>(&secondary_base::scaled), &a));
	EXPECT_FALSE(int_delegate(&static_by_pointer, &a) == int_delegate(&static_by_reference, &a));
	EXPECT_TRUE(int_delegate() == int_delegate());
}

TEST(DelegateNamed, KeepsNameThroughCopies)
{
	derived object;
	emu::named_delegate<int (int)> const named(&derived::value, "derived::value", &object);
	EXPECT_STREQ("derived::value", named.name());
	EXPECT_EQ(107, named(7));

	emu::named_delegate<int (int)> copy(named);
	EXPECT_STREQ("derived::value", copy.name());
	EXPECT_EQ(108, copy(8));

	// A functor carries its own state, so the name is the last argument and no object follows.
	emu::named_delegate<int (int)> const lambda([] (int x) { return x; }, "lambda");
	EXPECT_STREQ("lambda", lambda.name());
	// A default-constructed delegate has a null name, not an empty one, so callers must check
	// before using it as a string.
	EXPECT_EQ(nullptr, emu::named_delegate<int (int)>().name());
}

} // anonymous namespace
