// The 680x0 disassembler: one line of assembler text per instruction for the
// 68000 to the 68040, CPU32 and ColdFire, with the 68881 FPU, the 68851 and
// 68040 MMU and the general coprocessor interface. A 64K table built from the
// instruction rows gives each opcode word its handler.
#ifndef VEXO_DEVICES_CPU_M68000_M68KDASM_H
#define VEXO_DEVICES_CPU_M68000_M68KDASM_H

#include "disasmintf.h"

#include <optional>
#include <string>

// Turns one instruction at a time into text, working through state kept in the object. Handlers
// take no arguments and return only a string, so they find the opcode word, buffer and read
// position in members and leave the advanced position there for whoever runs next. Operand words
// must therefore be read in the order the instruction stores them, whatever order the text prints
// them in. The shared bodies take a format and a size code, and the opcode-specific handlers
// supply those. Since decoding changes members, one object can't serve two threads at once.
class m68k_disassembler : public util::disasm_interface
{
public:
	// the CPU type: one bit per generation, apart from the core's model bits
	enum
	{
		TYPE_68000 = 1,
		TYPE_68008 = 2,
		TYPE_68010 = 4,
		TYPE_68020 = 8,
		TYPE_68030 = 16,
		TYPE_68040 = 32,
		TYPE_68340 = 64,
		// A further type would be 256, which lies outside the 0xf8 that limit_cpu_types_020_up
		// passes, so that mask would have to grow with it. Numeric order isn't capability order
		// either: the 68340 has a higher bit than the 68020 but lacks its bitfield instructions.
		TYPE_COLDFIRE = 128
	};

	explicit m68k_disassembler(u32 type);
	~m68k_disassembler() override = default;

	// Instructions are made of 16-bit words on even addresses, so the next possible start after
	// 0x1000 is 0x1002.
	u32 opcode_alignment() const override { return 2; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override;

private:
	// This struct reaches the private members by name, so renaming or retyping one can break it.
	friend struct m68k_disassembler_test_access;

	using handler = std::string (m68k_disassembler::*)();

	// A row stands for a set of opcode words: mask picks the fixed bits and match gives their
	// values. Moveq has 0111 on top and a clear bit 8, which makes mask 0xf100 and match 0x7000,
	// covering 2048 words.
	struct opcode_struct
	{
		handler opcode_handler;
		u32 mask;
		u32 match;
		// Fixed bits alone can't tell some instructions apart, because certain addressing modes
		// are reused. In the pattern of add Dn,<ea>, the register modes belong to addx: 0xd300 is
		// addx.b D0,D1.
		u32 ea_mask;
	};

	// Declared without a bound, so sizeof works only after the definition. The rows are const and
	// can't be sorted in place; compare_nof_true_bits takes pointers to them.
	static const opcode_struct m_opcode_info[];
	// Indexed by the four-bit condition in bits 8-11: 0x6700 gives 7, equal. In the branch group,
	// codes 0 and 1 are bra and bsr, which have handlers of their own.
	static const char *const m_cc[16];
	static const char *const m_cpcc[64];
	static const u32 m_5bit_data_table[32];
	// A three-bit quick operand or shift count coded as 0 means 8, so the raw field can't be
	// printed as it stands: 0x5048 is addq.w #8,A0.
	static const u32 m_3bit_qdata_table[8];
	static const char *const m_mmucond[16];
	static const char *const m_mmuregs[8];

	// Has no initialiser, so an entry must be written before its word is dispatched. With 16-byte
	// member pointers, as on x86-64 Linux, the table alone takes 1 MiB in each object, too much
	// for many stacks.
	handler m_instruction_table[0x10000];
	// Borrowed, not owned. The read helpers dereference it unchecked, so it must point to a live
	// buffer before any handler runs.
	const data_buffer *m_buffer = nullptr;
	u32 m_cpu_type;
	u32 m_cpu_pc = 0;
	// Keeps its value from one instruction to the next unless it is cleared.
	u32 m_flags = 0;
	// Sixteen bits wide, so whatever it holds is a valid index into the table.
	u16 m_cpu_ir = 0;

	void build_opcode_table();
	static bool valid_ea(u32 ea, u32 ea_mask);
	// Overlapping rows are why the bit count matters: 0x003c is ori to ccr with all 16 bits fixed,
	// yet it also fits the ori.b pattern, which fixes only 10.
	static bool compare_nof_true_bits(const opcode_struct *a, const opcode_struct *b);

	// operand reads: each advances the read position past what it read
	u32 read_imm_8() { u32 const value = m_buffer->r8(m_cpu_pc + 1); m_cpu_pc += 2; return value; }
	// The byte read takes the low half of its word, so an operand word at 0x1002 is read at 0x1003
	// and the position moves to 0x1004, staying even. Give each read its own statement: C++
	// doesn't fix the order in which the arguments of one call are evaluated.
	u32 read_imm_16() { u32 const value = m_buffer->r16(m_cpu_pc); m_cpu_pc += 2; return value; }
	u32 read_imm_32() { u32 const value = m_buffer->r32(m_cpu_pc); m_cpu_pc += 4; return value; }
	// The size is a code, not a byte count: 0 for byte, 1 for word, 2 for long, as the wrappers
	// below pass it.
	u32 read_imm(u32 size);

	// Const, so the check can't consume operand words. The argument is an OR of TYPE_ bits.
	std::optional<std::string> limit_cpu_types(u32 allowed) const;
	// 0xf8 is 8+16+32+64+128, which leaves out the 68000, 68008 and 68010 but lets in the 68340
	// and ColdFire.
	std::optional<std::string> limit_cpu_types_020_up() const { return limit_cpu_types(0xf8); }

	static std::string make_signed_hex_str_8(u8 value);
	static std::string make_signed_hex_str_16(u16 value);
	// 0x80000000 has no positive s32 counterpart, so its magnitude has to be formed in unsigned
	// arithmetic.
	static std::string make_signed_hex_str_32(u32 value);
	std::string get_imm_str_s(u32 size);
	std::string get_imm_str_s16() { return get_imm_str_s(1); }
	std::string get_imm_str_s32() { return get_imm_str_s(2); }
	std::string get_imm_str_u(u32 size);
	std::string get_imm_str_u16() { return get_imm_str_u(1); }
	// The size matters even where the text wouldn't show it: an immediate operand takes one word
	// for byte and word sizes but two for long, and a wrong size would misplace the reads that
	// follow.
	std::string get_ea_mode_str(u16 instruction, u32 size);
	std::string get_ea_mode_str_8(u16 instruction) { return get_ea_mode_str(instruction, 0); }
	std::string get_ea_mode_str_16(u16 instruction) { return get_ea_mode_str(instruction, 1); }
	std::string get_ea_mode_str_32(u16 instruction) { return get_ea_mode_str(instruction, 2); }
	std::string get_index_str(u32 extension, const char *base, u32 mode);
	// An immediate takes 2 bytes as byte or word, 4 as long or single, 8 as double and 12 as
	// extended or packed, so these formats don't fit the 0 to 2 size codes.
	std::string get_fpu_imm_str(u32 format);
	static std::string fc_to_string(u16 modes);
	// Bit 0 is D0 and bit 15 is A7, except for predecrement, where the order is reversed: 0xc000
	// is A6 and A7 normally, but D0 and D1 there.
	static std::string movem_list(u32 mask, bool predecrement);
	std::string data_word(const char *what) const;
	// Displacements count from the displacement word itself, so the base must be taken before the
	// read advances it. With the word 0x0010 at 0x1002 the target is 0x1012, not 0x1014.
	u32 read_branch_16();
	u32 read_branch_32();

	// shared bodies of the handlers whose lines differ only in their text
	std::string ea_only(const char *format, u32 size);
	std::string ea_then_rx(const char *format, u32 size);
	std::string rx_then_ea(const char *format, u32 size);
	// The immediate comes before the address's own extension words: cmpi.w #$1234,$2000.w is 0c78
	// 1234 2000.
	std::string imm_s_then_ea(const char *format, u32 size);
	std::string imm_u_then_ea(const char *format, u32 size);
	std::string ry_rx(const char *format) const;
	std::string rx_ry(const char *format) const;
	std::string quick_ea(const char *format, u32 size);
	std::string quick_ry(const char *format) const;
	// The destination field has register and mode swapped and must be rearranged for
	// get_ea_mode_str: 0x2280, move.l D0,(A1), yields 0x11.
	std::string move(const char *format, u32 size);
	// The register mask directly follows the opcode in both directions, so a load reads it before
	// the address although it prints it last.
	std::string movem(const char *format, u32 size, bool to_memory, bool predecrement);
	std::string fpu_branch(bool long_displacement);
	std::string pmmu_branch(bool long_displacement);
	std::string bitfield(const char *format, bool with_register);
	std::string cptrapcc(bool long_operand);
	std::string cpbcc(bool long_displacement);

	std::string d68000_illegal();
	std::string d68000_1010();
	std::string d68000_1111();
	std::string d68000_abcd_rr();
	std::string d68000_abcd_mm();
	std::string d68000_add_er_8();
	std::string d68000_add_er_16();
	std::string d68000_add_er_32();
	std::string d68000_add_re_8();
	std::string d68000_add_re_16();
	std::string d68000_add_re_32();
	std::string d68000_adda_16();
	std::string d68000_adda_32();
	std::string d68000_addi_8();
	std::string d68000_addi_16();
	std::string d68000_addi_32();
	std::string d68000_addq_8();
	std::string d68000_addq_16();
	std::string d68000_addq_32();
	std::string d68000_addx_rr_8();
	std::string d68000_addx_rr_16();
	std::string d68000_addx_rr_32();
	std::string d68000_addx_mm_8();
	std::string d68000_addx_mm_16();
	std::string d68000_addx_mm_32();
	std::string d68000_and_er_8();
	std::string d68000_and_er_16();
	std::string d68000_and_er_32();
	std::string d68000_and_re_8();
	std::string d68000_and_re_16();
	std::string d68000_and_re_32();
	std::string d68000_andi_8();
	std::string d68000_andi_16();
	std::string d68000_andi_32();
	std::string d68000_andi_to_ccr();
	std::string d68000_andi_to_sr();
	std::string d68000_asr_s_8();
	std::string d68000_asr_s_16();
	std::string d68000_asr_s_32();
	std::string d68000_asr_r_8();
	std::string d68000_asr_r_16();
	std::string d68000_asr_r_32();
	std::string d68000_asr_ea();
	std::string d68000_asl_s_8();
	std::string d68000_asl_s_16();
	std::string d68000_asl_s_32();
	std::string d68000_asl_r_8();
	std::string d68000_asl_r_16();
	std::string d68000_asl_r_32();
	std::string d68000_asl_ea();
	// The displacement is the opcode's low byte, so 0x66fe branches to itself. A zero byte means a
	// 16-bit displacement follows; 0xff means a 32-bit one from the 68020 on, but minus 1 on the
	// 68000.
	std::string d68000_bcc_8();
	std::string d68000_bcc_16();
	std::string d68000_bchg_r();
	std::string d68000_bchg_s();
	std::string d68000_bclr_r();
	std::string d68000_bclr_s();
	std::string d68000_bra_8();
	std::string d68000_bra_16();
	std::string d68000_bset_r();
	std::string d68000_bset_s();
	std::string d68000_bsr_8();
	std::string d68000_bsr_16();
	std::string d68000_btst_r();
	std::string d68000_btst_s();
	std::string d68000_chk_16();
	std::string d68000_clr_8();
	std::string d68000_clr_16();
	std::string d68000_clr_32();
	std::string d68000_cmp_8();
	std::string d68000_cmp_16();
	std::string d68000_cmp_32();
	std::string d68000_cmpa_16();
	std::string d68000_cmpa_32();
	std::string d68000_cmpi_8();
	std::string d68000_cmpi_16();
	std::string d68000_cmpi_32();
	std::string d68000_cmpm_8();
	std::string d68000_cmpm_16();
	std::string d68000_cmpm_32();
	std::string d68000_dbra();
	std::string d68000_dbcc();
	std::string d68000_divs();
	std::string d68000_divu();
	std::string d68000_eor_8();
	std::string d68000_eor_16();
	std::string d68000_eor_32();
	std::string d68000_eori_8();
	std::string d68000_eori_16();
	std::string d68000_eori_32();
	std::string d68000_eori_to_ccr();
	std::string d68000_eori_to_sr();
	std::string d68000_exg_dd();
	std::string d68000_exg_aa();
	std::string d68000_exg_da();
	std::string d68000_ext_16();
	std::string d68000_ext_32();
	std::string d68000_jmp();
	std::string d68000_jsr();
	std::string d68000_lea();
	std::string d68000_link_16();
	std::string d68000_lsr_s_8();
	std::string d68000_lsr_s_16();
	std::string d68000_lsr_s_32();
	std::string d68000_lsr_r_8();
	std::string d68000_lsr_r_16();
	std::string d68000_lsr_r_32();
	std::string d68000_lsr_ea();
	std::string d68000_lsl_s_8();
	std::string d68000_lsl_s_16();
	std::string d68000_lsl_s_32();
	std::string d68000_lsl_r_8();
	std::string d68000_lsl_r_16();
	std::string d68000_lsl_r_32();
	std::string d68000_lsl_ea();
	std::string d68000_move_8();
	std::string d68000_move_16();
	std::string d68000_move_32();
	std::string d68000_movea_16();
	std::string d68000_movea_32();
	std::string d68000_move_to_ccr();
	std::string d68000_move_fr_sr();
	std::string d68000_move_to_sr();
	std::string d68000_move_fr_usp();
	std::string d68000_move_to_usp();
	std::string d68000_movem_pd_16();
	std::string d68000_movem_pd_32();
	std::string d68000_movem_er_16();
	std::string d68000_movem_er_32();
	std::string d68000_movem_re_16();
	std::string d68000_movem_re_32();
	std::string d68000_movep_re_16();
	std::string d68000_movep_re_32();
	std::string d68000_movep_er_16();
	std::string d68000_movep_er_32();
	// The data byte is sign-extended to 32 bits: 0x70ff loads 0xffffffff into D0.
	std::string d68000_moveq();
	std::string d68000_muls();
	std::string d68000_mulu();
	std::string d68000_nbcd();
	std::string d68000_neg_8();
	std::string d68000_neg_16();
	std::string d68000_neg_32();
	std::string d68000_negx_8();
	std::string d68000_negx_16();
	std::string d68000_negx_32();
	std::string d68000_nop();
	std::string d68000_not_8();
	std::string d68000_not_16();
	std::string d68000_not_32();
	std::string d68000_or_er_8();
	std::string d68000_or_er_16();
	std::string d68000_or_er_32();
	std::string d68000_or_re_8();
	std::string d68000_or_re_16();
	std::string d68000_or_re_32();
	std::string d68000_ori_8();
	std::string d68000_ori_16();
	std::string d68000_ori_32();
	std::string d68000_ori_to_ccr();
	std::string d68000_ori_to_sr();
	std::string d68000_pea();
	std::string d68000_reset();
	std::string d68000_ror_s_8();
	std::string d68000_ror_s_16();
	std::string d68000_ror_s_32();
	std::string d68000_ror_r_8();
	std::string d68000_ror_r_16();
	std::string d68000_ror_r_32();
	std::string d68000_ror_ea();
	std::string d68000_rol_s_8();
	std::string d68000_rol_s_16();
	std::string d68000_rol_s_32();
	std::string d68000_rol_r_8();
	std::string d68000_rol_r_16();
	std::string d68000_rol_r_32();
	std::string d68000_rol_ea();
	std::string d68000_roxr_s_8();
	std::string d68000_roxr_s_16();
	std::string d68000_roxr_s_32();
	std::string d68000_roxr_r_8();
	std::string d68000_roxr_r_16();
	std::string d68000_roxr_r_32();
	std::string d68000_roxr_ea();
	std::string d68000_roxl_s_8();
	std::string d68000_roxl_s_16();
	std::string d68000_roxl_s_32();
	std::string d68000_roxl_r_8();
	std::string d68000_roxl_r_16();
	std::string d68000_roxl_r_32();
	std::string d68000_roxl_ea();
	std::string d68000_rte();
	std::string d68000_rtr();
	std::string d68000_rts();
	std::string d68000_sbcd_rr();
	std::string d68000_sbcd_mm();
	std::string d68000_scc();
	std::string d68000_stop();
	std::string d68000_sub_er_8();
	std::string d68000_sub_er_16();
	std::string d68000_sub_er_32();
	std::string d68000_sub_re_8();
	std::string d68000_sub_re_16();
	std::string d68000_sub_re_32();
	std::string d68000_suba_16();
	std::string d68000_suba_32();
	std::string d68000_subi_8();
	std::string d68000_subi_16();
	std::string d68000_subi_32();
	std::string d68000_subq_8();
	std::string d68000_subq_16();
	std::string d68000_subq_32();
	std::string d68000_subx_rr_8();
	std::string d68000_subx_rr_16();
	std::string d68000_subx_rr_32();
	std::string d68000_subx_mm_8();
	std::string d68000_subx_mm_16();
	std::string d68000_subx_mm_32();
	std::string d68000_swap();
	std::string d68000_tas();
	std::string d68000_trap();
	std::string d68000_trapv();
	std::string d68000_tst_8();
	std::string d68000_tst_16();
	std::string d68000_tst_32();
	std::string d68000_unlk();

	std::string d68010_bkpt();
	std::string d68010_move_fr_ccr();
	std::string d68010_movec();
	std::string d68010_moves_8();
	std::string d68010_moves_16();
	std::string d68010_moves_32();
	std::string d68010_rtd();
	// Bit 11 of the extension word gives the direction, so one opcode word needs both formats.
	std::string moves(const char *to_memory, const char *to_register, u32 size);

	std::string d68020_bcc_32();
	std::string d68020_bra_32();
	std::string d68020_bsr_32();
	std::string d68020_link_32();
	std::string d68020_extb_32();
	std::string d68020_chk_32();
	std::string d68020_tst_pcdi_8();
	std::string d68020_tst_pcix_8();
	std::string d68020_tst_i_8();
	std::string d68020_tst_a_16();
	std::string d68020_tst_pcdi_16();
	std::string d68020_tst_pcix_16();
	std::string d68020_tst_i_16();
	std::string d68020_tst_a_32();
	std::string d68020_tst_pcdi_32();
	std::string d68020_tst_pcix_32();
	std::string d68020_tst_i_32();
	std::string d68020_cmpi_pcdi_8();
	std::string d68020_cmpi_pcix_8();
	std::string d68020_cmpi_pcdi_16();
	std::string d68020_cmpi_pcix_16();
	std::string d68020_cmpi_pcdi_32();
	std::string d68020_cmpi_pcix_32();
	std::string d68020_trapcc_0();
	std::string d68020_trapcc_16();
	std::string d68020_trapcc_32();
	// Callm exists on the 68020 alone of these types, so the 020-and-up mask is too wide for it.
	std::string d68020_callm();
	std::string d68020_rtm();
	std::string tst_020(const char *format, u32 size);
	std::string cmpi_020(const char *format, u32 size);

	std::string d68020_bftst();
	std::string d68020_bfextu();
	std::string d68020_bfchg();
	std::string d68020_bfexts();
	std::string d68020_bfclr();
	std::string d68020_bfffo();
	std::string d68020_bfset();
	std::string d68020_bfins();
	std::string d68020_cas_8();
	std::string d68020_cas_16();
	std::string d68020_cas_32();
	std::string d68020_cas2_16();
	std::string d68020_cas2_32();
	std::string d68020_chk2_cmp2_8();
	std::string d68020_chk2_cmp2_16();
	std::string d68020_chk2_cmp2_32();
	// Signed and unsigned forms share their opcode words; bit 11 of the extension word separates
	// them.
	std::string d68020_mull();
	std::string d68020_divl();
	std::string d68020_pack_rr();
	std::string d68020_pack_mm();
	std::string d68020_unpk_rr();
	std::string d68020_unpk_mm();
	std::string cas(const char *format, u32 size);
	std::string cas2(const char *format);
	std::string chk2_cmp2(const char *format, u32 size);
	std::string pack_unpk(const char *format);

	std::string d68020_cpgen();
	std::string d68020_cpscc();
	std::string d68020_cpdbcc();
	std::string d68020_cptrapcc_0();
	std::string d68020_cptrapcc_16();
	std::string d68020_cptrapcc_32();
	std::string d68020_cpbcc_16();
	std::string d68020_cpbcc_32();
	std::string d68020_cpsave();
	std::string d68020_cprestore();
	std::string d68040_move16_pi_pi();
	std::string d68040_move16_pi_al();
	std::string d68040_move16_al_pi();
	std::string d68040_move16_ai_al();
	std::string d68040_move16_al_ai();
	std::string d68040_cinv();
	std::string d68040_cpush();
	std::string move16_absolute(const char *format, bool address_first);
	// The four texts follow the scope field in bits 3-4, from 0 to 3: 0xf4f8 has scope 3, the
	// whole cache.
	std::string cache_op(const char *illegal, const char *line, const char *page, const char *all);

	std::string d68881_ftrap();
	std::string d68040_fpu();
	std::string d68040_fbcc_16();
	std::string d68040_fbcc_32();
	std::string d68851_p000();
	std::string d68851_p001();
	std::string d68851_pdbcc();
	std::string d68851_pbcc16();
	std::string d68851_pbcc32();
	std::string d68040_p000();
};

#endif // VEXO_DEVICES_CPU_M68000_M68KDASM_H
