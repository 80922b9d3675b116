// The source the fault-planting tool's test plants in. fixture_test.cpp
// checks Larger's result and never calls Unchecked, so that a fault in the
// first is caught and one in the second survives.
#include "fixture.h"

int Larger(int a, int b) { return a > b ? a : b; }

int Unchecked(int a) {
    // A comment with a comparison a > b and a constant 7 is never planted in.
    const char* text = "a > b, 7";
    return a * 3 + (*text - 'a');
}

int Labelled(int count, const char* label) { return count + (label ? 1 : 0); }

int CallsLabelled() { return Labelled(2, "two"); }
