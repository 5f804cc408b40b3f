// The permissions a file the program makes gets: 0666 less the process's umask, the mode any
// program's open(path, O_CREAT, 0666) gives. Files made under a temporary name (created 0600)
// and renamed into place are given it before the rename, so that the user's umask decides who
// may read a saved document, as it does for every other program's files.
#pragma once

#include <sys/types.h>

// Any thread. The umask is read once, at the first call, and never changed on the way while
// /proc can be read; a umask the process sets after that first call is not seen.
mode_t newFileMode();
// The same for a folder: 0777 less the umask, as mkdir(path, 0777) gives. A folder made private
// first (mkdtemp) and then renamed into the user's documents gets it before the rename.
mode_t newFolderMode();
