"""Label mode: one page of the label printer's own commands."""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Sequence

from ._library import lib, utf8, utf16
from .constants import Binarization, LabelImage, ReadableText
from .images import ImageSource, image_argument

if TYPE_CHECKING:
    from .printer import Printer


class Label:
    """A label page. Entering switches label mode on and begins the page; leaving prints it
    and switches label mode off (on an exception only the latter). The numeric parameters
    are the label printer's own and are passed through unchanged."""

    def __init__(self, printer: "Printer", x: int, y: int, width: int, height: int,
                 rotation: int, print_parameter: int) -> None:
        self.printer = printer
        self._page = (x, y, width, height, rotation)
        self._print_parameter = print_parameter

    def __enter__(self) -> "Label":
        self.printer._call("RB_Label_EnableLabelMode")
        self.printer._call("RB_Label_PageBegin", *self._page)
        return self

    def __exit__(self, exc_type: Any, *_: Any) -> None:
        if exc_type is None:
            self.printer._call("RB_Label_PagePrint", self._print_parameter)
            self.printer._call("RB_Label_DisableLabelMode")
            return
        handle = self.printer._handle
        if handle:
            lib.RB_Label_DisableLabelMode(handle)

    def text(self, x: int, y: int, text: str, *, font: int = 24, style: int = 0,
             utf8_printer: bool = False) -> "Label":
        """Text at (x, y): ASCII as it is, or UTF-8 with utf8_printer=True."""
        if utf8_printer:
            self.printer._call("RB_Label_DrawTextInUTF8", x, y, font, style, utf16(text))
        else:
            self.printer._call("RB_Label_DrawText", x, y, font, style, utf8(text))
        return self

    def barcode(self, x: int, y: int, data: str, *, kind: int = 2,
                readable_text: ReadableText = ReadableText.BELOW, module_width: int = 2,
                height: int = 80, rotation: int = 0) -> "Label":
        self.printer._call("RB_Label_DrawBarcode", x, y, kind, int(readable_text), module_width,
                           height, rotation, utf8(data))
        return self

    def qr(self, x: int, y: int, data: str, *,
           parameters: Sequence[int] = (4, 1, 0, 0)) -> "Label":
        """A QR code; `parameters` are the label command's four one-byte values (module size
        first)."""
        p3, p4, p5, p6 = parameters
        self.printer._call("RB_Label_DrawQRCode", x, y, p3, p4, p5, p6, utf8(data))
        return self

    def line(self, x0: int, y0: int, x1: int, y1: int, width: int = 1,
             colour: int = 1) -> "Label":
        self.printer._call("RB_Label_DrawLine", x0, y0, x1, y1, width, colour)
        return self

    def rect(self, x: int, y: int, width: int, height: int, colour: int = 1) -> "Label":
        self.printer._call("RB_Label_DrawRect", x, y, width, height, colour)
        return self

    def box(self, x: int, y: int, width: int, height: int, border: int = 1,
            colour: int = 1) -> "Label":
        self.printer._call("RB_Label_DrawBox", x, y, width, height, border, colour)
        return self

    def image(self, x: int, y: int, source: ImageSource, *, width: int = 0, height: int = 0,
              binarization: Binarization = Binarization.ERROR_DIFFUSION,
              compression: LabelImage = LabelImage.NONE) -> "Label":
        kind, value = image_argument(source)
        if kind == "path":
            with open(value, "rb") as file:
                value = file.read()
        self.printer._call("RB_Label_DrawImageFromData", x, y, width, height, value, len(value),
                           int(binarization), int(compression))
        return self


__all__ = ["Label"]
