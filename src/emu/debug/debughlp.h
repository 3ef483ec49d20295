// The debugger's help topics.
#ifndef VEXO_EMU_DEBUG_DEBUGHLP_H
#define VEXO_EMU_DEBUG_DEBUGHLP_H

// The text of the first topic the request names exactly, else of the only
// topic it begins (case aside), else the general index; a request that
// begins several topics gets their list, valid until the next such request.
const char *debug_get_help(const char *topic);

#endif // VEXO_EMU_DEBUG_DEBUGHLP_H
