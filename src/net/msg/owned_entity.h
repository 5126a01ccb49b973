#pragma once

#include <memory>

#include "world/entity.h"
#include "world/npc.h"
#include "world/player.h"

// The deep copies a message makes of the creatures it owns: a Player by its
// copy constructor, an Npc by Npc::clone (keeping its class), an Entity by
// its dynamic type. The caller owns the result.
[[nodiscard]] Player* copyOf(const Player& player);
[[nodiscard]] Npc* copyOf(const Npc& npc);
[[nodiscard]] Entity* copyOf(const Entity& entity);

// A creature a message owns: null or owned, deleted with the message through
// its virtual destructor. Copying the message copies the creature deeply,
// since received messages are queued by value.
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T* adopted) : object(adopted) {}
    Owned(const Owned& other) : object(other ? copyOf(*other) : nullptr) {}
    Owned(Owned&& other) noexcept = default;
    Owned& operator=(const Owned& other) {
        if (this != &other) {
            object.reset(other ? copyOf(*other) : nullptr);
        }
        return *this;
    }
    Owned& operator=(Owned&& other) noexcept = default;
    ~Owned() = default;

    [[nodiscard]] T* get() const { return object.get(); }
    T* operator->() const { return object.get(); }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    void reset(T* adopted = nullptr) { object.reset(adopted); }

private:
    std::unique_ptr<T> object;
};
