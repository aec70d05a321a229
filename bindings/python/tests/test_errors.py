"""Failures raise zorvane.Error subclasses that carry the library's code, OS error and text."""

from __future__ import annotations

import errno

import pytest

import zorvane
from conftest import HAS_CODES
from zorvane import ErrorCode


def test_opening_a_missing_serial_port_names_the_code_and_errno(tmp_path):
    with pytest.raises(zorvane.Error) as caught:
        zorvane.open(f"serial:{tmp_path}/no-such-tty")
    error = caught.value
    assert "no-such-tty" in error.text and "ENOENT" in error.text
    if HAS_CODES:
        assert isinstance(error, zorvane.NotFound)
        assert error.code == ErrorCode.NOT_FOUND and error.os_error == errno.ENOENT
    else:  # a library without codes: the text only, no guessed kind
        assert type(error) is zorvane.Error and error.code is None


def test_a_closed_printer_raises_bad_handle():
    p = zorvane.memory()
    p.close()
    p.close()  # closing twice does nothing
    with pytest.raises(zorvane.BadHandle) as caught:
        p.text("x")
    assert caught.value.code == ErrorCode.BAD_HANDLE


@pytest.mark.parametrize("call, error, code", [
    (lambda p: p.image(b"not an image"), zorvane.BadData, ErrorCode.BAD_DATA),
    (lambda p: p.write_text_bytes(b"x" * 64), zorvane.WriteFailed, ErrorCode.WRITE_FAILED),
    (lambda p: zorvane.open("tcp:127.0.0.1:1", timeout=5), zorvane.ConnectionRefused,
     ErrorCode.CONNECTION_REFUSED),
])
def test_failures_carry_their_code(call, error, code):
    with zorvane.memory(capacity=32) as p:
        with pytest.raises(zorvane.Error) as caught:
            call(p)
        assert caught.value.text
        if HAS_CODES:
            assert isinstance(caught.value, error) and caught.value.code == code
        else:
            assert caught.value.code is None


@pytest.mark.parametrize("address", ["nowhere", "tcp:", "bluetooth:00:11", "tcp:host:99999",
                                     "udp:127.0.0.1"])
def test_bad_addresses_are_refused(address):
    with pytest.raises(zorvane.BadArgument):
        zorvane.open(address)


def test_the_context_manager_closes_on_an_exception():
    with pytest.raises(RuntimeError):
        with zorvane.memory() as p:
            raise RuntimeError("inside")
    assert not p.is_open


def test_every_error_code_has_its_class():
    for code in ErrorCode:
        if code != ErrorCode.NONE:
            cls = zorvane.errors.error_class(code)
            assert cls is not zorvane.Error and issubclass(cls, zorvane.Error)
