// The load wrapper.
#include "layout3d/LoadFileChecked.h"

#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzPlugin.h"
#include "uikit/UIKApp.h"

QZERROR LoadFileChecked(const char* fileName, const char* readerName, QzObjectArray* objects, std::uint32_t loadFlags) {
    // A file of another format (read by an import plug-in) has no engine
    // header: a failed header read never stops the load.
    QzFileInfo info{};
    if (fileName) (void)QzGetFileInfo(fileName, &info);
    const QZERROR result = QzLoad(fileName, readerName, objects, loadFlags);
    if (result == QZERR_INVALIDFILE) PrintStatus("Invalid File", 1);
    return result;
}
