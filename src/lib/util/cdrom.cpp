// Raw single-track CD images.
#include "cdrom.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

cdrom_file::cdrom_file(util::core_file::ptr &&file)
	: m_file(std::move(file))
	, m_sectors(m_file ? u32(std::min<u64>(m_file->size() / CD_MAX_SECTOR_DATA, 0xffffffffU)) : 0)
{
}

bool cdrom_file::read_audio_sector(u32 sector, void *buffer)
{
	if (sector >= m_sectors)
		return false;
	if (m_file->seek(s64(sector) * CD_MAX_SECTOR_DATA, SEEK_SET) != 0)
		return false;
	// a short read must leave the caller's buffer as it was
	u8 data[CD_MAX_SECTOR_DATA];
	if (m_file->read(data, CD_MAX_SECTOR_DATA) != CD_MAX_SECTOR_DATA)
		return false;
	std::memcpy(buffer, data, CD_MAX_SECTOR_DATA);
	return true;
}

// A single track starts at sector 0, so physical and logical addresses
// are the same.
bool cdrom_read_data(cdrom_file *file, u32 lbasector, void *buffer, u32 datatype, bool phys)
{
	(void)phys;
	if (!file || (datatype != CD_TRACK_AUDIO))
		return false;
	return file->read_audio_sector(lbasector, buffer);
}


//-------------------------------------------------
//  sector parity
//-------------------------------------------------

namespace {

constexpr u32 ECC_P_OFFSET = 2076;
constexpr u32 ECC_Q_OFFSET = 2248;
constexpr int ECC_P_VECTORS = 86;
constexpr int ECC_P_POSITIONS = 24;
constexpr int ECC_Q_VECTORS = 52;
constexpr int ECC_Q_POSITIONS = 43;

struct ecc_tables
{
	// multiplication by alpha in GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1, and
	// the inverse of i -> i ^ alpha i
	std::array<u8, 256> low{};
	std::array<u8, 256> high{};
	std::array<std::array<u16, ECC_P_POSITIONS>, ECC_P_VECTORS> poffsets{};
	std::array<std::array<u16, ECC_Q_POSITIONS>, ECC_Q_VECTORS> qoffsets{};

	constexpr ecc_tables()
	{
		for (int i = 0; i < 256; i++)
		{
			low[i] = u8((i << 1) ^ ((i & 0x80) ? 0x1d : 0));
			high[i ^ low[i]] = u8(i);
		}
		for (int i = 0; i < ECC_P_VECTORS; i++)
			for (int j = 0; j < ECC_P_POSITIONS; j++)
				poffsets[i][j] = u16(i + 86 * j);
		for (int i = 0; i < ECC_Q_VECTORS; i++)
			for (int j = 0; j < ECC_Q_POSITIONS; j++)
				qoffsets[i][j] = u16(2 * ((44 * j + 43 * (i / 2)) % 1118) + (i % 2));
	}
};

constexpr ecc_tables s_ecc;

} // anonymous namespace

void ecc_compute_bytes(const u8 *sector, const u16 *positions, int count, u8 &first, u8 &second)
{
	bool const mode2 = sector[15] == 2;
	first = second = 0;
	for (int i = 0; i < count; i++)
	{
		u16 const position = positions[i];
		u8 const data = (mode2 && (position < 4)) ? 0 : sector[12 + position];
		first = s_ecc.low[first ^ data];
		second ^= data;
	}
	first = s_ecc.high[s_ecc.low[first] ^ second];
	second ^= first;
}

void ecc_generate(u8 *sector)
{
	// Q covers the P bytes, so P comes first
	for (int i = 0; i < ECC_P_VECTORS; i++)
		ecc_compute_bytes(sector, s_ecc.poffsets[i].data(), ECC_P_POSITIONS, sector[ECC_P_OFFSET + i], sector[ECC_P_OFFSET + ECC_P_VECTORS + i]);
	for (int i = 0; i < ECC_Q_VECTORS; i++)
		ecc_compute_bytes(sector, s_ecc.qoffsets[i].data(), ECC_Q_POSITIONS, sector[ECC_Q_OFFSET + i], sector[ECC_Q_OFFSET + ECC_Q_VECTORS + i]);
}

bool ecc_verify(const u8 *sector)
{
	u8 first, second;
	for (int i = 0; i < ECC_P_VECTORS; i++)
	{
		ecc_compute_bytes(sector, s_ecc.poffsets[i].data(), ECC_P_POSITIONS, first, second);
		if ((sector[ECC_P_OFFSET + i] != first) || (sector[ECC_P_OFFSET + ECC_P_VECTORS + i] != second))
			return false;
	}
	for (int i = 0; i < ECC_Q_VECTORS; i++)
	{
		ecc_compute_bytes(sector, s_ecc.qoffsets[i].data(), ECC_Q_POSITIONS, first, second);
		if ((sector[ECC_Q_OFFSET + i] != first) || (sector[ECC_Q_OFFSET + ECC_Q_VECTORS + i] != second))
			return false;
	}
	return true;
}

void ecc_clear(u8 *sector)
{
	std::memset(sector + ECC_P_OFFSET, 0, 2352 - ECC_P_OFFSET);
}
