// The 680x0 disassembler: lines per second over a 64 KiB image of mixed
// instructions for a 68040, against the cross toolchain's objdump on the
// same image in the same run, and the cost of a second instance, whose
// dispatch table is a copy of the one built for the first.
#include "cpu/m68000/m68kdasm.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t IMAGE_BYTES = 0x10000;

class image_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit image_buffer(const std::vector<u8> &bytes) : m_bytes(bytes) { }
	u8 r8(offs_t pc) const override { return (pc < m_bytes.size()) ? m_bytes[pc] : 0; }
	u16 r16(offs_t pc) const override { return u16((r8(pc) << 8) | r8(pc + 1)); }
	u32 r32(offs_t pc) const override { return (u32(r16(pc)) << 16) | r16(pc + 2); }
	u64 r64(offs_t pc) const override { return (u64(r32(pc)) << 32) | r32(pc + 4); }

private:
	const std::vector<u8> &m_bytes;
};

// Instructions the 68040 has, drawn from a fixed sequence of words: each
// first word with extension words of the same sequence, as many as the
// disassembler reads, until 64 KiB are full.
const std::vector<u8> &mixed_image()
{
	static std::vector<u8> const image = [] {
		auto const dasm = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68040);
		std::vector<u8> bytes;
		u32 seed = 0x12345678;
		auto const next = [&seed] { seed = seed * 1664525 + 1013904223; return u16(seed >> 16); };
		while (bytes.size() < IMAGE_BYTES)
		{
			std::vector<u8> candidate;
			for (int i = 0; i < 12; i++)
			{
				u16 const word = next();
				candidate.push_back(u8(word >> 8));
				candidate.push_back(u8(word));
			}
			image_buffer const buffer(candidate);
			std::ostringstream text;
			u32 const length = dasm->disassemble(text, 0, buffer, buffer) & 0xffff;
			if (text.str().compare(0, 4, "dc.w") == 0)
				continue;
			// NOPs fill what the last instruction would overrun
			while (bytes.size() + length > IMAGE_BYTES && bytes.size() < IMAGE_BYTES)
				bytes.insert(bytes.end(), { 0x4e, 0x71 });
			if (bytes.size() + length <= IMAGE_BYTES)
				bytes.insert(bytes.end(), candidate.begin(), candidate.begin() + length);
		}
		return bytes;
	}();
	return image;
}

// the lines of one walk through the image, their text dropped
unsigned disassemble_image(m68k_disassembler &dasm, const image_buffer &buffer, std::ostream &discard)
{
	unsigned lines = 0;
	for (offs_t pc = 0; pc < IMAGE_BYTES; lines++)
		pc += dasm.disassemble(discard, pc, buffer, buffer) & 0xffff;
	return lines;
}

// objdump's lines per second on the same image, output read and dropped
double objdump_lines_per_second(unsigned &lines)
{
	std::string const path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/m68k_disasm_bench.bin";
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(mixed_image().data()), std::streamsize(IMAGE_BYTES));
	std::string const command = std::string(M68K_OBJDUMP) + " -D -b binary -m m68k:68040 '" + path + "'";
	auto const start = std::chrono::steady_clock::now();
	std::FILE *const pipe = ::popen(command.c_str(), "r");
	if (!pipe)
		return 0;
	char chunk[65536];
	lines = 0;
	std::size_t got;
	while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
		for (std::size_t i = 0; i < got; i++)
			lines += chunk[i] == '\n';
	int const status = ::pclose(pipe);
	double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::remove(path.c_str());
	return (status == 0 && seconds > 0) ? lines / seconds : 0;
}

void BM_m68k_disasm_lines_vs_objdump(benchmark::State &state)
{
	image_buffer const buffer(mixed_image());
	auto const dasm = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68040);
	std::ostream discard(nullptr);
	u64 lines = 0;
	auto const start = std::chrono::steady_clock::now();
	for (auto _ : state)
		lines += disassemble_image(*dasm, buffer, discard);
	double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

	unsigned objdump_lines = 0;
	double const objdump_rate = objdump_lines_per_second(objdump_lines);
	if (objdump_rate == 0)
	{
		state.SkipWithError("objdump did not run");
		return;
	}
	double const rate = double(lines) / seconds;
	state.counters["lines_per_second"] = rate;
	state.counters["objdump_lines_per_second"] = objdump_rate;
	state.counters["ratio"] = rate / objdump_rate;
	state.counters["lines_per_image"] = double(lines) / double(state.iterations());
	state.counters["objdump_lines"] = objdump_lines;
}
BENCHMARK(BM_m68k_disasm_lines_vs_objdump)->Unit(benchmark::kMillisecond);

// the first instance builds the word-to-handler table; later ones copy it
void BM_m68k_disasm_second_instance(benchmark::State &state)
{
	auto const first = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68000);
	for (auto _ : state)
	{
		auto second = std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68020);
		benchmark::DoNotOptimize(second.get());
	}
}
BENCHMARK(BM_m68k_disasm_second_instance)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
