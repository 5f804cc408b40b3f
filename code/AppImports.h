// The app's side of the song importer: starts imports and takes their events to the recorder
// and the four-track. Main thread.
#pragma once

#include "platform/SongImport.h"

#include <string>

// Starts an import into the caches' "_clipboard.wav" at int(SR). While another one runs,
// nothing starts: a line is printed, the alert says so and a track's Load Clip is released
// (appImportCancelled).
void startSongImport(const std::string& source, ImportPurpose purpose);
// Delivers the queued events: status texts and "done" to the four-track display, pastes to
// their target, failures as one printed line, the shared alert and appImportCancelled.
void drainSongImport();
