// The Huffman coder: trees under their length limits, both stored forms of
// the lengths, the coded bytes bit for bit by hand and against huffman_model.py,
// and what damaged or short input gives.
#include "huffman.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <random>
#include <string>
#include <vector>

namespace {

// writes the tree in one form and every symbol, reads them back
template <int NumCodes, int MaxBits>
void round_trip(const std::vector<u32> &symbols, bool huffman_form)
{
	huffman_encode_context<NumCodes, MaxBits> encoder;
	for (u32 symbol : symbols)
		encoder.count_symbol(symbol);
	ASSERT_EQ(HUFF_OK, encoder.compute_tree_from_histo());
	for (u32 symbol = 0; symbol < NumCodes; symbol++)
		ASSERT_LE(encoder.code_length(symbol), MaxBits);

	std::vector<u8> buffer(symbols.size() * 4 + 1024);
	bitstream_out out(buffer.data(), u32(buffer.size()));
	ASSERT_EQ(HUFF_OK, huffman_form ? encoder.export_tree_huffman(out) : encoder.export_tree_rle(out));
	for (u32 symbol : symbols)
		encoder.write_symbol(out, symbol);
	u32 const bytes = out.flush_to_bytes();
	ASSERT_FALSE(out.overflowed());

	huffman_decode_context<NumCodes, MaxBits> decoder;
	bitstream_in in(buffer.data(), bytes);
	ASSERT_EQ(HUFF_OK, huffman_form ? decoder.import_tree_huffman(in) : decoder.import_tree_rle(in));
	for (u32 symbol = 0; symbol < NumCodes; symbol++)
		ASSERT_EQ(encoder.code_length(symbol), decoder.code_length(symbol)) << symbol;
	for (std::size_t i = 0; i < symbols.size(); i++)
		ASSERT_EQ(symbols[i], decoder.read_symbol(in)) << i;
	EXPECT_FALSE(in.overflowed());
}

// skewed counts whose plain code is deeper than the limits
std::vector<u32> random_symbols(u32 numcodes, u32 count, unsigned seed)
{
	std::mt19937 rng(seed);
	std::geometric_distribution<u32> skew(0.3);
	std::vector<u32> symbols;
	for (u32 i = 0; i < count; i++)
		symbols.push_back(std::min(skew(rng), numcodes - 1));
	for (u32 i = 0; i < numcodes; i += 3)
		symbols.push_back(i);
	return symbols;
}

TEST(Huffman, RandomHistogramsRoundTripUnderTheirLimits)
{
	for (unsigned seed = 1; seed <= 5; seed++)
	{
		SCOPED_TRACE(seed);
		round_trip<24, 6>(random_symbols(24, 3000, seed), false);
		round_trip<16, 8>(random_symbols(16, 3000, seed), false);
		round_trip<256, 16>(random_symbols(256, 20000, seed), false);
		round_trip<256, 16>(random_symbols(256, 20000, seed), true);
		round_trip<272, 16>(random_symbols(272, 20000, seed), false);
	}
}

TEST(Huffman, TheSmallCases)
{
	// no symbols at all: every length 0, and the table still reads back
	huffman_encode_context<256, 16> empty;
	ASSERT_EQ(HUFF_OK, empty.compute_tree_from_histo());
	std::vector<u8> buffer(256);
	bitstream_out out(buffer.data(), u32(buffer.size()));
	ASSERT_EQ(HUFF_OK, empty.export_tree_huffman(out));
	u32 const bytes = out.flush_to_bytes();
	huffman_decode_context<256, 16> decoded;
	bitstream_in in(buffer.data(), bytes);
	EXPECT_EQ(HUFF_OK, decoded.import_tree_huffman(in));
	for (u32 symbol = 0; symbol < 256; symbol++)
		EXPECT_EQ(0, decoded.code_length(symbol));

	// one symbol used: one bit, code 0
	huffman_encode_context<16, 8> single;
	for (int i = 0; i < 10; i++)
		single.count_symbol(5);
	ASSERT_EQ(HUFF_OK, single.compute_tree_from_histo());
	EXPECT_EQ(1, single.code_length(5));
	EXPECT_EQ(0U, single.code_value(5));

	// 256 equal counts: 256 codes of 8 bits
	huffman_encode_context<256, 16> flat;
	for (u32 symbol = 0; symbol < 256; symbol++)
		flat.count_symbol(symbol);
	ASSERT_EQ(HUFF_OK, flat.compute_tree_from_histo());
	for (u32 symbol = 0; symbol < 256; symbol++)
		EXPECT_EQ(8, flat.code_length(symbol));

	// Fibonacci counts want 15 bits; the limit of 8 flattens them
	huffman_encode_context<16, 8> skewed;
	u32 a = 1, b = 1;
	for (u32 symbol = 0; symbol < 16; symbol++)
	{
		for (u32 i = 0; i < a; i++)
			skewed.count_symbol(symbol);
		u32 const next = a + b;
		a = b;
		b = next;
	}
	ASSERT_EQ(HUFF_OK, skewed.compute_tree_from_histo());
	u8 longest = 0;
	for (u32 symbol = 0; symbol < 16; symbol++)
		longest = std::max(longest, skewed.code_length(symbol));
	EXPECT_EQ(8, longest);
}

TEST(Huffman, RunLengthFormItems)
{
	// 4-bit items (maximum 8); eight symbols used equally have 3 bits each
	huffman_encode_context<16, 8> encoder;
	for (u32 symbol = 0; symbol < 8; symbol++)
		encoder.count_symbol(symbol);
	ASSERT_EQ(HUFF_OK, encoder.compute_tree_from_histo());
	std::vector<u8> buffer(64);
	bitstream_out out(buffer.data(), u32(buffer.size()));
	ASSERT_EQ(HUFF_OK, encoder.export_tree_rle(out));
	u32 const bytes = out.flush_to_bytes();
	// eight of length 3 then eight of length 0: 1,3,5 then 1,0,5
	bitstream_in in(buffer.data(), bytes);
	std::vector<u32> items;
	for (int i = 0; i < 6; i++)
		items.push_back(in.read_bits(4));
	EXPECT_EQ((std::vector<u32>{ 1, 3, 5, 1, 0, 5 }), items);

	// a stored table that runs past the alphabet is refused
	std::vector<u8> overlong(16);
	bitstream_out bad(overlong.data(), u32(overlong.size()));
	for (u32 item : { 1U, 2U, 15U, 1U, 2U, 15U })
		bad.write_bits(item, 4);
	bad.flush_to_bytes();
	huffman_decode_context<16, 8> decoder;
	bitstream_in badin(overlong.data(), u32(overlong.size()));
	EXPECT_EQ(HUFF_BAD_TREE_DATA, decoder.import_tree_rle(badin));

	// lengths that are no code (three of length 1)
	std::vector<u8> inconsistent(16);
	bitstream_out incons(inconsistent.data(), u32(inconsistent.size()));
	for (u32 item : { 1U, 1U, 1U, 1U, 1U, 1U, 1U, 0U, 10U })
		incons.write_bits(item, 4);
	incons.flush_to_bytes();
	bitstream_in inconsin(inconsistent.data(), u32(inconsistent.size()));
	EXPECT_EQ(HUFF_INCONSISTENT_LENGTHS, decoder.import_tree_rle(inconsin));
}

// MSB first, zero-padded to whole bytes; spaces only separate fields
std::vector<u8> packed_bits(const std::string &bits)
{
	std::vector<u8> bytes;
	int count = 0;
	for (char const bit : bits)
	{
		if (bit == ' ')
			continue;
		if (count % 8 == 0)
			bytes.push_back(0);
		if (bit == '1')
			bytes.back() |= u8(0x80 >> (count % 8));
		count++;
	}
	return bytes;
}

TEST(Huffman, EightBitCoderWritesTheHuffmanFormBitForBit)
{
	// Bytes 0 to 4 counted 8, 4, 2, 1, 1 take lengths 1, 2, 3, 4, 4 and codes
	// 1, 01, 001, 0000, 0001; the 251 unused bytes after them are a length 0
	// followed by 250 more. The lengths' run pass gives the small symbols 2,
	// 3, 4, 5, 5 (one repeat is a literal), 1, then the run token 0 with 248.
	// Small counts 1,1,1,1,1,2 (symbols 0-5) make the small lengths 2,3,3,3,3,2
	// and codes 10, 000, 001, 010, 011, 11.
	std::string const expected =
		// small symbol 0's length, first - 1, lengths of 1 to 5, terminator
		"010 000 011 011 011 011 010 111 "
		// 2, 3, 4, 5, 5, 1, then the run token, 7 and 248 - 7 in 8 bits
		"001 010 011 11 11 000 10 111 11110001 "
		// the sixteen bytes
		"1 1 1 1 1 1 1 1 01 01 01 01 001 001 0000 0001";
	std::vector<u8> const source = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4 };
	huffman_8bit_encoder encoder;
	std::vector<u8> compressed(64);
	u32 complength = 0;
	ASSERT_EQ(HUFF_OK, encoder.encode(source.data(), u32(source.size()), compressed.data(), u32(compressed.size()), complength));
	compressed.resize(complength);
	EXPECT_EQ(packed_bits(expected), compressed);

	huffman_8bit_decoder decoder;
	std::vector<u8> decoded(source.size());
	ASSERT_EQ(HUFF_OK, decoder.decode(compressed.data(), complength, decoded.data(), u32(decoded.size())));
	EXPECT_EQ(source, decoded);
}

TEST(Huffman, EightBitCoderMatchesTheModel)
{
	// huffman_model.py codes the same bytes from the coding rules alone
	struct source_case { const char *what; std::vector<u8> bytes; int longest; };
	std::vector<source_case> cases;
	cases.push_back({ "the worked case", { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4 }, 4 });
	std::vector<u8> fibonacci;
	for (u32 symbol = 0, a = 1, b = 1; symbol < 20; symbol++, b = a + b, a = b - a)
		fibonacci.insert(fibonacci.end(), a, u8(symbol * 11));
	cases.push_back({ "Fibonacci counts flattened to 16 bits", fibonacci, 16 });
	std::vector<u8> skewed(8192);
	std::mt19937 rng(11);
	std::geometric_distribution<u32> skew(0.05);
	for (u8 &byte : skewed)
		byte = u8(std::min<u32>(skew(rng), 255));
	cases.push_back({ "skewed random bytes", skewed, -1 });
	std::vector<u8> flat;
	for (int round = 0; round < 3; round++)
		for (u32 value = 0; value < 256; value++)
			flat.push_back(u8(value * 97));
	cases.push_back({ "every byte equally", flat, 8 });
	cases.push_back({ "one byte value", std::vector<u8>(100, 0x42), 1 });

	vexo_test::temp_dir dir("huffman_model");
	for (const source_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		huffman_8bit_encoder encoder;
		std::vector<u8> compressed(c.bytes.size() * 2 + 256);
		u32 complength = 0;
		ASSERT_EQ(HUFF_OK, encoder.encode(c.bytes.data(), u32(c.bytes.size()), compressed.data(), u32(compressed.size()), complength));
		compressed.resize(complength);

		std::string const source = dir / "source.bin", coded = dir / "model.bin";
		std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char *>(c.bytes.data()), std::streamsize(c.bytes.size()));
		vexo_test::command_result const result = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("huffman_model.py")) + " "
				+ vexo_test::quote(source) + " " + vexo_test::quote(coded) + " 2>&1");
		ASSERT_TRUE(result.ok()) << result.output;
		std::ifstream in(coded, std::ios::binary);
		EXPECT_EQ(std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), compressed);
		if (c.longest >= 0)
		{
			EXPECT_EQ(std::to_string(c.longest) + "\n", result.output);
		}
	}
}

TEST(Huffman, EightBitCoderAndItsShortInput)
{
	std::vector<u8> source(4096);
	std::mt19937 rng(7);
	for (u8 &byte : source)
		byte = u8(rng() % 7 + (rng() % 50 == 0 ? rng() % 256 : 0));
	huffman_8bit_encoder encoder;
	std::vector<u8> compressed(source.size());
	u32 complength = 0;
	ASSERT_EQ(HUFF_OK, encoder.encode(source.data(), u32(source.size()), compressed.data(), u32(compressed.size()), complength));
	EXPECT_LT(complength, source.size() / 2);

	huffman_8bit_decoder decoder;
	std::vector<u8> decoded(source.size());
	ASSERT_EQ(HUFF_OK, decoder.decode(compressed.data(), complength, decoded.data(), u32(decoded.size())));
	EXPECT_EQ(source, decoded);
	EXPECT_EQ(HUFF_INPUT_SHORT, decoder.decode(compressed.data(), complength / 2, decoded.data(), u32(decoded.size())));

	// a destination too small for the codes
	EXPECT_EQ(HUFF_OUTPUT_FULL, encoder.encode(source.data(), u32(source.size()), compressed.data(), 64, complength));
	huffman_context_base::node_t nodes[16];
	EXPECT_THROW(huffman_context_base(16, 25, nullptr, nullptr, nodes), huffman_error);
}

} // anonymous namespace
