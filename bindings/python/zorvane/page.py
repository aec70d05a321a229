"""Page mode: elements placed on a page area and printed together."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

from ._library import lib, utf8, utf16
from .constants import Barcode, Binarization, ErrorCode, QrLevel
from .errors import make_error
from .images import ImageSource, image_argument

if TYPE_CHECKING:
    from .printer import Printer


class Page:
    """A page of the printer's page mode. Entering selects page mode, sets the area and the
    direction; leaving prints the page and returns to standard mode, or, on an exception,
    clears the page unprinted. Positions are dots, or a PagePosition (START, CENTER, END) that
    the library resolves from the element's measured size."""

    def __init__(self, printer: "Printer", x: int, y: int, width: int, height: int,
                 direction: int) -> None:
        self.printer = printer
        self._area = (x, y, width, height)
        self._direction = int(direction)

    def __enter__(self) -> "Page":
        self.printer._call("RB_Page_SelectPageMode")
        self.printer._call("RB_Page_SetPageArea", *self._area)
        self.printer._call("RB_Page_SetPageDrawDirection", self._direction)
        return self

    def __exit__(self, exc_type: Any, *_: Any) -> None:
        if exc_type is None:
            self.printer._call("RB_Page_PrintPage")
            self.printer._call("RB_Page_ExitPageMode")
            return
        # The block failed: leave page mode without printing, and let its exception go on.
        handle = self.printer._handle
        if handle:
            lib.RB_Page_ClearPage(handle)
            lib.RB_Page_ExitPageMode(handle)

    def text(self, x: int, y: int, text: str, *, utf8_printer: bool = False) -> "Page":
        """Text at (x, y). ASCII goes as it is; with utf8_printer=True the text is sent as
        UTF-8 (for a printer switched to UTF-8 with multi_byte(Encoding.UTF8))."""
        if utf8_printer:
            self.printer._call("RB_Page_DrawTextInUTF8", int(x), int(y), utf16(text))
        elif text.isascii():
            self.printer._call("RB_Page_DrawText", int(x), int(y), utf8(text))
        else:
            raise make_error("page text", ErrorCode.CONVERSION_FAILED, 0,
                             "page text is ASCII, or UTF-8 for a printer in UTF-8 mode "
                             "(utf8_printer=True)")
        return self

    def barcode(self, x: int, y: int, kind: Barcode, data: str) -> "Page":
        self.printer._call("RB_Page_DrawBarcode", int(x), int(y), int(kind), utf8(data))
        return self

    def qr(self, x: int, y: int, data: str, *, version: int = 0,
           level: QrLevel = QrLevel.M) -> "Page":
        """A QR code, measured at `version` (0: the smallest that holds the data)."""
        self.printer._call("RB_Page_DrawQRCode", int(x), int(y), version, int(level),
                           utf8(data))
        return self

    def image(self, x: int, y: int, source: ImageSource, *, width: int = 0, height: int = 0,
              binarization: Binarization = Binarization.ERROR_DIFFUSION) -> "Page":
        kind, value = image_argument(source)
        if kind == "path":
            self.printer._call("RB_Page_DrawRasterImageFromFile", int(x), int(y), width, height,
                               value, int(binarization))
        else:
            self.printer._call("RB_Page_DrawRasterImageFromData", int(x), int(y), width, height,
                               value, len(value), int(binarization))
        return self

    def rect(self, x: int, y: int, width: int, height: int, colour: int = 1) -> "Page":
        self.printer._call("RB_Page_DrawRect", int(x), int(y), width, height, colour)
        return self

    def box(self, x: int, y: int, width: int, height: int, border: int = 1,
            colour: int = 1) -> "Page":
        self.printer._call("RB_Page_DrawBox", int(x), int(y), width, height, border, colour)
        return self


__all__ = ["Page"]
