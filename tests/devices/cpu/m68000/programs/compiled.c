/* A freestanding program of ordinary C for the 680x0 harness, and the same
   source for the host: CRC-32, struct copies and an insertion sort over
   them, 64-bit add, subtract, negate and compare, 32- and 64-bit
   multiplication and division, divisions by zero counted by a vector-5
   handler, packed bit-field structs, and four level-2 interrupts taken while
   idling in STOP #0x2000. Everything it prints goes out through TRAP #0 on
   the 680x0 and to standard output on the host (console.h); the test
   compares the two. */
#include "console.h"

#ifdef __mc68000__
volatile unsigned int zero_divides;
volatile unsigned int ticks;

/* vector 5 counts; level 2 counts its ticks */
__asm__(
	"	.text\n"
	"zero_divide:\n"
	"	addq.l	#1, zero_divides\n"
	"	rte\n"
	"level2:\n"
	"	addq.l	#1, ticks\n"
	"	rte\n");
void zero_divide(void);
void level2(void);

/* the struct copies call it; kept a plain loop, not turned back into a call */
__attribute__((optimize("no-tree-loop-distribute-patterns")))
void *memcpy(void *to, const void *from, unsigned long length)
{
	unsigned char *d = to;
	const unsigned char *s = from;
	while (length--)
		*d++ = *s++;
	return to;
}

/* DIVU.W by a register holding 0: the exception, and the handler's RTE goes on past it */
static void divide_by(u32 divisor)
{
	u32 value = 1000;
	__asm__ volatile("divu.w %1, %0" : "+d"(value) : "d"(divisor));
}

static void idle_for_tick(void)
{
	__asm__ volatile("stop #0x2000" : : : "memory");
}

static void set_vectors(void)
{
	void (*volatile *vectors)(void) = vector_table();
	vectors[5] = zero_divide;
	vectors[26] = level2;
	vectors[32] = putc_trap;
}

static void finish(void)
{
	console_finish();
}
#else
static unsigned int zero_divides;
static unsigned int ticks;
static void divide_by(u32 divisor) { if (divisor == 0) zero_divides++; }
static void idle_for_tick(void) { ticks++; }
static void set_vectors(void) { }
static void finish(void) { }
#endif

/* the texts and tables live in .data, so the 68000 build's code section
   holds nothing but instructions for its listing check */
static char text_crc[] = "crc", text_wide[] = "wide ", text_narrow[] = "narrow ", text_zero[] = "zero divides";
static char text_fields[] = "fields", text_tick[] = "tick";

static void line(const char *label, u32 value)
{
	print(label);
	put(' ');
	print_hex(value);
	put('\n');
}

static u32 crc32(const unsigned char *data, u32 length)
{
	u32 crc = 0xffffffff;
	for (u32 i = 0; i < length; i++)
	{
		crc ^= data[i];
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320U & -(crc & 1));
	}
	return ~crc;
}

struct item
{
	char name[13];
	short weight;
	s32 key;
	s64 total;
};

static struct item items[12];
static struct item sorted[12];

/* packed where the CPU reaches a word at any address: the 68020 then works
   on memory with its bit-field instructions. GCC gives a struct of bit
   fields alone an alignment of 1 on this target and still stores it by
   words and longs, which a 68000 refuses at an odd address: there each
   element starts on a long */
#if defined(__mc68000__) && !defined(__mc68020__)
#define PACKED __attribute__((aligned(4)))
#else
#define PACKED __attribute__((packed))
#endif

struct PACKED fields
{
	unsigned int a : 3;
	unsigned int b : 13;
	unsigned int c : 9;
	signed int d : 7;
	unsigned int e : 20;
};

static struct fields packed[10];
static unsigned char buffer[256];

static s64 wide[][2] = {
	{ 0x00000001ffffffffLL, 1 }, { -5, 7 }, { 0x7fffffffffffffffLL, -1 }, { -0x7fffffffffffffffLL - 1, 3 },
	{ 123456789012345LL, -987654321LL }, { 0, -1 },
};

int main(void)
{
	set_vectors();
	u32 seed = 12345;
	for (u32 i = 0; i < sizeof(buffer); i++)
	{
		seed = seed * 1103515245 + 12345;
		buffer[i] = (unsigned char)(seed >> 16);
	}
	line(text_crc, crc32(buffer, sizeof(buffer)));

	for (u32 i = 0; i < 12; i++)
	{
		struct item it;
		for (u32 k = 0; k < 12; k++)
			it.name[k] = (char)('a' + (buffer[i * 12 + k] % 26));
		it.name[12] = 0;
		it.weight = (short)(buffer[i] * 3 - 300);
		it.key = (s32)((buffer[i + 100] << 8) | buffer[i + 101]) - 20000;
		it.total = (s64)it.key * 1000003;
		items[i] = it;
	}
	/* whole-struct copies, sorted by key */
	for (u32 i = 0; i < 12; i++)
	{
		struct item it = items[i];
		u32 j = i;
		while ((j > 0) && (sorted[j - 1].key > it.key))
		{
			sorted[j] = sorted[j - 1];
			j--;
		}
		sorted[j] = it;
	}
	for (u32 i = 0; i < 12; i++)
	{
		print(sorted[i].name);
		put(' ');
		print_hex((u32)sorted[i].key);
		put(' ');
		print_hex((u32)(s32)sorted[i].weight);
		put(' ');
		print_hex64((u64)sorted[i].total);
		put('\n');
	}

	for (u32 i = 0; i < sizeof(wide) / sizeof(wide[0]); i++)
	{
		s64 const a = wide[i][0], b = wide[i][1];
		print(text_wide);
		print_hex64((u64)a + (u64)b);
		put(' ');
		print_hex64((u64)a - (u64)b);
		put(' ');
		print_hex64(-(u64)a);
		put(' ');
		put((a < b) ? '<' : (a == b) ? '=' : '>');
		put(((u64)a < (u64)b) ? '<' : ((u64)a == (u64)b) ? '=' : '>');
		put(' ');
		print_hex64((u64)a * (u64)b);
		put(' ');
		print_hex64((u64)(a / b));
		put(' ');
		print_hex64((u64)(a % b));
		put(' ');
		print_hex64((u64)a / (u64)b);
		put('\n');
	}
	for (u32 i = 0; i < 12; i++)
	{
		s32 const a = sorted[i].key * 7919, b = sorted[(i + 5) % 12].key | 1;
		print(text_narrow);
		print_hex((u32)a * (u32)b);
		put(' ');
		print_hex((u32)(a / b));
		put(' ');
		print_hex((u32)(a % b));
		put(' ');
		print_hex((u32)a / (u32)b);
		put(' ');
		print_hex((u32)a % (u32)b);
		put('\n');
	}

	for (u32 i = 0; i < 5; i++)
		divide_by(i & 1 ? 3 : 0);
	line(text_zero, zero_divides);

	for (u32 i = 0; i < 10; i++)
	{
		packed[i].a = buffer[i];
		packed[i].b = (u32)buffer[i + 20] * 37;
		packed[i].c = buffer[i + 40] + i;
		packed[i].d = (s32)buffer[i + 60] - 128;
		packed[i].e = (u32)buffer[i + 80] * 4099 + i;
	}
	u32 sum = 0;
	for (u32 i = 0; i < 10; i++)
	{
		packed[i].b += packed[(i + 1) % 10].c;
		sum = sum * 31 + packed[i].a + packed[i].b + packed[i].c + (u32)packed[i].d + packed[i].e;
	}
	line(text_fields, sum);

	for (u32 t = 0; t < 4; t++)
	{
		idle_for_tick();
		line(text_tick, ticks);
	}
	finish();
	return 0;
}
