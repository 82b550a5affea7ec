#!/bin/sh
# The layering checker on small trees: each case is a file, its includes,
# the exit code expected and a text its report must hold.
# Usage: check_layering_test.sh CHECKER WORK_DIR
set -u
checker=$1
work=$2
failures=0

# make_tree DIR: a root with the table "include platform coding textbuf document".
make_tree() {
  rm -rf "$1"
  mkdir -p "$1/include/tavo" "$1/platform" "$1/coding" "$1/textbuf" "$1/document" "$1/build/x"
  printf 'set(TAVO_LAYERS include platform coding\n  textbuf document)  # lowest first\n' >"$1/CMakeLists.txt"
  : >"$1/include/tavo/tavo_libraries.h"
}

# case NAME FILE INCLUDE_LINE EXPECTED_RC EXPECTED_TEXT
case_() {
  dir=$work/$1
  make_tree "$dir"
  printf '// a file\n#include <vector>\n%s\nint x;\n' "$3" >"$dir/$2"
  out=$(bash "$checker" "$dir" 2>&1)
  rc=$?
  if [ "$rc" -ne "$4" ]; then
    echo "FAIL $1: exit $rc, expected $4: $out"
    failures=$((failures + 1))
  elif ! printf '%s' "$out" | grep -qF -- "$5"; then
    echo "FAIL $1: report lacks '$5': $out"
    failures=$((failures + 1))
  fi
}

case_ downward      textbuf/a.cpp  '#include "coding/jis.h"'               0 "5 layers hold"
case_ same_folder   coding/a.cpp   '#include "coding/jis.h"'               0 "5 layers hold"
case_ interface     coding/a.cpp   '#include "tavo/tavo_libraries.h"'      0 "5 layers hold"
case_ upward        coding/a.cpp   '#include "document/tavo_doc.h"'        1 'coding/a.cpp:3: coding/ may not include "document/tavo_doc.h"'
case_ upward_header platform/b.h   '  #  include "textbuf/text_buffer.h"'  1 "platform/b.h:3:"
case_ outside_table build/x/c.cpp  '#include "document/tavo_doc.h"'        0 "5 layers hold"
case_ local_header  coding/a.cpp   '#include "jis.h"'                      0 "5 layers hold"
case_ system_header coding/a.cpp   '#include <document/tavo_doc.h>'        0 "5 layers hold"

# A root without the table is an error of its own, not a pass.
mkdir -p "$work/no_table"
echo 'project(x)' >"$work/no_table/CMakeLists.txt"
out=$(bash "$checker" "$work/no_table" 2>&1)
rc=$?
if [ "$rc" -ne 2 ]; then
  echo "FAIL no_table: exit $rc, expected 2: $out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
