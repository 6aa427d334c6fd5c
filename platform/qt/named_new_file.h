#pragma once
#include <string>

#include "platform/linux/linux_file_system.h"

namespace velk::qt {

// The new velk.exe named on the command line (by a file manager's "Open
// With", or in a terminal), held by the file system from the program's start
// as the one file that every press of Install copies. A file that is refused
// ends the program at once with the status of a refused command line, saying
// why on standard error and, where a window system shows windows, in a box.
void holdNamedNewFile(const char* program, LinuxFileSystem& files, const std::string& path);

}  // namespace velk::qt
