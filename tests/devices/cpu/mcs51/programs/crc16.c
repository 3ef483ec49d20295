/* CRC-16/CCITT of a text, bit by bit, and of every prefix length. */
#include "results.h"

static const char text[] = "The quick brown fox jumps over the lazy dog";

static uint16_t crc16(const char *data, uint8_t length)
{
	uint16_t crc = 0xffff;
	uint8_t i, bit;
	for (i = 0; i < length; i++)
	{
		crc ^= (uint16_t)((uint8_t)data[i]) << 8;
		for (bit = 0; bit < 8; bit++)
			crc = (crc & 0x8000) ? (uint16_t)((crc << 1) ^ 0x1021) : (uint16_t)(crc << 1);
	}
	return crc;
}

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
