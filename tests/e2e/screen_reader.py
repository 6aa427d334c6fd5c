"""Orca, the screen reader, on a test's own display and session bus, with a
home of its own: its speech goes through speech-dispatcher to ALSA's null
device (without a sound card Orca stalls after its second utterance), and
what it speaks is read back from its debug log.

Orca refuses to start beside another Orca of the same user, on whatever
display, unless told to replace it, which would end that one: so it waits
its turn, for another test's Orca to end."""
import os
import re
import shutil
import subprocess
import tempfile
import time

_SPEECHD_CONF = ('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n')
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*\{")
# Orca as it is, but its debug log written a line at a time: Orca opens it
# with Python's default buffering, which keeps the last utterances back
# until some 8 KiB of log follow them, so a quiet end was never seen spoken.
_ORCA_LOGGING_EACH_LINE = """
import builtins, runpy, sys
orca, log = sys.argv[1], sys.argv[sys.argv.index("--debug-file") + 1]
plain_open = builtins.open
def open(file, mode="r", buffering=-1, *rest, **named):
    return plain_open(file, mode, 1 if file == log else buffering, *rest, **named)
builtins.open = open
sys.argv = sys.argv[1:]
runpy.run_path(orca, run_name="__main__")
"""


def _other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return found.stdout.split()


def available():
    return shutil.which("orca") is not None and os.path.exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")


class ScreenReader:
    def __init__(self, desktop):
        self._root = tempfile.mkdtemp(prefix="velk-orca-")
        home = os.path.join(self._root, "home")
        runtime = os.path.join(self._root, "run")
        config = os.path.join(home, ".config")
        os.makedirs(os.path.join(config, "speech-dispatcher"))
        os.makedirs(runtime, mode=0o700)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write(_SPEECHD_CONF)
        self.log = os.path.join(self._root, "orca-debug.log")
        # What programs on this desktop need so that Orca can read them.
        self.env = dict(desktop.env, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self._output = None
        self._process = None

    def start(self, timeout=180):
        """Starts Orca once no other Orca of this user runs; whether it spoke
        its first words within the time."""
        deadline = time.monotonic() + timeout
        while True:
            while _other_orcas() and time.monotonic() < deadline:
                time.sleep(0.5)
            if self._output:
                self._output.close()
            self._output = open(os.path.join(self._root, "orca.out"), "wb")
            self._process = subprocess.Popen(["/usr/bin/python3", "-c", _ORCA_LOGGING_EACH_LINE, shutil.which("orca"),
                                              "--debug-file", self.log],
                                             env=self.env, stdout=self._output, stderr=subprocess.STDOUT)
            if self.wait_until_spoken(("Screen reader on",), max(0.0, deadline - time.monotonic())):
                return True
            if self._process.poll() is None or time.monotonic() >= deadline:
                return False
            # Another Orca came first: its turn, then this one's.

    def spoken(self):
        """Everything Orca has spoken so far, one utterance an item."""
        try:
            with open(self.log, errors="replace") as f:
                return _SPOKEN.findall(f.read())
        except OSError:
            return []

    def wait_until_spoken(self, texts, timeout):
        """Whether Orca spoke an utterance holding one of the texts within the time."""
        deadline = time.monotonic() + timeout
        while not any(text in said for said in self.spoken() for text in texts):
            if time.monotonic() >= deadline or self._process is None or self._process.poll() is not None:
                return False
            time.sleep(0.05)
        return True

    def keep_log(self, folder):
        if os.path.exists(self.log):
            shutil.copy(self.log, os.path.join(folder, "orca-debug.log"))

    def close(self):
        if self._process and self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        if self._output:
            self._output.close()
        shutil.rmtree(self._root, ignore_errors=True)
