// The app's side of the song importer: the events of the platform's importer, drained once a
// frame, reach the recorder, the four-track and the alert.
#include "AppImports.h"

#include "AppInterface.h"
#include "dsp/EngineRates.h"
#include "platform/ServiceAlert.h"
#include "util/FileSystem.h"

#include <cstdio>

namespace {

constexpr const char* kImportFailedTitle = "Sorry, this media could not be imported.";
constexpr const char* kImportBusyTitle = "Another import is still running.";
// The four-track's status line after a Load Clip that did not import.
constexpr const char* kImportFailedStatus = "import failed";

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void startSongImport(const std::string& source, ImportPurpose purpose) {
  if (songImport().start(source, appWorkFolder() + kClipboardFileName, int(SR), purpose)) return;
  std::printf("Tessaro: an import is already running; '%s' was not imported.\n",
              source.c_str());
  showServiceAlert(kImportBusyTitle);
  // The track that asked for this one must not wait for it, or its Load Clip stays refused.
  if (purpose == ImportPurpose::FourTrackClip) appImportCancelled();
}

void drainSongImport() {
  songImport().drain([](const ImportEvent& e) {
    switch (e.kind) {
      case ImportEvent::Status:
        // The paste runs quietly; the track's Load Clip shows its progress.
        if (e.purpose == ImportPurpose::FourTrackClip) appUpdateFourTrackDisplay(e.text);
        break;
      case ImportEvent::Done:
        std::printf("Tessaro: imported '%s'\n", e.source.c_str());
        if (e.purpose == ImportPurpose::FourTrackClip) appUpdateFourTrackDisplay("done");
        else if (e.purpose == ImportPurpose::PasteFourTrack) appPasteToFourTrack(e.text);
        else appLoadRecorderWav(e.text);
        break;
      case ImportEvent::Failed:
        std::printf("Tessaro: cannot import '%s': %s\n", e.source.c_str(), e.text.c_str());
        showServiceAlert(kImportFailedTitle, fileNameOf(e.source) + ": " + e.text);
        if (e.purpose == ImportPurpose::FourTrackClip) {
          // The status line showed the steps so far ("import complete" after the copy): it
          // must not be left saying that the import went well.
          appShowFourTrackFailure(kImportFailedStatus);
          appImportCancelled();
        }
        break;
    }
  });
}
