// SPDX-License-Identifier: MIT
#include "gui/dropped_files.h"

#include <QMimeData>
#include <QUrl>

#include "app/document.h"
#include "gui/recent_places.h"
#include "platform/dir_list.h"
#include "platform/files.h"

namespace korv {

// Checks that a drag carries nothing but local files, and puts dropped paths into the document's
// list, with a folder replaced by its files. Each path is opened through the document, then the
// whole batch goes to the recent places.
bool AllLocalFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return false;
  for (const QUrl& url : data->urls())
    if (!url.isLocalFile()) return false;
  return true;
}

void AddDroppedPaths(CKorvDoc& doc, RecentPlaces& places, const std::vector<std::string>& paths) {
  std::vector<std::string> added;
  for (const std::string& path : paths) {
    // A folder would only fail when decoded: a maildir gives its messages,
    // any other folder the files directly in it.
    std::vector<std::string> files;
    if (IsDirectory(path)) {
      if (ExpandDirectory(path, false, files) == DirectoryInput::Other) files = FilesInFolder(path);
    } else {
      files.push_back(path);
    }
    for (const std::string& file : files) {
      (void)doc.OnOpenDocument(file);
      added.push_back(file);
    }
  }
  places.NoteAdded(added);
}

}  // namespace korv
