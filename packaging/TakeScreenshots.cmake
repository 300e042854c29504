# cmake -DRAILBEAT=<program> -DOUT=<folder> -P TakeScreenshots.cmake
# Takes the pictures that Screenshots.cmake lists into OUT/<name>.png.
include(${CMAKE_CURRENT_LIST_DIR}/Screenshots.cmake)
set(_work ${OUT}/runs)
file(REMOVE_RECURSE ${_work})
foreach(_shot IN LISTS RB_SHOTS)
  set(_dir ${_work}/${_shot})
  file(MAKE_DIRECTORY ${_dir})
  set(_script_args "")
  if(RB_SHOT_${_shot}_SCRIPT)
    file(WRITE ${_dir}/script.txt "${RB_SHOT_${_shot}_SCRIPT}\n")
    set(_script_args --script ${_dir}/script.txt)
  endif()
  execute_process(
    COMMAND ${RAILBEAT} --headless --debug --window ${RB_SHOT_SIZE} --data-dir ${_dir}/data
            ${RB_SHOT_${_shot}_ARGS} ${_script_args}
            --screenshot ${_dir}/${_shot}.png --dump-ui ${_dir}/ui.json
    RESULT_VARIABLE _rc
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "screenshot ${_shot}: railbeat exited with ${_rc}\n${_out}")
  endif()
  file(READ ${_dir}/ui.json _ui)
  string(FIND "${_ui}" "/${RB_SHOT_${_shot}_SHOWS}\"" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "screenshot ${_shot}: the run did not end on the screen with ${RB_SHOT_${_shot}_SHOWS}; "
                        "see ${_dir}/ui.json and change packaging/Screenshots.cmake to the game's flow")
  endif()
  file(COPY_FILE ${_dir}/${_shot}.png ${OUT}/${_shot}.png)
endforeach()
file(REMOVE_RECURSE ${_work})
