// Audio copy and paste on Linux: copies land in the documents folder's "clipboard" as
// "copy-YYYYMMDD-HHMMSS.wav" (a "-2", "-3", ... suffix when taken; the newest 20 of the app's
// own kept), and their file:// URI goes onto the desktop clipboard as text. Older copies are
// removed only in a documents folder Tessaro owns, and only those the clipboard's record lists
// as written by the app (see ClipboardRecord.h). A paste takes the desktop clipboard's file when
// it names one readable audio file, else the newest file of the copy pattern.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The desktop's text clipboard: SDL's in the desktop shell, an in-memory one headless.
class DesktopClipboard {
 public:
  virtual ~DesktopClipboard() = default;
  virtual std::string text() = 0;
  virtual void setText(const std::string& text) = 0;
};

class MemoryClipboard : public DesktopClipboard {
 public:
  std::string text() override { return _text; }
  void setText(const std::string& text) override { _text = text; }

 private:
  std::string _text;
};

// The app's own copies kept in "clipboard"; older ones it wrote are removed.
constexpr int kClipboardCopiesKept = 20;

// The clipboard folder below the documents folder (which ends in "/").
std::string clipboardFolder(const std::string& documentsDir);
// True for a name that a copy was given: "copy-" stamp [ "-" N ] ".wav".
bool isClipboardCopyName(const std::string& name);
// The copies in `folder`, oldest first (by stamp, then suffix).
std::vector<std::string> listClipboardCopies(const std::string& folder);

// Copies `source` into the clipboard folder under the copy name for `now` (seconds since the
// epoch), and adds it to the clipboard's record. With removeOldCopies (only for a documents
// folder that Tessaro owns), the oldest recorded copies past the limit are removed then; a file
// the record does not name as the app's (a user's file named like a copy, a copy the user
// changed, one whose recording a kill cut short) is never removed. False with a message when
// the copy was not made; a record that could not be updated only keeps copies longer.
bool copyIntoClipboard(const std::string& documentsDir, const std::string& source, long long now,
                       bool removeOldCopies, std::string& placed, std::string& error);

// "file://" and the percent-encoded absolute path.
std::string fileUriFor(const std::string& absolutePath);
// The audio file that the desktop clipboard's text names: one "file://" URI (an empty host or
// "localhost", percent-decoded) or one absolute path, of a readable regular file that
// libsndfile can open. Empty for anything else (relative paths, other schemes, two lines,
// missing or non-audio files).
std::string audioPathFromClipboardText(const std::string& text);
// What a paste takes: the desktop clipboard's audio file, else the newest copy, else "".
std::string chooseAudioToPaste(const std::string& clipboardText, const std::string& documentsDir);
