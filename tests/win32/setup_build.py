"""Builds of Setup.exe alone in build trees of a test's own, as a developer
or a release would configure them."""
import argparse
import os
import subprocess
import sys

TOOLCHAIN = os.path.join("cmake", "mingw-w64-i686.cmake")


class BuildFailed(Exception):
    pass


def build_test_arguments():
    """What a test that builds Setup.exe in a tree of its own is given: cmake,
    the source, its work folder and the size bound."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--max-bytes", type=int, required=True)
    return parser.parse_args()


def configure(cmake, source, tree, settings=(), env=None):
    command = [cmake, "-S", source, "-B", tree, "--toolchain", os.path.join(source, TOOLCHAIN),
               "-DCMAKE_BUILD_TYPE=MinSizeRel", *settings]
    return _run(command, env)


def build(cmake, tree, env=None):
    """Builds the Setup target; what it printed."""
    return _run([cmake, "--build", tree, "--target", "Setup", "-j2"], env)


def _run(command, env):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=600)
    output = result.stdout + result.stderr
    if result.returncode != 0:
        raise BuildFailed(f"{' '.join(command)} failed:\n{output}")
    return output


def setup_exe(tree):
    return os.path.join(tree, "Setup.exe")


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    return 1
