/*
 * Runs path2regex over tables of routes: each route is parsed into tokens, the tokens are turned
 * into expression text, and the compiled std::regex is tried on paths that must and must not
 * match. Further tests cover the options, the order of the keys, the empty path, input refused
 * with std::regex_error, and matching cost on long paths. The token comparison and the printer sit
 * in the namespace of Token because gtest's templates find them there by argument-dependent
 * lookup.
 */
#include "pathpattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>


namespace path2regex {

// lets gtest print token lists when they differ
void PrintTo(const Token &t, std::ostream *os)
{
	*os << "{name='" << t.name << "' prefix='" << t.prefix << "' delimiter='" << t.delimiter
		<< "' pattern='" << t.pattern << "' opt=" << t.optional << " rep=" << t.repeat
		<< " part=" << t.partial << " ast=" << t.asterisk << " lit=" << t.literal << '}';
}

// All nine fields count, so two tokens that would give the same expression but differ in one flag
// are still unequal.
bool operator==(const Token &a, const Token &b)
{
	return a.name == b.name && a.prefix == b.prefix && a.delimiter == b.delimiter && a.pattern == b.pattern
		&& a.optional == b.optional && a.repeat == b.repeat && a.partial == b.partial
		&& a.asterisk == b.asterisk && a.literal == b.literal;
}

} // namespace path2regex


namespace {

using path2regex::Token;

// The text goes into the name; the remaining fields keep Token's defaults, so the parser must
// leave them alone for a literal to compare equal.
Token lit(const char *text)
{
	Token t;
	t.name = text;
	t.literal = true;
	return t;
}

Token param(const char *name, const char *prefix, const char *pattern, bool optional = false, bool repeat = false,
		bool partial = false, bool asterisk = false)
{
	Token t;
	t.name = name;
	t.prefix = prefix;
	// A parameter with a prefix is delimited by it: b in "/:a.:b" has "." for both. Without a
	// prefix the delimiter falls back to "/".
	t.delimiter = *prefix ? prefix : "/";
	t.pattern = pattern;
	t.optional = optional;
	t.repeat = repeat;
	t.partial = partial;
	t.asterisk = asterisk;
	return t;
}

struct route_case
{
	const char *path;
	std::vector<Token> tokens;
	// Compared as exact text, so a change in grouping or escaping fails even if the same paths
	// would match.
	const char *regex;
	std::vector<const char *> matching;
	std::vector<const char *> not_matching;
};

TEST(PathPattern, ParsesAndCompilesRoutes)
{
	const route_case cases[] = {
		{ "/user/:id", { lit("/user"), param("id", "/", "[^/]+?") },
			R"(^/user/((?:[^/]+?))(?:\/(?=$))?$)",
			{ "/user/42", "/user/42/", "/USER/abc" },
			{ "/user", "/user/", "/user/42/x", "/userx/42" } },
		{ "/:id?", { param("id", "/", "[^/]+?", true) },
			R"(^(?:/((?:[^/]+?)))?(?:\/(?=$))?$)",
			{ "", "/", "/x" },
			{ "/x/y", "x" } },
		{ "/files/*", { lit("/files"), param("0", "/", ".*", false, false, false, true) },
			R"(^/files/((?:.*))(?:\/(?=$))?$)",
			{ "/files/a/b.txt", "/files/" },
			{ "/files", "/filesx" } },
		{ "/a\\:b", { lit("/a:b") },
			R"(^/a:b(?:\/(?=$))?$)",
			{ "/a:b", "/a:b/" },
			{ "/a\\:b", "/a" } },
		// the '.' between the parameters matches a dot only
		{ "/:a.:b", { param("a", "/", "[^/]+?", false, false, true), param("b", ".", "[^.]+?") },
			R"(^/((?:[^/]+?))\.((?:[^.]+?))(?:\/(?=$))?$)",
			{ "/x.y", "/file.tar.gz" },
			{ "/xzy", "/x." } },
		{ "/api/:id(\\d+)", { lit("/api"), param("id", "/", "\\d+") },
			R"(^/api/((?:\d+))(?:\/(?=$))?$)",
			{ "/api/12" },
			{ "/api/ab", "/api/" } },
		{ "/v1.0/(a|b)", { lit("/v1.0"), param("0", "/", "a|b") },
			R"(^/v1\.0/((?:a|b))(?:\/(?=$))?$)",
			{ "/v1.0/a", "/v1.0/b" },
			{ "/v1x0/a", "/v1.0/c" } },
		{ "/x\\[+", { lit("/x[+") },
			R"(^/x\[\+(?:\/(?=$))?$)",
			{ "/x[+" },
			{ "/x", "/x[[" } },
		{ "/:path+", { param("path", "/", "[^/]+?", false, true) },
			R"(^/((?:[^/]+?)(?:/(?:[^/]+?))*)(?:\/(?=$))?$)",
			{ "/a", "/a/b/c" },
			{ "/", "" } },
		{ "/:path*", { param("path", "/", "[^/]+?", true, true) },
			R"(^(?:/((?:[^/]+?)(?:/(?:[^/]+?))*))?(?:\/(?=$))?$)",
			{ "", "/a/b" },
			{ "a" } },
		{ "/dir/", { lit("/dir/") },
			R"(^/dir(?:\/(?=$))?$)",
			{ "/dir", "/dir/" },
			{ "/dir//", "/di" } },
		{ "/(\\d+)/(\\w+)", { param("0", "/", "\\d+"), param("1", "/", "\\w+") },
			R"(^/((?:\d+))/((?:\w+))(?:\/(?=$))?$)",
			{ "/12/ab" },
			{ "/ab/12" } },
	};

	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.path);
		const std::vector<Token> tokens = path2regex::parse(c.path);
		EXPECT_EQ(c.tokens, tokens);
		EXPECT_EQ(c.regex, path2regex::tokens_to_pattern(tokens));
		// Compiled from the path again, not from the tokens above, so the one-call form is covered
		// too. With no options it ignores case, which is why "/USER/abc" must match "/user/:id".
		const std::regex re = path2regex::path_to_regex(c.path);
		for (const char *p : c.matching)
			EXPECT_TRUE(std::regex_match(p, re)) << "should match " << p;
		for (const char *p : c.not_matching)
			EXPECT_FALSE(std::regex_match(p, re)) << "should not match " << p;
	}
}

TEST(PathPattern, CapturesParametersInKeyOrder)
{
	std::vector<Token> keys;
	// An entry put in beforehand shows that path_to_regex appends to the vector and does not clear
	// it: one kept entry plus three parameters make four.
	keys.push_back(lit("kept"));
	const std::regex re = path2regex::path_to_regex("/shop/:shop/item/:item.:format", keys);
	ASSERT_EQ(4u, keys.size());
	EXPECT_EQ("kept", keys[0].name);
	EXPECT_EQ("shop", keys[1].name);
	EXPECT_EQ("item", keys[2].name);
	EXPECT_EQ("format", keys[3].name);
	for (std::size_t i = 1; i < keys.size(); ++i)
		EXPECT_FALSE(keys[i].literal);

	std::smatch m;
	// The match results hold iterators into this string, so it has to be a named object that
	// outlives them.
	const std::string target = "/shop/north/item/lamp.json";
	ASSERT_TRUE(std::regex_match(target, m, re));
	// The whole match plus three groups. Group i lines up with keys[i] here only because of the
	// kept entry; with a vector that started empty it would belong to keys[i - 1].
	ASSERT_EQ(4u, m.size());
	EXPECT_EQ("north", m.str(1));
	EXPECT_EQ("lamp", m.str(2));
	EXPECT_EQ("json", m.str(3));
}

TEST(PathPattern, OptionsChangeTheExpression)
{
	using path2regex::options_map;
	struct case_t { const char *path; options_map options; const char *regex; };
	// Without "strict" the route's own trailing slash is dropped and an optional one is accepted;
	// with it the slash stays as written. "end" set to false replaces the final $ by a lookahead
	// for a slash or the end, except where a strict route already ends in a slash. "sensitive"
	// leaves no trace in the text, so it is checked by matching below.
	const case_t cases[] = {
		{ "/dir/", { { "strict", true } }, R"(^/dir/$)" },
		{ "/dir/", { { "strict", true }, { "end", false } }, R"(^/dir/)" },
		{ "/dir/", { { "end", false } }, R"(^/dir(?:\/(?=$))?(?=\/|$))" },
		{ "/user/:id", { { "strict", true } }, R"(^/user/((?:[^/]+?))$)" },
		{ "/user/:id", { { "end", false } }, R"(^/user/((?:[^/]+?))(?:\/(?=$))?(?=\/|$))" },
		{ "/user/:id", { { "sensitive", true }, { "end", true }, { "strict", false } }, R"(^/user/((?:[^/]+?))(?:\/(?=$))?$)" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.regex, path2regex::tokens_to_pattern(path2regex::parse(c.path), c.options)) << c.path;

	const std::regex sensitive = path2regex::path_to_regex("/user/:id", { { "sensitive", true } });
	EXPECT_TRUE(std::regex_match("/user/A", sensitive));
	EXPECT_FALSE(std::regex_match("/USER/A", sensitive));

	// Only a search can succeed here: the expression takes "/user/1" and the lookahead sees the
	// next slash without consuming it, which leaves "/more" over.
	const std::regex open_end = path2regex::path_to_regex("/user/:id", { { "end", false } });
	EXPECT_TRUE(std::regex_search("/user/1/more", open_end));
	EXPECT_FALSE(std::regex_match("/user/1/more", path2regex::path_to_regex("/user/:id")));
}

TEST(PathPattern, EmptyPathGivesEmptyExpression)
{
	EXPECT_TRUE(path2regex::parse("").empty());
	for (const path2regex::options_map &options : { path2regex::options_map(), path2regex::options_map{ { "strict", true }, { "end", false } } })
	{
		// No options may add an anchor or the optional trailing slash to an empty list; with that
		// slash "/" would match as well.
		EXPECT_EQ("", path2regex::tokens_to_pattern({}, options));
		const std::regex re = path2regex::tokens_to_regex({}, options);
		EXPECT_TRUE(std::regex_match("", re));
		EXPECT_FALSE(std::regex_match("/", re));
	}
}

TEST(PathPattern, MalformedCustomPatternThrows)
{
	EXPECT_THROW(path2regex::path_to_regex("/:id([)"), std::regex_error);
	// matching in linear time takes no back-references
	EXPECT_THROW(path2regex::path_to_regex("/:a(x)/:b(\\1)"), std::regex_error);
}

// std::regex would read these numbers past what a long holds, or cut them to
// an int: {4294967297} would mean {1}.
TEST(PathPattern, NumbersTooLongForACountAreRefused)
{
	// The long number stands in a different place each time: exact count, upper bound, lower bound
	// with no upper one, and back-reference.
	for (const char *route : { "/:id(a{4294967297})", "/:id(a{1,99999999999999999999})", "/:id(a{99999999999999999999,})", "/:a(x)/:b(\\99999999999999999999)" })
		EXPECT_THROW(path2regex::path_to_regex(route), std::regex_error) << route;

	// counts that fit, escaped braces and long literal numbers stay as they were
	EXPECT_TRUE(std::regex_match("/aaa", path2regex::path_to_regex("/:id(a{2,3})")));
	// Outside braces digits are plain characters, so their number does not matter.
	EXPECT_TRUE(std::regex_match("/12345678901234", path2regex::path_to_regex("/:id(12345678901234)")));
	EXPECT_TRUE(std::regex_match("/{12345678901}", path2regex::path_to_regex("/:id(\\{12345678901\\})")));
}

// Request paths come from the network: matching must neither backtrack nor
// recurse once per character.
TEST(PathPattern, MatchingCostFollowsThePathLinearly)
{
	std::string stars;
	for (int i = 0; i < 24; i++)
		stars += "/*";
	// Without the final x the match must fail, and a backtracking matcher would first try the ways
	// of sharing 64 slashes among 24 wildcards.
	const std::regex many = path2regex::path_to_regex(stars + "x");
	EXPECT_FALSE(std::regex_match(std::string(64, '/'), many));
	EXPECT_TRUE(std::regex_match(std::string(64, '/') + "x", many));

	const std::string id(256 * 1024, 'a');
	const std::string target = "/" + id;
	std::smatch m;
	ASSERT_TRUE(std::regex_match(target, m, path2regex::path_to_regex("/:id")));
	EXPECT_EQ(id.size(), std::size_t(m.length(1)));
}

TEST(PathPattern, RoutesBeyondTheLimitAreRefused)
{
	// The slash and the x characters add up to exactly MAX_PATH_LENGTH, the longest route
	// accepted; one more character is refused.
	const std::string longest = "/" + std::string(path2regex::MAX_PATH_LENGTH - 1, 'x');
	EXPECT_TRUE(std::regex_match(longest, path2regex::path_to_regex(longest)));
	EXPECT_THROW(path2regex::parse(longest + "x"), std::regex_error);
	std::vector<Token> keys;
	EXPECT_THROW(path2regex::path_to_regex(longest + "/:id", keys), std::regex_error);
	// The refusal comes before any key is appended, so the caller's vector is unchanged.
	EXPECT_TRUE(keys.empty());
}

TEST(PathPattern, TokensCopyWhole)
{
	// Strings are filled and four flags set, so a copy that lost one of them would compare
	// unequal.
	const Token original = param("id", ".", "[^.]+?", true, true, true, true);
	const Token copy(original);
	EXPECT_EQ(original, copy);
}

} // anonymous namespace
