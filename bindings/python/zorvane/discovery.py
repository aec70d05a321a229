"""Finding network printers: zorvane.discover()."""

from __future__ import annotations

import ctypes
import queue
import threading
from dataclasses import dataclass
from typing import Iterator, Optional

from . import _library
from ._callbacks import guarded
from ._library import lib


@dataclass(frozen=True)
class FoundPrinter:
    """A printer that answered a search.

    Attributes:
        mac: its MAC address, "AA-BB-CC-DD-EE-FF".
        address: its IPv4 address.
        name: its name (its address when it has none).
        local_address: the local address the answered search went out from.
    """
    mac: str
    address: str
    name: str
    local_address: str

    def open_address(self, port: int = 9100) -> str:
        """The address for zorvane.open()."""
        return f"tcp:{self.address}:{port}"


def discover(timeout: float = 3.0,
             cancel: Optional[threading.Event] = None) -> Iterator[FoundPrinter]:
    """Searches the local networks for printers by broadcast and yields each printer once, as
    its answer comes, for about `timeout` seconds (whole seconds, at least one); a printer
    that gives no name is yielded when the search ends, its address as its name. Setting
    `cancel`, or leaving the loop early, ends the search. Broadcasts reach every network this
    machine is on: run it only where that is wanted."""
    found: "queue.Queue[Optional[FoundPrinter]]" = queue.Queue()
    stop = ctypes.c_int32(0)

    def on_found(local: bytes, mac: bytes, ip: bytes, name: bytes, _private: object) -> None:
        def put() -> None:
            found.put(FoundPrinter(*(part.decode("utf-8", "replace")
                                     for part in (mac, ip, name, local))))
        guarded("discovery", put)

    callback = _library.NET_PRINTER_FOUND(on_found)  # alive until the search has ended

    def search() -> None:
        try:
            lib.RB_Port_EnumNetPrinter(max(int(timeout * 1000), 0), ctypes.byref(stop),
                                       callback, None)
        finally:
            found.put(None)

    worker = threading.Thread(target=search, name="zorvane-discover", daemon=True)
    worker.start()
    # One of the two kinds of search answer carries no name (the library then gives the
    # address as the name): such a printer is held back until its named answer comes, or
    # until the search ends.
    yielded = set()
    unnamed = {}
    try:
        while True:
            if cancel is not None and cancel.is_set():
                return  # the finally clause stops the search
            try:
                item = found.get(timeout=0.05)
            except queue.Empty:
                continue
            if item is None:
                break
            if item.mac in yielded:
                continue
            if item.name == item.address:
                unnamed.setdefault(item.mac, item)
                continue
            yielded.add(item.mac)
            unnamed.pop(item.mac, None)
            yield item
        for item in unnamed.values():
            yield item
    finally:
        stop.value = 1
        worker.join()


__all__ = ["FoundPrinter", "discover"]
