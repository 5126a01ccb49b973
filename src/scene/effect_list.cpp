/*
 * Holds the owned effects in the order they were added and walks them to delete, update, draw or
 * initialise them. The forward walks compare against end() at every step, so an effect appended
 * during a walk is reached by that same walk.
 */
#include "scene/effect_list.h"

#include <iterator>

void EffectList::add(TimedEffect* effect) {
    if (effect != nullptr) {
        effects.emplace_back(effect);
    }
}

void EffectList::deleteFinished() {
    // Appended effects land behind the walk and are kept for the next one.
    for (auto it = effects.end(); it != effects.begin();) {
        --it;
        if ((*it)->isDone()) {
            // erase returns the element after the removed one, so the next decrement lands on the
            // element before it.
            it = effects.erase(it);
        }
    }
}

void EffectList::updateAll() {
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        (*it)->update();
    }
}

void EffectList::drawAll() {
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        (*it)->draw();
    }
}

void EffectList::initializeAll() {
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        (*it)->initialize();
    }
}

void EffectList::erase(uint64_t position) {
    if (position < effects.size()) {
        effects.erase(std::next(effects.begin(), static_cast<std::ptrdiff_t>(position)));
    }
}
