// SPDX-License-Identifier: MIT
// Object names of the widgets, so that tests and screenshots find them.
//
// Every control carries the id it has in the program's resources, prefixed by
// its role: "btn1" (push button 1), "edit1005", "list1013", "progress1007",
// "status1008" (the status line of the progress dialogs), "label1016" (other
// static texts with an id), "radio1018", "tree1001", "combo1000". Menu and
// toolbar commands are "action57601", the items of the list's context menu
// "ctx57601", and the status bar panes "pane59142". A dialog's object name is
// its class name ("CDecodeDlg").
#pragma once

#include <QString>
#include <string>

namespace korv {

inline QString ObjName(const char* role, int id) {
  return QString::fromLatin1(role) + QString::number(id);
}

inline QString Qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string Ss(const QString& s) { return s.toStdString(); }

}  // namespace korv
