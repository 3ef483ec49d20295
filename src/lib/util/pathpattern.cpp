// Route pattern parsing and compilation.

// GCC 12 reports a false maybe-uninitialized inside std::regex's compiler
// once it is inlined here; the pragma must precede the first <regex>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "pathpattern.h"

#include <cstring>

namespace path2regex {

// libstdc++'s breadth-first matcher: time linear in the text and no recursion
// per character, where the default matcher backtracks. It refuses
// back-references; the expressions made here hold none (literal text is
// escaped) unless a route's custom pattern writes one.
constexpr std::regex::flag_type LINEAR_ECMASCRIPT = std::regex::ECMAScript | std::regex_constants::__polynomial;

// groups: 2 escaped character, 4 prefix, 5 name, 6 pattern after a name,
// 7 unnamed pattern, 8 modifier, 9 lone '*'
const std::regex PATH_REGEXP(
		R"re(((\\.)|(([\/.])?(?:(?:\:(\w+)(?:\(((?:\\.|[^\\()])+)\))?|\(((?:\\.|[^\\()])+)\))([+*?])?|(\*)))))re",
		LINEAR_ECMASCRIPT);

namespace {

bool option_or(const options_map &options, const char *key, bool fallback)
{
	const auto found = options.find(key);
	return (found != options.end()) ? found->second : fallback;
}

// Literal route text must match itself only, so '.' or '(' in it are escaped.
void append_escaped(std::string &route, const std::string &text)
{
	static const char s_special[] = "^$\\.*+?()[]{}|";
	for (const char c : text)
	{
		if (c && std::strchr(s_special, c))
			route += '\\';
		route += c;
	}
}

// libstdc++ reads a repeat count or a back-reference number into a long
// without checking it, so a number of many digits overflows (and one that
// fits is then cut to an int). A custom pattern holding a number longer than
// this is refused as std::regex refuses a malformed count.
constexpr std::size_t MAX_NUMBER_DIGITS = 9;

void check_numbers(const std::string &pattern)
{
	const auto digits_from = [&pattern] (std::size_t pos)
	{
		std::size_t end = pos;
		while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
			end++;
		return end - pos;
	};
	bool in_count = false;
	for (std::size_t pos = 0; pos < pattern.size(); pos++)
	{
		const char c = pattern[pos];
		std::size_t digits = 0;
		if (c == '\\')
			digits = digits_from(++pos);
		else if (c == '{' || (in_count && c == ','))
			digits = digits_from(pos + 1);
		if (digits > MAX_NUMBER_DIGITS)
			throw std::regex_error(std::regex_constants::error_badbrace);
		in_count = (c == '{') || (in_count && (c == ',' || (c >= '0' && c <= '9')));
	}
}

Token make_literal(std::string &text)
{
	Token token;
	token.name = std::move(text);
	token.literal = true;
	text.clear();
	return token;
}

} // anonymous namespace


std::vector<Token> parse(const std::string &path)
{
	if (path.size() > MAX_PATH_LENGTH)
		throw std::regex_error(std::regex_constants::error_complexity);

	std::vector<Token> tokens;
	std::string literal;
	std::size_t position = 0;
	int unnamed = 0;

	const auto end = std::sregex_iterator();
	for (auto it = std::sregex_iterator(path.begin(), path.end(), PATH_REGEXP); it != end; ++it)
	{
		const std::smatch &m = *it;
		const std::size_t start = std::size_t(m.position(0));
		literal.append(path, position, start - position);
		position = start + std::size_t(m.length(0));

		if (m[2].matched)
		{
			literal += m.str(2)[1];
			continue;
		}

		if (!literal.empty())
			tokens.push_back(make_literal(literal));

		const std::string prefix = m.str(4);
		const std::string modifier = m.str(8);
		const bool has_next = position < path.size();

		Token token;
		if (m.length(5))
			token.name = m.str(5);
		else
			token.name = std::to_string(unnamed++);
		token.prefix = prefix;
		token.delimiter = prefix.empty() ? "/" : prefix;
		token.optional = (modifier == "?") || (modifier == "*");
		token.repeat = (modifier == "+") || (modifier == "*");
		token.partial = !prefix.empty() && has_next && (path.compare(position, prefix.size(), prefix) != 0);
		token.asterisk = m.str(9) == "*";
		if (m.length(6))
			token.pattern = m.str(6);
		else if (m.length(7))
			token.pattern = m.str(7);
		else if (m[9].matched)
			token.pattern = ".*";
		else
			token.pattern = "[^" + token.delimiter + "]+?";
		tokens.push_back(std::move(token));
	}

	literal.append(path, position, std::string::npos);
	if (!literal.empty())
		tokens.push_back(make_literal(literal));
	return tokens;
}


std::string tokens_to_pattern(const std::vector<Token> &tokens, const options_map &options)
{
	if (tokens.empty())
		return std::string();

	const bool strict = option_or(options, "strict", false);
	const bool end = option_or(options, "end", true);
	const Token &last = tokens.back();
	const bool ends_with_delimiter = last.literal && !last.name.empty() && (last.name.back() == '/');

	std::string route;
	for (const Token &token : tokens)
	{
		if (token.literal)
		{
			append_escaped(route, token.name);
			continue;
		}

		std::string prefix;
		append_escaped(prefix, token.prefix);
		std::string capture = "(?:" + token.pattern + ")";
		if (token.repeat)
			capture += "(?:" + prefix + capture + ")*";
		if (!token.optional)
			capture = prefix + "(" + capture + ")";
		else if (token.partial)
			capture = prefix + "(" + capture + ")?";
		else
			capture = "(?:" + prefix + "(" + capture + "))?";
		route += capture;
	}

	if (!strict)
	{
		// the trailing '/' becomes part of the optional one
		if (ends_with_delimiter && !route.empty())
			route.pop_back();
		route += R"((?:\/(?=$))?)";
	}

	if (end)
		route += '$';
	else if (!(strict && ends_with_delimiter))
		route += R"((?=\/|$))";

	return "^" + route;
}


std::regex tokens_to_regex(const std::vector<Token> &tokens, const options_map &options)
{
	auto flags = LINEAR_ECMASCRIPT;
	if (!option_or(options, "sensitive", false))
		flags |= std::regex::icase;
	if (tokens.empty())
		return std::regex("", LINEAR_ECMASCRIPT);
	for (const Token &token : tokens)
		check_numbers(token.pattern);
	return std::regex(tokens_to_pattern(tokens, options), flags);
}


void tokens_to_keys(const std::vector<Token> &tokens, std::vector<Token> &keys)
{
	for (const Token &token : tokens)
	{
		if (!token.literal)
			keys.push_back(token);
	}
}


std::regex path_to_regex(const std::string &path, std::vector<Token> &keys, const options_map &options)
{
	const std::vector<Token> tokens = parse(path);
	tokens_to_keys(tokens, keys);
	return tokens_to_regex(tokens, options);
}


std::regex path_to_regex(const std::string &path, const options_map &options)
{
	return tokens_to_regex(parse(path), options);
}

} // namespace path2regex
