/*
 * Sends libasound's error reports to the verbose channel and keeps the first reason for whoever is
 * watching. Once install has registered the handler, each report is formatted, logged through
 * describe and, while a watch lives, considered for storing under the mutex. Overlapping watches
 * share one stored reason, which is cleared only when the count of watches rises from zero.
 */
#include "alsa_messages.h"

#include "osdcore.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace alsa_messages {

namespace {

// the library calls the handler from whichever thread opened a device
std::mutex s_mutex;
int s_watches = 0;
std::string s_first;

void on_message(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
	char text[512];
	va_list args;
	va_start(args, fmt);
	std::vsnprintf(text, sizeof(text), fmt ? fmt : "", args);
	va_end(args);
	osd_printf_verbose("ALSA lib %s\n", describe(file, line, function, err, text));

	// Logging comes before the lock, which therefore covers just the count and the stored reason.
	std::lock_guard<std::mutex> const lock(s_mutex);
	if (s_watches && s_first.empty())
		s_first = (err != 0) ? snd_strerror(err) : text;
}

} // anonymous namespace

void install()
{
	snd_lib_error_set_handler(&on_message);
}

std::string describe(const char *file, int line, const char *function, int err, const char *text)
{
	std::string message = util::string_format("%s:%d:(%s) %s", file ? file : "", line, function ? function : "", text ? text : "");
	if (err != 0)
		message += util::string_format(": %s", snd_strerror(err));
	return message;
}

watch::watch()
{
	std::lock_guard<std::mutex> const lock(s_mutex);
	if (s_watches++ == 0)
		s_first.clear();
}

watch::~watch()
{
	std::lock_guard<std::mutex> const lock(s_mutex);
	--s_watches;
}

std::string watch::first_reason() const
{
	std::lock_guard<std::mutex> const lock(s_mutex);
	return s_first;
}

} // namespace alsa_messages
