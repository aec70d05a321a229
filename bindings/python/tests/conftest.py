"""Fixtures of the binding's tests: the simulator on a pseudo-terminal and TCP, and the C
reference program.

ZORVANE_SIM names the simulator (zorvane-sim) to run and ZORVANE_LIBRARY the library to test;
without ZORVANE_SIM the tests that need it fail and say so. The package is imported from
where Python finds it (an installed copy first), else from this source tree.
"""

from __future__ import annotations

import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import List

import pytest

HERE = Path(__file__).resolve().parent
SOURCE_ROOT = HERE.parents[2]
try:
    import zorvane  # noqa: F401
except ImportError:
    sys.path.insert(0, str(HERE.parent))
    import zorvane  # noqa: F401

from zorvane import _library  # noqa: E402

# What the library under test offers beyond the oldest API the binding supports: failure codes
# and the code-page text export. Tests check the full behaviour with them and the binding's
# documented refusal without them.
HAS_CODES = _library.has("RB_Library_GetLastErrorCode")
HAS_CODE_PAGES = _library.has("RB_Pos_PrintTextInCodePage")

READY_LIMIT = 30.0  # generous: the simulator may be a sanitizer build on a busy machine


class Simulator:
    """A running zorvane-sim; its stdout lines are collected as they come."""

    def __init__(self, args: List[str], ready_lines: int, cwd: Path, wrap: bool) -> None:
        binary = os.environ.get("ZORVANE_SIM")
        if not binary or not Path(binary).exists():
            pytest.fail("ZORVANE_SIM must name the simulator zorvane-sim (it is "
                        f"{binary!r}); scripts/test.sh sets it")
        # With `wrap`, args is the whole command (the simulator run through another program).
        self.args = list(args) if wrap else [binary] + args
        self.lines: "queue.Queue[str]" = queue.Queue()
        self.seen: List[str] = []
        self.process = subprocess.Popen(self.args, cwd=cwd, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self._stderr: List[str] = []
        threading.Thread(target=self._pump, daemon=True).start()
        threading.Thread(target=self._pump_stderr, daemon=True).start()
        self.ready = [self.wait_for("ready") for _ in range(ready_lines)]

    def _pump(self) -> None:
        assert self.process.stdout is not None
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def _pump_stderr(self) -> None:
        assert self.process.stderr is not None
        for line in self.process.stderr:
            self._stderr.append(line)

    def wait_for(self, prefix: str, limit: float = READY_LIMIT) -> str:
        """The next stdout line that starts with `prefix`; fails after `limit` seconds."""
        deadline = time.monotonic() + limit
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self.process.poll() is not None and self.lines.empty():
                pytest.fail(f"the simulator ({' '.join(self.args)}) gave no line "
                            f"{prefix!r}; its output: {self.seen}, stderr: "
                            f"{''.join(self._stderr)[-2000:]}")
            try:
                line = self.lines.get(timeout=min(remaining, 0.2))
            except queue.Empty:
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line

    def ready_value(self, kind: str) -> str:
        for line in self.ready:
            words = line.split()
            if kind == "link" and len(words) == 2:
                return words[1]
            if len(words) == 3 and words[1] == kind:
                return words[2]
        pytest.fail(f"the simulator announced no {kind}: {self.ready}")

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


@pytest.fixture
def simulator(tmp_path):
    """start(args, ready_lines, wrap) runs a simulator in tmp_path; all are stopped at the
    end."""
    running: List[Simulator] = []

    def start(args: List[str], ready_lines: int = 1, wrap: bool = False) -> Simulator:
        sim = Simulator(args, ready_lines, tmp_path, wrap)
        running.append(sim)
        return sim

    yield start
    for sim in running:
        sim.stop()


@pytest.fixture
def pty_printer(simulator, tmp_path):
    """A simulator on a pseudo-terminal with a control FIFO; (simulator, link path)."""
    link = tmp_path / "printer"
    sim = simulator(["--link", str(link), "--control", str(tmp_path / "control"),
                     "--program-out", str(tmp_path / "program.bin")])
    return sim, sim.ready_value("link")


@pytest.fixture(scope="session")
def c_reference(tmp_path_factory) -> Path:
    """The C reference program, compiled against the library under test."""
    compiler = os.environ.get("CC") or shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        pytest.fail("no C compiler (cc) to build the reference program")
    library = Path(zorvane.library_path())
    if not library.is_absolute() or not library.exists():
        pytest.fail(f"the library under test must be given by path (ZORVANE_LIBRARY), "
                    f"not {library}")
    out = tmp_path_factory.mktemp("reference") / "receipt_reference"
    command = [compiler, "-std=c11", "-o", str(out), str(HERE / "receipt_reference.c"),
               "-I", str(SOURCE_ROOT / "include"), str(library),
               f"-Wl,-rpath,{library.parent}"]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        pytest.fail(f"building the reference program failed: {' '.join(command)}\n"
                    f"{result.stderr}")
    return out


@pytest.fixture(scope="session")
def picture() -> Path:
    path = SOURCE_ROOT / "examples" / "picture.png"
    if not path.exists():
        pytest.fail(f"the test picture {path} is missing")
    return path


def wait_until(condition, what: str, limit: float = READY_LIMIT) -> None:
    """Waits for `condition()` to hold, polling; fails naming `what` after `limit` seconds."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            pytest.fail(f"gave up waiting for {what}")
        time.sleep(0.02)

