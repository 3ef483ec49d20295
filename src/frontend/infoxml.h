// The XML description of the build's systems and device types: one
// document, each system prepared on a worker while the caller writes the
// finished entries in list order.
#ifndef VEXO_FRONTEND_INFOXML_H
#define VEXO_FRONTEND_INFOXML_H

#include "machine/emuopts.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class device_t;
class machine_config;

namespace emu::detail { class device_type_impl_base; }

class info_xml_creator
{
public:
	// Takes a short name and the done flag; true selects the name. Once the
	// flag is set no further system is queued and no device type offered.
	using driver_filter = std::function<bool (const char *shortname, bool &done)>;

	// finished entries waiting to be written, which bounds the memory held
	static constexpr std::size_t MAX_PENDING = 20;

	// The description is always that of each system's default configuration,
	// so the options given are not consulted.
	info_xml_creator(const emu_options &options, bool dtd = true);
	~info_xml_creator();
	info_xml_creator(const info_xml_creator &) = delete;
	info_xml_creator &operator=(const info_xml_creator &) = delete;

	// Every system matching a pattern, then the device types they use or a
	// pattern names; everything when there are none. Throws when a pattern
	// matched nothing, once the rest is written.
	void output(std::ostream &out, const std::vector<std::string> &patterns);
	// An empty filter selects every system and every device type.
	void output(std::ostream &out, const driver_filter &filter, bool include_devices);

	static void output_header(std::ostream &out, bool dtd);
	void output_one_device(std::ostream &out, machine_config &config, device_t &device, const char *devtag);

	// Escapes what XML gives a meaning to; a null text gives an empty one.
	// Safe on any thread, unlike a shared static buffer.
	static std::string normalize_string(const char *text);

	// the document type, before its root and entry names are filled in
	static std::string_view dtd_text() noexcept;

	// For tests and benchmarks: the number of preparations that may be
	// pending at once, 1 to MAX_PENDING. The document does not depend on it.
	void set_max_pending(std::size_t count);

	// the element writers complete the configurations of the devices they add
	static void complete_configuration(device_t &device);

private:
	class preparation_pool;

	void output_document(std::ostream &out, const driver_filter &filter, bool include_devices);
	void output_device_types(std::ostream &out, const std::vector<const emu::detail::device_type_impl_base *> &types);

	emu_options m_lookup_options;
	bool m_dtd;
	std::size_t m_max_pending = MAX_PENDING;
	// kept from one listing to the next
	std::unique_ptr<preparation_pool> m_pool;
};

#endif // VEXO_FRONTEND_INFOXML_H
