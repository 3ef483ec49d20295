// The IDE hard disk on a raw FAT image made by mkfs.fat: IDENTIFY as hdparm
// reads it, sector reads equal to the file, the interrupt and DRQ
// sequences, writes, the CHS address checks and the image changing under a
// running drive; and the image device's header table.
#include "bus/ata/ataintf.h"
#include "bus/ata/idehd.h"

#include "ata_test_devices.h"

#include "emu_test_support.h"

#include "opresolv.h"
#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using emu_test::machine_access;
using emu_test::mini_machine;

namespace {
namespace idehd_checks {

using ata_test::host_lines_device;
using ata_test::HOST_LINES_record;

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

std::vector<u8> file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// an 8 MiB FAT image, 16384 sectors
std::string make_fat_image(const vexo_test::temp_dir &dir, const char *name)
{
	std::string const path = dir / name;
	run("mkfs.fat -C " + path + " 8192 >/dev/null 2>&1");
	return path;
}

class hdd_rig
{
public:
	hdd_rig()
		: m([] (machine_config &config, device_t &) {
			auto &lines = config.device_add<host_lines_device>("lines", HOST_LINES_record, 0);
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			bus.irq_out.bind().set(lines, FUNC(host_lines_device::irq_w));
			bus.dmarq_out.bind().set(lines, FUNC(host_lines_device::dmarq_w));
			for (int i = 0; i < 2; i++)
			{
				bus.slot(i).option_reset();
				ata_devices(bus.slot(i));
				bus.slot(i).set_default_option(i ? nullptr : "hdd");
				bus.slot(i).set_fixed(true);
			}
		})
	{
		m.start();
		m.enable_logging();
		machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	}

	harddisk_image_device &image() { return m.device<harddisk_image_device>("ata:0:hdd:image"); }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	std::vector<std::string> &events() { return m.device<host_lines_device>("lines").events; }

	void power_on()
	{
		m.reset();
		m.advance(attotime::from_msec(10));
		events().clear();
	}
	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }
	void advance_us(int us) { m.advance(attotime::from_usec(us)); }
	void lba(u32 address, u16 count)
	{
		cs0_w(2, count);
		cs0_w(3, address & 0xff);
		cs0_w(4, (address >> 8) & 0xff);
		cs0_w(5, (address >> 16) & 0xff);
		cs0_w(6, 0xe0 | ((address >> 24) & 0x0f));
	}
	void chs(u16 cylinder, u8 head, u8 sector, u16 count)
	{
		cs0_w(2, count);
		cs0_w(3, sector);
		cs0_w(4, cylinder & 0xff);
		cs0_w(5, cylinder >> 8);
		cs0_w(6, 0xa0 | head);
	}
	std::vector<u8> read_block()
	{
		std::vector<u8> block;
		for (int i = 0; i < 256; i++)
		{
			u16 const word = cs0_r(0);
			block.push_back(u8(word));
			block.push_back(u8(word >> 8));
		}
		return block;
	}
	void write_block(const u8 *data)
	{
		for (int i = 0; i < 256; i++)
			cs0_w(0, u16(data[i * 2] | (data[i * 2 + 1] << 8)));
	}

	mini_machine m;
};

// a fresh FAT image mounted and the drive powered on: the image's bytes, none on failure
std::vector<u8> power_on_with_fat_image(hdd_rig &rig, const vexo_test::temp_dir &dir)
{
	std::string const path = make_fat_image(dir, "d.img");
	if (rig.image().load(path) != image_init_result::PASS)
		return std::vector<u8>();
	rig.power_on();
	return file_bytes(path);
}

constexpr u8 DRQ = 0x08;
constexpr u8 ERR = 0x01;


TEST(IdeHdd, IdentifyOnARawImageReadsAsHdparmExpects)
{
	vexo_test::temp_dir dir("idehd");
	std::string const path = make_fat_image(dir, "d.img");
	ASSERT_EQ(8u * 1024 * 1024, file_bytes(path).size()) << "mkfs.fat made no image";

	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();
	rig.cs0_w(7, 0xec);
	rig.advance_us(20);
	ASSERT_TRUE(rig.cs0_r(7) & DRQ);
	std::vector<u8> const block = rig.read_block();
	std::ostringstream words;
	for (int i = 0; i < 256; i++)
		words << util::string_format("%04x", block[i * 2] | (block[i * 2 + 1] << 8)) << ((i % 8) == 7 ? "\n" : " ");
	std::string const words_path = dir.write("identify.txt", words.str());
	std::string const report = run("hdparm --Istdin < " + words_path + " 2>&1");
	EXPECT_NE(std::string::npos, report.find("Model Number:       VEXO Compressed Hard Disk")) << report;
	EXPECT_NE(std::string::npos, report.find("Serial Number:      00000000000000000000")) << report;
	EXPECT_NE(std::string::npos, report.find("Firmware Revision:  1.0")) << report;
	EXPECT_NE(std::string::npos, report.find("16384")) << report;
	EXPECT_NE(std::string::npos, report.find("cylinders\t32\t32")) << report;
	EXPECT_NE(std::string::npos, report.find("heads\t\t16\t16")) << report;
	EXPECT_NE(std::string::npos, report.find("sectors/track\t32\t32")) << report;
	EXPECT_EQ((std::vector<std::string>{ "irq", "irq off" }), rig.events()) << "the status read took it";
}

TEST(IdeHdd, SectorReadsMatchTheFileWithTheirInterruptSequences)
{
	vexo_test::temp_dir dir("idehd");
	hdd_rig rig;
	std::vector<u8> const disk = power_on_with_fat_image(rig, dir);
	ASSERT_EQ(8u * 1024 * 1024, disk.size());

	// READ SECTORS: an interrupt and DRQ per sector
	rig.lba(0, 2);
	rig.cs0_w(7, 0x20);
	rig.advance_us(20);
	EXPECT_EQ(DRQ, rig.cs0_r(7) & (DRQ | ERR));
	EXPECT_EQ(std::vector<u8>(disk.begin(), disk.begin() + 512), rig.read_block());
	rig.advance_us(5);
	EXPECT_EQ(DRQ, rig.cs0_r(7) & (DRQ | ERR));
	EXPECT_EQ(std::vector<u8>(disk.begin() + 512, disk.begin() + 1024), rig.read_block());
	EXPECT_FALSE(rig.cs0_r(7) & DRQ);
	EXPECT_EQ((std::vector<std::string>{ "irq", "irq off", "irq", "irq off" }), rig.events());

	// READ MULTIPLE of two sectors with blocks of four: one interrupt, after the first
	rig.events().clear();
	rig.cs0_w(2, 4);
	rig.cs0_w(7, 0xc6);
	rig.cs0_r(7);
	rig.lba(100, 2);
	rig.cs0_w(7, 0xc4);
	rig.advance_us(20'000);
	EXPECT_EQ(std::vector<u8>(disk.begin() + 100 * 512, disk.begin() + 101 * 512), rig.read_block());
	EXPECT_EQ(std::vector<u8>(disk.begin() + 101 * 512, disk.begin() + 102 * 512), rig.read_block());
	EXPECT_EQ((std::vector<std::string>{ "irq", "irq off", "irq" }), rig.events()) << "SET MULTIPLE MODE, then READ MULTIPLE's one";

	// READ DMA: DRQ and the request per sector, the interrupt with the last
	rig.events().clear();
	rig.cs0_r(7);
	rig.events().clear();
	rig.lba(16383, 1);
	rig.cs0_w(7, 0xc8);
	rig.advance_us(20'000);
	rig.bus().write_dmack(1);
	std::vector<u8> last;
	for (int i = 0; i < 256; i++)
	{
		u16 const word = rig.bus().read_dma();
		last.push_back(u8(word));
		last.push_back(u8(word >> 8));
	}
	rig.bus().write_dmack(0);
	EXPECT_EQ(std::vector<u8>(disk.end() - 512, disk.end()), last);
	EXPECT_EQ((std::vector<std::string>{ "irq", "dmarq", "dmarq off" }), rig.events());
	EXPECT_TRUE(rig.m.log().empty()) << rig.m.log().front();
}

TEST(IdeHdd, WritesLandOnTheirSectorsAndChsOutsideTheGeometryIsRefused)
{
	vexo_test::temp_dir dir("idehd");
	std::string const path = make_fat_image(dir, "d.img");
	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();

	std::vector<u8> pattern(1024);
	for (std::size_t i = 0; i < pattern.size(); i++)
		pattern[i] = u8(i * 7 + 1);
	rig.lba(200, 2);
	rig.cs0_w(7, 0x30);
	rig.write_block(&pattern[0]);
	rig.advance_us(150);
	rig.write_block(&pattern[512]);
	rig.advance_us(150);
	EXPECT_FALSE(rig.cs0_r(7) & (DRQ | ERR));

	// CHS: sector 0, a sector past the track, a cylinder past the disk
	struct chs
	{
		u16 cylinder;
		u8 head;
		u8 sector;
	};
	const chs refused[] = { { 0, 0, 0 }, { 1, 2, 0 }, { 0, 0, 33 }, { 0, 15, 33 }, { 32, 0, 1 } };
	for (const chs &c : refused)
	{
		SCOPED_TRACE(c.cylinder * 10000 + c.head * 100 + c.sector);
		rig.chs(c.cylinder, c.head, c.sector, 1);
		rig.cs0_w(7, 0x30);
		rig.write_block(&pattern[0]);
		rig.advance_us(150);
		EXPECT_EQ(ERR, rig.cs0_r(7) & (ERR | DRQ));
		EXPECT_EQ(0x10, rig.cs0_r(1));
	}
	rig.image().unload();
	std::vector<u8> const disk = file_bytes(path);
	EXPECT_EQ(pattern, std::vector<u8>(disk.begin() + 200 * 512, disk.begin() + 202 * 512));
	// nothing else changed: sector 0 is still the boot sector's
	EXPECT_EQ(0x55, disk[510]);
	EXPECT_EQ(0xaa, disk[511]);
	EXPECT_EQ(0, file_bytes(path).size() % 512);
	EXPECT_EQ("", run("fsck.fat -n " + path + " >/dev/null 2>&1 || echo dirty"));
}

TEST(IdeHdd, NativeMaxAddressInTheRegistersAndTheDiskFollowsTheImage)
{
	vexo_test::temp_dir dir("idehd");
	std::string const path = make_fat_image(dir, "d.img");
	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();
	rig.cs0_w(6, 0xe0);
	rig.cs0_w(7, 0xf8);
	rig.advance_us(20);
	EXPECT_EQ(0xff, rig.cs0_r(3));
	EXPECT_EQ(0x3f, rig.cs0_r(4));
	EXPECT_EQ(0x00, rig.cs0_r(5));
	EXPECT_EQ(0xe0, rig.cs0_r(6));
	EXPECT_EQ((std::vector<std::string>{ "irq" }), rig.events());
	EXPECT_FALSE(rig.cs0_r(7) & DRQ);

	// unloaded while running: the next read fails instead of using the closed disk
	rig.image().unload();
	rig.events().clear();
	rig.lba(0, 1);
	rig.cs0_w(7, 0x20);
	rig.advance_us(20);
	EXPECT_EQ(ERR, rig.cs0_r(7) & (ERR | DRQ));
	EXPECT_EQ(0x80, rig.cs0_r(1));

	// a smaller disk: its geometry from the next reset on
	std::string const small = dir / "small.img";
	run("truncate -s 2M " + small);
	ASSERT_EQ(image_init_result::PASS, rig.image().load(small));
	rig.power_on();
	rig.cs0_w(6, 0xe0);
	rig.cs0_w(7, 0xf8);
	rig.advance_us(20);
	u32 const max_lba = rig.cs0_r(3) | (rig.cs0_r(4) << 8) | (rig.cs0_r(5) << 16);
	EXPECT_EQ(4095u, max_lba);
}

TEST(HarddiskImage, RawHeadersTable)
{
	struct header_case
	{
		const char *name;
		std::string header;
		u32 expected_skip;  // where sector 0 starts
		bool loads;
		const char *verbose;    // what the header printed on the verbose channel
	};
	auto le32 = [] (u32 value) { return std::string{ char(value), char(value >> 8), char(value >> 16), char(value >> 24) }; };
	u32 const data_bytes = 64 * 512;
	std::string const twomg = "2IMG" + std::string("TEST") + std::string(16, '\0') + le32(0x40) + std::string(36, '\0');
	std::string const hdi_ok = std::string(8, '\0') + le32(0x200) + le32(data_bytes) + std::string(0x200 - 16, '\0');
	std::string const hdi_bad = std::string(8, '\0') + le32(0x200) + le32(data_bytes + 1) + std::string(0x200 - 16, '\0');
	std::string const twomg_past_end = "2IMG" + std::string("TEST") + std::string(16, '\0') + le32(0x7fffffff) + std::string(36, '\0');
	const char *const twomg_text = "harddriv: detected 2MG, creator is TEST, data at 00000040\n";
	const char *const hdi_text = "harddriv: detected Anex86 HDI, data at 00000200\n";
	const header_case cases[] = {
		{ "a.2mg", twomg, 0x40, true, twomg_text },
		{ "a.hd", twomg, 0x40, true, twomg_text },
		{ "a.hdi", hdi_ok, 0x200, true, hdi_text },
		{ "a.HDI", hdi_ok, 0x200, true, hdi_text },
		{ "b.hdi", hdi_bad, 0, true, "" },
		{ "c.hd", hdi_ok, 0, true, "" },
		{ "d.hdi", twomg, 0x40, true, twomg_text },
		{ "e.2mg", twomg_past_end, 0, false, "harddriv: detected 2MG, creator is TEST, data at 7fffffff\n" },
	};
	for (const header_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		vexo_test::temp_dir dir("hdimg");
		std::string contents = c.header;
		for (u32 i = 0; i < data_bytes; i++)
			contents.push_back(char(i / 512 + 1));
		std::string const path = dir.write(c.name, contents);
		hdd_rig rig;
		{
			osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
			ASSERT_EQ(c.loads ? image_init_result::PASS : image_init_result::FAIL, rig.image().load(path));
			// the disk's own geometry guess follows on the same channel
			std::string const text = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
			std::string const first_line = text.substr(0, text.find('\n') + 1);
			EXPECT_EQ(c.verbose, first_line.rfind("harddriv:", 0) == 0 ? first_line : std::string()) << text;
		}
		if (!c.loads)
			continue;
		u8 sector[512];
		ASSERT_TRUE(hard_disk_read(rig.image().get_hard_disk_file(), 0, sector));
		EXPECT_EQ(0, std::memcmp(sector, contents.data() + c.expected_skip, 512));
		EXPECT_EQ(nullptr, rig.image().get_chd_file());
	}
}

// Each field of a 2MG and an HDI header damaged, and each form cut at every
// length through its header and first sectors: refused with a reason, or
// mounted with every sector the file holds readable, and an HDI header that
// does not fit its file said before it is read as data.
TEST(HarddiskImage, DamagedAndCutRawHeadersAreRefusedOrSaid)
{
	auto le32 = [] (u32 value) { return std::string{ char(value), char(value >> 8), char(value >> 16), char(value >> 24) }; };
	u32 const data_bytes = 8 * 512;
	std::string data;
	for (u32 i = 0; i < data_bytes; i++)
		data.push_back(char(i / 512 + 1));
	std::string const twomg = "2IMG" + std::string("TEST") + std::string(16, '\0') + le32(0x40) + std::string(36, '\0') + data;
	std::string const hdi = std::string(8, '\0') + le32(0x200) + le32(data_bytes) + std::string(0x200 - 16, '\0') + data;
	struct field { const char *name; u32 offset; };
	struct form { const char *file; std::string good; std::vector<field> fields; };
	form const forms[] =
	{
		{ "d.2mg", twomg, { { "magic", 0 }, { "creator", 4 }, { "data offset", 0x18 } } },
		{ "d.hdi", hdi, { { "data offset", 8 }, { "data size", 12 } } },
		{ "d.hd", data, {} },
	};
	vexo_test::temp_dir dir("hddamage");
	hdd_rig rig;
	auto const mount = [&] (const std::string &name, const std::string &contents)
	{
		std::string const path = dir.write(name, contents);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		if (rig.image().load(path) != image_init_result::PASS)
		{
			EXPECT_NE("", std::string(rig.image().error())) << "refused without a reason";
			return;
		}
		hard_disk_file *const disk = rig.image().get_hard_disk_file();
		ASSERT_NE(nullptr, disk);
		hard_disk_geometry const &geometry = *hard_disk_get_info(disk);
		// the sectors the file holds read back, but for the last, which a data
		// offset inside a sector may leave short
		u32 const sectors = std::min<u32>(geometry.cylinders * geometry.heads * geometry.sectors, u32(contents.size() / 512));
		u8 sector[512];
		EXPECT_TRUE(hard_disk_read(disk, 0, sector)) << "a disk of no sector mounted: " << hard_disk_fault(disk);
		for (u32 lba = 0; lba + 1 < sectors; lba++)
		{
			EXPECT_TRUE(hard_disk_read(disk, lba, sector)) << lba << ": " << hard_disk_fault(disk);
		}
		std::string const warned = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
		bool const hdi_fits = (contents.size() == hdi.size()) && !contents.compare(8, 8, hdi, 8, 8);
		if ((name == "d.hdi") && !hdi_fits)
		{
			EXPECT_NE(std::string::npos, warned.find(path + ": its HDI header")) << warned;
		}
		rig.image().unload();
	};
	for (const form &f : forms)
	{
		SCOPED_TRACE(f.file);
		for (const field &fld : f.fields)
		{
			for (u32 const value : { 0U, 1U, 0x1ffU, 0x200U, 0x201U, data_bytes, 0x7fffffffU, 0x80000000U, 0xffffffffU })
			{
				SCOPED_TRACE(std::string(fld.name) + " " + std::to_string(value));
				std::string damaged = f.good;
				damaged.replace(fld.offset, 4, le32(value));
				mount(f.file, damaged);
			}
		}
		for (std::size_t length = 0; length < f.good.size(); length += (length < 0x200 + 2 * 512) ? 7 : 509)
		{
			SCOPED_TRACE("cut to " + std::to_string(length));
			mount(f.file, f.good.substr(0, length));
		}
	}
}

TEST(HarddiskImage, SignatureWithoutAContainerFails)
{
	vexo_test::temp_dir dir("hdimg");
	std::string const path = dir.write("bad.chd", std::string("VComprHD") + std::string(1024, '\x5a'));
	hdd_rig rig;
	EXPECT_EQ(image_init_result::FAIL, rig.image().load(path));
	EXPECT_EQ(nullptr, rig.image().get_hard_disk_file());
}

// A container that does not open, and one without a geometry item, fail with
// the container's own text and what was wrong, never as raw disks.
TEST(HarddiskImage, ContainerFailuresCarryTheContainersText)
{
	vexo_test::temp_dir dir("hdimg");
	std::string const garbage = dir.write("bad.chd", std::string("VComprHD") + std::string(1024, '\x5a'));
	chd_error const garbage_error = chd_file().open(garbage.c_str());
	ASSERT_NE(CHDERR_NONE, garbage_error);
	std::string const bare = dir / "bare.chd";
	{
		chd_file chd;
		chd_file::codec_list const none{};
		ASSERT_EQ(CHDERR_NONE, chd.create(bare.c_str(), 64 * 512, 4096, 512, none));
	}
	ASSERT_EQ(21, int(CHDERR_METADATA_NOT_FOUND));

	struct failure
	{
		std::string path;
		chd_error error;
	};
	const failure cases[] = { { garbage, garbage_error }, { bare, CHDERR_METADATA_NOT_FOUND } };
	for (const failure &c : cases)
	{
		SCOPED_TRACE(c.path);
		hdd_rig rig;
		EXPECT_EQ(image_init_result::FAIL, rig.image().load(c.path));
		EXPECT_NE(std::string::npos, std::string(rig.image().error()).find(chd_file::error_string(c.error))) << rig.image().error();
		EXPECT_EQ(nullptr, rig.image().get_hard_disk_file());
		EXPECT_EQ(nullptr, rig.image().get_chd_file());
	}
}

// Created with the format's defaults: 512 cylinders, 4 heads, 16 sectors of
// 512 bytes in 4096-byte hunks, the geometry item with the checksum flag,
// mounted at once and named by the drive's IDENTIFY. The device is not
// creatable through the image interface, so the creation runs over a mounted
// file as an owner would drive it.
TEST(HarddiskImage, DefaultCreationMakesTheDefaultGeometry)
{
	vexo_test::temp_dir dir("hdimg");
	std::string const path = dir.write("new.hd", std::string(512, '\0'));
	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	ASSERT_EQ(1u, rig.image().formats().size());
	util::option_resolution defaults(rig.image().create_option_guide());
	defaults.set_specification(rig.image().formats().front()->optspec());
	ASSERT_EQ(image_init_result::PASS, rig.image().call_create(0, &defaults)) << rig.image().error();
	chd_file *const chd = rig.image().get_chd_file();
	ASSERT_NE(nullptr, chd);
	EXPECT_EQ(512U * 4 * 16 * 512, chd->logical_size());
	EXPECT_EQ(4096U, chd->hunk_size());
	EXPECT_EQ(512U, chd->unit_size());
	std::vector<u8> item;
	u32 tag = 0;
	u8 flags = 0;
	ASSERT_EQ(CHDERR_NONE, chd->read_metadata(HARD_DISK_METADATA_TAG, 0, item, tag, flags));
	EXPECT_EQ(std::string("CYLS:512,HEADS:4,SECS:16,BPS:512", 33), std::string(item.begin(), item.end())) << "with its terminating zero";
	EXPECT_EQ(HARD_DISK_METADATA_TAG, tag);
	EXPECT_EQ(CHD_MDFLAGS_CHECKSUM, flags);

	rig.power_on();
	rig.cs0_w(7, 0xec);
	rig.advance_us(20);
	std::vector<u8> const block = rig.read_block();
	EXPECT_EQ(512, block[1 * 2] | (block[1 * 2 + 1] << 8));
	EXPECT_EQ(4, block[3 * 2] | (block[3 * 2 + 1] << 8));
	EXPECT_EQ(16, block[6 * 2] | (block[6 * 2 + 1] << 8));
	rig.image().unload();
	EXPECT_EQ("VComprHD", run("head -c 8 " + path));
}

// INITIALIZE DEVICE PARAMETERS sets the CHS translation the host will use,
// so the same register values name other sectors; IDENTIFY keeps the
// drive's own geometry.
TEST(IdeHdd, InitializeDeviceParametersChangesTheChsTranslation)
{
	vexo_test::temp_dir dir("idehd");
	hdd_rig rig;
	std::vector<u8> const disk = power_on_with_fat_image(rig, dir);
	ASSERT_EQ(8u * 1024 * 1024, disk.size());

	rig.cs0_w(2, 8);            // 8 sectors per track
	rig.cs0_w(6, 0xa3);         // 4 heads
	rig.cs0_w(7, 0x91);
	rig.advance_us(20);
	EXPECT_EQ((std::vector<std::string>{ "irq" }), rig.events());
	EXPECT_EQ(0x50, rig.cs0_r(7) & 0xd9);

	struct chs
	{
		u16 cylinder;
		u8 head;
		u8 sector;
		u32 lba;     // ~0: refused with IDNF
	};
	const chs cases[] = {
		{ 0, 1, 1, 8 },
		{ 2, 3, 8, (2 * 4 + 3) * 8 + 7 },
		{ 0, 0, 9, ~0U },           // past the new track, inside the old one
		{ 0, 4, 1, ~0U },           // past the new heads
		{ 31, 3, 8, (31 * 4 + 3) * 8 + 7 },     // the cylinders stay the drive's
		{ 32, 0, 1, ~0U },
	};
	for (const chs &c : cases)
	{
		SCOPED_TRACE(c.cylinder * 10000 + c.head * 100 + c.sector);
		rig.chs(c.cylinder, c.head, c.sector, 1);
		rig.cs0_w(7, 0x20);
		rig.advance_us(20'000);
		if (c.lba == ~0U)
		{
			EXPECT_EQ(ERR, rig.cs0_r(7) & (ERR | DRQ));
			EXPECT_EQ(0x10, rig.cs0_r(1));
			continue;
		}
		ASSERT_EQ(DRQ, rig.cs0_r(7) & (ERR | DRQ));
		EXPECT_EQ(std::vector<u8>(disk.begin() + c.lba * 512, disk.begin() + (c.lba + 1) * 512), rig.read_block());
	}

	rig.cs0_w(7, 0xec);
	rig.advance_us(20);
	std::vector<u8> const block = rig.read_block();
	EXPECT_EQ(32, block[1 * 2] | (block[1 * 2 + 1] << 8));
	EXPECT_EQ(16, block[3 * 2] | (block[3 * 2 + 1] << 8));
	EXPECT_EQ(32, block[6 * 2] | (block[6 * 2 + 1] << 8));
}

// WRITE MULTIPLE in blocks of 4: no interrupt inside a block, one 100 us
// after a block's last sector and one after the transfer's last; the sectors
// land in the file. READ VERIFY then interrupts once and moves no data.
TEST(IdeHdd, WriteMultipleInterruptsPerBlockAndVerifyMovesNoData)
{
	vexo_test::temp_dir dir("idehd");
	hdd_rig rig;
	ASSERT_FALSE(power_on_with_fat_image(rig, dir).empty());
	rig.cs0_w(2, 4);
	rig.cs0_w(7, 0xc6);
	rig.advance_us(20);
	rig.cs0_r(7);
	rig.events().clear();

	std::vector<u8> pattern(6 * 512);
	for (std::size_t i = 0; i < pattern.size(); i++)
		pattern[i] = u8(i * 11 + 3);
	rig.lba(300, 6);
	rig.cs0_w(7, 0xc5);
	for (int s = 0; s < 6; s++)
	{
		SCOPED_TRACE(s);
		ASSERT_EQ(DRQ, rig.cs0_r(7) & (DRQ | ERR));
		rig.write_block(&pattern[s * 512]);
		if (s == 3)
		{
			EXPECT_TRUE(rig.events().empty()) << "the block's last sector waits";
			rig.advance_us(99);
			EXPECT_TRUE(rig.events().empty());
			rig.advance_us(2);
			EXPECT_EQ((std::vector<std::string>{ "irq" }), rig.events());
			rig.cs0_r(7);
			rig.events().clear();
		}
		else if (s < 5)
		{
			EXPECT_TRUE(rig.events().empty());
		}
	}
	rig.advance_us(150);
	EXPECT_EQ((std::vector<std::string>{ "irq" }), rig.events());
	EXPECT_EQ(0, rig.cs0_r(7) & (DRQ | ERR));
	std::vector<u8> const disk = file_bytes(dir / "d.img");
	EXPECT_EQ(pattern, std::vector<u8>(disk.begin() + 300 * 512, disk.begin() + 306 * 512));

	rig.events().clear();
	rig.lba(300, 3);
	rig.cs0_w(7, 0x40);
	rig.advance_us(20'000);
	EXPECT_EQ((std::vector<std::string>{ "irq" }), rig.events());
	EXPECT_EQ(0x50, rig.cs0_r(7) & 0xd9);
	EXPECT_EQ(0, rig.cs0_r(2)) << "every sector verified";
}

// WRITE DMA: the request for every sector, the interrupt only after the last
TEST(IdeHdd, WriteDmaRequestsEverySectorAndInterruptsAtTheEnd)
{
	vexo_test::temp_dir dir("idehd");
	hdd_rig rig;
	ASSERT_FALSE(power_on_with_fat_image(rig, dir).empty());
	std::vector<u8> pattern(2 * 512);
	for (std::size_t i = 0; i < pattern.size(); i++)
		pattern[i] = u8(i * 5 + 9);
	rig.lba(400, 2);
	rig.cs0_w(7, 0xca);
	for (int s = 0; s < 2; s++)
	{
		SCOPED_TRACE(s);
		EXPECT_EQ("dmarq", rig.events().empty() ? "" : rig.events().back());
		rig.bus().write_dmack(1);
		for (int i = 0; i < 256; i++)
			rig.bus().write_dma(u16(pattern[s * 512 + i * 2] | (pattern[s * 512 + i * 2 + 1] << 8)));
		rig.bus().write_dmack(0);
		rig.advance_us(150);
	}
	std::vector<std::string> const expected{ "dmarq", "dmarq off", "dmarq", "dmarq off", "irq" };
	EXPECT_EQ(expected, rig.events());
	EXPECT_EQ(0, rig.cs0_r(7) & (DRQ | ERR));
	std::vector<u8> const disk = file_bytes(dir / "d.img");
	EXPECT_EQ(pattern, std::vector<u8>(disk.begin() + 400 * 512, disk.begin() + 402 * 512));
}


enum class write_form { SECTORS, MULTIPLE, DMA };

// waits in emulated time for the drive to offer its buffer or to finish; the status then
u8 wait_while_busy(hdd_rig &rig, u8 until)
{
	u8 status = u8(rig.cs0_r(7));
	for (int waited = 0; (status & 0x80) && !(status & until) && waited < 100'000; waited++)
	{
		rig.advance_us(1);
		status = u8(rig.cs0_r(7));
	}
	return status;
}


// mcopy changes a copy of a fresh FAT image; writing the sectors where the two
// differ to the original, in runs taken in turn by WRITE SECTORS, WRITE
// MULTIPLE (blocks of 4) and WRITE DMA, makes the files the same.
TEST(IdeHdd, WritingTheDifferingSectorsTurnsOneImageIntoTheOther)
{
	vexo_test::temp_dir dir("idehdcopy");
	std::string const original = make_fat_image(dir, "a.img");
	std::string const changed = dir / "b.img";
	std::string const big = dir / "big.txt";
	run("seq 1 9000 > " + big + " && echo hello > " + (dir / "hello.txt") + " && cp " + original + " " + changed
			+ " && mmd -i " + changed + " ::/dir && mcopy -i " + changed + " " + big + " ::/dir/ && mcopy -i " + changed + " " + (dir / "hello.txt") + " ::/");
	std::vector<u8> const before = file_bytes(original);
	std::vector<u8> const after = file_bytes(changed);
	ASSERT_EQ(8u * 1024 * 1024, before.size());
	ASSERT_EQ(before.size(), after.size());

	// runs of differing sectors, at most 8 long so that a multiple write spans blocks
	struct run_of_sectors
	{
		u32 first;
		u32 count;
		write_form form;
	};
	std::vector<run_of_sectors> runs;
	for (u32 lba = 0; lba < 16384; lba++)
	{
		if (!std::memcmp(&before[lba * 512], &after[lba * 512], 512))
			continue;
		if (!runs.empty() && runs.back().first + runs.back().count == lba && runs.back().count < 8)
			runs.back().count++;
		else
			runs.push_back({ lba, 1, write_form(runs.size() % 3) });
	}
	ASSERT_GE(runs.size(), 6u) << "mcopy changed too little to use each form on more than one run";
	bool multi_sector[3] = {};
	for (const run_of_sectors &r : runs)
		multi_sector[int(r.form)] |= r.count > 4;

	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(original));
	rig.power_on();
	rig.cs0_w(2, 4);
	rig.cs0_w(7, 0xc6);
	rig.advance_us(20);
	static constexpr u8 commands[] = { 0x30, 0xc5, 0xca };
	for (const run_of_sectors &r : runs)
	{
		SCOPED_TRACE(util::string_format("%u sectors from %u, form %d", r.count, r.first, int(r.form)));
		rig.lba(r.first, u16(r.count));
		rig.cs0_w(7, commands[int(r.form)]);
		for (u32 s = 0; s < r.count; s++)
		{
			ASSERT_EQ(DRQ, wait_while_busy(rig, DRQ) & (DRQ | ERR | 0x80)) << s;
			const u8 *const data = &after[(r.first + s) * 512];
			if (r.form != write_form::DMA)
			{
				rig.write_block(data);
				continue;
			}
			rig.bus().write_dmack(1);
			for (int i = 0; i < 256; i++)
				rig.bus().write_dma(u16(data[i * 2] | (data[i * 2 + 1] << 8)));
			rig.bus().write_dmack(0);
		}
		rig.advance_us(1);
		EXPECT_EQ(0x50, wait_while_busy(rig, 0) & 0xd9);
	}
	EXPECT_TRUE(multi_sector[0] && multi_sector[1] && multi_sector[2]) << "each form wrote a run of more than one block";
	rig.image().unload();

	EXPECT_EQ("same\n", run("cmp " + original + " " + changed + " && echo same"));
	EXPECT_EQ("", run("fsck.fat -n " + original + " >/dev/null 2>&1 || echo dirty"));
	EXPECT_EQ(run("cat " + big), run("mtype -i " + original + " ::/dir/big.txt"));
	EXPECT_EQ("hello\n", run("mtype -i " + original + " ::/hello.txt"));
	EXPECT_TRUE(rig.m.log().empty());
}

// Sectors through READ SECTORS, addressed by LBA and by CHS (32/16/32), are
// what dd cuts from the image file at the same place.
TEST(IdeHdd, SectorsReadAsDdCutsThem)
{
	vexo_test::temp_dir dir("idehd");
	std::string const path = make_fat_image(dir, "d.img");
	run("mmd -i " + path + " ::/dir && seq 1 3000 > " + (dir / "n.txt") + " && mcopy -i " + path + " " + (dir / "n.txt") + " ::/dir/");
	hdd_rig rig;
	ASSERT_EQ(image_init_result::PASS, rig.image().load(path));
	rig.power_on();
	for (u32 lba : { 0U, 1U, 31U, 32U, 511U, 512U, 600U, 16383U })
	{
		SCOPED_TRACE(lba);
		std::string const cut = run(util::string_format("dd if=%s bs=512 skip=%u count=1 2>/dev/null", path, lba));
		ASSERT_EQ(512u, cut.size());
		std::vector<u8> const expected(cut.begin(), cut.end());
		for (bool chs : { false, true })
		{
			if (chs)
				rig.chs(u16(lba / (16 * 32)), u8((lba / 32) % 16), u8(lba % 32 + 1), 1);
			else
				rig.lba(lba, 1);
			rig.cs0_w(7, 0x20);
			rig.advance_us(20'000);
			ASSERT_EQ(DRQ, rig.cs0_r(7) & (DRQ | ERR)) << (chs ? "CHS" : "LBA");
			EXPECT_EQ(expected, rig.read_block()) << (chs ? "CHS" : "LBA");
		}
	}
	EXPECT_TRUE(rig.m.log().empty());
}

} // namespace idehd_checks
} // anonymous namespace
