# Nothing in the tests or the benchmark reaches inside the widgets but Widgets.cpp: no editor
# Qt class, no header of the platform's Qt side, no widget taken from a control. Run as
# cmake -DSOURCE_DIR=<checkout> -P DoorwayCheck.cmake; fails naming each place.
set(forbidden "QPlainTextEdit|QTextEdit|QTextDocument|QTextBlock|QTextCursor|QTextLayout|toPlainText|platform/qt/|->Widget\\(\\)|WidgetOf\\(")

file(GLOB sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/tests/testsupport/*.cpp ${SOURCE_DIR}/tests/testsupport/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
list(REMOVE_ITEM sources tests/testsupport/Widgets.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${forbidden}")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND found "  ${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Past the one doorway into the widgets (tests/testsupport/Widgets.h):\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "doorway_check: ${count} files, none reaches past Widgets.h")
