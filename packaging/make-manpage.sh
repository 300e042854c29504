#!/bin/sh
# Writes the game's manual page from what the program itself says: the name line, the synopsis
# and every option come from `railbeat --help`, the version from `railbeat --version`, so the
# page cannot fall behind the command line. TAIL adds what --help does not say (files, the
# environment, exit statuses).
# Usage: make-manpage.sh RAILBEAT TAIL OUT DATE   (OUT ending in .gz is compressed)
set -eu
if [ $# -ne 4 ]; then
  echo "usage: make-manpage.sh RAILBEAT TAIL OUT DATE" >&2
  exit 2
fi
railbeat=$1 tail=$2 out=$3 date=$4
help=$("$railbeat" --help)
version=$("$railbeat" --version)
page=${out%.gz}

printf '%s\n' "$help" | awk -v version="$version" -v date="$date" '
# troff reads a backslash as an escape and a leading dot or quote as a request; a hyphen is a
# hyphen, but in options and commands it has to be a minus sign.
function roff(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.\047]/) s = "\\&" s
  return s
}
# "-h,--help" -> bold names; what follows (the argument, CLI11 notes such as "Excludes: --x")
# in italics.
function flags(head,    names, rest, n, parts, i, s) {
  names = head
  rest = ""
  if (match(head, / /)) {
    names = substr(head, 1, RSTART - 1)
    rest = substr(head, RSTART + 1)
  }
  n = split(names, parts, ",")
  s = ""
  for (i = 1; i <= n; i++) s = s (i > 1 ? ", " : "") "\\fB" roff(parts[i]) "\\fR"
  # A list of choices ("TEXT:{a,b,c}") is one long word: troff may break it after a comma.
  if (rest != "") { rest = roff(rest); gsub(/,/, ",\\:", rest); s = s " \\fI" rest "\\fR" }
  return s
}
function flush() {
  if (head == "") return
  print ".TP"
  print flags(head)
  if (text == "") { print "no description for " head > "/dev/stderr"; failed = 1 }
  print roff(text)
  head = ""
  text = ""
  whole = ""
}
NR == 1 {
  name = $0
  sub(/^[^:]*: */, "", name)
  sub(/\.$/, "", name)
  description = $0
  next
}
/^Usage: / { synopsis = substr($0, 8); next }
/^Options:/ {
  split(version, v, " ")
  program = v[1]
  print ".TH " toupper(program) " 6 \"" date "\" \"" roff(version) "\" \"Games\""
  print ".nh"
  print ".SH NAME"
  print program " \\- " roff(name)
  print ".SH SYNOPSIS"
  n = split(synopsis, words, " ")
  print ".B " roff(words[1])
  for (i = 2; i <= n; i++) print roff(words[i])
  print ".SH DESCRIPTION"
  print roff(description)
  print ".SH OPTIONS"
  options = 1
  next
}
options && /^  +-/ {
  flush()
  # CLI11 pads the option to the column where the description of the first option starts (down to a
  # single space), and puts the description of a longer option on the next line.
  if (col == 0) {
    match($0, /^ +[^ ]+ +/)
    col = RLENGTH + 1
  }
  line = $0
  split_here = length(line) >= col && substr(line, col - 1, 1) == " " && substr(line, col, 1) != " "
  head = split_here ? substr(line, 1, col - 1) : line
  text = split_here ? substr(line, col) : ""
  whole = line
  sub(/^ +/, "", head)
  sub(/ +$/, "", head)
  next
}
options && /^   +[^ ]/ {
  line = $0
  sub(/^ +/, "", line)
  # A description on its own line: the option line held no description after all, only an
  # option long enough to have a space at the description column by chance.
  if (whole != "") {
    head = whole
    sub(/^ +/, "", head)
    sub(/ +$/, "", head)
    text = ""
  }
  whole = ""
  text = (text == "" ? line : text " " line)
  next
}
options && /^$/ { flush(); next }
# CLI11 lists subcommands after the options: "  name   what it does".
/^Subcommands:/ { flush(); options = 0; commands = 1; print ".SH COMMANDS"; next }
commands && /^  +[^ ]/ {
  line = $0
  sub(/^ +/, "", line)
  cmd = line
  sub(/ .*/, "", cmd)
  what = substr(line, length(cmd) + 1)
  sub(/^ +/, "", what)
  if (what == "") { print "no description for " cmd > "/dev/stderr"; failed = 1 }
  print ".TP"
  print "\\fB" roff(cmd) "\\fR"
  print roff(what)
  next
}
commands && /^$/ { next }
options { print "unexpected line in --help: " $0 > "/dev/stderr"; failed = 1 }
END {
  flush()
  if (!options && !commands) { print "no Options: section in --help" > "/dev/stderr"; exit 1 }
  exit failed
}' > "$page.tmp"
cat "$tail" >> "$page.tmp"
mv "$page.tmp" "$page"
if [ "$out" != "$page" ]; then
  # -n: no name or time stamp inside, so the same page compresses to the same bytes.
  gzip -9nf "$page"
fi
