// State files, streams and buffers: the layout checked by Python, header
// checks, byte-swapped states, loads that fail without touching anything,
// and saves that keep the previous file until the new one is complete.
#include "emu_test_support.h"

#include "machine/fileio.h"
#include "file_size_limit.h"
#include "limited_child.h"
#include "named_machine.h"
#include "state_swap.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "temporaries.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using emu_test::saved_item;
using emu_test::saved_items;

namespace {

// A file that cannot be opened gives an empty string and no failure, so callers that depend on the
// contents assert that they are not empty.
std::string state_file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_bytes(const std::string &path, const std::string &bytes)
{
	// The stream is a temporary, closed at the end of the statement, so the bytes have reached the
	// file before the caller goes on to load it.
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A machine of the given system name with a small registry of its own
// beside the machine's entries: values of 1, 2, 4 and 8 bytes, one of them
// in strided blocks, and hooks that count their calls.
class state_rig
{
public:
	// noted: with a note that gives note_text and keeps what loads hand it
	explicit state_rig(const char *name = "testsys", machine_flags::type flags = machine_flags::SUPPORTS_SAVE, bool noted = false)
		: m_named(name, "0", flags)
		, m_name(name)
	{
		m_named.options().set_value(OPTION_STATE_DIRECTORY, m_dir.path(), 151);
		// The machine is fetched after this call, and the state folder is set before it, so that
		// saves land in the rig's own temporary folder.
		m_named.start();
		m_machine = &m_named.machine();

		save_manager &save = m_machine->save();
		save.save_memory(nullptr, "vals", nullptr, 0, "bytes", bytes, 1, 3);
		save.save_memory(nullptr, "vals", nullptr, 0, "halves", halves, 2, 4);
		// Three blocks of one value with a stride of two values: grid[0], grid[2] and grid[4] are
		// saved, the odd elements are gaps.
		save.save_memory(nullptr, "vals", nullptr, 0, "grid", grid, 4, 1, 3, 2);
		save.save_memory(nullptr, "vals", nullptr, 0, "wide", &wide, 8);
		// The hooks hold a pointer to this rig, so it has to stay at its address for as long as
		// the machine can save or load.
		save.register_presave(save_prepost_delegate(&state_rig::count_presave, "state_rig::count_presave", this));
		save.register_postload(save_prepost_delegate(&state_rig::count_postload, "state_rig::count_postload", this));
		if (noted)
			save.register_note("rig", [this] () { return note_text; }, [this] (std::string_view text) { heard.emplace_back(text); });
		// Everything has to be registered before this. It also fixes the sorted order of the list,
		// which body() and the state layout both follow.
		save.allow_registration(false);
	}

	running_machine &machine() { return *m_machine; }
	save_manager &save() { return m_machine->save(); }
	emu_options &options() { return m_named.options(); }
	const vexo_test::temp_dir &dir() const { return m_dir; }
	std::vector<std::string> &popups() { return m_named.popups(); }
	// The same path that immediate_save uses for a slot name, such as "testsys/slot.sta" below the
	// temporary folder.
	std::string state_path(const char *slot) const { return m_dir / (m_name + '/' + slot + ".sta"); }

	// every registered entry's bytes, block by block in list order
	std::string body() const
	{
		// Built from the live values without going through any save function, so it can serve as
		// an independent measure of what a save wrote or a load changed.
		std::string result;
		for (const saved_item &item : saved_items(m_machine->save()))
		{
			const u8 *block = static_cast<const u8 *>(item.data);
			// The stride is in values, so a step is size * stride bytes, while size * count bytes
			// are taken. For grid that is 4 bytes out of every 8, which skips the gaps.
			for (u32 b = 0; b < item.blockcount; ++b, block += item.size * item.stride)
				result.append(reinterpret_cast<const char *>(block), item.size * item.count);
		}
		return result;
	}

	// Changes a saved value in each of the rig's four entries, and grid[1], which is a gap. The
	// changes are exclusive-ors, so a second call with no load in between puts the old values
	// back; tests that loop take their reference after the call.
	void scramble()
	{
		bytes[0] ^= 0x5a;
		halves[3] ^= 0x1234;
		grid[2] ^= 0x01020304;
		grid[1] ^= 0x77;
		wide ^= 0x0102030405060708ULL;
	}

	u8 bytes[3] = { 0x01, 0x02, 0x03 };
	u16 halves[4] = { 0x1122, 0x3344, 0x5566, 0x7788 };
	// The odd elements carry a fixed pattern, so a load that wrote into the gaps would be noticed.
	u32 grid[6] = { 0x10203040, 0xdeadbeef, 0x50607080, 0xdeadbeef, 0x90a0b0c0, 0xdeadbeef };
	u64 wide = 0x0011223344556677ULL;
	int presaves = 0;
	int postloads = 0;
	std::string note_text = "what the rig held";
	// The texts that loads handed to the note's receiver, in order; empty if a load gave none.
	std::vector<std::string> heard;

private:
	void count_presave() { ++presaves; }
	void count_postload() { ++postloads; }

	// Declared before the machine and therefore destroyed after it, so the folder is still there
	// while the machine shuts down.
	vexo_test::temp_dir m_dir{ "savefile" };
	emu_test::named_machine m_named;
	std::string m_name;
	// Owned by m_named and set once that has started.
	running_machine *m_machine;
};

// Goes straight to write_file, without the slot names, pop-ups and replacing of files that
// immediate_save brings. The file object ends with the function, before callers read the bytes
// back.
save_error write_state(state_rig &rig, const std::string &path)
{
	emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	EXPECT_EQ(osd_file::error::NONE, file.open(path));
	return rig.save().write_file(file);
}

// the bytes of a state saved in "slot", the values changed since and no popup shown
std::string saved_then_scrambled(state_rig &rig)
{
	// The save comes before the scramble, so the file holds the old values and the machine the new
	// ones. A later load or save then makes a visible difference.
	rig.machine().immediate_save("slot");
	rig.scramble();
	rig.popups().clear();
	return state_file_bytes(rig.state_path("slot"));
}

// what follows a state file's zlib stream, as zlib reads the stream
std::string after_stream(const std::string &file, std::size_t body_size)
{
	// Zeroing the structure leaves the allocator pointers null, which tells zlib to use its own.
	z_stream stream{};
	EXPECT_EQ(Z_OK, inflateInit(&stream));
	// One byte more than expected, so that a body that is too long shows in total_out instead of
	// merely running out of room.
	std::vector<u8> out(body_size + 1);
	// The cast is there because next_in is not const by default; inflate only reads its input.
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.data()) + save_manager::HEADER_SIZE);
	stream.avail_in = uInt(file.size() - save_manager::HEADER_SIZE);
	stream.next_out = out.data();
	stream.avail_out = uInt(out.size());
	// With Z_FINISH the whole stream has to decode in this one call. Z_STREAM_END also means that
	// the checksum at its end matched.
	EXPECT_EQ(Z_STREAM_END, inflate(&stream, Z_FINISH));
	EXPECT_EQ(body_size, stream.total_out);
	// At the end of the stream zlib leaves next_in just behind its last byte, so whatever input
	// remains was never part of it.
	std::string const rest(reinterpret_cast<const char *>(stream.next_in), stream.avail_in);
	inflateEnd(&stream);
	return rest;
}

// The counterpart of write_state: no pop-ups, and the error is returned for the test to judge. A
// file that does not open is reported here.
save_error read_state(state_rig &rig, const std::string &path)
{
	emu_file file(OPEN_FLAG_READ);
	EXPECT_EQ(osd_file::error::NONE, file.open(path));
	return rig.save().read_file(file);
}

} // anonymous namespace


TEST(StateFiles, LayoutMatchesPythonsReadingOfIt)
{
	// Names of 7 and 16 characters, so the name field is checked with a short name and with a
	// longer one.
	for (const char *name : { "testsys", "sixteencharsname" })
	{
		state_rig rig(name);
		std::string const path = rig.dir() / "layout.sta";
		ASSERT_EQ(STATERR_NONE, write_state(rig, path));
		EXPECT_EQ(1, rig.presaves);

		// One line per entry, in the manager's order, with name, value size, count, blocks and
		// stride separated by tabs. The script gets this list, the expected body and the system
		// name, and so needs no help from save_manager to read the file.
		std::string entries;
		for (const saved_item &item : saved_items(rig.save()))
			entries += util::string_format("%s\t%u\t%u\t%u\t%u\n", item.name, item.size, item.count, item.blockcount, item.stride);
		put_bytes(rig.dir() / "entries.txt", entries);
		put_bytes(rig.dir() / "body.bin", rig.body());
		vexo_test::command_result const result = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("machine/savefile_check.py")) + ' '
				+ vexo_test::quote(path) + ' ' + vexo_test::quote(rig.dir() / "entries.txt") + ' ' + vexo_test::quote(rig.dir() / "body.bin") + ' ' + name);
		EXPECT_TRUE(result.ok()) << name << ": " << result.output;

		// the stream and buffer forms are the same header and the body, plain
		std::vector<u8> buffer(rig.save().state_size());
		// The presave hook only counts, so the values have not moved since the file was written
		// and the three forms can be compared byte for byte.
		ASSERT_EQ(STATERR_NONE, rig.save().write_buffer(buffer.data(), buffer.size()));
		std::ostringstream stream;
		ASSERT_EQ(STATERR_NONE, rig.save().write_stream(stream));
		std::string const file = state_file_bytes(path);
		EXPECT_EQ(file.substr(0, 32), std::string(reinterpret_cast<const char *>(buffer.data()), 32));
		EXPECT_EQ(rig.body(), std::string(reinterpret_cast<const char *>(buffer.data()) + 32, buffer.size() - 32));
		EXPECT_EQ(std::string(buffer.begin(), buffer.end()), stream.str());
	}
}

TEST(StateFiles, EveryFormRestoresWhatItSaved)
{
	state_rig rig;
	std::string const original = rig.body();
	std::string const path = rig.dir() / "round.sta";
	// All three forms are written before anything changes, so each must bring back the same
	// original values by itself.
	ASSERT_EQ(STATERR_NONE, write_state(rig, path));
	std::vector<u8> buffer(rig.save().state_size());
	ASSERT_EQ(STATERR_NONE, rig.save().write_buffer(buffer.data(), buffer.size()));
	std::stringstream stream;
	ASSERT_EQ(STATERR_NONE, rig.save().write_stream(stream));

	// A scramble goes before every load, or a load that did nothing would pass. No load restores
	// grid[1], so three exclusive-ors with 0x77 leave the effect of one.
	rig.scramble();
	EXPECT_EQ(STATERR_NONE, read_state(rig, path));
	EXPECT_EQ(original, rig.body());
	rig.scramble();
	EXPECT_EQ(STATERR_NONE, rig.save().read_buffer(buffer.data(), buffer.size()));
	EXPECT_EQ(original, rig.body());
	rig.scramble();
	EXPECT_EQ(STATERR_NONE, rig.save().read_stream(stream));
	EXPECT_EQ(original, rig.body());
	// One call for each of the three loads, whichever form it read.
	EXPECT_EQ(3, rig.postloads);
	// the gaps between strided blocks are not part of the state
	EXPECT_EQ(0xdeadbeef ^ 0x77, rig.grid[1]);
}

TEST(StateFiles, MostSignificantFirstStatesLoadSwapped)
{
	state_rig rig;
	std::vector<u8> buffer(rig.save().state_size());
	ASSERT_EQ(STATERR_NONE, rig.save().write_buffer(buffer.data(), buffer.size()));
	// the machine's own entries as a machine of the other order stores them,
	// so that they load as they were; the rig's values swap
	emu_test::swap_state_values(rig.save(), buffer, [] (const std::string &name) { return !name.starts_with("vals/"); });
	// Marks the values as stored most significant byte first. The rig's own values were left
	// unswapped above, so the load has to reverse them.
	buffer[9] = 0x02;
	std::string const path = rig.dir() / "swapped.sta";
	emu_file out(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
	ASSERT_EQ(osd_file::error::NONE, out.open(path));
	// The header is written plain and compression starts after it, since a state file deflates the
	// body alone. Compressing earlier would make the header unreadable.
	ASSERT_EQ(32U, out.write(buffer.data(), 32));
	ASSERT_EQ(osd_file::error::NONE, out.compress(6));
	ASSERT_EQ(u32(buffer.size() - 32), out.write(buffer.data() + 32, u32(buffer.size() - 32)));
	// Closed before the loop, so that the compressed data is complete on disk when it is read.
	out.close();

	for (bool const from_file : { false, true })
	{
		// A new rig for each pass, with the same name and entries so that the header still fits,
		// and with untouched values, so the second pass cannot benefit from the first.
		state_rig fresh;
		save_error const err = from_file ? read_state(fresh, path) : fresh.save().read_buffer(buffer.data(), buffer.size());
		ASSERT_EQ(STATERR_NONE, err) << from_file;
		// Single bytes have no order and load as they were.
		EXPECT_EQ(0x01, fresh.bytes[0]);
		EXPECT_EQ(0x03, fresh.bytes[2]);
		// 0x1122 comes back as 0x2211: each value is reversed within its own size, and
		// neighbouring values do not change places.
		EXPECT_EQ(0x2211, fresh.halves[0]);
		EXPECT_EQ(0x8877, fresh.halves[3]);
		EXPECT_EQ(0x40302010U, fresh.grid[0]);
		EXPECT_EQ(0xc0b0a090U, fresh.grid[4]);
		// A gap is neither loaded nor swapped.
		EXPECT_EQ(0xdeadbeefU, fresh.grid[1]);
		EXPECT_EQ(0x7766554433221100ULL, fresh.wide);
	}
}

TEST(StateFiles, BuffersOneByteOffFailBeforeTouchingAnything)
{
	state_rig rig;
	std::size_t const size = rig.save().state_size();
	// One byte larger than a state, so that the call with size + 1 still describes memory that
	// exists. The fill makes any byte written by a refused call visible.
	std::vector<u8> buffer(size + 1, 0xaa);
	EXPECT_EQ(STATERR_WRITE_ERROR, rig.save().write_buffer(buffer.data(), size - 1));
	EXPECT_EQ(STATERR_WRITE_ERROR, rig.save().write_buffer(buffer.data(), size + 1));
	EXPECT_EQ(std::vector<u8>(size + 1, 0xaa), buffer);
	// The size is checked before the hooks run, so a refused save has no side effects on devices.
	EXPECT_EQ(0, rig.presaves);

	ASSERT_EQ(STATERR_NONE, rig.save().write_buffer(buffer.data(), size));
	rig.scramble();
	std::string const scrambled = rig.body();
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(buffer.data(), size - 1));
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(buffer.data(), size + 1));
	EXPECT_EQ(scrambled, rig.body());
	// The postload hooks must not run either: they would act on a load that did not happen.
	EXPECT_EQ(0, rig.postloads);
}

TEST(StateFiles, HeaderChecksAndTheirMessages)
{
	// The magic takes bytes 0 to 7, the version byte 8, the flags byte 9 and the name starts at
	// byte 10, padded with zeros.
	u8 good[32] = { 'V', 'E', 'X', 'O', 'S', 'A', 'V', 'E', 2, 0, 'f', 'o', 'o' };
	// The signature is stored least significant byte first: 78 56 34 12 reads as 0x12345678.
	good[28] = 0x78;
	good[29] = 0x56;
	good[30] = 0x34;
	good[31] = 0x12;
	struct header_case
	{
		// The byte to overwrite with value, or -1 to use the header unchanged.
		int offset;
		u8 value;
		const char *gamename;
		u32 signature;
		save_error expected;
		const char *message;
	};
	// A null name and a signature of 0 each switch their check off. The row for "bar" therefore
	// fails on the name alone, and the one with 0x9abcdef0 on the signature alone.
	header_case const cases[] = {
		{ -1, 0, "foo", 0x12345678, STATERR_NONE, "" },
		{ 0, 'M', nullptr, 0, STATERR_INVALID_HEADER, "pfx: This is not a VEXO save file" },
		{ 8, 3, nullptr, 0, STATERR_INVALID_HEADER, "pfx: Wrong version in save file (version 3, expected 2)" },
		{ -1, 0, "bar", 0, STATERR_INVALID_HEADER, "pfx: 'File is not a valid savestate file for game 'bar'." },
		{ -1, 0, "foo", 0x9abcdef0, STATERR_INVALID_HEADER, "pfx: Incompatible save file (signature 12345678, expected 9abcdef0)" },
		// no name and no signature: any header of the right magic and version
		{ 10, 'x', nullptr, 0, STATERR_NONE, "" },
		// the flags byte is not examined
		{ 9, 0xff, "foo", 0x12345678, STATERR_NONE, "" },
	};
	for (const header_case &c : cases)
	{
		u8 header[32];
		std::memcpy(header, good, sizeof(header));
		if (c.offset >= 0)
			header[c.offset] = c.value;
		// The receiver appends, so a check that reported twice would not match, and one that
		// passes must leave the text empty.
		std::string message;
		save_error const err = save_manager::validate_header(header, c.gamename, c.signature,
				[&message] (const std::string &text) { message += text; }, "pfx: ");
		EXPECT_EQ(c.expected, err) << c.message;
		EXPECT_EQ(c.message, message);
	}
	// without a receiver the check still fails
	EXPECT_EQ(STATERR_INVALID_HEADER, save_manager::validate_header(good, "bar", 0, save_manager::error_func(), nullptr));
}

TEST(StateFiles, CheckFileOfAShortFile)
{
	state_rig rig;
	std::string const good = rig.dir() / "good.sta";
	ASSERT_EQ(STATERR_NONE, write_state(rig, good));
	std::string const path = rig.dir() / "short.sta";
	// One byte less than a header, the longest file that still fails for want of one.
	put_bytes(path, state_file_bytes(good).substr(0, 31));

	for (const std::string *name : { &path, &good })
	{
		emu_file file(OPEN_FLAG_READ);
		ASSERT_EQ(osd_file::error::NONE, file.open(*name));
		std::string message;
		// Both files go through the same call, the whole one to show that the message comes from
		// the length and not from the way the check is made.
		save_error const err = save_manager::check_file(rig.machine(), file, "testsys", [&message] (const std::string &text) { message += text; });
		if (name == &path)
		{
			EXPECT_EQ(STATERR_READ_ERROR, err);
			EXPECT_EQ("Could not read VEXO save file header", message);
		}
		else
		{
			EXPECT_EQ(STATERR_NONE, err);
			EXPECT_EQ("", message);
		}
	}
}

TEST(StateFiles, FailedLoadsLeaveEveryEntryAsItWas)
{
	state_rig rig;
	std::string const path = rig.state_path("1");
	rig.machine().immediate_save("1");
	ASSERT_EQ(std::vector<std::string>{ "State successfully saved." }, rig.popups());
	std::string const good = state_file_bytes(path);
	// Guards the offsets used below: byte 40 has to lie in the compressed data, and cutting six
	// bytes must not reach the header.
	ASSERT_GT(good.size(), 48U);

	std::string corrupt = good;
	corrupt[40] = char(corrupt[40] ^ 0xff);
	std::string signature = good;
	// Byte 29 is the second byte of the signature, so magic, version and name still fit and only
	// the signature differs.
	signature[29] = char(signature[29] ^ 0x01);
	std::string magic = good;
	magic[0] = 'X';
	// a complete stream holding one byte more than the body, made by Python
	put_bytes(rig.dir() / "body.bin", rig.body());
	// The extra byte is added before compressing, so the stream is valid and its checksum right;
	// only the length of the body gives it away.
	vexo_test::command_result const longer = vexo_test::run("python3 -c " + vexo_test::quote(
			"import sys, zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1], 'rb').read() + b'x', 6))") + ' ' + vexo_test::quote(rig.dir() / "body.bin"));
	ASSERT_TRUE(longer.ok());

	const char *const read_error = "Error: Unable to load state due to a read error (file is likely corrupt).";
	const char *const header_error = "Error: Unable to load state due to an invalid header. Make sure the save state is correct for this machine.";
	struct load_case
	{
		const char *what;
		std::string contents;
		const char *popup;
	};
	// Cutting six bytes removes the four-byte checksum and the last two bytes of compressed data.
	// A length of 33 leaves the header and one byte of stream, and 31 not even a header.
	load_case const cases[] = {
		{ "truncated body", good.substr(0, good.size() - 6), read_error },
		{ "cut after the header", good.substr(0, 33), read_error },
		{ "short header", good.substr(0, 31), read_error },
		{ "corrupt stream", corrupt, read_error },
		{ "longer body", good.substr(0, 32) + longer.output, read_error },
		{ "wrong signature", signature, header_error },
		{ "wrong magic", magic, header_error },
	};
	// The live values now differ from those in the file, so a load that stored even part of the
	// body before failing would change body().
	rig.scramble();
	std::string const before = rig.body();
	for (const load_case &c : cases)
	{
		put_bytes(path, c.contents);
		rig.popups().clear();
		rig.machine().immediate_load("1");
		EXPECT_EQ(std::vector<std::string>{ c.popup }, rig.popups()) << c.what;
		EXPECT_EQ(before, rig.body()) << c.what;
		EXPECT_EQ(0, rig.postloads) << c.what;
	}

	// The same slot with the good bytes loads, which shows that the contents caused the failures
	// and that they left nothing behind to block a later load.
	put_bytes(path, good);
	rig.popups().clear();
	rig.machine().immediate_load("1");
	EXPECT_EQ(std::vector<std::string>{ "State successfully loaded." }, rig.popups());
	EXPECT_EQ(1, rig.postloads);
	EXPECT_NE(before, rig.body());
}

// A file of ours taken by another system or written in another format
// version says which, on the error channel and in the pop-up; a header that
// is merely wrong keeps the general text.
TEST(StateFiles, AStateOfAnotherSystemOrVersionSaysWhich)
{
	// Kept outside the block, so that the other system's machine is gone before the rig under test
	// starts.
	std::string other_system;
	{
		state_rig other("othersys");
		other.machine().immediate_save("1");
		ASSERT_EQ(std::vector<std::string>{ "State successfully saved." }, other.popups());
		other_system = state_file_bytes(other.state_path("1"));
	}
	state_rig rig;
	std::string const path = rig.state_path("1");
	rig.machine().immediate_save("1");
	std::string const good = state_file_bytes(path);
	ASSERT_EQ(good.size(), other_system.size());

	// Overwrites bytes in a copy of the good file without changing its length, so each case
	// differs from a loadable file in the named bytes alone.
	auto const with = [&good] (std::size_t offset, const std::string &bytes) { std::string result = good; result.replace(offset, bytes.size(), bytes); return result; };
	const std::string header_error = "Error: Unable to load state due to an invalid header. Make sure the save state is correct for this machine.";
	struct load_case
	{
		const char *what;
		std::string contents;
		std::string reason;
		std::string popup;
	};
	const std::string system = "a state of system othersys, not of testsys";
	const std::string version = "a state of format version 1, where this program reads version 2";
	const std::string general = "not a state of this machine (invalid header)";
	// The version is judged before the system, so a file wrong in both reports the version.
	// Eighteen characters fill bytes 10 to 27 with no terminating zero and must still be read
	// correctly. A name that is empty or not printable is not quoted; the general text stands in
	// for it.
	load_case const cases[] = {
		{ "another system", other_system, system, header_error + "\nThe file is " + system + "." },
		{ "a name of 18 characters", with(10, "a_system_of_18_chr"), "a state of system a_system_of_18_chr, not of testsys", header_error + "\nThe file is a state of system a_system_of_18_chr, not of testsys." },
		{ "another format version", with(8, std::string(1, '\x01')), version, header_error + "\nThe file is " + version + "." },
		{ "another version of another system", with(8, std::string(1, '\x01')).replace(10, 8, "othersys"), version, header_error + "\nThe file is " + version + "." },
		{ "another layout", with(28, "\x01\x02\x03\x04"), general, header_error },
		{ "another magic", with(0, "VEXOSAVF"), general, header_error },
		{ "an unreadable system name", with(10, std::string("\x01\xfe", 2)), general, header_error },
		{ "no system name", with(10, std::string(18, '\0')), general, header_error },
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		put_bytes(path, c.contents);
		rig.scramble();
		// Taken after the scramble in every pass, because scrambling twice would otherwise bring
		// back older values.
		std::string const before = rig.body();
		rig.popups().clear();
		// Starts just before the load, so it holds the text of this load and nothing from the
		// saves before it.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		rig.machine().immediate_load("1");
		EXPECT_EQ("Could not load state " + path + ": " + c.reason + "\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(std::vector<std::string>{ c.popup }, rig.popups());
		EXPECT_EQ(before, rig.body());
		EXPECT_EQ(0, rig.postloads);
	}

	// the next good load says nothing of the last one
	put_bytes(path, good);
	rig.popups().clear();
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	rig.machine().immediate_load("1");
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(std::vector<std::string>{ "State successfully loaded." }, rig.popups());
	EXPECT_EQ("", rig.save().last_error());
}

// The notes follow the deflated body, where a reader that knows none ends
// the file; a file without them, as older ones are, loads as before, and
// notes that do not read are said while the entries load.
TEST(StateFiles, NotesFollowTheBodyAndFilesWithoutThemLoad)
{
	state_rig rig("testsys", machine_flags::SUPPORTS_SAVE, true);
	std::string const path = rig.state_path("slot");
	std::string const original = rig.body();
	std::string const noted = saved_then_scrambled(rig);
	// Builds the expected tail from the note's name and text. Cutting it from the saved file gives
	// a file that ends with its body.
	std::vector<u8> const notes = save_manager::notes_bytes({ { "rig", rig.note_text } });
	std::string const tail(notes.begin(), notes.end());
	ASSERT_TRUE(noted.ends_with(tail));
	std::string const older = noted.substr(0, noted.size() - tail.size());
	// zlib's own reading of the stream ends where the notes begin
	EXPECT_EQ(tail, after_stream(noted, original.size()));

	// Keeps the first eight bytes, sets the four-byte count to 2 and repeats the single note that
	// starts at byte 12. The length is given for the count because the literal contains zero
	// bytes.
	std::string const twice = tail.substr(0, 8) + std::string("\x02\0\0\0", 4) + tail.substr(12) + tail.substr(12);
	struct load_case
	{
		const char *what;
		std::string contents;
		std::vector<std::string> heard;
		std::string fault;
	};
	// One fault discards the notes as a whole: with a stray byte at the end, the complete note
	// before it is not handed over either. The last case is past the limit by the length of the
	// valid tail.
	load_case const cases[] = {
		{ "its notes", noted, { rig.note_text }, "" },
		{ "no notes", older, { }, "" },
		{ "a byte past them", noted + 'x', { }, "1 byte after the notes" },
		{ "its notes cut", noted.substr(0, noted.size() - 1), { }, "note 1 of 1 is cut short" },
		{ "bytes that are not notes", older + "junk", { }, "4 bytes after the body, not notes" },
		{ "a note twice", older + twice, { }, "two notes of one name" },
		{ "more than the notes may be", older + tail + std::string(save_manager::NOTES_LIMIT, '\0'), { }, "more than 65536 bytes after the body" },
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		put_bytes(path, c.contents);
		rig.scramble();
		rig.heard.clear();
		rig.popups().clear();
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		rig.machine().immediate_load("slot");
		// Holds for faulty notes too, since they do not decide whether the entries load.
		EXPECT_EQ(original, rig.body());
		EXPECT_EQ(c.heard, rig.heard);
		EXPECT_EQ(std::vector<std::string>{ "State successfully loaded." }, rig.popups());
		EXPECT_EQ(c.fault, rig.save().notes_fault());
		std::string const said = c.fault.empty() ? std::string() : "State " + path + ": its notes do not read (" + c.fault + "); loaded without them\n";
		// The two channels are joined, so a line that appeared on both, or an extra one on either,
		// would fail the comparison.
		EXPECT_EQ(said, capture.text(OSD_OUTPUT_CHANNEL_WARNING) + capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}

	// a system without notes writes none
	state_rig plain;
	// The order in which the two arguments are evaluated does not matter, as scrambling changes
	// values but not the size of the body.
	EXPECT_EQ("", after_stream(saved_then_scrambled(plain), plain.body().size()));
}

TEST(StateFiles, FailedStreamLoadsLeaveEveryEntryAsItWas)
{
	state_rig rig;
	std::ostringstream out;
	ASSERT_EQ(STATERR_NONE, rig.save().write_stream(out));
	rig.scramble();
	std::string const before = rig.body();
	// Everything but the last byte is there, so a load that stored values as they arrived would
	// have changed nearly all entries before noticing.
	std::istringstream truncated(out.str().substr(0, out.str().size() - 1));
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_stream(truncated));
	std::istringstream empty("");
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_stream(empty));
	EXPECT_EQ(before, rig.body());
	EXPECT_EQ(0, rig.postloads);
}


TEST(StateFiles, FailedSavesKeepThePreviousFile)
{
	struct save_case
	{
		const char *what;
		const char *popup;
	};
	save_case const cases[] = {
		{ "write error", "Error: Unable to save state due to a write error. Verify there is enough disk space." },
		{ "illegal registrations", "Error: Unable to save state due to illegal registrations. See error.log for details." },
		{ "read-only file", "Error: Failed to open file for save operation." },
		{ "read-only folder", "Error: Failed to open file for save operation." },
	};
	for (const save_case &c : cases)
	{
		std::string const what = c.what;
		// late entries are fatal for systems that support saving
		state_rig rig("testsys", (what == "illegal registrations") ? machine_flags::NONE : machine_flags::SUPPORTS_SAVE);
		std::string const path = rig.state_path("slot");
		// Gives each case a complete file to lose. The values have changed since, so a save that
		// went through would not leave the same bytes.
		std::string const previous = saved_then_scrambled(rig);
		ASSERT_FALSE(previous.empty());

		if (what == "write error")
		{
			// Leaves room for the 32-byte header and a little of the body, so the save fails part
			// way. The braces end the limit's lifetime before the checks below.
			emu_test::file_size_limit const limit(40);
			rig.machine().immediate_save("slot");
		}
		else if (what == "illegal registrations")
		{
			static u32 late;
			// Returns here because this rig was made without save support; the refused entry is
			// counted, and the save then declines because of that count.
			rig.save().save_memory(nullptr, "late", nullptr, 0, "value", &late, 4);
			rig.machine().immediate_save("slot");
		}
		else if (what == "read-only file")
		{
			// A rename needs no write permission on the file it replaces, so the save has to
			// respect the file's own mode for this to fail. The mode is put back afterwards.
			chmod(path.c_str(), 0444);
			rig.machine().immediate_save("slot");
			chmod(path.c_str(), 0644);
		}
		else
		{
			// Permission bits do not keep root from creating files in a folder, so this case would
			// save successfully there.
			if (geteuid() == 0)
				continue;
			std::string const folder = rig.dir() / "testsys";
			// Without write permission no new file can be created beside the old one. The mode is
			// restored at once, since the temporary folder could not be emptied otherwise.
			chmod(folder.c_str(), 0555);
			rig.machine().immediate_save("slot");
			chmod(folder.c_str(), 0755);
		}
		EXPECT_EQ(std::vector<std::string>{ c.popup }, rig.popups()) << c.what;
		EXPECT_EQ(previous, state_file_bytes(path)) << c.what;
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path)) << c.what;
	}
}

TEST(StateFiles, ASaveTheHostCutsShortNamesTheFileAndTheReason)
{
	state_rig rig;
	std::string const path = rig.state_path("slot");
	std::string const previous = saved_then_scrambled(rig);
	ASSERT_FALSE(previous.empty());

	// Half the size of the finished file makes the write fail in the middle. The text the function
	// returns comes back in the report, with the error line first and the pop-ups after it.
	emu_test::child_report const report = emu_test::run_with_file_size_limit(previous.size() / 2, [&rig] {
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		rig.machine().immediate_save("slot");
		std::string text = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		for (const std::string &popup : rig.popups())
			text += popup + '\n';
		return text;
	});
	ASSERT_TRUE(report.exited) << report.text;
	// EFBIG is what a write past the file size limit gives. strerror supplies the host's own
	// wording, so the test does not depend on it.
	EXPECT_EQ("Error writing " + path + ": " + std::strerror(EFBIG) + "\n"
			"Error: Unable to save state due to a write error. Verify there is enough disk space.\n", report.text);
	EXPECT_EQ(previous, state_file_bytes(path));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path));
}

TEST(StateFiles, AGoodSaveReplacesTheFileInOneRename)
{
	state_rig rig;
	std::string const path = rig.state_path("slot");
	rig.machine().immediate_save("slot");
	struct stat first{};
	ASSERT_EQ(0, stat(path.c_str(), &first));
	std::string const previous = state_file_bytes(path);

	rig.scramble();
	rig.machine().immediate_save("slot");
	struct stat second{};
	ASSERT_EQ(0, stat(path.c_str(), &second));
	// A different inode means that a new file took the name, rather than the old one being
	// rewritten in place. The old file still exists while the new one is written, so its number
	// cannot be reused.
	EXPECT_NE(first.st_ino, second.st_ino);
	EXPECT_NE(previous, state_file_bytes(path));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path));
	EXPECT_EQ((std::vector<std::string>{ "State successfully saved.", "State successfully saved." }), rig.popups());
}

TEST(StateFiles, SavesOfUnsupportedSystemsWarn)
{
	state_rig rig("testsys", machine_flags::NONE);
	rig.machine().immediate_save("slot");
	// The lack of official support is a warning added to the success message, in the same pop-up;
	// it does not stop the save.
	EXPECT_EQ(std::vector<std::string>{ "State successfully saved.\nWarning: Save states are not officially supported for this machine." }, rig.popups());
}

TEST(StateFileNames, RelativeNamesGoUnderTheStateFolder)
{
	state_rig rig;
	struct name_case
	{
		const char *name;
		const char *statename;
		const char *expected;
		bool searched;
	};
	// "%g" stands for the system name. An extension in the pattern is dropped before the slot name
	// is added: "states/%g.old" with "1" gives "states/testsys/1.sta". An absolute path is taken
	// as it is, and "/tmp/x" gets no ".sta".
	name_case const cases[] = {
		{ "1", "%g", "testsys/1.sta", true },
		{ "auto", "%g", "testsys/auto.sta", true },
		{ "1", "states/%g.old", "states/testsys/1.sta", true },
		{ "/tmp/x.sta", "%g", "/tmp/x.sta", false },
		{ "/tmp/x", "%g", "/tmp/x", false },
	};
	for (const name_case &c : cases)
	{
		rig.options().set_value(OPTION_STATENAME, c.statename, 151);
		// Starts as a non-null mark, so the null expected for absolute paths must have been set by
		// the call.
		const char *searchpath = "unset";
		EXPECT_EQ(c.expected, rig.machine().compose_saveload_filename(c.name, &searchpath)) << c.name;
		if (c.searched)
			EXPECT_STREQ(rig.options().state_directory(), searchpath);
		else
			EXPECT_EQ(nullptr, searchpath);
	}
}

TEST(StateFileNames, OnlyPlainSlotNamesFromOutside)
{
	struct plain_case
	{
		const char *name;
		bool plain;
	};
	// The two long names have 32 and 33 characters, the last length accepted and the first
	// refused. Dots, slashes, backslashes, spaces and bytes beyond ASCII are refused wherever they
	// stand, which also rules out "..".
	plain_case const cases[] = {
		{ "1", true }, { "auto", true }, { "Slot_9-b", true }, { "abcdefghijklmnopqrstuvwxyz012345", true },
		{ "", false }, { "abcdefghijklmnopqrstuvwxyz0123456", false }, { "..", false }, { "../x", false },
		{ "/tmp/x", false }, { "a/b", false }, { "a.sta", false }, { "a b", false }, { "a\\b", false }, { "caf\xc3\xa9", false },
	};
	for (const plain_case &c : cases)
		EXPECT_EQ(c.plain, running_machine::is_plain_state_name(c.name)) << c.name;
	// The length is explicit because a view made from the literal alone would stop at the zero
	// byte and see just "a", which is a plain name.
	EXPECT_FALSE(running_machine::is_plain_state_name(std::string_view("a\0b", 3)));
}
