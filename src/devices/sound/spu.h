// The PlayStation sound processing unit: 24 ADPCM voices playing from 512 KB
// of sound RAM with envelopes, noise, pitch modulation, an address
// interrupt and a preset-matched reverb, plus XA and CD audio inputs, mixed
// into one 44,100 Hz stereo stream. Voices render lazily, in runs between
// their next events, from samples decoded once into shared caches.
#ifndef VEXO_DEVICES_SOUND_SPU_H
#define VEXO_DEVICES_SOUND_SPU_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/disound.h"

#include "spureverb.h"

#include <memory>
#include <vector>

DECLARE_DEVICE_TYPE(SPU, spu_device)

class psxcpu_device;
class psxdma_ram;

class spu_device : public device_t, public device_sound_interface
{
public:
	using reverb = spu_reverb;
	using reverb_params = spu_reverb_params;
	using reverb_preset = spu_reverb_preset;

	static constexpr u32 SPU_RAM_SIZE = 0x80000;
	static constexpr u32 OUTPUT_RING_BYTES = 8192;
	static constexpr u32 SAMPLES_PER_BLOCK = 28;
	static constexpr u32 BLOCK_COUNT = SPU_RAM_SIZE / 16;
	static constexpr u32 XA_SECTOR_BYTES = 8064;
	static constexpr u32 CDDA_SECTOR_BYTES = 2352;
	static constexpr u32 RING_SECTORS = 16;
	// frames one stream callback renders at a time
	static constexpr u32 WORK_FRAMES = 22050;

	// dirty word bits beyond one per voice
	static constexpr u32 DIRTY_REVERB = 1U << 24;
	static constexpr u32 DIRTY_RAM = 1U << 25;
	static constexpr u32 DIRTY_IRQ = 1U << 26;

	// (f0, f1) in units of 1/64; guest data may name rows 5-15, which do nothing
	static const int filter_coef[16][2];

	struct adpcm_packet
	{
		u8 info;  // filter index in bits 4-7, shift in bits 0-3
		u8 flags; // bit 0 end, bit 1 repeat, bit 2 loop start
		u8 data[14];
	};

	struct adpcm_decoder
	{
		s32 l0 = 0; // newest sample
		s32 l1 = 0;

		// 28 samples, truncated to 16 bits as the hardware does
		void decode_packet(const adpcm_packet *ap, s16 *out);
	};

	struct sample_loop_cache
	{
		static constexpr u32 MAX_SAMPLES = 4 * SAMPLES_PER_BLOCK;

		u32 loop_end = 0;
		u32 loop_start = 0;
		u32 length = 0;
		s16 data[MAX_SAMPLES] = {};
		std::unique_ptr<sample_loop_cache> next;
	};

	class sample_cache;

	// A counted pointer to a decoded sample and the cache that holds it.
	class cache_pointer
	{
	public:
		cache_pointer() = default;
		cache_pointer(const cache_pointer &other);
		cache_pointer &operator=(const cache_pointer &other);
		~cache_pointer() { reset(); }

		void reset();
		// points at ptr inside c, taking a reference
		void set(s16 *ptr, sample_cache *c);
		// brings the pointer to valid data after RAM writes; false when it is lost
		bool update(spu_device *spu, bool *moved);

		s16 *ptr = nullptr;
		sample_cache *cache = nullptr;
	};

	// One run of ADPCM blocks from a start address to its end-flag block,
	// decoded; kept alive by the block map and by the voices pointing into it.
	class sample_cache
	{
	public:
		u32 start = 0;
		u32 end = 0;
		u32 invalid_start = 0xffffffff;
		u32 invalid_end = 0;
		u32 loop_addr = 0;
		u32 last_update_end = 0xffffffff;
		std::unique_ptr<s16[]> data;
		s16 *loop = nullptr;
		s16 *data_end = nullptr;
		adpcm_decoder decoder;
		adpcm_decoder update_decoder;
		s32 ref_count = 0;
		bool valid = true;
		bool is_loop = false;
		std::unique_ptr<sample_loop_cache> loop_caches;

		void add_ref() { ++ref_count; }
		// frees the cache when this was the last reference
		void release();

		bool try_update(spu_device *spu);
		s16 *get_sample_pointer(u32 address);
		bool get_sample_pointer(u32 address, cache_pointer *cp);
		bool get_loop_pointer(cache_pointer *cp);
		u32 get_sample_address(const s16 *ptr) const;
		bool is_valid_pointer(const s16 *ptr) const;
		sample_loop_cache *find_loop_cache(u32 loop_end, u32 loop_start);
		void add_loop_cache(std::unique_ptr<sample_loop_cache> lc);
	};

	struct voiceinfo
	{
		cache_pointer play;
		cache_pointer loop;
		sample_loop_cache *loop_cache = nullptr;
		u32 frac = 0;
		u32 loop_cache_pos = 0xffffffff;
		int env_phase = 0;
		float env_attack = 0.0f;
		float env_decay = 0.0f;
		float env_sustain = 0.0f;
		float env_release = 0.0f;
		float env_sustain_level = 0.0f;
		float env_level = 0.0f;
		float env_step = 0.0f;
		s32 volume[2] = { 0, 0 };
		u32 step = 0;
		u32 frames_to_end = 0xffffffff;
		u32 frames_to_irq = 0xffffffff;
		u32 frames_to_env = 0xffffffff;
		bool irq_hit = false;
		bool in_loop_cache = false;
		bool force_loop = false;
	};

	// Where a voice plays, as a state holds it: the start address of each
	// pointer's cache and the sample within it, and the loop cache whole.
	struct voice_position
	{
		u32 play_start = 0;
		u32 play_index = 0;
		u32 loop_start = 0;
		u32 loop_index = 0;
		u32 loop_cache_end = 0;
		u32 loop_cache_start = 0;
		u32 loop_cache_length = 0;
		u32 loop_cache_pos = 0;
		bool has_play = false;
		bool has_loop = false;
		bool has_loop_cache = false;
		s16 loop_cache_data[sample_loop_cache::MAX_SAMPLES] = {};
	};

	// A ring of whole sectors with markers of where each sector began.
	struct sector_ring
	{
		struct marker
		{
			u32 sector;
			u32 offset;
		};
		// markers beyond the sectors a ring holds are dropped oldest first
		static constexpr u32 MAX_MARKERS = 2 * RING_SECTORS;

		std::vector<u8> buffer;
		u32 head = 0;
		u32 tail = 0;
		u32 in = 0;
		u32 sector_size = 0;
		u32 num_sectors = 0;
		u32 buffer_size = 0;
		marker markers[MAX_MARKERS] = {};
		u32 first_marker = 0; // index of the oldest
		u32 marker_count = 0;

		void create(u32 sector_bytes, u32 sectors);
		void add_marker(u32 sector);
		void delete_markers();
		// drops the markers whose sector the read position has passed
		void delete_passed_markers(u32 old_tail);
		// discards from the given sector on, or everything when not playing
		void flush(u32 sector, bool playing);
		void empty();
		// a saved state whose offsets do not fit this ring leaves it empty,
		// and markers that do not fit it are dropped
		void sanitise(u32 sector_bytes, u32 sectors);
		s16 sample_at(u32 offset) const;
	};

	spu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	// joined to the CPU's SPU window, DMA channel 4 and interrupt input 9
	spu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, psxcpu_device *cpu);
	~spu_device() override;

	auto irq_handler() { return m_irq_handler.bind(); }

	u16 read(address_space &space, offs_t offset, u16 mem_mask = 0xffff);
	void write(address_space &space, offs_t offset, u16 data, u16 mem_mask = 0xffff);

	// DMA channel 4: main RAM as words, a byte offset into it and a word count
	void dma_read(u32 *ram, u32 offset, u32 words);
	void dma_write(const u32 *ram, u32 offset, u32 words);
	// the same over the DMA controller's RAM, whose addresses wrap at its size
	void dma_read(const psxdma_ram &ram, u32 address, u32 words);
	void dma_write(const psxdma_ram &ram, u32 address, u32 words);
	void start_dma(u8 *buffer, bool to_spu, u32 length);

	void set_xa_format(float rate, int channels);
	[[nodiscard]] bool play_xa(u32 sector, const u8 *data);
	void flush_xa(u32 sector = 0);
	[[nodiscard]] bool play_cdda(u32 sector, const u8 *data);
	void flush_cdda(u32 sector = 0);

	// XA decoding of 18 sound groups into 8064 bytes, through the running history
	void decode_xa_mono(const u8 *groups, u8 *out);
	void decode_xa_stereo(const u8 *groups, u8 *out);

	// renders bytes / 4 stereo frames into buffer
	void generate(void *buffer, u32 bytes);

	void reinit_sound();
	void kill_sound();
	void kill_stream();
	void flush_output_buffer();

	// inspection
	const voiceinfo &voice(int v) const { return m_run->voice[v]; }
	const sample_cache *cache_at(u32 address) const { return m_cache[(address & (SPU_RAM_SIZE - 1)) >> 4]; }
	const u8 *spu_ram() const { return m_spu_ram.get(); }
	const reverb_preset *current_reverb_preset() const { return m_cur_reverb_preset; }
	const reverb_params *active_reverb_params() const { return m_spu_reverb_cfg; }
	u32 xa_freq() const { return m_xa_freq; }
	u32 xa_spf() const { return m_xa_spf; }
	u32 xa_channels() const { return m_xa_channels; }
	const sector_ring &xa_ring() const { return m_run->xa_buffer; }
	const sector_ring &cdda_ring() const { return m_run->cdda_buffer; }
	sound_stream *stream() const { return m_stream; }

	// rate lookups, each scaled by freq_multiplier
	static float get_linear_rate(int i);
	static float get_linear_rate_neg_phase(int i);
	static float get_pos_exp_rate(int i);
	static float get_pos_exp_rate_neg_phase(int i);
	static float get_neg_exp_rate(int i);
	static float get_neg_exp_rate_neg_phase(int i);
	static float get_decay_rate(int i);
	static float get_sustain_level(int n);
	static float get_linear_release_rate(int i);
	static float get_exp_release_rate(int i);

	// the output runs at the rate the pitch and envelope tables are made for
	static constexpr float freq_multiplier = 1.0f;

protected:
	void device_start() override;
	void device_reset() override;
	void device_pre_save() override;
	void device_post_load() override;
	void device_stop() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	friend class sample_cache;
	friend class cache_pointer;

	u16 &reg(u32 byte_offset) { return m_run->reg[(byte_offset >> 1) & 0xff]; }
	u16 reg(u32 byte_offset) const { return m_run->reg[(byte_offset >> 1) & 0xff]; }
	u32 reg32(u32 byte_offset) const { return reg(byte_offset) | (u32(reg(byte_offset + 2) & 0xff) << 16); }
	u16 voice_reg(int v, u32 r) const { return reg(u32(v) * 0x10 + r); }
	bool irq_enabled() const { return reg(0x1aa) & 0x40; }
	u32 irq_address() const { return u32(reg(0x1a4)) * 8; }

	// caches
	sample_cache *get_sample_cache(u32 address);
	bool translate_sample_addr(u32 address, cache_pointer *cp);
	void map_cache(sample_cache *cache);
	void flush_cache(sample_cache *cache, u32 from, u32 to);
	void invalidate_cache(u32 from, u32 to);
	void flush_all_caches();
	sample_loop_cache *get_loop_cache(sample_cache *jumping, u32 loop_end, sample_cache *target, u32 loop_start);
	void update_voice_loop(unsigned v);
	u32 block_walk_end(u32 from, u32 *loop_addr, bool *is_loop) const;
	void decode_blocks(u32 address, u32 blocks, adpcm_decoder &decoder, s16 *out) const;
	u32 transfer_address() const { return (u32(reg(0x1a6)) * 8) & (SPU_RAM_SIZE - 1); }
	// clipped at the end of sound RAM; the bytes moved
	u32 copy_to_ram(u32 to, const u8 *from, u64 bytes);
	u32 copy_from_ram(u8 *to, u32 from, u64 bytes);

	// voices
	void update_vol(u32 offset);
	void write_data(u16 data);
	void update_key();
	void key_on(int v);
	void key_off(int v);
	bool update_envelope(int v);
	void update_voice_state();
	void update_voice_state(unsigned v);
	void update_voice_events(voiceinfo &vi);
	u32 frames_to_end(const voiceinfo &vi) const;
	bool get_irq_distance(const voiceinfo &vi, u32 *distance) const;
	void raise_irq(voiceinfo &vi);
	void raise_pending_irqs();
	void process_until(u32 target);
	bool process_voice(int v, u32 n, s16 *mix, const s16 *source, s16 *modout, u32 *remaining);
	void generate_voice(int v, s16 *mix, const s16 *source, s16 *modout, u32 n, bool noise);
	void generate_noise(s16 *out, u32 frames);
	void update_reverb();
	void reset_rings();

	// states
	void register_state();
	void save_voice_position(const voiceinfo &vi, voice_position &pos) const;
	void load_voice_position(voiceinfo &vi, const voice_position &pos);
	// the sample of a cache that started at the address, in the cache now there
	bool restore_pointer(u32 start, u32 index, cache_pointer *cp);
	void restore_cache_map();
	void restore_envelope(voiceinfo &vi);

	// XA and CD audio
	void generate_xa(s16 *buffer, u32 bytes);
	void generate_cdda(s16 *buffer, u32 bytes);
	void decode_xa_unit(const u8 *group, int unit, s16 *history, s16 *out, int stride);

	devcb_write_line m_irq_handler;
	sound_stream *m_stream;

	// the registers, the voices and the XA and CD audio rings (about 3.8 KB),
	// made at start, as sound RAM is, so that a configuration, which never
	// plays, does not carry them
	struct running_state
	{
		u16 reg[256] = {};
		voiceinfo voice[24];
		sector_ring xa_buffer;
		sector_ring cdda_buffer;
	};
	std::unique_ptr<running_state> m_run;
	std::unique_ptr<u8[]> m_spu_ram;
	std::unique_ptr<sample_cache *[]> m_cache;
	u32 m_taddr;
	u32 m_dirty_flags;

	// dry, reverb, modulation scratch and noise, one read and write position for all
	std::unique_ptr<s16[]> m_output_buf[4];
	u32 m_output_head;
	u32 m_output_tail;
	u32 m_output_size;
	u32 m_cur_frame_sample;
	u32 m_cur_generate_sample;

	u32 m_noise_t;
	u32 m_noise_seed;
	s16 m_noise_cur;

	std::unique_ptr<reverb> m_reverb;
	const reverb_preset *m_cur_reverb_preset;
	// the parameters of the last preset matched, kept while nothing matches
	const reverb_params *m_spu_reverb_cfg;
	std::unique_ptr<s16[]> m_work;

	u32 m_xa_cnt;
	u32 m_cdda_cnt;
	u32 m_xa_freq;
	u32 m_cdda_freq;
	u32 m_xa_channels;
	u32 m_xa_spf;
	u32 m_xa_out_pos;
	u16 m_cdda_out_pos;
	bool m_xa_playing;
	bool m_cdda_playing;
	s16 m_xa_history[4];
	s32 m_xa_volume[2];

	// what a state holds in place of pointers: one bit per block that starts
	// a mapped cache, each voice's position (both made at start, so that a
	// configuration does not carry them), the reverb's recent past and the
	// presets in force by their numbers (-1: none matched)
	struct saved_positions
	{
		u32 cache_starts[BLOCK_COUNT / 32] = {};
		voice_position voice[24];
	};
	std::unique_ptr<saved_positions> m_saved;
	std::unique_ptr<s16[]> m_saved_reverb;
	int m_reverb_reach;
	s16 m_saved_reverb_history[4];
	s32 m_saved_reverb_pos;
	s32 m_saved_reverb_preset;
	s32 m_saved_reverb_params;
};

#endif // VEXO_DEVICES_SOUND_SPU_H
