// Hashes of archive member names for the archive readers' search indexes,
// folded as core_stricmp compares and ending, as it does, at a NUL. A name's
// hash is built from its last character back to its first, so that one pass
// from the end gives the hash of every tail that follows a '/' as well: an
// index of every tail then costs the name's length, not its square.
#ifndef VEXO_LIB_UTIL_NAMEHASH_H
#define VEXO_LIB_UTIL_NAMEHASH_H

#include "coretypes.h"

#include <cctype>
#include <cstddef>

namespace util {

constexpr u64 FOLDED_HASH_EMPTY = 0xcbf29ce484222325ULL;

// the hash of c followed by a text whose hash is rest
constexpr u64 folded_hash_prepend(u64 rest, char c)
{
	return (rest ^ u8(std::tolower(u8(c)))) * 0x100000001b3ULL;
}

// Calls tail(hash, start) for every '/' of the name, from the last to the
// first, with the hash of the text after it and where that text starts;
// returns the hash of the whole name.
template <typename Tail>
u64 folded_hashes(const char *name, std::size_t length, Tail &&tail)
{
	u64 hash = FOLDED_HASH_EMPTY;
	for (std::size_t i = length; i-- > 0; )
	{
		if (name[i] == '/')
			tail(hash, i + 1);
		hash = name[i] ? folded_hash_prepend(hash, name[i]) : FOLDED_HASH_EMPTY;
	}
	return hash;
}

inline u64 folded_hash(const char *name, std::size_t length)
{
	return folded_hashes(name, length, [] (u64, std::size_t) { });
}

// Over keys sorted by hash, calls repeated(ordinal) once for each name held
// more than once, with the ordinal of its first key; same(a, b) compares the
// names of two ordinals as the search does. Only names of one hash meet.
template <typename It, typename Hash, typename Ordinal, typename Same, typename Repeated>
void for_each_repeated_name(It first, It last, Hash &&hash, Ordinal &&ordinal, Same &&same, Repeated &&repeated)
{
	while (first != last)
	{
		It end = first;
		while ((end != last) && (hash(*end) == hash(*first)))
			++end;
		for (It a = first; a != end; ++a)
		{
			bool said_before = false;
			for (It b = first; (b != a) && !said_before; ++b)
				said_before = same(ordinal(*a), ordinal(*b));
			bool again = false;
			for (It b = a + 1; (b != end) && !again && !said_before; ++b)
				again = same(ordinal(*a), ordinal(*b));
			if (again)
				repeated(ordinal(*a));
		}
		first = end;
	}
}

} // namespace util

#endif // VEXO_LIB_UTIL_NAMEHASH_H
