// The console's memory transfer, code and comment, trace and history, cheat
// search and memory search and tracking commands.
#include "debugcmd.h"

void debugger_commands::execute_save(int, const std::vector<std::string> &) { }
void debugger_commands::execute_load(int, const std::vector<std::string> &) { }
void debugger_commands::execute_dump(int, const std::vector<std::string> &) { }
void debugger_commands::execute_memdump(int, const std::vector<std::string> &) { }
void debugger_commands::execute_comment_add(int, const std::vector<std::string> &) { }
void debugger_commands::execute_comment_del(int, const std::vector<std::string> &) { }
void debugger_commands::execute_comment_save(int, const std::vector<std::string> &) { }
void debugger_commands::execute_comment_list(int, const std::vector<std::string> &) { }
void debugger_commands::execute_comment_commit(int, const std::vector<std::string> &) { }
void debugger_commands::execute_dasm(int, const std::vector<std::string> &) { }
void debugger_commands::execute_trace(int, const std::vector<std::string> &) { }
void debugger_commands::execute_traceover(int, const std::vector<std::string> &) { }
void debugger_commands::execute_traceflush(int, const std::vector<std::string> &) { }
void debugger_commands::execute_history(int, const std::vector<std::string> &) { }
void debugger_commands::execute_tracelog(int, const std::vector<std::string> &) { }
void debugger_commands::execute_tracesym(int, const std::vector<std::string> &) { }
void debugger_commands::execute_cheatinit(int, const std::vector<std::string> &) { }
void debugger_commands::execute_cheatnext(int, const std::vector<std::string> &) { }
void debugger_commands::execute_cheatlist(int, const std::vector<std::string> &) { }
void debugger_commands::execute_cheatundo(int, const std::vector<std::string> &) { }
void debugger_commands::execute_find(int, const std::vector<std::string> &) { }
void debugger_commands::execute_trackpc(int, const std::vector<std::string> &) { }
void debugger_commands::execute_trackmem(int, const std::vector<std::string> &) { }
void debugger_commands::execute_pcatmem(int, const std::vector<std::string> &) { }
void debugger_commands::execute_map(int, const std::vector<std::string> &) { }
