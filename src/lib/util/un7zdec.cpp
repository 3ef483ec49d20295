// Decoding one 7-Zip folder: a chain of single-stream coders, LZMA through
// the LZMA SDK's decoder, LZMA2 and the branch and delta filters through
// liblzma's raw decoder.

#include "un7zdb.h"

#include <lzma/LzmaDec.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

namespace util {

// Evaluates expr once and returns its result from the enclosing function unless it is OK. The
// do-while wrapper keeps it one statement, so it can stand under an if without braces.
#define M7Z_TRY(expr) \
	do { const m7z_result m7z_try_result = (expr); if (m7z_try_result != m7z_result::OK) return m7z_try_result; } while (false)

namespace {

// The branch filters from x86 to SPARC have a short and a long id each; classify maps both to the
// same liblzma filter.
enum : u64
{
	METHOD_COPY = 0x00,
	METHOD_DELTA = 0x03,
	METHOD_X86 = 0x04,
	METHOD_PPC = 0x05,
	METHOD_IA64 = 0x06,
	METHOD_ARM = 0x07,
	METHOD_ARMT = 0x08,
	METHOD_SPARC = 0x09,
	METHOD_ARM64 = 0x0a,
	METHOD_RISCV = 0x0b,
	METHOD_LZMA2 = 0x21,
	METHOD_LZMA = 0x030101,
	METHOD_BCJ_X86 = 0x03030103,
	METHOD_BCJ_PPC = 0x03030205,
	METHOD_BCJ_IA64 = 0x03030401,
	METHOD_BCJ_ARM = 0x03030501,
	METHOD_BCJ_ARMT = 0x03030701,
	METHOD_BCJ_SPARC = 0x03030805
};

enum class coder_kind
{
	COPY,
	LZMA,
	LZMA2,
	FILTER
};

// coder and props point into the database's arrays, so those must outlive the chain and stay
// unchanged while it is in use.
struct chain_coder
{
	const m7z_database::coder *coder;
	coder_kind kind;
	lzma_vli filter_id;     // liblzma's id for FILTER and LZMA2
	u64 unpack_size;
	const u8 *props;
};

// At most this many filters share one liblzma chain with its LZMA2 stage.
constexpr std::size_t MAX_STAGE_FILTERS = LZMA_FILTERS_MAX - 1;

// Room given to an output before the data shows it needs more: a corrupt
// size must not allocate more than the input could plausibly produce.
constexpr std::size_t INITIAL_ROOM_MIN = std::size_t(16) << 20;
constexpr u64 INITIAL_ROOM_RATIO = 16;
constexpr std::size_t GROWTH_MIN = std::size_t(1) << 20;

// LZMA2 chunks carry at most 64 KiB of stored data each.
constexpr u64 STORED_CHUNK_MAX = 0x10000;


// filter_id is written only for LZMA2 and the filters; COPY and LZMA leave the caller's value
// alone. On false, kind has already been set to FILTER and means nothing.
bool classify(u64 method, coder_kind &kind, lzma_vli &filter_id) noexcept
{
	kind = coder_kind::FILTER;
	switch (method)
	{
	case METHOD_COPY:
		kind = coder_kind::COPY;
		return true;
	case METHOD_LZMA:
		kind = coder_kind::LZMA;
		return true;
	case METHOD_LZMA2:
		kind = coder_kind::LZMA2;
		filter_id = LZMA_FILTER_LZMA2;
		return true;
	case METHOD_DELTA:
		filter_id = LZMA_FILTER_DELTA;
		return true;
	case METHOD_X86:
	case METHOD_BCJ_X86:
		filter_id = LZMA_FILTER_X86;
		return true;
	case METHOD_PPC:
	case METHOD_BCJ_PPC:
		filter_id = LZMA_FILTER_POWERPC;
		return true;
	case METHOD_IA64:
	case METHOD_BCJ_IA64:
		filter_id = LZMA_FILTER_IA64;
		return true;
	case METHOD_ARM:
	case METHOD_BCJ_ARM:
		filter_id = LZMA_FILTER_ARM;
		return true;
	case METHOD_ARMT:
	case METHOD_BCJ_ARMT:
		filter_id = LZMA_FILTER_ARMTHUMB;
		return true;
	case METHOD_SPARC:
	case METHOD_BCJ_SPARC:
		filter_id = LZMA_FILTER_SPARC;
		return true;
#ifdef LZMA_FILTER_ARM64
	case METHOD_ARM64:
		filter_id = LZMA_FILTER_ARM64;
		return true;
#endif
#ifdef LZMA_FILTER_RISCV
	case METHOD_RISCV:
		filter_id = LZMA_FILTER_RISCV;
		return true;
#endif
	default:
		// BCJ2, PPMd, AES and anything else
		return false;
	}
}


// LZMA_BUF_ERROR means that liblzma could make no progress. With no more input to give, the stream
// was cut short and the result is INPUT_EOF; otherwise it counts as bad data.
m7z_result map_lzma_ret(lzma_ret ret, bool input_exhausted) noexcept
{
	switch (ret)
	{
	case LZMA_OK:
	case LZMA_STREAM_END:
		return m7z_result::OK;
	case LZMA_MEM_ERROR:
		return m7z_result::MEM;
	case LZMA_OPTIONS_ERROR:
		return m7z_result::UNSUPPORTED;
	case LZMA_BUF_ERROR:
		return input_exhausted ? m7z_result::INPUT_EOF : m7z_result::DATA;
	default:
		return m7z_result::DATA;
	}
}


// Input of one stage: a pack stream in the file, or the previous stage's output.
class stage_source
{
public:
	stage_source(m7z_look_stream &in, u64 length) noexcept : m_look(&in), m_left(length) { }
	stage_source(const u8 *data, std::size_t length) noexcept : m_data(data), m_left(length) { }

	u64 remaining() const noexcept { return m_left; }

	// size 0 means the input is used up
	m7z_result next(const u8 *&data, std::size_t &size)
	{
		size = 0;
		if (!m_left)
			return m7z_result::OK;
		if (!m_look)
		{
			data = m_data;
			size = std::size_t(m_left);
			return m7z_result::OK;
		}
		M7Z_TRY(m_look->look(data, size));
		if (!size)
			return m7z_result::INPUT_EOF; // the file shrank under us
		size = std::size_t(std::min<u64>(size, m_left));
		return m7z_result::OK;
	}

	// The position moves here, not in next, so a caller may use part of a block. count must stay
	// within the size next returned, or the unsigned m_left could wrap around.
	void consume(std::size_t count) noexcept
	{
		m_left -= count;
		if (m_look)
			m_look->skip(count);
		else
			m_data += count;
	}

private:
	m7z_look_stream *m_look = nullptr;
	const u8 *m_data = nullptr;
	u64 m_left;
};


// Reserves room for target, but no more than the input length makes likely; grow_output adds the
// rest when needed. With 2 MiB of input and a stated size of 4 GiB it reserves 32 MiB; with 100
// bytes of input the limit is 16 MiB.
m7z_result prepare_output(m7z_block_buffer &out, u64 target, u64 input_length)
{
	if (target > std::numeric_limits<std::size_t>::max())
		return m7z_result::MEM;
	// The input length is capped before the multiplication so that the product cannot overflow.
	const u64 plausible = std::max<u64>(INITIAL_ROOM_MIN, std::min<u64>(input_length, std::numeric_limits<u64>::max() / INITIAL_ROOM_RATIO) * INITIAL_ROOM_RATIO);
	out.reset();
	if (!out.reserve(std::size_t(std::min(target, plausible))))
		return m7z_result::MEM;
	return m7z_result::OK;
}


// Called when the buffer is full but target is not reached. Bytes decoded so far have to survive
// reserve, because decoding goes on right behind them and LZMA matches refer back to them. From 16
// MiB with a 40 MiB target, the steps are 32 MiB, then 40 MiB.
m7z_result grow_output(m7z_block_buffer &out, u64 target)
{
	const std::size_t doubled = std::max(out.capacity(), GROWTH_MIN) * 2;
	if (!out.reserve(std::size_t(std::min<u64>(target, doubled))))
		return m7z_result::MEM;
	return m7z_result::OK;
}


// A shortage of input is found before anything is allocated, so the full target can be reserved at
// once. Input beyond target is left unread.
m7z_result decode_copy(stage_source &src, u64 target, m7z_block_buffer &out)
{
	// bounded by the input, which lies in the file or in memory
	if (src.remaining() < target)
		return m7z_result::INPUT_EOF;
	out.reset();
	if (!out.reserve(std::size_t(target)))
		return m7z_result::MEM;
	std::size_t done = 0;
	while (done < target)
	{
		const u8 *data;
		std::size_t size;
		M7Z_TRY(src.next(data, size));
		if (!size)
			return m7z_result::INPUT_EOF;
		size = std::min<std::size_t>(size, std::size_t(target) - done);
		std::memcpy(out.data() + done, data, size);
		src.consume(size);
		done += size;
	}
	out.set_size(done);
	return m7z_result::OK;
}


void *lzma_sdk_alloc(void *, size_t size)
{
	return size ? std::malloc(size) : nullptr;
}

void lzma_sdk_free(void *, void *address)
{
	std::free(address);
}

ISzAlloc s_lzma_sdk_alloc = { lzma_sdk_alloc, lzma_sdk_free };


// The output buffer is the decoder's dictionary, so nothing is copied twice.
m7z_result decode_lzma(const chain_coder &c, stage_source &src, m7z_block_buffer &out)
{
	if (c.coder->props_size != LZMA_PROPS_SIZE)
		return m7z_result::UNSUPPORTED;
	const u64 target = c.unpack_size;
	M7Z_TRY(prepare_output(out, target, src.remaining()));

	CLzmaDec dec;
	LzmaDec_Construct(&dec);
	// Only the probability tables are allocated; the dictionary needs no memory of its own because
	// dic is pointed at out below.
	const SRes alloc_result = LzmaDec_AllocateProbs(&dec, c.props, LZMA_PROPS_SIZE, &s_lzma_sdk_alloc);
	if (alloc_result != SZ_OK)
		return (alloc_result == SZ_ERROR_MEM) ? m7z_result::MEM : m7z_result::UNSUPPORTED;
	struct probs_guard
	{
		CLzmaDec &dec;
		~probs_guard() { LzmaDec_FreeProbs(&dec, &s_lzma_sdk_alloc); }
	} guard{ dec };

	LzmaDec_Init(&dec);
	dec.dic = out.data();
	dec.dicBufSize = out.capacity();
	while (dec.dicPos < target)
	{
		if (dec.dicPos == out.capacity())
		{
			M7Z_TRY(grow_output(out, target));
			// Growing may move the buffer, so the pointer is set again; dicPos is an offset and
			// stays valid.
			dec.dic = out.data();
			dec.dicBufSize = out.capacity();
		}

		const u8 *data;
		std::size_t avail;
		M7Z_TRY(src.next(data, avail));
		if (!avail)
			return m7z_result::INPUT_EOF;

		const SizeT before = dec.dicPos;
		SizeT in_len = avail;
		ELzmaStatus status;
		// in_len goes in as the bytes offered and comes back as the bytes used. LZMA_FINISH_ANY
		// lets decoding stop at the limit without an end mark.
		const SRes res = LzmaDec_DecodeToDic(&dec, SizeT(std::min<u64>(target, out.capacity())), data, &in_len, LZMA_FINISH_ANY, &status);
		src.consume(in_len);
		if (res != SZ_OK)
			return m7z_result::DATA;
		if ((status == LZMA_STATUS_FINISHED_WITH_MARK) && (dec.dicPos < target))
			return m7z_result::DATA;
		// Nothing read and nothing written: another turn would only repeat the same call.
		if (!in_len && (dec.dicPos == before))
			return m7z_result::DATA;
	}
	out.set_size(std::size_t(target));
	return m7z_result::OK;
}


// One liblzma chain: filters (outermost first) over an LZMA2 coder, or over
// plain bytes that are fed as stored LZMA2 chunks (liblzma's filters only
// run in front of an LZ decoder).
class xz_stage
{
public:
	xz_stage(const chain_coder *filters, std::size_t count, const chain_coder *lzma2, u64 target) noexcept :
		m_filters(filters), m_count(count), m_lzma2(lzma2), m_target(target)
	{
	}

	// Works once per object, since the chunk state comes from the member initialisers and is not
	// reset here. Each turn makes room, refills used-up input and lets lzma_code write behind the
	// bytes already produced.
	m7z_result run(stage_source &src, m7z_block_buffer &out)
	{
		M7Z_TRY(build_chain());
		lzma_stream strm = LZMA_STREAM_INIT;
		lzma_ret ret = lzma_raw_decoder(&strm, m_chain);
		if (ret != LZMA_OK)
			return map_lzma_ret(ret, false);
		struct stream_guard
		{
			lzma_stream &strm;
			~stream_guard() { lzma_end(&strm); }
		} guard{ strm };

		M7Z_TRY(prepare_output(out, m_target, src.remaining()));
		m_stored_left = src.remaining();
		lzma_action action = LZMA_RUN;
		std::size_t pending = 0;    // bytes of src handed to liblzma
		std::size_t size = 0;
		while (size < m_target)
		{
			if (size == out.capacity())
				M7Z_TRY(grow_output(out, m_target));

			if (!strm.avail_in)
			{
				// src advances only now, because liblzma was reading straight from its block.
				// Header and end bytes come from m_header, so they leave pending at 0.
				if (pending)
				{
					src.consume(pending);
					m_chunk_left -= pending;
					pending = 0;
				}
				M7Z_TRY(next_input(src, strm, pending, action));
			}

			strm.next_out = out.data() + size;
			strm.avail_out = std::size_t(std::min<u64>(m_target, out.capacity())) - size;
			ret = lzma_code(&strm, action);
			size = std::size_t(strm.next_out - out.data());
			if (ret == LZMA_STREAM_END)
				break;
			if (ret != LZMA_OK)
				return map_lzma_ret(ret, action == LZMA_FINISH);
		}
		if (size < m_target)
			return m7z_result::DATA;
		out.set_size(size);
		return m7z_result::OK;
	}

private:
	// Translates the coders into liblzma's filter array, closed by LZMA2 and a terminator. The
	// entries point to option structs inside this object, so it must not move while they are in
	// use.
	m7z_result build_chain()
	{
		std::size_t n = 0;
		for (std::size_t i = 0; i < m_count; ++i, ++n)
		{
			const chain_coder &c = m_filters[i];
			m_chain[n].id = c.filter_id;
			m_chain[n].options = nullptr;
			if (c.filter_id == LZMA_FILTER_DELTA)
			{
				if (c.coder->props_size != 1)
					return m7z_result::UNSUPPORTED;
				m_delta[i] = lzma_options_delta();
				m_delta[i].type = LZMA_DELTA_TYPE_BYTE;
				// The property byte holds the distance less one: 0 means 1 and 255 means 256.
				m_delta[i].dist = u32(c.props[0]) + 1;
				m_chain[n].options = &m_delta[i];
			}
			else if (c.coder->props_size == 4)
			{
				m_bcj[i] = lzma_options_bcj();
				m_bcj[i].start_offset = u32(c.props[0]) | (u32(c.props[1]) << 8) | (u32(c.props[2]) << 16) | (u32(c.props[3]) << 24);
				m_chain[n].options = &m_bcj[i];
			}
			else if (c.coder->props_size)
			{
				return m7z_result::UNSUPPORTED;
			}
		}

		if (lzma_lzma_preset(&m_lzma, 0))
			return m7z_result::FAIL;
		if (m_lzma2)
		{
			if (m_lzma2->coder->props_size != 1)
				return m7z_result::UNSUPPORTED;
			const unsigned bits = m_lzma2->props[0];
			if (bits > 40)
				return m7z_result::UNSUPPORTED;
			// The property is a size code: 24 gives 2 << 23, or 16 MiB, and 25 gives 3 << 23, or
			// 24 MiB. For 40 the shift would give 4 GiB, one more than 32 bits can hold.
			const u64 dict = (bits == 40) ? 0xffffffffU : (u64(2 | (bits & 1)) << (bits / 2 + 11));
			// no match reaches further back than the output's start
			m_lzma.dict_size = u32(std::min<u64>(dict, std::max<u64>(LZMA_DICT_SIZE_MIN, m_lzma2->unpack_size)));
		}
		else
		{
			m_lzma.dict_size = u32(STORED_CHUNK_MAX);
		}
		m_chain[n].id = LZMA_FILTER_LZMA2;
		m_chain[n].options = &m_lzma;
		m_chain[n + 1].id = LZMA_VLI_UNKNOWN;
		m_chain[n + 1].options = nullptr;
		return m7z_result::OK;
	}

	// Sets the input for the following lzma_code call. Once nothing is left to send, it changes
	// action to LZMA_FINISH instead.
	m7z_result next_input(stage_source &src, lzma_stream &strm, std::size_t &pending, lzma_action &action)
	{
		if (m_lzma2)
		{
			const u8 *data;
			std::size_t size;
			M7Z_TRY(src.next(data, size));
			if (!size)
			{
				action = LZMA_FINISH;
				return m7z_result::OK;
			}
			strm.next_in = data;
			strm.avail_in = pending = size;
			// run subtracts pending from m_chunk_left, so the two must match here to end at 0.
			m_chunk_left = size;
			return m7z_result::OK;
		}

		// stored chunks: a three-byte header before each, a zero byte at the end
		if (!m_chunk_left)
		{
			if (!m_stored_left)
			{
				if (!m_end_sent)
				{
					// The end byte matters even after all data has been sent: branch filters hold
					// back their last few bytes until the stream below them ends.
					m_header[0] = 0;
					strm.next_in = m_header;
					strm.avail_in = 1;
					m_end_sent = true;
				}
				else
				{
					action = LZMA_FINISH;
				}
				return m7z_result::OK;
			}
			const u64 chunk = std::min(m_stored_left, STORED_CHUNK_MAX);
			// The first chunk resets the dictionary (0x01), later ones keep it (0x02). The length
			// less one follows, high byte first: 70000 bytes become 01 ff ff with 65536 bytes,
			// then 02 11 6f with 4464.
			m_header[0] = m_first_chunk ? 0x01 : 0x02;
			m_header[1] = u8((chunk - 1) >> 8);
			m_header[2] = u8(chunk - 1);
			m_first_chunk = false;
			m_chunk_left = std::size_t(chunk);
			m_stored_left -= chunk;
			strm.next_in = m_header;
			strm.avail_in = 3;
			return m7z_result::OK;
		}

		const u8 *data;
		std::size_t size;
		M7Z_TRY(src.next(data, size));
		if (!size)
			return m7z_result::INPUT_EOF;
		strm.next_in = data;
		strm.avail_in = pending = std::min(size, m_chunk_left);
		return m7z_result::OK;
	}

	const chain_coder *const m_filters;
	const std::size_t m_count;
	const chain_coder *const m_lzma2;
	const u64 m_target;

	lzma_filter m_chain[LZMA_FILTERS_MAX + 1];
	lzma_options_delta m_delta[MAX_STAGE_FILTERS];
	lzma_options_bcj m_bcj[MAX_STAGE_FILTERS];
	lzma_options_lzma m_lzma;

	u64 m_stored_left = 0;
	std::size_t m_chunk_left = 0;
	bool m_first_chunk = true;
	bool m_end_sent = false;
	// A member, not a local, because next_in still points to it after next_input has returned.
	u8 m_header[3];
};


// The coders from the folder's output back to the one reading the pack stream.
m7z_result build_chain(const m7z_database::streams &s, const m7z_database::folder &f, std::vector<chain_coder> &chain)
{
	if (f.num_packed != 1)
		return m7z_result::UNSUPPORTED;
	for (u32 i = 0; i < f.num_coders; ++i)
	{
		const m7z_database::coder &c = s.coders[f.first_coder + i];
		if ((c.num_in != 1) || (c.num_out != 1))
			return m7z_result::UNSUPPORTED;
	}

	// with single-stream coders, coder i owns in stream i and out stream i
	const u32 packed_in = s.packed_streams[f.first_packed];
	std::vector<u8> seen(f.num_coders, 0);
	// Walks from the folder's output towards the pack stream: the bind for the current coder's
	// input names the coder that must run before it. With main_out 0, a bind of in 0 to out 1 and
	// packed_in 1, the chain becomes coder 0, then coder 1.
	u32 current = f.main_out;
	for (;;)
	{
		// Without seen, binds that form a loop would keep the walk going and the chain growing.
		if (current >= f.num_coders || seen[current])
			return m7z_result::ARCHIVE;
		seen[current] = 1;

		const m7z_database::coder &c = s.coders[f.first_coder + current];
		chain_coder link{ &c, coder_kind::COPY, 0, s.unpack_sizes[f.first_unpack + current], s.props.data() + c.props_offset };
		if (!classify(c.method, link.kind, link.filter_id))
			return m7z_result::UNSUPPORTED;
		chain.push_back(link);

		if (current == packed_in)
			break;
		const auto *const bind = std::find_if(
				s.binds.data() + f.first_bind,
				s.binds.data() + f.first_bind + f.num_binds,
				[current] (const m7z_database::bind_pair &b) { return b.in_index == current; });
		if (bind == s.binds.data() + f.first_bind + f.num_binds)
			return m7z_result::ARCHIVE;
		current = bind->out_index;
	}
	// A coder that the walk did not reach has no connection to the folder's output.
	if (chain.size() != f.num_coders)
		return m7z_result::ARCHIVE;
	return m7z_result::OK;
}

} // anonymous namespace


// Gives the first method that cannot be decoded, because of its id or its number of streams. No
// value means that no such coder was found or that the index is out of range.
std::optional<u64> m7z_folder_unsupported_method(const m7z_database::streams &s, u32 folder_index)
{
	if (folder_index >= s.folders.size())
		return std::nullopt;
	const m7z_database::folder &f = s.folders[folder_index];
	for (u32 i = 0; i < f.num_coders; ++i)
	{
		const m7z_database::coder &c = s.coders[f.first_coder + i];
		coder_kind kind;
		lzma_vli filter_id;
		if ((c.num_in != 1) || (c.num_out != 1) || !classify(c.method, kind, filter_id))
			return c.method;
	}
	return std::nullopt;
}

// build_chain orders the coders with the outermost first, so the loop runs from the chain's end:
// the first stage reads the file, each later one the result before it. out receives the data only
// after the size and CRC checks, so a failure leaves it reset. The position of in changes.
m7z_result m7z_decode_folder(const m7z_database::streams &s, u32 folder_index, m7z_look_stream &in, m7z_block_buffer &out)
{
	out.reset();
	if (folder_index >= s.folders.size())
		return m7z_result::PARAM;
	const m7z_database::folder &f = s.folders[folder_index];

	std::vector<chain_coder> chain;
	M7Z_TRY(build_chain(s, f, chain));

	const u32 pack_index = f.first_pack_stream;
	M7Z_TRY(in.seek(s.pack_offsets[pack_index]));
	stage_source file_source(in, s.pack_sizes[pack_index]);

	// stages run from the coder reading the pack stream outwards; each
	// output feeds the next stage, the last one lands in out
	m7z_block_buffer input;
	m7z_block_buffer output;
	bool from_file = true;
	std::size_t i = chain.size();
	while (i)
	{
		const chain_coder &c = chain[i - 1];
		stage_source memory_source(input.data(), input.size());
		stage_source &src = from_file ? file_source : memory_source;

		m7z_result result;
		if (c.kind == coder_kind::COPY)
		{
			result = decode_copy(src, c.unpack_size, output);
			--i;
		}
		else if (c.kind == coder_kind::LZMA)
		{
			result = decode_lzma(c, src, output);
			--i;
		}
		else
		{
			// this coder and the filters right above it form one chain
			const bool lzma2 = c.kind == coder_kind::LZMA2;
			const std::size_t bottom = i - 1;
			const std::size_t end = lzma2 ? bottom : i;
			// Filters beyond the limit go into a further stage. With four filters over LZMA2 at
			// index 4, the first stage takes entries 1 to 4 and the second takes entry 0.
			std::size_t top = bottom;
			while (top && (chain[top - 1].kind == coder_kind::FILTER) && (end - (top - 1) <= MAX_STAGE_FILTERS))
				--top;
			xz_stage stage(chain.data() + top, end - top, lzma2 ? &c : nullptr, chain[top].unpack_size);
			result = stage.run(src, output);
			i = top;
		}
		if (result != m7z_result::OK)
			return result;

		// Two buffers are needed because a stage still reads input while it writes output; the
		// result becomes the next input.
		input = std::move(output);
		from_file = false;
	}

	if (input.size() != f.unpack_size)
		return m7z_result::DATA;
	// The inner call with a null pointer only supplies zlib's initial value. Without a stored CRC,
	// the size check alone decides.
	if (f.crc_defined && (u32(crc32_z(crc32_z(0, nullptr, 0), input.data(), input.size())) != f.crc))
		return m7z_result::CRC;
	out = std::move(input);
	return m7z_result::OK;
}

} // namespace util
