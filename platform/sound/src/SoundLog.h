// The audio libraries' own messages, taken off the terminal and handed to
// the sink the host set (see SetLogSink in sound/audio3d.h).
#pragma once

namespace zsnd::log {

// Before the first OpenAL call: ALSA's error handler and OpenAL Soft's log
// file are turned towards the sink (once per process).
void RouteLibraryLogs();
// Around OpenAL Soft's first call, which opens its log file: the log's name
// is in the environment from NameOpenAlLog until OpenAlStarted only.
void NameOpenAlLog();
void OpenAlStarted();
// After OpenAL calls: what OpenAL Soft wrote meanwhile goes to the sink.
void DrainOpenAlLog();
// One line for the sink (a trailing line break is dropped).
void Emit(const char* line);
// "No audio device found", the first time only.
void ReportNoDevice();
// FluidSynth's log function.
void Fluid(int level, const char* message, void* data);

}  // namespace zsnd::log
