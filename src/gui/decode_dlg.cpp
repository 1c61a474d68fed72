// SPDX-License-Identifier: MIT
#include "gui/decode_dlg.h"

#include "decode/decode_operation.h"
#include "gui/lazy_prompters.h"

namespace korv {

CDecodeDlg::CDecodeDlg(QWidget* parent, UiSeam& seam, const DecodeOptions& options,
                       Clipboard* clipboard, Random& random)
    : ProgressDialog(parent, seam,
                     options.FastDecoding ? tr("Decoding Module @ FAST [MIME,UU,XX]")
                                          : tr("Decoding Module @ Standard"),
                     tr("&Abort Decoding"), options.CloseOnDone),
      options_(options),
      clipboard_(clipboard),
      random_(random) {
  setObjectName(QStringLiteral("CDecodeDlg"));
  // A clipboard decode has no file list to show, and Files may be null.
  if (!options.ClipboardSource && options.Files) SetInputs(*options.Files);
}

// Returns true when the decode failed, not when it succeeded. The prompters are declared before
// the operation that uses them, so they outlive it.
bool CDecodeDlg::RunOperation() {
  LazyFilenamePrompter filenames(this, Seam());
  LazyLineSelectPrompter lines(this, Seam());
  DecodeServices services{*this, filenames, &lines, clipboard_, random_, DefaultAllocator()};
  // Stays empty unless ReadInputsThrough was called, which must therefore happen before the decode
  // starts.
  services.openInput = open_;
  DecodeOperation operation(options_, std::move(services));
  operation.Run();
  return operation.Failed();
}

}  // namespace korv
