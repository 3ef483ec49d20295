// JEDEC fuse maps of programmable logic devices: the JESD3 text form and a
// compact binary form (big-endian fuse count, then the packed fuses).
#ifndef VEXO_LIB_UTIL_JEDPARSE_H
#define VEXO_LIB_UTIL_JEDPARSE_H

#include "coretypes.h"

#include <cstddef>

constexpr u32 JED_MAX_FUSES = 65536;

// Parser results.
constexpr int JEDERR_NONE = 0;
constexpr int JEDERR_INVALID_DATA = 1;
constexpr int JEDERR_BAD_XMIT_SUM = 2;
constexpr int JEDERR_BAD_FUSE_SUM = 3;

// Fuse n is bit n % 8 (least significant first) of byte n / 8.
struct jed_data
{
	u32 fuse_count;
	u8 fuses[JED_MAX_FUSES / 8];
};

int jed_parse(const void *data, std::size_t length, jed_data *result);
// Both return the size the whole output needs; a buffer too small for the
// binary form receives nothing. A count above JED_MAX_FUSES writes nothing
// and returns 0.
std::size_t jed_output(const jed_data *data, void *result, std::size_t length);

int jedbin_parse(const void *data, std::size_t length, jed_data *result);
std::size_t jedbin_output(const jed_data *data, void *result, std::size_t length);

#endif // VEXO_LIB_UTIL_JEDPARSE_H
