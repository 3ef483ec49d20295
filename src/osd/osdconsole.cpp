// The console sink at the bottom of the output stack.
#include "osdconsole.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> s_verbose_to_error = false;
std::atomic<int> s_stdout_error = 0;

// Gathers a stream's small writes into large ones for the checked writer.
class stdout_buffer : public std::streambuf
{
public:
	stdout_buffer() { setp(m_buffer, m_buffer + sizeof(m_buffer)); }

protected:
	int_type overflow(int_type c) override
	{
		sync();
		if (!traits_type::eq_int_type(c, traits_type::eof()))
		{
			*pptr() = traits_type::to_char_type(c);
			pbump(1);
		}
		return traits_type::not_eof(c);
	}

	std::streamsize xsputn(const char *data, std::streamsize length) override
	{
		if (length < std::streamsize(sizeof(m_buffer)))
			return std::streambuf::xsputn(data, length);
		sync();
		osd_stdout_write(data, std::size_t(length));
		return length;
	}

	// a failure is kept by the writer and said at the end, so the stream stays good
	int sync() override
	{
		if (pptr() != pbase())
			osd_stdout_write(pbase(), std::size_t(pptr() - pbase()));
		setp(m_buffer, m_buffer + sizeof(m_buffer));
		return 0;
	}

private:
	char m_buffer[65536];
};

} // anonymous namespace

osd_console_output::osd_console_output(bool verbose) : m_verbose(verbose)
{
	osd_output::push(this);
}

osd_console_output::~osd_console_output()
{
	osd_output::pop(this);
}

std::FILE *osd_console_destination(osd_output_channel channel, bool verbose) noexcept
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
	case OSD_OUTPUT_CHANNEL_WARNING:
		return stderr;
	case OSD_OUTPUT_CHANNEL_INFO:
	case OSD_OUTPUT_CHANNEL_LOG:
		return stdout;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (!verbose)
			return nullptr;
		return s_verbose_to_error.load(std::memory_order_relaxed) ? stderr : stdout;
	case OSD_OUTPUT_CHANNEL_DEBUG:
	default:
		return nullptr;
	}
}

void osd_console_verbose_to_error(bool to_error) noexcept
{
	s_verbose_to_error.store(to_error, std::memory_order_relaxed);
}

// Messages are printed from inside library calls (libasound's error handler
// among them) that return -errno once the handler is done: the caller's
// errno must come back as it was.
class errno_kept
{
public:
	errno_kept() noexcept : m_saved(errno) { errno = 0; }
	~errno_kept() { errno = m_saved; }
	errno_kept(const errno_kept &) = delete;
	errno_kept &operator=(const errno_kept &) = delete;

private:
	const int m_saved;
};

std::size_t osd_stdout_write(const void *data, std::size_t length) noexcept
{
	const errno_kept kept;
	const std::size_t written = std::fwrite(data, 1, length, stdout);
	if (written != length)
	{
		int expected = 0;
		s_stdout_error.compare_exchange_strong(expected, errno ? errno : EIO, std::memory_order_relaxed);
	}
	return written;
}

int osd_stdout_finish() noexcept
{
	const errno_kept kept;
	const bool flushed = std::fflush(stdout) == 0;
	int expected = 0;
	if (!flushed || std::ferror(stdout))
		s_stdout_error.compare_exchange_strong(expected, errno ? errno : EIO, std::memory_order_relaxed);
	return s_stdout_error.load(std::memory_order_relaxed);
}

// Never destroyed: std::cout is flushed at exit after every static object has
// gone, also when a start-up failure ends the process from inside a call.
std::streambuf &osd_stdout_buffer()
{
	static stdout_buffer *const s_buffer = new stdout_buffer;
	return *s_buffer;
}

void osd_console_write(std::FILE *destination, const util::detail::format_argument_pack<std::ostream> &args)
{
	const std::string text = util::string_format(args);
	if (destination == stdout)
		osd_stdout_write(text.data(), text.size());
	else
		std::fwrite(text.data(), 1, text.size(), destination);
}

void osd_console_output::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	std::FILE *const destination = osd_console_destination(channel, verbose());
	if (destination)
		osd_console_write(destination, args);
}
