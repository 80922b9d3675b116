/*
 * Turns an error code into a fixed English text. The texts are written as a plain list of code and
 * text pairs, which the compiler spreads into an array indexed by the negated code, so a lookup is
 * one range check and one read instead of a search. A code outside the array, or one inside it
 * that has no entry, gets the generic text, so the caller receives a printable string for every
 * code. Nothing here changes at run time, so lookups need no lock and no set-up call.
 */
#include "Qz2/QzErrors.h"

namespace {

struct ErrorText {
    QZERROR code;
    const char* text;
};

// The order of entries is free, since they are placed by code. Some codes share one text, as the
// two refusals to add a behavior do, so a text can't be mapped back to its code.
constexpr ErrorText kTexts[] = {
    {QZ_OK, "Operation successful"},
    {QZERR_INVALIDPARAMETER, "One of the parameter passed to the function was invalid"},
    {QZERR_INVALIDPARAMETERTYPE, "One of the parameter passed to the function was invalid"},
    {QZERR_INVALIDPARAMETERSIZE, "The parameter size was invalid"},
    {QZERR_UNKNOWNOPERATION, "The operation type does not exist"},
    {QZERR_OPERATIONNOTIMPLEMENTED, "The function used to execute the operation is not yet implemented"},
    {QZERR_OUTOFMEMORY, "There was not enough memory to perform the action"},
    {QZERR_NOTIMPLEMENTED, "The function  is not yet implemented"},
    {QZERR_NOTPRESENT, "There was an attempt to remove something not present"},
    {QZERR_NOLEVEL, "There is no level currently created"},
    {QZERR_NOMOVEABLE, "The 3dEntity has no wyMoveable associated"},
    {QZERR_OBJECTALREADYUSED, "The WyObject is already used by an other QzObject"},
    {QZERR_NOTIFICATIONUNUSED, "The notification message was not used"},
    {QZERR_ALREADYPRESENT, "Attempt to add an item that was already present"},
    {QZERR_INVALIDRENDERCONTEXT, "The render context is not valid"},
    {QZERR_RENDERCONTEXTINACTIVE, "The render context is not activated for rendering"},
    {QZERR_NOLOADPLUGIN, "There was no plugins to load this kind of file"},
    {QZERR_NOSAVEPLUGIN, "There was no plugins to save this kind of file"},
    {QZERR_INVALIDFILE, "Attempt to load an invalid file"},
    {QZERR_INVALIDPLUGIN, "Attempt to load with an invalid plugin"},
    {QZERR_NOTINITIALIZED, "Attempt use an object that wasnt initialized"},
    {QZERR_UNKNOWNMESSAGETYPE, "Attempt use a message type that wasn't registred"},
    {QZERR_NOSCENEMANAGER, "Can not create WySceneManager "},
    {QZERR_NODEVICE, "Can not create WyDevice"},
    {QZERR_INVALIDPROTOTYPE, "Attempt to use an invalid prototype"},
    {QZERR_NODLLFOUND, "No dll file was found in the parse directory"},
    {QZERR_DLLALREADYREGISTERED, "This dll has already been registred "},
    {QZERR_NOPROTOTYPEINFO, "This dll does not contain information to create the prototype"},
    {QZERR_INVALIDOBJECT, "Invalid Object (attempt to Get an object from an invalid ID)"},
    {QZERR_INVALIDCONSOLEWINDOW, "Invalid window was provided as console window "},
    {QZERR_INVALIDKINEMATICCHAIN,
     "Invalid kinematic chain ( end and start effector may not be part of the same hierarchy )"},
    {QZERR_NOKEYBOARD, "Keyboard not attached or not working properly"},
    {QZERR_NOMOUSE, "Mouse not attached or not working properly"},
    {QZERR_NOJOYSTICK, "Joystick not attached or not working properly"},
    {QZERR_INCOMPATIBLEPARAMETERS, "Try to link imcompatible Parameters"},
    {QZERR_RENDERENGINEERROR, "A Error occured in Render Engine"},
    {QZERR_NORENDERENGINE, "There is no render engine dll"},
    {QZERR_NOCURRENTLEVEL, "There is no current level (use QzSetCurrentLevel )"},
    {QZERR_SOUNDDISABLED, "Sound Management has been disabled"},
    {QZERR_DINPUTDISABLED, "DirectInput Management has been disabled"},
    {QZERR_GUIDINUSE, "Guid is already in use or invalid"},
    {QZERR_DISKFULL, "There was no more free space on disk when trying to save a file"},
    {QZERR_WRITEPROTECTED, "Impossible to write to file (writeprotection ?)"},
    {QZERR_BEHAVIORREFUSED, "The behavior cannnot be added to this entity"},
    {QZERR_BEHAVIORNOTALLOWED, "The behavior cannnot be added to this entity"},
    {QZERR_MANAGERREGISTEREDTWICE, "A manager was registered more than once"},
    {QZERR_PAUSED, "Qzprocess or TimeManager process while Qz is paused will fail"},
    {QZERR_NOANIMATIONKEY, "there were no animation key at the given index"},
    {QZERR_INVALIDKEYINDEX, "attemp to acces an animation key with an invalid index"},
    {QZERR_INVALIDANIMATION, "the animation is invalid (no entity associated or zero length)"},
};

constexpr const char* kGeneric = "Generic Error";

// Dense table over -123..0, built once.
struct Table {
    // Both ends of the range count, hence 124 slots: code 0 takes slot 0 and code -123 slot 123.
    // Slots without an entry stay null, which the lookup relies on.
    const char* texts[124] = {};
    constexpr Table() {
        // Code -7, for instance, would fill slot 7. As kTable is built by the compiler, a positive
        // code or one below -123 stops the build. Of two entries with one code, the later wins.
        for (const ErrorText& e : kTexts) texts[-e.code] = e.text;
    }
};
constexpr Table kTable;

}  // namespace

char* QzErrorToString(QZERROR code) {
    const char* text = nullptr;
    // The range is tested before the code is negated, so the index stays within 0 to 123; 1 and
    // -124 both skip the read and leave the text null. These bounds must change together with the
    // array's size.
    if (code <= 0 && code >= -123) text = kTable.texts[-code];
    // The texts are constants of the library; the interface hands them out
    // as char* as it always has, callers never write through it.
    return const_cast<char*>(text ? text : kGeneric);
}
