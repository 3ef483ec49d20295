// The laserdisc pipeline at 720 x 480 against plain chd_file::read_hunk of the
// same hunks into the same targets in the same run, and the same player
// without a disc, whose fields cost the emulation alone: the difference is
// what the emulation thread waits for the worker per field.
#include "bench_allocations.h"

#include "machine/laserdsc.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "video/screen.h"
#include "video/video.h"

#include "avhuff.h"
#include "chd.h"

#include "../tests/emu/machine_access.h"
#include "../tests/lib/util/chd/memory_source.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Makes a short synthetic disc image in a temporary file, then either plays it through a laserdisc
// device, one field of emulated time per iteration, or decodes its hunks directly. The image holds
// one hunk per field, two per frame, and a table of per-field entries that carry the frame
// numbers. The driver fetches the disc through the global s_disc, so pipeline_fields sets that
// before it builds the machine, and the disc object must outlive the machine.
constexpr int WIDTH = 720;
constexpr int LINES = 240;
constexpr int FRAMES = 30;
// At 48,000 samples a second and 59.94 fields, a field lasts about 800.8 samples. Each field here
// holds 800, while hunks and decode limits allow for 801.
constexpr int SAMPLES = 800;

DECLARE_DEVICE_TYPE(BENCH_LASERDISC, bench_laserdisc_device)

// plays the disc's tracks over and over, one track a frame
class bench_laserdisc_device : public laserdisc_device
{
public:
	bench_laserdisc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: laserdisc_device(mconfig, BENCH_LASERDISC, tag, owner, clock)
	{
	}

	u64 fields_shown = 0;

protected:
	// The base class resets first, so that the squelch flags cleared here and the slider move are
	// not undone by it. The move is relative: subtracting the current track lands on 901, the
	// first track of the loop.
	void device_reset() override
	{
		laserdisc_device::device_reset();
		m_audiosquelch = 0;
		m_videosquelch = 0;
		advance_slider(901 - current_track());
	}
	void field_vsync(const vbi_metadata &, int, const attotime &) override { }
	s32 field_update(const vbi_metadata &, int fieldnum, const attotime &) override
	{
		// Moves the slider once per frame, after the second field, so both fields come from one
		// track. Tracks run from 901 to 930: on 930 the result is -29, which leads back to 901,
		// and elsewhere it is 1.
		if (fieldnum != 1)
			return 0;
		return (current_track() >= 900 + FRAMES) ? -(FRAMES - 1) : 1;
	}
	void field_overlay(bitmap_yuy16 &) override { ++fields_shown; }
};

DEFINE_DEVICE_TYPE(BENCH_LASERDISC, bench_laserdisc_device, "bench_laserdisc", "Benchmark Laserdisc Player")

chd_file *s_disc = nullptr;

class laserdisc_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &ld = config.device_add<bench_laserdisc_device>("ld", BENCH_LASERDISC, 0);
		ld.add_ntsc_screen(config, "screen");
		// The callback captures nothing, which is why the disc is passed through a global.
		ld.set_get_disc([] () { return s_disc; }, "disc");
	}
};

DEFINE_DRIVER_TYPE(LASERDISC_BENCH_DRIVER, laserdisc_bench_driver, "benchlaserdisc", "Benchmark Laserdisc")

// a moving gradient in every field and a tone in both channels
class bench_disc
{
public:
	bench_disc()
	{
		// in the run's scratch folder when it names one
		std::string name = (std::filesystem::temp_directory_path() / "vexo_ld_benchXXXXXX").string();
		// Replaces the X characters in place and creates the file, which reserves a unique name.
		// The descriptor is closed at once because the disc is created by path.
		int const fd = mkstemp(name.data());
		if (fd >= 0)
			close(fd);
		m_path = name;
		// A 12-byte header, two channels of 801 two-byte samples and two bytes per pixel: 12 +
		// 3,204 + 345,600 = 348,816.
		u32 const hunkbytes = 12 + 2 * 801 * 2 + WIDTH * LINES * 2;
		std::vector<u8> bytes;
		std::vector<u8> vbi;
		for (int f = 0; f < FRAMES * 2; ++f)
		{
			bitmap_yuy16 bitmap(WIDTH, LINES);
			// The high byte is a diagonal ramp that moves by 3 with each field, and the low byte
			// alternates between two values along the line. For f = 1, x = 1, y = 2 the pixel is
			// 0x0660.
			for (int y = 0; y < LINES; ++y)
				for (int x = 0; x < WIDTH; ++x)
					bitmap.pix(y, x) = u16((((x + y + f * 3) & 0xff) << 8) | ((x & 1) ? 0x60 : 0xa0));
			std::vector<s16> left(SAMPLES), right(SAMPLES);
			for (int s = 0; s < SAMPLES; ++s)
			{
				// The phase counts samples from the start of the disc, so the tone runs on across
				// field boundaries without a jump.
				left[s] = s16(8000 * std::sin((f * SAMPLES + s) * 0.0577));
				right[s] = s16(8000 * std::sin((f * SAMPLES + s) * 0.1311));
			}
			const s16 *channels[2] = { left.data(), right.data() };
			std::vector<u8> frame;
			avhuff_encoder::assemble_data(frame, bitmap, 2, SAMPLES, channels);
			// With 800 samples the assembled field is 4 bytes shorter than a hunk. The zero
			// padding keeps each field at a multiple of the hunk size.
			frame.resize(hunkbytes, 0);
			bytes.insert(bytes.end(), frame.begin(), frame.end());
			u8 entry[16] = {};
			if (!(f & 1))
			{
				u32 const n = u32(f / 2 + 1);
				// Puts each decimal digit of the frame number in its own hex digit. Field 52
				// starts frame 27, giving 0xf80027, stored high byte first as f8 00 27. Odd fields
				// keep an entry of zeros.
				u32 const code = 0xf80000 | ((n / 10000) % 10) << 16 | ((n / 1000) % 10) << 12 | ((n / 100) % 10) << 8 | ((n / 10) % 10) << 4 | (n % 10);
				entry[3] = 1;
				entry[13] = u8(code >> 16);
				entry[14] = u8(code >> 8);
				entry[15] = u8(code);
			}
			vbi.insert(vbi.end(), entry, entry + 16);
		}
		m_hunks = u32(FRAMES * 2);
		m_disc = std::make_unique<vexo_chd_test::memory_source>(bytes);
		// The chain stops at the first failure and leaves m_ok false. The sizes and channel count
		// in the metadata text repeat the constants by hand, so both must change together.
		m_ok = (m_disc->create(m_path.c_str(), bytes.size(), hunkbytes, hunkbytes, { CHD_CODEC_AVHUFF, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }) == CHDERR_NONE)
				&& (m_disc->write_metadata(0x41564156, 0, std::string("FPS:59.940000 WIDTH:720 HEIGHT:240 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000")) == CHDERR_NONE)
				&& (m_disc->write_metadata(0x41564c44, 0, vbi.data(), u32(vbi.size())) == CHDERR_NONE)
				&& (m_disc->compress_all() == CHDERR_NONE);
	}
	~bench_disc()
	{
		// Releases the disc before its file is removed.
		m_disc.reset();
		std::filesystem::remove(m_path);
	}

	bool ok() const { return m_ok; }
	chd_file *disc() { return m_disc.get(); }
	u32 hunks() const { return m_hunks; }

private:
	std::string m_path;
	std::unique_ptr<vexo_chd_test::memory_source> m_disc;
	u32 m_hunks = 0;
	bool m_ok = false;
};

struct laserdisc_system
{
	laserdisc_system()
	{
		// The reset must follow the start, as it runs the player's device_reset and so positions
		// the slider. The phase is set by hand because the benchmark drives the scheduler itself.
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		machine.video().set_throttled(false);
	}
	~laserdisc_system() { emu_test::machine_access::stop(machine); }

	bench_laserdisc_device &ld() { return *config.root_device().subdevice<bench_laserdisc_device>("ld"); }
	screen_device &screen() { return *config.root_device().subdevice<screen_device>("screen"); }

	// one field of emulated time
	void run_field()
	{
		device_scheduler &scheduler = machine.scheduler();
		attotime const target = scheduler.time() + screen().frame_period();
		// A slice may stop short of the target, so slices repeat until it is reached.
		while (scheduler.time() < target)
			scheduler.timeslice();
	}

	game_driver driver{ LASERDISC_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchlaserdisc" };
	// emulated time runs as fast as the host makes it
	static emu_options &unthrottled(emu_options &options)
	{
		options.set_value(OPTION_THROTTLE, "0", 150);
		return options;
	}

	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	// Setting the option inside the initialiser gets it done before the config and the machine are
	// built; a constructor body would run too late.
	machine_config config{ driver, unthrottled(options) };
	running_machine machine{ config, manager };
};

void pipeline_fields(benchmark::State &state, bool with_disc)
{
	bench_disc disc;
	if (!disc.ok())
	{
		state.SkipWithError("the disc could not be made");
		return;
	}
	s_disc = with_disc ? disc.disc() : nullptr;
	laserdisc_system system;
	// Eight untimed fields let the player settle, so that first-use allocations fall before the
	// count is taken.
	for (int i = 0; i < 8; ++i)
		system.run_field();
	u64 const shown_before = system.ld().fields_shown;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		system.run_field();
	vexo_bench::check_no_allocations(state, before);
	u64 const shown = system.ld().fields_shown - shown_before;
	// Allows a shortfall of two fields between emulated time and what was shown: for 600
	// iterations, 598 fields pass and 597 fail.
	if (with_disc && (shown + 2 < u64(state.iterations())))
		state.SkipWithError("fields were lost");
	state.SetItemsProcessed(state.iterations());
	s_disc = nullptr;
}

void BM_LaserdiscPipelineFields(benchmark::State &state)
{
	pipeline_fields(state, true);
}
// Wall-clock time is needed, since waiting for the worker uses no CPU time on the measured thread.
BENCHMARK(BM_LaserdiscPipelineFields)->Unit(benchmark::kMillisecond)->UseRealTime();

// the same player with no disc: the emulation's own cost per field
void BM_LaserdiscPipelineNoDisc(benchmark::State &state)
{
	pipeline_fields(state, false);
}
BENCHMARK(BM_LaserdiscPipelineNoDisc)->Unit(benchmark::kMillisecond)->UseRealTime();

// the same hunks decoded by read_hunk on this thread into targets shaped as the device's
void BM_LaserdiscBaselineReadHunk(benchmark::State &state)
{
	bench_disc disc;
	if (!disc.ok())
	{
		state.SkipWithError("the disc could not be made");
		return;
	}
	bitmap_yuy16 frame(WIDTH, LINES * 2);
	std::vector<s16> left(801 * 4), right(801 * 4);
	u32 samples = 0;
	avhuff_decompress_config config;
	config.max_samples = 801;
	config.actual_samples = &samples;
	auto const decode = [&] (u32 hunk) {
		// Both fields share one bitmap, interleaved by line. Hunk 3 is odd, so it starts at row 1,
		// and the doubled row stride takes it on to rows 3, 5 and so forth, for 240 lines.
		config.video.wrap(&frame.pix(int(hunk & 1)), frame.width(), frame.height() / 2, frame.rowpixels() * 2);
		config.audio[0] = left.data();
		config.audio[1] = right.data();
		// Configuring comes before each read because the target rows depend on the hunk. The null
		// destination leaves the configured bitmap and sample buffers as the place for the output,
		// and the sample count confirms that a full field was decoded.
		return (disc.disc()->codec_configure(CHD_CODEC_AVHUFF, AVHU_CONFIGURE_DECODER, &config) == CHDERR_NONE)
				&& (disc.disc()->read_hunk(hunk, nullptr) == CHDERR_NONE) && (samples == SAMPLES);
	};
	// the container's buffers come with the first read
	decode(0);
	u32 hunk = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		if (!decode(hunk))
		{
			state.SkipWithError("a hunk did not decode");
			// Setting the error does not leave the loop by itself, so the break is required.
			break;
		}
		hunk = (hunk + 1) % disc.hunks();
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LaserdiscBaselineReadHunk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
