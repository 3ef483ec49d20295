// The TMS57002 device: host pins, the sample exchange and synchronisation,
// the decoded-instruction cache, the execution loop and the multiplier
// output, coefficient read and external address functions.
#include "cpu/tms57002/tms57002.h"
#include "cpu/tms57002/tms57002dasm.h"

#include "debug/debugcpu.h"
#include "emucore.h"
#include "machine/machine.h"

#include <algorithm>

// Runs a signal processor once per sound exchange. Bytes from the host are assembled in data_w()
// and, depending on two load lines, become status words, program words, coefficients or queued
// coefficient updates. sound_stream_update() swaps samples and calls sync_w(), which rewinds the
// program and ends the idle state. execute_run() then follows chains of decoded operations, built
// on demand and cached by program address and st1 mode bits. The cache must be flushed when the
// program changes, as pload_w() does at the start of a load.
DEFINE_DEVICE_TYPE(TMS57002, tms57002_device, "tms57002", "Texas Instruments TMS57002 \"DASP\"")

tms57002_device::handler tms57002_device::s_ops[tms57002_device::OP_COUNT];

tms57002_device::tms57002_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: tms57002_device(mconfig, TMS57002, tag, owner, clock)
{
}

tms57002_device::tms57002_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, type, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, macc(0), macc_read(0), macc_write(0), st0(0), st1(0), sti(0), txrd(0)
	, m_dready_callback(*this), m_pc0_callback(*this), m_empty_callback(*this)
	, m_program_config("program", ENDIANNESS_LITTLE, 32, 8, -2, address_map_constructor(&tms57002_device::internal_pgm, "tms57002_device::internal_pgm", this))
	, m_data_config("data", ENDIANNESS_LITTLE, 8, 20)
	, m_program(nullptr), m_data(nullptr), m_debug_flags(nullptr), m_pc0_bound(false)
	, m_hused(0), m_iused(0), m_decodes(0), m_flushes(0), m_decode_error_reported(0)
{
}

void tms57002_device::internal_pgm(address_map &map)
{
	map(0x00, 0xff).ram();
}

device_memory_interface::space_config_vector tms57002_device::memory_space_config() const
{
	return space_config_vector{
			std::make_pair(AS_PROGRAM, &m_program_config),
			std::make_pair(AS_DATA, &m_data_config) };
}

std::unique_ptr<util::disasm_interface> tms57002_device::create_disassembler()
{
	return std::make_unique<tms57002_disassembler>();
}

void tms57002_device::build_op_table()
{
	// Codes that no installer claims still need a callable entry, so the fill comes first and the
	// installers overwrite it.
	std::fill(std::begin(s_ops), std::end(s_ops), &tms57002_device::ex_nop);
	install_ops_a(s_ops);
	install_ops_b(s_ops);
	install_ops_c(s_ops);
	install_ops_d(s_ops);
	install_ops_e(s_ops);
	install_ops_f(s_ops);
}

void tms57002_device::device_resolve_objects()
{
	m_pc0_bound = !m_pc0_callback.isnull();
	m_dready_callback.resolve_safe();
	m_pc0_callback.resolve_safe();
	m_empty_callback.resolve_safe();
}

void tms57002_device::device_start()
{
	static const bool ops_built = (build_op_table(), true);
	(void)ops_built;

	sti = STI_IDLE;
	m_program = &space(AS_PROGRAM);
	m_data = &space(AS_DATA);
	m_debug_flags = &machine().debug_flags;
	set_cycle_counter(m_icount);

	state_add(STATE_GENERIC_PC, "GENPC", pc).set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", pc).set_hidden();
	state_add(1, "PC", pc);
	state_add(17, "ST0", st0);
	state_add(18, "ST1", st1);
	state_add(15, "RPTC", rptc);
	state_add(2, "AACC", aacc);
	state_add(9, "MACC", macc).set_mask(0xFFFFFFFFFFFFFULL);
	state_add(3, "BA0", ba0);
	state_add(4, "BA1", ba1);
	state_add(5, "CREG", creg);
	state_add(6, "CA", ca);
	state_add(8, "ID", id);
	state_add(20, "XBA", xba);
	state_add(21, "XOA", xoa);
	state_add(22, "XRD", xrd);
	state_add(23, "XWR", xwr);
	state_add(10, "HIDX", hidx);
	state_add(11, "HOST0", host[0]);
	state_add(12, "HOST1", host[1]);
	state_add(13, "HOST2", host[2]);
	state_add(14, "HOST3", host[3]);

	stream_alloc(4, 4, -1);

	save_item(macc, "macc");
	save_item(macc_read, "macc_read");
	save_item(macc_write, "macc_write");
	save_item(cmem, "cmem");
	save_item(dmem0, "dmem0");
	save_item(dmem1, "dmem1");
	save_item(update, "update");
	save_item(si, "si");
	save_item(so, "so");
	save_item(st0, "st0");
	save_item(st1, "st1");
	save_item(sti, "sti");
	save_item(aacc, "aacc");
	save_item(xoa, "xoa");
	save_item(xba, "xba");
	save_item(xwr, "xwr");
	save_item(xrd, "xrd");
	save_item(txrd, "txrd");
	save_item(creg, "creg");
	save_item(pc, "pc");
	save_item(ca, "ca");
	save_item(id, "id");
	save_item(ba0, "ba0");
	save_item(ba1, "ba1");
	save_item(rptc, "rptc");
	save_item(rptc_next, "rptc_next");
	save_item(sa, "sa");
	save_item(xm_adr, "xm_adr");
	save_item(host, "host");
	save_item(hidx, "hidx");
	save_item(update_counter_head, "update_counter_head");
	save_item(update_counter_tail, "update_counter_tail");
	save_item(allow_update, "allow_update");

	m_hashnode = std::make_unique<hash_node[]>(HASH_NODES);
	m_inst = std::make_unique<icd[]>(CACHE_ENTRIES);
	// make_unique zeroes the arrays, but 0 is a valid index and -1 ends a list, so the flush must
	// run before the first lookup.
	cache_flush();
}

void tms57002_device::device_reset()
{
	sti = (sti & ~0x7F8U) | STI_IDLE;
	pc = 0;
	hidx = 0;
	ca = id = ba0 = ba1 = 0;
	st0 &= 0xFFFFC010U;
	st1 &= 0xFFE06610U;
	update_counter_head = update_counter_tail = 0;
	update_dready();
	update_pc0();
	update_empty();
	xoa = xba = 0;
	cache_flush();
}

void tms57002_device::device_post_load()
{
	// the indexes come from the file: keep them within their buffers
	hidx &= 3;
	update_counter_head &= 15;
	update_counter_tail &= 15;
	cache_flush();
}

void tms57002_device::update_dready()
{
	m_dready_callback(dready_r());
}

void tms57002_device::update_pc0()
{
	m_pc0_callback(pc0_r());
}

void tms57002_device::update_empty()
{
	m_empty_callback(empty_r());
}


// host pins

void tms57002_device::pload_w(int state)
{
	if (state)
	{
		sti &= ~STI_PLOAD;
		return;
	}
	// Only the fall of the line starts a load; a repeated low must not rewind pc in the middle of
	// one.
	if (sti & STI_PLOAD)
		return;
	sti = (sti | STI_PLOAD) & ~STI_STAGE;
	hidx = 0;
	pc = 0;
	ca = 0;
	// a new program is coming: decodes of the old one must not survive it
	cache_flush();
}

void tms57002_device::cload_w(int state)
{
	if (state)
	{
		sti &= ~STI_CLOAD;
		return;
	}
	if (sti & STI_CLOAD)
		return;
	sti |= STI_CLOAD;
	hidx = 0;
}

void tms57002_device::data_w(u8 data)
{
	switch (sti & (STI_PLOAD | STI_CLOAD))
	{
	case 0:
		hidx = 0;
		sti &= ~STI_SADR;
		break;

	case STI_PLOAD:
		host[hidx & 3] = data;
		if (++hidx >= 3)
		{
			const u32 value = (u32(host[0]) << 16) | (u32(host[1]) << 8) | host[2];
			hidx = 0;
			// The first two words after the line falls go to st0 and st1, the rest to program
			// memory at pc.
			switch ((sti & STI_STAGE) >> STI_STAGE_SHIFT)
			{
			case 0:
				st0 = value;
				sti = (sti & ~STI_STAGE) | (1 << STI_STAGE_SHIFT);
				break;
			case 1:
				st1 = value;
				sti = (sti & ~STI_STAGE) | (2 << STI_STAGE_SHIFT);
				break;
			default:
				m_program->write_dword(pc, value);
				pc++;
				update_pc0();
				break;
			}
		}
		break;

	case STI_CLOAD:
		// With only this line low, each record is five bytes: the address for sa, then a value,
		// high byte first.
		if (!(sti & STI_SADR))
		{
			sa = data;
			hidx = 0;
			sti |= STI_SADR;
			break;
		}
		host[hidx & 3] = data;
		if (++hidx >= 4)
		{
			sti &= ~STI_SADR;
			update[update_counter_head] = (u32(host[0]) << 24) | (u32(host[1]) << 16) | (u32(host[2]) << 8) | host[3];
			// Equal indexes mean an empty ring, so its 16 slots can tell apart at most 15 pending
			// values.
			update_counter_head = (update_counter_head + 1) & 15;
			hidx = 1;
			update_empty();
		}
		break;

	default:
		host[hidx & 3] = data;
		if (++hidx >= 4)
		{
			hidx = 0;
			// With both lines low the words bypass the queue and fill cmem in order from ca, which
			// pload_w() set to 0.
			cmem[ca++] = (u32(host[0]) << 24) | (u32(host[1]) << 16) | (u32(host[2]) << 8) | host[3];
		}
		break;
	}
}

u8 tms57002_device::data_r()
{
	if (!(sti & STI_HOST_OUT))
		return 0xFF;
	const u8 result = host[hidx & 3];
	if (hidx >= 3)
	{
		hidx = 0;
		sti &= ~STI_HOST_OUT;
		update_dready();
	}
	else
		hidx++;
	return result;
}


// sample exchange and synchronisation

void tms57002_device::sync_w(int)
{
	// During a load pc is the write address, so it must not be rewound.
	if (sti & STI_PLOAD)
		return;
	allow_update = 1;
	pc = 0;
	ca = 0;
	id = 0;
	if (!(st0 & 1))
	{
		ba0--;
		ba1++;
	}
	st1 &= ~(ST1_AOV | ST1_MOV);
	sti &= ~STI_IDLE;
	xba = (xba - 1) & 0x7FFFF;
}

void tms57002_device::sound_stream_update(sound_stream &, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	if (samples <= 0)
		return;
	// one exchange per call, however many samples it covers
	for (int i = 0; i < 4; i++)
	{
		const u32 in = u32(inputs[i][0]);
		// Bit 3 of st0 places a 16-bit sample at the top of the 24-bit word: -32768 becomes
		// 0x800000.
		si[i] = (st0 & 8) ? (in << 8) & 0xFFFFFF : in & 0xFFFFFF;
	}
	// These are the results of the program run before this call; sync_w() below starts the next
	// one, after si is filled.
	for (int i = 0; i < 4; i++)
	{
		const stream_sample_t out = s16(u16(so[i] >> 8));
		std::fill(outputs[i], outputs[i] + samples, out);
	}
	if (!(sti & STI_PLOAD))
		sync_w(1);
}


// decoded-instruction cache

void tms57002_device::cache_flush()
{
	m_hused = 0;
	m_iused = 0;
	std::fill(std::begin(m_hashbase), std::end(m_hashbase), s16(-1));
	std::fill_n(m_hashnode.get(), HASH_NODES, hash_node{ 0, -1, -1 });
	std::fill_n(m_inst.get(), CACHE_ENTRIES, icd{ 0, -1, 0 });
	m_flushes++;
}

void tms57002_device::add_one(cstate *cs, u16 op, u8 param)
{
	const s16 ipc = s16(m_iused++);
	m_inst[ipc] = icd{ op, -1, param };
	if (cs->last != -1)
		m_inst[cs->last].next = ipc;
	if (cs->hnode != -1)
	{
		// Only the first entry of an instruction is its hash node's entry point; clearing hnode
		// leaves the later ones just linked.
		m_hashnode[cs->hnode].ipc = ipc;
		cs->hnode = -1;
	}
	cs->last = ipc;
}

s16 tms57002_device::get_hash(u8 adr, u32 st1v, s16 *pnode)
{
	// The same address may be decoded several times, once for each set of mode bits it is met
	// under. On a miss pnode is the list's last node, or -1 for an empty list, which is where
	// get_hashnode() appends.
	const u32 key = st1v & ST1_KEY_MASK;
	s16 prev = -1;
	for (s16 n = m_hashbase[adr]; n != -1; n = m_hashnode[n].next)
	{
		if (m_hashnode[n].key == key)
		{
			*pnode = prev;
			return m_hashnode[n].ipc;
		}
		prev = n;
	}
	*pnode = prev;
	return -1;
}

s16 tms57002_device::get_hashnode(u8 adr, u32 st1v, s16 pnode)
{
	const s16 n = s16(m_hused++);
	m_hashnode[n] = hash_node{ st1v & ST1_KEY_MASK, -1, -1 };
	if (pnode == -1)
		m_hashbase[adr] = n;
	else
		m_hashnode[pnode].next = n;
	return n;
}

int tms57002_device::decode_get_pc()
{
	u8 adr = pc;
	s16 pnode;
	const s16 found = get_hash(adr, st1, &pnode);
	if (found != -1)
		return found;

	m_decodes++;
	s16 first;
	if (m_hused > NODES_LIMIT || m_iused > ENTRIES_LIMIT)
	{
		// The flush voids pnode, so the new node becomes the head of its list.
		cache_flush();
		first = get_hashnode(adr, st1, -1);
	}
	else
		first = get_hashnode(adr, st1, pnode);

	cstate cs{ 0, 0, first, -1, st1 };
	for (;;)
	{
		decode_word(m_program->read_dword(adr), &cs);
		if (cs.branch)
			break;

		adr++;
		// The lookup uses the modes tracked through the block, not the live st1. A hit links into
		// the existing chain, which can also close a loop: with no branch, adr wraps from 0xFF to
		// 0 and may meet its own start.
		const s16 next = get_hash(adr, cs.st1, &pnode);
		if (next != -1)
		{
			m_inst[cs.last].next = next;
			break;
		}
		// a block that keeps changing its own modes may outgrow the room
		// reserved for it: end it here, unlinked, and let the next lookup flush
		if (m_hused >= HASH_NODES || m_iused + 3 > CACHE_ENTRIES)
			break;
		cs.hnode = get_hashnode(adr, cs.st1, pnode);
	}
	return m_hashnode[first].ipc;
}


// execution

void tms57002_device::xm_step()
{
	const bool wide = st0 & (1 << 14);
	const bool bus8 = st0 & (1 << 15);
	const u32 a = xm_adr;
	int s;
	// Shift of the current unit within a 24-bit word, highest unit first. On an 8-bit bus in wide
	// mode, addresses 0, 1, 2 give 16, 8, 0; a fourth would give -8, caught below.
	if (wide)
		s = bus8 ? 16 - 8 * int(a & 3) : 20 - 4 * int(a & 7);
	else
		s = bus8 ? 16 - 8 * int(a & 1) : 20 - 4 * int(a & 3);
	const int last = wide ? 0 : 8;
	const u32 unit = bus8 ? 0xFF : 0xF;
	const bool read = sti & STI_XM_READ;

	// an address the transfer never started from (modes changed, or a state file)
	if (s < 0)
	{
		if (read)
		{
			sti &= ~STI_XM_READ;
			xrd = txrd;
		}
		else
			sti &= ~STI_XM_WRITE;
		xm_adr = 0;
		return;
	}

	if (read)
	{
		const u32 v = m_data->read_byte(a);
		txrd = (txrd & ~(unit << s)) | ((v & unit) << s);
		if (s == last)
		{
			// Narrow transfers fill only the upper 16 bits; the low byte could hold remains of an
			// earlier wide one.
			if (!wide)
				txrd &= 0xFFFF00;
			sti &= ~STI_XM_READ;
			xrd = txrd;
			xm_adr = 0;
		}
		else
			xm_adr++;
	}
	else
	{
		m_data->write_byte(a, u8((xwr >> s) & unit));
		if (s == last)
		{
			sti &= ~STI_XM_WRITE;
			xm_adr = 0;
		}
		else
			xm_adr++;
	}
}

void tms57002_device::execute_run()
{
	if (m_icount <= 0)
		return;
	// the cache's storage stays where start put it
	const icd *const inst = m_inst.get();
	int ipc = -1;
	for (;;)
	{
		if (sti & (STI_PLOAD | STI_IDLE))
		{
			m_icount = 0;
			return;
		}
		if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK) [[unlikely]]
		{
			if (device_debug *const debugger = debug())
				debugger->instruction_hook(pc);
		}
		if (ipc == -1)
			ipc = decode_get_pc();
		if (sti & (STI_XM_READ | STI_XM_WRITE))
			xm_step();
		// An instruction reads the accumulator as it stood when the previous one began, so a
		// result is visible two instructions after the one that made it.
		macc_read = macc_write;
		macc_write = macc;

		int index = ipc;
		s16 end_link;
		for (;;)
		{
			const icd &i = inst[index];
			if (i.op >= OP_COUNT) [[unlikely]]
				throw emu_fatalerror("Unhandled opcode in tms57002_execute\n");
			// Codes 0 to 3 end an instruction and carry its increments: bit 0 steps ca, bit 1
			// steps id, so 3 steps both.
			if (i.op >= 4)
			{
				index = i.next;
				(this->*s_ops[i.op])(&i);
				continue;
			}
			if (i.op & 1)
				ca++;
			if (i.op & 2)
				id++;
			end_link = i.next;
			break;
		}

		m_icount--;
		// While repeating, pc and ipc stay put and a pending branch waits.
		if (rptc)
			rptc--;
		else if (sti & STI_BRANCH)
		{
			sti &= ~STI_BRANCH;
			ipc = -1;
		}
		else
		{
			// The end entry's link is the next word's chain, or -1 where decoding stopped, which
			// sends the next pass through decode_get_pc().
			ipc = end_link;
			pc++;
			// an unbound line's write does nothing: spare the loop its call
			if (m_pc0_bound)
				update_pc0();
		}
		// Loaded after pc has moved on, so the count applies to the following instruction: 3 makes
		// it run four times.
		if (rptc_next)
		{
			rptc = rptc_next;
			rptc_next = 0;
		}
		if (m_icount <= 0)
			return;
	}
}


// multiplier output, coefficient read and external address

namespace {

// bits lo..51 all clear or all set
constexpr bool bits_agree(s64 v, int lo)
{
	// With lo 47 the mask is 0x1F: bits 47 to 51 must all copy the sign, so the value fits in 48
	// signed bits.
	const u64 mask = (u64(1) << (52 - lo)) - 1;
	const u64 bits = (u64(v) >> lo) & mask;
	return bits == 0 || bits == mask;
}

constexpr s64 MACC_POSITIVE = 0x7FFFFFFFFFFFLL;
constexpr s64 MACC_NEGATIVE = s64(0xFFFF800000000000ULL);

} // anonymous namespace

template <int N, bool Sat>
s64 tms57002_device::macc_to_output(s64 rounding, u64 rmask)
{
	const s64 m = macc_read;
	s64 v;
	bool over;
	if constexpr (N == 0)
	{
		v = m;
		over = !bits_agree(m, 47);
	}
	else if constexpr (N == 1)
	{
		v = s64(u64(m) << 2);
		// Tested before the shift: bit 45 is the one that lands on bit 47.
		over = !bits_agree(m, 45);
	}
	else if constexpr (N == 2)
	{
		v = s64(u64(m) << 4);
		over = !bits_agree(m, 43);
	}
	else
	{
		v = m >> 8;
		over = false;
	}
	const s64 r = s64((u64(v) + u64(rounding)) & rmask);
	// Rounding can overflow by itself: 0x7FFFFFFFFFFF plus 1 sets bit 47 under clear upper bits.
	if (over || !bits_agree(r, 47))
	{
		st1 |= ST1_MOV;
		if constexpr (Sat)
			return (u64(r) >> 51) & 1 ? MACC_NEGATIVE : MACC_POSITIVE;
	}
	return r;
}

template <int N, bool Sat>
s64 tms57002_device::check_macc_overflow()
{
	const s64 m = macc_read;
	if constexpr (N == 3)
		return m;
	else
	{
		if (bits_agree(m, N == 0 ? 47 : N == 1 ? 45 : 43))
			return m;
		st1 |= ST1_MOV;
		if constexpr (Sat)
			return (u64(m) >> 51) & 1 ? MACC_NEGATIVE : MACC_POSITIVE;
		return m;
	}
}

// The template bodies live in this file, so each combination is instantiated here for other source
// files to link against.
template s64 tms57002_device::macc_to_output<0, false>(s64, u64);
template s64 tms57002_device::macc_to_output<1, false>(s64, u64);
template s64 tms57002_device::macc_to_output<2, false>(s64, u64);
template s64 tms57002_device::macc_to_output<3, false>(s64, u64);
template s64 tms57002_device::macc_to_output<0, true>(s64, u64);
template s64 tms57002_device::macc_to_output<1, true>(s64, u64);
template s64 tms57002_device::macc_to_output<2, true>(s64, u64);
template s64 tms57002_device::macc_to_output<3, true>(s64, u64);
template s64 tms57002_device::check_macc_overflow<0, false>();
template s64 tms57002_device::check_macc_overflow<1, false>();
template s64 tms57002_device::check_macc_overflow<2, false>();
template s64 tms57002_device::check_macc_overflow<3, false>();
template s64 tms57002_device::check_macc_overflow<0, true>();
template s64 tms57002_device::check_macc_overflow<1, true>();
template s64 tms57002_device::check_macc_overflow<2, true>();
template s64 tms57002_device::check_macc_overflow<3, true>();

u32 tms57002_device::get_cmem(u8 addr)
{
	// A read of sa starts the update; after that each read, at whatever address, takes the next
	// queued value until the ring is empty. With two queued and sa 0x10, reads of 0x10 and then
	// 0x11 store both.
	if (sa == addr && update_counter_head != update_counter_tail)
		sti |= STI_UPDATE;

	if (sti & STI_UPDATE)
	{
		cmem[addr] = update[update_counter_tail];
		update_counter_tail = (update_counter_tail + 1) & 15;
		update_empty();
		if (update_counter_head == update_counter_tail)
			sti &= ~STI_UPDATE;
		return cmem[addr];
	}

	const u32 v = cmem[addr];
	// For 0x12345678, mode 1 gives 0x12340000 and mode 2 gives 0x56780000.
	switch ((st1 & ST1_CRM) >> ST1_CRM_SHIFT)
	{
	case 1: return v & 0xFFFF0000U;
	case 2: return v << 16;
	default: return v;
	}
}

void tms57002_device::xm_init()
{
	static constexpr u32 masks[4] = { 0xFFFF, 0x3FFFF, 0xFFFFF, 0 };
	const u32 m = masks[(st0 >> 16) & 3];
	u32 a = xba + xoa;
	// Each word is given a power of two of units, so a start address has clear low bits, from
	// which xm_step() derives its first shift. Wide on a 4-bit bus, word 5 starts at 5 * 4 * 2 =
	// 40 and uses 40 to 45.
	a = (st0 & (1 << 14)) ? a * 4 : a * 2;
	if (!(st0 & (1 << 15)))
		a *= 2;
	xm_adr = a & m;
}
