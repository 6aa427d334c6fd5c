#pragma once
#include <xcb/xcb.h>

namespace velk::qt {

// The X server's number for a name, or 0 where it cannot be had. An atom
// that must already exist (a window manager's protocol) is only looked up;
// otherwise it is made where missing.
enum class AtomIfMissing { None, Make };
unsigned atomNamed(xcb_connection_t* connection, const char* name, AtomIfMissing ifMissing);

}  // namespace velk::qt
