// The list view's items in display order. A list fed one sorted insert at a
// time puts each item at a place found by a binary search; in one flat array
// every insert would move half the items along, so the items stay where they
// were made and their order is kept in blocks of pointers: an insert moves at
// most one block's pointers. Reading by index goes through the block found
// last, so that walks in order cost one step per item. Each block's last
// item is also kept in one array, which the search for a sorted place walks
// first.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace winsys::lv {

template <class T>
class BlockList {
public:
    static constexpr std::size_t kBlock = 256;  // pointers a block holds before it splits in two

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    T& operator[](std::size_t i) { return *Slot(i); }
    const T& operator[](std::size_t i) const { return *Slot(i); }

    void insert(std::size_t at, T&& value) {
        auto item = std::make_unique<T>(std::move(value));
        if (blocks_.empty()) {
            blocks_.emplace_back();
            starts_.push_back(0);
            lasts_.push_back(nullptr);
        }
        std::size_t b = at >= count_ ? blocks_.size() - 1 : BlockOf(at);
        Block& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]), std::move(item));
        lasts_[b] = block.back().get();
        for (std::size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
        ++count_;
        if (block.size() >= 2 * kBlock) Split(b);
    }

    void erase(std::size_t at) {
        std::size_t b = BlockOf(at);
        Block& block = blocks_[b];
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]));
        for (std::size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
        --count_;
        if (block.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
            lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
            lasts_[b] = block.back().get();
        }
    }

    void clear() {
        blocks_.clear();
        starts_.clear();
        lasts_.clear();
        count_ = 0;
        last_ = 0;
    }

    // Puts the items in a new order: order[k] is the old position of the k-th.
    void Reorder(const std::vector<int>& order) {
        std::vector<std::unique_ptr<T>> all;
        all.reserve(count_);
        for (Block& block : blocks_)
            for (auto& item : block) all.push_back(std::move(item));
        clear();
        for (int from : order) {
            if (blocks_.empty() || blocks_.back().size() >= kBlock) {
                blocks_.emplace_back();
                starts_.push_back(count_);
                lasts_.push_back(nullptr);
            }
            blocks_.back().push_back(std::move(all[static_cast<std::size_t>(from)]));
            lasts_.back() = blocks_.back().back().get();
            ++count_;
        }
    }

    // The first position whose item `value` sorts before (before(value, item)),
    // or size(): a binary search over the blocks' last items, then in one block.
    template <class Before>
    std::size_t UpperBound(const T& value, Before before) const {
        std::size_t lo = 0, hi = lasts_.size();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (before(value, *lasts_[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == blocks_.size()) return count_;
        const Block& block = blocks_[lo];
        std::size_t a = 0, z = block.size();
        while (a < z) {
            std::size_t mid = (a + z) / 2;
            if (before(value, *block[mid]))
                z = mid;
            else
                a = mid + 1;
        }
        return starts_[lo] + a;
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
        Ref& operator*() const { return *list_->blocks_[block_][slot_]; }
        Ref* operator->() const { return list_->blocks_[block_][slot_].get(); }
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
    using Block = std::vector<std::unique_ptr<T>>;

    std::size_t BlockOf(std::size_t i) const {
        if (last_ < blocks_.size() && i >= starts_[last_]) {
            if (i < starts_[last_] + blocks_[last_].size()) return last_;
            if (last_ + 1 < blocks_.size() && i < starts_[last_ + 1] + blocks_[last_ + 1].size()) return ++last_;
        }
        std::size_t lo = 0, hi = starts_.size();
        while (hi - lo > 1) {
            std::size_t mid = (lo + hi) / 2;
            if (starts_[mid] <= i)
                lo = mid;
            else
                hi = mid;
        }
        return last_ = lo;
    }

    T* Slot(std::size_t i) const {
        std::size_t b = BlockOf(i);
        return blocks_[b][i - starts_[b]].get();
    }

    void Split(std::size_t b) {
        Block tail(std::make_move_iterator(blocks_[b].begin() + static_cast<std::ptrdiff_t>(kBlock)),
                   std::make_move_iterator(blocks_[b].end()));
        blocks_[b].resize(kBlock);
        T* tailLast = tail.back().get();
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b + 1), starts_[b] + kBlock);
        lasts_[b] = blocks_[b].back().get();
        lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(b + 1), tailLast);
    }

    std::vector<Block> blocks_;
    std::vector<std::size_t> starts_;  // the position of each block's first item
    std::vector<T*> lasts_;            // each block's last item
    std::size_t count_ = 0;
    mutable std::size_t last_ = 0;  // the block read last
};

}  // namespace winsys::lv
