/* 32- and 64-bit multiplication, division and remainder through the
   harness's helpers; the host computes the same values. */
#include "mailbox.h"

/* For each operand pair, main stores six results in the mailbox, then their count, and the magic
   value last. */
volatile struct mailbox mailbox __attribute__((section(".mailbox")));

static const int operands[][2] = {
	{ 1000, 7 }, { -1000, 7 }, { 1000, -7 }, { 0x7fffffff, 3 }, { -0x7fffffff - 1, 5 }, { 12345, 12345 },
};

int main(void)
{
	unsigned int n = 0;
	for (unsigned int i = 0; i < sizeof(operands) / sizeof(operands[0]); i++)
	{
		int const a = operands[i][0], b = operands[i][1];
		/* Casting before multiplying keeps the product 64-bit; 0x7fffffff * 1000003 would overflow
		   an int. */
		long long const wide = (long long)a * 1000003;
		mailbox.values[n++] = (unsigned int)(a * b);
		mailbox.values[n++] = (unsigned int)(a / b);
		mailbox.values[n++] = (unsigned int)(a % b);
		/* Negative operands wrap modulo 2^32: -1000 / 7 becomes 4294966296 / 7 = 613566613. */
		mailbox.values[n++] = (unsigned int)a / (unsigned int)b;
		mailbox.values[n++] = (unsigned int)(wide / b);
		mailbox.values[n++] = (unsigned int)(wide % b);
	}
	/* Six pairs of six results leave n at 36. */
	mailbox.count = n;
	mailbox.magic = MAILBOX_MAGIC;
	return 0;
}
