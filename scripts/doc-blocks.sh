# Generated blocks in a hand-written document (sourced by scripts/benchmark.sh):
# a script's figures go between two marker lines,
#   <!-- begin NAME: written by SCRIPT -->
#   <!-- end NAME -->
# and everything else in the document, the text of the very section the
# block stands in included, is left as it is.

# Puts the text of FILE between the markers of block NAME in DOC. A DOC
# without the block (or no DOC) gets it at its end, under "## HEADING". A
# block begun and not ended, or ended twice, is a damaged document: it is
# left alone and the status is 1.
doc_block_write() { # DOC NAME HEADING FILE SCRIPT
  local doc=$1 name=$2 heading=$3 text=$4 script=$5
  local begin="<!-- begin $name: written by $script -->" end="<!-- end $name -->"
  local status=0
  [ -f "$doc" ] || printf '# Performance\n' >"$doc"
  awk -v begin="$begin" -v end="$end" -v text="$text" '
    # Markers are matched by their start, so a rename of the script keeps them.
    function starts(line, prefix) { return substr(line, 1, length(prefix)) == prefix }
    BEGIN {
      beginStart = substr(begin, 1, index(begin, ":"))
      while ((getline line < text) > 0) body = body line "\n"
      close(text)
    }
    starts($0, beginStart) {
      if (inside || found) damaged = 1
      print begin; printf "%s", body; inside = 1; found = 1; next
    }
    $0 == end { if (!inside) damaged = 1; inside = 0; print; next }
    !inside { print }
    END { exit damaged || inside ? 3 : (found ? 0 : 4) }' "$doc" >"$doc.new" || status=$?
  case $status in
    0) mv "$doc.new" "$doc" ;;
    4)
      rm -f "$doc.new"
      { printf '\n## %s\n\n%s\n' "$heading" "$begin"; cat "$text"; printf '%s\n' "$end"; } >>"$doc" ;;
    *)
      rm -f "$doc.new"
      echo "doc-blocks: $doc has a damaged block $name (a begin without its end, or two): left as it is" >&2
      return 1 ;;
  esac
}
