// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/system_text.h"

#include <cstring>

namespace rfreg {

std::string ErrorText(int err) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  // strerrordesc_np gives the untranslated reason on glibc 2.32 and later; where it gives none,
  // strerror is used.
  if (const char* text = strerrordesc_np(err)) return text;
#endif
  return std::strerror(err);
}

std::string FileKindText(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      return "a folder";
    case file_type::fifo:
      return "a pipe";
    case file_type::character:
      return "a character device";
    case file_type::block:
      return "a block device";
    case file_type::socket:
      return "a socket";
    default:
      // Regular files, links and unknown types also get this text.
      return "a special file";
  }
}

std::string ForeignLinkText(const std::string& link) {
  // The link is put in as given, with no quotes around it.
  return link + " is a link owned by another user in a shared folder, so it was not followed";
}

}  // namespace rfreg
