#!/usr/bin/env python3
"""A receipt with a QR code. Usage: receipt.py ADDRESS   (serial:/tmp/zv-printer, tcp:HOST)"""
import sys

import zorvane
from zorvane import Align

with zorvane.open(sys.argv[1] if len(sys.argv) > 1 else "tcp:127.0.0.1:9100") as p:
    p.reset().align(Align.CENTER).size(2, 2).bold().text("ZORVANE CAFE\n").size().bold(False)
    p.align(Align.LEFT).text("Café crème        3,50 €\n").text("Croissant         2,20 €\n")
    p.align(Align.CENTER).qr("https://example.com/r/20240117", module_size=6).feed(3).cut()
    p.wait_printed(timeout=10)
print("printed")
