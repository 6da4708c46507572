#!/usr/bin/env bash
# The DLLs an executable imports, read with the cross objdump, against the
# ones every Windows has: a DLL outside the list (zlib1.dll through an import
# library, say) is what stops the program starting on a bare system, while
# Wine, which ships many more, starts it.
# usage: imports-test.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2
# The system's own DLLs the program calls: kernel, windows, drawing, common
# controls and dialogs, the shell (drops, opening links), the C runtime.
allowed=(kernel32 user32 gdi32 comctl32 comdlg32 shell32 msvcrt)

if ! dump=$("$objdump" -p "$exe"); then
  echo "imports: $objdump -p $exe failed" >&2
  exit 1
fi
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name: *//p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | sed 's/\.dll[[:space:]]*$//')
echo "imports of $(basename "$exe"): ${imports[*]}"
status=0
case " ${imports[*]} " in
  *" kernel32 "*) ;;
  *) echo "imports: no kernel32 among the imports read: the import table was not read" >&2; status=1 ;;
esac
for name in "${imports[@]}"; do
  case " ${allowed[*]} " in
    *" $name "*) ;;
    *) echo "imports: $name.dll is not a DLL every Windows has" >&2; status=1 ;;
  esac
done
exit $status
