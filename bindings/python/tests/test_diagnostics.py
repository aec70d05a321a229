"""The library's diagnostic lines received in Python."""

from __future__ import annotations

import logging

import pytest

import zorvane
from zorvane import _library

HAS_DEBUG_HANDLER = _library.has("RB_Library_SetDebugHandler")


def refuse_a_character(p: zorvane.Printer) -> None:
    with pytest.raises(zorvane.ConversionFailed):
        p.text("5 €\n", encoding="shift_jis")  # Shift-JIS has no euro sign


def test_diagnostic_lines_reach_a_python_handler_until_it_is_removed():
    if not HAS_DEBUG_HANDLER:
        with pytest.raises(zorvane.NotSupported):
            zorvane.set_diagnostics_handler(print)
        return
    lines = []
    zorvane.set_diagnostics_handler(lines.append)
    try:
        with zorvane.memory() as p:
            refuse_a_character(p)
            assert lines and all(line == line.rstrip() for line in lines)
            zorvane.set_diagnostics_handler(None)
            seen = len(lines)
            refuse_a_character(p)
            assert len(lines) == seen
    finally:
        zorvane.set_diagnostics_handler(None)


def test_a_raising_handler_and_the_logging_module(caplog):
    if not HAS_DEBUG_HANDLER:
        with pytest.raises(zorvane.NotSupported):
            zorvane.log_diagnostics()
        return

    def broken(line):
        raise RuntimeError("a broken diagnostics handler")

    try:
        with caplog.at_level(logging.DEBUG, logger="zorvane"):
            zorvane.set_diagnostics_handler(broken)
            with zorvane.memory() as p:
                refuse_a_character(p)
                zorvane.log_diagnostics()
                refuse_a_character(p)
                p.text("still works\n")
                assert p.data == b"still works\n"
        assert any("a broken diagnostics handler" in (r.exc_text or "") for r in caplog.records)
        assert any(r.name == "zorvane.library" for r in caplog.records)
    finally:
        zorvane.set_diagnostics_handler(None)
