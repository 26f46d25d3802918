# cmake -DOUTPUT=file.cc -DNAMES=a,b -DFILES=a.jpg,b.png -P Embed.cmake
#
# Writes a C++ file that defines velumo::assets::<name>() for every file: a
# span over the file's bytes, built into the program.
string(REPLACE "," ";" names "${NAMES}")
string(REPLACE "," ";" files "${FILES}")
set(code "// Made by cmake/Embed.cmake from the files in assets/. Do not edit.\n")
string(APPEND code "#include \"assets/assets.h\"\n\nnamespace velumo::assets {\nnamespace {\n\n")
set(functions "")
foreach(name file IN ZIP_LISTS names files)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND code "const unsigned char k_${name}[${size}] = {\n${bytes}};\n\n")
  string(APPEND functions "std::span<const std::byte> ${name}() { return std::as_bytes(std::span(k_${name})); }\n")
endforeach()
string(APPEND code "}  // namespace\n\n${functions}\n}  // namespace velumo::assets\n")
file(WRITE "${OUTPUT}.tmp" "${code}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
