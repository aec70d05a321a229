"""Image arguments: a path, the bytes of an image file, or a PIL image.

Paths go to the library's file calls and bytes to its data calls, so the library decodes,
scales and binarises them all alike. A PIL image is saved as PNG in memory first (Pillow is
needed only by callers who pass PIL images).
"""

from __future__ import annotations

import io
import os
from typing import Any, Tuple, Union

ImageSource = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, Any]


def image_argument(source: ImageSource) -> Tuple[str, Any]:
    """("path", UTF-8 path bytes) or ("data", bytes) for an image source."""
    if isinstance(source, (str, os.PathLike)):
        path = os.fsencode(source)
        if b"\0" in path:
            raise ValueError("an image path cannot hold a zero byte")
        return "path", path
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        if not data:
            raise ValueError("the image data is empty")
        return "data", data
    if hasattr(source, "save") and hasattr(source, "mode"):  # a PIL image
        buffer = io.BytesIO()
        image = source if source.mode in ("1", "L", "RGB", "RGBA") else source.convert("RGBA")
        image.save(buffer, format="PNG")
        return "data", buffer.getvalue()
    raise TypeError("an image is a path, the bytes of an image file or a PIL image, not " +
                    type(source).__name__)


__all__ = ["ImageSource", "image_argument"]
