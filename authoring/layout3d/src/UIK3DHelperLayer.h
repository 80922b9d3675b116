// A drawing of helper meshes kept as the pixels it left: the colour and
// depth of each pixel a helper covered, drawn once against an empty depth
// buffer. While nothing the drawing depends on changes (its key), each
// frame puts the kept pixels over the scene instead of drawing the meshes
// again: a kept pixel replaces the scene's where its depth is not greater,
// as the depth test of the drawing (less or equal, no blending) would have
// decided, so the frame is the same to the bit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Qz2/QzRenderContext.h"

class HelperLayer {
public:
    // Draws through `draw` inside `rect` of the render context, or puts
    // the kept pixels there when `key` is the key they were drawn with.
    // The pixels are kept at the second drawing in a row with the same key.
    // A render engine that cannot transfer pixels gets the drawing each time.
    void Draw(QzRenderContext* rc, const QZRECT& rect, const std::vector<std::uint32_t>& key,
              const std::function<void()>& draw);
    // How many times the meshes were drawn into the kept pixels.
    int Captures() const { return captures_; }

private:
    bool Capture(QzRenderContext* rc, const std::function<void()>& draw);
    bool Composite(QzRenderContext* rc);
    void MergeInto(std::uint32_t* colours, std::uint32_t* depths) const;

    bool kept_ = false;
    int captures_ = 0;
    std::vector<std::uint32_t> key_;  // the last drawing's, kept or not
    QZRECT rect_{0, 0, 0, 0};         // the last drawing's rectangle
    QZRECT bounds_{0, 0, 0, 0};       // the covered pixels' box, within rect_
    // The covered box's pixels, rows from the bottom up; `covered` marks
    // those a helper drew.
    std::vector<std::uint32_t> colours_, depths_;
    std::vector<std::uint8_t> covered_;
    bool opaque_ = false;  // every covered pixel has some alpha
    // The scene's pixels under the box, read each frame.
    std::vector<std::uint32_t> sceneColours_, sceneDepths_;
};
