// Disks the hard-disk image device gets without a file being mounted: the
// system's own disk regions named after the image device, behind the plain
// bus and behind the VT83C461, and software items, with and without a disk.
#include "bus/ata/ataintf.h"
#include "bus/ata/idehd.h"
#include "machine/vt83c461.h"

#include "emu_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "machine/emuopts.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"

#include "chd.h"
#include "hashing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using emu_test::machine_access;
using vexo_test::quote;

namespace {

// the disks' SHA-1s, as the definition names them, filled in once the disks are made
char s_ata_disk_hash[42];
char s_ide_disk_hash[42];

const tiny_rom_entry s_hdd_rom[] =
{
	{ "ata:0:hdd:image", nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
	{ "atadisk", s_ata_disk_hash, 0, 0, ROMENTRYTYPE_LOAD },
	{ "ide:0:hdd:image", nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
	{ "idedisk", s_ide_disk_hash, 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

class hdd_rom_state : public driver_device
{
public:
	hdd_rom_state(const machine_config &mconfig, device_type type, const char *tag) : driver_device(mconfig, type, tag) { }

	void configure(machine_config &config)
	{
		auto &ata = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		auto &ide = config.device_add<vt83c461_device>("ide", VT83C461, 0);
		for (abstract_ata_interface_device *bus : { static_cast<abstract_ata_interface_device *>(&ata), static_cast<abstract_ata_interface_device *>(&ide) })
		{
			bus->slot(0).option_reset();
			ata_devices(bus->slot(0));
			bus->slot(0).set_default_option("hdd");
			bus->slot(0).set_fixed(true);
		}
		config.device_add<software_list_device>("softlist", SOFTWARE_LIST, 0).set_list_name("hddlist");
	}
};

} // anonymous namespace

SYSTEM_DRIVER(hddrom, 0, "2026", "Vexo", hdd_rom_state, configure, nullptr, empty_init, s_hdd_rom, 0, "Hard disk ROM test", __FILE__)

namespace {

constexpr u32 DISK_SECTORS = 4 * 4 * 8;

std::vector<u8> disk_data(u8 seed)
{
	std::vector<u8> data(DISK_SECTORS * 512);
	for (std::size_t i = 0; i < data.size(); i++)
		data[i] = u8((i / 512) * 7 + i + seed);
	return data;
}

// a container as a creator leaves it, its data's SHA-1 in the header; the hash as text
std::string make_disk(const std::string &path, const std::vector<u8> &data)
{
	{
		chd_file chd;
		chd_file::codec_list const none{};
		if (chd.create(path.c_str(), data.size(), 4096, 512, none) != CHDERR_NONE)
			return std::string();
		if (chd.write_metadata(HARD_DISK_METADATA_TAG, 0, std::string("CYLS:4,HEADS:4,SECS:8,BPS:512"), CHD_MDFLAGS_CHECKSUM) != CHDERR_NONE)
			return std::string();
		if (chd.write_bytes(0, data.data(), u32(data.size())) != CHDERR_NONE)
			return std::string();
	}
	util::sha1_creator hash;
	hash.append(data.data(), data.size());
	util::sha1_t const digest = hash.finish();
	std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
	file.seekp(64);
	file.write(reinterpret_cast<const char *>(digest.m_raw), sizeof(digest.m_raw));
	file.write(reinterpret_cast<const char *>(digest.m_raw), sizeof(digest.m_raw));
	return file.good() ? digest.as_string() : std::string();
}

std::string sha1sum(const std::string &path)
{
	return vexo_test::run("sha1sum < " + quote(path)).output;
}

// The test system over options of its own: media, differences and lists in the folder.
class disk_machine
{
public:
	explicit disk_machine(const vexo_test::temp_dir &dir)
	{
		m_options.set_value(OPTION_MEDIAPATH, dir.path().c_str(), 100);
		m_options.set_value(OPTION_DIFF_DIRECTORY, (dir / "diff").c_str(), 100);
		m_options.set_value(OPTION_HASHPATH, (dir / "hash").c_str(), 100);
		m_options.set_value(OPTION_THROTTLE, "0", 100);
		m_config = std::make_unique<machine_config>(driver_hddrom, m_options);
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		machine_access::start(*m_machine);
		errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		machine_access::set_phase(*m_machine, machine_phase::RUNNING);
		power_on();
	}
	~disk_machine() { machine_access::stop(*m_machine); }

	template <class DeviceClass>
	DeviceClass &device(const char *tag) { return dynamic_cast<DeviceClass &>(*m_machine->root_device().subdevice(tag)); }
	harddisk_image_device &image(const char *tag) { return device<harddisk_image_device>(tag); }

	void power_on()
	{
		machine_access::reset(*m_machine);
		advance(attotime::from_msec(10));
	}

	void advance(const attotime &delta)
	{
		device_scheduler &scheduler = m_machine->scheduler();
		attotime const target = scheduler.time() + delta;
		scheduler.timer_set(delta, timer_expired_delegate());
		do
			scheduler.timeslice();
		while (scheduler.time() < target);
	}

	// a task-file register of the plain bus ("ata") or of the controller ("ide", 32-bit lanes)
	void write(const char *bus, int reg, u16 data)
	{
		if (!std::strcmp(bus, "ata"))
			return device<ata_interface_device>("ata").cs0_w(m_machine->dummy_space(), reg, data, 0xffff);
		int const shift = (reg & 3) * 8;
		device<vt83c461_device>("ide").write_cs0(reg >> 2, u32(data) << shift, (reg ? 0xffU : 0xffffU) << shift);
	}
	u16 read(const char *bus, int reg)
	{
		if (!std::strcmp(bus, "ata"))
			return device<ata_interface_device>("ata").cs0_r(m_machine->dummy_space(), reg, 0xffff);
		int const shift = (reg & 3) * 8;
		return u16(device<vt83c461_device>("ide").read_cs0(reg >> 2, (reg ? 0xffU : 0xffffU) << shift) >> shift);
	}

	// a one-sector command at an LBA; its status once the drive is done
	u8 command(const char *bus, u32 lba, u8 code)
	{
		write(bus, 2, 1);
		write(bus, 3, lba & 0xff);
		write(bus, 4, (lba >> 8) & 0xff);
		write(bus, 5, (lba >> 16) & 0xff);
		write(bus, 6, 0xe0);
		write(bus, 7, code);
		for (int waited = 0; (read(bus, 7) & 0x80) && waited < 50'000; waited++)
			advance(attotime::from_usec(1));
		return u8(read(bus, 7));
	}
	std::vector<u8> read_sector(const char *bus, u32 lba)
	{
		std::vector<u8> data;
		if (!(command(bus, lba, 0x20) & 0x08))
			return data;
		for (int i = 0; i < 256; i++)
		{
			u16 const word = read(bus, 0);
			data.push_back(u8(word));
			data.push_back(u8(word >> 8));
		}
		return data;
	}
	u8 write_sector(const char *bus, u32 lba, const std::vector<u8> &data)
	{
		if (!(command(bus, lba, 0x30) & 0x08))
			return u8(read(bus, 7));
		for (int i = 0; i < 256; i++)
			write(bus, 0, u16(data[i * 2] | (data[i * 2 + 1] << 8)));
		advance(attotime::from_usec(1));
		for (int waited = 0; (read(bus, 7) & 0x80) && waited < 50'000; waited++)
			advance(attotime::from_usec(1));
		return u8(read(bus, 7));
	}

	std::string errors;

private:
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
};

std::vector<u8> sector_of(const std::vector<u8> &data, u32 lba)
{
	return std::vector<u8>(data.begin() + lba * 512, data.begin() + (lba + 1) * 512);
}

// the system's disks, made in the folder under the system's name
struct system_disks
{
	explicit system_disks(const vexo_test::temp_dir &dir)
		: ata_data(disk_data(1)), ide_data(disk_data(0x80))
		, ata_path(dir / "hddrom/atadisk.chd"), ide_path(dir / "hddrom/idedisk.chd")
	{
		vexo_test::run("mkdir -p " + quote(dir / "hddrom"));
		std::string const ata_hash = "S" + make_disk(ata_path, ata_data);
		std::string const ide_hash = "S" + make_disk(ide_path, ide_data);
		std::snprintf(s_ata_disk_hash, sizeof(s_ata_disk_hash), "%s", ata_hash.c_str());
		std::snprintf(s_ide_disk_hash, sizeof(s_ide_disk_hash), "%s", ide_hash.c_str());
		made = ata_hash.size() == 41 && ide_hash.size() == 41;
	}

	std::vector<u8> ata_data, ide_data;
	std::string ata_path, ide_path;
	bool made = false;
};

} // anonymous namespace

// The board's disks come as disk regions named after each image device: the
// drives have them from the start with nothing mounted. The writeable one
// takes writes into its difference file; the read-only one refuses them.
TEST(HarddiskImage, SystemDiskRegionsReachTheirDrives)
{
	vexo_test::temp_dir dir("hddrom");
	system_disks const disks(dir);
	ASSERT_TRUE(disks.made);
	std::string const ata_sha1 = sha1sum(disks.ata_path);
	std::string const ide_sha1 = sha1sum(disks.ide_path);

	std::vector<u8> pattern(512);
	for (std::size_t i = 0; i < pattern.size(); i++)
		pattern[i] = u8(i * 3 + 0x21);
	{
		disk_machine m(dir);
		EXPECT_EQ("", m.errors);
		for (const char *tag : { "ata:0:hdd:image", "ide:0:hdd:image" })
		{
			SCOPED_TRACE(tag);
			EXPECT_FALSE(m.image(tag).exists()) << "nothing mounted";
			ASSERT_NE(nullptr, m.image(tag).get_hard_disk_file());
			ASSERT_NE(nullptr, m.image(tag).get_chd_file());
		}
		for (u32 lba : { 0U, 37U, DISK_SECTORS - 1 })
		{
			SCOPED_TRACE(lba);
			EXPECT_EQ(sector_of(disks.ata_data, lba), m.read_sector("ata", lba));
			EXPECT_EQ(sector_of(disks.ide_data, lba), m.read_sector("ide", lba));
		}

		EXPECT_EQ(0x50, m.write_sector("ata", 5, pattern) & 0xd9);
		EXPECT_EQ(pattern, m.read_sector("ata", 5));
		EXPECT_EQ(0x41, m.write_sector("ide", 5, pattern) & 0xc9) << "a read-only disk";
		EXPECT_EQ(0x80, m.read("ide", 1));
	}
	EXPECT_EQ(ata_sha1, sha1sum(disks.ata_path));
	EXPECT_EQ(ide_sha1, sha1sum(disks.ide_path));

	// the next run finds the write again in the difference file
	disk_machine again(dir);
	EXPECT_EQ("", again.errors);
	EXPECT_EQ(pattern, again.read_sector("ata", 5));
	EXPECT_EQ(sector_of(disks.ata_data, 6), again.read_sector("ata", 6));
}

// A software item mounts its disk area "harddriv"; an item without a disk
// fails, leaving the drive with no disk, and no file of the item is read as
// one, even one that would pass as a raw image.
TEST(HarddiskImage, SoftwareItemsWithAndWithoutADisk)
{
	vexo_test::temp_dir dir("hddsw");
	system_disks const disks(dir);
	ASSERT_TRUE(disks.made);
	std::vector<u8> const item_data = disk_data(0x40);
	vexo_test::run("mkdir -p " + quote(dir / "hddlist/withdisk") + " " + quote(dir / "hddlist/nodisk") + " " + quote(dir / "hash"));
	std::string const item_hash = make_disk(dir / "hddlist/withdisk/swdisk.chd", item_data);
	ASSERT_EQ(40u, item_hash.size());
	std::string const raw = dir / "hddlist/nodisk/raw.img";
	std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char *>(item_data.data()), item_data.size());
	vexo_test::command_result const crc = vexo_test::run("python3 -c 'import sys, zlib; print(\"%08x\" % zlib.crc32(open(sys.argv[1], \"rb\").read()))' " + quote(raw));
	ASSERT_TRUE(crc.ok());
	std::string const raw_sha1 = sha1sum(raw);
	std::string const texts = "<description>D</description><year>2026</year><publisher>Vexo</publisher>";
	std::ofstream(dir / "hash/hddlist.xml") << "<softwarelist name=\"hddlist\" description=\"Disks\">\n"
			<< "<software name=\"withdisk\">" << texts << "<part name=\"hdd\" interface=\"ide_hdd\"><diskarea name=\"harddriv\"><disk name=\"swdisk\" sha1=\""
			<< item_hash << "\" writeable=\"yes\"/></diskarea></part></software>\n"
			<< "<software name=\"nodisk\">" << texts << "<part name=\"hdd\" interface=\"ide_hdd\"><dataarea name=\"rom\" size=\"" << item_data.size()
			<< "\"><rom name=\"raw.img\" size=\"" << item_data.size() << "\" crc=\"" << crc.output.substr(0, 8) << "\" sha1=\"" << raw_sha1.substr(0, 40)
			<< "\"/></dataarea></part></software>\n"
			<< "</softwarelist>\n";

	disk_machine m(dir);
	ASSERT_EQ("", m.errors);
	harddisk_image_device &image = m.image("ata:0:hdd:image");
	ASSERT_EQ(image_init_result::PASS, image.load_software("hddlist:withdisk")) << image.error();
	ASSERT_NE(nullptr, image.get_chd_file());
	m.power_on();
	EXPECT_EQ(sector_of(item_data, 9), m.read_sector("ata", 9));
	image.unload();

	EXPECT_EQ(image_init_result::FAIL, image.load_software("hddlist:nodisk"));
	EXPECT_EQ(nullptr, image.get_hard_disk_file());
	EXPECT_EQ(nullptr, image.get_chd_file());
	EXPECT_EQ(raw_sha1, sha1sum(raw));
	EXPECT_EQ(0x41, m.command("ata", 9, 0x20) & 0xc9) << "no disk";
	EXPECT_EQ(0x80, m.read("ata", 1));
	// the other drive keeps the system's disk
	EXPECT_EQ(sector_of(disks.ide_data, 9), m.read_sector("ide", 9));
}
