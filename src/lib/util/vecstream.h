// Streams over a growable std::vector of characters, whose content can be
// taken out with vec() without copying.
//
// While open for output the storage is kept at its full capacity and the put
// area spans all of it; the high-water mark tells content from spare room and
// is raised lazily whenever the content is looked at.
#ifndef VEXO_LIB_UTIL_VECSTREAM_H
#define VEXO_LIB_UTIL_VECSTREAM_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace util {

// Provides input, output and two-way streams whose characters live in a std::vector. The stream
// classes each own one buffer and forward to it; the buffer does the work. Writes land directly in
// the put area until it is full, then overflow() enlarges the vector; reads stop at the high-water
// mark, which underflow() raises to take in what was written since. The stream areas and the mark
// are raw pointers into the vector, so code that may reallocate it first saves positions as
// offsets and then rebuilds the pointers with establish().
template <typename CharT, typename Traits = std::char_traits<CharT>, typename Allocator = std::allocator<CharT> >
class basic_vectorbuf : public std::basic_streambuf<CharT, Traits>
{
public:
	using char_type = typename std::basic_streambuf<CharT, Traits>::char_type;
	using int_type = typename std::basic_streambuf<CharT, Traits>::int_type;
	using pos_type = typename std::basic_streambuf<CharT, Traits>::pos_type;
	using off_type = typename std::basic_streambuf<CharT, Traits>::off_type;
	using traits_type = Traits;
	using vector_type = std::vector<char_type, Allocator>;

	// With no storage yet the areas are null, so the first character written goes through
	// overflow().
	explicit basic_vectorbuf(std::ios_base::openmode mode) : m_mode(mode)
	{
		setup();
	}

	basic_vectorbuf(vector_type const &content, std::ios_base::openmode mode) : m_mode(mode), m_storage(content)
	{
		setup();
	}

	basic_vectorbuf(vector_type &&content, std::ios_base::openmode mode) : m_mode(mode), m_storage(std::move(content))
	{
		setup();
	}

	// Not copyable: the inherited area pointers and m_threshold would still point into the other
	// object's vector.
	basic_vectorbuf(basic_vectorbuf const &) = delete;
	basic_vectorbuf &operator=(basic_vectorbuf const &) = delete;

	~basic_vectorbuf() override = default;

	// the content, exactly: spare room beyond the high-water mark is cut off
	vector_type const &vec()
	{
		// Without output there is no spare room, so the storage already is the content.
		if (!(m_mode & std::ios_base::out))
			return m_storage;
		raise_threshold();
		std::size_t const content = threshold_offset();
		if (m_storage.size() > content)
		{
			off_type const put = this->pptr() - this->pbase();
			off_type const get = this->gptr() - this->eback();
			// Shrinking keeps the capacity. With 5 characters in a storage of 16 the put area now
			// ends at 5, and the next write at the end goes through overflow(), which opens the
			// spare room again. That also changes the size of the vector the caller holds a
			// reference to.
			m_storage.resize(content);
			establish(put, get, content);
		}
		return m_storage;
	}

	// Replaces the content and starts afresh: reading at 0, writing at 0 or, with app or ate, at
	// the end.
	void vec(vector_type const &content)
	{
		m_storage = content;
		setup();
	}

	void vec(vector_type &&content)
	{
		m_storage = std::move(content);
		setup();
	}

	// Only ever grows, and does nothing for a read-only buffer. The mark is raised before its
	// offset is taken, or characters written since the last look would not count as content.
	void reserve(typename vector_type::size_type size)
	{
		if (!(m_mode & std::ios_base::out) || (m_storage.capacity() >= size))
			return;
		raise_threshold();
		off_type const put = this->pptr() - this->pbase();
		off_type const get = this->gptr() - this->eback();
		std::size_t const content = threshold_offset();
		m_storage.reserve(size);
		m_storage.resize(m_storage.capacity());
		establish(put, get, content);
	}

	// Swapping vectors exchanges their storage without moving elements, so the area pointers and
	// the mark remain valid as long as they are swapped along with it.
	void swap(basic_vectorbuf &that)
	{
		std::basic_streambuf<CharT, Traits>::swap(that);
		std::swap(m_mode, that.m_mode);
		m_storage.swap(that.m_storage);
		std::swap(m_threshold, that.m_threshold);
	}

protected:
	// Moves the read position, the write position or both, and returns -1 with positions unchanged
	// on failure. Asking for a position that the open mode lacks fails.
	pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override
	{
		bool const in = bool(which & std::ios_base::in);
		bool const out = bool(which & std::ios_base::out);
		if (!in && !out)
			return failed();
		if (in && out)
		{
			// The two positions may differ, so a move relative to the current one has no single
			// meaning for both.
			if ((std::ios_base::cur == dir) || !(m_mode & std::ios_base::in) || !(m_mode & std::ios_base::out))
				return failed();
		}
		else if ((in && !(m_mode & std::ios_base::in)) || (out && !(m_mode & std::ios_base::out)))
		{
			return failed();
		}

		off_type end;
		if (m_mode & std::ios_base::out)
		{
			// Must come before the put position moves: stepping back first would lose the record
			// of how far writing had got.
			raise_threshold();
			end = off_type(threshold_offset());
		}
		else
		{
			end = off_type(m_storage.size());
		}

		off_type target = offset;
		if (std::ios_base::end == dir)
			target += end;
		else if (std::ios_base::cur == dir)
			target += in ? off_type(this->gptr() - this->eback()) : off_type(this->pptr() - this->pbase());

		if (0 > target)
			return failed();
		// In append mode the write position may only be set to the end of the content; asking for
		// the current position there still works.
		if ((m_mode & std::ios_base::app) && out && (end != target))
			return failed();

		if (out)
		{
			// The limit for writing is the whole storage, not the content. With 5 characters in a
			// storage of 16, seeking to 10 succeeds and seeking to 17 fails.
			if (target > off_type(this->epptr() - this->pbase()))
				return failed();
			set_put(target);
			// Skipped room becomes content: going from 5 to 10 makes the length 10. This also
			// moves the end of the get area, so it has to precede the setg() below, which reuses
			// egptr().
			raise_threshold();
			if ((m_mode & std::ios_base::in) && in)
				this->setg(this->eback(), this->eback() + target, this->egptr());
		}
		else
		{
			if (target > end)
				return failed();
			this->setg(this->eback(), this->eback() + target, this->egptr());
		}
		return pos_type(target);
	}

	pos_type seekpos(pos_type position, std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override
	{
		return seekoff(off_type(position), std::ios_base::beg, which);
	}

	// Called when the get area is used up. After writing three characters to a new two-way buffer,
	// the first read arrives here, the mark rises to 3 and the first of them is returned. The read
	// position itself is not advanced.
	int_type underflow() override
	{
		// Null when the buffer is not open for input or holds no storage.
		if (!this->eback())
			return traits_type::eof();
		if (m_mode & std::ios_base::out)
			raise_threshold();
		if (this->gptr() < this->egptr())
			return traits_type::to_int_type(*this->gptr());
		return traits_type::eof();
	}

	// Steps back one character. Passing eof or the character already there changes nothing in the
	// storage, so it works on read-only buffers; a different character overwrites the old one and
	// needs output mode. Fails at the start of the content.
	int_type pbackfail(int_type c = traits_type::eof()) override
	{
		if (this->gptr() == this->eback())
			return traits_type::eof();
		if (traits_type::eq_int_type(c, traits_type::eof()))
		{
			this->gbump(-1);
			return traits_type::not_eof(c);
		}
		if (traits_type::eq(traits_type::to_char_type(c), this->gptr()[-1]))
		{
			this->gbump(-1);
			return c;
		}
		if (!(m_mode & std::ios_base::out))
			return traits_type::eof();
		this->gbump(-1);
		*this->gptr() = traits_type::to_char_type(c);
		return c;
	}

	int_type overflow(int_type c = traits_type::eof()) override
	{
		if (!(m_mode & std::ios_base::out))
			return traits_type::eof();
		// With eof there is nothing to store, so success is reported without growing.
		if (traits_type::eq_int_type(c, traits_type::eof()))
			return traits_type::not_eof(c);

		// the put position is at the end of the storage here
		off_type const put = off_type(this->pptr() - this->pbase()) + 1;
		off_type const mark = std::max(off_type(threshold_offset()), put);
		// Taken before push_back(), which may reallocate and leave the old pointers dangling.
		off_type const get = this->gptr() - this->eback();
		m_storage.push_back(traits_type::to_char_type(c));
		// Opens all the capacity that push_back() obtained. If 16 full characters grow to a
		// capacity of 32, the put area spans 32 while the put position and mark are both 17.
		m_storage.resize(m_storage.capacity());
		establish(put, get, std::size_t(mark));
		return c;
	}

private:
	static pos_type failed() { return pos_type(off_type(-1)); }

	// A null mark stands for empty content.
	std::size_t threshold_offset() const
	{
		return m_threshold ? std::size_t(m_threshold - m_storage.data()) : 0U;
	}

	void raise_threshold()
	{
		// The mark only moves up, so writing over earlier characters does not shorten the content:
		// with 8 written, going back to 2 and writing one leaves it at 8.
		if (this->pptr() && (!m_threshold || (this->pptr() > m_threshold)))
		{
			m_threshold = this->pptr();
			if (m_mode & std::ios_base::in)
				this->setg(this->eback(), this->gptr(), m_threshold);
		}
	}

	// pbump takes an int: step there for storage beyond its range
	void set_put(off_type offset)
	{
		// setp() returns the put position to the start, which the relative pbump() steps below
		// count from.
		this->setp(this->pbase(), this->epptr());
		while (offset > INT_MAX)
		{
			this->pbump(INT_MAX);
			offset -= INT_MAX;
		}
		this->pbump(int(offset));
	}

	// the areas over the whole storage, with the given positions and high-water mark
	void establish(off_type put, off_type get, std::size_t mark)
	{
		// Null areas send the next write to overflow() and the next read to underflow().
		if (m_storage.empty())
		{
			this->setp(nullptr, nullptr);
			this->setg(nullptr, nullptr, nullptr);
			m_threshold = nullptr;
			return;
		}
		char_type *const base = m_storage.data();
		this->setp(base, base + m_storage.size());
		set_put(put);
		m_threshold = base + mark;
		// Reading ends at the mark, so the spare room behind it is never handed out as content.
		if (m_mode & std::ios_base::in)
			this->setg(base, base + get, m_threshold);
	}

	void setup()
	{
		if (m_mode & std::ios_base::out)
		{
			// Must be read before the resize, after which size() also counts the spare room.
			std::size_t const content = m_storage.size();
			m_storage.resize(m_storage.capacity());
			// Without app or ate, writing starts at 0 and overwrites the given content, whose
			// length stays as the mark.
			off_type const put = (m_mode & (std::ios_base::app | std::ios_base::ate)) ? off_type(content) : 0;
			establish(put, 0, content);
		}
		else
		{
			m_threshold = nullptr;
			// A null put area sends each write to overflow(), which refuses it without output
			// mode.
			this->setp(nullptr, nullptr);
			if ((m_mode & std::ios_base::in) && !m_storage.empty())
				this->setg(m_storage.data(), m_storage.data(), m_storage.data() + m_storage.size());
			else
				this->setg(nullptr, nullptr, nullptr);
		}
	}

	std::ios_base::openmode m_mode;
	// For output its size equals its capacity, except after vec() has trimmed it to the content.
	vector_type m_storage;
	// End of the content inside m_storage, possibly behind pptr(); null for empty storage or
	// without output.
	char_type *m_threshold = nullptr;
};


template <typename CharT, typename Traits = std::char_traits<CharT>, typename Allocator = std::allocator<CharT> >
class basic_ivectorstream : public std::basic_istream<CharT, Traits>
{
public:
	using vector_type = typename basic_vectorbuf<CharT, Traits, Allocator>::vector_type;

	// The base class is constructed before m_rdbuf exists, so it gets a null buffer, and init()
	// attaches the real one and clears the error state. The mode is passed on as given: a caller
	// that names one must include in to be able to read.
	explicit basic_ivectorstream(std::ios_base::openmode mode = std::ios_base::in)
		: std::basic_istream<CharT, Traits>(nullptr), m_rdbuf(mode)
	{
		this->init(&m_rdbuf);
	}

	basic_ivectorstream(vector_type const &content, std::ios_base::openmode mode = std::ios_base::in)
		: std::basic_istream<CharT, Traits>(nullptr), m_rdbuf(content, mode)
	{
		this->init(&m_rdbuf);
	}

	basic_ivectorstream(vector_type &&content, std::ios_base::openmode mode = std::ios_base::in)
		: std::basic_istream<CharT, Traits>(nullptr), m_rdbuf(std::move(content), mode)
	{
		this->init(&m_rdbuf);
	}

	// Hides the base class rdbuf() to return the exact type. The cast lets const streams reach the
	// buffer.
	basic_vectorbuf<CharT, Traits, Allocator> *rdbuf() const { return const_cast<basic_vectorbuf<CharT, Traits, Allocator> *>(&m_rdbuf); }
	vector_type const &vec() const { return rdbuf()->vec(); }
	// Only the buffer is reset; a stream that has hit the end keeps eofbit until the caller clears
	// it.
	void vec(vector_type const &content) { m_rdbuf.vec(content); }
	void vec(vector_type &&content) { m_rdbuf.vec(std::move(content)); }

	// The base swap exchanges stream state but not the buffer pointers, so each stream stays
	// attached to its own m_rdbuf and the contents are swapped separately.
	void swap(basic_ivectorstream &that)
	{
		std::basic_istream<CharT, Traits>::swap(that);
		m_rdbuf.swap(that.m_rdbuf);
	}

private:
	basic_vectorbuf<CharT, Traits, Allocator> m_rdbuf;
};


template <typename CharT, typename Traits = std::char_traits<CharT>, typename Allocator = std::allocator<CharT> >
class basic_ovectorstream : public std::basic_ostream<CharT, Traits>
{
public:
	using vector_type = typename basic_vectorbuf<CharT, Traits, Allocator>::vector_type;

	// Unless app or ate is given, writing begins at the start, also in the constructors that take
	// initial content.
	explicit basic_ovectorstream(std::ios_base::openmode mode = std::ios_base::out)
		: std::basic_ostream<CharT, Traits>(nullptr), m_rdbuf(mode)
	{
		this->init(&m_rdbuf);
	}

	basic_ovectorstream(vector_type const &content, std::ios_base::openmode mode = std::ios_base::out)
		: std::basic_ostream<CharT, Traits>(nullptr), m_rdbuf(content, mode)
	{
		this->init(&m_rdbuf);
	}

	basic_ovectorstream(vector_type &&content, std::ios_base::openmode mode = std::ios_base::out)
		: std::basic_ostream<CharT, Traits>(nullptr), m_rdbuf(std::move(content), mode)
	{
		this->init(&m_rdbuf);
	}

	basic_vectorbuf<CharT, Traits, Allocator> *rdbuf() const { return const_cast<basic_vectorbuf<CharT, Traits, Allocator> *>(&m_rdbuf); }
	// Although const, this may trim the buffer's storage. The reference is to the live vector, so
	// later writes can alter it.
	vector_type const &vec() const { return rdbuf()->vec(); }
	void vec(vector_type const &content) { m_rdbuf.vec(content); }
	void vec(vector_type &&content) { m_rdbuf.vec(std::move(content)); }
	// Reserving ahead avoids repeated reallocation in overflow(); content and positions are kept.
	void reserve(typename vector_type::size_type size) { m_rdbuf.reserve(size); }

	void swap(basic_ovectorstream &that)
	{
		std::basic_ostream<CharT, Traits>::swap(that);
		m_rdbuf.swap(that.m_rdbuf);
	}

private:
	basic_vectorbuf<CharT, Traits, Allocator> m_rdbuf;
};


template <typename CharT, typename Traits = std::char_traits<CharT>, typename Allocator = std::allocator<CharT> >
class basic_vectorstream : public std::basic_iostream<CharT, Traits>
{
public:
	using vector_type = typename basic_vectorbuf<CharT, Traits, Allocator>::vector_type;

	// Reading and writing have separate positions in one buffer, so written text can be read back
	// without seeking.
	explicit basic_vectorstream(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
		: std::basic_iostream<CharT, Traits>(nullptr), m_rdbuf(mode)
	{
		this->init(&m_rdbuf);
	}

	basic_vectorstream(vector_type const &content, std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
		: std::basic_iostream<CharT, Traits>(nullptr), m_rdbuf(content, mode)
	{
		this->init(&m_rdbuf);
	}

	basic_vectorstream(vector_type &&content, std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
		: std::basic_iostream<CharT, Traits>(nullptr), m_rdbuf(std::move(content), mode)
	{
		this->init(&m_rdbuf);
	}

	basic_vectorbuf<CharT, Traits, Allocator> *rdbuf() const { return const_cast<basic_vectorbuf<CharT, Traits, Allocator> *>(&m_rdbuf); }
	vector_type const &vec() const { return rdbuf()->vec(); }
	void vec(vector_type const &content) { m_rdbuf.vec(content); }
	// Takes over the vector given and puts both positions back as on construction, but leaves the
	// stream's error flags as they are.
	void vec(vector_type &&content) { m_rdbuf.vec(std::move(content)); }
	void reserve(typename vector_type::size_type size) { m_rdbuf.reserve(size); }

	void swap(basic_vectorstream &that)
	{
		std::basic_iostream<CharT, Traits>::swap(that);
		m_rdbuf.swap(that.m_rdbuf);
	}

private:
	basic_vectorbuf<CharT, Traits, Allocator> m_rdbuf;
};


using ivectorstream = basic_ivectorstream<char>;
using ovectorstream = basic_ovectorstream<char>;
using vectorstream = basic_vectorstream<char>;
using wivectorstream = basic_ivectorstream<wchar_t>;
using wovectorstream = basic_ovectorstream<wchar_t>;
using wvectorstream = basic_vectorstream<wchar_t>;

} // namespace util

#endif // VEXO_LIB_UTIL_VECSTREAM_H
