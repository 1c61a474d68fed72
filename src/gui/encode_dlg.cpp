// SPDX-License-Identifier: MIT
#include "gui/encode_dlg.h"

#include "encode/encode_operation.h"
#include "gui/lazy_prompters.h"
#include "platform/clock.h"

namespace korv {

// Passes a copy of the options to an EncodeOperation and reports whether it failed. The clipboard
// and the random source are borrowed and must outlive the dialog.
CEncodeDlg::CEncodeDlg(QWidget* parent, UiSeam& seam, const EncodeOptions& options,
                       Clipboard* clipboard, Random& random)
    : ProgressDialog(parent, seam, tr("Encoding Module @ Standard"), tr("&Abort Encoding"),
                     options.CloseOnDone),
      options_(options),
      clipboard_(clipboard),
      random_(random) {
  setObjectName(QStringLiteral("CEncodeDlg"));
  if (options.Files) SetInputs(*options.Files);
}

bool CEncodeDlg::RunOperation() {
  LazyFilenamePrompter filenames(this, Seam());
  const Clock clock;
  // Built after the prompter and the clock it is handed, so it is destroyed before them.
  EncodeOperation operation(
      options_, EncodeServices{*this, filenames, clipboard_, random_, clock, DefaultAllocator()});
  operation.Run();
  // True means failure here, not success.
  return operation.Failed();
}

}  // namespace korv
