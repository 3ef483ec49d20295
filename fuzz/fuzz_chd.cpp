// Compressed hunk images: any bytes opened read-only and writeable, from
// memory and by path from disk, without a parent, with a parent whose digest
// the header names and with one it does not. An open image must describe
// something usable, and its hunks, bytes and metadata read or fail with a
// code; a refused one must be left closed. A hard disk view over an image
// moves each sector into a buffer of the sector's size.
#include "fuzz_support.h"

#include "chd.h"
#include "corefile.h"
#include "harddisk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// hunks and metadata entries visited per image, to keep a run short
constexpr u32 MAX_VISITS = 64;

// a plain version 5 image, its 256 hunks unstored, whose identity digest is the 20 bytes given
std::vector<u8> parent_header(const u8 *digest)
{
	std::vector<u8> header(chd_file::MAX_HEADER_BYTES + 256 * 4, 0);
	std::memcpy(header.data(), "VComprHD", 8);
	header[11] = 124;
	header[15] = 5;
	header[38] = 0x10;   // logical size 0x100000
	header[47] = 124;    // the map right after the header
	header[58] = 0x10;   // hunk size 0x1000
	header[62] = 0x02;   // unit size 0x200
	std::memcpy(&header[84], digest, 20);
	return header;
}

void check_hard_disk(chd_file &chd)
{
	hard_disk_file *const disk = hard_disk_open(&chd);
	if (!disk)
		return;
	u32 const sectorbytes = hard_disk_get_info(disk)->sectorbytes;
	VEXO_FUZZ_CHECK(sectorbytes == chd.unit_size());
	std::vector<u8> sector(sectorbytes);
	for (u32 lba = 0; (lba < chd.unit_total()) && (lba < MAX_VISITS); lba++)
		(void)hard_disk_read(disk, lba, sector.data());
	hard_disk_close(disk);
}

// a difference image over it, as a read-only disk image gets one: the
// parent's digest and a copy of its metadata
void check_difference(chd_file &chd)
{
	// the digest of an image without one reads every hunk
	if (chd.hunk_total() > MAX_VISITS)
		return;
	std::string const path = vexo_fuzz::write_scratch_file("input.dif", nullptr, 0);
	chd_file diff;
	if (diff.create(path.c_str(), chd.logical_size(), chd.hunk_size(), chd_file::codec_list{}, chd) != CHDERR_NONE)
		return;
	VEXO_FUZZ_CHECK(chd_file::error_string(diff.clone_all_metadata(chd)) != nullptr);
}

// from memory, or from the file at path when one is given
void check_open(const std::uint8_t *data, std::size_t size, bool writeable, chd_file *parent, const std::string *path = nullptr)
{
	util::core_file::ptr file;
	chd_file chd;
	chd_error err;
	if (path)
	{
		vexo_fuzz::write_scratch_file("input.chd", data, size);
		err = chd.open(path->c_str(), writeable, parent);
	}
	else
	{
		VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) == osd_file::error::NONE);
		err = chd.open(*file, writeable, parent);
	}
	VEXO_FUZZ_CHECK(chd_file::error_string(err) != nullptr);
	if (err != CHDERR_NONE)
	{
		VEXO_FUZZ_CHECK(!chd.is_open());
		VEXO_FUZZ_CHECK(chd.sha1() == util::sha1_t::null);
		return;
	}
	VEXO_FUZZ_CHECK(chd.is_open());
	VEXO_FUZZ_CHECK(size >= chd_file::MAX_HEADER_BYTES);
	VEXO_FUZZ_CHECK((chd.header_version() >= 3) && (chd.header_version() <= 5));
	VEXO_FUZZ_CHECK(chd.hunk_size() != 0);
	VEXO_FUZZ_CHECK(!writeable || ((chd.header_version() == 5) && !chd.is_compressed()));
	VEXO_FUZZ_CHECK(chd.parent_file() == parent);
	VEXO_FUZZ_CHECK(!parent || !chd.is_parent_missing());
	if (parent)
		VEXO_FUZZ_CHECK(chd.parent_sha1() == parent->sha1());

	std::vector<u8> hunk(chd.hunk_size());
	for (u32 hunknum = 0; (hunknum < chd.hunk_total()) && (hunknum < MAX_VISITS); hunknum++)
	{
		VEXO_FUZZ_CHECK(chd_file::error_string(chd.read_hunk(hunknum, hunk.data())) != nullptr);
		u32 codec, length;
		(void)chd.hunk_info(hunknum, codec, length);
	}
	VEXO_FUZZ_CHECK(chd.read_hunk(chd.hunk_total(), hunk.data()) == CHDERR_HUNK_OUT_OF_RANGE);
	u8 bytes[16];
	(void)chd.read_bytes(chd.hunk_size() - 8, bytes, sizeof(bytes));

	std::vector<u8> metadata;
	u32 tag;
	u8 flags;
	for (u32 index = 0; index < MAX_VISITS; index++)
	{
		if (chd.read_metadata(CHDMETATAG_WILDCARD, index, metadata, tag, flags) != CHDERR_NONE)
			break;
		// into a caller's buffer, as the IDE disk reads its identify block
		u8 buffer[512];
		u32 length = ~0U;
		VEXO_FUZZ_CHECK(chd.read_metadata(CHDMETATAG_WILDCARD, index, buffer, sizeof(buffer), length) == CHDERR_NONE);
		VEXO_FUZZ_CHECK(length == metadata.size());
		VEXO_FUZZ_CHECK(std::equal(metadata.begin(), metadata.begin() + std::min<std::size_t>(length, sizeof(buffer)), buffer));
	}
	// whole walks of the chain resume entry by entry: a loop ends them too
	std::vector<chd_file::metadata_item> items;
	(void)chd.read_all_metadata(items);
	check_difference(chd);
	check_hard_disk(chd);
	chd.close();
	VEXO_FUZZ_CHECK(!chd.is_open());
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	check_open(data, size, false, nullptr);
	check_open(data, size, true, nullptr);
	// as the image devices open them: through the file layer, by path
	std::string const path = vexo_fuzz::write_scratch_file("input.chd", data, size);
	check_open(data, size, false, nullptr, &path);
	check_open(data, size, true, nullptr, &path);

	// a parent named by each version's parent field, and a stranger
	static const std::size_t parent_fields[] = { 104, 68, 100 };
	for (std::size_t const field : parent_fields)
	{
		if (size < field + 20)
			continue;
		std::vector<u8> const header = parent_header(data + field);
		util::core_file::ptr file;
		VEXO_FUZZ_CHECK(util::core_file::open_ram(header.data(), header.size(), OPEN_FLAG_READ, file) == osd_file::error::NONE);
		chd_file parent;
		VEXO_FUZZ_CHECK(parent.open(*file) == CHDERR_NONE);
		check_open(data, size, false, &parent);
	}
	return 0;
}
