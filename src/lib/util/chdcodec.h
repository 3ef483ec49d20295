// Hunk codecs of compressed hunk images: the codec table, the compressor
// group that keeps the smallest result, and the general codecs (deflate,
// LZMA, Huffman, FLAC).
#ifndef VEXO_LIB_UTIL_CHDCODEC_H
#define VEXO_LIB_UTIL_CHDCODEC_H

#include "chd.h"

#include "coretypes.h"

#include <array>
#include <memory>
#include <vector>

class chd_codec
{
public:
	virtual ~chd_codec() = default;

	// the default accepts no parameter (CHDERR_INVALID_PARAMETER)
	virtual void configure(int param, void *config);

	chd_file &chd() const { return m_chd; }
	u32 hunkbytes() const { return m_hunkbytes; }
	bool lossy() const { return m_lossy; }

protected:
	chd_codec(chd_file &chd, u32 hunkbytes, bool lossy) : m_chd(chd), m_hunkbytes(hunkbytes), m_lossy(lossy) { }

private:
	chd_file &m_chd;
	u32 m_hunkbytes;
	bool m_lossy;
};

// Codecs throw chd_error on failure.
class chd_compressor : public chd_codec
{
public:
	virtual u32 compress(const u8 *src, u32 srclen, u8 *dest) = 0;

protected:
	using chd_codec::chd_codec;
};

class chd_decompressor : public chd_codec
{
public:
	virtual void decompress(const u8 *src, u32 complen, u8 *dest, u32 destlen) = 0;

protected:
	using chd_codec::chd_codec;
};

class chd_codec_list
{
public:
	using compressor_factory = chd_compressor *(*)(chd_file &, u32, bool);
	using decompressor_factory = chd_decompressor *(*)(chd_file &, u32, bool);

	struct codec_table_entry
	{
		chd_codec_type m_type;
		bool m_lossy;
		const char *m_name;
		compressor_factory m_construct_compressor;
		decompressor_factory m_construct_decompressor;
	};

	// null for a type that is not in the table
	static chd_compressor *new_compressor(chd_codec_type type, chd_file &chd);
	static chd_decompressor *new_decompressor(chd_codec_type type, chd_file &chd);
	static const char *codec_name(chd_codec_type type);
	static const codec_table_entry *find_in_list(chd_codec_type type);

private:
	template <class CompressorClass>
	static chd_compressor *construct_compressor(chd_file &chd, u32 hunkbytes, bool lossy) { return new CompressorClass(chd, hunkbytes, lossy); }
	template <class DecompressorClass>
	static chd_decompressor *construct_decompressor(chd_file &chd, u32 hunkbytes, bool lossy) { return new DecompressorClass(chd, hunkbytes, lossy); }

	static const codec_table_entry s_codec_list[];
};

// The five-byte LZMA property block (0x5D, then the dictionary size in 32
// bits little-endian) that the LZMA hunks of this hunk size are coded with.
using lzma_property_block = std::array<u8, 5>;
lzma_property_block chd_lzma_property_block(u32 hunkbytes);

// Tries every codec of an image on a hunk; one call at a time.
class chd_compressor_group
{
public:
	// throws CHDERR_UNKNOWN_COMPRESSION for a type without a compressor
	chd_compressor_group(chd_file &chd, const std::array<chd_codec_type, chd_file::CODEC_SLOTS> &compressor_list);
	~chd_compressor_group();

	// the winning slot, or -1 with the hunk copied raw
	int find_best_compressor(const u8 *src, u8 *compressed, u32 &complen);

private:
	u32 m_hunkbytes;
	std::array<std::unique_ptr<chd_compressor>, chd_file::CODEC_SLOTS> m_compressor;
	std::vector<u8> m_compressed;
};

#endif // VEXO_LIB_UTIL_CHDCODEC_H
