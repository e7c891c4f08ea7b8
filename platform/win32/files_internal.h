// Shared between the file layer's sources; not for game code.
#pragma once

#include <string>

namespace platform::files_detail {

// The host folder that drive `letter` ("C" included, standing for "/") stands
// for, and whether it is read-only media. False when the drive does not exist.
bool LookUpDrive(char letter, std::string* hostRoot, bool* readOnly);

// Durable writes, shared by FlushFileBuffers, MoveFileExA and the registry's
// file: flushes the open host file `fd` (named `hostPath` in the test log) to
// the disk; false with errno set when the flush failed.
bool SyncHostFile(int fd, const std::string& hostPath);
// Flushes the host folder `dir` ("" for the working directory), so that a
// name created or renamed in it survives a power loss.
void SyncHostFolder(const std::string& dir);

}  // namespace platform::files_detail
