// Save states of the Tecmo ZN-1 root "coh1002m" running the test BIOS, with
// patched entries: a load either fails, or the machine runs on from what it
// loaded (post-load code, CPU, GPU, SPU, MDEC, timers and sound streams)
// without crashing, hanging, reading or writing out of bounds or growing
// without bound. The machine is started once: the next input's load replaces
// every entry and runs the post-load code, as loading a baseline back would,
// and a refused load changes nothing.
//
// Input: a selector byte (the baseline state by its low bits; bit 7 marks
// the state's values as stored most significant byte first; bit 6 loads the
// state as a state file opened by path, its body deflated after the header,
// instead of from memory), then patches to the end:
//   u8 kind: bit 0 clear picks the entry by number, u16 number modulo the
//            entries that hold bytes; bit 0 set names it, the full entry name
//            up to a newline (a name no entry has skips the patch)
//   u32 offset into the entry's bytes, modulo their count
//   u8 length, then that many bytes, cut at the entry's end
// Picking by number lands most patches in the small entries (registers,
// counters, timers), since far more entries are small than large.
#include "fuzz_support.h"

#include "device/mconfig.h"
#include "machine/config.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/save.h"
#include "video/video.h"

#include "../tests/emu/machine_access.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

// the key the boot checks put in the set; the BIOS answers with any key
constexpr u8 s_key[8] = { 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93 };
constexpr int BASELINE_COUNT = 4;
// emulated time between baselines, and how long a loaded state runs
const attotime BASELINE_SPACING = attotime::from_msec(400);
const attotime RUN_AFTER_LOAD = attotime::from_msec(35);

struct entry_span
{
	std::string name;
	std::size_t offset;
	std::size_t bytes;
};

// The real system from the driver list over a folder set in the scratch
// directory, started as the run starts it, with registration closed.
class znstate_fixture
{
public:
	znstate_fixture()
	{
		std::ifstream file(VEXO_ZN_TEST_BIOS, std::ios::binary);
		std::vector<char> const bios((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		if (bios.size() != 0x80000)
		{
			std::fprintf(stderr, "fuzz_znstate: no 512 KB test BIOS at %s\n", VEXO_ZN_TEST_BIOS);
			std::abort();
		}
		std::string const folder = vexo_fuzz::scratch_directory() + "/roms";
		std::filesystem::create_directories(folder + "/coh1002m");
		std::filesystem::create_directories(vexo_fuzz::scratch_directory() + "/state");
		vexo_fuzz::write_scratch_file("roms/coh1002m/m534002c-61.ic353", bios.data(), bios.size());
		vexo_fuzz::write_scratch_file("roms/coh1002m/mg01.ic652", s_key, sizeof(s_key));
		m_options.set_value(OPTION_MEDIAPATH, folder, 100);
		m_options.set_value(OPTION_NVRAM_DIRECTORY, vexo_fuzz::scratch_directory() + "/nvram", 100);
		m_options.set_value(OPTION_CFG_DIRECTORY, vexo_fuzz::scratch_directory() + "/cfg", 100);
		m_options.set_value(OPTION_THROTTLE, "0", 100);

		m_config = std::make_unique<machine_config>(driver_list::driver(std::size_t(driver_list::find("coh1002m"))), m_options);
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		running_machine &machine = *m_machine;
		emu_test::machine_access::start(machine);
		machine.configuration().load_settings();
		machine.save().allow_registration(false);
		machine.nvram_load();
		emu_test::machine_access::soft_reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		machine.video().set_throttled(false);

		save_manager &save = machine.save();
		std::size_t offset = save_manager::HEADER_SIZE;
		void *base;
		u32 size, count, blocks, stride;
		for (int item = 0; const char *const name = save.indexed_item(item, base, size, count, blocks, stride); ++item)
		{
			std::size_t const bytes = std::size_t(size) * count * blocks;
			if (bytes)
				m_entries.push_back(entry_span{ name, offset, bytes });
			offset += bytes;
		}

		for (int n = 0; n < BASELINE_COUNT; ++n)
		{
			run_for(BASELINE_SPACING);
			m_baselines.emplace_back(save.state_size());
			if (save.write_buffer(m_baselines.back().data(), m_baselines.back().size()) != STATERR_NONE)
				std::abort();
		}
	}

	running_machine &machine() { return *m_machine; }
	const std::vector<u8> &baseline(std::size_t n) const { return m_baselines[n % m_baselines.size()]; }
	const std::vector<entry_span> &entries() const { return m_entries; }

	const entry_span *named(std::string_view name) const
	{
		auto const found = std::find_if(m_entries.begin(), m_entries.end(), [name] (const entry_span &e) { return e.name == name; });
		return (found != m_entries.end()) ? &*found : nullptr;
	}

	// A fatal error ends a real run with a message: here it ends the input.
	void run_for(const attotime &duration)
	{
		attotime const target = m_machine->time() + duration;
		try
		{
			while (m_machine->time() < target)
				emu_test::machine_access::main_loop_iteration(*m_machine);
		}
		catch (emu_fatalerror &)
		{
		}
	}

private:
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	std::vector<entry_span> m_entries;
	std::vector<std::vector<u8> > m_baselines;
};

// A baseline's copy that inputs patch in place: the bytes patched go back to
// the baseline's after the input, instead of a copy of the whole state (some
// megabytes) per input.
class patched_state
{
public:
	explicit patched_state(const std::vector<u8> &baseline) : m_baseline(baseline), m_state(baseline) { }

	std::vector<u8> &state() { return m_state; }
	// whether a patch changed a byte, or the byte order
	bool changed() const { return m_changed; }

	void patch(std::size_t offset, std::string_view bytes)
	{
		m_changed = m_changed || std::memcmp(m_state.data() + offset, bytes.data(), bytes.size());
		std::memcpy(m_state.data() + offset, bytes.data(), bytes.size());
		m_spans.emplace_back(offset, bytes.size());
	}

	void flip()
	{
		m_state[9] |= save_manager::SS_MSB_FIRST;
		m_changed = m_changed || (m_state[9] != m_baseline[9]);
		m_spans.emplace_back(9, 1);
	}

	void restore()
	{
		for (const auto &[offset, length] : m_spans)
			std::memcpy(m_state.data() + offset, m_baseline.data() + offset, length);
		m_spans.clear();
		m_changed = false;
	}

private:
	const std::vector<u8> &m_baseline;
	std::vector<u8> m_state;
	std::vector<std::pair<std::size_t, std::size_t> > m_spans;
	bool m_changed = false;
};

void apply_patches(const znstate_fixture &fixture, vexo_fuzz::input_cursor &input, patched_state &state)
{
	const std::vector<entry_span> &entries = fixture.entries();
	while (!input.empty())
	{
		const entry_span *entry;
		if (input.take_u8() & 1)
			entry = fixture.named(input.take_line());
		else
			entry = &entries[input.take_u16() % entries.size()];
		u32 const offset = input.take_u32();
		std::string_view const bytes = input.take_bytes(input.take_u8());
		if (!entry || bytes.empty())
			continue;
		std::size_t const start = offset % entry->bytes;
		std::size_t const length = std::min(bytes.size(), entry->bytes - start);
		state.patch(entry->offset + start, bytes.substr(0, length));
	}
}

// The state as the program writes a state file: the header, then the body
// as one zlib stream; loaded through the file layer by path.
save_error load_through_file(save_manager &save, const std::vector<u8> &state)
{
	uLongf packed_size = compressBound(uLong(state.size() - save_manager::HEADER_SIZE));
	std::vector<u8> file_bytes(save_manager::HEADER_SIZE + packed_size);
	std::memcpy(file_bytes.data(), state.data(), save_manager::HEADER_SIZE);
	if (compress2(file_bytes.data() + save_manager::HEADER_SIZE, &packed_size, state.data() + save_manager::HEADER_SIZE,
			uLong(state.size() - save_manager::HEADER_SIZE), 1) != Z_OK)
		std::abort();
	file_bytes.resize(save_manager::HEADER_SIZE + packed_size);
	vexo_fuzz::write_scratch_file("state/input.sta", file_bytes.data(), file_bytes.size());

	emu_file file(vexo_fuzz::scratch_directory() + "/state", OPEN_FLAG_READ);
	VEXO_FUZZ_CHECK(file.open("input.sta") == osd_file::error::NONE);
	return save.read_file(file);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static znstate_fixture fixture;
	if (!size)
		return 0;
	save_manager &save = fixture.machine().save();

	vexo_fuzz::input_cursor input(data, size);
	u8 const selector = input.take_u8();
	static std::vector<std::unique_ptr<patched_state> > work;
	while (work.size() < BASELINE_COUNT)
		work.push_back(std::make_unique<patched_state>(fixture.baseline(work.size())));
	patched_state &patched = *work[(selector & 0x7f) % BASELINE_COUNT];
	if (selector & 0x80)
		patched.flip();
	apply_patches(fixture, input, patched);

	std::vector<u8> &state = patched.state();
	save_error const loaded = (selector & 0x40) ? load_through_file(save, state) : save.read_buffer(state.data(), state.size());
	// an unpatched state loads, from memory and from its file alike
	VEXO_FUZZ_CHECK((loaded == STATERR_NONE) || patched.changed());
	patched.restore();
	if (loaded == STATERR_NONE)
		fixture.run_for(RUN_AFTER_LOAD);
	return 0;
}
