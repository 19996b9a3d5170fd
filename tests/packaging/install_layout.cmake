# Installs the program's component into a fresh prefix and checks that every file is where a
# desktop expects it, and that the desktop entry and the metainfo are valid.
# Run as: cmake -DBUILD=<build dir> -DPREFIX=<empty dir> -P install_layout.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component program
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(APP_ID io.github.netdisk_batch.NetdiskBatch)
foreach(file
    bin/netdisk-batch
    bin/netdisk-batch-cli
    share/applications/${APP_ID}.desktop
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/metainfo/${APP_ID}.metainfo.xml
    share/man/man1/netdisk-batch-cli.1.gz
    share/man/man1/netdisk-batch.1.gz
    share/bash-completion/completions/netdisk-batch-cli
    share/doc/netdisk-batch/copyright
    share/doc/netdisk-batch/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${PREFIX}/bin/netdisk-sim)
  message(FATAL_ERROR "the simulator went into the program's component")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
foreach(check "${DESKTOP_FILE_VALIDATE};${PREFIX}/share/applications/${APP_ID}.desktop"
              "${APPSTREAMCLI};validate;--no-net;${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
  execute_process(COMMAND ${check} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${check}: ${out}")
  endif()
endforeach()
message(STATUS "every installed file is in place")
