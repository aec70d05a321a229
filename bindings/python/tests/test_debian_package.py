"""The Debian package python3-zorvane: made by cpack with libzorvane1, unpacked into a scratch
root (as an installation puts them under /usr) and used from there by a Python that finds the
package in dist-packages and the library on the library path."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

USE = """
import zorvane
with zorvane.memory() as p:
    p.text("Total 8.00\\n").qr("https://example.com/r/1").cut()
    assert p.data.startswith(b"Total 8.00\\n") and p.data.endswith(b"\\x1bi")
maps = open("/proc/self/maps").read()
print(zorvane.__file__)
print([line.split()[-1] for line in maps.splitlines() if "libzorvane.so" in line][0])
"""


def test_the_debian_package_installs_the_binding(tmp_path):
    build = os.environ.get("ZORVANE_BUILD_DIR")
    if not build or not (Path(build) / "CPackConfig.cmake").exists():
        pytest.fail(f"ZORVANE_BUILD_DIR must name a configured build folder of the library "
                    f"under test (it is {build!r}); scripts/test.sh sets it")
    out = tmp_path / "out"
    result = subprocess.run(["cpack", "-G", "DEB", "--config", f"{build}/CPackConfig.cmake",
                             "-B", str(out), "-D", "CPACK_COMPONENTS_ALL=runtime;python",
                             "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    package = next(out.glob("python3-zorvane_*_all.deb"))
    library = next(out.glob("libzorvane1_*.deb"))
    depends = subprocess.run(["dpkg-deb", "-f", str(package), "Depends"], capture_output=True,
                             text=True, check=True).stdout
    assert "libzorvane1 (= " in depends and "python3" in depends
    contents = subprocess.run(["dpkg-deb", "-c", str(package)], capture_output=True, text=True,
                              check=True).stdout
    for path in ("usr/lib/python3/dist-packages/zorvane/__init__.py",
                 "usr/lib/python3/dist-packages/zorvane-",
                 "usr/share/doc/python3-zorvane/copyright",
                 "usr/share/doc/python3-zorvane/changelog.Debian.gz"):
        assert f"./{path}" in contents, path
    assert "__pycache__" not in contents

    root = tmp_path / "root"
    for deb in (package, library):
        subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    site = root / "usr/lib/python3/dist-packages"
    env = {k: v for k, v in os.environ.items()
           if k not in ("ZORVANE_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(PYTHONPATH=str(site), LD_LIBRARY_PATH=str(root / "usr/lib"))
    used = subprocess.run([sys.executable, "-c", USE], capture_output=True, text=True, env=env,
                          cwd=tmp_path)
    assert used.returncode == 0, used.stderr
    module, loaded = used.stdout.split("\n")[:2]
    assert Path(module).resolve().is_relative_to(site.resolve())
    assert Path(loaded).resolve().is_relative_to((root / "usr/lib").resolve())
