// SPDX-License-Identifier: MIT
// The GUI tests run on Qt's offscreen platform unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/korv_app.h"

namespace {

// The offscreen platform says on every window that it can't pass size hints on.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints")) ||
      text.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
      text.contains(QLatin1String("does not support raise()")))
    return;
  qt_message_output(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(QuietHandler);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  korv::InitResources();
  return RUN_ALL_TESTS();
}
