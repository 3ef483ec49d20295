// The command-line frontend: a command line becomes one verb, which prints
// or writes configuration and stops, or a run of the machine manager. It
// owns the exit status.
#ifndef VEXO_FRONTEND_CLIFRONT_H
#define VEXO_FRONTEND_CLIFRONT_H

#include "corestr.h"

#include <ostream>
#include <string>
#include <vector>

class emu_options;
class software_list_device;
class osd_interface;
class vexo_machine_manager;
struct options_entry;

// exit codes of the process
constexpr int EMU_ERR_NONE = 0;
constexpr int EMU_ERR_FAILED_VALIDITY = 1;
constexpr int EMU_ERR_MISSING_FILES = 2;
constexpr int EMU_ERR_FATALERROR = 3;
constexpr int EMU_ERR_DEVICE = 4;
constexpr int EMU_ERR_NO_SUCH_SYSTEM = 5;
constexpr int EMU_ERR_INVALID_CONFIG = 6;
constexpr int EMU_ERR_IDENT_NONROMS = 7;
constexpr int EMU_ERR_IDENT_PARTIAL = 8;
constexpr int EMU_ERR_IDENT_NONE = 9;

// the frontend's commands and their one option, added to the emulator options
extern const options_entry cli_option_entries[];

// printf to standard output as the verbs write it, after what std::cout
// holds: every write is checked, and the first failure is said when the
// verb ends.
void cli_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Whether the patterns of a verb may match more than one name: none at all,
// several, or one with a wildcard; an empty pattern matches every name.
// The first is inline: the benchmarks build the XML listing without the rest
// of the frontend.
inline bool cli_pattern_wild(const std::string &pattern) { return pattern.empty() || core_iswildstr(pattern.c_str()); }
bool cli_patterns_wild(const std::vector<std::string> &patterns);

class cli_frontend
{
public:
	cli_frontend(emu_options &options, osd_interface &osd);
	~cli_frontend();
	cli_frontend(const cli_frontend &) = delete;
	cli_frontend &operator=(const cli_frontend &) = delete;

	// the whole command line, the program's path first; the exit code
	int execute(std::vector<std::string> &args);

	// the document type written before the software lists
	static const char *softlist_xml_dtd() { return s_softlist_xml_dtd; }
	// one software list element, parsing the list if it was not yet
	static void output_single_softlist(std::ostream &out, software_list_device &swlistdev);

private:
	struct verb_entry
	{
		const char *verb;
		int min_args;
		int max_args;
		void (cli_frontend::*handler)(const std::vector<std::string> &args);
		const char *usage;
	};

	void start_execution(vexo_machine_manager *manager, const std::vector<std::string> &args);
	void execute_commands(const char *exename);
	void display_help(const char *exename);
	void create_config();
	void report_approximate_matches();
	void finish_output();
	static const verb_entry *find_command(const std::string &s);

	void version(const std::vector<std::string> &args);
	void listxml(const std::vector<std::string> &args);
	void listfull(const std::vector<std::string> &args);
	void listsource(const std::vector<std::string> &args);
	void listclones(const std::vector<std::string> &args);
	void listbrothers(const std::vector<std::string> &args);
	void listcrc(const std::vector<std::string> &args);
	void listroms(const std::vector<std::string> &args);
	void listsamples(const std::vector<std::string> &args);
	void listdevices(const std::vector<std::string> &args);
	void listslots(const std::vector<std::string> &args);
	void listmedia(const std::vector<std::string> &args);
	void listsoftware(const std::vector<std::string> &args);
	void getsoftlist(const std::vector<std::string> &args);
	void verifyroms(const std::vector<std::string> &args);
	void verifysamples(const std::vector<std::string> &args);
	void verifysoftware(const std::vector<std::string> &args);
	void verifysoftlist(const std::vector<std::string> &args);
	void romident(const std::vector<std::string> &args);

	static const char s_softlist_xml_dtd[];

	emu_options &m_options;
	osd_interface &m_osd;
	int m_result;
};

#endif // VEXO_FRONTEND_CLIFRONT_H
