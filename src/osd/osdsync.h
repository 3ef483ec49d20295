// Work queues: a small pool of worker threads running queued callbacks.
#ifndef VEXO_OSD_OSDSYNC_H
#define VEXO_OSD_OSDSYNC_H

#include "osdcore.h"

#include <thread>


// queue flags
constexpr int QUEUE_FLAG_IO = 0x1;                  // one background thread even on a single processor
constexpr int QUEUE_FLAG_MULTI = 0x2;               // processors minus one workers; the waiting thread helps
constexpr int QUEUE_FLAG_HIGH_FREQUENCY = 0x4;      // workers spin briefly instead of sleeping at once

// item flags
constexpr u32 ITEM_FLAG_AUTO_RELEASE = 0x1;         // back to the free list once run; the caller gets no handle

struct osd_work_queue;
struct osd_work_item;

using work_callback = void *(*)(void *param, int thread_number);

// 0 means automatic; a positive value is the processor count to use
extern int osd_num_processors;

int osd_get_num_processors();
bool thread_adjust_priority(std::thread *thread, int adjust);

// The number of worker threads a queue with these flags gets on a host with
// the given processor count, after osd_num_processors and the environment.
int osd_work_queue_thread_count(int flags, int host_processors);

osd_work_queue *osd_work_queue_alloc(int flags);
int osd_work_queue_items(osd_work_queue *queue);
bool osd_work_queue_wait(osd_work_queue *queue, osd_ticks_t timeout);
void osd_work_queue_free(osd_work_queue *queue);

// Queues numitems items with parameters parambase, parambase + paramstep bytes
// and so on; returns the last item, or nullptr for auto-release items.
osd_work_item *osd_work_item_queue_multiple(osd_work_queue *queue, work_callback callback, int numitems, void *parambase, int paramstep, u32 flags);

bool osd_work_item_wait(osd_work_item *item, osd_ticks_t timeout);
void *osd_work_item_result(osd_work_item *item);

// Waits until the item has run, however long that takes, then recycles it.
void osd_work_item_release(osd_work_item *item);

#endif // VEXO_OSD_OSDSYNC_H
