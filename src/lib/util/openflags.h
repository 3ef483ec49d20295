// Open flags shared by host files, core files and zip paths. Higher layers
// add their own bits above OPEN_FLAG_NO_BOM and pass these through.
#ifndef VEXO_LIB_UTIL_OPENFLAGS_H
#define VEXO_LIB_UTIL_OPENFLAGS_H

#include "coretypes.h"

constexpr u32 OPEN_FLAG_READ = 0x0001;          // open for reading
constexpr u32 OPEN_FLAG_WRITE = 0x0002;         // open for writing
constexpr u32 OPEN_FLAG_CREATE = 0x0004;        // create or truncate; sockets listen instead of connecting
constexpr u32 OPEN_FLAG_CREATE_PATHS = 0x0008;  // with OPEN_FLAG_CREATE: make missing parent directories
constexpr u32 OPEN_FLAG_NO_PRELOAD = 0x0010;    // leave an archive entry compressed until it is first read
constexpr u32 OPEN_FLAG_EXCLUSIVE = 0x0020;     // with OPEN_FLAG_CREATE: only a new file, never through a link, for its owner alone
constexpr u32 OPEN_FLAG_DEVICE = 0x0040;        // a character or block device is taken for a stream or a file being made
constexpr u32 OPEN_FLAG_NO_BOM = 0x0100;        // core files: write no byte-order mark at position 0
constexpr u32 OPEN_FLAG_HAS_CRC = 0x10000;      // search archives by the expected CRC as well as by name

#endif // VEXO_LIB_UTIL_OPENFLAGS_H
