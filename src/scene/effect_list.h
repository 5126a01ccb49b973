#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "scene/base/timed_effect.h"

// The environment's active effects in the order added, owned. An effect may
// append others while any walk runs (an impact from isDone, a blast from
// update, a volley's impacts from draw): the walk goes on, the new effect is
// kept, and a forward walk still running reaches it. Nothing but the list
// removes effects. Main thread only.
class EffectList {
public:
    // Takes ownership; null is ignored.
    void add(TimedEffect* effect);
    // From the last to the first, deletes every effect whose isDone is true.
    void deleteFinished();
    // From the first to the last, effects appended meanwhile included.
    void updateAll();
    void drawAll();
    void initializeAll();
    void clear() { effects.clear(); }
    // The effect at a list position; nothing past the end.
    void erase(uint64_t position);

    [[nodiscard]] uint64_t size() const { return effects.size(); }
    [[nodiscard]] bool empty() const { return effects.empty(); }
    [[nodiscard]] auto begin() const { return effects.begin(); }
    [[nodiscard]] auto end() const { return effects.end(); }

private:
    // A list, not a vector: appending never moves the walk's position.
    std::list<std::unique_ptr<TimedEffect>> effects;
};
