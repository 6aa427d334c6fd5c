#include "platform/qt/x11_atom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velk::qt {

unsigned atomNamed(xcb_connection_t* connection, const char* name, AtomIfMissing ifMissing) {
    const std::uint8_t onlyIfExists = ifMissing == AtomIfMissing::None ? 1 : 0;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, onlyIfExists,
                                                            static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return 0;
    const unsigned atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace velk::qt
