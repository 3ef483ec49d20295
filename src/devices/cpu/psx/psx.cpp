// The PSX CPU: the instruction loop and decoder, exceptions, COP0 and the
// hardware breakpoints, the bus paths with the isolated cache, and the
// memory-control registers that remap RAM, ROM and the scratchpad.
#include "cpu/psx/psx.h"

#include "debug/debugcpu.h"
#include "device/mconfig.h"
#include "machine/machine.h"

#include "invariant.h"

#include <algorithm>
#include <bit>
#include <type_traits>


namespace {

// instruction fields
constexpr u32 INS_OP(u32 op) { return op >> 26; }
constexpr u32 INS_RS(u32 op) { return (op >> 21) & 31; }
constexpr u32 INS_RT(u32 op) { return (op >> 16) & 31; }
constexpr u32 INS_RD(u32 op) { return (op >> 11) & 31; }
constexpr u32 INS_SHAMT(u32 op) { return (op >> 6) & 31; }
constexpr u32 INS_FUNCT(u32 op) { return op & 63; }
// Sign-extends, so 0xfffc becomes 0xfffffffc, and adding it to a u32 address wraps to a
// subtraction of 4. The logical immediates use INS_IMM instead, which leaves the upper half zero.
constexpr u32 INS_SIMM(u32 op) { return u32(s32(s16(op & 0xffff))); }
constexpr u32 INS_IMM(u32 op) { return op & 0xffff; }
constexpr u32 INS_COFUN(u32 op) { return op & 0x01ffffff; }

// the pseudo-registers of the latch
constexpr u32 DELAY_BRANCH_TAKEN = psxcpu_device::DELAY_BRANCH_TAKEN;
// The latch register number has three kinds of value: 0 for an empty latch, a general register
// with a load waiting, or one of these two branch marks. latch_advance uses anything below
// DELAY_BRANCH_TAKEN as an index into the register file, so the not-taken mark must not be smaller
// than the taken one.
constexpr u32 DELAY_BRANCH_NOT_TAKEN = psxcpu_device::DELAY_BRANCH_NOT_TAKEN;

// SR bits
constexpr u32 SR_IEC = 0x00000001;
constexpr u32 SR_KUC = 0x00000002;
constexpr u32 SR_ISC = 0x00010000;
constexpr u32 SR_BEV = 0x00400000;
constexpr u32 SR_CU0 = 0x10000000;
constexpr u32 SR_CU1 = 0x20000000;
constexpr u32 SR_CU2 = 0x40000000;
constexpr u32 SR_CU3 = 0x80000000;

// DCIC bits
constexpr u32 DCIC_STATUS_ANY = 0x00000001;
constexpr u32 DCIC_STATUS_PC = 0x00000002;
constexpr u32 DCIC_MASTER_ENABLE = 0x00800000;
constexpr u32 DCIC_PC_ENABLE = 0x01000000;
constexpr u32 DCIC_KERNEL_ACTIVE = 0x20000000;
constexpr u32 DCIC_USER_ACTIVE = 0x40000000;
constexpr u32 DCIC_TRAP = 0x80000000;

// exception codes
enum
{
	EXC_INT = 0, EXC_ADEL = 4, EXC_ADES = 5, EXC_IBE = 6, EXC_DBE = 7, EXC_SYS = 8, EXC_BP = 9,
	EXC_RI = 10, EXC_CPU = 11, EXC_OVF = 12
};

constexpr u32 GENERAL_ROM_VECTOR = 0xbfc00180;
constexpr u32 GENERAL_RAM_VECTOR = 0x80000080;
constexpr u32 BREAKPOINT_ROM_VECTOR = 0xbfc00140;
constexpr u32 BREAKPOINT_RAM_VECTOR = 0x80000040;

// the fault masks of the two modes
constexpr u32 KERNEL_BYTE_FAULT_MASK = 0;
// An access faults when address & mask is not zero. Kernel masks test alignment alone: 0x1001
// faults as a halfword (mask 1), 0x1002 faults as a word (mask 3), and a byte can't fault.
constexpr u32 KERNEL_HALF_FAULT_MASK = 1;
constexpr u32 KERNEL_WORD_FAULT_MASK = 3;
// User mode adds bit 31 to each mask, so an address from 0x80000000 up faults whatever its
// alignment. One AND thus covers both the privilege and the alignment test.
constexpr u32 USER_BYTE_FAULT_MASK = 0x80000000;
constexpr u32 USER_HALF_FAULT_MASK = 0x80000001;
constexpr u32 USER_WORD_FAULT_MASK = 0x80000003;

// the one-line ROM, RAM and scratchpad areas
constexpr offs_t ROM_AREA_BYTES = 0x400000;
constexpr offs_t SCRATCHPAD_START = 0x1f800000;
constexpr offs_t SCRATCHPAD_END = 0x1f8003ff;

// A two-bit mask: cache_readword and cache_writeword act on it when either bit is set, but only
// after BIU_TAG_TEST, which takes precedence.
constexpr u32 BIU_INVALIDATE = 0x00000003;
constexpr u32 BIU_TAG_TEST = 0x00000004;
constexpr u32 BIU_SCRATCHPAD_DECODE = 0x00000008;
constexpr u32 BIU_DCACHE_ENABLE = 0x00000080;
constexpr u32 BIU_ICACHE_ENABLE = 0x00000800;

// Index, Random, EntryLo, Context and EntryHi: no such registers
constexpr bool cp0_reserved(u32 rd)
{
	// Each set bit of 0x0417 is a register number: 0, 1, 2, 4 and 10. For rd = 4 the shift leaves
	// 0x41, whose low bit is set, so it is reserved; for rd = 3 it leaves 0x82, so BPC is
	// accepted. Numbers from 16 up give false here, and mfc0 and mtc0 then pass over them without
	// an exception.
	return (rd < 16) && ((0x0417U >> rd) & 1);
}

// the RAM window of the configuration's bits 8-11
constexpr u32 ram_window_bytes(u32 field)
{
	// Codes not listed give 0, which update_ram_config takes as no RAM at all: the whole area up
	// to the expansion space then answers with bus errors. The reset value 0x800 holds code 8, a
	// window of 2 MB.
	switch (field)
	{
	case 3: case 11: return 0x800000;
	case 8: return 0x200000;
	case 12: return 0x400000;
	case 15: return 0x1000000;
	default: return 0;
	}
}

} // anonymous namespace

// the loop's helpers go inline into it whatever the compiler's budget says
#define PSX_INLINE [[gnu::always_inline]] inline
#if defined(__GNUC__)
#define PSX_LAMBDA_INLINE __attribute__((always_inline))
#else
#define PSX_LAMBDA_INLINE
#endif

namespace {

// The latch's steps on a program counter, a latch and a register file, the
// members' or the loop's locals.
PSX_INLINE void latch_advance(u32 &pc, u32 &delayr, u32 &delayv, u32 *r)
{
	// Completes one instruction: it commits what the previous one left in the latch and moves pc.
	// Callers read their source registers before calling it, since the commit may change them;
	// that order is what makes the instruction after a load see the old value. With the latch
	// empty only pc moves.
	if (!delayr)
	{
		pc += 4;
		return;
	}
	// a branch's outcome is selected, not branched on, so that a guest branch
	// the host cannot predict costs it one miss instead of two
	if (delayr < DELAY_BRANCH_TAKEN)
	{
		r[delayr] = delayv;
		pc += 4;
	}
	else
	{
		// A taken branch reaches its target only here, when the instruction in its delay slot
		// completes. For a branch not taken the mark is simply dropped and pc goes on by 4.
		pc = (delayr == DELAY_BRANCH_TAKEN) ? delayv : (pc + 4);
	}
	// The latch must be empty before the current instruction puts its own load or branch in it; a
	// leftover entry would be committed a second time.
	delayr = 0;
	delayv = 0;
}

// Completes a load and leaves its value in the latch for the next instruction to commit. It does
// the work of latch_advance with one difference: a waiting load of the same register is dropped,
// not written, so of two loads in a row to r2 only the second reaches the register file. With reg
// 0 the latch ends up empty, and so a load to r0 has no effect.
PSX_INLINE void latch_delayed_load(u32 &pc, u32 &delayr, u32 &delayv, u32 *r, u32 reg, u32 value)
{
	if (delayr == reg)
	{
		pc += 4;
	}
	else if (delayr == DELAY_BRANCH_TAKEN)
	{
		// The load sits in the delay slot of a taken branch: pc goes to the target while the
		// loaded value still waits for the first instruction there.
		pc = delayv;
	}
	else
	{
		if (delayr && (delayr != DELAY_BRANCH_NOT_TAKEN))
			r[delayr] = delayv;
		pc += 4;
	}
	delayr = reg;
	delayv = value;
}

PSX_INLINE void latch_conditional_branch(u32 &pc, u32 &delayr, u32 &delayv, u32 *r, u32 op, bool taken)
{
	// After this step pc is the address of the delay slot, which is what the offset counts from. A
	// branch at 0x80010000 with offset 0xffff has pc = 0x80010004 and target 0x80010004 - 4 =
	// 0x80010000, itself.
	latch_advance(pc, delayr, delayv, r);
	u32 const target = pc + (INS_SIMM(op) << 2);
	// A branch not taken also marks the latch. The mark changes nothing in the flow, but it tells
	// common_exception that the next instruction is in a delay slot, so that EPC names the branch.
	delayr = taken ? DELAY_BRANCH_TAKEN : DELAY_BRANCH_NOT_TAKEN;
	delayv = taken ? target : 0;
}

PSX_INLINE void latch_unconditional_branch(u32 &pc, u32 &delayr, u32 &delayv, u32 *r, u32 op)
{
	latch_advance(pc, delayr, delayv, r);
	delayr = DELAY_BRANCH_TAKEN;
	// The top four bits come from the delay slot's address, not from the jump's. The word
	// 0x0c004000 at 0x80010000 gives 0x30010000 after the shift, 0x00010000 after the mask, and so
	// the target 0x80010000.
	delayv = (pc & 0xf0000000) | ((op << 2) & 0x0ffffffc);
}

} // anonymous namespace

// The bits of each COP0 register that mtc0 may change; the others keep their value. For Cause that
// leaves only the two software interrupt bits 8 and 9, while bits 10 to 15 follow the input lines
// through execute_set_input. A register with a zero mask accepts the write and ignores it.
const u32 psxcpu_device::mtc0_writemask[16] = {
	0x00000000, // !Index
	0x00000000, // !Random
	0x00000000, // !EntryLo
	0xffffffff, // BPC
	0x00000000, // !Context
	0xffffffff, // BDA
	0x00000000, // TAR
	0xff80f03f, // DCIC
	0x00000000, // BadA
	0xffffffff, // BDAM
	0x00000000, // !EntryHi
	0xffffffff, // BPCM
	0xf04fff3f, // SR
	0x00000300, // Cause
	0x00000000, // EPC
	0x00000000  // PRId
};


//**************************************************************************
//  DEVICE
//**************************************************************************

psxcpu_device::psxcpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_cycles_left(0)
	, m_op(0), m_pc(0), m_delayv(0), m_delayr(0), m_hi(0), m_lo(0), m_r{}, m_cp0r{}, m_gte{}
	, m_multiplier_operation(0), m_multiplier_operand1(0), m_multiplier_operand2(0)
	, m_byte_fault_mask(KERNEL_BYTE_FAULT_MASK), m_half_fault_mask(KERNEL_HALF_FAULT_MASK), m_word_fault_mask(KERNEL_WORD_FAULT_MASK)
	, m_bus_connected(1), m_berr(0)
	, m_biu(0)
	, m_ram_config(0), m_rom_config(0), m_exp_base(0), m_exp_config(0), m_com_delay(0), m_ram_bytes(0), m_installed_ram_window(~0U)
	, m_disable_rom_berr(false), m_rom_missing_logged(false), m_bios_logging(false)
	, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&psxcpu_device::psxcpu_internal_map, "psxcpu_device::psxcpu_internal_map", this))
	, m_program(nullptr)
	, m_host_windows_stale(true)
	, m_map_generation(0)
	, m_map_notifier(-1)
	, m_debug_flags(nullptr)
	, m_ram(*this, "ram")
	, m_dma(*this, "dma")
	, m_gpu_read_handler(*this)
	, m_gpu_write_handler(*this)
	, m_spu_read_handler(*this)
	, m_spu_write_handler(*this)
	, m_cd_read_handler(*this)
	, m_cd_write_handler(*this)
	, m_rom(nullptr)
	, m_berr_read(*this)
	, m_berr_write(*this)
{
	// The two handlers are bound once here, because install_berr hands the same pair to the memory
	// system for each range that has to answer with a bus error.
	m_berr_read.set(FUNC(psxcpu_device::berr_r));
	m_berr_write.set(FUNC(psxcpu_device::berr_w));
}

void psxcpu_device::device_reset()
{
	// a loaded size word is only put right by the RAM's own post-load, after ours
	m_ram_bytes = m_ram->size();
	// Code 8 in bits 8-11: a 2 MB window. The register must be set before the update, which reads
	// it, and m_ram_bytes must be known by then, as it sets the size of the copies.
	m_ram_config = 0x800;
	update_ram_config();
	// Bits 16-20 hold 0x13 = 19, so the ROM window is 1 << 19 bytes, 512 KB.
	m_rom_config = 0x00130000;
	update_rom_config();

	m_dma->set_ram(reinterpret_cast<u32 *>(m_ram->pointer()), m_ram_bytes);

	// All mask bits set means a breakpoint compares the whole address; a zero bit would leave that
	// address bit out of the comparison.
	m_cp0r[CP0_BPCM] = 0xffffffff;
	m_cp0r[CP0_BDAM] = 0xffffffff;
	// With BEV alone set the CPU starts in kernel mode, with interrupts off, the cache not
	// isolated and exceptions going to the ROM vectors. The fault masks and m_bus_connected set
	// below are the values that belong to this SR.
	m_cp0r[CP0_SR] = SR_BEV;
	m_cp0r[CP0_CAUSE] = 0;
	m_cp0r[CP0_DCIC] = 0;
	m_cp0r[CP0_PRID] = 2;

	m_byte_fault_mask = KERNEL_BYTE_FAULT_MASK;
	m_half_fault_mask = KERNEL_HALF_FAULT_MASK;
	m_word_fault_mask = KERNEL_WORD_FAULT_MASK;
	m_bus_connected = 1;

	m_multiplier_operation = 0;
	m_r[0] = 0;
	m_delayr = 0;
	m_delayv = 0;
	m_berr = 0;
	// With the register at zero the scratchpad is not decoded, so after the update below its
	// addresses give bus errors until a program sets BIU_SCRATCHPAD_DECODE.
	m_biu = 0;
	update_scratchpad();

	m_pc = 0xbfc00000;
}

void psxcpu_device::device_post_load()
{
	// The bus flag, the fault masks and the scratchpad mapping follow from registers, so they are
	// derived again from the loaded values. update_cop0 is not used for SR, since it would also
	// test for interrupts and could enter an exception in the middle of a load.
	update_memory_handlers();
	update_address_masks();
	update_scratchpad();
	// the RAM windows follow their code alone: a state of the same code leaves
	// the map as it is (installing them again costs more than the rest of a load)
	if (((m_ram_config >> 8) & 0xf) != m_installed_ram_window)
		update_ram_config();
	update_rom_config();
}

void psxcpu_device::state_import(const device_state_entry &entry)
{
	// A value set from outside for SR or Cause gets the same follow-up as an mtc0: the masks and
	// the bus flag are brought up to date, and an interrupt that is now open is taken at once.
	// Other registers need no follow-up.
	switch (entry.index())
	{
	case PSXCPU_CP0R0 + CP0_SR:
		update_cop0(CP0_SR);
		break;
	case PSXCPU_CP0R0 + CP0_CAUSE:
		update_cop0(CP0_CAUSE);
		break;
	}
}

u32 psxcpu_device::gpu_r(address_space &space, offs_t offset, u32 mem_mask)
{
	return m_gpu_read_handler(space, offset, mem_mask);
}

void psxcpu_device::gpu_w(address_space &space, offs_t offset, u32 data, u32 mem_mask)
{
	m_gpu_write_handler(space, offset, data, mem_mask);
}

u16 psxcpu_device::spu_r(address_space &space, offs_t offset, u16 mem_mask)
{
	return m_spu_read_handler(space, offset, mem_mask);
}

void psxcpu_device::spu_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	m_spu_write_handler(space, offset, data, mem_mask);
}

u8 psxcpu_device::cd_r(address_space &space, offs_t offset, u8 mem_mask)
{
	return m_cd_read_handler(space, offset, mem_mask);
}

void psxcpu_device::cd_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	m_cd_write_handler(space, offset, data, mem_mask);
}

void psxcpu_device::debugger_instruction_hook()
{
	if (device_debug *const debugger = debug())
		debugger->instruction_hook(m_pc);
}

void psxcpu_device::stop()
{
	// The hook is called right after the break request, with m_pc as the position, so the debugger
	// takes over at this instruction and not at the next one. A caller that keeps pc in a local
	// must write it back first, as run_fast does with spill.
	machine().debug_break();
	if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
		debugger_instruction_hook();
}


//**************************************************************************
//  PIPELINE
//**************************************************************************

PSX_INLINE void psxcpu_device::advance_pc()
{
	latch_advance(m_pc, m_delayr, m_delayv, m_r);
}

// For places that need the waiting load finished without moving pc. The latch must not hold a
// branch mark, as its number is used directly as an index into m_r; common_exception rules out
// both marks before it calls this.
PSX_INLINE void psxcpu_device::commit_delayed_load()
{
	if (m_delayr)
	{
		m_r[m_delayr] = m_delayv;
		m_delayr = 0;
		m_delayv = 0;
	}
}

// Puts the instruction that will follow the current one into m_op, without moving pc or the latch.
// The error and breakpoint exceptions use it to do that instruction's multiplier or GTE work
// first. A waiting taken branch supplies the target as the address, with the bits that would fault
// cleared, so that the read itself has a valid address.
void psxcpu_device::fetch_next_op()
{
	if (m_delayr == DELAY_BRANCH_TAKEN)
		m_op = m_fetch_cache->read_dword(m_delayv & ~m_word_fault_mask);
	else
		m_op = m_fetch_cache->read_dword(m_pc + 4);
}

PSX_INLINE void psxcpu_device::load(u32 reg, u32 value)
{
	// The waiting load is committed first and the result written after it, so when both name the
	// same register the newer instruction wins. The value was computed by the caller before this,
	// from the registers as they were. Writes to r0 are dropped, which keeps it zero.
	advance_pc();
	if (reg)
		m_r[reg] = value;
}

PSX_INLINE void psxcpu_device::delayed_load(u32 reg, u32 value)
{
	latch_delayed_load(m_pc, m_delayr, m_delayv, m_r, reg, value);
}

PSX_INLINE void psxcpu_device::branch(u32 target)
{
	// The target arrives by value and was read before the latch moves, so a jr right after a load
	// of its register still uses the old contents.
	advance_pc();
	m_delayr = DELAY_BRANCH_TAKEN;
	m_delayv = target;
}

PSX_INLINE void psxcpu_device::conditional_branch(bool taken)
{
	latch_conditional_branch(m_pc, m_delayr, m_delayv, m_r, m_op, taken);
}

PSX_INLINE void psxcpu_device::unconditional_branch()
{
	latch_unconditional_branch(m_pc, m_delayr, m_delayv, m_r, m_op);
}

PSX_INLINE u32 psxcpu_device::get_register_from_pipeline(u32 reg) const
{
	// lwl and lwr merge into a register that the other half of the pair may have loaded just
	// before. That half is still in the latch, not in m_r, so reading m_r alone would lose it.
	return (m_delayr == reg) ? m_delayv : m_r[reg];
}


//**************************************************************************
//  MULTIPLIER
//**************************************************************************

// The operands wait until HI or LO is read; LO (and HI for divides) show
// placeholders meanwhile.
PSX_INLINE void psxcpu_device::funct_mthi()
{
	// A multiplication or division still waiting is dropped, not finished; otherwise the next read
	// would compute it and overwrite the value moved in here. LO then keeps the placeholder it got
	// when the operation started.
	m_multiplier_operation = 0;
	m_hi = m_r[INS_RS(m_op)];
}

PSX_INLINE void psxcpu_device::funct_mtlo()
{
	m_multiplier_operation = 0;
	m_lo = m_r[INS_RS(m_op)];
}

PSX_INLINE void psxcpu_device::funct_mult()
{
	// The operation codes are 1 and 2 for the signed and unsigned product, 3 and 4 for the signed
	// and unsigned division. The operands are copied, so later writes to rs or rt don't change the
	// result.
	m_multiplier_operation = 1;
	m_multiplier_operand1 = m_r[INS_RS(m_op)];
	m_multiplier_operand2 = m_r[INS_RT(m_op)];
	m_lo = m_multiplier_operand1;
}

PSX_INLINE void psxcpu_device::funct_multu()
{
	m_multiplier_operation = 2;
	m_multiplier_operand1 = m_r[INS_RS(m_op)];
	m_multiplier_operand2 = m_r[INS_RT(m_op)];
	m_lo = m_multiplier_operand1;
}

PSX_INLINE void psxcpu_device::funct_div()
{
	m_multiplier_operation = 3;
	m_multiplier_operand1 = m_r[INS_RS(m_op)];
	m_multiplier_operand2 = m_r[INS_RT(m_op)];
	m_lo = m_multiplier_operand1;
	m_hi = 0;
}

PSX_INLINE void psxcpu_device::funct_divu()
{
	m_multiplier_operation = 4;
	m_multiplier_operand1 = m_r[INS_RS(m_op)];
	m_multiplier_operand2 = m_r[INS_RT(m_op)];
	m_lo = m_multiplier_operand1;
	m_hi = 0;
}

// Carries out the waiting operation and stores both halves, then clears the code so that a second
// read, such as mfhi after mflo, returns the stored value. Code 0 would leave HI and LO alone.
void psxcpu_device::multiplier_update()
{
	u32 const n = m_multiplier_operand1;
	u32 const d = m_multiplier_operand2;
	switch (m_multiplier_operation)
	{
	case 1:
	{
		// Both operands go through s32 first so that they are widened with their sign. -2 times 3
		// gives -6: LO 0xfffffffa and HI 0xffffffff. Without the sign step HI would hold 2.
		s64 const product = s64(s32(n)) * s64(s32(d));
		m_lo = u32(u64(product));
		m_hi = u32(u64(product) >> 32);
		break;
	}
	case 2:
	{
		u64 const product = u64(n) * u64(d);
		m_lo = u32(product);
		m_hi = u32(product >> 32);
		break;
	}
	case 3:
		// The quotient 2147483648 does not fit in an s32, and the division is undefined in C++
		// (many hosts trap on it), so the wrapped result is given directly.
		if ((n == 0x80000000) && (d == 0xffffffff))
		{
			m_lo = 0x80000000;
			m_hi = 0;
		}
		else if (d == 0)
		{
			// Division by zero raises no exception on this CPU. The quotient is 1 for a negative
			// dividend and 0xffffffff otherwise, and the remainder is the dividend: 5 / 0 gives LO
			// 0xffffffff and HI 5. The host must not be asked to divide here.
			m_lo = s32(n) < 0 ? 1 : 0xffffffff;
			m_hi = n;
		}
		else
		{
			// C++ truncates toward zero and gives the remainder the dividend's sign, as MIPS does:
			// -7 / 2 is -3 with remainder -1.
			m_lo = u32(s32(n) / s32(d));
			m_hi = u32(s32(n) % s32(d));
		}
		break;
	case 4:
		if (d == 0)
		{
			m_lo = 0xffffffff;
			m_hi = n;
		}
		else
		{
			m_lo = n / d;
			m_hi = n % d;
		}
		break;
	}
	m_multiplier_operation = 0;
}

// HI and LO must be read through these two methods; m_hi and m_lo may hold placeholders as long as
// an operation code is set.
u32 psxcpu_device::get_hi()
{
	if (m_multiplier_operation)
		multiplier_update();
	return m_hi;
}

u32 psxcpu_device::get_lo()
{
	if (m_multiplier_operation)
		multiplier_update();
	return m_lo;
}


//**************************************************************************
//  EXCEPTIONS AND COP0
//**************************************************************************

void psxcpu_device::update_memory_handlers()
{
	// While the cache is isolated, data loads and stores go to cache_readword and cache_writeword
	// instead of the bus. slow_path_needed tests the same flag, because run_fast accesses memory
	// directly and would pass the cache by.
	m_bus_connected = (m_cp0r[CP0_SR] & SR_ISC) ? 0 : 1;
}

void psxcpu_device::update_address_masks()
{
	if (m_cp0r[CP0_SR] & SR_KUC)
	{
		m_byte_fault_mask = USER_BYTE_FAULT_MASK;
		m_half_fault_mask = USER_HALF_FAULT_MASK;
		m_word_fault_mask = USER_WORD_FAULT_MASK;
	}
	else
	{
		m_byte_fault_mask = KERNEL_BYTE_FAULT_MASK;
		m_half_fault_mask = KERNEL_HALF_FAULT_MASK;
		m_word_fault_mask = KERNEL_WORD_FAULT_MASK;
	}
}

// Enters an exception: it records where and why in EPC, TAR and Cause, pushes the mode bits of SR
// and goes to the vector. m_pc and the latch must still be those of the instruction that raised
// it, so callers must not advance first unless they mean a later instruction. m_op matters too, as
// its bits end up in Cause.
void psxcpu_device::common_exception(int code, u32 romOffset, u32 ramOffset)
{
	// Bits 26-27 of the instruction, the coprocessor number of a COPz opcode, land in Cause bits
	// 28-29. A COP2 instruction (opcode 0x12) without CU2 gives 0x20000000 | (11 << 2) =
	// 0x2000002c. The bits are filled in for other exceptions as well.
	u32 cause = (u32(code) << 2) | ((m_op << 2) & 0x30000000);

	if (m_delayr == DELAY_BRANCH_TAKEN)
	{
		// The exception is in the delay slot of a taken branch. EPC names the branch, so that
		// returning runs it again, Cause bits 31 and 30 report the slot and the taken branch, and
		// TAR holds the target.
		m_cp0r[CP0_TAR] = m_delayv;
		cause |= 0xc0000000;
		m_cp0r[CP0_EPC] = m_pc - 4;
	}
	else if (m_delayr == DELAY_BRANCH_NOT_TAKEN)
	{
		// In the slot of a branch not taken, execution would have gone on after the slot, so that
		// address goes to TAR and only Cause bit 31 is set.
		m_cp0r[CP0_TAR] = m_pc + 4;
		cause |= 0x80000000;
		m_cp0r[CP0_EPC] = m_pc - 4;
	}
	else
	{
		// Outside a delay slot the latch can hold only a load. It belongs to an earlier, finished
		// instruction and must reach its register now, or the clearing of the latch below would
		// lose it.
		commit_delayed_load();
		m_cp0r[CP0_EPC] = m_pc;
	}

	// Code 0, the interrupt, is left out because check_interrupts has already reported it to the
	// debugger line by line.
	if (code && (*m_debug_flags & DEBUG_FLAG_ENABLED))
	{
		if (device_debug *const debugger = debug())
			debugger->exception_hook(code);
	}

	m_delayr = 0;
	m_delayv = 0;
	m_berr = 0;

	u32 &sr = m_cp0r[CP0_SR];
	// The low six bits are three pairs of mode and interrupt enable. Shifting by two saves the
	// current pair as the previous one and clears the current: low bits 0x03 (user mode,
	// interrupts on) become 0x0c, kernel mode with interrupts off. rfe shifts the other way.
	sr = (sr & ~0x3fU) | ((sr << 2) & 0x3f);
	m_byte_fault_mask = KERNEL_BYTE_FAULT_MASK;
	m_half_fault_mask = KERNEL_HALF_FAULT_MASK;
	m_word_fault_mask = KERNEL_WORD_FAULT_MASK;
	update_memory_handlers();

	m_pc = (sr & SR_BEV) ? romOffset : ramOffset;
	// Replaces the exception code, the coprocessor number and the two branch bits, and keeps the
	// rest of Cause, above all the pending interrupt bits 8-15, which still have to be seen by the
	// handler.
	m_cp0r[CP0_CAUSE] = cause | (m_cp0r[CP0_CAUSE] & 0x0fffff83);

	// The push above has cleared the interrupt enable bit, so this call returns at its first test
	// and the two methods don't recurse any further.
	check_interrupts();
}

void psxcpu_device::exception(int code)
{
	common_exception(code, GENERAL_ROM_VECTOR, GENERAL_RAM_VECTOR);
}

void psxcpu_device::breakpoint_exception()
{
	// The instruction after the one that hit the breakpoint gets its multiplier or GTE work done
	// before the exception is taken. pc does not move, so EPC is still that of the breakpoint.
	fetch_next_op();
	execute_unstoppable_instructions(1);
	common_exception(EXC_BP, BREAKPOINT_ROM_VECTOR, BREAKPOINT_RAM_VECTOR);
}

void psxcpu_device::fetch_bus_error_exception()
{
	exception(EXC_IBE);
}

void psxcpu_device::load_bus_error_exception()
{
	// The same early work as for a breakpoint, but with argument 0: after a failed load a GTE
	// command in the next instruction is not run.
	fetch_next_op();
	execute_unstoppable_instructions(0);
	exception(EXC_DBE);
}

void psxcpu_device::store_bus_error_exception()
{
	// A store's bus error is taken one instruction late. The next instruction's multiplier or GTE
	// work is done, pc moves past the store, and the instruction after that gets its multiplier
	// work too. Only when the next instruction is a GTE command with CU2 clear is the exception
	// taken at the store itself.
	fetch_next_op();
	if (!execute_unstoppable_instructions(1))
	{
		exception(EXC_DBE);
		return;
	}

	advance_pc();
	// The advance may have followed a branch to a bad target; the address error of that fetch then
	// takes the place of the bus error.
	if (m_pc & m_word_fault_mask)
	{
		load_bad_address(m_pc);
		return;
	}

	fetch_next_op();
	execute_unstoppable_instructions(0);
	exception(EXC_DBE);
}

void psxcpu_device::load_bad_address(u32 address)
{
	m_cp0r[CP0_BADA] = address;
	exception(EXC_ADEL);
}

void psxcpu_device::store_bad_address(u32 address)
{
	m_cp0r[CP0_BADA] = address;
	exception(EXC_ADES);
}

// Does the part of m_op that goes on in the multiplier or the GTE even when an exception is taken.
// pc and the latch stay as they are, and other instructions are ignored. It returns false in one
// case only: a GTE command was asked for and CU2 is clear.
bool psxcpu_device::execute_unstoppable_instructions(int executeCop2)
{
	switch (INS_OP(m_op))
	{
	case 0x00:
		switch (INS_FUNCT(m_op))
		{
		case 0x11: funct_mthi(); break;
		case 0x13: funct_mtlo(); break;
		case 0x18: funct_mult(); break;
		case 0x19: funct_multu(); break;
		case 0x1a: funct_div(); break;
		case 0x1b: funct_divu(); break;
		}
		break;

	case 0x12:
		// Bit 25 separates a GTE command from the register moves and branches of COP2, which are
		// not run ahead.
		if (executeCop2 && (m_op & 0x02000000))
		{
			if (!(m_cp0r[CP0_SR] & SR_CU2))
				return false;
			if (!m_gte.docop2(m_pc, int(INS_COFUN(m_op))))
				stop();
		}
		break;
	}
	return true;
}

// An interrupt is taken the moment a line rises or the mask opens: the
// next instruction's multiplier or GTE work is done now and again after
// the handler returns.
void psxcpu_device::check_interrupts()
{
	// Bits 8-15 of SR are the enables for the same bits of Cause, so the AND leaves the requests
	// that are both raised and open. IEC has to be set as well.
	u32 const pending = m_cp0r[CP0_SR] & m_cp0r[CP0_CAUSE] & 0xff00;
	if (!(m_cp0r[CP0_SR] & SR_IEC) || !pending)
		return;

	if (*m_debug_flags & DEBUG_FLAG_ENABLED)
	{
		if (device_debug *const debugger = debug())
		{
			// The two software interrupts, Cause bits 8 and 9, have no line number and are
			// reported as plain exceptions.
			if (pending & 0x100)
				debugger->exception_hook(EXC_INT);
			if (pending & 0x200)
				debugger->exception_hook(EXC_INT);
			// the hardware lines, Cause bits 10-15, are taken as interrupts
			// of their line numbers
			if (u32 const lines = pending >> 10)
			{
				for (int line = 0; line < 6; ++line)
					if (lines & (1U << line))
						debugger->interrupt_hook(line);
				debugger->exception_hook(EXC_INT);
			}
		}
	}

	// The early work needs the instruction at pc, and m_op still holds the last one executed. The
	// read also decides which coprocessor bits common_exception puts in Cause.
	m_op = m_fetch_cache->read_dword(m_pc);
	execute_unstoppable_instructions(1);
	common_exception(EXC_INT, GENERAL_ROM_VECTOR, GENERAL_RAM_VECTOR);
}

void psxcpu_device::update_cop0(int reg)
{
	if (reg == CP0_SR)
	{
		// The bus flag and the masks follow SR before the interrupt test, because that test can
		// enter an exception, which changes SR and sets the masks itself.
		update_memory_handlers();
		update_address_masks();
		check_interrupts();
	}
	else if (reg == CP0_CAUSE)
	{
		check_interrupts();
	}
}

void psxcpu_device::execute_set_input(int inputnum, int state)
{
	static constexpr u32 line_bits[6] = { 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000 };
	if ((inputnum < 0) || (inputnum > 5))
		return;

	u32 const bit = line_bits[inputnum];
	if (state == LINE_CLEAR)
		m_cp0r[CP0_CAUSE] &= ~bit;
	else if (state == LINE_ASSERT)
		m_cp0r[CP0_CAUSE] |= bit;
	check_interrupts();
}

bool psxcpu_device::cop0_usable()
{
	// Kernel mode may use coprocessor 0 whatever CU0 says; user mode needs CU0. On false the
	// exception has already been entered, so the caller must do nothing more, not even advance pc.
	if ((m_cp0r[CP0_SR] & (SR_CU0 | SR_KUC)) == SR_KUC)
	{
		exception(EXC_CPU);
		return false;
	}
	return true;
}

// Returns true only when the breakpoint is to trap. A match with DCIC_TRAP clear still sets the
// status bits in DCIC but lets the instruction run.
PSX_INLINE bool psxcpu_device::program_counter_breakpoint()
{
	u32 const dcic = m_cp0r[CP0_DCIC];
	if ((dcic & (DCIC_MASTER_ENABLE | DCIC_PC_ENABLE)) != (DCIC_MASTER_ENABLE | DCIC_PC_ENABLE)) [[likely]]
		return false;
	// Bit 31 of pc, not the mode in SR, tells kernel from user code. With only the kernel bit set
	// the breakpoint works from 0x80000000 up, with only the user bit below it, with both anywhere
	// and with neither nowhere.
	bool const active = (dcic & DCIC_KERNEL_ACTIVE)
			? ((m_pc & 0x80000000) || (dcic & DCIC_USER_ACTIVE))
			: ((dcic & DCIC_USER_ACTIVE) && !(m_pc & 0x80000000));
	// The XOR leaves the bits in which pc and BPC differ, and BPCM picks those that count. With
	// BPCM = 0xfffffff0 any pc in the 16 bytes around BPC matches.
	if (!active || ((m_pc ^ m_cp0r[CP0_BPC]) & m_cp0r[CP0_BPCM]))
		return false;
	m_cp0r[CP0_DCIC] = dcic | DCIC_STATUS_ANY | DCIC_STATUS_PC;
	return dcic & DCIC_TRAP;
}

// The data counterpart of the pc breakpoint. All bits of dcic_rw must be set in DCIC, and
// dcic_status is what a match adds to it. Whether it is active depends on pc, the address of the
// instruction, not on the data address.
PSX_INLINE bool psxcpu_device::data_address_breakpoint(int dcic_rw, int dcic_status, u32 address)
{
	u32 const dcic = m_cp0r[CP0_DCIC];
	if (!(dcic & DCIC_MASTER_ENABLE)) [[likely]]
		return false;
	if ((dcic & u32(dcic_rw)) != u32(dcic_rw))
		return false;
	bool const active = (dcic & DCIC_KERNEL_ACTIVE)
			? ((m_pc & 0x80000000) || (dcic & DCIC_USER_ACTIVE))
			: ((dcic & DCIC_USER_ACTIVE) && !(m_pc & 0x80000000));
	// Accesses from 0x1f000000 to 0x1fffffff don't count, which takes in the scratchpad and the
	// ROM at 0x1fc00000; the ROM's images at 0x9fc00000 and 0xbfc00000 are outside this range.
	if (!active || ((address >= 0x1f000000) && (address <= 0x1fffffff)))
		return false;
	if ((address ^ m_cp0r[CP0_BDA]) & m_cp0r[CP0_BDAM])
		return false;
	m_cp0r[CP0_DCIC] = dcic | u32(dcic_status);
	return dcic & DCIC_TRAP;
}

PSX_INLINE bool psxcpu_device::load_data_address_breakpoint(u32 address)
{
	return data_address_breakpoint(0x06000000, 0x0d, address);
}

PSX_INLINE bool psxcpu_device::store_data_address_breakpoint(u32 address)
{
	return data_address_breakpoint(0x0a000000, 0x15, address);
}

u32 psxcpu_device::program_word_after_pc()
{
	return m_data_cache->read_dword(m_pc + 4);
}

// coprocessors 1 and 3 are absent: their reads see the next instruction word
u32 psxcpu_device::getcp1dr(int) { return program_word_after_pc(); }
void psxcpu_device::setcp1dr(int, u32) { }
u32 psxcpu_device::getcp1cr(int) { return program_word_after_pc(); }
void psxcpu_device::setcp1cr(int, u32) { }
u32 psxcpu_device::getcp3dr(int) { return program_word_after_pc(); }
void psxcpu_device::setcp3dr(int, u32) { }
u32 psxcpu_device::getcp3cr(int) { return program_word_after_pc(); }
void psxcpu_device::setcp3cr(int, u32) { }

void psxcpu_device::lwc(int cop, int sr_cu)
{
	u32 const address = m_r[INS_RS(m_op)] + INS_SIMM(m_op);
	// Tested before the other checks because a match sets status bits in DCIC, and these are
	// recorded even if the instruction then ends in another exception. The trap itself comes last,
	// after the coprocessor and the address tests.
	bool const breakpoint = load_data_address_breakpoint(address);

	if (!(m_cp0r[CP0_SR] & u32(sr_cu)))
	{
		exception(EXC_CPU);
		return;
	}
	if (address & m_word_fault_mask)
	{
		load_bad_address(address);
		return;
	}
	if (breakpoint)
	{
		breakpoint_exception();
		return;
	}

	u32 const data = readword(address);
	if (m_berr)
	{
		load_bus_error_exception();
		return;
	}
	// pc moves first, so the GTE is given the address after this instruction; run_fast keeps the
	// same order. For coprocessors 0, 1 and 3 the word has been read from the bus, with any effect
	// that has, and is then dropped.
	advance_pc();
	if (cop == 2)
		m_gte.setcp2dr(m_pc, int(INS_RT(m_op)), data);
}

void psxcpu_device::swc(int cop, int sr_cu)
{
	u32 const address = m_r[INS_RS(m_op)] + INS_SIMM(m_op);
	bool const breakpoint = store_data_address_breakpoint(address);

	if (!(m_cp0r[CP0_SR] & u32(sr_cu)))
	{
		exception(EXC_CPU);
		return;
	}
	if (address & m_word_fault_mask)
	{
		store_bad_address(address);
		return;
	}

	u32 data;
	switch (cop)
	{
	case 0:
	{
		// the word the absent coprocessor 0 would have latched off the bus
		u32 where;
		// Chooses the word within 16-byte lines. With pc ending in 0 or c it is pc + 8, and with 4
		// or 8 the last word of pc's line: 0x1000 gives 0x1008, 0x1004 gives 0x100c and 0x100c
		// gives 0x1014. When a taken branch waits, its target decides instead.
		if (m_delayr == DELAY_BRANCH_TAKEN)
			where = ((m_delayv & 0x0c) == 0x0c) ? m_delayv : m_delayv + 4;
		else
			where = (((m_pc & 0x0c) == 0) || ((m_pc & 0x0c) == 0x0c)) ? m_pc + 8 : (m_pc | 0x0c);
		data = m_data_cache->read_dword(where);
		break;
	}
	case 2:
		data = m_gte.getcp2dr(m_pc, int(INS_RT(m_op)));
		break;
	default:
		data = program_word_after_pc();
		break;
	}

	// The store is done even when a breakpoint matched; the trap follows it and comes before a bus
	// error.
	writeword(address, data);
	if (breakpoint)
		breakpoint_exception();
	else if (m_berr)
		store_bus_error_exception();
	else
		advance_pc();
}

// condition is the low bit of the rt field: 0 for branch on false, which is taken, and 1 for
// branch on true, which runs on. In both cases the latch gets a branch mark, so the next
// instruction counts as a delay slot.
void psxcpu_device::bc(int cop, int sr_cu, int condition)
{
	(void)cop;
	if (!(m_cp0r[CP0_SR] & u32(sr_cu)))
	{
		exception(EXC_CPU);
		return;
	}
	// every coprocessor condition reads false
	conditional_branch(!condition);
}


//**************************************************************************
//  BUS
//**************************************************************************

// The word paths go straight to the cache's bus words: a 32-bit access of
// this space is its native one, on the word that holds the address.
PSX_INLINE u32 psxcpu_device::readbyte(u32 address)
{
	// The isolated path returns the cache word shifted down with higher bytes still above the
	// wanted one, so callers must narrow the result, as lb does with s8 and lbu with 0xff.
	if (m_bus_connected) [[likely]]
		return m_data_cache->read_byte(address);
	return cache_readword(address) >> ((address & 3) * 8);
}

PSX_INLINE u32 psxcpu_device::readhalf(u32 address)
{
	if (m_bus_connected) [[likely]]
		return m_data_cache->read_word(address);
	return cache_readword(address) >> ((address & 2) * 8);
}

PSX_INLINE u32 psxcpu_device::readword(u32 address)
{
	if (m_bus_connected) [[likely]]
		return m_data_cache->read_native(address & ~3U);
	return cache_readword(address);
}

u32 psxcpu_device::log_readbyte(u32 address)
{
	return readbyte(address);
}

u32 psxcpu_device::log_readword(u32 address)
{
	return readword(address);
}

PSX_INLINE u32 psxcpu_device::readword_masked(u32 address, u32 mask)
{
	// The mask tells the memory system which byte lanes are wanted, which matters to device
	// handlers. The isolated path returns the whole word; lwl and lwr shift the unwanted bytes
	// out, so both give the same result.
	if (m_bus_connected) [[likely]]
		return m_data_cache->read_native(address & ~3U, mask);
	return cache_readword(address);
}

PSX_INLINE void psxcpu_device::writeword(u32 address, u32 data)
{
	if (m_bus_connected) [[likely]]
		m_data_cache->write_native(address & ~3U, data);
	else
		cache_writeword(address, data);
}

PSX_INLINE void psxcpu_device::writeword_masked(u32 address, u32 data, u32 mask)
{
	// On the bus only the lanes in the mask change. With the cache isolated the mask is not used
	// and the whole shifted word is stored.
	if (m_bus_connected) [[likely]]
		m_data_cache->write_native(address & ~3U, data, mask);
	else
		cache_writeword(address, data);
}

// What a load sees while the cache is isolated, depending on the control register. There are 256
// tags, one for each 16-byte line, picked by address bits 4-11. The tag test comes first, then the
// invalidate mode, which reads 0, then the contents.
u32 psxcpu_device::cache_readword(u32 address)
{
	u32 const tag = m_icacheTag[(address >> 4) & 0xff];
	if (m_biu & BIU_TAG_TEST)
	{
		if (!(m_biu & BIU_ICACHE_ENABLE))
			return 0;
		// Returns the tag's low four bits, with bit 4 added if the upper 20 bits of the address
		// match. For tag 0x80010005 an address in 0x80010000-0x8001000f reads 0x15; 0x80020000
		// uses the same tag entry, does not match and reads 5.
		u32 result = tag & 0xf;
		if ((address & 0xfffff000) == (tag & 0xfffff000))
			result |= 0x10;
		return result;
	}
	if (m_biu & BIU_INVALIDATE)
		return 0;

	// With both caches enabled their words are combined by OR. The instruction cache is indexed
	// over 4 KB, the data cache over 1 KB, so the latter repeats four times in the same range.
	u32 result = 0;
	if (m_biu & BIU_ICACHE_ENABLE)
		result |= m_icache[(address >> 2) & 0x3ff];
	if (m_biu & BIU_DCACHE_ENABLE)
		result |= m_dcache[(address >> 2) & 0xff];
	return result;
}

void psxcpu_device::cache_writeword(u32 address, u32 data)
{
	u32 &tag = m_icacheTag[(address >> 4) & 0xff];
	if (m_biu & BIU_TAG_TEST)
	{
		// A tag-test write sets the upper 20 bits from the address and the low four from the data;
		// the cached words don't change. The invalidate mode below does the same with the low four
		// bits cleared.
		if (m_biu & BIU_ICACHE_ENABLE)
			tag = (address & 0xfffff000) | (data & 0xf);
		return;
	}
	if (m_biu & BIU_INVALIDATE)
	{
		if (m_biu & BIU_ICACHE_ENABLE)
			tag = address & 0xfffff000;
		return;
	}
	if (m_biu & BIU_ICACHE_ENABLE)
		m_icache[(address >> 2) & 0x3ff] = data;
	if (m_biu & BIU_DCACHE_ENABLE)
		m_dcache[(address >> 2) & 0xff] = data;
}

void psxcpu_device::install_berr(offs_t start, offs_t end)
{
	// Reads from the range then give 0 and set m_berr, and writes set it too; the instruction that
	// made the access tests the flag afterwards and raises the exception.
	m_program->install_readwrite_handler(start, end, m_berr_read, m_berr_write);
}

// Maps the scratchpad in one of three ways. Without the decode bit reads and writes are bus
// errors; with decode and data cache it is plain memory; with decode alone reads are bus errors
// while writes are quietly ignored.
void psxcpu_device::update_scratchpad()
{
	if (!(m_biu & BIU_SCRATCHPAD_DECODE))
	{
		install_berr(SCRATCHPAD_START, SCRATCHPAD_END);
	}
	else if (m_biu & BIU_DCACHE_ENABLE)
	{
		// The memory is m_dcache itself, the array that isolated accesses use, so what is written
		// one way is seen the other way.
		m_program->install_ram_generic(SCRATCHPAD_START, SCRATCHPAD_END, 0, read_or_write::READWRITE, m_dcache.get());
	}
	else
	{
		m_program->install_read_handler(SCRATCHPAD_START, SCRATCHPAD_END, 0, 0, 0, m_berr_read);
		m_program->unmap_generic(SCRATCHPAD_START, SCRATCHPAD_END, 0, read_or_write::WRITE, true);
	}
}

void psxcpu_device::update_ram_config()
{
	// Remembered so that device_post_load can tell whether the loaded configuration needs the
	// windows installed again.
	m_installed_ram_window = (m_ram_config >> 8) & 0xf;
	u32 const window = ram_window_bytes(m_installed_ram_window);
	// RAM smaller than the window repeats to fill it: 2 MB in an 8 MB window appears at 0,
	// 0x200000, 0x400000 and 0x600000 of each segment. Copies are whole words. A size of 0 must
	// skip the loop below, which would otherwise not move on.
	u32 const copy = std::min(window, m_ram_bytes) & ~3U;

	if (copy)
	{
		u8 *const base = m_ram->pointer();
		for (u32 offset = 0; offset < window; offset += copy)
		{
			for (u32 segment : { 0x00000000U, 0x80000000U, 0xa0000000U })
				m_program->install_ram_generic(segment + offset, segment + offset + copy - 1, 0, read_or_write::READWRITE, base);
		}
	}

	// What is left between the window and the expansion space at 0x1f000000 gives bus errors, in
	// each of the three segments. With a window of 0 that is the whole range.
	install_berr(window, 0x1effffff);
	install_berr(0x80000000 + window, 0x9effffff);
	install_berr(0xa0000000 + window, 0xbeffffff);
}

// Windows under one bus word (n = 0 and 1) act as n = 2, and a last copy
// past the ROM area is cut at its end.
void psxcpu_device::update_rom_config()
{
	// The field is an exponent: 0x13 gives a window of 512 KB. The window is limited to the 4 MB
	// ROM area, so any exponent from 22 up means the full area.
	u32 const n = std::max<u32>((m_rom_config >> 16) & 0x1f, 2);
	u32 const limit = std::min<u32>(u32(1) << n, ROM_AREA_BYTES);

	u32 size = 0;
	u8 *base = nullptr;
	if (m_rom && m_rom->base())
	{
		size = m_rom->bytes();
		base = m_rom->base();
	}
	else if (!m_rom_missing_logged)
	{
		logerror("no \"rom\" region: the ROM window holds no copies\n");
		m_rom_missing_logged = true;
	}

	// A ROM shorter than the window repeats through it. Without a ROM, or with one under four
	// bytes, copy is 0 and nothing is installed, which also keeps the loop from running forever.
	// The copies are installed for reading only.
	u32 const copy = std::min(limit, size) & ~3U;
	if (copy)
	{
		for (u32 offset = 0; offset < limit; offset += copy)
		{
			u32 const last = std::min(offset + copy, ROM_AREA_BYTES) - 1;
			for (u32 segment : { 0x1fc00000U, 0x9fc00000U, 0xbfc00000U })
				m_program->install_ram_generic(segment + offset, segment + last, 0, read_or_write::READ, base);
		}
	}

	// A window that fills the area leaves nothing to cover, and the first range below would start
	// at 0x20000000, past its own end.
	if ((u32(1) << n) >= ROM_AREA_BYTES || m_disable_rom_berr)
		return;

	install_berr(0x1fc00000 + limit, 0x1fffffff);
	install_berr(0x9fc00000 + limit, 0x9fffffff);
	install_berr(0xbfc00000 + limit, 0xbfffffff);
}

u32 psxcpu_device::berr_r(address_space &, offs_t, u32)
{
	// An access made without side effects, such as a debugger's look at memory, must not leave a
	// bus error behind for the running program.
	if (!machine().side_effects_disabled())
		m_berr = 1;
	return 0;
}

void psxcpu_device::berr_w(address_space &, offs_t, u32, u32)
{
	if (!machine().side_effects_disabled())
		m_berr = 1;
}

u32 psxcpu_device::biu_r(address_space &, offs_t, u32)
{
	return m_biu;
}

void psxcpu_device::biu_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	// Only the bits the access really writes count as changed. Mapping the scratchpad again is
	// costly work for the memory system, so it is done only when one of the two bits that decide
	// the mapping flips.
	u32 const changed = (m_biu ^ data) & mem_mask;
	m_biu = (m_biu & ~mem_mask) | (data & mem_mask);
	if (changed & (BIU_SCRATCHPAD_DECODE | BIU_DCACHE_ENABLE))
		update_scratchpad();
}

u32 psxcpu_device::ram_config_r(address_space &, offs_t, u32)
{
	return m_ram_config;
}

void psxcpu_device::ram_config_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	u32 const changed = (m_ram_config ^ data) & mem_mask;
	m_ram_config = (m_ram_config & ~mem_mask) | (data & mem_mask);
	if (changed & 0xff00)
		update_ram_config();
}

u32 psxcpu_device::rom_config_r(address_space &, offs_t, u32)
{
	return m_rom_config;
}

void psxcpu_device::rom_config_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	u32 const changed = (m_rom_config ^ data) & mem_mask;
	m_rom_config = (m_rom_config & ~mem_mask) | (data & mem_mask);
	if (changed & 0x001f0000)
		update_rom_config();
}

u32 psxcpu_device::exp_base_r(address_space &, offs_t, u32)
{
	return m_exp_base;
}

void psxcpu_device::exp_base_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	m_exp_base = (m_exp_base & ~mem_mask) | (data & mem_mask);
	// The base's top byte is fixed, so it stays in the expansion area: a write of 0x80001000 reads
	// back as 0x1f001000.
	m_exp_base = (m_exp_base & 0x00ffffff) | 0x1f000000;
}

u32 psxcpu_device::exp_config_r(address_space &, offs_t, u32)
{
	return m_exp_config;
}

void psxcpu_device::exp_config_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	m_exp_config = (m_exp_config & ~mem_mask) | (data & mem_mask);
	// Bits 21-23, 28 and 30 can't be set and read back as 0.
	m_exp_config &= 0xaf1fffff;
}

u32 psxcpu_device::com_delay_r(address_space &, offs_t, u32)
{
	return m_com_delay;
}

void psxcpu_device::com_delay_w(address_space &, offs_t, u32 data, u32 mem_mask)
{
	m_com_delay = (m_com_delay & ~mem_mask) | (data & mem_mask);
}


//**************************************************************************
//  EXECUTION
//**************************************************************************

// A load: the read breakpoint, the fault (its address error wins over a
// breakpoint trap), the read, then a bus error or the delayed write to rt.
template <typename Read>
PSX_INLINE void psxcpu_device::data_load(u32 address, u32 fault, u32 breakpoint_address, Read &&read)
{
	// Evaluated before the fault is looked at, since a match sets DCIC status bits even when the
	// address error is then taken. breakpoint_address is the address itself except for lwl, which
	// passes the aligned one; the error reports the address as computed.
	bool const breakpoint = load_data_address_breakpoint(breakpoint_address);
	if (fault) [[unlikely]]
	{
		load_bad_address(address);
		return;
	}
	if (breakpoint) [[unlikely]]
	{
		breakpoint_exception();
		return;
	}
	// The read is a callable so that it runs only after both checks have passed; a device must not
	// see an access that faults. m_berr is set by the bus error handlers during this call.
	u32 const data = read();
	if (m_berr) [[unlikely]]
		load_bus_error_exception();
	else
		delayed_load(INS_RT(m_op), data);
}

// A store: the write breakpoint, the fault, the write, then the trap (whose
// store has been done) or a bus error.
template <typename Write>
PSX_INLINE void psxcpu_device::data_store(u32 address, u32 fault, u32 breakpoint_address, Write &&write)
{
	bool const breakpoint = store_data_address_breakpoint(breakpoint_address);
	if (fault) [[unlikely]]
	{
		store_bad_address(address);
		return;
	}
	write();
	if (breakpoint) [[unlikely]]
		breakpoint_exception();
	else if (m_berr) [[unlikely]]
		store_bus_error_exception();
	else
		advance_pc();
}

// Runs the instruction in m_op, with m_pc at its address. Each path must either move pc exactly
// once, through advance_pc or a helper that calls it, or enter an exception, which sets pc itself.
// Doing both would skip an instruction, and doing neither would repeat one.
PSX_INLINE void psxcpu_device::execute_one()
{
	u32 const op = m_op;
	switch (INS_OP(op))
	{
	case 0x00: // SPECIAL
		switch (INS_FUNCT(op))
		{
		case 0x00: load(INS_RD(op), m_r[INS_RT(op)] << INS_SHAMT(op)); break;
		case 0x02: load(INS_RD(op), m_r[INS_RT(op)] >> INS_SHAMT(op)); break;
		case 0x03: load(INS_RD(op), u32(s32(m_r[INS_RT(op)]) >> INS_SHAMT(op))); break;
		case 0x04: load(INS_RD(op), m_r[INS_RT(op)] << (m_r[INS_RS(op)] & 31)); break;
		case 0x06: load(INS_RD(op), m_r[INS_RT(op)] >> (m_r[INS_RS(op)] & 31)); break;
		case 0x07: load(INS_RD(op), u32(s32(m_r[INS_RT(op)]) >> (m_r[INS_RS(op)] & 31))); break;

		case 0x08: // jr
			branch(m_r[INS_RS(op)]);
			break;

		case 0x09: // jalr
		{
			// The target is read before the link is written, so rd and rs may be the same
			// register. After the advance m_pc is the delay slot, so the link is the address after
			// it: a jalr at 0x1000 stores 0x1008.
			u32 const target = m_r[INS_RS(op)];
			advance_pc();
			if (INS_RD(op))
				m_r[INS_RD(op)] = m_pc + 4;
			m_delayr = DELAY_BRANCH_TAKEN;
			m_delayv = target;
			break;
		}

		case 0x0c:
			if (m_bios_logging) [[unlikely]]
				log_syscall();
			exception(EXC_SYS);
			break;
		case 0x0d: exception(EXC_BP); break;

		case 0x10: // mfhi
			load(INS_RD(op), get_hi());
			break;
		case 0x11: funct_mthi(); advance_pc(); break;
		case 0x12: // mflo
			load(INS_RD(op), get_lo());
			break;
		case 0x13: funct_mtlo(); advance_pc(); break;
		case 0x18: funct_mult(); advance_pc(); break;
		case 0x19: funct_multu(); advance_pc(); break;
		case 0x1a: funct_div(); advance_pc(); break;
		case 0x1b: funct_divu(); advance_pc(); break;

		case 0x20: // add
		{
			u32 const a = m_r[INS_RS(op)];
			u32 const b = m_r[INS_RT(op)];
			u32 const result = a + b;
			// A sum overflows when both operands have the same sign and the result has the other.
			// 0x7fffffff + 1 gives 0x80000000 and is caught; 0x7fffffff + 0xffffffff has operands
			// of different signs and can't overflow. On overflow rd is not written.
			if (~(a ^ b) & (a ^ result) & 0x80000000)
				exception(EXC_OVF);
			else
				load(INS_RD(op), result);
			break;
		}
		case 0x21: load(INS_RD(op), m_r[INS_RS(op)] + m_r[INS_RT(op)]); break;
		case 0x22: // sub
		{
			u32 const a = m_r[INS_RS(op)];
			u32 const b = m_r[INS_RT(op)];
			u32 const result = a - b;
			// A difference overflows when the signs differ and the result's sign is not that of
			// the first operand, as in 0x80000000 - 1 = 0x7fffffff.
			if ((a ^ b) & (a ^ result) & 0x80000000)
				exception(EXC_OVF);
			else
				load(INS_RD(op), result);
			break;
		}
		case 0x23: load(INS_RD(op), m_r[INS_RS(op)] - m_r[INS_RT(op)]); break;
		case 0x24: load(INS_RD(op), m_r[INS_RS(op)] & m_r[INS_RT(op)]); break;
		case 0x25: load(INS_RD(op), m_r[INS_RS(op)] | m_r[INS_RT(op)]); break;
		case 0x26: load(INS_RD(op), m_r[INS_RS(op)] ^ m_r[INS_RT(op)]); break;
		case 0x27: load(INS_RD(op), ~(m_r[INS_RS(op)] | m_r[INS_RT(op)])); break;
		case 0x2a: load(INS_RD(op), s32(m_r[INS_RS(op)]) < s32(m_r[INS_RT(op)]) ? 1 : 0); break;
		case 0x2b: load(INS_RD(op), m_r[INS_RS(op)] < m_r[INS_RT(op)] ? 1 : 0); break;

		default:
			exception(EXC_RI);
			break;
		}
		break;

	case 0x01: // REGIMM
	{
		u32 const rs = m_r[INS_RS(op)];
		// Bit 16 alone picks between the two conditions, so rt values that MIPS does not define
		// act as bltz or bgez too.
		bool const taken = (op & 0x00010000) ? (s32(rs) >= 0) : (s32(rs) < 0);
		// rt values 0x10 and 0x11 also link. r31 is written whether or not the branch is taken,
		// and after rs has been read, so r31 can serve as the tested register.
		if ((INS_RT(op) & 0x1e) == 0x10)
		{
			conditional_branch(taken);
			m_r[31] = m_pc + 4;
		}
		else
		{
			conditional_branch(taken);
		}
		break;
	}

	case 0x02: // j
		unconditional_branch();
		break;

	case 0x03: // jal
		unconditional_branch();
		m_r[31] = m_pc + 4;
		break;

	case 0x04: conditional_branch(m_r[INS_RS(op)] == m_r[INS_RT(op)]); break;
	case 0x05: conditional_branch(m_r[INS_RS(op)] != m_r[INS_RT(op)]); break;
	// MIPS I decides blez and bgtz on rs alone, whatever the rt field holds
	case 0x06: conditional_branch(s32(m_r[INS_RS(op)]) <= 0); break;
	case 0x07: conditional_branch(s32(m_r[INS_RS(op)]) > 0); break;

	case 0x08: // addi
	{
		u32 const a = m_r[INS_RS(op)];
		u32 const b = INS_SIMM(op);
		u32 const result = a + b;
		if (~(a ^ b) & (a ^ result) & 0x80000000)
			exception(EXC_OVF);
		else
			load(INS_RT(op), result);
		break;
	}
	case 0x09: load(INS_RT(op), m_r[INS_RS(op)] + INS_SIMM(op)); break;
	case 0x0a: load(INS_RT(op), s32(m_r[INS_RS(op)]) < s32(INS_SIMM(op)) ? 1 : 0); break;
	// The immediate is sign-extended and then compared unsigned: 0xffff stands for 0xffffffff, so
	// any other value of rs is below it.
	case 0x0b: load(INS_RT(op), m_r[INS_RS(op)] < INS_SIMM(op) ? 1 : 0); break;
	case 0x0c: load(INS_RT(op), m_r[INS_RS(op)] & INS_IMM(op)); break;
	case 0x0d: load(INS_RT(op), m_r[INS_RS(op)] | INS_IMM(op)); break;
	case 0x0e: load(INS_RT(op), m_r[INS_RS(op)] ^ INS_IMM(op)); break;
	case 0x0f: load(INS_RT(op), INS_IMM(op) << 16); break;

	case 0x10: // COP0
		switch (INS_RS(op))
		{
		case 0x00: // mfc0
		{
			u32 const rd = INS_RD(op);
			// The tests run in this order on purpose: a reserved register is an exception even in
			// user mode, numbers from 16 up do nothing and leave rt alone, and only the rest
			// depends on the right to use coprocessor 0. cop0_usable raises its own exception, so
			// no else is needed.
			if (cp0_reserved(rd))
				exception(EXC_RI);
			else if (rd >= 16)
				advance_pc();
			else if (cop0_usable())
				delayed_load(INS_RT(op), m_cp0r[rd]);
			break;
		}
		case 0x02: // cfc0
		case 0x06: // ctc0
			exception(EXC_RI);
			break;
		case 0x04: // mtc0
		{
			u32 const rd = INS_RD(op);
			if (cp0_reserved(rd))
			{
				exception(EXC_RI);
			}
			else if (rd >= 16)
			{
				advance_pc();
			}
			else if (cop0_usable())
			{
				// The new value is formed before pc moves, while rt still has the contents this
				// instruction should see. The register is written and its effects applied after
				// the move, because update_cop0 may take an interrupt at once and EPC must then
				// name the next instruction.
				u32 const mask = mtc0_writemask[rd];
				u32 const value = (m_r[INS_RT(op)] & mask) | (m_cp0r[rd] & ~mask);
				advance_pc();
				m_cp0r[rd] = value;
				update_cop0(int(rd));
			}
			break;
		}
		case 0x08:
		case 0x0c:
			bc(0, SR_CU0, int(INS_RT(op) & 1));
			break;
		case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
		case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
			switch (op & 0x1f)
			{
			// The TLB instructions of MIPS; like the registers that go with them, they count as
			// reserved here.
			case 0x01: case 0x02: case 0x06: case 0x08:
				exception(EXC_RI);
				break;
			case 0x10: // rfe
				if (cop0_usable())
				{
					advance_pc();
					u32 &sr = m_cp0r[CP0_SR];
					// Undoes the push of common_exception: low bits 0x0c become 0x03 again. The
					// oldest pair, bits 4-5, is copied down and also stays where it is. pc has
					// already moved, since restoring the enable bit can start an interrupt right
					// away.
					sr = (sr & ~0x0fU) | ((sr >> 2) & 0x0f);
					update_cop0(CP0_SR);
				}
				break;
			default:
				advance_pc();
				break;
			}
			break;
		default:
			advance_pc();
			break;
		}
		break;

	case 0x11: // COP1
	case 0x13: // COP3
	{
		u32 const usable = (INS_OP(op) == 0x11) ? SR_CU1 : SR_CU3;
		if (!(m_cp0r[CP0_SR] & usable))
		{
			exception(EXC_CPU);
			break;
		}
		switch (INS_RS(op))
		{
		case 0x00: // mfc1, mfc3
		case 0x02: // cfc1, cfc3
			delayed_load(INS_RT(op), program_word_after_pc());
			break;
		case 0x08:
		case 0x0c:
			bc(int(INS_OP(op) & 3), int(usable), int(INS_RT(op) & 1));
			break;
		default:
			advance_pc();
			break;
		}
		break;
	}

	case 0x12: // COP2
		if (!(m_cp0r[CP0_SR] & SR_CU2))
		{
			exception(EXC_CPU);
			break;
		}
		switch (INS_RS(op))
		{
		case 0x00: delayed_load(INS_RT(op), m_gte.getcp2dr(m_pc, int(INS_RD(op)))); break;
		case 0x02: delayed_load(INS_RT(op), m_gte.getcp2cr(m_pc, int(INS_RD(op)))); break;
		case 0x04: m_gte.setcp2dr(m_pc, int(INS_RD(op)), m_r[INS_RT(op)]); advance_pc(); break;
		case 0x06: m_gte.setcp2cr(m_pc, int(INS_RD(op)), m_r[INS_RT(op)]); advance_pc(); break;
		case 0x08:
		case 0x0c:
			bc(2, SR_CU2, int(INS_RT(op) & 1));
			break;
		case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
		case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
			// On false the debugger is stopped, but the instruction still counts as done and pc
			// moves on.
			if (!m_gte.docop2(m_pc, int(INS_COFUN(op))))
				stop();
			advance_pc();
			break;
		default:
			advance_pc();
			break;
		}
		break;

	case 0x20: // lb
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_byte_fault_mask, address, [this, address] { return u32(s32(s8(readbyte(address)))); });
		break;
	}

	case 0x21: // lh
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_half_fault_mask, address, [this, address] { return u32(s32(s16(readhalf(address)))); });
		break;
	}

	case 0x22: // lwl
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		u32 const aligned = address & ~3U;
		data_load(address, aligned & m_byte_fault_mask, aligned, [this, address, aligned]
		{
			// Keeps the low bytes of rt and fills the upper ones from memory. With rt =
			// 0x11223344, a memory word of 0xaabbccdd and an address ending in 1 the result is
			// 0xccdd3344. An address ending in 3 loads the whole word.
			u32 const old = get_register_from_pipeline(INS_RT(m_op));
			switch (address & 3)
			{
			case 0: return (old & 0x00ffffff) | (readword_masked(aligned, 0x000000ff) << 24);
			case 1: return (old & 0x0000ffff) | (readword_masked(aligned, 0x0000ffff) << 16);
			case 2: return (old & 0x000000ff) | (readword_masked(aligned, 0x00ffffff) << 8);
			default: return readword(aligned);
			}
		});
		break;
	}

	case 0x23: // lw
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_word_fault_mask, address, [this, address] { return readword(address); });
		break;
	}

	case 0x24: // lbu
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_byte_fault_mask, address, [this, address] { return readbyte(address) & 0xff; });
		break;
	}

	case 0x25: // lhu
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_half_fault_mask, address, [this, address] { return readhalf(address) & 0xffff; });
		break;
	}

	case 0x26: // lwr
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_load(address, address & m_byte_fault_mask, address, [this, address]
		{
			// The other half of an unaligned load: the low bytes come from memory and the upper
			// ones are kept. With the same rt and memory word, an address ending in 2 gives
			// 0x1122aabb. lwl at address + 3 and lwr at address together load the word at any
			// address.
			u32 const old = get_register_from_pipeline(INS_RT(m_op));
			switch (address & 3)
			{
			case 0: return readword(address);
			case 1: return (old & 0xff000000) | (readword_masked(address, 0xffffff00) >> 8);
			case 2: return (old & 0xffff0000) | (readword_masked(address, 0xffff0000) >> 16);
			default: return (old & 0xffffff00) | (readword_masked(address, 0xff000000) >> 24);
			}
		});
		break;
	}

	case 0x28: // sb
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_store(address, address & m_byte_fault_mask, address, [this, address, op]
		{
			// The byte moves to its lane in the little-endian word: at an address ending in 2 it
			// is shifted by 16 and written with mask 0x00ff0000. rt is read from m_r, so a load
			// still waiting in the latch is not seen.
			u32 const shift = (address & 3) * 8;
			writeword_masked(address, m_r[INS_RT(op)] << shift, 0xffU << shift);
		});
		break;
	}

	case 0x29: // sh
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_store(address, address & m_half_fault_mask, address, [this, address, op]
		{
			u32 const shift = (address & 2) * 8;
			writeword_masked(address, m_r[INS_RT(op)] << shift, 0xffffU << shift);
		});
		break;
	}

	case 0x2a: // swl
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		u32 const aligned = address & ~3U;
		data_store(address, aligned & m_byte_fault_mask, aligned, [this, address, aligned, op]
		{
			// Stores the upper bytes of rt at the low end of the word. With rt = 0x11223344, a
			// memory word of 0xaabbccdd and an address ending in 1, memory becomes 0xaabb1122.
			u32 const value = m_r[INS_RT(op)];
			switch (address & 3)
			{
			case 0: writeword_masked(aligned, value >> 24, 0x000000ff); break;
			case 1: writeword_masked(aligned, value >> 16, 0x0000ffff); break;
			case 2: writeword_masked(aligned, value >> 8, 0x00ffffff); break;
			default: writeword(aligned, value); break;
			}
		});
		break;
	}

	case 0x2b: // sw
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_store(address, address & m_word_fault_mask, address, [this, address, op] { writeword(address, m_r[INS_RT(op)]); });
		break;
	}

	case 0x2e: // swr
	{
		u32 const address = m_r[INS_RS(op)] + INS_SIMM(op);
		data_store(address, address & m_byte_fault_mask, address, [this, address, op]
		{
			// Stores the low bytes of rt at the upper end of the word. With the same values and an
			// address ending in 1, memory becomes 0x223344dd.
			u32 const value = m_r[INS_RT(op)];
			switch (address & 3)
			{
			case 0: writeword(address, value); break;
			case 1: writeword_masked(address, value << 8, 0xffffff00); break;
			case 2: writeword_masked(address, value << 16, 0xffff0000); break;
			default: writeword_masked(address, value << 24, 0xff000000); break;
			}
		});
		break;
	}

	case 0x30: lwc(0, SR_CU0); break;
	case 0x31: lwc(1, SR_CU1); break;
	case 0x32: lwc(2, SR_CU2); break;
	case 0x33: lwc(3, SR_CU3); break;
	case 0x38: swc(0, SR_CU0); break;
	case 0x39: swc(1, SR_CU1); break;
	case 0x3a: swc(2, SR_CU2); break;
	case 0x3b: swc(3, SR_CU3); break;

	default:
		// The debugger is stopped before the exception changes pc, so it shows the instruction at
		// fault.
		logerror("%08x: unknown opcode %08x\n", m_pc, op);
		stop();
		exception(EXC_RI);
		break;
	}
}

PSX_INLINE bool psxcpu_device::debug_hooked() const
{
	return (*m_debug_flags & DEBUG_FLAG_CALL_HOOK) && debug();
}

// With the debugger running and nothing to check but the breakpoints'
// addresses, its hook needs only the running case, which the loop makes
// itself.
PSX_INLINE bool psxcpu_device::slow_path_needed() const
{
	// run_fast tests this at its start, after each trip through the members and between checked
	// passes, not for each instruction. That is enough because the instructions it runs in place
	// change none of these conditions. A new condition that they could change would need a test of
	// its own there.
	return (debug_hooked() && !debug()->instruction_hook_running_only())
			|| m_bios_logging || (m_cp0r[CP0_DCIC] & DCIC_MASTER_ENABLE)
			|| (m_byte_fault_mask != KERNEL_BYTE_FAULT_MASK) || (m_half_fault_mask != KERNEL_HALF_FAULT_MASK)
			|| (m_word_fault_mask != KERNEL_WORD_FAULT_MASK) || !m_bus_connected || m_berr;
}

// A whole pass through the members with every test: the path of hooks,
// logging, breakpoints, user mode, cache isolation and anything the loop's
// direct fetch does not reach.
PSX_INLINE void psxcpu_device::execute_checked()
{
	if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK) [[unlikely]]
		debugger_instruction_hook();
	if (m_bios_logging) [[unlikely]]
		log_bioscall();

	// A misaligned pc wins over the breakpoint, though the match has by then been recorded in
	// DCIC.
	if (program_counter_breakpoint()) [[unlikely]]
	{
		if (m_pc & m_word_fault_mask)
			load_bad_address(m_pc);
		else
			breakpoint_exception();
	}
	else if (m_pc & m_word_fault_mask) [[unlikely]]
	{
		load_bad_address(m_pc);
	}
	else
	{
		// The fetch may hit a range that answers with bus errors; the word read is then no
		// instruction, and only the exception is taken.
		m_op = m_fetch_cache->read_native(m_pc);
		if (m_berr) [[unlikely]]
			fetch_bus_error_exception();
		else
			execute_one();
	}
}

// Kept out of line so that run_fast, which has its own copies of the common handlers, does not
// also take in this whole switch.
[[gnu::noinline]] void psxcpu_device::execute_one_outside()
{
	execute_one();
}

// checked passes until the counter runs out or nothing needs them
[[gnu::noinline]] void psxcpu_device::run_checked()
{
	// At least one pass is made even if nothing asks for it: run_fast also comes here when pc is
	// misaligned or not in plain memory, and going straight back would bring it to the same place.
	// Each pass costs one cycle, as in the fast loop.
	do
	{
		execute_checked();
	}
	while ((--m_cycles_left > 0) && slow_path_needed());
}

// Every plain-memory leaf of the program space, neighbours in the same
// storage merged; taps, banks and devices stay with the memory system.
void psxcpu_device::rebuild_host_windows()
{
	using read_leaf = handler_entry_read<2, 0, ENDIANNESS_LITTLE>;
	using write_leaf = handler_entry_write<2, 0, ENDIANNESS_LITTLE>;

	m_program->dump_maps(m_read_map, m_write_map);
	auto collect = [] (const std::vector<memory_entry> &map, std::vector<host_window> &windows, auto leaf_type)
	{
		using leaf = typename decltype(leaf_type)::type;
		windows.clear();
		for (const memory_entry &entry : map)
		{
			// the loop's offsets must stay below a quarter of the space
			if ((entry.end < entry.start) || ((entry.end - entry.start) >= 0x10000000))
				continue;
			// Null for anything that is not plain memory, and such ranges get no window.
			u32 *const words = emu::detail::memory_window_words(static_cast<const leaf *>(entry.entry), entry.start, entry.end);
			if (!words)
				continue;
			u32 const bytes = entry.end - entry.start + 1;
			if (!windows.empty())
			{
				host_window &last = windows.back();
				// Ranges merge only if they follow each other both in the address space and in
				// host memory. Repeated copies of RAM stay apart, since each one starts again at
				// the same host address. The sum is kept below 0x10000000 bytes like the single
				// ranges.
				if ((last.start + last.bytes == entry.start) && (last.words + (last.bytes >> 2) == words) && (last.bytes + bytes < 0x10000000))
				{
					last.bytes += bytes;
					continue;
				}
			}
			windows.push_back(host_window{ entry.start, bytes, words });
		}
	};
	collect(m_read_map, m_read_windows, std::type_identity<read_leaf>());
	collect(m_write_map, m_write_windows, std::type_identity<write_leaf>());
	m_host_windows_stale = false;
}

// Returns the window that holds the address, or null if it is not plain memory. The pointer goes
// into a vector that the next rebuild fills anew, so callers copy the window at once instead of
// keeping the pointer.
const psxcpu_device::host_window *psxcpu_device::find_host_window(const std::vector<host_window> &windows, u32 address)
{
	if (m_host_windows_stale)
		rebuild_host_windows();
	for (const host_window &window : windows)
	{
		if (window.holds(address))
			return &window;
	}
	return nullptr;
}

// the word behind a data address from its first window or the miss path;
// what is not plain memory goes through the members
#define PSX_DATA_WORD(type, name, window, miss, address) \
	type *name; \
	if (window.holds(address)) [[likely]] \
		name = &window.word(address); \
	else if (!(name = miss(address))) [[unlikely]] \
		goto other;

// the same for a whole-word access at rs + offset, which must be aligned
#define PSX_ALIGNED_WORD(type, name, window, miss) \
	u32 const address = r[INS_RS(op)] + INS_SIMM(op); \
	if (address & KERNEL_WORD_FAULT_MASK) [[unlikely]] \
		goto other; \
	PSX_DATA_WORD(type, name, window, miss, address)

// The dispatch: a table of label addresses where the compiler takes them,
// else a switch; both run the same handler bodies below.
#if defined(__GNUC__) && !defined(VEXO_PSX_SWITCH_DISPATCH)
#define PSX_THREADED 1
#else
#define PSX_THREADED 0
#endif

// the debugger's running case before each instruction fetched in place;
// anything more leaves for the checked path, the locals written back
#define PSX_DEBUG_RUNNING \
	if constexpr (Hooked) \
	{ \
		if (!debugger->instruction_hook_running(pc, cycles)) [[unlikely]] \
			goto slow_path; \
	}

#if PSX_THREADED
#define PSX_OP(table, n) table##_##n:
#define PSX_L(table, n) &&table##_##n
// One comparison tests both range and alignment. The rotation turns the byte distance into a word
// index and moves the two low bits to the top: from a window at 0x80000000, pc 0x80000010 gives
// index 4 and pc 0x80000012 gives 0x80000004, beyond any limit. A pc below the window wraps to a
// large distance and misses as well.
#define PSX_FETCH_DISPATCH \
	{ \
		u32 const fetch_offset = std::rotr(pc - fetch_start, 2); \
		if (fetch_offset >= fetch_limit) [[unlikely]] \
			goto fetch_miss; \
		op = fetch_words[fetch_offset]; \
		PSX_DEBUG_RUNNING \
		asm volatile("# %0" : : "i"(__LINE__)); \
		goto *s_primary[op >> 26]; \
	}
// every handler keeps its own dispatch jump, which the empty asm (a
// different one on each line) stops the compiler from merging into one
#define PSX_NEXT \
	{ \
		if (--cycles <= 0) [[unlikely]] \
			goto done; \
		PSX_FETCH_DISPATCH \
	}
#define PSX_BEGIN_PRIMARY next_fetch: PSX_FETCH_DISPATCH
#define PSX_BEGIN_SPECIAL goto *s_special[op & 63];
#define PSX_END_SPECIAL
#define PSX_END_PRIMARY
#else
#define PSX_OP(table, n) case n:
#define PSX_NEXT \
	{ \
		if (--cycles <= 0) [[unlikely]] \
			goto done; \
		continue; \
	}
// next_fetch lies inside the loop, so that the code after the handlers can jump back in without
// counting a cycle, while continue serves the handlers.
#define PSX_BEGIN_PRIMARY \
	for (;;) \
	{ \
	next_fetch: \
		{ \
			u32 const fetch_offset = std::rotr(pc - fetch_start, 2); \
			if (fetch_offset >= fetch_limit) [[unlikely]] \
				goto fetch_miss; \
			op = fetch_words[fetch_offset]; \
			PSX_DEBUG_RUNNING \
		} \
		switch (op >> 26) \
		{
#define PSX_BEGIN_SPECIAL switch (op & 63) {
#define PSX_END_SPECIAL default: goto other; } break;
#define PSX_END_PRIMARY default: goto other; } }
#endif

// The loop keeps the program counter, the latch, the instruction and the
// counter in locals and reads and writes plain memory in place. Whatever
// else an instruction needs (COP0, exceptions, devices, the debugger) goes
// through the members: the locals are written back first and read again
// after, since a device may raise an interrupt or end the slice. With the
// debugger's hook on, the running case goes before every instruction; a
// change of the hook's state reaches the loop when it reads the members
// again and sends it back here to the other loop.
void psxcpu_device::execute_run()
{
	// run_fast returns when the counter has run out or when the hook has been switched on or off;
	// in the second case the loop goes round and picks the other instance.
	do
	{
		if (debug_hooked())
			run_fast<true>();
		else
			run_fast<false>();
	}
	while (m_cycles_left > 0);
}

template <bool Hooked>
void psxcpu_device::run_fast()
{
#if PSX_THREADED
	// Indexed by the opcode. Entries that go to other are left to execute_one: COP0, coprocessors
	// 1 and 3, and opcodes it does not know. An entry here and its PSX_OP body have to be added or
	// removed together.
	static void *const s_primary[64] = {
		PSX_L(p, 0x00), PSX_L(p, 0x01), PSX_L(p, 0x02), PSX_L(p, 0x03), PSX_L(p, 0x04), PSX_L(p, 0x05), PSX_L(p, 0x06), PSX_L(p, 0x07),
		PSX_L(p, 0x08), PSX_L(p, 0x09), PSX_L(p, 0x0a), PSX_L(p, 0x0b), PSX_L(p, 0x0c), PSX_L(p, 0x0d), PSX_L(p, 0x0e), PSX_L(p, 0x0f),
		&&other, &&other, PSX_L(p, 0x12), &&other, &&other, &&other, &&other, &&other,
		&&other, &&other, &&other, &&other, &&other, &&other, &&other, &&other,
		PSX_L(p, 0x20), PSX_L(p, 0x21), PSX_L(p, 0x22), PSX_L(p, 0x23), PSX_L(p, 0x24), PSX_L(p, 0x25), PSX_L(p, 0x26), &&other,
		PSX_L(p, 0x28), PSX_L(p, 0x29), PSX_L(p, 0x2a), PSX_L(p, 0x2b), &&other, &&other, PSX_L(p, 0x2e), &&other,
		&&other, &&other, PSX_L(p, 0x32), &&other, &&other, &&other, &&other, &&other,
		&&other, &&other, PSX_L(p, 0x3a), &&other, &&other, &&other, &&other, &&other
	};
	// The same for the function field of SPECIAL. syscall (0x0c) and break (0x0d) go to other
	// because they raise exceptions.
	static void *const s_special[64] = {
		PSX_L(s, 0x00), &&other, PSX_L(s, 0x02), PSX_L(s, 0x03), PSX_L(s, 0x04), &&other, PSX_L(s, 0x06), PSX_L(s, 0x07),
		PSX_L(s, 0x08), PSX_L(s, 0x09), &&other, &&other, &&other, &&other, &&other, &&other,
		PSX_L(s, 0x10), PSX_L(s, 0x11), PSX_L(s, 0x12), PSX_L(s, 0x13), &&other, &&other, &&other, &&other,
		PSX_L(s, 0x18), PSX_L(s, 0x19), PSX_L(s, 0x1a), PSX_L(s, 0x1b), &&other, &&other, &&other, &&other,
		PSX_L(s, 0x20), PSX_L(s, 0x21), PSX_L(s, 0x22), PSX_L(s, 0x23), PSX_L(s, 0x24), PSX_L(s, 0x25), PSX_L(s, 0x26), PSX_L(s, 0x27),
		&&other, &&other, PSX_L(s, 0x2a), PSX_L(s, 0x2b), &&other, &&other, &&other, &&other,
		&&other, &&other, &&other, &&other, &&other, &&other, &&other, &&other,
		&&other, &&other, &&other, &&other, &&other, &&other, &&other, &&other
	};
#endif

	// The general registers are used in place, not copied, so spill and reload don't deal with
	// them; the same holds for HI, LO, COP0 and the GTE.
	u32 *const r = m_r;
	u32 pc = m_pc;
	u32 delayr = m_delayr;
	u32 delayv = m_delayv;
	u32 op = m_op;
	int cycles = m_cycles_left;
	[[maybe_unused]] device_debug *const debugger = Hooked ? debug() : nullptr;
	// Leaving is also needed when the hook's state no longer fits this instance, since Hooked is
	// fixed at compile time.
	bool slow = slow_path_needed() || (debug_hooked() != Hooked);

	// the code window (its length in words), the one before it, and two
	// windows each way for data
	u32 fetch_start = 1;
	// With a limit of 0 any pc misses, so the first fetch goes to fetch_miss and finds the real
	// window. Instructions are read from guest memory each time, not from a decoded copy, so code
	// that a program has just written is seen at once.
	u32 fetch_limit = 0;
	u32 *fetch_words = nullptr;
	host_window fetch_before, read0, read1, write0, write1;
	u32 generation = m_map_generation;

	auto spill = [&] () PSX_LAMBDA_INLINE
	{
		// Must come before any member that reads or changes pc, the latch, m_op or the counter,
		// with reload after it. Without the reload the next spill would undo what the member did,
		// such as entering an exception.
		m_pc = pc;
		m_delayr = delayr;
		m_delayv = delayv;
		m_op = op;
		m_cycles_left = cycles;
	};
	auto reload = [&] () PSX_LAMBDA_INLINE
	{
		pc = m_pc;
		delayr = m_delayr;
		delayv = m_delayv;
		op = m_op;
		cycles = m_cycles_left;
		// The memory map has changed, for instance through a write to the RAM configuration, so
		// the host pointers may be out of date. The windows are emptied and get filled again on
		// the next misses.
		if (m_map_generation != generation)
		{
			generation = m_map_generation;
			fetch_start = 1;
			fetch_limit = 0;
			fetch_before = read0 = read1 = write0 = write1 = host_window();
		}
		slow = slow_path_needed() || (debug_hooked() != Hooked);
	};

	// the pipeline helpers of the members, on the locals
	auto advance = [&] () PSX_LAMBDA_INLINE { latch_advance(pc, delayr, delayv, r); };
	auto load = [&] (u32 reg, u32 value) PSX_LAMBDA_INLINE
	{
		advance();
		if (reg)
			r[reg] = value;
	};
	auto delayed_load = [&] (u32 reg, u32 value) PSX_LAMBDA_INLINE { latch_delayed_load(pc, delayr, delayv, r, reg, value); };
	auto conditional_branch = [&] (bool taken) PSX_LAMBDA_INLINE { latch_conditional_branch(pc, delayr, delayv, r, op, taken); };
	auto unconditional_branch = [&] () PSX_LAMBDA_INLINE { latch_unconditional_branch(pc, delayr, delayv, r, op); };
	auto start_multiplier = [&] (u32 operation) PSX_LAMBDA_INLINE
	{
		// The same four codes and placeholders as in the funct_ methods: codes 3 and 4 are the
		// divisions, and only these clear HI at the start.
		m_multiplier_operation = operation;
		m_multiplier_operand1 = r[INS_RS(op)];
		m_multiplier_operand2 = r[INS_RT(op)];
		m_lo = m_multiplier_operand1;
		if (operation >= 3)
			m_hi = 0;
		advance();
	};

	// a data access outside the first window: the second, else the memory
	// system's plain leaves, else null for the members to handle
	auto read_miss = [&] (u32 address) PSX_LAMBDA_INLINE -> const u32 *
	{
		// Windows 0 and 1 are the two last used, with the most recent in front where the inline
		// test looks. A hit in the second swaps them; a new window replaces the second and then
		// moves to the front. On null neither changes.
		if (!read1.holds(address))
		{
			const host_window *const window = find_host_window(m_read_windows, address);
			if (!window)
				return nullptr;
			read1 = *window;
		}
		std::swap(read0, read1);
		return &read0.word(address);
	};
	auto write_miss = [&] (u32 address) PSX_LAMBDA_INLINE -> u32 *
	{
		// Stores have windows of their own because some memory can only be read: the ROM has a
		// read window but no write window, so a store to it goes to the members.
		if (!write1.holds(address))
		{
			const host_window *const window = find_host_window(m_write_windows, address);
			if (!window)
				return nullptr;
			write1 = *window;
		}
		std::swap(write0, write1);
		return &write0.word(address);
	};
	auto pipeline_register = [&] (u32 reg) PSX_LAMBDA_INLINE { return (delayr == reg) ? delayv : r[reg]; };

	if (slow)
		goto slow_path;

	PSX_BEGIN_PRIMARY

	PSX_OP(p, 0x00) // SPECIAL
		PSX_BEGIN_SPECIAL
		PSX_OP(s, 0x00) { load(INS_RD(op), r[INS_RT(op)] << INS_SHAMT(op)); PSX_NEXT }
		PSX_OP(s, 0x02) { load(INS_RD(op), r[INS_RT(op)] >> INS_SHAMT(op)); PSX_NEXT }
		PSX_OP(s, 0x03) { load(INS_RD(op), u32(s32(r[INS_RT(op)]) >> INS_SHAMT(op))); PSX_NEXT }
		PSX_OP(s, 0x04) { load(INS_RD(op), r[INS_RT(op)] << (r[INS_RS(op)] & 31)); PSX_NEXT }
		PSX_OP(s, 0x06) { load(INS_RD(op), r[INS_RT(op)] >> (r[INS_RS(op)] & 31)); PSX_NEXT }
		PSX_OP(s, 0x07) { load(INS_RD(op), u32(s32(r[INS_RT(op)]) >> (r[INS_RS(op)] & 31))); PSX_NEXT }
		PSX_OP(s, 0x08) // jr
		{
			u32 const target = r[INS_RS(op)];
			advance();
			delayr = DELAY_BRANCH_TAKEN;
			delayv = target;
			PSX_NEXT
		}
		PSX_OP(s, 0x09) // jalr
		{
			u32 const target = r[INS_RS(op)];
			advance();
			if (INS_RD(op))
				r[INS_RD(op)] = pc + 4;
			delayr = DELAY_BRANCH_TAKEN;
			delayv = target;
			PSX_NEXT
		}
		PSX_OP(s, 0x10) { load(INS_RD(op), get_hi()); PSX_NEXT }
		PSX_OP(s, 0x11)
		{
			m_multiplier_operation = 0;
			m_hi = r[INS_RS(op)];
			advance();
			PSX_NEXT
		}
		PSX_OP(s, 0x12) { load(INS_RD(op), get_lo()); PSX_NEXT }
		PSX_OP(s, 0x13)
		{
			m_multiplier_operation = 0;
			m_lo = r[INS_RS(op)];
			advance();
			PSX_NEXT
		}
		PSX_OP(s, 0x18) { start_multiplier(1); PSX_NEXT }
		PSX_OP(s, 0x19) { start_multiplier(2); PSX_NEXT }
		PSX_OP(s, 0x1a) { start_multiplier(3); PSX_NEXT }
		PSX_OP(s, 0x1b) { start_multiplier(4); PSX_NEXT }
		PSX_OP(s, 0x20) // add: an overflow is raised by the members
		{
			u32 const a = r[INS_RS(op)];
			u32 const b = r[INS_RT(op)];
			u32 const result = a + b;
			// Jumping to other runs the whole instruction again in execute_one, so it is allowed
			// only while registers, latch and memory are untouched. This holds for each handler
			// here: the tests come first and the changes after them.
			if (~(a ^ b) & (a ^ result) & 0x80000000) [[unlikely]]
				goto other;
			load(INS_RD(op), result);
			PSX_NEXT
		}
		PSX_OP(s, 0x21) { load(INS_RD(op), r[INS_RS(op)] + r[INS_RT(op)]); PSX_NEXT }
		PSX_OP(s, 0x22) // sub
		{
			u32 const a = r[INS_RS(op)];
			u32 const b = r[INS_RT(op)];
			u32 const result = a - b;
			if ((a ^ b) & (a ^ result) & 0x80000000) [[unlikely]]
				goto other;
			load(INS_RD(op), result);
			PSX_NEXT
		}
		PSX_OP(s, 0x23) { load(INS_RD(op), r[INS_RS(op)] - r[INS_RT(op)]); PSX_NEXT }
		PSX_OP(s, 0x24) { load(INS_RD(op), r[INS_RS(op)] & r[INS_RT(op)]); PSX_NEXT }
		PSX_OP(s, 0x25) { load(INS_RD(op), r[INS_RS(op)] | r[INS_RT(op)]); PSX_NEXT }
		PSX_OP(s, 0x26) { load(INS_RD(op), r[INS_RS(op)] ^ r[INS_RT(op)]); PSX_NEXT }
		PSX_OP(s, 0x27) { load(INS_RD(op), ~(r[INS_RS(op)] | r[INS_RT(op)])); PSX_NEXT }
		PSX_OP(s, 0x2a) { load(INS_RD(op), s32(r[INS_RS(op)]) < s32(r[INS_RT(op)]) ? 1 : 0); PSX_NEXT }
		PSX_OP(s, 0x2b) { load(INS_RD(op), r[INS_RS(op)] < r[INS_RT(op)] ? 1 : 0); PSX_NEXT }
		PSX_END_SPECIAL

	PSX_OP(p, 0x01) // REGIMM
	{
		// Copied first, because the advance may commit a waiting load to rs and the link below may
		// overwrite it.
		u32 const value = r[INS_RS(op)];
		conditional_branch((op & 0x00010000) ? (s32(value) >= 0) : (s32(value) < 0));
		if ((INS_RT(op) & 0x1e) == 0x10)
			r[31] = pc + 4;
		PSX_NEXT
	}
	PSX_OP(p, 0x02) { unconditional_branch(); PSX_NEXT }
	PSX_OP(p, 0x03) { unconditional_branch(); r[31] = pc + 4; PSX_NEXT }
	PSX_OP(p, 0x04) { conditional_branch(r[INS_RS(op)] == r[INS_RT(op)]); PSX_NEXT }
	PSX_OP(p, 0x05) { conditional_branch(r[INS_RS(op)] != r[INS_RT(op)]); PSX_NEXT }
	PSX_OP(p, 0x06) { conditional_branch(s32(r[INS_RS(op)]) <= 0); PSX_NEXT }
	PSX_OP(p, 0x07) { conditional_branch(s32(r[INS_RS(op)]) > 0); PSX_NEXT }
	PSX_OP(p, 0x08) // addi
	{
		u32 const a = r[INS_RS(op)];
		u32 const b = INS_SIMM(op);
		u32 const result = a + b;
		if (~(a ^ b) & (a ^ result) & 0x80000000) [[unlikely]]
			goto other;
		load(INS_RT(op), result);
		PSX_NEXT
	}
	PSX_OP(p, 0x09) { load(INS_RT(op), r[INS_RS(op)] + INS_SIMM(op)); PSX_NEXT }
	PSX_OP(p, 0x0a) { load(INS_RT(op), s32(r[INS_RS(op)]) < s32(INS_SIMM(op)) ? 1 : 0); PSX_NEXT }
	PSX_OP(p, 0x0b) { load(INS_RT(op), r[INS_RS(op)] < INS_SIMM(op) ? 1 : 0); PSX_NEXT }
	PSX_OP(p, 0x0c) { load(INS_RT(op), r[INS_RS(op)] & INS_IMM(op)); PSX_NEXT }
	PSX_OP(p, 0x0d) { load(INS_RT(op), r[INS_RS(op)] | INS_IMM(op)); PSX_NEXT }
	PSX_OP(p, 0x0e) { load(INS_RT(op), r[INS_RS(op)] ^ INS_IMM(op)); PSX_NEXT }
	PSX_OP(p, 0x0f) { load(INS_RT(op), INS_IMM(op) << 16); PSX_NEXT }

	PSX_OP(p, 0x12) // COP2: moves and commands; its branches go through the members
	{
		if (!(m_cp0r[CP0_SR] & SR_CU2)) [[unlikely]]
			goto other;
		u32 const rs = INS_RS(op);
		if (rs >= 0x10)
		{
			if (!m_gte.docop2(pc, int(INS_COFUN(op)))) [[unlikely]]
			{
				// The GTE command has already run, so going to other would run it a second time.
				// Instead the debugger is stopped with the members up to date, pc moves on, and
				// the shared tail counts the cycle.
				spill();
				stop();
				reload();
				advance();
				goto callout_next;
			}
			advance();
			PSX_NEXT
		}
		if (rs == 0x00)
		{
			delayed_load(INS_RT(op), m_gte.getcp2dr(pc, int(INS_RD(op))));
			PSX_NEXT
		}
		if (rs == 0x02)
		{
			delayed_load(INS_RT(op), m_gte.getcp2cr(pc, int(INS_RD(op))));
			PSX_NEXT
		}
		if (rs == 0x04)
		{
			m_gte.setcp2dr(pc, int(INS_RD(op)), r[INS_RT(op)]);
			advance();
			PSX_NEXT
		}
		if (rs == 0x06)
		{
			m_gte.setcp2cr(pc, int(INS_RD(op)), r[INS_RT(op)]);
			advance();
			PSX_NEXT
		}
		if ((rs == 0x08) || (rs == 0x0c))
			goto other;
		advance();
		PSX_NEXT
	}

	// Loads and stores of plain memory in kernel mode: breakpoints and user
	// mode run through the members, so only alignment faults remain here.
	PSX_OP(p, 0x20) // lb
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		delayed_load(INS_RT(op), u32(s32(s8(*word >> ((address & 3) * 8)))));
		PSX_NEXT
	}
	PSX_OP(p, 0x21) // lh
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		// The members then raise the address error. The byte handlers need no such test, and
		// neither do lwl, lwr, swl and swr, which accept any alignment.
		if (address & KERNEL_HALF_FAULT_MASK) [[unlikely]]
			goto other;
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		delayed_load(INS_RT(op), u32(s32(s16(*word >> ((address & 2) * 8)))));
		PSX_NEXT
	}
	PSX_OP(p, 0x22) // lwl
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		u32 const old = pipeline_register(INS_RT(op));
		// One formula for the four cases of execute_one: an address ending in 1 gives shift 16,
		// which keeps the low half of the old value and puts the word's low half above it. Ending
		// in 3 the shift is 0 and the whole word replaces the old value.
		u32 const shift = (3 - (address & 3)) * 8;
		delayed_load(INS_RT(op), (old & ~(0xffffffffU << shift)) | (*word << shift));
		PSX_NEXT
	}
	PSX_OP(p, 0x23) // lw
	{
		PSX_ALIGNED_WORD(const u32, word, read0, read_miss)
		delayed_load(INS_RT(op), *word);
		PSX_NEXT
	}
	PSX_OP(p, 0x24) // lbu
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		delayed_load(INS_RT(op), (*word >> ((address & 3) * 8)) & 0xff);
		PSX_NEXT
	}
	PSX_OP(p, 0x25) // lhu
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		if (address & KERNEL_HALF_FAULT_MASK) [[unlikely]]
			goto other;
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		delayed_load(INS_RT(op), (*word >> ((address & 2) * 8)) & 0xffff);
		PSX_NEXT
	}
	PSX_OP(p, 0x26) // lwr
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(const u32, word, read0, read_miss, address)
		u32 const old = pipeline_register(INS_RT(op));
		// The mirror of lwl: the shift grows with the address, and at an aligned address it is 0
		// and the whole word is loaded.
		u32 const shift = (address & 3) * 8;
		delayed_load(INS_RT(op), (old & ~(0xffffffffU >> shift)) | (*word >> shift));
		PSX_NEXT
	}
	PSX_OP(p, 0x28) // sb
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(u32, word, write0, write_miss, address)
		u32 const shift = (address & 3) * 8;
		*word = (*word & ~(0xffU << shift)) | ((r[INS_RT(op)] & 0xff) << shift);
		advance();
		PSX_NEXT
	}
	PSX_OP(p, 0x29) // sh
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		if (address & KERNEL_HALF_FAULT_MASK) [[unlikely]]
			goto other;
		PSX_DATA_WORD(u32, word, write0, write_miss, address)
		u32 const shift = (address & 2) * 8;
		*word = (*word & ~(0xffffU << shift)) | ((r[INS_RT(op)] & 0xffff) << shift);
		advance();
		PSX_NEXT
	}
	PSX_OP(p, 0x2a) // swl
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(u32, word, write0, write_miss, address)
		u32 const shift = (3 - (address & 3)) * 8;
		// The mask covers the bytes that are replaced: for an address ending in 1 the shift is 16,
		// the mask 0x0000ffff, and the upper half of rt goes into the low half of the word.
		u32 const mask = 0xffffffffU >> shift;
		*word = (*word & ~mask) | ((r[INS_RT(op)] >> shift) & mask);
		advance();
		PSX_NEXT
	}
	PSX_OP(p, 0x2b) // sw
	{
		PSX_ALIGNED_WORD(u32, word, write0, write_miss)
		*word = r[INS_RT(op)];
		advance();
		PSX_NEXT
	}
	PSX_OP(p, 0x2e) // swr
	{
		u32 const address = r[INS_RS(op)] + INS_SIMM(op);
		PSX_DATA_WORD(u32, word, write0, write_miss, address)
		u32 const shift = (address & 3) * 8;
		// For an address ending in 1 the mask is 0xffffff00: the lowest byte in memory stays and
		// the three above it come from the low bytes of rt.
		u32 const mask = 0xffffffffU << shift;
		*word = (*word & ~mask) | ((r[INS_RT(op)] << shift) & mask);
		advance();
		PSX_NEXT
	}

	PSX_OP(p, 0x32) // lwc2
	{
		if (!(m_cp0r[CP0_SR] & SR_CU2)) [[unlikely]]
			goto other;
		PSX_ALIGNED_WORD(const u32, word, read0, read_miss)
		u32 const data = *word;
		advance();
		// The GTE gets pc after the advance, as in lwc, while swc2 below passes the address of the
		// instruction itself, as in swc.
		m_gte.setcp2dr(pc, int(INS_RT(op)), data);
		PSX_NEXT
	}
	PSX_OP(p, 0x3a) // swc2
	{
		if (!(m_cp0r[CP0_SR] & SR_CU2)) [[unlikely]]
			goto other;
		PSX_ALIGNED_WORD(u32, word, write0, write_miss)
		*word = m_gte.getcp2dr(pc, int(INS_RT(op)));
		advance();
		PSX_NEXT
	}

	PSX_END_PRIMARY

other:
	// Hands the current instruction to the members. pc and the latch are still those from before
	// it, so execute_one does all of it, exceptions included.
	spill();
	execute_one_outside();
	reload();
callout_next:
	// The cycle is counted after the reload, since a device may have cut the slice short during
	// the call. The order of the tests matters too: an ended slice returns before the checked path
	// is considered.
	if (--cycles <= 0)
		goto done;
	if (slow)
		goto slow_path;
	goto next_fetch;

fetch_miss:
	// kernel mode only reaches here, so an aligned address is a good one
	// (calls between RAM and ROM go back and forth between two windows)
	if (!(pc & 3))
	{
		// The previous code window is tried before the search, and the search covers read windows
		// because fetching only needs memory that can be read.
		const host_window *window = &fetch_before;
		if (!fetch_before.holds(pc))
			window = find_host_window(m_read_windows, pc);
		if (window)
		{
			// Copied before the next line, as window may point to fetch_before, which is
			// overwritten there. The current and the previous window thus change places.
			host_window const next = *window;
			fetch_before = host_window{ fetch_start, fetch_limit << 2, fetch_words };
			fetch_start = next.start;
			fetch_limit = next.bytes >> 2;
			fetch_words = next.words;
			// pc is aligned and inside the new window, so this fetch succeeds and does not come
			// back here. A misaligned pc, or one outside plain memory, goes on into the checked
			// path instead.
			goto next_fetch;
		}
	}

slow_path:
	spill();
	run_checked();
	// Returns without a spill: run_checked has worked on the members, and the locals are out of
	// date, so writing them back would undo its passes.
	if ((m_cycles_left <= 0) || (debug_hooked() != Hooked))
		return;
	reload();
	goto next_fetch;

done:
	spill();
}

#undef PSX_DATA_WORD
#undef PSX_ALIGNED_WORD
#undef PSX_OP
#undef PSX_L
#undef PSX_FETCH_DISPATCH
#undef PSX_NEXT
#undef PSX_BEGIN_PRIMARY
#undef PSX_BEGIN_SPECIAL
#undef PSX_END_SPECIAL
#undef PSX_END_PRIMARY
#undef PSX_THREADED
#undef PSX_DEBUG_RUNNING
