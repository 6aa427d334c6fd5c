"""The resolution a wine prefix's windows and fonts work at, as Windows sets
it: in the registry, read by each program when it starts."""
import os
import subprocess


def set_dpi(prefix, dpi):
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", DISPLAY="")
    for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
        subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                       env=env, check=True, capture_output=True)
    # The server that reg started has no display; a window started while
    # it lingers would not show.
    subprocess.run(["wineserver", "-w"], env=env, check=True)
