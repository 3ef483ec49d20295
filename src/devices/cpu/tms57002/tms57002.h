// Texas Instruments TMS57002 audio DSP: a CPU and a sound device at once.
// A host loads it through the active-low PLOAD and CLOAD lines and a byte
// port; its 256-word program runs once per sample period as cached chains
// of numbered micro-operations.
#ifndef VEXO_DEVICES_CPU_TMS57002_TMS57002_H
#define VEXO_DEVICES_CPU_TMS57002_TMS57002_H

#include "device/devcb.h"
#include "device/devcpu.h"
#include "device/disound.h"
#include "memory/emumem.h"

#include <memory>

// Emulates the chip by decoding program words into numbered entries once and then dispatching
// those entries through one static handler table. decode_word turns a word and a set of st1 modes
// into icd entries in m_inst. The per-address chains that start in m_hashbase separate decodes of
// one address made under different modes. run_op looks up an entry's number in s_ops and runs that
// member function on the shared register members. Handlers, host port and decoder meet in st1 and
// sti, so a change to either can alter what is decoded or reported. The table and the cache
// storage must exist before an entry runs.
class tms57002_device : public cpu_device, public device_sound_interface
{
public:
	// st1 fields
	static constexpr u32 ST1_AOV = 0x000001;
	static constexpr u32 ST1_SFAI = 0x000002;
	static constexpr u32 ST1_SFAO = 0x000004;
	// Left out of ST1_KEY_MASK because store_aacc tests it at run time, so one decoded entry
	// serves both settings.
	static constexpr u32 ST1_AOM = 0x000008;
	static constexpr u32 ST1_MOM = 0x000020;
	static constexpr u32 ST1_MOV = 0x000040;
	static constexpr u32 ST1_SFMA = 0x000180;
	static constexpr int ST1_SFMA_SHIFT = 7;
	static constexpr u32 ST1_SFMO = 0x001800;
	static constexpr int ST1_SFMO_SHIFT = 11;
	// Three bits hold 0-7, but the decoder has variants for 0-4 only and treats 5-7 as 0.
	static constexpr u32 ST1_RND = 0x038000;
	static constexpr int ST1_RND_SHIFT = 15;
	static constexpr u32 ST1_CRM = 0x0C0000;
	static constexpr int ST1_CRM_SHIFT = 18;
	static constexpr u32 ST1_DBP = 0x100000;
	// the fields a decoded instruction depends on
	static constexpr u32 ST1_KEY_MASK = 0x1F99A6;

	// sti: the host lines, the upload stage and the running state
	static constexpr u32 STI_PLOAD = 0x001;
	static constexpr u32 STI_CLOAD = 0x002;
	static constexpr u32 STI_SADR = 0x004;
	// Two bits wide, so the stage runs from 0 to 3.
	static constexpr u32 STI_STAGE = 0x018;
	static constexpr int STI_STAGE_SHIFT = 3;
	static constexpr u32 STI_IDLE = 0x020;
	static constexpr u32 STI_XM_READ = 0x040;
	static constexpr u32 STI_XM_WRITE = 0x080;
	static constexpr u32 STI_BRANCH = 0x100;
	static constexpr u32 STI_HOST_OUT = 0x200;
	static constexpr u32 STI_UPDATE = 0x400;

	static constexpr int OP_COUNT = 1656;
	static constexpr int HASH_NODES = 4096;
	static constexpr int CACHE_ENTRIES = 8192;
	// 256 below HASH_NODES, as much headroom as there are program addresses.
	static constexpr int NODES_LIMIT = 3840;
	// 768 below CACHE_ENTRIES, which is three entries for each of 256 program words.
	static constexpr int ENTRIES_LIMIT = 7424;

	// one decoded micro-operation
	struct icd
	{
		// Numbers 0-3 end a word and carry its pointer increments: bit 0 for the coefficient
		// pointer, bit 1 for the data pointer. From 4 up they select an instruction variant.
		u16 op;
		// A signed 16-bit link is wide enough, since CACHE_ENTRIES is 8192.
		s16 next;
		// Low byte of the program word: the immediate address or the control operand. It is 0 in
		// an end entry.
		u8 param;
	};

	// the state of one block decode
	struct cstate
	{
		// Set from the stop value of a category 3 form, 1 for a conditional branch and 2 for idle.
		// Forms with stop 0 leave it as it was.
		int branch;
		// Restarted at 0 for each word, then gathered by OR from both operations of that word.
		int inc;
		s16 hnode;
		s16 last;
		// the modes the next word will run under: decoding never writes st1
		u32 st1;
	};

	// A link in the chain of one program address. The same word needs another node when it is
	// decoded under other modes, because its numbers then differ.
	struct hash_node
	{
		u32 key;
		s16 ipc;
		s16 next;
	};

	using handler = void (tms57002_device::*)(const icd *);

	tms57002_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto dready_callback() { return m_dready_callback.bind(); }
	auto pc0_callback() { return m_pc0_callback.bind(); }
	auto empty_callback() { return m_empty_callback.bind(); }

	void pload_w(int state);
	void cload_w(int state);
	void data_w(u8 data);
	u8 data_r();
	// Active low: reads 0 while STI_HOST_OUT is set.
	int dready_r() const { return (sti & STI_HOST_OUT) ? 0 : 1; }
	// Active low as well: reads 0 exactly when pc is zero.
	int pc0_r() const { return pc ? 1 : 0; }
	// Equal counters mean an empty queue, so a producer must never let the head catch up with the
	// tail from behind, or pending updates would look drained.
	int empty_r() const { return update_counter_head == update_counter_tail ? 1 : 0; }
	void sync_w(int state);

	void internal_pgm(address_map &map);

	// the decoded-instruction cache
	int decode_get_pc();
	void cache_flush();
	int nodes_used() const { return m_hused; }
	int entries_used() const { return m_iused; }
	const icd &entry(int index) const { return m_inst[index]; }
	s16 chain_head(u8 address) const { return m_hashbase[address]; }
	const hash_node &node(int index) const { return m_hashnode[index]; }
	u32 decode_count() const { return m_decodes; }
	u32 flush_count() const { return m_flushes; }
	bool decode_error_reported() const { return m_decode_error_reported; }

	// the decoder of one word, appending to a block; public for the tests
	void decode_word(u32 opcode, cstate *cs);
	void add_one(cstate *cs, u16 op, u8 param);

	// the multiplier output, coefficient read and external address
	template <int N, bool Sat> s64 macc_to_output(s64 rounding, u64 rmask);
	template <int N, bool Sat> s64 check_macc_overflow();
	// These plain names fix the template arguments: the digit is N and a trailing s selects Sat =
	// true.
	s64 macc_to_output_0(s64 r, u64 m) { return macc_to_output<0, false>(r, m); }
	s64 macc_to_output_1(s64 r, u64 m) { return macc_to_output<1, false>(r, m); }
	s64 macc_to_output_2(s64 r, u64 m) { return macc_to_output<2, false>(r, m); }
	s64 macc_to_output_3(s64 r, u64 m) { return macc_to_output<3, false>(r, m); }
	s64 macc_to_output_0s(s64 r, u64 m) { return macc_to_output<0, true>(r, m); }
	s64 macc_to_output_1s(s64 r, u64 m) { return macc_to_output<1, true>(r, m); }
	s64 macc_to_output_2s(s64 r, u64 m) { return macc_to_output<2, true>(r, m); }
	s64 macc_to_output_3s(s64 r, u64 m) { return macc_to_output<3, true>(r, m); }
	s64 check_macc_overflow_0() { return check_macc_overflow<0, false>(); }
	s64 check_macc_overflow_1() { return check_macc_overflow<1, false>(); }
	s64 check_macc_overflow_2() { return check_macc_overflow<2, false>(); }
	s64 check_macc_overflow_3() { return check_macc_overflow<3, false>(); }
	s64 check_macc_overflow_0s() { return check_macc_overflow<0, true>(); }
	s64 check_macc_overflow_1s() { return check_macc_overflow<1, true>(); }
	s64 check_macc_overflow_2s() { return check_macc_overflow<2, true>(); }
	s64 check_macc_overflow_3s() { return check_macc_overflow<3, true>(); }
	u32 get_cmem(u8 addr);
	void xm_init();
	void update_dready();
	void update_pc0();
	void update_empty();

	// the micro-operation of a number; nop for the end entries 0-3
	static handler op_handler(u16 number) { return s_ops[number]; }
	// Indexes s_ops without a range check, so i.op must be below OP_COUNT.
	void run_op(const icd &i) { (this->*s_ops[i.op])(&i); }

	// registers, under their save-state names
	s64 macc, macc_read, macc_write;
	u32 cmem[256], dmem0[256], dmem1[32], update[16];
	u32 si[4], so[4];
	u32 st0, st1, sti;
	s32 aacc;
	u32 xoa, xba, xwr, xrd, txrd, creg;
	u8 pc, ca, id, ba0, ba1, rptc, rptc_next, sa;
	u32 xm_adr;
	u8 host[4], hidx, update_counter_head, update_counter_tail, allow_update;

	int m_icount;

	template <u16 N> void ex(const icd *i);
	// Takes no operand, since a mode word is fully described by its code, while run_control also
	// needs the low byte of the word.
	template <u8 Code> void run_mode();
	template <u8 Code> void run_control(u8 param);
	void ex_nop(const icd *) { }

protected:
	tms57002_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_resolve_objects() override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 3; }
	// No interrupt lines: the host acts through pload_w, cload_w, data_w and sync_w instead.
	u32 execute_input_lines() const override { return 0; }
	void execute_run() override;

	space_config_vector memory_space_config() const override;
	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	static void build_op_table();
	static void install_ops_a(handler *table);
	static void install_ops_b(handler *table);
	static void install_ops_c(handler *table);
	static void install_ops_d(handler *table);
	static void install_ops_e(handler *table);
	static void install_ops_f(handler *table);
	// Static, so all instances of the device share one table.
	static handler s_ops[OP_COUNT];

	void decode_one(u32 opcode, cstate *cs, void (tms57002_device::*dec)(u32, u16 *, cstate *));
	void decode_cat1(u32 opcode, u16 *op, cstate *cs);
	void decode_cat2_pre(u32 opcode, u16 *op, cstate *cs);
	void decode_cat2_post(u32 opcode, u16 *op, cstate *cs);
	void decode_cat3(u32 opcode, u16 *op, cstate *cs);
	void decode_error(u32 opcode);
	s16 get_hash(u8 adr, u32 st1v, s16 *pnode);
	s16 get_hashnode(u8 adr, u32 st1v, s16 pnode);
	void xm_step();

	// the data word at an address of the page, and its ALU alignment
	template <bool Dbp> u32 &dword(u8 x) { return Dbp ? dmem1[u8(ba1 + x) & 31] : dmem0[u8(ba0 + x)]; }
	template <bool Dbp> u32 dword(u8 x) const { return Dbp ? dmem1[u8(ba1 + x) & 31] : dmem0[u8(ba0 + x)]; }
	// Moves the 24-bit word to the top of an s32 so that its sign bit becomes the sign of the
	// result: 0x800000 reads as -0x80000000. Bits above 23 are shifted out.
	template <bool Dbp> s32 dread(u8 x) const { return s32(dword<Dbp>(x) << 8); }
	// The shift is done unsigned so that bits pushed past the top are simply dropped.
	template <bool Sfao> s32 aread() const { return Sfao ? s32(u32(aacc) << 7) : aacc; }
	// Takes the exact 64-bit result, because overflow can only be detected before narrowing. For r
	// = 0x80000000, one past the maximum, AOV is set; aacc becomes 0x7FFFFFFF with AOM set, and
	// wraps to -0x80000000 with it clear.
	void store_aacc(s64 r)
	{
		if (r >= -0x80000000LL && r <= 0x7FFFFFFFLL)
		{
			aacc = s32(r);
			return;
		}
		// Sticky: a later result in range returns early and leaves the flag set.
		st1 |= ST1_AOV;
		// r is out of range here and so cannot be zero; its sign alone picks the limit.
		if (st1 & ST1_AOM)
			aacc = r > 0 ? 0x7FFFFFFF : s32(0x80000000U);
		else
			aacc = s32(u32(u64(r)));
	}

	devcb_write_line m_dready_callback, m_pc0_callback, m_empty_callback;
	const address_space_config m_program_config, m_data_config;
	address_space *m_program, *m_data;
	u32 *m_debug_flags;
	bool m_pc0_bound;

	// the cache's storage is allocated at start: a configuration never runs
	s16 m_hashbase[256];
	std::unique_ptr<hash_node[]> m_hashnode;
	std::unique_ptr<icd[]> m_inst;
	int m_hused, m_iused;
	u32 m_decodes, m_flushes;
	// Latch that limits the on-screen message to the first bad word; the log lines are still
	// written.
	u32 m_decode_error_reported;
};

DECLARE_DEVICE_TYPE(TMS57002, tms57002_device)

#endif // VEXO_DEVICES_CPU_TMS57002_TMS57002_H
