// Input codes and sequences: the code layout, the markers, appending,
// editing and the structural check.
#include "input/inputcode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace inputcode_checks {

constexpr input_code A(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_A);
constexpr input_code B(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_B);
constexpr input_code C(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_C);
constexpr input_code AXIS(DEVICE_CLASS_JOYSTICK, 0, ITEM_CLASS_ABSOLUTE, ITEM_MODIFIER_NONE, ITEM_ID_XAXIS);
constexpr input_code END = input_seq::end_code;
constexpr input_code DEF = input_seq::default_code;
constexpr input_code NOT = input_seq::not_code;
constexpr input_code OR = input_seq::or_code;

// a sequence whose slots hold the codes given, the rest end codes
input_seq slots(const std::vector<input_code> &codes)
{
	// Each code goes in through +=, which writes at the first end code. A list with END in its
	// middle cannot be built this way, because the next append would land on that END.
	input_seq seq;
	for (input_code const code : codes)
		seq += code;
	return seq;
}

input_seq full(int count)
{
	// The ids count up from ITEM_ID_A, so no code repeats. With a count of 16 every slot holds a
	// code and no end code is left.
	input_seq seq;
	for (int index = 0; index < count; ++index)
		seq += input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, input_item_id(ITEM_ID_A + index));
	return seq;
}


TEST(InputCode, FieldsArePlacedAndMaskedToTheirWidths)
{
	input_code const code(DEVICE_CLASS_JOYSTICK, 0x1ab, ITEM_CLASS_RELATIVE, ITEM_MODIFIER_DOWN, input_item_id(0x1234));
	// From the top bits down: class 4, index AB, item class 3, modifier 6, id 234. The index 0x1ab
	// and the id 0x1234 lose their top digit instead of spilling into the next field.
	EXPECT_EQ(0x4AB36234U, code.raw());
	EXPECT_EQ(DEVICE_CLASS_JOYSTICK, code.device_class());
	EXPECT_EQ(0xab, code.device_index());
	EXPECT_EQ(ITEM_CLASS_RELATIVE, code.item_class());
	EXPECT_EQ(ITEM_MODIFIER_DOWN, code.item_modifier());
	EXPECT_EQ(input_item_id(0x234), code.item_id());

	input_code edited = code;
	// An index of -1 is masked to 0xFF, and the class digit above it stays 4.
	edited.set_device_index(-1);
	edited.set_item_modifier(ITEM_MODIFIER_NONE);
	edited.set_item_id(ITEM_ID_BUTTON1);
	EXPECT_EQ(0x4FF30081U, edited.raw());
	EXPECT_FALSE(edited.internal());
	EXPECT_EQ(0U, input_code().raw());
}

TEST(InputCode, MarkersAreInternalCodesOfTheirOwnIds)
{
	EXPECT_EQ(0x500000E7U, END.raw());
	EXPECT_EQ(0x500000E8U, DEF.raw());
	EXPECT_EQ(0x500000E9U, NOT.raw());
	EXPECT_EQ(0x500000EAU, OR.raw());
	EXPECT_TRUE(OR.internal());
}

TEST(InputSeq, AppendingAndAlternatives)
{
	input_seq def;
	def.set_default();
	struct step { const char *what; input_seq result; std::vector<input_code> expected; int length; bool valid; };
	// An empty expected list means that only length and validity are compared. An alternative
	// needs two slots, one for the or and one for the code, so |= on 15 codes has no room and must
	// not leave a lone or behind. A length of 16 is invalid because no end code follows.
	std::vector<step> const steps{
		{ "+= on empty", slots({}) += A, { A, END }, 1, true },
		{ "|= on default replaces it", input_seq(def) |= A, { A, END }, 1, true },
		{ "|= on empty leads with or", input_seq() |= A, { OR, A, END }, 2, false },
		{ "|= adds an alternative", slots({ A }) |= B, { A, OR, B, END }, 3, true },
		{ "+= on 15 fills slot 15 without an end", full(15) += B, {}, 16, false },
		{ "|= on 14 fills slots 14 and 15", full(14) |= B, {}, 16, false },
		{ "+= on 16 changes nothing", full(16) += B, {}, 16, false },
		{ "|= on 15 changes nothing", full(15) |= B, {}, 15, true },
		{ "|= on 16 changes nothing", full(16) |= B, {}, 16, false },
	};
	for (const step &s : steps)
	{
		SCOPED_TRACE(s.what);
		for (std::size_t slot = 0; slot < s.expected.size(); ++slot)
			EXPECT_EQ(s.expected[slot], s.result[int(slot)]) << "slot " << slot;
		EXPECT_EQ(s.length, s.result.length());
		EXPECT_EQ(s.valid, s.result.is_valid());
	}
	// The rows for long sequences list no slots, so the codes written at the far end are checked
	// here.
	EXPECT_EQ(B, (full(15) += B)[15]);
	EXPECT_EQ(OR, (full(14) |= B)[14]);
	EXPECT_EQ(B, (full(14) |= B)[15]);
	EXPECT_EQ(full(16), full(16) += C);
}

TEST(InputSeq, BackspaceAndReplace)
{
	input_seq empty;
	empty.backspace();
	EXPECT_TRUE(empty.empty());

	input_seq trailing_not = slots({ A, NOT });
	trailing_not.backspace();
	EXPECT_EQ(slots({ A }), trailing_not);

	// Nothing marks the end of a full sequence, so its length comes from running out of slots.
	// Backspace then turns slot 15 into an end code.
	input_seq whole = full(16);
	whole.backspace();
	EXPECT_EQ(15, whole.length());
	EXPECT_EQ(END, whole[15]);

	// slots after the end are kept, compared and replaced too
	input_seq hidden(A, END, B);
	// The length stops at the first end code, while equality looks at the slots behind it as well.
	EXPECT_EQ(1, hidden.length());
	EXPECT_NE(input_seq(A), hidden);
	hidden.replace(B, C);
	EXPECT_EQ(input_seq(A, END, C), hidden);
	// B goes into slot 1, where the end code was, and the new end code overwrites C in slot 2.
	hidden += B;
	EXPECT_EQ(input_seq(A, B, END), hidden) << "an append writes the end code after it";
}

TEST(InputSeq, ValidityOfEachShape)
{
	input_seq def;
	def.set_default();
	input_seq with_zero = slots({ A, input_code(), B });
	// Unlike |=, += keeps the default marker and puts A after it, which makes the sequence
	// invalid.
	input_seq default_then_code = def;
	default_then_code += A;

	struct shape { const char *what; input_seq seq; bool valid; };
	// Each group between ors needs at least one plain code, and within a group a code may not be
	// both plain and negated. The check starts afresh after an or, so A plain in one group and
	// negated in the next is valid.
	std::vector<shape> const shapes{
		{ "one code", slots({ A }), true },
		{ "the default form", def, true },
		{ "alternatives with negation", slots({ A, B, OR, NOT, B, C }), true },
		{ "a negated code in a later group", slots({ A, NOT, B, OR, B, NOT, A }), true },
		{ "the empty sequence", input_seq(), false },
		{ "a group of one negated code", slots({ NOT, A }), false },
		{ "a code plain then negated", slots({ A, NOT, A }), false },
		{ "a code negated then plain", slots({ NOT, A, B, A }), false },
		{ "not before an axis", slots({ A, NOT, AXIS }), false },
		{ "two nots in a row", slots({ A, NOT, NOT, B }), false },
		{ "a trailing or", slots({ A, OR }), false },
		{ "two ors in a row", slots({ A, OR, OR, B }), false },
		{ "a trailing not", slots({ A, NOT }), false },
		{ "default followed by a code", default_then_code, false },
		{ "a slot holding 0", with_zero, false },
		{ "16 codes without an end", full(16), false },
	};
	for (const shape &s : shapes)
		EXPECT_EQ(s.valid, s.seq.is_valid()) << s.what;
}

} // namespace inputcode_checks
} // anonymous namespace
