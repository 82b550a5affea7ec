# Sourced by the benchmark scripts (bash).
# sjis_pages FILE BYTES: every Japanese manual page of Debian's manpages-ja in
# Shift JIS (what Shift JIS cannot hold is dropped), repeated to about BYTES
# and cut at the last line break, so that no character is split.
sjis_pages() {
  local out=$1 bytes=$2
  find /usr/share/man/ja -name '*.gz' | sort | xargs zcat |
    iconv -c -f UTF-8 -t SHIFT_JIS 2>/dev/null > "$out.pages" || true
  : > "$out.long"
  while [ "$(stat -c %s "$out.long")" -lt "$bytes" ]; do cat "$out.pages" >> "$out.long"; done
  head -c "$bytes" "$out.long" > "$out.cut"
  head -n "$(($(wc -l < "$out.cut")))" "$out.cut" > "$out"
  rm -f "$out.pages" "$out.long" "$out.cut"
}

# text_lines FILE N: the first N text lines of the Japanese manual pages in
# UTF-8: no roff requests, no font and character escapes, only lines with
# Japanese in them.
text_lines() {
  local out=$1 count=$2
  for page in /usr/share/man/ja/*/*.gz; do zcat "$page"; done 2>/dev/null |
    grep -v -e '^[.'"'"']' |
    sed -e 's/\\f[BIRP]//g' -e 's/\\f([A-Z][A-Z]//g' -e 's/\\(..//g' -e 's/\\\*(..//g' \
        -e 's/\\[-&e|^]//g' -e 's/\\[0 ]/ /g' -e 's/\\[,\/]//g' |
    grep -P '[^\x00-\x7F]' | head -n "$count" > "$out" || true
}
