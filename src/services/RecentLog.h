#pragma once
// The newest entries of a record that would otherwise grow for as long as the game runs (the
// analytics sent, the screen states entered): past `Capacity()` entries the oldest is dropped
// and counted, so a long run keeps a fixed amount of memory and its report still says how
// much came before.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

template <class T>
class RecentLog {
public:
    static constexpr size_t kDefaultCapacity = 2000;  // entries kept

    explicit RecentLog(size_t capacity = kDefaultCapacity) : capacity_(capacity > 0 ? capacity : 1) {}

    void push_back(T entry) {
        entries_.push_back(std::move(entry));
        while (entries_.size() > capacity_) {
            entries_.pop_front();
            ++dropped_;
        }
    }

    size_t Capacity() const { return capacity_; }
    // Entries dropped so far, oldest first.
    uint64_t Dropped() const { return dropped_; }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& back() const { return entries_.back(); }
    const T& front() const { return entries_.front(); }
    const T& operator[](size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    size_t capacity_;
    uint64_t dropped_ = 0;
    std::deque<T> entries_;
};
