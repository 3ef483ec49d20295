// The parity of raw CD sectors: fixed cases, properties over random sectors,
// and the bytes of a model that works in field arithmetic instead of tables.
#include "cdrom.h"

#include "chd_test_support.h"

#include <random>

namespace {

using namespace vexo_chd_test;

constexpr u32 SECTOR_BYTES = 2352;
// The parity is the last 276 bytes of the sector, 172 of P and 104 of Q: 2076 + 276 = 2352.
constexpr u32 PARITY_START = 2076;

using sector_t = std::vector<u8>;

sector_t random_sector(std::mt19937 &rng, u8 mode)
{
	sector_t sector(SECTOR_BYTES);
	for (u8 &byte : sector)
		byte = u8(rng());
	// Set after the random fill, since byte 15 decides whether the header takes part in the
	// parity. The bytes from 2076 on stay random, so ecc_generate has to overwrite them.
	sector[15] = mode;
	return sector;
}

TEST(CdromEccTest, FixedCases)
{
	sector_t zero(SECTOR_BYTES, 0);
	// Parity over zeros is zero, and the 0x5a left in its place shows that old parity does not
	// feed into the new.
	std::fill(zero.begin() + PARITY_START, zero.end(), 0x5a);
	ecc_generate(zero.data());
	EXPECT_EQ(sector_t(SECTOR_BYTES, 0), zero);
	EXPECT_TRUE(ecc_verify(zero.data()));

	std::mt19937 rng(1);
	sector_t sector = random_sector(rng, 1);
	ecc_generate(sector.data());
	sector[1000] ^= 0x40;
	EXPECT_FALSE(ecc_verify(sector.data()));
	ecc_generate(sector.data());
	EXPECT_TRUE(ecc_verify(sector.data()));

	// a mode 2 header is not covered
	sector_t mode2a = random_sector(rng, 2);
	sector_t mode2b = mode2a;
	mode2b[12] ^= 0xff;
	mode2b[13] ^= 0x11;
	mode2b[14] ^= 0x80;
	ecc_generate(mode2a.data());
	ecc_generate(mode2b.data());
	EXPECT_TRUE(std::equal(mode2a.begin() + PARITY_START, mode2a.end(), mode2b.begin() + PARITY_START));
	// while a mode 1 header is
	sector_t mode1b = sector;
	// sector got fresh parity after its flip at 1000, so this header byte is the sole cause of the
	// failure.
	mode1b[13] ^= 0x11;
	EXPECT_FALSE(ecc_verify(mode1b.data()));

	sector_t cleared = sector;
	ecc_clear(cleared.data());
	EXPECT_TRUE(std::all_of(cleared.begin() + PARITY_START, cleared.end(), [] (u8 b) { return b == 0; }));
	EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + PARITY_START, cleared.begin()));
	EXPECT_FALSE(ecc_verify(cleared.data()));
}

TEST(CdromEccTest, AnyOneChangedByteOfAMode1SectorFailsVerification)
{
	std::mt19937 rng(7);
	for (int round = 0; round < 4; round++)
	{
		sector_t sector = random_sector(rng, 1);
		ecc_generate(sector.data());
		ASSERT_TRUE(ecc_verify(sector.data()));
		for (u32 offset = 12; offset < SECTOR_BYTES; offset++)
		{
			// 1 + 0..254 gives 1 to 255, never 0, so the XOR does change the byte. The second XOR
			// restores it for the next offset.
			u8 const flip = u8(1 + rng() % 255);
			sector[offset] ^= flip;
			ASSERT_FALSE(ecc_verify(sector.data())) << offset;
			sector[offset] ^= flip;
		}
		// the sync and anything before the covered bytes do not count
		sector[0] ^= 1;
		sector[11] ^= 0x80;
		EXPECT_TRUE(ecc_verify(sector.data()));
	}
}

TEST(CdromEccTest, ParityMatchesTheFieldArithmeticModel)
{
	vexo_test::temp_dir dir("cdecc");
	std::mt19937 rng(11);
	std::vector<u8> sectors;
	std::vector<u8> ours;
	for (int i = 0; i < 12; i++)
	{
		// Even rounds are mode 1 and odd ones mode 2, six of each, so both header rules meet the
		// model; 12 * 276 = 3312 parity bytes are compared.
		sector_t sector = random_sector(rng, u8(1 + (i % 2)));
		ecc_generate(sector.data());
		EXPECT_TRUE(ecc_verify(sector.data()));
		sectors.insert(sectors.end(), sector.begin(), sector.end());
		ours.insert(ours.end(), sector.begin() + PARITY_START, sector.end());
	}
	write_file(dir / "sectors.bin", sectors);
	sh_in(dir.path(), "python3 " + vexo_test::quote(vexo_test::source_file("ecc_model.py")) + " sectors.bin parity.bin");
	EXPECT_EQ(ours, read_file(dir / "parity.bin"));
}

} // anonymous namespace
