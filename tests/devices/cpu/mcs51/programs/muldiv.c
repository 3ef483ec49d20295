/* 32-bit multiply, divide and remainder, unsigned and signed, through the
   compiler's library routines. */
#include "results.h"

static const uint32_t a[3] = { 0x12345678UL, 0xfffffffbUL, 1000003UL };
static const uint32_t b[3] = { 0x9abcUL, 7UL, 0x10001UL };

static void run(void)
{
	uint8_t i;
	for (i = 0; i < 3; i++)
	{
		put32(16 * i, a[i] * b[i]);
		put32(16 * i + 4, a[i] / b[i]);
		put32(16 * i + 8, a[i] % b[i]);
		put32(16 * i + 12, (uint32_t)((int32_t)a[i] / -(int32_t)b[i]));
	}
}
