/* An insertion sort of signed 16-bit values and a bubble sort of bytes. */
#include "results.h"

/* Sorts the words by insertion and the bytes by repeated exchange, both ascending and in place,
   then stores the words at results 0 to 23 and the bytes at 24 to 43. */
static int16_t words[12] = { 300, -5, 12000, 7, -32768, 32767, 0, 1, -1, 255, -256, 42 };
static uint8_t bytes[20] = { 9, 200, 3, 3, 255, 0, 17, 128, 127, 64, 1, 99, 250, 5, 5, 77, 32, 16, 8, 4 };

static void run(void)
{
	uint8_t i, j;
	for (i = 1; i < 12; i++)
	{
		int16_t v = words[i];
		j = i;
		while (j > 0 && words[j - 1] > v)
		{
			words[j] = words[j - 1];
			j--;
		}
		words[j] = v;
	}
	for (i = 0; i < 20; i++)
		for (j = 0; j + 1 < 20 - i; j++)
			if (bytes[j] > bytes[j + 1])
			{
				uint8_t t = bytes[j];
				bytes[j] = bytes[j + 1];
				bytes[j + 1] = t;
			}
	for (i = 0; i < 12; i++)
	{
		/* Low byte first: the smallest word, -32768, is stored as 00 80. */
		results[2 * i] = (uint8_t)words[i];
		results[2 * i + 1] = (uint8_t)((uint16_t)words[i] >> 8);
	}
	for (i = 0; i < 20; i++)
		results[24 + i] = bytes[i];
}
