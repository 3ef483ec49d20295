/* Where a test program leaves its results: external RAM under sdcc, printed
   in hex by the host build of the same source. Each program defines run(). */
#include <stdint.h>

#define RESULT_BYTES 64

#ifdef __SDCC
__xdata __at(0x4000) volatile uint8_t results[RESULT_BYTES];
__xdata __at(0x40ff) volatile uint8_t marker;
#else
#include <stdio.h>
uint8_t results[RESULT_BYTES];
#endif

static inline void put32(uint8_t at, uint32_t value)
{
	results[at] = (uint8_t)value;
	results[at + 1] = (uint8_t)(value >> 8);
	results[at + 2] = (uint8_t)(value >> 16);
	results[at + 3] = (uint8_t)(value >> 24);
}

static void run(void);

#ifdef __SDCC
void main(void)
{
	uint8_t i;
	/* a simulator's external RAM starts with noise */
	for (i = 0; i < RESULT_BYTES; i++)
		results[i] = 0;
	run();
	marker = 0xa5;
	for (;;)
		;
}
#else
int main(void)
{
	int i;
	run();
	for (i = 0; i < RESULT_BYTES; i++)
		printf("%02x", results[i]);
	printf("\n");
	return 0;
}
#endif
