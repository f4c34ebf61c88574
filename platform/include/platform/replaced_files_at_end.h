// A file a save replaces ends with its last reference, and the system then
// frees its space: milliseconds for a file of megabytes on a disk that is
// told of freed blocks. By default a large one ends on a thread of its own,
// beside the program's further work; a program that ends right after its
// saves would still wait for those threads as it ends.
//
// A program linked with this library instead keeps every replaced file that
// holds data, small ones too, since freeing even one block waits for such a
// disk (in its own code and in the libraries it loads) until LetReplacedFilesGo,
// its last step: a short-lived child process then ends them, so that the
// program's end does not wait for their space to be freed.
#pragma once

namespace plat {

// Hands the replaced files kept so far to a child process, which ends them
// once this process has let go of them; where no process can be started, they
// end here. The child is not waited for: call this as the process ends.
void LetReplacedFilesGo();

}  // namespace plat
