// The floppy drive's flux access: next transitions over a PC MFM track and a
// fully weak one, a write of 50,000 transitions over a 100,000-cell track;
// mounting a 1,440 KiB MFI disk against reading and inflating the same file;
// loading a 10-minute 44.1 kHz stereo WAV tape against reading the same
// bytes and converting its frames; and the cassette's and drive sound's
// stream updates, which must not allocate.
#include "bench_allocations.h"

#include "imagedev/cassette.h"
#include "imagedev/floppy.h"

#include "cassimg.h"
#include "mfi_dsk.h"
#include "wavfile.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// named, as benchmark sources are compiled in batches
namespace floppy_drive_bench {
namespace {

// Builds the workloads and the machine that the drive and cassette benchmarks share. The two path
// functions write their image file on first use and hand back the same name afterwards, so
// building it stays outside the timed loops as long as the call comes before them. Benchmarks that
// need devices create a floppy_system, which starts a small machine and exposes its drive and
// deck, then load an image and drive the device directly. The two comparisons add up their own
// clock spans and report baseline time over load time as "ratio", so a higher figure favours the
// loader.
const floppy_format_type mfi_formats[] = { FLOPPY_MFI_FORMAT, nullptr };

std::string scratch(const char *name)
{
	return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name;
}

// a 1,440 KiB disk: 80 cylinders of two PC MFM tracks of 18 sectors
const std::string &disk_path()
{
	// The static's initialiser runs once per process, so later callers get the name without the
	// image being built again.
	static const std::string path = [] {
		const std::string name = scratch("vexo_floppy_drive_bench.mfi");
		floppy_image image(84, 2, floppy_image::FORM_35);
		mfi_format mfi;
		std::vector<u8> data(512 * 18);
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
			{
				// The track and head number are mixed into each byte so that tracks differ: byte 0
				// is 0 on track 0 head 0, and 3 on track 1 head 0.
				for (std::size_t i = 0; i < data.size(); ++i)
					data[i] = u8((i * 29) ^ (i >> 7) ^ std::size_t(track * 3 + head));
				std::vector<floppy_image_format_t::desc_pc_sector> sectors;
				// Sector numbers start at 1, and size code 2 stands for 128 << 2 = 512 bytes. The
				// descriptors point into data, which the next track overwrites, so the track has
				// to be built before the loop goes round.
				for (int s = 0; s < 18; ++s)
					sectors.push_back({ u8(track), u8(head), u8(s + 1), 2, 512, data.data() + (512 * s), false, false });
				mfi.build_pc_track_mfm(track, head, &image, 200000, 18, sectors.data(), 84, 80, 50, 22);
			}
		std::FILE *const f = std::fopen(name.c_str(), "wb");
		// The noclose procs leave the FILE with this function, whose fclose also flushes the image
		// before the path is handed out.
		io_generic io{ &stdio_ioprocs_noclose, f, 0xff };
		mfi.save(&io, &image);
		std::fclose(f);
		return name;
	}();
	return path;
}

// 10 minutes of 44,100 Hz 16-bit stereo
constexpr std::size_t WAV_FRAMES = 600 * 44100;

const std::string &wav_path()
{
	static const std::string path = [] {
		const std::string name = scratch("vexo_floppy_drive_bench.wav");
		std::ofstream out(name, std::ios::binary | std::ios::trunc);
		// Writes the low byte first whatever the host's order: le(44100, 4) puts out 44 AC 00 00
		// in hex.
		auto le = [&out] (u32 value, int bytes) { for (int i = 0; i < bytes; ++i) out.put(char(u8(value >> (8 * i)))); };
		const u32 data_size = u32(WAV_FRAMES * 4);
		out.write("RIFF", 4);
		// The RIFF size leaves out its own first eight bytes, so of the 44-byte header 36 are
		// counted along with the data.
		le(data_size + 36, 4);
		out.write("WAVEfmt ", 8);
		// The format chunk holds 16 bytes: PCM, two channels, the frame rate, 176,400 bytes a
		// second, 4 bytes a frame and 16 bits a sample. These have to agree with WAV_FRAMES * 4
		// above.
		le(16, 4); le(1, 2); le(2, 2); le(44100, 4); le(44100 * 4, 4); le(4, 2); le(16, 2);
		out.write("data", 4);
		le(data_size, 4);
		// One second of sound, 176,400 bytes, is made once and written 600 times, which gives
		// exactly the 105,840,000 bytes declared in the header. The stream closes when the lambda
		// returns, before a caller can see the path.
		std::vector<char> block(4 * 44100);
		for (std::size_t i = 0; i < block.size(); ++i)
			block[i] = char((i * 7) ^ (i >> 9));
		for (int s = 0; s < 600; ++s)
			out.write(block.data(), std::streamsize(block.size()));
		return name;
	}();
	return path;
}

class floppy_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// The tags "0" and "cass" are the ones floppy_system looks up, so they must change
		// together.
		auto &connector = config.device_add<floppy_connector>("0", FLOPPY_CONNECTOR, 0);
		connector.option_add("35hd", FLOPPY_35_HD);
		connector.set_default_option("35hd");
		connector.set_formats(mfi_formats);
		config.device_add("cass", CASSETTE, 0);
	}
};

DEFINE_DRIVER_TYPE(FLOPPY_BENCH_DRIVER, floppy_bench_driver, "benchflop", "Benchmark floppy")

struct floppy_system
{
	// The machine is started and reset before it is marked as running, and only then are the
	// device pointers fetched. Both point to devices owned by the machine configuration and must
	// not outlive this object.
	floppy_system()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		drive = config.root_device().subdevice<floppy_connector>("0")->get_device();
		deck = config.root_device().subdevice<cassette_image_device>("cass");
	}
	// Stops the machine while its members still exist; they are destroyed after this body, in
	// reverse order of declaration.
	~floppy_system() { emu_test::machine_access::stop(machine); }

	// The order of these members matters: config is built from driver and options, and machine
	// from config and manager, so each must come after what it refers to.
	game_driver driver{ FLOPPY_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchflop" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	floppy_image_device *drive = nullptr;
	cassette_image_device *deck = nullptr;
};

// transitions a host second on cylinder 0 (a PC MFM track) or an empty one
void next_transitions(benchmark::State &state, bool weak)
{
	floppy_system system;
	floppy_image_device &drive = *system.drive;
	if (drive.load(disk_path()) != image_init_result::PASS)
	{
		state.SkipWithError("the disk does not mount");
		return;
	}
	// Emptying the cell list after the mount turns track 0, head 0 into the weak case, while the
	// rest of the setup stays the same for both benchmarks.
	if (weak)
		drive.get_image()->get_track_cells(0, 0).clear();
	drive.mon_w(0);
	const attotime start = system.machine.time();
	const attotime stop = start + drive.get_rev_time();
	attotime when = start;
	u64 count = 0;
	// Taken after the mount and the other setup, so that only allocations made from here on count
	// against the check.
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		// Each result is the starting point of the next search, so the loop walks along the track.
		// Once a result reaches the end of the revolution it goes back to start, which keeps the
		// times bounded however many iterations run.
		when = drive.get_next_transition(when);
		if (when >= stop)
			when = start;
		benchmark::DoNotOptimize(when);
		++count;
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(s64(count));
}

void BM_FloppyNextTransitionMfm(benchmark::State &state) { next_transitions(state, false); }
void BM_FloppyNextTransitionWeak(benchmark::State &state) { next_transitions(state, true); }
BENCHMARK(BM_FloppyNextTransitionMfm);
BENCHMARK(BM_FloppyNextTransitionWeak);

// 50,000 transitions written over a track of 100,000 cells
void BM_FloppyWriteFlux(benchmark::State &state)
{
	floppy_system system;
	floppy_image_device &drive = *system.drive;
	if (drive.load(disk_path()) != image_init_result::PASS)
	{
		state.SkipWithError("the disk does not mount");
		return;
	}
	std::vector<u32> track;
	// A cell holds its type in the high bits and its position in the low ones. Positions step by
	// 2000, so the last is 199,998,000, and the type alternates between MG_A and MG_B.
	for (u32 i = 0; i < 100000; ++i)
		track.push_back(((i & 1) ? floppy_image::MG_B : floppy_image::MG_A) | (i * 2000));
	drive.mon_w(0);
	const attotime base = drive.time_next_index();
	std::vector<attotime> times;
	// The times run from 1,000 ns to 199,847,003 ns after base, in rising order and inside the
	// window passed to write_flux. The step of 3,997 ns is just short of two 2,000 ns cells, so
	// the transitions drift against the old cells instead of meeting them at one fixed phase.
	for (u32 i = 0; i < 50000; ++i)
		times.push_back(base + attotime::from_nsec(1000 + (i * 3997)));
	for (auto _ : state)
	{
		// The write changes the track, so the original cells are put back before each one, with
		// the timer paused to keep the copy out of the result.
		state.PauseTiming();
		drive.get_image()->get_track_cells(0, 0) = track;
		state.ResumeTiming();
		drive.write_flux(base, base + attotime::from_nsec(199'999'000), int(times.size()), times.data());
		benchmark::DoNotOptimize(drive.get_image()->get_track_cells(0, 0).data());
	}
	state.SetItemsProcessed(s64(state.iterations()) * s64(times.size()));
}
BENCHMARK(BM_FloppyWriteFlux)->Unit(benchmark::kMillisecond);

// Mounting the disk against reading the same file and inflating its tracks
void BM_FloppyMountVsRead(benchmark::State &state)
{
	floppy_system system;
	floppy_image_device &drive = *system.drive;
	const std::string &path = disk_path();
	double mount_seconds = 0.0, read_seconds = 0.0;
	std::vector<u8> file, cells;
	for (auto _ : state)
	{
		auto t0 = std::chrono::steady_clock::now();
		if (drive.load(path) != image_init_result::PASS)
		{
			state.SkipWithError("the disk does not mount");
			return;
		}
		auto t1 = std::chrono::steady_clock::now();
		// Unloading falls between t1 and t2, so it counts towards neither side, and the next
		// iteration mounts into an empty drive.
		drive.unload();

		auto t2 = std::chrono::steady_clock::now();
		std::ifstream in(path, std::ios::binary);
		file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		// Reads a little-endian word. It refers to file itself, so it must be used only after the
		// assign above.
		auto word = [&file] (std::size_t at) { return u32(file[at]) | (u32(file[at + 1]) << 8) | (u32(file[at + 2]) << 16) | (u32(file[at + 3]) << 24); };
		// cylinders, with the track resolution in the top two bits
		const u32 cylinders = word(16) & 0x3fffffff, heads = word(20);
		// The resolution is a shift: a word of 0x40000054 gives 84 cylinders and 84 << 1 = 168
		// track positions.
		const u32 positions = cylinders << (word(16) >> 30);
		for (u32 i = 0; i < positions * heads; ++i)
		{
			// Entries of 16 bytes follow a 32-byte header, so entry 3 starts at byte 80.
			const std::size_t entry = 32 + (16 * i);
			const u32 offset = word(entry), compressed = word(entry + 4), size = word(entry + 8);
			// Skips tracks without data and entries that reach past the file. The sum is done in
			// 64 bits because two 32-bit values could wrap and pass the test.
			if (!size || (u64(offset) + compressed > file.size()))
				continue;
			cells.resize(size);
			// uncompress takes the room available in length and overwrites it with the size
			// produced, so it is set again for each track.
			uLongf length = size;
			uncompress(cells.data(), &length, file.data() + offset, compressed);
		}
		auto t3 = std::chrono::steady_clock::now();
		mount_seconds += std::chrono::duration<double>(t1 - t0).count();
		read_seconds += std::chrono::duration<double>(t3 - t2).count();
	}
	state.counters["ratio"] = (mount_seconds > 0.0) ? (read_seconds / mount_seconds) : 0.0;
}
BENCHMARK(BM_FloppyMountVsRead)->Unit(benchmark::kMillisecond);

// Loading the tape against reading the same bytes through the image handle
// and widening its 16-bit frames into one reused buffer
void BM_WavLoadVsRead(benchmark::State &state)
{
	const std::string &path = wav_path();
	double load_seconds = 0.0, read_seconds = 0.0;
	std::vector<u8> buffer(8192);
	// Holds the 4,096 samples of one 8,192-byte read; the two sizes must change together.
	std::vector<s32> converted(2 * 2048);
	for (auto _ : state)
	{
		std::FILE *const f = std::fopen(path.c_str(), "rb");
		auto t0 = std::chrono::steady_clock::now();
		cassette_image *tape = nullptr;
		const cassette_error err = cassette_open(f, &stdio_ioprocs_noclose, &wavfile_format, CASSETTE_FLAG_READONLY, &tape);
		auto t1 = std::chrono::steady_clock::now();
		if ((err != CASSETTE_SUCCESS) || (tape->sample_count != WAV_FRAMES))
		{
			cassette_close(tape);
			std::fclose(f);
			state.SkipWithError("the tape does not load");
			return;
		}
		cassette_close(tape);

		auto t2 = std::chrono::steady_clock::now();
		io_generic io{ &stdio_ioprocs_noclose, f, 0 };
		s64 sum = 0;
		// Starts after the 44-byte header and takes 12,920 reads, the last of which holds only
		// 7,552 bytes of the tape.
		for (u64 offset = 44; offset < (44 + (WAV_FRAMES * 4)); offset += buffer.size())
		{
			io_generic_read(&io, buffer.data(), offset, buffer.size());
			for (std::size_t i = 0; i < buffer.size() / 2; ++i)
			{
				s16 value;
				std::memcpy(&value, buffer.data() + (2 * i), 2);
				// Shifting as unsigned avoids a left shift of a negative value: -1 becomes
				// 0xFFFF0000, which is -65536.
				converted[i] = s32(u32(u16(value)) << 16);
			}
			sum += converted[0];
		}
		benchmark::DoNotOptimize(sum);
		auto t3 = std::chrono::steady_clock::now();
		std::fclose(f);
		load_seconds += std::chrono::duration<double>(t1 - t0).count();
		read_seconds += std::chrono::duration<double>(t3 - t2).count();
	}
	state.counters["ratio"] = (load_seconds > 0.0) ? (read_seconds / load_seconds) : 0.0;
	state.SetItemsProcessed(s64(state.iterations()) * s64(WAV_FRAMES));
}
BENCHMARK(BM_WavLoadVsRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// the deck's stream update while playing a tape, in stream samples a second
void BM_CassetteStreamUpdate(benchmark::State &state)
{
	floppy_system system;
	cassette_image_device &deck = *system.deck;
	const std::string &path = wav_path();
	if (deck.load(path) != image_init_result::PASS)
	{
		state.SkipWithError("the tape does not load");
		return;
	}
	// No access object is ever created. Naming the protected update through a derived struct is
	// permitted, and the resulting pointer has the base class's type, so it can be called on the
	// deck.
	struct access : cassette_image_device
	{
		static auto update() { return &access::sound_stream_update; }
	};
	sound_stream *const stream = system.machine.sound().streams().front().get();
	std::vector<stream_sample_t> out(1024);
	stream_sample_t *outputs[1] = { out.data() };
	// The tape is loaded and the output buffer allocated before this count, so the check covers
	// the update calls alone.
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		(deck.*access::update())(*stream, nullptr, outputs, int(out.size()));
		benchmark::DoNotOptimize(out.data());
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(s64(state.iterations()) * s64(out.size()));
	deck.unload();
}
BENCHMARK(BM_CassetteStreamUpdate);

} // anonymous namespace
} // namespace floppy_drive_bench
