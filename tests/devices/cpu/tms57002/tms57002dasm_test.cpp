// The TMS57002 disassembler: the edge texts, a sweep of every category 1
// and 2 code pair under every addressing and of every category 3 code, and
// the encoder checked against it: every known text encodes back to a word
// that prints the same text.
#include "tms57002_listing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using tms_listing::listing;

// Each word is built from its fields: one code at bit 18, another at bit 11, operand and mode bits
// below. 0x3F at bit 18 gives 0xFC0000, which turns the code at bit 11 into a category 3 code.
TEST(Tms57002Dasm, EdgeTexts)
{
	struct row { u32 word; const char *text; };
	const row rows[] = {
		{ 0x000000, "nop" },
		{ 0x3A << 11, "rmov" },
		{ (0x24 << 18) | (0x03 << 11) | 0x200 | 0x100 | 0x10, "mac d(10),c*+ ; smhd d(10)" },
		{ (0x24 << 18) | 0x400 | 0x100 | 0x10, "mac d*,c(10)" },
		{ (0x24 << 18) | 0x400 | 0x200 | 0x100 | 0x10, "mac d*+,c(10)" },
		{ (0x24 << 18) | 0x80, "mac d*+,c*" },
		{ (0x3B << 18) | (0x08 << 11), "unk c1 3b ; lcaa" },
		{ 0x3B << 18, "unk c1 3b" },
		{ 0x0A << 11, "unk c2 0a" },
		{ 0x70 << 11, "unk c2 70" },
		{ (0x01 << 18) | (0x7F << 11), "abs ; unk c2 7f" },
		{ 0xFC0000, "unk c3 00" },
		{ 0xFC0000 | (0x08 << 11) | 0x7FF, "idle" },
		{ 0xFC0000 | (0x48 << 11) | 0x700 | 0x3C, "b 3c" },
		{ 0xFC0000 | (0x10 << 11) | 0x03, "rptk 03" },
		{ 0xFC0000 | (0x30 << 11), "unk c3 30" },
		{ (0x31 << 11) | 0x400 | 0x80, "lpc c*+" },
		{ (0x4B << 11), "scrm <3>" },
		{ (0x55 << 11) | (0x11 << 18) | 0x100, "lacd d(00) ; sfai -1" },
		{ (0x6D << 11), "rnd <5>" },
		{ (0x13 << 11) | 0x100 | 0x05, "dis si1_r,d(05)" },
		{ 0x1000000 | 0xFC0000, "unk c1 7f" },
		{ 0x2000000 | (0x01 << 18) | (0x3A << 11), "unk c1 81 ; rmov" },
		{ 0xFC000000 | (0x01 << 18), "abs" },
	};
	for (const row &w : rows)
	{
		// Starts at 0 so that the 1 expected below can only have come from listing.
		u32 result = 0;
		EXPECT_EQ(w.text, listing(w.word, &result)) << std::hex << w.word;
		EXPECT_EQ(1U, result) << std::hex << w.word;
	}
}

TEST(Tms57002Dasm, EveryCodePairListsAndEncodesBack)
{
	std::set<std::string> known;
	// An ASSERT in here returns from the lambda alone, so a bad word is reported and the sweep
	// goes on. Texts with unk are kept out of the set because they name no instruction to encode.
	auto take = [&known] (u32 word)
	{
		u32 result = 0;
		const std::string text = listing(word, &result);
		ASSERT_EQ(1U, result) << std::hex << word;
		ASSERT_FALSE(text.empty()) << std::hex << word;
		if (text.find("unk") == std::string::npos)
			known.insert(text);
	};
	// Stops at 0x3E, since 0x3F selects category 3. The four swept bits are 7 to 10; 0x5A fits in
	// the seven below them.
	for (u32 c1 = 0; c1 < 0x3F; ++c1)
		for (u32 c2 = 0; c2 < 0x80; ++c2)
			for (u32 bits = 0; bits < 16; ++bits)
				take((c1 << 18) | (c2 << 11) | (bits << 7) | 0x5A);
	for (u32 c3 = 0; c3 < 0x80; ++c3)
		take(0xFC0000 | (c3 << 11) | 0x5A);
	// bits 24 and 25 belong to the category 1 code, bits 26-31 to nothing
	for (u32 top : { 0x1000000U, 0x2000000U, 0x3000000U })
		for (u32 c1 : { 0x00U, 0x24U, 0x3FU })
		{
			const u32 word = top | (c1 << 18) | (0x3A << 11);
			// rfind with position 0 matches only at the start of the text.
			EXPECT_EQ(0U, listing(word).rfind("unk c1 ", 0)) << std::hex << word;
			EXPECT_EQ(listing(word), listing(word | 0xFC000000)) << std::hex << word;
		}

	const std::vector<std::string> texts(known.begin(), known.end());
	const std::vector<std::string> words = tms_listing::encode_lines(texts);
	ASSERT_EQ(texts.size(), words.size());
	for (std::size_t k = 0; k < texts.size(); ++k)
	{
		// Checked before std::stoul, which throws on text that is not a number.
		ASSERT_EQ(std::string::npos, words[k].find("error")) << texts[k] << ": " << words[k];
		// Texts are compared rather than words, because several words can print the same text.
		EXPECT_EQ(texts[k], listing(u32(std::stoul(words[k], nullptr, 16)))) << words[k];
	}
}
