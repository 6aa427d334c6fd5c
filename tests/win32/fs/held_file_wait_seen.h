#pragma once
#include "platform/win32/win32_file_system.h"

namespace velk::win32 {

// How long an install paused for files held elsewhere, in milliseconds: the
// file system keeps it for its own wait, and only these tests read it.
struct HeldFileWaitSeen {
    static unsigned spent(const Win32FileSystem& files) { return files.wait_.spent(); }
};

}  // namespace velk::win32
