#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/item.h"

// Money: item 164, whose quantity is a 64-bit amount; its count stays 1 and
// every quantity operation uses the amount.
class Gold : public Item {
public:
    explicit Gold(uint64_t amount = 1);

    // Another Gold of the same amount; the base fields are not compared.
    [[nodiscard]] bool equals(const Item* other) const override;
    // Any other Gold.
    [[nodiscard]] bool sameKind(const Item* other) const override;
    [[nodiscard]] BinaryData getIdBinary() const override;
    [[nodiscard]] BinaryData getBinary() const override;
    [[nodiscard]] BinaryData getFullBinary() const override;
    // The id-only record keeps the amount; the others read it.
    [[nodiscard]] bool load(BinaryData& record) override;
    [[nodiscard]] std::unique_ptr<Item> clone() const override;
    void setCount(uint64_t n) override;
    [[nodiscard]] uint64_t getCount() const override;
    [[nodiscard]] int64_t getMaxStack() const override;
    // amount / 10000.
    [[nodiscard]] double getWeight() const override;
    // "1,500 Gold".
    [[nodiscard]] std::string getDescription() const override;

    [[nodiscard]] uint64_t getAmount() const { return amount; }

private:
    uint64_t amount;
};
