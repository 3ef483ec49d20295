// The Q-Sound DSP's program as a state machine: one call of update_sample
// is one pass of the program's main loop and one stereo sample.
#include "qsoundhle.h"

#include "machine/machine.h"
#include "media/romentry.h"

#include "invariant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Emulates the sound program by running one step of a state machine for each output sample. The
// host builds a 16-bit word in a latch and commits it to a register number, and a table of
// pointers carries it straight into the field that the generator reads. After a reset the machine
// clears its data, loads the filter taps from the DSP ROM and then stays in a normal state. There,
// sixteen voices and three ADPCM channels are panned into a dry and a wet sum for each side,
// joined by the echo, filtered, delayed and added. The stream is brought up to date before each
// register write, so a change never reaches samples that were already due.
DEFINE_DEVICE_TYPE(QSOUND_HLE, qsound_hle_device, "qsound_hle", "QSound (HLE)")

namespace {

// region "dsp": 4096 little-endian program words, for the audit of real dumps
const tiny_rom_entry s_qsound_rom[] = {
	{ "dsp", nullptr, 0, 0x2000, ROMENTRYTYPE_REGION | (1 << 8) },
	{ "dl-1425.bin", "Rd6cf5ef5S555f50fe5cdf127619da7d854c03f4a244a0c501", 0, 0x2000, 0 },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
};

} // anonymous namespace

qsound_hle_device::qsound_hle_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, QSOUND_HLE, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, device_rom_interface(mconfig, *this, 24)
	, m_dsp_rom(*this, "dsp", 0x1000)
	, m_stream(nullptr)
	, m_data_latch(0)
	, m_out{ 0, 0 }
	, m_state(0)
	, m_next_state(0)
	, m_delay_update(0)
	, m_state_counter(0)
	, m_ready_flag(0)
{
	// the voices are cleared at start, and the echo, filters, delay lines
	// and register map made there: a configuration that never runs leaves
	// them alone
}

const tiny_rom_entry *qsound_hle_device::device_rom_region() const
{
	return s_qsound_rom;
}

// The echo and the filter lines must exist before the register map and the save items are made,
// because both keep addresses inside them. From then on these objects are cleared in place and
// never replaced.
void qsound_hle_device::device_start()
{
	std::fill(std::begin(m_voice), std::end(m_voice), qsound_voice{});
	std::fill(std::begin(m_adpcm), std::end(m_adpcm), qsound_adpcm{});
	std::fill(std::begin(m_voice_pan), std::end(m_voice_pan), u16(0));
	std::fill(std::begin(m_voice_output), std::end(m_voice_output), s16(0));
	m_echo = std::make_unique<qsound_echo>();
	m_lines = std::make_unique<filter_lines>();

	// No inputs and two outputs, at one sample for each CLOCK_DIVIDER clocks, which is one pass of
	// the program.
	m_stream = stream_alloc(0, 2, int(clock() / CLOCK_DIVIDER));
	build_register_map();

	save_item(m_voice, &qsound_voice::m_bank, "m_voice.m_bank");
	save_item(m_voice, &qsound_voice::m_addr, "m_voice.m_addr");
	save_item(m_voice, &qsound_voice::m_phase, "m_voice.m_phase");
	save_item(m_voice, &qsound_voice::m_rate, "m_voice.m_rate");
	save_item(m_voice, &qsound_voice::m_loop_len, "m_voice.m_loop_len");
	save_item(m_voice, &qsound_voice::m_end_addr, "m_voice.m_end_addr");
	save_item(m_voice, &qsound_voice::m_volume, "m_voice.m_volume");
	save_item(m_voice, &qsound_voice::m_echo, "m_voice.m_echo");

	save_item(m_adpcm, &qsound_adpcm::m_start_addr, "m_adpcm.m_start_addr");
	save_item(m_adpcm, &qsound_adpcm::m_end_addr, "m_adpcm.m_end_addr");
	save_item(m_adpcm, &qsound_adpcm::m_bank, "m_adpcm.m_bank");
	save_item(m_adpcm, &qsound_adpcm::m_volume, "m_adpcm.m_volume");
	save_item(m_adpcm, &qsound_adpcm::m_flag, "m_adpcm.m_flag");
	save_item(m_adpcm, &qsound_adpcm::m_cur_vol, "m_adpcm.m_cur_vol");
	save_item(m_adpcm, &qsound_adpcm::m_step_size, "m_adpcm.m_step_size");
	save_item(m_adpcm, &qsound_adpcm::m_cur_addr, "m_adpcm.m_cur_addr");

	save_item(m_voice_pan, "m_voice_pan");

	save_item(m_echo->m_end_pos, "m_echo.m_end_pos");
	save_item(m_echo->m_feedback, "m_echo.m_feedback");
	save_item(m_echo->m_length, "m_echo.m_length");
	save_item(m_echo->m_last_sample, "m_echo.m_last_sample");
	save_item(m_echo->m_delay_line, "m_echo.m_delay_line");
	save_item(m_echo->m_delay_pos, "m_echo.m_delay_pos");

	save_item(m_lines->m_filter, &qsound_fir::m_tap_count, "m_filter.m_tap_count");
	save_item(m_lines->m_filter, &qsound_fir::m_delay_pos, "m_filter.m_delay_pos");
	save_item(m_lines->m_filter, &qsound_fir::m_table_pos, "m_filter.m_table_pos");
	save_item(m_lines->m_filter, &qsound_fir::m_taps, "m_filter.m_taps");
	save_item(m_lines->m_filter, &qsound_fir::m_delay_line, "m_filter.m_delay_line");

	save_item(m_lines->m_alt_filter, &qsound_fir::m_tap_count, "m_alt_filter.m_tap_count");
	save_item(m_lines->m_alt_filter, &qsound_fir::m_delay_pos, "m_alt_filter.m_delay_pos");
	save_item(m_lines->m_alt_filter, &qsound_fir::m_table_pos, "m_alt_filter.m_table_pos");
	save_item(m_lines->m_alt_filter, &qsound_fir::m_taps, "m_alt_filter.m_taps");
	save_item(m_lines->m_alt_filter, &qsound_fir::m_delay_line, "m_alt_filter.m_delay_line");

	save_item(m_lines->m_wet, &qsound_delay::m_delay, "m_wet.m_delay");
	save_item(m_lines->m_wet, &qsound_delay::m_volume, "m_wet.m_volume");
	save_item(m_lines->m_wet, &qsound_delay::m_write_pos, "m_wet.m_write_pos");
	save_item(m_lines->m_wet, &qsound_delay::m_read_pos, "m_wet.m_read_pos");
	save_item(m_lines->m_wet, &qsound_delay::m_delay_line, "m_wet.m_delay_line");

	save_item(m_lines->m_dry, &qsound_delay::m_delay, "m_dry.m_delay");
	save_item(m_lines->m_dry, &qsound_delay::m_volume, "m_dry.m_volume");
	save_item(m_lines->m_dry, &qsound_delay::m_write_pos, "m_dry.m_write_pos");
	save_item(m_lines->m_dry, &qsound_delay::m_read_pos, "m_dry.m_read_pos");
	save_item(m_lines->m_dry, &qsound_delay::m_delay_line, "m_dry.m_delay_line");

	save_item(m_state, "m_state");
	save_item(m_next_state, "m_next_state");
	save_item(m_delay_update, "m_delay_update");
	save_item(m_state_counter, "m_state_counter");
	save_item(m_ready_flag, "m_ready_flag");
	save_item(m_data_latch, "m_data_latch");
	save_item(m_out, "m_out");
}

// Only the sequencing is reset here. State 0 leads to state_init on the next sample, and the zero
// counter makes it begin with the pass that clears the voices, filters and delays.
void qsound_hle_device::device_reset()
{
	m_out[0] = m_out[1] = 0;
	m_state = 0;
	m_state_counter = 0;
	m_ready_flag = 0;
}

// A state from elsewhere may hold any number: everything that indexes an
// array is brought back inside it.
void qsound_hle_device::device_post_load()
{
	// The normal state splits this counter into a channel (0 to 2) and a nibble (0 or 1), so 5 is
	// the highest value it can use.
	m_state_counter = std::clamp<s32>(m_state_counter, 0, 5);
	// The echo may be shorter than the whole line, but apply() tests with >= and so returns a
	// position beyond the current length to 0 after one sample.
	m_echo->m_delay_pos = std::clamp<s16>(m_echo->m_delay_pos, 0, ECHO_LENGTH - 1);
	for (qsound_fir *const bank : { m_lines->m_filter, m_lines->m_alt_filter })
		for (int c = 0; c < 2; ++c)
		{
			qsound_fir &fir = bank[c];
			// no taps is the state of a filter the DSP has not loaded yet
			fir.m_tap_count = std::clamp<s32>(fir.m_tap_count, 0, FIR_TAPS);
			// A filter of n taps keeps n - 1 old samples, so its last position is n - 2: with 45
			// taps, 43. The inner maximum keeps the upper bound at 0 for a filter with no taps or
			// one.
			fir.m_delay_pos = std::clamp<s32>(fir.m_delay_pos, 0, std::max(fir.m_tap_count - 2, 0));
		}
	for (qsound_delay *const bank : { m_lines->m_wet, m_lines->m_dry })
		for (int c = 0; c < 2; ++c)
		{
			bank[c].m_write_pos = std::clamp<s16>(bank[c].m_write_pos, 0, DELAY_LENGTH - 1);
			bank[c].m_read_pos = std::clamp<s16>(bank[c].m_read_pos, 0, DELAY_LENGTH - 1);
		}
}

// The stream pointer is null until device_start, and a bank may be set before that.
void qsound_hle_device::rom_bank_updated()
{
	if (m_stream)
		m_stream->update();
}

void qsound_hle_device::build_register_map()
{
	// make_unique sets all 256 pointers to null, and those not filled in below stay so; write_data
	// relies on this to pass over unmapped registers.
	m_register_map = std::make_unique<u16 *[]>(256);
	// Signed fields are stored through the unsigned type of the same size, which keeps the bit
	// pattern: a written 0xffff reads back as -1.
	auto as_u16 = [] (s16 &field) { return reinterpret_cast<u16 *>(&field); };

	for (int j = 0; j < VOICES; ++j)
	{
		// each voice's bank sits in the block of the voice before it
		qsound_voice &next = m_voice[(j + 1) & 15];
		// Register 0x00 therefore sets the bank of voice 1, and register 0x78, in the block of
		// voice 15, that of voice 0. The eighth register of each block is left unmapped.
		qsound_voice &voice = m_voice[j];
		m_register_map[j * 8 + 0] = &next.m_bank;
		m_register_map[j * 8 + 1] = as_u16(voice.m_addr);
		m_register_map[j * 8 + 2] = &voice.m_rate;
		m_register_map[j * 8 + 3] = &voice.m_phase;
		m_register_map[j * 8 + 4] = as_u16(voice.m_loop_len);
		m_register_map[j * 8 + 5] = as_u16(voice.m_end_addr);
		m_register_map[j * 8 + 6] = as_u16(voice.m_volume);
		m_register_map[0x80 + j] = &m_voice_pan[j];
		m_register_map[0xba + j] = as_u16(voice.m_echo);
	}
	for (int k = 0; k < ADPCM_CHANNELS; ++k)
	{
		// Four registers in a row for each channel, so channel 1 has 0xce to 0xd1, while the start
		// flags follow together from 0xd6. The pans continue the voices' array, which lets the
		// mixer treat all channels alike.
		qsound_adpcm &adpcm = m_adpcm[k];
		m_register_map[0x90 + k] = &m_voice_pan[VOICES + k];
		m_register_map[0xca + k * 4 + 0] = &adpcm.m_start_addr;
		m_register_map[0xca + k * 4 + 1] = &adpcm.m_end_addr;
		m_register_map[0xca + k * 4 + 2] = &adpcm.m_bank;
		m_register_map[0xca + k * 4 + 3] = as_u16(adpcm.m_volume);
		m_register_map[0xd6 + k] = &adpcm.m_flag;
	}
	m_register_map[0x93] = as_u16(m_echo->m_feedback);
	m_register_map[0xd9] = &m_echo->m_end_pos;
	// A new table position does nothing by itself: the taps are copied only when a refresh state
	// runs, so the host must also ask for that state through 0xe3.
	m_register_map[0xda] = &m_lines->m_filter[0].m_table_pos;
	m_register_map[0xdb] = &m_lines->m_alt_filter[0].m_table_pos;
	m_register_map[0xdc] = &m_lines->m_filter[1].m_table_pos;
	m_register_map[0xdd] = &m_lines->m_alt_filter[1].m_table_pos;
	// New delays likewise wait until 0xe2 is written with a nonzero value; the volumes at 0xe4 to
	// 0xe7 act on the next sample.
	m_register_map[0xde] = as_u16(m_lines->m_wet[0].m_delay);
	m_register_map[0xdf] = as_u16(m_lines->m_dry[0].m_delay);
	m_register_map[0xe0] = as_u16(m_lines->m_wet[1].m_delay);
	m_register_map[0xe1] = as_u16(m_lines->m_dry[1].m_delay);
	m_register_map[0xe2] = &m_delay_update;
	m_register_map[0xe3] = &m_next_state;
	m_register_map[0xe4] = as_u16(m_lines->m_wet[0].m_volume);
	m_register_map[0xe5] = as_u16(m_lines->m_dry[0].m_volume);
	m_register_map[0xe6] = as_u16(m_lines->m_wet[1].m_volume);
	m_register_map[0xe7] = as_u16(m_lines->m_dry[1].m_volume);
}


//**************************************************************************
//  HOST INTERFACE
//**************************************************************************

void qsound_hle_device::qsound_w(offs_t offset, u8 data)
{
	switch (offset)
	{
	// The high byte goes to offset 0 and the low byte to offset 1, in either order; offset 2 names
	// the register and commits the word. Writing 0x12, 0x34 and then 0x80 gives voice 0 the pan
	// 0x1234. The latch is kept, so one value can be committed to several registers.
	case 0:
		m_data_latch = u16((m_data_latch & 0x00ff) | (data << 8));
		break;
	case 1:
		m_data_latch = u16((m_data_latch & 0xff00) | data);
		break;
	case 2:
		m_stream->update();
		write_data(data, m_data_latch);
		break;
	default:
		logerror("%s: qsound_w %d = %02x\n", machine().describe_context(), offset, data);
		break;
	}
}

// The flag is raised by running a sample, so the stream has to catch up first; otherwise a host
// that polls after a write could go on reading 0.
u8 qsound_hle_device::qsound_r()
{
	m_stream->update();
	return u8(m_ready_flag);
}

// An 8-bit address cannot leave the 256-entry map. A write to an unmapped register stores nothing
// but still drops the ready flag, which the next normal pass raises again.
void qsound_hle_device::write_data(u8 address, u16 data)
{
	if (u16 *const destination = m_register_map[address])
		*destination = data;
	m_ready_flag = 0;
}


//**************************************************************************
//  SOUND GENERATION
//**************************************************************************

void qsound_hle_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const left = outputs[0];
	stream_sample_t *const right = outputs[1];
	for (int i = 0; i < samples; ++i)
	{
		// Start-up and refresh passes leave m_out alone, so the last computed sample is repeated
		// while they run.
		update_sample();
		left[i] = m_out[0];
		right[i] = m_out[1];
	}
}

void qsound_hle_device::update_sample()
{
	switch (m_state)
	{
	case STATE_REFRESH_FILTER_1:
		state_refresh_filter_1();
		break;
	case STATE_REFRESH_FILTER_2:
		state_refresh_filter_2();
		break;
	case STATE_NORMAL_1:
	case STATE_NORMAL_2:
		state_normal_update();
		break;
	// Takes both start-up states and any number the host may have put into register 0xe3, so an
	// unknown state restarts the program.
	default:
		state_init();
		break;
	}
}

void qsound_hle_device::state_init()
{
	// the program's start-up takes three samples
	if (m_state_counter > 1)
	{
		// The counter returns to 0 so that the normal state begins its six-sample cycle with
		// channel 0 and the high nibble.
		m_state_counter = 0;
		m_state = m_next_state;
		return;
	}
	if (m_state_counter == 1)
	{
		m_state_counter = 2;
		return;
	}

	bool const second = m_state == STATE_INIT_2;
	// Clearing in place keeps the pointers in the register map valid. It also means these
	// structures must stay plain data, with no members that own memory.
	std::memset(m_voice, 0, sizeof(m_voice));
	std::memset(m_adpcm, 0, sizeof(m_adpcm));
	std::memset(m_lines->m_filter, 0, sizeof(m_lines->m_filter));
	std::memset(m_lines->m_alt_filter, 0, sizeof(m_lines->m_alt_filter));
	std::memset(m_lines->m_wet, 0, sizeof(m_lines->m_wet));
	std::memset(m_lines->m_dry, 0, sizeof(m_lines->m_dry));
	std::memset(m_echo.get(), 0, sizeof(*m_echo));
	std::memset(m_voice_output, 0, sizeof(m_voice_output));
	for (qsound_voice &voice : m_voice)
		voice.m_bank = 0x8000;
	for (qsound_adpcm &adpcm : m_adpcm)
		adpcm.m_bank = 0x8000;
	std::fill(std::begin(m_voice_pan), std::end(m_voice_pan), 0x120);

	if (!second)
	{
		m_lines->m_wet[0].m_delay = 0;
		m_lines->m_dry[0].m_delay = 46;
		m_lines->m_wet[1].m_delay = 0;
		m_lines->m_dry[1].m_delay = 48;
		m_lines->m_filter[0].m_table_pos = 0xd53 + FIR_TABLE_STEP;
		m_lines->m_filter[1].m_table_pos = 0xd53 + 2 * FIR_TABLE_STEP;
		// Six past the base makes an echo of six samples, as the normal state takes the difference
		// as the length.
		m_echo->m_end_pos = ECHO_BASE_1 + 6;
		m_next_state = STATE_REFRESH_FILTER_1;
	}
	else
	{
		m_lines->m_wet[0].m_delay = 1;
		m_lines->m_dry[0].m_delay = 0;
		m_lines->m_wet[1].m_delay = 0;
		m_lines->m_dry[1].m_delay = 0;
		// Both filters of a side start from the same table position here, while the first mode
		// leaves the alternate filters unset because it never runs them.
		m_lines->m_filter[0].m_table_pos = m_lines->m_alt_filter[0].m_table_pos = 0xf73;
		m_lines->m_filter[1].m_table_pos = m_lines->m_alt_filter[1].m_table_pos = 0xfa4;
		m_echo->m_end_pos = ECHO_BASE_2 + 6;
		m_next_state = STATE_REFRESH_FILTER_2;
	}

	// The output is shifted right by 14, so 0x3fff is a gain just below one.
	m_lines->m_wet[0].m_volume = m_lines->m_dry[0].m_volume = m_lines->m_wet[1].m_volume = m_lines->m_dry[1].m_volume = 0x3fff;
	// Makes the first normal pass turn the delays set above into read positions; until then these
	// are 0.
	m_delay_update = 1;
	m_state_counter = 1;
	m_ready_flag = 0;
}

void qsound_hle_device::state_refresh_filter_1()
{
	for (qsound_fir &fir : m_lines->m_filter)
	{
		fir.m_tap_count = FIR_TAPS;
		fir.m_delay_pos = 0;
		for (int i = 0; i < FIR_TAPS; ++i)
			fir.m_taps[i] = dsp_word(u32(fir.m_table_pos) + u32(i));
	}
	// The next state is replaced too; left at the refresh state, it would send the program back
	// here at the end of the first six-sample cycle.
	m_state = m_next_state = STATE_NORMAL_1;
}

void qsound_hle_device::state_refresh_filter_2()
{
	for (int c = 0; c < 2; ++c)
	{
		struct load { qsound_fir &fir; int taps; };
		// The alternate filter has one tap fewer, so the two keep 44 and 43 old samples.
		// Restarting both positions at 0 matters because the ring length follows the tap count.
		for (const load &l : { load{ m_lines->m_filter[c], 45 }, load{ m_lines->m_alt_filter[c], 44 } })
		{
			l.fir.m_tap_count = l.taps;
			l.fir.m_delay_pos = 0;
			for (int i = 0; i < l.taps; ++i)
				l.fir.m_taps[i] = dsp_word(u32(l.fir.m_table_pos) + u32(i));
		}
	}
	m_state = m_next_state = STATE_NORMAL_2;
}

void qsound_hle_device::state_normal_update()
{
	bool const second = m_state == STATE_NORMAL_2;
	m_ready_flag = 0x80;

	// The difference is cut to 16 bits before it is limited, so an end position below the base
	// turns negative and becomes 0. A length of 0 still works: the echo then stays on its first
	// cell.
	s32 const length = s16(m_echo->m_end_pos - (second ? ECHO_BASE_2 : ECHO_BASE_1));
	m_echo->m_length = s16(std::clamp<s32>(length, 0, ECHO_LENGTH));

	// Gathers the echo sends of the sixteen voices; the ADPCM channels have none.
	s32 echo_input = 0;
	for (int v = 0; v < VOICES; ++v)
		m_voice_output[v] = m_voice[v].update(*this, echo_input);

	// One ADPCM channel advances per sample: the counter runs 0 to 5, so at 4 it is channel 1 with
	// its low nibble. Each channel thus decodes every third sample and uses up a byte in six, and
	// its last output is mixed again in between.
	int const k = m_state_counter % 3;
	int const nibble = m_state_counter / 3;
	m_voice_output[VOICES + k] = m_adpcm[k].update(*this, m_voice_output[VOICES + k], nibble);

	s32 const echo = m_echo->apply(echo_input);

	for (int c = 0; c < 2; ++c)
	{
		u32 const base = u32(c) * PAN_TABLE_CH_OFFSET;
		// the echo returns on the left dry and the right wet path
		s64 dry = (c == 0) ? s64(echo) * 0x4000 : 0;
		s64 wet = (c == 1) ? s64(echo) * 0x4000 : 0;
		for (int i = 0; i < CHANNELS; ++i)
		{
			s64 const sample = m_voice_output[i];
			u32 const pan = m_voice_pan[i] + base;
			dry -= sample * dsp_word(pan + PAN_TABLE_DRY);
			wet -= sample * dsp_word(pan + PAN_TABLE_WET);
		}
		// The limit leaves room for the multiplication: 0x1fffffff * 4 is 0x7ffffffc, which still
		// fits in 32 bits. The upper half is then the 16-bit sample.
		s32 const wet32 = s32(std::clamp<s64>(wet, -0x1fffffff, 0x1fffffff)) * 4;
		s32 dry32 = s32(std::clamp<s64>(dry, -0x1fffffff, 0x1fffffff)) * 4;

		s32 const filtered = m_lines->m_filter[c].apply(s16(wet32 >> 16));
		// In the first mode the dry sum goes to its delay line unfiltered.
		if (second)
			dry32 = m_lines->m_alt_filter[c].apply(s16(dry32 >> 16));

		// 0x2000 is half of the 0x4000 that the shift divides by, so the result is rounded. The
		// upper limit fits the same shift, 0x1fffffff >> 14 being 0x7fff, and the lower one is
		// -0x7fff, which keeps the range symmetrical.
		s64 const output = s64(m_lines->m_wet[c].apply(filtered)) + m_lines->m_dry[c].apply(dry32) + 0x2000;
		m_out[c] = (output > 0x1fffffff) ? s16(0x7fff) : s16(std::max<s64>(output >> 14, -0x7fff));

		if (m_delay_update)
		{
			// Done after the lines have been used, so the new distance starts with the next
			// sample.
			m_lines->m_wet[c].update();
			m_lines->m_dry[c].update();
		}
	}

	// Cleared only after both sides have seen it; one write to 0xe2 moves the read positions once.
	m_delay_update = 0;
	// state changes asked for through register 0xe3 wait for the end of
	// the six-sample cycle that serves the ADPCM channels
	if (++m_state_counter > 5)
	{
		m_state_counter = 0;
		m_state = m_next_state;
	}
}


//**************************************************************************
//  CHANNELS AND FILTERS
//**************************************************************************

s16 qsound_hle_device::qsound_voice::update(const qsound_hle_device &dsp, s32 &echo_out)
{
	// The address is unsigned for the read but signed in the position arithmetic below.
	s32 const sample = s16(dsp.read_sample(m_bank, u16(m_addr)));
	s16 const output = s16((sample * m_volume) >> 14);
	// the sum wraps as the DSP's 32-bit accumulator does
	echo_out = s32(u32(echo_out) + u32(s64(m_echo) * output * 4));

	// The position has 12 fraction bits, so a rate of 0x1000 plays one sample per output. From
	// address 0x100 with phase 0x8000, a rate of 0x1800 gives 0x100800 + 0x1800 = 0x102000:
	// address 0x102, phase 0.
	s32 position = ((s32(m_addr) * 0x1000) | (m_phase >> 4)) + m_rate;
	// Going back by the loop length keeps the fraction, so the pitch holds across the seam. With
	// an end of 0x200 and a loop of 0x80, reaching 0x200 continues at 0x180. A loop length of 0
	// lets the voice run on until the limit below holds it at 0x7fff.
	if ((position >> 12) >= m_end_addr)
		position -= s32(m_loop_len) * 0x1000;
	position = std::clamp<s32>(position, -0x8000000, 0x7ffffff);
	m_phase = u16(u32(position) << 4);
	m_addr = s16(position >> 12);
	return output;
}

s16 qsound_hle_device::qsound_adpcm::update(const qsound_hle_device &dsp, s16 curr_sample, int nibble)
{
	s32 delta;
	if (nibble)
	{
		// The shift by 12 keeps the top four bits with their sign, giving -8 to 7. A word of
		// 0x7c00 yields 7 on the first visit and -4 on this one, after which the address moves on.
		delta = s16(u16(dsp.read_sample(m_bank, m_cur_addr) << 4)) >> 12;
		++m_cur_addr;
	}
	else
	{
		// the end silences the channel; its address goes on counting
		if (m_cur_addr == m_end_addr)
			m_cur_vol = 0;
		// The start comes after the end test, so its volume replaces the silence just set. The
		// other way round, a channel whose start equals its end would be muted before its first
		// nibble. Clearing the flag makes each write start the channel once.
		if (m_flag)
		{
			m_flag = 0;
			m_step_size = 10;
			m_cur_vol = m_volume;
			m_cur_addr = m_start_addr;
			curr_sample = 0;
		}
		delta = s16(dsp.read_sample(m_bank, m_cur_addr)) >> 12;
	}

	// The extra 1 gives half a step to every nibble: with a step of 10, a delta of 3 adds 35, and
	// a delta of 0 subtracts 5.
	s32 amount = ((std::abs(2 * delta) + 1) * m_step_size) >> 1;
	if (delta <= 0)
		amount = -amount;

	// The table is centred on 0x9e4 and read from 8 words before it to 7 after; the unsigned sum
	// wraps to the right address for negative deltas. An entry of 64 keeps the step as it is, and
	// the lower limit of 1 stops it from sticking at 0.
	s32 const step = (dsp.dsp_word(0x9e4 + u32(delta)) * s32(m_step_size)) >> 6;
	m_step_size = s16(std::clamp<s32>(step, 1, 2000));

	s32 const sample = std::clamp<s32>(curr_sample + amount, -32768, 32767);
	// The caller stores this scaled value and hands it back as curr_sample, so the volume also
	// acts on the base of the next nibble.
	return s16((sample * m_cur_vol) >> 16);
}

s16 qsound_hle_device::qsound_echo::apply(s32 input)
{
	s16 const old_sample = m_delay_line[m_delay_pos];
	s16 const last = m_last_sample;
	m_last_sample = old_sample;
	// Averaging two neighbouring old samples softens the high tones a little more on each trip
	// round the line.
	s32 const output = (s32(last) + old_sample) >> 1;
	// The cell just read is overwritten, so the delay equals the length. A feedback of 0x4000
	// would return the whole output; 0x2000 with an output of 100 puts back 50.
	m_delay_line[m_delay_pos] = s16((s64(input) + s64(m_feedback) * output * 4) >> 16);
	if (++m_delay_pos >= m_length)
		m_delay_pos = 0;
	return output;
}

s32 qsound_hle_device::qsound_fir::apply(s16 input)
{
	s32 const count = m_tap_count;
	// A filter whose taps are not loaded gives silence, and the ring length below never becomes
	// negative.
	if (count < 1)
		return 0;
	s32 const line = count - 1;

	// The accumulator is 32 bits wide and wraps, so unsigned sums give its
	// result exactly. The ring is walked as two straight runs, oldest first.
	s32 const start = m_delay_pos;
	VEXO_HOT_ASSERT((start >= 0) && ((start < line) || (start == 0)), "the filter's position lies in its delay line");
	// With 45 taps and position 10, the first run reads cells 10 to 43 and the second 0 to 9; the
	// last tap then takes the new input, which has no cell yet.
	s32 const first = line - start;
	u32 sum = 0;
	for (s32 k = 0; k < first; ++k)
		sum -= u32(s32(m_taps[k]) * m_delay_line[start + k]);
	for (s32 k = first; k < line; ++k)
		sum -= u32(s32(m_taps[k]) * m_delay_line[k - first]);
	sum -= u32(s32(m_taps[line]) * input);
	// The position marks the oldest sample, which has just been used for the last time, so the new
	// one can take its place.
	m_delay_line[start] = input;
	if (++m_delay_pos >= line)
		m_delay_pos = 0;
	return s32(sum << 2);
}

s32 qsound_hle_device::qsound_delay::apply(s32 input)
{
	// Writing before reading lets a delay of 0 return the sample just stored. Only the upper half
	// of the input is kept.
	m_delay_line[m_write_pos] = s16(input >> 16);
	if (++m_write_pos >= DELAY_LENGTH)
		m_write_pos = 0;
	s32 const output = s32(m_volume) * m_delay_line[m_read_pos];
	if (++m_read_pos >= DELAY_LENGTH)
		m_read_pos = 0;
	return output;
}

void qsound_hle_device::qsound_delay::update()
{
	// The remainder takes the sign of the dividend in C++, so a write position of 3 and a delay of
	// 5 give -2, which is moved to DELAY_LENGTH - 2. It also folds a delay longer than the line
	// back into it, as the register accepts any value.
	s32 position = (m_write_pos - m_delay) % DELAY_LENGTH;
	if (position < 0)
		position += DELAY_LENGTH;
	m_read_pos = s16(position);
}
