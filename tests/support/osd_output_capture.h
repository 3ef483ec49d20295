// Test support: an output handler that keeps what reaches chosen channels
// (library vexo_test_output).
#ifndef VEXO_TESTS_SUPPORT_OSD_OUTPUT_CAPTURE_H
#define VEXO_TESTS_SUPPORT_OSD_OUTPUT_CAPTURE_H

#include "osdcore.h"

#include <array>
#include <mutex>
#include <string>

// Pushes itself for its lifetime. Channels in the mask are formatted and kept;
// the others go to the handler below, as the validity checker does it.
// Safe for worker threads printing through it.
class osd_output_capture : public osd_output
{
public:
	static constexpr unsigned channel_bit(osd_output_channel channel) { return 1U << channel; }
	static constexpr unsigned ALL_CHANNELS = (1U << OSD_OUTPUT_CHANNEL_COUNT) - 1;

	explicit osd_output_capture(unsigned channels = ALL_CHANNELS);
	~osd_output_capture() override;

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override;

	std::string text(osd_output_channel channel) const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_text[channel];
	}

	int count(osd_output_channel channel) const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_count[channel];
	}

	int total() const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		int result = 0;
		for (int value : m_count)
			result += value;
		return result;
	}

	void clear()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_text = {};
		m_count = {};
	}

private:
	const unsigned m_channels;
	mutable std::mutex m_mutex;
	std::array<std::string, OSD_OUTPUT_CHANNEL_COUNT> m_text;
	std::array<int, OSD_OUTPUT_CHANNEL_COUNT> m_count{};
};

#endif // VEXO_TESTS_SUPPORT_OSD_OUTPUT_CAPTURE_H
