"""Firmware update and flash reading through the binding, against the simulator."""

from __future__ import annotations

import threading

import pytest

import zorvane


def image(size: int) -> bytes:
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size))


def test_an_update_reports_progress_and_reaches_the_printer(pty_printer, tmp_path):
    sim, link = pty_printer
    firmware = image(20 * 1024)
    steps = []
    with zorvane.open(f"serial:{link}", firmware=True, baud=9600) as p:
        assert p.identify()
        p.update(firmware, progress=lambda operation, done: steps.append((operation, done)))
    sim.wait_for("program")
    assert (tmp_path / "program.bin").read_bytes() == firmware
    fractions = [done for operation, done in steps]
    assert {operation for operation, _ in steps} == {"WriteData"}
    assert fractions == sorted(fractions) and fractions[0] == 0.0 and fractions[-1] == 1.0


def test_a_cancelled_update_raises_and_stops(pty_printer, tmp_path):
    sim, link = pty_printer
    cancel = threading.Event()
    steps = []

    def progress(operation, done):
        steps.append(done)
        if done is not None and done >= 0.25:
            cancel.set()

    with zorvane.open(f"serial:{link}", firmware=True) as p:
        with pytest.raises(zorvane.Cancelled):
            p.update(image(40 * 1024), progress=progress, cancel=cancel)
        assert max(d for d in steps if d is not None) < 1.0
        # The port still works after the cancel.
        assert p.identify()
    assert not (tmp_path / "program.bin").exists()


def test_a_progress_callback_that_raises_does_not_stop_the_read(pty_printer, caplog):
    sim, link = pty_printer

    def broken(operation, done):
        raise ValueError("a broken progress bar")

    with zorvane.open(f"serial:{link}", firmware=True) as p:
        flash = p.read_flash(0, 1024, progress=broken)
        again = p.read_flash(0, 1024)
    assert len(flash) == 1024 and flash == again
    assert any("a broken progress bar" in (r.exc_text or "") for r in caplog.records)


def test_the_firmware_protocol_over_udp(simulator, pty_printer):
    _, link = pty_printer
    sim = simulator(["--udp", "0"])
    with zorvane.open(f"udp:{sim.ready_value('udp')}") as over_udp, \
            zorvane.open(f"serial:{link}", firmware=True) as over_serial:
        assert over_udp.identify() == over_serial.identify()
        assert over_udp.read_flash(0x100, 600) == over_serial.read_flash(0x100, 600)
