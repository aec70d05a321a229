#!/usr/bin/env python3
"""Watches a printer's status and prints a line whenever it changes.

Usage: status_watch.py ADDRESS [CHANGES]   stops after CHANGES lines (default: never)"""
import sys
import time

import zorvane


def describe(status: zorvane.Status) -> str:
    words = ["online" if status.online else "OFF-LINE", f"paper {status.paper.value}"]
    if status.cover_open:
        words.append("cover open")
    if status.cutter_error:
        words.append("cutter error")
    return ", ".join(words)


def main() -> int:
    address = sys.argv[1]
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else None
    last = None
    with zorvane.open(address) as p:
        while changes is None or changes > 0:
            try:
                line = describe(p.status(timeout=2))
            except zorvane.NoAnswer:
                line = "no answer"
            if line != last:
                print(time.strftime("%H:%M:%S"), line, flush=True)
                last = line
                changes = None if changes is None else changes - 1
            time.sleep(0.5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
