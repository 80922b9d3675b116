#include "UIK3DHelperLayer.h"

#include <algorithm>
#include <cstddef>

namespace {

// What the kept drawing starts from: a colour no helper leaves (helpers are
// kept only when opaque, their alpha full) and the farthest depth.
constexpr std::uint32_t kEmptyColour = 0;
constexpr std::uint32_t kFarthest = 0xFFFFFFFFu;
constexpr std::uint32_t kAlpha = 0xFF000000u;

std::size_t Area(const QZRECT& r) {
    return static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top);
}

// Where a pixel covered by a helper lands on the scene: the depth test the
// helpers are drawn with lets it through when its depth is not greater.
void Put(std::uint32_t colour, std::uint32_t depth, std::uint32_t* sceneColour, std::uint32_t* sceneDepth) {
    if (depth > *sceneDepth) return;
    *sceneColour = colour;
    *sceneDepth = depth;
}

}  // namespace

void HelperLayer::Draw(QzRenderContext* rc, const QZRECT& rect, const std::vector<std::uint32_t>& key,
                       const std::function<void()>& draw) {
    const bool sameRect =
        rect.left == rect_.left && rect.top == rect_.top && rect.right == rect_.right && rect.bottom == rect_.bottom;
    const bool same = sameRect && key == key_;
    if (same && kept_ && Composite(rc)) return;
    // Keeping costs more than a drawing: while the key changes from frame
    // to frame (the camera turning, a helper dragged) the helpers are drawn
    // as they are, and kept once a frame finds the key it saw the last.
    if (!same || Area(rect) == 0) {
        rect_ = rect;
        key_ = key;
        kept_ = false;
        draw();
        return;
    }
    kept_ = Capture(rc, draw);
}

bool HelperLayer::Capture(QzRenderContext* rc, const std::function<void()>& draw) {
    const std::size_t n = Area(rect_);
    sceneColours_.resize(n);
    sceneDepths_.resize(n);
    if (!rc->ReadPixels(rect_, sceneColours_.data(), sceneDepths_.data())) {
        draw();
        return false;
    }
    // The helpers alone, on an empty rectangle.
    colours_.assign(n, kEmptyColour);
    depths_.assign(n, kFarthest);
    rc->WritePixels(rect_, colours_.data(), depths_.data());
    draw();
    rc->ReadPixels(rect_, colours_.data(), depths_.data());
    // The scene back, with the helpers over it as the depth test decides.
    const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
    int left = w, right = 0, low = h, high = 0;  // rows count from the bottom
    opaque_ = true;
    covered_.assign(n, 0);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (colours_[i] == kEmptyColour && depths_[i] == kFarthest) continue;
            covered_[i] = 1;
            opaque_ = opaque_ && (colours_[i] & kAlpha) != 0;
            Put(colours_[i], depths_[i], &sceneColours_[i], &sceneDepths_[i]);
            left = std::min(left, x);
            right = std::max(right, x + 1);
            low = std::min(low, row);
            high = std::max(high, row + 1);
        }
    rc->WritePixels(rect_, sceneColours_.data(), sceneDepths_.data());
    ++captures_;
    // Only the covered box is kept.
    if (left >= right) {
        bounds_ = QZRECT{0, 0, 0, 0};
        colours_.clear();
        depths_.clear();
        covered_.clear();
        return true;
    }
    bounds_ = QZRECT{rect_.left + left, rect_.bottom - high, rect_.left + right, rect_.bottom - low};
    const int bw = right - left;
    for (int row = low; row < high; ++row) {
        const std::size_t from =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(left);
        const std::size_t to = static_cast<std::size_t>(row - low) * static_cast<std::size_t>(bw);
        std::copy_n(colours_.begin() + static_cast<std::ptrdiff_t>(from), bw,
                    colours_.begin() + static_cast<std::ptrdiff_t>(to));
        std::copy_n(depths_.begin() + static_cast<std::ptrdiff_t>(from), bw,
                    depths_.begin() + static_cast<std::ptrdiff_t>(to));
        std::copy_n(covered_.begin() + static_cast<std::ptrdiff_t>(from), bw,
                    covered_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    const std::size_t kept = Area(bounds_);
    colours_.resize(kept);
    depths_.resize(kept);
    covered_.resize(kept);
    return true;
}

void HelperLayer::MergeInto(std::uint32_t* colours, std::uint32_t* depths) const {
    for (std::size_t i = 0; i < covered_.size(); ++i)
        if (covered_[i]) Put(colours_[i], depths_[i], &colours[i], &depths[i]);
}

bool HelperLayer::Composite(QzRenderContext* rc) {
    const std::size_t n = Area(bounds_);
    if (n == 0) return true;
    // The render engine does it without reading the scene back, where
    // every covered pixel has some alpha (an empty one marks the others).
    if (opaque_ && rc->PutPixelsOver(bounds_, colours_.data(), depths_.data())) return true;
    sceneColours_.resize(n);
    sceneDepths_.resize(n);
    if (!rc->ReadPixels(bounds_, sceneColours_.data(), sceneDepths_.data())) return false;
    MergeInto(sceneColours_.data(), sceneDepths_.data());
    return rc->WritePixels(bounds_, sceneColours_.data(), sceneDepths_.data());
}
