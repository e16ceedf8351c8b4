# Script mode: writes OUT, a C++ source holding the bytes of each file of
# FILES ("|"-separated) as one resource named by the file's stem.
string(REPLACE "|" ";" _files "${FILES}")
set(_body "")
set(_table "")
set(_index 0)
foreach(_file IN LISTS _files)
  if(_file STREQUAL "")
    continue()
  endif()
  get_filename_component(_name ${_file} NAME_WE)
  file(READ ${_file} _hex HEX)
  string(LENGTH "${_hex}" _hex_len)
  math(EXPR _size "${_hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _body "const unsigned char kData${_index}[] = {${_bytes}0x00};\n")
  string(APPEND _table "    {\"${_name}\", kData${_index}, ${_size}},\n")
  math(EXPR _index "${_index} + 1")
endforeach()
if(_table STREQUAL "")
  set(_table "    {nullptr, nullptr, 0},\n")
endif()
file(WRITE ${OUT}.tmp
"// Generated from the resource folder; do not edit.
#include \"dfe/embedded_resources.h\"

namespace quenlo::embedded {
namespace {
${_body}}  // namespace

const Entry kEntries[] = {
${_table}};
const unsigned kEntryCount = ${_index};

}  // namespace quenlo::embedded
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
