/* CRC-16/CCITT, bit by bit, of a fixed text: shared by the CRC test program
   and the benchmark's. */
#include <stdint.h>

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
