// The UI's translations: one compiled message catalogue per language, read
// into one block that the lookup table points into.
#ifndef VEXO_FRONTEND_LANGUAGE_H
#define VEXO_FRONTEND_LANGUAGE_H

#include <cstddef>
#include <string>

class emu_options;

// Replaces the loaded catalogue with the one of the "language" option; a
// problem is printed and leaves the UI untranslated.
void load_translation(emu_options &options);

// the translation of text, or text itself
const char *lang_translate(const char *text);

// Every literal the UI shows goes through this one macro, so that the
// catalogue's extractor finds them all (xgettext --keyword=TR).
#define TR(text) lang_translate(text)

namespace lang_detail {

// Reads a catalogue held in memory as the loader reads its file; name is
// the language's folder name, for the messages.
void load_catalogue(const void *data, std::size_t size, const std::string &name);

// the table's string hash, keyed afresh in each process
std::size_t cstr_hash(const char *text) noexcept;

} // namespace lang_detail

#endif // VEXO_FRONTEND_LANGUAGE_H
