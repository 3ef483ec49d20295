// State files, streams and buffers read from arbitrary bytes: a load either
// succeeds or leaves every entry exactly as it was.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "machine/fileio.h"
#include "machine/save.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct state_fixture
{
	state_fixture()
	{
		save_manager &save = empty.machine->save();
		save.save_memory(nullptr, "fuzz", nullptr, 0, "bytes", bytes, 1, sizeof(bytes));
		save.save_memory(nullptr, "fuzz", nullptr, 0, "words", words, 4, 4, 2, 8);
		save.save_memory(nullptr, "fuzz", nullptr, 0, "wide", &wide, 8);
		save.register_note("fuzz", [] () { return std::string("noted"); }, [this] (std::string_view text) { heard = text; });
		save.allow_registration(false);
	}

	std::string snapshot() const
	{
		return std::string(reinterpret_cast<const char *>(bytes), sizeof(bytes))
				+ std::string(reinterpret_cast<const char *>(words), sizeof(words))
				+ std::string(reinterpret_cast<const char *>(&wide), sizeof(wide));
	}

	vexo_fuzz::empty_machine empty;
	u8 bytes[5] = { };
	u32 words[16] = { };
	u64 wide = 0;
	std::string heard;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static state_fixture fixture;
	save_manager &save = fixture.empty.machine->save();

	if (size >= save_manager::HEADER_SIZE)
		(void)save_manager::validate_header(data, "___empty", 0x12345678, [] (const std::string &) { }, "fuzz: ");

	// the notes after a file's body, read back as they are written
	save_manager::note_list notes;
	bool const notes_read = save_manager::parse_notes(data, size, notes).empty();
	if (notes_read && size)
	{
		std::vector<u8> const again = save_manager::notes_bytes(notes);
		VEXO_FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
	}

	// the buffer form, at the state's own size
	std::vector<u8> buffer(save.state_size(), 0);
	std::memcpy(buffer.data(), data, std::min(size, buffer.size()));
	std::string before = fixture.snapshot();
	if (save.read_buffer(buffer.data(), buffer.size()) != STATERR_NONE)
		VEXO_FUZZ_CHECK(before == fixture.snapshot());

	before = fixture.snapshot();
	std::istringstream stream(std::string(reinterpret_cast<const char *>(data), size));
	if (save.read_stream(stream) != STATERR_NONE)
		VEXO_FUZZ_CHECK(before == fixture.snapshot());

	// the file form as given, with the input's body behind a header that
	// passes, so that the inflating reader is reached, and with the input
	// as the notes behind a good body
	std::string headed(reinterpret_cast<const char *>(data), size);
	std::vector<u8> good(save.state_size());
	VEXO_FUZZ_CHECK(save.write_buffer(good.data(), good.size()) == STATERR_NONE);
	u8 const flags = (size > 9) ? data[9] : 0;
	if (headed.size() < save_manager::HEADER_SIZE)
		headed.resize(save_manager::HEADER_SIZE, '\0');
	std::memcpy(headed.data(), good.data(), save_manager::HEADER_SIZE);
	headed[9] = char(flags);
	uLongf packed_size = compressBound(uLong(good.size() - save_manager::HEADER_SIZE));
	std::string noted(save_manager::HEADER_SIZE + packed_size, '\0');
	std::memcpy(noted.data(), good.data(), save_manager::HEADER_SIZE);
	if (compress2(reinterpret_cast<Bytef *>(noted.data()) + save_manager::HEADER_SIZE, &packed_size, good.data() + save_manager::HEADER_SIZE,
			uLong(good.size() - save_manager::HEADER_SIZE), 6) != Z_OK)
		std::abort();
	noted.resize(save_manager::HEADER_SIZE + packed_size);
	noted.append(reinterpret_cast<const char *>(data), size);
	for (const std::string &contents : { std::string(reinterpret_cast<const char *>(data), size), headed })
	{
		before = fixture.snapshot();
		std::string const path = vexo_fuzz::write_scratch_file("state.sta", contents.data(), contents.size());
		emu_file file(OPEN_FLAG_READ);
		if (file.open(path) != osd_file::error::NONE)
			continue;
		if (save.read_file(file) != STATERR_NONE)
			VEXO_FUZZ_CHECK(before == fixture.snapshot());
		(void)save_manager::check_file(*fixture.empty.machine, file, "___empty", save_manager::error_func());
	}

	// a good body loads whatever follows it, the notes heard only when they read
	fixture.heard.clear();
	std::string const path = vexo_fuzz::write_scratch_file("state.sta", noted.data(), noted.size());
	emu_file file(OPEN_FLAG_READ);
	if (file.open(path) == osd_file::error::NONE)
	{
		VEXO_FUZZ_CHECK(save.read_file(file) == STATERR_NONE);
		VEXO_FUZZ_CHECK(save.notes_fault().empty() == notes_read);
		auto const fuzz_note = std::find_if(notes.begin(), notes.end(), [] (const auto &note) { return note.first == "fuzz"; });
		VEXO_FUZZ_CHECK(fixture.heard == ((notes_read && fuzz_note != notes.end()) ? fuzz_note->second : std::string()));
	}
	return 0;
}
