#!/bin/sh
# The map's module exports its one entry and nothing else: the only symbol
# that its dynamic symbol table defines is the function TavoMapFunctions.
# Any other (a function of the map's libraries, a template copy, a static
# variable of an inline function) is one that the program's own copy of
# the same code and the module's could be bound to across each other.
#   module_exports.sh NM MODULE
set -eu
nm_tool=$1
module=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$nm_tool" -D --defined-only "$module" >"$tmp/defined" ||
  { echo "module_exports.sh: $nm_tool cannot read the dynamic symbols of $module"; exit 1; }
awk '{ print $(NF - 1), $NF }' "$tmp/defined" >"$tmp/names"
if [ "$(cat "$tmp/names")" != "T TavoMapFunctions" ]; then
  echo "module_exports.sh: $module should define the function TavoMapFunctions alone; it defines $(wc -l <"$tmp/names"):"
  cat "$tmp/defined"
  exit 1
fi
echo "module_exports.sh: $module exports TavoMapFunctions alone"
