// MSB-first bit reader and writer over a caller's buffer. Reading past the
// end yields zero bits and writing past it drops bytes; both keep counting
// so that overflowed() can tell.
#ifndef VEXO_LIB_UTIL_BITSTREAM_H
#define VEXO_LIB_UTIL_BITSTREAM_H

#include "coretypes.h"

class bitstream_in
{
public:
	bitstream_in(const void *src, u32 srclength)
		: m_buffer(0), m_bits(0), m_read(static_cast<const u8 *>(src)), m_doffset(0), m_dlength(srclength) { }

	// n from 0 to 25
	u32 peek_bits(int numbits)
	{
		if (!numbits)
			return 0;
		if (numbits > m_bits)
		{
			while (m_bits <= 24)
			{
				if (m_doffset < m_dlength)
					m_buffer |= u32(m_read[m_doffset]) << (24 - m_bits);
				m_doffset++;
				m_bits += 8;
			}
		}
		return m_buffer >> (32 - numbits);
	}

	void skip_bits(int numbits)
	{
		m_buffer <<= numbits;
		m_bits -= numbits;
	}

	u32 read_bits(int numbits)
	{
		u32 const result = peek_bits(numbits);
		skip_bits(numbits);
		return result;
	}

	u32 consumed_bytes() const
	{
		u32 result = m_doffset;
		int bits = m_bits;
		while (bits >= 8)
		{
			result--;
			bits -= 8;
		}
		return result;
	}

	u32 align_to_byte()
	{
		while (m_bits >= 8)
		{
			m_doffset--;
			m_bits -= 8;
		}
		m_bits = 0;
		m_buffer = 0;
		return m_doffset;
	}

	bool overflowed() const { return (m_doffset - m_bits / 8) > m_dlength; }

private:
	u32 m_buffer;
	int m_bits;
	const u8 *m_read;
	u32 m_doffset;
	u32 m_dlength;
};

class bitstream_out
{
public:
	bitstream_out(void *dest, u32 destlength)
		: m_buffer(0), m_bits(0), m_write(static_cast<u8 *>(dest)), m_doffset(0), m_dlength(destlength) { }

	// n from 0 to 25
	void write_bits(u32 newbits, int numbits)
	{
		if (m_bits + numbits > 32)
			emit_bytes(8);
		if (!numbits)
			return;
		if (numbits < 32)
			newbits &= (u32(1) << numbits) - 1;
		m_buffer |= newbits << (32 - numbits - m_bits);
		m_bits += numbits;
	}

	u32 flush_to_bytes()
	{
		emit_bytes(1);
		m_bits = 0;
		m_buffer = 0;
		return m_doffset;
	}

	bool overflowed() const { return m_doffset > m_dlength; }

private:
	void emit_bytes(int minbits)
	{
		while (m_bits >= minbits)
		{
			if (m_doffset < m_dlength)
				m_write[m_doffset] = u8(m_buffer >> 24);
			m_doffset++;
			m_buffer <<= 8;
			m_bits -= 8;
		}
		if (m_bits < 0)
			m_bits = 0;
	}

	u32 m_buffer;
	int m_bits;
	u8 *m_write;
	u32 m_doffset;
	u32 m_dlength;
};

#endif // VEXO_LIB_UTIL_BITSTREAM_H
