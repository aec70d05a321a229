"""The library's named numbers as enums, with the values of zorvane.h's RB_* constants."""

from __future__ import annotations

import enum


class ErrorCode(enum.IntEnum):
    """What kind of failure a call met (RB_ERROR_*); new codes may appear in newer libraries."""
    NONE = 0
    BAD_ARGUMENT = 1
    BAD_HANDLE = 2
    CONNECTION_LOST = 3
    TIMEOUT = 4
    WRITE_FAILED = 5
    NOT_SUPPORTED = 6
    NO_ANSWER = 7
    BAD_REPLY = 8
    CONVERSION_FAILED = 9
    OUT_OF_MEMORY = 10
    OS = 11
    NOT_FOUND = 12
    ACCESS_DENIED = 13
    BUSY = 14
    CONNECTION_REFUSED = 15
    CANCELLED = 16
    BAD_DATA = 17
    PORT_CLOSED = 18
    LIMIT_REACHED = 19
    INTERNAL = 20
    PRINTER_NOT_READY = 21


class Parity(enum.IntEnum):
    """Serial parity (RB_COM_PARITY_*)."""
    NONE = 0
    ODD = 1
    EVEN = 2
    MARK = 3
    SPACE = 4


class StopBits(enum.IntEnum):
    """Serial stop bits (RB_COM_STOPBITS_*)."""
    ONE = 0
    ONE_AND_HALF = 1
    TWO = 2


class Flow(enum.IntEnum):
    """Serial flow control of the output (RB_COM_FLOW_*)."""
    NONE = 0
    XONXOFF = 1
    CTS = 2
    DSR = 3


class Align(enum.IntEnum):
    """Text alignment (RB_ALIGN_*)."""
    LEFT = 0
    CENTER = 1
    RIGHT = 2


class Font(enum.IntEnum):
    """Font of single-byte text and of barcodes' readable text (RB_FONT_*)."""
    A = 0
    B = 1


class Encoding(enum.IntEnum):
    """The printer's multi-byte encodings as numbered for RB_Pos_SetMultiByteEncoding
    (RB_ENCODING_*)."""
    GBK = 0
    UTF8 = 1
    BIG5 = 2
    SHIFT_JIS = 3
    EUC_KR = 4


class CodePage(enum.IntEnum):
    """The single-byte code pages the library converts text into, by their names; the value is
    the printer's table number (n of 1B 74 n, RB_CODEPAGE_*)."""
    PC437 = 0
    PC850 = 2
    PC858 = 19
    PC860 = 3
    PC863 = 4
    PC865 = 5
    PC852 = 18
    WPC1252 = 16
    PC866 = 17

    @property
    def number(self) -> int:
        """The code page's own number (437, 850, ..., 1252)."""
        return int(self.name.lstrip("WPC"))


class Drawer(enum.IntEnum):
    """Cash-drawer connector pin (RB_DRAWER_*)."""
    PIN2 = 0
    PIN5 = 1


class ReadableText(enum.IntEnum):
    """Where a barcode's human-readable text goes (RB_READABLE_TEXT_*)."""
    NONE = 0
    ABOVE = 1
    BELOW = 2
    BOTH = 3


class Barcode(enum.IntEnum):
    """Barcode symbologies the printer draws itself (RB_POS_BARCODE_*)."""
    UPCA = 65
    UPCE = 66
    EAN13 = 67
    EAN8 = 68
    CODE39 = 69
    ITF = 70
    CODABAR = 71
    CODE93 = 72
    CODE128 = 73


class SymbolBarcode(enum.IntEnum):
    """Symbologies of the library's own barcode drawing into pixels (RB_BARCODE_*)."""
    UPCA = 0
    UPCE = 1
    EAN13 = 2
    EAN8 = 3
    CODE39 = 4
    ITF = 5
    CODABAR = 6
    CODE93 = 7
    CODE128 = 8
    CODE11 = 9
    MSI = 10
    CODE128_MANUAL = 11
    GS1_128 = 12
    ITF_CHECK = 13
    CODE39_FULL_ASCII_CHECK = 14
    CODE39_FULL_ASCII = 15
    EAN13_ADDON2 = 16
    EAN13_ADDON5 = 17
    EAN8_ADDON2 = 18
    EAN8_ADDON5 = 19
    UPCA_ADDON2 = 21
    UPCA_ADDON5 = 22
    UPCE_ADDON2 = 23
    UPCE_ADDON5 = 24
    MSI_MOD10 = 26
    ITF14 = 28
    CODE128_GTIN = 29


class SymbolQrLevel(enum.IntEnum):
    """Error-correction level of the library's own QR drawing into pixels (RB_QRCODE_LEVEL_*)."""
    L = 0
    M = 1
    Q = 2
    H = 3


class QrLevel(enum.IntEnum):
    """Error-correction level of the printer's QR codes (RB_POS_QR_LEVEL_*)."""
    L = 1
    M = 2
    Q = 3
    H = 4


class Binarization(enum.IntEnum):
    """How images become black and white dots (RB_BINARIZATION_*)."""
    DITHER = 0
    THRESHOLD = 1
    ERROR_DIFFUSION = 2


class Raster(enum.IntEnum):
    """The raster command form of images (RB_COMPRESSION_*)."""
    NONE = 0
    RUN_LENGTH = 1
    JBIG = 2


class LabelImage(enum.IntEnum):
    """The compression of label-mode images (0 plain, 2 JBIG)."""
    NONE = 0
    JBIG = 2


class PixelFormat(enum.IntEnum):
    """Layouts of raw pixels (RB_PIXEL_FORMAT_*)."""
    MONO_MSB_FIRST = 1
    MONO_LSB_FIRST = 2
    GREY8 = 3
    RGB = 4
    BGR = 5
    ARGB = 6
    RGBA = 7
    ABGR = 8
    BGRA = 9


class PagePosition(enum.IntEnum):
    """Positions in page mode that the library resolves against the element's size
    (RB_PAGE_POSITION_*); any other value is a position in dots."""
    START = -1
    CENTER = -2
    END = -3


class PageDirection(enum.IntEnum):
    """Print direction of a page (RB_PAGE_DIRECTION_*)."""
    LEFT_TO_RIGHT = 0
    BOTTOM_TO_TOP = 1
    RIGHT_TO_LEFT = 2
    TOP_TO_BOTTOM = 3


__all__ = ["ErrorCode", "Parity", "StopBits", "Flow", "Align", "Font", "Encoding", "CodePage",
           "Drawer", "ReadableText", "Barcode", "SymbolBarcode", "SymbolQrLevel", "QrLevel",
           "Binarization", "Raster",
           "LabelImage", "PixelFormat", "PagePosition", "PageDirection"]
