/* The mailbox a C test program fills before it stops: a magic word once
   everything is written, then the results the test compares. */
#ifndef M68K_TEST_MAILBOX_H
#define M68K_TEST_MAILBOX_H

#define MAILBOX_MAGIC 0x600dc0deU

struct mailbox
{
	unsigned int magic;
	unsigned int count;
	unsigned int values[62];
};

extern volatile struct mailbox mailbox;

#endif
