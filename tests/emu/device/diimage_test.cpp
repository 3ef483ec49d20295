// The image interface: its type table, instance names, errors, extension
// matching and the hashing of mounted images.
#include "emu_test_support.h"

#include "image_test_devices.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

using emu_test::mini_machine;
using vexo_test::quote;
using vexo_test::run_command;

namespace {

// Checks the table both ways, from type to names and from either name back to the type. The values
// are written as plain numbers, so a reordered or inserted enumerator shows up here.
TEST(ImageTypes, TableNamesAndBriefNames)
{
	struct type_row
	{
		int value;
		const char *name;
		const char *brief;
	};
	type_row const rows[] = {
		{ 0, "unknown", "unkn" }, { 1, "cartridge", "cart" }, { 2, "floppydisk", "flop" },
		{ 3, "harddisk", "hard" }, { 4, "cylinder", "cyln" }, { 5, "cassette", "cass" },
		{ 6, "punchcard", "pcrd" }, { 7, "punchtape", "ptap" }, { 8, "printout", "prin" },
		{ 9, "serial", "serl" }, { 10, "parallel", "parl" }, { 11, "snapshot", "dump" },
		{ 12, "quickload", "quik" }, { 13, "memcard", "memc" }, { 14, "cdrom", "cdrm" },
		{ 15, "magtape", "magt" }, { 16, "romimage", "rom" }, { 17, "midiin", "min" },
		{ 18, "midiout", "mout" }, { 19, "picture", "pic" }, { 20, "vidfile", "vid" },
	};
	// One more than the last row's value, so a type added at the end fails until it gets a row.
	EXPECT_EQ(21, IO_COUNT);
	for (const type_row &row : rows)
	{
		SCOPED_TRACE(row.name);
		iodevice_t const type = iodevice_t(row.value);
		const image_type_entry *const entry = device_image_interface::find_device_type(type);
		// Stops the test here, as the entry is dereferenced next.
		ASSERT_NE(nullptr, entry);
		EXPECT_EQ(type, entry->m_type);
		EXPECT_STREQ(row.name, device_image_interface::device_typename(type));
		EXPECT_STREQ(row.brief, device_image_interface::device_brieftypename(type));
		EXPECT_EQ(row.value, device_image_interface::device_typeid(row.name));
		EXPECT_EQ(row.value, device_image_interface::device_typeid(row.brief));
	}

	// outside the table the brief name has three letters, not the table's four
	for (int const outside : { -1, 21, 255 })
	{
		// Tried just below the table, just past its end at 21, and far outside.
		EXPECT_EQ(nullptr, device_image_interface::find_device_type(iodevice_t(outside)));
		EXPECT_STREQ("unknown", device_image_interface::device_typename(iodevice_t(outside)));
		EXPECT_STREQ("unk", device_image_interface::device_brieftypename(iodevice_t(outside)));
	}

	// Names are compared without case, but only whole: "disk" is part of two names and matches
	// neither.
	EXPECT_EQ(IO_FLOPPYDISK, device_image_interface::device_typeid("FLOP"));
	EXPECT_EQ(IO_FLOPPYDISK, device_image_interface::device_typeid("FloppyDisk"));
	EXPECT_EQ(-1, device_image_interface::device_typeid("disk"));
	EXPECT_EQ(-1, device_image_interface::device_typeid(""));
	// The fallback "unk" is not a name of the table, so it doesn't lead back to type 0 as "unkn"
	// does.
	EXPECT_EQ(-1, device_image_interface::device_typeid("unk"));
	EXPECT_EQ(-1, device_image_interface::device_typeid(nullptr));
}

// ACCESS_DENIED shares its image error with NOT_FOUND. Mounting relies on this: a refused
// read/write open counts as not found and goes on to the read-only try. Errors without an image
// error of their own become the internal error.
TEST(ImageErrors, FileErrorsMapOntoImageErrors)
{
	using error = osd_file::error;
	std::pair<error, image_error_t> const cases[] = {
		{ error::NONE, IMAGE_ERROR_NONE },
		{ error::FAILURE, IMAGE_ERROR_INTERNAL },
		{ error::OUT_OF_MEMORY, IMAGE_ERROR_OUT_OF_MEMORY },
		{ error::NOT_FOUND, IMAGE_ERROR_FILE_NOT_FOUND },
		{ error::ACCESS_DENIED, IMAGE_ERROR_FILE_NOT_FOUND },
		{ error::ALREADY_OPEN, IMAGE_ERROR_ALREADY_OPEN },
		{ error::TOO_MANY_FILES, IMAGE_ERROR_INTERNAL },
		{ error::INVALID_DATA, IMAGE_ERROR_INTERNAL },
		{ error::INVALID_ACCESS, IMAGE_ERROR_INTERNAL },
	};
	// The cast is needed for the message, as a scoped enum has no output operator.
	for (const auto &[filerr, expected] : cases)
		EXPECT_EQ(expected, device_image_interface::image_error_from_file_error(filerr)) << int(filerr);
}

// one device of each kind, for what needs a device but no file
class ImageDeviceTest : public ::testing::Test
{
protected:
	// Two floppies beside a single cartridge and a single CD-ROM, so that instance names can be
	// checked with and without numbers.
	ImageDeviceTest()
		: m_machine([] (machine_config &config, device_t &)
			{
				config.device_add("cart", TEST_CART, 0);
				config.device_add("flop1", TEST_FLOPPY, 0);
				config.device_add("flop2", TEST_FLOPPY, 0);
				config.device_add("cdrom", TEST_CDROM, 0);
			})
	{
	}

	template <class T = test_image_device>
	T &dev(const char *tag) { return m_machine.device<T>(tag); }

	vexo_test::temp_dir m_dir;
	mini_machine m_machine;
};

// Without a text of its own, a device reports the standard text for the code. A given text wins
// over that one, and lasts until the next seterror() or clear_error().
TEST_F(ImageDeviceTest, ErrorTextsAndTheDevicesOwnMessage)
{
	std::pair<image_error_t, const char *> const texts[] = {
		{ IMAGE_ERROR_NONE, "" },
		{ IMAGE_ERROR_INTERNAL, "Internal error" },
		{ IMAGE_ERROR_UNSUPPORTED, "Unsupported operation" },
		{ IMAGE_ERROR_OUT_OF_MEMORY, "Out of memory" },
		{ IMAGE_ERROR_FILE_NOT_FOUND, "File not found" },
		{ IMAGE_ERROR_INVALID_IMAGE, "Invalid image" },
		{ IMAGE_ERROR_ALREADY_OPEN, "File already open" },
		{ IMAGE_ERROR_UNSPECIFIED, "Unspecified error" },
	};
	test_image_device &cart = dev("cart");
	for (const auto &[code, text] : texts)
	{
		cart.seterror(code, nullptr);
		EXPECT_STREQ(text, cart.error());
		EXPECT_EQ(code, cart.error_code());
	}

	cart.seterror(IMAGE_ERROR_INVALID_IMAGE, "Bad header");
	EXPECT_STREQ("Bad header", cart.error());
	// a new error drops the previous text
	cart.seterror(IMAGE_ERROR_INVALID_IMAGE, nullptr);
	EXPECT_STREQ("Invalid image", cart.error());
	cart.seterror(IMAGE_ERROR_UNSPECIFIED, "Odd");
	// Resets the text and the code together.
	cart.clear_error();
	EXPECT_STREQ("", cart.error());
	EXPECT_EQ(IMAGE_ERROR_NONE, cart.error_code());
}

// At most one leading dot is dropped, and the rest must equal a whole entry of the list. ".BIN"
// becomes "BIN" and matches "bin", while "..bin" becomes ".bin" and doesn't. Neither a part such
// as "bi" nor the whole list "bin,rom" is an entry.
TEST_F(ImageDeviceTest, FileExtensionsMatchWithoutCaseAndOneLeadingDot)
{
	// the cartridge takes "bin,rom"
	std::pair<const char *, bool> const cases[] = {
		{ ".BIN", true }, { "bin", true }, { "Rom", true }, { "bi", false },
		{ "..bin", false }, { "", false }, { "bin,rom", false }, { ".", false },
	};
	for (const auto &[extension, expected] : cases)
		EXPECT_EQ(expected, dev("cart").uses_file_extension(extension)) << extension;
	// Kept out of the table, because the loop streams the extension into its message and a null
	// pointer can't be streamed.
	EXPECT_FALSE(dev("cart").uses_file_extension(nullptr));
}

// A number is added only when a name occurs more than once, so the lone cartridge has none and the
// floppies have 1 and 2. The canonical name carries its number even for a single device.
TEST_F(ImageDeviceTest, InstanceNamesNumberLikeKindsOnly)
{
	struct name_case
	{
		const char *tag;
		const char *instance;
		const char *brief;
		const char *canonical;
	};
	name_case const cases[] = {
		{ "cart", "cartridge", "cart", "cartridge1" },
		{ "flop1", "floppydisk1", "flop1", "floppydisk1" },
		{ "flop2", "floppydisk2", "flop2", "floppydisk2" },
		{ "cdrom", "cdrom", "cdrm", "cdrom1" },
	};
	for (const name_case &c : cases)
	{
		SCOPED_TRACE(c.tag);
		EXPECT_EQ(c.instance, dev(c.tag).instance_name());
		EXPECT_EQ(c.brief, dev(c.tag).brief_instance_name());
		EXPECT_EQ(c.canonical, dev(c.tag).canonical_instance_name());
	}
	// The type name is the bare one, without the instance's number.
	EXPECT_STREQ("floppydisk", dev("flop1").image_type_name());
}

// Devices are numbered by the name they show, not by their type. "drive" covers a hard disk and a
// floppy, and "cartridge" a hard disk and a real cartridge, each numbered in the order in which
// the devices were added.
TEST(ImageNames, CustomNamesGroupByTheirText)
{
	mini_machine m([] (machine_config &config, device_t &)
		{
			// Casting to a reference throws if the device is of another class, so a wrong setup
			// can't go unnoticed.
			auto &drive_a = dynamic_cast<test_image_device &>(config.device_add("hda", TEST_HARDDISK, 0));
			drive_a.custom_name = "drive";
			drive_a.custom_brief_name = "drv";
			// The other hard disks go by custom names, so this one is the only "harddisk" and gets
			// no number.
			auto &plain = dynamic_cast<test_image_device &>(config.device_add("hdb", TEST_HARDDISK, 0));
			(void)plain;
			// a separate buffer with the same text
			static const char s_drive[] = "drive";
			auto &drive_b = dynamic_cast<test_image_device &>(config.device_add("flop", TEST_FLOPPY, 0));
			// Comparing pointers instead of text would put this drive in a group of its own.
			drive_b.custom_name = s_drive;
			// named like the cartridges, so numbered with them
			auto &slot = dynamic_cast<test_image_device &>(config.device_add("slot", TEST_HARDDISK, 0));
			slot.custom_name = "cartridge";
			config.device_add("cart", TEST_CART, 0);
		});
	struct name_case
	{
		const char *tag;
		const char *instance;
		const char *brief;
	};
	// The brief name takes the number of the full name. The floppy is the second "drive", so it is
	// "flop2" although no other device has the brief name "flop".
	name_case const cases[] = {
		{ "hda", "drive1", "drv1" },
		{ "hdb", "harddisk", "hard" },
		{ "flop", "drive2", "flop2" },
		{ "slot", "cartridge1", "hard1" },
		{ "cart", "cartridge2", "cart2" },
	};
	for (const name_case &c : cases)
	{
		SCOPED_TRACE(c.tag);
		EXPECT_EQ(c.instance, m.device<test_image_device>(c.tag).instance_name());
		EXPECT_EQ(c.brief, m.device<test_image_device>(c.tag).brief_instance_name());
	}
}


// Mounted images hashed against Python's zlib and hashlib, and the shell's
// tail and sha1sum for the unhashed header.
class ImageHashTest : public ImageDeviceTest
{
protected:
	void SetUp() override
	{
		// The fixed seed gives the same bytes on each run, so a failure can be repeated.
		std::mt19937 random(66);
		for (int i = 0; i < 20000; ++i)
			m_bytes.push_back(char(random()));
		m_image = m_dir.write("image.bin", m_bytes);
		m_machine.machine();
	}

	// "R<crc>S<sha1>" of the file's bytes after skip, as Python has them
	std::string python_hashes(std::size_t skip)
	{
		// A slice that starts past the end is empty in Python, so a skip beyond the file gives the
		// hashes of no data. %08x keeps leading zeros, which fixes the length of the result.
		std::string const script = "import sys, zlib, hashlib; d = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]; "
				"print('R%08xS%s' % (zlib.crc32(d), hashlib.sha1(d).hexdigest()))";
		std::string result;
		// Reading one word drops the line end. If Python can't run and prints nothing, the result
		// is empty.
		std::istringstream(run_command("python3 -c " + quote(script) + ' ' + quote(m_image) + ' ' + std::to_string(skip))) >> result;
		return result;
	}

	std::string shell_sha1(std::size_t skip)
	{
		std::string result;
		// tail counts bytes from 1, so skipping none is "+1". Only the first word is read, which
		// leaves out the file name that sha1sum prints after the hash.
		std::istringstream(run_command("tail -c +" + std::to_string(skip + 1) + ' ' + quote(m_image) + " | sha1sum")) >> result;
		return result;
	}

	std::string m_bytes;
	std::string m_image;
};

TEST_F(ImageHashTest, AReadOnlyImageHashesAsPythonHasIt)
{
	test_image_device &cart = dev("cart");
	ASSERT_EQ(image_init_result::PASS, cart.load(m_image));
	std::string const expected = python_hashes(0);
	// R, 8 digits, S and 40 digits make 50. Stopping here also keeps substr() and stoul() below
	// from throwing on an empty result.
	ASSERT_EQ(50U, expected.size());
	EXPECT_EQ(expected, cart.hash().internal_string());
	// The eight digits after the R are the CRC, in hexadecimal.
	EXPECT_EQ(u32(std::stoul(expected.substr(1, 8), nullptr, 16)), cart.crc());
	// Hashing the open file again gives the same result, so it doesn't depend on where the first
	// pass left the file.
	EXPECT_EQ(expected, cart.calculate_hash_on_file(cart.image_core_file()).internal_string());
	EXPECT_EQ(1, cart.loads);
}

TEST_F(ImageHashTest, TheUnhashedHeaderIsSkipped)
{
	test_image_device &cart = dev("cart");
	// Of the 20000 bytes, a header of 19999 leaves one to hash, 20000 leaves none and 30000 is
	// longer than the file. The last value has to be 20000 or more, as the check after the loop
	// expects the hashes of nothing.
	for (u32 const header : { 1U, 100U, 8192U, 8193U, 19999U, 20000U, 30000U })
	{
		SCOPED_TRACE(header);
		// Set before the load, because the image is hashed while it is mounted.
		cart.header_length = header;
		ASSERT_EQ(image_init_result::PASS, cart.load(m_image));
		std::string const expected = python_hashes(header);
		EXPECT_EQ(expected, cart.hash().internal_string());
		// The first ten characters are the R, the CRC and the S, so the rest is the SHA-1. This
		// holds the two outside tools against each other.
		EXPECT_EQ(shell_sha1(header), expected.substr(10));
	}
	// shorter than the header: the hashes of nothing
	EXPECT_EQ("R00000000Sda39a3ee5e6b4b0d3255bfef95601890afd80709", cart.hash().internal_string());
}

// Only images mounted read-only are hashed, and CD-ROMs not even then. An unhashed image has a CRC
// of 0 and no hash types.
TEST_F(ImageHashTest, WriteableCreatedAndCdromImagesAreNotRead)
{
	test_image_device &floppy = dev("flop1");
	ASSERT_EQ(image_init_result::PASS, floppy.load(m_image));
	EXPECT_FALSE(floppy.is_readonly());
	EXPECT_EQ(0U, floppy.crc());
	EXPECT_EQ("", floppy.hash().hash_types());

	ASSERT_EQ(image_init_result::PASS, dev("flop2").create(m_dir.file("new.dsk")));
	EXPECT_TRUE(dev("flop2").is_created());
	EXPECT_EQ(0U, dev("flop2").crc());

	test_image_device &cdrom = dev("cdrom");
	ASSERT_EQ(image_init_result::PASS, cdrom.load(m_image));
	EXPECT_TRUE(cdrom.is_readonly());
	EXPECT_EQ(0U, cdrom.crc());
	EXPECT_EQ("", cdrom.hash().hash_types());
	// Having no hashes does not make the check fail.
	EXPECT_TRUE(cdrom.image_checkhash());
}

TEST_F(ImageHashTest, ARemountDescribesTheNewFile)
{
	test_image_device &cart = dev("cart");
	ASSERT_EQ(image_init_result::PASS, cart.load(m_image));
	u32 const first = cart.crc();
	cart.unload();
	// Unloading drops the hash along with the file.
	EXPECT_EQ(0U, cart.crc());

	std::string const other = m_dir.write("other.bin", "other bytes");
	ASSERT_EQ(image_init_result::PASS, cart.load(other));
	// python_hashes() reads whatever m_image names, so it has to follow the mounted file.
	m_image = other;
	EXPECT_EQ(python_hashes(0), cart.hash().internal_string());
	EXPECT_NE(first, cart.crc());
	// straight from one file to another as well
	ASSERT_EQ(image_init_result::PASS, cart.load(m_dir.file("image.bin")));
	EXPECT_EQ(first, cart.crc());
}

// a file that stops giving bytes before its size says
TEST(ImageHashing, AShortReadFailsTheHash)
{
	// Reports a size of 10000 but gives only 5000 bytes, so the hash runs out of data halfway.
	class short_file : public util::core_file
	{
	public:
		osd_file::error compress(int) override { return osd_file::error::FAILURE; }
		// Takes each offset as counted from the start and ignores the origin.
		int seek(s64 offset, int) override { m_pos = u64(offset); return 0; }
		u64 tell() const override { return m_pos; }
		bool eof() const override { return m_pos >= 5000; }
		u64 size() const override { return 10000; }
		u32 read(void *buffer, u32 length) override
		{
			// The test against 5000 keeps the unsigned subtraction from wrapping after a seek past
			// that point. At position 4096, a request for 4096 bytes gets 904, and the next one
			// gets 0.
			u32 const got = u32(std::min<u64>(length, (m_pos < 5000) ? 5000 - m_pos : 0));
			std::memset(buffer, 0, got);
			m_pos += got;
			return got;
		}
		int getc() override { return -1; }
		int ungetc(int) override { return -1; }
		char *gets(char *, int) override { return nullptr; }
		const void *buffer() override { return nullptr; }
		u32 write(const void *, u32) override { return 0; }
		int puts(const char *) override { return 0; }
		int vprintf(const util::detail::format_argument_pack<std::ostream> &) override { return 0; }
		osd_file::error truncate(u64) override { return osd_file::error::FAILURE; }
		osd_file::error flush() override { return osd_file::error::NONE; }

	private:
		u64 m_pos = 0;
	};
	short_file file;
	util::hash_collection hashes;
	// The result must be false, as hashes of half a file would look like valid ones for the whole.
	EXPECT_FALSE(device_image_interface::run_hash(file, 0, hashes, util::hash_collection::HASH_TYPES_ALL));
	// left where the read stopped
	EXPECT_EQ(5000U, file.tell());
}

} // anonymous namespace
