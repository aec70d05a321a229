"""The enums against the header's named numbers: each RB_* constant of a family has its member
with the same name and value, and each member is in the header once the header names the
family (an older header names fewer)."""

from __future__ import annotations

import re
from pathlib import Path

import pytest

import zorvane

HEADER = Path(__file__).resolve().parents[3] / "include" / "zorvane" / "zorvane.h"

FAMILIES = [
    ("RB_ERROR_", zorvane.ErrorCode), ("RB_COM_PARITY_", zorvane.Parity),
    ("RB_COM_STOPBITS_", zorvane.StopBits), ("RB_COM_FLOW_", zorvane.Flow),
    ("RB_ALIGN_", zorvane.Align), ("RB_FONT_", zorvane.Font),
    ("RB_ENCODING_", zorvane.Encoding), ("RB_CODEPAGE_", zorvane.CodePage),
    ("RB_DRAWER_", zorvane.Drawer), ("RB_READABLE_TEXT_", zorvane.ReadableText),
    ("RB_POS_BARCODE_", zorvane.Barcode), ("RB_POS_QR_LEVEL_", zorvane.QrLevel),
    ("RB_BINARIZATION_", zorvane.Binarization), ("RB_COMPRESSION_", zorvane.Raster),
    ("RB_PIXEL_FORMAT_", zorvane.PixelFormat), ("RB_BARCODE_", zorvane.SymbolBarcode),
    ("RB_QRCODE_LEVEL_", zorvane.SymbolQrLevel), ("RB_PAGE_POSITION_", zorvane.PagePosition),
    ("RB_PAGE_DIRECTION_", zorvane.PageDirection),
]


def header_constants() -> dict:
    if not HEADER.exists():
        pytest.fail(f"the header {HEADER} is missing")
    text = re.sub(r"\\\n", " ", HEADER.read_text())  # join continued lines
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return {name: int(value, 0) for name, value in
            re.findall(r"#define\s+(RB_[A-Z0-9_]+)\s+\(?(-?(?:0x[0-9A-Fa-f]+|\d+))u?L?\)?", text)}


@pytest.mark.parametrize("prefix, enum", FAMILIES, ids=[prefix for prefix, _ in FAMILIES])
def test_the_enum_matches_the_header(prefix, enum):
    constants = {name[len(prefix):]: value for name, value in header_constants().items()
                 if name.startswith(prefix)}
    for name, value in constants.items():
        assert enum[name] == value, f"{prefix}{name}"
    if constants:
        assert {member.name for member in enum} == set(constants)


def test_the_header_has_families_the_binding_covers():
    assert any(name.startswith("RB_COM_PARITY_") for name in header_constants())
