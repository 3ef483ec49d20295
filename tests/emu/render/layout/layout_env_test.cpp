// The layout environment: expansion, lookup through nested scopes, the
// predefined variables, number readers, bounds, colours, orientations,
// generator parameters and every message.
#include "layout_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using layout_test::layout_environment;
using layout_test::layout_rig;
using layout_test::layout_syntax_error;

// Makes a copy at once, because the range that expand() returns may lie in the caller's own text
// or in a buffer that a later call writes again.
std::string expanded(layout_environment &env, const char *text)
{
	auto const result = env.expand(text);
	return std::string(result.first, result.second);
}

class LayoutEnvironment : public ::testing::Test
{
protected:
	// The order matters: root is initialised from the rig, so the rig has to be declared first.
	layout_rig rig;
	layout_environment root{ rig.root() };
};

TEST_F(LayoutEnvironment, ExpansionTable)
{
	root.set("b", "x");
	root.set("long", "a much longer text than the others");
	struct row { const char *in, *out; };
	// A tilde that opens no known name is plain text, and the next tilde may open one. In "~a~b~"
	// there is no a, so "~a" is kept and "~b~" becomes x, giving "~ax". A hyphen cannot be part of
	// a name, so "~b-c~" stays whole.
	row const rows[] =
	{
		{ "~a~b~", "~ax" }, { "~b", "~b" }, { "~b-c~", "~b-c~" }, { "~b~~b~", "xx" },
		{ "pre~b~post", "prexpost" }, { "~~b~", "~x" }, { "~", "~" }, { "", "" },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.out, expanded(root, r.in)) << r.in;

	// nothing substituted: the very pointers given
	const char *const plain = "no references ~here";
	// Pointers are compared here, not contents: unchanged text must come back without being
	// copied.
	auto const same = root.expand(plain);
	EXPECT_EQ(plain, same.first);
	EXPECT_EQ(plain + std::strlen(plain), same.second);

	// a shorter result after a longer one still ends at its NUL
	static_cast<void>(root.expand("~long~"));
	// Reuses the environment right after a long result, so text left over from it would show
	// behind the ">".
	auto const shorter = root.expand("<~b~>");
	EXPECT_EQ(3, shorter.second - shorter.first);
	EXPECT_EQ('\0', *shorter.second);
	EXPECT_STREQ("<x>", shorter.first);
}

TEST_F(LayoutEnvironment, InnerNamesHideOuterOnesAndParametersHideDeviceVariables)
{
	root.set_parameter(rig.node("<param name=\"devicetag\" value=\"mine\"/>"));
	root.set("a", "outer");
	root.set("b", "kept");
	// Built on another environment, so a name not found here is looked up there. It must not
	// outlive root.
	layout_environment inner(root);
	inner.set("a", "inner");
	// One lookup of each sort: a from the inner scope, b from the outer one, and devicetag from a
	// parameter that wins over the device's own value.
	EXPECT_EQ("inner kept mine", expanded(inner, "~a~ ~b~ ~devicetag~"));
	// Setting a name in the inner scope leaves the outer value as it was.
	EXPECT_EQ("outer", expanded(root, "~a~"));

	// a parameter defined after the first lookup replaces the predefined value
	layout_environment later(rig.root());
	// The lookup comes first on purpose: it brings in the predefined value, which the parameter
	// must still be able to replace.
	EXPECT_EQ(rig.root().tag(), expanded(later, "~devicetag~"));
	later.set_parameter(rig.node("<param name=\"devicetag\" value=\"replaced\"/>"));
	EXPECT_EQ("replaced", expanded(later, "~devicetag~"));
}

TEST_F(LayoutEnvironment, ScreenVariablesInDeviceTreeOrder)
{
	// The native aspect is the size in lowest terms: 640 by 480 gives 4 and 3.
	EXPECT_EQ("640 480 4 3", expanded(root, "~scr0width~ ~scr0height~ ~scr0nativexaspect~ ~scr0nativeyaspect~"));
	EXPECT_EQ("320 240", expanded(root, "~scr1width~ ~scr1height~"));
	// The rig's machine has two screens, so index 2 names nothing and the reference stays as
	// written.
	EXPECT_EQ("~scr2width~", expanded(root, "~scr2width~"));
	EXPECT_EQ(std::string(rig.root().shortname()), expanded(root, "~deviceshortname~"));
}

TEST_F(LayoutEnvironment, NumberReaders)
{
	struct row { const char *text; int expected; };
	// A dollar sign or 0x marks hexadecimal and # decimal. Blanks around a number are allowed, but
	// anything else left over gives the default, 99. Hexadecimal may fill all 32 bits, so
	// $FFFFFFFF is -1, while $100000000 needs a 33rd bit and is refused.
	row const ints[] =
	{
		{ "$FF", 255 }, { "0x10", 16 }, { "0X1f", 31 }, { "#-5", -5 }, { " 42 ", 42 }, { "42abc", 99 }, { "+7", 7 }, { "$FFg", 99 }, { "1.5", 99 },
		{ "$FFFFFFFF", -1 }, { "abc", 99 }, { "$100000000", 99 }, { "99999999999", 99 }, { "", 99 }, { "$", 99 },
	};
	for (const row &r : ints)
	{
		auto const &node = rig.node(std::string("<n v=\"") + r.text + "\"/>");
		EXPECT_EQ(r.expected, root.get_attribute_int(node, "v", 99)) << r.text;
	}
	// A missing attribute gives the default just as an unreadable one does.
	EXPECT_EQ(99, root.get_attribute_int(rig.node("<n/>"), "v", 99));

	struct frow { const char *text; float expected; };
	// a number read in part is none: "5x" and "0x10" placed an element at 5 and 0
	frow const floats[] = { { "1.5", 1.5f }, { " 1.5\t", 1.5f }, { "0x10", 9.0f }, { "5x", 9.0f }, { "-2e1", -20.0f }, { "abc", 9.0f }, { "nan", 9.0f }, { "1e99", 9.0f } };
	// Values that are not finite or do not fit a float, such as nan and 1e99, also give the
	// default. The expected values can all be held exactly, so comparing for equality is sound.
	for (const frow &r : floats)
	{
		auto const &node = rig.node(std::string("<n v=\"") + r.text + "\"/>");
		EXPECT_EQ(r.expected, root.get_attribute_float(node, "v", 9.0f)) << r.text;
	}
}

TEST_F(LayoutEnvironment, BoundsColoursAndOrientations)
{
	struct brow { const char *node; render_bounds expected; };
	// The two forms have different defaults. With x the missing width is 1, so x = 1 ends at 2;
	// with left the missing right edge is 1 itself, so left = 0.5 ends at 1 and not at 1.5. A
	// width of 0 is allowed.
	brow const bounds[] =
	{
		{ "<bounds x=\"1\"/>", { 1, 0, 2, 1 } },
		{ "<bounds left=\"0.5\"/>", { 0.5f, 0, 1, 1 } },
		{ "<bounds x=\"2\" y=\"3\" width=\"0\" height=\"4\"/>", { 2, 3, 2, 7 } },
		{ "<bounds left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>", { 1, 2, 3, 4 } },
	};
	for (const brow &r : bounds)
	{
		render_bounds got;
		root.parse_bounds(&rig.node(r.node), got);
		EXPECT_EQ(r.expected.x0, got.x0) << r.node;
		EXPECT_EQ(r.expected.y0, got.y0) << r.node;
		EXPECT_EQ(r.expected.x1, got.x1) << r.node;
		EXPECT_EQ(r.expected.y1, got.y1) << r.node;
	}
	render_bounds unit;
	// With no node at all the result is the unit square.
	root.parse_bounds(nullptr, unit);
	EXPECT_EQ(1.0f, unit.x1);

	// Channels left out are 1, so naming only red gives half red with full green, blue and alpha.
	render_color const c = root.parse_color(&rig.node("<color red=\"0.5\"/>"));
	EXPECT_EQ(1.0f, c.a);
	EXPECT_EQ(0.5f, c.r);
	EXPECT_EQ(1.0f, c.g);
	EXPECT_EQ(1.0f, root.parse_color(nullptr).b);

	struct orow { const char *node; int expected; };
	// Flips toggle the bits that the rotation has set: a quarter turn is a swap plus one flip, and
	// the same flip given again cancels it. The attribute values are matched by case, so "YES"
	// counts as not given.
	orow const orients[] =
	{
		{ "<o rotate=\"90\" flipx=\"yes\"/>", ORIENTATION_SWAP_XY },
		{ "<o swapxy=\"YES\"/>", ROT0 },
		{ "<o rotate=\"180\"/>", ROT180 },
		{ "<o rotate=\"270\" flipy=\"yes\"/>", ORIENTATION_SWAP_XY },
		{ "<o swapxy=\"yes\"/>", ORIENTATION_SWAP_XY },
	};
	for (const orow &r : orients)
		EXPECT_EQ(r.expected, root.parse_orientation(&rig.node(r.node))) << r.node;
	EXPECT_EQ(0, root.parse_orientation(nullptr));
}

// the texts a repeat of three passes shows for ~g~
std::vector<std::string> three_passes(layout_rig &rig, layout_environment &parent, const std::vector<std::string> &params, const char *text = "~g~")
{
	// One scope serves all three passes, as a generator keeps its running value there between
	// them.
	layout_environment env(parent);
	std::vector<const util::xml::data_node *> nodes;
	for (const std::string &p : params)
		nodes.push_back(&rig.node(p));
	std::vector<std::string> result;
	for (int i = 0; i < 3; ++i)
	{
		// All parameters are given again on each pass, in order. Only the first pass defines the
		// generators; on later ones the flag is false.
		for (const util::xml::data_node *node : nodes)
			env.set_repeat_parameter(*node, i == 0);
		// Read before the step, so the first pass shows the start value.
		result.push_back(expanded(env, text));
		env.increment_parameters();
	}
	return result;
}

TEST_F(LayoutEnvironment, Generators)
{
	using texts = std::vector<std::string>;
	struct row { const char *param; texts expected; };
	// The first pass shows the start as it was written, "$10" or "#-3"; later passes show a plain
	// number, with six decimals if fractional. The increment comes before the shift: 4 + 1 = 5
	// doubled is 10, where shifting first would give 9. A start that is no number never changes.
	row const rows[] =
	{
		{ "<param name=\"g\" start=\"0\" increment=\"1\"/>", { "0", "1", "2" } },
		{ "<param name=\"g\" start=\"0.5\" increment=\"0.25\"/>", { "0.5", "0.750000", "1.000000" } },
		{ "<param name=\"g\" start=\"1\" lshift=\"1\"/>", { "1", "2", "4" } },
		{ "<param name=\"g\" start=\"$10\" increment=\"1\"/>", { "$10", "17", "18" } },
		{ "<param name=\"g\" start=\"#-3\" increment=\"$2\"/>", { "#-3", "-1", "1" } },
		{ "<param name=\"g\" start=\"1.5\" increment=\"1\" lshift=\"1\"/>", { "1.5", "4", "10" } },
		{ "<param name=\"g\" start=\"one\" increment=\"1\"/>", { "one", "one", "one" } },
		// shifts of 64 and more: left gives 0, right gives 0 or -1 by sign
		{ "<param name=\"g\" start=\"5\" lshift=\"64\"/>", { "5", "0", "0" } },
		{ "<param name=\"g\" start=\"-8\" rshift=\"200\"/>", { "-8", "-1", "-1" } },
		{ "<param name=\"g\" start=\"8\" rshift=\"64\"/>", { "8", "0", "0" } },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.expected, three_passes(rig, root, { r.param })) << r.param;

	// a plain parameter of the body follows the generator it refers to
	EXPECT_EQ((texts{ "x0", "x2", "x4" }), three_passes(rig, root,
			{ "<param name=\"g0\" start=\"0\" increment=\"2\"/>", "<param name=\"p\" value=\"x~g0~\"/>" }, "~p~"));

	// The step at the end of a pass drops plain parameters, which the body sets anew each time,
	// and keeps generators. With only a plain one defined, nothing is left.
	layout_environment empty(root);
	empty.set_repeat_parameter(rig.node("<param name=\"p\" value=\"1\"/>"), true);
	empty.increment_parameters();
	EXPECT_EQ(0U, empty.entry_count());
}

TEST_F(LayoutEnvironment, EveryMessage)
{
	using call = std::function<void (layout_environment &, const util::xml::data_node &)>;
	// These wrappers give every reader the same signature, so one table can drive them all.
	call const plain = [] (layout_environment &env, const util::xml::data_node &n) { env.set_parameter(n); };
	call const first = [] (layout_environment &env, const util::xml::data_node &n) { env.set_repeat_parameter(n, true); };
	call const bounds = [] (layout_environment &env, const util::xml::data_node &n) { render_bounds b; env.parse_bounds(&n, b); };
	call const colour = [] (layout_environment &env, const util::xml::data_node &n) { static_cast<void>(env.parse_color(&n)); };
	call const orient = [] (layout_environment &env, const util::xml::data_node &n) { static_cast<void>(env.parse_orientation(&n)); };
	struct row { const char *node; call c; const char *message; };
	// In the bounds row the right edge is 2 + -1 = 1, which is left of 2. The message prints the
	// horizontal pair first, then the vertical one.
	row const rows[] =
	{
		{ "<param value=\"1\"/>", plain, "parameter lacks name attribute" },
		{ "<param name=\"p\" value=\"1\" start=\"1\"/>", plain, "start/increment/lshift/rshift attributes are only allowed for repeat parameters" },
		{ "<param name=\"p\"/>", plain, "parameter lacks value attribute" },
		{ "<param name=\"p\" increment=\"1\"/>", first, "increment/lshift/rshift attributes require start attribute" },
		{ "<param name=\"p\" start=\"1\" value=\"1\"/>", first, "start attribute may not be used in combination with value attribute" },
		{ "<param name=\"p\" start=\"1\" lshift=\"x\"/>", first, "lshift/rshift attributes must be non-negative integers" },
		{ "<param name=\"p\" start=\"1\" increment=\"one\"/>", first, "increment attribute must be a number" },
		{ "<param name=\"dup\" start=\"1\"/>", first, "generator parameters must be defined exactly once per scope" },
		{ "<bounds top=\"1\"/>", bounds, "bounds element requires either left or x attribute" },
		{ "<bounds x=\"2\" width=\"-1\"/>", bounds, "illegal bounds (2.000000-1.000000)-(0.000000-1.000000)" },
		{ "<color red=\"0.25\" alpha=\"1.5\"/>", colour, "illegal RGBA color 0.250000,1.000000,1.000000,1.500000" },
		{ "<o rotate=\"45\"/>", orient, "invalid rotate attribute 45" },
	};
	for (const row &r : rows)
	{
		layout_environment env(root);
		// Gives the generator row for "dup" a plain name to clash with. It is also the single
		// entry that the count at the end of each pass expects.
		env.set("dup", "plain");
		try
		{
			r.c(env, rig.node(r.node));
			// Reached only when the call did not throw.
			ADD_FAILURE() << "no error for " << r.node;
		}
		catch (const layout_syntax_error &err)
		{
			EXPECT_STREQ(r.message, err.what());
		}
		// a failed call defines nothing
		EXPECT_EQ(1U, env.entry_count()) << r.node;
	}

	// a plain parameter may not take a generator's name, nor a generator be defined twice
	layout_environment env(root);
	// Defines g on the first pass. After that a plain value under the name is refused, and so is a
	// second definition, while the same node on a later pass, with the flag false, is the normal
	// course of a repeat.
	env.set_repeat_parameter(rig.node("<param name=\"g\" start=\"1\"/>"), true);
	EXPECT_THROW(env.set_repeat_parameter(rig.node("<param name=\"g\" value=\"1\"/>"), false), layout_syntax_error);
	EXPECT_THROW(env.set_repeat_parameter(rig.node("<param name=\"g\" start=\"1\"/>"), true), layout_syntax_error);
	EXPECT_NO_THROW(env.set_repeat_parameter(rig.node("<param name=\"g\" start=\"1\"/>"), false));
}

} // anonymous namespace
