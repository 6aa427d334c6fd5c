"""Whether a window's program has taken in everything sent to it so far.

The window manager's ping (_NET_WM_PING) goes to the window in the X event
stream, behind every key and focus change sent before it, and the program
answers it from its own event loop: the answer means the program has read
all of them. Spoken through libX11 directly, which every X client here
already loads, so the tests need no X binding of their own."""
import ctypes
import ctypes.util
import select
import time

_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _library():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    return x11


class Pinger:
    """One connection to the display, listening on its root for the answers."""

    def __init__(self, display):
        self._x11 = _library()
        # Xlib's own handler ends the process; a window gone meanwhile (its
        # program killed) is only a ping that nobody answers.
        self._errors = 0
        self._handler = _ERROR_HANDLER(self._count_error)
        self._x11.XSetErrorHandler(self._handler)
        self._display = self._x11.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open the display {display}")
        self._root = self._x11.XDefaultRootWindow(self._display)
        self._protocols = self._x11.XInternAtom(self._display, b"WM_PROTOCOLS", 0)
        self._ping = self._x11.XInternAtom(self._display, b"_NET_WM_PING", 0)
        self._delete = self._x11.XInternAtom(self._display, b"WM_DELETE_WINDOW", 0)
        self._x11.XSelectInput(self._display, self._root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        self._token = int(time.time()) & 0xFFFFFF

    def _count_error(self, display, event):
        self._errors += 1
        return 0

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

    def ask_to_close(self, window):
        """Asks the window's program to close it, as the window manager does
        for its close button or a task list's close: WM_DELETE_WINDOW."""
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = int(window)
        event.client.message_type = self._protocols
        event.client.format = 32
        event.client.data[0] = self._delete
        event.client.data[1] = 0  # CurrentTime
        self._x11.XSendEvent(self._display, int(window), 0, 0, ctypes.byref(event))
        self._x11.XSync(self._display, 0)

    def answered(self, window, timeout):
        """Pings the window; whether its program answered within timeout seconds."""
        self._token += 1
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = int(window)
        event.client.message_type = self._protocols
        event.client.format = 32
        event.client.data[0] = self._ping
        event.client.data[1] = self._token
        event.client.data[2] = int(window)
        errors = self._errors
        self._x11.XSendEvent(self._display, int(window), 0, 0, ctypes.byref(event))
        self._x11.XSync(self._display, 0)
        if self._errors != errors:
            return False  # no such window (any more)
        deadline = time.monotonic() + timeout
        while True:
            while self._x11.XPending(self._display):
                self._x11.XNextEvent(self._display, ctypes.byref(event))
                if (event.type == _CLIENT_MESSAGE and event.client.message_type == self._protocols
                        and event.client.data[0] == self._ping and event.client.data[1] == self._token):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self._x11.XConnectionNumber(self._display)], [], [], left)
