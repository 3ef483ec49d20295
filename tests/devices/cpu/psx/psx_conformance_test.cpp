// The public R3000 single-step records, read in place: every record's
// instruction runs once from its state on a bus that serves the record's
// reads and logs every access, and the state and the cycles must match.
#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using psx_test::psx_machine;

namespace {

// a record's CPU state
struct r3000_state
{
	u32 r[32];
	u32 hi, lo, epc, tar, cause, pc;
	// The target counts when both flags are set; compare() ignores it for an untaken branch, and
	// ignores the taken flag outside a delay slot.
	u32 branch_target, in_delay_slot, branch_taken;
	// Negative means no load is pending. At the end of a step compare() also treats register 0 as
	// no load, since writing it has no effect.
	s32 load_register;
	u32 load_value;
};

// one bus cycle: 4 fetch, 1 read, 2 write
struct r3000_cycle
{
	u32 action;
	u32 address;
	u32 size;
	u64 value;

	// Fetch and read values are left out of the comparison because the bus took them from the
	// record itself. Action, address and size must still agree.
	bool operator==(const r3000_cycle &that) const
	{
		if ((action != that.action) || (address != that.address) || (size != that.size))
			return false;
		if (action != 2)
			return true;
		// A write is compared on its low bytes alone, since record_bus logs the shifted word with
		// its upper bits left in: storing 0x11223344 through lane 1 logs 0x112233, and with size 1
		// the mask 0xff leaves 0x33. Sizes of 8 and up take the full mask because shifting a
		// 64-bit value by 64 is undefined.
		u64 const mask = (size >= 8) ? ~u64(0) : ((u64(1) << (8 * size)) - 1);
		return (value & mask) == (that.value & mask);
	}
};

struct r3000_record
{
	std::string name;
	u32 opcode;
	u32 opcode_address;
	r3000_state initial;
	r3000_state final;
	std::vector<r3000_cycle> cycles;
};

// A forward cursor over one file held in memory. The position moves only after a length check, so
// it stays within the data and the unsigned subtraction of it from the size cannot wrap. After a
// false return the cursor may stand in the middle of a record, so the caller has to stop there.
class record_reader
{
public:
	explicit record_reader(std::vector<u8> data) : m_data(std::move(data)) { }

	bool u32_at(u32 &value)
	{
		if (m_data.size() - m_pos < 4)
			return false;
		// Words are assembled byte by byte as little endian, which keeps the result independent of
		// the host's byte order and of alignment.
		value = u32(m_data[m_pos]) | (u32(m_data[m_pos + 1]) << 8) | (u32(m_data[m_pos + 2]) << 16) | (u32(m_data[m_pos + 3]) << 24);
		m_pos += 4;
		return true;
	}

	bool u64_at(u64 &value)
	{
		u32 low, high;
		if (!u32_at(low) || !u32_at(high))
			return false;
		value = u64(low) | (u64(high) << 32);
		return true;
	}

	bool state(r3000_state &s)
	{
		// 32 registers, six words from hi to pc and three branch words make 41; the load register
		// and its value follow, so a state takes 43 words or 172 bytes.
		u32 words[41];
		for (u32 &word : words)
		{
			if (!u32_at(word))
				return false;
		}
		std::copy(words, words + 32, s.r);
		s.hi = words[32]; s.lo = words[33]; s.epc = words[34]; s.tar = words[35]; s.cause = words[36]; s.pc = words[37];
		s.branch_target = words[38]; s.in_delay_slot = words[39]; s.branch_taken = words[40];
		u32 reg;
		if (!u32_at(reg) || !u32_at(s.load_value))
			return false;
		// The sign carries the meaning: a stored 0xffffffff becomes -1, no load pending.
		s.load_register = s32(reg);
		return true;
	}

	// Reads into an object the caller reuses, so every field is overwritten and the old cycles are
	// cleared. False means the data ran out or the cycle count is out of range.
	bool record(r3000_record &r)
	{
		if (m_data.size() - m_pos < 51)
			return false;
		// The name field takes 51 bytes whatever the name's length: a length byte and 50
		// characters. Clamping the length keeps the name inside its field, and the cursor then
		// moves past the whole field.
		u8 const length = std::min<u8>(m_data[m_pos], 50);
		r.name.assign(reinterpret_cast<const char *>(&m_data[m_pos + 1]), length);
		m_pos += 51;
		u32 count;
		if (!u32_at(r.opcode) || !u32_at(r.opcode_address) || !state(r.initial) || !state(r.final) || !u32_at(count))
			return false;
		// A bad count is turned away here, before the loop starts to collect cycles.
		if (count > 64)
			return false;
		r.cycles.clear();
		for (u32 i = 0; i < count; i++)
		{
			u64 value, address;
			r3000_cycle c;
			// On disk a cycle is value, action, address and size, 24 bytes in all, which is not
			// the order of r3000_cycle. The address takes 64 bits there and is cut to 32 below.
			if (!u64_at(value) || !u32_at(c.action) || !u64_at(address) || !u32_at(c.size))
				return false;
			c.value = value;
			c.address = u32(address);
			r.cycles.push_back(c);
		}
		return true;
	}

	bool at_end() const { return m_pos == m_data.size(); }

private:
	std::vector<u8> m_data;
	std::size_t m_pos = 0;
};

// The bus of one record: the first read is the fetch, later reads take the
// record's read cycles in order; every access is logged as the aligned
// pieces of its byte-lane run.
class record_bus
{
public:
	// Has to be called before each step. Only a pointer to the record is kept, so the record must
	// stay alive and unchanged until the log has been compared.
	void begin(const r3000_record &record)
	{
		m_record = &record;
		m_log.clear();
		m_next_read = 0;
		m_fetched = false;
	}

	u32 read(offs_t offset, u32 mem_mask)
	{
		// The handler gets a word offset; the byte address of a piece is this base plus its lane.
		u32 const base = offset * 4;
		if (!m_fetched)
		{
			// The fetch is served from the record's opcode and logged with the address the core
			// really used, so a fetch from the wrong place shows up in the comparison.
			m_fetched = true;
			m_log.push_back({ 4, base, 4, m_record->opcode });
			return m_record->opcode;
		}
		u32 result = 0;
		for_each_piece(mem_mask, [&] (u32 lane, u32 size)
		{
			u64 value = 0;
			// Fetches and writes in the record are stepped over to find the next read. If none is
			// left the value stays 0, and the extra logged read makes the logs differ.
			while (m_next_read < m_record->cycles.size())
			{
				const r3000_cycle &c = m_record->cycles[m_next_read++];
				if (c.action == 1)
				{
					value = c.value;
					break;
				}
			}
			// Size 4 is handled apart because shifting a 32-bit value by 32 is undefined. The
			// record holds a value in its low bits, so a halfword 0xbeef read at lane 2 is
			// returned as 0xbeef0000.
			u32 const mask = (size == 4) ? 0xffffffff : ((1U << (8 * size)) - 1);
			result |= (u32(value) & mask) << (8 * lane);
			m_log.push_back({ 1, base + lane, size, value });
		});
		return result;
	}

	void write(offs_t offset, u32 data, u32 mem_mask)
	{
		u32 const base = offset * 4;
		for_each_piece(mem_mask, [&] (u32 lane, u32 size)
		{
			m_log.push_back({ 2, base + lane, size, u64(data >> (8 * lane)) });
		});
	}

	const std::vector<r3000_cycle> &log() const { return m_log; }

private:
	// Finds the first run of enabled byte lanes and splits it into naturally aligned pieces,
	// lowest first. Mask 0x00ffffff gives a halfword at lane 0 and a byte at lane 2; 0xffffff00
	// gives a byte at lane 1 and a halfword at lane 2. An empty mask gives no piece.
	template <typename F>
	static void for_each_piece(u32 mem_mask, F &&piece)
	{
		u32 lane = 0;
		while ((lane < 4) && !((mem_mask >> (8 * lane)) & 0xff))
			++lane;
		u32 end = lane;
		while ((end < 4) && ((mem_mask >> (8 * end)) & 0xff))
			++end;
		while (lane < end)
		{
			u32 const left = end - lane;
			u32 const size = (!(lane & 3) && (left >= 4)) ? 4 : (!(lane & 1) && (left >= 2)) ? 2 : 1;
			piece(lane, size);
			lane += size;
		}
	}

	const r3000_record *m_record = nullptr;
	std::vector<r3000_cycle> m_log;
	std::size_t m_next_read = 0;
	bool m_fetched = false;
};

std::string describe_cycles(const std::vector<r3000_cycle> &cycles)
{
	std::ostringstream text;
	text << cycles.size() << ":";
	for (const r3000_cycle &c : cycles)
	{
		char buffer[64];
		std::snprintf(buffer, sizeof(buffer), " (%u %08x %u %llx)", c.action, c.address, c.size, static_cast<unsigned long long>(c.value));
		text << buffer;
	}
	return text.str();
}

// the differences between the core and the record's final state, empty when none
std::string compare(psx_test::psxcpu_test_device &cpu, const r3000_record &record, int cycles_used, const record_bus &bus)
{
	std::ostringstream text;
	const r3000_state &f = record.final;
	for (int i = 0; i < 32; i++)
	{
		if (cpu.gpr(i) != f.r[i])
			text << " r" << i << "=" << std::hex << cpu.gpr(i) << " want " << f.r[i] << std::dec;
	}

	// The core keeps one delayed action as a register number and a value: 1 to 31 is a load, 32 a
	// taken branch with its target as the value, 33 the slot of an untaken branch. The record has
	// separate fields for these, so the two forms are matched case by case.
	u32 const delayr = cpu.delay_register();
	u32 const delayv = cpu.delay_value();
	bool const load_pending = (delayr >= 1) && (delayr <= 31);
	bool const want_load = (f.load_register >= 1) && (f.load_register <= 31);
	if ((load_pending != want_load) || (want_load && ((delayr != u32(f.load_register)) || (delayv != f.load_value))))
		text << " load " << delayr << "=" << std::hex << delayv << " want " << std::dec << f.load_register << "=" << std::hex << f.load_value << std::dec;

	bool const want_taken = f.in_delay_slot && f.branch_taken;
	bool const want_untaken = f.in_delay_slot && !f.branch_taken;
	// Outside a delay slot neither 32 nor 33 may be left. For an untaken branch the value is not
	// compared, as there is no target to go to.
	if (want_taken ? ((delayr != 32) || (delayv != f.branch_target)) : want_untaken ? (delayr != 33) : ((delayr == 32) || (delayr == 33)))
		text << " branch " << delayr << "=" << std::hex << delayv << " want slot " << f.in_delay_slot << " taken " << f.branch_taken << " target " << f.branch_target << std::dec;

	auto const check = [&text] (const char *what, u32 got, u32 want)
	{
		if (got != want)
			text << " " << what << "=" << std::hex << got << " want " << want << std::dec;
	};
	check("pc", cpu.pc_now(), f.pc);
	check("hi", cpu.get_hi(), f.hi);
	check("lo", cpu.get_lo(), f.lo);
	check("epc", cpu.cp0(psxcpu_device::CP0_EPC), f.epc);
	check("cause", cpu.cp0(psxcpu_device::CP0_CAUSE), f.cause);
	check("tar", cpu.cp0(psxcpu_device::CP0_TAR), f.tar);
	if (cycles_used != 1)
		text << " cycles " << cycles_used;
	if (bus.log() != record.cycles)
		text << " bus " << describe_cycles(bus.log()) << " want " << describe_cycles(record.cycles);
	return text.str();
}

} // anonymous namespace

TEST(PsxConformance, EveryRecordOfEveryFile)
{
	namespace fs = std::filesystem;
	fs::path const folder(psx_test::conformance_directory);
	std::error_code error;
	// The records are optional, so a missing folder skips the test. The overload with an error
	// code reports a failed lookup without throwing.
	if (!fs::is_directory(folder, error))
		GTEST_SKIP() << "no R3000 records at " << folder.string() << "; set VEXO_R3000_CONFORMANCE_DIR to their folder to run them";

	std::vector<fs::path> files;
	for (const fs::directory_entry &entry : fs::directory_iterator(folder))
	{
		std::string const name = entry.path().filename().string();
		// The suffix is nine characters long; asking for more than nine keeps the start position
		// in range and requires something before the suffix.
		if ((name.size() > 9) && (name.compare(name.size() - 9, 9, ".json.bin") == 0))
			files.push_back(entry.path());
	}
	// Directory iteration has no specified order, so sorting keeps the output the same from run to
	// run.
	std::sort(files.begin(), files.end());
	ASSERT_FALSE(files.empty()) << "no *.json.bin in " << folder.string();

	// One machine and one bus serve all the records, so whatever a step could leave behind has to
	// be set again before the next.
	psx_machine m;
	auto &cpu = m.cpu();
	record_bus bus;
	read32_space_offset_mask_delegate reader(cpu);
	reader.set([&bus] (address_space &, offs_t offset, u32 mem_mask) -> u32 { return bus.read(offset, mem_mask); }, "record read");
	write32_space_offset_mask_delegate writer(cpu);
	writer.set([&bus] (address_space &, offs_t offset, u32 data, u32 mem_mask) { bus.write(offset, data, mem_mask); }, "record write");
	// The handlers cover the whole 32-bit space, so no access of a step falls through to the
	// machine's own RAM or devices.
	m.program().install_readwrite_handler(0x00000000, 0xffffffff, reader, writer);

	int total_passed = 0, total_failed = 0, total_skipped = 0;
	for (const fs::path &path : files)
	{
		std::ifstream file(path, std::ios::binary);
		std::vector<u8> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		record_reader reader_of_file(std::move(data));
		u32 count = 0;
		ASSERT_TRUE(reader_of_file.u32_at(count)) << path.string();

		int passed = 0, failed = 0, skipped = 0;
		r3000_record record;
		for (u32 i = 0; i < count; i++)
		{
			ASSERT_TRUE(reader_of_file.record(record)) << path.string() << " record " << i << " is cut short";
			const r3000_state &s = record.initial;
			bool const branch_pending = s.in_delay_slot != 0;
			bool const load_pending = s.load_register >= 0;
			// The core's single delay register cannot hold a load and a branch together, so such a
			// start cannot be set up and is counted as skipped.
			if (branch_pending && load_pending)
			{
				++skipped;
				continue;
			}

			(void)cpu.get_hi();
			// The record has no status register, and an exception in an earlier step would have
			// changed it. Zero also disables interrupts, so pending bits in the record's cause do
			// not divert the step.
			cpu.set_cp0(psxcpu_device::CP0_SR, 0);
			cpu.set_cp0(psxcpu_device::CP0_DCIC, 0);
			for (int r = 0; r < 32; r++)
				cpu.set_gpr(r, s.r[r]);
			cpu.set_hi_lo(s.hi, s.lo);
			cpu.set_cp0(psxcpu_device::CP0_EPC, s.epc);
			cpu.set_cp0(psxcpu_device::CP0_TAR, s.tar);
			cpu.set_cp0(psxcpu_device::CP0_CAUSE, s.cause);
			cpu.set_pc(s.pc);
			if (branch_pending)
				cpu.set_delay(s.branch_taken ? 32 : 33, s.branch_taken ? s.branch_target : 0);
			else if (load_pending)
				cpu.set_delay(u32(s.load_register), s.load_value);
			else
				cpu.set_delay(0, 0);

			bus.begin(record);
			// run() returns what is left of its budget, so 0 left from 1 means one cycle was used.
			int const cycles_used = 1 - cpu.run(1);
			std::string const difference = compare(cpu, record, cycles_used, bus);
			if (difference.empty())
			{
				++passed;
			}
			else
			{
				// The first three failures of a file are printed with their differences and the
				// later ones by name, to keep the output readable.
				if (++failed <= 3)
					ADD_FAILURE() << path.filename().string() << " " << record.name << " (" << std::hex << record.opcode << " at " << record.opcode_address << std::dec << "):" << difference;
				else
					ADD_FAILURE() << path.filename().string() << " " << record.name;
			}
		}
		EXPECT_TRUE(reader_of_file.at_end()) << path.string() << " has bytes after its records";

		std::printf("%s: %d passed, %d failed, %d skipped", path.filename().string().c_str(), passed, failed, skipped);
		if (skipped)
			std::printf(" (both a branch and a load pending at the start: no instruction sequence makes that state)");
		std::printf("\n");
		total_passed += passed;
		total_failed += failed;
		total_skipped += skipped;
	}
	std::printf("%d passed, %d failed, %d skipped\n", total_passed, total_failed, total_skipped);
	// Without this, files whose records were all skipped or absent would pass.
	EXPECT_GT(total_passed, 0);
}
