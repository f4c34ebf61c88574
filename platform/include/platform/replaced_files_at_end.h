// A file a save replaces ends with its last reference, and the system then
// frees its space: milliseconds for a file of megabytes on a disk that is
// told of freed blocks. By default a large one ends on a thread of its own,
// beside the program's further work, and a small one in its save.
//
// A program linked with this library instead ends every replaced file that
// holds data, small ones too (freeing even one block waits for such a disk,
// and held up the saves after it), on a thread of its own from the moment it
// is replaced, in its own code and in the libraries it loads; it waits for
// them all at LetReplacedFilesGo, its last step. No process is started for
// them: the program leaves nothing behind for anyone else to reap.
#pragma once

namespace plat {

// Waits until every replaced file handed over so far has ended. The program's
// end waits for them too, where it comes without this call.
void LetReplacedFilesGo();

}  // namespace plat
