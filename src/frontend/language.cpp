/*
 * Checks a compiled gettext catalogue and turns it into a hash table from original to translated
 * text, which the UI's lookups then read. A file and a buffer in memory take the same path: drop
 * the old catalogue, fill a fresh block of words, then let adopt() check the tables and enter the
 * strings. A failure on the way is printed and leaves the table empty, so lookups hand back the
 * text they were given. The block and the table are shared without a lock, so a load must not run
 * while another thread translates.
 */
#include "language.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"

#include "osdcore.h"

#include "corestr.h"
#include "problemtally.h"
#include "unicode.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <unordered_map>

namespace {

// The magic number as the host reads it: the first value when the file has the host's byte order,
// the second when every word needs its bytes swapped.
constexpr std::uint32_t MO_MAGIC = 0x950412de;
constexpr std::uint32_t MO_MAGIC_SWAPPED = 0xde120495;
constexpr std::size_t MO_HEADER_BYTES = 20;

// A text with its hash, so that walking a bucket compares hashes before
// texts and never hashes a stored key again.
struct hashed_text
{
	// Not owned: a stored key points into the catalogue's block, a key made for a lookup at the
	// caller's text. The hash must come from cstr_hash(), or equal texts would not meet.
	const char *text;
	std::size_t hash;
};

struct hashed_text_hash
{
	std::size_t operator()(const hashed_text &key) const noexcept { return key.hash; }
};

struct hashed_text_equal
{
	bool operator()(const hashed_text &a, const hashed_text &b) const noexcept
	{
		return (a.hash == b.hash) && (std::strcmp(a.text, b.text) == 0);
	}
};

// Drawn during static initialisation and constant afterwards, since stored hashes are compared
// with newly computed ones. Each half joins two 32-bit draws.
const std::array<std::uint64_t, 2> f_hash_key = [] ()
{
	std::random_device source;
	std::array<std::uint64_t, 2> key;
	for (std::uint64_t &half : key)
		half = (std::uint64_t(source()) << 32) | source();
	return key;
}();

std::unique_ptr<std::uint32_t[]> f_translation_data;
std::unordered_map<hashed_text, const char *, hashed_text_hash, hashed_text_equal> f_translation_map;

std::uint32_t swap32(std::uint32_t value)
{
	return (value >> 24) | ((value >> 8) & 0x0000ff00) | ((value << 8) & 0x00ff0000) | (value << 24);
}

// The table goes first because its keys and values point into the block.
void unload()
{
	f_translation_map.clear();
	f_translation_data.reset();
}

// The catalogue in its block of words: the header and tables as checked
// reads, strings as offsets into the block.
class catalogue
{
public:
	catalogue(const std::uint32_t *words, std::size_t size, bool swapped, const std::string &name)
		: m_words(words), m_size(size), m_swapped(swapped), m_name(name)
	{
	}

	// The offset must be a multiple of 4 and inside the block; neither is checked here. The
	// callers ensure it through the minimum header size and adopt()'s table checks.
	std::uint32_t word(std::size_t byte_offset) const
	{
		const std::uint32_t value = m_words[byte_offset / 4];
		return m_swapped ? swap32(value) : value;
	}

	const char *bytes() const { return reinterpret_cast<const char *>(m_words); }

	// the string of entry i of the table at byte offset table, or null when bad
	const char *string(std::uint32_t table, std::uint32_t i, const char *kind, util::problem_tally &problems) const
	{
		// An entry is two words, length then offset, so entry 3 of a table at byte 28 has its
		// length at byte 52 and its offset at byte 56.
		const std::uint32_t length = word(std::size_t(table) + 8 * std::size_t(i));
		const std::uint32_t offset = word(std::size_t(table) + 8 * std::size_t(i) + 4);
		// The length leaves out the terminator, which must lie in the file too, hence >=. In a
		// 100-byte file, offset 90 with length 9 has its terminator at byte 99 and passes; length
		// 10 is refused. The sum is taken in 64 bits because two 32-bit values could wrap.
		if (std::uint64_t(offset) + length >= m_size)
		{
			if (problems.count())
				osd_printf_error("Error reading translation file %s: %u-byte %s string %u at offset %u extends past end of %u-byte file\n",
						m_name, length, kind, i, offset, m_size);
			return nullptr;
		}
		if (bytes()[std::size_t(offset) + length] != '\0')
		{
			if (problems.count())
				osd_printf_error("Error reading translation file %s: %u-byte %s string %u at offset %u is not correctly NUL-terminated\n",
						m_name, length, kind, i, offset);
			return nullptr;
		}
		return bytes() + offset;
	}

private:
	const std::uint32_t *m_words;
	std::size_t m_size;
	bool m_swapped;
	const std::string &m_name;
};

// Takes a block already holding the file's bytes; keeps it when it checks out.
void adopt(std::unique_ptr<std::uint32_t[]> &&data, std::size_t size, const std::string &name)
{
	// Needs at least MO_HEADER_BYTES of data and an already unloaded table: replacing the block
	// under old entries would leave them dangling. On a refusal the block stays with the caller,
	// which frees it.
	const std::uint32_t magic = data[0];
	if (magic != MO_MAGIC && magic != MO_MAGIC_SWAPPED)
	{
		osd_printf_error("Error reading translation file %s: unrecognized magic number 0x%08X\n", name, magic);
		return;
	}
	const catalogue cat(data.get(), size, magic == MO_MAGIC_SWAPPED, name);
	const std::uint32_t count = cat.word(8);
	const std::uint32_t original = cat.word(12);
	const std::uint32_t translated = cat.word(16);
	// word() divides the byte offset by 4, so a table at offset 30 would silently be read from
	// byte 28.
	if ((original % 4) || (translated % 4))
	{
		osd_printf_error("Error reading translation file %s: table offsets %u and %u are not word-aligned\n", name, original, translated);
		return;
	}
	// Computed in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass.
	if (std::uint64_t(original) + 8 * std::uint64_t(count) > size)
	{
		osd_printf_error("Error reading translation file %s: %u-entry original string table at offset %u extends past end of %u-byte file\n",
				name, count, original, size);
		return;
	}
	if (std::uint64_t(translated) + 8 * std::uint64_t(count) > size)
	{
		osd_printf_error("Error reading translation file %s: %u-entry translated string table at offset %u extends past end of %u-byte file\n",
				name, count, translated, size);
		return;
	}
	osd_printf_verbose("Reading translation file %s: %u strings, original table at word offset %u, translated table at word offset %u\n",
			name, count, original / 4, translated / 4);

	// Moving the pointer leaves the block at its address, so cat and the strings taken from it
	// stay valid.
	f_translation_data = std::move(data);
	util::problem_tally bad, conflicts;
	// Entry 0 is skipped: gettext sorts the originals, which puts the empty one, whose translation
	// is the catalogue's metadata, first.
	for (std::uint32_t i = 1; i < count; ++i)
	{
		const char *const key = cat.string(original, i, "original", bad);
		if (!key)
			continue;
		const char *const value = cat.string(translated, i, "translated", bad);
		if (!value)
			continue;
		// On a duplicate original emplace() changes nothing, so the first translation stays and
		// the later one is only reported.
		const auto [it, inserted] = f_translation_map.emplace(hashed_text{ key, lang_detail::cstr_hash(key) }, value);
		if (!inserted && conflicts.count())
		{
			osd_printf_warning("Loading translation file %s: translation %u '%s'='%s' conflicts with previous translation '%s'='%s'\n",
					name, i, utf8_escaped(key), utf8_escaped(value), utf8_escaped(it->first.text), utf8_escaped(it->second));
		}
	}
	if (bad.unsaid())
		osd_printf_error("Error reading translation file %s: %u more bad strings not shown\n", name, bad.unsaid());
	if (conflicts.unsaid())
		osd_printf_warning("Loading translation file %s: %u more conflicting translations not shown\n", name, conflicts.unsaid());
	osd_printf_verbose("Loaded %u translations from file %s\n", f_translation_map.size(), name);
}

std::unique_ptr<std::uint32_t[]> allocate_words(std::size_t size)
{
	// Rounds up to whole words: 21 bytes take 6 words, 24 bytes. The last word is cleared so that
	// the padding is defined, which has to happen before the file's bytes go in. Gives null when
	// memory runs out.
	const std::size_t words = (size + 3) / 4;
	std::unique_ptr<std::uint32_t[]> data(new (std::nothrow) std::uint32_t[words]);
	if (data && words)
		data[words - 1] = 0;
	return data;
}

} // anonymous namespace


namespace lang_detail {

// SipHash-1-3 under a key drawn once per process: a catalogue cannot be
// built to put its texts in one bucket, as it can for any hash it could
// compute ahead.
std::size_t cstr_hash(const char *text) noexcept
{
	const auto rotl = [] (std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
	std::uint64_t v0 = 0x736f6d6570736575ULL ^ f_hash_key[0];
	std::uint64_t v1 = 0x646f72616e646f6dULL ^ f_hash_key[1];
	std::uint64_t v2 = 0x6c7967656e657261ULL ^ f_hash_key[0];
	std::uint64_t v3 = 0x7465646279746573ULL ^ f_hash_key[1];
	const auto round = [&] ()
	{
		v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
		v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
		v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
		v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
	};

	const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
	std::uint64_t length = 0;
	for (;;)
	{
		// eight bytes at a time, little-endian, up to the terminator
		std::uint64_t word = 0;
		int got = 0;
		// Byte by byte, so that nothing past the terminator is read.
		while (got < 8 && p[got])
		{
			word |= std::uint64_t(p[got]) << (8 * got);
			++got;
		}
		length += got;
		p += got;
		if (got < 8)
		{
			// At most seven text bytes are in this word, so its top byte is free for the low 8
			// bits of the length. A text of exactly eight bytes takes a second pass that holds the
			// length alone.
			word |= length << 56;
			v3 ^= word;
			round();
			v0 ^= word;
			break;
		}
		v3 ^= word;
		round();
		v0 ^= word;
	}
	v2 ^= 0xff;
	round();
	round();
	round();
	return std::size_t(v0 ^ v1 ^ v2 ^ v3);
}

void load_catalogue(const void *data, std::size_t size, const std::string &name)
{
	unload();
	if (size < MO_HEADER_BYTES)
	{
		osd_printf_error("Error reading translation file %s: %u-byte file is too small to contain translation data\n", name, size);
		return;
	}
	std::unique_ptr<std::uint32_t[]> words = allocate_words(size);
	if (!words)
	{
		osd_printf_error("Failed to allocate %u bytes to load translation data file %s\n", size, name);
		return;
	}
	// The copy gives word alignment whatever the caller's buffer has, and the buffer is not needed
	// after the call.
	std::memcpy(words.get(), data, size);
	adopt(std::move(words), size, name);
}

} // namespace lang_detail


void load_translation(emu_options &options)
{
	unload();

	std::string name = options.value(OPTION_LANGUAGE);
	if (name.empty())
		return;
	// Makes the folder name from the option: "Portuguese (Brazil)" becomes "Portuguese_Brazil".
	strreplace(name, " ", "_");
	strreplace(name, "(", "");
	strreplace(name, ")", "");

	emu_file file(options.value(OPTION_LANGUAGEPATH), OPEN_FLAG_READ);
	osd_file::error const err = file.open(name + "/strings.mo");
	// A catalogue that is merely absent is left to the next test, which stays silent for English.
	if ((err != osd_file::error::NONE) && (err != osd_file::error::NOT_FOUND))
	{
		osd_printf_error("Error opening translation file %s: %s\n", name, open_failure_text(file));
		return;
	}
	if (err != osd_file::error::NONE)
	{
		// the built-in texts are English: no catalogue of it is needed
		if (core_stricmp(name.c_str(), "English") != 0)
			osd_printf_error("Error opening translation file %s (looked in %s)\n", name, describe_search_folders(options.value(OPTION_LANGUAGEPATH), true));
		return;
	}

	const u64 size = file.size();
	if (size < MO_HEADER_BYTES)
	{
		file.close();
		osd_printf_error("Error reading translation file %s: %u-byte file is too small to contain translation data\n", name, size);
		return;
	}
	// a file that is no catalogue is refused before its body is read
	std::uint32_t header[MO_HEADER_BYTES / 4];
	// The seek back matters: the body is read from the start again, header included, as the
	// offsets in the tables count from there.
	if ((file.read(header, MO_HEADER_BYTES) != MO_HEADER_BYTES) || (file.seek(0, SEEK_SET) != 0))
	{
		file.close();
		osd_printf_error("Error reading translation file %s: its header cannot be read\n", name);
		return;
	}
	if ((header[0] != MO_MAGIC) && (header[0] != MO_MAGIC_SWAPPED))
	{
		file.close();
		osd_printf_error("Error reading translation file %s: unrecognized magic number 0x%08X\n", name, header[0]);
		return;
	}
	// the reader counts in 32 bits, and no catalogue comes near that
	std::unique_ptr<std::uint32_t[]> data = (size <= 0xffffffffU) ? allocate_words(std::size_t(size)) : nullptr;
	if (!data)
	{
		file.close();
		osd_printf_error("Failed to allocate %u bytes to load translation data file %s\n", size, name);
		return;
	}
	// The cast loses nothing, since a larger size got no block above.
	const u32 read = file.read(data.get(), u32(size));
	file.close();
	// After a short read the rest of the block would be uninitialised, so none of it is used.
	if (read != size)
	{
		osd_printf_error("Error reading translation file %s: requested %u bytes but got %u bytes\n", name, size, read);
		return;
	}
	adopt(std::move(data), std::size_t(size), name);
}

// The text must be NUL-terminated. A translation found points into the loaded block and is valid
// until the next load, so callers should not keep it across a language change.
const char *lang_translate(const char *text)
{
	// with no catalogue loaded (English) there is nothing to hash the text for
	if (f_translation_map.empty())
		return text;
	const auto found = f_translation_map.find(hashed_text{ text, lang_detail::cstr_hash(text) });
	return (found != f_translation_map.end()) ? found->second : text;
}
