// Start-up and shut-down of the engine settings (library load and unload).
#pragma once

void QzInitializeSettings();
void QzShutdownSettings();
