// What the file writers tell a tool when a write fails: the path it is about
// and why, kept per thread until the next failure (see WriteFailureText).
#pragma once
#include <string>

namespace plat::detail {

// A refusal of the writers' own of the write to `path`, for `reason` ("is not
// a regular file") of the file itself or of `refused`, a link on the way to
// it; errno becomes `error`.
void RefuseWrite(const std::string& path, const char* reason, int error, const std::string& refused = {});
// A failure the system reported in errno, about `path`; errno is kept. A
// refusal noted since the last Begin stays as it is.
void NoteWriteFailure(const std::string& path);
// Starts a write: what an earlier write noted no longer counts.
void BeginWrite();

}  // namespace plat::detail
