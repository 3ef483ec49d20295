// libasound's own messages, which it writes to standard error by default
// ("ALSA lib seq_hw.c:...: open /dev/snd/seq failed"), go to the verbose
// channel instead. Every user of the library in the process shares the one
// handler: PortMidi, PortAudio and SDL's ALSA driver alike. A watch tells its
// owner what the library reported while the watch lived, so that the owner
// can say in its own words what is not available.
#ifndef VEXO_OSD_MODULES_SOUND_ALSA_MESSAGES_H
#define VEXO_OSD_MODULES_SOUND_ALSA_MESSAGES_H

#include <string>

namespace alsa_messages {

// takes libasound's error output over; again is harmless
void install();

// The message text as the library's default handler writes it, less its
// "ALSA lib" prefix: "file:line:(function) text", then ": reason" when the
// error code is not 0.
std::string describe(const char *file, int line, const char *function, int err, const char *text);

class watch
{
public:
	watch();
	~watch();
	watch(const watch &) = delete;
	watch &operator=(const watch &) = delete;

	// the reason of the library's first message while the watch lived (the
	// text of its error code, else the message), empty for none
	std::string first_reason() const;
};

} // namespace alsa_messages

#endif // VEXO_OSD_MODULES_SOUND_ALSA_MESSAGES_H
