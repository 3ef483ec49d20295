// The TMS57002: host pins, sample exchange, synchronisation, reset and save
// states, the form numbering, the decoder, the decoded-instruction cache,
// the execution loop, every micro-operation against a Python model, and
// programs in the listing's syntax run through the loop.
#include "emu_test_support.h"
#include "state_buffer.h"

#include "cpu/tms57002/tms57002.h"
#include "cpu/tms57002/tms57kdec.h"

#include "tms57002_listing.h"

#include "sound_test_reader.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include "wavwrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

// Declared ahead of its definition because the device type below names the class, and the
// constructor in turn passes that type to its base.
class tms57002_test_device;
DECLARE_DEVICE_TYPE(TMS57002_TEST, tms57002_test_device)

// the device with its execution loop callable by the tests
class tms57002_test_device : public tms57002_device
{
public:
	tms57002_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: tms57002_device(mconfig, TMS57002_TEST, tag, owner, clock)
	{
	}

	// Drives execute_run() directly, with no scheduler involved, so a test can stop after an exact
	// number of cycles. The result is what is left of the budget: 0 when it was used up, including
	// when idle or PLOAD spent it without running a word.
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}

	// one call of the stream update over buffers of the test's
	void exchange(stream_sample_t **inputs, stream_sample_t **outputs, int samples)
	{
		// The stream is looked up through output 0 because the update takes a reference to it. The
		// index returned in n is not needed.
		int n;
		sound_stream_update(*output_to_stream_output(0, n), inputs, outputs, samples);
	}
};

DEFINE_DEVICE_TYPE(TMS57002_TEST, tms57002_test_device, "tms57002_test", "TMS57002 under test")

using dsp_t = tms57002_test_device;

class tms_line_sink;
DECLARE_DEVICE_TYPE(TMS_LINE_SINK, tms_line_sink)

class tms_line_sink : public device_t
{
public:
	tms_line_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TMS_LINE_SINK, tag, owner, clock)
	{
	}

	// The three handlers append to their lists in call order. Tests clear a list before the step
	// they look at, then check its size or its last value; back() needs at least one recorded
	// call.
	void dready(int state) { dready_states.push_back(state); }
	void pc0(int state) { pc0_states.push_back(state); }
	void empty(int state) { empty_states.push_back(state); }

	std::vector<int> dready_states, pc0_states, empty_states;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TMS_LINE_SINK, tms_line_sink, "tms_line_sink", "TMS57002 line sink")

class tms_source;
DECLARE_DEVICE_TYPE(TMS_SOURCE, tms_source)

// four outputs playing the given samples, then 0
class tms_source : public device_t, public device_sound_interface
{
public:
	tms_source(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TMS_SOURCE, tag, owner, clock)
		, device_sound_interface(mconfig, *this)
	{
	}

	// The rate is used once, in device_start(), so a different one has to be set before the
	// machine starts. The sample lists are read on each update and can be filled later.
	int rate = 44100;
	std::vector<std::vector<s32> > samples = std::vector<std::vector<s32> >(4);
	u64 generated = 0;

protected:
	void device_start() override { stream_alloc(0, 4, rate); }
	void sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **out, int count) override
	{
		// generated is the stream position of this call's first sample, kept across calls and
		// shared by the four outputs. With 100 samples given and 96 generated, s = 3 still plays
		// sample 99 and s = 4 gives 0. Lists of different lengths each end on their own.
		for (int o = 0; o < 4; ++o)
			for (int s = 0; s < count; ++s)
				out[o][s] = generated + s < samples[o].size() ? samples[o][generated + s] : 0;
		generated += u64(count);
	}
};

DEFINE_DEVICE_TYPE(TMS_SOURCE, tms_source, "tms_source", "TMS57002 test source")

namespace {

// a machine with the DSP, its lines bound to a sink, and 256 KiB of data RAM
struct dsp_rig
{
	explicit dsp_rig(bool with_source = false, bool debugger = false)
		: m([with_source] (machine_config &config, device_t &)
		{
			config.device_add("sink", TMS_LINE_SINK, 0);
			auto &dsp = config.device_add<dsp_t>("dsp", TMS57002_TEST, 12'500'000);
			dsp.dready_callback().set(":sink", FUNC(tms_line_sink::dready));
			dsp.pc0_callback().set(":sink", FUNC(tms_line_sink::pc0));
			dsp.empty_callback().set(":sink", FUNC(tms_line_sink::empty));
			if (with_source)
			{
				auto &src = dynamic_cast<tms_source &>(config.device_add("src", TMS_SOURCE, 0));
				for (int i = 0; i < 4; ++i)
					src.add_route(i, "dsp", 1.0, i);
			}
		})
	{
		// The flags go in before start(), so that the devices start with the debugger already
		// enabled.
		if (debugger)
			m.machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
		m.start();
		// The RAM is mapped between start and reset. The address space holds a pointer into the
		// vector from here on, so ram must not be resized.
		dsp().space(AS_DATA).install_ram_generic(0x00000, 0x3ffff, 0, read_or_write::READWRITE, ram.data());
		m.reset();
		// A set idle flag makes the loop spend its budget without running anything. Clearing it
		// lets run() execute words even in a test that has made no sync.
		dsp().sti &= ~dsp_t::STI_IDLE;
	}

	dsp_t &dsp() { return m.device<dsp_t>("dsp"); }
	tms_line_sink &sink() { return m.device<tms_line_sink>("sink"); }

	void bytes(std::initializer_list<u8> list)
	{
		for (u8 b : list)
			dsp().data_w(b);
	}

	// uploads st0, st1 and a program through PLOAD
	void upload(u32 st0, u32 st1, const std::vector<u32> &program)
	{
		// Words go over the 8-bit port as three bytes, most significant first. PLOAD has to be
		// released at the end: while it is held neither the loop nor sync_w() does its work.
		// Nothing here syncs, so callers follow with sync_w() to restart at 0.
		dsp().pload_w(0);
		auto word = [this] (u32 w) { bytes({ u8(w >> 16), u8(w >> 8), u8(w) }); };
		word(st0);
		word(st1);
		for (u32 w : program)
			word(w);
		dsp().pload_w(1);
	}

	u32 program_word(u8 adr) { return dsp().space(AS_PROGRAM).read_dword(adr); }

	// runs the execution loop for a budget, as the scheduler would
	int run(int cycles) { return dsp().run(cycles); }

	// Declared before the machine on purpose: members are built in this order and destroyed in
	// reverse, so the bytes exist when the constructor maps them and outlive the address space
	// that points at them.
	std::vector<u8> ram = std::vector<u8>(0x40000);
	mini_machine m;
};

// category 3 words
constexpr u32 IDLE = 0xFC0000 | (0x08 << 11);
// The top six bits set mark category 3, the code sits in bits 11-17 and the operand in the low
// byte. cat3(0x48) gives 0xFC0000 | 0x024000 = 0xFE4000.
constexpr u32 cat3(u8 code, u8 imm = 0) { return 0xFC0000 | (u32(code) << 11) | imm; }
// Category 1 is in bits 18-23, category 2 in bits 11-17 and the addressing in the low 11 bits.
// word1(0x03, 0, DIRECT | 0x12) is 0x0C0112. A cat1 of 0x3F would turn the word into category 3.
constexpr u32 word1(u8 cat1, u8 cat2, u32 bits) { return (u32(cat1) << 18) | (u32(cat2) << 11) | bits; }
// COEF chooses the operand that DIRECT and INC apply to: data when clear, coefficient when set.
// OTHER_INC steps the index of the other operand, so COEF | OTHER_INC increments id and OTHER_INC
// alone increments ca.
constexpr u32 DIRECT = 0x100, COEF = 0x400, INC = 0x80, OTHER_INC = 0x200;

// Follows the links of one decoded word. Numbers below 4 end a word and carry its index steps: 0
// none, 1 ca, 2 id, 3 both. The walk stops there, so the link from an end entry to the next word
// is not followed.
std::vector<int> entry_numbers(dsp_t &dsp, int index)
{
	std::vector<int> result;
	for (;;)
	{
		const dsp_t::icd &e = dsp.entry(index);
		result.push_back(e.op);
		if (e.op < 4 || e.next == -1)
			return result;
		index = e.next;
	}
}

// the entries one word decodes to under the modes, ending in its end entry
std::vector<int> decode(dsp_t &dsp, u32 word, u32 st1, int *branch = nullptr, u32 *st1_after = nullptr)
{
	// The flush keeps repeated calls from filling the cache, and it also discards blocks decoded
	// earlier, so indexes a test holds from before are stale afterwards. The result lists entries
	// in the order they were added, not by following links.
	dsp.cache_flush();
	dsp_t::cstate cs{ 0, 0, -1, -1, st1 };
	const int first = dsp.entries_used();
	dsp.decode_word(word, &cs);
	if (branch)
		*branch = cs.branch;
	if (st1_after)
		*st1_after = cs.st1;
	std::vector<int> result;
	for (int i = first; i < dsp.entries_used(); ++i)
		result.push_back(dsp.entry(i).op);
	return result;
}

// operands around +-2^31 or at random, as the arithmetic meets them
u32 random_operand32(std::mt19937_64 &rng)
{
	// Half the draws fall from 0x7FFFFF00 to 0x800000FF, on both sides of the signed limit, and a
	// quarter from -256 to 255, on both sides of zero. Plain random words would rarely reach the
	// overflow and sign cases; the remaining quarter covers the general ones.
	switch (rng() % 4)
	{
	case 0: return u32(0x7FFFFF00 + rng() % 0x200);
	case 1: return u32(0x80000000U - 0x100 + rng() % 0x200);
	case 2: return u32(rng() % 0x200) - 0x100;
	default: return u32(rng());
	}
}

// multiplier values just inside or past bits 43-52, either sign
u64 random_macc(std::mt19937_64 &rng)
{
	// The value is a power of two from 2^43 to 2^52 less at most 0x3FFFF. For bit 47 a remainder
	// of 0 gives 0x800000000000, the first value that overflows the unshifted output; others lie
	// just under it, where rounding may carry them over. The negation is done unsigned, so it is
	// defined for the whole range.
	const int bit = 43 + int(rng() % 10);
	const u64 base = (u64(1) << bit) - (rng() % 0x40000);
	return (rng() & 1) ? base : u64(0) - base;
}

} // anonymous namespace


// host pins

TEST(Tms57002Host, UploadLoadsStatusThenProgramAndWrapsAt256)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	d.pload_w(0);
	r.bytes({ 0x12, 0x34, 0x56, 0x0A, 0xBC, 0xDE });
	EXPECT_EQ(0x123456U, d.st0);
	EXPECT_EQ(0x0ABCDEU, d.st1);
	r.sink().pc0_states.clear();
	r.bytes({ 0x01, 0x02, 0x03 });
	EXPECT_EQ(0x010203U, r.program_word(0));
	// One word is in, so the write position is 1 and the PC0 output is high. The 255 words that
	// follow bring it round to 0, which drives the output low again.
	EXPECT_EQ(1, d.pc0_r());
	for (int i = 1; i < 256; ++i)
		r.bytes({ 0, 0, u8(i) });
	EXPECT_EQ(0, d.pc0_r());
	EXPECT_EQ(0, r.sink().pc0_states.back());
	// the 257th word overwrites word 0
	r.bytes({ 0xAA, 0xBB, 0xCC });
	EXPECT_EQ(0xAABBCCU, r.program_word(0));
	EXPECT_EQ(0x0000FFU, r.program_word(255));
	// asserting again while asserted restarts nothing, whatever else is set
	d.cload_w(1);
	d.pload_w(0);
	r.bytes({ 0x11, 0x22, 0x33 });
	// The 257th word took address 0, so this one belongs at 1. A restarted upload would have put
	// its three bytes into st0 instead, which the next check excludes.
	EXPECT_EQ(0x112233U, r.program_word(1));
	EXPECT_EQ(0x123456U, d.st0);
}

TEST(Tms57002Host, CoefficientQueueLoadAndRead)
{
	struct step
	{
		const char *what;
		int pload, cload;
		std::vector<u8> data;
	};
	dsp_rig r;
	dsp_t &d = r.dsp();

	// CLOAD alone: an address byte, four value bytes, then an address again
	d.cload_w(0);
	// The first byte goes to sa. The four after it build the value most significant byte first,
	// and only then does the head move to slot 1, which is what makes the queue non-empty.
	r.bytes({ 0x05, 0x11, 0x22, 0x33, 0x44 });
	EXPECT_EQ(0x05, d.sa);
	EXPECT_EQ(0x11223344U, d.update[0]);
	EXPECT_EQ(1, d.update_counter_head);
	EXPECT_EQ(0, d.empty_r());
	EXPECT_EQ(0, r.sink().empty_states.back());
	r.bytes({ 0x07 });
	EXPECT_EQ(0x07, d.sa);
	EXPECT_TRUE(d.sti & dsp_t::STI_SADR);
	d.cload_w(1);

	// a sixteenth queued value makes the queue read as empty
	dsp_rig q;
	q.dsp().cload_w(0);
	// The queue has 16 slots, and equal head and tail mean empty. Sixteen values take the head
	// from 0 round to 0 again, onto a tail that has not moved, so a full queue cannot be told from
	// an empty one.
	for (int i = 0; i < 16; ++i)
		q.bytes({ 0x01, u8(i), 0, 0, 0 });
	EXPECT_EQ(1, q.dsp().empty_r());

	// both lines: 8 bytes, two coefficients from ca = 0
	dsp_rig c;
	c.dsp().pload_w(0);
	c.dsp().cload_w(0);
	// With both lines held there is no address byte: four bytes make a coefficient, ca supplies
	// the address and steps after each one.
	c.bytes({ 1, 2, 3, 4, 5, 6, 7, 8 });
	EXPECT_EQ(0x01020304U, c.dsp().cmem[0]);
	EXPECT_EQ(0x05060708U, c.dsp().cmem[1]);
	EXPECT_EQ(2, c.dsp().ca);

	// a byte with neither line is dropped and resets the counters
	dsp_rig n;
	n.dsp().cload_w(0);
	// One address byte leaves the port waiting for a value. The byte sent with both lines released
	// must end that wait, otherwise a later load would take its first byte as data.
	n.bytes({ 0x09 });
	n.dsp().cload_w(1);
	n.bytes({ 0x55 });
	EXPECT_EQ(0, n.dsp().hidx);
	EXPECT_FALSE(n.dsp().sti & dsp_t::STI_SADR);
}

TEST(Tms57002Host, ReadsOfferedValueMostSignificantFirst)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	EXPECT_EQ(0xFF, d.data_r());
	const u8 bytes[4] = { 0xDE, 0xAD, 0xBE, 0xEF };
	// The offered word is set up by hand, without running an instruction. hidx has to be 0, since
	// data_r() returns the byte it points at, and update_dready() passes the changed flag on to
	// the output line.
	std::copy(bytes, bytes + 4, d.host);
	d.hidx = 0;
	d.sti |= dsp_t::STI_HOST_OUT;
	d.update_dready();
	EXPECT_EQ(0, r.sink().dready_states.back());
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(bytes[i], d.data_r()) << i;
	// DREADY is low while bytes are waiting and goes high once the fourth is read. Reads after
	// that give 0xFF, as they did before the word was offered.
	EXPECT_EQ(1, r.sink().dready_states.back());
	EXPECT_EQ(1, d.dready_r());
	EXPECT_EQ(0xFF, d.data_r());
}

TEST(Tms57002Host, CountersStayInsideTheBuffer)
{
	// a word completes at three bytes even when the count did not start at 0
	dsp_rig r;
	dsp_t &d = r.dsp();
	d.sti |= dsp_t::STI_HOST_OUT;
	d.hidx = 0;
	d.data_r();
	d.data_r();
	d.data_r();
	ASSERT_EQ(3, d.hidx);
	// Three of the four host bytes have been read, so hidx stands at 3. The flags are swapped by
	// hand to keep that value, and a single program byte then finds the count complete and sets it
	// back to 0.
	d.sti = (d.sti | dsp_t::STI_PLOAD) & ~dsp_t::STI_HOST_OUT;
	d.data_w(0x42);
	EXPECT_EQ(0, d.hidx);
	d.cload_w(0);
	d.hidx = 3;
	d.data_w(0x42);
	// The host buffer has four bytes, so an index above 3 would make the next access run past it.
	EXPECT_LE(d.hidx, 3);
}


// sample exchange

TEST(Tms57002Exchange, WavInputsLatchAndOutputsCarryBits23To8)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	vexo_test::temp_dir dir;
	const std::string in = dir.path() + "/in.wav";
	ASSERT_TRUE(vexo_test::run("sox -n -r 44100 -c 4 -b 16 " + vexo_test::quote(in)
			+ " synth 0.01 sine 440 sine 1000 square 300 sine 5000 2>&1").ok());
	std::ifstream file(in, std::ios::binary);
	std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_GT(raw.size(), 44U);
	// The file has a 44-byte header and four 16-bit channels, so a frame is 8 bytes. Frame 1 of
	// channel 2 starts at 44 + 8 + 4 = 56, low byte first.
	const int frames = int((raw.size() - 44) / 8);

	dsp_rig r(true);
	tms_source &src = r.m.device<tms_source>("src");
	for (int f = 0; f < frames; ++f)
		for (int c = 0; c < 4; ++c)
		{
			const std::size_t at = 44 + std::size_t(f) * 8 + std::size_t(c) * 2;
			src.samples[c].push_back(s16(u16(u8(raw[at]) | (u8(raw[at + 1]) << 8))));
		}
	dsp_t &d = r.dsp();
	int n;
	sound_stream *const stream = d.output_to_stream_output(0, n);
	ASSERT_NE(nullptr, stream);
	EXPECT_EQ(44100, stream->sample_rate());
	auto cap = sound_test::capture(d, *stream);

	// The outputs carry bits 8-23 as a signed 16-bit sample. 0x12345678 gives 0x3456, 0x00800000
	// gives -0x8000, 0xFF7FFF00 gives 0x7FFF and 0x000001FF gives 1, so bits outside the field are
	// shown to drop out.
	const u32 so_values[4] = { 0x12345678, 0x00800000, 0xFF7FFF00, 0x000001FF };
	std::copy(so_values, so_values + 4, d.so);
	d.st0 = 0;
	r.m.advance(attotime::from_hz(44100) * 10);
	// Ten sample periods have passed, so the inputs hold sample 9, sign-extended and cut to 24
	// bits. With 8 in st0 the next sample, number 10, is latched shifted up by 8 instead.
	for (int c = 0; c < 4; ++c)
		EXPECT_EQ(u32(src.samples[c][9]) & 0xFFFFFF, d.si[c]) << c;
	d.st0 = 8;
	r.m.advance(attotime::from_hz(44100));
	for (int c = 0; c < 4; ++c)
		EXPECT_EQ((u32(src.samples[c][10]) << 8) & 0xFFFFFF, d.si[c]) << c;
	// 10 and 1 periods are already used, so this makes the total equal to the number of frames in
	// the input.
	r.m.advance(attotime::from_hz(44100) * (frames - 11));

	const auto &got = cap->read();
	const s32 expect[4] = { 0x3456, -0x8000, 0x7FFF, 0x0001 };
	ASSERT_GE(got[0].size(), std::size_t(frames - 1));
	for (int c = 0; c < 4; ++c)
		EXPECT_EQ(expect[c], got[c][5]) << c;

	const std::string out = dir.path() + "/out.wav";
	wav_file *const wav = wav_open(out.c_str(), stream->sample_rate(), 4);
	ASSERT_NE(nullptr, wav);
	std::vector<s16> frames_out;
	// Samples are interleaved by channel before writing, because wav_add_data_16() takes a single
	// buffer and a count of samples rather than frames.
	for (std::size_t i = 0; i < got[0].size(); ++i)
		for (int c = 0; c < 4; ++c)
			frames_out.push_back(s16(got[c][i]));
	wav_add_data_16(wav, frames_out.data(), int(frames_out.size()));
	ASSERT_TRUE(wav_close(wav));
	const std::string info = vexo_test::run_command("sox --i " + vexo_test::quote(out) + " 2>&1");
	EXPECT_NE(std::string::npos, info.find("Channels       : 4")) << info;
	EXPECT_NE(std::string::npos, info.find("Sample Rate    : 44100")) << info;
	// output 1 is the register's most negative sample throughout
	const std::string stats = vexo_test::run_command("sox " + vexo_test::quote(out) + " -n remix 2 stats 2>&1");
	// sox numbers channels from 1, so remix 2 picks output 1, whose register holds 0x00800000.
	// -0x8000 is full scale negative, and with equal minimum and maximum the level was constant
	// from the first sample to the last.
	EXPECT_NE(std::string::npos, stats.find("Min level  -1.000000")) << stats;
	EXPECT_NE(std::string::npos, stats.find("Max level  -1.000000")) << stats;
}


TEST(Tms57002Exchange, OneExchangePerCallWhateverTheCount)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	// The outputs start at 99, a value no register here produces, so an untouched buffer can be
	// recognised.
	std::vector<std::vector<stream_sample_t> > in(4, std::vector<stream_sample_t>(3)), out(4, std::vector<stream_sample_t>(3, 99));
	stream_sample_t *ins[4], *outs[4];
	for (int c = 0; c < 4; ++c)
	{
		in[c] = { 0x100 + c, 0x200 + c, 0x300 + c };
		ins[c] = in[c].data();
		outs[c] = out[c].data();
		d.so[c] = u32(0x1200 + c) << 8;
	}
	// xba goes down by one on each synchronisation, which makes it a counter of them: 10 after the
	// empty call, 9 after three samples, still 9 with PLOAD held.
	d.xba = 10;
	// no samples: nothing read, nothing written, no synchronisation
	d.exchange(ins, outs, 0);
	EXPECT_EQ(10U, d.xba);
	EXPECT_EQ(99, out[0][0]);
	EXPECT_EQ(0U, d.si[0]);
	// three samples: one exchange, its output in all three, one synchronisation
	d.exchange(ins, outs, 3);
	EXPECT_EQ(9U, d.xba);
	for (int c = 0; c < 4; ++c)
	{
		// The inputs come from the first of the three samples; 0x200 + c and 0x300 + c are not
		// latched.
		EXPECT_EQ(u32(0x100 + c), d.si[c]);
		EXPECT_EQ(std::vector<stream_sample_t>(3, 0x1200 + c), out[c]);
	}
	// PLOAD held: the exchange, but no synchronisation
	d.pload_w(0);
	d.exchange(ins, outs, 1);
	EXPECT_EQ(9U, d.xba);
}


// synchronisation, reset and save states

TEST(Tms57002Sync, SyncStepsBanksAndExternalBase)
{
	// In the first row st0 bit 0 is clear and the data bases move: ba0 down from 0 to 255, ba1 up
	// from 255 to 0. The second row sets the bit, and the bases stay. The external base goes down
	// in both and wraps in 19 bits, from 0 to 0x7FFFF.
	struct row { u32 st0; u8 ba0, ba1; u32 xba; u8 want_ba0, want_ba1; u32 want_xba; };
	const row rows[] = {
		{ 0, 0, 255, 0, 255, 0, 0x7FFFF },
		{ 1, 7, 9, 0x12345, 7, 9, 0x12344 },
	};
	for (const row &w : rows)
	{
		dsp_rig r;
		dsp_t &d = r.dsp();
		d.st0 = w.st0;
		d.ba0 = w.ba0;
		d.ba1 = w.ba1;
		d.xba = w.xba;
		d.pc = 9;
		d.ca = 3;
		d.id = 4;
		d.st1 = 0xFFFFFF;
		d.sti |= dsp_t::STI_IDLE;
		r.sink().pc0_states.clear();
		// The rows pass 0 and 1 as the line state, and both bring about a synchronisation.
		d.sync_w(w.st0 & 1);
		EXPECT_EQ(w.want_ba0, d.ba0);
		EXPECT_EQ(w.want_ba1, d.ba1);
		EXPECT_EQ(w.want_xba, d.xba);
		EXPECT_EQ(0, d.pc);
		EXPECT_EQ(0, d.ca);
		EXPECT_EQ(0, d.id);
		// Bits 0 and 6, the overflow flags AOV and MOV, are cleared and the mode bits stay. Modes
		// therefore carry over from one sample to the next.
		EXPECT_EQ(0xFFFFBEU, d.st1);
		EXPECT_FALSE(d.sti & dsp_t::STI_IDLE);
		EXPECT_EQ(1, d.allow_update);
		// pc went from 9 to 0, yet the PC0 line is not driven by a sync.
		EXPECT_TRUE(r.sink().pc0_states.empty());
	}
	// nothing while PLOAD is held
	dsp_rig r;
	r.dsp().pload_w(0);
	r.dsp().ba0 = 5;
	r.dsp().sync_w(0);
	EXPECT_EQ(5, r.dsp().ba0);
}

TEST(Tms57002Sync, ResetKeepsSurvivorsAndDrivesLines)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	// With the status words set to ones, what reads back shows which bits a reset clears: 0x7D8 in
	// sti, 0x3FEF in st0 and 0x1F99EF in st1. Coefficients and the accumulator are kept, while the
	// external base and the queue indexes go to 0.
	d.sti = 0xFFFFFFFF;
	d.st0 = 0xFFFFFFFF;
	d.st1 = 0xFFFFFFFF;
	d.cmem[3] = 0x33;
	d.aacc = 77;
	d.xba = 0x7FFFF;
	d.update_counter_head = 4;
	r.sink().dready_states.clear();
	r.m.reset();
	EXPECT_EQ(0xFFFFF827U, d.sti);
	EXPECT_EQ(0xFFFFC010U, d.st0);
	EXPECT_EQ(0xFFE06610U, d.st1);
	EXPECT_EQ(0U, d.xba);
	EXPECT_EQ(0x33U, d.cmem[3]);
	EXPECT_EQ(77, d.aacc);
	EXPECT_EQ(0, d.update_counter_head);
	EXPECT_EQ(1, r.sink().dready_states.back());
	EXPECT_EQ(0, r.sink().pc0_states.back());
	EXPECT_EQ(1, r.sink().empty_states.back());
	EXPECT_EQ(0, d.entries_used());
}

TEST(Tms57002State, ItemsInOrderAndMidProgramStateRunsOnElsewhere)
{
	dsp_rig r;
	const std::vector<emu_test::saved_item> items = emu_test::saved_items(r.dsp());
	std::vector<std::string> names;
	for (const auto &i : items)
		names.push_back(i.item);
	// the execute interface's own items follow the device's
	ASSERT_GE(names.size(), 33U);
	// Cut to the device's own 33 items before comparing. The comparison covers order as well as
	// names, so a new, renamed or moved item has to be entered in the list below.
	names.resize(33);
	const std::vector<std::string> want = { "macc", "macc_read", "macc_write", "cmem", "dmem0", "dmem1", "update", "si", "so",
		"st0", "st1", "sti", "aacc", "xoa", "xba", "xwr", "xrd", "txrd", "creg", "pc", "ca", "id", "ba0", "ba1", "rptc",
		"rptc_next", "sa", "xm_adr", "host", "hidx", "update_counter_head", "update_counter_tail", "allow_update" };
	EXPECT_EQ(want, names);

	// add d,a through id with post-increment, eight times, then idle
	std::vector<u32> program(8, word1(0x03, 0, INC));
	program.push_back(IDLE);
	auto setup = [&program] (dsp_rig &rig)
	{
		rig.upload(0, 0, program);
		for (int i = 0; i < 256; ++i)
			rig.dsp().dmem0[i] = u32(i * 0x1111);
		rig.dsp().sync_w(1);
	};
	setup(r);
	// Three of the nine words have run when the state is taken, so pc, id, the accumulator and the
	// multiplier pipeline are all in the middle of the program.
	r.run(3);
	const std::vector<u8> state = emu_test::take_state(r.m.machine());
	r.run(100);

	dsp_rig other;
	// The second machine uploads the same program first, because program memory is not among the
	// items checked above.
	setup(other);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(other.m.machine(), state));
	other.m.postload();
	// Decoded entries are not among the listed items either. They have to be gone after the load,
	// so that the next step decodes from the restored pc and modes and not from what this machine
	// had cached.
	EXPECT_EQ(0, other.dsp().entries_used());
	other.run(100);
	EXPECT_EQ(r.dsp().aacc, other.dsp().aacc);
	EXPECT_EQ(r.dsp().id, other.dsp().id);
	EXPECT_EQ(r.dsp().pc, other.dsp().pc);
	EXPECT_EQ(r.dsp().st1, other.dsp().st1);

	// indexes from a file are kept inside their buffers
	other.dsp().hidx = 0xFE;
	other.dsp().update_counter_head = 0x37;
	other.dsp().update_counter_tail = 0xF1;
	other.m.postload();
	// The indexes are masked, not rejected: 0xFE & 3 is 2 for the four host bytes, 0x37 & 15 is 7
	// and 0xF1 & 15 is 1 for the sixteen queue slots.
	EXPECT_EQ(2, other.dsp().hidx);
	EXPECT_EQ(7, other.dsp().update_counter_head);
	EXPECT_EQ(1, other.dsp().update_counter_tail);
}


// numbering and decoder

TEST(Tms57002Decoder, FormTableMatchesTheIndependentLayout)
{
	const vexo_test::command_result model = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " blocks");
	ASSERT_TRUE(model.ok()) << model.output;
	std::istringstream lines(model.output);
	int rows = 0;
	std::string cat;
	std::string code;
	int first, last;
	while (lines >> cat >> code >> first >> last)
	{
		// Checked before the table is indexed, so that a model printing more rows than the table
		// has ends the test rather than reading past it.
		ASSERT_LT(rows, tms57k::FORM_COUNT);
		EXPECT_EQ(first, tms57k::first_number(rows)) << cat << " " << code;
		// The end of one block has to meet the start of the next: checking last + 1 against the
		// following row leaves no gap or overlap between forms.
		EXPECT_EQ(last + 1, tms57k::first_number(rows + 1)) << cat << " " << code;
		EXPECT_EQ(std::stoi(code, nullptr, 16), tms57k::forms[rows].code);
		++rows;
	}
	EXPECT_EQ(tms57k::FORM_COUNT, rows);
	EXPECT_EQ(dsp_t::OP_COUNT, tms57k::first_number(tms57k::FORM_COUNT));

	dsp_rig r;
	dsp_t &d = r.dsp();
	// add d,m: indirect data, DBP set, SFMO 3, RND 6 (counts as 0)
	const u32 st1_49 = dsp_t::ST1_DBP | (3 << dsp_t::ST1_SFMO_SHIFT) | (6 << dsp_t::ST1_RND_SHIFT);
	// In this form addressing counts 1, SFAI 2, DBP 4, SFMO 8, RND 32 and MOM 160, starting at 20.
	// Indirect data with DBP and SFMO 3 is 20 + 1 + 4 + 24 = 49. The next one is 20 + 1 + 2 + 16 +
	// 32 = 71, and with everything at its top the form ends at 339.
	EXPECT_EQ(std::vector<int>({ 49, 0 }), decode(d, word1(0x05, 0, 0), st1_49));
	// indirect data, SFAI, SFMO 2, RND 1
	const u32 st1_71 = dsp_t::ST1_SFAI | (2 << dsp_t::ST1_SFMO_SHIFT) | (1 << dsp_t::ST1_RND_SHIFT);
	EXPECT_EQ(std::vector<int>({ 71, 0 }), decode(d, word1(0x05, 0, 0), st1_71));
	const u32 st1_339 = dsp_t::ST1_SFAI | dsp_t::ST1_DBP | dsp_t::ST1_MOM | (3 << dsp_t::ST1_SFMO_SHIFT) | (4 << dsp_t::ST1_RND_SHIFT);
	EXPECT_EQ(std::vector<int>({ 339, 0 }), decode(d, word1(0x05, 0, 0), st1_339));
	EXPECT_EQ(std::vector<int>({ 340, 0 }), decode(d, word1(0x06, 0, COEF | DIRECT), 0));
	// This form has no data operand, so SFAI and DBP have no part in its number. 2 addressings, 4
	// shifts, 5 roundings and 2 saturation settings make 80 numbers, 340 to 419; the next check
	// reuses the modes of 339 and gets the last of them.
	EXPECT_EQ(std::vector<int>({ 419, 0 }), decode(d, word1(0x06, 0, 0), st1_339));
	EXPECT_EQ(std::vector<int>({ 440, 0 }), decode(d, word1(0x0B, 0, DIRECT), 0));
	const u32 st1_737 = dsp_t::ST1_MOM | (1 << dsp_t::ST1_SFMO_SHIFT) | (4 << dsp_t::ST1_RND_SHIFT);
	EXPECT_EQ(std::vector<int>({ 737, 0 }), decode(d, word1(0x0B, 0, 0), st1_737));
}

TEST(Tms57002Decoder, EncodedCodesDecodeIntoTheirBlocksOrLog)
{
	const vexo_test::command_result words = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms_encode.py")) + " all");
	ASSERT_TRUE(words.ok()) << words.output;
	const vexo_test::command_result blocks = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " blocks");
	ASSERT_TRUE(blocks.ok()) << blocks.output;
	std::map<std::string, std::pair<int, int> > block;
	{
		std::istringstream lines(blocks.output);
		std::string cat, code;
		int first, last;
		while (lines >> cat >> code >> first >> last)
			block[cat + " " + code] = { first, last };
	}
	dsp_rig r;
	r.m.enable_logging();
	std::istringstream lines(words.output);
	std::string cat, code, hex;
	int checked = 0;
	while (lines >> cat >> code >> hex)
	{
		const u32 word = u32(std::stoul(hex, nullptr, 16));
		const int number = std::stoi(code, nullptr, 16);
		const std::size_t before = r.m.log().size();
		const std::vector<int> e = decode(r.dsp(), word, 0);
		const std::vector<std::string> logged(r.m.log().begin() + before, r.m.log().end());
		// The model keeps category 2 in two lists, one run before and one after the category 1
		// operation. A code is looked up among the first and otherwise taken as one of the second,
		// for example "pre 01" or "post 3d".
		const std::string key = (cat == "cat2" ? (block.count("pre " + code) ? "pre " : "post ") : cat + " ") + code;
		const auto found = block.find(key);
		if (number == 0)
		{
			// Code 0 is no operation in its category: the word decodes to its end entry alone,
			// without a log line.
			EXPECT_EQ(1U, e.size()) << cat << " " << code;
			EXPECT_TRUE(logged.empty()) << cat << " " << code;
		}
		else if (found != block.end())
		{
			// A known code gives its operation and an end entry. The modes are 0 here, so the
			// number need only fall inside the block.
			ASSERT_EQ(2U, e.size()) << cat << " " << code;
			EXPECT_GE(e[0], found->second.first) << cat << " " << code;
			EXPECT_LE(e[0], found->second.second) << cat << " " << code;
			EXPECT_TRUE(logged.empty()) << cat << " " << code;
		}
		else
		{
			// An unknown code leaves just the end entry. In category 2 it is tried in both
			// positions and so logs twice.
			EXPECT_EQ(1U, e.size()) << cat << " " << code;
			std::vector<std::string> want;
			if (cat == "cat1")
				want = { "[:dsp] Unhandled cat1 opcode " + code + "\n" };
			else if (cat == "cat2")
				want = { "[:dsp] Unhandled cat2_pre opcode " + code + " \n", "[:dsp] Unhandled cat2_post opcode " + code + "\n" };
			else
				want = { "[:dsp] Unhandled cat3  opcode " + code + "\n" };
			EXPECT_EQ(want, logged);
		}
		++checked;
	}
	// Category 1 has 63 codes, 0 to 0x3E, because 0x3F in those bits marks category 3. The other
	// two categories have 128 each.
	EXPECT_EQ(63 + 128 + 128, checked);
}

TEST(Tms57002Decoder, OperandAddressingAndIncrements)
{
	// The wanted lists show the order of execution: category 2 operations of the first kind, then
	// category 1, then the second kind, then the end entry with the index steps. A direct operand
	// ignores an increment asked of it, and abs, which has no memory operand, ignores both.
	struct row { const char *what; u32 word; u32 st1; std::vector<int> want; };
	const u32 DBP = dsp_t::ST1_DBP, SFAO = dsp_t::ST1_SFAO;
	const row rows[] = {
		{ "add d,a direct", word1(0x03, 0, DIRECT | 0x12), 0, { 8, 0 } },
		{ "add d,a direct DBP SFAO", word1(0x03, 0, DIRECT | 0x12), DBP | SFAO, { 14, 0 } },
		{ "add d,a id+", word1(0x03, 0, INC), 0, { 9, 2 } },
		{ "add d,a other id+", word1(0x03, 0, COEF | OTHER_INC), 0, { 9, 2 } },
		{ "add c,a other ca+", word1(0x04, 0, OTHER_INC), 0, { 17, 1 } },
		{ "add c,a direct", word1(0x04, 0, COEF | DIRECT), 0, { 16, 0 } },
		{ "add c,a direct ignores inc", word1(0x04, 0, COEF | DIRECT | OTHER_INC), 0, { 16, 0 } },
		{ "add d,c both increments", word1(0x07, 0, INC | OTHER_INC), 0, { 423, 3 } },
		{ "add d,c direct data", word1(0x07, 0, DIRECT), 0, { 421, 0 } },
		{ "add d,c direct coef", word1(0x07, 0, COEF | DIRECT), 0, { 422, 0 } },
		{ "abs lacks operands", word1(0x01, 0, INC | OTHER_INC), 0, { 4, 0 } },
		{ "RND 7 as 0", word1(0x05, 0, DIRECT), 7 << dsp_t::ST1_RND_SHIFT, { 20, 0 } },
		{ "idle", IDLE, 0, { 1646, 0 } },
		{ "b", cat3(0x48, 0), 0, { 1651, 0 } },
		{ "nop", 0, 0, { 0 } },
		{ "pre, cat1 and post", word1(0x03, 0x3D, DIRECT), 0, { 8, 1617, 0 } },
		{ "sacc before add", word1(0x03, 0x01, COEF | INC), 0, { 1113, 9, 1 } },
		{ "sacc before add, both increments", word1(0x03, 0x01, COEF | INC | OTHER_INC), 0, { 1113, 9, 3 } },
	};
	dsp_rig r;
	for (const row &w : rows)
		EXPECT_EQ(w.want, decode(r.dsp(), w.word, w.st1)) << w.what;

	// add d,c never produces 420 or 424
	for (u32 bits = 0; bits < 0x800; bits += 0x80)
		for (u32 st1 : { 0U, DBP })
		{
			// COEF hands the direct address to one operand or the other, so no word makes both
			// direct. The numbers kept for that pairing, one for each page, cannot come out of the
			// decoder.
			const std::vector<int> e = decode(r.dsp(), word1(0x07, 0, bits), st1);
			EXPECT_NE(420, e[0]);
			EXPECT_NE(424, e[0]);
		}

	int branch = -1;
	decode(r.dsp(), IDLE, 0, &branch);
	// The branch field comes back as 2 for idle, 0 for the plain branch and 1 for the conditional
	// one.
	EXPECT_EQ(2, branch);
	decode(r.dsp(), cat3(0x48, 0), 0, &branch);
	EXPECT_EQ(0, branch);
	decode(r.dsp(), cat3(0x50, 0), 0, &branch);
	EXPECT_EQ(1, branch);

	// mode words change the copy the following words decode under, not st1
	r.dsp().st1 = 0;
	u32 after = 0;
	decode(r.dsp(), word1(0, 0x51, 0), 0, nullptr, &after);
	// The decoder has to carry the new mode forward itself, since a block is decoded before its
	// mode words run. st1 changes when the operation is executed.
	EXPECT_EQ(dsp_t::ST1_SFAO, after);
	EXPECT_EQ(0U, r.dsp().st1);
}

TEST(Tms57002Decoder, RejectedCodesLogAndPopUpOnce)
{
	dsp_rig r;
	r.m.enable_logging();
	dsp_t &d = r.dsp();
	// A rejected half does not spoil the rest of the word: with category 2 code 0x04 the add and
	// its id step still decode. A rejected category 1 code loses its increment too, and the word
	// ends in 0 rather than 2. 0xE80000 >> 18 gives the 3a of the last message.
	struct row { u32 word; std::vector<std::string> lines; std::vector<int> entries; };
	const row rows[] = {
		{ word1(0x08, 0, INC), { "[:dsp] Unhandled cat1 opcode 08\n" }, { 0 } },
		{ word1(0x03, 0x04, INC), { "[:dsp] Unhandled cat2_pre opcode 04 \n", "[:dsp] Unhandled cat2_post opcode 04\n" }, { 9, 2 } },
		{ cat3(0x28, 1), { "[:dsp] Unhandled cat3  opcode 28\n" }, { 0 } },
		{ 0xE80000, { "[:dsp] Unhandled cat1 opcode 3a\n" }, { 0 } },
	};
	EXPECT_FALSE(d.decode_error_reported());
	for (const row &w : rows)
	{
		const std::size_t before = r.m.log().size();
		EXPECT_EQ(w.entries, decode(d, w.word, 0));
		const std::vector<std::string> got(r.m.log().begin() + before, r.m.log().end());
		EXPECT_EQ(w.lines, got);
		EXPECT_TRUE(d.decode_error_reported());
	}
	// The reported mark outlives a reset, so the user is told once for a device and not again on
	// every restart.
	r.m.reset();
	EXPECT_TRUE(d.decode_error_reported());
}


// decoded-instruction cache

TEST(Tms57002Cache, BlocksLinksAndModeKeys)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	r.upload(0, 0, { word1(0x03, 0, INC), word1(0x01, 0, 0), IDLE });
	const u32 decodes = d.decode_count();
	d.pc = 0;
	// A single lookup decodes from pc through the idle, one node per word, and counts as one
	// decode. Looking up the same address under the same modes returns the same entry and leaves
	// the count as it was.
	const int first = d.decode_get_pc();
	EXPECT_EQ(std::vector<int>({ 9, 2 }), entry_numbers(d, first));
	EXPECT_EQ(decodes + 1, d.decode_count());
	EXPECT_EQ(3, d.nodes_used());
	EXPECT_EQ(first, d.decode_get_pc());
	EXPECT_EQ(decodes + 1, d.decode_count());
	// another mode key: a second node in the chain, decoded apart
	d.st1 = dsp_t::ST1_DBP;
	// The modes are part of the key, so address 0 now has two nodes in its chain. DBP picks
	// another number for the add, 11 instead of 9, and running the first block here would read the
	// wrong page.
	const int other = d.decode_get_pc();
	EXPECT_NE(first, other);
	EXPECT_EQ(std::vector<int>({ 11, 2 }), entry_numbers(d, other));
	const s16 head = d.chain_head(0);
	EXPECT_NE(-1, d.node(head).next);

	// straight code with no stop closes into a loop over 256 addresses
	dsp_rig s;
	s.upload(0, 0, std::vector<u32>(256, word1(0x01, 0, 0)));
	s.dsp().pc = 0;
	const int start = s.dsp().decode_get_pc();
	EXPECT_EQ(256, s.dsp().nodes_used());
	// A word of this program takes two entries, so the end entry of word 255 is 2 x 255 + 1 = 511.
	// It links back to the start because address 0 is already decoded under the same modes.
	EXPECT_EQ(0, s.dsp().entry(2 * 255 + 1).op);
	EXPECT_EQ(start, s.dsp().entry(2 * 255 + 1).next);

	// a conditional branch's end entry keeps no link
	dsp_rig b;
	b.upload(0, 0, { cat3(0x50, 4), word1(0x01, 0, 0), IDLE });
	b.dsp().pc = 0;
	const int br = b.dsp().decode_get_pc();
	// Where a conditional branch goes is known when it runs. Without a link the loop has to look
	// the next word up at pc.
	EXPECT_EQ(-1, b.dsp().entry(b.dsp().entry(br).next).next);
}

TEST(Tms57002Cache, FlushesOnlyPastTheThresholds)
{
	// nops up to an idle at 255: a lookup of 0 takes 256 nodes and 257
	// entries, one of 255 a node and two entries
	std::vector<u32> program(256, 0);
	program[255] = IDLE;
	// Gives 32 different mode keys from 8 RND and 4 SFMO values, so that a lookup under a new key
	// misses and has to decode.
	auto key = [] (u32 i) { return ((i & 7) << dsp_t::ST1_RND_SHIFT) | ((i >> 3) << dsp_t::ST1_SFMO_SHIFT); };
	struct row { int blocks_from_0, singles, entries; bool flushes; };
	// Fifteen blocks of 256 nodes make 3840, the largest count that does not flush; one single
	// more does. The last two rows do the same for entries, at 7424 and 7425.
	const row rows[] = {
		{ 15, 0, 7424, false },     // 3840 nodes
		{ 15, 1, 7424, true },      // 3841 nodes
		{ 1, 0, 7425, true },
		{ 1, 0, 7424, false },
	};
	for (const row &w : rows)
	{
		dsp_rig r;
		dsp_t &d = r.dsp();
		r.upload(0, 0, program);
		u32 k = 0;
		for (int i = 0; i < w.blocks_from_0; ++i)
		{
			d.st1 = key(k++);
			d.pc = 0;
			d.decode_get_pc();
		}
		for (int i = 0; i < w.singles; ++i)
		{
			d.st1 = key(k++);
			d.pc = 255;
			d.decode_get_pc();
		}
		EXPECT_EQ(256 * w.blocks_from_0 + w.singles, d.nodes_used());
		// Fills the entry count up to the row's figure without using nodes, so the two limits are
		// tested apart from each other.
		dsp_t::cstate pad{ 0, 0, -1, -1, 0 };
		while (d.entries_used() < w.entries)
			d.add_one(&pad, 0, 0);
		const u32 before = d.flush_count();
		// The limits are looked at when a lookup misses, so a key not yet used is needed to
		// trigger the check.
		d.st1 = key(k++);
		d.pc = 255;
		d.decode_get_pc();
		EXPECT_EQ(w.flushes ? before + 1 : before, d.flush_count()) << d.nodes_used();
		if (w.flushes)
		{
			// After a flush the cache holds just the word decoded now, in node 0, which heads the
			// chain for address 255.
			EXPECT_EQ(1, d.nodes_used());
			EXPECT_EQ(0, d.chain_head(255));
		}
	}
}

TEST(Tms57002Cache, ABlockThatChangesItsModesStopsAtTheEndOfTheCache)
{
	// word 255 sets SFAO: a block from 0 with SFAO clear runs 512 words
	// (1026 entries) before it meets its own decode
	std::vector<u32> program(256, word1(0x01, 0, 0));
	program[255] = word1(0x01, 0x51, 0);
	dsp_rig r;
	dsp_t &d = r.dsp();
	r.upload(0, 0, program);
	const u32 flushes = d.flush_count();
	d.pc = 0;
	d.st1 = 0;
	d.decode_get_pc();
	// The first pass runs with SFAO clear, the second with it set, and only then does a word meet
	// a node with its own key. The 512 words take two entries each, plus one more on both visits
	// to word 255: 1024 + 2 = 1026.
	EXPECT_EQ(512, d.nodes_used());
	EXPECT_EQ(1026, d.entries_used());
	// seven more under other keys: the eighth block needs 8208 entries in all
	for (u32 k = 1; k < 8; ++k)
	{
		// Before the eighth block the cache has 7 x 512 = 3584 nodes and 7 x 1026 = 7182 entries,
		// below both flush limits. Decoding therefore starts without a flush and has to stop by
		// itself when the entries run out.
		d.st1 = k << dsp_t::ST1_RND_SHIFT;
		d.pc = 0;
		d.decode_get_pc();
		ASSERT_LE(d.nodes_used(), dsp_t::HASH_NODES);
		ASSERT_LE(d.entries_used(), dsp_t::CACHE_ENTRIES);
	}
	EXPECT_EQ(flushes, d.flush_count());
	EXPECT_GT(d.entries_used(), dsp_t::CACHE_ENTRIES - 3);
	// cut short: its last entry is unlinked, and the next lookup that misses flushes
	EXPECT_EQ(0, d.entry(d.entries_used() - 1).op);
	// The cut falls between words: the last entry is an end entry without a link, so the loop goes
	// back to a lookup instead of running into entries that were not written.
	EXPECT_EQ(-1, d.entry(d.entries_used() - 1).next);
	d.st1 = dsp_t::ST1_DBP;
	d.decode_get_pc();
	EXPECT_EQ(flushes + 1, d.flush_count());

	// random programs with mode words among them stay inside the cache
	std::mt19937 rng(5702);
	const u8 post_codes[] = { 0x3C, 0x3D, 0x40, 0x41, 0x44, 0x45, 0x48, 0x4B, 0x50, 0x51, 0x54, 0x55, 0x58, 0x5B, 0x60, 0x63, 0x68, 0x6F };
	for (int trial = 0; trial < 20; ++trial)
	{
		std::vector<u32> words;
		for (int i = 0; i < 256; ++i)
		{
			const u8 cat1 = u8(rng() % 0x0C);
			words.push_back(word1(cat1, post_codes[rng() % std::size(post_codes)], rng() & 0x7FF));
		}
		// Odd trials get an idle at a random place. The others may run on without end, which is
		// why the inner loop is bounded by a step count.
		if (trial & 1)
			words[rng() % 256] = IDLE;
		dsp_rig t;
		t.upload(0, u32(rng()) & 0xFFFFFF, words);
		for (int sample = 0; sample < 8; ++sample)
		{
			t.dsp().sync_w(1);
			for (int step = 0; step < 600 && !(t.dsp().sti & dsp_t::STI_IDLE); ++step)
			{
				// One cycle at a time, so that the limits are checked after every lookup and not
				// just at the end of a sample.
				t.run(1);
				ASSERT_LE(t.dsp().nodes_used(), dsp_t::HASH_NODES);
				ASSERT_LE(t.dsp().entries_used(), dsp_t::CACHE_ENTRIES);
			}
		}
	}
}

TEST(Tms57002Cache, ReuploadWithoutResetRunsTheNewProgram)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	r.upload(0, 0, { word1(0x01, 0, 0), IDLE });
	d.sync_w(1);
	d.aacc = -5;
	r.run(10);
	EXPECT_EQ(5, d.aacc);
	// The second program negates where the first took the absolute value. If entries of the first
	// were still in use, the accumulator would stay at 5 instead of going to -5.
	r.upload(0, 0, { word1(0x02, 0, 0), IDLE });
	d.sync_w(1);
	r.run(10);
	EXPECT_EQ(-5, d.aacc);
}


// execution loop

TEST(Tms57002Loop, IdleStopsAndSpendsTheBudget)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	r.upload(0, 0, { IDLE });
	d.sync_w(1);
	// the idle handler is the next step's: set its flag as it will
	d.sti |= 0;
	d.m_icount = 10;
	d.pc = 0;
	// budget 0: nothing
	EXPECT_EQ(0, r.run(0));
	EXPECT_EQ(0, d.pc);
	// idle as the program sets it: one instruction, then the loop stops
	r.upload(0, 0, { word1(0x01, 0, 0), word1(0x01, 0, 0) });
	d.sync_w(1);
	d.sti |= 0;
	EXPECT_EQ(0, r.run(1));
	EXPECT_EQ(1, d.pc);
	d.sti |= dsp_t::STI_IDLE;
	// The flag is set between runs, as an idle word would leave it. The whole budget is reported
	// as used and pc does not move.
	EXPECT_EQ(0, r.run(10));
	EXPECT_EQ(1, d.pc);
	// PLOAD spends everything and runs nothing
	d.sti &= ~dsp_t::STI_IDLE;
	d.pload_w(0);
	EXPECT_EQ(0, r.run(10));
	EXPECT_EQ(0, d.pc);
}

TEST(Tms57002Loop, RepeatsBranchesAndPipeline)
{
	// a repeat of 3: the add through id runs four times, pc passes it once
	dsp_rig r;
	dsp_t &d = r.dsp();
	r.upload(0, 0, { word1(0x01, 0, 0), word1(0x03, 0, INC), word1(0x01, 0, 0) });
	for (int i = 0; i < 256; ++i)
		d.dmem0[i] = 1;
	d.sync_w(1);
	d.aacc = 0;
	r.run(1);
	d.rptc = 3;
	// The repeat counter is set by hand between two steps. The word at pc then runs once and three
	// times more, a cycle each, adding 1 << 8 every time; pc steps past it after the last.
	const int left = r.run(4);
	EXPECT_EQ(0, left);
	EXPECT_EQ(4, d.id);
	EXPECT_EQ(4 * 0x100, d.aacc);
	EXPECT_EQ(2, d.pc);

	// a taken branch: the next instruction is looked up at pc
	dsp_rig b;
	dsp_t &e = b.dsp();
	std::vector<u32> prog(0x20, word1(0x01, 0, 0));
	prog[1] = word1(0x02, 0, 0);
	b.upload(0, 0, prog);
	e.sync_w(1);
	e.aacc = 7;
	e.pc = 0;
	b.run(1);
	e.pc = 0x10;
	e.sti |= dsp_t::STI_BRANCH;
	// the branch flag is taken at the end of the next step
	b.run(1);
	// The branch flag keeps the step from advancing pc, so it still points at the target, and the
	// following step runs from there and moves to 0x11. Word 1 is the one negation among abs
	// words; had it run last, the accumulator would be -7.
	EXPECT_EQ(0x10, e.pc);
	EXPECT_FALSE(e.sti & dsp_t::STI_BRANCH);
	b.run(1);
	EXPECT_EQ(7, e.aacc);
	EXPECT_EQ(0x11, e.pc);

	// macc set before step n is seen two steps later
	dsp_rig p;
	dsp_t &q = p.dsp();
	p.upload(0, 0, std::vector<u32>(8, word1(0x05, 0, DIRECT)));
	q.sync_w(1);
	// A product passes through macc_write and macc_read before the adder sees it. The first step
	// still adds 0; the second has 0x10000 in macc_read and adds 0x10000 >> 16 = 1.
	q.macc = 0x10000;
	q.aacc = 0;
	p.run(1);
	EXPECT_EQ(0, q.aacc);
	p.run(1);
	EXPECT_EQ(1, q.aacc);
}

TEST(Tms57002Loop, ExternalTransfers)
{
	struct row { u32 st0; bool write; u32 start; std::vector<u32> addresses; u32 want; };
	const u32 W24 = 1 << 14, B8 = 1 << 15;
	// With both bits set a word is 24 bits in three bytes; with neither it is 16 bits in four
	// nibbles, so 0xABCD00 is written as A, B, C, D. The last row starts at an address whose low
	// two bits are already 3: no byte is left to move and the read just ends.
	const row rows[] = {
		{ W24 | B8, false, 0x100, { 0x100, 0x101, 0x102 }, 0x010203 },
		{ 0, true, 0x40, { 0x40, 0x41, 0x42, 0x43 }, 0 },
		{ W24 | B8, false, 0x103, {}, 0 },
	};
	for (const row &w : rows)
	{
		dsp_rig r;
		dsp_t &d = r.dsp();
		address_space &data = d.space(AS_DATA);
		r.upload(w.st0, 0, std::vector<u32>(16, 0));
		d.sync_w(1);
		for (u32 a = 0; a < 8; ++a)
			data.write_byte(0x100 + a, u8(a + 1));
		d.xm_adr = w.start;
		d.xwr = 0xABCD00;
		d.sti |= w.write ? dsp_t::STI_XM_WRITE : dsp_t::STI_XM_READ;
		// One unit is moved per instruction step, so the run allows a step for each address and
		// two to spare. The flags and the address have to be clear by then.
		r.run(int(w.addresses.size()) + 2);
		EXPECT_FALSE(d.sti & (dsp_t::STI_XM_READ | dsp_t::STI_XM_WRITE));
		EXPECT_EQ(0U, d.xm_adr);
		if (w.write)
		{
			for (std::size_t i = 0; i < 4; ++i)
				EXPECT_EQ((0xABCD00U >> (20 - 4 * i)) & 0xF, data.read_byte(w.addresses[i])) << i;
		}
		else if (!w.addresses.empty())
		{
			EXPECT_EQ(w.want, d.xrd);
		}
	}
}


// multiplier output, coefficient read and external address

TEST(Tms57002Output, MultiplierOutputAndChecks)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	struct row { s64 macc; int n; bool sat; s64 want; bool mov; };
	// 0x7FFFFFFFFFFF is the largest value that fits unshifted. One more sets MOV, and is clamped
	// only by the saturating form. The fourth value is negative in 52 bits, so shifting it up by 2
	// loses nothing. The last is shifted down by 8, from 2^51 to 2^43.
	const row rows[] = {
		{ 0x7FFFFFFFFFFF, 0, false, 0x7FFFFFFFFFFF, false },
		{ 0x800000000000, 0, false, 0x800000000000, true },
		{ 0x800000000000, 0, true, 0x7FFFFFFFFFFF, true },
		{ s64(0xFFFFF00000000ULL), 1, false, s64(0xFFFFF00000000ULL << 2), false },
		{ 0x8000000000000, 3, false, 0x80000000000, false },
	};
	for (const row &w : rows)
	{
		d.st1 = 0;
		d.macc_read = w.macc;
		s64 got;
		switch (w.n * 2 + w.sat)
		{
		// Adding 0 and masking with all ones leaves rounding out, so just the shift and the
		// saturation are seen.
		case 0: got = d.macc_to_output_0(0, ~u64(0)); break;
		case 1: got = d.macc_to_output_0s(0, ~u64(0)); break;
		case 2: got = d.macc_to_output_1(0, ~u64(0)); break;
		default: got = d.macc_to_output_3(0, ~u64(0)); break;
		}
		EXPECT_EQ(w.want, got) << std::hex << w.macc;
		EXPECT_EQ(w.mov, bool(d.st1 & dsp_t::ST1_MOV)) << std::hex << w.macc;
	}
	d.st1 = 0;
	d.macc_read = 0x800000000000;
	// The same 2^47 is in range when the output is shifted down by 8, and out of range unshifted.
	// The overflow test depends on the shift, and MOV is set in the second case alone.
	EXPECT_EQ(0x800000000000, (d.check_macc_overflow<3, true>()));
	EXPECT_EQ(0U, d.st1);
	EXPECT_EQ(0x7FFFFFFFFFFF, (d.check_macc_overflow<0, true>()));
	EXPECT_EQ(dsp_t::ST1_MOV, d.st1);
}

TEST(Tms57002Output, CoefficientReadModesAndQueue)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	d.cmem[1] = 0x12345678;
	// Modes 0 and 3 return the whole word, mode 1 its high half in place, and mode 2 its low half
	// moved up to bits 16-31.
	const u32 want[4] = { 0x12345678, 0x12340000, 0x56780000, 0x12345678 };
	for (u32 crm = 0; crm < 4; ++crm)
	{
		d.st1 = crm << dsp_t::ST1_CRM_SHIFT;
		EXPECT_EQ(want[crm], d.get_cmem(1)) << crm;
	}
	d.st1 = 1 << dsp_t::ST1_CRM_SHIFT;
	d.cload_w(0);
	r.bytes({ 5, 0xAA, 0, 0, 1, 5, 0xBB, 0, 0, 2 });
	d.cload_w(1);
	d.cmem[7] = 0x777;
	// The queue waits for address 5, so a read of 7 is an ordinary one: 0x777 has an empty high
	// half and mode 1 turns it into 0.
	EXPECT_EQ(0U, d.get_cmem(7));
	// The read at the waiting address takes the queued value whole, not halved by the mode, and
	// stores it in cmem. From then on reads go on taking values whatever their address, which is
	// how 9 receives the second one. When the queue runs empty the update flag drops and EMPTY
	// goes high.
	EXPECT_EQ(0xAA000001U, d.get_cmem(5));
	EXPECT_EQ(0xAA000001U, d.cmem[5]);
	EXPECT_EQ(0, r.sink().empty_states.back());
	EXPECT_EQ(0xBB000002U, d.get_cmem(9));
	EXPECT_EQ(0xBB000002U, d.cmem[9]);
	EXPECT_EQ(1, r.sink().empty_states.back());
	EXPECT_FALSE(d.sti & dsp_t::STI_UPDATE);
}

TEST(Tms57002Output, ExternalAddress)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	struct row { u32 st0; u32 xba, xoa, want; };
	// Base and offset are added and scaled by the units a word takes up: (1 + 2) x 4 = 12, or x 2
	// = 6 for 16 bits in bytes. A 24-bit word also gets four addresses although it uses three.
	// 0x7FFFF + 1 wraps to 0.
	const row rows[] = {
		{ 3 << 16, 5, 5, 0 },
		{ (1 << 14) | (1 << 15), 0x7FFFF, 1, 0 },
		{ (1 << 14) | (1 << 15) | (1 << 16), 1, 2, 12 },
		{ 1 << 16, 1, 2, 12 },
		{ (1 << 15) | (2 << 16), 1, 2, 6 },
	};
	for (const row &w : rows)
	{
		d.st0 = w.st0;
		d.xba = w.xba;
		d.xoa = w.xoa;
		d.xm_init();
		EXPECT_EQ(w.want, d.xm_adr) << std::hex << w.st0;
	}
}


// ALU micro-operations

TEST(Tms57002Alu, EdgeCases)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	auto run = [&d] (u16 n, u8 param = 0) { const dsp_t::icd e{ n, -1, param }; d.run_op(e); };
	struct row { const char *what; u16 n; s32 aacc; u32 dword; bool aom; s32 want; bool aov; };
	// Data words enter at bits 8-31. 0x7FFFFF00 + (1 << 8) is 2^31, one past the top: AOM clamps
	// it, otherwise it wraps, and AOV is set either way. With SFAO the accumulator goes in shifted
	// by 7, so 0x01000000 becomes 0x80000000, whose absolute value does not fit.
	const row rows[] = {
		{ "add d,a over, saturating", 8, 0x7FFFFF00, 1, true, 0x7FFFFFFF, true },
		{ "add d,a over, wrapping", 8, 0x7FFFFF00, 1, false, s32(0x80000000), true },
		{ "top bits ignored", 8, 0, 0xFF800000, false, s32(0x80000000), false },
		{ "sub d,a under, saturating", 428, 1, 0x800000, true, s32(0x80000000), true },
		{ "sub d,a under, wrapping", 428, 1, 0x800000, false, 0x7FFFFFFF, true },
		{ "abs of SFAO-shifted", 5, 0x01000000, 0, true, s32(0x80000000), true },
		{ "abs never saturates", 4, s32(0x80000000), 0, true, s32(0x80000000), true },
		{ "neg of -1", 6, -1, 0, false, 1, false },
		{ "neg of min, saturating", 6, s32(0x80000000), 0, true, 0x7FFFFFFF, true },
	};
	for (const row &w : rows)
	{
		// The whole bank gets the same word, so the bases left by the rig do not affect the
		// result.
		std::fill(std::begin(d.dmem0), std::end(d.dmem0), w.dword);
		d.aacc = w.aacc;
		d.st1 = w.aom ? dsp_t::ST1_AOM : 0;
		run(w.n);
		EXPECT_EQ(w.want, d.aacc) << w.what;
		EXPECT_EQ(w.aov, bool(d.st1 & dsp_t::ST1_AOV)) << w.what;
	}

	// banks and bases
	d.st1 = 0;
	d.dmem1[3] = 0x10;
	d.ba1 = 30;
	d.aacc = 0;
	// The address is base plus parameter, wrapped to the size of the bank: (30 + 5) & 31 = 3 in
	// dmem1, and below (250 + 10) & 255 = 4 in dmem0.
	run(10, 5);
	EXPECT_EQ(0x1000, d.aacc);
	d.dmem0[4] = 0x20;
	d.ba0 = 250;
	d.aacc = 0;
	run(8, 10);
	EXPECT_EQ(0x2000, d.aacc);
	// AOV stays once set
	d.st1 = dsp_t::ST1_AOV;
	run(8, 10);
	EXPECT_TRUE(d.st1 & dsp_t::ST1_AOV);

	// multiplier output rounding
	struct mrow { s64 macc; int rnd; s32 want; };
	// Rounding adds half a unit and clears the bits under it before the value is shifted down by
	// 16. With RND 1, 0x18000 + 0x8000 = 0x20000 gives 2. With RND 3, 0x30000 + 0x20000 = 0x50000
	// loses bits 0-17 and gives 4. RND 5 acts like 0.
	const mrow mrows[] = { { 0x18000, 0, 1 }, { 0x18000, 1, 2 }, { 0x8000, 1, 1 }, { -0x8000, 1, 0 }, { 0x30000, 3, 4 }, { 0x18000, 5, 1 } };
	for (const mrow &w : mrows)
	{
		std::fill(std::begin(d.dmem0), std::end(d.dmem0), 0U);
		d.macc_read = w.macc;
		d.aacc = 0;
		d.st1 = 0;
		dsp_rig scratch;
		// The number that stands for the rounding is found by decoding in a second rig, so the
		// registers prepared in d are left alone.
		const std::vector<int> e = decode(scratch.dsp(), word1(0x05, 0, DIRECT), u32(w.rnd) << dsp_t::ST1_RND_SHIFT);
		run(u16(e[0]));
		EXPECT_EQ(w.want, d.aacc) << std::hex << w.macc << " rnd " << w.rnd;
	}
	// 2^48 without MOM: both flags, 0 or saturated
	for (bool aom : { false, true })
	{
		d.macc_read = s64(1) << 48;
		d.aacc = 0;
		d.st1 = aom ? dsp_t::ST1_AOM : 0;
		// The output shifted down by 16 is 2^32, which is 0 in 32 bits. It overflows in the
		// multiplier output and again in the accumulator, so both flags are set.
		run(20);
		EXPECT_EQ(aom ? 0x7FFFFFFF : 0, d.aacc);
		EXPECT_EQ(dsp_t::ST1_AOV | dsp_t::ST1_MOV, d.st1 & (dsp_t::ST1_AOV | dsp_t::ST1_MOV));
	}
	// SFAI halves the data word with its sign
	d.macc_read = 0;
	for (auto [word, want] : { std::pair<u32, s32>{ 1, 0x80 }, { 0xFFFFFF, -128 } })
	{
		d.dmem0[0] = word;
		d.ba0 = 0;
		d.st1 = 0;
		d.aacc = 0;
		run(22, 0);
		// Halving comes after the word is moved up by 8: 1 becomes 0x100 and then 0x80, and
		// 0xFFFFFF is -0x100 and then -0x80.
		EXPECT_EQ(want, d.aacc);
	}
}

TEST(Tms57002Alu, EveryNumberAgainstTheModel)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	std::mt19937_64 rng(57002);
	struct sample { u16 n; u32 aacc; bool aom; u32 dword, cword; u64 macc; };
	std::vector<sample> cases;
	auto operand32 = [&rng] () { return random_operand32(rng); };
	auto macc = [&rng] () { return random_macc(rng); };
	for (u16 n = 4; n < 760; ++n)
	{
		if (tms57k::forms[tms57k::form_of(n)].kind == tms57k::K_NONE)
			continue;
		// The top byte of the data word is random for the device but masked off in what the model
		// is given, so a result that depended on bits 24-31 would differ. AOM alternates over the
		// six samples.
		for (int k = 0; k < 6; ++k)
			cases.push_back({ n, operand32(), bool(k & 1), (u32(rng()) & 0xFFFFFF) | (u32(rng()) << 24), operand32(), macc() });
	}
	std::ostringstream in;
	for (const sample &c : cases)
		in << std::hex << c.n << ' ' << c.aacc << ' ' << c.aom << ' ' << (c.dword & 0xFFFFFF) << ' ' << c.cword << ' ' << c.macc << '\n';
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/cases.txt";
	std::ofstream(path) << in.str();
	const vexo_test::command_result model = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " alu < " + vexo_test::quote(path));
	ASSERT_TRUE(model.ok()) << model.output;
	std::istringstream out(model.output);
	int covered = 0;
	for (const sample &c : cases)
	{
		u32 want_aacc;
		int want_aov, want_mov;
		// Results are read in the order the cases were written, one line each. A missing one has
		// to stop the test, because everything after it would be compared with the wrong case.
		ASSERT_TRUE(out >> std::hex >> want_aacc >> want_aov >> want_mov);
		std::fill(std::begin(d.dmem0), std::end(d.dmem0), c.dword);
		std::fill(std::begin(d.dmem1), std::end(d.dmem1), c.dword);
		std::fill(std::begin(d.cmem), std::end(d.cmem), c.cword);
		d.aacc = s32(c.aacc);
		d.macc_read = s64(c.macc);
		d.st1 = c.aom ? dsp_t::ST1_AOM : 0;
		// The parameter can be random since the memories are filled with a single value and any
		// address reads the same.
		const dsp_t::icd e{ c.n, -1, u8(rng()) };
		d.run_op(e);
		ASSERT_EQ(want_aacc, u32(d.aacc)) << "number " << c.n << std::hex << " aacc " << c.aacc << " d " << c.dword << " c " << c.cword << " macc " << c.macc;
		ASSERT_EQ(want_aov, int(d.st1 & 1)) << c.n;
		// Bit 0 is AOV and bit 6 is MOV; the model prints both as 0 or 1.
		ASSERT_EQ(want_mov, int((d.st1 >> 6) & 1)) << c.n;
		++covered;
	}
	EXPECT_GT(covered, 0);
}

TEST(Tms57002Ops, EveryNumberFrom738AgainstTheModel)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	std::mt19937_64 rng(57082);
	auto operand32 = [&rng] () { return random_operand32(rng); };
	auto macc = [&rng] () { return random_macc(rng); };
	// the fields tms57002_model.py reads, and those it prints
	struct sample { u32 n, param, aacc, st1, sti, dword, cword; u64 macc, macc_write, macc_read; u32 ca, id, pc, xrd, si; };
	std::vector<sample> cases;
	for (u32 n = 738; n < dsp_t::OP_COUNT; ++n)
		for (int k = 0; k < 8; ++k)
		{
			// k selects the special cases: bit 0 turns AOM on, bit 1 starts with AOV set, and bit
			// 2 uses data words with their top byte filled. The mask lets random mode bits through
			// but not AOV or MOV. Samples 6 and 7 run with an external read under way or a host
			// word waiting.
			const u32 st1 = ((k & 1) ? dsp_t::ST1_AOM : 0) | (u32(rng() % 4) << dsp_t::ST1_CRM_SHIFT)
					| ((k & 2) ? dsp_t::ST1_AOV : 0) | u32(rng() & 0x1F99A6);
			const u32 sti = (k == 6) ? dsp_t::STI_XM_READ : (k == 7) ? dsp_t::STI_HOST_OUT : 0;
			const u32 word = (k & 4) ? operand32() : (u32(rng()) & 0xFFFFFF);
			cases.push_back({ n, u32(rng() & 0xFF), operand32(), st1, sti, word, operand32(), macc(), macc(), macc(),
					u32(rng() & 0xFF), u32(rng() & 0xFF), u32(rng() & 0xFF), u32(rng()), u32(rng()) });
		}
	std::ostringstream in;
	in << std::hex;
	for (const sample &c : cases)
		in << c.n << ' ' << c.param << ' ' << c.aacc << ' ' << c.st1 << ' ' << c.sti << ' ' << c.dword << ' ' << c.cword << ' '
				<< c.macc << ' ' << c.macc_write << ' ' << c.macc_read << ' ' << c.ca << ' ' << c.id << ' ' << c.pc << ' '
				<< c.xrd << ' ' << c.si << '\n';
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/ops.txt";
	std::ofstream(path) << in.str();
	const vexo_test::command_result model = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " ops < " + vexo_test::quote(path));
	ASSERT_TRUE(model.ok()) << model.output;
	std::istringstream out(model.output);
	out >> std::hex;
	for (const sample &c : cases)
	{
		u32 aacc, st1, sti, creg, dword, cword, ca, id, pc, rptc_next, so[4], xwr, xoa, xm_adr, host, hidx, page, dadr, cadr;
		u64 macc, macc_write;
		// Besides the registers the model names the place it stored to: page is the data bank,
		// dadr and cadr the addresses. They are needed below to tell an intended store from a
		// stray one.
		ASSERT_TRUE(out >> aacc >> st1 >> sti >> macc >> macc_write >> creg >> dword >> cword >> ca >> id >> pc >> rptc_next
				>> so[0] >> so[1] >> so[2] >> so[3] >> xwr >> xoa >> xm_adr >> host >> hidx >> page >> dadr >> cadr) << c.n;

		// What the model is not given is set to a fixed value before the operation, so nothing
		// carries over from the case before.
		std::fill(std::begin(d.dmem0), std::end(d.dmem0), c.dword);
		std::fill(std::begin(d.dmem1), std::end(d.dmem1), c.dword);
		std::fill(std::begin(d.cmem), std::end(d.cmem), c.cword);
		std::fill(std::begin(d.si), std::end(d.si), c.si);
		std::fill(std::begin(d.so), std::end(d.so), 0U);
		std::fill(std::begin(d.host), std::end(d.host), u8(0));
		d.ba0 = d.ba1 = 0;
		d.st0 = 0;
		d.xba = d.xwr = d.xoa = d.xm_adr = 0;
		d.update_counter_head = d.update_counter_tail = 0;
		d.aacc = s32(c.aacc);
		d.st1 = c.st1;
		d.sti = c.sti;
		d.macc = s64(c.macc);
		d.macc_write = s64(c.macc_write);
		d.macc_read = s64(c.macc_read);
		d.creg = 0;
		d.ca = u8(c.ca);
		d.id = u8(c.id);
		d.pc = u8(c.pc);
		d.rptc_next = 0;
		d.xrd = c.xrd;
		// Not 0, so that an operation which restarts the host index can be told from one that
		// leaves it.
		d.hidx = 2;
		const dsp_t::icd e{ u16(c.n), -1, u8(c.param) };
		d.run_op(e);

		const u32 host_word = (u32(d.host[0]) << 24) | (u32(d.host[1]) << 16) | (u32(d.host[2]) << 8) | d.host[3];
		// Page 1 has 32 words and page 0 has 256. The sizes matter, since the search for stray
		// stores walks the selected bank to its end and then the other one.
		const u32 *const data = page ? d.dmem1 : d.dmem0;
		const int data_size = page ? 32 : 256;
		std::ostringstream what;
		what << "number " << c.n << std::hex << " aacc " << c.aacc << " st1 " << c.st1 << " d " << c.dword << " c " << c.cword
				<< " macc " << c.macc << " macc_read " << c.macc_read;
		ASSERT_EQ(aacc, u32(d.aacc)) << what.str();
		ASSERT_EQ(st1, d.st1) << what.str();
		ASSERT_EQ(sti, d.sti) << what.str();
		ASSERT_EQ(macc, u64(d.macc)) << what.str();
		ASSERT_EQ(macc_write, u64(d.macc_write)) << what.str();
		ASSERT_EQ(creg, d.creg) << what.str();
		ASSERT_EQ(dword, data[dadr]) << what.str();
		ASSERT_EQ(cword, d.cmem[cadr]) << what.str();
		// nothing written anywhere else
		for (int a = 0; a < data_size; ++a)
			ASSERT_TRUE(a == int(dadr) || data[a] == c.dword) << what.str() << " data " << a;
		// The bank that was not addressed must still hold the fill value in full.
		for (const u32 *other = page ? d.dmem0 : d.dmem1, *end = other + (page ? 256 : 32); other != end; ++other)
			ASSERT_EQ(c.dword, *other) << what.str();
		for (int a = 0; a < 256; ++a)
			ASSERT_TRUE(a == int(cadr) || d.cmem[a] == c.cword) << what.str() << " cmem " << a;
		ASSERT_EQ(ca, d.ca) << what.str();
		ASSERT_EQ(id, d.id) << what.str();
		ASSERT_EQ(pc, d.pc) << what.str();
		ASSERT_EQ(rptc_next, d.rptc_next) << what.str();
		for (int k = 0; k < 4; ++k)
			ASSERT_EQ(so[k], d.so[k]) << what.str() << " so" << k;
		ASSERT_EQ(xwr, d.xwr) << what.str();
		ASSERT_EQ(xoa, d.xoa) << what.str();
		ASSERT_EQ(xm_adr, d.xm_adr) << what.str();
		ASSERT_EQ(host, host_word) << what.str();
		ASSERT_EQ(hidx, d.hidx) << what.str();
	}
}

TEST(Tms57002Ops, EveryCodeModeAndAddressingGivesTheTabledNumber)
{
	const vexo_test::command_result families = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " families");
	ASSERT_TRUE(families.ok()) << families.output;
	dsp_rig r;
	dsp_t &d = r.dsp();
	std::ostringstream lines;
	std::istringstream rows(families.output);
	std::string row;
	while (std::getline(rows, row))
	{
		std::istringstream fields(row);
		std::string cat, code_text, axis;
		fields >> cat >> code_text;
		const u32 code = u32(std::stoul(code_text, nullptr, 16));
		// the st1 fields this family's axes read, with every value each takes
		struct field { u32 shift, values; };
		std::vector<field> used;
		while (fields >> axis)
		{
			// An axis letter names a mode field by its lowest bit in st1 and the number of values
			// it takes. RND has eight although some act alike, so the unused codes are tried too.
			switch (axis[0])
			{
			case 'P': used.push_back({ 20, 2 }); break;
			case 'I': used.push_back({ 1, 2 }); break;
			case 'O': used.push_back({ 2, 2 }); break;
			case 'A': used.push_back({ 7, 4 }); break;
			case 'M': used.push_back({ 11, 4 }); break;
			case 'R': used.push_back({ 15, 8 }); break;
			case 'S': used.push_back({ 5, 2 }); break;
			default: break;
			}
		}
		u32 combinations = 1;
		for (const field &f : used)
			combinations *= f.values;
		for (u32 bits = 0; bits < 16; ++bits)
			for (u32 k = 0; k < combinations; ++k)
			{
				u32 st1 = 0;
				// k is taken apart as a number with a digit for each field. With a page axis of 2
				// values and a shift axis of 4, k = 5 gives page 5 % 2 = 1 and shift 5 / 2 = 2.
				for (u32 rest = k; const field &f : used)
				{
					st1 |= (rest % f.values) << f.shift;
					rest /= f.values;
				}
				const u32 word = cat == "cat1" ? (code << 18) | (bits << 7) | 0x5A
						: cat == "cat2" ? (code << 11) | (bits << 7) | 0x5A
						: 0xFC0000 | (code << 11) | (bits << 7) | 0x5A;
				// Words are decoded one after another without a flush each time. The margin of 8
				// is more than the two entries a word takes here.
				if (d.entries_used() > dsp_t::CACHE_ENTRIES - 8)
					d.cache_flush();
				dsp_t::cstate cs{ 0, 0, -1, -1, st1 };
				const int first = d.entries_used();
				d.decode_word(word, &cs);
				// One operation and one end entry, which is why entry(first) is the number sent to
				// the model.
				ASSERT_EQ(first + 2, d.entries_used()) << std::hex << word;
				lines << cat << ' ' << code_text << ' ' << std::hex << word << ' ' << st1 << ' ' << std::dec << d.entry(first).op << '\n';
			}
	}
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/numbers.txt";
	std::ofstream(path) << lines.str();
	const vexo_test::command_result model = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " numbers < " + vexo_test::quote(path));
	ASSERT_TRUE(model.ok()) << model.output;
	// The model compares the numbers itself; any further output would be a disagreement.
	EXPECT_EQ("done\n", model.output);

	// the table's never-decoded numbers are the tabled ones
	const vexo_test::command_result never = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms57002_model.py")) + " never");
	ASSERT_TRUE(never.ok()) << never.output;
	std::set<int> never_tabled;
	std::istringstream never_list(never.output);
	for (int n; never_list >> n;)
		never_tabled.insert(n);
	for (int n = 738; n < dsp_t::OP_COUNT; ++n)
		EXPECT_EQ(never_tabled.count(n) == 1, tms57k::never_decoded(n)) << n;

	// each row's text is the listing's for its code
	for (int f = 0; f < tms57k::FORM_COUNT; ++f)
	{
		const tms57k::form &row = tms57k::forms[f];
		const std::string text = row.text;
		if (row.category == tms57k::CAT3)
		{
			const std::string listed = tms_listing::listing(0xFC0000 | (u32(row.code) << 11) | 0x3C);
			// 0x3C was put in the operand field, so the listing has to show the name followed by
			// 3c. idle takes no operand and is listed alone.
			EXPECT_EQ(text == "idle" ? text : text.substr(0, text.find(' ')) + " 3c", listed);
			continue;
		}
		const u32 word = row.category == tms57k::CAT1 ? u32(row.code) << 18 : u32(row.code) << 11;
		const std::string listed = tms_listing::listing(word);
		// A % in the table text stands for an operand whose listing depends on the addressing, so
		// for those rows just the name up to the first space is compared.
		if (text.find('%') == std::string::npos)
			EXPECT_EQ(text, listed);
		else
			EXPECT_EQ(text.substr(0, text.find(' ')), listed.substr(0, listed.find(' '))) << text;
	}

	// the worked readings
	const u32 s1 = dsp_t::ST1_MOM, r4 = 4 << dsp_t::ST1_RND_SHIFT, i1 = dsp_t::ST1_SFAI, p1 = dsp_t::ST1_DBP;
	// Counted as for the add form but from 440: SFAI 2, SFMO 8, RND 4 x 32 and MOM 160 add up to
	// 738. Indirect data makes 739, and DBP with SFMO 3 leads to 759, the last of the form.
	EXPECT_EQ(std::vector<int>({ 738, 0 }), decode(d, word1(0x0B, 0, DIRECT), s1 | r4 | (1 << dsp_t::ST1_SFMO_SHIFT) | i1));
	EXPECT_EQ(std::vector<int>({ 739, 2 }), decode(d, word1(0x0B, 0, INC), s1 | r4 | (1 << dsp_t::ST1_SFMO_SHIFT) | i1));
	EXPECT_EQ(std::vector<int>({ 759, 0 }), decode(d, word1(0x0B, 0, 0), s1 | r4 | (3 << dsp_t::ST1_SFMO_SHIFT) | i1 | p1));
	EXPECT_EQ(std::vector<int>({ 974, 0 }), decode(d, word1(0x25, 0, DIRECT), (2 << dsp_t::ST1_SFMA_SHIFT) | dsp_t::ST1_SFAO));
	EXPECT_EQ(std::vector<int>({ 1213, 0 }), decode(d, word1(0, 0x03, 0), s1 | (2 << dsp_t::ST1_SFMO_SHIFT)));

	auto run = [&d] (u16 n, u8 param) { const dsp_t::icd e{ n, -1, param }; d.run_op(e); };
	// 738: page-0 word at param, halved, less the x4 output rounded at bit 31, saturated
	d.st1 = 0;
	d.ba0 = 0;
	d.id = 9;
	d.dmem0[0x20] = 0x000400;
	d.dmem0[9] = 0x000800;
	d.macc_read = s64(0x180000000LL);
	d.aacc = 0;
	run(738, 0x20);
	// 0x400 << 8 is 0x40000, halved 0x20000. The product 0x180000000 x 4 = 0x600000000 gets
	// 0x80000000 added and its low 32 bits cleared, which leaves 0x600000000, or 0x60000 after the
	// shift by 16.
	EXPECT_EQ(0x20000 - 0x60000, d.aacc);
	// 739: the same through id
	run(739, 0x20);
	EXPECT_EQ(0x40000 - 0x60000, d.aacc);
	// 759: page 1 through id, the output shifted right by 8 and rounded at bit 31
	d.ba1 = 0;
	d.dmem1[9] = 0x000800;
	d.macc_read = s64(0x18000000000LL);
	run(759, 0);
	// 0x18000000000 >> 8 is 0x180000000. Adding 0x80000000 makes 0x200000000, and shifted down by
	// 16 that is 0x20000.
	EXPECT_EQ(0x40000 - 0x20000, d.aacc);
	// 974: creg = aacc << 7, macc = 16 x macc + (creg x data) >> 7
	d.aacc = 0x00000100;
	d.macc = 1;
	d.dmem0[0x10] = 0xFFFFFE;
	run(974, 0x10);
	EXPECT_EQ(0x8000U, d.creg);
	// 0x100 << 7 puts 0x8000 in creg. The data word 0xFFFFFE is -2, so the product is -0x10000 >>
	// 7 = -512, and the sum 16 - 512 = -496.
	EXPECT_EQ(16 + ((0x8000LL * -2) >> 7), d.macc);
	// 1213: bits 24-47 of the x16 output, saturating, to page 0 at id
	d.st1 = 0;
	d.macc_read = s64(0x12345678900LL);
	run(1213, 0);
	// 0x12345678900 x 16 is 0x123456789000, whose bits 24-47 are 0x123456. 2^44 x 16 = 2^48 does
	// not fit, so it is stored as 0x7FFFFF and sets MOV.
	EXPECT_EQ(0x123456U, d.dmem0[9]);
	d.macc_read = s64(1) << 44;
	run(1213, 0);
	EXPECT_EQ(0x7FFFFFU, d.dmem0[9]);
	EXPECT_TRUE(d.st1 & dsp_t::ST1_MOV);
	// 840, never decoded: both operands at param
	d.st1 = 0;
	d.dmem0[0x33] = 0x000100;
	d.cmem[0x33] = 0x4000;
	d.ca = 0x44;
	d.id = 0x55;
	run(840, 0x33);
	// 0x100 << 8 less 0x4000. ca and id point elsewhere, so reading through either would show.
	EXPECT_EQ(0x10000 - 0x4000, d.aacc);
}

namespace {

// one micro-operation from a prepared state, and the value it leaves
struct op_case
{
	const char *what;
	u16 n;
	u8 param;
	// Plain function pointers, so the lambdas in the tables cannot capture anything. Where a named
	// lambda is shared by rows it is written with a leading + to turn it into a pointer.
	void (*setup)(dsp_t &);
	u64 (*result)(dsp_t &);
	u64 want;
};

void run_op_cases(const op_case *rows, std::size_t count)
{
	for (std::size_t k = 0; k < count; ++k)
	{
		const op_case &w = rows[k];
		// A new machine for each row: flags, memory and the coefficient queue cannot leak from one
		// case into the next. setup runs after the clearing and needs to set only what its case is
		// about.
		dsp_rig r;
		dsp_t &d = r.dsp();
		d.st1 = 0;
		d.ba0 = d.ba1 = 0;
		d.ca = d.id = 0;
		w.setup(d);
		const dsp_t::icd e{ w.n, -1, w.param };
		d.run_op(e);
		EXPECT_EQ(w.want, w.result(d)) << w.what << " (number " << w.n << ")";
	}
}

u64 aacc_of(dsp_t &d) { return u32(d.aacc); }
// Packs the accumulator above the overflow flag so that one number checks both; the expected
// values are written as value << 1, plus 1 when AOV should be set.
u64 aacc_aov(dsp_t &d) { return (u64(u32(d.aacc)) << 1) | (d.st1 & dsp_t::ST1_AOV); }
u64 macc_of(dsp_t &d) { return u64(d.macc); }
u64 dmem0_0(dsp_t &d) { return d.dmem0[0]; }
u64 cmem_0(dsp_t &d) { return d.cmem[0]; }

} // anonymous namespace

TEST(Tms57002Ops, AccumulatorEdgeCases)
{
	// The subtraction is data less coefficient. 0x800000 << 8 less 0 is -2^31, which fits; 0 less
	// -2^31 is 2^31, which does not. The case with AOV already set gives 0x200 - 1 = 0x1FF and
	// shows that a result in range does not clear the flag.
	const op_case rows[] = {
		// sub d,c (841: data at param, coefficient at ca)
		{ "-2^31 stored without AOV", 841, 0, [] (dsp_t &d) { d.dmem0[0] = 0x800000; d.cmem[0] = 0; }, aacc_aov, u64(0x80000000) << 1 },
		{ "2^31 saturated with AOM", 841, 0, [] (dsp_t &d) { d.dmem0[0] = 0; d.cmem[0] = 0x80000000; d.st1 = dsp_t::ST1_AOM; }, aacc_aov, (u64(0x7FFFFFFF) << 1) | 1 },
		{ "2^31 wrapped without AOM", 841, 0, [] (dsp_t &d) { d.dmem0[0] = 0; d.cmem[0] = 0x80000000; }, aacc_aov, (u64(0x80000000) << 1) | 1 },
		{ "AOV stays set", 841, 0, [] (dsp_t &d) { d.dmem0[0] = 2; d.cmem[0] = 1; d.st1 = dsp_t::ST1_AOV; }, aacc_aov, (u64(0x1FF) << 1) | 1 },
		// lacd at param: 848 page 0, 852 page 1, 850 with the input shift
		{ "ba1 0x1f + 1 is dmem1 entry 0", 852, 1, [] (dsp_t &d) { d.ba1 = 0x1F; d.dmem1[0] = 0x123; }, aacc_of, 0x12300 },
		{ "ba0 0xff + 2 is dmem0 entry 1", 848, 2, [] (dsp_t &d) { d.ba0 = 0xFF; d.dmem0[1] = 0x456; }, aacc_of, 0x45600 },
		{ "input shift of 0x800000", 850, 0, [] (dsp_t &d) { d.dmem0[0] = 0x800000; }, aacc_of, 0xC0000000 },
		{ "input shift of 0x7fffff", 850, 0, [] (dsp_t &d) { d.dmem0[0] = 0x7FFFFF; }, aacc_of, 0x3FFFFF80 },
		{ "bits 24-31 ignored", 848, 0, [] (dsp_t &d) { d.dmem0[0] = 0xA57FFFFF; }, aacc_of, 0x7FFFFF00 },
		// lacc at param
		{ "lacc under scrm 16h", 856, 0, [] (dsp_t &d) { d.cmem[0] = 0x12345678; d.st1 = 1 << dsp_t::ST1_CRM_SHIFT; }, aacc_of, 0x12340000 },
		{ "lacc under scrm 16l", 856, 0, [] (dsp_t &d) { d.cmem[0] = 0x12345678; d.st1 = 2 << dsp_t::ST1_CRM_SHIFT; }, aacc_of, 0x56780000 },
		{ "lacc under scrm <3>", 856, 0, [] (dsp_t &d) { d.cmem[0] = 0x12345678; d.st1 = 3 << dsp_t::ST1_CRM_SHIFT; }, aacc_of, 0x12345678 },
		// sub c,m under rnd 20 (784): 0x30000 + 0x20000 with bits 0-17 cleared is 4 << 16
		{ "rnd 20 adds 0x20000", 784, 0, [] (dsp_t &d) { d.cmem[0] = 0; d.macc_read = 0x30000; }, aacc_of, u32(-4) },
		{ "rnd 20 clears bits 0-17", 784, 0, [] (dsp_t &d) { d.cmem[0] = 0; d.macc_read = 0x1FFFF; }, aacc_of, 0 },
	};
	run_op_cases(rows, std::size(rows));
}

TEST(Tms57002Ops, MultiplierEdgeCases)
{
	// The lmhd row returns 0 unless macc and macc_write agree, since the load must fill both. In
	// sfml bit 51 keeps its old value, so 2^50 doubled gives 0 and does not turn negative. sfmr
	// copies the sign: -2 becomes -1.
	const op_case rows[] = {
		// mpy d,c (911: data at param, coefficient at ca)
		{ "mpy of 0x800000 by 0x7fffffff", 911, 0, [] (dsp_t &d) { d.dmem0[0] = 0x800000; d.cmem[0] = 0x7FFFFFFF; }, macc_of, u64((-8388608LL * 2147483647LL) >> 7) },
		{ "mpy of 0x7fffff is positive", 911, 0, [] (dsp_t &d) { d.dmem0[0] = 0x7FFFFF; d.cmem[0] = 0x100; }, macc_of, u64((0x7FFFFFLL * 0x100) >> 7) },
		// mpyu d,c (1003)
		{ "mpyu of 0x800000 as 8388608", 1003, 0, [] (dsp_t &d) { d.dmem0[0] = 0x800000; d.cmem[0] = 0x7FFFFFFF; }, macc_of, u64((8388608LL * 2147483647LL) >> 7) },
		// mac a,d with the output shift (958), and under sfma -16 (978)
		{ "mac a,d: 0x01000000 << 7 in creg", 958, 0, [] (dsp_t &d) { d.aacc = 0x01000000; d.dmem0[0] = 1; d.macc = 0; }, [] (dsp_t &d) { return u64(d.creg); }, 0x80000000 },
		{ "mac a,d: 0x01000000 << 7 is negative", 958, 0, [] (dsp_t &d) { d.aacc = 0x01000000; d.dmem0[0] = 1; d.macc = 0; }, macc_of, u64(-(1LL << 31) >> 7) },
		{ "sfma -16 keeps -1", 978, 0, [] (dsp_t &d) { d.aacc = 0; d.macc = -1; }, macc_of, u64(-1) },
		{ "sfma 4 by 16", 970, 0, [] (dsp_t &d) { d.aacc = 0; d.macc = -3; }, macc_of, u64(-48) },
		// loads into macc and macc_write
		{ "lmhd of 0xffffff", 1090, 0, [] (dsp_t &d) { d.dmem0[0] = 0xFFFFFF; }, [] (dsp_t &d) { return d.macc_write == d.macc ? u64(d.macc) : 0; }, u64(-65536LL * 256) },
		{ "lmld keeps bits 24-63", 1094, 0, [] (dsp_t &d) { d.macc = s64(0xFFFFF12345ABCDEFULL); d.dmem0[0] = 0x654321; }, macc_of, 0xFFFFF12345654321ULL },
		{ "lmhc of a negative coefficient", 1098, 0, [] (dsp_t &d) { d.cmem[0] = 0xFFFFFFFE; }, macc_of, u64(-2LL * 65536) },
		// the shifts stay inside 52 bits and keep the sign
		{ "sfmr of -2", 1101, 0, [] (dsp_t &d) { d.macc = -2; }, macc_of, u64(-1) },
		{ "sfml of -1", 1100, 0, [] (dsp_t &d) { d.macc = -1; }, macc_of, u64(-2) },
		{ "sfml keeps bit 51", 1100, 0, [] (dsp_t &d) { d.macc = s64(0x4000000000000LL); }, macc_of, 0 },
		{ "sfmr of 2^51 - 2", 1101, 0, [] (dsp_t &d) { d.macc = s64(0x7FFFFFFFFFFFELL); }, macc_of, 0x3FFFFFFFFFFFFULL },
	};
	run_op_cases(rows, std::size(rows));

	// wre during a read: neither register moves and the queued coefficient stays queued
	dsp_rig r;
	dsp_t &d = r.dsp();
	d.sti |= dsp_t::STI_XM_READ;
	d.xwr = 0x111;
	d.xoa = 0x222;
	d.sa = 0;
	d.ca = 0;
	d.update[0] = 0xCAFE;
	d.update_counter_head = 1;
	d.update_counter_tail = 0;
	const dsp_t::icd wre{ 1103, -1, 0 };
	d.run_op(wre);
	EXPECT_EQ(0x111U, d.xwr);
	EXPECT_EQ(0x222U, d.xoa);
	// The tail is still 0, so the queued value was not taken even though ca equals the waiting
	// address. Reading the coefficient before checking for a transfer under way would have used it
	// up.
	EXPECT_EQ(0, d.update_counter_tail);
	EXPECT_EQ(dsp_t::STI_XM_READ, d.sti & (dsp_t::STI_XM_READ | dsp_t::STI_XM_WRITE));
}

TEST(Tms57002Ops, StoreEdgeCases)
{
	const s64 out = 0x123456789ABCLL;
	// Stores take the top 24 bits: 0x80000000 is stored as 0x800000, but shifted up by 7 first it
	// becomes 0. lcaa takes the top byte, 0x12 of 0x12345678; shifted by 7 the word is 0x1A2B3C00
	// and the byte 0x1A. The scrm 32 row of lpc puts hidx in bits 32 and up, to check that it
	// returns to 0.
	const op_case rows[] = {
		{ "sacd of 0x80000000", 1116, 0, [] (dsp_t &d) { d.aacc = s32(0x80000000); }, dmem0_0, 0x800000 },
		{ "sacd of 0x80000000 under sfao 7", 1120, 0, [] (dsp_t &d) { d.aacc = s32(0x80000000); }, dmem0_0, 0 },
		{ "sacc of a negative aacc", 1112, 0, [] (dsp_t &d) { d.aacc = -2; }, cmem_0, 0xFFFFFFFE },
		{ "smhd of 0x00007fffffffffff", 1124, 0, [] (dsp_t &d) { d.macc_read = 0x7FFFFFFFFFFFLL; }, dmem0_0, 0x7FFFFF },
		{ "smhd of 0xffff800000000000", 1124, 0, [] (dsp_t &d) { d.macc_read = s64(0xFFFF800000000000ULL); }, dmem0_0, 0x800000 },
		{ "smhd of a fixed value", 1124, 0, [] (dsp_t &d) { d.macc_read = 0x123456789ABCLL; }, dmem0_0, 0x123456 },
		{ "smhc: smhd << 8 with bits 16-23", 1284, 0, [] (dsp_t &d) { d.macc_read = 0x123456789ABCLL; }, cmem_0, (0x123456U << 8) | ((out >> 16) & 0xFF) },
		{ "slmh of -1 clears bits 0-7 and 24-31", 1364, 0, [] (dsp_t &d) { d.macc_read = -1; d.dmem0[0] = 0xFFFFFFFF; }, dmem0_0, 0xFFFF00 },
		{ "slml of -1 clears bits 24-31", 1396, 0, [] (dsp_t &d) { d.macc_read = -1; d.dmem0[0] = 0xFFFFFFFF; }, dmem0_0, 0xFFFFFF },
		{ "lcaa of 0x12345678", 1428, 0, [] (dsp_t &d) { d.aacc = 0x12345678; }, [] (dsp_t &d) { return u64(d.ca); }, 0x12 },
		{ "lcaa under sfao 7", 1429, 0, [] (dsp_t &d) { d.aacc = 0x12345678; }, [] (dsp_t &d) { return u64(d.ca); }, 0x1A },
		{ "lira under sfao 7", 1431, 0, [] (dsp_t &d) { d.aacc = 0x12345678; }, [] (dsp_t &d) { return u64(d.id); }, 0x1A },
		{ "srbd stores xrd whole", 1433, 0, [] (dsp_t &d) { d.xrd = 0xAB123456; }, dmem0_0, 0xAB123456 },
		{ "dis si1_l", 1445, 0, [] (dsp_t &d) { d.si[2] = 0x654321; }, dmem0_0, 0x654321 },
		{ "domh so1_r equals smhd", 1573, 0, [] (dsp_t &d) { d.macc_read = 0x123456789ABCLL; }, [] (dsp_t &d) { return u64(d.so[3]); }, 0x123456 },
		{ "lpc under scrm 32", 1613, 0, [] (dsp_t &d) { d.cmem[0] = 0xA1B2C3D4; d.hidx = 3; },
				[] (dsp_t &d) { return (u64(d.host[0]) << 24) | (u64(d.host[1]) << 16) | (u64(d.host[2]) << 8) | d.host[3] | (u64(d.hidx) << 32); }, 0xA1B2C3D4 },
		{ "lpc under scrm 16h", 1613, 0, [] (dsp_t &d) { d.cmem[0] = 0xA1B2C3D4; d.st1 = 1 << dsp_t::ST1_CRM_SHIFT; },
				[] (dsp_t &d) { return (u64(d.host[0]) << 24) | (u64(d.host[1]) << 16) | (u64(d.host[2]) << 8) | d.host[3]; }, 0xA1B20000 },
		{ "lpc while a word waits", 1613, 0, [] (dsp_t &d) { d.cmem[0] = 0xA1B2C3D4; d.sti |= dsp_t::STI_HOST_OUT; d.host[0] = 9; },
				[] (dsp_t &d) { return u64(d.host[0]); }, 9 },
	};
	run_op_cases(rows, std::size(rows));

	// lpc drives DREADY low
	dsp_rig r;
	r.sink().dready_states.clear();
	const dsp_t::icd lpc{ 1613, -1, 0 };
	r.dsp().run_op(lpc);
	// Comparing the whole list shows that the line was driven once, not just that it ended low.
	EXPECT_EQ(std::vector<int>({ 0 }), r.sink().dready_states);
	EXPECT_EQ(0, r.dsp().dready_r());
}

TEST(Tms57002Ops, ModeAndControlEdgeCases)
{
	// Puts pc above the branch and overflow flags, so a row checks together whether the branch was
	// taken, where it leads and what became of AOV. Not taken, pc stays at 5 and the branch flag
	// is clear.
	auto pc_sti = [] (dsp_t &d) { return (u64(d.pc) << 32) | (d.sti & dsp_t::STI_BRANCH) | (d.st1 & dsp_t::ST1_AOV); };
	// bgz does not branch at 0, while lcac does load at 0. bv clears AOV as it branches. The codes
	// for rnd <6> and scrm <3> are stored in st1 as they are, and meaning is given to them later,
	// by the decoder or the coefficient read.
	const op_case rows[] = {
		{ "bv with AOV clear", 1655, 0x40, [] (dsp_t &d) { d.pc = 5; }, +pc_sti, u64(5) << 32 },
		{ "bv with AOV set clears it", 1655, 0x06, [] (dsp_t &d) { d.pc = 5; d.st1 = dsp_t::ST1_AOV; }, +pc_sti, (u64(6) << 32) | dsp_t::STI_BRANCH },
		{ "bgz at 0", 1652, 0x40, [] (dsp_t &d) { d.pc = 5; d.aacc = 0; }, +pc_sti, u64(5) << 32 },
		{ "bgz at 1", 1652, 0x40, [] (dsp_t &d) { d.pc = 5; d.aacc = 1; }, +pc_sti, (u64(0x40) << 32) | dsp_t::STI_BRANCH },
		{ "blz at -1", 1653, 0x40, [] (dsp_t &d) { d.pc = 5; d.aacc = -1; }, +pc_sti, (u64(0x40) << 32) | dsp_t::STI_BRANCH },
		{ "bnz at 0", 1654, 0x40, [] (dsp_t &d) { d.pc = 5; d.aacc = 0; }, +pc_sti, u64(5) << 32 },
		{ "lcac at 0 loads", 1650, 0x33, [] (dsp_t &d) { d.aacc = 0; }, [] (dsp_t &d) { return u64(d.ca); }, 0x33 },
		{ "lcac below 0 does not", 1650, 0x33, [] (dsp_t &d) { d.aacc = -1; }, [] (dsp_t &d) { return u64(d.ca); }, 0 },
		{ "rnd <6> stores 6", 1644, 0, [] (dsp_t &) { }, [] (dsp_t &d) { return u64(d.st1); }, 6 << dsp_t::ST1_RND_SHIFT },
		{ "scrm <3> stores 3", 1625, 0, [] (dsp_t &) { }, [] (dsp_t &d) { return u64(d.st1); }, 3 << dsp_t::ST1_CRM_SHIFT },
		{ "rmov clears MOV only", 1615, 0, [] (dsp_t &d) { d.st1 = dsp_t::ST1_MOV | dsp_t::ST1_AOV; }, [] (dsp_t &d) { return u64(d.st1); }, dsp_t::ST1_AOV },
		{ "sfma -16", 1633, 0, [] (dsp_t &) { }, [] (dsp_t &d) { return u64(d.st1); }, 3 << dsp_t::ST1_SFMA_SHIFT },
		{ "rptk 3", 1647, 3, [] (dsp_t &) { }, [] (dsp_t &d) { return u64(d.rptc_next); }, 3 },
	};
	run_op_cases(rows, std::size(rows));

	// rnd <6> is decoded as rnd 48
	dsp_rig r;
	EXPECT_EQ(decode(r.dsp(), word1(0x0C, 0, COEF | DIRECT), 0), decode(r.dsp(), word1(0x0C, 0, COEF | DIRECT), 6 << dsp_t::ST1_RND_SHIFT));
}


// programs in the listing's syntax, encoded by tms_encode.py

namespace {

// the words of a listing, each checked to list back as its line
std::vector<u32> assemble(const std::vector<std::string> &lines)
{
	const std::vector<std::string> words = tms_listing::encode_lines(lines);
	EXPECT_EQ(lines.size(), words.size());
	std::vector<u32> result;
	for (std::size_t k = 0; k < words.size() && k < lines.size(); ++k)
	{
		EXPECT_EQ(std::string::npos, words[k].find("error")) << lines[k] << ": " << words[k];
		// An error text is replaced by 0 because std::stoul would throw on it and hide the failure
		// reported just above.
		const u32 w = u32(std::stoul(words[k].find("error") == std::string::npos ? words[k] : "0", nullptr, 16));
		// Listing the word again catches an encoder and a disassembler that disagree. If both
		// share a mistake, the result of the program has to show it.
		EXPECT_EQ(lines[k], tms_listing::listing(w)) << words[k];
		result.push_back(w);
	}
	return result;
}

// a program through PLOAD with coefficients from 0 through PLOAD and CLOAD,
// st0 bit 0 holding the data bases still, then one sample sync
void load(dsp_rig &r, const std::vector<std::string> &lines, const std::vector<u32> &coefficients = {}, u32 st0 = 1, u32 st1 = 0)
{
	// CLOAD is asserted while PLOAD is still held, which selects coefficient loading by ca without
	// address bytes. Both have to be released before the sync, which PLOAD would block. The sync
	// sets pc, ca and id back to 0, so the coefficients just loaded are read from 0 by c*.
	dsp_t &d = r.dsp();
	d.pload_w(0);
	auto word = [&r] (u32 w) { r.bytes({ u8(w >> 16), u8(w >> 8), u8(w) }); };
	word(st0);
	word(st1);
	for (u32 w : assemble(lines))
		word(w);
	d.cload_w(0);
	for (u32 c : coefficients)
		r.bytes({ u8(c >> 24), u8(c >> 16), u8(c >> 8), u8(c) });
	d.cload_w(1);
	d.pload_w(1);
	d.sync_w(1);
}

} // anonymous namespace

TEST(Tms57002Programs, MaccLoadSeenByTheNextWordAndProductTwoWordsLater)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "lmhd d(00)", "add d(01),m", "mpy d(02),c*", "add d(01),m", "add d(01),m", "idle" }, { 0x40000000 });
	d.dmem0[0] = 1;
	d.dmem0[1] = 0;
	d.dmem0[2] = 4;
	// lmhd puts 1 << 24 in macc and macc_write, so the next word already adds 0x100. The product 4
	// x 0x40000000 >> 7 = 2^25 goes to macc alone: the word after the mpy still adds 0x100 and the
	// one after that 0x200.
	const s32 want[] = { 0, 0x100, 0x100, 0x100, 0x200 };
	for (int k = 0; k < 5; ++k)
	{
		r.run(1);
		EXPECT_EQ(want[k], d.aacc) << "after word " << k;
	}
	EXPECT_EQ(0x40000000U, d.creg);
	EXPECT_EQ(s64(1) << 25, d.macc);
}

TEST(Tms57002Programs, RepeatRunsTheNextWordOnceMore)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "rptk 03", "add d*+,a", "rptk 00", "add d*+,a", "idle" });
	std::fill(std::begin(d.dmem0), std::end(d.dmem0), 1U);
	d.aacc = 0;
	r.run(100);
	// rptk 03 gives four adds and rptk 00 one, so five words of 1 << 8 are added and id has moved
	// by five. pc has passed the idle at 4.
	EXPECT_EQ(5 * 0x100, d.aacc);
	EXPECT_EQ(5, d.id);
	EXPECT_EQ(5, d.pc);
	EXPECT_TRUE(d.sti & dsp_t::STI_IDLE);
}

TEST(Tms57002Programs, BranchesAndIdleUntilTheSampleSync)
{
	const std::vector<std::string> program = {
		"lacd d(00)", "bgz 05", "lcak 11", "b 03", "nop", "lcak 22", "idle", "lcak 33" };
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, program);
	// not taken: the loop on "b 03" holds until the sync
	d.dmem0[0] = 0;
	// With 0 loaded bgz falls through, lcak sets 0x11 and "b 03" jumps to itself until the 200
	// cycles are gone. Idle is not set, yet the result is 0, as it is for the run that ends in
	// idle.
	EXPECT_EQ(0, r.run(200));
	EXPECT_EQ(0x11, d.ca);
	EXPECT_EQ(3, d.pc);
	EXPECT_FALSE(d.sti & dsp_t::STI_IDLE);
	// taken: idle spends the rest of the budget
	d.dmem0[0] = 1;
	d.sync_w(1);
	EXPECT_EQ(0, r.run(200));
	EXPECT_EQ(0x22, d.ca);
	EXPECT_TRUE(d.sti & dsp_t::STI_IDLE);
	const u8 stopped = d.pc;
	r.run(50);
	EXPECT_EQ(stopped, d.pc);
	// the sync restarts at 0
	d.dmem0[0] = 0x800000;
	// 0x800000 is negative, so bgz falls through again. It also shows that the sync took the
	// program out of idle.
	d.sync_w(1);
	EXPECT_EQ(0, d.pc);
	r.run(20);
	EXPECT_EQ(0x11, d.ca);
	EXPECT_EQ(3, d.pc);

	// bv, blz and bnz take the flags and signs the words before them left
	dsp_rig f;
	dsp_t &e = f.dsp();
	load(f, { "lacd d(00)", "add d(00),a", "bv 04", "lcak 11", "blz 08", "bnz 08", "lcak 33", "idle", "lcak 44", "idle" });
	e.dmem0[0] = 0x800000;
	// bv skips the lcak 11 at word 3, so 0x33 is reached through words 4 to 6. A branch taken on
	// the 0 in the accumulator would have ended with 0x44.
	f.run(100);
	// -2^31 doubled wraps to 0: bv clears the flag and jumps; neither blz nor bnz branches on 0
	EXPECT_EQ(0x33, e.ca);
	EXPECT_FALSE(e.st1 & dsp_t::ST1_AOV);
}

TEST(Tms57002Programs, CoefficientOfferedToTheHost)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "lpc c(05)", "lpc c(04)", "idle" }, { 0, 0, 0, 0, 0x11223344, 0xA1B2C3D4 });
	r.sink().dready_states.clear();
	EXPECT_EQ(1, d.dready_r());
	r.run(10);
	// The first lpc offers c(05), 0xA1B2C3D4. The second runs before the host has read a byte and
	// must not replace it, so 0x11223344 does not appear and the line falls once.
	EXPECT_EQ(0, d.dready_r());
	EXPECT_EQ(std::vector<int>({ 0 }), r.sink().dready_states);
	// the second lpc found a word waiting and was dropped
	for (u8 b : { 0xA1, 0xB2, 0xC3, 0xD4 })
		EXPECT_EQ(b, d.data_r());
	EXPECT_EQ(1, d.dready_r());
	EXPECT_EQ(std::vector<int>({ 0, 1 }), r.sink().dready_states);
	EXPECT_EQ(0xFF, d.data_r());
}

TEST(Tms57002Programs, WordWrittenToTheDataSpaceAndReadBack)
{
	// 24-bit words in 8-bit units: three steps a transfer
	const u32 st0 = 1 | (1 << 14) | (1 << 15);
	dsp_rig r;
	dsp_t &d = r.dsp();
	// A transfer goes on beside the program, one byte a word. The three nops keep the read from
	// starting before the write is done, and srbd from storing xrd before the third byte is in.
	load(r, { "wre d(00),c*", "nop", "nop", "nop", "rde c*", "nop", "nop", "nop", "srbd d(01)", "idle" }, { 0x10 }, st0);
	d.dmem0[0] = 0xABCDEF;
	const u32 xba = d.xba;
	r.run(100);
	// With xba at 0x7FFFF, as one sync from 0 leaves it, the sum is 0x8000F, times 4 is 0x20003C,
	// and 16 address bits leave 0x3C. c* is used without an increment, so the read goes to the
	// same place as the write.
	const u32 address = ((xba + 0x10) * 4) & 0xFFFF;
	EXPECT_EQ(0xAB, r.ram[address]);
	EXPECT_EQ(0xCD, r.ram[address + 1]);
	EXPECT_EQ(0xEF, r.ram[address + 2]);
	EXPECT_EQ(0xABCDEFU, d.xrd);
	EXPECT_EQ(0xABCDEFU, d.dmem0[1]);
	EXPECT_FALSE(d.sti & (dsp_t::STI_XM_READ | dsp_t::STI_XM_WRITE));
}

TEST(Tms57002Programs, SerialInputThroughMaccToSerialOutput)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "lmhd d(00) ; dis si0_l,d(00)", "domh so0_l", "idle" });
	d.si[0] = 0x923456;
	r.run(10);
	EXPECT_EQ(0x923456U, d.dmem0[0]);
	// dis comes second in the line but runs before lmhd, so the load already sees the new sample
	// in d(00). lmhd fills macc_write as well, which lets domh in the very next word put it out.
	EXPECT_EQ(0x923456U, d.so[0]);
}

TEST(Tms57002Programs, ModeWordTakesEffectFromTheNextWord)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "lacd d(00) ; sfai -1", "lacd d(00)", "idle" });
	d.dmem0[0] = 0x800000;
	r.run(1);
	// 0x800000 << 8 unhalved: the mode word shares its instruction with the load but does not
	// affect it. The second load gives half of that, 0xC0000000.
	EXPECT_EQ(s32(0x80000000), d.aacc);
	r.run(1);
	EXPECT_EQ(s32(0xC0000000), d.aacc);
}

TEST(Tms57002Programs, ModesRunWhenTheirWordRuns)
{
	// a saom after an overflowing sub: the first pass wraps, the next saturates
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "lacd d(00)", "sub d(01),a", "saom", "idle" });
	d.dmem0[0] = 0x800000;
	d.dmem0[1] = 0x000001;
	r.run(10);
	// 0x100 less -2^31 is 2^31 + 0x100, which wraps to 0x80000100 because saom has not run yet.
	// AOM survives the sync, so the second pass clamps the same difference.
	EXPECT_EQ(s32(0x80000100), d.aacc);
	d.sync_w(1);
	r.run(10);
	EXPECT_EQ(0x7FFFFFFF, d.aacc);

	// a coefficient stored whole reads back as its low half under scrm 16l
	dsp_rig c;
	dsp_t &e = c.dsp();
	load(c, { "sacc c(03)", "scrm 16l", "lacc c(03)", "scrm 32", "lacc c(03)", "idle" });
	e.aacc = -2;
	c.run(3);
	EXPECT_EQ(0xFFFFFFFEU, e.cmem[3]);
	// The stored word is 0xFFFFFFFE. Under scrm 16l its low half 0xFFFE is moved to the top, and
	// under scrm 32 the whole word gives -2 back.
	EXPECT_EQ(s32(0xFFFE0000), e.aacc);
	c.run(2);
	EXPECT_EQ(-2, e.aacc);
}

TEST(Tms57002Programs, HalfGainOnASine)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	vexo_test::temp_dir dir;
	const std::string in = dir.path() + "/in.wav";
	ASSERT_TRUE(vexo_test::run("sox -n -r 44100 -c 1 -b 16 " + vexo_test::quote(in) + " synth 0.25 sine 997 vol 0.8 2>&1").ok());
	std::ifstream file(in, std::ios::binary);
	std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ASSERT_GT(raw.size(), 44U);
	const int frames = int((raw.size() - 44) / 2);

	dsp_rig r(true);
	tms_source &src = r.m.device<tms_source>("src");
	for (int f = 0; f < frames; ++f)
		src.samples[0].push_back(s16(u16(u8(raw[44 + 2 * f]) | (u8(raw[45 + 2 * f]) << 8))));
	dsp_t &d = r.dsp();
	// samples enter shifted up by 8; x 0.5, then bits 24-47 of the product out
	load(r, { "dis si0_l,d(00)", "mpy d(00),c*", "nop", "domh so0_l", "idle" }, { 0x40000000 }, 8);
	int n;
	sound_stream *const stream = d.output_to_stream_output(0, n);
	ASSERT_NE(nullptr, stream);
	auto cap = sound_test::capture(d, *stream);
	r.m.advance(attotime::from_hz(44100) * frames);

	const auto &got = cap->read();
	ASSERT_GE(got[0].size(), std::size_t(frames - 2));
	const std::string out = dir.path() + "/out.wav";
	wav_file *const wav = wav_open(out.c_str(), stream->sample_rate(), 1);
	ASSERT_NE(nullptr, wav);
	std::vector<s16> samples;
	for (std::size_t i = 0; i < got[0].size(); ++i)
		samples.push_back(s16(got[0][i]));
	wav_add_data_16(wav, samples.data(), int(samples.size()));
	ASSERT_TRUE(wav_close(wav));

	auto rms_db = [] (const std::string &path)
	{
		const std::string stats = vexo_test::run_command("sox " + vexo_test::quote(path) + " -n stats 2>&1");
		const std::size_t at = stats.find("RMS lev dB");
		// A missing figure counts as 0 dB. The check that the input is below -1 dB rejects that
		// for the input, and for the output the difference would be far from 6.02, which is 20
		// log10 of 2.
		return at == std::string::npos ? 0.0 : std::stod(stats.substr(at + 10));
	};
	const double in_db = rms_db(in), out_db = rms_db(out);
	EXPECT_LT(in_db, -1.0);
	EXPECT_NEAR(6.02, in_db - out_db, 0.05) << in_db << " " << out_db;
}

TEST(Tms57002Programs, NumberPastTheTableStopsEmulation)
{
	dsp_rig r;
	dsp_t &d = r.dsp();
	load(r, { "abs", "idle" });
	// Decodes the program ahead of the run, so that there is a real entry to hang the bad one on
	// and the loop finds the block in the cache.
	const int first = d.decode_get_pc();
	// a corrupt entry linked after the first word's operation
	dsp_t::cstate cs{ 0, 0, -1, s16(first), 0 };
	d.add_one(&cs, dsp_t::OP_COUNT, 0);
	try
	{
		r.run(10);
		// Reached only if run() returns, which would mean that the number was passed over in
		// silence.
		ADD_FAILURE() << "no error";
	}
	catch (const emu_fatalerror &e)
	{
		EXPECT_STREQ("Unhandled opcode in tms57002_execute\n", e.what());
	}
}

TEST(Tms57002Programs, DebuggerHookSeesEachWordOnlyWhileAsked)
{
	dsp_rig r(false, true);
	dsp_t &d = r.dsp();
	ASSERT_NE(nullptr, d.debug());
	load(r, { "rptk 01", "abs", "b 04", "nop", "idle" });
	const u64 before = d.debug()->history_count();
	r.run(20);
	// rptk, abs twice, b, idle: once a word run
	EXPECT_EQ(before + 5, d.debug()->history_count());
	EXPECT_EQ(4U, d.debug()->history_pc(0));
	// The call-hook flag is dropped for the second pass. The same program runs again after a sync,
	// so an unchanged count means the hook was not called.
	r.m.machine().debug_flags = DEBUG_FLAG_ENABLED;
	// an ignored device is the one the debugger asks no hook of
	d.debug()->ignore(true);
	d.sync_w(1);
	r.run(20);
	EXPECT_EQ(before + 5, d.debug()->history_count());
}
