/*
 * Common ground for the fuzz programs: it silences emulator messages, gives the process a scratch
 * directory, hands out input bytes piece by piece and drives archive readers through their calls.
 * The output sink and the directory are made on first use and then kept for the whole run, so the
 * functions can be called for every input. Problems with the scratch files themselves abort at
 * once, so that they are not taken for a result of the input.
 */
#include "fuzz_support.h"

#include "osdcore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vexo_fuzz {

namespace {

class quiet_output : public osd_output
{
public:
	// The message is still formatted, so bad format arguments are exercised, and only the text is
	// dropped. Emptying the sink first keeps it from growing over the run.
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		m_sink.str(std::string());
		util::detail::stream_format(m_sink, args);
	}

private:
	std::ostringstream m_sink;
};


class scratch
{
public:
	scratch()
	{
		const char *const base = std::getenv("TMPDIR");
		// An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, which is
		// why the pattern is copied to a writable, null-terminated buffer.
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/vexo-fuzz-XXXXXX";
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		if (!::mkdtemp(buffer.data()))
		{
			std::perror("vexo-fuzz: cannot make a scratch directory");
			std::abort();
		}
		m_path = buffer.data();
	}

	~scratch()
	{
		// The error_code form keeps a failed removal from throwing out of a destructor. An abort
		// skips this destructor, so the directory then stays behind.
		std::error_code ec;
		std::filesystem::remove_all(m_path, ec);
	}

	const std::string &path() const { return m_path; }

private:
	std::string m_path;
};

} // anonymous namespace


void check_failed(const char *condition, const char *file, int line)
{
	std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
	std::abort();
}


void silence_diagnostics()
{
	// The static initializer pushes the sink once, however often this is called. The sink is never
	// deleted, so it outlives messages sent during exit.
	static quiet_output *const s_output = []
	{
		auto *const output = new quiet_output;
		osd_output::push(output);
		return output;
	}();
	(void)s_output;
}


const std::string &scratch_directory()
{
	static const scratch s_scratch;
	return s_scratch.path();
}


void enter_scratch_files()
{
	// Runs once, as a second mkdir of the same folder would fail and abort. The working directory
	// stays changed for the rest of the process.
	static bool const s_in_scratch = [] ()
	{
		std::string const folder = scratch_directory() + "/files";
		if ((mkdir(folder.c_str(), 0700) != 0) || (chdir(folder.c_str()) != 0))
			std::abort();
		return true;
	}();
	(void)s_in_scratch;
}


std::string write_scratch_file(const std::string &name, const void *data, std::size_t size)
{
	std::string path = scratch_directory() + '/' + name;
	std::FILE *const file = std::fopen(path.c_str(), "wb");
	// With size 0 nothing is written, so data may then be null. The result of fclose counts too,
	// since buffered bytes may reach the disk only there.
	if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file))
	{
		std::perror("vexo-fuzz: cannot write a scratch file");
		std::abort();
	}
	return path;
}


//-------------------------------------------------
//  input_cursor
//-------------------------------------------------

u8 input_cursor::take_u8()
{
	// Past the end every read gives 0 and the position stays put, so short inputs need no check by
	// the caller.
	return empty() ? 0 : m_data[m_pos++];
}

u16 input_cursor::take_u16()
{
	// The low byte is taken in its own statement because the order of two calls within one
	// expression is not fixed. Bytes 34 12 give 0x1234, and a lone 34 gives 0x0034.
	const u16 low = take_u8();
	return u16(low | (take_u8() << 8));
}

u32 input_cursor::take_u32()
{
	const u32 low = take_u16();
	return low | (u32(take_u16()) << 16);
}

// The newline is consumed but not returned, and a last line without one is the whole rest. An
// empty result may be a blank line or the end of input; empty() tells them apart.
std::string_view input_cursor::take_line()
{
	const std::string_view all = rest();
	const std::size_t newline = all.find('\n');
	if (newline == std::string_view::npos)
	{
		m_pos = m_size;
		return all;
	}
	m_pos += newline + 1;
	return all.substr(0, newline);
}

std::string_view input_cursor::take_bytes(std::size_t count)
{
	// substr clamps the count: 10 asked for with 3 left returns 3 and moves by 3.
	const std::string_view taken = rest().substr(0, count);
	m_pos += taken.size();
	return taken;
}

// Does not advance. The view points into the input, so it is valid only as long as that is.
std::string_view input_cursor::rest()
{
	if (empty())
		return std::string_view();
	return std::string_view(reinterpret_cast<const char *>(m_data + m_pos), m_size - m_pos);
}


//-------------------------------------------------
//  archives
//-------------------------------------------------

void exercise_archive(util::archive_file &archive)
{
	std::vector<std::string> names;
	std::vector<std::uint32_t> crcs;
	u64 output = 0;
	for (int entry = archive.first_file(); entry >= 0; entry = archive.next_file())
	{
		// Recorded before directories are skipped, so the searches below look for them as well.
		names.push_back(archive.current_name());
		crcs.push_back(archive.current_crc());
		(void)archive.current_last_modified();
		if (archive.current_is_directory())
			continue;

		const u64 length = archive.current_uncompressed_length();
		// an entry its records refuse is one decompress refuses too
		const bool refused = !archive.current_fault().empty();
		if (!archive.current_length_possible() && !refused)
			__builtin_trap();
		if (!archive.current_length_possible())
		{
			// a length the data could not hold is refused before a byte is written
			std::vector<u8> guard(64, 0xa5);
			// The length is capped before the cast, as 2^32 + 5 would otherwise wrap to 5. The
			// buffer has 64 bytes whatever length is claimed, so the refusal has to come before
			// any output.
			if (archive.decompress(guard.data(), u32(std::min<u64>(length, ~u32(0)))) == util::archive_file::error::NONE)
				__builtin_trap();
			continue;
		}
		// A length of 10 gets a 9-byte buffer, a length of 1 an empty one. Zero is left out
		// because length - 1 would wrap.
		if (length > 0)
		{
			// must be refused without a byte written past the end
			std::vector<u8> short_buffer(std::min<std::size_t>(std::size_t(length - 1), 4096));
			(void)archive.decompress(short_buffer.data(), u32(short_buffer.size()));
		}
		// Entries over a limit are skipped without ending the walk, so a later, smaller one can
		// still be unpacked. Skipped ones do not count towards the total.
		if ((length > MAX_ENTRY_BYTES) || (output + length > MAX_ARCHIVE_OUTPUT_BYTES))
			continue;
		output += length;
		std::vector<u8> buffer(static_cast<std::size_t>(length));
		(void)archive.decompress(buffer.data(), u32(length));
	}

	for (std::size_t i = 0; (i < names.size()) && (i < 16); i++)
	{
		const std::string &name = names[i];
		(void)archive.search(name, false);
		(void)archive.search(name, true);
		(void)archive.search(crcs[i]);
		(void)archive.search(crcs[i], name, true);
		// Also looks for the bare file name: "dir/a.bin" is searched again as "a.bin".
		const std::size_t slash = name.find_last_of("/\\");
		if (slash != std::string::npos)
			(void)archive.search(name.substr(slash + 1), true);
	}
	(void)archive.search("", true);
	(void)archive.search(0);
}


void fuzz_archive_file(const std::uint8_t *data, std::size_t size, const char *filename, archive_opener open)
{
	silence_diagnostics();
	const std::string path = write_scratch_file(filename, data, size);

	// Successive inputs reuse the same path, so the cache is cleared to keep an archive from an
	// earlier input from standing in for this one. At the end the archive is released before the
	// second clearing, so that nothing its release might leave there survives.
	util::archive_file::cache_clear();
	util::archive_file::ptr archive;
	if (open(path, archive) == util::archive_file::error::NONE)
		exercise_archive(*archive);
	archive.reset();
	util::archive_file::cache_clear();
}

} // namespace vexo_fuzz
