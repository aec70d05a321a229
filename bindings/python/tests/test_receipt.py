"""Receipts built through the binding, against the same calls in C and against Python's own
code-page tables."""

from __future__ import annotations

import subprocess

import pytest

import zorvane
from conftest import HAS_CODE_PAGES
from zorvane import Align, Barcode, Binarization, QrLevel, Raster, ReadableText


def build_receipt(p: zorvane.Printer, picture) -> None:
    """The receipt of receipt_reference.c, call for call."""
    p.reset().align(Align.CENTER).size(2, 2).bold().text("ZORVANE CAFE\n")
    p.size().bold(False).align(Align.LEFT)
    p.underline().text("Flat white   3.50\n").underline(0)
    p.barcode(Barcode.EAN13, "4006381333931", height=80, module_width=2,
              readable_text=ReadableText.BELOW)
    p.code128("ORDER-20240117")
    p.qr("https://example.com/r/20240117", module_size=6, level=QrLevel.M)
    p.image(picture, width=200, binarization=Binarization.ERROR_DIFFUSION, raster=Raster.NONE)
    p.image(str(picture), height=64, binarization=Binarization.DITHER,
            raster=Raster.RUN_LENGTH)
    with p.page(384, 200) as page:
        page.box(0, 0, 384, 200, border=3)
        page.text(zorvane.PagePosition.CENTER, 20, "COUPON")
        page.barcode(zorvane.PagePosition.CENTER, 60, Barcode.CODE128, "{BCPN-2024")
        page.qr(zorvane.PagePosition.END, zorvane.PagePosition.END,
                "https://example.com/c/2024", version=3, level=QrLevel.M)
    with p.label(480, 320) as label:
        label.box(4, 4, 472, 312, border=2)
        label.text(20, 20, "Oat Milk 1 l")
        label.line(20, 100, 460, 100, width=2)
        label.barcode(20, 120, "4006381333931")
        label.qr(340, 120, "https://example.com/p/4711")
    p.feed(3).drawer().cut()


def test_receipt_bytes_equal_the_c_calls(c_reference, picture):
    expected = subprocess.run([str(c_reference), str(picture)], capture_output=True,
                              check=True).stdout
    with zorvane.memory() as p:
        build_receipt(p, picture)
        assert p.data == expected
    assert len(expected) > 1000  # the pictures are in it


def test_a_pil_image_prints_as_its_file_does(picture):
    try:
        from PIL import Image
    except ImportError:
        pytest.fail("Pillow (Debian's python3-pil, scripts/setup.sh) is needed for PIL images")
    with zorvane.memory() as from_file, zorvane.memory() as from_pil:
        from_file.image(picture, width=300)
        with Image.open(picture) as image:
            from_pil.image(image, width=300)
            from_pil.image(image.convert("P"), width=300)  # a palette image is converted
        assert from_pil.data[:len(from_file.data)] == from_file.data
        assert len(from_pil.data) == 2 * len(from_file.data)


@pytest.mark.parametrize("text, code_page", [
    ("Café crème 5,00 €\n", "cp858"),   # the euro sign: the first table with it and é
    ("Grüße, Øre\n", "cp850"),
    ("Zürich Ñandú ½\n", "cp437"),
    ("Łódź żółw\n", "cp852"),
    ("Привет\n", "cp866"),
])
def test_text_goes_out_in_the_first_code_page_that_holds_it(text, code_page):
    table = {"cp437": 0, "cp850": 2, "cp858": 19, "cp852": 18, "cp866": 17}[code_page]
    with zorvane.memory() as p:
        if not HAS_CODE_PAGES:
            with pytest.raises(zorvane.NotSupported, match="cannot choose a code page"):
                p.text(text)
            assert p.data == b""
            return
        p.text(text)
        assert p.data == bytes([0x1B, 0x74, table]) + text.encode(code_page)


def test_ascii_text_goes_out_unchanged():
    with zorvane.memory() as p:
        p.text("Total 12.00\n")
        assert p.data == b"Total 12.00\n"


def test_a_named_code_page_is_used_as_given():
    with zorvane.memory() as p:
        if not HAS_CODE_PAGES:
            with pytest.raises(zorvane.NotSupported, match="RB_Pos_PrintTextInGivenCodePage"):
                p.text("Café 5 €\n", encoding="cp1252")
            return
        p.text("Café 5 €\n", encoding="cp1252")
        p.text("Café\n", encoding=zorvane.CodePage.PC850)
        assert p.data == (b"\x1b\x74\x10" + "Café 5 €\n".encode("cp1252") +
                          b"\x1b\x74\x02" + "Café\n".encode("cp850"))


@pytest.mark.parametrize("encoding, text", [
    ("gbk", "合计 8.00\n"), ("big5", "合計\n"), ("euc-kr", "합계\n"),
    ("shift_jis", "合計\n"), ("utf-8", "Σ € ✓\n"),
])
def test_multi_byte_encodings(encoding, text):
    with zorvane.memory() as p:
        p.text(text, encoding=encoding)
        assert p.data == text.encode(encoding)


def test_a_refused_character_raises_naming_it_and_sends_nothing():
    with zorvane.memory() as p:
        p.text("before\n")
        if not HAS_CODE_PAGES:
            with pytest.raises(zorvane.NotSupported):
                p.text("Done ✓\n")
            assert p.data == b"before\n"
            return
        with pytest.raises(zorvane.ConversionFailed) as caught:
            p.text("Done ✓\n")
        assert caught.value.code == zorvane.ErrorCode.CONVERSION_FAILED
        assert "U+2713" in str(caught.value) and "✓" in caught.value.text
        with pytest.raises(zorvane.ConversionFailed):
            p.text("中", encoding="cp437")
        assert p.data == b"before\n"


def test_an_unknown_encoding_is_refused_before_the_library():
    with zorvane.memory() as p, pytest.raises(ValueError, match="no encoding"):
        p.text("x", encoding="koi8-r")


def test_a_page_whose_block_fails_is_dropped_unprinted():
    with zorvane.memory() as p:
        with pytest.raises(KeyError):
            with p.page(384, 100) as page:
                page.text(0, 0, "HALF")
                raise KeyError("the block failed")
        assert p.data.endswith(b"\x18\x1bS")  # clear the page, leave page mode
        assert b"\x1b\x0c" not in p.data      # never printed


def test_a_label_whose_block_fails_leaves_label_mode_unprinted():
    with zorvane.memory() as p:
        with pytest.raises(KeyError):
            with p.label(480, 320) as label:
                label.text(20, 20, "HALF")
                raise KeyError("the block failed")
        assert p.data.endswith(b"\x1f\x28\x4c\x01\x00\x00")
        assert b"\x1a\x4f\x01" not in p.data


@pytest.mark.parametrize("bad", ["with\0zero", "a\udc80b"])
def test_text_the_library_cannot_take_is_refused_cleanly(bad):
    with zorvane.memory() as p:
        with pytest.raises((ValueError, zorvane.Error)):
            p.text(bad)
        assert p.data == b""
