// The debugger's help topics and their lookup.
#include "debughlp.h"

#include "corestr.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a request for help into the text to show, choosing from a table of pages by name. A
// request is first tried as a short form through the alias table, which leads to the tag of a
// page, and then as a whole tag or the start of one. One fitting page is returned as it stands,
// several give a generated list of their tags, and none gives the first page of the table. Both
// tables are constant; what changes between calls is the buffer for the generated list. The text
// returned stays owned here, so callers read it and do not free it.
struct help_item
{
	// The name a request is matched with, letter case aside. The start of it is enough when no
	// other tag starts the same way: wpl reaches wplist. Some tags carry a short form in brackets,
	// as in rewind[rw]; to the search the brackets are plain characters, so it takes an alias to
	// get from rw to that page. Two pages must not share a tag: a whole match stops at the first
	// of them, a shortened name would count both, and so the second page could never be shown.
	const char *tag;
	// The whole page in one string, line feeds included, so a caller has no layout to add. Some
	// pages hold percent signs, such as PC=%04X in the one for printf, so the text has to be
	// printed as data; used as a printf format it would ask for arguments nobody passed. Nothing
	// ties a page to the command it describes or to the category pages that list it: when a
	// command changes its parameters or limits, or a topic is added, these texts have to be edited
	// by hand.
	const char *help;
};

// The first topic is the general index, which every request that matches
// nothing gets too; the order decides which candidates an ambiguous request
// lists, and in what order.
const help_item static_help_list[] = {
	{ "",
			"\n"
			"VEXO Debugger Help\n"
			"  help [<topic>] -- get help on a particular topic\n"
			"\n"
			"Topics:\n"
			"  General\n"
			"  Memory\n"
			"  Execution\n"
			"  Breakpoints\n"
			"  Watchpoints\n"
			"  Registerpoints\n"
			"  Expressions\n"
			"  Comments\n"
			"  Cheats\n"
			"  Image\n" },
	{ "general",
			"\n"
			"General Debugger Help\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  do <expression> -- evaluate an expression for its side effects\n"
			"  symlist [<cpu>] -- list the global symbols or those of a CPU\n"
			"  softreset -- reset the system softly\n"
			"  hardreset -- rebuild and restart the system\n"
			"  print <item>[,...] -- show the values of expressions\n"
			"  printf <format>[,<item>[,...]] -- show values through a format\n"
			"  logerror <format>[,<item>[,...]] -- write values through a format to the error log\n"
			"  tracelog <format>[,<item>[,...]] -- write values through a format to the trace file\n"
			"  tracesym <item>[,...] -- write symbols and their values to the trace file\n"
			"  history [<cpu>[,<count>]] -- list the instructions run last\n"
			"  trackpc [<enable>[,<cpu>[,<clear>]]] -- mark the visited instructions in the disassembly\n"
			"  trackmem [<enable>[,<cpu>[,<clear>]]] -- note the PC of every memory write\n"
			"  pcatmem{p|d|i|o} <address>[,<cpu>] -- show the PC that last wrote an address\n"
			"  rewind[rw] -- go back to the last rewind state\n"
			"  statesave[ss] <filename> -- save the system's state\n"
			"  stateload[sl] <filename> -- load the system's state\n"
			"  snap [<filename>[,<screen>]] -- save a picture of the screens\n"
			"  source <filename> -- run the commands of a file\n"
			"  quit -- end the emulation\n"
			"  input <text> -- type text on the system's keyboard\n"
			"  dumpkbd [<filename>] -- show or write the keyboard's characters\n"
			"  help [<topic>] -- show help on a topic\n"
			"  helpcustom -- list the commands plugins added\n" },
	{ "memory",
			"\n"
			"Memory Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  dasm <filename>,<address>,<length>[,<bytes>[,<cpu>]] -- write a disassembly to a file\n"
			"  f[ind][{d|i|o}] <address>,<length>,<data>[,...] -- search memory for data\n"
			"  dump[{d|i|o}] <filename>,<address>,<length>[,<size>[,<ascii>[,<rowsize>[,<cpu>]]]] -- write memory as text to a file\n"
			"  save[{d|i|o}] <filename>,<address>,<length>[,<cpu>] -- write memory to a binary file\n"
			"  load[{d|i|o}] <filename>,<address>[,<length>[,<cpu>]] -- read memory from a binary file\n"
			"  map[{d|i|o}] <address> -- show where a logical address leads\n"
			"  memdump [<filename>] -- write the memory maps to a file\n" },
	{ "execution",
			"\n"
			"Execution Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  s[tep] [<count>] -- run one or more instructions\n"
			"  o[ver] [<count>] -- run instructions, a call counting as one\n"
			"  out -- run until the current subroutine returns\n"
			"  g[o] [<address>] -- run, stopping at the address if given\n"
			"  gex [<exception>] -- run until an exception is raised\n"
			"  gi[nt] [<line>] -- run until an interrupt is taken\n"
			"  gt[ime] <milliseconds> -- run for a time\n"
			"  gv[blank] -- run until the next vertical blank\n"
			"  gp [<condition>] -- run until a change of privilege that meets the condition\n"
			"  n[ext] -- run until another CPU gets its turn\n"
			"  focus <cpu> -- debug only the given CPU\n"
			"  ignore [<cpu>[,...]] -- stop debugging CPUs\n"
			"  observe [<cpu>[,...]] -- debug CPUs again\n"
			"  suspend [<cpu>[,...]] -- hold CPUs still\n"
			"  resume [<cpu>[,...]] -- let held CPUs run again\n"
			"  cpulist -- list the CPUs\n"
			"  trace {<filename>|off}[,<cpu>[,<flags>[,<action>]]] -- write every instruction run to a file\n"
			"  traceover {<filename>|off}[,<cpu>[,<flags>[,<action>]]] -- trace, leaving subroutines out\n"
			"  traceflush -- write out the open trace files\n" },
	{ "breakpoints",
			"\n"
			"Breakpoint Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  bp[set] <address>[,<condition>[,<action>]] -- stop where an address is about to run\n"
			"  bpclear [<number>] -- remove one breakpoint or all\n"
			"  bpdisable [<number>] -- switch one breakpoint or all off\n"
			"  bpenable [<number>] -- switch one breakpoint or all on\n"
			"  bplist -- list the breakpoints\n" },
	{ "watchpoints",
			"\n"
			"Watchpoint Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  wp[{d|i|o}][set] <address>,<length>,<type>[,<condition>[,<action>]] -- stop on accesses to a range of memory\n"
			"  wpclear [<number>] -- remove one watchpoint or all\n"
			"  wpdisable [<number>] -- switch one watchpoint or all off\n"
			"  wpenable [<number>] -- switch one watchpoint or all on\n"
			"  wplist -- list the watchpoints\n"
			"  hotspot [<cpu>[,<depth>[,<hits>]]] -- find the places that read memory most\n" },
	{ "registerpoints",
			"\n"
			"Registerpoint Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  rp[set] <condition>[,<action>] -- stop when a condition holds\n"
			"  rpclear [<number>] -- remove one registerpoint or all\n"
			"  rpdisable [<number>] -- switch one registerpoint or all off\n"
			"  rpenable [<number>] -- switch one registerpoint or all on\n"
			"  rplist -- list the registerpoints\n" },
	{ "expressions",
			"\n"
			"Wherever a command takes a number it takes an expression. Expressions are written as in C, with the operators below from the most binding to the least:\n"
			"\n"
			"  ( ) : grouping\n"
			"  ++ -- : increment and decrement after use\n"
			"  ++ -- ~ ! - + b@ w@ d@ q@ : increment and decrement before use, bitwise and logical not, sign, memory\n"
			"  * / % : product, quotient, remainder\n"
			"  + - : sum, difference\n"
			"  << >> : shifts\n"
			"  < <= > >= : comparisons\n"
			"  == != : equality\n"
			"  & : bitwise and\n"
			"  ^ : bitwise exclusive or\n"
			"  | : bitwise or\n"
			"  && : logical and\n"
			"  || : logical or\n"
			"  = *= /= %= += -= <<= >>= &= |= ^= : assignments\n"
			"  , : separates function parameters\n"
			"\n"
			"All arithmetic is on unsigned 64-bit numbers, and && and || always evaluate both sides. A shift counts its bits modulo 64: 1 << 40 (hexadecimal, so 64 bits) is 1, and 1 << 41 is 2. Prefix operators apply from right to left, so ~~1 is 1 and -b@100 negates the byte.\n"
			"\n"
			"Memory is read and written with b@, w@, d@ and q@ before an address for 1, 2, 4 and 8 bytes, in the program space; a d, i or o before them selects the data, I/O or opcode space instead, and a p the program space. An accessor may be an assignment's target: b@1000 = 5 stores a byte.\n"
			"\n"
			"Plain numbers are hexadecimal. # before a number makes it decimal, $ and 0x hexadecimal, 0o octal and 0b binary. A word that names a symbol stands for the symbol: the registers of a CPU, the variables temp0 to temp9, the system's globals (names beginning with .) and the functions min(a,b), max(a,b) and if(c,a,b). Characters in single quotes make a number, one byte each, at most eight: 'AB' is 4142.\n" },
	{ "comments",
			"\n"
			"Code annotation commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  comadd[//] <address>,<comment> -- put a comment on a line of code\n"
			"  comdelete <address> -- take a comment away\n"
			"  comsave -- write the comments to the system's comment file\n"
			"  comlist -- show the comments of the comment file\n"
			"  commit[/*] <address>,<comment> -- put a comment on a line and write the file\n" },
	{ "cheats",
			"\n"
			"Cheat Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  cheatinit [<sign><width>[<swap>][,<address>,<length>[,<cpu>]]] -- start a search over RAM or a range\n"
			"  cheatrange <address>,<length> -- add a range to the search\n"
			"  cheatnext <condition>[,<value>] -- keep the places that compare so with their last value\n"
			"  cheatnextf <condition>[,<value>] -- keep the places that compare so with their first value\n"
			"  cheatlist [<filename>] -- show the places left, or write them as cheats\n"
			"  cheatundo -- bring back what the last step dropped\n" },
	{ "image",
			"\n"
			"Image Commands\n"
			"Type help <command> for further details on each command\n"
			"\n"
			"  images -- list the media devices and what they hold\n"
			"  mount <device>,<filename> -- load a file into a media device\n"
			"  unmount <device> -- empty a media device\n" },
	{ "do",
			"\n"
			"  do <expression>\n"
			"\n"
			"The do command simply evaluates the given <expression>. This is typically used to set or modify variables.\n"
			"\n"
			"Examples:\n"
			"\n"
			"do pc = 0\n"
			"  Sets the register 'pc' to 0.\n" },
	{ "symlist",
			"\n"
			"  symlist [<cpu>]\n"
			"\n"
			"Lists the symbols of the global table, or with <cpu> those of that CPU's own table, sorted by name, each with its value. A symbol that cannot be assigned is marked (read-only). Functions are left out.\n"
			"\n"
			"Examples:\n"
			"\n"
			"symlist\n"
			"  Lists the global symbols.\n"
			"\n"
			"symlist :subcpu\n"
			"  Lists the symbols of the CPU :subcpu.\n" },
	{ "softreset",
			"\n"
			"  softreset\n"
			"\n"
			"Resets the system softly, as its reset line would.\n"
			"\n"
			"Examples:\n"
			"\n"
			"softreset\n"
			"  Resets the system.\n" },
	{ "hardreset",
			"\n"
			"  hardreset\n"
			"\n"
			"Ends the run and starts the system again from scratch.\n"
			"\n"
			"Examples:\n"
			"\n"
			"hardreset\n"
			"  Starts the system again.\n" },
	{ "print",
			"\n"
			"  print <item>[,...]\n"
			"\n"
			"Evaluates each <item> and shows the values in hexadecimal, one after the other with nothing between them, and then a line feed.\n"
			"\n"
			"Examples:\n"
			"\n"
			"print pc\n"
			"  Shows the value of pc.\n"
			"\n"
			"print a,b,a+b\n"
			"  Shows a, b and their sum, run together.\n" },
	{ "printf",
			"\n"
			"  printf <format>[,<item>[,...]]\n"
			"\n"
			"Shows the values of the <item>s on the console through <format>, then a line feed. The format is best given in double quotes, as the console lower-cases other text. In it, %d shows a value as a signed decimal number of 32 bits, %x and %X as a hexadecimal one, %c as a character and %% as a percent sign; digits after the percent sign give a field width, and a width starting with 0 fills with zeros. \\n starts a new line, \\\\ stands for a backslash and \\\" for a double quote.\n"
			"\n"
			"Examples:\n"
			"\n"
			"printf \"PC=%04X\",pc\n"
			"  Shows pc in four hexadecimal digits.\n"
			"\n"
			"printf \"%d apples\\n%d pears\",a,b\n"
			"  Shows a and b in decimal on two lines.\n" },
	{ "logerror",
			"\n"
			"  logerror <format>[,<item>[,...]]\n"
			"\n"
			"Writes the values of the <item>s through <format> to the error log, adding nothing. The format is best given in double quotes, as the console lower-cases other text. In it, %d shows a value as a signed decimal number of 32 bits, %x and %X as a hexadecimal one, %c as a character and %% as a percent sign; digits after the percent sign give a field width, and a width starting with 0 fills with zeros. \\n starts a new line, \\\\ stands for a backslash and \\\" for a double quote.\n"
			"\n"
			"Examples:\n"
			"\n"
			"logerror \"PC=%04X\\n\",pc\n"
			"  Logs pc in four hexadecimal digits on a line of its own.\n" },
	{ "tracelog",
			"\n"
			"  tracelog <format>[,<item>[,...]]\n"
			"\n"
			"Writes the values of the <item>s through <format> to the trace file of the visible CPU; without an open trace it does nothing. The format is best given in double quotes, as the console lower-cases other text. In it, %d shows a value as a signed decimal number of 32 bits, %x and %X as a hexadecimal one, %c as a character and %% as a percent sign; digits after the percent sign give a field width, and a width starting with 0 fills with zeros. \\n starts a new line, \\\\ stands for a backslash and \\\" for a double quote.\n"
			"\n"
			"Examples:\n"
			"\n"
			"tracelog \"A=%02X\\n\",a\n"
			"  Writes the register a to the trace.\n"
			"\n"
			"trace run.tr,0,,{tracelog \"HL=%04X \",hl}\n"
			"  Traces the first CPU, writing hl before every instruction.\n" },
	{ "tracesym",
			"\n"
			"  tracesym <item>[,...]\n"
			"\n"
			"Writes each named symbol with its value to the trace file of the visible CPU; without an open trace it does nothing.\n"
			"\n"
			"Examples:\n"
			"\n"
			"tracesym pc\n"
			"  Writes pc to the trace.\n"
			"\n"
			"trace run.tr,0,,{tracesym a,hl}\n"
			"  Traces the first CPU, writing a and hl before every instruction.\n" },
	{ "trackpc",
			"\n"
			"  trackpc [<enable>[,<cpu>[,<clear>]]]\n"
			"\n"
			"Switches the marking of visited instructions in the disassembly views on or off (on when <enable> is left out), for <cpu> or the visible CPU. With <clear> true the marks so far are dropped.\n"
			"\n"
			"Examples:\n"
			"\n"
			"trackpc 1\n"
			"  Marks the instructions the visible CPU runs.\n"
			"\n"
			"trackpc 1,0,1\n"
			"  Goes on marking for the first CPU, starting afresh.\n" },
	{ "trackmem",
			"\n"
			"  trackmem [<enable>[,<cpu>[,<clear>]]]\n"
			"\n"
			"Switches the noting of the PC behind every memory write on or off (on when <enable> is left out), for <cpu> or the visible CPU. With <clear> true the notes so far are dropped. The pcatmem commands read the notes.\n"
			"\n"
			"Examples:\n"
			"\n"
			"trackmem\n"
			"  Notes the writers of the visible CPU's memory.\n"
			"\n"
			"trackmem 1,0,1\n"
			"  Goes on noting for the first CPU, starting afresh.\n" },
	{ "pcatmem",
			"\n"
			"  pcatmem{p|d|i|o} <address>[,<cpu>]\n"
			"\n"
			"Shows the PC that last wrote the value now held at <address> of the program, data, I/O or opcode space, as noted while trackmem is on, for <cpu> or the visible CPU.\n"
			"\n"
			"Examples:\n"
			"\n"
			"pcatmemp 8000\n"
			"  Shows which instruction wrote address 8000 of the program space.\n" },
	{ "rewind[rw]",
			"\n"
			"  rewind[rw]\n"
			"\n"
			"Loads the newest rewind state: the states are taken as the debugger steps, and each rewind goes one of them further back.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rw\n"
			"  Goes back one step.\n" },
	{ "statesave[ss]",
			"\n"
			"  statesave[ss] <filename>\n"
			"\n"
			"Saves the state of the system at once, under <filename> in the state folder.\n"
			"\n"
			"Examples:\n"
			"\n"
			"ss before\n"
			"  Saves the state as before.sta.\n" },
	{ "stateload[sl]",
			"\n"
			"  stateload[sl] <filename>\n"
			"\n"
			"Loads the state saved under <filename> in the state folder at once.\n"
			"\n"
			"Examples:\n"
			"\n"
			"sl before\n"
			"  Loads the state before.sta.\n" },
	{ "snap",
			"\n"
			"  snap [<filename>[,<screen>]]\n"
			"\n"
			"Saves a PNG picture of the screens in the snapshot folder. With <filename> only the given screen (the first when left out) is saved, under that name.\n"
			"\n"
			"Examples:\n"
			"\n"
			"snap\n"
			"  Saves all screens under the usual name.\n"
			"\n"
			"snap title,0\n"
			"  Saves the first screen as title.png.\n" },
	{ "source",
			"\n"
			"  source <filename>\n"
			"\n"
			"Reads the file line by line and runs each line as a command while the debugger is stopped. Text from // to the end of a line is left out, unless the // lies inside double quotes; so a script writes comadd, not its // alias.\n"
			"\n"
			"Examples:\n"
			"\n"
			"source setup.cmd\n"
			"  Runs the commands of setup.cmd.\n" },
	{ "quit",
			"\n"
			"  quit\n"
			"\n"
			"Ends the emulation at once; exit does the same.\n"
			"\n"
			"Examples:\n"
			"\n"
			"quit\n"
			"  Ends the emulation.\n" },
	{ "dasm",
			"\n"
			"  dasm <filename>,<address>,<length>[,<bytes>[,<cpu>]]\n"
			"\n"
			"Writes the disassembly of <length> bytes of program space from <address> on to the file. Each line carries the instruction's bytes unless <bytes> is 0. <cpu> picks another CPU than the visible one.\n"
			"\n"
			"Examples:\n"
			"\n"
			"dasm code.asm,0,100\n"
			"  Disassembles addresses 0 to ff of the visible CPU into code.asm.\n"
			"\n"
			"dasm sub.asm,0,100,0,1\n"
			"  Disassembles the second CPU's addresses 0 to ff without the bytes.\n" },
	{ "find",
			"\n"
			"  f[ind][{d|i|o}] <address>,<length>,<data>[,...]\n"
			"\n"
			"Searches <length> addresses from <address> on for the data given, in the program space, or with d, i or o in the data, I/O or opcode space, and lists every place it is found. A data item is a text in double quotes, a number, or ? for any byte. Numbers are bytes unless b., w., d. or q. before them makes them 1, 2, 4 or 8 bytes long; the size stays for the items after it.\n"
			"\n"
			"Examples:\n"
			"\n"
			"find 0,1000,\"SCORE\",0\n"
			"  Searches addresses 0 to fff for the text SCORE and a zero byte.\n"
			"\n"
			"find 0,1000,w.1234,?,56\n"
			"  Searches for the word 1234, any byte and the byte 56.\n" },
	{ "dump",
			"\n"
			"  dump[{d|i|o}] <filename>,<address>,<length>[,<size>[,<ascii>[,<rowsize>[,<cpu>]]]]\n"
			"\n"
			"Writes <length> addresses from <address> on as hexadecimal text to the file, from the program space, or with d, i or o from the data, I/O or opcode space. <size> is the number of bytes shown as one item (the space's own width when 0), <ascii> 0 leaves out the characters at the end of each line, <rowsize> is the number of addresses a line, and <cpu> picks another CPU.\n"
			"\n"
			"Examples:\n"
			"\n"
			"dump ram.txt,8000,100\n"
			"  Writes addresses 8000 to 80ff as text.\n"
			"\n"
			"dump ram.txt,8000,100,2,0,10,1\n"
			"  Writes the second CPU's memory in words, sixteen addresses a line, without characters.\n" },
	{ "save",
			"\n"
			"  save[{d|i|o}] <filename>,<address>,<length>[,<cpu>]\n"
			"\n"
			"Writes <length> addresses from <address> on to a binary file, from the program space, or with d, i or o from the data, I/O or opcode space. <cpu> picks another CPU.\n"
			"\n"
			"Examples:\n"
			"\n"
			"save ram.bin,8000,100\n"
			"  Saves addresses 8000 to 80ff to ram.bin.\n" },
	{ "load",
			"\n"
			"  load[{d|i|o}] <filename>,<address>[,<length>[,<cpu>]]\n"
			"\n"
			"Reads a binary file into memory from <address> on, into the program space, or with d, i or o into the data, I/O or opcode space. Without <length> the whole file is read, as far as the space goes; a file shorter than <length> ends the load with an error, what it held loaded. <cpu> picks another CPU.\n"
			"\n"
			"Examples:\n"
			"\n"
			"load ram.bin,8000\n"
			"  Reads all of ram.bin to 8000 on.\n"
			"\n"
			"load ram.bin,8000,10\n"
			"  Reads its first sixteen bytes.\n" },
	{ "step",
			"\n"
			"  s[tep] [<count>]\n"
			"\n"
			"Runs <count> instructions (one when left out) on the visible CPU and stops.\n"
			"\n"
			"Examples:\n"
			"\n"
			"s\n"
			"  Runs one instruction.\n"
			"\n"
			"step 4\n"
			"  Runs four instructions.\n" },
	{ "over",
			"\n"
			"  o[ver] [<count>]\n"
			"\n"
			"Runs <count> instructions (one when left out) on the visible CPU, a call running to its return as one. Other CPUs may run meanwhile. On a CPU whose calls the debugger cannot see it steps as step does.\n"
			"\n"
			"Examples:\n"
			"\n"
			"o\n"
			"  Runs one instruction or call.\n"
			"\n"
			"over 4\n"
			"  Runs four of them.\n" },
	{ "out",
			"\n"
			"  out\n"
			"\n"
			"Runs until the current subroutine or exception handler returns. An interrupt taken meanwhile may end it at the end of its own handler. On a CPU whose returns the debugger cannot see it steps as step does.\n"
			"\n"
			"Examples:\n"
			"\n"
			"out\n"
			"  Runs to the return.\n" },
	{ "go",
			"\n"
			"  g[o] [<address>]\n"
			"\n"
			"Lets the system run until something stops it: a breakpoint, a watchpoint or the user. With <address> it also stops when that address is about to run.\n"
			"\n"
			"Examples:\n"
			"\n"
			"g\n"
			"  Runs.\n"
			"\n"
			"g 10\n"
			"  Runs until address 10 at the most.\n" },
	{ "gvblank",
			"\n"
			"  gv[blank]\n"
			"\n"
			"Lets the system run until the next vertical blank, unless something stops it earlier.\n"
			"\n"
			"Examples:\n"
			"\n"
			"gv\n"
			"  Runs to the next vertical blank.\n" },
	{ "gint",
			"\n"
			"  gi[nt] [<line>]\n"
			"\n"
			"Lets the system run until the visible CPU takes an interrupt, on the given <line> or on any line when it is left out, unless something stops it earlier.\n"
			"\n"
			"Examples:\n"
			"\n"
			"gi\n"
			"  Runs to the next interrupt.\n"
			"\n"
			"gint 0\n"
			"  Runs to the next interrupt on line 0.\n" },
	{ "gtime",
			"\n"
			"  gt[ime] <milliseconds>\n"
			"\n"
			"Lets the system run for the given emulated time, unless something stops it earlier. The time is at most 31 years (E8D4A50FFF milliseconds), past which no stop would ever come.\n"
			"\n"
			"Examples:\n"
			"\n"
			"gt #500\n"
			"  Runs for half a second.\n" },
	{ "next",
			"\n"
			"  n[ext]\n"
			"\n"
			"Lets the system run until a CPU other than the current one starts its turn; ignored CPUs are passed over.\n"
			"\n"
			"Examples:\n"
			"\n"
			"n\n"
			"  Runs to the next CPU.\n" },
	{ "focus",
			"\n"
			"  focus <cpu>\n"
			"\n"
			"Debugs only <cpu>, ignoring all the others. <cpu> must be a device that executes.\n"
			"\n"
			"Examples:\n"
			"\n"
			"focus :subcpu\n"
			"  Debugs only the CPU :subcpu.\n" },
	{ "ignore",
			"\n"
			"  ignore [<cpu>[,...]]\n"
			"\n"
			"Stops debugging the CPUs given: they run without stopping and take no points. One CPU at least stays observed. Without a CPU the ignored CPUs are listed.\n"
			"\n"
			"Examples:\n"
			"\n"
			"ignore 1\n"
			"  Ignores the second CPU.\n"
			"\n"
			"ignore\n"
			"  Lists the ignored CPUs.\n" },
	{ "observe",
			"\n"
			"  observe [<cpu>[,...]]\n"
			"\n"
			"Debugs the CPUs given again, undoing ignore. Without a CPU the observed CPUs are listed.\n"
			"\n"
			"Examples:\n"
			"\n"
			"observe 1\n"
			"  Debugs the second CPU again.\n"
			"\n"
			"observe\n"
			"  Lists the observed CPUs.\n" },
	{ "trace",
			"\n"
			"  trace {<filename>|off}[,<cpu>[,<flags>[,<action>]]]\n"
			"\n"
			"Writes every instruction <cpu> (the visible CPU when left out) runs to the file. The file name off ends the trace. A name starting with >> adds to the file instead of replacing it, and {game} in it becomes the system's short name. <flags> may hold noloop, which writes loops out in full instead of counting them, and logerror, which puts the error log's lines into the trace. <action> is a command run before each instruction is written.\n"
			"\n"
			"Examples:\n"
			"\n"
			"trace run.tr\n"
			"  Traces the visible CPU into run.tr.\n"
			"\n"
			"trace >>run.tr,1,noloop\n"
			"  Traces the second CPU, loops in full, adding to run.tr.\n"
			"\n"
			"trace off\n"
			"  Ends the visible CPU's trace.\n" },
	{ "traceover",
			"\n"
			"  traceover {<filename>|off}[,<cpu>[,<flags>[,<action>]]]\n"
			"\n"
			"Traces as trace does, but a subroutine that is called is left out up to its return; one that never returns ends what is written. The file name off ends the trace. A name starting with >> adds to the file instead of replacing it, and {game} in it becomes the system's short name. <flags> may hold noloop, which writes loops out in full instead of counting them, and logerror, which puts the error log's lines into the trace. <action> is a command run before each instruction is written.\n"
			"\n"
			"Examples:\n"
			"\n"
			"traceover run.tr\n"
			"  Traces the visible CPU into run.tr without its subroutines.\n"
			"\n"
			"traceover off\n"
			"  Ends the trace.\n" },
	{ "traceflush",
			"\n"
			"  traceflush\n"
			"\n"
			"Writes out whatever the open trace files still hold back.\n"
			"\n"
			"Examples:\n"
			"\n"
			"traceflush\n"
			"  Flushes the traces.\n" },
	{ "bpset",
			"\n"
			"  bp[set] <address>[,<condition>[,<action>]]\n"
			"\n"
			"Sets a breakpoint on the visible CPU: it stops the system when <address> is about to run and <condition> (true when left out) is not zero. <action> is a command line run when it stops; braces around it keep its commas and semicolons its own. Every breakpoint gets a number for the other breakpoint commands.\n"
			"\n"
			"Examples:\n"
			"\n"
			"bp 100\n"
			"  Stops when address 100 is about to run.\n"
			"\n"
			"bp 100,a==2\n"
			"  Stops there only while a is 2.\n"
			"\n"
			"bp 100,1,{printf \"a=%X\",a; g}\n"
			"  Shows a there and runs on.\n" },
	{ "bpclear",
			"\n"
			"  bpclear [<number>]\n"
			"\n"
			"Removes the breakpoint of that number, or every breakpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"bpclear 3\n"
			"  Removes breakpoint 3.\n"
			"\n"
			"bpclear\n"
			"  Removes them all.\n" },
	{ "bpdisable",
			"\n"
			"  bpdisable [<number>]\n"
			"\n"
			"Switches the breakpoint of that number off, or every breakpoint when no number is given; it stays set and can be switched on again.\n"
			"\n"
			"Examples:\n"
			"\n"
			"bpdisable 3\n"
			"  Switches breakpoint 3 off.\n"
			"\n"
			"bpdisable\n"
			"  Switches them all off.\n" },
	{ "bpenable",
			"\n"
			"  bpenable [<number>]\n"
			"\n"
			"Switches the breakpoint of that number on, or every breakpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"bpenable 3\n"
			"  Switches breakpoint 3 on.\n"
			"\n"
			"bpenable\n"
			"  Switches them all on.\n" },
	{ "bplist",
			"\n"
			"  bplist\n"
			"\n"
			"Lists the breakpoints of every CPU with their numbers, whether they are on, and their conditions and actions.\n"
			"\n"
			"Examples:\n"
			"\n"
			"bplist\n"
			"  Lists the breakpoints.\n" },
	{ "wpset",
			"\n"
			"  wp[{d|i|o}][set] <address>,<length>,<type>[,<condition>[,<action>]]\n"
			"\n"
			"Sets a watchpoint on the <length> addresses from <address> on of the visible CPU's program space, or with d, i or o its data, I/O or opcode space. <type> is r for reads, w for writes or rw for both. The watchpoint stops the system on such an access while <condition> (true when left out) is not zero; <action> is a command line run when it stops. In the condition wpaddr is the address accessed and wpdata the value read or written. Every watchpoint gets a number for the other watchpoint commands.\n"
			"\n"
			"Examples:\n"
			"\n"
			"wp 8000,1,w\n"
			"  Stops on every write to address 8000.\n"
			"\n"
			"wp 8000,10,rw,wpdata==0\n"
			"  Stops on accesses to 8000 to 800f that carry a zero.\n"
			"\n"
			"wpi 10,1,w,1,{print wpdata; g}\n"
			"  Shows every value written to I/O port 10 and runs on.\n" },
	{ "wpclear",
			"\n"
			"  wpclear [<number>]\n"
			"\n"
			"Removes the watchpoint of that number, or every watchpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"wpclear 3\n"
			"  Removes watchpoint 3.\n"
			"\n"
			"wpclear\n"
			"  Removes them all.\n" },
	{ "wpdisable",
			"\n"
			"  wpdisable [<number>]\n"
			"\n"
			"Switches the watchpoint of that number off, or every watchpoint when no number is given; it stays set and can be switched on again.\n"
			"\n"
			"Examples:\n"
			"\n"
			"wpdisable 3\n"
			"  Switches watchpoint 3 off.\n"
			"\n"
			"wpdisable\n"
			"  Switches them all off.\n" },
	{ "wpenable",
			"\n"
			"  wpenable [<number>]\n"
			"\n"
			"Switches the watchpoint of that number on, or every watchpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"wpenable 3\n"
			"  Switches watchpoint 3 on.\n"
			"\n"
			"wpenable\n"
			"  Switches them all on.\n" },
	{ "wplist",
			"\n"
			"  wplist\n"
			"\n"
			"Lists the watchpoints of every CPU with their numbers, whether they are on, and their conditions and actions.\n"
			"\n"
			"Examples:\n"
			"\n"
			"wplist\n"
			"  Lists the watchpoints.\n" },
	{ "hotspot",
			"\n"
			"  hotspot [<cpu>[,<depth>[,<hits>]]]\n"
			"\n"
			"Keeps a list of the <depth> (64 when left out, #65536 at most) most recent memory reads of <cpu>, by address and PC. A read already in the list counts one more and goes to its top; a new one pushes the oldest out, which is reported when it was read more than <hits> (250 when left out) times. Only the CPU's own reads count, not those of the debugger. A depth of 0 ends the search on <cpu>; hotspot without parameters ends every search, or starts one on the visible CPU when none runs.\n"
			"\n"
			"Examples:\n"
			"\n"
			"hotspot\n"
			"  Searches the visible CPU.\n"
			"\n"
			"hotspot 1,80,#1000\n"
			"  Searches the second CPU with 128 places, reporting more than 1000 hits.\n" },
	{ "rpset",
			"\n"
			"  rp[set] <condition>[,<action>]\n"
			"\n"
			"Sets a registerpoint on the visible CPU: before every instruction <condition> is evaluated, and when it is not zero the system stops. <action> is a command line run when it stops. Every registerpoint gets a number for the other registerpoint commands.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rp {pc==10}\n"
			"  Stops when pc is 10.\n"
			"\n"
			"rp {a==5},{print hl; g}\n"
			"  Shows hl whenever a is 5 and runs on.\n" },
	{ "rpclear",
			"\n"
			"  rpclear [<number>]\n"
			"\n"
			"Removes the registerpoint of that number, or every registerpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rpclear 3\n"
			"  Removes registerpoint 3.\n"
			"\n"
			"rpclear\n"
			"  Removes them all.\n" },
	{ "rpdisable",
			"\n"
			"  rpdisable [<number>]\n"
			"\n"
			"Switches the registerpoint of that number off, or every registerpoint when no number is given; it stays set and can be switched on again.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rpdisable 3\n"
			"  Switches registerpoint 3 off.\n"
			"\n"
			"rpdisable\n"
			"  Switches them all off.\n" },
	{ "rpenable",
			"\n"
			"  rpenable [<number>]\n"
			"\n"
			"Switches the registerpoint of that number on, or every registerpoint when no number is given.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rpenable 3\n"
			"  Switches registerpoint 3 on.\n"
			"\n"
			"rpenable\n"
			"  Switches them all on.\n" },
	{ "rplist",
			"\n"
			"  rplist\n"
			"\n"
			"Lists the registerpoints of every CPU with their numbers, whether they are on, and their conditions and actions.\n"
			"\n"
			"Examples:\n"
			"\n"
			"rplist\n"
			"  Lists the registerpoints.\n" },
	{ "map",
			"\n"
			"  map[{d|i|o}] <address>\n"
			"\n"
			"Shows the physical address and the handler that a logical address of the visible CPU's program space, or with d, i or o its data, I/O or opcode space, reads and writes through.\n"
			"\n"
			"Examples:\n"
			"\n"
			"map 8000\n"
			"  Shows where address 8000 leads.\n" },
	{ "memdump",
			"\n"
			"  memdump [<filename>]\n"
			"\n"
			"Writes the handler maps of every address space to the file, memdump.log when left out.\n"
			"\n"
			"Examples:\n"
			"\n"
			"memdump\n"
			"  Writes memdump.log.\n"
			"\n"
			"memdump maps.txt\n"
			"  Writes maps.txt.\n" },
	{ "comlist",
			"\n"
			"  comlist\n"
			"\n"
			"Shows the comments of the system's comment file on the console.\n"
			"\n"
			"Examples:\n"
			"\n"
			"comlist\n"
			"  Shows the comments.\n" },
	{ "comadd",
			"\n"
			"  comadd[//] <address>,<comment>\n"
			"\n"
			"Puts <comment> on the line of code at <address> of the visible CPU, replacing the one there. In double quotes the comment keeps its capitals, and \\\" and \\\\ stand for a double quote and a backslash.\n"
			"\n"
			"Examples:\n"
			"\n"
			"comadd 10,main loop\n"
			"  Comments address 10.\n"
			"\n"
			"// 20,table\n"
			"  Comments address 20.\n" },
	{ "commit",
			"\n"
			"  commit[/*] <address>,<comment>\n"
			"\n"
			"Does what comadd does and then what comsave does.\n"
			"\n"
			"Examples:\n"
			"\n"
			"commit 10,main loop\n"
			"  Comments address 10 and writes the comment file.\n" },
	{ "comsave",
			"\n"
			"  comsave\n"
			"\n"
			"Writes the comments of every CPU to the system's comment file in the comment folder.\n"
			"\n"
			"Examples:\n"
			"\n"
			"comsave\n"
			"  Writes the comments.\n" },
	{ "comdelete",
			"\n"
			"  comdelete <address>\n"
			"\n"
			"Takes the comment away from the line of code at <address> of the visible CPU.\n"
			"\n"
			"Examples:\n"
			"\n"
			"comdelete 10\n"
			"  Takes the comment off address 10.\n" },
	{ "cheatinit",
			"\n"
			"  cheatinit [<sign><width>[<swap>][,<address>,<length>[,<cpu>]]]\n"
			"\n"
			"Starts a cheat search over the writable memory of the range given, or over all RAM of the program space of <cpu> (the visible CPU when left out). <sign> is u for unsigned or s for signed values, <width> b, w, d or q for 1, 2, 4 or 8 bytes, and a last s swaps the bytes of each value; the search is of unsigned bytes when the format is left out.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatinit\n"
			"  Searches all RAM in unsigned bytes.\n"
			"\n"
			"cheatinit sw,8000,100\n"
			"  Searches 8000 to 80ff in signed words.\n" },
	{ "cheatrange",
			"\n"
			"  cheatrange <address>,<length>\n"
			"\n"
			"Adds the writable memory of a range to the search cheatinit started, with the same format.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatrange 9000,10\n"
			"  Adds 9000 to 900f.\n" },
	{ "cheatnext",
			"\n"
			"  cheatnext <condition>[,<value>]\n"
			"\n"
			"Keeps the places of the search whose value compares with their value at the last step as <condition> says. <condition> is all, equal (eq), notequal (ne), decrease (de, -), increase (in, +), decreaseorequal (deeq), increaseorequal (ineq), smallerof (lt, <), greaterof (gt, >) or changedby (ch, ~); with <value> some of them compare with the value or with the change by it instead.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatnext de\n"
			"  Keeps the places that went down.\n"
			"\n"
			"cheatnext de,1\n"
			"  Keeps the places that went down by one.\n" },
	{ "cheatnextf",
			"\n"
			"  cheatnextf <condition>[,<value>]\n"
			"\n"
			"Keeps the places of the search whose value compares with their value at the start of the search as <condition> says. <condition> is all, equal (eq), notequal (ne), decrease (de, -), increase (in, +), decreaseorequal (deeq), increaseorequal (ineq), smallerof (lt, <), greaterof (gt, >) or changedby (ch, ~); with <value> some of them compare with the value or with the change by it instead.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatnextf eq\n"
			"  Keeps the places that hold their first value again.\n" },
	{ "cheatlist",
			"\n"
			"  cheatlist [<filename>]\n"
			"\n"
			"Shows the places the search has left with their values, or writes them to <filename> as cheats that store their first values again.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatlist\n"
			"  Shows the places.\n"
			"\n"
			"cheatlist found.xml\n"
			"  Writes them as cheats.\n" },
	{ "cheatundo",
			"\n"
			"  cheatundo\n"
			"\n"
			"Brings back the places the last search step dropped; the values noted at that step stay.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cheatundo\n"
			"  Undoes the last step.\n" },
	{ "images",
			"\n"
			"  images\n"
			"\n"
			"Lists the media devices by their short names with the file each holds.\n"
			"\n"
			"Examples:\n"
			"\n"
			"images\n"
			"  Lists the media.\n" },
	{ "mount",
			"\n"
			"  mount <device>,<filename>\n"
			"\n"
			"Loads the file into the media device of that short name. The file may lie inside an archive; give its name in double quotes to keep its capitals.\n"
			"\n"
			"Examples:\n"
			"\n"
			"mount flop,\"disks/Game.dsk\"\n"
			"  Loads Game.dsk into the floppy drive.\n" },
	{ "unmount",
			"\n"
			"  unmount <device>\n"
			"\n"
			"Takes the file out of the media device of that short name.\n"
			"\n"
			"Examples:\n"
			"\n"
			"unmount flop\n"
			"  Empties the floppy drive.\n" },
	{ "help",
			"\n"
			"  help [<topic>]\n"
			"\n"
			"Shows the help of a topic: a command, one of its short forms, or a category of the index. A part of a topic's name is enough when only one topic begins with it. Without <topic> the index is shown.\n"
			"\n"
			"Examples:\n"
			"\n"
			"help wpset\n"
			"  Shows how to set a watchpoint.\n" },
	{ "helpcustom",
			"\n"
			"  helpcustom\n"
			"\n"
			"Lists the commands that plugins have added to the console, each with its help.\n"
			"\n"
			"Examples:\n"
			"\n"
			"helpcustom\n"
			"  Shows the plugins' commands.\n" },
	{ "gex",
			"\n"
			"  ge[x] [<exception>]\n"
			"\n"
			"Runs until the visible CPU takes an exception; with <exception> only that exception stops it.\n"
			"\n"
			"Examples:\n"
			"\n"
			"gex\n"
			"  Runs to the next exception.\n"
			"\n"
			"ge 2\n"
			"  Runs until exception 2 is taken.\n" },
	{ "gp",
			"\n"
			"  gp [<condition>]\n"
			"\n"
			"Runs until the visible CPU changes its privilege level while <condition> (true when left out) is not zero.\n"
			"\n"
			"Examples:\n"
			"\n"
			"gp\n"
			"  Runs to the next change of privilege.\n" },
	{ "suspend",
			"\n"
			"  suspend [<cpu>[,...]]\n"
			"\n"
			"Holds the given CPUs still until they are resumed; one CPU is always left running. Without <cpu> the CPUs held are listed.\n"
			"\n"
			"Examples:\n"
			"\n"
			"suspend 1\n"
			"  Holds the second CPU.\n" },
	{ "resume",
			"\n"
			"  resume [<cpu>[,...]]\n"
			"\n"
			"Lets CPUs held by suspend run again. Without <cpu> the CPUs held are listed.\n"
			"\n"
			"Examples:\n"
			"\n"
			"resume 1\n"
			"  Lets the second CPU run again.\n" },
	{ "cpulist",
			"\n"
			"  cpulist\n"
			"\n"
			"Lists the CPUs with their index, the visible one marked with *. The index names the CPU in every command that takes a <cpu>.\n"
			"\n"
			"Examples:\n"
			"\n"
			"cpulist\n"
			"  Shows the CPUs.\n" },
	{ "history",
			"\n"
			"  history [<cpu>[,<count>]]\n"
			"\n"
			"Lists the last <count> instructions <cpu> ran, the newest first, at most the 256 it keeps and never more than it has run (all it keeps when <count> is left out).\n"
			"\n"
			"Examples:\n"
			"\n"
			"history 0,4\n"
			"  Shows the last four instructions of the first CPU.\n" },
	{ "input",
			"\n"
			"  input <text>\n"
			"\n"
			"Types <text> on the system's keyboard, at the keyboard's own pace. A key name in braces stands for a special key.\n"
			"\n"
			"Examples:\n"
			"\n"
			"input \"LOAD\"\n"
			"  Types LOAD, in capitals.\n" },
	{ "dumpkbd",
			"\n"
			"  dumpkbd [<filename>]\n"
			"\n"
			"Shows which characters the system's keyboard can type and with which keys, or writes the list to <filename>.\n"
			"\n"
			"Examples:\n"
			"\n"
			"dumpkbd keys.txt\n"
			"  Writes the list to keys.txt.\n" },
};

// The short forms and space variants of commands, each shown its command's
// topic; looked up before the topics' names, so that "s" is step's page.
const struct { const char *name; const char *topic; } s_command_aliases[] = {
	{ "s", "step" }, { "o", "over" }, { "g", "go" }, { "gv", "gvblank" }, { "gi", "gint" }, { "ge", "gex" },
	{ "gt", "gtime" }, { "n", "next" }, { "exit", "quit" }, { "//", "comadd" }, { "/*", "commit" },
	{ "bp", "bpset" }, { "wp", "wpset" }, { "wpdset", "wpset" }, { "wpd", "wpset" }, { "wpiset", "wpset" },
	{ "wpi", "wpset" }, { "wposet", "wpset" }, { "wpo", "wpset" }, { "rp", "rpset" },
	{ "ss", "statesave[ss]" }, { "statesave", "statesave[ss]" }, { "sl", "stateload[sl]" }, { "stateload", "stateload[sl]" },
	{ "rw", "rewind[rw]" }, { "rewind", "rewind[rw]" },
	{ "saved", "save" }, { "savei", "save" }, { "saveo", "save" }, { "loadd", "load" }, { "loadi", "load" }, { "loado", "load" },
	{ "dumpd", "dump" }, { "dumpi", "dump" }, { "dumpo", "dump" },
	{ "ci", "cheatinit" }, { "cr", "cheatrange" }, { "cn", "cheatnext" }, { "cnf", "cheatnextf" }, { "cl", "cheatlist" }, { "cu", "cheatundo" },
	{ "f", "find" }, { "fd", "find" }, { "findd", "find" }, { "fi", "find" }, { "findi", "find" }, { "fo", "find" }, { "findo", "find" },
	{ "pcatmemp", "pcatmem" }, { "pcatmemd", "pcatmem" }, { "pcatmemi", "pcatmem" }, { "pcatmemo", "pcatmem" },
	{ "mapd", "map" }, { "mapi", "map" }, { "mapo", "map" } };

} // anonymous namespace

// The result is never null, and the order of the tests decides it: alias, whole tag, sole
// beginning, nothing, several. So ge shows gex although general starts with ge too, trace shows
// its own page although tracelog starts with it, foc shows focus, and comm lists comments and
// commit. The topic must be a terminated string and not null, as it is compared and measured
// without a check. It is taken as it stands, with no trimming and no splitting at spaces: "step 4"
// is longer than the tag step, fits nothing and gives the index.
const char *debug_get_help(const char *topic)
{
	// Static, because a pointer to it is handed back and read after the function has returned; an
	// ordinary local array would be gone by then. Every ambiguous request writes to this same
	// array, so a caller who wants to keep a list has to copy it before the next request, and
	// calls must not overlap. The other results point at constant text and do not change. With the
	// present table the longest list comes from the request c: fourteen tags, 276 characters with
	// the heading, which leaves ample room for new topics.
	static char ambig_message[1024];

	// The short forms come before the tags because the search by beginnings would get many of them
	// wrong. Left to it, ge would be ambiguous between general and gex, and o between over, out
	// and observe, while rw and exit would fit nothing and bring up the index. The price of going
	// first is that an alias spelled like a tag would hide the page of that tag. None in the table
	// is spelled so, and a new alias should be checked against the tags.
	for (const auto &alias : s_command_aliases)
	{
		// The alias has to fit as a whole, in any letter case: S and s both lead to step, but st
		// is no alias and goes on to the tags, where it lists statesave[ss], stateload[sl] and
		// step. Forms such as saved and dumpi need entries of their own, since they are longer
		// than the tags save and dump, and a request longer than a tag cannot be the start of it.
		// The order of the aliases would matter only for two equal names, where the first would
		// win.
		if (core_stricmp(alias.name, topic) != 0)
			continue;
		// An alias names a tag rather than a page, so several can share one text, as f, fd and
		// findd share that of find. The tag is compared strictly here, letter case and brackets
		// included: rw has to name rewind[rw], and plain rewind would not do. Each alias now in
		// the table finds its tag. One that did not would raise no error; the request would go on
		// through the other aliases and then to the tags, and end in a list or the index. So when
		// a tag is renamed, its aliases have to follow.
		for (const help_item &item : static_help_list)
			if (!std::strcmp(item.tag, alias.topic))
				return item.help;
	}

	// The length of the request sets how much of each tag is compared, in the search below and
	// again when the list is written, and it also tells a whole tag from a mere beginning. For bpe
	// it is 3, so the first three characters of the tags are looked at, and only bpenable fits.
	// The aliases above are compared as whole strings and do not need it. It is measured once, as
	// the topic does not change during the call.
	std::size_t const length = std::strlen(topic);
	// Stays null until a tag starts with the request, and then holds the latest such page, not the
	// first. That is enough, because it is read only when the count is one, and then the latest is
	// also the only one. After comm it is left at the page for commit with a count of two, and
	// goes unused.
	const help_item *found = nullptr;
	// Counts the tags that start with the request and are longer than it; a whole match leaves the
	// function without being counted. Three outcomes matter after the loop: none, one, and more
	// than one. The request xyz ends with 0, foc with 1 for focus, and comm with 2 for comments
	// and commit. The decision has to wait for the end of the loop, since a first hit cannot tell
	// whether another follows.
	int matches = 0;
	// The loop does not stop at the first fit, nor at the second, because a tag further down may
	// be the request in full. The table is not sorted by name but grouped by subject, so tags with
	// the same beginning can stand far apart: memory is near the top and memdump far below it. A
	// search by halves, or one that stops at the first tag that no longer fits, would therefore
	// miss pages.
	for (const help_item &item : static_help_list)
	{
		// Compares only as many characters as were typed, letter case aside, so WPL fits wplist.
		// The end of a shorter tag counts as a difference: steps does not fit step. Only the
		// beginning of a tag is looked at, so the request point fits nothing, although
		// breakpoints, watchpoints and registerpoints contain it, and it ends at the index. To
		// make a page known by a word from the middle of its name, it needs an alias.
		if (core_strnicmp(item.tag, topic, length) != 0)
			continue;
		// The typed part is known to fit at this point, so equal lengths mean that the request is
		// the whole tag. That returns at once and drops whatever was counted before. The request
		// trace shows why: tracelog and tracesym stand earlier in the table and have brought the
		// count to 2 when trace itself is reached. Without this test the request would end in a
		// list of five tags, and the page for trace could not be reached by its own name. The same
		// holds for print beside printf, image beside images, and help beside helpcustom.
		if (std::strlen(item.tag) == length)
			return item.help;
		// The tag goes on after the typed part, so it is a candidate and not yet an answer. Traced
		// for mem: memory raises the count to 1 early on, memdump raises it to 2 much later, and
		// the request ends in a list. For wpe only wpenable is counted, and its page is shown.
		++matches;
		// Keeps the address of the entry in the table itself, which is why the loop variable has
		// to be a reference. Were it a copy made on each turn, the address would belong to a local
		// that is gone after the loop, and the read through found below would go wrong. The table
		// lives as long as the program does, so the pointer stays good.
		found = &item;
	}
	// A single candidate is taken as what was meant: hard shows hardreset and unm shows unmount.
	// The pointer cannot be null here, because it is set in the same step that raises the count. A
	// new topic can change what an old short request gives: hist shows history only as long as no
	// other tag begins with hist, and after that it would give a list. An alias for the short form
	// keeps it working, since aliases are looked up first.
	if (matches == 1)
		return found->help;
	// This is the end for unknown words and for known ones with something added, such as steps.
	// The page is picked by its place in the table and not by its tag, so a topic put in front of
	// it would become the answer to all these requests. The caller gets no sign that the topic was
	// not found, as the result looks like that of a successful lookup. Past this line the count is
	// at least two.
	if (matches == 0)
		return static_help_list[0].help;

	// the candidates' list, cut short rather than overrun
	std::size_t used = std::snprintf(ambig_message, sizeof(ambig_message), "Ambiguous help request, did you mean:\n");
	// Searches the table a second time with the same test, as the first search cannot know before
	// its end whether a list is wanted. Nothing has changed in between, so the tags found are the
	// very ones that were counted. For comm the heading takes 38 characters, the line for comments
	// adds 17 and brings used to 55, and the line for commit adds 15 and brings it to 70. Each
	// line starts at the offset used, over the end mark of the text before it, which joins them
	// into one string.
	for (const help_item &item : static_help_list)
	{
		// snprintf returns the length the whole line would have had, not the part that fitted, so
		// used can pass the size of the array. Say used is 1010: 14 bytes are left, the line for
		// comments is 17 characters long, so 13 of them and the end mark are written, and used
		// becomes 1027. From then on the size test, which stands first, keeps the call from being
		// made. Without it the unsigned subtraction would wrap round to a huge number, and the
		// next line would be written past the array.
		if ((used < sizeof(ambig_message)) && (core_strnicmp(item.tag, topic, length) == 0))
			used += std::snprintf(ambig_message + used, sizeof(ambig_message) - used, "  help %s?\n", item.tag);
	}
	// The text has its end mark even when it was cut short, as snprintf places it within the size
	// it is given. The tags appear just as the table spells them and in its order, so st offers
	// "help statesave[ss]?" first. Typing such a name in full, brackets included, works too,
	// because it then fits the whole tag. Nothing is remembered about the question: the next
	// request is looked up afresh, and an answer such as a number or yes would be taken as a topic
	// of its own.
	return ambig_message;
}
