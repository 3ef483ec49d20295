/* The MCS-51 benchmark's program: CRC-16 over a text, again and again, with
   timer 0 running; each result goes to external RAM with a round count. */
#include <8051.h>
#include <stdint.h>

#include "crc16.h"

__xdata __at(0x4000) volatile uint16_t result;
__xdata __at(0x4002) volatile uint8_t rounds;

void main(void)
{
	TMOD = 0x01;
	TR0 = 1;
	for (;;)
	{
		result = crc16(text, sizeof(text) - 1);
		rounds++;
	}
}
