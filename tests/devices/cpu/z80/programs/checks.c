/* The sdcc test program: CRC-32, qsort, 32-bit multiply and divide and a
   function with many locals (which sdcc addresses through IX). Each result
   goes out as four little-endian bytes: to port 0x10 on the Z80, to standard
   output when the host's compiler builds the same source. */
#include <stdint.h>
#include <stdlib.h>

#ifdef __SDCC
__sfr __at(0x10) result_port;
static void emit_byte(uint8_t b) { result_port = b; }
#else
#include <stdio.h>
static void emit_byte(uint8_t b) { putchar(b); }
#endif

static void emit(uint32_t value)
{
	emit_byte((uint8_t)value);
	emit_byte((uint8_t)(value >> 8));
	emit_byte((uint8_t)(value >> 16));
	emit_byte((uint8_t)(value >> 24));
}

static uint8_t buffer[256];
static int16_t numbers[64];

static uint32_t crc32(const uint8_t *data, uint16_t length)
{
	uint32_t crc = 0xffffffffUL;
	uint16_t i;
	uint8_t bit;
	for (i = 0; i < length; i++)
	{
		crc ^= data[i];
		for (bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ ((crc & 1) ? 0xedb88320UL : 0);
	}
	return ~crc;
}

static int compare(const void *a, const void *b)
{
	int16_t const x = *(const int16_t *)a;
	int16_t const y = *(const int16_t *)b;
	return (x > y) - (x < y);
}

/* enough locals that sdcc keeps them in the frame at (IX+d) */
static uint32_t mixed_locals(uint16_t seed)
{
	uint32_t a = seed, b = seed ^ 0x5a5aU, c = 0, d = 1;
	int16_t e = (int16_t)seed, f = -3, g = 7;
	uint8_t h;
	for (h = 0; h < 20; h++)
	{
		c += a * (uint32_t)(h + 1);
		d = d * 3 + (b >> (h & 7));
		e = (int16_t)(e * f + g);
		a ^= c >> 3;
		b += (uint32_t)e;
	}
	return a ^ b ^ c ^ d ^ (uint32_t)(uint16_t)e;
}

int main(void)
{
	uint32_t state = 12345;
	uint16_t i;
	uint32_t sum = 0;

	for (i = 0; i < sizeof(buffer); i++)
	{
		state = state * 1103515245UL + 12345;
		buffer[i] = (uint8_t)(state >> 16);
	}
	emit(crc32(buffer, sizeof(buffer)));

	for (i = 0; i < 64; i++)
	{
		state = state * 1103515245UL + 12345;
		numbers[i] = (int16_t)(state >> 12);
	}
	qsort(numbers, 64, sizeof(numbers[0]), compare);
	for (i = 0; i < 64; i++)
		sum = sum * 31 + (uint16_t)numbers[i];
	emit(sum);
	emit((uint32_t)(uint16_t)numbers[0] | ((uint32_t)(uint16_t)numbers[63] << 16));

	{
		uint32_t const big = 0xfedcba98UL;
		int32_t const negative = -123456789L;
		emit(big * 987U);
		emit(big / 12345U);
		emit(big % 12345U);
		emit((uint32_t)(negative / 1000));
		emit((uint32_t)(negative % 1000));
	}
	emit(state * (state >> 7));
	emit(state / ((state & 0xffff) | 1));

	emit(mixed_locals(0x1234));
	emit(mixed_locals(0xbeef));
	return 0;
}
