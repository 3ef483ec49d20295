// File operations that media format code calls with a handle it does not
// look into, so that it reads and writes images without knowing where they
// are kept.
#ifndef VEXO_LIB_UTIL_IOPROCS_H
#define VEXO_LIB_UTIL_IOPROCS_H

#include "coretypes.h"

#include <cstddef>

struct io_procs
{
	void (*closeproc)(void *file);
	int (*seekproc)(void *file, s64 offset, int whence);
	std::size_t (*readproc)(void *file, void *buffer, std::size_t length);
	std::size_t (*writeproc)(void *file, const void *buffer, std::size_t length);
	u64 (*filesizeproc)(void *file);
};

#endif // VEXO_LIB_UTIL_IOPROCS_H
