"""The binding against the printer simulator: a pseudo-terminal and TCP."""

from __future__ import annotations

import logging
import threading

import pytest

import zorvane
from conftest import wait_until
from zorvane import Align, Paper


def receipt(p: zorvane.Printer) -> None:
    p.reset().align(Align.CENTER).size(2, 2).text("ZORVANE CAFE\n").size()
    p.align(Align.LEFT).text("Espresso      2.20\n").qr("https://example.com/r/1")
    p.feed(3).cut()


def test_a_receipt_over_tcp_reaches_the_printer_byte_for_byte(simulator, tmp_path):
    record = tmp_path / "received.bin"
    sim = simulator(["--tcp", "0", "--record", str(record)])
    address = sim.ready_value("tcp")
    with zorvane.memory() as expected:
        receipt(expected)
        with zorvane.open(f"tcp:{address}") as p:
            receipt(p)
            p.wait_printed(timeout=20)
        wait_until(lambda: record.exists() and record.stat().st_size >= len(expected.data),
                   "the simulator to record the receipt")
        # The print-result request of wait_printed() follows the receipt.
        assert record.read_bytes()[:len(expected.data)] == expected.data


def test_a_receipt_over_the_serial_line_is_confirmed_printed(pty_printer):
    sim, link = pty_printer
    with zorvane.open(f"serial:{link}", baud=9600) as p:
        receipt(p)
        p.wait_printed(timeout=20)
        assert p.status().online


def test_status_follows_the_paper(pty_printer, tmp_path):
    sim, link = pty_printer
    control = tmp_path / "control"
    with zorvane.open(f"serial:{link}") as p:
        status = p.status()
        assert (status.online, status.paper, status.cover_open) == (True, Paper.OK, False)

        control.write_text("paper-out\n")
        sim.wait_for("media paper-out")
        status = p.status()
        assert not status.online and status.paper is Paper.OUT and not status.cover_open
        p.text("lost\n")
        with pytest.raises(zorvane.Error):
            p.wait_printed(timeout=1.5)

        control.write_text("paper-in\ncover-open\n")
        sim.wait_for("media cover-open")
        status = p.status()
        assert not status.online and status.cover_open and status.paper is Paper.OK

        control.write_text("cover-closed\n")
        sim.wait_for("media cover-closed")
        assert p.status().online


def test_status_of_a_port_that_cannot_answer_raises():
    with zorvane.memory() as p, pytest.raises(zorvane.Error):
        p.status(timeout=0.2)


def test_a_callback_that_raises_does_not_break_the_port(simulator, tmp_path, caplog):
    sim = simulator(["--link", str(tmp_path / "printer"), "--status-interval", "50"])
    link = sim.ready_value("link")
    calls = []
    later = threading.Event()

    def broken(error_status, info_status):
        calls.append((error_status, info_status))
        raise RuntimeError("a broken status handler")

    def counting(error_status, info_status):
        if len(calls) >= 3:
            later.set()

    with caplog.at_level(logging.ERROR, logger="zorvane"):
        with zorvane.open(f"serial:{link}", status_reports=True) as p:
            p.on("status", broken)
            p.on("status", counting)
            assert later.wait(30), "status reports stopped after the handler raised"
            assert p.off("status", broken) and not p.off("status", broken)
            receipt(p)
            p.wait_printed(timeout=20)
            assert p.reported_status().time_ms > 0
            assert p.is_open
    assert any("a broken status handler" in (r.exc_text or "") for r in caplog.records)


def test_the_closed_event_and_a_lost_connection(simulator, tmp_path):
    sim = simulator(["--tcp", "0"])
    closed = threading.Event()
    p = zorvane.open(f"tcp:{sim.ready_value('tcp')}")
    p.on("closed", closed.set)
    sim.stop()  # the printer goes away
    assert closed.wait(30), "no closed event after the simulator stopped"
    assert not p.is_open
    with pytest.raises(zorvane.Error):
        p.text("x\n").feed()
    p.close()


def test_received_bytes_reach_a_callback_and_stop_after_off(pty_printer):
    sim, link = pty_printer
    chunks = []
    arrived = threading.Event()

    def on_received(data):
        chunks.append(data)
        if sum(len(chunk) for chunk in chunks) >= 4:
            arrived.set()

    with zorvane.open(f"serial:{link}") as p:
        p.on("received", on_received)
        status = p.status()
        assert arrived.wait(30), "no received event for the status answer"
        assert b"".join(chunks)[-4:] == status.raw.to_bytes(4, "little")
        assert p.off("received", on_received)
        with pytest.raises(ValueError):
            p.on("no-such-event", on_received)
