// Breakpoint: one breakpoint of the schematic debugger, a mark on a behavior
// or link element plus this record. Breakpoints belong to the authoring
// tool, not to the engine: one counts as reached when, after a step, its
// behavior carries the engine's executed-this-frame flag or its link the
// fired-this-frame flag.
//
// Deleting a record takes the mark off its element, unless the record was
// made to forget its element first.
#pragma once

#include <cstdint>
#include <string>

#include "Qz2/QzTypes.h"

enum BreakpointKind : std::int32_t {
    BREAKPOINT_UNIDENTIFIED = 0,
    BREAKPOINT_PARAMETER = 1,
    BREAKPOINT_BEHAVIOR = 2,
    BREAKPOINT_LINK = 3,
    BREAKPOINT_MESSAGE = 4,
};

// The engine's flags a reach is read from.
constexpr std::uint32_t kBehaviorExecutedThisFrame = 0x200000;
constexpr std::uint32_t kLinkFiredThisFrame = 2;

struct Breakpoint {
    Breakpoint() = default;
    Breakpoint(const Breakpoint& other) = default;
    Breakpoint& operator=(const Breakpoint& other) = default;
    // Takes the mark off the element (unless forgotten).
    ~Breakpoint();

    // The record no longer owns its element's mark.
    void ForgetElement();

    std::uint32_t elementId = 0;  // UI object id of the marked node; 0 none
    std::int32_t kind = BREAKPOINT_UNIDENTIFIED;
    std::string label;
    std::int32_t messageType = 0;
    std::int32_t reached = 0;
    QZ_ID objectId = 0;         // the engine behavior or behavior link
    std::int32_t reported = 0;  // one continuous reach is reported once
};

// The table's order: behaviors, links, parameters, messages, unidentified;
// within a kind by label (byte-wise); null entries last. For VirtualArray's
// quicksort: both arguments point at slots holding Breakpoint pointers.
int CompareBreakpoints(const void* a, const void* b);
