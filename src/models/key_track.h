#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// The keys of one animated property, ordered by time in seconds, held in one
// array: a loaded track is one allocation, and lookups are binary searches.
// It answers as an ordered map from time to value would (one value per time;
// operator[] inserts; find, lower_bound and upper_bound by time). Iteration
// gives (time, value) pairs in time order; a time must not be changed through
// an iterator, or the order is lost.
template <typename Value>
class KeyTrack {
public:
    using value_type = std::pair<double, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using const_reverse_iterator = typename std::vector<value_type>::const_reverse_iterator;

    KeyTrack() = default;
    // Keys in any order; a repeated time keeps its first value, as a map would.
    KeyTrack(std::initializer_list<value_type> list) {
        for (const value_type& key : list) {
            insert(key.first, key.second);
        }
    }

    [[nodiscard]] std::size_t size() const { return keys.size(); }
    [[nodiscard]] bool empty() const { return keys.empty(); }
    void clear() { keys.clear(); }
    // Room for n keys, so a reader that knows its count allocates once.
    void reserve(std::size_t n) { keys.reserve(n); }

    iterator begin() { return keys.begin(); }
    iterator end() { return keys.end(); }
    const_iterator begin() const { return keys.begin(); }
    const_iterator end() const { return keys.end(); }
    const_reverse_iterator rbegin() const { return keys.rbegin(); }
    const_reverse_iterator rend() const { return keys.rend(); }

    // The first key not before t.
    iterator lower_bound(double t) { return std::lower_bound(begin(), end(), t, before); }
    const_iterator lower_bound(double t) const {
        return std::lower_bound(begin(), end(), t, before);
    }
    // The first key after t.
    iterator upper_bound(double t) { return std::upper_bound(begin(), end(), t, after); }
    const_iterator upper_bound(double t) const {
        return std::upper_bound(begin(), end(), t, after);
    }
    // The key at t, or end().
    iterator find(double t) {
        const iterator it = lower_bound(t);
        return it != end() && !(t < it->first) ? it : end();
    }
    const_iterator find(double t) const {
        const const_iterator it = lower_bound(t);
        return it != end() && !(t < it->first) ? it : end();
    }
    // The value at t; throws std::out_of_range when there is no key at t.
    Value& at(double t) { return checked(find(t), end())->second; }
    const Value& at(double t) const { return checked(find(t), end())->second; }
    // The value at t, a default one inserted first when there is no key at t.
    Value& operator[](double t) { return slot(t)->second; }

    // Sets the value at t, inserting a key when there is none. A key later
    // than every other, as a reader meets them, is appended without a search.
    void set(double t, const Value& value) {
        if (keys.empty() || keys.back().first < t) {
            keys.emplace_back(t, value);
        } else {
            slot(t)->second = value;
        }
    }
    iterator erase(const_iterator it) { return keys.erase(it); }

private:
    static bool before(const value_type& key, double t) { return key.first < t; }
    static bool after(double t, const value_type& key) { return t < key.first; }

    template <typename It>
    static It checked(It it, It last) {
        if (it == last) {
            throw std::out_of_range("KeyTrack::at: no key at this time");
        }
        return it;
    }
    iterator slot(double t) {
        iterator it = lower_bound(t);
        if (it == end() || t < it->first) {
            it = keys.emplace(it, t, Value{});
        }
        return it;
    }
    // Adds a key only when there is none at t.
    void insert(double t, const Value& value) {
        iterator it = lower_bound(t);
        if (it == end() || t < it->first) {
            keys.emplace(it, t, value);
        }
    }

    std::vector<value_type> keys;
};
