// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>

#include "export/exports.h"
#include "files/durable_replace.h"
#include "files/system_text.h"

namespace rfreg {

// Maps the step where ReplaceFileDurably stopped to a reason after the file name. A Folder outcome
// still returns true, because the rename has already put the new text in place and only the folder
// sync failed.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot write \"" + path + "\": " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  using Step = ReplaceOutcome::Step;
  const ReplaceOutcome outcome = ReplaceFileDurably(path, text);
  switch (outcome.step) {
    case Step::NotRegular:
      return fail("not a regular file");
    case Step::ForeignLink:
      return fail(ForeignLinkText(outcome.link) + "; nothing was written");
    case Step::Write:
      // A Write failure that left err at 0 still reports EIO, so the message never lacks a reason.
      return fail(ErrorText(outcome.err != 0 ? outcome.err : EIO));
    case Step::Rename:
      return fail(outcome.renameError.message());
    case Step::Done:
    case Step::Folder:  // the export itself is in place
      break;
  }
  return true;
}

}  // namespace rfreg
