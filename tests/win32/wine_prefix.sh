#!/bin/sh
# Readies a wine prefix as a Windows machine is: booted once, and holding
# wine's own fonts (Debian's fonts-wine) in its windows\Fonts, as Windows
# holds its own. Without them every face falls back to a Linux one whose
# metrics no Windows user sees.
#     wine_prefix.sh PREFIX
set -eu
prefix=$1
fonts=/usr/share/wine/fonts
if [ ! -f "$fonts/sserife.fon" ]; then
  echo "wine's own fonts are not in $fonts: install fonts-wine (dev/deps test does)" >&2
  exit 1
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  DISPLAY= wineboot -i 2>/dev/null
  wineserver -w
fi
mkdir -p "$prefix/drive_c/windows/Fonts"
cp "$fonts"/* "$prefix/drive_c/windows/Fonts/"
