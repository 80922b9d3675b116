// The load wrapper.
#include "host/LoadFileChecked.h"

#include "Qz2/QzErrors.h"
#include "Qz2/QzPlugin.h"
#include "uikit/UIKApp.h"

QZERROR LoadFileChecked(const char* fileName, const char* readerName, QzObjectArray* objects, std::uint32_t loadFlags) {
    const QZERROR result = QzLoad(fileName, readerName, objects, loadFlags);
    // Just this one error gets a message here; the result is returned unchanged, so other failures
    // are the caller's to report.
    if (result == QZERR_INVALIDFILE) PrintStatus("Invalid File", 1);
    return result;
}
