"""Calling Python from the library's threads safely.

The library's event lists are process-wide. The binding adds one C trampoline per event kind,
the first time a printer asks for that kind, and never removes it: the ctypes function objects
live in this module for as long as the library may call them, so they can never be freed while
registered. Each trampoline looks up the Python callbacks of the handle the event is for.

A Python exception must not cross into the library: `guarded` catches it, reports it on the
"zorvane" logger (with its traceback) and lets the C callback return normally.
"""

from __future__ import annotations

import ctypes
import logging
import threading
from typing import Any, Callable, Dict, List

from . import _library
from ._library import lib

log = logging.getLogger("zorvane")


def guarded(what: str, function: Callable[..., Any], *args: Any) -> Any:
    """Calls `function(*args)`; an exception is logged and None returned instead."""
    try:
        return function(*args)
    except BaseException:  # noqa: B902 - nothing may escape into the library's thread
        log.exception("a Python callback for %s raised; the library goes on", what)
        return None


class _EventKind:
    """One process-wide event list of the library, dispatched to callbacks by handle."""

    def __init__(self, name: str, add: str, prototype: Any, convert: Callable[..., tuple],
                 last: bool = False):
        self.name = name
        self._last = last  # the handle's last event: its callbacks are dropped after it
        self._add = add
        self._prototype = prototype
        self._convert = convert
        self._lock = threading.Lock()
        self._callbacks: Dict[int, List[Callable[..., Any]]] = {}
        self._trampoline = None

    def _dispatch(self, handle: Any, *args: Any) -> None:
        # Runs on a library thread; everything in it is guarded.
        try:
            key = handle or 0
            with self._lock:
                if self._last:
                    callbacks = self._callbacks.pop(key, [])
                else:
                    callbacks = list(self._callbacks.get(key, ()))
            if not callbacks:
                return
            values = self._convert(*args[:-1])
        except BaseException:  # noqa: B902
            log.exception("dispatching the %s event failed", self.name)
            return
        for callback in callbacks:
            guarded(self.name, callback, *values)

    def _install(self) -> None:
        if self._trampoline is not None:
            return
        if not _library.has(self._add):
            raise RuntimeError(f"the library has no {self._add}")
        trampoline = self._prototype(self._dispatch)
        if not getattr(lib, self._add)(trampoline, None):
            raise RuntimeError(f"{self._add} refused the binding's handler")
        self._trampoline = trampoline  # kept for the life of the process

    def add(self, handle: int, callback: Callable[..., Any]) -> None:
        with self._lock:
            self._install()
            self._callbacks.setdefault(handle, []).append(callback)

    def remove(self, handle: int, callback: Callable[..., Any]) -> bool:
        with self._lock:
            callbacks = self._callbacks.get(handle, [])
            if callback not in callbacks:
                return False
            callbacks.remove(callback)
            if not callbacks:
                del self._callbacks[handle]
            return True

    def forget(self, handle: int) -> None:
        with self._lock:
            self._callbacks.pop(handle, None)


def _received(data: Any, count: int) -> tuple:
    return (ctypes.string_at(data, count) if count > 0 else b"",)


EVENTS = {
    "status": _EventKind("status", "RB_Printer_AddOnPrinterStatusEvent",
                         _library.PRINTER_STATUS_EVENT, lambda error, info: (error, info)),
    "printed": _EventKind("printed", "RB_Printer_AddOnPrinterPrintedEvent",
                          _library.PRINTER_COUNT_EVENT, lambda count: (count,)),
    "received": _EventKind("received", "RB_Port_AddOnPortReceivedEvent",
                           _library.PORT_RECEIVED_EVENT, _received),
    "closed": _EventKind("closed", "RB_Port_AddOnPortClosedEvent", _library.PORT_CLOSED_EVENT,
                         lambda: (), last=True),
}


def forget_handle(handle: int, keep_closed: bool) -> None:
    """Drops the callbacks of a closed handle (handle values are never given out again); with
    `keep_closed` those of its closed event stay until that event has run."""
    for kind in EVENTS.values():
        if not (keep_closed and kind.name == "closed"):
            kind.forget(handle)


def progress_trampoline(progress: Any, cancel: Any, flag: ctypes.c_int) -> Any:
    """A C progress callback for the firmware calls: it passes the fraction done (0.0 to 1.0,
    or None for "Canceled") to `progress`, and sets `flag` (the call's cancel flag) once the
    `cancel` event is set; it runs on the calling thread before every block."""

    def on_progress(operation: bytes, text: bytes, _private: Any) -> None:
        try:
            if cancel is not None and cancel.is_set():
                flag.value = 1
            if progress is None:
                return
            word = (text or b"").decode("ascii", "replace")
            fraction = float(word.rstrip("%")) / 100.0 if word.endswith("%") else None
            progress((operation or b"").decode("ascii", "replace"), fraction)
        except BaseException:  # noqa: B902
            log.exception("a Python progress callback raised; the transfer goes on")

    return _library.PROGRESS_CALLBACK(on_progress)


__all__ = ["EVENTS", "guarded", "forget_handle", "progress_trampoline"]
