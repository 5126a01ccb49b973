#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ordered_mutex.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "session/msg_queue_table.h"

// The most messages one inbox holds. The pump empties every inbox each
// frame, and while the window is minimised too, so an inbox fills only when
// the main thread stalls: a thousand is some seconds of a crowded area's
// busiest messages, and bounds the memory (and the object ids) of the
// inboxes whose messages carry a whole creature record.
inline constexpr size_t kMsgQueueCapacity = 1000;

// The inbox of one message class: the receive thread moves each decoded
// message in under the lock; the pump applies and empties it under the same
// lock. The array keeps its capacity, so draining allocates nothing.
template <typename T>
struct MsgQueue {
    using Message = T;
    OrderedMutex mutex{LockRank::Queue, "message queue"};
    std::vector<T> messages;
};

// What the receive thread needs to know of a queue.
struct QueueInfo {
    int index;
    uint32_t type;
    const char* kind;      // ends the line of a message that does not unpack
    bool duplicateFilter;  // false: every copy is queued
};

// Marks the end of the queue list.
struct QueueListEnd {};

#define EQ_QUEUE_ELEMENT(index, type, cls, kind, dup) MsgQueue<cls>,
// The 78 queues in drain order.
struct MsgQueues {
    std::tuple<EQ_MSG_QUEUES(EQ_QUEUE_ELEMENT) QueueListEnd> list;
};
#undef EQ_QUEUE_ELEMENT

// Calls visit(queue, info) for every queue, in drain order.
template <typename Visit>
void forEachQueue(MsgQueues& queues, Visit&& visit) {
#define EQ_QUEUE_VISIT(index, type, cls, kind, dup) \
    visit(std::get<index>(queues.list), QueueInfo{index, type, kind, dup});
    EQ_MSG_QUEUES(EQ_QUEUE_VISIT)
#undef EQ_QUEUE_VISIT
}

// Calls visit(queue, info) for the queue of a message type; false when no
// queue takes the type.
template <typename Visit>
bool visitQueueOfType(MsgQueues& queues, uint32_t messageType, Visit&& visit) {
    switch (messageType) {
#define EQ_QUEUE_CASE(index, type, cls, kind, dup)                          \
    case type:                                                              \
        visit(std::get<index>(queues.list), QueueInfo{index, type, kind, dup}); \
        return true;
        EQ_MSG_QUEUES(EQ_QUEUE_CASE)
#undef EQ_QUEUE_CASE
        default:
            return false;
    }
}
