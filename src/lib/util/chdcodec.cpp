// The codec table, compressor groups and the general hunk codecs: raw
// deflate, raw LZMA, Huffman-coded bytes and FLAC frames of stereo samples.
#include "chdcodec.h"

#include "avhuff.h"
#include "cdrom.h"
#include "flac.h"
#include "huffman.h"

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>

namespace {

// Pools of memory blocks for the coders' requests: each hunk repeats the same
// requests, so after the first the coders do not touch the heap.
class block_pool
{
public:
	// Empty slots hold null; alloc finds a place for a new block by looking for one.
	block_pool() { m_blocks.fill(nullptr); }
	// The array owns raw pointers, so a copy would release each block twice.
	block_pool(const block_pool &) = delete;
	block_pool &operator=(const block_pool &) = delete;
	// Releases every block in a slot, including those still marked in use. A coder drawing on the
	// pool therefore has to be ended before the pool goes.
	~block_pool()
	{
		for (u8 *block : m_blocks)
			::operator delete(block);
	}

	// Looks for a free block of exactly the rounded size and takes a new one from the heap if
	// there is none. Freed blocks keep their size, so a request of 1000 bytes reuses an earlier
	// 1024-byte block but not a 2048-byte one.
	void *alloc(std::size_t size)
	{
		// Rounds up to a multiple of 1024: 1000 becomes 1024 and 1025 becomes 2048. This also
		// leaves the low bit of the size clear for IN_USE.
		std::size_t const rounded = (size + 0x3ff) & ~std::size_t(0x3ff);
		for (u8 *block : m_blocks)
		{
			// One comparison tests both size and availability, since a block in use has its low
			// bit set and cannot equal a rounded size.
			if (block && (header(block) == rounded))
			{
				header(block) |= IN_USE;
				return block + HEADER_BYTES;
			}
		}
		u8 *block;
		try
		{
			block = static_cast<u8 *>(::operator new(rounded + HEADER_BYTES));
		}
		catch (const std::bad_alloc &)
		{
			// The callers are C libraries that expect null on failure; an exception must not
			// travel through them. zlib reports it as Z_MEM_ERROR, which check_zlib_init turns
			// back into std::bad_alloc.
			return nullptr;
		}
		header(block) = rounded | IN_USE;
		// With every slot taken the block is still handed out, but the pool keeps no record of it
		// and free returns it to the heap.
		auto const slot = std::find(m_blocks.begin(), m_blocks.end(), nullptr);
		if (slot != m_blocks.end())
			*slot = block;
		return block + HEADER_BYTES;
	}

	// Marks a pooled block as available without giving its memory back, so the next hunk's
	// identical request finds it. Null is accepted and ignored.
	void free(void *address)
	{
		if (!address)
			return;
		u8 *const block = static_cast<u8 *>(address) - HEADER_BYTES;
		auto const slot = std::find(m_blocks.begin(), m_blocks.end(), block);
		if (slot != m_blocks.end())
			header(block) &= ~std::size_t(IN_USE);
		else
			::operator delete(block);   // one of the blocks past the slots: never reused
	}

private:
	// keeps the coders' 8-byte fields aligned
	static constexpr std::size_t HEADER_BYTES = 16;
	// Kept in the low bit of the size in the header: a 1024-byte block reads 1025 while lent out
	// and 1024 when free.
	static constexpr std::size_t IN_USE = 1;
	static constexpr std::size_t MAX_BLOCKS = 64;

	// The size and the IN_USE bit lie in the first bytes of the block, HEADER_BYTES before the
	// address the coder sees.
	static std::size_t &header(u8 *block) { return *reinterpret_cast<std::size_t *>(block); }

	std::array<u8 *, MAX_BLOCKS> m_blocks;
};


// zlib

void check_zlib_init(int zerr)
{
	// Running out of memory stays distinct from a refused setting, so a caller can tell the two
	// apart.
	if (zerr == Z_MEM_ERROR)
		throw std::bad_alloc();
	if (zerr != Z_OK)
		throw CHDERR_CODEC_ERROR;
}

// points the stream at one buffer in each direction, counters cleared
void point_zlib_stream(z_stream &stream, const u8 *src, u32 srclen, u8 *dest, u32 destlen)
{
	// zlib's field is not const in every build, hence the cast; the input is not written to.
	stream.next_in = const_cast<Bytef *>(src);
	stream.avail_in = srclen;
	stream.total_in = 0;
	stream.next_out = dest;
	stream.avail_out = destlen;
	stream.total_out = 0;
}

class chd_zlib_allocator
{
public:
	// The product is formed in std::size_t, so on a 64-bit host two 32-bit factors cannot wrap.
	static voidpf fast_alloc(voidpf opaque, uInt items, uInt size) { return static_cast<chd_zlib_allocator *>(opaque)->m_pool.alloc(std::size_t(items) * size); }
	static void fast_free(voidpf opaque, voidpf address) { static_cast<chd_zlib_allocator *>(opaque)->m_pool.free(address); }

	// Has to run before deflateInit2 or inflateInit2, which already allocate through these hooks.
	// The stream keeps the address of this object, so the allocator must stay where it is for as
	// long as the stream lives.
	void install(z_stream &stream)
	{
		stream.zalloc = &fast_alloc;
		stream.zfree = &fast_free;
		stream.opaque = this;
	}

private:
	block_pool m_pool;
};

class chd_zlib_compressor : public chd_compressor
{
public:
	chd_zlib_compressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_compressor(chd, hunkbytes, lossy)
	{
		std::memset(&m_deflater, 0, sizeof(m_deflater));
		m_allocator.install(m_deflater);
		// Negative window bits select raw deflate, with no zlib header and no checksum; the
		// decompressor has to pass the same sign. If this throws, the destructor body does not
		// run, but the pool member still releases what zlib had taken.
		check_zlib_init(deflateInit2(&m_deflater, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
	}
	// Runs before the members are destroyed, so the pool is still there when zlib returns its
	// blocks.
	~chd_zlib_compressor() override { deflateEnd(&m_deflater); }

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override { return compress(src, srclen, dest, srclen); }

	// into at most destlen bytes, and smaller than the source
	u32 compress(const u8 *src, u32 srclen, u8 *dest, u32 destlen)
	{
		u32 const length = deflate_into(src, srclen, dest, destlen);
		// A result as long as the source gains nothing and counts as a failure: 4096 bytes that
		// deflate to 4096 are refused, 4095 are accepted.
		if (length >= srclen)
			throw CHDERR_COMPRESSION_ERROR;
		return length;
	}

	// the whole stream within destlen bytes, however long it is
	u32 deflate_into(const u8 *src, u32 srclen, u8 *dest, u32 destlen)
	{
		point_zlib_stream(m_deflater, src, srclen, dest, destlen);
		// Each hunk is coded independently, so the history of the one before is dropped. The reset
		// leaves the buffer pointers set just above alone and keeps the allocated state.
		if (deflateReset(&m_deflater) != Z_OK)
			throw CHDERR_COMPRESSION_ERROR;
		// With Z_FINISH a single call must complete the stream. Any result but Z_STREAM_END, such
		// as Z_OK when the output is full, means destlen was too small or the coder failed.
		if (deflate(&m_deflater, Z_FINISH) != Z_STREAM_END)
			throw CHDERR_COMPRESSION_ERROR;
		return u32(m_deflater.total_out);
	}

private:
	z_stream m_deflater;
	chd_zlib_allocator m_allocator;
};

class chd_zlib_decompressor : public chd_decompressor
{
public:
	chd_zlib_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_decompressor(chd, hunkbytes, lossy)
	{
		std::memset(&m_inflater, 0, sizeof(m_inflater));
		m_allocator.install(m_inflater);
		check_zlib_init(inflateInit2(&m_inflater, -MAX_WBITS));
	}
	~chd_zlib_decompressor() override { inflateEnd(&m_inflater); }

	// Succeeds if the stream ends and has produced exactly destlen bytes; a shorter result is an
	// error too. Input after the end of the stream is not examined.
	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		point_zlib_stream(m_inflater, src, complen, dest, destlen);
		if (inflateReset(&m_inflater) != Z_OK)
			throw CHDERR_DECOMPRESSION_ERROR;
		int const zerr = inflate(&m_inflater, Z_FINISH);
		if ((zerr != Z_STREAM_END) || (m_inflater.total_out != destlen))
			throw CHDERR_DECOMPRESSION_ERROR;
	}

private:
	z_stream m_inflater;
	chd_zlib_allocator m_allocator;
};


// LZMA

class chd_lzma_allocator : public ISzAlloc
{
public:
	// The library calls through the two pointers of the ISzAlloc base and passes that base's
	// address back as p. The casts below rely on the base lying at the very start of this object,
	// so a virtual function or another base in front of it would break them.
	chd_lzma_allocator()
	{
		Alloc = &fast_alloc;
		Free = &fast_free;
	}

	static void *fast_alloc(void *p, size_t size) { return static_cast<chd_lzma_allocator *>(p)->m_pool.alloc(size); }
	static void fast_free(void *p, void *address) { static_cast<chd_lzma_allocator *>(p)->m_pool.free(address); }

private:
	block_pool m_pool;
};

class chd_lzma_compressor : public chd_compressor
{
public:
	chd_lzma_compressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_compressor(chd, hunkbytes, lossy)
	{
		configure_properties(m_props, hunkbytes);
	}

	// the one place that fills the encoder properties, for both directions
	static void configure_properties(CLzmaEncProps &props, u32 hunkbytes)
	{
		// The compressed hunk carries no properties, so the decoder has to derive the same ones
		// from the hunk size alone. Changing a setting here that reaches the property block makes
		// hunks written earlier unreadable.
		LzmaEncProps_Init(&props);
		props.level = 9;
		// the smallest 2 << i or 3 << i not below the hunk, up to 64 MiB
		u32 dictsize = 64 << 20;
		// The sizes are tried in rising order: 4096, 6144, 8192, 12288 and so on. A hunk of 4096
		// bytes gets 4096, and 18,816 bytes, the sectors of eight CD frames, pass over 16,384 and
		// get 24,576.
		for (int i = 11; i <= 30; i++)
		{
			if (hunkbytes <= (u32(2) << i)) { dictsize = u32(2) << i; break; }
			if (hunkbytes <= (u32(3) << i)) { dictsize = u32(3) << i; break; }
		}
		props.dictSize = std::min<u32>(dictsize, 64 << 20);
		// Fills in the fields still left at their defaults from the level and dictionary size, so
		// both must be set first.
		LzmaEncProps_Normalize(&props);
		props.numThreads = 1;
	}

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override { return compress(src, srclen, dest, srclen); }

	// into at most destlen bytes
	u32 compress(const u8 *src, u32 srclen, u8 *dest, u32 destlen)
	{
		// A new encoder is made for each hunk. Its large tables come out of the pool, so from the
		// second hunk on this costs little heap work.
		CLzmaEncHandle const encoder = LzmaEnc_Create(&m_allocator);
		if (!encoder)
			throw CHDERR_COMPRESSION_ERROR;
		// Destroys the encoder on every way out, including the throws below.
		struct encoder_guard
		{
			CLzmaEncHandle handle;
			ISzAlloc *alloc;
			~encoder_guard() { LzmaEnc_Destroy(handle, alloc, alloc); }
		} const guard{ encoder, &m_allocator };

		if (LzmaEnc_SetProps(encoder, &m_props) != SZ_OK)
			throw CHDERR_COMPRESSION_ERROR;
		// Goes in as the room in dest and comes out as the length written. Output that does not
		// fit makes the library return an error.
		SizeT complen = destlen;
		// The zero asks for no end mark. The decoder must therefore know the decoded length and be
		// given it exactly.
		if (LzmaEnc_MemEncode(encoder, dest, &complen, src, srclen, 0, nullptr, &m_allocator, &m_allocator) != SZ_OK)
			throw CHDERR_COMPRESSION_ERROR;
		// Unlike the deflate version, this accepts a result as long as the source. The callers
		// compare lengths themselves: the group keeps a result only if it is shorter than the
		// hunk.
		return u32(complen);
	}

private:
	chd_lzma_allocator m_allocator;
	CLzmaEncProps m_props;
};

// the library writes the property block of these settings, from an encoder
// made only for that; throws CHDERR_DECOMPRESSION_ERROR
lzma_property_block write_lzma_property_block(u32 hunkbytes, ISzAlloc &alloc)
{
	CLzmaEncProps props;
	chd_lzma_compressor::configure_properties(props, hunkbytes);
	CLzmaEncHandle const encoder = LzmaEnc_Create(&alloc);
	if (!encoder)
		throw CHDERR_DECOMPRESSION_ERROR;
	lzma_property_block block{};
	SizeT size = block.size();
	bool const ok = (LzmaEnc_SetProps(encoder, &props) == SZ_OK) && (LzmaEnc_WriteProperties(encoder, block.data(), &size) == SZ_OK) && (size == block.size());
	// Done before the result is looked at, so a failure also gives the encoder's memory back to
	// the allocator.
	LzmaEnc_Destroy(encoder, &alloc, &alloc);
	if (!ok)
		throw CHDERR_DECOMPRESSION_ERROR;
	return block;
}

class chd_lzma_decompressor : public chd_decompressor
{
public:
	chd_lzma_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_decompressor(chd, hunkbytes, lossy)
	{
		// Clears the decoder's pointers, which LzmaDec_Allocate looks at before it allocates.
		LzmaDec_Construct(&m_decoder);
		// The properties are rebuilt from the hunk size, which must equal the one the compressor
		// was made with. The temporary encoder's blocks stay in m_allocator until this object
		// goes.
		lzma_property_block const block = write_lzma_property_block(hunkbytes, m_allocator);
		if (LzmaDec_Allocate(&m_decoder, block.data(), unsigned(block.size()), &m_allocator) != SZ_OK)
			throw CHDERR_DECOMPRESSION_ERROR;
	}
	~chd_lzma_decompressor() override { LzmaDec_Free(&m_decoder, &m_allocator); }

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		// Starts each hunk with fresh decoder state but keeps the memory allocated in the
		// constructor, so hunks can be read in any order.
		LzmaDec_Init(&m_decoder);
		SizeT consumedlen = complen;
		SizeT decodedlen = destlen;
		ELzmaStatus status;
		SRes const res = LzmaDec_DecodeToBuf(&m_decoder, dest, &decodedlen, src, &consumedlen, LZMA_FINISH_END, &status);
		// Both lengths must match: all input used and the whole output filled. The status is not
		// consulted, because a stream without an end mark is judged by its lengths.
		if ((res != SZ_OK) || (consumedlen != complen) || (decodedlen != destlen))
			throw CHDERR_DECOMPRESSION_ERROR;
	}

private:
	chd_lzma_allocator m_allocator;
	CLzmaDec m_decoder;
};


// Huffman

class chd_huffman_compressor : public chd_compressor
{
public:
	chd_huffman_compressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_compressor(chd, hunkbytes, lossy) { }

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		u32 complen;
		// The output limit is the source length, so the coded form gets no more room than the raw
		// bytes take.
		if (m_encoder.encode(src, srclen, dest, srclen, complen) != HUFF_OK)
			throw CHDERR_COMPRESSION_ERROR;
		return complen;
	}

private:
	huffman_8bit_encoder m_encoder;
};

class chd_huffman_decompressor : public chd_decompressor
{
public:
	chd_huffman_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_decompressor(chd, hunkbytes, lossy) { }

	// a failure here is a compression error, not a decompression one
	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		if (m_decoder.decode(src, complen, dest, destlen) != HUFF_OK)
			throw CHDERR_COMPRESSION_ERROR;
	}

private:
	huffman_8bit_decoder m_decoder;
};


// FLAC: stereo 16-bit pairs, in whichever byte order codes smaller, behind
// a marker byte naming it

constexpr u8 FLAC_MARKER_LITTLE = 'L';
constexpr u8 FLAC_MARKER_BIG = 'B';
// The encoder and decoder are each given this rate, the channel count and the block size, so the
// two sides must agree on all three.
constexpr u32 FLAC_CODEC_RATE_HZ = 44100;
constexpr u8 FLAC_CODEC_CHANNELS = 2;

bool host_is_big_endian()
{
	// The byte at the lowest address is 0x01 on a big-endian host and 0x02 on a little-endian one.
	u16 const probe = 0x0102;
	u8 first;
	std::memcpy(&first, &probe, 1);
	return first == 0x01;
}

class chd_flac_compressor : public chd_compressor
{
public:
	chd_flac_compressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_compressor(chd, hunkbytes, lossy)
		, m_big_endian(host_is_big_endian())
	{
		m_encoder.set_rate_hz(FLAC_CODEC_RATE_HZ);
		m_encoder.set_channel_count(FLAC_CODEC_CHANNELS);
		m_encoder.set_frame_block_size(blocksize(hunkbytes));
		m_encoder.set_header_stripping(true);
	}

	// Halves the number of 4-byte stereo pairs until it is at most 2048. For 4096 bytes it is
	// 1024; for 19,584 bytes it goes 4896, 2448, 1224. The decompressor calls this with its output
	// length, which must equal the hunk size for the two to match.
	static u32 blocksize(u32 bytes)
	{
		u32 result = bytes / 4;
		while (result > 2048)
			result /= 2;
		return result;
	}

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		// a tail that is no whole pair would not come back
		if (srclen % 4 != 0)
			throw CHDERR_COMPRESSION_ERROR;
		// Both attempts write to the same place in dest, so afterwards it holds the little-endian
		// one. The swap flag is true when the byte order being tried differs from the host's.
		u32 const biglength = encode(src, srclen, dest, !m_big_endian);
		u32 const littlelength = encode(src, srclen, dest, m_big_endian);
		// A tie goes to little-endian, which is already in dest and needs no third pass.
		if (biglength < littlelength)
		{
			// The marker counts towards the length: with a 4096-byte hunk, 4094 coded bytes give
			// 4095 and pass, while 4095 give 4096 and are refused.
			if (biglength + 1 >= hunkbytes())
				throw CHDERR_COMPRESSION_ERROR;
			// the little-endian attempt overwrote it
			encode(src, srclen, dest, !m_big_endian);
			dest[0] = FLAC_MARKER_BIG;
			return biglength + 1;
		}
		if (littlelength + 1 >= hunkbytes())
			throw CHDERR_COMPRESSION_ERROR;
		dest[0] = FLAC_MARKER_LITTLE;
		return littlelength + 1;
	}

private:
	// Leaves dest[0] free for the marker, which compress writes once the byte order is settled.
	// Returns the coded length without that byte.
	u32 encode(const u8 *src, u32 srclen, u8 *dest, bool swap)
	{
		if (!m_encoder.reset(dest + 1, hunkbytes() - 1))
			throw CHDERR_COMPRESSION_ERROR;
		if (!m_encoder.encode_interleaved(reinterpret_cast<const s16 *>(src), srclen / 4, swap))
			throw CHDERR_COMPRESSION_ERROR;
		return m_encoder.finish();
	}

	bool m_big_endian;
	flac_encoder m_encoder;
};

class chd_flac_decompressor : public chd_decompressor
{
public:
	chd_flac_decompressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_decompressor(chd, hunkbytes, lossy)
		, m_big_endian(host_is_big_endian())
	{
	}

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		// The length is tested first, so an empty input is refused before its marker is read.
		if (!complen || ((src[0] != FLAC_MARKER_LITTLE) && (src[0] != FLAC_MARKER_BIG)))
			throw CHDERR_DECOMPRESSION_ERROR;
		// Swaps when the marked order is not the host's: on a little-endian host 'B' swaps and 'L'
		// does not. This mirrors the flags passed to encode.
		bool const swap = m_big_endian != (src[0] == FLAC_MARKER_BIG);
		if (!m_decoder.reset(FLAC_CODEC_RATE_HZ, FLAC_CODEC_CHANNELS, chd_flac_compressor::blocksize(destlen), src + 1, complen - 1))
			throw CHDERR_DECOMPRESSION_ERROR;
		if (!m_decoder.decode_interleaved(reinterpret_cast<s16 *>(dest), destlen / 4, swap))
			throw CHDERR_DECOMPRESSION_ERROR;
		m_decoder.finish();
	}

private:
	bool m_big_endian;
	flac_decoder m_decoder;
};


// CD frames: the sector data of all frames, then all their subcode, each
// coded on its own. Data sectors whose sync and parity are intact lose them
// and get them back on reading.

constexpr u32 CD_FRAME_BYTES = 2448;
// A frame is one sector followed by its subcode: 2352 + 96 = 2448 bytes.
constexpr u32 CD_SECTOR_BYTES = 2352;
constexpr u32 CD_SUBCODE_BYTES = 96;
// 588 pairs of 16-bit samples per sector.
constexpr u32 CD_SAMPLE_PAIRS = CD_SECTOR_BYTES / 4;
constexpr u32 CD_FLAC_RATE_HZ = 44100;
constexpr u8 CD_SYNC_HEADER[12] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };

// Used in the constructors' initializer lists, so a hunk size that is not a whole number of frames
// stops a CD codec from being built. 19,584 gives 8 frames; 4096 throws.
u32 cd_frames(u32 hunkbytes)
{
	if (hunkbytes % CD_FRAME_BYTES != 0)
		throw CHDERR_CODEC_ERROR;
	return hunkbytes / CD_FRAME_BYTES;
}

// the map of stripped frames, then the sector data's length in 2 bytes, or 3
// from 65,536-byte hunks
struct cd_hunk_header
{
	// Compression passes the source length and decompression the output length; these must be
	// equal or the fields are looked for in the wrong place. Eight frames (19,584 bytes) need 1
	// map byte and 2 length bytes, 3 in all; 27 frames (66,096 bytes) need 4 and 3, 7 in all.
	explicit cd_hunk_header(u32 hunkbytes)
		: frames(hunkbytes / CD_FRAME_BYTES)
		, ecc_bytes((frames + 7) / 8)
		, length_bytes((hunkbytes < 65536) ? 2 : 3)
		, bytes(ecc_bytes + length_bytes)
	{
	}

	// The initializers build on one another, and members are initialized in the order declared
	// here, so this order must stay.
	u32 frames;
	u32 ecc_bytes;
	u32 length_bytes;
	u32 bytes;
};

// sectors first, then subcodes
void split_cd_frames(const u8 *src, u32 frames, u8 *dest)
{
	// With 8 frames, the subcode of frame 1 moves from offset 4800 (2448 + 2352) to 18,912 (8 *
	// 2352 + 96).
	for (u32 f = 0; f < frames; f++)
	{
		std::memcpy(&dest[f * CD_SECTOR_BYTES], &src[f * CD_FRAME_BYTES], CD_SECTOR_BYTES);
		std::memcpy(&dest[frames * CD_SECTOR_BYTES + f * CD_SUBCODE_BYTES], &src[f * CD_FRAME_BYTES + CD_SECTOR_BYTES], CD_SUBCODE_BYTES);
	}
}

// The exact inverse of split_cd_frames. The frame count must be the same in both, as it fixes
// where the subcodes begin.
void join_cd_frames(const u8 *src, u32 frames, u8 *dest)
{
	for (u32 f = 0; f < frames; f++)
	{
		std::memcpy(&dest[f * CD_FRAME_BYTES], &src[f * CD_SECTOR_BYTES], CD_SECTOR_BYTES);
		std::memcpy(&dest[f * CD_FRAME_BYTES + CD_SECTOR_BYTES], &src[frames * CD_SECTOR_BYTES + f * CD_SUBCODE_BYTES], CD_SUBCODE_BYTES);
	}
}

template <class BaseCompressor, class SubcodeCompressor>
class chd_cd_compressor : public chd_compressor
{
public:
	chd_cd_compressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_compressor(chd, hunkbytes, lossy)
		, m_frames(cd_frames(hunkbytes))
		, m_base_compressor(chd, m_frames * CD_SECTOR_BYTES, lossy)
		, m_subcode_compressor(chd, m_frames * CD_SUBCODE_BYTES, lossy)
		, m_buffer(hunkbytes)
	{
	}

	// Writes the header, then the coded sectors, then the coded subcode. Each part's failure is
	// thrown on, so the hunk is given up as a whole.
	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		if (srclen > hunkbytes())
			throw CHDERR_COMPRESSION_ERROR;
		cd_hunk_header const header(srclen);
		u32 const frames = header.frames;
		// The map bits are set by OR below, so the bytes must start at zero.
		std::memset(dest, 0, header.bytes);

		u8 *const sectors = m_buffer.data();
		split_cd_frames(src, frames, sectors);
		for (u32 f = 0; f < frames; f++)
		{
			u8 *const sector = &sectors[f * CD_SECTOR_BYTES];
			// The sync bytes and parity can be rebuilt exactly only if they were right to begin
			// with. A sector failing either test keeps all its bytes and its map bit stays 0.
			if ((std::memcmp(sector, CD_SYNC_HEADER, sizeof(CD_SYNC_HEADER)) == 0) && ecc_verify(sector))
			{
				// Frame 10 sets bit 2 of byte 1.
				dest[f / 8] |= 1 << (f % 8);
				// The bytes are zeroed, not removed: sector offsets stay the same and runs of
				// zeros code very short.
				std::memset(sector, 0, sizeof(CD_SYNC_HEADER));
				ecc_clear(sector);
			}
		}

		// The base codec is held to the raw size of the sectors. For 8 frames that is 18,816
		// bytes, which with 3 header bytes still lies inside the 19,584-byte hunk.
		u32 const complen = m_base_compressor.compress(sectors, frames * CD_SECTOR_BYTES, &dest[header.bytes]);
		if (complen >= srclen)
			throw CHDERR_COMPRESSION_ERROR;
		// Stores the length with its high byte first. It is below srclen, so it fits the field:
		// two bytes are used for hunks under 65,536 bytes.
		for (u32 i = 0; i < header.length_bytes; i++)
			dest[header.ecc_bytes + i] = u8(complen >> (8 * (header.length_bytes - 1 - i)));

		// the destination holds one hunk, which the sector data may have nearly filled
		u32 const used = header.bytes + complen;
		if (used >= hunkbytes())
			throw CHDERR_COMPRESSION_ERROR;
		u32 const subcode_bytes = frames * CD_SUBCODE_BYTES;
		// The subcode may use what is left of the hunk, but no more than its raw size. For 8
		// frames, 18,819 bytes used leave 765 of the 768, so the limit can fall below the raw
		// size.
		u32 const room = std::min(hunkbytes() - used, subcode_bytes);
		return used + m_subcode_compressor.compress(&sectors[frames * CD_SECTOR_BYTES], subcode_bytes, &dest[used], room);
	}

private:
	// Must be declared before the two codecs, whose constructors take their sizes from it.
	u32 m_frames;
	BaseCompressor m_base_compressor;
	SubcodeCompressor m_subcode_compressor;
	std::vector<u8> m_buffer;
};

template <class BaseDecompressor, class SubcodeDecompressor>
class chd_cd_decompressor : public chd_decompressor
{
public:
	chd_cd_decompressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_decompressor(chd, hunkbytes, lossy)
		, m_frames(cd_frames(hunkbytes))
		, m_base_decompressor(chd, m_frames * CD_SECTOR_BYTES, lossy)
		, m_subcode_decompressor(chd, m_frames * CD_SUBCODE_BYTES, lossy)
		, m_buffer(hunkbytes)
	{
	}

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		// m_buffer holds one hunk, so a longer output could not be assembled in it.
		if (destlen > hunkbytes())
			throw CHDERR_DECOMPRESSION_ERROR;
		cd_hunk_header const header(destlen);
		u32 const frames = header.frames;
		// Comes before the map and length are read, and keeps the subtraction in the next check
		// from wrapping.
		if (complen < header.bytes)
			throw CHDERR_DECOMPRESSION_ERROR;
		u32 sector_length = 0;
		for (u32 i = 0; i < header.length_bytes; i++)
			sector_length = (sector_length << 8) | src[header.ecc_bytes + i];
		if (sector_length > complen - header.bytes)
			throw CHDERR_DECOMPRESSION_ERROR;

		u8 *const sectors = m_buffer.data();
		m_base_decompressor.decompress(&src[header.bytes], sector_length, sectors, frames * CD_SECTOR_BYTES);
		u32 const subcode_start = header.bytes + sector_length;
		// The subcode has no length field: it takes everything after the sector data.
		m_subcode_decompressor.decompress(&src[subcode_start], complen - subcode_start, &sectors[frames * CD_SECTOR_BYTES], frames * CD_SUBCODE_BYTES);

		// Puts the frames in place first; the stripped bytes are then restored directly in dest,
		// where sectors lie 2448 bytes apart.
		join_cd_frames(sectors, frames, dest);
		for (u32 f = 0; f < frames; f++)
		{
			if (src[f / 8] & (1 << (f % 8)))
			{
				u8 *const sector = &dest[f * CD_FRAME_BYTES];
				// The decoded sector has zeros here and in its parity, as left by the compressor.
				std::memcpy(sector, CD_SYNC_HEADER, sizeof(CD_SYNC_HEADER));
				ecc_generate(sector);
			}
		}
	}

private:
	// Declared ahead of the codecs because their sizes are computed from it.
	u32 m_frames;
	BaseDecompressor m_base_decompressor;
	SubcodeDecompressor m_subcode_decompressor;
	std::vector<u8> m_buffer;
};

// A/V frames: one raw frame per hunk, the rest of the hunk zero
class chd_avhuff_compressor : public chd_compressor
{
public:
	chd_avhuff_compressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_compressor(chd, hunkbytes, lossy)
	{
		// the image's A/V metadata may not be written yet
		try
		{
			postinit();
		}
		catch (chd_error)
		{
		}
	}

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		// Tries again what the constructor may have failed to do. This time an error reaches the
		// caller, and later hunks try once more until it succeeds.
		if (!m_postinit)
			postinit();
		u32 const rawsize = avhuff_encoder::raw_data_size(src);
		// The size is compared first, so src + rawsize stays within the hunk. The decompressor
		// fills the tail with zeros, so a non-zero byte there would be lost and the hunk is
		// refused.
		if ((rawsize > srclen) || std::any_of(src + rawsize, src + srclen, [] (u8 b) { return b != 0; }))
			throw CHDERR_INVALID_DATA;
		// the destination holds one hunk, which a frame of several channels can outgrow
		u32 complen;
		if ((m_encoder.encode_data(src, dest, hunkbytes(), complen) != AVHUFF_OK) || (complen > srclen))
			throw CHDERR_COMPRESSION_ERROR;
		return complen;
	}

private:
	// Checks that the largest frame the metadata describes fits one hunk, and sets m_postinit only
	// if every test passes.
	void postinit()
	{
		std::string metadata;
		chd_error const err = chd().read_metadata(AV_METADATA_TAG, 0, metadata);
		if (err != CHDERR_NONE)
			throw err;
		int fps, fpsfrac, width, height, interlaced, channels, rate;
		if (std::sscanf(metadata.c_str(), AV_METADATA_FORMAT, &fps, &fpsfrac, &width, &height, &interlaced, &channels, &rate) != 7)
			throw CHDERR_INVALID_METADATA;
		// A negative value would turn into a huge one when converted to u64 below.
		if ((fps < 0) || (fpsfrac < 0) || (width < 0) || (height < 0) || (channels < 0) || (rate < 0))
			throw CHDERR_INVALID_METADATA;
		// a rate of 0 frames per second has no samples per frame
		u64 const fps_times_1million = u64(fps) * 1000000 + u64(fpsfrac);
		if (fps_times_1million == 0)
			throw CHDERR_INVALID_METADATA;
		// Rounds up, as frames may differ by a sample. With fps 29, fpsfrac 970000 and rate 48,000
		// this is 48,000,000,000 / 29,970,000 = 1601.6, so 1602.
		u64 const max_samples_per_frame = (u64(rate) * 1000000 + fps_times_1million - 1) / fps_times_1million;
		// In u64, so large metadata values do not wrap at 32 bits and pass the check. Two channels
		// of 1602 samples at 720 by 480 give 12 + 6408 + 691,200 = 697,620 bytes.
		u64 const bytes_per_frame = 12 + u64(channels) * max_samples_per_frame * 2 + u64(width) * u64(height) * 2;
		if (bytes_per_frame > hunkbytes())
			throw CHDERR_INVALID_METADATA;
		m_postinit = true;
	}

	avhuff_encoder m_encoder;
	bool m_postinit = false;
};

class chd_avhuff_decompressor : public chd_decompressor
{
public:
	chd_avhuff_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_decompressor(chd, hunkbytes, lossy) { }

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		// With a null dest, the size check and the zero fill are both skipped and the null is
		// passed on to the decoder.
		u32 rawsize = 0;
		if (dest)
		{
			// the raw frame must fit before anything is written
			if (complen < 8)
				throw CHDERR_DECOMPRESSION_ERROR;
			// The top bit of this field is not part of the height and is masked off.
			u32 const height = ((u32(src[6]) << 8) | src[7]) & 0x7fff;
			// Works out the raw size from the first 8 bytes of the coded frame. The largest field
			// values give over 4,328,000,000 bytes, more than 32 bits can hold, hence u64.
			u64 const size = 12 + u64(src[0]) + 2 * u64(src[1]) * ((u32(src[2]) << 8) | src[3]) + 2 * u64((u32(src[4]) << 8) | src[5]) * height;
			if (size > destlen)
				throw CHDERR_DECOMPRESSION_ERROR;
			rawsize = u32(size);
		}
		if (m_decoder.decode_data(src, complen, dest) != AVHUFF_OK)
			throw CHDERR_DECOMPRESSION_ERROR;
		// Clears the rest of the hunk, which would otherwise keep what the buffer held before. The
		// compressor accepts only frames with a zero tail, so this restores the hunk exactly.
		if (dest)
			std::memset(dest + rawsize, 0, destlen - rawsize);
	}

	// config must point to an avhuff_decompress_config; the cast takes this on trust from param.
	void configure(int param, void *config) override
	{
		if (param != AVHU_CONFIGURE_DECODER)
			throw CHDERR_INVALID_PARAMETER;
		m_decoder.configure(*static_cast<const avhuff_decompress_config *>(config));
	}

private:
	avhuff_decoder m_decoder;
};

using chd_cd_zlib_compressor = chd_cd_compressor<chd_zlib_compressor, chd_zlib_compressor>;
using chd_cd_zlib_decompressor = chd_cd_decompressor<chd_zlib_decompressor, chd_zlib_decompressor>;
using chd_cd_lzma_compressor = chd_cd_compressor<chd_lzma_compressor, chd_zlib_compressor>;
using chd_cd_lzma_decompressor = chd_cd_decompressor<chd_lzma_decompressor, chd_zlib_decompressor>;

// CD audio: the sectors as big-endian stereo pairs in FLAC frames with no
// length field, then the deflated subcode
class chd_cd_flac_compressor : public chd_compressor
{
public:
	chd_cd_flac_compressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_compressor(chd, hunkbytes, lossy)
		, m_frames(cd_frames(hunkbytes))
		, m_swap(!host_is_big_endian())
		, m_subcode_compressor(chd, m_frames * CD_SUBCODE_BYTES, lossy)
		, m_buffer(hunkbytes)
	{
		m_encoder.set_rate_hz(CD_FLAC_RATE_HZ);
		m_encoder.set_channel_count(FLAC_CODEC_CHANNELS);
		m_encoder.set_frame_block_size(blocksize(m_frames * CD_SECTOR_BYTES));
		m_encoder.set_header_stripping(true);
	}

	// Halves the pair count until it is at most 2352. Eight frames give 18,816 / 4 = 4704, then
	// 2352; five give 2940, then 1470. The decompressor calls this too, so both sides arrive at
	// the same block size.
	static u32 blocksize(u32 bytes)
	{
		u32 result = bytes / 4;
		while (result > CD_SECTOR_BYTES)
			result /= 2;
		return result;
	}

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		if (srclen > hunkbytes())
			throw CHDERR_COMPRESSION_ERROR;
		u32 const frames = srclen / CD_FRAME_BYTES;
		split_cd_frames(src, frames, m_buffer.data());

		if (!m_encoder.reset(dest, hunkbytes()))
			throw CHDERR_COMPRESSION_ERROR;
		if (!m_encoder.encode_interleaved(reinterpret_cast<const s16 *>(m_buffer.data()), frames * CD_SAMPLE_PAIRS, m_swap))
			throw CHDERR_COMPRESSION_ERROR;
		u32 const flac_length = m_encoder.finish();
		// Leaves at least one byte for the subcode and keeps the subtraction below from reaching
		// zero or wrapping.
		if (flac_length >= hunkbytes())
			throw CHDERR_COMPRESSION_ERROR;

		// Uses deflate_into because subcode that grows is acceptable here: just the total has to
		// be smaller than the source.
		u32 const subcode_length = m_subcode_compressor.deflate_into(&m_buffer[frames * CD_SECTOR_BYTES], frames * CD_SUBCODE_BYTES, &dest[flac_length], hunkbytes() - flac_length);
		if (flac_length + subcode_length >= srclen)
			throw CHDERR_COMPRESSION_ERROR;
		return flac_length + subcode_length;
	}

private:
	// Declared before m_subcode_compressor, which is sized from it.
	u32 m_frames;
	bool m_swap;
	flac_encoder m_encoder;
	chd_zlib_compressor m_subcode_compressor;
	std::vector<u8> m_buffer;
};

class chd_cd_flac_decompressor : public chd_decompressor
{
public:
	chd_cd_flac_decompressor(chd_file &chd, u32 hunkbytes, bool lossy)
		: chd_decompressor(chd, hunkbytes, lossy)
		, m_frames(cd_frames(hunkbytes))
		, m_swap(!host_is_big_endian())
		, m_subcode_decompressor(chd, m_frames * CD_SUBCODE_BYTES, lossy)
		, m_buffer(hunkbytes)
	{
	}

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		if (destlen > hunkbytes())
			throw CHDERR_DECOMPRESSION_ERROR;
		u32 const frames = destlen / CD_FRAME_BYTES;
		// The decoder is offered the whole input, subcode included, as the length of the audio
		// part is not stored.
		if (!m_decoder.reset(CD_FLAC_RATE_HZ, FLAC_CODEC_CHANNELS, chd_cd_flac_compressor::blocksize(frames * CD_SECTOR_BYTES), src, complen))
			throw CHDERR_DECOMPRESSION_ERROR;
		if (!m_decoder.decode_interleaved(reinterpret_cast<s16 *>(m_buffer.data()), frames * CD_SAMPLE_PAIRS, m_swap))
			throw CHDERR_DECOMPRESSION_ERROR;
		// Where the FLAC data ended, and so where the deflated subcode starts. It is known only
		// once all samples are decoded, which fixes the order of the two steps.
		u32 const offset = m_decoder.finish();
		if (offset > complen)
			throw CHDERR_DECOMPRESSION_ERROR;
		m_subcode_decompressor.decompress(&src[offset], complen - offset, &m_buffer[frames * CD_SECTOR_BYTES], frames * CD_SUBCODE_BYTES);
		join_cd_frames(m_buffer.data(), frames, dest);
	}

private:
	// Declared before m_subcode_decompressor, which is sized from it.
	u32 m_frames;
	bool m_swap;
	flac_decoder m_decoder;
	chd_zlib_decompressor m_subcode_decompressor;
	std::vector<u8> m_buffer;
};

} // anonymous namespace


lzma_property_block chd_lzma_property_block(u32 hunkbytes)
{
	// The encoder made inside the call is destroyed before it returns, so a local pool lives long
	// enough.
	chd_lzma_allocator alloc;
	return write_lzma_property_block(hunkbytes, alloc);
}


//-------------------------------------------------
//  the codec table
//-------------------------------------------------

void chd_codec::configure(int param, void *config)
{
	(void)param;
	(void)config;
	// The answer of a codec that takes no settings; chd_avhuff_decompressor overrides this.
	throw CHDERR_INVALID_PARAMETER;
}

// Pairs each type with its name and the functions that build both directions. A codec is available
// to the rest of this code through its entry here, and both constructors must name matching
// classes.
const chd_codec_list::codec_table_entry chd_codec_list::s_codec_list[] =
{
	{ CHD_CODEC_ZLIB, false, "Deflate", &construct_compressor<chd_zlib_compressor>, &construct_decompressor<chd_zlib_decompressor> },
	{ CHD_CODEC_LZMA, false, "LZMA", &construct_compressor<chd_lzma_compressor>, &construct_decompressor<chd_lzma_decompressor> },
	{ CHD_CODEC_HUFFMAN, false, "Huffman", &construct_compressor<chd_huffman_compressor>, &construct_decompressor<chd_huffman_decompressor> },
	{ CHD_CODEC_FLAC, false, "FLAC", &construct_compressor<chd_flac_compressor>, &construct_decompressor<chd_flac_decompressor> },
	{ CHD_CODEC_CD_ZLIB, false, "CD Deflate", &construct_compressor<chd_cd_zlib_compressor>, &construct_decompressor<chd_cd_zlib_decompressor> },
	{ CHD_CODEC_CD_LZMA, false, "CD LZMA", &construct_compressor<chd_cd_lzma_compressor>, &construct_decompressor<chd_cd_lzma_decompressor> },
	{ CHD_CODEC_CD_FLAC, false, "CD FLAC", &construct_compressor<chd_cd_flac_compressor>, &construct_decompressor<chd_cd_flac_decompressor> },
	{ CHD_CODEC_AVHUFF, false, "A/V Huffman", &construct_compressor<chd_avhuff_compressor>, &construct_decompressor<chd_avhuff_decompressor> },
};

// Returns the first entry of that type, or null for a type not in the table, which the callers
// below turn into a null result.
const chd_codec_list::codec_table_entry *chd_codec_list::find_in_list(chd_codec_type type)
{
	for (const codec_table_entry &entry : s_codec_list)
	{
		if (entry.m_type == type)
			return &entry;
	}
	return nullptr;
}

chd_compressor *chd_codec_list::new_compressor(chd_codec_type type, chd_file &chd)
{
	const codec_table_entry *const entry = find_in_list(type);
	if (!entry || !entry->m_construct_compressor)
		return nullptr;
	// The caller owns the new object. An unknown type yields null, but a codec's constructor may
	// throw, as the CD codecs do when the hunk size is no multiple of 2448.
	return entry->m_construct_compressor(chd, chd.hunk_size(), entry->m_lossy);
}

chd_decompressor *chd_codec_list::new_decompressor(chd_codec_type type, chd_file &chd)
{
	const codec_table_entry *const entry = find_in_list(type);
	if (!entry || !entry->m_construct_decompressor)
		return nullptr;
	return entry->m_construct_decompressor(chd, chd.hunk_size(), entry->m_lossy);
}

const char *chd_codec_list::codec_name(chd_codec_type type)
{
	const codec_table_entry *const entry = find_in_list(type);
	return entry ? entry->m_name : nullptr;
}


//-------------------------------------------------
//  compressor groups
//-------------------------------------------------

chd_compressor_group::chd_compressor_group(chd_file &chd, const std::array<chd_codec_type, chd_file::CODEC_SLOTS> &compressor_list)
	: m_hunkbytes(chd.hunk_size())
	, m_compressed(chd.hunk_size())
{
	// Codecs stay in the slot they were given, because find_best_compressor returns the slot
	// number. An unused slot stays null.
	for (std::size_t slot = 0; slot < chd_file::CODEC_SLOTS; slot++)
	{
		if (compressor_list[slot] == CHD_CODEC_NONE)
			continue;
		m_compressor[slot].reset(chd_codec_list::new_compressor(compressor_list[slot], chd));
		if (!m_compressor[slot])
			throw CHDERR_UNKNOWN_COMPRESSION;
	}
}

chd_compressor_group::~chd_compressor_group() = default;

// Tries every codec and keeps the shortest result, returning its slot, or -1 with the hunk copied
// raw. For a 4096-byte hunk where the slots give 3000, a failure, 2900 and 2900, it returns 2 and
// sets complen to 2900. compressed must have room for a whole hunk.
int chd_compressor_group::find_best_compressor(const u8 *src, u8 *compressed, u32 &complen)
{
	// Starting from the raw size means a result must be smaller than the hunk to win; the strict
	// comparison below gives ties to the earlier slot.
	complen = m_hunkbytes;
	int compression = -1;
	for (std::size_t slot = 0; slot < chd_file::CODEC_SLOTS; slot++)
	{
		if (!m_compressor[slot])
			continue;
		// Codecs throw when a hunk does not shrink, which is ordinary here, so any exception
		// merely rules that codec out for this hunk.
		try
		{
			// Writes to a scratch buffer, so a later codec that fails halfway or does worse leaves
			// the best result so far intact.
			u32 const compbytes = m_compressor[slot]->compress(src, m_hunkbytes, m_compressed.data());
			if (compbytes < complen)
			{
				compression = int(slot);
				complen = compbytes;
				std::memcpy(compressed, m_compressed.data(), compbytes);
			}
		}
		catch (...)
		{
		}
	}
	// complen still equals the hunk size here, so it matches the raw copy.
	if (compression == -1)
		std::memcpy(compressed, src, m_hunkbytes);
	return compression;
}
