// The list view's items in display order. A list fed one sorted insert at a
// time puts each item at a place found by a binary search; in one flat array
// every insert would move half the items along, so the items stay where they
// were made and their order is kept in blocks of slots: an insert moves at
// most one block's slots. Where each block starts is kept as a tree of sums
// of the blocks' sizes (a Fenwick tree), so that an insert or erase updates
// a few sums rather than every later block's start. Reading by index goes
// through the block found last, so that walks in order cost one step per
// item. Each block's last item is also kept in one array, which the search
// for a sorted place walks first.
//
// A slot holds its item's sort key beside the pointer (KeyOf::Of makes it),
// so that a search compares keys lying side by side and reads an item itself
// only when the keys tie; an item whose key may have changed is given a new
// one through Rekey. The items live in one store whose freed places are used
// again, so that filling a list costs no allocation per item.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace winsys::lv {

template <class T, class KeyOf>
class BlockList {
public:
    using Key = typename KeyOf::Key;
    static constexpr std::size_t kBlock = 64;  // slots a block holds before it splits in two

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    T& operator[](std::size_t i) { return *Place(i).item; }
    const T& operator[](std::size_t i) const { return *Place(i).item; }

    void insert(std::size_t at, T&& value) {
        Key key = KeyOf::Of(value);
        insert(at, std::move(value), key);
    }

    // The same, with the key KeyOf::Of gives for the value, already made.
    void insert(std::size_t at, T&& value, const Key& key) {
        Slot slot{Store(std::move(value)), key};
        if (blocks_.empty()) {
            blocks_.emplace_back();
            lasts_.push_back(slot);
            Rebuild();
        }
        std::size_t b = blocks_.size() - 1, start = count_ - blocks_[b].size();
        if (at < count_) {
            b = BlockOf(at);
            start = lastStart_;
        }
        if (at >= count_ && blocks_[b].size() >= kBlock) {
            // Filling at the end: a new block, where halving the last one
            // would copy half its slots and leave it half full.
            start = count_;
            b = blocks_.size();
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
            lasts_.push_back(slot);
            Rebuild();
        }
        Block& block = blocks_[b];
        if (at - start == block.size())
            block.push_back(slot);
        else
            block.insert(block.begin() + static_cast<std::ptrdiff_t>(at - start), slot);
        lasts_[b] = block.back();
        Grow(b);
        ++count_;
        last_ = b;
        lastStart_ = start;
        if (block.size() >= 2 * kBlock) Split(b);
    }

    void erase(std::size_t at) {
        std::size_t b = BlockOf(at);
        Block& block = blocks_[b];
        auto slot = block.begin() + static_cast<std::ptrdiff_t>(at - lastStart_);
        *slot->item = T{};  // lets go of what the item held at once
        free_.push_back(slot->item);
        block.erase(slot);
        --count_;
        if (block.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(b));
            Rebuild();
        } else {
            lasts_[b] = block.back();
            Shrink(b);
        }
    }

    // Empties the list. The store keeps its places and what their items
    // hold, so that filling the list again makes no allocation per item.
    void clear() {
        ClearOrder();
        free_.clear();
        chunk_ = 0;
        used_ = 0;
    }

    // After item i changed what its key is made of.
    void Rekey(std::size_t i) {
        std::size_t b = BlockOf(i);
        Slot& slot = blocks_[b][i - lastStart_];
        slot.key = KeyOf::Of(*slot.item);
        lasts_[b] = blocks_[b].back();
    }

    // After any number of items changed what their keys are made of.
    void RekeyAll() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            for (Slot& slot : blocks_[b]) slot.key = KeyOf::Of(*slot.item);
            lasts_[b] = blocks_[b].back();
        }
    }

    // Puts the items in a new order: order[k] is the old position of the k-th.
    void Reorder(const std::vector<int>& order) {
        std::vector<Slot> all;
        all.reserve(count_);
        for (const Block& block : blocks_) all.insert(all.end(), block.begin(), block.end());
        ClearOrder();
        for (int from : order) {
            if (blocks_.empty() || blocks_.back().size() >= kBlock) {
                blocks_.emplace_back();
                lasts_.emplace_back();
            }
            blocks_.back().push_back(all[static_cast<std::size_t>(from)]);
            lasts_.back() = blocks_.back().back();
            ++count_;
        }
        Rebuild();
    }

    // The first position whose item the sought value sorts before, or size():
    // before(key, item) answers for the item with that key. A binary search
    // over the blocks' last items, then in one block.
    template <class Before>
    std::size_t UpperBound(Before before) const {
        std::size_t lo = 0, hi = lasts_.size();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (before(lasts_[mid].key, *lasts_[mid].item))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == blocks_.size()) return count_;
        const Block& block = blocks_[lo];
        std::size_t a = 0, z = block.size();
        while (a < z) {
            std::size_t mid = (a + z) / 2;
            if (before(block[mid].key, *block[mid].item))
                z = mid;
            else
                a = mid + 1;
        }
        return StartOf(lo) + a;
    }

    template <class Ref, class List>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Ref*;
        using reference = Ref&;
        Iter(List* list, std::size_t block, std::size_t slot) : list_(list), block_(block), slot_(slot) {}
        Ref& operator*() const { return *list_->blocks_[block_][slot_].item; }
        Ref* operator->() const { return list_->blocks_[block_][slot_].item; }
        Iter& operator++() {
            if (++slot_ == list_->blocks_[block_].size()) {
                ++block_;
                slot_ = 0;
            }
            return *this;
        }
        bool operator==(const Iter& o) const { return block_ == o.block_ && slot_ == o.slot_; }
        bool operator!=(const Iter& o) const { return !(*this == o); }

    private:
        List* list_;
        std::size_t block_, slot_;
    };
    using iterator = Iter<T, BlockList>;
    using const_iterator = Iter<const T, const BlockList>;
    iterator begin() { return iterator(this, 0, 0); }
    iterator end() { return iterator(this, blocks_.size(), 0); }
    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }

private:
    struct Slot {
        T* item = nullptr;
        Key key{};
    };
    using Block = std::vector<Slot>;

    // A place in the store for a new item: one an erased item left, one the
    // list had before it was emptied, or a new one. An item type with a
    // Reuse(T&&) keeps there what it can use again (the room of its parts).
    T* Store(T&& value) {
        T* item;
        if (!free_.empty()) {
            item = free_.back();
            free_.pop_back();
        } else {
            if (used_ == kChunk) {
                ++chunk_;
                used_ = 0;
            }
            if (chunk_ == store_.size()) store_.push_back(std::make_unique<T[]>(kChunk));
            item = &store_[chunk_][used_++];
        }
        if constexpr (requires { item->Reuse(std::move(value)); })
            item->Reuse(std::move(value));
        else
            *item = std::move(value);
        return item;
    }

    void ClearOrder() {
        blocks_.clear();
        lasts_.clear();
        sums_.assign(1, 0);
        count_ = 0;
        last_ = 0;
        lastStart_ = 0;
    }

    // The Fenwick tree: sums_[k] (from 1) holds the sizes of the blocks
    // k - lowbit(k) to k - 1.
    static std::size_t LowBit(std::size_t k) { return k & (~k + 1); }

    void Rebuild() {
        sums_.assign(blocks_.size() + 1, 0);
        for (std::size_t k = 1; k < sums_.size(); ++k) {
            sums_[k] += blocks_[k - 1].size();
            std::size_t up = k + LowBit(k);
            if (up < sums_.size()) sums_[up] += sums_[k];
        }
    }

    void Grow(std::size_t b) {
        for (std::size_t k = b + 1; k < sums_.size(); k += LowBit(k)) ++sums_[k];
    }

    void Shrink(std::size_t b) {
        for (std::size_t k = b + 1; k < sums_.size(); k += LowBit(k)) --sums_[k];
    }

    // The position of block b's first item.
    std::size_t StartOf(std::size_t b) const {
        std::size_t start = 0;
        for (std::size_t k = b; k > 0; k -= LowBit(k)) start += sums_[k];
        return start;
    }

    // The block holding position i, remembered with its start in last_ and
    // lastStart_.
    std::size_t BlockOf(std::size_t i) const {
        if (last_ < blocks_.size() && i >= lastStart_) {
            std::size_t next = lastStart_ + blocks_[last_].size();
            if (i < next) return last_;
            if (last_ + 1 < blocks_.size() && i < next + blocks_[last_ + 1].size()) {
                lastStart_ = next;
                return ++last_;
            }
        }
        std::size_t b = 0, start = 0, step = 1;
        while (step * 2 < sums_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (b + step < sums_.size() && start + sums_[b + step] <= i) {
                b += step;
                start += sums_[b];
            }
        }
        lastStart_ = start;
        return last_ = b;
    }

    const Slot& Place(std::size_t i) const {
        std::size_t b = BlockOf(i);
        return blocks_[b][i - lastStart_];
    }

    void Split(std::size_t b) {
        Block tail(blocks_[b].begin() + static_cast<std::ptrdiff_t>(kBlock), blocks_[b].end());
        blocks_[b].resize(kBlock);
        Slot tailLast = tail.back();
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
        lasts_[b] = blocks_[b].back();
        lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(b + 1), tailLast);
        Rebuild();
    }

    static constexpr std::size_t kChunk = 256;  // items the store makes room for at a time
    std::vector<std::unique_ptr<T[]>> store_;   // the items, which never move once made
    std::size_t chunk_ = 0;                     // the chunk places are taken from
    std::size_t used_ = 0;                      // places taken in that chunk
    std::vector<T*> free_;                      // places in the store erased items left
    std::vector<Block> blocks_;
    std::vector<Slot> lasts_;           // each block's last slot
    std::vector<std::size_t> sums_{0};  // the blocks' sizes as a Fenwick tree
    std::size_t count_ = 0;
    mutable std::size_t last_ = 0;       // the block read last
    mutable std::size_t lastStart_ = 0;  // and the position of its first item
};

}  // namespace winsys::lv
