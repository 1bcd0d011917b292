# farsound-editor-snapshot as a user runs it: --help, usage errors and a picture, with their exit
# codes and the stream each message goes to. Runs in a scratch folder, where nothing but the one
# picture asked for may appear.
#   cmake -DTOOL=... -DSCRATCH=... -P EditorSnapshotToolCheck.cmake

function(run_tool)
    execute_process(COMMAND "${TOOL}" ${ARGN} WORKING_DIRECTORY "${SCRATCH}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(code "${code}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(fail message)
    message(FATAL_ERROR "farsound-editor-snapshot ${arguments}: ${message}\n"
                        "exit code: ${code}\nstandard output:\n${out}\nstandard error:\n${err}")
endfunction()

# A run that writes no file: its exit code, and the one stream it prints on, matching a pattern.
function(expect exit_code stream pattern)
    file(REMOVE_RECURSE "${SCRATCH}")
    file(MAKE_DIRECTORY "${SCRATCH}")
    set(arguments "${ARGN}")
    run_tool(${ARGN})
    if(NOT code STREQUAL exit_code)
        fail("exit code ${code}, expected ${exit_code}")
    endif()
    if(stream STREQUAL "stdout")
        set(printed "${out}")
        set(silent "${err}")
    else()
        set(printed "${err}")
        set(silent "${out}")
    endif()
    if(NOT printed MATCHES "${pattern}")
        fail("the ${stream} does not match \"${pattern}\"")
    endif()
    if(NOT silent STREQUAL "")
        fail("printed on the other stream too")
    endif()
    file(GLOB written "${SCRATCH}/*" "${SCRATCH}/.*")
    if(written)
        fail("wrote ${written}")
    endif()
endfunction()

set(usage "^usage: farsound-editor-snapshot OUTPUT.png\n.*--help")
set(one_line "^farsound-editor-snapshot: [^\n]* \\(see --help\\)\n$")
#      exit  stream  pattern                                   arguments
expect(0     stdout  "${usage}"                                --help)
expect(0     stdout  "${usage}"                                -h)
expect(0     stdout  "${usage}"                                picture.png --help)
expect(2     stderr  "${one_line}"                             --size)
expect(2     stderr  "unknown option --size \\(see --help\\)"  --size 300 picture.png)
expect(2     stderr  "${one_line}")
expect(2     stderr  "too many arguments: a.png b.png"         a.png b.png)

# One OUTPUT.png: the picture, named on standard output.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(arguments window.png)
run_tool(window.png)
if(NOT code EQUAL 0)
    fail("no picture written")
endif()
if(NOT out STREQUAL "${SCRATCH}/window.png\n")
    fail("the picture is not named on standard output")
endif()
file(READ "${SCRATCH}/window.png" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    fail("window.png is no PNG (it starts with ${signature})")
endif()
file(GLOB written RELATIVE "${SCRATCH}" "${SCRATCH}/*")
if(NOT written STREQUAL "window.png")
    fail("wrote ${written}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
