#!/usr/bin/env python3
"""Setup.exe signed by its build: with a throwaway CA and code-signing
certificate made here, as a PKCS#12 file and as a PEM certificate and key,
each with a password given only in the environment.

The signed file verifies against that CA, and fails to once any one byte of
it is changed; with a time-stamping server (one of this test's own, on this
machine), its signature carries that server's time stamp; it keeps its version record, icon group, manifest, header and
hardening, its unsigned part stays within the size bound, and it completes
an install under wine. The password shows nowhere: not in the build tree
(its cache included), not in what the build printed, not on osslsigncode's
command line. A wrong or missing password fails the build, with a message
and no Setup.exe, and never waits for a terminal.

    signing_test.py --cmake CMAKE --source DIR --wine-prefix DIR --max-bytes N --company NAME
"""
import argparse
import http.server
import os
import secrets
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

from setup_build import BuildFailed, build, configure, fail, setup_exe
from wine_dpi import set_dpi

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKED_ASPECTS = ("version", "icon", "manifest", "header", "hardening", "size")
PASSWORD_VARIABLE = "VELK_SIGN_PASSWORD"


def openssl(*arguments, folder):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)


def make_certificates(folder, password):
    """A CA, and a code-signing certificate that it issued, with its key
    encrypted under the password as PEM and in a PKCS#12 file."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Velk test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", folder=folder)
    with open(os.path.join(folder, "signer.cnf"), "w") as extensions:
        extensions.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=codeSigning\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "plain.key", "-out", "signer.csr",
            "-subj", "/CN=Velk test signer", folder=folder)
    openssl("x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "signer.pem", "-days", "2", "-extfile", "signer.cnf", folder=folder)
    openssl("pkey", "-in", "plain.key", "-out", "signer.key", "-aes256", "-passout", f"pass:{password}",
            folder=folder)
    openssl("pkcs12", "-export", "-inkey", "plain.key", "-in", "signer.pem", "-out", "signer.p12",
            "-passout", f"pass:{password}", folder=folder)
    os.remove(os.path.join(folder, "plain.key"))


TSA_NAME = "Velk test time stamps"
TSA_CONFIG = """[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = ./tsa-serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


class TimestampServer:
    """An RFC 3161 time-stamping server on this machine, its certificate issued
    by the test CA; it answers each request with openssl ts."""

    def __init__(self, folder):
        self.folder = folder
        self.requests = 0
        with open(os.path.join(folder, "tsa.cnf"), "w") as config:
            config.write(TSA_CONFIG)
        with open(os.path.join(folder, "tsa-serial"), "w") as serial:
            serial.write("01\n")
        with open(os.path.join(folder, "tsa-extensions.cnf"), "w") as extensions:
            extensions.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                             "extendedKeyUsage=critical,timeStamping\n")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "tsa.key", "-out", "tsa.csr",
                "-subj", f"/CN={TSA_NAME}", folder=folder)
        openssl("x509", "-req", "-in", "tsa.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "tsa.pem", "-days", "2", "-extfile", "tsa-extensions.cnf", folder=folder)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                reply = server.reply(query)
                self.send_response(200 if reply else 500)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *arguments):
                pass

        self.http = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.http.server_address[1]}"
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def reply(self, query):
        self.requests += 1
        with open(os.path.join(self.folder, "query.tsq"), "wb") as file:
            file.write(query)
        result = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", "query.tsq",
                                 "-signer", "tsa.pem", "-inkey", "tsa.key", "-out", "reply.tsr"],
                                cwd=self.folder, capture_output=True)
        if result.returncode != 0:
            return b""
        with open(os.path.join(self.folder, "reply.tsr"), "rb") as file:
            return file.read()

    def stop(self):
        self.http.shutdown()
        self.http.server_close()


def recording_osslsigncode(folder):
    """osslsigncode behind a script that writes down each command line it gets."""
    real = shutil.which("osslsigncode")
    if not real:
        raise BuildFailed("no osslsigncode: dev/deps test installs it")
    wrapper = os.path.join(folder, "osslsigncode")
    with open(wrapper, "w") as script:
        script.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{folder}/command-lines"\nexec "{real}" "$@"\n')
    os.chmod(wrapper, stat.S_IRWXU)
    return wrapper


def verifies(exe, ca, time_stamps=False):
    command = ["osslsigncode", "verify", "-CAfile", ca, "-in", exe]
    if time_stamps:
        command[2:2] = ["-TSA-CAfile", ca]
    result = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    return result.returncode == 0, result.stdout + result.stderr


def sections(exe):
    import pefile
    pe = pefile.PE(exe)
    return {s.Name.rstrip(b"\0").decode(): s.PointerToRawData + s.SizeOfRawData // 2 for s in pe.sections}


def said(printed):
    """What the build said last of Setup.exe."""
    lines = [line for line in printed.splitlines() if line.startswith("Setup.exe:")]
    return lines[-1] if lines else "(nothing about Setup.exe)"


def files_holding(folder, secret):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as file:
                    if secret in file.read():
                        found.append(path)
            except OSError:
                pass
    return found


def check_signed(exe, ca, args, problems):
    ok, report = verifies(exe, ca)
    if not ok:
        problems.append(f"the signed Setup.exe does not verify against the CA:\n{report}")
        return
    with open(exe, "rb") as file:
        data = file.read()
    # One byte in the headers, in the code and in the resources.
    places = {"the DOS header": 0x40, **sections(exe)}
    for where, offset in places.items():
        changed = bytearray(data)
        changed[offset] ^= 0x01
        tampered = exe + ".changed"
        with open(tampered, "wb") as file:
            file.write(changed)
        ok, _ = verifies(tampered, ca)
        os.remove(tampered)
        if ok:
            problems.append(f"a byte changed in {where} (offset {offset:#x}) still verifies")
    for aspect in CHECKED_ASPECTS:
        result = subprocess.run([sys.executable, os.path.join(HERE, "check_setup_exe.py"), "--exe", exe,
                                 "--art", os.path.join(args.source, "art", "window_icon.txt"),
                                 "--company", args.company, "--max-bytes", str(args.max_bytes), aspect],
                                capture_output=True, text=True)
        if result.returncode != 0:
            problems.append(f"the signed Setup.exe: {result.stderr.strip()}")
        elif aspect == "size":
            print(result.stdout.splitlines()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--wine-prefix", required=True)
    parser.add_argument("--max-bytes", type=int, required=True)
    parser.add_argument("--company", required=True)
    args = parser.parse_args()
    password = "pw-" + secrets.token_hex(12)
    problems = []
    with tempfile.TemporaryDirectory(prefix="velk-signing-") as folder:
        keys = os.path.join(folder, "keys")
        tree = os.path.join(folder, "build")
        os.mkdir(keys)
        try:
            make_certificates(keys, password)
            wrapper = recording_osslsigncode(keys)
            ca = os.path.join(keys, "ca.pem")
            with_password = dict(os.environ, **{PASSWORD_VARIABLE: password})
            printed = configure(args.cmake, args.source, tree,
                                [f"-DVELK_SIGN_PKCS12={keys}/signer.p12", f"-DVELK_OSSLSIGNCODE={wrapper}",
                                 "-DVELK_SIGN_CERT=", "-DVELK_SIGN_KEY="], with_password)
            printed += build(args.cmake, tree, with_password)
            print("PKCS#12:", said(printed))
            check_signed(setup_exe(tree), ca, args, problems)
            shutil.copy(setup_exe(tree), os.path.join(folder, "Setup-pkcs12.exe"))

            # The same tree set for a PEM certificate and key: only the signature is made anew.
            printed += configure(args.cmake, args.source, tree,
                                 [f"-DVELK_SIGN_CERT={keys}/signer.pem", f"-DVELK_SIGN_KEY={keys}/signer.key",
                                  "-DVELK_SIGN_PKCS12="], with_password)
            printed += build(args.cmake, tree, with_password)
            print("PEM:", said(printed))
            check_signed(setup_exe(tree), ca, args, problems)

            # Dated by a time-stamping server.
            tsa = TimestampServer(keys)
            local = dict(with_password, no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
            try:
                printed += configure(args.cmake, args.source, tree, [f"-DVELK_SIGN_TIMESTAMP_URL={tsa.url}"], local)
                printed += build(args.cmake, tree, local)
            finally:
                tsa.stop()
            ok, report = verifies(setup_exe(tree), ca, time_stamps=True)
            with open(setup_exe(tree), "rb") as file:
                # The server's reply carries its certificate, and so its name.
                stamped = TSA_NAME.encode() in file.read()
            if tsa.requests != 1 or not stamped or not ok:
                problems.append(f"with a time-stamping server: {tsa.requests} requests to it, its stamp "
                                f"{'in' if stamped else 'not in'} Setup.exe, and verification "
                                f"{'passed' if ok else 'failed'}:\n{report}")
            else:
                print("time-stamped by the server, and verified with its CA")
            printed += configure(args.cmake, args.source, tree, ["-DVELK_SIGN_TIMESTAMP_URL="], with_password)

            for name, env in (("a wrong password", dict(os.environ, **{PASSWORD_VARIABLE: "wrong"})),
                              ("no password", {k: v for k, v in os.environ.items() if k != PASSWORD_VARIABLE})):
                os.utime(os.path.join(keys, "signer.key"))  # signs anew
                try:
                    build(args.cmake, tree, env)
                    problems.append(f"{name} built a Setup.exe")
                except BuildFailed as failure:
                    if "osslsigncode could not sign Setup.exe" not in str(failure):
                        problems.append(f"{name} failed without saying why:\n{failure}")
                if os.path.exists(setup_exe(tree)):
                    problems.append(f"{name} left a Setup.exe behind")
            print("a wrong password and none fail the build, saying so, and leave no Setup.exe")
        except (BuildFailed, subprocess.CalledProcessError, subprocess.TimeoutExpired) as failure:
            return fail(failure)

        secret = password.encode()
        for path in files_holding(tree, secret):
            problems.append(f"the password is in {os.path.relpath(path, folder)}")
        if password in printed:
            problems.append("the password is in what the build printed")
        with open(os.path.join(keys, "command-lines")) as lines:
            command_lines = lines.read()
        signings = sum(1 for line in command_lines.splitlines() if line.startswith("sign "))
        if signings != 5:
            problems.append(f"osslsigncode was asked to sign {signings} times, not 5")
        if password in command_lines:
            problems.append("the password is on osslsigncode's command line")

        # A user's install with the signed program.
        set_dpi(os.path.abspath(args.wine_prefix), 96)
        result = subprocess.run([sys.executable, os.path.join(HERE, "..", "e2e", "scenarios.py"),
                                 "--program", "windows", "--exe", os.path.join(folder, "Setup-pkcs12.exe"),
                                 "--wine-prefix", args.wine_prefix, "--shots", os.path.join(folder, "shots"),
                                 "install-trailing-separator"], capture_output=True, text=True)
        if result.returncode != 0:
            problems.append(f"the signed Setup.exe did not complete an install:\n{result.stdout}{result.stderr}")
        else:
            print("the signed Setup.exe completes an install under wine")

    for problem in problems:
        print(f"FAILED: {problem}", file=sys.stderr)
    if problems:
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
