/* CRC-16/CCITT of a text, bit by bit, and of every prefix length. */
#include "results.h"
#include "crc16.h"

static void run(void)
{
	uint8_t n;
	uint16_t crc = crc16(text, sizeof(text) - 1);
	results[0] = (uint8_t)crc;
	results[1] = (uint8_t)(crc >> 8);
	for (n = 0; n < 20; n++)
	{
		crc = crc16(text, n);
		results[2 + 2 * n] = (uint8_t)crc;
		results[3 + 2 * n] = (uint8_t)(crc >> 8);
	}
}
