/*
 * Puts core files, memory files and C streams behind one table of procedures, and builds reads and
 * writes at absolute offsets on top of it. io_generic_read and io_generic_write ask for the size
 * first and seek before they transfer, so callers need not track the file position. The extension
 * helpers share any_entry, one walk over a comma-separated list, and the CRC functions wrap
 * util::crc16_creator.
 */
#include "imageutl.h"

#include "corefile.h"
#include "hashing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

util::core_file &corefile_of(void *file) { return *static_cast<util::core_file *>(file); }

void corefile_closeproc(void *file)
{
	delete static_cast<util::core_file *>(file);
}

int corefile_seekproc(void *file, s64 offset, int whence)
{
	return corefile_of(file).seek(offset, whence);
}

std::size_t corefile_readproc(void *file, void *buffer, std::size_t length)
{
	return corefile_of(file).read(buffer, u32(length));
}

std::size_t corefile_writeproc(void *file, const void *buffer, std::size_t length)
{
	return corefile_of(file).write(buffer, u32(length));
}

// the position is left where it was
u64 corefile_filesizeproc(void *file)
{
	util::core_file &f = corefile_of(file);
	const u64 position = f.tell();
	if (f.seek(0, SEEK_END) != 0)
		return ~u64(0);
	const u64 size = f.tell();
	if (f.seek(s64(position), SEEK_SET) != 0)
		return ~u64(0);
	return size;
}

io_memory_file &memory_of(void *file) { return *static_cast<io_memory_file *>(file); }

int memory_seekproc(void *file, s64 offset, int whence)
{
	io_memory_file &f = memory_of(file);
	// Any whence but SEEK_SET and SEEK_CUR counts from the end. A target before the start becomes
	// 0, and one past the end is kept, since a later write may grow the file to it.
	const s64 base = (whence == SEEK_SET) ? 0 : (whence == SEEK_CUR) ? s64(f.position) : s64(f.bytes.size());
	f.position = u64(std::max<s64>(base + offset, 0));
	return 0;
}

std::size_t memory_readproc(void *file, void *buffer, std::size_t length)
{
	io_memory_file &f = memory_of(file);
	// The comparison comes first because the subtraction is unsigned and would wrap past the end.
	// At position 8 of 10 bytes, a request for 5 gives 2.
	const std::size_t count = (f.position < f.bytes.size()) ? std::size_t(std::min<u64>(length, f.bytes.size() - f.position)) : 0;
	if (count)
		std::memcpy(buffer, f.bytes.data() + f.position, count);
	f.position += count;
	return count;
}

std::size_t memory_writeproc(void *file, const void *buffer, std::size_t length)
{
	io_memory_file &f = memory_of(file);
	if (f.bytes.size() < (f.position + length))
		f.bytes.resize(std::size_t(f.position + length));
	if (length)
		std::memcpy(f.bytes.data() + f.position, buffer, length);
	f.position += length;
	return length;
}

u64 memory_filesizeproc(void *file)
{
	return u64(memory_of(file).bytes.size());
}

void stdio_closeproc(void *file)
{
	if (file)
		std::fclose(static_cast<std::FILE *>(file));
}

int stdio_seekproc(void *file, s64 offset, int whence)
{
	return std::fseek(static_cast<std::FILE *>(file), long(offset), whence);
}

std::size_t stdio_readproc(void *file, void *buffer, std::size_t length)
{
	return std::fread(buffer, 1, length, static_cast<std::FILE *>(file));
}

std::size_t stdio_writeproc(void *file, const void *buffer, std::size_t length)
{
	return std::fwrite(buffer, 1, length, static_cast<std::FILE *>(file));
}

u64 stdio_filesizeproc(void *file)
{
	std::FILE *const f = static_cast<std::FILE *>(file);
	const long position = std::ftell(f);
	if (std::fseek(f, 0, SEEK_END) != 0)
		return ~u64(0);
	const long size = std::ftell(f);
	if ((size < 0) || (std::fseek(f, position, SEEK_SET) != 0))
		return ~u64(0);
	return u64(size);
}

// entries are the runs between commas; a leading comma gives one empty entry
template <typename Visit>
bool any_entry(const char *extensions, Visit &&visit)
{
	// The first pass visits even an empty run: "" gives one empty entry, ",a" gives an empty one
	// and "a", and "a,,b" gives just "a" and "b". A visitor that returns true ends the walk.
	const char *p = extensions;
	bool first = true;
	while (first || *p)
	{
		const char *const end = std::strchr(p, ',') ? std::strchr(p, ',') : p + std::strlen(p);
		if ((end != p) || first)
			if (visit(p, std::size_t(end - p)))
				return true;
		first = false;
		p = end;
		while (*p == ',')
			++p;
	}
	return false;
}

bool same_ignoring_case(const char *a, const char *b, std::size_t length)
{
	// tolower is defined only for unsigned char values and EOF, so a char above 0x7F goes through
	// u8 first.
	for (std::size_t i = 0; i < length; ++i)
		if (std::tolower(u8(a[i])) != std::tolower(u8(b[i])))
			return false;
	return true;
}

bool list_holds(const char *extensions, const char *ext, std::size_t length)
{
	return any_entry(extensions, [ext, length] (const char *entry, std::size_t entry_length) {
		return (entry_length == length) && same_ignoring_case(entry, ext, length);
	});
}

} // anonymous namespace

const io_procs corefile_ioprocs = {
	&corefile_closeproc,
	&corefile_seekproc,
	&corefile_readproc,
	&corefile_writeproc,
	&corefile_filesizeproc
};

const io_procs corefile_ioprocs_noclose = {
	nullptr,
	&corefile_seekproc,
	&corefile_readproc,
	&corefile_writeproc,
	&corefile_filesizeproc
};

const io_procs memory_ioprocs = {
	nullptr,
	&memory_seekproc,
	&memory_readproc,
	&memory_writeproc,
	&memory_filesizeproc
};

const io_procs stdio_ioprocs = {
	&stdio_closeproc,
	&stdio_seekproc,
	&stdio_readproc,
	&stdio_writeproc,
	&stdio_filesizeproc
};

const io_procs stdio_ioprocs_noclose = {
	nullptr,
	&stdio_seekproc,
	&stdio_readproc,
	&stdio_writeproc,
	&stdio_filesizeproc
};

void io_generic_close(io_generic *generic)
{
	if (generic->procs->closeproc)
		generic->procs->closeproc(generic->file);
}

void io_generic_read(io_generic *generic, void *buffer, u64 offset, std::size_t length)
{
	u8 *out = static_cast<u8 *>(buffer);
	const u64 size = io_generic_size(generic);
	// A 10-byte file read at offset 8 for 5 bytes gives 2 bytes from the file and 3 of filler.
	// With an unknown size, all ones, the read is tried and its count decides how much filler
	// follows.
	if (offset < size)
	{
		generic->procs->seekproc(generic->file, s64(offset), SEEK_SET);
		// The count is capped so that length, which is unsigned, cannot wrap below zero.
		const std::size_t got = std::min(generic->procs->readproc(generic->file, out, length), length);
		out += got;
		length -= got;
	}
	if (length)
		std::memset(out, generic->filler, length);
}

void io_generic_write(io_generic *generic, const void *buffer, u64 offset, std::size_t length)
{
	const u64 size = io_generic_size(generic);
	if (offset > size)
	{
		generic->procs->seekproc(generic->file, s64(size), SEEK_SET);
		u8 block[1024];
		std::memset(block, generic->filler, sizeof(block));
		// After the gap the position stands at offset, so the data needs no further seek. Offset
		// 2000 in a 10-byte file takes pieces of 1024 and 966 bytes. The gap is filled even for a
		// length of 0.
		for (u64 gap = offset - size; gap; )
		{
			const std::size_t piece = std::size_t(std::min<u64>(gap, sizeof(block)));
			generic->procs->writeproc(generic->file, block, piece);
			gap -= piece;
		}
	}
	else
	{
		generic->procs->seekproc(generic->file, s64(offset), SEEK_SET);
	}
	if (length)
		generic->procs->writeproc(generic->file, buffer, length);
}

void io_generic_write_filler(io_generic *generic, u8 fill, u64 offset, std::size_t length)
{
	u8 block[512];
	std::memset(block, fill, sizeof(block));
	while (length)
	{
		const std::size_t piece = std::min(length, sizeof(block));
		io_generic_write(generic, block, offset, piece);
		offset += piece;
		length -= piece;
	}
}

u64 io_generic_size(io_generic *generic)
{
	return generic->procs->filesizeproc(generic->file);
}

bool image_find_extension(const char *extensions, const char *ext)
{
	if (std::strchr(ext, ','))
		return false;
	if (*ext == '.')
		++ext;
	return list_holds(extensions, ext, std::strlen(ext));
}

void image_specify_extension(char *buffer, std::size_t size, const char *extensions)
{
	if (!extensions || !*extensions || !size)
		return;
	std::size_t used = std::strlen(buffer);
	// list_holds looks at the buffer as it grows, so repeats within extensions are dropped too;
	// this needs the NUL put back after each entry. The visitor returns false throughout so that
	// the walk reaches every entry.
	any_entry(extensions, [buffer, size, &used] (const char *entry, std::size_t length) {
		if (!length || list_holds(buffer, entry, length))
			return false;
		// One byte stays free for the NUL: with size 8, "mfm" can take ",imd", 7 characters in
		// all, and nothing more.
		const auto put = [buffer, size, &used] (char ch) {
			if (used + 1 < size)
				buffer[used++] = ch;
		};
		if (used)
			put(',');
		for (std::size_t i = 0; i < length; ++i)
			put(entry[i]);
		buffer[used] = '\0';
		return false;
	});
}

int compute_log2(int value)
{
	if (value == 0)
		return -1;
	if (value < 2)
		return 0;
	int count = 0;
	// The value is at least 2 here, so a set bit reaches the bottom and the loop ends. 8 ends at 1
	// after three shifts; 12 ends at 3, which is no power of two.
	while (!(value & 1))
	{
		value >>= 1;
		++count;
	}
	return (value == 1) ? count : -1;
}

u16 ccitt_crc16(u16 crc, const u8 *buffer, std::size_t length)
{
	// The start value seeds the creator, so passing one call's result to the next gives the CRC of
	// the joined data.
	util::crc16_creator creator(crc);
	creator.append(buffer, length);
	return creator.finish();
}

u16 ccitt_crc16_one(u16 crc, u8 data)
{
	return ccitt_crc16(crc, &data, 1);
}
