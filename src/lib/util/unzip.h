// The ZIP archive reader behind util::archive_file::open_zip: stored, deflate
// and LZMA entries, ZIP64, NTFS times and Unicode path names, and a cache of
// the last eight archives closed.
#ifndef VEXO_LIB_UTIL_UNZIP_H
#define VEXO_LIB_UTIL_UNZIP_H

#include "archive.h"

#endif // VEXO_LIB_UTIL_UNZIP_H
