/*
 * Writes one object out through one QzFile and reads the file back through another, turning an
 * engine error from either half into a gtest failure with the path and code.
 */
#include "QzTestFiles.h"

#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"

namespace qztest {

::testing::AssertionResult SaveAndLoad(QzObject* object, const std::string& path, std::vector<QzObject*>& loaded) {
    loaded.clear();
    QzFile* file = CreateQzFile();
    QZERROR r = file->StartSave(path.c_str(), 0);
    if (r == QZ_OK) {
        file->SaveObject(object, 0);
        r = file->EndSave();
    }
    DeleteQzFile(file);
    if (r != QZ_OK) return ::testing::AssertionFailure() << "saving " << path << " answered " << r;

    QzObjectArray* objects = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    r = reader->Load(path.c_str(), objects, 0);
    DeleteQzFile(reader);
    // A failed load leaves r other than QZ_OK, so the loop copies nothing and loaded stays empty.
    for (int i = 0; r == QZ_OK && i < objects->GetCount(); ++i) loaded.push_back(objects->Seek(i));
    DeleteQzObjectArray(objects);
    if (r != QZ_OK) return ::testing::AssertionFailure() << "loading " << path << " answered " << r;
    return ::testing::AssertionSuccess();
}

}  // namespace qztest
