// The TMS57002 decoder: one program word, under the modes it will run with,
// into at most three numbered entries.
#include "cpu/tms57002/tms57002.h"
#include "cpu/tms57002/tms57kdec.h"

#include "machine/machine.h"

#include <string_view>

using namespace tms57k;

namespace {

// the number of a form for this word under these modes, with the
// increments of the operands the form really has
u16 form_number(int f, u32 opcode, u32 st1, int *inc)
{
	const u16 axes = forms[f].axes;
	// Bit 10 decides which operand owns the full addressing field in bits 7 and 8 and the low
	// byte; the other is always indirect.
	const bool coef_addressed = opcode & 0x400;
	const bool direct = opcode & 0x100;
	// Starts at the form's block and adds digit times weight for each axis. For "add %s,a" on data
	// the block starts at 8; an indirect operand adds 1 and DBP adds 2, giving 11.
	int n = first_number(f);

	if (axes & AX_COEF)
	{
		// Digit 0 stands for the immediate address and digit 1 for the pointer. Only the owner of
		// the field can be immediate.
		const bool cdirect = coef_addressed && direct;
		if (!cdirect)
		{
			n += axis_weight(axes, AX_COEF);
			// The owner's increment flag is bit 7, the other operand's is bit 9. The flag counts
			// only for an axis the form has, so a stray bit 9 moves no pointer.
			if (coef_addressed ? (opcode & 0x80) : (opcode & 0x200))
				*inc |= 1;
		}
	}
	if (axes & AX_DATA)
	{
		const bool ddirect = !coef_addressed && direct;
		if (!ddirect)
		{
			n += axis_weight(axes, AX_DATA);
			if (!coef_addressed ? (opcode & 0x80) : (opcode & 0x200))
				*inc |= 2;
		}
	}
	// No check that the form has the axis is needed here or below, since axis_weight returns 0
	// when it is absent.
	if (st1 & tms57002_device::ST1_SFAI)
		n += axis_weight(axes, AX_SFAI);
	if (st1 & tms57002_device::ST1_DBP)
		n += axis_weight(axes, AX_DBP);
	if (st1 & tms57002_device::ST1_SFAO)
		n += axis_weight(axes, AX_SFAO);
	n += axis_weight(axes, AX_SFMA) * int((st1 & tms57002_device::ST1_SFMA) >> tms57002_device::ST1_SFMA_SHIFT);
	n += axis_weight(axes, AX_SFMO) * int((st1 & tms57002_device::ST1_SFMO) >> tms57002_device::ST1_SFMO_SHIFT);
	const int rnd = int((st1 & tms57002_device::ST1_RND) >> tms57002_device::ST1_RND_SHIFT);
	// The axis has five digits, so values 5-7 are folded to 0; used as they are, they would spill
	// into the numbers of the next axis or form.
	n += axis_weight(axes, AX_RND) * (rnd > 4 ? 0 : rnd);
	if (st1 & tms57002_device::ST1_MOM)
		n += axis_weight(axes, AX_MOM);
	return u16(n);
}

bool has_form(form_category category, u8 code)
{
	// Real numbers start at 4, so 0 can mean that no form exists.
	return numbers.first[category][code] != 0;
}

} // anonymous namespace

void tms57002_device::decode_error(u32 opcode)
{
	// Reports once only. An unknown category 2 code arrives here twice, from the pre and the post
	// pass.
	if (m_decode_error_reported)
		return;
	m_decode_error_reported = 1;
	machine().popmessage(std::string_view("tms57002: %06x - Contact Vexodev"), opcode & 0xFFFFFF);
}

void tms57002_device::decode_cat1(u32 opcode, u16 *op, cstate *cs)
{
	const u8 code = u8((opcode >> 18) & 0x3F);
	// Code 0 means no operation: op stays 0 and decode_one appends nothing.
	if (!code)
		return;
	if (!has_form(CAT1, code))
	{
		logerror("Unhandled cat1 opcode %02x\n", code);
		decode_error(opcode);
		return;
	}
	*op = form_number(numbers.form_index[CAT1][code], opcode, cs->st1, &cs->inc);
}

void tms57002_device::decode_cat2_pre(u32 opcode, u16 *op, cstate *cs)
{
	const u8 code = u8((opcode >> 11) & 0x7F);
	// A code of the post group is left to the other pass instead of being reported as unknown.
	if (!code || has_form(CAT2_POST, code))
		return;
	if (!has_form(CAT2_PRE, code))
	{
		logerror("Unhandled cat2_pre opcode %02x \n", code);
		decode_error(opcode);
		return;
	}
	*op = form_number(numbers.form_index[CAT2_PRE][code], opcode, cs->st1, &cs->inc);
}

void tms57002_device::decode_cat2_post(u32 opcode, u16 *op, cstate *cs)
{
	const u8 code = u8((opcode >> 11) & 0x7F);
	if (!code || has_form(CAT2_PRE, code))
		return;
	if (!has_form(CAT2_POST, code))
	{
		logerror("Unhandled cat2_post opcode %02x\n", code);
		decode_error(opcode);
		return;
	}
	*op = numbers.first[CAT2_POST][code];

	// the modes the following words run under; st1 itself changes when this runs
	u32 &m = cs->st1;
	// Updates the decoder's copy only, so the following words in the block are numbered for the
	// modes they will meet.
	switch (code)
	{
	case 0x3C: m &= ~ST1_AOM; break;
	case 0x3D: m |= ST1_AOM; break;
	case 0x40: m &= ~ST1_MOM; break;
	case 0x41: m |= ST1_MOM; break;
	case 0x44: m &= ~ST1_DBP; break;
	case 0x45: m |= ST1_DBP; break;
	case 0x48: case 0x49: case 0x4A: case 0x4B:
		// The four codes are consecutive and aligned, so their low two bits are the field value:
		// 0x4A gives 2.
		m = (m & ~ST1_CRM) | (u32(code & 3) << ST1_CRM_SHIFT);
		break;
	case 0x50: m &= ~ST1_SFAO; break;
	case 0x51: m |= ST1_SFAO; break;
	case 0x54: m &= ~ST1_SFAI; break;
	case 0x55: m |= ST1_SFAI; break;
	case 0x58: case 0x59: case 0x5A: case 0x5B:
		m = (m & ~ST1_SFMA) | (u32(code & 3) << ST1_SFMA_SHIFT);
		break;
	case 0x60: case 0x61: case 0x62: case 0x63:
		m = (m & ~ST1_SFMO) | (u32(code & 3) << ST1_SFMO_SHIFT);
		break;
	// Here three low bits are the value, so 0x6B gives 3.
	case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6E: case 0x6F:
		m = (m & ~ST1_RND) | (u32(code & 7) << ST1_RND_SHIFT);
		break;
	// Reached by rmov (0x3A) alone, which changes no mode tracked here.
	default:
		break;
	}
}

void tms57002_device::decode_cat3(u32 opcode, u16 *op, cstate *cs)
{
	const u8 code = u8((opcode >> 11) & 0x7F);
	if (!code)
		return;
	if (!has_form(CAT3, code))
	{
		logerror("Unhandled cat3  opcode %02x\n", code);
		decode_error(opcode);
		return;
	}
	*op = numbers.first[CAT3][code];
	// Written only when nonzero, so a plain form does not erase an earlier stop. The unconditional
	// branch has stop 0 and does not set it.
	if (forms[numbers.form_index[CAT3][code]].stop)
		cs->branch = forms[numbers.form_index[CAT3][code]].stop;
}

void tms57002_device::decode_one(u32 opcode, cstate *cs, void (tms57002_device::*dec)(u32, u16 *, cstate *))
{
	// 0 means that the decoder produced nothing, whether the field was empty or its code unknown.
	u16 op = 0;
	(this->*dec)(opcode, &op, cs);
	if (op)
		add_one(cs, op, u8(opcode));
}

void tms57002_device::decode_word(u32 opcode, cstate *cs)
{
	// Both operations OR into inc, so a pointer used by both is stepped once for the word.
	cs->inc = 0;
	if ((opcode & 0xFC0000) == 0xFC0000)
		decode_one(opcode, cs, &tms57002_device::decode_cat3);
	else
	{
		// The order matters: the post pass changes cs->st1, and run any earlier it would number
		// the other two operations for the next word's modes.
		decode_one(opcode, cs, &tms57002_device::decode_cat2_pre);
		decode_one(opcode, cs, &tms57002_device::decode_cat1);
		decode_one(opcode, cs, &tms57002_device::decode_cat2_post);
	}
	// The end entry is added even when nothing was decoded. Its number is the increment mask
	// itself: 3 steps both pointers.
	add_one(cs, u16(cs->inc), 0);
}
