"""Discovery through the binding, inside a pair of network namespaces this test makes: the
search's broadcasts stay between the two."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import zorvane

HOST_ADDRESS, PRINTER_ADDRESS = "198.51.100.1", "198.51.100.2"

SEARCH = """
import json, sys, threading, zorvane
found = [vars(p) for p in zorvane.discover(timeout=2.0)]
cancel = threading.Event(); cancel.set()
early = list(zorvane.discover(timeout=600.0, cancel=cancel))  # ends at once
print(json.dumps({"found": found, "cancelled": len(early)}))
"""


def ip(*args: str) -> None:
    result = subprocess.run(["ip", *args], capture_output=True, text=True)
    if result.returncode != 0:
        pytest.fail(f"cannot make the test namespaces: 'ip {' '.join(args)}' failed: "
                    f"{result.stderr}")


@pytest.fixture
def namespaces():
    if os.geteuid() != 0:
        pytest.fail(f"network namespaces need root (this test runs as uid {os.geteuid()})")
    suffix = f"{os.getpid()}"
    host, printer = f"zvpyh{suffix}", f"zvpyp{suffix}"
    made = []
    try:
        for ns in (host, printer):
            ip("netns", "add", ns)
            made.append(ns)
        ip("link", "add", f"vpyh{suffix}", "netns", host, "type", "veth", "peer", "name",
           f"vpyp{suffix}", "netns", printer)
        for ns, device, address in ((host, f"vpyh{suffix}", HOST_ADDRESS),
                                    (printer, f"vpyp{suffix}", PRINTER_ADDRESS)):
            ip("-n", ns, "addr", "add", f"{address}/24", "brd", "198.51.100.255", "dev", device)
            ip("-n", ns, "link", "set", "lo", "up")
            ip("-n", ns, "link", "set", device, "up")
            ip("-n", ns, "route", "add", "255.255.255.255/32", "dev", device)
        yield host, printer
    finally:
        for ns in made:
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)


def test_discover_finds_the_simulated_printer(namespaces, simulator):
    host, printer = namespaces
    binary = os.environ.get("ZORVANE_SIM", "")
    sim = simulator(["ip", "netns", "exec", printer, binary, "--bind", PRINTER_ADDRESS,
                     "--discovery", "--mac", "02:00:5A:56:00:42", "--name", "PY-TILL"],
                    wrap=True)
    assert sim.ready
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        [str(Path(zorvane.__file__).resolve().parents[1]), env.get("PYTHONPATH", "")])
    result = subprocess.run(["ip", "netns", "exec", host, sys.executable, "-c", SEARCH],
                            capture_output=True, text=True, env=env, timeout=300)
    assert result.returncode == 0, result.stderr
    answer = json.loads(result.stdout)
    assert answer["found"] == [{"mac": "02-00-5A-56-00-42", "address": PRINTER_ADDRESS,
                                "name": "PY-TILL", "local_address": HOST_ADDRESS}]
    assert answer["cancelled"] == 0
