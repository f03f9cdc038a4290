#pragma once

#include <string>
#include <string_view>

// Whole-file reads and replacements for the message library. Any thread;
// no state of their own.

// The file's bytes. False when the path is no regular file or cannot be
// read to its end; `bytes` is then left as it was.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Replaces the file's content with `bytes`, or creates it. The bytes go to a
// temporary file beside the target, are flushed to the disk and then renamed
// over the target, so the target holds either its old or its new content,
// never a part of it. A symbolic link is followed and stays a link; an
// existing file keeps its owner and permission bits. False when anything fails; the
// temporary file is then removed and the target is untouched.
bool ReplaceFileBytes(const std::string& path, std::string_view bytes);
