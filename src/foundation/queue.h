// A blocking first-in first-out queue of untyped pointers, for any number of
// writers and readers. The queue never looks at or frees what a message
// points to.
#pragma once

#include <pthread.h>

#include <deque>

struct UTL_message_queue {
    pthread_mutex_t mutex;      // guards the fields below
    pthread_cond_t condition;   // signalled when a message comes while a reader waits
    std::deque<void*> messages; // oldest first
    int waiters;                // readers inside UTL_message_queue_read
};

// Makes a new empty queue in *q.
void UTL_message_queue_create(UTL_message_queue** q);
// Drops unread messages and frees the queue; no thread may still use it.
// A null queue is nothing to free.
void UTL_message_queue_destroy(UTL_message_queue* q);
// Appends a message and wakes one waiting reader.
void UTL_message_queue_write(UTL_message_queue* q, void* msg);
// Returns the oldest message. ms = -1 waits without limit; any other value
// waits at most ms milliseconds (0: not at all) and then returns null.
void* UTL_message_queue_read(UTL_message_queue* q, int ms);
