"""Printer: one open port of the library, with receipt, status, page, label and firmware calls.

Every command method sends its command at once and returns the printer, so that calls chain:
``p.align(Align.CENTER).bold().text("CAFE\\n")``. A command the port did not take whole raises
the zorvane.Error of the library's failure code.
"""

from __future__ import annotations

import ctypes
import threading
from typing import TYPE_CHECKING, Any, Callable, Optional, Union

from . import _library
from ._callbacks import EVENTS, forget_handle, progress_trampoline
from ._library import lib, utf8, utf16
from ._text import TextEncoding, resolve
from .constants import (Align, Barcode, Binarization, Drawer, ErrorCode, QrLevel, Raster,
                        ReadableText)
from .errors import Error, last_error, make_error
from .images import ImageSource, image_argument
from .status import ReportedStatus, Status

if TYPE_CHECKING:
    from .label import Label
    from .page import Page

Progress = Callable[[str, Optional[float]], Any]


class Printer:
    """An open port. Use it as a context manager (it closes on exit, also on an exception), or
    call close(). Made by zorvane.open() and zorvane.memory()."""

    def __init__(self, handle: int, name: str, *, close_event: bool = True) -> None:
        self._handle: Optional[int] = handle
        self.name = name
        self._close_event = close_event  # the library announces this port's close
        self._lock = threading.Lock()

    # -- lifetime ---------------------------------------------------------------------------

    def __enter__(self) -> "Printer":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # noqa: BLE001 - nothing may escape from a finaliser
            pass

    def __repr__(self) -> str:
        state = "open" if self._handle else "closed"
        return f"<zorvane.Printer {self.name!r} {state}>"

    def close(self) -> None:
        """Closes the port; later calls raise zorvane.BadHandle. Closing twice does nothing."""
        with self._lock:
            handle, self._handle = self._handle, None
        if handle:
            lib.RB_Port_Close(handle)
            forget_handle(handle, keep_closed=self._close_event)

    @property
    def handle(self) -> int:
        """The library's handle, for calling the C functions directly."""
        if not self._handle:
            raise make_error(f"{self.name}: the printer is closed", ErrorCode.BAD_HANDLE, 0,
                             "the printer was closed")
        return self._handle

    @property
    def is_open(self) -> bool:
        """True while the port is open (a lost connection closes it by itself)."""
        return bool(self._handle) and bool(lib.RB_Port_IsOpened(self._handle))

    def _call(self, name: str, *args: Any) -> "Printer":
        if not _library.has(name):
            raise make_error(name, ErrorCode.NOT_SUPPORTED, 0,
                             f"the loaded libzorvane ({_library.path()}) has no {name}")
        if not getattr(lib, name)(self.handle, *args):
            raise last_error(name, ErrorCode.WRITE_FAILED)
        return self

    # -- raw bytes and the memory printer ---------------------------------------------------

    def write(self, data: bytes, timeout: float = 10.0) -> "Printer":
        """Sends `data` unchanged; raises unless the port took all of it within `timeout` s."""
        data = bytes(data)
        written = lib.RB_Port_Write(self.handle, data, len(data), _ms(timeout))
        if written != len(data):
            raise last_error("RB_Port_Write", ErrorCode.WRITE_FAILED)
        return self

    def read(self, size: int = 1024, timeout: float = 1.0) -> bytes:
        """Up to `size` received bytes, waiting at most `timeout` s (b"" when none came)."""
        buffer = ctypes.create_string_buffer(max(size, 1))
        count = lib.RB_Port_Read(self.handle, buffer, size, _ms(timeout))
        if count < 0:
            raise last_error("RB_Port_Read", ErrorCode.PORT_CLOSED)
        return buffer.raw[:count]

    @property
    def data(self) -> bytes:
        """Everything a memory printer collected (b"" for other ports)."""
        handle = self.handle
        length = lib.RB_Port_GetMemoryBufferDataLength(handle)
        pointer = lib.RB_Port_GetMemoryBufferDataPointer(handle)
        return ctypes.string_at(pointer, length) if pointer and length > 0 else b""

    def clear(self) -> "Printer":
        """Forgets what a memory printer collected."""
        return self._call("RB_Port_ClearMemoryBufferData")

    def set_write_timeout(self, seconds: float) -> "Printer":
        """How long a command may wait for a printer that stops reading."""
        return self._call("RB_Port_SetDefaultWriteTimeout", _ms(seconds))

    # -- text -------------------------------------------------------------------------------

    def text(self, text: str, encoding: TextEncoding = None) -> "Printer":
        """Prints `text` (a str; put "\\n" where a line ends).

        Without `encoding` the library chooses the first of its code pages that holds every
        character and selects it before the text; ASCII goes out as it is. With `encoding`:
        one of the printer's multi-byte encodings ("gbk", "big5", "euc-kr", "shift_jis",
        "utf-8"; select it on the printer with multi_byte()) or a code page ("cp858", 858,
        CodePage.PC858). A character the encoding lacks raises zorvane.ConversionFailed,
        naming it, and nothing is sent."""
        kind, value = resolve(encoding)
        if kind == "auto":
            if _library.has("RB_Pos_PrintTextInCodePage"):
                return self._call("RB_Pos_PrintTextInCodePage", utf8(text))
            if text.isascii():
                return self.write_text_bytes(utf8(text))
            raise make_error("text", ErrorCode.NOT_SUPPORTED, 0,
                             "this libzorvane cannot choose a code page; name an encoding")
        if kind == "code page":
            return self._call("RB_Pos_PrintTextInGivenCodePage", value, utf8(text))
        if _library.has(f"RB_Pos_PrintUTF8TextIn{value}"):
            return self._call(f"RB_Pos_PrintUTF8TextIn{value}", utf8(text))
        return self._call(f"RB_Pos_PrintTextIn{value}", utf16(text))

    def write_text_bytes(self, data: bytes) -> "Printer":
        """Sends bytes as text, unchanged, with the handle's write time-out."""
        data = bytes(data)
        return self._call("RB_Pos_PrintTextInBytes", data, len(data))

    def multi_byte(self, encoding: int) -> "Printer":
        """Switches the printer to multi-byte text in `encoding` (an Encoding)."""
        self._call("RB_Pos_SetMultiByteMode")
        return self._call("RB_Pos_SetMultiByteEncoding", int(encoding))

    def single_byte(self) -> "Printer":
        """Switches the printer back to single-byte text."""
        return self._call("RB_Pos_SetSingleByteMode")

    # -- formatting -------------------------------------------------------------------------

    def reset(self) -> "Printer":
        """Resets the printer's settings (1B 40)."""
        return self._call("RB_Pos_ResetPrinter")

    def align(self, alignment: Align) -> "Printer":
        """Aligns the lines that follow."""
        return self._call("RB_Pos_SetAlignment", int(alignment))

    def bold(self, on: bool = True) -> "Printer":
        return self._call("RB_Pos_SetTextBold", int(bool(on)))

    def underline(self, dots: int = 1) -> "Printer":
        """Underlines text `dots` thick (0 ends it; printers take 1 or 2)."""
        return self._call("RB_Pos_SetTextUnderline", dots)

    def size(self, width: int = 1, height: int = 1) -> "Printer":
        """Character size as multiples of the normal one, 1 to 8 each."""
        for value in (width, height):
            if not 1 <= value <= 8:
                raise ValueError(f"a character size multiple is 1 to 8, not {value}")
        return self._call("RB_Pos_SetTextScale", width - 1, height - 1)

    def font(self, font: int) -> "Printer":
        """Font of single-byte text (a Font)."""
        return self._call("RB_Pos_SetAsciiTextFontType", int(font))

    def inverse(self, on: bool = True) -> "Printer":
        """White text on black."""
        return self._call("RB_Pos_SetTextWhiteOnBlack", int(bool(on)))

    def upside_down(self, on: bool = True) -> "Printer":
        return self._call("RB_Pos_SetTextUpsideDown", int(bool(on)))

    def line_height(self, dots: int) -> "Printer":
        return self._call("RB_Pos_SetTextLineHeight", dots)

    def rule(self, start: int = 0, end: int = 383, thickness: int = 1) -> "Printer":
        """A horizontal line from dot `start` to dot `end`, `thickness` dots high."""
        return self._call("RB_Pos_PrintHorizontalLineSpecifyThickness", start, end, thickness)

    # -- symbols ----------------------------------------------------------------------------

    def barcode(self, kind: Barcode, data: str, *, height: Optional[int] = None,
                module_width: Optional[int] = None,
                readable_text: Optional[ReadableText] = None) -> "Printer":
        """A barcode the printer draws: `kind` a Barcode, `data` its text. `height` (dots),
        `module_width` (dots) and `readable_text` are sent first when given; the printer
        keeps them for later barcodes. For Code 128 with code sets chosen for you, see
        code128()."""
        self._barcode_settings(height, module_width, readable_text)
        return self._call("RB_Pos_PrintBarcode", int(kind), utf8(data))

    def code128(self, data: str, *, height: Optional[int] = None,
                module_width: Optional[int] = None,
                readable_text: Optional[ReadableText] = None) -> "Printer":
        """A Code 128 barcode whose code sets the library chooses (digits packed in pairs)."""
        self._barcode_settings(height, module_width, readable_text)
        return self._call("RB_Pos_PrintBarcode_Code128Auto", utf8(data))

    def _barcode_settings(self, height: Optional[int], module_width: Optional[int],
                          readable_text: Optional[ReadableText]) -> None:
        if height is not None:
            self._call("RB_Pos_SetBarcodeHeight", height)
        if module_width is not None:
            self._call("RB_Pos_SetBarcodeUnitWidth", module_width)
        if readable_text is not None:
            self._call("RB_Pos_SetBarcodeReadableTextPosition", int(readable_text))

    def qr(self, data: str, *, module_size: int = 6, level: QrLevel = QrLevel.M) -> "Printer":
        """A QR code the printer draws (the GS ( k commands): `module_size` dots per module,
        error-correction `level`."""
        return self._call("RB_Pos_PrintQRCodeUseEpsonCmd", module_size, int(level), utf8(data))

    # -- images -----------------------------------------------------------------------------

    def image(self, source: ImageSource, *, width: int = 0, height: int = 0,
              binarization: Binarization = Binarization.ERROR_DIFFUSION,
              raster: Raster = Raster.NONE) -> "Printer":
        """Prints a picture: a path, the bytes of an image file (PNG, JPEG, BMP, GIF, ...) or a
        PIL image. `width` and `height` in dots (0: from the other, keeping the proportions,
        or the picture's own); `binarization` turns grey into dots; `raster` is the command
        form (plain strips, run-length rows or JBIG strips)."""
        kind, value = image_argument(source)
        if kind == "path":
            return self._call("RB_Pos_PrintRasterImageFromFile", width, height, value,
                              int(binarization), int(raster))
        return self._call("RB_Pos_PrintRasterImageFromData", width, height, value, len(value),
                          int(binarization), int(raster))

    # -- paper and drawer -------------------------------------------------------------------

    def feed(self, lines: int = 1) -> "Printer":
        """Prints what is buffered and feeds `lines` lines."""
        return self._call("RB_Pos_FeedLine", lines)

    def feed_dots(self, dots: int) -> "Printer":
        return self._call("RB_Pos_FeedDot", dots)

    def cut(self, partial: bool = False) -> "Printer":
        """Cuts the paper (a half cut with partial=True)."""
        return self._call("RB_Pos_HalfCutPaper" if partial else "RB_Pos_FullCutPaper")

    def drawer(self, pin: Drawer = Drawer.PIN2, on_time: int = 50,
               off_time: int = 250) -> "Printer":
        """Opens the cash drawer: a pulse on `pin`, times in the printer's units (ESC/POS:
        2 ms), 0 to 255."""
        return self._call("RB_Pos_KickOutDrawer", int(pin), on_time, off_time)

    def beep(self, count: int = 1, duration_ms: int = 100) -> "Printer":
        return self._call("RB_Pos_Beep", count, duration_ms)

    # -- page and label mode ----------------------------------------------------------------

    def page(self, width: int, height: int, *, x: int = 0, y: int = 0,
             direction: int = 0) -> "Page":
        """Page mode as a context manager: elements are placed on a page of `width` x `height`
        dots and printed together when the block ends (dropped on an exception)."""
        from .page import Page
        return Page(self, x, y, width, height, direction)

    def label(self, width: int, height: int, *, x: int = 0, y: int = 0, rotation: int = 0,
              print_parameter: int = 1) -> "Label":
        """Label mode as a context manager: one label page of `width` x `height` dots,
        printed when the block ends."""
        from .label import Label
        return Label(self, x, y, width, height, rotation, print_parameter)

    # -- status -----------------------------------------------------------------------------

    def status(self, timeout: float = 2.0) -> Status:
        """Asks the printer for its real-time status (it must be able to answer: serial, USB or
        TCP). Raises zorvane.NoAnswer when no answer came within `timeout` seconds."""
        raw = lib.RB_Pos_QueryRTStatus(self.handle, _ms(timeout))
        if raw == 0:
            raise last_error("RB_Pos_QueryRTStatus", ErrorCode.NO_ANSWER)
        return Status.decode(raw)

    def reported_status(self) -> ReportedStatus:
        """The latest status report of a printer opened with status_reports=True."""
        error, info, when = ctypes.c_uint64(), ctypes.c_uint64(), ctypes.c_uint64()
        self._call("RB_Printer_GetPrinterStatusInfo", ctypes.byref(error), ctypes.byref(info),
                   ctypes.byref(when))
        return ReportedStatus(error.value, info.value, when.value)

    def wait_printed(self, timeout: float = 10.0) -> None:
        """Waits until the printer confirms that everything sent before was printed. Raises
        when it does not within `timeout` seconds, or reports that it is off-line or in
        error."""
        if not lib.RB_Pos_QueryPrintResult(self.handle, _ms(timeout)):
            raise last_error("RB_Pos_QueryPrintResult", ErrorCode.NO_ANSWER)

    def on(self, event: str, callback: Callable[..., Any]) -> Callable[..., Any]:
        """Calls `callback` on the library's threads for each event of this printer:
        "status" (error_status, info_status), "printed" (count), "received" (data),
        "closed" (). An exception in it is logged on the "zorvane" logger and goes no
        further. Returns the callback (for off())."""
        if event not in EVENTS:
            raise ValueError(f"no event {event!r}; one of {', '.join(EVENTS)}")
        EVENTS[event].add(self.handle, callback)
        return callback

    def off(self, event: str, callback: Callable[..., Any]) -> bool:
        """Stops calling `callback` for `event`; False when it was not registered."""
        if event not in EVENTS:
            raise ValueError(f"no event {event!r}; one of {', '.join(EVENTS)}")
        return EVENTS[event].remove(self.handle, callback)

    # -- firmware ---------------------------------------------------------------------------

    def identify(self, timeout: float = 1.0, retries: int = 3) -> str:
        """The identification text of the printer's firmware (the firmware protocol)."""
        reply = (ctypes.c_uint8 * 1024)()
        length = ctypes.c_int32(0)
        lib.RB_Proto_SetWorkEnabled(self.handle, 1)
        if not lib.RB_Proto_CommunicationTest(self.handle, 0xFF, _ms(timeout), _ms(timeout),
                                              len(reply), reply, ctypes.byref(length), retries):
            raise last_error("RB_Proto_CommunicationTest", ErrorCode.NO_ANSWER)
        return bytes(reply[:length.value]).decode("utf-8", "replace")

    def read_flash(self, address: int, length: int, *, progress: Optional[Progress] = None,
                   cancel: Optional[threading.Event] = None) -> bytes:
        """Reads `length` bytes of the printer's flash from `address`. `progress(operation,
        fraction)` is called before every block; setting `cancel` stops before the next one
        and raises zorvane.Cancelled."""
        buffer = (ctypes.c_uint8 * max(length, 1))()
        self._transfer("RB_Proto_ReadFlash", progress, cancel, address, buffer, length)
        return bytes(buffer[:length])

    def update(self, firmware: Union[str, bytes, Any], *, progress: Optional[Progress] = None,
               cancel: Optional[threading.Event] = None) -> None:
        """Downloads a firmware image (a path or the bytes) to the printer. `progress` and
        `cancel` as for read_flash()."""
        if isinstance(firmware, (bytes, bytearray, memoryview)):
            data = bytes(firmware)
        else:
            with open(firmware, "rb") as file:
                data = file.read()
        if not data:
            raise make_error("update", ErrorCode.BAD_DATA, 0, "the firmware image is empty")
        image = (ctypes.c_uint8 * len(data)).from_buffer_copy(data)
        self._transfer("RB_Proto_UpdateProgramFromData", progress, cancel, image, len(data))

    def _transfer(self, name: str, progress: Optional[Progress],
                  cancel: Optional[threading.Event], *args: Any) -> None:
        handle = self.handle
        flag = ctypes.c_int(0)
        callback = progress_trampoline(progress, cancel, flag)
        done = threading.Event()
        watcher = None
        if cancel is not None:
            # A cancel between two progress calls (a long wait for a reply) stops the
            # transfer through the work-enabled flag, which every wait of the library watches.
            def watch() -> None:
                while not done.is_set():
                    if cancel.wait(0.05):
                        flag.value = 1
                        lib.RB_Proto_SetWorkEnabled(handle, 0)
                        return
            watcher = threading.Thread(target=watch, name="zorvane-cancel", daemon=True)
            watcher.start()
        try:
            ok = getattr(lib, name)(handle, *args, ctypes.byref(flag), callback, None)
            failure = None if ok else last_error(name, ErrorCode.NO_ANSWER)
        finally:
            done.set()
            if watcher is not None:
                watcher.join()
        if failure is not None:
            if cancel is not None and cancel.is_set():
                raise make_error(name, ErrorCode.CANCELLED, 0, "cancelled by the caller")
            raise failure


def _ms(seconds: float) -> int:
    """Seconds as the library's unsigned milliseconds."""
    if seconds < 0:
        raise ValueError("a time-out cannot be negative")
    return min(int(seconds * 1000), 0xFFFFFFFF)


__all__ = ["Printer", "Progress", "Error"]
