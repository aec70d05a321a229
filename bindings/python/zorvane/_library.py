"""Finding and loading libzorvane, and the C signatures of the exports the binding calls.

The library is searched for, in this order: the path in the environment variable
ZORVANE_LIBRARY; a copy next to this package (a wheel or a tree that bundles it); the system's
library path (the Debian package libzorvane1). Exports that an older library lacks are left
out; `has(name)` tells whether one is there, so that the binding can use newer calls when they
exist and still work without them.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from ctypes import POINTER, c_char_p, c_int, c_int32, c_uint8, c_uint32, c_uint64, c_void_p
from pathlib import Path

_handle = c_void_p
_u8p = POINTER(c_uint8)
_i32p = POINTER(c_int32)
_intp = POINTER(c_int)

# The calling convention of callbacks is the platform's C one (RB_CALL is __cdecl on Windows).
PROGRESS_CALLBACK = ctypes.CFUNCTYPE(None, c_char_p, c_char_p, c_void_p)
NET_PRINTER_FOUND = ctypes.CFUNCTYPE(None, c_char_p, c_char_p, c_char_p, c_char_p, c_void_p)
PORT_CLOSED_EVENT = ctypes.CFUNCTYPE(None, _handle, c_void_p)
PORT_RECEIVED_EVENT = ctypes.CFUNCTYPE(None, _handle, _u8p, c_int32, c_void_p)
PRINTER_STATUS_EVENT = ctypes.CFUNCTYPE(None, _handle, c_uint64, c_uint64, c_void_p)
PRINTER_COUNT_EVENT = ctypes.CFUNCTYPE(None, _handle, c_uint32, c_void_p)
DEBUG_HANDLER = ctypes.CFUNCTYPE(None, c_char_p, c_void_p)

# name: (result type, argument types). UTF-16 text goes in as c_void_p (a buffer made by
# utf16()).
_SIGNATURES = {
    # library
    "RB_Library_Version": (c_char_p, []),
    "RB_Library_GetLastErrorText": (c_char_p, []),
    "RB_Library_GetLastErrorCode": (c_int, []),
    "RB_Library_GetLastOsError": (c_int, []),
    "RB_Library_GetErrorName": (c_char_p, [c_int]),
    "RB_Library_SetDebugHandler": (c_int, [DEBUG_HANDLER, c_void_p]),
    # events
    "RB_Port_AddOnPortClosedEvent": (c_int, [PORT_CLOSED_EVENT, c_void_p]),
    "RB_Port_AddOnPortReceivedEvent": (c_int, [PORT_RECEIVED_EVENT, c_void_p]),
    "RB_Printer_AddOnPrinterStatusEvent": (c_int, [PRINTER_STATUS_EVENT, c_void_p]),
    "RB_Printer_AddOnPrinterPrintedEvent": (c_int, [PRINTER_COUNT_EVENT, c_void_p]),
    # opening and closing
    "RB_Port_OpenMemoryBuffer": (_handle, [c_int32]),
    "RB_Port_OpenFile": (_handle, [c_char_p]),
    "RB_Port_OpenCom": (_handle, [c_char_p, c_int32, c_int32, c_int32, c_int32, c_int32,
                                  c_int32]),
    "RB_Port_OpenLpt": (_handle, [c_char_p]),
    "RB_Port_OpenUsb": (_handle, [c_char_p, c_int32]),
    "RB_Port_OpenTcp": (_handle, [c_char_p, c_char_p, c_int32, c_uint32, c_int32]),
    "RB_Proto_OpenCom": (_handle, [c_char_p, c_int32, c_int32, c_int32, c_int32]),
    "RB_Proto_OpenUsb": (_handle, [c_char_p]),
    "RB_Proto_OpenUdp": (_handle, [c_char_p, c_int32, c_char_p, c_int32]),
    "RB_Port_Close": (c_int, [_handle]),
    "RB_Port_IsOpened": (c_int, [_handle]),
    "RB_Port_IsConnectionValid": (c_int, [_handle]),
    "RB_Port_SetDefaultWriteTimeout": (c_int, [_handle, c_uint32]),
    # raw bytes and memory buffers
    "RB_Port_Write": (c_int32, [_handle, c_void_p, c_int32, c_uint32]),
    "RB_Port_Read": (c_int32, [_handle, c_void_p, c_int32, c_uint32]),
    "RB_Port_GetMemoryBufferDataLength": (c_int32, [_handle]),
    "RB_Port_GetMemoryBufferDataPointer": (c_void_p, [_handle]),
    "RB_Port_ClearMemoryBufferData": (c_int, [_handle]),
    # status
    "RB_Printer_GetPrinterStatusInfo": (c_int, [_handle, POINTER(c_uint64), POINTER(c_uint64),
                                                POINTER(c_uint64)]),
    "RB_Pos_QueryRTStatus": (c_uint32, [_handle, c_uint32]),
    "RB_Pos_QueryPrintResult": (c_int, [_handle, c_uint32]),
    # firmware protocol
    "RB_Proto_SetWorkEnabled": (c_int, [_handle, c_int]),
    "RB_Proto_CommunicationTest": (c_int, [_handle, c_uint8, c_uint32, c_uint32, c_int32, _u8p,
                                           _i32p, c_int32]),
    "RB_Proto_ReadFlash": (c_int, [_handle, c_uint32, _u8p, c_uint32, _intp, PROGRESS_CALLBACK,
                                   c_void_p]),
    "RB_Proto_UpdateProgramFromData": (c_int, [_handle, _u8p, c_uint32, _intp,
                                               PROGRESS_CALLBACK, c_void_p]),
    # discovery
    "RB_Port_EnumNetPrinter": (None, [c_uint32, POINTER(c_int32), NET_PRINTER_FOUND, c_void_p]),
    # receipt commands
    "RB_Pos_PrintText": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintTextInBytes": (c_int, [_handle, c_void_p, c_int32]),
    "RB_Pos_ResetPrinter": (c_int, [_handle]),
    "RB_Pos_SetAlignment": (c_int, [_handle, c_int32]),
    "RB_Pos_SetTextBold": (c_int, [_handle, c_int32]),
    "RB_Pos_SetTextUnderline": (c_int, [_handle, c_int32]),
    "RB_Pos_SetTextScale": (c_int, [_handle, c_int32, c_int32]),
    "RB_Pos_SetTextUpsideDown": (c_int, [_handle, c_int32]),
    "RB_Pos_SetTextWhiteOnBlack": (c_int, [_handle, c_int32]),
    "RB_Pos_SetTextLineHeight": (c_int, [_handle, c_int32]),
    "RB_Pos_SetAsciiTextFontType": (c_int, [_handle, c_int32]),
    "RB_Pos_SetMultiByteMode": (c_int, [_handle]),
    "RB_Pos_SetSingleByteMode": (c_int, [_handle]),
    "RB_Pos_SetMultiByteEncoding": (c_int, [_handle, c_int32]),
    "RB_Pos_SetCharacterCodepage": (c_int, [_handle, c_int32]),
    "RB_Pos_FeedLine": (c_int, [_handle, c_int32]),
    "RB_Pos_FeedDot": (c_int, [_handle, c_int32]),
    "RB_Pos_FullCutPaper": (c_int, [_handle]),
    "RB_Pos_HalfCutPaper": (c_int, [_handle]),
    "RB_Pos_KickOutDrawer": (c_int, [_handle, c_int32, c_int32, c_int32]),
    "RB_Pos_Beep": (c_int, [_handle, c_int32, c_int32]),
    "RB_Pos_SetBarcodeUnitWidth": (c_int, [_handle, c_int32]),
    "RB_Pos_SetBarcodeHeight": (c_int, [_handle, c_int32]),
    "RB_Pos_SetBarcodeReadableTextPosition": (c_int, [_handle, c_int32]),
    "RB_Pos_PrintBarcode": (c_int, [_handle, c_int32, c_char_p]),
    "RB_Pos_PrintBarcode_Code128Auto": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintQRCode": (c_int, [_handle, c_int32, c_int32, c_char_p]),
    "RB_Pos_PrintQRCodeUseEpsonCmd": (c_int, [_handle, c_int32, c_int32, c_char_p]),
    "RB_Pos_PrintHorizontalLineSpecifyThickness": (c_int, [_handle, c_int32, c_int32, c_int32]),
    # text in named encodings (UTF-16 forms; the UTF-8 forms where the library has them)
    "RB_Pos_PrintTextInGBK": (c_int, [_handle, c_void_p]),
    "RB_Pos_PrintTextInBIG5": (c_int, [_handle, c_void_p]),
    "RB_Pos_PrintTextInEUCKR": (c_int, [_handle, c_void_p]),
    "RB_Pos_PrintTextInShiftJIS": (c_int, [_handle, c_void_p]),
    "RB_Pos_PrintTextInUTF8": (c_int, [_handle, c_void_p]),
    "RB_Pos_PrintUTF8TextInGBK": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintUTF8TextInBIG5": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintUTF8TextInEUCKR": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintUTF8TextInShiftJIS": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintUTF8TextInUTF8": (c_int, [_handle, c_char_p]),
    # text in the printer's single-byte code pages
    "RB_Pos_PrintTextInCodePage": (c_int, [_handle, c_char_p]),
    "RB_Pos_PrintTextInGivenCodePage": (c_int, [_handle, c_int32, c_char_p]),
    "RB_Pos_ConvertTextToCodePage": (c_int32, [c_char_p, c_int32, c_void_p, c_int32, _i32p]),
    # raster images
    "RB_Pos_PrintRasterImageFromData": (c_int, [_handle, c_int32, c_int32, c_void_p, c_int32,
                                                c_int32, c_int32]),
    "RB_Pos_PrintRasterImageFromFile": (c_int, [_handle, c_int32, c_int32, c_char_p, c_int32,
                                                c_int32]),
    # page mode
    "RB_Page_SelectPageMode": (c_int, [_handle]),
    "RB_Page_ExitPageMode": (c_int, [_handle]),
    "RB_Page_PrintPage": (c_int, [_handle]),
    "RB_Page_ClearPage": (c_int, [_handle]),
    "RB_Page_SetPageArea": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32]),
    "RB_Page_SetPageDrawDirection": (c_int, [_handle, c_int32]),
    "RB_Page_DrawText": (c_int, [_handle, c_int32, c_int32, c_char_p]),
    "RB_Page_DrawTextInUTF8": (c_int, [_handle, c_int32, c_int32, c_void_p]),
    "RB_Page_DrawBarcode": (c_int, [_handle, c_int32, c_int32, c_int32, c_char_p]),
    "RB_Page_DrawQRCode": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_char_p]),
    "RB_Page_DrawRasterImageFromData": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32,
                                                c_void_p, c_int32, c_int32]),
    "RB_Page_DrawRasterImageFromFile": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32,
                                                c_char_p, c_int32]),
    "RB_Page_DrawRect": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32]),
    "RB_Page_DrawBox": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32, c_int32]),
    # label mode
    "RB_Label_EnableLabelMode": (c_int, [_handle]),
    "RB_Label_DisableLabelMode": (c_int, [_handle]),
    "RB_Label_PageBegin": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32]),
    "RB_Label_PagePrint": (c_int, [_handle, c_int32]),
    "RB_Label_DrawText": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_char_p]),
    "RB_Label_DrawTextInUTF8": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_void_p]),
    "RB_Label_DrawBarcode": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32,
                                     c_int32, c_int32, c_char_p]),
    "RB_Label_DrawQRCode": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32,
                                    c_int32, c_char_p]),
    "RB_Label_DrawLine": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32,
                                  c_int32]),
    "RB_Label_DrawRect": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32]),
    "RB_Label_DrawBox": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32, c_int32,
                                 c_int32]),
    "RB_Label_DrawImageFromData": (c_int, [_handle, c_int32, c_int32, c_int32, c_int32,
                                           c_void_p, c_int32, c_int32, c_int32]),
}

# Exports the binding cannot do without (every library version has them).
_REQUIRED = ("RB_Library_Version", "RB_Library_GetLastErrorText", "RB_Port_OpenMemoryBuffer",
             "RB_Port_Close")


def _candidates() -> list:
    names: list = []
    explicit = os.environ.get("ZORVANE_LIBRARY")
    if explicit:
        return [explicit]
    here = Path(__file__).resolve().parent
    if sys.platform == "win32":
        local = ["libzorvane.dll", "zorvane.dll"]
        system = ["libzorvane.dll", "zorvane.dll"]
    elif sys.platform == "darwin":
        local = ["libzorvane.dylib"]
        system = ["libzorvane.1.dylib", "libzorvane.dylib"]
    else:
        local = ["libzorvane.so.1", "libzorvane.so"]
        system = ["libzorvane.so.1"]
    names += [str(here / name) for name in local if (here / name).exists()]
    names += system
    found = ctypes.util.find_library("zorvane")
    if found:
        names.append(found)
    return names


def _load() -> ctypes.CDLL:
    tried = []
    for candidate in _candidates():
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            tried.append(f"{candidate}: {error}")
    raise ImportError("libzorvane was not found (set ZORVANE_LIBRARY to its path); tried " +
                      "; ".join(tried))


def _declare(library: ctypes.CDLL) -> set:
    present = set()
    for name, (restype, argtypes) in _SIGNATURES.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            if name in _REQUIRED:
                raise ImportError(f"{library._name} is not libzorvane: it lacks {name}")
            continue
        function.restype = restype
        function.argtypes = argtypes
        present.add(name)
    return present


lib = _load()
_present = _declare(lib)


def has(name: str) -> bool:
    """True when the loaded library has the export `name`."""
    return name in _present


def path() -> str:
    """The file the library was loaded from, as the loader was given it."""
    return lib._name


def utf16(text: str) -> ctypes.Array:
    """`text` as zero-terminated UTF-16 in native byte order, for the char16_t* arguments."""
    encoded = text.encode("utf-16-le" if sys.byteorder == "little" else "utf-16-be",
                          "surrogatepass")
    return ctypes.create_string_buffer(encoded + b"\0\0", len(encoded) + 2)


def utf8(text: str) -> bytes:
    """`text` as UTF-8 for the char* arguments; a zero character would end it early, so it is
    refused."""
    if "\0" in text:
        raise ValueError("text with a zero character cannot be passed to the library")
    return text.encode("utf-8", "surrogatepass")


__all__ = ["lib", "has", "path", "utf16", "utf8", "PROGRESS_CALLBACK", "NET_PRINTER_FOUND",
           "PORT_CLOSED_EVENT", "PORT_RECEIVED_EVENT", "PRINTER_STATUS_EVENT",
           "PRINTER_COUNT_EVENT", "DEBUG_HANDLER"]
