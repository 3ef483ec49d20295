// The rest of the 68020 group's system words: the coprocessor interface for
// coprocessors other than the FPU, CINV and CPUSH, the PMMU entry, PFLUSHA,
// PFLUSHAN and PTEST, CALLM and RTM. Most only leave a line in the log.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_coprocessor()
{
	auto const unimplemented = [this] (const char *name) {
		logerror("%s at %08x: called unimplemented instruction %04x (%s)\n", tag(), m_ppc, m_ir, name);
	};
	constexpr bool interface = (Mask == 0xf1c0) || (Mask == 0xf180) || (Mask == 0xf1f8);
	if constexpr (interface)
	{
		// no coprocessor answers these words, so each goes on as line F after
		// its line; reading on would run their extension words as code
		if constexpr (Mask == 0xf180)
			unimplemented("cpbcc");
		else if constexpr (Match == 0xf040)
			unimplemented("cpscc");
		else if constexpr (Match == 0xf048)
			unimplemented("cpdbcc");
		else if constexpr (Match == 0xf078)
			unimplemented("cptrapcc");
		else if (m_has_fpu || m_has_pmmu)
			unimplemented("cpgen");
		m68ki_exception_1111();
	}
	else if constexpr (Match == 0xf000)
	{
		if (m_has_pmmu)
			m68851_mmu_ops();
		else
			m68ki_exception_1111();
	}
	else if constexpr (Match == 0xf400)
	{
		// CINV: the cache field in bits 7-6; there is no data cache
		u32 const caches = (m_ir >> 6) & 3;
		if (caches == 0)
			m68ki_exception_1111();
		else if (caches & 2)
			m68ki_ic_clear();
	}
	else if constexpr (Match == 0xf420)
	{
		unimplemented("cpush");
	}
	else if constexpr ((Match == 0xf518) || (Match == 0xf510) || (Match == 0xf548))
	{
		// nothing is flushed and nothing tested
		if (!m_has_pmmu)
			m68ki_exception_1111();
		else if constexpr (Match == 0xf518)
			logerror("68040: unhandled PFLUSHA (ir=%04x)\n", m_ir);
		else if constexpr (Match == 0xf510)
			logerror("68040: unhandled PFLUSHAN (ir=%04x)\n", m_ir);
		else
			logerror("68040: unhandled PTEST\n");
	}
	else if constexpr ((Match & 0xfff0) == 0x06c0)
	{
		m_trace_pending |= m_t0_flag;
		unimplemented("rtm");
	}
	else
	{
		// CALLM: the address is formed from the words after the opcode and
		// not used; one more word is skipped and no module is called
		static_assert((Match & 0xffc0) == 0x06c0, "no coprocessor or module form for this row");
		constexpr int mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, false, 4);
		(void)m68ki_ea_address<4, mode>(m_ir & 7);
		m_trace_pending |= m_t0_flag;
		m_pc += 2;
		unimplemented("callm");
	}
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_coprocessor<match, mask, columns>(); }
#define M68K_FAMILY_cpgen
#define M68K_FAMILY_cpbcc
#define M68K_FAMILY_cpscc
#define M68K_FAMILY_cpdbcc
#define M68K_FAMILY_cptrapcc
#define M68K_FAMILY_cinv
#define M68K_FAMILY_cpush
#define M68K_FAMILY_pmmu
#define M68K_FAMILY_pflusha
#define M68K_FAMILY_pflushan
#define M68K_FAMILY_ptest
#define M68K_FAMILY_callm
#define M68K_FAMILY_rtm
#include "m68k_handler_rows.ipp"
