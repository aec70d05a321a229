"""The library's diagnostic channel, received in Python.

Without a handler the library is silent (or writes to stderr with ZORVANE_DEBUG=1).
set_diagnostics_handler() sends every line to a Python callable instead; log_diagnostics()
sends them to the "zorvane.library" logger at DEBUG level. Needs a library with
RB_Library_SetDebugHandler.
"""

from __future__ import annotations

import logging
import threading
from typing import Any, Callable, Optional

from . import _library
from ._callbacks import guarded
from ._library import lib
from .constants import ErrorCode
from .errors import make_error

_lock = threading.Lock()
# The C handler currently set; kept here so that it lives while the library may call it, and
# afterwards too (a line may be delivered while it is replaced).
_installed: list = []


def set_diagnostics_handler(handler: Optional[Callable[[str], Any]]) -> None:
    """Calls `handler(line)` (without its line end) for every diagnostic line, on whichever
    thread made it; None restores the library's default."""
    if not _library.has("RB_Library_SetDebugHandler"):
        raise make_error("set_diagnostics_handler", ErrorCode.NOT_SUPPORTED, 0,
                         f"the loaded libzorvane ({_library.path()}) has no debug handler")
    with _lock:
        if handler is None:
            lib.RB_Library_SetDebugHandler(_library.DEBUG_HANDLER(), None)
            return

        def on_line(line: bytes, _user: Any) -> None:
            guarded("diagnostics", handler, (line or b"").decode("utf-8", "replace").rstrip())

        trampoline = _library.DEBUG_HANDLER(on_line)
        if not lib.RB_Library_SetDebugHandler(trampoline, None):
            raise make_error("RB_Library_SetDebugHandler", ErrorCode.OUT_OF_MEMORY, 0,
                             "the library could not take the handler")
        _installed.append(trampoline)


def log_diagnostics(logger: str = "zorvane.library") -> None:
    """Sends the library's diagnostic lines to `logger` at DEBUG level."""
    target = logging.getLogger(logger)
    set_diagnostics_handler(target.debug)


__all__ = ["set_diagnostics_handler", "log_diagnostics"]
