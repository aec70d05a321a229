"""Opening printers by address: zorvane.open() and zorvane.memory()."""

from __future__ import annotations

from typing import Optional

from ._library import lib, utf8
from .constants import ErrorCode, Flow, Parity, StopBits
from .errors import last_error, make_error
from .printer import Printer, _ms

DEFAULT_TCP_PORT = 9100


def memory(capacity: int = 1 << 20) -> Printer:
    """A printer that collects everything sent to it in memory (read it with .data)."""
    handle = lib.RB_Port_OpenMemoryBuffer(capacity)
    if not handle:
        raise last_error("RB_Port_OpenMemoryBuffer", ErrorCode.BAD_ARGUMENT)
    return Printer(handle, "memory", close_event=False)


def open(address: str, *, baud: int = 9600, data_bits: int = 8,
         parity: Parity = Parity.NONE, stop_bits: StopBits = StopBits.ONE,
         flow: Flow = Flow.NONE, status_reports: bool = False, firmware: bool = False,
         timeout: float = 5.0, local_address: Optional[str] = None,
         write_timeout: Optional[float] = 10.0) -> Printer:
    """Opens a printer.

    `address` is one of:
        "tcp:HOST[:PORT]"   a network printer (port 9100 when left out); `timeout` limits the
                            connection attempt, `local_address` picks the local side
        "serial:DEVICE"     a serial line ("serial:/dev/ttyUSB0" or "serial:ttyUSB0") at
                            `baud` with `data_bits`, `parity`, `stop_bits` and `flow`
        "usb:NAME"          a USB printer: its device path, "VID:0x0483,PID:0x5720" or its
                            product and serial-number strings
        "parallel:DEVICE"   a parallel port ("parallel:/dev/lp0"), write only
        "file:PATH"         a file that everything is appended to
        "udp:HOST:PORT"     the firmware protocol over UDP
        "memory"            a memory printer (see memory())

    With `status_reports` the printer is expected to send status reports (serial, TCP, USB).
    With `firmware` a serial or USB printer is opened for the firmware protocol (update(),
    read_flash(), identify()). `write_timeout` (seconds) bounds how long a command waits for
    a printer that stops reading; None keeps the library's hour.
    """
    scheme, _, rest = address.partition(":")
    scheme = scheme.lower()
    reports = 1 if status_reports else 0
    if scheme == "memory" and not rest:
        return memory()
    if not rest:
        raise make_error(f"open {address!r}", ErrorCode.BAD_ARGUMENT, 0,
                         "an address is SCHEME:WHERE (tcp:, serial:, usb:, parallel:, file:, "
                         "udp:)")
    if scheme == "tcp":
        host, port = _host_port(rest, DEFAULT_TCP_PORT)
        handle = lib.RB_Port_OpenTcp(utf8(local_address or ""), utf8(host), port, _ms(timeout),
                                     reports)
        call = "RB_Port_OpenTcp"
    elif scheme == "udp":
        host, port = _host_port(rest, None)
        handle = lib.RB_Proto_OpenUdp(utf8(local_address or ""), 0, utf8(host), port)
        call = "RB_Proto_OpenUdp"
    elif scheme == "serial":
        if firmware:
            handle = lib.RB_Proto_OpenCom(utf8(rest), baud, data_bits, int(parity),
                                          int(stop_bits))
            call = "RB_Proto_OpenCom"
        else:
            handle = lib.RB_Port_OpenCom(utf8(rest), baud, data_bits, int(parity),
                                         int(stop_bits), int(flow), reports)
            call = "RB_Port_OpenCom"
    elif scheme == "usb":
        if firmware:
            handle, call = lib.RB_Proto_OpenUsb(utf8(rest)), "RB_Proto_OpenUsb"
        else:
            handle, call = lib.RB_Port_OpenUsb(utf8(rest), reports), "RB_Port_OpenUsb"
    elif scheme in ("parallel", "lpt"):
        handle, call = lib.RB_Port_OpenLpt(utf8(rest)), "RB_Port_OpenLpt"
    elif scheme == "file":
        handle, call = lib.RB_Port_OpenFile(utf8(rest)), "RB_Port_OpenFile"
    else:
        raise make_error(f"open {address!r}", ErrorCode.BAD_ARGUMENT, 0,
                         f"unknown kind of port {scheme!r}")
    if not handle:
        raise last_error(f"{call} ({address})", ErrorCode.NOT_FOUND)
    # Only the RB_Port_Open* ports other than memory announce their close.
    printer = Printer(handle, address, close_event=call.startswith("RB_Port_"))
    if write_timeout is not None:
        printer.set_write_timeout(write_timeout)
    return printer


def _host_port(text: str, default: Optional[int]) -> tuple:
    host, colon, port = text.rpartition(":")
    if not colon:
        host, port = text, ""
    if not port:
        if default is None:
            raise make_error(f"open {text!r}", ErrorCode.BAD_ARGUMENT, 0, "the port is missing")
        return host, default
    if not port.isdigit() or not 1 <= int(port) <= 65535:
        raise make_error(f"open {text!r}", ErrorCode.BAD_ARGUMENT, 0, f"bad port {port!r}")
    return host, int(port)


__all__ = ["open", "memory"]
