"""The examples of bindings/python/examples, run as a user runs them, against the simulator."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import zorvane
from conftest import HAS_CODE_PAGES

EXAMPLES = Path(__file__).resolve().parents[1] / "examples"


def run(script: str, *args: str, **kwargs) -> subprocess.Popen:
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        [str(Path(zorvane.__file__).resolve().parents[1]), env.get("PYTHONPATH", "")])
    return subprocess.Popen([sys.executable, str(EXAMPLES / script), *args], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def finish(process: subprocess.Popen) -> str:
    out, err = process.communicate(timeout=120)
    assert process.returncode == 0, err
    return out


def test_the_receipt_example_prints_on_the_simulator(simulator, tmp_path):
    record = tmp_path / "received.bin"
    sim = simulator(["--tcp", "0", "--record", str(record)])
    example = run("receipt.py", f"tcp:{sim.ready_value('tcp')}")
    if not HAS_CODE_PAGES:  # the receipt's "Café crème" needs the library's code pages
        _, err = example.communicate(timeout=120)
        assert example.returncode != 0 and "cannot choose a code page" in err
        return
    out = finish(example)
    assert out == "printed\n"
    received = record.read_bytes()
    assert b"ZORVANE CAFE\n" in received and "Café crème".encode("cp858") in received
    assert b"https://example.com/r/20240117" in received


def test_the_status_watch_sees_the_paper_go(pty_printer, tmp_path):
    sim, link = pty_printer
    watch = run("status_watch.py", f"serial:{link}", "2")
    assert watch.stdout is not None
    first = watch.stdout.readline()
    assert first.endswith("online, paper ok\n"), first
    (tmp_path / "control").write_text("paper-out\n")
    rest = finish(watch)
    assert rest.endswith("OFF-LINE, paper out\n"), rest


def test_the_update_example_downloads_the_image(pty_printer, tmp_path):
    sim, link = pty_printer
    firmware = tmp_path / "firmware.bin"
    firmware.write_bytes(bytes(range(256)) * 40)
    out = finish(run("update.py", f"serial:{link}", str(firmware)))
    assert out.startswith("device: ") and out.endswith("100.0%\nupdated\n")
    sim.wait_for("program")
    assert (tmp_path / "program.bin").read_bytes() == firmware.read_bytes()
