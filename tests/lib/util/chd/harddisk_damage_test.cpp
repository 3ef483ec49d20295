// Every form a hard disk's image takes (versions 3 and 4, version 5
// compressed and not, a difference file over its image), each field of its
// header, of one map entry and of its geometry entry damaged, the file cut at
// every length through its header and map, and cut or overwritten while open:
// each is refused at open with what is wrong, or its sectors read back as
// written, a sector that cannot be read saying why.
#include "harddisk.h"

#include "chd_test_support.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

using namespace vexo_chd_test;

constexpr u32 HUNK = 1024;
constexpr u32 SECTOR = 512;
constexpr u32 SECTORS = 16;
constexpr const char *GEOMETRY = "CYLS:2,HEADS:1,SECS:8,BPS:512";

struct field
{
	std::string name;
	u64 offset;
	u32 bytes;
};

u64 be_at(const std::vector<u8> &data, u64 offset, u32 bytes)
{
	u64 value = 0;
	for (u32 i = 0; i < bytes; i++)
		value = (value << 8) | data[offset + i];
	return value;
}

void put_be_at(std::vector<u8> &data, u64 offset, u32 bytes, u64 value)
{
	for (u32 i = bytes; i-- > 0; value >>= 8)
		data[offset + i] = u8(value);
}

// the values a field is damaged to: its neighbours, the ends of its range,
// its top bit and twice and half of it; a digest or a magic a byte changed
// or cleared
std::vector<std::vector<u8>> damaged_values(const std::vector<u8> &image, const field &f)
{
	std::vector<std::vector<u8>> result;
	auto const with = [&] (const std::function<void (std::vector<u8> &)> &change)
	{
		std::vector<u8> bytes(image.begin() + f.offset, image.begin() + f.offset + f.bytes);
		change(bytes);
		if (!std::equal(bytes.begin(), bytes.end(), image.begin() + f.offset) && (std::find(result.begin(), result.end(), bytes) == result.end()))
			result.push_back(bytes);
	};
	if (f.bytes > 8)
	{
		with([] (std::vector<u8> &b) { b[0] ^= 0x01; });
		with([] (std::vector<u8> &b) { std::fill(b.begin(), b.end(), 0); });
		return result;
	}
	u64 const value = be_at(image, f.offset, f.bytes);
	u64 const top = u64(1) << (8 * f.bytes - 1);
	for (u64 const damaged : { u64(0), u64(1), value + 1, value - 1, value ^ top, ~u64(0), value * 2, value / 2, top - 1 })
		with([&] (std::vector<u8> &b) { std::vector<u8> v(8); put_be_at(v, 0, 8, damaged); std::copy(v.end() - f.bytes, v.end(), b.begin()); });
	return result;
}

// what a drive sees of one image: refused with a reason, or its sectors
struct outcome
{
	bool refused = false;
	std::string reason;
	unsigned good = 0, differed = 0;
	std::vector<std::string> faults;
};

class HarddiskDamageTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	void SetUp() override
	{
		sh(writer() + " sample sample.raw " + std::to_string(HUNK) + " 3");
		m_data = read_file(path("sample.raw"));
		ASSERT_EQ(SECTORS * SECTOR, m_data.size());
	}

	// opened as the loader and the image device open a disk, and read sector by sector
	outcome open_and_read(const std::string &file, chd_file *parent = nullptr)
	{
		outcome result;
		chd_file chd;
		chd_error err = chd.open(file.c_str(), false, parent);
		if (err == CHDERR_NONE)
			err = chd.check_metadata();
		if (err != CHDERR_NONE)
		{
			result.refused = true;
			result.reason = chd.error_detail();
			return result;
		}
		hard_disk_file *const disk = hard_disk_open(&chd, result.reason);
		if (!disk)
		{
			result.refused = true;
			return result;
		}
		read_sectors(disk, result);
		hard_disk_close(disk);
		return result;
	}

	void read_sectors(hard_disk_file *disk, outcome &result)
	{
		std::vector<u8> sector(SECTOR);
		for (u32 lba = 0; lba < SECTORS; lba++)
		{
			if (!hard_disk_read(disk, lba, sector.data()))
				result.faults.push_back(hard_disk_fault(disk));
			else if (std::memcmp(sector.data(), &m_data[lba * SECTOR], SECTOR))
				result.differed++;
			else
				result.good++;
		}
	}

	// a refusal says what is wrong, a read that fails says why, and what
	// reads is what was written, unless the damage is to what the form
	// keeps no check of
	void expect_said(const outcome &o, bool may_differ)
	{
		if (o.refused)
		{
			EXPECT_FALSE(o.reason.empty()) << "refused without a reason";
			return;
		}
		for (const std::string &fault : o.faults)
		{
			EXPECT_FALSE(fault.empty()) << "a sector failed without a reason";
		}
		if (!may_differ)
		{
			EXPECT_EQ(0U, o.differed) << "sectors read other data in silence";
		}
	}

	struct form
	{
		std::string name;
		std::string file;
		std::vector<field> fields;
		// fields whose damage the form cannot tell from other data
		std::set<std::string> unchecked;
		chd_file *parent = nullptr;
	};

	std::vector<u8> m_data;
	vexo_test::temp_dir m_dir{ "hddamage" };
};

std::vector<field> common_fields()
{
	return { { "magic", 0, 8 }, { "header length", 8, 4 }, { "version", 12, 4 } };
}

std::vector<field> v34_fields(int version, u64 headerbytes)
{
	std::vector<field> fields = common_fields();
	std::vector<field> const rest = (version == 3)
		? std::vector<field>{ { "flags", 16, 4 }, { "compression", 20, 4 }, { "hunk count", 24, 4 }, { "logical size", 28, 8 },
				{ "metadata offset", 36, 8 }, { "MD5", 44, 16 }, { "parent MD5", 60, 16 }, { "hunk size", 76, 4 }, { "SHA-1", 80, 20 }, { "parent SHA-1", 100, 20 } }
		: std::vector<field>{ { "flags", 16, 4 }, { "compression", 20, 4 }, { "hunk count", 24, 4 }, { "logical size", 28, 8 },
				{ "metadata offset", 36, 8 }, { "hunk size", 44, 4 }, { "SHA-1", 48, 20 }, { "parent SHA-1", 68, 20 }, { "raw SHA-1", 88, 20 } };
	fields.insert(fields.end(), rest.begin(), rest.end());
	// hunk 1's map entry: offset, CRC, length and type
	u64 const entry = headerbytes + 16;
	fields.insert(fields.end(), { { "map offset of hunk 1", entry, 8 }, { "map CRC of hunk 1", entry + 8, 4 }, { "map length of hunk 1", entry + 12, 2 },
			{ "map length high of hunk 1", entry + 14, 1 }, { "map type of hunk 1", entry + 15, 1 } });
	return fields;
}

std::vector<field> v5_fields()
{
	std::vector<field> fields = common_fields();
	fields.insert(fields.end(), { { "codec 0", 16, 4 }, { "codec 1", 20, 4 }, { "codec 2", 24, 4 }, { "codec 3", 28, 4 }, { "logical size", 32, 8 },
			{ "map offset", 40, 8 }, { "metadata offset", 48, 8 }, { "hunk size", 56, 4 }, { "unit size", 60, 4 }, { "raw SHA-1", 64, 20 },
			{ "SHA-1", 84, 20 }, { "parent SHA-1", 104, 20 } });
	return fields;
}

// the geometry entry's header, wherever the header's metadata offset puts it
std::vector<field> metadata_fields(const std::vector<u8> &image, u64 metaoffset_field)
{
	u64 const at = be_at(image, metaoffset_field, 8);
	return { { "metadata tag", at, 4 }, { "metadata flags", at + 4, 1 }, { "metadata length", at + 5, 3 }, { "metadata next", at + 8, 8 } };
}

TEST_F(HarddiskDamageTest, DamagedHeadersAreRefusedOrReadWithTheirFaultsSaid)
{
	std::string const geometry = std::string("geometry=") + GEOMETRY;
	sh(writer() + " v3 v3.chd sample.raw " + std::to_string(HUNK) + " " + geometry);
	sh(writer() + " v4 v4.chd sample.raw " + std::to_string(HUNK) + " " + geometry);
	sh(writer() + " v5 v5.chd sample.raw " + std::to_string(HUNK) + " " + std::to_string(SECTOR) + " " + geometry);
	{
		chd_file made;
		ASSERT_EQ(CHDERR_NONE, made.create(path("plain.chd").c_str(), m_data.size(), HUNK, SECTOR, chd_file::codec_list{}));
		ASSERT_EQ(CHDERR_NONE, made.write_metadata(HARD_DISK_METADATA_TAG, 0, std::string(GEOMETRY)));
		ASSERT_EQ(CHDERR_NONE, made.write_bytes(0, m_data.data(), u32(m_data.size())));
	}
	// the difference file holds hunks 2 and 5, the rest is its image's
	chd_file base;
	ASSERT_EQ(CHDERR_NONE, base.open(path("plain.chd").c_str()));
	{
		chd_file diff;
		ASSERT_EQ(CHDERR_NONE, diff.create(path("plain.dif").c_str(), base.logical_size(), base.hunk_size(), chd_file::codec_list{}, base));
		ASSERT_EQ(CHDERR_NONE, diff.clone_all_metadata(base));
		for (u32 hunk : { 2U, 5U })
			ASSERT_EQ(CHDERR_NONE, diff.write_hunk(hunk, &m_data[hunk * HUNK]));
	}

	std::vector<u8> const v3 = read_file(path("v3.chd")), v4 = read_file(path("v4.chd")), v5 = read_file(path("v5.chd"));
	std::vector<u8> const plain = read_file(path("plain.chd")), dif = read_file(path("plain.dif"));
	auto const with = [] (std::vector<field> fields, const std::vector<field> &more) { fields.insert(fields.end(), more.begin(), more.end()); return fields; };
	u64 const v5_map = be_at(v5, 40, 8);
	std::vector<field> const coded_map = { { "coded map length", v5_map, 4 }, { "coded map first offset", v5_map + 4, 6 }, { "coded map CRC", v5_map + 10, 2 },
			{ "coded map length bits", v5_map + 12, 1 }, { "coded map self bits", v5_map + 13, 1 }, { "coded map parent bits", v5_map + 14, 1 } };
	// version 5 without compression: hunk 1's block number
	std::vector<field> const block = { { "map block of hunk 1", 124 + 4, 4 } };
	// A stored hunk of versions 3 and 4 carries a CRC; a version 5 image
	// without compression keeps none, so a block number or hunk size changed
	// to another that is in the file reads other bytes. The SHA-1 fields are
	// the set's to compare, and the parent's only with a parent.
	std::set<std::string> const digests = { "MD5", "parent MD5", "SHA-1", "raw SHA-1", "parent SHA-1" };
	std::set<std::string> const uncompressed = { "map block of hunk 1", "hunk size", "map offset" };
	form const forms[] =
	{
		{ "version 3", "v3.chd", with(v34_fields(3, 120), metadata_fields(v3, 36)), {} },
		{ "version 4", "v4.chd", with(v34_fields(4, 108), metadata_fields(v4, 36)), {} },
		{ "version 5, compressed", "v5.chd", with(with(v5_fields(), coded_map), metadata_fields(v5, 48)), {} },
		{ "version 5", "plain.chd", with(with(v5_fields(), block), metadata_fields(plain, 48)), uncompressed },
		{ "difference file", "plain.dif", with(with(v5_fields(), block), metadata_fields(dif, 48)), uncompressed, &base },
	};
	for (const form &f : forms)
	{
		SCOPED_TRACE(f.name);
		std::vector<u8> const good = read_file(path(f.file));
		{
			SCOPED_TRACE("undamaged");
			outcome const o = open_and_read(path(f.file), f.parent);
			ASSERT_FALSE(o.refused) << o.reason;
			ASSERT_EQ(SECTORS, o.good);
		}
		for (const field &fld : f.fields)
		{
			for (const std::vector<u8> &value : damaged_values(good, fld))
			{
				SCOPED_TRACE(fld.name + " " + util::string_format("%u", be_at(value, 0, std::min<u32>(8, fld.bytes))));
				std::vector<u8> image = good;
				std::copy(value.begin(), value.end(), image.begin() + fld.offset);
				write_file(path("damaged.chd"), image);
				expect_said(open_and_read(path("damaged.chd"), f.parent), f.unchecked.count(fld.name) || digests.count(fld.name));
			}
		}

		// cut at every length through the header and the map, then every few bytes to the end
		u64 const dense = std::min<u64>(good.size(), 124 + 16 * 8 + 32);
		for (u64 length = 0; length < good.size(); length += (length < dense) ? 1 : 61)
		{
			SCOPED_TRACE(util::string_format("cut to %u bytes", length));
			write_file(path("cut.chd"), good.data(), std::size_t(length));
			outcome const o = open_and_read(path("cut.chd"), f.parent);
			expect_said(o, false);
			EXPECT_TRUE(o.refused || !o.faults.empty() || (o.good == SECTORS)) << "a cut image read as whole";
		}

		// cut, and written over past its header, while open
		for (u64 length : { u64(0), u64(100), good.size() / 2, good.size() - 1 })
		{
			for (bool overwrite : { false, true })
			{
				SCOPED_TRACE(util::string_format("%s at %u while open", overwrite ? "written over" : "cut", length));
				write_file(path("open.chd"), good);
				chd_file chd;
				ASSERT_EQ(CHDERR_NONE, chd.open(path("open.chd").c_str(), false, f.parent));
				std::string reason;
				hard_disk_file *const disk = hard_disk_open(&chd, reason);
				ASSERT_NE(nullptr, disk) << reason;
				std::vector<u8> changed = good;
				if (overwrite)
					std::fill(changed.begin() + std::max<u64>(length, 124), changed.end(), 0x5a);
				else
					changed.resize(std::size_t(length));
				write_file(path("open.chd"), changed);
				outcome o;
				read_sectors(disk, o);
				hard_disk_close(disk);
				// overwritten hunks of a form without checksums read as the new bytes
				expect_said(o, overwrite && !f.unchecked.empty());
			}
		}
	}
}

} // anonymous namespace
