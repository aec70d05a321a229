"""The printer's real-time status, decoded.

RB_Pos_QueryRTStatus returns the answers to the four real-time status requests of ESC/POS
printers (DLE EOT 1 to 4) as one number, the first answer in the lowest byte. The bits are the
printer's; the ones decoded here are those ESC/POS printers share.
"""

from __future__ import annotations

import enum
from dataclasses import dataclass


class Paper(enum.Enum):
    """The roll paper sensors."""
    OK = "ok"
    NEAR_END = "near-end"
    OUT = "out"


# Printer status (DLE EOT 1).
_DRAWER_PIN3_HIGH = 0x04
_OFFLINE = 0x08
# Off-line cause (DLE EOT 2).
_COVER_OPEN = 0x04
_FEED_BUTTON = 0x08
_STOPPED_BY_PAPER_END = 0x20
# Error cause (DLE EOT 3).
_CUTTER_ERROR = 0x08
_UNRECOVERABLE_ERROR = 0x20
_AUTO_RECOVERABLE_ERROR = 0x40
# Paper sensors (DLE EOT 4).
_PAPER_NEAR_END = 0x0C
_PAPER_END = 0x60


@dataclass(frozen=True)
class Status:
    """One real-time status answer of the printer.

    Attributes:
        online: the printer prints what it receives.
        paper: the roll paper sensors.
        cover_open: the printer cover is open.
        cutter_error: the auto-cutter reported an error.
        unrecoverable_error: an error that needs the printer switched off and on.
        auto_recoverable_error: an error the printer clears by itself (a hot head).
        drawer_open: pin 3 of the drawer connector is high (for most drawers: open).
        feed_button: paper is being fed with the feed button.
        raw: the four answer bytes as one number, the first answer least significant.
    """
    online: bool
    paper: Paper
    cover_open: bool
    cutter_error: bool
    unrecoverable_error: bool
    auto_recoverable_error: bool
    drawer_open: bool
    feed_button: bool
    raw: int

    @property
    def printer_byte(self) -> int:
        return self.raw & 0xFF

    @property
    def offline_cause_byte(self) -> int:
        return (self.raw >> 8) & 0xFF

    @property
    def error_cause_byte(self) -> int:
        return (self.raw >> 16) & 0xFF

    @property
    def paper_byte(self) -> int:
        return (self.raw >> 24) & 0xFF

    @classmethod
    def decode(cls, raw: int) -> "Status":
        """Decodes the value of RB_Pos_QueryRTStatus."""
        printer = raw & 0xFF
        offline = (raw >> 8) & 0xFF
        error = (raw >> 16) & 0xFF
        paper_bits = (raw >> 24) & 0xFF
        if paper_bits & _PAPER_END or offline & _STOPPED_BY_PAPER_END:
            paper = Paper.OUT
        elif paper_bits & _PAPER_NEAR_END:
            paper = Paper.NEAR_END
        else:
            paper = Paper.OK
        return cls(online=not printer & _OFFLINE, paper=paper,
                   cover_open=bool(offline & _COVER_OPEN),
                   cutter_error=bool(error & _CUTTER_ERROR),
                   unrecoverable_error=bool(error & _UNRECOVERABLE_ERROR),
                   auto_recoverable_error=bool(error & _AUTO_RECOVERABLE_ERROR),
                   drawer_open=bool(printer & _DRAWER_PIN3_HIGH),
                   feed_button=bool(offline & _FEED_BUTTON), raw=raw)


@dataclass(frozen=True)
class ReportedStatus:
    """The latest status report of a printer in status-report mode.

    Attributes:
        error_status: the error bits the printer reported (0: no error).
        info_status: the info bits it reported.
        time_ms: when the report came, in milliseconds since 1970-01-01 UTC (0: none yet).
    """
    error_status: int
    info_status: int
    time_ms: int


__all__ = ["Paper", "Status", "ReportedStatus"]
