#!/usr/bin/env bash
# Runs Doxygen over the public header and turns its page of the header into zorvane(3):
# man/man3/zorvane.3, with one page per function (RB_Port_OpenTcp(3), ...) that includes it.
#   make_manual.sh DOXYGEN DOXYFILE OUTPUT_DIR
set -euo pipefail
doxygen=$1
doxyfile=$2
out=$3
rm -rf "$out/html" "$out/man"
"$doxygen" "$doxyfile"
man3="$out/man/man3"
page="$man3/zorvane.h.3"
[ -f "$page" ] || { echo "make_manual: Doxygen wrote no $page" >&2; exit 1; }
sed -e '1,/^\.TH/s/^\.TH "zorvane\.h"/.TH "zorvane"/' \
    -e 's/^zorvane\.h \\- /zorvane \\- /' "$page" > "$man3/zorvane.3"
rm "$page"
# The links Doxygen makes for every function and constant point at the header's page.
for link in "$man3"/*.3; do
  if [ "$(head -c 4 "$link")" = ".so " ]; then
    sed -i 's|^\.so man3/zorvane\.h\.3$|.so man3/zorvane.3|' "$link"
  fi
done
echo "make_manual: $man3/zorvane.3 and $(grep -l '^\.so man3/zorvane\.3' "$man3"/*.3 | wc -l) links; HTML in $out/html"
