#include "cpu/tms57002/tms57002dasm.h"

#include "strformat.h"

// the word as it stands, until the listing forms are written
offs_t tms57002_disassembler::disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &)
{
	util::stream_format(stream, "%06x", opcodes.r32(pc) & 0xFFFFFF);
	return 1 | RESULT_FLAGS_VALID;
}
