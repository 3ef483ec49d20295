// Frames from the host's TAP interface, as the adapter reads them: the
// input is cut into frames (a length byte pair, then the bytes), written to
// a socket pair standing in for the interface, and read back. Every frame
// taken comes back padded to 60 bytes with its CRC-32 behind it, and nothing
// is taken that was not sent to the adapter's (zero) address or to a group.
#include "fuzz_support.h"

#include "taptun.h"

#include "hashing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

class reading_tap : public netdev_tap
{
public:
	using netdev_tap::netdev_tap;
	int read_frame(u8 **buf) { return recv_dev(buf); }
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	int fds[2];
	if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0)
		return 0;
	std::vector<std::vector<u8> > sent;
	for (std::size_t at = 0; at + 2 <= size && sent.size() < 16; )
	{
		std::size_t length = (data[at] | (data[at + 1] << 8)) % 2200;
		at += 2;
		length = std::min(length, size - at);
		// an empty datagram reads as the end of what is waiting
		if (length == 0)
			continue;
		if (::write(fds[0], data + at, length) != ssize_t(length))
			break;
		sent.emplace_back(data + at, data + at + length);
		at += length;
	}

	reading_tap tap(fds[1], nullptr, 0);
	std::size_t next = 0;
	u8 *buf = nullptr;
	for (int len; (len = tap.read_frame(&buf)) > 0; )
	{
		VEXO_FUZZ_CHECK(len >= 64 && len <= netdev_tap::MAX_FRAME + 4);
		// the frame taken is a later one of those sent, cut to the largest frame
		while (next < sent.size())
		{
			const std::vector<u8> &frame = sent[next++];
			if (frame.size() < 6 || (std::memcmp(frame.data(), "\0\0\0\0\0\0", 6) && !(frame[0] & 1)))
				continue;
			const std::size_t kept = std::min<std::size_t>(frame.size(), netdev_tap::MAX_FRAME);
			VEXO_FUZZ_CHECK(std::size_t(len - 4) == std::max<std::size_t>(kept, 60));
			VEXO_FUZZ_CHECK(!std::memcmp(buf, frame.data(), kept));
			break;
		}
		util::crc32_creator crc;
		crc.append(buf, std::size_t(len - 4));
		const u32 fcs = crc.finish();
		VEXO_FUZZ_CHECK(buf[len - 4] == u8(fcs) && buf[len - 1] == u8(fcs >> 24));
	}
	::close(fds[0]);
	return 0;
}
