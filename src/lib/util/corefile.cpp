// Core files: disk, memory and proxy files behind one interface.
#include "corefile.h"

#include "path.h"
#include "unicode.h"
#include "vecstream.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace util {

namespace {

// A one-byte disk read at offset 0 fetches up to 512 bytes ahead, so the next 511 one-byte reads
// need no host call.
constexpr u32 FILE_BUFFER_SIZE = 512;
// Once the buffered bytes are used up, a remainder of at least this size is read straight into the
// caller's memory, while a smaller one goes through the block buffer.
constexpr u32 DIRECT_READ_THRESHOLD = 256;
constexpr u32 ZLIB_STAGING_SIZE = 1024;
// One slot of the ring stays free so that a full queue differs from an empty one. That leaves five
// bytes, enough for everything after the first byte of a six-byte sequence.
constexpr int PENDING_SIZE = 6;
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;

// -------------------------------------------------------------------------
// proxy: forwards everything to a file it does not own
// -------------------------------------------------------------------------

class core_proxy_file : public core_file
{
public:
	explicit core_proxy_file(core_file &file) noexcept : m_file(file) { }

	osd_file::error compress(int level) override { return m_file.compress(level); }
	int seek(s64 offset, int whence) override { return m_file.seek(offset, whence); }
	u64 tell() const override { return m_file.tell(); }
	bool eof() const override { return m_file.eof(); }
	u64 size() const override { return m_file.size(); }
	u32 read(void *buffer, u32 length) override { return m_file.read(buffer, length); }
	int read_error() const noexcept override { return m_file.read_error(); }
	int getc() override { return m_file.getc(); }
	int ungetc(int c) override { return m_file.ungetc(c); }
	char *gets(char *s, int n) override { return m_file.gets(s, n); }
	const void *buffer() override { return m_file.buffer(); }
	u32 write(const void *buffer, u32 length) override { return m_file.write(buffer, length); }
	int puts(const char *s) override { return m_file.puts(s); }
	int vprintf(const util::detail::format_argument_pack<std::ostream> &args) override { return m_file.vprintf(args); }
	osd_file::error truncate(u64 offset) override { return m_file.truncate(offset); }
	osd_file::error flush() override { return m_file.flush(); }
	// closing stays with the owner
	osd_file::error sync() override { return m_file.sync(); }
	bool remove_if_created() override { return m_file.remove_if_created(); }

private:
	// Must outlive the proxy. Position, pending bytes and compression state live in this file, so
	// a read or seek through the proxy moves the file for its owner too.
	core_file &m_file;
};


// -------------------------------------------------------------------------
// text layer shared by memory and disk files
// -------------------------------------------------------------------------

class core_text_file : public core_file
{
public:
	int getc() override;
	int ungetc(int c) override;
	char *gets(char *s, int n) override;
	int puts(const char *s) override;
	int vprintf(const util::detail::format_argument_pack<std::ostream> &args) override;

protected:
	explicit core_text_file(u32 openflags) : m_open_flags(openflags) { }

	u32 open_flags() const noexcept { return m_open_flags; }
	bool pending_empty() const noexcept { return m_pending_read == m_pending_write; }
	void clear_pending() noexcept { m_pending_read = m_pending_write = 0; }

private:
	enum class text_file_type : int
	{
		HOST = 0,
		UTF8,
		UTF16BE,
		UTF16LE,
		UTF32BE,
		UTF32LE
	};

	static int next_index(int index) noexcept { return (index + 1) % PENDING_SIZE; }
	bool pending_full() const noexcept { return next_index(m_pending_write) == m_pending_read; }
	void push_pending(char c) noexcept;
	bool push_pending_front(char c) noexcept;

	void detect_encoding();
	char32_t decode_character(bool &produced);

	u32 m_open_flags;
	// Chosen by detect_encoding when getc runs at position 0; text read from any other position
	// keeps the last choice.
	text_file_type m_encoding = text_file_type::HOST;
	// Ring of bytes that were decoded ahead or pushed back, which getc hands out before it reads
	// the file. They belong to the position of the last character, so read, write, flush and a
	// successful seek discard them.
	char m_pending[PENDING_SIZE] = { };
	int m_pending_read = 0;
	int m_pending_write = 0;
	util::ovectorstream m_format_buffer;
};


void core_text_file::push_pending(char c) noexcept
{
	// A byte that finds no room is dropped. getc queues bytes only when the ring is empty, and
	// then at most five, which fit.
	if (pending_full())
		return;
	m_pending[m_pending_write] = c;
	m_pending_write = next_index(m_pending_write);
}


bool core_text_file::push_pending_front(char c) noexcept
{
	if (pending_full())
		return false;
	// Adding the ring size before the modulo keeps the index from going negative: a read index of
	// 0 steps back to 5.
	m_pending_read = (m_pending_read + PENDING_SIZE - 1) % PENDING_SIZE;
	m_pending[m_pending_read] = c;
	return true;
}


void core_text_file::detect_encoding()
{
	// The longest mark has four bytes, so four are read and the position is then set just behind
	// the mark that was found, or back to 0 without one.
	u8 bom[4];
	const u32 count = read(bom, sizeof(bom));
	if (count < sizeof(bom))
	{
		seek(0, SEEK_SET);
		return;
	}

	int skip = 0;
	// The four-byte marks must be tested before the two-byte ones: FF FE 00 00 also starts with
	// the UTF-16 mark FF FE and would otherwise be taken for it.
	if (bom[0] == 0xef && bom[1] == 0xbb && bom[2] == 0xbf)
	{
		m_encoding = text_file_type::UTF8;
		skip = 3;
	}
	else if (bom[0] == 0x00 && bom[1] == 0x00 && bom[2] == 0xfe && bom[3] == 0xff)
	{
		m_encoding = text_file_type::UTF32BE;
		skip = 4;
	}
	else if (bom[0] == 0xff && bom[1] == 0xfe && bom[2] == 0x00 && bom[3] == 0x00)
	{
		m_encoding = text_file_type::UTF32LE;
		skip = 4;
	}
	else if (bom[0] == 0xff && bom[1] == 0xfe)
	{
		m_encoding = text_file_type::UTF16LE;
		skip = 2;
	}
	else if (bom[0] == 0xfe && bom[1] == 0xff)
	{
		m_encoding = text_file_type::UTF16BE;
		skip = 2;
	}
	else
	{
		m_encoding = text_file_type::HOST;
	}
	seek(skip, SEEK_SET);
}


// Reads one character at the current position and leaves the position right
// after it. Only the bytes the character needs are read, so plain text costs
// no seeking back. Bytes the decoder rejects, and a unit cut short by the end
// of the file, become U+FFFD; the position always moves forward, so a reader
// reaches the end of any file.
char32_t core_text_file::decode_character(bool &produced)
{
	// Six bytes hold the longest sequence a lead byte below can ask for; a UTF-16 pair or a UTF-32
	// unit needs four.
	char buf[6];
	const bool wide32 = (m_encoding == text_file_type::UTF32BE) || (m_encoding == text_file_type::UTF32LE);
	const bool wide16 = (m_encoding == text_file_type::UTF16BE) || (m_encoding == text_file_type::UTF16LE);
	// This first read takes one code unit. A multi-byte UTF-8 sequence or a surrogate pair fetches
	// its remaining bytes later and adds them to got.
	u32 got = read(buf, wide32 ? 4 : wide16 ? 2 : 1);
	produced = got != 0;
	if (!produced)
		return 0;

	char32_t uchar = REPLACEMENT_CHARACTER;
	int consumed = -1;
	switch (m_encoding)
	{
	case text_file_type::HOST:
	case text_file_type::UTF8:
		// without a mark the text is UTF-8 too, as the program writes it, and
		// so reads the same in any locale
		if (static_cast<u8>(buf[0]) < 0x80)
		{
			uchar = static_cast<u8>(buf[0]);
			consumed = 1;
		}
		else
		{
			const u8 lead = static_cast<u8>(buf[0]);
			// The lead byte gives the whole length: 0xe2 yields 3, so two more bytes are read.
			// Continuation bytes 0x80 to 0xbf and the values 0xfe and 0xff get a number here too,
			// but the test that follows keeps them from reading further and leaves got at 1.
			const u32 length = (lead >= 0xfc && lead <= 0xfd) ? 6 : (lead >= 0xf8) ? 5 : (lead >= 0xf0) ? 4 : (lead >= 0xe0) ? 3 : 2;
			if (lead >= 0xc0 && lead <= 0xfd)
				got += read(buf + 1, length - 1);
			// A refused sequence gives up just its first byte. If C3 28 is rejected, consumed ends
			// as 1, the position steps back by one and 28 is read next as a plain parenthesis.
			consumed = uchar_from_utf8(&uchar, buf, got);
		}
		break;

	case text_file_type::UTF16BE:
	case text_file_type::UTF16LE:
		if (got == 2)
		{
			const bool big = m_encoding == text_file_type::UTF16BE;
			const auto unit = [&buf, big] (u32 i)
			{
				const u8 first = static_cast<u8>(buf[i * 2]);
				const u8 second = static_cast<u8>(buf[i * 2 + 1]);
				return big ? char16_t((first << 8) | second) : char16_t((second << 8) | first);
			};
			char16_t units[2] = { unit(0), 0 };
			u32 unit_count = 1;
			// A high surrogate needs the unit after it. If the file ends first, the surrogate is
			// passed on alone.
			if (units[0] >= 0xd800 && units[0] <= 0xdbff)
			{
				got += read(buf + 2, 2);
				if (got == 4)
				{
					units[1] = unit(1);
					unit_count = 2;
				}
			}
			// The result counts 16-bit units, so it is doubled to bytes: a pair gives 2 units and
			// 4 bytes. The value -2 marks a rejected unit, as distinct from the -1 that stands for
			// a unit cut short.
			consumed = uchar_from_utf16(&uchar, units, unit_count);
			if (consumed > 0)
				consumed *= 2;
			else
				consumed = -2; // skip the one rejected unit
		}
		break;

	case text_file_type::UTF32BE:
	case text_file_type::UTF32LE:
		if (got == 4)
		{
			// The bytes are taken as unsigned because char may be signed, and 0xff would then
			// widen to 0xffffffff and spoil the upper bits.
			const u8 *b = reinterpret_cast<const u8 *>(buf);
			uchar = (m_encoding == text_file_type::UTF32BE)
					? (char32_t(b[0]) << 24) | (char32_t(b[1]) << 16) | (char32_t(b[2]) << 8) | char32_t(b[3])
					: (char32_t(b[3]) << 24) | (char32_t(b[2]) << 16) | (char32_t(b[1]) << 8) | char32_t(b[0]);
			consumed = 4;
		}
		break;
	}

	if (consumed == -2)
	{
		uchar = REPLACEMENT_CHARACTER;
		consumed = 2;
	}
	else if (consumed <= 0)
	{
		// a rejected byte, or a unit cut short at the end: one byte for the
		// byte-oriented encodings, everything that is left for the others
		uchar = REPLACEMENT_CHARACTER;
		// For UTF-16 this is the single odd byte at the end of the file, for UTF-32 the last one
		// to three bytes. Taking them all makes the next read find the end.
		consumed = (wide16 || wide32) ? int(got) : 1;
	}

	// Bytes read beyond the character go back. After an unpaired high surrogate got is 4 and
	// consumed is 2, so the seek of -2 lets the following unit be decoded on its own.
	if (u32(consumed) < got)
		seek(-s64(got - u32(consumed)), SEEK_CUR);
	return uchar;
}


int core_text_file::getc()
{
	// Pending bytes must go first, since decode_character calls read, and read empties the ring.
	if (!pending_empty())
	{
		const char c = m_pending[m_pending_read];
		m_pending_read = next_index(m_pending_read);
		// Bytes from 0x80 up come back as negative numbers, here and at the end of the method.
		// UTF-8 does not use 0xff, so decoded text does not produce a -1 that looks like the end
		// of the file.
		return static_cast<signed char>(c);
	}

	// Runs again after a rewind to the start, so the mark is skipped there each time and not
	// handed out as text.
	if (tell() == 0)
		detect_encoding();

	bool produced;
	const char32_t uchar = decode_character(produced);
	if (!produced)
		return -1;
	if (uchar < 0x80)
		return int(uchar);

	char utf8[6];
	// Text leaves as UTF-8 whatever the file's encoding. A value that cannot be encoded, such as
	// one an arbitrary UTF-32 unit may hold, is replaced by U+FFFD.
	int length = utf8_from_uchar(utf8, sizeof(utf8), uchar);
	if (length <= 0)
		length = utf8_from_uchar(utf8, sizeof(utf8), REPLACEMENT_CHARACTER);
	// The first byte is returned at once and the others wait: U+20AC gives E2 now and leaves 82
	// and AC for the next two calls.
	for (int i = 1; i < length; i++)
		push_pending(utf8[i]);
	return static_cast<signed char>(utf8[0]);
}


// The byte comes back before any bytes still pending from the current
// character, so a character read and pushed back stays whole.
int core_text_file::ungetc(int c)
{
	// Returns -1 once five bytes are waiting; the byte is then not stored.
	return push_pending_front(static_cast<char>(c)) ? c : -1;
}


char *core_text_file::gets(char *s, int n)
{
	if (n <= 0)
		return nullptr;

	// one byte always stays free for the NUL; a line that does not fit is
	// continued by the next call
	char *cur = s;
	// Counts the characters that still fit, without the NUL. With n = 4 at most three are stored,
	// and the line-end character takes one of these places too.
	int room = n - 1;
	bool stored = false;
	while (room > 0)
	{
		const int c = core_text_file::getc();
		if (c == -1)
			break;
		stored = true;

		if (c == 0x0d)
		{
			// Looks one byte ahead so that CR LF counts as one line end. In "a\rb" the b goes back
			// to the front of the ring, ahead of the rest of its character if it has more bytes.
			// CR, LF and CR LF are all stored as a single 0x0d.
			const int next = core_text_file::getc();
			if (next != 0x0a && next != -1)
				push_pending_front(static_cast<char>(next));
			*cur++ = 0x0d;
			break;
		}
		if (c == 0x0a)
		{
			*cur++ = 0x0d;
			break;
		}
		*cur++ = static_cast<char>(c);
		room--;
	}

	// With n = 1 the loop does not run, so the result is an empty string unless the file is at its
	// end. For larger n, nothing stored means that the end was reached before any character.
	if (!stored && (n > 1 || eof()))
		return nullptr;
	*cur = 0;
	return s;
}


int core_text_file::puts(const char *s)
{
	static constexpr char bom[] = { char(0xef), char(0xbb), char(0xbf) };

	int count = 0;
	// The UTF-8 mark goes in front of the first text of a file and counts in the result:
	// puts("abc") at offset 0 returns 6 unless the open flags forbid the mark.
	if (tell() == 0 && !(m_open_flags & OPEN_FLAG_NO_BOM))
		count += write(bom, sizeof(bom));

	std::size_t remaining = std::strlen(s);
	while (remaining > 0)
	{
		// write takes a 32-bit length, so a longer string is split into pieces of at most 1 GiB.
		const u32 chunk = u32(std::min<std::size_t>(remaining, 1 << 30));
		const u32 written = write(s, chunk);
		count += int(written);
		if (written != chunk)
			break;
		s += chunk;
		remaining -= chunk;
	}
	return count;
}


int core_text_file::vprintf(const util::detail::format_argument_pack<std::ostream> &args)
{
	// The buffer is kept between calls. Writing restarts at position 0 and the added NUL ends the
	// new text, so what is left of a longer earlier text is not written. As puts measures with
	// strlen, a NUL inside the formatted text ends the output there.
	m_format_buffer.clear();
	m_format_buffer.reserve(1024);
	m_format_buffer.seekp(0, std::ios_base::beg);
	util::detail::stream_format(m_format_buffer, args);
	m_format_buffer.put('\0');
	return puts(&m_format_buffer.vec()[0]);
}


// -------------------------------------------------------------------------
// read-only file over a block of memory
// -------------------------------------------------------------------------

class core_in_memory_file : public core_text_file
{
public:
	core_in_memory_file(u32 openflags, const void *data, u64 length, bool owned)
		: core_text_file(openflags)
		, m_data_owned(owned)
		, m_data(data)
		, m_length(length)
	{
	}

	~core_in_memory_file() override { purge(); }

	osd_file::error compress(int) override { return osd_file::error::INVALID_ACCESS; }
	int seek(s64 offset, int whence) override;
	u64 tell() const override { return m_offset; }
	// Bytes in the ring still count as unread, so the end is not reported until getc has handed
	// them out.
	bool eof() const override { return pending_empty() && (m_offset >= m_length); }
	u64 size() const override { return m_length; }

	u32 read(void *buffer, u32 length) override;
	const void *buffer() override { return m_data; }

	u32 write(const void *, u32) override { clear_pending(); return 0; }
	osd_file::error truncate(u64 offset) override;
	osd_file::error flush() override { clear_pending(); return osd_file::error::NONE; }

protected:
	bool is_loaded() const noexcept { return m_data != nullptr; }
	u64 offset() const noexcept { return m_offset; }
	void set_offset(u64 offset) noexcept { m_offset = offset; }
	u64 file_length() const noexcept { return m_length; }
	void set_file_length(u64 length) noexcept { m_length = length; }
	// The old block is released before the new one is taken over. The new one must come from
	// malloc, because purge returns it with free.
	void adopt_data(const void *data) noexcept { purge(); m_data = data; m_data_owned = true; }

	u32 read_memory(void *buffer, u32 length) noexcept;
	osd_file::error truncate_memory(u64 offset) noexcept;

private:
	void purge() noexcept
	{
		if (m_data_owned)
			std::free(const_cast<void *>(m_data));
		m_data_owned = false;
		m_data = nullptr;
	}

	bool m_data_owned;
	const void *m_data;
	u64 m_offset = 0;
	u64 m_length;
};


int core_in_memory_file::seek(s64 offset, int whence)
{
	// unsigned arithmetic: a position before the start simply reads nothing
	u64 base;
	switch (whence)
	{
	case SEEK_SET:  base = 0;           break;
	case SEEK_CUR:  base = m_offset;    break;
	case SEEK_END:  base = m_length;    break;
	default:        return 1;
	}
	clear_pending();
	// A position is not checked against the length and the call still succeeds: seek(-1, SEEK_SET)
	// stores the largest u64, which lies past any length, so the next read returns 0.
	m_offset = base + u64(offset);
	return 0;
}


u32 core_in_memory_file::read_memory(void *buffer, u32 length) noexcept
{
	clear_pending();
	// This test also protects the subtraction below, which would wrap around for a position past
	// the end. The null check covers a disk file that has been closed without being loaded.
	if (m_offset >= m_length || !m_data)
		return 0;
	const u32 count = u32(std::min<u64>(length, m_length - m_offset));
	if (!count)
		return 0; // a read of nothing may name no buffer
	std::memcpy(buffer, static_cast<const u8 *>(m_data) + m_offset, count);
	m_offset += count;
	return count;
}


u32 core_in_memory_file::read(void *buffer, u32 length)
{
	return read_memory(buffer, length);
}


osd_file::error core_in_memory_file::truncate_memory(u64 offset) noexcept
{
	// A file in memory can shrink but not grow.
	if (offset > m_length)
		return osd_file::error::FAILURE;
	m_length = offset;
	// A position behind the new end is pulled back to it: at offset 80, truncating to 50 leaves
	// the position at 50.
	m_offset = std::min(m_offset, offset);
	return osd_file::error::NONE;
}


osd_file::error core_in_memory_file::truncate(u64 offset)
{
	return truncate_memory(offset);
}


// -------------------------------------------------------------------------
// file on disk, buffered, optionally compressed
// -------------------------------------------------------------------------

class core_osd_file : public core_in_memory_file
{
public:
	// The base class starts without data and serves as the keeper of position and length. Once
	// buffer() has loaded the file, is_loaded() turns true and the base class serves the reads as
	// well.
	core_osd_file(u32 openflags, osd_file::ptr &&file, u64 length)
		: core_in_memory_file(openflags, nullptr, length, false)
		, m_file(std::move(file))
	{
	}

	~core_osd_file() override;

	osd_file::error compress(int level) override;
	int seek(s64 offset, int whence) override;
	bool eof() const override;

	u32 read(void *buffer, u32 length) override;
	int read_error() const noexcept override { return m_read_errno; }
	const void *buffer() override;

	u32 write(const void *buffer, u32 length) override;
	osd_file::error truncate(u64 offset) override;
	osd_file::error flush() override;
	osd_file::error sync() override;
	osd_file::error close() override;
	bool remove_if_created() override
	{
		osd_file *const host = m_file ? m_file.get() : m_closed.get();
		return host && host->remove_if_created();
	}

private:
	struct zlib_state
	{
		bool deflating = false;
		bool inflating = false;
		bool finished = false;      // inflated stream ended (or broke off)
		// The zeroed stream has null allocator pointers, which makes zlib use its own. The state
		// lives on the heap because zlib keeps a pointer to the stream, so its address must not
		// change while it is in use.
		z_stream stream{};
		// Holds compressed bytes in both directions: input waiting for inflate, or output of
		// deflate waiting for the host.
		u8 staging[ZLIB_STAGING_SIZE];
		// Position of the compressed data in the host file, while stream_offset counts the
		// uncompressed bytes that callers see. Both start at the position where compress() was
		// called.
		u64 raw_offset = 0;
		u64 stream_offset = 0;
	};

	bool buffered(u64 offset) const noexcept
	{
		// A count of 0 makes the range empty, which is how the other methods discard the buffer.
		return offset >= m_buffer_start && offset < m_buffer_start + m_buffer_count;
	}

	osd_file::error osd_or_zlib_read(void *buffer, u64 offset, u32 length, u32 &actual);
	u32 write_host(const void *buffer, u64 offset, u32 length);
	osd_file::error failed_write() const noexcept;
	u32 failed_read() noexcept;
	osd_file::error finish_deflate();
	osd_file::error stop_compression();

	osd_file::ptr m_file;
	// a closed host file still knows whether its open made it
	osd_file::ptr m_closed;
	// The first refused write stays recorded for the life of the object, so later calls of flush,
	// and a close that still has the host file, report it.
	osd_file::error m_write_error = osd_file::error::NONE;
	int m_write_errno = 0;
	int m_read_errno = 0;
	std::unique_ptr<zlib_state> m_zlib;
	u64 m_buffer_start = 0;
	u32 m_buffer_count = 0;
	u8 m_buffer[FILE_BUFFER_SIZE];
};


core_osd_file::~core_osd_file()
{
	// a compressed write is always finished; a destructor has nobody to tell of a failure
	(void)stop_compression();
}


int core_osd_file::seek(s64 offset, int whence)
{
	// A zlib stream runs forward only, so every seek is refused while one is active, even to the
	// current position.
	if (m_zlib)
		return 1;
	return core_in_memory_file::seek(offset, whence);
}


bool core_osd_file::eof() const
{
	if (!pending_empty())
		return false;
	// The length on disk is that of the compressed data and says nothing about the inflated end.
	// The end is reached when the stream has finished and no inflated byte is left in the buffer.
	if (m_zlib && m_zlib->inflating && !is_loaded())
		return m_zlib->finished && !buffered(offset());
	return offset() >= file_length();
}


u32 core_osd_file::read(void *buffer, u32 length)
{
	if (!m_file || is_loaded())
		return read_memory(buffer, length);

	clear_pending();
	if (!length)
		return 0; // a read of nothing may name no buffer
	u8 *const dest = static_cast<u8 *>(buffer);
	const u64 start = offset();
	u32 total = 0;

	if (buffered(start))
	{
		// With bytes 0 to 511 buffered, a read of 20 at offset 500 takes 12 here. The other 8
		// start at 512, which is where the next block is then fetched.
		total = u32(std::min<u64>(length, m_buffer_start + m_buffer_count - start));
		if (total == 1)
			*dest = m_buffer[start - m_buffer_start]; // the usual getc case
		else
			std::memcpy(dest, m_buffer + (start - m_buffer_start), total);
	}

	if (total < length)
	{
		const u32 remaining = length - total;
		const u64 next = start + total;
		u32 actual = 0;
		if (remaining >= DIRECT_READ_THRESHOLD)
		{
			// A failed host read counts as no bytes and its reason is kept for read_error(). While
			// inflating, the bytes produced before the failure still count.
			if (osd_or_zlib_read(dest + total, next, remaining, actual) != osd_file::error::NONE && !m_zlib)
				actual = failed_read();
			total += actual;
		}
		else
		{
			// The block starts exactly where the buffered bytes ended. For an inflating file this
			// is also stream_offset, the one place where osd_or_zlib_read accepts a read.
			m_buffer_start = next;
			if (osd_or_zlib_read(m_buffer, next, FILE_BUFFER_SIZE, actual) != osd_file::error::NONE && !m_zlib)
				actual = failed_read();
			m_buffer_count = actual;
			const u32 count = std::min(remaining, actual);
			std::memcpy(dest + total, m_buffer, count);
			total += count;
		}
	}

	// a read at or past the end finds nothing, and says nothing of the length
	set_offset(start + total);
	// Reading can go beyond the known length, for example when 100 compressed bytes inflate to
	// 300. The length then follows the position.
	if (total && (file_length() < offset()))
		set_file_length(offset());
	return total;
}


// Keeps the reason of the first refused read; nothing was read.
u32 core_osd_file::failed_read() noexcept
{
	// A failure that left errno at 0 is recorded as EIO, so that a nonzero value reliably means a
	// failed read.
	if (!m_read_errno)
		m_read_errno = errno ? errno : EIO;
	return 0;
}


// Reads through inflation when decompressing, which allows sequential access
// only. The bytes produced before a failure are kept and reported.
osd_file::error core_osd_file::osd_or_zlib_read(void *buffer, u64 offset, u32 length, u32 &actual)
{
	if (!m_zlib)
		return m_file->read(buffer, offset, length, actual);

	actual = 0;
	zlib_state &z = *m_zlib;
	// The offset must continue where the last inflated byte ended, because the stream cannot go
	// back or skip.
	if (!z.inflating || offset != z.stream_offset)
		return osd_file::error::INVALID_ACCESS;

	z.stream.next_out = static_cast<Bytef *>(buffer);
	z.stream.avail_out = length;
	osd_file::error result = osd_file::error::NONE;
	while (z.stream.avail_out > 0 && !z.finished)
	{
		if (z.stream.avail_in > 0)
		{
			const int zerr = inflate(&z.stream, Z_SYNC_FLUSH);
			if (zerr == Z_STREAM_END)
			{
				z.finished = true;
			}
			else if (zerr != Z_OK)
			{
				// Corrupt data also ends the stream, so later reads return nothing and do not call
				// inflate again.
				z.finished = true;
				result = osd_file::error::INVALID_DATA;
			}
		}
		else
		{
			u32 got = 0;
			const osd_file::error err = m_file->read(z.staging, z.raw_offset, sizeof(z.staging), got);
			if (err != osd_file::error::NONE)
			{
				result = err;
				break;
			}
			z.raw_offset += got;
			z.stream.next_in = z.staging;
			z.stream.avail_in = got;
			// The host file ended before the stream did. Without this the loop would ask for input
			// forever.
			if (got == 0)
				z.finished = true;
		}
	}

	actual = length - z.stream.avail_out;
	z.stream_offset += actual;
	return result;
}


const void *core_osd_file::buffer()
{
	if (is_loaded())
		return core_in_memory_file::buffer();
	// There is no block for an empty file, for one with an active zlib stream, or for one whose
	// length does not fit 32 bits.
	if (m_zlib || !m_file || file_length() == 0 || file_length() > std::numeric_limits<u32>::max())
		return nullptr;

	const u32 total = u32(file_length());
	void *const block = std::malloc(total);
	if (!block)
		return nullptr;

	// a single host read may return less than asked for large files
	u32 loaded = 0;
	while (loaded < total)
	{
		u32 actual = 0;
		if (m_file->read(static_cast<u8 *>(block) + loaded, loaded, total - loaded, actual) != osd_file::error::NONE || actual == 0)
			break;
		loaded += actual;
	}
	if (loaded != total)
	{
		std::free(block);
		return nullptr;
	}

	// From here on the file lives in memory: the host file is released, the read buffer is dropped
	// and later writes return 0. This happens only after a complete load, so a failed one leaves
	// the file usable as before. The position stays where it was.
	m_file.reset();
	m_buffer_count = 0;
	adopt_data(block);
	return block;
}


u32 core_osd_file::write(const void *buffer, u32 length)
{
	clear_pending();
	if (!m_file || is_loaded())
		return 0;
	// The read buffer may cover the bytes about to be overwritten.
	m_buffer_count = 0;

	u32 result = 0;
	if (!m_zlib)
	{
		result = write_host(buffer, offset(), length);
	}
	else
	{
		zlib_state &z = *m_zlib;
		// An inflating file takes no writes, and deflated data must be appended without gaps.
		if (!z.deflating || offset() != z.stream_offset)
			return 0;

		z.stream.next_in = const_cast<Bytef *>(static_cast<const Bytef *>(buffer));
		z.stream.avail_in = length;
		while (z.stream.avail_in > 0)
		{
			if (deflate(&z.stream, Z_NO_FLUSH) != Z_OK)
				break;
			// Output goes to the host only in full blocks of 1024 bytes. A smaller rest stays in
			// staging until more data or finish_deflate pushes it out.
			if (z.stream.avail_out == 0)
			{
				if (write_host(z.staging, z.raw_offset, sizeof(z.staging)) != sizeof(z.staging))
					return 0;
				z.raw_offset += sizeof(z.staging);
				z.stream.next_out = z.staging;
				z.stream.avail_out = sizeof(z.staging);
			}
		}
		// The result counts uncompressed bytes that zlib has taken, not bytes that have reached
		// the host.
		result = length - z.stream.avail_in;
		z.stream_offset += result;
	}

	set_offset(offset() + result);
	if (file_length() < offset())
		set_file_length(offset());
	return result;
}


osd_file::error core_osd_file::truncate(u64 offset)
{
	if (is_loaded() || !m_file)
		return truncate_memory(offset);
	// The host goes first, so that a refusal leaves the recorded length and position untouched.
	const osd_file::error err = m_file->truncate(offset);
	if (err != osd_file::error::NONE)
		return err;
	m_buffer_count = 0; // it may hold bytes that are gone now
	return truncate_memory(offset);
}


// Writes until the host has taken everything or refuses, so that a short
// write comes with the host's reason; the first refusal is kept.
u32 core_osd_file::write_host(const void *buffer, u64 offset, u32 length)
{
	const u8 *const bytes = static_cast<const u8 *>(buffer);
	u32 total = 0;
	while (total < length)
	{
		u32 actual = 0;
		const osd_file::error err = m_file->write(bytes + total, offset + total, length - total, actual);
		if ((err == osd_file::error::NONE) && actual)
		{
			total += actual;
			continue;
		}
		if (m_write_error == osd_file::error::NONE)
		{
			// a host that takes nothing without saying why is as good as broken
			m_write_errno = (err != osd_file::error::NONE) ? errno : EIO;
			m_write_error = (err != osd_file::error::NONE) ? err : osd_file::error::FAILURE;
		}
		break;
	}
	return total;
}


osd_file::error core_osd_file::failed_write() const noexcept
{
	// Other calls may have changed errno since the refused write, so its reason is put back for
	// the caller.
	if (m_write_error != osd_file::error::NONE)
		errno = m_write_errno;
	return m_write_error;
}


osd_file::error core_osd_file::flush()
{
	clear_pending();
	if (is_loaded() || !m_file)
		return osd_file::error::NONE;
	m_buffer_count = 0;
	if (m_write_error != osd_file::error::NONE)
		return failed_write();
	return m_file->flush();
}


osd_file::error core_osd_file::sync()
{
	// flush comes first, so that an earlier refused write is reported and not hidden by a
	// successful sync.
	const osd_file::error err = flush();
	if ((err != osd_file::error::NONE) || is_loaded() || !m_file)
		return err;
	return m_file->sync();
}


osd_file::error core_osd_file::close()
{
	// The stream has to end first, since its last bytes are still to be written. The host file is
	// closed even if this or the flush fails, and a second close finds no host file and does
	// nothing more.
	osd_file::error result = stop_compression();
	if (result == osd_file::error::NONE)
		result = flush();
	if (!m_file)
		return result;
	// Closing the host may change errno. The value is saved so that result and errno both describe
	// the first failure, or the close itself if nothing failed earlier.
	int reason = errno;
	const osd_file::error closed = m_file->close();
	if (result == osd_file::error::NONE)
	{
		result = closed;
		reason = errno;
	}
	m_closed = std::move(m_file);
	errno = reason;
	return result;
}


osd_file::error core_osd_file::finish_deflate()
{
	// a stream that lost a block cannot be finished
	if (m_write_error != osd_file::error::NONE)
		return failed_write();
	zlib_state &z = *m_zlib;
	for (;;)
	{
		// Z_OK means that staging was too small and another round is needed. With 900 bytes staged
		// and 300 to come, the first round fills 124 and writes 1024, and the second writes the
		// remaining 176 and ends with Z_STREAM_END.
		const int zerr = deflate(&z.stream, Z_FINISH);
		if (zerr != Z_OK && zerr != Z_STREAM_END)
			return osd_file::error::INVALID_DATA;

		const u32 waiting = sizeof(z.staging) - z.stream.avail_out;
		if (waiting > 0)
		{
			if (write_host(z.staging, z.raw_offset, waiting) != waiting)
				return failed_write();
			z.raw_offset += waiting;
			z.stream.next_out = z.staging;
			z.stream.avail_out = sizeof(z.staging);
		}
		// Tested after the write, because the round that ends the stream usually leaves output in
		// staging too.
		if (zerr == Z_STREAM_END)
			return osd_file::error::NONE;
	}
}


osd_file::error core_osd_file::stop_compression()
{
	if (!m_zlib)
		return osd_file::error::NONE;

	osd_file::error result = osd_file::error::NONE;
	if (m_zlib->deflating)
	{
		if (m_file)
			result = finish_deflate();
		// Frees zlib's memory even if finishing failed; the whole state goes in either case, so a
		// failed finish cannot be repeated.
		deflateEnd(&m_zlib->stream);
	}
	else if (m_zlib->inflating)
	{
		inflateEnd(&m_zlib->stream);
	}
	m_zlib.reset();
	return result;
}


osd_file::error core_osd_file::compress(int level)
{
	if (level == 0 && m_zlib)
		return stop_compression();
	// A negative level does nothing, and a positive one on an active stream succeeds without
	// changing its level.
	if (level <= 0 || m_zlib)
		return osd_file::error::NONE;

	// a file both read and written cannot be compressed (level 0 asks nothing of it)
	const u32 flags = open_flags();
	if ((flags & OPEN_FLAG_READ) && (flags & OPEN_FLAG_WRITE))
		return osd_file::error::INVALID_ACCESS;

	// a loaded file is served from memory: nothing left to stream through zlib
	if (!m_file || is_loaded())
		return osd_file::error::INVALID_ACCESS;

	std::unique_ptr<zlib_state> state(new (std::nothrow) zlib_state);
	if (!state)
		return osd_file::error::OUT_OF_MEMORY;
	// The stream begins at the current position, so compressed data can follow a plain header:
	// after reading 16 header bytes, both offsets start at 16.
	state->raw_offset = state->stream_offset = offset();

	if (flags & OPEN_FLAG_WRITE)
	{
		if (deflateInit(&state->stream, level) != Z_OK)
			return osd_file::error::OUT_OF_MEMORY;
		state->stream.next_out = state->staging;
		state->stream.avail_out = sizeof(state->staging);
		state->deflating = true;
	}
	else
	{
		if (inflateInit(&state->stream) != Z_OK)
			return osd_file::error::OUT_OF_MEMORY;
		state->inflating = true;
	}

	m_zlib = std::move(state);
	// Bytes read ahead are still compressed. If they stayed, the next read would be served from
	// them and bypass inflate.
	m_buffer_count = 0;
	return osd_file::error::NONE;
}


template <typename T, typename... Args>
osd_file::error make_file(core_file::ptr &file, Args &&... args)
{
	try
	{
		// The arguments are passed on as references, so nothing changes hands until the object's
		// memory has been obtained. On failure the caller still holds what it passed, and file
		// keeps its old value.
		file = std::make_unique<T>(std::forward<Args>(args)...);
		return osd_file::error::NONE;
	}
	catch (const std::bad_alloc &)
	{
		return osd_file::error::OUT_OF_MEMORY;
	}
}


bool ram_flags_valid(const void *data, std::size_t length, u32 openflags)
{
	// Memory files are read-only, so flags that ask for writing or creating are refused.
	if (openflags & (OPEN_FLAG_WRITE | OPEN_FLAG_CREATE))
		return false;
	return data || !length;
}

} // anonymous namespace


// -------------------------------------------------------------------------
// opening and loading
// -------------------------------------------------------------------------

osd_file::error core_file::open(const std::string &filename, u32 openflags, ptr &file)
{
	osd_file::ptr host;
	u64 length = 0;
	const osd_file::error err = osd_file::open(filename, openflags, host, length);
	if (err != osd_file::error::NONE)
		return err;
	// If this fails, host still owns the opened file and releases it on return.
	return make_file<core_osd_file>(file, openflags, std::move(host), length);
}


osd_file::error core_file::open_ram(const void *data, std::size_t length, u32 openflags, ptr &file)
{
	if (!ram_flags_valid(data, length, openflags))
		return osd_file::error::INVALID_ACCESS;
	// The block is borrowed: it must stay valid and unchanged in place for as long as the file is
	// used.
	return make_file<core_in_memory_file>(file, openflags, data, u64(length), false);
}


osd_file::error core_file::open_ram_copy(const void *data, std::size_t length, u32 openflags, ptr &file)
{
	if (!ram_flags_valid(data, length, openflags))
		return osd_file::error::INVALID_ACCESS;

	void *copy = nullptr;
	if (length)
	{
		copy = std::malloc(length);
		if (!copy)
			return osd_file::error::OUT_OF_MEMORY;
		std::memcpy(copy, data, length);
	}
	// For a length of 0 there is no copy and the file owns nothing. If no file was made, the copy
	// is still ours and is freed below.
	const osd_file::error err = make_file<core_in_memory_file>(file, openflags, copy, u64(length), copy != nullptr);
	if (err != osd_file::error::NONE)
		std::free(copy);
	return err;
}


osd_file::error core_file::open_ram_owned(void *data, std::size_t length, u32 openflags, ptr &file)
{
	if (!ram_flags_valid(data, length, openflags))
	{
		// The block is taken over whatever the outcome, so the caller must not free it after a
		// failure either. It has to come from malloc.
		std::free(data);
		return osd_file::error::INVALID_ACCESS;
	}
	const osd_file::error err = make_file<core_in_memory_file>(file, openflags, data, u64(length), data != nullptr);
	if (err != osd_file::error::NONE)
		std::free(data);
	return err;
}


osd_file::error core_file::open_proxy(core_file &file, ptr &proxy)
{
	// Only a reference is stored, so the proxy must be gone before the file is.
	return make_file<core_proxy_file>(proxy, file);
}


namespace {

// Reads the whole file into dest; false on a short read.
bool read_whole(core_file &file, u8 *dest, u32 length)
{
	u32 total = 0;
	while (total < length)
	{
		// One read may deliver less than asked for, so the loop goes on until a read brings
		// nothing.
		const u32 actual = file.read(dest + total, length - total);
		if (actual == 0)
			break;
		total += actual;
	}
	return total == length;
}

} // anonymous namespace


osd_file::error core_file::load(const std::string &filename, void **data, u32 &length)
{
	ptr file;
	const osd_file::error err = open(filename, OPEN_FLAG_READ, file);
	if (err != osd_file::error::NONE)
		return err;

	const u64 size = file->size();
	// The length is returned in 32 bits, so a file of 4 GiB or more is refused before anything is
	// allocated.
	if (size > std::numeric_limits<u32>::max())
		return osd_file::error::OUT_OF_MEMORY;

	// at least one byte, so that an empty file still hands back a block
	void *const block = std::malloc(size ? std::size_t(size) : 1);
	if (!block)
		return osd_file::error::OUT_OF_MEMORY;
	// On a short read the block is freed and the caller's pointer and length stay as they were. On
	// success the caller owns the block and releases it with free.
	if (!read_whole(*file, static_cast<u8 *>(block), u32(size)))
	{
		std::free(block);
		return osd_file::error::FAILURE;
	}

	*data = block;
	length = u32(size);
	return osd_file::error::NONE;
}


osd_file::error core_file::load(const std::string &filename, std::vector<u8> &data)
{
	ptr file;
	const osd_file::error err = open(filename, OPEN_FLAG_READ, file);
	if (err != osd_file::error::NONE)
		return err;

	const u64 size = file->size();
	if (size > std::numeric_limits<u32>::max())
		return osd_file::error::OUT_OF_MEMORY;

	try
	{
		data.resize(std::size_t(size));
	}
	catch (const std::bad_alloc &)
	{
		return osd_file::error::OUT_OF_MEMORY;
	}
	if (!read_whole(*file, data.data(), u32(size)))
	{
		// A short read leaves the vector empty rather than partly filled. If opening or allocating
		// fails, its old contents remain.
		data.clear();
		return osd_file::error::FAILURE;
	}
	return osd_file::error::NONE;
}

} // namespace util


// -------------------------------------------------------------------------
// file names
// -------------------------------------------------------------------------

namespace {

std::string::size_type base_start(const std::string &name)
{
	// Searching from the end makes the distance to rend the index just after the last separator:
	// "a/b.c" gives 2. Without a separator it is 0, and with one at the very end it equals the
	// size, so the base name is empty.
	const auto sep = std::find_if(name.rbegin(), name.rend(), [] (char c) { return util::is_directory_separator(c); });
	return std::string::size_type(name.rend() - sep);
}

} // anonymous namespace


std::string core_filename_extract_base(const std::string &name, bool strip_extension)
{
	std::string base = name.substr(base_start(name));
	if (strip_extension)
	{
		// Only the last extension goes, so "disk.tar.gz" becomes "disk.tar". A dot at the very
		// start does not count as an extension, and ".config" stays whole.
		const auto dot = base.rfind('.');
		if (dot != std::string::npos && dot != 0)
			base.erase(dot);
	}
	return base;
}


std::string core_filename_extract_extension(const std::string &filename, bool strip_period)
{
	const auto start = base_start(filename);
	// The search covers the whole path, so a dot before the base name must be ruled out:
	// "dir.d/file" has no extension. A name ending in a dot gives an empty string when the period
	// is stripped, as substr accepts a start equal to the size.
	const auto dot = filename.rfind('.');
	if (dot == std::string::npos || dot < start)
		return std::string();
	return filename.substr(strip_period ? dot + 1 : dot);
}


bool core_filename_ends_with(const std::string &filename, const std::string &extension)
{
	// Without this test the start of the comparison would lie before the beginning of the name.
	if (extension.size() > filename.size())
		return false;
	// The cast to u8 is needed because tolower is undefined for negative values other than EOF,
	// which a signed char from 0x80 up would give. The ending is compared as plain text and needs
	// no period: "GAME.ZIP" ends with both ".zip" and "ip".
	return std::equal(extension.begin(), extension.end(), filename.end() - extension.size(),
			[] (char a, char b) { return std::tolower(u8(a)) == std::tolower(u8(b)); });
}
