"""zorvane.Error and its subclasses, one per failure code of the library.

A failed call raises the subclass of its failure code, carrying the code, the system's error
number behind it and the library's one-line text. A library without failure codes (older
than the codes) gives only the text; the error is then a plain zorvane.Error with code None.
"""

from __future__ import annotations

from typing import Dict, Optional, Type

from . import _library
from ._library import lib
from .constants import ErrorCode


class Error(Exception):
    """A call of the library failed.

    Attributes:
        code: the library's failure code (None when the library has no codes).
        os_error: the system's error number behind the failure (errno), 0 when none.
        text: the library's own account of the failure ("" when it gave none).
    """

    def __init__(self, message: str, code: Optional[ErrorCode] = None, os_error: int = 0,
                 text: str = "") -> None:
        super().__init__(message)
        self.code = code
        self.os_error = os_error
        self.text = text


class BadArgument(Error, ValueError):
    """An argument was refused before anything was done."""


class BadHandle(Error):
    """The printer was closed, or its handle was never valid."""


class ConnectionLost(Error):
    """The port closed by itself (device gone, peer closed): open it again to go on."""


class Timeout(Error):
    """A write or a connection attempt ran out of time."""


class WriteFailed(Error):
    """The port refused a write or took only part of it."""


class NotSupported(Error):
    """Not possible on this port, platform or library build."""


class NoAnswer(Error):
    """The printer did not answer in time."""


class BadReply(Error):
    """The printer answered, but not as expected."""


class ConversionFailed(Error):
    """A text or image cannot be converted for the printer."""


class OutOfMemory(Error):
    """The library ran out of memory."""


class SystemFailure(Error):
    """Another failure of the system: see os_error."""


class NotFound(Error):
    """No such device, file or host."""


class AccessDenied(Error):
    """The system denied access to the device or file."""


class Busy(Error):
    """Another program holds the device."""


class ConnectionRefused(Error):
    """The printer refused the connection."""


class Cancelled(Error):
    """Cancelled by the caller."""


class BadData(Error):
    """Data that cannot be used: not an image, truncated, too large, an empty file."""


class PortClosed(Error):
    """The port is closed (also when it was closed during the call)."""


class LimitReached(Error):
    """A fixed limit of the library, such as 100 open ports."""


class InternalError(Error):
    """A fault of the library itself."""


class PrinterNotReady(Error):
    """The printer reports that it is off-line or in error."""


_BY_CODE: Dict[ErrorCode, Type[Error]] = {
    ErrorCode.BAD_ARGUMENT: BadArgument,
    ErrorCode.BAD_HANDLE: BadHandle,
    ErrorCode.CONNECTION_LOST: ConnectionLost,
    ErrorCode.TIMEOUT: Timeout,
    ErrorCode.WRITE_FAILED: WriteFailed,
    ErrorCode.NOT_SUPPORTED: NotSupported,
    ErrorCode.NO_ANSWER: NoAnswer,
    ErrorCode.BAD_REPLY: BadReply,
    ErrorCode.CONVERSION_FAILED: ConversionFailed,
    ErrorCode.OUT_OF_MEMORY: OutOfMemory,
    ErrorCode.OS: SystemFailure,
    ErrorCode.NOT_FOUND: NotFound,
    ErrorCode.ACCESS_DENIED: AccessDenied,
    ErrorCode.BUSY: Busy,
    ErrorCode.CONNECTION_REFUSED: ConnectionRefused,
    ErrorCode.CANCELLED: Cancelled,
    ErrorCode.BAD_DATA: BadData,
    ErrorCode.PORT_CLOSED: PortClosed,
    ErrorCode.LIMIT_REACHED: LimitReached,
    ErrorCode.INTERNAL: InternalError,
    ErrorCode.PRINTER_NOT_READY: PrinterNotReady,
}


def error_class(code: Optional[ErrorCode]) -> Type[Error]:
    """The exception class of a failure code."""
    return _BY_CODE.get(code, Error) if code is not None else Error


def make_error(what: str, code: Optional[ErrorCode], os_error: int, text: str) -> Error:
    """The exception for a failure of `what` with the library's code, OS error and text."""
    message = f"{what} failed"
    if text:
        message += f": {text}"
    if code is not None:
        message += f" [{code.name}]"
    return error_class(code)(message, code, os_error, text)


def last_error(what: str, fallback: Optional[ErrorCode] = None) -> Error:
    """The exception for the library call `what` that just failed on this thread, from the
    library's last failure. Must run right after that call: any other call clears it.
    `fallback` is the code to use when the library has codes but gave none (a call that
    reports some failures only through its result). A library without codes gives a plain
    Error with code None: the binding does not guess a kind from the text."""
    text = (lib.RB_Library_GetLastErrorText() or b"").decode("utf-8", "replace")
    if not _library.has("RB_Library_GetLastErrorCode"):
        return make_error(what, None, 0, text)
    raw = lib.RB_Library_GetLastErrorCode()
    os_error = lib.RB_Library_GetLastOsError()
    try:
        code: Optional[ErrorCode] = ErrorCode(raw)
    except ValueError:
        code = ErrorCode.INTERNAL  # a code newer than this binding
    if code == ErrorCode.NONE:
        code = fallback
    return make_error(what, code, os_error, text)


__all__ = ["Error"] + [cls.__name__ for cls in _BY_CODE.values()]
