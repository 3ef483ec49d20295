// The ATAPI CD-ROM drives in slot 0 of the plain bus, driven through the
// task-file registers: the no-disc and changed-disc conditions across resets,
// mounts and unmounts, the identify words as hdparm reads them, audio
// stopped before a disc it plays from goes away, and a state loaded over
// another disc.
#include "bus/ata/ataintf.h"
#include "bus/ata/atapicdr.h"

#include "cd_test_images.h"
#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "machine/fileio.h"
#include "machine/save.h"
#include "media/softlist_dev.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Drives emulated CD-ROM drives by packet commands and compares the data, sense and disc they are
// left with. Most tests use cdrom_rig, a bus with one drive in slot 0, whose command() plays the
// host's part of a packet transfer through the registers. The tests of ROM discs and software
// lists need a system driver and media folders, so they use disc_system instead. The disc images
// come from outside tools and are shared through discs(); a test that mounts one checks usable
// first and skips without the tools.
constexpr u8 STATUS_ERR = 0x01;

// two small ISOs and an all-audio disc of one sox track, made once
class drive_discs
{
public:
	// Without the tools the paths stay empty, so usable has to be checked before a path is used.
	drive_discs()
	{
		usable = vexo_test::have_command("genisoimage") && vexo_test::have_command("sox");
		if (!usable)
			return;
		// The file in each ISO holds the image's own name, so the two images differ in content and
		// a test can tell which one it reads.
		for (const char *name : { "a", "b" })
		{
			std::string const root = m_dir / name;
			vexo_test::run("mkdir -p " + vexo_test::quote(root) + " && echo " + name + " > " + vexo_test::quote(root + "/file.txt"));
			vexo_test::run("genisoimage -quiet -o " + vexo_test::quote(m_dir / (std::string(name) + ".iso")) + " " + vexo_test::quote(root));
		}
		iso_a = m_dir / "a.iso";
		iso_b = m_dir / "b.iso";
		// Raw CD audio: 44100 samples of 4 bytes for 2 seconds is 352800 bytes, or 150 sectors of
		// 2352. The play command in the table below ends well inside that.
		vexo_test::run("sox -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + vexo_test::quote(m_dir / "tone.bin") + " synth 2 sine 440");
		// The cue names its data file without a folder, so both files have to sit in the same
		// directory.
		audio = m_dir.write("audio.cue", "FILE \"tone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
	}

	bool usable = false;
	std::string iso_a, iso_b, audio;

private:
	vexo_test::temp_dir m_dir{ "atapicdr" };
};

const drive_discs &discs()
{
	// Built at the first call, so a run of tests that need no disc does not start the tools.
	static const drive_discs made;
	return made;
}

class cdrom_rig
{
public:
	explicit cdrom_rig(const char *option)
		: m([option] (machine_config &config, device_t &) {
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			ata_devices(bus.slot(0));
			bus.slot(0).option_add("cdrom_fixed", ATAPI_FIXED_CDROM);
			bus.slot(0).set_default_option(option);
			bus.slot(1).set_default_option(nullptr);
		})
		, m_option(option)
	{
		m.start();
		// mounts load at once, as in a running machine
		emu_test::machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	}

	// The drive's tag ends in the option it was plugged in as, so the rig has to remember that
	// name.
	atapi_cdrom_device &drive() { return m.device<atapi_cdrom_device>(("ata:0:" + m_option).c_str()); }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }

	// A disc that should be there at power-on must be mounted before this call. The 10 ms of
	// emulated time let timers started by the reset run before the first command.
	void power_on()
	{
		m.reset();
		m.advance(attotime::from_msec(10));
	}
	// A failed ASSERT leaves just this helper; the calling test goes on.
	void mount(const std::string &path) { ASSERT_EQ(image_init_result::PASS, drive().image().load(path)) << path; }
	void unmount() { drive().image().unload(); }

	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }

	// one packet with a 2048-byte limit, its data read to the status phase
	struct outcome
	{
		bool err;
		std::vector<u8> data;
	};
	// The limit goes to registers 4 and 5 as 0x00 and 0x08, which is 0x0800 or 2048, before 0xa0
	// announces the packet. Six words then carry the 12 packet bytes, the earlier byte in the low
	// half. The data loop stops after 64 chunks, so a drive that never leaves its data phase fails
	// a test instead of hanging it.
	outcome command(std::vector<u8> block)
	{
		// Packets are 12 bytes long here, so the table can leave out trailing zeros. The even
		// length also keeps block[i + 1] in range.
		block.resize(12, 0);
		cs0_w(4, 0x00);
		cs0_w(5, 0x08);
		cs0_w(7, 0xa0);
		for (size_t i = 0; i < block.size(); i += 2)
			cs0_w(0, u16(block[i] | (block[i + 1] << 8)));
		outcome result{ false, {} };
		// interrupt reason 2: a data-in chunk of the byte count
		for (int chunks = 0; u8(cs0_r(2)) == 2 && chunks < 64; chunks++)
		{
			// The drive sets the count anew for a chunk, and it may be below the limit: 36 bytes
			// of INQUIRY data are read as 18 words. An odd count would be rounded up to a whole
			// word.
			int const bytes = cs0_r(4) | (cs0_r(5) << 8);
			for (int i = 0; i < bytes; i += 2)
			{
				u16 const w = cs0_r(0);
				result.data.push_back(u8(w));
				result.data.push_back(u8(w >> 8));
			}
		}
		// Read after the data, when the command has reached its final status.
		result.err = cs0_r(7) & STATUS_ERR;
		return result;
	}

	// Declared before m_option and so built first; the configuration lambda therefore takes the
	// constructor's pointer, as m_option does not exist yet.
	mini_machine m;

private:
	std::string m_option;
};

// a command and the sense it leaves: key, ASC, ASCQ; 0/0/0 for none
struct sense_row
{
	const char *what;
	u8 key, asc, ascq;
};

enum step_kind { STEP_COMMAND, STEP_MOUNT_A, STEP_MOUNT_B, STEP_UNMOUNT };

// The expectation is used for STEP_COMMAND alone. Mount and unmount steps leave it empty, with a
// null name that must not be turned into a string.
struct step
{
	step_kind kind;
	sense_row expect;
};

// The reference points into a static table and stays valid. A name missing from the table throws,
// so a misspelt step cannot pass as some other command.
const std::vector<u8> &command_block(const char *what)
{
	// Multi-byte fields are big-endian. READ(10) asks for one block at 16, PLAY AUDIO(10) for 75
	// blocks from 10, which is one second, and PLAY AUDIO MSF runs from 00:02:00 to 00:04:00.
	// REQUEST SENSE allows 18 bytes, the size the sequence test insists on.
	static const std::vector<std::pair<std::string, std::vector<u8>>> blocks = {
		{ "TEST UNIT READY", { 0x00 } },
		{ "REQUEST SENSE", { 0x03, 0, 0, 0, 18 } },
		{ "INQUIRY", { 0x12, 0, 0, 0, 36 } },
		{ "READ(10)", { 0x28, 0, 0, 0, 0, 16, 0, 0, 1 } },
		{ "READ CAPACITY", { 0x25 } },
		{ "MODE SENSE(10)", { 0x5a, 0, 0x2a, 0, 0, 0, 0, 0, 22 } },
		{ "PLAY AUDIO MSF", { 0x47, 0, 0, 0, 2, 0, 0, 4, 0 } },
		{ "PLAY AUDIO(10)", { 0x45, 0, 0, 0, 0, 10, 0, 0, 75 } },
	};
	for (const auto &b : blocks)
		if (b.first == what)
			return b.second;
	throw std::logic_error(std::string("no command ") + what);
}

} // anonymous namespace

TEST(AtapiCdrom, NotReadyAndUnitAttentionSequences)
{
	if (!discs().usable)
		GTEST_SKIP() << "needs genisoimage and sox";

	struct sequence
	{
		const char *name;
		const char *option;
		bool disc_at_power_on;
		std::vector<step> steps;
	};
	constexpr u8 UA = 0x06, NR = 0x02, IR = 0x05;
	// A step with key 0 must pass. In the failing rows 0x28 goes with a changed disc and 0x3a with
	// a missing one. The zeros beside REQUEST SENSE are not compared: its expected sense is taken
	// from the last step that failed.
	const sequence sequences[] = {
		{ "removable: a reset is a change until REQUEST SENSE reports it", "cdrom", true, {
			{ STEP_COMMAND, { "INQUIRY", 0, 0, 0 } },
			{ STEP_COMMAND, { "TEST UNIT READY", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "READ(10)", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_COMMAND, { "TEST UNIT READY", 0, 0, 0 } },
			{ STEP_COMMAND, { "READ(10)", 0, 0, 0 } } } },
		{ "removable: REQUEST SENSE first clears the change unseen", "cdrom", true, {
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_COMMAND, { "TEST UNIT READY", 0, 0, 0 } } } },
		{ "fixed: settled from reset", "cdrom_fixed", true, {
			{ STEP_COMMAND, { "TEST UNIT READY", 0, 0, 0 } },
			{ STEP_COMMAND, { "READ CAPACITY", 0, 0, 0 } } } },
		{ "removable without a disc: NOT READY before UNIT ATTENTION", "cdrom", false, {
			{ STEP_COMMAND, { "READ(10)", NR, 0x3a, 0x00 } },
			{ STEP_COMMAND, { "READ CAPACITY", NR, 0x3a, 0x00 } },
			{ STEP_COMMAND, { "TEST UNIT READY", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_COMMAND, { "TEST UNIT READY", 0, 0, 0 } },
			{ STEP_COMMAND, { "MODE SENSE(10)", 0, 0, 0 } },
			{ STEP_COMMAND, { "READ(10)", NR, 0x3a, 0x00 } },
			// not gated on the disc, and still no audio track to play
			{ STEP_COMMAND, { "PLAY AUDIO MSF", IR, 0x64, 0x00 } } } },
		{ "removable: unmount and mount between commands", "cdrom", true, {
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_UNMOUNT, {} },
			{ STEP_COMMAND, { "READ(10)", NR, 0x3a, 0x00 } },
			{ STEP_COMMAND, { "TEST UNIT READY", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_COMMAND, { "TEST UNIT READY", 0, 0, 0 } },
			{ STEP_MOUNT_B, {} },
			{ STEP_COMMAND, { "READ(10)", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "INQUIRY", 0, 0, 0 } },
			{ STEP_COMMAND, { "READ(10)", UA, 0x28, 0x00 } },
			{ STEP_COMMAND, { "REQUEST SENSE", 0, 0, 0 } },
			{ STEP_COMMAND, { "READ(10)", 0, 0, 0 } },
			// a load over a disc is a change too
			{ STEP_MOUNT_A, {} },
			{ STEP_COMMAND, { "TEST UNIT READY", UA, 0x28, 0x00 } } } },
		{ "fixed: a disc taken away is still noticed", "cdrom_fixed", true, {
			{ STEP_UNMOUNT, {} },
			{ STEP_COMMAND, { "READ(10)", NR, 0x3a, 0x00 } },
			{ STEP_COMMAND, { "TEST UNIT READY", UA, 0x28, 0x00 } } } },
	};

	for (const sequence &seq : sequences)
	{
		SCOPED_TRACE(seq.name);
		// A new machine for each sequence, so no pending change or sense carries over from the one
		// before.
		cdrom_rig rig(seq.option);
		if (seq.disc_at_power_on)
			rig.mount(discs().iso_a);
		rig.power_on();
		// The sense the drive should be holding. In the first sequence TEST UNIT READY sets it to
		// 06/28/00, the failing READ(10) sets the same again, and REQUEST SENSE must return that
		// and empty it. In the second nothing has failed yet, so REQUEST SENSE returns zeros
		// although it clears the change.
		sense_row last{ "", 0, 0, 0 };
		for (const step &s : seq.steps)
		{
			// The continue statements belong to the loop over the steps, so a mount or unmount
			// never gets as far as reading the name.
			switch (s.kind)
			{
			case STEP_MOUNT_A: rig.mount(discs().iso_a); continue;
			case STEP_MOUNT_B: rig.mount(discs().iso_b); continue;
			case STEP_UNMOUNT: rig.unmount(); continue;
			case STEP_COMMAND: break;
			}
			SCOPED_TRACE(s.expect.what);
			bool const request_sense = std::string(s.expect.what) == "REQUEST SENSE";
			auto const result = rig.command(command_block(s.expect.what));
			if (request_sense)
			{
				// the sense the command before left, reported once
				ASSERT_EQ(18u, result.data.size());
				// In fixed-format sense data the key is the low half of byte 2, with ASC and ASCQ
				// in bytes 12 and 13.
				EXPECT_EQ(last.key, result.data[2] & 0x0f);
				EXPECT_EQ(last.asc, result.data[12]);
				EXPECT_EQ(last.ascq, result.data[13]);
				EXPECT_FALSE(result.err);
				last = { "", 0, 0, 0 };
				continue;
			}
			bool const fails = s.expect.key != 0;
			EXPECT_EQ(fails, result.err);
			if (!fails)
				continue;
			// a passing command leaves the pending sense as it was
			EXPECT_EQ(s.expect.key, rig.drive().sense_key());
			EXPECT_EQ(s.expect.asc, rig.drive().sense_asc());
			EXPECT_EQ(s.expect.ascq, rig.drive().sense_ascq());
			// A refused command names no block and transfers no data.
			EXPECT_EQ(0u, rig.drive().sense_information());
			EXPECT_TRUE(result.data.empty());
			last = s.expect;
		}
	}
}

TEST(AtapiCdrom, IdentifyPacketDeviceReadsAsHdparmExpects)
{
	cdrom_rig rig("cdrom");
	rig.power_on();
	rig.cs0_w(7, 0xa1);
	// The drive sets the count by itself, since no limit was written: 0x0200 is 512 bytes, the 256
	// words read next.
	ASSERT_EQ(0x0200, rig.cs0_r(4) | (rig.cs0_r(5) << 8));
	std::vector<u16> words;
	for (int i = 0; i < 256; i++)
		words.push_back(rig.cs0_r(0));
	EXPECT_EQ(0x8500, words[0]);
	// Bits 9 and 10 are set; hdparm's LBA and IORDY lines, checked at the end, come from this
	// word.
	EXPECT_EQ(0x0600, words[49]);
	// the ATA string order: the first of each pair in the high byte
	EXPECT_EQ(u16('V' << 8 | 'E'), words[27]);
	// The model name fills words 27 to 46, 40 characters, and is padded with spaces rather than
	// zeros.
	EXPECT_EQ(u16(' ' << 8 | ' '), words[46]);
	for (int w : { 1, 10, 22, 47, 53, 62, 63, 88, 255 })
		EXPECT_EQ(0, words[size_t(w)]) << "word " << w;
	// IDENTIFY PACKET DEVICE ends with the status phase's reason
	EXPECT_EQ(3, rig.cs0_r(2));

	// The word checks above have run by now, so a system without hdparm loses just the second
	// opinion.
	if (!vexo_test::have_command("hdparm"))
		GTEST_SKIP() << "needs hdparm";
	// Four hex digits a word, eight words a line, the layout hdparm is given to read.
	std::ostringstream text;
	for (int i = 0; i < 256; i++)
		text << util::string_format("%04x", words[size_t(i)]) << ((i % 8) == 7 ? "\n" : " ");
	vexo_test::temp_dir dir("atapicdr_identify");
	std::string const path = dir.write("identify.txt", text.str());
	// Error output is merged in, so a complaint from hdparm shows up in the failure message.
	std::string const report = vexo_test::run_command("hdparm --Istdin < " + vexo_test::quote(path) + " 2>&1");
	EXPECT_NE(std::string::npos, report.find("ATAPI CD-ROM")) << report;
	EXPECT_NE(std::string::npos, report.find("Model Number:       VEXO    Virtual CDROM")) << report;
	EXPECT_NE(std::string::npos, report.find("Firmware Revision:  1.0")) << report;
	EXPECT_NE(std::string::npos, report.find("LBA")) << report;
	EXPECT_NE(std::string::npos, report.find("IORDY")) << report;
}

TEST(AtapiCdrom, DiagnosticPassesAndTheSignatureIsATAPI)
{
	cdrom_rig rig("cdrom");
	rig.power_on();
	rig.cs0_w(7, 0x90);
	// The diagnostic takes emulated time, and its result is read after that has passed.
	rig.m.advance(attotime::from_msec(10));
	// 0x01 in the error register is the passing code; 0x14 and 0xeb in registers 4 and 5 mark a
	// packet device.
	EXPECT_EQ(0x01, rig.cs0_r(1));
	EXPECT_EQ(0x14, rig.cs0_r(4));
	EXPECT_EQ(0xeb, rig.cs0_r(5));
}

TEST(AtapiCdrom, ClosingTheDiscStopsItsAudioFirst)
{
	if (!discs().usable)
		GTEST_SKIP() << "needs genisoimage and sox";
	for (bool replace : { false, true })
	{
		SCOPED_TRACE(replace ? "replaced by a load" : "unloaded");
		cdrom_rig rig("cdrom");
		rig.mount(discs().audio);
		rig.power_on();
		// Clears the change left by the reset, so that it neither fails the play command nor
		// accounts for the change expected after the disc is closed.
		rig.command(command_block("REQUEST SENSE"));
		ASSERT_FALSE(rig.command(command_block("PLAY AUDIO(10)")).err);
		ASSERT_TRUE(rig.drive().cdda().audio_active());
		if (replace)
			rig.mount(discs().iso_a);
		else
			rig.unmount();
		EXPECT_FALSE(rig.drive().cdda().audio_active());
		EXPECT_TRUE(rig.drive().media_change());
		// the player no longer holds the closed disc: it plays silence
		stream_sample_t left[64], right[64];
		rig.drive().cdda().get_audio_data(left, right, 64);
		// The OR is zero only when both channels are.
		for (int i = 0; i < 64; i++)
			ASSERT_EQ(0, left[i] | right[i]) << i;
		// The change is reported in both rounds, with another disc in the drive and with none.
		EXPECT_TRUE(rig.command(command_block("TEST UNIT READY")).err);
		EXPECT_EQ(0x06, rig.drive().sense_key());
	}
}

namespace {

// A system with a CD-ROM drive, "ata:0:cdrom", and a software list of discs,
// "cdlist"; a ROM definition may give the drive a disc.
class rom_disc_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		ata_devices(bus.slot(0));
		bus.slot(0).set_default_option("cdrom");
		bus.slot(1).set_default_option(nullptr);
		// The list name picks the file: a test writes cdlist.xml into the hash folder.
		config.device_add<software_list_device>("softlist", SOFTWARE_LIST, 0).set_list_name("cdlist");
	}
};

DEFINE_DRIVER_TYPE(ROM_DISC_DRIVER, rom_disc_driver, "cdromdisc", "CD-ROM drive with a ROM disc")

// the system running over a folder of media and lists
struct disc_system
{
	// The driver keeps the rom pointer, so the caller's array has to outlive the system. Null
	// stands for a system without ROM entries.
	disc_system(const tiny_rom_entry *rom, const vexo_test::temp_dir &dir)
		: folder(dir)
		, driver{ ROM_DISC_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, rom, nullptr, nullptr, machine_flags::NONE, "cdromdisc" }
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
	}
	// Stops the machine while the objects it refers to still exist.
	~disc_system() { emu_test::machine_access::stop(machine); }

	// Runs inside the initialiser of config, so the folders are set before the configuration is
	// built from the options.
	static emu_options &over(emu_options &options, const vexo_test::temp_dir &dir)
	{
		options.set_value(OPTION_MEDIAPATH, dir.path().c_str(), 100);
		options.set_value(OPTION_HASHPATH, (dir / "hash").c_str(), 100);
		options.set_value(OPTION_THROTTLE, "0", 100);
		return options;
	}
	atapi_cdrom_device &drive() { return *config.root_device().subdevice<atapi_cdrom_device>("ata:0:cdrom"); }

	// Members are built in this order and the later ones hold references to the earlier: manager
	// to options and osd, machine to config and manager. Moving one would hand out a reference to
	// an object not built yet.
	const vexo_test::temp_dir &folder;
	game_driver driver;
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, over(options, folder) };
	running_machine machine{ config, manager };
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<u8> file_sectors(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // anonymous namespace

TEST(AtapiCdrom, TheRomDiscNamedAfterTheDriveIsThereUntilAMountReplacesIt)
{
	if (!discs().usable)
		GTEST_SKIP() << "needs genisoimage and sox";
	vexo_test::temp_dir dir("atapicdr_romdisc");
	// Media are looked up in a folder with the system's short name.
	vexo_test::run("mkdir -p " + vexo_test::quote(dir / "cdromdisc"));
	std::vector<u8> const sectors = file_sectors(discs().iso_a);
	std::string const sha1 = vexo_test::write_mode1_chd(sectors, dir / "cdromdisc/disc.chd");
	ASSERT_FALSE(sha1.empty());
	// Kept in a variable because the ROM entry below stores a pointer to its characters.
	std::string const hash = "S" + sha1;
	// The region name has to equal the drive's tag, which is how the drive finds its disc; the
	// second entry names disc.chd without the extension.
	const tiny_rom_entry rom[] = {
		{ "ata:0:cdrom", nullptr, 0, 0, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
		{ "disc", hash.c_str(), 0, 0, ROMENTRYTYPE_LOAD | DISK_READONLY },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
	};
	disc_system system(rom, dir);
	atapi_cdrom_device &drive = system.drive();
	// No load has been called, so a disc here can only come from the ROM definition. The pointer
	// is not used again once another image is mounted.
	cdrom_file *const rom_disc = drive.image().current_cdrom();
	ASSERT_NE(nullptr, rom_disc) << "no disc from the ROM definition";
	EXPECT_FALSE(drive.image().exists()) << "nothing is mounted";
	// The lead-out starts right after the last sector, so its address is the sector count.
	EXPECT_EQ(u32(sectors.size() / 2048), cdrom_get_track_start(rom_disc, CDROM_LEADOUT_TRACK));

	ASSERT_EQ(image_init_result::PASS, drive.image().load(discs().iso_b));
	EXPECT_NE(nullptr, drive.image().current_cdrom());
	EXPECT_TRUE(drive.image().exists());
	drive.image().unload();
	// the ROM disc does not come back
	EXPECT_EQ(nullptr, drive.image().current_cdrom());
}

namespace {

// every data sector of the view's disc, empty without one
std::vector<u8> disc_sectors(cdrom_file *file)
{
	if (!file)
		return {};
	// A block that cannot be read also makes the result empty, so a damaged disc compares unequal
	// to its source rather than partly equal.
	u32 const blocks = cdrom_get_track_start(file, CDROM_LEADOUT_TRACK);
	std::vector<u8> data(size_t(blocks) * 2048);
	for (u32 b = 0; b < blocks; b++)
		if (!cdrom_read_data(file, b, &data[size_t(b) * 2048], CD_TRACK_MODE1))
			return {};
	return data;
}

} // anonymous namespace

// An item's disk area "cdrom" gives its disc; an item without a disk area
// opens the file named after the item instead (here a cdrdao description in
// the working folder), never the disc of the item mounted before it; with no
// such file the load fails and leaves no disc.
TEST(AtapiCdrom, ASoftwareItemWithoutItsDiskOpensTheFileOfItsName)
{
	if (!discs().usable)
		GTEST_SKIP() << "needs genisoimage and sox";
	vexo_test::temp_dir dir("atapicdr_softlist");
	vexo_test::run("mkdir -p " + vexo_test::quote(dir / "cdlist/withdisc") + " " + vexo_test::quote(dir / "hash"));
	std::vector<u8> const disc_a = file_sectors(discs().iso_a);
	std::vector<u8> const disc_b = file_sectors(discs().iso_b);
	ASSERT_NE(disc_a, disc_b);
	std::string const sha1 = vexo_test::write_mode1_chd(disc_a, dir / "cdlist/withdisc/disc.chd");
	ASSERT_FALSE(sha1.empty());
	u32 const frames_b = u32(disc_b.size() / 2048);
	char length[16];
	// A minute is 60 * 75 frames. A disc of 5000 frames would give 1 minute, 66 % 60 = 6 seconds
	// and 50 frames, written 01:06:50.
	std::snprintf(length, sizeof(length), "%02u:%02u:%02u", frames_b / (60 * 75), frames_b / 75 % 60, frames_b % 75);
	std::string const toc = "CD_ROM\nTRACK MODE1\nDATAFILE \"" + discs().iso_b + "\" 00:00:00 " + length + "\n";
	// The file has the item's bare name, without an extension, as that is the name looked up.
	dir.write("nodisc", toc);
	std::string const texts = "<description>D</description><year>2026</year><publisher>Vexo</publisher>";
	// Three items: one with a disk area, one with no disk area but a file of its name, and one
	// with neither.
	dir.write("hash/cdlist.xml", "<softwarelist name=\"cdlist\" description=\"Discs\">\n"
			"<software name=\"withdisc\">" + texts + "<part name=\"cdrom\" interface=\"cdrom\"><diskarea name=\"cdrom\"><disk name=\"disc\" sha1=\"" + sha1 + "\"/></diskarea></part></software>\n"
			"<software name=\"nodisc\">" + texts + "<part name=\"cdrom\" interface=\"cdrom\"></part></software>\n"
			"<software name=\"nofile\">" + texts + "<part name=\"cdrom\" interface=\"cdrom\"></part></software>\n"
			"</softwarelist>\n");

	disc_system system(nullptr, dir);
	cdrom_image_device &image = system.drive().image();

	// the item's name is looked up as a path from the working folder
	std::filesystem::path const previous = std::filesystem::current_path();
	// This changes the whole process, so the old folder has to be restored at the end. The checks
	// in the loop are EXPECTs, which do not return early and skip that.
	std::filesystem::current_path(dir.path());
	struct load_case
	{
		const char *item;
		image_init_result result;
		const std::vector<u8> *disc;
	};
	// The order matters. An item without a disk follows one that has it, where a leftover disc
	// would show. The failing item also follows a good one, and the last load shows that a failure
	// does not block the next.
	const load_case cases[] = {
		{ "cdlist:withdisc", image_init_result::PASS, &disc_a },
		{ "cdlist:nodisc", image_init_result::PASS, &disc_b },
		{ "cdlist:withdisc", image_init_result::PASS, &disc_a },
		{ "cdlist:nofile", image_init_result::FAIL, nullptr },
		{ "cdlist:nodisc", image_init_result::PASS, &disc_b },
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.item);
		EXPECT_EQ(c.result, image.load_software(c.item)) << image.error();
		// Compared as a plain truth value, so a mismatch does not print two whole discs.
		if (c.disc)
			EXPECT_TRUE(disc_sectors(image.current_cdrom()) == *c.disc);
		else
			EXPECT_EQ(nullptr, image.current_cdrom());
	}
	std::filesystem::current_path(previous);
}

// A state records the disc it was saved with: a load over the same one says
// nothing, over another disc or over none it says so, naming both.
TEST(AtapiCdrom, AStateOverAnotherDiscSaysSo)
{
	if (!discs().usable)
		GTEST_SKIP() << "needs genisoimage and sox";
	cdrom_rig rig("cdrom");
	save_manager &save = rig.m.machine().save();
	// Registration is closed before the first save, so the write and the later loads work on the
	// same set of entries.
	save.allow_registration(false);
	vexo_test::temp_dir dir("atapicdr_state");
	std::string const path = dir / "disc.sta";
	rig.mount(discs().iso_a);
	{
		emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
		ASSERT_EQ(osd_file::error::NONE, file.open(path));
		ASSERT_EQ(STATERR_NONE, save.write_file(file));
	}
	// Each load opens the file afresh and collects the warnings of that load alone. It must
	// succeed whichever disc is mounted: a different disc earns a warning, not a failure.
	auto const load = [&save, &path] ()
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		emu_file file(OPEN_FLAG_READ);
		EXPECT_EQ(osd_file::error::NONE, file.open(path));
		EXPECT_EQ(STATERR_NONE, save.read_file(file));
		return capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	};
	EXPECT_EQ("", load());
	// The disc named first comes from the state file, so it stays disc a in both messages while
	// the mounted one changes. ISO files carry no SHA-1, hence the remark in brackets.
	std::string const saved = ":ata:0:cdrom:image: the state was saved with the disk " + discs().iso_a + " (no SHA-1 recorded), and ";
	rig.mount(discs().iso_b);
	EXPECT_EQ(saved + "the disk mounted is " + discs().iso_b + " (no SHA-1 recorded)\n", load());
	rig.unmount();
	EXPECT_EQ(saved + "no disk is mounted\n", load());
}
