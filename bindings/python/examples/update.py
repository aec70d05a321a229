#!/usr/bin/env python3
"""Downloads firmware to a printer with a progress bar; Ctrl-C cancels between two blocks.

Usage: update.py ADDRESS FIRMWARE.bin   (serial:/tmp/zv-printer, udp:HOST:PORT)"""
import signal
import sys
import threading

import zorvane


def main() -> int:
    address, firmware = sys.argv[1], sys.argv[2]
    cancel = threading.Event()
    signal.signal(signal.SIGINT, lambda *_: cancel.set())

    def progress(operation: str, done) -> None:
        if done is not None:
            bar = "#" * int(done * 40)
            print(f"\r{operation} [{bar:<40}] {done:6.1%}", end="", flush=True)

    with zorvane.open(address, firmware=True, baud=9600) as p:
        print("device:", p.identify().splitlines()[0])
        try:
            p.update(firmware, progress=progress, cancel=cancel)
        except zorvane.Cancelled:
            print("\ncancelled")
            return 1
    print("\nupdated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
