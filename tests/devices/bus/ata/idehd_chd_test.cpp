// The IDE hard disk over small compressed hunk images made at test time:
// IDENTIFY as the geometry item names the disk's size, the IDNT item in
// place of the built block, the seek model and the index pulse.
#include "bus/ata/ataintf.h"
#include "bus/ata/idehd.h"
#include "machine/vt83c461.h"

#include "emu_test_support.h"
#include "test_tempdir.h"

#include "machine/emuopts.h"

#include "chd.h"
#include "openflags.h"
#include "opresolv.h"
#include "zippath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::machine_access;
using emu_test::mini_machine;

namespace {
namespace idehd_chd_checks {

// a container of a few hunks whose geometry item names any size
std::string make_chd(const vexo_test::temp_dir &dir, const char *name, const std::string &geometry, const std::vector<u8> *ident = nullptr)
{
	std::string const path = dir / name;
	chd_file chd;
	chd_file::codec_list const none{};
	if (chd.create(path.c_str(), 64 * 512, 4096, 512, none) != CHDERR_NONE)
		return std::string();
	if (chd.write_metadata(HARD_DISK_METADATA_TAG, 0, geometry) != CHDERR_NONE)
		return std::string();
	if (ident && chd.write_metadata(HARD_DISK_IDENT_METADATA_TAG, 0, ident->data(), u32(ident->size())) != CHDERR_NONE)
		return std::string();
	chd.close();
	return path;
}

class chd_rig
{
public:
	chd_rig()
		: m([] (machine_config &config, device_t &) {
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			bus.slot(0).option_reset();
			ata_devices(bus.slot(0));
			bus.slot(0).set_default_option("hdd");
		})
	{
		m.start();
		m.enable_logging();
		machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	}

	harddisk_image_device &image() { return m.device<harddisk_image_device>("ata:0:hdd:image"); }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	u16 cs1_r(offs_t offset) { return bus().cs1_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }
	void power_on()
	{
		m.reset();
		m.advance(attotime::from_msec(10));
	}
	std::vector<u16> identify()
	{
		cs0_w(7, 0xec);
		m.advance(attotime::from_usec(20));
		std::vector<u16> words;
		for (int i = 0; i < 256; i++)
			words.push_back(cs0_r(0));
		return words;
	}

	mini_machine m;
};

u32 pair(const std::vector<u16> &words, int first) { return words[first] | (u32(words[first + 1]) << 16); }


TEST(IdeHddChd, IdentifyReportsTheGeometryTheCHSWordsCanHold)
{
	struct geometry_case
	{
		u32 cylinders, heads, sectors;
		u16 chs[3];     // words 1, 3 and 6 (and 54-56)
		u32 chs_total;  // words 57-58
		u32 lba28;      // words 60-61
		u32 lba48;      // words 100-101
	};
	const geometry_case cases[] = {
		{ 16382, 16, 63, { 16382, 16, 63 }, 16513056, 16513056, 16513056 },
		{ 16383, 16, 63, { 16383, 16, 63 }, 16514064, 16514064, 16514064 },
		{ 16384, 16, 63, { 16383, 16, 63 }, 16514064, 16515072, 16515072 },
		{ 1000, 255, 200, { 16383, 16, 63 }, 16514064, 51000000, 51000000 },
		{ 65535, 255, 63, { 16383, 16, 63 }, 16514064, 0x0fffffff, 1052819775 },
	};
	for (const geometry_case &c : cases)
	{
		SCOPED_TRACE(c.cylinders);
		vexo_test::temp_dir dir("idehdchd");
		std::string const path = make_chd(dir, "g.chd", util::string_format("CYLS:%d,HEADS:%d,SECS:%d,BPS:512", c.cylinders, c.heads, c.sectors));
		ASSERT_FALSE(path.empty());
		chd_rig rig;
		ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
		rig.power_on();
		std::vector<u16> const words = rig.identify();
		EXPECT_EQ(c.chs[0], words[1]);
		EXPECT_EQ(c.chs[1], words[3]);
		EXPECT_EQ(c.chs[2], words[6]);
		EXPECT_EQ(c.chs[0], words[54]);
		EXPECT_EQ(c.chs[1], words[55]);
		EXPECT_EQ(c.chs[2], words[56]);
		EXPECT_EQ(c.chs_total, pair(words, 57));
		EXPECT_EQ(c.lba28, pair(words, 60));
		EXPECT_EQ(c.lba48, pair(words, 100));
		EXPECT_EQ(0x2020, words[46]);
		EXPECT_EQ(0x6b20, words[39]) << "the model's last character and a space";
		EXPECT_EQ(0x0407, words[63]);
	}
}

TEST(IdeHddChd, IdentItemReplacesTheBlockAndAShortOrEmptyOneLeavesZeros)
{
	vexo_test::temp_dir dir("idehdchd");
	std::vector<u8> full(512);
	for (std::size_t i = 0; i < full.size(); i++)
		full[i] = u8(i ^ 0x5a);
	std::vector<u8> const shortitem(full.begin(), full.begin() + 100);
	std::string const first = make_chd(dir, "full.chd", "CYLS:4,HEADS:4,SECS:4,BPS:512", &full);
	std::string const second = make_chd(dir, "short.chd", "CYLS:4,HEADS:4,SECS:4,BPS:512", &shortitem);
	ASSERT_FALSE(first.empty());
	ASSERT_FALSE(second.empty());

	chd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(first));
	rig.power_on();
	std::vector<u16> words = rig.identify();
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(u16(full[i * 2] | (full[i * 2 + 1] << 8)), words[i]) << i;

	// the buffer now holds the full block: the short item must not show it
	rig.image().unload();
	ASSERT_EQ(image_init_result::PASS, rig.image().load(second));
	rig.power_on();
	words = rig.identify();
	for (int i = 0; i < 50; i++)
		ASSERT_EQ(u16(full[i * 2] | (full[i * 2 + 1] << 8)), words[i]) << i;
	for (int i = 50; i < 256; i++)
		ASSERT_EQ(0, words[i]) << i;

	// an item of no bytes, as a user's container may hold: nothing is
	// copied, and the block is zeros
	std::vector<u8> const one(1, 0xa5);
	std::string const third = make_chd(dir, "empty.chd", "CYLS:4,HEADS:4,SECS:4,BPS:512", &one);
	ASSERT_FALSE(third.empty());
	std::vector<u8> bytes;
	{
		std::ifstream in(third, std::ios::binary);
		bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	auto be64 = [&bytes] (std::size_t at) {
		u64 value = 0;
		for (int i = 0; i < 8; i++)
			value = (value << 8) | bytes[at + i];
		return value;
	};
	// the geometry item first, the identify item behind it
	std::size_t const ident_entry = std::size_t(be64(std::size_t(be64(48)) + 8));
	ASSERT_EQ(0, std::memcmp(&bytes[ident_entry], "IDNT", 4));
	bytes[ident_entry + 5] = bytes[ident_entry + 6] = bytes[ident_entry + 7] = 0;
	std::ofstream(third, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
	rig.image().unload();
	ASSERT_EQ(image_init_result::PASS, rig.image().load(third));
	rig.power_on();
	words = rig.identify();
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(0, words[i]) << i;
}

TEST(IdeHddChd, SeekTimesAndTheIndexPulse)
{
	vexo_test::temp_dir dir("idehdchd");
	std::string const path = make_chd(dir, "s.chd", "CYLS:32,HEADS:1,SECS:2,BPS:512");
	chd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();

	struct seek
	{
		u32 lba;
		attotime busy;
	};
	// from LBA 0: the same cylinder, then 16 of 32 cylinders away, then back one
	const seek seeks[] = {
		{ 1, attotime::from_nsec(400) },
		{ 32, attotime::from_usec(13000 / 2 + 1300) },
		{ 30, attotime(0, 13'000'000'000'000'000 / 32 + 1'300'000'000'000'000) },
	};
	for (const seek &s : seeks)
	{
		SCOPED_TRACE(s.lba);
		rig.cs0_w(2, 1);
		rig.cs0_w(3, s.lba & 0xff);
		rig.cs0_w(4, 0);
		rig.cs0_w(5, 0);
		rig.cs0_w(6, 0xe0);
		rig.cs0_w(7, 0x20);
		attotime const start = rig.m.machine().time();
		rig.m.advance(s.busy - attotime::from_nsec(100));
		EXPECT_TRUE(rig.cs1_r(6) & 0x80);
		rig.m.advance(attotime::from_nsec(200));
		EXPECT_FALSE(rig.cs1_r(6) & 0x80) << (rig.m.machine().time() - start).as_double();
		for (int i = 0; i < 256; i++)
			rig.cs0_r(0);
		rig.cs0_r(7);
	}

	// IDX once per turn: 1/90 s
	rig.m.advance(attotime::from_msec(12));
	EXPECT_TRUE(rig.cs1_r(6) & 0x02);
	EXPECT_FALSE(rig.cs1_r(6) & 0x02);
	rig.m.advance(attotime::from_msec(11));
	EXPECT_FALSE(rig.cs1_r(6) & 0x02);
	rig.m.advance(attotime::from_usec(200));
	EXPECT_TRUE(rig.cs0_r(7) & 0x02);
}

TEST(HarddiskImage, CreationWithoutOptionsIsFatal)
{
	chd_rig rig;
	try
	{
		rig.image().call_create(0, nullptr);
		FAIL() << "created";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("harddisk_image_device::call_create: Expected create_args to not be nullptr", error.what());
	}
}


std::string run(const std::string &command)
{
	std::string output;
	FILE *const pipe = popen(command.c_str(), "r");
	if (!pipe)
		return output;
	char buffer[4096];
	std::size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	return output;
}


// The FAT image as a compressed hunk image behind the VT83C461, read as the
// ZN board reads its disk: the 32-bit task file, then CS0 offset 0 with mask
// 0xFFFF for each data word.
TEST(IdeHddChd, FatImageBehindTheVt83c461ReadsBackWhole)
{
	vexo_test::temp_dir dir("idehdvia");
	std::string const raw = dir / "d.img";
	run("mkfs.fat -C " + raw + " 8192 >/dev/null 2>&1 && mmd -i " + raw + " ::/dir && echo hello > " + (dir / "hello.txt") + " && mcopy -i " + raw + " " + (dir / "hello.txt") + " ::/dir/");
	std::ifstream in(raw, std::ios::binary);
	std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_EQ(8u * 1024 * 1024, data.size());

	std::string const path = dir / "d.chd";
	{
		chd_file chd;
		chd_file::codec_list const none{};
		ASSERT_EQ(CHDERR_NONE, chd.create(path.c_str(), data.size(), 4096, 512, none));
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0, std::string("CYLS:32,HEADS:16,SECS:32,BPS:512")));
		ASSERT_EQ(CHDERR_NONE, chd.write_bytes(0, data.data(), u32(data.size())));
		chd.close();
	}

	mini_machine m([] (machine_config &config, device_t &) {
		auto &ide = config.device_add<vt83c461_device>("ide", VT83C461, 0);
		ide.slot(0).option_reset();
		ata_devices(ide.slot(0));
		ide.slot(0).set_default_option("hdd");
		ide.slot(0).set_fixed(true);
	});
	m.start();
	m.enable_logging();
	machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	ASSERT_EQ(image_init_result::PASS, m.device<harddisk_image_device>("ide:0:hdd:image").load(path));
	m.reset();
	m.advance(attotime::from_msec(10));
	auto &ide = m.device<vt83c461_device>("ide");

	std::string const out_path = dir / "out.img";
	{
		std::ofstream out(out_path, std::ios::binary);
		std::vector<char> sector(512);
		for (u32 lba = 0; lba < 16384; lba += 256)
		{
			ide.write_cs0(0, 0x00000000, 0x00ff0000);    // 256 sectors
			ide.write_cs0(0, lba << 24, 0xff000000);
			ide.write_cs0(1, (lba >> 8) & 0xff, 0x000000ff);
			ide.write_cs0(1, ((lba >> 16) & 0xff) << 8, 0x0000ff00);
			ide.write_cs0(1, 0x00e00000, 0x00ff0000);
			ide.write_cs0(1, 0x20000000, 0xff000000);
			for (int s = 0; s < 256; s++)
			{
				m.advance(attotime::from_usec(s ? 2 : 20'000));
				u32 const status = ide.read_cs0(1, 0xff000000) >> 24;
				ASSERT_EQ(0x08U, status & 0x89) << lba + s;
				for (int w = 0; w < 256; w++)
				{
					u16 const word = u16(ide.read_cs0(0, 0xffff));
					sector[w * 2] = char(word);
					sector[w * 2 + 1] = char(word >> 8);
				}
				out.write(sector.data(), sector.size());
			}
		}
	}
	std::string const expected = run("sha1sum < " + raw);
	EXPECT_EQ(expected, run("sha1sum < " + out_path));
	EXPECT_EQ("hello\n", run("mtype -i " + out_path + " ::/dir/hello.txt"));
	EXPECT_TRUE(m.log().empty());
}


// refuses every open for writing, as a read-only file would for anyone but root
osd_file::error read_only_opener(const std::string &path, u32 openflags, util::core_file::ptr &file, std::string &actual_path)
{
	if (openflags & OPEN_FLAG_WRITE)
		return osd_file::error::ACCESS_DENIED;
	return util::zippath_fopen(path, openflags, file, actual_path);
}

struct read_only_images
{
	read_only_images() { device_image_interface::set_file_opener(&read_only_opener); }
	~read_only_images() { device_image_interface::set_file_opener(nullptr); }
};

void one_sector_command(chd_rig &rig, u8 lba, u8 command)
{
	rig.cs0_w(2, 1);
	rig.cs0_w(3, lba);
	rig.cs0_w(4, 0);
	rig.cs0_w(5, 0);
	rig.cs0_w(6, 0xe0);
	rig.cs0_w(7, command);
}

void write_sector(chd_rig &rig, u8 lba, const std::vector<u8> &data)
{
	one_sector_command(rig, lba, 0x30);
	for (int i = 0; i < 256; i++)
		rig.cs0_w(0, u16(data[i * 2] | (data[i * 2 + 1] << 8)));
	rig.m.advance(attotime::from_usec(200));
}

std::vector<u8> read_sector(chd_rig &rig, u8 lba)
{
	one_sector_command(rig, lba, 0x20);
	rig.m.advance(attotime::from_usec(200));
	std::vector<u8> data;
	for (int i = 0; i < 256; i++)
	{
		u16 const word = rig.cs0_r(0);
		data.push_back(u8(word));
		data.push_back(u8(word >> 8));
	}
	return data;
}


// A container the process may not write gets a difference file named after
// it in diff_directory: writes go there, the container stays as it was, and
// the next mount finds the same file again.
TEST(HarddiskImage, ReadOnlyContainerWritesGoToItsDifferenceFile)
{
	vexo_test::temp_dir dir("idehddif");
	std::string const path = make_chd(dir, "ro.chd", "CYLS:4,HEADS:4,SECS:4,BPS:512");
	ASSERT_FALSE(path.empty());
	{
		// finished as a creator leaves it, with the hashes at 64 and 84 of the
		// header: a difference file names its parent by the overall one
		std::vector<u8> const zeros(64 * 512);
		util::sha1_creator hash;
		hash.append(zeros.data(), zeros.size());
		util::sha1_t const digest = hash.finish();
		std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
		file.seekp(64);
		file.write(reinterpret_cast<const char *>(digest.m_raw), sizeof(digest.m_raw));
		file.write(reinterpret_cast<const char *>(digest.m_raw), sizeof(digest.m_raw));
		ASSERT_TRUE(file.good());
	}
	std::string const diffs = dir / "diffs";
	std::string const dif = diffs + "/ro.dif";
	std::string const sha1 = run("sha1sum < " + path);
	read_only_images const guard;

	std::vector<u8> pattern(512);
	for (std::size_t i = 0; i < pattern.size(); i++)
		pattern[i] = u8(i * 13 + 5);
	{
		chd_rig rig;
		rig.m.options().set_value(OPTION_DIFF_DIRECTORY, diffs.c_str(), 100);
		ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
		EXPECT_TRUE(rig.image().is_readonly());
		EXPECT_EQ("", run("test -f " + dif + " || echo missing")) << "made on the first mount";
		rig.power_on();
		write_sector(rig, 9, pattern);
		EXPECT_EQ(0, rig.cs0_r(7) & 0x09);
		EXPECT_EQ(pattern, read_sector(rig, 9));
		EXPECT_EQ(std::vector<u8>(512, 0), read_sector(rig, 8));
		rig.image().unload();
		EXPECT_TRUE(rig.m.log().empty());
	}
	EXPECT_EQ(sha1, run("sha1sum < " + path));

	// the second mount reuses the difference file and its sector
	std::string const dif_sha1 = run("sha1sum < " + dif);
	chd_rig rig;
	rig.m.options().set_value(OPTION_DIFF_DIRECTORY, diffs.c_str(), 100);
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path)) << rig.image().error();
	EXPECT_EQ(dif_sha1, run("sha1sum < " + dif)) << "opened, not made again";
	rig.power_on();
	EXPECT_EQ(pattern, read_sector(rig, 9));
	rig.image().unload();
	EXPECT_EQ(sha1, run("sha1sum < " + path));
}

// Read-only containers no difference file can be made for: a metadata chain
// that loops back on itself, copied into the new file or digested to name
// the parent by, and a compressed container without a map; and ones whose
// geometry the difference file made for them copies and the drive refuses.
// Each mount fails at once saying why, and leaves no difference file behind.
TEST(HarddiskImage, ContainersNoDifferenceFileCanBeMadeForSayWhy)
{
	vexo_test::temp_dir dir("idehdbad");
	struct row { const char *name; bool digest, loop, compressed; const char *geometry, *error; };
	const char *const good = "CYLS:4,HEADS:4,SECS:4,BPS:512";
	row const rows[] =
	{
		{ "copy", true, true, false, good, "invalid metadata" },
		{ "digest", false, true, false, good, "invalid metadata" },
		{ "nomap", true, false, true, good, "invalid file" },
		{ "garbage", false, false, false, "garbage", "garbage.chd: the geometry \"garbage\" is not of the form" },
		{ "units", false, false, false, "CYLS:4,HEADS:4,SECS:4,BPS:1024", "gives 1024-byte sectors in an image of 512-byte units" },
	};
	std::string const diffs = dir / "diffs";
	read_only_images const guard;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		std::string const path = make_chd(dir, (std::string(r.name) + ".chd").c_str(), r.geometry);
		ASSERT_FALSE(path.empty());
		std::vector<u8> data;
		{
			std::ifstream in(path, std::ios::binary);
			data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		auto put = [&data] (std::size_t at, u64 value, int bytes) { for (int i = 0; i < bytes; i++) data[at + i] = u8(value >> (8 * (bytes - 1 - i))); };
		auto get = [&data] (std::size_t at) { u64 value = 0; for (int i = 0; i < 8; i++) value = (value << 8) | data[at + i]; return value; };
		if (r.digest)
			put(84, 0x0123456789abcdefULL, 8);
		if (r.loop)
			put(std::size_t(get(48)) + 8, get(48), 8);
		if (r.compressed)
		{
			put(16, CHD_CODEC_ZLIB, 4);
			put(40, 0, 8);
		}
		std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));

		chd_rig rig;
		rig.m.options().set_value(OPTION_DIFF_DIRECTORY, diffs.c_str(), 100);
		EXPECT_EQ(image_init_result::FAIL, rig.image().load(path));
		EXPECT_NE(std::string::npos, std::string(rig.image().error()).find(r.error)) << rig.image().error();
		EXPECT_EQ("", run("test -e " + diffs + "/" + r.name + ".dif && echo left"));
	}
}

// A disk the device made itself, with the options its format offers by
// default, carries no digest in its header. Written in a first run, then
// mounted where it cannot be written, it takes a difference file; a third
// run mounts it again with both runs' sectors, and the disk itself stays as
// the first run left it.
TEST(HarddiskImage, ADiskTheDeviceMadeMountsAgainWithItsDifferenceFile)
{
	vexo_test::temp_dir dir("idehdmade");
	std::string const path = dir / "made.chd";
	std::string const diffs = dir / "diffs";
	std::vector<u8> first(512), second(512);
	for (std::size_t i = 0; i < 512; i++)
	{
		first[i] = u8(i * 7 + 1);
		second[i] = u8(i * 11 + 3);
	}
	{
		chd_rig rig;
		harddisk_image_device &image = rig.image();
		ASSERT_EQ(1U, image.formats().size());
		util::option_resolution options(image.create_option_guide());
		options.set_specification(image.formats()[0]->optspec());
		ASSERT_EQ(IMAGE_ERROR_NONE, image.reopen_for_write(path));
		ASSERT_EQ(image_init_result::PASS, image.call_create(0, &options)) << image.error();
		ASSERT_NE(nullptr, image.get_chd_file());
		EXPECT_EQ(u64(512 * 4 * 16) * 512, image.get_chd_file()->logical_size());
		rig.power_on();
		write_sector(rig, 3, first);
		EXPECT_EQ(0, rig.cs0_r(7) & 0x09);
		image.unload();
	}
	std::string const sha1 = run("sha1sum < " + path);
	read_only_images const guard;
	for (int mount = 0; mount < 2; mount++)
	{
		SCOPED_TRACE(mount ? "the difference file again" : "a new difference file");
		chd_rig rig;
		rig.m.options().set_value(OPTION_DIFF_DIRECTORY, diffs.c_str(), 100);
		ASSERT_EQ(image_init_result::PASS, rig.image().load(path)) << rig.image().error();
		EXPECT_TRUE(rig.image().is_readonly());
		rig.power_on();
		EXPECT_EQ(first, read_sector(rig, 3));
		if (!mount)
			write_sector(rig, 9, second);
		EXPECT_EQ(second, read_sector(rig, 9));
		EXPECT_EQ(std::vector<u8>(512, 0), read_sector(rig, 8));
		rig.image().unload();
		EXPECT_TRUE(rig.m.log().empty());
		EXPECT_EQ(sha1, run("sha1sum < " + path));
	}
}

// An LBA28 transfer that runs past 0x0FFFFFFF carries on at 0, with the
// drive-select bit as the host set it (no carry into it, none lost): each
// device in turn on a sparse raw image of 0x10000000 sectors.
TEST(IdeHddChd, Lba28AddressWrapsKeepingTheDriveSelect)
{
	vexo_test::temp_dir dir("idehdwrap");
	std::string const path = dir / "sparse.img";
	std::vector<u8> first(512, 0x11), last(512, 0xee);
	{
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char *>(first.data()), 512);
		out.seekp(std::streamoff(0x0fffffff) * 512);
		out.write(reinterpret_cast<const char *>(last.data()), 512);
		ASSERT_TRUE(out.good());
	}

	for (int dev = 0; dev < 2; dev++)
	{
		SCOPED_TRACE(dev);
		mini_machine m([] (machine_config &config, device_t &) {
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			for (int i = 0; i < 2; i++)
			{
				bus.slot(i).option_reset();
				ata_devices(bus.slot(i));
				bus.slot(i).set_default_option("hdd");
			}
		});
		m.start();
		m.enable_logging();
		machine_access::set_phase(m.machine(), machine_phase::RUNNING);
		ASSERT_EQ(image_init_result::PASS, m.device<harddisk_image_device>(dev ? "ata:1:hdd:image" : "ata:0:hdd:image").load(path));
		m.reset();
		m.advance(attotime::from_msec(40));
		auto &bus = m.device<ata_interface_device>("ata");
		address_space &space = m.machine().dummy_space();
		auto const read_block = [&] {
			std::vector<u8> data;
			for (int i = 0; i < 256; i++)
			{
				u16 const word = bus.cs0_r(space, 0, 0xffff);
				data.push_back(u8(word));
				data.push_back(u8(word >> 8));
			}
			return data;
		};

		bus.cs0_w(space, 6, 0xef | (dev << 4), 0xffff);     // LBA, address bits 27-24 all ones
		bus.cs0_w(space, 2, 2, 0xffff);
		bus.cs0_w(space, 3, 0xff, 0xffff);
		bus.cs0_w(space, 4, 0xff, 0xffff);
		bus.cs0_w(space, 5, 0xff, 0xffff);
		bus.cs0_w(space, 7, 0x20, 0xffff);
		m.advance(attotime::from_msec(20));
		EXPECT_EQ(0x58, bus.cs0_r(space, 7, 0xffff) & 0xd9);
		EXPECT_EQ(last, read_block());
		m.advance(attotime::from_msec(20));
		EXPECT_EQ(0x58, bus.cs0_r(space, 7, 0xffff) & 0xd9);
		EXPECT_EQ(0xe0 | (dev << 4), bus.cs0_r(space, 6, 0xffff)) << "address 0 on the same device";
		EXPECT_EQ(0, bus.cs0_r(space, 3, 0xffff));
		EXPECT_EQ(0, bus.cs0_r(space, 4, 0xffff));
		EXPECT_EQ(0, bus.cs0_r(space, 5, 0xffff));
		EXPECT_EQ(first, read_block());
		EXPECT_EQ(0x50, bus.cs0_r(space, 7, 0xffff) & 0xd9);
		EXPECT_TRUE(m.log().empty());
	}
}

} // namespace idehd_chd_checks
} // anonymous namespace
