// The general hunk codecs against Python's zlib and lzma, the codec table and
// the compressor group's choice, and the coders' quiet heap after a hunk.
#include "chd.h"
#include "chdcodec.h"

#include "chd_test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace {

// Constant initialization makes the counter ready before any dynamic initializer can allocate.
std::atomic<u64> s_allocations{ 0 };

} // anonymous namespace

// Replaces the global operator for the whole program, so allocations made inside the codecs are
// counted too. Memory taken straight from malloc does not pass through here and is not counted.
__attribute__((noinline)) void *operator new(std::size_t size)
{
	s_allocations.fetch_add(1, std::memory_order_relaxed);
	// A request for zero bytes must still return a pointer that is not null, which malloc(0) does
	// not promise.
	if (void *const result = std::malloc(size ? size : 1))
		return result;
	throw std::bad_alloc();
}

// The replaced forms of new all take their memory from malloc, so each delete has to hand it to
// free. Changing one side alone would mix two allocators.
__attribute__((noinline)) void operator delete(void *ptr) noexcept { std::free(ptr); }
__attribute__((noinline)) void operator delete(void *ptr, std::size_t) noexcept { std::free(ptr); }
// Forwards to the single-object form, so an array allocation is counted once.
__attribute__((noinline)) void *operator new[](std::size_t size) { return operator new(size); }
// Reports failure as null instead of throwing, but counts the request in the same way.
__attribute__((noinline)) void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
	s_allocations.fetch_add(1, std::memory_order_relaxed);
	return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
__attribute__((noinline)) void operator delete[](void *ptr) noexcept { std::free(ptr); }
__attribute__((noinline)) void operator delete[](void *ptr, std::size_t) noexcept { std::free(ptr); }

namespace {

using namespace vexo_chd_test;

class ChdCodecTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// an image that gives the codecs their hunk size
	chd_file &image(u32 hunkbytes)
	{
		// The same image object and path serve each call, so codecs that are to work side by side
		// must share one call's result, as the group tests do. hunkbytes has to be a multiple of
		// the 4-byte unit.
		m_chd.close();
		EXPECT_EQ(CHDERR_NONE, m_chd.create(path("codec.chd").c_str(), hunkbytes, hunkbytes, 4, {}));
		return m_chd;
	}

	// The index moves on by one or two letters at a time (0, 1, 2, 4, 5, 7), which scrambles the
	// sentence but still repeats, so each codec can shrink it.
	static std::vector<u8> text_hunk(u32 bytes)
	{
		std::string const words = "hunks of data compress when they repeat themselves, ";
		std::vector<u8> hunk(bytes);
		for (u32 i = 0; i < bytes; i++)
			hunk[i] = u8(words[(i * 7 / 5) % words.size()]);
		return hunk;
	}

	static std::vector<u8> random_hunk(u32 bytes, unsigned seed)
	{
		std::mt19937 rng(seed);
		std::vector<u8> hunk(bytes);
		for (u8 &byte : hunk)
			byte = u8(rng());
		return hunk;
	}

	std::vector<u8> compress(chd_codec_type type, const std::vector<u8> &hunk)
	{
		std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(type, image(u32(hunk.size()))));
		std::vector<u8> out(hunk.size());
		out.resize(compressor->compress(hunk.data(), u32(hunk.size()), out.data()));
		return out;
	}

	// The size of hunk tells the decoder how much to produce, so the caller sets it beforehand.
	// Only errors from decoding become a return value; one from creating the image or the codec
	// does not.
	chd_error decompress(chd_codec_type type, const std::vector<u8> &compressed, std::vector<u8> &hunk)
	{
		std::unique_ptr<chd_decompressor> const decompressor(chd_codec_list::new_decompressor(type, image(u32(hunk.size()))));
		try
		{
			decompressor->decompress(compressed.data(), u32(compressed.size()), hunk.data(), u32(hunk.size()));
			return CHDERR_NONE;
		}
		catch (chd_error err)
		{
			return err;
		}
	}

	vexo_test::temp_dir m_dir{ "chdcodec" };
	chd_file m_chd;
};

TEST_F(ChdCodecTest, DeflateAgainstPythonZlib)
{
	std::vector<u8> const hunk = text_hunk(4096);
	write_file(path("hunk.raw"), hunk);
	write_file(path("ours.z"), compress(CHD_CODEC_ZLIB, hunk));
	// Each direction is tested against the other implementation, since a coder and decoder with
	// the same mistake would still agree with each other.
	sh("python3 -c \"import zlib; open('back.raw', 'wb').write(zlib.decompress(open('ours.z', 'rb').read(), -15))\"");
	EXPECT_EQ(hunk, read_file(path("back.raw")));

	sh("python3 -c \"import zlib; c = zlib.compressobj(6, zlib.DEFLATED, -15); open('theirs.z', 'wb').write(c.compress(open('hunk.raw', 'rb').read()) + c.flush())\"");
	std::vector<u8> back(4096);
	ASSERT_EQ(CHDERR_NONE, decompress(CHD_CODEC_ZLIB, read_file(path("theirs.z")), back));
	EXPECT_EQ(hunk, back);
	std::vector<u8> cut = read_file(path("theirs.z"));
	// Half a stream ends before the hunk is full, which must be an error and not a short result.
	cut.resize(cut.size() / 2);
	EXPECT_EQ(CHDERR_DECOMPRESSION_ERROR, decompress(CHD_CODEC_ZLIB, cut, back));
}

TEST_F(ChdCodecTest, LzmaAgainstPythonLzmaAtBothDictionaries)
{
	// 4,096 bytes take a 4,096-byte dictionary, 18,816 one of 24,576
	struct lzma_case { u32 hunkbytes; u32 dictionary; lzma_property_block properties; };
	// The first property byte is (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 or 0x5d.
	// The other four are the dictionary size with the low byte first: 0x1000 is 4,096 and 0x6000
	// is 24,576.
	lzma_case const cases[] =
	{
		{ 4096, 4096, { 0x5d, 0x00, 0x10, 0x00, 0x00 } },
		{ 18816, 24576, { 0x5d, 0x00, 0x60, 0x00, 0x00 } },
	};
	for (const lzma_case &c : cases)
	{
		SCOPED_TRACE(c.hunkbytes);
		EXPECT_EQ(c.properties, chd_lzma_property_block(c.hunkbytes));
		std::vector<u8> hunk = text_hunk(c.hunkbytes);
		// a match farther back than 16 KiB fits only the larger dictionary
		std::vector<u8> const noise = random_hunk(2048, c.hunkbytes);
		std::copy(noise.begin(), noise.end(), hunk.begin());
		// The copy starts at 18,816 - 2,048 = 16,768, which is also its distance from the first
		// one and more than 16,384. As the noise repeats nowhere else, a decoder with too small a
		// dictionary would fail on it.
		if (c.hunkbytes > 18000)
			std::copy(noise.begin(), noise.end(), hunk.end() - 2048);
		write_file(path("hunk.raw"), hunk);
		std::vector<u8> const ours = compress(CHD_CODEC_LZMA, hunk);
		write_file(path("ours.lz"), ours);
		sh("python3 -c \"import lzma; d = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{'id': lzma.FILTER_LZMA1, 'lc': 3, 'lp': 0, 'pb': 2, 'dict_size': "
				+ std::to_string(c.dictionary) + "}]); open('back.raw', 'wb').write(d.decompress(open('ours.lz', 'rb').read(), " + std::to_string(c.hunkbytes) + "))\"");
		EXPECT_EQ(hunk, read_file(path("back.raw")));
		// the block the decoder is given, read by liblzma itself: it must name
		// the same settings and decode the same raw stream
		lzma_property_block const block = chd_lzma_property_block(c.hunkbytes);
		write_file(path("props"), block.data(), block.size());
		EXPECT_EQ("{'dict_size': " + std::to_string(c.dictionary) + ", 'lc': 3, 'lp': 0, 'pb': 2}", trimmed(sh("python3 -c \"import lzma; "
				"f = lzma._decode_filter_properties(lzma.FILTER_LZMA1, open('props', 'rb').read()); print({k: f[k] for k in ('dict_size', 'lc', 'lp', 'pb')})\"")));
		// The older .lzma format starts with the same five property bytes and then the unpacked
		// size in eight, low byte first, so the block and the raw stream can be joined into a file
		// that liblzma reads without further settings.
		sh("python3 -c \"import lzma, struct; d = lzma.LZMADecompressor(lzma.FORMAT_ALONE); "
				"open('alone.raw', 'wb').write(d.decompress(open('props', 'rb').read() + struct.pack('<Q', " + std::to_string(c.hunkbytes) + ") + open('ours.lz', 'rb').read()))\"");
		EXPECT_EQ(hunk, read_file(path("alone.raw")));

		std::vector<u8> back(c.hunkbytes);
		ASSERT_EQ(CHDERR_NONE, decompress(CHD_CODEC_LZMA, ours, back));
		EXPECT_EQ(hunk, back);
		std::vector<u8> trailing = ours;
		// The hunk itself would decode completely here; the two extra bytes alone must cause the
		// error, so the decoder has to account for all of its input.
		trailing.push_back(0);
		trailing.push_back(0x55);
		EXPECT_EQ(CHDERR_DECOMPRESSION_ERROR, decompress(CHD_CODEC_LZMA, trailing, back));
	}
}

TEST_F(ChdCodecTest, HuffmanFailsAsACompressionError)
{
	std::vector<u8> const hunk = text_hunk(4096);
	std::vector<u8> const packed = compress(CHD_CODEC_HUFFMAN, hunk);
	std::vector<u8> back(4096);
	ASSERT_EQ(CHDERR_NONE, decompress(CHD_CODEC_HUFFMAN, packed, back));
	EXPECT_EQ(hunk, back);
	std::vector<u8> const cut(packed.begin(), packed.begin() + packed.size() / 2);
	// The Huffman decoder reports a cut stream with the compression code, unlike deflate and LZMA
	// above. Callers that test for one exact code depend on this.
	EXPECT_EQ(CHDERR_COMPRESSION_ERROR, decompress(CHD_CODEC_HUFFMAN, cut, back));
}

TEST_F(ChdCodecTest, TheGroupKeepsTheSmallestAndTiesGoLow)
{
	chd_file &chd = image(4096);
	std::vector<u8> const random = random_hunk(4096, 3);
	std::vector<u8> const text = text_hunk(4096);
	std::vector<u8> out(4096);
	u32 length = 0;
	struct group_case { const char *what; chd_file::codec_list codecs; const std::vector<u8> *hunk; int slot; };
	// The same codec in two slots gives two equal lengths, so a later slot must be strictly
	// smaller to win. The slot -1 means that no codec made the hunk smaller.
	group_case const cases[] =
	{
		{ "no codecs", {}, &text, -1 },
		{ "random data beats every codec", { CHD_CODEC_ZLIB, CHD_CODEC_LZMA, CHD_CODEC_HUFFMAN, 0 }, &random, -1 },
		{ "a tie goes to the lower slot", { CHD_CODEC_HUFFMAN, CHD_CODEC_HUFFMAN, 0, 0 }, &text, 0 },
		{ "the smaller result wins", { CHD_CODEC_HUFFMAN, CHD_CODEC_LZMA, 0, 0 }, &text, 1 },
	};
	for (const group_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		chd_compressor_group group(chd, c.codecs);
		EXPECT_EQ(c.slot, group.find_best_compressor(c.hunk->data(), out.data(), length));
		if (c.slot == -1)
		{
			// Without a winner the caller still gets a usable result: the full length and the
			// plain bytes.
			EXPECT_EQ(4096U, length);
			EXPECT_EQ(*c.hunk, out);
		}
	}
	for (chd_codec_type const type : { CHD_CODEC_ZLIB, CHD_CODEC_LZMA, CHD_CODEC_HUFFMAN })
	{
		std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(type, chd));
		// Called directly, a codec throws when the data does not fit; the group above turns the
		// same refusal into -1.
		EXPECT_THROW(compressor->compress(random.data(), 4096, out.data()), chd_error) << type;
	}
	// An unknown codec fails when the group is built, not at the first hunk.
	EXPECT_THROW(chd_compressor_group(chd, { chd_make_codec('n', 'o', 'n', 'e'), 0, 0, 0 }), chd_error);
	EXPECT_STREQ("CD Deflate", chd_codec_list::codec_name(0x63647a6c));
	EXPECT_EQ(nullptr, chd_codec_list::codec_name(0));
}

TEST_F(ChdCodecTest, NoHeapTrafficAfterTheFirstHunk)
{
	chd_file &chd = image(8192);
	// The group and the single codecs are built once and kept for all hunks, because building them
	// may allocate.
	chd_compressor_group group(chd, { CHD_CODEC_ZLIB, CHD_CODEC_LZMA, CHD_CODEC_HUFFMAN, 0 });
	std::unique_ptr<chd_compressor> const deflater(chd_codec_list::new_compressor(CHD_CODEC_ZLIB, chd));
	std::unique_ptr<chd_compressor> const lzma_encoder(chd_codec_list::new_compressor(CHD_CODEC_LZMA, chd));
	std::unique_ptr<chd_decompressor> const inflater(chd_codec_list::new_decompressor(CHD_CODEC_ZLIB, chd));
	std::unique_ptr<chd_decompressor> const lzma_decoder(chd_codec_list::new_decompressor(CHD_CODEC_LZMA, chd));
	std::vector<std::vector<u8>> hunks(5, text_hunk(8192));
	// One byte differs in each hunk, at 0, 100, 200 and so on, so output left in back from the
	// hunk before cannot pass the comparison.
	for (std::size_t i = 0; i < hunks.size(); i++)
		hunks[i][i * 100] ^= 0x5a;
	std::vector<u8> out(8192), back(8192);
	auto const one_hunk = [&] (const std::vector<u8> &hunk)
	{
		// Left unset on purpose of the call below, which writes the length before anything reads
		// it.
		u32 length;
		EXPECT_GE(group.find_best_compressor(hunk.data(), out.data(), length), 0);
		length = deflater->compress(hunk.data(), 8192, out.data());
		inflater->decompress(out.data(), length, back.data(), 8192);
		length = lzma_encoder->compress(hunk.data(), 8192, out.data());
		lzma_decoder->decompress(out.data(), length, back.data(), 8192);
		EXPECT_EQ(hunk, back);
	};
	// The first hunk runs before the count is taken, so buffers that a coder sets up on first use
	// are allowed. The vectors are also sized by then, and hunks 1 to 4 must leave the counter
	// where it was.
	one_hunk(hunks[0]);
	u64 const before = s_allocations.load();
	for (std::size_t i = 1; i < hunks.size(); i++)
		one_hunk(hunks[i]);
	EXPECT_EQ(before, s_allocations.load());
}

} // anonymous namespace
