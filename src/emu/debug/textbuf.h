// Bounded rings of text lines with running sequence numbers: the debugger
// console and the error log keep their most recent lines in them.
#ifndef VEXO_EMU_DEBUG_TEXTBUF_H
#define VEXO_EMU_DEBUG_TEXTBUF_H

#include "coretypes.h"

struct text_buffer;

// null when the buffer or one of its two arrays cannot be allocated
text_buffer *text_buffer_alloc(u32 bytes, u32 lines);
void text_buffer_free(text_buffer *text);
void text_buffer_clear(text_buffer *text);

void text_buffer_print(text_buffer *text, const char *data);
void text_buffer_print_wrap(text_buffer *text, const char *data, int wrapcol);

u32 text_buffer_max_width(text_buffer *text);
u32 text_buffer_num_lines(text_buffer *text);
u32 text_buffer_line_index_to_seqnum(text_buffer *text, u32 index);
// valid until the next print or clear; null for a line not held
const char *text_buffer_get_seqnum_line(text_buffer *text, u32 seqnum);

#endif // VEXO_EMU_DEBUG_TEXTBUF_H
