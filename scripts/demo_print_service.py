#!/usr/bin/env python3
"""A print service of the demo's own, for as long as one command runs.

usage: demo_print_service.py PRINTED_FOLDER -- COMMAND [ARGUMENT...]

Starts a CUPS scheduler as this user, listening on 127.0.0.1 only, with its
configuration, spool and logs in a temporary folder, and one label queue,
"Etiquetas", its default. The queue has no driver, so it passes on the PDF
that guias sends; its device is a socket on 127.0.0.1 read by this script,
which keeps each job as PRINTED_FOLDER/job-N.pdf and, drawn at the 600 dpi
the program draws such a queue's pages at, job-N-1.png, job-N-2.png, ...
(one a page).

COMMAND runs with CUPS_SERVER naming the scheduler, so its printing goes
there and nowhere else; the machine's own printers and print service are
not touched. When COMMAND ends, the jobs still queued are delivered (for at
most 30 s), the scheduler stops and the temporary folder goes; the exit
status is COMMAND's.
"""

import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

QUEUE = "Etiquetas"
# The program draws a queue without a driver's pages at 600 dpi: drawn so,
# each of their pixels is one the program placed.
PNG_DPI = 600
LARGEST_JOB = 512 * 1024 * 1024


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def tool(name):
    found = shutil.which(name, path="/usr/sbin:/usr/bin:/sbin:/bin")
    if not found:
        sys.exit(f"demo print service: {name} is not installed (scripts/install-deps.sh --demo installs it)")
    return found


def stop_with_parent():
    """Run in the scheduler's child process: it ends when this script does, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class JobFolder:
    """The queue's device: one connection a job, each kept as a PDF and its PNG pages."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        # Stops only once no connection waits, so a job the scheduler has sent is kept.
        while True:
            try:
                client, _ = self.server.accept()
            except socket.timeout:
                if self.stopping:
                    return
                continue
            with client:
                self.keep(self.read_to_end(client))

    @staticmethod
    def read_to_end(client):
        client.settimeout(60)
        parts, size = [], 0
        while size <= LARGEST_JOB:
            try:
                part = client.recv(65536)
            except socket.timeout:
                break
            if not part:
                break
            parts.append(part)
            size += len(part)
        return b"".join(parts)

    def next_name(self):
        number = 1
        while any(f.startswith(f"job-{number}.") or f.startswith(f"job-{number}-") for f in os.listdir(self.folder)):
            number += 1
        return os.path.join(self.folder, f"job-{number}")

    def keep(self, data):
        if not data:
            return
        stem = self.next_name()
        pdf = data.startswith(b"%PDF")
        path = stem + (".pdf" if pdf else ".prn")
        with open(path + ".part", "wb") as out:
            out.write(data)
        os.rename(path + ".part", path)
        if pdf:
            subprocess.run(["pdftoppm", "-r", str(PNG_DPI), "-gray", "-png", path, stem], check=False)
        print(f"demo print service: printed {os.path.relpath(path)}", file=sys.stderr)

    def stop(self):
        self.stopping = True
        self.thread.join()
        self.server.close()


class Scheduler:
    """cupsd with its own configuration, on 127.0.0.1 at a free port."""

    def __init__(self, root, device_port):
        self.root = root
        self.port = free_port()
        self.server = f"127.0.0.1:{self.port}"
        for folder in ("log", "spool", "tmp", "cache", "state"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        # Run as root, the scheduler runs backends as lp, which must reach its folders.
        os.chmod(root, 0o755)
        os.chmod(os.path.join(root, "tmp"), 0o1777)
        self.write_configuration()
        log = open(os.path.join(root, "log", "cupsd.out"), "wb")
        self.process = subprocess.Popen(
            [tool("cupsd"), "-f", "-c", os.path.join(root, "cupsd.conf"), "-s", os.path.join(root, "cups-files.conf")],
            stdout=log, stderr=log, preexec_fn=stop_with_parent)
        self.wait_until_listening()
        self.admin("-p", QUEUE, "-E", "-v", f"socket://127.0.0.1:{device_port}")
        self.admin("-d", QUEUE)

    def write_configuration(self):
        files = "".join(f"{key} {self.root}/{value}\n" for key, value in [
            ("ServerRoot", ""), ("RequestRoot", "spool"), ("TempDir", "tmp"), ("CacheDir", "cache"),
            ("StateDir", "state"), ("ErrorLog", "log/error_log"), ("AccessLog", "log/access_log"),
            ("PageLog", "log/page_log"), ("Printcap", "printcap")])
        files += "FileDevice No\n"
        if os.geteuid() == 0:
            files += "User lp\nGroup lp\nSystemGroup root\n"
        scheduler = (f"Listen 127.0.0.1:{self.port}\n"
                     "Browsing No\nBrowseLocalProtocols none\nWebInterface No\n"
                     "DefaultAuthType None\nDefaultEncryption Never\n"
                     "PreserveJobHistory No\nPreserveJobFiles No\n"
                     "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
        for name, text in (("cups-files.conf", files), ("cupsd.conf", scheduler)):
            with open(os.path.join(self.root, name), "w") as out:
                out.write(text)

    def log(self):
        text = ""
        for name in ("cupsd.out", "error_log"):
            path = os.path.join(self.root, "log", name)
            if os.path.isfile(path):
                with open(path, errors="replace") as f:
                    text += f.read()[-4000:]
        return text

    def wait_until_listening(self):
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    sys.exit("demo print service: cupsd did not start:\n" + self.log())
                time.sleep(0.05)

    def admin(self, *arguments):
        done = subprocess.run([tool("lpadmin"), "-h", self.server, *arguments], capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"demo print service: lpadmin {' '.join(arguments)}: {done.stderr}")

    def wait_for_queue_to_empty(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            queued = subprocess.run([tool("lpstat"), "-h", self.server, "-o"], capture_output=True, text=True)
            if queued.returncode == 0 and not queued.stdout.strip():
                return
            time.sleep(0.2)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__.strip().splitlines()[2])
    printed, command = os.path.abspath(sys.argv[1]), sys.argv[3:]
    # A stop signal ends the command, then the service, as its end does.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    root = tempfile.mkdtemp(prefix="guias-demo-cups-")
    device = JobFolder(printed)
    scheduler = None
    status = 1
    try:
        scheduler = Scheduler(root, device.port)
        environment = dict(os.environ, CUPS_SERVER=scheduler.server)
        for name in ("PRINTER", "LPDEST"):
            environment.pop(name, None)
        program = subprocess.Popen(command, env=environment)
        try:
            status = program.wait()
        finally:
            if program.poll() is None:
                program.terminate()
                program.wait()
        scheduler.wait_for_queue_to_empty(30)
    finally:
        if scheduler:
            scheduler.stop()
        device.stop()
        shutil.rmtree(root, ignore_errors=True)
    # A command ended by a signal exits as a shell reports it: 128 and the signal.
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
