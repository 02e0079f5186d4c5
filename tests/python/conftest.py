# SPDX-License-Identifier: GPL-3.0-or-later
# Fixtures of the Python module's tests: the programs beside the module, rfreg-sim on
# a pty, and a scratch folder. ctest passes the paths in the environment.
import os
import select
import subprocess

import pytest

CLI = os.environ.get("RFREG_CLI", "rfreg-cli")
SIM = os.environ.get("RFREG_SIM", "rfreg-sim")
EXAMPLES = os.environ.get("RFREG_EXAMPLES", "examples")

# Only a hang guard: rfreg-sim prints its pty as soon as it serves it.
START_GUARD_S = 60


class Sim:
    """rfreg-sim on a pty, with its trace of every frame it got."""

    def __init__(self, folder, args):
        self.trace_path = os.path.join(folder, f"sim-{id(self)}.trace")
        self.process = subprocess.Popen(
            [SIM, "--no-pace", "--trace", self.trace_path, *args],
            stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], START_GUARD_S)
        assert ready, "rfreg-sim did not start"
        self.path = self.process.stdout.readline().strip()
        assert self.path, "rfreg-sim printed no pty"

    def frames(self):
        """The frames the board got and its replies, without time stamps."""
        with open(self.trace_path, encoding="latin-1") as f:
            return [line.split(" ", 1)[1].rstrip("\n") for line in f]

    def received(self):
        return [line[2:] for line in self.frames() if line.startswith("> ")]

    def stop(self):
        self.process.terminate()
        self.process.wait()


@pytest.fixture
def sim(tmp_path):
    """Starts rfreg-sim with the given options; every one is stopped at the end."""
    started = []

    def start(*args):
        board = Sim(str(tmp_path), args)
        started.append(board)
        return board

    yield start
    for board in started:
        board.stop()


def cli(*args, check=True):
    """rfreg-cli with `args`: its standard output, line ends as written."""
    run = subprocess.run([CLI, *args], capture_output=True)
    if check:
        assert run.returncode == 0, run.stderr
    return run.stdout.decode("latin-1")
