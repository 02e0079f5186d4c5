// SPDX-License-Identifier: GPL-3.0-or-later
// The words file messages are made of: the system's reason for an error and what a
// path that is no regular file is.
#pragma once

#include <filesystem>
#include <string>

namespace rfreg {

// The system's reason in English ("No such file or directory"), whatever the locale:
// a translation would mix two languages in one message.
std::string ErrorText(int err);

// "a folder", "a pipe", "a character device", ...
std::string FileKindText(std::filesystem::file_type type);

// Why a link was not followed: "/tmp/plan.cfg is a link owned by another user in a
// shared folder, so it was not followed".
std::string ForeignLinkText(const std::string& link);

}  // namespace rfreg
