# SPDX-License-Identifier: GPL-3.0-or-later
"""Everything the lab starts or makes, written down as it happens, so that it can be undone.

Processes are ended by their id (and the ids of their descendants, found when they are ended),
namespaces are emptied and deleted. The list lives in a file: a watchdog process that outlives
the lab (a test time-out kills the lab outright) reads it and undoes everything once the lab is
gone.
"""

import os
import shutil
import signal
import subprocess
import sys
import time


def _children_of():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command name in parentheses may hold blanks: the fields follow its end.
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def descendants(pid):
    children = _children_of()
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    # A zombie is gone for our purposes.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def end_processes(pids, grace=2.0):
    """TERM to each pid and its descendants, KILL to what is still there after `grace`."""
    targets = []
    for pid in pids:
        targets += [pid] + descendants(pid)
    for pid in targets:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(_alive(p) for p in targets):
        time.sleep(0.05)
    for pid in targets:
        if _alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


def delete_namespace(name):
    pids = subprocess.run(["ip", "netns", "pids", name], capture_output=True, text=True).stdout
    end_processes([int(p) for p in pids.split()], grace=1.0)
    subprocess.run(["ip", "netns", "del", name], capture_output=True)


def undo(state_file, keep_folders=False):
    """Ends the listed processes (last started first) and deletes the listed namespaces; then
    removes the listed folders, unless told to keep them."""
    try:
        with open(state_file) as f:
            entries = [line.split() for line in f if line.strip()]
    except OSError:
        return
    others = [e for e in entries if e[0] != "folder"]
    folders = [] if keep_folders else [e for e in entries if e[0] == "folder"]
    done = set()
    # Folders last: the list itself may lie in one.
    for kind, value in list(reversed(others)) + folders:
        if (kind, value) in done:
            continue
        done.add((kind, value))
        if kind == "pid":
            end_processes([int(value)])
        elif kind == "netns":
            delete_namespace(value)
        elif kind == "folder":
            shutil.rmtree(value, ignore_errors=True)


class Reaper:
    def __init__(self, state_file):
        self.state_file = state_file
        open(state_file, "w").close()
        self._watchdog = None

    def _note(self, kind, value):
        with open(self.state_file, "a") as f:
            f.write(f"{kind} {value}\n")

    def process(self, popen):
        self._note("pid", popen.pid)
        return popen

    def namespace(self, name):
        self._note("netns", name)

    def folder(self, path):
        """A folder removed last: the watchdog removes it too (it may hold the list itself)."""
        self._note("folder", path)

    def forget_process(self, popen, grace=2.0):
        """Ends one process now (it stays listed: ending it twice is harmless)."""
        end_processes([popen.pid], grace)
        try:
            popen.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass

    def start_watchdog(self, log_file):
        parent = os.getpid()
        pid = os.fork()
        if pid:
            self._watchdog = pid
            return
        # The watchdog: its own session (a kill of the lab's group spares it), none of the
        # lab's output pipes (the test runner waits for those to close).
        try:
            os.setsid()
            fd = os.open(log_file, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
            for n in (0, 1, 2):
                os.dup2(fd, n)
            while _alive(parent):
                time.sleep(0.5)
            undo(self.state_file)
        finally:
            os._exit(0)

    def undo_all(self, keep_folders=False):
        undo(self.state_file, keep_folders)
        if self._watchdog:
            try:
                os.kill(self._watchdog, signal.SIGKILL)
                os.waitpid(self._watchdog, 0)
            except OSError:
                pass
            self._watchdog = None


if __name__ == "__main__":
    # By hand, after a lab that was killed together with its watchdog: reaper.py STATE-FILE
    undo(sys.argv[1])
