#include "infoxml.h"

#include "clifront.h"

#include "device.h"
#include "disound.h"
#include "drivenum.h"
#include "emucore.h"
#include "emuinfo.h"
#include "gamedrv.h"
#include "inputtype.h"
#include "invariant.h"
#include "ioport.h"
#include "ioport_field.h"
#include "mconfig.h"

#include "sound/samples.h"

#include "corestr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr const char *XML_ROOT = "vexo";
constexpr const char *XML_TOP = "machine";

// the configuration file version the description belongs to
constexpr int CONFIG_VERSION = 10;

const char s_dtd_text[] =
		"<!DOCTYPE __XML_ROOT__ [\n"
		"<!ELEMENT __XML_ROOT__ (__XML_TOP__+)>\n"
		"\t<!ATTLIST __XML_ROOT__ build CDATA #IMPLIED>\n"
		"\t<!ATTLIST __XML_ROOT__ debug (yes|no) \"no\">\n"
		"\t<!ATTLIST __XML_ROOT__ vexoconfig CDATA #REQUIRED>\n"
		"\t<!ELEMENT __XML_TOP__ (description, year?, manufacturer?, biosset*, rom*, disk*, device_ref*, sample*, chip*, display*, sound?, input?, dipswitch*, configuration*, port*, adjuster*, driver?, feature*, device*, slot*, softwarelist*, ramoption*)>\n"
		"\t\t<!ATTLIST __XML_TOP__ name CDATA #REQUIRED>\n"
		"\t\t<!ATTLIST __XML_TOP__ sourcefile CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ isbios (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ isdevice (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ ismechanical (yes|no) \"no\">\n"
		"\t\t<!ATTLIST __XML_TOP__ runnable (yes|no) \"yes\">\n"
		"\t\t<!ATTLIST __XML_TOP__ cloneof CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ romof CDATA #IMPLIED>\n"
		"\t\t<!ATTLIST __XML_TOP__ sampleof CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT description (#PCDATA)>\n"
		"\t\t<!ELEMENT year (#PCDATA)>\n"
		"\t\t<!ELEMENT manufacturer (#PCDATA)>\n"
		"\t\t<!ELEMENT biosset EMPTY>\n"
		"\t\t\t<!ATTLIST biosset name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST biosset description CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST biosset default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT rom EMPTY>\n"
		"\t\t\t<!ATTLIST rom name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST rom bios CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom size CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST rom crc CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom sha1 CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom merge CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom region CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom offset CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST rom status (baddump|nodump|good) \"good\">\n"
		"\t\t\t<!ATTLIST rom optional (yes|no) \"no\">\n"
		"\t\t<!ELEMENT disk EMPTY>\n"
		"\t\t\t<!ATTLIST disk name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST disk sha1 CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk merge CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk region CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk index CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST disk writable (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST disk status (baddump|nodump|good) \"good\">\n"
		"\t\t\t<!ATTLIST disk optional (yes|no) \"no\">\n"
		"\t\t<!ELEMENT device_ref EMPTY>\n"
		"\t\t\t<!ATTLIST device_ref name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT sample EMPTY>\n"
		"\t\t\t<!ATTLIST sample name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT chip EMPTY>\n"
		"\t\t\t<!ATTLIST chip name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST chip tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST chip type (cpu|audio) #REQUIRED>\n"
		"\t\t\t<!ATTLIST chip clock CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT display EMPTY>\n"
		"\t\t\t<!ATTLIST display tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display type (raster|vector|lcd|svg|unknown) #REQUIRED>\n"
		"\t\t\t<!ATTLIST display rotate (0|90|180|270) #IMPLIED>\n"
		"\t\t\t<!ATTLIST display flipx (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST display width CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display height CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display refresh CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST display pixclock CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display htotal CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display hbend CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display hbstart CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vtotal CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vbend CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST display vbstart CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT sound EMPTY>\n"
		"\t\t\t<!ATTLIST sound channels CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT condition EMPTY>\n"
		"\t\t\t<!ATTLIST condition tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition mask CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition relation (eq|ne|gt|le|lt|ge) #REQUIRED>\n"
		"\t\t\t<!ATTLIST condition value CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT input (control*)>\n"
		"\t\t\t<!ATTLIST input service (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST input tilt (yes|no) \"no\">\n"
		"\t\t\t<!ATTLIST input players CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST input coins CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT control EMPTY>\n"
		"\t\t\t\t<!ATTLIST control type CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST control player CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control buttons CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control reqbuttons CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control minimum CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control maximum CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control sensitivity CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control keydelta CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control reverse (yes|no) \"no\">\n"
		"\t\t\t\t<!ATTLIST control ways CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control ways2 CDATA #IMPLIED>\n"
		"\t\t\t\t<!ATTLIST control ways3 CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT dipswitch (condition?, diplocation*, dipvalue*)>\n"
		"\t\t\t<!ATTLIST dipswitch name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST dipswitch tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST dipswitch mask CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT diplocation EMPTY>\n"
		"\t\t\t\t<!ATTLIST diplocation name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST diplocation number CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST diplocation inverted (yes|no) \"no\">\n"
		"\t\t\t<!ELEMENT dipvalue (condition?)>\n"
		"\t\t\t\t<!ATTLIST dipvalue name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST dipvalue value CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST dipvalue default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT configuration (condition?, conflocation*, confsetting*)>\n"
		"\t\t\t<!ATTLIST configuration name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST configuration tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST configuration mask CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT conflocation EMPTY>\n"
		"\t\t\t\t<!ATTLIST conflocation name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST conflocation number CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST conflocation inverted (yes|no) \"no\">\n"
		"\t\t\t<!ELEMENT confsetting (condition?)>\n"
		"\t\t\t\t<!ATTLIST confsetting name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST confsetting value CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST confsetting default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT port (analog*)>\n"
		"\t\t\t<!ATTLIST port tag CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT analog EMPTY>\n"
		"\t\t\t\t<!ATTLIST analog mask CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT adjuster (condition?)>\n"
		"\t\t\t<!ATTLIST adjuster name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST adjuster default CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT driver EMPTY>\n"
		"\t\t\t<!ATTLIST driver status (good|imperfect|preliminary) #REQUIRED>\n"
		"\t\t\t<!ATTLIST driver emulation (good|imperfect|preliminary) #REQUIRED>\n"
		"\t\t\t<!ATTLIST driver cocktail (good|imperfect|preliminary) #IMPLIED>\n"
		"\t\t\t<!ATTLIST driver savestate (supported|unsupported) #REQUIRED>\n"
		"\t\t<!ELEMENT feature EMPTY>\n"
		"\t\t\t<!ATTLIST feature type (protection|timing|graphics|palette|sound|capture|camera|microphone|controls|keyboard|mouse|media|disk|printer|tape|punch|drum|rom|comms|lan|wan) #REQUIRED>\n"
		"\t\t\t<!ATTLIST feature status (unemulated|imperfect) #IMPLIED>\n"
		"\t\t\t<!ATTLIST feature overall (unemulated|imperfect) #IMPLIED>\n"
		"\t\t<!ELEMENT device (instance?, extension*)>\n"
		"\t\t\t<!ATTLIST device type CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST device tag CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device fixed_image CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device mandatory CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST device interface CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT instance EMPTY>\n"
		"\t\t\t\t<!ATTLIST instance name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST instance briefname CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT extension EMPTY>\n"
		"\t\t\t\t<!ATTLIST extension name CDATA #REQUIRED>\n"
		"\t\t<!ELEMENT slot (slotoption*)>\n"
		"\t\t\t<!ATTLIST slot name CDATA #REQUIRED>\n"
		"\t\t\t<!ELEMENT slotoption EMPTY>\n"
		"\t\t\t\t<!ATTLIST slotoption name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST slotoption devname CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST slotoption default (yes|no) \"no\">\n"
		"\t\t<!ELEMENT softwarelist EMPTY>\n"
		"\t\t\t<!ATTLIST softwarelist tag CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist status (original|compatible) #REQUIRED>\n"
		"\t\t\t<!ATTLIST softwarelist filter CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT ramoption (#PCDATA)>\n"
		"\t\t\t<!ATTLIST ramoption name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST ramoption default CDATA #IMPLIED>\n"
		"]>";

using device_type_record = emu::detail::device_type_impl_base;

struct device_type_compare
{
	bool operator()(const device_type_record *a, const device_type_record *b) const noexcept
	{
		return std::strcmp(a->shortname(), b->shortname()) < 0;
	}
};

using device_type_set = std::set<const device_type_record *, device_type_compare>;

// Calls sink(pointer, length) for the runs of plain text and for each
// entity, so that a writer escapes without building a string of its own.
template <typename Sink>
void escape_pieces(const char *text, Sink &&sink)
{
	if (!text)
		return;
	const char *run = text;
	const char *p = text;
	for (; *p; ++p)
	{
		std::string_view entity;
		switch (*p)
		{
		case '"': entity = "&quot;"; break;
		case '&': entity = "&amp;"; break;
		case '<': entity = "&lt;"; break;
		case '>': entity = "&gt;"; break;
		default: continue;
		}
		if (p != run)
			sink(run, std::size_t(p - run));
		sink(entity.data(), entity.size());
		run = p + 1;
	}
	if (p != run)
		sink(run, std::size_t(p - run));
}

struct escaped
{
	const char *text;
};

std::ostream &operator<<(std::ostream &out, escaped value)
{
	escape_pieces(value.text, [&out] (const char *data, std::size_t length) { out.write(data, std::streamsize(length)); });
	return out;
}

// the file name of a source path, for either kind of separator
const char *source_file_name(const char *path)
{
	if (const char *const slash = std::strrchr(path, '/'))
		return slash + 1;
	if (const char *const backslash = std::strrchr(path, '\\'))
		return backslash + 1;
	return path;
}

bool year_is_plain(const char *year)
{
	return std::strspn(year, "0123456789?+") == std::strlen(year);
}

const game_driver &empty_system()
{
	const int index = driver_list::find("___empty");
	if (index < 0)
		throw emu_fatalerror("The empty system is not in this build\n");
	return driver_list::driver(std::size_t(index));
}


//**************************************************************************
//  ELEMENT WRITERS
//**************************************************************************

// The writers of the media, device, status, input and switch elements. An
// entry holds its name, source, lineage and description until they are
// filled in; every one of them is optional in the document type.

void output_sampleof(std::ostream &, device_t &) { }
void output_bios(std::ostream &, const device_t &) { }
void output_rom(std::ostream &, driver_enumerator *, const game_driver *, device_t &) { }
void output_device_refs(std::ostream &, device_t &) { }
void output_sample(std::ostream &, device_t &) { }
void output_chips(std::ostream &, device_t &, const char *) { }
void output_display(std::ostream &, device_t &, const char *) { }
void output_sound(std::ostream &, device_t &) { }
void output_input(std::ostream &, const ioport_list &) { }
void output_switches(std::ostream &, const ioport_list &, const char *, int, const char *, const char *, const char *) { }
void output_ports(std::ostream &, const ioport_list &) { }
void output_adjusters(std::ostream &, const ioport_list &) { }
void output_driver(std::ostream &, const game_driver &, const ioport_list &) { }
void output_features(std::ostream &, device_type, device_feature::type, device_feature::type) { }
void output_images(std::ostream &, device_t &, const char *) { }
void output_slots(std::ostream &, machine_config &, device_t &, const char *, device_type_set *) { }
void output_software_lists(std::ostream &, device_t &, const char *) { }
void output_ramoptions(std::ostream &, device_t &) { }
void renumber_players(ioport_list &) { }

void output_switch_groups(std::ostream &out, const ioport_list &portlist, const char *root_tag)
{
	output_switches(out, portlist, root_tag, IPT_DIPSWITCH, "dipswitch", "diplocation", "dipvalue");
	output_switches(out, portlist, root_tag, IPT_CONFIG, "configuration", "conflocation", "confsetting");
}


//**************************************************************************
//  PREPARATION
//**************************************************************************

// the ports of every device below and including the root, and the features
// of all their types
struct entry_inputs
{
	ioport_list ports;
	device_feature::type unemulated;
	device_feature::type imperfect;
};

template <typename Visit>
entry_inputs gather_inputs(device_t &root, Visit &&visit)
{
	entry_inputs result{ ioport_list(), root.type().unemulated_features(), root.type().imperfect_features() };
	std::string errors;
	for (device_t &device : device_iterator(root))
	{
		result.ports.append(device, errors);
		result.unemulated = result.unemulated | device.type().unemulated_features();
		result.imperfect = result.imperfect | device.type().imperfect_features();
		visit(device);
	}
	return result;
}

struct prepared_info
{
	std::string xml;
	device_type_set types;
};

prepared_info prepare_system(const game_driver &driver, emu_options &options, bool collect_types)
{
	prepared_info result;
	machine_config config(driver, options);
	device_t &root = config.root_device();
	entry_inputs inputs = gather_inputs(root, [&result, collect_types] (device_t &device)
	{
		if (collect_types && device.owner())
			result.types.insert(&device.type());
	});
	renumber_players(inputs.ports);

	std::ostringstream out;
	out << '\t' << '<' << XML_TOP << " name=\"" << escaped{ driver.name } << '"';
	out << " sourcefile=\"" << escaped{ source_file_name(driver.type.source()) } << '"';
	if (driver.flags & machine_flags::IS_BIOS_ROOT)
		out << " isbios=\"yes\"";
	if (driver.flags & machine_flags::MECHANICAL)
		out << " ismechanical=\"yes\"";
	const int parent = driver_list::find(driver.parent);
	if (parent >= 0)
	{
		const game_driver &parent_driver = driver_list::driver(std::size_t(parent));
		if (!(parent_driver.flags & machine_flags::IS_BIOS_ROOT))
			out << " cloneof=\"" << escaped{ parent_driver.name } << '"';
		out << " romof=\"" << escaped{ parent_driver.name } << '"';
	}
	output_sampleof(out, root);
	out << ">\n";

	if (driver.type.fullname())
		out << "\t\t<description>" << escaped{ driver.type.fullname() } << "</description>\n";
	if (driver.year && year_is_plain(driver.year))
		out << "\t\t<year>" << escaped{ driver.year } << "</year>\n";
	if (driver.manufacturer)
		out << "\t\t<manufacturer>" << escaped{ driver.manufacturer } << "</manufacturer>\n";

	// the merge names look the parents up in the list
	driver_enumerator drivlist(options);
	output_bios(out, root);
	output_rom(out, &drivlist, &driver, root);
	output_device_refs(out, root);
	output_sample(out, root);
	output_chips(out, root, "");
	output_display(out, root, "");
	output_sound(out, root);
	output_input(out, inputs.ports);
	output_switch_groups(out, inputs.ports, "");
	output_ports(out, inputs.ports);
	output_adjusters(out, inputs.ports);
	output_driver(out, driver, inputs.ports);
	output_features(out, driver.type, inputs.unemulated, inputs.imperfect);
	output_images(out, root, "");
	output_slots(out, config, root, "", collect_types ? &result.types : nullptr);
	output_software_lists(out, root, "");
	output_ramoptions(out, root);
	out << "\t</" << XML_TOP << ">\n";

	result.xml = std::move(out).str();
	return result;
}


//**************************************************************************
//  WORKERS
//**************************************************************************

// One system's preparation: run by whichever of a worker and the writer
// claims it first, so that the writer never waits on work nobody started.
class preparation
{
public:
	explicit preparation(std::packaged_task<prepared_info ()> &&task) : m_task(std::move(task)), m_result(m_task.get_future()) { }

	bool claim() noexcept { return !m_claimed.exchange(true, std::memory_order_acq_rel); }
	void run() { m_task(); }
	void wait() const { m_result.wait(); }
	bool ready() const { return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

	// the preparation's exception is raised here
	prepared_info take()
	{
		if (claim())
			run();
		return m_result.get();
	}

private:
	std::packaged_task<prepared_info ()> m_task;
	std::future<prepared_info> m_result;
	std::atomic<bool> m_claimed{ false };
};

// The preparations of one listing: when it ends early those still queued
// are dropped and those running waited for, so that none outlives it.
class pending_preparations : public std::deque<std::shared_ptr<preparation> >
{
public:
	pending_preparations() = default;
	pending_preparations(const pending_preparations &) = delete;
	pending_preparations &operator=(const pending_preparations &) = delete;

	~pending_preparations()
	{
		for (const std::shared_ptr<preparation> &item : *this)
		{
			if (!item->claim())
				item->wait();
		}
	}
};

} // anonymous namespace


//**************************************************************************
//  THE DOCUMENT
//**************************************************************************

// A fixed set of workers over a queue of preparations. When the host
// refuses more threads the ones started serve, and with none at all the
// writer prepares each system as it takes it.
class info_xml_creator::preparation_pool
{
public:
	explicit preparation_pool(std::size_t workers) : m_requested(workers)
	{
		try
		{
			for (std::size_t count = 0; count < workers; ++count)
				m_workers.emplace_back([this] { work(); });
		}
		catch (const std::system_error &err)
		{
			if (err.code() != std::errc::resource_unavailable_try_again)
			{
				stop();
				throw;
			}
		}
	}

	preparation_pool(const preparation_pool &) = delete;
	preparation_pool &operator=(const preparation_pool &) = delete;

	~preparation_pool() { stop(); }

	std::size_t requested() const noexcept { return m_requested; }

	std::shared_ptr<preparation> submit(std::packaged_task<prepared_info ()> &&task)
	{
		auto item = std::make_shared<preparation>(std::move(task));
		if (!m_workers.empty())
		{
			{
				std::lock_guard<std::mutex> lock(m_mutex);
				m_waiting.push_back(item);
			}
			m_wake.notify_one();
		}
		return item;
	}

private:
	void work()
	{
		for (;;)
		{
			std::shared_ptr<preparation> item;
			{
				std::unique_lock<std::mutex> lock(m_mutex);
				m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
				if (m_stopping)
					return;
				item = std::move(m_waiting.front());
				m_waiting.pop_front();
			}
			if (item->claim())
				item->run();
		}
	}

	void stop()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_stopping = true;
			m_waiting.clear();
		}
		m_wake.notify_all();
		for (std::thread &worker : m_workers)
			worker.join();
		m_workers.clear();
	}

	const std::size_t m_requested;
	std::mutex m_mutex;
	std::condition_variable m_wake;
	std::deque<std::shared_ptr<preparation> > m_waiting;
	bool m_stopping = false;
	std::vector<std::thread> m_workers;
};


info_xml_creator::info_xml_creator(const emu_options &, bool dtd)
	: m_lookup_options(emu_options::option_support::with_system_and_software)
	, m_dtd(dtd)
{
}

info_xml_creator::~info_xml_creator() = default;

void info_xml_creator::set_max_pending(std::size_t count)
{
	VEXO_ASSERT((count >= 1) && (count <= MAX_PENDING), "between one and twenty preparations may be pending");
	m_max_pending = count;
}

std::string_view info_xml_creator::dtd_text() noexcept
{
	return std::string_view(s_dtd_text, sizeof(s_dtd_text) - 1);
}

std::string info_xml_creator::normalize_string(const char *text)
{
	std::string result;
	escape_pieces(text, [&result] (const char *data, std::size_t length) { result.append(data, length); });
	return result;
}

void info_xml_creator::output_header(std::ostream &out, bool dtd)
{
	if (dtd)
	{
		std::string text(dtd_text());
		strreplace(text, "__XML_ROOT__", XML_ROOT);
		strreplace(text, "__XML_TOP__", XML_TOP);
		out << "<?xml version=\"1.0\"?>\n" << text << "\n\n";
	}
	out << '<' << XML_ROOT << " build=\"" << escaped{ emulator_info::get_build_version() } << "\" debug=\"no\" vexoconfig=\""
			<< CONFIG_VERSION << "\">\n";
}

void info_xml_creator::output(std::ostream &out, const std::vector<std::string> &patterns)
{
	if (patterns.empty())
	{
		output(out, driver_filter(), true);
		return;
	}

	std::vector<bool> matched(patterns.size(), false);
	std::size_t exact_matches = 0;
	const driver_filter filter = [&patterns, &matched, &exact_matches] (const char *shortname, bool &done)
	{
		bool result = false;
		for (std::size_t index = 0; index < patterns.size(); ++index)
		{
			const char *const pattern = patterns[index].c_str();
			if (core_strwildcmp(pattern, shortname))
				continue;
			result = true;
			if (matched[index])
				continue;
			matched[index] = true;
			if (!core_iswildstr(pattern) && (++exact_matches == patterns.size()))
				done = true;
		}
		return result;
	};
	output(out, filter, true);

	const auto unmatched = std::find(matched.begin(), matched.end(), false);
	if (unmatched != matched.end())
	{
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack(
				"No matching machines found for '%s'", patterns[std::size_t(unmatched - matched.begin())]));
	}
}

void info_xml_creator::output(std::ostream &out, const driver_filter &filter, bool include_devices)
{
	driver_enumerator drivlist(m_lookup_options);
	std::optional<device_type_set> collected;
	if (include_devices && filter)
		collected.emplace();
	const bool collect_types = collected.has_value();

	bool header_written = false;
	const auto write_header = [this, &out, &header_written] ()
	{
		if (!header_written)
			output_header(out, m_dtd);
		header_written = true;
	};

	bool done = false;
	bool finished = false;
	{
		// the writer prepares too, so one preparation at a time needs no worker
		const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
		const std::size_t workers = std::min(m_max_pending, cores) - 1;
		if (!m_pool || (m_pool->requested() != workers))
		{
			m_pool.reset();
			m_pool = std::make_unique<preparation_pool>(workers);
		}
		preparation_pool &pool = *m_pool;
		pending_preparations pending;
		while (!pending.empty() || (!finished && !done))
		{
			while ((pending.size() < m_max_pending) && !finished && !done)
			{
				if (!drivlist.next())
				{
					finished = true;
					break;
				}
				const game_driver &driver = drivlist.driver();
				if (filter && !filter(driver.name, done))
					continue;
				emu_options &options = m_lookup_options;
				pending.push_back(pool.submit(std::packaged_task<prepared_info ()>(
						[&driver, &options, collect_types] () { return prepare_system(driver, options, collect_types); })));
			}
			if (pending.empty())
				continue;

			// while a worker prepares the head, the writer takes on what nobody started
			const std::shared_ptr<preparation> head = std::move(pending.front());
			pending.pop_front();
			if (head->claim())
				head->run();
			for (auto each = pending.begin(); (each != pending.end()) && !head->ready(); ++each)
			{
				if ((*each)->claim())
					(*each)->run();
			}
			prepared_info info = head->take();
			write_header();
			out.write(info.xml.data(), std::streamsize(info.xml.size()));
			if (collected)
				collected->merge(info.types);
		}
	}

	if (collected && finished && !done)
	{
		for (const device_type_record &type : registered_device_types)
		{
			if (filter(type.shortname(), done))
				collected->insert(&type);
			if (done)
				break;
		}
	}

	if (include_devices && (!collected || !collected->empty()))
	{
		write_header();
		std::vector<const device_type_record *> types;
		if (collected)
		{
			types.assign(collected->begin(), collected->end());
		}
		else
		{
			for (const device_type_record &type : registered_device_types)
				types.push_back(&type);
		}
		output_device_types(out, types);
	}

	if (header_written)
		out << "</" << XML_ROOT << ">\n";
}

// One configuration of the empty system serves every type in turn.
void info_xml_creator::output_device_types(std::ostream &out, const std::vector<const device_type_record *> &types)
{
	machine_config config(empty_system(), m_lookup_options);
	for (const device_type_record *const type : types)
	{
		device_t *device;
		{
			const machine_config::token tok(config.begin_configuration(config.root_device()));
			device = &config.device_add("_tmp", *type, 0);
		}
		for (device_t &each : device_iterator(*device))
		{
			if (!each.configured())
				each.config_complete();
		}
		output_one_device(out, config, *device, device->tag());
		const machine_config::token tok(config.begin_configuration(config.root_device()));
		config.device_remove("_tmp");
	}
}

void info_xml_creator::output_one_device(std::ostream &out, machine_config &config, device_t &device, const char *devtag)
{
	bool has_sound = false;
	entry_inputs inputs = gather_inputs(device, [&has_sound] (device_t &each)
	{
		device_sound_interface *sound;
		has_sound = has_sound || each.interface(sound);
	});

	bool has_input = false;
	for (const auto &port : inputs.ports)
	{
		for (const ioport_field &field : port.second->fields())
			has_input = has_input || ((field.type() >= IPT_START1) && (field.type() <= IPT_ADJUSTER));
	}

	std::string source(device.type().source());
	strreplace(source, "../", "");
	out << '\t' << '<' << XML_TOP << " name=\"" << escaped{ device.shortname() } << '"';
	out << " sourcefile=\"" << escaped{ source.c_str() } << "\" isdevice=\"yes\" runnable=\"no\"";
	output_sampleof(out, device);
	out << ">\n\t\t<description>" << escaped{ device.name() } << "</description>\n";

	output_bios(out, device);
	output_rom(out, nullptr, nullptr, device);
	output_device_refs(out, device);
	if (device.type() != SAMPLES)
		output_sample(out, device);
	output_chips(out, device, devtag);
	output_display(out, device, devtag);
	if (has_sound)
		output_sound(out, device);
	if (has_input)
		output_input(out, inputs.ports);
	output_switch_groups(out, inputs.ports, devtag);
	output_adjusters(out, inputs.ports);
	output_features(out, device.type(), inputs.unemulated, inputs.imperfect);
	output_images(out, device, devtag);
	output_slots(out, config, device, devtag, nullptr);
	output_software_lists(out, device, devtag);
	out << "\t</" << XML_TOP << ">\n";
}
