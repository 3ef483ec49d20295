// The PNG and MNG stream constants shared by the reader (png.cpp) and the
// writer (pngwrite.cpp). Not for callers.
#ifndef VEXO_LIB_UTIL_PNG_IMPL_H
#define VEXO_LIB_UTIL_PNG_IMPL_H

#include "coretypes.h"

namespace util::png {

constexpr u8 PNG_SIGNATURE[8] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };
constexpr u8 MNG_SIGNATURE[8] = { 0x8a, 0x4d, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };

// A chunk type is its four letters read as a big-endian u32.
constexpr u32 chunk_type(char a, char b, char c, char d)
{
	return (u32(u8(a)) << 24) | (u32(u8(b)) << 16) | (u32(u8(c)) << 8) | u32(u8(d));
}

constexpr u32 PNG_CN_IHDR = chunk_type('I', 'H', 'D', 'R');
constexpr u32 PNG_CN_PLTE = chunk_type('P', 'L', 'T', 'E');
constexpr u32 PNG_CN_IDAT = chunk_type('I', 'D', 'A', 'T');
constexpr u32 PNG_CN_IEND = chunk_type('I', 'E', 'N', 'D');
constexpr u32 PNG_CN_tRNS = chunk_type('t', 'R', 'N', 'S');
constexpr u32 PNG_CN_gAMA = chunk_type('g', 'A', 'M', 'A');
constexpr u32 PNG_CN_pHYs = chunk_type('p', 'H', 'Y', 's');
constexpr u32 PNG_CN_tEXt = chunk_type('t', 'E', 'X', 't');
constexpr u32 MNG_CN_MHDR = chunk_type('M', 'H', 'D', 'R');
constexpr u32 MNG_CN_MEND = chunk_type('M', 'E', 'N', 'D');

// Chunk lengths are 31-bit quantities: a longer chunk is invalid, and no
// decoder would read it back.
constexpr u32 MAX_CHUNK_LENGTH = 0x7fffffff;

} // namespace util::png

#endif // VEXO_LIB_UTIL_PNG_IMPL_H
