/*
 * Pins down the text QzErrorToString returns for each number it is asked about. One test walks a
 * table of codes with their exact texts, and the other samples numbers the table lacks and expects
 * a single fallback text. The codes are plain numbers instead of the named constants, so changing
 * a constant's value cannot silently move the expectation with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Qz2/QzErrors.h"

// Whole strings are compared, so spelling and spacing count: the text of -7 has two spaces in the
// middle and that of -26 ends in one. Rewording an entry here or in the library alone makes the
// test fail.
TEST(KernelErrors, EveryCodeHasItsExactText) {
    // A text does not identify its code: -1 and -2 share one, and so do -51 and -52.
    struct Case {
        QZERROR code;
        const char* text;
    } cases[] = {
        {0, "Operation successful"},
        {-1, "One of the parameter passed to the function was invalid"},
        {-2, "One of the parameter passed to the function was invalid"},
        {-3, "The parameter size was invalid"},
        {-4, "The operation type does not exist"},
        {-5, "The function used to execute the operation is not yet implemented"},
        {-6, "There was not enough memory to perform the action"},
        {-7, "The function  is not yet implemented"},
        {-11, "There was an attempt to remove something not present"},
        {-13, "There is no level currently created"},
        {-14, "The 3dEntity has no wyMoveable associated"},
        {-15, "The WyObject is already used by an other QzObject"},
        {-16, "The notification message was not used"},
        {-17, "Attempt to add an item that was already present"},
        {-18, "The render context is not valid"},
        {-19, "The render context is not activated for rendering"},
        {-20, "There was no plugins to load this kind of file"},
        {-21, "There was no plugins to save this kind of file"},
        {-22, "Attempt to load an invalid file"},
        {-23, "Attempt to load with an invalid plugin"},
        {-24, "Attempt use an object that wasnt initialized"},
        {-25, "Attempt use a message type that wasn't registred"},
        {-26, "Can not create WySceneManager "},
        {-27, "Can not create WyDevice"},
        {-28, "Attempt to use an invalid prototype"},
        {-29, "No dll file was found in the parse directory"},
        {-30, "This dll has already been registred "},
        {-31, "This dll does not contain information to create the prototype"},
        {-34, "Invalid Object (attempt to Get an object from an invalid ID)"},
        {-35, "Invalid window was provided as console window "},
        {-36, "Invalid kinematic chain ( end and start effector may not be part of the same hierarchy )"},
        {-37, "Keyboard not attached or not working properly"},
        {-38, "Mouse not attached or not working properly"},
        {-39, "Joystick not attached or not working properly"},
        {-40, "Try to link imcompatible Parameters"},
        {-43, "A Error occured in Render Engine"},
        {-44, "There is no render engine dll"},
        {-45, "There is no current level (use QzSetCurrentLevel )"},
        {-46, "Sound Management has been disabled"},
        {-47, "DirectInput Management has been disabled"},
        {-48, "Guid is already in use or invalid"},
        {-49, "There was no more free space on disk when trying to save a file"},
        {-50, "Impossible to write to file (writeprotection ?)"},
        {-51, "The behavior cannnot be added to this entity"},
        {-52, "The behavior cannnot be added to this entity"},
        {-53, "A manager was registered more than once"},
        {-54, "Qzprocess or TimeManager process while Qz is paused will fail"},
        {-121, "there were no animation key at the given index"},
        {-122, "attemp to acces an animation key with an invalid index"},
        {-123, "the animation is invalid (no entity associated or zero length)"},
    };
    // The std::string makes == compare characters and not pointers. EXPECT lets the loop go on
    // after a mismatch, so one run reports every wrong code.
    for (const Case& c : cases) EXPECT_EQ(std::string(QzErrorToString(c.code)), c.text) << "code " << c.code;
}

TEST(KernelErrors, GapsAndOutsideValuesAreGeneric) {
    // Positive values come first, then the holes inside the table (-8 to -10, -12, -32, -33, -41,
    // -42), then the edges: -55 follows the last code of the main run, while -120 and -124 enclose
    // -121 to -123. The last value lies far outside, where a lookup by unchecked index would read
    // out of bounds.
    const QZERROR generic[] = {1, 2, 1000, -8, -9, -10, -12, -32, -33, -41, -42, -55, -100, -120, -124, -2000000000};
    for (QZERROR code : generic) EXPECT_STREQ(QzErrorToString(code), "Generic Error") << "code " << code;
}
