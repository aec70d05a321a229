"""Choosing the library call that sends a Python str in a given encoding.

Without an encoding, text goes through the library's code-page choice (the first of its
single-byte code pages that holds every character). A named encoding is either one of the
printer's multi-byte encodings (GBK, Big5, EUC-KR, Shift-JIS, UTF-8) or one of the library's
code pages ("cp858", 858 or CodePage.PC858). Names are those Python's codecs know.
"""

from __future__ import annotations

import codecs
from typing import Optional, Tuple, Union

from .constants import CodePage

TextEncoding = Union[None, str, int, CodePage]

# Python codec names of the printer's multi-byte encodings, with the suffix of the library's
# exports (RB_Pos_PrintTextInGBK, RB_Pos_PrintUTF8TextInGBK, ...).
_MULTI_BYTE = {"gbk": "GBK", "big5": "BIG5", "euc_kr": "EUCKR", "shift_jis": "ShiftJIS",
               "utf-8": "UTF8"}
_CODE_PAGE_NUMBERS = {page.number for page in CodePage}


def resolve(encoding: TextEncoding) -> Tuple[str, Optional[object]]:
    """("auto", None), ("multi-byte", export suffix) or ("code page", number)."""
    if encoding is None:
        return "auto", None
    if isinstance(encoding, CodePage):
        return "code page", encoding.number
    if isinstance(encoding, int):
        if encoding not in _CODE_PAGE_NUMBERS:
            raise ValueError(f"code page {encoding} is not one of the library's "
                             f"({', '.join(str(n) for n in sorted(_CODE_PAGE_NUMBERS))})")
        return "code page", encoding
    try:
        name = codecs.lookup(encoding).name
    except LookupError:
        raise ValueError(f"unknown encoding {encoding!r}") from None
    if name in _MULTI_BYTE:
        return "multi-byte", _MULTI_BYTE[name]
    if name.startswith("cp") and name[2:].isdigit() and int(name[2:]) in _CODE_PAGE_NUMBERS:
        return "code page", int(name[2:])
    raise ValueError(f"the printer has no encoding {encoding!r}: use one of gbk, big5, euc-kr, "
                     "shift_jis, utf-8 or a code page (cp437, cp850, cp858, cp860, cp863, "
                     "cp865, cp852, cp1252, cp866)")


__all__ = ["TextEncoding", "resolve"]
