// Building and freeing the class table (library load and unload).
#pragma once

void QzBuildClassTable();
void QzFreeClassTable();
