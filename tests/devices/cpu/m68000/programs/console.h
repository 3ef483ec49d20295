/* What the C test programs print: on the 680x0 each character goes out
   through TRAP #0 into a console at the start of RAM, whose magic word the
   program writes last; on the host to standard output. The test compares
   the two. The hex digits live in .data, so a 68000 build's code section
   holds nothing but instructions for its listing check. */
#ifndef M68K_TEST_CONSOLE_H
#define M68K_TEST_CONSOLE_H

#ifdef __mc68000__
typedef unsigned int u32;
typedef int s32;
typedef unsigned long long u64;
typedef long long s64;

struct console
{
	volatile unsigned int magic;
	volatile unsigned int length;
	volatile char text[3000];
};
volatile struct console console __attribute__((section(".mailbox")));

/* TRAP #0 appends D0's low byte */
__asm__(
	"	.text\n"
	"putc_trap:\n"
	"	move.l	%a0, -(%sp)\n"
	"	lea	console + 8, %a0\n"
	"	adda.l	console + 4, %a0\n"
	"	move.b	%d0, (%a0)\n"
	"	addq.l	#1, console + 4\n"
	"	movea.l	(%sp)+, %a0\n"
	"	rte\n");
void putc_trap(void);

static inline void put(char c)
{
	register int d0 __asm__("d0") = c;
	__asm__ volatile("trap #0" : : "d"(d0) : "memory");
}

/* the vector table at 0 (VBR), its address hidden so no null-pointer rule applies */
static inline void (*volatile *vector_table(void))(void)
{
	void (*volatile *vectors)(void);
	__asm__("suba.l %0, %0" : "=a"(vectors));
	return vectors;
}

static inline void console_finish(void)
{
	console.magic = 0x600dc0deU;
	__asm__ volatile("move.w #0x2700, %%sr" : : : "memory");
}
#else
#include <stdio.h>
#include <stdint.h>
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;
static inline void put(char c) { putchar(c); }
static inline void console_finish(void) { }
#endif

static char hex_digits[] = "0123456789abcdef";

static inline void print(const char *s)
{
	while (*s)
		put(*s++);
}

static inline void print_hex(u32 value)
{
	for (int shift = 28; shift >= 0; shift -= 4)
		put(hex_digits[(value >> shift) & 15]);
}

static inline void print_hex64(u64 value)
{
	print_hex((u32)(value >> 32));
	print_hex((u32)value);
}

#endif
