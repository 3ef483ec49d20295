// The codec table, compressor groups and the general hunk codecs: raw
// deflate, raw LZMA, Huffman-coded bytes and FLAC frames of stereo samples.
#include "chdcodec.h"

#include "flac.h"
#include "huffman.h"

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Pools of memory blocks for the coders' requests: each hunk repeats the same
// requests, so after the first the coders do not touch the heap.
class block_pool
{
public:
	block_pool() { m_blocks.fill(nullptr); }
	block_pool(const block_pool &) = delete;
	block_pool &operator=(const block_pool &) = delete;
	~block_pool()
	{
		for (u8 *block : m_blocks)
			::operator delete(block);
	}

	void *alloc(std::size_t size)
	{
		std::size_t const rounded = (size + 0x3ff) & ~std::size_t(0x3ff);
		for (u8 *block : m_blocks)
		{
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
			return nullptr;
		}
		header(block) = rounded | IN_USE;
		auto const slot = std::find(m_blocks.begin(), m_blocks.end(), nullptr);
		if (slot != m_blocks.end())
			*slot = block;
		return block + HEADER_BYTES;
	}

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
	static constexpr std::size_t IN_USE = 1;
	static constexpr std::size_t MAX_BLOCKS = 64;

	static std::size_t &header(u8 *block) { return *reinterpret_cast<std::size_t *>(block); }

	std::array<u8 *, MAX_BLOCKS> m_blocks;
};


// zlib

void check_zlib_init(int zerr)
{
	if (zerr == Z_MEM_ERROR)
		throw std::bad_alloc();
	if (zerr != Z_OK)
		throw CHDERR_CODEC_ERROR;
}

// points the stream at one buffer in each direction, counters cleared
void point_zlib_stream(z_stream &stream, const u8 *src, u32 srclen, u8 *dest, u32 destlen)
{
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
	static voidpf fast_alloc(voidpf opaque, uInt items, uInt size) { return static_cast<chd_zlib_allocator *>(opaque)->m_pool.alloc(std::size_t(items) * size); }
	static void fast_free(voidpf opaque, voidpf address) { static_cast<chd_zlib_allocator *>(opaque)->m_pool.free(address); }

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
		check_zlib_init(deflateInit2(&m_deflater, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
	}
	~chd_zlib_compressor() override { deflateEnd(&m_deflater); }

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		point_zlib_stream(m_deflater, src, srclen, dest, srclen);
		if (deflateReset(&m_deflater) != Z_OK)
			throw CHDERR_COMPRESSION_ERROR;
		int const zerr = deflate(&m_deflater, Z_FINISH);
		if ((zerr != Z_STREAM_END) || (m_deflater.total_out >= srclen))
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

// the one place that fills the encoder properties, for both directions
void configure_lzma_properties(CLzmaEncProps &props, u32 hunkbytes)
{
	LzmaEncProps_Init(&props);
	props.level = 9;
	// the smallest 2 << i or 3 << i not below the hunk, up to 64 MiB
	u32 dictsize = 64 << 20;
	for (int i = 11; i <= 30; i++)
	{
		if (hunkbytes <= (u32(2) << i)) { dictsize = u32(2) << i; break; }
		if (hunkbytes <= (u32(3) << i)) { dictsize = u32(3) << i; break; }
	}
	props.dictSize = std::min<u32>(dictsize, 64 << 20);
	LzmaEncProps_Normalize(&props);
	props.numThreads = 1;
}

// the library writes the property block of these settings, from an encoder
// made only for that; throws CHDERR_DECOMPRESSION_ERROR
lzma_property_block write_lzma_property_block(u32 hunkbytes, ISzAlloc &alloc)
{
	CLzmaEncProps props;
	configure_lzma_properties(props, hunkbytes);
	CLzmaEncHandle const encoder = LzmaEnc_Create(&alloc);
	if (!encoder)
		throw CHDERR_DECOMPRESSION_ERROR;
	lzma_property_block block{};
	SizeT size = block.size();
	bool const ok = (LzmaEnc_SetProps(encoder, &props) == SZ_OK) && (LzmaEnc_WriteProperties(encoder, block.data(), &size) == SZ_OK) && (size == block.size());
	LzmaEnc_Destroy(encoder, &alloc, &alloc);
	if (!ok)
		throw CHDERR_DECOMPRESSION_ERROR;
	return block;
}

class chd_lzma_compressor : public chd_compressor
{
public:
	chd_lzma_compressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_compressor(chd, hunkbytes, lossy)
	{
		configure_lzma_properties(m_props, hunkbytes);
	}

	u32 compress(const u8 *src, u32 srclen, u8 *dest) override
	{
		CLzmaEncHandle const encoder = LzmaEnc_Create(&m_allocator);
		if (!encoder)
			throw CHDERR_COMPRESSION_ERROR;
		struct encoder_guard
		{
			CLzmaEncHandle handle;
			ISzAlloc *alloc;
			~encoder_guard() { LzmaEnc_Destroy(handle, alloc, alloc); }
		} const guard{ encoder, &m_allocator };

		if (LzmaEnc_SetProps(encoder, &m_props) != SZ_OK)
			throw CHDERR_COMPRESSION_ERROR;
		SizeT complen = srclen;
		if (LzmaEnc_MemEncode(encoder, dest, &complen, src, srclen, 0, nullptr, &m_allocator, &m_allocator) != SZ_OK)
			throw CHDERR_COMPRESSION_ERROR;
		return u32(complen);
	}

private:
	chd_lzma_allocator m_allocator;
	CLzmaEncProps m_props;
};

class chd_lzma_decompressor : public chd_decompressor
{
public:
	chd_lzma_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) : chd_decompressor(chd, hunkbytes, lossy)
	{
		LzmaDec_Construct(&m_decoder);
		lzma_property_block const block = write_lzma_property_block(hunkbytes, m_allocator);
		if (LzmaDec_Allocate(&m_decoder, block.data(), unsigned(block.size()), &m_allocator) != SZ_OK)
			throw CHDERR_DECOMPRESSION_ERROR;
	}
	~chd_lzma_decompressor() override { LzmaDec_Free(&m_decoder, &m_allocator); }

	void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) override
	{
		LzmaDec_Init(&m_decoder);
		SizeT consumedlen = complen;
		SizeT decodedlen = destlen;
		ELzmaStatus status;
		SRes const res = LzmaDec_DecodeToBuf(&m_decoder, dest, &decodedlen, src, &consumedlen, LZMA_FINISH_END, &status);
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
constexpr u32 FLAC_CODEC_RATE_HZ = 44100;
constexpr u8 FLAC_CODEC_CHANNELS = 2;

bool host_is_big_endian()
{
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
		u32 const biglength = encode(src, srclen, dest, !m_big_endian);
		u32 const littlelength = encode(src, srclen, dest, m_big_endian);
		if (biglength < littlelength)
		{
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
		if (!complen || ((src[0] != FLAC_MARKER_LITTLE) && (src[0] != FLAC_MARKER_BIG)))
			throw CHDERR_DECOMPRESSION_ERROR;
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

} // anonymous namespace


lzma_property_block chd_lzma_property_block(u32 hunkbytes)
{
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
	throw CHDERR_INVALID_PARAMETER;
}

// The CD and A/V codecs are named here; their coders are not built yet.
const chd_codec_list::codec_table_entry chd_codec_list::s_codec_list[] =
{
	{ CHD_CODEC_ZLIB, false, "Deflate", &construct_compressor<chd_zlib_compressor>, &construct_decompressor<chd_zlib_decompressor> },
	{ CHD_CODEC_LZMA, false, "LZMA", &construct_compressor<chd_lzma_compressor>, &construct_decompressor<chd_lzma_decompressor> },
	{ CHD_CODEC_HUFFMAN, false, "Huffman", &construct_compressor<chd_huffman_compressor>, &construct_decompressor<chd_huffman_decompressor> },
	{ CHD_CODEC_FLAC, false, "FLAC", &construct_compressor<chd_flac_compressor>, &construct_decompressor<chd_flac_decompressor> },
	{ CHD_CODEC_CD_ZLIB, false, "CD Deflate", nullptr, nullptr },
	{ CHD_CODEC_CD_LZMA, false, "CD LZMA", nullptr, nullptr },
	{ CHD_CODEC_CD_FLAC, false, "CD FLAC", nullptr, nullptr },
	{ CHD_CODEC_AVHUFF, false, "A/V Huffman", nullptr, nullptr },
};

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

int chd_compressor_group::find_best_compressor(const u8 *src, u8 *compressed, u32 &complen)
{
	complen = m_hunkbytes;
	int compression = -1;
	for (std::size_t slot = 0; slot < chd_file::CODEC_SLOTS; slot++)
	{
		if (!m_compressor[slot])
			continue;
		try
		{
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
	if (compression == -1)
		std::memcpy(compressed, src, m_hunkbytes);
	return compression;
}
