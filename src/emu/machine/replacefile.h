// A file written under a temporary name beside its target and renamed over
// the target only once it is complete and stored, so that a failed write
// never costs the user the previous file. The temporary file is always a new
// one of this writer's own, so that two programs saving the same file never
// share it (the last complete write wins) and nothing found in the folder is
// written through; a target that is a link has the file it names replaced,
// and the new file keeps the old one's mode. With OPEN_FLAG_DEVICE, a name
// that is a device as given is written in place, there being no file to keep.
#ifndef VEXO_EMU_REPLACEFILE_H
#define VEXO_EMU_REPLACEFILE_H

#include "fileio.h"

#include <functional>
#include <memory>
#include <string>

class replacing_file
{
public:
	// The first element of the search path that takes the file is used; the
	// flags are those the temporary file is opened with.
	explicit replacing_file(const char *searchpath, u32 openflags = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	replacing_file(const replacing_file &) = delete;
	replacing_file &operator=(const replacing_file &) = delete;
	// a file neither committed nor discarded is discarded
	~replacing_file();

	// Creates the temporary file for name, with the folders on the way; a
	// target that is no regular file, or is read-only, is refused.
	osd_file::error open(const std::string &name);
	emu_file &file() { return *m_file; }
	// the file a commit replaces, once open
	const std::string &target() const { return m_target; }
	// whether the target is a device, written in place
	bool in_place() const { return m_in_place; }
	// whether the name opened is a link, which names the target
	bool target_linked() const { return m_linked; }
	// For a text file the program reads and writes back: a target that does
	// not read whole as text (a line the reader passes over, a read that
	// fails) is refused at open, being more than what was made of it.
	void refuse_unread_text() { m_whole_text = true; }

	// Finishes, flushes and stores the temporary file, closes it and renames
	// it over the target, then stores the folder. Up to the rename, any
	// failure, a short write through the file's write() among them, deletes
	// only the temporary file; a folder that cannot be stored afterwards
	// fails the commit with the new file in place.
	[[nodiscard]] bool commit();
	// deletes the temporary file; a write that had failed is named in error()
	void discard();

	// what failed and why, with the file's full path; empty while nothing has
	const std::string &error() const { return m_error; }
	// why alone: the host's reason, or what the target is ("a folder",
	// "read-only"), for callers that name the file in their own words
	const std::string &reason() const { return m_reason; }
	// the reason, or the host's text for otherwise when the writer saw none
	// (a failure of the caller's own, such as a format's writer giving up)
	std::string reason_or(int otherwise) const;

	// ends the name of every temporary file, after the target's name and a tag
	static constexpr const char *TEMP_SUFFIX = ".tmp";

	// Replaces name along searchpath with the text, written as puts writes
	// it (a byte-order mark first, unless openflags has OPEN_FLAG_NO_BOM);
	// false, with what failed and why in error, when it did not.
	// With whole_text, as refuse_unread_text() says.
	static bool write_text(const char *searchpath, u32 openflags, const std::string &name, const std::string &text, std::string &error, bool whole_text = false);
	// the same with what write writes into the file
	static bool write_with(const char *searchpath, u32 openflags, const std::string &name, const std::function<void (emu_file &)> &write, std::string &error, bool whole_text = false);

	// Moves a regular file that does not load out of the way of the next write, to
	// the first free name of path.bad, path.bad1 ... path.bad9 (never over
	// one); false, with the host's reason in kept, when it cannot. kept is
	// the name it was given otherwise.
	static bool keep_aside(const std::string &path, std::string &kept);

private:
	// the error from errno, then discard(); always false
	bool fail(const char *action, const std::string &path);
	void note_failure(const char *action, const std::string &what);
	// true, with the error set, when the target exists and is no regular
	// file, or is read-only
	bool refuse_target();
	// true, with the error set, when a text target does not read whole
	bool refuse_unread();
	// true, with the file open, when name is a device and devices are asked for
	bool open_device(const std::string &name, osd_file::error &err);

	// replaced by one without a search path when the target is a link elsewhere
	std::unique_ptr<emu_file> m_file;
	std::string m_target;
	std::string m_error;
	std::string m_reason;
	bool m_linked = false;
	bool m_in_place = false;
	bool m_whole_text = false;
};

#endif // VEXO_EMU_REPLACEFILE_H
