// What the file writers tell a tool when a write fails: the path it is about
// and why, kept per thread until the next failure (see WriteFailureText).
#pragma once
#include <string>

namespace plat::detail {

// A refusal of the writers' own: `path` and `reason` ("is not a regular
// file") make the text; errno becomes `error`.
void RefuseWrite(const std::string& path, const char* reason, int error);
// A failure the system reported in errno, about `path`; errno is kept. A
// refusal noted since the last Begin stays as it is.
void NoteWriteFailure(const std::string& path);
// Starts a write: what an earlier write noted no longer counts.
void BeginWrite();

}  // namespace plat::detail
