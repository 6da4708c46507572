# libdwarf, built as a static library from Debian's source package, which
# scripts/setup.sh unpacks into third_party/libdwarf. Only the sources that
# the linker takes into our programs: reading units, DIEs, ranges and line
# tables through our own object access needs most of the library, since its
# allocator and its set-up refer to every kind of record it can hand out
# (frames, macros, location lists, name indexes, the object-file readers).
# Left out: address ranges, .debug_sup, .debug_addr's own reader, form class
# names, .gdb_index, DWARF 2-4 macros, the line-table printer and string
# section dumps. Compressed sections are inflated by our object access
# (elf/DwarfSections.cpp), so libdwarf is built without zlib and zstd.
set(ZENTREL_LIBDWARF_DIR ${CMAKE_SOURCE_DIR}/third_party/libdwarf)
set(libdwarf_source ${ZENTREL_LIBDWARF_DIR}/src/lib/libdwarf)
if(NOT EXISTS ${libdwarf_source}/libdwarf.h)
  message(FATAL_ERROR "libdwarf's source is missing in ${ZENTREL_LIBDWARF_DIR}: "
                      "scripts/setup.sh fetches it (needs the Debian package dpkg-dev).")
endif()
file(STRINGS ${ZENTREL_LIBDWARF_DIR}/CMakeLists.txt libdwarf_project REGEX "^project\\(libdwarf VERSION")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" ZENTREL_LIBDWARF_VERSION "${libdwarf_project}")

set(libdwarf_names
  dwarf_abbrev dwarf_alloc dwarf_crc dwarf_crc32 dwarf_debuglink dwarf_debugnames dwarf_die_deliv
  dwarf_dsc dwarf_elf_load_headers dwarf_elf_rel_detector dwarf_elfread dwarf_error
  dwarf_fill_in_attr_form dwarf_find_sigref dwarf_fission_to_cu dwarf_form dwarf_frame dwarf_frame2
  dwarf_generic_init dwarf_global dwarf_gnu_index dwarf_groups dwarf_harmless dwarf_init_finish
  dwarf_leb dwarf_line dwarf_loc dwarf_locationop_read dwarf_loclists dwarf_machoread dwarf_macro5
  dwarf_memcpy_swap dwarf_names dwarf_object_detector dwarf_object_read_common dwarf_peread
  dwarf_query dwarf_ranges dwarf_rnglists dwarf_safe_arithmetic dwarf_safe_strcpy dwarf_secname_ck
  dwarf_seekr dwarf_setup_sections dwarf_str_offsets dwarf_string dwarf_tied dwarf_tsearchhash
  dwarf_util dwarf_xu_index
)
list(TRANSFORM libdwarf_names PREPEND ${libdwarf_source}/ OUTPUT_VARIABLE libdwarf_sources)
list(TRANSFORM libdwarf_sources APPEND .c)

set(libdwarf_config ${CMAKE_BINARY_DIR}/libdwarf-config)
file(MAKE_DIRECTORY ${libdwarf_config})
file(WRITE ${libdwarf_config}/config.h.new
  "#define HAVE_STDINT_H 1\n#define HAVE_UNISTD_H 1\n#define HAVE_FCNTL_H 1\n"
  "#define PACKAGE_VERSION \"${ZENTREL_LIBDWARF_VERSION}\"\n")
file(COPY_FILE ${libdwarf_config}/config.h.new ${libdwarf_config}/config.h ONLY_IF_DIFFERENT)

add_library(zentrel_libdwarf STATIC ${libdwarf_sources})
target_compile_definitions(zentrel_libdwarf PUBLIC LIBDWARF_STATIC)
target_include_directories(zentrel_libdwarf PRIVATE ${libdwarf_config})
target_include_directories(zentrel_libdwarf SYSTEM PUBLIC ${libdwarf_source})
# Third-party code: its own warnings are not ours to fix.
target_compile_options(zentrel_libdwarf PRIVATE -w)
set_target_properties(zentrel_libdwarf PROPERTIES C_STANDARD 99)
