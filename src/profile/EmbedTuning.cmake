# Turns tuning.json into a C++ source holding its text, so the program always has the built-in
# copy. Run with -DINPUT=<json> -DOUTPUT=<cpp>.
file(READ "${INPUT}" RB_TUNING_TEXT)
string(FIND "${RB_TUNING_TEXT}" ")rbtuning\"" RB_CLASH)
if(NOT RB_CLASH EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string terminator )rbtuning\"")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from tuning.json at build time.\n"
  "#include \"profile/ProfileTuning.h\"\n\n"
  "namespace rb {\n"
  "std::string_view BuiltinProfileTuningJson() {\n"
  "  static constexpr char kText[] = R\"rbtuning(${RB_TUNING_TEXT})rbtuning\";\n"
  "  return {kText, sizeof kText - 1};\n"
  "}\n"
  "}  // namespace rb\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
