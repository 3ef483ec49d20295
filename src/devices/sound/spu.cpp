// The PlayStation SPU: registers, voices and their timing, the sample
// caches, envelopes and the XA and CD audio inputs.
#include "spu.h"

#include "sputables.h"

#include "cpu/psx/psx.h"

#include "osdcore.h"
#include "sound/sound.h"

#include <algorithm>
#include <cstring>

// Renders 24 voices into 44,100 Hz stereo frames and adds reverb, XA and CD audio on top. Register
// and transfer calls first bring the stream up to date, then change state and mark dirty bits; the
// voice timing turns those bits into frame counts to the next envelope, interrupt or end-of-run
// event. Rendering fills rings of dry and wet frames in runs between such events, and the output
// request empties them. Decoded samples sit in reference-counted caches found by 16-byte block; a
// write to sound RAM unmaps the caches it touches, and voices find their place again through
// addresses. Saved states hold positions instead of pointers for the same reason.
DEFINE_DEVICE_TYPE(SPU, spu_device, "psxspu", "PlayStation SPU")

namespace {

// Marks an event that will not come. The countdowns for envelope and interrupt are left alone
// while they hold this value, so it does not wear down into a real count.
constexpr u32 NEVER = 0xffffffff;
// The low 24 dirty bits stand for one voice each, in the same order as the bits of the key
// registers, so key masks can be merged straight into the dirty flags.
constexpr u32 VOICE_BITS = 0xffffff;
// Wrapping by mask needs a ring size that is a power of two.
constexpr u32 RING_MASK = spu_device::OUTPUT_RING_BYTES - 1;
constexpr u32 BLOCKS = spu_device::BLOCK_COUNT;
constexpr int OUTPUT_RATE = 44100;
constexpr int REVERB_MAX_DELAY = 65536;

// register byte offsets
constexpr u32 REG_REVERB_VOL_L = 0x184, REG_REVERB_VOL_R = 0x186;
constexpr u32 REG_KEY_ON = 0x188, REG_KEY_OFF = 0x18c;
constexpr u32 REG_PITCH_MOD = 0x190, REG_NOISE = 0x194, REG_REVERB_ON = 0x198, REG_ACTIVE = 0x19c;
constexpr u32 REG_IRQ_ADDR = 0x1a4, REG_TRANSFER_ADDR = 0x1a6, REG_DATA = 0x1a8, REG_CONTROL = 0x1aa;
constexpr u32 REG_TRANSFER_CONTROL = 0x1ac, REG_CD_VOL_L = 0x1b0, REG_CD_VOL_R = 0x1b2;
constexpr u32 REG_REVERB_FIRST = 0x1c0;
// voice registers
constexpr u32 VREG_PITCH = 0x4, VREG_START = 0x6, VREG_ADSR_LOW = 0x8, VREG_ADSR_HIGH = 0xa, VREG_ENV = 0xc, VREG_REPEAT = 0xe;

constexpr bool bit(u32 value, int n)
{
	return (value >> n) & 1;
}

constexpr s16 sat16(int v)
{
	return s16(std::clamp(v, -32768, 32767));
}

// frame counts of the envelope: truncated, never negative or past a u32;
// the phases measured from full scale divide in double precision, the others
// in single (a float quotient may round up to the next whole frame)
u32 frames_of(double f)
{
	// Written as a negated comparison so that a NaN also becomes 0; converting one to an integer
	// would be undefined.
	if (!(f > 0.0))
		return 0;
	// Larger values do not fit the conversion. The cap is one below NEVER, so a very long phase is
	// still counted down and does not turn into an endless one.
	return (f >= 4294967040.0) ? 0xfffffffeU : u32(f);
}

// Lays a packet over sound RAM without any check: the address has to be that of a whole block
// inside RAM.
const spu_device::adpcm_packet *packet_at(const u8 *ram, u32 address)
{
	return reinterpret_cast<const spu_device::adpcm_packet *>(ram + address);
}

// Stores the low byte first whatever the host's byte order, and keeps the low 16 bits of the
// value: -2 is written as fe ff.
void put16(u8 *ram, u32 address, int value)
{
	ram[address] = u8(value);
	ram[address + 1] = u8(value >> 8);
}

} // anonymous namespace

// Prediction weights in 64ths for the last sample and the one before it, shared by voice and XA
// decoding. The index is a full nibble, so the table has 16 rows; the zero rows make an index from
// 5 to 15 decode without prediction instead of reading past the table.
const int spu_device::filter_coef[16][2] =
{
	{ 0, 0 }, { 60, 0 }, { 115, -52 }, { 98, -55 }, { 122, -60 },
	{ 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }
};

//**************************************************************************
//  ADPCM blocks
//**************************************************************************

void spu_device::adpcm_decoder::decode_packet(const adpcm_packet *ap, s16 *out)
{
	int const f0 = filter_coef[ap->info >> 4][0];
	int const f1 = filter_coef[ap->info >> 4][1];
	int const shift = ap->info & 15;
	for (u8 const b : ap->data)
	{
		// The low nibble is the earlier sample of the two.
		for (int const nibble : { b & 0xf, b >> 4 })
		{
			// The nibble goes to the top of a 16-bit value so that its sign carries through the
			// shift. For example nibble 0xf with shift 4 gives -4096 >> 4 = -256; with weights 60
			// and 0 and a last sample of 640 the prediction is (38400 + 32) >> 6 = 600, so the
			// result is 344.
			int const s = ((f0 * l0 + f1 * l1 + 32) >> 6) + (s16(u16(nibble << 12)) >> shift);
			// The older history value must be taken before the newer one is overwritten. Both stay
			// in the decoder after the packet, so consecutive blocks decode as one signal; the
			// result is cut to 16 bits and may wrap, where the XA decoder saturates.
			l1 = l0;
			l0 = s16(s);
			*out++ = s16(s);
		}
	}
}

//**************************************************************************
//  Cache records
//**************************************************************************

spu_device::cache_pointer::cache_pointer(const cache_pointer &other)
	: ptr(other.ptr)
	, cache(other.cache)
{
	if (cache)
		cache->add_ref();
}

spu_device::cache_pointer &spu_device::cache_pointer::operator=(const cache_pointer &other)
{
	if (this == &other)
		return *this;
	// The new reference is taken before the old one is given up, so a cache that both pointers
	// share keeps a holder throughout.
	if (other.cache)
		other.cache->add_ref();
	reset();
	ptr = other.ptr;
	cache = other.cache;
	return *this;
}

void spu_device::cache_pointer::reset()
{
	// The fields are cleared before the release, since that may delete the cache. An empty pointer
	// passes through unharmed.
	sample_cache *const c = cache;
	ptr = nullptr;
	cache = nullptr;
	if (c)
		c->release();
}

// Points into a cache and takes a reference. The order matters when this pointer is the last
// holder of the same cache: resetting first would delete it, and the data under p with it.
void spu_device::cache_pointer::set(s16 *p, sample_cache *c)
{
	c->add_ref();
	reset();
	ptr = p;
	cache = c;
}

// Brings a voice's pointer up to date after sound RAM was written, and returns false with the
// pointer emptied when no sample is left under it. A stale cache is patched in place if its layout
// is unchanged, so the pointer keeps its value; otherwise the pointer moves to another cache and
// moved tells the caller to drop what belonged to the old one.
bool spu_device::cache_pointer::update(spu_device *spu, bool *moved)
{
	*moved = false;
	if (!cache)
		return false;
	if (!cache->valid && !cache->try_update(spu))
	{
		// the run's structure changed: the same sample of freshly decoded data
		std::size_t const index = std::size_t(ptr - cache->data.get());
		// Copied out, like the index, because the translation resets this pointer and may free the
		// old cache.
		u32 const old_start = cache->start;
		*moved = true;
		spu->translate_sample_addr(old_start, this);
		// The same sample index is kept if the new run is long enough. In a shorter one the voice
		// goes to the start of the block that held the sample: index 60 with 28 samples a block
		// leads to old_start + 32, sample 56 of the old run.
		if (cache && (index < std::size_t(cache->data_end - cache->data.get())))
			ptr = cache->data.get() + index;
		else
			spu->translate_sample_addr(old_start + 16 * u32(index / SAMPLES_PER_BLOCK), this);
	}
	// A pointer exactly at data_end has no sample to read and counts as lost.
	if (cache && (ptr >= cache->data.get()) && (ptr < cache->data_end))
		return true;
	reset();
	return false;
}

// Caches are owned by their references: the block map's and the voices'.
void spu_device::sample_cache::release()
{
	VEXO_ASSERT(ref_count > 0, "a released cache holds a reference");
	// Dropping the last reference deletes the object, so a caller must not touch the cache
	// afterwards unless it holds a reference of its own.
	if (--ref_count == 0)
		delete this;
}

// Gives the first decoded sample of the block holding the address, or null outside the run. With
// start 0x1000, address 0x1028 is aligned to 0x1020, block 2, sample 56.
s16 *spu_device::sample_cache::get_sample_pointer(u32 address)
{
	address &= ~15U;
	if ((address < start) || (address >= end))
		return nullptr;
	return data.get() + SAMPLES_PER_BLOCK * ((address - start) >> 4);
}

// On failure the target pointer is emptied rather than left at its old sample, so its cache field
// can be tested instead of the result.
bool spu_device::sample_cache::get_sample_pointer(u32 address, cache_pointer *cp)
{
	s16 *const p = get_sample_pointer(address);
	if (!p)
	{
		cp->reset();
		return false;
	}
	cp->set(p, this);
	return true;
}

bool spu_device::sample_cache::get_loop_pointer(cache_pointer *cp)
{
	if (!loop)
	{
		cp->reset();
		return false;
	}
	cp->set(loop, this);
	return true;
}

// The reverse of get_sample_pointer, to the precision of a block. The end pointer is accepted and
// yields the run's end address; pointers outside the data give 0xffffffff.
u32 spu_device::sample_cache::get_sample_address(const s16 *p) const
{
	if ((p < data.get()) || (p > data_end))
		return 0xffffffff;
	return start + 16 * u32((p - data.get()) / SAMPLES_PER_BLOCK);
}

bool spu_device::sample_cache::is_valid_pointer(const s16 *p) const
{
	if ((p >= data.get()) && (p <= data_end))
		return true;
	for (const sample_loop_cache *lc = loop_caches.get(); lc; lc = lc->next.get())
		if ((p >= lc->data) && (p < lc->data + sample_loop_cache::MAX_SAMPLES))
			return true;
	return false;
}

// The key needs both ends of the jump: the samples after a jump depend on the decoder history left
// by the run that ended, so one loop start can have several decodings.
spu_device::sample_loop_cache *spu_device::sample_cache::find_loop_cache(u32 loop_end, u32 loop_start)
{
	for (sample_loop_cache *lc = loop_caches.get(); lc; lc = lc->next.get())
		if ((lc->loop_end == loop_end) && (lc->loop_start == loop_start))
			return lc;
	return nullptr;
}

void spu_device::sample_cache::add_loop_cache(std::unique_ptr<sample_loop_cache> lc)
{
	// The old list is moved behind the new entry before the head is replaced, or it would be
	// freed. Entries live as long as this cache, which is what keeps the plain loop_cache pointers
	// of the voices usable.
	lc->next = std::move(loop_caches);
	loop_caches = std::move(lc);
}

// Re-decodes only the written range when the run's end and loop blocks stay
// where they were.
bool spu_device::sample_cache::try_update(spu_device *spu)
{
	// A written range that reaches beyond the run cannot be patched here. flush_all_caches marks
	// the whole of RAM, so runs shorter than that are decoded anew after it.
	if ((invalid_start < start) || (invalid_end > end))
		return false;
	u32 walk_loop;
	bool walk_is_loop;
	if ((spu->block_walk_end(start, &walk_loop, &walk_is_loop) != end) || (walk_loop != loop_addr))
		return false;

	// Picks the history for the first written block. Data written at the run's start continues
	// from the history at the run's end, as when a buffer is refilled while it loops; a write that
	// follows the last one continues from that; anything else begins with no history.
	if (invalid_start == start)
		update_decoder = decoder;
	else if (invalid_start != last_update_end)
		update_decoder = adpcm_decoder();
	// Covers the blocks the range touches, also partly: with start 0x1000, a write of 0x1008 to
	// 0x1024 decodes blocks 0, 1 and 2.
	for (u32 b = (invalid_start - start) >> 4; start + 16 * b < invalid_end; b++)
		update_decoder.decode_packet(packet_at(spu->m_spu_ram.get(), start + 16 * b), data.get() + SAMPLES_PER_BLOCK * b);
	// The history at the run's end seeds the loop caches and the next refill from the start, so it
	// is renewed when the last block was decoded.
	if (invalid_end == end)
		decoder = update_decoder;
	last_update_end = invalid_end;

	for (sample_loop_cache *lc = loop_caches.get(); lc; lc = lc->next.get())
	{
		// Loop caches that begin where the write began hold old samples at their start, so up to
		// four of their blocks are decoded again, from a copy of the end history.
		if (lc->loop_start != invalid_start)
			continue;
		adpcm_decoder d = decoder;
		spu->decode_blocks(lc->loop_start, std::min<u32>(lc->length / SAMPLES_PER_BLOCK, 4), d, lc->data);
	}

	// Flushing took the cache out of the block map and gave up the map's reference; mapping it
	// again restores both. The range goes back to an empty one, so that the minimum and maximum in
	// flush_cache start afresh.
	valid = true;
	invalid_start = 0xffffffff;
	invalid_end = 0;
	spu->map_cache(this);
	return true;
}

//**************************************************************************
//  Block map
//**************************************************************************

// Walks from a block to its run's end-flag block (or the end of RAM),
// noting the last loop-start block; one at address 0 counts as none.
u32 spu_device::block_walk_end(u32 from, u32 *loop_addr, bool *is_loop) const
{
	*loop_addr = 0;
	*is_loop = false;
	for (u32 a = from; a < SPU_RAM_SIZE; a += 16)
	{
		u8 const flags = m_spu_ram[a + 1];
		// A loop start needs both flag bits, and a later one replaces an earlier one. Flags 6, 0
		// and 3 in blocks 0x1000 to 0x1020 give end 0x1030, loop address 0x1000 and is_loop true.
		if ((flags & 6) == 6)
			*loop_addr = a;
		if (flags & 1)
		{
			*is_loop = (flags & 2) != 0;
			return a + 16;
		}
	}
	// With no end flag the run reaches to the end of RAM and does not loop.
	return SPU_RAM_SIZE;
}

// Decodes consecutive blocks and leaves the decoder with the history after the last one. It stops
// at the end of RAM, and output for blocks beyond it is left untouched.
void spu_device::decode_blocks(u32 address, u32 blocks, adpcm_decoder &decoder, s16 *out) const
{
	for (u32 b = 0; (b < blocks) && (address + 16 * b < SPU_RAM_SIZE); b++)
		decoder.decode_packet(packet_at(m_spu_ram.get(), address + 16 * b), out + SAMPLES_PER_BLOCK * b);
}

// A block maps to one cache at most: whatever held a block before is flushed.
void spu_device::map_cache(sample_cache *cache)
{
	for (u32 a = cache->start; a < cache->end; a += 16)
	{
		sample_cache *const old = m_cache[a >> 4];
		// Flushing removes the old cache from the whole of its run, not just this block, and marks
		// the overlap as changed. Voices that still hold it move over at their next update.
		if (old && (old != cache))
			flush_cache(old, a, a + 16);
		m_cache[a >> 4] = cache;
	}
	// The map holds one reference for the whole run, not one per block; flush_cache gives up
	// exactly that one.
	cache->add_ref();
}

// Start, loop and repeat addresses have 8-byte granularity: they enter the
// cache here, aligned down to their block.
spu_device::sample_cache *spu_device::get_sample_cache(u32 address)
{
	address &= (SPU_RAM_SIZE - 1) & ~15U;
	// The mapped run may begin before the address, so callers must ask it for the sample of their
	// address instead of taking its start.
	if (sample_cache *const mapped = m_cache[address >> 4])
		return mapped;

	// From here on the cache is owned by its references. map_cache below takes the first, on
	// behalf of the block map.
	sample_cache *const cache = std::make_unique<sample_cache>().release();
	cache->start = address;
	cache->end = block_walk_end(address, &cache->loop_addr, &cache->is_loop);
	u32 const blocks = (cache->end - cache->start) >> 4;
	cache->data = std::make_unique<s16[]>(std::size_t(blocks) * SAMPLES_PER_BLOCK);
	// Address 0 stands for no loop, which leaves the loop pointer unset.
	if (cache->loop_addr)
		cache->loop = cache->data.get() + SAMPLES_PER_BLOCK * ((cache->loop_addr - cache->start) >> 4);
	decode_blocks(cache->start, blocks, cache->decoder, cache->data.get());
	cache->data_end = cache->data.get() + std::size_t(blocks) * SAMPLES_PER_BLOCK;
	map_cache(cache);
	return cache;
}

// Points at the decoded sample for an address, decoding its run first if no cache covers it. The
// old reference is dropped at the start, so values needed from the old cache have to be read
// before the call.
bool spu_device::translate_sample_addr(u32 address, cache_pointer *cp)
{
	cp->reset();
	return get_sample_cache(address)->get_sample_pointer(address & ~15U, cp);
}

// Takes a mapped cache out of the block map and notes which bytes changed. It must be called for a
// cache the map holds, as it gives up the map's reference; a cache that a voice still plays from
// survives, marked invalid, until that voice updates.
void spu_device::flush_cache(sample_cache *cache, u32 from, u32 to)
{
	for (u32 a = cache->start; a < cache->end; a += 16)
		if (m_cache[a >> 4] == cache)
			m_cache[a >> 4] = nullptr;
	cache->valid = false;
	cache->invalid_start = std::min(cache->invalid_start, from);
	cache->invalid_end = std::max(cache->invalid_end, to);
	cache->release();
}

void spu_device::invalidate_cache(u32 from, u32 to)
{
	// The first hit clears the entries of the whole run, so a run is flushed once however many of
	// its blocks were written. The end must not lie beyond RAM, or the map would be read past its
	// last entry.
	for (u32 a = from & ~15U; a < to; a += 16)
		if (sample_cache *const cache = m_cache[a >> 4])
			flush_cache(cache, from, to);
}

void spu_device::flush_all_caches()
{
	// The destructor can come here for a device whose map was not yet created.
	if (!m_cache)
		return;
	for (u32 b = 0; b < BLOCKS; b++)
		if (sample_cache *const cache = m_cache[b])
			flush_cache(cache, 0, SPU_RAM_SIZE);
}

// Returns the first samples after a jump, up to four blocks, decoded with the history left at the
// end of the run that jumps; the target's own data was decoded with the history of the blocks
// before it. The result belongs to the target cache and must not be used after that is gone.
spu_device::sample_loop_cache *spu_device::get_loop_cache(sample_cache *jumping, u32 loop_end, sample_cache *target, u32 loop_start)
{
	if (sample_loop_cache *const found = target->find_loop_cache(loop_end, loop_start))
		return found;
	auto lc = std::make_unique<sample_loop_cache>();
	lc->loop_end = loop_end;
	lc->loop_start = loop_start;
	// With a loop start of 0x1010 and a target ending at 0x1030 this is two blocks, 56 samples.
	// The copy of the decoder below keeps the jumping run's end history intact for later jumps.
	u32 const blocks = (loop_start < target->end) ? std::min<u32>((target->end - loop_start) >> 4, 4) : 0;
	adpcm_decoder d = jumping->decoder;
	decode_blocks(loop_start, blocks, d, lc->data);
	lc->length = blocks * SAMPLES_PER_BLOCK;
	sample_loop_cache *const result = lc.get();
	target->add_loop_cache(std::move(lc));
	return result;
}

// Works out where the voice goes when its run ends and leaves the answer in loop and loop_cache.
// An empty loop means that the voice stops there.
void spu_device::update_voice_loop(unsigned v)
{
	voiceinfo &vi = m_run->voice[v];
	vi.loop.reset();
	// the old loop's cache may go with its pointer; a loop cache in play stays
	if (!vi.in_loop_cache)
		vi.loop_cache = nullptr;
	sample_cache *const pc = vi.play.cache;
	if (!pc)
		return;

	u32 loop_start = 0;
	// The loop start flagged in the run wins, unless the repeat register was written since key-on.
	bool found = !vi.force_loop && pc->get_loop_pointer(&vi.loop);
	if (found)
		loop_start = pc->loop_addr;
	if (!found && pc->is_loop)
	{
		// the repeat address rounded up to a block; the end of RAM is no loop
		u32 const r = (u32(voice_reg(int(v), VREG_REPEAT)) * 8 + 15) & ~15U;
		// Rounding up turns register value 0x0201, address 0x1008, into block 0x1010. The block
		// also has to carry the loop flag in bit 1.
		if (r && (r < SPU_RAM_SIZE) && (m_spu_ram[r + 1] & 2))
		{
			// A target inside the playing run is taken from that cache itself; another address
			// goes through the block map, which may decode a new run.
			found = ((r >= pc->start) && (r < pc->end)) ? pc->get_sample_pointer(r, &vi.loop) : translate_sample_addr(r, &vi.loop);
			loop_start = r;
		}
	}
	if (found && vi.loop.cache)
		vi.loop_cache = get_loop_cache(pc, pc->end, vi.loop.cache, loop_start);
}

//**************************************************************************
//  RAM transfers
//**************************************************************************

u32 spu_device::copy_to_ram(u32 to, const u8 *from, u64 bytes)
{
	// Clipped at the end of sound RAM. The start must not lie beyond it, or the subtraction would
	// wrap; the returned count lets a split transfer see that RAM was used up.
	u32 const n = u32(std::min<u64>(bytes, SPU_RAM_SIZE - to));
	invalidate_cache(to, to + n);
	std::memcpy(m_spu_ram.get() + to, from, n);
	m_dirty_flags |= DIRTY_RAM;
	return n;
}

u32 spu_device::copy_from_ram(u8 *to, u32 from, u64 bytes)
{
	u32 const n = u32(std::min<u64>(bytes, SPU_RAM_SIZE - from));
	std::memcpy(to, m_spu_ram.get() + from, n);
	return n;
}

void spu_device::dma_write(const u32 *ram, u32 offset, u32 words)
{
	// Frames up to this moment are rendered first, so that they use the sound RAM as it was before
	// the transfer.
	m_stream->update();
	copy_to_ram(transfer_address(), reinterpret_cast<const u8 *>(ram) + offset, u64(words) * 4);
}

void spu_device::dma_read(u32 *ram, u32 offset, u32 words)
{
	m_stream->update();
	copy_from_ram(reinterpret_cast<u8 *>(ram) + offset, transfer_address(), u64(words) * 4);
}

// A block that runs past the end of main RAM continues at its start.
void spu_device::dma_write(const psxdma_ram &ram, u32 address, u32 words)
{
	m_stream->update();
	address &= ram.mask();
	u64 const bytes = std::min<u64>(u64(words) * 4, ram.bytes());
	// For 2 MB of main RAM, 32 bytes from 0x1ffff0 split into 16 at the end and 16 from the base.
	// The total was limited to one pass over main RAM above, so two pieces are enough.
	u64 const first = std::min<u64>(bytes, ram.bytes() - address);
	const u8 *const base = reinterpret_cast<const u8 *>(ram.base());
	u32 const t = transfer_address();
	u32 const n = copy_to_ram(t, base + address, first);
	// The second piece goes on only if the first went in whole; a short count means that the end
	// of sound RAM was reached.
	if ((n == first) && (bytes > first))
		copy_to_ram(t + n, base, bytes - first);
}

void spu_device::dma_read(const psxdma_ram &ram, u32 address, u32 words)
{
	m_stream->update();
	address &= ram.mask();
	u64 const bytes = std::min<u64>(u64(words) * 4, ram.bytes());
	u64 const first = std::min<u64>(bytes, ram.bytes() - address);
	u8 *const base = reinterpret_cast<u8 *>(ram.base());
	u32 const t = transfer_address();
	u32 const n = copy_from_ram(base + address, t, first);
	// Split as for writing, with main RAM as the target: the wrapped part continues in sound RAM
	// where the first part stopped.
	if ((n == first) && (bytes > first))
		copy_from_ram(base, t + n, bytes - first);
}

// Transfers between a plain buffer and sound RAM, in the direction given by to_spu. The length is
// in bytes and is cut at the end of sound RAM.
void spu_device::start_dma(u8 *buffer, bool to_spu, u32 length)
{
	m_stream->update();
	if (to_spu)
		copy_to_ram(transfer_address(), buffer, length);
	else
		copy_from_ram(buffer, transfer_address(), length);
}

//**************************************************************************
//  Device life cycle
//**************************************************************************

spu_device::spu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SPU, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_irq_handler(*this)
	, m_stream(nullptr)
	, m_taddr(0)
	, m_dirty_flags(0xffffffff)
	, m_output_head(0)
	, m_output_tail(0)
	, m_output_size(0)
	, m_cur_frame_sample(0)
	, m_cur_generate_sample(0)
	, m_noise_t(0)
	, m_noise_seed(0x181c)
	, m_noise_cur(0x7fff)
	, m_cur_reverb_preset(nullptr)
	, m_spu_reverb_cfg(&reverb::presets[0].params)
	, m_xa_cnt(0)
	, m_cdda_cnt(0)
	, m_xa_freq(0)
	, m_cdda_freq(0)
	, m_xa_channels(2)
	, m_xa_spf(0)
	, m_xa_out_pos(0)
	, m_cdda_out_pos(0)
	, m_xa_playing(false)
	, m_cdda_playing(false)
	, m_xa_history{ 0, 0, 0, 0 }
	, m_xa_volume{ 0x8000, 0x8000 }
	, m_reverb_reach(0)
	, m_saved_reverb_history{ 0, 0, 0, 0 }
	, m_saved_reverb_pos(0)
	, m_saved_reverb_preset(-1)
	, m_saved_reverb_params(0)
{
}

// Connects the device to its CPU: the register handlers, DMA channel 4 and interrupt input 9. The
// two lambdas select the transfers that wrap within main RAM. Rendering state is not created here
// but in device_start.
spu_device::spu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, psxcpu_device *cpu)
	: spu_device(mconfig, tag, owner, clock)
{
	cpu->spu_read().set(*this, FUNC(spu_device::read));
	cpu->spu_write().set(*this, FUNC(spu_device::write));
	psxdma_device *const dma = cpu->subdevice<psxdma_device>("dma");
	VEXO_ASSERT(dma, "the PSX CPU carries its DMA controller");
	dma->install_read_handler(4, [this] (const psxdma_ram &ram, u32 address, u32 words) { dma_read(ram, address, words); });
	dma->install_write_handler(4, [this] (const psxdma_ram &ram, u32 address, u32 words) { dma_write(ram, address, words); });
	psxirq_device *const irq = cpu->subdevice<psxirq_device>("irq");
	VEXO_ASSERT(irq, "the PSX CPU carries its interrupt controller");
	m_irq_handler.bind().set(*irq, FUNC(psxirq_device::intin9));
}

spu_device::~spu_device()
{
	// A device that was not started has nothing to free. Otherwise the voices give up their
	// references and the flush gives up the map's, after which the caches are deleted.
	if (!m_run)
		return;
	for (voiceinfo &vi : m_run->voice)
	{
		vi.play.reset();
		vi.loop.reset();
	}
	flush_all_caches();
}

void spu_device::device_start()
{
	m_irq_handler.resolve_safe();
	m_run = std::make_unique<running_state>();
	m_spu_ram = std::make_unique<u8[]>(SPU_RAM_SIZE);
	m_cache = std::make_unique<sample_cache *[]>(BLOCKS);
	// The rings hold 16-bit values, hence half the byte count. process_until uses them in order
	// for dry sound, reverb input, pitch modulation and noise.
	for (auto &ring : m_output_buf)
		ring = std::make_unique<s16[]>(OUTPUT_RING_BYTES / 2);
	m_work = std::make_unique<s16[]>(2 * WORK_FRAMES);
	m_run->xa_buffer.create(XA_SECTOR_BYTES, RING_SECTORS);
	m_run->cdda_buffer.create(CDDA_SECTOR_BYTES, RING_SECTORS);

	m_stream = stream_alloc(0, 2, OUTPUT_RATE);
	m_reverb = std::make_unique<reverb>(OUTPUT_RATE, REVERB_MAX_DELAY);
	// A step of 1.0 with 12 fraction bits: CD audio is read at one source frame per output frame.
	m_cdda_freq = 0x1000;

	// the 12-bit fractions multiply sample differences in int
	save_item(m_run->reg, "reg");
	save_item(m_xa_cnt, "xa_cnt").index(0x1000);
	save_item(m_cdda_cnt, "cdda_cnt").index(0x1000);
	save_item(m_xa_freq, "xa_freq");
	save_item(m_cdda_freq, "cdda_freq");
	save_item(m_xa_channels, "xa_channels").range(1, 2);
	save_item(m_xa_spf, "xa_spf");
	save_item(m_cur_frame_sample, "cur_frame_sample");
	save_item(m_cur_generate_sample, "cur_generate_sample");
	save_pointer(m_spu_ram, "spu_ram", SPU_RAM_SIZE);
	for (auto const &[ring, prefix] : { std::pair<sector_ring *, const char *>{ &m_run->xa_buffer, "xa_buffer->" }, { &m_run->cdda_buffer, "cdda_buffer->" } })
	{
		std::string const p(prefix);
		// a sector is queued whole at the head
		save_item(ring->head, (p + "head").c_str()).range(0, ring->buffer_size - ring->sector_size);
		save_item(ring->tail, (p + "tail").c_str()).index(ring->buffer_size);
		save_item(ring->in, (p + "in").c_str()).range(0, ring->buffer_size);
		save_item(ring->sector_size, (p + "sector_size").c_str()).range(ring->sector_size, ring->sector_size);
		save_item(ring->num_sectors, (p + "num_sectors").c_str()).range(ring->num_sectors, ring->num_sectors);
		save_item(ring->buffer_size, (p + "buffer_size").c_str()).range(ring->buffer_size, ring->buffer_size);
		save_item(ring->buffer, (p + "buffer").c_str());
	}
	register_state();
}

// Everything else the device keeps from one sample to the next, so that a
// loaded state renders on exactly as the run that saved it.
void spu_device::register_state()
{
	save_item(m_taddr, "taddr").index(SPU_RAM_SIZE);
	save_item(m_dirty_flags, "dirty_flags");
	save_item(m_output_head, "output_head").index(OUTPUT_RING_BYTES);
	save_item(m_output_tail, "output_tail").index(OUTPUT_RING_BYTES);
	save_item(m_output_size, "output_size").range(0, OUTPUT_RING_BYTES);
	save_item(m_noise_t, "noise_t");
	save_item(m_noise_seed, "noise_seed").index(0x8000);
	save_item(m_noise_cur, "noise_cur");

	// the capture areas are 2 KB and 1 KB of each channel
	save_item(m_xa_out_pos, "xa_out_pos").index(0x800);
	save_item(m_cdda_out_pos, "cdda_out_pos").index(0x400);
	save_item(m_xa_playing, "xa_playing");
	save_item(m_cdda_playing, "cdda_playing");
	save_item(m_xa_history, "xa_history");
	for (auto const &[ring, prefix] : { std::pair<sector_ring *, const char *>{ &m_run->xa_buffer, "xa_buffer->" }, { &m_run->cdda_buffer, "cdda_buffer->" } })
	{
		std::string const p(prefix);
		save_item(ring->markers, &sector_ring::marker::sector, (p + "marker_sector").c_str());
		save_item(ring->markers, &sector_ring::marker::offset, (p + "marker_offset").c_str()).index(ring->buffer_size);
		save_item(ring->first_marker, (p + "first_marker").c_str()).index(sector_ring::MAX_MARKERS);
		save_item(ring->marker_count, (p + "marker_count").c_str()).range(0, sector_ring::MAX_MARKERS);
	}

	// Levels stay near 0.0 to 1.0 and rates below one level a frame; volumes
	// are 15-bit; a pitch-modulated step reaches twice the pitch.
	save_item(m_run->voice, &voiceinfo::frac, "voice->frac").index(0x1000);
	save_item(m_run->voice, &voiceinfo::env_phase, "voice->env_phase").range(0, 5);
	save_item(m_run->voice, &voiceinfo::env_attack, "voice->env_attack").range(-1, 1);
	save_item(m_run->voice, &voiceinfo::env_decay, "voice->env_decay").range(-1, 1);
	save_item(m_run->voice, &voiceinfo::env_sustain, "voice->env_sustain").range(-1, 1);
	save_item(m_run->voice, &voiceinfo::env_release, "voice->env_release").range(-1, 1);
	save_item(m_run->voice, &voiceinfo::env_sustain_level, "voice->env_sustain_level").range(0, 1);
	save_item(m_run->voice, &voiceinfo::env_level, "voice->env_level").range(-1, 2);
	save_item(m_run->voice, &voiceinfo::env_step, "voice->env_step").range(-1, 1);
	save_item(m_run->voice, &voiceinfo::volume, "voice->volume").range(-0x4000, 0x3fff);
	save_item(m_run->voice, &voiceinfo::step, "voice->step").range(0, 0x20000);
	save_item(m_run->voice, &voiceinfo::frames_to_irq, "voice->frames_to_irq");
	save_item(m_run->voice, &voiceinfo::frames_to_env, "voice->frames_to_env");
	save_item(m_run->voice, &voiceinfo::irq_hit, "voice->irq_hit");
	save_item(m_run->voice, &voiceinfo::in_loop_cache, "voice->in_loop_cache");
	save_item(m_run->voice, &voiceinfo::force_loop, "voice->force_loop");

	u32 const samples = SAMPLES_PER_BLOCK * BLOCK_COUNT;
	// Pointers into caches mean nothing in another run, so the registered items are block
	// addresses and sample indices, filled in just before a save.
	m_saved = std::make_unique<saved_positions>();
	save_item(m_saved->voice, &voice_position::has_play, "voice->has_play");
	save_item(m_saved->voice, &voice_position::play_start, "voice->play_start").index(SPU_RAM_SIZE);
	save_item(m_saved->voice, &voice_position::play_index, "voice->play_index").index(samples);
	save_item(m_saved->voice, &voice_position::has_loop, "voice->has_loop");
	save_item(m_saved->voice, &voice_position::loop_start, "voice->loop_start").index(SPU_RAM_SIZE);
	save_item(m_saved->voice, &voice_position::loop_index, "voice->loop_index").index(samples);
	save_item(m_saved->voice, &voice_position::has_loop_cache, "voice->has_loop_cache");
	save_item(m_saved->voice, &voice_position::loop_cache_end, "voice->loop_cache_end").range(0, SPU_RAM_SIZE);
	save_item(m_saved->voice, &voice_position::loop_cache_start, "voice->loop_cache_start").index(SPU_RAM_SIZE);
	save_item(m_saved->voice, &voice_position::loop_cache_length, "voice->loop_cache_length").range(0, sample_loop_cache::MAX_SAMPLES);
	save_item(m_saved->voice, &voice_position::loop_cache_pos, "voice->loop_cache_pos").index(sample_loop_cache::MAX_SAMPLES);
	save_item(m_saved->voice, &voice_position::loop_cache_data, "voice->loop_cache_data");
	save_item(m_saved->cache_starts, "cache_starts");

	m_reverb_reach = reverb::reach(OUTPUT_RATE);
	m_saved_reverb = std::make_unique<s16[]>(std::size_t(reverb::BUFFERS) * std::size_t(m_reverb_reach));
	// The reverb object can be absent or replaced, so its recent history is registered through a
	// buffer of fixed size that belongs to the device.
	save_pointer(m_saved_reverb, "reverb->window", u32(reverb::BUFFERS * m_reverb_reach));
	save_item(m_saved_reverb_history, "reverb->history");
	save_item(m_saved_reverb_pos, "reverb->pos").index(REVERB_MAX_DELAY);
	save_item(m_saved_reverb_preset, "reverb_preset").range(-1, reverb::PRESET_COUNT - 1);
	save_item(m_saved_reverb_params, "reverb_params").index(reverb::PRESET_COUNT);
}

void spu_device::device_reset()
{
	m_xa_volume[0] = m_xa_volume[1] = 0x8000;
	m_xa_cnt = m_cdda_cnt = 0;
	m_xa_freq = 0;
	m_xa_out_pos = 0;
	m_cdda_out_pos = 0;
	m_xa_playing = m_cdda_playing = false;
	std::fill(std::begin(m_xa_history), std::end(m_xa_history), s16(0));
	m_xa_spf = 0;
	m_xa_channels = 2;
	m_cur_reverb_preset = nullptr;
	m_cur_generate_sample = m_cur_frame_sample = 0;
	m_dirty_flags = 0xffffffff;

	// Assigning a fresh record also drops the voice's references, so the flush below can free the
	// caches before the RAM under them is cleared.
	for (voiceinfo &vi : m_run->voice)
		vi = voiceinfo();
	flush_all_caches();
	std::fill_n(m_spu_ram.get(), SPU_RAM_SIZE, u8(0));
	std::fill(std::begin(m_run->reg), std::end(m_run->reg), u16(0));
	m_taddr = 0;
	reg(REG_TRANSFER_CONTROL) = 0x0480;
	reset_rings();

	m_noise_t = 0;
	m_noise_seed = 0x181c;
	m_noise_cur = 0x7fff;
}

void spu_device::device_pre_save()
{
	std::fill(std::begin(m_saved->cache_starts), std::end(m_saved->cache_starts), 0U);
	// Sets one bit for the first block of a mapped run: block 35 is bit 3 of word 1. The end of a
	// run is not stored, as it can be found again from the flags in RAM.
	for (u32 b = 0; b < BLOCKS; b++)
		if (const sample_cache *const cache = m_cache[b]; cache && (cache->start == 16 * b))
			m_saved->cache_starts[b / 32] |= 1U << (b % 32);
	for (int v = 0; v < 24; v++)
		save_voice_position(m_run->voice[v], m_saved->voice[v]);

	if (m_reverb)
		m_reverb->save_recent(m_saved_reverb.get(), m_reverb_reach, m_saved_reverb_history, m_saved_reverb_pos);
	// The current preset and the parameters in use are kept apart, because registers that match no
	// preset clear the first and leave the second as it was.
	m_saved_reverb_preset = m_cur_reverb_preset ? s32(m_cur_reverb_preset - reverb::presets) : -1;
	m_saved_reverb_params = 0;
	for (int i = 0; i < reverb::PRESET_COUNT; i++)
		if (m_spu_reverb_cfg == &reverb::presets[i].params)
			m_saved_reverb_params = i;
}

// The caches are decoded afresh from sound RAM where the saving run had
// them, and the voices put back at their samples. A state is outside input:
// rings whose offsets do not fit are emptied, positions that fall outside
// their caches leave the voice silent, and the rendering counters meet so
// that no backlog of frames is rendered.
void spu_device::device_post_load()
{
	m_run->xa_buffer.sanitise(XA_SECTOR_BYTES, RING_SECTORS);
	m_run->cdda_buffer.sanitise(CDDA_SECTOR_BYTES, RING_SECTORS);
	m_xa_channels = std::clamp<u32>(m_xa_channels, 1, 2);
	m_cur_frame_sample = m_cur_generate_sample;

	for (voiceinfo &vi : m_run->voice)
	{
		vi.play.reset();
		vi.loop.reset();
		vi.loop_cache = nullptr;
	}
	flush_all_caches();
	// The map is rebuilt before the voices, so that they take up shared runs instead of decoding
	// their own.
	restore_cache_map();
	for (int v = 0; v < 24; v++)
		load_voice_position(m_run->voice[v], m_saved->voice[v]);

	// the rings are emptied by every output request; only their places count
	u32 const head = m_output_head & ~3U, tail = m_output_tail & ~3U, size = m_output_size & ~3U;
	// This also sets the positions to zero, which is why they were copied first, rounded down to
	// whole frames of four bytes.
	reset_rings();
	m_output_head = head;
	m_output_tail = tail;
	m_output_size = size;

	if (!m_reverb)
		m_reverb = std::make_unique<reverb>(OUTPUT_RATE, REVERB_MAX_DELAY);
	m_reverb->load_recent(m_saved_reverb.get(), m_reverb_reach, m_saved_reverb_history, m_saved_reverb_pos);
	m_cur_reverb_preset = (m_saved_reverb_preset >= 0) ? &reverb::presets[m_saved_reverb_preset] : nullptr;
	m_spu_reverb_cfg = &reverb::presets[m_saved_reverb_params].params;

	// keys written into a state start their voices as a write would
	if ((reg32(REG_KEY_ON) | reg32(REG_KEY_OFF)) & VOICE_BITS)
	{
		update_key();
		update_voice_state();
		if (irq_enabled())
			raise_pending_irqs();
	}
}

void spu_device::save_voice_position(const voiceinfo &vi, voice_position &pos) const
{
	// Starts from an empty record, so that an idle voice does not keep the flags of an earlier
	// save.
	pos = voice_position();
	if (const sample_cache *const c = vi.play.cache)
	{
		pos.has_play = true;
		pos.play_start = c->start;
		pos.play_index = u32(vi.play.ptr - c->data.get());
	}
	if (const sample_cache *const c = vi.loop.cache)
	{
		pos.has_loop = true;
		pos.loop_start = c->start;
		pos.loop_index = u32(vi.loop.ptr - c->data.get());
	}
	if (const sample_loop_cache *const lc = vi.loop_cache)
	{
		pos.has_loop_cache = true;
		pos.loop_cache_end = lc->loop_end;
		pos.loop_cache_start = lc->loop_start;
		pos.loop_cache_length = lc->length;
		std::copy(std::begin(lc->data), std::end(lc->data), pos.loop_cache_data);
		if (vi.in_loop_cache)
			pos.loop_cache_pos = vi.loop_cache_pos;
	}
}

// The loop cache belongs to the cache the voice jumped into: the one it
// plays from while in it, the one its loop points into before.
void spu_device::load_voice_position(voiceinfo &vi, const voice_position &pos)
{
	if (pos.has_play)
		restore_pointer(pos.play_start, pos.play_index, &vi.play);
	// A loop without a playing sample has no use, so it is restored only after the play pointer
	// was.
	if (pos.has_loop && vi.play.cache)
		restore_pointer(pos.loop_start, pos.loop_index, &vi.loop);
	sample_cache *const owner = vi.in_loop_cache ? vi.play.cache : vi.loop.cache;
	if (pos.has_loop_cache && owner)
	{
		// Another voice may have restored the same jump already. If not, the entry is built from
		// the stored samples, since those came from a decoder history that the state does not
		// hold.
		vi.loop_cache = owner->find_loop_cache(pos.loop_cache_end, pos.loop_cache_start);
		if (!vi.loop_cache)
		{
			auto lc = std::make_unique<sample_loop_cache>();
			lc->loop_end = pos.loop_cache_end;
			lc->loop_start = pos.loop_cache_start;
			lc->length = pos.loop_cache_length;
			std::copy(std::begin(pos.loop_cache_data), std::end(pos.loop_cache_data), lc->data);
			vi.loop_cache = lc.get();
			owner->add_loop_cache(std::move(lc));
		}
	}
	// A position beyond the cached samples drops the voice back to its main run.
	vi.in_loop_cache = vi.in_loop_cache && vi.loop_cache && (pos.loop_cache_pos < vi.loop_cache->length);
	vi.loop_cache_pos = vi.in_loop_cache ? pos.loop_cache_pos : NEVER;
	// This count is not part of the state. It depends on the loop cache position, so it comes
	// after that.
	vi.frames_to_end = vi.play.cache ? frames_to_end(vi) : NEVER;
	restore_envelope(vi);
}

bool spu_device::restore_pointer(u32 start, u32 index, cache_pointer *cp)
{
	start &= ~15U;
	sample_cache *const cache = m_cache[start >> 4] ? m_cache[start >> 4] : get_sample_cache(start);
	// The covering run may begin before the saved start. A saved start of 0x1020 with index 5, in
	// a run from 0x1000, becomes sample 28 * 2 + 5 = 61.
	u64 const at = u64(SAMPLES_PER_BLOCK) * ((start - cache->start) >> 4) + index;
	if (at >= u64(cache->data_end - cache->data.get()))
	{
		cp->reset();
		return false;
	}
	cp->set(cache->data.get() + at, cache);
	return true;
}

// Mapped caches cover runs that do not overlap; a start that an earlier
// run of this RAM already covers is left to that run.
void spu_device::restore_cache_map()
{
	for (u32 b = 0; b < BLOCKS; b++)
		if (((m_saved->cache_starts[b / 32] >> (b % 32)) & 1) && !m_cache[b])
			get_sample_cache(16 * b);
}

// Runs end at the envelope's events, so a level kept within +/-1.9 over
// each keeps the gain ramps inside their 32-bit products.
void spu_device::restore_envelope(voiceinfo &vi)
{
	// At this level and the largest volume of 0x4000, the gain is 2 * 1.9 * 16384, about 62,259;
	// times a sample of 32768 that is about 2.04 billion, below the signed 32-bit limit of
	// 2,147,483,648.
	constexpr float LEVEL_LIMIT = 1.9f;
	vi.env_level = std::clamp(vi.env_level, -LEVEL_LIMIT, LEVEL_LIMIT);
	// Shortens the run if the ramp would leave the limits: from level 0.4, a step of 0.001 has
	// room for about 1,500 frames.
	if (vi.env_step > 0.0f)
		vi.frames_to_env = std::min(vi.frames_to_env, frames_of((LEVEL_LIMIT - vi.env_level) / vi.env_step));
	else if (vi.env_step < 0.0f)
		vi.frames_to_env = std::min(vi.frames_to_env, frames_of((LEVEL_LIMIT + vi.env_level) / -vi.env_step));
}

void spu_device::device_stop()
{
	for (voiceinfo &vi : m_run->voice)
	{
		vi.play.reset();
		vi.loop.reset();
		vi.loop_cache = nullptr;
	}
	flush_all_caches();
	m_reverb.reset();
}

void spu_device::reset_rings()
{
	for (auto &ring : m_output_buf)
		std::fill_n(ring.get(), OUTPUT_RING_BYTES / 2, s16(0));
	m_output_head = m_output_tail = m_output_size = 0;
}

void spu_device::reinit_sound()
{
	m_reverb = std::make_unique<reverb>(OUTPUT_RATE, REVERB_MAX_DELAY);
	m_dirty_flags |= VOICE_BITS;
	flush_output_buffer();
}

// Without a reverb object the output loop leaves out the wet ring, so voices routed there are not
// heard until a new one is made.
void spu_device::kill_sound()
{
	m_reverb.reset();
}

void spu_device::kill_stream()
{
	m_reverb.reset();
}

// The old frames stay in memory, which does no harm: process_until clears the dry and wet areas
// before mixing into them.
void spu_device::flush_output_buffer()
{
	m_output_head = m_output_tail = m_output_size = 0;
}

//**************************************************************************
//  Registers
//**************************************************************************

u16 spu_device::read(address_space &, offs_t offset, u16)
{
	// Rendering changes registers, such as the envelope levels and the active voices, so it has to
	// catch up before one is read.
	m_stream->update();
	return m_run->reg[offset & 0xff];
}

void spu_device::write(address_space &, offs_t offset, u16 data, u16)
{
	m_stream->update();
	// The offset counts 16-bit registers: 0xc4 becomes byte offset 0x188, the key-on register.
	u32 const r = (offset * 2) & 0x1fe;
	bool keys_done = false;
	switch (r)
	{
	case REG_TRANSFER_ADDR:
		reg(r) = data;
		// The register counts units of eight bytes: 0x0200 sets the transfer counter to 0x1000.
		m_taddr = u32(data) * 8;
		break;
	case REG_DATA:
		write_data(data);
		break;
	case REG_IRQ_ADDR:
		// The interrupt address matters to the timing of all voices, so it is marked by its own
		// flag and spread over them in update_voice_state.
		m_dirty_flags |= DIRTY_IRQ;
		reg(r) = data;
		break;
	case REG_CONTROL:
		if ((reg(r) ^ data) & 0x40)
			m_dirty_flags |= DIRTY_IRQ;
		reg(r) = data;
		break;
	default:
		reg(r) = data;
		if ((r >= REG_REVERB_FIRST + 2) && (r <= 0x1fe))
			m_dirty_flags |= DIRTY_REVERB;
		if (r <= 0x17f)
		{
			// Sixteen bytes a voice: 0x17e, the last voice register, divides to 23.
			int const v = int(r / 16);
			// From now until the next key-on, the repeat register takes precedence over the loop
			// start flagged in the data.
			if ((r & 0xf) == VREG_REPEAT)
				m_run->voice[v].force_loop = true;
			m_dirty_flags |= 1U << v;
			update_key();
			keys_done = true;
			if (((r & 0xf) <= 2) && !(data & 0x8000))
				update_vol(r);
		}
		break;
	}
	if (!keys_done)
		update_key();
	update_voice_state();
	// A voice already standing on the interrupt sample raises it with this write instead of at the
	// next rendering.
	if (irq_enabled())
		raise_pending_irqs();
}

// Bit 15 asks for a volume sweep, which is stored only.
void spu_device::update_vol(u32 offset)
{
	u16 const value = reg(offset);
	if (value & 0x8000)
		return;
	// The low 15 bits are a signed number: 0x3fff is 16383, 0x4000 is -16384 and 0x7fff is -1.
	int v = value & 0x7fff;
	if (v & 0x4000)
		v -= 0x8000;
	// Bit 1 of the offset selects the side: offset 0x12 is the right volume of voice 1.
	m_run->voice[(offset >> 4) & 0x1f].volume[(offset >> 1) & 1] = v;
}

// The data port is not clipped by the chip: the counter wraps within RAM.
void spu_device::write_data(u16 data)
{
	m_dirty_flags |= DIRTY_RAM;
	m_taddr &= SPU_RAM_SIZE - 1;
	// Just the two written bytes are marked, so the following voice update can patch one block
	// instead of decoding the run again.
	if (sample_cache *const cache = m_cache[m_taddr >> 4])
		flush_cache(cache, m_taddr, m_taddr + 2);
	put16(m_spu_ram.get(), m_taddr, data);
	m_taddr = (m_taddr + 2) & (SPU_RAM_SIZE - 1);
}

void spu_device::update_key()
{
	u32 const on = reg32(REG_KEY_ON);
	u32 const off = reg32(REG_KEY_OFF);
	m_dirty_flags |= (on | off) & VOICE_BITS;
	// Key-offs come before key-ons, so a voice named in both masks ends up started.
	for (int v = 0; v < 24; v++)
		if (bit(off, v))
			key_off(v);
	for (int v = 0; v < 24; v++)
		if (bit(on, v))
			key_on(v);
	reg(REG_ACTIVE) |= u16(on);
	reg(REG_ACTIVE + 2) |= u16(on >> 16);
	// The masks are consumed here. Left in place, they would restart their voices on the next
	// register write.
	reg(REG_KEY_ON) = reg(REG_KEY_ON + 2) = 0;
	reg(REG_KEY_OFF) = reg(REG_KEY_OFF + 2) = 0;
}

//**************************************************************************
//  Envelopes
//**************************************************************************

float spu_device::get_linear_rate(int i)
{
	// An index outside the table gives a rate of zero; for a sustain this makes the level hold.
	// The same goes for the exponential and release tables.
	return ((i < 0) || (i >= spu_tables::LINEAR_RATES)) ? 0.0f : spu_tables::linear_rate[i] * freq_multiplier;
}

float spu_device::get_linear_rate_neg_phase(int i)
{
	return i ? get_linear_rate(i - 1) : 0.56689346f * freq_multiplier;
}

float spu_device::get_pos_exp_rate(int i)
{
	return ((i < 0) || (i >= spu_tables::POS_EXP_RATES)) ? 0.0f : spu_tables::pos_exp_rate[i] * freq_multiplier;
}

float spu_device::get_pos_exp_rate_neg_phase(int i)
{
	return i ? get_pos_exp_rate(i - 1) : 0.56689346f * freq_multiplier;
}

float spu_device::get_neg_exp_rate(int i)
{
	return ((i < 0) || (i >= spu_tables::NEG_EXP_RATES)) ? 0.0f : -spu_tables::neg_exp_rate[i] * freq_multiplier;
}

float spu_device::get_neg_exp_rate_neg_phase(int i)
{
	return i ? get_neg_exp_rate(i - 1) : -0.56689346f * freq_multiplier;
}

float spu_device::get_decay_rate(int i)
{
	return spu_tables::decay_rate[i & 15] * freq_multiplier;
}

float spu_device::get_sustain_level(int n)
{
	// Sixteen steps up to full scale: 0 gives 0.0625 and 15 gives 1.0.
	return float(n + 1) * 0.0625f;
}

float spu_device::get_linear_release_rate(int i)
{
	return ((i < 0) || (i >= spu_tables::RELEASE_RATES)) ? 0.0f : spu_tables::linear_release_rate[i] * freq_multiplier;
}

float spu_device::get_exp_release_rate(int i)
{
	return ((i < 0) || (i >= spu_tables::RELEASE_RATES)) ? 0.0f : spu_tables::exp_release_rate[i] * freq_multiplier;
}

// Starts a voice from its registers: resolves the start address, forgets loop, fraction and forced
// repeat, and turns the two envelope words into rates per frame. Rates are signed here, so
// rendering just adds the step.
void spu_device::key_on(int v)
{
	voiceinfo &vi = m_run->voice[v];
	translate_sample_addr(u32(voice_reg(v, VREG_START)) * 8, &vi.play);
	vi.loop.reset();
	vi.loop_cache = nullptr;
	vi.frac = 0;
	vi.in_loop_cache = false;
	vi.loop_cache_pos = 0xffffffff;
	vi.force_loop = false;

	// Fields of the low word: bit 15 selects the exponential attack, bits 8 to 14 its rate, bits 4
	// to 7 the decay and bits 0 to 3 the sustain level. So 0x80ff means exponential attack 0,
	// decay 15 and sustain level 1.0.
	u16 const a = voice_reg(v, VREG_ADSR_LOW);
	u16 const b = voice_reg(v, VREG_ADSR_HIGH);
	vi.env_phase = 0;
	vi.env_level = 0.0f;
	reg(u32(v) * 0x10 + VREG_ENV) = 1;
	vi.env_attack = (a & 0x8000) ? get_pos_exp_rate((a >> 8) & 0x7f) : get_linear_rate((a >> 8) & 0x7f);
	vi.env_decay = -get_decay_rate((a >> 4) & 0xf);
	vi.env_sustain_level = get_sustain_level(a & 0xf);
	int const sustain = (b >> 6) & 0x7f;
	// Bit 15 selects the exponential tables and bit 14 a falling level. The falling exponential
	// rate comes back negative already, the linear one is negated here.
	if (b & 0x8000)
		vi.env_sustain = (b & 0x4000) ? get_neg_exp_rate(sustain) : get_pos_exp_rate(sustain);
	else
		vi.env_sustain = (b & 0x4000) ? -get_linear_rate(sustain) : get_linear_rate(sustain);
	vi.env_release = -((b & 0x20) ? get_exp_release_rate(b & 0x1f) : get_linear_release_rate(b & 0x1f));
	// An attack of 1/128 per frame lasts 128 frames. A zero rate gets zero frames, so the envelope
	// moves on to decay at once, which begins at full level.
	vi.frames_to_env = (vi.env_attack == 0.0f) ? 0 : frames_of(1.0 / vi.env_attack);
	vi.env_step = vi.env_attack;
}

// The release starts at the voice's next rendering step.
void spu_device::key_off(int v)
{
	voiceinfo &vi = m_run->voice[v];
	// A voice in release or finished is left alone, or a repeated key-off would begin the release
	// again.
	if (vi.env_phase > 3)
		return;
	// The phase is set to the one before release with no frames left, so update_envelope steps
	// into the release and keeps the level reached so far.
	vi.env_phase = 3;
	vi.frames_to_env = 0;
}

// Advances to the next phase when the current one has run out, and returns false when the voice
// has ended. It loops because a phase can be empty: with a sustain level of 1.0 the decay takes
// zero frames and sustain follows immediately.
bool spu_device::update_envelope(int v)
{
	voiceinfo &vi = m_run->voice[v];
	while (vi.frames_to_env == 0)
	{
		switch (++vi.env_phase)
		{
		case 1: // decay
			vi.env_level = 1.0f;
			vi.env_step = vi.env_decay;
			// Both parts are negative, so the count is positive: down to 0.5 at -1/1024 per frame
			// takes 512 frames.
			vi.frames_to_env = (vi.env_decay == 0.0f) ? NEVER : frames_of((vi.env_sustain_level - 1.0) / vi.env_decay);
			break;
		case 2: // sustain
			vi.env_level = vi.env_sustain_level;
			vi.env_step = vi.env_sustain;
			if (vi.env_sustain > 0.0f)
				vi.frames_to_env = frames_of((1.0 - vi.env_level) / vi.env_sustain);
			else if (vi.env_sustain < 0.0f)
				vi.frames_to_env = frames_of(-vi.env_level / vi.env_sustain);
			else
				vi.frames_to_env = NEVER;
			break;
		case 3: // end of sustain: a rising one holds at full scale, a falling one ends
			vi.frames_to_env = NEVER;
			vi.env_step = 0.0f;
			if (vi.env_sustain <= 0.0f)
			{
				vi.env_level = 0.0f;
				return false;
			}
			vi.env_level = 1.0f;
			break;
		case 4: // release
			// The added steps can leave the level slightly outside its range, and the release
			// length is computed from it.
			vi.env_level = std::clamp(vi.env_level, 0.0f, 1.0f);
			vi.env_step = vi.env_release;
			vi.frames_to_env = (vi.env_release == 0.0f) ? NEVER : frames_of(-vi.env_level / vi.env_release);
			break;
		default: // finished
			vi.env_level = 0.0f;
			vi.env_step = 0.0f;
			vi.frames_to_env = NEVER;
			return false;
		}
	}
	return true;
}

//**************************************************************************
//  Voice timing
//**************************************************************************

void spu_device::update_voice_state()
{
	// A change of RAM or of the interrupt setting can affect any voice, so both flags are turned
	// into the bits of all 24.
	if (m_dirty_flags & (DIRTY_RAM | DIRTY_IRQ))
		m_dirty_flags = (m_dirty_flags & ~(DIRTY_RAM | DIRTY_IRQ)) | VOICE_BITS;
	for (unsigned v = 0; v < 24; v++)
	{
		if (!bit(m_dirty_flags, v))
			continue;
		update_voice_state(v);
		m_dirty_flags &= ~(1U << v);
	}
}

void spu_device::update_voice_state(unsigned v)
{
	voiceinfo &vi = m_run->voice[v];
	bool moved = false;
	if (vi.play.cache && vi.play.update(this, &moved))
	{
		// a pointer moved to fresh data has left the loop caches of the old one
		if (moved)
		{
			// The voice goes on in the main data of its new cache. Its loop cache belonged to the
			// old one, which may be gone.
			vi.in_loop_cache = false;
			vi.loop_cache = nullptr;
		}
		// The step has 12 fraction bits, so 0x1000 advances one source sample per frame.
		vi.step = u32(int(float(voice_reg(int(v), VREG_PITCH)) * freq_multiplier));
		update_voice_events(vi);
		return;
	}
	// A voice left without a sample is reported as finished by process_voice, which clears its
	// active bit.
	vi.play.reset();
}

void spu_device::update_voice_events(voiceinfo &vi)
{
	vi.frames_to_end = frames_to_end(vi);
	if (!vi.step)
	{
		vi.frames_to_irq = NEVER;
		return;
	}
	// Makes the division below round up to the first frame that reaches the sample. For distance
	// 3, step 6144 and fraction 2048 it is 4095, and (12288 + 4095) / 6144 gives 2 frames; they
	// advance the voice by 3.5 samples, one frame by just 2.
	u32 const c = vi.step - 1 - vi.frac;
	u32 distance;
	vi.frames_to_irq = (irq_enabled() && get_irq_distance(vi, &distance)) ? (distance * 4096 + c) / vi.step : NEVER;
}

u32 spu_device::frames_to_end(const voiceinfo &vi) const
{
	if (!vi.step)
		return NEVER;
	u32 const c = vi.step - 1 - vi.frac;
	u32 const r = u32(vi.play.cache->data_end - vi.play.ptr);
	// The product fits 32 bits even for a run over the full 512 KB of sound RAM: 917,504 samples
	// times 4096 is 3,758,096,384.
	u32 frames = (r * 4096 + c) / vi.step;
	// Leaving the loop cache is an event too, because the samples come from another buffer after
	// it.
	if (vi.in_loop_cache)
		frames = std::min(frames, ((vi.loop_cache->length - vi.loop_cache_pos) * 4096 + c) / vi.step);
	return frames;
}

// Counts the source samples until the voice reaches the block at the interrupt address, first in
// the rest of its run, then beyond the jump if a loop is known. False means that the address does
// not lie ahead.
bool spu_device::get_irq_distance(const voiceinfo &vi, u32 *distance) const
{
	u32 const b = irq_address();
	sample_cache *const pc = vi.play.cache;
	if (const s16 *const p = pc->get_sample_pointer(b))
	{
		if (vi.play.ptr < p)
		{
			*distance = u32(p - vi.play.ptr);
			return true;
		}
		// Standing on the sample counts as distance 0, but not when its interrupt has just been
		// raised.
		if ((vi.play.ptr == p) && !vi.irq_hit)
		{
			*distance = 0;
			return true;
		}
	}
	if (sample_cache *const lc = vi.loop.cache)
	{
		const s16 *const p = lc->get_sample_pointer(b);
		// With 10 samples left in the run and the address 28 samples after the loop start, the
		// distance is 38.
		if (p && (p >= vi.loop.ptr))
		{
			*distance = u32(pc->data_end - vi.play.ptr) + u32(p - vi.loop.ptr);
			return true;
		}
	}
	return false;
}

// The SPU never lowers the line.
void spu_device::raise_irq(voiceinfo &vi)
{
	m_irq_handler(1);
	vi.frames_to_irq = NEVER;
	// Keeps the same sample from raising the line again before the voice has rendered another
	// frame.
	vi.irq_hit = true;
}

void spu_device::raise_pending_irqs()
{
	for (voiceinfo &vi : m_run->voice)
		if (vi.frames_to_irq == 0)
			raise_irq(vi);
}

//**************************************************************************
//  Rendering
//**************************************************************************

void spu_device::generate_noise(s16 *out, u32 frames)
{
	// The control field slows or speeds the noise through a divisor from 64 down to 1, so it
	// cannot be zero. Field 0 gives 1024 and an increment of 1536, which passes 0xffff after 43
	// frames.
	u32 const k = u32(65536.0f / float(64 - ((reg(REG_CONTROL) >> 8) & 0x3f)));
	u32 const increment = (3 * k) >> 1;
	for (u32 i = 0; i < frames; i++)
	{
		out[2 * i] = out[2 * i + 1] = m_noise_cur;
		m_noise_t += increment;
		if (m_noise_t > 0xffff)
		{
			m_noise_t -= 0xffff;
			u32 const s = m_noise_seed;
			// A 15-bit shift register whose new top bit is set when the two lowest bits are equal.
			// Seed 0x181c ends in 00, so it becomes 0x4000 | 0x0c0e = 0x4c0e, and the output is
			// 0x981c, or -26596.
			m_noise_seed = ((~(s ^ (s >> 1)) << 14) & 0x4000) | (s >> 1);
			m_noise_cur = s16(u16(2 * m_noise_seed));
		}
	}
}

// Renders n frames of one voice into the mix and moves its position and envelope level. The caller
// must keep n within the next event, so that the gain is a straight ramp and the samples come from
// one buffer.
void spu_device::generate_voice(int v, s16 *mix, const s16 *source, s16 *modout, u32 n, bool noise)
{
	voiceinfo &vi = m_run->voice[v];
	// A voice that modulates the next one is first rendered at full gain with its envelope alone;
	// its own volume is applied when that result is mixed.
	float const gl = modout ? 16383.0f : float(vi.volume[0]);
	float const gr = modout ? 16383.0f : float(vi.volume[1]);
	float const e = vi.env_level;
	float const d = vi.env_step;
	// Volumes have 14 bits of magnitude, so doubling brings full scale to 32766, close to 1.0 for
	// the shift by 15.
	int const start_l = int(2.0f * e * gl);
	int const start_r = int(2.0f * e * gr);
	int const inc_l = int(gl * 2.0f * d);
	int const inc_r = int(2.0f * d * gr);
	// The level moves by the exact float step. The integer ramp is started afresh from it at each
	// call, so its rounding does not add up over a long phase.
	vi.env_level = e + float(n) * d;

	int const vol_l = vi.volume[0];
	int const vol_r = vi.volume[1];
	auto const emit = [&] (u32 i, int xl, int xr)
	{
		int const g_l = start_l + int(i) * inc_l;
		int const g_r = start_r + int(i) * inc_r;
		if (!modout)
		{
			mix[2 * i] = sat16(mix[2 * i] + ((xl * g_l) >> 15));
			mix[2 * i + 1] = sat16(mix[2 * i + 1] + ((xr * g_r) >> 15));
			return;
		}
		int const ml = (xl * g_l) >> 15;
		int const mr = (xr * g_r) >> 15;
		modout[2 * i] = s16(ml);
		modout[2 * i + 1] = s16(mr);
		mix[2 * i] = sat16(mix[2 * i] + ((ml * vol_l) >> 15));
		mix[2 * i + 1] = sat16(mix[2 * i + 1] + ((mr * vol_r) >> 15));
	};

	if (noise)
	{
		for (u32 i = 0; i < n; i++)
			emit(i, source[2 * i], source[2 * i + 1]);
		// The noise replaces the sound but the sample position still advances, so the voice
		// reaches its end and its interrupt address as usual.
		u64 const moved = u64(n) * vi.step + vi.frac;
		vi.play.ptr += std::ptrdiff_t(moved >> 12);
		if (vi.in_loop_cache)
			vi.loop_cache_pos += u32(moved >> 12);
		vi.frac = u32(moved & 0xfff);
		return;
	}

	const s16 *base;
	u32 pos;
	u32 avail;
	if (vi.in_loop_cache)
	{
		// While the loop cache is played, play.ptr moves along in the main run, so playback can go
		// back to it at the matching sample.
		base = vi.loop_cache->data;
		pos = vi.loop_cache_pos;
		avail = vi.loop_cache->length;
	}
	else
	{
		base = vi.play.cache->data.get();
		pos = u32(vi.play.ptr - base);
		avail = u32(vi.play.cache->data_end - base);
	}

	// the sample after the last one available, fetched once if needed
	bool have_next = false;
	int next = 0;
	// Supplies the neighbour for interpolating the last sample: the main run's next sample after a
	// loop cache, else the first sample after the jump, else 0. Working out the jump can decode a
	// run, so it is done at most once per call and only when needed.
	auto const after_last = [&] () -> int
	{
		if (have_next)
			return next;
		have_next = true;
		if (vi.in_loop_cache)
		{
			const s16 *const main = vi.play.ptr + (vi.loop_cache->length - vi.loop_cache_pos);
			if (main < vi.play.cache->data_end)
				return next = *main;
		}
		update_voice_loop(unsigned(v));
		if (vi.loop.cache && vi.loop_cache && vi.loop_cache->length)
			return next = vi.loop_cache->data[0];
		return next = 0;
	};

	u32 frac = vi.frac;
	u32 p = pos;
	u32 const step = vi.step;
	for (u32 i = 0; i < n; i++)
	{
		VEXO_HOT_ASSERT(p < avail, "a run stays inside its samples");
		int const s0 = base[p];
		int const s1 = (p + 1 < avail) ? base[p + 1] : after_last();
		// Linear interpolation: between 100 and 200 with fraction 0x800 the result is 100 + ((100
		// * 2048) >> 12) = 150.
		int const x = s0 + (((s1 - s0) * int(frac)) >> 12);
		emit(i, x, x);
		frac += step;
		p += frac >> 12;
		frac &= 0xfff;
	}
	vi.play.ptr += std::ptrdiff_t(p - pos);
	if (vi.in_loop_cache)
		vi.loop_cache_pos = p;
	vi.frac = frac;
}

// Renders up to n frames by alternating between a run to the nearest event and the handling of
// that event. It returns false when the voice has ended, with the frames not rendered in
// remaining.
bool spu_device::process_voice(int v, u32 n, s16 *mix, const s16 *source, s16 *modout, u32 *remaining)
{
	voiceinfo &vi = m_run->voice[v];
	if (!vi.play.cache)
	{
		*remaining = n;
		return false;
	}
	bool const modulated = bit(reg32(REG_PITCH_MOD), v);
	bool const noise = bit(reg32(REG_NOISE), v);
	u32 off = 0;
	bool result = true;
	while (n > 0)
	{
		u32 const next_event = std::min({ vi.frames_to_env, vi.frames_to_irq, vi.frames_to_end });
		u32 k = 0;
		if (modulated)
		{
			// An event due now is handled before a frame is made.
			if (next_event)
			{
				u32 const pitch = u32(int(float(voice_reg(v, VREG_PITCH)) * freq_multiplier));
				// A modulated voice gets a new step for each frame, so it goes one frame at a
				// time. Source 0 gives the plain pitch, -32768 stops the voice and 32767 nearly
				// doubles the pitch.
				vi.step = (u32(int(source[2 * off]) + 0x8000) * pitch) >> 15;
				generate_voice(v, mix + 2 * off, nullptr, modout ? modout + 2 * off : nullptr, 1, false);
				k = 1;
			}
		}
		else
		{
			k = std::min(next_event, n);
			if (k)
				generate_voice(v, mix + 2 * off, noise ? source + 2 * off : nullptr, modout ? modout + 2 * off : nullptr, k, noise);
		}
		if (k)
		{
			n -= k;
			off += k;
			vi.frames_to_end -= k;
			if (vi.frames_to_irq != NEVER)
				vi.frames_to_irq -= k;
			if (vi.frames_to_env != NEVER)
				vi.frames_to_env -= k;
			// The voice has moved on, so the interrupt sample may count again.
			vi.irq_hit = false;
		}

		sample_cache *const pc = vi.play.cache;
		bool at_end;
		if (vi.in_loop_cache && (vi.loop_cache_pos >= vi.loop_cache->length))
		{
			// The cached samples are used up. The main pointer has kept pace, so it alone tells
			// whether the run has ended as well.
			vi.in_loop_cache = false;
			at_end = vi.play.ptr >= pc->data_end;
		}
		else
			at_end = modulated ? (vi.play.ptr >= pc->data_end) : (vi.frames_to_end == 0);

		if (at_end)
		{
			// A step above 1.0 can land past the end; the excess is carried into the loop, or the
			// loop would play slightly long.
			u32 overshoot = u32(vi.play.ptr - pc->data_end);
			update_voice_loop(unsigned(v));
			bool const repeat_is_irq = irq_enabled() && (voice_reg(v, VREG_REPEAT) == reg(REG_IRQ_ADDR));
			// With no loop the voice ends here and also loses its reverb bit. An interrupt due at
			// this point is still raised.
			if (!vi.loop.cache)
			{
				if (v < 16)
					reg(REG_REVERB_ON) &= ~u16(1U << v);
				else
					reg(REG_REVERB_ON + 2) &= ~u16(1U << (v - 16));
				if (repeat_is_irq || (vi.frames_to_irq == 0))
					raise_irq(vi);
				result = false;
				break;
			}
			vi.play = vi.loop;
			// a modulated step can pass a whole short loop in one frame
			u32 const loop_length = u32(vi.play.cache->data_end - vi.play.ptr);
			if (overshoot >= loop_length)
				overshoot %= loop_length;
			// The jump begins in the loop cache, with samples decoded for this transition, and
			// play.ptr points to the same place in the main data.
			vi.loop_cache_pos = overshoot;
			vi.play.ptr += overshoot;
			vi.in_loop_cache = vi.loop_cache && (overshoot < vi.loop_cache->length);
			if (irq_enabled())
			{
				const s16 *const irq_sample = vi.loop.cache->get_sample_pointer(irq_address());
				// Catches an interrupt sample that the excess has jumped over.
				bool const reached = irq_sample && (irq_sample >= vi.loop.ptr) && (vi.play.ptr >= irq_sample);
				if (repeat_is_irq || (vi.frames_to_irq == 0) || reached)
					raise_irq(vi);
			}
		}
		else if (vi.frames_to_irq == 0)
			raise_irq(vi);

		if ((vi.frames_to_env == 0) && !update_envelope(v))
		{
			result = false;
			break;
		}
		// The countdowns are rebuilt after each pass, since a jump, a new step or a raised
		// interrupt makes the old ones wrong.
		update_voice_events(vi);
	}
	reg(u32(v) * 0x10 + VREG_ENV) = u16(int(32767.0 * vi.env_level));
	*remaining = n;
	return result;
}

// Renders frames into the rings up to a target frame number. The position in the rings and the
// counter move together, and the loop goes on until the target is met.
void spu_device::process_until(u32 target)
{
	// The signed difference keeps the comparison right when the 32-bit frame counter wraps.
	while (s32(target - m_cur_frame_sample) > 0)
	{
		u32 n = std::min<u32>(target - m_cur_frame_sample, OUTPUT_RING_BYTES / 4);
		// When too little was read out, the oldest frames are dropped to make room.
		if (m_output_size + 4 * n > OUTPUT_RING_BYTES)
		{
			u32 const excess = m_output_size + 4 * n - OUTPUT_RING_BYTES;
			m_output_tail = (m_output_tail + excess) & RING_MASK;
			m_output_size -= excess;
		}
		// A pass stops at the ring's end so that the voices can write one unbroken stretch; the
		// next pass continues at the start.
		n = std::min(n, (OUTPUT_RING_BYTES - m_output_head) / 4);
		u32 const at = m_output_head / 2;
		m_output_size += 4 * n;
		m_output_head = (m_output_head + 4 * n) & RING_MASK;

		s16 *const dry = m_output_buf[0].get() + at;
		s16 *const wet = m_output_buf[1].get() + at;
		s16 *const scratch = m_output_buf[2].get() + at;
		s16 *const noise = m_output_buf[3].get() + at;
		// Voices add to these areas, so what an earlier turn round the ring left there must go.
		std::fill_n(dry, 2 * n, s16(0));
		std::fill_n(wet, 2 * n, s16(0));

		u32 const noise_bits = reg32(REG_NOISE);
		u32 const mod_bits = reg32(REG_PITCH_MOD);
		if (noise_bits & VOICE_BITS)
			generate_noise(noise, n);

		// The ascending order matters: a voice leaves its signal in scratch for the voice after it
		// to use as its pitch source.
		for (int v = 0; v < 24; v++)
		{
			s16 *modout = nullptr;
			if ((v < 23) && bit(mod_bits, v + 1))
			{
				// A modulator that is silent thus leaves zeros, which give the next voice its
				// plain pitch.
				std::fill_n(scratch, 2 * n, s16(0));
				modout = scratch;
			}
			if (!bit(reg32(REG_ACTIVE), v))
			{
				reg(u32(v) * 0x10 + VREG_ENV) = 0;
				continue;
			}
			s16 *const mix = bit(reg32(REG_REVERB_ON), v) ? wet : dry;
			const s16 *const source = bit(noise_bits, v) ? noise : bit(mod_bits, v) ? scratch : nullptr;
			u32 remaining;
			if (!process_voice(v, n, mix, source, modout, &remaining))
			{
				if (v < 16)
					reg(REG_ACTIVE) &= ~u16(1U << v);
				else
					reg(REG_ACTIVE + 2) &= ~u16(1U << (v - 16));
				// a loop cache belongs to a run the voice no longer holds
				voiceinfo &vi = m_run->voice[v];
				vi.play.reset();
				vi.loop.reset();
				vi.loop_cache = nullptr;
				vi.in_loop_cache = false;
				vi.loop_cache_pos = NEVER;
			}
		}
		m_cur_frame_sample += n;
	}
}

void spu_device::update_reverb()
{
	if (!(m_dirty_flags & DIRTY_REVERB))
		return;
	m_cur_reverb_preset = reverb::find_preset(&m_run->reg[REG_REVERB_FIRST / 2]);
	// Registers that match no preset leave the previous parameters in use.
	if (m_cur_reverb_preset)
		m_spu_reverb_cfg = &m_cur_reverb_preset->params;
	m_dirty_flags &= ~DIRTY_REVERB;
}

void spu_device::generate(void *buffer, u32 bytes)
{
	// Works in whole stereo frames of four bytes.
	bytes &= ~3U;
	m_cur_generate_sample += bytes / 4;
	process_until(m_cur_generate_sample);
	update_reverb();

	s16 *out = static_cast<s16 *>(buffer);
	u32 left = bytes;
	while (left)
	{
		// Nothing is queued, so the rest of the request is silence.
		if (!m_output_size)
		{
			std::fill_n(out, left / 2, s16(0));
			break;
		}
		// One stretch is bounded by the request, by what is queued and by the ring's end; the loop
		// takes up what remains.
		u32 const n = std::min({ left, m_output_size, OUTPUT_RING_BYTES - m_output_tail });
		const s16 *const dry = m_output_buf[0].get() + m_output_tail / 2;
		const s16 *const wet = m_output_buf[1].get() + m_output_tail / 2;
		std::copy_n(dry, n / 2, out);
		if (m_reverb)
			m_reverb->process(out, wet, m_spu_reverb_cfg, s16(reg(REG_REVERB_VOL_L)), s16(reg(REG_REVERB_VOL_R)), n);
		m_output_tail = (m_output_tail + n) & RING_MASK;
		m_output_size -= n;
		out += n / 2;
		left -= n;
	}

	// XA and CD audio are added after the reverb has been applied, so they do not pass through it.
	generate_xa(static_cast<s16 *>(buffer), bytes);
	generate_cdda(static_cast<s16 *>(buffer), bytes);
}

// The work buffer holds 22,050 frames: larger requests come in chunks.
void spu_device::sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
{
	u32 done = 0;
	u32 const total = u32(std::max(samples, 0));
	while (done < total)
	{
		u32 const n = std::min(total - done, WORK_FRAMES);
		generate(m_work.get(), n * 4);
		for (u32 i = 0; i < n; i++)
		{
			outputs[0][done + i] = m_work[2 * i];
			outputs[1][done + i] = m_work[2 * i + 1];
		}
		done += n;
	}
}

//**************************************************************************
//  XA and CD audio
//**************************************************************************

void spu_device::sector_ring::create(u32 sector_bytes, u32 sectors)
{
	sector_size = sector_bytes;
	num_sectors = sectors;
	buffer_size = sector_bytes * sectors;
	buffer.assign(buffer_size, 0);
	empty();
}

void spu_device::sector_ring::empty()
{
	head = tail = in = 0;
	delete_markers();
}

void spu_device::sector_ring::delete_markers()
{
	first_marker = 0;
	marker_count = 0;
}

// Notes where a sector is about to be stored. It must be called before head moves on; when the
// list is full, the oldest entry makes way.
void spu_device::sector_ring::add_marker(u32 sector)
{
	if (marker_count == MAX_MARKERS)
	{
		first_marker = (first_marker + 1) % MAX_MARKERS;
		--marker_count;
	}
	markers[(first_marker + marker_count) % MAX_MARKERS] = marker{ sector, head };
	++marker_count;
}

void spu_device::sector_ring::delete_passed_markers(u32 old_tail)
{
	while (marker_count)
	{
		u32 const offset = markers[first_marker].offset;
		// Distances ahead of the old and the new read position. In a ring of 1,000 bytes read from
		// 100 to 300, a marker at 200 has 100 and 900 and was passed, one at 400 has 300 and 100
		// and stays. A marker at 100 itself has 0 and 800 and is dropped, unless the tail did not
		// move.
		u32 const v = (offset + buffer_size - old_tail) % buffer_size;
		u32 const w = (offset + buffer_size - tail) % buffer_size;
		if (((v != 0) || (w == 0)) && (v >= w))
			break;
		first_marker = (first_marker + 1) % MAX_MARKERS;
		--marker_count;
	}
}

// Takes back queued sectors from the given number on. While playing, the write position returns to
// the first of them and earlier sectors are still heard; when not playing, the whole ring is
// emptied.
void spu_device::sector_ring::flush(u32 sector, bool playing)
{
	if (!playing)
	{
		empty();
		return;
	}
	while (marker_count)
	{
		marker const &newest = markers[(first_marker + marker_count - 1) % MAX_MARKERS];
		if (newest.sector < sector)
			break;
		head = newest.offset;
		--marker_count;
	}
	in = (head + buffer_size - tail) % buffer_size;
}

void spu_device::sector_ring::sanitise(u32 sector_bytes, u32 sectors)
{
	sector_size = sector_bytes;
	num_sectors = sectors;
	buffer_size = sector_bytes * sectors;
	// Head must lie on a sector boundary, because a sector is written in one piece from there.
	// Tail must be even, as samples are read from two bytes.
	bool const fits = (head < buffer_size) && !(head % sector_size) && (tail < buffer_size) && !(tail & 1) && (in <= buffer_size) && !(in & 1);
	if (!fits)
	{
		empty();
		return;
	}
	bool markers_fit = (first_marker < MAX_MARKERS) && (marker_count <= MAX_MARKERS);
	for (u32 i = 0; markers_fit && (i < marker_count); i++)
	{
		u32 const offset = markers[(first_marker + i) % MAX_MARKERS].offset;
		markers_fit = (offset < buffer_size) && !(offset % sector_size);
	}
	// Bad markers cost only the ability to take sectors back, so the queued audio is kept.
	if (!markers_fit)
		delete_markers();
}

// Offsets are even and wrap at the ring's end.
s16 spu_device::sector_ring::sample_at(u32 offset) const
{
	offset %= buffer_size;
	return s16(u16(buffer[offset] | (buffer[offset + 1] << 8)));
}

void spu_device::set_xa_format(float rate, int channels)
{
	channels = std::clamp(channels, 1, 2);
	m_xa_channels = u32(channels);
	// Source frames per output frame with 12 fraction bits: 37800 Hz gives 3510, the value play_xa
	// uses for that rate.
	m_xa_freq = u32(int(rate / 44100.0f * 4096.0f));
	// Samples in a sixtieth of a second over both channels: 37800 Hz stereo gives 630 * 2 = 1260.
	m_xa_spf = u32(int(rate / 60.0f) * channels);
}

// Decodes one of the eight interleaved units of a 128-byte group into 28 samples. The history is
// passed in, so it continues across groups and sectors, and the stride lets two units fill left
// and right.
void spu_device::decode_xa_unit(const u8 *group, int unit, s16 *history, s16 *out, int stride)
{
	u8 const param = group[4 + unit];
	int const f0 = filter_coef[param >> 4][0];
	int const f1 = filter_coef[param >> 4][1];
	int const shift = param & 15;
	for (int j = 0; j < 28; j++)
	{
		// After 16 bytes of header, each four-byte row has one nibble for each unit: unit 5 uses
		// the high nibble of the row's byte 2.
		u8 const b = group[16 + j * 4 + unit / 2];
		int const nibble = (unit & 1) ? (b >> 4) : (b & 0xf);
		int const s = sat16(((f0 * history[0] + f1 * history[1] + 32) >> 6) + (s16(u16(nibble << 12)) >> shift));
		history[1] = history[0];
		history[0] = s16(s);
		out[j * stride] = s16(s);
	}
}

// Turns 18 groups, 2,304 bytes, into 4,032 samples, so out needs 8,064 bytes. The eight units
// follow each other in time and share one history.
void spu_device::decode_xa_mono(const u8 *groups, u8 *out)
{
	s16 samples[224];
	for (int g = 0; g < 18; g++, groups += 128, out += sizeof(samples))
	{
		for (int unit = 0; unit < 8; unit++)
			decode_xa_unit(groups, unit, &m_xa_history[0], samples + 28 * unit, 1);
		for (std::size_t i = 0; i < 224; i++)
			put16(out, u32(2 * i), samples[i]);
	}
}

void spu_device::decode_xa_stereo(const u8 *groups, u8 *out)
{
	s16 samples[224];
	for (int g = 0; g < 18; g++, groups += 128, out += sizeof(samples))
	{
		for (int i = 0; i < 4; i++)
		{
			// Even units are the left channel and odd ones the right. Each side has its own
			// history and fills alternate samples.
			decode_xa_unit(groups, 2 * i, &m_xa_history[0], samples + 56 * i, 2);
			decode_xa_unit(groups, 2 * i + 1, &m_xa_history[2], samples + 56 * i + 1, 2);
		}
		for (std::size_t i = 0; i < 224; i++)
			put16(out, u32(2 * i), samples[i]);
	}
}

// Queues one sector. False means that the ring has no room and nothing was taken; a sector of an
// unknown format is dropped but reported as taken, so that a caller who retries on false does not
// get stuck on it.
bool spu_device::play_xa(u32 sector, const u8 *data)
{
	sector_ring &ring = m_run->xa_buffer;
	if (ring.buffer_size - ring.in < XA_SECTOR_BYTES)
		return false;
	switch (data[7] & 0x3f)
	{
	case 0: m_xa_channels = 1; m_xa_freq = 3510; m_xa_spf = 630; break;
	case 1: m_xa_channels = 2; m_xa_freq = 3510; m_xa_spf = 1260; break;
	case 4: m_xa_channels = 1; m_xa_freq = 1755; m_xa_spf = 315; break;
	case 5: m_xa_channels = 2; m_xa_freq = 1755; m_xa_spf = 630; break;
	default:
		osd_printf_info("play_xa: unhandled xa mode %08x\n", data[7]);
		return true;
	}
	ring.add_marker(sector);
	u32 const at = ring.head;
	ring.head = (ring.head + XA_SECTOR_BYTES) % ring.buffer_size;
	ring.in += XA_SECTOR_BYTES;
	// The encoded groups follow eight bytes of header. The output is one unbroken area, since head
	// stays on sector boundaries.
	if (m_xa_channels == 2)
		decode_xa_stereo(data + 8, &ring.buffer[at]);
	else
		decode_xa_mono(data + 8, &ring.buffer[at]);
	return true;
}

void spu_device::flush_xa(u32 sector)
{
	// The fraction between two source frames is kept while playing, so that sectors taken back
	// cause no jump in the part still heard.
	if (!m_xa_playing)
		m_xa_cnt = 0;
	m_run->xa_buffer.flush(sector, m_xa_playing);
}

bool spu_device::play_cdda(u32 sector, const u8 *data)
{
	sector_ring &ring = m_run->cdda_buffer;
	if (ring.buffer_size - ring.in < CDDA_SECTOR_BYTES)
		return false;
	ring.add_marker(sector);
	u8 *const to = &ring.buffer[ring.head];
	for (u32 i = 0; i < CDDA_SECTOR_BYTES; i += 2)
	{
		// The bytes of each sample are swapped, as sample_at reads the low byte first.
		to[i] = data[i + 1];
		to[i + 1] = data[i];
	}
	ring.head = (ring.head + CDDA_SECTOR_BYTES) % ring.buffer_size;
	ring.in += CDDA_SECTOR_BYTES;
	// An interrupt address within the two 1 KB capture areas is signalled when a sector arrives.
	if (irq_enabled() && (irq_address() <= 0x7ff))
		m_irq_handler(1);
	return true;
}

void spu_device::flush_cdda(u32 sector)
{
	if (!m_cdda_playing)
		m_cdda_cnt = 0;
	m_run->cdda_buffer.flush(sector, m_cdda_playing);
}

void spu_device::generate_xa(s16 *buffer, u32 bytes)
{
	sector_ring &ring = m_run->xa_buffer;
	if (ring.in)
	{
		// Playback begins with a small reserve: for 1,260 samples a sixtieth of a second, 10,080
		// bytes, or four sixtieths. Once started, it goes on until the ring is empty.
		if (!m_xa_playing && (ring.in < 8 * m_xa_spf))
			return;
		m_xa_playing = true;
		s32 const gl = (s16(reg(REG_CD_VOL_L)) * m_xa_volume[0]) >> 14;
		s32 const gr = (s16(reg(REG_CD_VOL_R)) * m_xa_volume[1]) >> 14;
		u32 const frame_bytes = 1U << m_xa_channels;
		// The right sample is two bytes further in stereo and zero in mono, where both sides read
		// the same one.
		u32 const right = 2 * (m_xa_channels - 1);
		u32 const old_tail = ring.tail;
		u8 *const ram = m_spu_ram.get();
		for (u32 i = 0; (i < bytes / 4) && ring.in; i++)
		{
			int const l0 = ring.sample_at(ring.tail), r0 = ring.sample_at(ring.tail + right);
			int const l1 = ring.sample_at(ring.tail + frame_bytes), r1 = ring.sample_at(ring.tail + frame_bytes + right);
			int const l = int((s64(l0 + (((l1 - l0) * int(m_xa_cnt)) >> 12)) * gl) >> 15);
			int const r = int((s64(r0 + (((r1 - r0) * int(m_xa_cnt)) >> 12)) * gr) >> 15);
			// The output is also written to the capture areas at the start of sound RAM, left at 0
			// and right at 0x800, each wrapping after 2 KB.
			put16(ram, m_xa_out_pos, l);
			put16(ram, m_xa_out_pos + 0x800, r);
			m_xa_out_pos = (m_xa_out_pos + 2) & 0x7ff;
			buffer[2 * i] = sat16(buffer[2 * i] + l);
			buffer[2 * i + 1] = sat16(buffer[2 * i + 1] + r);
			m_xa_cnt += m_xa_freq;
			u32 const advance = m_xa_cnt >> 12;
			m_xa_cnt &= 0xfff;
			if (advance)
			{
				// Frames are two bytes in mono and four in stereo. The limit keeps the count of
				// queued bytes from going below zero on the last frame.
				u32 const n = u32(std::min<u64>(u64(advance) << m_xa_channels, ring.in));
				ring.in -= n;
				ring.tail = (ring.tail + n) % ring.buffer_size;
			}
		}
		ring.delete_passed_markers(old_tail);
	}
	// Also reached when the loop above has just used up the last bytes; the next sector then has
	// to build up a reserve again.
	if (!ring.in)
	{
		m_xa_playing = false;
		std::fill_n(m_spu_ram.get(), 0x1000, u8(0));
		m_xa_out_pos = 0;
	}
}

void spu_device::generate_cdda(s16 *buffer, u32 bytes)
{
	sector_ring &ring = m_run->cdda_buffer;
	if (!ring.in)
	{
		if (!irq_enabled() || (irq_address() > 0x7ff))
			return;
		// Folds the right capture area onto the left, as both are written at the same relative
		// position.
		u32 const a = irq_address() & ~0x400U;
		u32 const p = m_cdda_out_pos;
		u32 const q = p + bytes / 2;
		// Tests whether the capture position passes the address in this request, including over
		// the 1 KB wrap: from 0x300 with 0x400 bytes of output, q is 0x500 and wraps to 0x100, so
		// address 0x80 is hit.
		if (((p < a) && (a < q)) || ((p > (q & 0x3ff)) && ((q & 0x3ff) > a)))
			m_irq_handler(1);
		m_cdda_out_pos = u16(q & 0x3fe);
		return;
	}
	// Ten whole sectors have to be queued before playback begins, as a reserve against late ones.
	if (!m_cdda_playing && (ring.in <= 10 * CDDA_SECTOR_BYTES - 1))
		return;
	m_cdda_playing = true;
	u32 const step = m_cdda_freq;
	int const vl = s16(reg(REG_CD_VOL_L));
	int const vr = s16(reg(REG_CD_VOL_R));
	u32 const old_tail = ring.tail;
	u8 *const ram = m_spu_ram.get();
	for (u32 i = 0; (i < bytes / 4) && ring.in; i++)
	{
		// Read without interpolation: at the default step of 0x1000 the source moves exactly one
		// frame of four bytes per output frame.
		int const l = ring.sample_at(ring.tail);
		int const r = ring.sample_at(ring.tail + 2);
		put16(ram, m_cdda_out_pos, l);
		put16(ram, m_cdda_out_pos + 0x400, r);
		m_cdda_out_pos = u16((m_cdda_out_pos + 2) & 0x3ff);
		buffer[2 * i] = sat16(buffer[2 * i] + s16((l * vl) >> 15));
		buffer[2 * i + 1] = sat16(buffer[2 * i + 1] + s16((r * vr) >> 15));
		m_cdda_cnt += step;
		u32 const advance = m_cdda_cnt >> 12;
		m_cdda_cnt &= 0xfff;
		if (advance)
		{
			u32 const n = u32(std::min<u64>(u64(advance) * 4, ring.in));
			ring.in -= n;
			ring.tail = (ring.tail + n) % ring.buffer_size;
		}
	}
	// Sectors that were heard can no longer be taken back, so their markers go.
	ring.delete_passed_markers(old_tail);
	if (!ring.in)
		m_cdda_playing = false;
}
