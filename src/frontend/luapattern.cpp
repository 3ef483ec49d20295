// Lua's pattern matching, done here so that its work can be counted: the
// library's matcher never comes back to the interpreter while it
// backtracks, however long that takes.
#include "luapattern.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace {

// the steps of matching handed to the charge function at a time
constexpr long WORK_BATCH = 64 * 1024;

lua_match_charge s_charge = nullptr;

constexpr int MAX_CAPTURES = 32;
constexpr int MAX_MATCH_DEPTH = 200;
// Both marks are negative, so neither can be mistaken for the length of a closed capture.
constexpr std::ptrdiff_t CAPTURE_OPEN = -1;
constexpr std::ptrdiff_t CAPTURE_POSITION = -2;
constexpr char ESCAPE = '%';
constexpr char SPECIALS[] = "^$*+?.([%-";

// Only plain values live here: an error leaves the matcher by a long jump.
struct matcher
{
	lua_State *L;
	const char *subject;
	const char *subject_end;
	const char *pattern_end;
	// How many more nested calls of match are allowed; it bounds the use of the C stack.
	int depth;
	// The number of captures begun on the current path; only entries below it hold anything.
	int level;
	// Steps not yet charged. reset() leaves it alone, so it adds up over all the starting points
	// of one search.
	long work;
	struct { const char *start; std::ptrdiff_t length; } capture[MAX_CAPTURES];

	// Needed before each new starting point: a failed attempt undoes its own changes, but an error
	// jumps out without restoring depth.
	void reset() { level = 0; depth = MAX_MATCH_DEPTH; }

	void count(long steps)
	{
		work += steps;
		if (work >= WORK_BATCH)
		{
			if (s_charge)
				s_charge(L, work);
			work = 0;
		}
	}

	// the pattern character at p, 0 past the end
	char at(const char *p) const { return (p < pattern_end) ? *p : '\0'; }

	// An upper-case class letter negates its class: for '5' and %D, isdigit holds and the result
	// is turned to false. Anything that is no class letter stands for itself, so %. matches a dot.
	static bool class_matches(int c, int cls)
	{
		bool result;
		switch (std::tolower(cls))
		{
		case 'a': result = std::isalpha(c); break;
		case 'c': result = std::iscntrl(c); break;
		case 'd': result = std::isdigit(c); break;
		case 'g': result = std::isgraph(c); break;
		case 'l': result = std::islower(c); break;
		case 'p': result = std::ispunct(c); break;
		case 's': result = std::isspace(c); break;
		case 'u': result = std::isupper(c); break;
		case 'w': result = std::isalnum(c); break;
		case 'x': result = std::isxdigit(c); break;
		case 'z': result = (c == 0); break;
		default: return cls == c;
		}
		return std::isupper(cls) ? !result : result;
	}

	// p at '[', last at its ']'; each element looked at is a step
	bool set_matches(int c, const char *p, const char *last)
	{
		count(long(last - p));
		// The answer when an element matches; running off the end of the set gives the opposite. A
		// leading '^' swaps the two.
		bool in = true;
		if (*(p + 1) == '^')
		{
			in = false;
			++p;
		}
		while (++p < last)
		{
			if (*p == ESCAPE)
			{
				++p;
				if (class_matches(c, static_cast<unsigned char>(*p)))
					return in;
			}
			else if ((*(p + 1) == '-') && (p + 2 < last))
			{
				// A '-' right before the closing bracket is no range, so "[a-]" matches 'a' or
				// '-'. The ends are compared unsigned, as c is, to keep bytes above 127 in order.
				p += 2;
				if ((static_cast<unsigned char>(*(p - 2)) <= c) && (c <= static_cast<unsigned char>(*p)))
					return in;
			}
			else if (static_cast<unsigned char>(*p) == c)
			{
				return in;
			}
		}
		return !in;
	}

	// just past the single-character class at p; finding a set's end is a
	// step for each of its characters
	const char *class_end(const char *p)
	{
		const char *const from = p;
		switch (*p++)
		{
		case ESCAPE:
			if (p >= pattern_end)
				luaL_error(L, "malformed pattern (ends with '%%')");
			return p + 1;
		case '[':
			if (at(p) == '^')
				++p;
			// the first character is taken as it stands, so "[]]" is a set of ']'
			do
			{
				// Past the end at() gives 0, which is not ']', so an unclosed set comes back round
				// to this check. An escaped character is skipped whole, so "%]" does not close the
				// set.
				if (p >= pattern_end)
					luaL_error(L, "malformed pattern (missing ']')");
				if ((*p++ == ESCAPE) && (p < pattern_end))
					++p;
			}
			while (at(p) != ']');
			count(long(p - from));
			return p + 1;
		default:
			return p;
		}
	}

	// The end of the subject matches nothing, not even '.'. It is found by pointer, so zero bytes
	// in the subject are ordinary characters. For a set, end - 1 is its ']'.
	bool single_matches(const char *s, const char *p, const char *end)
	{
		if (s >= subject_end)
			return false;
		const int c = static_cast<unsigned char>(*s);
		switch (*p)
		{
		case '.': return true;
		case ESCAPE: return class_matches(c, static_cast<unsigned char>(*(p + 1)));
		case '[': return set_matches(c, p, end - 1);
		default: return static_cast<unsigned char>(*p) == c;
		}
	}

	// Here p is just past "%b", at the two delimiters. The result is the position after the
	// delimiter that brings the nesting back to zero: all seven characters of "(a(b)c)" are taken
	// for "%b()".
	const char *balance(const char *s, const char *p)
	{
		if (p + 1 >= pattern_end)
			luaL_error(L, "malformed pattern (missing arguments to '%%b')");
		if ((s >= subject_end) || (*s != *p))
			return nullptr;
		const char open = *p, close = *(p + 1);
		int nesting = 1;
		const char *const from = s;
		while (++s < subject_end)
		{
			// The closing delimiter is tested first, so when both are the same character the
			// second occurrence ends the match instead of nesting deeper.
			if (*s == close)
			{
				if (--nesting == 0)
				{
					count(s - from);
					return s + 1;
				}
			}
			else if (*s == open)
			{
				++nesting;
			}
		}
		count(s - from);
		return nullptr;
	}

	// Takes the longest run first and gives back one character at a time until the rest of the
	// pattern fits. For "a*ab" on "aaab" the run is 3, "ab" fails there, and with a run of 2 it
	// matches.
	const char *max_expand(const char *s, const char *p, const char *end)
	{
		std::ptrdiff_t i = 0;
		while (single_matches(s + i, p, end))
			++i;
		count(i);
		for (; i >= 0; --i)
		{
			count(1);
			if (const char *const result = match(s + i, end + 1))
				return result;
		}
		return nullptr;
	}

	// The reverse of max_expand: the rest of the pattern is tried first, and one more character is
	// taken only after that fails.
	const char *min_expand(const char *s, const char *p, const char *end)
	{
		for (;;)
		{
			count(1);
			if (const char *const result = match(s, end + 1))
				return result;
			if (!single_matches(s, p, end))
				return nullptr;
			++s;
		}
	}

	const char *start_capture(const char *s, const char *p, std::ptrdiff_t what)
	{
		if (level >= MAX_CAPTURES)
			luaL_error(L, "too many captures");
		capture[level].start = s;
		capture[level].length = what;
		++level;
		const char *const result = match(s, p);
		// The rest of the pattern is matched inside this call, so a null result means this path is
		// dead and the capture must be withdrawn before the caller tries another.
		if (!result)
			--level;
		return result;
	}

	const char *end_capture(const char *s, const char *p)
	{
		// The latest capture still open is the one closed: in "((a)b)" the first ')' ends capture
		// 1 and the second ends capture 0. Position captures are passed over, having no end to
		// find.
		int open = level - 1;
		while ((open >= 0) && (capture[open].length != CAPTURE_OPEN))
			--open;
		if (open < 0)
			luaL_error(L, "invalid pattern capture");
		capture[open].length = s - capture[open].start;
		const char *const result = match(s, p);
		// Opened again, so that another path tried by a caller can close it somewhere else.
		if (!result)
			capture[open].length = CAPTURE_OPEN;
		return result;
	}

	int capture_index(int c)
	{
		// "%1" is index 0; "%0" becomes -1 and is refused, as is a capture that refers to itself
		// before it is closed.
		const int index = c - '1';
		if ((index < 0) || (index >= level) || (capture[index].length == CAPTURE_OPEN))
			luaL_error(L, "invalid capture index %%%d", index + 1);
		return index;
	}

	const char *back_reference(const char *s, int c)
	{
		const int index = capture_index(c);
		count(1);
		// a position has no text to match again
		if (capture[index].length == CAPTURE_POSITION)
			return nullptr;
		const std::size_t length = std::size_t(capture[index].length);
		// Charged before the comparison, which may be long. The room left is tested first, so
		// memcmp does not read past the subject.
		count(long(length));
		if ((std::size_t(subject_end - s) >= length) && !std::memcmp(capture[index].start, s, length))
			return s + length;
		return nullptr;
	}

	// Matches the pattern from p at s and returns where the match ends, or null. Items with only
	// one way to match are handled by going round the loop; captures and repeats recurse, since
	// they may have to try again. Only the recursion uses up depth, so a long literal pattern
	// needs one level.
	const char *match(const char *s, const char *p)
	{
		if (depth-- == 0)
			luaL_error(L, "pattern too complex");
		count(1);
		for (;;)
		{
			// Every way out of the loop is a break, not a return, so that depth is given back
			// below.
			if (p == pattern_end)
				break;
			if (*p == '(')
			{
				s = (at(p + 1) == ')') ? start_capture(s, p + 2, CAPTURE_POSITION) : start_capture(s, p + 1, CAPTURE_OPEN);
				break;
			}
			if (*p == ')')
			{
				s = end_capture(s, p + 1);
				break;
			}
			// Only as the last character of the pattern is '$' an anchor; elsewhere it falls
			// through and matches itself.
			if ((*p == '$') && (p + 1 == pattern_end))
			{
				s = (s == subject_end) ? s : nullptr;
				break;
			}
			if (*p == ESCAPE)
			{
				const char kind = at(p + 1);
				if (kind == 'b')
				{
					s = balance(s, p + 2);
					if (!s)
						break;
					// Past "%b" and its two delimiters.
					p += 4;
					continue;
				}
				if (kind == 'f')
				{
					p += 2;
					if (at(p) != '[')
						luaL_error(L, "missing '[' after '%%f' in pattern");
					const char *const end = class_end(p);
					// The edges of the subject count as a zero byte, so "%f[%w]" matches before
					// the first letter of "hi". At a later start the byte before s is still looked
					// at, because subject is the start of the whole string.
					const int previous = (s == subject) ? 0 : static_cast<unsigned char>(*(s - 1));
					const int current = (s < subject_end) ? static_cast<unsigned char>(*s) : 0;
					if (!set_matches(previous, p, end - 1) && set_matches(current, p, end - 1))
					{
						// The frontier takes no characters: only p moves.
						p = end;
						continue;
					}
					s = nullptr;
					break;
				}
				if (std::isdigit(static_cast<unsigned char>(kind)))
				{
					s = back_reference(s, static_cast<unsigned char>(kind));
					if (!s)
						break;
					p += 2;
					continue;
				}
			}
			// a single-character class and what may follow it
			const char *const end = class_end(p);
			const char repeat = at(end);
			if (!single_matches(s, p, end))
			{
				// The item does not match here, which is still fine for a repeat that allows none:
				// go on after the repeat character.
				if ((repeat == '*') || (repeat == '?') || (repeat == '-'))
				{
					p = end + 1;
					continue;
				}
				s = nullptr;
				break;
			}
			if (repeat == '?')
			{
				// The path that takes the character comes first; if it fails, the loop goes on
				// without it from the same s.
				if (const char *const result = match(s + 1, end + 1))
				{
					s = result;
					break;
				}
				p = end + 1;
				continue;
			}
			// One occurrence has already been matched, so max_expand starts after it and may add
			// none.
			if (repeat == '+')
				s = max_expand(s + 1, p, end);
			else if (repeat == '*')
				s = max_expand(s, p, end);
			else if (repeat == '-')
				s = min_expand(s, p, end);
			else
			{
				++s;
				p = end;
				continue;
			}
			break;
		}
		++depth;
		return s;
	}

	// capture i, or the whole match s..e when the pattern has none
	void push_capture(int i, const char *s, const char *e)
	{
		// Index 0 without captures is the whole match, which lets "%1" in a replacement work for a
		// pattern that has no parentheses.
		if (i >= level)
		{
			if (i != 0)
				luaL_error(L, "invalid capture index %%%d", i + 1);
			lua_pushlstring(L, s, std::size_t(e - s));
			return;
		}
		const std::ptrdiff_t length = capture[i].length;
		// Reached when the pattern ends before the ')', as "(a" does.
		if (length == CAPTURE_OPEN)
			luaL_error(L, "unfinished capture");
		if (length == CAPTURE_POSITION)
			lua_pushinteger(L, lua_Integer(capture[i].start - subject) + 1);
		else
			lua_pushlstring(L, capture[i].start, std::size_t(length));
	}

	int push_captures(const char *s, const char *e)
	{
		// find passes a null s because it returns the positions itself: without captures nothing
		// is pushed then, instead of the whole match.
		const int count = (level == 0 && s) ? 1 : level;
		luaL_checkstack(L, count, "too many captures");
		for (int i = 0; i < count; ++i)
			push_capture(i, s, e);
		return count;
	}
};

// The matcher keeps bare pointers into both strings, so the caller must keep them reachable by Lua
// for as long as it is used.
void start_matcher(matcher &m, lua_State *L, const char *s, std::size_t ls, const char *p, std::size_t lp)
{
	m.L = L;
	m.subject = s;
	m.subject_end = s + ls;
	m.pattern_end = p + lp;
	m.work = 0;
	m.reset();
}

// where the subject's position argument points, 1 to length + 1 or past it
std::size_t start_position(lua_Integer position, std::size_t length)
{
	if (position > 0)
		return std::size_t(position);
	if (position == 0)
		return 1;
	// Negated as an unsigned value, since negating the smallest integer would overflow. With
	// length 5, -1 gives 5, while -9 reaches before the start and gives 1.
	if (std::size_t(0) - std::size_t(position) > length)
		return 1;
	return std::size_t(lua_Integer(length) + position + 1);
}

bool has_specials(const char *p, std::size_t length)
{
	for (std::size_t i = 0; i < length; ++i)
		if (p[i] && std::strchr(SPECIALS, p[i]))
			return true;
	return false;
}

const char *find_plain(matcher &m, const char *s, std::size_t ls, const char *p, std::size_t lp)
{
	if (lp == 0)
		return s;
	if (lp > ls)
		return nullptr;
	// The last place where the whole pattern still fits. For "ab" in "aab" it is offset 1: the
	// candidate at 0 fails on its second byte and the one at 1 matches.
	const char *const last = s + (ls - lp);
	for (const char *at = s; at <= last; ++at)
	{
		const void *const first = std::memchr(at, *p, std::size_t(last - at) + 1);
		if (!first)
		{
			m.count(long(last - at));
			return nullptr;
		}
		const char *const candidate = static_cast<const char *>(first);
		// Charged before the comparison: the bytes skipped, plus the whole pattern even if it
		// differs early.
		m.count(long(candidate - at) + long(lp));
		if (!std::memcmp(candidate + 1, p + 1, lp - 1))
			return candidate;
		at = candidate;
	}
	return nullptr;
}

int find_or_match(lua_State *L, bool find)
{
	std::size_t ls = 0, lp = 0;
	const char *const s = luaL_checklstring(L, 1, &ls);
	const char *p = luaL_checklstring(L, 2, &lp);
	const std::size_t init = start_position(luaL_optinteger(L, 3, 1), ls);
	// A start of length + 1 is allowed, as an empty pattern still matches there; anything beyond
	// finds nothing.
	if (init > ls + 1)
	{
		lua_pushnil(L);
		return 1;
	}
	matcher m;
	start_matcher(m, L, s, ls, p, lp);
	if (find && (lua_toboolean(L, 4) || !has_specials(p, lp)))
	{
		if (const char *const at = find_plain(m, s + init - 1, ls - init + 1, p, lp))
		{
			lua_pushinteger(L, lua_Integer(at - s) + 1);
			lua_pushinteger(L, lua_Integer(at - s) + lua_Integer(lp));
			return 2;
		}
		lua_pushnil(L);
		return 1;
	}
	// match() knows no '^' anchor, so it is removed here and turned into a single attempt.
	const bool anchored = (lp > 0) && (*p == '^');
	if (anchored)
		++p;
	const char *from = s + init - 1;
	do
	{
		// The end of the subject is tried as a starting point too, so that patterns matching
		// nothing can succeed there.
		m.reset();
		if (const char *const end = m.match(from, p))
		{
			if (!find)
				return m.push_captures(from, end);
			// Positions count from 1 and the end is inclusive, so an empty match at the start
			// gives 1 and 0.
			lua_pushinteger(L, lua_Integer(from - s) + 1);
			lua_pushinteger(L, lua_Integer(end - s));
			return m.push_captures(nullptr, nullptr) + 2;
		}
	}
	while ((from++ < m.subject_end) && !anchored);
	lua_pushnil(L);
	return 1;
}

int l_find(lua_State *L) { return find_or_match(L, true); }
int l_match(lua_State *L) { return find_or_match(L, false); }

// upvalues: the subject, the pattern and the state (a userdata)
struct gmatch_state
{
	matcher m;
	const char *next;
	// Where the previous match ended. A match ending there again is skipped: "%a*" on "abc" gives
	// "abc" and not an empty string after it.
	const char *last_match;
	const char *pattern;
};

int gmatch_next(lua_State *L)
{
	gmatch_state &g = *static_cast<gmatch_state *>(lua_touserdata(L, lua_upvalueindex(3)));
	// The iterator may be called from another coroutine than the one that made it, and values and
	// errors must go to the running one.
	g.m.L = L;
	for (const char *from = g.next; from <= g.m.subject_end; ++from)
	{
		g.m.reset();
		// No '^' is removed on this path, so a leading one matches itself.
		const char *const end = g.m.match(from, g.pattern);
		if (end && (end != g.last_match))
		{
			g.next = g.last_match = end;
			return g.m.push_captures(from, end);
		}
	}
	return 0;
}

int l_gmatch(lua_State *L)
{
	std::size_t ls = 0, lp = 0;
	const char *const s = luaL_checklstring(L, 1, &ls);
	const char *const p = luaL_checklstring(L, 2, &lp);
	// Extra arguments are dropped so that the closure takes exactly the subject, pattern and
	// userdata, in that order. The two strings are held as upvalues to keep the matcher's pointers
	// valid.
	lua_settop(L, 2);
	gmatch_state &g = *static_cast<gmatch_state *>(lua_newuserdata(L, sizeof(gmatch_state)));
	start_matcher(g.m, L, s, ls, p, lp);
	g.next = s;
	g.last_match = nullptr;
	g.pattern = p;
	lua_pushcclosure(L, &gmatch_next, 3);
	return 1;
}

// the replacement text with its captures put in
void add_replacement_text(matcher &m, luaL_Buffer &b, const char *s, const char *e)
{
	lua_State *const L = m.L;
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, 3, &length);
	for (std::size_t i = 0; i < length; ++i)
	{
		if (text[i] != ESCAPE)
		{
			luaL_addchar(&b, text[i]);
			continue;
		}
		++i;
		// A '%' at the very end reads as a zero byte and so raises the error below.
		const char c = (i < length) ? text[i] : '\0';
		if (c == ESCAPE)
			luaL_addchar(&b, c);
		else if (!std::isdigit(static_cast<unsigned char>(c)))
			luaL_error(L, "invalid use of '%c' in replacement string", ESCAPE);
		else if (c == '0')
			luaL_addlstring(&b, s, std::size_t(e - s));
		else
		{
			m.push_capture(c - '1', s, e);
			// A position capture is an integer, so it is made a string first. Only that string may
			// be left on top, because the buffer can keep a value of its own on the stack.
			luaL_tolstring(L, -1, nullptr);
			lua_remove(L, -2);
			luaL_addvalue(&b);
		}
	}
	m.count(long(length));
}

void add_replacement(matcher &m, luaL_Buffer &b, const char *s, const char *e, int kind)
{
	lua_State *const L = m.L;
	if (kind == LUA_TFUNCTION)
	{
		lua_pushvalue(L, 3);
		const int arguments = m.push_captures(s, e);
		lua_call(L, arguments, 1);
	}
	else if (kind == LUA_TTABLE)
	{
		// Only the first capture, or the whole match without one, serves as the key.
		m.push_capture(0, s, e);
		lua_gettable(L, 3);
	}
	else
	{
		add_replacement_text(m, b, s, e);
		return;
	}
	if (!lua_toboolean(L, -1))
	{
		// false or nil keeps the match as it was
		lua_pop(L, 1);
		lua_pushlstring(L, s, std::size_t(e - s));
	}
	else if (!lua_isstring(L, -1))
	{
		luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
	}
	luaL_addvalue(&b);
}

int l_gsub(lua_State *L)
{
	std::size_t ls = 0, lp = 0;
	const char *s = luaL_checklstring(L, 1, &ls);
	const char *p = luaL_checklstring(L, 2, &lp);
	const int kind = lua_type(L, 3);
	// The default cannot cut the work short: a pattern can match at most once at each byte and
	// once at the end. An empty pattern on "ab" with "-" gives "-a-b-", three replacements.
	const lua_Integer most = luaL_optinteger(L, 4, lua_Integer(ls) + 1);
	luaL_argcheck(L, (kind == LUA_TNUMBER) || (kind == LUA_TSTRING) || (kind == LUA_TFUNCTION) || (kind == LUA_TTABLE), 3,
			"string/function/table expected");
	luaL_Buffer b;
	luaL_buffinit(L, &b);
	const bool anchored = (lp > 0) && (*p == '^');
	if (anchored)
	{
		++p;
		--lp;
	}
	matcher m;
	start_matcher(m, L, s, ls, p, lp);
	const char *last_match = nullptr;
	lua_Integer replaced = 0;
	while (replaced < most)
	{
		m.reset();
		const char *const end = m.match(s, p);
		// An empty match where the last one ended is not replaced again; one character is copied
		// instead, which also keeps the loop moving.
		if (end && (end != last_match))
		{
			++replaced;
			add_replacement(m, b, s, end, kind);
			s = last_match = end;
		}
		else if (s < m.subject_end)
		{
			luaL_addchar(&b, *s++);
		}
		else
		{
			break;
		}
		if (anchored)
			break;
	}
	// Whatever the loop did not reach, because of the limit or the anchor, is kept unchanged.
	luaL_addlstring(&b, s, std::size_t(m.subject_end - s));
	luaL_pushresult(&b);
	lua_pushinteger(L, replaced);
	return 2;
}

} // anonymous namespace

void lua_set_bounded_matching(lua_State *L, int table, lua_match_charge charge)
{
	s_charge = charge;
	// Made absolute, since pushing each function would shift a relative index.
	table = lua_absindex(L, table);
	static const luaL_Reg s_functions[] = { { "find", &l_find }, { "match", &l_match }, { "gmatch", &l_gmatch }, { "gsub", &l_gsub } };
	for (const luaL_Reg &function : s_functions)
	{
		lua_pushcfunction(L, function.func);
		lua_setfield(L, table, function.name);
	}
}
