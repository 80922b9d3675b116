// Small blocks kept for reuse: the parts of drawn graphs (nodes, elements,
// list cells) are made and dropped by the thousand at a time, and each one
// going to the allocator and back costs more than the part's own setup.
#pragma once

#include <cstddef>

// A block of at least `size` bytes, aligned as operator new aligns: one kept
// from an earlier drop of the same size class when there is one.
void* UIKTakeBlock(std::size_t size);
// Gives back a block from UIKTakeBlock with the size it was asked for; a few
// of each size class are kept (each thread its own), the rest are freed.
void UIKDropBlock(void* block, std::size_t size) noexcept;
