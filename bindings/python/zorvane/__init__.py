"""zorvane for Python: receipt and label printers through libzorvane.

    import zorvane
    with zorvane.open("tcp:192.0.2.7") as p:
        p.align(zorvane.Align.CENTER).size(2, 2).text("ZORVANE CAFE\n").size()
        p.text("Café crème  3,50 €\n").qr("https://example.com/r/1").feed(3).cut()

Every failure raises zorvane.Error (a subclass per failure code: ConnectionLost, Timeout,
NotSupported, ...), carrying the library's code, the system's error number and its text.
"""

from __future__ import annotations

from . import _library
from .constants import (Align, Barcode, Binarization, CodePage, Drawer, Encoding, ErrorCode,
                        Flow, Font, LabelImage, PageDirection, PagePosition, Parity,
                        PixelFormat, QrLevel, Raster, ReadableText, StopBits, SymbolBarcode,
                        SymbolQrLevel)
from .diagnostics import log_diagnostics, set_diagnostics_handler
from .discovery import FoundPrinter, discover
from .errors import (AccessDenied, BadArgument, BadData, BadHandle, BadReply, Busy, Cancelled,
                     ConnectionLost, ConnectionRefused, ConversionFailed, Error, InternalError,
                     LimitReached, NoAnswer, NotFound, NotSupported, OutOfMemory, PortClosed,
                     PrinterNotReady, SystemFailure, Timeout, WriteFailed)
from .label import Label
from .page import Page
from .ports import memory, open  # noqa: A004 - zorvane.open is the package's entry point
from .printer import Printer
from .status import Paper, ReportedStatus, Status

__version__ = "1.0.7"


def library_version() -> str:
    """The loaded library's version text ("1.0.7.20210716.01")."""
    return (_library.lib.RB_Library_Version() or b"").decode("ascii", "replace")


def library_path() -> str:
    """Where the loaded library came from."""
    return _library.path()


__all__ = ["open", "memory", "discover", "set_diagnostics_handler", "log_diagnostics",
           "Printer", "Page", "Label", "Status", "Paper",
           "ReportedStatus", "FoundPrinter", "Error", "library_version", "library_path",
           "Align", "Barcode", "Binarization", "CodePage", "Drawer", "Encoding", "ErrorCode",
           "Flow", "Font", "LabelImage", "PageDirection", "PagePosition", "Parity",
           "PixelFormat", "QrLevel", "Raster", "ReadableText", "StopBits", "SymbolBarcode",
           "SymbolQrLevel"]
__all__ += ["AccessDenied", "BadArgument", "BadData", "BadHandle", "BadReply", "Busy",
            "Cancelled", "ConnectionLost", "ConnectionRefused", "ConversionFailed",
            "InternalError", "LimitReached", "NoAnswer", "NotFound", "NotSupported",
            "OutOfMemory", "PortClosed", "PrinterNotReady", "SystemFailure", "Timeout",
            "WriteFailed"]
