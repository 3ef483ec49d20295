// The boot ROM's service calls in the error log: a call through one of the
// three function tables, as its C prototype filled in with the argument
// values, and the system calls; the ROM's console output goes to the host's
// standard output.
#include "cpu/psx/psx.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a guest call into one line of log text by parsing C prototypes at run time. log_bioscall
// acts when the program counter is four bytes past a table's entry address, echoes console writes,
// and has bios_prototype find the function's text. It then walks that text parameter by parameter,
// and the type's spelling selects the string, character or hex formatter, which fetches its value
// through log_bioscall_parameter. The pieces collect in a bounded_text and leave in a single
// logerror call. Each formatter returns its own static buffer, so a result must be copied before
// that formatter runs again. log_syscall works alone, from register 4.
struct bioscall
{
	// The entry address that names the table: 0xa0, 0xb0 or 0xc0. The end row has 0 here.
	u32 address;
	// The function number within that table, compared with the low byte of register 9.
	u32 operation;
	// Parsed as well as printed. Null marks the end of the table and nothing else, so a function
	// without a known prototype gets no row at all.
	const char *prototype;
};

// A new row can go anywhere before the null row, since the search is linear. The spelling of the
// parameters decides how they print: exactly "const char *" reads a guest string, exactly "char "
// prints a character, and the rest print as hex. So "char *s", usually a buffer to be filled,
// shows its address and not its contents. Each parameter counts as one argument word.
const bioscall bioscalls[] =
{
	{ 0xa0, 0x00, "int open(const char *name, int mode)" },
	{ 0xa0, 0x01, "int lseek(int fd, int offset, int whence)" },
	{ 0xa0, 0x02, "int read(int fd, void *buf, int nbytes)" },
	{ 0xa0, 0x03, "int write(int fd, void *buf, int nbytes)" },
	{ 0xa0, 0x04, "int close(int fd)" },
	{ 0xa0, 0x05, "int ioctl(int fd, int cmd, int arg)" },
	{ 0xa0, 0x06, "void exit(int code)" },
	{ 0xa0, 0x08, "char getc(int fd)" },
	{ 0xa0, 0x09, "void putc(char c, int fd)" },
	{ 0xa0, 0x0a, "todigit()" },
	{ 0xa0, 0x0b, "double atof(const char *s)" },
	{ 0xa0, 0x0c, "long strtoul(const char *s, char **ptr, int base)" },
	{ 0xa0, 0x0d, "unsigned long strtol(const char *s, char **ptr, int base)" },
	{ 0xa0, 0x0e, "int abs(int val)" },
	{ 0xa0, 0x0f, "long labs(long lval)" },
	{ 0xa0, 0x10, "long atoi(const char *s)" },
	{ 0xa0, 0x11, "int atol(const char *s)" },
	{ 0xa0, 0x12, "atob()" },
	{ 0xa0, 0x13, "int setjmp(jmp_buf *ctx)" },
	{ 0xa0, 0x14, "void longjmp(jmp_buf *ctx, int value)" },
	{ 0xa0, 0x15, "char *strcat(char *dst, const char *src)" },
	{ 0xa0, 0x16, "char *strncat(char *dst, const char *src, size_t n)" },
	{ 0xa0, 0x17, "int strcmp(const char *dst, const char *src)" },
	{ 0xa0, 0x18, "int strncmp(const char *dst, const char *src, size_t n)" },
	{ 0xa0, 0x19, "char *strcpy(char *dst, const char *src)" },
	{ 0xa0, 0x1a, "char *strncpy(char *dst, const char *src, size_t n)" },
	{ 0xa0, 0x1b, "size_t strlen(const char *s)" },
	{ 0xa0, 0x1c, "int index(const char *s, int c)" },
	{ 0xa0, 0x1d, "int rindex(const char *s, int c)" },
	{ 0xa0, 0x1e, "char *strchr(const char *s, int c)" },
	{ 0xa0, 0x1f, "char *strrchr(const char *s, int c)" },
	{ 0xa0, 0x20, "char *strpbrk(const char *dst, const char *src)" },
	{ 0xa0, 0x21, "size_t strspn(const char *s, const char *set)" },
	{ 0xa0, 0x22, "size_t strcspn(const char *s, const char *set)" },
	{ 0xa0, 0x23, "char *strtok(char *s, const char *set)" },
	{ 0xa0, 0x24, "char *strstr(const char *s, const char *set)" },
	{ 0xa0, 0x25, "int toupper(int c)" },
	{ 0xa0, 0x26, "int tolower(int c)" },
	{ 0xa0, 0x27, "void bcopy(const void *src, void *dst, size_t len)" },
	{ 0xa0, 0x28, "void bzero(void *ptr, size_t len)" },
	{ 0xa0, 0x29, "int bcmp(const void *ptr1, const void *ptr2, int len)" },
	{ 0xa0, 0x2a, "void *memcpy(void *dst, const void *src, size_t n)" },
	{ 0xa0, 0x2b, "void *memset(void *dst, char c, size_t n)" },
	{ 0xa0, 0x2c, "void *memmove(void *dst, const void *src, size_t n)" },
	{ 0xa0, 0x2d, "int memcmp(const void *dst, const void *src, size_t n)" },
	{ 0xa0, 0x2e, "void *memchr(const void *s, int c, size_t n)" },
	{ 0xa0, 0x2f, "int rand()" },
	{ 0xa0, 0x30, "void srand(unsigned int seed)" },
	{ 0xa0, 0x31, "void qsort(void *base, int nel, int width, int (*cmp)(void *, void *))" },
	{ 0xa0, 0x32, "double strtod(const char *s, char **endptr)" },
	{ 0xa0, 0x33, "void *malloc(int size)" },
	{ 0xa0, 0x34, "void free(void *buf)" },
	{ 0xa0, 0x35, "void *lsearch(void *key, void *base, int belp, int width, int (*cmp)(void *, void *))" },
	{ 0xa0, 0x36, "void *bsearch(void *key, void *base, int nel, int size, int (*cmp)(void *, void *))" },
	{ 0xa0, 0x37, "void *calloc(int size, int n)" },
	{ 0xa0, 0x38, "void *realloc(void *buf, int n)" },
	{ 0xa0, 0x39, "InitHeap(void *block, int size)" },
	{ 0xa0, 0x3a, "void _exit(int code)" },
	{ 0xa0, 0x3b, "char getchar(void)" },
	{ 0xa0, 0x3c, "void putchar(char c)" },
	{ 0xa0, 0x3d, "char *gets(char *s)" },
	{ 0xa0, 0x3e, "void puts(const char *s)" },
	{ 0xa0, 0x3f, "int printf(const char *fmt, ...)" },
	{ 0xa0, 0x41, "int LoadTest(const char *name, struct EXEC *header)" },
	{ 0xa0, 0x42, "int Load(const char *name, struct EXEC *header)" },
	{ 0xa0, 0x43, "int Exec(struct EXEC *header, int argc, char **argv)" },
	{ 0xa0, 0x44, "void FlushCache()" },
	{ 0xa0, 0x45, "void InstallInterruptHandler()" },
	{ 0xa0, 0x46, "GPU_dw(int x, int y, int w, int h, long *data)" },
	{ 0xa0, 0x47, "mem2vram(int x, int y, int w, int h, long *data)" },
	{ 0xa0, 0x48, "SendGPU(int status)" },
	{ 0xa0, 0x49, "GPU_cw(long cw)" },
	{ 0xa0, 0x4a, "GPU_cwb(long *pkt, int len)" },
	{ 0xa0, 0x4b, "SendPackets(void *ptr)" },
	{ 0xa0, 0x4d, "int GetGPUStatus()" },
	{ 0xa0, 0x4e, "GPU_sync()" },
	{ 0xa0, 0x51, "int LoadExec(const char *name, int, int)" },
	{ 0xa0, 0x52, "GetSysSp()" },
	{ 0xa0, 0x54, "_96_init()" },
	{ 0xa0, 0x55, "_bu_init()" },
	{ 0xa0, 0x56, "_96_remove()" },
	{ 0xa0, 0x5b, "dev_tty_init()" },
	{ 0xa0, 0x5c, "dev_tty_open()" },
	{ 0xa0, 0x5d, "dev_tty_5d()" },
	{ 0xa0, 0x5e, "dev_tty_ioctl()" },
	{ 0xa0, 0x5f, "dev_cd_open()" },
	{ 0xa0, 0x60, "dev_cd_read()" },
	{ 0xa0, 0x61, "dev_cd_close()" },
	{ 0xa0, 0x62, "dev_cd_firstfile()" },
	{ 0xa0, 0x63, "dev_cd_nextfile()" },
	{ 0xa0, 0x64, "dev_cd_chdir()" },
	{ 0xa0, 0x65, "dev_card_open()" },
	{ 0xa0, 0x66, "dev_card_read()" },
	{ 0xa0, 0x67, "dev_card_write()" },
	{ 0xa0, 0x68, "dev_card_close()" },
	{ 0xa0, 0x69, "dev_card_firstfile()" },
	{ 0xa0, 0x6a, "dev_card_nextfile()" },
	{ 0xa0, 0x6b, "dev_card_erase()" },
	{ 0xa0, 0x6c, "dev_card_undelete()" },
	{ 0xa0, 0x6d, "dev_card_format()" },
	{ 0xa0, 0x6e, "dev_card_rename()" },
	{ 0xa0, 0x6f, "dev_card_6f()" },
	{ 0xa0, 0x70, "_bu_init()" },
	{ 0xa0, 0x71, "_96_init()" },
	{ 0xa0, 0x72, "_96_remove()" },
	{ 0xa0, 0x78, "_96_CdSeekL()" },
	{ 0xa0, 0x7c, "_96_CdGetStatus()" },
	{ 0xa0, 0x7e, "_96_CdRead()" },
	{ 0xa0, 0x85, "_96_CdStop()" },
	{ 0xa0, 0x96, "AddCDROMDevice()" },
	{ 0xa0, 0x97, "AddMemCardDevice()" },
	{ 0xa0, 0x98, "DisableKernelIORedirection()" },
	{ 0xa0, 0x99, "EnableKernelIORedirection()" },
	{ 0xa0, 0x9c, "void SetConf(int Event, int TCB, int Stack)" },
	{ 0xa0, 0x9d, "void GetConf(int *Event, int *TCB, int *Stack)" },
	{ 0xa0, 0x9f, "void SetMem(int size)" },
	{ 0xa0, 0xa0, "_boot()" },
	{ 0xa0, 0xa1, "SystemError()" },
	{ 0xa0, 0xa2, "EnqueueCdIntr()" },
	{ 0xa0, 0xa3, "DequeueCdIntr()" },
	{ 0xa0, 0xa5, "ReadSector(int count, int sector, void *buffer)" },
	{ 0xa0, 0xa6, "get_cd_status()" },
	{ 0xa0, 0xa7, "bufs_cb_0()" },
	{ 0xa0, 0xa8, "bufs_cb_1()" },
	{ 0xa0, 0xa9, "bufs_cb_2()" },
	{ 0xa0, 0xaa, "bufs_cb_3()" },
	{ 0xa0, 0xab, "_card_info()" },
	{ 0xa0, 0xac, "_card_load()" },
	{ 0xa0, 0xad, "_card_auto()" },
	{ 0xa0, 0xae, "bufs_cb_4()" },
	{ 0xa0, 0xb2, "do_a_long_jmp()" },
	{ 0xa0, 0xb4, "GetKernelInfo(int sub_function)" },
	{ 0xb0, 0x00, "SysMalloc()" },
	{ 0xb0, 0x07, "void DeliverEvent(u_long class, u_long event)" },
	{ 0xb0, 0x08, "long OpenEvent(u_long class, long spec, long mode, long (*func)())" },
	{ 0xb0, 0x09, "long CloseEvent(long event)" },
	{ 0xb0, 0x0a, "long WaitEvent(long event)" },
	{ 0xb0, 0x0b, "long TestEvent(long event)" },
	{ 0xb0, 0x0c, "long EnableEvent(long event)" },
	{ 0xb0, 0x0d, "long DisableEvent(long event)" },
	{ 0xb0, 0x0e, "OpenTh()" },
	{ 0xb0, 0x0f, "CloseTh()" },
	{ 0xb0, 0x10, "ChangeTh()" },
	{ 0xb0, 0x12, "int InitPAD(char *buf1, int len1, char *buf2, int len2)" },
	{ 0xb0, 0x13, "int StartPAD(void)" },
	{ 0xb0, 0x14, "int StopPAD(void)" },
	{ 0xb0, 0x15, "PAD_init(u_long nazo, u_long *pad_buf)" },
	{ 0xb0, 0x16, "u_long PAD_dr()" },
	{ 0xb0, 0x17, "void ReturnFromException(void)" },
	{ 0xb0, 0x18, "ResetEntryInt()" },
	{ 0xb0, 0x19, "HookEntryInt()" },
	{ 0xb0, 0x20, "UnDeliverEvent(int class, int event)" },
	{ 0xb0, 0x32, "int open(const char *name, int access)" },
	{ 0xb0, 0x33, "int lseek(int fd, long pos, int seektype)" },
	{ 0xb0, 0x34, "int read(int fd, void *buf, int nbytes)" },
	{ 0xb0, 0x35, "int write(int fd, void *buf, int nbytes)" },
	{ 0xb0, 0x36, "close(int fd)" },
	{ 0xb0, 0x37, "int ioctl(int fd, int cmd, int arg)" },
	{ 0xb0, 0x38, "exit(int exitcode)" },
	{ 0xb0, 0x3a, "char getc(int fd)" },
	{ 0xb0, 0x3b, "putc(int fd, char ch)" },
	{ 0xb0, 0x3c, "char getchar(void)" },
	{ 0xb0, 0x3d, "putchar(char ch)" },
	{ 0xb0, 0x3e, "char *gets(char *s)" },
	{ 0xb0, 0x3f, "puts(const char *s)" },
	{ 0xb0, 0x40, "int cd(const char *path)" },
	{ 0xb0, 0x41, "int format(const char *fs)" },
	{ 0xb0, 0x42, "struct DIRENTRY* firstfile(const char *name, struct DIRENTRY *dir)" },
	{ 0xb0, 0x43, "struct DIRENTRY* nextfile(struct DIRENTRY *dir)" },
	{ 0xb0, 0x44, "int rename(const char *oldname, const char *newname)" },
	{ 0xb0, 0x45, "int delete(const char *name)" },
	{ 0xb0, 0x46, "undelete()" },
	{ 0xb0, 0x47, "AddDevice()" },
	{ 0xb0, 0x48, "RemoveDevice()" },
	{ 0xb0, 0x49, "PrintInstalledDevices()" },
	{ 0xb0, 0x4a, "InitCARD()" },
	{ 0xb0, 0x4b, "StartCARD()" },
	{ 0xb0, 0x4c, "StopCARD()" },
	{ 0xb0, 0x4e, "_card_write()" },
	{ 0xb0, 0x4f, "_card_read()" },
	{ 0xb0, 0x50, "_new_card()" },
	{ 0xb0, 0x51, "void *Krom2RawAdd(int code)" },
	{ 0xb0, 0x54, "long _get_errno(void)" },
	{ 0xb0, 0x55, "long _get_error(long fd)" },
	{ 0xb0, 0x56, "GetC0Table()" },
	{ 0xb0, 0x57, "GetB0Table()" },
	{ 0xb0, 0x58, "_card_chan()" },
	{ 0xb0, 0x5b, "ChangeClearPAD(int, int)" },
	{ 0xb0, 0x5c, "_card_status()" },
	{ 0xb0, 0x5d, "_card_wait()" },
	{ 0xc0, 0x00, "InitRCnt()" },
	{ 0xc0, 0x01, "InitException()" },
	{ 0xc0, 0x02, "SysEnqIntRP(int index, long *queue)" },
	{ 0xc0, 0x03, "SysDeqIntRP(int index, long *queue)" },
	{ 0xc0, 0x04, "int get_free_EvCB_slot(void)" },
	{ 0xc0, 0x05, "get_free_TCB_slot()" },
	{ 0xc0, 0x06, "ExceptionHandler()" },
	{ 0xc0, 0x07, "InstallExceptionHandlers()" },
	{ 0xc0, 0x08, "SysInitMemory()" },
	{ 0xc0, 0x09, "SysInitKMem()" },
	{ 0xc0, 0x0a, "ChangeClearRCnt()" },
	{ 0xc0, 0x0b, "SystemError()" },
	{ 0xc0, 0x0c, "InitDefInt()" },
	{ 0xc0, 0x12, "InstallDevices()" },
	{ 0xc0, 0x13, "FlushStdInOutPut()" },
	{ 0xc0, 0x15, "_cdevinput()" },
	{ 0xc0, 0x16, "_cdevscan()" },
	{ 0xc0, 0x17, "char _circgetc(struct device_buf *circ)" },
	{ 0xc0, 0x18, "_circputc(char c, struct device_buf *circ)" },
	{ 0xc0, 0x19, "ioabort(const char *str)" },
	{ 0xc0, 0x1b, "KernelRedirect(int flag)" },
	{ 0xc0, 0x1c, "PatchA0Table()" },
	{ 0, 0, nullptr }
};

// This counts the terminator, so a text has 1023 characters at most. bounded_text assumes this
// size for the buffer it is given and cannot check it.
constexpr size_t TEXT_BYTES = 1024;

// a format string in guest memory is read this far at most, so one without
// a terminator that prints nothing cannot hold the CPU
constexpr u32 FORMAT_SCAN_BYTES = 0x10000;

// A text of TEXT_BYTES characters at most: whatever does not fit is dropped.
class bounded_text
{
public:
	// The buffer stays the caller's and must outlive this object. Emptying it here drops what an
	// earlier call left in a static buffer and makes text() valid before the first put.
	explicit bounded_text(char *buffer) : m_buffer(buffer) { m_buffer[0] = 0; }

	void put(char c)
	{
		// One byte stays reserved for the terminator: at length 1022 a last character still fits,
		// at 1023 nothing more does.
		if (m_length + 1 < TEXT_BYTES)
		{
			m_buffer[m_length++] = c;
			// Terminating after every character keeps text() a valid C string at any moment.
			m_buffer[m_length] = 0;
		}
	}
	void put(const char *text)
	{
		while (*text)
			put(*text++);
	}
	// Formats into a local piece first, so the text is cut twice if need be: by snprintf at the
	// size of the piece, then by put at the room left.
	template <typename... Params>
	void putf(const char *format, Params... args)
	{
		char piece[TEXT_BYTES];
		std::snprintf(piece, sizeof(piece), format, args...);
		put(piece);
	}
	// Lets a loop stop early once further characters would be dropped anyway.
	bool full() const { return m_length + 1 >= TEXT_BYTES; }
	size_t length() const { return m_length; }
	const char *text() const { return m_buffer; }

private:
	char *m_buffer;
	size_t m_length = 0;
};

// the prototype of a function of the three tables: its row, a placeholder
// for a function of the tables' ranges without one, or null outside them
const char *bios_prototype(u32 address, u32 operation, char (&placeholder)[16])
{
	// Stops at the null prototype, so the end row itself can never match.
	for (const bioscall *call = bioscalls; call->prototype; call++)
		if (call->address == address && call->operation == operation)
			return call->prototype;

	// The last function numbers of the three tables are 0xb4, 0x5d and 0x1c. Number 0x30 of the
	// second table is left out, so it counts as unknown although it lies within the range.
	const bool in_range = (address == 0xa0 && operation <= 0xb4) || (address == 0xb0 && operation <= 0x5d && operation != 0x30) || (address == 0xc0 && operation <= 0x1c);
	if (!in_range)
		return nullptr;
	// For example, table 0xa0 with operation 0x07 has no row and gives "sys_a0_07()". With an
	// operation of two hex digits that is 11 characters and the terminator, which fits the 16
	// bytes.
	std::snprintf(placeholder, sizeof(placeholder), "sys_%02x_%02x()", address, operation);
	// The result points either into the constant table or into the caller's array, so the caller
	// must keep that array alive while it uses the text.
	return placeholder;
}

bool is_space(char c) { return c == ' '; }

} // anonymous namespace

// Fetches argument number parm, counted from 0, by the MIPS calling convention: the first four are
// in registers 4 to 7, the others on the stack.
u32 psxcpu_device::log_bioscall_parameter(int parm)
{
	if (parm < 4)
		return m_r[4 + parm];
	// The convention reserves stack space for the four register arguments too, so the index is not
	// reduced by 4: argument 4 is at the stack pointer plus 16.
	return log_readword(m_r[29] + u32(parm) * 4);
}

// Reads the guest string that argument parm points to and returns it quoted and escaped. The
// result lasts until the next call of this method.
const char *psxcpu_device::log_bioscall_string(int parm)
{
	static char s_string[TEXT_BYTES];
	bounded_text out(s_string);
	u32 address = log_bioscall_parameter(parm);
	// A null pointer prints as a bare NULL, without quotes, so it cannot be confused with an empty
	// string, which prints as a pair of quotes.
	if (address == 0)
	{
		out.put("NULL");
		return out.text();
	}

	out.put('"');
	// keep room for the closing quote: a string that does not fit is cut
	for (char piece[8]; out.length() + sizeof(piece) < TEXT_BYTES; )
	{
		const u8 c = u8(log_readbyte(address++));
		if (c == 0)
			break;
		// Bytes that would break up the log line are escaped. Those without a short escape become
		// three octal digits: 0x1b splits into 0, 3 and 3 and prints as \033. The longest piece is
		// thus four characters and a terminator, within the 8 bytes.
		if (c == '\t')
			std::strcpy(piece, "\\t");
		else if (c == '\r')
			std::strcpy(piece, "\\r");
		else if (c == '\n')
			std::strcpy(piece, "\\n");
		else if (c >= 0x20 && c <= 0x7f)
			piece[0] = char(c), piece[1] = 0;
		else
			std::snprintf(piece, sizeof(piece), "\\%o%o%o", (c >> 6) & 3, (c >> 3) & 7, c & 7);
		// Each byte read adds at least one character, so even a string without a terminator ends
		// the loop after about a thousand reads.
		out.put(piece);
	}
	out.put('"');
	return out.text();
}

const char *psxcpu_device::log_bioscall_hex(int parm)
{
	static char s_hex[TEXT_BYTES];
	std::snprintf(s_hex, sizeof(s_hex), "0x%08x", log_bioscall_parameter(parm));
	return s_hex;
}

// Prints a printable argument as a quoted character and any other as hex.
const char *psxcpu_device::log_bioscall_char(int parm)
{
	static char s_char[TEXT_BYTES];
	const u32 c = log_bioscall_parameter(parm);
	// The whole word is tested, not just its low byte: 0x41 prints as 'A', but 0x141 prints as
	// 0x141.
	if (c >= 0x20 && c <= 0x7f)
		std::snprintf(s_char, sizeof(s_char), "'%c'", char(c));
	else
		std::snprintf(s_char, sizeof(s_char), "0x%02x", c);
	return s_char;
}

void psxcpu_device::log_bioscall()
{
	const u32 pc = m_pc;
	// Any other program counter returns before a register or guest memory is looked at.
	if (pc != 0xa4 && pc != 0xb4 && pc != 0xc4)
		return;

	// The mask keeps the number to two hex digits, which the placeholder's size relies on.
	const u32 operation = m_r[9] & 0xff;
	// The character output function appears in two tables under different numbers, 0x3c and 0x3d,
	// and so does write, as 0x03 and 0x35. Only these are echoed; puts and printf calls just get
	// their log line.
	if ((pc == 0xa4 && operation == 0x3c) || (pc == 0xb4 && operation == 0x3d))
	{
		std::fputc(int(m_r[4] & 0xff), stdout);
	}
	else if ((pc == 0xa4 && operation == 0x03) || (pc == 0xb4 && operation == 0x35))
	{
		// Only descriptor 1, the standard output, is echoed. The length is tested as signed
		// because the loop below counts unsigned: a length of -1 would otherwise run to
		// 0xffffffff.
		if (m_r[4] == 1 && s32(m_r[6]) > 0)
		{
			for (u32 i = 0; i < m_r[6]; i++)
				std::fputc(int(log_readbyte(m_r[5] + i) & 0xff), stdout);
		}
	}

	static char s_line[TEXT_BYTES];
	bounded_text out(s_line);
	char placeholder[16];
	// The table's address is the program counter less 4, so 0xb4 looks in table 0xb0.
	const char *const prototype = bios_prototype(pc - 4, operation, placeholder);
	if (!prototype)
	{
		out.putf("unknown_%02x_%02x", pc - 4, operation);
		// A MIPS jal leaves the address after its delay slot in register 31, so 8 less is the
		// calling instruction itself.
		logerror("%08x: bioscall %s\n", m_r[31] - 8, out.text());
		return;
	}

	// The return type and name are copied unchanged up to and including the opening parenthesis.
	// For "int open(const char *name, int mode)" the finished text looks like: int open( "abc",
	// 0x00000001 )
	const char *p = prototype;
	while (*p && *p != '(')
		out.put(*p++);
	if (*p == '(')
		out.put(*p++);

	// The number of the next argument to fetch. It also tells whether a comma is due before the
	// next value.
	int k = 0;
	while (*p)
	{
		// one argument: up to a ',' or the ')' of the list, nested lists skipped
		const char *const start = p;
		// Commas and parentheses count only at depth 0. In qsort's "int (*cmp)(void *, void *)"
		// the inner comma is at depth 1, so the function pointer stays one argument.
		int depth = 0;
		while (*p && !(depth == 0 && (*p == ',' || *p == ')')))
		{
			if (*p == '(')
				depth++;
			else if (*p == ')')
				depth--;
			p++;
		}
		// This must be noted before p steps over the delimiter. A prototype that runs out without
		// a ')' also counts as ended.
		const bool ends_list = (*p != ',');
		const char *first = start;
		const char *last = p;
		// Trimming lets the comparisons below match exact lengths: the text after a comma starts
		// with a space, as in " int mode".
		while (first < last && is_space(*first))
			first++;
		while (last > first && is_space(last[-1]))
			last--;
		const size_t length = size_t(last - first);
		if (*p)
			p++;

		// An empty list or a lone void takes no argument and closes without the inner space,
		// giving "rand()".
		if (length == 0 || (length == 4 && std::strncmp(first, "void", 4) == 0))
		{
			k = 0;
			if (ends_list)
			{
				out.put(')');
				break;
			}
			continue;
		}

		if (length == 3 && std::strncmp(first, "...", 3) == 0)
		{
			// With no parameter before the dots there is no format to read, so no values are
			// printed for them.
			if (k == 0)
			{
				k = 1;
			}
			else
			{
				// The format is the parameter just before the dots. For printf, k is 1 here, so
				// argument 0 is the format and the first conversion takes argument 1.
				u32 format = log_bioscall_parameter(k - 1);
				// True between a '%' and the letter that ends its conversion. With "%s=%d" the 's'
				// prints argument 1 as a string and the 'd' argument 2 as hex, while the '='
				// between them is passed over.
				bool conversion = false;
				for (u32 scanned = 0; scanned < FORMAT_SCAN_BYTES && !out.full(); scanned++)
				{
					const char c = char(log_readbyte(format++));
					if (c == 0)
						break;
					if (!conversion)
					{
						conversion = (c == '%');
						continue;
					}
					// A doubled '%' takes no argument. Digits, '-', '.' and 'l' keep the
					// conversion open, so "%08lx" takes its one argument at the 'x'.
					if (c == '%')
						conversion = false;
					else if (c == '-' || c == '.' || c == 'l' || (c >= '0' && c <= '9'))
						continue;
					else if (c == '*')
					{
						// A '*' width is an argument of its own, and the conversion stays open for
						// the value: "%*d" prints two values.
						out.put(", ");
						out.put(log_bioscall_hex(k++));
					}
					else
					{
						out.put(", ");
						// Each value is copied into the line at once, which frees the formatter's
						// static buffer for the next conversion.
						if (c == 's')
							out.put(log_bioscall_string(k));
						else if (c == 'c')
							out.put(log_bioscall_char(k));
						else
							out.put(log_bioscall_hex(k));
						k++;
						conversion = false;
					}
				}
			}
		}
		else
		{
			// the type is the text up to its last space or '*'
			size_t type_length = 0;
			// For "const char *name" the last match is the '*' at index 11, giving length 12. An
			// unnamed "int" has no match, stays at 0 and prints as hex.
			for (size_t i = 0; i < length; i++)
				if (first[i] == ' ' || first[i] == '*')
					type_length = i + 1;
			const char *value;
			// The length is compared as well as the text, so "const char *" matches only when
			// nothing but the name follows it.
			if (type_length == 5 && std::strncmp(first, "char ", 5) == 0)
				value = log_bioscall_char(k);
			else if (type_length == 12 && std::strncmp(first, "const char *", 12) == 0)
				value = log_bioscall_string(k);
			else
				value = log_bioscall_hex(k);
			// The comma belongs to the value after it, so the first value gets only a space.
			if (k > 0)
				out.put(',');
			out.put(' ');
			out.put(value);
			k++;
		}

		// Breaking here leaves out whatever might follow the closing parenthesis in the prototype.
		if (ends_list)
		{
			out.put(" )");
			break;
		}
	}

	logerror("%08x: bioscall %s\n", m_r[31] - 8, out.text());
}

// Logs the system call whose number is in register 4. Guest memory is not read.
void psxcpu_device::log_syscall()
{
	// The longest fixed text has 27 characters, and the numbered one at most 16, as register 4 is
	// not masked and can print eight hex digits.
	char text[32];
	switch (m_r[4])
	{
	case 0: std::strcpy(text, "void Exception()"); break;
	case 1: std::strcpy(text, "void EnterCriticalSection()"); break;
	case 2: std::strcpy(text, "void ExitCriticalSection()"); break;
	default: std::snprintf(text, sizeof(text), "unknown_%02x", m_r[4]); break;
	}
	// The address comes from register 31 as in log_bioscall, so it is where the routine making the
	// system call was called from, as long as that register still holds its return address.
	logerror("%08x: syscall %s\n", m_r[31] - 8, text);
}
