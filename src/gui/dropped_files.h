// SPDX-License-Identifier: MIT
// Files that reach the list by drag and drop or from the Recent Files menu.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace korv {

class CKorvDoc;
class RecentPlaces;

// True when the data carries URLs and every one of them is a local file.
bool AllLocalFiles(const QMimeData* data);

// Adds the paths to the document's list as dropped files; a maildir adds
// its messages, any other folder the files directly in it. The added files become the recent ones.
void AddDroppedPaths(CKorvDoc& doc, RecentPlaces& places, const std::vector<std::string>& paths);

}  // namespace korv
